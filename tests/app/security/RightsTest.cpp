// The rights of the demo logins as the database enforces them: every attempted change is run with psql in a
// transaction that is rolled back, and must be allowed or refused (SQLSTATE 42501) exactly as the client's rights
// by login name say.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include "tests/app/security/ServerDb.h"
#include "tests/common/TestEnv.h"

namespace {
using ServerDb::Psql;
using ServerDb::Sql;

enum class TOutcome { Allowed, Refused, Failed };

const char* Text(TOutcome o) {
  switch (o) {
    case TOutcome::Allowed:
      return "allowed";
    case TOutcome::Refused:
      return "refused";
    default:
      return "failed otherwise";
  }
}

TOutcome Attempt(const QString& Login, const QString& Password, const QString& Statement, QString* Why) {
  const ServerDb::TRun r = Psql(Login, Password, {"BEGIN", Statement, "ROLLBACK"});
  *Why = r.Err;
  if (r.Exit == 0) return TOutcome::Allowed;
  return r.Err.contains(QStringLiteral("ERROR:  42501")) ? TOutcome::Refused : TOutcome::Failed;
}

// What a login may do, by the client's rights: change shift records and reference data, accept shift records,
// and stamp the database with a newer build (the administration).
struct TLogin {
  QString Name;
  bool Enter, Accept, Maintain, Admin = false;
};

// A stamp a build made today carries (the server's today, so that the clock of the machine does not matter).
const QString TodaysStamp = QStringLiteral("to_char(current_date, 'YYYYMMDD')::integer");

class RightsTest : public ::testing::Test {
 protected:
  void SetUp() override { REQUIRE_TEST_DB(); }
};

TEST_F(RightsTest, EveryDemoLoginMayChangeExactlyWhatItsRightsAllow) {
  // An entered, not yet accepted record that has its material use (so accepting it succeeds), and a counterparty
  // that nothing refers to (so deleting it is not stopped by a reference).
  const QString rec =
      Sql("SELECT s.id FROM accounts_dep.smena s WHERE s.ok = 'no' AND EXISTS "
          "(SELECT 1 FROM accounts_dep.smena_gds_use u WHERE u.id_smena = s.id) ORDER BY s.id LIMIT 1");
  ASSERT_FALSE(rec.isEmpty());
  const QString jur =
      Sql("INSERT INTO cmn_contractor.jur_person (s_caption, s_full_caption) VALUES ('Проба', 'ООО \"Проба\"') "
          "RETURNING id");
  const QString stock = Sql("SELECT min(id) FROM stk_stocks.stock");

  struct TAttempt {
    const char* What;
    QString Sql;
    bool (*Allowed)(const TLogin&);
  };
  const auto maintain = [](const TLogin& l) { return l.Maintain; };
  const auto enter = [](const TLogin& l) { return l.Enter; };
  const auto accept = [](const TLogin& l) { return l.Accept; };
  const auto admin = [](const TLogin& l) { return l.Admin; };
  const auto nobody = [](const TLogin&) { return false; };
  const TAttempt attempts[] = {
      {"insert a counterparty",
       "INSERT INTO cmn_contractor.jur_person (s_caption, s_full_caption) VALUES ('Новый', 'ООО \"Новый\"')", maintain},
      {"update a counterparty", "UPDATE cmn_contractor.jur_person SET s_caption = s_caption || '!' WHERE id = " + jur,
       maintain},
      {"delete a counterparty", "DELETE FROM cmn_contractor.jur_person WHERE id = " + jur, maintain},
      {"insert a shift record",
       "INSERT INTO accounts_dep.smena (data, smena, w_id, i_id, o_id, cena, kol_vo, brak, time, ok) "
       "SELECT data, smena, w_id, i_id, o_id, cena, kol_vo, brak, time, 'no' FROM accounts_dep.smena WHERE id = " +
           rec,
       enter},
      {"update a shift record", "UPDATE accounts_dep.smena SET kol_vo = kol_vo + 1 WHERE id = " + rec, enter},
      {"delete a shift record", "DELETE FROM accounts_dep.smena WHERE id = " + rec, enter},
      {"accept a shift record", "SELECT accounts_dep.smena__accept_row_hwo(" + rec + ")", accept},
      // Accepting is the server function's alone: marking the record by hand skips its bookkeeping.
      {"mark a shift record accepted", "UPDATE accounts_dep.smena SET ok = 'ok' WHERE id = " + rec, nobody},
      {"insert an accepted shift record",
       "INSERT INTO accounts_dep.smena (data, smena, w_id, i_id, o_id, ok) "
       "SELECT data, smena, w_id, i_id, o_id, 'ok' FROM accounts_dep.smena WHERE id = " +
           rec,
       nobody},
      // Stock changes only by booking receipts and issuing reserves, through the server functions.
      {"insert a stock row", "INSERT INTO stk_stocks.stock (id_stock, id_ii, count, price) VALUES (0, 1, 5, 0)",
       nobody},
      {"update a stock row", "UPDATE stk_stocks.stock SET count = count + 100 WHERE id = " + stock, nobody},
      {"delete a stock row", "DELETE FROM stk_stocks.stock WHERE id = " + stock, nobody},
      // The version stamp ends every client of an older build: only the administration moves it, and only
      // through the server's function.
      {"stamp the version through the function", "SELECT public.stamp_version(" + TodaysStamp + ", 0)", admin},
      {"move the version stamp", "UPDATE public.version_stamp SET d = 99999999", nobody},
      {"insert a version stamp", "INSERT INTO public.version_stamp (d, t) VALUES (99999999, 0)", nobody},
      {"delete the version stamp", "DELETE FROM public.version_stamp", nobody},
  };
  const TLogin logins[] = {
      {"sys", true, true, true, true}, {"orsina", true, true, true},       {"morvel", false, true, false},
      {"zinkova", false, true, false}, {"delbrun", false, true, false},    {"ivanov", true, false, true},
      {"econom", false, false, false}, {"kez_start", false, false, false},
  };
  // One psql session per login; every attempt in a transaction of its own that is rolled back, its SQLSTATE
  // echoed after it.
  QString script;
  for (const TAttempt& a : attempts)
    script += QStringLiteral("BEGIN;\n%1 \\g /dev/null\n\\echo :SQLSTATE\nROLLBACK;\n").arg(a.Sql);
  for (const TLogin& l : logins) {
    const QString password =
        l.Name == QStringLiteral("kez_start") ? QStringLiteral("kez-start-demo") : l.Name + QStringLiteral("-demo");
    const ServerDb::TRun r = ServerDb::PsqlScript(l.Name, password, script);
    const QStringList states = r.Out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(states.size(), qsizetype(std::size(attempts))) << l.Name.toStdString() << ": " << r.Err.toStdString();
    for (size_t i = 0; i < std::size(attempts); ++i) {
      const TAttempt& a = attempts[i];
      const TOutcome expected = a.Allowed(l) ? TOutcome::Allowed : TOutcome::Refused;
      const TOutcome got = states[i] == QStringLiteral("00000")   ? TOutcome::Allowed
                           : states[i] == QStringLiteral("42501") ? TOutcome::Refused
                                                                  : TOutcome::Failed;
      EXPECT_EQ(got, expected) << l.Name.toStdString() << ": " << a.What << ": expected " << Text(expected) << ", "
                               << Text(got) << " (SQLSTATE " << states[i].toStdString() << ")\n"
                               << r.Err.toStdString();
    }
  }
  // Every attempt was rolled back.
  EXPECT_EQ(Sql("SELECT ok FROM accounts_dep.smena WHERE id = " + rec), QStringLiteral("no"));
}

TEST_F(RightsTest, EveryUserReadsTheVersionTheStartUpAccountNothingElse) {
  const QString readAll = "SELECT count(*) FROM accounts_dep.smena";
  const QString readStamp = "SELECT count(*) FROM public.version_stamp";
  QString why;
  for (const QString login : {"econom", "morvel", "ivanov", "sys"}) {
    SCOPED_TRACE(login.toStdString());
    EXPECT_EQ(Attempt(login, login + "-demo", readAll, &why), TOutcome::Allowed) << why.toStdString();
    EXPECT_EQ(Attempt(login, login + "-demo", readStamp, &why), TOutcome::Allowed) << why.toStdString();
  }
  const QString start = QStringLiteral("kez-start-demo");
  struct TCase {
    const char* What;
    QString Sql;
    TOutcome Expected;
  };
  const TCase cases[] = {
      {"read the stamp", readStamp, TOutcome::Allowed},
      {"read the units", "SELECT count(*) FROM cmn_msm.msm", TOutcome::Allowed},
      {"stamp the version", "SELECT public.stamp_version(" + TodaysStamp + ", 0)", TOutcome::Refused},
      {"move the stamp", "UPDATE public.version_stamp SET d = 99999999", TOutcome::Refused},
      {"insert a stamp", "INSERT INTO public.version_stamp (d, t) VALUES (99999999, 0)", TOutcome::Refused},
      {"read the shift records", readAll, TOutcome::Refused},
      {"read the people", "SELECT count(*) FROM cmn_contractor.person", TOutcome::Refused},
      {"change a unit", "UPDATE cmn_msm.msm SET s_caption = s_caption", TOutcome::Refused},
      {"make a temporary table", "CREATE TEMP TABLE t (x int)", TOutcome::Refused},
      {"make a table", "CREATE TABLE public.t (x int)", TOutcome::Refused},
      {"change another login's password", "ALTER ROLE sys PASSWORD 'x'", TOutcome::Refused},
      {"take a group", "GRANT kez_admin TO kez_start", TOutcome::Refused},
      {"give itself an attribute", "ALTER ROLE kez_start CREATEROLE", TOutcome::Refused},
      {"make a login", "CREATE ROLE kez_intruder LOGIN PASSWORD 'x'", TOutcome::Refused},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(Attempt("kez_start", start, c.Sql, &why), c.Expected) << c.What << ": " << why.toStdString();
}

TEST_F(RightsTest, NoLoginMakesOrWritesLargeObjects) {
  // Whoever holds the shared start-up password (or any login) could otherwise fill the server's disk with them.
  const QString existing = Sql("SELECT lo_from_bytea(0, 'kept')");
  const QString attempts[] = {"SELECT lo_from_bytea(0, repeat('x', 1000)::bytea)", "SELECT lo_creat(-1)",
                              "SELECT lo_create(0)", "SELECT lo_put(" + existing + ", 0, 'y')",
                              "SELECT lowrite(lo_open(" + existing + ", 131072), 'y')"};
  QString why;
  for (const auto& [login, password] :
       {std::pair<QString, QString>{"kez_start", "kez-start-demo"}, {"econom", "econom-demo"},
        {"ivanov", "ivanov-demo"}, {"morvel", "morvel-demo"}, {"sys", "sys-demo"}})
    for (const QString& a : attempts)
      EXPECT_EQ(Attempt(login, password, a, &why), TOutcome::Refused) << login.toStdString() << ": " << a.toStdString()
                                                                      << ": " << why.toStdString();
  EXPECT_EQ(Sql("SELECT encode(lo_get(" + existing + "), 'escape')"), QStringLiteral("kept"));
  Sql("SELECT lo_unlink(" + existing + ")");
}

TEST_F(RightsTest, TheStampFunctionTakesOnlyANewerStampARealBuildCarries) {
  // As the administration: raising works, and only to a calendar date up to the server's tomorrow and a time of
  // day; an equal or older stamp changes nothing.
  Sql("DELETE FROM public.version_stamp");
  auto stamp = [](const QString& D, const QString& T, QString* Err = nullptr) {
    const ServerDb::TRun r = Psql("sys", "sys-demo", {"SELECT public.stamp_version(" + D + ", " + T + ")"});
    if (Err) *Err = r.Err;
    return r.Exit == 0 ? r.Out : QStringLiteral("error");
  };
  const QString today = Sql("SELECT " + TodaysStamp);
  EXPECT_EQ(stamp(today, "3600"), QStringLiteral("t")) << "an empty table gets the first stamp";
  EXPECT_EQ(stamp(today, "3600"), QStringLiteral("f"));
  EXPECT_EQ(stamp(today, "60"), QStringLiteral("f")) << "the stamp never goes back";
  EXPECT_EQ(stamp(today, "3601"), QStringLiteral("t"));
  struct TCase {
    const char* What;
    QString D, T;
  };
  const TCase impossible[] = {
      {"the date of the fault", "99999999", "0"},
      {"two days ahead", "to_char(current_date + 2, 'YYYYMMDD')::integer", "0"},
      {"no such day", "20260230", "0"},
      {"no such month", "20261301", "0"},
      {"a time past midnight", today, "86400"},
      {"a negative time", today, "-1"},
      {"no date", "NULL", "0"},
  };
  for (const TCase& c : impossible) {
    QString err;
    EXPECT_EQ(stamp(c.D, c.T, &err), QStringLiteral("error")) << c.What;
    EXPECT_TRUE(err.contains(QStringLiteral("Отметка версии программы"))) << c.What << ": " << err.toStdString();
  }
  EXPECT_EQ(Sql("SELECT d || ' ' || t || ' ' || delim FROM public.version_stamp"), today + " 3601 .");
  // The refusal says the rule the function keeps: a build of the server's tomorrow (a commit's time in UTC may be
  // a day ahead of the server's calendar) is taken, the day after is not.
  QString err;
  EXPECT_EQ(stamp("to_char(current_date + 2, 'YYYYMMDD')::integer", "0", &err), QStringLiteral("error"));
  EXPECT_TRUE(err.contains(QStringLiteral("сборка не может быть позже завтрашнего дня по календарю сервера")))
      << err.toStdString();
  EXPECT_EQ(stamp("to_char(current_date + 1, 'YYYYMMDD')::integer", "0"), QStringLiteral("t"));
}

TEST_F(RightsTest, TheStartUpAccountThatChangedItselfIsFoundAndRestoredByTheAdministratorsScript) {
  // PostgreSQL lets every login change its own password and session settings; the administrator's script finds
  // that and puts the account back. An account of this test's own, so that clients started meanwhile by other
  // tests keep theirs.
  const QString account = QStringLiteral("kez_start_probe_%1").arg(QCoreApplication::applicationPid());
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString config = dir.filePath("kez-erp.ini");
  {
    QFile f(config);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("[Startup]\nUser=%1\nPassword = it's;{a}=secret \n").arg(account).toUtf8());
  }
  const QString password = QStringLiteral("it's;{a}=secret");
  auto script = [&](const QString& Command, QString* Out) {
    return ServerDb::StartAccountScript(Command, ServerDb::Name(), config, Out);
  };
  QString out;
  // Restoring makes a missing account with its rights.
  ASSERT_EQ(script("restore", &out), 0) << out.toStdString();
  EXPECT_EQ(script("check", &out), 0) << out.toStdString();
  QString why;
  EXPECT_EQ(Attempt(account, password, "SELECT count(*) FROM public.version_stamp", &why), TOutcome::Allowed)
      << why.toStdString();
  EXPECT_EQ(Attempt(account, password, "SELECT count(*) FROM accounts_dep.smena", &why), TOutcome::Refused)
      << why.toStdString();

  // What whoever read the configuration can do to it, and what a careless grant adds.
  const ServerDb::TRun changed = Psql(account, password,
                                      {"ALTER ROLE CURRENT_USER SET statement_timeout = 1",
                                       "ALTER ROLE CURRENT_USER PASSWORD 'locked-out'"});
  ASSERT_EQ(changed.Exit, 0) << changed.Err.toStdString();
  Sql("GRANT kez_enter TO " + account);
  Sql("GRANT INSERT ON public.version_stamp TO " + account);
  EXPECT_EQ(Attempt(account, password, "SELECT 1", &why), TOutcome::Failed) << "the configured password is out";
  EXPECT_EQ(script("check", &out), 1) << out.toStdString();
  for (const char* found : {"does not log in", "member of kez_enter", "statement_timeout=1", "may INSERT on version_stamp"})
    EXPECT_TRUE(out.contains(QLatin1String(found))) << found << "\n" << out.toStdString();
  // A right to make large objects, given back by hand, is reported and taken by the restore.
  Sql("GRANT EXECUTE ON FUNCTION pg_catalog.lo_from_bytea(oid, bytea) TO " + account);
  EXPECT_EQ(script("check", &out), 1) << out.toStdString();
  EXPECT_TRUE(out.contains(QLatin1String("may create large objects (lo_from_bytea(oid, bytea))"))) << out.toStdString();

  ASSERT_EQ(script("restore", &out), 0) << out.toStdString();
  EXPECT_EQ(Attempt(account, password, "SELECT count(*) FROM public.version_stamp", &why), TOutcome::Allowed)
      << why.toStdString();
  EXPECT_EQ(Attempt(account, password, "INSERT INTO public.version_stamp (d, t) VALUES (20000101, 0)", &why),
            TOutcome::Refused)
      << why.toStdString();
  EXPECT_EQ(Psql(account, password, {"SHOW statement_timeout"}).Out, QStringLiteral("30s"));
  EXPECT_EQ(Sql(QStringLiteral("SELECT count(*) FROM pg_auth_members m JOIN pg_roles r ON r.oid = m.member "
                               "WHERE r.rolname = '%1'")
                    .arg(account)),
            QStringLiteral("0"));

  EXPECT_EQ(script("check", &out), 0) << out.toStdString();

  // A session setting that makes the account's reading fail is said as such, not blamed on the password: a
  // timeout of one millisecond while the stamp is locked a moment (as a busy server makes any statement slow).
  Sql("ALTER ROLE " + account + " SET statement_timeout = 1");
  QProcess holder;
  holder.start("psql", {"-h", TestEnv::PgHost(), "-p", "5432", "-U", "postgres", "-d", ServerDb::Name(), "-w", "-X",
                        "-qAt", "-c",
                        "BEGIN; LOCK TABLE public.version_stamp IN ACCESS EXCLUSIVE MODE; SELECT pg_sleep(60); COMMIT;"});
  const QString locked = "SELECT count(*) FROM pg_locks l JOIN pg_class c ON c.oid = l.relation "
                         "WHERE c.relname = 'version_stamp' AND l.mode = 'AccessExclusiveLock' AND l.granted";
  for (int i = 0; i < 200 && Sql(locked) != "1"; ++i) QThread::msleep(50);
  ASSERT_EQ(Sql(locked), "1");
  EXPECT_EQ(script("check", &out), 1) << out.toStdString();
  Sql("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE query LIKE '%pg_sleep(60)%' "
      "AND pid <> pg_backend_pid()");
  holder.waitForFinished(30000);
  // (A timeout of one millisecond on a busy machine may fire before the statement starts; the server then says
  // "due to user request".)
  EXPECT_TRUE(out.contains(account + " logs in to " + ServerDb::Name() + ", but a statement fails: ERROR:  canceling "
                           "statement due to"))
      << out.toStdString();
  EXPECT_FALSE(out.contains(QLatin1String("does not log in"))) << out.toStdString();
  EXPECT_TRUE(out.contains(QLatin1String("setting: statement_timeout=1"))) << out.toStdString();
  ASSERT_EQ(script("restore", &out), 0) << out.toStdString();

  // A copy of the database made with CREATE DATABASE ... TEMPLATE has none of its grants: everybody may connect
  // to it and make temporary tables there.
  const QString copy = ServerDb::Name() + "_copy";
  Sql("CREATE DATABASE " + copy + " TEMPLATE " + ServerDb::Name());
  EXPECT_EQ(ServerDb::StartAccountScript("check", copy, config, &out), 1) << out.toStdString();
  Sql("DROP DATABASE " + copy + " WITH (FORCE)");
  for (const QString& found : {"everybody (PUBLIC) may CONNECT on database " + copy,
                               "everybody (PUBLIC) may TEMPORARY on database " + copy,
                               account + ": has no CONNECT grant of its own on database " + copy})
    EXPECT_TRUE(out.contains(found)) << found.toStdString() << "\n" << out.toStdString();

  Sql("DROP OWNED BY " + account);
  Sql("DROP ROLE " + account);
}

TEST_F(RightsTest, AcceptingThroughTheServerFunctionStillDoesItsBookkeeping) {
  // The accept function runs with its owner's rights; a login that may only accept gets the whole result.
  // The newest such record, so that it is not the one the table of attempts above works on.
  const QString rec =
      Sql("SELECT s.id FROM accounts_dep.smena s JOIN mnf_proc_tech.tp_operation t "
          "ON t.app_spec_id = s.id_doc_item AND t.operation_id = s.o_id WHERE s.ok = 'no' AND s.kol_vo - s.brak >= 1 "
          "AND EXISTS (SELECT 1 FROM accounts_dep.smena_gds_use u WHERE u.id_smena = s.id) ORDER BY s.id DESC LIMIT 1");
  ASSERT_FALSE(rec.isEmpty());
  const QString doneBefore =
      Sql("SELECT t.done FROM mnf_proc_tech.tp_operation t JOIN accounts_dep.smena s "
          "ON t.app_spec_id = s.id_doc_item AND t.operation_id = s.o_id WHERE s.id = " +
          rec);
  const ServerDb::TRun r = Psql("morvel", "morvel-demo", {"SELECT accounts_dep.smena__accept_row_hwo(" + rec + ")"});
  ASSERT_EQ(r.Exit, 0) << r.Err.toStdString();
  EXPECT_EQ(r.Out, QStringLiteral("t"));
  EXPECT_EQ(Sql("SELECT ok FROM accounts_dep.smena WHERE id = " + rec), QStringLiteral("ok"));
  const QString doneAfter =
      Sql("SELECT t.done FROM mnf_proc_tech.tp_operation t JOIN accounts_dep.smena s "
          "ON t.app_spec_id = s.id_doc_item AND t.operation_id = s.o_id WHERE s.id = " +
          rec);
  EXPECT_GT(doneAfter.toInt(), doneBefore.toInt());
  // Accepted now: not even its enterer may change it.
  QString why;
  EXPECT_EQ(Attempt("ivanov", "ivanov-demo", "DELETE FROM accounts_dep.smena WHERE id = " + rec, &why),
            TOutcome::Failed)
      << why.toStdString();
  EXPECT_TRUE(why.contains(QStringLiteral("принята"))) << why.toStdString();
}
}  // namespace
