// Common controls: tab controls and page controls with tab sheets, status bars with panels, tool bars with
// tool buttons, progress bars, up-down buttons and date-time pickers.
//
// Tabs, pages, status and tool bars are drawn by the framework (the visual style draws the tab and frame
// elements); progress bars and date-time pickers are native widgets (the date picker drops a calendar).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "framework/controls/ActnList.h"
#include "framework/controls/StdCtrls.h"
#include "framework/graphics/ImgList.h"

// Declared by name alone: members here need just pointers to these classes, which keeps the Qt
// widget headers out of this header. A source file that calls through such a pointer has to
// include the full definition.
class QProgressBar;
class QDateTimeEdit;
class TPopupMenu;
class TPageControl;
class TToolBar;

// The date-time picker's date limits are reported with this exception.
DECLARE_EXCEPTION(EDateTimeError, Exception)

// ---- types ---------------------------------------------------------------------------------------------
enum TTabPosition { tpTop, tpBottom, tpLeft, tpRight };
// Repeats the enumerators in their declaration order. A value added to an enum has to be added to
// its ENUM_TYPEINFO line as well, in the same place.
ENUM_TYPEINFO(TTabPosition, tpTop, tpBottom, tpLeft, tpRight)
enum TTabStyle { tsTabs, tsButtons, tsFlatButtons };
ENUM_TYPEINFO(TTabStyle, tsTabs, tsButtons, tsFlatButtons)
enum TStatusPanelStyle { psText, psOwnerDraw };
ENUM_TYPEINFO(TStatusPanelStyle, psText, psOwnerDraw)
enum TStatusPanelBevel { pbNone, pbLowered, pbRaised };
ENUM_TYPEINFO(TStatusPanelBevel, pbNone, pbLowered, pbRaised)
enum TToolButtonStyle { tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider, tbsTextButton };
ENUM_TYPEINFO(TToolButtonStyle, tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider, tbsTextButton)
enum TProgressBarOrientation { pbHorizontal, pbVertical };
// These enums are unscoped, so their enumerators share one scope: pbHorizontal sits beside pbNone
// from the status panel bevels. A new enumerator needs a name that no other enum here has taken.
ENUM_TYPEINFO(TProgressBarOrientation, pbHorizontal, pbVertical)
enum TUDAlignButton { udLeft, udRight };
ENUM_TYPEINFO(TUDAlignButton, udLeft, udRight)
enum TUDOrientation { udHorizontal, udVertical };
ENUM_TYPEINFO(TUDOrientation, udHorizontal, udVertical)
enum TUDBtnType { btNext, btPrev };
ENUM_TYPEINFO(TUDBtnType, btNext, btPrev)
enum TDateTimeKind { dtkDate, dtkTime, dtkDateTime };
ENUM_TYPEINFO(TDateTimeKind, dtkDate, dtkTime, dtkDateTime)
enum TDTDateMode { dmComboBox, dmUpDown };
ENUM_TYPEINFO(TDTDateMode, dmComboBox, dmUpDown)
enum TDTDateFormat { dfShort, dfLong };
ENUM_TYPEINFO(TDTDateFormat, dfShort, dfLong)
enum TDTCalAlignment { dtaLeft, dtaRight };
ENUM_TYPEINFO(TDTCalAlignment, dtaLeft, dtaRight)
enum TEdgeBorder { ebLeft, ebTop, ebRight, ebBottom };
ENUM_TYPEINFO(TEdgeBorder, ebLeft, ebTop, ebRight, ebBottom)
using TEdgeBorders = TSet<TEdgeBorder, 8>;
using TDate = TDateTime;
using TTime = TDateTime;

using TTabChangingEvent = std::function<void(TObject* Sender, bool& AllowChange)>;
using TUDClickEvent = std::function<void(TObject* Sender, TUDBtnType Button)>;
using TUDChangingEvent = std::function<void(TObject* Sender, bool& AllowChange)>;
// Named ahead of their definitions because the draw event below takes pointers to both.
class TStatusPanel;
class TCustomStatusBar;
using TDrawPanelEvent = std::function<void(TCustomStatusBar* StatusBar, TStatusPanel* Panel, const TRect& Rect)>;

// ---- TTabControl ----------------------------------------------------------------------------------------
class TCustomTabControl : public TCustomControl {
  DECLARE_CLASS(TCustomTabControl, TCustomControl)
  PUBLISHED_ACCESS(TCustomTabControl);

