// TDataSet: the state machine, the record-buffer ring, navigation, editing, bookmarks, calculated fields,
// base-class searching and filtering, and the data events that reach the data sources.
#include <algorithm>
#include <cstring>

#include "framework/db/DB.h"
#include "framework/db/DBFilterExpr.h"
#include "framework/rtl/ScopeGuard.h"

namespace {
// Treats a Variant that was never assigned like a database null.
bool IsNullVar(const Variant& V) { return V.IsNull() || V.IsEmpty(); }

// Counts nesting of the Variant/buffer bridges of GetFieldData/SetFieldData.
struct TBridgeGuard {
  Integer& Count;
  explicit TBridgeGuard(Integer& C) : Count(C) { ++Count; }
  // Runs on exceptions too, so a failed conversion does not leave the bridge marked as busy.
  ~TBridgeGuard() { --Count; }
};

void RegisterDBClassesOnce() {
  // A static local is initialised once, even when several threads construct data sets together;
  // later calls just pass by.
  static const bool Done = [] {
    RegisterClasses({TStringField::StaticClass(),       TWideStringField::StaticClass(), TGuidField::StaticClass(),
                     TSmallintField::StaticClass(),     TIntegerField::StaticClass(),    TWordField::StaticClass(),
                     TAutoIncField::StaticClass(),      TLargeintField::StaticClass(),   TLongWordField::StaticClass(),
                     TShortintField::StaticClass(),     TByteField::StaticClass(),       TFloatField::StaticClass(),
                     TCurrencyField::StaticClass(),     TExtendedField::StaticClass(),   TSingleField::StaticClass(),
                     TBCDField::StaticClass(),          TFMTBCDField::StaticClass(),     TBooleanField::StaticClass(),
                     TDateTimeField::StaticClass(),     TDateField::StaticClass(),       TTimeField::StaticClass(),
                     TSQLTimeStampField::StaticClass(), TBytesField::StaticClass(),      TVarBytesField::StaticClass(),
                     TBlobField::StaticClass(),         TMemoField::StaticClass(),       TWideMemoField::StaticClass(),
                     TGraphicField::StaticClass(),      TVariantField::StaticClass(),    TAggregateField::StaticClass(),
                     TADTField::StaticClass(),          TArrayField::StaticClass(),      TDataSetField::StaticClass(),
                     TReferenceField::StaticClass(),    TInterfaceField::StaticClass(),  TIDispatchField::StaticClass(),
                     TDataSource::StaticClass()});
    return true;
  }();
  (void)Done;
}
}  // namespace

void RegisterDBClasses() { RegisterDBClassesOnce(); }

IMPLEMENT_CLASS(TDataSet, TComponent)

TDataSet::TDataSet(TComponent* AOwner)
    : TComponent(AOwner),
      FFields(new TFields(this)),
      FAggFields(new TFields(this)),
      FFieldList(new TFieldList(this)),
      FFieldDefs(new TFieldDefs(this)),
      FFieldDefList(new TFieldDefList(this)) {
  RegisterDBClassesOnce();
}

// Virtual calls made from here no longer reach descendants, hence the state is written directly
// instead of going through SetActive and CloseCursor.
TDataSet::~TDataSet() {
  Destroying();
  // Descendants close themselves; what is left here only must not reach their hooks any more.
  if (FState != dsInactive) {
    FState = dsInactive;
    // Works on a copy, since handlers may detach a source meanwhile.
    for (TDataSource* DS : std::vector<TDataSource*>(FDataSources)) DS->UpdateState();
  }
  while (!FDataSources.empty()) RemoveDataSource(FDataSources.back());
  // Fields go while both lists still exist. The list pointers are set to null after deletion
  // because RemoveField tests them.
  FFields->Clear();
  FAggFields->Clear();
  delete FFields;
  FFields = nullptr;
  delete FAggFields;
  FAggFields = nullptr;
  delete FFieldList;
  delete FFieldDefList;
  delete FFieldDefs;
  delete FIndexDefs;
}

// ---- opening and closing ---------------------------------------------------------------------------------
void TDataSet::SetActive(bool Value) {
  // During loading the wish to open is only noted; Loaded carries it out once the properties have
  // been read.
  if (ComponentState().Contains(csReading)) {
    FStreamedActive = Value;
    return;
  }
  if (Active() == Value) return;
  if (Value) {
    DoBeforeOpen();
    // Also runs when OpenCursor throws: FInternalOpenComplete is then false and OpenCursorComplete
    // cleans up. In dsOpening the completion is left to a later call.
    auto Complete = ScopeGuard([this] {
      if (FState != dsOpening) OpenCursorComplete();
    });
    OpenCursor(false);
  } else {
    const bool Destroying = ComponentState().Contains(csDestroying);
    if (!Destroying) DoBeforeClose();
    // The links go inactive before the cursor closes, so they no longer read from buffers that are
    // about to be freed.
    SetState(dsInactive);
    CloseCursor();
    if (!Destroying) DoAfterClose();
  }
}

void TDataSet::OpenCursorComplete() {
  // Decides on the flag left by DoInternalOpen. Success means dsBrowse and the open events, with a
  // scroll event only if there is a record; failure means back to dsInactive with the cursor
  // closed.
  auto Finish = [this] {
    if (FInternalOpenComplete) {
      SetState(dsBrowse);
      DoAfterOpen();
      if (!IsEmpty()) DoAfterScroll();
    } else {
      SetState(dsInactive);
      CloseCursor();
    }
  };
  auto Finished = ScopeGuard(Finish);
  // An open that was deferred in dsOpening does its real work here; the guard above finishes it on
  // success and on error.
  if (FState == dsOpening) DoInternalOpen();
}

void TDataSet::OpenCursor(bool InfoQuery) {
  // An information query loads the field definitions and fetches no records.
  if (InfoQuery)
    InternalInitFieldDefs();
  else if (FState != dsOpening)
    DoInternalOpen();
}

// Clears the completion flag first and sets it once InternalOpen has returned, so an error in
// between counts as a failed open.
void TDataSet::DoInternalOpen() {
  FInternalOpenComplete = false;
  // Asked before InternalOpen, which may create fields of its own and would spoil the answer.
  FDefaultFields = FieldCount() == 0;
  InternalOpen();
  FInternalOpenComplete = true;
  // Sizing the ring also fetches the first records, which needs the open cursor.
  UpdateBufferCount();
  // Loading those records cleared FBOF through ActivateBuffers, yet the data set stands at its
  // beginning.
  FBOF = true;
}

// Undoes the open in reverse: pending field values and record buffers go while the cursor still
// exists, then InternalClose runs.
void TDataSet::CloseCursor() {
  FBlockReadSize = 0;
  FInternalOpenComplete = false;
  for (TField* F : FFields->List()) F->FreeBuffers();
  ClearBuffers();
  SetBufListSize(0);
  InternalClose();
  // Zero makes the next open see a difference in SetBufferCount; with the old number it would
  // return early and leave the ring without buffers.
  FBufferCount = 0;
  FDefaultFields = false;
  // FilterRecord builds the expression again when it is next needed.
  FFilterExpr.reset();
}

void TDataSet::InitFieldDefs() {
  if (IsCursorOpen()) {
    InternalInitFieldDefs();
    return;
  }
  // The data set was closed, so whatever the query opened is closed again, even after an error.
  auto Close = ScopeGuard([this] { CloseCursor(); });
  OpenCursor(true);
}

void TDataSet::InitFieldDefsFromFields() {
  // Existing definitions win; the fields are used only to fill an empty list.
  if (FFieldDefs->Count() != 0) return;
  FFieldDefs->BeginUpdate();
  auto EndUpdate = ScopeGuard([this] { FFieldDefs->EndUpdate(); });
  for (TField* F : FFields->List()) {
    // Calculated, lookup and aggregate fields have no column, so they get no definition.
    if (F->FieldKind() != fkData && F->FieldKind() != fkInternalCalc) continue;
    TFieldDef* D = FFieldDefs->AddFieldDef();
    D->SetName(F->FieldName());
    D->SetDataType(F->DataType());
    D->SetSize(F->Size());
    if (F->Required()) D->SetRequired(true);
    if (F->ReadOnly()) D->SetAttributes(D->Attributes() + faReadonly);
    D->SetInternalCalcField(F->FieldKind() == fkInternalCalc);
    if (auto* B = dynamic_cast<TBCDField*>(F))
      D->SetPrecision(B->Precision());
    else if (auto* FB = dynamic_cast<TFMTBCDField*>(F))
      D->SetPrecision(FB->Precision());
  }
}

