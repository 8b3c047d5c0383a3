// The floating copy of a column title that follows the mouse while the user moves a column, and the arrow
// under it that marks where the column will drop. One window serves the whole program.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "framework/controls/Buttons.h"
#include "framework/db/DB.h"
#include "grid/base/ToolCtrlsEh.h"
#include "grid/dbgrid/DBGridEhParams.h"
#include "grid/engine/GridsEh.h"

class TColumnTitleEh;

class TDBGridMovePointEh : public TGridMoveLineEh {
  DECLARE_CLASS(TDBGridMovePointEh, TGridMoveLineEh)
 public:
  explicit TDBGridMovePointEh(TComponent* AOwner);
  TColor ForePaintColor() const { return FForePaintColor; }
  void SetForePaintColor(TColor Value) { FForePaintColor = Value; }
  TColor BackPaintColor() const { return FBackPaintColor; }
  void SetBackPaintColor(TColor Value) { FBackPaintColor = Value; }
  void Paint() override;
  void Resize() override {}

 private:
  TColor FForePaintColor = cl3DDkShadow;
  TColor FBackPaintColor = clWhite;
};

class TDBGridTitleDragWin : public TGridDragFormEh {
  DECLARE_CLASS(TDBGridTitleDragWin, TGridDragFormEh)
 public:
  explicit TDBGridTitleDragWin(TComponent* AOwner);
  ~TDBGridTitleDragWin() override;
  // The one drag window of the program (owned by the application object).
  static TDBGridTitleDragWin* GetTitleDragWin();

  void StartShow(TObject* DrawObject, const TPoint& Pos, Integer AWidth, Integer AHeight, Integer MovePointPos,
                 Integer MoveSize);
  using TGridDragFormEh::StartShow;
  void SetBounds(Integer X, Integer Y, Integer AWidth, Integer AHeight, Integer MovePointPos, Integer MoveSize);
  using TGridDragFormEh::SetBounds;
  // Fades and slides in from SourceBounds to the place given, over the grid style's start animation time.
  void StartShowAnimated(TObject* ADrawObject, const TRect& ASourceBounds, const TPoint& APos, Integer AWidth,
                         Integer AHeight, Integer AMovePointPos, Integer AMoveSize);
  // Slides and fades out into TargetBounds over the finish animation time, then hides.
  void HideAnimated(const TRect& ATargetBounds);
  TDBGridMovePointEh* MovePoint() const { return FMovePoint; }
  TObject* DrawObject() const { return FDrawObject; }
  Integer MovePointPos() const { return FMovePointPos; }
  void Paint() override;

 protected:
  void DoShow() override;
  void DoHide() override;

 private:
  void PlaceMovePoint();
  TObject* FDrawObject = nullptr;
  TDBGridMovePointEh* FMovePoint = nullptr;
  Integer FMovePointPos = 5;
  Integer FMovePointSize = 4;
};

// ---- the navigator strip beside the horizontal scroll bar ---------------------------------------------------
// Records info, the ten data-set buttons, an optional search field and the totals of the selected cells. The
// horizontal scroll-bar panel (DBGridEhParams.h) makes, sizes and notifies it.

class TDBGridEhNavigatorPanel;
class TCustomDBGridEh;
class TTimer;

enum TNavButtonStyleItem { nsAllowTimer, nsFocusRect };
using TNavButtonStyle = TSet<TNavButtonStyleItem, 8>;
using TNavClickEh = std::function<void(TObject* Sender, TNavigateBtnEh Button)>;

// One value of the selection-info field: its text and the horizontal pixels it takes in the field.
struct TSelectionInfoPanelDataItemEh {
  String Text;
  Integer Start = 0;
  Integer Finish = 0;
};

// A button of the strip; the info fields and dividers are buttons too, drawn by the strip through OnPaint.
// With nsAllowTimer a held button repeats: first after 400 ms, then every 100 ms.
class TNavButtonEh : public TCustomSpeedButtonEh {
  DECLARE_CLASS(TNavButtonEh, TCustomSpeedButtonEh)
 public:
  explicit TNavButtonEh(TComponent* AOwner);
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* Value);
  TCustomImageList* DisabledImages() const { return FDisabledImages; }
  void SetDisabledImages(TCustomImageList* Value);
  Integer ImageIndex() const { return FImageIndex; }
  void SetImageIndex(Integer Value) { FImageIndex = Value; }
  TNavigateBtnEh Index() const { return FIndex; }
  void SetIndex(TNavigateBtnEh Value) { FIndex = Value; }
  TNavButtonStyle NavStyle() const { return FNavStyle; }
  void SetNavStyle(const TNavButtonStyle& Value);
  void Paint() override;

 protected:
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

 private:
  TCustomImageList* FDisabledImages = nullptr;
  Integer FImageIndex = -1;
  TCustomImageList* FImages = nullptr;
  TNavigateBtnEh FIndex = nbFirstEh;
  TNavButtonStyle FNavStyle;
};

