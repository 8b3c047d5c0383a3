// The page-document writer and loader: item start tags for texts, shapes and pictures; the prologue, DTD and
// header; numbers with a point under the Russian locale and read back with either separator; DTD defaults
// and white space as the loader sees them; a three-page report exported, validated by xmllint against its
// internal DTD, loaded back, and its pictures decoded by an independent LZW decoder; tokens replaced as text,
// and a document written to a stream that xmllint reads and that keeps every character.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QRegularExpression>

#include "report/core/LZW.h"
#include "tests/report/pagedoc/ZuzFixture.h"

using namespace zuz;

namespace {

// A filter in multi-page mode, driven without a report; Lines() are the document's lines so far.
struct TDirect {
  TQRXDocumentFilter F{String()};
  TFont Font;
  TDirect() {
    Font.SetName(QStringLiteral("Arial"));
    Font.SetSize(10);
    Font.SetColor(clBlack);
    F.Start(2100, 2970, &Font);
    F.NewPage();
  }
  QStringList Lines() const {
    QStringList L;
    for (Integer I = 0; I < F.finalDoc()->Count(); ++I) L << F.finalDoc()->Strings(I);
    return L;
  }
  QString Saved() {
    F.Finish();
    auto* M = static_cast<TMemoryStream*>(F.Stream());
    return QString::fromUtf8(static_cast<const char*>(M->Memory()), qsizetype(M->Size()));
  }
};

QString Line(const QStringList& L, const QString& Start) {
  for (const QString& S : L)
    if (S.startsWith(Start)) return S;
  return QString();
}

}  // namespace

TEST(ZuzWriter, TextItemsCarryPositionFontAndEscapedText) {
  TDirect D;
  CurrentControlName = QStringLiteral("QRLabel1");
  CurrentDetailNumber = 0;
  D.F.TextOut(250, 100, &D.Font, clWhite, taLeftJustify, QStringLiteral("A&B"));
  QStringList L = D.Lines();
  const QString Tag = Line(L, QStringLiteral("<Item Type=\"Text\""));
  EXPECT_EQ(Tag, QStringLiteral("<Item Type=\"Text\" LY=\"0\" Font=\"Arial\" X=\"25.00\" Y=\"10.00\" Height=\"10\" "
                                "Color=\"#000000\" FR=\"  0\" FW=\"normal\" Dec=\"none none \" CID=\"QRLabel1\" "
                                "DBR=\"0\" HA=\"L\" VA=\"T\" OX=\"0.00\" OY=\"0.00\" IW=\"0.00\" IH=\"0.00\">"));
  EXPECT_EQ(L[L.indexOf(Tag) + 1], QStringLiteral("A&amp;B"));
  EXPECT_EQ(L[L.indexOf(Tag) + 2], QStringLiteral("</Item>"));

  // A record's geometry travels with the text; a styled, rotated, coloured font; an empty text has no line.
  TFont F2;
  F2.SetName(QStringLiteral("Times New Roman"));
  F2.SetSize(12);
  F2.SetColor(TColor(0x3366CC));
  F2.SetStyle(TFontStyles() << fsBold << fsItalic << fsUnderline << fsStrikeOut);
  F2.SetOrientation(900);
  TExportInfoRec E;
  E.Xpos = 1234.5;
  E.Ypos = 99;
  E.Font = &F2;
  E.Text = QStringLiteral("<'\">");
  E.controlLeft = 1200;
  E.controlTop = 90;
  E.ControlWidth = 300;
  E.controlHeight = 50;
  E.VAlignment = 2;
  CurrentDetailNumber = 7;
  D.F.TextOutRec(E);
  E.Text.clear();
  D.F.TextOutRec(E);
  L = D.Lines();
  const int At = L.indexOf(QRegularExpression(QStringLiteral("<Item Type=\"Text\".*FR=\"900\".*")));
  ASSERT_GE(At, 0);
  EXPECT_TRUE(L[At].contains(QStringLiteral("X=\"123.45\" Y=\"9.90\" Height=\"12\" Color=\"#CC6633\"")))
      << L[At].toStdString();
  EXPECT_TRUE(L[At].contains(QStringLiteral("FW=\"Bold\" Dec=\"Italic Underline Strike\" CID=\"QRLabel1\" DBR=\"7\" "
                                            "HA=\"L\" VA=\"B\" OX=\"120.00\" OY=\"9.00\" IW=\"300.00\" IH=\"50.00\"")))
      << L[At].toStdString();
  EXPECT_EQ(L[At + 1], QStringLiteral("&lt;&apos;&quot;&gt;"));
  EXPECT_TRUE(L.last().startsWith(QStringLiteral("</Item>")));
  EXPECT_TRUE(L[L.size() - 2].startsWith(QStringLiteral("<Item Type=\"Text\"")));
}

