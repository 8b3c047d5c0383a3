// Generated key sequences for the application's date and number boxes, and what the box's visible text means to the
// user who typed it, read here by rules of the test's own (never the box's parser):
// - a date box shows "ДД.ММ.ГГГГ" with blanks for digits not typed; a day 1..31, a month 1..12, a year of two digits
//   (the hundred years from 60 years ago) or four (100 and later); a date that is all there must exist; elements
//   left empty take today's when the box is left (the completion of a date partly typed), which must exist and
//   keep what was typed;
// - a number box shows a Russian number: an optional minus, digits (in groups of three split by single spaces, or
//   not grouped), one decimal comma or point, decimals; no more decimals than the box keeps and no more than 15
//   significant digits (what the box shows of a number), nothing else.
// A sequence is typed key by key into the real box (keys, a click at a random place of its text, select-all, a paste
// of a random text), from a random starting value. KEZ_TYPED_SEED sets the seed (printed), KEZ_TYPED_SEQUENCES the
// number of sequences per kind of box (default 10000; more for a longer run).
#pragma once

#include <gtest/gtest.h>

#include <QDate>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "framework/graphics/Clipbrd.h"
#include "grid/editors/DBCtrlsEh.h"
#include "tests/support/TestDriver.h"

namespace TypedKeys {

inline unsigned long long Seed() {
  static const unsigned long long seed = [] {
    const char* s = std::getenv("KEZ_TYPED_SEED");
    return s && *s ? std::strtoull(s, nullptr, 10) : 7601ULL;
  }();
  return seed;
}

inline int Sequences() {
  const char* s = std::getenv("KEZ_TYPED_SEQUENCES");
  const int n = s && *s ? std::atoi(s) : 10000;
  return n > 0 ? n : 10000;
}

enum class TKey { Char, Back, Delete, Home, End, Left, Right, ShiftLeft, ShiftRight, Click, SelectAll, Paste };

struct TStep {
  TKey Key = TKey::Char;
  QString Text;  // the character typed, or the text pasted
  int At = 0;    // a click's x in the box
};

struct TSequence {
  QString Start;  // the value the box starts from, as the program sets it ("" for Null)
  std::vector<TStep> Steps;
};

inline QString Describe(const TSequence& S) {
  QStringList out;
  for (const TStep& k : S.Steps) switch (k.Key) {
      case TKey::Char: out << QStringLiteral("'%1'").arg(k.Text); break;
      case TKey::Back: out << QStringLiteral("Backspace"); break;
      case TKey::Delete: out << QStringLiteral("Delete"); break;
      case TKey::Home: out << QStringLiteral("Home"); break;
      case TKey::End: out << QStringLiteral("End"); break;
      case TKey::Left: out << QStringLiteral("Left"); break;
      case TKey::Right: out << QStringLiteral("Right"); break;
      case TKey::ShiftLeft: out << QStringLiteral("Shift+Left"); break;
      case TKey::ShiftRight: out << QStringLiteral("Shift+Right"); break;
      case TKey::Click: out << QStringLiteral("click@%1").arg(k.At); break;
      case TKey::SelectAll: out << QStringLiteral("Ctrl+A"); break;
      case TKey::Paste: out << QStringLiteral("Ctrl+V«%1»").arg(k.Text); break;
    }
  return QStringLiteral("from «%1»: %2").arg(S.Start, out.join(u' '));
}

class TGenerator {
 public:
  explicit TGenerator(unsigned long long Seed) : FRandom(Seed) {}

  int Below(int N) { return std::uniform_int_distribution<int>(0, N - 1)(FRandom); }
  bool Chance(int Percent) { return Below(100) < Percent; }

  // Keys for a date box; Start is one of: empty, a date, 31.12., 29.02. of a leap year.
  TSequence Date(int ClickWidth) {
    TSequence s;
    switch (Below(5)) {
      case 0: break;
      case 1: s.Start = QStringLiteral("31.12.%1").arg(1990 + Below(60)); break;
      case 2: s.Start = QStringLiteral("29.02.%1").arg(2000 + 4 * Below(12)); break;
      default: s.Start = QDate(1990, 1, 1).addDays(Below(20000)).toString(QStringLiteral("dd.MM.yyyy")); break;
    }
    const int n = 1 + Below(14);
    for (int i = 0; i < n; ++i) s.Steps.push_back(Step(true, ClickWidth));
    return s;
  }

