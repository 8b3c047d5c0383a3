// The data-aware axis grid over a real PostgreSQL table (ODBC data sets) and over the client record store:
// automatic and customised bars, texts under formats and masks, check boxes over key lists, writing values,
// stepping, lookup texts, the drop-down text filter against ILIKE, bars streaming, the layout lock, place
// boxes with cell buttons, and pictures of the grid.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QBuffer>
#include <QImage>
#include <QWidget>
#include <memory>

#include "framework/ado/ADODB.h"
#include "framework/controls/Dialogs.h"
#include "framework/controls/Forms.h"
#include "framework/graphics/Themes.h"
#include "framework/rtl/ScopeGuard.h"
#include "framework/rtl/SysLocale.h"
#include "grid/axisgrid/DBAxisGridsEh.h"
#include "tests/common/FormFixture.h"
#include "tests/common/TestDataSet.h"
#include "tests/common/TestDb.h"
#include "tests/common/TestEnv.h"
#include "tests/support/TestDriver.h"

namespace {

// The smallest data grid over the axis grid: a title row and one row per record of the link's buffer.
class TTestAxisGrid : public TCustomDBAxisGridEh {
 public:
  // With no fixed column the column index equals the bar index, and with one fixed row the record
  // at buffer position N stands in grid row N + 1. OnRow, DrawCell and the tests' row numbers all
  // rely on these two offsets, so changing either count here means changing them there too.
  explicit TTestAxisGrid(TComponent* AOwner) : TCustomDBAxisGridEh(AOwner) {
    SetFixedColCount(0);
    SetFixedRowCount(1);
    SetDefaultRowHeight(24);
    // The two line options are added to the set the base class already has, so its other options
    // stay in force.
    SetDefaultColWidth(90);
    SetOptions(Options() + TGridOptionsEh{goVertLineEh, goHorzLineEh});
  }
  TFont* GetTitleFont() override { return Font(); }
  // The work goes through OnRow so that the bar reads the record of ARow and not the current one.
  // For the title row OnRow returns false and nothing is computed. The check on ACol is needed
  // because SyncRows keeps one column even when there are no bars.
  void UpdateCellTextBoundsAtPos(Integer ACol, Integer ARow) override {
    if (ACol < AxisBars()->Count()) OnRow(ARow, [&] { UpdateCellTextBoundsForCell(ACol, ARow, AxisBars()->Items(ACol)); });
  }
  void SetSelectedIndex(Integer Value) override { SetCol(Value); }
  Integer GetSelectedIndex() override { return Col(); }
  // The bar passed in is ignored: the answer is the data cell that DrawCell noted last in FCell.
  // It is therefore right only while that cell is being painted; before the first data cell is
  // drawn it gives column 0, row 0, and painting a title does not change it.
  void GetAxisBarCellCoord(TAxisBarEh*, Integer& ACol, Integer& ARow) override {
    ACol = FCell.X;
    ARow = FCell.Y;
  }
  // The base class goes first, because SyncRows takes the column count from the bars as they stand
  // after the rebuild.
  void RebuildAxisBarLayout() override {
    TCustomDBAxisGridEh::RebuildAxisBarLayout();
    SyncRows();
  }
  // The row count depends on the number of records, so it is brought up to date before the repaint
  // is asked for.
  void DataSetDataChanged() override {
    SyncRows();
    Invalidate();
  }
  // Fits the grid to the bars and to the link's buffer. Four records give five rows: the title and
  // rows 1 to 4. A closed or empty data set still gives two rows, and an empty bar collection
  // still gives one column, which is why the drawing code checks both the bar index and the
  // record.
  void SyncRows() {
    // The bars and the link are not touched once destruction has begun.
    if (ComponentState().Contains(csDestroying)) return;
    // The buffer size is set before the record count is read, since the link counts only the
    // records its buffer holds. Records beyond 40 get no row.
    DataLink()->SetBufferCount(40);
    SetColCount(std::max<Integer>(1, AxisBars()->Count()));
    SetRowCount(1 + std::max<Integer>(1, DataLink()->Active() ? DataLink()->RecordCount() : 0));
  }
  // Runs Action with the link on the record of grid row ARow (false when there is none).
  bool OnRow(Integer ARow, const std::function<void()>& Action) {
    TAxisGridDataLinkEh* L = DataLink();
    // Row 0 is the title, so it has no record. With four records, rows 1 to 4 pass and stand for
    // buffer positions 0 to 3; row 5 is refused. In the refused case Action does not run and the
    // active record is not moved.
    if (!L->Active() || ARow < 1 || ARow - 1 >= L->RecordCount()) return false;
    const Integer Old = L->ActiveRecord();
    // The guard is set up before the link is moved, so the former active record comes back even
    // when Action throws. Without it, later reads through the bars would take their values from
    // the wrong row.
    auto Back = ScopeGuard([&] { L->SetActiveRecord(Old); });
    L->SetActiveRecord(ARow - 1);
    Action();
    return true;
  }
  // The box is cleared first, so a cell without a bar or a record ends up with no children instead
  // of keeping those of an earlier fill. The filling runs inside OnRow because visibility handlers
  // may read the record, as the alternating buttons test does with ID.
  void UpdatePlaceBoxListForCell(Integer ACol, Integer ARow, TInCellPlaceBoxEh* PlaceBox) override {
    PlaceBox->Clear();
    if (ACol >= AxisBars()->Count()) return;
    OnRow(ARow, [&] { FillCellPlaceBoxForCell(ACol, ARow, AxisBars()->Items(ACol), PlaceBox); });
  }
  void DrawCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState State) override {
    // Counts every cell painted, titles included.
    // AlternatingCellButtonsPaintOnceAndHiddenOnesTakeNoClick compares it before and after a wait
    // to prove that painting does not ask for more painting.
    ++Drawn;
    TRect R = ARect;
    DrawCellGridLines(ACol, ARow, R, State, TSet<TGridCellBorderTypeEh, 8>{cbtBottomEh, cbtRightEh});
    if (ACol >= AxisBars()->Count()) return;
    TAxisBarEh* Bar = AxisBars()->Items(ACol);
    // Row 0 is drawn from the bar's title alone and returns before FCell or the link is touched.
    if (ARow == 0) {
      Canvas()->Brush()->SetColor(Bar->Title()->Color());
      Canvas()->Font()->Assign(Bar->Title()->Font());
      WriteTextEh(Canvas(), R, true, 3, 3, Bar->Title()->Caption(), taLeftJustify, 0, false, false, 0, 0, false, true);
      return;
    }
    // Noted before the cell is drawn, so that GetAxisBarCellCoord answers with this cell for the
    // whole of DefaultDrawDataCell.
    FCell = TGridCoord{ACol, ARow};
    // OnRow returns false for the data row that is kept when there are no records. That row gets
    // only the grid's background colour, so nothing painted earlier stays visible in it.
    if (!OnRow(ARow, [&] {
          TAxisColCellParamsEh* P = GetColCellParamsObject();
          Bar->FillColCellParams(P);
          P->SetState(State);
          DefaultDrawDataCell(FCell, FCell, P, R, Bar);
        })) {
      Canvas()->Brush()->SetColor(Color());
      Canvas()->FillRect(R);
    }
  }
  // One value serves all buttons of the grid. A test changes ButtonTransparency between 0 and 100
  // and must call Invalidate itself, as the field is a plain number with no setter.
  Integer GetInCellButtonTransparency(const TGridCoord&, TCellButtonEh*, TAxisColCellParamsEh*, TAxisBarEh*) override {
    return ButtonTransparency;
  }
  int Drawn = 0;
  Integer ButtonTransparency = 0;

 private:
  TGridCoord FCell{0, 0};
};

// ---- over the client record store ----------------------------------------------------------------------------
class AxisGridStoreTest : public ::testing::Test {
 protected:
  // Builds four records whose gaps and odd values the tests use: QTY is null in record 2, PRICE in
  // record 3 and MADE in records 2 and 4, PRICE is zero in record 4, and the CODE values fall
  // partly inside and partly outside the key lists. The data set is opened before the grid gets
  // its source, and since no bar is defined the grid makes one automatic bar per field.
  void SetUp() override {
    DS = new TTestDataSet(&Owner);
    TFieldDefs* D = DS->FieldDefs();
    D->Add("ID", ftInteger);
    D->Add("NAME", ftWideString, 40);
    D->Add("CODE", ftWideString, 4);
    D->Add("QTY", ftInteger);
    D->Add("PRICE", ftFloat);
    D->Add("MADE", ftDate);
    // The values stand in the order of the field definitions above. Tests name the records by
    // number, counting from 1, so a row put in the middle would shift them.
    DS->AddRow({1, String("Болт М8"), String("Y"), 10, 12.5, VarFromDateTime(EncodeDate(2024, 3, 5))});
    DS->AddRow({2, String("Гайка"), String("0"), Null(), 1234.5, Null()});
    DS->AddRow({3, String("Шайба"), String("x"), 7, Null(), VarFromDateTime(EncodeDate(2023, 12, 31))});
    DS->AddRow({4, String("Винт"), String("n"), 3, 0.0, Null()});
    DS->Open();
    Source = TestDb::NewSource(&Owner, DS);
    Grid = new TTestAxisGrid(&Owner);
    Grid->SetDataSource(Source);
  }
  // Looks the bar up by field name at each call. A pointer taken earlier should not be kept across
  // a change of the bar collection, because automatic bars come and go with the visible fields.
  TAxisBarEh* Bar(const char* Name) { return Grid->FindFieldColumn(Name); }
  // Owns the data set, the source and the grid, so the raw pointers below need no delete. Each
  // test gets a fresh fixture and with it fresh objects.
  TComponent Owner{nullptr};
  TTestDataSet* DS = nullptr;
  TDataSource* Source = nullptr;
  TTestAxisGrid* Grid = nullptr;
};

// Automatic bars are a mirror of the data set's visible fields: they are made, dropped and
// replaced by the grid and are not marked as stored.
TEST_F(AxisGridStoreTest, AutomaticBarsFollowVisibleFieldsInOrder) {
  TGridAxisBarsEh* Bars = Grid->AxisBars();
  ASSERT_EQ(Bars->Count(), 6);
  EXPECT_EQ(Bars->State(), csDefault);
  for (Integer I = 0; I < 6; ++I) {
    EXPECT_EQ(Bars->Items(I)->Field(), DS->Fields()->Fields(I));
    EXPECT_FALSE(Bars->Items(I)->Stored());
  }
  // A hidden field leaves the map and its bar goes; the rest keep their order.
  DS->FieldByName("CODE")->SetVisible(false);
  // Hiding CODE is enough to rebuild the bars at once; the test calls no layout method. The
  // remaining order is ID, NAME, QTY, PRICE, MADE, so QTY moves from index 3 to index 2.
  ASSERT_EQ(Bars->Count(), 5);
  EXPECT_EQ(Grid->FieldCount(), 5);
  EXPECT_EQ(Bars->Items(2)->FieldName(), "QTY");
  // The map gives a field's position among all fields of the data set, hidden ones included. Bar 2
  // is QTY, which is still field 3 after ID, NAME and the hidden CODE.
  EXPECT_EQ(Grid->DataLink()->GetMappedFieldIndex(2), 3);
  // An automatic bar's caption and alignment go into its field.
  Bars->Items(1)->Title()->SetCaption("Наименование");
  EXPECT_EQ(DS->FieldByName("NAME")->DisplayLabel(), "Наименование");
  // The caption went into the field's label, so the bar holds no value of its own. For customised
  // bars it is the other way round, as TitleCaptionFollowsTheFieldUntilAssigned shows.
  EXPECT_FALSE(Bars->Items(1)->AssignedValues().Contains(cvTitleCaption));
  // A closed data set with default fields leaves one empty bar.
  DS->Close();
  // The collection does not become empty; one bar without a field stands in for the six.
  ASSERT_EQ(Bars->Count(), 1);
  EXPECT_EQ(Bars->Items(0)->Field(), nullptr);
}

