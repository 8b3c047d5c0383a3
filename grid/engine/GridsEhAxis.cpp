// The axis model of the grid engine and the cell geometry of the grid.
#include <algorithm>
#include <limits>

#include "framework/rtl/ScopeGuard.h"
#include "framework/rtl/Verification.h"
#include "grid/engine/GridsEh.h"

namespace {
// Saturates at the 32-bit limits instead of wrapping, so a far away 64-bit position keeps its sign
// and its side when it becomes a pixel or an offset.
Integer ClampToInteger(Int64 V) {
  if (V > std::numeric_limits<Integer>::max()) return std::numeric_limits<Integer>::max();
  if (V < std::numeric_limits<Integer>::min()) return std::numeric_limits<Integer>::min();
  return Integer(V);
}
}  // namespace

// ---- routines ----------------------------------------------------------------------------------------------
TGridCoord GridCoordEh(Integer X, Integer Y) { return TGridCoord{X, Y}; }

// The corners may come in any order and both ends are inclusive: (3,1) and (1,4) give Left 1,
// Right 3, Top 1, Bottom 4.
void GridRectFromCoordsEh(const TGridCoord& A, const TGridCoord& B, TGridRect& Rect) {
  Rect.Left = std::min(A.X, B.X);
  Rect.Right = std::max(A.X, B.X);
  Rect.Top = std::min(A.Y, B.Y);
  Rect.Bottom = std::max(A.Y, B.Y);
}

bool PointInGridRectEh(Integer ACol, Integer ARow, const TGridRect& Rect) {
  return ACol >= Rect.Left && ACol <= Rect.Right && ARow >= Rect.Top && ARow <= Rect.Bottom;
}

void ArrayInsertRange(std::vector<Integer>& A, Integer StartIndex, Integer Amount) {
  if (Amount < 0) throw Exception("ArrayInsertRange: (Amount < 0)");
  if (StartIndex > Integer(A.size())) throw Exception("ArrayInsertRange: StartIndex > Length(Extents)");
  const size_t old = A.size();
  // The tail is then copied from the back, so no item is overwritten before it has moved. Two
  // slots opened at index 1 of {10,20,30} give {10,20,30,20,30}.
  A.resize(old + size_t(Amount));
  // The opened slots keep their old values; the caller fills them.
  for (size_t i = old; i-- > size_t(StartIndex);) A[i + size_t(Amount)] = A[i];
}

void ArrayDeleteRange(std::vector<Integer>& A, Integer StartIndex, Integer Amount) {
  if (Amount < 0) throw Exception("ArrayDeleteRange: (Amount < 0)");
  // The sum is taken in 64 bits, so a large Amount cannot overflow past the check.
  if (StartIndex < 0 || Int64(StartIndex) + Amount > Int64(A.size()))
    throw Exception("ArrayDeleteRange: StartIndex + Amount > Length(Extents)");
  A.erase(A.begin() + StartIndex, A.begin() + StartIndex + Amount);
}

// Takes one item out and shifts those between the two indexes by one place. In {a,b,c,d}, moving 0
// to 2 gives {b,c,a,d}, and moving 2 to 0 gives {c,a,b,d}. Both indexes must be valid, as they are
// not checked.
void ArrayMoveItem(std::vector<Integer>& A, Integer FromIndex, Integer ToIndex) {
  if (A.empty() || FromIndex == ToIndex) return;
  const Integer v = A[size_t(FromIndex)];
  if (FromIndex < ToIndex)
    std::move(A.begin() + FromIndex + 1, A.begin() + ToIndex + 1, A.begin() + FromIndex);
  else
    std::move_backward(A.begin() + ToIndex, A.begin() + FromIndex, A.begin() + FromIndex + 1);
  A[size_t(ToIndex)] = v;
}

void ArrayFillRange(std::vector<Integer>& A, Integer StartIndex, Integer Count, Integer Value) {
  for (Integer i = 0; i < Count; ++i) A[size_t(StartIndex + i)] = Value;
}

namespace {
// The binary search of the start arrays, over any accessor of the starts.
template <class Starts>
void SearchPosIndex(const Starts& A, Integer Last, Integer& Index, Integer& Offset, Int64 Pos) {
  // The starts must not decrease. A position before the first start yields index 0 with a negative
  // offset.
  if (Pos <= A(0)) {
    Index = 0;
    Offset = ClampToInteger(Pos - A(0));
    return;
  }
  // A position at or beyond the last start belongs to the last index. The offset is not limited,
  // because the starts alone do not tell where that cell ends.
  if (Pos >= A(Last)) {
    Index = Last;
    Offset = ClampToInteger(Pos - A(Last));
    return;
  }
  // From here A(lo) < Pos < A(hi) holds. For the starts 0, 10, 25, 40 and Pos 30 the probes are 1
  // and then 2; the next middle is 2 again, so the result is index 2 with offset 5.
  Integer lo = 0, hi = Last, mid = (hi - lo) / 2;
  for (;;) {
    const Int64 v = A(mid);
    if (v > Pos) {
      hi = mid;
    } else if (v < Pos) {
      lo = mid;
    } else {
      // Where several entries share this start, the one probed first is returned, which need not
      // be the first or the last of them.
      Index = mid;
      Offset = 0;
      return;
    }
    const Integer next = (lo + hi) / 2;
    // A repeated middle means that lo is mid and hi is mid + 1, so mid is the last start before
    // Pos.
    if (next == mid) break;
    mid = next;
  }
  Index = mid;
  Offset = ClampToInteger(Pos - A(mid));
}
}  // namespace

void FindPosIndexEh(const std::vector<Int64>& A, Integer& Index, Integer& Offset, Int64 Pos) {
  if (A.empty()) {
    Index = 0;
    Offset = 0;
    return;
  }
  SearchPosIndex([&](Integer i) { return A[size_t(i)]; }, Integer(A.size()) - 1, Index, Offset, Pos);
}

