// The data grid's selection on a real grid window: the column kind's Shift ranges and what shrinking them
// undoes, the rectangle and its corners, the record kind driven by the selected-rows list, the whole grid,
// which kinds may be made, coalesced notifications and the failures of a rectangle without data.
#include <gtest/gtest.h>

#include <QDir>
#include <memory>

#include "framework/controls/Forms.h"
#include "grid/dbgrid/DBGridEh.h"
#include "tests/common/FormFixture.h"
#include "tests/common/TestDataSet.h"
#include "tests/support/TestDriver.h"

namespace {

class DataGridSelection : public TFormTest {
 protected:
  void SetUp() override {
    DS = new TTestDataSet(&Owner);
    for (const char* F : {"A", "B", "C", "D", "E"}) DS->FieldDefs()->Add(F, ftInteger);
    for (Integer R = 0; R < 6; ++R) DS->AddRow({R * 10, R * 10 + 1, R * 10 + 2, R * 10 + 3, R * 10 + 4});
    DS->Open();
    Src = new TDataSource(&Owner);
    Src->SetDataSet(DS);
    MakeForm(40, 40, 520, 260);
    Grid = PlaceClient<TDBGridEh>();
    Grid->SetOptions(Grid->Options() + TDBGridOptions{dgMultiSelect});
    for (const char* F : {"A", "B", "C", "D", "E"}) Grid->Columns()->Add()->SetFieldName(F);
    Grid->SetDataSource(Src);
    Grid->OnSelectionChanged = [this](TObject*) { ++Notified; };
    Show(20);
  }
  TColumnEh* Col(Integer I) { return Grid->Columns()->Items(I); }
  // The selected columns as their indexes, "0,1,2".
  String Listed() {
    QStringList L;
    TDBGridEhSelectionCols* C = Grid->Selection()->Columns();
    for (Integer I = 0; I < C->Count(); ++I) L << QString::number(C->Items(I)->Index());
    return L.join(",");
  }
  TBookmark RowBm(Integer RecNo) {
    DS->SetRecNo(RecNo);
    return DS->GetBookmark();
  }

