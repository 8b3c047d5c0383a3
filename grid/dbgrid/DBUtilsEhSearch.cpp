// The grid's standard text search (the find dialog and the search panel reach it through the grid's centre)
// and the string routines the grid tools call through replaceable hooks.
#include <vector>

#include "framework/controls/Messages.h"
#include "framework/rtl/ScopeGuard.h"
#include "grid/base/GridLibVCL.h"
#include "grid/dbgrid/DBGridEh.h"
#include "grid/dbgrid/DBUtilsEh.h"

// ---- string hooks -------------------------------------------------------------------------------------------

namespace {
Integer DefaultCompareText(const String& S1, const String& S2) { return AnsiCompareText(S1, S2); }
Integer DefaultPosText(const String& SubStr, const String& S, Integer Offset) { return Pos(SubStr, S, Offset); }
String Normalized(const String& S) { return NormalizeTextHookEh ? NormalizeTextHookEh(S) : S; }
}  // namespace

TCompareTextProcEh CompareTextHookEh = &DefaultCompareText;
TPosTextProcEh PosTextHookEh = &DefaultPosText;
TNormalizeTextProcEh NormalizeTextHookEh = nullptr;

Integer CompareTextEh(const String& S1, const String& S2) {
  return (CompareTextHookEh ? CompareTextHookEh : &DefaultCompareText)(Normalized(S1), Normalized(S2));
}

Integer FindTextEh(const String& SubStr, const String& S, bool CaseInsensitive, Integer StartPos, bool WholeWords) {
  TFindTextPosProcEh Find = FindTextPosHookEh ? FindTextPosHookEh : &FindTextPosEh;
  return Find(Normalized(SubStr), Normalized(S), CaseInsensitive, StartPos, WholeWords);
}

Integer PosTextEh(const String& SubStr, const String& S, Integer Offset) {
  return (PosTextHookEh ? PosTextHookEh : &DefaultPosText)(Normalized(SubStr), Normalized(S), Offset);
}

// ---- SearchGridText -----------------------------------------------------------------------------------------

namespace {

// Where the search moves between records: the whole data set, the selected bookmarks, or a rectangle's rows.
class TSearchRange {
 public:
  TSearchRange(TCustomDBGridEh* Grid, TDataSet* DS, bool InsideSelection) : FGrid(Grid), FDS(DS) {
    if (!InsideSelection) return;
    TDBGridEhSelection* Sel = Grid->Selection();
    if (Sel->SelectionType() == gstRecordBookmarks && Grid->SelectedRows()->Count() > 0) {
      FKind = Bookmarks;
      Grid->SelectedRows()->Refresh(true);
    } else if (Sel->SelectionType() == gstRectangle) {
      FKind = Rectangle;
      FTop = Sel->Rect()->TopRow();
      FBottom = Sel->Rect()->BottomRow();
    }
  }

  // Puts the data set on the first (or last) record of the range; False for an empty range.
  bool GoEnd(bool First) {
    switch (FKind) {
      case Bookmarks: {
        TBookmarkListEh* L = FGrid->SelectedRows();
        if (L->Count() == 0) return false;
        FIndex = First ? 0 : L->Count() - 1;
        FDS->SetBookmark(L->Items(FIndex));
        return true;
      }
      case Rectangle:
        FDS->SetBookmark(First ? FTop : FBottom);
        return true;
      default:
        if (First)
          FDS->First();
        else
          FDS->Last();
        return !FDS->IsEmpty();
    }
  }

  // The next (Forward) or previous record; False past the range's end.
  bool Step(bool Forward) {
    switch (FKind) {
      case Bookmarks: {
        TBookmarkListEh* L = FGrid->SelectedRows();
        FIndex += Forward ? 1 : -1;
        if (FIndex < 0 || FIndex >= L->Count()) return false;
        FDS->SetBookmark(L->Items(FIndex));
        return true;
      }
      case Rectangle: {
        if (FDS->CompareBookmarks(FDS->Bookmark(), Forward ? FBottom : FTop) == 0) return false;
        return FDS->MoveBy(Forward ? 1 : -1) != 0;
      }
      default:
        return FDS->MoveBy(Forward ? 1 : -1) != 0;
    }
  }

