// The sum list producer over an in-memory data set: running sums, averages and counts through edit, insert,
// post and delete; filter changes; external recalculation; virtual records; handing the data set's events
// back when the data set is replaced.
#include <gtest/gtest.h>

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

}  // namespace