// ---- TRolCelPositionsEh ---------------------------------------------------------------------------------------
void TRolCelPositionsEh::Build(const std::vector<Integer>& Lens) {
  // The tree is 1-based: node i holds the sum of the (i & -i) lengths that end with cell i - 1.
  // Slot 0 stays unused.
  FCount = Integer(Lens.size());
  FTree.assign(size_t(FCount) + 1, 0);
  // Each node is complete when the loop reaches it and then adds itself to its parent once, so the
  // build is linear. The lengths 10, 20, 30, 40 give the nodes 10, 30, 30, 100.
  for (Integer i = 1; i <= FCount; ++i) {
    FTree[size_t(i)] += Lens[size_t(i - 1)];
    const Integer parent = i + (i & -i);
    if (parent <= FCount) FTree[size_t(parent)] += FTree[size_t(i)];
  }
  // Becomes the largest power of two not above FCount, the first step of the descent in
  // LastAtOrBefore.
  FHighBit = 1;
  while (FHighBit * 2 <= FCount) FHighBit *= 2;
  FTotal = 0;
  FUniformLen = Lens.empty() ? 0 : Lens[0];
  // Counts the cells whose length differs from the first one. While it is 0, Prefix and
  // LastAtOrBefore can calculate instead of reading the tree.
  FNonUniform = 0;
  for (Integer l : Lens) {
    FTotal += l;
    if (l != FUniformLen) ++FNonUniform;
  }
}

void TRolCelPositionsEh::Add(Integer Index, Int64 Delta) {
  // Adding the lowest set bit leads to each node whose range includes the cell, so a change costs
  // logarithmic time.
  for (Integer i = Index + 1; i <= FCount; i += i & -i) FTree[size_t(i)] += Delta;
  FTotal += Delta;
}

void TRolCelPositionsEh::Change(Integer Index, Integer OldLen, Integer NewLen) {
  Add(Index, Int64(NewLen) - OldLen);
  // With a uniform length of 20, a change from 20 to 35 adds 1, from 35 to 40 adds 0, and from 35
  // to 20 takes 1 away. FUniformLen itself changes only in Build.
  FNonUniform += (NewLen != FUniformLen ? 1 : 0) - (OldLen != FUniformLen ? 1 : 0);
}

// The sum of the first Count lengths, which is also the start of cell Count. Count may equal the
// number of cells and then gives the total.
Int64 TRolCelPositionsEh::Prefix(Integer Count) const {
  if (Count >= FCount) return FTotal;
  if (FNonUniform == 0) return Int64(Count) * FUniformLen;
  Int64 s = 0;
  // Clearing the lowest set bit steps through adjoining ranges. For the lengths 10, 20, 30, 40 and
  // Count 3, node 3 (30) plus node 2 (30) gives 60.
  for (Integer i = std::min(Count, FCount); i > 0; i -= i & -i) s += FTree[size_t(i)];
  return s;
}

// Finds the largest k with Prefix(k) <= Pos and leaves the distance past it in Rest. From the end
// of the last cell on, k equals FCount, which is no cell index, so the caller has to handle it.
Integer TRolCelPositionsEh::LastAtOrBefore(Int64 Pos, Int64& Rest) const {
  // The length must be above 0 here, or the division below would fail on an axis whose cells all
  // have zero length.
  if (FNonUniform == 0 && FUniformLen > 0) {
    const Int64 k = std::min<Int64>(Pos / FUniformLen, FCount);
    Rest = Pos - k * FUniformLen;
    return Integer(k);
  }
  Integer k = 0;
  Int64& rest = Rest;
  rest = Pos;
  // Takes each power of two whose node still fits into the rest. For the lengths 10, 20, 30, 40
  // and Pos 65, step 4 is refused (100), step 2 leaves 35, and step 1 leaves 5, so k is 3. This
  // relies on lengths that are not negative.
  for (Integer step = FHighBit; step > 0; step /= 2) {
    const Integer next = k + step;
    if (next <= FCount && FTree[size_t(next)] <= rest) {
      k = next;
      rest -= FTree[size_t(next)];
    }
  }
  return k;
}

// ---- TGridAxisDataEh ------------------------------------------------------------------------------------------
TGridAxisDataEh::TGridAxisDataEh(TCustomGridEh* AGrid) : FGrid(AGrid) {}

void TGridAxisDataEh::SetFixedCelCount(Integer Value) {
  if (Value == FFixedCelCount) return;
  // The message names the rolling count, as callers have always seen it.
  if (Value < 0) throw Exception("RolColCount can't be less then 0");
  // Cells that remain keep their lengths; only added ones get the default length.
  FFixedCelLens.resize(size_t(Value), FDefaultCelLen);
  FFixedCelCount = Value;
  if (FGrid) {
    // The current cell is brought into the new range before the boundaries are computed from the
    // new lengths.
    FGrid->AxisCelCountChanged(this);
    FGrid->UpdateBoundaries();
  }
}

void TGridAxisDataEh::SetContraCelCount(Integer Value) {
  if (Value == FContraCelCount) return;
  if (Value < 0) throw Exception("ContraCelCount can't be less then 0");
  FContraCelLens.resize(size_t(Value), FDefaultCelLen);
  FContraCelCount = Value;
  if (FGrid) {
    FGrid->AxisCelCountChanged(this);
    FGrid->UpdateBoundaries();
  }
}

void TGridAxisDataEh::SetRolCelCount(Integer Value) {
  if (Value == FRolCelCount) return;
  // At least one rolling cell must remain on this path. Growth and shrinkage both take place at
  // the end of the rolling area.
  if (Value < 1) throw Exception("RolCelCount can't be less then 1");
  if (Value > FRolCelCount)
    InsertRolCels(FRolCelCount, Value - FRolCelCount);
  else
    DeleteRolCels(Value, FRolCelCount - Value);
}