TEST(ZuzWriter, ShapesPicturesAndBands) {
  TDirect D;
  struct TCase {
    TQRShapeType Shape;
    TBrushStyle Brush;
    TPenStyle Pen;
    Integer W, H;
    const char* Expect;
  } Cases[] = {
      {qrsRectangle, bsSolid, psClear, 96, 48, "LY=\"2\" X=\"25.40\" Y=\"25.40\" LW=\"0.26\" SP=\"0\" Width=\"25.40\" "
                                               "Height=\"12.70\" Color=\"#0000FF\" BC=\"#FF0000\" FT=\"Fill\""},
      {qrsCircle, bsClear, psSolid, 96, 48, "LY=\"1\" X=\"25.40\" Y=\"25.40\" LW=\"0.26\" SP=\"1\""},
      {qrsRectangle, bsSolid, psSolid, 96, 48, "LY=\"2\" X=\"25.40\" Y=\"25.40\" LW=\"0.26\" SP=\"0\""},
      {qrsHorLine, bsSolid, psSolid, 96, 1, "LY=\"1\" X=\"25.40\" Y=\"25.40\" LW=\"0.26\" SP=\"2\" Width=\"25.40\" "
                                            "Height=\"0.50\""},
      {qrsVertLine, bsSolid, psSolid, 1, 96, "SP=\"3\" Width=\"0.50\" Height=\"25.40\""},
      {qrsRoundRect, bsSolid, psSolid, 96, 48, "LY=\"1\" X=\"25.40\" Y=\"25.40\" LW=\"0.26\" SP=\"6\""},
  };
  for (const TCase& C : Cases) {
    TQRShape S(nullptr);
    S.SetName(QStringLiteral("Shape"));
    S.SetShape(C.Shape);
    S.SetBounds(0, 0, C.W, C.H);
    S.Brush()->SetColor(clRed);
    S.Brush()->SetStyle(C.Brush);
    S.Pen()->SetColor(clBlue);
    S.Pen()->SetStyle(C.Pen);
    D.F.AcceptGraphic(96, 96, &S);
    const QString Tag = D.Lines()[D.Lines().size() - 2];
    EXPECT_TRUE(Tag.contains(QString::fromLatin1(C.Expect))) << C.Expect << " in " << Tag.toStdString();
    if (C.Brush == bsSolid && C.Pen == psSolid && C.Shape == qrsRectangle) {
      EXPECT_TRUE(Tag.contains(QStringLiteral("FT=\"SF\""))) << Tag.toStdString();
    }
  }

  // A 100 x 50 picture: scale 0.265 mm a pixel, LZW-coded hexadecimal lines of at most 4096 digits.
  TQRImage I(nullptr);
  I.SetName(QStringLiteral("Img"));
  I.SetBounds(0, 0, 100, 50);
  TBitmap Pic(100, 50);
  Pic.Canvas()->Brush()->SetColor(clRed);
  Pic.Canvas()->FillRect(TRect(0, 0, 100, 50));
  I.Picture()->SetGraphic(&Pic);
  const Integer Before = D.F.finalDoc()->Count();
  D.F.AcceptGraphic(0, 0, &I);
  QStringList L = D.Lines().mid(Before);
  EXPECT_TRUE(L[0].startsWith(QStringLiteral("<Item Type=\"Image\" X=\"0.00\" Y=\"0.00\" Width=\"100\" Height=\"50\" "
                                             "LY=\"1\" XS=\" 0.265\" YS=\" 0.265\" Cmp=\"lzw\" CID=\"Img\" DBR=\"")))
      << L[0].toStdString();
  QByteArray Hex;
  for (int K = 1; K + 1 < L.size(); ++K) {
    EXPECT_LE(L[K].size(), 4096);
    Hex += L[K].toLatin1();
  }
  EXPECT_EQ(L.last(), QStringLiteral("</Item>"));
  TBytesStream Coded(TBytes(QByteArray::fromHex(Hex)));
  TBytesStream Plain;
  LZWDecode(&Coded, &Plain);
  EXPECT_EQ(QByteArray(Plain.Bytes().constData(), 2), QByteArray("BM"));

  // No picture data when asked not to; a picture by reference.
  D.F.SetDoImages(false);
  D.F.AcceptGraphic(0, 0, &I);
  EXPECT_EQ(D.Lines().last(), QStringLiteral("</Item>"));
  EXPECT_TRUE(D.Lines()[D.Lines().size() - 2].startsWith(QStringLiteral("<Item Type=\"Image\"")));
  D.F.OnImageURLNeeded = [](TObject*, TControl*, String& URL, bool& ByRef) {
    URL = QStringLiteral("pics/a.bmp");
    ByRef = true;
  };
  D.F.AcceptGraphic(0, 0, &I);
  EXPECT_TRUE(D.Lines()[D.Lines().size() - 2].endsWith(QStringLiteral("Cmp=\"lzw\" ImageFile=\"pics/a.bmp\">")));

  // A band: millimetres for X and its bottom edge, pixels for its size.
  TQRBand B(nullptr);
  B.SetName(QStringLiteral("Band1"));
  B.SetBounds(0, 0, 200, 40);
  D.F.AcceptBand(&B, 96, 96, 0);
  EXPECT_EQ(D.Lines().last(), QStringLiteral("<Item Type=\"Band\" X=\"25.40\" Y=\"35.98\" Width=\"200\" Height=\"40\" "
                                             "LY=\"1\" XS=\" 1.000\" YS=\" 1.000\" Cmp=\"none\" CID=\"Band1\" "
                                             "DBR=\"7\"></Item>\r\n"));
}

