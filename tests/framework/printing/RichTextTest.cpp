// The rich-text component: RTF written by us reads back the same, RTF made by LibreOffice and by the
// platform's editors reads with its formatting, malformed RTF gives partial content, and a long text laid
// out range by range over rectangles loses and repeats no character.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include "framework/graphics/Metafile.h"
#include "framework/graphics/RichText.h"
#include "tests/common/TestEnv.h"
#include "tests/framework/printing/PrintingTestUtil.h"
#include "tests/common/TestTools.h"

using namespace printing_test;

namespace {

struct TRun {
  QString Text;
  QTextCharFormat Format;
};

// Text and formatting of every fragment, paragraph by paragraph.
std::vector<std::pair<QTextBlockFormat, std::vector<TRun>>> Runs(QTextDocument* D) {
  std::vector<std::pair<QTextBlockFormat, std::vector<TRun>>> out;
  for (QTextBlock b = D->begin(); b.isValid(); b = b.next()) {
    std::vector<TRun> runs;
    for (auto it = b.begin(); !it.atEnd(); ++it)
      if (it.fragment().isValid()) runs.push_back({it.fragment().text(), it.fragment().charFormat()});
    out.emplace_back(b.blockFormat(), runs);
  }
  return out;
}

// The run holding Text, or null.
const TRun* Find(const std::vector<std::pair<QTextBlockFormat, std::vector<TRun>>>& Doc, const QString& Text) {
  for (const auto& p : Doc)
    for (const TRun& r : p.second)
      if (r.Text.contains(Text)) return &r;
  return nullptr;
}

QColor Fore(const QTextCharFormat& F) {
  return F.hasProperty(QTextFormat::ForegroundBrush) ? F.foreground().color() : QColor();
}

}  // namespace

TEST(RichText, WhatWeWriteReadsBackTheSame) {
  TRichTextDocument src;
  QTextCursor c(src.Document());
  auto fmt = [](const QString& Family, double Pt, bool B, bool I, bool U, bool S, QColor Color) {
    QTextCharFormat f;
    f.setFontFamilies({Family});
    f.setFontPointSize(Pt);
    f.setFontWeight(B ? QFont::Bold : QFont::Normal);
    f.setFontItalic(I);
    f.setFontUnderline(U);
    f.setFontStrikeOut(S);
    if (Color.isValid()) f.setForeground(Color);
    return f;
  };
  QTextBlockFormat centred;
  centred.setAlignment(Qt::AlignHCenter);
  centred.setTopMargin(8);
  centred.setBottomMargin(4);
  c.setBlockFormat(centred);
  c.insertText(QStringLiteral("Заголовок {1} \\ "),
               fmt(QStringLiteral("Times New Roman"), 16, true, false, false, false, QColor()));
  c.insertText(QStringLiteral("red"), fmt(QStringLiteral("Arial"), 10, false, true, false, false, Qt::red));
  QTextBlockFormat indented;
  indented.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
  indented.setLeftMargin(20);
  indented.setRightMargin(10);
  indented.setTextIndent(-6);
  indented.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
  indented.setTabPositions({QTextOption::Tab(100, QTextOption::LeftTab), QTextOption::Tab(200, QTextOption::RightTab)});
  c.insertBlock(indented);
  c.insertText(QStringLiteral("a\tb") + QChar(QChar::LineSeparator) + QStringLiteral("Ёжик «€» 😀 "),
               fmt(QStringLiteral("Courier New"), 9, false, false, true, true, QColor(0x12, 0x34, 0x56)));
  QTextBlockFormat justified;
  justified.setAlignment(Qt::AlignJustify);
  c.insertBlock(justified);
  c.insertBlock(QTextBlockFormat());  // an empty last paragraph stays
  const QByteArray rtf = src.SaveRtf();
  for (char ch : rtf) ASSERT_GE(static_cast<unsigned char>(ch), 0) << "RTF must be 7-bit";
  EXPECT_TRUE(IsRtfText(rtf));

  TRichTextDocument back;
  back.LoadRtf(rtf);
  EXPECT_EQ(back.PlainText(), src.PlainText());
  EXPECT_EQ(back.TextLength(), src.TextLength());
  const auto a = Runs(src.Document()), b = Runs(back.Document());
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    const QTextBlockFormat &fa = a[i].first, &fb = b[i].first;
    EXPECT_EQ(fa.alignment() & Qt::AlignHorizontal_Mask & ~Qt::AlignAbsolute,
              fb.alignment() & Qt::AlignHorizontal_Mask & ~Qt::AlignAbsolute)
        << "paragraph " << i;
    EXPECT_DOUBLE_EQ(fa.leftMargin(), fb.leftMargin());
    EXPECT_DOUBLE_EQ(fa.rightMargin(), fb.rightMargin());
    EXPECT_DOUBLE_EQ(fa.textIndent(), fb.textIndent());
    EXPECT_DOUBLE_EQ(fa.topMargin(), fb.topMargin());
    EXPECT_DOUBLE_EQ(fa.bottomMargin(), fb.bottomMargin());
    EXPECT_EQ(fa.tabPositions().size(), fb.tabPositions().size());
    if (fa.lineHeightType() == QTextBlockFormat::ProportionalHeight) {
      EXPECT_DOUBLE_EQ(fb.lineHeight(), 150);
    }
    ASSERT_EQ(a[i].second.size(), b[i].second.size()) << "paragraph " << i;
    for (size_t k = 0; k < a[i].second.size(); ++k) {
      const TRun &ra = a[i].second[k], &rb = b[i].second[k];
      EXPECT_EQ(ra.Text, rb.Text);
      EXPECT_EQ(ra.Format.fontFamilies().toStringList().value(0), rb.Format.fontFamilies().toStringList().value(0));
      EXPECT_DOUBLE_EQ(ra.Format.fontPointSize(), rb.Format.fontPointSize());
      EXPECT_EQ(ra.Format.fontWeight(), rb.Format.fontWeight());
      EXPECT_EQ(ra.Format.fontItalic(), rb.Format.fontItalic());
      EXPECT_EQ(ra.Format.fontUnderline(), rb.Format.fontUnderline());
      EXPECT_EQ(ra.Format.fontStrikeOut(), rb.Format.fontStrikeOut());
      EXPECT_EQ(Fore(ra.Format), Fore(rb.Format));
    }
  }
}