void TGridAxisDataEh::InsertRolCels(Integer StartIndex, Integer Amount) {
  ArrayInsertRange(FRolCelLens, StartIndex, Amount);
  // A negative default length counts as 0, for the starts must not decrease.
  ArrayFillRange(FRolCelLens, StartIndex, Amount, std::max(FDefaultCelLen, 0));
  FRolCelCount = Integer(FRolCelLens.size());
  // The tree has to match the lengths before the grid is notified and before Changed checks it.
  // Unlike a single length change, this takes time linear in the cell count.
  FPositions.Build(FRolCelLens);
  // Only marks the visible range as out of date. It is recomputed at the next read through
  // CheckUpdateRolCelPosArr, so several changes in a row cost one recalculation.
  FRolLocCelPosArrObsolete = true;
  if (FGrid) FGrid->AxisCelCountChanged(this);
  Changed();
}

void TGridAxisDataEh::DeleteRolCels(Integer StartIndex, Integer Amount) {
  ArrayDeleteRange(FRolCelLens, StartIndex, Amount);
  FRolCelCount = Integer(FRolCelLens.size());
  FPositions.Build(FRolCelLens);
  FRolLocCelPosArrObsolete = true;
  if (FGrid) FGrid->AxisCelCountChanged(this);
  Changed();
}

void TGridAxisDataEh::SetFrozenCelCount(Integer Value) {
  if (Value == FFrozenCelCount) return;
  // The frozen cells are the last ones of the fixed area, so the value has to lie between 0 and
  // FFixedCelCount, as CheckConsistency demands.
  FFrozenCelCount = Value;
  if (FGrid) FGrid->UpdateBoundaries();
}

void TGridAxisDataEh::SetFixedCelLens(Integer Index, Integer Value) {
  const Integer old = FFixedCelLens[size_t(Index)];
  if (old == Value) return;
  FFixedCelLens[size_t(Index)] = Value;
  if (FGrid) FGrid->AxisCelLenChanged(this, Index, old);
}

void TGridAxisDataEh::SetRolCelLens(Integer Index, Integer Value) {
  // Positions never decrease: a negative length counts as 0.
  if (Value < 0) Value = 0;
  const Integer old = FRolCelLens[size_t(Index)];
  if (old == Value) return;
  FRolCelLens[size_t(Index)] = Value;
  // The array and the tree change together, before any notification, so that a callback never
  // reads a start that disagrees with the lengths.
  FPositions.Change(Index, old, Value);
  FRolLocCelPosArrObsolete = true;
  if (FGrid) {
    // The grid is given the index on the whole axis, not the one within the rolling area.
    FGrid->AxisCelLenChanged(this, Index + FFixedCelCount, old);
    FGrid->AxisCelCountChanged(this);
  }
  Changed();
}

void TGridAxisDataEh::SetContraCelLens(Integer Index, Integer Value) {
  const Integer old = FContraCelLens[size_t(Index)];
  if (old == Value) return;
  FContraCelLens[size_t(Index)] = Value;
  if (FGrid) FGrid->AxisCelLenChanged(this, Index + CelCount(), old);
}

// An axis index runs through the fixed, the rolling and then the contra cells. With 2 fixed and 5
// rolling cells, index 3 is rolling cell 1 and index 7 is contra cell 0.
Integer TGridAxisDataEh::CelLens(Integer Index) const {
  if (Index < FFixedCelCount) return FFixedCelLens[size_t(Index)];
  if (Index < CelCount()) return FRolCelLens[size_t(Index - FFixedCelCount)];
  return FContraCelLens[size_t(Index - CelCount())];
}

void TGridAxisDataEh::SetCelLens(Integer Index, Integer Value) {
  if (Index < FFixedCelCount)
    SetFixedCelLens(Index, Value);
  else if (Index < CelCount())
    SetRolCelLens(Index - FFixedCelCount, Value);
  else
    SetContraCelLens(Index - CelCount(), Value);
}

Int64 TGridAxisDataEh::RolLocCelPosArr(Integer Index) {
  // Must come before the lookup, because a pending recalculation discards the written starts.
  CheckUpdateRolCelPosArr();
  if (!FWrittenPositions.empty())
    if (auto It = FWrittenPositions.find(Index); It != FWrittenPositions.end()) return It->second;
  return FPositions.Prefix(Index);
}

// The written start overrides the computed one in RolLocCelPosArr until the next recalculation. It
// neither changes a length nor reaches the tree.
void TGridAxisDataEh::SetRolLocCelPosArr(Integer Index, Int64 Value) { FWrittenPositions[Index] = Value; }

Integer TGridAxisDataEh::GridClientStart() {
  if (FGrid) FGrid->CheckAxesRolPositions();
  return FGridClientStart;
}

Integer TGridAxisDataEh::GridClientStop() {
  if (FGrid) FGrid->CheckAxesRolPositions();
  return FGridClientStop;
}

// Where the visible rolling cells end in client coordinates. With a fixed boundary of 50, a
// rolling length of 300 and a scroll position of 100 they end at 250, unless the contra area
// starts earlier.
Integer TGridAxisDataEh::RolInClientBoundary() const {
  return ClampToInteger(std::min<Int64>(FContraStart, FFixedBoundary + RolLen() - FRolStartVisPos));
}

// True once the end of the last rolling cell is at or before the contra area, which also holds
// when all the cells fit without scrolling.
bool TGridAxisDataEh::InEndOfRol() const { return FFixedBoundary + RolLen() - FRolStartVisPos <= FContraStart; }

Integer TGridAxisDataEh::RolLastVisCel() {
  CheckUpdateRolCelPosArr();
  return FRolLastVisCel;
}

Integer TGridAxisDataEh::RolLastFullVisCel() {
  CheckUpdateRolCelPosArr();
  return FRolLastFullVisCel;
}

