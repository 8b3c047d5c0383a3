// What the time-keeper types reaches the database as typed: a date in the shift record's "Дата" (with full stops,
// commas or slashes, two-digit years, digits only, overtyped, mended with Backspace or Delete, pasted) is stored as
// that day or refused on sight; a number its box cannot take ("1,5" hours, "1.234,5" pieces) stays in the box as
// typed, framed, and the record is not stored. The production form's own date shows the records of the day typed
// as soon as the user goes on from it, and refuses a date that does not exist as the dialogs do.
#include <QClipboard>
#include <QDate>
#include <QDir>
#include <QGuiApplication>
#include <QTimer>

#include "app/main/KezErp.h"
#include "app/shared/RefDataForms.h"
#include "app/main/MainForm.h"
#include "app/production/ShiftRecordDialog.h"
#include "app/timesheet/TimeSheetForm.h"
#include "app/production/ProductionForm.h"
#include "app/shared/MainDataModule.h"
#include "framework/rtl/ScopeGuard.h"
#include "tests/app/production/ProductionFixture.h"

using Production::Seed;
using Production::Sql;
using Production::TimeSheetMismatches;

namespace {
const QString Error = QStringLiteral("Ошибка");

// Keys as the user presses them, one by one, into Box: "\b" Backspace, "\x7f" Delete, "^" Home, ">" Right, "\x01"
// Ctrl+A, "\x16" Ctrl+V of the rest of the text (which is put on the clipboard); any other character is typed.
void PressKeys(TTestDriver& D, TWinControl* Box, const QString& Keys) {
  for (qsizetype i = 0; i < Keys.size(); ++i) {
    const QChar c = Keys.at(i);
    switch (c.unicode()) {
      case u'\b':
        D.KeyClick(Box, VK_BACK);
        break;
      case 0x7f:
        D.KeyClick(Box, VK_DELETE);
        break;
      case u'^':
        D.KeyClick(Box, VK_HOME);
        break;
      case u'>':
        D.KeyClick(Box, VK_RIGHT);
        break;
      case 0x01:
        D.KeyClick(Box, 'A', TShiftState() << ssCtrl);
        break;
      case 0x16:
        QGuiApplication::clipboard()->setText(Keys.mid(i + 1));
        D.KeyClick(Box, 'V', TShiftState() << ssCtrl);
        return;
      default:
        D.Type(Box, QString(c));
    }
  }
}

}  // namespace

inline void PrintTo(const QDate& D, std::ostream* Os) { *Os << D.toString(Qt::ISODate).toStdString(); }

namespace {
QDate DayOf(TDateTime Day) { return QDate::fromJulianDay(Integer(Day.Val) + 2415019); }

// A record of Kuznetsov's on shift 3 of Day, written with SQL; its id.
QString StoreShift3Record(const QDate& Day) {
  return Sql(QStringLiteral("insert into accounts_dep.smena (w_id, i_id, o_id, cena, kol_vo, brak, data, smena, time, "
                            "ok, id_doc, id_doc_item, id_gds_use) values (6, %1, %2, 3.5, 2, 0, date '%5', 3, 8, "
                            "'no', %3, %4, %1) returning id")
                 .arg(Seed().Product, Seed().Op1, Seed().Doc, Seed().Line, Day.toString(Qt::ISODate)));
}

// The day the shift 3 list was read for; each of its rows is of that day.
QDate ListedDay() {
  TADOQuery* list = TForm45::ShiftQuery(3);
  const QDate day = DayOf(VarToDateTime(list->Parameters()->ParamByName("data")->Value()));
  EXPECT_EQ(DayOf(Form45->ListDay()), day);
  for (list->First(); !list->Eof(); list->Next())
    EXPECT_EQ(DayOf(list->FieldByName("data")->AsDateTime()), day) << "a row of another day in the list";
  return day;
}

class TypedEntryTest : public ProductionTest {
 protected:
  // The main window as the login leaves it (modal), Производство > Табель, the production form on shift 3 of Day;
  // InForm runs there and the windows are closed again as the user closes them.
  void FromMainMenu(const QDate& Day, const std::function<void()>& InForm) {
    Driver->WhileModal([&] {
      Driver->WhileModal([&] {
        ChooseShiftAndDay(3, Day);
        InForm();
        Driver->Click(Form45->Button4);
      });
      Driver->ChooseMenu(Form1, QStringLiteral("Производство|Табель"));
      EXPECT_FALSE(Form45->Visible());
      Driver->ChooseMenu(Form1, QStringLiteral("Выход"));
    });
    Form1->ShowModal();
  }
  // "Добавить": the line, the worker, one piece in 8 hours, then Keys in "Дата" (focused as Tab focuses it: all
  // of it selected) and "Запись"; the record stored (0 for none).
  int AddWithDateKeys(const QString& Keys, QString* Shown) {
    int record = 0;
    ClickInto(Form45->Button1, [&] {
      TForm11* d = Form11;
      PickLineAndWorker(Seed().Line, Ivanov);
      TypeInto(d->Edit3, "1");
      TypeInto(d->Edit6, "8");
      Driver->Focus(d->DTimeP);
      PressKeys(*Driver, d->DTimeP, Keys);
      Driver->Click(d->Button1);
      record = d->RecordId;
      *Shown = d->DTimeP->Text();
      Driver->Click(d->Button2);
    });
    return record;
  }
};
}  // namespace