// A customised collection keeps the bars the program defines, whatever fields the data set has.
// Binding goes by name, without regard to letter case, when the layout is applied.
TEST_F(AxisGridStoreTest, CustomizedBarsBindByNameAndKeepUnknownNamesUnbound) {
  TGridAxisBarsEh* Bars = Grid->AxisBars();
  Bars->SetState(csCustomized);
  // The change of state turns the six automatic bars into stored ones and does not remove them.
  ASSERT_EQ(Bars->Count(), 6);
  EXPECT_TRUE(Bars->Items(0)->Stored());
  // The lock holds the rebuild back until both bars have their names. The fields are looked up in
  // EndLayout, so the bindings are checked only after it.
  Grid->BeginLayout();
  Bars->Clear();
  TAxisBarEh* Named = Bars->Add();
  Named->SetFieldName("name");
  TAxisBarEh* Missing = Bars->Add();
  Missing->SetFieldName("NO_SUCH");
  Grid->EndLayout();
  EXPECT_EQ(Named->Field(), DS->FieldByName("NAME"));
  EXPECT_EQ(Named->FieldName(), "NAME");  // the field's own spelling wins
  EXPECT_EQ(Missing->Field(), nullptr);
  // A name without a field keeps its place in the map as -1, so bar indexes and map indexes stay
  // equal.
  EXPECT_EQ(Grid->DataLink()->GetMappedFieldIndex(1), -1);
  EXPECT_FALSE(Grid->DataLink()->DefaultFields());
  // A bar's name is made of its index and its field's name: index 0 and NAME give Column_0_NAME. A
  // bar without a field ends after the second underscore, as in BarDefaultsAndAssignedValues.
  EXPECT_EQ(Bars->FindBarByName("Column_0_NAME"), Named);
  EXPECT_EQ(Grid->FindFieldColumn("Name"), Named);
  EXPECT_THROW(Grid->GetFieldAxisBars("ZZZ"), EInvalidGridOperationEh);
}

// Checks what a cell shows against what its editor starts with. Formats shape only the display
// text, edit masks shape only the edit text, and a null gives an empty string in both.
TEST_F(AxisGridStoreTest, DisplayAndEditTextsUnderFormatsAndMasks) {
  TAxisBarEh* Price = Bar("PRICE");
  TAxisBarEh* Made = Bar("MADE");
  TAxisBarEh* Qty = Bar("QTY");
  TAxisBarEh* Name = Bar("NAME");
  Price->SetDisplayFormat("#,##0.00");
  Made->SetDisplayFormat("dd.mm.yyyy");
  struct Case {
    Integer Rec;
    TAxisBarEh* B;
    const char* Display;
    // A null pointer here means that the edit text of this case is not checked.
    const char* Edit;
  };
  const Case Cases[] = {
      {1, Price, "12,50", "12,5"},      {2, Price, "1 234,50", "1234,5"}, {3, Price, "", ""},
      {1, Made, "05.03.2024", nullptr}, {2, Made, "", ""},                 {2, Qty, "", ""},
      {1, Name, "Болт М8", nullptr},
  };
  for (const Case& C : Cases) {
    // Bars read the current record, so the data set has to be moved before any text is taken.
    DS->SetRecNo(C.Rec);
    SCOPED_TRACE(C.B->FieldName().toStdString() + " #" + std::to_string(C.Rec));
    // The thousands separator comes out as a no-break space (U+00A0). It is turned into a plain
    // space so that 1234.5 under #,##0.00 can be compared with "1 234,50".
    EXPECT_EQ(C.B->DisplayText().replace(QChar(0xA0), ' '), String(C.Display));
    if (C.Edit) {
      EXPECT_EQ(C.B->EditText(), String(C.Edit));
    }
  }
  // The edit text follows the field's edit mask.
  DS->SetRecNo(1);
  DS->Edit();
  DS->FieldByName("NAME")->SetEditMask("000-000;0;_");
  DS->FieldByName("NAME")->SetAsString("123456");
  // The 0 in the mask's second part means that literal characters are not stored. The field keeps
  // 123456, the editor shows 123-456, and the display text stays without the dash.
  EXPECT_EQ(Name->EditText(), "123-456");
  EXPECT_EQ(Name->DisplayText(), "123456");
  // Returns NAME to its stored value and the data set to browsing before the next group of checks
  // moves the record.
  DS->Cancel();
  // A key list shows the pick item at the key's position, or the NotInKeyListIndex item.
  TAxisBarEh* Code = Bar("CODE");
  // Two keys face three pick items. "Y" is key 0 and shows item 0. The third item has no key and
  // can be shown only through NotInKeyListIndex: record 3 holds "x", which is in no line, so it
  // shows nothing until that index is set to 2.
  Code->KeyList()->SetText("Y\n0");
  Code->PickList()->SetText("Да\nНет\nНе задано");
  DS->SetRecNo(1);
  EXPECT_EQ(Code->DisplayText(), "Да");
  DS->SetRecNo(3);
  EXPECT_EQ(Code->DisplayText(), "");
  Code->SetNotInKeyListIndex(2);
  EXPECT_EQ(Code->DisplayText(), "Не задано");
  EXPECT_EQ(Code->GetBarType(), ctKeyPickList);
}

TEST_F(AxisGridStoreTest, CheckBoxCycleOverKeyList) {
  TAxisBarEh* Code = Bar("CODE");
  Code->SetCheckboxes(true);
  // The first line lists the values that mean checked, the second those that mean unchecked, with
  // semicolons between equal alternatives. Record 1 holds "Y" and is checked. Record 2 holds "0",
  // the second choice of line two, and record 4 holds "n", which matches N in spite of its case;
  // both are unchecked. Record 3 holds "x", which is in neither line, and is grayed.
  Code->KeyList()->SetText("Y;1\nN;0");
  EXPECT_EQ(Code->GetBarType(), ctCheckboxes);
  const struct {
    Integer Rec;
    TCheckBoxState State;
  } Cases[] = {{1, cbChecked}, {2, cbUnchecked}, {3, cbGrayed}, {4, cbUnchecked}};
  for (const auto& C : Cases) {
    DS->SetRecNo(C.Rec);
    EXPECT_EQ(Code->CheckboxState(), C.State) << C.Rec;
  }
  DS->SetRecNo(3);
  DS->Edit();
  // Writing a state stores the first alternative of its line: "Y" and not "1", "N" and not "0".
  // The grayed state has no line of its own, so it stores null. Edit has to come first here
  // because the write goes into the current record.
  Code->SetCheckboxState(cbChecked);
  EXPECT_EQ(DS->FieldByName("CODE")->AsString(), "Y");
  Code->SetCheckboxState(cbUnchecked);
  EXPECT_EQ(DS->FieldByName("CODE")->AsString(), "N");
  Code->SetCheckboxState(cbGrayed);
  EXPECT_TRUE(DS->FieldByName("CODE")->IsNull());
  DS->Cancel();
}

// Every integer type reads alike: a check box keeps 1 and 0 in it and its value fits an Integer.
TEST(AxisGridPieces, IntegerColumnsOfEveryTypeReadAlike) {
  const struct {
    const char* Name;
    TFieldType Type;
  } Types[] = {{"SMALL", ftSmallint}, {"INT", ftInteger}, {"WORD", ftWord},   {"LARGE", ftLargeint},
               {"LONG", ftLongWord},  {"SHORT", ftShortint}, {"BYTE", ftByte}};
  TComponent Owner(nullptr);
  auto* DS = new TTestDataSet(&Owner);
  for (const auto& T : Types) DS->FieldDefs()->Add(T.Name, T.Type);
  // Each record repeats one value in all seven columns: 1, then 0, then null. One grid thus covers
  // every pair of type and value.
  for (const Variant& V : {Variant(1), Variant(0), Null()}) DS->AddRow({V, V, V, V, V, V, V});
  DS->Open();
  TTestAxisGrid Grid(&Owner);
  Grid.SetDataSource(TestDb::NewSource(&Owner, DS));
  const TCheckBoxState States[] = {cbChecked, cbUnchecked, cbGrayed};
  // The last value equals the default handed to FieldValueToIntegerDefEh below, so a null is told
  // apart from a stored zero.
  const Integer Values[] = {1, 0, -7};
  for (const auto& T : Types) {
    TAxisBarEh* B = Grid.FindFieldColumn(T.Name);
    ASSERT_NE(B, nullptr) << T.Name;
    // No key list is set here, so the check box works on the numbers themselves: 1 is checked, 0
    // is unchecked and null is grayed.
    B->SetCheckboxes(true);
    for (Integer R = 0; R < 3; ++R) {
      DS->SetRecNo(R + 1);
      EXPECT_EQ(B->CheckboxState(), States[R]) << T.Name << " " << R;
      EXPECT_EQ(FieldValueToIntegerDefEh(B->Field(), -7), Values[R]) << T.Name << " " << R;
    }
    // The write starts from the null record, where a value left untouched could not read as 1.
    // Cancel then makes the record null again for the next type.
    DS->SetRecNo(3);
    DS->Edit();
    B->SetCheckboxState(cbChecked);
    EXPECT_EQ(B->Field()->AsInteger(), 1) << T.Name;
    DS->Cancel();
  }
}

// SetNextFieldValue behaves in two ways. Over a key list only the sign of the step counts and the
// move is one key, going round at the ends; over a plain number the step itself is added. It
// starts the editing by itself, which is why each group ends in Cancel.
TEST_F(AxisGridStoreTest, SteppingGoesForwardForAnyPositiveStep) {
  TAxisBarEh* Code = Bar("CODE");
  Code->KeyList()->SetText("Y\n0\nx");
  Code->PickList()->SetText("a\nb\nc");
  DS->SetRecNo(1);  // "Y", the first key
  // A step of 2 from "Y" goes to the next key "0" and does not skip on to "x".
  Code->SetNextFieldValue(2);
  EXPECT_EQ(DS->FieldByName("CODE")->AsString(), "0");
  Code->SetNextFieldValue(-2);
  EXPECT_EQ(DS->FieldByName("CODE")->AsString(), "Y");
  Code->SetNextFieldValue(-1);  // backward from the first key: the last one
  EXPECT_EQ(DS->FieldByName("CODE")->AsString(), "x");
  DS->Cancel();
  TAxisBarEh* Qty = Bar("QTY");
  DS->SetRecNo(1);
  // QTY has no key list, so the step is added to the value: 10 + 5 = 15. The half step below then
  // gives 14.5, stored as 14.
  Qty->SetNextFieldValue(5);
  EXPECT_EQ(DS->FieldByName("QTY")->AsInteger(), 15);
  Qty->SetNextFieldValue(-0.5);
  EXPECT_EQ(DS->FieldByName("QTY")->AsInteger(), 14);  // backward; the integer field keeps the whole part
  DS->Cancel();
  DS->SetRecNo(2);  // QTY is null: it becomes 0
  Qty->SetNextFieldValue(1);
  EXPECT_EQ(DS->FieldByName("QTY")->AsInteger(), 0);
  DS->Cancel();
}

TEST_F(AxisGridStoreTest, FailedStepWriteIsReportedAndLeavesNoModifiedMark) {
  TAxisBarEh* Code = Bar("CODE");
  Code->SetCheckboxes(true);
  Code->KeyList()->SetText("Y\nN");
  // The handler raises while the new value is being checked, before the field takes it. CODE
  // therefore still reads "0" after the failed step.
  DS->FieldByName("CODE")->OnValidate = [](TField*) { DatabaseError("Значение не принято"); };
  DS->SetRecNo(2);
  EXPECT_THROW(Code->SetNextFieldValue(1), EDatabaseError);
  // The exception must reach the caller and still leave the link unmarked. A mark left behind
  // would make the grid look as if it held an edit that is waiting to be written.
  EXPECT_FALSE(Grid->DataLink()->IsModified());
  EXPECT_EQ(DS->FieldByName("CODE")->AsString(), "0");
  // The failed step may leave the data set in edit state, so the record is given up explicitly.
  DS->Cancel();
}

TEST_F(AxisGridStoreTest, UpdateDataHandlerStopsTheWrite) {
  TAxisBarEh* Name = Bar("NAME");
  int Calls = 0;
  Name->OnUpdateData = [&](TObject*, String& Text, Variant&, bool&, bool& Handled) {
    ++Calls;
    // Setting Handled tells the bar that the value has been dealt with, so its own write is left
    // out and NAME keeps its text. For other texts Handled is false and the usual write follows.
    // The handler is asked both times, hence two calls.
    Handled = Text == "нельзя";
  };
  DS->SetRecNo(1);
  DS->Edit();
  Name->SetValueAsText("нельзя");
  EXPECT_EQ(DS->FieldByName("NAME")->AsString(), "Болт М8");
  Name->SetValueAsText("Болт М10");
  EXPECT_EQ(DS->FieldByName("NAME")->AsString(), "Болт М10");
  EXPECT_EQ(Calls, 2);
  DS->Cancel();
}

