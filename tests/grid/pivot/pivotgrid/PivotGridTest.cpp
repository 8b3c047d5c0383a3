// The pivot grid on real widgets: the laid-out cross table with subtotals and "Общий итог", expanding and
// collapsing groups and levels (kept through a rebuild), sorting by a field caption and by a data column,
// dragging captions between and within the axes, copying a selection, the selection summary, editing a leaf
// cell of a PostgreSQL source (written through the application's handler and checked with SQL) and the
// refused edits, the progress panel, the loading state and cancelling a build with Esc.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QDir>
#include <QKeyEvent>
#include <QThread>
#include <QWidget>
#include <memory>

#include "framework/ado/ADODB.h"
#include "framework/controls/Forms.h"
#include "framework/graphics/Clipbrd.h"
#include "framework/graphics/Themes.h"
#include "framework/rtl/ScopeGuard.h"
#include "grid/base/GridLibLangConsts.h"
#include "grid/dbgrid/DBGridEhFilterDropDown.h"
#include "grid/pivot/PivotGridsEh.h"
#include "tests/common/TestEnv.h"
#include "tests/support/TestDriver.h"

namespace {

std::string Lines(const QStringList& L) { return L.join("\n").toStdString(); }

struct SaleRow {
  const char* Region;
  const char* Product;
  int Year;
  double Amount;
};
// Казань/Винт/2022 has two records behind one leaf cell.
const SaleRow Sales[] = {{"Москва", "Болт", 2021, 10},  {"Москва", "Болт", 2022, 20}, {"Москва", "Гайка", 2021, 5},
                         {"Казань", "Болт", 2021, 7},   {"Казань", "Винт", 2022, 1.5}, {"Казань", "Винт", 2022, 2.5}};

class PivotGridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Driver = std::make_unique<TTestDriver>(120);
    Driver->OnFailure = [](const String& M) { ADD_FAILURE() << M.toStdString(); };
    Form = NewObject<TForm>(nullptr, 0);
    const TRect Work = Screen->Monitors(0)->WorkareaRect();
    Form->SetBounds(Work.Left + 40, Work.Top + 40, 640, 360);
    DS = new TPivotDataSourceEh(Form);
    DS->SetName("Pivot");
    Grid = new TPivotGridEh(Form);
    Grid->SetParent(Form);
    Grid->SetBounds(8, 8, 600, 300);
  }
  void TearDown() override {
    delete Form;
    Driver->ProcessEvents(10);
    Driver.reset();
  }
  // The sales as an in-memory table.
  TDataSet* MemSource() {
    auto* T = new TMemTableEh(Form);
    T->FieldDefs()->Add("region", ftWideString, 20);
    T->FieldDefs()->Add("product", ftWideString, 20);
    T->FieldDefs()->Add("year", ftInteger);
    T->FieldDefs()->Add("amount", ftFloat);
    T->CreateDataSet();
    for (const SaleRow& S : Sales) {
      T->Append();
      T->FieldByName("region")->SetAsString(QString::fromUtf8(S.Region));
      T->FieldByName("product")->SetAsString(QString::fromUtf8(S.Product));
      T->FieldByName("year")->SetAsInteger(S.Year);
      T->FieldByName("amount")->SetAsFloat(S.Amount);
      T->Post();
    }
    return T;
  }
  void Load(TDataSet* Source, const QStringList& Rows = {"region", "product"}, const QStringList& Cols = {"year"}) {
    Source->FieldByName("region")->SetDisplayLabel("Регион");
    Source->FieldByName("product")->SetDisplayLabel("Товар");
    Source->FieldByName("year")->SetDisplayLabel("Год");
    DS->SetDataSet(Source);
    DS->PivotFields()->AddAllPivotFields(true);
    DS->PivotDataStructBeginUpdate();
    DS->RowFields()->AddStrings(Rows);
    DS->ColumnFields()->AddStrings(Cols);
    DS->ValueFieldDefs()->Add()->SetPivotFieldName("amount");
    DS->PivotDataStructEndUpdate();
    Grid->SetPivotDataSource(DS);
    Form->Show();
    Driver->ProcessEvents(20);
    DS->LoadAndBuildPivotData();
    Driver->ProcessEvents(20);
  }
  // The visible grid as text, one line per row: axis cells as shown, data cells as their values.
  std::string Text() { return Table().join("\n").toStdString(); }
  QStringList Table() {
    QStringList Lines;
    for (Integer R = 0; R < Grid->FullRowCount(); ++R) {
      QStringList Cells;
      for (Integer C = 0; C < Grid->FullColCount(); ++C) {
        TPivotCellEh* P = Grid->GetVisPivotGridArray(C, R);
        if (!P)
          Cells << "?";
        else if (P->IsDataKind())
          Cells << VarToStr(P->Value);
        else
          Cells << Grid->AxisCellDisplayText(C, R, P);
      }
      Lines << Cells.join(" | ");
    }
    return Lines;
  }
  TPoint CellPoint(Integer C, Integer R, Integer DX = -1) {
    const TRect Rc = Grid->CalcCellRect(C, R);
    return TPoint(DX < 0 ? (Rc.Left + Rc.Right) / 2 : Rc.Left + DX, (Rc.Top + Rc.Bottom) / 2);
  }
  void ClickCell(Integer C, Integer R, Integer DX = -1, TShiftState Shift = TShiftState()) {
    Driver->ClickAt(Grid, CellPoint(C, R, DX), mbLeft, Shift);
    Driver->ProcessEvents(10);
  }
  // Types Text into the current cell's editor and leaves it with Enter.
  void TypeInto(Integer C, Integer R, const String& Text) {
    ClickCell(C, R);
    Driver->KeyClick(Grid, VK_F2);
    Driver->ProcessEvents(10);
    ASSERT_TRUE(Grid->InplaceEditor());
    Driver->KeyClick(Grid->InplaceEditor()->EditCoreControl(), 'A', TShiftState{ssCtrl});
    Driver->Type(Grid->InplaceEditor()->EditCoreControl(), Text);
    Driver->KeyClick(Grid->InplaceEditor()->EditCoreControl(), VK_RETURN);
    Driver->ProcessEvents(10);
  }
  void ExpectConsistent() { EXPECT_EQ(Grid->CheckConsistency(), String()); }
  String Png(const char* Name) { return QDir::temp().filePath(QString("kez_pivot_%1.png").arg(Name)); }

  std::unique_ptr<TTestDriver> Driver;
  TForm* Form = nullptr;
  TPivotDataSourceEh* DS = nullptr;
  TPivotGridEh* Grid = nullptr;
};

