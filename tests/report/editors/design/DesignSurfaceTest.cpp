// The report's design surface on a real window: rulers by unit and zoom, margins in the scheme's style, column
// marks only with two or more columns, band outlines and names. Pictures of the panel at zoom 40 and 50 are
// kept in the temporary folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include "framework/controls/Forms.h"
#include "report/core/QRLabels.h"
#include "report/core/VadidOro.h"
#include "report/web/VUZazArizeriz.h"
#include "tests/common/Golden.h"
#include "tests/support/TestDriver.h"

namespace {

QRgb Rgb(TColor C) { return qRgb(C & 0xFF, (C >> 8) & 0xFF, (C >> 16) & 0xFF); }

struct TDesign {
  TTestDriver D;
  std::unique_ptr<TForm> Form{new TForm(nullptr, 0)};
  TVadidOro* R = nullptr;
  explicit TDesign(Integer Columns = 1) {
    D.OnFailure = [](const String& M) { ADD_FAILURE() << M.toStdString(); };
    Form->SetBounds(0, 0, 900, 1200);
    R = new TVadidOro(Form.get());
    R->SetParent(Form.get());
    R->Page()->SetUnits(Native);
    R->Page()->SetTopMargin(300);
    R->Page()->SetLeftMargin(200);
    R->Page()->SetRightMargin(200);
    R->Page()->SetBottomMargin(200);
    R->Page()->SetColumns(Columns);
    R->Page()->SetColumnSpace(100);
    R->Frame()->SetDrawLeft(true);
    R->Frame()->SetColor(clRed);
    TQRBand* Title = R->CreateBand(rbTitle);
    Title->Size()->SetUnits(Native);
    Title->Size()->SetHeight(200);
    auto* L = new TQRLabel(Form.get());
    L->SetParent(Title);
    L->SetCaption(QStringLiteral("Ведомость выработки"));
    TQRBand* Detail = R->CreateBand(rbDetail);
    Detail->Size()->SetUnits(Native);
    Detail->Size()->SetHeight(100);
  }
  QImage Shot(TQRUnit Units, Integer Zoom, const QString& Name) {
    R->SetUnits(Units);
    R->SetZoom(Zoom);
    Form->Show();
    D.ProcessEvents();
    const QString File = QDir::temp().filePath(Name);
    EXPECT_TRUE(D.SavePng(R, File));
    return QImage(File).convertToFormat(QImage::Format_RGB32);
  }
  // Pixels at the zoom for 0.1 mm.
  static int Px(double Tenths, int Zoom) { return int(std::lround(Tenths * 96 / 254 * Zoom / 100)); }
};

}  // namespace

TEST(ReportDesignSurface, InchRulerTicksByZoom) {
  ChooseQRColorScheme(-1);
  TDesign T;
  const TQRColorScheme& S = QRColorScheme();
  struct Case {
    Integer Zoom;
    bool Quarters;
  } Cases[] = {{40, false}, {50, true}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Zoom);
    const QImage I = T.Shot(Inches, C.Zoom, QStringLiteral("kez-design-zoom%1.png").arg(C.Zoom));
    ASSERT_FALSE(I.isNull());
    const int Y = TDesign::Px(300, C.Zoom) - 4;  // above the top margin, below the labels
    const double Step = 96.0 / 4 * C.Zoom / 100;
    const QRgb Minor = I.pixel(int(std::lround(Step)), Y), Major = I.pixel(int(std::lround(4 * Step)), Y);
    EXPECT_EQ(Major, Rgb(S.RulerMajorColor));
    EXPECT_EQ(Minor, C.Quarters ? Rgb(S.RulerMinorColor) : qRgb(255, 255, 255));
  }
  // Millimetres: the 5 mm ticks only from zoom 60.
  const QImage M = T.Shot(MM, 60, QStringLiteral("kez-design-mm60.png"));
  const int Y = TDesign::Px(300, 60) - 4;
  EXPECT_EQ(M.pixel(int(std::lround(50 * 96 / 254.0 * 0.6)), Y), Rgb(S.RulerMinorColor));
  EXPECT_EQ(M.pixel(int(std::lround(100 * 96 / 254.0 * 0.6)), Y), Rgb(S.RulerMajorColor));
}

// The millimetre ruler at zoom 100 over the page's top, with the title band under it, as approved
// (tests/data/golden/): ticks every millimetre, longer ones every 5 and 10, each centimetre labelled over its tick.
TEST(ReportDesignSurface, MillimetreRulerAsApproved) {
  ChooseQRColorScheme(-1);
  TDesign T;
  const QImage I = T.Shot(MM, 100, QStringLiteral("kez-design-mm100.png"));
  ASSERT_FALSE(I.isNull());
  EXPECT_MATCHES_GOLDEN(I.copy(0, 0, std::min(I.width(), 640), TDesign::Px(300, 100) + 40), "report-design-ruler-mm");
}

