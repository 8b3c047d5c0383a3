// The axis model of the grid engine: the array routines, the position search, the visible range, scroll
// clamping, and a random sequence of mutations checked after every step against a plain array model.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "grid/engine/GridsEh.h"
#include "tests/common/TestTools.h"

namespace {

// A start that occurs twice belongs to a zero-length cell: here cell 1 is empty, so cells 1 and 2
// both start at 20. An exact hit returns the equal start the search probes first, so 20 gives cell
// 1. Any other position gives the last start below it, so 30 gives cell 2 with offset 10.
// Positions outside the array stay with the end cells: -5 gives cell 0 with offset -5, and 60
// gives cell 3 with offset 15.
TEST(AxisRoutines, FindPosIndexFollowsTheBinarySearch) {
  const std::vector<Int64> Starts{0, 20, 20, 45};
  struct Case {
    Int64 Pos;
    Integer Index, Offset;
  };
  for (const Case& C : {Case{20, 1, 0}, Case{30, 2, 10}, Case{-5, 0, -5}, Case{60, 3, 15}, Case{0, 0, 0},
                        Case{44, 2, 24}}) {
    Integer I = -1, O = -1;
    FindPosIndexEh(Starts, I, O, C.Pos);
    EXPECT_EQ(I, C.Index) << C.Pos;
    EXPECT_EQ(O, C.Offset) << C.Pos;
  }
}

TEST(AxisRoutines, ArrayRangesMoveItemsAndRefuseBadArguments) {
  std::vector<Integer> A{1, 2, 3, 4};
  ArrayInsertRange(A, 1, 2);
  EXPECT_EQ(A, (std::vector<Integer>{1, 2, 3, 2, 3, 4}));  // opened slots keep old values
  ArrayDeleteRange(A, 1, 2);
  EXPECT_EQ(A, (std::vector<Integer>{1, 2, 3, 4}));
  // The target is the item's index after the move, with the items between closing up: 1 goes from
  // index 0 to index 3 and the others shift left.
  ArrayMoveItem(A, 0, 3);
  EXPECT_EQ(A, (std::vector<Integer>{2, 3, 4, 1}));
  ArrayMoveItem(A, 3, 1);
  EXPECT_EQ(A, (std::vector<Integer>{2, 1, 3, 4}));
  auto Message = [](auto F) {
    try {
      F();
    } catch (const Exception& E) {
      return E.Message();
    }
    return String();
  };
  EXPECT_EQ(Message([&] { ArrayInsertRange(A, 0, -1); }), "ArrayInsertRange: (Amount < 0)");
  EXPECT_EQ(Message([&] { ArrayInsertRange(A, 5, 1); }), "ArrayInsertRange: StartIndex > Length(Extents)");
  EXPECT_EQ(Message([&] { ArrayDeleteRange(A, 3, 2); }), "ArrayDeleteRange: StartIndex + Amount > Length(Extents)");
  // The refused calls have left the length as it was.
  EXPECT_EQ(A.size(), 4u);
}

// A grid without a window: the boundaries come from its bounds (no scroll bars in the way).
class TBareGrid : public TCustomGridEh {
 public:
  explicit TBareGrid(TComponent* AOwner) : TCustomGridEh(AOwner) {
    HorzScrollBar()->SetVisibleMode(sbNeverShowEh);
    VertScrollBar()->SetVisibleMode(sbNeverShowEh);
  }
};

// Gives the message of the exception F raises, or an empty string when it raises none; the
// comparisons with String() below rely on that.
String Raised(const std::function<void()>& F) { return TestTools::MessageOf(F); }

TEST(AxisModel, CountsAndTheirErrors) {
  TBareGrid G(nullptr);
  TGridAxisDataEh* V = G.VertAxis();
  EXPECT_EQ(Raised([&] { V->SetRolCelCount(0); }), "RolCelCount can't be less then 1");
  EXPECT_EQ(Raised([&] { V->SetFixedCelCount(-1); }), "RolColCount can't be less then 0");
  EXPECT_EQ(Raised([&] { V->SetContraCelCount(-1); }), "ContraCelCount can't be less then 0");
  EXPECT_EQ(V->RolCelCount(), 5);
  V->SetRolCelLens(2, 33);
  V->SetRolCelCount(8);
  EXPECT_EQ(V->RolCelLens(2), 33);
  // Growing from 5 to 8 gives the new cells the default length of 20 and leaves the length set on
  // cell 2 alone.
  for (Integer I = 5; I < 8; ++I) EXPECT_EQ(V->RolCelLens(I), 20);
  V->SetRolCelCount(3);
  EXPECT_EQ(Raised([&] { V->CheckConsistency(); }), String());
  EXPECT_EQ(V->RolCelCount(), 3);
  EXPECT_EQ(V->RolCelLens(2), 33);
  // 20 + 20 + 33, the three cells left after shrinking.
  EXPECT_EQ(V->RolLen(), 73);
  // MoveCel counts the fixed cells first and the rolling ones after them, so 0 is a fixed cell and
  // 2 a rolling one; a cell cannot change area.
  const String M = Raised([&] { G.HorzAxis()->MoveCel(0, 2); });
  EXPECT_EQ(M, "MoveCel in different areas[FromIndex:0, ToIndex:2");
}

TEST(AxisModel, VisibleRangeAndCellScrolling) {
  TBareGrid G(nullptr);
  G.SetFixedRowCount(0);
  G.SetRowCount(50);
  // 100 pixels of rolling rows: fixed boundary 0, contra start 100.
  G.SetBounds(0, 0, 300, 100);
  TGridAxisDataEh* V = G.VertAxis();
  ASSERT_EQ(V->RolClientLen(), 100);
  V->SetRolStartVisPos(10);
  EXPECT_EQ(V->RolStartVisCel(), 0);
  EXPECT_EQ(V->RolStartVisCelOfst(), 10);
  // The last visible pixel is 10 + 100 - 1 = 109. Cell 5 covers 100 to 119, so it is cut off and
  // cell 4 is the last full one.
  EXPECT_EQ(V->RolLastVisCel(), 5);
  EXPECT_EQ(V->RolLastFullVisCel(), 4);
  G.SetBounds(0, 0, 300, 110);
  // Fifty rows of 20 make 1000 pixels, so with 110 visible the furthest start is 890. By pixel the
  // scroll stops exactly there; by cell it goes on to the next cell start, 900, so that the top
  // row is not cut.
  V->SafeSetRolStartVisCel(49, sstByPixelEh);
  EXPECT_EQ(V->RolStartVisPos(), 890);
  V->SafeSetRolStartVisCel(49, sstByCellEh);
  EXPECT_EQ(V->RolStartVisPos(), 900);
  EXPECT_EQ(Raised([&] { V->SetRolStartVisPos(1001); }), "RolStartVisPos can't be > RolLen");
  EXPECT_EQ(V->RolStartVisPos(), 900);
}

TEST(AxisModel, PositionsAreSixtyFourBit) {
  TBareGrid G(nullptr);
  // The row count includes the one fixed row, which leaves 1,000,000 rolling rows.
  G.SetRowCount(1000001);
  TGridAxisDataEh* V = G.VertAxis();
  for (Integer I = 0; I < 1000000; I += 1000) V->SetRolCelLens(I, 2000000000);
  // 1,000 rows of two thousand million pixels and the rest of 20.
  const Int64 Want = Int64(1000) * 2000000000 + Int64(999000) * 20;
  EXPECT_EQ(V->RolLen(), Want);
  V->SetRolStartVisPos(V->CheckRolStartVisPos(Want));
  EXPECT_EQ(V->RolStartVisPos(), Want - V->RolClientLen());
  EXPECT_EQ(V->RolLastVisCel(), 999999);
  // Cell 500,000 starts after 500 long rows and 499,500 short ones.
  const Int64 Start = Int64(500) * 2000000000 + Int64(499500) * 20;
  EXPECT_EQ(V->RolLocCelPosArr(500000), Start);
  Integer Cel = 0, Ofs = 0;
  V->RolCellAtPos(Cel, Ofs, Start + 1999999999);
  // Cell 500,000 is itself a long one, so the position asked for is its last pixel. Starts need 64
  // bits, while an offset within a cell still fits an Integer.
  EXPECT_EQ(Cel, 500000);
  EXPECT_EQ(Ofs, 1999999999);
}

TEST(AxisModel, AWrittenStartHoldsUntilThePositionsAreRecomputed) {
  TBareGrid G(nullptr);
  G.SetRowCount(101);
  TGridAxisDataEh* V = G.VertAxis();
  const Int64 Was = V->RolLocCelPosArr(40);
  // Writing a start overrides that one entry without touching the lengths. Scrolling leaves it in
  // place; a changed length recomputes the starts and drops it. Cell 3 lies before cell 40, so its
  // 5 extra pixels show up in the recomputed start.
  V->SetRolLocCelPosArr(40, 12345);
  EXPECT_EQ(Raised([&] { V->CheckConsistency(); }), String());
  EXPECT_EQ(V->RolLocCelPosArr(40), 12345);
  EXPECT_EQ(V->RolLocCelPosArr(41), Was + V->RolCelLens(40));  // no other start moves
  V->SetRolStartVisPos(60);
  EXPECT_EQ(V->RolLocCelPosArr(40), 12345);
  V->SetRolCelLens(3, V->RolCelLens(3) + 5);
  EXPECT_EQ(V->RolLocCelPosArr(40), Was + 5);
}

// The plain model: lengths per area, starts recomputed from scratch, the array search of the Part.
struct TRefAxis {
  std::vector<Integer> Fixed, Rol, Contra;
  // Counts the frozen cells at the end of the fixed area: with fixed lengths {20, 12} and Frozen
  // 1, only the 12 is frozen.
  Integer Frozen = 0;
  // Running sum of the lengths before each cell. A zero length repeats a start: {20, 0, 25} gives
  // {0, 20, 20}.
  std::vector<Int64> Starts() const {
    std::vector<Int64> S(Rol.size());
    Int64 P = 0;
    for (size_t I = 0; I < Rol.size(); ++I) {
      S[I] = P;
      P += Rol[I];
    }
    return S;
  }
  Int64 Len() const {
    Int64 P = 0;
    for (Integer L : Rol) P += L;
    return P;
  }
};

// Compares one axis with its model: counts and boundaries first, then the starts, the visible
// range and single position queries. The ASSERT lines leave only this function, so the caller has
// to look for failures itself.
void CheckAxis(TCustomGridEh& G, TGridAxisDataEh* A, const TRefAxis& R, Integer ClientLen, bool ContraLine,
               const char* What, int Step) {
  SCOPED_TRACE(testing::Message() << What << " step " << Step);
  const String Broken = Raised([&] { A->CheckConsistency(); });
  ASSERT_TRUE(Broken.isEmpty()) << Broken.toStdString();
  ASSERT_EQ(A->FixedCelCount(), Integer(R.Fixed.size()));
  ASSERT_EQ(A->RolCelCount(), Integer(R.Rol.size()));
  ASSERT_EQ(A->ContraCelCount(), Integer(R.Contra.size()));
  Integer Fixed = 0, Frozen = 0, Contra = 0;
  for (size_t I = 0; I < R.Fixed.size(); ++I) {
    Fixed += R.Fixed[I];
    if (Integer(I) >= Integer(R.Fixed.size()) - R.Frozen) Frozen += R.Fixed[I];
  }
  for (Integer L : R.Contra) Contra += L;
  // One grid line is added for the whole contra area, not one per cell, and none when the area is
  // empty.
  if (!R.Contra.empty() && ContraLine) Contra += G.GridLineWidth();
  EXPECT_EQ(A->GridClientStart(), 0);
  EXPECT_EQ(A->GridClientStop(), ClientLen);
  EXPECT_EQ(A->FixedBoundary(), Fixed);
  EXPECT_EQ(A->FrozenLen(), Frozen);
  EXPECT_EQ(A->ContraLen(), Contra);
  EXPECT_EQ(A->ContraStart(), ClientLen - Contra);
  const std::vector<Int64> S = R.Starts();
  EXPECT_EQ(A->RolLen(), R.Len());
  // Up to 16 cells are all compared; longer axes are sampled, 3000 cells in steps of 177.
  for (size_t I = 0; I < S.size(); I += 1 + S.size() / 17) EXPECT_EQ(A->RolLocCelPosArr(Integer(I)), S[I]) << I;
  // Visible range from the array search.
  const Int64 Pos = A->RolStartVisPos();
  EXPECT_LE(Pos, R.Len());
  Integer Cel = 0, Ofs = 0;
  FindPosIndexEh(S, Cel, Ofs, Pos);
  EXPECT_EQ(A->RolStartVisCel(), Cel);
  EXPECT_EQ(A->RolStartVisCelOfst(), Ofs);
  Integer Last = -1, LastFull = -1;
  const Integer ClientRol = std::max(0, A->ContraStart() - A->FixedBoundary());
  // Fixed and contra cells leave no room for rolling ones here, so both last cells fall back to
  // the first visible cell.
  if (A->FixedBoundary() >= A->ContraStart()) {
    Last = LastFull = Cel;
  } else {
    const Int64 L = ClientRol + Pos - 1;
    Integer O = 0;
    FindPosIndexEh(S, Last, O, L);
    // The search may stop at the first of several equal starts, so step on to the last cell
    // starting at or before L. With starts {0, 20, 20, 45} and L = 20 it finds cell 1 and this
    // moves to cell 2.
    while (Last + 1 < Integer(S.size()) && S[size_t(Last) + 1] <= L) {
      ++Last;
      O = Integer(L - S[size_t(Last)]);
    }
    // The last cell is cut when its final pixel lies beyond O: length 20 with O = 9 gives 19 > 9,
    // so the cell before it is the last full one, though never one before Cel.
    LastFull = (R.Rol[size_t(Last)] - 1 > O && Last > Cel) ? Last - 1 : Last;
  }
  EXPECT_EQ(A->RolLastVisCel(), Last);
  EXPECT_EQ(A->RolLastFullVisCel(), LastFull);
  // Any random position query agrees with the array search.
  for (Int64 Q : {Int64(0), R.Len() / 3, R.Len() / 2 + 1, R.Len() - 1, R.Len(), Pos}) {
    Integer C1 = 0, O1 = 0, C2 = 0, O2 = 0;
    // Among equal starts both searches must choose the same cell. When all lengths are zero,
    // R.Len() - 1 asks for -1, a position before the first cell.
    A->RolCellAtPos(C1, O1, Q);
    FindPosIndexEh(S, C2, O2, Q);
    EXPECT_EQ(C1, C2) << Q;
    EXPECT_EQ(O1, O2) << Q;
  }
  // Brought up to date by the questions above, the visible range is checked too.
  EXPECT_FALSE(A->RolCelPosArrObsolete());
  const String Current = Raised([&] { A->CheckConsistency(); });
  EXPECT_TRUE(Current.isEmpty()) << Current.toStdString();
}

TEST(AxisModel, RandomMutationsAgreeWithThePlainModelAfterEveryStep) {
  TBareGrid G(nullptr);
  G.SetBounds(0, 0, 400, 300);
  TRefAxis RH, RV;
  // Fills the models from the grid once, before the loop. Afterwards each mutation is applied to
  // both sides separately; only the frozen count is read back from the grid.
  auto Sync = [&](TGridAxisDataEh* A, TRefAxis& R) {
    R.Fixed.clear();
    R.Rol.clear();
    R.Contra.clear();
    for (Integer I = 0; I < A->FixedCelCount(); ++I) R.Fixed.push_back(A->FixedCelLens(I));
    for (Integer I = 0; I < A->RolCelCount(); ++I) R.Rol.push_back(A->RolCelLens(I));
    for (Integer I = 0; I < A->ContraCelCount(); ++I) R.Contra.push_back(A->ContraCelLens(I));
    R.Frozen = A->FrozenCelCount();
  };
  Sync(G.HorzAxis(), RH);
  Sync(G.VertAxis(), RV);
  // The fixed seed repeats the run, so a failing step can be reached again.
  std::mt19937 Rnd(20261212);
  auto Pick = [&](int N) { return int(Rnd() % unsigned(N)); };
  for (int Step = 0; Step < 1500; ++Step) {
    const bool Horz = Pick(3) == 0;
    TGridAxisDataEh* A = Horz ? G.HorzAxis() : G.VertAxis();
    TRefAxis& R = Horz ? RH : RV;
    switch (Pick(9)) {
      case 0: {  // rolling count
        // At least 1, as a rolling count of 0 is refused; one time in ten the range widens to 3000
        // cells.
        const Integer N = 1 + Pick(Pick(10) == 0 ? 3000 : 60);
        A->SetRolCelCount(N);
        R.Rol.resize(size_t(N), A->DefaultCelLen());
        break;
      }
      case 1:
      case 2: {  // one length, zero-length cells included
        const Integer I = Pick(Integer(R.Rol.size()));
        const Integer L = Pick(4) == 0 ? 0 : Pick(70);
        A->SetRolCelLens(I, L);
        R.Rol[size_t(I)] = L;
        break;
      }
      case 3: {  // insert or delete in the middle
        const Integer I = Pick(Integer(R.Rol.size()));
        if (Pick(2) == 0 || R.Rol.size() < 3) {
          const Integer N = 1 + Pick(5);
          A->InsertRolCels(I, N);
          R.Rol.insert(R.Rol.begin() + I, size_t(N), A->DefaultCelLen());
        } else {
          // Keeps at least the last cell, so the rolling area never becomes empty: with 5 cells
          // and I = 3 at most one is deleted, and with I = 4 none.
          const Integer N = std::min<Integer>(1 + Pick(3), Integer(R.Rol.size()) - 1 - I);
          if (N > 0) {
            A->DeleteRolCels(I, N);
            R.Rol.erase(R.Rol.begin() + I, R.Rol.begin() + I + N);
          }
        }
        G.UpdateBoundaries();
        break;
      }
      case 4: {  // fixed cells, some frozen
        const Integer N = Pick(3);
        A->SetFixedCelCount(N);
        R.Fixed.resize(size_t(N), A->DefaultCelLen());
        if (N > 0) {
          const Integer L = Pick(40);
          A->SetFixedCelLens(N - 1, L);
          R.Fixed[size_t(N) - 1] = L;
        }
        A->SetFrozenCelCount(std::min(N, Pick(2)));
        R.Frozen = A->FrozenCelCount();
        break;
      }
      case 5: {  // contra cells
        const Integer N = Pick(3);
        A->SetContraCelCount(N);
        R.Contra.resize(size_t(N), A->DefaultCelLen());
        break;
      }
      case 6: {  // move a rolling cell
        const Integer F = A->FixedCelCount() + Pick(Integer(R.Rol.size()));
        const Integer T = A->FixedCelCount() + Pick(Integer(R.Rol.size()));
        A->MoveCel(F, T);
        // T is the place after removal, so the model takes the cell out first and then inserts it
        // at T.
        const Integer V = R.Rol[size_t(F - A->FixedCelCount())];
        R.Rol.erase(R.Rol.begin() + (F - A->FixedCelCount()));
        R.Rol.insert(R.Rol.begin() + (T - A->FixedCelCount()), V);
        break;
      }
      case 7:
      case 8: {  // scroll
        // P may be as large as the full length; CheckRolStartVisPos pulls it back to a start the
        // axis can scroll to.
        const Int64 P = R.Len() == 0 ? 0 : Int64(Rnd() % uint64_t(R.Len() + 1));
        if (Pick(2) == 0)
          A->SetRolStartVisPos(A->CheckRolStartVisPos(P));
        else
          A->SafeSetRolStartVisCel(Pick(Integer(R.Rol.size())), Pick(2) == 0 ? sstByPixelEh : sstByCellEh);
        break;
      }
    }
    // Both axes are checked after each step, so a change to one that disturbs the other is noticed
    // too.
    CheckAxis(G, G.HorzAxis(), RH, 400, true, "columns", Step);
    CheckAxis(G, G.VertAxis(), RV, 300, true, "rows", Step);
    if (HasFailure()) break;
  }
}

}  // namespace
