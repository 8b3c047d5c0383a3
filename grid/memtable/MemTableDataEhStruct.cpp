// The storage component, its structure and the typed storage fields.
#include "framework/db/DBConsts.h"
#include "framework/rtl/FMTBcd.h"
#include "framework/rtl/SqlTimSt.h"
#include "framework/rtl/ScopeGuard.h"
#include "grid/memtable/MemTableDataEh.h"

// Each line ties a class to its base. The stream code relies on these relations when it asks
// InheritsFrom, and CreateField relies on them when it makes a field from its class.
IMPLEMENT_CLASS(TMTDataFieldEh, TComponent)
IMPLEMENT_CLASS(TMTTypedDataFieldEh, TMTDataFieldEh)
IMPLEMENT_CLASS(TMTStringDataFieldEh, TMTTypedDataFieldEh)
IMPLEMENT_CLASS(TMTNumericDataFieldEh, TMTTypedDataFieldEh)
IMPLEMENT_CLASS(TMTDateTimeDataFieldEh, TMTTypedDataFieldEh)
IMPLEMENT_CLASS(TMTBlobDataFieldEh, TMTTypedDataFieldEh)
IMPLEMENT_CLASS(TMTBooleanDataFieldEh, TMTTypedDataFieldEh)
IMPLEMENT_CLASS(TMTInterfaceDataFieldEh, TMTTypedDataFieldEh)
IMPLEMENT_CLASS(TMTVariantDataFieldEh, TMTTypedDataFieldEh)
IMPLEMENT_CLASS(TMTRefObjectFieldEh, TMTTypedDataFieldEh)
IMPLEMENT_CLASS(TMTSQLTimeStampDataFieldEh, TMTTypedDataFieldEh)
IMPLEMENT_CLASS(TMTDataStructEh, TComponent)
IMPLEMENT_CLASS(TMemTableDataEh, TComponent)
IMPLEMENT_CLASS(TMemTableDataShadowEh, TMemTableDataEh)

// ---- value types -------------------------------------------------------------------------------------------
TVarType MTVarDataTypeForFieldType(TFieldType T) {
  // Gives the variant type that the values of a field are converted to, both when read from a
  // stream and when carried into a changed structure. A type added to TFieldType without a case
  // here is stored as varString.
  switch (T) {
    case ftSmallint: return varSmallint;
    // ftWord needs the wider type: a value such as 40000 does not fit in a signed 16-bit integer.
    case ftInteger: case ftWord: case ftAutoInc: return varInteger;
    case ftBoolean: return varBoolean;
    case ftFloat: case ftExtended: return varDouble;
    // Both kinds are held as Currency, which keeps four decimal places; ftFMTBcd below has its own
    // variant type.
    case ftCurrency: case ftBCD: return varCurrency;
    case ftDate: case ftTime: case ftDateTime: return varDate;
    case ftWideString: return varUString;
    case ftLargeint: return varInt64;
    // An object reference is kept as the pointer value the table hands in.
    case ftVariant: case ftUnknown: return varVariant;
    case ftInterface: return varUnknown;
    case ftIDispatch: return varDispatch;
    case ftFixedWideChar: case ftWideMemo: return varOleStr;
    case ftLongWord: return varLongWord;
    case ftShortint: return varShortInt;
    case ftByte: return varByte;
    case ftSingle: return varSingle;
    case ftTimeStamp: case ftOraTimeStamp: return VarSQLTimeStamp();
    case ftFMTBcd: return VarFMTBcd();
    case ftTimeStampOffset: return VarSQLTimeStampOffset();
    // ReadDataFromReader compares with this exact combination to decide that the bytes from the
    // stream become a byte array.
    case ftBytes: case ftVarBytes: case ftBlob: case ftGraphic: case ftParadoxOle: case ftDBaseOle:
    case ftTypedBinary: case ftOraBlob: return varArray | varByte;
    case ftCursor: case ftADT: case ftArray: case ftReference: case ftDataSet:
    case ftConnection: case ftParams: case ftStream: return varError;
    case ftObject: return varEmpty;
    default: return varString;
  }
}

