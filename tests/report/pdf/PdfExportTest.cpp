// The PDF export filter: the file skeleton and its offsets, text escapes and code pages, standard and
// TrueType fonts, shapes and images; and a three-page report run into it, checked by qpdf, pdftotext,
// pdffonts and pdftoppm against the report's own preview pages.
#include <gtest/gtest.h>

#include <random>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Metafile.h"
#include "report/core/QRImage.h"
#include "report/core/QRLabels.h"
#include "report/pdf/QRPDFFilt.h"
#include "report/core/VadidOro.h"
#include "report/pdf/pdfconst.h"
#include "tests/common/PagePicture.h"
#include "tests/common/ReportParts.h"
#include "tests/common/TestDataSet.h"

namespace {

QString RunTool(const QString& Program, const QStringList& Args, int* Exit = nullptr) {
  QProcess P;
  P.start(Program, Args);
  P.waitForFinished(120000);
  if (Exit) *Exit = P.exitCode();
  return QString::fromUtf8(P.readAllStandardOutput() + P.readAllStandardError());
}

QString TempPath(const QString& Name) { return QDir::tempPath() + QStringLiteral("/kez-pdf-") + Name; }

QByteArray Save(const QByteArray& Doc, const QString& Name) {
  QFile F(TempPath(Name));
  EXPECT_TRUE(F.open(QIODevice::WriteOnly));
  F.write(Doc);
  return Doc;
}

// A filter that writes to its memory stream, driven without a report.
struct TDirectPdf {
  std::unique_ptr<TQRPDFDocumentFilter> F{new TQRPDFDocumentFilter(String())};
  std::unique_ptr<TFont> Font{new TFont()};
  TDirectPdf() {
    Font->SetName(QStringLiteral("Arial"));
    Font->SetSize(12);
    F->Start(2100, 2970, Font.get());
  }
  ~TDirectPdf() { delete F->Stream(); }
  TFont* With(const char* Face, bool B = false, bool I = false) {
    Font->SetName(QString::fromLatin1(Face));
    TFontStyles S;
    if (B) S << fsBold;
    if (I) S << fsItalic;
    Font->SetStyle(S);
    return Font.get();
  }
  QByteArray Finish() {
    F->Finish();
    auto* M = static_cast<TMemoryStream*>(F->Stream());
    return QByteArray(static_cast<const char*>(M->Memory()), qsizetype(M->Size()));
  }
};

QByteArray BaseFontOf(const QByteArray& Doc, int n) {
  const QByteArray Tag = "/Name /F" + QByteArray::number(n).rightJustified(2, '0') + "\r\n/BaseFont /";
  const qsizetype p = Doc.indexOf(Tag);
  if (p < 0) return QByteArray();
  const qsizetype s = p + Tag.size();
  return Doc.mid(s, Doc.indexOf("\r\n", s) - s);
}

TEST(PdfWriter, SkeletonOffsetsEscapesAndInformation) {
  TDirectPdf D;
  TQRPDFDocumentFilter::SetSuppressDateTime(true);
  TStringList Meta;
  Meta.Add(QStringLiteral("Keywords,invoice"));
  Meta.Add(QStringLiteral("Single"));
  Meta.Add(QStringLiteral("a,b,c"));
  Meta.Add(QStringLiteral("Company, ООО \"Кез\" (цех)"));
  TQRPDFDocumentFilter::SetMetaData(&Meta);
  D.F->SetDocumentInfo(QStringLiteral("KEZ"), QStringLiteral("Петров"), QStringLiteral("Ведомость (итог)"),
                       QStringLiteral("x) /Producer (y"));
  D.F->NewPage();  // the engine's call for page 1 starts nothing of its own
  D.F->TextOut(100, 100, D.Font.get(), clWhite, taLeftJustify, QStringLiteral("(a\\b)"));
  D.F->TextOut(100, 200, D.Font.get(), clWhite, taLeftJustify, QStringLiteral("Цена 5 €"));
  D.F->NewPage();
  D.F->TextOut(100, 100, D.Font.get(), clWhite, taLeftJustify, QStringLiteral("Ёлкин и Щукин"));
  const QByteArray Doc = Save(D.Finish(), QStringLiteral("skeleton.pdf"));
  EXPECT_FALSE(D.F->Active());
  TQRPDFDocumentFilter::SetSuppressDateTime(false);
  TQRPDFDocumentFilter::SetMetaData(nullptr);

  EXPECT_TRUE(Doc.startsWith("%PDF-1.3\r\n"));
  EXPECT_TRUE(Doc.contains("/Count 2\r\n/Kids [4 0 R 6 0 R]\r\n"));
  EXPECT_TRUE(Doc.contains("(\\(a\\\\b\\)) Tj"));
  EXPECT_TRUE(Doc.contains("(\xD6\xE5\xED\xE0 5 \x88) Tj"));  // code page 1251, as the font's encoding says
  EXPECT_FALSE(Doc.contains("/CreationDate"));
  EXPECT_TRUE(Doc.contains("/Keywords(invoice)"));
  EXPECT_FALSE(Doc.contains("/Single"));
  EXPECT_FALSE(Doc.contains("/a("));
  // Information strings are string objects: nothing in them can end the string or add an entry.
  EXPECT_TRUE(Doc.contains("/Subject (x\\) /Producer \\(y )"));
  EXPECT_EQ(Doc.count("/Producer ("), 1);
  // Cross references: 20 bytes per entry, each pointing at its object; startxref points at "xref".
  const qsizetype X = Doc.lastIndexOf("\r\nxref\r\n") + 2;
  const QByteArray Tail = Doc.mid(Doc.lastIndexOf("startxref\r\n") + 11);
  EXPECT_EQ(Tail.left(Tail.indexOf('\r')).toLongLong(), X);
  const QList<QByteArray> XL = Doc.mid(X).split('\n');
  const int Count = XL[1].trimmed().split(' ')[1].toInt();
  for (int i = 1; i < Count; ++i) {
    const QByteArray Entry = XL[2 + i] + '\n';
    ASSERT_EQ(Entry.size(), 20) << i;
    const qsizetype Off = Entry.left(10).toLongLong();
    EXPECT_TRUE(Doc.mid(Off).startsWith(QByteArray::number(i) + " 0 obj\r\n")) << "object " << i;
  }
  int Exit = -1;
  const QString Check =
      RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), TempPath(QStringLiteral("skeleton.pdf"))}, &Exit);
  EXPECT_EQ(Exit, 0) << Check.toStdString();
  const QString Text =
      RunTool(QStringLiteral("pdftotext"), {TempPath(QStringLiteral("skeleton.pdf")), QStringLiteral("-")});
  EXPECT_TRUE(Text.contains(QStringLiteral("(a\\b)"))) << Text.toStdString();
  EXPECT_TRUE(Text.contains(QStringLiteral("Цена 5 €"))) << Text.toStdString();
  EXPECT_TRUE(Text.contains(QStringLiteral("Ёлкин и Щукин"))) << Text.toStdString();
  const QString Info = RunTool(QStringLiteral("pdfinfo"), {TempPath(QStringLiteral("skeleton.pdf"))});
  EXPECT_TRUE(Info.contains(QStringLiteral("Ведомость (итог)"))) << Info.toStdString();
  EXPECT_TRUE(Info.contains(QStringLiteral("Петров")));

  // A right-aligned text ends at its X and a centred one is centred on it (word boxes as poppler lays them).
  {
    TDirectPdf A;
    A.F->TextOut(1000, 500, A.Font.get(), clWhite, taRightJustify, QStringLiteral("Итого"));
    A.F->TextOut(1000, 1000, A.Font.get(), clWhite, taCenter, QStringLiteral("Середина"));
    Save(A.Finish(), QStringLiteral("aligned.pdf"));
    const QString Html =
        RunTool(QStringLiteral("pdftotext"),
                {QStringLiteral("-bbox"), TempPath(QStringLiteral("aligned.pdf")), QStringLiteral("-")});
    const double X = 1000 / 254.0 * 72;  // 100 mm in points
    QRegularExpression Word(QStringLiteral("xMin=\"([\\d.]+)\" yMin=\"[\\d.]+\" xMax=\"([\\d.]+)\"[^>]*>([^<]+)<"));
    int Seen = 0;
    for (auto M = Word.globalMatch(Html); M.hasNext();) {
      const auto W = M.next();
      const double L = W.captured(1).toDouble(), R = W.captured(2).toDouble();
      if (W.captured(3) == QStringLiteral("Итого")) {
        EXPECT_NEAR(R, X, 2.0);
        ++Seen;
      } else if (W.captured(3) == QStringLiteral("Середина")) {
        EXPECT_NEAR((L + R) / 2, X, 2.0);
        ++Seen;
      }
    }
    EXPECT_EQ(Seen, 2) << Html.toStdString();
  }

  // With the date: the PDF date form; an empty run still gives one page; the text block may go first.
  TDirectPdf E;
  E.F->SetTextOnTop(false);
  const QByteArray Empty = E.Finish();
  EXPECT_TRUE(QRegularExpression(QStringLiteral("/CreationDate \\(D:20\\d{12}\\)"))
                  .match(QString::fromLatin1(Empty))
                  .hasMatch());
  EXPECT_TRUE(Empty.contains("/Count 1\r\n"));
  EXPECT_TRUE(Empty.contains("<< /Length 6 >>\r\nstream\r\nBT\r\nET\r\nendstream"));
}

