// The report controls on paper: pictures with each fit mode, check boxes, the HTML label printed as plain
// text, child bands with conditions and band followers, the grid printable (also as cells of an XLSX
// workbook read by python3-openpyxl) and a label sheet starting at label 4 with PAGECOUNT from the
// counting pass. Pages are rendered at 96 dpi from the preview's metafiles; PDF exports are read back
// with pdftotext and pdftoppm.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>

#include "framework/ado/ADODB.h"
#include "framework/controls/Forms.h"
#include "framework/graphics/Metafile.h"
#include "report/core/QRLabels.h"
#include "report/xlsx/QRNewXLSXFilt.h"
#include "report/pdf/QRPDFFilt.h"
#include "report/web/QRWebFilt.h"
#include "report/core/VadidOro.h"
#include "report/core/grimgctrl.h"
#include "report/core/qrpBaseCtrls.h"
#include "report/core/qrpctrls.h"
#include "tests/common/PagePicture.h"
#include "tests/common/ReportParts.h"
#include "tests/common/TestEnv.h"
#include "tests/common/TestTools.h"

namespace {

using TestTools::RunTool;

QString TempPath(const QString& Name) {
  return QDir::tempPath() + QStringLiteral("/kez-controls-%1-").arg(QCoreApplication::applicationPid()) + Name;
}

int Px(double Tenths) { return int(std::lround(Tenths * 96 / 254)); }
double Tenths(int Pixels) { return Pixels * 254.0 / 96; }

QImage RenderPage(TQRPrinter* P, Integer N, const QString& Name) {
  std::unique_ptr<TMetafile> M(P->GetPage(N));
  return SavePagePng(M.get(), TempPath(Name + QStringLiteral(".png")));
}

constexpr double Margin = 100;

struct TPaper {
  std::unique_ptr<TComponent> Owner;
  TVadidOro* R = nullptr;
  TQRBand* Band = nullptr;

  explicit TPaper(TVadidOro* Report = nullptr, TComponent* O = nullptr) {
    if (!O) {
      Owner.reset(new TComponent(nullptr));
      O = Owner.get();
    }
    R = Report ? Report : new TVadidOro(O);
    Band = NativePage(R, Margin, 2000);
  }

  template <class T>
  T* Put(TQRCustomBand* B, double Left, double Top, double Width, double Height, const char* Name = nullptr) {
    return PutPrintable<T>(R->Owner(), B, Native, Left, Top, Width, Height, QString::fromLatin1(Name));
  }
};

void SetPicture(TQRImage* I, int W, int H, QRgb Colour) {
  TBitmap Bmp;
  Bmp.SetSize(W, H);
  Bmp.Canvas()->Brush()->SetColor(ToTColor(Colour));
  Bmp.Canvas()->FillRect(TRect(0, 0, W, H));
  I->Picture()->SetGraphic(&Bmp);
}

}  // namespace

// A 200 x 100 picture in a 100 x 100 pixel control, once per fit mode; where its colour lands on the page.
TEST(GraphicPictures, FitModesOnPaper) {
  struct TCase {
    TFitMode Fit;
    bool Stretch;
    QRgb Colour;
    int X0, Y0, X1, Y1;  // pixels from the control's top-left corner
  };
  const std::vector<TCase> Cases = {
      {fmInsideProp, false, qRgb(255, 0, 0), 0, 25, 100, 75},       // the middle half of the height
      {fmKeepWidth, false, qRgb(0, 0, 255), 0, 0, 100, 50},         // the width kept, the height follows
      {fmKeepHeight, false, qRgb(0, 160, 0), 0, 0, 200, 100},       // the height kept, the width follows
      {fmProportional, false, qRgb(200, 0, 200), 0, 0, 200, 100},   // a wider picture keeps the height
      {fmProportional, true, qRgb(0, 200, 200), 0, 0, 100, 100},    // stretched over the control
  };
  TPaper T;
  double Y = 0;
  for (const TCase& C : Cases) {
    auto* I = T.Put<TQRGrImage>(T.Band, 0, Y, Tenths(100), Tenths(100));
    SetPicture(I, 200, 100, C.Colour);
    I->SetFitMode(C.Fit);
    I->SetStretch(C.Stretch);
    Y += Tenths(120);
  }
  T.R->Prepare();
  const QImage Page = RenderPage(T.R->QRPrinter(), 1, QStringLiteral("fit"));
  Y = 0;
  for (const TCase& C : Cases) {
    const QRect B = TestTools::ColourBox(Page, C.Colour);
    ASSERT_FALSE(B.isEmpty()) << C.Fit;
    const int L = Px(Margin), Top = Px(Margin + Y);
    EXPECT_NEAR(B.left() - L, C.X0, 1) << C.Fit << " " << C.Stretch;
    EXPECT_NEAR(B.top() - Top, C.Y0, 1) << C.Fit << " " << C.Stretch;
    EXPECT_NEAR(B.right() + 1 - L, C.X1, 1) << C.Fit << " " << C.Stretch;
    EXPECT_NEAR(B.bottom() + 1 - Top, C.Y1, 1) << C.Fit << " " << C.Stretch;
    Y += Tenths(120);
  }
}

