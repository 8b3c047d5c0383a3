// The in-memory record store behind client cursors: rows of Variants, a view (filter, detail restriction
// and sort order applied), record buffers that read through to their row until the first write.
#include "framework/db/DBRecordStore.h"

#include <algorithm>
#include <cstring>

namespace {
bool IsNullVar(const Variant& V) { return V.IsNull() || V.IsEmpty(); }
}  // namespace

struct TCustomClientDataSetStore::TRecBufData {
  TStoreRowPtr Row;  // the row shown; empty for a new record
  Int64 RowId = 0;   // the row's identity; for a new record the row it goes before
  TBookmarkFlag Flag = bfInserted;
  bool Modified = false;  // Values hold the record's data values (a write happened, or a new record)
  std::vector<Variant> Values;
  std::vector<Variant> Calc;  // calculated and lookup values by field Offset
};

IMPLEMENT_CLASS(TCustomClientDataSetStore, TDataSet)

TCustomClientDataSetStore::TCustomClientDataSetStore(TComponent* AOwner)
    : TDataSet(AOwner), FMasterLink(std::make_unique<TMasterDataLink>(this)) {
  FMasterLink->OnMasterChange = [this](TObject* Sender) { MasterChanged(Sender); };
  FMasterLink->OnMasterDisable = [this](TObject* Sender) { MasterDisabled(Sender); };
}

TCustomClientDataSetStore::~TCustomClientDataSetStore() {
  Destroying();
  Close();
  FMasterLink->OnMasterChange = nullptr;
  FMasterLink->OnMasterDisable = nullptr;
}

// ---- rows --------------------------------------------------------------------------------------------------
void TCustomClientDataSetStore::StoreAppendRow(std::vector<Variant> Values) {
  auto Row = std::make_shared<TStoreRow>();
  Row->Id = FNextRowId++;
  Values.resize(size_t(FDataCount));
  Row->Values = std::move(Values);
  Row->StoreIndex = Integer(FRows.size());
  FRowById.emplace(Row->Id, Row);
  FRows.push_back(std::move(Row));
}

void TCustomClientDataSetStore::StoreClear() {
  for (const TStoreRowPtr& R : FRows) {
    R->StoreIndex = -1;
    R->ViewIndex = -1;
  }
  FRows.clear();
  FView.clear();
  FRowById.clear();
  FCursor = -1;
}

void TCustomClientDataSetStore::ApplyRowUpdate(TUpdateKind Kind, const TStoreRow* Row,
                                               const std::vector<Variant>* NewValues) {
  (void)Kind;
  (void)Row;
  (void)NewValues;
}

TStoreRowPtr TCustomClientDataSetStore::RowById(Int64 Id) const {
  const auto It = FRowById.find(Id);
  return It == FRowById.end() ? nullptr : It->second;
}

Integer TCustomClientDataSetStore::ViewIndexOf(const TStoreRow* Row) const {
  if (!Row) return -1;
  const Integer I = Row->ViewIndex;
  return I >= 0 && I < Integer(FView.size()) && FView[size_t(I)].get() == Row ? I : -1;
}

void TCustomClientDataSetStore::RenumberView(Integer From) {
  for (size_t I = size_t(qMax(From, 0)); I < FView.size(); ++I) FView[I]->ViewIndex = Integer(I);
}

void TCustomClientDataSetStore::RenumberStore(Integer From) {
  for (size_t I = size_t(qMax(From, 0)); I < FRows.size(); ++I) FRows[I]->StoreIndex = Integer(I);
}

const TStoreRow* TCustomClientDataSetStore::CurrentStoreRow() {
  TRecBufData* B = Buf(GetActiveRecBuf());
  return B ? B->Row.get() : nullptr;
}

