// Footers of data grouping: the footer and cell collections, the footer nodes of the group tree and the
// aggregates they compute (one pass over the records, each pushed up through every enclosing group).
#include <algorithm>
#include <cmath>
#include <limits>

#include "framework/rtl/ScopeGuard.h"
#include "grid/dbgrid/DBGridEhGrouping.h"

// Computes the footer values of groups and turns them into text. A footer holds a cell per grid
// column, and each cell steps an accumulator from record to record. Footer nodes keep the raw
// accumulators in FFooterAcc and the finalized results in FFooterValue, so records can still be
// added after a result was shown. Groups of records read their records, while groups of groups
// merge their children's accumulators where they can, so children must be recalculated before
// parents. TGroupFooterRecordAggregatorEh does the same stepping for many groups during one pass,
// using typed numbers where possible.
IMPLEMENT_CLASS(TGridDataGroupFooterColumnItemEh, TCollectionItem)
IMPLEMENT_CLASS(TGridDataGroupFooterColumnItemsEh, TCollection)
IMPLEMENT_CLASS(TGridDataGroupFooterEh, TCollectionItem)
IMPLEMENT_CLASS(TGridDataGroupFootersEh, TCollection)
IMPLEMENT_CLASS(TGridDataGroupFootersDefValuesEh, TPersistent)

namespace {
// A footer and each of its cells keep a colour and a font of their own that follow their parent's while
// ParentColor / ParentFont is on: setting their own (or changing the own font's properties) stops following, and
// every change is reported through Changed.
void WatchOwnFont(TFont* Own, bool& ParentFont, std::function<void()> Changed) {
  // The callback holds a reference to the flag and whatever Changed captured, so the font must not
  // outlive the footer or cell that owns them.
  WatchOwnFontEh(Own, [&ParentFont, Changed = std::move(Changed)] {
    ParentFont = false;
    Changed();
  });
}

// There is deliberately no test for an equal value: setting the very colour the parent has now
// must still switch the parent flag off, so that a later change of the parent no longer shows.
template <typename T>
void SetOwnValue(T& Own, const T& Value, bool& Parent, const std::function<void()>& Changed) {
  Own = Value;
  Parent = false;
  Changed();
}

void SetOwnFont(TFont* Own, TFont* Value, bool& ParentFont, const std::function<void()>& Changed) {
  Own->Assign(Value);
  ParentFont = false;
  Changed();
}

void SetParentFlag(bool& Parent, bool Value, const std::function<void()>& Changed) {
  if (Parent == Value) return;
  Parent = Value;
  Changed();
}
}  // namespace

// ---- defaults -------------------------------------------------------------------------------------------------
void TGridDataGroupFootersDefValuesEh::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TGridDataGroupFootersDefValuesEh*>(Source);
  if (!S) {
    TPersistent::Assign(Source);
    return;
  }
  FRunTimeCustomizable = S->FRunTimeCustomizable;
  SetShowFunctionName(S->FShowFunctionName);
}

void TGridDataGroupFootersDefValuesEh::SetShowFunctionName(bool Value) {
  if (FShowFunctionName == Value) return;
  FShowFunctionName = Value;
  if (FOwner) FOwner->FooterValuesChanged();
}

// ---- footer collection ------------------------------------------------------------------------------------------
TGridDataGroupFootersEh::TGridDataGroupFootersEh(TPersistent* AOwner, TClass ItemClass)
    : TCollection(ItemClass), FOwner(AOwner) {}

TGridDataGroupLevelEh* TGridDataGroupFootersEh::GroupLevel() const {
  return dynamic_cast<TGridDataGroupLevelEh*>(FOwner);
}

TGridDataGroupsEh* TGridDataGroupFootersEh::Groups() const { return dynamic_cast<TGridDataGroupsEh*>(FOwner); }

// The owner is either the groups object, for footers of the whole grid, or a level, for footers of
// its groups. Both lead to the same groups object; with another owner the result is null and
// notifications end here.
TGridDataGroupsEh* TGridDataGroupFootersEh::GetMasterGroups() const {
  if (TGridDataGroupsEh* G = Groups()) return G;
  if (TGridDataGroupLevelEh* L = GroupLevel()) return L->DataGroups();
  return nullptr;
}

// Reports a change of appearance. Changes that touch the computed values go through
// FooterValuesChanged, and changes in which footers are shown go through VisibleFootersChanged.
void TGridDataGroupFootersEh::FooterChanged() {
  if (TGridDataGroupLevelEh* L = GroupLevel())
    L->LevelChanged();
  else if (TGridDataGroupsEh* G = Groups())
    G->GridChanged();
}

void TGridDataGroupFootersEh::FooterValuesChanged() {
  if (TGridDataGroupsEh* G = GetMasterGroups()) G->FooterValuesChanged();
}

// The list is built anew in collection order, and only then is the structure change reported, so
// that listeners find the new list.
void TGridDataGroupFootersEh::VisibleFootersChanged() {
  FVisibleFooters.clear();
  for (Integer I = 0; I < Count(); ++I)
    if (Items(I)->Visible()) FVisibleFooters.push_back(Items(I));
  if (TGridDataGroupsEh* G = GetMasterGroups()) G->FooterStructureChanged();
}

void TGridDataGroupFootersEh::Notify(TCollectionItem* Item, TCollectionNotification Action) {
  TCollection::Notify(Item, Action);
  TGridDataGroupsEh* G = GetMasterGroups();
  if (Action == cnAdded) {
    auto* F = static_cast<TGridDataGroupFooterEh*>(Item);
    // During loading the columns may be incomplete, so a new footer gets no cells for them yet.
    if (G && !G->GridLoading())
      if (TDBGridColumnsEh* Cols = G->GridColumns()) F->SyncColumnItems(Cols);
  } else if (Action == cnExtracting) {
    // The footer is taken out of the visible list as it leaves the collection, so the list does
    // not point at a footer about to be freed.
    FVisibleFooters.erase(std::remove(FVisibleFooters.begin(), FVisibleFooters.end(), Item), FVisibleFooters.end());
  }
}

void TGridDataGroupFootersEh::Update(TCollectionItem* Item) {
  // A footer came or went: the footer nodes follow (a removed footer leaves no node pointing at it).
  if (!Item) {
    TGridDataGroupsEh* G = GetMasterGroups();
    if (G && !G->GridLoading()) VisibleFootersChanged();
  }
}

// ---- footer ---------------------------------------------------------------------------------------------------
TGridDataGroupFooterEh::TGridDataGroupFooterEh(TCollection* Collection)
    : TCollectionItem(Collection),
      FColumnItems(std::make_unique<TGridDataGroupFooterColumnItemsEh>(this)),
      FFont(std::make_unique<TFont>()) {
  WatchOwnFont(FFont.get(), FParentFont, [this] { FooterChanged(); });
}

TGridDataGroupFooterEh::~TGridDataGroupFooterEh() = default;

TGridDataGroupFootersEh* TGridDataGroupFooterEh::Footers() const {
  return dynamic_cast<TGridDataGroupFootersEh*>(Collection());
}

