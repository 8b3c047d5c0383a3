// The data-set contract over the ADO data sets on the test database: a read-only query and a table that
// writes its edits back (the fixture lives in a temporary table of the connection's session).
#include "tests/common/DataSetContract.h"
#include "tests/framework/ado/ADOTestSupport.h"

namespace {

TADOConnection* ConnectWithFixture(TComponent* Owner) {
  TADOConnection* C = adotest::Connect(Owner);
  QStringList SQL = DataSetContractSQL(QStringLiteral("contract_rows"));
  SQL[1].replace(QStringLiteral("create table"), QStringLiteral("create temp table"));
  adotest::Exec(C, SQL);
  return C;
}

void SortBy(TDataSet* DS, const String& Order) { static_cast<TCustomADODataSet*>(DS)->SetSort(Order); }

TDataSetContractParams QueryParams() {
  TDataSetContractParams P;
  P.Name = "ADOQuery";
  P.RequiresDatabase = true;
  P.FilterAlwaysCaseInsensitive = true;
  P.CanEdit = false;  // list queries never write back
  P.OpenFixture = [](TComponent* Owner) -> TDataSet* {
    TADOConnection* C = ConnectWithFixture(Owner);
    return adotest::OpenQuery(Owner, C,
                              QStringLiteral("select id, name, city, qty, born from contract_rows order by id"));
  };
  P.Sort = SortBy;
  return P;
}

TDataSetContractParams TableParams() {
  TDataSetContractParams P;
  P.Name = "ADOTable";
  P.RequiresDatabase = true;
  P.FilterAlwaysCaseInsensitive = true;
  P.OpenFixture = [](TComponent* Owner) -> TDataSet* {
    TADOConnection* C = ConnectWithFixture(Owner);
    auto* T = new TADOTable(Owner);
    T->SetConnection(C);
    T->SetTableName(QStringLiteral("contract_rows"));
    T->Open();
    return T;
  };
  P.Sort = SortBy;
  return P;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(ADO, DataSetContract, ::testing::Values(QueryParams(), TableParams()), DataSetContractName);
[[maybe_unused]] static const int ADODataSetContractAnchor = DataSetContractAnchor();