// The edited text is written once per post, even when a field's handler asks the data set to gather the
// controls' pending values again in the middle of that write.
TEST_F(AxisGridStoreTest, EditTextIsWrittenOnceWhenAHandlerAsksForTheRecordAgain) {
  DS->SetRecNo(1);
  // The edited text belongs to the selected bar, so NAME has to be selected before the editor's
  // test runs.
  Grid->SetSelectedIndex(Bar("NAME")->Index());
  // This call does more than ask: it puts the data set into edit state and marks the link as
  // modified, as the next line checks. The text set after it stays with the grid until Post
  // gathers it.
  ASSERT_TRUE(Grid->CanEditModifyEditor());
  ASSERT_TRUE(Grid->DataLink()->IsModified());
  Grid->SetEditTextValue("Болт М10");
  int Checks = 0;
  DS->FieldByName("NAME")->OnValidate = [&](TField*) {
    // UpdateRecord asks the grid for its pending text from inside the write of that same text. The
    // limit of 4 is there to end the recursion if each request did lead to another write; the test
    // would then fail with a count instead of never returning.
    if (++Checks < 4) DS->UpdateRecord();
  };
  DS->Post();
  EXPECT_EQ(Checks, 1);
  EXPECT_EQ(DS->FieldByName("NAME")->AsString(), "Болт М10");
  EXPECT_FALSE(Grid->DataLink()->IsModified());
}

// Whether the data may be changed at all: updates allowed (or a record being inserted), and records there or
// allowed to come.
TEST_F(AxisGridStoreTest, ModifyingDataNeedsUpdatesAndRecordsOrLeaveToAddThem) {
  struct TCase {
    bool Empty;
    TDBGridEhAllowedOperations Ops;
    bool Inserting;
    bool Expected;
  };
  // Read together, the cases say that append permission alone is enough only while a record is
  // being inserted, and that update permission on an empty data set needs append or insert
  // permission beside it. Delete permission by itself does not allow changes to a record.
  const TCase Cases[] = {
      {false, {alopUpdateEh}, false, true},
      {false, {alopDeleteEh}, false, false},
      {false, {alopAppendEh}, true, true},
      {true, {alopUpdateEh}, false, false},
      {true, {alopUpdateEh, alopAppendEh}, false, true},
      {true, {alopUpdateEh, alopInsertEh}, false, true},
  };
  // A copy is kept because the loop replaces the data set's rows with an empty list for some
  // cases, and the checks after the loop need all four records again.
  const auto Rows = DS->Rows;
  for (const TCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "empty " << C.Empty << " inserting " << C.Inserting);
    DS->Close();
    // The rows are replaced between Close and Open, so the data set starts afresh with them and
    // the grid follows the reopening.
    DS->Rows = C.Empty ? decltype(Rows)() : Rows;
    DS->Open();
    Grid->SetAllowedOperations(C.Ops);
    if (C.Inserting) DS->Insert();
    EXPECT_EQ(Grid->CanModifyData(), C.Expected);
    if (C.Inserting) DS->Cancel();
  }
  DS->Close();
  DS->Rows = Rows;
  DS->Open();
  // A read-only grid never puts the data set into edit state through the editor's test.
  Grid->SetAllowedOperations({alopUpdateEh});
  Grid->SetReadOnly(true);
  DS->SetRecNo(1);
  Grid->SetSelectedIndex(Bar("NAME")->Index());
  // A refusal must have no side effect: the data set stays in browse state. The same call succeeds
  // below once the read-only mark is taken off, and only then does the state change.
  EXPECT_FALSE(Grid->CanEditModifyEditor());
  EXPECT_EQ(DS->State(), dsBrowse);
  Grid->SetReadOnly(false);
  EXPECT_TRUE(Grid->CanEditModifyEditor());
  EXPECT_EQ(DS->State(), dsEdit);
  EXPECT_TRUE(Grid->DataLink()->IsModified());
  DS->Cancel();
}

// A bar with a key list takes any character; otherwise the field decides.
TEST_F(AxisGridStoreTest, TypedCharactersFollowTheFieldOrTheKeyList) {
  Grid->SetSelectedIndex(Bar("QTY")->Index());
  // Without lists the integer field itself decides: a digit is accepted and a letter refused. Once
  // the bar has keys and pick items, the typed text is part of an item such as "один" and not of
  // the number, so "x" passes.
  EXPECT_TRUE(Grid->CanEditAcceptKey('7'));
  EXPECT_FALSE(Grid->CanEditAcceptKey('x'));
  Bar("QTY")->KeyList()->SetText("1\n2");
  Bar("QTY")->PickList()->SetText("один\nдва");
  EXPECT_TRUE(Grid->CanEditAcceptKey('x'));
}

// The grid timer starts again only for another interval; stopping forgets the interval.
TEST_F(AxisGridStoreTest, GridTimerRestartsOnlyForAnotherInterval) {
  EXPECT_FALSE(Grid->TimerActive());
  // An interval of -1 stands for a timer that is not running, both before the first start and
  // after StopTimer.
  EXPECT_EQ(Grid->TimerInterval(), -1);
  Grid->StartTimer(60);
  EXPECT_TRUE(Grid->TimerActive());
  EXPECT_EQ(Grid->TimerInterval(), 60);
  EXPECT_TRUE(Grid->GridTimer()->Enabled());
  Grid->StartTimer(60);
  EXPECT_EQ(Grid->GridTimer()->Interval(), 60u);
  Grid->StartTimer(200);
  EXPECT_EQ(Grid->TimerInterval(), 200);
  EXPECT_EQ(Grid->GridTimer()->Interval(), 200u);
  Grid->StopTimer();
  EXPECT_FALSE(Grid->TimerActive());
  EXPECT_EQ(Grid->TimerInterval(), -1);
  EXPECT_FALSE(Grid->GridTimer()->Enabled());
}

// Escape belongs to the grid while the record has changes, so a form's cancel button does not take it.
TEST_F(AxisGridStoreTest, EscapeIsWantedWhileTheRecordIsModified) {
  // Sends the grid the question a form asks before it handles a special key itself. A result other
  // than zero means that the grid wants Escape, here in order to cancel the record's changes.
  auto Wants = [&] {
    TMessage M{CM_WANTSPECIALKEY, VK_ESCAPE, 0, 0};
    Grid->WndProc(M);
    return M.Result != 0;
  };
  DS->SetRecNo(1);
  EXPECT_FALSE(Wants());
  DS->Edit();
  DS->FieldByName("QTY")->SetAsInteger(11);
  EXPECT_TRUE(Wants());
  DS->Cancel();
  EXPECT_FALSE(Wants());
}

// Bars are written with their assigned values only, and a value equal to its default is left out.
// The test looks both at the raw bytes and at what a second grid reads back.
TEST_F(AxisGridStoreTest, BarsStreamKeepsAssignedValuesAndWritesNoDefaults) {
  TGridAxisBarsEh* Bars = Grid->AxisBars();
  Bars->SetState(csCustomized);
  TAxisBarEh* B = Bars->Items(1);
  B->SetColor(clYellow);
  B->SetAlignment(taRightJustify);
  B->SetWordWrap(true);
  B->SetDisplayFormat("0.0");
  B->Title()->SetCaption("Имя");
  B->Title()->SetColor(clAqua);
  B->SetReadOnly(true);
  B->SetIncrement(2.5);
  B->PickList()->SetText("a\nb");
  B->CellButtons()->Add()->SetHorzPlacement(ebhpLeftEh);
  Bars->Items(2)->SetColor(Grid->Color());  // the default value: assigned, but not written
  TMemoryStream S;
  Bars->SaveToStream(&S);
  const QByteArray Raw(static_cast<const char*>(S.Memory()), int(S.Size()));
  // Property names stand as plain text in the stream, so counting "Color" finds every colour that
  // was written: bar 1 and its title. Bar 2 was given the grid's own colour and must not add a
  // third.
  EXPECT_EQ(Raw.count("Color"), 2);  // the bar's own colour and the title's, nothing else
  EXPECT_FALSE(Raw.contains("DropDownRows"));
  EXPECT_FALSE(Raw.contains("Checkboxes"));
  EXPECT_FALSE(Raw.contains("Layout"));

  TTestAxisGrid Fresh(nullptr);
  // Writing leaves the position at the end of the stream, so it goes back to the start before
  // reading.
  S.SetPosition(0);
  Fresh.AxisBars()->LoadFromStream(&S);
  ASSERT_EQ(Fresh.AxisBars()->Count(), 6);
  TAxisBarEh* L = Fresh.AxisBars()->Items(1);
  // This grid has no data source, so the name comes from the stream and not from a field.
  EXPECT_EQ(L->FieldName(), "NAME");
  EXPECT_EQ(L->Color(), clYellow);
  EXPECT_EQ(L->Alignment(), taRightJustify);
  EXPECT_TRUE(L->WordWrap());
  EXPECT_TRUE(L->AssignedValues().Contains(cvWordWrap));
  EXPECT_EQ(L->DisplayFormat(), "0.0");
  EXPECT_EQ(L->Title()->Caption(), "Имя");
  EXPECT_EQ(L->Title()->Color(), clAqua);
  EXPECT_TRUE(L->ReadOnly());
  EXPECT_EQ(L->Increment(), 2.5);
  EXPECT_EQ(L->PickList()->Count(), 2);
  ASSERT_EQ(L->CellButtons()->Count(), 1);
  EXPECT_EQ(L->CellButtons()->Items(0)->HorzPlacement(), ebhpLeftEh);
  // Bar 2 had its colour assigned, but only written values come back as assigned. After loading it
  // follows its grid's colour again.
  EXPECT_FALSE(Fresh.AxisBars()->Items(2)->AssignedValues().Contains(cvColor));
  EXPECT_TRUE(Fresh.AxisBars()->Items(0)->AssignedValues().Empty());
  // Through a file, the same bytes.
  const String File = QDir::temp().filePath("kez_axis_bars.bin");
  Bars->SaveToFile(File);
  TTestAxisGrid FromFile(nullptr);
  FromFile.AxisBars()->LoadFromFile(File);
  EXPECT_EQ(FromFile.AxisBars()->Items(1)->Title()->Caption(), "Имя");
  // A damaged stream raises the framework's error and leaves the bars as they were.
  QByteArray Bad = Raw.left(Raw.size() / 2);
  TMemoryStream Cut;
  Cut.WriteBuffer(Bad.constData(), Bad.size());
  Cut.SetPosition(0);
  EXPECT_THROW(FromFile.AxisBars()->LoadFromStream(&Cut), Exception);
  // The failed load has not cut the collection short, though the stream broke off in the middle.
  EXPECT_EQ(FromFile.AxisBars()->Count(), 6);

  // A bar whose button list is given as a nil reference (its sub-objects are made on first use): an error, no crash.
  const QByteArray NilButtons = QByteArray::fromBase64(
      "VFBGMA9UQ29sdW1uc1dyYXBwZXIACEF4aXNCYXJzDgELQ2VsbEJ1dHRvbnMOAAlGaWVsZE5hbWUGAklEAAEJQWxpZ25tZW50Bw50YVJpZ2h0"
      "SnVzdGlmeQtDZWxsQnV0dG9ucw38CFNob3J0LjAJRgAA");
  TMemoryStream Nil;
  Nil.WriteBuffer(NilButtons.constData(), NilButtons.size());
  Nil.SetPosition(0);
  EXPECT_THROW(FromFile.AxisBars()->LoadFromStream(&Nil), Exception);
}

TEST_F(AxisGridStoreTest, LayoutChangesRunOnceUnderLocks) {
  // The starting number of rebuilds depends on the set-up, so the checks below work with
  // differences from it.
  const Integer Before = Grid->RebuildCount();
  Grid->BeginUpdateLock();
  Grid->AxisBarLayoutChanged();
  Grid->AxisBarLayoutChanged();
  // Two requests under the update lock are only remembered. The release then runs one rebuild for
  // both, which gives Before + 1.
  EXPECT_EQ(Grid->RebuildCount(), Before);
  Grid->EndUpdateLock();
  EXPECT_EQ(Grid->RebuildCount(), Before + 1);
  // Layout locks nest. The inner EndLayout leaves the rebuild waiting, and only the outer one runs
  // it. Every BeginLayout therefore needs its own EndLayout, or the grid stops following its bars.
  Grid->BeginLayout();
  Grid->BeginLayout();
  Grid->SetDrawMemoText(true);
  Grid->EndLayout();
  EXPECT_EQ(Grid->RebuildCount(), Before + 1);
  Grid->EndLayout();
  EXPECT_EQ(Grid->RebuildCount(), Before + 2);
  // A stored bar behind automatic ones clears them out: the collection becomes customised.
  Grid->AxisBars()->Add()->SetFieldName("ID");
  // The six automatic bars are gone and only the added one is left. Code that wants to keep the
  // automatic bars has to set the csCustomized state before it adds its own.
  ASSERT_EQ(Grid->AxisBars()->Count(), 1);
  EXPECT_EQ(Grid->AxisBars()->State(), csCustomized);
  EXPECT_EQ(Grid->AxisBars()->Items(0)->Field(), DS->FieldByName("ID"));
}

