// The SQL data driver against the test database: the select with filter and sort macros, generated
// insert, update and delete with bound values, the key read back after an insert, cached changes under
// each error action, a session lost in the middle of applying, and the memory table over ADO data sets.
#include <gtest/gtest.h>

#include <memory>

#include <QCoreApplication>

#include "framework/ado/ADODB.h"
#include "framework/rtl/ScopeGuard.h"
#include "grid/memtable/DataDriverEh.h"
#include "grid/memtable/MemTableEh.h"
#include "tests/common/TestEnv.h"

namespace {

String Table() { return QStringLiteral("mt35_%1").arg(QCoreApplication::applicationPid()); }

class SQLDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_TEST_DB();
    Conn = Connect();
    Conn->Execute("drop table if exists " + Table());
    Conn->Execute("create table " + Table() + " (id serial primary key, name varchar(60) unique not null, qty int)");
    for (int I = 1; I <= 3; ++I)
      Conn->Execute(QStringLiteral("insert into %1 (name, qty) values ('n%2', %3)").arg(Table()).arg(I).arg(I * 10));
    D = new TADODataDriverEh(&Owner);
    D->SetConnection(Conn);
    D->SetSelectSQL("select id, name, qty from " + Table() + " %Filter% %SortOrder%");
    D->MacroVars()->SetSpecMacrosUsages({smuUseFilterMacroEh, smuFilterAsWhereClauseEh, smuUseSortOrderMacroEh,
                                         smuSortOrderAsOrderByClauseEh});
    D->DynaSQLParams()->SetUpdateTable(Table());
    D->DynaSQLParams()->SetKeyFields("id");
    D->DynaSQLParams()->SetUpdateFields("name, qty");
    D->DynaSQLParams()->SetOptions({dsoDynamicSQLInsertEh, dsoDynamicSQLUpdateEh, dsoDynamicSQLDeleteEh});
    D->SpecParams()->Add("AUTO_INCREMENT_FIELD=id");
    T = new TMemTableEh(&Owner);
    T->SetDataDriver(D);
  }
  void TearDown() override {
    if (Conn) Conn->Execute("drop table if exists " + Table());
  }
  TADOConnection* Connect() {
    auto* C = new TADOConnection(&Owner);
    C->SetLoginPrompt(false);
    C->SetConnectionString(TestEnv::ConnectionString(TestEnv::PgUser(), TestEnv::PgPassword()));
    C->Open();
    return C;
  }
  String Sql(const String& Query) {
    TADOQuery Q(nullptr);
    Q.SetConnection(Check);
    Q.SQL()->SetText(Query);
    Q.Open();
    return Q.Fields()->Fields(0)->AsString();
  }
  QStringList Names() {
    QStringList R;
    TADOQuery Q(nullptr);
    Q.SetConnection(Check);
    Q.SQL()->SetText("select name from " + Table() + " order by id");
    Q.Open();
    for (; !Q.Eof(); Q.Next()) R << Q.Fields()->Fields(0)->AsString();
    return R;
  }
  void AppendNames(const QStringList& L) {
    for (const String& N : L) {
      T->Append();
      T->FieldByName("name")->SetAsString(N);
      T->FieldByName("qty")->SetAsInteger(1);
      T->Post();
    }
  }
  TComponent Owner{nullptr};
  TADOConnection* Conn = nullptr;
  TADOConnection* Check = nullptr;
  TADODataDriverEh* D = nullptr;
  TMemTableEh* T = nullptr;
};

TEST_F(SQLDriver, SelectWithFilterAndSortMacros) {
  Check = Conn;
  D->ApplyFilterText("qty > 10");
  D->ApplyOrderByText("name DESC");
  EXPECT_EQ(D->FinalSelectSQL().trimmed(), "select id, name, qty from " + Table() + " WHERE qty > 10 ORDER BY name DESC");
  T->SetFetchAllOnOpen(true);
  T->Open();
  QStringList Got;
  for (T->First(); !T->Eof(); T->Next()) Got << T->FieldByName("name")->AsString();
  EXPECT_EQ(Got, (QStringList{"n3", "n2"}));
  // A macro variable changes every final text.
  D->MacroVars()->SetMacro("%T%", "x");
  D->SetDeleteSQL("delete from %T%");
  EXPECT_EQ(D->FinalDeleteSQL().trimmed(), "delete from x");
  D->MacroVars()->SetMacro("%T%", "y");
  EXPECT_EQ(D->FinalDeleteSQL().trimmed(), "delete from y");
}