// Concatenating: a finished report keeps the filter open for the next one; EndConcat writes the whole.
TEST(PdfWriter, ConcatenatedReports) {
  TDirectPdf D;
  D.F->SetConcatenating(true);
  D.F->NewPage();
  D.F->TextOut(100, 100, D.Font.get(), clWhite, taLeftJustify, QStringLiteral("первый отчёт"));
  D.F->Finish();
  EXPECT_TRUE(D.F->Active());
  EXPECT_EQ(D.F->Stream()->Size(), 0);
  D.F->NewPage();
  D.F->TextOut(100, 100, D.Font.get(), clWhite, taLeftJustify, QStringLiteral("второй отчёт"));
  D.F->EndConcat();
  EXPECT_FALSE(D.F->Active());
  auto* M = static_cast<TMemoryStream*>(D.F->Stream());
  const QByteArray Doc(static_cast<const char*>(M->Memory()), qsizetype(M->Size()));
  EXPECT_TRUE(Doc.contains("/Count 2\r\n/Kids [4 0 R 6 0 R]"));
}

TEST(PdfFonts, StandardFontsUnderSubstitution) {
  TDirectPdf D;
  D.F->SetFontHandling(fhSubstitute);
  D.F->AddFontMap(QStringLiteral(" Tahoma : Verdana "));
  D.F->AddFontMap(QStringLiteral("Tahoma:Verdana"));
  EXPECT_EQ(D.F->SubstitutedFonts()->Count(), 4);
  struct TCase {
    const char* Face;
    bool B, I;
    const char* Base;
  } Cases[] = {{"Arial", false, false, "Helvetica"},
               {"Arial", true, true, "Helvetica-BoldOblique"},
               {"Courier New", true, true, "Courier-BoldOblique"},
               {"Times New Roman", false, true, "Times-Italic"},
               {"Times New Roman", false, false, "Times-Roman"},
               {"Times", true, false, "Times-Bold"},
               {"Tahoma", false, false, "Courier"},
               {"Verdana", false, false, "Courier"},
               {"Arial", false, false, "Helvetica"}};
  int y = 100;
  for (const TCase& C : Cases)
    D.F->TextOut(100, y += 50, D.With(C.Face, C.B, C.I), clWhite, taLeftJustify, QStringLiteral("Проба"));
  EXPECT_EQ(D.F->ReportFonts()->Count(), 8);  // the last Arial shares the first one's entry
  const QByteArray Doc = Save(D.Finish(), QStringLiteral("standard.pdf"));
  for (int n = 0; n < 8; ++n) EXPECT_EQ(BaseFontOf(Doc, n), QByteArray(Cases[n].Base)) << n;
  // Cyrillic text keeps its letters: the upper half of the encoding follows code page 1251.
  EXPECT_TRUE(Doc.contains("/BaseEncoding /WinAnsiEncoding /Differences [ 128 /afii10051"));
  const QString Text =
      RunTool(QStringLiteral("pdftotext"), {TempPath(QStringLiteral("standard.pdf")), QStringLiteral("-")});
  EXPECT_EQ(Text.count(QStringLiteral("Проба")), 9) << Text.toStdString();
}

