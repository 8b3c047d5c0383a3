// The data grid as a user sees it, compared with approved pictures (tests/data/golden/): a focused grid with a
// rectangle of selected cells (their text in the highlight's own text colour), a frozen first column, check boxes
// of a yes/no column, a footer with a count and a sum. scripts/approve-golden.sh approves a change of the drawing.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include "framework/rtl/ScopeGuard.h"
#include "grid/dbgrid/DBGridEh.h"
#include "grid/dbgrid/DBGridEhParams.h"
#include "tests/common/FormFixture.h"
#include "tests/common/Golden.h"
#include "tests/common/TestDataSet.h"
#include "tests/support/TestDriver.h"

namespace {

class GoldenGrid : public TFormTest {
 protected:
  void SetUp() override {
    DS = new TTestDataSet(&Owner);
    DS->FieldDefs()->Add("№", ftInteger);
    DS->FieldDefs()->Add("Наименование", ftWideString, 30);
    DS->FieldDefs()->Add("Кол-во", ftFloat);
    DS->FieldDefs()->Add("Годен", ftBoolean);
    const char* const Names[] = {"Ёрш 12×40", "Втулка №7", "Шайба М8", "Болт М10×60", "Гайка М10"};
    for (int R = 0; R < 5; ++R)
      DS->AddRow({Variant(R + 1), Variant(String::fromUtf8(Names[R])), Variant(1.5 * (R + 1)), Variant(R % 2 == 0)});
    DS->Open();
    Src = new TDataSource(&Owner);
    Src->SetDataSet(DS);
    MakeForm(40, 40, 460, 230);
    Grid = PlaceClient<TDBGridEh>();
    Grid->SetOptions(Grid->Options() + TDBGridOptions{dgMultiSelect});
    for (const char* F : {"№", "Наименование", "Кол-во", "Годен"})
      Grid->Columns()->Add()->SetFieldName(String::fromUtf8(F));
    Grid->SetFrozenCols(1);
    Grid->SetFooterRowCount(1);
    Grid->Columns()->Items(0)->Footer()->SetValueType(fvtCount);
    Grid->Columns()->Items(2)->Footer()->SetValueType(fvtSum);
    Grid->SetDataSource(Src);
    Show(20);
    Driver->Focus(Grid);
    Driver->ProcessEvents(10);
  }
  QImage Shot(const char* Name) {
    Driver->ProcessEvents(10);
    const QString File = QDir::temp().filePath(QStringLiteral("kez-%1.png").arg(Name));
    EXPECT_TRUE(Driver->SavePng(Grid, File));
    return QImage(File);
  }
  TComponent Owner{nullptr};
  TTestDataSet* DS = nullptr;
  TDataSource* Src = nullptr;
  TDBGridEh* Grid = nullptr;
};

TEST_F(GoldenGrid, FocusedSelectionFrozenColumnChecksAndFooter) {
  EXPECT_MATCHES_GOLDEN(Shot("grid-plain"), "grid-plain");
  // Two rows by two columns selected with Shift and the arrows, from the second row's name: in the lightened
  // selection (the cells' text keeps its colour), then in the highlight's own colour (its text in the highlight's
  // text colour).
  auto Back = ScopeGuard([] { DBGridEhDefaultStyle()->SetLuminateSelection(true); });
  for (const bool Lightened : {true, false}) {
    DBGridEhDefaultStyle()->SetLuminateSelection(Lightened);
    DS->First();
    DS->Next();
    Grid->SetCol(Grid->IndicatorOffset() + 1);
    Driver->ProcessEvents(5);
    for (Word K : {VK_RIGHT, VK_DOWN}) Driver->KeyClick(Grid, K, TShiftState() << ssShift);
    ASSERT_EQ(Grid->Selection()->SelectionType(), gstRectangle);
    const char* Name = Lightened ? "grid-selected-focused" : "grid-selected-highlight";
    EXPECT_MATCHES_GOLDEN(Shot(Name), Name);
  }
  // The frozen column let go again.
  Grid->SetFrozenCols(0);
  EXPECT_EQ(Grid->FrozenCols(), 0);
}

}  // namespace