TEST_F(SQLDriver, FetchesOnDemand) {
  Check = Conn;
  T->Open();
  EXPECT_EQ(T->MemTableData()->RecordsList()->Count(), 1);
  T->Next();
  EXPECT_EQ(T->MemTableData()->RecordsList()->Count(), 2);
  // Appending before everything is read is refused.
  try {
    T->Append();
    FAIL() << "append allowed";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), "Attempt to append a record before all records have been read from DataDriver.");
  }
  T->Last();
  EXPECT_EQ(T->RecordCount(), 3);
  EXPECT_TRUE(D->ProviderEOF());
}

TEST_F(SQLDriver, GeneratedStatementsBindHostileTextsAndReadTheKeyBack) {
  Check = Connect();
  T->SetFetchAllOnOpen(true);
  T->Open();
  const String Quote = "O'Brien";
  const String Hostile = "x'); delete from " + Table() + "; --";
  AppendNames({Quote, Hostile});
  // Applied at once; the server's key came back into the records.
  EXPECT_EQ(Names(), (QStringList{"n1", "n2", "n3", Quote, Hostile}));
  ASSERT_TRUE(T->Locate("name", Hostile, {}));
  const String Id = T->FieldByName("id")->AsString();
  EXPECT_FALSE(Id.isEmpty());
  EXPECT_EQ(Sql("select name from " + Table() + " where id = " + Id), Hostile);
  // The statement text holds markers only; the values travelled bound.
  const String Insert = D->ServiceCommand()->FinalCommandText()->Text();
  EXPECT_TRUE(Insert.contains(":name")) << Insert.toStdString();
  EXPECT_FALSE(Insert.contains("Brien")) << Insert.toStdString();
  EXPECT_FALSE(Insert.contains(", id")) << "the auto-increment key is left out: " << Insert.toStdString();
  // Update and delete, found by the old key.
  T->Edit();
  T->FieldByName("name")->SetAsString(Hostile + "'2");
  T->Post();
  EXPECT_EQ(Sql("select name from " + Table() + " where id = " + Id), Hostile + "'2");
  const String Update = D->ServiceCommand()->FinalCommandText()->Text();
  EXPECT_TRUE(String(Update).remove(u'\r').contains("where\n id = :OLD_id")) << Update.toStdString();
  ASSERT_TRUE(T->Locate("name", Quote, {}));
  T->Delete();
  EXPECT_EQ(Names(), (QStringList{"n1", "n2", "n3", Hostile + "'2"}));
  // A row that left the server meanwhile: the update reaches nothing and fails, the record stays as it was.
  Check->Execute("delete from " + Table() + " where name = 'n1'");
  ASSERT_TRUE(T->Locate("name", "n1", {}));
  T->Edit();
  T->FieldByName("qty")->SetAsInteger(99);
  EXPECT_THROW(T->Post(), EDatabaseError);
  T->Cancel();
  EXPECT_EQ(T->FieldByName("qty")->AsInteger(), 10);
}