// Chooses the storage class for a field type. The numeric test comes first, so the switch needs no
// numeric cases. A null result means that the type cannot be stored, which BuildDataFieldForDef
// turns into an error.
TClass MTDataFieldClassForType(TFieldType T) {
  if (IsNumericFieldType(T)) return TMTNumericDataFieldEh::StaticClass();
  switch (T) {
    case ftUnknown: return TMTRefObjectFieldEh::StaticClass();
    case ftString: case ftFixedChar: case ftWideString: case ftGuid: case ftFixedWideChar: case ftOraInterval:
      return TMTStringDataFieldEh::StaticClass();
    case ftBoolean: return TMTBooleanDataFieldEh::StaticClass();
    case ftDate: case ftTime: case ftDateTime: return TMTDateTimeDataFieldEh::StaticClass();
    // Plain byte fields belong to the variant class, where they have a size; the blob kinds below
    // have none.
    case ftBytes: case ftVarBytes: case ftVariant: return TMTVariantDataFieldEh::StaticClass();
    case ftBlob: case ftMemo: case ftGraphic: case ftFmtMemo: case ftParadoxOle: case ftDBaseOle:
    case ftTypedBinary: case ftOraBlob: case ftOraClob: case ftWideMemo:
      return TMTBlobDataFieldEh::StaticClass();
    case ftInterface: case ftIDispatch: return TMTInterfaceDataFieldEh::StaticClass();
    case ftTimeStamp: case ftOraTimeStamp: case ftTimeStampOffset: return TMTSQLTimeStampDataFieldEh::StaticClass();
    default: return nullptr;
  }
}

// ---- base field -------------------------------------------------------------------------------------------
TMTDataFieldEh::TMTDataFieldEh(TComponent* AOwner) : TComponent(AOwner) {
  // Gives the field an identity that does not depend on its name. The structure's Assign uses it
  // to find which old field a new one continues, so a renamed field can keep its values.
  TGUID G;
  CreateGUID(G);
  FGUID = GUIDToString(G);
  FVarDataType = GetVarDataType();
}

// Takes itself out of the structure's list. The loops that delete FList.back() until the list is
// empty depend on this. The removal is not announced here; Clear announces once for all the
// fields.
TMTDataFieldEh::~TMTDataFieldEh() {
  if (FDataStruct) {
    auto& L = FDataStruct->FList;
    L.erase(std::remove(L.begin(), L.end(), this), L.end());
  }
}

// FVarDataType caches this result, so it must be refreshed through DataTypeChanged after the data
// type changes.
TVarType TMTDataFieldEh::GetVarDataType() const { return MTVarDataTypeForFieldType(DataType()); }

// The base field has no changeable type; the typed fields override this.
void TMTDataFieldEh::AssignDataType(TFieldType) { throw Exception("Can't assign DataType from Field"); }

// Stays silent while an update is open, because the EndUpdate that closes it can announce all the
// changes at once.
void TMTDataFieldEh::Changed() {
  if (FDataStruct && FDataStruct->FUpdateCount == 0) FDataStruct->StructChanged();
}

void TMTDataFieldEh::DataTypeChanged() { FVarDataType = GetVarDataType(); }

// Leaves the old structure before entering the new one, so that the field is not in two lists.
// RemoveField and InsertField set FDataStruct, and the field goes to the end of the new list.
void TMTDataFieldEh::SetDataStruct(TMTDataStructEh* Value) {
  if (Value == FDataStruct) return;
  if (FDataStruct) FDataStruct->RemoveField(this);
  if (Value) Value->InsertField(this);
}

// The setters return early on an equal value, so listeners are not told about a change that did
// not happen.
#define MT_SETTER(Name, Type, Member) \
  void TMTDataFieldEh::Set##Name(Type Value) { \
    if (Member == Value) return;               \
    Member = Value;                            \
    Changed();                                 \
  }
MT_SETTER(AutoIncrement, bool, FAutoIncrement)
MT_SETTER(Calculated, bool, FCalculated)
MT_SETTER(Required, bool, FRequired)
MT_SETTER(Alignment, TAlignment, FAlignment)
MT_SETTER(DisplayWidth, Integer, FDisplayWidth)
#undef MT_SETTER

void TMTDataFieldEh::SetSize(Integer Value) {
  // Raises even when the value equals the present size, so callers must ask CanDinaSize first.
  if (!CanDinaSize()) DatabaseError(SInvalidFieldSize);
  if (FSize == Value) return;
  FSize = Value;
  Changed();
}

// Searches the list on each call, so the result follows later moves. A field without a structure
// gives -1.
Integer TMTDataFieldEh::Index() const {
  if (!FDataStruct) return -1;
  const auto& L = FDataStruct->FList;
  return Integer(std::find(L.begin(), L.end(), this) - L.begin());
}

void TMTDataFieldEh::SetIndex(Integer Value) {
  if (FDataStruct) FDataStruct->MoveField(this, Value);
}

// The storage is told before anything changes, while the field still has its old name. The check
// for duplicates is skipped when only the case differs: renaming "id" to "ID" would otherwise find
// this very field and raise.
void TMTDataFieldEh::SetFieldName(const String& Value) {
  if (Value == FFieldName) return;
  if (FDataStruct && FDataStruct->FMemTableData) FDataStruct->FMemTableData->FieldNameChanging(this);
  if (FDataStruct && !AnsiSameText(Value, FFieldName)) FDataStruct->CheckFieldName(Value);
  FFieldName = Value;
  UpdateComponentName();
  Changed();
}