// The offset is relative to the start of the grid's client area. An Index at or beyond the fixed
// count gives the length of the whole fixed area.
Integer TGridAxisDataEh::GetFixedCelPos(Integer Index) const {
  Integer s = 0;
  for (Integer i = 0; i < Index && i < FFixedCelCount; ++i) s += FFixedCelLens[size_t(i)];
  return s;
}

void TGridAxisDataEh::CheckUpdateRolCelPosArr() {
  if (!FRolLocCelPosArrObsolete) return;
  RecalcRolLocCelPosArr();
  // The obsolete flag is already cleared at this point, so reading a position from within the
  // callback does not start another recalculation.
  if (FGrid) FGrid->RolCelPosArrRecalculated();
}

void TGridAxisDataEh::CheckUpdateAxises() {
  if (FGrid) FGrid->CheckAxesRolPositions();
}

void TGridAxisDataEh::RecalcRolLocCelPosArr() {
  // The tree is kept current by every length change; what is left is the visible range. Written starts
  // give way to the computed ones.
  FWrittenPositions.clear();
  FRolLocCelPosArrObsolete = false;
  UpdateVisCells();
}

// Called where the lengths changed: the starts kept in the tree are checked; the visible range follows later.
void TGridAxisDataEh::Changed() const {
  VerifyStructure("TGridAxisDataEh (a change of the axis)", FRolCelCount, [this] { CheckConsistency(); });
}

// Throws at the first broken rule and changes nothing.
void TGridAxisDataEh::CheckConsistency() const {
  auto Fail = [](const char* What) { throw Exception(String("Grid axis inconsistent: ") + What); };
  if (FFixedCelCount < 0 || FRolCelCount < 0 || FContraCelCount < 0) Fail("negative count");
  if (Integer(FFixedCelLens.size()) != FFixedCelCount || Integer(FRolCelLens.size()) != FRolCelCount ||
      Integer(FContraCelLens.size()) != FContraCelCount)
    Fail("lengths per area");
  if (FFrozenCelCount < 0 || FFrozenCelCount > FFixedCelCount) Fail("frozen count");
  for (const auto* Lens : {&FFixedCelLens, &FRolCelLens, &FContraCelLens})
    for (Integer L : *Lens)
      if (L < 0) Fail("negative length");
  if (FPositions.Count() != FRolCelCount) Fail("starts' count");
  Int64 Start = 0;
  // Adds up the lengths independently and compares each sum with the start taken from the tree, so
  // a missed or doubled update of the tree shows up at the cell where it begins.
  for (Integer I = 0; I < FRolCelCount; ++I) {
    if (FPositions.Prefix(I) != Start) Fail("start of a rolling cell");
    Start += FRolCelLens[size_t(I)];
  }
  if (FPositions.Prefix(FRolCelCount) != Start) Fail("rolling length");
  // The visible range follows the lengths when the starts are next brought up to date.
  if (FRolLocCelPosArrObsolete || !FWrittenPositions.empty() || FRolCelCount == 0) return;
  // Start now holds the whole rolling length. A scroll position equal to it is still allowed, as
  // in SetRolStartVisPos.
  if (FRolStartVisPos < 0 || FRolStartVisPos > Start) Fail("visible start outside the rolling space");
  if (FRolStartVisCel < 0 || FRolStartVisCel >= FRolCelCount) Fail("first visible cell");
  if (FPositions.Prefix(FRolStartVisCel) + FRolStartVisCelOfst != FRolStartVisPos) Fail("first visible cell's offset");
}

void TGridAxisDataEh::FindRolPos(Integer& Index, Integer& Offset, Int64 Pos) const {
  if (FRolCelCount == 0) {
    Index = 0;
    Offset = ClampToInteger(Pos);
    return;
  }
  const Integer last = FRolCelCount - 1;
  // Positions at or before the first start never reach the tree; a negative one comes back as a
  // negative offset into cell 0.
  if (Pos <= 0) {
    Index = 0;
    Offset = ClampToInteger(Pos);
    return;
  }
  Int64 rest = 0;
  Integer k = FPositions.LastAtOrBefore(Pos, rest);
  Int64 start = Pos - rest;
  // A position beyond the end stays with the last cell, and its offset then exceeds that cell's
  // length. With the lengths 10 and 20, position 45 gives cell 1 with offset 35.
  if (k > last) {
    k = last;
    start = FPositions.Prefix(k);
  }
  // An exact hit on a start shared by zero-length cells: the binary search decides which of them.
  if (start == Pos && k > 0 && k < last && FRolCelLens[size_t(k - 1)] == 0) {
    // The tree yields the last cell of such a group, the search perhaps another. For the lengths
    // 10, 0, 20, 30 and position 10 the tree gives cell 2, but the search meets cell 1 first and
    // returns it.
    SearchPosIndex([&](Integer i) { return FPositions.Prefix(i); }, last, Index, Offset, Pos);
    return;
  }
  Index = k;
  Offset = ClampToInteger(Pos - start);
}

void TGridAxisDataEh::UpdateVisCells() {
  // The first visible cell has to be known before the last ones, since CalcRolLastVisCels compares
  // against it.
  FindRolPos(FRolStartVisCel, FRolStartVisCelOfst, FRolStartVisPos);
  CalcRolLastVisCels();
}