// Check boxes with a cross, unchecked and with glyphs: ink where the mark is, on paper and in the PDF (the
// glyph as a picture, the cross as lines); the HTML label prints its mark-up as text on paper and in the PDF.
TEST(PaperControls, CheckBoxesAndHtmlLabel) {
  TPaper T;
  auto* Checked = T.Put<TQRPCheckBox>(T.Band, 0, 0, Tenths(40), Tenths(40), "cbChecked");
  Checked->Pen()->SetColor(ToTColor(qRgb(255, 0, 0)));
  Checked->Pen()->SetWidth(2);
  auto* Unchecked = T.Put<TQRPCheckBox>(T.Band, Tenths(60), 0, Tenths(40), Tenths(40), "cbUnchecked");
  Unchecked->SetChecked(false);
  Unchecked->Pen()->SetColor(ToTColor(qRgb(0, 0, 255)));
  auto* Glyph = T.Put<TQRPCheckBox>(T.Band, Tenths(120), 0, Tenths(40), Tenths(40), "cbGlyph");
  Glyph->SetCheckmarkType(cmGlyph);
  TBitmap G;
  G.SetSize(10, 10);
  G.Canvas()->Brush()->SetColor(ToTColor(qRgb(0, 160, 0)));
  G.Canvas()->FillRect(TRect(0, 0, 10, 10));
  Glyph->GlyphChecked()->SetGraphic(&G);
  auto* Html = T.Put<TQRHTMLLabel>(T.Band, 0, Tenths(60), 1500, 60, "htmlLabel");
  Html->SetCaption(QStringLiteral("<b>Жирный</b> & текст"));
  auto* Hidden = T.Put<TQRHTMLLabel>(T.Band, 0, Tenths(100), 1500, 60, "htmlHidden");
  Hidden->SetCaption(QStringLiteral("только в HTML"));
  Hidden->SetShowOnDocs(false);
  T.R->Prepare();
  const QImage Page = RenderPage(T.R->QRPrinter(), 1, QStringLiteral("checks"));
  const int L = Px(Margin), Top = Px(Margin);
  // The cross runs through the middle of the checked box; the unchecked box has only its outline there.
  EXPECT_EQ(TestTools::ColourBox(Page.copy(L + 15, Top + 15, 10, 10), qRgb(255, 0, 0)).isEmpty(), false);
  EXPECT_TRUE(TestTools::ColourBox(Page.copy(L + 60 + 10, Top + 10, 20, 20), qRgb(0, 0, 255)).isEmpty());
  EXPECT_FALSE(TestTools::ColourBox(Page.copy(L + 120 + 10, Top + 10, 20, 20), qRgb(0, 160, 0)).isEmpty());

  const QString Pdf = TempPath(QStringLiteral("checks.pdf"));
  {
    TQRPDFDocumentFilter F(Pdf);
    T.R->ExportToFilter(&F);
  }
  const QString Images = RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), Pdf});
  EXPECT_EQ(Images.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size() - 2, 1) << Images.toStdString();
  // The cross and the frames reach the PDF as well: rendered, the checked box has red ink in its middle.
  RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"),
                                       QStringLiteral("-singlefile"), Pdf, TempPath(QStringLiteral("checks-pdf"))});
  const QImage PdfPage(TempPath(QStringLiteral("checks-pdf.png")));
  ASSERT_FALSE(PdfPage.isNull());
  EXPECT_FALSE(TestTools::ColourBox(PdfPage.copy(L + 15, Top + 15, 10, 10), qRgb(255, 0, 0)).isEmpty());
  EXPECT_TRUE(TestTools::ColourBox(PdfPage.copy(L + 60 + 10, Top + 10, 20, 20), qRgb(0, 0, 255)).isEmpty());
  EXPECT_FALSE(TestTools::ColourBox(PdfPage.copy(L + 120 + 10, Top + 10, 20, 20), qRgb(0, 160, 0)).isEmpty());
  const QString Text = RunTool(QStringLiteral("pdftotext"), {Pdf, QStringLiteral("-")});
  EXPECT_TRUE(Text.contains(QStringLiteral("<b>Жирный</b> & текст"))) << Text.toStdString();
  EXPECT_FALSE(Text.contains(QStringLiteral("только в HTML")));

  // The HTML export gets both captions as mark-up.
  const QString Htm = TempPath(QStringLiteral("checks.htm"));
  {
    TQRGHTMLDocumentFilter F(Htm);
    T.R->ExportToFilter(&F);
  }
  QFile H(Htm);
  ASSERT_TRUE(H.open(QIODevice::ReadOnly));
  const QString Out = QString::fromUtf8(H.readAll());
  EXPECT_TRUE(Out.contains(QStringLiteral("<b>Жирный</b> & текст")));
  EXPECT_TRUE(Out.contains(QStringLiteral("только в HTML")));
  EXPECT_FALSE(Out.contains(QStringLiteral("%!htmlLabel!%")));
}