  // Keys for a number box; Start: empty, a number of the box, 0 or Largest.
  TSequence Number(int ClickWidth, int Decimals, const QString& Largest) {
    TSequence s;
    switch (Below(5)) {
      case 0: break;
      case 1: s.Start = QStringLiteral("0"); break;
      case 2: s.Start = Largest; break;
      default: s.Start = RandomNumber(Decimals).replace(u',', u'.'); break;
    }
    const int n = 1 + Below(12);
    for (int i = 0; i < n; ++i) s.Steps.push_back(Step(false, ClickWidth));
    return s;
  }

 private:
  QString RandomNumber(int Decimals) {
    QString n = QString::number(Below(Chance(50) ? 100 : 100000));
    if (Decimals > 0 && Chance(50)) {
      n += u',';
      for (int i = 0, k = 1 + Below(Decimals); i < k; ++i) n += QChar(u'0' + Below(10));
    }
    return n;
  }

  QString PasteText(bool DateBox) {
    switch (Below(6)) {
      case 0:
        return QStringLiteral("%1.%2.%3").arg(1 + Below(32)).arg(Below(14)).arg(Chance(50) ? 2000 + Below(40) : Below(100));
      case 1: return QDate(1995, 1, 1).addDays(Below(15000)).toString(QStringLiteral("dd.MM.yyyy"));
      case 2: {
        QString t;
        for (int i = 0, k = 1 + Below(10); i < k; ++i) t += QStringLiteral("0123456789., /-e").at(Below(16));
        return t;
      }
      case 3: return RandomNumber(DateBox ? 0 : 4);
      case 4: return QStringLiteral("%1 %2,%3").arg(1 + Below(999)).arg(Below(1000), 3, 10, QChar(u'0')).arg(Below(10));
      default: return QStringList{"abc", "1e3", "2026-12-10", " 5 ", "-7", "1.234,5", "12,34567"}.at(Below(7));
    }
  }

  TStep Step(bool DateBox, int ClickWidth) {
    TStep k;
    const int r = Below(100);
    if (r < 45) {
      k.Text = QString(QChar(u'0' + Below(10)));
    } else if (r < 60) {
      static const QString marks = QStringLiteral(".,/ -");
      k.Text = QString(marks.at(Below(marks.size())));
      if (!DateBox && Chance(15)) k.Text = QStringLiteral("e");
    } else if (r < 66) {
      k.Key = TKey::Back;
    } else if (r < 72) {
      k.Key = TKey::Delete;
    } else if (r < 75) {
      k.Key = TKey::Home;
    } else if (r < 78) {
      k.Key = TKey::End;
    } else if (r < 82) {
      k.Key = TKey::Left;
    } else if (r < 86) {
      k.Key = TKey::Right;
    } else if (r < 88) {
      k.Key = TKey::ShiftLeft;
    } else if (r < 90) {
      k.Key = TKey::ShiftRight;
    } else if (r < 94) {
      k.Key = TKey::Click;
      k.At = 2 + Below(std::max(1, ClickWidth - 4));
    } else if (r < 97) {
      k.Key = TKey::SelectAll;
    } else {
      k.Key = TKey::Paste;
      k.Text = PasteText(DateBox);
    }
    return k;
  }

