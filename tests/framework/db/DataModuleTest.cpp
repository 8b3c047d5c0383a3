// Data modules read their layout: data sets with persistent fields, data sources, bound events, and
// data sets streamed as active open once their fields are in place.
#include <gtest/gtest.h>

#include "framework/db/DB.h"
#include "framework/rtl/Filer.h"
#include "tests/common/LayoutText.h"
#include "tests/common/TestDataSet.h"

namespace {

class TTestModule : public TDataModule {
  DECLARE_CLASS(TTestModule, TDataModule)
 public:
  using TDataModule::TDataModule;
  TTestDataSet* workers = nullptr;
  TIntegerField* workersid = nullptr;
  TWideStringField* workerss_caption = nullptr;
  TIntegerField* workerscalc = nullptr;
  TDataSource* dsWorkers = nullptr;
  int Created = 0;
  int Calculated = 0;
  void DataModuleCreate(TObject*) { ++Created; }
  void workersCalcFields(TDataSet* DataSet) {
    ++Calculated;
    DataSet->FieldByName("calc")->SetAsInteger(DataSet->FieldByName("id")->AsInteger() * 10);
  }
};

IMPLEMENT_CLASS(TTestModule, TDataModule)

PUBLISHED_BEGIN(TTestModule)
PUBLISH_COMPONENT(workers);
PUBLISH_COMPONENT(workersid);
PUBLISH_COMPONENT(workerss_caption);
PUBLISH_COMPONENT(workerscalc);
PUBLISH_COMPONENT(dsWorkers);
PUBLISH_METHOD(DataModuleCreate);
PUBLISH_METHOD(workersCalcFields);
PUBLISHED_END

const char* const Layout = R"(object TestModule: TTestModule
  OldCreateOrder = False
  OnCreate = DataModuleCreate
  Height = 200
  Width = 300
  object workers: TTestDataSet
    OnCalcFields = workersCalcFields
    Active = True
    object workersid: TIntegerField
      FieldName = 'id'
    end
    object workerss_caption: TWideStringField
      DisplayLabel = 'ФИО'
      DisplayWidth = 30
      FieldName = 's_caption'
      Size = 254
    end
    object workerscalc: TIntegerField
      FieldKind = fkCalculated
      FieldName = 'calc'
    end
  end
  object dsWorkers: TDataSource
    DataSet = workers
  end
end
)";

}  // namespace

TEST(DataModule, ReadsFieldsSourcesAndEventsThenOpens) {
  RegisterLayoutResource("TTestModule", QByteArray(Layout));
  TTestModule* M = NewObject<TTestModule>(nullptr);
  UnregisterLayoutResource("TTestModule");
  ASSERT_NE(M->workers, nullptr);
  EXPECT_EQ(M->Created, 1);
  EXPECT_EQ(M->Name(), "TestModule");
  EXPECT_EQ(TDataModule::FindDataModule("testmodule"), M);

  // Streamed Active opened the data set after its fields were read.
  EXPECT_TRUE(M->workers->Active());
  // Loading is over for the data set and its fields: what they do only outside loading (a changed command
  // text read for its parameters, changed definitions told) works again.
  EXPECT_FALSE(M->workers->ComponentState().Contains(csLoading));
  EXPECT_FALSE(M->workersid->ComponentState().Contains(csLoading));
  EXPECT_FALSE(M->workers->DefaultFields());
  ASSERT_EQ(M->workers->FieldCount(), 3);
  EXPECT_EQ(M->workers->Fields()->Fields(0), M->workersid);
  EXPECT_EQ(M->workersid->DataSet(), M->workers);
  EXPECT_EQ(M->workersid->Owner(), M);
  EXPECT_EQ(M->workerss_caption->DisplayLabel(), "ФИО");
  EXPECT_EQ(M->workerss_caption->DisplayWidth(), 30);
  EXPECT_EQ(M->workerss_caption->Size(), 254);
  EXPECT_EQ(M->workerscalc->FieldKind(), fkCalculated);
  EXPECT_EQ(M->dsWorkers->DataSet(), M->workers);
  EXPECT_EQ(M->dsWorkers->State(), dsBrowse);

  // The bound calculation works once rows arrive.
  M->workers->Close();
  M->workers->AddRow({7, String("Иванов")});
  M->workers->Open();
  EXPECT_EQ(M->workerscalc->AsInteger(), 70);
  EXPECT_GT(M->Calculated, 0);

  // Writing the module gives the fields as children of their data set.
  const String Written = LayoutText(M);
  EXPECT_TRUE(Written.contains("object workersid: TIntegerField")) << Written.toStdString();
  EXPECT_TRUE(Written.contains("OnCalcFields = workersCalcFields")) << Written.toStdString();
  EXPECT_LT(Written.indexOf("object workers: TTestDataSet"), Written.indexOf("object workersid"));

  delete M;
  EXPECT_EQ(TDataModule::FindDataModule("TestModule"), nullptr);
}

// Aggregate fields are written inside their data set like its other fields, those of the written root only,
// and read back onto it.
TEST(DataModule, AggregateFieldsAreWrittenWithTheirDataSet) {
  TTestModule* M = NewObject<TTestModule>(nullptr, 0);
  auto* Orders = new TTestDataSet(M);
  Orders->SetName("orders");
  auto* Id = new TIntegerField(M);
  Id->SetName("ordersid");
  Id->SetFieldName("id");
  Id->SetDataSet(Orders);
  auto* Total = new TAggregateField(M);
  Total->SetName("ordersTotal");
  Total->SetFieldName("total");
  Total->SetExpression("SUM(qty)");
  Total->SetDataSet(Orders);
  TComponent Other(nullptr);
  auto* Foreign = new TAggregateField(&Other);
  Foreign->SetName("foreignTotal");
  Foreign->SetFieldName("foreign");
  Foreign->SetDataSet(Orders);

  const String Written = LayoutText(M);
  const auto At = [&Written](const char* Text) { return Written.indexOf(QString::fromUtf8(Text)); };
  // Nested: one level deeper than the data set.
  EXPECT_GT(At("\n  object orders: TTestDataSet"), 0) << Written.toStdString();
  EXPECT_GT(At("\n    object ordersid: TIntegerField"), At("object orders:")) << Written.toStdString();
  EXPECT_GT(At("\n    object ordersTotal: TAggregateField"), At("object orders:")) << Written.toStdString();
  EXPECT_GT(At("Expression = 'SUM(qty)'"), At("object ordersTotal")) << Written.toStdString();
  EXPECT_LT(At("foreignTotal"), 0) << Written.toStdString();
  delete Foreign;
  delete M;
}

TEST(DataModule, MissingLayoutIsAnError) {
  EXPECT_THROW(delete NewObject<TTestModule>(nullptr), EResNotFound);
  TTestModule* Bare = NewObject<TTestModule>(nullptr, 0);  // without the layout
  EXPECT_EQ(Bare->workers, nullptr);
  delete Bare;
}