void TGridDataGroupFooterEh::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TGridDataGroupFooterEh*>(Source);
  if (!S) {
    TCollectionItem::Assign(Source);
    return;
  }
  FColor = S->FColor;
  // Has to come before FParentFont is copied: a change to the own font runs the watcher, which
  // switches that flag off.
  FFont->Assign(S->FFont.get());
  FColumnItems->Assign(S->FColumnItems.get());
  FParentColor = S->FParentColor;
  FParentFont = S->FParentFont;
  FShowFunctionName = S->FShowFunctionName;
  FShowFunctionNameStored = S->FShowFunctionNameStored;
  FRunTimeCustomizable = S->FRunTimeCustomizable;
  FRunTimeCustomizableStored = S->FRunTimeCustomizableStored;
  // Comes last because it may rebuild the visible list and the footer structure, which should see
  // the copied settings. With unchanged visibility it does nothing.
  SetVisible(S->FVisible);
}

String TGridDataGroupFooterEh::GetDisplayName() const {
  String S;
  TGridDataGroupsEh* G = Footers() ? Footers()->GetMasterGroups() : nullptr;
  if (G && G->Grid()) S = G->Grid()->Name();
  S += ".DataGrouping";
  if (Footers() && Footers()->Groups()) S += ".Footers[" + String::number(Index()) + "]";
  return S;
}

TColor TGridDataGroupFooterEh::Color() const {
  if (!FParentColor || !Footers()) return FColor;
  if (TGridDataGroupLevelEh* L = Footers()->GroupLevel()) return L->GetDefaultFooterColor();
  if (TGridDataGroupsEh* G = Footers()->Groups()) return G->GetDefaultFooterColor();
  return FColor;
}

void TGridDataGroupFooterEh::SetColor(TColor Value) {
  SetOwnValue(FColor, Value, FParentColor, [this] { FooterChanged(); });
}

// While the parent is followed, its font is brought into the own font at each read. Callers
// therefore get the same font object in both modes, and its content is up to date only after a
// call of this method.
TFont* TGridDataGroupFooterEh::Font() const {
  if (FParentFont && Footers()) {
    TFont* Def = nullptr;
    if (TGridDataGroupLevelEh* L = Footers()->GroupLevel())
      Def = L->GetDefaultFooterFont();
    else if (TGridDataGroupsEh* G = Footers()->Groups())
      Def = G->GetDefaultFooterFont();
    AssignParentFontEh(FFont.get(), Def);
  }
  return FFont.get();
}

void TGridDataGroupFooterEh::SetFont(TFont* Value) {
  SetOwnFont(FFont.get(), Value, FParentFont, [this] { FooterChanged(); });
}

void TGridDataGroupFooterEh::SetParentColor(bool Value) {
  SetParentFlag(FParentColor, Value, [this] { FooterChanged(); });
}

void TGridDataGroupFooterEh::SetParentFont(bool Value) {
  SetParentFlag(FParentFont, Value, [this] { FooterChanged(); });
}

void TGridDataGroupFooterEh::SetVisible(bool Value) {
  if (FVisible == Value) return;
  FVisible = Value;
  if (Footers()) Footers()->VisibleFootersChanged();
}

// The setting is inherited in steps: a cell without its own value asks its footer, and a footer
// without its own value asks the defaults of the groups object.
bool TGridDataGroupFooterEh::ShowFunctionName() const {
  if (FShowFunctionNameStored) return FShowFunctionName;
  TGridDataGroupsEh* G = Footers() ? Footers()->GetMasterGroups() : nullptr;
  return G ? G->FootersDefValues()->ShowFunctionName() : FShowFunctionName;
}

void TGridDataGroupFooterEh::SetShowFunctionName(bool Value) {
  FShowFunctionName = Value;
  FShowFunctionNameStored = true;
  FooterChanged();
}

void TGridDataGroupFooterEh::SetShowFunctionNameStored(bool Value) {
  if (FShowFunctionNameStored == Value) return;
  FShowFunctionNameStored = Value;
  FooterValuesChanged();
}

bool TGridDataGroupFooterEh::DefaultRunTimeCustomizable() const {
  TGridDataGroupsEh* G = Footers() ? Footers()->GetMasterGroups() : nullptr;
  return G ? G->FootersDefValues()->RunTimeCustomizable() : false;
}

bool TGridDataGroupFooterEh::RunTimeCustomizable() const {
  return FRunTimeCustomizableStored ? FRunTimeCustomizable : DefaultRunTimeCustomizable();
}

void TGridDataGroupFooterEh::SetRunTimeCustomizable(bool Value) {
  FRunTimeCustomizable = Value;
  FRunTimeCustomizableStored = true;
}

// Giving up the own value also loads the current default into the field, so the field does not
// keep the old choice.
void TGridDataGroupFooterEh::SetRunTimeCustomizableStored(bool Value) {
  FRunTimeCustomizableStored = Value;
  if (!Value) FRunTimeCustomizable = DefaultRunTimeCustomizable();
}

void TGridDataGroupFooterEh::FooterChanged() {
  if (Footers()) Footers()->FooterChanged();
}

void TGridDataGroupFooterEh::FooterValuesChanged() {
  if (Footers()) Footers()->FooterValuesChanged();
}

bool TGridDataGroupFooterEh::SyncColumnItems(TDBGridColumnsEh* Columns) {
  bool Changed = false;
  // Cells of columns that are gone first: no cell may keep a freed column.
  for (Integer I = FColumnItems->Count() - 1; I >= 0; --I) {
    TColumnEh* C = FColumnItems->Items(I)->Column();
    bool Present = false;
    for (Integer J = 0; C && J < Columns->Count() && !Present; ++J) Present = Columns->Items(J) == C;
    if (!Present) {
      delete FColumnItems->Items(I);
      Changed = true;
    }
  }
  // Places before C are already settled, so a misplaced cell is moved to C from further back. With
  // columns A, B, C and cells A, C, the step for B appends a cell at 2 and moves it to 1; C is
  // then found at 2, where it belongs.
  for (Integer C = 0; C < Columns->Count(); ++C) {
    TColumnEh* Col = Columns->Items(C);
    const Integer K = FColumnItems->ItemIndexByColumn(Col);
    if (K == C) {
      if (FColumnItems->Items(K)->FieldName() != Col->FieldName()) {
        FColumnItems->Items(K)->SetFieldName(Col->FieldName());
        Changed = true;
      }
    } else if (K < 0) {
      TGridDataGroupFooterColumnItemEh* Item = FColumnItems->Add();
      Item->SetColumn(Col);
      Item->SetFieldName(Col->FieldName());
      Item->SetIndex(C);
      Changed = true;
    } else {
      FColumnItems->Items(K)->SetIndex(C);
      Changed = true;
    }
  }
  return Changed;
}

// ---- cell collection ----------------------------------------------------------------------------------------------
TGridDataGroupFooterColumnItemsEh::TGridDataGroupFooterColumnItemsEh(TGridDataGroupFooterEh* AOwner)
    : TCollection(TGridDataGroupFooterColumnItemEh::StaticClass()), FOwner(AOwner) {}

TPersistent* TGridDataGroupFooterColumnItemsEh::GetOwner() const { return FOwner; }

// Cells are matched by position and none are added or removed; with unequal counts the surplus on
// either side is left alone.
void TGridDataGroupFooterColumnItemsEh::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TGridDataGroupFooterColumnItemsEh*>(Source);
  if (!S) {
    TCollection::Assign(Source);
    return;
  }
  BeginUpdate();
  auto End = ScopeGuard([&] { EndUpdate(); });
  for (Integer I = 0; I < S->Count() && I < Count(); ++I) Items(I)->Assign(S->Items(I));
}

