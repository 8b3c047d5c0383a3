// Saves and deletes of rows that another user changes meanwhile, generated from a printed seed: every window that
// writes back or deletes an existing row, each with what another session does between the moment the window read
// the row and the user's save (nothing / a column the window shows / a column it does not show / the row deleted /
// a column changed and changed back), through the real window (keys and clicks), the database read back after each.
//
// The rule: nothing another user stored is lost; a refused save or delete is told, writes nothing, and the window
// keeps what was typed (or, when the user asks for it, shows the row as stored, whose save then goes through); a
// save that is not refused stores exactly what was typed.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <cstdlib>
#include <functional>
#include <random>
#include <vector>

#include "framework/controls/Forms.h"
#include "framework/controls/StdCtrls.h"
#include "tests/app/AppWindowTest.h"

namespace RowVersion {

inline unsigned long long Seed() {
  static const unsigned long long seed = [] {
    const char* s = std::getenv("KEZ_ROW_SEED");
    return s && *s ? std::strtoull(s, nullptr, 10) : 9901ULL;
  }();
  return seed;
}

// What another session does while the user has the row in a window.
enum class TOther { Nothing, ShownColumn, HiddenColumn, Deleted, ChangedBack };
inline const char* OtherName(TOther O) {
  switch (O) {
    case TOther::Nothing:
      return "nobody else changed it";
    case TOther::ShownColumn:
      return "another session changed a column the window shows";
    case TOther::HiddenColumn:
      return "another session changed a column the window does not show";
    case TOther::Deleted:
      return "another session deleted it";
    case TOther::ChangedBack:
      return "another session changed it and changed it back";
  }
  return "";
}
constexpr TOther AllOthers[] = {TOther::Nothing, TOther::ShownColumn, TOther::HiddenColumn, TOther::Deleted,
                                TOther::ChangedBack};

// A window that writes back one existing row.
struct TRowWriter {
  const char* Name;
  QString Table;   // schema.table
  QString Column;  // where the typed value is stored
  // An assignment of a column the window does not show ("s_type = 'x'"); empty: every column is shown, and the
  // row is written with its own values (a new version, nothing visible changed).
  QString Hidden;
  // A value for Column as SQL text, from the generator's text.
  std::function<QString(const QString& Typed)> StoredLiteral;
  // The value read back (psql's text of Column) for a typed text: how the column stores what was typed.
  std::function<QString(const QString& Typed)> StoredText;
  // What the box shows while the typed text is in it (null: the text as typed).
  std::function<QString(const QString& Typed)> Echo = nullptr;
  // Whether the box, left, still shows what was typed (a number box shows the same number in its own format).
  std::function<bool(const QString& Shown, const QString& Typed)> Same = nullptr;
  bool Keeps(const QString& Shown, const QString& Typed) const { return Same ? Same(Shown, Typed) : Shown == Typed; }
  // A text as a user types it into the box (Cyrillic with "№", "Ё" and digits; a number for a number box).
  std::function<QString(std::mt19937_64& Random)> Generate;
  // Adds a fresh row for the case (another row each time, so that a delete harms nothing else); its id.
  std::function<QString(int Serial)> NewRow;
  // Opens the window over the row with its real parents (the list positioned on the row, "Изменить" clicked) and
  // runs InDialog while the dialog is up; the outer windows are closed afterwards.
  std::function<void(const QString& Id, const std::function<void()>& InDialog)> OpenDialog;
  std::function<TWinControl*()> Box;
  // Types Text into the box as a user does (null: the run's own typing, over the box's text).
  std::function<void(TWinControl* Box, const QString& Text)> TypeIn = nullptr;
  std::function<TControl*()> Save;
  // Closes the dialog (its cancel button, with whatever it asks); Dirty: the boxes hold what was not saved.
  std::function<void(bool Dirty)> Close;
  // Boxes the save asks before it writes (answered yes); the dialog stays open after a save.
  std::function<void()> ExpectBeforeSave = nullptr;
  bool StaysOpen = false;
};

// A list that deletes its current row.
struct TRowDeleter {
  const char* Name;
  QString Table;
  QString Column;        // a column the list shows, which the other session changes
  QString Hidden;        // as TRowWriter::Hidden
  QString ChangedValue;  // what the other session writes into Column (an SQL expression)
  std::function<QString(int Serial)> NewRow;
  // Opens the list with its real parents, positioned on the row, and runs InList; closes them afterwards.
  std::function<void(const QString& Id, const std::function<void()>& InList)> OpenList;
  std::function<TControl*()> Delete;
  QString Question;
};

// A text of the shop's kind: Cyrillic words with "№", "Ё", digits, an apostrophe; no blanks at its ends.
inline QString ShopText(std::mt19937_64& Random, int MaxLength = 24) {
  static const QString letters =
      QStringLiteral("абвгдеёжзийклмнопрстуфхцчшщъыьэюяАБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ0123456789№'-.");
  const int length = 3 + int(Random() % unsigned(std::max(1, MaxLength - 3)));
  QString s;
  for (int i = 0; i < length; ++i) {
    if (i > 0 && i < length - 1 && Random() % 6 == 0 && !s.endsWith(u' ')) {
      s += u' ';
      continue;
    }
    s += letters.at(int(Random() % unsigned(letters.size())));
  }
  return s;
}

// A number as a Russian user types it into a box of Decimals decimals: "12", "1 234,5", "0,25".
inline QString ShopNumber(std::mt19937_64& Random, int Decimals) {
  const long long whole = (long long)(Random() % 200000);
  QString w = QString::number(whole);
  if (Random() % 2 && w.size() > 3) w.insert(w.size() - 3, u' ');
  if (Decimals == 0 || Random() % 3 == 0) return w;
  const int n = 1 + int(Random() % unsigned(Decimals));
  QString d;
  for (int i = 0; i < n; ++i) d += QChar(u'0' + int(Random() % 10));
  return w + u',' + d;
}

// The same number as PostgreSQL prints a numeric of Scale decimals.
inline QString NumericText(const QString& Typed, int Scale) {
  QString plain = QString(Typed).remove(u' ').replace(u',', u'.');
  QString whole = plain.section(u'.', 0, 0), dec = plain.section(u'.', 1);
  while (dec.size() < Scale) dec += u'0';
  return dec.isEmpty() ? whole : whole + u'.' + dec;
}

// Two texts of a number box that say the same number ("1 234,5" and "1234,50").
inline bool SameNumber(const QString& A, const QString& B) {
  const auto plain = [](const QString& S) { return QString(S).remove(u' ').remove(QChar(0xA0)).replace(u',', u'.'); };
  bool okA = false, okB = false;
  const double a = plain(A).toDouble(&okA), b = plain(B).toDouble(&okB);
  return okA && okB && a == b;
}

// Runs the writers and deleters through every case, with generated texts, from the printed seed: Rounds rounds,
// each every writer with every case (the answer to the reload question drawn).
class TRowVersionRun {
 public:
  TRowVersionRun(TAppWindowTest& Test, TTestDriver& Driver, std::function<QString(const QString&)> Sql,
                 std::function<void(TWinControl*, const QString&)> TypeInto)
      : T(Test), D(Driver), FSql(std::move(Sql)), FType(std::move(TypeInto)), FRandom(Seed()) {}

