// The pivot layout tool box on real widgets over a PostgreSQL source: the four lists as the layout shows them,
// fields dragged with the mouse between the lists, back onto the all-fields list (with the garbage cursor) and
// to and from the pivot grid, the value-field dialog on a double click, the lists' heights, and the tool box
// surviving its data source.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <memory>

#include "framework/ado/ADODB.h"
#include "framework/controls/Forms.h"
#include "grid/engine/GridsEh.h"
#include "grid/pivot/PivotGridToolsEh.h"
#include "tests/common/TestEnv.h"
#include "tests/support/TestDriver.h"

namespace {

String SalesTable() { return QStringLiteral("pivottools_%1").arg(QCoreApplication::applicationPid()); }

class PivotToolBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_TEST_DB();
    Driver = std::make_unique<TTestDriver>(120);
    Driver->OnFailure = [](const String& M) { ADD_FAILURE() << M.toStdString(); };
    Form = NewObject<TForm>(nullptr, 0);
    const TRect Work = Screen->Monitors(0)->WorkareaRect();
    Form->SetBounds(Work.Left + 20, Work.Top + 20, 760, 460);
    Conn = new TADOConnection(Form);
    Conn->SetLoginPrompt(false);
    Conn->SetConnectionString(TestEnv::ConnectionString(TestEnv::PgUser(), TestEnv::PgPassword()));
    Conn->Open();
    Exec("drop table if exists " + SalesTable());
    Exec("create table " + SalesTable() + " (region varchar(20), product varchar(20), year int, amount float8)");
    Exec("insert into " + SalesTable() +
         " values ('Москва', 'Болт', 2021, 10), ('Москва', 'Гайка', 2022, 5), ('Казань', 'Болт', 2022, 7)");
    Query = new TADOQuery(Form);
    Query->SetConnection(Conn);
    Query->SQL()->SetText("select region, product, year, amount from " + SalesTable());
    Query->Open();
    Query->FieldByName("region")->SetDisplayLabel("Регион");
    Query->FieldByName("product")->SetDisplayLabel("Товар");
    Query->FieldByName("year")->SetDisplayLabel("Год");
    Query->FieldByName("amount")->SetDisplayLabel("Сумма");
    DS = new TPivotDataSourceEh(Form);
    DS->SetDataSet(Query);
    DS->PivotFields()->AddAllPivotFields(true);
    DS->PivotDataStructBeginUpdate();
    DS->RowFields()->Add("region");
    DS->ColumnFields()->Add("year");
    DS->ValueFieldDefs()->Add()->SetPivotFieldName("amount");
    DS->PivotDataStructEndUpdate();