// ---- view ------------------------------------------------------------------------------------------------------
bool TCustomClientDataSetStore::RowMatchesMaster(const TStoreRow* Row) {
  if (!FMasterRestrict) return true;
  if (FMasterValues.empty() || FDetailNos.size() != FMasterValues.size()) return false;
  for (size_t I = 0; I < FDetailNos.size(); ++I) {
    const Integer No = FDetailNos[I];
    if (No <= 0 || No > Integer(Row->Values.size())) return false;
    const Variant& V = Row->Values[size_t(No - 1)];
    if (IsNullVar(V) || IsNullVar(FMasterValues[I]) || !VarKeysEqual(V, FMasterValues[I])) return false;
  }
  return true;
}

bool TCustomClientDataSetStore::RowVisible(const TStoreRowPtr& Row) {
  if (!RowMatchesMaster(Row.get())) return false;
  if (!FilterActive()) return true;
  FillBuffer(FScratch, Row);
  return FilterRecord(FScratch);
}

void TCustomClientDataSetStore::BuildView() {
  FMasterRestrict = false;
  FMasterValues.clear();
  FDetailNos.clear();
  if (FMasterLink->Active() && FMasterLink->Fields()->Count() > 0) {
    FMasterRestrict = true;
    for (TField* F : GetFieldList(FDetailFields.isEmpty() ? FMasterLink->FieldNames() : FDetailFields))
      FDetailNos.push_back(F->FieldNo());
    TDataSet* Master = FMasterLink->DataSet();
    if (!Master->IsEmpty())
      for (Integer I = 0; I < FMasterLink->Fields()->Count(); ++I)
        FMasterValues.push_back(static_cast<TField*>(FMasterLink->Fields()->Items(I))->Value());
  }
  FSortKeys = ParseSortOrder(FSortOrder);
  for (const TStoreRowPtr& R : FRows) R->ViewIndex = -1;
  FView.clear();
  FView.reserve(FRows.size());
  for (const TStoreRowPtr& R : FRows)
    if (RowVisible(R)) FView.push_back(R);
  if (!FSortKeys.empty())
    std::stable_sort(FView.begin(), FView.end(), [this](const TStoreRowPtr& A, const TStoreRowPtr& B) {
      return CompareRows(A.get(), B.get()) < 0;
    });
  RenumberView();
}

void TCustomClientDataSetStore::RefreshView() {
  if (!Active()) return;
  CheckBrowseMode();
  const TStoreRow* Current = CurrentStoreRow();
  const TStoreRowPtr Keep = Current ? RowById(Current->Id) : nullptr;
  BuildView();
  const Integer I = ViewIndexOf(Keep.get());
  if (I >= 0) {
    FCursor = I;
    Resync({rmExact, rmCenter});
  } else {
    First();
  }
}

void TCustomClientDataSetStore::FilterChanged() {
  if (!Active()) return;
  BuildView();
  First();
}

// ---- sorting -----------------------------------------------------------------------------------------------------
std::vector<TCustomClientDataSetStore::TSortKey> TCustomClientDataSetStore::ParseSortOrder(const String& Order) const {
  std::vector<TSortKey> Keys;
  const qsizetype N = Order.size();
  qsizetype I = 0;
  auto Invalid = [&] { DatabaseErrorFmt(SInvalidSortOrder, {Order}, const_cast<TCustomClientDataSetStore*>(this)); };
  while (I < N) {
    while (I < N && (Order[I].isSpace() || Order[I] == u',' || Order[I] == u';')) ++I;
    if (I >= N) break;
    String Name;
    if (Order[I] == u'[' || Order[I] == u'"') {
      const QChar Close = Order[I] == u'[' ? u']' : u'"';
      const qsizetype End = Order.indexOf(Close, I + 1);
      if (End < 0) Invalid();
      Name = Order.mid(I + 1, End - I - 1);
      I = End + 1;
    } else {
      const qsizetype Start = I;
      while (I < N && !Order[I].isSpace() && Order[I] != u',' && Order[I] != u';') ++I;
      Name = Order.mid(Start, I - Start);
    }
    TField* F = FieldByName(Name);
    if (F->FieldNo() <= 0) DatabaseErrorFmt(SInvalidCalcType, {F->DisplayName()});
    TSortKey Key{F, false, ftTextTypes.Contains(F->DataType())};
    // Modifiers up to the next separator.
    for (;;) {
      while (I < N && Order[I].isSpace()) ++I;
      if (I >= N || Order[I] == u',' || Order[I] == u';') break;
      const qsizetype Start = I;
      while (I < N && !Order[I].isSpace() && Order[I] != u',' && Order[I] != u';') ++I;
      const String Word = Order.mid(Start, I - Start).toUpper();
      if (Word == QLatin1String("ASC"))
        Key.Descending = false;
      else if (Word == QLatin1String("DESC"))
        Key.Descending = true;
      else if (Word == QLatin1String("NOCASE"))
        Key.CaseInsensitive = true;
      else if (Word == QLatin1String("CASE"))
        Key.CaseInsensitive = false;
      else
        Invalid();
    }
    Keys.push_back(Key);
  }
  return Keys;
}