TEST_F(TypedEntryTest, EveryWayOfTypingADateStoresThatDay) {
  const QDate day(2027, 5, 4);  // the production form's day, which "Дата" of a new record starts from
  struct TCase {
    const char* Keys;
    QDate Stored;
  };
  const TCase cases[] = {
      {"10.12.2026", {2026, 12, 10}},
      {"05.01.2027", {2027, 1, 5}},
      {"1.2.2027", {2027, 2, 1}},
      {"01.02.27", {2027, 2, 1}},
      {"01022027", {2027, 2, 1}},
      {"10,12,2026", {2026, 12, 10}},
      {"1,2,2027", {2027, 2, 1}},  // a comma ends a one-digit day and month as a point does
      {"5/1/2027", {2027, 1, 5}},
      {"^07.03", {2027, 3, 7}},                  // over the day shown, from its start: the year stays
      {"05.01.2027^>>12", {2027, 12, 5}},        // the month overtyped in place
      {"05.01.2027\b\b\b\b2028", {2028, 1, 5}},  // the year taken back with Backspace and typed again
      {"05.01.2027^>>\x7f"
       "1",
       {2027, 11, 5}},  // Delete in the month, a digit in its place
      {"\x01"
       "10.12.2026^1.1.2027",
       {2027, 1, 1}},  // typed over from the start: a full stop after one digit ends the element with that digit
      {"\x01"
       "05.01.2027^1.1.2027",
       {2027, 1, 1}},
      {"\x01"
       "05.01.2027^>>\x7f\x7f"
       "03",
       {2027, 3, 5}},  // Delete in the month never pulls the year's digits into it
      {"\x01"
       "05.01.2027^>>>>\b\b"
       "12",
       {2027, 12, 5}},  // nor Backspace the day's
      {"\x01"
       "5.1",
       {QDate::currentDate().year(), 1, 5}},  // the year left empty: this year's, as the box completes it
      {"\x16"
       "10.12.2026",
       {2026, 12, 10}},
      {"\x16"
       "1.2.2027",
       {2027, 2, 1}},
      {"\x16"
       " 05.01.2027\n",
       {2027, 1, 5}},
      {"\x16"
       "2026-12-10",
       day},  // not a date of this box: refused, the day shown stays
  };
  FromMainMenu(day, [&] {
    for (const TCase& c : cases) {
      const QString keys = QString::fromLatin1(c.Keys);
      SCOPED_TRACE(keys.toStdString());
      QString shown;
      const int record = AddWithDateKeys(keys, &shown);
      ASSERT_GT(record, 0) << "nothing stored";
      EXPECT_EQ(Sql(QStringLiteral("select data from accounts_dep.smena where id = %1").arg(record)),
                c.Stored.toString(Qt::ISODate));
      EXPECT_EQ(shown, c.Stored.toString(QStringLiteral("dd.MM.yyyy"))) << "the box shows another day";
    }
  });
  EXPECT_EQ(Sql("select count(*) from accounts_dep.smena where data < date '2026-01-01'"), "0");
  EXPECT_EQ(TimeSheetMismatches(), "");
}