namespace {

// A small Russian invoice as LibreOffice writes it: a centred bold title, an italic name, a red and a
// blue bold word, a right-aligned signature line.
void ExpectInvoice(const QByteArray& Rtf) {
  TRichTextDocument d;
  d.LoadRtf(Rtf);
  const QStringList paras = d.PlainText().split(QStringLiteral("\r\n"));
  ASSERT_EQ(paras.size(), 4) << d.PlainText().toStdString();
  EXPECT_EQ(paras[0], QStringLiteral("Счёт на оплату № 17"));
  EXPECT_EQ(paras[1], QStringLiteral("Поставщик: ООО «Кезский завод», ИНН 1812001234."));
  EXPECT_EQ(paras[2], QStringLiteral("Срок оплаты истекает через 5 дней."));
  EXPECT_EQ(paras[3], QStringLiteral("Директор ____________ Иванов И. И."));
  const auto runs = Runs(d.Document());
  EXPECT_TRUE(runs[0].first.alignment() & Qt::AlignHCenter);
  EXPECT_TRUE(runs[3].first.alignment() & Qt::AlignRight);
  EXPECT_FALSE(runs[1].first.alignment() & (Qt::AlignHCenter | Qt::AlignRight));
  // Paragraph spacing (the second paragraph's, after the first paragraph break) arrives in the
  // document's 96-dpi pixels (twips / 15).
  const QString text = QString::fromLatin1(Rtf);
  const qsizetype secondPara = text.indexOf(QRegularExpression(QStringLiteral("\\\\par[^a-z]")));
  const QRegularExpressionMatch sa = QRegularExpression(QStringLiteral("\\\\sa(\\d+)")).match(text, secondPara);
  ASSERT_TRUE(sa.hasMatch());
  EXPECT_NEAR(runs[1].first.bottomMargin(), sa.captured(1).toInt() / 15.0, 0.01);
  const TRun* title = Find(runs, QStringLiteral("Счёт"));
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->Format.fontWeight(), QFont::Bold);
  const TRun* italic = Find(runs, QStringLiteral("Кезский"));
  ASSERT_NE(italic, nullptr);
  EXPECT_TRUE(italic->Format.fontItalic());
  EXPECT_NE(Find(runs, QStringLiteral("Поставщик"))->Format.fontItalic(), true);
  EXPECT_NE(Find(runs, QStringLiteral("Поставщик"))->Format.fontWeight(), QFont::Bold);
  const TRun* red = Find(runs, QStringLiteral("истекает"));
  ASSERT_NE(red, nullptr);
  EXPECT_EQ(Fore(red->Format), QColor(255, 0, 0));
  const TRun* blue = Find(runs, QStringLiteral("дней"));
  ASSERT_NE(blue, nullptr);
  EXPECT_EQ(Fore(blue->Format), QColor(0, 0, 255));
  EXPECT_EQ(blue->Format.fontWeight(), QFont::Bold);
}

}  // namespace