// Performs the open that SetActive put off during loading. The flag is cleared first, so the
// request is used once.
void TDataSet::Loaded() {
  TComponent::Loaded();
  if (FStreamedActive) {
    FStreamedActive = false;
    SetActive(true);
  }
}

// Every real change of state starts unmodified. The flag is reset before the event, so handlers
// may modify the record from there on.
void TDataSet::SetState(TDataSetState Value) {
  if (FState == Value) return;
  FState = Value;
  FModified = false;
  DataEvent(deUpdateState, 0);
}

// Switches the state without an event and mutes the controls through the disable count, so that
// fields can be read from another buffer. Each call needs a RestoreState with the returned value,
// on error paths too; calls may nest.
TDataSetState TDataSet::SetTempState(TDataSetState Value) {
  const TDataSetState Result = FState;
  FState = Value;
  ++FDisableCount;
  return Result;
}

void TDataSet::RestoreState(TDataSetState Value) {
  FState = Value;
  --FDisableCount;
}

void TDataSet::CheckActive() const {
  if (FState == dsInactive) DatabaseError(SDataSetClosed, const_cast<TDataSet*>(this));
}

void TDataSet::CheckInactive() const {
  if (FState != dsInactive) DatabaseError(SDataSetOpen, const_cast<TDataSet*>(this));
}

void TDataSet::CheckCanModify() const {
  if (!CanModify()) DatabaseError(SDataSetReadOnly, const_cast<TDataSet*>(this));
}

void TDataSet::CheckBiDirectional() const {
  if (IsUniDirectional()) DatabaseError(SDataSetUnidirectional, const_cast<TDataSet*>(this));
}

// ---- fields ------------------------------------------------------------------------------------------------
void TDataSet::AddField(TField* Field) {
  // Aggregates are kept in their own list, chosen by the kind the field has at this moment.
  Field->FDataSet = this;
  (Field->FieldKind() == fkAggregate ? FAggFields : FFields)->Add(Field);
}

void TDataSet::RemoveField(TField* Field) {
  if (Field->FDataSet != this) return;
  Field->FDataSet = nullptr;
  // Both lists are tried without asking the kind, so a field whose kind changed after it was added
  // is found as well.
  if (FFields) FFields->Remove(Field);
  if (FAggFields) FAggFields->Remove(Field);
}

// A data field hides an aggregate of the same name.
TField* TDataSet::FindField(const String& FieldName) const {
  TField* F = FFields->FindField(FieldName);
  if (!F && FAggFields) F = FAggFields->FindField(FieldName);
  return F;
}

// Raises an error for an unknown name and so does not return null; FindField is the variant for
// optional fields.
TField* TDataSet::FieldByName(const String& FieldName) const {
  TField* F = FindField(FieldName);
  if (!F) DatabaseErrorFmt(SFieldNotFound, {FieldName}, const_cast<TDataSet*>(this));
  return F;
}

// ExtractFieldName moves Pos, which counts from 1, past each name. An unknown name raises an error
// with the earlier fields already in the list, and an empty text adds nothing.
void TDataSet::GetFieldList(TList* List, const String& FieldNames) const {
  Integer Pos = 1;
  while (Pos <= FieldNames.size()) List->Add(FieldByName(ExtractFieldName(FieldNames, Pos)));
}

void TDataSet::GetFieldList(std::vector<TField*>& List, const String& FieldNames) const {
  Integer Pos = 1;
  while (Pos <= FieldNames.size()) List.push_back(FieldByName(ExtractFieldName(FieldNames, Pos)));
}

std::vector<TField*> TDataSet::GetFieldList(const String& FieldNames) const {
  std::vector<TField*> List;
  GetFieldList(List, FieldNames);
  return List;
}

// Before fields exist, the names come from the definitions, which are brought up to date first.
void TDataSet::GetFieldNames(TStrings* List) const {
  if (FFields->Count() > 0) {
    FFields->GetFieldNames(List);
    return;
  }
  FFieldDefs->Update();
  FFieldDefs->GetItemNames(List);
}

void TDataSet::CheckFieldNames(const String& FieldNames) const { FFields->CheckFieldNames(FieldNames); }

// One name gives the plain value; several names give a Variant array in the order of the names.
Variant TDataSet::FieldValues(const String& FieldNames) const {
  const std::vector<TField*> List = GetFieldList(FieldNames);
  if (List.size() == 1) return List[0]->Value();
  std::vector<Variant> Values;
  Values.reserve(List.size());
  for (TField* F : List) Values.push_back(F->Value());
  return VarArrayOf(Values);
}

void TDataSet::SetFieldValues(const String& FieldNames, const Variant& Value) {
  const std::vector<TField*> List = GetFieldList(FieldNames);
  if (List.size() == 1 && !Value.IsArray()) {
    List[0]->SetAsVariant(Value);
    return;
  }
  // A single value goes to all the named fields.
  if (!Value.IsArray()) {
    for (TField* F : List) F->SetAsVariant(Value);
    return;
  }
  const Integer Lo = VarArrayLowBound(Value, 1), Hi = VarArrayHighBound(Value, 1);
  // Array elements go to fields by position. Three fields and a two-element array leave the third
  // Null, and surplus elements are ignored. A single field given an array takes its first element.
  for (size_t I = 0; I < List.size(); ++I) {
    const Integer Index = Lo + Integer(I);
    List[I]->SetAsVariant(Index <= Hi ? Value.GetElement(Index) : Null());
  }
}

void TDataSet::SetFieldDefs(TFieldDefs* Value) { FFieldDefs->Assign(Value); }

// Created on first use and owned by the data set, which deletes it in its destructor.
TIndexDefs* TDataSet::IndexDefs() {
  if (!FIndexDefs) FIndexDefs = new TIndexDefs(this);
  return FIndexDefs;
}

TClass TDataSet::GetFieldClass(TFieldType FieldType) const { return DefaultFieldClass(FieldType); }

void TDataSet::CreateFields() {
  const Integer Count = FFieldDefList->Count();
  for (Integer I = 0; I < Count; ++I) {
    TFieldDef* D = FFieldDefList->FieldDefs(I);
    // Only top-level definitions are handled here; nested ones have a parent and are passed over.
    if (D->ParentDef()) continue;
    if (D->DataType() == ftUnknown) continue;
    // Hidden columns become fields only if the definitions ask for them.
    if (D->Attributes().Contains(faHiddenCol) && !FFieldDefs->HiddenFields()) continue;
    D->CreateField(this);
  }
}

void TDataSet::DestroyFields() { FFields->Clear(); }

// An integer field fits a floating point column because both are in group 1, while a text field on
// an integer column (2 against 1) raises the mismatch. A Variant field accepts any column.
void TDataSet::CheckFieldCompatibility(TField* Field, TFieldDef* FieldDef) {
  // Fields and definitions of one family (numbers of any kind, texts, memos, dates and times, binary
  // data) fit each other: values travel as Variants and the field converts them.
  auto Family = [](TFieldType T) -> int {
    switch (FieldTypeFamily(T)) {
      case TFieldTypeFamily::Integer:
      case TFieldTypeFamily::Float:
      case TFieldTypeFamily::Decimal:
        return 1;
      case TFieldTypeFamily::Text:
        return 2;
      case TFieldTypeFamily::Memo:
        return 3;
      case TFieldTypeFamily::DateTime:
        return 4;
      case TFieldTypeFamily::Bytes:
      case TFieldTypeFamily::Blob:
        return 5;
      default:
        // Above the shared groups 1 to 5 and different for each type, so these types fit only
        // themselves.
        return 100 + int(T);
    }
  };
  const TFieldType FT = Field->DataType(), DT = FieldDef->DataType();
  if (FT == DT || FT == ftVariant) return;
  const int F1 = Family(FT), F2 = Family(DT);
  if (F1 == F2) return;
  // A memo field may show a long text column and the other way round.
  if ((F1 == 2 && F2 == 3) || (F1 == 3 && F2 == 2)) return;
  DatabaseErrorFmt(SFieldTypeMismatch, {Field->DisplayName(), FieldTypeNames[FT], FieldTypeNames[DT]}, this);
}

