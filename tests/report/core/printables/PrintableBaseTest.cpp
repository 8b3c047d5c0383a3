// What every printable shares, seen on the page and on the design surface: a frame as thick as its width in
// points, the report's zoom reaching the controls on its bands, the pixel bounds of a layout whose sizes are
// zero, and the HTML label's box and lines on the design surface.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include "framework/controls/Forms.h"
#include "framework/graphics/Metafile.h"
#include "report/core/QRLabels.h"
#include "report/core/QRSearch.h"
#include "report/core/VadidOro.h"
#include "report/core/grimgctrl.h"
#include "tests/common/LayoutText.h"
#include "tests/common/PagePicture.h"
#include "tests/common/ReportParts.h"

namespace {

QString TempPath(const QString& Name) { return QDir::tempPath() + QStringLiteral("/kez-printable-base-") + Name; }

int Px(double Tenths) { return int(std::lround(Tenths * 96 / 254)); }

// The run of pixels near Colour along row y from x0 rightwards, starting at the first such pixel.
int RunAlongRow(const QImage& I, int y, int x0, QRgb Colour) {
  auto Near = [&](int x) {
    const QRgb P = I.pixel(x, y);
    return std::abs(qRed(P) - qRed(Colour)) < 60 && std::abs(qGreen(P) - qGreen(Colour)) < 60 &&
           std::abs(qBlue(P) - qBlue(Colour)) < 60;
  };
  int x = x0;
  while (x < I.width() && !Near(x)) ++x;
  int N = 0;
  while (x < I.width() && Near(x)) ++x, ++N;
  return N;
}

int RunAlongColumn(const QImage& I, int x, int y0, QRgb Colour) {
  return RunAlongRow(I.transformed(QTransform().rotate(90)).mirrored(true, false), x, y0, Colour);
}

}  // namespace

// A frame's sides are as thick as its width in points (1/72 inch), on the left and right as on the top and
// bottom.
TEST(PrintableFrames, SidesAsThickAsTheWidthInPoints) {
  TComponent Owner(nullptr);
  auto* R = new TVadidOro(&Owner);
  TQRBand* Band = NativePage(R, 100, 1200);
  const QRgb Red = qRgb(255, 0, 0);
  const std::vector<Integer> Widths = {1, 2, 4, 6};
  for (size_t k = 0; k < Widths.size(); ++k) {
    auto* L = PutPrintable<TQRLabel>(&Owner, Band, Native, 100, 100 + 250 * double(k), 800, 200);
    L->SetAutoSize(false);
    L->SetCaption(QString());
    L->Frame()->SetColor(ToTColor(Red));
    L->Frame()->SetWidth(Widths[k]);
    for (auto Side : {&TQRFrame::SetDrawTop, &TQRFrame::SetDrawBottom, &TQRFrame::SetDrawLeft, &TQRFrame::SetDrawRight})
      (L->Frame()->*Side)(true);
  }
  R->Prepare();
  std::unique_ptr<TMetafile> M(R->QRPrinter()->GetPage(1));
  const QImage Page = SavePagePng(M.get(), TempPath(QStringLiteral("frames.png")));
  for (size_t k = 0; k < Widths.size(); ++k) {
    SCOPED_TRACE(Widths[k]);
    const int Expected = std::max(1, int(std::lround(Widths[k] * 96.0 / 72)));
    const int Top = Px(100 + 100 + 250 * double(k)), Left = Px(100 + 100);
    const int MidY = Top + Px(100), MidX = Left + Px(400);
    EXPECT_NEAR(RunAlongRow(Page, MidY, Left - 3, Red), Expected, 1) << "left side";
    EXPECT_NEAR(RunAlongRow(Page, MidY, Left + Px(400), Red), Expected, 1) << "right side";
    EXPECT_NEAR(RunAlongColumn(Page, MidX, Top - 3, Red), Expected, 1) << "top";
  }
}

