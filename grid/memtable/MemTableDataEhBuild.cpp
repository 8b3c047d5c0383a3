// Storage structures built from the framework's field definitions and fields, and field properties carried
// between storage fields and framework fields.
#include <cmath>

#include "framework/rtl/ScopeGuard.h"
#include "grid/memtable/MemTableDataEh.h"

// Converts between storage structures and the framework's field definitions and live fields, in
// both directions. A definition becomes a storage field in one step, while a live field first
// yields a bare storage field of the class chosen by its data type and then has its name and
// properties copied onto it. The two structure builders drop the attached table's contents before
// they open an update and add fields one by one. This pointer is an optional hook for live fields:
// when it is null or returns null the default builder runs, and a non-null result means the hook
// has already built the field.
TMTDataFieldEh* (*MTDataFieldForFieldProcEh)(TMTDataStructEh* Struct, TField* Field) = nullptr;

// ---- field properties ----------------------------------------------------------------------------------------
void TMTDataFieldEh::AssignProps(TField* Field) {
  SetAlignment(Field->Alignment());
  SetDefaultExpression(Field->DefaultExpression());
  // The framework field answers its name when it has no label of its own.
  SetDisplayLabel(Field->DisplayLabel() == Field->FieldName() ? String() : Field->DisplayLabel());
  SetDisplayWidth(Field->DisplayWidth());
  SetEditMask(Field->EditMask());
  SetRequired(Field->Required());
  // The flag is only ever switched on here; a field without automatic generation leaves the
  // storage field's current setting alone.
  if (Field->AutoGenerateValue() == arAutoInc) SetAutoIncrement(true);
  if (CanDinaSize()) SetSize(Field->Size());
  SetVisible(Field->Visible());
  if (Field->FieldKind() == fkInternalCalc) SetCalculated(true);
  // The storage class picks the branch and the framework class is then tested separately, so a
  // mismatched pair copies just the common properties above.
  if (dynamic_cast<TMTStringDataFieldEh*>(this)) {
    if (auto* S = dynamic_cast<TStringField*>(Field)) {
      SetFixedChar(S->FixedChar());
      SetTransliterate(S->Transliterate());
    }
  } else if (dynamic_cast<TMTNumericDataFieldEh*>(this)) {
    if (auto* N = dynamic_cast<TNumericField*>(Field)) {
      SetDisplayFormat(N->DisplayFormat());
      SetEditFormat(N->EditFormat());
    }
    // Storage fields hold their limits as doubles whatever the field type, so integer and currency
    // limits are converted on the way in and rounded on the way back in AssignPropsTo.
    if (auto* I = dynamic_cast<TIntegerField*>(Field)) {
      SetMaxValue(Double(I->MaxValue()));
      SetMinValue(Double(I->MinValue()));
    } else if (auto* F = dynamic_cast<TFloatField*>(Field)) {
      SetCurrency(F->IsCurrency());
      SetMaxValue(F->MaxValue());
      SetMinValue(F->MinValue());
      SetPrecision(F->Precision());
    } else if (auto* B = dynamic_cast<TBCDField*>(Field)) {
      SetCurrency(B->IsCurrency());
      SetMaxValue(Double(B->MaxValue()));
      SetMinValue(Double(B->MinValue()));
      SetPrecision(B->Precision());
      if (CanDinaSize()) SetSize(B->Size());
    } else if (auto* M = dynamic_cast<TFMTBCDField*>(Field)) {
      SetCurrency(M->IsCurrency());
      SetPrecision(M->Precision());
      if (CanDinaSize()) SetSize(M->Size());
    }
  } else if (dynamic_cast<TMTDateTimeDataFieldEh*>(this)) {
    if (auto* D = dynamic_cast<TDateTimeField*>(Field)) SetDisplayFormat(D->DisplayFormat());
  } else if (dynamic_cast<TMTSQLTimeStampDataFieldEh*>(this)) {
    if (auto* D = dynamic_cast<TSQLTimeStampField*>(Field)) SetDisplayFormat(D->DisplayFormat());
  } else if (dynamic_cast<TMTBlobDataFieldEh*>(this)) {
    // The framework's blob fields carry no graphic-header or transliteration flags.
    if (auto* B = dynamic_cast<TBlobField*>(Field)) AssignDataType(B->BlobType());
  } else if (dynamic_cast<TMTBooleanDataFieldEh*>(this)) {
    if (auto* B = dynamic_cast<TBooleanField*>(Field)) SetDisplayValues(B->DisplayValues());
  }
}

