// The in-memory storage: structure and fields, records and the change log with the exact events the
// listeners receive, and unique indexes.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "framework/rtl/ScopeGuard.h"
#include "framework/rtl/SysUtils.h"
#include "grid/memtable/MemTableDataEh.h"
#include "tests/common/TestTools.h"

namespace {

// The tests read an empty result as "F ran through without an exception", so one call can both
// compute a value and check for failure.
String ExceptionText(const std::function<void()>& F) { return TestTools::MessageOf(F); }

// A storage with fields ID (integer), NAME (string 20), AMOUNT (float).
struct Table {
  TMemTableDataEh Data{nullptr};
  // The build order fixes the field indexes the tests use as bare numbers: ID is 0, NAME is 1,
  // AMOUNT is 2.
  Table() {
    TMTDataStructEh* S = Data.DataStruct();
    S->BuildDataFieldForDef("ID", ftInteger, 0, 0);
    S->BuildDataFieldForDef("NAME", ftString, 20, 0);
    S->BuildDataFieldForDef("AMOUNT", ftFloat, 0, 0);
  }
  TRecordsListEh* RL() { return Data.RecordsList(); }
  // Fills a new record while it is still outside the list and attaches it by Post, so unique
  // checks and events see complete values. The returned pointer must not be deleted by the caller:
  // the list holds the record from then on.
  TMemoryRecordEh* Add(const Variant& Id, const Variant& Name, const Variant& Amount = Null()) {
    TMemoryRecordEh* R = RL()->NewRecord();
    // A record the list refused stays the caller's.
    auto Free = ScopeGuard([R] {
      // Runs on both ways out. After a good Post the record is attached and stays; if SetDataValue
      // or Post throws, it is deleted here and the exception goes on to the test.
      if (!R->Attached()) delete R;
    });
    R->SetDataValue(0, dvvValueEh, Id);
    R->SetDataValue(1, dvvValueEh, Name);
    R->SetDataValue(2, dvvValueEh, Amount);
    R->Post();
    return R;
  }
};

// Every event a listener hears, as "action:index".
struct Listener : TRecordsListNotificatorEh {
  std::vector<String> Log;
  explicit Listener(TMemTableDataEh* M) : TRecordsListNotificatorEh(nullptr) {
    SetDataObject(M);
    Log.clear();
    // Set only after the listener is attached, so attaching leaves nothing in the log. Index is
    // the record's position, or -1 when the change concerns the list as a whole.
    OnDataEvent = [this](TMemoryRecordEh*, Integer Index, TRecordsListNotification A) {
      // Indexed by the enumerator's number, so the texts must stay in the order of
      // TRecordsListNotification; a value inserted in that type would shift the names after it.
      static const char* Names[] = {"adding",   "added",   "changing", "changed", "deleting",
                                    "deleted",  "lchanging", "lchanged", "markingdel", "markeddel"};
      Log.push_back(String(Names[A]) + ":" + String::number(Index));
    };
  }
  // The handler writes to Log through this, and Log is destroyed before the base class part.
  // Clearing the handler first keeps a late event from reaching a dead vector.
  ~Listener() override { OnDataEvent = nullptr; }
};

TEST(MemTableStructure, FieldsIndexAndNames) {
  Table T;
  TMTDataStructEh* S = T.Data.DataStruct();
  // Names are matched without regard to letter case and the result follows the order asked for:
  // "amount;id" gives 2, 0. A single unknown name gives an empty array, while an unknown name
  // within a list throws. An empty Error means no exception is expected; otherwise only the end of
  // the message is compared.
  struct Case {
    const char* Names;
    TIntArray Expected;
    const char* Error;
  } Cases[] = {
      {"NAME", {1}, ""},
      {"amount;id", {2, 0}, ""},
      {"NOPE", {}, ""},
      {"ID;NOPE", {}, "Field 'NOPE' not found"},
  };
  for (const Case& C : Cases) {
    TIntArray Got;
    const String Err = ExceptionText([&] { Got = S->FieldsIndex(C.Names); });
    EXPECT_TRUE(*C.Error ? Err.endsWith(C.Error) : Err.isEmpty()) << C.Names << ": " << Err.toStdString();
    // After an exception Got was never assigned, so it is compared only when the call went
    // through.
    if (Err.isEmpty()) {
      EXPECT_EQ(Got, C.Expected) << C.Names;
    }
  }
  // The duplicate check ignores letter case: renaming ID to "name" collides with NAME.
  EXPECT_EQ(ExceptionText([&] { S->DataFields(0)->SetFieldName("name"); }), "DataStruct: Duplicate field name 'name'");
  EXPECT_EQ(ExceptionText([&] { S->CheckFieldName(""); }), "DataStruct: SFieldNameMissing");
  EXPECT_EQ(ExceptionText([&] { S->DataFields(2)->SetSize(8); }), "Invalid field size");
  // A rename in another letter case runs no duplicate check.
  S->DataFields(1)->SetFieldName("Name");
  EXPECT_EQ(S->DataFields(1)->FieldName(), "Name");

  // The component name is the class name plus the field name without the characters an identifier
  // cannot hold. "1st Total" and "1st-Total" both shrink to "1stTotal", so the later one gets the
  // suffix 2; the underscore is kept, so "1st_Total" collides with neither.
  TMTDataFieldEh* A = S->BuildDataFieldForDef("1st Total", ftString, 10, 0);
  EXPECT_EQ(A->Name(), "MTStringDataFieldEh1stTotal");
  TMTDataFieldEh* B = S->BuildDataFieldForDef("1st_Total", ftString, 10, 0);
  EXPECT_EQ(B->Name(), "MTStringDataFieldEh1st_Total");
  TMTDataFieldEh* C = S->BuildDataFieldForDef("1st-Total", ftString, 10, 0);
  EXPECT_EQ(C->Name(), "MTStringDataFieldEh1stTotal2");
  EXPECT_EQ(ExceptionText([&] { S->BuildDataFieldForDef("X", ftDataSet, 0, 0); }).isEmpty(), false);
  // Kept as the last step, because the first BeginRestruct succeeds and is not ended: the storage
  // stays in restructure mode until it is destroyed.
  EXPECT_EQ(ExceptionText([&] { T.Data.BeginRestruct(); T.Data.BeginRestruct(); }),
            "MemTableData already in RestructMode.");
}

TEST(MemTableStructure, AutoIncrementGivesMinusOneMinusTwo) {
  TMemTableDataEh M(nullptr);
  M.DataStruct()->BuildDataFieldForDef("A", ftAutoInc, 0, 0);
  M.DataStruct()->BuildDataFieldForDef("B", ftAutoInc, 0, 0);
  M.DataStruct()->BuildDataFieldForDef("N", ftString, 10, 0);
  std::vector<Integer> Got;
  for (int I = 0; I < 3; ++I) {
    TMemoryRecordEh* R = M.RecordsList()->NewRecord();
    R->Post();
    // Both fields of one record get the same number: the counter advances once per posted record,
    // not once per field.
    EXPECT_EQ(VarToStr(R->GetDataValue(0, dvvValueEh)), VarToStr(R->GetDataValue(1, dvvValueEh)));
    Got.push_back(R->GetDataValue(0, dvvValueEh).AsInteger());
  }
  EXPECT_EQ(Got, (std::vector<Integer>{-1, -2, -3}));
  // Fetched records are loaded data: no numbers are given.
  TMemoryRecordEh* F = M.RecordsList()->NewRecord();
  M.RecordsList()->FetchRecord(F);
  EXPECT_TRUE(VarIsNull(F->GetDataValue(0, dvvValueEh)));
  // The three posts took -1, -2 and -3, which leaves the counter at -4; the fetched record has not
  // moved it.
  EXPECT_EQ(M.AutoIncrement()->CurValue(), -4);
}

TEST(MemTableStructure, RestructureCarriesValues) {
  Table T;
  T.Add(1, "abcdefghijklmnop", 1.5);
  T.Add(2, "12", Null());
  // The changes are made on a copy, so the stored records stay untouched until Assign converts
  // them to the new structure in one go. The copy belongs to the caller and is deleted after each
  // Assign.
  TMTDataStructEh* New = T.Data.DataStruct()->GetCopy();
  // Shortening a text field cuts the stored values: 16 letters become "abcde".
  New->DataFields(1)->SetSize(5);
  // AMOUNT becomes a 3-character text; then NAME becomes a number.
  TMTDataFieldEh* Text = New->ChangeFieldType("AMOUNT", TMTStringDataFieldEh::StaticClass());
  // The size is set on the field ChangeFieldType returns, the one that now stands for AMOUNT in
  // the copy. Three characters are just enough for 1.5.
  Text->SetSize(3);
  T.Data.DataStruct()->Assign(New);
  delete New;
  TRecordsListEh* RL = T.RL();
  EXPECT_EQ(VarToStr(RL->Value(0, 1)), "abcde");
  EXPECT_EQ(VarToStr(RL->Value(0, 2)), FloatToStr(1.5));
  // A Null amount stays Null and does not become an empty text.
  EXPECT_TRUE(VarIsNull(RL->Value(1, 2)));

  TMTDataStructEh* N2 = T.Data.DataStruct()->GetCopy();
  // Texts that cannot be numbers turn Null; "12" becomes 12.
  N2->ChangeFieldType("NAME", TMTNumericDataFieldEh::StaticClass());
  T.Data.DataStruct()->Assign(N2);
  delete N2;
  EXPECT_TRUE(VarIsNull(RL->Value(0, 1)));
  EXPECT_EQ(RL->Value(1, 1).AsInteger(), 12);
  RL->CheckConsistency();
}

TEST(MemTableRecords, EachValueVersionWritesWhereItIsReadBack) {
  // Each case: the record's state, the version written, and the texts then read as the current, old and
  // being-edited values of NAME ("-" where there is none).
  enum TState { Browsing, Editing, ModifiedCached };
  // A version that has no buffer of its own in the given state falls back to the current value:
  // writing the oldest value of a browsed record changes what is stored. Once a cached edit has
  // kept old values, the same write goes to them and the posted "m" stays. During an edit, the
  // current and the edited value are written independently.
  struct Case {
    TState State;
    TDataValueVersionEh Version;
    const char* Cur;
    const char* Old;
    const char* Edited;
  } Cases[] = {
      {Browsing, dvvCurValueEh, "Ёж 'x'", "-", "-"},
      {Browsing, dvvOldestValue, "Ёж 'x'", "-", "-"},
      {Browsing, dvvRefreshValue, "Ёж 'x'", "-", "-"},
      {Editing, dvvCurValueEh, "Ёж 'x'", "-", "e"},
      {Editing, dvvOldestValue, "Ёж 'x'", "-", "e"},
      {Editing, dvvEditValueEh, "b", "-", "Ёж 'x'"},
      {ModifiedCached, dvvOldestValue, "m", "Ёж 'x'", "-"},
      {ModifiedCached, dvvRefreshValue, "m", "Ёж 'x'", "-"},
      {ModifiedCached, dvvOldValueEh, "m", "Ёж 'x'", "-"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(testing::Message() << int(C.State) << "/" << int(C.Version));
    Table T;
    T.Add(1, "a");
    TMemoryRecordEh* R = T.Add(2, "b");
    if (C.State == ModifiedCached) {
      // Switched on only after both records were added; otherwise the record would count as a
      // cached insert and not as a modified one.
      T.RL()->SetCachedUpdates(true);
      R->Edit();
      R->SetDataValue(1, dvvValueEh, "m");
      R->Post();
    } else if (C.State == Editing) {
      // The edit is left open without Post, so "e" exists only as the edit value while the stored
      // value is still "b".
      R->Edit();
      R->SetDataValue(1, dvvValueEh, "e");
    }
    R->SetDataValue(1, C.Version, String("Ёж 'x'"));
    EXPECT_EQ(VarToStr(R->GetDataValue(1, dvvCurValueEh)), C.Cur);
    // Reading a version the record does not have throws, so the old and edited values are asked
    // for only where they exist.
    EXPECT_EQ(R->OldData().empty() ? String("-") : VarToStr(R->GetDataValue(1, dvvOldValueEh)), C.Old);
    EXPECT_EQ(C.State == Editing ? VarToStr(R->GetDataValue(1, dvvEditValueEh)) : String("-"), C.Edited);
    // The other record is untouched.
    EXPECT_EQ(VarToStr(T.RL()->Rec(0)->GetDataValue(1, dvvCurValueEh)), "a");
  }
}

TEST(MemTableRecords, CachedChangesMergeAndCancelWithTheirEvents) {
  Table T;
  T.Add(1, "a");
  T.Add(2, "b");
  T.Add(3, "c");
  T.RL()->SetCachedUpdates(true);
  // Attached after the three plain adds, so the log starts with the first cached change.
  Listener L(&T.Data);

  // Insert, edit, delete in cached mode.
  TMemoryRecordEh* Ins = T.Add(4, "d");
  EXPECT_EQ(Ins->UpdateStatus(), usInserted);
  TMemoryRecordEh* Ed = T.RL()->Rec(1);
  Ed->Edit();
  Ed->SetDataValue(1, dvvValueEh, "B");
  EXPECT_EQ(VarToStr(Ed->GetDataValue(1, dvvCurValueEh)), "b");
  EXPECT_EQ(VarToStr(Ed->GetDataValue(1, dvvEditValueEh)), "B");
  Ed->Post();
  EXPECT_EQ(Ed->UpdateStatus(), usModified);
  EXPECT_EQ(VarToStr(Ed->GetDataValue(1, dvvOldValueEh)), "b");
  T.RL()->DeleteRecord(0);
  // In cached mode deleting a stored record only marks it: it keeps position 0 and is still
  // counted, hence three records plus the insert. The listener hears "markeddel" instead of
  // "deleting" and "deleted".
  EXPECT_EQ(T.RL()->Count(), 4);
  EXPECT_EQ(T.RL()->Rec(0)->UpdateStatus(), usDeleted);
  EXPECT_EQ(L.Log, (std::vector<String>{"adding:3", "added:3", "changing:1", "changed:1", "markeddel:0"}));
  T.RL()->CheckConsistency();

  L.Log.clear();
  // Undoes all three changes: the insert leaves the list, "b" comes back from the old values and
  // the delete mark is lifted. Several changes are reported as one list change with index -1. Ins
  // must not be used from here on.
  T.RL()->CancelUpdates();
  EXPECT_EQ(L.Log, (std::vector<String>{"lchanged:-1"}));
  EXPECT_EQ(T.RL()->Count(), 3);
  EXPECT_EQ(VarToStr(T.RL()->Value(1, 1)), "b");
  EXPECT_EQ(T.RL()->Rec(0)->UpdateStatus(), usUnmodified);
  EXPECT_FALSE(T.RL()->HasCachedChanges());
  T.RL()->CheckConsistency();

  // The same three changes merged: the deleted record goes for good.
  T.Add(4, "d");
  Ed = T.RL()->Rec(1);
  Ed->Edit();
  Ed->SetDataValue(1, dvvValueEh, "B");
  Ed->Post();
  T.RL()->DeleteRecord(0);
  L.Log.clear();
  T.RL()->MergeChangeLog();
  EXPECT_EQ(L.Log, (std::vector<String>{"lchanged:-1"}));
  EXPECT_EQ(T.RL()->Count(), 3);
  // With the marked record gone, the edited one moves up from position 1 to 0.
  EXPECT_EQ(VarToStr(T.RL()->Value(0, 1)), "B");
  for (Integer I = 0; I < 3; ++I) EXPECT_EQ(T.RL()->Rec(I)->UpdateStatus(), usUnmodified);
  T.RL()->CheckConsistency();

  // One entry merges with the record's own events.
  T.RL()->DeleteRecord(2);
  L.Log.clear();
  T.RL()->MergeChangeLog();
  EXPECT_EQ(L.Log, (std::vector<String>{"deleting:2", "deleted:2"}));
  EXPECT_EQ(T.RL()->Count(), 2);

  // A cached insert deleted again leaves a hole: changes are still pending until merged.
  TMemoryRecordEh* Tmp = T.Add(9, "x");
  T.RL()->DeleteRecord(Tmp->Index());
  EXPECT_TRUE(T.RL()->HasCachedChanges());
  T.RL()->CheckConsistency();
  // The first call only marks the record, so position 0 still holds it when the second call
  // arrives and is refused.
  EXPECT_EQ(ExceptionText([&] {
              T.RL()->DeleteRecord(0);
              T.RL()->DeleteRecord(0);
            }),
            "Can't MarkDel the Deleted record");
  EXPECT_EQ(ExceptionText([&] { T.RL()->DeleteRecords({{0, 0}}); }),
            "Delete a range of record in CachedUpdates mode is not supported");
}

TEST(MemTableRecords, CancelUpdatesGoesOnPastAModifiedRecordWithoutOldValues) {
  Table T;
  T.Add(1, "a");
  T.Add(2, "b");
  T.RL()->SetCachedUpdates(true);
  TMemoryRecordEh* R = T.RL()->Rec(1);
  R->Edit();
  R->SetDataValue(1, dvvValueEh, "B");
  R->Post();
  T.RL()->Rec(0)->SetUpdateStatus(usModified);  // set from outside: no old values
  T.Add(3, "c");
  // Record 0 has nothing to restore and is merely set back to unmodified; the cancel must still go
  // on to bring back "b" in record 1 and remove the added "c".
  T.RL()->CancelUpdates();
  EXPECT_EQ(T.RL()->Count(), 2);
  EXPECT_EQ(VarToStr(T.RL()->Value(1, 1)), "b");
  EXPECT_EQ(T.RL()->Rec(0)->UpdateStatus(), usUnmodified);
  EXPECT_FALSE(T.RL()->HasCachedChanges());
}

TEST(MemTableRecords, ValueVersionsAndErrors) {
  Table T;
  TMemoryRecordEh* R = T.Add(7, "x");
  // The record was posted outside cached mode and is not being edited, so it has neither old nor
  // edit values.
  EXPECT_EQ(ExceptionText([&] { R->GetDataValue(0, dvvOldValueEh); }),
            "TMemoryRecordEh.GetDataValues: Old values is not accessible.");
  EXPECT_EQ(ExceptionText([&] { R->GetDataValue(0, dvvEditValueEh); }),
            "TMemoryRecordEh.GetDataValues: Edit values is not accessible.");
  EXPECT_EQ(ExceptionText([&] { R->GetDataValue(3, dvvValueEh); }), "List index out of bounds (3)");
  EXPECT_EQ(ExceptionText([&] { R->Post(); }), "Dataset not in edit or insert mode");
  EXPECT_EQ(ExceptionText([&] { T.RL()->AddRecord(R); }), "The record is already attached to RecordsList.");
  Table Other;
  TMemoryRecordEh* Foreign = Other.RL()->NewRecord();
  EXPECT_EQ(ExceptionText([&] { T.RL()->AddRecord(Foreign); }), "Record.RecordsList is not the same.");
  // Never attached to a list, so it is still the test's to delete.
  delete Foreign;
  // SetDataValue converts, SetValue stores raw.
  R->SetDataValue(0, dvvValueEh, "12");
  EXPECT_EQ(VarType(R->GetDataValue(0, dvvValueEh)), varInteger);
  T.RL()->SetValue(0, 0, "raw");
  EXPECT_TRUE(VarIsStr(T.RL()->Value(0, 0)));
  // Puts a number back, so that the reads below do not work on the raw text.
  T.RL()->SetValue(0, 0, 7);
  // Several fields come back as a variant array, here with bounds 0 to 1, a single field as the
  // bare value. Index keys take the same two forms.
  EXPECT_EQ(VarArrayHighBound(R->DataIndexValues({0, 1}, dvvValueEh), 1), 1);
  EXPECT_FALSE(VarIsArray(R->DataIndexValues({0}, dvvValueEh)));
  EXPECT_TRUE(ExceptionText([&] { R->DataValues("NOPE", dvvValueEh); }).endsWith("Field 'NOPE' not found"));
}

TEST(MemTableIndex, UniqueKeysNullsAndPositions) {
  Table T;
  TMTIndexEh* Ix = T.RL()->Indexes()->Add();
  Ix->SetFields("ID");
  Ix->SetUnical(true);
  Ix->SetActive(true);
  T.Add(5, "a");
  T.Add(Null(), "n1");
  T.Add(Null(), "n2");  // Null keys may repeat
  Listener L(&T.Data);
  const String Err = ExceptionText([&] { T.Add(5, "dup"); });
  EXPECT_EQ(Err, "Unique key violation \r\n FieldNames: ID\r\n Value: \"5\"");
  // The key is checked before the record enters the list, so the count stays at three; the guard
  // in Add has deleted the refused record.
  EXPECT_EQ(T.RL()->Count(), 3);
  EXPECT_TRUE(L.Log.empty()) << "the listeners hear nothing of a refused record";
  // A change to an existing key is refused before it takes effect in the list.
  TMemoryRecordEh* R = T.RL()->Rec(1);
  R->Edit();
  R->SetDataValue(0, dvvValueEh, 5);
  EXPECT_TRUE(ExceptionText([&] { R->Post(); }).startsWith("Unique key violation"));
  // Drops the refused edit, so the record keeps its Null key and the index still matches the list.
  R->Cancel();
  Ix->CheckConsistency();

  // Insert at 0 shifts the positions; a move from 3 to 1 renumbers the entries between.
  TMemoryRecordEh* First = T.RL()->NewRecord();
  First->SetDataValue(0, dvvValueEh, 1);
  T.RL()->InsertRecord(0, First);
  Ix->CheckConsistency();
  Integer Pos = -1;
  ASSERT_TRUE(Ix->FindRecordIndexByKey(5, Pos));
  EXPECT_EQ(Pos, 1);
  // The keys now stand as 1, 5, Null, Null. Key 5 goes from position 1 to 3, and the two Null
  // records each move down by one.
  T.RL()->Move(1, 3);
  ASSERT_TRUE(Ix->FindRecordIndexByKey(5, Pos));
  EXPECT_EQ(Pos, 3);
  Ix->CheckConsistency();

  // Two-field index: array keys; a single value does not compare with them.
  TMTIndexEh* Ix2 = T.RL()->Indexes()->Add();
  Ix2->SetFields("ID;NAME");
  // Activated over four existing records, so the index has to be built from the list and not by
  // later adds.
  Ix2->SetActive(true);
  EXPECT_EQ(ExceptionText([&] { Ix2->FindKeyValueIndex(5, Pos); }),
            "TMTIndexEh.FindKeyValueIndex: values is not comparable.");
  Ix2->CheckConsistency();
}

TEST(MemTableIndex, MatchedRecordsAndRecordOwnEntry) {
  Table T;
  TMTIndexEh* Ix = T.RL()->Indexes()->Add();
  Ix->SetFields("NAME");
  Ix->SetActive(true);
  for (int I = 0; I < 7; ++I) T.Add(I, I % 2 ? "odd" : "even");
  std::vector<TMemoryRecordEh*> Recs;
  // Of the numbers 0 to 6, the records 1, 3 and 5 are "odd".
  Ix->FillMatchedRecsList("odd", Recs);
  EXPECT_EQ(Recs.size(), 3u);
  // Deleting one of several records with an equal key removes that record's own entry.
  T.RL()->DeleteRecord(3);
  Ix->CheckConsistency();
  TMemoryRecordEh* R = T.RL()->Rec(0);
  R->Edit();
  R->SetDataValue(1, dvvValueEh, "odd");
  R->Post();
  Ix->CheckConsistency();
}

}  // namespace

namespace {

TEST(MemTableRecords, ChangesAppliedAtOnceCalculatedFieldsAndRangeDeletes) {
  Table T;
  // Outside cached mode a handler applies each change through a one-record shadow log; what it writes
  // into the shadow record (a key from the server) reaches the stored record.
  std::vector<String> Applied;
  TRecordsListNotificatorEh Driver(nullptr);
  Driver.SetDataObject(&T.Data);
  Integer ServerKey = 100;
  Driver.OnApplyUpdates = [&](TMemTableDataEh* Shadow) {
    TRecordsListEh* SL = Shadow->RecordsList();
    // A failed ASSERT returns from the handler only, not from the test.
    ASSERT_EQ(SL->DeltaList().size(), 1u);
    TMemoryRecordEh* R = SL->DeltaList()[0];
    static const char* Kinds[] = {"unmodified", "modified", "inserted", "deleted"};
    // Where a record has no old values, the oldest value falls back to the current one. That is
    // why the insert reads "a>a" and the delete "A>A", and only the edit shows two different
    // texts.
    Applied.push_back(String(Kinds[R->UpdateStatus()]) + ":" + VarToStr(R->GetDataValue(1, dvvOldestValue)) + ">" +
                      VarToStr(R->GetDataValue(1, dvvValueEh)));
    // The key given here replaces whatever the caller set: "a" gets 100, and "keep", added with 1,
    // is stored as 101.
    if (R->UpdateStatus() == usInserted) R->SetDataValue(0, dvvValueEh, ServerKey++);
  };
  TMemoryRecordEh* A = T.Add(Null(), "a");
  EXPECT_EQ(A->GetDataValue(0, dvvValueEh).AsInteger(), 100);
  A->Edit();
  A->SetDataValue(1, dvvValueEh, "A");
  A->Post();
  T.RL()->DeleteRecord(0);
  EXPECT_EQ(Applied, (std::vector<String>{"inserted:a>a", "modified:a>A", "deleted:A>A"}));
  // A handler that refuses leaves the list as it was.
  T.Add(1, "keep");
  Driver.OnApplyUpdates = [](TMemTableDataEh*) { throw Exception("refused"); };
  EXPECT_EQ(ExceptionText([&] { T.RL()->DeleteRecord(0); }), "refused");
  EXPECT_EQ(T.RL()->Count(), 1);
  // Without this the adds below would be refused too. It also ends the handler's use of local
  // variables.
  Driver.OnApplyUpdates = nullptr;
  T.RL()->CheckConsistency();

  // Calculated fields: filled on every add and change, and for all records when the handler changes.
  T.Data.DataStruct()->DataFields(2)->SetCalculated(true);
  // Setting the handler recalculates the records already there, so "keep" gets 4 at once. Only
  // calculated fields are taken over from V; the text written to NAME is dropped.
  T.Data.SetOnFieldCalculation([](TMemoryRecordEh* R, TVariantArrayEh& V) {
    V[2] = double(VarToStr(R->Data()[1]).length());
    V[1] = "ignored: not calculated";
  });
  EXPECT_EQ(T.RL()->Value(0, 2).AsInteger(), 4);
  T.Add(2, "abcdef");
  EXPECT_EQ(T.RL()->Value(1, 2).AsInteger(), 6);
  EXPECT_EQ(VarToStr(T.RL()->Value(1, 1)), "abcdef");
  T.Data.SetOnFieldCalculation([](TMemoryRecordEh*, TVariantArrayEh&) {});
  // The handler fills nothing and the earlier 4 is gone: a calculated value does not survive from
  // one calculation to the next.
  EXPECT_TRUE(VarIsNull(T.RL()->Value(0, 2)));

  // A range delete packs the list once and reports one list change.
  for (int I = 3; I <= 8; ++I) T.Add(I, "r");
  TMTIndexEh* Ix = T.RL()->Indexes()->Add();
  Ix->SetFields("ID");
  Ix->SetActive(true);
  Listener L(&T.Data);
  // Both ends of a range are included, and positions are those before the delete. The keys stand
  // as 101, 2, 3, 4, 5, 6, 7, 8, so positions 1 to 2 remove 2 and 3, and positions 5 to 6 remove 6
  // and 7.
  T.RL()->DeleteRecords({{1, 2}, {5, 6}});
  EXPECT_EQ(L.Log, (std::vector<String>{"lchanged:-1"}));
  QStringList Ids;
  for (Integer I = 0; I < T.RL()->Count(); ++I) Ids << VarToStr(T.RL()->Value(I, 0));
  EXPECT_EQ(Ids.join(QChar(44)).toStdString(), "101,4,5,8");  // "keep" took the server key 101
  T.RL()->CheckConsistency();
}

}  // namespace