// The whole file is written in the code page the filter is given; one that would take more than a byte per
// character (or none at all) falls back to a single-byte one, so the file stays a PDF and the text reads back.
TEST(PdfWriter, FileCodePage) {
  struct TCase {
    const char* Codepage;
    Integer Written;
    const char* Text;
  } Cases[] = {{"1251", 1251, "Цех №3"},  {" 1251 ", 1251, "Смена"}, {"65001", 1251, "Участок"},
               {"1200", 1251, "Склад"},   {"abc", 1252, "Café"},    {"1250", 1250, "Łódź"}};
  const String Saved = TQRPDFDocumentFilter::Codepage();
  for (const TCase& C : Cases) {
    TQRPDFDocumentFilter::SetCodepage(QString::fromLatin1(C.Codepage));
    EXPECT_EQ(TQRPDFDocumentFilter::FileCodePage(), C.Written) << C.Codepage;
    TDirectPdf D;
    D.F->SetFontHandling(fhSubstitute);
    D.F->TextOut(100, 100, D.With("Arial"), clWhite, taLeftJustify, QString::fromUtf8(C.Text));
    const QByteArray Doc = Save(D.Finish(), QStringLiteral("codepage.pdf"));
    EXPECT_TRUE(Doc.startsWith("%PDF-1.3\r\n")) << C.Codepage;  // no byte-order mark
    int Exit = -1;
    RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), TempPath(QStringLiteral("codepage.pdf"))}, &Exit);
    EXPECT_EQ(Exit, 0) << C.Codepage;
    const QString Text =
        RunTool(QStringLiteral("pdftotext"), {TempPath(QStringLiteral("codepage.pdf")), QStringLiteral("-")});
    EXPECT_TRUE(Text.contains(QString::fromUtf8(C.Text))) << C.Codepage << ": " << Text.toStdString();
  }
  TQRPDFDocumentFilter::SetCodepage(Saved);
  TQRPDFDocumentFilter::SetTextEncoding(UTF8Encoding);
  EXPECT_EQ(TQRPDFDocumentFilter::TextEncoding(), UTF8Encoding);
  TQRPDFDocumentFilter::SetTextEncoding(AnsiEncoding);
}

