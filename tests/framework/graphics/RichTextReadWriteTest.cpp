// Rich text read from RTF and written back: the words the reader acts on (and the ones it must not take
// for them), binary data, code pages chosen by a font's charset, character formatting, the colour table,
// and what the writer puts in the font and colour tables and the paragraph's spacing.
#include <gtest/gtest.h>

#include <QTextCursor>

#include "tests/framework/graphics/RichTextRuns.h"

namespace {

// The format of the first run that holds Text.
QTextCharFormat FormatOf(const TRichTextDocument& D, const QString& Text) {
  return FirstRunFormat(D, Text, [&Text](const QString& Run) { return Run.contains(Text); });
}

QColor Colour(const QTextCharFormat& F, QTextFormat::Property P) {
  return F.hasProperty(P) ? F.brushProperty(P).color() : QColor();
}

}  // namespace

TEST(RichTextReading, TextOfWordsEscapesAndBinaryData) {
  struct TCase {
    QByteArray Rtf;
    QString Text;
  } cases[] = {
      // An unknown word that hashes like \row (FNV-1a) is still unknown: no paragraph break.
      {"{\\rtf1 a\\owrwuz b\\row c}", QStringLiteral("ab\r\nc")},
      // \binN skips N bytes whatever they are, one byte too.
      {"{\\rtf1 a\\bin1 Zb\\bin3 {}\\c\\par}", QStringLiteral("abc")},
      {"{\\rtf1 a\\bin0 b}", QStringLiteral("ab")},
      // Code-page escapes, lower and upper case, one and in runs.
      {"{\\rtf1\\ansi\\ansicpg1251 \\'d1\\'f7\\'b8\\'f2 \\'C0 \\'ff\\'FF}", QStringLiteral("Счёт А яя")},
      // A font's charset picks the code page, whatever other words its entry has after it.
      {"{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f1\\fcharset204\\fprq2\\fbias1 Times New Roman;}}"
       "\\f1 \\'cf\\'e8\\'eb\\'e0\\par}",
       QStringLiteral("Пила")},
      {"{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset0\\fprq2 Arial;}{\\f1\\cpg1251\\fprq2 Courier;}}"
       "\\f0\\'e9 \\f1\\'e9}",
       QStringLiteral("é й")},
  };
  for (const TCase& c : cases) {
    TRichTextDocument d;
    d.LoadRtf(c.Rtf);
    EXPECT_EQ(d.PlainText(), c.Text) << c.Rtf.toStdString();
  }
}

TEST(RichTextReading, CharacterFormatting) {
  const QByteArray Rtf =
      "{\\rtf1{\\colortbl;\\red10\\green20\\blue30;}"
      "x\\super sup\\nosupersub\\sub sub\\nosupersub plain \\fs30 big{\\fs17 small}\\cf1\\highlight1 col\\par}";
  TRichTextDocument d;
  d.LoadRtf(Rtf);
  ASSERT_EQ(d.PlainText(), QStringLiteral("xsupsubplain bigsmallcol"));
  EXPECT_EQ(FormatOf(d, QStringLiteral("sup")).verticalAlignment(), QTextCharFormat::AlignSuperScript);
  EXPECT_EQ(FormatOf(d, QStringLiteral("sub")).verticalAlignment(), QTextCharFormat::AlignSubScript);
  EXPECT_EQ(FormatOf(d, QStringLiteral("plain")).verticalAlignment(), QTextCharFormat::AlignNormal);
  EXPECT_EQ(FormatOf(d, QStringLiteral("x")).fontPointSize(), 12);
  EXPECT_EQ(FormatOf(d, QStringLiteral("big")).fontPointSize(), 15);
  EXPECT_EQ(FormatOf(d, QStringLiteral("small")).fontPointSize(), 8.5);
  EXPECT_EQ(Colour(FormatOf(d, QStringLiteral("col")), QTextFormat::ForegroundBrush), QColor(10, 20, 30));
  EXPECT_EQ(Colour(FormatOf(d, QStringLiteral("col")), QTextFormat::BackgroundBrush), QColor(10, 20, 30));
}

