// Drawing page documents: page size and frame, positions and zoom, layers, shapes, pictures, the search frame,
// hit tests, thumbnails, metafiles and bitmaps; printing a page range into a PDF file; the PDF and HTML
// conversions checked by qpdf, pdftotext and a headless browser. PNGs of the pages land in the temporary
// folder beside the standard preview's picture of the same report, for looking at.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QRegularExpression>

#include "framework/graphics/Metafile.h"
#include "framework/printers/Printers.h"
#include "tests/common/PagePicture.h"
#include "tests/report/pagedoc/ZuzFixture.h"

using namespace zuz;

namespace {

// A one-page A4 document of the given items.
QString OnePage(const QString& Items) {
  TQRXDocumentFilter F;
  TStringList L;
  F.NewDocument(&L, String(), String(), 297, 210);
  L.Delete(L.Count() - 1);
  L.Add(QStringLiteral("<Page Number=\"1\">"));
  L.Add(Items);
  L.Add(QStringLiteral("</Page>"));
  L.Add(QStringLiteral("</QXDocument>"));
  return L.Text();
}

QImage Shown(TImage& I) {
  auto* B = dynamic_cast<TBitmap*>(I.Picture()->Graphic());
  return B ? B->ToImage().convertToFormat(QImage::Format_RGB32) : QImage();
}

// The box of the pixels near a colour.
QRect BoxOf(const QImage& I, QRgb C, const QRect& Within = QRect()) {
  QRect Box;
  const QRect R = Within.isNull() ? I.rect() : Within & I.rect();
  for (int y = R.top(); y <= R.bottom(); ++y)
    for (int x = R.left(); x <= R.right(); ++x) {
      const QRgb P = I.pixel(x, y);
      if (std::abs(qRed(P) - qRed(C)) < 60 && std::abs(qGreen(P) - qGreen(C)) < 60 &&
          std::abs(qBlue(P) - qBlue(C)) < 60)
        Box |= QRect(x, y, 1, 1);
    }
  return Box;
}

// A bitmap file of W x H pixels in one colour, as hexadecimal text.
QString HexBitmap(int W, int H, TColor C) {
  TBitmap B(W, H);
  B.Canvas()->Brush()->SetColor(C);
  B.Canvas()->FillRect(TRect(0, 0, W, H));
  TMemoryStream S;
  B.SaveToStream(&S);
  return QString::fromLatin1(QByteArray(static_cast<const char*>(S.Memory()), qsizetype(S.Size())).toHex().toUpper());
}

}  // namespace