// Derives a unique component name from the field name, keeping only ASCII letters, digits and
// underscores. "Order No" becomes "OrderNo"; "2nd", which starts with a digit, gets the class name
// without its T in front. If another field already has the name, numbers from 2 are tried:
// "OrderNo2", then "OrderNo3".
void TMTDataFieldEh::UpdateComponentName() {
  auto Clean = [](const String& S) {
    String R;
    for (QChar C : S)
      if ((C >= u'0' && C <= u'9') || (C >= u'A' && C <= u'Z') || (C >= u'a' && C <= u'z') || C == u'_') R += C;
    return R;
  };
  // A field name made up wholly of other characters leaves nothing here, and the name then comes
  // from the class alone.
  String Base = Clean(FFieldName);
  if (Base.isEmpty() || Base.at(0).isDigit()) {
    String Prefix = ClassName();
    if (Prefix.startsWith(u'T')) Prefix.remove(0, 1);
    Base = Clean(Prefix + Base);
  }
  String Candidate = Base;
  if (FDataStruct) {
    for (Integer N = 2;; ++N) {
      bool Used = false;
      // This field is skipped, so that its own present name does not count as taken.
      for (TMTDataFieldEh* F : FDataStruct->FList)
        if (F != this && AnsiSameText(F->Name(), Candidate)) Used = true;
      if (!Used) break;
      Candidate = Base + String::number(N);
    }
  }
  // The component name is only a streaming label: set it directly, bypassing owner validation of
  // names the owner may still hold from an earlier rename.
  TComponent::SetName(Candidate);
}

// Copies the settings but not the GUID; callers that want to keep the identity copy it themselves.
// The name goes through its setter, so a name that is already used in the structure raises before
// the other settings are touched.
void TMTDataFieldEh::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TMTDataFieldEh*>(Source);
  if (!S) {
    TComponent::Assign(Source);
    return;
  }
  SetFieldName(S->FFieldName);
  // A size is copied just when both sides have one, so a string's 50 does not become the size of
  // an integer field.
  if (CanDinaSize() && S->CanDinaSize()) FSize = S->FSize;
  FAlignment = S->FAlignment;
  FDisplayWidth = S->FDisplayWidth;
  FRequired = S->FRequired;
  FAutoIncrement = S->FAutoIncrement;
  FCalculated = S->FCalculated;
  FDefaultExpression = S->FDefaultExpression;
  FDisplayLabel = S->FDisplayLabel;
  FEditMask = S->FEditMask;
  FVisible = S->FVisible;
  FReadOnly = S->FReadOnly;
  // These settings are copied between fields of the same class only; a field that changes its
  // class keeps its own values for them.
  if (S->ClassType() == ClassType()) {
    FFixedChar = S->FFixedChar;
    FTransliterate = S->FTransliterate;
    FDisplayFormat = S->FDisplayFormat;
    FEditFormat = S->FEditFormat;
    FCurrency = S->FCurrency;
    FMaxValue = S->FMaxValue;
    FMinValue = S->FMinValue;
    FPrecision = S->FPrecision;
    FGraphicHeader = S->FGraphicHeader;
    FDisplayValues = S->FDisplayValues;
  }
  Changed();
}

// The value type is refreshed before the size is looked at, since CanDinaSize and GetDefaultSize
// depend on the new type. A number going from ftInteger to ftBCD has size 0 and gets 4, while a
// size already set is kept.
void TMTTypedDataFieldEh::AssignDataType(TFieldType FieldType) {
  if (!Accepts(FieldType)) throw Exception("Can not assign DataType from Field");
  if (FDataType == FieldType) return;
  FDataType = FieldType;
  DataTypeChanged();
  if (CanDinaSize() && Size() == 0) SetSize(GetDefaultSize());
  Changed();
}

// The type must be in place before the base class copies the size. For a source of type ftFMTBcd
// with scale 6, a target still at ftInteger would answer false to CanDinaSize and lose the 6.
// Fields of another class keep their own type.
void TMTTypedDataFieldEh::Assign(TPersistent* Source) {
  if (auto* S = dynamic_cast<TMTTypedDataFieldEh*>(Source); S && S->ClassType() == ClassType()) {
    FDataType = S->FDataType;
    DataTypeChanged();
  }
  TMTDataFieldEh::Assign(Source);
}

// ---- typed fields -----------------------------------------------------------------------------------------
#define MT_DEF(Cls, Init, AcceptExpr, Dina, Width, Align, DefSize) \
  Cls::Cls(TComponent* AOwner) : TMTTypedDataFieldEh(AOwner) {     \
    SetTypeInit(Init);                                             \
    SetAlignment(GetDefaultAlignment());                           \
    if (Init == ftInteger) FPrecision = 15;                        \
    if (CanDinaSize()) SetSize(GetDefaultSize());                  \
  }                                                                \
  bool Cls::Accepts(TFieldType T) const { return AcceptExpr; }     \
  bool Cls::CanDinaSize() const { return Dina; }                   \
  Integer Cls::GetDefaultWidth() const { return Width; }           \
  TAlignment Cls::GetDefaultAlignment() const { return Align; }    \
  Integer Cls::GetDefaultSize() const { return DefSize; }

