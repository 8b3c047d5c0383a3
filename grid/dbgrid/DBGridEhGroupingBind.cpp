// The data grid's grouping: levels bound to grid columns, keys and texts through the columns' and the grid's
// events, the rule for when grouping works (an in-memory table behind an active link) and the connection to
// the table's row events.
#include "framework/controls/Dialogs.h"
#include "framework/rtl/ScopeGuard.h"
#include "grid/dbgrid/DBGridEhGrouping.h"

// Ties grouping levels to grid columns and keeps the group tree in step with the table behind the
// grid. Key values and texts start from a built-in result and then pass through the handlers that
// are set. CheckDataSetLink keeps one receiver registered with the table in use; the table's
// events arrive at ViewDataEvent, which updates the tree for one row or rebuilds it whole. While a
// form is loading, a level keeps only the name of its column, and ResolveColumnNames turns the
// names into columns afterwards.
IMPLEMENT_CLASS(TDBGridEhDataGroupLevelEh, TGridDataGroupLevelEh)
IMPLEMENT_CLASS(TDBGridEhGroupingPanelEh, TPersistent)
IMPLEMENT_CLASS(TDBGridEhDataGroupsEh, TGridDataGroupsEh)

// ---- level ---------------------------------------------------------------------------------------------------------
TCustomDBGridEh* TDBGridEhDataGroupLevelEh::Grid() const {
  return DataGroups() ? dynamic_cast<TCustomDBGridEh*>(DataGroups()->Grid()) : nullptr;
}

// The column travels by name, not by pointer, because the source level may belong to another grid.
// SetColumnName then looks the name up among the columns of this level's own grid.
void TDBGridEhDataGroupLevelEh::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TDBGridEhDataGroupLevelEh*>(Source);
  if (!S) {
    TGridDataGroupLevelEh::Assign(Source);
    return;
  }
  FColor = S->FColor;
  FFont->Assign(S->FFont.get());
  FParentColor = S->FParentColor;
  FParentFont = S->FParentFont;
  FSortOrder = S->FSortOrder;
  FRowHeight = S->FRowHeight;
  FRowHeightStored = S->FRowHeightStored;
  FRowLines = S->FRowLines;
  FRowLinesStored = S->FRowLinesStored;
  OnGetKeyValue = S->OnGetKeyValue;
  OnGetGroupRowText = S->OnGetGroupRowText;
  OnGetKeyValueAsText = S->OnGetKeyValueAsText;
  SetColumnName(S->ColumnName());
}

String TDBGridEhDataGroupLevelEh::ColumnName() const { return FColumn ? FColumn->Name() : String(); }

// While the grid is loading, its columns may not be there yet, so the name is only kept for
// ResolveColumnNames. Outside loading, an empty name or a level without a grid clears the column.
void TDBGridEhDataGroupLevelEh::SetColumnName(const String& Value) {
  TCustomDBGridEh* G = Grid();
  if (G && G->ComponentState().Contains(csLoading)) {
    FLoadingColumnName = Value;
    return;
  }
  SetColumn(G && !Value.isEmpty() ? G->Columns()->FindColumnByName(Value) : nullptr);
}

// The grid is reached through the column, so a change to a level that has no column redraws
// nothing.
void TDBGridEhDataGroupLevelEh::LevelChanged() {
  if (TCustomDBGridEh* G = FColumn ? FColumn->GetGrid() : nullptr) {
    G->Invalidate();
    G->UpdateAllDataRowHeights();
  }
}

// Both handlers work on the same Key, the column's first and the level's second. Without a column
// neither is asked, and the base key stands.
Variant TDBGridEhDataGroupLevelEh::GetKeyValue() {
  Variant Key = TGridDataGroupLevelEh::GetKeyValue();
  // Read for every record of a rebuild: the grid is looked up only for a handler.
  if (!FColumn || (!FColumn->OnGroupGetKeyValue && !OnGetKeyValue)) return Key;
  TCustomDBGridEh* G = Grid();
  if (FColumn->OnGroupGetKeyValue) FColumn->OnGroupGetKeyValue(G, FColumn, Key);
  if (OnGetKeyValue) OnGetKeyValue(G, this, Key);
  return Key;
}

