// ADO components against the test database: connecting and its errors, column types, parameters bound as
// data, literals, transactions, commands, the table's write-back, sorting and re-querying.
#include <QCoreApplication>
#include <QDate>
#include <QRegularExpression>
#include <cstring>
#include <functional>
#include <memory>

#include "framework/rtl/Filer.h"
#include "tests/common/FailingCloses.h"
#include "tests/framework/ado/ADOTestSupport.h"

using adotest::MessageOf;

namespace {

class ADO : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_TEST_DB();
    Owner = std::make_unique<TComponent>(nullptr);
    Conn = adotest::Connect(Owner.get());
  }
  TADOQuery* Query(const String& SQL) { return adotest::OpenQuery(Owner.get(), Conn, SQL); }
  std::unique_ptr<TComponent> Owner;
  TADOConnection* Conn = nullptr;
};

TEST(ADOConnect, FailuresRaiseTheDriversMessageAndStayClosed) {
  REQUIRE_TEST_DB();
  struct Case {
    const char* What;
    String ConnectionString;
    const char* MessagePart;
  };
  const Case Cases[] = {
      {"wrong password", TestEnv::ConnectionString(TestEnv::PgUser(), QStringLiteral("wrong")),
       "password authentication failed"},
      {"missing database", TestEnv::ConnectionString(TestEnv::PgUser(), TestEnv::PgPassword(), "no_such_db"),
       "no_such_db"},
      {"stopped server",
       TestEnv::ConnectionString(TestEnv::PgUser(), TestEnv::PgPassword())
           .replace(TestEnv::PgHost(), QStringLiteral("/tmp/kez-no-server-here")),
       "/tmp/kez-no-server-here"},
  };
  for (const Case& C : Cases) {
    TADOConnection Conn(nullptr);
    Conn.SetLoginPrompt(false);
    Conn.SetConnectionTimeout(5);
    Conn.SetConnectionString(C.ConnectionString);
    String Message;
    try {
      Conn.Open();
    } catch (const EOleException& E) {
      Message = E.Message();
    }
    EXPECT_TRUE(Message.contains(QString::fromUtf8(C.MessagePart))) << C.What << ": " << Message.toStdString();
    EXPECT_FALSE(Conn.Connected()) << C.What;
  }
  TADOConnection Empty(nullptr);
  EXPECT_EQ(MessageOf<EADOError>([&] { Empty.Open(); }), String(": Missing ConnectionString"));
}

// A session the server ended is opened again before the next statement. When the server refuses that (here its
// database takes no connections for a while), the connection stays lost and says so, and the statement after the
// refusal opens it again once the server lets it in.
TEST(ADOConnect, ALostSessionIsOpenedAgainAfterARefusedReopen) {
  REQUIRE_TEST_DB();
  const String Db = QStringLiteral("kez_lost_session_%1").arg(QCoreApplication::applicationPid());
  TADOConnection Su(nullptr);
  Su.SetLoginPrompt(false);
  Su.SetConnectionString(adotest::SuperUserConnectionString());
  Su.Open();
  adotest::Exec(&Su, {"drop database if exists " + Db, "create database " + Db});
  struct TDrop {
    TADOConnection& Su;
    String Db;
    ~TDrop() {
      try {
        adotest::Exec(&Su, {"alter database " + Db + " allow_connections true",
                            "drop database if exists " + Db + " with (force)"});
      } catch (const Exception& E) {
        ADD_FAILURE() << E.Message().toStdString();
      }
    }
  } Drop{Su, Db};

  TADOConnection Conn(nullptr);
  Conn.SetLoginPrompt(false);
  Conn.SetConnectionTimeout(5);
  Conn.SetConnectionString(adotest::SuperUserConnectionString(Db));
  Conn.Open();
  auto Answer = [&] { return Conn.Execute(QStringLiteral("select 42"))->Value(0, 0).AsInteger(); };
  ASSERT_EQ(Answer(), 42);
  adotest::Exec(&Su, {"alter database " + Db + " allow_connections false",
                      "select pg_terminate_backend(pid) from pg_stat_activity where datname = '" + Db + "'"});
  // The statements meet the ended session, then the refused reopen.
  for (int I = 0; I < 2; ++I) EXPECT_THROW(Answer(), EOleException) << I;
  EXPECT_TRUE(Conn.SessionLost());
  EXPECT_TRUE(Conn.Connected());
  adotest::Exec(&Su, {"alter database " + Db + " allow_connections true"});
  EXPECT_EQ(Answer(), 42);
  EXPECT_FALSE(Conn.SessionLost());
  Conn.Close();
}

TEST(ADOConnect, OnLoginSuppliesTheAccountAndLayoutsConnectAfterLoading) {
  REQUIRE_TEST_DB();
  TADOConnection Conn(nullptr);
  Conn.SetConnectionString(TestEnv::ConnectionString(QStringLiteral("nobody"), QStringLiteral("x")));
  Conn.OnLogin = [](TObject*, String& User, String& Password) {
    EXPECT_EQ(User, String("nobody"));
    User = TestEnv::PgUser();
    Password = TestEnv::PgPassword();
  };
  Conn.Open();
  EXPECT_TRUE(Conn.Connected());
  // Closing the connection closes its data sets.
  TADOQuery Q(nullptr);
  Q.SetConnection(&Conn);
  Q.SQL()->SetText(QStringLiteral("select 1 as one"));
  Q.Open();
  Conn.Close();
  EXPECT_FALSE(Q.Active());
  EXPECT_EQ(MessageOf<EADOError>([&] { Q.Open(); }), String(": Connection is closed"));
}

// The connection string reaches the driver as written unless an account is put in (Open with one, or OnLogin with
// the prompt on). The driver takes the last of keys given twice: a string that names a second account after the
// first logs in as the second, also with the prompt on or an OnLogin that is not asked.
TEST(ADOConnect, AnAccountIsPutIntoTheConnectionStringOnlyWhenOneIsGiven) {
  REQUIRE_TEST_DB();
  const String Text = TestEnv::ConnectionString(QStringLiteral("nobody"), QStringLiteral("wrong")) +
                      QStringLiteral(";UID=") + TestEnv::PgUser() + QStringLiteral(";PWD=") + TestEnv::PgPassword();
  const struct {
    const char* What;
    bool Prompt;
    bool WithOnLogin;
    bool GiveAccount;
  } Cases[] = {
      {"prompt, no OnLogin", true, false, false},
      {"no prompt, OnLogin", false, true, false},
      {"account given to Open", false, false, true},
  };
  for (const auto& C : Cases) {
    TADOConnection Conn(nullptr);
    Conn.SetLoginPrompt(C.Prompt);
    if (C.WithOnLogin) Conn.OnLogin = [](TObject*, String&, String&) { ADD_FAILURE() << "asked without a prompt"; };
    Conn.SetConnectionString(Text);
    try {
      if (C.GiveAccount)
        Conn.Open(TestEnv::PgUser(), TestEnv::PgPassword());
      else
        Conn.Open();
      EXPECT_EQ(Conn.Execute(QStringLiteral("select current_user"))->Value(0, 0).AsString(), TestEnv::PgUser())
          << C.What;
    } catch (const Exception& E) {
      ADD_FAILURE() << C.What << ": " << E.Message().toStdString();
    }
  }
}