Integer TGridDataGroupFooterColumnItemsEh::ItemIndexByColumn(TColumnEh* Column) const {
  for (Integer I = 0; I < Count(); ++I)
    if (Items(I)->Column() == Column) return I;
  return -1;
}

void TGridDataGroupFooterColumnItemsEh::CellValuesChanged() {
  if (FOwner) FOwner->FooterValuesChanged();
}

// ---- cell -------------------------------------------------------------------------------------------------------
TGridDataGroupFooterColumnItemEh::TGridDataGroupFooterColumnItemEh(TCollection* Collection)
    : TCollectionItem(Collection), FFont(std::make_unique<TFont>()) {
  WatchOwnFont(FFont.get(), FParentFont, [this] { ItemChanged(); });
}

TGridDataGroupFooterColumnItemEh::~TGridDataGroupFooterColumnItemEh() = default;

TGridDataGroupFooterEh* TGridDataGroupFooterColumnItemEh::Footer() const {
  auto* C = dynamic_cast<TGridDataGroupFooterColumnItemsEh*>(Collection());
  return C ? C->Footer() : nullptr;
}

void TGridDataGroupFooterColumnItemEh::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TGridDataGroupFooterColumnItemEh*>(Source);
  if (!S) {
    TCollectionItem::Assign(Source);
    return;
  }
  FAlignment = S->FAlignment;
  FColor = S->FColor;
  FDisplayFormat = S->FDisplayFormat;
  FFont->Assign(S->FFont.get());
  FParentColor = S->FParentColor;
  FParentFont = S->FParentFont;
  FShowFunctionName = S->FShowFunctionName;
  FShowFunctionNameStored = S->FShowFunctionNameStored;
  FRunTimeCustomizable = S->FRunTimeCustomizable;
  FRunTimeCustomizableStored = S->FRunTimeCustomizableStored;
  // Set last, since a different value type asks for a recalculation, which should find the other
  // settings already copied.
  SetValueType(S->FValueType);
}

String TGridDataGroupFooterColumnItemEh::GetDisplayName() const {
  String S = Footer() ? Footer()->GetDisplayName() : String();
  if (FColumn && !FColumn->FieldName().isEmpty()) S += "[" + FColumn->FieldName() + "]";
  return S;
}

void TGridDataGroupFooterColumnItemEh::SetAlignment(TAlignment Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  ItemChanged();
}

TColor TGridDataGroupFooterColumnItemEh::Color() const {
  return FParentColor && Footer() ? Footer()->Color() : FColor;
}

void TGridDataGroupFooterColumnItemEh::SetColor(TColor Value) {
  SetOwnValue(FColor, Value, FParentColor, [this] { ItemChanged(); });
}

TFont* TGridDataGroupFooterColumnItemEh::Font() const {
  if (FParentFont && Footer()) AssignParentFontEh(FFont.get(), Footer()->Font());
  return FFont.get();
}

void TGridDataGroupFooterColumnItemEh::SetFont(TFont* Value) {
  SetOwnFont(FFont.get(), Value, FParentFont, [this] { ItemChanged(); });
}

void TGridDataGroupFooterColumnItemEh::SetParentColor(bool Value) {
  SetParentFlag(FParentColor, Value, [this] { ItemChanged(); });
}

void TGridDataGroupFooterColumnItemEh::SetParentFont(bool Value) {
  SetParentFlag(FParentFont, Value, [this] { ItemChanged(); });
}

void TGridDataGroupFooterColumnItemEh::SetValueType(TGroupFooterValueTypeEh Value) {
  if (FValueType == Value) return;
  FValueType = Value;
  if (auto* C = dynamic_cast<TGridDataGroupFooterColumnItemsEh*>(Collection())) C->CellValuesChanged();
}

void TGridDataGroupFooterColumnItemEh::SetDisplayFormat(const String& Value) {
  if (FDisplayFormat == Value) return;
  FDisplayFormat = Value;
  ItemChanged();
}

bool TGridDataGroupFooterColumnItemEh::ShowFunctionName() const {
  if (FShowFunctionNameStored || !Footer()) return FShowFunctionName;
  return Footer()->ShowFunctionName();
}

void TGridDataGroupFooterColumnItemEh::SetShowFunctionName(bool Value) {
  FShowFunctionName = Value;
  FShowFunctionNameStored = true;
  ItemChanged();
}

void TGridDataGroupFooterColumnItemEh::SetShowFunctionNameStored(bool Value) {
  if (FShowFunctionNameStored == Value) return;
  FShowFunctionNameStored = Value;
  if (auto* C = dynamic_cast<TGridDataGroupFooterColumnItemsEh*>(Collection())) C->CellValuesChanged();
}

bool TGridDataGroupFooterColumnItemEh::DefaultRunTimeCustomizable() const {
  return Footer() ? Footer()->RunTimeCustomizable() : false;
}

bool TGridDataGroupFooterColumnItemEh::RunTimeCustomizable() const {
  return FRunTimeCustomizableStored ? FRunTimeCustomizable : DefaultRunTimeCustomizable();
}

void TGridDataGroupFooterColumnItemEh::SetRunTimeCustomizable(bool Value) {
  FRunTimeCustomizable = Value;
  FRunTimeCustomizableStored = true;
}

void TGridDataGroupFooterColumnItemEh::SetRunTimeCustomizableStored(bool Value) {
  FRunTimeCustomizableStored = Value;
  if (!Value) FRunTimeCustomizable = DefaultRunTimeCustomizable();
}

void TGridDataGroupFooterColumnItemEh::SetText(const String& Value) {
  if (FText == Value) return;
  FText = Value;
  if (auto* C = dynamic_cast<TGridDataGroupFooterColumnItemsEh*>(Collection())) C->CellValuesChanged();
}

void TGridDataGroupFooterColumnItemEh::ItemChanged() {
  if (Footer()) Footer()->FooterChanged();
}

TCustomDBGridEh* TGridDataGroupFooterColumnItemEh::Grid() const {
  TGridDataGroupFooterEh* F = Footer();
  TGridDataGroupsEh* G = F && F->Footers() ? F->Footers()->GetMasterGroups() : nullptr;
  return G ? dynamic_cast<TCustomDBGridEh*>(G->Grid()) : nullptr;
}

TField* TGridDataGroupFooterColumnItemEh::CellField() const { return FColumn ? FColumn->Field() : nullptr; }

// A cell's index is also its place in the values of a footer node. A node whose values do not
// reach that far yields an Empty Variant instead of a read past the end.
Variant TGridDataGroupFooterColumnItemEh::AggrValue(TGroupDataTreeNodeEh* FooterNode) const {
  const Integer I = Index();
  if (!FooterNode || I < 0 || I >= FooterNode->FooterValueCount()) return Variant();
  return FooterNode->FooterValues(I);
}

