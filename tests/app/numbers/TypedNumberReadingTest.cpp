// How a number a user typed into a number box is read: digits, or groups of three split by single blanks after a
// first group of one to three; a comma or a full stop before the fraction; a minus in front. Thousands of texts
// drawn from a seed against a reading written here from that rule.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <random>

#include "app/shared/RefDataForms.h"

namespace {
struct TReading {
  bool Number = false;
  QString Plain;
  Integer Decimals = 0;
  bool Negative = false;
  bool operator==(const TReading& O) const {
    return Number == O.Number && (!Number || (Plain == O.Plain && Decimals == O.Decimals && Negative == O.Negative));
  }
};

std::ostream& operator<<(std::ostream& S, const TReading& R) {
  if (!R.Number) return S << "no number";
  return S << (R.Negative ? "-" : "") << R.Plain.toStdString() << " (" << R.Decimals << " decimals)";
}

TReading Program(const QString& Text) {
  TReading r;
  r.Number = RefData::ReadTypedNumber(Text, r.Plain, r.Decimals, r.Negative);
  return r;
}

TReading Expected(QString Text) {
  while (!Text.isEmpty() && Text.front() <= u' ') Text.remove(0, 1);
  while (!Text.isEmpty() && Text.back() <= u' ') Text.chop(1);
  static const QRegularExpression rule(
      QStringLiteral("^(-?)([0-9]+|[0-9]{1,3}(?:[ \\x{A0}\\x{202F}][0-9]{3})+)?(?:[,.]([0-9]*))?$"));
  const QRegularExpressionMatch m = rule.match(Text);
  TReading r;
  if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty())) return r;
  QString whole = m.captured(2), fraction = m.captured(3);
  whole.remove(QRegularExpression(QStringLiteral("[^0-9]")));
  while (whole.size() > 1 && whole.startsWith(u'0')) whole.remove(0, 1);
  if (whole.isEmpty()) whole = QStringLiteral("0");
  while (fraction.endsWith(u'0')) fraction.chop(1);
  r.Number = true;
  r.Negative = !m.captured(1).isEmpty();
  r.Plain = fraction.isEmpty() ? whole : whole + u'.' + fraction;
  r.Decimals = Integer(fraction.size());
  return r;
}

TEST(TypedNumberReading, NamedCases) {
  const struct {
    const char16_t* Typed;
    bool Number;
    const char* Plain;
  } cases[] = {
      {u"12 250,50", true, "12250.5"},    {u"125 000", true, "125000"},       {u"1 234 567,00", true, "1234567"},
      {u"12\u00A0250", true, "12250"},    {u"007,10", true, "7.1"},           {u",5", true, "0.5"},
      {u"12,", true, "12"},               {u"-0,0", true, "0"},               {u"1234 567", false, ""},
      {u"12  250", false, ""},            {u"12 25", false, ""},              {u" 250", true, "250"},
      {u"1 2", false, ""},                {u",", false, ""},                  {u"1,2,3", false, ""},
      {u"12 250.5 ", true, "12250.5"},    {u"1e3", false, ""},                {u"--1", false, ""},
  };
  for (const auto& c : cases) {
    const QString typed = QString::fromUtf16(c.Typed);
    SCOPED_TRACE(typed.toStdString());
    const TReading got = Program(typed);
    EXPECT_EQ(got.Number, c.Number);
    if (c.Number) EXPECT_EQ(got.Plain, QString::fromLatin1(c.Plain));
    EXPECT_EQ(got, Expected(typed));
  }
}

TEST(TypedNumberReading, GeneratedTextsAsTheRuleReadsThem) {
  std::mt19937 rnd(7904);
  const char16_t marks[] = {u' ', 0x00A0, 0x202F};
  int numbers = 0;
  for (int n = 0; n < 20000; ++n) {
    QString t;
    if (n % 2 == 0) {
      // A number as a user groups it, sometimes spoilt by one character.
      if (rnd() % 4 == 0) t += u'-';
      const int groups = int(rnd() % 4);
      t += QString::number(rnd() % 1000);
      for (int g = 0; g < groups; ++g)
        t += QChar(marks[rnd() % 3]) + QStringLiteral("%1").arg(rnd() % 1000, 3, 10, QLatin1Char('0'));
      if (rnd() % 2) {
        t += rnd() % 2 ? u',' : u'.';
        for (int d = int(rnd() % 5); d > 0; --d) t += QChar(u'0' + char16_t(rnd() % 10));
      }
      if (rnd() % 3 == 0) {
        const char16_t spoil[] = {u'1', u' ', 0x00A0, u',', u'-', u'x', u'0'};
        const qsizetype at = qsizetype(rnd() % unsigned(t.size() + 1));
        if (rnd() % 2 && at < t.size()) t.remove(at, 1);
        else t.insert(at, QChar(spoil[rnd() % 7]));
      }
    } else {
      // Any short text of the characters a number box lets through.
      const char16_t chars[] = {u'0', u'1', u'5', u'9', u' ', 0x00A0, 0x202F, u',', u'.', u'-'};
      for (int k = int(rnd() % 10); k > 0; --k) t += QChar(chars[rnd() % 10]);
    }
    const TReading expected = Expected(t);
    numbers += expected.Number;
    ASSERT_EQ(Program(t), expected) << '"' << t.toStdString() << '"';
  }
  // Both kinds of text came up often.
  EXPECT_GT(numbers, 5000);
  EXPECT_LT(numbers, 15000);
}
}  // namespace