// A command or data set whose connection is freed is left without one, also when it was the connection's sibling
// and has been handed to another owner since (siblings hear of each other through their owner only).
TEST(ADOConnect, UsersOfAFreedConnectionAreLeftWithoutOne) {
  REQUIRE_TEST_DB();
  TComponent Owner(nullptr);
  TComponent NewOwner(nullptr);
  TADOConnection* Conn = adotest::Connect(&Owner);
  auto* Cmd = new TADOCommand(&Owner);
  Cmd->SetName(QStringLiteral("Cmd"));
  Cmd->SetConnection(Conn);
  Cmd->SetCommandText(QStringLiteral("select 1"));
  Cmd->SetPrepared(true);
  Cmd->Execute();
  TADOQuery* Q = adotest::OpenQuery(&Owner, Conn, QStringLiteral("select 1 as one"));
  for (TComponent* C : {static_cast<TComponent*>(Cmd), static_cast<TComponent*>(Q)}) {
    Owner.RemoveComponent(C);
    NewOwner.InsertComponent(C);
  }
  delete Conn;
  ASSERT_EQ(Cmd->Connection(), nullptr);
  ASSERT_EQ(Q->Connection(), nullptr);
  EXPECT_FALSE(Q->Active());
  EXPECT_EQ(MessageOf<EADOError>([&] { Cmd->Execute(); }), String("Cmd: Missing Connection or ConnectionString"));
  // Taken up by another connection, both work again.
  TADOConnection* Other = adotest::Connect(&Owner);
  Cmd->SetConnection(Other);
  Q->SetConnection(Other);
  Q->Open();
  EXPECT_EQ(Q->FieldByName("one")->AsInteger(), 1);
  EXPECT_EQ(Cmd->Execute()->Value(0, 0).AsInteger(), 1);
}

TEST_F(ADO, ColumnsArriveAsTheDriverOptionsDeliverThem) {
  TADOQuery* Q = Query(QStringLiteral(
      "select true as b, false as b0, 'Ёж'::varchar(7) as v, 'long text'::text as t, 2::int2 as s, 3::int4 as i, "
      "5000000000::int8 as l, 1.5::float8 as f, 12.34::numeric(15,2) as money, 1.123456::numeric(28,6) as qty, "
      "123.45678912::numeric as plain, 'NaN'::numeric(10,2) as nan, date '2024-02-29' as d, "
      "time '13:45:10' as tm, timestamp '2024-02-29 13:45:10.25' as ts, '\\x00ff'::bytea as bin, "
      "null::int4 as n"));
  struct Case {
    const char* Name;
    TClass Class;
    TFieldType Type;
    Integer Size;
    const char* Text;  // AsString
  };
  const Case Cases[] = {
      {"b", TStringField::StaticClass(), ftString, 5, "1"},
      {"b0", TStringField::StaticClass(), ftString, 5, "0"},
      {"v", TWideStringField::StaticClass(), ftWideString, 7, "Ёж"},
      {"t", TWideMemoField::StaticClass(), ftWideMemo, 0, "long text"},
      {"s", TSmallintField::StaticClass(), ftSmallint, 0, "2"},
      {"i", TIntegerField::StaticClass(), ftInteger, 0, "3"},
      {"l", TLargeintField::StaticClass(), ftLargeint, 0, "5000000000"},
      {"f", TFloatField::StaticClass(), ftFloat, 0, "1,5"},
      {"money", TBCDField::StaticClass(), ftBCD, 2, "12,34"},
      {"qty", TFMTBCDField::StaticClass(), ftFMTBcd, 6, "1,123456"},
      {"plain", TFMTBCDField::StaticClass(), ftFMTBcd, -1, "123,45678912"},
      {"nan", TBCDField::StaticClass(), ftBCD, 2, ""},
      {"d", TDateField::StaticClass(), ftDate, 0, "29.02.2024"},
      {"tm", TTimeField::StaticClass(), ftTime, 0, "13:45:10"},
      {"ts", TDateTimeField::StaticClass(), ftDateTime, 0, "29.02.2024 13:45:10"},
      {"n", TIntegerField::StaticClass(), ftInteger, 0, ""},
  };
  for (const Case& C : Cases) {
    TField* F = Q->FieldByName(QString::fromUtf8(C.Name));
    EXPECT_EQ(F->ClassType(), C.Class) << C.Name << " is " << F->ClassName().toStdString();
    EXPECT_EQ(F->DataType(), C.Type) << C.Name;
    if (C.Size >= 0) {
      EXPECT_EQ(F->Size(), C.Size) << C.Name;
    }
    EXPECT_EQ(F->AsString(), QString::fromUtf8(C.Text)) << C.Name;
  }
  EXPECT_EQ(Q->FieldByName("l")->AsLargeInt(), 5000000000LL);
  EXPECT_EQ(Q->FieldByName("money")->AsCurrency().Val, 123400);
  EXPECT_EQ(BcdToStr(Q->FieldByName("qty")->AsBCD(), TFormatSettings::Invariant()), String("1.123456"));
  EXPECT_EQ(VarArrayToBytes(Q->FieldByName("bin")->Value()), QByteArray("\x00\xff", 2));
  EXPECT_EQ(Q->FieldByName("ts")->AsDateTime().Val, (EncodeDate(2024, 2, 29) + EncodeTime(13, 45, 10, 250)).Val);
  // Equal column names are told apart as the platform does.
  TADOQuery* Dup = Query(QStringLiteral("select 1 as id, 2 as id"));
  EXPECT_EQ(Dup->FieldByName("id_1")->AsInteger(), 2);
}

