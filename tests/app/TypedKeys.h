// What an application's date or number box's visible text means to the user who typed it (the key sequences of
// tests/support/TypedKeys.h), read here by rules of the test's own (never the box's parser):
// - a date box shows "ДД.ММ.ГГГГ" with blanks for digits not typed; a day 1..31, a month 1..12, a year of two digits
//   (the hundred years from 60 years ago) or four (100 and later); a date that is all there must exist; elements
//   left empty take today's when the box is left (the completion of a date partly typed), which must exist and
//   keep what was typed;
// - a number box shows a Russian number: an optional minus, digits (in groups of three split by single spaces, or
//   not grouped), one decimal comma or point, decimals; no more decimals than the box keeps and no more than 15
//   significant digits (what the box shows of a number), nothing else.
#pragma once

#include <gtest/gtest.h>

#include <QDate>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <cmath>

#include "tests/support/TypedKeys.h"

namespace TypedKeys {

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