Integer TCustomClientDataSetStore::CompareRows(const TStoreRow* A, const TStoreRow* B) const {
  for (const TSortKey& K : FSortKeys) {
    const size_t I = size_t(K.Field->FieldNo() - 1);
    const Variant& VA = I < A->Values.size() ? A->Values[I] : Variant();
    const Variant& VB = I < B->Values.size() ? B->Values[I] : Variant();
    Integer C = 0;
    const bool NA = IsNullVar(VA), NB = IsNullVar(VB);
    if (NA || NB) {
      C = NA == NB ? 0 : NA ? -1 : 1;
    } else if (VarIsStr(VA) && VarIsStr(VB)) {
      C = K.CaseInsensitive ? AnsiCompareText(VA.RawString(), VB.RawString())
                            : AnsiCompareStr(VA.RawString(), VB.RawString());
    } else {
      try {
        const TVariantRelationship R = VarCompareValue(VA, VB);
        C = R == vrLessThan ? -1 : R == vrGreaterThan ? 1 : 0;
      } catch (const Exception&) {
        C = 0;
      }
    }
    if (C != 0) return K.Descending ? -C : C;
  }
  return 0;
}

Integer TCustomClientDataSetStore::SortedPosition(const TStoreRowPtr& Row) const {
  const auto It = std::upper_bound(
      FView.begin(), FView.end(), Row,
      [this](const TStoreRowPtr& A, const TStoreRowPtr& B) { return CompareRows(A.get(), B.get()) < 0; });
  return Integer(It - FView.begin());
}

void TCustomClientDataSetStore::SetSortOrder(const String& Value) {
  if (Value == FSortOrder) return;
  if (!Active()) {
    FSortOrder = Value;
    return;
  }
  CheckBrowseMode();
  ParseSortOrder(Value);  // refuses a bad text before anything changes
  FSortOrder = Value;
  RefreshView();
}

// ---- master/detail ----------------------------------------------------------------------------------------------
TDataSource* TCustomClientDataSetStore::MasterSource() const { return FMasterLink->DataSource(); }

void TCustomClientDataSetStore::SetMasterSource(TDataSource* Value) {
  if (Value == FMasterLink->DataSource()) return;
  int Guard = 0;
  for (TDataSet* DS = Value ? Value->DataSet() : nullptr; DS && Guard < 1000; ++Guard) {
    if (DS == this) DatabaseError(SCircularDataLink, this);
    TDataSource* Src = DS->DataSource();
    DS = Src ? Src->DataSet() : nullptr;
  }
  FMasterLink->SetDataSource(Value);
  if (Active() && !Value) MasterDisabled(FMasterLink.get());
}

const String& TCustomClientDataSetStore::MasterFields() const { return FMasterLink->FieldNames(); }

void TCustomClientDataSetStore::SetMasterFields(const String& Value) { FMasterLink->SetFieldNames(Value); }

void TCustomClientDataSetStore::SetDetailFields(const String& Value) {
  if (Value == FDetailFields) return;
  FDetailFields = Value;
  if (Active() && FMasterRestrict) MasterDisabled(nullptr);
}