TEST(ZuzRender, PageFramePositionsZoomAndLayers) {
  TQRXDocument D(nullptr);
  TImage Img(nullptr);
  D.SetImageControl(&Img);
  ASSERT_TRUE(D.LoadFromText(OnePage(QStringLiteral(
      // In file order the text comes first; layers put the rectangle under the line under the text.
      "<Item Type=\"Text\" LY=\"0\" Font=\"Arial\" X=\"25.00\" Y=\"10.00\" Height=\"20\" Color=\"#000000\" "
      "CID=\"Lbl\" DBR=\"4\">MMMM</Item>"
      "<Item Type=\"Graphic\" LY=\"1\" X=\"20\" Y=\"14\" Width=\"40\" Height=\"0.5\" SP=\"2\" LW=\"1\" "
      "Color=\"#0000FF\" CID=\"Line\"/>"
      "<Item Type=\"Graphic\" LY=\"2\" X=\"20\" Y=\"8\" Width=\"40\" Height=\"12\" SP=\"0\" LW=\"0.3\" "
      "Color=\"#FF0000\" BC=\"#FF0000\" FT=\"Fill\" CID=\"Box\"/>"))));
  D.RenderPage(0);
  QImage I = Shown(Img);
  ASSERT_EQ(I.size(), QSize(794, 1123));
  EXPECT_EQ(I.pixel(0, 0), qRgb(0, 0, 0));
  EXPECT_EQ(I.pixel(793, 600), qRgb(0, 0, 0));
  EXPECT_EQ(I.pixel(400, 600), qRgb(255, 255, 255));
  // The text's ink starts a little inside its cell at (94, 38); it lies over the line, the line over the box.
  const QRect Text = BoxOf(I, qRgb(0, 0, 0), QRect(10, 10, 700, 200));
  EXPECT_GE(Text.left(), 94);
  EXPECT_LE(Text.left(), 98);
  EXPECT_GE(Text.top(), 38);
  EXPECT_LE(Text.top(), 48);
  const QRect Line = BoxOf(I, qRgb(0, 0, 255));
  EXPECT_NEAR(Line.left(), 76, 3) << "a 4-pixel pen's line end";
  EXPECT_NEAR(Line.top(), 53, 2);
  EXPECT_EQ(BoxOf(I, qRgb(255, 0, 0)).topLeft(), QPoint(76, 30));
  // Where text and line cross, the text wins; where line and box cross, the line.
  bool TextOverLine = false;
  for (int x = Text.left(); x <= Text.right(); ++x)
    if (qBlue(I.pixel(x, Line.top())) < 60 && qRed(I.pixel(x, Line.top())) < 60) TextOverLine = true;
  EXPECT_TRUE(TextOverLine);
  EXPECT_EQ(I.pixel(78, Line.top()), qRgb(0, 0, 255));
  // The hit list: the text's cell, strictly inside.
  String ID, Txt;
  Integer Rec = -1;
  D.GetControlFromPosition(95, 40, ID, Rec, Txt);
  EXPECT_EQ(ID, QStringLiteral("Lbl"));
  EXPECT_EQ(Rec, 4);
  EXPECT_EQ(Txt, QStringLiteral("MMMM"));
  D.GetControlFromPosition(94, 40, ID, Rec, Txt);
  EXPECT_NE(ID, QStringLiteral("Lbl")) << "the left edge is not inside";
  D.GetControlFromPosition(700, 900, ID, Rec, Txt);
  EXPECT_TRUE(ID.isEmpty());
  // Below the line, in the box only: the box, whichever place it has in the page's list.
  D.GetControlFromPosition(200, 70, ID, Rec, Txt);
  EXPECT_EQ(ID, QStringLiteral("Box"));

  // Zoom 200: twice the page, the text at twice its place.
  D.SetZoomFactor(200);
  I = Shown(Img);
  EXPECT_EQ(I.size(), QSize(1588, 2246));
  const QRect Text2 = BoxOf(I, qRgb(0, 0, 0), QRect(20, 20, 1400, 400));
  EXPECT_NEAR(Text2.left(), 189, 6);
  EXPECT_NEAR(Text2.width(), 2 * Text.width(), 6);
  EXPECT_EQ(BoxOf(I, qRgb(255, 0, 0)).topLeft(), QPoint(151, 60));
}

// Vector items: pixel commands at the zoom, pens, brushes and text; no hit items.
TEST(ZuzRender, VectorCommands) {
  TQRXDocument D(nullptr);
  TImage Img(nullptr);
  D.SetImageControl(&Img);
  ASSERT_TRUE(D.LoadFromText(OnePage(QStringLiteral(
      "<Item Type=\"Vector\" LY=\"0\"> 5?255!9?3!1?100?100!2?300?100!6?16711680!8?0!4?100?200?200?300!"
      "133?x!8?1!12?20!10?400?400?Вектор</Item>"))));
  D.SetZoomFactor(200);
  const QImage I = Shown(Img);
  const QRect Line = BoxOf(I, qRgb(255, 0, 0));
  EXPECT_NEAR(Line.left(), 197, 3);
  EXPECT_NEAR(Line.right(), 603, 3);
  EXPECT_NEAR(Line.top(), 197, 3);
  const QRect Fill = BoxOf(I, qRgb(0, 0, 255));
  EXPECT_NEAR(Fill.left(), 200, 4);
  EXPECT_NEAR(Fill.bottom(), 600, 4);
  EXPECT_FALSE(BoxOf(I, qRgb(0, 0, 0), QRect(790, 790, 300, 100)).isNull()) << "the text";
  EXPECT_EQ(D.PageItems()->Count(), 0);
}