TEST_F(SQLDriver, UniqueViolationInTheThirdOfFiveCachedChanges) {
  Check = Connect();
  struct Case {
    TUpdateErrorActionEh Action;
    Integer Applied;        // ApplyUpdates' answer
    QStringList OnServer;   // names added on the server
    Integer StillPending;   // changes left in the log
  } Cases[] = {
      {ueaBreakAbortEh, 2, {"a", "b"}, 3},
      {ueaBreakRaiseEh, -1, {"a", "b"}, 3},
      {ueaCountinueEh, 4, {"a", "b", "d", "e"}, 0},
      {ueaCountinueSkip, 4, {"a", "b", "d", "e"}, 1},
      {ueaRetryEh, 5, {"a", "b", "c2", "d", "e"}, 0},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(int(C.Action));
    Conn->Execute("delete from " + Table() + " where name not like 'n_'");
    T->Close();
    T->SetCachedUpdates(true);
    T->SetFetchAllOnOpen(true);
    T->Open();
    AppendNames({"a", "b", "n1", "d", "e"});  // "n1" is on the server already
    D->OnUpdateError = [&](TDataDriverEh*, TMemTableDataEh*, TMemoryRecordEh* R, TUpdateErrorActionEh& A) {
      A = C.Action;
      // A retry after the cause is mended.
      if (A == ueaRetryEh) R->SetDataValues("name", dvvValueEh, Variant(String("c2")));
    };
    Integer Applied = -1;
    try {
      Applied = T->ApplyUpdates(-1);
    } catch (const EDatabaseError&) {
      Applied = -1;
    }
    EXPECT_EQ(Applied, C.Applied);
    QStringList Added = Names().mid(3);
    EXPECT_EQ(Added, C.OnServer);
    Integer Pending = 0;
    for (TMemoryRecordEh* R : T->MemTableData()->RecordsList()->DeltaList())
      if (R && R->UpdateStatus() != usUnmodified) ++Pending;
    EXPECT_EQ(Pending, C.StillPending);
    if (C.Action == ueaCountinueSkip) {
      // The skipped change keeps the server's refusal.
      TMemoryRecordEh* Failed = nullptr;
      for (TMemoryRecordEh* R : T->MemTableData()->RecordsList()->DeltaList())
        if (R && R->UpdateStatus() != usUnmodified) Failed = R;
      ASSERT_NE(Failed, nullptr);
      ASSERT_NE(Failed->UpdateError(), nullptr);
      EXPECT_EQ(Failed->Data()[1].AsString(), "n1");
      EXPECT_TRUE(Failed->UpdateError()->Message().contains("23505") ||
                  Failed->UpdateError()->Message().contains("unique") ||
                  Failed->UpdateError()->Message().contains("повтор"))
          << Failed->UpdateError()->Message().toStdString();
    }
    D->OnUpdateError = nullptr;
    T->CancelUpdates();
    T->SetCachedUpdates(false);
  }
}

Integer BackendOf(TADOConnection* C) { return C->Execute("select pg_backend_pid() as p")->Value(0, "p").AsInteger(); }

TEST_F(SQLDriver, SessionKilledWhileApplyingLosesNothingAndAppliesNothingTwice) {
  Check = Connect();
  T->SetCachedUpdates(true);
  T->SetFetchAllOnOpen(true);
  T->Open();
  AppendNames({"k1", "k2", "k3", "k4", "k5"});
  const Integer Pid = BackendOf(Conn);
  int Seen = 0;
  // After the second change is on the server, its session ends.
  D->OnGetBackUpdatedValues = [&](TCustomSQLDataDriverEh* Drv, TMemoryRecordEh* R, TCustomSQLCommandEh* Cmd,
                                  TDataSet* Res) {
    Drv->DefaultGetUpdatedServerValues(R, Cmd, Res);
    if (++Seen == 2) Check->Execute(QStringLiteral("select pg_terminate_backend(%1)").arg(Pid));
  };
  EXPECT_THROW(T->ApplyUpdates(-1), EDatabaseError);
  QStringList OnServer = Names().mid(3);
  EXPECT_EQ(OnServer, (QStringList{"k1", "k2"}));
  Integer Pending = 0;
  for (TMemoryRecordEh* R : T->MemTableData()->RecordsList()->DeltaList())
    if (R && R->UpdateStatus() != usUnmodified) ++Pending;
  EXPECT_EQ(Pending, 3);
  // Again on a new session: the rest, once each.
  D->OnGetBackUpdatedValues = nullptr;
  EXPECT_EQ(T->ApplyUpdates(-1), 3);
  EXPECT_EQ(Names().mid(3), (QStringList{"k1", "k2", "k3", "k4", "k5"}));
  EXPECT_FALSE(T->HasCachedChanges());
}