// The strip's link to the grid's data source: activity, data and editing changes refresh the buttons.
class TNavDataLinkEh : public TDataLink {
  DECLARE_CLASS(TNavDataLinkEh, TDataLink)
 public:
  explicit TNavDataLinkEh(TDBGridEhNavigatorPanel* ANav);
  ~TNavDataLinkEh() override;

 protected:
  void ActiveChanged() override;
  void DataSetChanged() override;
  void EditingChanged() override;

 private:
  friend class TDBGridEhNavigatorPanel;
  TDBGridEhNavigatorPanel* FNavigator;
};

class TDBGridEhNavigatorPanel : public TCustomControl {
  DECLARE_CLASS(TDBGridEhNavigatorPanel, TCustomControl)
 public:
  explicit TDBGridEhNavigatorPanel(TComponent* AOwner);
  ~TDBGridEhNavigatorPanel() override;

  TDataSource* DataSource() const;
  void SetDataSource(TDataSource* Value);
  TNavButtonSetEh VisibleButtons() const { return FVisibleButtons; }
  void SetVisibleButtons(const TNavButtonSetEh& Value);
  TGridSBItemsEh VisibleItems() const { return FVisibleItems; }
  void SetVisibleItems(const TGridSBItemsEh& Value);
  bool Flat() const { return FFlat; }
  void SetFlat(bool Value);
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* Value);
  TCustomImageList* DisabledImages() const { return FDisabledImages; }
  void SetDisabledImages(TCustomImageList* Value);
  TStrings* Hints() const { return FHints.get(); }
  void SetHints(TStrings* Value);
  TColor BorderColor() const { return FBorderColor; }
  void SetBorderColor(TColor Value);
  TWinControl* SearchPanelControl() const { return FSearchPanelControl; }
  void SetSearchPanelControl(TWinControl* Value);
  // The search field's width at the strip's height.
  Integer SearchFieldWidth(Integer Height) const;
  void SetVisible(bool Value) override;
  TNavClickEh BeforeAction;
  TNavClickEh OnClick;

  // The grid this strip serves: the owner of its scroll-bar panel.
  TCustomDBGridEh* Grid() const;
  TNavButtonEh* NavButton(TNavigateBtnEh Index) const { return NavButtons[Index]; }
  TNavButtonEh* RecordsInfo() const { return RecordsInfoPanel; }
  TNavButtonEh* SelectionInfo() const { return SelectionInfoPanel; }
  TNavButtonEh* SelectionDivider() const { return SelectionInfoDivider; }
  TNavButtonEh* ButtonsDivider() const { return NavButtonsDivider; }
  TNavigateBtnEh FocusedButtonIndex() const { return FocusedButton; }
  const String& SelectionInfoPanelText() const { return FSelectionInfoPanelText; }
  const std::vector<TSelectionInfoPanelDataItemEh>& SelectionInfoItems() const { return SelectionInfoPanelDataEh; }
  // The hint a button shows now: the user's line when not empty, else the default.
  String ButtonHint(TNavigateBtnEh Index) const;
  String RecordsInfoText();

  virtual void NavBtnClick(TNavigateBtnEh Index);
  Integer OptimalWidth();
  void ResetWidth();
  Integer DividerWidth() const { return 7; }
  // Sum, Count, Average, Min and Max of the selected cells' values (Null where there is nothing to show).
  void GetGridAggrInfo(TAggrResultArr& ResultArr);
  String GetSelectionInfoPanelText();
  bool CheckConfirmDelete();
  void UpdateInfoPanels();
  void UpdateButtonsState();
  void UpdateVisibleItems();
  void LayoutControls();
  void Paint() override;
  void Resize() override;
  bool CanAutoSize(Integer& NewWidth, Integer& NewHeight) override;
  Integer ButtonWidth = 0;
  TPoint MinBtnSize{10, 10};

 protected:
  void CreateWnd() override;
  void Loaded() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void DoEnter() override;
  void DoExit() override;
  void ParentFontChanged() override;
  // The arrow keys are the strip's own; enabling or disabling the strip refreshes its buttons, a change of the
  // system settings its hints.
  BEGIN_MESSAGE_MAP
  MESSAGE_HANDLER(WM_GETDLGCODE, TMessage, WMGetDlgCode)
  MESSAGE_HANDLER(CM_ENABLEDCHANGED, TMessage, CMEnabledChangedEh)
  MESSAGE_HANDLER(WM_SETTINGCHANGE, TMessage, WMSettingChangeEh)
  END_MESSAGE_MAP(TCustomControl)
  void WMGetDlgCode(TMessage& Message);
  void CMEnabledChangedEh(TMessage& Message);
  void WMSettingChangeEh(TMessage& Message);

 private:
  friend class TNavDataLinkEh;
  void ActiveChanged();
  void InitHints();
  void BtnMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void SelectionInfoMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void PaintRecordsInfo(TObject* Sender);
  void PaintSelectionInfo(TObject* Sender);
  void PaintDivider(TObject* Sender);
  void MoveFocusMark(TNavigateBtnEh To);
  Integer InfoFieldWidth(const String& Text, Integer FontSizeDelta);
  void SetInfoFont(TCanvas* C, Integer FontSizeDelta);

  std::unique_ptr<TNavDataLinkEh> FDataLink;
  TNavButtonSetEh FVisibleButtons{nbFirstEh, nbPriorEh, nbNextEh,   nbLastEh,   nbInsertEh,
                                  nbDeleteEh, nbEditEh, nbPostEh, nbCancelEh, nbRefreshEh};
  std::unique_ptr<TStringList> FHints;
  std::unique_ptr<TStringList> FDefHints;
  TNavigateBtnEh FocusedButton = nbFirstEh;
  bool FFlat = false;
  TCustomImageList* FDisabledImages = nullptr;
  TCustomImageList* FImages = nullptr;
  TColor FBorderColor = clBtnShadow;
  String FSelectionInfoPanelText;
  TGridSBItemsEh FVisibleItems{gsbiRecordsInfoEh, gsbiNavigator, gsbiSelAggregationInfoEh};
  TWinControl* FSearchPanelControl = nullptr;
  TNavButtonEh* FindEditDivider = nullptr;
  std::array<TNavButtonEh*, 10> NavButtons{};
  TNavButtonEh* NavButtonsDivider = nullptr;
  TNavButtonEh* RecordsInfoPanel = nullptr;
  TNavButtonEh* SelectionInfoDivider = nullptr;
  TNavButtonEh* SelectionInfoPanel = nullptr;
  std::vector<TSelectionInfoPanelDataItemEh> SelectionInfoPanelDataEh;
  bool FDestroying = false;
};