const QStringList BaseTable{
    " |  | Год |  | ",
    "Регион | Товар | 2021 | 2022 | Общий итог",
    "Казань | Болт | 7 |  | 7",
    " | Винт |  | 4 | 4",
    "Казань Итог |  | 7 | 4 | 11",
    "Москва | Болт | 10 | 20 | 30",
    " | Гайка | 5 |  | 5",
    "Москва Итог |  | 15 | 20 | 35",
    "Общий итог |  | 22 | 24 | 46",
};

TEST_F(PivotGridTest, LaysOutSubtotalsAndGrandTotals) {
  Load(MemSource());
  EXPECT_EQ(Text(), Lines(BaseTable));
  ExpectConsistent();
  EXPECT_EQ(Grid->FixedColCount(), 2);
  EXPECT_EQ(Grid->FixedRowCount(), 2);
  // The source array keeps every axis line; the subtotal caption's font is the bold aggregate font.
  EXPECT_EQ(Grid->PivotGridArrayRowCount(), 2 + 7);
  TPivotCellDrawParamsEh* Params = Grid->CellDrawParams();
  Grid->FillAxisValueDrawParams(Params, 0, 4, Grid->GetVisPivotGridArray(0, 4));
  EXPECT_TRUE(Params->Font()->Style().Contains(fsBold));
  EXPECT_TRUE(Driver->SavePng(Grid, Png("totals")));

  // With subtotals before their groups the row-field captions stay in place.
  Grid->SetRowAggrBeforeData(true);
  EXPECT_EQ(Text(), Lines(QStringList{" |  | Год |  | ", "Регион | Товар | 2021 | 2022 | Общий итог",
                                  "Казань Итог |  | 7 | 4 | 11", " | Болт | 7 |  | 7", " | Винт |  | 4 | 4",
                                  "Москва Итог |  | 15 | 20 | 35", " | Болт | 10 | 20 | 30", " | Гайка | 5 |  | 5",
                                  "Общий итог |  | 22 | 24 | 46"}));
  ExpectConsistent();
  EXPECT_TRUE(Driver->SavePng(Grid, Png("totals_before")));
}

// Each grand total switched off and on alone: its line goes and comes back, the other stays.
TEST_F(PivotGridTest, GrandTotalsFollowTheirOptionsOneAtATime) {
  Load(MemSource());
  QStringList NoRow = BaseTable;
  NoRow.removeLast();
  QStringList NoCol;
  for (const QString& L : BaseTable) NoCol << L.left(L.lastIndexOf(" | "));
  struct Case {
    TPivotGridOptionEh Option;
    const QStringList* Without;
  };
  for (const Case& K : {Case{pgoGrandTotalRowEh, &NoRow}, Case{pgoGrandTotalColumnEh, &NoCol}}) {
    SCOPED_TRACE(int(K.Option));
    TPivotGridOptionsEh O = Grid->PivotOptions();
    ASSERT_TRUE(O.Contains(K.Option));
    Grid->SetPivotOptions(O - TPivotGridOptionsEh{K.Option});
    Driver->ProcessEvents(10);
    EXPECT_EQ(Text(), Lines(*K.Without));
    Grid->SetPivotOptions(O);
    Driver->ProcessEvents(10);
    EXPECT_EQ(Text(), Lines(BaseTable));
    ExpectConsistent();
  }
}

// The captions of the fields follow the grid's font until they are given a font of their own.
TEST_F(PivotGridTest, FieldCaptionsFollowTheGridsFont) {
  Load(MemSource());
  auto RedIn = [&](Integer C, Integer R) {
    const String File = Png("font_follow");
    EXPECT_TRUE(Driver->SavePng(Grid, File));
    const QImage Shot(File);
    const TRect Rc = Grid->CalcCellRect(C, R);
    int N = 0;
    for (int Y = Rc.Top + 1; Y < Rc.Bottom - 1; ++Y)
      for (int X = Rc.Left + 1; X < Rc.Right - 1; ++X) {
        const QColor P = Shot.pixelColor(X, Y);
        if (P.red() > 150 && P.green() < 90 && P.blue() < 90) ++N;
      }
    return N;
  };
  const Integer CaptionCol = 0, CaptionRow = 1;  // "Регион"
  ASSERT_EQ(Grid->AxisCellDisplayText(CaptionCol, CaptionRow, Grid->GetVisPivotGridArray(CaptionCol, CaptionRow)),
            "Регион");
  EXPECT_EQ(RedIn(CaptionCol, CaptionRow), 0);
  Grid->Font()->SetColor(clRed);
  Driver->ProcessEvents(10);
  EXPECT_GT(RedIn(CaptionCol, CaptionRow), 10);
  // A font of its own stays.
  Grid->GridCellParams()->FieldNameFont()->SetColor(clBlack);
  Grid->Font()->SetColor(clMaroon);
  Grid->Font()->SetColor(clRed);
  Driver->ProcessEvents(10);
  EXPECT_EQ(RedIn(CaptionCol, CaptionRow), 0);
}

// A grid with no fields says so in a box of its own colour over the empty cells and their lines.
TEST_F(PivotGridTest, NotLoadedMessageSitsOnAPlainBox) {
  Grid->SetBounds(8, 8, 230, 90);  // the empty cells reach under the message
  Form->Show();
  Driver->ProcessEvents(20);
  const String File = Png("not_loaded");
  ASSERT_TRUE(Driver->SavePng(Grid, File));
  const QImage Shot(File);
  Grid->Canvas()->Font()->Assign(Grid->Font());
  const TSize S = Grid->Canvas()->TextExtent(GridLibLanguageConsts()->PivotDataIsNotLoadedEh());
  ASSERT_GT(S.cx, 0);
  const Integer W = S.cx, H = S.cy + 2;
  const Integer O = (Grid->Width() - Grid->ClientWidth()) / 2;  // the border
  const Integer L = O + (Grid->ClientWidth() - W) / 2 - 5, T = O + (Grid->ClientHeight() - H) / 2 - 5;
  const TColor Own = ColorToRGB(Grid->Color());
  int Frame = 0, Other = 0;
  // The margins of the box above and below the text: nothing but the grid's colour.
  for (const Integer Y : {T + 1, T + 2, T + 3, T + H + 7, T + H + 8})
    for (Integer X = L + 1; X < L + W + 9; ++X) {
      const QColor P = Shot.pixelColor(X, Y);
      if (TColor(P.red() | (P.green() << 8) | (P.blue() << 16)) != Own) ++Other;
    }
  for (Integer X = L + 1; X < L + W + 9; ++X)
    if (Shot.pixelColor(X, T) != Shot.pixelColor(X, T + 2)) ++Frame;
  EXPECT_EQ(Other, 0) << File.toStdString();
  EXPECT_GT(Frame, W / 2);
}