TEST_F(ADO, ServerErrorsCarryTheServersMessage) {
  auto* Q = new TADOQuery(Owner.get());
  Q->SetConnection(Conn);
  Q->SQL()->SetText(QStringLiteral("select * from no_such_table"));
  try {
    Q->Open();
    FAIL() << "opened";
  } catch (const EOleException& E) {
    EXPECT_TRUE(E.Message().contains("no_such_table")) << E.Message().toStdString();
    EXPECT_EQ(E.SqlState, String("42P01"));
  }
  EXPECT_FALSE(Q->Active());
  // An error after thousands of rows have arrived: no partial result passes for the whole one, and the query
  // opens again.
  Q->SQL()->SetText(QStringLiteral("select i, 'т' || i as t, 1 / (i - 9000) as bad from generate_series(1, 10000) i"));
  try {
    Q->Open();
    FAIL() << "opened";
  } catch (const EOleException& E) {
    EXPECT_EQ(E.SqlState, String("22012")) << E.Message().toStdString();
  }
  EXPECT_FALSE(Q->Active());
  Q->SQL()->SetText(QStringLiteral("select i, 'т' || i as t from generate_series(1, 5000) i"));
  Q->Open();
  EXPECT_EQ(Q->RecordCount(), 5000);
  Q->Last();
  EXPECT_EQ(Q->FieldByName("t")->AsString(), QStringLiteral("т5000"));
  Q->Close();
  // A statement that raises in the server: the server's own (Russian) text.
  const String Msg = MessageOf<EOleException>(
      [&] { Conn->Execute(QStringLiteral("delete from cmn_department.department where id = 0")); });
  EXPECT_TRUE(Msg.contains(QStringLiteral("Корневое подразделение"))) << Msg.toStdString();
}

// The rows have all arrived and closing them fails: the opening fails with the driver's words, nothing of the
// result passes for it, and the query opens again (also a prepared one, whose statement went with the failure). A
// close that fails while the fetch's own error is on its way, or while the definitions alone are read and the rows
// left unread, is not told: the fetch's error is, or nothing.
TEST_F(ADO, AFailedCloseOfTheRowsIsToldUnlessAnotherErrorIsOnItsWayOrTheRowsWereNotWanted) {
  const String Rows = QStringLiteral("select i, 'т' || i as t from generate_series(1, 5000) i");
  const String Broken = QStringLiteral("could not close the portal: connection to the server was lost");
  for (const bool Prepared : {false, true}) {
    SCOPED_TRACE(Prepared ? "prepared" : "plain");
    auto* Q = new TADOQuery(Owner.get());
    Q->SetConnection(Conn);
    Q->SetPrepared(Prepared);
    Q->SQL()->SetText(Rows);
    {
      TFailingCloses Fail(1, QStringLiteral("08S01"), Broken);
      try {
        Q->Open();
        ADD_FAILURE() << "opened";
      } catch (const EOleException& E) {
        EXPECT_EQ(E.SqlState, String("08S01"));
        EXPECT_EQ(E.Message(), Broken);
      }
      EXPECT_EQ(Fail.Left(), 0);
    }
    EXPECT_FALSE(Q->Active());
    for (int Run = 0; Run < 2; ++Run) {
      Q->Open();
      EXPECT_EQ(Q->RecordCount(), 5000);
      Q->Last();
      EXPECT_EQ(Q->FieldByName("t")->AsString(), QStringLiteral("т5000"));
      Q->Close();
    }
  }
  auto* Q = new TADOQuery(Owner.get());
  Q->SetConnection(Conn);
  // The fetch fails after thousands of rows, and so does the close after it: the fetch's error is the one told.
  Q->SQL()->SetText(QStringLiteral("select i, 1 / (i - 9000) as bad from generate_series(1, 10000) i"));
  {
    TFailingCloses Fail(1, QStringLiteral("HY000"), QStringLiteral("could not close the portal"));
    try {
      Q->Open();
      ADD_FAILURE() << "opened";
    } catch (const EOleException& E) {
      EXPECT_EQ(E.SqlState, String("22012")) << E.Message().toStdString();
    }
    EXPECT_EQ(Fail.Left(), 0) << "the close after the failed fetch";
  }
  EXPECT_FALSE(Q->Active());
  // The definitions read, the rows left unread and dropped on closing: a failing close there says nothing.
  Q = new TADOQuery(Owner.get());
  Q->SetConnection(Conn);
  Q->SQL()->SetText(Rows);
  {
    TFailingCloses Fail(1, QStringLiteral("HY000"), QStringLiteral("could not close the portal"));
    Q->FieldDefs()->Update();
    EXPECT_EQ(Fail.Left(), 0) << "the close of the unread rows";
  }
  ASSERT_EQ(Q->FieldDefs()->Count(), 2);
  EXPECT_EQ(Q->FieldDefs()->Items(1)->Name(), QStringLiteral("t"));
  Q->Open();
  EXPECT_EQ(Q->RecordCount(), 5000);
}

TEST_F(ADO, ParametersComeFromTheTextAndBindAsData) {
  TADOQuery Q(nullptr);
  Q.SetConnection(Conn);
  Q.SQL()->SetText(
      QStringLiteral("select :a::text as a, :b::int as b, ':not_a_param' as lit, 1::int as c, :a::text as again"));
  ASSERT_EQ(Q.Parameters()->Count(), 2);
  EXPECT_EQ(Q.Parameters()->Items(0)->Name(), String("a"));
  EXPECT_EQ(Q.Parameters()->Items(1)->Name(), String("b"));
  Q.Parameters()->ParamByName("a")->SetValue(String("x"));
  Q.Parameters()->ParamByName("B")->SetValue(7);
  Q.Open();
  EXPECT_EQ(Q.FieldByName("a")->AsString(), String("x"));
  EXPECT_EQ(Q.FieldByName("again")->AsString(), String("x"));
  EXPECT_EQ(Q.FieldByName("b")->AsInteger(), 7);
  EXPECT_EQ(Q.FieldByName("lit")->AsString(), String(":not_a_param"));
  // A new text keeps the values of the names that stay and closes the query.
  Q.SQL()->SetText(QStringLiteral("select :b::int + 1 as b1"));
  EXPECT_FALSE(Q.Active());
  ASSERT_EQ(Q.Parameters()->Count(), 1);
  Q.Open();
  EXPECT_EQ(Q.FieldByName("b1")->AsInteger(), 8);
  EXPECT_EQ(MessageOf<EADOError>([&] { Q.Parameters()->ParamByName("zz"); }), String("Parameter 'zz' not found"));
  // Typed parameters convert the value; one that does not convert is refused before the server sees it.
  Q.Close();
  Q.Parameters()->ParamByName("b")->SetDataType(ftInteger);
  Q.Parameters()->ParamByName("b")->SetValue(String("abc"));
  EXPECT_THROW(Q.Open(), EConvertError);
}

// A command reads its ":name" parameters from its text only while ParamCheck is on: with it off, a text whose colons
// are the server's own (casts, array slices) keeps the parameters the program gave it.
TEST_F(ADO, ACommandReadsItsParametersOnlyWhileParamCheckIsOn) {
  TADOCommand C(nullptr);
  C.SetConnection(Conn);
  C.SetCommandText(QStringLiteral("select :a::int + :b::int"));
  EXPECT_EQ(C.Parameters()->Count(), 2);
  C.SetParamCheck(false);
  C.SetCommandText(QStringLiteral("select (array[1,2,3])[2:3], :x::int"));
  EXPECT_EQ(C.Parameters()->Count(), 2);
  EXPECT_EQ(C.Parameters()->Items(0)->Name(), String("a"));
  C.SetParamCheck(true);
  C.SetCommandText(QStringLiteral("select :x::int"));
  ASSERT_EQ(C.Parameters()->Count(), 1);
  EXPECT_EQ(C.Parameters()->Items(0)->Name(), String("x"));
}

