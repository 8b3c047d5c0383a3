// The data grid's edit actions: the checks that say whether copy, paste, cut, delete and select all may run,
// and the work on the current selection: copying its cells to the clipboard as tab-separated text and as
// "Csv", pasting text from the current cell on, and deleting the selected records or clearing the selected
// cells after the confirmation.
#include <algorithm>

#include "framework/controls/Dialogs.h"
#include "framework/db/DBConsts.h"
#include "framework/graphics/Clipbrd.h"
#include "framework/rtl/ScopeGuard.h"
#include "grid/DBGridEh.h"
#include "grid/GridLibLangConsts.h"

namespace {
// The cells of a selection: its columns (visible ones, in grid order) and its records (bookmarks, in
// data-set order).
struct TSelectedCells {
  std::vector<TColumnEh*> Columns;
  std::vector<TBookmark> Rows;
};

TSelectedCells CollectCells(TCustomDBGridEh* G) {
  TSelectedCells R;
  TDataSet* DS = G->DataLink()->DataSet();
  TDBGridEhSelection* Sel = G->Selection();
  TDBGridColumnsEh* Cols = G->Columns();
  auto AllVisible = [&] {
    for (Integer I = 0; I < Cols->Count(); ++I)
      if (Cols->Items(I)->Visible()) R.Columns.push_back(Cols->Items(I));
  };
  auto AllRows = [&] {
    DS->First();
    while (!DS->Eof()) {
      R.Rows.push_back(DS->GetBookmark());
      DS->Next();
    }
  };
  switch (Sel->SelectionType()) {
    case gstRecordBookmarks:
      AllVisible();
      for (Integer I = 0; I < Sel->Rows()->Count(); ++I) R.Rows.push_back(Sel->Rows()->Items(I));
      break;
    case gstRectangle: {
      for (Integer I = Sel->Rect()->LeftCol(); I <= Sel->Rect()->RightCol() && I < Cols->Count(); ++I)
        if (I >= 0 && Cols->Items(I)->Visible()) R.Columns.push_back(Cols->Items(I));
      const TBookmark Bottom = Sel->Rect()->BottomRow();
      DS->GotoBookmark(Sel->Rect()->TopRow());
      while (!DS->Eof()) {
        const TBookmark B = DS->GetBookmark();
        R.Rows.push_back(B);
        if (DS->CompareBookmarks(B, Bottom) >= 0) break;
        DS->Next();
      }
      break;
    }
    case gstColumns:
      for (Integer I = 0; I < Sel->Columns()->Count(); ++I)
        if (Sel->Columns()->Items(I)->Visible()) R.Columns.push_back(Sel->Columns()->Items(I));
      AllRows();
      break;
    case gstAll:
      AllVisible();
      AllRows();
      break;
    case gstNon:
      if (G->SelectedIndex() >= 0 && G->SelectedIndex() < Cols->Count())
        R.Columns.push_back(Cols->Items(G->SelectedIndex()));
      R.Rows.push_back(DS->GetBookmark());
      break;
  }
  return R;
}

String CsvCell(const String& S) {
  if (!S.contains(',') && !S.contains('"') && !S.contains('\n') && !S.contains('\r')) return S;
  return '"' + String(S).replace("\"", "\"\"") + '"';
}
}  // namespace

// ---- checks -----------------------------------------------------------------------------------------------------
bool TCustomDBGridEh::CheckCopyAction() { return DataLink()->Active(); }

bool TCustomDBGridEh::CheckPasteAction() {
  if (!DataLink()->Active() || ReadOnly()) return false;
  TDataSet* DS = DataLink()->DataSet();
  if (!DS->CanModify()) return false;
  TClipboard* C = Clipboard();
  if (!C->HasFormat(Word(RegisterClipboardFormat("VCLDBIF"))) && !C->HasFormat(CF_TEXT)) return false;
  return DS->State() == dsInsert || AllowedOperations().Contains(alopUpdateEh);
}

bool TCustomDBGridEh::CheckCutAction() { return CheckCopyAction() && CheckDeleteAction(); }

bool TCustomDBGridEh::CheckSelectAllAction() {
  return DataLink()->Active() && !DataLink()->DataSet()->IsEmpty() && FAllowedSelections.Contains(gstAll);
}

bool TCustomDBGridEh::CheckDeleteAction() {
  if (!DataLink()->Active() || ReadOnly()) return false;
  TDataSet* DS = DataLink()->DataSet();
  if (DS->IsEmpty() || !DS->CanModify()) return false;
  switch (SelectionType()) {
    case gstRecordBookmarks:
    case gstAll: return AllowedOperations().Contains(alopDeleteEh);
    case gstRectangle:
    case gstColumns: return AllowedOperations().Contains(alopUpdateEh);
    case gstNon: return false;
  }
  return false;
}

bool TCustomDBGridEh::CanModifyData() {
  if (!DataLink()->Active()) return false;
  TDataSet* DS = DataLink()->DataSet();
  const TDBGridEhAllowedOperations Ops = AllowedOperations();
  return (Ops.Contains(alopUpdateEh) || DS->State() == dsInsert) &&
         (!DS->IsEmpty() || Ops.Contains(alopInsertEh) || Ops.Contains(alopAppendEh));
}