// A child band prints only when its expression holds, counts its prints on the page, and only then calls the
// program's handler.
TEST(ChildBand, ConditionAndPagePrints) {
  REQUIRE_TEST_DB();
  TPaper T;
  auto* Conn = new TADOConnection(T.Owner.get());
  Conn->SetLoginPrompt(false);
  Conn->SetConnectionString(TestEnv::ConnectionString(TestEnv::PgUser(), TestEnv::PgPassword()));
  Conn->Open();
  auto* Q = new TADOQuery(T.Owner.get());
  Q->SetConnection(Conn);
  Q->SQL()->SetText(QStringLiteral("select g as n from generate_series(1, 10) g"));
  Q->Open();
  T.R->SetDataSet(Q);
  TQRBand* Detail = T.R->CreateBand(rbDetail);
  Detail->Size()->SetUnits(Native);
  Detail->Size()->SetHeight(50);
  struct TCase {
    const char* Expression;
    int Prints;
  };
  for (const TCase& C : {TCase{"n > 6", 4}, TCase{"n < 0", 0}, TCase{"", 10}, TCase{"'text'", 10}}) {
    auto* Child = new TQRPChildBand(T.Owner.get());
    Child->SetParent(T.R);
    Child->SetParentBand(Detail);
    Child->Size()->SetUnits(Native);
    Child->Size()->SetHeight(20);
    Child->SetExpression(QString::fromLatin1(C.Expression));
    int Handler = 0, Printed = 0;
    Child->OnBeforePrint = [&](TQRCustomBand*, bool&) { ++Handler; };
    Child->AfterPrint = [&](TQRCustomBand*, bool P) { Printed += P; };
    T.R->Prepare();
    EXPECT_EQ(Printed, C.Prints) << C.Expression;
    EXPECT_EQ(Handler, C.Prints) << C.Expression;
    if (C.Prints > 0) {
      EXPECT_EQ(Child->PagePrints(), C.Prints) << C.Expression;
    }
    delete Child;
  }
}

// Resizing a child band moves bottom-anchored controls and stretches the stretching ones, never below 0.
TEST(ChildBand, FollowersOfTheHeight) {
  TPaper T;
  auto* Child = new TQRPChildBand(T.Owner.get());
  Child->SetParent(T.R);
  Child->SetBounds(0, 0, 400, 100);
  auto* Box = new TQRPCheckBox(T.Owner.get());
  Box->SetParent(Child);
  Box->SetBounds(10, 50, 17, 17);
  Box->SetFixBottomPosition(true);
  auto* Grid = new TQRPGrid(T.Owner.get());
  Grid->SetParent(Child);
  Grid->SetBounds(100, 10, 65, 65);
  Grid->SetStretchHeightWithBand(true);
  auto* Still = new TQRPCheckBox(T.Owner.get());
  Still->SetParent(Child);
  Still->SetBounds(200, 50, 17, 17);
  Child->SetBounds(0, 0, 400, 120);
  EXPECT_EQ(Box->Top(), 70);
  EXPECT_EQ(Grid->Height(), 85);
  EXPECT_EQ(Still->Top(), 50);
  Child->SetBounds(0, 0, 400, 20);
  EXPECT_EQ(Box->Top(), 0);
  EXPECT_EQ(Grid->Height(), 0);
}

