// Calculated and lookup fields: computed per record, refreshed while editing, cached lookups, and the
// checks made when the data set opens.
#include <gtest/gtest.h>

#include "framework/db/DB.h"
#include "tests/common/TestDataSet.h"
#include "tests/common/TestTools.h"

namespace {

String ErrorOf(const std::function<void()>& F) { return TestTools::MessageOf(F); }

// Orders with persistent fields: data fields id, customer_id, qty, price; calculated total; lookup customer.
class CalcLookupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Customers = new TTestDataSet(&Owner);
    Customers->SetName("Customers");
    Customers->FieldDefs()->Add("id", ftInteger);
    Customers->FieldDefs()->Add("name", ftWideString, 30);
    Customers->AddRow({10, String("Иванов")});
    Customers->AddRow({20, String("Петров")});
    Customers->Open();

    Orders = new TTestDataSet(&Owner);
    Orders->SetName("Orders");
    AddField<TIntegerField>("id");
    AddField<TIntegerField>("customer_id");
    AddField<TFloatField>("qty");
    AddField<TFloatField>("price");
    Total = AddField<TFloatField>("total");
    Total->SetFieldKind(fkCalculated);
    Customer = AddField<TWideStringField>("customer");
    Customer->SetFieldKind(fkLookup);
    Customer->SetLookupDataSet(Customers);
    Customer->SetKeyFields("customer_id");
    Customer->SetLookupKeyFields("id");
    Customer->SetLookupResultField("name");
    Orders->OnCalcFields = [this](TDataSet* DS) {
      ++CalcRuns;
      Total->SetAsFloat(DS->FieldByName("qty")->AsFloat() * DS->FieldByName("price")->AsFloat());
    };
    Orders->AddRow({1, 10, 2.0, 5.5});
    Orders->AddRow({2, 20, 3.0, 1.0});
    Orders->AddRow({3, 99, 1.0, 1.0});
    Orders->AddRow({4, Null(), 1.0, 2.0});
  }

  template <class F>
  F* AddField(const char* Name) {
    auto* Field = new F(&Owner);
    Field->SetFieldName(Name);
    Field->SetDataSet(Orders);
    return Field;
  }

  TComponent Owner{nullptr};
  TTestDataSet* Customers = nullptr;
  TTestDataSet* Orders = nullptr;
  TFloatField* Total = nullptr;
  TWideStringField* Customer = nullptr;
  int CalcRuns = 0;
};

}  // namespace

// Starting an edit computes the record's calculated and looked-up values afresh: a customer renamed since the
// record was read shows under the new name in the record being edited.
TEST_F(CalcLookupTest, AnEditComputesTheRecordsLookedUpValuesAfresh) {
  Orders->Open();
  EXPECT_EQ(Customer->AsString(), QStringLiteral("Иванов"));
  Customers->First();
  Customers->Edit();
  Customers->FieldByName("name")->SetAsString(QStringLiteral("Иванова-Петрова"));
  Customers->Post();
  Orders->Edit();
  EXPECT_EQ(Customer->AsString(), QStringLiteral("Иванова-Петрова"));
  Orders->Cancel();
}

TEST_F(CalcLookupTest, ValuesComeFromOnCalcFieldsAndTheLookupDataSet) {
  Orders->Open();
  EXPECT_FALSE(Orders->DefaultFields());
  EXPECT_EQ(Orders->FieldDefs()->Count(), 4);  // data fields only
  EXPECT_EQ(Total->FieldNo(), -1);
  EXPECT_FALSE(Total->CanModify());
  EXPECT_FALSE(Customer->CanModify());

  std::vector<std::pair<double, String>> Seen;
  for (Orders->First(); !Orders->Eof(); Orders->Next()) Seen.emplace_back(Total->AsFloat(), Customer->AsString());
  const std::vector<std::pair<double, String>> Expected = {
      {11.0, "Иванов"}, {3.0, "Петров"}, {1.0, String()}, {2.0, String()}};
  EXPECT_EQ(Seen, Expected);
  EXPECT_TRUE(Orders->Locate("customer_id", 99, {}));
  EXPECT_TRUE(Customer->IsNull());

  // Calculated fields take part in searching and filtering like any other.
  EXPECT_TRUE(Orders->Locate("customer", String("петров"), {loCaseInsensitive}));
  EXPECT_EQ(Orders->FieldByName("id")->AsInteger(), 2);
  Orders->SetOnFilterRecord([this](TDataSet*, bool& Accept) { Accept = Total->AsFloat() > 2.5; });
  Orders->SetFiltered(true);
  EXPECT_EQ(Orders->RecordCount(), 2);
  Orders->SetFiltered(false);
}

