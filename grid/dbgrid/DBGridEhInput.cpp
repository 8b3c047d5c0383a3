// The data grid's keyboard, mouse, wheel and hints: keys move the data set's record (not a grid row), walk
// the columns, build Shift selections, delete or insert where the data set and the grid allow it, and feed
// the incremental search; titles report clicks and cycle sort markers; the wheel moves one record.
#include <algorithm>

#include "framework/controls/Menus.h"
#include "framework/graphics/Clipbrd.h"
#include "framework/rtl/ScopeGuard.h"
#include "grid/base/GridLibVCL.h"
#include "grid/dbgrid/DBGridEh.h"
#include "grid/dbgrid/DBGridEhFilter.h"
#include "grid/dbgrid/DBGridEhFindDlgs.h"
#include "grid/dbgrid/DBGridEhGrouping.h"
#include "grid/dbgrid/DBGridEhToolCtrls.h"

namespace {
bool DataSetEditing(TDataSet* DS) {
  const TDataSetState S = DS->State();
  return S == dsEdit || S == dsInsert || S == dsSetKey;
}

// The data link writes a pending cell edit, as every move does before it leaves the record.
void PostPendingEdit(TGridDataLinkEh* Link) {
  if (Link->Active()) Link->UpdateRecord();
}

// Whether the current record has a detail panel: the program may say no through its event.
bool CurrentRowHasDetailPanel(TCustomDBGridEh* Grid) {
  bool Have = true;
  if (Grid->OnCheckRowHaveDetailPanel) Grid->OnCheckRowHaveDetailPanel(Grid, Have);
  return Have;
}

// The selection cursors, registered on first use: column select over a title's bottom band, row select over
// the indicator (pointing left in a right-to-left grid).
TCursor ColSelectCursor() {
  static const TCursor C = TCursor(LoadRegisterCursorEh("DOWNCUREH"));
  return C;
}
TCursor RowSelectCursor(bool RightToLeft) {
  static const TCursor R = TCursor(LoadRegisterCursorEh("RIGHTCUREH"));
  static const TCursor L = TCursor(LoadRegisterCursorEh("LEFTCUREH"));
  return RightToLeft ? L : R;
}

// The band at a title's bottom where a press selects the column.
constexpr Integer ColSelectBand = 7;
}  // namespace

// ---- primitives ----------------------------------------------------------------------------------------------------
bool TCustomDBGridEh::MoveBy(Integer Distance) {
  if (!DataLink()->Active() || Distance == 0) return false;
  if (GroupingRowsActive()) return GroupDataMoveBy(Distance, false) != 0;
  // An open detail panel closes before the record moves; a refused close keeps the record.
  CloseRowDetailPanel();
  if (FRowDetailPanel && FRowDetailPanel->Visible()) return false;
  return DataLink()->DataSet()->MoveBy(Distance) != 0;
}

Integer TCustomDBGridEh::VisibleDataRowCount() { return std::max<Integer>(1, VisibleRowCount()); }

void TCustomDBGridEh::ClearAllSelection() {
  if (FOptions.Contains(dgMultiSelect) && FBookmarks->Count() > 0) {
    FBookmarks->Clear();
    Invalidate();
  }
  FSelecting = false;
  // A rectangle, columns or the whole grid go as well.
  if (FSelection && SelectionType() != gstNon) {
    FSelection->Clear();
    Invalidate();
    if (EditorVisible()) InplaceEditor()->Invalidate();
  }
}

void TCustomDBGridEh::ClearSelectionIfNeeded() {
  if (FOptionsEh.Contains(dghClearSelection)) ClearAllSelection();
  FSelecting = false;
}

void TCustomDBGridEh::MoveBySelecting(bool Select, Integer Distance, bool RowSelection, bool ToEnd) {
  if (!DataLink()->Active()) return;
  TDataSet* DS = DataLink()->DataSet();
  if (RowSelection || FOptions.Contains(dgRowSelect) || !CanSelectType(gstRectangle)) {
    bool AddSel = false;
    const bool Selecting = Select && CanSelectType(gstRecordBookmarks);
    BeginUpdateLock();
    FBookmarks->BeginUpdate();
    ++FLockRowPosFromDatasetPos;
    bool Disabled = false;
    auto Release = ScopeGuard([&] {
      if (Disabled) DS->EnableControls();
      FBookmarks->EndUpdate();
      EndUpdateLock();
      if (UpdateLock() == 0 && FSizeChanged) SizeChanged(ColCount(), RowCount());
      --FLockRowPosFromDatasetPos;
    });
    if (Selecting && !DataLink()->IsModified() &&
        (ToEnd || std::abs(Distance) >= DataLink()->RecordCount()) &&
        ((Distance > 0 && !DS->Eof()) || (Distance < 0 && !DS->Bof()))) {
      DS->DisableControls();
      Disabled = true;
    }
    while (Distance != 0) {
      const Integer Step = Distance > 0 ? 1 : -1;
      if (FOptions.Contains(dgMultiSelect)) {
        if (!Selecting) {
          ClearSelectionIfNeeded();
        } else if (FSelecting) {
          const Integer Cmp = DS->CompareBookmarks(DS->Bookmark(), FSelectionAnchor);
          AddSel = Step != -Cmp;
          if (!AddSel) FBookmarks->SetCurrentRowSelected(FAntiSelection ? FSelectionAnchorSelected : false);
        } else {
          FSelectionAnchor = DS->Bookmark();
          FSelectionAnchorSelected = FBookmarks->CurrentRowSelected();
          FBookmarks->SetCurrentRowSelected(FAntiSelection ? !FSelectionAnchorSelected : true);
          FSelecting = true;
          AddSel = true;
        }
      }
      if (DS->MoveBy(Step) == 0) break;
      if (AddSel) FBookmarks->SetCurrentRowSelected(FAntiSelection ? !FSelectionAnchorSelected : true);
      if (!ToEnd) Distance -= Step;
    }
  } else if (Select && CanSelectType(gstRectangle) && FSelection) {
    // The rectangle keeps its anchor and stretches its far corner to the record reached.
    {
      BeginUpdateLock();
      auto End = ScopeGuard([&] { EndUpdateLock(); });
      const Integer Col = SelectedIndex();
      if (SelectionType() != gstRectangle) {
        FSelection->Clear();
        FSelection->Rect()->Select(Col, DS->Bookmark(), false);
      }
      if (!ToEnd)
        MoveBy(Distance);
      else if (Distance == 1)
        DS->Last();
      else
        DS->First();
      FSelection->Rect()->Select(SelectedIndex(), DS->Bookmark(), true);
    }
    if (UpdateLock() == 0 && FSizeChanged) SizeChanged(ColCount(), RowCount());
  } else {
    MoveBy(Distance);
  }
  if (UpdateLock() == 0) Update();
}

void TCustomDBGridEh::MoveToColumn(Integer DataCol, Integer Direction, bool Select) {
  // A Shift move stretches a rectangle anchored at the cell it starts from.
  const bool RectSelect = Select && !FOptions.Contains(dgRowSelect) && CanSelectType(gstRectangle) && FSelection &&
                          DataLink()->Active();
  if (RectSelect && SelectionType() != gstRectangle) {
    FSelection->Clear();
    FSelection->Rect()->Select(SelectedIndex(), DataLink()->DataSet()->Bookmark(), false);
  }
  PostPendingEdit(DataLink());
  const Integer Last = Columns()->Count() - std::max<Integer>(0, FContraColCount) - 1;
  if (Last < 0) return;
  DataCol = std::clamp<Integer>(DataCol, 0, Last);
  if (Direction != 0) {
    while (DataCol >= 0 && DataCol <= Last && !Columns()->Items(DataCol)->Visible()) DataCol += Direction;
    if (DataCol < 0 || DataCol > Last) return;
  }
  if (DataCol != SelectedIndex()) {
    if (!FInColExit) {
      FInColExit = true;
      auto Back = ScopeGuard([&] { FInColExit = false; });
      const Integer Before = SelectedIndex();
      ColExit();
      if (SelectedIndex() != Before) return;
    }
    if (!FOptions.Contains(dgAlwaysShowEditor)) HideEditor();
    if (!FOptions.Contains(dgRowSelect)) SetSelectedIndex(DataCol);
    const TAxisBarEhType T = Columns()->Items(DataCol)->GetBarType();
    if (T != ctKeyImageList && T != ctCheckboxes && FOptions.Contains(dgAlwaysShowEditor) && !FFilterEditMode)
      ShowEditor();
    ColEnter();
  }
  if (RectSelect) FSelection->Rect()->Select(SelectedIndex(), DataLink()->DataSet()->Bookmark(), true);
  StopInplaceSearch();
  if (Columns()->Count() > 0 && SelectedIndex() >= 0 && SelectedIndex() < Columns()->Count())
    Columns()->SetUpDownBaseColumn(Columns()->Items(SelectedIndex()));
}

// ---- keyboard -------------------------------------------------------------------------------------------------------
// Whether keys may change the data: a data set that can be modified, a grid that is not read-only and allows
// editing. The application's read-only query data sets fail the first test, so their lists never change
// through a grid key.
bool TCustomDBGridEh::CanChangeDataThroughKeys() {
  return DataLink()->Active() && DataLink()->DataSet()->CanModify() && !ReadOnly() &&
         FOptions.Contains(dgEditing);
}

bool TCustomDBGridEh::DeleteCurrentRecords() {
  TDataSet* DS = DataLink()->DataSet();
  if (ReadOnly() || !DataLink()->Active() || DS->IsEmpty() || !DS->CanModify() ||
      !FAllowedOperations.Contains(alopDeleteEh) || !ConfirmDeleteRecords())
    return false;
  if (FBookmarks->Count() < 1)
    DS->Delete();
  else
    FBookmarks->Delete();
  return true;
}

