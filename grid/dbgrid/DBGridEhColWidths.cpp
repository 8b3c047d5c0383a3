// Fitting column widths to their contents: the title, every record's cell text (or image or check box) and
// the footers, each column growing or shrinking to the widest of them within its MaxWidth. A double click on
// a title's right border and the column's OptimizeWidth come here.
#include <algorithm>

#include "framework/rtl/ScopeGuard.h"
#include "framework/rtl/WinApi.h"
#include "grid/dbgrid/DBGridEh.h"
#include "grid/dbgrid/DBGridEhFilter.h"

namespace {
// A MaxWidth of 0 means no limit. With MaxWidth 100 a width of 130 becomes 100, and with 0 it
// stays 130.
Integer CappedWidth(TColumnEh* C, Integer W) { return C->MaxWidth() != 0 ? std::min(W, C->MaxWidth()) : W; }

// A column without a limit never counts as full, so it is measured on every record visited.
bool AtMax(TColumnEh* C, Integer W) { return C->MaxWidth() != 0 && W >= C->MaxWidth(); }

// Text width in the canvas's font; Wrap measures inside Limit pixels.
Integer TextExtent(TCanvas* Canvas, const String& Text, bool Wrap, Integer Limit, Integer* Height = nullptr) {
  // The lower bound of 1 keeps the wrapping rectangle valid when the limit is zero or negative, as
  // it can be for a column narrower than its margin.
  TRect R(0, 0, Wrap ? std::max<Integer>(1, Limit) : 0, 0);
  // DT_CALCRECT only measures and draws nothing. DT_NOPREFIX makes an ampersand count as an
  // ordinary character.
  DrawText(Canvas->Handle(), Text, -1, &R, DT_CALCRECT | DT_NOPREFIX | (Wrap ? DT_WORDBREAK : DT_SINGLELINE));
  if (Height) *Height = R.Height();
  return R.Width();
}
}  // namespace

Integer TCustomDBGridEh::OptimizedTitleWidth(TColumnEh* Column) {
  TColumnTitleEh* Title = Column->Title();
  // The margin is 5 pixels unless there is a sort marker to fit: a marker 8 pixels wide gives 8 +
  // 3 = 11.
  Integer M = 5;
  if (const Integer SW = Title->GetSortMarkingWidth(); SW >= 3) M = SW + 3;
  TCanvas* C = LayoutCanvas();
  const bool Image = TitleParams() && TitleParams()->Images() && Title->ImageIndex() != -1;
  const Integer ImageW = Image ? TitleParams()->Images()->Width() : 0;
  if (Image && !Title->ShowImageAndText()) return M + ImageW;
  C->Font()->Assign(Title->Font());
  const bool Wrap = UseMultiTitle() || TitleHeight() != 0 || TitleLines() != 0;
  Integer W = M;
  // For a vertical title the height of the text line is what takes up column width, so the
  // measured height is added instead of the width.
  if (Title->Orientation() == tohVertical) {
    Integer H = 0;
    TextExtent(C, Title->Caption(), false, 0, &H);
    W += H;
  } else {
    W += TextExtent(C, Title->Caption(), Wrap, Column->Width() - M);
  }
  // Adds a second margin between text and image: margin 5, text 40 and image 16 give 5 + 40 + 5 +
  // 16 = 66.
  if (Image) W += M + ImageW;
  return W;
}

// Measures the cell of the dataset's current record, so the caller has to position the dataset
// first. The result is not limited to MaxWidth; OptimizeColsWidth does that.
Integer TCustomDBGridEh::OptimizedCellWidth(TColumnEh* Column) {
  Integer W = Column->Alignment() == taLeftJustify ? 5 : 6;
  if (Column->AlwaysShowEditButton()) W += Column->EditButtonsWidth();
  // The first visible column also holds the tree elements and the row detail button area, so it
  // alone gets their width.
  if (VisibleColumns()->Count() > 0 && VisibleColumns()->Items(0) == Column) {
    W += GetCellTreeElmentsAreaWidth();
    if (RowDetailPanel()->Active()) W += 18;
  }
  if (Column->ImageList() && Column->ShowImageAndText()) W += Column->ImageList()->Width() + 4;
  const TAxisBarEhType T = Column->GetBarType();
  if (T == ctKeyImageList) return W + (Column->ImageList() ? Column->ImageList()->Width() : 0);
  if (T == ctCheckboxes) return W + DefaultCheckBoxWidth;
  TColCellParamsEh* P = GetColCellParamsEh();
  // The parameters are built in layers: the column's values, then the grid's event, then the
  // column's own step. The text and font are read only afterwards, because each layer may change
  // them. Back and State are local copies, as colour and state do not affect the width.
  Column->FillColCellParams(P);
  TColor Back = P->Background();
  TGridDrawState State = P->FState;
  if (OnGetCellParams) OnGetCellParams(this, Column, P->Font(), Back, State);
  Column->GetColCellParams(false, P);
  TCanvas* C = LayoutCanvas();
  C->Font()->Assign(P->Font());
  return W + TextExtent(C, P->FText, false, 0);
}