  int Cases = 0;

  void RunWriters(const std::vector<TRowWriter>& Writers, int Rounds) {
    for (int round = 0; round < Rounds; ++round)
      for (const TRowWriter& w : Writers)
        if (Chosen(w.Name))
          for (TOther other : AllOthers) RunWriter(w, other);
  }
  void RunDeleters(const std::vector<TRowDeleter>& Deleters) {
    for (const TRowDeleter& d : Deleters)
      if (Chosen(d.Name))
        for (TOther other : AllOthers) RunDeleter(d, other);
  }
  // KEZ_ROW_ONLY names the windows to run alone, separated by commas (to repeat a failure with its seed).
  static bool Chosen(const char* Name) {
    const char* only = std::getenv("KEZ_ROW_ONLY");
    return !only || !*only || QString::fromUtf8(only).split(u',').contains(QString::fromLatin1(Name));
  }

 private:
  void Type(const TRowWriter& W, const QString& Text) {
    if (W.TypeIn)
      W.TypeIn(W.Box(), Text);
    else
      FType(W.Box(), Text);
  }
  QString Stored(const QString& Table, const QString& Column, const QString& Id) {
    return FSql(QStringLiteral("select %1 from %2 where id = %3").arg(Column, Table, Id));
  }
  bool Exists(const QString& Table, const QString& Id) {
    return FSql(QStringLiteral("select count(*) from %1 where id = %2").arg(Table, Id)) == u"1";
  }
  // What the other session does; the value the shown column then holds (for Deleted: none).
  void Act(TOther Other, const QString& Table, const QString& Column, const QString& Hidden, const QString& Id,
           const QString& OtherValue, const QString& Before) {
    const QString where = QStringLiteral(" where id = ") + Id;
    switch (Other) {
      case TOther::Nothing:
        break;
      case TOther::ShownColumn:
        FSql(QStringLiteral("update %1 set %2 = %3").arg(Table, Column, OtherValue) + where);
        break;
      case TOther::HiddenColumn:
        FSql(QStringLiteral("update %1 set %2").arg(Table, Hidden.isEmpty() ? QStringLiteral("id = id") : Hidden) +
             where);
        break;
      case TOther::Deleted:
        FSql(QStringLiteral("delete from %1").arg(Table) + where);
        break;
      case TOther::ChangedBack:
        FSql(QStringLiteral("update %1 set %2 = %3").arg(Table, Column, OtherValue) + where);
        FSql(QStringLiteral("update %1 set %2 = %3").arg(Table, Column, LiteralOfStored(Before)) + where);
        break;
    }
  }