// A date typed whole that does not exist is refused when "Запись" is clicked, naming the box and the text: the box
// does not complete it into another day (31.02 into 28.02, 00.00.0000 into today's day and month of 2000), nothing is
// stored, and the text stays in view for the user to mend; mended, it is stored as typed.
TEST_F(TypedEntryTest, ADateThatDoesNotExistIsRefusedAsTyped) {
  const QString before = Sql("select count(*) from accounts_dep.smena");
  FromMainMenu(QDate(2027, 5, 4), [&] {
    ClickInto(Form45->Button1, [&] {
      TForm11* d = Form11;
      PickLineAndWorker(Seed().Line, Ivanov);
      TypeInto(d->Edit3, "1");
      TypeInto(d->Edit6, "8");
      for (const char* keys :
           {"31.02.2027", "00.00.0000", "29.02.2027", "31.04.2027", "15.13.2027", "05.01.0027", "05.01.202"}) {
        SCOPED_TRACE(keys);
        Driver->Focus(d->DTimeP);
        PressKeys(*Driver, d->DTimeP, QStringLiteral("\x01") + QString::fromLatin1(keys));
        const QString typed = d->DTimeP->EditText();
        Driver->ExpectMessageBox(QStringLiteral("«Дата»: «%1» — такой даты нет.").arg(TrimRight(typed)), Error, IDOK);
        Driver->Click(d->Button1);
        EXPECT_EQ(d->RecordId, 0) << "stored";
        EXPECT_EQ(d->DTimeP->EditText(), typed) << "the box changed what was typed";
        EXPECT_TRUE(d->DTimeP->Focused()) << "the box refused gets the focus";
        // Left and entered again, it still shows what was typed.
        Driver->Focus(d->Edit3);
        Driver->Focus(d->DTimeP);
        EXPECT_EQ(d->DTimeP->EditText(), typed);
      }
      EXPECT_EQ(Sql("select count(*) from accounts_dep.smena"), before);
      Driver->Focus(d->DTimeP);
      PressKeys(*Driver, d->DTimeP, QStringLiteral("\x01") + QStringLiteral("28.02.2027"));
      Driver->Click(d->Button1);
      ASSERT_GT(d->RecordId, 0);
      EXPECT_EQ(Sql(QStringLiteral("select data from accounts_dep.smena where id = %1").arg(d->RecordId)),
                QStringLiteral("2027-02-28"));
      Driver->Click(d->Button2);
    });
  });
  EXPECT_EQ(TimeSheetMismatches(), "");
}

TEST_F(TypedEntryTest, TheProductionFormsDateTypedShowsThatDaysRecords) {
  const QString stored = Sql(
      QStringLiteral("insert into accounts_dep.smena (w_id, i_id, o_id, cena, kol_vo, brak, data, smena, time, ok, "
                     "id_doc, id_doc_item, id_gds_use) values (6, %1, %2, 3.5, 2, 0, date '2026-12-10', 3, 8, 'no', "
                     "%3, %4, %1) returning id")
          .arg(Seed().Product, Seed().Op1, Seed().Doc, Seed().Line));
  FromMainMenu(QDate(2027, 5, 4), [&] {
    TADOQuery* list = TForm45::ShiftQuery(3);
    // The box has the focus already (Enter loaded the list): the user selects what it shows and types over it.
    for (const char* keys : {"\x01"
                             "10.12.2026",
                             "\x01"
                             "10,12,2026",
                             "\x01"
                             "1012"
                             "2026"}) {
      SCOPED_TRACE(keys);
      ChooseShiftAndDay(3, QDate(2027, 5, 4));
      Driver->Focus(Form45->DateT);
      PressKeys(*Driver, Form45->DateT, QString::fromLatin1(keys));
      Driver->KeyClick(Form45->DateT, VK_RETURN);
      EXPECT_EQ(Form45->DateT->Text(), QStringLiteral("10.12.2026"));
      ASSERT_TRUE(list->Active());
      EXPECT_GT(list->RecordCount(), 0);
      for (list->First(); !list->Eof(); list->Next())
        EXPECT_EQ(QDate::fromJulianDay(Integer(list->FieldByName("data")->AsDateTime().Val) + 2415019),
                  QDate(2026, 12, 10));
      EXPECT_TRUE(list->Locate("id", stored.toInt(), TLocateOptions())) << "the day's record is not listed";
    }
  });
  Sql("delete from accounts_dep.smena where id = " + stored);
}