// The reverse of AssignProps, for a framework field that already exists: its name, kind and data
// type are not touched. Branches are chosen by the framework field's class, not by the storage
// class.
void TMTDataFieldEh::AssignPropsTo(TField* Field) const {
  Field->SetAlignment(Alignment());
  Field->SetDefaultExpression(DefaultExpression());
  Field->SetDisplayLabel(DisplayLabel());
  Field->SetDisplayWidth(DisplayWidth());
  Field->SetEditMask(EditMask());
  Field->SetRequired(Required());
  if (AutoIncrement()) Field->SetAutoGenerateValue(arAutoInc);
  // A stored size of zero leaves the framework field's own size in place.
  if (CanDinaSize() && Size() > 0) Field->SetSize(Size());
  Field->SetVisible(Visible());
  if (auto* S = dynamic_cast<TStringField*>(Field)) {
    S->SetFixedChar(FixedChar());
    S->SetTransliterate(Transliterate());
  }
  if (auto* N = dynamic_cast<TNumericField*>(Field)) {
    N->SetDisplayFormat(DisplayFormat());
    N->SetEditFormat(EditFormat());
  }
  if (auto* I = dynamic_cast<TIntegerField*>(Field)) {
    // llround goes to the nearest integer with halves away from zero, so a stored limit of 2.5
    // becomes 3 and -2.5 becomes -3.
    I->SetMaxValue(Int64(std::llround(MaxValue())));
    I->SetMinValue(Int64(std::llround(MinValue())));
  } else if (auto* F = dynamic_cast<TFloatField*>(Field)) {
    F->SetCurrency(Currency());
    F->SetMaxValue(MaxValue());
    F->SetMinValue(MinValue());
    F->SetPrecision(Precision());
  } else if (auto* B = dynamic_cast<TBCDField*>(Field)) {
    B->SetCurrency(Currency());
    // Currency limits pass as their scaled integer value, rounded.
    B->SetMaxValue(::Currency::FromRaw(std::llround(MaxValue() * 10000)));
    // Currency counts ten-thousandths: a limit of 12.34567 scales to 123456.7, rounds to 123457
    // and arrives as 12.3457. The leading :: is needed because the member Currency() hides the
    // type name here.
    B->SetMinValue(::Currency::FromRaw(std::llround(MinValue() * 10000)));
    B->SetPrecision(Precision());
  } else if (auto* M = dynamic_cast<TFMTBCDField*>(Field)) {
    M->SetCurrency(Currency());
    M->SetPrecision(Precision());
  }
  if (auto* D = dynamic_cast<TDateTimeField*>(Field)) D->SetDisplayFormat(DisplayFormat());
  if (auto* D = dynamic_cast<TSQLTimeStampField*>(Field)) D->SetDisplayFormat(DisplayFormat());
  // An empty text would wipe the field's own true and false captions, so it is not passed on.
  if (auto* B = dynamic_cast<TBooleanField*>(Field); B && !DisplayValues().isEmpty()) B->SetDisplayValues(DisplayValues());
}

