// Visual styles: the style manager with the program's 39 styles ("Windows" is the built-in system style,
// every other name has a colour palette of its own), the style services that answer system and element
// colours of the active style and draw themed elements (grid cells, header sections, buttons, check
// boxes, radio buttons, scroll-bar parts, tree glyphs ...) on a canvas through QStyle.
#pragma once

#include <QStringList>
#include <functional>

#include "framework/graphics/Graphics.h"

DECLARE_EXCEPTION(ECustomStyleException, Exception)

// ---- themed elements ---------------------------------------------------------------------------------
enum TThemedElement {
  teButton,
  teClock,
  teComboBox,
  teEdit,
  teExplorerBar,
  teHeader,
  teListView,
  teMenu,
  tePage,
  teProgress,
  teRebar,
  teScrollBar,
  teSpin,
  teStartPanel,
  teStatus,
  teTab,
  teTaskBand,
  teTaskBar,
  teToolBar,
  teToolTip,
  teTrackBar,
  teTrayNotify,
  teTreeview,
  teWindow,
  teCategoryButtons,
  teCategoryPanelGroup,
  teCheckListBox,
  teControlBar,
  teDataNavButtons,
  teGrid,
  teHint,
  tePanel,
  teTextStyle
};

// An element of a theme class: its part and state (the values of the Themed* enumerations below, or the
// numbers of the platform's theme classes).
struct TThemedElementDetails {
  TThemedElement Element = teButton;
  Integer Part = 0;
  Integer State = 0;
  friend bool operator==(const TThemedElementDetails&, const TThemedElementDetails&) = default;
};

enum TThemedButton {
  tbButtonDontCare,
  tbButtonRoot,
  tbPushButtonNormal,
  tbPushButtonHot,
  tbPushButtonPressed,
  tbPushButtonDisabled,
  tbPushButtonDefaulted,
  tbPushButtonDefaultedAnimating,
  tbRadioButtonUncheckedNormal,
  tbRadioButtonUncheckedHot,
  tbRadioButtonUncheckedPressed,
  tbRadioButtonUncheckedDisabled,
  tbRadioButtonCheckedNormal,
  tbRadioButtonCheckedHot,
  tbRadioButtonCheckedPressed,
  tbRadioButtonCheckedDisabled,
  tbCheckBoxUncheckedNormal,
  tbCheckBoxUncheckedHot,
  tbCheckBoxUncheckedPressed,
  tbCheckBoxUncheckedDisabled,
  tbCheckBoxCheckedNormal,
  tbCheckBoxCheckedHot,
  tbCheckBoxCheckedPressed,
  tbCheckBoxCheckedDisabled,
  tbCheckBoxMixedNormal,
  tbCheckBoxMixedHot,
  tbCheckBoxMixedPressed,
  tbCheckBoxMixedDisabled,
  tbGroupBoxNormal,
  tbGroupBoxDisabled,
  tbUserButton
};

enum TThemedGrid {
  tgGridDontCare,
  tgGridRoot,
  tgCellNormal,
  tgCellSelected,
  tgCellRowSelectedLeft,
  tgCellRowSelectedCenter,
  tgCellRowSelectedRight,
  tgFixedCellNormal,
  tgFixedCellHot,
  tgFixedCellPressed,
  tgClassicCellNormal,
  tgClassicCellSelected,
  tgClassicFixedCellNormal,
  tgClassicFixedCellHot,
  tgClassicFixedCellPressed,
  tgGradientCellNormal,
  tgGradientCellSelected,
  tgGradientFixedCellNormal,
  tgGradientFixedCellHot,
  tgGradientFixedCellPressed
};

enum TThemedHeader {
  thHeaderDontCare,
  thHeaderRoot,
  thHeaderItemNormal,
  thHeaderItemHot,
  thHeaderItemPressed,
  thHeaderItemLeftNormal,
  thHeaderItemLeftHot,
  thHeaderItemLeftPressed,
  thHeaderItemRightNormal,
  thHeaderItemRightHot,
  thHeaderItemRightPressed,
  thHeaderSortArrowSortedUp,
  thHeaderSortArrowSortedDown
};

