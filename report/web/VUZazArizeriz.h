// Web printables: report controls that become interactive elements of an exported HTML page (labels,
// buttons, menus, drop-downs, drop lists, live dates, inputs, check boxes, canvases, images, report frames,
// a finder, an index, page extractor and selector, tabs, splitters and a cross tab computed in the browser).
// On paper and in the preview they print nothing; during an HTML export each hands itself to the filter's
// AcceptControl, which writes its element and collects its scripts. They refer to each other by component
// name: the name is the element's ID and the prefix of its script functions.
#pragma once

#include <memory>

#include "report/core/QRImage.h"
#include "report/core/QRLabels.h"
#include "report/core/VadidOro.h"
#include "report/core/qrpctrls.h"

// Declares published settings and accessors for printables that an HTML export turns into page
// elements and scripts. Controls that refer to others keep component names as text, and many of
// their setters look the name up on the report's first band, by class, before storing it. Print
// leads to PrintWebControl, which passes the control to the filter during an export, while Paint
// is a separate path. The styling struct is mixed in as a second base, and the navigation base
// class supplies the name check and a shared Print.
class TQRGHTMLDocumentFilter;

// The enumerators are unscoped, so short words such as move, text and help, and those of the enums
// below, share one scope and cannot be reused by another enum there. The trailing underscore in
// default_ and auto_ keeps them clear of C++ keywords.
enum TWebCursors {
  default_,
  auto_,
  crosshair,
  e_resize,
  grab,
  help,
  move,
  n_resize,
  ne_resize,
  nw_resize,
  pointer,
  progress,
  s_resize,
  se_resize,
  sw_resize,
  text,
  w_resize,
  wait_,
  not_allowed,
  no_drop
};
// Repeats the enumerators in declaration order. A value added to the enum belongs in this list
// too, at the same place; the same goes for the other lists below.
ENUM_TYPEINFO(TWebCursors, default_, auto_, crosshair, e_resize, grab, help, move, n_resize, ne_resize, nw_resize,
              pointer, progress, s_resize, se_resize, sw_resize, text, w_resize, wait_, not_allowed, no_drop)
enum TQRWebBorderStyles {
  b_none,
  b_hidden,
  b_dotted,
  b_dashed,
  b_solid,
  b_double,
  b_groove,
  b_ridge,
  b_inset,
  b_outset,
  b_initial,
  b_inherit
};
// CSS draws no border for style none, so with the default b_none the colour and width settings
// have no visible effect in the page until a style is chosen.
ENUM_TYPEINFO(TQRWebBorderStyles, b_none, b_hidden, b_dotted, b_dashed, b_solid, b_double, b_groove, b_ridge, b_inset,
              b_outset, b_initial, b_inherit)
enum TQRWebBorderWidths { b_thin, b_medium, b_thick };
ENUM_TYPEINFO(TQRWebBorderWidths, b_thin, b_medium, b_thick)
enum TQRButtonDrawType { standard, canvas };
ENUM_TYPEINFO(TQRButtonDrawType, standard, canvas)
enum TQRButtonAction { null, get_, post, inWindow, first, prev, next, last, zoom, scripted, testEcho };
// Here null is an ordinary enumerator with value 0, the initial action of a button, and has
// nothing to do with a null pointer. The underscore in get_ is part of the name.
ENUM_TYPEINFO(TQRButtonAction, null, get_, post, inWindow, first, prev, next, last, zoom, scripted, testEcho)
enum TQRWebMenuMode { mainMenu, subMenu };
ENUM_TYPEINFO(TQRWebMenuMode, mainMenu, subMenu)
enum TLoadContentMethod { lm_text, lm_get, lm_fromFile, lm_none };
ENUM_TYPEINFO(TLoadContentMethod, lm_text, lm_get, lm_fromFile, lm_none)
enum TQRWebDataType { wShortDate, wLongDate, wFullDateTime, wTimehhmm, wTimehhmmss, wDay, wMonth, wLocale };
ENUM_TYPEINFO(TQRWebDataType, wShortDate, wLongDate, wFullDateTime, wTimehhmm, wTimehhmmss, wDay, wMonth, wLocale)
enum TQRCheckBoxStyle { cbHtml, cbText, cbImage };
ENUM_TYPEINFO(TQRCheckBoxStyle, cbHtml, cbText, cbImage)
enum TQRFrameMode { asNormal_, subForm };
ENUM_TYPEINFO(TQRFrameMode, asNormal_, subForm)
enum TQRWebSplitterAction { marker, toSplitter, drag, click };
ENUM_TYPEINFO(TQRWebSplitterAction, marker, toSplitter, drag, click)
enum TQRWebSplitterInitState { isOpen, isClosed };
ENUM_TYPEINFO(TQRWebSplitterInitState, isOpen, isClosed)
enum TSplitterDirection { UpDown, LeftRight };
ENUM_TYPEINFO(TSplitterDirection, UpDown, LeftRight)