    Box = new TCustomPivotGridToolBoxEh(Form);
    Box->SetParent(Form);
    Box->SetBounds(8, 8, 220, 400);
    Box->PivotDataPanel()->SetHeight(250);
    Grid = new TPivotGridEh(Form);
    Grid->SetParent(Form);
    Grid->SetBounds(240, 8, 500, 300);
    Grid->SetPivotDataSource(DS);
    Box->SetPivotDataSource(DS);
    Form->Show();
    Driver->ProcessEvents(20);
    DS->LoadAndBuildPivotData();
    Driver->ProcessEvents(20);
  }
  void TearDown() override {
    if (Conn) Exec("drop table if exists " + SalesTable());
    delete Form;
    if (Driver) Driver->ProcessEvents(10);
    Driver.reset();
  }
  void Exec(const String& Sql) {
    TADOCommand C(nullptr);
    C.SetConnection(Conn);
    C.SetCommandText(Sql);
    C.Execute();
  }
  static QStringList Texts(TCustomPivotGridFieldsEh* List) {
    QStringList L;
    TMemTableEh* T = List->DataTable();
    const Integer Saved = T->RecNo();
    for (T->First(); !T->Eof(); T->Next()) L << T->FieldByName("StringField")->AsString();
    if (Saved > 0) T->SetRecNo(Saved);
    return L;
  }
  // The text and font colour a list row is painted with.
  static std::pair<String, TColor> Painted(TCustomPivotGridFieldsEh* List, Integer RecNo) {
    List->DataTable()->SetRecNo(RecNo);
    TFont Font;
    Font.SetColor(clWindowText);
    TColCellParamsEh Params;
    Params.SetFont(&Font);
    Params.SetText(List->DataTable()->FieldByName("StringField")->AsString());
    List->Columns()->Items(0)->OnGetCellParams(List, false, &Params);
    return {Params.Text(), Font.Color()};
  }
  // The middle of a list row (RecNo from 1), or DY pixels into it from its top.
  static TPoint RowPoint(TCustomPivotGridFieldsEh* List, Integer RecNo, Integer DY = -1) {
    const TRect R = List->CalcCellRect(0, List->TopDataOffset() + RecNo - 1);
    return TPoint((R.Left + R.Right) / 2, DY < 0 ? (R.Top + R.Bottom) / 2 : R.Top + DY);
  }
  // Presses at From, drags over To and drops at ToPos; Hover runs while the mouse is over the target.
  void Drag(TControl* From, const TPoint& FromPos, TControl* To, const TPoint& ToPos,
            const std::function<void()>& Hover = nullptr) {
    Driver->MouseDown(From, FromPos);
    Driver->MouseMove(From, TPoint(FromPos.X + 12, FromPos.Y + 12), TShiftState{ssLeft});
    Driver->MouseMove(To, TPoint(ToPos.X, ToPos.Y + 1), TShiftState{ssLeft});
    Driver->MouseMove(To, ToPos, TShiftState{ssLeft});
    if (Hover) Hover();
    Driver->MouseUp(To, ToPos);
    Driver->ProcessEvents(10);
  }
  // A field caption of the pivot grid (row or column axis) by its pivot field's name.
  TPoint CaptionPoint(const String& FieldName) {
    for (Integer R = 0; R < Grid->RowCount(); ++R)
      for (Integer C = 0; C < Grid->ColCount(); ++C) {
        TPivotCellEh* P = Grid->GetVisPivotGridArray(C, R);
        if (P && P->PivotField && P->PivotField->FieldName() == FieldName &&
            (P->CelType == sctFieldNameForRowEh || P->CelType == sctFieldNameForColEh)) {
          const TRect Rc = Grid->CalcCellRect(C, R);
          return TPoint(Rc.Left + 30, (Rc.Top + Rc.Bottom) / 2);
        }
      }
    ADD_FAILURE() << "no caption " << FieldName.toStdString();
    return TPoint();
  }
  String Png(const char* Name) { return QDir::temp().filePath(QString("kez_pivottools_%1.png").arg(Name)); }

  std::unique_ptr<TTestDriver> Driver;
  TForm* Form = nullptr;
  TADOConnection* Conn = nullptr;
  TADOQuery* Query = nullptr;
  TPivotDataSourceEh* DS = nullptr;
  TCustomPivotGridToolBoxEh* Box = nullptr;
  TPivotGridEh* Grid = nullptr;
};

TEST_F(PivotToolBoxTest, ListsShowTheLayoutWithGreyUnknownNamesAndFunctionNames) {
  EXPECT_EQ(Box->RowsLabel()->Caption(), String("Строки"));
  EXPECT_EQ(Box->ColsLabel()->Caption(), String("Столбцы"));
  EXPECT_EQ(Box->ValsLabel()->Caption(), String("Значения"));
  EXPECT_EQ(Texts(Box->FieldListGrid()), (QStringList{"Регион", "Товар", "Год", "Сумма"}));
  EXPECT_EQ(Texts(Box->RowsListGrid()), QStringList{"Регион"});
  EXPECT_EQ(Texts(Box->ValsListGrid()), QStringList{"Сумма"});
  EXPECT_EQ(Box->FieldListGrid()->RowReference(2), DS->PivotFields()->FindFieldByName("product"));
  EXPECT_EQ(Box->ValsListGrid()->RowReference(1), DS->ValueFieldDefs()->Items(0));
  // A column name that matches no pivot field is listed by its name, in grey and without reference.
  DS->ColumnFields()->Add("nosuch");
  EXPECT_EQ(Texts(Box->ColsListGrid()), (QStringList{"Год", "nosuch"}));
  EXPECT_EQ(Box->ColsListGrid()->RowReference(2), nullptr);
  EXPECT_EQ(Painted(Box->ColsListGrid(), 2), std::make_pair(String("nosuch"), TColor(clGrayText)));
  EXPECT_EQ(Painted(Box->ColsListGrid(), 1), std::make_pair(String("Год"), TColor(clWindowText)));
  // A value field shows its summary function.
  EXPECT_EQ(Painted(Box->ValsListGrid(), 1).first, String("Сумма (Сумма)"));
  DS->ValueFieldDefs()->Items(0)->SetSumFunction(svtCountEh);
  EXPECT_EQ(Painted(Box->ValsListGrid(), 1).first, String("Сумма (Количество)"));
  // A renamed field is shown by its new name in every list.
  DS->PivotFields()->FindFieldByName("region")->SetDisplayName("Город");
  EXPECT_EQ(Texts(Box->FieldListGrid())[0], String("Город"));
  EXPECT_EQ(Texts(Box->RowsListGrid()), QStringList{"Город"});
  DS->ColumnFields()->Delete(1);
  DS->LoadAndBuildPivotData();
  Driver->ProcessEvents(20);
  EXPECT_TRUE(Driver->SavePng(Form, Png("toolbox")));
}