TEST(ZuzWriter, PrologueHeaderAndEmptyDocuments) {
  {
    // No page at all: a well-formed document of its header. Made in memory, it stays for the caller when the
    // filter closes its stream, whatever was asked of the stream before.
    TQRXDocumentFilter F{String()};
    F.SetFreeStream(true);
    F.Start(999, 2970, nullptr);
    F.Finish();
    F.CloseStream();
    ASSERT_NE(F.Stream(), nullptr);
    auto* M = static_cast<TMemoryStream*>(F.Stream());
    const QByteArray B(static_cast<const char*>(M->Memory()), qsizetype(M->Size()));
    EXPECT_TRUE(B.startsWith("\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<?xml-stylesheet type=\"text/xsl\" "
                             "href=\"QXDStylesheet.xsl\"?>\r\n<!DOCTYPE QXDocument [\r\n"));
    EXPECT_TRUE(B.contains("<Header Pagewidth=\" 99.90\" Pageheight=\"297.00\" PaperName=\"A4\" Units=\"mm\">\r\n"
                           "   <Title></Title>\r\n"));
    EXPECT_TRUE(B.contains("   <Creator>ZUZDocumentFilter</Creator>"));
    EXPECT_TRUE(B.endsWith("</Header>\r\n\r\n</QXDocument>\r\n")) << B.right(80).toStdString();
    TQRXDocument D(nullptr);
    D.LoadFromStream(M);
    EXPECT_TRUE(D.DocumentLoaded()) << D.LoadError().toStdString();
    EXPECT_EQ(D.Pagecount(), 0);
    EXPECT_DOUBLE_EQ(D.Pagewidth(), 99.9);
  }
  TQRXDocumentFilter F;
  F.XLStyleURL = QStringLiteral(" my.xsl ");
  TStringList L;
  F.NewDocument(&L, QStringLiteral("Letter"), QStringLiteral("Landscape"), 297, 210);
  EXPECT_EQ(L.Strings(1), QStringLiteral("<?xml-stylesheet type=\"text/xsl\" href=\" my.xsl \"?>"));
  EXPECT_TRUE(L.Text().contains(QStringLiteral("<Header Pagewidth=\"210.00\" Pageheight=\"297.00\" PaperName=\"A4\"")));
  EXPECT_EQ(L.Strings(L.Count() - 2), QStringLiteral("</Header>"));
  EXPECT_EQ(L.Strings(L.Count() - 1), QStringLiteral("</QXDocument>"));
  TQRXDocument D(nullptr);
  D.InitialiseDoc(QStringLiteral("T"), String(), String(), QStringLiteral("portrait"), 297, 210);
  EXPECT_TRUE(D.DocumentLoaded());
  EXPECT_EQ(D.Pagecount(), 0);
  EXPECT_FALSE(D.GetPage(0).Assigned());
}