// The CSS styling shared by the web controls.
struct TQRWebStyling {
  // This struct has no virtual functions, so a dynamic_cast from a TQRWebStyling pointer back to
  // the control does not compile, and deleting a control through such a pointer is undefined.
  // Start from the control and convert towards the styling.
  TWebCursors WebCursor = default_;
  TQRWebBorderStyles BorderStyle = b_none;
  TColor BorderColor = clBlack;
  TQRWebBorderWidths WebBorderWidth = b_thin;
  // Zero leaves the design-time pen to WebBorderWidth. A value of 4 gives a pen of 4 whatever the
  // named width is; a negative value counts like zero.
  Integer BorderPixelWidth = 0;
  String CursorWord() const;
  String BorderStyleWord() const;
  // "border-style:..;border-color:..;border-width:..;"
  String BorderText() const;
  // The design-time pen width: BorderPixelWidth when above 0, else 1, 3 or 5.
  Integer DesignPenWidth() const;
};

// A control on the report's first band of exact class ClassName and name Name (nil when there is none).
TControl* FindWebControl(TCustomVadidOro* Report, const String& ClassName, const String& Name);
// Splits a list of names at "," when it holds one, otherwise at blanks.
void SplitNames(const String& Value, TStrings* Out);

// Prints a web control: hands it to the HTML filter's AcceptControl while exporting through it.
void PrintWebControl(TQRPrintable* C, Integer OfsX, Integer OfsY);

// TQRLabel comes first and is the only base named to DECLARE_CLASS; the styling is a plain mixin.
// Buttons, menus, drop-downs, drop lists and live dates derive from this class, so a field added
// here appears in all of them.
class TQRWebLabel : public TQRLabel, public TQRWebStyling {
  DECLARE_CLASS(TQRWebLabel, TQRLabel)
  PUBLISHED_ACCESS(TQRWebLabel);

 public:
  explicit TQRWebLabel(TComponent* AOwner);
  void Print(Integer OfsX, Integer OfsY) override;
  void Paint() override;
  const String& QRWebColor() const { return FQRWebColor; }
  void SetQRWebColor(const String& Value);
  const String& QRWebFlashColor() const { return FQRWebFlashColor; }
  void SetQRWebFlashColor(const String& Value);
  // The list stays owned by the label, so callers may edit it but must not delete it. The setter
  // copies the lines through Assign and leaves Value with the caller.
  TStrings* WebStyle() const { return FWebStyle.get(); }
  void SetWebStyle(TStrings* Value) { FWebStyle->Assign(Value); }
  // Drop lists use this same list for their items, so code that treats it as script for every
  // label descendant would pick up item text there.
  TStrings* ClickScript() const { return FClickScript.get(); }
  void SetClickScript(TStrings* Value) { FClickScript->Assign(Value); }
  TColor FlashColor() const { return FFlashColor; }
  void SetFlashColor(TColor Value) { FFlashColor = Value; }