TEST_F(PivotGridTest, TwoValueFieldsAndAPlaceholderAxis) {
  TDataSet* Source = MemSource();
  DS->SetDataSet(Source);
  Load(Source, {}, {"year"});
  // No row field: one line for the placeholder, captioned by the first value field.
  EXPECT_EQ(Grid->StartDataRow(), 2);
  QStringList T = Table();
  ASSERT_EQ(T.size(), 3);
  EXPECT_TRUE(T[2].startsWith("amount")) << T[2].toStdString();
  EXPECT_TRUE(T[2].endsWith("22 | 24 | 46")) << T[2].toStdString();

  // A second value field adds the value-caption row and a column per value under every column line.
  TPivotFieldValueInfoEh* Count = DS->ValueFieldDefs()->Add();
  Count->SetPivotFieldName("amount");
  Count->SetSumFunction(svtCountEh);
  DS->RowFields()->Add("region");
  DS->BuildPivotData();
  EXPECT_EQ(Grid->ValsCapDeltaRow(), 1);
  EXPECT_EQ(Grid->StartDataRow(), 3);
  EXPECT_EQ(Text(), Lines(QStringList{" | Год |  |  |  |  | ", " | 2021 |  | 2022 |  | Общий итог | ",
                                  "Регион | amount | amount | amount | amount | amount | amount",
                                  "Казань | 7 | 1 | 4 | 2 | 11 | 3", "Москва | 15 | 2 | 20 | 1 | 35 | 3",
                                  "Общий итог | 22 | 3 | 24 | 3 | 46 | 6"}));
  ExpectConsistent();
  // A count shows as a plain number, a sum with two decimals.
  Integer SrcRow = 0, SrcCol = 0;
  Grid->VisPivotPosToSrcArrayPos(1, 3, SrcRow, SrcCol);
  EXPECT_EQ(Grid->DataCellDisplayText(SrcCol, Grid->GetVisPivotGridArray(1, 3)), FormatFloat("#,##0.00", 7));
  Grid->VisPivotPosToSrcArrayPos(2, 3, SrcRow, SrcCol);
  EXPECT_EQ(Grid->DataCellDisplayText(SrcCol, Grid->GetVisPivotGridArray(2, 3)), String("1"));
}

TEST_F(PivotGridTest, ExpandsAndCollapsesGroupsAndLevels) {
  Load(MemSource());
  // The sign of "Казань" collapses its group to the subtotal line; the source array stays as it was.
  ClickCell(0, 2, 8);
  EXPECT_EQ(Lines(Table().mid(2)), Lines(QStringList{"Казань Итог |  | 7 | 4 | 11", "Москва | Болт | 10 | 20 | 30",
                                         " | Гайка | 5 |  | 5", "Москва Итог |  | 15 | 20 | 35",
                                         "Общий итог |  | 22 | 24 | 46"}));
  EXPECT_EQ(Grid->PivotGridArrayRowCount(), 9);
  ExpectConsistent();
  // The collapsed line carries the sign; pressing it expands the group again.
  EXPECT_TRUE(Grid->GetVisPivotGridArray(0, 2)->ShowGroupingSign);
  ClickCell(0, 2, 8);
  EXPECT_EQ(Text(), Lines(BaseTable));

  // The sign of the "Регион" caption collapses the whole level, and the states survive a rebuild.
  ClickCell(0, 1, 8);
  const QStringList Collapsed{" |  | Год |  | ", "Регион | Товар | 2021 | 2022 | Общий итог",
                              "Казань Итог |  | 7 | 4 | 11", "Москва Итог |  | 15 | 20 | 35",
                              "Общий итог |  | 22 | 24 | 46"};
  EXPECT_EQ(Text(), Lines(Collapsed));
  EXPECT_FALSE(Grid->GetVisPivotGridArray(0, 1)->Expanded);
  DS->BuildPivotData();
  EXPECT_EQ(Text(), Lines(Collapsed));
  ExpectConsistent();
  ClickCell(0, 1, 8);
  EXPECT_EQ(Text(), Lines(BaseTable));
}

TEST_F(PivotGridTest, ColumnGroupsCollapseByTheirSignAndByTheLevelCaption) {
  Load(MemSource(), {"region"}, {"year", "product"});
  const QStringList Full{" | Год | Товар |  |  |  |  | ",
                         " | 2021 |  | 2021 Итог | 2022 |  | 2022 Итог | ",
                         "Регион | Болт | Гайка |  | Болт | Винт |  | Общий итог",
                         "Казань | 7 |  | 7 |  | 4 | 4 | 11",
                         "Москва | 10 | 5 | 15 | 20 |  | 20 | 35",
                         "Общий итог | 17 | 5 | 22 | 20 | 4 | 24 | 46"};
  EXPECT_EQ(Text(), Lines(Full));
  ExpectConsistent();
  // The sign of 2021 leaves its subtotal column; the state outlives a rebuild.
  ClickCell(1, 1, 8);
  const QStringList Collapsed{" | Год | Товар |  |  | ", " | 2021 Итог | 2022 |  | 2022 Итог | ",
                              "Регион |  | Болт | Винт |  | Общий итог", "Казань | 7 |  | 4 | 4 | 11",
                              "Москва | 15 | 20 |  | 20 | 35", "Общий итог | 22 | 20 | 4 | 24 | 46"};
  EXPECT_EQ(Text(), Lines(Collapsed));
  DS->BuildPivotData();
  EXPECT_EQ(Text(), Lines(Collapsed));
  EXPECT_TRUE(Driver->SavePng(Grid, Png("column_collapsed")));
  // The sign of the "Год" caption collapses every year, then expands them all again.
  ClickCell(1, 0, 8);
  EXPECT_EQ(Lines(Table().mid(1)), Lines(QStringList{" | 2021 Итог | 2022 Итог | ", "Регион |  |  | Общий итог",
                                                     "Казань | 7 | 4 | 11", "Москва | 15 | 20 | 35",
                                                     "Общий итог | 22 | 24 | 46"}));
  ExpectConsistent();
  ClickCell(1, 0, 8);
  EXPECT_EQ(Text(), Lines(Full));
}