TEST(RichTextReading, ALaterColourTableStartsAfresh) {
  // A second table replaces the first (whose last entry lacks its ';'): its numbers count from its own start.
  TRichTextDocument d;
  d.LoadRtf(QByteArray("{\\rtf1{\\colortbl;\\red255}{\\colortbl;\\green128;\\blue9;}\\cf1 a\\cf2 b}"));
  EXPECT_EQ(Colour(FormatOf(d, QStringLiteral("a")), QTextFormat::ForegroundBrush), QColor(0, 128, 0));
  EXPECT_EQ(Colour(FormatOf(d, QStringLiteral("b")), QTextFormat::ForegroundBrush), QColor(0, 0, 9));
}

TEST(RichTextWriting, TablesAndSpacingReadBack) {
  TRichTextDocument src;
  QTextCursor c(src.Document());
  QTextBlockFormat spaced;
  spaced.setTopMargin(12);
  spaced.setBottomMargin(6);
  c.setBlockFormat(spaced);
  // Many runs of one face (bold and plain by turns), two colours, a background.
  QTextCharFormat plain, bold;
  plain.setFontFamilies({QStringLiteral("Times New Roman")});
  bold = plain;
  bold.setFontWeight(QFont::Bold);
  for (int k = 0; k < 6; ++k) c.insertText(QStringLiteral("слово%1 ").arg(k), k % 2 ? bold : plain);
  QTextCharFormat red = plain, blueOnYellow = plain;
  red.setForeground(QColor(200, 0, 0));
  blueOnYellow.setForeground(QColor(0, 0, 200));
  blueOnYellow.setBackground(QColor(255, 255, 0));
  c.insertText(QStringLiteral("красный "), red);
  c.insertText(QStringLiteral("синий"), blueOnYellow);
  c.insertText(QStringLiteral(" конец"), plain);
  const QByteArray rtf = src.SaveRtf();
  SCOPED_TRACE(rtf.toStdString());

  // Each face once in the font table, each colour once in the colour table.
  EXPECT_EQ(rtf.count("Times New Roman"), 1);
  EXPECT_EQ(rtf.count("\\red200\\green0\\blue0;"), 1);

  TRichTextDocument back;
  back.LoadRtf(rtf);
  EXPECT_EQ(back.PlainText(), src.PlainText());
  const QTextBlockFormat b = back.Document()->begin().blockFormat();
  EXPECT_EQ(b.topMargin(), 12);
  EXPECT_EQ(b.bottomMargin(), 6);
  EXPECT_EQ(FormatOf(back, QStringLiteral("слово5")).fontWeight(), QFont::Bold);
  EXPECT_EQ(FormatOf(back, QStringLiteral("слово4")).fontFamilies().toStringList().value(0),
            QStringLiteral("Times New Roman"));
  EXPECT_EQ(Colour(FormatOf(back, QStringLiteral("красный")), QTextFormat::ForegroundBrush), QColor(200, 0, 0));
  const QTextCharFormat by = FormatOf(back, QStringLiteral("синий"));
  EXPECT_EQ(Colour(by, QTextFormat::ForegroundBrush), QColor(0, 0, 200));
  EXPECT_EQ(Colour(by, QTextFormat::BackgroundBrush), QColor(255, 255, 0));
  EXPECT_FALSE(FormatOf(back, QStringLiteral("конец")).hasProperty(QTextFormat::ForegroundBrush));
}

TEST(RichTextWriting, FontNamesOfAnyScriptReadBack) {
  // Names outside CP1251 go out as \uN with '?' for other readers; ours must read the characters.
  for (const QString& face : {QStringLiteral("Шрифт Кез"), QStringLiteral("宋体"), QStringLiteral("Çalış Sans")}) {
    TRichTextDocument src;
    QTextCursor c(src.Document());
    QTextCharFormat f;
    f.setFontFamilies({face});
    c.insertText(QStringLiteral("текст"), f);
    const QByteArray rtf = src.SaveRtf();
    TRichTextDocument back;
    back.LoadRtf(rtf);
    EXPECT_EQ(FormatOf(back, QStringLiteral("текст")).fontFamilies().toStringList().value(0), face)
        << rtf.toStdString();
  }
  // Another editor's file: two fallback bytes a character.
  TRichTextDocument d;
  d.LoadRtf(QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f1\\fcharset134\\uc2 \\u23435\\'cb\\'ce\\u20307\\'cc\\'e5;}}\\f1 x}"));
  EXPECT_EQ(FormatOf(d, QStringLiteral("x")).fontFamilies().toStringList().value(0), QStringLiteral("宋体"));
}