// Texts that break naive SQL assembly, saved and read back through parameters and through the literal helper,
// with the server reading backslashes either way.
TEST_F(ADO, HostileTextSurvivesParametersAndLiterals) {
  adotest::Exec(Conn, {QStringLiteral("create temp table notes (id serial, body text)")});
  const String Texts[] = {
      QStringLiteral("it's"),     QStringLiteral("\\"),
      QStringLiteral("\\'"),      QStringLiteral("'; drop table notes; --"),
      QStringLiteral("$$ $x$ ?"), QStringLiteral(":name и Ёж\\n\t\r\nконец"),
      QStringLiteral("E'\\\\x'"), String(),
  };
  TADOCommand Ins(nullptr);
  Ins.SetConnection(Conn);
  Ins.SetCommandText(QStringLiteral("insert into notes (body) values (:body)"));
  TADOCommand Lit(nullptr);
  Lit.SetConnection(Conn);
  for (const char* Scs : {"on", "off"}) {
    adotest::Exec(Conn, {QStringLiteral("set standard_conforming_strings = %1").arg(QLatin1String(Scs)),
                         QStringLiteral("truncate notes")});
    for (const String& T : Texts) {
      Ins.Parameters()->ParamByName("body")->SetValue(T);
      Integer Affected = 0;
      Ins.Execute(Affected);
      EXPECT_EQ(Affected, 1);
      Conn->Execute(QStringLiteral("insert into notes (body) values (") + QuotedSqlStr(T) + QStringLiteral(")"));
      Conn->Execute(QStringLiteral("insert into notes (body) values (") + SqlLiteral(Variant(T)) + QStringLiteral(")"));
      // The shared change command reads ":name" marks, never inside a literal.
      Lit.SetCommandText(QStringLiteral("insert into notes (body) values (") + QuotedSqlStr(T) + QStringLiteral(")"));
      EXPECT_EQ(Lit.Parameters()->Count(), 0);
      Lit.Execute();
    }
    TADOQuery* Q = Query(QStringLiteral("select body from notes order by id"));
    ASSERT_EQ(Q->RecordCount(), 4 * Integer(std::size(Texts))) << Scs;
    for (const String& T : Texts)
      for (int K = 0; K < 4; ++K) {
        EXPECT_EQ(Q->FieldByName("body")->AsString(), T) << Scs << " " << K << " " << T.toStdString();
        Q->Next();
      }
  }
  TADOQuery* Left = Query(QStringLiteral("select count(*) as n from notes"));
  EXPECT_GT(Left->FieldByName("n")->AsInteger(), 0);
  EXPECT_THROW(QuotedSqlStr(QString(QChar(0))), EConvertError);
}

TEST(ADOLiterals, WriteValuesTheServerReadsOneWay) {
  struct Case {
    Variant Value;
    const char* Literal;
  };
  const Case Cases[] = {
      {Variant(), "NULL"},
      {Null(), "NULL"},
      {Variant(true), "true"},
      {Variant(-42), "-42"},
      {Variant(Int64(5000000000LL)), "5000000000"},
      {Variant(0.1), "0.10000000000000001"},
      {Variant(Currency::FromRaw(-123450)), "-12.345"},
      {Variant(EncodeDate(2026, 12, 11)), "TIMESTAMP '2026-12-11 00:00:00'"},
      {Variant(String("a'b")), "'a''b'"},
      {Variant(String("a\\b")), "E'a\\\\b'"},
  };
  for (const Case& C : Cases) EXPECT_EQ(SqlLiteral(C.Value), QString::fromUtf8(C.Literal)) << C.Literal;
  EXPECT_EQ(SqlDateLiteral(EncodeDate(2026, 1, 2)), String("DATE '2026-01-02'"));
  EXPECT_EQ(SqlDateLiteral(String(" 1.2.2026 ")), String("to_date('01.02.2026', 'DD.MM.YYYY')"));
  for (const char* Bad : {"31.02.2026", "2026-02-01", "1.2.26", "01.02.2026'); drop table x; --", ""})
    EXPECT_THROW(SqlDateLiteral(QString::fromUtf8(Bad)), EConvertError) << Bad;
  EXPECT_EQ(QuotedSqlIdent(QStringLiteral("cmn_msm.msm")), String("cmn_msm.msm"));
  EXPECT_EQ(QuotedSqlIdent(QStringLiteral("my schema.a\"b")), String("\"my schema\".\"a\"\"b\""));
  // Each part is written as it is when it is a plain name, as the regular expression below says, else quoted.
  const QRegularExpression Plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*$"));
  for (const char16_t* N : {u"a", u"_", u"Z9", u"a$b", u"$a", u"9a", u"a-b", u"a b", u" a ", u"", u"a.", u".a", u"a..b",
                            u"таблица", u"aä", u"a\u00a0", u"\u00a0a", u"A_z.x$9._", u"a\"b", u"a\nb", u"ab\n",
                            u"\u212a", u"ǅ"}) {
    const String Name = QString::fromUtf16(N);
    QStringList Expected;
    for (const String& Part : Name.split(QLatin1Char('.'))) {
      const String P = Part.trimmed();
      Expected.append(Plain.match(P).hasMatch()
                          ? P
                          : QLatin1Char('"') + String(P).replace(u'"', QStringLiteral("\"\"")) + QLatin1Char('"'));
    }
    EXPECT_EQ(QuotedSqlIdent(Name), Expected.join(QLatin1Char('.'))) << Name.toStdString();
  }
}

// Byte arrays written as literals read back as the same bytes, whatever the server does with backslashes; bytes
// that look like quotes, backslashes or a hex escape of their own included.
TEST_F(ADO, ByteLiteralsReadBackTheSameBytesWhateverTheServerDoesWithBackslashes) {
  const QByteArray Blobs[] = {
      QByteArray(),
      QByteArray("\\x41", 4),
      QByteArray("\0\'\\\"", 4),
      QByteArray("\x00\xff\x5c\x78\x27", 5),
      QByteArray("'); drop table x; --"),
      QByteArray(300, '\\'),
  };
  for (const char* Scs : {"on", "off"}) {
    adotest::Exec(Conn, {QStringLiteral("set standard_conforming_strings = %1").arg(QLatin1String(Scs))});
    for (const QByteArray& B : Blobs) {
      TADOQuery* Q =
          Query(QStringLiteral("select encode(") + SqlLiteral(VarArrayFromBytes(B)) +
                QStringLiteral(", 'hex') as h, length(") + SqlLiteral(VarArrayFromBytes(B)) + QStringLiteral(") as n"));
      EXPECT_EQ(Q->FieldByName("h")->AsString(), QString::fromLatin1(B.toHex())) << Scs << " " << B.toHex().data();
      EXPECT_EQ(Q->FieldByName("n")->AsInteger(), B.size()) << Scs;
    }
  }
}

