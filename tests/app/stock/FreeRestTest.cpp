// The free and reserved rests of the materials, which the server keeps as they change, against their definition
// summed over the whole history (written out below): receipts, their acceptance, reserves of request lines, issues,
// shift records with material use on the lines, their deletion and their move to another line, in a generated
// order on the demo's history, through the functions the windows call. After every step each item's free rest and
// each line's reserved rest must equal the definition's; and rows stored without the kept rests (a database of an
// earlier version) are counted once the rests are computed anew.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <random>

#include "app/shared/RefDataForms.h"
#include "app/shared/ShopDay.h"
#include "app/shared/MainDataModule.h"
#include "tests/app/AppDatabase.h"
#include "tests/app/AppWindowTest.h"
#include "tests/common/TestEnv.h"

namespace {

using AppDatabase::Sql;
const auto* const Env =
    AppDatabase::Register("kez_rests", {.AfterLoad = {}, .Include = [](const String&) { return false; }});

unsigned long long Seed() {
  static const unsigned long long seed = [] {
    const char* s = std::getenv("KEZ_RESTS_SEED");
    return s && *s ? std::strtoull(s, nullptr, 10) : 4127ULL;
  }();
  return seed;
}

// The rests as defined over the history: free = received - used - what each request line reserved and its records
// have not used (never below 0 per line, nor in all); reserved = the line's reserve less its records' use.
const QString OldReserved = QStringLiteral(
    "greatest(coalesce((SELECT sum(so.cnt_gds) FROM stk_stocks.spec_out so "
    "                   WHERE so.id_gds = %1 AND so.id_app_spec = %2), 0) "
    "  - coalesce((SELECT sum(sgu.f_qty_use)::numeric FROM accounts_dep.smena_gds_use sgu "
    "              JOIN accounts_dep.smena s ON s.id = sgu.id_smena "
    "              WHERE sgu.id_gds_use = %1 AND s.id_doc_item = %2), 0), 0)");
QString OldFree(const QString& Item) {
  return QStringLiteral(
             "greatest(coalesce((SELECT sum(s.count) FROM stk_stocks.stock s WHERE s.id_ii = %1), 0) "
             "  - coalesce((SELECT sum(sgu.f_qty_use)::numeric FROM accounts_dep.smena_gds_use sgu "
             "              WHERE sgu.id_gds_use = %1), 0) "
             "  - coalesce((SELECT sum(%2) FROM (SELECT DISTINCT so.id_app_spec FROM stk_stocks.spec_out so "
             "                                  WHERE so.id_gds = %1 AND so.id_app_spec IS NOT NULL) r), 0), 0)")
      .arg(Item, OldReserved.arg(Item, QStringLiteral("r.id_app_spec")));
}

// Every item and every (item, line) whose kept rest differs from the definition, one per line; empty when none.
QString Differences() {
  return Sql(
      QStringLiteral("SELECT string_agg(d, E'\\n') FROM ("
                     "  SELECT format('free of %s: %s, by definition %s', ii.id, stk_stocks.get_free_qty(ii.id), %1) d "
                     "  FROM cmn_inventory_items.inventory_items ii WHERE stk_stocks.get_free_qty(ii.id) <> %1 "
                     "  UNION ALL "
                     "  SELECT format('reserved of %s for line %s: %s, by definition %s', p.i, p.l, "
                     "                stk_stocks.get_reserved_qty(p.i, p.l), %2) "
                     "  FROM (SELECT DISTINCT id_gds AS i, id_app_spec AS l FROM stk_stocks.spec_out "
                     "        WHERE id_app_spec IS NOT NULL "
                     "        UNION SELECT u.id_gds_use, s.id_doc_item FROM accounts_dep.smena_gds_use u "
                     "        JOIN accounts_dep.smena s ON s.id = u.id_smena WHERE s.id_doc_item IS NOT NULL) p "
                     "  WHERE stk_stocks.get_reserved_qty(p.i, p.l) <> %2) x")
          .arg(OldFree(QStringLiteral("ii.id")), OldReserved.arg(QStringLiteral("p.i"), QStringLiteral("p.l"))));
}

class TGenerator {
 public:
  explicit TGenerator(unsigned long long Seed) : FRandom(Seed) {}
  int Below(int N) { return std::uniform_int_distribution<int>(0, N - 1)(FRandom); }
  bool Chance(int Percent) { return Below(100) < Percent; }
  // A quantity as the boxes take it: up to three decimals.
  QString Quantity(int Max) { return QString::number((Below(Max * 1000) + 1) / 1000.0, 'f', 3); }
  template <class T>
  const T& Pick(const std::vector<T>& V) {
    return V[size_t(Below(int(V.size())))];
  }

 private:
  std::mt19937_64 FRandom;
};

class FreeRestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_TEST_DB();
    ASSERT_NE(DataModule6, nullptr);
  }
};