// The grid's sizes: entries that are no numbers become 20, the width follows a full list, surplus columns go.
TEST(GridPrintable, SizesAndColumns) {
  TPaper T;
  auto* Grid = T.Put<TQRPGrid>(T.Band, 0, 0, Tenths(150), Tenths(60));
  TStringList Sizes;
  Sizes.Add(QStringLiteral("30"));
  Sizes.Add(QStringLiteral("x"));
  Sizes.Add(QStringLiteral("40"));
  Grid->SetColumnSizes(&Sizes);
  EXPECT_EQ(Grid->ColumnSizes()->Text().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts),
            (QStringList{QStringLiteral("30"), QStringLiteral("20"), QStringLiteral("40")}));
  EXPECT_EQ(Grid->Width(), 90);
  Sizes.Clear();
  Sizes.Add(QStringLiteral("30"));
  Sizes.Add(QStringLiteral("40"));
  Grid->SetColumnSizes(&Sizes);
  Grid->Size()->SetWidth(Tenths(150));
  const std::vector<Extended> W = Grid->PrintColumnWidths();
  ASSERT_EQ(W.size(), 3u);
  EXPECT_NEAR(W[2], Tenths(150) - Tenths(30) - Tenths(40), 0.01);
  Grid->Cells(2, 0)->Caption = QStringLiteral("x");
  Grid->SetColumns(2);
  EXPECT_EQ(Grid->Cells(2, 0), nullptr);
  EXPECT_EQ(Grid->ColumnSizes()->Count(), 2);
  EXPECT_EQ(Grid->Cells(-1, 0), nullptr);
}

// The grid exported to XLSX: its texts are cells at the printed places with their number formats, and white
// cells of a white grid give no filled shapes in an HTML export.
TEST(GridPrintable, XlsxCellsReadByOpenpyxl) {
  TPaper T;
  auto* Grid = T.Put<TQRPGrid>(T.Band, 0, 0, 1500, 600, "grid");
  Grid->SetXLColumn(2);  // the workbook's column C
  const char* const Texts[3][3] = {{"Изделие", "Кол-во", "Цена"}, {"Болт", "12", "3.5"}, {"Гайка", "7", "1.25"}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      TQRPGridCell* Cell = Grid->Cells(c, r);
      Cell->Caption = QString::fromUtf8(Texts[r][c]);
      if (r > 0 && c > 0) {
        Cell->ExportType = exptNumeric;
        Cell->XLNumFormat = c == 1 ? nfInteger : nfDec2;
        Cell->HorizAlignment = haRight;
      }
    }
  Grid->Cells(1, 1)->Brush->SetColor(ToTColor(qRgb(255, 255, 0)));
  T.R->Prepare();
  RenderPage(T.R->QRPrinter(), 1, QStringLiteral("grid"));
  const QString Xlsx = TempPath(QStringLiteral("grid.xlsx"));
  QFile::remove(Xlsx);
  {
    TQRXLSXDocumentFilter F(Xlsx);
    T.R->ExportToFilter(&F);
  }
  const QString Out = RunTool(QStringLiteral("/usr/bin/python3"),
                              {TestEnv::DataDir() + QStringLiteral("/report/read_xlsx.py"), Xlsx});
  QStringList Cells;
  for (const QString& L : Out.split(QLatin1Char('\n')))
    if (QRegularExpression(QStringLiteral("^[A-Z]+\\d+\\t")).match(L).hasMatch())
      Cells << L.section(QLatin1Char('\t'), 0, 3);
  const QStringList Expected = {
      QStringLiteral("C1\tstr\tИзделие\tGeneral"), QStringLiteral("D1\tstr\tКол-во\tGeneral"),
      QStringLiteral("E1\tstr\tЦена\tGeneral"),    QStringLiteral("C2\tstr\tБолт\tGeneral"),
      QStringLiteral("D2\tint\t12\t0"),             QStringLiteral("E2\tfloat\t3.5\t0.00"),
      QStringLiteral("C3\tstr\tГайка\tGeneral"),   QStringLiteral("D3\tint\t7\t0"),
      QStringLiteral("E3\tfloat\t1.25\t0.00")};
  EXPECT_EQ(Cells, Expected) << Out.toStdString();

  const QString Htm = TempPath(QStringLiteral("grid.htm"));
  {
    TQRGHTMLDocumentFilter F(Htm);
    T.R->ExportToFilter(&F);
  }
  QFile H(Htm);
  ASSERT_TRUE(H.open(QIODevice::ReadOnly));
  const QString Html = QString::fromUtf8(H.readAll());
  // One white rectangle per band background, none for the white cells; the one yellow cell is filled.
  EXPECT_EQ(Html.count(QStringLiteral("background-color: #ffffff")), Html.count(QStringLiteral("class=\"qrband\"")));
  EXPECT_EQ(Html.count(QStringLiteral("background-color: #ffff00")), 1);
  EXPECT_TRUE(Html.contains(QStringLiteral("Гайка")));
}

