// Records dragged in the indicator of a data grid land where the move line showed them; a data set that is
// not an in-memory table moves them only through the handler registered for its class, which the grid's
// centre also asks for the find dialog and for other queries. A focus change repaints only the selection
// and the current row.
#include <gtest/gtest.h>

#include <QDir>
#include <memory>
#include <set>

#include "framework/controls/Forms.h"
#include "framework/controls/StdCtrls.h"
#include "framework/rtl/ScopeGuard.h"
#include "grid/dbgrid/DBGridEh.h"
#include "grid/dbgrid/DBUtilsEh.h"
#include "grid/memtable/DataDriverEh.h"
#include "grid/memtable/MemTableEh.h"
#include "tests/grid/GridFormTest.h"
#include "tests/support/TestDriver.h"

namespace {

class TRowLoggingGridEh : public TDBGridEh {
 public:
  using TDBGridEh::TDBGridEh;
  std::set<Integer> DrawnRows;
  void DrawCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState State) override {
    DrawnRows.insert(ARow);
    TDBGridEh::DrawCell(ACol, ARow, ARect, State);
  }
};

// A handler for the in-memory table's class that notes what the grid's centre asks of it.
class TNotingHandler : public TDataSetHandlerEh {
 public:
  using TDataSetHandlerEh::TDataSetHandlerEh;
  struct TMove {
    Integer Count, ToRecNo;
    bool CheckOnly;
  };
  static inline std::vector<TMove> Moves;
  static inline QStringList Texts;
  static inline bool Refuse = false;
  bool MoveRecords(TCustomDBGridEh*, TObject* BookmarkList, Integer ToRecNo, Integer, bool CheckOnly) override {
    Moves.push_back({static_cast<TBMListEh*>(BookmarkList)->Count(), ToRecNo, CheckOnly});
    return !Refuse;
  }
  Integer DataSetQuery(TCustomDBGridEh*, TDataSet*, const Variant& Query, const Variant& P1,
                       const Variant&) override {
    return Query.AsInteger() * 10 + P1.AsInteger();
  }
  void TextQuery(TCustomDBGridEh*, TDataSet*, const String& Text, const String&, bool Modal) override {
    Texts << Text + (Modal ? "|modal" : "|modeless");
  }
};

class RecordMoving : public TGridFormTest<TRowLoggingGridEh> {
 protected:
  void SetUp() override {
    FreeDataSetHandlers();
    TNotingHandler::Moves.clear();
    TNotingHandler::Texts.clear();
    TNotingHandler::Refuse = false;
    std::vector<std::vector<Variant>> Rows;
    for (Integer I = 1; I <= 8; ++I) Rows.push_back({I, QString("Запись %1").arg(I)});
    MakeMemTable({{"id", ftInteger}, {"name", ftWideString, 30}}, Rows);
    MakeForm(40, 40, 420, 320);
    Edit = new TEdit(Form);
    Edit->SetParent(Form);
    Edit->SetAlign(alBottom);
    Grid = PlaceClient<TRowLoggingGridEh>();
    AddGridColumns(Grid, {"id", "name"});
    Grid->SetOptionsEh(Grid->OptionsEh() + TDBGridEhOptions{dghRecordMoving});
    ShowGrid(20);
    FocusGrid();
  }
  void TearDown() override {
    TGridFormTest::TearDown();
    FreeDataSetHandlers();
  }
  std::vector<Integer> Ids() {
    std::vector<Integer> R;
    const TBookmark Here = Table->Bookmark();
    Table->DisableControls();
    for (Table->First(); !Table->Eof(); Table->Next()) R.push_back(Table->FieldByName("id")->AsInteger());
    Table->SetBookmark(Here);
    Table->EnableControls();
    return R;
  }
  TPoint Indicator(Integer DataRow) {
    return Grid->CellRect(0, Grid->TopDataOffset() + DataRow, false).CenterPoint();
  }
  // The screen y of the move line at the bottom (or top) of a data row.
  Integer LineY(Integer DataRow, bool Bottom) {
    const TRect R = Grid->CellRect(0, Grid->TopDataOffset() + DataRow, true);
    return Grid->ClientToScreen(TPoint(0, Bottom ? R.Bottom - 1 : R.Top)).Y;
  }
  // Presses in the indicator of From, moves over To (through a row between) and lets go there.
  void Drag(Integer From, Integer To, bool Release = true) {
    Driver->MouseDown(Grid, Indicator(From));
    Driver->ProcessEvents(2);
    Driver->MouseMove(Grid, Indicator((From + To) / 2), TShiftState{ssLeft});
    Driver->MouseMove(Grid, Indicator(To), TShiftState{ssLeft});
    Driver->ProcessEvents(2);
    if (Release) {
      Driver->MouseUp(Grid, Indicator(To));
      Driver->ProcessEvents(5);
    }
  }

