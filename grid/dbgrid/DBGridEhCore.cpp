// The data grid's core: construction and destruction, the option sets and what each setter triggers, the
// data link and the selected-records list, the row detail panel's settings and window, the grid's
// notifications and the streaming of its child window and legacy values.
#include <algorithm>

#include "framework/rtl/Filer.h"
#include "framework/rtl/ScopeGuard.h"
#include "grid/base/GridLibLangConsts.h"
#include "grid/dbgrid/DBGridEh.h"
#include "grid/dbgrid/DBGridEhFilter.h"
#include "grid/dbgrid/DBGridEhGrouping.h"
#include "grid/dbgrid/DBGridEhToolCtrls.h"

// Builds the data grid's core object and keeps its overlapping settings in step. Construct creates
// the helper objects the grid owns, and the destructor releases them in an order set by who still
// refers to whom. A typical setter returns on an unchanged value, stores the new one, updates the
// base grid's option set where that mirrors it, then has the layout rebuilt. Code that needs
// another row's record moves to it briefly, by an instant read or through the data link's active
// record, and a scope guard moves back. Row detail settings are pushed to one child window, which
// streaming fills rather than duplicates.
IMPLEMENT_CLASS(TGridDataLinkEh, TAxisGridDataLinkEh)
IMPLEMENT_CLASS(TBookmarkListEh, TBMListEh)
IMPLEMENT_CLASS(TRowDetailPanelEh, TPersistent)
IMPLEMENT_CLASS(TRowDetailPanelControlEh, TScrollingWinControl)
IMPLEMENT_CLASS(TDBGridInplaceEdit, TDBAxisGridInplaceEdit)
IMPLEMENT_CLASS(TCustomDBGridEh, TCustomDBAxisGridEh)
IMPLEMENT_CLASS(TDBGridEh, TCustomDBGridEh)

namespace {
// Construct assigns this set to FOptions directly, without the setter, so the base grid flags that
// Construct sets by hand have to agree with it.
constexpr TDBGridOptions DefaultDBGridOptions{dgEditing, dgTitles, dgIndicator, dgColumnResize, dgColLines,
                                              dgRowLines, dgTabs, dgConfirmDelete, dgCancelOnExit};
// Holds both column flags because the set above holds dgColumnResize; SyncColumnSizingOptions
// treats the pair and that flag as one setting seen from two sides.
constexpr TDBGridEhOptions DefaultDBGridEhOptions{dghFixed3D, dghHighlightFocus, dghClearSelection, dghDialogFind,
                                                  dghColumnResize, dghColumnMove, dghExtendVertLines};
// The pair that dgColumnResize stands for; switching that flag adds or removes both members
// together.
const TDBGridEhOptions ColumnSizingEh{dghColumnResize, dghColumnMove};

// One flag alone does not count: a set with dghColumnResize but without dghColumnMove gives false,
// and so reads as column sizing off when the option sets are compared.
bool HasBoth(const TDBGridEhOptions& E) { return E.Contains(dghColumnResize) && E.Contains(dghColumnMove); }
}  // namespace

// ---- TGridDataLinkEh ------------------------------------------------------------------------------------------
TGridDataLinkEh::TGridDataLinkEh(TCustomDBGridEh* AGrid) : TAxisGridDataLinkEh(AGrid) {}

// The unchecked cast holds because the constructor accepts nothing but a TCustomDBGridEh; a null
// grid stays null.
TCustomDBGridEh* TGridDataLinkEh::DBGrid() const { return static_cast<TCustomDBGridEh*>(Grid()); }

void TGridDataLinkEh::ActiveChanged() {
  TAxisGridDataLinkEh::ActiveChanged();
  // Comes after the base handling, so the scroll bars are worked out from the link's new state.
  if (DBGrid()) DBGrid()->UpdateScrollBars();
}

// ---- TBookmarkListEh ------------------------------------------------------------------------------------------
TBookmarkListEh::TBookmarkListEh(TCustomDBGridEh* AGrid) : FGrid(AGrid), FRowsRef(std::make_unique<TObjectListEh>()) {
  // The list only refers to its objects. If it owned them, FRowsRef->Clear() would destroy objects
  // that belong elsewhere.
  FRowsRef->SetOwnsObjects(false);
}

TBookmarkListEh::~TBookmarkListEh() { FGrid = nullptr; }

// Gives null without a grid or data source, and also when the source has no data set attached, so
// callers test the result.
TDataSet* TBookmarkListEh::GetDataSet() {
  return FGrid && FGrid->DataSource() ? FGrid->DataSource()->DataSet() : nullptr;
}

void TBookmarkListEh::Add(const TBookmark& Item) {
  TBMListEh::Add(Item);
  // Raised after the base list has taken the item, so a handler already sees it in the list. A
  // grid being destroyed stays silent, because a handler could reach parts of it that are already
  // gone.
  if (FGrid && !FGrid->ComponentState().Contains(csDestroying) && FGrid->OnSelectedRowsItemChanged)
    FGrid->OnSelectedRowsItemChanged(FGrid, Item, lnAdded);
}

// Reports the same lnAdded as Add. The handler receives the bookmark but not the position.
void TBookmarkListEh::Insert(Integer Index, const TBookmark& Item) {
  TBMListEh::Insert(Index, Item);
  if (FGrid && !FGrid->ComponentState().Contains(csDestroying) && FGrid->OnSelectedRowsItemChanged)
    FGrid->OnSelectedRowsItemChanged(FGrid, Item, lnAdded);
}

void TBookmarkListEh::DeleteItem(Integer Index) {
  // A bad index goes to the base call before Items(Index) can be read with it, and no deletion
  // event follows.
  if (Index < 0 || Index >= Count()) {
    TBMListEh::DeleteItem(Index);  // raises the list's index error
    return;
  }
  // Copied before the deletion, because the event below still has to pass the bookmark once its
  // place in the list is gone.
  const TBookmark Item = Items(Index);
  TBMListEh::DeleteItem(Index);
  if (FGrid && !FGrid->ComponentState().Contains(csDestroying) && FGrid->OnSelectedRowsItemChanged)
    FGrid->OnSelectedRowsItemChanged(FGrid, Item, lnDeleted);
}

void TBookmarkListEh::Invalidate() {
  if (FGrid) FGrid->Invalidate();
}

void TBookmarkListEh::SetCurrentRowSelected(bool Value) {
  TDataSet* DS = GetDataSet();
  // An empty data set has no current record to select, so selecting is refused there, while
  // deselecting still goes through.
  if (!DS || (Value && DS->IsEmpty())) return;
  TBMListEh::SetCurrentRowSelected(Value);
  if (FGrid) FGrid->Invalidate();
}

void TBookmarkListEh::Clear() {
  FRowsRef->Clear();
  if (Count() > 0) TBMListEh::Clear();
}

// Goes through Add, so a change event is raised for each copied bookmark. Rows must be a
// different, non-null list: this one is emptied before Rows is read.
void TBookmarkListEh::Assign(TBookmarkListEh* Rows) {
  Clear();
  for (Integer I = 0; I < Rows->Count(); ++I) Add(Rows->Items(I));
}

void TBookmarkListEh::AssignAsBaseRef(TBookmarkListEh* Rows) { Clear(), (void)Rows; }

TGridRect TBookmarkListEh::SelectionToGridRect() {
  // The result spans from the first to the last selected record in view, at full grid width, and
  // includes unselected rows lying between them. With records 2 and 5 selected and one title row,
  // it covers grid rows 3 to 6. All four values stay -1 when the link is closed, nothing is
  // selected, or no selected record is among those examined.
  TGridRect R = GridRectEh(-1, -1, -1, -1);
  if (!FGrid || !FGrid->DataLink()->Active() || Count() == 0) return R;
  TGridDataLinkEh* L = FGrid->DataLink();
  TDataSet* DS = L->DataSet();
  Integer First = -1, Last = -1;
  if (FGrid->ViewScrollMemTable() && !FGrid->GroupingRowsActive()) {
    // Every view row is a grid row: each is read in place.
    for (Integer I = 0; I < FGrid->ShownRecordCount(); ++I) {
      FGrid->InstantReadRecordEnter(I);
      // Declared inside the loop body, so each Enter is matched by its Leave before the next row
      // is entered, also when reading a bookmark throws.
      auto Leave = ScopeGuard([&] { FGrid->InstantReadRecordLeave(); });
      if (IndexOf(DS->Bookmark()) >= 0) {
        if (First < 0) First = I;
        Last = I;
      }
    }
  } else {
    const Integer Old = L->ActiveRecord();
    // The loop below moves the link's active record merely to read bookmarks. The guard puts the
    // user's current record back on every way out.
    auto Back = ScopeGuard([&] { L->SetActiveRecord(Old); });
    for (Integer I = 0; I < L->RecordCount(); ++I) {
      L->SetActiveRecord(I);
      if (IndexOf(DS->Bookmark()) >= 0) {
        if (First < 0) First = I;
        Last = I;
      }
    }
  }
  // Records are selected, but none of them is among the rows just examined.
  if (First < 0) return R;
  const Integer Off = FGrid->TopDataOffset();
  // Record numbers become grid rows by adding the title rows. The bottom is cut to the last grid
  // row: Last 9 with an offset of 1 in a grid of 8 rows gives 7, not 10.
  return GridRectEh(0, First + Off, FGrid->ColCount() - 1, std::min(Last + Off, FGrid->RowCount() - 1));
}

