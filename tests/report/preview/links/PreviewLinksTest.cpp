// Preview links: a click in the standard preview on an item printed by a control marked ActiveInPreview
// raises the report's item event with that control, its record and its text; moving over and off an item
// raises over and out; a report without links hears nothing.
#include <gtest/gtest.h>

#include "report/core/QRImage.h"
#include "report/core/QRLabels.h"
#include "report/preview/QRPrev.h"
#include "report/core/VadidOro.h"
#include "tests/common/ReportParts.h"
#include "tests/common/ReportPreview.h"
#include "tests/common/TestDataSet.h"
#include "tests/support/TestDriver.h"

namespace {

// One event as the handler received it, copied out as plain values so that the test can examine it
// once the preview has closed.
struct TSeen {
  TStandPrevMouseEventType Type;
  String Control;
  Integer Record;
  String Text;
};

// A four-row dataset printed one name per detail band. Owner owns the dataset, report and text
// control, while Detail is only the control's parent. The event handler captures this, so the
// object must stay where it was built.
struct TLinkReport {
  std::unique_ptr<TComponent> Owner{new TComponent(nullptr)};
  TTestDataSet* DS = new TTestDataSet(Owner.get());
  TVadidOro* R = new TVadidOro(Owner.get());
  TQRDBText* Name = nullptr;
  std::vector<TSeen> Seen;
  TLinkReport() {
    DS->SetName(QStringLiteral("Staff"));
    DS->FieldDefs()->Add(QStringLiteral("fio"), ftWideString, 40);
    for (const char* N : {"Иванов", "Петрова", "Сидоров", "Кузнецова"}) DS->AddRow({Variant(QString::fromUtf8(N))});
    DS->Open();
    R->SetDataSet(DS);
    R->SetShowProgress(false);
    R->UsePreviewLinks = true;
    TQRBand* Detail = R->CreateBand(rbDetail);
    Detail->Size()->SetUnits(Native);
    Detail->Size()->SetHeight(100);
    Name = new TQRDBText(Owner.get());
    Name->SetName(QStringLiteral("FioText"));
    Name->SetParent(Detail);
    Name->Size()->SetUnits(Native);
    Name->Size()->SetLeft(200);
    Name->Size()->SetWidth(600);
    Name->SetAutoSize(false);
    Name->SetDataSet(DS);
    Name->SetDataField(QStringLiteral("fio"));
    Name->SetActiveInPreview(true);
    R->onStandPrevMouseEvent = [this](TObject* Sender, TStandPrevMouseEventType T, TPageItemRec* I) {
      EXPECT_EQ(Sender, R);
      // An event may come without an item: it is kept as empty texts and record -1, which is what
      // the check on the last out event relies on.
      Seen.push_back({T, I ? I->controlname : String(), I ? I->recordnumber : -1, I ? I->textcontent : String()});
    };
  }
};

}  // namespace

TEST(ReportPreviewLinks, ClickOnAnItemRaisesTheItemEvent) {
  TTestDriver D;
  D.OnFailure = [](const String& M) { ADD_FAILURE() << M.toStdString(); };
  TLinkReport T;
  bool Done = false;
  // Set up before Preview(), which runs it. A failed ASSERT leaves only the lambda, so Done stays
  // false and stops the test afterwards.
  WhenPreviewReady(D, [&](TQRStandardPreview* P) {
    P->QRPreview->SetZoom(100);
    D.ProcessEvents();
    TQRLinkPage* Page = T.R->PageLinkInfoList()->getPageRec(1);
    ASSERT_NE(Page, nullptr);
    ASSERT_EQ(Page->linkitems()->Count(), 4);
    // Items count from 0 and records from 1: index 2 is the third row, Сидоров, with record number
    // 3.
    TPageItemRec* Third = Page->getItemRec(2);
    // Item coordinates times F give pixels of the image, which holds here because the zoom was
    // first set to 100.
    const Extended F = P->QRPreview->QRPrinter()->CurrentScreenDPI();
    auto At = [&](Double X, Double Y) { return TPoint(Integer(X * F), Integer(Y * F)); };
    TControl* Image = P->QRPreview->PreviewImage();
    D.ClickAt(Image, At(Third->left + Third->width / 2, Third->top + Third->height / 2));
    D.MouseMove(Image, At(Third->left + 3, Third->top + 3));
    // The out event needs the move onto the item before it. All four items share one left edge, so
    // 20 units left of it the pointer is on none of them.
    D.MouseMove(Image, At(Third->left - 20, Third->top - 20));
    D.Click(P->ExitButton);
    Done = true;
  });
  T.R->Preview();
  ASSERT_TRUE(Done);
  std::vector<TSeen> Clicks, Overs, Outs;
  // Whatever is neither a click nor an over lands in Outs.
  for (const TSeen& S : T.Seen) (S.Type == meMouseClick ? Clicks : S.Type == meMouseOver ? Overs : Outs).push_back(S);
  ASSERT_EQ(Clicks.size(), 1u);
  EXPECT_EQ(Clicks[0].Control, QStringLiteral("FioText"));
  EXPECT_EQ(Clicks[0].Record, 3);
  EXPECT_EQ(Clicks[0].Text, QStringLiteral("Сидоров"));
  ASSERT_FALSE(Overs.empty());
  EXPECT_EQ(Overs.back().Text, QStringLiteral("Сидоров"));
  ASSERT_FALSE(Outs.empty());
  EXPECT_TRUE(Outs.back().Control.isEmpty());

  // Without links the report hears nothing and records nothing.
  T.Seen.clear();
  // The report is prepared again with links off, then the mouse routine is called directly, with
  // no preview window.
  T.R->UsePreviewLinks = false;
  T.R->Prepare();
  QRPreviewLinkMouse(T.R, 1, 100, 1, 100, 100, true);
  EXPECT_TRUE(T.Seen.empty());
}