 public:
  explicit TCustomTabControl(TComponent* AOwner);
  ~TCustomTabControl() override;
  TStrings* Tabs() const { return FTabs.get(); }
  // Fills the existing list and does not adopt Value, so a pointer obtained from Tabs() stays
  // valid across the call.
  void SetTabs(TStrings* Value) { FTabs->Assign(Value); }
  Integer TabIndex() const { return FTabIndex; }
  // Virtual because a page control has to tie the index to a page: its override is reached even
  // through a TCustomTabControl pointer.
  virtual void SetTabIndex(Integer Value);
  TTabPosition TabPosition() const { return FTabPosition; }
  void SetTabPosition(TTabPosition Value);
  TTabStyle Style() const { return FStyle; }
  void SetStyle(TTabStyle Value);
  Integer TabHeight() const { return FTabHeight; }
  void SetTabHeight(Integer Value);
  Integer TabWidth() const { return FTabWidth; }
  void SetTabWidth(Integer Value);
  bool MultiLine() const { return FMultiLine; }
  void SetMultiLine(bool Value);
  bool HotTrack() const { return FHotTrack; }
  // Stores the flag without asking for a repaint.
  void SetHotTrack(bool Value) { FHotTrack = Value; }
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* Value);
  // The area inside the tab frame (where pages go), in client coordinates.
  TRect DisplayRect();
  // The rectangle of a tab (empty when out of range) and the tab at a client point (-1 when none).
  TRect TabRect(Integer Index);
  Integer IndexOfTabAt(Integer X, Integer Y);

  TNotifyEvent OnChange;
  // AllowChange is passed by reference, and a handler refuses the switch by setting it to false.
  // Invoking an empty std::function throws std::bad_function_call, so the event has to be tested
  // before it is called.
  TTabChangingEvent OnChanging;

  void Paint() override;
  // Rect arrives as the client area and is changed in place. The VCL aligns child controls inside
  // the result, so whatever is cut off here stays free of aligned children.
  void AdjustClientRect(TRect& Rect) override;
  // The VCL's notice that another component is being added or removed. The image list is held as a
  // plain pointer, so this is the place to drop it before it dangles.
  void Notification(TComponent* AComponent, TOperation Operation) override;

 protected:
  virtual bool CanChange();
  virtual void Change();
  // The texts of the tabs shown (a page control shows its visible pages).
  virtual Integer TabCount() const;
  // Index counts the tabs shown, from 0 to TabCount() - 1. TabCount, TabCaption and TabImageIndex
  // describe the same sequence, so a class that overrides one with a different numbering must
  // override the others to match.
  virtual String TabCaption(Integer Index) const;
  // The base class has no picture for a tab whatever the index, so setting Images alone brings
  // none; a derived class supplies the numbers. The cast to void merely quiets the unused
  // parameter warning.
  virtual Integer TabImageIndex(Integer Index) const { (void)Index; return -1; }
  // The user picked tab Index: asks OnChanging, switches, tells OnChange.
  void UserSelectTab(Integer Index);
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  Integer TabBandHeight();
  std::vector<TRect> TabRects();

  // Messages listed in the map go to the named handlers, and END_MESSAGE_MAP names the class that
  // takes the rest. That name should be the direct base, or handlers in between are bypassed.
  BEGIN_MESSAGE_MAP
  MESSAGE_HANDLER(CM_DIALOGKEY, TCMDialogKey, CMDialogKey)
  MESSAGE_HANDLER(WM_GETDLGCODE, TWMGetDlgCode, WMGetDlgCode)
  MESSAGE_HANDLER(CM_FONTCHANGED, TMessage, CMFontChangedTab)
  END_MESSAGE_MAP(TCustomControl)
  void CMDialogKey(TCMDialogKey& Message);
  // The reply to WM_GETDLGCODE tells dialog navigation which keys the control wants for itself,
  // such as the arrow keys.
  void WMGetDlgCode(TWMGetDlgCode& Message);
  void CMFontChangedTab(TMessage& Message);

  std::unique_ptr<TStringList> FTabs;
  // -1 means that no tab is selected. Being protected, it can be written by a derived class
  // without passing through the virtual SetTabIndex and its effects.
  Integer FTabIndex = -1;

 private:
  TCustomImageList* FImages = nullptr;
  TTabPosition FTabPosition = tpTop;
  TTabStyle FStyle = tsTabs;
  Integer FTabHeight = 0;
  Integer FTabWidth = 0;
  bool FMultiLine = false;
  bool FHotTrack = false;
};

