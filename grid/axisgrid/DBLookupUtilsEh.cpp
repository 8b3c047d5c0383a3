/*
 * Finds the display value a grid column shows for a key, by matching key fields of the grid's data
 * set against a second, lookup data set. Two data links report changes on either side to
 * TDBLookupDataEh, which then resolves its field pointers again, refills a sorted cache of key and
 * display pairs and notifies the bar. The definition comes from names stored here or from the
 * bar's own lookup field, as FLookupInDataField selects. Link events can arrive in the middle of
 * an update, so flags for updating, refreshing and destroying hold back re-entry.
 */
#include "grid/axisgrid/DBLookupUtilsEh.h"

#include "framework/rtl/ScopeGuard.h"
#include "grid/axisgrid/DBAxisGridsEh.h"

IMPLEMENT_CLASS(TLookupPairEh, TObject)
IMPLEMENT_CLASS(TLookupListEh, TObject)
IMPLEMENT_CLASS(TDataSourceLinkEh, TDataLink)
IMPLEMENT_CLASS(TListSourceLinkEh, TDataLink)
IMPLEMENT_CLASS(TDBLookupDataEh, TPersistent)

namespace {
// Null first; values that cannot be ordered against each other (a text against a number, arrays of other
// shapes) answer vrNotEqual instead of raising.
TVariantRelationship CompareKeys(const Variant& A, const Variant& B) {
  try {
    return VarCompareValueEh(A, B);
  } catch (const Exception&) {
    return vrNotEqual;
  }
}
}  // namespace

// ---- TLookupListEh --------------------------------------------------------------------------------------------
TLookupListEh::TLookupListEh() = default;
TLookupListEh::~TLookupListEh() = default;

// Appends without keeping order, so SortData must run after the last Add and before FindKeyIndex,
// whose binary search needs sorted keys.
void TLookupListEh::Add(const Variant& AKeyValue, const Variant& ADisplayValue) {
  auto* P = new TLookupPairEh;
  P->KeyValue = AKeyValue;
  P->DisplayValue = ADisplayValue;
  FList.Add(P);
}

void TLookupListEh::Clear() { FList.Clear(); }

void TLookupListEh::SortData() {
  // Keys that cannot be ordered against the rest go to the end, so the comparable ones stay searchable.
  FList.Sort([](TObject* A, TObject* B) -> Integer {
    const TVariantRelationship R =
        CompareKeys(static_cast<TLookupPairEh*>(A)->KeyValue, static_cast<TLookupPairEh*>(B)->KeyValue);
    switch (R) {
      case vrLessThan:
        return -1;
      case vrGreaterThan:
        return 1;
      case vrEqual:
        return 0;
      default: {
        const bool NumA = VarIsNumericEh(static_cast<TLookupPairEh*>(A)->KeyValue);
        const bool NumB = VarIsNumericEh(static_cast<TLookupPairEh*>(B)->KeyValue);
        // Two numbers or two non-numbers tie here, otherwise the number goes first: 5 against an
        // incomparable "A" gives -1.
        return NumA == NumB ? 0 : (NumA ? -1 : 1);
      }
    }
  });
}

// Binary search over the sorted pairs. With keys 10, 20, 30, a search for 20 hits Mid = 1 at once
// and returns true with Index 1. A search for 25 moves Low to 2, then High to 1, and returns false
// with Index 2, the place where 25 would be inserted. On an empty list High starts at -1, so the
// loop is skipped and Index is 0.
bool TLookupListEh::FindKeyIndex(const Variant& AKeyValue, Integer& Index) {
  Integer Low = 0, High = Count() - 1;
  bool Found = false;
  while (Low <= High) {
    const Integer Mid = (Low + High) / 2;
    const TVariantRelationship R = CompareKeys(Items(Mid)->KeyValue, AKeyValue);
    if (R == vrNotEqual) {
      // Not comparable: the key is not in the cache.
      Index = Low;
      return false;
    }
    if (R == vrLessThan) {
      Low = Mid + 1;
    } else {
      High = Mid - 1;
      if (R == vrEqual) {
        Found = true;
        // High is already Mid - 1, so this both keeps the hit as the result and ends the loop.
        // Among duplicate keys the one returned is whichever Mid lands on, not necessarily the
        // first.
        Low = Mid;
      }
    }
  }
  Index = Low;
  return Found;
}