// Answers false as soon as a handler could alter the key, so that nobody groups by the raw field
// value instead. The test has to name the same handlers that GetKeyValue calls; a handler added
// there must be added here too.
bool TDBGridEhDataGroupLevelEh::KeyIsFieldValue(TField*& Field) {
  if (FColumn && (FColumn->OnGroupGetKeyValue || OnGetKeyValue)) return false;
  return TGridDataGroupLevelEh::KeyIsFieldValue(Field);
}

// With a column, the starting text is what the column itself displays at the time of the call; the
// node's key is the source only for a level without a column. The handlers, again column first,
// receive the node and its key and may replace the text.
String TDBGridEhDataGroupLevelEh::GetKeyValueAsText(TGroupDataTreeNodeEh* GroupDataTreeNode) {
  String Text;
  if (FColumn)
    Text = FColumn->DisplayText();
  else
    Text = VarToDisplayTextEh(GroupDataTreeNode->KeyValue());
  TCustomDBGridEh* G = Grid();
  if (FColumn && FColumn->OnGroupGetKeyValueAsText)
    FColumn->OnGroupGetKeyValueAsText(G, GroupDataTreeNode, GroupDataTreeNode->KeyValue(), Text);
  if (FColumn && OnGetKeyValueAsText) OnGetKeyValueAsText(G, GroupDataTreeNode, GroupDataTreeNode->KeyValue(), Text);
  return Text;
}

// A node with the column caption City, the display value Rome and three children gives "City: Rome
// (3)". The number counts direct children, so for a group of groups it is the number of subgroups.
// Without a column the caption is left out and no handler is asked.
String TDBGridEhDataGroupLevelEh::GetGroupRowText(TGroupDataTreeNodeEh* GroupDataTreeNode) {
  String Text;
  TGridDataGroupLevelEh* L = GroupDataTreeNode->DataGroupLevel();
  const bool HasColumn = L && L->Column();
  if (HasColumn) Text = L->Column()->Title()->Caption() + ": ";
  Text += GroupDataTreeNode->DisplayValue();
  Text += " (" + String::number(GroupDataTreeNode->Count()) + ")";
  if (HasColumn) {
    TCustomDBGridEh* G = Grid();
    if (G && G->OnDataGroupGetRowText) G->OnDataGroupGetRowText(G, GroupDataTreeNode, Text);
    if (OnGetGroupRowText) OnGetGroupRowText(G, GroupDataTreeNode, Text);
  }
  return Text;
}

// ---- grouping panel settings ---------------------------------------------------------------------------------
void TDBGridEhGroupingPanelEh::Assign(TPersistent* Source) {
  if (auto* S = dynamic_cast<TDBGridEhGroupingPanelEh*>(Source)) {
    // Copies the raw FColor rather than GetColor(), so a source left at clDefault stays at the
    // default here instead of freezing the colour its style gives now.
    SetColor(S->FColor);
    return;
  }
  TPersistent::Assign(Source);
}

void TDBGridEhGroupingPanelEh::SetColor(TColor Value) {
  if (FColor == Value) return;
  FColor = Value;
  if (FDataGroups && FDataGroups->Grid()) FDataGroups->Grid()->Invalidate();
}

// clDefault is resolved at each call and never stored, so the panel follows a change of the grid's
// style. Without a grid, or with a grid that has no style yet, the default style answers.
TColor TDBGridEhGroupingPanelEh::GetColor() const {
  if (FColor != clDefault) return FColor;
  TCustomDBGridEh* G = FDataGroups ? FDataGroups->Grid() : nullptr;
  TDBGridEhStyle* S = G && G->ActualStyle() ? G->ActualStyle() : DBGridEhDefaultStyle();
  return S->GetGroupPanelColor(G);
}