// ---- TRowDetailPanelEh ----------------------------------------------------------------------------------------
TRowDetailPanelEh::TRowDetailPanelEh(TCustomDBGridEh* AGrid) : FGrid(AGrid) {
  // Starting from the grid's fixed colour makes the untouched value equal to what IsColorStored
  // compares with, so a default colour is not reported as stored.
  if (AGrid) FColor = AGrid->FixedColor();
}

TPersistent* TRowDetailPanelEh::GetOwner() const { return FGrid; }

// Takes over the active flag alone; sizes, colours and bevels stay as they are here. Any other
// kind of source is left to the base class.
void TRowDetailPanelEh::Assign(TPersistent* Source) {
  if (auto* S = dynamic_cast<TRowDetailPanelEh*>(Source)) {
    SetActive(S->Active());
    return;
  }
  TPersistent::Assign(Source);
}

void TRowDetailPanelEh::SetWidth(Integer Value) {
  if (FWidth == Value) return;
  FWidth = Value;
  Changed();
}

void TRowDetailPanelEh::SetHeight(Integer Value) {
  // The minimum is applied first and the maximum second, so the maximum wins if they conflict:
  // minimum 50, maximum 40 and a request for 10 give 50, then 40. A maximum of 0 or less means no
  // upper limit. Since the comparison follows the clamping, a request that lands on the current
  // height changes nothing.
  if (Value < FMinHeight) Value = FMinHeight;
  if (FMaxHeight > 0 && Value > FMaxHeight) Value = FMaxHeight;
  if (FHeight == Value) return;
  FHeight = Value;
  Changed();
}

void TRowDetailPanelEh::SetActiveControl(TWinControl* Value) {
  if (FActiveControl == Value) return;
  FActiveControl = Value;
  // Asks the control to tell the grid when it is freed. TCustomDBGridEh::Notification then resets
  // this pointer to null, which would otherwise dangle.
  if (Value && FGrid) Value->FreeNotification(FGrid);
}

void TRowDetailPanelEh::SetBevelEdges(const TBevelEdges& Value) {
  if (FBevelEdges == Value) return;
  FBevelEdges = Value;
  Changed();
}
void TRowDetailPanelEh::SetBevelInner(TBevelCut Value) {
  if (FBevelInner == Value) return;
  FBevelInner = Value;
  Changed();
}
void TRowDetailPanelEh::SetBevelOuter(TBevelCut Value) {
  if (FBevelOuter == Value) return;
  FBevelOuter = Value;
  Changed();
}
void TRowDetailPanelEh::SetBevelKind(TBevelKind Value) {
  if (FBevelKind == Value) return;
  FBevelKind = Value;
  Changed();
}
void TRowDetailPanelEh::SetBevelWidth(TBevelWidth Value) {
  if (FBevelWidth == Value) return;
  FBevelWidth = Value;
  Changed();
}
void TRowDetailPanelEh::SetBorderStyle(TBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  // The child window keeps its own copy of the border style and has to be told. It can be absent,
  // since the grid forgets it once it has been freed.
  if (FGrid && FGrid->RowDetailPanelControl()) FGrid->RowDetailPanelControl()->SetBorderStyle(Value);
  Changed();
}

// The parent colour is looked up on each read, so the panel follows later changes of the grid's
// colour, while FColor keeps the panel's own colour for when the link to the parent is switched
// off.
TColor TRowDetailPanelEh::Color() const { return FParentColor && FGrid ? FGrid->Color() : FColor; }

void TRowDetailPanelEh::SetColor(TColor Value) {
  FParentColor = false;
  if (FColor == Value) return;
  FColor = Value;
  Changed();
}

// Stored only when the panel has its own colour and that colour differs from the grid's fixed
// colour. Without a grid there is nothing to compare with, so an own colour always counts.
bool TRowDetailPanelEh::IsColorStored() const { return !FParentColor && (!FGrid || FColor != FGrid->FixedColor()); }

void TRowDetailPanelEh::SetParentColor(bool Value) {
  if (FParentColor == Value) return;
  FParentColor = Value;
  Changed();
}

bool TRowDetailPanelEh::ParentPopupMenu() const {
  // The value lives in the child window and has no copy here. Without a window the getter answers
  // true and the setter below does nothing.
  return FGrid && FGrid->RowDetailPanelControl() ? FGrid->RowDetailPanelControl()->ParentPopupMenu() : true;
}

void TRowDetailPanelEh::SetParentPopupMenu(bool Value) {
  if (FGrid && FGrid->RowDetailPanelControl()) FGrid->RowDetailPanelControl()->SetParentPopupMenu(Value);
}

void TRowDetailPanelEh::SetVertSizing(bool Value) {
  if (FVertSizing != Value) {
    FVertSizing = Value;
    if (FGrid && FGrid->RowDetailPanelControl()) FGrid->RowDetailPanelControl()->SetVertSizing(Value);
  }
  // Runs even when Value is unchanged, so each call also brings an over-tall panel back within
  // bounds: height 120 with a maximum of 80 becomes 80.
  if (FMaxHeight > 0 && FHeight > FMaxHeight) FHeight = FMaxHeight;
  Changed();
}

void TRowDetailPanelEh::SetMaxHeight(Integer Value) {
  if (FMaxHeight == Value) return;
  FMaxHeight = Value;
  Changed();
}

void TRowDetailPanelEh::SetMinHeight(Integer Value) {
  if (FMinHeight == Value) return;
  FMinHeight = Value;
  // Raising the minimum lifts a lower height with it: height 30 and a new minimum of 50 give 50.
  // FHeight is written directly so that Changed runs once for both values.
  if (FHeight < Value) FHeight = Value;
  Changed();
}

void TRowDetailPanelEh::SetSizingBarHeight(Integer Value) {
  if (FSizingBarHeight == Value) return;
  FSizingBarHeight = Value;
  // The window rebuilds its handle for a new bar height, whereas the bevel setter below leads only
  // to a repaint.
  if (FGrid && FGrid->RowDetailPanelControl()) FGrid->RowDetailPanelControl()->SetSizingBarHeight(Value);
  Changed();
}

void TRowDetailPanelEh::SetSizingBarBeveled(bool Value) {
  if (FSizingBarBeveled == Value) return;
  FSizingBarBeveled = Value;
  if (FGrid && FGrid->RowDetailPanelControl()) FGrid->RowDetailPanelControl()->SetSizingBarBeveled(Value);
  Changed();
}

// ---- TRowDetailPanelControlEh ---------------------------------------------------------------------------------
TRowDetailPanelControlEh::TRowDetailPanelControlEh(TComponent* AOwner) : TScrollingWinControl(AOwner) {
  // Replaces the inherited style set as a whole instead of adding to it, so a style missing from
  // this list is off.
  SetControlStyle(TControlStyle{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks, csReplicatable});
  // Keeps the position and sets only the initial size, 185 by 41.
  SetBounds(Left(), Top(), 185, 41);
}

TRowDetailPanelControlEh::~TRowDetailPanelControlEh() = default;

void TRowDetailPanelControlEh::Recreate() {
  // Counts every request, including those made before a window handle exists. In that case nothing
  // has to be rebuilt, because the handle created later is made with the new settings.
  ++FRecreateCount;
  if (HandleAllocated()) RecreateWndEh(this);
}

void TRowDetailPanelControlEh::SetBorderStyle(TBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  Recreate();
}

// The bevel affects only what is painted, so a repaint is enough; the border style, the bar height
// and vertical sizing go through Recreate.
void TRowDetailPanelControlEh::SetSizingBarBeveled(bool Value) {
  if (FSizingBarBeveled == Value) return;
  FSizingBarBeveled = Value;
  Invalidate();
}

void TRowDetailPanelControlEh::SetSizingBarHeight(Integer Value) {
  if (FSizingBarHeight == Value) return;
  FSizingBarHeight = Value;
  Recreate();
}

void TRowDetailPanelControlEh::SetVertSizing(bool Value) {
  if (FVertSizing == Value) return;
  FVertSizing = Value;
  Recreate();
}

// ---- TDBGridInplaceEdit ---------------------------------------------------------------------------------------
TDBGridInplaceEdit::TDBGridInplaceEdit(TComponent* AOwner) : TDBAxisGridInplaceEdit(AOwner) {}

// The cast is checked, so an editor sitting in another kind of grid yields null, and callers have
// to test for that.
TCustomDBGridEh* TDBGridInplaceEdit::DBGrid() const { return dynamic_cast<TCustomDBGridEh*>(Grid()); }

bool TDBGridInplaceEdit::RequiredStateMarkerDue() {
  TCustomDBGridEh* G = DBGrid();
  if (!G || !G->DataLink()->Active()) return false;
  const Integer Sel = G->SelectedIndex();
  if (Sel < 0 || Sel >= G->Columns()->Count()) return false;
  TColumnEh* C = G->Columns()->Items(Sel);
  TDataSet* DS = G->DataLink()->DataSet();
  // The marker is due only while the record is being edited or inserted and its required field is
  // null. The field is tested, not the text in the editor, so a value typed but not yet written
  // back still counts as missing.
  bool Due = C->HighlightRequired() && (DS->State() == dsEdit || DS->State() == dsInsert) && C->Field() &&
             C->Field()->Required() && C->Field()->IsNull();
  // The handler has the last word. It is called even when Due is false, and it receives the
  // editor's text, which the test above ignores. The early returns skip it.
  if (C->OnCheckDrawRequiredState) C->OnCheckDrawRequiredState(this, Text(), Due);
  return Due;
}

// ---- TCustomDBGridEh: construction ----------------------------------------------------------------------------
TCustomDBGridEh::TCustomDBGridEh(TComponent* AOwner) : TCustomDBAxisGridEh(AOwner) { Construct(); }