// Ties each field to its column, or to a calculated slot, when the cursor opens, and releases it
// on closing.
void TDataSet::BindFields(bool Binding) {
  Integer CalcIndex = 0;
  FInternalCalcFields = false;
  // Iterates over a copy, so changes to the list during binding do not disturb the loop.
  for (TField* F : std::vector<TField*>(FFields->List())) {
    if (Binding) {
      if (F->FieldKind() == fkCalculated || F->FieldKind() == fkLookup) {
        F->FFieldNo = -1;
        // Calculated and lookup fields have no column number; they get consecutive slots from 0.
        // One of each gives offsets 0 and 1 and an FCalcFieldsSize of 2, a number of slots and not
        // of bytes.
        F->FOffset = CalcIndex++;
      } else if (F->FieldKind() == fkData || F->FieldKind() == fkInternalCalc) {
        // Columns are matched by full name, so a field without a column stops the binding.
        TFieldDef* D = FFieldDefList->Find(F->FullName());
        if (!D) DatabaseErrorFmt(SFieldNotFound, {F->DisplayName()}, this);
        CheckFieldCompatibility(F, D);
        F->FFieldNo = D->FieldNo();
        if (D->InternalCalcField() || F->FieldKind() == fkInternalCalc) FInternalCalcFields = true;
        if (F->IsBlob()) F->FSize = D->Size();
      }
    }
    F->Bind(Binding);
  }
  FCalcFieldsSize = Binding ? CalcIndex : 0;
}

// ---- buffer ring -------------------------------------------------------------------------------------------
void TDataSet::SetBufListSize(Integer Value) {
  const Integer Old = Integer(FBuffers.size());
  if (Old == Value) return;
  if (Value < Old) {
    for (Integer I = Old - 1; I >= Value; --I) {
      // Taken out of the list before it is freed, so the list does not hold a dead buffer.
      TRecBuf B = FBuffers[size_t(I)];
      FBuffers.pop_back();
      FreeRecordBuffer(B);
    }
    return;
  }
  // Reserved in advance so that adding the empty slot cannot fail; the slot then waits for its
  // buffer.
  FBuffers.reserve(size_t(Value));
  try {
    while (Integer(FBuffers.size()) < Value) {
      FBuffers.push_back(0);
      FBuffers.back() = AllocRecordBuffer();
    }
  } catch (...) {
    // A failed allocation returns the list to its old size. The last slot may still be 0 and has
    // nothing to free.
    while (Integer(FBuffers.size()) > Old) {
      TRecBuf B = FBuffers.back();
      FBuffers.pop_back();
      if (B) FreeRecordBuffer(B);
    }
    throw;
  }
}

// Resizes the ring without losing the active record: shrinking first moves the wanted window to
// the front, growing reads more records to fill the space.
void TDataSet::SetBufferCount(Integer Value) {
  if (FBufferCount == Value) return;
  auto AdjustFirstRecord = [this](Integer Delta) {
    if (Delta == 0) return;
    for (TDataLink* L = FFirstDataLink; L; L = L->FNext)
      if (L->Active()) L->FFirstRecord = qMax(0, L->FFirstRecord + Delta);
  };
  if (FBufferCount > Value && FRecordCount > 0) {
    // Delta is the number of leading buffers to give up. With active record 7, a link starting at
    // 5 and a new size of 4, Delta is 5: buffers 5 to 8 become 0 to 3 and the active record
    // becomes 2.
    Integer Delta = FActiveRecord;
    for (TDataLink* L = FFirstDataLink; L; L = L->FNext)
      if (L->Active() && L->FFirstRecord < Delta) Delta = L->FFirstRecord;
    // Keep the window that holds the active record (and the links' first records) inside the new size.
    if (FActiveRecord - Delta >= Value) Delta = FActiveRecord - Value + 1;
    for (Integer I = 0; I < Value; ++I) MoveBuffer(I + Delta, I);
    FActiveRecord -= Delta;
    if (FCurrentRecord != -1) FCurrentRecord -= Delta;
    if (FRecordCount - Delta < Value) FRecordCount -= Delta;
    if (FRecordCount > Value) FRecordCount = Value;
    AdjustFirstRecord(-Delta);
  }
  // One buffer more than the ring shows: the spare slot behind the records takes each fetch, so a
  // failed read damages no visible record.
  SetBufListSize(Value + 1);
  FBufferCount = Value;
  if (!ComponentState().Contains(csDestroying)) {
    // Later records are tried first, then earlier ones. Each earlier record pushes the others back
    // by one, so the links' first records move by the same number.
    GetNextRecords();
    AdjustFirstRecord(GetPriorRecords());
  }
}

// Gathers the links of all sources into one chain and makes the ring as large as the hungriest
// link: windows of 1, 5 and 12 rows give 12. Without links one record is still kept.
void TDataSet::UpdateBufferCount() {
  if (!IsCursorOpen()) return;
  Integer MaxBufferCount = 1;
  FFirstDataLink = nullptr;
  for (auto SI = FDataSources.rbegin(); SI != FDataSources.rend(); ++SI) {
    const auto& Links = (*SI)->FDataLinks;
    for (auto LI = Links.rbegin(); LI != Links.rend(); ++LI) {
      TDataLink* L = *LI;
      // Walking backwards while adding at the head leaves the chain in the order in which the
      // links were added.
      L->FNext = FFirstDataLink;
      FFirstDataLink = L;
      if (L->FBufferCount > MaxBufferCount) MaxBufferCount = L->FBufferCount;
    }
  }
  SetBufferCount(MaxBufferCount);
}

// Moves the underlying cursor to the record held in a ring slot, and does nothing if it already
// stands there. A unidirectional data set cannot go back, so only the index is noted.
void TDataSet::SetCurrentRecord(Integer Index) {
  if (FCurrentRecord == Index) return;
  if (!IsUniDirectional()) {
    TRecBuf Buffer = FBuffers[size_t(Index)];
    switch (GetBookmarkFlag(Buffer)) {
      case bfCurrent:
      case bfInserted:
        InternalSetToRecord(Buffer);
        break;
      // This buffer stands for a place before the first record and holds no record to go to, so
      // the cursor is sent to that end; bfEOF is the counterpart.
      case bfBOF:
        InternalFirst();
        break;
      case bfEOF:
        InternalLast();
        break;
    }
  }
  FCurrentRecord = Index;
}

// Rotates the buffer handles without copying record contents. In A B C D, moving 0 to 3 gives B C
// D A, and moving 3 to 0 gives D A B C.
void TDataSet::MoveBuffer(Integer CurIndex, Integer NewIndex) {
  if (CurIndex == NewIndex) return;
  const TRecBuf Buffer = FBuffers[size_t(CurIndex)];
  if (CurIndex < NewIndex)
    std::move(FBuffers.begin() + CurIndex + 1, FBuffers.begin() + NewIndex + 1, FBuffers.begin() + CurIndex);
  else
    std::move_backward(FBuffers.begin() + NewIndex, FBuffers.begin() + CurIndex, FBuffers.begin() + CurIndex + 1);
  FBuffers[size_t(NewIndex)] = Buffer;
}

// The ring now holds one record, in slot 0.
void TDataSet::ActivateBuffers() {
  FRecordCount = 1;
  FActiveRecord = 0;
  FCurrentRecord = 0;
  FBOF = false;
  FEOF = false;
}

// Both ends true together mean empty, and -1 means that no slot matches the cursor. The buffers
// stay allocated.
void TDataSet::ClearBuffers() {
  FRecordCount = 0;
  FActiveRecord = 0;
  FCurrentRecord = -1;
  FBOF = true;
  FEOF = true;
}

bool TDataSet::GetNextRecord() {
  TGetMode GetMode = gmNext;
  if (FRecordCount > 0) {
    SetCurrentRecord(FRecordCount - 1);
    // The inserted buffer is the last in the ring and its bookmark names an existing record that
    // the ring does not show behind it. That record is read with gmCurrent, because gmNext would
    // skip it.
    if (FState == dsInsert && FCurrentRecord == FActiveRecord && GetBookmarkFlag(ActiveBuffer()) == bfCurrent)
      GetMode = gmCurrent;
  }
  // Reads into the spare slot, so the ring is untouched until the fetch has succeeded.
  const bool Result = GetRecord(FBuffers[size_t(FRecordCount)], GetMode, true) == grOK;
  if (Result) {
    if (FRecordCount == 0) {
      ActivateBuffers();
    } else if (FRecordCount < FBufferCount) {
      ++FRecordCount;
    } else {
      // The ring is full, so its oldest buffer becomes the spare. A B C with new record D turns
      // into B C D with A free; the active index stays and now names the following record.
      MoveBuffer(0, FRecordCount);
    }
    FCurrentRecord = FRecordCount - 1;
  } else {
    CursorPosChanged();
  }
  return Result;
}