// The glyph list names every character a font encoding may need; what it does not name keeps its code.
TEST(PdfFonts, GlyphNames) {
  EXPECT_EQ(PDFGlyphCount(), 1051);
  const std::pair<char16_t, const char*> Cases[] = {
      {0x0041, "A"},         {0x0020, "space"},     {0x00A0, "space"},   {0x0027, "quotesingle"},
      {0x0060, "grave"},     {0x20AC, "Euro"},      {0x0410, "afii10017"}, {0x0451, "afii10071"},
      {0x2116, "afii61352"}, {0xF6BE, "dotlessj"},  {0x03B6, "zeta"},    {0x2014, "emdash"},
      {0x00AB, "guillemotleft"}, {0x4E00, "uni4E00"}, {0x0001, ""},     {0x0085, ""}};
  for (const auto& C : Cases) EXPECT_EQ(PDFGlyphName(C.first), QString::fromLatin1(C.second)) << int(C.first);
}

TEST(PdfFonts, TrueTypeWidthsEncodingsAndRecoveryFromAFontError) {
  TDirectPdf D;
  D.F->TextOut(100, 200, D.With("Arial", true), clWhite, taLeftJustify, QStringLiteral("Где"));
  QStringList Short, Long;
  for (int i = 0; i < 255; ++i) Short << QString::number(500 + i);
  for (int i = 0; i < 300; ++i) Long << QString::number(100 + i);
  D.F->AddCustomWidths(QStringLiteral("Arial,Bold"), Short.join(u' '));
  try {
    D.F->Finish();
    ADD_FAILURE() << "too few custom widths were accepted";
  } catch (const ERangeError& E) {
    EXPECT_TRUE(E.Message().startsWith(
        QStringLiteral("Not enough Custom widths (255 < 256) for font \"Arial\tB\t1\tArial,Bold\"")))
        << E.Message().toStdString();
  }
  // The error left the filter as it was: under another font handling it finishes.
  EXPECT_TRUE(D.F->Active());
  EXPECT_EQ(D.F->Stream()->Size(), 0);
  D.F->SetFontHandling(fhSubstitute);
  EXPECT_TRUE(D.Finish().contains("/BaseFont /Helvetica-Bold"));
  EXPECT_FALSE(D.F->Active());

  TDirectPdf T;
  T.F->TextOut(100, 100, T.With("Arial"), clWhite, taLeftJustify, QStringLiteral("Абв"));
  T.F->TextOut(100, 300, T.With("Courier New"), clWhite, taLeftJustify, QStringLiteral("ёжик"));
  T.F->AddTTFont(QStringLiteral("courier new"));
  T.F->AddCustomWidths(QStringLiteral("CourierNew"), Long.join(u' '));
  const QByteArray Doc = Save(T.Finish(), QStringLiteral("truetype.pdf"));
  EXPECT_TRUE(Doc.contains("/Subtype /TrueType\r\n/Name /F00\r\n/BaseFont /Arial\r\n/FirstChar 0\r\n/LastChar 255"));
  EXPECT_TRUE(Doc.contains("/Widths [ \r\n100 101 102 "));
  EXPECT_TRUE(Doc.contains(" 355  ]")) << "the 256th custom width ends the list";
  EXPECT_FALSE(Doc.contains(" 356 "));
  // Byte 192 of code page 1251 is А.
  const qsizetype p = Doc.indexOf("/Differences [ 2 ");
  ASSERT_GE(p, 0);
  const QList<QByteArray> Names = Doc.mid(p + 17, Doc.indexOf("]", p) - p - 17).split('/');
  EXPECT_EQ(Names.value(192 - 2 + 1), QByteArray("afii10017"));
  EXPECT_EQ(Names.value(184 - 2 + 1), QByteArray("afii10071"));  // ё
  EXPECT_EQ(Doc.count("/FontFile2 "), 1);                        // only the listed face is embedded
  int Exit = -1;
  RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), TempPath(QStringLiteral("truetype.pdf"))}, &Exit);
  EXPECT_EQ(Exit, 0);
  const QString Text =
      RunTool(QStringLiteral("pdftotext"), {TempPath(QStringLiteral("truetype.pdf")), QStringLiteral("-")});
  EXPECT_TRUE(Text.contains(QStringLiteral("Абв")) && Text.contains(QStringLiteral("ёжик"))) << Text.toStdString();
}