Variant TLookupListEh::ValueOfKey(const Variant& AKeyValue) {
  Integer I = 0;
  if (FindKeyIndex(AKeyValue, I)) return Items(I)->DisplayValue;
  // A miss gives an unassigned Variant, which is not the same as the Null() that GetLookupValue
  // returns when the lookup is inactive.
  return Variant();
}

// ---- links ----------------------------------------------------------------------------------------------------
void TDataSourceLinkEh::ActiveChanged() {
  TDataLink::ActiveChanged();
  FLookupData->UpdateDataFields();
}
// A layout change can replace field objects, so the field pointers held by the lookup data must be
// resolved again, just as on opening or closing.
void TDataSourceLinkEh::LayoutChanged() { FLookupData->UpdateDataFields(); }
void TListSourceLinkEh::ActiveChanged() { FLookupData->UpdateListFields(); }
void TListSourceLinkEh::LayoutChanged() { FLookupData->UpdateListFields(); }
void TListSourceLinkEh::DataSetChanged() { FLookupData->ListDataSetChanged(); }

// ---- TDBLookupDataEh ------------------------------------------------------------------------------------------
TDBLookupDataEh::TDBLookupDataEh(TCollectionItem* AColumn) : FAxisBar(AColumn) {
  FDataLink = std::make_unique<TDataSourceLinkEh>(this);
  FInternalLookupSource = std::make_unique<TDataSource>(nullptr);
  FInternalLookupSource->SetName("FInternalLookupSource");
  FLookupLink = std::make_unique<TListSourceLinkEh>(this);
  // The link stays on this internal source until the destructor detaches it; switching lookup data
  // sets changes only the source's data set.
  FLookupLink->SetDataSource(FInternalLookupSource.get());
  FLookupList = std::make_unique<TLookupListEh>();
}

TDBLookupDataEh::~TDBLookupDataEh() {
  // Letting go of the sources sends link events; the bar and grid around are being taken down.
  FDestroying = true;
  FLookupLink->SetDataSource(nullptr);
  FDataLink->SetDataSource(nullptr);
}

// Null when the owning collection item is not a TAxisBarEh or has no field; callers have to test
// for it.
TField* TDBLookupDataEh::BarField() const {
  auto* Bar = dynamic_cast<TAxisBarEh*>(FAxisBar);
  return Bar ? Bar->FField : nullptr;
}

TDataSource* TDBLookupDataEh::GridDataSource() const {
  auto* Bar = dynamic_cast<TAxisBarEh*>(FAxisBar);
  return Bar && Bar->Grid() ? Bar->Grid()->DataSource() : nullptr;
}

TDataSource* TDBLookupDataEh::DataSource() const { return GridDataSource(); }

String TDBLookupDataEh::KeyFieldNames() const {
  // While the bar's lookup field supplies the definition, the getters answer from that field and
  // the stored names stay untouched underneath. Code that needs the definition in force must
  // therefore call the getters rather than read the members.
  if (FLookupInDataField && BarField()) return BarField()->KeyFields();
  return FKeyFieldNames;
}
String TDBLookupDataEh::LookupKeyFieldNames() const {
  if (FLookupInDataField && BarField()) return BarField()->LookupKeyFields();
  return FLookupKeyFieldNames;
}
String TDBLookupDataEh::LookupDisplayFieldName() const {
  if (FLookupInDataField && BarField()) return BarField()->LookupResultField();
  return FLookupDisplayFieldName;
}
TDataSet* TDBLookupDataEh::LookupDataSet() const {
  if (FLookupInDataField && BarField()) return BarField()->LookupDataSet();
  return FLookupDataSet;
}

// Raises when the definition belongs to the lookup field or the data source is fixed. The setters
// call this before comparing values, so even assigning an unchanged value raises in those cases.
void TDBLookupDataEh::CheckDefinitionChange() {
  if (FLookupInDataField) DatabaseError("SPropDefByLookup");
  if (FDataLink->DataSourceFixed()) DatabaseError("SDataSourceFixed");
}