TEST_F(CalcLookupTest, EditingRecalculates) {
  Orders->Open();
  Orders->Edit();
  Orders->FieldByName("qty")->SetAsFloat(10);
  EXPECT_DOUBLE_EQ(Total->AsFloat(), 55.0);  // AutoCalcFields: at once
  Orders->FieldByName("customer_id")->SetAsInteger(20);
  EXPECT_EQ(Customer->AsString(), "Петров");
  Orders->Post();
  EXPECT_DOUBLE_EQ(Total->AsFloat(), 55.0);

  Orders->SetAutoCalcFields(false);
  Orders->Edit();
  Orders->FieldByName("qty")->SetAsFloat(1);
  EXPECT_DOUBLE_EQ(Total->AsFloat(), 55.0);  // not before the record is read again
  Orders->Post();
  EXPECT_DOUBLE_EQ(Total->AsFloat(), 5.5);

  // Calculated values are written only while calculating.
  EXPECT_EQ(ErrorOf([&] { Total->SetAsFloat(1); }), "Orders: Dataset not in edit or insert mode");
}

TEST_F(CalcLookupTest, LookupCacheServesFromTheList) {
  Customer->SetLookupCache(true);
  Orders->Open();
  EXPECT_EQ(Customer->LookupList()->Count(), 2);
  EXPECT_EQ(Customer->AsString(), "Иванов");
  // The cache does not see later changes of the lookup data set until it is refreshed.
  Customers->First();
  Customers->Edit();
  Customers->FieldByName("name")->SetAsString("Иванова");
  Customers->Post();
  Orders->Refresh();
  EXPECT_EQ(Customer->AsString(), "Иванов");
  Customer->RefreshLookupList();
  Orders->Refresh();
  EXPECT_EQ(Customer->AsString(), "Иванова");
  EXPECT_EQ(Customers->FieldByName("name")->AsString(), "Иванова");  // the lookup set keeps its record
}

TEST_F(CalcLookupTest, OpeningChecksLookupDefinitions) {
  Customer->SetLookupResultField("");
  EXPECT_EQ(ErrorOf([&] { Orders->Open(); }), "Lookup information for field 'customer' is incomplete");
  EXPECT_FALSE(Orders->Active());
  Customer->SetLookupResultField("surname");
  EXPECT_EQ(ErrorOf([&] { Orders->Open(); }), "Customers: Field 'surname' not found");
  Customer->SetLookupResultField("name");
  Customer->SetKeyFields("nope");
  EXPECT_EQ(ErrorOf([&] { Orders->Open(); }), "Orders: Field 'nope' not found");
  Customer->SetKeyFields("customer_id");
  EXPECT_EQ(ErrorOf([&] { Customer->SetLookupDataSet(Orders); }), "Circular datalinks are not allowed");
  Customers->Close();
  Orders->Open();  // binding opens the lookup data set
  EXPECT_TRUE(Customers->Active());
  EXPECT_EQ(Customer->AsString(), "Иванов");
}

TEST_F(CalcLookupTest, FreedLookupDataSetIsForgotten) {
  delete Customers;
  EXPECT_EQ(Customer->LookupDataSet(), nullptr);
  EXPECT_EQ(ErrorOf([&] { Orders->Open(); }), "Lookup information for field 'customer' is incomplete");
}

// A lookup by two key fields reads the same values with the cache as without it: a key pair matches only
// when both of its parts do.
TEST(CalcLookupByTwoKeys, CachedAndUncachedReadTheSame) {
  TComponent Owner(nullptr);
  auto* Prices = new TTestDataSet(&Owner);
  Prices->SetName("Prices");
  Prices->FieldDefs()->Add("kind", ftWideString, 10);
  Prices->FieldDefs()->Add("size", ftInteger);
  Prices->FieldDefs()->Add("price", ftFloat);
  Prices->AddRow({String("болт"), 8, 1.5});
  Prices->AddRow({String("болт"), 10, 2.25});
  Prices->AddRow({String("гайка"), 8, 0.5});
  Prices->Open();

  auto* Items = new TTestDataSet(&Owner);
  Items->SetName("Items");
  for (const char* Name : {"kind", "size"}) {
    TField* F = std::string(Name) == "kind" ? static_cast<TField*>(new TWideStringField(&Owner))
                                            : static_cast<TField*>(new TIntegerField(&Owner));
    F->SetFieldName(Name);
    F->SetDataSet(Items);
  }
  auto* Price = new TFloatField(&Owner);
  Price->SetFieldName("price");
  Price->SetFieldKind(fkLookup);
  Price->SetLookupDataSet(Prices);
  Price->SetKeyFields("kind;size");
  Price->SetLookupKeyFields("kind;size");
  Price->SetLookupResultField("price");
  Price->SetDataSet(Items);
  Items->AddRow({String("болт"), 10});
  Items->AddRow({String("гайка"), 8});
  Items->AddRow({String("гайка"), 10});  // each part is somebody's key, the pair is nobody's
  Items->AddRow({String("болт"), 8});

  auto Read = [&] {
    String S;
    for (Items->First(); !Items->Eof(); Items->Next()) S += (Price->IsNull() ? "-" : Price->AsString()) + ";";
    return S;
  };
  for (bool Cached : {false, true}) {
    SCOPED_TRACE(Cached ? "cached" : "looked up");
    Items->Close();
    Price->SetLookupCache(Cached);
    Items->Open();
    EXPECT_EQ(Read(), String::fromUtf8("2,25;0,5;-;1,5;"));
  }
}
