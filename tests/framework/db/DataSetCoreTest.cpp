// The data set core over the record store: controls hear of a data set that went empty, calculated values pass
// their fields' OnValidate, the current record copied into a buffer of the caller's, and the hook a data set
// prepares a new record in.
#include <gtest/gtest.h>

#include <functional>

#include "framework/db/DB.h"
#include "tests/common/TestDataSet.h"

namespace {

// Gives a test the record buffers of the data set itself.
class TBufferedDataSet : public TTestDataSet {
 public:
  using TTestDataSet::TTestDataSet;
  using TTestDataSet::AllocRecordBuffer;
  using TTestDataSet::FreeRecordBuffer;
  using TTestDataSet::GetBookmarkData;
};

// Counts the record buffers it holds.
class TCountingDataSet : public TTestDataSet {
 public:
  using TTestDataSet::TTestDataSet;
  int Held = 0;

 protected:
  TRecBuf AllocRecordBuffer() override {
    ++Held;
    return TTestDataSet::AllocRecordBuffer();
  }
  void FreeRecordBuffer(TRecBuf& Buffer) override {
    --Held;
    TTestDataSet::FreeRecordBuffer(Buffer);
  }
};

// Tells of each new record the data set makes room for, and whether it goes at the end.
class TInsertHookDataSet : public TTestDataSet {
 public:
  using TTestDataSet::TTestDataSet;
  std::vector<bool> AtEnd;

 protected:
  void InternalInsert() override {
    AtEnd.push_back(GetBookmarkFlag(ActiveBuffer()) == bfEOF);
    TTestDataSet::InternalInsert();
  }
};

}  // namespace

// A control bound to a field shows what the data set holds: when the last visible record goes, by a delete or
// by an edit that takes it out of the filter, the control is told and shows nothing.
TEST(DataSetCore, ControlsHearThatTheLastRecordWent) {
  struct TCase {
    const char* Name;
    std::function<void(TDataSet*)> Act;
  };
  const TCase Cases[] = {
      {"delete", [](TDataSet* DS) { DS->Delete(); }},
      {"edited out of the filter",
       [](TDataSet* DS) {
         DS->Edit();
         DS->FieldByName("id")->SetAsInteger(-1);
         DS->Post();
       }},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TTestDataSet DS;
    DS.FieldDefs()->Add("id", ftInteger);
    DS.FieldDefs()->Add("name", ftWideString, 20);
    DS.AddRow({1, String("Ёлкин")});
    DS.SetOnFilterRecord([](TDataSet* D, bool& Accept) { Accept = D->FieldByName("id")->AsInteger() > 0; });
    DS.SetFiltered(true);
    DS.Open();
    TDataSource Source(nullptr);
    Source.SetDataSet(&DS);
    TFieldDataLink Link;
    String Shown;
    int Told = 0;
    Link.OnDataChange = [&](TObject*) {
      ++Told;
      Shown = Link.Field() ? Link.Field()->AsString() : String("?");
    };
    Link.SetFieldName("name");
    Link.SetDataSource(&Source);
    ASSERT_EQ(Shown, "Ёлкин");
    Told = 0;

    C.Act(&DS);
    EXPECT_TRUE(DS.IsEmpty());
    EXPECT_GT(Told, 0);
    EXPECT_EQ(Shown, "");
    Link.SetDataSource(nullptr);
  }
}