// The mirror of GetNextRecord: the fetched buffer moves to slot 0 and pushes the others back.
bool TDataSet::GetPriorRecord() {
  CheckBiDirectional();
  if (FRecordCount > 0) SetCurrentRecord(0);
  const bool Result = GetRecord(FBuffers[size_t(FRecordCount)], gmPrior, true) == grOK;
  if (Result) {
    if (FRecordCount == 0) {
      ActivateBuffers();
    } else {
      MoveBuffer(FRecordCount, 0);
      if (FRecordCount < FBufferCount) {
        ++FRecordCount;
        // The active record moved back one slot, so its index follows. In a full ring the index
        // stays and names the preceding record.
        ++FActiveRecord;
      }
    }
    FCurrentRecord = 0;
  } else {
    CursorPosChanged();
  }
  return Result;
}

// Reads until the ring is full or the data ends and returns how many records were added.
Integer TDataSet::GetNextRecords() {
  Integer Result = 0;
  while (FRecordCount < FBufferCount && GetNextRecord()) ++Result;
  return Result;
}

Integer TDataSet::GetPriorRecords() {
  Integer Result = 0;
  while (FRecordCount < FBufferCount && GetPriorRecord()) ++Result;
  return Result;
}

// Operations that work on the cursor, such as edit and delete, need it on the active record and
// not on the one fetched last.
void TDataSet::UpdateCursorPos() {
  if (FRecordCount > 0) SetCurrentRecord(FActiveRecord);
}

// Rebuilds the ring around the cursor's record after a post, cancel, delete, refresh or jump.
void TDataSet::Resync(TResyncMode Mode) {
  if (IsUniDirectional()) return;
  // The spare slot must exist, since the record is read into it.
  if (FBuffers.empty() || FRecordCount >= Integer(FBuffers.size())) return;
  TRecBuf Temp = FBuffers[size_t(FRecordCount)];
  // An exact resync insists on this very record and raises an error if it is gone. Otherwise the
  // next and then the previous record may take its place, and if neither exists the ring is
  // emptied.
  if (Mode.Contains(rmExact)) {
    CursorPosChanged();
    if (GetRecord(Temp, gmCurrent, true) != grOK) DatabaseError(SRecordNotFound, this);
  } else if (GetRecord(Temp, gmCurrent, false) != grOK && GetRecord(Temp, gmNext, false) != grOK &&
             GetRecord(Temp, gmPrior, false) != grOK) {
    ClearBuffers();
    DataEvent(deDataSetChange, 0);
    return;
  }
  // The number of records wanted above the active one: (10 - 1) / 2 = 4 to centre it in a ring of
  // 10, or else its former row.
  Integer Count = Mode.Contains(rmCenter) ? (FBufferCount - 1) / 2 : FActiveRecord;
  MoveBuffer(FRecordCount, 0);
  ActivateBuffers();
  // Set up once the old ring is given up, so the controls redraw even if reading the neighbours
  // fails.
  auto Changed = ScopeGuard([this] { DataEvent(deDataSetChange, 0); });
  while (Count > 0 && GetPriorRecord()) --Count;
  // Fills the rows below, then adds further rows above if the data ended too soon.
  GetNextRecords();
  GetPriorRecords();
}

// Chooses the buffer that field reads use in the present state. This is what lets calculation,
// filtering and searching read a record outside the visible ring; 0 means there is no record.
TRecBuf TDataSet::GetActiveRecBuf() {
  switch (FState) {
    case dsBrowse:
    case dsBlockRead:
      return IsEmpty() ? 0 : ActiveBuffer();
    case dsEdit:
    case dsInsert:
    case dsNewValue:
    case dsOldValue:
    case dsCurValue:
      // These states test the buffered count instead of IsEmpty, which governs the browsing case.
      return FRecordCount > 0 ? ActiveBuffer() : 0;
    case dsCalcFields:
    case dsInternalCalc:
      return FCalcBuffer;
    case dsFilter:
      return FFilterBuffer;
    default:
      return 0;
  }
}

// ---- navigation --------------------------------------------------------------------------------------------
void TDataSet::First() {
  // Pending edits are posted or cancelled before the ring is emptied, as their buffer would be
  // lost.
  CheckBrowseMode();
  DoBeforeScroll();
  ClearBuffers();
  {
    auto Changed = ScopeGuard([this] {
      // Loading the first record cleared FBOF, so it is set again here, before the controls hear
      // of the change.
      FBOF = true;
      DataEvent(deDataSetChange, 0);
    });
    InternalFirst();
    GetNextRecord();
    GetNextRecords();
  }
  DoAfterScroll();
}

void TDataSet::Last() {
  // Refused before a pending edit is posted, so a unidirectional data set is left as it was.
  CheckBiDirectional();
  CheckBrowseMode();
  DoBeforeScroll();
  ClearBuffers();
  {
    auto Changed = ScopeGuard([this] {
      // As FBOF in First: ActivateBuffers cleared the flag when the last record was loaded.
      FEOF = true;
      DataEvent(deDataSetChange, 0);
    });
    InternalLast();
    GetPriorRecord();
    GetPriorRecords();
  }
  DoAfterScroll();
}

// Returns the signed number of steps really taken, which is smaller than asked at either end. With
// the ring full, its last row active and one record left, MoveBy(2) returns 1, sets FEOF and
// reports a scroll of -1.
Integer TDataSet::MoveBy(Integer Distance) {
  CheckBrowseMode();
  Integer Result = 0;
  DoBeforeScroll();
  // At the end that lies in the direction of travel nothing moves, and neither the scroll event
  // nor AfterScroll is sent.
  if ((Distance > 0 && !FEOF) || (Distance < 0 && !FBOF)) {
    FBOF = false;
    FEOF = false;
    Integer ScrollSize = 0;
    {
      // Sent even if a fetch throws, so the links hear of the shifts made up to then.
      auto Finished = ScopeGuard([&] { DataEvent(deDataSetScroll, ScrollSize); });
      while (Distance > 0) {
        if (FActiveRecord < FRecordCount - 1) {
          ++FActiveRecord;
        } else {
          // Taken before the fetch, which may fill the ring. A record that lands in a free slot
          // shifts no buffers; one fetched into a full ring shifts them by one.
          const Integer I = FRecordCount < FBufferCount ? 0 : 1;
          if (GetNextRecord()) {
            ScrollSize -= I;
          } else {
            FEOF = true;
            break;
          }
        }
        --Distance;
        ++Result;
      }
      while (Distance < 0) {
        if (FActiveRecord > 0) {
          --FActiveRecord;
        } else {
          const Integer I = FRecordCount < FBufferCount ? 0 : 1;
          if (GetPriorRecord()) {
            // Positive here, because the links' records now stand one slot further back.
            ScrollSize += I;
          } else {
            FBOF = true;
            break;
          }
        }
        ++Distance;
        --Result;
      }
    }
    DoAfterScroll();
  }
  return Result;
}

// The base class offers no such search: Find calls answer false and leave the record alone until a
// descendant overrides this.
bool TDataSet::FindRecord(bool Restart, bool GoForward) {
  (void)Restart;
  (void)GoForward;
  return false;
}

// The four Find methods differ in two flags only, restart and direction, and keep the outcome in
// FFound.
bool TDataSet::FindFirst() {
  FFound = FindRecord(true, true);
  return FFound;
}
bool TDataSet::FindLast() {
  FFound = FindRecord(true, false);
  return FFound;
}
bool TDataSet::FindNext() {
  FFound = FindRecord(false, true);
  return FFound;
}
bool TDataSet::FindPrior() {
  FFound = FindRecord(false, false);
  return FFound;
}

void TDataSet::Refresh() {
  DoBeforeRefresh();
  CheckBrowseMode();
  UpdateCursorPos();
  {
    // The ring is rebuilt even when the refresh fails. The mode is not exact, so a record that has
    // vanished is replaced by a neighbour.
    auto Resynced = ScopeGuard([this] { Resync({}); });
    InternalRefresh();
  }
  DoAfterRefresh();
}

// ---- editing -----------------------------------------------------------------------------------------------------
void TDataSet::CheckOperation(const std::function<void()>& Operation, const TDataSetErrorEvent& ErrorEvent) {
  // Repeats the operation for as long as the error handler asks for a retry.
  for (;;) {
    try {
      // Repeated on each attempt, since the failed one or the handler may have moved the cursor.
      UpdateCursorPos();
      Operation();
      return;
    } catch (EDatabaseError& E) {
      // Stays daFail without a handler, so the original error goes on. daAbort ends with a silent
      // exception, and other answers lead to another attempt. Errors that are not database errors
      // are not caught here.
      TDataAction Action = daFail;
      if (ErrorEvent) ErrorEvent(this, &E, Action);
      if (Action == daFail) throw;
      if (Action == daAbort) Abort();
    }
  }
}