// A TrueType font's widths are its face's own advances at 1000 units to the em, byte by byte of the code page;
// a code no character holds, or whose character the face lacks, takes none. Each descriptor carries the flags a
// reader picks a stand-in by: non-symbolic, serif for a serif face, italic for an italic one.
TEST(PdfFonts, TrueTypeWidthsAndDescriptorFlags) {
  TDirectPdf D;
  struct TFace {
    const char* Face;
    bool Italic;
    const char* FontName;
    int Flags;
  } Faces[] = {{"Arial", false, "Arial", 32},
               {"Arial", true, "Arial,Italic", 96},
               {"Times New Roman", false, "TimesNewRoman", 34},
               {"DejaVu Sans", false, "DejaVuSans", 32}};
  int y = 100;
  for (const TFace& F : Faces)
    D.F->TextOut(100, y += 100, D.With(F.Face, false, F.Italic), clWhite, taLeftJustify, QStringLiteral("Жук W"));
  const QByteArray Doc = Save(D.Finish(), QStringLiteral("widths.pdf"));
  // Widths of Arial regular, font F00.
  const qsizetype f = Doc.indexOf("/Name /F00\r\n");
  ASSERT_GE(f, 0);
  const qsizetype w = Doc.indexOf("/Widths [ \r\n", f);
  ASSERT_GE(w, 0);
  const QList<QByteArray> Widths = Doc.mid(w + 12, Doc.indexOf("]", w) - w - 12).simplified().split(' ');
  ASSERT_EQ(Widths.size(), 256) << Doc.mid(w, 200).toStdString();
  const std::pair<int, int> Cases[] = {{0, 0},   {1, 0},     {0x98, 0},   {' ', 278}, {'W', 944},
                                       {'i', 222}, {0xC6, 923}, {0xE6, 669}, {0xB9, 1073}};  // Ж ж №
  for (const auto& C : Cases) EXPECT_EQ(Widths.value(C.first).toInt(), C.second) << C.first;
  for (const TFace& F : Faces) {
    const qsizetype n = Doc.indexOf("/FontName /" + QByteArray(F.FontName) + "\r\n");
    ASSERT_GE(n, 0) << F.FontName;
    const qsizetype d = Doc.lastIndexOf("/Type /FontDescriptor", n);
    const qsizetype e = Doc.indexOf("endobj", n);
    const QByteArray Descriptor = Doc.mid(d, e - d);
    EXPECT_TRUE(Descriptor.contains("\r\n/Flags " + QByteArray::number(F.Flags) + "\r\n"))
        << F.FontName << "\n" << Descriptor.toStdString();
  }
  int Exit = -1;
  RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), TempPath(QStringLiteral("widths.pdf"))}, &Exit);
  EXPECT_EQ(Exit, 0);
}

// Characters outside the code page: each takes a free code of its font's encoding (then of a companion font of
// the same face), named in the differences, in every font handling; code page text keeps its bytes.
TEST(PdfFonts, CharactersOutsideTheCodePage) {
  // Forty letters that code page 1251 lacks: more than one font's free codes hold.
  QString Many;
  for (char16_t C = 0x0100; C < 0x0100 + 80; C += 2) Many += QChar(C);
  const QString Lines[] = {QStringLiteral("Электроды Ø3 мм"), QStringLiteral("Ø3 ½ ±0,1 «»"), Many,
                           QStringLiteral("Цена 5 € (опт)"), QStringLiteral("Ø ½ ≈ ∅ 😀")};
  for (TFontHandling Handling : {fhNoEmbedding, fhAutoEmbed, fhSubstitute}) {
    TDirectPdf D;
    D.F->SetFontHandling(Handling);
    int y = 100;
    for (const QString& L : Lines) D.F->TextOut(100, y += 100, D.With("Arial"), clWhite, taLeftJustify, L);
    D.F->TextOut(100, y += 100, D.With("Times New Roman", true), clWhite, taLeftJustify, Lines[0]);
    const QByteArray Doc = Save(D.Finish(), QStringLiteral("outside.pdf"));
    // Code page text keeps its bytes; Ø takes the first free code, 2.
    EXPECT_TRUE(
        Doc.contains("Tm (\xDD\xEB\xE5\xEA\xF2\xF0\xEE\xE4\xFB \x02"
                     "3 \xEC\xEC) Tj"))
        << Handling;
    EXPECT_TRUE(Doc.contains("Tm (\xD6\xE5\xED\xE0 5 \x88 \\(\xEE\xEF\xF2\\)) Tj")) << Handling;
    EXPECT_TRUE(Doc.contains(" 2 /Oslash") || Doc.contains("/Differences [ 2 /Oslash")) << Handling;
    // Arial regular, its companion and Times New Roman bold.
    EXPECT_EQ(D.F->ReportFonts()->Count(), 3) << Handling;
    int Exit = -1;
    const QString Check =
        RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), TempPath(QStringLiteral("outside.pdf"))}, &Exit);
    EXPECT_EQ(Exit, 0) << Handling << Check.toStdString();
    const QStringList Text =
        RunTool(QStringLiteral("pdftotext"),
                {QStringLiteral("-raw"), TempPath(QStringLiteral("outside.pdf")), QStringLiteral("-")})
            .split(u'\n', Qt::SkipEmptyParts);
    for (const QString& L : Lines)
      EXPECT_TRUE(Text.contains(L)) << Handling << ": " << L.toStdString() << "\n" << Text.join(u'\n').toStdString();
    EXPECT_EQ(Text.count(Lines[0]), 2) << Handling;
    const QString Fonts = RunTool(QStringLiteral("pdffonts"), {TempPath(QStringLiteral("outside.pdf"))}, &Exit);
    EXPECT_EQ(Exit, 0) << Fonts.toStdString();
    EXPECT_EQ(Fonts.count(Handling == fhSubstitute ? QStringLiteral("Type 1") : QStringLiteral("TrueType")), 3)
        << Fonts.toStdString();
  }
}