void TGridAxisDataEh::CalcRolLastVisCels() {
  // -1 remains when there are no rolling cells but there is room for them.
  FRolLastVisCel = -1;
  FRolLastFullVisCel = -1;
  // The fixed and contra areas leave no room, so both results fall back to the first visible cell.
  if (FFixedBoundary >= FContraStart) {
    FRolLastVisCel = FRolStartVisCel;
    FRolLastFullVisCel = FRolStartVisCel;
    return;
  }
  if (FRolCelCount == 0) return;
  // The last visible pixel in rolling coordinates. With a client length of 100 and a scroll
  // position of 50 it is 149, since pixel 150 is already outside.
  const Int64 l = Int64(RolClientLen()) + FRolStartVisPos - 1;
  Integer last = 0, o = 0;
  FindRolPos(last, o, l);
  // Zero-length cells at the edge count as visible.
  while (last + 1 < FRolCelCount && FPositions.Prefix(last + 1) <= l) {
    ++last;
    o = ClampToInteger(l - FPositions.Prefix(last));
  }
  FRolLastVisCel = last;
  // The cell is cut off if its last pixel lies beyond the visible one: at length 20 and offset 12,
  // 19 > 12, so the full range ends one cell earlier. The first visible cell counts as full even
  // when it is cut.
  if (FRolCelLens[size_t(last)] - 1 > o && last > FRolStartVisCel)
    FRolLastFullVisCel = last - 1;
  else
    FRolLastFullVisCel = last;
}

void TGridAxisDataEh::SetRolStartVisPos(Int64 Value) {
  if (Value == FRolStartVisPos) return;
  // This only keeps the position within the rolling length. CheckRolStartVisPos gives the tighter
  // limit at which the client area is still filled.
  if (Value > RolLen()) throw Exception("RolStartVisPos can't be > RolLen");
  const Int64 old = FRolStartVisPos;
  FRolStartVisPos = Value;
  CheckUpdateRolCelPosArr();
  // The call above does nothing if only the scroll position changed, so the visible cells are
  // computed here in any case, before the grid hears of the move.
  UpdateVisCells();
  if (FGrid) FGrid->AxisRolStartVisPosChanged(this, old);
}

Int64 TGridAxisDataEh::CheckRolStartVisPos(Int64 ARolStartVisPos) const {
  Int64 p = ARolStartVisPos;
  if (p > RolLen() - RolClientLen()) p = RolLen() - RolClientLen();
  // Tested last, so that 0 wins when the cells are shorter than the client area: a length of 80 in
  // an area of 100 gives -20 and then 0.
  if (p < 0) p = 0;
  return p;
}

// Scrolls so that the given cell comes first, as far as the end of the cells allows. Returns the
// start of that cell, which differs from the position set when the limit applies.
Int64 TGridAxisDataEh::SafeSetRolStartVisCel(Integer NewStartCell, TScrollStepTypeEh ScrollStepType) {
  if (NewStartCell < 0) NewStartCell = 0;
  if (NewStartCell >= FRolCelCount) NewStartCell = FRolCelCount - 1;
  const Int64 p = RolLocCelPosArr(NewStartCell);
  Int64 pos;
  // The cell is too near the end to come first. Pixel scrolling stops with the last cell flush at
  // the end; otherwise the view stops on a cell start and may leave a gap after the last cell.
  if (p > RolLen() - RolClientLen()) {
    if (ScrollStepType == sstByPixelEh)
      pos = CheckRolStartVisPos(RolLen() - RolClientLen());
    else
      pos = RolLocCelPosArr(CalcMaxStartCellFor(FRolCelCount - 1));
  } else {
    pos = CheckRolStartVisPos(p);
  }
  SetRolStartVisPos(pos);
  return p;
}

// Finds the earliest first cell from which RolFinishCell is still fully visible. For the lengths
// 30, 40, 50 and a client length of 100, cells 1 and 2 take 90 but all three take 120, so the
// result is 1. A finish cell longer than the area returns itself.
Integer TGridAxisDataEh::CalcMaxStartCellFor(Integer RolFinishCell) {
  const Int64 stop = RolLocCelPosArr(RolFinishCell) + FRolCelLens[size_t(RolFinishCell)];
  Integer result = RolFinishCell;
  Int64 start = RolLocCelPosArr(RolFinishCell);
  for (Integer i = RolFinishCell; i >= 0; --i) {
    if (stop - start > RolClientLen()) break;
    result = i;
    if (i > 0) start -= FRolCelLens[size_t(i - 1)];
  }
  return result;
}

void TGridAxisDataEh::RolCellAtPos(Integer& ACel, Integer& ACelOffset, Int64 Pos) const {
  FindRolPos(ACel, ACelOffset, Pos);
}

Integer TGridAxisDataEh::GetScrollStep() const {
  const Integer s = (FContraStart - FFixedBoundary) / 20;
  // The division gives 0 for an area under 20 pixels, and a step of 0 would not scroll at all.
  return s == 0 ? 1 : s;
}

void TGridAxisDataEh::MoveCel(Integer FromIndex, Integer ToIndex) {
  const Integer nf = FFixedCelCount, nc = CelCount();
  if (FromIndex < nf && ToIndex < nf) {
    ArrayMoveItem(FFixedCelLens, FromIndex, ToIndex);
  } else if (FromIndex >= nf && FromIndex < nc && ToIndex >= nf && ToIndex < nc) {
    ArrayMoveItem(FRolCelLens, FromIndex - nf, ToIndex - nf);
    // The total length is unchanged, but the starts between the two indexes shift, so the tree has
    // to be rebuilt.
    FPositions.Build(FRolCelLens);
    FRolLocCelPosArrObsolete = true;
  } else if (FromIndex >= nc && ToIndex >= nc) {
    ArrayMoveItem(FContraCelLens, FromIndex - nc, ToIndex - nc);
  } else {
    throw Exception(Format("MoveCel in different areas[FromIndex:%D, ToIndex:%D", {FromIndex, ToIndex}));
  }
  if (FGrid) FGrid->AxisCelMoved(this, FromIndex, ToIndex);
}

// Mirrors a span within the client width. The edges change roles, so the first stays the smaller:
// in a width of 200, 10 and 60 become 140 and 190.
void TGridAxisDataEh::SwapRightToLeftPoses(Integer& Pos1, Integer& Pos2) const {
  const Integer w = FWinClientBoundSto - FWinClientBoundSta;
  const Integer p1 = Pos1;
  Pos1 = w - Pos2;
  Pos2 = w - p1;
}

