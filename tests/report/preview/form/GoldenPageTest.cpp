// A page of the standard preview as a user sees it at 100 %, compared with an approved picture
// (tests/data/golden/): four memos on a small custom page, framed on every side, above and below in a thick red
// line, left and right in a blue one two points wide, and one without a frame (a frame's sides are filled strips
// as thick as its width in points).
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include "report/core/QRLabels.h"
#include "report/preview/QRPrev.h"
#include "tests/common/Golden.h"
#include "tests/common/ReportParts.h"
#include "tests/common/ReportPreview.h"
#include "tests/support/TestDriver.h"

namespace {

struct TFrameCase {
  const char* Text;
  Extended Left, Top;
  bool Top_, Bottom, Left_, Right;
  TColor Color;
  Integer Width;
};

TEST(ReportPreviewPicture, MemoFramesOnAShownPage) {
  TTestDriver D;
  D.OnFailure = [](const String& M) { ADD_FAILURE() << M.toStdString(); };
  TComponent Owner(nullptr);
  auto* R = new TVadidOro(&Owner);
  R->SetName(QStringLiteral("Frames"));
  TQRBand* Title = NativePage(R, 50, 300);
  R->Page()->SetPaperSize(Custom);
  R->Page()->SetWidth(700);
  R->Page()->SetLength(400);
  const TFrameCase Cases[] = {
      {"Рамка вокруг", 50, 20, true, true, true, true, clBlack, 1},
      {"Сверху и снизу", 350, 20, true, true, false, false, clRed, 3},
      {"Слева и справа", 50, 160, false, false, true, true, clBlue, 2},
      {"Без рамки", 350, 160, false, false, false, false, clBlack, 1},
  };
  for (const TFrameCase& C : Cases) {
    auto* M = PutPrintable<TQRMemo>(&Owner, Title, Native, C.Left, C.Top, 250, 100);
    M->Lines()->SetText(String::fromUtf8(C.Text));
    TQRFrame* F = M->Frame();
    F->SetDrawTop(C.Top_);
    F->SetDrawBottom(C.Bottom);
    F->SetDrawLeft(C.Left_);
    F->SetDrawRight(C.Right);
    F->SetColor(C.Color);
    F->SetWidth(C.Width);
  }
  bool Done = false;
  WhenPreviewReady(D, [&](TQRStandardPreview* P) {
    D.Click(P->Zoom100);
    D.ProcessEvents(20);
    const QString File = QDir::temp().filePath(QStringLiteral("kez-report-page-frames.png"));
    ASSERT_TRUE(D.SavePng(P->QRPreview, File));
    const TRect Page = P->QRPreview->PreviewImage()->BoundsRect();
    const QImage Shot = QImage(File).copy(Page.Left, Page.Top, Page.Width(), Page.Height());
    EXPECT_MATCHES_GOLDEN(Shot, "report-preview-page-frames");
    D.Click(P->ExitButton);
    Done = true;
  });
  R->Preview();
  EXPECT_TRUE(Done);
  D.ProcessEvents();
}

}  // namespace