// Adds no state or behaviour to its base. A change to how tabs work belongs in TCustomTabControl,
// where TPageControl inherits it too.
class TTabControl : public TCustomTabControl {
  DECLARE_CLASS(TTabControl, TCustomTabControl)
 public:
  explicit TTabControl(TComponent* AOwner) : TCustomTabControl(AOwner) {}
};

// ---- TPageControl / TTabSheet ---------------------------------------------------------------------------
class TTabSheet : public TCustomControl {
  DECLARE_CLASS(TTabSheet, TCustomControl)
  PUBLISHED_ACCESS(TTabSheet);

 public:
  explicit TTabSheet(TComponent* AOwner);
  ~TTabSheet() override;
  TPageControl* PageControl() const { return FPageControl; }
  // Membership is recorded on two sides, in the sheet's FPageControl and in the page control's
  // FPages, and both have to change together. The page control's private InsertPage and RemovePage
  // are open to this class through friendship.
  void SetPageControl(TPageControl* Value);
  // Position among the page control's pages (visible or not).
  Integer PageIndex() const;
  // Value counts hidden pages as well, so it is not interchangeable with TabIndex.
  void SetPageIndex(Integer Value);
  // Position among the shown tabs (-1 when the tab is hidden).
  Integer TabIndex() const;
  bool TabVisible() const { return FTabVisible; }
  // Concerns the tab, not the page's place in the order. With pages A, B and C all shown, hiding A
  // moves B from tab index 1 to 0 while its PageIndex stays 1.
  void SetTabVisible(bool Value);
  Integer ImageIndex() const { return FImageIndex; }
  void SetImageIndex(Integer Value);
  bool Highlighted() const { return FHighlighted; }
  // Stores the flag without asking for a repaint.
  void SetHighlighted(bool Value) { FHighlighted = Value; }
  // VCL streaming calls this while a form is being read, which is how a loaded sheet is handed to
  // its page control.
  void SetParentComponent(TComponent* Value) override;
  void Paint() override;

  TNotifyEvent OnShow;
  TNotifyEvent OnHide;

 protected:
  BEGIN_MESSAGE_MAP
  MESSAGE_HANDLER(CM_TEXTCHANGED, TMessage, CMTextChanged)
  MESSAGE_HANDLER(CM_SHOWINGCHANGED, TMessage, CMShowingChangedSheet)
  END_MESSAGE_MAP(TCustomControl)
  void CMTextChanged(TMessage& Message);
  void CMShowingChangedSheet(TMessage& Message);

 private:
  // Lets the page control write FPageControl directly when it takes in or gives up a sheet.
  friend class TPageControl;
  // Null while the sheet belongs to no page control. It is a back pointer and carries no
  // ownership.
  TPageControl* FPageControl = nullptr;
  Integer FImageIndex = -1;
  bool FTabVisible = true;
  bool FHighlighted = false;
};

// Builds on the tab handling of TCustomTabControl and supplies the tabs from its own pages through
// the overridden TabCount, TabCaption and TabImageIndex. Two numberings run side by side: page
// indexes count all pages, tab indexes count the shown ones. They agree until a tab is hidden,
// after which mixing them picks the wrong page.
class TPageControl : public TCustomTabControl {
  DECLARE_CLASS(TPageControl, TCustomTabControl)
  PUBLISHED_ACCESS(TPageControl);

 public:
  explicit TPageControl(TComponent* AOwner);
  ~TPageControl() override;
  Integer PageCount() const { return Integer(FPages.size()); }
  TTabSheet* Pages(Integer Index) const;
  TTabSheet* ActivePage() const { return FActivePage; }
  void SetActivePage(TTabSheet* Value);
  // Index of the active page among all pages (-1 when none).
  Integer ActivePageIndex() const;
  void SetActivePageIndex(Integer Value);
  // The next (or previous) page after CurrentPage, wrapping; only pages with visible tabs when asked.
  TTabSheet* FindNextPage(TTabSheet* CurrentPage, bool GoForward, bool CheckTabVisible);
  // Skips hidden tabs unless told otherwise. With pages A, B and C, where B is hidden and A is
  // active, going forward leads to C by default and to B when CheckTabVisible is false. Forward
  // from C wraps to A.
  void SelectNextPage(bool GoForward, bool CheckTabVisible = true);
  // Value is a position among the shown tabs, not a page index; SetActivePageIndex takes the
  // latter.
  void SetTabIndex(Integer Value) override;

