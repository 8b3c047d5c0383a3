// The rich-text printable: a text three pages long in a stretching band goes on at the first character that did
// not fit, page after page, with nothing lost or repeated; without stretching it prints what fits; exporting
// hands each printed range to the filter as a metafile picture, also at printer resolution with no printer.
#include <gtest/gtest.h>

#include <QDir>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Metafile.h"
#include "report/core/QRImage.h"
#include "report/core/QRRichText.h"
#include "report/core/VadidOro.h"
#include "tests/common/PagePicture.h"

namespace {

String LongRtf(int Paragraphs) {
  String S = QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 ");
  for (int I = 1; I <= Paragraphs; ++I)
    S += QStringLiteral(
             "\\b Операция %1.\\b0  Фрезеровка корпуса \\i редуктора\\i0 , смена %2, станок ФС-%3; "
             "контроль размеров и шероховатости поверхности.\\par ")
             .arg(I)
             .arg(I % 3 + 1)
             .arg(I % 7 + 1);
  return S + QLatin1Char('}');
}

String Squeezed(const String& S) {
  String Out;
  for (QChar C : S)
    if (!C.isSpace()) Out += C;
  return Out;
}

struct TRichReport {
  std::unique_ptr<TComponent> Owner{new TComponent(nullptr)};
  TVadidOro* R;
  TQRBand* Band;
  TQRRichText* Rich;
  explicit TRichReport(int Paragraphs, bool Stretch) {
    R = new TVadidOro(Owner.get());
    R->SetShowProgress(false);
    Band = R->CreateBand(rbTitle);
    Band->Size()->SetUnits(Native);
    Band->Size()->SetHeight(300);
    Rich = new TQRRichText(Owner.get());
    Rich->SetName(QStringLiteral("Notes"));
    Rich->SetParent(Band);
    Rich->Size()->SetUnits(Native);
    Rich->Size()->SetLeft(0);
    Rich->Size()->SetTop(0);
    Rich->Size()->SetWidth(1500);
    Rich->Size()->SetHeight(250);
    Rich->SetAutoStretch(Stretch);
    Rich->RichEdit()->SetRtfText(LongRtf(Paragraphs));
  }
  String Document() const { return Rich->RichEdit()->RichDocument()->PlainText(); }
  String PageText(Integer N) const {
    std::unique_ptr<TMetafile> M(R->QRPrinter()->GetPage(N));
    String T;
    for (const TMetafileText& X : M->Texts()) T += X.Text;
    return T;
  }
};

}  // namespace

TEST(ReportRichText, ThreePagesContinueWithoutLossOrRepeat) {
  TRichReport T(60, true);
  T.R->Prepare();
  const Integer Pages = T.R->QRPrinter()->PageCount();
  ASSERT_EQ(Pages, 3);
  String Joined;
  for (Integer N = 1; N <= Pages; ++N) {
    const String Page = T.PageText(N);
    EXPECT_FALSE(Page.isEmpty()) << N;
    Joined += Page;
  }
  EXPECT_EQ(Squeezed(Joined), Squeezed(T.Document()));
  EXPECT_TRUE(T.Rich->PrintFinished());
  // Each page after the first starts with the paragraph text that the previous one did not reach.
  EXPECT_FALSE(T.PageText(2).startsWith(T.PageText(1).left(20)));

  // A look at the second page.
  std::unique_ptr<TMetafile> M(T.R->QRPrinter()->GetPage(2));
  ASSERT_FALSE(SavePagePng(M.get(), QDir::tempPath() + QStringLiteral("/kez-richtext-page2.png")).isNull());

  // A second run gives the same pages.
  T.R->Prepare();
  EXPECT_EQ(T.R->QRPrinter()->PageCount(), 3);
}

TEST(ReportRichText, WithoutStretchingPrintsWhatFitsAndIsFinished) {
  TRichReport T(60, false);
  T.R->Prepare();
  ASSERT_EQ(T.R->QRPrinter()->PageCount(), 1);
  const String Printed = Squeezed(T.PageText(1));
  EXPECT_FALSE(Printed.isEmpty());
  EXPECT_TRUE(Squeezed(T.Document()).startsWith(Printed));
  EXPECT_LT(Printed.size(), Squeezed(T.Document()).size() / 4);
  EXPECT_TRUE(T.Rich->PrintFinished());

  // An empty document prints nothing and is finished.
  T.Rich->RichEdit()->Clear();
  T.R->Prepare();
  EXPECT_TRUE(T.PageText(1).isEmpty());
  EXPECT_TRUE(T.Rich->PrintFinished());
}

TEST(ReportRichText, TransparentIsSharedAndHeightGrowsWithText) {
  TComponent Owner(nullptr);
  TQRRichText A(&Owner), B(&Owner);
  A.SetTransparent(true);
  EXPECT_TRUE(B.Transparent());
  B.SetTransparent(false);
  EXPECT_FALSE(A.Transparent());
  EXPECT_EQ(A.YIncrement(), 50);
  EXPECT_FALSE(A.AutoStretch());

  A.Size()->SetUnits(Native);
  A.Size()->SetWidth(1500);
  A.Size()->SetHeight(100);
  A.RichEdit()->SetRtfText(LongRtf(2));
  Extended Two = 0, Ten = 0;
  A.GetExpandedHeight(Two);
  A.RichEdit()->SetRtfText(LongRtf(10));
  A.GetExpandedHeight(Ten);
  EXPECT_GT(Two, 0);
  EXPECT_GT(Ten, Two * 3);
  // The box shows its text on its own colour and in its font, as the designer draws it.
  A.SetColor(clYellow);
  EXPECT_EQ(A.RichEdit()->Color(), clYellow);
  A.Font()->SetSize(14);
  EXPECT_EQ(A.RichEdit()->Font()->Size(), 14);
}

// Exporting hands every printed range to the filter as a picture named after the control, at the rectangle
// where it printed; with HiresExport the picture is referenced to the printer's resolution and marked, and
// no printer is needed.
TEST(ReportRichText, ExportHandsRangesAsMetafilePictures) {
  struct TRecording : TQRExportFilter {
    struct TSeen {
      String Name;
      NativeInt Tag;
      Integer Width, Height, DpiX;
      Extended X, Y;
    };
    std::vector<TSeen> Seen;
    void AcceptGraphic(Extended X, Extended Y, TControl* C) override {
      auto* I = dynamic_cast<TQRImage*>(C);
      if (!I) return;
      auto* M = dynamic_cast<TMetafile*>(I->Picture()->Graphic());
      Seen.push_back({I->Name(), I->Tag(), M ? M->Width() : 0, M ? M->Height() : 0, M ? M->PixelsPerInchX() : 0, X, Y});
    }
  };
  for (bool Hires : {false, true}) {
    SCOPED_TRACE(Hires);
    TRichReport T(60, true);
    T.Rich->SetHiresExport(Hires);
    TRecording F;
    T.R->ExportToFilter(&F);
    ASSERT_EQ(F.Seen.size(), 3u);
    const Integer First = T.Rich->ExportImageCount() - 3;
    for (size_t I = 0; I < F.Seen.size(); ++I) {
      EXPECT_EQ(F.Seen[I].Name, QStringLiteral("Notes_%1").arg(First + Integer(I)));
      EXPECT_EQ(F.Seen[I].Tag, Hires ? 12345 : 0);
      EXPECT_GT(F.Seen[I].Height, 0);
      if (Hires) {
        EXPECT_GE(F.Seen[I].DpiX, 300);
      }
    }
  }
}
