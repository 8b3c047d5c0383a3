// The application's connection when the server drops its session: the statement that meets the loss fails,
// the next one runs on a new session, and a transaction that the loss rolled back is never continued
// silently in the new session.
#include <gtest/gtest.h>

#include <QProcess>

#include "app/main/KezErp.h"
#include "framework/ado/ADODB.h"
#include "tests/common/TestEnv.h"

namespace {
Integer Backend(TADOConnection& C) { return C.Execute("select pg_backend_pid() as p")->Value(0, "p").AsInteger(); }

// Ends one server session, as an administrator or a server restart would (only this test's: other test
// programs share the cluster).
void Terminate(Integer Backend) {
  QProcess p;
  p.start(QStringLiteral("psql"), {"-h", TestEnv::PgHost(), "-p", "5432", "-U", "postgres", "-d", "postgres", "-qAt",
                                   "-c", QStringLiteral("select pg_terminate_backend(%1)").arg(Backend)});
  p.waitForFinished(60000);
  ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  // The session is gone once the server no longer lists it.
  for (int i = 0; i < 500; ++i) {
    QProcess q;
    q.start(QStringLiteral("psql"),
            {"-h", TestEnv::PgHost(), "-p", "5432", "-U", "postgres", "-d", "postgres", "-qAt", "-c",
             QStringLiteral("select count(*) from pg_stat_activity where pid = %1").arg(Backend)});
    q.waitForFinished(60000);
    if (q.readAllStandardOutput().trimmed() == "0") return;
  }
  FAIL() << "the session did not end";
}

String StateOfFailure(const std::function<void()>& Action) {
  try {
    Action();
  } catch (const EOleException& E) {
    return E.SqlState;
  }
  return QStringLiteral("none");
}
}  // namespace

TEST(LostSession, NextStatementRunsOnANewSessionAndALostTransactionIsNotContinued) {
  REQUIRE_TEST_DB();
  TADOConnection C(nullptr);
  C.SetLoginPrompt(false);
  C.SetConnectionString(TestEnv::ConnectionString(TestEnv::PgUser(), TestEnv::PgPassword()));
  C.Open();
  TADOCommand Cmd(nullptr);
  Cmd.SetConnection(&C);
  Cmd.SetCommandText(QStringLiteral("select 1 as one"));
  const Integer first = Backend(C);

  Terminate(first);
  // The statement that meets the loss reports it (the server's "terminating connection" or the driver's
  // "connection lost"); the connection stays open for the next one.
  const String state = StateOfFailure([&] { Cmd.Execute(); });
  EXPECT_TRUE(state.startsWith(QStringLiteral("57P")) || state.startsWith(QStringLiteral("08"))) << state.toStdString();
  EXPECT_TRUE(C.Connected());
  EXPECT_NO_THROW(Cmd.Execute());
  const Integer second = Backend(C);
  EXPECT_NE(second, first);

  // Inside a transaction: the loss rolled the transaction back, so the next statement is refused rather
  // than run alone on the new session; after that the connection works again.
  C.BeginTrans();
  Terminate(second);
  EXPECT_NE(StateOfFailure([&] { Cmd.Execute(); }), QStringLiteral("none"));
  EXPECT_EQ(StateOfFailure([&] { Cmd.Execute(); }), QStringLiteral("08007"));
  EXPECT_FALSE(C.InTransaction());
  EXPECT_NO_THROW(Cmd.Execute());
  EXPECT_NE(Backend(C), second);
}

// A statement that runs out of its time (57014) is no lost connection: the program says so in its own words, not
// "no link", and the next statement runs on the same session.
TEST(LostSession, AStatementTimeoutKeepsTheSessionAndIsNotToldAsNoLink) {
  REQUIRE_TEST_DB();
  TADOConnection C(nullptr);
  C.SetLoginPrompt(false);
  C.SetConnectionString(TestEnv::ConnectionString(TestEnv::PgUser(), TestEnv::PgPassword()));
  C.Open();
  const Integer before = Backend(C);
  TADOCommand Cmd(nullptr);
  Cmd.SetConnection(&C);
  Cmd.SetCommandText(QStringLiteral("set statement_timeout = 100; select pg_sleep(5)"));
  try {
    Cmd.Execute();
    ADD_FAILURE() << "the statement ran past its time";
  } catch (const EOleException& E) {
    EXPECT_EQ(E.SqlState, QStringLiteral("57014"));
    EXPECT_FALSE(IsLostConnection(E));
    EXPECT_FALSE(ServerErrorText(E).contains(QStringLiteral("Нет связи"))) << ServerErrorText(E).toStdString();
  }
  C.Execute("set statement_timeout = 0");
  EXPECT_EQ(Backend(C), before);
}