void TCustomDBGridEh::NextRowStep(bool Select, TShiftState Shift) {
  TDataSet* DS = DataLink()->DataSet();
  if (DS->State() == dsInsert && !DS->Modified() && !DataLink()->IsModified()) {
    // An untouched new record stays at the end of the data and goes away elsewhere.
    if (!DS->Eof()) DS->Cancel();
  } else if (Shift.Contains(ssShift)) {
    MoveBySelecting(Select, 1, !FAllowedSelections.Contains(gstRectangle), false);
  } else {
    MoveBySelecting(false, 1, true, false);
  }
  if (CanChangeDataThroughKeys() && FAllowedOperations.Contains(alopAppendEh) && DS->Eof() &&
      DS->State() == dsBrowse) {
    DataAppend();
  }
}

void TCustomDBGridEh::PriorRowStep(TShiftState Shift) {
  TDataSet* DS = DataLink()->DataSet();
  if (DS->State() == dsInsert && !DS->Modified() && DS->Eof() && !DataLink()->IsModified())
    DS->Cancel();
  else if (Shift.Contains(ssShift))
    MoveBySelecting(true, -1, !FAllowedSelections.Contains(gstRectangle), false);
  else
    MoveBySelecting(false, -1, true, false);
}

void TCustomDBGridEh::TabStep(bool GoForward) {
  ClearSelectionIfNeeded();
  {
    BeginUpdateLock();
    auto End = ScopeGuard([&] { EndUpdateLock(); });
    const Integer Sel = SelectedIndex();
    TColumnEh* Cur = Sel >= 0 && Sel < Columns()->Count() ? Columns()->Items(Sel) : nullptr;
    TColumnEh* Next = Columns()->GetNextTabColumn(Cur, GoForward);
    if (Next == Cur) {
      if (GoForward) {
        NextRowStep(false, TShiftState());
        Next = Columns()->GetFirstTabColumn();
      } else {
        PriorRowStep(TShiftState());
        // A grid without grouping also wraps backwards to the last tab column.
        Next = Columns()->GetLastTabColumn();
      }
    }
    if (Next) SetSelectedIndex(Next->Index());
  }
  if (EditorMode()) UpdateEdit();
}

// Up at the first record (or Ctrl+Up) goes into the filter row under the titles.
void TCustomDBGridEh::FilterRowEntryStep(Word& Key, TShiftState Shift) {
  if (Key != VK_UP || !FSTFilter || !FSTFilter->Visible() || FSTFilter->Location() != stflUnderTitleFilterEh ||
      !DataLink()->Active() || !(DataLink()->DataSet()->Bof() || Shift.Contains(ssCtrl)))
    return;
  Integer Col = SelectedIndex();
  if (FOptions.Contains(dgRowSelect)) {
    auto FirstEditable = [this](Integer From) {
      for (Integer I = std::max<Integer>(From, 0); I < Columns()->Count(); ++I)
        if (Columns()->Items(I)->Visible() && IsFilterCellEditable(I)) return I;
      return Integer(-1);
    };
    Col = FirstEditable(FFilterCol);
    // A column scrolled out of view gives way to the first editable one in view.
    if (Col >= 0 && DataToRawColumn(Col) >= FixedColCount() && DataToRawColumn(Col) < LeftCol())
      Col = FirstEditable(RawToDataColumn(LeftCol()));
    FFilterCol = Col;
  }
  StartFilterEditing(Col);
  Key = 0;
}

void TCustomDBGridEh::ForwardCharToFilterEditor(Char Ch) {
  UpdateFilterEditor(false);
  if (FFilterEdit && FFilterEdit->Visible() && FFilterEdit->HandleAllocated())
    PostMessage(FFilterEdit->Handle(), WM_CHAR, WPARAM(Ch.unicode()), 0);
}

// The focus goes to the detail panel's active control, or else to its first control in tab order.
void TCustomDBGridEh::RowDetailPanelFocusStep() {
  if (ComponentState().Contains(csLoading) || ComponentState().Contains(csDesigning) || !FRowDetailControl) return;
  if (TWinControl* A = FRowDetailPanel->ActiveControl(); A && A->CanFocus()) {
    A->SetFocus();
    return;
  }
  std::vector<TWinControl*> List;
  FRowDetailControl->GetTabOrderList(List);
  for (TWinControl* C : List)
    if (C->CanFocus() && C->TabStop()) {
      C->SetFocus();
      return;
    }
}

// Keypad *, + and -: the current tree node, or else the current record's detail panel, toggles, opens or closes.
bool TCustomDBGridEh::KeypadExpandStep(Word Key) {
  if (!DataLink()->Active()) return false;
  TDataSet* DS = DataLink()->DataSet();
  if (IMemTableEh* MT = TreeViewTable()) {
    const bool Expanded = MT->ReadTreeNodeExpanded();
    const bool Want = Key == VK_MULTIPLY ? !Expanded : Key == VK_ADD;
    if (Want == Expanded) return true;
    DS->CheckBrowseMode();
    const TBookmark Here = DS->GetBookmark();
    MT->MTDisableControls();
    {
      auto Enable = ScopeGuard([&] { MT->MTEnableControls(true); });
      MT->SetRowTreeNodeExpanded(DS->RecNo() - 1, Want);
      if (DS->BookmarkValid(Here)) DS->GotoBookmark(Here);
    }
    Invalidate();
    UpdateScrollBars();
    return true;
  }
  if (!FRowDetailPanel || !FRowDetailPanel->Active()) return false;
  if (CurrentRowHasDetailPanel(this))
    FRowDetailPanel->SetVisible(Key == VK_MULTIPLY ? !FRowDetailPanel->Visible() : Key == VK_ADD);
  return true;
}