// Each MT_DEF line gives the starting type, the accepted types, whether the size can vary, the
// display width, the alignment and the default size. A string's width is its size, with 20 for
// size 0 and at most 100, so size 250 gives 100. The expressions read the current FDataType, so
// their results change with it: a number has a size just for ftBCD and ftFMTBcd. The blob test
// uses the order of TFieldType, so it is sensitive to changes in that enumeration.
MT_DEF(TMTStringDataFieldEh, ftString,
       T == ftString || T == ftFixedChar || T == ftWideString || T == ftGuid || T == ftFixedWideChar ||
           T == ftOraInterval,
       true, std::min<Integer>(Size() ? Size() : 20, 100), taLeftJustify, FDataType == ftGuid ? 38 : 20)
MT_DEF(TMTNumericDataFieldEh, ftInteger, IsNumericFieldType(T),
       FDataType == ftBCD || FDataType == ftFMTBcd, FDataType == ftLargeint ? 15 : 10, taRightJustify,
       CanDinaSize() ? 4 : 0)
MT_DEF(TMTDateTimeDataFieldEh, ftDateTime, T == ftDate || T == ftTime || T == ftDateTime, false, 18,
       taLeftJustify, 0)
MT_DEF(TMTBlobDataFieldEh, ftBlob, T > ftAutoInc && T < ftOraTimeStamp, false, 10, taLeftJustify, 0)
MT_DEF(TMTBooleanDataFieldEh, ftBoolean, T == ftBoolean, false, 5, taLeftJustify, 0)
MT_DEF(TMTInterfaceDataFieldEh, ftInterface, T == ftInterface || T == ftIDispatch, false, 10, taLeftJustify, 0)
MT_DEF(TMTVariantDataFieldEh, ftVariant, T == ftVariant || T == ftBytes || T == ftVarBytes,
       FDataType == ftBytes || FDataType == ftVarBytes, 15, taLeftJustify, 16)
MT_DEF(TMTRefObjectFieldEh, ftUnknown, T == ftUnknown, true, 10, taLeftJustify, 0)
MT_DEF(TMTSQLTimeStampDataFieldEh, ftTimeStamp, T == ftTimeStamp || T == ftOraTimeStamp || T == ftTimeStampOffset,
       false, 10, taLeftJustify, 0)
#undef MT_DEF

// ---- structure ---------------------------------------------------------------------------------------------
TMTDataStructEh::TMTDataStructEh(TComponent* AOwner) : TComponent(AOwner) {
  // Stays null for a structure without a storage as its owner, such as the ones made by GetCopy or
  // for restructuring. Those have no records to convert and no listeners behind a storage.
  FMemTableData = dynamic_cast<TMemTableDataEh*>(AOwner);
}

TMTDataStructEh::~TMTDataStructEh() {
  // Cut off first, so that the storage gets no notices from a structure that is going away. The
  // fields are deleted here because their destructors reach into FList, which would be gone by the
  // time the base class destroys its components.
  FMemTableData = nullptr;
  while (!FList.empty()) delete FList.back();
}

// Creates the field with this structure as its owner and appends it to the list. It has no name
// yet; the caller sets one afterwards.
TMTDataFieldEh* TMTDataStructEh::CreateField(TClass FieldClass) {
  if (!FieldClass || !FieldClass->InheritsFrom(TMTDataFieldEh::StaticClass()))
    throw Exception("Can not create a storage field of this class");
  auto* F = static_cast<TMTDataFieldEh*>(FieldClass->CreateInstance(this));
  if (!F) throw Exception("Can not create a storage field of this class");
  // The number only counts up, so an id is not given out again after its field is deleted.
  F->FFieldId = FNextFieldId++;
  InsertField(F);
  return F;
}

// Appends without checking the name; duplicates are checked when a name is set on a field that is
// already in the structure.
void TMTDataStructEh::InsertField(TMTDataFieldEh* Field) {
  FList.push_back(Field);
  Field->FDataStruct = this;
  if (FUpdateCount == 0) StructChanged();
}

// Takes the field out without deleting it. Ownership is released too, so from here on the caller
// must delete the field or insert it elsewhere.
void TMTDataStructEh::RemoveField(TMTDataFieldEh* Field) {
  auto It = std::find(FList.begin(), FList.end(), Field);
  if (It == FList.end()) return;
  FList.erase(It);
  Field->FDataStruct = nullptr;
  if (Field->Owner() == this) RemoveComponent(Field);
  if (FUpdateCount == 0) StructChanged();
}

