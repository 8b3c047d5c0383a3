// The sum list producer over an in-memory data set: running sums, averages and counts through edit, insert,
// post and delete (a seeded run against the test's own model of the rows); filter changes; external
// recalculation; virtual records; handing the data set's events back when the data set is replaced; the
// verification switch's check of the running totals.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>

#include "framework/rtl/ScopeGuard.h"
#include "framework/rtl/Verification.h"
#include "grid/dbgrid/DBSumLstEh.h"
#include "tests/common/TestDataSet.h"

namespace {

struct SumListFixture {
  TComponent Owner{nullptr};
  TTestDataSet* DS = new TTestDataSet(&Owner);
  TDBSumListProducer SL{nullptr};
  TDBSum *Sum = nullptr, *Avg = nullptr, *Count = nullptr, *NamedCount = nullptr;
  SumListFixture() {
    DS->FieldDefs()->Add("ID", ftInteger);
    DS->FieldDefs()->Add("PRICE", ftFloat);
    DS->AddRow({1, 1.5});
    DS->AddRow({2, Null()});
    DS->Open();
    Sum = Add(goSum, "PRICE");
    Avg = Add(goAvg, "price");
    Count = Add(goCount, "");
    NamedCount = Add(goCount, "PRICE");
    SL.SetDataSet(DS);
  }
  TDBSum* Add(TGroupOperation Op, const String& Field) {
    TDBSum* S = SL.SumCollection()->Add();
    S->SetGroupOperation(Op);
    S->SetFieldName(Field);
    return S;
  }
  std::vector<Int64> Values() { return {Sum->SumValue, Avg->SumValue, Count->SumValue, NamedCount->SumValue}; }
};

TEST(SumListProducer, RunningTotalsThroughEditInsertAndDelete) {
  SumListFixture F;
  using V = std::vector<Int64>;
  EXPECT_EQ(F.Values(), (V{15000, 15000, 20000, 10000}));
  // The NULL price becomes 2.5.
  F.DS->Locate("ID", Variant(2), TLocateOptions());
  F.DS->Edit();
  F.DS->FieldByName("PRICE")->SetAsFloat(2.5);
  F.DS->Post();
  EXPECT_EQ(F.Values(), (V{40000, 20000, 20000, 20000}));
  // A new record with a NULL price counts only in the plain count.
  F.DS->Append();
  F.DS->FieldByName("ID")->SetAsInteger(3);
  F.DS->Post();
  EXPECT_EQ(F.Values(), (V{40000, 20000, 30000, 20000}));
  // Deleting it leaves the sum and the named count as they were.
  F.DS->Delete();
  EXPECT_EQ(F.Values(), (V{40000, 20000, 20000, 20000}));
  // Amounts keep four decimals exactly.
  F.DS->Locate("ID", Variant(1), TLocateOptions());
  F.DS->Edit();
  F.DS->FieldByName("PRICE")->SetAsFloat(0.0001);
  F.DS->Post();
  EXPECT_EQ(F.Sum->SumValue, 25001);
  EXPECT_EQ(F.Avg->SumValue, 12501);  // (25001 / 2) to the nearest
  // A full walk agrees with the running totals.
  const V Running = F.Values();
  F.SL.RecalcAll();
  EXPECT_EQ(F.Values(), Running);
  // Closing clears.
  F.DS->Close();
  EXPECT_EQ(F.Values(), (V{0, 0, 0, 0}));
}

TEST(SumListProducer, FilterChangesRecalculateOnceAndExternalRecalcLeavesTheWalkToTheHandler) {
  SumListFixture F;
  Integer Recalcs = 0, After = 0;
  F.SL.OnRecalcAll = [&](TObject*) { ++Recalcs; };
  F.SL.OnAfterRecalcAll = [&](TObject*) { ++After; };
  F.DS->SetFilter("ID = 1");
  F.DS->SetFiltered(true);
  F.DS->First();
  const Integer AfterFilter = Recalcs;
  EXPECT_GE(AfterFilter, 1);
  EXPECT_EQ(F.Count->SumValue, 10000);
  F.DS->Next();
  F.DS->First();
  EXPECT_EQ(Recalcs, AfterFilter);
  F.DS->SetFiltered(false);
  F.DS->First();
  EXPECT_EQ(F.Count->SumValue, 20000);

  Recalcs = After = 0;
  F.SL.OnRecalcAll = [&](TObject*) {
    ++Recalcs;
    F.Sum->SumValue = 123;
  };
  F.SL.SetExternalRecalc(true);
  EXPECT_EQ(Recalcs, 1);
  EXPECT_EQ(After, 0);
  EXPECT_EQ(F.Sum->SumValue, 123);
  EXPECT_EQ(F.Count->SumValue, 0);
}

TEST(SumListProducer, VirtualRecordsAndReplacingTheDataSet) {
  SumListFixture F;
  F.SL.SetVirtualRecords(true);
  EXPECT_EQ(F.SL.RecordCount(), 2);
  F.DS->Last();
  EXPECT_EQ(F.SL.RecNo(), 2);
  F.SL.SetRecNo(1);
  EXPECT_EQ(F.DS->FieldByName("ID")->AsInteger(), 1);

  // The data set's own handlers keep running and come back when the producer moves on.
  Integer Posts = 0;
  F.SL.SetDataSet(nullptr);
  F.DS->AfterPost = [&](TDataSet*) { ++Posts; };
  F.SL.SetDataSet(F.DS);
  F.DS->Edit();
  F.DS->Post();
  EXPECT_EQ(Posts, 1);
  TTestDataSet Other(&F.Owner);
  Other.FieldDefs()->Add("ID", ftInteger);
  Other.FieldDefs()->Add("PRICE", ftFloat);
  Other.AddRow({9, 7.25});
  Other.Open();
  F.SL.SetDataSet(&Other);
  EXPECT_EQ(F.Sum->SumValue, 72500);
  F.DS->Edit();
  F.DS->Post();
  EXPECT_EQ(Posts, 2);
  EXPECT_EQ(F.Sum->SumValue, 72500);
  F.SL.SetDataSet(nullptr);
  EXPECT_FALSE(Other.AfterPost);
}

// A seeded run of changes as a user makes them: values edited, erased and given, records appended (half of them
// with a quantity given as the record is made), deleted, and edits and inserts cancelled. After every step each
// total equals what the rows hold, by the test's own model of them. Run with the verification switch off (the
// running path alone) and on (its check must keep quiet and leave the cursor where it was).
TEST(SumListProducer, RunningTotalsEqualTheRowsThroughSeededChanges) {
  struct TRow {
    std::optional<Int64> Price;  // in units of 1/10000
    std::optional<Int64> Qty;
  };
  // Halves away from zero, as the averages are rounded.
  auto Average = [](Int64 Sum, Int64 N) -> Int64 {
    if (N == 0) return 0;
    const Int64 Q = Sum / N, R = Sum % N;
    return 2 * (R < 0 ? -R : R) >= N ? Q + (Sum < 0 ? -1 : 1) : Q;
  };
  const bool Was = Verifying();
  auto Back = ScopeGuard([Was] { SetVerifying(Was); });
  for (const bool Verify : {false, true}) {
    SetVerifying(Verify);
    TComponent Owner(nullptr);
    auto* DS = new TTestDataSet(&Owner);
    DS->FieldDefs()->Add("ID", ftInteger);
    DS->FieldDefs()->Add("PRICE", ftFloat);
    DS->FieldDefs()->Add("QTY", ftInteger);
    std::map<Integer, TRow> Model;
    std::mt19937 Rnd(7903);
    auto Pick = [&](Integer N) { return Integer(std::uniform_int_distribution<Integer>(0, N - 1)(Rnd)); };
    auto NewPrice = [&]() -> std::optional<Int64> {
      if (Pick(4) == 0) return std::nullopt;
      return Int64(std::uniform_int_distribution<Int64>(-50000000, 50000000)(Rnd));
    };
    auto NewQty = [&]() -> std::optional<Int64> {
      if (Pick(4) == 0) return std::nullopt;
      return Int64(Pick(2001) - 1000);
    };
    for (Integer Id = 1; Id <= 20; ++Id) {
      const TRow R{NewPrice(), NewQty()};
      Model[Id] = R;
      DS->AddRow({Id, R.Price ? Variant(double(*R.Price) / 10000) : Null(),
                  R.Qty ? Variant(Integer(*R.Qty)) : Null()});
    }
    DS->Open();
    TDBSumListProducer SL{nullptr};
    std::vector<std::pair<TGroupOperation, const char*>> Ops = {
        {goSum, "PRICE"}, {goAvg, "PRICE"}, {goCount, "PRICE"}, {goSum, "QTY"}, {goAvg, "QTY"}, {goCount, "QTY"},
        {goCount, ""}};
    for (const auto& [Op, Field] : Ops) {
      TDBSum* S = SL.SumCollection()->Add();
      S->SetGroupOperation(Op);
      S->SetFieldName(Field);
    }
    SL.SetDataSet(DS);
    bool GiveQty = false;
    DS->OnNewRecord = [&](TDataSet* D) {
      if (GiveQty) D->FieldByName("QTY")->SetAsInteger(1);
    };
    auto Put = [&](TField* F, const std::optional<Int64>& V, bool Money) {
      if (!V)
        F->Clear();
      else if (Money)
        F->SetAsFloat(double(*V) / 10000);
      else
        F->SetAsInteger(Integer(*V));
    };
    auto Expected = [&] {
      std::vector<Int64> E;
      for (auto Field : {&TRow::Price, &TRow::Qty}) {
        Int64 Sum = 0, N = 0;
        for (const auto& [Id, R] : Model)
          if (R.*Field) {
            Sum += *(R.*Field) * (Field == &TRow::Qty ? 10000 : 1);
            ++N;
          }
        E.insert(E.end(), {Sum, Average(Sum, N), N * 10000});
      }
      E.push_back(Int64(Model.size()) * 10000);
      return E;
    };
    auto Actual = [&] {
      std::vector<Int64> A;
      for (Integer I = 0; I < SL.SumCollection()->Count(); ++I) A.push_back(SL.SumCollection()->Items(I)->SumValue);
      return A;
    };
    Integer NextId = 21;
    for (Integer Step = 0; Step < 1500; ++Step) {
      String What;
      Integer Current = -1;  // the record the step leaves current
      const Integer Kind = Model.empty() ? 1 : Pick(8);
      if (Kind <= 2) {  // an edit of a record, or an edit cancelled
        auto It = std::next(Model.begin(), Pick(Integer(Model.size())));
        ASSERT_TRUE(DS->Locate("ID", Variant(It->first), TLocateOptions()));
        DS->Edit();
        TRow R = It->second;
        if (Pick(3) != 0) R.Price = NewPrice();
        if (Pick(3) != 0) R.Qty = NewQty();
        Put(DS->FieldByName("PRICE"), R.Price, true);
        Put(DS->FieldByName("QTY"), R.Qty, false);
        Current = It->first;
        if (Kind == 2) {
          DS->Cancel();
          What = "edit of " + IntToStr(It->first) + " cancelled";
        } else {
          DS->Post();
          It->second = R;
          What = "edit of " + IntToStr(It->first);
        }
      } else if (Kind <= 5) {  // a record appended, perhaps cancelled
        GiveQty = Pick(2) == 0;
        DS->Append();
        TRow R{std::nullopt, GiveQty ? std::optional<Int64>(1) : std::nullopt};
        DS->FieldByName("ID")->SetAsInteger(NextId);
        if (Pick(2) == 0) {
          R.Price = NewPrice();
          Put(DS->FieldByName("PRICE"), R.Price, true);
        }
        if (Pick(3) == 0) {
          R.Qty = NewQty();
          Put(DS->FieldByName("QTY"), R.Qty, false);
        }
        if (Kind == 5) {
          DS->Cancel();
          What = "insert cancelled";
        } else {
          DS->Post();
          Model[NextId] = R;
          Current = NextId;
          What = String("insert of ") + IntToStr(NextId) + (GiveQty ? " (quantity given as it was made)" : "");
          ++NextId;
        }
      } else {  // a record deleted
        auto It = std::next(Model.begin(), Pick(Integer(Model.size())));
        ASSERT_TRUE(DS->Locate("ID", Variant(It->first), TLocateOptions()));
        DS->Delete();
        What = "delete of " + IntToStr(It->first);
        Model.erase(It);
      }
      ASSERT_EQ(Actual(), Expected()) << "step " << Step << ": " << What.toStdString() << (Verify ? " (switch on)" : "");
      // With the switch on its check walks the rows: the record the step left current is current still.
      if (Current >= 0) {
        ASSERT_EQ(DS->FieldByName("ID")->AsInteger(), Current) << "step " << Step << ": " << What.toStdString();
      }
    }
  }
}

// The switch's check leaves the data set as it was: its own scroll handler hears of no row the check walks, and
// the record posted stays current.
TEST(SumListProducer, CheckOfTheRunningTotalsMovesNothingTheUserSees) {
  const bool Was = Verifying();
  auto Back = ScopeGuard([Was] { SetVerifying(Was); });
  std::vector<std::pair<Integer, Integer>> Seen;  // (scrolls heard, current ID) after the post, switch off then on
  for (const bool Verify : {false, true}) {
    SetVerifying(Verify);
    TComponent Owner(nullptr);
    auto* DS = new TTestDataSet(&Owner);
    DS->FieldDefs()->Add("ID", ftInteger);
    DS->FieldDefs()->Add("PRICE", ftFloat);
    for (Integer Id = 1; Id <= 5; ++Id) DS->AddRow({Id, 1.25 * Id});
    DS->Open();
    Integer Scrolls = 0;
    DS->AfterScroll = [&](TDataSet*) { ++Scrolls; };
    TDBSumListProducer SL{nullptr};
    SL.SumCollection()->Add()->SetFieldName("PRICE");
    SL.SetDataSet(DS);
    DS->Locate("ID", Variant(3), TLocateOptions());
    Scrolls = 0;
    DS->Edit();
    DS->FieldByName("PRICE")->SetAsFloat(10);
    DS->Post();
    Seen.emplace_back(Scrolls, DS->FieldByName("ID")->AsInteger());
    EXPECT_EQ(SL.SumCollection()->Items(0)->SumValue, 250000);
  }
  EXPECT_EQ(Seen[0], Seen[1]);
  EXPECT_EQ(Seen[1].second, 3);
}

// Under the switch a running total that no longer equals its rows ends the program at the change that left it,
// naming the path and the difference (here the totals are put wrong by hand, as a fault in the running path
// would leave them).
TEST(SumListProducerDeathTest, UnderTheSwitchARunningTotalThatLeftItsRowsEndsTheProgram) {
  struct TCase {
    const char* What;
    void (*Change)(SumListFixture&);
    const char* Message;
  };
  const TCase Cases[] = {
      {"post", [](SumListFixture& F) {
         F.Sum->SumValue += 1;
         F.DS->Edit();
         F.DS->Post();
       },
       "KEZ_VERIFY: TDBSumListProducer::DataSetAfterPost: sum 0 \\(goSum of PRICE\\) is 15001, the 2 rows shown make "
       "15000"},
      {"delete", [](SumListFixture& F) {
         F.Avg->FNotNullRecordCount += 1;
         F.DS->Last();
         F.DS->Delete();
       },
       "KEZ_VERIFY: TDBSumListProducer::DataSetAfterDelete: the average of price keeps 15000 over 2 values, the rows "
       "shown hold 15000 over 1"},
  };
  for (const TCase& C : Cases) {
    EXPECT_DEATH(
        {
          SetVerifying(true);
          SumListFixture F;
          C.Change(F);
        },
        C.Message)
        << C.What;
  }
}

}  // namespace