// The report's zoom on the design surface reaches the controls on its bands: at 200 % a label is twice as wide
// and twice as far in, and back at 100 % it is as before.
TEST(PrintableZoom, ReportZoomScalesTheControlsOnItsBands) {
  TComponent Owner(nullptr);
  auto* R = new TVadidOro(&Owner);
  TQRBand* Band = NativePage(R, 100, 500);
  auto* L = PutPrintable<TQRLabel>(&Owner, Band, Native, 300, 100, 800, 150);
  L->SetAutoSize(false);
  const TRect At100(L->Left(), L->Top(), L->Left() + L->Width(), L->Top() + L->Height());
  ASSERT_NEAR(At100.Width(), Px(800), 1);
  R->SetZoom(200);
  EXPECT_EQ(L->Zoom(), 200);
  EXPECT_NEAR(L->Width(), 2 * At100.Width(), 2);
  EXPECT_NEAR(L->Height(), 2 * At100.Height(), 2);
  EXPECT_NEAR(L->Left(), 2 * At100.Left, 2);
  EXPECT_NEAR(L->Top(), 2 * At100.Top, 2);
  R->SetZoom(100);
  EXPECT_EQ(L->Width(), At100.Width());
  EXPECT_EQ(L->Left(), At100.Left);
}

// A layout whose sizes in 0.1 mm are all zero (as a form made before they were kept) places a control at the
// position and height it gives in pixels.
TEST(PrintableLayout, ZeroSizesTakeTheBoundsInPixels) {
  RegisterReportClasses();
  const String Layout = QStringLiteral(
      "object Form1: TForm\n"
      "  object Report1: TVadidOro\n"
      "    object Title1: TQRBand\n"
      "      BandType = rbTitle\n"
      "      object Shape1: TQRShape\n"
      "        Left = 37\n"
      "        Top = 11\n"
      "        Width = 143\n"
      "        Height = 23\n"
      "        Size.Values = (\n"
      "          0.0\n"
      "          0.0\n"
      "          0.0\n"
      "          0.0)\n"
      "      end\n"
      "    end\n"
      "  end\n"
      "end\n");
  TForm Form(nullptr, 0);
  ReadLayoutText(Layout, &Form);
  auto* S = dynamic_cast<TQRShape*>(Form.FindComponent(QStringLiteral("Shape1")));
  ASSERT_NE(S, nullptr);
  EXPECT_EQ(S->Left(), 37);
  EXPECT_EQ(S->Top(), 11);
  EXPECT_EQ(S->Height(), 23);
}

// The HTML label on the design surface: with AutoSize its box fits its caption and is at least a line high;
// without it, wrapped lines keep to the box, and a word longer than the box shows as much of it as fits,
// the same whether it starts the text or follows another word.
TEST(HtmlLabelOnTheSurface, BoxFitsTheCaptionAndLongWordsShowWhatFits) {
  TComponent Owner(nullptr);
  auto* R = new TVadidOro(&Owner);
  TQRBand* Band = NativePage(R, 100, 1000);
  auto* Fit = PutPrintable<TQRHTMLLabel>(&Owner, Band, Native, 100, 100, 1500, 10);
  Fit->SetCaption(QStringLiteral("Итого по цеху"));
  TBitmap Measure(10, 10);
  Measure.Canvas()->Font()->Assign(Fit->Font());
  EXPECT_NEAR(Fit->Width(), Measure.Canvas()->TextWidth(QStringLiteral("Итого по цеху")), 1);
  EXPECT_GE(Fit->Height(), Measure.Canvas()->TextHeight(QStringLiteral("W")));

  const String Long = QStringLiteral("Электрооборудование");
  const Integer Full = Measure.Canvas()->TextWidth(Long);
  int Checked = 0;
  for (Integer W = Full / 4; W < Full; W += 3) {
    SCOPED_TRACE(W);
    auto Lines = [&](const String& Caption) {
      auto* H = PutPrintable<TQRHTMLLabel>(&Owner, Band, Native, 100, 400, 100, 100);
      H->SetAutoSize(false);
      H->SetBounds(H->Left(), H->Top(), W, H->Height());
      H->SetCaption(Caption);
      QStringList Out;
      for (Integer i = 0; i < H->FormattedLines()->Count(); ++i) Out << H->FormattedLines()->Strings(i);
      delete H;
      return Out;
    };
    const QStringList Alone = Lines(Long), After = Lines(QStringLiteral("до ") + Long);
    ASSERT_EQ(Alone.size(), 1) << Alone.join(QLatin1Char('|')).toStdString();
    const String Part = Alone[0];
    EXPECT_TRUE(Long.startsWith(Part));
    EXPECT_LE(Measure.Canvas()->TextWidth(Part), W);
    EXPECT_GT(Measure.Canvas()->TextWidth(Long.left(Part.size() + 1)), W);
    EXPECT_EQ(After.join(QLatin1Char('|')).toStdString(), (QStringLiteral("до |") + Part).toStdString());
    ++Checked;
  }
  EXPECT_GE(Checked, 10);
}