// ---- structure builders ----------------------------------------------------------------------------------------
TMTDataFieldEh* TMTDataStructEh::BuildDataFieldForFieldDef(TFieldDef* AFieldDef) {
  TClass C = MTDataFieldClassForType(AFieldDef->DataType());
  // Raised before the update opens and before anything is created, so an unsupported type adds no
  // field.
  if (!C) DatabaseErrorFmt("Field type %s is not supported in the memory storage", {Integer(AFieldDef->DataType())}, this);
  BeginUpdate();
  auto End = ScopeGuard([this] { EndUpdate(true); });
  TMTDataFieldEh* F = nullptr;
  // F is captured by reference because it is still null here; if CreateField throws, the guard
  // deletes null, which does nothing. Guards run in reverse order, so a half-built field is gone
  // before End closes the update.
  auto Drop = ScopeGuard([&F] { delete F; });
  F = CreateField(C);
  F->AssignDataType(AFieldDef->DataType());
  F->SetFieldName(AFieldDef->Name());
  F->SetRequired(AFieldDef->Required());
  // A definition with precision zero counts as unspecified and keeps the storage field's default.
  if (dynamic_cast<TMTNumericDataFieldEh*>(F) && AFieldDef->Precision() != 0) F->SetPrecision(AFieldDef->Precision());
  if (F->CanDinaSize()) F->SetSize(AFieldDef->Size());
  if (AFieldDef->DataType() == ftAutoInc) F->SetAutoIncrement(true);
  F->SetCalculated(AFieldDef->InternalCalcField());
  Drop.Dismiss();
  return F;
}

TMTDataFieldEh* TMTDataStructEh::BuildDataFieldForField(TField* AField) {
  TClass C = MTDataFieldClassForType(AField->DataType());
  if (!C) DatabaseErrorFmt("Field type %s is not supported in the memory storage", {Integer(AField->DataType())}, this);
  // Only the class and data type are settled here; the name and other properties are left to the
  // caller, as in BuildAndCopyDataFieldForField.
  TMTDataFieldEh* F = CreateField(C);
  try {
    F->AssignDataType(AField->DataType());
  } catch (...) {
    delete F;
    throw;
  }
  return F;
}

TMTDataFieldEh* TMTDataStructEh::BuildAndCopyDataFieldForField(TField* AField) {
  TMTDataFieldEh* F = BuildDataFieldForField(AField);
  // BuildDataFieldForField cleans up after its own failures, so this block covers just the naming
  // and the property copy.
  try {
    F->SetFieldName(AField->FieldName());
    F->AssignProps(AField);
  } catch (...) {
    delete F;
    throw;
  }
  return F;
}

void TMTDataStructEh::BuildStructFromFieldDefs(TFieldDefs* FieldDefs) {
  if (FMemTableData) FMemTableData->DestroyTable();
  BeginUpdate();
  auto End = ScopeGuard([this] { EndUpdate(true); });
  // Each call opens and closes an update of its own, nested in the one above that spans the whole
  // loop.
  for (Integer I = 0; I < FieldDefs->Count(); ++I) BuildDataFieldForFieldDef(FieldDefs->Items(I));
}

void TMTDataStructEh::BuildStructFromFields(TFields* Fields) {
  if (FMemTableData) FMemTableData->DestroyTable();
  BeginUpdate();
  auto End = ScopeGuard([this] { EndUpdate(true); });
  for (Integer I = 0; I < Fields->Count(); ++I) {
    TField* F = Fields->Fields(I);
    // Only data and internally calculated fields get storage; lookup, calculated and aggregate
    // fields are skipped.
    if (F->FieldKind() != fkData && F->FieldKind() != fkInternalCalc) continue;
    // A handler registered for the field's data-set class may build the storage field itself.
    if (!MTDataFieldForFieldProcEh || !MTDataFieldForFieldProcEh(this, F)) BuildAndCopyDataFieldForField(F);
  }
}

void TMTDataStructEh::BuildFieldDefsFromStruct(TFieldDefs* FieldDefs) const {
  FieldDefs->BeginUpdate();
  // Closes the update on the definitions even if adding one of them throws.
  auto End = ScopeGuard([FieldDefs] { FieldDefs->EndUpdate(); });
  FieldDefs->Clear();
  for (TMTDataFieldEh* F : FList) {
    TFieldDef* D = FieldDefs->AddFieldDef();
    D->SetName(F->FieldName());
    D->SetDataType(F->DataType());
    if (F->CanDinaSize()) D->SetSize(F->Size());
    D->SetInternalCalcField(F->Calculated());
    D->SetRequired(F->Required());
    // Zero is written out as well; BuildDataFieldForFieldDef ignores it when the definitions are
    // read back.
    if (dynamic_cast<TMTNumericDataFieldEh*>(F)) D->SetPrecision(F->Precision());
  }
}
