// The data module on the test database: its start-up connection, every statement with its parameters, the
// login's connection string, and the number normalisation for assembled SQL.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <memory>
#include <set>

#include "app/shared/ShopDay.h"
#include "app/shared/MainDataModule.h"
#include "tests/common/TestEnv.h"

namespace {

// Points XDG_CONFIG_HOME at a fresh folder, with a start-up file when Lines are given.
class TConfigHome {
 public:
  // FOld is filled before the body overwrites the variable. Without Lines the folder stays empty,
  // which is how a test shows the program a user who has no start-up file.
  explicit TConfigHome(const QStringList& Lines = {}) : FOld(qgetenv("XDG_CONFIG_HOME")) {
    qputenv("XDG_CONFIG_HOME", FDir.path().toUtf8());
    if (Lines.isEmpty()) return;
    QDir().mkpath(FDir.path() + "/kez-erp");
    QFile F(FDir.path() + "/kez-erp/kez-erp.ini");
    F.open(QIODevice::WriteOnly);
    F.write((Lines.join("\n") + "\n").toUtf8());
  }
  // The body runs before the members are destroyed, so the variable no longer points into FDir
  // when that folder is deleted with its file.
  ~TConfigHome() { qputenv("XDG_CONFIG_HOME", FOld); }

 private:
  QTemporaryDir FDir;
  QByteArray FOld;
};

// The password is a parameter so that one test can send a wrong one while server, database and
// user stay right.
QStringList TestAccountFile(const String& Password) {
  return {"[Startup]", "Server=" + TestEnv::PgHost(), "Database=" + TestEnv::PgDatabase(), "User=" + TestEnv::PgUser(),
          "Password=" + Password};
}

// Creation itself opens the start-up connection from the file under XDG_CONFIG_HOME. A refused
// connection therefore throws from here, and a TConfigHome must be in place before the call.
std::unique_ptr<TDataModule6> CreateModule() { return std::unique_ptr<TDataModule6>(NewObject<TDataModule6>(nullptr)); }

TEST(DataModule, NormalizeDecimalSeparatorAcceptsNumbersOnly) {
  // Built by the plain constructor, the module needs no server, so this test runs without the
  // database.
  TDataModule6 M(nullptr, 0);
  M.Delim = ",";  // the stamp row's separator does not leak into SQL
  // Blank text counts as 0, a comma becomes a point, and outer spaces and a leading plus go. Other
  // digits stay as typed: "007,50" gives "007.50", and the 30-digit value would be damaged by a
  // detour through a double or a 64-bit integer.
  const std::pair<const char*, const char*> Good[] = {
      {"", "0"},      {"   ", "0"},         {"12", "12"},
      {"1,5", "1.5"}, {"1.5", "1.5"},       {" -0,25 ", "-0.25"},
      {"+7", "7"},    {"007,50", "007.50"}, {"123456789012345678901234567890", "123456789012345678901234567890"},
  };
  for (const auto& [In, Out] : Good)
    EXPECT_EQ(M.NormalizeDecimalSeparator(QString::fromUtf8(In)), QString::fromUtf8(Out)) << In;
  // At most one separator is allowed, with digits on both sides, and only ASCII digits count.
  // Grouped thousands, exponents and trailing text must throw, since the result is put straight
  // into SQL text.
  const char* Bad[] = {"1,2,3", "1.234,5", ",5",     "1.", "1 000", "1e3", "abc", "12;", "1'); drop table x; --",
                       "--1",   "٣",       "1,5 руб"};
  for (const char* In : Bad) {
    try {
      M.NormalizeDecimalSeparator(QString::fromUtf8(In));
      // Records the failure without leaving the test, so the remaining inputs are still tried.
      ADD_FAILURE() << "accepted " << In;
    } catch (const EConvertError& E) {
      // The message has to quote the input exactly as it was typed, so the user can recognise it.
      EXPECT_TRUE(E.Message().contains(QString::fromUtf8(In)) &&
                  E.Message().contains(QStringLiteral("не является числом")))
          << E.Message().toStdString();
    }
  }
}

TEST(DataModule, StartupSettingsComeFromTheFileThenTheCommandLine) {
  {
    // The inner block ends this object, and so restores the variable, before File below sets its
    // own folder.
    TConfigHome None;
    const TStartupSettings S = ReadStartupSettings(QString(), QString());
    EXPECT_FALSE(S.FromFile);
    EXPECT_EQ(S.Server, DefaultServerName);
    EXPECT_EQ(S.Database, DefaultDatabaseName);
    EXPECT_EQ(S.User, SuperUserName);
    const TStartupSettings A = ReadStartupSettings("srv", "db");
    EXPECT_EQ(A.Server + "/" + A.Database, String("srv/db"));
    // One argument alone does not count, as at the login.
    EXPECT_EQ(ReadStartupSettings("srv", QString()).Server, DefaultServerName);
  }
  // The password holds ";" and "=", so the reader must keep everything after the first "=".
  // Database is left out on purpose: a key missing from the file takes its default while the
  // others keep the file's values.
  TConfigHome File({"[Startup]", "User=kez_start", "Password=p;w{}=x", "Server=db.local"});
  const TStartupSettings S = ReadStartupSettings(QString(), QString());
  EXPECT_TRUE(S.FromFile);
  EXPECT_EQ(S.User, String("kez_start"));
  EXPECT_EQ(S.Password, String("p;w{}=x"));
  EXPECT_EQ(S.Server, String("db.local"));
  EXPECT_EQ(S.Database, DefaultDatabaseName);
  // The two arguments replace server and database only; the user still comes from the file.
  const TStartupSettings A = ReadStartupSettings("srv", "db");
  EXPECT_EQ(A.Server + "/" + A.Database + "/" + A.User, String("srv/db/kez_start"));
}

// The user's file wins over the workstation's, whatever the other holds; a folder in the user's place is still
// the user's (the start then names it); nothing at either place means the built-in defaults.
TEST(DataModule, ConfigurationFileIsTheUsersElseTheWorkstations) {
  QTemporaryDir Dir;
  const String User = Dir.path() + "/user.ini", Site = Dir.path() + "/site.ini";
  enum TKind { Nothing, File, Folder };
  // Expected is compared as a path. An empty string means neither place holds anything, and a
  // folder counts as present just as a file does.
  const struct {
    TKind UserKind, SiteKind;
    String Expected;
  } Cases[] = {
      {File, File, User},     {File, Nothing, User}, {Folder, File, User},
      {Nothing, File, Site},  {Nothing, Folder, Site}, {Nothing, Nothing, String()},
  };
  for (const auto& C : Cases) {
    for (const auto& [Path, Kind] : {std::pair{User, C.UserKind}, std::pair{Site, C.SiteKind}}) {
      // Each case starts from a clean place. Both calls are needed because the path may hold a
      // file or a folder from the case before, and each call removes only one of the two kinds.
      QFile::remove(Path);
      QDir(Path).removeRecursively();
      if (Kind == File) {
        QFile F(Path);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
      } else if (Kind == Folder) {
        ASSERT_TRUE(QDir().mkpath(Path));
      }
    }
    EXPECT_EQ(ChooseConfigFile(User, Site), C.Expected) << int(C.UserKind) << " " << int(C.SiteKind);
  }
  // The program's own pair: the user's file under XDG_CONFIG_HOME, then /etc.
  TConfigHome Home({"[Startup]"});
  // A file with nothing but its section header is enough to be chosen: presence decides, not
  // content.
  EXPECT_EQ(ConfigFileInUse(), StartupConfigFileName());
  EXPECT_EQ(SiteConfigFileName, String("/etc/kez-erp/kez-erp.ini"));
}

TEST(DataModule, LoginConnectionStringIsTheDriversFormAndQuotesOnlyWhatNeedsIt) {
  REQUIRE_TEST_DB();
  // Plain values: exactly the application's string, and the session's lock limit.
  EXPECT_EQ(ComposeConnectionString(TestEnv::PgHost(), TestEnv::PgDatabase(), TestEnv::PgUser(), TestEnv::PgPassword()),
            TestEnv::ConnectionString(TestEnv::PgUser(), TestEnv::PgPassword()) +
                QStringLiteral(";ConnSettings={SET lock_timeout = '%1s'}").arg(ShopDay::LockWaitSeconds));
  // The ";" forces braces around the value, and a closing brace inside is doubled so that it does
  // not end the value early: a;b}c becomes {a;b}}c}.
  EXPECT_TRUE(ComposeConnectionString("s", "d", "u", "a;b}c").contains(";PWD={a;b}}c};SSLmode=allow;"));

  // A login whose password holds ";", braces and "=" connects.
  const String Password = QStringLiteral("pa;ss{w}=rd;UID=postgres");
  TADOConnection Admin(nullptr);
  Admin.SetLoginPrompt(false);
  Admin.SetConnectionString(TestEnv::ConnectionString("postgres", "trusted"));
  Admin.Open();
  // Clears a role left by a run that stopped before its last line; creating it again would fail
  // otherwise.
  Admin.Execute("drop role if exists kez_semicolon");
  Admin.Execute("create role kez_semicolon login password " + QuotedSqlStr(Password));
  TADOConnection Conn(nullptr);
  Conn.SetLoginPrompt(false);
  Conn.SetConnectionString(
      ComposeConnectionString(TestEnv::PgHost(), TestEnv::PgDatabase(), "kez_semicolon", Password));
  EXPECT_NO_THROW(Conn.Open());
  ASSERT_TRUE(Conn.Connected());
  _Recordset Who = Conn.Execute("select current_user as u");
  // The password contains ";UID=postgres". Had it been split at the semicolon, the user name could
  // have been overridden, so the session's own user is checked and not just that it opened.
  EXPECT_EQ(Who->Value(0, "u").AsString(), String("kez_semicolon"));
  Conn.Close();
  Admin.Execute("drop role kez_semicolon");
}

TEST(DataModule, CreationFailsWithTheDriversErrorWhenTheServerRefuses) {
  REQUIRE_TEST_DB();
  TConfigHome Home(TestAccountFile("wrong password"));
  try {
    CreateModule();
    FAIL() << "created";
  } catch (const EOleException& E) {
    EXPECT_TRUE(E.Message().contains("password authentication failed")) << E.Message().toStdString();
  }
}

class DataModuleOnDatabase : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_TEST_DB();
    // The file must exist before CreateModule, which connects with the account it names.
    Home = std::make_unique<TConfigHome>(TestAccountFile(TestEnv::PgPassword()));
    M = CreateModule();
  }
  // Declared before M, so it is destroyed after it: the configuration folder outlives the module.
  std::unique_ptr<TConfigHome> Home;
  std::unique_ptr<TDataModule6> M;
};

