// The record the user chose stays the list's current one: across a question answered either way, a dialog
// closed, a refresh, an acceptance refused, a change refused for an accepted record; after a delete it is the
// record that took the deleted one's row, after "Добавить" the record just added. Each step starts from the main
// menu's window, selects its row by the mouse or the keys, clicks the button, answers the box, and reads back
// which record is current and which records the database still holds.
#include <QDate>
#include <algorithm>
#include <set>

#include "app/RefDataForms.h"
#include "app/Unit1.h"
#include "app/Unit11.h"
#include "app/Unit45.h"
#include "app/Unit6.h"
#include "framework/rtl/ScopeGuard.h"
#include "tests/app/GridCells.h"
#include "tests/app/production/ProductionFixture.h"

using Production::NoMaterialText;
using Production::Seed;
using Production::Sql;
using Production::TimeSheetMismatches;

namespace {
// A day of its own: no other record of the demo data or of other tests.
const QDate Day(2028, 12, 11);
// Workers of the day's records; by name the list shows Петров (10) eighth and Попов (8) after him.
const int Workers[] = {16, 9, 15, 5, 6, 12, 13, 10, 8};
const QString Question = QStringLiteral("Удалить позицию из списка?");

int SeedRecord(int Worker) {
  const QString id =
      Sql(QStringLiteral("insert into accounts_dep.smena (data, smena, w_id, i_id, o_id, cena, kol_vo, time, id_doc, "
                         "id_doc_item, id_gds_use) values ('%1', 1, %2, %3, %4, 3.5, 2, 8, %5, %6, %3) returning id")
              .arg(Day.toString(Qt::ISODate))
              .arg(Worker)
              .arg(Seed().Product, Seed().Op1, Seed().Doc, Seed().Line));
  Sql(QStringLiteral("select accounts_dep.h_tabel_set_day(%1, 1, '%2')").arg(Worker).arg(Day.toString(Qt::ISODate)));
  return id.toInt();
}

std::set<int> RecordsOfTheDay() {
  std::set<int> ids;
  for (const QString& id :
       Sql(QStringLiteral("select id from accounts_dep.smena where smena = 1 and data = '%1' order by id")
               .arg(Day.toString(Qt::ISODate)))
           .split(u'\n', Qt::SkipEmptyParts))
    ids.insert(id.toInt());
  return ids;
}

class CurrentRecordTest : public ProductionTest {
 protected:
  TADOQuery* List() const { return DataModule6->Smena1; }
  int Current() const { return RefData::IntField(List(), QStringLiteral("id")); }
  // The records in the order the grid shows them.
  std::vector<int> Shown() const {
    std::vector<int> ids;
    TADOQuery* list = List();
    const TBookmark keep = list->GetBookmark();
    list->DisableControls();
    for (list->First(); !list->Eof(); list->Next()) ids.push_back(RefData::IntField(list, QStringLiteral("id")));
    list->GotoBookmark(keep);
    list->EnableControls();
    return ids;
  }
  // A click on the grid's row (0 the first shown), or the keys: to the first row, then down.
  void Select(int Row, bool ByMouse) {
    TDBGridEh* grid = Form45->DBGrid2;
    if (ByMouse) {
      Driver->ClickAt(grid, CellPoint(grid, 0, grid->TopDataOffset() + Row));
    } else {
      Driver->Focus(grid);
      Driver->KeyClick(grid, VK_HOME, {ssCtrl});
      for (int i = 0; i < Row; ++i) Driver->KeyClick(grid, VK_DOWN);
    }
  }
};

enum class TAfter { Chosen, NextInItsRow, Added };

struct TStep {
  const char* Name;
  int Row;
  bool ByMouse;
  // The user's clicks and answers on the chosen record; returns the record added meanwhile (0 for none).
  std::function<int(int Chosen)> Act;
  TAfter After;
  bool DeletesChosen;
};
}  // namespace

