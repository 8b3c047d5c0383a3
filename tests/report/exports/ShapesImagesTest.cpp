// Shape and picture printables on a report page: every shape kind in its own colour, a picture stretched and
// one centred at its own size, and a picture read from a bytea column of the test database. The page is
// rendered at 96 dpi and each edge is looked for within a pixel of its position; the PDF export, rendered by
// pdftoppm, puts them in the same places.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>

#include "framework/ado/ADODB.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Metafile.h"
#include "report/core/QRImage.h"
#include "report/core/QRLabels.h"
#include "report/core/QRSearch.h"
#include "report/core/VadidOro.h"
#include "report/core/grimgctrl.h"
#include "report/pdf/QRPDFFilt.h"
#include "tests/common/PagePicture.h"
#include "tests/common/ReportParts.h"
#include "tests/common/TestDb.h"
#include "tests/common/TestEnv.h"

namespace {

QString TempPath(const QString& Name) { return QDir::tempPath() + QStringLiteral("/kez-printables-") + Name; }

QString RunTool(const QString& Program, const QStringList& Args) {
  QProcess P;
  P.start(Program, Args);
  P.waitForFinished(120000);
  return QString::fromUtf8(P.readAllStandardOutput() + P.readAllStandardError());
}

// Pixels of a page at 96 per inch for a length in 0.1 mm.
int Px(double Tenths) { return int(std::lround(Tenths * 96 / 254)); }

QRect BoxOf(const QImage& I, QRgb Colour, int Tolerance = 40) {
  QRect Box;
  for (int y = 0; y < I.height(); ++y)
    for (int x = 0; x < I.width(); ++x) {
      const QRgb P = I.pixel(x, y);
      if (std::abs(qRed(P) - qRed(Colour)) < Tolerance && std::abs(qGreen(P) - qGreen(Colour)) < Tolerance &&
          std::abs(qBlue(P) - qBlue(Colour)) < Tolerance)
        Box |= QRect(x, y, 1, 1);
    }
  return Box;
}

// A picture of W x H pixels in one colour, with a black one-pixel border when asked, as PNG bytes.
QByteArray PngOf(int W, int H, QRgb Fill, bool Border = false) {
  QImage I(W, H, QImage::Format_RGB32);
  I.fill(Fill);
  if (Border) {
    QPainter P(&I);
    P.setPen(Qt::black);
    P.drawRect(0, 0, W - 1, H - 1);
  }
  QByteArray Out;
  QBuffer B(&Out);
  B.open(QIODevice::WriteOnly);
  I.save(&B, "PNG");
  return Out;
}

TBitmap* BitmapOf(int W, int H, QRgb Fill, TBitmap& Bmp, bool Border = false) {
  TPicture Pic;
  TBytesStream S(PngOf(W, H, Fill, Border));
  Pic.LoadFromStream(&S);
  Bmp.Assign(Pic.Graphic());
  return &Bmp;
}

QImage RenderPage(TQRPrinter* P, Integer N, const QString& Prefix) {
  std::unique_ptr<TMetafile> M(P->GetPage(N));
  return SavePagePng(M.get(), TempPath(Prefix + QStringLiteral("-page%1.png").arg(N)));
}

constexpr double Margin = 100;  // 10 mm on every side

struct TShapeCase {
  TQRShapeType Shape;
  QRgb Colour;
  double Left, Top, Width, Height;  // 0.1 mm within the band
  double X0, Y0, X1, Y1;            // where its ink lies, 0.1 mm within the band
};

struct TShapesReport {
  std::unique_ptr<TComponent> Owner{new TComponent(nullptr)};
  TVadidOro* R = nullptr;
  TQRBand* Band = nullptr;
  TQRImage *Stretched = nullptr, *Centred = nullptr;
  TADOConnection* Conn = nullptr;
  TADOQuery* Q = nullptr;
  TQRDBImage* DBImage = nullptr;

  template <class T>
  T* Put(TQRCustomBand* B, double Left, double Top, double Width, double Height) {
    return PutPrintable<T>(Owner.get(), B, Native, Left, Top, Width, Height);
  }

