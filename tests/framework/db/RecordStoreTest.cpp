// The in-memory record store: master/detail, sort texts, filter failures, FindFirst/FindNext, persistent
// fields against the definitions, row identity behind bookmarks and record numbers out of range.
#include <gtest/gtest.h>

#include "framework/db/DB.h"
#include "tests/common/TestDataSet.h"
#include "tests/common/TestTools.h"

namespace {

String ErrorOf(const std::function<void()>& F) { return TestTools::MessageOf(F); }

std::vector<int> Ids(TDataSet* DS, const char* Field = "id") { return RecordIds(DS, Field); }

void Fill(TTestDataSet* DS, std::initializer_list<std::vector<Variant>> Rows) {
  DS->Rows.assign(Rows.begin(), Rows.end());
}

// Opens Master and Detail, the detail's master_id following the master's id through Source.
void OpenAsDetail(TTestDataSet& Master, TDataSource& Source, TTestDataSet& Detail) {
  Source.SetDataSet(&Master);
  Master.Open();
  Detail.SetMasterSource(&Source);
  Detail.SetMasterFields("id");
  Detail.SetDetailFields("master_id");
  Detail.Open();
}

}  // namespace

TEST(RecordStore, DetailFollowsTheMastersCurrentRecord) {
  TTestDataSet Master, Detail;
  Master.FieldDefs()->Add("id", ftInteger);
  Fill(&Master, {{1}, {2}, {3}});
  Detail.FieldDefs()->Add("line", ftInteger);
  Detail.FieldDefs()->Add("master_id", ftInteger);
  Fill(&Detail, {{10, 1}, {11, 2}, {12, 1}, {13, Null()}});
  TDataSource MasterSource(nullptr);
  OpenAsDetail(Master, MasterSource, Detail);

  EXPECT_EQ(Ids(&Detail, "line"), (std::vector<int>{10, 12}));
  Master.Next();
  EXPECT_EQ(Ids(&Detail, "line"), (std::vector<int>{11}));
  Master.Next();
  EXPECT_TRUE(Detail.IsEmpty());

  // A new detail record takes the master's key.
  Master.First();
  Detail.Append();
  Detail.FieldByName("line")->SetAsInteger(14);
  EXPECT_EQ(Detail.FieldByName("master_id")->AsInteger(), 1);
  Detail.Post();
  EXPECT_EQ(Ids(&Detail, "line"), (std::vector<int>{10, 12, 14}));

  // Without a master every row shows; an empty master shows none.
  Detail.SetMasterSource(nullptr);
  EXPECT_EQ(Detail.RecordCount(), 5);
  Detail.SetMasterSource(&MasterSource);
  Master.SetOnFilterRecord([](TDataSet*, bool& Accept) { Accept = false; });
  Master.SetFiltered(true);
  EXPECT_TRUE(Master.IsEmpty());
  EXPECT_TRUE(Detail.IsEmpty());
  Detail.SetMasterSource(nullptr);
}

TEST(RecordStore, SortTextsAndTheirErrors) {
  TTestDataSet DS;
  DS.FieldDefs()->Add("id", ftInteger);
  DS.FieldDefs()->Add("grp", ftWideString, 10);
  DS.FieldDefs()->Add("n", ftFloat);
  Fill(&DS, {{1, String("б"), 2.0}, {2, String("А"), 1.0}, {3, String("а"), 3.0}, {4, String("Б"), Null()}});
  DS.SetSortOrder("grp DESC, n");  // applied when it opens
  DS.Open();
  EXPECT_EQ(Ids(&DS), (std::vector<int>{4, 1, 2, 3}));
  DS.SetIndexFieldNames("grp;n DESC");
  EXPECT_EQ(Ids(&DS), (std::vector<int>{3, 2, 1, 4}));
  DS.SetSortOrder("[grp] CASE, id DESC");
  EXPECT_EQ(Ids(&DS), (std::vector<int>{3, 2, 1, 4}));

  // The current record stays current and a changed record moves to its place.
  ASSERT_TRUE(DS.Locate("id", 2, {}));
  DS.SetSortOrder("n");
  EXPECT_EQ(DS.FieldByName("id")->AsInteger(), 2);
  EXPECT_EQ(DS.RecNo(), 2);  // Null first
  DS.Edit();
  DS.FieldByName("n")->SetAsFloat(10);
  DS.Post();
  EXPECT_EQ(DS.FieldByName("id")->AsInteger(), 2);
  EXPECT_EQ(DS.RecNo(), 4);

  EXPECT_EQ(ErrorOf([&] { DS.SetSortOrder("n UPWARDS"); }), "Invalid sort order 'n UPWARDS'");
  EXPECT_EQ(ErrorOf([&] { DS.SetSortOrder("missing"); }), "Field 'missing' not found");
  EXPECT_EQ(DS.SortOrder(), "n");
}