// Dummy only tells the two constructors apart. FCreatedNew is set before Construct so that
// anything running during construction can already see it.
TCustomDBGridEh::TCustomDBGridEh(TComponent* AOwner, Integer Dummy) : TCustomDBAxisGridEh(AOwner) {
  (void)Dummy;
  FCreatedNew = true;
  Construct();
}

// Shared by both constructors. A virtual call made from here reaches this class's version at most,
// because the constructor of a derived class has not started yet; a descendant cannot count on its
// overrides being used.
void TCustomDBGridEh::Construct() {
  InitDBGridEhUnit();
  ReplaceVisibleAxisBarsList(new TColumnsEhList());
  // The engine made its line colours, background and scroll bars through its own factories; the data grid's
  // classes take their place.
  delete FGridLineColors;
  // CreateGridLineColors is overridden in this class, but the base constructor cannot reach that
  // override, so the object is built a second time here. GridLineParams relies on this exact type
  // when it casts.
  FGridLineColors = new TDBGridLineParamsEh(this);
  delete FBackgroundData;
  FBackgroundData = new TDBGridBackgroundDataEh(this);
  delete FHorzScrollBar;
  FHorzScrollBar = new THorzDBGridEhScrollBar(this, sbHorizontal);
  delete FVertScrollBar;
  FVertScrollBar = new TVertDBGridEhScrollBar(this, sbVertical);
  ReplaceScrollBarPanels();
  FStyle = DBGridEhDefaultStyle();
  // The style is shared between grids, so each grid registers for its changes. SetStyle and the
  // destructor undo the registration.
  if (FStyle) FStyle->AddChangeNotification(this);
  FCenter = nullptr;
  // Matches dgIndicator in the default options: grid column 0 is the indicator, and data columns
  // begin at grid column 1.
  FIndicatorOffset = 1;
  FUpdateFields = true;
  FOptions = DefaultDBGridOptions;
  FDesignOptionsBoost = TGridOptionsEh{goColSizingEh};
  // Calls the base setter by its qualified name, because this class's own SetOptions works with
  // the bookmark list and other objects not created until further down. Row sizing is left out, in
  // line with FRowSizingAllowed being false.
  TCustomGridEh::SetOptions(TGridOptionsEh{goColSizingEh, goColMovingEh, goEditingEh, goTabsEh, goThumbTrackingEh,
                                           goExtendVertLinesEh, goContraVertBoundaryLineEh,
                                           goContraHorzBoundaryLineEh});
  FTitleParams = new TDBGridTitleParamsEh(this);
  FIndicatorParams = new TDBGridIndicatorParamsEh(this);
  FFooterParams = new TDBGridFooterParamsEh(this);
  FBookmarks = std::make_unique<TBookmarkListEh>(this);
  FSelection = new TDBGridEhSelection(this);
  // Built without a grid, unlike FSelection, so this selection is not tied to the grid's own.
  FSearchFilterSelection = new TDBGridEhSelection(nullptr);
  FSumList = new TDBGridEhSumList(this);
  // The three callbacks hold a plain pointer to the grid. That works because the grid owns the
  // list and deletes it in its destructor.
  FSumList->SumListChanged = [this](TObject* Sender) { SumListChanged(Sender); };
  FSumList->OnRecalcAll = [this](TObject* Sender) { SumListRecalcAll(Sender); };
  FSumList->OnAfterRecalcAll = [this](TObject* Sender) { SumListAfterRecalcAll(Sender); };
  FHeadTree = new TDBGridMultiTitleTreeListEh();
  FLeafFieldArr.clear();
  FHTitleMargin = 0;
  FRowSizingAllowed = false;
  FOptionsEh = DefaultDBGridEhOptions;
  FIndicatorOptions = TDBGridEhIndicatorOptions{gioShowRowIndicatorEh};
  FSortMarkedColumns = std::make_unique<TColumnsEhList>();
  FPressedCol = -1;
  FPressedDataCol = -1;
  FTopLeftVisible = true;
  FAllowedSelections = TDBGridEhAllowedSelections{gstRecordBookmarks, gstRectangle, gstColumns, gstAll};
  FTryUseMemTableInt = true;
  FEvenRowColorStored = false;
  FOddRowColorStored = false;
  FOldActiveRecord = -1;
  FIndicatorTitle = new TDBGridEhIndicatorTitle(this);
  FPopupMenuParams = new TDBGridEhPopupMenuParams(this);
  FRecNoTextWidth = CalcIndicatorColWidth();
  FOldTopLeft = TGridCoord{LeftCol(), TopRow()};
  MeasureDefaultRowHeight();
  FDrawnGroupList = std::make_unique<TObjectListEh>();
  FDataGrouping = new TDBGridEhDataGroupsEh(this);
  FDataGrouping->Init();
  FInstantReadDataNodes = std::make_unique<TObjectListEh>();
  FRowDetailPanel = std::make_unique<TRowDetailPanelEh>(this);
  // The grid is passed as the component owner, so the window is released with the grid's other
  // owned components and the destructor does not delete it.
  FRowDetailControl = new TRowDetailPanelControlEh(this);
  // ReadState looks for this exact name when an inherited layout refers to the panel; the two
  // strings have to change together.
  FRowDetailControl->SetName("RowDetailData");
  // Hidden before it receives a parent, so that it does not show up while the grid is being built.
  FRowDetailControl->SetVisible(false);
  FRowDetailControl->SetParent(this);
  // First among the grid's child windows, so that a layout read back finds it where it was written.
  FRowDetailControl->SetTabOrder(0);
  FEmptyDataInfo = new TGridEmptyDataInfoEh(this);
  FTreeViewParams = new TGridTreeViewParamsEh(this);
  FGridRowPanel = new TGridRowPanelEh(this);
  FTitleCellDrawState = new TDBGridDrawTitleCellParamsEh(this);
  FHighlightTextParamsList = std::make_unique<TObjectListEh>();
  FSearchPanel = CreateSearchPanel();
  FSTFilter = new TSTDBGridEhFilter(this);
  // Has no component owner because the smart pointer already owns it; a second owner would free it
  // twice.
  FInplaceSearchTimer = std::make_unique<TTimer>(nullptr);
  // A timer starts out enabled, so it is switched off before the handler is attached.
  FInplaceSearchTimer->SetEnabled(false);
  FInplaceSearchTimer->OnTimer = [this](TObject* Sender) { InplaceSearchTimerTimer(Sender); };
  FLoadingModeCallCount = 0;
  FLoadingModeText = GridLibLanguageConsts()->GridLoadingModeTextEh();
  HideEditor();
}

TCustomDBGridEh::~TCustomDBGridEh() {
  // Set first, so that UseExtendedScrolling answers false through all the teardown below,
  // including while the data source is detached.
  FDestroying = true;
  FSelection->Clear();
  // The member becomes null before the deletion starts, so code called back during it finds no
  // grouping; SetDataGrouping, for one, tests for that.
  delete std::exchange(FDataGrouping, nullptr);
  // Detaches from the data while the bookmark list still exists, because SetDataSource clears that
  // list.
  SetDataSource(nullptr);
  FSearchEditorMode = false;
  delete FIndicatorTitle;
  FIndicatorTitle = nullptr;
  delete FPopupMenuParams;
  FPopupMenuParams = nullptr;
  // The style and the centre can outlive the grid. Without these calls they would go on notifying
  // a destroyed object.
  if (FStyle) FStyle->RemoveChangeNotification(this);
  FStyle = nullptr;
  if (FCenter) FCenter->RemoveChangeNotification(this);
  FCenter = nullptr;
  // Only the contents go here. The list object itself is kept until the columns have been freed.
  FBookmarks->Clear();
  delete FSelection;
  FSelection = nullptr;
  delete FSearchFilterSelection;
  FSearchFilterSelection = nullptr;
  FDrawnGroupList.reset();
  FInstantReadDataNodes.reset();
  delete std::exchange(FGroupRowParams, nullptr);
  delete std::exchange(FGroupFooterParams, nullptr);
  delete FTitleParams;
  FTitleParams = nullptr;
  delete FIndicatorParams;
  FIndicatorParams = nullptr;
  delete FFooterParams;
  FFooterParams = nullptr;
  FHighlightTextParamsList.reset();
  FInplaceSearchTimer.reset();
  // The columns reach back to the grid's lists while they go: free them before those lists.
  if (FAxisBars) FAxisBars->Clear();
  // AxisBarsNotify takes a column out of this list, so the list must stay alive until the last
  // column is gone.
  FSortMarkedColumns->Clear();
  FLeafFieldArr.clear();
  delete FHeadTree;
  FHeadTree = nullptr;
  delete FEmptyDataInfo;
  FEmptyDataInfo = nullptr;
  delete FTreeViewParams;
  FTreeViewParams = nullptr;
  delete FGridRowPanel;
  FGridRowPanel = nullptr;
  delete FTitleCellDrawState;
  FTitleCellDrawState = nullptr;
  FBookmarks.reset();
  // After the columns: their footers' sums live in it.
  delete FSumList;
  FSumList = nullptr;
  delete FSTFilter;
  FSTFilter = nullptr;
}

// ---- look-ups -------------------------------------------------------------------------------------------------
TColumnEh* TCustomDBGridEh::FindFieldColumn(const String& FieldName) const {
  // The cast relies on CreateAxisBars having set the collection's item class; a name that is not
  // found stays null.
  return static_cast<TColumnEh*>(TCustomDBAxisGridEh::FindFieldColumn(FieldName));
}

TColumnEh* TCustomDBGridEh::GetFieldColumns(const String& FieldName) const {
  return static_cast<TColumnEh*>(GetFieldAxisBars(FieldName));
}