TEST_F(PivotToolBoxTest, ListsShareTheFreeHeightOfTheDataPanel) {
  struct Case {
    Integer Free, Rows, Cols, Vals;
  };
  const Integer Labels = Box->RowsLabel()->Height() + Box->ColsLabel()->Height() + Box->ValsLabel()->Height();
  for (const Case& C : {Case{100, 33, 34, 33}, Case{101, 33, 34, 34}, Case{102, 34, 34, 34}, Case{0, 3, 3, 3}}) {
    Box->PivotDataPanel()->SetHeight(C.Free + Labels + 29);
    Driver->ProcessEvents(5);
    SCOPED_TRACE(C.Free);
    EXPECT_EQ(Box->RowsListGrid()->Height(), C.Rows);
    EXPECT_EQ(Box->ColsListGrid()->Height(), C.Cols);
    EXPECT_EQ(Box->ValsListGrid()->Height(), C.Vals);
    EXPECT_EQ(Box->RowsLabel()->Top(), 5);
    EXPECT_EQ(Box->RowsListGrid()->Top(), 5 + Box->RowsLabel()->Height() + 3);
    EXPECT_EQ(Box->ColsLabel()->Top(), Box->RowsListGrid()->Top() + C.Rows + 5);
    EXPECT_EQ(Box->ValsListGrid()->Left(), 10);
    EXPECT_EQ(Box->ValsListGrid()->Width(), Box->PivotDataPanel()->ClientWidth() - 20);
  }
}