// The loader sees the attribute defaults of the internal DTD and no white space between elements; numbers
// read with a point or a comma.
TEST(ZuzLoader, DtdDefaultsWhiteSpaceAndNumbers) {
  TQRXDocumentFilter F;
  TStringList Head;
  F.LoadDTD(&Head);
  const QString Full = Head.Text() + QStringLiteral(
                                         "<QXDocument>\r\n<Header Pagewidth=\"210.00\" Pageheight=\"297.00\" "
                                         "PaperName=\"A4\" Units=\"mm\">\r\n   <Orientation>PORTRAIT</Orientation>\r\n"
                                         "</Header>\r\n<Page Number=\"1\">\r\n<Item Type=\"Text\" LY=\"0\" "
                                         "Font=\"Arial\" X=\"0\" Y=\"0\" Height=\"12\" Color=\"#000000\" FR=\"0\" "
                                         "FW=\"Normal\" Dec=\"None\" CID=\"000000\" DBR=\"0\">\r\n  Итого\r\n</Item>\r\n"
                                         "</Page>\r\n</QXDocument>\r\n");
  QString Short = Full;
  for (const char* A : {" LY=\"0\"", " Font=\"Arial\"", " X=\"0\"", " Height=\"12\"", " Color=\"#000000\"", " FR=\"0\"",
                        " FW=\"Normal\"", " Dec=\"None\"", " CID=\"000000\"", " DBR=\"0\"", " Pagewidth=\"210.00\""})
    Short.replace(QString::fromLatin1(A), QString());
  ASSERT_NE(Short, Full);
  TQRXDocument A(nullptr), B(nullptr);
  ASSERT_TRUE(A.LoadFromText(Full)) << A.LoadError().toStdString();
  ASSERT_TRUE(B.LoadFromText(Short)) << B.LoadError().toStdString();
  EXPECT_EQ(A.Pagewidth(), B.Pagewidth());
  EXPECT_EQ(B.OrientationCode(), 0);
  const QDomElement IA = A.GetPage(0).Handle().firstChildElement(), IB = B.GetPage(0).Handle().firstChildElement();
  ASSERT_FALSE(IB.isNull());
  const QDomNamedNodeMap MA = IA.attributes();
  for (int K = 0; K < MA.count(); ++K) {
    const QString N = MA.item(K).nodeName();
    EXPECT_EQ(IA.attribute(N), IB.attribute(N)) << N.toStdString();
  }
  EXPECT_EQ(A.GetPage(0).childNodes().length(), 1) << "white space between elements is dropped";
  EXPECT_EQ(TXMLDOMNode(IB).text(), QStringLiteral("  Итого"));

  // Without the DTD a missing page width is an error, and so is a text that is not a document.
  QString NoDtd = Short.mid(Short.indexOf(QStringLiteral("<QXDocument>")));
  TQRXDocument C(nullptr);
  EXPECT_FALSE(C.LoadFromText(NoDtd));
  EXPECT_EQ(C.LoadError(), QStringLiteral("page width missing"));
  TMemoryStream Refused;
  C.SaveToStream(&Refused);
  EXPECT_EQ(Refused.Size(), 0) << "a refused document writes nothing";
  EXPECT_FALSE(C.LoadFromText(Full.left(Full.size() / 2)));
  EXPECT_FALSE(C.LoadError().isEmpty());
  EXPECT_FALSE(C.DocumentLoaded());

  // Numbers with either separator; landscape from any other orientation text.
  QString Comma = Full;
  Comma.replace(QStringLiteral("Pagewidth=\"210.00\""), QStringLiteral("Pagewidth=\"148,50\""));
  Comma.replace(QStringLiteral("PORTRAIT"), QStringLiteral("Landscape"));
  ASSERT_TRUE(C.LoadFromText(Comma));
  EXPECT_TRUE(C.LoadError().isEmpty()) << "the error of the load before is gone";
  EXPECT_DOUBLE_EQ(C.Pagewidth(), 148.5);
  EXPECT_EQ(C.OrientationCode(), 1);
  // Written to a stream and read back: the same header and page.
  TMemoryStream Written;
  C.SaveToStream(&Written);
  TQRXDocument Back(nullptr);
  Back.LoadFromStream(&Written);
  ASSERT_TRUE(Back.DocumentLoaded()) << Back.LoadError().toStdString();
  EXPECT_DOUBLE_EQ(Back.Pagewidth(), 148.5);
  EXPECT_EQ(Back.OrientationCode(), 1);
  EXPECT_EQ(Back.GetPage(0).text(), C.GetPage(0).text());
  Extended V = 0;
  for (const char* S : {"1.25", "1,25", " 1.25"}) {
    EXPECT_TRUE(ZUZReadNumber(QString::fromLatin1(S), V));
    EXPECT_DOUBLE_EQ(V, 1.25);
  }
  EXPECT_FALSE(ZUZReadNumber(QStringLiteral("abc"), V));
}