// The column's handler goes first, and the grid's is asked only if the column's did not set
// Processed. False means that the built-in step has to do the work; this is also the answer
// without a grid or while it is loading.
bool TGridDataGroupFooterColumnItemEh::CheckCustomAggregateValue(Variant& AValue, TGroupDataTreeNodeEh* Node) {
  TCustomDBGridEh* G = Grid();
  if (!G || G->ComponentState().Contains(csLoading)) return false;
  bool Processed = false;
  if (FColumn && FColumn->OnDataGroupFooterAggregateValue)
    FColumn->OnDataGroupFooterAggregateValue(G, FColumn, Footer(), this, AValue, Node, Processed);
  if (!Processed && G->OnDataGroupFooterAggregateValue)
    G->OnDataGroupFooterAggregateValue(G, FColumn, Footer(), this, AValue, Node, Processed);
  return Processed;
}

bool TGridDataGroupFooterColumnItemEh::CheckCustomFinalizeValue(Variant& AValue) {
  TCustomDBGridEh* G = Grid();
  if (!G || G->ComponentState().Contains(csLoading)) return false;
  bool Processed = false;
  if (FColumn && FColumn->OnDataGroupFooterFinalizeValue)
    FColumn->OnDataGroupFooterFinalizeValue(G, FColumn, Footer(), this, AValue, Processed);
  if (!Processed && G->OnDataGroupFooterFinalizeValue)
    G->OnDataGroupFooterFinalizeValue(G, FColumn, Footer(), this, AValue, Processed);
  return Processed;
}

bool TGridDataGroupFooterColumnItemEh::CheckCustomConvertToDisplayText(Variant& AValue, String& DisplayValue) {
  TCustomDBGridEh* G = Grid();
  if (!G || G->ComponentState().Contains(csLoading)) return false;
  bool Processed = false;
  if (FColumn && FColumn->OnDataGroupFooterToDisplayText)
    FColumn->OnDataGroupFooterToDisplayText(G, FColumn, Footer(), this, AValue, DisplayValue, Processed);
  if (!Processed && G->OnDataGroupFooterToDisplayText)
    G->OnDataGroupFooterToDisplayText(G, FColumn, Footer(), this, AValue, DisplayValue, Processed);
  return Processed;
}

// Node only goes to the handlers. The built-in step takes the value from the column's field, so
// the caller must have made the record current first, as the InstantReadEnter calls below do.
void TGridDataGroupFooterColumnItemEh::AggregateValue(Variant& AValue, TGroupDataTreeNodeEh* Node) {
  if (FValueType != gfvNonEh && CheckCustomAggregateValue(AValue, Node)) return;
  TField* F = ReadsFieldValue() ? CellField() : nullptr;
  AggregateFieldValue(AValue, F ? F->Value() : Null());
}

// Relies on the order of the enumeration: sum, average, count, maximum and minimum must stay next
// to each other. ConvertToDisplayText depends on the same order.
bool TGridDataGroupFooterColumnItemEh::ReadsFieldValue() const {
  return FValueType >= gfvSumEh && FValueType <= gfvMinEh;
}

// True when AggregateFieldValue alone gives the right step, so that a caller with many records can
// skip the handler lookup for each one.
bool TGridDataGroupFooterColumnItemEh::PlainAggregate() const {
  // A cell class of its own may aggregate otherwise: it is asked every time.
  if (ClassType() != StaticClass()) return false;
  if (FValueType == gfvNonEh) return true;
  TCustomDBGridEh* G = Grid();
  if (!G || G->ComponentState().Contains(csLoading)) return true;
  return !(FColumn && FColumn->OnDataGroupFooterAggregateValue) && !G->OnDataGroupFooterAggregateValue;
}

// Empty means that no record has been seen, Null that records came but none had a value. For 4,
// Null, 8 a sum goes 4, 4, 12, a count 1, 1, 2, and an average keeps the pairs (4, 1), (4, 1),
// (12, 2). Null values are skipped in these steps, not counted as zero.
void TGridDataGroupFooterColumnItemEh::AggregateFieldValue(Variant& AValue, const Variant& V) const {
  if (AValue.IsEmpty()) {
    switch (FValueType) {
      case gfvNonEh: AValue = Null(); break;
      case gfvSumEh:
      case gfvMaxEh:
      case gfvMinEh: AValue = V; break;
      case gfvAvgEh: AValue = VarArrayOf({V, V.IsNull() ? 0 : 1}); break;
      case gfvCountEh: AValue = V.IsNull() ? 0 : 1; break;
      case gfvStaticTextEh: AValue = FText; break;
      case gfvCustomEh: AValue = String("Custom"); break;
    }
    return;
  }
  switch (FValueType) {
    case gfvNonEh:
      // The first record leaves Null and the second an empty text. The test avoids writing the
      // same text again for each further record.
      if (AValue.VarType() != varUString || !AValue.RawString().isEmpty()) AValue = String();
      break;
    case gfvSumEh:
      if (V.IsNull()) break;
      if (AValue.IsNull())
        AValue = V;
      else
        AValue = AValue + V;
      break;
    case gfvAvgEh: {
      if (V.IsNull()) break;
      // The (sum, count) pair is stepped in its own storage; a value of another shape by element.
      if (VarArrayDimCount(AValue) == 1 && VarArrayHighBound(AValue, 1) - VarArrayLowBound(AValue, 1) == 1) {
        auto* Pair = static_cast<Variant*>(VarArrayLock(AValue));
        // The guard ends with this block, so the array is unlocked again before the element access
        // below, which is reached when the elements are not Variants.
        auto Unlock = ScopeGuard([&] { VarArrayUnlock(AValue); });
        if (VarArrayElementsType(AValue) == varVariant) {
          StepAverage(Pair[0], Pair[1], V);
          break;
        }
      }
      AValue[0] = AValue[0].IsNull() ? V : Variant(AValue[0]) + V;
      AValue[1] = Variant(AValue[1]) + 1;
      break;
    }
    case gfvCountEh:
      if (!V.IsNull()) AValue = AValue + 1;
      break;
    case gfvMaxEh:
      if (!V.IsNull() && (AValue.IsNull() || CompareGroupKeysEh(AValue, V) == vrLessThan)) AValue = V;
      break;
    case gfvMinEh:
      if (!V.IsNull() && (AValue.IsNull() || CompareGroupKeysEh(AValue, V) == vrGreaterThan)) AValue = V;
      break;
    case gfvStaticTextEh: AValue = FText; break;
    case gfvCustomEh: AValue = String("Custom"); break;
  }
}

void TGridDataGroupFooterColumnItemEh::StepAverage(Variant& Sum, Variant& Count, const Variant& V) {
  if (V.IsNull()) return;
  if (Sum.IsNull())
    Sum = V;
  else
    Sum = Sum + V;
  Count = Count + 1;
}

// Turns an accumulator into the value to show, so it must be given a copy if more records may
// follow. The average pair (12, 2) becomes 6; a pair with count 0 becomes Null, which also avoids
// a division by zero. A count that saw no record becomes 0.
void TGridDataGroupFooterColumnItemEh::FinalizeValue(Variant& AValue) {
  if (FValueType != gfvNonEh && CheckCustomFinalizeValue(AValue)) return;
  if (FValueType == gfvAvgEh && AValue.IsArray()) {
    const Variant Sum = AValue[0], Cnt = AValue[1];
    AValue = (Cnt.IsNull() || Cnt.AsInteger() == 0 || Sum.IsNull()) ? Null() : Sum / Cnt;
  } else if (FValueType == gfvCountEh && AValue.IsEmpty()) {
    AValue = 0;
  }
}