  explicit TShapesReport(const std::vector<TShapeCase>& Cases) {
    R = new TVadidOro(Owner.get());
    Band = NativePage(R, Margin, 1500);
    for (const TShapeCase& C : Cases) {
      auto* S = Put<TQRShape>(Band, C.Left, C.Top, C.Width, C.Height);
      S->SetShape(C.Shape);
      S->Pen()->SetColor(ToTColor(C.Colour));
      S->Pen()->SetWidth(2);
      S->Brush()->SetColor(ToTColor(C.Colour));
      S->Brush()->SetStyle(C.Shape == qrsRectangle || C.Shape == qrsCircle || C.Shape == qrsRoundRect ? bsSolid
                                                                                                      : bsClear);
    }
    TBitmap Bmp;
    Stretched = Put<TQRImage>(Band, 100, 1000, 400, 200);
    Stretched->Picture()->SetGraphic(BitmapOf(20, 20, qRgb(0, 200, 200), Bmp));
    Stretched->SetStretch(true);
    // 96 x 96 pixels at 96 per inch are 25.4 mm; centred in a 50 mm square they start 12.3 mm in.
    Centred = Put<TQRImage>(Band, 600, 1000, 500, 500);
    Centred->Picture()->SetGraphic(BitmapOf(96, 96, qRgb(200, 120, 0), Bmp, true));
    Centred->SetCenter(true);
  }

  // A detail band with a picture read from a bytea column of one record.
  void AddDataImage() {
    Conn = TestDb::Connect(Owner.get());
    Q = new TADOQuery(Owner.get());
    Q->SetConnection(Conn);
    Q->SQL()->SetText(QStringLiteral("select decode('%1', 'hex') as pic, ''::bytea as nopic")
                          .arg(QString::fromLatin1(PngOf(40, 20, qRgb(120, 0, 200)).toHex())));
    Q->Open();
    R->SetDataSet(Q);
    TQRBand* Detail = R->CreateBand(rbDetail);
    Detail->Size()->SetUnits(Native);
    Detail->Size()->SetHeight(600);
    DBImage = Put<TQRDBImage>(Detail, 1200, 0, 400, 200);
    DBImage->SetDataSet(Q);
    DBImage->SetDataField(QStringLiteral("pic"));
    DBImage->SetStretch(true);
    // An empty blob with Stretch fills its box with the control's colour.
    auto* Empty = Put<TQRDBImage>(Detail, 1200, 300, 200, 200);
    Empty->SetDataSet(Q);
    Empty->SetDataField(QStringLiteral("nopic"));
    Empty->SetStretch(true);
    Empty->SetColor(ToTColor(qRgb(250, 250, 0)));
    // A data-bound picture prints its frame, as every printed item does.
    auto* Framed = Put<TQRDBImage>(Detail, 1500, 300, 200, 200);
    Framed->SetDataSet(Q);
    Framed->SetDataField(QStringLiteral("nopic"));
    Framed->Frame()->SetColor(ToTColor(qRgb(0, 90, 40)));
    Framed->Frame()->SetWidth(2);
    Framed->Frame()->SetDrawTop(true);
    Framed->Frame()->SetDrawBottom(true);
    Framed->Frame()->SetDrawLeft(true);
    Framed->Frame()->SetDrawRight(true);
  }
};

const std::vector<TShapeCase>& Cases() {
  static const std::vector<TShapeCase> C = {
      {qrsRectangle, qRgb(255, 0, 0), 0, 0, 300, 200, 0, 0, 300, 200},
      {qrsCircle, qRgb(0, 0, 255), 400, 0, 300, 200, 400, 0, 700, 200},
      // A vertical line in a 10 mm wide box at 20 mm prints at 25 mm.
      {qrsVertLine, qRgb(0, 160, 0), 800, 0, 100, 200, 850, 0, 850, 200},
      {qrsHorLine, qRgb(255, 0, 255), 1000, 0, 300, 200, 1000, 100, 1300, 100},
      {qrsTopAndBottom, qRgb(128, 64, 0), 0, 300, 300, 200, 0, 300, 300, 500},
      {qrsRightAndLeft, qRgb(0, 128, 128), 400, 300, 300, 200, 400, 300, 700, 500},
      {qrsRoundRect, qRgb(128, 128, 0), 800, 300, 300, 200, 800, 300, 1100, 500},
      {qrsLeftDiagonal, qRgb(255, 128, 0), 0, 600, 300, 200, 0, 600, 300, 800},
      {qrsRightDiagonal, qRgb(0, 128, 255), 400, 600, 300, 200, 400, 600, 700, 800},
  };
  return C;
}

void ExpectBox(const QImage& I, QRgb Colour, double X0, double Y0, double X1, double Y1, int Slack,
               const std::string& What) {
  const QRect B = BoxOf(I, Colour);
  ASSERT_FALSE(B.isEmpty()) << What;
  // Lines are two pixels wide: their box may spread one pixel to either side of the ideal line.
  EXPECT_NEAR(B.left(), Px(Margin + X0), Slack) << What;
  EXPECT_NEAR(B.top(), Px(Margin + Y0), Slack) << What;
  EXPECT_NEAR(B.right() + 1, Px(Margin + X1), Slack + (X0 == X1 ? 2 : 0)) << What;
  EXPECT_NEAR(B.bottom() + 1, Px(Margin + Y1), Slack + (Y0 == Y1 ? 2 : 0)) << What;
}

}  // namespace