// ==== the data grid's search panel: its settings and its control (DBGridEhSearchPanel.cpp) ================
#include "framework/rtl/Threads.h"
#include "grid/dbgrid/SearchPanelsEh.h"

class TCustomDBGridEh;
class TColumnEh;
class TDBGridSearchPanelTextEditEh;

enum TDBGridSearchPanelScopeEh { gssCurrentColumnEh, gssEntireGridEh };
ENUM_TYPEINFO(TDBGridSearchPanelScopeEh, gssCurrentColumnEh, gssEntireGridEh)
enum TDBGridSearchPanelOptionsMenuItemEh { gsmuSearchScopesEh, gsmuCaseSensitiveEh, gsmuWholeWordsEh, gsmuBeginsWithEh };
ENUM_TYPEINFO(TDBGridSearchPanelOptionsMenuItemEh, gsmuSearchScopesEh, gsmuCaseSensitiveEh, gsmuWholeWordsEh,
              gsmuBeginsWithEh)
using TDBGridSearchPanelOptionsMenuItemsEh = TSet<TDBGridSearchPanelOptionsMenuItemEh, 8>;

using TGridSearchPanelCheckColumnValueAcceptEventEh =
    std::function<void(TCustomDBGridEh* Grid, TColumnEh* Column, bool& Accept)>;
using TDBGridGetHighlightStringsEventEh =
    std::function<void(TCustomDBGridEh* Grid, TColumnEh* Column, std::vector<String>& Strings)>;
using TGridSearchEditChangeEventEh = std::function<void(TCustomDBGridEh* Grid, TDBGridSearchPanelTextEditEh* SearchEdit)>;
using TGridSearchEditKeyEventEh = std::function<void(TCustomDBGridEh* Grid, TDBGridSearchPanelTextEditEh* SearchEdit,
                                                     Word& Key, TShiftState Shift)>;