// A text cut by its cell shows whole in the tool tip; a text that fits shows none.
TEST_F(PivotGridTest, ToolTipsShowCutTexts) {
  Load(MemSource());
  Grid->SetShowToolTips(true);
  Grid->SetColWidths(1, 24);
  auto Hint = [&](Integer C, Integer R) {
    THintInfo Info;
    Info.HintControl = Grid;
    const TRect Rc = Grid->CalcCellRect(C, R);
    Info.CursorPos = TPoint(Rc.Left + 3, Rc.Top + 3);
    const LRESULT Refused = Grid->Perform(CM_HINTSHOW, 0, LPARAM(&Info));
    return Refused ? String("-") : Info.HintStr;
  };
  EXPECT_EQ(Hint(1, 6), String("Гайка"));
  EXPECT_EQ(Hint(2, 5), String("-"));
}

// A group's caption is cut by its sign as much in right-to-left reading as in left-to-right: the column must be as
// wide in both before the caption stops needing its tool tip.
TEST_F(PivotGridTest, ToolTipsOfSignedCaptionsInBothReadingOrders) {
  Load(MemSource());
  Grid->SetShowToolTips(true);
  ASSERT_EQ(Grid->AxisCellDisplayText(0, 2, Grid->GetVisPivotGridArray(0, 2)), "Казань");
  auto Hinted = [&] {
    THintInfo Info;
    Info.HintControl = Grid;
    const TRect Rc = Grid->CalcCellRect(0, 2);
    Info.CursorPos = TPoint((Rc.Left + Rc.Right) / 2, Rc.Top + 3);
    return Grid->Perform(CM_HINTSHOW, 0, LPARAM(&Info)) == 0 && Info.HintStr == "Казань";
  };
  auto LeastWidthWithoutHint = [&] {
    for (Integer W = 10; W < 200; ++W) {
      Grid->SetColWidths(0, W);
      if (!Hinted()) return W;
    }
    return Integer(-1);
  };
  Grid->Canvas()->Font()->Assign(Grid->Font());
  const Integer Text = Grid->Canvas()->TextWidth(String("Казань"));
  const Integer Ltr = LeastWidthWithoutHint();
  EXPECT_GT(Ltr, Text + 2 + 8);  // the text, its margin and the sign
  Grid->SetBiDiMode(bdRightToLeft);
  ASSERT_TRUE(Grid->UseRightToLeftAlignment());
  EXPECT_EQ(LeastWidthWithoutHint(), Ltr);
}

TEST_F(PivotGridTest, SortsByAFieldCaptionAndByADataColumn) {
  Load(MemSource());
  // A click on the "Товар" caption turns its order: products descend inside each region.
  ClickCell(1, 1, 10);
  EXPECT_EQ(Lines(Table().mid(2, 6)), Lines(QStringList{"Казань | Винт |  | 4 | 4", " | Болт | 7 |  | 7",
                                            "Казань Итог |  | 7 | 4 | 11", "Москва | Гайка | 5 |  | 5",
                                            " | Болт | 10 | 20 | 30", "Москва Итог |  | 15 | 20 | 35"}));
  ExpectConsistent();
  ClickCell(1, 1, 10);
  EXPECT_EQ(Text(), Lines(BaseTable));

  // A click on the 2021 caption sorts every level by that column, first descending, then ascending.
  ClickCell(2, 1);
  EXPECT_EQ(Grid->DataSortOrder(), soDescEh);
  EXPECT_EQ(Lines(Table().mid(2, 6)), Lines(QStringList{"Москва | Болт | 10 | 20 | 30", " | Гайка | 5 |  | 5",
                                            "Москва Итог |  | 15 | 20 | 35", "Казань | Болт | 7 |  | 7",
                                            " | Винт |  | 4 | 4", "Казань Итог |  | 7 | 4 | 11"}));
  ClickCell(2, 1);
  EXPECT_EQ(Grid->DataSortOrder(), soAscEh);
  EXPECT_EQ(Lines(Table().mid(2, 6)), Lines(QStringList{"Казань | Винт |  | 4 | 4", " | Болт | 7 |  | 7",
                                            "Казань Итог |  | 7 | 4 | 11", "Москва | Гайка | 5 |  | 5",
                                            " | Болт | 10 | 20 | 30", "Москва Итог |  | 15 | 20 | 35"}));
  ExpectConsistent();
  EXPECT_TRUE(Driver->SavePng(Grid, Png("data_sort")));
}

TEST_F(PivotGridTest, DragsCaptionsBetweenAndWithinAxes) {
  Load(MemSource());
  auto Drop = [&](Integer FromC, Integer FromR, Integer ToC, Integer ToR, bool RightHalf) {
    // The press that makes the caption the drag cell, then the drop on the target caption.
    Driver->MouseDown(Grid, CellPoint(FromC, FromR, 30));
    Driver->MouseUp(Grid, CellPoint(FromC, FromR, 30));
    ASSERT_TRUE(Grid->DragCell());
    TPivotGridDrabObj Obj(Grid);
    Obj.DragCell = Grid->DragCell();
    const TRect R = Grid->CalcCellRect(ToC, ToR);
    bool Accept = false;
    const Integer X = RightHalf ? R.Right - 3 : R.Left + 3;
    Grid->DragOver(&Obj, X, R.Top + 3, dsDragMove, Accept);
    EXPECT_TRUE(Accept);
    Grid->DragDrop(&Obj, X, R.Top + 3);
    Grid->FinishDragFrom(Grid, X, R.Top + 3);
    Driver->ProcessEvents(10);
  };
  // "Товар" onto the left edge of "Год": it becomes the outer column field.
  Drop(1, 1, 2, 0, false);
  EXPECT_EQ(DS->RowFields()->CommaText(), String("region"));
  EXPECT_EQ(DS->ColumnFields()->CommaText(), String("product,year"));
  EXPECT_EQ(Grid->StartDataRow(), 3);
  ExpectConsistent();
  // Within the column axis: "Товар" to the right edge of "Год" swaps them.
  Drop(1, 0, 2, 0, true);
  EXPECT_EQ(DS->ColumnFields()->CommaText(), String("year,product"));
  // The only row field onto the column captions leaves the row axis with its placeholder line.
  Drop(0, 2, 1, 0, false);
  EXPECT_EQ(DS->RowFields()->CommaText(), String(""));
  EXPECT_EQ(DS->ColumnFields()->CommaText(), String("region,year,product"));
  EXPECT_EQ(Grid->ActualRowFlds()->Strings(0), PivotRowPlaceholderFieldNameEh);
  ExpectConsistent();
  // A field from the field list onto the row axis, where it is not yet.
  TPivotGridDrabObj FromList(Grid);
  FromList.PivotField = DS->PivotFields()->FindFieldByName("product");
  const TRect R = Grid->CalcCellRect(1, 0);
  Grid->DragDrop(&FromList, R.Left + 3, R.Top + 3);
  EXPECT_EQ(DS->ColumnFields()->CommaText(), String("region,year,product"));  // already there: nothing
}

