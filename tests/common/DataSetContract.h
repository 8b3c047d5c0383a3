// A reusable GoogleTest contract for TDataSet descendants: any data set that can serve the fixture below
// runs the same checks (navigation, bookmarks, Locate/Lookup, sorting, filters, NULLs, field texts in the
// Russian format, editing and the data events its links see).
//
// An instantiation needs a factory that returns an OPEN data set over the fixture rows in id order, owned
// by the given component:
//
//   static TDataSetContractParams MyParams() {
//     TDataSetContractParams P;
//     P.Name = "MemTable";
//     P.OpenFixture = [](TComponent* Owner) -> TDataSet* { ... build, fill, open ...; return DS; };
//     P.Sort = [](TDataSet* DS, const String& Order) { static_cast<TMyDataSet*>(DS)->SetSortOrder(Order); };
//     return P;
//   }
//   DATASET_CONTRACT_TESTS(MemTable, MyParams());
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/db/DB.h"

// The fixture: columns id (integer), name (text, up to 40), city (text, up to 40), qty (number with two
// decimal places), born (date).
//   id  name      city    qty     born
//   1   Иванов    Москва  10.5    2024-01-15
//   2   Петров    Тверь   NULL    2023-12-31
//   3   иванова   Москва  7.25    NULL
//   4   Сидоров   Тверь   100     2024-02-29
//   5   Smith     NULL    0.5     2024-03-01
//   6   Ёлкин     Москва  -3.75   2000-06-01
std::vector<std::vector<Variant>> DataSetContractRows();
// The same structure as field definitions (ftInteger, ftWideString 40, ftWideString 40, ftFloat, ftDate).
void DataSetContractFieldDefs(TFieldDefs* Defs);
// SQL that creates and fills the fixture as a table (numeric(10,2) for qty, date for born).
QStringList DataSetContractSQL(const String& TableName);

struct TDataSetContractParams {
  std::string Name;
  // An open data set over the fixture, rows in id order, owned by Owner.
  std::function<TDataSet*(TComponent* Owner)> OpenFixture;
  // Orders the open data set by "field [DESC]; ..." (empty function: the data set does not sort).
  std::function<void(TDataSet* DataSet, const String& Order)> Sort;
  // Editing (Edit/Insert/Append/Post/Delete) works on this data set.
  bool CanEdit = true;
  // Filter text is evaluated by this data set.
  bool FilterText = true;
  // Its filter compares texts without regard to case whatever FilterOptions say (the ADO client cursor).
  bool FilterAlwaysCaseInsensitive = false;
  // The tests skip without the test database.
  bool RequiresDatabase = false;
};

inline void PrintTo(const TDataSetContractParams& Params, std::ostream* Out) { *Out << Params.Name; }

class DataSetContract : public ::testing::TestWithParam<TDataSetContractParams> {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Ids of the records from the first to the last, through First/Next.
  std::vector<int> Ids();
  int CurrentId();
  TComponent* Owner = nullptr;
  TDataSet* DS = nullptr;
};

std::string DataSetContractName(const ::testing::TestParamInfo<TDataSetContractParams>& Info);
// Keeps the contract's tests linked into the test program that instantiates them.
int DataSetContractAnchor();

#define DATASET_CONTRACT_TESTS(Prefix, ParamsExpr)                                                       \
  INSTANTIATE_TEST_SUITE_P(Prefix, DataSetContract, ::testing::Values(ParamsExpr), DataSetContractName); \
  [[maybe_unused]] static const int Prefix##DataSetContractAnchor = DataSetContractAnchor()
