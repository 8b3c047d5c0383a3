// Which popup menu a right click (or the context-menu key) on a cell shows: the title's, the titles', the
// column's or the grid's menu; with BuildMenuOnPopup the menu is assembled afresh in one shared menu.
#include "framework/rtl/ScopeGuard.h"
#include "grid/base/GridLibLangConsts.h"
#include "grid/base/ToolCtrlsEh.h"
#include "grid/dbgrid/DBGridEh.h"
#include "grid/dbgrid/DBGridEhGrouping.h"
#include "grid/dbgrid/DBGridEhParams.h"

namespace {
// Both start null and are filled by SharedPopupMenu. Since all grids share them, their content is
// good for one showing only and is cleared before the next use.
TPopupMenuEh* GGlobalPopupMenu = nullptr;
TPopupMenuEh* GIndicatorTitlePopupMenu = nullptr;

// A menu shared by every grid, made on first use and owned by the screen object, which frees it at the end.
TPopupMenuEh* SharedPopupMenu(TPopupMenuEh*& Menu, const char* Name) {
  if (!Menu) {
    Menu = new TPopupMenuEh(Screen);
    Menu->SetName(Name);
  }
  return Menu;
}

TPopupMenuEh* GlobalPopupMenu() { return SharedPopupMenu(GGlobalPopupMenu, "DBGridEhGlobalPopupMenu"); }

TPopupMenuEh* IndicatorTitlePopupMenu() {
  return SharedPopupMenu(GIndicatorTitlePopupMenu, "DBGridEhIndicatorTitlePopupMenu");
}

// A caption of "-" makes the item a separator line.
void AddMenuLine(TPopupMenu* Menu) {
  auto* Line = new TMenuItem(Menu);
  Line->SetCaption("-");
  Menu->Items()->Add(Line);
}

// The indicator title's commands: 1 cut, 2 copy, 3 paste, 4 delete, 5 select all.
void RunIndicatorTitleCommand(TCustomDBGridEh* Grid, Integer Command) {
  // The numbers are the places in the Commands table of DefaultBuildIndicatorTitleMenu, which
  // sends them here through the item's tag. Reordering one side means reordering the other; an
  // unknown number does nothing.
  switch (Command) {
    case 1: DBGridEhClipboard()->CutToClipboard(Grid, false); break;
    case 2: DBGridEhClipboard()->CopyToClipboard(Grid, false); break;
    case 3: DBGridEhClipboard()->PasteFromClipboard(Grid, false); break;
    case 4: DBGridEhClipboard()->DeleteSelection(Grid, false); break;
    case 5: Grid->Selection()->SelectAll(); break;
    default: break;
  }
}

// The click handler is copied along, so the copy does what its source does, but with itself as the
// sender. Name and tag are not copied.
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
    // A class that cannot be created this way, or that yields something other than a menu item, is
    // replaced by a plain TMenuItem, so no entry is lost.
    TMenuItem* Copy = C->CanCreate() ? dynamic_cast<TMenuItem*>(C->CreateInstance(Owner)) : nullptr;
    if (!Copy) Copy = new TMenuItem(Owner);
    CopyItemProperties(Src, Copy);
    To->Add(Copy);
    // The recursion passes the same Owner at every depth; only the parent changes.
    CopyMenuItems(Src, Copy, Owner);
  }
}
}  // namespace

// A center set for this grid goes before the common one.
TDBGridEhCenter* TCustomDBGridEh::ActualCenter() const { return FCenter ? FCenter : DBGridEhCenter(); }