bool AxisCelLensEqualEh(const TGridAxisDataEh* A, const TGridAxisDataEh* B) {
  // Compares the total count and the lengths in axis order only. Axes that divide the same lengths
  // differently among their areas are equal.
  if (A->FullCelCount() != B->FullCelCount()) return false;
  for (Integer i = 0; i < A->FullCelCount(); ++i)
    if (A->CelLens(i) != B->CelLens(i)) return false;
  return true;
}

// ---- the grid's boundaries and geometry ---------------------------------------------------------------------
void TCustomGridEh::UpdateBoundaries() {
  // The notifications below can lead back here, so a call during a running update returns at once.
  if (BoundariesUpdating() || ComponentState().Contains(csLoading)) return;
  BeginBoundariesUpdate();
  {
    // Ends the update however the block is left; otherwise an exception would keep later updates
    // blocked.
    auto Done = ScopeGuard([&] { EndBoundariesUpdate(); });
    FWinClientBoundary = HandleAllocated() ? TRect(0, 0, ClientWidth(), ClientHeight()) : TRect(0, 0, Width(), Height());
    TGridAxisDataEh* h = FHorzAxis;
    TGridAxisDataEh* v = FVertAxis;
    h->FWinClientBoundSta = FWinClientBoundary.Left;
    h->FWinClientBoundSto = FWinClientBoundary.Right;
    v->FWinClientBoundSta = FWinClientBoundary.Top;
    v->FWinClientBoundSto = FWinClientBoundary.Bottom;
    h->FGridClientStart = h->FWinClientBoundSta + FOutBoundaryData->LeftIndent();
    h->FGridClientStop = h->FWinClientBoundSto - FOutBoundaryData->RightIndent();
    v->FGridClientStart = v->FWinClientBoundSta + FOutBoundaryData->TopIndent();
    v->FGridClientStop = v->FWinClientBoundSto - FOutBoundaryData->BottomIndent();
    auto contra = [&](TGridAxisDataEh* a, TGridOptionEh line) {
      Integer len = 0;
      for (Integer l : a->FContraCelLens) len += l;
      // The boundary line takes up room only if there are contra cells for it to set off.
      if (a->FContraCelCount > 0 && FOptions.Contains(line)) len += FGridLineWidth;
      a->FContraLen = len;
      a->FContraStart = a->FGridClientStop - len;
    };
    contra(h, goContraVertBoundaryLineEh);
    contra(v, goContraHorzBoundaryLineEh);
    for (TGridAxisDataEh* a : {h, v}) {
      Integer fixed = 0;
      for (Integer l : a->FFixedCelLens) fixed += l;
      a->FFixedBoundary = a->FGridClientStart + fixed;
      Integer frozen = 0;
      // The frozen cells are the last FFrozenCelCount ones of the fixed area; the lower limit of 0
      // keeps the index valid.
      for (Integer i = std::max(0, a->FFixedCelCount - a->FFrozenCelCount); i < a->FFixedCelCount; ++i)
        frozen += a->FFixedCelLens[size_t(i)];
      a->FFrozenLen = frozen;
    }
    auto shrink = [](TGridAxisDataEh* a, Integer By) {
      // Both edges move together, so the contra area keeps its length and the rolling area gives
      // up the room for the scroll bar.
      a->FGridClientStop -= By;
      a->FContraStart -= By;
    };
    if (FHorzScrollBar->IsScrollBarShowing()) {
      shrink(v, FHorzScrollBar->ActualSize());
      if (FVertScrollBar->IsScrollBarShowing()) shrink(h, FVertScrollBar->ActualSize());
    } else if (FVertScrollBar->IsScrollBarShowing()) {
      shrink(h, FVertScrollBar->ActualSize());
      // The horizontal bar is asked again after the vertical one has narrowed the horizontal axis,
      // since its answer may differ by now.
      if (FHorzScrollBar->IsScrollBarShowing()) shrink(v, FHorzScrollBar->ActualSize());
    }
    // Needs the final client lengths, and has to precede UpdateVisCells because it writes the
    // scroll positions without recomputing the visible cells. Without smooth scrolling the limits
    // are cell starts.
    ClampRolStartVisPoses(!IsSmoothHorzScroll(), !IsSmoothVertScroll());
    h->UpdateVisCells();
    v->UpdateVisCells();
    UpdateScrollBars();
    if (FInplaceEdit) UpdateEdit();
  }
  Invalidate();
}

void TCustomGridEh::CheckAxesRolPositions() {
  FHorzAxis->CheckUpdateRolCelPosArr();
  FVertAxis->CheckUpdateRolCelPosArr();
}

void TCustomGridEh::UpdateAxesRolPositions() {
  FHorzAxis->CheckUpdateRolCelPosArr();
  FVertAxis->CheckUpdateRolCelPosArr();
}

bool TCustomGridEh::AxesRolPositionsActual() const {
  return !FHorzAxis->RolCelPosArrObsolete() && !FVertAxis->RolCelPosArrObsolete();
}

void TCustomGridEh::ClampRolStartVisPoses(bool HorzByCell, bool VertByCell) {
  Int64 maxH = FHorzAxis->RolLen(), maxV = FVertAxis->RolLen();
  CalcMaxRolStartVisPoses(maxH, maxV, HorzByCell, VertByCell);
  // Set directly: the caller recomputes the visible cells.
  if (FHorzAxis->FRolStartVisPos > maxH) FHorzAxis->FRolStartVisPos = maxH;
  // The limit only pulls a position back; one below it is left alone.
  if (FVertAxis->FRolStartVisPos > maxV) FVertAxis->FRolStartVisPos = maxV;
}