  bool CaptionIsHtml = false;
  bool RoundedCorners = false;
  bool UseShadow = false;
  Integer CornerRadius = 0;

 protected:
  // These two colours are kept as HTML text, while FFlashColor below is a TColor number. Code that
  // mixes the two needs a conversion.
  String FQRWebColor = QStringLiteral("#FFFFFF"), FQRWebFlashColor = QStringLiteral("#FFFFFF");
  // The setters above dereference both pointers without a test, so the lists have to exist before
  // any property is assigned or read from a stream.
  std::unique_ptr<TStringList> FWebStyle, FClickScript;
  TColor FFlashColor = TColor(0xC0C0C0);
};

class TQRWebButton : public TQRWebLabel {
  DECLARE_CLASS(TQRWebButton, TQRWebLabel)
  PUBLISHED_ACCESS(TQRWebButton);

 public:
  explicit TQRWebButton(TComponent* AOwner);
  // The target is held by name, not by pointer, so deleting it leaves no dangling pointer. Whoever
  // uses the name has to look the control up and allow for nil.
  const String& DisplayControl() const { return FDisplayControl; }
  void SetDisplayControl(const String& Value);
  const String& WebStatusLabel() const { return FWebStatusLabel; }
  void SetWebStatusLabel(const String& Value);
  const String& WebPageLabel() const { return FWebPageLabel; }
  void SetWebPageLabel(const String& Value);
  const String& WebInputName() const { return FWebInputName; }
  // Every listed name must be an input or a drop list (unless loading); the first that is not is told.
  void SetWebInputName(const String& Value);

  TQRButtonDrawType DrawType = standard;
  String ButtonText;
  bool UseHTMLButton = false;
  String URLUpImage, URLOverImage;
  String WebStatusMessage;
  TQRButtonAction ButtonAction = null;
  String RequestURL;
  // The defaults describe a 400 by 400 window whose right and bottom edges lie at 500, since 100 +
  // 400 = 500.
  Integer ReportWindowLeft = 100, ReportWindowTop = 100, ReportWindowWidth = 400, ReportWindowHeight = 400;

 protected:
  // Stores Value when loading, blank, or naming a control of class ClassName on the first band.
  bool CheckedName(const String& Value, const String& ClassName) const;
  // Names are accepted unchecked while loading, so a stored one may match no control.
  // FWebInputName can hold several names: by the SplitNames rule "A B" is two names, but "A B,C"
  // splits only at the comma, leaving "A B" as one piece.
  String FDisplayControl, FWebStatusLabel, FWebPageLabel, FWebInputName;
};

// A submenu or option names its parent, so the links are set from the child upwards. Options and
// SubMenus have getters but no public setters, so they are results to read and not properties to
// assign.
class TQRWebMenu : public TQRWebButton {
  DECLARE_CLASS(TQRWebMenu, TQRWebButton)
  PUBLISHED_ACCESS(TQRWebMenu);

 public:
  explicit TQRWebMenu(TComponent* AOwner) : TQRWebButton(AOwner) {}
  void Prepare() override;
  const String& ParentMenu() const { return FParentMenu; }
  void SetParentMenu(const String& Value);
  const String& Options() const { return FOptions; }
  const String& SubMenus() const { return FSubMenus; }

  bool InheritParentStyle = false;
  Integer ExpansionPercent = 0;
  bool DropOnRollover = false, ExpandOnClick = false;
  // Stored independently of ParentMenu: assigning the mode directly does not touch the parent
  // name.
  TQRWebMenuMode MenuMode = mainMenu;

 private:
  String FParentMenu, FOptions, FSubMenus;
};

// Derives from the button and not from TQRWebMenu, so a test for TQRWebMenu does not match an
// option. That is why ParentMenu and InheritParentStyle are declared again here.
class TQRWebMenuOption : public TQRWebButton {
  DECLARE_CLASS(TQRWebMenuOption, TQRWebButton)
  PUBLISHED_ACCESS(TQRWebMenuOption);