// OnValidate of a calculated field sees every value the calculation gives it, as the field reads it.
TEST(DataSetCore, CalculatedValuesPassOnValidate) {
  TComponent Owner(nullptr);
  auto* DS = new TTestDataSet(&Owner);
  DS->FieldDefs()->Add("id", ftInteger);
  auto* Id = new TIntegerField(&Owner);
  Id->SetFieldName("id");
  Id->SetDataSet(DS);
  auto* Calc = new TIntegerField(&Owner);
  Calc->SetFieldName("tenfold");
  Calc->SetFieldKind(fkCalculated);
  Calc->SetDataSet(DS);
  DS->AddRow({1});
  DS->AddRow({2});
  DS->OnCalcFields = [](TDataSet* D) {
    D->FieldByName("tenfold")->SetAsInteger(D->FieldByName("id")->AsInteger() * 10);
  };
  std::vector<int> Seen;
  Calc->OnValidate = [&Seen](TField* F) { Seen.push_back(F->AsInteger()); };
  DS->Open();
  EXPECT_EQ(Calc->AsInteger(), 10);
  ASSERT_FALSE(Seen.empty());
  EXPECT_EQ(Seen.front(), 10);
  DS->Next();
  EXPECT_EQ(Calc->AsInteger(), 20);
  EXPECT_EQ(Seen.back(), 20);
}

// GetCurrentRecord copies the current record of a browsing, non-empty data set into a buffer of the caller's
// (the copy stands for the same row), and declines otherwise.
TEST(DataSetCore, CurrentRecordCopiedIntoACallersBuffer) {
  TBufferedDataSet DS;
  DS.FieldDefs()->Add("id", ftInteger);
  DS.AddRow({1});
  DS.AddRow({2});
  DS.Open();
  const TRecBuf Buffer = DS.AllocRecordBuffer();
  DS.Next();
  ASSERT_TRUE(DS.GetCurrentRecord(Buffer));
  TBookmark Copied;
  DS.GetBookmarkData(Buffer, Copied);
  EXPECT_EQ(Copied, DS.GetBookmark());
  DS.First();
  EXPECT_NE(Copied, DS.GetBookmark());

  EXPECT_FALSE(DS.GetCurrentRecord(0));
  DS.Edit();
  EXPECT_FALSE(DS.GetCurrentRecord(Buffer));
  DS.Cancel();
  DS.EmptyDataSet();
  EXPECT_FALSE(DS.GetCurrentRecord(Buffer));
  TRecBuf B = Buffer;
  DS.FreeRecordBuffer(B);
}

// Insert and Append (also AppendRecord) each let the data set prepare the new record once, an appended one
// marked by its place at the end.
TEST(DataSetCore, InsertAndAppendLetTheDataSetPrepareTheNewRecord) {
  TInsertHookDataSet DS;
  DS.FieldDefs()->Add("id", ftInteger);
  DS.AddRow({1});
  DS.AddRow({2});
  DS.Open();
  DS.Append();
  EXPECT_EQ(DS.AtEnd, std::vector<bool>{true});
  DS.Cancel();
  DS.Insert();
  EXPECT_EQ(DS.AtEnd, (std::vector<bool>{true, false}));
  DS.Cancel();
  DS.AppendRecord({3});
  EXPECT_EQ(DS.AtEnd, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(RecordIds(&DS), (std::vector<int>{1, 2, 3}));
}

// A closed data set holds no record buffers: the next open makes them for the record it then has (another query
// reopened in the same data set may have wider records than the buffers of the last).
TEST(DataSetCore, AClosedDataSetHoldsNoRecordBuffers) {
  TCountingDataSet DS;
  DS.FieldDefs()->Add("id", ftInteger);
  for (int I = 1; I <= 30; ++I) DS.AddRow({I});
  DS.Open();
  EXPECT_GT(DS.Held, 0);
  DS.Close();
  EXPECT_EQ(DS.Held, 0);
  DS.FieldDefs()->Clear();
  DS.FieldDefs()->Add("id", ftInteger);
  DS.FieldDefs()->Add("s_caption", ftWideString, 200);
  DS.Rows.clear();
  for (int I = 1; I <= 30; ++I) DS.AddRow({I, QStringLiteral("Заказ № %1 — Ёлкин").arg(I)});
  DS.Open();
  for (DS.First(); !DS.Eof(); DS.Next())
    EXPECT_EQ(DS.FieldByName("s_caption")->AsString(), QStringLiteral("Заказ № %1 — Ёлкин").arg(DS.RecNo()));
  DS.Close();
  EXPECT_EQ(DS.Held, 0);
}