  // VCL streaming writes the children in the order in which Proc is called, so that order becomes
  // the page order when the form is read back.
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  void SetChildOrder(TComponent* Child, Integer Order) override;
  void AlignControls(TControl* AControl, TRect& Rect) override;
  // Runs once the component has been read completely. Until then, properties may refer to sheets
  // that have not yet been added to FPages.
  void Loaded() override;
  // In the VCL this asks a parent to bring a child into view. For a sheet that is not the active
  // page, that means switching pages.
  void ShowControl(TControl* AControl) override;

 protected:
  Integer TabCount() const override;
  String TabCaption(Integer Index) const override;
  Integer TabImageIndex(Integer Index) const override;
  void Change() override;
  // Translates from the tab numbering to the page numbering. With pages A, B and C and B hidden,
  // tab index 1 stands for C, whose page index is 2.
  TTabSheet* TabPage(Integer TabIndex) const;

 private:
  friend class TTabSheet;
  void InsertPage(TTabSheet* Page);
  void RemovePage(TTabSheet* Page);
  void ChangeActivePage(TTabSheet* Page);
  void UpdateTabs();
  // The vector order is the page order, hidden pages included. The elements are plain pointers, so
  // clearing the vector destroys no sheet.
  std::vector<TTabSheet*> FPages;
  // Null when no page is active, which ActivePageIndex reports as -1.
  TTabSheet* FActivePage = nullptr;
  // A second page pointer beside FActivePage. Removing a page has to consider both, or one of them
  // is left pointing at a destroyed sheet.
  TTabSheet* FPendingActive = nullptr;
};

// ---- TStatusBar -----------------------------------------------------------------------------------------
class TStatusPanel : public TCollectionItem {
  DECLARE_CLASS(TStatusPanel, TCollectionItem)
  PUBLISHED_ACCESS(TStatusPanel);

 public:
  // The null default allows a panel that belongs to no collection, so code reached from the
  // setters cannot assume one.
  explicit TStatusPanel(TCollection* Collection = nullptr);
  void Assign(TPersistent* Source) override;
  const String& Text() const { return FText; }
  void SetText(const String& Value);
  Integer Width() const { return FWidth; }
  void SetWidth(Integer Value);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  TStatusPanelBevel Bevel() const { return FBevel; }
  void SetBevel(TStatusPanelBevel Value);
  TStatusPanelStyle Style() const { return FStyle; }
  void SetStyle(TStatusPanelStyle Value);

 protected:
  String GetDisplayName() const override;

 private:
  String FText;
  Integer FWidth = 50;
  TAlignment FAlignment = taLeftJustify;
  TStatusPanelBevel FBevel = pbLowered;
  TStatusPanelStyle FStyle = psText;
};

class TStatusPanels : public TCollection {
  DECLARE_CLASS(TStatusPanels, TCollection)
 public:
  explicit TStatusPanels(TCustomStatusBar* StatusBar = nullptr);
  // The cast is unchecked and relies on the collection creating TStatusPanel items. Another item
  // class would make Add and Items return pointers of the wrong type.
  TStatusPanel* Add() { return static_cast<TStatusPanel*>(TCollection::Add()); }
  TStatusPanel* Items(Integer Index) const { return static_cast<TStatusPanel*>(GetItem(Index)); }
  TStatusPanel* operator[](Integer Index) const { return Items(Index); }

 protected:
  TPersistent* GetOwner() const override;
  // The VCL collection calls this after a change, with the item concerned, or with null when the
  // collection as a whole is affected. It is the route by which a panel's change reaches the
  // status bar.
  void Update(TCollectionItem* Item) override;

 private:
  // Null for a collection made without a bar. There is no default initializer, so the constructor
  // must set it. The bar owns the collection through a unique_ptr; this pointer leads back without
  // owning.
  TCustomStatusBar* FStatusBar;
};

class TCustomStatusBar : public TCustomControl {
  DECLARE_CLASS(TCustomStatusBar, TCustomControl)
  PUBLISHED_ACCESS(TCustomStatusBar);