void TCustomClientDataSetStore::MasterChanged(TObject* Sender) {
  (void)Sender;
  if (!Active()) return;
  std::vector<Variant> Values;
  TDataSet* Master = FMasterLink->DataSet();
  if (Master && !Master->IsEmpty())
    for (Integer I = 0; I < FMasterLink->Fields()->Count(); ++I)
      Values.push_back(static_cast<TField*>(FMasterLink->Fields()->Items(I))->Value());
  if (FMasterRestrict && Values.size() == FMasterValues.size()) {
    bool Same = true;
    for (size_t I = 0; I < Values.size() && Same; ++I) Same = VarKeysEqual(Values[I], FMasterValues[I]);
    if (Same) return;
  }
  CheckBrowseMode();
  BuildView();
  First();
}

void TCustomClientDataSetStore::MasterDisabled(TObject* Sender) {
  (void)Sender;
  if (!Active()) return;
  CheckBrowseMode();
  BuildView();
  First();
}

// ---- opening and closing --------------------------------------------------------------------------------------
void TCustomClientDataSetStore::InternalInitFieldDefs() {
  if (FieldDefs()->Count() == 0) InitFieldDefsFromFields();
}

void TCustomClientDataSetStore::InternalOpen() {
  FCursorOpen = true;
  FieldDefs()->Update();
  for (Integer I = 0; I < FieldDefs()->Count(); ++I) FieldDefs()->Items(I)->SetFieldNo(I + 1);
  FDataCount = FieldDefs()->Count();
  if (DefaultFields()) CreateFields();
  BindFields(true);
  if (FieldCount() == 0) DatabaseError(SNoFieldsDefined, this);
  SetBookmarkSize(Integer(sizeof(Int64)));
  FScratch = AllocRecordBuffer();
  StoreClear();
  InternalLoadRecords();
  if (Filtered()) RebuildFilterExpr();
  BuildView();
  FCursor = -1;
}

void TCustomClientDataSetStore::InternalClose() {
  if (FScratch) FreeRecordBuffer(FScratch);
  StoreClear();
  FSortKeys.clear();
  FMasterValues.clear();
  FMasterRestrict = false;
  BindFields(false);
  if (DefaultFields()) DestroyFields();
  FCursorOpen = false;
}

void TCustomClientDataSetStore::CreateDataSet() {
  CheckInactive();
  if (FieldDefs()->Count() == 0) {
    if (FieldCount() == 0) DatabaseError(SNoFieldsDefined, this);
    InitFieldDefsFromFields();
  }
  Open();
}

void TCustomClientDataSetStore::EmptyDataSet() {
  CheckActive();
  CheckBrowseMode();
  for (const TStoreRowPtr& R : std::vector<TStoreRowPtr>(FView)) ApplyRowUpdate(ukDelete, R.get(), nullptr);
  StoreClear();
  First();
}

// ---- record buffers ----------------------------------------------------------------------------------------------
TRecBuf TCustomClientDataSetStore::AllocRecordBuffer() {
  auto* B = new TRecBufData();
  B->Calc.assign(size_t(CalcFieldsSize()), Null());
  return reinterpret_cast<TRecBuf>(B);
}

void TCustomClientDataSetStore::FreeRecordBuffer(TRecBuf& Buffer) {
  delete Buf(Buffer);
  Buffer = 0;
}

void TCustomClientDataSetStore::FillBuffer(TRecBuf Buffer, const TStoreRowPtr& Row) {
  TRecBufData* B = Buf(Buffer);
  B->Row = Row;
  B->RowId = Row->Id;
  B->Flag = bfCurrent;
  B->Modified = false;
  B->Values.clear();
  B->Calc.assign(size_t(CalcFieldsSize()), Null());
  GetCalcFields(Buffer);
}

