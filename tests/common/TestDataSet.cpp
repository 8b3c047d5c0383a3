/*
 * Feeds the lists in Rows to the client data set's store, in order, through InternalLoadRecords.
 * One helper builds an open set from the contract fixture, the other reads a field by walking a
 * data set.
 */
#include "tests/common/TestDataSet.h"

#include "tests/common/DataSetContract.h"

IMPLEMENT_CLASS(TTestDataSet, TCustomClientDataSetStore)

TTestDataSet::TTestDataSet(TComponent* AOwner) : TCustomClientDataSetStore(AOwner) {}

TTestDataSet::~TTestDataSet() {
  // Closing happens here because Rows and this class's overrides are gone once the base destructor
  // runs.
  Destroying();
  Close();
}

void TTestDataSet::InternalLoadRecords() {
  for (const auto& Row : Rows) StoreAppendRow(Row);
}

PUBLISHED_BEGIN(TTestDataSet)
  PublishDataSetProperties(P);
  P.Property("MasterSource", &TTestDataSet::MasterSource, &TTestDataSet::SetMasterSource);
  P.Property("MasterFields", &TTestDataSet::MasterFields, &TTestDataSet::SetMasterFields);
  P.Property("IndexFieldNames", &TTestDataSet::IndexFieldNames, &TTestDataSet::SetIndexFieldNames);
  P.Property("ReadOnly", &TTestDataSet::ReadOnly, &TTestDataSet::SetReadOnly).Default(false);
  PublishDataSetActive(P);
PUBLISHED_END

std::vector<int> RecordIds(TDataSet* DS, const char* Field) {
  // The walk moves DS's own cursor and leaves it at Eof.
  std::vector<int> Result;
  for (DS->First(); !DS->Eof(); DS->Next()) Result.push_back(DS->FieldByName(Field)->AsInteger());
  return Result;
}

TTestDataSet* NewContractTestDataSet(TComponent* Owner) {
  auto* DS = new TTestDataSet(Owner);
  DataSetContractFieldDefs(DS->FieldDefs());
  // Rows must be filled before Open, which loads them.
  DS->Rows = DataSetContractRows();
  DS->Open();
  return DS;
}