// What the user does after typing a day into the production form's date box (Home, then the digits): each way of
// going on from the box reads the list for the day typed first, and "Табель" and "Добавить" act on it.
enum class TGoOn { Enter, Tab, ListClick, Refresh, TimeSheet, Add };
const char* const GoOnNames[] = {"Enter", "Tab", "a click into the list", "Обновить", "Табель", "Добавить"};

TEST_F(TypedEntryTest, TheProductionListTakesTheDayTypedWhateverTheUserDoesNext) {
  const QDate listDay(2027, 5, 4), typedDay(2026, 12, 5);
  const QString onListDay = StoreShift3Record(listDay), onTypedDay = StoreShift3Record(typedDay);
  auto cleanup = ScopeGuard(
      [&] { Sql(QStringLiteral("delete from accounts_dep.smena where id in (%1, %2)").arg(onListDay, onTypedDay)); });
  TADOQuery* list = TForm45::ShiftQuery(3);
  FromMainMenu(listDay, [&] {
    for (TGoOn next : {TGoOn::Tab, TGoOn::ListClick, TGoOn::Refresh, TGoOn::TimeSheet, TGoOn::Add}) {
      SCOPED_TRACE(GoOnNames[int(next)]);
      ChooseShiftAndDay(3, listDay);
      ASSERT_EQ(ListedDay(), listDay);
      Driver->Focus(Form45->DateT);
      PressKeys(*Driver, Form45->DateT, QStringLiteral("^05.12.202"));
      EXPECT_EQ(ListedDay(), listDay) << "the list was read between two typed digits";
      PressKeys(*Driver, Form45->DateT, QStringLiteral("6"));
      EXPECT_EQ(ListedDay(), listDay) << "the list was read before the user went on";
      QDate listedThen, actedOn;  // in the window opened: the list's day and the day it acts on
      switch (next) {
        case TGoOn::Tab:
          Driver->KeyClick(VK_TAB);
          EXPECT_FALSE(Form45->DateT->Focused());
          break;
        case TGoOn::ListClick:
          Driver->Click(Form45->DBGrid2);
          break;
        case TGoOn::Refresh:
          Driver->Click(Form45->Button8);
          break;
        case TGoOn::TimeSheet:
          ClickInto(Form45->Button7, [&] {
            listedThen = ListedDay();
            actedOn = QDate(Form19->Year(), Form19->Month(), 1);
            Driver->Click(Form19->Button4);
          });
          EXPECT_EQ(actedOn, QDate(2026, 12, 1)) << "the time sheet of another month";
          break;
        case TGoOn::Add:
          ClickInto(Form45->Button1, [&] {
            listedThen = ListedDay();
            actedOn = QDate::fromString(Form11->DTimeP->Text(), QStringLiteral("dd.MM.yyyy"));
            Driver->Click(Form11->Button2);
          });
          EXPECT_EQ(actedOn, typedDay) << "a new record on another day";
          break;
        default:
          break;
      }
      if (next == TGoOn::TimeSheet || next == TGoOn::Add) {
        EXPECT_EQ(listedThen, typedDay) << "acted beside another list";
      }
      EXPECT_EQ(Form45->DateT->Text(), QStringLiteral("05.12.2026"));
      EXPECT_EQ(ListedDay(), typedDay);
      EXPECT_TRUE(list->Locate("id", onTypedDay.toInt(), TLocateOptions())) << "the day's record is not listed";
    }
  });
}