using TGridSearchEditKeyPressEventEh =
    std::function<void(TCustomDBGridEh* Grid, TDBGridSearchPanelTextEditEh* SearchEdit, Char& Key)>;

// The persistent settings of a grid's search panel, the text searched and the find and filter commands.

class TDBGridSearchPanelEh : public TComponent {
  DECLARE_CLASS(TDBGridSearchPanelEh, TComponent)
  PUBLISHED_ACCESS(TDBGridSearchPanelEh);

 public:
  explicit TDBGridSearchPanelEh(TCustomDBGridEh* AGrid);

  void FindNext();
  void FindPrev();
  void RestartFind(Integer TimeOut);
  void ApplySearchFilter();
  void CancelSearchFilter();
  Integer InGridVertCaptureSize();
  bool IsFindEditorActive();
  void SetFindEditorActive(bool Value);
  void SetSearchingTextInternal(const String& Value) { FSearchingText = Value; }
  // The default cell check for the grid's current record (case, whole words, begins-with, scope).
  void CheckSearchPanelCellHit(TColumnEh* Column, bool& Accept);

  virtual TColor GetHitHighlightColor() { return RGB(255, 255, 150); }
  virtual TColor GetCurrentCellHitHighlightColor() { return RGB(253, 150, 87); }
  virtual bool IsShortCutStored();

  TCustomDBGridEh* Grid() const { return FGrid; }
  bool Active();
  void SetActive(bool Value);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool Value);
  bool FilterEnabled() const { return FFilterEnabled; }
  void SetFilterEnabled(bool Value);
  bool FilterOnTyping() const { return FFilterOnTyping; }
  void SetFilterOnTyping(bool Value) { FFilterOnTyping = Value; }
  TSearchPanelLocationEh Location() const { return FLocation; }
  void SetLocation(TSearchPanelLocationEh Value);
  TDBGridSearchPanelOptionsMenuItemsEh OptionsPopupMenuItems() const { return FOptionsPopupMenuItems; }
  void SetOptionsPopupMenuItems(TDBGridSearchPanelOptionsMenuItemsEh Value);
  bool PersistentShowing() const { return FPersistentShowing; }
  void SetPersistentShowing(bool Value);
  TDBGridSearchPanelScopeEh SearchScope() const { return FSearchScope; }
  void SetSearchScope(TDBGridSearchPanelScopeEh Value);
  TShortCut ShortCut() const { return FShortCut; }
  void SetShortCut(TShortCut Value) { FShortCut = Value; }
  bool CellBeginsWithMode() const { return FCellBeginsWithMode; }
  void SetCellBeginsWithMode(bool Value);
  bool WholeWords() const { return FWholeWords; }
  void SetWholeWords(bool Value);
  const String& SearchingText() const { return FSearchingText; }
  void SetSearchingText(const String& Value);
  Integer FoundColumnIndex() const { return FFoundColumnIndex; }
  void SetFoundColumnIndex(Integer Value);

  TGridSearchPanelCheckColumnValueAcceptEventEh OnCheckCellHitSearch;
  TDBGridGetHighlightStringsEventEh OnGetHighlightStrings;
  TGridSearchEditChangeEventEh OnSearchEditChange;
  TGridSearchEditKeyEventEh OnSearchEditKeyDown;
  TGridSearchEditKeyPressEventEh OnSearchEditKeyPress;
  TGridSearchEditKeyEventEh OnSearchEditKeyUp;

 private:
  void Locate(TLocateTextDirectionEh Direction, Integer TimeOut);
  void Repaint();
  bool FActive = false;
  bool FCaseSensitive = false;
  bool FEnabled = false;
  bool FFilterEnabled = true;
  bool FFilterOnTyping = false;
  Integer FFoundColumnIndex = -1;
  TCustomDBGridEh* FGrid;
  TSearchPanelLocationEh FLocation = splGridTopEh;
  TDBGridSearchPanelOptionsMenuItemsEh FOptionsPopupMenuItems{gsmuSearchScopesEh, gsmuCaseSensitiveEh,
                                                              gsmuWholeWordsEh, gsmuBeginsWithEh};
  bool FPersistentShowing = true;
  String FSearchingText;
  TDBGridSearchPanelScopeEh FSearchScope = gssEntireGridEh;
  TShortCut FShortCut;
  bool FCellBeginsWithMode = false;
  bool FVisible = false;
  bool FWholeWords = false;
};