TEST_F(ADO, DateLiteralsAreReadDayFirstWhateverTheDateStyle) {
  // The server keeps its default DateStyle (month first for ambiguous texts); the helpers must not care.
  TADOQuery* Q = Query(QStringLiteral("select ") + SqlDateLiteral(String("02.03.2026")) + QStringLiteral(" as a, ") +
                       SqlDateLiteral(EncodeDate(2026, 3, 2)) + QStringLiteral(" as b"));
  EXPECT_EQ(Q->FieldByName("a")->AsString(), String("02.03.2026"));
  EXPECT_EQ(Q->FieldByName("b")->AsDateTime().Val, EncodeDate(2026, 3, 2).Val);
  EXPECT_EQ(Q->FieldByName("a")->AsDateTime().Val, EncodeDate(2026, 3, 2).Val);
}

TEST_F(ADO, TransactionsCommitAndRollBack) {
  adotest::Exec(Conn, {QStringLiteral("create temp table t (v int)")});
  EXPECT_FALSE(Conn->InTransaction());
  Conn->BeginTrans();
  EXPECT_TRUE(Conn->InTransaction());
  Conn->Execute(QStringLiteral("insert into t values (1)"));
  Conn->RollbackTrans();
  EXPECT_FALSE(Conn->InTransaction());
  Conn->BeginTrans();
  Conn->Execute(QStringLiteral("insert into t values (2)"));
  Conn->CommitTrans();
  // A failing statement inside a transaction: rolling back leaves the committed row alone.
  Conn->BeginTrans();
  Conn->Execute(QStringLiteral("insert into t values (3)"));
  EXPECT_THROW(Conn->Execute(QStringLiteral("insert into t values ('x')")), EOleException);
  Conn->RollbackTrans();
  TADOQuery* Q = Query(QStringLiteral("select string_agg(v::text, ',') as vs from t"));
  EXPECT_EQ(Q->FieldByName("vs")->AsString(), String("2"));
}

// Transaction calls on a connection that is not open are refused in the connection's own words, before the
// driver is asked.
TEST_F(ADO, TransactionsNeedAnOpenConnection) {
  Conn->SetName(QStringLiteral("Db"));
  Conn->Close();
  const struct {
    const char* What;
    std::function<void()> Call;
  } Cases[] = {
      {"BeginTrans", [&] { Conn->BeginTrans(); }},
      {"CommitTrans", [&] { Conn->CommitTrans(); }},
      {"RollbackTrans", [&] { Conn->RollbackTrans(); }},
  };
  for (const auto& C : Cases) EXPECT_EQ(MessageOf<EADOError>(C.Call), String("Db: Connection is closed")) << C.What;
  EXPECT_FALSE(Conn->Connected());
  EXPECT_FALSE(Conn->InTransaction());
}

TEST_F(ADO, CommandsExecuteAndReturnRowsWhenTheStatementHasThem) {
  adotest::Exec(Conn, {QStringLiteral("create temp table t (id serial, v int)")});
  TADOCommand Cmd(nullptr);
  Cmd.SetConnection(Conn);
  Cmd.SetPrepared(true);
  Cmd.SetCommandText(QStringLiteral("insert into t (v) values (:v) returning id"));
  for (int V : {10, 20, 30}) {
    Integer Affected = 0;
    _Recordset RS = Cmd.Execute(Affected, {Variant(V)});
    ASSERT_TRUE(RS);
    EXPECT_EQ(RS->Value(0, "id").AsInteger(), V / 10);
  }
  Cmd.SetCommandText(QStringLiteral("update t set v = v + 1 where v > :min"));
  Cmd.Parameters()->ParamByName("min")->SetValue(15);
  Integer Affected = 0;
  EXPECT_FALSE(Cmd.Execute(Affected));
  EXPECT_EQ(Affected, 2);
  // Matching no row is no error.
  Cmd.Parameters()->ParamByName("min")->SetValue(1000);
  EXPECT_FALSE(Cmd.Execute(Affected));
  EXPECT_EQ(Affected, 0);
  // ExecSQL on a query reports the changed rows; a data set over a command's rows shows them.
  TADOQuery Q(nullptr);
  Q.SetConnection(Conn);
  Q.SQL()->SetText(QStringLiteral("delete from t where v = 31"));
  EXPECT_EQ(Q.ExecSQL(), 1);
  EXPECT_EQ(Q.RowsAffected(), 1);
  TADODataSet DS(nullptr);
  DS.SetRecordset(Conn->Execute(QStringLiteral("select v from t order by v")));
  DS.Open();
  EXPECT_EQ(DS.RecordCount(), 2);
  EXPECT_EQ(DS.FieldByName("v")->AsInteger(), 10);
  Cmd.SetCommandText(QString());
  EXPECT_THROW(Cmd.Execute(), EADOError);
}

