// Every window of the client on the library's grid and edit controls: no window keeps a control of the
// framework's plain grid or plain data-aware edits, and each list window and dialog opens over the demo data and
// paints (a PNG of each, for looking at, in KEZ_PNG_DIR or the temporary folder).
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QStringList>
#include <cstdio>

#include "app/main/KezErp.h"
#include "app/reports/WorkersReport.h"
#include "app/reports/ReportsForm.h"
#include "app/refdata/ItemsForm.h"
#include "app/warehouse/ReceiptOrdersForm.h"
#include "app/requests/RequestsForm.h"
#include "app/warehouse/IssueForm.h"
#include "app/shared/MainDataModule.h"
#include "framework/controls/Forms.h"
#include "framework/db/DB.h"
#include "framework/rtl/TypInfo.h"
#include "tests/app/AppDatabase.h"
#include "tests/app/AppWindowTest.h"
#include "tests/common/TestEnv.h"
#include "tests/support/TestDriver.h"

namespace {
const auto* const WindowsEnvironment = AppDatabase::Register("kez_windows");

QString PngDir() { return qEnvironmentVariable("KEZ_PNG_DIR", QDir::tempPath()); }

// The framework's controls that the library's replace.
const char* const Replaced[] = {"TDBGrid", "TDBLookupComboBox", "TDBEdit", "TDateTimePicker", "TComboBox"};

class WindowsTest : public TAppWindowTest {
 protected:
  void SetUp() override {
    REQUIRE_TEST_DB();
    StartDriver(60);
  }
  static TCustomForm* Window(const String& Name) {
    return dynamic_cast<TCustomForm*>(Application->FindComponent(Name));
  }
  // The data set a grid or lookup shows through its DataSource or ListSource property, or null.
  static TDataSet* SourceData(TComponent* C, const String& Prop) {
    if (!IsPublishedProp(C, Prop)) return nullptr;
    auto* s = dynamic_cast<TDataSource*>(GetObjectProp(C, Prop));
    return s ? s->DataSet() : nullptr;
  }
  // Shows the window modally with the data sets of its grids and lookups open, saves its PNG and closes it;
  // the data sets that were closed are closed again.
  void ShowAndGrab(TCustomForm* F) {
    std::vector<TDataSet*> opened;
    for (Integer i = 0; i < F->ComponentCount(); ++i) {
      TComponent* c = F->Components(i);
      for (const char* prop : {"DataSource", "ListSource"})
        if (TDataSet* d = SourceData(c, prop); d && !d->Active()) {
          d->Open();
          opened.push_back(d);
        }
    }
    const QString png = PngDir() + QStringLiteral("/kez_window_%1.png").arg(F->Name());
    QFile::remove(png);
    Driver->WhileModal([&] {
      EXPECT_TRUE(Driver->SavePng(F, png));
      F->SetModalResult(mrCancel);
    });
    F->ShowModal();
    for (auto it = opened.rbegin(); it != opened.rend(); ++it) (*it)->Close();
    EXPECT_FALSE(QImage(png).isNull()) << png.toStdString();
  }
};

TEST_F(WindowsTest, NoWindowKeepsAStandIn) {
  QStringList found;
  Integer windows = 0, grids = 0, lookups = 0;
  for (const TAppForm& f : AppForms()) {
    TCustomForm* w = Window(f.Name);
    if (!w) continue;  // the main window is not made here
    ++windows;
    for (Integer i = 0; i < w->ComponentCount(); ++i) {
      const String cls = w->Components(i)->ClassName();
      const String name = f.Name + u'.' + w->Components(i)->Name();
      for (const char* r : Replaced)
        if (cls == QLatin1String(r)) found << name + QStringLiteral(": ") + cls;
      grids += cls == u"TDBGridEh";
      lookups += cls == u"TDBLookupComboboxEh";
    }
  }
  EXPECT_EQ(windows, Integer(AppForms().size()) - 1);
  EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
  EXPECT_EQ(grids, 28);
  EXPECT_EQ(lookups, 19);
  // The lists whose rows the user may make higher.
  for (TDBGridEh* g : {Form3->DBGridEh1, Form37->DBGridEh1, Form41->DBGridEh1, Form47->DBGridEh1}) {
    SCOPED_TRACE(g->Owner()->Name().toStdString());
    EXPECT_TRUE(g->RowSizingAllowed());
  }
}

// The items list opens its records on the first one (in its sort) and shows that row selected while the focus is in
// the filter edit: every cell of the current row is painted in a selection colour, not in a row colour.
TEST_F(WindowsTest, ItemsListOpensOnItsFirstRowAndShowsItWithoutFocus) {
  TDataSet* items = DataModule6->inventory_items;
  items->Close();
  Driver->WhileModal([&] {
    TDBGridEh* g = Form3->DBGridEh1;
    EXPECT_EQ(items->RecNo(), 1);
    EXPECT_TRUE(Form3->Edit1->Focused());
    const QString png = PngDir() + QStringLiteral("/kez_items_unfocused.png");
    EXPECT_TRUE(Driver->SavePng(g, png));
    const QImage img(png);
    const Integer row = g->Row();
    EXPECT_EQ(row, g->TopRow());  // the grid's current row is the record's, the first row shown
    // The picture holds the grid's border too.
    const Integer border = (g->Width() - g->ClientWidth()) / 2;
    for (Integer col = 0; col < g->ColCount(); ++col) {
      const TRect r = g->CellRect(col, row, false);
      if (r.Width() <= 6) continue;
      const QRgb px = img.pixel(border + r.Left + 2, border + r.Top + 3) & 0xFFFFFF;
      EXPECT_NE(px, 0xFFFFFFu) << "column " << col;  // the window colour of a plain row
      EXPECT_NE(px, 0xEEFFEEu) << "column " << col;  // the colour of a painted item's row
    }
    Form3->SetModalResult(mrCancel);
  });
  Form3->ShowModal();
}

// A date box left empty is refused in the system's words before anything runs: the report is not prepared and the
// dates the box had before are not taken silently.
TEST_F(WindowsTest, AnEmptyDateBoxIsRefused) {
  for (TDBDateTimeEditEh* box : {Form18->DTPicker1, Form18->DTPicker2}) {
    SCOPED_TRACE(box->Name().toStdString());
    Form18->DTPicker1->SetValue(Variant(EncodeDate(2026, 11, 1)));
    Form18->DTPicker2->SetValue(Variant(EncodeDate(2026, 12, 1)));
    box->SetValue(Null());
    Driver->WhileModal([&] {
      Driver->ExpectMessageBox(QStringLiteral("Все поля должны быть заполнены!"), QStringLiteral("Ошибка"), IDOK);
      Driver->Click(Form18->Button4);
      EXPECT_FALSE(Form16->ReportQuery()->Active());
      Form18->SetModalResult(mrCancel);
    });
    Form18->ShowModal();
  }
}

// Each list window and dialog opens over the demo data and paints.
TEST_F(WindowsTest, EveryWindowOpensAndPaints) {
  const char* const names[] = {"Form30", "Form31", "Form26", "Form27", "Form5",  "Form2",  "Form32", "Form35",
                               "Form34", "Form14", "Form28", "Form29", "Form3",  "Form7",  "Form8",  "Form9",
                               "Form4",  "Form33", "Form10", "Form22", "Form36", "Form37", "Form38", "Form39",
                               "Form40", "Form41", "Form42", "Form43", "Form44", "Form46", "Form47", "Form48",
                               "Form24", "Form12", "Form13", "Form18", "Form19"};
  for (const char* n : names) {
    SCOPED_TRACE(n);
    TCustomForm* w = Window(QString::fromLatin1(n));
    ASSERT_NE(w, nullptr);
    ShowAndGrab(w);
  }
  std::printf("window PNGs: %s/kez_window_*.png\n", qPrintable(PngDir()));
}

}  // namespace