TAxisBarDefValuesEh* TCustomDBGridEh::CreateAxisBarDefValues() { return new TColumnDefValuesEh(this); }

// The item class given here decides what the collection creates, and the casts from axis bars to
// columns depend on it.
TGridAxisBarsEh* TCustomDBGridEh::CreateAxisBars() {
  return new TDBGridColumnsEh(this, TDBGridColumnEh::StaticClass());
}

TInplaceEdit* TCustomDBGridEh::CreateEditor() { return new TDBGridInplaceEdit(this); }

TGridLineColorsEh* TCustomDBGridEh::CreateGridLineColors() { return new TDBGridLineParamsEh(this); }

// The cast is unchecked because Construct installs an object of this type. Callers that read the
// line settings still test the result for null.
TDBGridLineParamsEh* TCustomDBGridEh::GridLineParams() const {
  return static_cast<TDBGridLineParamsEh*>(GridLineColors());
}

// Copies the contents into the grid's existing object and does not take Value over, so the caller
// keeps ownership. The same holds for the other setters here that call Assign.
void TCustomDBGridEh::SetGridLineParams(TDBGridLineParamsEh* Value) { GridLineParams()->Assign(Value); }
void TCustomDBGridEh::SetBackgroundData(TDBGridBackgroundDataEh* Value) { BackgroundData()->Assign(Value); }
void TCustomDBGridEh::SetDataGrouping(TDBGridEhDataGroupsEh* Value) {
  if (FDataGrouping) FDataGrouping->Assign(Value);
}
void TCustomDBGridEh::SetSearchPanel(TDBGridSearchPanelEh* Value) {
  if (FSearchPanel) FSearchPanel->Assign(Value);
}

TDBGridBackgroundDataEh* TCustomDBGridEh::BackgroundData() const {
  return static_cast<TDBGridBackgroundDataEh*>(TCustomDBAxisGridEh::BackgroundData());
}

// Null when the bar is not of the data grid's class, which is why ScrollBarPanel tests the result
// before using it.
THorzDBGridEhScrollBar* TCustomDBGridEh::HorzScrollBar() const {
  return dynamic_cast<THorzDBGridEhScrollBar*>(TCustomDBAxisGridEh::HorzScrollBar());
}

TVertDBGridEhScrollBar* TCustomDBGridEh::VertScrollBar() const {
  return dynamic_cast<TVertDBGridEhScrollBar*>(TCustomDBAxisGridEh::VertScrollBar());
}

// ---- options --------------------------------------------------------------------------------------------------
void TCustomDBGridEh::ApplyBaseGridOptions(TDBGridOptions& Value) {
  TGridOptionsEh G = TCustomGridEh::Options();
  // The flags this method manages. They are all removed and then rebuilt from the options, so a
  // flag switched off in Value cannot linger. Flags outside the list, such as column sizing and
  // moving, pass through untouched.
  const TGridOptionsEh Mapped{goRowSizingEh,       goExtendVertLinesEh, goTabsEh,
                              goRowSelectEh,       goEditingEh,         goAlwaysShowEditorEh,
                              goThumbTrackingEh,   goContraHorzBoundaryLineEh, goContraVertBoundaryLineEh};
  G = G - Mapped;
  // Thumb tracking depends on no option, so it is put straight back after the removal above.
  G << goThumbTrackingEh;
  // Grid boundaries switch on both boundary lines even when the row and column lines are off.
  const bool Boundaries = GridLineParams() && GridLineParams()->GridBoundaries();
  if (Value.Contains(dgRowLines) || Boundaries) G << goContraHorzBoundaryLineEh;
  if (Value.Contains(dgColLines) || Boundaries) G << goContraVertBoundaryLineEh;
  if (FRowSizingAllowed) G << goRowSizingEh;
  if (FOptionsEh.Contains(dghExtendVertLines)) G << goExtendVertLinesEh;
  if (Value.Contains(dgTabs)) G << goTabsEh;
  // Row selection rules out cell editing. Value is a reference, so the caller stores the reduced
  // set as well: dgRowSelect with dgEditing comes back as dgRowSelect alone. This has to precede
  // the two editing tests below, or the base grid would still be told to edit.
  if (Value.Contains(dgRowSelect)) {
    G << goRowSelectEh;
    Value >> dgEditing;
    Value >> dgAlwaysShowEditor;
  }
  if (Value.Contains(dgEditing)) G << goEditingEh;
  if (Value.Contains(dgAlwaysShowEditor)) G << goAlwaysShowEditorEh;
  TCustomGridEh::SetOptions(G);
}

void TCustomDBGridEh::SyncColumnSizingOptions(const TDBGridOptions& O, TDBGridEhOptions E) {
  // E is the Eh set about to be in force: the new value from the OptionsEh setter, the stored one from the
  // Options setter (which may change it here).
  const bool FromOptionsSetter = E == FOptionsEh;
  // FOptions still holds the previous set, so a difference from O means dgColumnResize has just
  // been switched. Both setters therefore call this before storing their new value. Switching it
  // on adds both Eh flags, and switching it off removes both.
  if (O.Contains(dgColumnResize) && !FOptions.Contains(dgColumnResize)) {
    FOptionsEh = FOptionsEh + ColumnSizingEh;
  } else if (!O.Contains(dgColumnResize) && FOptions.Contains(dgColumnResize)) {
    FOptionsEh = FOptionsEh - ColumnSizingEh;
  } else {
    // dgColumnResize was not switched, so any change came through the Eh set, and the flag follows
    // only the complete pair. Removing dghColumnMove from a full pair breaks it and clears
    // dgColumnResize; the base grid nevertheless keeps column sizing, because dghColumnResize is
    // still in E.
    if (HasBoth(E) && !HasBoth(FOptionsEh)) FOptions << dgColumnResize;
    if (!HasBoth(E) && HasBoth(FOptionsEh)) FOptions >> dgColumnResize;
  }
  // The Options setter can arrive here with an unchanged set, for example when dgEditing was
  // requested under row selection and stripped again. The Eh pair is then brought into line with
  // dgColumnResize.
  if (O == FOptions && FOptions.Contains(dgColumnResize) && E == FOptionsEh) {
    FOptionsEh = FOptionsEh + ColumnSizingEh;
    E = E + ColumnSizingEh;
  }
  // Sizing and moving follow the Eh set in force, so that switching column resizing off also stops it.
  if (FromOptionsSetter) E = FOptionsEh;
  TGridOptionsEh G = TCustomGridEh::Options();
  if (E.Contains(dghColumnResize))
    G << goColSizingEh;
  else
    G >> goColSizingEh;
  if (E.Contains(dghColumnMove))
    G << goColMovingEh;
  else
    G >> goColMovingEh;
  TCustomGridEh::SetOptions(G);
}

void TCustomDBGridEh::SetOptions(const TDBGridOptions& AValue) {
  if (AValue == FOptions) return;
  // A working copy, because the next call may remove the editing flags from it.
  TDBGridOptions Value = AValue;
  ApplyBaseGridOptions(Value);
  // FOptions still holds the old set here, which is how the loss of multi-selection is noticed;
  // bookmarks collected under it are dropped.
  if (FOptions.Contains(dgMultiSelect) && !Value.Contains(dgMultiSelect)) FBookmarks->Clear();
  // While a layout is loading, the two option sets are taken as read, without one correcting the
  // other. This must come before FOptions is overwritten, because it compares the old set with the
  // new one.
  if (!ComponentState().Contains(csLoading)) SyncColumnSizingOptions(Value, FOptionsEh);
  const TDBGridOptions Old = FOptions;
  FOptions = Value;
  // FIndicatorOptions mirrors this flag. It is written directly, because SetIndicatorOptions would
  // write back into FOptions and start a rebuild of its own.
  if (Value.Contains(dgIndicator))
    FIndicatorOptions << gioShowRowIndicatorEh;
  else
    FIndicatorOptions >> gioShowRowIndicatorEh;
  // Remembered as a data column number. If the indicator column comes or goes, grid column numbers
  // shift by one, while the data column keeps its number.
  const Integer Sel = SelectedIndex();
  const TDBGridOptions LayoutOpts{dgEditing, dgAlwaysShowEditor, dgTitles, dgIndicator,
                                  dgColLines, dgRowLines, dgRowSelect, dgAlwaysShowSelection};
  // Multiplying sets gives their intersection, so only differences in these flags cause a rebuild.
  // A change of dgTabs or dgConfirmDelete alone does not.
  if ((Old * LayoutOpts) != (Value * LayoutOpts)) {
    AxisBarLayoutChanged();
    if (SelectedIndex() != Sel && Sel >= 0) SetSelectedIndex(Sel);
  }
  if (Old.Contains(dgRowLines) != Value.Contains(dgRowLines)) UpdateAllDataRowHeights();
  if (EditorMode()) InvalidateEditor();
}