TGetResult TCustomClientDataSetStore::GetRecord(TRecBuf Buffer, TGetMode GetMode, bool DoCheck) {
  (void)DoCheck;
  const Integer N = Integer(FView.size());
  switch (GetMode) {
    case gmCurrent:
      if (FCursor < 0 || FCursor >= N) return grError;
      break;
    case gmNext:
      if (FCursor < N - 1) {
        ++FCursor;
      } else {
        FCursor = N;
        return grEOF;
      }
      break;
    case gmPrior:
      if (FCursor > 0 && FCursor <= N) {
        --FCursor;
      } else {
        FCursor = -1;
        return grBOF;
      }
      break;
  }
  FillBuffer(Buffer, FView[size_t(FCursor)]);
  return grOK;
}

void TCustomClientDataSetStore::InternalInitRecord(TRecBuf Buffer) {
  TRecBufData* B = Buf(Buffer);
  B->Row.reset();
  B->RowId = 0;
  B->Modified = true;
  B->Values.assign(size_t(FDataCount), Null());
  B->Calc.assign(size_t(CalcFieldsSize()), Null());
}

void TCustomClientDataSetStore::ClearCalcFields(TRecBuf Buffer) {
  if (TRecBufData* B = Buf(Buffer)) B->Calc.assign(size_t(CalcFieldsSize()), Null());
}

bool TCustomClientDataSetStore::GetCurrentRecord(TRecBuf Buffer) {
  if (IsEmpty() || State() != dsBrowse || !Buffer) return false;
  *Buf(Buffer) = *Buf(ActiveBuffer());
  return true;
}

// ---- field values ----------------------------------------------------------------------------------------------
bool TCustomClientDataSetStore::GetFieldData(TField* Field, Variant& Value) {
  Value = Null();
  TRecBufData* B = Buf(GetActiveRecBuf());
  if (!B) return false;
  switch (Field->FieldKind()) {
    case fkData:
    case fkInternalCalc: {
      const Integer No = Field->FieldNo();
      if (No <= 0 || No > FDataCount) return false;
      const size_t I = size_t(No - 1);
      if (State() == dsOldValue) {
        if (B->Row && I < B->Row->Values.size()) Value = B->Row->Values[I];
      } else if (B->Modified) {
        if (I < B->Values.size()) Value = B->Values[I];
      } else if (B->Row && I < B->Row->Values.size()) {
        Value = B->Row->Values[I];
      }
      break;
    }
    case fkCalculated:
    case fkLookup: {
      const Integer O = Field->Offset();
      if (O >= 0 && O < Integer(B->Calc.size())) Value = B->Calc[size_t(O)];
      break;
    }
    default:
      return false;
  }
  if (IsNullVar(Value)) {
    Value = Null();
    return false;
  }
  return true;
}

void TCustomClientDataSetStore::SetFieldData(TField* Field, const Variant& Value) {
  const TDataSetState S = State();
  const TFieldKind Kind = Field->FieldKind();
  TRecBufData* B = Buf(GetActiveRecBuf());
  if (Kind == fkCalculated || Kind == fkLookup) {
    if (!dsWriteModes.Contains(S) || !B) DatabaseError(SNotEditing, this);
    Field->Validate(Value);
    const Integer O = Field->Offset();
    if (O >= 0 && O < Integer(B->Calc.size())) B->Calc[size_t(O)] = IsNullVar(Value) ? Null() : Value;
  } else if (Kind == fkData || Kind == fkInternalCalc) {
    const bool CalcState = S == dsCalcFields || S == dsInternalCalc;
    const bool Allowed =
        S == dsEdit || S == dsInsert || S == dsSetKey || S == dsNewValue || (Kind == fkInternalCalc && CalcState);
    if (!Allowed || !B) DatabaseError(SNotEditing, this);
    if (Field->ReadOnly() && S != dsSetKey && !CalcState) DatabaseErrorFmt(SFieldReadOnly, {Field->DisplayName()});
    const Integer No = Field->FieldNo();
    if (No <= 0 || No > FDataCount) DatabaseErrorFmt(SFieldNotFound, {Field->DisplayName()}, this);
    Field->Validate(Value);
    if (!B->Modified) {
      B->Values = B->Row ? B->Row->Values : std::vector<Variant>(size_t(FDataCount), Null());
      B->Values.resize(size_t(FDataCount));
      B->Modified = true;
    }
    B->Values[size_t(No - 1)] = IsNullVar(Value) ? Null() : Value;
  } else {
    DatabaseErrorFmt(SFieldReadOnly, {Field->DisplayName()});
  }
  if (S != dsCalcFields && S != dsFilter && S != dsNewValue && S != dsInternalCalc)
    DataEvent(deFieldChange, NativeInt(Field));
}

