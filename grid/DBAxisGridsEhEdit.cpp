// Editing through the axis grid: whether the current cell may be changed (the data set goes into edit state
// as the first key is typed), which characters the editor takes, and how the editor's text reaches the field.
#include "grid/DBAxisGridsEh.h"
#include "grid/DBLookupUtilsEh.h"

namespace {
// Each entry point looks up the axis bar of the selected index afresh and tests it against the bar
// count, so none relies on another having run first. A bar with an active lookup is judged and
// written through its key fields, any other bar through its own field. Typed text waits in
// FEditText and a chosen key in FEditKeyValue until UpdateData hands them to the bar's
// UpdateFieldValue.
bool IsMemoType(TField* F) {
  const TFieldType T = F->DataType();
  return T == ftMemo || T == ftOraClob || T == ftWideMemo;
}
}  // namespace

// With a key list the field's own IsValidChar is not asked, so a letter passes even where the
// field itself would refuse it.
bool TCustomDBAxisGridEh::CanEditAcceptKey(Char Key) {
  const Integer I = GetSelectedIndex();
  TAxisBarEh* Bar = I >= 0 && I < AxisBars()->Count() ? AxisBars()->Items(I) : nullptr;
  if (!DataLink()->Active() || !Bar || !Bar->Field()) return false;
  if (Bar->KeyList()->Count() > 0) return true;
  return Bar->Field()->IsValidChar(Key);
}

// A string field of size 20 without a key list gives 20; a missing bar or field, a key list or
// another data type gives 0.
Integer TCustomDBAxisGridEh::GetEditLimit() {
  const Integer I = GetSelectedIndex();
  TAxisBarEh* Bar = I >= 0 && I < AxisBars()->Count() ? AxisBars()->Items(I) : nullptr;
  if (!Bar || Bar->KeyList()->Count() > 0) return 0;
  TField* F = Bar->Field();
  if (!F || (F->DataType() != ftString && F->DataType() != ftWideString)) return 0;
  return F->Size();
}

bool TCustomDBAxisGridEh::CanEditModifyEditor() {
  TAxisGridDataLinkEh* L = DataLink();
  if (FReadOnly || !L->Active() || L->ReadOnly()) return false;
  const Integer I = GetSelectedIndex();
  if (I < 0 || I >= AxisBars()->Count()) return false;
  TAxisBarEh* Bar = AxisBars()->Items(I);
  bool Writable = false;
  if (Bar->LookupParams()->LookupActive()) {
    Writable = true;
    // One missing or unmodifiable key field is enough to refuse the edit, as a compound key must
    // be written whole.
    for (TField* K : DataSetGetFieldsArrEh(L->DataSet(), this, Bar->LookupParams()->KeyFieldNames()))
      if (!K || !FieldCanModifyEh(K)) Writable = false;
  } else if (TField* F = Bar->Field()) {
    // A blob field needs either an OnSetText handler to take the text, or memo drawing switched on
    // together with one of the memo types.
    Writable = FieldCanModifyEh(F) && (!F->IsBlob() || F->OnSetText || (FDrawMemoText && IsMemoType(F)));
  }
  // A read-only column, or one without text editing, is not changed through the editor.
  if (!Writable || Bar->ReadOnly() || !Bar->TextEditing() || !Bar->CanModify(false)) return false;
  // Edit comes after all the checks, so a refused key press leaves the data set's state alone. The
  // answer is then read back from Editing, since the request alone does not prove that edit state
  // was reached.
  L->Edit();
  if (L->Editing()) L->Modified();
  return L->Editing();
}

void TCustomDBAxisGridEh::UpdateData() {
  const Integer I = GetSelectedIndex();
  if (I < 0 || I >= AxisBars()->Count() || !DataLink()->Active()) return;
  TAxisBarEh* Bar = AxisBars()->Items(I);
  TField* Field = SelectedField();
  TDataSet* DS = DataLink()->DataSet();
  TDBLookupDataEh* LP = Bar->LookupParams();
  if (LP->LookupActive()) {
    if (FEditKeyValue.IsNull() && !FEditText.isEmpty() && Bar->OnNotInList && LP->LookupDisplayField()) {
      TDataSet* List = Bar->GetDropDownListDataSet();
      const String Display = LP->LookupDisplayField()->FieldName();
      TLocateOptions Opt;
      Opt << loCaseInsensitive;
      if (List && !List->Locate(Display, Variant(FEditText), Opt)) {
        bool Recheck = false;
        Bar->OnNotInList(Bar, FEditText, Recheck);
        // The handler sets Recheck when the list may now hold the text, for example after adding a
        // row. The second Locate moves the list to that row, and the key is read from there.
        if (Recheck && List->Locate(Display, Variant(FEditText), Opt))
          FEditKeyValue = List->FieldValues(LP->LookupKeyFieldNames());
      }
    }
    const TFieldsArrEh Keys = DataSetGetFieldsArrEh(DS, this, LP->KeyFieldNames());
    for (TField* K : Keys)
      if (!K || !FieldCanModifyEh(K)) return;
    // Reached only when every key field exists and can be modified, so a refused write does not
    // start an edit.
    DS->Edit();
    Bar->UpdateFieldValue(FEditText, FEditKeyValue, false);
    return;
  }
  if (!Field) {
    Bar->UpdateFieldValue(FEditText, Variant(FEditText), true);
    return;
  }
  // In all these calls the last argument is true when the text itself is passed as the value, and
  // false when FEditKeyValue is.
  const TAxisBarEhType T = Bar->GetBarType();
  if (T == ctPickList) {
    if (Bar->OnNotInList && Bar->LocatePickList(FEditText, false) == -1) {
      bool Recheck = false;
      Bar->OnNotInList(Bar, FEditText, Recheck);
    }
    Bar->UpdateFieldValue(FEditText, Variant(FEditText), true);
  } else if (T == ctKeyPickList) {
    Bar->UpdateFieldValue(FEditText, FEditKeyValue, false);
  } else {
    Bar->UpdateFieldValue(FEditText, Variant(FEditText), true);
  }
}

TInplaceEdit* TCustomDBAxisGridEh::CreateEditor() { return new TDBAxisGridInplaceEdit(this); }