TEST_F(AxisGridStoreTest, SystemMenuOffersOnlyWhatTheBarCanDo) {
  // Joins the captions of the menu into one string; a separator appears as "-". The menu is asked
  // for again after each change, as its items depend on the bar and the current record.
  auto Captions = [](TPopupMenu* M) {
    QStringList L;
    for (Integer I = 0; I < M->Items()->Count(); ++I) L << M->Items()->Items(I)->Caption();
    return L.join(',');
  };
  TAxisBarEh* Name = Bar("NAME");
  EXPECT_EQ(Captions(Name->GetPopupMenu()), "Cut,Copy,Delete,-,Load...");
  DS->FieldByName("NAME")->SetReadOnly(true);
  // A read-only field loses every command that would change it: Cut, Delete and Load.
  EXPECT_EQ(Captions(Name->GetPopupMenu()), "Copy,-");  // no "Save...": a text is not saved to a file
  // Delete empties the cell's value.
  DS->SetRecNo(1);
  // ClearValue starts the editing by itself, so Cancel is enough to bring the 10 back.
  Bar("QTY")->ClearValue();
  EXPECT_TRUE(DS->FieldByName("QTY")->IsNull());
  DS->Cancel();
}

// A button with a default action works on its bar's field by the bar's increment. The test calls
// the button's mouse methods and its timer method directly, so it neither needs a window nor waits
// for real time.
TEST_F(AxisGridStoreTest, UpDownCellButtonStepsAndRepeats) {
  TAxisBarEh* Qty = Bar("QTY");
  TCellButtonEh* B = Qty->CellButtons()->Add();
  B->SetStyle(ebsUpDownEh);
  B->SetDefaultAction(true);
  Qty->SetIncrement(2);
  DS->SetRecNo(1);  // QTY 10
  TInCellPlaceBoxEh Box;
  // Lays out the cell as it would be painted. The button's own box is then needed for the mouse
  // calls, because the half that is pressed is judged by the height of that box.
  Grid->FillCellPlaceBox(Qty->Index(), 1, &Box, Qty, TRect(0, 0, 90, 24));
  TInCellPlaceBoxEh* Child = Box.FindChildBoxByControl(B);
  ASSERT_TRUE(Child);
  // The upper half steps up at once and starts the repeat at 400 ms.
  B->InCellMouseDown(Qty->Index(), 1, 1, 2, TShiftState(), mbLeft, Child);
  EXPECT_EQ(DS->FieldByName("QTY")->AsInteger(), 12);
  ASSERT_TRUE(B->Timer());
  EXPECT_TRUE(B->Timer()->Enabled());
  EXPECT_EQ(B->Timer()->Interval(), 400u);
  // Stands for the first tick of the timer. It makes one more step, from 12 to 14, and shortens
  // the wait from 400 to 100 ms for the steps that follow.
  B->AutoRepeatTimer(nullptr);
  EXPECT_EQ(B->Timer()->Interval(), 100u);
  EXPECT_EQ(DS->FieldByName("QTY")->AsInteger(), 14);
  B->InCellMouseUp(Qty->Index(), 1, 1, 2, TShiftState(), mbLeft, Child);
  // Releasing the mouse has to stop the timer, otherwise the value would go on changing after the
  // press.
  EXPECT_FALSE(B->Timer()->Enabled());
  // The lower half steps down.
  const Integer H = Child->CtrlClientRect().Height();
  // H - 1 is the last pixel line of the button, surely in its lower half. The value goes from 14
  // back to 12.
  B->InCellMouseDown(Qty->Index(), 1, H - 1, 2, TShiftState(), mbLeft, Child);
  EXPECT_EQ(DS->FieldByName("QTY")->AsInteger(), 12);
  B->InCellMouseUp(Qty->Index(), 1, H - 1, 2, TShiftState(), mbLeft, Child);
  DS->Cancel();
  // A disabled button takes no press.
  B->OnGetEnabledState = [](TCustomDBAxisGridEh*, TAxisBarEh*, TCellButtonEh*, bool& Enabled) { Enabled = false; };
  B->InCellMouseDown(Qty->Index(), 1, 1, 2, TShiftState(), mbLeft, Child);
  // Cancel has brought back the stored 10, so reading 10 after the press proves that no step was
  // made.
  EXPECT_EQ(DS->FieldByName("QTY")->AsInteger(), 10);
}

TEST_F(AxisGridStoreTest, FieldMapGrowsAndIntegerValuesFit) {
  TAxisGridDataLinkEh* L = Grid->DataLink();
  L->ClearMapping();
  // A sparse map accepts names that the data set does not have and keeps an empty entry for them.
  // A plain map raises an error, as the end of this group shows.
  L->SetSparseMap(true);
  for (Integer I = 0; I < 8; ++I) L->AddMapping("ID");
  EXPECT_EQ(L->FieldMapSize(), 8);
  L->AddMapping("NAME");
  // The map doubles when it is full. Eight entries fill the first size, the ninth makes it 16, and
  // the seventeenth makes it 32. FieldCount tells the entries in use, here 8 + 1 + 8 = 17, and not
  // the size.
  EXPECT_EQ(L->FieldMapSize(), 16);
  for (Integer I = 0; I < 8; ++I) L->AddMapping("NOPE");
  EXPECT_EQ(L->FieldMapSize(), 32);
  EXPECT_EQ(L->FieldCount(), 17);
  EXPECT_EQ(L->GetFields(8), DS->FieldByName("NAME"));
  // Index 9 is the first entry without a field and index 17 lies just past the last entry. Both
  // give a null pointer and neither raises.
  EXPECT_EQ(L->GetFields(9), nullptr);
  EXPECT_EQ(L->GetFields(17), nullptr);
  L->SetSparseMap(false);
  EXPECT_THROW(L->AddMapping("NOPE"), EDatabaseError);  // a plain map takes only existing fields

  TTestDataSet Big(nullptr);
  Big.FieldDefs()->Add("N", ftLargeint);
  // One more than the largest 32-bit integer, so the default must come back instead of a wrapped
  // number. The second record is the smallest 32-bit integer and still fits.
  Big.AddRow({Variant(Int64(2147483648LL))});
  Big.AddRow({Variant(Int64(-2147483648LL))});
  Big.Open();
  EXPECT_EQ(FieldValueToIntegerDefEh(Big.Fields()->Fields(0), -7), -7);
  Big.Next();
  // Written as a subtraction because 2147483648 does not fit an int as a literal, so its negation
  // would be of a wider type.
  EXPECT_EQ(FieldValueToIntegerDefEh(Big.Fields()->Fields(0), -7), -2147483647 - 1);
}

TEST(AxisGridPieces, PlaceBoxLayoutAndReuse) {
  TComponent Owner(nullptr);
  TTestAxisGrid Grid(&Owner);
  TAxisBarEh* Bar = Grid.AxisBars()->Add();
  TCellButtonEh* Left = Bar->CellButtons()->Add();
  Left->SetWidth(16);
  Left->SetHorzPlacement(ebhpLeftEh);
  TCellButtonEh* Right = Bar->CellButtons()->Add();
  Right->SetWidth(14);
  TInCellPlaceBoxEh Box;
  Grid.FillCellPlaceBox(0, 1, &Box, Bar, TRect(0, 0, 100, 20));
  // Child 0 is the data area and the buttons follow in the order they were added, whichever side
  // they stand on.
  ASSERT_EQ(Box.ChildCount(), 3);
  // In a flat grid without themes a button takes one more pixel on each side. The width of 16 then
  // becomes 18, and the expected positions follow the mode the test runs in.
  const Integer Extra = Grid.Flat() && !ThemesEnabledEh() ? 1 : 0;
  const Integer LW = 16 + 2 * Extra, RW = 14 + 2 * Extra;
  EXPECT_EQ(Box.ChildItems(1)->CtrlClientRect().Left, 0);
  EXPECT_EQ(Box.ChildItems(1)->CtrlClientRect().Right, LW);
  // The data area gets what the buttons leave. With no extra pixels it goes from 16 to 86 in a
  // cell 100 wide.
  EXPECT_EQ(Box.ChildItems(0)->CtrlClientRect(), TRect(LW, 0, 100 - RW, 20));
  EXPECT_EQ(Box.ChildItems(2)->CtrlClientRect().Left, 100 - RW);
  // A box's right edge does not belong to it: pixel LW - 1 still hits the left button, and pixel
  // LW already hits the data area.
  EXPECT_EQ(Box.GetChildAtPos(LW - 1, 5), Box.ChildItems(1));
  EXPECT_EQ(Box.GetChildAtPos(LW, 5), Box.ChildItems(0));
  EXPECT_EQ(Box.FindChildBoxByControl(Right), Box.ChildItems(2));
  // Narrower than its buttons: the data area shrinks to nothing after the left button.
  Grid.FillCellPlaceBox(0, 1, &Box, Bar, TRect(0, 0, 20, 20));
  // The buttons need at least 16 + 14 = 30 pixels and the cell has 20. The data width stops at
  // zero and does not go negative.
  EXPECT_EQ(Box.ChildItems(0)->CtrlClientRect().Width(), 0);
  EXPECT_EQ(Box.ChildItems(0)->CtrlClientRect().Left, LW);
  // Clear keeps the children for reuse and the area.
  Box.SetAreaRect(TRect(1, 2, 3, 4));
  TInCellPlaceBoxEh* First = Box.ChildItems(0);
  Box.Clear();
  EXPECT_EQ(Box.ChildCount(), 0);
  EXPECT_EQ(Box.AreaRect(), TRect(1, 2, 3, 4));
  // AddChild hands out the object that held the first place before. A child pointer therefore
  // stays valid after Clear, but it may soon describe another part of a cell.
  EXPECT_EQ(Box.AddChild(), First);
}

TEST(AxisGridPieces, BarDefaultsAndAssignedValues) {
  TComponent Owner(nullptr);
  TTestAxisGrid Grid(&Owner);
  TAxisBarEh* B = Grid.AxisBars()->Add();
  // A bar without a colour of its own answers with the grid's colour.
  EXPECT_EQ(B->Color(), Grid.Color());
  B->SetColor(Grid.Color());
  EXPECT_TRUE(B->AssignedValues().Contains(cvColor));
  // Being assigned and being stored are two separate things. Setting the grid's own colour marks
  // the value as assigned, yet there is nothing to write because it equals the default.
  EXPECT_FALSE(B->IsColorStored());
  B->SetWordWrap(B->WordWrap());
  EXPECT_TRUE(B->AssignedValues().Contains(cvWordWrap));
  // Defaults set on the grid reach bars that have no value of their own at the time of reading;
  // nothing is copied into the bar.
  Grid.AxisBarDefValues()->SetEndEllipsis(true);
  EXPECT_TRUE(B->EndEllipsis());
  B->SetButtonStyle(cbsNone);
  EXPECT_FALSE(B->EditButton()->Visible());
  B->SetButtonStyle(cbsAuto);
  EXPECT_EQ(B->ButtonStyle(), cbsAuto);
  B->PickList()->Add("x");
  // The kind of a bar is worked out from its settings at each question, and the later ones here
  // outrank the earlier: a pick list alone, then keys together with picks, then check boxes even
  // though both lists are still filled.
  EXPECT_EQ(B->GetBarType(), ctPickList);
  B->KeyList()->Add("1");
  EXPECT_EQ(B->GetBarType(), ctKeyPickList);
  B->SetCheckboxes(true);
  EXPECT_EQ(B->GetBarType(), ctCheckboxes);
  B->RestoreDefaults();
  EXPECT_TRUE(B->AssignedValues().Empty());
  // RestoreDefaults empties the lists as well as the assigned values, so the bar loses its key and
  // pick behaviour too.
  EXPECT_EQ(B->PickList()->Count(), 0);
  EXPECT_EQ(B->KeyList()->Count(), 0);
  EXPECT_EQ(B->Name(), "Column_0_");
  // With no field at all the given default is returned, which lets callers pass the field of an
  // unbound bar.
  EXPECT_EQ(FieldValueToIntegerDefEh(nullptr, 7), 7);
}

