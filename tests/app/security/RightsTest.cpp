// The rights of the demo logins as the database enforces them: every attempted change is run with psql in a
// transaction that is rolled back, and must be allowed or refused (SQLSTATE 42501) exactly as the client's rights
// by login name say.
#include <gtest/gtest.h>

#include <QMap>
#include <QStringList>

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

// What a login may do, by the client's rights: change shift records and reference data, accept shift records.
struct TLogin {
  QString Name;
  bool Enter, Accept, Maintain;
};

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
  };
  const TLogin logins[] = {
      {"sys", true, true, true},       {"orsina", true, true, true},       {"morvel", false, true, false},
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

TEST_F(RightsTest, EveryUserReadsAndStampsTheVersionTheStartUpAccountNothingElse) {
  const QString readAll = "SELECT count(*) FROM accounts_dep.smena";
  const QString stamp =
      "INSERT INTO public.version_stamp (d, t) VALUES (20261212, 36000) "
      "ON CONFLICT ((true)) DO UPDATE SET d = EXCLUDED.d, t = EXCLUDED.t";
  QString why;
  for (const QString login : {"econom", "morvel", "ivanov"}) {
    SCOPED_TRACE(login.toStdString());
    EXPECT_EQ(Attempt(login, login + "-demo", readAll, &why), TOutcome::Allowed) << why.toStdString();
    EXPECT_EQ(Attempt(login, login + "-demo", stamp, &why), TOutcome::Allowed) << why.toStdString();
  }
  const QString start = QStringLiteral("kez-start-demo");
  EXPECT_EQ(Attempt("kez_start", start, stamp, &why), TOutcome::Allowed) << why.toStdString();
  EXPECT_EQ(Attempt("kez_start", start, "SELECT count(*) FROM cmn_msm.msm", &why), TOutcome::Allowed)
      << why.toStdString();
  EXPECT_EQ(Attempt("kez_start", start, readAll, &why), TOutcome::Refused) << why.toStdString();
  EXPECT_EQ(Attempt("kez_start", start, "SELECT count(*) FROM cmn_contractor.person", &why), TOutcome::Refused)
      << why.toStdString();
  EXPECT_EQ(Attempt("kez_start", start, "CREATE TEMP TABLE t (x int)", &why), TOutcome::Refused) << why.toStdString();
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