TEST_F(DataModuleOnDatabase, EveryStatementRunsWithItsParameters) {
  ASSERT_TRUE(M->ADO_DB->Connected());
  EXPECT_FALSE(M->ADO_DB->LoginPrompt());
  const Variant Dec10 = EncodeDate(2026, 12, 10);
  // MinRows is a lower bound, so the test data may grow; 0 asks only that the statement runs.
  struct Case {
    TCustomADODataSet* DataSet;
    std::vector<std::pair<const char*, Variant>> Params;
    Integer MinRows;
  };
  const Case Queries[] = {
      {M->workers, {}, 10},
      {M->operation, {{"id_proc_tech", 1}}, 1},
      {M->operation_type, {}, 5},
      {M->Smena1, {{"data", Dec10}, {"OK", String("ta")}}, 1},
      {M->Smena2, {{"data", Dec10}, {"ok", String("ta")}}, 1},
      {M->Smena3, {{"data", Dec10}, {"ok", String("ta")}}, 1},
      {M->Smena4, {{"data", EncodeDate(2026, 11, 7)}, {"ok", String("ta")}}, 0},
      {M->w_Report, {{"data2", EncodeDate(2026, 12, 1)}, {"data1", EncodeDate(2026, 11, 1)}}, 10},
      {M->i_Report, {{"data2", EncodeDate(2026, 12, 1)}, {"data1", EncodeDate(2026, 11, 1)}}, 10},
      {M->Work_Smena, {{"smn", 1}, {"dt", EncodeDate(2026, 12, 1)}}, 1},
      {M->H_Tabel_cnt, {{"wid", 10}, {"smn", 1}, {"m", 11}, {"y", 2026}}, 1},
      {M->H_Tabel_1, {{"mnth", 11}, {"yea", 2026}}, 1},
      {M->H_Tabel_2, {{"mnth", 11}, {"yea", 2026}}, 1},
      {M->H_Tabel_3, {{"mnth", 11}, {"yea", 2026}}, 1},
      {M->department, {}, 5},
      {M->inventory_items, {}, 20},
      {M->VersionStamp, {}, 0},
      {M->staffpos, {}, 10},
      {M->nomenclature, {}, 5},
      {M->role, {}, 5},
      {M->proc_tech, {}, 5},
      {M->jur_person, {}, 5},
      {M->stock, {}, 5},
      {M->stock_in, {}, 5},
      {M->spec_in, {{"id_stock_in", 1}}, 1},
      {M->msm, {}, 5},
      {M->app_doc, {}, 5},
      {M->app_spec, {{"ii_id", 21}}, 1},
      {M->stock_out, {}, 5},
      {M->spec_out, {}, 5},
  };
  for (const Case& C : Queries) {
    SCOPED_TRACE(C.DataSet->Name().toStdString());
    for (const auto& [Name, Value] : C.Params) C.DataSet->Parameters()->ParamByName(Name)->SetValue(Value);
    ASSERT_NO_THROW(C.DataSet->Open());
    EXPECT_GE(C.DataSet->RecordCount(), C.MinRows);
    // The persistent fields of the layout are the fields of the open data set.
    EXPECT_FALSE(C.DataSet->DefaultFields());
    // Looking a field up by its name must lead back to the same object, which fails if two fields
    // of a data set share a name.
    for (TField* F : C.DataSet->Fields()->List()) EXPECT_EQ(C.DataSet->FieldByName(F->FieldName()), F);
    // A plain TADOQuery must be read-only. The exact class is compared, so other data set classes
    // may allow changes.
    EXPECT_FALSE(C.DataSet->CanModify() && C.DataSet->ClassType() == TADOQuery::StaticClass());
    C.DataSet->Close();
  }
  // Each shift record once, with its worker's caption.
  M->Smena1->Open();
  // Smena1 is open again with the parameters the loop left in it: 10 December 2026 and the mark
  // 'ta'.
  std::vector<Integer> Ids;
  for (M->Smena1->First(); !M->Smena1->Eof(); M->Smena1->Next()) {
    Ids.push_back(M->Smena1id->AsInteger());
    EXPECT_FALSE(M->Smena1fio->AsString().isEmpty());
  }
  // The set drops repeats, so equal sizes mean no id came twice, as a join matching several rows
  // would cause.
  EXPECT_EQ(std::set<Integer>(Ids.begin(), Ids.end()).size(), Ids.size());
  EXPECT_EQ(M->Smena1kol_vo->DataSet(), M->Smena1);
  // The record marked 'ta' stays hidden, and shows with another mark.
  const Integer Shown = M->Smena1->RecordCount();
  M->Smena1->Close();
  M->Smena1->Parameters()->ParamByName("OK")->SetValue(String("-"));
  M->Smena1->Open();
  // Strictly greater: the test data must hold at least one record marked 'ta' on that day.
  EXPECT_GT(M->Smena1->RecordCount(), Shown);
  M->Smena1->Close();

  // Commands, in a transaction that is rolled back.
  M->ADO_DB->BeginTrans();
  Integer Affected = 0;
  M->H_Tabel_ins->Parameters()->ParamByName("w_id")->SetValue(10);
  M->H_Tabel_ins->Parameters()->ParamByName("smena")->SetValue(1);
  M->H_Tabel_ins->Parameters()->ParamByName("data")->SetValue(EncodeDate(2026, 12, 11));
  EXPECT_TRUE(M->H_Tabel_ins->Execute(Affected));
  _Recordset Count = M->H_Tabel_count->Execute();
  ASSERT_TRUE(Count);
  EXPECT_GT(Count->Value(0, "cnt").AsInteger(), 0);
  // These values go by position, in the order of the command's parameters, unlike the named ones
  // above.
  M->Oper_ins->Execute(Affected, {1, 0, 21, Currency(5.5)});
  EXPECT_EQ(Affected, 1);
  // The highest id is taken as that of the row just inserted, which relies on ids growing and no
  // other session committing a newer one meanwhile. The edit and the delete below then work on
  // this row.
  const Integer NewOp =
      M->ADO_DB->Execute("select max(id) as id from mnf_operation.operation")->Value(0, "id").AsInteger();
  M->Oper_ed->Execute(Affected, {2, 1, 21, NewOp});
  EXPECT_EQ(Affected, 1);
  M->Oper_del->Execute(Affected, {NewOp});
  EXPECT_EQ(Affected, 1);
  // Setting the caption to itself changes no data, yet PostgreSQL counts the matched row, so
  // Affected is 1.
  M->cmd_all->SetCommandText("update cmn_msm.msm set s_caption = s_caption where id = " + IntToStr(1));
  M->cmd_all->Execute(Affected);
  EXPECT_EQ(Affected, 1);
  // No row has id -1. The 0 also shows that Affected is written anew and does not keep the 1 from
  // the command before.
  M->DelSmena->SetCommandText("delete from accounts_dep.smena where id = -1");
  M->DelSmena->Execute(Affected);
  EXPECT_EQ(Affected, 0);
  M->Control->SQL()->SetText("select count(*) as n from accounts_dep.smena where data = " +
                             SqlDateLiteral(String("10.12.2026")));
  M->Control->Open();
  EXPECT_GT(M->Control->FieldByName("n")->AsInteger(), 0);
  // The version check's stamp through the table.
  M->VersionStamp->Open();
  M->VersionStamp->Append();
  M->VersionStamp->FieldByName("d")->SetAsInteger(20261211);
  M->VersionStamp->FieldByName("t")->SetAsInteger(3600);
  M->VersionStamp->Post();
  // The test never sets delim, so its value must be filled in elsewhere and be readable right
  // after Post, without reopening the table.
  EXPECT_EQ(M->VersionStamp->FieldByName("delim")->AsString(), String("."));
  M->ADO_DB->RollbackTrans();
}

TEST_F(DataModuleOnDatabase, TheLoginReplacesTheStartupConnection) {
  M->workers->Open();
  // Closing the connection also closes the data sets that use it, so workers has to be opened
  // again after the new login.
  M->ADO_DB->Close();
  EXPECT_FALSE(M->workers->Active());
  M->ADO_DB->SetConnectionString(
      ComposeConnectionString(TestEnv::PgHost(), TestEnv::PgDatabase(), TestEnv::PgUser(), TestEnv::PgPassword()));
  M->ADO_DB->Open();
  M->workers->Open();
  EXPECT_GT(M->workers->RecordCount(), 0);
  // Only the connection is replaced; the module found by its name is still the same object.
  EXPECT_EQ(TDataModule::FindDataModule("DataModule6"), M.get());
}

}  // namespace