 public:
  explicit TQRWebMenuOption(TComponent* AOwner) : TQRWebButton(AOwner) {}
  const String& ParentMenu() const { return FParentMenu; }
  void SetParentMenu(const String& Value);
  bool InheritParentStyle = false;

 private:
  String FParentMenu;
};

class TQRDropDown : public TQRWebLabel {
  DECLARE_CLASS(TQRDropDown, TQRWebLabel)
  PUBLISHED_ACCESS(TQRDropDown);

 public:
  explicit TQRDropDown(TComponent* AOwner) : TQRWebLabel(AOwner) {}
  Integer DropHeight = 100;
  // Three separate strings, all kept whichever DropDownLoadMethod is chosen; changing the method
  // does not clear any of them.
  String HTMLClosed, HTMLOpen, URLDropdownContent;
  bool DropScrolled = false;
  TLoadContentMethod DropDownLoadMethod = lm_text;
};

class TQRWebDropList : public TQRWebLabel {
  DECLARE_CLASS(TQRWebDropList, TQRWebLabel)
  PUBLISHED_ACCESS(TQRWebDropList);

 public:
  explicit TQRWebDropList(TComponent* AOwner) : TQRWebLabel(AOwner) {}
  // Items is another name for the inherited click script list, not a second list. Assigning Items
  // replaces ClickScript and the reverse, so a drop list cannot hold both.
  TStrings* Items() const { return FClickScript.get(); }
  void SetItems(TStrings* Value) { FClickScript->Assign(Value); }
  String ListText;
  // A separate field from the inherited FlashColor. Both start at the same value, but changing one
  // leaves the other alone.
  TColor ContentFlashColor = TColor(0xC0C0C0);
};

class TQRWebData : public TQRWebLabel {
  DECLARE_CLASS(TQRWebData, TQRWebLabel)
  PUBLISHED_ACCESS(TQRWebData);

 public:
  explicit TQRWebData(TComponent* AOwner) : TQRWebLabel(AOwner) {}
  TQRWebDataType DataType = wShortDate;
  Integer UpdateInterval = 0;
};

// Built on TQRPrintable and not on the web label, so it has the cursor and border styling but no
// WebStyle, ClickScript or web colours.
class TQRWebInput : public TQRPrintable, public TQRWebStyling {
  DECLARE_CLASS(TQRWebInput, TQRPrintable)
  PUBLISHED_ACCESS(TQRWebInput);

 public:
  explicit TQRWebInput(TComponent* AOwner);
  void Print(Integer OfsX, Integer OfsY) override;
  void Paint() override;
  String InitialValue;
};

class TQRWebCheckBox : public TQRPCheckBox, public TQRWebStyling {
  DECLARE_CLASS(TQRWebCheckBox, TQRPCheckBox)
  PUBLISHED_ACCESS(TQRWebCheckBox);

 public:
  explicit TQRWebCheckBox(TComponent* AOwner) : TQRPCheckBox(AOwner) {}
  void Print(Integer OfsX, Integer OfsY) override;
  void Paint() override;
  // The text pair and the image pair below are stored side by side, so switching the style keeps
  // the settings of the other styles.
  TQRCheckBoxStyle CheckBoxStyle = cbHtml;
  Integer LeftMargin = 0, TopMargin = 0;
  String UncheckedText, CheckedText, URLCheckedImage, URLUnCheckedImage, DesignBMPFile;
};

class TQRWebCanvas : public TQRPrintable, public TQRWebStyling {
  DECLARE_CLASS(TQRWebCanvas, TQRPrintable)
  PUBLISHED_ACCESS(TQRWebCanvas);

 public:
  explicit TQRWebCanvas(TComponent* AOwner);
  void Print(Integer OfsX, Integer OfsY) override;
  void Paint() override;
  // The canvas owns the list. The setter accepts any TStrings and copies its lines, so the
  // argument can be released afterwards.
  TStringList* RenderCode() const { return FRenderCode.get(); }
  void SetRenderCode(TStrings* Value) { FRenderCode->Assign(Value); }