// A date that does not exist typed there is refused whatever the user does next, as the dialogs refuse it: one
// message naming the box and the text, the text kept in the box with the focus, the list on the day it showed and
// nothing opened; mended, the same step reads the day typed.
TEST_F(TypedEntryTest, ADateThatDoesNotExistInTheProductionFormIsRefusedAsTyped) {
  const QDate listDay(2027, 5, 4), typedDay(2026, 12, 5);
  const QString onListDay = StoreShift3Record(listDay);
  auto cleanup =
      ScopeGuard([&] { Sql(QStringLiteral("delete from accounts_dep.smena where id = %1").arg(onListDay)); });
  TADOQuery* list = TForm45::ShiftQuery(3);
  FromMainMenu(listDay, [&] {
    for (TGoOn next : {TGoOn::Enter, TGoOn::Tab, TGoOn::ListClick, TGoOn::Refresh, TGoOn::TimeSheet, TGoOn::Add}) {
      SCOPED_TRACE(GoOnNames[int(next)]);
      ChooseShiftAndDay(3, listDay);
      GoToRecord(onListDay.toInt());
      // A window that "Табель" or "Добавить" opens is counted, with the day it acts on, and closed.
      int opened = 0;
      QDate actedOn;
      bool seen = false;
      std::function<void()> watch;
      QObject watching;
      watch = [&] {
        TForm* f = Form19->Visible() ? static_cast<TForm*>(Form19) : Form11->Visible() ? Form11 : nullptr;
        if (f && !seen) {
          seen = true;
          ++opened;
          actedOn = f == Form19 ? QDate(Form19->Year(), Form19->Month(), 1)
                                : QDate::fromString(Form11->DTimeP->Text(), QStringLiteral("dd.MM.yyyy"));
          Driver->Click(f == Form19 ? Form19->Button4 : Form11->Button2);
        }
        QTimer::singleShot(20, &watching, watch);
      };
      QTimer::singleShot(20, &watching, watch);
      const auto goOn = [&] {
        switch (next) {
          case TGoOn::Enter:
            Driver->KeyClick(VK_RETURN);
            break;
          case TGoOn::Tab:
            Driver->KeyClick(VK_TAB);
            break;
          case TGoOn::ListClick:
            Driver->Click(Form45->DBGrid2);
            break;
          case TGoOn::Refresh:
            Driver->Click(Form45->Button8);
            break;
          case TGoOn::TimeSheet:
            Driver->Click(Form45->Button7);
            break;
          case TGoOn::Add:
            Driver->Click(Form45->Button1);
            break;
        }
        seen = false;  // a window opened is closed by now
      };
      // Also a day and month that no completion makes a date (the year left for the box to complete).
      for (const char* typed : {"31.02.2027", "00.00.0000", "31.02."}) {
        SCOPED_TRACE(typed);
        Driver->Focus(Form45->DateT);
        const String before = Form45->DateT->EditText();
        PressKeys(*Driver, Form45->DateT, QStringLiteral("^") + QString::fromLatin1(typed));
        const String shown = Form45->DateT->EditText();
        Driver->ExpectMessageBox(QStringLiteral("«Дата»: «%1» — такой даты нет.").arg(TrimRight(shown)), Error, IDOK);
        goOn();
        EXPECT_EQ(opened, 0) << "a window opened on another day";
        EXPECT_EQ(Form45->DateT->EditText(), shown) << "the box changed what was typed over " << before.toStdString();
        EXPECT_TRUE(Form45->DateT->Focused()) << "the box refused gets the focus";
        EXPECT_EQ(ListedDay(), listDay);
        EXPECT_EQ(RefData::IntField(list, "id"), onListDay.toInt()) << "the list moved";
      }
      PressKeys(*Driver, Form45->DateT, QStringLiteral("^05.12.2026"));
      goOn();
      EXPECT_EQ(ListedDay(), typedDay);
      if (next == TGoOn::TimeSheet || next == TGoOn::Add) {
        EXPECT_EQ(opened, 1);
        EXPECT_EQ(actedOn, next == TGoOn::Add ? typedDay : QDate(2026, 12, 1));
      }
    }
  });
}