// A handler that aggregates may do anything with the records, so its partial results cannot be
// combined and the records have to be read again.
bool TGridDataGroupFooterColumnItemEh::CanMergeValues() const {
  if (FValueType == gfvNonEh) return true;
  TCustomDBGridEh* G = Grid();
  return !(FColumn && FColumn->OnDataGroupFooterAggregateValue) && !(G && G->OnDataGroupFooterAggregateValue);
}

// Combines accumulators, not finalized values. For averages this matters: (10, 2) and (2, 1) give
// (12, 3) and thus 4, whereas the mean of the two finished averages 5 and 2 would be 3.5. An Empty
// part comes from a group without records and changes nothing.
void TGridDataGroupFooterColumnItemEh::MergeValue(Variant& AValue, const Variant& Part) const {
  if (Part.IsEmpty()) return;
  if (AValue.IsEmpty()) {
    AValue = Part;
    return;
  }
  switch (FValueType) {
    case gfvNonEh: AValue = String(); break;
    case gfvSumEh:
      if (!Part.IsNull()) AValue = AValue.IsNull() ? Part : AValue + Part;
      break;
    case gfvAvgEh:
      if (!AValue.IsArray() || !Part.IsArray()) break;
      if (!Variant(Part[0]).IsNull()) AValue[0] = Variant(AValue[0]).IsNull() ? Variant(Part[0]) : Variant(AValue[0]) + Part[0];
      AValue[1] = Variant(AValue[1]) + Part[1];
      break;
    case gfvCountEh: AValue = AValue + Part; break;
    case gfvMaxEh:
      if (!Part.IsNull() && (AValue.IsNull() || CompareGroupKeysEh(AValue, Part) == vrLessThan)) AValue = Part;
      break;
    case gfvMinEh:
      if (!Part.IsNull() && (AValue.IsNull() || CompareGroupKeysEh(AValue, Part) == vrGreaterThan)) AValue = Part;
      break;
    case gfvStaticTextEh: AValue = FText; break;
    case gfvCustomEh: AValue = String("Custom"); break;
  }
}

// Works on a copy, so a handler that changes the value affects the text but not the node's stored
// result.
String TGridDataGroupFooterColumnItemEh::ConvertToDisplayText(const Variant& AValue) {
  Variant V = AValue;
  if (FValueType != gfvNonEh) {
    String Custom;
    if (CheckCustomConvertToDisplayText(V, Custom)) return Custom;
  }
  String Format = FDisplayFormat;
  // An average has its own default format instead of the column's, because it can have decimals
  // even when the column shows whole numbers: 1 and 2 average to 1.5.
  if (FValueType == gfvAvgEh) {
    if (Format.isEmpty()) Format = "0.####";
  } else if (Format.isEmpty() && FColumn) {
    Format = FColumn->DisplayFormat();
  }
  String Result;
  TField* F = CellField();
  const bool Formatted = FValueType == gfvSumEh || FValueType == gfvAvgEh || FValueType == gfvMaxEh ||
                         FValueType == gfvMinEh;
  if (F && Formatted)
    Result = FormatFieldValueEh(V, F, Format);
  else
    Result = VarToDisplayTextEh(V);
  if (ShowFunctionName()) {
    // Indexed by the value type itself, so the order of the texts must match the enumeration, with
    // the type without a function at place 0.
    static const char* const Names[] = {"", "Sum = ", "Avg = ", "Cnt = ", "Max = ", "Min = "};
    if (FValueType >= gfvSumEh && FValueType <= gfvMinEh) Result = String(Names[FValueType]) + Result;
  }
  return Result;
}

// ---- footer nodes and recalculation ---------------------------------------------------------------------------
void TGridGroupDataTreeEh::RebuildFooters() {
  // Groups only: a walk of the base tree does not make pending record nodes.
  for (TBaseTreeNodeEh* B = TTreeListEh::GetFirst(); B; B = TTreeListEh::GetNext(B))
    if (N(B)->NodeType() == dntDataGroupEh) N(B)->ResetFooters();
  // The root is not met in the walk above, yet it carries the footers of the whole grid.
  Root()->ResetFooters();
  if (FGridDataGroups->Active()) {
    RecalculateFootersValues();
    UpdateAllDataRowHeights();
    // Repeated here although RecalculateFootersValues does it too: that method returns early when
    // no footer is defined, and the rows of footers just removed must still leave the visible
    // list.
    RebuildFlatVisibleList();
  }
}

// Adds one record to the footers of every group above it, up to the root, without reading other
// records. It must run once per record, since a second call would count the record twice.
void TGridGroupDataTreeEh::AggregateRecordNode(TGroupDataTreeNodeEh* Node) {
  for (TGroupDataTreeNodeEh* P = Node->Parent(); P; P = P->Parent()) {
    for (Integer I = 0; I < P->FooterItemCount(); ++I) {
      TGroupDataTreeNodeEh* F = P->FooterItems(I);
      TGridDataGroupFooterColumnItemsEh* Cells = F->DataGroupFooter()->ColumnItems();
      F->FFooterAcc.resize(size_t(Cells->Count()));
      F->FFooterValue = F->FFooterAcc;
      for (Integer J = 0; J < Cells->Count(); ++J) {
        // The step goes into the accumulator and the finalizing into its copy. Finalizing in place
        // would turn an average's pair into a single number, and the next record could not be
        // added.
        Cells->Items(J)->AggregateValue(F->FFooterAcc[size_t(J)], Node);
        F->FFooterValue[size_t(J)] = F->FFooterAcc[size_t(J)];
        Cells->Items(J)->FinalizeValue(F->FFooterValue[size_t(J)]);
      }
    }
  }
}

namespace {
// The footer node of Group that belongs to Footer (its place when the structure matches), nil when none.
TGroupDataTreeNodeEh* FooterNodeOf(TGroupDataTreeNodeEh* Group, TGridDataGroupFooterEh* Footer, Integer Hint) {
  // Child groups usually list their footers in the same order as the parent, so the parent's
  // position is tried before searching.
  if (Hint < Group->FooterItemCount() && Group->FooterItems(Hint)->DataGroupFooter() == Footer)
    return Group->FooterItems(Hint);
  for (Integer I = 0; I < Group->FooterItemCount(); ++I)
    if (Group->FooterItems(I)->DataGroupFooter() == Footer) return Group->FooterItems(I);
  return nullptr;
}
}  // namespace

