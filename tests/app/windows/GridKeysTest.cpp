// The application's lists are read-only views of their queries: the grid's delete, insert and cut keys, with or
// without every record selected, change nothing in the database and leave the query browsing its rows. Changes
// go through the windows' own commands.
#include <gtest/gtest.h>

#include <QStringList>
#include <vector>

#include "app/main/KezErp.h"
#include "framework/ado/ADODB.h"
#include "framework/controls/Forms.h"
#include "framework/db/DB.h"
#include "framework/rtl/TypInfo.h"
#include "grid/dbgrid/DBGridEh.h"
#include "tests/app/AppDatabase.h"
#include "tests/app/AppWindowTest.h"
#include "tests/common/TestEnv.h"
#include "tests/support/TestDriver.h"

namespace {

// Every table of the database as "schema.table|rows|digest of the rows" lines.
QStringList DatabaseRows() {
  return AppDatabase::Sql(QStringLiteral(R"(
SELECT string_agg(format('%s.%s|%s', schemaname, tablename,
         (xpath('/row/h/text()', query_to_xml(format(
            'SELECT count(*) || ''|'' || md5(coalesce(string_agg(t::text, '','' ORDER BY t::text), '''')) AS h '
            'FROM %I.%I t', schemaname, tablename), false, true, '')))[1]::text), E'\n'
         ORDER BY schemaname, tablename)
  FROM pg_tables WHERE schemaname NOT IN ('pg_catalog', 'information_schema'))"))
      .split(u'\n');
}

QStringList Changed(const QStringList& Before, const QStringList& After) {
  QStringList Diff;
  for (const QString& L : After)
    if (!Before.contains(L)) Diff << L;
  for (const QString& L : Before)
    if (!After.contains(L)) Diff << QStringLiteral("was ") + L;
  return Diff;
}

struct TKey {
  Word VK;
  TShiftState Shift;
  const char* Name;
};
const TKey Keys[] = {{VK_DELETE, {ssCtrl}, "Ctrl+Delete"},
                     {VK_INSERT, {}, "Insert"},
                     {'X', {ssCtrl}, "Ctrl+X"},
                     {VK_DELETE, {ssShift}, "Shift+Delete"}};

class GridKeysTest : public TAppWindowTest {
 protected:
  void SetUp() override {
    REQUIRE_TEST_DB();
    StartDriver(120);
  }
};

// The list windows of the program (those that show their rows in the library's grid; the norm window, whose grid
// edits its table in place, is not one).
const char* const ListWindows[] = {"Form30", "Form26", "Form5",  "Form32", "Form35", "Form34", "Form28", "Form3",
                                   "Form8",  "Form4",  "Form33", "Form36", "Form37", "Form38", "Form41",
                                   "Form42", "Form46", "Form47", "Form48", "Form12", "Form13", "Form19"};

TEST_F(GridKeysTest, DeleteInsertAndCutKeysChangeNothingOnAnyList) {
  const QStringList Start = DatabaseRows();
  ASSERT_GT(Start.size(), 5);
  Integer Grids = 0;
  for (const char* Name : ListWindows) {
    SCOPED_TRACE(Name);
    auto* F = dynamic_cast<TCustomForm*>(Application->FindComponent(QString::fromLatin1(Name)));
    ASSERT_NE(F, nullptr);
    // The grids over queries, with their queries open (closed again afterwards when they were closed).
    std::vector<TDBGridEh*> Lists;
    std::vector<TDataSet*> Opened;
    for (Integer I = 0; I < F->ComponentCount(); ++I) {
      auto* G = dynamic_cast<TDBGridEh*>(F->Components(I));
      TDataSet* D = G && G->DataSource() ? G->DataSource()->DataSet() : nullptr;
      if (!dynamic_cast<TADOQuery*>(D)) continue;
      if (!D->Active()) {
        D->Open();
        Opened.push_back(D);
      }
      Lists.push_back(G);
    }
    if (Lists.empty()) continue;
    Driver->WhileModal([&] {
      for (TDBGridEh* G : Lists) {
        SCOPED_TRACE(G->Name().toStdString());
        TDataSet* D = G->DataSource()->DataSet();
        if (!G->CanFocus() || !D->Active()) continue;
        ++Grids;
        const Integer Rows = D->RecordCount();
        Driver->Focus(G);
        Driver->ProcessEvents(5);
        // Once on the current record, once with every record (or cell) selected.
        for (bool All : {false, true}) {
          if (All) {
            Driver->KeyClick(G, 'A', {ssCtrl});
            Driver->ProcessEvents(5);
          }
          for (const TKey& K : Keys) {
            SCOPED_TRACE(K.Name);
            Driver->KeyClick(G, K.VK, K.Shift);
            Driver->ProcessEvents(5);
            EXPECT_EQ(D->State(), dsBrowse);
            EXPECT_EQ(D->RecordCount(), Rows);
          }
        }
      }
      F->SetModalResult(mrCancel);
    });
    F->ShowModal();
    for (auto It = Opened.rbegin(); It != Opened.rend(); ++It) (*It)->Close();
    const QStringList Diff = Changed(Start, DatabaseRows());
    EXPECT_TRUE(Diff.isEmpty()) << Diff.join(u'\n').toStdString();
  }
  EXPECT_GE(Grids, 20);
}

}  // namespace