// ---- bookmarks and positions ------------------------------------------------------------------------------------
void TCustomClientDataSetStore::GetBookmarkData(TRecBuf Buffer, TBookmark& Data) {
  Data.resize(qsizetype(sizeof(Int64)));
  std::memcpy(Data.data(), &Buf(Buffer)->RowId, sizeof(Int64));
}

void TCustomClientDataSetStore::SetBookmarkData(TRecBuf Buffer, const TBookmark& Data) {
  Int64 Id = 0;
  if (Data.size() >= qsizetype(sizeof(Int64))) std::memcpy(&Id, Data.constData(), sizeof(Int64));
  Buf(Buffer)->RowId = Id;
}

TBookmarkFlag TCustomClientDataSetStore::GetBookmarkFlag(TRecBuf Buffer) { return Buf(Buffer)->Flag; }

void TCustomClientDataSetStore::SetBookmarkFlag(TRecBuf Buffer, TBookmarkFlag Value) { Buf(Buffer)->Flag = Value; }

void TCustomClientDataSetStore::InternalGotoBookmark(const TBookmark& Bookmark) {
  Int64 Id = 0;
  if (Bookmark.size() >= qsizetype(sizeof(Int64))) std::memcpy(&Id, Bookmark.constData(), sizeof(Int64));
  const Integer I = ViewIndexOf(RowById(Id).get());
  if (I < 0) DatabaseError(SRecordNotFound, this);
  FCursor = I;
}

void TCustomClientDataSetStore::InternalSetToRecord(TRecBuf Buffer) {
  TRecBufData* B = Buf(Buffer);
  const TStoreRowPtr Row = B->Row ? B->Row : RowById(B->RowId);
  const Integer I = ViewIndexOf(Row.get());
  if (I >= 0) FCursor = I;
}

bool TCustomClientDataSetStore::BookmarkValid(const TBookmark& Bookmark) {
  if (!FCursorOpen || Bookmark.size() < qsizetype(sizeof(Int64))) return false;
  Int64 Id = 0;
  std::memcpy(&Id, Bookmark.constData(), sizeof(Int64));
  return ViewIndexOf(RowById(Id).get()) >= 0;
}

Integer TCustomClientDataSetStore::CompareBookmarks(const TBookmark& Bookmark1, const TBookmark& Bookmark2) {
  if (Bookmark1.isEmpty() || Bookmark2.isEmpty()) return TDataSet::CompareBookmarks(Bookmark1, Bookmark2);
  Int64 Id1 = 0, Id2 = 0;
  if (Bookmark1.size() >= qsizetype(sizeof(Int64))) std::memcpy(&Id1, Bookmark1.constData(), sizeof(Int64));
  if (Bookmark2.size() >= qsizetype(sizeof(Int64))) std::memcpy(&Id2, Bookmark2.constData(), sizeof(Int64));
  const Integer I1 = ViewIndexOf(RowById(Id1).get()), I2 = ViewIndexOf(RowById(Id2).get());
  if (I1 >= 0 && I2 >= 0) return I1 < I2 ? -1 : I1 > I2 ? 1 : 0;
  return Id1 < Id2 ? -1 : Id1 > Id2 ? 1 : 0;
}

Integer TCustomClientDataSetStore::GetRecordCount() const {
  CheckActive();
  return Integer(FView.size());
}

