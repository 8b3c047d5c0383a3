// The data-set contract: the behaviour every TDataSet descendant of the system owes its users.
#include "tests/common/DataSetContract.h"

#include "tests/common/TestDataSet.h"
#include "tests/common/TestEnv.h"

namespace {

TDateTime D(int Y, int M, int Day) { return EncodeDate(Word(Y), Word(M), Word(Day)); }

// Data links see the data set through these calls; the trace names them in order.
class TTraceLink : public TDataLink {
 public:
  // Grows until a test clears it; clearing just before an action limits the next check to the
  // calls of that action.
  std::vector<std::string> Trace;

 protected:
  void ActiveChanged() override { Trace.push_back(Active() ? "ActiveChanged(on)" : "ActiveChanged(off)"); }
  void CheckBrowseMode() override { Trace.push_back("CheckBrowseMode"); }
  void DataSetChanged() override { Trace.push_back("DataSetChanged"); }
  void DataSetScrolled(Integer) override { Trace.push_back("DataSetScrolled"); }
  void EditingChanged() override { Trace.push_back(Editing() ? "EditingChanged(on)" : "EditingChanged(off)"); }
  void LayoutChanged() override { Trace.push_back("LayoutChanged"); }
  void RecordChanged(TField* Field) override {
    // A null Field means the record as a whole and is traced as "RecordChanged()", distinct from
    // "RecordChanged(name)".
    Trace.push_back("RecordChanged(" + (Field ? Field->FieldName().toStdString() : std::string()) + ")");
  }
  void UpdateData() override { Trace.push_back("UpdateData"); }
};

// Expected appears in Actual in this order (a data set may send more).
::testing::AssertionResult InOrder(const std::vector<std::string>& Expected, const std::vector<std::string>& Actual) {
  size_t I = 0;
  for (const std::string& A : Actual)
    if (I < Expected.size() && A == Expected[I]) ++I;
  if (I == Expected.size()) return ::testing::AssertionSuccess();
  std::string Text;
  for (const std::string& A : Actual) Text += A + " ";
  return ::testing::AssertionFailure() << "missing '" << Expected[I] << "' in: " << Text;
}

}  // namespace

// The tests below spell out ids, counts and orders taken from these rows, so a changed row means
// changed expectations. City, qty and born are each null in one row; "Иванов" and "иванова" differ
// in case and length, and "Ёлкин" and "Smith" exercise the collation.
std::vector<std::vector<Variant>> DataSetContractRows() {
  return {
      {1, String("Иванов"), String("Москва"), 10.5, D(2024, 1, 15)},
      {2, String("Петров"), String("Тверь"), Null(), D(2023, 12, 31)},
      {3, String("иванова"), String("Москва"), 7.25, Null()},
      {4, String("Сидоров"), String("Тверь"), 100.0, D(2024, 2, 29)},
      {5, String("Smith"), Null(), 0.5, D(2024, 3, 1)},
      {6, String("Ёлкин"), String("Москва"), -3.75, D(2000, 6, 1)},
  };
}

// Names and order match the columns of DataSetContractRows and of the table made by
// DataSetContractSQL; the text size 40 matches varchar(40).
void DataSetContractFieldDefs(TFieldDefs* Defs) {
  Defs->Clear();
  Defs->Add("id", ftInteger);
  Defs->Add("name", ftWideString, 40);
  Defs->Add("city", ftWideString, 40);
  Defs->Add("qty", ftFloat);
  Defs->Add("born", ftDate);
}