TEST_F(CurrentRecordTest, EveryActionLeavesTheChosenRecordCurrentAndDeletesOnlyIt) {
  for (int w : Workers) SeedRecord(w);
  TTestDriver& d = *Driver;
  const TStep steps[] = {
      {"Удалить, Нет", 7, true,
       [&](int) {
         d.ExpectMessageBox(Question, QStringLiteral("Удаление"), IDNO);
         d.Click(Form45->Button3);
         return 0;
       },
       TAfter::Chosen, false},
      {"Изменить, Выход", 2, false,
       [&](int) {
         ClickInto(Form45->Button2, [&] { d.Click(Form11->Button2); });
         return 0;
       },
       TAfter::Chosen, false},
      // Another time-keeper's record comes in above the chosen one: the chosen record moves a row down.
      {"Обновить", 6, true,
       [&](int) {
         const int other = SeedRecord(16);
         d.Click(Form45->Button8);
         return other;
       },
       TAfter::Chosen, false},
      // Accepted behind the list's back, shown after "Обновить": the change is refused without a word.
      {"Изменить принятую", 4, false,
       [&](int Chosen) {
         Sql(QStringLiteral("update accounts_dep.smena set ok = 'ok' where id = %1").arg(Chosen));
         d.Click(Form45->Button8);
         d.Click(Form45->Button2);
         return 0;
       },
       TAfter::Chosen, false},
      {"Принять без расхода ТМЦ", 5, true,
       [&](int Chosen) {
         d.ExpectMessageBox(NoMaterialText({Chosen}), QStringLiteral("Ошибка"), IDOK);
         d.Click(Form45->Button5);
         return 0;
       },
       TAfter::Chosen, false},
      // One box names every record left unaccepted, in the list's order.
      {"Принять ВСЕ без расхода ТМЦ", 3, false,
       [&](int) {
         std::vector<int> open;
         for (int id : Shown())
           if (Sql(QStringLiteral("select ok from accounts_dep.smena where id = %1").arg(id)) != u"ok")
             open.push_back(id);
         d.ExpectMessageBox(NoMaterialText(open), QStringLiteral("Ошибка"), IDOK);
         d.Click(Form45->Button6);
         return 0;
       },
       TAfter::Chosen, false},
      {"Удалить, Нет, Удалить, Да", 7, true,
       [&](int) {
         d.ExpectMessageBox(Question, QStringLiteral("Удаление"), IDNO);
         d.Click(Form45->Button3);
         d.ExpectMessageBox(Question, QStringLiteral("Удаление"), IDYES);
         d.Click(Form45->Button3);
         return 0;
       },
       TAfter::NextInItsRow, true},
      {"Добавить", 1, false, [&](int) { return AddRecord(Smirnov, "1", "2"); }, TAfter::Added, false},
  };

  Driver->WhileModal([&] {
    // Whatever fails, the form closes and the menu call returns.
    auto close = ScopeGuard([&] { d.Click(Form45->Button4); });
    ChooseShiftAndDay(1, Day);
    ASSERT_EQ(int(List()->RecordCount()), int(std::size(Workers)));
    for (const TStep& s : steps) {
      SCOPED_TRACE(s.Name);
      const std::vector<int> shown = Shown();
      Select(s.Row, s.ByMouse);
      const int chosen = shown.at(size_t(s.Row));
      ASSERT_EQ(Current(), chosen) << "the row the user selected";
      const std::set<int> before = RecordsOfTheDay();
      const int added = s.Act(chosen);

      std::set<int> expected = before;
      if (s.DeletesChosen) expected.erase(chosen);
      if (added) expected.insert(added);
      EXPECT_EQ(RecordsOfTheDay(), expected) << "the records the database holds";
      int current = chosen;
      if (s.After == TAfter::NextInItsRow)
        current = size_t(s.Row) + 1 < shown.size() ? shown[size_t(s.Row) + 1] : shown[size_t(s.Row) - 1];
      if (s.After == TAfter::Added) {
        ASSERT_GT(added, 0);
        current = added;
      }
      EXPECT_EQ(Current(), current) << "the current record";
      EXPECT_EQ(Form45->DBGrid2->DataSource()->DataSet(), List());
    }
  });
  Driver->ChooseMenu(Form1, QStringLiteral("Производство|Табель"));
  EXPECT_EQ(TimeSheetMismatches(), "");
}