Integer TCustomClientDataSetStore::GetRecNo() const {
  auto* Self = const_cast<TCustomClientDataSetStore*>(this);
  TRecBufData* B = Buf(Self->GetActiveRecBuf());
  if (!B || !B->Row) return -1;
  const Integer I = ViewIndexOf(B->Row.get());
  return I < 0 ? -1 : I + 1;
}

void TCustomClientDataSetStore::SetRecNo(Integer Value) {
  CheckBrowseMode();
  if (Value < 1 || Value > Integer(FView.size()) || Value == RecNo()) return;
  DoBeforeScroll();
  FCursor = Value - 1;
  Resync({rmExact, rmCenter});
  DoAfterScroll();
}

bool TCustomClientDataSetStore::FindRecord(bool Restart, bool GoForward) {
  CheckBrowseMode();
  DoBeforeScroll();
  SetFound(false);
  UpdateCursorPos();
  std::unique_ptr<TDataSetFilterExpr> Expr;
  if (!Trim(Filter()).isEmpty()) Expr = CreateFilterExpr(Filter(), FilterOptions());
  if (!Expr && !OnFilterRecord) return false;
  const Integer N = Integer(FView.size());
  Integer I = Restart ? (GoForward ? 0 : N - 1) : FCursor + (GoForward ? 1 : -1);
  bool Found = false;
  for (; I >= 0 && I < N && !Found; I += GoForward ? 1 : -1) {
    FillBuffer(FScratch, FView[size_t(I)]);
    const TDataSetState Save = SetTempState(dsFilter);
    const TRecBuf SaveFilter = FFilterBuffer;
    FFilterBuffer = FScratch;
    bool Accept = true;
    try {
      if (Expr) Accept = Expr->Evaluate(this);
      if (Accept && OnFilterRecord) OnFilterRecord(this, Accept);
    } catch (...) {
      FFilterBuffer = SaveFilter;
      RestoreState(Save);
      throw;
    }
    FFilterBuffer = SaveFilter;
    RestoreState(Save);
    if (Accept) {
      Found = true;
      FCursor = I;
    }
  }
  if (!Found) {
    CursorPosChanged();
    return false;
  }
  Resync({rmExact, rmCenter});
  SetFound(true);
  DoAfterScroll();
  return true;
}

// ---- editing -----------------------------------------------------------------------------------------------------
void TCustomClientDataSetStore::PlaceInView(const TStoreRowPtr& Row, Integer Preferred) {
  if (!RowVisible(Row)) return;
  const Integer Pos = FSortKeys.empty() ? qBound(0, Preferred, Integer(FView.size())) : SortedPosition(Row);
  FView.insert(FView.begin() + Pos, Row);
  RenumberView(Pos);
}

void TCustomClientDataSetStore::InsertRow(TRecBuf Buffer, bool Append) {
  TRecBufData* B = Buf(Buffer);
  std::vector<Variant> Values = B->Modified ? B->Values : std::vector<Variant>(size_t(FDataCount), Null());
  Values.resize(size_t(FDataCount));
  ApplyRowUpdate(ukInsert, nullptr, &Values);
  auto Row = std::make_shared<TStoreRow>();
  Row->Id = FNextRowId++;
  Row->Values = std::move(Values);
  // The record goes before the one it was inserted at, or at the end when appended.
  const TStoreRowPtr Anchor = Append ? nullptr : RowById(B->RowId);
  Integer StorePos = Integer(FRows.size());
  Integer ViewPos = Integer(FView.size());
  if (!Append) {
    if (Anchor) {
      StorePos = Anchor->StoreIndex >= 0 ? Anchor->StoreIndex : StorePos;
      const Integer AI = ViewIndexOf(Anchor.get());
      ViewPos = AI >= 0 ? AI : qBound(0, FCursor, Integer(FView.size()));
    } else {
      ViewPos = qBound(0, FCursor, Integer(FView.size()));
      if (ViewPos < Integer(FView.size())) StorePos = FView[size_t(ViewPos)]->StoreIndex;
    }
  }
  FRows.insert(FRows.begin() + StorePos, Row);
  RenumberStore(StorePos);
  FRowById.emplace(Row->Id, Row);
  PlaceInView(Row, ViewPos);
  const Integer I = ViewIndexOf(Row.get());
  FCursor = I >= 0 ? I : qBound(-1, ViewPos, Integer(FView.size()));
}