void TCustomDBGridEh::KeyDown(Word& Key, TShiftState Shift) {
  FAntiSelection = Shift.Contains(ssCtrl) || !FOptionsEh.Contains(dghClearSelection);
  // The framework's key-down fires OnKeyDown before anything else.
  TCustomControlEh::KeyDown(Key, Shift);
  if (Key == 0) return;
  FilterRowEntryStep(Key, Shift);
  if (Key == 0 || SearchPanelShortCutKeyDown(Key, Shift)) return;
  if (RowPanelKeyDown(Key, Shift)) {
    Key = 0;
    return;
  }
  if (UseRightToLeftAlignment()) {
    if (Key == VK_LEFT)
      Key = VK_RIGHT;
    else if (Key == VK_RIGHT)
      Key = VK_LEFT;
  }
  if (!DataLink()->Active()) return;
  // A group row or a group footer row has keys of its own and nothing behind it for the short-cuts to act on.
  if (GroupingRowsActive()) {
    const TGroupDataTreeNodeEh* N = CurGroupDataNode();
    if (N && (N->NodeType() == dntDataGroupEh || N->NodeType() == dntDataGroupFooterEh)) {
      if (GroupingKeyDown(Key, Shift)) Key = 0;
      return;
    }
  }
  TDataSet* DS = DataLink()->DataSet();
  const TShortCut SC = ShortCut(Key, Shift);
  const Integer Sel = SelectedIndex();
  TColumnEh* SelColumn = Sel >= 0 && Sel < Columns()->Count() ? Columns()->Items(Sel) : nullptr;

  // Short-cuts; none ends the handling, so Esc first stops a search and then does what Esc does.
  if (SC == DBGridEhTitleFilterShortCut && SelColumn && FSTFilter && FSTFilter->Visible() &&
      FSTFilter->Location() == stflInTitleFilterEh && SelColumn->STFilter() && SelColumn->STFilter()->Visible()) {
    OpenColumnFilterDropDown(SelColumn);
    Key = 0;
    return;
  }
  if (SC == DBGridEhPrevRecordValueShortCut) {
    SetValueFromPrevRecord();
  } else if (SC == DBGridEhIncSearchShortCut && FOptionsEh.Contains(dghIncSearch)) {
    if (FInplaceSearching && FOptionsEh.Contains(dghDialogFind) &&
        DBGridEhFindDialogShortCut == DBGridEhIncSearchShortCut) {
      // The second press of a shared short-cut hands the search over to the find dialog.
      StopInplaceSearch();
      ShowFindDialog(String(), IsFindDialogShowAsModal());
    } else {
      StartInplaceSearch(String(), -1, ltdAllEh);
    }
  } else if (SC == DBGridEhFindDialogShortCut && FOptionsEh.Contains(dghDialogFind)) {
    ShowFindDialog(String(), IsFindDialogShowAsModal());
  } else if (SelColumn && SelColumn->CellButtons()->GetButtonByShortCut(SC)) {
    SelColumn->CellButtons()->GetButtonByShortCut(SC)->DoDownUpAction();
    Key = 0;
    return;
  } else if (FInplaceSearching) {
    if (Shift.Empty() && (Key == VK_RETURN || Key == VK_ESCAPE || Key == VK_F2)) {
      StopInplaceSearch();
    } else if (Shift.Empty() && Key == VK_BACK) {
      FInplaceSearchText.chop(FInplaceSearchText.size() > 1 && FInplaceSearchText.back().isLowSurrogate() ? 2 : 1);
      InvalidateRow(Row());
      RestartInplaceSearchTimer();
    } else if (SC == DBGridEhIncSearchNextShortCut) {
      StartInplaceSearch(String(), FInplaceSearchTimeOut, ltdDownEh);
      Key = 0;
      return;
    } else if (SC == DBGridEhIncSearchPriorShortCut) {
      StartInplaceSearch(String(), FInplaceSearchTimeOut, ltdUpEh);
      Key = 0;
      return;
    }
  }
  const bool ShiftSelect = Shift.Contains(ssShift) && FOptions.Contains(dgMultiSelect);
  const bool NoRect = !FAllowedSelections.Contains(gstRectangle);
  if ((GroupingRowsActive() && GroupingKeyDown(Key, Shift)) || TreeNodeKeyDown(Key, Shift)) {
    Key = 0;
    return;
  }

  if (Shift.Contains(ssCtrl)) {
    if (!Shift.Contains(ssShift) &&
        (Key == VK_PRIOR || Key == VK_NEXT || Key == VK_END || Key == VK_HOME || Key == VK_UP || Key == VK_DOWN))
      ClearSelectionIfNeeded();
    switch (Key) {
      case VK_UP:
      case VK_PRIOR: {
        // To the first row on screen (the buffer's first record).
        const Integer ToFirst = ViewScrollMemTable() ? TopRow() - Row() : -DataLink()->ActiveRecord();
        if (ShiftSelect)
          MoveBySelecting(true, ToFirst, false, false);
        else
          MoveBy(ToFirst);
        break;
      }
      case VK_DOWN:
        if (FRowDetailPanel && FRowDetailPanel->Active()) {
          // Into the record's detail panel, when the record has one.
          if (CurrentRowHasDetailPanel(this)) {
            FRowDetailPanel->SetVisible(true);
            RowDetailPanelFocusStep();
          }
          break;
        }
        [[fallthrough]];
      case VK_NEXT: {
        Integer ToLast = 0;
        if (IMemTableEh* MT = ViewScrollMemTable()) {
          const Integer LastRow = std::min(TopRow() + VisibleRowCount(), TopDataOffset() + MT->InstantReadRowCount()) - 1;
          ToLast = std::max<Integer>(0, LastRow - Row());
        } else {
          const Integer D = DataLink()->BufferCount() - DataLink()->ActiveRecord() - 1;
          ToLast = std::min(D, DataLink()->RecordCount() - DataLink()->ActiveRecord() - 1);
        }
        if (ShiftSelect)
          MoveBySelecting(true, ToLast, false, false);
        else
          MoveBy(ToLast);
        break;
      }
      case VK_END:
        if (ShiftSelect)
          MoveBySelecting(true, 1, false, true);
        else
          DS->Last();
        break;
      case VK_HOME:
        if (ShiftSelect)
          MoveBySelecting(true, -1, false, true);
        else
          DS->First();
        break;
      case VK_LEFT: MoveToColumn(0, 1, false); break;
      case VK_RIGHT: MoveToColumn(Columns()->Count() - 1, -1, false); break;
      case VK_INSERT:
      case 'C':
        // The platform's edit actions are not there to take these shortcuts, so the grid takes them itself.
        if (CheckCopyAction() && FEditActions.Contains(geaCopyEh)) CopySelectionToClipboard();
        break;
      case VK_DELETE:
        // Without the delete action or a selection, Ctrl+Delete deletes the current (or the selected) records.
        if (!FEditActions.Contains(geaDeleteEh) || SelectionType() == gstNon)
          DeleteCurrentRecords();
        else if (CheckDeleteAction())
          DeleteSelectionData();
        break;
      case 'A':
        if (Shift != TShiftState{ssCtrl}) break;
        if (CheckSelectAllAction() && FEditActions.Contains(geaSelectAllEh) && FSelection) {
          FSelection->SelectAll();
        } else if (DataLink()->Active() && FAllowedSelections.Contains(gstRecordBookmarks)) {
          FBookmarks->SelectAll();
          Invalidate();
        }
        break;
      case 'V':
        if (FInplaceSearching)
          StartInplaceSearch(Clipboard()->AsText(), FInplaceSearchTimeOut, ltdAllEh);
        else if (CheckPasteAction() && FEditActions.Contains(geaPasteEh))
          PasteFromClipboard();
        break;
      case 'X':
        if (CheckCutAction() && FEditActions.Contains(geaCutEh)) CutSelectionToClipboard();
        break;
      default:
        return;
    }
    Key = 0;
    return;
  }

  switch (Key) {
    case VK_TAB:
      if (Shift.Contains(ssAlt)) return;
      TabStep(!Shift.Contains(ssShift));
      break;
    case VK_RETURN:
      if (!FOptionsEh.Contains(dghEnterAsTab)) return;
      TabStep(!Shift.Contains(ssShift));
      break;
    case VK_ESCAPE: {
      DataLink()->Reset();
      ClearAllSelection();
      if (!FOptions.Contains(dgAlwaysShowEditor)) HideEditor();
      const TGridStateEh GS = GridState();
      if (GS == gsRowSizingEh || GS == gsColSizingEh || GS == gsColMovingEh || FDBGridEhState == dgsColSizing ||
          FDBGridEhState == dgsRowMoving || FDBGridEhState == dgsGroupPanelTitleMoving)
        Perform(WM_CANCELMODE, 0, 0);
      break;
    }
    case VK_PRIOR:
      if (ShiftSelect) {
        MoveBySelecting(true, -VisibleDataRowCount(), NoRect, false);
      } else {
        ClearSelectionIfNeeded();
        MoveBy(-VisibleDataRowCount());
      }
      break;
    case VK_NEXT:
      if (ShiftSelect) {
        MoveBySelecting(true, VisibleDataRowCount(), NoRect, false);
      } else {
        ClearSelectionIfNeeded();
        // An in-memory table that fetches on demand first gets the records of the next page.
        if (auto* MT = dynamic_cast<IMemTableEh*>(DS)) {
          const Integer Page = VisibleDataRowCount();
          const Integer Left = RowCount() - TopRow() - Page;
          if (Left < Page) MT->FetchRecords(Page - Left);
        }
        MoveBy(VisibleDataRowCount());
      }
      break;
    case VK_END:
    case VK_HOME: {
      const bool End = Key == VK_END;
      if (FOptions.Contains(dgRowSelect)) {
        End ? DS->Last() : DS->First();
      } else if (ColCount() == FIndicatorOffset + 1) {
        if (ShiftSelect) {
          MoveBySelecting(true, End ? 1 : -1, false, true);
        } else {
          ClearSelectionIfNeeded();
          End ? DS->Last() : DS->First();
        }
      } else if (End) {
        MoveToColumn(Columns()->Count() - 1, -1, ShiftSelect);
      } else {
        MoveToColumn(0, 1, ShiftSelect);
      }
      break;
    }
    case VK_LEFT:
    case VK_RIGHT: {
      const bool Right = Key == VK_RIGHT;
      if (FOptions.Contains(dgRowSelect)) {
        HorzScrollBarMessage(Right ? SB_LINEDOWN : SB_LINEUP, 0);
      } else if (ShiftSelect) {
        MoveToColumn(SelectedIndex() + (Right ? 1 : -1), Right ? 1 : -1, true);
      } else {
        ClearSelectionIfNeeded();
        MoveToColumn(SelectedIndex() + (Right ? 1 : -1), Right ? 1 : -1, false);
      }
      break;
    }
    case VK_UP:
      PriorRowStep(Shift);
      break;
    case VK_DOWN:
      if (FRowDetailPanel && FRowDetailPanel->Visible())
        RowDetailPanelFocusStep();
      else
        NextRowStep(true, Shift);
      break;
    case VK_INSERT:
      if (Shift.Contains(ssShift)) {
        if (CheckPasteAction() && FEditActions.Contains(geaPasteEh)) PasteFromClipboard();
        break;
      }
      if (CanChangeDataThroughKeys()) {
        ClearSelectionIfNeeded();
        if (FAllowedOperations.Contains(alopInsertEh))
          DataInsert();
        else if (FAllowedOperations.Contains(alopAppendEh))
          DataAppend();
      }
      break;
    case VK_DELETE:
      if (Shift.Contains(ssShift) && CheckCutAction() && FEditActions.Contains(geaCutEh)) CutSelectionToClipboard();
      break;
    case VK_MULTIPLY:
    case VK_ADD:
    case VK_SUBTRACT:
      KeypadExpandStep(Key);
      break;
    case VK_F2:
      SetEditorMode(true);
      break;
    default:
      return;
  }
  Key = 0;
}

void TCustomDBGridEh::KeyPress(Char& Key) {
  if (FOptionsEh.Contains(dghEnterAsTab) && Key == QChar(VK_RETURN)) Key = QChar(VK_TAB);
  if (!FOptions.Contains(dgAlwaysShowEditor) && Key == QChar(VK_RETURN)) PostPendingEdit(DataLink());
  TCustomDBAxisGridEh::KeyPress(Key);
  if (Key.isNull()) return;
  const Integer Sel = SelectedIndex();
  const bool SelReadOnly = Sel >= 0 && Sel < Columns()->Count() && !CanEditAxisBar(Sel);
  bool Wanted = FOptionsEh.Contains(dghPreferIncSearch) ||
                (FOptionsEh.Contains(dghIncSearch) && Columns()->Count() > 0 && SelReadOnly);
  Wanted = Wanted && !FOptions.Contains(dgAlwaysShowEditor) && !EditorVisible();
  if ((Wanted || FInplaceSearching) && Key.unicode() > 31 && DataLink()->Active() &&
      !DataSetEditing(DataLink()->DataSet())) {
    StartInplaceSearch(GetCompleteKeyPress().isEmpty() ? String(Key) : GetCompleteKeyPress(),
                       FInplaceSearching ? FInplaceSearchTimeOut : DBGridEhIncSearchTimeOut, ltdAllEh);
    Key = QChar();
  }
}