void TCustomDBGridEh::SetOptionsEh(const TDBGridEhOptions& Value) {
  if (Value == FOptionsEh) return;
  const bool Loading = ComponentState().Contains(csLoading);
  if (FOptionsEh.Contains(dghMultiSortMarking) && !Value.Contains(dghMultiSortMarking)) {
    // Stops at index 1, so the first marked column keeps its sort marker and the grid falls back
    // to sorting by one column. Running backwards keeps the remaining indexes valid if clearing a
    // marker takes its column out of the list.
    for (Integer I = FSortMarkedColumns->Count() - 1; I >= 1; --I)
      FSortMarkedColumns->Items(I)->Title()->SetSortMarker(smNoneEh);
  }
  // Needs the old FOptionsEh for its comparison, so it runs before the new value is stored.
  if (!Loading) SyncColumnSizingOptions(FOptions, Value);
  const TDBGridEhOptions Old = FOptionsEh;
  FOptionsEh = Value;
  if (Value.Contains(dghShowRecNo))
    FIndicatorOptions << gioShowRecNoEh;
  else
    FIndicatorOptions >> gioShowRecNoEh;
  TGridOptionsEh G = TCustomGridEh::Options();
  if (Value.Contains(dghExtendVertLines))
    G << goExtendVertLinesEh;
  else
    G >> goExtendVertLinesEh;
  TCustomGridEh::SetOptions(G);
  TDBGridLineParamsEh* LP = GridLineParams();
  const bool WasExt = Old.Contains(dghExtendVertLines), IsExt = Value.Contains(dghExtendVertLines);
  if (LP && WasExt != IsExt) {
    // Outside loading, the empty-space style follows the flag: switching on turns dessNonEh into
    // the gradient and leaves any other style alone, while switching off always ends in dessNonEh.
    // During loading only a gradient is reset, so another style already read from the layout
    // survives.
    if (!Loading) {
      if (IsExt && LP->VertEmptySpaceStyle() == dessNonEh) LP->SetVertEmptySpaceStyle(dessGradiendEh);
      if (!IsExt && LP->VertEmptySpaceStyle() != dessNonEh) LP->SetVertEmptySpaceStyle(dessNonEh);
    } else if (!IsExt && LP->VertEmptySpaceStyle() == dessGradiendEh) {
      LP->SetVertEmptySpaceStyle(dessNonEh);
    }
  }
  if (Old.Contains(dghAutoFitRowHeight) != Value.Contains(dghAutoFitRowHeight)) UpdateAllDataRowHeights();
  AxisBarLayoutChanged();
}

void TCustomDBGridEh::SetIndicatorOptions(const TDBGridEhIndicatorOptions& Value) {
  if (Value == FIndicatorOptions) return;
  // Taken before the indicator column can appear or vanish; IndicatorColumnChanged uses it to
  // select the same data column after the rebuild.
  FIndicatorChangeSelectedIndex = SelectedIndex();
  FIndicatorOptions = Value;
  const TDBGridOptions OldOptions = FOptions;
  // FOptions and FOptionsEh are edited directly. Their setters would write to FIndicatorOptions in
  // turn, and each could rebuild the layout.
  if (Value.Contains(gioShowRowIndicatorEh))
    FOptions << dgIndicator;
  else
    FOptions >> dgIndicator;
  if (Value.Contains(gioShowRecNoEh))
    FOptionsEh << dghShowRecNo;
  else
    FOptionsEh >> dghShowRecNo;
  CheckIndicatorColWidthChanged();
  AxisBarLayoutChanged();
  // Only the row indicator flag touches FOptions above. Switching record numbers alone changes
  // FOptionsEh and so does not reselect the column.
  if (OldOptions != FOptions) IndicatorColumnChanged(OldOptions);
}

void TCustomDBGridEh::IndicatorColumnChanged(const TDBGridOptions& OldOptions) {
  (void)OldOptions;
  // The grid columns shifted by one with the rebuild; the data column that was current stays current.
  if (FIndicatorChangeSelectedIndex >= 0) SetSelectedIndex(FIndicatorChangeSelectedIndex);
}

void TCustomDBGridEh::SetEditButtonsShowOptions(const TEditButtonsShowOptionsEh& Value) {
  if (FEditButtonsShowOptions == Value) return;
  FEditButtonsShowOptions = Value;
  Invalidate();
}

void TCustomDBGridEh::SetDataSource(TDataSource* Value) {
  if (Value == DataSource()) return;
  // A bookmark means something only in the data set that issued it, so the selection is dropped
  // before the source is switched.
  if (FBookmarks) FBookmarks->Clear();
  TCustomDBAxisGridEh::SetDataSource(Value);
  NotifyDesignerLayout();
}

// ---- layout settings ------------------------------------------------------------------------------------------
void TCustomDBGridEh::SetAutoFitColWidths(bool Value) {
  if (FAutoFitColWidths == Value) return;
  FAutoFitColWidths = Value;
  // Each column's present width becomes its initial width before the layout call below can change
  // it. This is skipped while loading. The guard ends the update even if a column setter throws.
  if (Value && !ComponentState().Contains(csLoading)) {
    Columns()->BeginUpdate();
    auto End = ScopeGuard([&] { Columns()->EndUpdate(); });
    for (Integer I = 0; I < Columns()->Count(); ++I) Columns()->Items(I)->SetInitWidth(Columns()->Items(I)->Width());
  }
  AxisBarLayoutChanged();
}

void TCustomDBGridEh::SetMinAutoFitWidth(Integer Value) {
  if (FMinAutoFitWidth == Value) return;
  FMinAutoFitWidth = Value;
  AxisBarLayoutChanged();
}

void TCustomDBGridEh::SetFrozenCols(Integer Value) {
  // A negative count is ignored and the old one stays, whereas SetContraColCountProp turns it into
  // 0.
  if (FFrozenCols == Value || Value < 0) return;
  FFrozenCols = Value;
  AxisBarLayoutChanged();
}

void TCustomDBGridEh::SetContraColCountProp(Integer Value) {
  // A negative count (from a damaged layout) means none.
  Value = std::max<Integer>(0, Value);
  if (FContraColCount == Value) return;
  FContraColCount = Value;
  AxisBarLayoutChanged();
}

void TCustomDBGridEh::SetFooterRowCount(Integer Value) {
  if (Value == FFooterRowCount || Value < 0) return;
  FFooterRowCount = Value;
  AxisBarLayoutChanged();
}

void TCustomDBGridEh::SetRowHeight(Integer Value) {
  Value = std::max(0, Value);
  if (FNewRowHeight == Value) return;
  FNewRowHeight = Value;
  // Raised before the layout call, so the rebuild already runs with it set; SetRowLines does the
  // same.
  FDefaultRowChanged = true;
  AxisBarLayoutChanged();
}

void TCustomDBGridEh::SetRowLines(Integer Value) {
  Value = std::max(0, Value);
  if (FRowLines == Value) return;
  FRowLines = Value;
  FDefaultRowChanged = true;
  AxisBarLayoutChanged();
}

void TCustomDBGridEh::SetRowSizingAllowed(bool Value) {
  if (FRowSizingAllowed == Value) return;
  FRowSizingAllowed = Value;
  // ApplyBaseGridOptions derives the same flag from FRowSizingAllowed, so a later change of
  // Options keeps what is set here.
  TGridOptionsEh G = TCustomGridEh::Options();
  if (Value)
    G << goRowSizingEh;
  else
    G >> goRowSizingEh;
  TCustomGridEh::SetOptions(G);
}

Integer TCustomDBGridEh::DefaultRowHeight() const {
  Integer H = TCustomDBAxisGridEh::DefaultRowHeight();
  if (FOptions.Contains(dgRowLines)) H -= GridLineWidth();
  return H;
}

void TCustomDBGridEh::SetDefaultRowHeight(Integer Value) {
  if (FOptions.Contains(dgRowLines)) Value += GridLineWidth();
  TCustomDBAxisGridEh::SetDefaultRowHeight(Value);
  // Value already includes the line width here. With fitted rows the loop is skipped, so each row
  // keeps the height measured from its own cells.
  if (!FOptionsEh.Contains(dghAutoFitRowHeight))
    for (Integer I = 0; I < RowCount(); ++I) SetRowHeights(I, Value);
}

TFont* TCustomDBGridEh::TitleFont() { return FTitleParams->Font(); }

void TCustomDBGridEh::SetTitleFont(TFont* Value) {
  FTitleParams->SetFont(Value);
  if (FOptions.Contains(dgTitles)) AxisBarLayoutChanged();
}

// Falls back to the grid's font when there are no title settings, as after the destructor has
// released them; TitleFont requires them to exist.
TFont* TCustomDBGridEh::GetTitleFont() { return FTitleParams ? FTitleParams->Font() : Font(); }

// The title settings object holds these values and the grid keeps no copy. DefineProperties sends
// values found in older layouts through the same setters.
Integer TCustomDBGridEh::TitleHeight() const { return FTitleParams->RowHeight(); }
void TCustomDBGridEh::SetTitleHeight(Integer Value) { FTitleParams->SetRowHeight(Value); }
Integer TCustomDBGridEh::TitleLines() const { return FTitleParams->RowLines(); }
void TCustomDBGridEh::SetTitleLines(Integer Value) { FTitleParams->SetRowLines(Value); }
bool TCustomDBGridEh::UseMultiTitle() const { return FTitleParams->MultiTitle(); }
void TCustomDBGridEh::SetUseMultiTitle(bool Value) { FTitleParams->SetMultiTitle(Value); }
Integer TCustomDBGridEh::VTitleMargin() const { return FTitleParams->VTitleMargin(); }
void TCustomDBGridEh::SetVTitleMargin(Integer Value) { FTitleParams->SetVTitleMargin(Value); }

TFont* TCustomDBGridEh::FooterFont() { return FFooterParams->Font(); }
void TCustomDBGridEh::SetFooterFont(TFont* Value) { FFooterParams->SetFont(Value); }