  std::mt19937_64 FRandom;
};

// Types the sequence's keys into Box, which has the focus.
inline void Press(TTestDriver& D, TWinControl* Box, const TSequence& S) {
  for (const TStep& k : S.Steps) switch (k.Key) {
      case TKey::Char: D.Type(Box, k.Text); break;
      case TKey::Back: D.KeyClick(Box, VK_BACK); break;
      case TKey::Delete: D.KeyClick(Box, VK_DELETE); break;
      case TKey::Home: D.KeyClick(Box, VK_HOME); break;
      case TKey::End: D.KeyClick(Box, VK_END); break;
      case TKey::Left: D.KeyClick(Box, VK_LEFT); break;
      case TKey::Right: D.KeyClick(Box, VK_RIGHT); break;
      case TKey::ShiftLeft: D.KeyClick(Box, VK_LEFT, TShiftState() << ssShift); break;
      case TKey::ShiftRight: D.KeyClick(Box, VK_RIGHT, TShiftState() << ssShift); break;
      case TKey::Click: D.ClickAt(Box, TPoint(k.At, Box->Height() / 2)); break;
      case TKey::SelectAll: D.KeyClick(Box, 'A', TShiftState() << ssCtrl); break;
      case TKey::Paste:
        Clipboard()->SetAsText(k.Text);
        D.KeyClick(Box, 'V', TShiftState() << ssCtrl);
        break;
    }
}

// ---- what the visible text means ----------------------------------------------------------------------------

struct TDateMeaning {
  enum class TKind { Empty, Date, NoSuchDay };
  TKind Kind = TKind::Empty;
  QDate Day;
};

// A date box's visible text at the moment the user confirms (the focus still in it), as it will be stored: the
// elements typed, the empty ones completed from Today.
inline TDateMeaning MeantDate(const QString& Text, const QDate& Today) {
  TDateMeaning m;
  static const QRegularExpression layout(QStringLiteral("^([0-9 ]{2})\\.([0-9 ]{2})\\.([0-9 ]{4})$"));
  const QRegularExpressionMatch parts = layout.match(Text);
  if (!parts.hasMatch()) {
    m.Kind = Text.trimmed().isEmpty() ? TDateMeaning::TKind::Empty : TDateMeaning::TKind::NoSuchDay;
    return m;
  }
  QString dd = parts.captured(1).remove(u' '), mm = parts.captured(2).remove(u' '), yy = parts.captured(3).remove(u' ');
  if (dd.isEmpty() && mm.isEmpty() && yy.isEmpty()) return m;
  m.Kind = TDateMeaning::TKind::NoSuchDay;
  const int d = dd.isEmpty() ? Today.day() : dd.toInt();
  const int mo = mm.isEmpty() ? Today.month() : mm.toInt();
  int y = Today.year();
  if (yy.size() == 2) {
    const int low = Today.year() - 60;
    for (int century = (low / 100) * 100; century <= low + 100; century += 100)
      if (century + yy.toInt() >= low && century + yy.toInt() < low + 100) y = century + yy.toInt();
  } else if (yy.size() == 4) {
    y = yy.toInt();
    if (y < 100) return m;
  } else if (!yy.isEmpty()) {
    return m;
  }
  if (!dd.isEmpty() && (d < 1 || d > 31)) return m;
  if (!mm.isEmpty() && (mo < 1 || mo > 12)) return m;
  if (!QDate::isValid(y, mo, d)) return m;
  m.Kind = TDateMeaning::TKind::Date;
  m.Day = QDate(y, mo, d);
  return m;
}

struct TNumberMeaning {
  enum TKind { Empty, Number, NotANumber, Negative, TooManyDecimals, WholeWanted, OutOfRange, TooManyDigits };
  TKind Kind = Empty;
  QString Plain;  // the number written with "." and no zeros that say nothing ("1234.5")
  double Value = 0;
};

// A number box's visible text as the number it says, for a box with Decimals decimals, not negative, up to Largest.
inline TNumberMeaning MeantNumber(const QString& Text, int Decimals, double Largest) {
  TNumberMeaning m;
  const QString t = Text.trimmed();
  if (t.isEmpty()) return m;
  static const QRegularExpression number(
      QStringLiteral("^(-?)([0-9]{1,3}(?:[ \\x{00A0}][0-9]{3})+|[0-9]*)(?:([,.])([0-9]*))?$"));
  const QRegularExpressionMatch p = number.match(t);
  const QString whole = p.captured(2).remove(u' ').remove(QChar(0xA0)), fraction = p.captured(4);
  if (!p.hasMatch() || (whole.isEmpty() && fraction.isEmpty())) {
    // Whole-number boxes say so of any decimal mark.
    m.Kind = Decimals == 0 && (t.contains(u',') || t.contains(u'.')) ? TNumberMeaning::WholeWanted
                                                                      : TNumberMeaning::NotANumber;
    return m;
  }
  QString w = whole, f = fraction;
  while (w.size() > 1 && w.startsWith(u'0')) w.remove(0, 1);
  if (w.isEmpty()) w = QStringLiteral("0");
  while (f.endsWith(u'0')) f.chop(1);
  m.Plain = f.isEmpty() ? w : w + u'.' + f;
  m.Value = m.Plain.toDouble();
  if (Decimals == 0 && !p.captured(3).isEmpty()) m.Kind = TNumberMeaning::WholeWanted;
  else if (f.size() > Decimals) m.Kind = TNumberMeaning::TooManyDecimals;
  else if (!p.captured(1).isEmpty() && m.Value != 0) m.Kind = TNumberMeaning::Negative;
  else if (!p.captured(1).isEmpty()) m.Kind = TNumberMeaning::Negative;
  else if (m.Value > Largest)
    m.Kind = TNumberMeaning::OutOfRange;
  else if ((w == QStringLiteral("0") ? 0 : w.size()) + f.size() > 15)
    m.Kind = TNumberMeaning::TooManyDigits;  // shown with 15, it would be stored again as another number
  else
    m.Kind = TNumberMeaning::Number;
  return m;
}

// The dialog's refusal of a number box, as it names the box and the text.
inline QString NumberRefusal(const QString& Caption, const QString& Text, const TNumberMeaning& M, int Decimals) {
  QString why;
  switch (M.Kind) {
    case TNumberMeaning::WholeWanted: why = QStringLiteral("нужно целое число"); break;
    case TNumberMeaning::TooManyDecimals: why = QStringLiteral("не больше %1 знаков после запятой").arg(Decimals); break;
    case TNumberMeaning::Negative: why = QStringLiteral("число не может быть отрицательным"); break;
    case TNumberMeaning::OutOfRange: why = QStringLiteral("число вне допустимых пределов"); break;
    case TNumberMeaning::TooManyDigits: why = QStringLiteral("не больше 15 значащих цифр"); break;
    default: why = QStringLiteral("это не число (дробную часть отделяют запятой, тысячи — пробелом)"); break;
  }
  return QStringLiteral("«%1»: «%2» — %3.").arg(Caption, Text, why);
}

inline QString DateRefusal(const QString& Caption, const QString& Text) {
  QString t = Text;
  while (t.endsWith(u' ')) t.chop(1);
  return QStringLiteral("«%1»: «%2» — такой даты нет.").arg(Caption, t);
}

// Clicks Save; with Refusal, the one box that must come is "Ошибка" with that text (answered OK); without, none
// may come (the driver fails on an unexpected box).
inline void Confirm(TTestDriver& D, TControl* Save, const QString& Refusal) {
  const qsizetype seen = D.SeenBoxes().size();
  if (!Refusal.isEmpty()) D.ExpectMessageBox(String(), String(), IDOK);
  D.Click(Save);
  if (Refusal.isEmpty()) return;
  EXPECT_EQ(D.SeenBoxes().size(), seen + 1) << "no refusal: " << Refusal.toStdString();
  if (D.SeenBoxes().size() > seen) EXPECT_EQ(D.SeenBoxes().at(seen), QStringLiteral("Ошибка: ") + Refusal);
}

// One psql session kept open for the read-backs of a run (a psql per read would take longer than the typing).
class TPsqlSession {
 public:
  explicit TPsqlSession(const QStringList& Args) {
    FProcess.start(QStringLiteral("psql"), Args);
    FProcess.waitForStarted(10000);
  }
  ~TPsqlSession() {
    FProcess.closeWriteChannel();
    FProcess.waitForFinished(10000);
  }
  // The statement's output, rows by line, trimmed.
  QString Sql(const QString& Statement) {
    FProcess.write((Statement + QStringLiteral(";\n\\echo @@end\n")).toUtf8());
    QByteArray out;
    while (!out.endsWith("@@end\n")) {
      if (!FProcess.waitForReadyRead(20000)) break;
      out += FProcess.readAllStandardOutput();
    }
    out.chop(6);
    return QString::fromUtf8(out).trimmed();
  }

 private:
  QProcess FProcess;
};

}  // namespace TypedKeys