 public:
  explicit TCustomStatusBar(TComponent* AOwner);
  ~TCustomStatusBar() override;
  TStatusPanels* Panels() const { return FPanels.get(); }
  // Fills the existing collection, so the pointer returned by Panels() does not change.
  void SetPanels(TStatusPanels* Value) { FPanels->Assign(Value); }
  // One text across the whole bar instead of the panels.
  bool SimplePanel() const { return FSimplePanel; }
  void SetSimplePanel(bool Value);
  const String& SimpleText() const { return FSimpleText; }
  void SetSimpleText(const String& Value);
  bool SizeGrip() const { return FSizeGrip; }
  void SetSizeGrip(bool Value);
  bool AutoHint() const { return FAutoHint; }
  void SetAutoHint(bool Value) { FAutoHint = Value; }
  bool UseSystemFont() const { return FUseSystemFont; }
  void SetUseSystemFont(bool Value) { FUseSystemFont = Value; }
  // Public so that an OnDrawPanel handler can draw on the bar it is given. The qualified call is
  // essential: a plain Canvas() would call this same method without end.
  TCanvas* Canvas() const { return TCustomControl::Canvas(); }
  // The rectangle of a panel in client coordinates.
  TRect PanelRect(Integer Index);
  void Paint() override;

  TDrawPanelEvent OnDrawPanel;
  TNotifyEvent OnHint;

 protected:
  virtual void DrawPanel(TStatusPanel* Panel, const TRect& Rect);

 private:
  friend class TStatusPanels;
  std::unique_ptr<TStatusPanels> FPanels;
  String FSimpleText;
  bool FSimplePanel = false;
  bool FSizeGrip = true;
  bool FAutoHint = false;
  bool FUseSystemFont = true;
};

class TStatusBar : public TCustomStatusBar {
  DECLARE_CLASS(TStatusBar, TCustomStatusBar)
 public:
  explicit TStatusBar(TComponent* AOwner) : TCustomStatusBar(AOwner) {}
};

// ---- TToolBar / TToolButton -----------------------------------------------------------------------------
class TToolButton : public TGraphicControl {
  DECLARE_CLASS(TToolButton, TGraphicControl)
  PUBLISHED_ACCESS(TToolButton);

 public:
  explicit TToolButton(TComponent* AOwner);
  ~TToolButton() override;
  TBasicAction* Action() const { return FAction.Action(); }
  // The action link lives in FAction, and both accessors simply forward to it.
  void SetAction(TBasicAction* Value) { FAction.SetAction(Value); }
  TToolButtonStyle Style() const { return FStyle; }
  void SetStyle(TToolButtonStyle Value);
  Integer ImageIndex() const { return FImageIndex; }
  void SetImageIndex(Integer Value);
  bool Down() const { return FDown; }
  void SetDown(bool Value);
  bool Grouped() const { return FGrouped; }
  // Just records the flag; buttons that are already down are not changed by this call.
  void SetGrouped(bool Value) { FGrouped = Value; }
  bool AllowAllUp() const { return FAllowAllUp; }
  void SetAllowAllUp(bool Value) { FAllowAllUp = Value; }
  bool Indeterminate() const { return FIndeterminate; }
  void SetIndeterminate(bool Value);
  bool Marked() const { return FMarked; }
  void SetMarked(bool Value);
  bool Wrap() const { return FWrap; }
  void SetWrap(bool Value);
  TPopupMenu* DropdownMenu() const { return FDropdownMenu; }
  void SetDropdownMenu(TPopupMenu* Value);
  // Position among the tool bar's buttons.
  Integer Index() const;
  // The class keeps no tool bar field, so the answer is worked out when asked. Expect null for a
  // button that is not on a tool bar.
  TToolBar* ToolBar() const;
  void Click() override;
  void Paint() override;
  // A new parent can mean a new tool bar: the old FButtons has to lose the button and the new one
  // gain it. InsertButton and RemoveButton are private to TToolBar and open to this class through
  // friendship.
  void SetParent(TWinControl* AParent) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 protected:
  // A TGraphicControl has no window of its own, so mouse input reaches it by way of the parent
  // window.
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

  BEGIN_MESSAGE_MAP
  MESSAGE_HANDLER(CM_MOUSEENTER, TMessage, CMMouseEnter)
  MESSAGE_HANDLER(CM_MOUSELEAVE, TMessage, CMMouseLeave)
  MESSAGE_HANDLER(CM_TEXTCHANGED, TMessage, CMTextChanged)
  MESSAGE_HANDLER(CM_VISIBLECHANGED, TMessage, CMVisibleChangedTB)
  END_MESSAGE_MAP(TGraphicControl)
  void CMMouseEnter(TMessage& Message);
  void CMMouseLeave(TMessage& Message);
  void CMTextChanged(TMessage& Message);
  void CMVisibleChangedTB(TMessage& Message);

