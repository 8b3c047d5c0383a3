// The data-set contract over the in-memory record store.
#include "tests/common/DataSetContract.h"
#include "tests/common/TestDataSet.h"

namespace {
TDataSetContractParams StoreParams() {
  TDataSetContractParams P;
  P.Name = "RecordStore";
  P.OpenFixture = [](TComponent* Owner) -> TDataSet* { return NewContractTestDataSet(Owner); };
  // The cast is unchecked, so Sort may only be given data sets that OpenFixture made.
  P.Sort = [](TDataSet* DS, const String& Order) { static_cast<TTestDataSet*>(DS)->SetSortOrder(Order); };
  return P;
}
}  // namespace

DATASET_CONTRACT_TESTS(RecordStore, StoreParams());

TEST(DataSetContractFixture, SqlFormOfTheRows) {
  const QStringList SQL = DataSetContractSQL("fx");
  // Two statements come before the rows, so in the lines checked below the row with id n stands at
  // index n + 1: id 5 is SQL[6].
  ASSERT_EQ(SQL.size(), 8);
  EXPECT_EQ(SQL[2], "insert into fx values (1, 'Иванов', 'Москва', 10.5, '2024-01-15')");
  EXPECT_EQ(SQL[3], "insert into fx values (2, 'Петров', 'Тверь', null, '2023-12-31')");
  EXPECT_EQ(SQL[6], "insert into fx values (5, 'Smith', null, 0.5, '2024-03-01')");
}