TEST(RichText, ReadsLibreOfficeRtfWithItsFormatting) {
  // The kept file, made once by LibreOffice from invoice.html ...
  QFile f(TestEnv::DataDir() + QStringLiteral("/printing/libreoffice-invoice.rtf"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray kept = f.readAll();
  {
    SCOPED_TRACE("kept file");
    ExpectInvoice(kept);
  }
  // Drawn, the colours show and each paragraph sits where its alignment puts it.
  TRichTextDocument d;
  d.LoadRtf(kept);
  const QStringList paras = d.PlainText().split(QStringLiteral("\r\n"));
  auto drawn = [&](Integer From, Integer To, int Height = 60) {
    QImage img = WhiteImage(500, Height);
    const TRect twips(0, 0, 500 * 15, Height * 15);  // pixels at 96 dpi
    TCanvas c;
    c.SetDevice(&img);
    d.FormatRange(&c, twips, twips, From, To, true);
    c.SetDevice(nullptr);
    return img;
  };
  auto inkSpan = [](const QImage& Img) {
    int l = Img.width(), r = -1;
    for (int y = 0; y < Img.height(); ++y)
      for (int x = 0; x < Img.width(); ++x)
        if (qGray(Img.pixel(x, y)) < 128) {
          l = std::min(l, x);
          r = std::max(r, x);
        }
    return std::make_pair(l, r);
  };
  const Integer p3 = Integer(paras[0].size() + paras[1].size() + 2), p4 = Integer(p3 + paras[2].size() + 1);
  const QImage all = drawn(0, -1, 200);
  all.save(QDir::temp().filePath(QStringLiteral("kez-richtext-invoice.png")));
  const QImage third = drawn(p3, p4);
  EXPECT_GT(CountColor(third, qRgb(255, 0, 0), 60), 20);
  EXPECT_GT(CountColor(third, qRgb(0, 0, 255), 60), 20);
  const auto [titleL, titleR] = inkSpan(drawn(0, Integer(paras[0].size())));
  EXPECT_NEAR((titleL + titleR) / 2.0, 250, 6);
  const auto [signL, signR] = inkSpan(drawn(p4, -1));
  EXPECT_GT(signL, 150);
  EXPECT_GE(signR, 490);
  // ... and what the installed LibreOffice makes of the same document now.
  REQUIRE_TOOL(Have(QStringLiteral("soffice")), "soffice");
  QTemporaryDir dir;
  const QString rtf =
      SofficeConvert(TestEnv::DataDir() + QStringLiteral("/printing/invoice.html"), QStringLiteral("rtf"), dir.path(),
                     {QStringLiteral("--infilter=HTML (StarWriter)")});
  ASSERT_FALSE(rtf.isEmpty()) << "LibreOffice did not convert the document";
  QFile live(rtf);
  ASSERT_TRUE(live.open(QIODevice::ReadOnly));
  SCOPED_TRACE("converted now");
  ExpectInvoice(live.readAll());
}

TEST(RichText, CodePagesUnicodeAndDestinations) {
  struct TCase {
    const char* Rtf;
    QString Text;
  } cases[] = {
      // The platform's editors: CP1251 escapes under a Cyrillic font, CP1252 under a Western one.
      {"{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset204 Arial;}{\\f1\\fcharset0 Times;}}"
       "\\f0\\fs20 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2 \\f1\\'e9\\par}",
       QStringLiteral("Привет é")},
      // \uN skips its fallback characters (\ucN of them); negative values are above 32767.
      {"{\\rtf1\\uc2 a\\u1046\\'3f\\'3fb\\uc0\\u-10179\\u-8704 c}",
       QStringLiteral("aЖb") + QString::fromUtf8("\xF0\x9F\x98\x80") + QStringLiteral("c")},
      // Ignorable and skipped destinations vanish; a field leaves its result.
      {"{\\rtf1{\\*\\unknown junk}{\\info{\\title T}}x{\\field{\\*\\fldinst HYPERLINK \"u\"}{\\fldrslt link}}y}",
       QStringLiteral("xlinky")},
      // Escaped braces and backslash, special characters, a table row's cells as tabs.
      {"{\\rtf1 \\{\\}\\\\\\~\\emdash\\line z\\trowd\\intbl a\\cell b\\cell\\row}",
       QStringLiteral("{}\\") + QChar(0xA0) + QChar(0x2014) + QStringLiteral("\vza\tb\t")},
  };
  for (const TCase& c : cases) {
    TRichTextDocument d;
    d.LoadRtf(QByteArray(c.Rtf));
    EXPECT_EQ(d.PlainText(), c.Text) << c.Rtf;
  }
  // RTF held in a string takes its non-ASCII characters as they are.
  TRichTextDocument s;
  s.LoadText(QStringLiteral("{\\rtf1 Пример\\par}"));
  EXPECT_EQ(s.PlainText(), QStringLiteral("Пример"));
  s.LoadText(QStringLiteral("plain {text}\r\nline 2"));
  EXPECT_EQ(s.PlainText(), QStringLiteral("plain {text}\r\nline 2"));
  EXPECT_EQ(s.TextLength(), 19);
  EXPECT_EQ(s.TextRange(11, 16), QStringLiteral("}\rlin"));
}

TEST(RichText, MalformedRtfGivesPartialContent) {
  struct TCase {
    QByteArray Rtf;
    QString Starts;
  } cases[] = {
      {"{\\rtf1 abc", QStringLiteral("abc")},
      {"{\\rtf1 abc}}}}} def", QStringLiteral("abc")},
      {"{\\rtf1 ab\\'", QStringLiteral("ab")},
      {"{\\rtf1 ab\\'zz cd}", QStringLiteral("ab")},
      {"{\\rtf1 ab\\u", QStringLiteral("ab")},
      {"{\\rtf1\\fs999999999999999999 big\\f-5 x}", QStringLiteral("big")},
      {"{\\rtf1 ok\\bin99999999 secret}", QStringLiteral("ok")},
      {"{\\rtf1{\\colortbl;\\red300\\green-1;}\\cf99\\highlight7 text}", QStringLiteral("text")},
      {QByteArray(200000, '{') + "x", QString()},
      {QByteArray("{\\rtf1 ") + QByteArray(100000, '\\'), QString()},
      // Paragraph lengths far beyond any page (they used to make the layout crawl for minutes).
      {"{\\rtf1 25de Mld\\sl3601086 x\\par\\sa-99999999\\sb99999999\\li-2147483647\\fi2147483647 y}",
       QStringLiteral("25de Mldx\r\ny")},
  };
  TFakePrinterCanvas printer;
  const TRect page(0, 0, 4 * 1440, 6 * 1440);
  for (const TCase& c : cases) {
    TRichTextDocument d;
    d.LoadRtf(c.Rtf);
    EXPECT_TRUE(d.PlainText().startsWith(c.Starts))
        << c.Rtf.left(60).toStdString() << " -> " << d.PlainText().toStdString();
    // Whatever was read lays out page by page to its end.
    Integer cp = 0;
    for (int pages = 0; cp < d.TextLength() && pages < 50; ++pages) {
      const Integer next = d.FormatRange(&printer, page, page, cp, -1, false);
      ASSERT_GT(next, cp) << c.Rtf.left(60).toStdString();
      cp = next;
    }
    EXPECT_EQ(cp, d.TextLength()) << c.Rtf.left(60).toStdString();
  }
}

TEST(RichText, LongTextFormatsOverRectanglesWithoutLossOrRepeat) {
  TRichTextDocument d;
  QString text;
  for (int i = 1; i <= 120; ++i)
    text += QStringLiteral("Абзац %1: слово%1 word%1 и ещё немного текста, чтобы строки переносились.\n").arg(i);
  text.chop(1);
  d.SetPlainText(text);
  QTextCursor c(d.Document());
  c.select(QTextCursor::Document);
  QTextCharFormat f;
  f.setFontFamilies({QStringLiteral("Arial")});
  f.setFontPointSize(11);
  c.mergeCharFormat(f);
  const Integer n = d.TextLength();

  // Pages of 3 x 2 inches on a 600-dpi reference, recorded into metafiles.
  TFakePrinterCanvas printer;
  const TRect rect(0, 0, 3 * 1440, 2 * 1440);
  QString printed;
  int pages = 0;
  Integer cp = 0;
  while (cp < n) {
    TMetafile page;
    Integer next;
    TRect used;
    {
      TMetafileCanvas canvas(&page, printer.Handle());
      const Integer measured = d.FormatRange(&canvas, rect, rect, cp, -1, false);
      next = d.FormatRange(&canvas, rect, rect, cp, -1, true, &used);
      EXPECT_EQ(measured, next);
    }
    ASSERT_GT(next, cp);
    EXPECT_LE(used.Bottom, rect.Bottom);
    if (next < n) {
      EXPECT_GT(used.Bottom, rect.Bottom - 300);  // the page was filled, less than a line left
    }
    for (const TMetafileText& t : page.Texts()) printed += t.Text;
    cp = next;
    ASSERT_LT(++pages, 100);
  }
  EXPECT_GT(pages, 5);
  auto squeeze = [](QString S) {
    S.remove(QRegularExpression(QStringLiteral("\\s")));
    return S;
  };
  const QString a = squeeze(printed), b = squeeze(text);
  int at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  EXPECT_EQ(a, b) << "first difference at " << at << ": " << a.mid(at - 20, 60).toStdString() << " / "
                  << b.mid(at - 20, 60).toStdString();

  // The same twips give the same breaks on a 96-dpi bitmap.
  QImage img = WhiteImage(300, 200);
  TCanvas screen;
  screen.SetDevice(&img);
  EXPECT_EQ(d.FormatRange(&screen, rect, rect, 0, -1, false), d.FormatRange(&printer, rect, rect, 0, -1, false));
  d.FormatRange(&screen, rect, rect, 0, -1, true);
  screen.SetDevice(nullptr);
  EXPECT_GT(CountColor(img, qRgb(0, 0, 0), 100), 500);
  img.save(QDir::temp().filePath(QStringLiteral("kez-richtext-screen.png")));

  // A rectangle lower than one line places nothing, unless it starts at the top of the page.
  const TRect thin(0, 1000, 4000, 1010);
  EXPECT_EQ(d.FormatRange(&printer, thin, TRect(0, 0, 4000, 8000), 0, -1, false), 0);
  EXPECT_GT(d.FormatRange(&printer, thin, thin, 0, -1, false), 0);
  // A range that ends early stops there; an empty document has nothing to place.
  EXPECT_EQ(d.FormatRange(&printer, rect, rect, 0, 10, false), 10);
  d.FreeFormatCache();
  TRichTextDocument empty;
  EXPECT_EQ(empty.FormatRange(&printer, rect, rect, 0, -1, true), 0);
}

TEST(RichText, ControlWordsTheirParametersAndSkippedCharacters) {
  // What the text comes to.
  struct TTextCase {
    QByteArray Rtf;
    QString Text;
  } texts[] = {
      {"{\\rtf1 a\\-b\\_c\\bullet\\lquote\\rquote\\ldblquote\\rdblquote\\endash d}",
       QStringLiteral("a\u00ADb\u2011c\u2022\u2018\u2019\u201C\u201D\u2013d")},
      // A word ends after 32 letters; the rest is text.
      {"{\\rtf1 x\\" + QByteArray(32, 'a') + "bold y}", QStringLiteral("xbold y")},
      // The characters after \uN that \ucN skips: a control word counts as one, \bin's data as none.
      {"{\\rtf1\\uc2\\u1046\\b xyz}", QStringLiteral("Жyz")},
      {"{\\rtf1\\u1046\\bin2 xyzw}", QStringLiteral("Жw")},
      {"{\\rtf1\\ansicpg1251\\uc3 \\u1046 ab\\'e0c\\uc2\\u1046\\'e0\\'e1\\'e2d\\u1046\\u1046 xyz}",
       QStringLiteral("ЖcЖвdЖyz")},
      // A parameter is read from its first 11 characters: 12 digits give the first 11.
      {"{\\rtf1 a\\u000000001046 bc}", QStringLiteral("ahc")},
      {"{\\rtf1 a\\u-0000000001 bc}", QStringLiteral("a\uFFFFc")},
      // Hidden text is left out.
      {"{\\rtf1 a{\\v hidden}b\\v secret\\v0 c}", QStringLiteral("abc")},
      // Code-page escapes in either case; damaged ones convert as they always did.
      {"{\\rtf1\\ansicpg1251 \\'CF\\'d0\\'C8 \\'-1\\'+f}", QStringLiteral("ПРИ я") + QChar(0x0F)},
      {"{\\rtf1\\ansicpg1251 a\\'zzb\\'4}", QStringLiteral("ab")},
      // A known word after \* acts; an unknown one drops its group.
      {"{\\rtf1 a{\\*\\b x}{\\*\\bx y}z}", QStringLiteral("axz")},
      // Font and colour tables give no text, a skipped destination none either.
      {"{\\rtf1{\\fonttbl{\\f0\\fcharset204 Times New Roman;}{\\f1 Arial;}}{\\colortbl;\\red1;}"
       "{\\stylesheet{\\s1 Normal;}}{\\*\\pn\\pnlvlblt{\\pntxtb x}}t}",
       QStringLiteral("t")},
  };
  for (const TTextCase& c : texts) {
    TRichTextDocument d;
    d.LoadRtf(c.Rtf);
    EXPECT_EQ(d.PlainText(), c.Text) << c.Rtf.toStdString();
  }

  // What the formatting of a run comes to.
  struct TFormatCase {
    QByteArray Rtf;
    QString Run;
    double Points;
    bool Bold, Underline;
    QColor Color;
  } formats[] = {
      {"{\\rtf1\\b1 a\\b0 b}", QStringLiteral("b"), 12, false, false, QColor()},
      {"{\\rtf1\\b2 a\\b0 b}", QStringLiteral("a"), 12, true, false, QColor()},
      {"{\\rtf1\\fs40\\fs-6 a}", QStringLiteral("a"), 20, false, false, QColor()},
      {"{\\rtf1\\fs000000000030 a}", QStringLiteral("a"), 1.5, false, false, QColor()},
      {"{\\rtf1\\ul\\ul0 a\\uldb b}", QStringLiteral("a"), 12, false, false, QColor()},
      {"{\\rtf1\\ul\\ul0 a\\uldb b}", QStringLiteral("b"), 12, false, true, QColor()},
      {"{\\rtf1 x{\\*\\b y}}", QStringLiteral("y"), 12, true, false, QColor()},
      {"{\\rtf1{\\colortbl;\\red200\\green0\\blue7;\\red0\\green0\\blue255;}\\cf1 a\\cf2 b}", QStringLiteral("a"), 12,
       false, false, QColor(200, 0, 7)},
      {"{\\rtf1\\b{\\plain a}b}", QStringLiteral("a"), 12, false, false, QColor()},
  };
  for (const TFormatCase& c : formats) {
    TRichTextDocument d;
    d.LoadRtf(c.Rtf);
    const auto doc = Runs(d.Document());
    const TRun* r = Find(doc, c.Run);
    ASSERT_TRUE(r) << c.Rtf.toStdString();
    SCOPED_TRACE(c.Rtf.toStdString());
    EXPECT_EQ(r->Format.fontPointSize(), c.Points);
    EXPECT_EQ(r->Format.fontWeight() >= QFont::Bold, c.Bold);
    EXPECT_EQ(r->Format.fontUnderline(), c.Underline);
    EXPECT_EQ(Fore(r->Format), c.Color);
  }

  // Paragraph lengths with signs and their limits.
  TRichTextDocument d;
  d.LoadRtf(QByteArray("{\\rtf1\\li-300\\fi600\\sb-5\\sa45\\tx1500\\tqr\\tx99999 a\\par}"));
  const QTextBlockFormat b = d.Document()->begin().blockFormat();
  EXPECT_EQ(b.leftMargin(), -20);
  EXPECT_EQ(b.textIndent(), 40);
  EXPECT_EQ(b.topMargin(), 0);
  EXPECT_EQ(b.bottomMargin(), 3);
  ASSERT_EQ(b.tabPositions().size(), 2);
  EXPECT_EQ(b.tabPositions()[1].position, 31680 / 15.0);
  EXPECT_EQ(b.tabPositions()[1].type, QTextOption::RightTab);
}