TEST_F(SQLDriver, RefreshRecordTakesTheServersRowThroughItsOwnColumnOrder) {
  Check = Connect();
  // The refresh query lists its columns in another order than the select: each value goes to its field by name.
  D->SetGetrecSQL("select qty, name, id from " + Table() + " where id = :OLD_id");
  T->SetFetchAllOnOpen(true);
  T->Open();
  ASSERT_EQ(T->RecordCount(), 3);
  const String Fresh = "Пётр 'Щука' \"мл.\"";
  Check->Execute("update " + Table() + " set name = " + QuotedStr(Fresh) + ", qty = null where name = 'n2'");
  Check->Execute("update " + Table() + " set qty = 31 where name = 'n3'");
  ASSERT_TRUE(T->Locate("name", "n2", {}));
  const Integer Id = T->FieldByName("id")->AsInteger();
  T->RefreshRecord();
  EXPECT_EQ(T->FieldByName("id")->AsInteger(), Id);
  EXPECT_EQ(T->FieldByName("name")->AsString(), Fresh);
  EXPECT_TRUE(T->FieldByName("qty")->IsNull());
  // A later edit of the refreshed record finds its row by the key.
  T->Edit();
  T->FieldByName("qty")->SetAsInteger(5);
  T->Post();
  EXPECT_EQ(Sql(QStringLiteral("select name || '/' || qty from %1 where id = %2").arg(Table()).arg(Id)), Fresh + "/5");
  // Only the record asked for was refreshed.
  ASSERT_TRUE(T->Locate("name", "n3", {}));
  EXPECT_EQ(T->FieldByName("qty")->AsInteger(), 30);
  T->RefreshRecord();
  EXPECT_EQ(T->FieldByName("qty")->AsInteger(), 31);
  // A row gone from the server is reported, not taken as refreshed.
  Check->Execute("delete from " + Table() + " where name = 'n1'");
  ASSERT_TRUE(T->Locate("name", "n1", {}));
  EXPECT_THROW(T->RefreshRecord(), Exception);
  EXPECT_EQ(T->FieldByName("qty")->AsInteger(), 10);
}

TEST_F(SQLDriver, SkippingUnchangedFieldsKeepsWhatAnotherUserStoredMeanwhile) {
  Check = Connect();
  D->DynaSQLParams()->SetSkipUnchangedFields(true);
  T->SetFetchAllOnOpen(true);
  T->Open();
  // Each case: another session changes one column, this table changes the other; both survive.
  struct Case {
    const char* Row;
    String Theirs;    // set by the other session
    bool WeSetName;   // this table changes name (else qty)
    String Expected;  // name/qty on the server afterwards
  } Cases[] = {
      {"n1", "qty = 111", true, "Д'Артаньян/111"},
      {"n2", "name = 'Ёж ''колючий'''", false, "Ёж 'колючий'/77"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Row);
    Check->Execute("update " + Table() + " set " + C.Theirs + " where name = '" + C.Row + "'");
    ASSERT_TRUE(T->Locate("name", String(C.Row), {}));
    const String Id = T->FieldByName("id")->AsString();
    T->Edit();
    if (C.WeSetName)
      T->FieldByName("name")->SetAsString("Д'Артаньян");
    else
      T->FieldByName("qty")->SetAsInteger(77);
    T->Post();
    EXPECT_EQ(Sql("select name || '/' || qty from " + Table() + " where id = " + Id), C.Expected);
  }
}

TEST_F(SQLDriver, MacroNamesTravelWithACopiedDriver) {
  Check = Conn;
  D->SetSelectSQL("select id, name, qty from " + Table() + " %Where% order by id");
  D->MacroVars()->SpecMacros()->SetFilterMacroName("%Where%");
  D->MacroVars()->SetSpecMacrosUsages({smuUseFilterMacroEh, smuFilterAsWhereClauseEh});
  auto* Copy = new TADODataDriverEh(&Owner);
  Copy->SetConnection(Conn);
  Copy->AssignFromDesignDriver(D);
  Copy->ApplyFilterText("qty >= 20");
  auto* M = new TMemTableEh(&Owner);
  M->SetDataDriver(Copy);
  M->SetFetchAllOnOpen(true);
  M->Open();
  QStringList Got;
  for (M->First(); !M->Eof(); M->Next()) Got << M->FieldByName("name")->AsString();
  EXPECT_EQ(Got, (QStringList{"n2", "n3"}));
  // The original keeps its own filter.
  EXPECT_EQ(D->FinalSelectSQL().simplified(), "select id, name, qty from " + Table() + " order by id");
}