// The list starts by dropping and creating the table, so running it again brings back the same six
// rows. The order of the statements matters.
QStringList DataSetContractSQL(const String& TableName) {
  QStringList SQL;
  SQL << QStringLiteral("drop table if exists %1").arg(TableName);
  SQL << QStringLiteral(
             "create table %1 (id integer primary key, name varchar(40), city varchar(40), "
             "qty numeric(10,2), born date)")
             .arg(TableName);
  for (const auto& Row : DataSetContractRows()) {
    auto Lit = [](const Variant& V, bool Text) {
      if (V.IsNull()) return QStringLiteral("null");
      // Tested before Text, because the born column is passed with Text false and its date still
      // needs quotes.
      if (V.VarType() == varDate) return QStringLiteral("'") + FormatDateTime("yyyy-mm-dd", V.AsDateTime()) + "'";
      if (Text) return QStringLiteral("'") + V.AsString() + QStringLiteral("'");
      // Invariant settings write 10.5 with a full stop; a decimal comma would split the number
      // into two values of the insert.
      return FloatToStr(V.AsDouble(), TFormatSettings::Invariant());
    };
    // One arg call with all the values replaces the markers in a single pass, so a percent sign
    // inside a value is not taken for a marker.
    SQL << QStringLiteral("insert into %1 values (%2, %3, %4, %5, %6)")
               .arg(TableName, Lit(Row[0], false), Lit(Row[1], true), Lit(Row[2], true), Lit(Row[3], false),
                    Lit(Row[4], false));
  }
  return SQL;
}

// GoogleTest makes this the suffix of the test name, so each Name must be unique and hold just
// letters, digits and underscores.
std::string DataSetContractName(const ::testing::TestParamInfo<TDataSetContractParams>& Info) {
  return Info.param.Name;
}

// If this object file sits in a static library, a reference to this function makes the linker take
// it in, and the test registrations with it.
int DataSetContractAnchor() { return 1; }

void DataSetContract::SetUp() {
  if (GetParam().RequiresDatabase) REQUIRE_TEST_DB();
  // OpenFixture gets Owner to attach the data set to. TearDown deletes Owner and merely clears DS,
  // so a fixture that leaves its data set unowned would leak it.
  Owner = new TComponent(nullptr);
  DS = GetParam().OpenFixture(Owner);
  ASSERT_NE(DS, nullptr);
  // The tests start navigating at once and never open the data set themselves.
  ASSERT_TRUE(DS->Active());
}

void DataSetContract::TearDown() {
  delete Owner;
  Owner = nullptr;
  DS = nullptr;
}

std::vector<int> DataSetContract::Ids() { return RecordIds(DS); }

int DataSetContract::CurrentId() { return DS->FieldByName("id")->AsInteger(); }

// Programs that link the shared helpers without running the suite over a data set of their own.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(DataSetContract);