// HorzPos and VertPos come in as rolling lengths and go out as the largest allowed scroll
// positions.
void TCustomGridEh::CalcMaxRolStartVisPoses(Int64& HorzPos, Int64& VertPos, bool HorzByCell, bool VertByCell) {
  auto one = [](TGridAxisDataEh* a, Int64& Pos, bool ByCell) {
    Pos = Pos - a->RolClientLen();
    if (Pos < 0) Pos = 0;
    if (ByCell) {
      Integer cel = 0, ofs = 0;
      a->RolCellAtPos(cel, ofs, Pos);
      // Rounds up to the next cell start so that the end of the last cell stays reachable. With
      // ten cells of 30 and a client length of 100 the limit is 200, inside cell 6, so it becomes
      // 210, the start of cell 7.
      if (ofs > 0 && cel < a->RolCelCount() - 1) ++cel;
      Pos = a->FPositions.Prefix(cel);
    }
  };
  one(FHorzAxis, HorzPos, HorzByCell);
  one(FVertAxis, VertPos, VertByCell);
}

void TCustomGridEh::AxisCelCountChanged(TGridAxisDataEh* Axis) {
  (void)Axis;
  Invalidate();
  Integer c = std::min(FCurCell.X, ColCount() - 1);
  // The lower limit is the first frozen cell, so the other fixed cells cannot be current. It is
  // applied after the upper limit and wins if the two conflict.
  if (c < FixedColCount() - FrozenColCount()) c = FixedColCount() - FrozenColCount();
  Integer r = std::min(FCurCell.Y, RowCount() - 1);
  if (r < FixedRowCount() - FrozenRowCount()) r = FixedRowCount() - FrozenRowCount();
  FCurCell = TGridCoord{c, r};
  // Collapses the selection onto the current cell. SetRolCelLens also comes through here, so a
  // changed rolling length has the same effect.
  FAnchorCell = FCurCell;
}

void TCustomGridEh::AxisCelLenChanged(TGridAxisDataEh* Axis, Integer Index, Integer OldLen) {
  (void)OldLen;
  // Fixed and contra lengths move the edges of the areas, while a rolling length moves only cells
  // within its area.
  if (Index < Axis->FixedCelCount() || Index >= Axis->CelCount()) UpdateBoundaries();
  if (Axis == FHorzAxis)
    ColWidthsChanged();
  else
    RowHeightsChanged();
}

void TCustomGridEh::AxisCelMoved(TGridAxisDataEh* Axis, Integer FromIndex, Integer ToIndex) {
  Invalidate();
  if (Axis == FHorzAxis)
    ColumnMoved(FromIndex, ToIndex);
  else
    RowMoved(FromIndex, ToIndex);
}

void TCustomGridEh::ColumnMoved(Integer FromIndex, Integer ToIndex) {
  // Has to be taken before the current cell changes. An anchor elsewhere is left where it is.
  const bool anchorFollows = FAnchorCell == FCurCell;
  Integer cur = FCurCell.X;
  // Keeps the same column current after the move. Moving 2 to 5 takes current column 4 to 3,
  // moving 5 to 2 takes 3 to 4, and columns outside the span keep their index.
  if (cur == FromIndex)
    cur = ToIndex;
  else if (FromIndex < cur && cur <= ToIndex)
    --cur;
  else if (ToIndex <= cur && cur < FromIndex)
    ++cur;
  FCurCell.X = cur;
  if (anchorFollows) FAnchorCell = FCurCell;
}

void TCustomGridEh::AxisRolStartVisPosChanged(TGridAxisDataEh* Axis, Int64 OldPos) {
  // The grid method takes the previous positions of both axes; the axis that did not scroll passes
  // its present one.
  if (Axis == FHorzAxis)
    RolStartVisPosChanged(OldPos, FVertAxis->RolStartVisPos());
  else
    RolStartVisPosChanged(FHorzAxis->RolStartVisPos(), OldPos);
}

namespace {
// Leading (Lead) or trailing edge of cell Index on one axis; Clipped limits it to the areas.
Integer AxisEdge(TGridAxisDataEh* A, Integer Index, bool Lead, bool Clipped) {
  const Integer nf = A->FixedCelCount(), nc = A->CelCount();
  if (Index < nf) {
    const Integer start = A->GridClientStart();
    if (Lead) return start + A->GetFixedCelPos(Index);
    // A fixed area longer than the client area is cut at the contra area, even when Clipped is
    // false.
    return std::min(start + A->GetFixedCelPos(Index + 1), A->ContraStart());
  }
  if (Index < nc) {
    const Integer r = Index - nf;
    if (Lead) {
      const Int64 p = A->RolLocCelPosArr(r) - A->RolStartVisPos();
      if (Clipped && p < 0) return A->FixedBoundary();
      return ClampToInteger(A->FixedBoundary() + p);
    }
    const Int64 e = A->RolLocCelPosArr(r) + A->RolCelLens(r) - A->RolStartVisPos();
    // A cell scrolled fully out ends one pixel before its clipped leading edge, so BoxRect sees an
    // inverted span and returns an empty rectangle.
    if (Clipped && e < 0) return A->FixedBoundary() - 1;
    Int64 edge = A->FixedBoundary() + e;
    if (Clipped && edge > A->ContraStart()) edge = A->ContraStart();
    return ClampToInteger(edge);
  }
  Integer pos = A->ContraStart();
  for (Integer i = nc; i < Index; ++i) pos += A->CelLens(i);
  return Lead ? pos : pos + A->CelLens(Index);
}
}  // namespace