// A damaged file's text at a position no page can have is left out of the search index, as drawing leaves it out.
TEST(ZuzRender, TextIndexLeavesOutTextsAtImpossiblePositions) {
  TQRXDocument D(nullptr);
  ASSERT_TRUE(D.LoadFromText(OnePage(QStringLiteral(
      "<Item Type=\"Text\" LY=\"0\" Font=\"Arial\" X=\"1e300\" Y=\"10\" Height=\"12\">far</Item>"
      "<Item Type=\"Text\" LY=\"0\" Font=\"Arial\" X=\"20\" Y=\"inf\" Height=\"12\">endless</Item>"
      "<Item Type=\"Text\" LY=\"0\" Font=\"Arial\" X=\"20\" Y=\"30\" Height=\"12\">Итого</Item>"))))
      << D.LoadError().toStdString();
  D.MakeTextIndex();
  ASSERT_EQ(D.TextIndex()->Count(), 1);
  EXPECT_EQ(D.TextIndex()->Strings(0), QStringLiteral("Итого"));
  // Bands and pictures sized beyond any page are left out of the page's hit lists too, and the page still draws
  // (a band's size once stopped the viewer with a floating-point error).
  TQRXDocument B(nullptr);
  TImage Img(nullptr);
  B.SetImageControl(&Img);
  ASSERT_TRUE(B.LoadFromText(OnePage(QStringLiteral(
      "<Item Type=\"Band\" LY=\"0\" X=\"0\" Y=\"0\" Width=\"1e300\" Height=\"10\" CID=\"Huge\"/>"
      "<Item Type=\"Band\" LY=\"0\" X=\"0\" Y=\"0\" Width=\"100\" Height=\"nan\" CID=\"NaN\"/>"
      "<Item Type=\"Band\" LY=\"0\" X=\"0\" Y=\"20\" Width=\"100\" Height=\"10\" CID=\"Detail\"/>"
      "<Item Type=\"Text\" LY=\"0\" Font=\"Arial\" X=\"20\" Y=\"30\" Height=\"12\">Итого</Item>"))))
      << B.LoadError().toStdString();
  EXPECT_NO_THROW(B.RenderPage(0));
  ASSERT_EQ(B.PageBands()->Count(), 1);
  EXPECT_EQ(B.PageBands()->Strings(0), QStringLiteral("Detail"));
}