TEST_F(PivotToolBoxTest, DraggingFieldsBetweenTheListsEditsTheLayout) {
  TCustomPivotGridFieldsEh* All = Box->FieldListGrid();
  TCustomPivotGridFieldsEh* Rows = Box->RowsListGrid();
  TCustomPivotGridFieldsEh* Cols = Box->ColsListGrid();
  TCustomPivotGridFieldsEh* Vals = Box->ValsListGrid();
  // A plain click selects the row and leaves the list ready (the pending drag ends with the release).
  Driver->ClickAt(All, RowPoint(All, 3));
  Driver->ProcessEvents(10);
  EXPECT_EQ(All->DataTable()->RecNo(), 3);
  EXPECT_EQ(All->GridState(), gsNormalEh);
  EXPECT_EQ(DragObject(), nullptr);
  Driver->MouseMove(All, RowPoint(All, 4));
  Driver->ProcessEvents(80);
  EXPECT_EQ(All->DataTable()->RecNo(), 3);
  // "Товар" onto the lower half of the only row: appended.
  Drag(All, RowPoint(All, 2), Rows, RowPoint(Rows, 1, 14));
  EXPECT_EQ(DS->RowFields()->CommaText(), String("region,product"));
  EXPECT_EQ(Texts(Rows), (QStringList{"Регион", "Товар"}));
  // "Год" onto the empty area below the rows: appended too (it leaves the columns).
  Drag(Cols, RowPoint(Cols, 1), Rows, TPoint(RowPoint(Rows, 1).X, Rows->ClientHeight() - 3));
  EXPECT_EQ(DS->RowFields()->CommaText(), String("region,product,year"));
  EXPECT_EQ(DS->ColumnFields()->CommaText(), String(""));
  // The first of three rows onto the lower half of the third: last.
  Drag(Rows, RowPoint(Rows, 1), Rows, RowPoint(Rows, 3, 14));
  EXPECT_EQ(DS->RowFields()->CommaText(), String("product,year,region"));
  // Upper half of the first row: first.
  Drag(Rows, RowPoint(Rows, 3), Rows, RowPoint(Rows, 1, 2));
  EXPECT_EQ(DS->RowFields()->CommaText(), String("region,product,year"));
  // A row field onto the columns leaves the rows; a field already a column field stays once.
  Drag(Rows, RowPoint(Rows, 2), Cols, RowPoint(Cols, 1));
  EXPECT_EQ(DS->RowFields()->CommaText(), String("region,year"));
  EXPECT_EQ(DS->ColumnFields()->CommaText(), String("product"));
  Drag(All, RowPoint(All, 2), Cols, RowPoint(Cols, 1));
  EXPECT_EQ(DS->ColumnFields()->CommaText(), String("product"));
  // Moving inside the column list makes the moved row current.
  Drag(Rows, RowPoint(Rows, 2), Cols, RowPoint(Cols, 1, 14));
  Drag(Cols, RowPoint(Cols, 1), Cols, RowPoint(Cols, 2, 14));
  EXPECT_EQ(DS->ColumnFields()->CommaText(), String("year,product"));
  EXPECT_EQ(Cols->DataTable()->RecNo(), 2);
  // A value field for "Товар" before "Сумма", then moved behind it.
  Drag(All, RowPoint(All, 2), Vals, RowPoint(Vals, 1, 2));
  ASSERT_EQ(DS->ValueFieldDefs()->Count(), 2);
  EXPECT_EQ(DS->ValueFieldDefs()->Items(0)->PivotFieldName(), String("product"));
  EXPECT_EQ(DS->ValueFieldDefs()->Items(0)->SumFunction(), svtCountEh);
  Drag(Vals, RowPoint(Vals, 1), Vals, RowPoint(Vals, 2, 14));
  EXPECT_EQ(DS->ValueFieldDefs()->Items(1)->PivotFieldName(), String("product"));
  // Back onto the all-fields list: removed from the layout, with the garbage cursor while over the list.
  TCursor Hovered = crDefault;
  Drag(Cols, RowPoint(Cols, 2), All, RowPoint(All, 1), [&] { Hovered = Screen->Cursor(); });
  EXPECT_EQ(Hovered, crDropToGarbageEh());
  EXPECT_EQ(DS->ColumnFields()->CommaText(), String("year"));
  Drag(Vals, RowPoint(Vals, 2), All, RowPoint(All, 3));
  ASSERT_EQ(DS->ValueFieldDefs()->Count(), 1);
  EXPECT_EQ(DS->ValueFieldDefs()->Items(0)->PivotFieldName(), String("amount"));
  // A field of the all-fields list dropped on its own list removes nothing and shows the plain drag cursor.
  Drag(All, RowPoint(All, 1), All, RowPoint(All, 3), [&] { Hovered = Screen->Cursor(); });
  EXPECT_EQ(Hovered, crDrag);
  EXPECT_EQ(DS->RowFields()->CommaText(), String("region"));
  EXPECT_EQ(Screen->Cursor(), crDefault);
  // The garbage cursor sits at the first cursor index that was free.
  EXPECT_GE(crDropToGarbageEh(), 1);
  EXPECT_NE(Screen->Cursors(crDropToGarbageEh()), Screen->Cursors(crDefault));
  // The grid shows the new layout once rebuilt.
  DS->BuildPivotData();
  EXPECT_EQ(DS->ActualRowFlds()->CommaText(), String("region"));
  EXPECT_EQ(DS->ActualColFlds()->CommaText(), String("year"));
  EXPECT_EQ(Grid->CheckConsistency(), String());
}