// ---- groups of the grid -----------------------------------------------------------------------------------------
TDBGridEhDataGroupsEh::TDBGridEhDataGroupsEh(TCustomDBGridEh* AGrid)
    : TGridDataGroupsEh(AGrid), FGroupPanel(std::make_unique<TDBGridEhGroupingPanelEh>(this)) {
  // A grid built in code has its columns as they come; one loaded from a form matches them again after loading.
  FColumnsLoaded = true;
  // The table's view events reach the grouping through a receiver that forgets the table when it goes.
  FReceiver = new TMTViewEventCallbackEh(
      [this](Integer RowNum, TMTViewEventTypeEh Event, Integer OldRowNum) { ViewDataEvent(RowNum, Event, OldRowNum); },
      FLinkedDataSet);
}

// The receiver leaves the table before it is deleted, as the table would otherwise keep calling a
// freed object.
TDBGridEhDataGroupsEh::~TDBGridEhDataGroupsEh() {
  if (FLinkedDataSet)
    if (auto* MT = dynamic_cast<IMemTableEh*>(FLinkedDataSet)) MT->RemoveEventReceiver(FReceiver);
  FLinkedDataSet = nullptr;
  delete FReceiver;
}

TCustomDBGridEh* TDBGridEhDataGroupsEh::Grid() const { return static_cast<TCustomDBGridEh*>(FGrid); }

TGroupDataTreeNodeEh* TDBGridEhDataGroupsEh::CurDataNode() const {
  return Grid() ? Grid()->FCurGroupDataNode : nullptr;
}

// The grid's current row forgets a node that goes; the grid finds its current row again when it next lays out
// its rows.
void TDBGridEhDataGroupsEh::NodeFreeing(TGroupDataTreeNodeEh* Node) {
  if (TCustomDBGridEh* G = Grid(); G && G->FCurGroupDataNode == Node) G->FCurGroupDataNode = nullptr;
}

// Tells only whether the data set is an in-memory table, not whether it is open; IsGroupingWorks
// adds the test for an active link.
IMemTableEh* TDBGridEhDataGroupsEh::IntMemTable() const {
  TCustomDBGridEh* G = Grid();
  if (!G || !G->DataLink()) return nullptr;
  return dynamic_cast<IMemTableEh*>(G->DataLink()->DataSet());
}

TGridDataGroupLevelsEh* TDBGridEhDataGroupsEh::CreateGroupLevels() {
  return new TGridDataGroupLevelsEh(this, TDBGridEhDataGroupLevelEh::StaticClass());
}

TColor TDBGridEhDataGroupsEh::GetParentColor() const { return Grid() ? Grid()->Color() : FColor; }
TFont* TDBGridEhDataGroupsEh::GetParentFont() const { return Grid() ? Grid()->Font() : FFont.get(); }

TColor TDBGridEhDataGroupsEh::GetDefaultFooterColor() const {
  return Grid() ? Grid()->FooterParams()->Color() : GetParentColor();
}

TFont* TDBGridEhDataGroupsEh::GetDefaultFooterFont() const {
  return Grid() ? Grid()->FooterParams()->Font() : GetParentFont();
}

// Opens a bracket that EndInternalDataSetMove closes. It answers false when a move is already
// under way, and then the caller must not call the end, which clears the flag without asking who
// set it.
bool TDBGridEhDataGroupsEh::BeginInternalDataSetMove() {
  TCustomDBGridEh* G = Grid();
  if (!G || G->FInternalUpdatingDatasetPos) return false;
  G->FInternalUpdatingDatasetPos = true;
  return true;
}

void TDBGridEhDataGroupsEh::EndInternalDataSetMove() {
  TCustomDBGridEh* G = Grid();
  if (!G) return;
  // The guard clears the flag when the method is left, also by an exception. The selection below
  // therefore still runs with the flag set.
  auto Clear = ScopeGuard([&] { G->FInternalUpdatingDatasetPos = false; });
  IMemTableEh* MT = IntMemTable();
  if (MT && G->GroupingRowsActive()) G->SelectGroupDataNodeOfRecord(MT->GetInstantReadCurRow(), false);
}

