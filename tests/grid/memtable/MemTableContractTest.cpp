// The data-set contract over the memory table: sorting through SortOrder, filter text and editing.
#include "grid/memtable/MemTableEh.h"
#include "tests/common/DataSetContract.h"

namespace {
TDataSetContractParams MemTableParams() {
  TDataSetContractParams P;
  P.Name = "MemTable";
  P.OpenFixture = [](TComponent* Owner) -> TDataSet* {
    auto* T = new TMemTableEh(Owner);
    DataSetContractFieldDefs(T->FieldDefs());
    T->CreateDataSet();
    for (const auto& Row : DataSetContractRows()) {
      T->Append();
      // Values go in by position, so each row must follow the order of the field definitions; a
      // shorter row leaves its trailing fields Null.
      for (size_t I = 0; I < Row.size(); ++I) T->Fields()->Fields(Integer(I))->SetAsVariant(Row[I]);
      T->Post();
    }
    T->First();
    return T;
  };
  // The cast holds only for a data set made by OpenFixture above, which creates a TMemTableEh.
  P.Sort = [](TDataSet* DS, const String& Order) { static_cast<TMemTableEh*>(DS)->SetSortOrder(Order); };
  return P;
}
}  // namespace

DATASET_CONTRACT_TESTS(MemTable, MemTableParams());