// A bar copied from another takes the other's drop-down box settings along (a bar's copy is how columns move
// between grids and layouts).
TEST(AxisGridPieces, CopiedBarTakesTheDropDownBoxSettings) {
  TComponent Owner(nullptr);
  TTestAxisGrid Grid(&Owner);
  TAxisBarEh* From = Grid.AxisBars()->Add();
  TAxisBarEh* To = Grid.AxisBars()->Add();
  TColumnDropDownBoxEh* B = From->DropDownBox();
  B->SetAlign(daRight);
  B->SetRows(12);
  B->SetWidth(333);
  using TFlag = std::pair<bool (TColumnDropDownBoxEh::*)() const, void (TColumnDropDownBoxEh::*)(bool)>;
  // Each entry pairs a name for the failure message with the getter and setter of one flag. A new
  // flag of the drop-down box needs only a line here to be covered by both loops.
  const std::pair<const char*, TFlag> Flags[] = {
      {"AutoDrop", {&TColumnDropDownBoxEh::AutoDrop, &TColumnDropDownBoxEh::SetAutoDrop}},
      {"AutoFitColWidths", {&TColumnDropDownBoxEh::AutoFitColWidths, &TColumnDropDownBoxEh::SetAutoFitColWidths}},
      {"Sizable", {&TColumnDropDownBoxEh::Sizable, &TColumnDropDownBoxEh::SetSizable}},
      {"ShowTitles", {&TColumnDropDownBoxEh::ShowTitles, &TColumnDropDownBoxEh::SetShowTitles}},
      {"UseMultiTitle", {&TColumnDropDownBoxEh::UseMultiTitle, &TColumnDropDownBoxEh::SetUseMultiTitle}},
  };
  // Every flag is set to the opposite of what the target has now. A flag that Assign leaves out
  // then shows as a difference, whatever its default is; setting them all to true would hide those
  // that are already true.
  for (const auto& [Name, F] : Flags) (B->*F.second)(!(To->DropDownBox()->*F.first)());
  To->Assign(From);
  TColumnDropDownBoxEh* C = To->DropDownBox();
  EXPECT_EQ(C->Align(), daRight);
  EXPECT_EQ(C->Rows(), 12);
  EXPECT_EQ(C->Width(), 333);
  for (const auto& [Name, F] : Flags) EXPECT_EQ((C->*F.first)(), (B->*F.first)()) << Name;
}

// Extended drawing follows the border's other settings until it is set explicitly. From then on
// the explicit value wins and is stored.
TEST(AxisGridPieces, BorderExtendedDrawFollowsItsSettings) {
  TComponent Owner(nullptr);
  TTestAxisGrid Grid(&Owner);
  Grid.SetFlat(true);
  Grid.SetCtl3D(false);
  TControlBorderEh* B = Grid.Border();
  EXPECT_FALSE(B->DefaultExtendedDraw());
  EXPECT_FALSE(B->ExtendedDraw());
  B->SetColor(clRed);
  EXPECT_TRUE(B->ExtendedDraw());
  // Turning to extended drawing makes the window anew once. Changing the listed edges keeps the
  // mode as it is, so it adds no second time.
  EXPECT_EQ(B->RecreateCount(), 1);
  B->SetEdgeBorders(TEdgeBorders{ebLeft, ebTop});
  EXPECT_EQ(B->RecreateCount(), 1);  // still extended: the window stays
  B->SetExtendedDraw(false);
  EXPECT_TRUE(B->ExtendedDrawStored());
  EXPECT_FALSE(B->ExtendedDraw());
}

// A self-drawn single border takes one pixel on each edge it lists; otherwise the platform's sunken edge
// frames a bordered grid and a borderless one has no frame.
TEST(AxisGridPieces, SelfDrawnBorderTakesOnePixelPerListedEdge) {
  TComponent Owner(nullptr);
  TTestAxisGrid Grid(&Owner);
  Grid.SetBounds(0, 0, 200, 100);
  Grid.SetFlat(true);
  Grid.Border()->SetExtendedDraw(true);
  // All four edges are drawn by default, so each direction loses two pixels: 200 becomes 198 and
  // 100 becomes 98. With only left and top listed, each direction loses one.
  EXPECT_EQ(Grid.ClientWidth(), 198);
  EXPECT_EQ(Grid.ClientHeight(), 98);
  EXPECT_EQ(Grid.BorderWidth(), 1);
  Grid.Border()->SetEdgeBorders(TEdgeBorders{ebLeft, ebTop});
  EXPECT_EQ(Grid.ClientWidth(), 199);
  EXPECT_EQ(Grid.ClientHeight(), 99);
  Grid.Border()->SetExtendedDraw(false);
  // The platform's sunken edge is two pixels on every side, which gives 200 - 4 = 196. BorderWidth
  // counts only the self-drawn border and is therefore zero here.
  EXPECT_EQ(Grid.ClientWidth(), 196);
  EXPECT_EQ(Grid.BorderWidth(), 0);
  Grid.SetBorderStyle(bsNone);
  EXPECT_EQ(Grid.ClientWidth(), 200);
}

// The cache is sorted and then searched by key. Its keys may be of different types and one may be
// null, so the order must put null first and survive pairs that cannot be compared.
TEST(AxisGridPieces, LookupCacheNullFirstAndIncomparableKeysNotFound) {
  TLookupListEh L;
  L.Add(Variant(3), Variant(String("три")));
  L.Add(Null(), Variant(String("пусто")));
  L.Add(Variant(String("abc")), Variant(String("текст")));
  L.Add(Variant(1), Variant(String("один")));
  L.Add(Variant(1), Variant(String("ещё один")));
  EXPECT_NO_THROW(L.SortData());
  EXPECT_TRUE(L.Items(0)->KeyValue.IsNull());
  EXPECT_EQ(VarToStr(L.ValueOfKey(Variant(3))), "три");
  // A key that is not in the list gives an empty variant, not a null and not an error. The null
  // key is a normal entry with a text of its own.
  EXPECT_TRUE(VarIsClear(L.ValueOfKey(Variant(2))));
  EXPECT_EQ(VarToStr(L.ValueOfKey(Null())), "пусто");
  Variant V;
  // A text has no place among the numeric keys. The comparison problem has to end as "not found"
  // and must not reach the cell being painted.
  EXPECT_NO_THROW(V = L.ValueOfKey(Variant(String("zzz"))));
  EXPECT_TRUE(VarIsClear(V));
}

// ---- over PostgreSQL -----------------------------------------------------------------------------------------
class AxisGridDbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_TEST_DB();
    Conn = TestDb::Connect(&Owner);
    // Temporary tables exist only in the session that made them, so every table and query of the
    // fixture uses this one connection. The id is no primary key here, because one unit has a null
    // id for the lookup test.
    Conn->Execute("create temp table ax_unit (id integer, caption varchar(20))");
    Conn->Execute("insert into ax_unit values (1, 'шт'), (2, 'кг'), (null, 'без единицы')");
    Conn->Execute(
        "create temp table ax_item (id integer primary key, name varchar(40), flag varchar(1), qty integer, "
        "price numeric(10,2), done boolean, made date, unit_id integer)");
    Conn->Execute(
        "insert into ax_item values (1, 'Болт', 'Y', 10, 12.5, true, '2024-03-05', 1), "
        "(2, 'O''Brien гайка', 'n', null, 1234.5, false, null, 2), "
        "(3, 'болт длинный', '0', 7, null, null, '2023-12-31', null), "
        "(4, 'Шайба', 'x', 3, 0, true, null, 9), (5, 'БОЛТИК', '1', 1, 2, false, null, 1)");
    Items = Table("ax_item");
    Units = Table("ax_unit");
    Source = TestDb::NewSource(&Owner, Items);
    Grid = new TTestAxisGrid(&Owner);
    Grid->SetDataSource(Source);
  }
  TADOTable* Table(const String& Name) { return TestDb::OpenTable(&Owner, Conn, Name); }
  TADOQuery* Query(const String& Sql) { return TestDb::OpenQuery(&Owner, Conn, Sql); }
  // Asks the server for the expected answer, as a list of ids in rising order. The condition goes
  // into the statement as it is, so texts inside it must already be quoted by the caller.
  String SqlIds(const String& Where) {
    // The query has Owner as its owner too, but is freed at the end of each call so that the loops
    // do not pile up open data sets.
    std::unique_ptr<TADOQuery> Q(Query("select id from ax_item where " + Where + " order by id"));
    QStringList L;
    for (; !Q->Eof(); Q->Next()) L << Q->FieldByName("id")->AsString();
    return L.join(',');
  }
  // Walks the data set from its first record and leaves it at the end, so a test that needs a
  // certain record has to move there again. The ids come in the data set's own order and must
  // already be sorted to match SqlIds.
  static String Ids(TDataSet* DS) {
    QStringList L;
    for (DS->First(); !DS->Eof(); DS->Next()) L << DS->FieldByName("id")->AsString();
    return L.join(',');
  }
  TComponent Owner{nullptr};
  TADOConnection* Conn = nullptr;
  TCustomADODataSet* Items = nullptr;
  TADOTable* Units = nullptr;
  TDataSource* Source = nullptr;
  TTestAxisGrid* Grid = nullptr;
};

TEST_F(AxisGridDbTest, BarsTextsAndCheckBoxesOverQuery) {
  ASSERT_EQ(Grid->AxisBars()->Count(), 8);
  EXPECT_EQ(Grid->AxisBars()->Items(7)->FieldName(), "unit_id");
  TAxisBarEh* Flag = Grid->FindFieldColumn("FLAG");
  Flag->SetCheckboxes(true);
  Flag->KeyList()->SetText("Y;1\nN;0");
  // The driver hands Booleans over as the texts 1 and 0.
  TAxisBarEh* Done = Grid->FindFieldColumn("done");
  Done->SetCheckboxes(true);
  Done->KeyList()->SetText("1\n0");
  TAxisBarEh* Price = Grid->FindFieldColumn("price");
  Price->SetDisplayFormat("0.00");
  // The flags of the records are Y, n, 0, x and 1. The last is checked through the second
  // alternative of the first line, and x is in neither line and so is grayed.
  const TCheckBoxState FlagStates[] = {cbChecked, cbUnchecked, cbUnchecked, cbGrayed, cbChecked};
  // The third record has a null in done, which is grayed although no key stands for it.
  const TCheckBoxState DoneStates[] = {cbChecked, cbUnchecked, cbGrayed, cbChecked, cbUnchecked};
  // A null price stays empty under the format, while a price of zero is written out as 0,00.
  const char* Prices[] = {"12,50", "1234,50", "", "0,00", "2,00"};
  Integer I = 0;
  for (Items->First(); !Items->Eof(); Items->Next(), ++I) {
    EXPECT_EQ(Flag->CheckboxState(), FlagStates[I]) << I;
    EXPECT_EQ(Done->CheckboxState(), DoneStates[I]) << I;
    EXPECT_EQ(Price->DisplayText(), String(Prices[I])) << I;
  }
}

TEST_F(AxisGridDbTest, BarsFollowTheTableAndBindByName) {
  QStringList Names;
  for (Integer I = 0; I < Grid->AxisBars()->Count(); ++I) Names << Grid->AxisBars()->Items(I)->FieldName();
  EXPECT_EQ(Names.join(','), "id,name,flag,qty,price,done,made,unit_id");
  Items->FieldByName("price")->SetVisible(false);
  EXPECT_EQ(Grid->AxisBars()->Count(), 7);
  // With price hidden, done moves up from index 5 to index 4.
  EXPECT_EQ(Grid->AxisBars()->Items(4)->FieldName(), "done");
  Grid->BeginLayout();
  Grid->AxisBars()->Clear();
  Grid->AxisBars()->Add()->SetFieldName("NAME");
  Grid->AxisBars()->Add()->SetFieldName("PRICE");
  Grid->EndLayout();
  EXPECT_EQ(Grid->AxisBars()->State(), csCustomized);
  // The name was given in capitals; after binding the bar reports the column's own spelling.
  EXPECT_EQ(Grid->AxisBars()->Items(0)->FieldName(), "name");
  EXPECT_EQ(Grid->AxisBars()->Items(1)->Field(), Items->FieldByName("price"));  // a hidden field binds by name
  Items->First();
  EXPECT_EQ(Grid->AxisBars()->Items(0)->DisplayText(), "Болт");
}