void TDBLookupDataEh::CheckCircular() {
  TDataSource* GridSource = GridDataSource();
  // A lookup data set that itself follows the grid's source, for instance as its detail, would
  // have the two drive each other. Active() is tested first because DataSet() is dereferenced
  // right after it.
  if (FLookupLink->Active() && GridSource && FLookupLink->DataSet()->IsLinkedTo(GridSource))
    DatabaseError("Circular datalinks are not allowed");
}

void TDBLookupDataEh::SetKeyFieldNames(const String& Value) {
  CheckDefinitionChange();
  if (FKeyFieldNames == Value) return;
  FKeyFieldNames = Value;
  UpdateDataFields();
}

void TDBLookupDataEh::SetLookupKeyFieldNames(const String& Value) {
  CheckDefinitionChange();
  if (FLookupKeyFieldNames == Value) return;
  FLookupKeyFieldNames = Value;
  UpdateListFields();
}

void TDBLookupDataEh::SetLookupDisplayFieldName(const String& Value) {
  CheckDefinitionChange();
  if (FLookupDisplayFieldName == Value) return;
  FLookupDisplayFieldName = Value;
  UpdateListFields();
}

void TDBLookupDataEh::SetLookupDataSet(TDataSet* Value) {
  CheckDefinitionChange();
  if (FLookupDataSet == Value) return;
  FLookupDataSet = Value;
  LookupDataSetChanged();
  auto* Bar = dynamic_cast<TAxisBarEh*>(FAxisBar);
  // Asks for the grid to be notified when the data set is freed, since only a plain pointer to it
  // is kept here.
  if (Value && Bar && Bar->Grid()) Value->FreeNotification(Bar->Grid());
}

// Unlike the other setters this one skips CheckDefinitionChange, so caching can be switched even
// when a lookup field supplies the definition.
void TDBLookupDataEh::SetLookupCache(bool Value) {
  if (FLookupCache == Value) return;
  FLookupCache = Value;
  RefreshLookupListCache();
}

void TDBLookupDataEh::LookupDataSetChanged() {
  FInternalLookupSource->SetDataSet(LookupDataSet());
  UpdateListFields();
}

void TDBLookupDataEh::ListDataSetChanged() {
  // The cached pairs mirror the lookup data set; a change there makes them stale.
  if (FLookupListActive && FLookupCache && !FDataFieldsUpdating) RefreshLookupListCache();
  // So are the texts the grid keeps per row.
  if (auto* Bar = dynamic_cast<TAxisBarEh*>(FAxisBar); Bar && FLookupListActive && !FDestroying)
    Bar->LookupStateChanged();
}

void TDBLookupDataEh::UpdateLookupState() { UpdateDataFields(); }

void TDBLookupDataEh::SetLookupInDataField(bool Value) {
  TField* F = BarField();
  TDataSet* Wanted = Value ? (F ? F->LookupDataSet() : nullptr) : FLookupDataSet;
  // Comparing the flag alone would not be enough: the field may still be a lookup field but now
  // name another data set.
  if (Value == FLookupInDataField && FInternalLookupSource->DataSet() == Wanted) return;
  FLookupInDataField = Value;
  FInternalLookupSource->SetDataSet(Wanted);
  FLookupLink->SetDataSource(FInternalLookupSource.get());
  UpdateListFields();
}

void TDBLookupDataEh::UpdateDataFields() {
  if (FDataFieldsUpdating || FDestroying) return;
  FDataFieldsUpdating = true;
  {
    // The guard clears the flag even if CheckCircular or a missing field raises; otherwise every
    // later update would return at the top.
    auto Done = ScopeGuard([&] { FDataFieldsUpdating = false; });
    FKeyFields.clear();
    CheckCircular();
    TField* F = BarField();
    auto* Bar = dynamic_cast<TAxisBarEh*>(FAxisBar);
    TComponent* Owner = Bar ? static_cast<TComponent*>(Bar->Grid()) : nullptr;
    // A field that is being destroyed counts as no field, so the names stored here take over
    // instead of ones read from a dying object.
    if (!F || F->ComponentState().Contains(csDestroying) || F->FieldKind() != fkLookup) {
      FDataLink->SetDataSource(!FKeyFieldNames.isEmpty() ? GridDataSource() : nullptr);
      if (FDataLink->DataSet() && FDataLink->DataSet()->Active() && !FKeyFieldNames.isEmpty())
        FKeyFields = DataSetGetFieldsArrEh(FDataLink->DataSet(), Owner, FKeyFieldNames);
      SetLookupInDataField(false);
    } else {
      FDataLink->SetDataSource(!F->KeyFields().isEmpty() ? GridDataSource() : nullptr);
      if (FDataLink->DataSet() && FDataLink->DataSet()->Active())
        FKeyFields = DataSetGetFieldsArrEh(FDataLink->DataSet(), Owner, F->KeyFields());
      SetLookupInDataField(true);
    }
    // SetLookupInDataField returns early when nothing changed, so the list side is resolved here
    // in either case.
    UpdateListFields();
  }
  // Runs after the guard has cleared the flag. UpdateListFields leaves out its own UpdateStates
  // call while the flag is set, so the states are worked out once both field lists are ready.
  UpdateStates();
}