 private:
  // Receives the button's address while the button is still under construction. The base part
  // exists by then, but the fields declared below are not yet initialized, so the support object
  // must not use them in its constructor.
  TControlActionSupport FAction{this};
  TPopupMenu* FDropdownMenu = nullptr;
  TToolButtonStyle FStyle = tbsButton;
  Integer FImageIndex = -1;
  bool FDown = false;
  bool FGrouped = false;
  bool FAllowAllUp = false;
  bool FIndeterminate = false;
  bool FMarked = false;
  bool FWrap = false;
  // This and FPressed have no accessors: they are passing state of the button, not settings.
  bool FHot = false;
  bool FPressed = false;
};

class TToolBar : public TCustomControl {
  DECLARE_CLASS(TToolBar, TCustomControl)
  PUBLISHED_ACCESS(TToolBar);

 public:
  explicit TToolBar(TComponent* AOwner);
  ~TToolBar() override;
  Integer ButtonCount() const { return Integer(FButtons.size()); }
  TToolButton* Buttons(Integer Index) const;
  Integer ButtonWidth() const { return FButtonWidth; }
  void SetButtonWidth(Integer Value);
  Integer ButtonHeight() const { return FButtonHeight; }
  void SetButtonHeight(Integer Value);
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* Value);
  TCustomImageList* DisabledImages() const { return FDisabledImages; }
  void SetDisabledImages(TCustomImageList* Value);
  bool ShowCaptions() const { return FShowCaptions; }
  void SetShowCaptions(bool Value);
  bool Flat() const { return FFlat; }
  void SetFlat(bool Value);
  // Captions beside the images instead of under them.
  bool List() const { return FList; }
  void SetList(bool Value);
  bool Wrapable() const { return FWrapable; }
  void SetWrapable(bool Value);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);
  Integer Indent() const { return FIndent; }
  void SetIndent(Integer Value);
  TEdgeBorders EdgeBorders() const { return FEdgeBorders; }
  void SetEdgeBorders(const TEdgeBorders& Value);
  // Lays the buttons out in their order (called when anything changes).
  void ArrangeButtons();
  void Paint() override;
  void Loaded() override;
  // Images and DisabledImages may name the same list, so a removed component has to be compared
  // with each pointer separately.
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void AdjustClientRect(TRect& Rect) override;

 protected:
  void AlignControls(TControl* AControl, TRect& Rect) override;
  // Both sizes are passed by reference, so the tool bar can replace the proposed values with ones
  // that fit its buttons. Returning false refuses automatic sizing.
  bool CanAutoSize(Integer& NewWidth, Integer& NewHeight) override;

 private:
  friend class TToolButton;
  void InsertButton(TToolButton* Button);
  void RemoveButton(TToolButton* Button);
  TSize ButtonSize(TToolButton* Button);
  // The order here is the layout order and the basis for a button's Index. The pointers carry no
  // ownership.
  std::vector<TToolButton*> FButtons;
  TCustomImageList* FImages = nullptr;
  TCustomImageList* FDisabledImages = nullptr;
  // Brace initialization makes a set with one member, so a new tool bar starts with the top edge
  // alone.
  TEdgeBorders FEdgeBorders{ebTop};
  Integer FButtonWidth = 23;
  Integer FButtonHeight = 22;
  Integer FIndent = 0;
  // A count rather than a flag, so nested entries can be tracked. Each increment needs its
  // matching decrement, including when an exception leaves the code early.
  Integer FArranging = 0;
  bool FShowCaptions = false;
  bool FFlat = true;
  bool FList = false;
  bool FWrapable = true;
  bool FTransparent = false;
};

// ---- TProgressBar ---------------------------------------------------------------------------------------
class TProgressBar : public TWinControl {
  DECLARE_CLASS(TProgressBar, TWinControl)
  PUBLISHED_ACCESS(TProgressBar);

