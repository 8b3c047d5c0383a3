// Totals a user reads off the screen: a data grid's footers over an in-memory table through edits, typing,
// deletes and a filter; aggregate fields of the in-memory table; a pivot grid whose axes hold records without a
// key (read cell by cell, printed to a PDF, drawn to a PNG); a pivot definition kept through a saved and reloaded
// form.
#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>

#include "framework/controls/Forms.h"
#include "framework/rtl/SysUtils.h"
#include "framework/printers/Printers.h"
#include "framework/rtl/ScopeGuard.h"
#include "grid/pivot/PivotGridsEh.h"
#include "grid/pivot/PrintPivotGridsEh.h"
#include "tests/common/LayoutText.h"
#include "tests/framework/printing/PrintingTestUtil.h"
#include "tests/grid/GridFormTest.h"

namespace {

// ---- footers over an in-memory table --------------------------------------------------------------------------
class MemTableFooters : public TGridFormTest<> {
 protected:
  void SetUp() override {
    MakeGridForm(420, 260, {"id", "price"}, 120);
    MakeMemTable({{"id", ftInteger}, {"price", ftFloat}}, {{Variant(1), Variant(1.5)}, {Variant(2), Null()},
                                                            {Variant(3), Variant(2.25)}});
    Grid->SetFooterRowCount(3);
    TColumnEh* Price = Grid->FindFieldColumn("price");
    TColumnFooterEh* Sum = Price->Footers()->Add();
    Sum->SetValueType(fvtSum);
    Sum->SetDisplayFormat("#,##0.00");
    Price->Footers()->Add()->SetValueType(fvtCount);
    TColumnFooterEh* Avg = Price->Footers()->Add();
    Avg->SetValueType(fvtAvg);
    Avg->SetDisplayFormat("0.0000");
    ShowGrid();
  }
  // The three footers as the user reads them, against what the rows shown add up to (Nulls left out of the sum
  // and the average, every row counted).
  void ExpectFooters(const char* When) {
    double S = 0;
    Integer NotNull = 0, Rows = 0;
    const TBookmark Kept = Table->GetBookmark();
    Table->DisableControls();
    for (Table->First(); !Table->Eof(); Table->Next()) {
      ++Rows;
      if (Table->FieldByName("price")->IsNull()) continue;
      S += Table->FieldByName("price")->AsFloat();
      ++NotNull;
    }
    if (!Kept.isEmpty()) Table->GotoBookmark(Kept);
    Table->EnableControls();
    TColumnEh* Price = Grid->FindFieldColumn("price");
    EXPECT_EQ(Grid->GetFooterValue(0, Price), FormatFloat("#,##0.00", S)) << When;
    EXPECT_EQ(Grid->GetFooterValue(1, Price), IntToStr(Rows)) << When;
    EXPECT_EQ(Grid->GetFooterValue(2, Price), FormatFloat("0.0000", NotNull ? S / NotNull : 0)) << When;
  }
};

TEST_F(MemTableFooters, EqualTheRowsShownThroughEditsTypingDeletesAndFilters) {
  ExpectFooters("open");
  EXPECT_EQ(Grid->GetFooterValue(0, Grid->FindFieldColumn("price")), FormatFloat("#,##0.00", 3.75));

  // A Null becomes a number: once in the sum, once more among the values averaged.
  Table->Locate("id", Variant(2), TLocateOptions());
  Table->Edit();
  Table->FieldByName("price")->SetAsFloat(2.5);
  Table->Post();
  ExpectFooters("edit of the Null");
  EXPECT_EQ(Grid->GetFooterValue(0, Grid->FindFieldColumn("price")), FormatFloat("#,##0.00", 6.25));
  EXPECT_EQ(Grid->GetFooterValue(2, Grid->FindFieldColumn("price")), FormatFloat("0.0000", 6.25 / 3));

  Table->First();
  Table->Delete();
  ExpectFooters("delete of the first row");
  EXPECT_EQ(Grid->GetFooterValue(1, Grid->FindFieldColumn("price")), "2");

  // The user types a price into the grid and posts it with Enter.
  FocusGrid();
  Table->Locate("id", Variant(3), TLocateOptions());
  Grid->SetSelectedIndex(Grid->FindFieldColumn("price")->Index());
  // The first character opens the editor, the rest go to the editor.
  Driver->Type(Grid, "1");
  Driver->ProcessEvents(5);
  Driver->Type("234" + String(FormatSettings.DecimalSeparator) + "5");
  EXPECT_EQ(Table->State(), dsEdit) << "typing into the cell does not edit the row";
  Driver->KeyClick(Grid, VK_RETURN);
  Driver->ProcessEvents(10);
  // Enter writes the typed text into the record and closes the editor, nothing else doing it for the user; the
  // row is posted once the user moves off it (Up: the row above), and the footers follow.
  EXPECT_DOUBLE_EQ(Table->FieldByName("price")->AsFloat(), 1234.5) << "Enter did not write the cell";
  EXPECT_FALSE(Grid->EditorMode()) << "Enter left the editor open";
  Driver->KeyClick(Grid, VK_UP);
  Driver->ProcessEvents(10);
  EXPECT_EQ(Table->State(), dsBrowse) << "moving off the row did not post it";
  EXPECT_EQ(Table->FieldByName("id")->AsInteger(), 2);
  ASSERT_TRUE(Table->Locate("id", Variant(3), TLocateOptions()));
  EXPECT_DOUBLE_EQ(Table->FieldByName("price")->AsFloat(), 1234.5);
  ExpectFooters("typed into a cell");
  EXPECT_EQ(Grid->GetFooterValue(0, Grid->FindFieldColumn("price")), FormatFloat("#,##0.00", 1237));

  // An insert, then a Null typed over a number, then a filter: the rows shown are what the footers add up.
  Table->Append();
  Table->FieldByName("id")->SetAsInteger(4);
  Table->FieldByName("price")->SetAsFloat(-0.75);
  Table->Post();
  ExpectFooters("insert");
  Table->Locate("id", Variant(2), TLocateOptions());
  Table->Edit();
  Table->FieldByName("price")->Clear();
  Table->Post();
  ExpectFooters("a number made Null");
  Table->SetFilter("id >= 3");
  Table->SetFiltered(true);
  ExpectFooters("filtered");
  Table->SetFiltered(false);
  ExpectFooters("unfiltered");
  Driver->ProcessEvents(20);
  EXPECT_TRUE(Driver->SavePng(Grid, QDir::temp().filePath("kez_totals_memtable_footers.png")));
}

// ---- aggregate fields ---------------------------------------------------------------------------------------------
// The fields a program holds (as a form's persistent fields) read their values while the table is shown in a grid.
class AggregateFields : public TGridFormTest<> {};

// Each expression over the same rows, one of them Null: the table follows the server's rule (Nulls left out of
// every aggregate but COUNT(*)).
TEST_F(AggregateFields, ReadTheirValuesByTheServersRuleAndFollowEdits) {
  MakeGridForm(420, 260, {"v"}, 120);
  Table = new TMemTableEh(&Owner);
  Table->FieldDefs()->Add("v", ftFloat);
  struct Case {
    const char* Name;
    const char* Expression;
    double Open, AfterAppend;
  };
  const Case Cases[] = {{"s", "SUM(v)", 10, 14},      {"c", "COUNT(v)", 3, 4}, {"n", "COUNT(*)", 4, 5},
                        {"a", "AVG(v)", 10.0 / 3, 3.5}, {"lo", "MIN(v)", 1.5, 1.5}, {"hi", "MAX(v)", 6, 6},
                        {"x", "SUM(v) * 2 + 1", 21, 29}};
  std::vector<TAggregateField*> Fields;
  for (const Case& C : Cases) {
    auto* F = new TAggregateField(&Owner);
    F->SetFieldName(C.Name);
    F->SetExpression(C.Expression);
    F->SetActive(true);
    F->SetDataSet(Table);
    Fields.push_back(F);
  }
  Table->CreateDataSet();
  for (const Variant& V : {Variant(1.5), Null(), Variant(2.5), Variant(6.0)}) {
    Table->Append();
    Table->FieldByName("v")->SetAsVariant(V);
    Table->Post();
  }
  Source = TestDb::NewSource(&Owner, Table);
  // Aggregates are computed only while they are switched on.
  EXPECT_TRUE(Fields[0]->Value().IsNull());
  Table->SetAggregatesActive(true);
  ShowGrid();
  EXPECT_EQ(Fields[0]->AsString(), "10");
  EXPECT_EQ(Fields[0]->DisplayText(), "10");
  // Found by name as the data fields are: a footer or a control naming the aggregate reads it.
  EXPECT_EQ(Table->FindField("S"), Fields[0]);
  EXPECT_EQ(Table->FieldByName("hi")->AsString(), "6");
  for (size_t I = 0; I < Fields.size(); ++I)
    EXPECT_NEAR(Fields[I]->Value().AsDouble(), Cases[I].Open, 1e-9) << Cases[I].Expression;

  Table->Append();
  Table->FieldByName("v")->SetAsFloat(4);
  Table->Post();
  for (size_t I = 0; I < Fields.size(); ++I)
    EXPECT_NEAR(Fields[I]->Value().AsDouble(), Cases[I].AfterAppend, 1e-9) << Cases[I].Expression;
  EXPECT_EQ(Fields[0]->DisplayText(), "14");

  // A changed expression is taken at once; a switched-off field reads empty.
  Fields[0]->SetExpression("MAX(v) - MIN(v)");
  EXPECT_EQ(Fields[0]->AsString(), FloatToStr(4.5));
  Fields[0]->SetActive(false);
  EXPECT_EQ(Fields[0]->AsString(), String());
  Table->Close();
  EXPECT_TRUE(Fields[1]->Value().IsNull());
}

// ---- pivot grid -------------------------------------------------------------------------------------------------
struct PivotRow {
  Variant Region, Year, Amount;
};

class PivotTotals : public TFormTest {
 protected:
  void SetUp() override {
    MakeForm(40, 40, 560, 280);
    Form->SetName("PivotForm");
  }
  TMemTableEh* NewSource(TComponent* Root, const std::vector<PivotRow>& Rows) {
    auto* T = dynamic_cast<TMemTableEh*>(Root->FindComponent("Src"));
    if (!T) {
      T = new TMemTableEh(Root);
      T->SetName("Src");
    }
    T->Close();
    T->FieldDefs()->Clear();
    T->FieldDefs()->Add("region", ftWideString, 20);
    T->FieldDefs()->Add("year", ftInteger);
    T->FieldDefs()->Add("amount", ftFloat);
    T->CreateDataSet();
    for (const PivotRow& R : Rows) {
      T->Append();
      T->FieldByName("region")->SetAsVariant(R.Region);
      T->FieldByName("year")->SetAsVariant(R.Year);
      T->FieldByName("amount")->SetAsVariant(R.Amount);
      T->Post();
    }
    return T;
  }
  void MakePivot(TDataSet* Src, TPivotValueTypeEh Function) {
    DS = new TPivotDataSourceEh(Form);
    DS->SetName("Pv");
    Grid = new TPivotGridEh(Form);
    Grid->SetName("PvGrid");
    Grid->SetParent(Form);
    Grid->SetAlign(alClient);
    DS->SetDataSet(Src);
    DS->PivotFields()->AddAllPivotFields(true);
    DS->PivotDataStructBeginUpdate();
    DS->RowFields()->Add("region");
    DS->ColumnFields()->Add("year");
    TPivotFieldValueInfoEh* V = DS->ValueFieldDefs()->Add();
    V->SetPivotFieldName("amount");
    V->SetSumFunction(Function);
    V->SetDisplayFormat("0");
    DS->PivotDataStructEndUpdate();
    Grid->SetPivotDataSource(DS);
  }
  void Build(TPivotDataSourceEh* D) {
    Show(20);
    D->LoadAndBuildPivotData();
    Driver->ProcessEvents(20);
  }
  // The grid as the user reads it, one line per row: captions as shown, data cells as their values.
  static QStringList Cells(TPivotGridEh* G) {
    QStringList Lines;
    for (Integer R = 0; R < G->FullRowCount(); ++R) {
      QStringList Row;
      for (Integer C = 0; C < G->FullColCount(); ++C) {
        TPivotCellEh* P = G->GetVisPivotGridArray(C, R);
        Row << (!P ? String("?") : P->IsDataKind() ? VarToStr(P->Value) : G->AxisCellDisplayText(C, R, P));
      }
      Lines << Row.join(" | ");
    }
    return Lines;
  }
  // The grid printed to a PDF holds each of Lines (cells " | "-separated) as a line of its own.
  void ExpectPrinted(const QStringList& Lines) {
    // ./test.sh installs poppler-utils: without it the printed pivot goes unread, and that is a failure.
    if (!printing_test::Have("pdftotext")) {
      ADD_FAILURE() << "pdftotext missing (scripts/install-deps.sh installs poppler-utils): the printed pivot is not read";
      return;
    }
    QTemporaryDir Dir;
    const QString Pdf = Dir.filePath("pivot.pdf");
    Printer()->SetFileName(Pdf);
    auto Reset = ScopeGuard([] { Printer()->SetFileName(String()); });
    TPivotGridPrintServiceEh S(Form);
    S.SetGrid(Grid);
    S.Print();
    const QString Text = printing_test::RunTool("pdftotext", {"-layout", Pdf, "-"});
    for (const String& L : Lines) {
      QStringList Cells;
      for (const String& C : L.split(" | "))
        if (!C.trimmed().isEmpty()) Cells << QRegularExpression::escape(C.trimmed());
      EXPECT_TRUE(Text.contains(QRegularExpression(Cells.join("\\s+")))) << L.toStdString() << "\n" << Text.toStdString();
    }
  }
  TPivotDataSourceEh* DS = nullptr;
  TPivotGridEh* Grid = nullptr;
};

const String Empty = String::fromUtf8("(Пустые)");

TEST_F(PivotTotals, NullKeysGetTheirOwnLinesAndLeaveTheTotalsAlone) {
  const std::vector<PivotRow> Rows{{Null(), Variant(2021), Variant(1.0)},
                                   {Variant("A"), Variant(2021), Variant(2.0)},
                                   {Variant("A"), Variant(2022), Variant(4.0)},
                                   {Variant("B"), Null(), Variant(8.0)},
                                   {Null(), Null(), Variant(16.0)}};
  struct Case {
    TPivotValueTypeEh Function;
    QStringList Expected;
  };
  const String GT = String::fromUtf8("Общий итог");
  const Case Cases[] = {
      {svtSumEh,
       {" | year |  |  | ", "region | " + Empty + " | 2021 | 2022 | " + GT, Empty + " | 16 | 1 |  | 17",
        "A |  | 2 | 4 | 6", "B | 8 |  |  | 8", GT + " | 24 | 3 | 4 | 31"}},
      {svtCountEh,
       {" | year |  |  | ", "region | " + Empty + " | 2021 | 2022 | " + GT, Empty + " | 1 | 1 |  | 2",
        "A |  | 1 | 1 | 2", "B | 1 |  |  | 1", GT + " | 2 | 2 | 1 | 5"}},
  };
  TMemTableEh* Src = NewSource(Form, Rows);
  MakePivot(Src, svtSumEh);
  for (const Case& C : Cases) {
    DS->ValueFieldDefs()->Items(0)->SetSumFunction(C.Function);
    Build(DS);
    EXPECT_EQ(Cells(Grid).join("\n").toStdString(), C.Expected.join("\n").toStdString());
    EXPECT_EQ(Grid->CheckConsistency(), String());
    if (C.Function == svtSumEh) ExpectPrinted(C.Expected.mid(2));
  }
  EXPECT_TRUE(Driver->SavePng(Grid, QDir::temp().filePath("kez_pivot_null_keys.png")));
}

TEST_F(PivotTotals, TheDefinitionSurvivesASavedAndReloadedForm) {
  const std::vector<PivotRow> Rows{{Variant("A"), Variant(2021), Variant(2.0)},
                                   {Variant("B"), Variant(2022), Variant(5.0)},
                                   {Variant("A"), Variant(2022), Variant(4.0)}};
  TMemTableEh* Src = NewSource(Form, Rows);
  MakePivot(Src, svtSumEh);
  DS->SetDefaultDateTimeSliceLevels(TFieldDateTimeSliceLevelsEh{dtslYearEh});
  TPivotFieldEh* Sliced = DS->PivotFields()->Add();
  Sliced->SetFieldName("yearSlice");
  Sliced->SetSourceFieldName("year");
  Sliced->SetSliceLevel(dtslQuarterEh);
  Sliced->SetDisplayName(String::fromUtf8("Квартал года"));
  DS->PivotFields()->FindFieldByName("amount")->SetSumFunction(svtMaxEh);
  TPivotFieldValueInfoEh* Count = DS->ValueFieldDefs()->Add();
  Count->SetPivotFieldName("amount");
  Count->SetSumFunction(svtCountEh);
  Count->SetDisplayFormat("0");
  Build(DS);
  const QStringList Before = Cells(Grid);
  const String Text = LayoutText(Form);
  for (const char* Kept : {"DataSet = Src", "RowFields.Strings", "ColumnFields.Strings", "ValueFieldDefs = <",
                           "SliceLevel = dtslQuarterEh", "PivotDataSource = Pv"})
    EXPECT_TRUE(Text.contains(Kept)) << Kept;

  auto* Again = new TForm(nullptr);
  ReadLayoutText(Text, Again);
  auto* D = dynamic_cast<TPivotDataSourceEh*>(Again->FindComponent("Pv"));
  auto* G = dynamic_cast<TPivotGridEh*>(Again->FindComponent("PvGrid"));
  ASSERT_TRUE(D && G);
  EXPECT_EQ(G->PivotDataSource(), D);
  EXPECT_EQ(D->DataSet(), Again->FindComponent("Src"));
  EXPECT_EQ(D->RowFields()->CommaText(), "region");
  EXPECT_EQ(D->ColumnFields()->CommaText(), "year");
  EXPECT_TRUE(D->DefaultDateTimeSliceLevels() == TFieldDateTimeSliceLevelsEh{dtslYearEh});
  ASSERT_EQ(D->PivotFields()->Count(), DS->PivotFields()->Count());
  for (Integer I = 0; I < D->PivotFields()->Count(); ++I) {
    TPivotFieldEh* A = DS->PivotFields()->Items(I);
    TPivotFieldEh* B = D->PivotFields()->Items(I);
    EXPECT_EQ(B->FieldName(), A->FieldName());
    EXPECT_EQ(B->DisplayName(), A->DisplayName());
    EXPECT_EQ(B->SourceFieldName(), A->SourceFieldName());
    EXPECT_EQ(B->SliceLevel(), A->SliceLevel()) << A->FieldName().toStdString();
    EXPECT_EQ(B->SumFunctionStored(), A->SumFunctionStored()) << A->FieldName().toStdString();
    EXPECT_EQ(B->SumFunction(), A->SumFunction()) << A->FieldName().toStdString();
  }
  ASSERT_EQ(D->ValueFieldDefs()->Count(), 2);
  EXPECT_EQ(D->ValueFieldDefs()->Items(1)->SumFunction(), svtCountEh);
  EXPECT_EQ(D->ValueFieldDefs()->Items(1)->DisplayFormat(), "0");
  // The reloaded form over the same records shows the same table.
  NewSource(Again, Rows);
  Again->SetBounds(Form->Left(), Form->Top(), Form->Width(), Form->Height());
  Again->Show();
  D->LoadAndBuildPivotData();
  Driver->ProcessEvents(20);
  EXPECT_EQ(Cells(G).join("\n").toStdString(), Before.join("\n").toStdString());
  delete Again;
}

}  // namespace