  TEdit* Edit = nullptr;
};

TEST_F(RecordMoving, ADraggedRecordLandsOnTheRowWhereItWasDropped) {
  Grid->SetAllowedSelections(TDBGridEhAllowedSelections{gstRectangle, gstColumns, gstAll});
  ASSERT_TRUE(Grid->StartDataRowMoving(Indicator(1).X, Indicator(1).Y, true));
  // Only the indicator starts a drag.
  const TPoint InCell = Grid->CellRect(2, Grid->TopDataOffset() + 1, false).CenterPoint();
  EXPECT_FALSE(Grid->StartDataRowMoving(InCell.X, InCell.Y, true));
  Drag(1, 4, false);
  EXPECT_EQ(Grid->DBGridEhState(), dgsRowMoving);
  // Moving down, the line marks the bottom of the row the record would land on; moving up, its top.
  TGridMoveLineEh* Line = GetGridMoveLineEh();
  EXPECT_TRUE(Line->Visible());
  EXPECT_EQ(Line->Top() + 4, LineY(4, true));
  EXPECT_TRUE(Driver->SavePng(Form, QDir::temp().filePath("kez_record_moving.png")));
  Driver->MouseUp(Grid, Indicator(4));
  Driver->ProcessEvents(5);
  EXPECT_FALSE(GetGridMoveLineEh()->Visible());
  EXPECT_EQ(Ids(), (std::vector<Integer>{1, 3, 4, 5, 2, 6, 7, 8}));
  // Upwards it goes before the row it was dropped on; onto itself nothing moves.
  Drag(6, 0);
  EXPECT_EQ(Ids(), (std::vector<Integer>{7, 1, 3, 4, 5, 2, 6, 8}));
  Drag(3, 3);
  EXPECT_EQ(Ids(), (std::vector<Integer>{7, 1, 3, 4, 5, 2, 6, 8}));
  // Esc during a drag drops nothing.
  Drag(5, 0, false);
  EXPECT_EQ(Line->Top() + 4, LineY(0, false));
  Driver->KeyClick(Grid, VK_ESCAPE);
  Driver->ProcessEvents(5);
  EXPECT_FALSE(Line->Visible());
  Driver->MouseUp(Grid, Indicator(0));
  Driver->ProcessEvents(5);
  EXPECT_EQ(Ids(), (std::vector<Integer>{7, 1, 3, 4, 5, 2, 6, 8}));
}

TEST_F(RecordMoving, WithSelectableRecordsOnlyTheSelectedOnesDragAndMoveTogether) {
  Grid->SetOptions(Grid->Options() + TDBGridOptions{dgMultiSelect});
  EXPECT_FALSE(Grid->StartDataRowMoving(Indicator(1).X, Indicator(1).Y, true));
  Table->Locate("id", 2, {});
  Grid->SelectedRows()->SetCurrentRowSelected(true);
  Table->Locate("id", 3, {});
  Grid->SelectedRows()->SetCurrentRowSelected(true);
  Driver->ProcessEvents(2);
  EXPECT_TRUE(Grid->StartDataRowMoving(Indicator(1).X, Indicator(1).Y, true));
  EXPECT_FALSE(Grid->StartDataRowMoving(Indicator(0).X, Indicator(0).Y, true));
  Drag(2, 6);
  EXPECT_EQ(Ids(), (std::vector<Integer>{1, 4, 5, 6, 7, 2, 3, 8}));
  // The application's event replaces the table's move.
  std::vector<Integer> Asked;
  Grid->OnMoveRecords = [&](TObject*, TBMListEh* List, Integer ToRecNo, Integer, bool CheckOnly) {
    if (!CheckOnly) Asked = {List->Count(), ToRecNo};
    return true;
  };
  Drag(5, 1);
  EXPECT_EQ(Asked, (std::vector<Integer>{2, 2}));
  EXPECT_EQ(Ids(), (std::vector<Integer>{1, 4, 5, 6, 7, 2, 3, 8}));
}

