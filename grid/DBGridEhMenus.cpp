// Which popup menu a right click (or the context-menu key) on a cell shows: the title's, the titles', the
// column's or the grid's menu; with BuildMenuOnPopup the menu is assembled afresh in one shared menu.
#include "framework/rtl/ScopeGuard.h"
#include "grid/DBGridEh.h"
#include "grid/DBGridEhGrouping.h"
#include "grid/DBGridEhParams.h"
#include "grid/ToolCtrlsEh.h"

namespace {
// DoContextPopup turns the mouse or key position into a cell, its area, column and group node,
// then gets a menu through the grid's centre. InternalGetCellPopupMenu holds the grid's own choice
// and InternalBuildCellPopupMenu the items it adds itself. All grids share the one assembled menu,
// which is emptied at each build, so its items must not be kept from one popup to the next.
// FPopupGroupDataNode carries the group node to the building step, whose parameters have no place
// for it.
TPopupMenuEh* GGlobalPopupMenu = nullptr;

TPopupMenuEh* GlobalPopupMenu() {
  if (!GGlobalPopupMenu) {
    // Owned by the screen object, which frees it at the end of the program.
    GGlobalPopupMenu = new TPopupMenuEh(Screen);
    GGlobalPopupMenu->SetName("DBGridEhGlobalPopupMenu");
  }
  return GGlobalPopupMenu;
}

// Takes a snapshot: a later change to the source item shows only after the next build. The name is
// not copied, while the click handler is shared, so the copy does the same work.
void CopyItemProperties(TMenuItem* Source, TMenuItem* Dest) {
  Dest->SetBreak(Source->Break());
  Dest->SetAutoCheck(Source->AutoCheck());
  Dest->SetCaption(Source->Caption());
  Dest->SetChecked(Source->Checked());
  Dest->SetDefault(Source->Default());
  Dest->SetEnabled(Source->Enabled());
  Dest->SetGroupIndex(Source->GroupIndex());
  Dest->SetHelpContext(Source->HelpContext());
  Dest->SetHint(Source->Hint());
  Dest->SetImageIndex(Source->ImageIndex());
  Dest->SetRadioItem(Source->RadioItem());
  Dest->SetShortCut(Source->ShortCut());
  Dest->SetVisible(Source->Visible());
  Dest->OnClick = Source->OnClick;
}

// A copy of each item, of the item's own class, with its sub-items, in the same order.
void CopyMenuItems(TMenuItem* From, TMenuItem* To, TComponent* Owner) {
  for (Integer I = 0; I < From->Count(); ++I) {
    TMenuItem* Src = From->Items(I);
    TClass C = Src->ClassType();
    // Falls back to a plain TMenuItem when the class cannot be created or the instance is not a
    // menu item, so no entry is dropped.
    TMenuItem* Copy = C->CanCreate() ? dynamic_cast<TMenuItem*>(C->CreateInstance(Owner)) : nullptr;
    if (!Copy) Copy = new TMenuItem(Owner);
    CopyItemProperties(Src, Copy);
    To->Add(Copy);
    // The recursion ends at items without sub-items, whose Count is 0.
    CopyMenuItems(Src, Copy, Owner);
  }
}
}  // namespace

// A centre set on this grid goes before the common one.
TDBGridEhCenter* TCustomDBGridEh::ActualCenter() const { return FCenter ? FCenter : DBGridEhCenter(); }

void TCustomDBGridEh::DoContextPopup(const TPoint& MousePos, bool& Handled) {
  TPoint P = MousePos;
  TGridCoord Cell;
  if (P.X == -1 && P.Y == -1) {
    // The context-menu key: the middle of the current cell.
    Cell = TGridCoord{Col(), Row()};
    const TRect R = CellRect(Cell.X, Cell.Y, false);
    // A cell spanning 100 to 180 across and 40 to 60 down gives the point (140, 50).
    P = TPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
  } else {
    Cell = MouseCoord(P.X, P.Y);
  }
  // These values stay when the point hits no cell; with no column and no node, the choice then
  // falls to the grid's own menu.
  TPoint InCell(-1, -1);
  TCellAreaTypeEh Area{hctIndicatorEh, vctTitleEh};
  TGridCoord InArea{-1, -1};
  TColumnEh* Column = nullptr;
  TGroupDataTreeNodeEh* Node = nullptr;
  if (Cell.X >= 0 && Cell.Y >= 0) {
    const TRect R = CellRect(Cell.X, Cell.Y, false);
    // A click at (150, 45) in a cell whose corner is (100, 40) becomes (50, 5).
    InCell = TPoint(P.X - R.Left, P.Y - R.Top);
    Area = GetCellAreaType(Cell.X, Cell.Y, InArea.X, InArea.Y);
    const Integer D = RawToDataColumn(Cell.X);
    if (Area.HorzType == hctDataEh && D >= 0 && D < Columns()->Count()) Column = Columns()->Items(D);
    // The grouping view's node of a data row.
    if (Area.VertType == vctDataEh && GroupingRowsActive()) {
      // The node has to be read between Enter and Leave, while the clicked row is the one being
      // read. The row counts from the first data row: grid row 3 with an offset of 1 is row 2.
      InstantReadRecordEnter(Cell.Y - TopDataOffset());
      Node = InstantReadCurDataNode();
      InstantReadRecordLeave();
    }
  }
  FPopupGroupDataNode = Node;
  // Clears the node on every way out, early return and exception included, so a later build cannot
  // meet a stale pointer.
  auto Forget = ScopeGuard([this] { FPopupGroupDataNode = nullptr; });
  TPopupMenu* Menu = GetCellPopupMenu(P, Cell, InCell, Area, InArea, false, Column, Node);
  // The base gets P, which for the key is the middle of the cell. If it sets Handled, the menu
  // already chosen is not shown.
  TCustomDBAxisGridEh::DoContextPopup(P, Handled);
  if (Handled || !Menu || !Menu->AutoPopup()) return;
  SendCancelMode(nullptr);
  // Set before the popup, so that click handlers of a menu shared by several grids can tell which
  // one it was opened for.
  Menu->SetPopupComponent(this);
  const TPoint S = ClientToScreen(P);
  Menu->Popup(S.X, S.Y);
  Handled = true;
}