  // Inside a record selection, a current record that is not selected becomes the first selected one.
  void EnterSelection() {
    if (FKind != Bookmarks) return;
    TBookmarkListEh* L = FGrid->SelectedRows();
    FIndex = L->IndexOf(FDS->Bookmark());
    if (FIndex < 0) GoEnd(true);
  }

 private:
  enum { Whole, Bookmarks, Rectangle } FKind = Whole;
  TCustomDBGridEh* FGrid;
  TDataSet* FDS;
  TBookmark FTop, FBottom;
  Integer FIndex = 0;
};

std::vector<TColumnEh*> SearchColumns(TCustomDBGridEh* Grid, const String& FieldName,
                                      const TLocateTextOptionsEh& Options) {
  std::vector<TColumnEh*> Cols;
  TDBGridEhCenter* Center = Grid->ActualCenter();
  auto Readable = [&](TColumnEh* C) { return Center->CanColumnValueReadAsText(Grid, C); };
  if (!FieldName.isEmpty()) {
    if (TColumnEh* C = Grid->FindFieldColumn(FieldName)) Cols.push_back(C);
    return Cols;
  }
  TDBGridEhSelection* Sel = Grid->Selection();
  if (Options.Contains(ltoInsideSelectionEh) && Sel->SelectionType() == gstColumns) {
    for (Integer I = 0; I < Sel->Columns()->Count(); ++I)
      if (Readable(Sel->Columns()->Items(I))) Cols.push_back(Sel->Columns()->Items(I));
  } else if (Options.Contains(ltoInsideSelectionEh) && Sel->SelectionType() == gstRectangle) {
    const Integer L = Sel->Rect()->LeftCol(), R = Sel->Rect()->RightCol();
    for (Integer I = 0; I < Grid->VisibleColumns()->Count(); ++I) {
      TColumnEh* C = Grid->VisibleColumns()->Items(I);
      if (C->Index() >= L && C->Index() <= R && Readable(C)) Cols.push_back(C);
    }
  } else if (Options.Contains(ltoAllFieldsEh)) {
    for (Integer I = 0; I < Grid->VisibleColumns()->Count(); ++I)
      if (Readable(Grid->VisibleColumns()->Items(I))) Cols.push_back(Grid->VisibleColumns()->Items(I));
  } else {
    const Integer Sel = Grid->SelectedIndex();
    if (Sel >= 0 && Sel < Grid->Columns()->Count()) Cols.push_back(Grid->Columns()->Items(Sel));
  }
  return Cols;
}

bool CellMatches(const String& Cell, const String& Text, const TLocateTextOptionsEh& Options,
                 TLocateTextMatchingEh Matching) {
  if (Options.Contains(ltoWholeWordsEh) && Matching == ltmAnyPartEh) return FindTextEh(Text, Cell, true, 1, true) > 0;
  const Qt::CaseSensitivity Cs = Options.Contains(ltoCaseInsensitiveEh) ? Qt::CaseInsensitive : Qt::CaseSensitive;
  switch (Matching) {
    case ltmWholeEh: return Cell.compare(Text, Cs) == 0;
    case ltmFromBegingEh: return Cell.startsWith(Text, Cs);
    default: return Cell.contains(Text, Cs);
  }
}

// A key press the user made while the search ran: Esc (taken from the queue) or, with StopKey, any key.
bool StopRequested(TCustomDBGridEh* Grid, const TLocateTextOptionsEh& Options) {
  if (Options.Contains(ltoStopOnEscapeEh) && Grid->HandleAllocated()) {
    TMsg Msg;
    if (PeekMessage(&Msg, Grid->Handle(), WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE) && Msg.wParam == VK_ESCAPE) {
      PeekMessage(&Msg, Grid->Handle(), WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE);
      return true;
    }
  }
  if (Options.Contains(ltoStopKeyMessageEh)) {
    TMsg Msg;
    if (PeekMessage(&Msg, GetFocus(), WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE)) return true;
    if (GetQueueStatus(QS_KEY) & QS_KEY) return true;
  }
  return false;
}

// Asking the window system for waiting input costs an event-loop pass; every record would make a long
// search crawl, so the queue is looked at every few record moves.
constexpr Integer KeyCheckInterval = 64;

}  // namespace