TEST_F(SQLDriver, SharedResolverHooksAndADriversOwnConnection) {
  Check = Conn;
  Conn->Execute("create temp table mt35_log (name varchar(60), status int)");
  TSQLDataDriverResolver* R = DefaultSQLDriverResolver();
  auto Reset = ScopeGuard([R] {
    R->OnExecuteCommand = nullptr;
    R->OnUpdateRecord = nullptr;
  });
  // The shared resolver runs commands only for drivers without a connection; this one has its own.
  R->OnExecuteCommand = [](TCustomSQLDataDriverEh*, TCustomSQLCommandEh*, TDataSet*&, bool&, bool&) -> Integer {
    throw Exception("no route through the shared resolver");
  };
  T->SetFetchAllOnOpen(true);
  T->Open();
  EXPECT_EQ(T->RecordCount(), 3);
  // A resolver's update hook that takes the change over: the driver's own statement is not run.
  R->OnUpdateRecord = [&](TCustomSQLDataDriverEh*, TMemTableDataEh*, TMemoryRecordEh* Rec, bool& Processed) {
    TADOCommand C(nullptr);
    C.SetConnection(Conn);
    C.SetCommandText("insert into mt35_log values (:n, :s)");
    static_cast<TParameter*>(C.Parameters()->Items(0))->SetValue(Rec->GetDataValue(1, dvvValueEh));
    static_cast<TParameter*>(C.Parameters()->Items(1))->SetValue(Variant(Integer(Rec->UpdateStatus())));
    Integer Affected = 0;
    C.Execute(Affected);
    Processed = true;
  };
  const String Name = "Щ'); drop table mt35_log; --";
  AppendNames({Name});
  EXPECT_EQ(Names(), (QStringList{"n1", "n2", "n3"}));
  EXPECT_EQ(Sql("select name || '/' || status from mt35_log"), Name + "/" + QString::number(int(usInserted)));
  // Without the hook the driver applies its change itself.
  R->OnUpdateRecord = nullptr;
  AppendNames({"ёж"});
  EXPECT_EQ(Names(), (QStringList{"n1", "n2", "n3", "ёж"}));
  EXPECT_EQ(Sql("select count(*) from mt35_log"), "1");
}

TEST_F(SQLDriver, AProviderFollowsItsConnectionAcrossOwnersAndItsFreeing) {
  Check = Conn;
  auto* C = Connect();
  Owner.RemoveComponent(C);  // a connection made elsewhere
  auto* P = new TADOConnectionProviderEh(&Owner);
  P->SetConnection(C);
  D->SetConnectionProvider(P);
  // Taken into the same owner later (as a data module gathers its parts): still the provider's connection.
  Owner.InsertComponent(C);
  T->SetFetchAllOnOpen(true);
  T->Open();
  EXPECT_EQ(T->RecordCount(), 3);
  AppendNames({"после"});
  EXPECT_EQ(Names().last(), "после");
  // Once freed it is forgotten: a change is refused with a reason and nothing is stored.
  delete C;
  T->Edit();
  T->FieldByName("name")->SetAsString("без связи");
  try {
    T->Post();
    ADD_FAILURE() << "posted without a connection";
  } catch (const Exception& E) {
    EXPECT_TRUE(E.Message().contains("Connection is not assigned")) << E.Message().toStdString();
  }
  T->Cancel();
  EXPECT_EQ(Names().last(), "после");
}

