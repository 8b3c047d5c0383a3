// Sort markers: the marker and index of each column title, the grid's ordered list of sort-marked columns, the
// marker cycle of title clicks, and the hand-over of the sorting itself to the application or the centre.
#include <algorithm>

#include "framework/rtl/ScopeGuard.h"
#include "grid/axisgrid/DBLookupUtilsEh.h"
#include "grid/base/GridLibLangConsts.h"
#include "grid/dbgrid/DBGridEh.h"

namespace {
// Keeps three things in step when a title's sort marking changes: the column's marker, its sort
// index counted from 1, and the grid's list of marked columns in sort order. A title click enters
// at TitleClickSorting, moves the marker on through SetNextSortMarkerValue and SetSortMarker, and
// then passes the sorting to the application's handler or the centre. While the column collection
// is being updated, which the first helper tests, the setters just store their value, so the list
// has to be rebuilt with SetSortMarkedColumns or cleared afterwards.
bool InsideColumnsUpdate(TColumnEh* Column) {
  return Column->Collection() && Column->Collection()->UpdateCount() > 0;
}

void SignalColumnChanged(TColumnEh* Column) {
  if (TCustomDBGridEh* G = Column->GetGrid()) G->Invalidate();
}
}  // namespace

void TColumnTitleEh::SetSortMarker(TSortMarkerEh Value) {
  if (FSortMarker == Value) return;
  FSortMarker = Value;
  TColumnEh* C = Column();
  TCustomDBGridEh* G = C->GetGrid();
  if (!G || InsideColumnsUpdate(C)) return;
  TColumnsEhList* List = G->SortMarkedColumns();
  const bool Multi = G->OptionsEh().Contains(dghMultiSortMarking);
  if (Value != smNoneEh) {
    if (Multi) {
      // Index 0 means the column is newly marked; it goes last, so with two columns marked it gets
      // 3. Turning a marked column from down to up keeps its place.
      if (FSortIndex == 0) {
        Integer N = 0;
        for (Integer I = 0; I < G->Columns()->Count(); ++I)
          if (G->Columns()->Items(I)->Title()->SortIndex() != 0) ++N;
        FSortIndex = N + 1;
        List->Add(C);
      }
    } else {
      // Single marking: the recursive calls take the unmarking branch below, which zeroes the
      // others' indexes before this column becomes number 1.
      for (Integer I = 0; I < G->Columns()->Count(); ++I) {
        TColumnEh* O = G->Columns()->Items(I);
        if (O != C) O->Title()->SetSortMarker(smNoneEh);
      }
      FSortIndex = 1;
      List->Clear();
      List->Add(C);
    }
  } else if (FSortIndex != 0) {
    if (Multi) {
      // Closes the gap: of 1, 2, 3, removing 2 turns 3 into 2. The loop compares against this
      // column's own index, so that is zeroed afterwards.
      for (Integer I = 0; I < G->Columns()->Count(); ++I) {
        TColumnTitleEh* T = G->Columns()->Items(I)->Title();
        if (T->FSortIndex > FSortIndex) --T->FSortIndex;
      }
      List->Remove(C);
    } else {
      List->Clear();
    }
    FSortIndex = 0;
  }
  SignalColumnChanged(C);
}

// Outside an update, an index can only be traded with the column that holds it. With A, B, C at 1,
// 2, 3, giving C index 1 leaves A at 3 and B at 2; a value that no other column holds changes
// nothing.
void TColumnTitleEh::SetSortIndex(Integer Value) {
  Value = std::max<Integer>(0, Value);
  if (FSortIndex == Value) return;
  TColumnEh* C = Column();
  TCustomDBGridEh* G = C->GetGrid();
  if (!G || InsideColumnsUpdate(C)) {
    FSortIndex = Value;
    return;
  }
  // Removing an index is left to SetSortMarker, which also closes the gap.
  if (FSortMarker == smNoneEh || Value == 0) return;
  for (Integer I = 0; I < G->Columns()->Count(); ++I) {
    TColumnEh* O = G->Columns()->Items(I);
    if (O == C || O->Title()->FSortIndex != Value) continue;
    // The two columns change places in the sort order.
    std::swap(O->Title()->FSortIndex, FSortIndex);
    TColumnsEhList* List = G->SortMarkedColumns();
    const Integer A = List->IndexOf(C), B = List->IndexOf(O);
    if (A >= 0 && B >= 0) List->Exchange(A, B);
    SignalColumnChanged(C);
    return;
  }
}