void TDBLookupDataEh::UpdateListFields() {
  if (FDestroying) return;
  // The old pointers are dropped first, so a closed data set or an exception below leaves none
  // pointing at fields that may be gone.
  FLookupDisplayField = nullptr;
  FLookupKeyFields.clear();
  FLookupLink->SetDataSource(FInternalLookupSource.get());
  TDataSet* Noted = FInternalLookupSource->DataSet();
  const bool ListChanged = Noted != FNotedListDataSet;
  FNotedListDataSet = Noted;
  bool ListActive = false;
  if (FLookupLink->Active() && !LookupKeyFieldNames().isEmpty()) {
    CheckCircular();
    TDataSet* DS = FLookupLink->DataSet();
    FLookupKeyFields = DataSetGetFieldsArrEh(DS, nullptr, LookupKeyFieldNames());
    const String Display = LookupDisplayFieldName();
    if (!Display.isEmpty()) FLookupDisplayField = DS->FieldByName(Display);
    ListActive = !FLookupKeyFields.empty() && FLookupDisplayField;
  }
  if (ListActive != FLookupListActive) {
    // Must be set before the refresh, which reads it to choose between filling the cache and only
    // emptying it.
    FLookupListActive = ListActive;
    RefreshLookupListCache();
  } else if ((ListChanged || FLookupListActive) && !FDataFieldsUpdating) {
    RefreshLookupListCache();
  }
  if (!FDataFieldsUpdating) UpdateStates();
}

void TDBLookupDataEh::UpdateStates() {
  // The previous value is kept so that the bar is also told when a complete definition has just
  // become incomplete.
  const bool WasSetUp = FLookupIsSetUp;
  FLookupActive = !FKeyFields.empty() && !FLookupKeyFields.empty() && FLookupDisplayField && FDataLink->Active() &&
                  FLookupLink->Active();
  FLookupIsSetUp = !KeyFieldNames().isEmpty() && !LookupKeyFieldNames().isEmpty() &&
                   !LookupDisplayFieldName().isEmpty() && LookupDataSet();
  auto* Bar = dynamic_cast<TAxisBarEh*>(FAxisBar);
  if (!Bar) return;
  if (FLookupIsSetUp || WasSetUp != FLookupIsSetUp) Bar->LookupStateChanged();
  if (FLookupActive) Bar->LookupStateChanged();
}

// True only when every key field is null: with two key fields, one null and one filled, the answer
// is false. An inactive lookup also answers false.
bool TDBLookupDataEh::KeyFieldsIsNull() const {
  if (!FLookupActive) return false;
  for (TField* F : FKeyFields)
    if (!F->IsNull()) return false;
  return true;
}

Variant TDBLookupDataEh::GetLookupValue() {
  if (!FDataLink->Active() || !FLookupListActive || FKeyFields.empty()) return Null();
  // The cached keys are built by this same function, so a key made of several fields has the same
  // shape on both sides of the comparison.
  const Variant Key = DataSetGetFieldValuesEh(FKeyFields);
  if (FLookupCache) return FLookupList->ValueOfKey(Key);
  TDataSet* DS = FLookupLink->DataSet();
  if (DS && DS->Active()) return DS->Lookup(LookupKeyFieldNames(), Key, LookupDisplayFieldName());
  return Null();
}