TEST_F(ADO, QueriesAreReadOnlyAndTablesWriteBackByTheRowAsRead) {
  adotest::Exec(
      Conn, {QStringLiteral("create temp table stamp (d int not null, t int, delim varchar(5) not null default '.')")});
  TADOQuery* Q = Query(QStringLiteral("select 1 as a"));
  EXPECT_FALSE(Q->CanModify());
  EXPECT_THROW(Q->Edit(), EDatabaseError);

  TADOTable T(nullptr);
  T.SetConnection(Conn);
  T.SetTableName(QStringLiteral("stamp"));
  T.Open();
  EXPECT_TRUE(T.IsEmpty());
  // Insert: the server's default comes back into the record.
  T.Append();
  T.FieldByName("d")->SetAsInteger(20261211);
  T.FieldByName("t")->SetAsInteger(100);
  T.Post();
  EXPECT_EQ(T.FieldByName("delim")->AsString(), String("."));
  // Edit finds the row by its values.
  T.Edit();
  T.FieldByName("t")->SetAsInteger(200);
  T.Post();
  TADOQuery* Check = Query(QStringLiteral("select d, t, delim from stamp"));
  EXPECT_EQ(Check->FieldByName("t")->AsInteger(), 200);
  // Someone else changed the row: the edit is refused and the server keeps their value.
  Conn->Execute(QStringLiteral("update stamp set t = 300"));
  T.Edit();
  T.FieldByName("t")->SetAsInteger(400);
  EXPECT_THROW(T.Post(), EADOError);
  T.Cancel();
  Check->Requery();
  EXPECT_EQ(Check->FieldByName("t")->AsInteger(), 300);
  // A refused change (check or not-null constraint) leaves the record editable.
  T.Requery();
  T.Edit();
  T.FieldByName("d")->Clear();
  EXPECT_THROW(T.Post(), EOleException);
  EXPECT_EQ(T.State(), dsEdit);
  T.Cancel();
  T.Delete();
  Check->Requery();
  EXPECT_TRUE(Check->IsEmpty());
  T.SetReadOnly(true);
  EXPECT_THROW(T.Append(), EDatabaseError);

  // A row holding binary data: changing another column leaves the bytes alone, changing the bytes writes them.
  adotest::Exec(Conn, {QStringLiteral("create temp table pic (id int, img bytea)"),
                       QStringLiteral("insert into pic values (1, '\\x00ff27'::bytea)")});
  TADOTable P(nullptr);
  P.SetConnection(Conn);
  P.SetTableName(QStringLiteral("pic"));
  P.Open();
  P.Edit();
  P.FieldByName("id")->SetAsInteger(2);
  P.Post();
  P.Edit();
  P.FieldByName("img")->SetValue(VarArrayFromBytes(QByteArray("\x01'", 2)));
  P.Post();
  TADOQuery* Pic = Query(QStringLiteral("select id, encode(img, 'hex') as h from pic"));
  EXPECT_EQ(Pic->FieldByName("id")->AsInteger(), 2);
  EXPECT_EQ(Pic->FieldByName("h")->AsString(), String("0127"));
}

TEST_F(ADO, SortFilterAndRequeryWorkOnTheFetchedRows) {
  TADOQuery* Q = Query(QStringLiteral(
      "select * from (values (1, 'Москва', 5), (2, 'тверь', 7), (3, 'Москва', 9), (4, 'Тверь', 1), (5, 'Псков', 3)) "
      "v(id, city, n) order by id"));
  auto Ids = [&] {
    std::vector<int> R;
    for (Q->First(); !Q->Eof(); Q->Next()) R.push_back(Q->FieldByName("id")->AsInteger());
    return R;
  };
  struct Case {
    const char* Sort;
    std::vector<int> Ids;
  };
  const Case Cases[] = {
      {"city ASC, n DESC", {3, 1, 5, 2, 4}},  // texts compare without case: "тверь" = "Тверь"
      {"city DESC, n ASC", {4, 2, 5, 1, 3}},
      {"n", {4, 5, 1, 2, 3}},
      {"", {1, 2, 3, 4, 5}},
  };
  for (const Case& C : Cases) {
    Q->SetSort(QString::fromUtf8(C.Sort));
    EXPECT_EQ(Ids(), C.Ids) << C.Sort;
  }
  EXPECT_THROW(Q->SetSort(QStringLiteral("nosuch DESC")), EDatabaseError);
  Q->SetSort(QStringLiteral("city ASC, n DESC"));
  Q->SetFilter(QStringLiteral("city LIKE 'тве%'"));
  Q->SetFilterOptions({foCaseInsensitive});
  Q->SetFiltered(true);
  EXPECT_EQ(Ids(), (std::vector<int>{2, 4}));
  // Requery runs the statement again and keeps the sort, the filter and the position.
  Q->Last();
  Q->Requery();
  EXPECT_EQ(Q->RecNo(), 2);
  EXPECT_EQ(Ids(), (std::vector<int>{2, 4}));
}

TEST_F(ADO, PreparedQueriesRerunWithNewValues) {
  TADOQuery Q(nullptr);
  Q.SetConnection(Conn);
  Q.SQL()->SetText(QStringLiteral("select g from generate_series(1, :n) g"));
  Q.SetPrepared(true);
  for (int N : {3, 5, 1}) {
    Q.Parameters()->ParamByName("n")->SetValue(N);
    Q.Open();
    EXPECT_EQ(Q.RecordCount(), N);
    Q.Close();
  }
  // The prepared statement does not survive a reconnect, the query does.
  Conn->Close();
  Conn->Open();
  Q.Open();
  EXPECT_EQ(Q.RecordCount(), 1);
}

TEST_F(ADO, LayoutsStreamTheComponents) {
  RegisterADOClasses();
  const char* Layout = R"(object Holder: TDataModule
  object Db: TADOConnection
    LoginPrompt = False
  end
  object Q: TADOQuery
    Connection = Db
    CursorType = ctStatic
    Parameters = <
      item
        Name = 'n'
        DataType = ftInteger
        Value = 2
      end>
    SQL.Strings = (
      'select g from generate_series(1, :n) g'
      'order by g desc')
  end
  object Cmd: TADOCommand
    Connection = Db
    CommandText = 'select 1'
  end
  object T: TADOTable
    Connection = Db
    TableName = 'cmn_msm.msm'
    IndexFieldNames = 's_caption'
  end
end
)";
  TDataModule Holder(nullptr, 0);
  adotest::LoadText(&Holder, QString::fromUtf8(Layout));
  auto* Db = static_cast<TADOConnection*>(Holder.FindComponent("Db"));
  auto* Q = static_cast<TADOQuery*>(Holder.FindComponent("Q"));
  auto* T = static_cast<TADOTable*>(Holder.FindComponent("T"));
  ASSERT_TRUE(Db && Q && T);
  EXPECT_EQ(Q->Connection(), Db);
  ASSERT_EQ(Q->Parameters()->Count(), 1);
  EXPECT_EQ(Q->Parameters()->Items(0)->DataType(), ftInteger);
  Db->SetConnectionString(Conn->ConnectionString());
  Db->Open();
  Q->Open();
  EXPECT_EQ(Q->RecordCount(), 2);
  EXPECT_EQ(Q->FieldByName("g")->AsInteger(), 2);
  T->Open();
  EXPECT_GT(T->RecordCount(), 0);
  // Written back out, the layout reads the same.
  const String Text = adotest::SaveText(&Holder);
  EXPECT_TRUE(Text.contains("TableName = 'cmn_msm.msm'")) << Text.toStdString();
  EXPECT_TRUE(Text.contains("'order by g desc')")) << Text.toStdString();
}

}  // namespace