void TDataSet::Edit() {
  if (FState == dsEdit || FState == dsInsert) return;
  // With no record to edit, the call turns into an insert.
  if (FRecordCount == 0) {
    Insert();
    return;
  }
  CheckBrowseMode();
  CheckCanModify();
  DoBeforeEdit();
  CheckParentState();
  CheckOperation([this] { InternalEdit(); }, OnEditError);
  GetCalcFields(ActiveBuffer());
  // The state changes after InternalEdit has succeeded, so a refused edit leaves the data set
  // browsing.
  SetState(dsEdit);
  DataEvent(deRecordChange, 0);
  DoAfterEdit();
}

// Checks and events come before the ring is touched, so an exception from BeforeInsert or
// BeforeScroll stops the insert without anything to undo.
void TDataSet::BeginInsertAppend() {
  CheckBrowseMode();
  CheckCanModify();
  DoBeforeInsert();
  DoBeforeScroll();
  CheckParentState();
}

void TDataSet::EndInsertAppend() {
  SetState(dsInsert);
  try {
    DoOnNewRecord();
  } catch (...) {
    // An error in OnNewRecord takes the insert back: pending values are dropped and Resync
    // rebuilds the ring without the new record.
    UpdateCursorPos();
    for (TField* F : FFields->List()) F->FreeBuffers();
    SetState(dsBrowse);
    Resync({});
    throw;
  }
  // Defaults set in OnNewRecord do not count as changes, so CheckBrowseMode cancels a new record
  // that nobody touched instead of posting it.
  FModified = false;
  DataEvent(deDataSetChange, 0);
  DoAfterInsert();
  DoAfterScroll();
}

void TDataSet::Insert() {
  BeginInsertAppend();
  // Taken before the buffers move, while the active slot still holds the old record.
  const TBookmark OldCurrent = GetBookmark();
  // The spare buffer takes the active place and the rest move down: A B C with B active becomes A,
  // new, B, C.
  MoveBuffer(FRecordCount, FActiveRecord);
  TRecBuf Buffer = ActiveBuffer();
  InitRecord(Buffer);
  // In an empty data set the new record marks the beginning. Otherwise it borrows the old record's
  // bookmark, so the cursor can still be placed at that point.
  if (FRecordCount == 0)
    SetBookmarkFlag(Buffer, bfBOF);
  else if (!OldCurrent.isEmpty())
    SetBookmarkData(Buffer, OldCurrent);
  // In a full ring the count stays, and the last record has dropped into the spare slot.
  if (FRecordCount < FBufferCount) ++FRecordCount;
  InternalInsert();
  EndInsertAppend();
}

void TDataSet::Append() {
  BeginInsertAppend();
  ClearBuffers();
  TRecBuf Buffer = FBuffers[0];
  InitRecord(Buffer);
  // Marks the place behind the last record, so GetPriorRecords starts from the end of the data.
  SetBookmarkFlag(Buffer, bfEOF);
  FRecordCount = 1;
  FBOF = false;
  // Fills the rows above: with 4 buffers and enough records, three are read and the new one ends
  // at index 3.
  GetPriorRecords();
  InternalInsert();
  EndInsertAppend();
}

void TDataSet::Post() {
  // Controls write their pending values first. This also raises the error when the data set is not
  // in an edit mode; modes other than edit and insert end after it.
  UpdateRecord();
  if (FState != dsEdit && FState != dsInsert) return;
  DataEvent(deCheckBrowseMode, 0);
  DoBeforePost();
  CheckOperation([this] { InternalPost(); }, OnPostError);
  // Values held by the fields belong to the finished edit and would otherwise be taken up by the
  // next record.
  for (TField* F : FFields->List()) F->FreeBuffers();
  SetState(dsBrowse);
  // The posted record may belong elsewhere by its new values, so its neighbours are read again.
  Resync({});
  DoAfterPost();
}

void TDataSet::Cancel() {
  if (FState != dsEdit && FState != dsInsert) return;
  DataEvent(deCheckBrowseMode, 0);
  DoBeforeCancel();
  // Remembered because the state changes below. Giving up an insert makes another record active,
  // which counts as scrolling; giving up an edit does not.
  const bool DoScrollEvents = FState == dsInsert;
  if (DoScrollEvents) DoBeforeScroll();
  UpdateCursorPos();
  InternalCancel();
  for (TField* F : FFields->List()) F->FreeBuffers();
  SetState(dsBrowse);
  Resync({});
  DoAfterCancel();
  if (DoScrollEvents) DoAfterScroll();
}

void TDataSet::Delete() {
  CheckActive();
  // A record that was never stored cannot be deleted, so deleting it means cancelling it.
  if (FState == dsInsert || FState == dsSetKey) {
    Cancel();
    return;
  }
  if (FRecordCount == 0) DatabaseError(SDataSetEmpty, this);
  DataEvent(deCheckBrowseMode, 0);
  DoBeforeDelete();
  DoBeforeScroll();
  CheckOperation([this] { InternalDelete(); }, OnDeleteError);
  for (TField* F : FFields->List()) F->FreeBuffers();
  SetState(dsBrowse);
  // The deleted record is gone, so this settles on the next one or, at the end, the one before.
  Resync({});
  DoAfterDelete();
  DoAfterScroll();
}

// Gets the data set out of editing before an action that needs a settled record. It raises an
// error on a closed data set.
void TDataSet::CheckBrowseMode() {
  CheckActive();
  DataEvent(deCheckBrowseMode, 0);
  switch (FState) {
    case dsEdit:
    case dsInsert:
      // Has to come before FModified is read, since a value still sitting in a control sets the
      // flag only when it is written.
      UpdateRecord();
      if (FModified)
        Post();
      else
        Cancel();
      break;
    case dsSetKey:
      Post();
      break;
    default:
      break;
  }
}

// Asks the links to write what their controls hold into the fields, which only makes sense in an
// edit mode.
void TDataSet::UpdateRecord() {
  if (!dsEditModes.Contains(FState)) DatabaseError(SNotEditing, this);
  DataEvent(deUpdateRecord, 0);
}

void TDataSet::SetFields(const std::vector<Variant>& Values) {
  if (!dsWriteModes.Contains(FState)) DatabaseError(SNotEditing, this);
  // Muted so that the controls redraw once at the end and not after each field.
  DisableControls();
  auto Enable = ScopeGuard([this] { EnableControls(); });
  const size_t N = std::min(Values.size(), size_t(FFields->Count()));
  for (size_t I = 0; I < N; ++I) {
    // An unassigned value skips its field while Null clears it: with 1, unassigned and Null the
    // first field is set, the second keeps its value and the third is emptied. Surplus values are
    // ignored.
    if (Values[I].IsEmpty()) continue;
    TField* F = FFields->Fields(Integer(I));
    if (Values[I].IsNull())
      F->Clear();
    else
      F->SetAsVariant(Values[I]);
  }
}

void TDataSet::SetFields(std::initializer_list<Variant> Values) { SetFields(std::vector<Variant>(Values)); }

// If a value is refused, Post is not reached and the data set stays in dsInsert for the caller to
// correct or cancel.
void TDataSet::AppendRecord(std::initializer_list<Variant> Values) {
  Append();
  SetFields(Values);
  Post();
}

void TDataSet::InsertRecord(std::initializer_list<Variant> Values) {
  Insert();
  SetFields(Values);
  Post();
}

// Empties the record being edited without leaving the edit mode.
void TDataSet::ClearFields() {
  if (!dsEditModes.Contains(FState)) DatabaseError(SNotEditing, this);
  DataEvent(deCheckBrowseMode, 0);
  for (TField* F : FFields->List()) F->FreeBuffers();
  InternalInitRecord(ActiveBuffer());
  if (FState != dsSetKey) GetCalcFields(ActiveBuffer());
  DataEvent(deRecordChange, 0);
}

// Marks the buffer as inserted; Insert and Append may replace that mark afterwards, so they have
// to call this first.
void TDataSet::InitRecord(TRecBuf Buffer) {
  InternalInitRecord(Buffer);
  ClearCalcFields(Buffer);
  SetBookmarkFlag(Buffer, bfInserted);
}

// The base class cannot store anything, so adding and deleting report a read-only data set until a
// descendant overrides them.
void TDataSet::InternalAddRecord(TRecBuf Buffer, bool Append) {
  (void)Buffer;
  (void)Append;
  DatabaseError(SDataSetReadOnly, this);
}

void TDataSet::InternalDelete() { DatabaseError(SDataSetReadOnly, this); }

void TDataSet::InternalPost() { CheckRequiredFields(); }