TEST(ZuzRender, ShapesPicturesSearchFrameAndThumbnails) {
  const QString Pic = HexBitmap(100, 50, clLime);
  QString Items;
  // Top-and-bottom, right-and-left and round rectangle are drawn as well.
  const int Kinds[] = {4, 5, 6};
  for (int K = 0; K < 3; ++K)
    Items += QStringLiteral("<Item Type=\"Graphic\" LY=\"1\" X=\"%1\" Y=\"100\" Width=\"30\" Height=\"20\" SP=\"%2\" "
                            "LW=\"0.5\" Color=\"#0000FF\" BC=\"#FFFFFF\" FT=\"Out\" CID=\"S%2\"/>")
                 .arg(20 + K * 50)
                 .arg(Kinds[K]);
  Items += QStringLiteral("<Item Type=\"Image\" X=\"20\" Y=\"150\" Width=\"100\" Height=\"50\" LY=\"1\" Cmp=\"None\" "
                          "CID=\"Pic\">%1</Item>")
               .arg(Pic);
  Items += QStringLiteral("<Item Type=\"Image\" X=\"120\" Y=\"150\" Width=\"100\" Height=\"50\" LY=\"1\" Cmp=\"rle\" "
                          "CID=\"Rle\">%1</Item>")
               .arg(Pic);
  Items += QStringLiteral("<Item Type=\"Text\" LY=\"0\" Font=\"Arial\" X=\"20\" Y=\"250\" Height=\"12\">Grand Total</Item>");
  TQRXDocument D(nullptr);
  TImage Img(nullptr);
  D.SetImageControl(&Img);
  ASSERT_TRUE(D.LoadFromText(OnePage(Items))) << D.LoadError().toStdString();
  D.RenderPage(0);
  QImage I = Shown(Img);
  const int Top = int(100 * ScreenPixelsPerMM + 0.5), Bottom = int(120 * ScreenPixelsPerMM + 0.5);
  for (int K = 0; K < 3; ++K) {
    const int L = int((20 + K * 50) * ScreenPixelsPerMM + 0.5), R = int((50 + K * 50) * ScreenPixelsPerMM + 0.5);
    const QRect B = BoxOf(I, qRgb(0, 0, 255), QRect(L - 5, Top - 5, R - L + 10, Bottom - Top + 10));
    EXPECT_FALSE(B.isNull()) << "shape " << Kinds[K] << " drawn";
    EXPECT_NEAR(B.left(), L, 2);
    EXPECT_NEAR(B.bottom(), Bottom, 3);
  }
  // Top-and-bottom leaves the sides open, right-and-left the top.
  const int Mid = (Top + Bottom) / 2, L4 = int(20 * ScreenPixelsPerMM + 0.5), L5 = int(70 * ScreenPixelsPerMM + 0.5);
  EXPECT_TRUE(BoxOf(I, qRgb(0, 0, 255), QRect(L4 - 2, Mid - 3, 5, 6)).isNull());
  EXPECT_FALSE(BoxOf(I, qRgb(0, 0, 255), QRect(L5 - 2, Mid - 3, 5, 6)).isNull());
  // The picture unscaled at zoom 100; a run-length picture that does not decode draws nothing.
  const QRect P = BoxOf(I, qRgb(0, 255, 0));
  EXPECT_EQ(P.size(), QSize(100, 50));
  EXPECT_EQ(P.topLeft(), QPoint(75, 566));
  EXPECT_EQ(D.PageItems()->IndexOf(QStringLiteral("Rle")), -1);
  D.SetZoomFactor(150);
  EXPECT_EQ(BoxOf(Shown(Img), qRgb(0, 255, 0)).size(), QSize(150, 75));
  // No red frame without a search text; one around "Grand Total" with "total".
  D.SetZoomFactor(100);
  EXPECT_TRUE(BoxOf(Shown(Img), qRgb(255, 0, 0)).isNull());
  D.SetSearchText(QStringLiteral("total"));
  D.SetZoomFactor(100);
  const QRect Frame = BoxOf(Shown(Img), qRgb(255, 0, 0));
  EXPECT_EQ(Frame.topLeft(), QPoint(76, 945));
  // A thumbnail 80 pixels wide shows the A4 page 64 pixels wide; pictures as grey boxes when asked.
  std::unique_ptr<TBitmap> Th(D.RenderThumbnail(0, TRect(0, 0, 80, 120)));
  ASSERT_TRUE(Th);
  EXPECT_EQ(Th->Width(), 64);
  EXPECT_EQ(Th->Height(), 91);
  D.ShowImagesInThumbs = false;
  Th.reset(D.RenderThumbnail(0, TRect(0, 0, 800, 1200)));
  const QImage T = Th->ToImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_TRUE(BoxOf(T, qRgb(0, 255, 0)).isNull());
  EXPECT_FALSE(BoxOf(T, qRgb(0xC0, 0xC0, 0xC0)).isNull());
  EXPECT_EQ(D.RenderThumbnail(1, TRect(0, 0, 80, 120)), nullptr);
}

