/*
 * Runs Format over a table of specifiers and argument lists, then over inputs it must refuse.
 * Without explicit settings the results follow the Russian table, with a decimal comma, a no-break
 * space between thousands and the rouble sign; the last test passes invariant settings beside it.
 */
#include <gtest/gtest.h>

#include "framework/rtl/SysUtils.h"
#include "tests/framework/sysutils/QStringPrint.h"

namespace {
const QString NB = QString(QChar(0x00A0));  // the Russian thousands separator
}

TEST(Format, SpecifiersWidthsAndIndexes) {
  struct Case {
    const char* fmt;
    // In "%-*.*d" the stars take 5 and 3 from the list before the value 9, so it prints 009 padded
    // to five places. An index moves the running position: after "%0:s" the next "%s" takes
    // argument 1.
    TVarRecs args;
    QString expected;
  } cases[] = {
      {"%d из %s", {5, String("x")}, "5 из x"},
      {"%5d|%-5d|%.3d", {42, 42, -5}, "   42|42   |-005"},
      {"%d|%d|%.2d|%d", {0, -1, 0, Int64(-9223372036854775807LL - 1)}, "0|-1|00|-9223372036854775808"},
      {"%*d|%-*.*d", {4, 7, 5, 3, 9}, "   7|009  "},
      {"%u", {-1}, "4294967295"},
      {"%x %.4X", {255, 255}, "FF 00FF"},
      {"%x", {Int64(-1)}, "FFFFFFFFFFFFFFFF"},
      {"%1:s %0:s %s", {String("a"), String("b")}, "b a b"},
      {"%.2s|%3s|%-3s|", {String("abcdef"), String("x"), String("y")}, "ab|  x|y  |"},
      {"%s", {'c'}, "c"},
      {"%%%d%%", {1}, "%1%"},
      {"%f", {1234.5}, "1234,50"},
      {"%.0f %.1f", {2.5, -0.05}, "3 -0,1"},
      {"%n", {1234567.891}, "1" + NB + "234" + NB + "567,89"},
      {"%m", {1234.5}, "1" + NB + "234,50 ₽"},
      {"%m", {Currency(-3)}, "-3,00 ₽"},
      {"%g", {0.00001}, "1E-5"},
      {"%e", {1234.5}, "1,23450000000000E+003"},
      {"%.3e", {-0.000123456}, "-1,23E-004"},
      {"%f", {Currency(12.3456)}, "12,35"},
      {"%D %S", {1, String("z")}, "1 z"},
      {"%p", {(const void*)nullptr}, "0000000000000000"},
      // Widths and precisions of every digit, 0 and 9 among them.
      {"%9d|%10d|%-10s|%.9d|%1:19d", {7, 8, String("ab"), 90}, "        7|         8|ab        |000000090|" +
                                                                   String(18, u' ') + "8"},
  };
  // Decimals round halves away from zero here, 2.5 to 3 and -0.05 to -0,1, unlike Round, which
  // goes to even.
  for (const Case& c : cases) EXPECT_EQ(Format(c.fmt, c.args), c.expected) << c.fmt;
}

TEST(Format, BadFormatsAndArgumentsRaiseConvertError) {
  struct Case {
    const char* fmt;
    TVarRecs args;
    // Two messages: one for a malformed format or an argument of the wrong type, one for a list
    // that is too short. Integers and floats are not converted into each other.
    const char* message;
  } cases[] = {
      {"%d", {1.5}, "Format '%d' invalid or incompatible with argument"},
      {"%f", {5}, "Format '%f' invalid or incompatible with argument"},
      {"%s", {7}, "Format '%s' invalid or incompatible with argument"},
      {"abc %", {1}, "Format 'abc %' invalid or incompatible with argument"},
      {"%q", {1}, "Format '%q' invalid or incompatible with argument"},
      {"%5", {1}, "Format '%5' invalid or incompatible with argument"},
      {"%d %d", {1}, "No argument for format '%d %d'"},
      {"%3:d", {1}, "No argument for format '%3:d'"},
      {"%*d", {String("w"), 1}, "Format '%*d' invalid or incompatible with argument"},
      {"%999999999d", {1}, "Format '%999999999d' invalid or incompatible with argument"},
  };
  for (const Case& c : cases) {
    try {
      Format(c.fmt, c.args);
      // Without this a format wrongly accepted would pass unnoticed.
      ADD_FAILURE() << c.fmt << " did not raise";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), QString::fromUtf8(c.message)) << c.fmt;
    }
  }
}

TEST(Format, ExplicitSettingsOverrideTheGlobalOnes) {
  const TFormatSettings inv = TFormatSettings::Invariant();
  EXPECT_EQ(Format("%n", {1234.5}, inv), "1,234.50");
  EXPECT_EQ(Format("%n", {1234.5}), "1" + NB + "234,50");
}