void TDataSet::CheckRequiredFields() {
  for (TField* F : FFields->List()) {
    // Fields that cannot be typed in, have no column or get their value from the database are not
    // demanded from the user.
    if (F->Required() && !F->ReadOnly() && F->FieldKind() == fkData && F->AutoGenerateValue() == arNone &&
        F->IsNull()) {
      // Focus first, because the exception leaves the method.
      F->FocusControl();
      DatabaseErrorFmt(SFieldRequired, {F->DisplayName()});
    }
  }
}

// Must be called from within a catch block, since without an application handler it throws the
// current exception again.
void TDataSet::InternalHandleException() {
  if (DBApplicationHandleException)
    DBApplicationHandleException(this);
  else
    throw;
}

// ---- calculated fields -----------------------------------------------------------------------------------
void TDataSet::CalculateFields(TRecBuf Buffer) {
  FCalcBuffer = Buffer;
  // Lookups are filled before OnCalcFields, so a handler can use them. In dsInternalCalc the slots
  // keep their values and no lookups run.
  if (FState != dsInternalCalc) {
    ClearCalcFields(Buffer);
    for (TField* F : FFields->List())
      if (F->FieldKind() == fkLookup) F->CalcLookupValue();
  }
  DoOnCalcFields();
}

// Returns at once if there is nothing to calculate. Otherwise the state is switched without an
// event, so field reads go to the given buffer, and both are put back even if a handler throws.
void TDataSet::GetCalcFields(TRecBuf Buffer) {
  if (FCalcFieldsSize == 0 && !FInternalCalcFields) return;
  const TDataSetState SaveState = FState;
  const TRecBuf SaveBuffer = FCalcBuffer;
  FState = dsCalcFields;
  auto Restore = ScopeGuard([&] {
    FState = SaveState;
    FCalcBuffer = SaveBuffer;
  });
  CalculateFields(Buffer);
}

// Called after a field changes, so that values depending on it follow while the record is still
// being edited.
void TDataSet::UpdateCalcFields() {
  if (FState == dsSetKey || FState == dsInactive) return;
  if ((FCalcFieldsSize > 0 || FInternalCalcFields) && FAutoCalcFields && FRecordCount > 0)
    GetCalcFields(ActiveBuffer());
}

// ---- field values --------------------------------------------------------------------------------------------
bool TDataSet::GetFieldData(TField* Field, Variant& Value) {
  // Null from the start, so each failing path leaves a defined value.
  Value = Null();
  // This overload and the buffer one are written in terms of each other, so a descendant has to
  // override just one. If it overrides neither, the second call finds the counter raised and
  // answers false instead of recursing without end.
  if (FFieldDataBridge) return false;
  TBridgeGuard Guard(FFieldDataBridge);
  TValueBuffer Buffer;
  if (!GetFieldData(Field, Buffer, false)) return false;
  Value = FieldBufferToValue(Field, Buffer, false);
  return !IsNullVar(Value);
}

bool TDataSet::GetFieldData(TField* Field, TValueBuffer& Buffer, bool NativeFormat) {
  if (FFieldDataBridge) return false;
  TBridgeGuard Guard(FFieldDataBridge);
  Variant V;
  if (!GetFieldData(Field, V) || IsNullVar(V)) return false;
  return FieldValueToBuffer(Field, V, Buffer, NativeFormat);
}

void TDataSet::SetFieldData(TField* Field, const Variant& Value) {
  // Writing has the same bridge, but a data set that overrides neither overload gets an error, so
  // the value is not dropped silently.
  if (FFieldDataBridge) DatabaseErrorFmt(SFieldReadOnly, {Field->DisplayName()});
  TBridgeGuard Guard(FFieldDataBridge);
  if (IsNullVar(Value)) {
    // A null buffer pointer is how the buffer form says Null.
    SetFieldData(Field, nullptr, false);
    return;
  }
  TValueBuffer Buffer;
  FieldValueToBuffer(Field, Value, Buffer, false);
  SetFieldData(Field, &Buffer, false);
}

void TDataSet::SetFieldData(TField* Field, const TValueBuffer* Buffer, bool NativeFormat) {
  if (FFieldDataBridge) DatabaseErrorFmt(SFieldReadOnly, {Field->DisplayName()});
  TBridgeGuard Guard(FFieldDataBridge);
  SetFieldData(Field, Buffer ? FieldBufferToValue(Field, *Buffer, NativeFormat) : Null());
}

// Converts by way of a Variant: read in one format, written in the other. A value that cannot be
// converted leaves the target empty.
void TDataSet::DataConvert(TField* Field, const TValueBuffer& Source, TValueBuffer& Dest, bool ToNative) {
  const Variant V = FieldBufferToValue(Field, Source, !ToNative);
  if (!FieldValueToBuffer(Field, V, Dest, ToNative)) Dest.clear();
}

// Reads a field as another state sees it, for instance dsOldValue, without the controls noticing.
// The guard restores the state if the read throws.
Variant TDataSet::GetStateFieldValue(TDataSetState State, TField* Field) {
  const TDataSetState Save = SetTempState(State);
  auto Restore = ScopeGuard([&] { RestoreState(Save); });
  return Field->Value();
}

void TDataSet::SetStateFieldValue(TDataSetState State, TField* Field, const Variant& Value) {
  const TDataSetState Save = SetTempState(State);
  auto Restore = ScopeGuard([&] { RestoreState(Save); });
  Field->SetAsVariant(Value);
}

Variant TDataSet::GetAggregateValue(TField* Field) {
  (void)Field;
  return Null();
}

// The stream is created with new, and the caller has to delete it.
TStream* TDataSet::CreateBlobStream(TField* Field, TBlobStreamMode Mode) { return new TBlobStream(Field, Mode); }

bool TDataSet::GetCurrentRecord(TRecBuf Buffer) {
  (void)Buffer;
  return false;
}

// ---- bookmarks ---------------------------------------------------------------------------------------------
bool TDataSet::BookmarkAvailable() {
  // A record being inserted carries another flag than bfCurrent and thus has no bookmark of its
  // own.
  return (FState == dsBrowse || FState == dsEdit || FState == dsInsert) && !IsEmpty() &&
         GetBookmarkFlag(ActiveBuffer()) == bfCurrent;
}

// Returns an empty bookmark if there is no stored record to mark; Insert and GotoBookmark both
// test for that.
TBookmark TDataSet::GetBookmark() {
  if (!BookmarkAvailable()) return TBookmark();
  TBookmark Result(FBookmarkSize, '\0');
  GetBookmarkData(ActiveBuffer(), Result);
  return Result;
}

void TDataSet::GotoBookmark(const TBookmark& Bookmark) {
  if (Bookmark.isEmpty()) return;
  CheckBrowseMode();
  DoBeforeScroll();
  InternalGotoBookmark(Bookmark);
  // Exact, so a bookmark whose record has gone raises an error and no neighbour is shown in its
  // place.
  Resync({rmExact, rmCenter});
  DoAfterScroll();
}

bool TDataSet::BookmarkValid(const TBookmark& Bookmark) {
  (void)Bookmark;
  return false;
}

// An empty bookmark sorts before any other and equals another empty one. The rest compare byte by
// byte, which tells whether two are equal but need not follow the order of the records.
Integer TDataSet::CompareBookmarks(const TBookmark& Bookmark1, const TBookmark& Bookmark2) {
  if (Bookmark1.isEmpty() && Bookmark2.isEmpty()) return 0;
  if (Bookmark1.isEmpty()) return -1;
  if (Bookmark2.isEmpty()) return 1;
  const int C = Bookmark1.compare(Bookmark2);
  return C < 0 ? -1 : C > 0 ? 1 : 0;
}

// ---- controls ----------------------------------------------------------------------------------------------
void TDataSet::DisableControls() {
  // Only the outermost call notes the state, to be compared when the controls come back.
  if (FDisableCount == 0) {
    FDisableState = FState;
    FEnableEvent = deDataSetChange;
  }
  ++FDisableCount;
}

void TDataSet::EnableControls() {
  // A surplus call is ignored, so the count does not go below zero.
  if (FDisableCount == 0) return;
  if (--FDisableCount != 0) return;
  // One state event and one data event stand for everything missed meanwhile. FEnableEvent is
  // deDataSetChange unless DataEvent raised it to deLayoutChange.
  if (FDisableState != FState) DataEvent(deUpdateState, 0);
  if (FDisableState != dsInactive && FState != dsInactive) DataEvent(FEnableEvent, 0);
}

// Climbs the chain of masters from this data set and tells whether the given source is in it.
bool TDataSet::IsLinkedTo(TDataSource* ADataSource) const {
  if (!ADataSource) return false;
  for (const TDataSet* DS = this; DS;) {
    TDataSource* Src = DS->GetDataSource();
    if (!Src) return false;
    if (Src == ADataSource) return true;
    DS = Src->DataSet();
  }
  return false;
}