bool TDBGridEhDataGroupsEh::GridLoading() const {
  return Grid() && Grid()->ComponentState().Contains(csLoading);
}

TDBGridColumnsEh* TDBGridEhDataGroupsEh::GridColumns() const { return Grid() ? Grid()->Columns() : nullptr; }

// A closed link or a data set without the table interface counts as no table, so closing the data
// set unregisters the receiver. The early return for an unchanged table prevents a second
// registration and a needless rebuild.
void TDBGridEhDataGroupsEh::CheckDataSetLink() {
  TCustomDBGridEh* G = Grid();
  TDataSet* DS = G && G->DataLink() && G->DataLink()->Active() ? G->DataLink()->DataSet() : nullptr;
  if (!dynamic_cast<IMemTableEh*>(DS)) DS = nullptr;
  if (DS == FLinkedDataSet) return;
  if (FLinkedDataSet) {
    dynamic_cast<IMemTableEh*>(FLinkedDataSet)->RemoveEventReceiver(FReceiver);
    FLinkedDataSet->RemoveFreeNotification(FReceiver);
  }
  FLinkedDataSet = DS;
  if (DS) {
    dynamic_cast<IMemTableEh*>(DS)->AddEventReceiver(FReceiver);
    DS->FreeNotification(FReceiver);
  }
  // Whatever the tree holds was built from the previous table, so it is either rebuilt from the
  // new one or emptied.
  if (IsGroupingWorks())
    ViewDataEvent(-1, mtViewDataChangedEh, -1);
  else
    GroupDataTree()->ClearTree();
}

void TDBGridEhDataGroupsEh::ViewDataEvent(Integer RowNum, TMTViewEventTypeEh Event, Integer OldRowNum) {
  (void)OldRowNum;
  if (!IsGroupingWorks()) return;
  TGridGroupDataTreeEh* T = GroupDataTree();
  // Events that arrive while the tree is being updated in a batch are dropped here, not queued.
  if (T->UpdateCount() > 0) return;
  IMemTableEh* MT = IntMemTable();
  switch (Event) {
    case mtRowInsertedEh:
      T->RecordInserted(RowNum);
      break;
    case mtRowChangedEh:
      T->RecordChanged(RowNum);
      break;
    case mtRowDeletedEh:
      T->RecordDeleted(RowNum);
      break;
    // A moved row is not followed singly: the tree is built anew, which is why the old row number
    // is not needed.
    case mtRowMovedEh:
    case mtViewDataChangedEh:
      T->RebuildDataTreeEx(MT);
      break;
  }
}

void TDBGridEhDataGroupsEh::ActiveChanged() {
  TCustomDBGridEh* G = Grid();
  if (!G) return;
  if (FActive && G->ComponentState().Contains(csDesigning) && !G->ComponentState().Contains(csLoading) &&
      G->DataLink()->Active() && !IntMemTable())
    ShowMessage("DataSet doesn't support IMemTableEh interface. Grouping won't work.");
  CheckDataSetLink();
  // CheckDataSetLink rebuilds only when the table itself changed. Switching grouping on over the
  // same table needs this rebuild.
  if (IntMemTable() && FActive) ViewDataEvent(-1, mtViewDataChangedEh, -1);
  G->UpdateGroupingRowCount();
  G->AxisBarLayoutChanged();
  G->GroupPanelChanged();
  if (G->OnActiveGroupingStructChanged) G->OnActiveGroupingStructChanged(G);
}

void TDBGridEhDataGroupsEh::ActiveGroupingStructChanged() {
  TCustomDBGridEh* G = Grid();
  // Needs no test for a grid: without one IsGroupingWorks is false and the event does nothing.
  ViewDataEvent(-1, mtViewDataChangedEh, -1);
  if (!G) return;
  G->AxisBarLayoutChanged();
  G->GroupPanelChanged();
  if (G->OnActiveGroupingStructChanged) G->OnActiveGroupingStructChanged(G);
}