void TCustomDBGridEh::KeyUp(Word& Key, TShiftState Shift) {
  if (FSortMarking && Key == VK_CONTROL) {
    FSortMarking = false;
    SortMarkingChanged();
  }
  TCustomDBAxisGridEh::KeyUp(Key, Shift);
}

// Characters: a decimal point typed into a number column becomes the locale's separator; search characters
// go to the incremental search; Space steps a check-box cell; the rest opens the cell editor.
void TCustomDBGridEh::WMCharData(TMessage& Message) {
  TWMKey& Msg = MessageAs<TWMKey>(Message);
  Char Ch(char16_t(Msg.CharCode()));
  const Integer Sel = SelectedIndex();
  TColumnEh* Column = Sel >= 0 && Sel < Columns()->Count() ? Columns()->Items(Sel) : nullptr;
  if (Column && dynamic_cast<TNumericField*>(Column->Field()) && Ch == '.' &&
      FormatSettings.DecimalSeparator != '.') {
    Ch = FormatSettings.DecimalSeparator;
    Message.WParam = WPARAM(Ch.unicode());
  }
  FCompleteKeyPress = String(Ch);
  auto Clear = ScopeGuard([&] { FCompleteKeyPress.clear(); });
  // Typing while the filter row is edited goes to the filter's editor, and only there.
  if (FFilterEditMode && (Ch.unicode() == VK_BACK || Ch.unicode() >= 32)) {
    ForwardCharToFilterEditor(Ch);
    return;
  }
  const TAxisBarEhType T = Column ? Column->GetBarType() : ctCommon;
  if (Ch == ' ' && Column && (T == ctKeyImageList || T == ctCheckboxes) && !FOptions.Contains(dgRowSelect)) {
    Char K = Ch;
    if (OnKeyPress) OnKeyPress(this, K);
    if (K == ' ' && DataLink()->Active() && CanEditAxisBar(Sel))
      Column->SetNextFieldValue(GetKeyState(VK_SHIFT) < 0 ? -1 : 1);
    return;
  }
  if (!DataLink()->Active()) {
    TCustomDBAxisGridEh::WndProc(Message);
    return;
  }
  const bool ColumnEditable = Column && Column->CanModify(false) && FOptions.Contains(dgEditing);
  const bool SearchChar = Ch.unicode() >= 32 || Ch.unicode() == VK_BACK;
  const bool Search = FInplaceSearching || (FOptionsEh.Contains(dghIncSearch) && !ColumnEditable) ||
                      (FOptionsEh.Contains(dghPreferIncSearch) && !FOptions.Contains(dgAlwaysShowEditor) &&
                       !EditorVisible());
  // Keypad characters of an open tree or detail panel open no editor either.
  if ((Search && SearchChar && !DataSetEditing(DataLink()->DataSet())) || TreeNodeCharTaken(Ch)) {
    Char K = Ch;
    if (OnKeyPress) OnKeyPress(this, K);
    if (!K.isNull()) KeyPress(K);
    return;
  }
  // The keypad's tree and detail-panel keys must not open an editor.
  if ((Ch == '*' || Ch == '+' || Ch == '-') &&
      (TreeViewTable() || (FRowDetailPanel && FRowDetailPanel->Active()))) {
    Char K = Ch;
    if (OnKeyPress) OnKeyPress(this, K);
    if (!K.isNull()) KeyPress(K);
    return;
  }
  TCustomDBAxisGridEh::WndProc(Message);
}

LRESULT DBGridEhEditActionMessage(TCustomDBGridEh* Grid, TMessage& Message);  // DBGridEhClipboard.cpp

void TCustomDBGridEh::WndProc(TMessage& Message) {
  // Automatic dragging: the press is handled as a manual-drag press, so that a drag starts only from a cell
  // already selected (the first move after the press starts it) and any other press selects as usual.
  if ((Message.Msg == WM_LBUTTONDOWN || Message.Msg == WM_LBUTTONDBLCLK) && DragMode() == dmAutomatic &&
      !ComponentState().Contains(csDesigning)) {
    SetDragMode(dmManual);
    FAutoDrag = true;
    auto Restore = ScopeGuard([this] {
      FAutoDrag = false;
      SetDragMode(dmAutomatic);
    });
    WndProc(Message);
    return;
  }
  switch (Message.Msg) {
    case WM_CHAR:
      WMCharData(Message);
      return;
    case CM_HINTSHOW:
      CMHintShowData(Message);
      return;
    case WM_NCHITTEST:
      // While a drag holds the capture every point is client: moves and the release beyond the grid reach the
      // mouse handlers, as the platform delivers them to the capturing window.
      TCustomDBAxisGridEh::WndProc(Message);
      if (HandleAllocated() && GetCapture() == Handle()) Message.Result = HTCLIENT;
      return;
    case WM_LBUTTONDBLCLK:
      // A double click on a column's sizing edge fits the column (and the selected ones) to their contents;
      // it is no double click on the grid.
      if (FOptionsEh.Contains(dghDblClickOptimizeColWidth) && !ComponentState().Contains(csDesigning)) {
        const Integer X = GET_X_LPARAM(Message.LParam), Y = GET_Y_LPARAM(Message.LParam);
        TGridStateEh St = gsNormalEh;
        Integer Index = -1, Pos = 0, Ofs = 0;
        CalcSizingState(X, Y, St, Index, Pos, Ofs);
        const Integer D = St == gsColSizingEh ? RawToDataColumn(Index) : -1;
        if (D >= 0 && D < Columns()->Count()) {
          if (CanFocus() && !Focused()) SetFocus();
          OptimizeSelectedColsWidth(Columns()->Items(D), ActualCenter()->ColWidthsOptimizationMaxWaitingTime());
          if (OnMouseDown) OnMouseDown(this, mbLeft, KeysToShiftState(Word(Message.WParam)) + TShiftState{ssDouble}, X, Y);
          Message.Result = 0;
          return;
        }
      }
      break;
    case WM_KILLFOCUS: {
      // Ctrl-marked sort markers apply when the focus leaves for anything but the grid's own editor.
      const HWND To = HWND(Message.WParam);
      const bool ToEditor = InplaceEditor() && InplaceEditor()->HandleAllocated() && To == InplaceEditor()->Handle();
      if (FSortMarking && !ToEditor) {
        FSortMarking = false;
        SortMarkingChanged();
      }
      if (FOptions.Contains(dgRowSelect)) InvalidateRow(Row());
      break;
    }
    case WM_SETFOCUS:
      if (FOptions.Contains(dgRowSelect)) InvalidateRow(Row());
      break;
    case WM_CANCELMODE:
      // Cancelled before the capture's release arrives as a button-up, which would drop the records.
      if (FDBGridEhState == dgsRowMoving) StopDataRowMoving(0, 0, false);
      break;
    case WM_GETDLGCODE:
      TCustomDBAxisGridEh::WndProc(Message);
      if (FOptionsEh.Contains(dghPreferIncSearch)) Message.Result |= DLGC_WANTCHARS;
      return;
    case CM_ACTIONEXECUTE:
    case CM_ACTIONUPDATE:
      Message.Result = DBGridEhEditActionMessage(this, Message);
      return;
    default:
      break;
  }
  TCustomDBAxisGridEh::WndProc(Message);
}

