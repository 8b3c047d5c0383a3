// The standard preview's search over a printed report: Enter in the search dialog searches, a wrapped text is
// found on its page, and the load and save dialogs offer the saved-report file by its name.
#include <gtest/gtest.h>

#include <QDir>

#include "report/preview/QRPrev.h"
#include "report/core/QRSearch.h"
#include "tests/common/ReportParts.h"
#include "tests/common/ReportPreview.h"
#include "tests/common/TestEnv.h"
#include "tests/report/core/printables/PrintedReport.h"
#include "tests/support/TestDriver.h"

using PrintedTest::TReport;

namespace {

// The search dialog takes Enter as its "Search" button and finds the wrapped text on its page; the load and save
// dialogs offer the saved-report file by its name.
TEST(PrintedValues, SearchDialogSearchesOnEnter) {
  REQUIRE_TEST_DB();
  TReport X(QStringLiteral("select 'Крышка ЛП-200 усиленная'::varchar(100) as name from generate_series(1, 3)"));
  TQRBand* Detail = X.Band(rbDetail, 45);
  auto* Name = X.Field(Detail, "name", 0, 0);
  Name->SetAlignment(taLeftJustify);
  Name->SetAutoStretch(true);
  Name->SetWidth(X.R->TextWidth(Name->Font(), QStringLiteral("Крышка ЛП-")) + 2);
  TTestDriver D;
  D.OnFailure = [](const String& M) { ADD_FAILURE() << M.toStdString(); };
  bool Searched = false;
  WhenPreviewReady(D, [&](TQRStandardPreview* F) {
    D.WhileModal([&] {
      auto* Dlg = D.FindForm<TSearchDlg>();
      ASSERT_NE(Dlg, nullptr);
      D.Type(Dlg->Edit1, QStringLiteral("ЛП-200"));
      D.KeyClick(Dlg->Edit1, VK_RETURN);
    });
    D.Click(F->FindButton);
    TStrings* Hits = F->SearchResultBox->Items();
    ASSERT_EQ(Hits->Count(), 1);
    EXPECT_EQ(Hits->Strings(0), QStringLiteral("Page 1"));
    EXPECT_TRUE(F->SearchResultBox->Enabled());
    EXPECT_TRUE(D.SavePng(F, QDir::temp().filePath(QStringLiteral("kez_printed_search.png"))));
    // The file dialogs name the saved-report file as this engine's own.
    for (TControl* Button : {static_cast<TControl*>(F->LoadReport), static_cast<TControl*>(F->SaveReport)}) {
      D.ExpectFileDialog(String());
      D.Click(Button);
      ASSERT_FALSE(D.SeenBoxes().isEmpty());
      EXPECT_TRUE(D.SeenBoxes().back().contains(QStringLiteral(": VadidOro report file (*.QRP)")))
          << D.SeenBoxes().back().toStdString();
    }
    Searched = true;
    D.Click(F->ExitButton);
  });
  X.R->Preview();
  EXPECT_TRUE(Searched);
}

}  // namespace