// The client cursor's Filter: texts compare without regard to case whatever FilterOptions say, "*" and "%" are
// wildcards only at the end of a pattern or at both ends, "_" is a plain character.
TEST_F(ADO, FilterComparesTextWithoutCaseAndReadsWildcardsOnlyAtTheEdges) {
  TADOQuery* Q = Query(QStringLiteral(
      "select * from (values (1, 'Петров Иван'), (2, 'петренко'), (3, 'ПЁТР'), (4, 'п_тр'), (5, '50% скидка'), "
      "(6, 'Сидоров'), (7, null)) v(id, name) order by id"));
  auto Ids = [&](const char* Filter) {
    Q->SetFilter(QString::fromUtf8(Filter));
    Q->SetFiltered(true);
    std::vector<int> R;
    for (Q->First(); !Q->Eof(); Q->Next()) R.push_back(Q->FieldByName("id")->AsInteger());
    return R;
  };
  struct Case {
    const char* Filter;
    std::vector<int> Ids;
  };
  const Case Cases[] = {
      {"name like 'петр%'", {1, 2}}, {"name like 'ПЕТР*'", {1, 2}},
      {"name like '*ОВ*'", {1, 6}},  {"name like '%ров'", {}},  // a wildcard only at the start is a character
      {"name like 'п_тр%'", {4}},                               // "_" is a character
      {"name like '50%%'", {5}},                                // a run of wildcards at the end
      {"name like '5%скидка'", {}},                             // inside the text "%" is a character
      {"name like 'пётр'", {3}},                                // Ё is not Е, in either case
      {"name = 'сидоров'", {6}},     {"name like 'петр%' and id > 1", {2}},
  };
  for (const Case& C : Cases) EXPECT_EQ(Ids(C.Filter), C.Ids) << C.Filter;
  // The options do not make it case-sensitive.
  Q->SetFilterOptions({});
  EXPECT_EQ(Ids("name like 'ПЕТР%'"), (std::vector<int>{1, 2}));
  Q->SetFiltered(false);
}

// Rows fetched straight into the typed columns read back as the field types say, nulls included, and a value
// outside a column's type (an int4 column given int8 by a later statement) still reads back exactly.
TEST_F(ADO, FetchedRowsKeepTheirTypesAndNulls) {
  TADOQuery* Q = Query(QStringLiteral(
      "select * from (values (1::int4, 2::int8, 1.5::float8, 12.34::numeric(10,2), date '2024-03-15', "
      "timestamp '2024-03-15 10:20:30', 'текст'::varchar(20), true), (null, null, null, null, null, null, null, "
      "null)) v(i, l, f, n, d, ts, t, b)"));
  ASSERT_EQ(Q->RecordCount(), 2);
  Q->First();
  EXPECT_EQ(Q->FieldByName("i")->Value().VarType(), varInteger);
  EXPECT_EQ(Q->FieldByName("l")->Value().VarType(), varInt64);
  EXPECT_EQ(Q->FieldByName("f")->AsFloat(), 1.5);
  EXPECT_EQ(Q->FieldByName("n")->AsString(), QStringLiteral("12,34"));
  EXPECT_EQ(Q->FieldByName("d")->AsDateTime().Val, EncodeDate(2024, 3, 15).Val);
  EXPECT_EQ(Q->FieldByName("ts")->AsString(), QStringLiteral("15.03.2024 10:20:30"));
  EXPECT_EQ(Q->FieldByName("t")->AsString(), QStringLiteral("текст"));
  EXPECT_EQ(Q->FieldByName("b")->AsString(), QStringLiteral("1"));
  Q->Next();
  for (TField* F : Q->Fields()->List()) EXPECT_TRUE(F->IsNull()) << F->FieldName().toStdString();
  EXPECT_EQ(Q->RowsAffected(), 2);
}

// What a list shows of dates, times and money is the general formatters' text, in the user's formats and in
// others: the Russian ones, numbers only in other orders and separators, and month names.
TEST_F(ADO, DateAndMoneyTextsAreTheFormattersTexts) {
  TADOQuery* Q = Query(QStringLiteral(
      "select d, ts, m::numeric(15,3) as m from (values "
      "(date '2024-02-29', timestamp '2024-03-15 10:20:30', 12345678901.5::numeric(15,3)), "
      "(date '0001-01-01', timestamp '2024-03-15 00:00:00', -0.001::numeric(15,3)), "
      "(date '9999-12-31', timestamp '1999-12-31 23:59:59.999', 99999999999.999::numeric(15,3)), "
      "(current_date, timestamp '2000-01-01 00:00:00.5', 0::numeric(15,3)), "
      "(date '1970-07-04', timestamp '1899-12-30 01:02:03', -12.34::numeric(15,3)), "
      "(null, null, null)) v(d, ts, m) order by d nulls last"));
  ASSERT_EQ(Q->RecordCount(), 6);
  TField* D = Q->FieldByName("d");
  TField* Ts = Q->FieldByName("ts");
  TField* M = Q->FieldByName("m");
  ASSERT_EQ(M->DataType(), ftBCD);
  // In the user's formats, as typed and read.
  Q->First();
  EXPECT_EQ(D->AsString(), QStringLiteral("01.01.0001"));
  EXPECT_EQ(Ts->AsString(), QStringLiteral("15.03.2024"));
  EXPECT_EQ(M->AsString(), QStringLiteral("-0,001"));
  Q->Next();
  EXPECT_EQ(Ts->AsString(), QStringLiteral("30.12.1899 1:02:03"));
  EXPECT_EQ(M->AsString(), QStringLiteral("-12,34"));
  Q->Locate(QStringLiteral("d"), Variant(EncodeDate(2024, 2, 29)), {});
  EXPECT_EQ(D->AsString(), QStringLiteral("29.02.2024"));
  EXPECT_EQ(Ts->AsString(), QStringLiteral("15.03.2024 10:20:30"));
  EXPECT_EQ(M->AsString(), QStringLiteral("12345678901,5"));

  const TFormatSettings Saved = FormatSettings;
  struct TRestore {
    TFormatSettings S;
    ~TRestore() { FormatSettings = S; }
  } Restore{Saved};
  struct Case {
    const char* ShortDate;
    const char* LongTime;
    char16_t DateSep, TimeSep, Decimal;
    const char* Display;
  } Cases[] = {
      {"dd.MM.yyyy", "h:mm:ss", u'.', u':', u',', ""},
      {"d/m/yy", "hh:nn:ss.zzz", u'-', u'.', u'.', "yyyy/mm/dd hh:mm"},
      {"yyyy-MM-dd", "H:mm", u'/', u':', u',', "d mmmm yyyy"},
      {"dd mmmm yyyy", "hh:mm:ss am/pm", u'.', u':', u',', "'год' yyyy"},
  };
  for (const Case& C : Cases) {
    FormatSettings.ShortDateFormat = QString::fromUtf8(C.ShortDate);
    FormatSettings.LongTimeFormat = QString::fromUtf8(C.LongTime);
    FormatSettings.DateSeparator = QChar(C.DateSep);
    FormatSettings.TimeSeparator = QChar(C.TimeSep);
    FormatSettings.DecimalSeparator = QChar(C.Decimal);
    static_cast<TDateTimeField*>(D)->SetDisplayFormat(QString::fromUtf8(C.Display));
    for (Q->First(); !Q->Eof(); Q->Next()) {
      const String Where = QStringLiteral("%1 / %2, record %3").arg(C.ShortDate, C.LongTime).arg(Q->RecNo());
      if (D->IsNull()) {
        EXPECT_EQ(D->AsString(), String()) << Where.toStdString();
        EXPECT_EQ(M->AsString(), String()) << Where.toStdString();
        continue;
      }
      String Date, DateShown, Stamp;
      DateTimeToString(Date, FormatSettings.ShortDateFormat, D->AsDateTime());
      DateTimeToString(DateShown, QString::fromUtf8(*C.Display ? C.Display : C.ShortDate), D->AsDateTime());
      DateTimeToString(Stamp, String(), Ts->AsDateTime());
      EXPECT_EQ(D->AsString(), Date) << Where.toStdString();
      EXPECT_EQ(D->DisplayText(), DateShown) << Where.toStdString();
      EXPECT_EQ(Ts->AsString(), Stamp) << Where.toStdString();
      EXPECT_EQ(M->AsString(), CurrToStr(M->AsCurrency())) << Where.toStdString();
    }
  }
}