// Follows the grid's colour until a row colour is set. After that the stored colour is used, even
// if it equals the grid's colour, and later changes of the grid's colour no longer affect it.
TColor TCustomDBGridEh::EvenRowColor() const { return FEvenRowColorStored ? FEvenRowColor : Color(); }
void TCustomDBGridEh::SetEvenRowColor(TColor Value) {
  FEvenRowColor = Value;
  FEvenRowColorStored = true;
  Invalidate();
}
TColor TCustomDBGridEh::OddRowColor() const { return FOddRowColorStored ? FOddRowColor : Color(); }
void TCustomDBGridEh::SetOddRowColor(TColor Value) {
  FOddRowColor = Value;
  FOddRowColorStored = true;
  Invalidate();
}

void TCustomDBGridEh::SetSearchEditorMode(bool Value) {
  if (FSearchEditorMode == Value) return;
  // Stored before the panel is told, so that if the panel calls back with the same value, the
  // equality test above ends the exchange.
  FSearchEditorMode = Value;
  if (FSearchPanel) FSearchPanel->SetFindEditorActive(Value);
}

void TCustomDBGridEh::SetTitleParams(TDBGridTitleParamsEh* Value) { FTitleParams->Assign(Value); }
void TCustomDBGridEh::SetIndicatorParams(TDBGridIndicatorParamsEh* Value) { FIndicatorParams->Assign(Value); }
void TCustomDBGridEh::SetFooterParams(TDBGridFooterParamsEh* Value) { FFooterParams->Assign(Value); }
void TCustomDBGridEh::SetTreeViewParams(TGridTreeViewParamsEh* Value) { FTreeViewParams->Assign(Value); }
void TCustomDBGridEh::SetIndicatorTitle(TDBGridEhIndicatorTitle* Value) { FIndicatorTitle->Assign(Value); }
void TCustomDBGridEh::SetPopupMenuParams(TDBGridEhPopupMenuParams* Value) { FPopupMenuParams->Assign(Value); }
void TCustomDBGridEh::SetEmptyDataInfo(TGridEmptyDataInfoEh* Value) { FEmptyDataInfo->Assign(Value); }

void TCustomDBGridEh::SetStyle(TDBGridEhStyle* Value) {
  // Null asks for the default style, so FStyle stays null only if there is no default.
  if (!Value) Value = DBGridEhDefaultStyle();
  if (Value == FStyle) return;
  if (FStyle) FStyle->RemoveChangeNotification(this);
  FStyle = Value;
  if (FStyle) FStyle->AddChangeNotification(this);
  Invalidate();
}

// Null is accepted and leaves the grid without a centre of its own. The registration moves along
// with the pointer, so the old centre stops notifying this grid.
void TCustomDBGridEh::SetCenter(TDBGridEhCenter* Value) {
  if (FCenter == Value) return;
  if (FCenter) FCenter->RemoveChangeNotification(this);
  FCenter = Value;
  if (FCenter) FCenter->AddChangeNotification(this);
}

// ---- state ----------------------------------------------------------------------------------------------------
Byte TCustomDBGridEh::TopDataOffset() { return Byte(TitleRowCount() + SubTitleRowCount()); }

// TopDataOffset adds this to the title rows: two title rows plus a visible filter row put the
// first record in grid row 3. A filter placed inside the titles takes no row of its own.
Integer TCustomDBGridEh::SubTitleRowCount() {
  // The filter row, when the filters are edited under the titles.
  return FSTFilter && FSTFilter->Visible() && FSTFilter->Location() == stflUnderTitleFilterEh ? 1 : 0;
}

// Any one of the three is enough, so the column can stay visible for record numbers or check boxes
// while dgIndicator is off.
bool TCustomDBGridEh::IndicatorColVisible() {
  return FOptions.Contains(dgIndicator) || FOptionsEh.Contains(dghShowRecNo) ||
         FIndicatorOptions.Contains(gioShowRowselCheckboxesEh);
}

// Fitting rests in the form designer even when the property is on.
bool TCustomDBGridEh::AutoFitColWidthsWorks() {
  return FAutoFitColWidths && !ComponentState().Contains(csDesigning);
}

bool TCustomDBGridEh::Bof() {
  // With grouping the grid rows come from the group list, not straight from the data set, so the
  // ends of that list count.
  if (GroupingRowsActive()) return FCurGroupDataListBof;
  return DataLink()->Active() && DataLink()->DataSet()->Bof();
}
bool TCustomDBGridEh::Eof() {
  if (GroupingRowsActive()) return FCurGroupDataListEof;
  return DataLink()->Active() && DataLink()->DataSet()->Eof();
}

bool TCustomDBGridEh::IsUseMultiTitle() { return UseMultiTitle() && !RowPanelActive(); }

bool TCustomDBGridEh::ScrollBarPanel() {
  THorzDBGridEhScrollBar* H = HorzScrollBar();
  return (H && H->ScrollBarPanel()) || (TCustomDBAxisGridEh::VertScrollBar() &&
                                        TCustomDBAxisGridEh::VertScrollBar()->ScrollBarPanel());
}

TColCellParamsEh* TCustomDBGridEh::GetColCellParamsEh() {
  return static_cast<TColCellParamsEh*>(GetColCellParamsObject());
}

// In row-panel mode one grid cell holds several columns, so the grid column cannot identify the
// current one; a separate index does.
Integer TCustomDBGridEh::GetSelectedIndex() { return RowPanelActive() ? FInRowPanelCol : RawToDataColumn(Col()); }

void TCustomDBGridEh::SetSelectedIndex(Integer Value) {
  if (Value < 0 || Value >= Columns()->Count()) return;
  if (RowPanelActive()) {
    SetInRowPanelCol(Value);
    return;
  }
  // The column may lie beyond the grid columns that exist at the moment, in which case the
  // selection stays where it is.
  const Integer C = DataToRawColumn(Value);
  if (C < ColCount()) SetCol(C);
}

Integer TCustomDBGridEh::GetSortMarkerStyle() { return FTitleParams ? Integer(FTitleParams->SortMarkerStyle()) : 0; }

TAlignment TCustomDBGridEh::GetDefaultTitleAlignment() { return IsUseMultiTitle() ? taCenter : taLeftJustify; }

TColor TCustomDBGridEh::GetFixedColor() { return FTitleParams ? FTitleParams->Color() : FixedColor(); }

TAxisBarEh* TCustomDBGridEh::GetTitleAxisBarAtPos(Integer X, Integer Y) {
  if (Columns()->State() != csCustomized || !FOptions.Contains(dgTitles)) return nullptr;
  const TGridCoord Cell = MouseCoord(X, Y);
  if (Cell.Y != 0 || Cell.X < FIndicatorOffset) return nullptr;
  const Integer D = RawToDataColumn(Cell.X);
  return D >= 0 && D < Columns()->Count() ? Columns()->Items(D) : nullptr;
}

Integer TCustomDBGridEh::GetInCellButtonTransparency(const TGridCoord& Cell, TCellButtonEh*,
                                                     TAxisColCellParamsEh* Params, TAxisBarEh*) {
  // The order decides: design time comes first, then the highlighted current row, then the cell's
  // own state. A selected or focused cell gives 30, any other gives 80, and so does a missing
  // Params.
  if (ComponentState().Contains(csDesigning)) return 30;
  if (FOptionsEh.Contains(dghRowHighlight) && Cell.Y == Row()) return 0;
  return Params && (Params->State().Contains(gdSelected) || Params->State().Contains(gdFocused)) ? 30 : 80;
}

void TCustomDBGridEh::AxisBarsNotify(TCollectionItem* Item) {
  TCustomDBAxisGridEh::AxisBarsNotify(Item);
  // Keeps the list of sorted columns from holding a pointer to a column that is going away.
  if (auto* C = dynamic_cast<TColumnEh*>(Item)) FSortMarkedColumns->Remove(C);
}

void TCustomDBGridEh::GetAxisBarCellCoord(TAxisBarEh* AxisBar, Integer& ACol, Integer& ARow) {
  ACol = DataToRawColumn(AxisBar->Index());
  ARow = Row();
}

void TCustomDBGridEh::ResetAxisBarLookupCache(TAxisBarEh* AxisBar) {
  if (auto* C = dynamic_cast<TColumnEh*>(AxisBar)) C->ResetLookupValues();
  Invalidate();
}

void TCustomDBGridEh::UpdatePlaceBoxListForCell(Integer ACol, Integer ARow, TInCellPlaceBoxEh* PlaceBox) {
  // Cleared first, so each early return below leaves an empty list instead of the previous cell's
  // contents.
  PlaceBox->Clear();
  const Integer D = RawToDataColumn(ACol);
  if (D < 0 || D >= Columns()->Count() || ARow < TopDataOffset()) return;
  TGridDataLinkEh* L = DataLink();
  // Grid row to record: with an offset of 2, grid row 5 is record 3.
  const Integer Rec = ARow - TopDataOffset();
  if (!L->Active() || Rec >= ShownRecordCount()) return;
  // The same two routes as in SelectionToGridRect: read the view row in place when view rows are
  // grid rows, otherwise move the link's active record there and back.
  if (ViewScrollMemTable() && !GroupingRowsActive()) {
    InstantReadRecordEnter(Rec);
    auto Back = ScopeGuard([&] { InstantReadRecordLeave(); });
    FillCellPlaceBoxForCell(ACol, ARow, Columns()->Items(D), PlaceBox);
    return;
  }
  const Integer Old = L->ActiveRecord();
  auto Back = ScopeGuard([&] { L->SetActiveRecord(Old); });
  L->SetActiveRecord(Rec);
  FillCellPlaceBoxForCell(ACol, ARow, Columns()->Items(D), PlaceBox);
}