void TDataSet::SetBlockReadSize(Integer Value) {
  if (Value > 0) {
    CheckActive();
    if (FState == dsBrowse) {
      CheckBrowseMode();
      FBlockReadSize = Value;
      // In dsBlockRead the data events no longer reach the sources, not even this state change, so
      // controls stay still until a size of 0 returns to dsBrowse.
      SetState(dsBlockRead);
    }
  } else {
    FBlockReadSize = 0;
    if (FState == dsBlockRead) SetState(dsBrowse);
  }
}

// The ring is sized for the new source's links before UpdateState activates them.
void TDataSet::AddDataSource(TDataSource* DataSource) {
  FDataSources.push_back(DataSource);
  DataSource->FDataSet = this;
  UpdateBufferCount();
  DataSource->UpdateState();
}

void TDataSet::RemoveDataSource(TDataSource* DataSource) {
  // Cleared first, so that UpdateState finds no data set and turns the source and its links
  // inactive.
  DataSource->FDataSet = nullptr;
  FDataSources.erase(std::remove(FDataSources.begin(), FDataSources.end(), DataSource), FDataSources.end());
  DataSource->UpdateState();
  if (!ComponentState().Contains(csDestroying))
    UpdateBufferCount();
  else
    FFirstDataLink = nullptr;
}

// ---- data events -------------------------------------------------------------------------------------------------
void TDataSet::DataEvent(TDataEvent Event, NativeInt Info) {
  // Muted controls and block reading stop the events to the sources, but the bookkeeping below
  // still takes place.
  bool NotifyDataSources = !(ControlsDisabled() || FState == dsBlockRead);
  switch (Event) {
    case deFieldChange: {
      auto* F = reinterpret_cast<TField*>(Info);
      // A calculated or lookup field does not make the record worth posting.
      if (F && (F->FieldKind() == fkData || F->FieldKind() == fkInternalCalc)) FModified = true;
      // Dependent values are recalculated before the sources hear of the change, so controls read
      // fresh results.
      UpdateCalcFields();
      if (F) F->Change();
      break;
    }
    case deFieldListChange:
      FFieldList->SetUpdated(false);
      break;
    case dePropertyChange:
      FFieldDefs->SetUpdated(false);
      break;
    case deLayoutChange:
      FFieldList->SetUpdated(false);
      // Remembered so that EnableControls later sends the stronger layout event.
      if (ControlsDisabled()) FEnableEvent = deLayoutChange;
      break;
    case deUpdateState:
      if (ControlsDisabled()) {
        // A state change gets through to the sources even while the controls are disabled, but
        // under another name, with Info telling whether the data set is open. TDataLink takes no
        // action on it.
        Event = deDisabledStateChange;
        Info = NativeInt(FState != dsInactive);
        NotifyDataSources = true;
        FEnableEvent = deLayoutChange;
      }
      break;
    default:
      break;
  }
  if (!NotifyDataSources) return;
  // Handlers may attach or detach sources, so a copy is walked and each source is looked up in the
  // live list first.
  const std::vector<TDataSource*> Sources = FDataSources;
  for (TDataSource* DS : Sources)
    if (std::find(FDataSources.begin(), FDataSources.end(), DS) != FDataSources.end()) DS->DataEvent(Event, Info);
}

// ---- component -----------------------------------------------------------------------------------------------
void TDataSet::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  // Only fields owned by Root are reported; fields with another owner are left out.
  for (TField* F : FFields->List())
    if (F->Owner() == Root) Proc(F);
  for (TField* F : FAggFields->List())
    if (F->Owner() == Root) Proc(F);
}

void TDataSet::SetChildOrder(TComponent* Child, Integer Order) {
  if (auto* F = dynamic_cast<TField*>(Child); F && FFields->IndexOf(F) >= 0) F->SetIndex(Order);
}

void TDataSet::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
}

// ---- searching -----------------------------------------------------------------------------------------------------
bool TDataSet::RecordMatchesKey(const std::vector<TField*>& Fields, const Variant& KeyValues, TLocateOptions Options) {
  const bool Partial = Options.Contains(loPartialKey);
  const bool CaseIns = Options.Contains(loCaseInsensitive);
  for (size_t I = 0; I < Fields.size(); ++I) {
    TField* F = Fields[I];
    Variant Key;
    if (Fields.size() == 1) {
      Key = KeyValues;
      // A single field also accepts its key as an array of one element.
      if (Key.IsArray() && VarArrayDimCount(Key) == 1 && VarArrayHighBound(Key, 1) == VarArrayLowBound(Key, 1))
        Key = Key.GetElement(VarArrayLowBound(Key, 1));
    } else {
      // Several fields need an array with at least one element for each; a shorter one matches
      // nothing.
      if (!KeyValues.IsArray()) return false;
      const Integer Index = VarArrayLowBound(KeyValues, 1) + Integer(I);
      if (Index > VarArrayHighBound(KeyValues, 1)) return false;
      Key = KeyValues.GetElement(Index);
    }
    const Variant Value = F->Value();
    // A Null key matches only an empty field, and below an empty field matches no other key.
    if (IsNullVar(Key)) {
      if (!IsNullVar(Value)) return false;
      continue;
    }
    if (IsNullVar(Value)) return false;
    // Exact search on a field that is not text compares values, so the way a number is written
    // plays no part.
    if (!Partial && !CaseIns && !ftTextTypes.Contains(F->DataType())) {
      if (!VarKeysEqual(Value, Key)) {
        // A key given as text against a typed field compares as the field reads text.
        if (!VarIsStr(Key) || F->AsString() != Key.AsString()) return false;
      }
      continue;
    }
    // Ignoring case means nothing between two values that are not text, so they are compared as
    // values too.
    if (!Partial && !ftTextTypes.Contains(F->DataType()) && !VarIsStr(Key)) {
      if (!VarKeysEqual(Value, Key)) return false;
      continue;
    }
    String FieldText = F->AsString();
    const String KeyText = VarToStr(Key);
    // Cut to the length of the key: with "Smi" the field "Smith" becomes "Smi" and matches. The
    // key has to stand at the beginning.
    if (Partial) FieldText = FieldText.left(KeyText.size());
    if (CaseIns ? !AnsiSameText(FieldText, KeyText) : FieldText != KeyText) return false;
  }
  return true;
}

// Reads forward from the first record until one matches, without touching the visible ring.
// Afterwards the cursor stands on the match, and its record is in the temporary buffer.
bool TDataSet::LocateRecord(const String& KeyFields, const Variant& KeyValues, TLocateOptions Options,
                            bool SyncCursor) {
  CheckBrowseMode();
  if (IsEmpty()) return false;
  const std::vector<TField*> Fields = GetFieldList(KeyFields);
  CursorPosChanged();
  const TRecBuf Buffer = TempBuffer();
  // In dsFilter the fields read from FFilterBuffer, so RecordMatchesKey sees the record just
  // fetched and not the active one.
  const TDataSetState SaveState = SetTempState(dsFilter);
  const TRecBuf SaveFilter = FFilterBuffer;
  FFilterBuffer = Buffer;
  bool Found = false;
  {
    // After an error the cursor position is unknown, after a miss (or without syncing) it moved.
    auto Reposition = ScopeGuard([&] {
      if (!Found || !SyncCursor) CursorPosChanged();
    });
    // Declared after the other guard and therefore run before it: the state is back to normal by
    // the time the cursor is marked as moved.
    auto Restore = ScopeGuard([&] {
      FFilterBuffer = SaveFilter;
      RestoreState(SaveState);
    });
    InternalFirst();
    while (GetRecord(Buffer, gmNext, true) == grOK) {
      if (RecordMatchesKey(Fields, KeyValues, Options)) {
        Found = true;
        break;
      }
    }
  }
  return Found;
}

bool TDataSet::Locate(const String& KeyFields, const Variant& KeyValues, TLocateOptions Options) {
  CheckBrowseMode();
  DoBeforeScroll();
  const bool Result = LocateRecord(KeyFields, KeyValues, Options, true);
  if (Result) {
    // Relies on the cursor still standing on the match. After a miss the ring is not rebuilt and
    // the active record stays as it was.
    Resync({rmExact, rmCenter});
    DoAfterScroll();
  }
  return Result;
}