void TDBGridEhDataGroupsEh::GridChanged() {
  if (TCustomDBGridEh* G = Grid()) {
    G->UpdateAllDataRowHeights();
    G->UpdateGroupingRowCount();
    G->GroupPanelChanged();
  }
}

void TDBGridEhDataGroupsEh::RebuildActiveGroupLevels() {
  TGridDataGroupsEh::RebuildActiveGroupLevels();
  // The levels may have changed their places, so a remembered index could now mean another level;
  // -1 stands for none.
  FHotTrackGroupLevelIdx = -1;
  if (Grid() && Grid()->DataLink()->Active()) Grid()->SortMarkingChanged();
}

void TDBGridEhDataGroupsEh::ResortActiveLevel(Integer LevelIndex, TSortOrderEh SortOrder) {
  TGridDataGroupsEh::ResortActiveLevel(LevelIndex, SortOrder);
  if (Grid() && Grid()->DataLink()->Active()) Grid()->SortMarkingChanged();
}

bool TDBGridEhDataGroupsEh::IsGroupingWorks() const {
  // The order matters: IntMemTable() is non-null only when there is a grid with a data link, so
  // both can be used after it.
  return FActive && IntMemTable() && Grid()->DataLink()->Active();
}

bool TDBGridEhDataGroupsEh::IsGroupingWorksWithLevel() const {
  return IsGroupingWorks() && ActiveGroupLevelsCount() > 0;
}

// Levels, the footers of the whole grid and the footers of each level hold plain column pointers.
// All three places are cleared so that none keeps the column being deleted.
void TDBGridEhDataGroupsEh::ColumnDeleted(TColumnEh* Column) {
  for (Integer I = 0; I < GroupLevels()->Count(); ++I)
    if (GroupLevels()->Items(I)->Column() == Column) GroupLevels()->Items(I)->SetColumn(nullptr);
  // No footer cell may keep the column: its cells aggregate as cells without a field from now on.
  auto Forget = [Column](TGridDataGroupFootersEh* Fs) {
    for (Integer F = 0; F < Fs->Count(); ++F) {
      TGridDataGroupFooterColumnItemsEh* Cells = Fs->Items(F)->ColumnItems();
      for (Integer C = 0; C < Cells->Count(); ++C)
        if (Cells->Items(C)->Column() == Column) Cells->Items(C)->SetColumn(nullptr);
    }
  };
  Forget(Footers());
  for (Integer I = 0; I < GroupLevels()->Count(); ++I) Forget(GroupLevels()->Items(I)->Footers());
}

// Has to run once the grid has left its loading state, or SetColumnName would merely store the
// names again.
void TDBGridEhDataGroupsEh::ResolveColumnNames() {
  for (Integer I = 0; I < GroupLevels()->Count(); ++I) {
    auto* L = static_cast<TDBGridEhDataGroupLevelEh*>(GroupLevels()->Items(I));
    L->SetColumnName(L->LoadingColumnName());
  }
  ColumnsLoaded();
}

Integer TDBGridEhDataGroupsEh::CalcGroupDataRowHeight(TGroupDataTreeNodeEh* Node) {
  TCustomDBGridEh* G = Grid();
  // Without a window handle the height is reported as 0 rather than calculated.
  return G && G->HandleAllocated() ? G->CalcGroupDataRowHeight(Node) : 0;
}

Integer TDBGridEhDataGroupsEh::CalcDataRowHeight() { return Grid() ? Grid()->DefaultRowHeight() : 0; }

void TDBGridEhDataGroupsEh::GroupRowsChanged() {
  if (TCustomDBGridEh* G = Grid()) G->UpdateGroupingRowCount();
}

void TDBGridEhDataGroupsEh::InvalidateNodeRow(TGroupDataTreeNodeEh* Node) {
  (void)Node;
  if (TCustomDBGridEh* G = Grid()) G->Invalidate();
}