void TCustomDBGridEh::GetCellEditorRect(Integer ACol, Integer ARow, TRect& Rect, TAxisBarEh* AxisBar) {
  // The steps build on one another: the base gives the whole cell, row-panel mode narrows it to
  // the column's part, and the row decorations are cut off last.
  TCustomDBAxisGridEh::GetCellEditorRect(ACol, ARow, Rect, AxisBar);
  // In row-panel mode the bar's own data cell inside the record's master cell.
  if (RowPanelActive() && dynamic_cast<TColumnEh*>(AxisBar))
    Rect = RowPanelColumnRect(static_cast<TColumnEh*>(AxisBar), Rect, true);
  ExcludeRowDecorations(AxisBar, ARow, Rect);
}

void TCustomDBGridEh::GetCellParams(TAxisBarEh* AxisBar, TFont* AFont, TGridDrawState& State, TColor& Background) {
  if (OnGetCellParams) OnGetCellParams(this, static_cast<TColumnEh*>(AxisBar), AFont, Background, State);
}

void TCustomDBGridEh::DefaultCellMouseClick(const TGridCoord& Cell, TMouseButton Button, TShiftState Shift,
                                            const TRect& ACellRect, const TPoint& GridMousePos,
                                            const TPoint& CellMousePos) {
  TCustomDBAxisGridEh::DefaultCellMouseClick(Cell, Button, Shift, ACellRect, GridMousePos, CellMousePos);
  if (Button != mbLeft) return;
  const Integer D = RawToDataColumn(Cell.X);
  if (D < 0 || D >= Columns()->Count()) return;
  // Title and filter rows lie above TopDataOffset, so clicking them raises no cell click event.
  if (Cell.Y >= TopDataOffset() && Cell.Y < RowCount()) CellClick(Columns()->Items(D));
}

bool TCustomDBGridEh::CanEditAxisBar(Integer Index) {
  if (Index < 0 || Index >= Columns()->Count() || !FOptions.Contains(dgEditing)) return false;
  return Columns()->Items(Index)->CanModify(false);
}

bool TCustomDBGridEh::IsDataEditorAllowed() { return !FFilterEditMode; }

bool TCustomDBGridEh::CanEditModify() {
  const Integer D = SelectedIndex();
  // All refusals come before the final call, because that call may put the record into edit state,
  // which must not happen for a column that cannot be typed into. A selected index of -1 is turned
  // away by CanEditAxisBar.
  if (D >= 0 && D < Columns()->Count() && Columns()->Items(D)->GetBarType() == ctCheckboxes) return false;
  if (FInplaceSearching) return false;
  if (!DataLink()->Active() || ReadOnly() || !CanEditAxisBar(D)) return false;
  // The first change puts the record into edit state; the link then writes the text back on posting.
  return CanEditModifyEditor();
}

bool TCustomDBGridEh::CanEditShow() {
  if (!TCustomDBAxisGridEh::CanEditShow()) return false;
  if (FInplaceSearching) return false;
  if (Row() < TopDataOffset()) return false;
  return FOptions.Contains(dgEditing) && !FOptions.Contains(dgRowSelect);
}

Integer TCustomDBGridEh::GetHorzLineWidth() { return FOptions.Contains(dgRowLines) ? GridLineWidth() : 0; }
Integer TCustomDBGridEh::GetVertLineWidth() { return FOptions.Contains(dgColLines) ? GridLineWidth() : 0; }

bool TCustomDBGridEh::IsTabStop(Integer ACol) {
  const Integer D = RawToDataColumn(ACol);
  return D >= 0 && D < Columns()->Count() && Columns()->Items(D)->Visible();
}

String TCustomDBGridEh::GetEditMask(Integer ACol, Integer) {
  // In row-panel mode ACol names only the shared cell, so the column comes from the in-panel
  // index. GetEditText chooses it the same way.
  const Integer D = RowPanelActive() ? FInRowPanelCol : RawToDataColumn(ACol);
  return D >= 0 && D < Columns()->Count() ? Columns()->Items(D)->GetActualEditMask() : String();
}

String TCustomDBGridEh::GetEditText(Integer ACol, Integer) {
  const Integer D = RowPanelActive() ? FInRowPanelCol : RawToDataColumn(ACol);
  return D >= 0 && D < Columns()->Count() ? Columns()->Items(D)->GetInplaceEditorText() : String();
}

void TCustomDBGridEh::InvalidateEditor() {
  // No cell has the number -1, so a later comparison with these fields cannot take the editor as
  // already standing in its cell.
  FInplaceColInRowPanel = -1;
  FInplaceRow = -1;
  TCustomDBAxisGridEh::InvalidateEditor();
}

// ---- small virtual operations ---------------------------------------------------------------------------------

Integer TCustomDBGridEh::GetDataRowHeight(Integer DataRow) {
  Integer H = FStdDefaultRowHeight;
  // Fitted rows measure their own record's cells.
  if (DataLink()->Active() && FOptionsEh.Contains(dghAutoFitRowHeight) && DataRow >= 0 &&
      DataRow < ShownRecordCount()) {
    // CalcDefaultDataRowHeight measures whichever record is current, so this row's record has to
    // be entered first. The height of an open detail panel is added afterwards: 20 for the cells
    // and 100 for the panel give 120.
    InstantReadRecordEnter(DataRow);
    auto Leave = ScopeGuard([&] { InstantReadRecordLeave(); });
    H = CalcDefaultDataRowHeight();
  }
  return H + RowDetailPanelHeightAt(DataRow);
}

Integer TCustomDBGridEh::CalcDefaultDataRowHeight() {
  // The tallest visible column decides, and with no visible columns the measured height is 0. The
  // handler receives H by reference and can replace the result in either mode.
  Integer H = 0;
  if (!FOptionsEh.Contains(dghAutoFitRowHeight))
    H = FStdDefaultRowHeight;
  else
    for (Integer I = 0; I < VisibleColumns()->Count(); ++I)
      H = std::max(H, VisibleColumns()->Items(I)->CalcRowHeight());
  if (OnGetRowHeight) OnGetRowHeight(this, H);
  return H;
}

Integer TCustomDBGridEh::DataRowToRecNo(Integer DataRow) {
  if (!DataLink()->Active()) return 0;
  // Here grid rows run in step with the records, so row 0 is record 1 and no record has to be
  // read. A closed link answers 0.
  if (UseMemTableViewScroll()) return DataRow + 1;
  InstantReadRecordEnter(DataRow);
  auto Leave = ScopeGuard([&] { InstantReadRecordLeave(); });
  return DataLink()->DataSet()->RecNo();
}

bool TCustomDBGridEh::LinesVisible(bool Horz) {
  // Grid boundaries count as lines in both directions, whatever the two line options say.
  if (GridLineParams() && GridLineParams()->GridBoundaries()) return true;
  return FOptions.Contains(Horz ? dgRowLines : dgColLines);
}

bool TCustomDBGridEh::FilterEditorAllowed() {
  if (!FFilterEditMode) return false;
  // While dghClearSelection is on, an existing selection keeps the filter editor away; without
  // that option the selection does not matter.
  return SelectionType() == gstNon || !FOptionsEh.Contains(dghClearSelection);
}

bool TCustomDBGridEh::IsCellSelected(Integer ACol, Integer ARow, const TBookmark& Bookmark, Integer) {
  if (ACol < FIndicatorOffset && ARow >= TopDataOffset()) return FBookmarks->IndexOf(Bookmark) >= 0;
  return false;
}

// An in-memory table under the grid is scrolled as the grid's own rows (the scroll bar and its messages are the
// base grid's) when the centre lets grids do so.
bool TCustomDBGridEh::UseExtendedScrolling() {
  // The destroying test comes first because scrolling may still be asked about while the
  // destructor detaches the data source.
  if (FDestroying || !DataLink() || !DataLink()->Active() || !TryUseMemTableInt()) return false;
  TDBGridEhCenter* C = ActualCenter();
  return C && C->UseExtendedScrollingForMemTable() && dynamic_cast<IMemTableEh*>(DataLink()->DataSet()) != nullptr;
}

// The edit button under a point of a cell: the column's filter button in the last title row (the filter in the
// titles) or in its filter-row cell; -1 elsewhere.
Integer TCustomDBGridEh::GetCellEditButtonAtPos(const TGridCoord& Cell, const TPoint& InCellPos) {
  const Integer D = RawToDataColumn(Cell.X);
  if (!FSTFilter || !FSTFilter->Visible() || D < 0 || D >= Columns()->Count()) return -1;
  const TRect R = CellRect(Cell.X, Cell.Y, false);
  // The position is relative to the cell, while the button rectangles are in grid coordinates: a
  // cell starting at 100 with a position of 8 gives 108.
  const TPoint P(R.Left + InCellPos.X, R.Top + InCellPos.Y);
  if (FSTFilter->Location() == stflInTitleFilterEh && Cell.Y == TitleRowCount() - 1)
    return PtInRect(TitleFilterButtonRect(D), P) ? 0 : -1;
  if (FSTFilter->Location() == stflUnderTitleFilterEh && CellIsInFilterRow(Cell.Y)) {
    const Integer H = FSTFilter->InplaceEditorButtonHeight();
    // The button sits at the right edge: a right edge of 200 and a width of 16 put it at 184 to
    // 200. A positive button height is limited to the cell, and 0 means the full height of the
    // cell.
    const TRect B(R.Right - InplaceEditorButtonWidth(), R.Top, R.Right, H > 0 ? std::min(R.Bottom, R.Top + H) : R.Bottom);
    return PtInRect(B, P) ? 0 : -1;
  }
  return -1;
}



void TCustomDBGridEh::CellClick(TColumnEh* Column) {
  if (OnCellClick) OnCellClick(Column);
}