TEST_F(PivotToolBoxTest, FieldsTravelBetweenTheListsAndThePivotGrid) {
  TCustomPivotGridFieldsEh* All = Box->FieldListGrid();
  // "Товар" from the field list onto the right half of the row caption: inserted after "Регион".
  const TPoint Region = CaptionPoint("region");
  const TRect R = Grid->CalcCellRect(Grid->MouseCoord(Region.X, Region.Y).X, Grid->MouseCoord(Region.X, Region.Y).Y);
  Drag(All, RowPoint(All, 2), Grid, TPoint(R.Right - 4, Region.Y));
  EXPECT_EQ(DS->RowFields()->CommaText(), String("region,product"));
  EXPECT_EQ(Texts(Box->RowsListGrid()), (QStringList{"Регион", "Товар"}));
  EXPECT_EQ(DS->ActualRowFlds()->CommaText(), String("region,product")) << "the grid rebuilt";
  EXPECT_EQ(Grid->DragCell(), nullptr);
  // The column caption "Год" dragged out of the grid onto the list: removed, with the garbage cursor.
  TCursor Hovered = crDefault;
  Drag(Grid, CaptionPoint("year"), All, RowPoint(All, 1), [&] { Hovered = Screen->Cursor(); });
  EXPECT_EQ(Hovered, crDropToGarbageEh());
  EXPECT_EQ(DS->ColumnFields()->CommaText(), String(""));
  EXPECT_EQ(DS->ActualColFlds()->Strings(0), PivotColumnPlaceholderFieldNameEh) << "rebuilt without columns";
  EXPECT_EQ(Grid->DragCell(), nullptr);
  EXPECT_EQ(Screen->Cursor(), crDefault);
  EXPECT_EQ(Grid->CheckConsistency(), String());
  // The column axis is empty now: a column placeholder caption is refused by the lists.
  DS->ColumnFields()->Add("year");
  DS->BuildPivotData();
  TPivotGridDrabObj FromGrid(Grid);
  TPivotCellEh Caption;
  Caption.CelType = sctFieldNameForColEh;
  FromGrid.DragCell = &Caption;
  DS->ColumnFields()->Clear();
  bool Accept = true;
  All->DragOver(&FromGrid, 5, 5, dsDragMove, Accept);
  EXPECT_FALSE(Accept);
  Caption.CelType = sctFieldNameForRowEh;
  All->DragOver(&FromGrid, 5, 5, dsDragMove, Accept);
  EXPECT_TRUE(Accept);
  All->DragOver(&FromGrid, 5, 5, dsDragLeave, Accept);
}

TEST_F(PivotToolBoxTest, DoubleClickOnAValueFieldOpensTheDialog) {
  TCustomPivotGridFieldsEh* Vals = Box->ValsListGrid();
  Box->SetVisibleAggregateFunctions(TPivotValueTypesEh{svtSumEh, svtMaxEh, svtAvgEh});
  QStringList Offered;
  Driver->WhileModal([&] {
    auto* F = Driver->FindForm<TfEditPivotField>();
    ASSERT_NE(F, nullptr);
    for (Integer I = 0; I < F->ListBox1->Items()->Count(); ++I) Offered << F->ListBox1->Items()->Strings(I);
    EXPECT_EQ(F->lFieldName->Caption(), String("amount"));
    Driver->ChooseItem(F->ListBox1, QStringLiteral("Максимум"));
    Driver->Click(F->bOk);
  });
  Driver->DblClickAt(Vals, RowPoint(Vals, 1));
  Driver->ProcessEvents(10);
  EXPECT_EQ(Offered, (QStringList{"Сумма", "Среднее", "Максимум"}));
  EXPECT_EQ(DS->ValueFieldDefs()->Items(0)->SumFunction(), svtMaxEh);
  EXPECT_EQ(Painted(Vals, 1).first, String("Сумма (Максимум)"));
  EXPECT_TRUE(DS->ValueFieldDefs()->Count() == 1) << "a double click drags nothing";
  // A double click on an axis list opens nothing.
  Driver->DblClickAt(Box->RowsListGrid(), RowPoint(Box->RowsListGrid(), 1));
  Driver->ProcessEvents(10);
  EXPECT_TRUE(Driver->SeenBoxes().isEmpty());
}

TEST_F(PivotToolBoxTest, OutlivesItsDataSourceAndLeavesIt) {
  delete DS;
  DS = nullptr;
  Driver->ProcessEvents(10);
  EXPECT_EQ(Box->PivotDataSource(), nullptr);
  EXPECT_EQ(Box->RowFields(), nullptr);
  EXPECT_EQ(Box->ValueFieldsInfo(), nullptr);
  EXPECT_TRUE(Box->FieldListGrid()->DataTable()->IsEmpty());
  EXPECT_TRUE(Box->RowsListGrid()->DataTable()->IsEmpty());
  // A tool box freed before its data source is no longer told about changes.
  auto* Other = new TPivotDataSourceEh(Form);
  Other->SetDataSet(Query);
  Other->PivotFields()->AddAllPivotFields(true);
  Box->SetPivotDataSource(Other);
  EXPECT_EQ(Texts(Box->FieldListGrid()).size(), 4);
  delete Box;
  Box = nullptr;
  Other->RowFields()->Add("region");
  Other->PivotFields()->RebuildPivotFields();
  delete Other;
}

}  // namespace