TEST(RecordStore, FilterHandlerFailuresAreReported) {
  TTestDataSet DS;
  DS.FieldDefs()->Add("id", ftInteger);
  Fill(&DS, {{1}, {2}, {3}});
  DS.Open();
  DS.SetOnFilterRecord([](TDataSet* D, bool& Accept) {
    if (D->FieldByName("id")->AsInteger() == 2) throw EConvertError("bad");
    Accept = true;
  });
  // Without an application handler the failure reaches the caller.
  EXPECT_EQ(ErrorOf([&] { DS.SetFiltered(true); }), "bad");
  // With one it is reported and the record stays out.
  std::vector<String> Reported;
  DBApplicationHandleException = [&](TObject*) {
    try {
      throw;
    } catch (const Exception& E) {
      Reported.push_back(E.Message());
    }
  };
  DS.SetFiltered(false);
  DS.SetFiltered(true);
  DBApplicationHandleException = nullptr;
  EXPECT_EQ(Ids(&DS), (std::vector<int>{1, 3}));
  EXPECT_EQ(Reported, std::vector<String>{"bad"});

  // EAbort stops quietly without a handler's help.
  DS.SetFiltered(false);
  DS.SetOnFilterRecord([](TDataSet*, bool&) { Abort(); });
  EXPECT_THROW(DS.SetFiltered(true), EAbort);
}

TEST(RecordStore, FindFirstAndNextUseTheFilterConditions) {
  TTestDataSet DS;
  DS.FieldDefs()->Add("id", ftInteger);
  Fill(&DS, {{1}, {2}, {3}, {4}, {5}});
  DS.Open();
  EXPECT_FALSE(DS.FindFirst());  // nothing to search by
  DS.SetOnFilterRecord([](TDataSet* D, bool& Accept) { Accept = D->FieldByName("id")->AsInteger() % 2 == 0; });
  ASSERT_TRUE(DS.FindFirst());
  EXPECT_EQ(DS.FieldByName("id")->AsInteger(), 2);
  ASSERT_TRUE(DS.FindNext());
  EXPECT_EQ(DS.FieldByName("id")->AsInteger(), 4);
  EXPECT_FALSE(DS.FindNext());
  EXPECT_FALSE(DS.Found());
  EXPECT_EQ(DS.FieldByName("id")->AsInteger(), 4);
  ASSERT_TRUE(DS.FindLast());
  EXPECT_EQ(DS.FieldByName("id")->AsInteger(), 4);
  ASSERT_TRUE(DS.FindPrior());
  EXPECT_EQ(DS.FieldByName("id")->AsInteger(), 2);
  EXPECT_EQ(DS.RecordCount(), 5);  // not filtered meanwhile
}

TEST(RecordStore, BookmarksFollowRowsNotPositions) {
  TTestDataSet DS;
  DS.FieldDefs()->Add("id", ftInteger);
  Fill(&DS, {{1}, {2}, {3}});
  DS.Open();
  ASSERT_TRUE(DS.Locate("id", 3, {}));
  const TBookmark B3 = DS.GetBookmark();
  DS.First();
  const TBookmark B1 = DS.GetBookmark();
  DS.Delete();  // row 1 goes
  EXPECT_FALSE(DS.BookmarkValid(B1));
  EXPECT_EQ(ErrorOf([&] { DS.GotoBookmark(B1); }), "Record not found");
  DS.Insert();
  DS.FieldByName("id")->SetAsInteger(0);
  DS.Post();
  DS.GotoBookmark(B3);
  EXPECT_EQ(DS.FieldByName("id")->AsInteger(), 3);
  EXPECT_EQ(DS.RecNo(), 3);
  EXPECT_FALSE(DS.BookmarkValid(TBookmark("garbage")));
  EXPECT_FALSE(DS.BookmarkValid(TBookmark()));
  DS.Close();
  EXPECT_FALSE(DS.BookmarkValid(B3));
}

// A record number outside the rows, or the current one, leaves the record where it is, without scrolling.
TEST(RecordStore, RecordNumberOutsideTheRowsLeavesTheRecord) {
  TTestDataSet DS;
  DS.FieldDefs()->Add("id", ftInteger);
  Fill(&DS, {{1}, {2}, {3}});
  DS.Open();
  DS.SetRecNo(2);
  int Scrolls = 0;
  DS.BeforeScroll = [&Scrolls](TDataSet*) { ++Scrolls; };
  for (const Integer No : {0, -1, 4, 2}) {
    SCOPED_TRACE(No);
    DS.SetRecNo(No);
    EXPECT_EQ(DS.RecNo(), 2);
    EXPECT_EQ(DS.FieldByName("id")->AsInteger(), 2);
  }
  EXPECT_EQ(Scrolls, 0);
}