TEST_F(RecordMoving, WithoutTheTableInterfaceTheRegisteredHandlerMovesTheRecords) {
  Grid->SetAllowedSelections(TDBGridEhAllowedSelections{gstRectangle});
  Grid->SetTryUseMemTableInt(false);
  Source->SetDataSet(nullptr);
  Source->SetDataSet(Table);
  Driver->ProcessEvents(5);
  ASSERT_FALSE(Grid->UseMemTableViewScroll());
  // No handler: the drag drops nothing.
  Drag(1, 3);
  EXPECT_EQ(Ids(), (std::vector<Integer>{1, 2, 3, 4, 5, 6, 7, 8}));
  RegisterDataSetHandler(new TNotingHandler(TMemTableEh::StaticClass()));
  Drag(1, 3);
  ASSERT_FALSE(TNotingHandler::Moves.empty());
  EXPECT_TRUE(TNotingHandler::Moves.front().CheckOnly);
  const auto Last = TNotingHandler::Moves.back();
  EXPECT_FALSE(Last.CheckOnly);
  EXPECT_EQ(Last.Count, 1);
  EXPECT_EQ(Last.ToRecNo, 4);
  // A refusing handler keeps the line on the source row: nothing is dropped.
  TNotingHandler::Moves.clear();
  TNotingHandler::Refuse = true;
  Drag(1, 3);
  for (const auto& M : TNotingHandler::Moves) EXPECT_TRUE(M.CheckOnly);
}

TEST_F(RecordMoving, TheCentreHandsQueriesAndTheFindDialogToTheHandler) {
  TDBGridEhCenter* C = Grid->ActualCenter();
  EXPECT_EQ(C->DataSetHandlerQuery(Grid, 3, 4, Null()), 0);
  EXPECT_EQ(C->MoveRecords(Grid, Grid->SelectedRows(), 1, true), 0);
  // Without a handler the grid's find key opens the library's dialog through the replaceable procedure.
  QStringList Opened;
  auto* SavedProc = DefaultDataSetTextQueryProcEh;
  static QStringList* Sink = nullptr;
  Sink = &Opened;
  DefaultDataSetTextQueryProcEh = [](TCustomDBGridEh*, const String& Text, const String&, bool Modal) {
    *Sink << Text + (Modal ? "|modal" : "|modeless");
  };
  Driver->KeyClick(Grid, 'F', {ssCtrl});
  Driver->ProcessEvents(2);
  DefaultDataSetTextQueryProcEh = SavedProc;
  EXPECT_EQ(Opened, QStringList{"|modal"});
  // With a handler for the table's class, it answers both.
  RegisterDataSetHandler(new TNotingHandler(TMemTableEh::StaticClass()));
  EXPECT_EQ(C->DataSetHandlerQuery(Grid, 3, 4, Null()), 34);
  Driver->KeyClick(Grid, 'F', {ssCtrl});
  Driver->ProcessEvents(2);
  EXPECT_EQ(TNotingHandler::Texts, QStringList{"|modal"});
  // Without dghDialogFind the key opens nothing.
  Grid->SetOptionsEh(Grid->OptionsEh() - TDBGridEhOptions{dghDialogFind});
  Driver->KeyClick(Grid, 'F', {ssCtrl});
  Driver->ProcessEvents(2);
  EXPECT_EQ(TNotingHandler::Texts.size(), 1);
}