  void RunWriter(const TRowWriter& W, TOther Other) {
    ++Cases;
    const int serial = Cases;
    const QString typed = W.Generate(FRandom);
    QString otherTyped = W.Generate(FRandom);
    if (otherTyped == typed) otherTyped += QStringLiteral("1");
    const bool reload = FRandom() % 2 == 0;
    SCOPED_TRACE(QStringLiteral("seed %1 (KEZ_ROW_SEED), case %2: %3, %4; typed «%5», the other session «%6», "
                                "reload %7")
                     .arg(Seed())
                     .arg(serial)
                     .arg(QString::fromLatin1(W.Name), QString::fromLatin1(OtherName(Other)), typed, otherTyped)
                     .arg(reload)
                     .toStdString());
    const QString id = W.NewRow(serial);
    ASSERT_FALSE(id.isEmpty());
    const QString before = Stored(W.Table, W.Column, id);
    QString otherStored;
    W.OpenDialog(id, [&] {
      ASSERT_TRUE(W.Box()->Visible());
      // The user clicks into the box, then types over its text.
      D.ProcessEvents(50);
      D.Click(W.Box());
      Type(W, typed);
      EXPECT_EQ(D.TextOf(W.Box()), W.Echo ? W.Echo(typed) : typed) << "the box shows what was typed";
      Act(Other, W.Table, W.Column, W.Hidden, id, W.StoredLiteral(otherTyped), before);
      otherStored = Exists(W.Table, id) ? Stored(W.Table, W.Column, id) : QString();
      if (W.ExpectBeforeSave) W.ExpectBeforeSave();
      if (Other == TOther::Nothing) {
        D.Click(W.Save());
        if (W.StaysOpen) {
          // The user's own second save is no conflict.
          Type(W, otherTyped);
          if (W.ExpectBeforeSave) W.ExpectBeforeSave();
          D.Click(W.Save());
          EXPECT_EQ(Stored(W.Table, W.Column, id), W.StoredText(otherTyped)) << "the second save of the same window";
          Type(W, typed);
          if (W.ExpectBeforeSave) W.ExpectBeforeSave();
          D.Click(W.Save());
          W.Close(false);
        }
        return;
      }
      if (Other == TOther::Deleted) {
        D.ExpectMessageBox(QString(), QStringLiteral("Запись удалена"), IDOK);
        D.Click(W.Save());
        EXPECT_TRUE(W.Box()->Visible()) << "the dialog stays open";
        EXPECT_TRUE(W.Keeps(D.TextOf(W.Box()), typed))
            << "and keeps what was typed: " << D.TextOf(W.Box()).toStdString();
        W.Close(true);
        return;
      }
      D.ExpectMessageBox(QString(), QStringLiteral("Запись изменена"), reload ? IDYES : IDNO);
      D.Click(W.Save());
      EXPECT_TRUE(W.Box()->Visible()) << "a refused save leaves the dialog open";
      EXPECT_EQ(Stored(W.Table, W.Column, id), otherStored) << "nothing another user stored is lost";
      if (!reload) {
        EXPECT_TRUE(W.Keeps(D.TextOf(W.Box()), typed))
            << "the dialog keeps what was typed: " << D.TextOf(W.Box()).toStdString();
        W.Close(true);
        return;
      }
      // The row as stored now; a save of it after the reload goes through.
      EXPECT_FALSE(W.Keeps(D.TextOf(W.Box()), typed)) << "the dialog shows the row as stored";
      Type(W, typed);
      if (W.ExpectBeforeSave) W.ExpectBeforeSave();
      D.Click(W.Save());
      if (W.StaysOpen) W.Close(false);
    });
    if (const QStringList unmet = D.TakeUnmetExpectations(); !unmet.isEmpty())
      ADD_FAILURE() << "expected boxes that did not come: " << unmet.join(QStringLiteral("; ")).toStdString();
    switch (Other) {
      case TOther::Nothing:
        EXPECT_EQ(Stored(W.Table, W.Column, id), W.StoredText(typed))
            << "a save that is not refused stores what was typed";
        break;
      case TOther::Deleted:
        EXPECT_FALSE(Exists(W.Table, id)) << "a deleted row is not written back";
        break;
      default:
        if (reload)
          EXPECT_EQ(Stored(W.Table, W.Column, id), W.StoredText(typed)) << "the save after the reload";
        else
          EXPECT_EQ(Stored(W.Table, W.Column, id), otherStored) << "nothing another user stored is lost";
    }
  }