TEST_F(FreeRestTest, EveryStepOfAGeneratedHistoryKeepsTheRestsAsTheirDefinition) {
  ASSERT_EQ(Differences(), QString()) << "the demo's history";
  const unsigned long long seed = Seed();
  TGenerator g(seed);
  const std::vector<int> materials = {1, 2, 3, 4, 11, 12, 13};  // routings' materials and paints
  const std::vector<int> products = {21, 22, 23, 24, 25, 26, 27};
  const std::vector<int> paints = {0, 0, 11, 12, 13};
  const Integer order = ShopDay::AddReceiptOrder(EncodeDate(2026, 12, 20), QStringLiteral("остатки"), 2, 8);
  // A request holds a product once: every reserve is of a request of its own, made after this one.
  const Integer firstRequest = ShopDay::AddRequest(5, 18, EncodeDate(2026, 12, 28), EncodeDate(2026, 12, 30));
  std::vector<Integer> receiptLines, requestLines;
  std::vector<QString> records;
  int counts[9] = {};
  const int steps = 160;
  for (int step = 0; step < steps; ++step) {
    const int kind = g.Below(9);
    QString what;
    try {
      switch (kind) {
        case 0: {  // a receipt line
          const int item = g.Pick(materials);
          receiptLines.push_back(ShopDay::AddReceiptLine(order, item, 1, g.Quantity(400), QStringLiteral("5")));
          what = QStringLiteral("receipt line %1 of item %2").arg(receiptLines.back()).arg(item);
          break;
        }
        case 1: {  // its acceptance, now and then a second time
          if (receiptLines.empty()) continue;
          const Integer line = g.Pick(receiptLines);
          what = QStringLiteral("acceptance of line %1").arg(line);
          ShopDay::AcceptReceiptLine(line);
          break;
        }
        case 2: {  // a request line reserved, when the rests cover it
          const Integer request = ShopDay::AddRequest(5, 18, EncodeDate(2026, 12, 28), EncodeDate(2026, 12, 30));
          const Integer line =
              ShopDay::AddRequestLine(request, g.Pick(products), QString::number(1 + g.Below(30)), g.Pick(paints));
          what = QStringLiteral("reserve of line %1").arg(line);
          ShopDay::ReserveRequestLine(line);
          requestLines.push_back(line);
          break;
        }
        case 3: {  // an issue of a reserve row
          const QString row =
              Sql(QStringLiteral(
                      "SELECT id FROM stk_stocks.spec_out WHERE id_app_doc >= %1 ORDER BY id DESC OFFSET %2 LIMIT 1")
                      .arg(firstRequest)
                      .arg(g.Below(8)));
          if (row.isEmpty()) continue;
          what = QStringLiteral("issue of reserve row %1").arg(row);
          ShopDay::IssueReserveRow(row.toInt());
          break;
        }
        case 4:
        case 5: {  // a shift record of a reserved line (or of none) using one or two materials
          ShopDay::TShiftRecord r;
          r.WorkerId = 5 + g.Below(12);
          r.ItemId = g.Pick(products);
          r.OperationId = 1;
          r.Quantity = QString::number(1 + g.Below(20));
          r.Hours = 1;
          r.Date = EncodeDate(2026, 12, 21 + g.Below(5));
          if (!requestLines.empty() && g.Chance(85)) {
            r.RequestLineId = g.Pick(requestLines);
            r.RequestId =
                Sql(QStringLiteral("SELECT id_app_doc FROM mnf_app.app_spec WHERE id = %1").arg(r.RequestLineId))
                    .toInt();
          }
          const QString id = IntToStr(ShopDay::AddShiftRecord(r));
          records.push_back(id);
          what = QStringLiteral("record %1 of line %2 using").arg(id).arg(r.RequestLineId);
          for (int k = 0, n = 1 + g.Below(2); k < n; ++k) {
            const int item = g.Pick(materials);
            const QString q = g.Quantity(k == 0 ? 40 : 5);
            what += QStringLiteral(" %1 of %2").arg(q).arg(item);
            RefData::ExecuteChange(QStringLiteral("insert into accounts_dep.smena_gds_use (id_smena, id_gds_use, "
                                                  "f_qty_use, id_cons_use) values (%1, %2, %3, 0)")
                                       .arg(id)
                                       .arg(item)
                                       .arg(q));
          }
          break;
        }
        case 6: {  // a material use taken back
          const QString use =
              Sql(QStringLiteral(
                      "SELECT u.id FROM accounts_dep.smena_gds_use u JOIN accounts_dep.smena s ON s.id = u.id_smena "
                      "WHERE s.ok <> 'ok' ORDER BY u.id DESC OFFSET %1 LIMIT 1")
                      .arg(g.Below(10)));
          if (use.isEmpty()) continue;
          what = QStringLiteral("material use %1 deleted").arg(use);
          RefData::ExecuteChange(QStringLiteral("delete from accounts_dep.smena_gds_use where id=") + use);
          break;
        }
        case 7: {  // a record deleted with its material use
          if (records.empty()) continue;
          const QString id = g.Pick(records);
          what = QStringLiteral("record %1 deleted").arg(id);
          // As the production form deletes it: the record as read just now.
          ShopDay::DeleteShiftRecord(ShopDay::StoredShiftRecord(id.toInt()));
          break;
        }
        case 8: {  // a record that used material moved to another line (or to none)
          if (records.empty() || requestLines.empty()) continue;
          const QString id = Sql(QStringLiteral("SELECT DISTINCT u.id_smena FROM accounts_dep.smena_gds_use u "
                                                "WHERE u.id_smena >= %1 ORDER BY 1 DESC OFFSET %2 LIMIT 1")
                                     .arg(records.front())
                                     .arg(g.Below(6)));
          if (id.isEmpty()) continue;
          const QString line = g.Chance(20) ? QStringLiteral("0") : IntToStr(g.Pick(requestLines));
          what = QStringLiteral("record %1 moved to line %2").arg(id, line);
          RefData::ExecuteChange(
              QStringLiteral("update accounts_dep.smena set id_doc_item=%1 where id=%2").arg(line, id));
          break;
        }
      }
      ++counts[kind];
    } catch (const Exception& E) {
      // A reserve the rests do not cover is refused, and so is the change of a record accepted meanwhile: the
      // rests must then be as they were.
      what += QStringLiteral(" refused: ") + E.Message();
    }
    const QString diff = Differences();
    ASSERT_EQ(diff.toStdString(), "") << "seed " << seed << " (KEZ_RESTS_SEED), step " << step << ": "
                                      << what.toStdString();
  }
  std::cout << "seed " << seed << ": " << steps << " steps, reserves " << counts[2] << ", issues " << counts[3]
            << ", records " << counts[4] + counts[5] << "\n";
  EXPECT_GT(counts[2], 0);
  EXPECT_GT(counts[3], 0);
  EXPECT_GT(counts[4] + counts[5], 0);
}