// ---- mouse and wheel ------------------------------------------------------------------------------------------------
void TCustomDBGridEh::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  // A press in the band above the titles belongs to the grouping panel.
  if (FDataGrouping && FDataGrouping->GroupPanelVisible() && Y < OutBoundaryData()->TopIndent()) {
    OutBoundaryMouseDown(Button, Shift, X, Y);
    return;
  }
  FTitleDownColumn = nullptr;
  FAntiSelection = Shift.Contains(ssCtrl) || !FOptionsEh.Contains(dghClearSelection);
  if (GroupingMouseDown(Button, Shift, X, Y)) return;
  if (RowPanelTitleMouseDown(Button, Shift, X, Y)) return;
  const TGridCoord Cell = MouseCoord(X, Y);
  const Integer D = RawToDataColumn(Cell.X);
  // Presses on a row's tree elements and on its detail-panel button are theirs alone.
  FCellTreeElementMouseDown = false;
  if (Button == mbLeft && CheckCellTreeElementClick(X, Y, true)) {
    if (CanFocus() && !Focused() && !ComponentState().Contains(csDesigning)) SetFocus();
    FCellTreeElementMouseDown = true;
    CheckCellTreeElementClick(X, Y, false);
    return;
  }
  if (Button == mbLeft && !Shift.Contains(ssDouble) && RowDetailSignHitTest(X, Y)) {
    if (CanFocus() && !Focused() && !ComponentState().Contains(csDesigning)) SetFocus();
    ToggleRowDetailPanelAt(Cell);
    return;
  }
  if (Button == mbLeft && !Shift.Contains(ssDouble) && StartDataRowMoving(X, Y, true)) {
    if (CanFocus() && !Focused() && !ComponentState().Contains(csDesigning)) SetFocus();
    StartDataRowMoving(X, Y, false);
    return;
  }
  if (Cell.X >= 0 && Cell.X < FIndicatorOffset && Cell.Y == 0 && TitleRowCount() > 0) {
    const TRect R = CellRect(Cell.X, Cell.Y, false);
    ActualCenter()->IndicatorTitleMouseDown(this, Cell, Button, Shift, X - R.Left, Y - R.Top);
  }
  // A press in a title's bottom band of a multi-select grid selects the column; a drag extends the selection.
  if (Button == mbLeft && !Shift.Contains(ssDouble) && D >= 0 && D < Columns()->Count() &&
      FOptions.Contains(dgMultiSelect) && GetHitTestCursor(TPoint(X, Y)) == ColSelectCursor()) {
    if (CanFocus() && !Focused()) SetFocus();
    PostPendingEdit(DataLink());
    TColumnEh* C = Columns()->Items(D);
    FDBGridEhState = dgsColSelecting;
    ControlGridTimer(true, 60);
    if (Shift.Contains(ssShift)) {
      Selection()->Columns()->SelectShift(C);
    } else if (Shift.Contains(ssCtrl)) {
      Selection()->Columns()->InvertSelect(C);
    } else {
      Invalidate();
      Selection()->Columns()->Select(C, false);
    }
    TCustomControlEh::MouseDown(Button, Shift, X, Y);
    return;
  }
  if (Button == mbLeft && Cell.Y >= 0 && Cell.Y < TitleRowCount() && D >= 0 && D < Columns()->Count() &&
      SizingHitTest(X, Y) == gsNormalEh) {
    FTitleDownColumn = Columns()->Items(D);
    FTitleDownIndex = D;
    FTitleDownShift = Shift;
    FDBGridEhState = dgsTitleDown;
  }
  // The filter button in a title opens the column's filter drop-down.
  if (Button == mbLeft && !ComponentState().Contains(csDesigning) && Cell.Y >= 0 && Cell.Y < TitleRowCount() &&
      D >= 0 && D < Columns()->Count() && TitleFilterButtonRect(D).Contains(TPoint(X, Y))) {
    FDBGridEhState = dgsNormal;
    FTitleDownColumn = nullptr;
    FTrackingStateRect = TitleFilterButtonRect(D);
    OpenColumnFilterDropDown(Columns()->Items(D));
    return;
  }
  // A press in the data area ends the filter row's editing.
  if (FFilterEditMode && Cell.Y >= TopDataOffset()) StopFilterEditing();
  // A press in the filter row edits that column's filter (in row-panel mode the column under the point).
  if (Button == mbLeft && SubTitleRowCount() > 0 && Cell.Y >= 0 && CellIsInFilterRow(Cell.Y) && D >= 0 &&
      D < Columns()->Count() && SizingHitTest(X, Y) == gsNormalEh) {
    Integer FD = D;
    if (RowPanelActive()) {
      const TRect CR = CellRect(Cell.X, Cell.Y, false);
      TColumnEh* PC = GetColumnInRowPanelAtPos(TPoint(X - CR.Left, Y - CR.Top), true);
      FD = PC ? PC->Index() : -1;
    }
    if (FD >= 0) {
      if (CanFocus() && !Focused()) SetFocus();
      StartFilterEditing(FD);
      return;
    }
  }
  const bool DataRow = DataLink()->Active() && Cell.X >= 0 && Cell.Y >= TopDataOffset() && Cell.Y < RowCount() &&
                       Cell.Y - TopDataOffset() < ShownRecordCount();
  const bool InIndicator = Cell.X >= 0 && Cell.X < FIndicatorOffset;
  const bool RecordSel = CanSelectType(gstRecordBookmarks) &&
                         (FOptions.Contains(dgRowSelect) || InIndicator || !CanSelectType(gstRectangle));
  if (DataRow && Button == mbLeft && Shift.Contains(ssShift) && RecordSel && Cell.Y != Row() &&
      !Shift.Contains(ssDouble)) {
    // Shift extends the record selection from its anchor to the pressed row.
    if (CanFocus() && !Focused()) SetFocus();
    HideEditor();
    PostPendingEdit(DataLink());
    FSelecting = !FSelectionAnchor.isEmpty() && FBookmarks->Count() > 0;
    FAntiSelection = true;
    MoveBySelecting(true, Cell.Y - Row(), true, false);
    TCustomControlEh::MouseDown(Button, Shift, X, Y);
    return;
  }
  // The cell the rectangle of a Shift press grows from.
  const Integer OldDataCol = SelectedIndex();
  const TBookmark OldBookmark = DataRow ? DataLink()->DataSet()->Bookmark() : TBookmark();
  if (RowPanelDataMouseDown(Button, Shift, X, Y)) return;
  TCustomDBAxisGridEh::MouseDown(Button, Shift, X, Y);
  // A press on a control drawn inside a data cell (a cell button) goes to that control, once the row is current.
  if (Button == mbLeft && Cell.Y >= TopDataOffset() && Cell.Y < RowCount() && D >= 0 && D < Columns()->Count()) {
    const TRect CR = CellRect(Cell.X, Cell.Y, false);
    TInCellPlaceBoxEh* Box = GetInCellPlaceBoxAtPos(Cell.X, Cell.Y, X - CR.Left, Y - CR.Top, nullptr);
    if (auto* C = Box ? dynamic_cast<IInCellControlEh*>(Box->Control()) : nullptr) {
      const TRect B = Box->CtrlClientRect();
      FInCellMouseCell = Cell;
      C->InCellMouseDown(Cell.X, Cell.Y, Y - CR.Top - B.Top, X - CR.Left - B.Left, Shift, Button, Box);
    }
  }
  CheckBoxCellMouseDown(Cell, Button, Shift);
  if (!DataRow || Shift.Contains(ssDouble)) return;
  // The indicator column moves the record too: the base grid does not make it current.
  if (InIndicator && Cell.Y != Row()) MoveBy(Cell.Y - Row());
  // A press on a selected cell of an automatically dragged grid keeps the selection: a move drags it.
  if (FAutoDrag && MouseCapture() && Button == mbLeft && !Shift.Contains(ssShift) &&
      ((D >= 0 && D < Columns()->Count() && DataCellSelected(D, DataLink()->DataSet()->Bookmark())) ||
       (InIndicator && FBookmarks->CurrentRowSelected()))) {
    FSelectedCellPressed = true;
    return;
  }
  // A press on a data cell starts a rectangle that a drag (or a Shift press) spans.
  if (!RecordSel && !InIndicator && D >= 0 && D < Columns()->Count() && !FOptions.Contains(dgRowSelect)) {
    TDataSet* DS = DataLink()->DataSet();
    FTracking = true;
    FDataTracking = true;
    const bool Plain = !Shift.Contains(ssCtrl) && !Shift.Contains(ssShift);
    if (Plain && FOptionsEh.Contains(dghClearSelection) &&
        (Button == mbLeft || !DataCellSelected(D, DS->Bookmark())))
      Selection()->Clear();
    if (Button == mbLeft && CanSelectType(gstRectangle) && !DS->IsEmpty()) {
      TDBGridEhSelectionRect* Rect = Selection()->Rect();
      if (Shift.Contains(ssShift)) {
        if (Selection()->SelectionType() != gstRectangle && !OldBookmark.isEmpty())
          Rect->Select(OldDataCol, OldBookmark, false);
        Rect->Select(SelectedIndex(), DS->Bookmark(), true);
      } else {
        Rect->Select(SelectedIndex(), DS->Bookmark(), false);
      }
      FDBGridEhState = dgsRectSelecting;
    }
    if (Button != mbLeft) FTracking = FDataTracking = false;
  }
  if (RecordSel && Button == mbLeft && !Shift.Contains(ssShift)) {
    FSelecting = false;
    TDataSet* DS = DataLink()->DataSet();
    if (Shift.Contains(ssCtrl) || !FOptionsEh.Contains(dghClearSelection) ||
        FIndicatorOptions.Contains(gioShowRowselCheckboxesEh)) {
      FBookmarks->SetCurrentRowSelected(!FBookmarks->CurrentRowSelected());
    } else {
      FBookmarks->BeginUpdate();
      auto End = ScopeGuard([&] { FBookmarks->EndUpdate(); });
      ClearSelectionIfNeeded();
      FBookmarks->SetCurrentRowSelected(true);
    }
    FSelectionAnchor = DS->Bookmark();
    FSelectionAnchorSelected = !FBookmarks->CurrentRowSelected();
    Invalidate();
    // A drag from here selects (or, from a selected row with Ctrl, unselects) the records it passes.
    if (MouseCapture() && (FOptions.Contains(dgRowSelect) || !CanSelectType(gstRectangle) || InIndicator)) {
      FIndicatorPressed = FTracking = FSelecting = true;
      FAntiSelection = Shift.Contains(ssCtrl) || !FOptionsEh.Contains(dghClearSelection) ||
                       FIndicatorOptions.Contains(gioShowRowselCheckboxesEh);
      FDBGridEhState = dgsRowSelecting;
    }
  }
}