  TComponent Owner{nullptr};
  TTestDataSet* DS = nullptr;
  TDataSource* Src = nullptr;
  TDBGridEh* Grid = nullptr;
  Integer Notified = 0;
};

// Each step: 'S' plain click (Select), '+' Shift-click (SelectShift), '^' Ctrl-click (InvertSelect), then the
// listed columns expected after it.
struct TColStep {
  char Op;
  Integer Col;
  const char* Expected;
};

TEST_F(DataGridSelection, ColumnRangesExtendShrinkAndKeepWhatCameBefore) {
  struct {
    const char* Name;
    Integer Hidden;
    std::vector<TColStep> Steps;
  } Cases[] = {
      {"shrink then flip left", -1, {{'S', 1, "1"}, {'+', 3, "1,2,3"}, {'+', 2, "1,2"}, {'+', 0, "0,1"}, {'+', 4, "1,2,3,4"}}},
      {"Ctrl-selected column survives the shrink", -1,
       {{'S', 2, "2"}, {'^', 0, "0,2"}, {'+', 3, "0,1,2,3"}, {'+', 1, "0,1,2"}, {'+', 0, "0,2"}}},
      {"hidden column never added", 2, {{'S', 0, "0"}, {'+', 4, "0,1,3,4"}, {'+', 1, "0,1"}}},
      {"deselected anchor makes the range deselect", -1,
       {{'S', 0, "0"}, {'+', 4, "0,1,2,3,4"}, {'^', 2, "0,1,3,4"}, {'+', 4, "0,1"}, {'+', 3, "0,1,4"}}},
      {"Shift without an anchor starts a range", -1, {{'+', 3, "3"}, {'+', 1, "1,2,3"}}},
  };
  for (const auto& C : Cases) {
    Grid->Selection()->Clear();
    for (Integer I = 0; I < 5; ++I) Col(I)->SetVisible(I != C.Hidden);
    for (const TColStep& S : C.Steps) {
      TDBGridEhSelectionCols* L = Grid->Selection()->Columns();
      if (S.Op == 'S') L->Select(Col(S.Col), false);
      if (S.Op == '+') L->SelectShift(Col(S.Col));
      if (S.Op == '^') L->InvertSelect(Col(S.Col));
      EXPECT_EQ(Listed(), S.Expected) << C.Name << ": " << S.Op << S.Col;
      EXPECT_EQ(Grid->SelectionType(), Listed().isEmpty() ? gstNon : gstColumns) << C.Name;
    }
  }
  // The selected columns answer per cell and as a block of grid cells.
  Grid->Selection()->Columns()->Select(Col(1), false);
  Grid->Selection()->Columns()->SelectShift(Col(3));
  EXPECT_TRUE(Grid->DataCellSelected(2, RowBm(4)));
  EXPECT_FALSE(Grid->DataCellSelected(0, RowBm(4)));
  const TGridRect R = Grid->Selection()->SelectionToGridRect();
  EXPECT_EQ(R.Left, Grid->DataToRawColumn(1));
  EXPECT_EQ(R.Right, Grid->DataToRawColumn(3));
  EXPECT_EQ(R.Top, 0);
  EXPECT_EQ(R.Bottom, Grid->FullRowCount() - 1);
  // A column freed while selected leaves the selection; the list stays in Index order.
  delete Col(2);
  EXPECT_EQ(Listed(), "1,2");
  Grid->Selection()->Columns()->InvertSelect(Col(0));
  EXPECT_EQ(Listed(), "0,1,2");
}

TEST_F(DataGridSelection, RectangleCornersCellsAndSingleCell) {
  TDBGridEhSelection* Sel = Grid->Selection();
  const TBookmark R1 = RowBm(2), R4 = RowBm(4);
  // A rectangle started on a cell and extended to the same cell is no selection.
  Sel->Rect()->Select(1, R1, false);
  EXPECT_EQ(Sel->SelectionType(), gstNon);
  Sel->Rect()->Select(1, R1, true);
  EXPECT_EQ(Sel->SelectionType(), gstNon);
  // Extended up-left from (3, row 4) to (1, row 2): the corners order themselves.
  Sel->Rect()->Select(3, R4, false);
  Sel->Rect()->Select(1, R1, true);
  EXPECT_EQ(Sel->SelectionType(), gstRectangle);
  EXPECT_EQ(Sel->Rect()->LeftCol(), 1);
  EXPECT_EQ(Sel->Rect()->RightCol(), 3);
  EXPECT_EQ(Sel->Rect()->TopRow(), R1);
  EXPECT_EQ(Sel->Rect()->BottomRow(), R4);
  struct {
    Integer Col, RecNo;
    bool In;
  } Cells[] = {{1, 2, true}, {3, 4, true}, {2, 3, true}, {0, 3, false}, {4, 3, false}, {2, 1, false}, {2, 5, false},
               {-1, 3, false}};
  for (const auto& C : Cells) EXPECT_EQ(Grid->DataCellSelected(C.Col, RowBm(C.RecNo)), C.In) << C.Col << "," << C.RecNo;
  const TGridRect G = Sel->SelectionToGridRect();
  EXPECT_EQ(G.Left, Grid->DataToRawColumn(1));
  EXPECT_EQ(G.Right, Grid->DataToRawColumn(3));
  EXPECT_EQ(G.Top, Grid->TopDataOffset() + 1);
  EXPECT_EQ(G.Bottom, Grid->TopDataOffset() + 3);
  // Back to the anchor cell: the rectangle is gone.
  Sel->Rect()->Select(3, R4, true);
  EXPECT_EQ(Sel->SelectionType(), gstNon);

  // A picture of a rectangle selection, for a look.
  Sel->Rect()->Select(1, R1, false);
  Sel->Rect()->Select(3, R4, true);
  Driver->ProcessEvents(20);
  EXPECT_TRUE(Driver->SavePng(Grid, QDir::temp().filePath("kez_data_grid_selection.png")));
}

TEST_F(DataGridSelection, KindsReplaceEachOtherAndRowsDriveTheRecordKind) {
  TDBGridEhSelection* Sel = Grid->Selection();
  EXPECT_EQ(Sel->SelectionType(), gstNon);  // the link opened
  Sel->Columns()->Select(Col(1), false);
  ASSERT_EQ(Sel->SelectionType(), gstColumns);
  // Selecting a record switches to the record kind and empties the column store.
  DS->SetRecNo(3);
  Grid->SelectedRows()->SetCurrentRowSelected(true);
  EXPECT_EQ(Sel->SelectionType(), gstRecordBookmarks);
  EXPECT_EQ(Sel->Columns()->Count(), 0);
  EXPECT_EQ(Sel->Rows(), Grid->SelectedRows());
  EXPECT_TRUE(Grid->DataCellSelected(0, RowBm(3)));
  EXPECT_FALSE(Grid->DataCellSelected(0, RowBm(2)));
  // The one selected record spans its own grid row, every column.
  const TGridRect One = Sel->SelectionToGridRect();
  EXPECT_EQ(One.Top, Grid->TopDataOffset() + 2);
  EXPECT_EQ(One.Bottom, One.Top);
  EXPECT_EQ(One.Left, 0);
  EXPECT_EQ(One.Right, Grid->ColCount() - 1);
  // Emptying the list leaves nothing selected.
  DS->SetRecNo(3);
  Grid->SelectedRows()->SetCurrentRowSelected(false);
  EXPECT_EQ(Sel->SelectionType(), gstNon);
  // The whole grid, then a rectangle replaces it.
  Sel->SelectAll();
  EXPECT_EQ(Sel->SelectionType(), gstAll);
  EXPECT_TRUE(Grid->DataCellSelected(4, RowBm(5)));
  const TGridRect A = Sel->SelectionToGridRect();
  EXPECT_EQ(A.Right, Grid->ColCount());
  EXPECT_EQ(A.Bottom, Grid->RowCount());
  Sel->Rect()->Select(0, RowBm(1), false);
  Sel->Rect()->Select(1, RowBm(2), true);
  EXPECT_EQ(Sel->SelectionType(), gstRectangle);
  // A copy without a grid keeps the kind and the store.
  TDBGridEhSelection Copy(nullptr);
  Copy.Assign(Sel);
  EXPECT_EQ(Copy.SelectionType(), gstRectangle);
  EXPECT_EQ(Copy.Rect()->AnchorCell().Col, 0);
  EXPECT_EQ(Copy.Rect()->ShiftCell().Row, RowBm(2));
  Sel->Columns()->Select(Col(0), false);
  Sel->Columns()->SelectShift(Col(2));
  Copy.Assign(Sel);
  EXPECT_EQ(Copy.SelectionType(), gstColumns);
  EXPECT_EQ(Copy.Columns()->Count(), 3);
  // Disallowing the current kind clears it; closing the data set clears everything.
  Grid->SetAllowedSelections(TDBGridEhAllowedSelections{gstRecordBookmarks, gstRectangle});
  EXPECT_EQ(Sel->SelectionType(), gstNon);
  Sel->SelectAll();
  DS->Close();
  EXPECT_EQ(Sel->SelectionType(), gstNon);
}

TEST_F(DataGridSelection, WhichKindsMayBeMade) {
  struct {
    bool MultiSelect, RowSelect;
    TDBGridEhAllowedSelections Allowed;
    const char* Expected;  // rows, rectangle, columns, all, none
  } Cases[] = {
      {true, false, {gstRecordBookmarks, gstRectangle, gstColumns, gstAll}, "11111"},
      {false, false, {gstRecordBookmarks, gstRectangle, gstColumns, gstAll}, "00001"},
      {true, true, {gstRecordBookmarks, gstRectangle, gstColumns, gstAll}, "10011"},
      {true, false, {gstColumns}, "00101"},
  };
  for (const auto& C : Cases) {
    TDBGridOptions O = Grid->Options() - TDBGridOptions{dgMultiSelect, dgRowSelect};
    if (C.MultiSelect) O << dgMultiSelect;
    if (C.RowSelect) O << dgRowSelect;
    Grid->SetOptions(O);
    Grid->SetAllowedSelections(C.Allowed);
    String Got;
    for (auto K : {gstRecordBookmarks, gstRectangle, gstColumns, gstAll, gstNon})
      Got += Grid->CanSelectType(K) ? "1" : "0";
    EXPECT_EQ(Got, C.Expected);
  }
}

TEST_F(DataGridSelection, NotificationsCoalesceAndRectangleNeedsData) {
  TDBGridEhSelection* Sel = Grid->Selection();
  Sel->Columns()->Select(Col(0), false);
  Notified = 0;
  Sel->BeginUpdate();
  Sel->Columns()->SelectShift(Col(4));
  Sel->Columns()->SelectShift(Col(2));
  EXPECT_EQ(Notified, 0);
  Sel->EndUpdate();
  EXPECT_EQ(Notified, 1);
  EXPECT_EQ(Listed(), "0,1,2");

  // A rectangle asked about without an active link raises with the getter's name.
  auto* Bare = new TDBGridEh(Form);
  Bare->Selection()->Rect()->Select(0, TBookmark("x"), false);
  struct {
    std::function<void()> Call;
    const char* Text;
  } Calls[] = {
      {[&] { Bare->Selection()->Rect()->BottomRow(); }, "Error in TDBGridEhSelectionRect.GetBottomRow"},
      {[&] { Bare->Selection()->Rect()->TopRow(); }, "Error in TDBGridEhSelectionRect.GetTopRow"},
      {[&] { Bare->Selection()->Rect()->LeftCol(); }, "Error in TDBGridEhSelectionRect.GetLeftCol"},
      {[&] { Bare->Selection()->Rect()->DataCellSelected(0, TBookmark("x")); },
       "Error in function TDBGridEhSelectionRect.CellSelected"},
  };
  for (const auto& C : Calls) {
    try {
      C.Call();
      ADD_FAILURE() << C.Text;
    } catch (const EInvalidGridOperationEh& E) {
      EXPECT_EQ(E.Message(), C.Text);
    }
  }
}

}  // namespace
