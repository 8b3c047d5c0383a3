// An in-memory data set for tests: rows given as Variant lists are loaded at every open.
#pragma once

#include <initializer_list>
#include <vector>

#include "framework/db/DBRecordStore.h"

class TTestDataSet : public TCustomClientDataSetStore {
  DECLARE_CLASS(TTestDataSet, TCustomClientDataSetStore)
 public:
  explicit TTestDataSet(TComponent* AOwner = nullptr);
  ~TTestDataSet() override;

  // Values by field-definition position.
  std::vector<std::vector<Variant>> Rows;
  void AddRow(std::initializer_list<Variant> Values) { Rows.emplace_back(Values); }

 protected:
  void InternalLoadRecords() override;
};

// The contract fixture as a TTestDataSet (open), owned by Owner.
TTestDataSet* NewContractTestDataSet(TComponent* Owner);

// The integer Field of every record of DS from the first to the last (through First and Next).
std::vector<int> RecordIds(TDataSet* DS, const char* Field = "id");