TEST_P(DataSetContract, NavigationKeepsBofEofAndRecNo) {
  EXPECT_EQ(DS->RecordCount(), 6);
  DS->First();
  EXPECT_TRUE(DS->Bof());
  EXPECT_FALSE(DS->Eof());
  EXPECT_EQ(CurrentId(), 1);
  EXPECT_EQ(DS->RecNo(), 1);

  // MoveBy returns the distance really moved: three steps from id 1 reach id 4.
  EXPECT_EQ(DS->MoveBy(3), 3);
  EXPECT_FALSE(DS->Bof());
  EXPECT_EQ(CurrentId(), 4);
  EXPECT_EQ(DS->RecNo(), 4);

  // Last sets Eof while still on a real record, with no further Next needed; Prior clears it
  // again.
  DS->Last();
  EXPECT_TRUE(DS->Eof());
  EXPECT_EQ(CurrentId(), 6);
  EXPECT_EQ(DS->RecNo(), 6);
  DS->Next();  // past the end: stays on the last record
  EXPECT_TRUE(DS->Eof());
  EXPECT_EQ(CurrentId(), 6);

  DS->Prior();
  EXPECT_FALSE(DS->Eof());
  EXPECT_EQ(CurrentId(), 5);
  // Four records precede id 5, so a move of -10 stops at the first one and reports -4.
  EXPECT_EQ(DS->MoveBy(-10), -4);
  EXPECT_TRUE(DS->Bof());
  EXPECT_EQ(CurrentId(), 1);

  DS->SetRecNo(5);
  EXPECT_EQ(CurrentId(), 5);
  EXPECT_EQ(Ids(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST_P(DataSetContract, BookmarksReturnAndOrder) {
  ASSERT_TRUE(DS->Locate("id", 3, {}));
  const TBookmark B3 = DS->GetBookmark();
  DS->Next();
  DS->Next();
  const TBookmark B5 = DS->GetBookmark();
  EXPECT_EQ(CurrentId(), 5);
  ASSERT_FALSE(B3.isEmpty());

  // Moves away first, so that GotoBookmark has to change the position to pass.
  DS->Last();
  DS->GotoBookmark(B3);
  EXPECT_EQ(CurrentId(), 3);
  DS->First();
  DS->SetBookmark(B5);
  EXPECT_EQ(CurrentId(), 5);

  EXPECT_TRUE(DS->BookmarkValid(B3));
  EXPECT_LT(DS->CompareBookmarks(B3, B5), 0);
  EXPECT_GT(DS->CompareBookmarks(B5, B3), 0);
  DS->GotoBookmark(B3);
  // A bookmark taken afresh on the same record must compare equal to the older one.
  EXPECT_EQ(DS->CompareBookmarks(B3, DS->GetBookmark()), 0);
  // Empty bookmarks are legal here: they equal each other and order before a real one.
  EXPECT_EQ(DS->CompareBookmarks(TBookmark(), TBookmark()), 0);
  EXPECT_LT(DS->CompareBookmarks(TBookmark(), B3), 0);
  EXPECT_GT(DS->CompareBookmarks(B3, TBookmark()), 0);
}

TEST_P(DataSetContract, LocateMatchesTextNumbersAndSeveralFields) {
  struct Case {
    const char* Fields;
    Variant Key;
    TLocateOptions Options;
    int Id;  // 0: not found
  };
  // Without loPartialKey the whole text must match, so "иванов" finds id 1 even when case is
  // ignored. With loPartialKey alone, "иван" passes over "Иванов" and finds id 3. Several fields
  // are separated by semicolons, with the key values in the same order, and the options apply to
  // each: "тверь" and "сид" pass over Петров and find id 4.
  const Case Cases[] = {
      {"id", 4, {}, 4},
      {"id", 99, {}, 0},
      {"name", String("Иванов"), {}, 1},
      {"name", String("иванов"), {}, 0},  // exact and case-sensitive
      {"name", String("иванов"), {loCaseInsensitive}, 1},
      {"name", String("ИВАНОВА"), {loCaseInsensitive}, 3},
      {"name", String("ёлк"), {loCaseInsensitive, loPartialKey}, 6},
      {"name", String("иван"), {loPartialKey}, 3},
      {"name", String("Сид"), {}, 0},
      {"qty", 7.25, {}, 3},
      {"qty", Null(), {}, 2},
      {"city", Null(), {}, 5},
      {"city;qty", VarArrayOf({String("Москва"), 7.25}), {}, 3},
      {"city;name", VarArrayOf({String("тверь"), String("сид")}), {loCaseInsensitive, loPartialKey}, 4},
  };
  for (const Case& C : Cases) {
    // Each case starts from id 2, the place a failed search must leave the cursor.
    DS->Locate("id", 2, {});
    const bool Found = DS->Locate(C.Fields, C.Key, C.Options);
    EXPECT_EQ(Found, C.Id != 0) << C.Fields << " " << VarToStr(C.Key).toStdString();
    // A failed search leaves the cursor where it was.
    EXPECT_EQ(CurrentId(), C.Id != 0 ? C.Id : 2) << C.Fields << " " << VarToStr(C.Key).toStdString();
  }
  // An unknown field name is an error, not a search that found nothing.
  EXPECT_THROW(DS->Locate("nosuchfield", 1, {}), EDatabaseError);
}

TEST_P(DataSetContract, LookupReadsWithoutMoving) {
  DS->Locate("id", 2, {});
  EXPECT_EQ(DS->Lookup("id", 4, "name").AsString(), String("Сидоров"));
  // No match gives null rather than an exception.
  EXPECT_TRUE(DS->Lookup("id", 99, "name").IsNull());
  // Several result fields come back as an array in the order asked for: city at 0, qty at 1.
  const Variant Both = DS->Lookup("name", String("Иванов"), "city;qty");
  ASSERT_TRUE(Both.IsArray());
  EXPECT_EQ(Both[0].AsString(), String("Москва"));
  EXPECT_DOUBLE_EQ(Both[1].AsDouble(), 10.5);
  EXPECT_EQ(CurrentId(), 2);
  EXPECT_EQ(DS->State(), dsBrowse);
}

TEST_P(DataSetContract, SortOrdersTextsThroughTheLocale) {
  // Sort is optional in the parameters; a data set without it skips this test.
  if (!GetParam().Sort) GTEST_SKIP() << "the data set does not sort";
  GetParam().Sort(DS, "name");
  // Russian collation: Cyrillic before Latin, Ё with Е, case second.
  EXPECT_EQ(Ids(), (std::vector<int>{6, 1, 3, 2, 4, 5}));
  GetParam().Sort(DS, "qty DESC");
  // Null counts as the lowest value, so id 2 comes last in descending order, after the -3.75 of id
  // 6.
  EXPECT_EQ(Ids(), (std::vector<int>{4, 1, 3, 5, 6, 2}));
  // Locate and bookmarks follow the new order.
  ASSERT_TRUE(DS->Locate("id", 3, {}));
  EXPECT_EQ(DS->RecNo(), 3);
  GetParam().Sort(DS, "");
  EXPECT_EQ(Ids(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST_P(DataSetContract, FilterTextSelectsRecords) {
  if (!GetParam().FilterText) GTEST_SKIP() << "the data set does not evaluate filter texts";
  struct Case {
    const char16_t* Filter;
    TFilterOptions Options;
    std::vector<int> Ids;
  };
  // The second case depends on the data set: one that always ignores case finds ids 1 and 3 even
  // without the option. In the fourth, id 6 is also in Москва but its qty of -3.75 fails the
  // comparison.
  const Case Cases[] = {
      {u"name LIKE 'иван%'", {foCaseInsensitive}, {1, 3}},
      {u"name LIKE 'иван%'", {}, GetParam().FilterAlwaysCaseInsensitive ? std::vector<int>{1, 3} : std::vector<int>{3}},
      {u"name = 'Сидоров'", {}, {4}},
      {u"city = 'Москва' AND qty > 7", {}, {1, 3}},
      {u"city = 'Тверь' OR id = 5", {}, {2, 4, 5}},
  };
  for (const Case& C : Cases) {
    // The filter is off while its options and text change, so a new text is not applied with the
    // options of the previous case.
    DS->SetFiltered(false);
    DS->SetFilterOptions(C.Options);
    DS->SetFilter(String::fromUtf16(C.Filter));
    DS->SetFiltered(true);
    EXPECT_EQ(Ids(), C.Ids) << String::fromUtf16(C.Filter).toStdString();
    // RecordCount must count the records that pass the filter, not the whole table.
    EXPECT_EQ(DS->RecordCount(), Integer(C.Ids.size()));
  }
  DS->SetFiltered(false);
  EXPECT_EQ(DS->RecordCount(), 6);
}

TEST_P(DataSetContract, OnFilterRecordSelectsRecords) {
  DS->SetOnFilterRecord([](TDataSet* DataSet, bool& Accept) {
    TField* Qty = DataSet->FieldByName("qty");
    // A null qty reads as 0.0, so the null test is what would keep id 2 out if the limit were ever
    // set below zero.
    Accept = !Qty->IsNull() && Qty->AsFloat() > 5;
  });
  DS->SetFiltered(true);
  EXPECT_EQ(Ids(), (std::vector<int>{1, 3, 4}));
  // Locate searches just the accepted records; id 2 exists but its null qty hides it.
  EXPECT_FALSE(DS->Locate("id", 2, {}));
  DS->SetFiltered(false);
  EXPECT_EQ(Ids(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST_P(DataSetContract, NullsReadAsEmpty) {
  ASSERT_TRUE(DS->Locate("id", 2, {}));
  TField* Qty = DS->FieldByName("qty");
  EXPECT_TRUE(Qty->IsNull());
  EXPECT_TRUE(Qty->Value().IsNull());
  EXPECT_EQ(Qty->DisplayText(), String());
  EXPECT_EQ(Qty->AsString(), String());
  // A null reads as zero without an error, so a caller must ask IsNull to tell the two apart.
  EXPECT_EQ(Qty->AsFloat(), 0.0);
  ASSERT_TRUE(DS->Locate("id", 3, {}));
  EXPECT_TRUE(DS->FieldByName("born")->IsNull());
  EXPECT_EQ(DS->FieldByName("born")->DisplayText(), String());
  EXPECT_FALSE(DS->FieldByName("name")->IsNull());
}

TEST_P(DataSetContract, FieldTextsFollowTheRussianFormat) {
  ASSERT_TRUE(DS->Locate("id", 1, {}));
  EXPECT_EQ(DS->FieldByName("id")->AsInteger(), 1);
  EXPECT_EQ(DS->FieldByName("id")->DisplayText(), String("1"));
  EXPECT_EQ(DS->FieldByName("name")->AsString(), String("Иванов"));
  EXPECT_DOUBLE_EQ(DS->FieldByName("qty")->AsFloat(), 10.5);
  // The expected texts need Russian format settings in force: a decimal comma, and dates as
  // day.month.year.
  EXPECT_EQ(DS->FieldByName("qty")->DisplayText(), String("10,5"));
  EXPECT_EQ(DS->FieldByName("born")->DisplayText(), String("15.01.2024"));
  EXPECT_DOUBLE_EQ(DS->FieldByName("born")->AsDateTime().Val, D(2024, 1, 15).Val);
  ASSERT_TRUE(DS->Locate("id", 6, {}));
  EXPECT_EQ(DS->FieldByName("qty")->DisplayText(), String("-3,75"));
  EXPECT_EQ(DS->FieldByName("born")->DisplayText(), String("01.06.2000"));
  EXPECT_THROW(DS->FieldByName("missing"), EDatabaseError);
  // EXPECT_THROW does not hand over the exception, so the call is repeated to read its message.
  // Comparing the end allows a prefix before the text.
  try {
    DS->FieldByName("missing");
  } catch (const EDatabaseError& E) {
    EXPECT_TRUE(E.Message().endsWith("Field 'missing' not found")) << E.Message().toStdString();
  }
}

TEST_P(DataSetContract, DataLinksSeeScrollsEditsAndPosts) {
  TDataSource Source(nullptr);
  TTraceLink Link;
  Source.SetDataSet(DS);
  // Attaching to a data set that is already open must report the active state at once.
  Link.SetDataSource(&Source);
  EXPECT_TRUE(InOrder({"ActiveChanged(on)"}, Link.Trace));
  DS->First();

  Link.Trace.clear();
  DS->Next();
  EXPECT_TRUE(InOrder({"CheckBrowseMode", "DataSetScrolled"}, Link.Trace));
  // A step to the neighbouring record is reported as a scroll, not as a full change; the jump made
  // by First below does send DataSetChanged.
  EXPECT_EQ(std::count(Link.Trace.begin(), Link.Trace.end(), "DataSetChanged"), 0);

  Link.Trace.clear();
  DS->First();
  EXPECT_TRUE(InOrder({"DataSetChanged"}, Link.Trace));

  if (GetParam().CanEdit) {
    Link.Trace.clear();
    DS->Edit();
    DS->FieldByName("name")->SetAsString("Петров-Водкин");
    // First the record as a whole, then the one field that was set.
    EXPECT_TRUE(InOrder({"EditingChanged(on)", "RecordChanged()", "RecordChanged(name)"}, Link.Trace));
    EXPECT_TRUE(DS->Modified());
    Link.Trace.clear();
    DS->Post();
    // UpdateData has to come before the record is stored, as it is the link's chance to write
    // pending input into the fields.
    EXPECT_TRUE(InOrder({"UpdateData", "CheckBrowseMode", "EditingChanged(off)", "DataSetChanged"}, Link.Trace));
    EXPECT_FALSE(DS->Modified());
  }

  Link.Trace.clear();
  DS->Close();
  EXPECT_TRUE(InOrder({"ActiveChanged(off)"}, Link.Trace));
  Link.SetDataSource(nullptr);
}

TEST_P(DataSetContract, EditingChangesRecordsInPlace) {
  if (!GetParam().CanEdit) GTEST_SKIP() << "the data set is read-only";
  ASSERT_TRUE(DS->Locate("id", 2, {}));
  DS->Edit();
  EXPECT_EQ(DS->State(), dsEdit);
  DS->FieldByName("name")->SetAsString("Петрова");
  DS->FieldByName("qty")->SetAsFloat(1.25);
  DS->Post();
  // Leaving the record and finding it again makes the checks read the stored row rather than the
  // state left by Post.
  DS->First();
  ASSERT_TRUE(DS->Locate("id", 2, {}));
  EXPECT_EQ(DS->FieldByName("name")->AsString(), String("Петрова"));
  EXPECT_DOUBLE_EQ(DS->FieldByName("qty")->AsFloat(), 1.25);

  // Cancel restores the record; leaving a modified record posts it.
  DS->Edit();
  DS->FieldByName("name")->SetAsString("X");
  DS->Cancel();
  EXPECT_EQ(DS->FieldByName("name")->AsString(), String("Петрова"));
  DS->Edit();
  DS->FieldByName("city")->Clear();
  // No Post is called here: moving off the modified record has to store the cleared city.
  DS->Next();
  EXPECT_EQ(DS->State(), dsBrowse);
  ASSERT_TRUE(DS->Locate("id", 2, {}));
  EXPECT_TRUE(DS->FieldByName("city")->IsNull());

  // Insert goes before the current record, Append to the end, Delete removes.
  ASSERT_TRUE(DS->Locate("id", 3, {}));
  DS->Insert();
  EXPECT_EQ(DS->State(), dsInsert);
  DS->FieldByName("id")->SetAsInteger(8);
  DS->FieldByName("name")->SetAsString("Новиков");
  DS->Post();
  EXPECT_EQ(CurrentId(), 8);
  // The new record takes the place of id 3, which was third, and id 3 moves to fourth.
  EXPECT_EQ(DS->RecNo(), 3);
  DS->Append();
  DS->FieldByName("id")->SetAsInteger(9);
  DS->Post();
  EXPECT_EQ(DS->RecordCount(), 8);
  EXPECT_EQ(Ids(), (std::vector<int>{1, 2, 8, 3, 4, 5, 6, 9}));
  ASSERT_TRUE(DS->Locate("id", 8, {}));
  DS->Delete();
  // After Delete the cursor stands on the record that followed, here id 3.
  EXPECT_EQ(CurrentId(), 3);
  EXPECT_EQ(DS->RecordCount(), 7);
  EXPECT_FALSE(DS->Locate("id", 8, {}));

  // A cancelled insert leaves nothing behind.
  ASSERT_TRUE(DS->Locate("id", 4, {}));
  DS->Insert();
  DS->FieldByName("id")->SetAsInteger(10);
  DS->Cancel();
  // Cancel returns to the record that was current before Insert.
  EXPECT_EQ(CurrentId(), 4);
  EXPECT_EQ(DS->RecordCount(), 7);
}

TEST_P(DataSetContract, MisuseRaisesDatabaseErrors) {
  auto MessageOf = [](const std::function<void()>& F) -> String {
    try {
      F();
    } catch (const EDatabaseError& E) {
      return E.Message();
    }
    // Returned when nothing was thrown; it matches none of the expected endings, so a missing
    // error fails the check. Exceptions of other types are not caught here.
    return String("no error");
  };
  DS->First();
  EXPECT_TRUE(MessageOf([&] { DS->FieldByName("name")->SetAsString("x"); }).endsWith(SNotEditing));
  // Closed on purpose: navigation and editing must both raise the closed error from here on.
  DS->Close();
  EXPECT_TRUE(MessageOf([&] { DS->First(); }).endsWith(SDataSetClosed));
  EXPECT_TRUE(MessageOf([&] { DS->Edit(); }).endsWith(SDataSetClosed));
}
