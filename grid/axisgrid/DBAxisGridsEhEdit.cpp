// Editing through the axis grid: whether the current cell may be changed (the data set goes into edit state
// as the first key is typed), which characters the editor takes, and how the editor's text reaches the field.
#include "grid/axisgrid/DBAxisGridsEh.h"

#include "framework/rtl/ScopeGuard.h"
#include "grid/axisgrid/DBLookupUtilsEh.h"

namespace {
// Blob fields of other types count as having no editable text: CanEditModifyEditor opens them just
// when the field has an OnSetText handler.
bool IsMemoType(TField* F) {
  const TFieldType T = F->DataType();
  return T == ftMemo || T == ftOraClob || T == ftWideMemo;
}
}  // namespace

namespace {
// The grid's own data-aware editor, when it has one.
TDBAxisGridInplaceEdit* AxisEditor(TCustomDBAxisGridEh* Grid) {
  // The cast gives null both when no editor exists yet and when the grid has one of another class,
  // so callers need a single test.
  return dynamic_cast<TDBAxisGridInplaceEdit*>(Grid->InplaceEditor());
}
}  // namespace

// A selected index outside the bars, such as -1 or the bar count itself, gives null, which the
// callers take to mean that there is no current cell.
TAxisBarEh* TCustomDBAxisGridEh::SelectedAxisBar() {
  const Integer I = GetSelectedIndex();
  return I >= 0 && I < AxisBars()->Count() ? AxisBars()->Items(I) : nullptr;
}

bool TCustomDBAxisGridEh::CanEditAcceptKey(Char Key) {
  TAxisBarEh* Bar = SelectedAxisBar();
  TDBAxisGridInplaceEdit* E = AxisEditor(this);
  // A read-only state that a cell-parameters event left alone speaks for the editor.
  const bool Explicit = E && E->ReadOnlyStored();
  // With no active data set or no field there is nothing to check the key against, so it passes
  // just when the editor's stored state exists and says writable.
  if (!DataLink()->Active() || !Bar || !Bar->Field()) return Explicit && !E->EditCoreControl()->ReadOnly();
  const bool Allowed = !Explicit || !E->EditCoreControl()->ReadOnly();
  // With a key list the user types a display text while the field holds the key, so the field's
  // own character check does not apply: a letter may be typed over an integer key.
  if (Bar->KeyList()->Count() > 0) return Allowed;
  return Allowed && Bar->Field()->IsValidChar(Key);
}

// A result of 0 means no limit, since HandlePaste cuts text for a positive maximum only. A cell
// with a key list gets 0 because its display text may be longer than the key the field has room
// for.
Integer TCustomDBAxisGridEh::GetEditLimit() {
  TAxisBarEh* Bar = SelectedAxisBar();
  if (!Bar || Bar->KeyList()->Count() > 0) return 0;
  TField* F = Bar->Field();
  if (!F || (F->DataType() != ftString && F->DataType() != ftWideString)) return 0;
  return F->Size();
}

bool TCustomDBAxisGridEh::CanModifyData() {
  if (!DataLink()->Active()) return false;
  TDataSet* DS = DataLink()->DataSet();
  const TDBGridEhAllowedOperations& Ops = FAllowedOperations;
  // A record being inserted can be filled in without the update right. An empty data set also
  // needs the insert or append right, as typing there has to create a record: with the update
  // right alone the result is false.
  return (Ops.Contains(alopUpdateEh) || DS->State() == dsInsert) &&
         (!DS->IsEmpty() || Ops.Contains(alopInsertEh) || Ops.Contains(alopAppendEh));
}

bool TCustomDBAxisGridEh::CanEditShow() {
  if (FLayoutLock > 0 || !TCustomGridEh::CanEditShow()) return false;
  TAxisBarEh* Bar = SelectedAxisBar();
  return Bar && DataLink()->Active() && Bar->GetActualTextEditing();
}

// Answers whether the editor may change its text and, as a side effect, asks the data link for
// edit state. The editor's stored read-only state is judged first, then the rights of the bar and
// its fields.
bool TCustomDBAxisGridEh::CanEditModifyEditor() {
  TAxisGridDataLinkEh* L = DataLink();
  bool Result = false;
  TDBAxisGridInplaceEdit* E = AxisEditor(this);
  if (E && E->Visible() && E->ReadOnlyStored()) {
    if (E->EditCoreControl()->ReadOnly()) return false;
    Result = true;
    if (L->Active() && !FReadOnly && !L->ReadOnly()) {
      L->Edit();
      if (L->Editing()) L->Modified();
    }
  }
  // When the grid or its link cannot be written, the stored state alone decides: true if it said
  // writable, false if there was none.
  if (FReadOnly || !L->Active() || L->ReadOnly()) return Result;
  TAxisBarEh* Bar = SelectedAxisBar();
  if (!Bar) return Result;
  bool Writable = false;
  // A lookup cell is written through its key fields, so their rights count and those of the
  // displayed field do not. One missing or read-only key field is enough to refuse.
  if (Bar->LookupParams()->LookupActive()) {
    Writable = true;
    for (TField* K : DataSetGetFieldsArrEh(L->DataSet(), this, Bar->LookupParams()->KeyFieldNames()))
      if (!K || !FieldCanModifyEh(K)) Writable = false;
  } else if (TField* F = Bar->Field()) {
    Writable = FieldCanModifyEh(F) && (!F->IsBlob() || F->OnSetText || (FDrawMemoText && IsMemoType(F)));
  }
  // A read-only column, or one without text editing, is not changed through the editor.
  if (!Writable || Bar->ReadOnly() || !Bar->TextEditing() || !Bar->CanModify(false)) return false;
  L->Edit();
  if (L->Editing()) L->Modified();
  // The data set can turn the request for edit state down without an exception, so the state
  // itself is the answer.
  return L->Editing();
}