TEST(ZuzLoader, HexAndRunLengthDecoding) {
  EXPECT_EQ(ZUZHexDecode(QStringLiteral("41 42\r\n4x3")), QByteArray("AB\x43", 3).left(2) + QByteArray(1, '\x43'));
  EXPECT_EQ(ZUZHexDecode(QStringLiteral("4a4")), QByteArray("\x44", 1)) << "lower-case digits do not count";
  EXPECT_EQ(ZUZHexDecode(QStringLiteral("414")), QByteArray("\x41\x40", 2)) << "a lone digit pairs with zero";
  EXPECT_EQ(ZUZRunLengthDecode(QByteArray::fromHex("02414243FE44")), QByteArray::fromHex("414243444444"));
  EXPECT_EQ(ZUZRunLengthDecode(QByteArray::fromHex("8041")).size(), 129);
  EXPECT_EQ(ZUZRunLengthDecode(QByteArray::fromHex("0541")), QByteArray("A")) << "a short run ends the data";
}

// The three-page report as a document: valid against its DTD, loaded back page for page, pictures that an
// independent decoder turns into bitmaps of the right size; bands as the loader reads them.
TEST(ZuzExport, ThreePageReportValidatesAndLoadsBack) {
  TThreePageReport T;
  const QString Dir = TempDir(QStringLiteral("export"));
  const QString File = Dir + QStringLiteral("/report.zuz");
  // Nothing in the engine hands bands over; a report may do so itself once a band is on its page.
  T.Detail->AfterPrint = [&T](TQRCustomBand* B, bool) {
    if (T.R->Exporting() && T.R->ExportFilter()) T.R->ExportFilter()->AcceptBand(B, 38, 38, 0);
  };
  // Numbers with a point although the process formats with a comma.
  ASSERT_EQ(FormatSettings.DecimalSeparator, u',');
  T.Export(File);
  T.Export(Dir + QStringLiteral("/plain.zuz"), false);
  int Exit = -1;
  const QString Lint =
      RunTool(QStringLiteral("xmllint"), {QStringLiteral("--valid"), QStringLiteral("--noout"), File}, &Exit);
  EXPECT_EQ(Exit, 0) << Lint.toStdString();
  TQRXDocument D(nullptr);
  D.LoadFromFile(File);
  ASSERT_TRUE(D.DocumentLoaded()) << D.LoadError().toStdString();
  EXPECT_EQ(D.Pagecount(), 3);
  EXPECT_EQ(D.CurrentFile, File);
  EXPECT_NEAR(D.Pagewidth(), 210, 0.01);
  // Page 3 holds its record's name, the rotated text and nine shapes; item attributes as written.
  const TXMLDOMNode P3 = D.GetPage(2);
  QMap<QString, QDomElement> ById;
  for (QDomElement E = P3.Handle().firstChildElement(); !E.isNull(); E = E.nextSiblingElement())
    ById.insert(E.attribute(QStringLiteral("CID")), E);
  ASSERT_TRUE(ById.contains(QStringLiteral("NameText")));
  EXPECT_EQ(TXMLDOMNode(ById[QStringLiteral("NameText")]).text(), QStringLiteral("Ёлкин Семён итого"));
  EXPECT_EQ(ById[QStringLiteral("NameText")].attribute(QStringLiteral("DBR")), QStringLiteral("2"));
  EXPECT_EQ(ById[QStringLiteral("Rotated")].attribute(QStringLiteral("FR")), QStringLiteral("900"));
  EXPECT_EQ(ById[QStringLiteral("Title")].attribute(QStringLiteral("FW")), QStringLiteral("Bold"));
  EXPECT_EQ(ById[QStringLiteral("RightText")].attribute(QStringLiteral("HA")), QStringLiteral("R"));
  EXPECT_EQ(TXMLDOMNode(ById[QStringLiteral("Title")]).text(), QStringLiteral("Ведомость выпуска & <b>x</b>"));
  for (int K = 0; K < 9; ++K) EXPECT_TRUE(ById.contains(QStringLiteral("Shape%1").arg(K))) << K;
  ASSERT_TRUE(ById.contains(QStringLiteral("DetailBand1")));
  EXPECT_EQ(ById[QStringLiteral("DetailBand1")].attribute(QStringLiteral("Type")), QStringLiteral("Band"));
  EXPECT_EQ(ById[QStringLiteral("Shape0")].attribute(QStringLiteral("X")), QStringLiteral("20.11"));

  // Every picture, compressed or not, decodes (pdfminer's LZW decoder) to a BMP of the item's pixel size.
  for (const QString& Name : {QStringLiteral("report.zuz"), QStringLiteral("plain.zuz")}) {
    const QString Script = QStringLiteral(
        "import sys, io, xml.dom.minidom\n"
        "from pdfminer.lzw import lzwdecode\n"
        "from PIL import Image\n"
        "d = xml.dom.minidom.parse(sys.argv[1])\n"
        "n = 0\n"
        "for it in d.getElementsByTagName('Item'):\n"
        "  if it.getAttribute('Type') != 'Image': continue\n"
        "  data = bytes.fromhex(''.join(c.data for c in it.childNodes).replace('\\r','').replace('\\n',''))\n"
        "  if it.getAttribute('Cmp') == 'lzw': data = lzwdecode(data)\n"
        "  im = Image.open(io.BytesIO(data))\n"
        "  assert im.format == 'BMP', im.format\n"
        "  assert im.size == (int(it.getAttribute('Width')), int(it.getAttribute('Height'))), im.size\n"
        "  n += 1\n"
        "print('pictures', n)\n");
    const QString Out = RunTool(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), Script, Dir + u'/' + Name}, &Exit);
    EXPECT_EQ(Exit, 0) << Out.toStdString();
    EXPECT_TRUE(Out.contains(QStringLiteral("pictures 6"))) << Out.toStdString();
  }
}