// Picture samples in ASCII85, against a decoder written here: 4,000 seeded byte strings of every length up to
// 60, runs of zero bytes among them, read back whole; a group of four zero bytes is the one letter 'z'.
TEST(PdfGraphics, Ascii85ReadsBackEveryByteString) {
  auto Decode = [](const QByteArray& Text, QByteArray& Out) {
    Out.clear();
    uint32_t V = 0;
    int n = 0;
    for (qsizetype i = 0; i < Text.size(); ++i) {
      const char C = Text[i];
      if (C == '\r' || C == '\n') continue;
      if (C == '~') return Text.mid(i) == "~>" && (n == 0 || n >= 2) ? n : -1;
      if (C == 'z') {
        if (n != 0) return -1;
        Out.append(4, '\0');
        continue;
      }
      if (C < '!' || C > 'u') return -1;
      V = V * 85 + uint32_t(C - '!');
      if (++n == 5) {
        for (int k = 3; k >= 0; --k) Out += char((V >> (8 * k)) & 0xFF);
        V = 0;
        n = 0;
      }
    }
    return -1;  // no end mark
  };
  auto DecodeAll = [&](const QByteArray& Text) {
    QByteArray Out;
    const int Tail = Decode(Text, Out);
    if (Tail < 0) return QByteArray("<bad>");
    if (Tail > 0) {  // a last group of Tail - 1 bytes, padded with 'u'
      QByteArray Last = Text.left(Text.lastIndexOf("~>")).right(Tail) + QByteArray(5 - Tail, 'u');
      QByteArray Bytes;
      Decode(Last + "~>", Bytes);
      Out += Bytes.left(Tail - 1);
    }
    return Out;
  };
  std::mt19937 G(7905);
  for (int Case = 0; Case < 4000; ++Case) {
    QByteArray Data(int(G() % 61), '\0');
    const bool Sparse = G() % 2;
    for (char& B : Data) B = Sparse && G() % 3 ? '\0' : char(G() % 256);
    const QByteArray Text = TQRPDFDocumentFilter::ASCII85Encode(Data);
    ASSERT_EQ(DecodeAll(Text), Data) << Case << ": " << Text.toStdString();
    int Groups = 0;
    for (qsizetype i = 0; i + 4 <= Data.size(); i += 4) Groups += Data.mid(i, 4) == QByteArray(4, '\0');
    ASSERT_EQ(Text.count('z'), Groups) << Case << ": " << Text.toStdString();
  }
}

TEST(PdfGraphics, ShapesAndImages) {
  auto Shape = [](TQRShapeType T, TBrushStyle B, TPenStyle P) {
    auto* S = new TQRShape(nullptr);
    S->SetShape(T);
    S->SetBounds(0, 0, 100, 40);
    S->Brush()->SetColor(clRed);
    S->Brush()->SetStyle(B);
    S->Pen()->SetStyle(P);
    S->Pen()->SetColor(clBlue);
    return std::unique_ptr<TQRShape>(S);
  };
  {
    TDirectPdf D;
    D.F->AcceptGraphic(96, 96, Shape(qrsRectangle, bsClear, psClear).get());
    const QByteArray Doc = D.Finish();
    EXPECT_TRUE(Doc.contains("<< /Length 6 >>\r\nstream\r\nBT\r\nET\r\n")) << "an invisible shape draws nothing";
  }
  {
    TDirectPdf D;
    D.F->AcceptGraphic(96, 96, Shape(qrsRoundRect, bsSolid, psSolid).get());
    D.F->AcceptGraphic(96, 196, Shape(qrsCircle, bsClear, psSolid).get());
    D.F->AcceptGraphic(96, 296, Shape(qrsHorLine, bsClear, psSolid).get());
    const QByteArray Doc = D.Finish();
    // Page height 841.89 pt; the box at (72, 72) pt, 75 x 30 pt: filled, then stroked on the same path.
    EXPECT_TRUE(
        Doc.contains("1.00 0.00 0.00 rg\r\n72 739 75 30 re f\r\n0.750000 w\r\n0.00 0.00 1.00 RG\r\n72 739 75 30 re s"))
        << Doc.toStdString();
    EXPECT_TRUE(Doc.contains("109.5 694.9 m\r\n"));
    EXPECT_EQ(Doc.count(" c\r\n") + Doc.count(" c s\r\n"), 4);
    EXPECT_TRUE(Doc.contains("72 604 m 147 604 l s"));
  }
  {
    // A white pixel, uncompressed: FF FF FF in ASCII85.
    TDirectPdf D;
    D.F->SetCompressionOn(false);
    TQRImage Img(nullptr);
    Img.SetBounds(0, 0, 1, 1);
    D.F->AcceptGraphic(0, 0, &Img);
    TQRImage Narrow(nullptr);
    Narrow.SetBounds(0, 0, 0, 10);
    D.F->AcceptGraphic(0, 0, &Narrow);
    const QByteArray Doc = D.Finish();
    EXPECT_TRUE(Doc.contains("/Filter [/ASCII85Decode]\r\nID\r\ns8W*~>\r\nEI\r\nQ")) << Doc.toStdString();
    EXPECT_EQ(Doc.count("BI\r\n"), 1);
  }
  {
    // Own resolution (Tag 999): the picture's 4 x 2 pixels, placed over the control's 40 x 20 pixels (30 x 15 pt).
    TDirectPdf D;
    TQRImage Img(nullptr);
    Img.SetBounds(0, 0, 40, 20);
    Img.SetTag(999);
    TBitmap Pic(4, 2);
    Img.Picture()->SetGraphic(&Pic);
    D.F->AcceptGraphic(96, 96, &Img);
    const QByteArray Doc = D.Finish();
    EXPECT_TRUE(Doc.contains("q 30 0 0 15 72 754 cm\r\nBI\r\n/Width 4\r\n/Height 2\r\n")) << Doc.toStdString();
    EXPECT_TRUE(Doc.contains("/Filter [/ASCII85Decode /LZWDecode]"));
  }
  {
    // A picture control of absurd size is sampled coarser and still fills its box.
    TDirectPdf D;
    TQRImage Img(nullptr);
    Img.SetBounds(0, 0, 20000, 20000);
    Img.SetStretch(true);
    TBitmap Pic(2, 2);
    Img.Picture()->SetGraphic(&Pic);
    D.F->AcceptGraphic(0, 0, &Img);
    const QByteArray Doc = D.Finish();
    EXPECT_TRUE(Doc.contains("q 15000 0 0 15000 0 -14158 cm\r\nBI\r\n/Width 2000\r\n/Height 2000\r\n"))
        << Doc.left(3000).toStdString();
  }
}