 public:
  explicit TProgressBar(TComponent* AOwner);
  Integer Min() const { return FMin; }
  void SetMin(Integer Value);
  Integer Max() const { return FMax; }
  void SetMax(Integer Value);
  Integer Position() const { return FPosition; }
  void SetPosition(Integer Value);
  Integer Step() const { return FStep; }
  void SetStep(Integer Value) { FStep = Value; }
  TProgressBarOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TProgressBarOrientation Value);
  bool Smooth() const { return FSmooth; }
  void SetSmooth(bool Value) { FSmooth = Value; }
  // Position += Step (wrapping to Min past Max, as the platform's bar does).
  void StepIt();
  // Delta is signed and independent of Step.
  void StepBy(Integer Delta);

 protected:
  QWidget* CreateWidget(const TCreateParams& Params) override;
  void CreateWnd() override;
  void DestroyWnd() override;

 private:
  // The range has to reach the QProgressBar before the position, because Qt ignores a value
  // outside the bar's current range. Setting 150 on a bar still at 0 to 100 would have no effect.
  void ApplyBar();
  // Null until the native widget exists, and invalid once that widget is destroyed. The fields
  // below hold the lasting state, so setters must work without a widget and a newly created one
  // has to be loaded from them.
  QProgressBar* FBar = nullptr;
  Integer FMin = 0;
  Integer FMax = 100;
  Integer FPosition = 0;
  // With the defaults, ten calls of StepIt go from 0 to 100. An eleventh would give 110, which is
  // past Max, so the position wraps to Min.
  Integer FStep = 10;
  TProgressBarOrientation FOrientation = pbHorizontal;
  bool FSmooth = false;
};

// ---- TUpDown --------------------------------------------------------------------------------------------
class TCustomUpDown : public TCustomControl {
  DECLARE_CLASS(TCustomUpDown, TCustomControl)
  PUBLISHED_ACCESS(TCustomUpDown);

 public:
  explicit TCustomUpDown(TComponent* AOwner);
  ~TCustomUpDown() override;
  // The control (an edit) that shows the position; the up-down sits at its side and follows its text.
  TWinControl* Associate() const { return FAssociate; }
  // The previous associate has to be unhooked while FAssociate still points to it, before the new
  // one is stored and hooked.
  void SetAssociate(TWinControl* Value);
  SmallInt Min() const { return FMin; }
  void SetMin(SmallInt Value);
  SmallInt Max() const { return FMax; }
  void SetMax(SmallInt Value);
  // Unlike the getters around it this is not const, which leaves room to bring FPosition up to
  // date from the associate's text before answering.
  SmallInt Position();
  void SetPosition(SmallInt Value);
  Integer Increment() const { return FIncrement; }
  void SetIncrement(Integer Value) { FIncrement = Value; }
  TUDOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TUDOrientation Value);
  TUDAlignButton AlignButton() const { return FAlignButton; }
  void SetAlignButton(TUDAlignButton Value);
  bool ArrowKeys() const { return FArrowKeys; }
  void SetArrowKeys(bool Value) { FArrowKeys = Value; }
  bool Thousands() const { return FThousands; }
  // The setting affects how the position is written in the associate, so text that is read back
  // may contain separators. With the default Max of 100 no number is long enough to show one.
  void SetThousands(bool Value);
  bool Wrap() const { return FWrap; }
  void SetWrap(bool Value) { FWrap = Value; }
  // What a click on the button does (also the associate's arrow keys).
  void Step(TUDBtnType Button);
  void Paint() override;
  // While a form is being read, the associate may be loaded after the up-down, so work that needs
  // both controls has to wait until here.
  void Loaded() override;
  // An associate can be destroyed before the up-down, and a pointer or hook left behind would then
  // refer to a dead control.
  void Notification(TComponent* AComponent, TOperation Operation) override;

  TUDClickEvent OnClick;
  TUDChangingEvent OnChanging;

 protected:
  virtual bool CanChange();
  virtual void DoClick(TUDBtnType Button);
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

 private:
  void HookAssociate(bool Hook);
  void UpdateAssociate();
  void PlaceAtAssociate();
  TWinControl* FAssociate = nullptr;
  // Has room for one saved window procedure, so calls of HookAssociate must be paired. Hooking
  // twice would overwrite the associate's own procedure with the replacement, and it could not be
  // restored.
  TWndMethod FAssociateProc;
  SmallInt FMin = 0;
  SmallInt FMax = 100;
  // SmallInt has 16 bits and FIncrement is an Integer. A new position must be checked against the
  // limits before it is narrowed: 32767 + 1 stored too early becomes -32768 and passes for a value
  // below Min.
  SmallInt FPosition = 0;
  Integer FIncrement = 1;
  // -1 means that neither half of the control is held down.
  Integer FPressedHalf = -1;
  TUDOrientation FOrientation = udVertical;
  TUDAlignButton FAlignButton = udRight;
  bool FArrowKeys = true;
  bool FThousands = true;
  bool FWrap = false;
};