TEST_F(AxisGridDbTest, SetValueAsTextPostsToTheServer) {
  TAxisBarEh* Name = Grid->FindFieldColumn("name");
  TAxisBarEh* Flag = Grid->FindFieldColumn("flag");
  Flag->SetCheckboxes(true);
  Flag->KeyList()->SetText("Y;1\nN;0");
  Items->First();
  Items->Next();  // id 2
  ASSERT_TRUE(Name->CanModify(true));
  // The quotes in the text test the way to the server: they must arrive as data and not end the
  // literal early.
  Name->SetValueAsText("Гайка М6 'особая'");
  Flag->SetCheckboxState(cbChecked);
  Items->Post();
  // A new query reads the row back, so the check sees what the server has stored and not what the
  // data set still holds in its buffer.
  std::unique_ptr<TADOQuery> Q(Query("select name, flag from ax_item where id = 2"));
  EXPECT_EQ(Q->FieldByName("name")->AsString(), "Гайка М6 'особая'");
  EXPECT_EQ(Q->FieldByName("flag")->AsString(), "Y");
  // A read-only grid takes no writes through its bars.
  Grid->SetReadOnly(true);
  EXPECT_FALSE(Name->CanModify(false));
  EXPECT_TRUE(Name->ReadOnly());
}

TEST_F(AxisGridDbTest, LookupDisplayTextsIncludingNullAndMissingKeys) {
  TAxisBarEh* Unit = Grid->FindFieldColumn("unit_id");
  TDBLookupDataEh* LP = Unit->LookupParams();
  // The first key name belongs to the items and the second to the units: unit_id is looked up in
  // id, and the caption of the record found is shown. The lookup is active only when the data set
  // and all three names are given.
  LP->SetLookupDataSet(Units);
  LP->SetKeyFieldNames("unit_id");
  LP->SetLookupKeyFieldNames("id");
  LP->SetLookupDisplayFieldName("caption");
  EXPECT_TRUE(LP->LookupIsSetUp());
  EXPECT_TRUE(LP->LookupActive());
  EXPECT_EQ(Unit->GetBarType(), ctLookupField);
  // The third item has a null unit and finds the unit whose id is null. The fourth has unit 9,
  // which does not exist, and shows nothing.
  const char* Texts[] = {"шт", "кг", "без единицы", "", "шт"};
  Integer I = 0;
  for (Items->First(); !Items->Eof(); Items->Next(), ++I) EXPECT_EQ(Unit->DisplayText(), String(Texts[I])) << I;
  // Without the cache every text comes from the lookup data set.
  LP->SetLookupCache(false);
  Items->First();
  EXPECT_EQ(Unit->DisplayText(), "шт");
  LP->SetLookupCache(true);
  // A change of the lookup data reaches the cache.
  Units->First();
  Units->Edit();
  Units->FieldByName("caption")->SetAsString("штука");
  Units->Post();
  Items->First();
  EXPECT_EQ(Unit->DisplayText(), "штука");
  // Writing the key through the lookup bar.
  Items->Edit();
  // The value written is the key and not the caption. The text follows from the lookup, so 2 shows
  // as "кг" straight away, before the record is posted.
  Unit->SetValueAsVariant(Variant(2));
  EXPECT_EQ(Items->FieldByName("unit_id")->AsInteger(), 2);
  EXPECT_EQ(Unit->DisplayText(), "кг");
  Items->Cancel();
}

// The filter works inside the data set, while ILIKE works on the server. Both must choose the same
// ids for either letter case, for Cyrillic and for a text with an apostrophe, which would break a
// filter expression that did not double it.
TEST_F(AxisGridDbTest, DropDownTextFilterMatchesIlike) {
  std::unique_ptr<TADOQuery> List(Query("select * from ax_item order by id"));
  TAxisBarEh* Name = Grid->FindFieldColumn("name");
  const char* Prefixes[] = {"бол", "БОЛ", "o'", "O'B", "Ша", "x"};
  // The last prefix occurs in none of the names, so it covers the empty result.
  for (const char* Prefix : Prefixes) {
    const String P = String::fromUtf8(Prefix);
    Name->DropDownBox()->SetListSourceAutoFilterType(lsftBeginsWithEh);
    Name->DefaultDropDownBoxApplyTextFilter(List.get(), "name", 0, P);
    EXPECT_EQ(Ids(List.get()), SqlIds("name ilike " + QuotedSqlStr(P + "%"))) << Prefix;
    Name->DropDownBox()->SetListSourceAutoFilterType(lsftContainsEh);
    Name->DefaultDropDownBoxApplyTextFilter(List.get(), "name", 0, P);
    EXPECT_EQ(Ids(List.get()), SqlIds("name ilike " + QuotedSqlStr("%" + P + "%"))) << Prefix;
  }
  // An empty text drops the filter text but leaves Filtered as it was.
  Name->DefaultDropDownBoxApplyTextFilter(List.get(), "name", 0, String());
  EXPECT_TRUE(List->Filtered());
  EXPECT_EQ(Ids(List.get()), "1,2,3,4,5");
}

// ---- on the screen -------------------------------------------------------------------------------------------
class AxisGridScreenTest : public TFormTest {
 protected:
  // Sets up four records with pictures of different sizes, one of them null, and shows the grid on
  // a real form. The form is shown last, so that the first paint already has the data.
  void SetUp() override {
    DS = new TTestDataSet(&Owner);
    TFieldDefs* D = DS->FieldDefs();
    D->Add("ID", ftInteger);
    D->Add("NAME", ftWideString, 40);
    D->Add("DONE", ftBoolean);
    D->Add("PRICE", ftFloat);
    D->Add("PIC", ftGraphic);
    const QByteArray Pics[] = {Picture(Qt::red, 40, 20), Picture(Qt::blue, 10, 30), QByteArray(), Picture(Qt::darkGreen, 64, 64)};
    const char* Names[] = {"Болт М8", "Гайка", "Шайба", "Винт"};
    const Variant Done[] = {Variant(true), Variant(false), Null(), Variant(true)};
    for (int I = 0; I < 4; ++I) {
      // A record without picture bytes gets null and not an empty array, as the menu test relies
      // on the field being null.
      Variant Pic = Pics[I].isEmpty() ? Null() : VarArrayFromBytes(Pics[I]);
      DS->AddRow({I + 1, String(Names[I]), Done[I], 10.5 * (I + 1), Pic});
    }
    DS->Open();
    Source = TestDb::NewSource(&Owner, DS);
    MakeForm(100, 60, 520, 200);
    Grid = Place<TTestAxisGrid>(0, 0, 500, 160);
    Grid->SetDrawGraphicData(true);
    Grid->SetDataSource(Source);
    Show(20);
  }
  // Makes a picture of one colour as the bytes of a BMP file, without the graphic header that
  // HeaderedPictureIsScaledIntoTheCell puts in front.
  static QByteArray Picture(Qt::GlobalColor C, int W, int H) {
    QImage Img(W, H, QImage::Format_RGB32);
    Img.fill(C);
    QByteArray Data;
    QBuffer Buf(&Data);
    Buf.open(QIODevice::WriteOnly);
    Img.save(&Buf, "BMP");
    return Data;
  }
  // The image shows the whole form, so positions in the grid must be turned into positions in the
  // form before a pixel is read.
  QImage Png(const char* Name) { return QImage(GrabPng(Driver.get(), Form, QString("axis_grid_%1").arg(Name))); }
  TComponent Owner{nullptr};
  TTestDataSet* DS = nullptr;
  TDataSource* Source = nullptr;
  TTestAxisGrid* Grid = nullptr;
};

TEST_F(AxisGridScreenTest, TextPictureAndCheckBoxCells) {
  TAxisBarEh* Pic = Grid->FindFieldColumn("PIC");
  ASSERT_TRUE(Pic);
  EXPECT_EQ(Pic->GetBarType(), ctGraphicData);
  EXPECT_EQ(Grid->FindFieldColumn("DONE")->GetBarType(), ctCheckboxes);
  Grid->SetRowHeights(1, 40);
  const QImage Img = Png("cells");
  ASSERT_FALSE(Img.isNull());
  // The red 40 x 20 picture of row 1 lies in the PIC column (bar 4), kept at its size.
  const TRect R = Grid->CellRect(4, 1, false);
  // The way goes from the grid to the screen and from there back to the form, so the result holds
  // wherever the grid stands and whatever borders lie between.
  const TPoint G = Grid->ClientToScreen(R.CenterPoint()), F = Form->ClientToScreen(TPoint(0, 0));
  const QPoint Centre(G.X - F.X, G.Y - F.Y);
  EXPECT_EQ(QColor(Img.pixel(Centre)), QColor(Qt::red));
}

TEST_F(AxisGridScreenTest, PlaceBoxBufferFollowsScrollingAndHintsOnlyForCutText) {
  // One fixed column; scrolling by a column keeps it at buffer column 0 and shifts the rest.
  Grid->SetFixedColCount(1);
  // The wide column makes all columns together 660 pixels, more than the 500 of the grid, so there
  // is something to scroll.
  Grid->SetColWidths(1, 300);
  Driver->ProcessEvents(20);
  TCellPlaceBoxVisibleListEh* List = Grid->CellPlaceBoxVisibleList();
  List->ValidateBuffer();
  EXPECT_EQ(List->GridToPlaceBoxArrayCoord(TGridCoord{0, 1}), TPoint(0, 1));
  EXPECT_EQ(List->GridToPlaceBoxArrayCoord(TGridCoord{2, 1}), TPoint(2, 1));
  Grid->SetLeftCol(2);
  Driver->ProcessEvents(20);
  // Either the scroll has marked the buffer as out of date, or it already holds the new position.
  // What must not happen is a buffer that counts as valid and still answers with the old one.
  EXPECT_FALSE(List->BufferValid() && List->GridToPlaceBoxArrayCoord(TGridCoord{2, 1}) == TPoint(2, 1));
  List->ValidateBuffer();
  EXPECT_EQ(List->GridToPlaceBoxArrayCoord(TGridCoord{0, 1}), TPoint(0, 1));
  // Column 1 has been scrolled away. The fixed column stays first, and column 2 follows it
  // directly at buffer column 1.
  EXPECT_EQ(List->GridToPlaceBoxArrayCoord(TGridCoord{2, 1}), TPoint(1, 1));
  EXPECT_TRUE(Grid->GetCellPlaceBox(2, 1));
  Grid->SetLeftCol(1);
  Grid->SetFixedColCount(0);
  // Data hints: a name that fits gets none, a cut one gets its whole text; a right-aligned short text gets one.
  TAxisBarEh* Name = Grid->FindFieldColumn("NAME");
  TDBAxisGridDataHintParamsEh Hint;
  DS->SetRecNo(1);
  Grid->SetColWidths(Name->Index(), 200);
  Grid->DefaultFillDataHintShowInfo(TPoint(0, 0), TGridCoord{Name->Index(), 1}, &Hint, Name);
  EXPECT_EQ(Hint.HintStr, "");
  Grid->SetColWidths(Name->Index(), 30);
  Grid->DefaultFillDataHintShowInfo(TPoint(0, 0), TGridCoord{Name->Index(), 1}, &Hint, Name);
  EXPECT_EQ(Hint.HintStr, "Болт М8");
  TAxisBarEh* Price = Grid->FindFieldColumn("PRICE");
  Grid->DefaultFillDataHintShowInfo(TPoint(0, 0), TGridCoord{Price->Index(), 1}, &Hint, Price);
  EXPECT_EQ(Hint.HintStr, "10,5");
}

// A picture cell shows its bar's edit buttons in a box at the current cell's right edge; they click through to
// the bar's events, and the box goes when another column becomes current.
TEST_F(AxisGridScreenTest, PictureCellShowsItsEditButtonsBesideTheCurrentCell) {
  // A picture cell has no text editor that could carry the buttons, so the grid places a separate
  // box over the cell.
  TAxisBarEh* Pic = Grid->FindFieldColumn("PIC");
  ASSERT_EQ(Pic->GetBarType(), ctGraphicData);
  Pic->EditButton()->SetVisible(true);
  int Clicks = 0;
  Pic->OnEditButtonClick() = [&](TObject*, bool& Handled) {
    ++Clicks;
    Handled = true;
  };
  EXPECT_FALSE(Grid->EditButtonsBoxVisible());
  Grid->SetSelectedIndex(Pic->Index());
  Driver->ProcessEvents(5);
  ASSERT_TRUE(Grid->EditButtonsBoxVisible());
  TEditButtonsBoxEh* Box = Grid->GetEditButtonsBox();
  const TRect Cell = Grid->CellRect(Grid->Col(), Grid->Row(), true);
  // The box is measured against the cell's edge and not against a fixed offset, so it stays right
  // for any column width or button count.
  EXPECT_EQ(Box->Left() + Box->Width(), Cell.Right);
  EXPECT_EQ(Box->Top(), Cell.Top);
  EXPECT_GT(Box->Width(), 0);
  Png("edit_buttons_box");
  TEditButtonControlEh* Button = Box->BtnCtlList()[0].EditButtonControl;
  Driver->ClickAt(Button, TPoint(Button->Width() / 2, Button->Height() / 2));
  Driver->ProcessEvents(5);
  EXPECT_EQ(Clicks, 1);
  Grid->SetSelectedIndex(0);
  // No events are processed in between: changing the selected column hides the box at once.
  EXPECT_FALSE(Grid->EditButtonsBoxVisible());
}

