// The page-document viewer as a user drives it: a report running into it shows page 1 while later pages come
// and can be cancelled; paging, keys, zoom, thumbnails, the search dialog, copying a page, saving and loading
// a document file (a damaged one refused, the shown document kept), clicks on the page's controls reaching the
// report's event, the modal view returning once the viewer is closed, and a program's own preview in place
// of the viewer.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QRegularExpression>
#include <set>

#include "framework/controls/Messages.h"
#include "framework/graphics/Clipbrd.h"
#include "framework/rtl/ScopeGuard.h"
#include "report/pagedoc/ZUZBrowser.h"
#include "report/pagedoc/ZUZSearchFrm.h"
#include "tests/report/pagedoc/ZuzFixture.h"
#include "tests/support/TestDriver.h"

using namespace zuz;

namespace {

struct TViewerFixture {
  TTestDriver D;
  TThreePageReport T;
  TQRXStandardViewer* V = nullptr;
  struct TEvent {
    TPrevEventType Type;
    String Name, Text;
    Integer Rec;
  };
  std::vector<TEvent> Events;

  explicit TViewerFixture(int Extra = 0) : T(Extra) {
    D.OnFailure = [](const String& M) { ADD_FAILURE() << M.toStdString(); };
    T.R->OnPrevXEvent = [this](TObject*, TPrevEventType E, const String& N, const String& X, Integer R) {
      Events.push_back({E, N, X, R});
    };
  }
  ~TViewerFixture() {
    if ((V = D.FindForm<TQRXStandardViewer>())) {
      V->Close();
      D.ProcessEvents();
    }
  }
  TQRXDocument* Doc() const { return V ? V->Document() : nullptr; }
  String Panel(int I) const { return V->StatusBar->Panels()->Items(I)->Text(); }
  void Search(const QString& Text, bool Case = false) {
    D.WhileModal([this, Text, Case] {
      auto* Dlg = D.FindForm<TQRXSearchDlg>();
      ASSERT_NE(Dlg, nullptr);
      EXPECT_EQ(Dlg->Caption(), QStringLiteral("ZUZ Text Search"));
      D.Type(Dlg->Edit1, Text);
      if (Case) D.Click(Dlg->CheckBox1);
      D.Click(Dlg->SpeedButton2);
    });
    D.Click(V->FindButton);
  }
};

QString Png(const QString& Name) { return QDir::temp().filePath(QStringLiteral("kez_zuz_viewer_") + Name); }

}  // namespace