class TUpDown : public TCustomUpDown {
  DECLARE_CLASS(TUpDown, TCustomUpDown)
 public:
  explicit TUpDown(TComponent* AOwner) : TCustomUpDown(AOwner) {}
};

// ---- TDateTimePicker ------------------------------------------------------------------------------------
namespace comctrls_detail {
// Declared here so that the picker can hold a pointer to it. The friend declaration below also
// depends on this line, because a qualified friend name must already be declared.
class TPickerWidget;
}

class TDateTimePicker : public TWinControl {
  DECLARE_CLASS(TDateTimePicker, TWinControl)
  PUBLISHED_ACCESS(TDateTimePicker);

 public:
  explicit TDateTimePicker(TComponent* AOwner);
  ~TDateTimePicker() override;
  TDateTime DateTime() const { return FDateTime; }
  void SetDateTime(TDateTime Value);
  TDate Date() const;
  // A TDateTime holds days in its whole part and the time of day in its fraction, so 2.75 is 1
  // January 1900 at 18:00. TDate and TTime are aliases of it, and the compiler accepts a full date
  // and time here without complaint.
  void SetDate(TDate Value);
  TTime Time() const;
  void SetTime(TTime Value);
  TDateTimeKind Kind() const { return FKind; }
  void SetKind(TDateTimeKind Value);
  TDTDateFormat DateFormat() const { return FDateFormat; }
  void SetDateFormat(TDTDateFormat Value);
  TDTDateMode DateMode() const { return FDateMode; }
  void SetDateMode(TDTDateMode Value);
  // A custom display format in the platform's letters ("dd.MM.yyyy", "HH:mm"); empty: by Kind/DateFormat.
  const String& Format() const { return FFormat; }
  void SetFormat(const String& Value);
  bool ShowCheckbox() const { return FShowCheckbox; }
  void SetShowCheckbox(bool Value);
  bool Checked() const { return FChecked; }
  void SetChecked(bool Value);
  // 0: no limit. EDateTimeError when the date is outside the limits.
  TDate MinDate() const { return FMinDate; }
  void SetMinDate(TDate Value);
  TDate MaxDate() const { return FMaxDate; }
  void SetMaxDate(TDate Value);
  TDTCalAlignment CalAlignment() const { return FCalAlignment; }
  // Stores the value without touching the widget.
  void SetCalAlignment(TDTCalAlignment Value) { FCalAlignment = Value; }
  bool DroppedDown() const;
  // The display format in Qt's letters.
  String DisplayFormat() const;

  TNotifyEvent OnChange;
  TNotifyEvent OnCloseUp;
  TNotifyEvent OnDropDown;

 protected:
  virtual void Change();
  QWidget* CreateWidget(const TCreateParams& Params) override;
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void DestroyWnd() override;

 private:
  friend class comctrls_detail::TPickerWidget;
  void ApplyPicker();
  // Reports a refusal by exception, so it belongs before any field is changed; a rejected date
  // then leaves the picker as it was.
  void ValidateDate(TDate Value) const;
  // The entry point for values coming from the widget, kept apart from SetDateTime, which is
  // called by the program. TPickerWidget reaches it through the friend declaration.
  void UserChanged(TDateTime Value);
  comctrls_detail::TPickerWidget* FPicker = nullptr;
  TDateTime FDateTime;
  TDate FMinDate;
  TDate FMaxDate;
  String FFormat;
  TDateTimeKind FKind = dtkDate;
  TDTDateFormat FDateFormat = dfShort;
  TDTDateMode FDateMode = dmComboBox;
  TDTCalAlignment FCalAlignment = dtaLeft;
  // Qt date editors signal a change for values set by code as well as for those typed by the user.
  // Loading the widget therefore has to be distinguishable from user input, or it would come back
  // as a user change.
  Integer FSyncing = 0;
  bool FShowCheckbox = false;
  // True from the start although the check box is hidden by default, so a picker without one
  // counts as checked.
  bool FChecked = true;
};
