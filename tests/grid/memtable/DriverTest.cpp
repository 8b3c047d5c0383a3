// Data drivers without a server: a provider data set read on demand and written back at once or cached
// under each error action, the statements the SQL driver generates, the dialects' identity queries and the
// server-type registry.
#include <gtest/gtest.h>

#include "framework/rtl/ScopeGuard.h"
#include "grid/memtable/DataDriverEh.h"
#include "grid/memtable/MemTableEh.h"
#include "tests/common/TestTools.h"

namespace {

String ErrorOf(const std::function<void()>& F) { return TestTools::MessageOf(F, QStringLiteral("no error")); }

// A provider of ten rows (id unique, name) and a table reading it through a base driver.
struct ProviderFixture {
  TComponent Owner{nullptr};
  TMemTableEh* P = new TMemTableEh(&Owner);
  TDataDriverEh* D = new TDataDriverEh(&Owner);
  TMemTableEh* T = new TMemTableEh(&Owner);
  ProviderFixture() {
    P->FieldDefs()->Add("id", ftInteger);
    P->FieldDefs()->Add("name", ftWideString, 20);
    auto* X = P->IndexDefs()->AddIndexDef();
    X->SetFields("name");
    X->SetOptions({ixUnique});
    P->CreateDataSet();
    for (int I = 1; I <= 10; ++I) P->AppendRecord({I, "p" + IntToStr(I)});
    D->SetProviderDataSet(P);
    D->SetKeyFields("id");
    T->SetDataDriver(D);
  }
  Integer Stored() { return T->MemTableData()->RecordsList()->Count(); }
  Integer Pending() {
    Integer N = 0;
    for (TMemoryRecordEh* R : T->MemTableData()->RecordsList()->DeltaList())
      if (R && R->UpdateStatus() != usUnmodified) ++N;
    return N;
  }
  String ProviderName(int Id) { return VarToStr(P->Lookup("id", Id, "name")); }
};

TEST(DataDriver, ReadsOnDemandAndAppliesAtOnce) {
  ProviderFixture F;
  F.T->Open();
  EXPECT_EQ(F.Stored(), 1);
  F.T->Next();
  EXPECT_EQ(F.Stored(), 2);
  // A filter that hides most rows still delivers the rows asked for.
  F.T->SetFilter("id > 8");
  F.T->SetFiltered(true);
  EXPECT_EQ(F.T->FieldByName("id")->AsInteger(), 9);
  F.T->SetFiltered(false);
  F.T->Last();
  EXPECT_EQ(F.Stored(), 10);
  EXPECT_TRUE(F.D->ProviderEOF());
  // Each post and delete reaches the provider before it completes.
  ASSERT_TRUE(F.T->Locate("id", 3, {}));
  F.T->Edit();
  F.T->FieldByName("name")->SetAsString("three");
  F.T->Post();
  EXPECT_EQ(F.ProviderName(3), "three");
  F.T->Delete();
  EXPECT_TRUE(F.P->Lookup("id", 3, "name").IsNull());
  F.T->AppendRecord({11, "eleven"});
  EXPECT_EQ(F.ProviderName(11), "eleven");
  // A provider error propagates and the post does not complete.
  ASSERT_TRUE(F.T->Locate("id", 4, {}));
  F.T->Edit();
  F.T->FieldByName("name")->SetAsString("p5");
  EXPECT_THROW(F.T->Post(), EDatabaseError);
  EXPECT_EQ(F.T->State(), dsEdit);
  F.T->Cancel();
  EXPECT_EQ(F.T->FieldByName("name")->AsString(), "p4");
  EXPECT_FALSE(F.T->HasCachedChanges());
}

TEST(DataDriver, CachedChangesUnderEachErrorAction) {
  struct Case {
    TUpdateErrorActionEh Action;
    Integer Applied;  // -1: raises
    Integer Pending;
  } Cases[] = {{ueaBreakAbortEh, 2, 3}, {ueaBreakRaiseEh, -1, 3}, {ueaCountinueEh, 4, 0}, {ueaCountinueSkip, 4, 1}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(int(C.Action));
    ProviderFixture F;
    F.T->SetCachedUpdates(true);
    F.T->SetFetchAllOnOpen(true);
    F.T->Open();
    // Five changes; the third collides with a name the provider holds.
    const char* Names[] = {"a", "b", "p7", "d", "e"};
    for (int I = 0; I < 5; ++I) {
      ASSERT_TRUE(F.T->Locate("id", I + 1, {}));
      F.T->Edit();
      F.T->FieldByName("name")->SetAsString(Names[I]);
      F.T->Post();
    }
    EXPECT_EQ(F.Pending(), 5);
    F.D->OnUpdateError = [&](TDataDriverEh*, TMemTableDataEh*, TMemoryRecordEh*, TUpdateErrorActionEh& A) {
      A = C.Action;
    };
    Integer Applied = -1;
    try {
      Applied = F.T->ApplyUpdates(-1);
    } catch (const EDatabaseError&) {
    }
    EXPECT_EQ(Applied, C.Applied);
    EXPECT_EQ(F.Pending(), C.Pending);
    EXPECT_EQ(F.ProviderName(2), "b");
    EXPECT_EQ(F.ProviderName(3), "p3");
    EXPECT_EQ(F.ProviderName(4), C.Applied == 4 ? "d" : "p4");
  }
}

TEST(DataDriver, AChangeWhoseKeyLeftTheProviderIsAnError) {
  ProviderFixture F;
  F.T->SetCachedUpdates(true);
  F.T->SetFetchAllOnOpen(true);
  F.T->Open();
  ASSERT_TRUE(F.T->Locate("id", 2, {}));
  F.T->Edit();
  F.T->FieldByName("name")->SetAsString("x");
  F.T->Post();
  ASSERT_TRUE(F.P->Locate("id", 2, {}));
  F.P->Delete();
  TMemoryRecordEh* Failed = nullptr;
  F.D->OnUpdateError = [&](TDataDriverEh*, TMemTableDataEh*, TMemoryRecordEh* R, TUpdateErrorActionEh& A) {
    Failed = R;
    A = ueaCountinueSkip;
  };
  EXPECT_EQ(F.T->ApplyUpdates(-1), 0);
  ASSERT_NE(Failed, nullptr);
  EXPECT_EQ(Failed->UpdateError()->Message(), "Record not found");
  EXPECT_EQ(F.Pending(), 1);
}

// A skipped insert keeps its error while the user corrects the row (edit, cancel, edit again, post); the next
// apply stores the row and forgets the error.
TEST(DataDriver, AFailedInsertKeepsItsErrorThroughEditsUntilApplied) {
  ProviderFixture F;
  F.T->SetCachedUpdates(true);
  F.T->SetFetchAllOnOpen(true);
  F.T->Open();
  F.T->Append();
  F.T->FieldByName("id")->SetAsInteger(20);
  F.T->FieldByName("name")->SetAsString("p5");  // the provider's names are unique
  F.T->Post();
  F.D->OnUpdateError = [&](TDataDriverEh*, TMemTableDataEh*, TMemoryRecordEh*, TUpdateErrorActionEh& A) {
    A = ueaCountinueSkip;
  };
  EXPECT_EQ(F.T->ApplyUpdates(-1), 0);
  ASSERT_TRUE(F.T->Locate("id", 20, {}));
  ASSERT_NE(F.T->UpdateError(), nullptr);
  const String Message = F.T->UpdateError()->Message();
  EXPECT_FALSE(Message.isEmpty());
  F.T->Edit();
  F.T->FieldByName("name")->SetAsString("x");
  F.T->Cancel();
  ASSERT_NE(F.T->UpdateError(), nullptr);
  F.T->Edit();
  F.T->FieldByName("name")->SetAsString("twenty");
  F.T->Post();
  ASSERT_NE(F.T->UpdateError(), nullptr);
  EXPECT_EQ(F.T->UpdateError()->Message(), Message);
  EXPECT_EQ(F.T->UpdateStatus(), usInserted);
  EXPECT_EQ(F.T->ApplyUpdates(-1), 1);
  EXPECT_EQ(F.ProviderName(20), "twenty");
  ASSERT_TRUE(F.T->Locate("id", 20, {}));
  EXPECT_EQ(F.T->UpdateError(), nullptr);
  EXPECT_EQ(F.Pending(), 0);
}

TEST(DataDriver, PendingChangesFlushedAfterAnInsertCancelOnlyTheFailedOne) {
  ProviderFixture F;
  F.T->SetCachedUpdates(true);
  F.T->SetFetchAllOnOpen(true);
  F.T->Open();
  const char* Names[] = {"a", "p9", "c"};  // the second collides
  for (int I = 0; I < 3; ++I) {
    ASSERT_TRUE(F.T->Locate("id", I + 1, {}));
    F.T->Edit();
    F.T->FieldByName("name")->SetAsString(Names[I]);
    F.T->Post();
  }
  F.T->SetCachedUpdates(false);
  F.T->SetRecNo(5);
  F.T->Insert();
  F.T->FieldByName("id")->SetAsInteger(20);
  F.T->FieldByName("name")->SetAsString("new");
  EXPECT_THROW(F.T->Post(), EDatabaseError);
  EXPECT_EQ(F.T->State(), dsBrowse);
  // The insert itself and the first pending change reached the provider; the colliding change was taken
  // back, and the one after it is still pending.
  EXPECT_EQ(F.ProviderName(20), "new");
  EXPECT_EQ(F.ProviderName(1), "a");
  EXPECT_EQ(F.ProviderName(2), "p2");
  EXPECT_EQ(F.Pending(), 1);
  EXPECT_TRUE(F.T->Locate("id", 2, {}));
  EXPECT_EQ(F.T->FieldByName("name")->AsString(), "p2");
  EXPECT_TRUE(F.T->Locate("id", 3, {}));
  EXPECT_EQ(F.T->UpdateStatus(), usModified);
}

// A lookup that reads on from the driver to find its key announces the rows it read, as a fetch does, so that a
// grid over the table shows them at once; one that finds its key among the rows read announces nothing. The
// current record stays either way.
TEST(DataDriver, RowsReadByALookupAreAnnounced) {
  ProviderFixture F;
  F.T->Open();
  auto* Source = new TDataSource(&F.Owner);
  Source->SetDataSet(F.T);
  int Changes = 0;
  Source->OnDataChange = [&](TObject*, TField* Field) {
    if (!Field) ++Changes;
  };
  struct TCase {
    bool All;  // LookupAll, which reads on to the end
    int Id;
    Integer Stored;
    int Changes;
  } Cases[] = {{false, 1, 1, 0}, {false, 4, 4, 1}, {false, 2, 4, 0}, {true, 7, 10, 1}, {true, 3, 10, 0}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(std::to_string(C.All) + " " + std::to_string(C.Id));
    Changes = 0;
    const Variant Name = C.All ? F.T->LookupAll("id", C.Id, "name", {}) : F.T->Lookup("id", C.Id, "name");
    EXPECT_EQ(VarToStr(Name), "p" + IntToStr(C.Id));
    EXPECT_EQ(F.Stored(), C.Stored);
    EXPECT_EQ(Changes, C.Changes);
    EXPECT_EQ(F.T->FieldByName("id")->AsInteger(), 1);
  }
}

TEST(DataDriver, TakingADriverFromAnotherTableAndSharedStorage) {
  ProviderFixture F;
  auto* Other = new TMemTableEh(&F.Owner);
  Other->SetDataDriver(F.D);
  EXPECT_EQ(F.T->DataDriver(), nullptr);
  EXPECT_EQ(Other->DataDriver(), F.D);
  auto* Shared = new TMemTableEh(&F.Owner);
  EXPECT_EQ(ErrorOf([&] { Other->SetExternalMemData(Shared); }),
            "Assigning to ExternalMemData is not allowed if DataDriver is assigned");
  EXPECT_EQ(ErrorOf([&] { Shared->SetExternalMemData(Shared); }), "Circular datalinks are not allowed");
  Shared->SetExternalMemData(F.P);
  Shared->Open();
  EXPECT_EQ(Shared->RecordCount(), 10);
  EXPECT_EQ(ErrorOf([&] { Shared->SetDataDriver(F.D); }),
            "Assigning to DataDriver is not allowed if ExternalMemData is assigned");
}

// ---- SQL texts ---------------------------------------------------------------------------------------------------
struct SqlFixture {
  TComponent Owner{nullptr};
  TCustomSQLDataDriverEh* D = new TCustomSQLDataDriverEh(&Owner);
  TMemTableDataEh Data{nullptr};
  TMemoryRecordEh* Rec = nullptr;
  explicit SqlFixture(const QStringList& Fields) {
    for (const String& N : Fields) Data.DataStruct()->BuildDataFieldForDef(N, ftInteger, 0, 0);
    Data.RecordsList()->SetCachedUpdates(true);
    Rec = Data.RecordsList()->NewRecord();
    for (Integer I = 0; I < Data.DataStruct()->Count(); ++I) Rec->Data()[size_t(I)] = Variant(I + 1);
    Data.RecordsList()->FetchRecord(Rec);
  }
  QStringList Generate() {
    D->GenerateDynamicSQLCommand(Rec, D->ServiceCommand());
    QStringList L;
    for (Integer I = 0; I < D->ServiceCommand()->CommandText()->Count(); ++I)
      L << D->ServiceCommand()->CommandText()->Strings(I);
    return L;
  }
};

TEST(SQLDataDriver, GeneratedStatements) {
  SqlFixture F({"id", "a", "b"});
  TDynaSQLParamsEh* P = F.D->DynaSQLParams();
  P->SetUpdateTable("t");
  P->SetKeyFields("id");
  P->SetUpdateFields("a, b");
  F.Rec->SetUpdateStatus(usInserted);
  EXPECT_EQ(F.Generate(), (QStringList{"insert into t", "  (id, a, b)", "values", "  (:id, :a, :b)"}));
  F.D->SpecParams()->Add("AUTO_INCREMENT_FIELD=id");
  EXPECT_EQ(F.Generate(), (QStringList{"insert into t", "  (a, b)", "values", "  (:a, :b)"}));
  // An update keeps the auto-increment field and finds the row by its old key.
  F.Rec->SetUpdateStatus(usModified);
  P->SetKeyFields("id, b");
  EXPECT_EQ(F.Generate(), (QStringList{"update t", "set", " a = :a,", " b = :b", "where", " id = :OLD_id and",
                                       " b = :OLD_b"}));
  F.Rec->SetUpdateStatus(usDeleted);
  EXPECT_EQ(F.Generate(), (QStringList{"delete from t", "where", " id = :OLD_id and", " b = :OLD_b"}));
  // Skipping unchanged fields: nothing changed, no statement.
  F.Rec->SetUpdateStatus(usUnmodified);
  F.Rec->Edit();
  F.Rec->Post();
  ASSERT_EQ(F.Rec->UpdateStatus(), usModified);
  P->SetSkipUnchangedFields(true);
  EXPECT_TRUE(F.Generate().isEmpty());
  P->SetUpdateFields("a, nope");
  EXPECT_EQ(ErrorOf([&] { F.Generate(); }), "Invalid field name \"nope\" in field list \"a,nope\"");
}

TEST(SQLDataDriver, LongColumnListsWrap) {
  QStringList Names;
  for (int I = 0; I < 20; ++I) Names << QStringLiteral("field%1_xx").arg(I, 2, 10, QChar('0'));
  SqlFixture F(Names);
  F.D->DynaSQLParams()->SetUpdateTable("t");
  F.D->DynaSQLParams()->SetUpdateFields(Names.join(", "));
  F.Rec->SetUpdateStatus(usInserted);
  const QStringList L = F.Generate();
  ASSERT_GT(L.size(), 4);
  // "  (" + 6 names of 10 and their separators is 73 characters: the line ends after the sixth name.
  EXPECT_EQ(L[1], "  (field00_xx, field01_xx, field02_xx, field03_xx, field04_xx, field05_xx");
  EXPECT_TRUE(L[2].startsWith("   , field06_xx")) << L[2].toStdString();
  EXPECT_TRUE(L.join("").contains("field19_xx)"));
}

TEST(SQLDataDriver, MacrosAndExecutionWithoutExecutor) {
  SqlFixture F({"id"});
  F.D->SetSelectSQL("select * from t %Filter% %SortOrder%");
  F.D->ApplyFilterText("a = 1");
  F.D->ApplyOrderByText("b");
  // With the default usages the macros stay as they are.
  EXPECT_FALSE(F.D->FilterTextSupported());
  EXPECT_EQ(F.D->FinalSelectSQL().trimmed(), "select * from t %Filter% %SortOrder%");
  F.D->MacroVars()->SetSpecMacrosUsages({smuUseFilterMacroEh, smuFilterWithANDPrecedingEh, smuUseSortOrderMacroEh,
                                         smuSortOrderWithCommaPrecedingEh});
  F.D->ApplyFilterText("a = 1");
  F.D->ApplyOrderByText("b");
  EXPECT_EQ(F.D->FinalSelectSQL().trimmed(), "select * from t AND (a = 1) , b");
  TDataSet* Cursor = reinterpret_cast<TDataSet*>(1);
  bool FreeOnEof = true;
  EXPECT_EQ(F.D->ExecuteCommand(F.D->SelectCommand(), Cursor, FreeOnEof), -1);
  EXPECT_EQ(Cursor, nullptr);
  // A change with no command to apply it is an error, not a success.
  F.Rec->SetUpdateStatus(usModified);
  EXPECT_THROW(F.D->DoUpdateRecord(&F.Data, F.Rec), EDatabaseError);
}

// A design-time database: records the commands it was asked to run.
class TRecordingDesignDataBase : public TComponent, public IDesignDataBaseEh {
 public:
  using TComponent::TComponent;
  COMPONENT_INTERFACES(TComponent)
  QStringList Ran;
  Integer ExecuteCommand(TCustomSQLCommandEh* Command, TDataSet*& Cursor, bool&) override {
    Ran << Command->CommandText()->Text().trimmed();
    Cursor = nullptr;
    return 7;
  }
};

TEST(SQLDataDriver, InTheDesignerCommandsRunThroughTheRegisteredDesignDataBase) {
  SqlFixture F({"id"});
  F.D->SetSelectSQL("select 1");
  F.D->SpecParams()->Add("AUTO_INCREMENT_FIELD=id");
  auto* Db = new TRecordingDesignDataBase(&F.Owner);
  Integer ProcRuns = 0;
  RegisterDesignDataBaseProcEh(TCustomSQLDataDriverEh::StaticClass(), [&](TCustomSQLDataDriverEh* D) {
    ++ProcRuns;
    D->SetDesignDataBase(Db);
  });
  auto Unregister = ScopeGuard([] { UnregisterDesignDataBaseProcEh(TCustomSQLDataDriverEh::StaticClass()); });
  TDataSet* Cursor = nullptr;
  bool FreeOnEof = false;
  // At run time the design database is never asked.
  EXPECT_EQ(F.D->ExecuteCommand(F.D->SelectCommand(), Cursor, FreeOnEof), -1);
  EXPECT_EQ(ProcRuns, 0);
  F.Owner.SetDesigning(true);
  EXPECT_TRUE(F.D->ComponentState().Contains(csDesigning));
  EXPECT_EQ(F.D->ExecuteCommand(F.D->SelectCommand(), Cursor, FreeOnEof), -1);
  EXPECT_EQ(ProcRuns, 1);
  EXPECT_EQ(Db->Ran, QStringList{"select 1"});
  EXPECT_EQ(F.D->GetDesignDataBase(), Db);
  // A design copy carries the commands and parameters but belongs to nobody.
  std::unique_ptr<TCustomSQLDataDriverEh> Copy(F.D->CreateDesignCopy());
  EXPECT_EQ(Copy->Owner(), nullptr);
  EXPECT_EQ(Copy->SelectSQL().trimmed(), "select 1");
  EXPECT_EQ(Copy->SpecParams()->Values("AUTO_INCREMENT_FIELD"), "id");
  // Freeing the design database clears the driver's reference.
  delete Db;
  EXPECT_EQ(F.D->DesignDataBase(), nullptr);
}

TEST(SQLDataDriver, DialectsReadGeneratedKeys) {
  struct Case {
    const char* Server;
    const char* Params;
    std::vector<String> Queries;
  } Cases[] = {
      {"Oracle", "SEQUENCE=s1\nSEQUENCE_FIELD=id", {"SELECT s1.nextval FROM dual", "insert"}},
      {"Interbase", "GENERATOR=g1\nGENERATOR_FIELD=id",
       {"SELECT GEN_ID(g1, 1) FROM RDB$DATABASE", "insert", "SELECT GEN_ID(g1, 0) FROM RDB$DATABASE"}},
      {"MSSQL", "AUTO_INCREMENT_FIELD=id", {"insert", "SELECT SCOPE_IDENTITY()"}},
      {"MSAccess", "AUTO_INCREMENT_FIELD=id", {"insert", "SELECT @@IDENTITY"}},
      {"DB2", "AUTO_INCREMENT_FIELD=id", {"insert"}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Server);
    SqlFixture F({"id", "a"});
    std::unique_ptr<TServerSpecOperationsEh> Ops(CreateServerSpecOperations(C.Server));
    ASSERT_TRUE(Ops);
    EXPECT_EQ(Ops->GetServerTypeName(), C.Server);
    F.D->SetServerSpecOperations(Ops.get());
    F.D->SpecParams()->SetText(C.Params);
    F.D->SetInsertSQL("insert into t (id, a) values (:id, :a)");
    std::vector<String> Ran;
    TComponent Holder(nullptr);
    F.D->OnExecuteCommand = [&](TCustomSQLDataDriverEh*, TCustomSQLCommandEh* Cmd, TDataSet*& Cursor, bool& Free) {
      const String Text = Cmd->FinalCommandText()->Text().trimmed();
      Ran.push_back(Text.startsWith("insert") ? String("insert") : Text);
      if (Text.startsWith("insert")) return 1;
      auto* R = new TMemTableEh(nullptr);
      R->FieldDefs()->Add("v", ftInteger);
      R->CreateDataSet();
      R->AppendRecord({77});
      Cursor = R;
      Free = true;
      return -1;
    };
    F.Rec->SetUpdateStatus(usInserted);
    F.D->DefaultUpdateRecord(&F.Data, F.Rec);
    EXPECT_EQ(Ran, C.Queries);
    if (String(C.Server) != "DB2") {
      EXPECT_EQ(F.Rec->Data()[0].AsInteger(), 77);
    }
  }
  EXPECT_EQ(ErrorOf([] { RegisterServerSpecOperations("MSSQL", [] { return new TServerSpecOperationsEh; }); }),
            "Server type w ith name: \"MSSQL\" is already registered");
  EXPECT_EQ(ServerSpecOperationsRegistry()->CommaText(), "AnsiServer,Oracle,MSSQL,Interbase,Infromix,DB2,Sybase,MSAccess");
}

}  // namespace