// ---- a report run -----------------------------------------------------------------------------------------

template <class T>
T* Put(TComponent* Owner, TQRCustomBand* Band, Extended Left, Extended Top, Extended Width, Extended Height) {
  return PutPrintable<T>(Owner, Band, MM, Left, Top, Width, Height);
}

struct TThreePageReport {
  std::unique_ptr<TComponent> Owner{new TComponent(nullptr)};
  TTestDataSet* DS;
  TVadidOro* R;

  TThreePageReport() {
    TComponent* O = Owner.get();
    DS = new TTestDataSet(O);
    DS->SetName(QStringLiteral("People"));
    DS->FieldDefs()->Add(QStringLiteral("name"), ftWideString, 40);
    DS->FieldDefs()->Add(QStringLiteral("qty"), ftInteger);
    DS->AddRow({Variant(QStringLiteral("Иванов Пётр")), Variant(12)});
    DS->AddRow({Variant(QStringLiteral("Сидорова Анна")), Variant(7)});
    DS->AddRow({Variant(QStringLiteral("Ёлкин Семён")), Variant(30)});
    DS->Open();
    R = new TVadidOro(O);
    R->SetDataSet(DS);
    R->SetShowProgress(false);
    R->SetReportTitle(QStringLiteral("Ведомость"));
    TQRBand* B = R->CreateBand(rbDetail);
    B->Size()->SetUnits(MM);
    B->Size()->SetHeight(200);
    auto* Title = Put<TQRLabel>(O, B, 10, 2, 120, 8);
    Title->SetCaption(QStringLiteral("Ведомость выпуска деталей"));
    Title->Font()->SetSize(14);
    Title->Font()->SetStyle(TFontStyles() << fsBold);
    auto* Name = Put<TQRDBText>(O, B, 10, 12, 100, 6);
    Name->SetDataSet(DS);
    Name->SetDataField(QStringLiteral("name"));
    // A table: two columns of three rows, each cell framed by a rectangle.
    const char* Cells[3][2] = {{"Деталь", "Кол-во"}, {"Вал ступенчатый", "12"}, {"Шестерня", "7"}};
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 2; ++c) {
        auto* Cell = Put<TQRShape>(O, B, 10 + c * 50, 25 + r * 8, 50, 8);
        Cell->Brush()->SetStyle(bsClear);
        auto* L = Put<TQRLabel>(O, B, 12 + c * 50, 26 + r * 8, 45, 6);
        L->SetCaption(QString::fromUtf8(Cells[r][c]));
      }
    auto* Rect = Put<TQRShape>(O, B, 130, 10, 40, 20);
    Rect->Brush()->SetColor(clRed);
    Rect->Pen()->SetWidth(1);
    auto* Circle = Put<TQRShape>(O, B, 130, 40, 30, 30);
    Circle->SetShape(qrsCircle);
    Circle->Brush()->SetColor(clBlue);
    Circle->Pen()->SetStyle(psClear);
    auto* Rule = Put<TQRShape>(O, B, 10, 60, 100, 2);
    Rule->SetShape(qrsHorLine);
    SetLimeFuchsiaPicture(Put<TQRImage>(O, B, 10, 100, 60, 30));
  }
};