void TCustomDBGridEh::DoCheckTitleButton(Integer ACol, bool& Enabled) {
  // A position without a column disables the button. Otherwise Enabled keeps the caller's value
  // unless the handler changes it.
  if (ACol < 0 || ACol >= Columns()->Count()) {
    Enabled = false;
    return;
  }
  if (OnCheckButton) OnCheckButton(this, ACol, Columns()->Items(ACol), Enabled);
}

void TCustomDBGridEh::ColEnter() {
  if (IsFocusedWithin()) UpdateIme();
  if (OnColEnter) OnColEnter(this);
}

void TCustomDBGridEh::ColExit() {
  if (OnColExit) OnColExit(this);
}

void TCustomDBGridEh::SizeChanged(Integer, Integer) {
  // With fitted columns the rebuild is certain, so the indicator check is not even evaluated.
  // Otherwise it decides between a full rebuild and the cheaper path, where the row count is
  // updated before the scroll bars that depend on it.
  if (FAutoFitColWidths || CheckIndicatorColWidthChanged())
    AxisBarLayoutChanged();
  else {
    UpdateRowCount();
    UpdateScrollBars();
  }
}

void TCustomDBGridEh::DoTitleBtnClick(Integer ACol, TColumnEh* Column) {
  if (OnTitleBtnClick) OnTitleBtnClick(this, ACol, Column);
}


void TCustomDBGridEh::FillSTFilterListValues(TColumnEh* Column, TStrings* Items) {
  // The grid's event is asked first, then the column's, then the centre's, and the built-in
  // filling comes last. The first to set Processed ends the chain. A handler that adds items but
  // leaves it false does not stop the next step, and Items is not cleared in between.
  bool Processed = false;
  if (OnFillSTFilterListValues) OnFillSTFilterListValues(this, Column, Items, Processed);
  if (!Processed && Column->OnFillSTFilterListValues) Column->OnFillSTFilterListValues(this, Column, Items, Processed);
  if (!Processed && ActualCenter()->OnFillSTFilterListValues)
    ActualCenter()->OnFillSTFilterListValues(this, Column, Items, Processed);
  if (!Processed) DefaultFillSTFilterListValues(Column, Items);
}

void TCustomDBGridEh::DefaultFillSTFilterListValues(TColumnEh* Column, TStrings* Items) {
  // The command entries are filled in first, so they stand ahead of the values taken from the
  // data.
  DefaultFillSTFilterListCommandValues(Column, Items);
  DefaultFillSTFilterListDataValues(Column, Items);
}

void TCustomDBGridEh::GetFooterParams(Integer DataCol, Integer Row, TColumnEh* Column, TFont* AFont,
                                      TColor& Background, TAlignment& Alignment, const TGridDrawState& State,
                                      String& Text) {
  if (OnGetFooterParams) OnGetFooterParams(this, DataCol, Row, Column, AFont, Background, Alignment, State, Text);
}

void TCustomDBGridEh::DoGetTitleParams(TDBGridDrawTitleCellParamsEh* Params) {
  if (OnGetTitleParams) OnGetTitleParams(this, Params);
}

void TCustomDBGridEh::NavigatorPanelButtonClick(TNavigateBtnEh Button, bool& Processed) {
  if (OnNavigatorPanelButtonClick) OnNavigatorPanelButtonClick(this, Button, Processed);
}

void TCustomDBGridEh::TitleClick(TColumnEh* Column) {
  if (OnTitleClick) OnTitleClick(Column);
}


void TCustomDBGridEh::UpdateDataRowHeight(Integer DataRow) {
  const Integer R = DataRow + TopDataOffset();
  if (R < RowCount()) SetCellRowHeight(R, GetDataRowHeight(DataRow));
}

void TCustomDBGridEh::UpdateAllDataRowHeights() {
  // Nothing is measured while a layout is loading or before the window exists.
  if (ComponentState().Contains(csLoading) || !HandleAllocated()) return;
  UpdateGroupFooterRowHeights();
  // Group footers were updated above in either case; only fitted data rows depend on their
  // contents and need measuring again.
  if (!FOptionsEh.Contains(dghAutoFitRowHeight)) return;
  UpdateAllGridDataRowHeights();
}

void TCustomDBGridEh::UpdateAllGridDataRowHeights() {
  for (Integer R = TopDataOffset(); R < RowCount(); ++R) UpdateDataRowHeight(R - TopDataOffset());
}

Integer TCustomDBGridEh::InstantReadRecordCount() {
  // Each mode counts its rows at its own source: visible nodes of the group tree, rows of the
  // in-memory table, or the records the link has buffered. Grouping is asked first, so it takes
  // precedence over the in-memory view.
  if (GroupingRowsActive()) return FDataGrouping->GroupDataTree()->FlatVisibleCount();
  if (IMemTableEh* MT = ViewScrollMemTable()) return MT->InstantReadRowCount();
  return DataLink()->Active() ? DataLink()->RecordCount() : 0;
}

// Never negative: a grid of one row with an offset of 2 gives 0, not -1.
Integer TCustomDBGridEh::DataRowCount() { return std::max<Integer>(0, RowCount() - TopDataOffset()); }

// ---- notifications and streaming ------------------------------------------------------------------------------
void TCustomDBGridEh::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomDBAxisGridEh::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // The parts are tested for null because a removal can arrive while some of them do not exist.
  // Each holder drops its pointer to the component being freed.
  if (FRowDetailPanel && AComponent == FRowDetailPanel->ActiveControl()) FRowDetailPanel->SetActiveControl(nullptr);
  if (FTitleParams && AComponent == FTitleParams->Images()) FTitleParams->ImagesFreed();
  if (FTitleParams && AComponent == FTitleParams->PopupMenu()) FTitleParams->PopupMenuFreed();
  if (FIndicatorTitle && AComponent == FIndicatorTitle->DropdownMenu()) FIndicatorTitle->DropdownMenuFreed();
  // From here on the panel's setters find no window and skip it, and GetChildren has nothing to
  // pass on.
  if (AComponent == FRowDetailControl) FRowDetailControl = nullptr;
}

void TCustomDBGridEh::DefineProperties(TFiler* Filer) {
  TCustomDBAxisGridEh::DefineProperties(Filer);
  // Values that older layouts keep on the grid itself; they are read into the title and footer settings.
  Filer->DefineProperty("VTitleMargin", [this](TReader* R) { SetVTitleMargin(R->ReadInteger()); }, nullptr, false);
  // With no writer and a false flag these entries are read but never written, so a layout saved
  // again keeps the values only in the title and footer settings.
  Filer->DefineProperty("UseMultiTitle", [this](TReader* R) { SetUseMultiTitle(R->ReadBoolean()); }, nullptr, false);
  Filer->DefineProperty("TitleHeight", [this](TReader* R) { SetTitleHeight(R->ReadInteger()); }, nullptr, false);
  Filer->DefineProperty("TitleLines", [this](TReader* R) { SetTitleLines(R->ReadInteger()); }, nullptr, false);
  Filer->DefineProperty(
      "FooterColor",
      [this](TReader* R) {
        // A colour may be stored as a name or as a number. NextValue looks ahead without consuming
        // anything, so a number is still there for ReadInteger. An unknown name has been consumed
        // by ReadIdent and leaves the colour as it was, and reading carries on at the right place.
        const String Ident = R->NextValue() == vaIdent ? R->ReadIdent() : String();
        Integer C = 0;
        if (Ident.isEmpty())
          FFooterParams->SetColor(TColor(R->ReadInteger()));
        else if (IdentToColor(Ident, C))
          FFooterParams->SetColor(TColor(C));
      },
      nullptr, false);
}

void TCustomDBGridEh::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  (void)Root;
  // Hands the window to the streaming code as the grid's child, whatever Root is; ReadState is the
  // other half, which matches it again when the layout is read.
  if (FRowDetailControl) Proc(FRowDetailControl);
}

void TCustomDBGridEh::ReadState(TReader* Reader) {
  // The child panel of the layout is the grid's own: the reader fills the existing window.
  const TCreateComponentEvent OldCreate = Reader->OnCreateComponent;
  const TAncestorNotFoundEvent OldAncestor = Reader->OnAncestorNotFound;
  // The reader goes on to other components after this grid. Without the restore its events would
  // keep pointing into this grid and catch a panel that belongs to another.
  auto Restore = ScopeGuard([&] {
    Reader->OnCreateComponent = OldCreate;
    Reader->OnAncestorNotFound = OldAncestor;
  });
  Reader->OnCreateComponent = [this, OldCreate](TReader* R, TClass ComponentClass, TComponent*& Component) {
    // Any class derived from the panel window matches too, and the existing window is given out in
    // its place. Other classes go on to the handler that was installed before.
    if (FRowDetailControl && ComponentClass && ComponentClass->InheritsFrom(TRowDetailPanelControlEh::StaticClass())) {
      Component = FRowDetailControl;
      R->HandedExisting();
      return;
    }
    if (OldCreate) OldCreate(R, ComponentClass, Component);
  };
  Reader->OnAncestorNotFound = [this, OldAncestor](TReader* R, const String& Name, TClass ComponentClass,
                                                   TComponent*& Component) {
    // Serves inherited layouts, where the panel is looked up by the name Construct gave it. Other
    // names go on to the earlier handler.
    if (Name == "RowDetailData" && R->Owner() && FRowDetailControl) {
      Component = FRowDetailControl;
      return;
    }
    if (OldAncestor) OldAncestor(R, Name, ComponentClass, Component);
  };
  // The base reading must come after both handlers are in place, because it is what creates and
  // looks up the child components.
  TCustomDBAxisGridEh::ReadState(Reader);
}