// The exported report drawn on screen, on a bitmap and from a metafile, with thumbnails; PNGs beside the
// standard preview's page.
TEST(ZuzRender, ReportPagesOnBitmapMetafileAndThumbnails) {
  TThreePageReport T;
  const QString Dir = TempDir(QStringLiteral("render"));
  T.Export(Dir + QStringLiteral("/r.zuz"));
  TQRXDocument D(nullptr);
  D.LoadFromFile(Dir + QStringLiteral("/r.zuz"));
  ASSERT_TRUE(D.DocumentLoaded());
  TBitmap Bmp;
  D.RenderPageToBM(&Bmp, 0);
  EXPECT_EQ(Bmp.Width(), 794);
  TMetafile Mf;
  Mf.SetWidth(Bmp.Width());
  Mf.SetHeight(Bmp.Height());
  {
    TMetafileCanvas MC(&Mf, nullptr);
    D.RenderPageToMetafile(&MC, 0);
  }
  TBitmap Replay;
  ASSERT_TRUE(PlayPage(&Mf, Replay));
  const QImage A = Bmp.ToImage().convertToFormat(QImage::Format_RGB32),
               B = Replay.ToImage().convertToFormat(QImage::Format_RGB32);
  // The same shapes in the same places either way.
  EXPECT_EQ(BoxOf(A, qRgb(255, 0, 0)), BoxOf(B, qRgb(255, 0, 0)));
  EXPECT_EQ(BoxOf(A, qRgb(255, 0, 255)), BoxOf(B, qRgb(255, 0, 255)));
  EXPECT_FALSE(BoxOf(A, qRgb(255, 0, 255)).isNull());
  A.save(Dir + QStringLiteral("/page1-bitmap.png"));
  B.save(Dir + QStringLiteral("/page1-metafile.png"));
  for (int P = 0; P < 3; ++P) {
    std::unique_ptr<TBitmap> Th(D.RenderThumbnail(P, TRect(0, 0, 150, 200)));
    ASSERT_TRUE(Th);
    Th->ToImage().save(Dir + QStringLiteral("/thumb%1.png").arg(P + 1));
  }
  // The standard preview's picture of the same page.
  T.R->Prepare();
  std::unique_ptr<TMetafile> Page(T.R->QRPrinter()->GetPage(1));
  ASSERT_TRUE(Page);
  TBitmap Prev;
  PlayPage(Page.get(), Prev);
  const QImage Std = Prev.ToImage().convertToFormat(QImage::Format_RGB32);
  Std.save(Dir + QStringLiteral("/page1-preview.png"));
  // The red rectangle and the picture where the preview has them.
  const QRect RA = BoxOf(A, qRgb(255, 0, 0)), RS = BoxOf(Std, qRgb(255, 0, 0));
  EXPECT_NEAR(RA.left(), RS.left(), 2);
  EXPECT_NEAR(RA.top(), RS.top(), 2);
  const QRect PA = BoxOf(A, qRgb(255, 0, 255)), PS = BoxOf(Std, qRgb(255, 0, 255));
  EXPECT_NEAR(PA.left(), PS.left(), 2);
  EXPECT_NEAR(PA.width(), PS.width(), 2);
}