 private:
  std::unique_ptr<TStringList> FRenderCode;
};

// Adds no members; its own class identity is what sets it apart from TQRImage. It does not
// override Print, so TQRImage's version runs, unlike the other web controls here that route Print
// to the filter.
class TQRWebImage : public TQRImage {
  DECLARE_CLASS(TQRWebImage, TQRImage)
 public:
  explicit TQRWebImage(TComponent* AOwner) : TQRImage(AOwner) {}
};

// A web printable that writes scripts (and perhaps an element); the common base of the navigation controls.
class TQRWebNavControl : public TQRPrintable {
  DECLARE_CLASS(TQRWebNavControl, TQRPrintable)
 public:
  explicit TQRWebNavControl(TComponent* AOwner) : TQRPrintable(AOwner) {}
  // Inherited by the navigation controls below, none of which overrides it, so a change here
  // affects the printing of them all.
  void Print(Integer OfsX, Integer OfsY) override { PrintWebControl(this, OfsX, OfsY); }
  void Paint() override;

 protected:
  // Stores a name of a control of one of the classes (blank, loading or found), else leaves it.
  void SetCheckedName(String& Field, const String& Value, std::initializer_list<const char*> Classes);
};

class TQRReportFrame : public TQRWebNavControl, public TQRWebStyling {
  DECLARE_CLASS(TQRReportFrame, TQRWebNavControl)
  PUBLISHED_ACCESS(TQRReportFrame);

 public:
  explicit TQRReportFrame(TComponent* AOwner);
  void Paint() override;
  // A public owning pointer, unlike the label's guarded list. Edit the lines through it; resetting
  // it or moving it away takes the list from the frame.
  std::unique_ptr<TStringList> WebStyle;
  bool RoundedCorners = false, UseShadow = false;
  Integer CornerRadius = 0;
  Integer MinimumWidth = 0, MinimumHeight = 0;
  String RequestURL, IndexKeyname;
  bool AutoLoad = false;
  TQRFrameMode FrameMode = asNormal_;
  const String& ContentFrame() const { return FContentFrame; }
  // Written out by hand because KEZ_WEB_NAME is defined only further down; it has the same form as
  // that macro's setter. A frame may name another frame here, and a name that fails the check
  // leaves the old one in place.
  void SetContentFrame(const String& V) { SetCheckedName(FContentFrame, V, {"TQRReportFrame"}); }

 private:
  String FContentFrame;
};