// Reads values from a matching record without scrolling to it, and returns Null if none matches.
Variant TDataSet::Lookup(const String& KeyFields, const Variant& KeyValues, const String& ResultFields) {
  if (!LocateRecord(KeyFields, KeyValues, TLocateOptions(), false)) return Null();
  const TDataSetState SaveState = SetTempState(dsFilter);
  const TRecBuf SaveFilter = FFilterBuffer;
  // LocateRecord has put the state back, so the buffer with the found record is made readable once
  // more.
  FFilterBuffer = TempBuffer();
  auto Restore = ScopeGuard([&] {
    FFilterBuffer = SaveFilter;
    RestoreState(SaveState);
  });
  return FieldValues(ResultFields);
}

// ---- filtering ------------------------------------------------------------------------------------------------------
bool TDataSet::FilterActive() const { return FFiltered && (!FilterTextIsBlank(FFilterText) || bool(OnFilterRecord)); }

std::unique_ptr<TRecordFilter> TDataSet::CreateFilterExpr(const String& Text, TFilterOptions Options) {
  return CreateExprFilter(this, Text, Options);
}

// Translates the text into a fresh expression while filtering is on and drops it otherwise. A
// faulty text raises its error here.
void TDataSet::RebuildFilterExpr() {
  if (FFiltered)
    FFilterExpr = CreateFilterExpr(FFilterText, FFilterOptions);
  else
    FFilterExpr.reset();
}

// The records in the ring were chosen under the old conditions, so reading starts again from the
// top.
void TDataSet::FilterChanged() {
  if (Active()) First();
}

namespace {
// Applies a change of the filter conditions; when re-filtering fails, the old conditions come back and
// the data set is re-read with them before the error goes on.
template <class Apply, class Undo>
void ChangeFilter(Apply&& DoApply, Undo&& DoUndo, const std::function<void()>& Refilter) {
  DoApply();
  try {
    Refilter();
  } catch (...) {
    DoUndo();
    try {
      // An error in this second attempt is swallowed, so that the caller gets the first one, which
      // has the cause.
      Refilter();
    } catch (...) {
    }
    throw;
  }
}
}  // namespace

void TDataSet::SetFilter(const String& Value) {
  if (Value == FFilterText) return;
  // With nothing to filter now the text is only stored, so a mistake in it shows later, when the
  // expression is built.
  if (!Active() || !FFiltered) {
    FFilterText = Value;
    return;
  }
  CheckBrowseMode();
  // Built before anything changes: a text that cannot be translated leaves the old filter working.
  std::unique_ptr<TRecordFilter> Expr = CreateFilterExpr(Value, FFilterOptions);
  const String Old = FFilterText;
  ChangeFilter(
      [&] {
        FFilterText = Value;
        FFilterExpr = std::move(Expr);
      },
      [&] {
        FFilterText = Old;
        FFilterExpr.reset();
        try {
          // If even the old text fails, the expression stays empty and FilterRecord tries again
          // later.
          RebuildFilterExpr();
        } catch (...) {
        }
      },
      [this] { FilterChanged(); });
}

void TDataSet::SetFiltered(bool Value) {
  if (Value == FFiltered) return;
  if (!Active()) {
    FFiltered = Value;
    return;
  }
  CheckBrowseMode();
  ChangeFilter([&] { FFiltered = Value; },
               [&] {
                 // Equal values returned at the top, so the opposite of Value is the former
                 // setting.
                 FFiltered = !Value;
                 FFilterExpr.reset();
                 try {
                   RebuildFilterExpr();
                 } catch (...) {
                 }
               },
               [this] {
                 RebuildFilterExpr();
                 FilterChanged();
               });
}

// The options are part of the translated expression, so on an open, filtered data set a change
// means translating again and reading again.
void TDataSet::SetFilterOptions(TFilterOptions Value) {
  if (Value == FFilterOptions) return;
  if (!Active() || !FFiltered) {
    FFilterOptions = Value;
    return;
  }
  CheckBrowseMode();
  const TFilterOptions Old = FFilterOptions;
  ChangeFilter([&] { FFilterOptions = Value; },
               [&] {
                 FFilterOptions = Old;
                 try {
                   RebuildFilterExpr();
                 } catch (...) {
                 }
               },
               [this] {
                 RebuildFilterExpr();
                 FilterChanged();
               });
}

void TDataSet::SetOnFilterRecord(const TFilterRecordEvent& Value) {
  if (!Active()) {
    OnFilterRecord = Value;
    return;
  }
  CheckBrowseMode();
  // Handlers cannot be compared, so unlike the other setters this one has no early return for an
  // equal value.
  const TFilterRecordEvent Old = OnFilterRecord;
  ChangeFilter([&] { OnFilterRecord = Value; }, [&] { OnFilterRecord = Old; },
               [this] {
                 if (FFiltered) FilterChanged();
               });
}

// Decides whether a fetched record is shown. The fields read from the given buffer for the
// duration, and the controls are muted.
bool TDataSet::FilterRecord(TRecBuf Buffer) {
  if (!FilterActive()) return true;
  // Covers filters set while the data set was closed, and those dropped by CloseCursor.
  if (!FFilterExpr && !FilterTextIsBlank(FFilterText)) RebuildFilterExpr();
  const TDataSetState SaveState = SetTempState(dsFilter);
  const TRecBuf SaveFilter = FFilterBuffer;
  FFilterBuffer = Buffer;
  bool Accept = true;
  auto Restore = [&] {
    FFilterBuffer = SaveFilter;
    RestoreState(SaveState);
  };
  try {
    if (FFilterExpr) Accept = FFilterExpr->Evaluate(this);
    // The handler is asked only about records the expression let through, so it can narrow the
    // result but not widen it.
    if (Accept && OnFilterRecord) OnFilterRecord(this, Accept);
  } catch (const EAbort&) {
    // An abort is passed on quietly, without the application's error handler.
    Restore();
    throw;
  } catch (...) {
    // State and buffer are put back before the handler runs, since it may show a message and let
    // controls read fields. If it returns, the record counts as rejected.
    Restore();
    InternalHandleException();
    return false;
  }
  Restore();
  return Accept;
}

// ---- events -----------------------------------------------------------------------------------------------
void TDataSet::DoAfterCancel() {
  // An event without a handler is empty and calling it would throw, hence the test here and in the
  // methods below.
  if (AfterCancel) AfterCancel(this);
}
void TDataSet::DoAfterClose() {
  if (AfterClose) AfterClose(this);
}
void TDataSet::DoAfterDelete() {
  if (AfterDelete) AfterDelete(this);
}
void TDataSet::DoAfterEdit() {
  if (AfterEdit) AfterEdit(this);
}
void TDataSet::DoAfterInsert() {
  if (AfterInsert) AfterInsert(this);
}
void TDataSet::DoAfterOpen() {
  if (AfterOpen) AfterOpen(this);
}
void TDataSet::DoAfterPost() {
  if (AfterPost) AfterPost(this);
}
void TDataSet::DoAfterRefresh() {
  if (AfterRefresh) AfterRefresh(this);
}
void TDataSet::DoAfterScroll() {
  // Also sent after opening a data set with records and after inserts and deletes, not just after
  // navigation.
  if (AfterScroll) AfterScroll(this);
}
void TDataSet::DoBeforeCancel() {
  if (BeforeCancel) BeforeCancel(this);
}
void TDataSet::DoBeforeClose() {
  if (BeforeClose) BeforeClose(this);
}
void TDataSet::DoBeforeDelete() {
  if (BeforeDelete) BeforeDelete(this);
}
void TDataSet::DoBeforeEdit() {
  if (BeforeEdit) BeforeEdit(this);
}
void TDataSet::DoBeforeInsert() {
  if (BeforeInsert) BeforeInsert(this);
}
void TDataSet::DoBeforeOpen() {
  // An exception here stops the open before its clean-up guard exists, so there is nothing to
  // undo.
  if (BeforeOpen) BeforeOpen(this);
}
void TDataSet::DoBeforePost() {
  // Throwing from this handler refuses the post: the data set stays in its edit mode with the
  // values kept.
  if (BeforePost) BeforePost(this);
}
void TDataSet::DoBeforeRefresh() {
  if (BeforeRefresh) BeforeRefresh(this);
}
void TDataSet::DoBeforeScroll() {
  if (BeforeScroll) BeforeScroll(this);
}
void TDataSet::DoOnCalcFields() {
  // Runs with FCalcBuffer set to the record being calculated, which need not be the active one;
  // the handler should use the fields and not move the data set.
  if (OnCalcFields) OnCalcFields(this);
}
void TDataSet::DoOnNewRecord() {
  // The place for default values. EndInsertAppend resets FModified afterwards and takes the insert
  // back if this throws.
  if (OnNewRecord) OnNewRecord(this);
}