TEST(ZuzDocument, TokensPagesAndSaving) {
  TThreePageReport T;
  auto* Footer = Put<TQRLabel>(T.Owner.get(), T.Detail, 10, 180, 60, 6, "Footer");
  Footer->SetCaption(QStringLiteral("Page #p of #c"));
  const QString Dir = TempDir(QStringLiteral("tokens"));
  TQRXDocument D(nullptr);
  D.SaveReportAsXML(T.R, Dir + QStringLiteral("/saved.zuz"));
  ASSERT_TRUE(D.DocumentLoaded());
  D.ReNumberpages(QStringLiteral("#p"), QStringLiteral("#c"));
  ASSERT_TRUE(D.DocumentLoaded()) << D.LoadError().toStdString();
  D.MakeTextIndex();
  TStringList Hits;
  D.FindText(QStringLiteral("Page 2 of 3"), true, &Hits);
  ASSERT_EQ(Hits.Count(), 1);
  EXPECT_EQ(static_cast<TPageItem*>(Hits.Objects(0))->DBRecord, 1);
  D.ReplaceToken(QStringLiteral("Page 2"), QStringLiteral("Лист 2"));
  D.MakeTextIndex();
  Hits.Clear();
  D.FindText(QStringLiteral("лист 2 OF 3"), false, &Hits);
  EXPECT_EQ(Hits.Count(), 1);
  // A replacement is a text, markup characters and all; a token that meets the markup itself leaves the
  // document as it was, with the reason in LoadError.
  D.ReplaceToken(QStringLiteral("Лист 2 of"), QStringLiteral("Лист 2 <из> & \"of\""));
  ASSERT_TRUE(D.DocumentLoaded()) << D.LoadError().toStdString();
  EXPECT_EQ(D.Pagecount(), 3);
  D.MakeTextIndex();
  Hits.Clear();
  D.FindText(QStringLiteral("Лист 2 <из> & \"of\" 3"), true, &Hits);
  EXPECT_EQ(Hits.Count(), 1);
  D.ReplaceToken(QStringLiteral("Item"), String());
  EXPECT_TRUE(D.DocumentLoaded());
  EXPECT_EQ(D.Pagecount(), 3);
  EXPECT_FALSE(D.LoadError().isEmpty());
  D.ReNumberpages(QStringLiteral("Page"), String());
  EXPECT_TRUE(D.DocumentLoaded());
  EXPECT_EQ(D.Pagecount(), 3);
  EXPECT_FALSE(D.LoadError().isEmpty());
  D.MakeTextIndex();
  Hits.Clear();
  D.FindText(QStringLiteral("Лист 2 <из>"), true, &Hits);
  EXPECT_EQ(Hits.Count(), 1);
  // Saved and loaded again: the same pages.
  D.SaveToFile(Dir + QStringLiteral("/again.zuz"));
  TQRXDocument E(nullptr);
  E.LoadFromFile(Dir + QStringLiteral("/again.zuz"));
  EXPECT_TRUE(E.DocumentLoaded()) << E.LoadError().toStdString();
  EXPECT_EQ(E.Pagecount(), 3);
  // Appending a page copies it.
  E.AddPage(E.GetPage(0));
  EXPECT_EQ(E.Pagecount(), 4);
  EXPECT_THROW(E.SetVadidoro(nullptr), Exception);
}