void TCustomDBGridEh::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (FDBGridEhState == dgsGroupPanelTitleMoving) {
    FTitleDownColumn = nullptr;
    auto Base = ScopeGuard([&] { TCustomDBAxisGridEh::MouseUp(Button, Shift, X, Y); });
    StopGroupPanelTitleMoving(X, Y, true);
    return;
  }
  if (FDBGridEhState == dgsRowMoving) {
    StopDataRowMoving(X, Y, Button == mbLeft);
    TCustomDBAxisGridEh::MouseUp(Button, Shift, X, Y);
    return;
  }
  if (FDBGridEhState == dgsGroupPanelTitleDown) {
    FPressed = FPressed && GroupPanelLevelAt(X, Y) == FPressedDataGroupLevelIdx;
    GroupPanelTitleClick();
    TCustomDBAxisGridEh::MouseUp(Button, Shift, X, Y);
    return;
  }
  // A press on the selection that did not become a drag acts as a plain press after all.
  if (FSelectedCellPressed) {
    FSelectedCellPressed = false;
    if (Shift.Contains(ssCtrl) && FOptions.Contains(dgRowSelect))
      FBookmarks->SetCurrentRowSelected(!FBookmarks->CurrentRowSelected());
    else if (FOptionsEh.Contains(dghClearSelection))
      ClearSelectionIfNeeded();
  }
  if (RowPanelMouseUp(Button, Shift, X, Y)) return;
  // Selecting by a drag ends with the release.
  if (FDBGridEhState == dgsColSelecting || FDBGridEhState == dgsRectSelecting ||
      FDBGridEhState == dgsRowSelecting || FDataTracking || FIndicatorPressed) {
    ControlGridTimer(false, 0);
    if (FDBGridEhState == dgsColSelecting || FDBGridEhState == dgsRectSelecting || FDBGridEhState == dgsRowSelecting)
      FDBGridEhState = dgsNormal;
  }
  FTracking = FDataTracking = FIndicatorPressed = false;
  if (FIndicatorTitle && FIndicatorTitle->Down()) {
    FIndicatorTitle->SetDown(false);
    InvalidateCell(0, 0);
  }
  TColumnEh* Down = FDBGridEhState == dgsTitleDown ? FTitleDownColumn : nullptr;
  const Integer DownIndex = FTitleDownIndex;
  const TShiftState DownShift = FTitleDownShift;
  FTitleDownColumn = nullptr;
  if (FDBGridEhState == dgsTitleDown) FDBGridEhState = dgsNormal;
  TCustomDBAxisGridEh::MouseUp(Button, Shift, X, Y);
  CheckBoxCellMouseRelease(Button, Shift, X, Y);
  // The release of a press on an in-cell control: the control clicks when the mouse is still over it.
  if (TInCellPlaceBoxEh* Box = MouseDownInCellPlaceBox()) {
    const TGridCoord Cell = FInCellMouseCell;
    SetMouseDownInCellPlaceBox(nullptr);
    SetPressedCell(TGridCoord{-1, -1});
    if (auto* C = dynamic_cast<IInCellControlEh*>(Box->Control())) {
      const TRect CR = CellRect(Cell.X, Cell.Y, false);
      const TRect B = Box->CtrlClientRect();
      SetMouseDownInCellPlaceBox(Box);
      auto Release = ScopeGuard([this] { SetMouseDownInCellPlaceBox(nullptr); });
      C->InCellMouseUp(Cell.X, Cell.Y, Y - CR.Top - B.Top, X - CR.Left - B.Left, Shift, Button, Box);
    }
    InvalidateCell(Cell.X, Cell.Y);
  }
  if (!Down || Button != mbLeft) return;
  const TGridCoord Cell = MouseCoord(X, Y);
  const Integer D = RawToDataColumn(Cell.X);
  // A title that was dragged to another place is a move, not a click.
  if (Cell.Y >= 0 && Cell.Y < TitleRowCount() && D == DownIndex && D < Columns()->Count() &&
      Columns()->Items(D) == Down) {
    TitleClick(Down);
    TitleClickSorting(Down, DownShift);
  }
}

bool TCustomDBGridEh::LiveColSizing() {
  return GridState() == gsColSizingEh && FOptionsEh.Contains(dghTraceColSizing) && !RowPanelActive() &&
         !ComponentState().Contains(csDesigning) && FSizingIndex >= 0 && FSizingIndex < ColCount();
}

void TCustomDBGridEh::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  FMoveMousePos = TPoint(X, Y);
  if (FDBGridEhState == dgsRowMoving) {
    TrackDataRowMoving(X, Y);
    return;
  }
  if (FSelectedCellPressed) {
    FSelectedCellPressed = false;
    // The mouse has moved since the press: the drag starts at once.
    BeginDrag(true);
    return;
  }
  if (GroupPanelMouseMove(Shift, X, Y)) return;
  if (RowPanelMouseMove(Shift, X, Y)) return;
  if (LiveColSizing()) {
    // The column follows the mouse; the base grid's sizing line is not drawn.
    FSizingPos = FSizingOfs + (UseRightToLeftAlignment() ? ClientWidth() - X : X);
    const TRect R = CellRect(FSizingIndex, 0, false);
    const Integer Left = UseRightToLeftAlignment() ? ClientWidth() - R.Right : R.Left;
    if (!AutoFitColWidths() || FSizingPos < ClientWidth() + FSizingIndex - Columns()->Count())
      ChangeColWidth(FSizingIndex, std::max<Integer>(1, FSizingPos - Left));
    TCustomControlEh::MouseMove(Shift, X, Y);
    return;
  }
  if (FDBGridEhState == dgsColSelecting) {
    const TGridCoord Cell = MouseCoord(X, Y);
    const Integer D = RawToDataColumn(Cell.X);
    const TRect DR = DataRect();
    if (X >= DR.Left && X < DR.Right && Cell.X >= FIndicatorOffset && D >= 0 && D < Columns()->Count())
      Selection()->Columns()->SelectShift(Columns()->Items(D));
    else
      ScrollWhileSelecting(X, Y);
    TCustomControlEh::MouseMove(Shift, X, Y);
    return;
  }
  if (FDataTracking || FIndicatorPressed || FDBGridEhState == dgsRectSelecting) {
    const Integer CX = std::clamp<Integer>(X, 0, std::max<Integer>(0, ClientWidth() - 1));
    const Integer CY = std::clamp<Integer>(Y, 0, std::max<Integer>(0, ClientHeight() - 1));
    const bool Moved = TPoint(X, Y) != FDownMousePos;
    const TRect DR = DataRect();
    const TGridCoord Cell = MouseCoord(CX, CY);
    if (DataLink()->Active()) {
      BeginUpdateLock();
      auto End = ScopeGuard([&] { EndUpdateLock(); });
      if (CY >= DR.Top && CY < DR.Bottom && Cell.Y >= TopDataOffset() && Cell.Y != Row())
        MoveBySelecting(Shift.Contains(ssLeft) && Moved, Cell.Y - Row(), FDBGridEhState != dgsRectSelecting, false);
      const Integer D = RawToDataColumn(Cell.X);
      if (FDataTracking && CX >= DR.Left && CX < DR.Right && D >= 0 && D < Columns()->Count() &&
          D != SelectedIndex())
        MoveToColumn(D, D > SelectedIndex() ? 1 : -1, Shift.Contains(ssLeft) && CanSelectType(gstRectangle));
      if (FDBGridEhState == dgsRectSelecting)
        Selection()->Rect()->Select(SelectedIndex(), DataLink()->DataSet()->Bookmark(), Moved);
    }
    FDownMousePos = TPoint(X, Y);
    FMouseShift = Shift;
    ScrollWhileSelecting(X, Y);
    TCustomControlEh::MouseMove(Shift, X, Y);
    return;
  }
  TCustomDBAxisGridEh::MouseMove(Shift, X, Y);
}

void TCustomDBGridEh::ScrollWhileSelecting(Integer, Integer) {
  const TRect DR = DataRect();
  if (FDBGridEhState == dgsColSelecting) {
    const TPoint P = ScreenToClient(GetCursorPosEh());
    Integer Interval = 0;
    const Integer First = RawToDataColumn(LeftCol());
    const Integer LastFull = RawToDataColumn(std::min(FixedColCount() + HorzAxis()->RolLastFullVisCel(), ColCount() - 1));
    if (P.X >= DR.Right) {
      if (LastFull < Columns()->Count() - 1 && LastFull != First) HorzScrollBarMessage(SB_LINEDOWN, 0);
      const Integer To = RawToDataColumn(std::min(FixedColCount() + HorzAxis()->RolLastFullVisCel(), ColCount() - 1));
      if (To >= 0 && To < Columns()->Count()) Selection()->Columns()->SelectShift(Columns()->Items(To));
      Interval = std::max<Integer>(0, 200 - (P.X - DR.Right) * 10);
    } else if (P.X < DR.Left) {
      const bool ScrolledOut = LeftCol() > FixedColCount();
      if (ScrolledOut) HorzScrollBarMessage(SB_LINEUP, 0);
      const Integer FirstNow = RawToDataColumn(LeftCol());
      const Integer To = LeftCol() > FixedColCount() ? FirstNow - 1 : FirstNow;
      if (To >= 0 && To < Columns()->Count()) Selection()->Columns()->SelectShift(Columns()->Items(To));
      Interval = std::max<Integer>(0, 200 - (DR.Left - P.X) * 10);
    } else {
      return;
    }
    ControlGridTimer(true, Cardinal(Interval));
    return;
  }
  // Beyond the data area the record (and the column) steps towards the mouse, faster the further it is.
  const TPoint P = FDownMousePos;
  Integer VDir = 0, VDist = 0, HDir = 0, HDist = 0;
  if (P.Y < DR.Top) {
    VDir = -1;
    VDist = DR.Top - P.Y;
  } else if (P.Y >= DR.Bottom) {
    VDir = 1;
    VDist = P.Y - DR.Bottom + 1;
  }
  const Integer PX = UseRightToLeftAlignment() ? ClientWidth() - P.X : P.X;
  if (PX < DR.Left) {
    HDir = -1;
    HDist = DR.Left - PX;
  } else if (PX >= DR.Right) {
    HDir = 1;
    HDist = PX - DR.Right + 1;
  }
  const Integer Dist = std::max(VDist, HDist);
  if ((VDir == 0 && HDir == 0) || !DataLink()->Active()) {
    ControlGridTimer(false, 0);
    return;
  }
  {
    BeginUpdateLock();
    auto End = ScopeGuard([&] { EndUpdateLock(); });
    const Integer Step = std::clamp<Integer>(Dist / 6, 1, 8);
    if (VDir != 0 && FDBGridEhState != dgsRectSelecting)
      MoveBySelecting(FMouseShift.Contains(ssLeft), VDir * Step, true, false);
    if (HDir != 0 && FDataTracking) {
      if ((HDir > 0 && LeftCol() + 1 < ColCount()) || (HDir < 0 && LeftCol() > FixedColCount()))
        HorzScrollBarMessage(HDir > 0 ? SB_LINEDOWN : SB_LINEUP, 0);
      if (FDBGridEhState != dgsRowSelecting) MoveToColumn(SelectedIndex() + HDir, HDir, false);
    }
    if (FDBGridEhState == dgsRectSelecting) {
      if (VDir != 0) MoveBy(VDir * Step);
      const Integer Col = HDir < 0 && LeftCol() == FixedColCount() ? 0 : SelectedIndex();
      Selection()->Rect()->Select(Col, DataLink()->DataSet()->Bookmark(), true);
    }
  }
  Invalidate();
  ControlGridTimer(true, Cardinal(std::max<Integer>(0, 200 - Dist * 15)));
}