void TMTDataStructEh::MoveField(TMTDataFieldEh* Field, Integer NewIndex) {
  auto It = std::find(FList.begin(), FList.end(), Field);
  if (It == FList.end()) return;
  FList.erase(It);
  // Count is taken after the removal, so it is the last valid position. With three fields and a
  // NewIndex of 9, two are left and the field goes to position 2, the end.
  NewIndex = std::clamp<Integer>(NewIndex, 0, Count());
  FList.insert(FList.begin() + NewIndex, Field);
  StructChanged();
}

// Each deleted field takes itself out of the list, which ends the loop. The change is announced
// once, after the last field is gone, and an open update holds it back.
void TMTDataStructEh::Clear() {
  while (!FList.empty()) delete FList.back();
  if (FUpdateCount == 0) StructChanged();
}

// Compares without regard to case and returns null when there is no such field; FieldByName raises
// instead.
TMTDataFieldEh* TMTDataStructEh::FindField(const String& FieldName) const {
  for (TMTDataFieldEh* F : FList)
    if (AnsiSameText(F->FieldName(), FieldName)) return F;
  return nullptr;
}

// Finds a field by its identity, independent of its name. The comparison is exact.
TMTDataFieldEh* TMTDataStructEh::FindFieldByGIUD(const String& GUID) const {
  for (TMTDataFieldEh* F : FList)
    if (F->GUID() == GUID) return F;
  return nullptr;
}

// Answers -1 for an unknown name, and stops at the first match.
Integer TMTDataStructEh::FieldIndex(const String& FieldName) const {
  for (size_t I = 0; I < FList.size(); ++I)
    if (AnsiSameText(FList[I]->FieldName(), FieldName)) return Integer(I);
  return -1;
}

TMTDataFieldEh* TMTDataStructEh::FieldByName(const String& FieldName) const {
  TMTDataFieldEh* F = FindField(FieldName);
  if (!F) DatabaseErrorFmt(SFieldNotFound, {FieldName}, const_cast<TMTDataStructEh*>(this));
  return F;
}

// A list such as "A;B" raises for an unknown name, but a single unknown name gives an empty
// result. Callers must be ready for both.
TIntArray TMTDataStructEh::FieldsIndex(const String& FieldNames) const {
  TIntArray R;
  if (FieldNames.contains(u';')) {
    // The position counts from 1, and ExtractFieldName moves it past the separator on each call,
    // which ends the loop.
    Integer Pos = 1;
    while (Pos <= FieldNames.length()) R.push_back(FieldByName(ExtractFieldName(FieldNames, Pos))->Index());
  } else {
    const Integer I = FieldIndex(FieldNames);
    if (I >= 0) R.push_back(I);
  }
  return R;
}

// Searches all the fields, including the one being renamed, so SetFieldName leaves out the call
// when only the case changes.
void TMTDataStructEh::CheckFieldName(const String& FieldName) const {
  auto* Self = const_cast<TMTDataStructEh*>(this);
  if (FieldName.isEmpty()) DatabaseError("SFieldNameMissing", Self);
  if (FindField(FieldName)) DatabaseErrorFmt(SDuplicateFieldName, {FieldName}, Self);
}

// Updates nest: only the call that brings the counter to zero announces. An extra call does not
// push the counter below zero.
void TMTDataStructEh::EndUpdate(bool AStructChanged) {
  if (FUpdateCount > 0) --FUpdateCount;
  if (FUpdateCount == 0 && AStructChanged) StructChanged();
}

// With a storage the change goes out to its notificators at once; without one it is just
// remembered in a flag. The structure's own event follows in both cases.
void TMTDataStructEh::StructChanged() {
  if (FMemTableData)
    FMemTableData->NotifyStructChanged();
  else
    FStructChanged = true;
  if (OnStructChanged) OnStructChanged(this);
}

// Puts a new field of another class in the place of the old one, keeping position, name, settings
// and GUID. The notice held back by the update goes out when the guard closes it, also after an
// error.
TMTDataFieldEh* TMTDataStructEh::ChangeFieldType(const String& FieldName, TClass FieldClass) {
  TMTDataFieldEh* Old = FieldByName(FieldName);
  const Integer Pos = Old->Index();
  BeginUpdate();
  auto End = ScopeGuard([this] { EndUpdate(true); });
  TMTDataFieldEh* New = CreateField(FieldClass);
  MoveField(New, Pos);
  RemoveField(Old);
  const String Name = Old->FieldName();
  // With the name cleared, Assign finds nothing to rename. The name is set at the end, when the
  // old field is out of the list and no longer counts as a duplicate.
  Old->FFieldName.clear();
  New->Assign(Old);
  // An alignment that follows from the class does not carry over: a number made into a string goes
  // from right to left.
  if (Old->GetDefaultAlignment() != New->GetDefaultAlignment()) New->FAlignment = New->GetDefaultAlignment();
  // Keeping the GUID lets a later Assign recognize this field as the old one and carry its values
  // over.
  New->FGUID = Old->FGUID;
  delete Old;
  New->FFieldName.clear();
  New->SetFieldName(Name);
  return New;
}