TEST(ReportPrintables, ShapesAndPicturesWhereTheLayoutPutsThem) {
  REQUIRE_TEST_DB();
  TShapesReport T(Cases());
  T.AddDataImage();
  T.R->Prepare();
  TQRPrinter* P = T.R->QRPrinter();
  ASSERT_EQ(P->PageCount(), 1);
  const QImage Page = RenderPage(P, 1, QStringLiteral("shapes"));
  for (const TShapeCase& C : Cases())
    ExpectBox(Page, C.Colour, C.X0, C.Y0, C.X1, C.Y1, 1, "shape " + std::to_string(int(C.Shape)));
  ExpectBox(Page, qRgb(0, 200, 200), 100, 1000, 500, 1200, 1, "stretched picture");
  // The centred picture: 96 pixels wide, (500 - 254) / 2 = 123 in, black border included.
  const QRect Border = BoxOf(Page, qRgb(0, 0, 0), 20);
  ASSERT_FALSE(Border.isEmpty());
  const QRect Orange = BoxOf(Page, qRgb(200, 120, 0));
  EXPECT_NEAR(Orange.left() - 1, Px(Margin + 600 + 123), 1);
  EXPECT_NEAR(Orange.top() - 1, Px(Margin + 1000 + 123), 1);
  EXPECT_NEAR(Orange.width() + 2, 96, 1);
  // The data-bound picture: the detail band follows the 150 mm title.
  ExpectBox(Page, qRgb(120, 0, 200), 1200, 1500, 1600, 1700, 1, "picture of the record");
  ExpectBox(Page, qRgb(250, 250, 0), 1200, 1800, 1400, 2000, 1, "empty blob stretched");
  ExpectBox(Page, qRgb(0, 90, 40), 1500, 1800, 1700, 2000, 3, "frame of a record's picture");

  // The PDF export puts the shapes and pictures in the same places.
  const QString Pdf = TempPath(QStringLiteral("shapes.pdf"));
  QFile::remove(Pdf);
  {
    TQRPDFDocumentFilter F(Pdf);
    T.R->ExportToFilter(&F);
  }
  ASSERT_TRUE(QFile::exists(Pdf));
  RunTool(QStringLiteral("pdftoppm"),
          {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"), Pdf, TempPath(QStringLiteral("pdf"))});
  const QImage Out(TempPath(QStringLiteral("pdf-1.png")));
  ASSERT_FALSE(Out.isNull());
  for (QRgb C : {qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 200, 200), qRgb(120, 0, 200)}) {
    const QRect A = BoxOf(Page, C), B = BoxOf(Out, C);
    ASSERT_FALSE(B.isEmpty()) << std::hex << C;
    EXPECT_NEAR(A.left(), B.left(), 2) << std::hex << C;
    EXPECT_NEAR(A.top(), B.top(), 2) << std::hex << C;
    EXPECT_NEAR(A.right(), B.right(), 2) << std::hex << C;
    EXPECT_NEAR(A.bottom(), B.bottom(), 2) << std::hex << C;
  }
}

// The rule and the PDF shape go only to the filters that know them; on paper a diagonal PDF shape leaves no
// mark, and the HTML image prints nothing.
TEST(ReportPrintables, RulePdfShapeAndHtmlImage) {
  TShapesReport T({});
  auto* Rule = T.Put<TQRHRule>(T.Band, 0, 0, 1000, 100);
  Rule->Pen()->SetColor(ToTColor(qRgb(255, 0, 0)));
  Rule->Pen()->SetWidth(2);
  auto* Box = T.Put<TQRPDFShape>(T.Band, 0, 200, 300, 200);
  Box->SetShapeType(qrsRectangle);
  Box->Brush()->SetColor(ToTColor(qRgb(0, 0, 255)));
  auto* Diag = T.Put<TQRPDFShape>(T.Band, 400, 200, 300, 200);
  Diag->SetShapeType(qrsLeftDiagonal);
  Diag->Pen()->SetColor(ToTColor(qRgb(0, 160, 0)));
  auto* Html = T.Put<TQRHTMLImage>(T.Band, 800, 200, 300, 200);
  Html->SetImageURL(QStringLiteral("logo.png"));
  T.R->Prepare();
  const QImage Page = RenderPage(T.R->QRPrinter(), 1, QStringLiteral("rule"));
  ExpectBox(Page, qRgb(255, 0, 0), 0, 50, 1000, 50, 1, "rule");
  ExpectBox(Page, qRgb(0, 0, 255), 0, 200, 300, 400, 1, "PDF shape");
  EXPECT_TRUE(BoxOf(Page, qRgb(0, 160, 0)).isEmpty());

  // A filter that records what it is handed.
  struct TRecording : TQRExportFilter {
    std::vector<String> Seen;
    void AcceptGraphic(Extended, Extended, TControl* C) override { Seen.push_back(C->ClassName()); }
  } Plain;
  T.R->ExportToFilter(&Plain);
  EXPECT_EQ(std::count(Plain.Seen.begin(), Plain.Seen.end(), QStringLiteral("TQRHRule")), 0);
  EXPECT_EQ(std::count(Plain.Seen.begin(), Plain.Seen.end(), QStringLiteral("TQRPDFShape")), 0);

  const QString Pdf = TempPath(QStringLiteral("rule.pdf"));
  QFile::remove(Pdf);
  {
    TQRPDFDocumentFilter F(Pdf);
    T.R->ExportToFilter(&F);
  }
  RunTool(QStringLiteral("pdftoppm"),
          {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"), Pdf, TempPath(QStringLiteral("rule"))});
  const QImage Out(TempPath(QStringLiteral("rule-1.png")));
  ASSERT_FALSE(Out.isNull());
  for (QRgb C : {qRgb(255, 0, 0), qRgb(0, 0, 255)}) {
    const QRect A = BoxOf(Page, C), B = BoxOf(Out, C);
    ASSERT_FALSE(B.isEmpty()) << std::hex << C;
    EXPECT_NEAR(A.left(), B.left(), 2) << std::hex << C;
    EXPECT_NEAR(A.top(), B.top(), 2) << std::hex << C;
    EXPECT_NEAR(A.right(), B.right(), 2) << std::hex << C;
  }
  // The diagonal goes to the PDF as a path even though paper shows none.
  EXPECT_FALSE(BoxOf(Out, qRgb(0, 160, 0)).isEmpty());
}

// AutoSize takes the picture's size; an empty picture's canvas is a bitmap of the control's size.
TEST(ReportPrintables, PicturePropertiesAndCanvas) {
  TComponent Owner(nullptr);
  TQRImage Img(&Owner);
  EXPECT_EQ(Img.Width(), 105);
  TBitmap Bmp;
  Img.SetAutoSize(true);
  Img.Picture()->SetGraphic(BitmapOf(30, 40, qRgb(1, 2, 3), Bmp));
  EXPECT_EQ(Img.Width(), 30);
  EXPECT_EQ(Img.Height(), 40);
  EXPECT_FALSE(Img.Transparent());  // a bitmap as big as the control covers it
  TQRImage Empty(&Owner);
  ASSERT_NE(Empty.Canvas(), nullptr);
  EXPECT_EQ(Empty.Picture()->Width(), 105);
}

// While a report exports, a frame reaches the filter as shapes: an opaque control's background first (its colour,
// no outline), then the frame's sides in the frame's colour and width; a band's frame lines as vertical lines.
TEST(ReportPrintables, FramesExportAsShapesInTheirOwnPens) {
  TComponent Owner(nullptr);
  auto* R = new TVadidOro(&Owner);
  TQRBand* Band = NativePage(R, Margin, 300);
  auto* Boxed = PutPrintable<TQRLabel>(&Owner, Band, Native, 100, 50, 400, 100);
  Boxed->SetCaption(QStringLiteral("Итого"));
  Boxed->SetTransparent(false);
  Boxed->SetColor(ToTColor(qRgb(255, 255, 0)));
  Boxed->Frame()->SetColor(ToTColor(qRgb(255, 0, 0)));
  Boxed->Frame()->SetWidth(2);
  Boxed->Frame()->SetDrawTop(true);
  Boxed->Frame()->SetDrawLeft(true);
  auto* Plain = PutPrintable<TQRLabel>(&Owner, Band, Native, 600, 50, 400, 100);
  Plain->SetCaption(QStringLiteral("без рамки"));
  Plain->SetTransparent(true);
  auto* Line = PutPrintable<TQRFrameline>(&Owner, Band, Native, 550, 0, 10, 300);
  (void)Line;
  // A vertical line shape tagged 1000 runs over the whole printed band, in its own pen.
  auto* Rule = PutPrintable<TQRShape>(&Owner, Band, Native, 1100, 100, 10, 100);
  Rule->SetShape(qrsVertLine);
  Rule->SetTag(1000);
  Rule->Pen()->SetColor(ToTColor(qRgb(0, 160, 0)));
  Band->Frame()->SetColor(ToTColor(qRgb(0, 0, 255)));

  struct TShapeSeen {
    TQRShapeType Type;
    TBrushStyle Brush;
    TColor BrushColor;
    TPenStyle Pen;
    TColor PenColor;
    bool operator==(const TShapeSeen&) const = default;
  };
  struct TRecording : TQRExportFilter {
    std::vector<TShapeSeen> Seen;
    void AcceptGraphic(Extended, Extended, TControl* C) override {
      auto* S = dynamic_cast<TQRShape*>(C);
      if (!S) return;
      const bool Clear = S->Brush()->Style() == bsClear;
      Seen.push_back({S->Shape(), S->Brush()->Style(), Clear ? clNone : S->Brush()->Color(), S->Pen()->Style(),
                      S->Pen()->Style() == psClear ? clNone : S->Pen()->Color()});
    }
  } Filter;
  R->ExportToFilter(&Filter);
  const TColor Yellow = ToTColor(qRgb(255, 255, 0)), Red = ToTColor(qRgb(255, 0, 0)),
               Blue = ToTColor(qRgb(0, 0, 255));
  auto Count = [&](const TShapeSeen& S) { return std::count(Filter.Seen.begin(), Filter.Seen.end(), S); };
  EXPECT_GE(Count({qrsRectangle, bsSolid, Yellow, psClear, clNone}), 1);  // the label's background
  EXPECT_EQ(Count({qrsHorLine, bsClear, clNone, psSolid, Red}), 1);       // its top
  EXPECT_EQ(Count({qrsVertLine, bsClear, clNone, psSolid, Red}), 1);      // its left side
  EXPECT_EQ(Count({qrsVertLine, bsClear, clNone, psSolid, Blue}), 1);     // the band's frame line
  EXPECT_GE(Count({qrsVertLine, bsClear, clNone, psSolid, ToTColor(qRgb(0, 160, 0))}), 1);  // the tagged line
  // Backgrounds have no outline; nothing else was handed over.
  for (const TShapeSeen& S : Filter.Seen) {
    if (S.Type == qrsRectangle) {
      EXPECT_EQ(S.Brush, bsSolid);
      EXPECT_EQ(S.Pen, psClear);
    } else {
      EXPECT_TRUE(S.Type == qrsHorLine || S.Type == qrsVertLine) << int(S.Type);
    }
  }
  EXPECT_GE(Filter.Seen.size(), 7u);  // with the band's white background and the label's own
}

// A band's colour fills the band even where the band before left the page's brush clear (a transparent label).
TEST(ReportPrintables, BandColourFillsAfterATransparentControl) {
  TComponent Owner(nullptr);
  auto* R = new TVadidOro(&Owner);
  TQRBand* Title = NativePage(R, Margin, 300);
  auto* Label = PutPrintable<TQRLabel>(&Owner, Title, Native, 100, 50, 400, 100);
  Label->SetCaption(QStringLiteral("Итого"));
  Label->SetTransparent(true);
  TQRBand* Summary = R->CreateBand(rbSummary);
  Summary->Size()->SetUnits(Native);
  Summary->Size()->SetHeight(200);
  Summary->SetColor(ToTColor(qRgb(0, 200, 100)));
  R->Prepare();
  const QImage Page = RenderPage(R->QRPrinter(), 1, QStringLiteral("band-colour"));
  const QRect Box = BoxOf(Page, qRgb(0, 200, 100), 20);
  ASSERT_FALSE(Box.isEmpty());
  EXPECT_NEAR(Box.height(), Px(200), 2);
  EXPECT_NEAR(Box.left(), Px(Margin), 2);
}

// The layout tells a control's kind by the class chain each class declares; for every class a layout can name,
// that must agree with the language's own cast.
TEST(ReportPrintables, KindsByClassChainAgreeWithTheLanguage) {
  RegisterReportClasses();
  TComponent Owner(nullptr);
  int Checked = 0;
  for (const char* Name : {"TVadidOro", "TQRBand", "TQRGroup", "TQRSubDetail", "TQRExpr", "TQRShape", "TQRChildBand",
                           "TQRLabel", "TQRMemo", "TQRDBText", "TQRSysData", "TQRFrameline", "TQRImage", "TQRDBImage",
                           "TQRHTMLImage", "TQRRichText", "TQRHRule", "TQRPDFShape", "TQRCompositeReport"}) {
    const TClass Cls = FindClass(QString::fromLatin1(Name));
    ASSERT_NE(Cls, nullptr) << Name;
    TObject* O = Cls->CreateInstance(&Owner);
    ASSERT_NE(O, nullptr) << Name;
    EXPECT_EQ(QRKindOf<TQRPrintable>(O), dynamic_cast<TQRPrintable*>(O)) << Name;
    EXPECT_EQ(QRKindOf<TQRFrameline>(O), dynamic_cast<TQRFrameline*>(O)) << Name;
    EXPECT_EQ(QRKindOf<TQRShape>(O), dynamic_cast<TQRShape*>(O)) << Name;
    EXPECT_EQ(QRKindOf<TQRCustomBand>(O), dynamic_cast<TQRCustomBand*>(O)) << Name;
    ++Checked;
  }
  EXPECT_EQ(Checked, 19);
  TFont F;
  TPen P;
  EXPECT_EQ(QRKindOf<TFont>(&F), &F);
  EXPECT_EQ(QRKindOf<TFont>(&P), nullptr);
}