// With its edit button always shown, a bar's visible extra edit buttons stand in every row's cell, its hidden
// ones in none.
TEST_F(AxisGridScreenTest, AlwaysShownEditButtonsStandInEveryRowsCell) {
  TAxisBarEh* Name = Grid->FindFieldColumn("NAME");
  Name->SetAlwaysShowEditButton(true);
  TEditButtonEh* Shown = Name->EditButtons()->Add();
  Shown->SetVisible(true);
  Shown->SetStyle(ebsEllipsisEh);
  TEditButtonEh* Hidden = Name->EditButtons()->Add();
  Hidden->SetVisible(false);
  Grid->Invalidate();
  Png("always_shown_edit_buttons");
  // The current row and the others are treated alike; row 0 is the title and is left out.
  for (Integer Row = 1; Row <= 4; ++Row) {
    TInCellPlaceBoxEh* Cell = Grid->GetCellPlaceBox(Name->Index(), Row);
    ASSERT_TRUE(Cell) << Row;
    EXPECT_TRUE(Cell->FindChildBoxByControl(Shown)) << Row;
    EXPECT_FALSE(Cell->FindChildBoxByControl(Hidden)) << Row;
  }
}

TEST_F(AxisGridScreenTest, TitleCaptionFollowsTheFieldUntilAssigned) {
  // Only customised bars keep a caption of their own. An automatic bar would pass the new caption
  // on to the field, and the label checked below would change too.
  Grid->AxisBars()->SetState(csCustomized);
  TAxisBarEh* Name = Grid->FindFieldColumn("NAME");
  EXPECT_EQ(Name->Title()->Caption(), "NAME");
  DS->FieldByName("NAME")->SetDisplayLabel("Изделие");
  EXPECT_EQ(Name->Title()->Caption(), "Изделие");
  Name->Title()->SetCaption("Деталь");
  EXPECT_EQ(Name->Title()->Caption(), "Деталь");
  EXPECT_EQ(DS->FieldByName("NAME")->DisplayLabel(), "Изделие");
  Name->RestoreDefaults();
  // The bar goes back to the field's label as it is now, not to the caption it had at the start.
  EXPECT_EQ(Name->Title()->Caption(), "Изделие");
}

TEST_F(AxisGridScreenTest, PictureMenuSavesAndLoadsThePicture) {
  TAxisBarEh* Pic = Grid->FindFieldColumn("PIC");
  DS->SetRecNo(1);
  TPopupMenu* Menu = Pic->GetPopupMenu();
  QStringList Captions;
  for (Integer I = 0; I < Menu->Items()->Count(); ++I) Captions << Menu->Items()->Items(I)->Caption();
  EXPECT_EQ(Captions.join(','), "Cut,Copy,Delete,-,Load...,Save...");
  const String File = QDir::temp().filePath("kez_axis_grid_saved.bmp");
  // A file left from an earlier run would make the check for its existence worthless.
  QFile::remove(File);
  // The answer has to be prepared before the click, because the dialog opens inside it and waits
  // for the driver.
  Driver->ExpectFileDialog(File);
  // Item 5 is "Save..."; the separator counts as an item.
  Menu->Items()->Items(5)->Click();
  ASSERT_TRUE(QFile::exists(File));
  QProcess P;
  // The system's file tool judges the saved bytes, so the format is checked by something other
  // than the code that wrote them.
  P.start("file", {"-b", File});
  ASSERT_TRUE(P.waitForFinished());
  EXPECT_TRUE(QString::fromUtf8(P.readAllStandardOutput()).contains("bitmap")) << "not a bitmap";
  // Loading it into the third record, which has no picture.
  DS->SetRecNo(3);
  Driver->ExpectFileDialog(File);
  Pic->LoadFromFileDialog();
  EXPECT_FALSE(DS->FieldByName("PIC")->IsNull());
  // The caller owns the picture that is returned, hence the smart pointer. Its 40 x 20 pixels are
  // those of the first record.
  std::unique_ptr<TPicture> Loaded(Pic->GetPictureFromBlobField());
  EXPECT_EQ(Loaded->Width(), 40);
  EXPECT_EQ(Loaded->Height(), 20);
  DS->Cancel();
  // A record without a picture offers no "Save...".
  Menu = Pic->GetPopupMenu();
  EXPECT_EQ(Menu->Items()->Items(Menu->Items()->Count() - 1)->Caption(), "Load...");
  EXPECT_TRUE(Driver->AllExpectationsMet());
}

TEST_F(AxisGridScreenTest, HeaderedPictureIsScaledIntoTheCell) {
  // A picture stored behind the 8-byte graphic header (count 1, type $0100, size of the rest).
  const QByteArray Bmp = Picture(Qt::magenta, 200, 100);
  // The length is given explicitly because the text contains zero bytes, which would end it early.
  // In little-endian order the four bytes are the 16-bit numbers 1 and $0100; the 32-bit size
  // follows and completes the eight.
  QByteArray Blob("\x01\x00\x00\x01", 4);
  const quint32 Size = quint32(Bmp.size());
  Blob.append(reinterpret_cast<const char*>(&Size), 4);
  Blob.append(Bmp);
  DS->SetRecNo(3);
  DS->Edit();
  DS->FieldByName("PIC")->SetAsVariant(VarArrayFromBytes(Blob));
  TAxisBarEh* Pic = Grid->FindFieldColumn("PIC");
  std::unique_ptr<TPicture> P(Pic->GetPictureFromBlobField());
  // The header must be recognised and skipped before the picture is read; the sizes are those of
  // the BMP behind it.
  EXPECT_EQ(P->Width(), 200);
  EXPECT_EQ(P->Height(), 100);
  DS->Post();
  // 200 x 100 in a 50 x 50 cell: 50 x 25, centred vertically.
  Grid->SetColWidths(Pic->Index(), 51);
  Grid->SetRowHeights(3, 51);
  const QImage Img = Png("headered");
  const TRect R = Grid->CellRect(Pic->Index(), 3, false);
  auto At = [&](Integer X, Integer Y) {
    const TPoint G = Grid->ClientToScreen(TPoint(R.Left + X, R.Top + Y)), F = Form->ClientToScreen(TPoint(0, 0));
    return QColor(Img.pixel(G.X - F.X, G.Y - F.Y));
  };
  EXPECT_EQ(R.Width(), 50);
  EXPECT_EQ(At(25, 25), QColor(Qt::magenta));
  EXPECT_EQ(At(1, 14), QColor(Qt::magenta));
  EXPECT_NE(At(25, 10), QColor(Qt::magenta));  // above the picture
  EXPECT_NE(At(25, 40), QColor(Qt::magenta));  // below it
}

TEST_F(AxisGridScreenTest, AlternatingCellButtonsPaintOnceAndHiddenOnesTakeNoClick) {
  TGridAxisBarsEh* Bars = Grid->AxisBars();
  Bars->SetState(csCustomized);
  TAxisBarEh* Btn = Bars->Items(0);
  // Without a field name the bar shows no value, so only the button and the background can decide
  // the colour of a pixel.
  Btn->SetFieldName(String());
  Grid->SetColWidths(0, 17);
  TCellButtonEh* B = Btn->CellButtons()->Add();
  B->SetStyle(ebsEllipsisEh);
  B->SetHorzPlacement(ebhpLeftEh);
  B->SetWidth(15);
  int Clicks = 0;
  B->SetOnClick([&](TObject*, bool& Handled) {
    ++Clicks;
    Handled = true;
  });
  B->OnGetVisibleState = [&](TCustomDBAxisGridEh*, TAxisBarEh*, TCellButtonEh*, bool& Visible) {
    // The handler reads the data set, not the row it is asked about. It gives the right answer for
    // every row only because the cell boxes are filled inside OnRow, with the link on that row's
    // record.
    Visible = DS->FieldByName("ID")->AsInteger() % 2 == 1;
  };
  Png("buttons");
  const int DrawnBefore = Grid->Drawn;
  // Taken after the first picture, when painting has settled. The handler for visibility runs
  // during painting, so a grid that rebuilt its boxes for each answer would go on for ever; both
  // counters must stand still during the 200 ms.
  const Integer BuildsBefore = Grid->CellPlaceBoxVisibleList()->UpdateCount();
  Driver->ProcessEvents(200);
  EXPECT_EQ(Grid->Drawn, DrawnBefore);  // nothing asks for another paint
  EXPECT_EQ(Grid->CellPlaceBoxVisibleList()->UpdateCount(), BuildsBefore);
  // Rows 1 and 3 show the button, rows 2 and 4 do not.
  for (Integer Row = 1; Row <= 4; ++Row) {
    TInCellPlaceBoxEh* Cell = Grid->GetCellPlaceBox(0, Row);
    ASSERT_TRUE(Cell);
    EXPECT_EQ(Cell->FindChildBoxByControl(B) != nullptr, Row % 2 == 1) << Row;
    // Point 5, 5 lies inside the button where it is shown. On even rows the same point must find
    // something other than the button.
    TInCellPlaceBoxEh* Hit = Grid->GetInCellPlaceBoxAtPos(0, Row, 5, 5, Btn);
    EXPECT_EQ(Hit && Hit->Control() == B, Row % 2 == 1) << Row;
  }
  // A fully transparent button leaves the cell's background; an opaque one has its face there.
  auto SpotIn = [&](Integer Row) {
    const TRect BR = Grid->CellRect(0, Row, false);
    const TPoint G = Grid->ClientToScreen(TPoint(BR.Left + 2, BR.Top + 3)), F = Form->ClientToScreen(TPoint(0, 0));
    return QPoint(G.X - F.X, G.Y - F.Y);
  };
  // The opaque face is read first, as the colour the transparent picture must differ from.
  const QColor Face = QColor(Png("buttons_opaque").pixel(SpotIn(3)));
  Grid->ButtonTransparency = 100;
  Grid->Invalidate();
  const QImage Clear = Png("buttons_transparent");
  // Row 4 has no button, so its pixel at the same place is the plain background to compare with.
  EXPECT_EQ(QColor(Clear.pixel(SpotIn(3))), QColor(Clear.pixel(SpotIn(4))));  // row 4 has no button
  EXPECT_NE(Face, QColor(Clear.pixel(SpotIn(3))));
  Grid->ButtonTransparency = 0;
  // A press on the current row's hidden button does nothing; on a shown one it clicks once.
  DS->SetRecNo(2);
  Grid->SetRow(2);
  // The action goes by the current record, so both the data set and the grid's row are moved
  // before it. Record 2 has an even ID and a hidden button.
  B->DoDownUpAction();
  EXPECT_EQ(Clicks, 0);
  DS->SetRecNo(1);
  Grid->SetRow(1);
  B->DoDownUpAction();
  EXPECT_EQ(Clicks, 1);
}

// ---- right to left, custom styles, the editor holder, side ownership, scaling and input methods ---------------
// The bounding box of the dark (text) pixels inside R.
QRect InkBox(const QImage& Img, const TRect& R) {
  // Starts as an empty rectangle and grows with each dark pixel. If there is none it stays empty
  // and isValid() is false, which the callers use to see whether any text was drawn.
  QRect Box;
  for (int Y = std::max(0, R.Top); Y < std::min(Img.height(), R.Bottom); ++Y)
    for (int X = std::max(0, R.Left); X < std::min(Img.width(), R.Right); ++X)
      if (qGray(Img.pixel(X, Y)) < 96) Box |= QRect(X, Y, 1, 1);
  return Box;
}