TEST(ZuzPrint, PageRangesIntoAPdfPrinter) {
  TThreePageReport T;
  const QString Dir = TempDir(QStringLiteral("print"));
  T.Export(Dir + QStringLiteral("/r.zuz"));
  TQRXDocument D(nullptr);
  D.ExternalLoadFromFile(Dir + QStringLiteral("/r.zuz"));
  ASSERT_TRUE(D.DocumentLoaded());
  ASSERT_TRUE(D.Vadidoro());
  struct {
    Integer From, To, Pages;
  } Cases[] = {{2, 3, 2}, {0, 0, 3}, {3, 9, 1}};
  for (const auto& C : Cases) {
    const QString Pdf = Dir + QStringLiteral("/p%1-%2.pdf").arg(C.From).arg(C.To);
    D.Vadidoro()->PrinterSettings()->FirstPage = C.From;
    D.Vadidoro()->PrinterSettings()->LastPage = C.To;
    Printer()->SetFileName(Pdf);
    D.Print(Printer());
    Printer()->SetFileName(QString());
    int Exit = -1;
    const QString Info = RunTool(QStringLiteral("pdfinfo"), {Pdf}, &Exit);
    EXPECT_EQ(Exit, 0) << Info.toStdString();
    EXPECT_TRUE(Info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\b").arg(C.Pages))))
        << C.From << "-" << C.To << ": " << Info.toStdString();
    const QString Text = RunTool(QStringLiteral("pdftotext"), {Pdf, QStringLiteral("-")});
    EXPECT_TRUE(Text.contains(QStringLiteral("Ведомость"))) << Text.toStdString();
  }
}

TEST(ZuzConvert, PdfAndHtml) {
  TThreePageReport T;
  const QString Dir = TempDir(QStringLiteral("convert"));
  T.Export(Dir + QStringLiteral("/r.zuz"));
  T.Export(Dir + QStringLiteral("/plain.zuz"), false);
  TQRXDocument D(nullptr);
  D.LoadFromFile(Dir + QStringLiteral("/r.zuz"));
  ASSERT_TRUE(D.DocumentLoaded());
  D.ReportTitle = QStringLiteral("Ведомость <b>");
  const QString Pdf = Dir + QStringLiteral("/r.pdf");
  D.SaveAsPDFFile(Pdf);
  int Exit = -1;
  const QString Check = RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), Pdf}, &Exit);
  EXPECT_EQ(Exit, 0) << Check.toStdString();
  EXPECT_TRUE(RunTool(QStringLiteral("pdfinfo"), {Pdf}).contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\b"))));
  const QString Text = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), Pdf, QStringLiteral("-")});
  const QStringList Pages = Text.split(QChar(u'\f'));
  ASSERT_GE(Pages.size(), 3) << Text.toStdString();
  const char* Names[] = {"Иванов Пётр", "Сидорова Анна", "Ёлкин Семён итого"};
  for (int P = 0; P < 3; ++P) {
    const QString& Pg = Pages[P];
    const qsizetype A = Pg.indexOf(QStringLiteral("Ведомость выпуска")), B = Pg.indexOf(QString::fromUtf8(Names[P]));
    EXPECT_GE(A, 0) << Pg.toStdString();
    EXPECT_GT(B, A) << "title before the name on page " << P + 1;
  }
  EXPECT_EQ(D.ZoomFactor(), 100);

  // HTML: UTF-8, texts escaped, pictures (LZW-coded ones too) next to the page, never in the current folder.
  const QString Cwd = QDir::currentPath();
  QFile::remove(Cwd + QStringLiteral("/Image0.jpg"));
  for (const QString& Name : {QStringLiteral("r"), QStringLiteral("plain")}) {
    TQRXDocument H(nullptr);
    H.LoadFromFile(Dir + u'/' + Name + QStringLiteral(".zuz"));
    H.ReportTitle = QStringLiteral("Ведомость <b>");
    const QString SubDir = Dir + u'/' + Name;
    QDir().mkpath(SubDir);
    const QString Html = SubDir + QStringLiteral("/r.html");
    H.SaveAsHTMLFile(Html);
    QFile F(Html);
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    const QString S = QString::fromUtf8(F.readAll());
    EXPECT_TRUE(S.contains(QStringLiteral("charset=utf-8")));
    EXPECT_TRUE(S.contains(QStringLiteral("Ведомость выпуска &amp; &lt;b&gt;x&lt;/b&gt;"))) << S.left(2000).toStdString();
    EXPECT_TRUE(S.contains(QStringLiteral("background-color:!bgcolor")));
    EXPECT_TRUE(S.contains(QStringLiteral("<img src=\"./Image0.jpg\">")));
    for (int K = 0; K < 6; ++K) EXPECT_TRUE(QFile::exists(SubDir + QStringLiteral("/Image%1.jpg").arg(K))) << K;
    EXPECT_FALSE(QFile::exists(Cwd + QStringLiteral("/Image0.jpg")));
  }
  // As a browser sees it: the Cyrillic texts, the markup as text, the pictures loaded.
  const QString Html = Dir + QStringLiteral("/r/r.html");
  const QString Dom = RunTool(QStringLiteral("chromium"),
                              {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"),
                               QStringLiteral("--dump-dom"), QStringLiteral("file://") + Html},
                              &Exit);
  EXPECT_TRUE(Dom.contains(QStringLiteral("Сидорова Анна"))) << Dom.left(3000).toStdString();
  EXPECT_TRUE(Dom.contains(QStringLiteral("&lt;b&gt;x&lt;/b&gt;")));
  EXPECT_FALSE(Dom.contains(QStringLiteral("<b>x</b>")));
  RunTool(QStringLiteral("chromium"),
          {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"),
           QStringLiteral("--window-size=800,1200"), QStringLiteral("--screenshot=") + Dir + QStringLiteral("/html.png"),
           QStringLiteral("file://") + Html});
  const QImage Shot(Dir + QStringLiteral("/html.png"));
  ASSERT_FALSE(Shot.isNull());
  EXPECT_FALSE(BoxOf(Shot.convertToFormat(QImage::Format_RGB32), qRgb(255, 0, 255)).isNull());
}