TEST(RecordStore, PersistentFieldsMustMatchTheDefinitions) {
  TComponent Owner(nullptr);
  auto* DS = new TTestDataSet(&Owner);
  DS->SetName("People");
  DS->FieldDefs()->Add("id", ftInteger);
  DS->FieldDefs()->Add("name", ftWideString, 20, true);
  DS->FieldDefs()->Add("born", ftDate);
  DS->AddRow({1, String("Анна"), Null()});

  auto* Name = new TStringField(&Owner);  // a string field may show a wide-string column
  Name->SetFieldName("name");
  Name->SetDataSet(DS);
  DS->Open();
  EXPECT_EQ(Name->AsString(), "Анна");
  EXPECT_EQ(DS->FieldCount(), 1);
  DS->Close();

  auto* Born = new TIntegerField(&Owner);
  Born->SetFieldName("born");
  Born->SetDataSet(DS);
  EXPECT_EQ(ErrorOf([&] { DS->Open(); }), "People: Type mismatch for field 'born', expecting: Integer actual: Date");
  delete Born;
  auto* Gone = new TIntegerField(&Owner);
  Gone->SetFieldName("gone");
  Gone->SetDataSet(DS);
  EXPECT_EQ(ErrorOf([&] { DS->Open(); }), "People: Field 'gone' not found");
  EXPECT_EQ(ErrorOf([&] { Gone->SetFieldName("name"); }), "People: Duplicate field name 'name'");
  delete Gone;

  // Default fields carry the definitions' attributes and go away on close.
  delete Name;
  DS->Open();
  EXPECT_TRUE(DS->DefaultFields());
  EXPECT_TRUE(DS->FieldByName("name")->Required());
  EXPECT_EQ(ErrorOf([&] { DS->FieldByName("id")->SetFieldName("x"); }),
            "People: Cannot perform this operation on an open dataset");
  DS->Close();
  EXPECT_EQ(DS->FieldCount(), 0);
  EXPECT_EQ(DS->FieldDefs()->Count(), 3);
}

TEST(RecordStore, CreateAndEmpty) {
  TTestDataSet DS;
  EXPECT_EQ(ErrorOf([&] { DS.CreateDataSet(); }), "No fields defined. Cannot create dataset.");
  DS.FieldDefs()->Add("id", ftAutoInc);
  DS.FieldDefs()->Add("memo", ftWideMemo);
  DS.CreateDataSet();
  EXPECT_TRUE(DS.IsEmpty());
  EXPECT_EQ(DS.RecNo(), -1);
  DS.AppendRecord({1, String("один")});
  DS.AppendRecord({2});
  EXPECT_EQ(DS.RecordCount(), 2);
  EXPECT_TRUE(DS.FieldByName("memo")->IsNull());
  EXPECT_EQ(DS.FieldValues("id;memo")[0].AsInteger(), 2);
  DS.EmptyDataSet();
  EXPECT_TRUE(DS.IsEmpty());
  EXPECT_EQ(DS.StoreRowCount(), 0);
  EXPECT_EQ(ErrorOf([&] { DS.Delete(); }), "Cannot perform this operation on an empty dataset");
  DS.SetReadOnly(true);
  EXPECT_EQ(ErrorOf([&] { DS.Append(); }), "Cannot modify a read-only dataset");
}

namespace {
// Refuses changes of rows whose id is negative, as a data set that writes through to a server would.
class TRefusingDataSet : public TTestDataSet {
 public:
  using TTestDataSet::TTestDataSet;
  int Refusals = 0;

 protected:
  void ApplyRowUpdate(TUpdateKind, const TStoreRow*, const std::vector<Variant>* NewValues) override {
    if (NewValues && (*NewValues)[0].AsInteger() < 0) {
      ++Refusals;
      throw EDatabaseError("refused by the server");
    }
  }
};
}  // namespace