// Without KeepMulti a marked column alternates between down and up. With it the cycle passes
// through no marker after both directions: if the first state is down, it runs down, up, none.
void TColumnTitleEh::SetNextSortMarkerValue(bool KeepMulti) {
  TColumnEh* C = Column();
  TCustomDBGridEh* G = C->GetGrid();
  if (G && !KeepMulti)
    for (Integer I = 0; I < G->Columns()->Count(); ++I)
      if (G->Columns()->Items(I) != C) G->Columns()->Items(I)->Title()->SetSortMarker(smNoneEh);
  const TSortMarkerEh F = G ? G->ActualCenter()->GetFirstSortMarkerState(G, C) : smDownEh;
  TSortMarkerEh Next = F;
  if (FSortMarker == smDownEh)
    Next = KeepMulti && F == smUpEh ? smNoneEh : smUpEh;
  else if (FSortMarker == smUpEh)
    Next = KeepMulti && F == smDownEh ? smNoneEh : smDownEh;
  SetSortMarker(Next);
}

// Equal indexes keep their column order, and gaps between indexes are not renumbered.
void TCustomDBGridEh::SetSortMarkedColumns() {
  FSortMarkedColumns->Clear();
  std::vector<TColumnEh*> Marked;
  for (Integer I = 0; I < Columns()->Count(); ++I)
    if (Columns()->Items(I)->Title()->SortIndex() > 0) Marked.push_back(Columns()->Items(I));
  // Index order; the list holds no empty places, so its readers never meet a missing column.
  std::stable_sort(Marked.begin(), Marked.end(),
                   [](TColumnEh* A, TColumnEh* B) { return A->Title()->SortIndex() < B->Title()->SortIndex(); });
  for (TColumnEh* C : Marked) FSortMarkedColumns->Add(C);
}

void TCustomDBGridEh::ClearSortMarkers() {
  // Inside the update the setters store directly, whereas outside it SetSortIndex would ignore 0.
  // They also leave the list alone, so it is cleared below.
  Columns()->BeginUpdate();
  {
    auto End = ScopeGuard([&] { Columns()->EndUpdate(); });
    for (Integer I = 0; I < Columns()->Count(); ++I) {
      Columns()->Items(I)->Title()->SetSortIndex(0);
      Columns()->Items(I)->Title()->SetSortMarker(smNoneEh);
    }
  }
  FSortMarkedColumns->Clear();
  Invalidate();
}

void TCustomDBGridEh::SortMarkingChanged() {
  if (!FOptionsEh.Contains(dghAutoSortMarking)) return;
  // A handler replaces the built-in sorting rather than adding to it.
  if (OnSortMarkingChanged)
    OnSortMarkingChanged(this);
  else
    DefaultApplySorting();
}

void TCustomDBGridEh::DefaultApplySorting() { ActualCenter()->ApplySorting(this); }

bool TCustomDBGridEh::RequireExternalSorting() {
  for (Integer I = 0; I < FSortMarkedColumns->Count(); ++I) {
    TColumnEh* C = FSortMarkedColumns->Items(I);
    if (!C) continue;
    if (C->LookupParams()->LookupActive() || C->GetBarType() == ctKeyPickList) return true;
  }
  return false;
}

// Index is a position in the list, from 0, so the column with sort index 1 is normally read at 0.
// A position outside the list gives an empty value.
void TCustomDBGridEh::GetSortValue(Variant& VarValue, Integer Index) {
  if (Index < 0 || Index >= FSortMarkedColumns->Count() || !FSortMarkedColumns->Items(Index)) {
    VarValue = Variant();
    return;
  }
  VarValue = FSortMarkedColumns->Items(Index)->EditValue();
}

// The sorting part of a title click: markers cycle with automatic marking; a Ctrl click only marks, and the
// sorting waits for Ctrl to be released.
void TCustomDBGridEh::TitleClickSorting(TColumnEh* Column, TShiftState Shift) {
  FSortMarking = Shift.Contains(ssCtrl);
  if (!FOptionsEh.Contains(dghAutoSortMarking)) {
    FSortMarking = false;
    return;
  }
  if (!ActualCenter()->ColumnValueTypeIsComparable(this, Column)) {
    // Reset before throwing, so that a refused Ctrl click leaves no sorting pending; the marker
    // has not been touched yet.
    FSortMarking = false;
    throw Exception(GridLibLanguageConsts()->SortingByThisColumnIsNotPossibleEh());
  }
  Column->Title()->SetNextSortMarkerValue(FSortMarking);
  if (!FSortMarking) SortMarkingChanged();
}