void TDBLookupDataEh::GetLookupValueForRow(Integer RowNum, Variant& Value) {
  // Another row is read through the in-memory table's instant read, without moving the data set.
  TDataSource* Src = GridDataSource();
  auto* MT = Src && Src->DataSet() ? dynamic_cast<IMemTableEh*>(Src->DataSet()) : nullptr;
  // Without an in-memory table Value is left as the caller passed it.
  if (!MT) return;
  MT->InstantReadEnter(RowNum);
  auto Leave = ScopeGuard([&] { MT->InstantReadLeave(); });
  Value = GetLookupValue();
}

void TDBLookupDataEh::RefreshLookupListCache() {
  // Walking the lookup data set sends it data events of its own; they must not start another walk.
  if (FRefreshingCache) return;
  FRefreshingCache = true;
  auto Done = ScopeGuard([&] { FRefreshingCache = false; });
  // Emptied before the test below, so switching the cache off or losing the list also discards the
  // old pairs.
  FLookupList->Clear();
  if (!FLookupListActive || !FLookupCache) return;
  TDataSet* DS = FLookupLink->DataSet();
  if (!DS) return;
  const bool WasActive = DS->Active();
  // Guards run in reverse order: controls are enabled first, then the active state is put back,
  // and FRefreshingCache is cleared last. Events sent by those two steps thus still find the flag
  // set.
  auto Reactivate = ScopeGuard([&] { DS->SetActive(WasActive); });
  DS->DisableControls();
  auto Enable = ScopeGuard([&] { DS->EnableControls(); });
  const TBookmark Mark = DS->GetBookmark();
  const TFieldsArrEh Keys = DataSetGetFieldsArrEh(DS, nullptr, LookupKeyFieldNames());
  const TFieldsArrEh Display = DataSetGetFieldsArrEh(DS, nullptr, LookupDisplayFieldName());
  for (DS->First(); !DS->Eof(); DS->Next())
    FLookupList->Add(DataSetGetFieldValuesEh(Keys), DataSetGetFieldValuesEh(Display));
  // The walk leaves the data set at its end, so the earlier record is restored if its bookmark
  // still holds.
  if (!Mark.isEmpty() && DS->BookmarkValid(Mark)) DS->GotoBookmark(Mark);
  FLookupList->SortData();
}

void TDBLookupDataEh::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TDBLookupDataEh*>(Source);
  if (!S) {
    TPersistent::Assign(Source);
    return;
  }
  // The getters are used on the source, so a lookup defined by the source's field is copied as
  // plain names into this object. If this object takes its own definition from a field, this first
  // setter raises before anything is copied.
  SetKeyFieldNames(S->KeyFieldNames());
  SetLookupCache(S->LookupCache());
  SetLookupDataSet(S->LookupDataSet());
  SetLookupDisplayFieldName(S->LookupDisplayFieldName());
  SetLookupKeyFieldNames(S->LookupKeyFieldNames());
}

PUBLISHED_BEGIN(TDBLookupDataEh)
  PUBLISH_PROPERTY(KeyFieldNames, &TDBLookupDataEh::KeyFieldNames, &TDBLookupDataEh::SetKeyFieldNames)
      .Stored(&TDBLookupDataEh::LookupDataIsStored);
  // Default(true) only tells streaming which value may be left out; it does not set the member,
  // whose initial value has to agree with it.
  PUBLISH_PROPERTY(LookupCache, &TDBLookupDataEh::LookupCache, &TDBLookupDataEh::SetLookupCache).Default(true);
  PUBLISH_PROPERTY(LookupDataSet, &TDBLookupDataEh::LookupDataSet, &TDBLookupDataEh::SetLookupDataSet)
      .Stored(&TDBLookupDataEh::LookupDataIsStored);
  PUBLISH_PROPERTY(LookupDisplayFieldName, &TDBLookupDataEh::LookupDisplayFieldName,
                   &TDBLookupDataEh::SetLookupDisplayFieldName)
      .Stored(&TDBLookupDataEh::LookupDataIsStored);
  PUBLISH_PROPERTY(LookupKeyFieldNames, &TDBLookupDataEh::LookupKeyFieldNames,
                   &TDBLookupDataEh::SetLookupKeyFieldNames)
      .Stored(&TDBLookupDataEh::LookupDataIsStored);
PUBLISHED_END