TEST_F(AxisGridScreenTest, RightToLeftGridMirrorsCellsButNotTheirText) {
  // The locale record is shared by the whole process. The guard switches the flag off again even
  // when an ASSERT leaves the test early, so later tests do not run right to left.
  SysLocale.MiddleEast = true;
  auto Back = ScopeGuard([] { SysLocale.MiddleEast = false; });
  // Without a border the picture of the widget and the client area have the same origin, so cell
  // rectangles can be used on the picture directly.
  Grid->SetBorderStyle(bsNone);
  Grid->SetDrawGraphicData(false);
  Driver->ProcessEvents(20);
  const TRect Cell = Grid->CellRect(1, 2, false);  // "Гайка"
  const QImage Ltr = Grid->Widget()->grab().toImage();
  const QRect LtrText = InkBox(Ltr, Cell);
  ASSERT_TRUE(LtrText.isValid());
  Grid->SetBiDiMode(bdRightToLeft);
  Driver->ProcessEvents(20);
  const QImage Rtl = Grid->Widget()->grab().toImage();
  Rtl.save(QDir::temp().filePath("kez_axis_grid_rtl.png"));
  // Column 1 now lies where the mirror puts it; its text reads as before and starts at the cell's right.
  const Integer W = Grid->ClientWidth();
  // Left and right change places when measured from the other edge: in a window 500 wide, a cell
  // from 100 to 180 would land at 320 to 400.
  const TRect Mirrored(W - Cell.Right, Cell.Top, W - Cell.Left, Cell.Bottom);
  const QRect RtlText = InkBox(Rtl, Mirrored);
  ASSERT_TRUE(RtlText.isValid());
  // The comparison is pixel by pixel: the text has moved with its cell but has not been turned
  // round.
  EXPECT_EQ(Rtl.copy(RtlText), Ltr.copy(LtrText));
  // Makes sure that this text differs from its mirror image. With a symmetrical one the line above
  // would prove nothing.
  EXPECT_NE(Ltr.copy(LtrText), Ltr.copy(LtrText).mirrored(true, false));
  EXPECT_GT(RtlText.center().x(), (Mirrored.Left + Mirrored.Right) / 2);
  // Column 0 takes the right edge of the window.
  EXPECT_TRUE(InkBox(Rtl, TRect(W - Grid->ColWidths(0), Cell.Top, W, Cell.Bottom)).isValid());
}

TEST(AxisGridPieces, CustomStyleSuppliesFixedCellColours) {
  TComponent Owner(nullptr);
  auto* G = new TTestAxisGrid(&Owner);
  TColor F, T, G1, G2;
  G->GetCellColors(F, T, false, false, cfstGradientEh, G1, G2);
  // Under the system style the grid gets no colours from the style, and clNone tells the caller
  // so.
  EXPECT_EQ(F, clNone);
  EXPECT_EQ(G1, clNone);
  String Custom;
  for (const String& Name : TStyleManager::StyleNames())
    if (!TStyleManager::Style(Name)->IsSystemStyle()) Custom = Name;
  // The test needs at least one style besides the system's; if there are several, the last one
  // named is used.
  ASSERT_FALSE(Custom.isEmpty());
  TStyleManager::SetStyle(Custom);
  // The style applies to the whole process, so it is put back however the test ends.
  auto Back = ScopeGuard([] { TStyleManager::SetStyle(TStyleManager::SystemStyleName); });
  // Each fill style has its own family of style elements. The second case is both pressed and hot
  // and expects the pressed element, so pressing outranks hovering.
  struct {
    TGridCellFillStyleEh Style;
    bool Pressed, Hot;
    TThemedGrid Element;
  } Cases[] = {{cfstSolidEh, false, false, tgFixedCellNormal},
               {cfstThemedEh, true, true, tgClassicFixedCellPressed},
               {cfstGradientEh, false, true, tgGradientFixedCellHot}};
  for (const auto& C : Cases) {
    const TThemedElementDetails D = TCustomStyleServices::GetElementDetails(C.Element);
    TColor WantFill = clNone, WantText = clNone, Want1 = clNone, Want2 = clNone;
    StyleServices()->GetElementColor(D, ecFillColor, WantFill);
    StyleServices()->GetElementColor(D, ecTextColor, WantText);
    G->GetCellColors(F, T, C.Pressed, C.Hot, C.Style, G1, G2);
    EXPECT_EQ(F, WantFill) << int(C.Style);
    EXPECT_EQ(T, WantText) << int(C.Style);
    if (C.Style == cfstGradientEh) {
      StyleServices()->GetElementColor(D, ecGradientColor1, Want1);
      StyleServices()->GetElementColor(D, ecGradientColor2, Want2);
      EXPECT_EQ(G1, Want1);
      EXPECT_EQ(G2, Want2);
    } else {
      // Gradient colours are given only for the gradient fill; for the others they are reset, so a
      // value left from an earlier call cannot be used by mistake.
      EXPECT_EQ(G1, clNone);
    }
  }
}

// A data source that notes who has taken it as a side parent and counts its own destruction. The
// counter belongs to the test and must outlive every such source.
class TOwnedSource : public TDataSource, public ISideOwnedComponentEh {
 public:
  explicit TOwnedSource(TComponent* AOwner, int* Freed) : TDataSource(AOwner), FFreed(Freed) {}
  ~TOwnedSource() override { ++*FFreed; }
  bool SideParentIs(TComponent* Component) override { return Component == Side; }
  void AssignSideParent(TComponent* Component) override { Side = Component; }
  TComponent* Side = nullptr;

 private:
  int* FFreed;
};

TEST(AxisGridPieces, GridHoldsEditorsAndSideOwnsItsDataSource) {
  TTestDriver Driver(60);
  Driver.OnFailure = [](const String& M) { ADD_FAILURE() << M.toStdString(); };
  TComponent Owner(nullptr);
  auto* G = new TTestAxisGrid(&Owner);
  G->SetName("Grid1");
  // An edit accepts the grid as its holder.
  auto* E = new TDBEditEh(&Owner);
  EXPECT_NO_THROW(E->SetInplaceEditHolder(G));
  EXPECT_TRUE(E->InplaceMode());
  E->SetInplaceEditHolder(nullptr);
  auto* S = static_cast<ISideOwnerEh*>(G);
  EXPECT_FALSE(S->CanSideOwnThroughProperty("DataSource"));
  EXPECT_TRUE(S->CanSideOwnThroughProperty("ListSource"));
  TDataSource Plain(nullptr);
  EXPECT_TRUE(S->CanSideOwnComponent(&Plain));
  // Only a data source can be taken this way; the grid itself is refused.
  EXPECT_FALSE(S->CanSideOwnComponent(G));

  // At run time nothing is side-owned.
  int Freed = 0;
  // Created without an owner, so it is freed only by the grid that takes it or by the test itself.
  auto* A = new TOwnedSource(nullptr, &Freed);
  A->SetName("DS1");
  G->SetDataSource(A);
  EXPECT_EQ(A->Side, nullptr);
  G->SetDataSource(nullptr);
  // Designing: the grid takes the new source; replacing it asks first and keeps it on "No".
  G->SetDesigning(true);
  G->SetDataSource(A);
  EXPECT_EQ(A->Side, G);
  auto* B = new TOwnedSource(nullptr, &Freed);
  B->SetName("DS2");
  const String Question =
      "Component \"DS1\" belongs to \"Grid1\"and will be deleted if DataSource property is assigned by a new "
      "component or nil.\r\nDo you want to assign new component to the DataSource property and delete \"DS1\" ?";
  // The answer is prepared first, because the question appears inside SetDataSource.
  Driver.ExpectMessageBox(String(), String(), mrNo);
  G->SetDataSource(B);
  ASSERT_FALSE(Driver.SeenBoxes().isEmpty());
  // The driver records the box with a prefix before its text; what follows the first ": " is
  // compared, with line ends brought to one form.
  EXPECT_EQ(Driver.SeenBoxes().last().section(": ", 1), String(Question).replace("\r\n", "\n"));
  EXPECT_EQ(G->DataSource(), A);
  // A refused source is freed by the grid, so B must not be used from here on. The counter shows
  // that A is still alive.
  EXPECT_EQ(Freed, 1);  // the new one, not taken
  auto* C = new TOwnedSource(nullptr, &Freed);
  C->SetName("DS3");
  Driver.ExpectMessageBox(String(), String(), mrYes);
  G->SetDataSource(C);
  EXPECT_EQ(G->DataSource(), C);
  EXPECT_EQ(C->Side, G);
  // After "Yes" the grid has deleted A, so that pointer is no longer valid either.
  EXPECT_EQ(Freed, 2);  // the old one went
  EXPECT_TRUE(Driver.AllExpectationsMet());
  // Design mode ends first, so taking the source away neither asks nor deletes. That leaves C to
  // be freed by the test.
  G->SetDesigning(false);
  G->SetDataSource(nullptr);
  delete C;
}

// A grid whose titles have a font of their own.
class TTitledAxisGrid : public TTestAxisGrid {
 public:
  using TTestAxisGrid::TTestAxisGrid;
  // Gives the title a font separate from the grid's; the base test grid returns the same font for
  // both.
  TFont* GetTitleFont() override { return &TitleFont; }
  TFont TitleFont;
};

TEST_F(AxisGridStoreTest, ScalingKeepsEachFontsProportion) {
  auto* G = new TTitledAxisGrid(&Owner);
  G->SetDataSource(Source);
  // Cuts the grid's font off from a parent's, so the sizes set here are the ones that are scaled.
  G->SetParentFont(false);
  G->Font()->SetSize(10);
  G->TitleFont.SetSize(9);
  TAxisBarEh* Name = G->FindFieldColumn("NAME");
  TAxisBarEh* Qty = G->FindFieldColumn("QTY");
  Name->Font()->SetSize(12);  // a font of its own
  Qty->Title()->Font()->SetSize(16);
  ASSERT_TRUE(Name->AssignedValues().Contains(cvFont));
  ASSERT_TRUE(Qty->AssignedValues().Contains(cvTitleFont));
  // Every font is multiplied by 3/2 exactly once: 10 gives 15, 12 gives 18 and 16 gives 24. For
  // the titles 9 gives 13.5, which is rounded to 14. A bar that only follows the grid must not be
  // scaled a second time, which is why ID is checked for 15.
  G->ChangeScale(3, 2, false);
  EXPECT_EQ(G->Font()->Size(), 15);
  EXPECT_EQ(G->TitleFont.Size(), 14);
  EXPECT_EQ(Name->Font()->Size(), 18);
  EXPECT_EQ(Qty->Title()->Font()->Size(), 24);
  // Bars without fonts of their own follow the grid's.
  EXPECT_EQ(G->FindFieldColumn("ID")->Font()->Size(), 15);
  // Same numerator and denominator, or none: nothing changes.
  G->ChangeScale(2, 2, false);
  // A denominator of zero is ignored and not divided by.
  G->ChangeScale(2, 0, false);
  EXPECT_EQ(G->Font()->Size(), 15);
}

TEST_F(AxisGridStoreTest, InputMethodFollowsTheSelectedBarUnderFarEastLocales) {
  TTestDriver Driver(60);
  std::unique_ptr<TForm> Form(NewObject<TForm>(nullptr, 0));
  Grid->SetParent(Form.get());
  Grid->SetImeMode(imClose);
  Grid->SetImeName("Grid IME");
  // The window has to exist before the checks, and the settings are made before it: the grid's own
  // input mode is the one noted as OriginalImeMode.
  Grid->HandleNeeded();
  // Declared after the form, so it runs before the form is destroyed. The grid belongs to Owner
  // and has to leave the form first.
  auto Unparent = ScopeGuard([&] { Grid->SetParent(nullptr); });
  EXPECT_EQ(Grid->OriginalImeMode(), imClose);
  Bar("NAME")->SetImeMode(imOpen);
  Bar("NAME")->SetImeName("Name IME");
  Grid->SetCol(Bar("NAME")->Index());
  // Outside Far East locales the grid keeps its own.
  Grid->UpdateIme();
  EXPECT_EQ(Grid->ImeMode(), imClose);
  SysLocale.FarEast = true;
  // The flag is shared by the whole process, so it is reset for the tests that follow.
  auto Back = ScopeGuard([] { SysLocale.FarEast = false; });
  Grid->UpdateIme();
  EXPECT_EQ(Grid->ImeMode(), imOpen);
  EXPECT_EQ(Grid->ImeName(), "Name IME");
  // Another bar brings the grid's own settings back.
  Grid->SetCol(Bar("QTY")->Index());
  // QTY has no input settings of its own, so the values noted for the grid must return. Otherwise
  // the mode of NAME would stay on for every bar selected later.
  Grid->UpdateImeForSelectedBar();
  EXPECT_EQ(Grid->ImeMode(), imClose);
  EXPECT_EQ(Grid->ImeName(), "Grid IME");
}

}  // namespace