// A label sheet that starts at label 4 leaves three labels blank and prints PAGECOUNT from the counting pass;
// afterwards the added bands are gone and the count is 0 again.
TEST(LabelSheet, StartsAtLabelFourWithPageCount) {
  REQUIRE_TEST_DB();
  auto* Form = new TForm(nullptr);
  std::unique_ptr<TForm> FormOwner(Form);
  auto* Sheet = new TQRPVadidoro(Form);
  Sheet->SetName(QStringLiteral("VadidOroort"));
  TPaper T(Sheet, Form);
  T.Band->Size()->SetHeight(0);
  auto* Conn = new TADOConnection(Form);
  Conn->SetLoginPrompt(false);
  Conn->SetConnectionString(TestEnv::ConnectionString(TestEnv::PgUser(), TestEnv::PgPassword()));
  Conn->Open();
  auto* Q = new TADOQuery(Form);
  Q->SetConnection(Conn);
  Q->SQL()->SetText(QStringLiteral("select g as n from generate_series(1, 40) g"));
  Q->Open();
  Sheet->SetDataSet(Q);
  TQRBand* Labels = Sheet->CreateBand(rbDetail);
  Labels->SetName(QStringLiteral("LabelBand"));
  Labels->Size()->SetUnits(Native);
  Labels->Size()->SetHeight(300);
  auto* Number = T.Put<TQRDBText>(Labels, 0, 0, 500, 60, "number");
  Number->SetDataSet(Q);
  Number->SetDataField(QStringLiteral("n"));
  auto* Count = T.Put<TQRExpr>(Labels, 600, 0, 500, 60, "count");
  Count->SetExpression(QStringLiteral("PAGECOUNT"));
  Sheet->LabelSettings()->FirstLabel = 4;
  Sheet->SetPrepareAutomatically(true);
  const QString Htm = TempPath(QStringLiteral("labels.htm"));
  {
    TQRGHTMLDocumentFilter F(Htm);
    Sheet->ExportToFilter(&F);
  }
  EXPECT_EQ(Sheet->TotalPageCount(), 0);
  EXPECT_EQ(Sheet->SkipLabelsBand2(), nullptr);
  QFile H(Htm);
  ASSERT_TRUE(H.open(QIODevice::ReadOnly));
  const QString Html = QString::fromUtf8(H.readAll());
  // The first label's number is 1, three label heights below the top margin.
  const QRegularExpression First(QStringLiteral("<div ID=\"number\"[^>]*top:(\\d+)px;[^>]*>\\s*1\\s*</DIV>"));
  const auto M = First.match(Html);
  ASSERT_TRUE(M.hasMatch());
  EXPECT_NEAR(M.captured(1).toInt(), Px(Margin + 3 * 300), 1);
  // 43 label places at 9 per column of 277 mm: 5 pages; every label prints that count.
  const QRegularExpression Counts(QStringLiteral("<div ID=\"count\"[^>]*>\\s*(\\d+)\\s*</DIV>"));
  QSet<QString> Seen;
  for (auto It = Counts.globalMatch(Html); It.hasNext();) Seen << It.next().captured(1);
  EXPECT_EQ(Seen, QSet<QString>{QStringLiteral("5")});
}