// Recalculates the footers of one group. For a group of groups the accumulators of its children
// must be up to date already. With RecordsAggregated set, a group of records keeps the
// accumulators it has and only gets them finalized.
void TGridGroupDataTreeEh::RecalculateGroupFooters(TGroupDataTreeNodeEh* Group, bool RecordsAggregated) {
  const Integer FooterCount = Group->FooterItemCount();
  if (FooterCount == 0) return;
  const Integer Children = Group->Count();
  const bool OfGroups = Group->HoldsGroups();
  if (!OfGroups) {
    // A group of records (or a root without levels): every cell steps on each record, read once.
    if (!RecordsAggregated) {
      ClearFooterAccumulators(Group);
      if (IMemTableEh* MT = MemTable()) {
        TGroupFooterRecordAggregatorEh Footers;
        for (Integer C = 0; C < Children; ++C) {
          TGroupDataTreeNodeEh* R = Group->Items(C);
          // Makes this record the one that fields read from. The guard belongs to the loop body,
          // so the record is left before the next is entered, also when a handler throws.
          MT->InstantReadEnter(R->DataSetRecordViewNo());
          auto Leave = ScopeGuard([&] { MT->InstantReadLeave(); });
          Footers.Add(Group, R);
        }
      }
    }
    FinishFooterValues(Group);
    return;
  }
  // A group of groups: cells merged from the child groups' values cost one step per child; the others (custom
  // aggregation, or children with other footers) go through the group's records.
  std::vector<std::pair<TGroupDataTreeNodeEh*, Integer>> ByRecord;
  std::vector<TGroupDataTreeNodeEh*> ChildFooters(static_cast<size_t>(Children));
  for (Integer I = 0; I < FooterCount; ++I) {
    TGroupDataTreeNodeEh* F = Group->FooterItems(I);
    TGridDataGroupFooterEh* Footer = F->DataGroupFooter();
    TGridDataGroupFooterColumnItemsEh* Cells = Footer->ColumnItems();
    const Integer CellCount = Cells->Count();
    // Starts again from Empty, so repeated recalculations do not add up.
    F->FFooterAcc.assign(size_t(CellCount), Variant());
    bool Mergeable = true;
    for (Integer C = 0; Mergeable && C < Children; ++C) {
      TGroupDataTreeNodeEh* CF = FooterNodeOf(Group->Items(C), Footer, I);
      // A child without this footer, or with another number of accumulators, rules out merging for
      // the whole footer. ChildFooters may then be filled only in part, but it is read only when
      // merging is possible.
      Mergeable = CF && Integer(CF->FFooterAcc.size()) == CellCount;
      ChildFooters[size_t(C)] = CF;
    }
    for (Integer J = 0; J < CellCount; ++J) {
      TGridDataGroupFooterColumnItemEh* Cell = Cells->Items(J);
      // The decision is made for each cell: one cell with a handler goes through the records while
      // its neighbours are still merged.
      if (!Mergeable || !Cell->CanMergeValues()) {
        ByRecord.emplace_back(F, J);
        continue;
      }
      Variant& Acc = F->FFooterAcc[size_t(J)];
      for (TGroupDataTreeNodeEh* CF : ChildFooters) Cell->MergeValue(Acc, CF->FFooterAcc[size_t(J)]);
    }
  }
  IMemTableEh* MT = MemTable();
  if (!ByRecord.empty() && MT) {
    // The group's records in tree order.
    std::vector<TGroupDataTreeNodeEh*> Stack{Group};
    while (!Stack.empty()) {
      TGroupDataTreeNodeEh* P = Stack.back();
      Stack.pop_back();
      const Integer Count = P->Count();
      if (P->HoldsGroups()) {
        // Pushed in reverse, since the last one pushed is taken first: children 0, 1, 2 go on as
        // 2, 1, 0 and come off as 0, 1, 2. A custom aggregation may depend on the order.
        for (Integer C = Count - 1; C >= 0; --C) Stack.push_back(P->Items(C));
        continue;
      }
      for (Integer C = 0; C < Count; ++C) {
        TGroupDataTreeNodeEh* R = P->Items(C);
        MT->InstantReadEnter(R->DataSetRecordViewNo());
        auto Leave = ScopeGuard([&] { MT->InstantReadLeave(); });
        for (const auto& [F, J] : ByRecord)
          F->DataGroupFooter()->ColumnItems()->Items(J)->AggregateValue(F->FFooterAcc[size_t(J)], R);
      }
    }
  }
  FinishFooterValues(Group);
}

// Writes the shown values from the accumulators, which stay as they are for merging into the
// parent and for later records.
void TGridGroupDataTreeEh::FinishFooterValues(TGroupDataTreeNodeEh* Group) {
  for (Integer I = 0; I < Group->FooterItemCount(); ++I) {
    TGroupDataTreeNodeEh* F = Group->FooterItems(I);
    TGridDataGroupFooterColumnItemsEh* Cells = F->DataGroupFooter()->ColumnItems();
    F->FFooterValue = F->FFooterAcc;
    // Both limits are needed, because the cells may have been added or removed since the
    // accumulators were sized.
    for (Integer J = 0; J < Integer(F->FFooterValue.size()) && J < Cells->Count(); ++J)
      Cells->Items(J)->FinalizeValue(F->FFooterValue[size_t(J)]);
    F->RowDataChanged();
  }
}

// Goes from the changed group up to the root. The order must stay this way, as each parent merges
// the accumulators its child has just received.
void TGridGroupDataTreeEh::RecalculatePathFooters(TGroupDataTreeNodeEh* Group) {
  for (TGroupDataTreeNodeEh* P = Group; P; P = P->Parent()) RecalculateGroupFooters(P);
}

void TGridGroupDataTreeEh::RecalculateFootersValues() {
  if (!RecalculateAllFooters(false)) return;
  UpdateAllDataRowHeights();
  RebuildFlatVisibleList();
}

// Returns false without touching a value when neither the grid nor a level defines a footer. A
// caller that passes Groups must list them with parents before their children, because the list is
// worked through from its end.
bool TGridGroupDataTreeEh::RecalculateAllFooters(bool RecordsAggregated,
                                                 const std::vector<TGroupDataTreeNodeEh*>* Groups) {
  bool Any = FGridDataGroups->Footers()->Count() > 0;
  for (Integer I = 0; !Any && I < FGridDataGroups->GroupLevels()->Count(); ++I)
    Any = FGridDataGroups->GroupLevels()->Items(I)->Footers()->Count() > 0;
  if (!Any) return false;
  // Groups in pre-order, recalculated backwards: every child group before its parent, the root last.
  const std::vector<TGroupDataTreeNodeEh*> Own = Groups ? std::vector<TGroupDataTreeNodeEh*>() : GroupNodes();
  if (!Groups) Groups = &Own;
  for (auto It = Groups->rbegin(); It != Groups->rend(); ++It) RecalculateGroupFooters(*It, RecordsAggregated);
  return true;
}

void TGridGroupDataTreeEh::ClearFooterAccumulators(TGroupDataTreeNodeEh* Group) {
  for (Integer I = 0; I < Group->FooterItemCount(); ++I) {
    TGroupDataTreeNodeEh* F = Group->FooterItems(I);
    F->FFooterAcc.assign(size_t(F->DataGroupFooter()->ColumnItems()->Count()), Variant());
  }
}

// ---- records added while a rebuild reads them ------------------------------------------------------------------
size_t TGroupFooterRecordAggregatorEh::PlanOf(TGridDataGroupFooterEh* Footer) {
  // Gives the index of the footer's plan, making the plan on first use. An index stays valid when
  // FPlans grows, unlike a reference to an entry.
  for (size_t I = 0; I < FPlans.size(); ++I)
    if (FPlans[I].first == Footer) return I;
  std::vector<TStep> Steps;
  TGridDataGroupFooterColumnItemsEh* Cells = Footer->ColumnItems();
  for (Integer J = 0; J < Cells->Count(); ++J) {
    TGridDataGroupFooterColumnItemEh* Cell = Cells->Items(J);
    TField* Field = Cell->ReadsFieldValue() ? Cell->CellField() : nullptr;
    const TGroupFooterValueTypeEh T = Cell->ValueType();
    const TStepKind Kind = T == gfvSumEh     ? skSum
                           : T == gfvAvgEh   ? skAvg
                           : T == gfvCountEh ? skCount
                           : T == gfvNonEh   ? skNone
                                             : skOther;
    // Whether the cell is plain and which field it reads are fixed here, so a plan does not notice
    // handlers or columns that change later.
    Steps.push_back({J, Cell, Field, Cell->PlainAggregate(), Kind, StoredPlaceOf(Field)});
  }
  FPlans.emplace_back(Footer, std::move(Steps));
  return FPlans.size() - 1;
}