void TCustomDBGridEh::DoContextPopup(const TPoint& MousePos, bool& Handled) {
  TPoint P = MousePos;
  TGridCoord Cell;
  // The coordinates (-1, -1) mean that no mouse position exists. They are replaced by a real
  // point, as the menu is placed at P further down.
  if (P.X == -1 && P.Y == -1) {
    // The context-menu key: the middle of the current cell.
    Cell = TGridCoord{Col(), Row()};
    const TRect R = CellRect(Cell.X, Cell.Y, false);
    P = TPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
  } else {
    Cell = MouseCoord(P.X, P.Y);
  }
  // The values used when the point lies outside every cell: the menu choice then sees no column
  // and no node, and can only come from the grid as a whole.
  TPoint InCell(-1, -1);
  TCellAreaTypeEh Area{hctIndicatorEh, vctTitleEh};
  TGridCoord InArea{-1, -1};
  TColumnEh* Column = nullptr;
  TGroupDataTreeNodeEh* Node = nullptr;
  if (Cell.X >= 0 && Cell.Y >= 0) {
    const TRect R = CellRect(Cell.X, Cell.Y, false);
    InCell = TPoint(P.X - R.Left, P.Y - R.Top);
    Area = GetCellAreaType(Cell.X, Cell.Y, InArea.X, InArea.Y);
    // The raw column also counts columns that carry no data, so the result is checked against the
    // collection before use.
    const Integer D = RawToDataColumn(Cell.X);
    if (Area.HorzType == hctDataEh && D >= 0 && D < Columns()->Count()) Column = Columns()->Items(D);
    // The grouping view's node of a data row.
    if (Area.VertType == vctDataEh && GroupingRowsActive()) {
      // Enter and leave belong together: the node can be asked for only while the record is being
      // read. The row is counted from the first data row, so raw row 3 with an offset of 1 is
      // record row 2.
      InstantReadRecordEnter(Cell.Y - TopDataOffset());
      Node = InstantReadCurDataNode();
      InstantReadRecordLeave();
    }
  }
  // Kept in a field because BuildCellPopupMenu has no parameter for the node;
  // InternalBuildCellPopupMenu picks it up there. The guard clears it on every way out, since the
  // node is only meant for this one menu.
  FPopupGroupDataNode = Node;
  auto Forget = ScopeGuard([this] { FPopupGroupDataNode = nullptr; });
  TPopupMenu* Menu = GetCellPopupMenu(P, Cell, InCell, Area, InArea, false, Column, Node);
  // The inherited handling runs after the menu has been chosen but before it is shown, so a
  // handler that sets Handled keeps this menu from appearing.
  TCustomDBAxisGridEh::DoContextPopup(P, Handled);
  if (Handled || !Menu || !Menu->AutoPopup()) return;
  SendCancelMode(nullptr);
  // Lets the menu's handlers find out which grid it was opened for, which matters for a menu
  // shared by several grids.
  Menu->SetPopupComponent(this);
  // P is relative to the grid, while Popup takes screen coordinates.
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
  // Decides between two ways of working: returning an existing menu as it is, or assembling a new
  // one in the shared menu. Without parameters the first applies.
  const bool Build = FPopupMenuParams && FPopupMenuParams->BuildMenuOnPopup();
  // When nothing is assembled, a customizable group footer goes before every other menu. When
  // assembling, its items are added by InternalBuildCellPopupMenu instead.
  if (!Build)
    if (TGridDataGroupFooterColumnItemEh* Item = CustomizableGroupFooterItem(AGroupDataNode, AColumn)) {
      TPopupMenu* Menu = nullptr;
      BuildGroupFooterAggregateMenu(Item, Menu);
      return Menu;
    }
  TPopupMenu* Found = nullptr;
  // The closest menu wins: on a title the column title's own, then the one common to all titles;
  // after that, as for any cell of a column, the column's, and finally the grid's.
  if (AColumn) {
    if (CellAreaType.VertType == vctTitleEh)
      Found = AColumn->Title()->PopupMenu() ? AColumn->Title()->PopupMenu() : FTitleParams->PopupMenu();
    if (!Found) Found = AColumn->PopupMenuProp();
  }
  if (!Found) Found = PopupMenu();
  if (!Build) {
    // The indicator menu only fills the gap when no other menu was found; when assembling it is
    // added after the found one.
    if (!Found && FPopupMenuParams && FPopupMenuParams->UseIndicatorMenu()) {
      TPopupMenu* Menu = nullptr;
      ActualCenter()->BuildIndicatorTitleMenu(this, Menu);
      return Menu;
    }
    return Found;
  }
  TPopupMenuEh* Global = GlobalPopupMenu();
  // The shared menu still holds the items of its last showing, perhaps for another grid.
  Global->Items()->Clear();
  if (Found) {
    // The items are copied because the found menu belongs to someone else and has to stay intact
    // when the shared one is cleared next time.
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
  // The node is set only while DoContextPopup runs; at other times it is null here. PopupMenu
  // already exists, so both builders add to it.
  if (TGridDataGroupFooterColumnItemEh* Item = CustomizableGroupFooterItem(FPopupGroupDataNode, AColumn))
    BuildGroupFooterAggregateMenu(Item, PopupMenu);
  if (FPopupMenuParams && FPopupMenuParams->UseIndicatorMenu()) ActualCenter()->BuildIndicatorTitleMenu(this, PopupMenu);
}

// ---- the indicator title's menu -----------------------------------------------------------------------------------
void TCustomDBGridEh::BuildIndicatorTitleMenu(TPopupMenu*& PopupMenu) {
  // A handler replaces the default menu completely; it can call DefaultBuildIndicatorTitleMenu to
  // get the standard items too.
  if (OnBuildIndicatorTitleMenu)
    OnBuildIndicatorTitleMenu(this, PopupMenu);
  else
    DefaultBuildIndicatorTitleMenu(PopupMenu);
}

void TCustomDBGridEh::DefaultBuildIndicatorTitleMenu(TPopupMenu*& PopupMenu) {
  ActualCenter()->BuildIndicatorTitleMenu(this, PopupMenu);
}

void TDBGridEhCenter::DefaultBuildIndicatorTitleMenu(TCustomDBGridEh* Grid, TPopupMenu*& PopupMenu) {
  // Null asks for a menu: the shared one is emptied and handed back through the reference. A menu
  // passed in keeps its items, and the new ones follow after a separator.
  if (!PopupMenu) {
    PopupMenu = IndicatorTitlePopupMenu();
    PopupMenu->Items()->Clear();
  } else if (PopupMenu->Items()->Count() > 0) {
    AddMenuLine(PopupMenu);
  }
  if (!Grid) return;
  TGridLibLanguageConsts* L = GridLibLanguageConsts();
  if (Grid->IndicatorTitle()->UseGlobalMenu()) {
    if (FIndicatorTitleMenus.Contains(itmVisibleColumnsEh)) {
      auto* Parent = new TDBGridEhMenuItem(PopupMenu);
      Parent->Grid = Grid;
      Parent->SetCaption(L->VisibleColumns());
      const bool Multi = Grid->TitleParams()->MultiTitle();
      for (Integer I = 0; I < Grid->Columns()->Count(); ++I) {
        TColumnEh* C = Grid->Columns()->Items(I);
        String Caption = C->Title()->Caption();
        // A column without a caption would give a blank line, so it cannot be switched from this
        // menu.
        if (Caption.isEmpty()) continue;
        // In multi-level titles "|" divides the levels, so "Address|City" is shown as "Address -
        // City".
        if (Multi) Caption.replace("|", " - ");
        auto* M = new TColumnEhMenuItem(PopupMenu);
        M->Column = C;
        M->SetCaption(Caption);
        M->SetChecked(C->Visible());
        // The menu stays open after a click, so several columns can be switched in one go;
        // MenuVisibleColumnClick updates the check mark for that reason.
        M->SetCloseMenuOnClick(false);
        // The handler holds this center, which therefore has to outlive the items.
        M->OnClick = [this](TObject* Sender) { MenuVisibleColumnClick(Sender); };
        Parent->Add(M);
      }
      PopupMenu->Items()->Add(Parent);
    }
    struct TCommand {
      TDBGridEhStyleIndicatorTitleMenuEh Member;
      String Caption;
      bool Enabled;
      Char Key;
    };
    const TGridEditActionsEh A = Grid->EditActions();
    // A command is enabled only if the grid can carry it out now and its edit action is allowed.
    // The order of the rows gives the numbers that RunIndicatorTitleCommand expects.
    const TCommand Commands[] = {
        {itmCut, L->Cut(), Grid->CheckCutAction() && A.Contains(geaCutEh), 'X'},
        {itmCopy, L->Copy(), Grid->CheckCopyAction() && A.Contains(geaCopyEh), 'C'},
        {itmPaste, L->Paste(), Grid->CheckPasteAction() && A.Contains(geaPasteEh), 'V'},
        {itmDelete, L->Delete(), Grid->CheckDeleteAction() && A.Contains(geaDeleteEh), 'D'},
        {itmSelectAll, L->SelectAll(), Grid->CheckSelectAllAction() && A.Contains(geaSelectAllEh), 'A'},
    };
    Integer Number = 0;
    for (const TCommand& C : Commands) {
      // Counted before the check, so a command left out still uses up its number: without itmCut,
      // copy remains 2.
      ++Number;
      if (!FIndicatorTitleMenus.Contains(C.Member)) continue;
      auto* M = new TDBGridEhIndicatorTitleMenuItemEh(PopupMenu);
      // The command's number rides in the tag.
      M->Grid = Grid;
      M->TitleMenu = true;
      M->SetTag(Number);
      M->SetCaption(C.Caption);
      M->SetEnabled(C.Enabled);
      M->SetShortCut(ShortCut(Word(C.Key.unicode()), TShiftState{ssCtrl}));
      M->OnClick = [](TObject* Sender) {
        if (auto* Item = dynamic_cast<TDBGridEhIndicatorTitleMenuItemEh*>(Sender))
          RunIndicatorTitleCommand(Item->Grid, Integer(Item->Tag()));
      };
      PopupMenu->Items()->Add(M);
    }
  }
  if (TPopupMenu* Own = Grid->IndicatorTitle()->DropdownMenu()) {
    // The line is drawn only if there are items on both sides of it.
    if (PopupMenu->Items()->Count() > 0 && Own->Items()->Count() > 0) AddMenuLine(PopupMenu);
    CopyMenuItems(Own->Items(), PopupMenu->Items(), PopupMenu);
    // The copied items keep their image indexes, which refer to the image list of the menu they
    // came from.
    PopupMenu->SetImages(Own->Images());
  }
}

void TDBGridEhCenter::MenuVisibleColumnClick(TObject* Sender) {
  auto* Item = dynamic_cast<TColumnEhMenuItem*>(Sender);
  if (!Item || !Item->Column) return;
  TColumnEh* Column = Item->Column;
  TCustomDBGridEh* Grid = Column->GetGrid();
  if (!Grid) return;
  // The last visible column stays.
  if (Column->Visible() && Grid->VisibleColumns()->Count() < 2) return;
  // An open editor is closed before the columns change and opened again afterwards. Filter editing
  // is ended too, but not resumed.
  const bool Editing = Grid->EditorMode();
  if (Editing)
    Grid->HideEditor();
  else if (Grid->FilterEditMode())
    Grid->StopFilterEditing();
  Column->SetVisible(!Column->Visible());
  Item->SetChecked(!Item->Checked());
  if (Editing) Grid->ShowEditor();
}

void TCustomDBGridEh::DefaultIndicatorTitleMouseDown(const TGridCoord& Cell, TMouseButton Button, TShiftState,
                                                     Integer, Integer) {
  if (Button != mbLeft) return;
  // The corner cell has two roles: as a button it opens the indicator menu, otherwise a click on
  // it switches the selection between everything and nothing.
  if (FIndicatorTitle->TitleButton()) {
    FIndicatorTitle->SetDown(true);
    InvalidateCell(0, 0);
    TPopupMenu* Menu = nullptr;
    BuildIndicatorTitleMenu(Menu);
    if (Menu && Menu->Items()->Count() > 0) {
      const TRect R = CellRect(0, 0, false);
      const TPoint P = ClientToScreen(TPoint(R.Left, R.Bottom));
      {
        // Runs when the menu closes or an exception passes. Only a menu without an owner, such as
        // one made by an event handler, is deleted; the shared one belongs to the screen. The
        // inner block ends before the message loop, so the button is already up again by then.
        auto Release = ScopeGuard([&] {
          if (!Menu->Owner()) delete Menu;
          FIndicatorTitle->SetDown(false);
          InvalidateCell(0, 0);
        });
        Menu->SetPopupComponent(this);
        Menu->Popup(P.X, P.Y);
      }
      // The press that closed the menu over the grid does not act again.
      TMsg M;
      // The message is first looked at without removing it, and taken out only if it lies inside
      // the grid. A press elsewhere stays in the queue for its own window.
      while (PeekMessage(&M, Handle(), WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_NOREMOVE) &&
             PtInRect(ClientRect(), TPoint(GET_X_LPARAM(M.lParam), GET_Y_LPARAM(M.lParam))))
        PeekMessage(&M, Handle(), WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE);
    } else if (MouseCapture()) {
      // With nothing to show, the press is tracked like that of an ordinary title, and the button
      // stays down meanwhile.
      FDBGridEhState = dgsTitleDown;
      FTracking = true;
      FPressedCol = Cell.X;
    } else {
      // Without the mouse capture the press is not tracked, so the button is raised at once.
      FIndicatorTitle->SetDown(false);
      InvalidateCell(0, 0);
    }
    return;
  }
  if (FOptions.Contains(dgMultiSelect) && DataLink()->Active() &&
      (CanSelectType(gstRecordBookmarks) || CanSelectType(gstAll))) {
    // An empty selection becomes everything; any other goes.
    if (Selection()->SelectionType() == gstNon) {
      // Selecting everything is preferred; if only record selection is allowed, all records are
      // marked through the bookmarks.
      if (CanSelectType(gstAll))
        Selection()->SelectAll();
      else
        FBookmarks->SelectAll();
    } else {
      Selection()->Clear();
    }
    Invalidate();
  }
}