// Hours and pieces typed into the shift record: a number the box takes is stored as typed; a key it cannot take
// stays in the box, the box is framed, and "Запись" names the box and what was typed and stores nothing.
TEST_F(TypedEntryTest, NumbersTypedIntoTheShiftRecordAreStoredAsTypedOrRefused) {
  struct TCase {
    const char* Quantity;
    const char* Hours;
    const char* Stored;  // kol_vo|time, or "" for refused
    const char16_t* Message;
  };
  const TCase cases[] = {
      {"1,5", "8", "1.5|8", nullptr},
      {"1.5", "8", "1.5|8", nullptr},
      {",5", "7", "0.5|7", nullptr},
      {"2", "1,5", "", u"«Время»: «1,5» — нужно целое число."},
      {"2", "1.5", "", u"«Время»: «1.5» — нужно целое число."},
      {"2", "8,", "", u"«Время»: «8,» — нужно целое число."},
      {"1.234,5", "8", "", u"«Кол-во»: «1,234,5» — это не число (дробную часть отделяют запятой, тысячи — пробелом)."},
      {"2,34567", "8", "", u"«Кол-во»: «2,34567» — не больше 4 знаков после запятой."},
      {"-2", "8", "", u"«Кол-во»: «-2» — число не может быть отрицательным."},
      {"2", "8ч", "", u"«Время»: «8ч» — это не число (дробную часть отделяют запятой, тысячи — пробелом)."},
      {"1e3", "8", "", u"«Кол-во»: «1e3» — это не число (дробную часть отделяют запятой, тысячи — пробелом)."},
      {"2", "1e1", "", u"«Время»: «1e1» — это не число (дробную часть отделяют запятой, тысячи — пробелом)."},
  };
  const QString before = Sql("select count(*) from accounts_dep.smena");
  int stored = 0;
  ShowProduction([&] {
    ChooseShiftAndDay(3, QDate(2027, 5, 11));
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(c.Quantity) + " / " + c.Hours);
      ClickInto(Form45->Button1, [&] {
        TForm11* d = Form11;
        PickLineAndWorker(Seed().Line, Smirnov);
        TypeInto(d->Edit3, QString::fromUtf8(c.Quantity));
        TypeInto(d->Edit6, QString::fromUtf8(c.Hours));
        Driver->Focus(d->Edit4);
        if (c.Message) {
          TDBNumberEditEh* refused =
              QString::fromUtf16(c.Message).startsWith(QStringLiteral("«Время»")) ? d->Edit6 : d->Edit3;
          EXPECT_TRUE(refused->TextRefused());
          EXPECT_FALSE(refused->Focused());
          EXPECT_TRUE(Driver->SavePng(d, QDir::temp().filePath("kez_shift_entry_refused_number.png")));
          Driver->ExpectMessageBox(QString::fromUtf16(c.Message), Error, IDOK);
          Driver->Click(d->Button1);
          EXPECT_EQ(d->RecordId, 0);
          EXPECT_TRUE(refused->Focused()) << "the box refused gets the focus";
          EXPECT_EQ(refused->Text(), QString::fromUtf16(c.Message).section(u'«', 2).section(u'»', 0, 0))
              << "what was typed stays in view";
        } else {
          Driver->Click(d->Button1);
          ASSERT_GT(d->RecordId, 0);
          ++stored;
          EXPECT_EQ(Sql(QStringLiteral("select concat_ws('|', kol_vo::float8, time) from accounts_dep.smena where "
                                       "id = %1")
                            .arg(d->RecordId)),
                    QString::fromLatin1(c.Stored));
        }
        Driver->Click(d->Button2);
      });
    }
    Driver->Click(Form45->Button4);
  });
  EXPECT_EQ(Sql("select count(*) from accounts_dep.smena").toInt(), before.toInt() + stored);
  EXPECT_EQ(TimeSheetMismatches(), "");
}