void TCustomClientDataSetStore::InternalAddRecord(TRecBuf Buffer, bool Append) { InsertRow(Buffer, Append); }

void TCustomClientDataSetStore::InternalPost() {
  TDataSet::InternalPost();
  TRecBuf Active = ActiveBuffer();
  TRecBufData* B = Buf(Active);
  if (State() != dsEdit) {
    InsertRow(Active, B->Flag == bfEOF);
    return;
  }
  const TStoreRowPtr Row = B->Row;
  if (!Row || !FRowById.count(Row->Id)) DatabaseError(SRecordNotFound, this);
  if (!B->Modified) return;
  ApplyRowUpdate(ukModify, Row.get(), &B->Values);
  Row->Values = B->Values;
  Row->Values.resize(size_t(FDataCount));
  if (FSortKeys.empty() && !FilterActive() && !FMasterRestrict) return;
  // The changed row may now sort elsewhere or leave the filter.
  const Integer Old = ViewIndexOf(Row.get());
  if (Old >= 0) {
    FView.erase(FView.begin() + Old);
    Row->ViewIndex = -1;
    RenumberView(Old);
  }
  PlaceInView(Row, Old);
  const Integer I = ViewIndexOf(Row.get());
  FCursor = I >= 0 ? I : qBound(-1, Old, Integer(FView.size()));
}

void TCustomClientDataSetStore::InternalDelete() {
  if (FCursor < 0 || FCursor >= Integer(FView.size())) DatabaseError(SRecordNotFound, this);
  const TStoreRowPtr Row = FView[size_t(FCursor)];
  ApplyRowUpdate(ukDelete, Row.get(), nullptr);
  FView.erase(FView.begin() + FCursor);
  RenumberView(FCursor);
  const Integer SI = Row->StoreIndex;
  if (SI >= 0 && SI < Integer(FRows.size()) && FRows[size_t(SI)] == Row) {
    FRows.erase(FRows.begin() + SI);
    RenumberStore(SI);
  }
  FRowById.erase(Row->Id);
  Row->ViewIndex = -1;
  Row->StoreIndex = -1;
  if (FCursor >= Integer(FView.size())) FCursor = Integer(FView.size()) - 1;
}

void TCustomClientDataSetStore::InternalRefresh() {
  const TStoreRowPtr Keep = FCursor >= 0 && FCursor < Integer(FView.size()) ? FView[size_t(FCursor)] : nullptr;
  BuildView();
  const Integer I = ViewIndexOf(Keep.get());
  FCursor = I >= 0 ? I : qMin(FCursor, Integer(FView.size()) - 1);
}

void TCustomClientDataSetStore::DoOnNewRecord() {
  for (TField* F : Fields()->List()) {
    if (F->DefaultExpression().isEmpty() || !F->CanModify()) continue;
    String Text = F->DefaultExpression();
    if (Text.size() >= 2 && Text.startsWith(u'\'') && Text.endsWith(u'\''))
      Text = Text.mid(1, Text.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    F->SetAsString(Text);
  }
  if (FMasterRestrict && !FMasterValues.empty()) {
    const std::vector<TField*> Detail =
        GetFieldList(FDetailFields.isEmpty() ? FMasterLink->FieldNames() : FDetailFields);
    for (size_t I = 0; I < Detail.size() && I < FMasterValues.size(); ++I)
      if (Detail[I]->CanModify()) Detail[I]->SetAsVariant(FMasterValues[I]);
  }
  TDataSet::DoOnNewRecord();
}

void TCustomClientDataSetStore::SetReadOnly(bool Value) {
  if (Value == FReadOnly) return;
  FReadOnly = Value;
  if (Active()) DataEvent(deDataSetChange, 0);
}