void TCustomDBGridEh::GridTimerTimer(TObject* Sender) {
  if (FDBGridEhState == dgsRowMoving) {
    TrackDataRowMoving(FMoveMousePos.X, FMoveMousePos.Y);
    return;
  }
  if (FIndicatorPressed || FDataTracking || FDBGridEhState == dgsRectSelecting ||
      FDBGridEhState == dgsColSelecting || FDBGridEhState == dgsRowSelecting) {
    if (!HandleAllocated() || !Showing()) {
      CancelMode();
      return;
    }
    ScrollWhileSelecting(FDownMousePos.X, FDownMousePos.Y);
    return;
  }
  if (RowPanelActive() && GridState() == gsColMovingEh) {
    RowPanelColumnMoving(TShiftState(), FMoveMousePos.X, FMoveMousePos.Y);
    return;
  }
  TCustomDBAxisGridEh::GridTimerTimer(Sender);
}

void TCustomDBGridEh::CancelMode() {
  if (MouseCapture()) SetMouseCapture(false);
  TCustomDBAxisGridEh::CancelMode();
  FTracking = FDataTracking = FIndicatorPressed = false;
  if (FDBGridEhState == dgsColSelecting || FDBGridEhState == dgsRectSelecting ||
      FDBGridEhState == dgsRowSelecting || FDBGridEhState == dgsColSizing) {
    ControlGridTimer(false, 0);
    FDBGridEhState = dgsNormal;
  }
}

void TCustomDBGridEh::CalcSizingState(Integer X, Integer Y, TGridStateEh& State, Integer& SizingIndex,
                                      Integer& SizingPos, Integer& SizingOfs) {
  if (RowPanelActive()) {
    RowPanelSizingState(X, Y, SizingOfs, SizingPos, SizingIndex, State);
    return;
  }
  TCustomDBAxisGridEh::CalcSizingState(X, Y, State, SizingIndex, SizingPos, SizingOfs);
  // Rows size from the indicator only.
  if (State == gsRowSizingEh) {
    Integer IndicatorW = 0;
    for (Integer I = 0; I < FIndicatorOffset; ++I) IndicatorW += ColWidths(I) + GridLineWidth();
    const Integer XX = UseRightToLeftAlignment() ? ClientWidth() - X : X;
    if (XX >= IndicatorW || RowPanelActive()) State = gsNormalEh;
    return;
  }
  // A frozen column's edge wins; a frozen column wider than the client sizes from the client's right edge
  // (where the base test would find the edge of a scrolled column that is not on screen).
  TDBGridEhState Frozen = dgsNormal;
  Integer Ofs = 0, Pos = 0, Index = -1;
  CalcFrozenColSizingState(X, Y, Ofs, Pos, Index, Frozen);
  if (Frozen == dgsColSizing) {
    State = gsColSizingEh;
    SizingIndex = Index;
    SizingPos = Pos;
    SizingOfs = Ofs;
  }
}

void TCustomDBGridEh::CalcFrozenColSizingState(Integer X, Integer Y, Integer& Ofs, Integer& Pos, Integer& Index,
                                               TDBGridEhState& State) {
  State = dgsNormal;
  TGridOptionsEh Allowed = TCustomGridEh::Options();
  if (ComponentState().Contains(csDesigning)) Allowed = Allowed + FDesignOptionsBoost;
  if (!Allowed.Contains(goColSizingEh)) return;
  Integer TitlesEnd = VertAxis()->GridClientStart();
  for (Integer R = 0; R < TopDataOffset(); ++R) TitlesEnd += RowHeights(R) + GridLineWidth();
  if (Y >= TitlesEnd) return;
  const Integer F = GridLineWidth() <= 6 ? (7 - GridLineWidth()) / 2 : 0;
  const Integer Band = std::max<Integer>(GridLineWidth(), 7);
  const Integer XX = UseRightToLeftAlignment() ? ClientWidth() - X : X;
  const Integer ClientBoundary = std::min<Integer>(ClientWidth(), HorzAxis()->GridClientStop());
  Integer Sum = 0;
  for (Integer I = 0; I < FIndicatorOffset; ++I) Sum += ColWidths(I) + GridLineWidth();
  for (Integer I = FIndicatorOffset; I < FixedColCount(); ++I) {
    if (Sum > ClientBoundary) break;
    Sum += ColWidths(I);
    if (XX >= Sum - F && XX <= Sum + Band - F) {
      State = dgsColSizing;
      Pos = Sum;
      Ofs = Sum - XX;
      Index = I;
      return;
    }
    Sum += GridLineWidth();
    // Frozen columns that fill the client size from its right edge as well.
    if (Sum >= ClientBoundary && XX >= ClientBoundary - F && XX < ClientBoundary + Band) {
      State = dgsColSizing;
      Pos = ClientBoundary;
      Ofs = ClientBoundary - XX;
      Index = I;
      return;
    }
  }
}

bool TCustomDBGridEh::IsOverGridSizingSpot(Integer X, Integer Y) {
  if (FDBGridEhState != dgsNormal) return true;
  TDBGridEhState St = dgsNormal;
  Integer Ofs = 0, Pos = 0, Index = -1;
  CalcFrozenColSizingState(X, Y, Ofs, Pos, Index, St);
  return St != dgsNormal;
}

bool TCustomDBGridEh::DesignHitTest(Integer X, Integer Y) {
  return TCustomDBAxisGridEh::DesignHitTest(X, Y) || IsOverGridSizingSpot(X, Y);
}

void TCustomDBGridEh::DrawSizingLine() {
  if (LiveColSizing()) return;
  TCustomDBAxisGridEh::DrawSizingLine();
}

TCursor TCustomDBGridEh::GetHitTestCursor(const TPoint& HitTest) {
  const Integer X = HitTest.X, Y = HitTest.Y;
  const bool Designing = ComponentState().Contains(csDesigning);
  if (GridState() != gsNormalEh || FDBGridEhState == dgsColSizing)
    return FDBGridEhState == dgsColSizing ? TCursor(crHSplit) : TCustomDBAxisGridEh::GetHitTestCursor(HitTest);
  if (Designing || !DataLink()->Active() || !FOptions.Contains(dgMultiSelect) || SizingHitTest(X, Y) != gsNormalEh)
    return TCustomDBAxisGridEh::GetHitTestCursor(HitTest);
  const TGridCoord Cell = MouseCoord(X, Y);
  const Integer D = RawToDataColumn(Cell.X);
  TDataSet* DS = DataLink()->DataSet();
  if (Cell.X >= 0 && Cell.X < FIndicatorOffset && Cell.Y >= TopDataOffset() && Cell.Y < RowCount() &&
      !DS->IsEmpty() && CanSelectType(gstRecordBookmarks) && !FIndicatorOptions.Contains(gioShowRowselCheckboxesEh) &&
      !StartDataRowMoving(X, Y, true))
    return RowSelectCursor(UseRightToLeftAlignment());
  if (Cell.Y == 0 && D >= 0 && D < Columns()->Count() && FOptions.Contains(dgTitles) &&
      !FOptions.Contains(dgRowSelect) && CanSelectType(gstColumns)) {
    const TRect R = CellRect(Cell.X, 0, false);
    // The in-title filter button keeps its own press: the band stops short of it.
    if (Y >= R.Bottom - std::min<Integer>(ColSelectBand, R.Height()) && !TitleFilterButtonRect(D).Contains(HitTest))
      return ColSelectCursor();
  }
  return TCustomDBAxisGridEh::GetHitTestCursor(HitTest);
}

bool TCustomDBGridEh::CanStartColMove(Integer& FromIndex, Integer& ToIndex, const TPoint& P) {
  // With columns selected only a selected column is dragged.
  TDBGridEhSelection* Sel = Selection();
  if (Sel && Sel->SelectionType() == gstColumns && Sel->Columns()->Count() > 0) {
    const Integer D = RawToDataColumn(FromIndex);
    if (D < 0 || D >= Columns()->Count() || Sel->Columns()->IndexOf(Columns()->Items(D)) < 0) return false;
  }
  return TCustomDBAxisGridEh::CanStartColMove(FromIndex, ToIndex, P);
}

void TCustomDBGridEh::DoExit() {
  if (DataLink()->Active()) {
    TDataSet* DS = DataLink()->DataSet();
    try {
      if (FOptions.Contains(dgCancelOnExit) && DS->State() == dsInsert && !DS->Modified() &&
          !DataLink()->IsModified())
        DS->Cancel();
      else
        DataLink()->UpdateRecord();
    } catch (...) {
      SetFocus();
      throw;
    }
  }
  TCustomDBAxisGridEh::DoExit();
}