// A web navigation control, which prints nothing, shows on the design surface as a white box with its name on
// the band's colour.
TEST(ReportDesignSurface, WebNavigationControlsShowAsWhiteBoxes) {
  TDesign T;
  TQRBand* Summary = T.R->CreateBand(rbSummary);
  Summary->Size()->SetUnits(Native);
  Summary->Size()->SetHeight(300);
  Summary->SetColor(TColor(0xE0C0A0));
  auto* Nav = new TQRWebIndex(T.Form.get());
  Nav->SetName(QStringLiteral("navIndex"));
  Nav->SetParent(Summary);
  Nav->SetBounds(40, 10, 120, 60);
  Nav->SetDesigning(true);
  T.Shot(MM, 100, QStringLiteral("kez-design-nav.png"));
  const QString Box = QDir::temp().filePath(QStringLiteral("kez-design-nav-box.png")),
                Band = QDir::temp().filePath(QStringLiteral("kez-design-nav-band.png"));
  ASSERT_TRUE(T.D.SavePng(Nav, Box));
  ASSERT_TRUE(T.D.SavePng(Summary, Band));
  const QImage B = QImage(Box).convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(B.pixel(B.width() / 2, B.height() - 5), qRgb(255, 255, 255));
  EXPECT_EQ(QImage(Band).convertToFormat(QImage::Format_RGB32).pixel(20, 40), Rgb(TColor(0xE0C0A0)));
}

TEST(ReportDesignSurface, MarginsColumnsAndFrameByScheme) {
  struct Case {
    Integer NumColors;
    TColor Margin;
  } Cases[] = {{-1, TColor(0xFF8080)}, {256, TColor(0x808080)}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.NumColors);
    ChooseQRColorScheme(C.NumColors);
    EXPECT_EQ(QRColorScheme().MarginColor, C.Margin);
    EXPECT_EQ(QRColorScheme().MarginStyle, C.NumColors < 0 ? psDot : psDash);
    TDesign T;
    T.R->Page()->SetRuler(false);
    const QImage I = T.Shot(MM, 100, QStringLiteral("kez-design-margins-%1.png").arg(C.NumColors));
    // The right margin line, broken by the pen style: some of its pixels carry the margin colour.
    const int X = TDesign::Px(200, 100), XR = I.width() - X - 1;
    int Marked = 0;
    for (int Y = TDesign::Px(300, 100) + 2; Y < I.height() - TDesign::Px(200, 100) - 2; ++Y)
      Marked += I.pixel(XR, Y) == Rgb(C.Margin) || I.pixel(XR + 1, Y) == Rgb(C.Margin);
    EXPECT_GT(Marked, 20);
    EXPECT_LT(Marked, I.height() - 20);  // dotted or dashed, not solid
    // The report frame's left side is drawn along the left margin, below the bands.
    EXPECT_EQ(I.pixel(X, I.height() - TDesign::Px(200, 100) - 10), qRgb(255, 0, 0));
  }
  ChooseQRColorScheme(-1);
  // Column marks run from the panel's top to the top margin only with two or more columns.
  for (Integer Columns : {1, 2}) {
    SCOPED_TRACE(Columns);
    TDesign T(Columns);
    T.R->Page()->SetRuler(false);
    const QImage I = T.Shot(MM, 100, QStringLiteral("kez-design-columns-%1.png").arg(Columns));
    const double W = T.R->Width();
    const double L = TDesign::Px(200, 100), Sp = TDesign::Px(100, 100);
    const int EndOf = int(std::lround(L + std::round((W - 2 * L - Sp) / 2)));
    int Marked = 0;
    for (int Y = 0; Y < TDesign::Px(300, 100) - 2; ++Y) Marked += I.pixel(EndOf, Y) == Rgb(TColor(0xFF8080));
    if (Columns == 1) {
      EXPECT_EQ(Marked, 0);
    } else {
      EXPECT_GT(Marked, 5);
    }
  }
}

TEST(ReportDesignSurface, ModifyDropsTheFirstPagePicture) {
  TDesign T;
  T.R->Prepare();
  ASSERT_NE(T.R->PreviewPage(), nullptr);
  // The panel shows the first page until the layout changes.
  T.Shot(MM, 100, QStringLiteral("kez-design-first-page.png"));
  EXPECT_FALSE(T.R->Modified());
  T.R->PreparingDesignTime = true;
  T.R->Modify();
  EXPECT_NE(T.R->PreviewPage(), nullptr);
  T.R->PreparingDesignTime = false;
  T.R->Modify();
  EXPECT_EQ(T.R->PreviewPage(), nullptr);
  EXPECT_TRUE(T.R->Modified());
}