TEST_F(SQLDriver, AKeyTakenFromASequenceBeforeTheInsertThroughACursorLeftToOpen) {
  Check = Conn;
  const String Seq = Table() + "_seq";
  Conn->Execute("create temp sequence " + Seq + " start 500");
  std::unique_ptr<TServerSpecOperationsEh> Ops(CreateServerSpecOperations("Oracle"));
  ASSERT_TRUE(Ops);
  D->SetServerSpecOperations(Ops.get());
  D->SpecParams()->SetText("SEQUENCE=" + Seq + "\nSEQUENCE_FIELD=id");
  // The application's hook answers the dialect's sequence query with a cursor it leaves for the driver to open.
  D->OnExecuteCommand = [&](TCustomSQLDataDriverEh* X, TCustomSQLCommandEh* Cmd, TDataSet*& Cur, bool& Free) {
    if (!Cmd->FinalCommandText()->Text().contains(".nextval FROM dual")) return X->DefaultExecuteCommand(Cmd, Cur, Free);
    auto* Q = new TADOQuery(nullptr);
    Q->SetConnection(Conn);
    Q->SQL()->SetText("select nextval(" + QuotedStr(Seq) + ")");
    Cur = Q;
    Free = true;
    return Integer(-1);
  };
  auto Unhook = ScopeGuard([this] {
    D->OnExecuteCommand = nullptr;
    D->SetServerSpecOperations(nullptr);
  });
  T->SetFetchAllOnOpen(true);
  T->Open();
  AppendNames({"Ёлка 'Б'", "Щ"});
  EXPECT_EQ(Sql("select string_agg(id || '=' || name, ',' order by id) from " + Table() + " where id >= 500"),
            "500=Ёлка 'Б',501=Щ");
  ASSERT_TRUE(T->Locate("name", "Щ", {}));
  EXPECT_EQ(T->FieldByName("id")->AsInteger(), 501);
}

// ---- the memory table over ADO data sets ----------------------------------------------------------------------
TEST_F(SQLDriver, MasterDetailInThreeModesFollowsAnADOMaster) {
  Check = Conn;
  Conn->Execute("create temp table mt35_det (mid int, v varchar(10))");
  Conn->Execute("insert into mt35_det values (1, 'a'), (1, 'b'), (2, 'c'), (3, 'd'), (3, 'e'), (3, 'f')");
  TADOQuery* Master = new TADOQuery(&Owner);
  Master->SetConnection(Conn);
  Master->SQL()->SetText("select id from " + Table() + " order by id");
  Master->Open();
  auto* MS = new TDataSource(&Owner);
  MS->SetDataSet(Master);
  auto Values = [](TMemTableEh* X) {
    QStringList R;
    for (X->First(); !X->Eof(); X->Next()) R << X->FieldByName("v")->AsString();
    return R;
  };
  // On self: all detail rows held, filtered by the master's key.
  {
    auto* Det = new TMemTableEh(&Owner);
    auto* DQ = new TADOQuery(&Owner);
    DQ->SetConnection(Conn);
    DQ->SQL()->SetText("select mid, v from mt35_det order by v");
    Det->LoadFromDataSet(DQ, 0, lmCopy, false);
    Det->SetMasterSource(MS);
    Det->SetMasterFields("id");
    Det->SetDetailFields("mid");
    Master->First();
    EXPECT_EQ(Values(Det), (QStringList{"a", "b"}));
    Master->Next();
    EXPECT_EQ(Values(Det), (QStringList{"c"}));
    Master->Next();
    EXPECT_EQ(Values(Det), (QStringList{"d", "e", "f"}));
    Det->Append();  // a new detail row takes the master's key
    Det->FieldByName("v")->SetAsString("g");
    Det->Post();
    EXPECT_EQ(Det->FieldByName("mid")->AsInteger(), 3);
  }
  // On the provider, and on self after the provider: the driver's select takes the master's key.
  for (TMasterDetailSideEh Side : {mdsOnProviderEh, mdsOnSelfAfterProviderEh}) {
    SCOPED_TRACE(int(Side));
    auto* Drv = new TADODataDriverEh(&Owner);
    Drv->SetConnection(Conn);
    Drv->SetSelectSQL("select mid, v from mt35_det where mid = :id order by v");
    int Selects = 0;
    Drv->OnExecuteCommand = [&](TCustomSQLDataDriverEh* X, TCustomSQLCommandEh* Cmd, TDataSet*& Cur, bool& Free) {
      if (Cmd == X->SelectCommand()) ++Selects;
      return X->DefaultExecuteCommand(Cmd, Cur, Free);
    };
    auto* Det = new TMemTableEh(&Owner);
    Det->SetDataDriver(Drv);
    Det->SetFetchAllOnOpen(true);
    Det->SetMasterDetailSide(Side);
    Det->SetMasterSource(MS);
    Det->SetMasterFields("id");
    Det->SetDetailFields("mid");
    Master->First();
    Det->Open();
    EXPECT_EQ(Values(Det), (QStringList{"a", "b"}));
    Master->Next();
    EXPECT_EQ(Values(Det), (QStringList{"c"}));
    Master->First();
    EXPECT_EQ(Values(Det), (QStringList{"a", "b"}));
    if (Side == mdsOnSelfAfterProviderEh) {
      // The details of a master already visited are not fetched again.
      EXPECT_EQ(Selects, 2);
      EXPECT_EQ(Det->MemTableData()->RecordsList()->Count(), 3);
    } else {
      EXPECT_EQ(Selects, 3);
    }
    delete Det;
    delete Drv;
  }
}