TPopupMenu* TCustomDBGridEh::GetCellPopupMenu(const TPoint& MousePos, const TGridCoord& Cell,
                                              const TPoint& InCellMousePos, const TCellAreaTypeEh& CellAreaType,
                                              const TGridCoord& InAreaCell, bool InplaceEditorVisible,
                                              TColumnEh* AColumn, TGroupDataTreeNodeEh* AGroupDataNode) {
  return ActualCenter()->GetCellPopupMenu(this, MousePos, Cell, InCellMousePos, CellAreaType, InAreaCell,
                                          InplaceEditorVisible, AColumn, AGroupDataNode);
}

TPopupMenu* TCustomDBGridEh::InternalGetCellPopupMenu(const TPoint&, const TGridCoord& Cell, const TPoint&,
                                                      const TCellAreaTypeEh& CellAreaType, const TGridCoord&, bool,
                                                      TColumnEh* AColumn, TGroupDataTreeNodeEh* AGroupDataNode) {
  const bool Build = FPopupMenuParams && FPopupMenuParams->BuildMenuOnPopup();
  // A group footer's aggregate menu goes before all others, but only without building; with
  // building, InternalBuildCellPopupMenu adds its items instead.
  if (!Build)
    if (TGridDataGroupFooterColumnItemEh* Item = CustomizableGroupFooterItem(AGroupDataNode, AColumn)) {
      TPopupMenu* Menu = nullptr;
      BuildGroupFooterAggregateMenu(Item, Menu);
      return Menu;
    }
  TPopupMenu* Found = nullptr;
  // The nearest menu wins: the title's own, the one for all titles, the column's, and last the
  // grid's. Outside the title area the search starts at the column.
  if (AColumn) {
    if (CellAreaType.VertType == vctTitleEh)
      Found = AColumn->Title()->PopupMenu() ? AColumn->Title()->PopupMenu() : FTitleParams->PopupMenu();
    if (!Found) Found = AColumn->PopupMenuProp();
  }
  if (!Found) Found = PopupMenu();
  if (!Build) {
    // The indicator menu is a last resort here and never replaces a menu that was found.
    if (!Found && FPopupMenuParams && FPopupMenuParams->UseIndicatorMenu()) {
      TPopupMenu* Menu = nullptr;
      ActualCenter()->BuildIndicatorTitleMenu(this, Menu);
      return Menu;
    }
    return Found;
  }
  TPopupMenuEh* Global = GlobalPopupMenu();
  // Without this, the items of the previous popup, perhaps of another grid, would remain in front.
  Global->Items()->Clear();
  // The found menu is copied, not altered, and the line after it sets its items apart from the
  // built ones.
  if (Found) {
    CopyMenuItems(Found->Items(), Global->Items(), Global);
    auto* Line = new TMenuItem(Global);
    Line->SetCaption("-");
    Global->Items()->Add(Line);
  }
  BuildCellPopupMenu(Global, Cell, CellAreaType, AColumn);
  return Global;
}

void TCustomDBGridEh::BuildCellPopupMenu(TPopupMenu* PopupMenu, const TGridCoord& Cell,
                                         const TCellAreaTypeEh& CellAreaType, TColumnEh* AColumn) {
  ActualCenter()->BuildCellPopupMenu(this, PopupMenu, Cell, CellAreaType, AColumn);
}

void TCustomDBGridEh::InternalBuildCellPopupMenu(TPopupMenu* PopupMenu, const TGridCoord&, const TCellAreaTypeEh&,
                                                 TColumnEh* AColumn) {
  // Both parts add to the menu passed in and are independent: a cell may get the aggregate items,
  // the indicator items, both or neither.
  if (TGridDataGroupFooterColumnItemEh* Item = CustomizableGroupFooterItem(FPopupGroupDataNode, AColumn))
    BuildGroupFooterAggregateMenu(Item, PopupMenu);
  if (FPopupMenuParams && FPopupMenuParams->UseIndicatorMenu()) ActualCenter()->BuildIndicatorTitleMenu(this, PopupMenu);
}
