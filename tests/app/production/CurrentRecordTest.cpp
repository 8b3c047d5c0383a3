// The record the user chose stays the list's current one: across a question answered either way, a dialog closed
// with or without a change (the changed record moving to another row), a refresh that brings another client's
// record above it, an acceptance refused, a change refused for an accepted record; after a delete it is the record
// that took the deleted one's row, after "Добавить" the record just added. Each window is opened from the main
// menu; each step selects its row by the mouse or the keys, clicks the button, answers the box, and reads back
// which record is current and which records the database still holds.
#include <QDate>
#include <algorithm>
#include <set>

#include "app/shared/RefDataForms.h"
#include "app/main/MainForm.h"
#include "app/production/ShiftRecordDialog.h"
#include "app/refdata/PositionsForm.h"
#include "app/refdata/PositionDialog.h"
#include "app/production/ProductionForm.h"
#include "app/shared/MainDataModule.h"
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

// The keys of a table's records (of the day's shift-1 records for the production form).
std::set<int> Keys(const QString& Select) {
  std::set<int> ids;
  for (const QString& id : Sql(Select).split(u'\n', Qt::SkipEmptyParts)) ids.insert(id.toInt());
  return ids;
}

class CurrentRecordTest : public ProductionTest {
 protected:
  static int Current(TDataSet* List) { return RefData::IntField(List, QStringLiteral("id")); }
  // The records in the order the grid shows them.
  static std::vector<int> Shown(TDataSet* List) {
    std::vector<int> ids;
    const TBookmark keep = List->GetBookmark();
    List->DisableControls();
    for (List->First(); !List->Eof(); List->Next()) ids.push_back(Current(List));
    List->GotoBookmark(keep);
    List->EnableControls();
    return ids;
  }
  // A click on the grid's row (0 the first shown), or the keys: to the first row, then down.
  void Select(TDBGridEh* Grid, int Row, bool ByMouse) {
    if (ByMouse) {
      Driver->ClickAt(Grid, CellPoint(Grid, 0, Grid->TopDataOffset() + Row));
    } else {
      Driver->Focus(Grid);
      Driver->KeyClick(Grid, VK_HOME, {ssCtrl});
      for (int i = 0; i < Row; ++i) Driver->KeyClick(Grid, VK_DOWN);
    }
  }
};

enum class TAfter { Chosen, NextInItsRow, Added };

struct TStep {
  const char* Name;
  int Row;  // -1: the record current already
  bool ByMouse;
  // The user's clicks and answers on the chosen record; returns the record added meanwhile (0 for none).
  std::function<int(int Chosen)> Act;
  TAfter After;
  bool DeletesChosen;
};

// A window from the main menu, its grid and list, the statement of the records its steps may change, its steps.
struct TWindowCase {
  const char* Menu;
  std::function<TDBGridEh*()> Grid;
  std::function<TDataSet*()> List;
  QString Records;
  std::function<void()> Open, Close;
  std::vector<TStep> Steps;
};
}  // namespace