TEST(ZuzViewer, ShowsTheFirstPageWhileTheReportRunsThenPagesZoomsAndFinds) {
  TViewerFixture X(7);  // ten pages
  bool Checked = false;
  X.T.Detail->AfterPrint = [&](TQRCustomBand*, bool) {
    if (X.T.R->PageNumber() != 4 || Checked) return;
    Checked = true;
    X.D.ProcessEvents();
    X.V = X.D.FindForm<TQRXStandardViewer>();
    ASSERT_NE(X.V, nullptr);
    EXPECT_TRUE(X.V->Visible());
    // The tool bar shows pictures, one per button.
    ASSERT_EQ(X.V->ToolBar1->Images(), X.V->Images);
    EXPECT_EQ(X.V->Images->Count(), 17);
    EXPECT_EQ(X.V->ExitButton->ImageIndex(), 16);
    EXPECT_EQ(X.V->ZoomFit->Width(), 32);
    EXPECT_EQ(X.Doc()->Pagecount(), 3) << "pages arrive as they end";
    EXPECT_GT(X.V->Image1->Width(), 100) << "page 1 is shown";
    EXPECT_TRUE(X.V->cancelbutton->Enabled());
    EXPECT_TRUE(X.V->nextpage->Enabled());
    EXPECT_FALSE(X.V->Print->Enabled());
    X.D.Click(X.V->nextpage);
    EXPECT_EQ(X.V->PageNumber, 2);
    EXPECT_TRUE(X.D.SavePng(X.V, Png(QStringLiteral("running.png"))));
    X.D.Click(X.V->PrintSetup);  // does nothing while the run goes on
  };
  TQRXDocument* Doc = new TQRXDocument(X.T.R);
  Doc->Showthumbs = Doc->ShowSearch = true;
  Doc->InitViewerZoomState = qrZoom100;
  Doc->ViewReport(X.T.R);
  ASSERT_TRUE(Checked);
  X.V = X.D.FindForm<TQRXStandardViewer>();
  ASSERT_NE(X.V, nullptr) << "the viewer stays open after the run";
  EXPECT_EQ(Doc->Pagecount(), 10);
  EXPECT_TRUE(Doc->DisplayFinished());
  EXPECT_TRUE(X.V->Print->Enabled());
  EXPECT_FALSE(X.V->cancelbutton->Enabled());
  EXPECT_EQ(X.T.R->PrinterSettings()->LastPage, 10);
  EXPECT_EQ(X.V->ThumbGrid->RowCount(), 10);
  EXPECT_EQ(X.V->Caption(), QStringLiteral("Report Preview : Ведомость <b>"));

  // Paging by buttons and keys.
  X.D.Click(X.V->LastPage);
  EXPECT_EQ(X.V->PageNumber, 10);
  X.D.Click(X.V->nextpage);
  EXPECT_EQ(X.V->PageNumber, 10);
  EXPECT_EQ(X.Panel(1), QStringLiteral("Page: 10 of 10"));
  struct {
    Word Key;
    TShiftState Shift;
    Integer From, To;
  } Keys[] = {{VK_PRIOR, {}, 5, 4},           {VK_PRIOR, {ssCtrl}, 5, 1},           {VK_NEXT, {}, 5, 6},
              {VK_NEXT, {ssCtrl}, 5, 10},      {VK_NEXT, {ssCtrl, ssShift}, 5, 6}, {VK_END, {ssCtrl}, 5, 10},
              {VK_HOME, {}, 5, 1},             {VK_PRIOR, {}, 1, 1}};
  for (const auto& K : Keys) {
    X.V->SelectPage(K.From);
    X.D.KeyClick(X.V, K.Key, K.Shift);
    EXPECT_EQ(X.V->PageNumber, K.To) << K.Key;
  }
  X.D.ExpectInput(QString(), QStringLiteral("7"));
  X.D.Click(X.V->GotoPageButton);
  EXPECT_EQ(X.V->PageNumber, 7);
  X.D.ExpectInput(QString(), QStringLiteral("99"));
  X.D.Click(X.V->GotoPageButton);
  EXPECT_EQ(X.V->PageNumber, 1);

  // Zoom: the menu's 130 %, 100 %, fit and width.
  X.V->N50Click(X.D.Find<TComponent>(X.V, QStringLiteral("N130")));
  EXPECT_EQ(Doc->ZoomFactor(), 130);
  EXPECT_EQ(X.Panel(0), QStringLiteral("Zoom: 130  %"));
  EXPECT_EQ(X.V->Image1->Width(), 1032);
  X.D.Click(X.V->Zoom100);
  EXPECT_EQ(X.V->Image1->Width(), 794);
  X.D.Click(X.V->ZoomFit);
  EXPECT_EQ(X.V->ZoomState(), qrZoomToFit);
  EXPECT_LE(X.V->Image1->Height(), X.V->ScrollBox1->Height());
  X.D.Click(X.V->ZoomToWidth);
  EXPECT_LE(X.V->Image1->Width(), X.V->ScrollBox1->Width());

  // A thumbnail cell selects its page.
  X.D.ClickAt(X.V->ThumbGrid, X.V->ThumbGrid->CellRect(0, 1).CenterPoint());
  EXPECT_EQ(X.V->PageNumber, 2);

  // Search: the hits listed, the first selected; a word in no text.
  X.Search(QStringLiteral("ИТОГО"));
  ASSERT_EQ(X.V->SearchResultBox->Items()->Count(), 1);
  EXPECT_EQ(X.V->SearchResultBox->Items()->Strings(0), QStringLiteral("Ёлкин Семён итого"));
  EXPECT_EQ(X.V->PageNumber, 3);
  EXPECT_EQ(X.V->Tabs->ActivePage(), X.V->TabSearchResult);
  EXPECT_TRUE(X.D.SavePng(X.V, Png(QStringLiteral("found.png"))));
  X.Search(QStringLiteral("ИТОГО"), true);
  EXPECT_EQ(X.V->SearchResultBox->Items()->Strings(0), QStringLiteral("No matching text"));
  EXPECT_FALSE(X.V->SearchResultBox->Enabled());

  // Copying the page puts its picture on the clipboard.
  X.D.Click(X.V->copybutton);
  TBitmap Copied;
  Copied.Assign(Clipboard());
  EXPECT_EQ(Copied.Width(), 794);
  EXPECT_EQ(Copied.Height(), 1123);
}