enum TThemedScrollBar {
  tsScrollBarDontCare,
  tsScrollBarRoot,
  tsArrowBtnUpNormal,
  tsArrowBtnUpHot,
  tsArrowBtnUpPressed,
  tsArrowBtnUpDisabled,
  tsArrowBtnDownNormal,
  tsArrowBtnDownHot,
  tsArrowBtnDownPressed,
  tsArrowBtnDownDisabled,
  tsArrowBtnLeftNormal,
  tsArrowBtnLeftHot,
  tsArrowBtnLeftPressed,
  tsArrowBtnLeftDisabled,
  tsArrowBtnRightNormal,
  tsArrowBtnRightHot,
  tsArrowBtnRightPressed,
  tsArrowBtnRightDisabled,
  tsThumbBtnHorzNormal,
  tsThumbBtnHorzHot,
  tsThumbBtnHorzPressed,
  tsThumbBtnHorzDisabled,
  tsThumbBtnVertNormal,
  tsThumbBtnVertHot,
  tsThumbBtnVertPressed,
  tsThumbBtnVertDisabled,
  tsLowerTrackHorzNormal,
  tsUpperTrackHorzNormal,
  tsLowerTrackVertNormal,
  tsUpperTrackVertNormal,
  tsSizeBoxRightAlign,
  tsSizeBoxLeftAlign,
  tsSizeBoxTopRightAlign,
  tsSizeBoxTopLeftAlign
};

enum TThemedComboBox {
  tcComboBoxDontCare,
  tcComboBoxRoot,
  tcDropDownButtonNormal,
  tcDropDownButtonHot,
  tcDropDownButtonPressed,
  tcDropDownButtonDisabled,
  tcBorderNormal,
  tcBorderHot,
  tcBorderFocused,
  tcBorderDisabled
};

enum TThemedEdit {
  teEditDontCare,
  teEditRoot,
  teEditTextNormal,
  teEditTextHot,
  teEditTextSelected,
  teEditTextDisabled,
  teEditTextFocused,
  teEditTextReadOnly,
  teEditBorderNoScrollNormal,
  teEditBorderNoScrollHot,
  teEditBorderNoScrollFocused,
  teEditBorderNoScrollDisabled
};

enum TThemedTreeview {
  ttTreeviewDontCare,
  ttTreeviewRoot,
  ttItemNormal,
  ttItemHot,
  ttItemSelected,
  ttItemDisabled,
  ttItemSelectedNotFocus,
  ttGlyphClosed,
  ttGlyphOpened,
  ttBranch,
  ttHotGlyphClosed,
  ttHotGlyphOpened
};

enum TThemedListview {
  tlListviewDontCare,
  tlListviewRoot,
  tlListItemNormal,
  tlListItemHot,
  tlListItemSelected,
  tlListItemDisabled,
  tlListItemSelectedNotFocus,
  tlGroupHeaderOpen,
  tlGroupHeaderOpenHot,
  tlGroupHeaderOpenSelected,
  tlGroupHeaderOpenSelectedHot,
  tlGroupHeaderOpenSelectedNotFocused,
  tlGroupHeaderClose,
  tlGroupHeaderCloseHot,
  tlGroupHeaderCloseSelected,
  tlGroupHeaderCloseSelectedHot,
  tlGroupHeaderCloseSelectedNotFocused
};

enum TThemedWindow {
  twWindowDontCare,
  twWindowRoot,
  twCaptionActive,
  twCaptionInactive,
  twSmallCaptionActive,
  twSmallCaptionInactive,
  twFrameBottomActive,
  twFrameBottomInactive,
  twSmallFrameBottomActive,
  twSmallFrameBottomInactive,
  twCloseButtonNormal,
  twCloseButtonHot,
  twCloseButtonPushed,
  twCloseButtonDisabled,
  twSmallCloseButtonNormal,
  twSmallCloseButtonHot,
  twSmallCloseButtonPushed,
  twSmallCloseButtonDisabled
};