// ---- the work ---------------------------------------------------------------------------------------------------
void TCustomDBGridEh::CopySelectionToClipboard() {
  if (!DataLink()->Active()) return;
  TDataSet* DS = DataLink()->DataSet();
  const TBookmark Kept = DS->GetBookmark();
  DS->DisableControls();
  auto Back = ScopeGuard([&] {
    if (!Kept.isEmpty() && DS->BookmarkValid(Kept)) DS->GotoBookmark(Kept);
    DS->EnableControls();
  });
  const TSelectedCells Cells = CollectCells(this);
  QStringList Text, Csv;
  for (const TBookmark& B : Cells.Rows) {
    DS->GotoBookmark(B);
    QStringList T, C;
    for (TColumnEh* Col : Cells.Columns) {
      const String V = Col->Field() ? Col->Field()->DisplayText() : String();
      T << String(V).replace('\t', ' ').replace('\r', ' ').replace('\n', ' ');
      C << CsvCell(V);
    }
    Text << T.join('\t');
    Csv << C.join(',');
  }
  TClipboard* Clip = Clipboard();
  Clip->Open();
  auto Close = ScopeGuard([&] { Clip->Close(); });
  Clip->Clear();
  Clip->SetAsText(Text.join("\r\n") + "\r\n");
  Clip->SetBuffer(Word(RegisterClipboardFormat("Csv")), (Csv.join("\r\n") + "\r\n").toUtf8());
}

void TCustomDBGridEh::PasteFromClipboard() {
  if (!CheckPasteAction()) return;
  TDataSet* DS = DataLink()->DataSet();
  String Text = Clipboard()->AsText();
  Text.replace("\r\n", "\n");
  QStringList Lines = Text.split('\n');
  while (!Lines.isEmpty() && Lines.last().isEmpty()) Lines.removeLast();
  const Integer FirstCol = std::max<Integer>(0, SelectedIndex());
  DS->DisableControls();
  auto Enable = ScopeGuard([&] { DS->EnableControls(); });
  for (Integer L = 0; L < Lines.size(); ++L) {
    if (L > 0) {
      DS->Next();
      if (DS->Eof()) {
        if (!AllowedOperations().Contains(alopAppendEh)) break;
        DS->Append();
      }
    }
    const QStringList Values = Lines[L].split('\t');
    bool Edited = false;
    for (Integer V = 0; V < Values.size(); ++V) {
      const Integer C = FirstCol + V;
      if (C >= Columns()->Count()) break;
      TField* F = Columns()->Items(C)->Field();
      if (!F || !F->CanModify() || Columns()->Items(C)->ReadOnly()) continue;
      if (DS->State() == dsBrowse) DS->Edit();
      if (Values[V].isEmpty())
        F->Clear();
      else
        F->SetAsString(Values[V]);
      Edited = true;
    }
    if (Edited || DS->State() != dsBrowse) DS->Post();
  }
}

void TCustomDBGridEh::CutSelectionToClipboard() {
  if (!CheckCutAction()) return;
  CopySelectionToClipboard();
  DeleteSelectionData();
}

void TCustomDBGridEh::DeleteSelectionData() {
  TDataSet* DS = DataLink()->Active() ? DataLink()->DataSet() : nullptr;
  const TDBGridEhSelectionType Kind = SelectionType();
  if (!DS || Kind == gstNon) return;
  if (FOptions.Contains(dgConfirmDelete) && Kind != gstColumns) {
    String Msg;
    if (Kind == gstRecordBookmarks)
      Msg = SelectedRows()->Count() < 2 ? SDeleteRecordQuestion
                                        : String(GridLibLanguageConsts()->DeleteMultipleRecordsQuestionEh())
                                              .replace("%d", QString::number(SelectedRows()->Count()));
    else if (Kind == gstAll)
      Msg = GridLibLanguageConsts()->DeleteAllRecordsQuestionEh();
    else
      Msg = GridLibLanguageConsts()->ClearSelectedCells();
    if (MessageDlg(Msg, mtConfirmation, TMsgDlgButtons{mbOK, mbCancel}, 0) == mrCancel) return;
  }
  DS->DisableControls();
  auto Enable = ScopeGuard([&] { DS->EnableControls(); });
  switch (Kind) {
    case gstRecordBookmarks: {
      TBookmarkListEh* Rows = SelectedRows();
      for (Integer I = Rows->Count() - 1; I >= 0; --I) {
        DS->GotoBookmark(Rows->Items(I));
        DS->Delete();
        Rows->DeleteItem(I);
      }
      break;
    }
    case gstAll:
      FSelection->Clear();
      DS->First();
      while (!DS->IsEmpty()) DS->Delete();
      break;
    case gstRectangle:
    case gstColumns: {
      const TBookmark Kept = DS->GetBookmark();
      auto Back = ScopeGuard([&] {
        if (!Kept.isEmpty() && DS->BookmarkValid(Kept)) DS->GotoBookmark(Kept);
      });
      const TSelectedCells Cells = CollectCells(this);
      for (const TBookmark& B : Cells.Rows) {
        DS->GotoBookmark(B);
        bool Edited = false;
        for (TColumnEh* Col : Cells.Columns) {
          TField* F = Col->Field();
          if (!F || !F->CanModify() || Col->ReadOnly()) continue;
          if (DS->State() == dsBrowse) DS->Edit();
          F->Clear();
          Edited = true;
        }
        if (Edited) DS->Post();
      }
      break;
    }
    case gstNon: break;
  }
}