TEST(ZuzSearch, IndexAndMatchCase) {
  TQRXDocumentFilter F;
  TStringList L;
  F.NewDocument(&L, String(), String(), 297, 210);
  L.Delete(L.Count() - 1);
  const char* Texts[] = {"Total", "TOTAL", "Subtotal", "sum"};
  for (int P = 0; P < 2; ++P) {
    L.Add(QStringLiteral("<Page Number=\"%1\">").arg(P + 1));
    for (const char* T : Texts)
      L.Add(QStringLiteral("<Item Type=\"Text\" LY=\"0\" X=\"10\" Y=\"20\">%1</Item>").arg(QString::fromLatin1(T)));
    L.Add(QStringLiteral("<Item Type=\"Graphic\" LY=\"1\">total</Item></Page>"));
  }
  L.Add(QStringLiteral("</QXDocument>"));
  TQRXDocument D(nullptr);
  ASSERT_TRUE(D.LoadFromText(L.Text())) << D.LoadError().toStdString();
  D.MakeTextIndex();
  ASSERT_EQ(D.TextIndex()->Count(), 8);
  struct {
    const char* Find;
    bool Case;
    int Hits;
  } Cases[] = {{"total", false, 6}, {"total", true, 2}, {"TOTAL", true, 2}, {"", false, 0}, {"none", false, 0}};
  for (const auto& C : Cases) {
    TStringList R;
    D.FindText(QString::fromLatin1(C.Find), C.Case, &R);
    EXPECT_EQ(R.Count(), C.Hits) << C.Find << " " << C.Case;
  }
  TStringList R;
  D.FindText(QStringLiteral("sum"), false, &R);
  ASSERT_EQ(R.Count(), 2);
  EXPECT_EQ(static_cast<TPageItem*>(R.Objects(1))->DBRecord, 1);
  EXPECT_EQ(static_cast<TPageItem*>(R.Objects(1))->xpos, 38);
  EXPECT_EQ(static_cast<TPageItem*>(R.Objects(1))->ypos, 76);
}