// Over an in-memory table's rows the wheel scrolls the rows and leaves the current record; with Shift it moves the
// record, by a page with Ctrl as well. Elsewhere it moves the record by one.
bool TCustomDBGridEh::MouseWheelStep(Integer Direction, TShiftState Shift, const TPoint& MousePos) {
  const bool Rows = DataLink()->Active() && ViewScrollMemTable() && UseExtendedScrolling();
  if (Rows && !Shift.Contains(ssShift))
    return Direction > 0 ? TCustomDBAxisGridEh::DoMouseWheelDown(Shift, MousePos)
                         : TCustomDBAxisGridEh::DoMouseWheelUp(Shift, MousePos);
  bool Handled = false;
  if (Direction > 0 && OnMouseWheelDown) OnMouseWheelDown(this, Shift, MousePos, Handled);
  if (Direction < 0 && OnMouseWheelUp) OnMouseWheelUp(this, Shift, MousePos, Handled);
  if (Handled || !DataLink()->Active()) return true;
  MoveBy(Direction * (Rows && Shift.Contains(ssCtrl) ? VisibleDataRowCount() : 1));
  return true;
}

bool TCustomDBGridEh::DoMouseWheelDown(TShiftState Shift, const TPoint& MousePos) {
  return MouseWheelStep(1, Shift, MousePos);
}

bool TCustomDBGridEh::DoMouseWheelUp(TShiftState Shift, const TPoint& MousePos) {
  return MouseWheelStep(-1, Shift, MousePos);
}

// ---- hot tracking ---------------------------------------------------------------------------------------------------
void TCustomDBGridEh::UpdateHotTrack(Integer X, Integer Y) {
  if (LayoutLock() > 0 || UpdateLock() > 0) {
    TCustomDBAxisGridEh::UpdateHotTrack(X, Y);
    return;
  }
  const TGridCoord Old = HotTrackCell();
  FHotTrackAxisBar = nullptr;
  TCustomDBAxisGridEh::UpdateHotTrack(X, Y);
  const TGridCoord New = HotTrackCell();
  const Integer D = RawToDataColumn(New.X);
  const bool DataCell = New.Y >= 0 && D >= 0 && D < Columns()->Count();
  if (DataCell) FHotTrackAxisBar = Columns()->Items(D);
  if (!(Old == New)) {
    const TRect R = DataCell ? CellRect(New.X, New.Y, false) : TRect();
    const Integer Button = DataCell ? GetCellEditButtonAtPos(New, TPoint(X - R.Left, Y - R.Top)) : -1;
    // A sizing or dragging cursor keeps the hot button as it was.
    if (Button != FHotTrackEditButton && Screen->Cursor() == crDefault) {
      FHotTrackEditButton = Button;
      if (DataCell) InvalidateCell(New.X, New.Y);
    }
  }
  // Filter buttons shown only while their row is hot appear and go with the row.
  if (FSTFilter && FSTFilter->Visible() && FSTFilter->FilterButtonDrawTime() == fbdtWhenRowHotEh && Old.Y != New.Y)
    for (Integer R : {Old.Y, New.Y})
      if (R >= 0 && R < TopDataOffset()) InvalidateRow(R);
  const bool IndicatorSideChanged = (Old.X >= 0 && Old.X < FIndicatorOffset) != (New.X >= 0 && New.X < FIndicatorOffset);
  if (FOptionsEh.Contains(dghHotTrack) && (Old.Y != New.Y || IndicatorSideChanged) &&
      (FOptionsEh.Contains(dghRowHighlight) || FOptions.Contains(dgRowSelect))) {
    if (Old.Y >= 0 && Old.Y < RowCount()) InvalidateRow(Old.Y);
    if (New.Y >= 0 && New.Y < RowCount()) InvalidateRow(New.Y);
  }
}

bool TCustomDBGridEh::CanHotTrackCell(Integer ACol, Integer ARow) {
  if (FOptionsEh.Contains(dghHotTrack)) return ACol >= 0 && ARow >= 0;
  // The row of filter buttons: the last title row with the filter in the titles, else the filter row when its
  // buttons show only while hot.
  if (FSTFilter && FSTFilter->Visible() && ACol >= FIndicatorOffset && ARow >= 0 && ARow < TopDataOffset()) {
    if (FSTFilter->Location() == stflInTitleFilterEh && ARow == TitleRowCount() - 1) return true;
    if (FSTFilter->Location() == stflUnderTitleFilterEh && FSTFilter->FilterButtonDrawTime() != fbdtAlwaysEh &&
        CellIsInFilterRow(ARow))
      return true;
  }
  if (ACol >= 0 && ACol < FIndicatorOffset &&
      (FOptions.Contains(dgIndicator) || FOptionsEh.Contains(dghShowRecNo) ||
       FIndicatorOptions.Contains(gioShowRowselCheckboxesEh)))
    return true;
  return TCustomDBAxisGridEh::CanHotTrackCell(ACol, ARow);
}

// ---- column moving ------------------------------------------------------------------------------------------------
void TCustomDBGridEh::ShowMoveLine() {
  if (GridState() != gsColMovingEh || !HandleAllocated()) {
    TCustomDBAxisGridEh::ShowMoveLine();
    return;
  }
  const Integer From = MoveFromIndex(), D = RawToDataColumn(From);
  if (D < 0 || D >= Columns()->Count()) return;
  const TRect Source = CellRect(From, 0, false);
  // The drop place: the left edge of the target column, or the right edge past the last one.
  const Integer To = std::min(MoveToIndex(), ColCount() - 1);
  const TRect T = CellRect(To, 0, false);
  const Integer DropX = MoveToIndex() > To ? T.Right : T.Left - 1;
  const TPoint Pos = ClientToScreen(TPoint(FMouseMovePos.X - FMoveFromCellOriginDistance, Source.Top));
  const Integer MovePoint = ClientToScreen(TPoint(DropX, 0)).X;
  TDBGridTitleDragWin* W = TDBGridTitleDragWin::GetTitleDragWin();
  TColumnTitleEh* Title = Columns()->Items(D)->Title();
  if (!FTitleDragShown || !W->Visible()) {
    FTitleDragShown = true;
    const TRect SourceScreen(ClientToScreen(Source.TopLeft()), ClientToScreen(Source.BottomRight()));
    W->StartShowAnimated(Title, SourceScreen, Pos, Source.Width(), Source.Height(), MovePoint, 4);
  } else {
    W->SetBounds(Pos.X, Pos.Y, Source.Width(), Source.Height(), MovePoint, 4);
  }
}

void TCustomDBGridEh::HideMoveLine() {
  if (!FTitleDragShown) {
    TCustomDBAxisGridEh::HideMoveLine();
    return;
  }
  FTitleDragShown = false;
  TDBGridTitleDragWin* W = TDBGridTitleDragWin::GetTitleDragWin();
  if (!W->Visible()) return;
  const Integer To = std::min(std::max(MoveToIndex(), 0), ColCount() - 1);
  const TRect T = CellRect(To, 0, false);
  W->HideAnimated(TRect(ClientToScreen(T.TopLeft()), ClientToScreen(T.BottomRight())));
}

// ---- hints ----------------------------------------------------------------------------------------------------------
String TCustomDBGridEh::TitleHintText(const TGridCoord& Cell, TRect& R) {
  const Integer D = RawToDataColumn(Cell.X);
  if (Cell.Y != 0 || !FOptions.Contains(dgTitles) || D < 0 || D >= Columns()->Count()) return String();
  TColumnEh* Column = Columns()->Items(D);
  TColumnTitleEh* Title = Column->Title();
  if (!Title->ToolTips()) return String();
  R = CellRect(Cell.X, Cell.Y, false);
  const Integer Right = R.Left + Column->Width();
  const bool Centred = Title->Alignment() == taCenter;
  R.Right = std::min(R.Right, Right) - (Centred ? 0 : FOptionsEh.Contains(dghFixed3D) ? 2 : 3);
  R.Left += Title->ImageAreaWidth();
  const Integer Marker = Title->GetSortMarkingWidth();
  if (Marker > 2) R.Right -= Marker - 2;
  const String Text = Title->Caption();
  TCanvas* C = Canvas();
  C->Font()->Assign(Title->Font());
  const bool Wrap = TitleLines() != 0;
  TRect Need(0, 0, std::max<Integer>(1, R.Width() - 4), 0);
  DrawText(C->Handle(), Text, -1, &Need, DT_CALCRECT | DT_NOPREFIX | (Wrap ? DT_WORDBREAK : DT_SINGLELINE));
  const bool Fits = Need.Width() <= R.Width() - 4 && Need.Height() <= R.Height();
  if (Fits && !(Title->Alignment() == taRightJustify && R.Right < Right - 2)) return String();
  return Text;
}

void TCustomDBGridEh::CMHintShowData(TMessage& Message) {
  TCustomDBAxisGridEh::WndProc(Message);
  if (Message.Result != 0) return;
  THintInfo* Info = MessageAs<TCMHintShow>(Message).HintInfo();
  if (!Info) return;
  const TGridCoord Cell = MouseCoord(Info->CursorPos.X, Info->CursorPos.Y);
  const Integer D = RawToDataColumn(Cell.X);
  if (Cell.Y != 0 || D < 0 || D >= Columns()->Count()) return;
  TColumnTitleEh* Title = Columns()->Items(D)->Title();
  if (!Title->Hint().isEmpty()) {
    Info->HintStr = GetShortHint(Title->Hint());
    Info->CursorRect = CellRect(Cell.X, Cell.Y, false);
    return;
  }
  if (GetCapture() != nullptr || GetKeyState(VK_CONTROL) < 0) {
    Info->HintStr.clear();
    return;
  }
  TRect R;
  const String Text = TitleHintText(Cell, R);
  if (!Title->ToolTips()) return;
  Info->HintStr = Text;
  Info->CursorRect = R;
  Info->HintPos = ClientToScreen(TPoint(R.Left - 1, R.Top - (Flat() ? 2 : 1)));
  Info->HintWindowClass = THintWindowEh::StaticClass();
  Info->HintData = Title->Font();
}