// Gives the field's place in the list of stored fields, or -1 when there is no field, no list, or
// the list lacks it.
Integer TGroupFooterRecordAggregatorEh::StoredPlaceOf(TField* Field) const {
  if (!Field || !FStoredFields) return -1;
  const auto It = std::find(FStoredFields->begin(), FStoredFields->end(), Field);
  return It == FStoredFields->end() ? -1 : Integer(It - FStoredFields->begin());
}

// Values must be in the same order as Fields. The values are taken over at each call, but the
// places are worked out again only when another list object arrives, so a list must not be
// reordered in place between calls.
void TGroupFooterRecordAggregatorEh::ReadFrom(const std::vector<TField*>* Fields, const Variant* const* Values) {
  FStoredValues = Values;
  if (!Fields || Fields == FStoredFields) return;
  FStoredFields = Fields;
  for (auto& Plan : FPlans)
    for (TStep& S : Plan.second) S.Stored = StoredPlaceOf(S.Field);
}

// Steps the footers of Group by the current record. The accumulators are added to as they stand,
// so the caller has to clear them before the first record. The footer nodes are remembered until
// another group comes, which makes records that arrive group by group cheap.
void TGroupFooterRecordAggregatorEh::Add(TGroupDataTreeNodeEh* Group, TGroupDataTreeNodeEh* Record) {
  if (Group != FGroup) {
    FGroup = Group;
    FFooters.clear();
    for (Integer I = 0; I < Group->FooterItemCount(); ++I) {
      TGroupDataTreeNodeEh* F = Group->FooterItems(I);
      const size_t Plan = PlanOf(F->DataGroupFooter());
      if (F->FFooterAcc.size() < FPlans[Plan].second.size()) F->FFooterAcc.resize(FPlans[Plan].second.size());
      FFooters.emplace_back(F, Plan);
    }
  }
  // The cached field values belong to the previous record and must go before the next is read.
  FValues.clear();
  for (const auto& [F, Plan] : FFooters)
    for (const TStep& S : FPlans[Plan].second) {
      Variant& Acc = F->FFooterAcc[size_t(S.Index)];
      if (S.Plain)
        S.Cell->AggregateFieldValue(Acc, ValueOf(S.Field));
      else
        S.Cell->AggregateValue(Acc, Record);
    }
}

// The result may refer to an entry of the cache, so it should be used before the next value is
// requested.
const Variant& TGroupFooterRecordAggregatorEh::ValueOf(TField* Field) {
  static const Variant NoField = Null();
  if (!Field) return NoField;
  if (FStoredValues)
    for (size_t I = 0; I < FStoredFields->size(); ++I)
      if ((*FStoredFields)[I] == Field) return *FStoredValues[I];
  // Several cells of one field (a sum and an average, say) read its value once.
  for (const auto& [F, V] : FValues)
    if (F == Field) return V;
  FValues.emplace_back(Field, Field->Value());
  return FValues.back().second;
}

// Moves a typed number back into its Variant. In the modes kVariant and kKept the Variant already
// holds the value, so only the mode changes.
void TGroupFooterRecordAggregatorEh::Untype(TAcc& A, Variant& V) {
  if (A.Mode == TAcc::kDouble)
    V = A.D;
  else if (A.Mode == TAcc::kInteger)
    V = int(A.I);
  else if (A.Mode == TAcc::kCurrency)
    V = Currency::FromRaw(A.I);
  A.Mode = TAcc::kVariant;
}

// Takes up typed stepping if the Variant holds a Double, an Integer or a Currency. With other
// contents, such as Null or a string, the mode stays as it was, so Untype must have run before. A
// Currency is kept scaled: 1.25 is the integer 12500.
void TGroupFooterRecordAggregatorEh::Retype(TAcc& A, const Variant& V) {
  if (V.VarType() == varDouble) {
    A.Mode = TAcc::kDouble;
    A.D = V.RawDouble();
  } else if (V.VarType() == varInteger) {
    A.Mode = TAcc::kInteger;
    A.I = V.RawInt64();
  } else if (V.VarType() == varCurrency) {
    A.Mode = TAcc::kCurrency;
    A.I = V.RawInt64();
  }
}

inline bool TGroupFooterRecordAggregatorEh::AddTyped(TAcc& A, const Variant& V) {
  // A Double plus a Double is their sum, unless two finite ones overflow (the Variant addition raises that); an
  // Integer plus an Integer stays an Integer while the sum fits one.
  if (A.Mode == TAcc::kDouble && V.VarType() == varDouble) {
    const double B = V.RawDouble(), R = A.D + B;
    // False leaves the accumulator untouched, so the caller can repeat the same step with
    // Variants. An infinity that was already in one of the operands is let through.
    if (std::isinf(R) && std::isfinite(A.D) && std::isfinite(B)) return false;
    A.D = R;
    return true;
  }
  if (A.Mode == TAcc::kInteger && V.VarType() == varInteger) {
    const Int64 R = A.I + V.RawInt64();
    // 2147483647 plus 1 does not fit an Integer, so the step is handed back and the Variant
    // addition decides what the result becomes.
    if (R < std::numeric_limits<Integer>::min() || R > std::numeric_limits<Integer>::max()) return false;
    A.I = R;
    return true;
  }
  // Currency (numeric amounts) plus Currency: the exact sum of their hundredths of hundredths while it fits.
  if (A.Mode == TAcc::kCurrency && V.VarType() == varCurrency) {
    Int64 R = 0;
    if (__builtin_add_overflow(A.I, V.RawInt64(), &R)) return false;
    A.I = R;
    return true;
  }
  return false;
}

// Tries the step without touching a Variant. False means that nothing was changed and StepVariant
// must do the whole step; a partly made step would be counted twice.
inline bool TGroupFooterRecordAggregatorEh::StepTyped(const TStep& S, TAcc* A, const Variant& Value) {
  switch (S.Kind) {
    case skSum:
      // A typed accumulator is neither Empty nor Null: a Null adds nothing.
      return A->Mode != TAcc::kVariant && (Value.IsNull() || AddTyped(*A, Value));
    case skCount: {
      static const Variant One = 1;
      return A->Mode == TAcc::kInteger && (Value.IsNull() || AddTyped(*A, One));
    }
    case skAvg: {
      // An average keeps its sum and count apart until Finish makes them its pair; the count is typed once the
      // first value is in.
      TAcc& Count = A[1];
      if (Count.Mode != TAcc::kInteger || A->Mode == TAcc::kVariant) return false;
      if (Value.IsNull()) return true;
      // The count is tested before the sum is changed. In the other order a full count would be
      // noticed after the value had been added, and StepVariant would add it again.
      if (Count.I == std::numeric_limits<Integer>::max() || !AddTyped(*A, Value)) return false;
      ++Count.I;
      return true;
    }
    case skNone: return A->Mode == TAcc::kKept;
    case skOther: break;
  }
  return false;
}