TEST(ZuzViewer, CancelStopsTheRunAndClicksReachTheReport) {
  TViewerFixture X(27);  // thirty records
  X.T.Detail->AfterPrint = [&](TQRCustomBand*, bool) {
    if (X.T.R->PageNumber() != 3) return;
    X.D.ProcessEvents();
    if (auto* V = X.D.FindForm<TQRXStandardViewer>()) X.D.Click(V->cancelbutton);
  };
  TQRXDocument* Doc = new TQRXDocument(X.T.R);
  Doc->InitViewerZoomState = qrZoom100;
  Doc->ViewReport(X.T.R);
  X.V = X.D.FindForm<TQRXStandardViewer>();
  ASSERT_NE(X.V, nullptr);
  EXPECT_LT(Doc->Pagecount(), 30);
  EXPECT_GE(Doc->Pagecount(), 2);
  X.D.ProcessEvents();

  // A click on the record's name on page 2 reaches OnPrevXEvent with the control, its text and its record.
  X.V->SelectPage(2);
  X.D.ProcessEvents();
  Integer Hit = -1;
  for (Integer I = 0; I < Doc->PageItems()->Count(); ++I)
    if (Doc->PageItems()->Strings(I) == QStringLiteral("NameText")) Hit = I;
  ASSERT_GE(Hit, 0);
  const auto* Item = static_cast<TPageItem*>(Doc->PageItems()->Objects(Hit));
  X.Events.clear();
  X.D.ClickAt(X.V->Image1, TPoint(Item->xpos + 3, Item->ypos + 3));
  ASSERT_FALSE(X.Events.empty());
  const auto& Click = X.Events.back();
  EXPECT_EQ(Click.Type, etControlClick);
  EXPECT_EQ(Click.Name, QStringLiteral("NameText"));
  EXPECT_EQ(Click.Text, QStringLiteral("Сидорова Анна"));
  EXPECT_EQ(Click.Rec, 2);
  X.Events.clear();
  X.D.MouseMove(X.V->Image1, TPoint(Item->xpos + 3, Item->ypos + 3));
  X.D.MouseMove(X.V->Image1, TPoint(3, 3));
  ASSERT_GE(X.Events.size(), 2u);
  EXPECT_EQ(X.Events[X.Events.size() - 2].Type, etMouseOver);
  EXPECT_EQ(X.Events.back().Type, etMouseOut);
  EXPECT_TRUE(X.D.SavePng(X.V, Png(QStringLiteral("cancelled.png"))));
}