// A reserve asks for the free rest of its material: reading it looks at none of the material's history (receipts,
// reserves, material use), so it costs the same after ten reserves or a hundred thousand.
TEST_F(FreeRestTest, AFreeRestIsReadWithoutWalkingTheHistory) {
  const QString out = Sql(QStringLiteral(
      "SELECT stk_stocks.get_free_qty(2) + stk_stocks.get_reserved_qty(2, 1); "
      "SELECT sum(pg_stat_get_xact_numscans(t)) FROM unnest(ARRAY['stk_stocks.stock', 'stk_stocks.spec_out', "
      "  'accounts_dep.smena_gds_use', 'accounts_dep.smena', 'mnf_app.app_spec']::regclass[]) t"));
  EXPECT_EQ(out.section(u'\n', -1), QStringLiteral("0")) << "scans of the history tables";
}

// Rows stored while nothing kept the rests (as in a database of an earlier version): computing them anew from the
// history, as the schema does once its triggers are in place, counts every one of them.
TEST_F(FreeRestTest, RowsStoredBeforeTheKeptRestsAreCountedWhenTheRestsAreMadeFromTheHistory) {
  const QString replica = QStringLiteral("SET session_replication_role = replica; ");
  Sql(replica +
      "INSERT INTO stk_stocks.stock (id_stock, id_ii, count) VALUES (8, 28, 500.5) "
      "  ON CONFLICT (id_stock, id_ii) DO UPDATE SET count = stk_stocks.stock.count + 500.5;"
      "INSERT INTO mnf_app.app_doc (id_jur_person, id_person, d_mnf, d_out) VALUES (5, 18, DATE '2026-12-28', "
      "  DATE '2026-12-30');"
      "INSERT INTO mnf_app.app_spec (id_app_doc, id_ii, cnt, id_ral) "
      "  SELECT max(id), 21, 10, 11 FROM mnf_app.app_doc;"
      "INSERT INTO stk_stocks.spec_out (id_gds, cnt_gds, id_app_doc, id_app_spec) "
      "  SELECT m, 40.25, a.id_app_doc, a.id FROM (SELECT * FROM mnf_app.app_spec ORDER BY id DESC LIMIT 1) a, "
      "  unnest(ARRAY[28, 11]) m;"
      "INSERT INTO accounts_dep.smena (data, smena, w_id, i_id, o_id, time, kol_vo, id_doc_item) "
      "  SELECT DATE '2026-12-28', 1, 5, 21, 1, 1, 1, max(id) FROM mnf_app.app_spec;"
      "INSERT INTO accounts_dep.smena_gds_use (id_smena, id_gds_use, f_qty_use) "
      "  SELECT max(id), 28, 15.125 FROM accounts_dep.smena;");
  EXPECT_NE(Differences(), QString()) << "rows stored behind the triggers' back must show";
  Sql(QStringLiteral("SELECT stk_stocks.rests_rebuild()"));
  EXPECT_EQ(Differences(), QString());
  EXPECT_EQ(Sql(QStringLiteral("SELECT stk_stocks.get_free_qty(28) = %1").arg(OldFree(QStringLiteral("28")))),
            QStringLiteral("t"));
}

}  // namespace