TMTDataFieldEh* TMTDataStructEh::BuildDataFieldForDef(const String& Name, TFieldType DataType, Integer Size,
                                                      Integer Precision) {
  // The type is checked before an update is opened or a field created, so an unsupported one
  // changes nothing.
  TClass C = MTDataFieldClassForType(DataType);
  if (!C) DatabaseErrorFmt("Field type %s is not supported in the memory storage", {Integer(DataType)}, this);
  BeginUpdate();
  auto End = ScopeGuard([this] { EndUpdate(true); });
  TMTDataFieldEh* F = nullptr;
  // The guards run in reverse order: on an error, such as a duplicate name, the unfinished field
  // is deleted first and only then does End announce the structure. F is still null if CreateField
  // raises, and deleting null does nothing.
  auto Drop = ScopeGuard([&F] { delete F; });
  F = CreateField(C);
  // The type is set ahead of the size, because it decides whether the field can have one. A Size
  // of 0 leaves the type's default in place.
  if (auto* T = dynamic_cast<TMTTypedDataFieldEh*>(F)) T->AssignDataType(DataType);
  if (DataType == ftAutoInc) F->SetAutoIncrement(true);
  if (F->CanDinaSize() && Size > 0) F->SetSize(Size);
  if (Precision != 0 && dynamic_cast<TMTNumericDataFieldEh*>(F)) F->SetPrecision(Precision);
  F->SetFieldName(Name);
  Drop.Dismiss();
  return F;
}

// The copy has no owner, so the caller must delete it. The GUIDs are copied along, so that an
// Assign from this copy can match its fields with the originals.
TMTDataStructEh* TMTDataStructEh::GetCopy() const {
  auto* C = new TMTDataStructEh(nullptr);
  for (TMTDataFieldEh* F : FList) {
    TMTDataFieldEh* N = C->CreateField(F->ClassType());
    N->Assign(F);
    N->FGUID = F->FGUID;
  }
  return C;
}

// One stored value carried into a field of another type or size.
static Variant CarryValue(TMTDataFieldEh* OldField, TMTDataFieldEh* NewField, const Variant& V) {
  // Null and unassigned values pass through unchanged, whatever the new type is.
  if (VarIsNull(V) || V.IsEmpty()) return V;
  Variant R;
  if (NewField->VarDataType() == varVariant) {
    R = V;
  } else {
    try {
      // A value that does not convert, such as the text "abc" for an integer field, becomes Null
      // instead of stopping the whole restructuring. Errors of other kinds are passed on.
      R = VarAsType(V, NewField->VarDataType());
    } catch (const EVariantTypeCastError&) {
      return Null();
    }
  }
  const bool NewStr = dynamic_cast<TMTStringDataFieldEh*>(NewField) != nullptr;
  const bool OldStr = dynamic_cast<TMTStringDataFieldEh*>(OldField) != nullptr;
  // Only a string that may have become too long is cut: one from a field of another class or from
  // a longer string field. Going from size 10 to 5 turns "Johnson" into "Johns".
  if (NewStr && (!OldStr || NewField->Size() < OldField->Size()) && VarIsStr(R)) {
    String S = VarToStr(R);
    if (S.length() > NewField->Size()) S.truncate(NewField->Size());
    // Rebuilt with the same variant type, so that cutting the text does not change the kind of
    // string stored.
    R = Variant::FromString(S, R.VarType());
  }
  return R;
}