TEST(RecordStore, EventsAndErrorActionsAroundEditing) {
  TRefusingDataSet DS;
  DS.FieldDefs()->Add("id", ftInteger);
  Fill(&DS, {{1}, {2}});
  std::vector<std::string> Trace;
  auto Log = [&Trace](const char* Name) { return [&Trace, Name](TDataSet*) { Trace.push_back(Name); }; };
  DS.BeforeInsert = Log("BeforeInsert");
  DS.AfterInsert = Log("AfterInsert");
  DS.OnNewRecord = [&Trace](TDataSet* D) {
    Trace.push_back("OnNewRecord");
    D->FieldByName("id")->SetAsInteger(-1);
  };
  DS.BeforePost = Log("BeforePost");
  DS.AfterPost = Log("AfterPost");
  DS.BeforeScroll = Log("BeforeScroll");
  DS.AfterScroll = Log("AfterScroll");
  DS.BeforeCancel = Log("BeforeCancel");
  DS.AfterCancel = Log("AfterCancel");
  DS.Open();
  Trace.clear();

  DS.Append();
  EXPECT_EQ(Trace,
            (std::vector<std::string>{"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll"}));
  EXPECT_FALSE(DS.Modified());  // values set by OnNewRecord do not count as changes

  // The refusal reaches OnPostError: daFail passes it on, daAbort turns it into a silent EAbort, daRetry
  // tries again after the handler mended the record.
  TDataAction Answer = daFail;
  DS.OnPostError = [&](TDataSet* D, EDatabaseError* E, TDataAction& Action) {
    EXPECT_EQ(E->Message(), "refused by the server");
    Action = Answer;
    if (Answer == daRetry) D->FieldByName("id")->SetAsInteger(3);
  };
  Trace.clear();
  EXPECT_THROW(DS.Post(), EDatabaseError);
  EXPECT_EQ(DS.State(), dsInsert);
  EXPECT_EQ(Trace, std::vector<std::string>{"BeforePost"});
  Answer = daAbort;
  EXPECT_THROW(DS.Post(), EAbort);
  EXPECT_EQ(DS.State(), dsInsert);
  Answer = daRetry;
  DS.Post();
  EXPECT_EQ(DS.State(), dsBrowse);
  EXPECT_EQ(DS.Refusals, 3);
  EXPECT_EQ(Ids(&DS), (std::vector<int>{1, 2, 3}));

  Trace.clear();
  DS.Insert();
  DS.Cancel();
  EXPECT_EQ(Trace,
            (std::vector<std::string>{"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll",
                                      "BeforeCancel", "BeforeScroll", "AfterCancel", "AfterScroll"}));
  EXPECT_EQ(DS.RecordCount(), 3);
}

// A detail line still being typed when the master moves on (or its key changes) is posted among its own
// master's lines: what runs after the post (here the order's total of the lines) sees that master's lines, and
// the line stays with them.
TEST(RecordStore, PendingDetailLineIsPostedBeforeTheDetailFollowsTheMaster) {
  TTestDataSet Master, Detail;
  Master.FieldDefs()->Add("id", ftInteger);
  Fill(&Master, {{1}, {2}});
  Detail.FieldDefs()->Add("line", ftInteger);
  Detail.FieldDefs()->Add("master_id", ftInteger);
  Detail.FieldDefs()->Add("qty", ftInteger);
  Fill(&Detail, {{10, 1, 5}, {11, 2, 7}});
  TDataSource MasterSource(nullptr);
  OpenAsDetail(Master, MasterSource, Detail);
  std::vector<int> Totals;
  Detail.AfterPost = [&Totals](TDataSet* D) {
    int Total = 0;
    for (D->First(); !D->Eof(); D->Next()) Total += D->FieldByName("qty")->AsInteger();
    Totals.push_back(Total);
  };

  // The master moves to another record, or its key is retyped while the order is being edited too.
  struct TCase {
    const char* Name;
    bool Append;
    int Qty;
    bool RetypeKey;
    std::vector<int> LinesMeanwhile;
  };
  const TCase Cases[] = {{"appended, master scrolls", true, 3, false, {11}},
                         {"edited, master scrolls", false, 4, false, {11}},
                         {"edited, master key retyped", false, 6, true, {}}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    Master.First();
    Totals.clear();
    if (C.RetypeKey) Master.Edit();
    if (C.Append) {
      Detail.Append();
      Detail.FieldByName("line")->SetAsInteger(12);
    } else {
      Detail.Last();
      Detail.Edit();
    }
    Detail.FieldByName("qty")->SetAsInteger(C.Qty);
    if (C.RetypeKey)
      Master.FieldByName("id")->SetAsInteger(3);
    else
      Master.Next();
    EXPECT_EQ(Detail.State(), dsBrowse);
    EXPECT_EQ(Totals, std::vector<int>{5 + C.Qty});
    EXPECT_EQ(Ids(&Detail, "line"), C.LinesMeanwhile);
    if (C.RetypeKey)
      Master.Cancel();
    else
      Master.First();
    EXPECT_EQ(Ids(&Detail, "line"), (std::vector<int>{10, 12}));
    EXPECT_EQ(Detail.FieldByName("qty")->AsInteger(), C.Qty);
  }
  Detail.AfterPost = nullptr;
  Detail.SetMasterSource(nullptr);
}