bool SearchGridText(TCustomDBGridEh* Grid, const String& FieldName, const String& Text,
                    const TLocateTextOptionsEh& Options, TLocateTextDirectionEh Direction,
                    TLocateTextMatchingEh Matching, Integer TimeOut, const TLocateTextCheckValueEventEh& OnCompare) {
  if (!Grid || !Grid->DataSource() || !Grid->DataSource()->DataSet()) return false;
  TDataSet* DS = Grid->DataSource()->DataSet();
  if (!DS->Active() || DS->IsEmpty()) return false;
  const std::vector<TColumnEh*> Cols = SearchColumns(Grid, FieldName, Options);
  if (Cols.empty()) return false;
  const Integer Last = Integer(Cols.size()) - 1;

  const bool PanelActive = Grid->SearchPanelActive();
  TColumnEh* Current = nullptr;
  if (PanelActive) {
    const Integer F = Grid->SearchPanelFoundColumnIndex();
    if (F >= 0 && F < Grid->Columns()->Count()) Current = Grid->Columns()->Items(F);
  } else if (Grid->SelectedIndex() >= 0 && Grid->SelectedIndex() < Grid->Columns()->Count()) {
    Current = Grid->Columns()->Items(Grid->SelectedIndex());
  }
  Integer Col = 0;
  for (Integer I = 0; I <= Last; ++I)
    if (Cols[size_t(I)] == Current) Col = I;
  if (!PanelActive && Grid->Options().Contains(dgRowSelect) && FieldName.isEmpty()) Col = 0;

  const bool AllFields = Options.Contains(ltoAllFieldsEh);
  const bool Forward = Direction != ltdUpEh;
  const Int64 Start = GetTickCountEh();
  bool Found = false;
  Grid->SaveBookmark();
  DS->DisableControls();
  {
    auto Enable = ScopeGuard([&] { DS->EnableControls(); });
    TSearchRange Range(Grid, DS, Options.Contains(ltoInsideSelectionEh));
    Range.EnterSelection();
    Integer Wraps = 0, Moves = 0;
    bool Stop = false;

    // One record move (or the wrap to the other end); False ends the search.
    // Past the range's end the search starts over from the other end once, when the caller asks for it.
    const bool Restart = Options.Contains(ltoRestartAfterLastHitEh) || Direction == ltdAllEh;
    auto MoveRecord = [&](bool FirstEnd) {
      if (!Range.Step(Forward)) {
        if (!Restart || ++Wraps > 1 || !Range.GoEnd(FirstEnd)) return false;
      }
      if (++Moves % KeyCheckInterval == 0 && StopRequested(Grid, Options)) return false;
      if (TimeOut > 0 && GetTickCountEh() - Start > TimeOut) return false;
      return true;
    };
    // Steps one cell: along the columns with "all fields", else one record.
    auto StepCell = [&] {
      if (AllFields) {
        Col += Forward ? 1 : -1;
        if (Col >= 0 && Col <= Last) return true;
        Col = Forward ? 0 : Last;
      }
      return MoveRecord(Forward);
    };

    if (Direction == ltdAllEh) {
      // The whole range from its start; without "ignore the current position" from the current cell on,
      // round to where it began.
      if (Options.Contains(ltoIgnoteCurrentPosEh)) {
        Stop = !Range.GoEnd(true);
        Col = 0;
      }
    } else {
      Stop = !StepCell();
    }
    while (!Stop && !Found) {
      TColumnEh* C = Cols[size_t(Col)];
      if (OnCompare) {
        OnCompare(C, Found);
      } else {
        const String Cell = Options.Contains(ltoMatchFormatEh) ? C->DisplayText() : C->EditText();
        Found = CellMatches(Cell, Text, Options, Matching);
      }
      if (Found) {
        if (PanelActive)
          Grid->SetSearchPanelFoundColumn(C->Index());
        else
          Grid->SetSelectedIndex(C->Index());
        break;
      }
      if (!AllFields) {
        // Only the one current column is searched per record.
        Stop = !MoveRecord(Forward);
      } else {
        Stop = !StepCell();
      }
    }
  }
  if (!Found) {
    try {
      Grid->RestoreBookmark();
    } catch (const EDatabaseError&) {
      // The position could not be put back; the search result stands.
    }
  }
  return Found;
}