// Takes over the fields of another structure. When the storage has records, their values are first
// rearranged to the new field order, and only then are the fields replaced.
void TMTDataStructEh::Assign(TPersistent* Source) {
  auto* Src = dynamic_cast<TMTDataStructEh*>(Source);
  if (!Src) {
    TComponent::Assign(Source);
    return;
  }
  // Values first, while both structures still describe them.
  if (FMemTableData && FMemTableData->RecordsList()->Count() > 0) {
    std::vector<TMTDataFieldEh*> Match;
    // Matching goes by GUID and is done once for all records. A field without a counterpart gets a
    // null entry here, and Null as its value in each record.
    for (TMTDataFieldEh* NF : Src->FList) Match.push_back(FindFieldByGIUD(NF->GUID()));
    auto Rebuild = [&](const TRecDataValues& Old) {
      TRecDataValues R;
      for (size_t I = 0; I < Src->FList.size(); ++I) {
        TMTDataFieldEh* OF = Match[I];
        // The old position comes from the old field's index, so a field that moved from position 0
        // to 2 still finds its value.
        R.push_back(OF ? CarryValue(OF, Src->FList[I], Old.at(size_t(OF->Index()))) : Null());
      }
      return R;
    };
    TRecordsListEh* RL = FMemTableData->RecordsList();
    // All new values are computed before any record is changed, so an error during the conversion
    // leaves the records as they were.
    std::vector<std::pair<TRecDataValues, TRecDataValues>> NewValues;
    for (Integer I = 0; I < RL->Count(); ++I) {
      TMemoryRecordEh* Rec = RL->Rec(I);
      NewValues.emplace_back(Rebuild(std::as_const(*Rec).Data().ToVector()), Rec->OldData().empty() ? TRecDataValues() : Rebuild(Rec->OldData()));
    }
    for (Integer I = 0; I < RL->Count(); ++I) {
      TMemoryRecordEh* Rec = RL->Rec(I);
      Rec->FData = NewValues[size_t(I)].first;
      // Empty means that the record had no old values. They are converted like the current ones,
      // because they must fit the new fields as well.
      if (NewValues[size_t(I)].second.empty())
        Rec->ClearOldValues();
      else
        Rec->OldValuesToSet() = std::move(NewValues[size_t(I)].second);
    }
    RL->Changed();
  }
  // Held back until the last field is in place, so that listeners do not see a half-built list
  // through the notices of single insertions.
  BeginUpdate();
  auto End = ScopeGuard([this] { EndUpdate(true); });
  Clear();
  for (TMTDataFieldEh* F : Src->FList) {
    TMTDataFieldEh* N = CreateField(F->ClassType());
    N->Assign(F);
  }
}

// ---- auto-increment ------------------------------------------------------------------------------------------
void TAutoIncrementEh::SetInitValue(Integer Value) {
  if (FCurValue == FInitValue) FCurValue = Value;
  FInitValue = Value;
}

// Returns the value before the step: with 7 and a step of 1, the caller gets 7 and the next call
// returns 8.
Integer TAutoIncrementEh::Promote() {
  const Integer R = FCurValue;
  FCurValue += FStep;
  return R;
}

void TAutoIncrementEh::Assign(TPersistent* Source) {
  if (auto* S = dynamic_cast<TAutoIncrementEh*>(Source)) {
    FStep = S->FStep;
    // The source's current value is not copied; the counter follows the rule of SetInitValue.
    SetInitValue(S->FInitValue);
    return;
  }
  TPersistent::Assign(Source);
}

// ---- storage --------------------------------------------------------------------------------------------------
TMemTableDataEh::TMemTableDataEh(TComponent* AOwner) : TComponent(AOwner) {
  FDataStruct = new TMTDataStructEh(this);
  FDataStruct->SetName("DataStruct");
  FNewDataStruct = new TMTDataStructEh(nullptr);
  FAutoIncrement = std::make_unique<TAutoIncrementEh>();
  InitLists();
}

// The constructor calls this while no override from a derived class can be reached.
// ReplaceRecordsList calls it again on the complete object.
void TMemTableDataEh::InitLists() {
  FRecordsList = CreateRecordsList();
  FRecordsList->SetName("RecordsList");
}

TMemTableDataEh::~TMemTableDataEh() {
  while (!FNotificators.empty()) FNotificators.back()->SetDataObject(nullptr);
  delete FRecordsList;
  FRecordsList = nullptr;
  delete FDataStruct;
  FDataStruct = nullptr;
  delete FNewDataStruct;
}

TRecordsListEh* TMemTableDataEh::CreateRecordsList() { return new TRecordsListEh(this); }

// Deletes the list with its records. Pointers to the old list must not be used afterwards.
void TMemTableDataEh::ReplaceRecordsList() {
  delete FRecordsList;
  FRecordsList = nullptr;
  InitLists();
}

void TMemTableDataEh::AddNotificator(TRecordsListNotificatorEh* N) { FNotificators.push_back(N); }

void TMemTableDataEh::RemoveNotificator(TRecordsListNotificatorEh* N) {
  FNotificators.erase(std::remove(FNotificators.begin(), FNotificators.end(), N), FNotificators.end());
}

void TMemTableDataEh::NotifyApplyUpdates(TMemTableDataEh* Shadow) {
  // Walks over a copy, as the other notices do, so that a notificator added or removed by a
  // handler does not disturb the loop.
  const auto List = FNotificators;
  for (TRecordsListNotificatorEh* N : List) N->DoApplyUpdates(Shadow);
}

void TMemTableDataEh::NotifyRecordsListEvent(TMemoryRecordEh* MemRec, Integer Index, TRecordsListNotification Action) {
  // Calculated fields are filled in before the notificators hear of the record, so that they see
  // finished values.
  if ((Action == rlnRecAddedEh || Action == rlnRecChangedEh) && MemRec) CalcRecordFields(MemRec);
  const auto List = FNotificators;
  for (TRecordsListNotificatorEh* N : List) N->DataEvent(MemRec, Index, Action);
}