TEST_F(SQLDriver, RangeAggregatesEqualTheServers) {
  Check = Conn;
  Conn->Execute("create temp table mt35_agg as select g as id, (g * 37) % 101 - 20 as v from generate_series(1, 500) g");
  Conn->Execute("update mt35_agg set v = null where id % 17 = 0");
  auto* Q = new TADOQuery(&Owner);
  Q->SetConnection(Conn);
  Q->SQL()->SetText("select id, v from mt35_agg order by id");
  auto* M = new TMemTableEh(&Owner);
  EXPECT_EQ(M->LoadFromDataSet(Q, 0, lmCopy, false), 500);
  ASSERT_TRUE(M->Locate("id", 101, {}));
  const TBookmark From = M->GetBookmark();
  ASSERT_TRUE(M->Locate("id", 350, {}));
  const TBookmark To = M->GetBookmark();
  TAggrResultArr Res;
  M->GetAggregatedValuesForRange(From, To, "v", Res, {agfSumEh, agfCountEh, agfAvg, agfMin, agfMax});
  TADOQuery S(nullptr);
  S.SetConnection(Conn);
  S.SQL()->SetText("select sum(v), count(v), min(v), max(v) from mt35_agg where id between 101 and 350");
  S.Open();
  EXPECT_EQ(Res[agfSumEh].AsInteger(), S.Fields()->Fields(0)->AsInteger());
  EXPECT_EQ(Res[agfCountEh].AsInteger(), S.Fields()->Fields(1)->AsInteger());
  EXPECT_EQ(Res[agfMin].AsInteger(), S.Fields()->Fields(2)->AsInteger());
  EXPECT_EQ(Res[agfMax].AsInteger(), S.Fields()->Fields(3)->AsInteger());
}

TEST_F(SQLDriver, LoadHundredThousandRowsAndSaveIntoATable) {
  Check = Conn;
  auto* Q = new TADOQuery(&Owner);
  Q->SetConnection(Conn);
  Q->SQL()->SetText(
      "select g as id, 'имя ' || g as name, (g % 1000)::numeric(10,2) / 4 as qty from generate_series(1, 100000) g");
  auto* M = new TMemTableEh(&Owner);
  EXPECT_EQ(M->LoadFromDataSet(Q, 0, lmCopy, false), 100000);
  EXPECT_EQ(M->RecordCount(), 100000);
  ASSERT_TRUE(M->Locate("id", 76543, {}));
  EXPECT_EQ(M->FieldByName("name")->AsString(), "имя 76543");
  // Into a table on the server, checked with SQL; the destination lacks qty.
  Conn->Execute("create temp table mt35_copy (id int, name varchar(40))");
  auto* Dest = new TADOTable(&Owner);
  Dest->SetConnection(Conn);
  Dest->SetTableName("mt35_copy");
  M->SetFilter("id <= 300");
  M->SetFiltered(true);
  EXPECT_EQ(M->SaveToDataSet(Dest, 0), 300);
  EXPECT_EQ(Sql("select count(*) || ' ' || sum(id) || ' ' || max(name) from mt35_copy"), "300 45150 имя 99");
}

}  // namespace