TEST_F(RecordMoving, TheSelectionFollowsTheFocusAndRepaintsWhatShowsIt) {
  Grid->SetOptions(Grid->Options() + TDBGridOptions{dgMultiSelect});
  Table->Locate("id", 3, {});
  Grid->SelectedRows()->SetCurrentRowSelected(true);
  Table->Locate("id", 4, {});
  Grid->SelectedRows()->SetCurrentRowSelected(true);
  Table->Locate("id", 6, {});
  Driver->ProcessEvents(10);
  EXPECT_TRUE(Grid->SelectionActive());
  Driver->Focus(Edit);
  Driver->ProcessEvents(10);
  EXPECT_FALSE(Grid->SelectionActive());
  Driver->Focus(Grid);
  Driver->ProcessEvents(10);
  EXPECT_TRUE(Grid->SelectionActive());
  // The grid's own part repaints the selected records and the current row, not the rest.
  const Integer Off = Grid->TopDataOffset();
  auto Repainted = [&] {
    Grid->Repaint();
    Grid->DrawnRows.clear();
    Grid->UpdateSelectionActive();
    Grid->Update();
    return Grid->DrawnRows;
  };
  const std::set<Integer> Rows = Repainted();
  for (Integer R : {Off + 2, Off + 3, Off + 5}) EXPECT_TRUE(Rows.count(R)) << R;
  for (Integer R : {Off + 0, Off + 1, Off + 6, Off + 7}) EXPECT_FALSE(Rows.count(R)) << R;
  // Edit buttons shown only while the grid is active change the look of every row.
  Grid->SetEditButtonsShowOptions(TEditButtonsShowOptionsEh{sebShowOnlyWhenGridActiveEh});
  EXPECT_EQ(Repainted().size(), size_t(Grid->RowCount()));
}

// A table that reads its records on demand through a driver: the grid reads as many as fill its window, and
// PgDn reads the next page before it moves.
TEST(ViewScrollFetching, TheGridReadsTheRecordsItShows) {
  TComponent Owner(nullptr);
  auto* Provider = new TMemTableEh(&Owner);
  Provider->FieldDefs()->Add("id", ftInteger);
  Provider->CreateDataSet();
  for (Integer I = 1; I <= 200; ++I) Provider->AppendRecord({I});
  auto* Driver = new TDataDriverEh(&Owner);
  Driver->SetProviderDataSet(Provider);
  auto* Table = new TMemTableEh(&Owner);
  Table->SetDataDriver(Driver);
  auto* Source = new TDataSource(&Owner);
  Source->SetDataSet(Table);
  TTestDriver D;
  TForm* Form = NewObject<TForm>(nullptr, 0);
  auto Free = ScopeGuard([&] {
    delete Form;
    D.ProcessEvents(5);
  });
  Form->SetBounds(40, 40, 300, 260);
  auto* Grid = new TDBGridEh(Form);
  Grid->SetParent(Form);
  Grid->SetAlign(alClient);
  Grid->Columns()->Add()->SetFieldName("id");
  Grid->SetDataSource(Source);
  Form->Show();
  Table->Open();
  D.ProcessEvents(20);
  ASSERT_TRUE(Grid->UseMemTableViewScroll());
  const Integer Read = Table->RecordCount();
  EXPECT_GE(Read, Grid->VisibleRowCount());
  EXPECT_LT(Read, 60);
  EXPECT_EQ(Grid->RowCount() - Grid->TopDataOffset(), Read);
  D.Focus(Grid);
  D.KeyClick(Grid, VK_NEXT);
  D.KeyClick(Grid, VK_NEXT);
  D.ProcessEvents(5);
  EXPECT_GT(Table->RecordCount(), Read);
  EXPECT_GT(Table->FieldByName("id")->AsInteger(), Grid->VisibleRowCount());
  EXPECT_EQ(Grid->RowCount() - Grid->TopDataOffset(), Table->RecordCount());
}

}  // namespace
