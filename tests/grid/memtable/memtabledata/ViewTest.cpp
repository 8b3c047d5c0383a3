// Records views: filter texts and aggregates over stored records, view events, and a long random sequence
// of changes checked after every step against a plain sorted and filtered copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <vector>

#include "framework/rtl/SysUtils.h"
#include "grid/memtable/MemTableDataEh.h"
#include "tests/common/TestTools.h"

namespace {

String ExceptionText(const std::function<void()>& F) { return TestTools::MessageOf(F); }

// ID, NAME (string), AMOUNT (float), DT (date-time).
struct Table {
  TMemTableDataEh Data{nullptr};
  TRecordsViewEh View{nullptr};
  Table() {
    TMTDataStructEh* S = Data.DataStruct();
    S->BuildDataFieldForDef("ID", ftInteger, 0, 0);
    S->BuildDataFieldForDef("NAME", ftString, 20, 0);
    S->BuildDataFieldForDef("AMOUNT", ftFloat, 0, 0);
    S->BuildDataFieldForDef("DT", ftDateTime, 0, 0);
    View.SetMemTableData(&Data);
  }
  void Add(Integer Id, const Variant& Name, const Variant& Amount, const Variant& Dt = Null()) {
    TMemoryRecordEh* R = Data.RecordsList()->NewRecord();
    R->SetDataValue(0, dvvValueEh, Id);
    R->SetDataValue(1, dvvValueEh, Name);
    R->SetDataValue(2, dvvValueEh, Amount);
    R->SetDataValue(3, dvvValueEh, Dt);
    R->Post();
  }
  std::string Ids() {
    QStringList L;
    for (Integer I = 0; I < View.Count(); ++I) L << VarToStr(View.Value(I, 0));
    return L.join(',').toStdString();
  }
};

void Fill(Table& T) {
  T.Add(1, "ab", 10.0, VarFromDateTime(EncodeDate(2024, 3, 5) + EncodeTime(10, 0, 0, 0)));
  T.Add(2, "abc", Null(), VarFromDateTime(EncodeDate(2023, 1, 1)));
  T.Add(3, "xab", 30.0);
  T.Add(4, "AB", 5.5);
  T.Add(5, "", Null());
  T.Add(6, Null(), 7.0);
  T.Add(7, "00120", 1.0);
  T.Add(8, "a_c", 2.0);
}

TEST(MemTableView, FilterTexts) {
  struct Case {
    const char* Filter;
    bool CaseInsensitive;
    const char* Ids;
  } Cases[] = {
      {"NAME LIKE 'ab%'", false, "1,2"},
      {"NAME LIKE 'ab%'", true, "1,2,4"},
      {"NAME LIKE 'x%ab%ab'", false, ""},
      // A Null reads as an empty text here, and "%" matches every text.
      {"NAME LIKE '%'", false, "1,2,3,4,5,6,7,8"},
      {"NAME LIKE 'a_c'", false, "2,8"},
      {"NAME LIKE '%*%'", false, ""},
      {"NAME = 'ab'", false, "1"},
      {"NAME = 'ab'", true, "1,4"},
      {"AMOUNT > 5", false, "1,3,4,6"},
      // Null equals Null and is smaller than every other value.
      {"AMOUNT <= 5", false, "2,5,7,8"},
      {"AMOUNT <> 10", false, "2,3,4,5,6,7,8"},
      {"ID IN (2, 4, 9)", false, "2,4"},
      {"AMOUNT IS NULL", false, "2,5"},
      {"AMOUNT IS NOT NULL AND ID < 4", false, "1,3"},
      // An empty text is blank too.
      {"NAME IS NULL", false, "5,6"},
      {"NOT (ID > 2) OR ID = 8", false, "1,2,8"},
      {"UPPER(NAME) = 'AB'", false, "1,4"},
      {"SUBSTRING(UPPER(NAME), 2, 2) = 'BC'", false, "2"},
      {"SUBSTRING(NAME, YEAR(DT) - 2022, 1) = 'b'", false, "1"},
      {"TRIM(NAME, '0') = '12'", false, "7"},
      {"TRIM(NAME, '00') = '00120'", false, "7"},
      {"YEAR(DT) = 2024 AND MONTH(DT) = 3 AND DAY(DT) = 5", false, "1"},
      {"AMOUNT + 1 > 10", false, "1,3"},
      {"ID * 2 = AMOUNT - 2", false, ""},
  };
  Table T;
  Fill(T);
  for (const Case& C : Cases) {
    TFilterOptions O;
    if (C.CaseInsensitive) O.Include(foCaseInsensitive);
    T.View.SetFilterText(C.Filter, O);
    EXPECT_EQ(T.Ids(), std::string(C.Ids)) << C.Filter << (C.CaseInsensitive ? " (case-insensitive)" : "");
    T.View.CheckConsistency();
  }
  EXPECT_FALSE(ExceptionText([&] { T.View.SetFilterText("NOPE = 1"); }).isEmpty());
  EXPECT_EQ(ExceptionText([&] { T.View.SetFilterText("FOO(NAME) = 1"); }).isEmpty(), false);
}

TEST(MemTableView, CaseInsensitiveSortAndPrefilteredCandidates) {
  Table T;
  T.Add(1, "AB", 1.0);
  T.Add(2, "ab", 1.0);
  T.Add(3, "Ab", 1.0);
  T.Add(4, "b", 1.0);
  T.View.SetSortOrder("NAME");
  const std::string Sensitive = T.Ids();
  EXPECT_NE(Sensitive.substr(0, 5), "1,2,3");
  // Texts equal but for case tie, and ties keep storage order.
  T.View.SetSortOrderCaseInsensitive(true);
  EXPECT_EQ(T.Ids(), "1,2,3,4");
  T.View.CheckConsistency();
  T.View.SetSortOrderCaseInsensitive(false);
  EXPECT_EQ(T.Ids(), Sensitive);

  // The candidates come from the handler: duplicates and nodes of no record of this view are passed over,
  // the filter still applies, rows keep storage order.
  Table P;
  Fill(P);
  TMemRecViewEh Foreign;
  P.View.OnGetPrefilteredList = [&P, &Foreign] {
    return std::vector<TMemRecViewEh*>{P.View.SortedListItem(5), P.View.SortedListItem(2), P.View.SortedListItem(2),
                                       &Foreign, P.View.SortedListItem(3)};
  };
  P.View.SetFilterText("AMOUNT > 6");
  EXPECT_EQ(P.Ids(), "3,6");
  P.View.CheckConsistency();
  // A handler with nothing to offer leaves all records as candidates.
  P.View.OnGetPrefilteredList = [] { return std::vector<TMemRecViewEh*>(); };
  P.View.RefreshFilteredRecsList(true);
  EXPECT_EQ(P.Ids(), "1,3,6");
}

TEST(MemTableView, AggregatesPassOverNulls) {
  Table T;
  Fill(T);
  TMTAggregateEh* A = T.View.Aggregates()->Add();
  T.View.Aggregates()->SetActive(true);
  A->SetActive(true);
  struct Case {
    const char* Filter;
    const char* Expr;
    const char* Expected;  // "" for Null
  } Cases[] = {
      {"", "SUM(AMOUNT)", "55.5"},
      {"", "COUNT(AMOUNT)", "6"},
      {"", "COUNT(*)", "8"},
      {"", "AVG(AMOUNT)", "9.25"},
      {"", "MIN(AMOUNT)", "1"},
      {"", "MAX(AMOUNT)", "30"},
      {"ID IN (2, 5)", "SUM(AMOUNT)", ""},
      {"ID IN (2, 5)", "AVG(AMOUNT)", ""},
      {"ID IN (2, 5)", "MIN(AMOUNT)", ""},
      {"ID IN (2, 5)", "COUNT(AMOUNT)", "0"},
      {"ID > 100", "SUM(AMOUNT)", ""},
      {"ID > 100", "COUNT(AMOUNT)", "0"},
      {"ID > 100", "COUNT(*)", "0"},
  };
  for (const Case& C : Cases) {
    T.View.SetFilterText(C.Filter);
    A->SetExpression(C.Expr);
    EXPECT_EQ(VarToStr(A->Value()), String(C.Expected).replace(u'.', FloatToStr(0.5).at(1))) << C.Filter << " " << C.Expr;
    EXPECT_EQ(VarIsNull(A->Value()), String(C.Expected).isEmpty()) << C.Filter << " " << C.Expr;
  }
  // The aggregate follows changes of the records.
  T.View.SetFilterText("");
  A->SetExpression("SUM(AMOUNT)");
  T.Add(9, "new", 4.5);
  EXPECT_EQ(VarToStr(A->Value()), "60");

  // The direct aggregate of a view's field.
  T.View.SetFilterText("ID IN (1, 2, 3)");
  EXPECT_EQ(VarToStr(T.View.CalcAggrFieldFunc("AMOUNT", "AVG")), "20");
  EXPECT_EQ(VarToStr(T.View.CalcAggrFieldFunc("AMOUNT", "COUNT")), "2");
  EXPECT_EQ(VarToStr(T.View.CalcAggrFieldFunc("*", "COUNT")), "3");
  EXPECT_EQ(ExceptionText([&] { T.View.CalcAggrFieldFunc("*", "SUM"); }), "Invalid field name: *");
  EXPECT_EQ(ExceptionText([&] { T.View.CalcAggrFieldFunc("AMOUNT", "sum"); }), "Unsupported aggrigate function: sum");
  T.View.SetFilterText("ID > 100");
  EXPECT_TRUE(VarIsNull(T.View.CalcAggrFieldFunc("AMOUNT", "AVG")));

  // An aggregate emptied or switched off (itself or all of them) is no longer in use, which the table reads to
  // type its aggregate field.
  for (int Way = 0; Way < 3; ++Way) {
    T.View.Aggregates()->SetActive(true);
    A->SetActive(true);
    A->SetExpression("SUM(AMOUNT)");
    ASSERT_TRUE(A->InUse()) << Way;
    if (Way == 0) A->SetExpression("");
    if (Way == 1) A->SetActive(false);
    if (Way == 2) T.View.Aggregates()->SetActive(false);
    EXPECT_FALSE(A->InUse()) << Way;
    EXPECT_TRUE(VarIsNull(A->Value())) << Way;
  }
}

TEST(MemTableView, EventsOfChangesThatMoveRecordsInAndOut) {
  Table T;
  Fill(T);
  T.View.SetSortOrder("AMOUNT");
  T.View.SetFilterText("AMOUNT > 5");
  std::vector<std::string> Log;
  T.View.OnViewDataEvent = [&](TMemoryRecordEh* R, Integer I, TRecordsListNotification A) {
    Log.push_back((String::number(A) + ":" + String::number(I) + ":" + (R ? VarToStr(R->Data()[0]) : String("-"))).toStdString());
  };
  T.View.OnViewRecordMovedEvent = [&](TMemoryRecordEh*, Integer O, Integer N) {
    Log.push_back(("moved:" + String::number(O) + ":" + String::number(N)).toStdString());
  };
  // As a listener of the storage, the view hears each change as stored, whether its row is shown or not.
  std::vector<std::string> Stored;
  T.View.OnDataEvent = [&](TMemoryRecordEh* R, Integer I, TRecordsListNotification A) {
    if (A == rlnRecChangedEh) Stored.push_back((VarToStr(R->Data()[0]) + ":" + String::number(I)).toStdString());
  };
  EXPECT_EQ(T.Ids(), "4,6,1,3");
  TRecordsListEh* RL = T.Data.RecordsList();
  auto Set = [&](Integer StorePos, const Variant& Amount) {
    TMemoryRecordEh* R = RL->Rec(StorePos);
    R->Edit();
    R->SetDataValue(2, dvvValueEh, Amount);
    R->Post();
    T.View.CheckConsistency();
  };
  Set(6, 100.0);  // id 7 enters at the end
  Set(0, 6.0);    // id 1 moves from 2 to 1
  Set(2, 1.0);    // id 3 leaves
  EXPECT_EQ(Log, (std::vector<std::string>{"1:4:7", "moved:2:1", "3:1:1", "5:3:3"}));
  EXPECT_EQ(Stored, (std::vector<std::string>{"7:6", "1:0", "3:2"}));
  EXPECT_EQ(T.Ids(), "4,1,6,7");
  // Cached delete: the mark takes the record out of the view.
  T.View.SetCachedUpdates(true);
  Log.clear();
  T.View.DeleteRecord(0);
  EXPECT_EQ(Log, (std::vector<std::string>{"5:0:4"}));
  T.View.CheckConsistency();
  T.View.CancelUpdates();
  EXPECT_EQ(T.Ids(), "4,1,6,7");
  // An aborted filter pass leaves the view empty.
  T.View.OnFilterRecord = [&](TMemoryRecordEh*) {
    T.View.FilterAborted = true;
    return true;
  };
  T.View.RefreshFilteredRecsList(true);
  EXPECT_EQ(T.View.Count(), 0);
}

// A record moved in the storage is announced to the view's handlers, as a move of the storage and, where its row
// changes place, as a move of the row; the rows follow the storage where no sort order decides.
TEST(MemTableView, RecordsMovedInTheStorageAreAnnounced) {
  struct TCase {
    const char* Sort;
    Integer From, To;
    const char* Ids;
    std::vector<std::string> Log;
  } Cases[] = {
      {"", 0, 5, "2,3,4,5,6,1,7,8", {"stored 1:0:5", "row 1:0:5"}},
      {"", 7, 2, "1,2,8,3,4,5,6,7", {"stored 8:7:2", "row 8:7:2"}},
      // Sorted rows keep their places where the keys differ: only the storage moved.
      {"NAME", 0, 5, "6,5,7,8,1,4,2,3", {"stored 1:0:5"}},
      // Equal keys follow the storage: of the two Null amounts, 5 comes first now.
      {"AMOUNT", 4, 0, "5,2,7,8,4,6,1,3", {"stored 5:4:0", "row 5:1:0"}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(std::string(C.Sort) + " " + std::to_string(C.From) + " > " + std::to_string(C.To));
    Table T;
    Fill(T);
    T.View.SetSortOrder(C.Sort);
    std::vector<std::string> Log;
    auto Note = [&](const char* What, TMemoryRecordEh* R, Integer O, Integer N) {
      Log.push_back(std::string(What) + " " + VarToStr(R->Data()[0]).toStdString() + ":" + std::to_string(O) + ":" +
                    std::to_string(N));
    };
    T.View.OnRecordMoved = [&](TMemoryRecordEh* R, Integer O, Integer N) { Note("stored", R, O, N); };
    T.View.OnViewRecordMovedEvent = [&](TMemoryRecordEh* R, Integer O, Integer N) { Note("row", R, O, N); };
    T.Data.RecordsList()->Move(C.From, C.To);
    EXPECT_EQ(Log, C.Log);
    EXPECT_EQ(T.Ids(), C.Ids);
    T.View.CheckConsistency();
  }
}

// The consistency check tells a view whose list of records is out of step with the storage, also when no row is
// shown; a refresh brings it back in step.
// The places rows were given in a refresh do not come back when its turn does, 255 refreshes later: a row that
// is hidden by then has no place, and the rows shown have theirs only when asked for.
TEST(MemTableView, RowPlacesOfAnEarlierTurnDoNotComeBack) {
  Table T;
  Fill(T);
  T.View.SetFilterText("ID > 1");
  // Looked up twice away from its storage position, a row gets the rows their places.
  TMemoryRecordEh* Third = T.Data.RecordsList()->Rec(2);
  EXPECT_EQ(T.View.IndexOfRec(Third), 1);
  EXPECT_EQ(T.View.IndexOfRec(Third), 1);
  for (int K = 0; K < 300; ++K) {
    T.View.SetFilterText("ID <> 2");
    ASSERT_NO_THROW(T.View.CheckConsistency()) << K;
  }
  EXPECT_EQ(T.Ids(), "1,3,4,5,6,7,8");
}

TEST(MemTableView, TheConsistencyCheckTellsAViewOutOfStepWithItsStorage) {
  for (const char* Filter : {"", "ID > 100"}) {
    SCOPED_TRACE(Filter);
    Table T;
    Fill(T);
    T.View.SetFilterText(Filter);
    T.View.CheckConsistency();
    // Storage reordered while the view takes no notice of changes.
    T.View.InstantDisableFilter();
    T.Data.RecordsList()->SortData(
        [](TMemoryRecordEh* A, TMemoryRecordEh* B, TObject*) { return B->Data()[0].AsInteger() - A->Data()[0].AsInteger(); },
        nullptr);
    T.View.InstantEnableFilter();
    const String Error = ExceptionText([&] { T.View.CheckConsistency(); });
    EXPECT_TRUE(Error.startsWith("Records view inconsistent: ")) << Error.toStdString();
    if (*Filter) EXPECT_EQ(Error, "Records view inconsistent: sorted list order");
    T.View.RefreshFilteredRecsList(true);
    T.View.CheckConsistency();
    EXPECT_EQ(T.Ids(), *Filter ? "" : "8,7,6,5,4,3,2,1");
  }
}

// The reference: the same records kept as plain rows.
struct Row {
  Cardinal Hash;
  Variant Key, Name, Amount;
};

TEST(MemTableView, RandomSequenceAgainstAPlainCopy) {
  Table T;
  TRecordsListEh* RL = T.Data.RecordsList();
  TMTIndexEh* Unique = RL->Indexes()->Add();
  Unique->SetFields("ID");
  Unique->SetUnical(true);
  Unique->SetActive(true);
  TMTIndexEh* ByName = RL->Indexes()->Add();
  ByName->SetFields("NAME;AMOUNT");
  ByName->SetActive(true);

  std::mt19937 Rng(20261212);
  auto Rand = [&](int N) { return int(Rng() % unsigned(N)); };
  std::vector<Row> Copy;  // storage order
  const char* Names[] = {"a", "b", "c", "d", "ab", "bc"};
  auto RandName = [&]() -> Variant { return Rand(8) == 0 ? Null() : Variant(String(Names[Rand(6)])); };
  auto RandAmount = [&]() -> Variant { return Rand(6) == 0 ? Null() : Variant(double(Rand(50))); };
  std::vector<std::pair<String, std::function<bool(const Row&)>>> Filters = {
      {"", [](const Row&) { return true; }},
      {"AMOUNT > 20", [](const Row& R) { return !VarIsNull(R.Amount) && R.Amount.AsInteger() > 20; }},
      {"NAME LIKE 'a%'", [](const Row& R) { return !VarIsNull(R.Name) && VarToStr(R.Name).startsWith('a'); }},
  };
  const char* Sorts[] = {"", "AMOUNT", "NAME DESC, AMOUNT"};
  size_t FilterNo = 0;
  String SortText;
  Integer NextId = 1;

  auto Check = [&](int Step) {
    RL->CheckConsistency();
    T.View.CheckConsistency();
    ASSERT_EQ(RL->Count(), Integer(Copy.size())) << Step;
    std::vector<size_t> Expected;
    for (size_t I = 0; I < Copy.size(); ++I) {
      ASSERT_EQ(RL->Rec(Integer(I))->HashCode(), Copy[I].Hash) << Step;
      if (Filters[FilterNo].second(Copy[I])) Expected.push_back(I);
    }
    auto Cmp = [&](const Variant& A, const Variant& B) {
      if (VarIsStr(A) && VarIsStr(B)) return AnsiCompareStr(VarToStr(A), VarToStr(B));
      const TVariantRelationship Rel = VarCompareNullFirstEh(A, B);
      return Rel == vrLessThan ? -1 : Rel == vrGreaterThan ? 1 : 0;
    };
    std::stable_sort(Expected.begin(), Expected.end(), [&](size_t A, size_t B) {
      if (SortText == "AMOUNT") return Cmp(Copy[A].Amount, Copy[B].Amount) < 0;
      if (SortText.startsWith("NAME")) {
        const int C = Cmp(Copy[A].Name, Copy[B].Name);
        if (C != 0) return C > 0;
        return Cmp(Copy[A].Amount, Copy[B].Amount) < 0;
      }
      return false;
    });
    ASSERT_EQ(T.View.Count(), Integer(Expected.size())) << Step;
    for (size_t I = 0; I < Expected.size(); ++I)
      ASSERT_EQ(T.View.Rec(Integer(I))->HashCode(), Copy[Expected[I]].Hash) << Step << " row " << I;
  };

  for (int Step = 0; Step < 10000; ++Step) {
    const int Op = Rand(100);
    if (Op < 35 || Copy.empty()) {
      const Integer Pos = Rand(2) ? Integer(Copy.size()) : Rand(int(Copy.size()) + 1);
      TMemoryRecordEh* R = RL->NewRecord();
      const Variant Id = Rand(20) == 0 && NextId > 1 ? Variant(Integer(1 + Rand(NextId - 1))) : Variant(NextId++);
      R->SetDataValue(0, dvvValueEh, Id);
      R->SetDataValue(1, dvvValueEh, RandName());
      R->SetDataValue(2, dvvValueEh, RandAmount());
      const bool Dup = std::any_of(Copy.begin(), Copy.end(), [&](const Row& X) { return VarEqualsEh(X.Key, Id); });
      const Row NewRow{R->HashCode(), Id, R->Data()[1], R->Data()[2]};
      const String Err = ExceptionText([&] { RL->InsertRecord(Pos, R); });
      if (Dup) {
        ASSERT_TRUE(Err.startsWith("Unique key violation")) << Step;
        delete R;
      } else {
        ASSERT_EQ(Err, "") << Step;
        Copy.insert(Copy.begin() + Pos, NewRow);
      }
    } else if (Op < 65) {
      const Integer Pos = Rand(int(Copy.size()));
      TMemoryRecordEh* R = RL->Rec(Pos);
      R->Edit();
      if (Rand(2)) R->SetDataValue(1, dvvValueEh, RandName());
      R->SetDataValue(2, dvvValueEh, RandAmount());
      R->Post();
      Copy[size_t(Pos)].Name = R->Data()[1];
      Copy[size_t(Pos)].Amount = R->Data()[2];
    } else if (Op < 85) {
      const Integer Pos = Rand(int(Copy.size()));
      RL->DeleteRecord(Pos);
      Copy.erase(Copy.begin() + Pos);
    } else if (Op < 90) {
      const Integer From = Rand(int(Copy.size())), To = Rand(int(Copy.size()));
      RL->Move(From, To);
      const Row R = Copy[size_t(From)];
      Copy.erase(Copy.begin() + From);
      Copy.insert(Copy.begin() + To, R);
    } else if (Op < 95) {
      FilterNo = size_t(Rand(int(Filters.size())));
      T.View.SetFilterText(Filters[FilterNo].first);
    } else {
      SortText = Sorts[Rand(3)];
      T.View.SetSortOrder(SortText);
    }
    Check(Step);
    if (HasFailure()) return;
  }
}

}  // namespace

namespace {

// Records fetched in runs (now and then one inserted among them), as a data driver brings them while the view
// shows its rows; between runs a row looked up by its record, an edit that moves a record in or out of the
// filter, a deletion, or a new filter or order; every few runs the view against the records kept as plain rows,
// by row and by each record's row.
TEST(MemTableView, RowsFetchedInRunsAgainstAPlainCopy) {
  Table T;
  TRecordsListEh* RL = T.Data.RecordsList();
  std::mt19937 Rng(7811);
  auto Rand = [&](int N) { return int(Rng() % unsigned(N)); };
  std::vector<Row> Copy;
  const char* FilterTexts[] = {"", "AMOUNT > 20"};
  const char* Sorts[] = {"", "AMOUNT"};
  int FilterNo = 0, SortNo = 0;
  Integer NextId = 1;
  auto Shown = [&](const Row& R) { return FilterNo == 0 || (!VarIsNull(R.Amount) && R.Amount.AsInteger() > 20); };
  auto Expected = [&] {
    std::vector<size_t> E;
    for (size_t I = 0; I < Copy.size(); ++I)
      if (Shown(Copy[I])) E.push_back(I);
    if (SortNo == 1)
      std::stable_sort(E.begin(), E.end(), [&](size_t A, size_t B) {
        return VarCompareNullFirstEh(Copy[A].Amount, Copy[B].Amount) == vrLessThan;
      });
    return E;
  };
  auto Amount = [&]() -> Variant { return Rand(6) == 0 ? Null() : Variant(double(Rand(50))); };
  for (int Round = 0; Round < 600; ++Round) {
    for (int K = 1 + Rand(40); K > 0; --K) {
      TMemoryRecordEh* R = RL->NewRecord();
      R->Data()[0] = Variant(NextId++);
      R->Data()[2] = Amount();
      const Row New{R->HashCode(), R->Data()[0], Null(), R->Data()[2]};
      // Now and then a record put among the others, as a user inserts one.
      if (Rand(8) == 0) {
        const Integer At = Rand(int(Copy.size()) + 1);
        RL->InsertRecord(At, R);
        Copy.insert(Copy.begin() + At, New);
      } else {
        RL->FetchRecord(R);
        Copy.push_back(New);
      }
    }
    const std::vector<size_t> E = Expected();
    const int Op = Rand(10);
    if (Op < 3) {
      // The row of a record: shown ones by their place, the others not at all.
      const size_t I = size_t(Rand(int(Copy.size())));
      const auto At = std::find(E.begin(), E.end(), I);
      ASSERT_EQ(T.View.IndexOfRec(RL->Rec(Integer(I))), At == E.end() ? -1 : Integer(At - E.begin())) << Round;
    } else if (Op < 6) {
      const Integer I = Rand(int(Copy.size()));
      TMemoryRecordEh* R = RL->Rec(I);
      R->Edit();
      R->SetDataValue(2, dvvValueEh, Amount());
      R->Post();
      Copy[size_t(I)].Amount = R->Data()[2];
    } else if (Op < 8) {
      const Integer I = Rand(int(Copy.size()));
      RL->DeleteRecord(I);
      Copy.erase(Copy.begin() + I);
    } else if (Op < 9) {
      FilterNo = Rand(2);
      T.View.SetFilterText(FilterTexts[FilterNo]);
    } else {
      SortNo = Rand(2);
      T.View.SetSortOrder(Sorts[SortNo]);
    }
    // Every few runs the rows are left as the fetches made them for the next run.
    if (Rand(3) != 0) continue;
    T.View.CheckConsistency();
    const std::vector<size_t> Now = Expected();
    ASSERT_EQ(T.View.Count(), Integer(Now.size())) << Round;
    for (size_t I = 0; I < Now.size(); ++I) {
      ASSERT_EQ(T.View.Rec(Integer(I))->HashCode(), Copy[Now[I]].Hash) << Round << " row " << I;
      ASSERT_EQ(T.View.IndexOfRec(RL->Rec(Integer(Now[I]))), Integer(I)) << Round << " row " << I;
    }
  }
}

}  // namespace