class TDBGridSearchPanelTextEditEh : public TSearchPanelTextEditEh {
  DECLARE_CLASS(TDBGridSearchPanelTextEditEh, TSearchPanelTextEditEh)
 public:
  explicit TDBGridSearchPanelTextEditEh(TComponent* AOwner) : TSearchPanelTextEditEh(AOwner) {}
};

class TSearchResultThread;

// The search strip bound to a data grid, with the count of matching cells in its info box. The count runs
// on a worker that paces it and reports progress; every cell check runs on the main thread, a batch of rows
// per hand-over, so the window stays responsive and a key press cancels the count.
class TDBGridSearchPanelControlEh : public TSearchPanelControlEh {
  DECLARE_CLASS(TDBGridSearchPanelControlEh, TSearchPanelControlEh)
 public:
  explicit TDBGridSearchPanelControlEh(TCustomDBGridEh* AGrid);
  ~TDBGridSearchPanelControlEh() override;

  void UpdateFoundInfo() { UpdateFoundInfoInThread(); }
  void UpdateFoundInfoInThread();
  void UpdateFoundInfoNoThread();
  // Stops a running count and waits for it.
  void StopFoundInfoThread();
  Integer FoundCells() const { return FFoundCells; }
  bool SearchResultFinished() const { return FSearchResultFinished; }
  TCustomDBGridEh* Grid() const { return FGrid; }

  virtual void EmptyOperation() {}
  virtual void SearchThreadTerminated(TObject* Sender);
  virtual void SearchThreadHitCountUpdated(TObject* Sender);
  virtual Integer GetHitCountAt(Integer Row, Integer Col);

  Integer GetFoundInfoWidth() override;
  bool CancelSearchFilterEnable() override;
  TSearchPanelTextEditEh* CreateFindEditor() override;
  bool GetMasterControlSearchEditMode() override;
  void GetFoundInfoText(String& Text) override;
  bool OptionsButtonVisible() override;
  bool MasterControlFilterEnabled() override;
  void AcquireMasterControlFocus() override;
  void GetOptionsPopupMenu(TPopupMenu*& Menu) override;
  void FindEditorUserChanged() override;
  void MasterControlApplySearchFilter() override;
  void MasterControlCancelSearchEditorMode() override;
  void MasterControlFindNext() override;
  void MasterControlFindPrev() override;
  void MasterControlProcessFindEditorKeyDown(Word& Key, TShiftState Shift) override;
  void ProcessMasterControlSearchPanelFindEditorKeyPress(Char& Key) override;
  void MasterControlProcessFindEditorKeyUp(Word& Key, TShiftState Shift) override;
  void MasterControlRestartFind() override;
  void SetGetMasterControlSearchEditMode(bool Value) override;
  bool CanPerformSearchActionInMasterControl() override;
  TColor GetFindEditorBorderColor() override;
  TColor GetBorderColor() override;
  bool FilterOnTyping() override;
  bool FilterEnabled() override;
  void ClearSearchFilter() override;
  void GetPaintColors(TColor& FromColor, TColor& ToColor, TColor& HighlightColor) override;

 private:
  friend class TSearchResultThread;
  TDBGridSearchPanelTextEditEh* GridEditor() const;
  TCustomDBGridEh* FGrid;
  Integer FFoundCells = -1;
  std::unique_ptr<TSearchResultThread> FSearchResultThread;
  bool FSearchResultFinished = true;
};

// The worker of a hit count: walks the table's rows in batches, each checked on the main thread, reports the
// running count at most every 500 ms and ends with the total (-1 when it was cancelled).
class TSearchResultThread : public TThread {
  DECLARE_CLASS(TSearchResultThread, TThread)
 public:
  explicit TSearchResultThread(TDBGridSearchPanelControlEh* APanel);
  ~TSearchResultThread() override;
  // The count so far; -1 after creation and after a cancelled run.
  std::atomic<Integer> FoundCells{-1};
  TNotifyEvent OnUpdateHitCount;

 protected:
  void Execute() override;

 private:
  // Checks rows FCurRow.. on the main thread until the batch is done or a key waits; the hits go to
  // FDoGetHitCountAtResult and the rows checked to FRowsDone.
  void DoGetHitCountAt();
  TDBGridSearchPanelControlEh* FPanel;
  Integer FColCount = 0;
  Integer FCurRow = 0;
  Integer FRowsDone = 0;
  Integer FDoGetHitCountAtResult = 0;
  Integer FRowCount = 0;
};