TEST_F(CurrentRecordTest, EveryActionLeavesTheChosenRecordCurrentAndDeletesOnlyIt) {
  for (int w : Workers) SeedRecord(w);
  TTestDriver& d = *Driver;
  const std::vector<TStep> production = {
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
      {"Enter в поле даты", 3, true,
       [&](int) {
         d.KeyClick(Form45->DateT, VK_RETURN);
         return 0;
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
         for (int id : Shown(DataModule6->Smena1))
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

  const QString position = QStringLiteral("ААА Должность с новым именем");
  const QString added = QStringLiteral("Я — должность новая");
  const std::vector<TStep> positions = {
      {"Удалить, Нет", 2, true,
       [&](int) {
         d.ExpectMessageBox(QStringLiteral("Удалить строку?"), QStringLiteral("Удаление"), IDNO);
         d.Click(Form26->Button3);
         return 0;
       },
       TAfter::Chosen, false},
      // Renamed, the record moves to the top of the list, and stays current there.
      {"Изменить, Записать", 3, false,
       [&](int) {
         ClickInto(Form26->Button2, [&] {
           TypeInto(Form27->Edit1, position);
           d.Click(Form27->Button1);
         });
         return 0;
       },
       TAfter::Chosen, false},
      {"Добавить, Записать", 1, true,
       [&](int) {
         ClickInto(Form26->Button1, [&] {
           TypeInto(Form27->Edit1, added);
           d.ChooseItem(Form27->p_department, QStringLiteral("Участок гибки"));
           d.Click(Form27->Button1);
         });
         return Sql(QStringLiteral("select id from hrms_staffpos.staffpos where s_caption = '%1'").arg(added)).toInt();
       },
       TAfter::Added, false},
      {"Удалить, Да", -1, false,
       [&](int) {
         d.ExpectMessageBox(QStringLiteral("Удалить строку?"), QStringLiteral("Удаление"), IDYES);
         d.Click(Form26->Button3);
         return 0;
       },
       TAfter::NextInItsRow, true},
  };
  const TWindowCase windows[] = {
      {"Производство|Табель", [] { return Form45->DBGrid2; }, [] { return DataModule6->Smena1; },
       QStringLiteral("select id from accounts_dep.smena where smena = 1 and data = '%1'")
           .arg(Day.toString(Qt::ISODate)),
       [&] { ChooseShiftAndDay(1, Day); }, [&] { d.Click(Form45->Button4); }, production},
      {"Справочники|Должности", [] { return Form26->DBGrid1; }, [] { return DataModule6->staffpos; },
       QStringLiteral("select id from hrms_staffpos.staffpos"), [] {}, [&] { d.Click(Form26->Button4); }, positions},
  };

  for (const TWindowCase& w : windows) {
    SCOPED_TRACE(w.Menu);
    Driver->WhileModal([&] {
      // Whatever fails, the window closes and the menu call returns.
      auto close = ScopeGuard(w.Close);
      w.Open();
      TDataSet* list = w.List();
      for (const TStep& s : w.Steps) {
        SCOPED_TRACE(s.Name);
        const std::vector<int> shown = Shown(list);
        if (s.Row >= 0) Select(w.Grid(), s.Row, s.ByMouse);
        const int row = s.Row >= 0 ? s.Row : int(std::find(shown.begin(), shown.end(), Current(list)) - shown.begin());
        ASSERT_LT(size_t(row), shown.size());
        const int chosen = shown[size_t(row)];
        ASSERT_EQ(Current(list), chosen) << "the row the user selected";
        const std::set<int> before = Keys(w.Records);
        const int appeared = s.Act(chosen);

        std::set<int> expected = before;
        if (s.DeletesChosen) expected.erase(chosen);
        if (appeared) expected.insert(appeared);
        EXPECT_EQ(Keys(w.Records), expected) << "the records the database holds";
        int current = chosen;
        if (s.After == TAfter::NextInItsRow)
          current = size_t(row) + 1 < shown.size() ? shown[size_t(row) + 1] : shown[size_t(row) - 1];
        if (s.After == TAfter::Added) {
          ASSERT_GT(appeared, 0);
          current = appeared;
        }
        EXPECT_EQ(Current(list), current) << "the current record";
        EXPECT_EQ(w.Grid()->DataSource()->DataSet(), list);
      }
    });
    Driver->ChooseMenu(Form1, QString::fromUtf8(w.Menu));
  }
  EXPECT_EQ(TimeSheetMismatches(), "");
}

// The production form reads the list of the shift it shows, on the day its box shows; another shift's list is read
// when that shift is chosen, on the day the box shows then, and a list read on an earlier day is never shown.
TEST_F(CurrentRecordTest, EachShiftListIsReadWhenShownOnTheDayTheBoxShows) {
  // Days of this test's own.
  const QDate first(2029, 3, 5), next(2029, 3, 6);
  const auto seed = [](int Shift, const QDate& On, int Worker) {
    const int id =
        Sql(QStringLiteral("insert into accounts_dep.smena (data, smena, w_id, i_id, o_id, cena, kol_vo, time, "
                           "id_doc, id_doc_item, id_gds_use) values ('%1', %2, %3, %4, %5, 3.5, 2, 8, %6, %7, %4) "
                           "returning id")
                .arg(On.toString(Qt::ISODate))
                .arg(Shift)
                .arg(Worker)
                .arg(Seed().Product, Seed().Op1, Seed().Doc, Seed().Line))
            .toInt();
    Sql(QStringLiteral("select accounts_dep.h_tabel_set_day(%1, %2, '%3')")
            .arg(Worker)
            .arg(Shift)
            .arg(On.toString(Qt::ISODate)));
    return id;
  };
  const int first1 = seed(1, first, 16), first3 = seed(3, first, 9), next1 = seed(1, next, 15),
            next3 = seed(3, next, 12);
  TTestDriver& d = *Driver;
  TADOQuery* lists[] = {DataModule6->Smena1, DataModule6->Smena2, DataModule6->Smena3, DataModule6->Smena4};
  const auto readLists = [&] {
    QString read;
    for (int s = 0; s < 4; ++s)
      if (lists[s]->Active()) read += QString::number(s + 1);
    return read;
  };
  const auto shown = [&] {
    TDataSet* list = Form45->DBGrid2->DataSource()->DataSet();
    std::vector<int> ids = Shown(list);
    std::sort(ids.begin(), ids.end());
    return ids;
  };
  // Every list read on the user's step is read under the wait cursor, and the default one is back afterwards.
  std::vector<TCursor> cursors;
  TDataSetNotifyEvent kept[4];
  for (int s = 0; s < 4; ++s) {
    kept[s] = lists[s]->AfterOpen;
    lists[s]->AfterOpen = [&cursors, &kept, s](TDataSet* List) {
      cursors.push_back(Screen->Cursor());
      if (kept[s]) kept[s](List);
    };
  }
  auto restore = ScopeGuard([&] {
    for (int s = 0; s < 4; ++s) lists[s]->AfterOpen = kept[s];
  });
  const auto readUnderWaitCursor = [&] {
    const bool all =
        !cursors.empty() && std::all_of(cursors.begin(), cursors.end(), [](TCursor C) { return C == crSQLWait; });
    cursors.clear();
    return all && Screen->Cursor() == crDefault;
  };
  Driver->WhileModal([&] {
    auto close = ScopeGuard([&] { d.Click(Form45->Button4); });
    cursors.clear();
    const int opened = Form45->ShiftNo >= 2 && Form45->ShiftNo <= 4 ? Form45->ShiftNo : 1;
    EXPECT_EQ(readLists(), QString::number(opened)) << "the form opens with the shown shift's list alone";
    ChooseShiftAndDay(1, first);
    EXPECT_EQ(readLists(), "1");
    EXPECT_EQ(shown(), std::vector<int>{first1});
    cursors.clear();
    d.Click(Form45->RadioButton3);
    EXPECT_TRUE(readUnderWaitCursor());
    EXPECT_EQ(readLists(), "13");
    EXPECT_EQ(shown(), std::vector<int>{first3});
    // Another day with shift 3 shown: shift 1's list of the first day is not shown again.
    Form45->DateT->SetValue(Variant(EncodeDate(Word(next.year()), Word(next.month()), Word(next.day()))));
    d.KeyClick(Form45->DateT, VK_RETURN);
    EXPECT_TRUE(readUnderWaitCursor());
    EXPECT_EQ(readLists(), "3");
    EXPECT_EQ(shown(), std::vector<int>{next3});
    d.Click(Form45->RadioButton1);
    EXPECT_EQ(shown(), std::vector<int>{next1});
    // "Обновить" reads the shown list again with a record added meanwhile; shift 3 is read again when shown.
    const int added1 = seed(1, next, 10), added3 = seed(3, next, 8);
    d.Click(Form45->Button8);
    EXPECT_TRUE(readUnderWaitCursor());
    EXPECT_EQ(readLists(), "1");
    EXPECT_EQ(shown(), (std::vector<int>{next1, added1}));
    d.Click(Form45->RadioButton3);
    EXPECT_EQ(shown(), (std::vector<int>{next3, added3}));
  });
  Driver->ChooseMenu(Form1, QStringLiteral("Производство|Табель"));
}