// Generates a getter and a checked setter over a field the class must declare itself. For example,
// KEZ_WEB_NAME(SearchInput, "TQRWebInput") gives SearchInput() and SetSearchInput(V), both working
// on FSearchInput. The arguments after the property are the accepted class names, as strings, so
// the compiler does not catch a misspelt one. The members take the access of the section where the
// macro stands, and the macro is undefined at the end of the header.
#define KEZ_WEB_NAME(Prop, ...)                                \
  const String& Prop() const { return F##Prop; }               \
  void Set##Prop(const String& V) { SetCheckedName(F##Prop, V, {__VA_ARGS__}); }

// Ties a search form together purely by names: frame, buttons, options, input and label are
// separate controls placed elsewhere. Each setter checks its own name, so the properties can be
// assigned in any order and some can stay blank.
class TQRWebFinder : public TQRWebNavControl {
  DECLARE_CLASS(TQRWebFinder, TQRWebNavControl)
  PUBLISHED_ACCESS(TQRWebFinder);

 public:
  explicit TQRWebFinder(TComponent* AOwner) : TQRWebNavControl(AOwner) {}
  TQRCheckBoxStyle CheckBoxStyle = cbHtml;
  String NoTextErrorMsg;
  KEZ_WEB_NAME(TargetFrame, "TQRReportFrame")
  KEZ_WEB_NAME(SearchButton, "TQRWebButton", "TQRWebButtonOld")
  KEZ_WEB_NAME(NextButton, "TQRWebButton", "TQRWebButtonOld")
  KEZ_WEB_NAME(SearchCaseCheck, "TQRWebCheckBox")
  KEZ_WEB_NAME(SearchWordCheck, "TQRWebCheckBox")
  KEZ_WEB_NAME(SearchJumpCheck, "TQRWebCheckBox")
  KEZ_WEB_NAME(SearchInput, "TQRWebInput")
  KEZ_WEB_NAME(SearchLabel, "TQRWebLabel")
 private:
  // Each field must be spelt F plus the macro's property name, or the generated accessors do not
  // compile. Declaring them after the macros works because member function bodies are compiled
  // with the whole class in view.
  String FTargetFrame, FSearchButton, FNextButton, FSearchCaseCheck, FSearchWordCheck, FSearchJumpCheck, FSearchInput,
      FSearchLabel;
};

// The two frames and the button are checked names, but IndexControl is a plain string that takes
// any text. IndexButton accepts only TQRWebButton, while the finder's buttons also accept
// TQRWebButtonOld.
class TQRWebIndex : public TQRWebNavControl {
  DECLARE_CLASS(TQRWebIndex, TQRWebNavControl)
  PUBLISHED_ACCESS(TQRWebIndex);

 public:
  explicit TQRWebIndex(TComponent* AOwner) : TQRWebNavControl(AOwner) {}
  KEZ_WEB_NAME(ContentFrame, "TQRReportFrame")
  KEZ_WEB_NAME(IndexFrame, "TQRReportFrame")
  KEZ_WEB_NAME(IndexButton, "TQRWebButton")
  String IndexControl;

 private:
  String FContentFrame, FIndexFrame, FIndexButton;
};

// Works with two frames, each set and checked separately; both must be TQRReportFrame controls.
// The setter for one does not look at the other.
class TQRWebPageExtractor : public TQRWebNavControl {
  DECLARE_CLASS(TQRWebPageExtractor, TQRWebNavControl)
  PUBLISHED_ACCESS(TQRWebPageExtractor);

 public:
  explicit TQRWebPageExtractor(TComponent* AOwner) : TQRWebNavControl(AOwner) {}
  KEZ_WEB_NAME(ContentFrame, "TQRReportFrame")
  KEZ_WEB_NAME(DisplayFrame, "TQRReportFrame")
  KEZ_WEB_NAME(SelectButton, "TQRWebButton")
  KEZ_WEB_NAME(PageInput, "TQRWebInput")
  KEZ_WEB_NAME(PageLabel, "TQRWebLabel")
 private:
  String FContentFrame, FDisplayFrame, FSelectButton, FPageInput, FPageLabel;
};

// PageButton accepts either button class, unlike SelectButton of the page extractor, so a control
// valid here may be refused there.
class TQRWebPageSelect : public TQRWebNavControl {
  DECLARE_CLASS(TQRWebPageSelect, TQRWebNavControl)
  PUBLISHED_ACCESS(TQRWebPageSelect);

 public:
  explicit TQRWebPageSelect(TComponent* AOwner) : TQRWebNavControl(AOwner) {}
  KEZ_WEB_NAME(TargetFrame, "TQRReportFrame")
  KEZ_WEB_NAME(PageButton, "TQRWebButton", "TQRWebButtonOld")
  KEZ_WEB_NAME(PageInput, "TQRWebInput")
  KEZ_WEB_NAME(WebPageLabel, "TQRWebLabel")
 private:
  String FTargetFrame, FPageButton, FPageInput, FWebPageLabel;
};

class TQRWebTabs : public TQRWebNavControl {
  DECLARE_CLASS(TQRWebTabs, TQRWebNavControl)
  PUBLISHED_ACCESS(TQRWebTabs);

 public:
  explicit TQRWebTabs(TComponent* AOwner) : TQRWebNavControl(AOwner) {}
  const String& SelectedColor() const { return FSelectedColor; }
  void SetSelectedColor(const String& Value);
  const String& SelectedFontColor() const { return FSelectedFontColor; }
  void SetSelectedFontColor(const String& Value);
  // Several button names in one string, parted by commas or, when there is no comma, by blanks.
  // Use one kind of separator: in "Tab1 Tab2,Tab3" the comma wins and "Tab1 Tab2" is looked for as
  // a single name.
  const String& TabButtons() const { return FTabButtons; }
  // Every name must be a web button (unless loading); the first that is not is told.
  void SetTabButtons(const String& Value);
  Integer InitialTab = 0;

 private:
  // Both colours start at the same grey, as HTML text, so a selected tab shows no contrast between
  // its text and background until one of them is set.
  String FSelectedColor = QStringLiteral("#808080"), FSelectedFontColor = QStringLiteral("#808080"), FTabButtons;
};

// Based on TQRShape, so it cannot inherit from TQRWebNavControl and repeats that class's one-line
// Print. It also lacks SetCheckedName, which explains the plain name fields below.
class TQRWebSplitter : public TQRShape, public TQRWebStyling {
  DECLARE_CLASS(TQRWebSplitter, TQRShape)
  PUBLISHED_ACCESS(TQRWebSplitter);

 public:
  explicit TQRWebSplitter(TComponent* AOwner);
  void Print(Integer OfsX, Integer OfsY) override { PrintWebControl(this, OfsX, OfsY); }
  void Paint() override;
  const String& QRWebColor() const { return FQRWebColor; }
  void SetQRWebColor(const String& Value);
  Integer PositionMax = 0, PositionMin = 0;
  TQRWebSplitterAction ActionMode = marker;
  // These names are public strings stored as given, without a lookup. A misspelt or wrong-class
  // name is not noticed on assignment and only shows when something resolves it.
  String TopSplitterName, LeftFrame, RightFrame, WebStatusLabel;
  String SplitterText, TextClosed, WebStatusMessage;
  TColor FlashColor = TColor(0xC0C0C0);
  // Independent of ActionMode and Direction; assigning one of the three leaves the others as they
  // are.
  TQRWebSplitterInitState InitialState = isOpen;
  TSplitterDirection Direction = UpDown;

 private:
  String FQRWebColor = QStringLiteral("#FFFFFF");
};

class TQRWebCrossTab : public TQRWebNavControl {
  DECLARE_CLASS(TQRWebCrossTab, TQRWebNavControl)
  PUBLISHED_ACCESS(TQRWebCrossTab);

 public:
  explicit TQRWebCrossTab(TComponent* AOwner) : TQRWebNavControl(AOwner) {}
  // Despite the property's name, the accepted control is a TQRWebDropList; a TQRWebInput is not in
  // the list and so does not pass the check.
  KEZ_WEB_NAME(DataFieldInput, "TQRWebDropList")
  KEZ_WEB_NAME(ContentFrame, "TQRReportFrame")
  KEZ_WEB_NAME(DisplayFrame, "TQRReportFrame")
  KEZ_WEB_NAME(XTabButton, "TQRWebButton")
  String RowField, ColumnField, DataVariable;
  // Every new cross tab starts with this same name, so two of them keep identical table names
  // unless one is changed.
  String DisplayTablename = QStringLiteral("table1");
  String XTabTitle;
  bool DoRowTotals = false, DoColumnTotals = false, UseDataVarInput = false;
  // Zero is a real colour here, black, and does not mean unset; BorderColor and CellColor
  // therefore start black.
  TColor BorderColor = 0, HeadingColor = TColor(0xFF0000), HeadingBackground = TColor(15780518), CellColor = 0,
         CellBackground = TColor(0xFFFFFF);
  // Plain integers with no range check on assignment, so code that uses them must cope with zero
  // or negative values.
  Integer BorderWidth = 1, FontSize = 10, RowHeight = 20, Padding = 5, TableOffsetX = 50, TableOffsetY = 50;

 private:
  String FDataFieldInput, FContentFrame, FDisplayFrame, FXTabButton;
};

#undef KEZ_WEB_NAME