void TCustomDBAxisGridEh::UpdateData() {
  TAxisBarEh* Bar = SelectedAxisBar();
  if (!Bar || !DataLink()->Active()) return;
  TField* Field = SelectedField();
  TDataSet* DS = DataLink()->DataSet();
  TDBLookupDataEh* LP = Bar->LookupParams();
  if (LP->LookupActive()) {
    // The handler is asked only while no key has been found for a typed text. It may add the
    // missing row to the list; if it then sets Recheck, the second search picks up the key of that
    // row.
    if (FEditKeyValue.IsNull() && !FEditText.isEmpty() && Bar->OnNotInList && LP->LookupDisplayField()) {
      TDataSet* List = Bar->GetDropDownListDataSet();
      const String Display = LP->LookupDisplayField()->FieldName();
      TLocateOptions Opt;
      Opt << loCaseInsensitive;
      if (List && !List->Locate(Display, Variant(FEditText), Opt)) {
        bool Recheck = false;
        Bar->OnNotInList(Bar, FEditText, Recheck);
        if (Recheck && List->Locate(Display, Variant(FEditText), Opt))
          FEditKeyValue = List->FieldValues(LP->LookupKeyFieldNames());
      }
    }
    const TFieldsArrEh Keys = DataSetGetFieldsArrEh(DS, this, LP->KeyFieldNames());
    // Leaving here, before Edit, keeps the record out of edit state when a key field is missing or
    // cannot be written.
    for (TField* K : Keys)
      if (!K || !FieldCanModifyEh(K)) return;
    DS->Edit();
    Bar->UpdateFieldValue(FEditText, FEditKeyValue, false);
    return;
  }
  if (!Field) {
    Bar->UpdateFieldValue(FEditText, Variant(FEditText), true);
    return;
  }
  const TAxisBarEhType T = Bar->GetBarType();
  if (T == ctPickList) {
    if (Bar->OnNotInList && Bar->LocatePickList(FEditText, false) == -1) {
      bool Recheck = false;
      Bar->OnNotInList(Bar, FEditText, Recheck);
    }
    Bar->UpdateFieldValue(FEditText, Variant(FEditText), true);
  } else if (T == ctKeyPickList) {
    // The text is just the label here; the value that goes to the field is the key gathered while
    // the list was used.
    Bar->UpdateFieldValue(FEditText, FEditKeyValue, false);
  } else {
    Bar->UpdateFieldValue(FEditText, Variant(FEditText), true);
  }
}

TInplaceEdit* TCustomDBAxisGridEh::CreateEditor() { return new TDBAxisGridInplaceEdit(this); }

// ---- reactions to the data link -------------------------------------------------------------------------------
void TCustomDBAxisGridEh::DataRecordChanged(TField* Field) {
  if (!HandleAllocated()) return;
  if (Field) {
    bool Shown = false;
    for (Integer I = 0; I < AxisBars()->Count(); ++I) {
      TAxisBarEh* Bar = AxisBars()->Items(I);
      Bar->FieldChanged(Field);
      // Several bars may show the same field; the flag limits the repaint to one call for the row,
      // while each bar still gets its FieldChanged.
      if (Bar->Field() == Field && !Shown) {
        InvalidateRow(Row());
        Shown = true;
      }
    }
  } else {
    Invalidate();
  }
  TField* Sel = SelectedField();
  if (!Sel || (Field && Field != Sel)) return;
  TAxisBarEh* Bar = SelectedAxisBar();
  String Current;
  if (FDrawMemoText && IsMemoType(Sel))
    Current = AdjustLineBreaks(Sel->AsString());
  else if (Bar->GetBarType() == ctKeyPickList)
    Current = Bar->DisplayText();
  else
    Current = Bar->EditText();
  // A record changed by code shows in the editor; an unchanged text keeps the user's selection.
  if (Current != FEditText) {
    InvalidateEditor();
    if (InplaceEditor()) InplaceEditor()->Deselect();
  }
}

void TCustomDBAxisGridEh::DataSetEditingChanged() {
  if (FDestroying || !DataLink()->DataSource() || !DataLink()->DataSet()) return;
  TDataSet* DS = DataLink()->DataSet();
  // Only the step from edit back to browse counts, as after a post or a cancel. Leaving insert
  // state does not pass this test.
  if (DS->State() != dsBrowse || DataLink()->LastDataSetState() != dsEdit) return;
  for (Integer I = 0; I < AxisBars()->Count(); ++I) AxisBars()->Items(I)->FieldChanged(nullptr);
}

void TCustomDBAxisGridEh::InvalidateEditor() {
  TDBAxisGridInplaceEdit* E = AxisEditor(this);
  if (!E) {
    TCustomGridEh::InvalidateEditor();
    return;
  }
  // The stored read-only state belonged to the old contents; until UpdateContents sets it again,
  // the bar and field decide about keys.
  E->SetReadOnlyStored(false);
  if (!E->ListVisible()) {
    TCustomGridEh::InvalidateEditor();
    return;
  }
  // An open list stays open while the editor reloads the cell.
  const bool Old = E->LockCloseList();
  E->SetLockCloseList(true);
  // The former value is restored instead of plain false, so a lock set further out survives this
  // call, and an exception cannot leave the list locked.
  auto Restore = ScopeGuard([&] { E->SetLockCloseList(Old); });
  TCustomGridEh::InvalidateEditor();
}