enum TThemedToolTip {
  tttToolTipDontCare,
  tttToolTipRoot,
  tttStandardNormal,
  tttStandardLink,
  tttCloseNormal,
  tttCloseHot,
  tttClosePressed
};

enum TElementColor {
  ecBorderColor,
  ecFillColor,
  ecTextColor,
  ecEdgeLightColor,
  ecEdgeHighlightColor,
  ecEdgeShadowColor,
  ecEdgeDkShadowColor,
  ecEdgeFillColor,
  ecTransparentColor,
  ecGradientColor1,
  ecGradientColor2,
  ecGlowColor,
  ecShadowColor,
  ecGlyphColor
};

enum TElementSize { esMinimum, esActual, esStretch };

enum TStyleColor {
  scBorder,
  scButtonDisabled,
  scButtonFocused,
  scButtonHot,
  scButtonNormal,
  scButtonPressed,
  scComboBox,
  scComboBoxDisabled,
  scEdit,
  scEditDisabled,
  scGrid,
  scGenericBackground,
  scGenericGradientBase,
  scGenericGradientEnd,
  scHintGradientBase,
  scHintGradientEnd,
  scListBox,
  scListBoxDisabled,
  scListView,
  scPanel,
  scPanelDisabled,
  scSplitter,
  scToolBarGradientBase,
  scToolBarGradientEnd,
  scTreeView,
  scWindow
};

enum TStyleFont {
  sfButtonTextDisabled,
  sfButtonTextFocused,
  sfButtonTextHot,
  sfButtonTextNormal,
  sfButtonTextPressed,
  sfCaptionTextInactive,
  sfCaptionTextNormal,
  sfCheckBoxTextDisabled,
  sfCheckBoxTextNormal,
  sfComboBoxItemDisabled,
  sfComboBoxItemFocused,
  sfComboBoxItemHot,
  sfComboBoxItemNormal,
  sfComboBoxItemSelected,
  sfEditBoxTextDisabled,
  sfEditBoxTextFocused,
  sfEditBoxTextHot,
  sfEditBoxTextNormal,
  sfEditBoxTextSelected,
  sfGridItemFixedHot,
  sfGridItemFixedNormal,
  sfGridItemFixedPressed,
  sfGridItemNormal,
  sfGridItemSelected,
  sfHeaderSectionTextDisabled,
  sfHeaderSectionTextHot,
  sfHeaderSectionTextNormal,
  sfHeaderSectionTextPressed,
  sfListItemTextDisabled,
  sfListItemTextFocused,
  sfListItemTextHot,
  sfListItemTextNormal,
  sfListItemTextSelected,
  sfPanelTextDisabled,
  sfPanelTextNormal,
  sfTreeItemTextDisabled,
  sfTreeItemTextFocused,
  sfTreeItemTextHot,
  sfTreeItemTextNormal,
  sfTreeItemTextSelected,
  sfWindowTextDisabled,
  sfWindowTextNormal
};

// ---- style palettes ----------------------------------------------------------------------------------
struct TStylePalette {
  TColor SysColors[COLOR_ENDCOLORS + 1];  // by COLOR_* index, plain RGB
  TColor Border;
  TColor CellFill, CellText, SelectedFill, SelectedText;
  TColor FixedFill, FixedText, FixedHotFill, FixedPressedFill, FixedBorder, GridLine;
  TColor Gradient1, Gradient2;
  bool Dark;
};

// ---- style services -----------------------------------------------------------------------------------
class TCustomStyleServices {
 public:
  TCustomStyleServices(const String& AName, const String& AResourceName, const TStylePalette& APalette, bool ASystem);
  const String& Name() const { return FName; }
  // The resource the style came from (empty for the system style).
  const String& ResourceName() const { return FResourceName; }
  bool IsSystemStyle() const { return FSystem; }
  // False for the system style while the application runs with the classic look (see TStyleManager).
  bool Enabled() const;
  bool Available() const { return true; }
  const TStylePalette& Palette() const { return FPalette; }