// Does the step on the Variants and then tries to return to typed mode. An average uses two
// neighbouring places, the sum and the count, instead of the array pair.
void TGroupFooterRecordAggregatorEh::StepVariant(const TStep& S, TAcc* A, Variant* V, const Variant& Value) {
  if (S.Kind == skAvg) {
    Untype(A[0], V[0]);
    Untype(A[1], V[1]);
    // An Empty count marks the first record. For Null, 4 the places become Null and 0, then 4 and
    // 1; only then is the sum typed as well, and further values can take the quick way.
    if (V[1].IsEmpty()) {
      V[0] = Value;
      V[1] = Value.IsNull() ? 0 : 1;
    } else {
      TGridDataGroupFooterColumnItemEh::StepAverage(V[0], V[1], Value);
    }
    Retype(A[0], V[0]);
    Retype(A[1], V[1]);
    return;
  }
  Untype(*A, *V);
  S.Cell->AggregateFieldValue(*V, Value);
  if (S.Kind == skNone) {
    // From here on, further records cannot change this cell, and the mode lets later steps pass it
    // over.
    if (V->VarType() == varUString && V->RawString().isEmpty()) A->Mode = TAcc::kKept;
  } else if (S.Kind != skOther) {
    Retype(*A, *V);
  }
}

// Steps the accumulators of one group, found by its slot number, by the current record. New slots
// must come in ascending order without gaps, since a skipped one would later pass for a slot
// already set up. No aggregation handler is asked, so the cells must be plain ones. Outer groups
// are not touched; their footers are merged later.
void TGroupFooterRecordAggregatorEh::AddPlain(Integer Slot, TGroupDataTreeNodeEh* Group) {
  if (size_t(Slot) >= FSlots.size()) {
    // A group seen for the first time: its layout (most groups share one) and its accumulators, Empty.
    TLayout L;
    for (Integer I = 0; I < Group->FooterItemCount(); ++I)
      L.Plans.push_back(PlanOf(Group->FooterItems(I)->DataGroupFooter()));
    size_t Layout = 0;
    while (Layout < FLayouts.size() && FLayouts[Layout].Plans != L.Plans) ++Layout;
    if (Layout == FLayouts.size()) {
      // Places for cells with a function come first, the others behind them. With cells none,
      // average, sum the average gets 0 and 1, the sum 2 and the cell without a function 3, so
      // Offsets reads 3, 0, 2 and Width is 4. Hot keeps addresses of steps, so a plan's steps must
      // not be added or removed afterwards.
      for (const bool Function : {true, false})
        for (const size_t Plan : L.Plans)
          for (const TStep& S : FPlans[Plan].second)
            if ((S.Kind != skNone) == Function) {
              if (Function) L.Hot.push_back({&S, L.Width});
              L.Width += S.Kind == skAvg ? 2 : 1;
            }
      // Offsets in the order of the steps.
      size_t Hot = 0, Other = L.Hot.empty() ? 0 : L.Hot.back().Offset + (L.Hot.back().Step->Kind == skAvg ? 2 : 1);
      for (const size_t Plan : L.Plans)
        for (const TStep& S : FPlans[Plan].second) {
          const size_t Width = S.Kind == skAvg ? 2 : 1;
          if (S.Kind != skNone) {
            L.Offsets.push_back(L.Hot[Hot++].Offset);
          } else {
            L.Offsets.push_back(Other);
            Other += Width;
          }
        }
      FLayouts.push_back(std::move(L));
    }
    FSlots.resize(size_t(Slot) + 1);
    // First is the old end of FAcc and is stored as an index, because the resizing below may move
    // the accumulators. For the same reason the pointers A and V are taken only after it.
    FSlots[size_t(Slot)] = {Layout, FAcc.size(), false};
    FAcc.resize(FAcc.size() + FLayouts[Layout].Width);
    FAccValues.resize(FAcc.size());
  }
  TSlot& G = FSlots[size_t(Slot)];
  TAcc* const A = FAcc.data() + G.First;
  Variant* const V = FAccValues.data() + G.First;
  const TLayout& L = FLayouts[G.Layout];
  if (!FValues.empty()) FValues.clear();
  // Once the cells without a function have settled, only the steps with one are left to do. Such a
  // cell gets Null from the first record and its final text from the second, so the short way
  // starts with the third.
  if (G.Kept) {
    for (const THotStep& H : L.Hot) {
      const Variant& Value = ValueOf(*H.Step);
      if (!StepTyped(*H.Step, A + H.Offset, Value)) StepVariant(*H.Step, A + H.Offset, V + H.Offset, Value);
    }
    return;
  }
  bool Kept = true;
  size_t K = 0;
  for (const size_t Plan : L.Plans)
    for (const TStep& S : FPlans[Plan].second) {
      const size_t Off = L.Offsets[K++];
      if (S.Kind == skNone && A[Off].Mode == TAcc::kKept) continue;
      const Variant& Value = ValueOf(S);
      if (!StepTyped(S, A + Off, Value)) StepVariant(S, A + Off, V + Off, Value);
      // A cell without a function keeps the empty text from its second step on, whatever the record holds.
      Kept = Kept && (S.Kind != skNone || A[Off].Mode == TAcc::kKept);
    }
  G.Kept = Kept;
}

// Hands the accumulators over to the footer nodes. Groups must be in slot order, and the footers
// of the groups must not have changed since their first record. The values are not finalized here;
// a recalculation with RecordsAggregated set does that.
void TGroupFooterRecordAggregatorEh::Finish(const std::vector<TGroupDataTreeNodeEh*>& Groups) {
  // The typed numbers are newer than the Variants beside them, so they are written back before
  // anything is moved out.
  for (size_t I = 0; I < FAcc.size(); ++I) Untype(FAcc[I], FAccValues[I]);
  for (size_t Slot = 0; Slot < Groups.size() && Slot < FSlots.size(); ++Slot) {
    TGroupDataTreeNodeEh* Group = Groups[Slot];
    const TLayout& L = FLayouts[FSlots[Slot].Layout];
    Variant* const Base = FAccValues.data() + FSlots[Slot].First;
    size_t K = 0;
    for (size_t I = 0; I < L.Plans.size(); ++I) {
      TGroupDataTreeNodeEh* F = Group->FooterItems(Integer(I));
      const std::vector<TStep>& Steps = FPlans[L.Plans[I]].second;
      if (F->FFooterAcc.size() < Steps.size()) F->FFooterAcc.resize(Steps.size());
      for (const TStep& S : Steps) {
        Variant* Acc = Base + L.Offsets[K++];
        Variant& To = F->FFooterAcc[size_t(S.Index)];
        // Other cells use one place. An average's two places are joined into the (sum, count) pair
        // that MergeValue and FinalizeValue expect; with an Empty count no record came, and the
        // node's accumulator is left as it is.
        if (S.Kind != skAvg)
          To = std::move(*Acc);
        else if (!Acc[1].IsEmpty())
          To = VarArrayOf({std::move(Acc[0]), std::move(Acc[1])});
      }
    }
  }
  // Slots and accumulators belong to the finished pass. Plans and layouts are kept and serve the
  // next pass of the same aggregator.
  FSlots.clear();
  FAcc.clear();
  FAccValues.clear();
}