TEST_F(PivotGridTest, CopiesASelectionAndSummarisesIt) {
  Load(MemSource());
  // Rows "Москва Болт" and "Гайка", the 2021 .. total columns: 10, 20, 30, 5, (Null), 5.
  ClickCell(2, 5);
  ClickCell(4, 6, -1, TShiftState{ssShift});
  TPivotGridSelectionInfoPanel* Info = Grid->SelectionInfoPanel();
  ASSERT_TRUE(Info);
  EXPECT_EQ(Info->AggrText(), String("Sum: 70    Count: 5    Min: 5    Max: 30    Average: 14    Cell Count: 6"));
  EXPECT_TRUE(Info->Visible());
  EXPECT_GT(Info->Width(), 0);
  EXPECT_TRUE(Driver->SavePng(Form, Png("selection")));
  Grid->SetFocus();
  Driver->KeyClick(Grid, 'C', TShiftState{ssCtrl});
  EXPECT_EQ(Clipboard()->AsText(), String("10\t20\t30\r\n5\t\t5"));

  // A 2 by 2 selection gives two lines of two texts; a single cell its value.
  ClickCell(2, 2);
  ClickCell(3, 3, -1, TShiftState{ssShift});
  Driver->KeyClick(Grid, VK_INSERT, TShiftState{ssCtrl});
  EXPECT_EQ(Clipboard()->AsText(), String("7\t\r\n\t4"));
  ClickCell(4, 8);
  Driver->KeyClick(Grid, 'C', TShiftState{ssCtrl});
  EXPECT_EQ(Clipboard()->AsText(), String("46"));
  EXPECT_EQ(Info->AggrText(), String());
  EXPECT_FALSE(Info->Visible());
}

// The filter drop-down of a field caption: the shared value check list, ticks from the field's states.
TEST_F(PivotGridTest, FiltersAFieldByValueTicks) {
  Load(MemSource());
  TFilterDropDownForm* F = FilterDropDownForm();
  auto Texts = [&] {
    QStringList L;
    for (Integer I = 0; I < F->FilterList()->Items()->Count(); ++I) {
      String T;
      F->FilterList()->GetItemDisplayText(I, T);
      L << T;
    }
    return L;
  };
  auto Open = [&] {
    Driver->ProcessEvents(5);
    const TRect R = Grid->CalcCellRect(0, 1);
    const TRect B = Grid->FilterButtonRect(R);
    Driver->ClickAt(Grid, B.CenterPoint());
    Driver->ProcessEvents(10);
    EXPECT_TRUE(F->Visible());
  };
  auto Tick = [&](const String& Text) {
    const Integer I = Texts().indexOf(Text);
    ASSERT_GE(I, 0) << Texts().join("|").toStdString();
    TRect R;
    F->FilterList()->ItemRect(I, R);
    Driver->ClickAt(F->FilterList(), R.CenterPoint());
    Driver->ProcessEvents(3);
  };
  Open();
  EXPECT_EQ(Lines(Texts()), Lines(QStringList{"(Выбрать все элементы)", "Казань", "Москва"}));
  Tick("Казань");
  Driver->Click(F->bOk);
  Driver->ProcessEvents(10);
  EXPECT_EQ(Text(), Lines(QStringList{" |  | Год |  | ", "Регион | Товар | 2021 | 2022 | Общий итог",
                                      "Казань | Болт | 7 |  | 7", " | Винт |  | 4 | 4",
                                      "Казань Итог |  | 7 | 4 | 11", "Общий итог |  | 7 | 4 | 11"}));
  EXPECT_TRUE(DS->PivotFields()->FindFieldByName("region")->KeyValueStates()->HaveHiddenKeys());
  EXPECT_TRUE(Driver->SavePng(Grid, Png("filtered")));
  ExpectConsistent();
  // Opened again, the list shows the field's ticks; ticking every value lifts the filter.
  Open();
  EXPECT_EQ(F->ListValuesCheckingState(), (std::vector<bool>{true, false}));
  Tick("(Выбрать все элементы)");
  Driver->Click(F->bOk);
  Driver->ProcessEvents(10);
  EXPECT_EQ(Text(), Lines(BaseTable));
}