void TMemTableDataEh::NotifyRecordMoved(TMemoryRecordEh* Item, Integer OldIndex, Integer NewIndex) {
  const auto List = FNotificators;
  for (TRecordsListNotificatorEh* N : List) N->RecordMoved(Item, OldIndex, NewIndex);
}

void TMemTableDataEh::NotifyStructChanged() {
  TMTDataStructEh* S = DataStruct();
  if (!S) return;
  // Rebuilt in full on each change, because inserting, moving or retyping a field shifts the
  // positions. It happens before the notificators are called, so they find the current list.
  FIncFieldIndexes.clear();
  for (Integer I = 0; I < S->Count(); ++I)
    if (S->DataFields(I)->DataType() == ftAutoInc) FIncFieldIndexes.push_back(I);
  const auto List = FNotificators;
  for (TRecordsListNotificatorEh* N : List) N->DataStructChanged(this);
}

// Gives a new record its automatic number. All automatic fields of one record share the same
// value: with the counter at 7 and two such fields, both get 7.
void TMemTableDataEh::AssignAutoIncValues(TMemoryRecordEh* Rec) {
  TMTDataStructEh* S = DataStruct();
  bool Have = false;
  Integer Value = 0;
  for (Integer I = 0; I < S->Count(); ++I) {
    TMTDataFieldEh* F = S->DataFields(I);
    if (F->DataType() != ftAutoInc && !F->AutoIncrement()) continue;
    // The counter moves just when the first such field is found, so a structure without any uses
    // up no numbers.
    if (!Have) {
      Value = FAutoIncrement->Promote();
      Have = true;
    }
    Rec->FData.at(size_t(I)) = Variant(Value);
    Rec->Changed();
  }
}

// Hands out a copy of the structure for editing, while the storage goes on with its present one. A
// second call before the first restructuring has ended raises.
TMTDataStructEh* TMemTableDataEh::BeginRestruct() {
  if (FRestructMode) throw Exception("MemTableData already in RestructMode.");
  FNewDataStruct->Assign(DataStruct());
  FRestructMode = true;
  return FNewDataStruct;
}

// Discards the edited copy; the structure in use was not touched.
void TMemTableDataEh::CancelRestruct() {
  FRestructMode = false;
  FNewDataStruct->Clear();
}

void TMemTableDataEh::CommitRestruct() { FRestructMode = false; }

// Asks each notificator for Count records and returns the sum of what they report, so the total
// can exceed Count when there are several.
Integer TMemTableDataEh::FetchRecords(Integer Count) {
  Integer Sum = 0;
  const auto List = FNotificators;
  for (TRecordsListNotificatorEh* N : List) Sum += N->NotifyFetchRecords(Count);
  return Sum;
}

// Drops the indexes ahead of the records they refer to, and starts the numbering again.
void TMemTableDataEh::ResetRecords() {
  FRecordsList->Indexes()->Clear();
  FRecordsList->Clear();
  FAutoIncrement->Reset();
}

// The records go before the fields, as their values are laid out by the structure.
void TMemTableDataEh::DestroyTable() {
  ResetRecords();
  FDataStruct->Clear();
}

// Applies the new handler to the records already there, so that old and new ones are calculated
// alike.
void TMemTableDataEh::SetOnFieldCalculation(const TMemoryRecordEventEh& Value) {
  FOnFieldCalculation = Value;
  for (Integer I = 0; I < FRecordsList->Count(); ++I) CalcRecordFields(FRecordsList->Rec(I));
}

// The handler gets one empty slot per field and fills in what it computes. Only the slots of
// calculated fields are taken over; what it puts in others is ignored. Without a handler the
// record is left alone.
void TMemTableDataEh::CalcRecordFields(TMemoryRecordEh* Rec) {
  if (!FOnFieldCalculation) return;
  TMTDataStructEh* S = DataStruct();
  TVariantArrayEh Values(size_t(S->Count()));
  FOnFieldCalculation(Rec, Values);
  Rec->Changed();
  // The size is checked again because the handler may have changed the array. An unfilled slot
  // becomes Null, since WriteDataToWriter raises on an unassigned value.
  for (Integer I = 0; I < S->Count() && size_t(I) < Values.size(); ++I)
    if (S->DataFields(I)->Calculated()) Rec->FData.at(size_t(I)) = Values[size_t(I)].IsEmpty() ? Null() : Values[size_t(I)];
}

// Made without an owner, so the code that creates the shadow is also responsible for deleting it.
// The master is only referred to.
TMemTableDataShadowEh::TMemTableDataShadowEh(TMemTableDataEh* AMasterTable)
    : TMemTableDataEh(nullptr), FMasterTable(AMasterTable) {}