// Plain numeric values keep every digit the server sends, the small ones and those of any size or scale, read
// back as text, as decimals and in order.
TEST_F(ADO, PlainNumbersKeepEveryDigitAndSortByValue) {
  TADOQuery* Q = Query(QStringLiteral(
      "select id, v::numeric as n, v::numeric::text as t from (values (1, '0'), (2, '0.00'), (3, '-0.5'), "
      "(4, '123.4500'), (5, '999999999999999999'), (6, '-9999999999999999999.25'), (7, '12345678901234567890.123'), "
      "(8, '0.0000000000000000001'), (9, '1e-3'), (10, 'NaN'), (11, null), (12, '100')) v(id, v) order by id"));
  TField* N = Q->FieldByName("n");
  ASSERT_EQ(N->DataType(), ftFMTBcd);
  const char* Texts[] = {"0", "0", "-0,5", "123,45", "999999999999999999", "-9999999999999999999,25",
                         "12345678901234567890,123", "0,0000000000000000001", "0,001", "", "", "100"};
  const TFormatSettings Point = TFormatSettings::Invariant();
  for (Q->First(); !Q->Eof(); Q->Next()) {
    const int Id = Q->FieldByName("id")->AsInteger();
    const String Server = Q->FieldByName("t")->AsString();
    SCOPED_TRACE("id " + std::to_string(Id) + ", " + Server.toStdString());
    EXPECT_EQ(N->AsString(), QString::fromUtf8(Texts[Id - 1]));
    if (N->IsNull()) continue;
    TBcd Want;
    ASSERT_TRUE(TryStrToBcd(Server, Want, Point));
    const TBcd Got = N->AsBCD();
    EXPECT_EQ(std::memcmp(&Got, &Want, sizeof(TBcd)), 0) << BcdToStr(Got, Point).toStdString();
  }
  auto Ids = [&] {
    std::vector<int> R;
    for (Q->First(); !Q->Eof(); Q->Next()) R.push_back(Q->FieldByName("id")->AsInteger());
    return R;
  };
  // NaN reads as null; equal values (0 and 0.00) keep their order.
  Q->SetSort(QStringLiteral("n"));
  EXPECT_EQ(Ids(), (std::vector<int>{10, 11, 6, 3, 1, 2, 8, 9, 12, 4, 5, 7}));
  Q->SetSort(QStringLiteral("n DESC"));
  EXPECT_EQ(Ids(), (std::vector<int>{7, 5, 4, 12, 9, 8, 1, 2, 3, 6, 10, 11}));
}

// A fetched date is its day across the whole calendar the store reads by arithmetic: every 97th day of the years
// 1 to 9999 and every day of the winters around the turns of centuries and of leap and common years, against the
// day number counted by QDate from the server's own year, month and day.
TEST_F(ADO, FetchedDatesKeepTheirDayAcrossTheCalendar) {
  String Sql = QStringLiteral("select generate_series(date '0001-01-01', date '9999-12-31', interval '97 days')::date");
  for (const char* Winter : {"0004", "0100", "1600", "1700", "1900", "2000", "2023", "2024", "2100", "9999"})
    Sql += QStringLiteral(" union all select generate_series(date '%1-01-01' - 31, date '%1-03-31', interval '1 "
                          "day')::date")
               .arg(QLatin1String(Winter));
  TADOQuery* Q = Query(QStringLiteral("select d, extract(year from d)::int as y, extract(month from d)::int as m, "
                                      "extract(day from d)::int as dd from (%1) v(d) order by d")
                           .arg(Sql));
  ASSERT_GT(Q->RecordCount(), 38000);
  TField* D = Q->FieldByName("d");
  const QDate Zero(1899, 12, 30);
  for (Q->First(); !Q->Eof(); Q->Next()) {
    const QDate Day(Q->FieldByName("y")->AsInteger(), Q->FieldByName("m")->AsInteger(),
                    Q->FieldByName("dd")->AsInteger());
    ASSERT_EQ(D->AsDateTime().Val, double(Zero.daysTo(Day))) << Day.toString(Qt::ISODate).toStdString();
  }
}

// A result big enough for the store's largest blocks: every value arrives whole, money to the cent.
TEST_F(ADO, LargeResultsArriveWholeAndMoneyStaysExact) {
  constexpr int Rows = 300000;
  TADOQuery* Q = Query(QStringLiteral(
      "select i, 'строка ' || i || repeat('ж', i % 17) as t, (i * 1000003.17)::numeric(15,2) as m, "
      "case when i % 1000 = 0 then 'infinity'::date else date '2020-01-01' + i % 1000 end as d "
      "from generate_series(1, %1) i").arg(Rows));
  ASSERT_EQ(Q->RecordCount(), Rows);
  TField* I = Q->FieldByName("i");
  TField* T = Q->FieldByName("t");
  TField* M = Q->FieldByName("m");
  TField* D = Q->FieldByName("d");
  EXPECT_EQ(M->DataType(), ftBCD);
  const double Start = EncodeDate(2020, 1, 1).Val;
  Int64 Seen = 0;
  for (Q->First(); !Q->Eof(); Q->Next()) {
    const Int64 N = ++Seen;
    ASSERT_EQ(I->AsInteger(), N);
    ASSERT_EQ(T->AsString(), QStringLiteral("строка %1").arg(N) + QString(int(N % 17), QChar(u'ж'))) << N;
    ASSERT_EQ(M->AsCurrency().Val, N * 10000031700LL) << N;
    if (N % 1000 == 0)
      ASSERT_TRUE(D->IsNull()) << N;
    else
      ASSERT_EQ(D->AsDateTime().Val, Start + double(N % 1000)) << N;
  }
  EXPECT_EQ(Seen, Rows);
}