// The box of the pixels near a colour (left, top, right, bottom), or all -1 when there are none.
QRect BoxOf(const QImage& I, QRgb Colour) {
  QRect Box;
  for (int y = 0; y < I.height(); ++y)
    for (int x = 0; x < I.width(); ++x) {
      const QRgb P = I.pixel(x, y);
      if (std::abs(qRed(P) - qRed(Colour)) < 40 && std::abs(qGreen(P) - qGreen(Colour)) < 40 &&
          std::abs(qBlue(P) - qBlue(Colour)) < 40)
        Box |= QRect(x, y, 1, 1);
    }
  return Box;
}

TEST(PdfReport, ThreePagesAsThePreviewShowsThem) {
  TThreePageReport T;
  T.R->Prepare();
  ASSERT_EQ(T.R->QRPrinter()->PageCount(), 3);
  // The preview's page 1 at 96 pixels per inch.
  std::unique_ptr<TMetafile> Page(T.R->QRPrinter()->GetPage(1));
  ASSERT_TRUE(Page);
  const QImage Preview = SavePagePng(Page.get(), TempPath(QStringLiteral("preview-1.png")));
  ASSERT_FALSE(Preview.isNull());

  struct TRun {
    TFontHandling Handling;
    const char* Name;
  } Runs[] = {{fhAutoEmbed, "embedded"}, {fhSubstitute, "substituted"}};
  for (const TRun& Run : Runs) {
    const QString Pdf = TempPath(QString::fromLatin1(Run.Name) + QStringLiteral(".pdf"));
    QFile::remove(Pdf);
    TQRPDFDocumentFilter F(Pdf);
    F.SetFontHandling(Run.Handling);
    T.R->ExportToFilter(&F);
    ASSERT_TRUE(QFile::exists(Pdf)) << Run.Name;
    int Exit = -1;
    const QString Check = RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), Pdf}, &Exit);
    EXPECT_EQ(Exit, 0) << Check.toStdString();
    EXPECT_TRUE(Check.contains(QStringLiteral("No syntax or stream encoding errors"))) << Check.toStdString();
    const QString Text = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), Pdf, QStringLiteral("-")});
    for (const char* W : {"Ведомость выпуска деталей", "Иванов Пётр", "Сидорова Анна", "Ёлкин Семён", "Вал ступенчатый",
                          "Шестерня", "Кол-во"})
      EXPECT_TRUE(Text.contains(QString::fromUtf8(W))) << Run.Name << ": " << W << "\n" << Text.toStdString();
    EXPECT_EQ(Text.count(u'\f'), 3);
    const QString Fonts = RunTool(QStringLiteral("pdffonts"), {Pdf});
    if (Run.Handling == fhAutoEmbed)
      EXPECT_TRUE(
          QRegularExpression(QStringLiteral("Arial\\S*\\s+TrueType\\s+.*\\s+yes\\s+no\\s+no")).match(Fonts).hasMatch())
          << Fonts.toStdString();
    else
      EXPECT_TRUE(
          QRegularExpression(QStringLiteral("Helvetica\\S*\\s+Type 1\\s+.*\\s+no\\s+no\\s+no")).match(Fonts).hasMatch())
          << Fonts.toStdString();
    // Shapes and the picture where the preview draws them.
    RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"), Pdf,
                                         TempPath(QString::fromLatin1(Run.Name))});
    const QImage Out(TempPath(QString::fromLatin1(Run.Name) + QStringLiteral("-1.png")));
    ASSERT_FALSE(Out.isNull());
    for (QRgb C : {qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 255, 0), qRgb(255, 0, 255)}) {
      const QRect A = BoxOf(Preview, C), B = BoxOf(Out, C);
      ASSERT_FALSE(A.isEmpty()) << std::hex << C;
      ASSERT_FALSE(B.isEmpty()) << Run.Name << " " << std::hex << C;
      EXPECT_LE(std::abs(A.left() - B.left()), 3) << std::hex << C;
      EXPECT_LE(std::abs(A.top() - B.top()), 3) << std::hex << C;
      EXPECT_LE(std::abs(A.right() - B.right()), 3) << std::hex << C;
      EXPECT_LE(std::abs(A.bottom() - B.bottom()), 3) << std::hex << C;
    }
  }
}

// Pages outside the printer settings' range give no PDF pages.
TEST(PdfReport, PageRange) {
  TThreePageReport T;
  T.R->PrinterSettings()->FirstPage = 2;
  T.R->PrinterSettings()->LastPage = 3;
  const QString Pdf = TempPath(QStringLiteral("range.pdf"));
  QFile::remove(Pdf);
  TQRPDFDocumentFilter F(Pdf);
  T.R->ExportToFilter(&F);
  const QString Text = RunTool(QStringLiteral("pdftotext"), {Pdf, QStringLiteral("-")});
  EXPECT_EQ(Text.count(u'\f'), 2) << Text.toStdString();
  EXPECT_FALSE(Text.contains(QStringLiteral("Иванов Пётр")));
  EXPECT_TRUE(Text.contains(QStringLiteral("Сидорова Анна")));
  EXPECT_TRUE(Text.contains(QStringLiteral("Ёлкин Семён")));
}

}  // namespace