void TCustomDBGridEh::OptimizeColsWidth(TColumnsEhList* ColumnsList, Integer CheckRowCount, Integer MaxWaitingTime) {
  const Integer N = ColumnsList ? ColumnsList->Count() : 0;
  if (N == 0 || !DataLink()->Active()) return;
  std::vector<Integer> Widths(size_t(N), 0);
  auto Col = [&](Integer I) { return ColumnsList->Items(I); };
  if (FOptions.Contains(dgTitles))
    for (Integer I = 0; I < N; ++I) Widths[size_t(I)] = OptimizedTitleWidth(Col(I));
  // Titles are capped before the records are read, so a column whose title already fills MaxWidth
  // is skipped in the loop. Widths start from the title, or from 0 without titles, and not from
  // the current width, which is what lets a column shrink.
  for (Integer I = 0; I < N; ++I) Widths[size_t(I)] = CappedWidth(Col(I), Widths[size_t(I)]);

  TDataSet* DS = DataLink()->DataSet();
  SaveBookmark();
  const TBookmark Current = DS->Bookmark();
  DS->DisableControls();
  bool Locked = false;
  // Runs after the widths are set or when something raises. Locked makes sure EndLayout is called
  // only if BeginLayout was, and the layout is closed before the controls are enabled again.
  auto Restore = ScopeGuard([&] {
    if (Locked) EndLayout();
    DS->EnableControls();
  });
  {
    // The position comes back also when a cell's text raises: the view as it was, and the same record.
    auto Back = ScopeGuard([&] {
      RestoreBookmark();
      // The second move is made only if the bookmark still exists and RestoreBookmark ended on
      // another record.
      if (!Current.isEmpty() && DS->BookmarkValid(Current) && DS->CompareBookmarks(DS->Bookmark(), Current) != 0)
        DS->GotoBookmark(Current);
    });
    DS->First();
    const Integer Count = DS->RecordCount();
    const DWORD Start = MaxWaitingTime >= 1 ? GetTickCount() : 0;
    Integer RecNo = 0;
    while (!DS->Eof()) {
      ++RecNo;
      bool AllAtMax = true;
      for (Integer I = 0; I < N; ++I) {
        Integer& W = Widths[size_t(I)];
        // Widths only grow inside this loop, so a column at its maximum needs no further
        // measuring.
        if (AtMax(Col(I), W)) continue;
        W = CappedWidth(Col(I), std::max(W, OptimizedCellWidth(Col(I))));
        if (!AtMax(Col(I), W)) AllAtMax = false;
      }
      // Four conditions end the scan, all tested after a record has been measured, so at least one
      // record counts unless the dataset is empty. A negative CheckRowCount sets no row limit,
      // while 0 stops after the first record. A MaxWaitingTime of 0 or less sets no time limit.
      // The unsigned subtraction stays correct when the tick counter wraps round.
      if (AllAtMax || (CheckRowCount >= 0 && RecNo >= CheckRowCount) || (DS->IsSequenced() && RecNo >= Count) ||
          (MaxWaitingTime > 0 && GetTickCount() - Start > DWORD(MaxWaitingTime)))
        break;
      DS->Next();
    }
  }
  if (!AutoFitColWidths()) {
    BeginLayout();
    Locked = true;
  }
  TCanvas* C = LayoutCanvas();
  for (Integer I = 0; I < N; ++I) {
    TColumnEh* Column = Col(I);
    for (Integer F = 0; F < FooterRowCount(); ++F) {
      TColumnFooterEh* Footer = Column->UsedFooter(F);
      if (!Footer) continue;
      C->Font()->Assign(Footer->Font());
      const bool Wrap = Footer->WordWrap() && AllowWordWrap();
      // The padding matches that of the cells: a 60 pixel footer text needs 65 in a left-aligned
      // column and 66 otherwise. Wrapped text is measured within the column's present width.
      const Integer FW = TextExtent(C, GetFooterValue(F, Column), Wrap, Column->Width()) +
                         (Column->Alignment() == taLeftJustify ? 5 : 6);
      Widths[size_t(I)] = std::max(Widths[size_t(I)], FW);
    }
  }
  // Widths are assigned only after all measuring is done, because wrapped titles and footers are
  // measured against the old column width.
  for (Integer I = 0; I < N; ++I) Col(I)->SetWidth(Widths[size_t(I)]);
}

void TCustomDBGridEh::OptimizeAllColsWidth(Integer CheckRowCount, Integer MaxWaitingTime) {
  TColumnsEhList List;
  for (Integer I = 0; I < Columns()->Count(); ++I) List.Add(Columns()->Items(I));
  OptimizeColsWidth(&List, CheckRowCount, MaxWaitingTime);
}

// Fits the given column plus the others covered by a column or full selection; other selection
// types add nothing. The given column is skipped when the rest are added, so it is not measured
// twice. The -1 lifts the row limit, leaving MaxWaitingTime to bound the scan.
void TCustomDBGridEh::OptimizeSelectedColsWidth(TColumnEh* Column, Integer MaxWaitingTime) {
  TColumnsEhList List;
  if (Column) List.Add(Column);
  const TDBGridEhSelectionType T = Selection()->SelectionType();
  if (T == gstColumns) {
    for (Integer I = 0; I < Selection()->Columns()->Count(); ++I)
      if (Selection()->Columns()->Items(I) != Column) List.Add(Selection()->Columns()->Items(I));
  } else if (T == gstAll) {
    for (Integer I = 0; I < Columns()->Count(); ++I)
      if (Columns()->Items(I) != Column) List.Add(Columns()->Items(I));
  }
  OptimizeColsWidth(&List, -1, MaxWaitingTime);
}