TEST_F(PivotGridTest, ProgressPanelLoadingStateAndEsc) {
  Load(MemSource());
  TPivotProgressIndicatorPanelEh* Panel = Grid->ProgressPanel();
  // A build shorter than the delay shows nothing.
  EXPECT_FALSE(Grid->BuildDataProgress(DS, 200, 40));
  EXPECT_FALSE(Panel->Visible());
  EXPECT_FALSE(Grid->LoadingStatusShowing());
  // Past the delay the grid greys out and the panel tells what happens.
  Grid->BuildDataProgress(DS, 65000, 40);
  EXPECT_TRUE(Panel->Visible());
  EXPECT_TRUE(Grid->LoadingStatusShowing());
  EXPECT_EQ(Panel->BevelKind(), bkTile);
  EXPECT_EQ(Panel->LabelNote()->Caption(), String("Идет создание данных для сводной таблицы..."));
  EXPECT_EQ(Panel->LabelEsc()->Caption(), String("Нажмите ESC чтобы прервать"));
  EXPECT_EQ(Panel->ProgressBar()->Position(), 40);
  EXPECT_TRUE(Panel->LabelTimePassed()->Caption().endsWith(" - 01:05")) << Panel->LabelTimePassed()->Caption().toStdString();
  EXPECT_TRUE(Driver->SavePng(Grid, Png("loading")));
  Grid->PivotDataBuildFinished(DS);
  EXPECT_FALSE(Panel->Visible());
  EXPECT_FALSE(Grid->LoadingStatusShowing());

  // Nested starts need as many finishes.
  Grid->StartLoadingStatus(0);
  Grid->StartLoadingStatus(0);
  Grid->FinishLoadingStatus(0);
  EXPECT_TRUE(Grid->LoadingStatusShowing());
  Grid->FinishLoadingStatus(0);
  EXPECT_FALSE(Grid->LoadingStatusShowing());

  // An Esc pressed while the build runs cancels it at its next report; the grid is emptied.
  Grid->SetFocus();
  QCoreApplication::postEvent(Grid->Widget(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  DS->BuildPivotData();
  EXPECT_TRUE(Grid->DataSourceIsEmpty() || Grid->PivotGridArrayRowCount() == 4);
  EXPECT_EQ(Grid->FullRowCount(), 4);
  Driver->ProcessEvents(20);
  DS->BuildPivotData();
  EXPECT_EQ(Text(), Lines(BaseTable));
}

// The build's sorts report their progress to the grid: the panel moves while the base table is sorted, and an
// Esc waiting then stops the build at once: the grid shows its empty layout, not a half pivot, and no loading
// state is left behind; the next build is whole again.
TEST_F(PivotGridTest, ProgressAndEscWhileTheBuildSorts) {
  // Enough records for a sort of some thousand steps.
  auto* T = static_cast<TMemTableEh*>(MemSource());
  for (int I = 0; I < 3000; ++I) {
    const SaleRow& S = Sales[I % std::size(Sales)];
    T->Append();
    T->FieldByName("region")->SetAsString(QString::fromUtf8(S.Region) + QString::number(I % 7));
    T->FieldByName("product")->SetAsString(QString::fromUtf8(S.Product));
    T->FieldByName("year")->SetAsInteger(S.Year + I % 3);
    T->FieldByName("amount")->SetAsFloat(S.Amount);
    T->Post();
  }
  Load(T);
  const QStringList Whole = Table();
  ASSERT_GT(Whole.size(), 20);
  Grid->SetDataBuildingProgressDelay(0);
  TPivotProgressIndicatorPanelEh* Panel = Grid->ProgressPanel();
  TNotifyEvent Ask = DS->BaseTable()->OnCallBackProgress;
  Integer Reports = 0;
  bool PanelDuringSort = false;
  DS->BaseTable()->OnCallBackProgress = [&](TObject* S) {
    // The first step waits out the data source's 300 ms between two questions to its consumers, so that
    // the next ones come from this sort.
    if (Reports++ == 0) QThread::msleep(320);
    Ask(S);
    if (Panel->Visible() && !PanelDuringSort) {
      PanelDuringSort = true;
      EXPECT_TRUE(Driver->SavePng(Grid, Png("sorting")));
    }
  };
  auto Restore = ScopeGuard([&] { DS->BaseTable()->OnCallBackProgress = Ask; });

  DS->BuildPivotData();
  EXPECT_TRUE(PanelDuringSort);
  EXPECT_FALSE(Panel->Visible());
  EXPECT_EQ(Table(), Whole);

  Reports = 0;
  Grid->SetFocus();
  QCoreApplication::postEvent(Grid->Widget(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  DS->BuildPivotData();
  // Stopped inside the first sort: far fewer steps than a whole build takes.
  EXPECT_GT(Reports, 0);
  EXPECT_LT(Reports, 3000 * 12);
  EXPECT_TRUE(Grid->DataSourceIsEmpty() || Grid->PivotGridArrayRowCount() == 4);
  EXPECT_EQ(Grid->FullRowCount(), 4);
  EXPECT_EQ(DS->RowsTable()->RecordCount(), 0);
  EXPECT_FALSE(Panel->Visible());
  EXPECT_FALSE(Grid->LoadingStatusShowing());
  ExpectConsistent();
  Driver->ProcessEvents(20);
  DS->BuildPivotData();
  EXPECT_EQ(Table(), Whole);
}

// The unit's own filter-list items on a popup list owned by the grid: ticks kept in the field, a press
// released by moving off, select-all both ways, apply filtering the pivot by the ticks.
TEST_F(PivotGridTest, OwnFilterListItemsTickSelectAllAndApply) {
  using namespace PivotGridsEh;
  Load(MemSource());
  TPivotFieldEh* Region = DS->PivotFields()->FindFieldByName("region");
  Grid->SetFilterField(Region);
  auto* List = new TPopupListboxEh(Grid);
  List->SetUseItemObjects(true);
  TStrings* Items = List->Items();
  Items->AddObject("(Выбрать все элементы)", PopupListboxItemEhSpec(ptFilterSpecSelectAll));
  Items->AddObject("", PopupListboxItemEhSpec(ptFilterRowLine));
  Region->FillFilterValues(Items);
  for (Integer I = 2; I < Items->Count(); ++I) Items->SetObjects(I, PopupListboxItemEhData());
  EXPECT_EQ(Region->FilterCheckStates(), std::vector<bool>(4, false));  // one per item the list held
  Items->AddObject("OK", PopupListboxItemEhSpec(ptFilterApply));
  ASSERT_EQ(Items->Count(), 5);  // select-all, line, Казань, Москва, OK
  List->SetItemHeight(List->GetTextHeight() + 2);
  const TPoint At = Grid->ClientToScreen(TPoint(20, 20));
  List->SetBounds(At.X, At.Y, 180, 5 * List->ItemHeight() + 2 * List->BorderWidth());
  List->Show();
  Driver->ProcessEvents(10);
  auto Center = [&](Integer I) {
    TRect R;
    List->ItemRect(I, R);
    return R.CenterPoint();
  };
  auto Click = [&](Integer I) {
    Driver->ClickAt(List, Center(I));
    Driver->ProcessEvents(3);
  };
  auto Ticks = [&] { return std::vector<bool>(Region->FilterCheckStates().begin() + 2, Region->FilterCheckStates().begin() + 4); };

  Click(2);
  EXPECT_EQ(Ticks(), (std::vector<bool>{true, false}));
  EXPECT_TRUE(List->Visible());  // a value keeps the list open
  // Pressed on "Москва", released on "Казань": the press was let go on the way, nothing changes.
  Driver->MouseDown(List, Center(3));
  EXPECT_EQ(Region->FilterListPressedIndex, 3);
  Driver->MouseMove(List, Center(2), TShiftState{ssLeft});
  EXPECT_EQ(Region->FilterListPressedIndex, -1);
  Driver->MouseUp(List, Center(2));
  EXPECT_EQ(Ticks(), (std::vector<bool>{true, false}));
  // Select-all ticks every value, a second time clears them; it never ticks itself or the line.
  Click(0);
  EXPECT_EQ(Ticks(), (std::vector<bool>{true, true}));
  Click(0);
  EXPECT_EQ(Ticks(), (std::vector<bool>{false, false}));
  EXPECT_FALSE(Region->FilterCheckStates()[0] || Region->FilterCheckStates()[1]);
  Click(3);
  EXPECT_TRUE(Driver->SavePng(List, Png("own_filter_list")));
  // Apply filters by the ticks.
  Click(4);
  EXPECT_EQ(Text(), Lines(QStringList{" |  | Год |  | ", "Регион | Товар | 2021 | 2022 | Общий итог",
                                      "Москва | Болт | 10 | 20 | 30", " | Гайка | 5 |  | 5",
                                      "Москва Итог |  | 15 | 20 | 35", "Общий итог |  | 15 | 20 | 35"}));
  ExpectConsistent();
  // Without a filter field on the grid the items leave the ticks alone.
  Grid->SetFilterField(nullptr);
  Click(2);
  EXPECT_EQ(Ticks(), (std::vector<bool>{false, true}));
}

// Right-to-left reading: the first column stands at the right, the sign area at the cell's right edge, and a
// press there collapses the group.
TEST_F(PivotGridTest, RightToLeftMirrorsLayoutAndSignClicks) {
  Grid->SetBiDiMode(bdRightToLeft);
  Load(MemSource());
  ASSERT_TRUE(Grid->UseRightToLeftAlignment());
  const TRect Kazan = Grid->CalcCellRect(0, 2);
  EXPECT_GT(Kazan.Left, Grid->CalcCellRect(2, 2).Left);
  EXPECT_GT(Kazan.Right, Grid->ClientWidth() - 4);
  EXPECT_TRUE(Driver->SavePng(Grid, Png("rtl")));
  // The sign is painted where the press is taken: dark pixels in the right 18 pixels of the cell, none in the
  // left 18 (the text there is right-aligned away from it).
  const QImage Img = Grid->Widget()->grab().toImage();
  auto DarkIn = [&](Integer X0, Integer X1) {
    Integer N = 0;
    for (Integer X = X0; X < X1; ++X)
      for (Integer Y = Kazan.Top + 2; Y < Kazan.Bottom - 2; ++Y)
        if (qGray(Img.pixel(X, Y)) < 100) ++N;
    return N;
  };
  EXPECT_GT(DarkIn(Kazan.Right - 18, Kazan.Right - 2), 0);
  ClickCell(0, 2, Kazan.Width() - 8);
  EXPECT_EQ(Lines(Table().mid(2, 1)), Lines(QStringList{"Казань Итог |  | 7 | 4 | 11"}));
  // The selection summary sits at the right of the scroll-bar panel.
  ClickCell(2, 5);
  ClickCell(3, 5, -1, TShiftState{ssShift});
  TPivotGridSelectionInfoPanel* Info = Grid->SelectionInfoPanel();
  ASSERT_TRUE(Info && Info->Visible());
  EXPECT_EQ(Info->Left() + Info->Width(), Info->Parent()->ClientWidth());
  // The progress panel keeps 9 pixels from the right edge, the Esc hint at its left, the time at its right;
  // back in left-to-right reading they return.
  TPivotProgressIndicatorPanelEh* Panel = Grid->ProgressPanel();
  Grid->BuildDataProgress(DS, 65000, 40);
  EXPECT_EQ(Panel->Left() + Panel->Width(), Grid->ClientWidth() - 9);
  EXPECT_EQ(Panel->LabelEsc()->Left(), 8);
  EXPECT_EQ(Panel->LabelTimePassed()->Left() + Panel->LabelTimePassed()->Width(), Panel->Width() - 8);
  EXPECT_TRUE(Driver->SavePng(Grid, Png("rtl_loading")));
  Grid->PivotDataBuildFinished(DS);
  Grid->SetBiDiMode(bdLeftToRight);
  Grid->BuildDataProgress(DS, 65000, 40);
  EXPECT_EQ(Panel->Left(), 9);
  EXPECT_EQ(Panel->LabelEsc()->Left(), 155);
  EXPECT_EQ(Panel->LabelTimePassed()->Left(), 8);
  Grid->PivotDataBuildFinished(DS);
}

// The hourglass while a dropped field rebuilds the pivot, the previous cursor after.
TEST_F(PivotGridTest, BusyCursorWhileAFieldListDropRebuilds) {
  Load(MemSource());
  Screen->SetCursor(crHandPoint);
  auto Restore = ScopeGuard([] { Screen->SetCursor(crDefault); });
  std::vector<TCursor> Seen;
  DS->OnLogTimeMetric = [&](TObject*, const String&, Cardinal) { Seen.push_back(Screen->Cursor()); };
  // "Год" from the field list onto the row captions: it leaves the column axis (on both, the build would fail).
  TPivotGridDrabObj FromList(Grid);
  FromList.PivotField = DS->PivotFields()->FindFieldByName("year");
  const TRect R = Grid->CalcCellRect(0, 1);
  Grid->DragDrop(&FromList, R.Left + 3, R.Top + 3);
  EXPECT_EQ(DS->RowFields()->CommaText(), String("year,region,product"));
  EXPECT_EQ(DS->ColumnFields()->CommaText(), String(""));
  ExpectConsistent();
  ASSERT_FALSE(Seen.empty());
  for (TCursor C : Seen) EXPECT_EQ(C, crHourGlass);
  EXPECT_EQ(Screen->Cursor(), crHandPoint);
}

// Under a custom style the progress bar paints itself: the style's bar colour up to the position, the window
// colour after it.
TEST_F(PivotGridTest, StyledProgressBar) {
  Load(MemSource());
  const String Before = TStyleManager::ActiveStyleName();
  auto Restore = ScopeGuard([&] { TStyleManager::TrySetStyle(Before, false); });
  QStringList Names = TStyleManager::StyleNames();
  ASSERT_GT(Names.size(), 1);
  ASSERT_TRUE(TStyleManager::TrySetStyle(Names[1], false));
  TPivotProgressIndicatorPanelEh* Panel = Grid->ProgressPanel();
  Grid->BuildDataProgress(DS, 65000, 25);
  TPivotProgressBarEh* Bar = Panel->ProgressBar();
  ASSERT_TRUE(Bar->StyledPaint());
  Driver->ProcessEvents(10);
  EXPECT_TRUE(Driver->SavePng(Bar, Png("styled_progress")));
  const QImage Img = Bar->Widget()->grab().toImage();
  auto Rgb = [](TColor C) { return qRgb(C & 0xFF, (C >> 8) & 0xFF, (C >> 16) & 0xFF); };
  const Integer Y = Img.height() / 2;
  EXPECT_EQ(Img.pixel(2, Y) & 0xFFFFFF, Rgb(ColorToRGB(StyleServices()->GetSystemColor(TColor(0xF0CAA6)))) & 0xFFFFFF);
  EXPECT_EQ(Img.pixel(Img.width() - 3, Y) & 0xFFFFFF, Rgb(ColorToRGB(StyleServices()->GetSystemColor(clWindow))) & 0xFFFFFF);
  Grid->PivotDataBuildFinished(DS);
  // Back under the system style the framework's bar paints.
  TStyleManager::TrySetStyle(Before, false);
  EXPECT_FALSE(Bar->StyledPaint());
}

// ---- editing against PostgreSQL ----

String SalesTable() { return QStringLiteral("pivot37b_%1").arg(QCoreApplication::applicationPid()); }

// A value typed into a leaf cell is written into the pivot's copy of the records through a field that checks it as
// the data set's field does: a quantity past the field's range is refused with the field's message and nothing
// changes; one within it is taken and the totals follow.
TEST_F(PivotGridTest, ATypedValueIsCheckedAsTheDataSetsFieldChecksIt) {
  TDataSet* Source = MemSource();
  auto* Amount = dynamic_cast<TFloatField*>(Source->FieldByName("amount"));
  ASSERT_TRUE(Amount);
  Amount->SetMinValue(0);
  Amount->SetMaxValue(100);
  Load(Source);
  Grid->OnGetDataCellEditorParams = [](TCustomPivotGridEh*, Integer, Integer, TPivotDataCellEditorParamsEh* P) {
    P->CanModify = true;
  };
  // Москва / Гайка / 2021 (5) has one record.
  Driver->ExpectMessageBox("500 is not a valid value for field 'amount'. The allowed range is 0 to 100.", "", IDOK);
  TypeInto(2, 6, "500");
  EXPECT_TRUE(Driver->AllExpectationsMet());
  EXPECT_EQ(Text(), Lines(BaseTable));
  TypeInto(2, 6, "13");
  EXPECT_EQ(Table()[7].toStdString(), std::string("Москва Итог |  | 23 | 20 | 43"));
  EXPECT_EQ(Table()[8].toStdString(), std::string("Общий итог |  | 30 | 24 | 54"));
}

class PivotGridEditTest : public PivotGridTest {
 protected:
  void SetUp() override {
    REQUIRE_TEST_DB();
    PivotGridTest::SetUp();
    Conn = new TADOConnection(Form);
    Conn->SetLoginPrompt(false);
    Conn->SetConnectionString(TestEnv::ConnectionString(TestEnv::PgUser(), TestEnv::PgPassword()));
    Conn->Open();
    Exec("drop table if exists " + SalesTable());
    Exec("create table " + SalesTable() +
         " (id serial primary key, region varchar(20), product varchar(20), year int, amount float8)");
    for (const SaleRow& S : Sales)
      Exec("insert into " + SalesTable() + " (region, product, year, amount) values ('" + QString::fromUtf8(S.Region) +
           "', '" + QString::fromUtf8(S.Product) + "', " + IntToStr(S.Year) + ", " + QString::number(S.Amount) + ")");
    Query = new TADOQuery(Form);
    Query->SetConnection(Conn);
    Query->SQL()->SetText("select region, product, year, amount from " + SalesTable());
    Query->Open();
  }
  void TearDown() override {
    if (Conn) Exec("drop table if exists " + SalesTable());
    PivotGridTest::TearDown();
  }
  void Exec(const String& Sql) {
    TADOCommand C(nullptr);
    C.SetConnection(Conn);
    C.SetCommandText(Sql);
    C.Execute();
  }
  String SqlText(const String& Sql) {
    TADOQuery Q(nullptr);
    Q.SetConnection(Conn);
    Q.SQL()->SetText(Sql);
    Q.Open();
    return Q.Fields()->Fields(0)->AsString();
  }
  TADOConnection* Conn = nullptr;
  TADOQuery* Query = nullptr;
};

TEST_F(PivotGridEditTest, WritesALeafCellAndRefusesTotalsAndSharedCells) {
  Load(Query);
  QStringList Written;
  Grid->OnGetDataCellEditorParams = [](TCustomPivotGridEh*, Integer, Integer, TPivotDataCellEditorParamsEh* P) {
    P->CanModify = true;
  };
  // The application writes the value to the database by the cell's keys, bound as parameters.
  Grid->OnSetDataCellEditorValue = [&](TCustomPivotGridEh*, Integer, Integer, TPivotDataCellEditorSetValueParamsEh* P) {
    TADOCommand C(nullptr);
    C.SetConnection(Conn);
    C.SetCommandText("update " + SalesTable() +
                     " set amount = :a where region = :r and product = :p and year = :y");
    Integer Affected = 0;
    C.Execute(Affected, {StrToFloat(VarToStr(P->EditValue())), P->RowsAxisPos()[0], P->RowsAxisPos()[1],
                         P->ColsAxisPos()[0]});
    Written << QString("%1/%2/%3=%4").arg(VarToStr(P->RowsAxisPos()[0]), VarToStr(P->RowsAxisPos()[1]),
                                          VarToStr(P->ColsAxisPos()[0]), VarToStr(P->EditValue()));
    EXPECT_EQ(Affected, 1);
  };
  // Москва / Гайка / 2021 (5) has one record: written, rebuilt, totals follow.
  TypeInto(2, 6, "13");
  EXPECT_EQ(Written, QStringList{"Москва/Гайка/2021=13"});
  EXPECT_EQ(SqlText("select amount from " + SalesTable() + " where product = 'Гайка'"), String("13"));
  EXPECT_EQ(Table()[7].toStdString(), std::string("Москва Итог |  | 23 | 20 | 43"));
  EXPECT_EQ(Table()[8].toStdString(), std::string("Общий итог |  | 30 | 24 | 54"));

  // A subtotal, the grand total and a cell with two records behind it are refused with a message.
  const String Before = SqlText("select sum(amount) from " + SalesTable());
  Driver->ExpectMessageBox("Итоговое значение изменить нельзя: изменяются только ячейки отдельных записей", "", IDOK);
  TypeInto(2, 7, "99");
  Driver->ExpectMessageBox("Итоговое значение изменить нельзя: изменяются только ячейки отдельных записей", "", IDOK);
  TypeInto(4, 8, "99");
  Driver->ExpectMessageBox(
      "Значение изменить нельзя: за ячейкой 2 записей источника, а изменить можно только одну", "", IDOK);
  TypeInto(3, 3, "99");
  EXPECT_TRUE(Driver->AllExpectationsMet());
  EXPECT_EQ(Written.size(), 1);
  EXPECT_EQ(SqlText("select sum(amount) from " + SalesTable()), Before);
  EXPECT_EQ(Table()[3].toStdString(), std::string(" | Винт |  | 4 | 4"));

  // Without CanModify the editor is read-only and nothing is written; Esc drops a typed text.
  Grid->OnGetDataCellEditorParams = nullptr;
  TypeInto(2, 2, "55");
  EXPECT_EQ(Written.size(), 1);
  EXPECT_EQ(Table()[2].toStdString(), std::string("Казань | Болт | 7 |  | 7"));
}

}  // namespace