void TCustomGridEh::BoxRect(Integer ALeft, Integer ATop, Integer ARight, Integer ABottom, bool Reflect, TRect& Rect) {
  if (ARight < ALeft || ABottom < ATop) {
    Rect = TRect(0, 0, 0, 0);
    return;
  }
  Rect.Left = AxisEdge(FHorzAxis, ALeft, true, true);
  Rect.Top = AxisEdge(FVertAxis, ATop, true, true);
  Rect.Right = AxisEdge(FHorzAxis, ARight, false, true);
  Rect.Bottom = AxisEdge(FVertAxis, ABottom, false, true);
  if (Rect.Right < Rect.Left || Rect.Bottom < Rect.Top) {
    Rect = TRect(0, 0, 0, 0);
    return;
  }
  // A canvas that is already reflected would mirror the rectangle a second time.
  if (Reflect && UseRightToLeftAlignment() && !FCanvasRightToLeftReflected)
    FHorzAxis->SwapRightToLeftPoses(Rect.Left, Rect.Right);
}

// Unlike BoxRect, does not clip rolling cells, so a cell scrolled out gets coordinates outside its
// area. Right-to-left mirroring applies whatever the state of the canvas.
void TCustomGridEh::BoxRectAbs(Integer ALeft, Integer ATop, Integer ARight, Integer ABottom, TRect& Rect) {
  if (ARight < ALeft || ABottom < ATop) {
    Rect = TRect(0, 0, 0, 0);
    return;
  }
  Rect.Left = AxisEdge(FHorzAxis, ALeft, true, false);
  Rect.Top = AxisEdge(FVertAxis, ATop, true, false);
  Rect.Right = AxisEdge(FHorzAxis, ARight, false, false);
  Rect.Bottom = AxisEdge(FVertAxis, ABottom, false, false);
  if (Rect.Right < Rect.Left || Rect.Bottom < Rect.Top) {
    Rect = TRect(0, 0, 0, 0);
    return;
  }
  if (UseRightToLeftAlignment()) FHorzAxis->SwapRightToLeftPoses(Rect.Left, Rect.Right);
}

TRect TCustomGridEh::CalcCellRect(Integer ACol, Integer ARow) {
  TRect r;
  BoxRect(ACol, ARow, ACol, ARow, true, r);
  return r;
}

TRect TCustomGridEh::CalcCellRectAbs(Integer ACol, Integer ARow) {
  TRect r;
  BoxRectAbs(ACol, ARow, ACol, ARow, r);
  return r;
}

namespace {
// The cell of one axis under a client position (ContraIsRolling: the ContraStart pixel still belongs to
// the rolling walk, as for columns).
Integer AxisCellAt(TGridAxisDataEh* A, Integer P, bool ContraIsRolling) {
  // -1 stands for a place before the cells and FullCelCount() for one beyond them. MouseCoord
  // turns both into -1.
  if (P < A->GridClientStart()) return -1;
  if (P < A->FixedBoundary()) {
    Integer pos = A->GridClientStart();
    for (Integer i = 0; i < A->FixedCelCount(); ++i) {
      pos += A->FixedCelLens(i);
      if (P < pos) return i;
    }
    return -1;
  }
  // The pixel at ContraStart goes to the rolling cells for columns, but to the first contra cell
  // for rows.
  if (ContraIsRolling ? P <= A->ContraStart() : P < A->ContraStart()) {
    // One lookup in the position tree instead of a walk from the first visible cell.
    const Int64 virt = A->RolStartVisPos() + (P - A->FixedBoundary());
    if (virt >= A->RolLen()) return A->FullCelCount();
    Integer cel = 0, ofs = 0;
    A->RolCellAtPos(cel, ofs, virt);
    // The first cell whose right edge lies beyond P (zero-length cells end where they start).
    while (cel < A->RolCelCount() && ofs >= A->RolCelLens(cel)) {
      // Passes over zero-length cells, which cannot be hit. For the lengths 10, 0, 20 and rolling
      // position 10, a lookup that gives cell 1 with offset 0 moves on to cell 2.
      ofs -= A->RolCelLens(cel);
      ++cel;
    }
    if (cel >= A->RolCelCount()) return A->FullCelCount();
    return A->FixedCelCount() + cel;
  }
  if (P < A->GridClientStop()) {
    Integer pos = A->ContraStart();
    for (Integer i = 0; i < A->ContraCelCount(); ++i) {
      pos += A->ContraCelLens(i);
      if (P < pos) return A->CelCount() + i;
    }
    return -1;
  }
  return A->FullCelCount();
}
}  // namespace

void TCustomGridEh::CellCoordAtPoint(Integer X, Integer Y, TGridCoord& Cell) {
  Cell = TGridCoord{-1, -1};
  // AxisCellAt looks positions up directly in places, so pending changes have to be applied first.
  CheckAxesRolPositions();
  // Reflecting the point once lets the lookup work with left-to-right positions only.
  if (UseRightToLeftAlignment()) X = FHorzAxis->RightToLeftReflect(X);
  Cell.X = AxisCellAt(FHorzAxis, X, true);
  Cell.Y = AxisCellAt(FVertAxis, Y, false);
}

TGridCoord TCustomGridEh::MouseCoord(Integer X, Integer Y) {
  TGridCoord c;
  CellCoordAtPoint(X, Y, c);
  // Each axis is judged by itself, so the result can hold a valid row together with column -1.
  if (c.X < 0 || c.X >= FullColCount()) c.X = -1;
  if (c.Y < 0 || c.Y >= FullRowCount()) c.Y = -1;
  return c;
}

// Contra cells are within the range. Both axes need at least one cell, since std::clamp requires a
// lower bound not above the upper one.
void TCustomGridEh::ClampCellToGrid(Integer& ACol, Integer& ARow) {
  ACol = std::clamp(ACol, 0, FullColCount() - 1);
  ARow = std::clamp(ARow, 0, FullRowCount() - 1);
}

void TCustomGridEh::ValidateCellCoord(TGridCoord& Cell) {
  // One bad coordinate discards both, in contrast to MouseCoord.
  if (Cell.X < 0 || Cell.X >= FullColCount() || Cell.Y < 0 || Cell.Y >= FullRowCount()) Cell = TGridCoord{-1, -1};
}