  // A system colour in the style's own value (the system style leaves it as it is); other colours unchanged.
  TColor GetSystemColor(TColor Color) const;
  TColor GetStyleColor(TStyleColor Color) const;
  TColor GetStyleFontColor(TStyleFont Font) const;
  // The colour of an element; false when the style does not define it (the system style defines none).
  bool GetElementColor(const TThemedElementDetails& Details, TElementColor ElementColor, TColor& Color) const;

  static TThemedElementDetails GetElementDetails(TThemedButton Detail);
  static TThemedElementDetails GetElementDetails(TThemedGrid Detail);
  static TThemedElementDetails GetElementDetails(TThemedHeader Detail);
  static TThemedElementDetails GetElementDetails(TThemedScrollBar Detail);
  static TThemedElementDetails GetElementDetails(TThemedComboBox Detail);
  static TThemedElementDetails GetElementDetails(TThemedEdit Detail);
  static TThemedElementDetails GetElementDetails(TThemedTreeview Detail);
  static TThemedElementDetails GetElementDetails(TThemedListview Detail);
  static TThemedElementDetails GetElementDetails(TThemedWindow Detail);
  static TThemedElementDetails GetElementDetails(TThemedToolTip Detail);

  // Draws the element into R (clipped to ClipRect when given); false for an element it does not know.
  bool DrawElement(HDC DC, const TThemedElementDetails& Details, const TRect& R, const TRect* ClipRect = nullptr) const;
  // Text in the element's text colour (or Color when it is not clNone).
  bool DrawText(HDC DC, const TThemedElementDetails& Details, const String& S, TRect& R, const TTextFormat& Flags,
                TColor Color = clNone) const;
  bool GetElementSize(HDC DC, const TThemedElementDetails& Details, TElementSize ElementSize, TSize& Result) const;
  bool HasTransparentParts(const TThemedElementDetails& Details) const;
  // The part of R left for content inside the element's border.
  TRect ContentRect(HDC DC, const TThemedElementDetails& Details, const TRect& BoundingRect) const;

 private:
  String FName;
  String FResourceName;
  TStylePalette FPalette;
  bool FSystem;
};

// The active style's services.
TCustomStyleServices* StyleServices();

class TStyleManager {
 public:
  TStyleManager() = delete;
  static constexpr const char* SystemStyleName = "Windows";
  // Switches to the named style (display names, without regard to case). An unknown name leaves the
  // current style and, with ShowErrorDialog, reports "Style '<name>' not found" through OnErrorDisplay.
  static bool TrySetStyle(const String& Name, bool ShowErrorDialog = true);
  // As TrySetStyle, raising ECustomStyleException for an unknown name.
  static void SetStyle(const String& Name);
  static TCustomStyleServices* ActiveStyle();
  static String ActiveStyleName() { return ActiveStyle()->Name(); }
  static bool IsCustomStyleActive() { return !ActiveStyle()->IsSystemStyle(); }
  static bool Enabled() { return true; }
  // The classic look: with False the system style reports itself disabled, so controls draw their classic
  // frames and glyphs; custom styles are not affected. Style-change handlers run on every change.
  static void SetSystemThemesEnabled(bool Value);
  static bool SystemThemesEnabled();
  // The display names of all styles, the system style first.
  static QStringList StyleNames();
  static TCustomStyleServices* Style(const String& Name);
  static TCustomStyleServices* SystemStyle();

  // Notification after every style change (the windows layer repaints its forms).
  static Integer AddStyleChangedHandler(std::function<void()> Handler);
  static void RemoveStyleChangedHandler(Integer Id);
  // Shows the style manager's error messages; without it errors are not shown.
  static std::function<void(const String& Message)> OnErrorDisplay;
};