// A document written to a stream keeps every character of its texts and is XML that another reader takes
// (xmllint); a stream of an older writer, in the ANSI code page without a byte-order mark, still reads.
TEST(ZuzDocument, StreamKeepsEveryCharacterAndOlderAnsiStreamsRead) {
  TQRXDocumentFilter F;
  TStringList L;
  F.NewDocument(&L, String(), String(), 297, 210);
  L.Delete(L.Count() - 1);
  const QString Text = QStringLiteral("Итого 5 ₽ № 7 &amp; ü");
  L.Add(QStringLiteral("<Page Number=\"1\"><Item Type=\"Text\" LY=\"0\" X=\"10\" Y=\"20\">%1</Item></Page>").arg(Text));
  L.Add(QStringLiteral("</QXDocument>"));
  TQRXDocument D(nullptr);
  ASSERT_TRUE(D.LoadFromText(L.Text())) << D.LoadError().toStdString();
  const QString Shown = D.GetPage(0).text();
  ASSERT_EQ(Shown, QStringLiteral("Итого 5 ₽ № 7 & ü"));
  TMemoryStream S;
  D.SaveToStream(&S);
  const QByteArray B(static_cast<const char*>(S.Memory()), qsizetype(S.Size()));
  const QString File = TempDir(QStringLiteral("stream")) + QStringLiteral("/doc.xml");
  QFile Out(File);
  ASSERT_TRUE(Out.open(QIODevice::WriteOnly));
  Out.write(B);
  Out.close();
  int Exit = -1;
  const QString Lint = RunTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), File}, &Exit);
  EXPECT_EQ(Exit, 0) << Lint.toStdString();
  TQRXDocument Back(nullptr);
  Back.LoadFromStream(&S);
  ASSERT_TRUE(Back.DocumentLoaded()) << Back.LoadError().toStdString();
  EXPECT_EQ(Back.GetPage(0).text(), Shown);

  // The older writer's text: no DTD, and only characters its code page has.
  QString OldText = L.Text().mid(L.Text().indexOf(QStringLiteral("<QXDocument>")));
  OldText.replace(QStringLiteral(" ₽"), QString()).replace(QStringLiteral(" ü"), QString());
  TStringList Old;
  Old.SetText(OldText);
  std::unique_ptr<TEncoding> Ansi(TEncoding::GetEncoding(1251));
  TMemoryStream OldStream;
  Old.SaveToStream(&OldStream, Ansi.get());
  TQRXDocument FromOld(nullptr);
  FromOld.LoadFromStream(&OldStream);
  ASSERT_TRUE(FromOld.DocumentLoaded()) << FromOld.LoadError().toStdString();
  EXPECT_EQ(FromOld.GetPage(0).text(), QStringLiteral("Итого 5 № 7 &"));
}