  void RunDeleter(const TRowDeleter& Del, TOther Other) {
    ++Cases;
    const int serial = Cases;
    SCOPED_TRACE(QStringLiteral("seed %1 (KEZ_ROW_SEED), case %2: delete from %3, %4")
                     .arg(Seed())
                     .arg(serial)
                     .arg(QString::fromLatin1(Del.Name), QString::fromLatin1(OtherName(Other)))
                     .toStdString());
    const QString id = Del.NewRow(serial);
    ASSERT_FALSE(id.isEmpty());
    const QString before = Stored(Del.Table, Del.Column, id);
    QString otherStored;
    Del.OpenList(id, [&] {
      Act(Other, Del.Table, Del.Column, Del.Hidden, id, Del.ChangedValue, before);
      otherStored = Exists(Del.Table, id) ? Stored(Del.Table, Del.Column, id) : QString();
      D.ExpectMessageBox(Del.Question, QStringLiteral("Удаление"), IDYES);
      if (Other == TOther::Deleted)
        D.ExpectMessageBox(QString(), QStringLiteral("Запись удалена"), IDOK);
      else if (Other != TOther::Nothing)
        D.ExpectMessageBox(QString(), QStringLiteral("Запись изменена"), IDOK);
      D.Click(Del.Delete());
    });
    if (const QStringList unmet = D.TakeUnmetExpectations(); !unmet.isEmpty())
      ADD_FAILURE() << "expected boxes that did not come: " << unmet.join(QStringLiteral("; ")).toStdString();
    if (Other == TOther::Nothing || Other == TOther::Deleted) {
      EXPECT_FALSE(Exists(Del.Table, id));
    } else {
      EXPECT_TRUE(Exists(Del.Table, id)) << "a row another user changed is not deleted";
      EXPECT_EQ(Stored(Del.Table, Del.Column, id), otherStored);
    }
  }

  static QString LiteralOfStored(const QString& Stored) {
    return QLatin1Char('\'') + QString(Stored).replace(u'\'', QStringLiteral("''")) + u'\'';
  }

  TAppWindowTest& T;
  TTestDriver& D;
  std::function<QString(const QString&)> FSql;
  std::function<void(TWinControl*, const QString&)> FType;
  std::mt19937_64 FRandom;
};

}  // namespace RowVersion