TEST(ZuzViewer, SavesLoadsAndKeepsItsDocumentOnADamagedFile) {
  TViewerFixture X;
  const QString Dir = TempDir(QStringLiteral("viewer"));
  X.T.R->OnPrevXEvent = nullptr;  // nobody takes the save button: the viewer saves the document itself
  TQRXDocument* Doc = new TQRXDocument(X.T.R);
  Doc->ViewReport(X.T.R);
  X.V = X.D.FindForm<TQRXStandardViewer>();
  ASSERT_NE(X.V, nullptr);
  const QString Saved = Dir + QStringLiteral("/saved.zuz");
  X.D.ExpectFileDialog(Saved);
  X.D.Click(X.V->SaveReport);
  ASSERT_TRUE(QFile::exists(Saved));
  EXPECT_EQ(RunTool(QStringLiteral("xmllint"), {QStringLiteral("--valid"), QStringLiteral("--noout"), Saved}), QString());

  // A truncated file and a foreign one: a message, and the document shown stays.
  QFile In(Saved);
  ASSERT_TRUE(In.open(QIODevice::ReadOnly));
  const QByteArray Bytes = In.readAll();
  const QString Cut = Dir + QStringLiteral("/cut.zuz"), Foreign = Dir + QStringLiteral("/foreign.xml");
  QFile C(Cut);
  C.open(QIODevice::WriteOnly);
  C.write(Bytes.left(Bytes.size() / 2));
  C.close();
  QFile F(Foreign);
  F.open(QIODevice::WriteOnly);
  F.write("<?xml version=\"1.0\"?><html><body>x</body></html>");
  F.close();
  for (const QString& Bad : {Cut, Foreign}) {
    X.D.ExpectFileDialog(Bad);
    X.D.ExpectMessageBox(QString(), QString(), IDOK);
    X.D.Click(X.V->LoadReport);
    EXPECT_TRUE(X.D.AllExpectationsMet());
    EXPECT_TRUE(Doc->DocumentLoaded());
    EXPECT_EQ(Doc->Pagecount(), 3);
  }
  // A good file loads with a report of its own for printing; every page prints, on the printer chosen now when the
  // report's own printer is no longer there.
  X.D.ExpectFileDialog(Saved);
  X.D.Click(X.V->LoadReport);
  EXPECT_EQ(Doc->Pagecount(), 3);
  EXPECT_EQ(X.V->PageNumber, 1);
  ASSERT_TRUE(Doc->Vadidoro());
  EXPECT_NE(Doc->Vadidoro(), X.T.R);
  const QString Pdf = Dir + QStringLiteral("/all.pdf");
  Printer()->SetFileName(Pdf);
  Doc->Vadidoro()->PrinterSettings()->PrinterIndex = Printer()->Printers()->Count() + 3;
  X.D.Click(X.V->Print);
  Printer()->SetFileName(QString());
  EXPECT_TRUE(RunTool(QStringLiteral("pdfinfo"), {Pdf}).contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\b"))));
}

// The print setup of a finished document: the range, copies and the printer's paper tray accepted in the dialog
// become the report's settings.
TEST(ZuzViewer, PrintSetupKeepsTheChoicesOfTheDialog) {
  TViewerFixture X;
  X.T.R->OnPrevXEvent = nullptr;
  TQRXDocument* Doc = new TQRXDocument(X.T.R);
  Doc->ViewReport(X.T.R);
  X.V = X.D.FindForm<TQRXStandardViewer>();
  ASSERT_NE(X.V, nullptr);
  TDeviceMode& Mode = Printer()->DeviceMode();
  const auto Tray = Mode.dmDefaultSource;
  Mode.dmDefaultSource = QRBinCode(Lower);  // the lower tray, as the printer's own settings chose it
  X.D.WhileModal([&] {
    TCustomForm* Dlg = X.D.FindForm(QStringLiteral("QRPrintDialog"));
    ASSERT_NE(Dlg, nullptr);
    X.D.Click(X.D.Find<TRadioButton>(Dlg, QStringLiteral("PageNums")));
    X.D.Find<TEdit>(Dlg, QStringLiteral("FromEdit"))->SetText(QStringLiteral("2"));
    X.D.Find<TEdit>(Dlg, QStringLiteral("ToEdit"))->SetText(QStringLiteral("3"));
    X.D.Find<TEdit>(Dlg, QStringLiteral("CopiesEdit"))->SetText(QStringLiteral("2"));
    X.D.Click(X.D.Find<TButton>(Dlg, QStringLiteral("OKButton")));
  });
  X.D.Click(X.V->PrintSetup);
  Mode.dmDefaultSource = Tray;
  const TVadidOroPrinterSettings* S = X.T.R->PrinterSettings();
  EXPECT_EQ(X.V->Tag(), 0);
  EXPECT_EQ(S->FirstPage, 2);
  EXPECT_EQ(S->LastPage, 3);
  EXPECT_EQ(S->Copies, 2);
  EXPECT_EQ(S->CustomBinCode, QRBinCode(Lower));
  EXPECT_EQ(S->OutputBin, Lower);
}

TEST(ZuzViewer, ModalViewReturnsWhenTheViewerCloses) {
  TViewerFixture X;
  bool Closed = false;
  // Closes the viewer once the run has ended (the modal view waits for that).
  std::function<void()> CloseWhenDone = [&] {
    auto* V = X.D.FindForm<TQRXStandardViewer>();
    if (!V || !V->ReportFinished()) {
      X.D.Later(50, CloseWhenDone);
      return;
    }
    Closed = true;
    X.D.Click(V->ExitButton);
  };
  X.D.Later(50, CloseWhenDone);
  X.T.R->PreviewXML(true);
  EXPECT_TRUE(Closed);
  X.D.ProcessEvents();
  EXPECT_EQ(X.D.FindForm<TQRXStandardViewer>(), nullptr);
  // A loaded document with no report behind it shows too.
  const QString Dir = TempDir(QStringLiteral("modal"));
  X.T.Export(Dir + QStringLiteral("/r.zuz"));
  TQRXDocument Doc(nullptr);
  Doc.LoadAndViewXML(Dir + QStringLiteral("/r.zuz"), nullptr, false);
  auto* V = X.D.FindForm<TQRXStandardViewer>();
  ASSERT_NE(V, nullptr);
  EXPECT_TRUE(V->Print->Enabled());
  EXPECT_FALSE(V->SaveReport->Enabled());
  X.D.Click(V->nextpage);
  EXPECT_EQ(V->PageNumber, 2);
  V->Close();
  X.D.ProcessEvents();
}

// A program that shows documents in a preview of its own gets the page the document is at drawn into the
// preview's image, with the page's controls in the hit list, and is told the page count once the document is there.
TEST(ZuzViewer, AProgramsOwnPreviewShowsTheCurrentPage) {
  struct TOwnPreview : TQRXMLPreviewInterface {
    TImage* Img;
    Integer* Completed;
    TOwnPreview(TImage* I, Integer* C) : TQRXMLPreviewInterface(nullptr), Img(I), Completed(C) {}
    TImage* GetImageControl() override { return Img; }
    void ReportCompleted(Integer Count) override { *Completed = Count; }
  };
  std::vector<std::unique_ptr<TImage>> Images;
  Integer Completed = -1;
  const TQRXMLPreviewInterfaceFactory Standard = XMLPreviewInterfaceClass;
  XMLPreviewInterfaceClass = [&] {
    Images.emplace_back(new TImage(nullptr));
    return static_cast<TQRXMLPreviewInterface*>(new TOwnPreview(Images.back().get(), &Completed));
  };
  auto Restore = ScopeGuard([&] { XMLPreviewInterfaceClass = Standard; });
  TThreePageReport T;
  const QString Dir = TempDir(QStringLiteral("ownpreview"));
  T.Export(Dir + QStringLiteral("/r.zuz"));
  // The page's record number, read from the hit list of what was drawn last.
  auto DrawnRecords = [](TQRXDocument& D) {
    std::set<Integer> R;
    for (Integer I = 0; I < D.PageItems()->Count(); ++I)
      if (static_cast<TPageItem*>(D.PageItems()->Objects(I))->controlID == QStringLiteral("NameText"))
        R.insert(static_cast<TPageItem*>(D.PageItems()->Objects(I))->DBRecord);
    return R;
  };
  TQRXDocument Doc(nullptr);
  Doc.LoadAndViewXML(Dir + QStringLiteral("/r.zuz"), nullptr, false);
  ASSERT_EQ(Images.size(), 1u);
  EXPECT_EQ(Completed, 3);
  EXPECT_EQ(Images[0]->Width(), 794) << "page 1 at 100 %";
  ASSERT_TRUE(dynamic_cast<TBitmap*>(Images[0]->Picture()->Graphic()));
  EXPECT_EQ(DrawnRecords(Doc), std::set<Integer>{0});
  // Shown again at the last page: the new preview's image holds that page.
  Doc.SetCurrentPage(2);
  Doc.ViewDocument(false);
  ASSERT_EQ(Images.size(), 2u);
  ASSERT_TRUE(dynamic_cast<TBitmap*>(Images[1]->Picture()->Graphic()));
  EXPECT_EQ(Images[1]->Height(), 1123);
  EXPECT_EQ(DrawnRecords(Doc), std::set<Integer>{2});
}

TEST(ZuzViewer, CompositeReportAsOneDocument) {
  TViewerFixture X;
  TThreePageReport Second;
  TQRCompositeReport C(nullptr);
  C.SetReportTitle(QStringLiteral("Две ведомости"));
  C.OnAddReports = [&](TObject*) {
    C.Reports()->Add(X.T.R);
    C.Reports()->Add(Second.R);
  };
  C.PreviewXML();
  X.V = X.D.FindForm<TQRXStandardViewer>();
  ASSERT_NE(X.V, nullptr);
  ASSERT_TRUE(X.Doc());
  EXPECT_EQ(X.Doc()->Pagecount(), 6);
  EXPECT_EQ(X.V->Caption(), QStringLiteral("Report Preview : Две ведомости"));
  EXPECT_EQ(X.Doc()->Vadidoro(), X.T.R);
  X.D.Click(X.V->LastPage);
  EXPECT_EQ(X.V->PageNumber, 6);
}
