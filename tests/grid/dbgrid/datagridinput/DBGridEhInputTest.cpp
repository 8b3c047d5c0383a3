// The data grid's keyboard, mouse, wheel and hints over a PostgreSQL query, driven through the framework's
// input path: the key map and Shift selections, title clicks and sort markers, column sizing and moving,
// incremental search against the same search in SQL, the view kept over a re-query, the rows a one-row
// scroll repaints, and keys that must not change a read-only query's data.
#include <gtest/gtest.h>

#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QStringList>
#include <set>
#include <memory>

#include "framework/ado/ADODB.h"
#include "framework/controls/Forms.h"
#include "framework/controls/Menus.h"
#include "framework/controls/StdCtrls.h"
#include "framework/controls/Timers.h"
#include "framework/rtl/Filer.h"
#include "framework/rtl/ScopeGuard.h"
#include "grid/dbgrid/DBGridEh.h"
#include "grid/dbgrid/DBGridEhFilter.h"
#include "grid/dbgrid/DBGridEhParams.h"
#include "grid/dbgrid/DBGridEhToolCtrls.h"
#include "grid/memtable/MemTableEh.h"
#include "tests/common/Golden.h"
#include "tests/common/TestEnv.h"
#include "tests/grid/GridFormTest.h"
#include "tests/support/TestDriver.h"

namespace {

// A grid that notes the rows its cells are drawn in, for the repaint checks.
class TLoggingGridEh : public TDBGridEh {
 public:
  using TDBGridEh::TDBGridEh;
  std::set<Integer> DrawnRows;
  std::set<std::pair<Integer, Integer>> DrawnCells;
  void DrawCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState State) override {
    DrawnRows.insert(ARow);
    DrawnCells.insert({ACol, ARow});
    TDBGridEh::DrawCell(ACol, ARow, ARect, State);
  }
};

const char* const Names[] = {"Болт", "abc", "Гайка", "xab", "Abd", "Шайба", "ABE", "ab", "Винт", "cab"};

class DBGridEhInputTest : public TGridFormTest<TLoggingGridEh> {
 protected:
  void SetUp() override {
    REQUIRE_TEST_DB();
    Conn = TestDb::Connect(&Owner);
    Conn->Execute("create temp table gi_item (id integer primary key, name varchar(30), qty integer)");
    QStringList Rows;
    for (int I = 1; I <= 60; ++I)
      Rows << QString("(%1, '%2', %3)").arg(I).arg(Names[(I * 7) % 10]).arg(I * 10);
    Conn->Execute("insert into gi_item values " + Rows.join(", "));
    Query = TestDb::OpenQuery(&Owner, Conn, "select id, name, qty from gi_item order by id");
    Source = TestDb::NewSource(&Owner, Query);
    MakeGridForm(520, 330, {"id", "name", "qty"}, 120);
    Form->Show();
    Grid->SetDataSource(Source);
    Driver->ProcessEvents(20);
    FocusGrid();
  }
  Integer Id() { return Query->FieldByName("id")->AsInteger(); }
  // The ids of the selected records, in record order.
  QList<Integer> SelectedIds() {
    QList<Integer> Ids;
    const TBookmark Here = Query->Bookmark();
    for (Integer I = 0; I < Grid->SelectedRows()->Count(); ++I) {
      Query->SetBookmark(Grid->SelectedRows()->Items(I));
      Ids << Id();
    }
    Query->SetBookmark(Here);
    return Ids;
  }
  Integer SqlInt(const String& Sql) {
    TADOQuery Q(nullptr);
    Q.SetConnection(Conn);
    Q.SQL()->SetText(Sql);
    Q.Open();
    return Q.IsEmpty() ? -1 : Q.Fields()->Fields(0)->AsInteger();
  }
  void Key(Word VK, TShiftState Shift = TShiftState()) {
    Driver->KeyClick(Grid, VK, Shift);
    Driver->ProcessEvents(2);
  }
  TPoint TitleCenter(Integer DataCol) { return Grid->CellRect(DataCol + 1, 0, false).CenterPoint(); }
  TPoint RowPoint(Integer GridRow) { return Grid->CellRect(2, GridRow, false).CenterPoint(); }

  TADOQuery* Query = nullptr;
};

TEST_F(DBGridEhInputTest, KeysMoveTheRecordAndWalkTheColumns) {
  Grid->SetOptions(Grid->Options() + TDBGridOptions{dgTabs});
  const Integer Page = Grid->VisibleDataRowCount();
  ASSERT_GT(Page, 3);
  ASSERT_LT(Page, 60);
  struct TStep {
    Word Key;
    TShiftState Shift;
    Integer Id;
    Integer Col;
  };
  // From record 1, column 0; each step's expected record and data column.
  const TStep Steps[] = {
      {VK_DOWN, {}, 2, 0},          {VK_DOWN, {}, 3, 0},         {VK_UP, {}, 2, 0},
      {VK_NEXT, {}, 2 + Page, 0},   {VK_NEXT, {}, 2 + 2 * Page, 0}, {VK_PRIOR, {}, 2 + Page, 0},
      {VK_END, {}, 2 + Page, 2},    {VK_HOME, {}, 2 + Page, 0},  {VK_TAB, {}, 2 + Page, 1},
      {VK_TAB, {}, 2 + Page, 2},    {VK_TAB, {}, 3 + Page, 0},   {VK_TAB, {ssShift}, 2 + Page, 2},
      {VK_END, {ssCtrl}, 60, 2},    {VK_DOWN, {}, 60, 2},        {VK_HOME, {ssCtrl}, 1, 2},
      {VK_UP, {}, 1, 2},            {VK_LEFT, {}, 1, 1},         {VK_LEFT, {ssCtrl}, 1, 0},
      {VK_RIGHT, {ssCtrl}, 1, 2},   {VK_ESCAPE, {}, 1, 2},
  };
  Integer N = 0;
  for (const TStep& S : Steps) {
    Key(S.Key, S.Shift);
    EXPECT_EQ(Id(), S.Id) << "step " << N;
    EXPECT_EQ(Grid->SelectedIndex(), S.Col) << "step " << N;
    // The grid's current row is the data set's record.
    EXPECT_EQ(Grid->Row(), Grid->TopDataOffset() + Grid->DataLink()->ActiveRecord()) << "step " << N;
    ++N;
  }
  // The read-only query is never put into insert mode by Down at the end.
  EXPECT_EQ(Query->State(), dsBrowse);
  // F2 opens the cell editor on an editable grid; Esc closes it.
  Key(VK_F2);
  EXPECT_TRUE(Grid->EditorMode());
  Key(VK_ESCAPE);
  EXPECT_FALSE(Grid->EditorVisible());
}

TEST_F(DBGridEhInputTest, ShiftMovesAndClicksBuildTheBookmarkList) {
  Grid->SetOptions(Grid->Options() + TDBGridOptions{dgMultiSelect, dgRowSelect});
  Grid->SetOptionsEh(Grid->OptionsEh() + TDBGridEhOptions{dghClearSelection});
  Key(VK_DOWN, {ssShift});
  Key(VK_DOWN, {ssShift});
  Key(VK_DOWN, {ssShift});
  EXPECT_EQ(SelectedIds(), (QList<Integer>{1, 2, 3, 4}));
  // Back towards the anchor unselects the row left behind.
  Key(VK_UP, {ssShift});
  EXPECT_EQ(SelectedIds(), (QList<Integer>{1, 2, 3}));
  // A plain move clears the selection (dghClearSelection).
  Key(VK_DOWN);
  EXPECT_EQ(Grid->SelectedRows()->Count(), 0);
  // A click selects its row, Ctrl+click adds another, Shift+click extends from the anchor.
  Driver->ClickAt(Grid, RowPoint(Grid->TopDataOffset() + 1));
  EXPECT_EQ(SelectedIds(), (QList<Integer>{2}));
  Driver->ClickAt(Grid, RowPoint(Grid->TopDataOffset() + 5), mbLeft, {ssCtrl});
  EXPECT_EQ(SelectedIds(), (QList<Integer>{2, 6}));
  Driver->ClickAt(Grid, RowPoint(Grid->TopDataOffset() + 1));
  Driver->ClickAt(Grid, RowPoint(Grid->TopDataOffset() + 3), mbLeft, {ssShift});
  EXPECT_EQ(SelectedIds(), (QList<Integer>{2, 3, 4}));
  EXPECT_EQ(Id(), 4);
  // Ctrl+A selects every record; Esc clears.
  Key('A', {ssCtrl});
  EXPECT_EQ(Grid->SelectedRows()->Count(), 60);
  Key(VK_ESCAPE);
  EXPECT_EQ(Grid->SelectedRows()->Count(), 0);
}

TEST_F(DBGridEhInputTest, TitleClicksReportAndCycleSortMarkers) {
  TDBGridEhStyle* Style = Grid->ActualStyle();
  const Cardinal Start = Style->TitleStartColumnMovingAnimationTime(), Finish = Style->TitleFinishColumnMovingAnimationTime();
  Style->SetTitleStartColumnMovingAnimationTime(0);
  Style->SetTitleFinishColumnMovingAnimationTime(0);
  auto Restore = ScopeGuard([&] {
    Style->SetTitleStartColumnMovingAnimationTime(Start);
    Style->SetTitleFinishColumnMovingAnimationTime(Finish);
  });
  Grid->SetOptionsEh(Grid->OptionsEh() + TDBGridEhOptions{dghAutoSortMarking, dghMultiSortMarking, dghColumnMove});
  QStringList Log;
  Grid->OnTitleClick = [&](TColumnEh* C) { Log << "click " + C->FieldName(); };
  Grid->OnSortMarkingChanged = [&](TObject*) {
    TCustomDBGridEh* G = Grid;
    QStringList M;
    for (Integer I = 0; I < G->SortMarkedColumns()->Count(); ++I) {
      TColumnEh* C = G->SortMarkedColumns()->Items(I);
      M << C->FieldName() + (C->Title()->SortMarker() == smUpEh ? "+" : "-") + String::number(C->Title()->SortIndex());
    }
    Log << "sort " + M.join(' ');
  };
  // A text column starts ascending, a number column descending; plain clicks toggle and keep one column.
  Driver->ClickAt(Grid, TitleCenter(1));
  Driver->ClickAt(Grid, TitleCenter(1));
  Driver->ClickAt(Grid, TitleCenter(0));
  // Ctrl clicks only mark; releasing Ctrl sorts once; a third Ctrl click on a column drops it.
  Driver->ClickAt(Grid, TitleCenter(2), mbLeft, {ssCtrl});
  Driver->ClickAt(Grid, TitleCenter(1), mbLeft, {ssCtrl});
  Key(VK_CONTROL);
  EXPECT_EQ(Log, (QStringList{"click name", "sort name+1", "click name", "sort name-1", "click id", "sort id-1",
                              "click qty", "click name", "sort id-1 qty-2 name+3"}));
  Log.clear();
  Driver->ClickAt(Grid, TitleCenter(1), mbLeft, {ssCtrl});
  Driver->ClickAt(Grid, TitleCenter(1), mbLeft, {ssCtrl});
  Key(VK_CONTROL);
  EXPECT_EQ(Log, (QStringList{"click name", "click name", "sort id-1 qty-2"}));
  // Swapping sort indexes exchanges the places in the list; an index nobody holds changes nothing.
  Grid->Columns()->Items(2)->Title()->SetSortIndex(1);
  EXPECT_EQ(Grid->SortMarkedColumns()->Items(0), Grid->Columns()->Items(2));
  EXPECT_EQ(Grid->Columns()->Items(0)->Title()->SortIndex(), 2);
  Grid->Columns()->Items(2)->Title()->SetSortIndex(5);
  EXPECT_EQ(Grid->Columns()->Items(2)->Title()->SortIndex(), 1);

  // Dragging the "qty" title before "id" moves the column, reports no click, and titles still click after.
  Log.clear();
  const TPoint From = TitleCenter(2), To = Grid->CellRect(1, 0, false).TopLeft() + TPoint(4, 5);
  Driver->MouseDown(Grid, From);
  for (Integer X = From.X; X >= To.X; X -= 20) Driver->MouseMove(Grid, TPoint(X, From.Y), {ssLeft});
  Driver->MouseMove(Grid, To, {ssLeft});
  // The base grid follows the drop place on its timer.
  Driver->ProcessEvents(200);
  // With no animation time the title's copy stands at once where the mouse holds it, fully opaque, its arrow
  // tip at the drop place (the left edge of the first column) just below it.
  TDBGridTitleDragWin* Win = TDBGridTitleDragWin::GetTitleDragWin();
  EXPECT_TRUE(Win->Visible());
  EXPECT_EQ(Win->AlphaBlendValue(), 255);
  EXPECT_EQ(Win->DrawObject(), Grid->Columns()->Items(2)->Title());
  EXPECT_EQ(Win->Height(), Grid->CellRect(3, 0, false).Height());
  EXPECT_EQ(Win->MovePoint()->Left() + 3, Win->MovePointPos());
  EXPECT_EQ(Win->MovePointPos(), Grid->ClientToScreen(TPoint(Grid->CellRect(1, 0, false).Left - 1, 0)).X);
  EXPECT_EQ(Win->MovePoint()->Top(), Win->Top() + Win->Height());
  EXPECT_TRUE(Win->MovePoint()->Visible());
  EXPECT_TRUE(Driver->SavePng(Win, QDir::temp().filePath("kez_data_grid_title_drag.png")));
  // What the user sees: the title's copy, and the arrow pointing down at the drop place.
  EXPECT_MATCHES_GOLDEN(QImage(QDir::temp().filePath("kez_data_grid_title_drag.png")), "grid-title-drag");
  EXPECT_TRUE(Driver->SavePng(Win->MovePoint(), QDir::temp().filePath("kez_data_grid_title_drag_arrow.png")));
  EXPECT_MATCHES_GOLDEN(QImage(QDir::temp().filePath("kez_data_grid_title_drag_arrow.png")), "grid-title-drag-arrow");
  Driver->MouseUp(Grid, To);
  EXPECT_FALSE(Win->Visible());
  EXPECT_FALSE(Win->MovePoint()->Visible());
  Driver->ProcessEvents(5);
  EXPECT_EQ(Grid->Columns()->Items(0)->FieldName(), "qty");
  EXPECT_TRUE(Log.filter("click").isEmpty());
  Grid->SetOptionsEh(Grid->OptionsEh() - TDBGridEhOptions{dghAutoSortMarking});
  Driver->ClickAt(Grid, TitleCenter(0));
  EXPECT_EQ(Log, QStringList{"click qty"});
}

TEST_F(DBGridEhInputTest, ColumnSizingFollowsTheTitleBorder) {
  TColumnEh* C = Grid->Columns()->Items(1);
  const Integer Before = C->Width();
  const TRect R = Grid->CellRect(2, 0, false);
  const TPoint Edge(R.Right, R.Top + R.Height() / 2);
  Driver->MouseDown(Grid, Edge);
  Driver->MouseMove(Grid, Edge + TPoint(30, 0), {ssLeft});
  Driver->MouseUp(Grid, Edge + TPoint(30, 0));
  Driver->ProcessEvents(5);
  EXPECT_NEAR(C->Width(), Before + 30, 2);
}

TEST_F(DBGridEhInputTest, WheelMovesOneRecord) {
  Key(VK_DOWN);
  Key(VK_DOWN);
  Driver->Wheel(Grid, -120);
  Driver->ProcessEvents(2);
  EXPECT_EQ(Id(), 4);
  Driver->Wheel(Grid, 120);
  Driver->ProcessEvents(2);
  EXPECT_EQ(Id(), 3);
}

// With row highlighting the hot row lights whole: moving to the next row repaints both rows in every column.
TEST_F(DBGridEhInputTest, HotTrackingRepaintsTheRowsTheMouseLeavesAndEnters) {
  Grid->SetOptionsEh(Grid->OptionsEh() + TDBGridEhOptions{dghHotTrack, dghRowHighlight});
  Driver->MouseMove(Grid, Grid->CellRect(2, 2, false).CenterPoint());
  Driver->ProcessEvents(20);
  EXPECT_EQ(Grid->HotTrackAxisBar(), Grid->Columns()->Items(1));
  Grid->DrawnCells.clear();
  Driver->MouseMove(Grid, Grid->CellRect(2, 3, false).CenterPoint());
  Driver->ProcessEvents(20);
  for (Integer R : {2, 3})
    for (Integer C = 0; C < Grid->ColCount(); ++C) EXPECT_TRUE(Grid->DrawnCells.count({C, R})) << C << "," << R;
  // Along the same row only the cells themselves repaint.
  Grid->DrawnCells.clear();
  Driver->MouseMove(Grid, Grid->CellRect(3, 3, false).CenterPoint());
  Driver->ProcessEvents(20);
  EXPECT_FALSE(Grid->DrawnCells.count({0, 3}));
  EXPECT_EQ(Grid->HotTrackAxisBar(), Grid->Columns()->Items(2));
}

TEST_F(DBGridEhInputTest, TitleHintsOnlyForTruncatedTitles) {
  Grid->Columns()->Items(1)->Title()->SetCaption("Наименование изделия полностью");
  Grid->Columns()->Items(1)->Title()->SetToolTips(true);
  Grid->Columns()->Items(0)->Title()->SetToolTips(true);
  TRect R;
  Grid->Columns()->Items(1)->SetWidth(40);
  Driver->ProcessEvents(2);
  EXPECT_EQ(Grid->TitleHintText(TGridCoord{2, 0}, R), "Наименование изделия полностью");
  Grid->Columns()->Items(1)->SetWidth(400);
  Driver->ProcessEvents(2);
  EXPECT_EQ(Grid->TitleHintText(TGridCoord{2, 0}, R), "");
  // A short caption fits; a title without ToolTips shows no hint even when cut.
  EXPECT_EQ(Grid->TitleHintText(TGridCoord{1, 0}, R), "");
  Grid->Columns()->Items(2)->Title()->SetCaption("Количество на складе сейчас");
  Grid->Columns()->Items(2)->SetWidth(30);
  EXPECT_EQ(Grid->TitleHintText(TGridCoord{3, 0}, R), "");
}

TEST_F(DBGridEhInputTest, IncrementalSearchLandsWhereTheSqlSearchDoes) {
  // Without editing the name column cannot be modified, so typing searches.
  Grid->SetOptions(Grid->Options() - TDBGridOptions{dgEditing});
  Grid->SetOptionsEh(Grid->OptionsEh() + TDBGridEhOptions{dghIncSearch});
  Key(VK_RIGHT);
  ASSERT_EQ(Grid->SelectedIndex(), 1);
  auto Expected = [&](const String& Prefix, Integer From) {
    const String Where = "name ilike '" + Prefix + "%'";
    Integer E = SqlInt("select id from gi_item where " + Where + " and id >= " + String::number(From) +
                       " order by id limit 1");
    return E >= 0 ? E : SqlInt("select id from gi_item where " + Where + " order by id limit 1");
  };
  struct TCase {
    Integer StartId;
    const char* Typed;
  };
  for (const TCase& C : {TCase{1, "ab"}, TCase{20, "AB"}, TCase{58, "ab"}, TCase{5, "x"}, TCase{30, "cab"}}) {
    Query->Locate("id", Variant(C.StartId), TLocateOptions());
    Driver->ProcessEvents(2);
    Driver->Type(Grid, C.Typed);
    Driver->ProcessEvents(2);
    EXPECT_EQ(Id(), Expected(C.Typed, C.StartId)) << C.Typed << " from " << C.StartId;
    EXPECT_TRUE(Grid->InplaceSearching());
    // The search text takes the letter case of the value found.
    EXPECT_EQ(Grid->InplaceSearchText(), Query->FieldByName("name")->AsString().left(QString(C.Typed).size()));
    Key(VK_ESCAPE);
    EXPECT_FALSE(Grid->InplaceSearching());
  }
  // A character that matches nothing is dropped and the record stays.
  Query->First();
  Driver->Type(Grid, "abz");
  Driver->ProcessEvents(2);
  EXPECT_EQ(Grid->InplaceSearchText(), "ab");
  EXPECT_EQ(Id(), Expected("ab", 1));
  // Ctrl+Enter goes on to the next match.
  Key(VK_RETURN, {ssCtrl});
  EXPECT_EQ(Id(), SqlInt("select id from gi_item where name ilike 'ab%' and id > " + String::number(Expected("ab", 1)) +
                         " order by id limit 1"));
  // The time-out between keys ends the search: after it a typed letter starts a new search.
  EXPECT_TRUE(Grid->InplaceSearchTimerRunning());
  EXPECT_EQ(DBGridEhIncSearchTimeOut, 1500);
  ASSERT_TRUE(Driver->WaitFor([&] { return !Grid->InplaceSearching(); }, 10000));
  Query->First();
  Driver->Type(Grid, "x");
  Driver->ProcessEvents(2);
  EXPECT_EQ(Id(), Expected("x", 1));
  Key(VK_ESCAPE);
  // Ctrl+F starts a search that has no time-out.
  Key('F', {ssCtrl});
  EXPECT_TRUE(Grid->InplaceSearching());
  EXPECT_FALSE(Grid->InplaceSearchTimerRunning());
}

// Preferring the search, letters typed on an editable cell search while no editor is open and change nothing.
TEST_F(DBGridEhInputTest, PreferredSearchTakesTheLettersTypedOnAnEditableCell) {
  auto* Table = new TADOTable(&Owner);
  Table->SetConnection(Conn);
  Table->SetTableName("gi_item");
  Table->Open();
  Table->SetSort("id");
  Source->SetDataSet(Table);
  Grid->SetOptionsEh(Grid->OptionsEh() + TDBGridEhOptions{dghPreferIncSearch});
  Driver->ProcessEvents(2);
  Key(VK_RIGHT);
  ASSERT_EQ(Grid->SelectedIndex(), 1);
  ASSERT_TRUE(Grid->Columns()->Items(1)->CanModify(false));
  Table->First();
  Driver->ProcessEvents(2);
  Driver->Type(Grid, "ab");
  Driver->ProcessEvents(2);
  EXPECT_TRUE(Grid->InplaceSearching());
  EXPECT_FALSE(Grid->EditorMode());
  EXPECT_EQ(Table->State(), dsBrowse);
  EXPECT_EQ(Table->FieldByName("id")->AsInteger(),
            SqlInt("select id from gi_item where name ilike 'ab%' order by id limit 1"));
  Key(VK_ESCAPE);
  Key(VK_DOWN);
  EXPECT_FALSE(Grid->InplaceSearching());
  EXPECT_EQ(Table->State(), dsBrowse);
  EXPECT_EQ(SqlInt("select count(*) from gi_item where name like '%b%b%' or name like 'a%a%'"), 0);
}

TEST_F(DBGridEhInputTest, ReQueryKeepsTheRowOnScreen) {
  Query->Locate("id", Variant(30), TLocateOptions());
  Driver->ProcessEvents(2);
  Key(VK_DOWN);
  Key(VK_DOWN);
  const Integer RowBefore = Grid->Row();
  ASSERT_EQ(Id(), 32);
  Grid->SaveVertPos("id");
  Query->Close();
  Conn->Execute("delete from gi_item where id in (3, 4, 5)");
  Query->Open();
  Driver->ProcessEvents(2);
  ASSERT_EQ(Id(), 1);
  Grid->RestoreVertPos("id");
  Driver->ProcessEvents(2);
  EXPECT_EQ(Id(), 32);
  EXPECT_EQ(Grid->Row(), RowBefore);
  // A key that no longer exists leaves the position as it is.
  Grid->SaveVertPos("id");
  Query->Close();
  Conn->Execute("delete from gi_item where id between 20 and 45");
  Query->Open();
  Driver->ProcessEvents(2);
  Grid->RestoreVertPos("id");
  EXPECT_EQ(Id(), 1);
}

TEST_F(DBGridEhInputTest, OneRowScrollRepaintsOnlyWhatChanged) {
  Grid->SetFooterRowCount(0);
  const Integer Last = Grid->RowCount() - 1;
  // To the last row shown, then one further: the rows move by one row's pixels.
  Key(VK_NEXT);
  Key(VK_PRIOR);
  while (Grid->Row() < Last) Key(VK_DOWN);
  Driver->ProcessEvents(20);
  const Integer Scrolls = Grid->PixelScrollCount();
  Grid->DrawnRows.clear();
  Key(VK_DOWN);
  Driver->ProcessEvents(20);
  EXPECT_EQ(Grid->PixelScrollCount(), Scrolls + 1);
  EXPECT_EQ(Grid->DrawnRows, (std::set<Integer>{Last - 1, Last}));
  // Moving inside the window repaints the old and the new current row only.
  Grid->DrawnRows.clear();
  Key(VK_UP);
  Driver->ProcessEvents(20);
  EXPECT_EQ(Grid->PixelScrollCount(), Scrolls + 1);
  EXPECT_EQ(Grid->DrawnRows, (std::set<Integer>{Last - 1, Last}));
  // A jump further than the window repaints every row.
  Grid->DrawnRows.clear();
  Key(VK_END, {ssCtrl});
  Driver->ProcessEvents(20);
  EXPECT_GE(Integer(Grid->DrawnRows.size()), Last);
  EXPECT_TRUE(Driver->SavePng(Form, QDir::temp().filePath("kez_data_grid_input_scrolled.png")));
}

TEST_F(DBGridEhInputTest, DataKeysChangeNothingInAReadOnlyQuery) {
  Query->Close();
  Query->SetLockType(ltReadOnly);
  Query->Open();
  Grid->SetOptions(Grid->Options() + TDBGridOptions{dgEditing});
  Grid->SetEditActions(TGridEditActionsEh{geaCutEh, geaDeleteEh});
  Key(VK_DOWN);
  for (auto K : {std::pair<Word, TShiftState>{VK_DELETE, {ssCtrl}}, {VK_INSERT, {}}, {'X', {ssCtrl}},
                 {VK_DELETE, {ssShift}}}) {
    Key(K.first, K.second);
    EXPECT_EQ(Query->State(), dsBrowse);
  }
  Key(VK_END, {ssCtrl});
  Key(VK_DOWN);
  EXPECT_EQ(Query->State(), dsBrowse);
  EXPECT_EQ(SqlInt("select count(*) from gi_item"), 60);
  // Queries never write back. The same keys over a table with editing: Ctrl+Delete asks and deletes, Insert
  // starts a record.
  auto* Table = new TADOTable(&Owner);
  Table->SetConnection(Conn);
  Table->SetTableName("gi_item");
  Table->Open();
  ASSERT_TRUE(Table->CanModify());
  Source->SetDataSet(Table);
  Grid->SetOptions(Grid->Options() + TDBGridOptions{dgConfirmDelete});
  Driver->ProcessEvents(2);
  Table->Locate("id", Variant(2), TLocateOptions());
  Driver->ProcessEvents(2);
  Driver->ExpectMessageBox("Delete record?", "", IDOK);
  Key(VK_DELETE, {ssCtrl});
  EXPECT_TRUE(Driver->AllExpectationsMet());
  EXPECT_EQ(SqlInt("select count(*) from gi_item"), 59);
  EXPECT_EQ(SqlInt("select count(*) from gi_item where id = 2"), 0);
  // A refused question deletes nothing.
  Driver->ExpectMessageBox("Delete record?", "", IDCANCEL);
  Key(VK_DELETE, {ssCtrl});
  EXPECT_EQ(SqlInt("select count(*) from gi_item"), 59);
  Key(VK_INSERT);
  EXPECT_EQ(Table->State(), dsInsert);
  // Down from an untouched new record inside the data drops it.
  Key(VK_DOWN);
  EXPECT_EQ(Table->State(), dsBrowse);
  Key(VK_INSERT);
  // Leaving the grid with dgCancelOnExit drops an untouched new record, and keeps one that has a value.
  Grid->SetOptions(Grid->Options() + TDBGridOptions{dgCancelOnExit});
  auto* Other = new TEdit(Form);
  Other->SetParent(Form);
  Other->SetAlign(alBottom);
  Driver->Focus(Other);
  Driver->ProcessEvents(5);
  EXPECT_EQ(Table->State(), dsBrowse);
  Driver->Focus(Grid);
  Key(VK_INSERT);
  Table->FieldByName("id")->SetAsInteger(900);
  Driver->Focus(Other);
  Driver->ProcessEvents(5);
  EXPECT_EQ(Table->State(), dsInsert);
  Table->Cancel();
  EXPECT_EQ(SqlInt("select count(*) from gi_item"), 59);
}

TEST_F(DBGridEhInputTest, RightClicksPopTheMenuOfTheirCell) {
  auto MakeMenu = [&](const String& Name, QStringList Captions) {
    auto* M = new TPopupMenu(Form);
    M->SetName(Name);
    for (const String& C : Captions) {
      auto* I = new TMenuItem(M);
      I->SetCaption(C);
      M->Items()->Add(I);
    }
    return M;
  };
  TPopupMenu* TitleMenu = MakeMenu("TitleMenu", {"Заголовок"});
  TPopupMenu* TitlesMenu = MakeMenu("TitlesMenu", {"Заголовки"});
  TPopupMenu* ColumnMenu = MakeMenu("ColumnMenu", {"Столбец"});
  TPopupMenu* GridMenu = MakeMenu("GridMenu", {"Первый", "Второй"});
  Grid->Columns()->Items(1)->Title()->SetPopupMenu(TitleMenu);
  Grid->TitleParams()->SetPopupMenu(TitlesMenu);
  Grid->Columns()->Items(2)->SetPopupMenu(ColumnMenu);
  Grid->SetPopupMenu(GridMenu);
  // The captions of the menu that pops up for a right click at P (or the context-menu key without P).
  auto Shown = [&](const TPoint* P) {
    QStringList Seen;
    Driver->WhileModal([&] {
      for (TPopupMenu* M : {TitleMenu, TitlesMenu, ColumnMenu, GridMenu,
                            static_cast<TPopupMenu*>(Screen->FindComponent("DBGridEhGlobalPopupMenu"))}) {
        if (!M || !M->IsOpen()) continue;
        for (Integer I = 0; I < M->Items()->Count(); ++I) Seen << M->Items()->Items(I)->Caption();
        M->CloseMenu();
      }
    });
    if (P)
      Driver->ClickAt(Grid, *P, mbRight);
    else
      Grid->Perform(WM_CONTEXTMENU, WPARAM(Grid->Handle()), LPARAM(MAKELPARAM(Word(-1), Word(-1))));
    Driver->ProcessEvents(5);
    return Seen;
  };
  const TPoint Title1 = TitleCenter(1), Title0 = TitleCenter(0), Cell2 = Grid->CellRect(3, 3, false).CenterPoint(),
               Cell1 = Grid->CellRect(2, 3, false).CenterPoint();
  EXPECT_EQ(Shown(&Title1), QStringList{"Заголовок"});
  EXPECT_EQ(Shown(&Title0), QStringList{"Заголовки"});
  EXPECT_EQ(Shown(&Cell2), QStringList{"Столбец"});
  EXPECT_EQ(Shown(&Cell1), (QStringList{"Первый", "Второй"}));
  // Built on popup: copies of the menu found, a line, then what the centre adds.
  Grid->PopupMenuParams()->SetBuildMenuOnPopup(true);
  EXPECT_EQ(Shown(&Cell1), (QStringList{"Первый", "Второй", "-"}));
  // The context-menu key pops the current cell's menu.
  Grid->PopupMenuParams()->SetBuildMenuOnPopup(false);
  Key(VK_RIGHT);
  EXPECT_EQ(Shown(nullptr), (QStringList{"Первый", "Второй"}));
  // A handler that takes the popup over leaves no menu.
  Grid->OnContextPopup = [](TObject*, const TPoint&, bool& Handled) { Handled = true; };
  EXPECT_EQ(Shown(&Cell1), QStringList());
}

// A layout with a negative count of columns fixed at the right reads as none (the last column stays reachable).
TEST(DBGridEhLayoutValues, NegativeContraColCountIsTakenAsNone) {
  auto* G = new TDBGridEh(nullptr);
  auto Free = ScopeGuard([&] { delete G; });
  G->SetContraColCountProp(2);
  TStringStream In("object Grid: TDBGridEh\n  ContraColCount = -2\nend\n", TEncoding::UTF8());
  TMemoryStream Bin;
  ObjectTextToBinary(&In, &Bin);
  Bin.SetPosition(0);
  ASSERT_NO_THROW(Bin.ReadComponent(G));
  EXPECT_EQ(G->ContraColCountProp(), 0);
}

// The vertical scroll bar counts records: positions 1..5 over five records, whatever the data set.
TEST_F(DBGridEhInputTest, ScrollThumbFollowsTheRecord) {
  auto* Mem = new TMemTableEh(&Owner);
  Mem->FieldDefs()->Add("id", ftInteger);
  Mem->CreateDataSet();
  for (int I = 1; I <= 5; ++I) Mem->AppendRecord({Variant(I)});
  Mem->First();
  Query->Close();
  Conn->Execute("delete from gi_item where id > 5");
  Query->Open();
  // The thumb follows the record where the grid shows the link's buffer and does not scroll a table's rows as
  // its own (with that scrolling the bar is the rows', as over any grid).
  Grid->ActualCenter()->SetTryUseViewScroll(false);
  Grid->ActualCenter()->SetUseExtendedScrollingForMemTable(false);
  auto Back = ScopeGuard([&] {
    Grid->ActualCenter()->SetTryUseViewScroll(true);
    Grid->ActualCenter()->SetUseExtendedScrollingForMemTable(true);
  });
  for (TDataSet* DS : {static_cast<TDataSet*>(Query), static_cast<TDataSet*>(Mem)}) {
    Source->SetDataSet(DS);
    DS->First();
    Driver->ProcessEvents(10);
    for (int Step = 1; Step <= 5; ++Step) {
      Integer Pos = 0, Min = 0, Max = 0, Page = 0;
      Grid->VertScrollBar()->GetScrollBarParams(Pos, Min, Max, Page);
      EXPECT_EQ(Pos, Step);
      EXPECT_EQ(Min, 1);
      EXPECT_EQ(Max - Page + 1, 5);
      Key(VK_DOWN);
    }
  }
}

// Typing into a cell of an editable table opens the editor with the typed text; Enter writes it to the field
// and moving on posts the record to the server. Esc instead gives the old value back.
TEST_F(DBGridEhInputTest, TypedTextPostsToTheServer) {
  auto* Table = new TADOTable(&Owner);
  Table->SetConnection(Conn);
  Table->SetTableName("gi_item");
  Table->Open();
  Source->SetDataSet(Table);
  Driver->ProcessEvents(5);
  Table->Locate("id", Variant(3), TLocateOptions());
  Key(VK_RIGHT);
  // The first character opens the editor and reaches it through the queue; the rest go to the editor.
  Driver->Type(Grid, "Z");
  Driver->ProcessEvents(5);
  Driver->Type("eta");
  Driver->ProcessEvents(5);
  EXPECT_TRUE(Grid->EditorMode());
  EXPECT_EQ(Table->State(), dsEdit);
  Key(VK_RETURN);
  EXPECT_EQ(Table->FieldByName("name")->AsString(), "Zeta");
  Key(VK_DOWN);
  EXPECT_EQ(Table->State(), dsBrowse);
  EXPECT_EQ(SqlInt("select count(*) from gi_item where id = 3 and name = 'Zeta'"), 1);
  // A read-only column takes no typing: the characters do not open an editor nor change the record.
  Grid->Columns()->Items(1)->SetReadOnly(true);
  Table->Locate("id", Variant(4), TLocateOptions());
  Driver->Type(Grid, "Q");
  Driver->ProcessEvents(5);
  EXPECT_EQ(Table->State(), dsBrowse);
  Grid->Columns()->Items(1)->SetReadOnly(false);
  // Esc drops what was typed.
  const String Before = Table->FieldByName("name")->AsString();
  Driver->Type(Grid, "O");
  Driver->ProcessEvents(5);
  Driver->Type("mega");
  Key(VK_ESCAPE);
  Key(VK_ESCAPE);
  Table->Cancel();
  EXPECT_EQ(Table->FieldByName("name")->AsString(), Before);
  EXPECT_EQ(SqlInt("select count(*) from gi_item where name = 'Omega'"), 0);
}

}  // namespace

// ---- the mouse over titles and data: fitting, sizing and selecting ----------------------------------------------
namespace {
Integer TextAdvance(TFont* Font, const String& Text) { return QFontMetrics(Font->QtFont()).horizontalAdvance(Text); }

Integer TitleBandY(TCustomDBGridEh* Grid) { return Grid->CellRect(1, 0, false).Bottom - 3; }
}  // namespace

TEST_F(DBGridEhInputTest, DoubleClickOnATitleEdgeFitsTheColumnToItsTexts) {
  Grid->SetOptionsEh(Grid->OptionsEh() + TDBGridEhOptions{dghDblClickOptimizeColWidth});
  Integer DblClicks = 0;
  Grid->OnDblClick = [&](TObject*) { ++DblClicks; };
  Key(VK_DOWN);
  Key(VK_DOWN);
  TColumnEh* Name = Grid->Columns()->Items(1);
  Name->SetWidth(300);
  Driver->ProcessEvents(5);
  // The widest of the caption and every record's text, each with its 5-pixel margin (left aligned).
  Integer Expected = 5 + TextAdvance(Name->Title()->Font(), Name->Title()->Caption());
  for (const char* N : Names) Expected = std::max(Expected, 5 + TextAdvance(Name->Font(), N));
  const TRect R = Grid->CellRect(2, 0, false);
  Driver->DblClickAt(Grid, TPoint(R.Right, R.Top + R.Height() / 2));
  Driver->ProcessEvents(5);
  EXPECT_NEAR(Name->Width(), Expected, 1);
  EXPECT_LT(Name->Width(), 300);
  EXPECT_EQ(DblClicks, 0);
  // The record stays where it was.
  EXPECT_EQ(Id(), 3);
  // A double click inside a data cell is an ordinary double click.
  Driver->DblClickAt(Grid, RowPoint(Grid->TopDataOffset() + 1));
  Driver->ProcessEvents(5);
  EXPECT_EQ(DblClicks, 1);
  EXPECT_NEAR(Name->Width(), Expected, 1);
  // A right-aligned number column keeps 6 pixels; OptimizeWidth reads every record, also those below the view.
  TColumnEh* Qty = Grid->Columns()->Items(2);
  Integer QtyExpected = 5 + TextAdvance(Qty->Title()->Font(), Qty->Title()->Caption());
  for (int I = 1; I <= 60; ++I) QtyExpected = std::max(QtyExpected, 6 + TextAdvance(Qty->Font(), QString::number(I * 10)));
  Qty->OptimizeWidth();
  EXPECT_NEAR(Qty->Width(), QtyExpected, 1);
  // A cap in MaxWidth holds.
  Name->SetMaxWidth(30);
  Name->OptimizeWidth();
  EXPECT_EQ(Name->Width(), 30);
  // Still the record the double click in the data chose.
  EXPECT_EQ(Id(), 2);
}

TEST_F(DBGridEhInputTest, TracedSizingMovesTheColumnEdgeWithTheMouse) {
  TColumnEh* C = Grid->Columns()->Items(1);
  for (bool Trace : {false, true}) {
    SCOPED_TRACE(Trace ? "traced" : "on release");
    Grid->SetOptionsEh(Trace ? Grid->OptionsEh() + TDBGridEhOptions{dghTraceColSizing}
                             : Grid->OptionsEh() - TDBGridEhOptions{dghTraceColSizing});
    C->SetWidth(120);
    Driver->ProcessEvents(5);
    const TRect R = Grid->CellRect(2, 0, false);
    const TPoint Edge(R.Right, R.Top + R.Height() / 2);
    Driver->MouseDown(Grid, Edge);
    Driver->MouseMove(Grid, Edge + TPoint(40, 0), {ssLeft});
    Driver->ProcessEvents(2);
    EXPECT_NEAR(C->Width(), Trace ? 160 : 120, 1);
    Driver->MouseMove(Grid, Edge + TPoint(-30, 0), {ssLeft});
    Driver->ProcessEvents(2);
    EXPECT_NEAR(C->Width(), Trace ? 90 : 120, 1);
    Driver->MouseUp(Grid, Edge + TPoint(-30, 0));
    Driver->ProcessEvents(2);
    EXPECT_NEAR(C->Width(), 90, 1);
    EXPECT_EQ(Grid->GridState(), gsNormalEh);
  }
}

TEST_F(DBGridEhInputTest, FrozenColumnWiderThanTheClientSizesFromTheClientEdge) {
  Grid->SetFrozenCols(1);
  TColumnEh* C = Grid->Columns()->Items(0);
  C->SetWidth(Grid->ClientWidth() + 200);
  Driver->ProcessEvents(5);
  // The client ends at the vertical scroll bar.
  const Integer EdgeX = Grid->HorzAxis()->GridClientStop() - 1, Y = Grid->CellRect(1, 0, false).CenterPoint().Y;
  EXPECT_EQ(Grid->GetHitTestCursor(TPoint(EdgeX, Y)), crHSplit);
  EXPECT_NE(Grid->GetHitTestCursor(TPoint(EdgeX - 40, Y)), crHSplit);
  const Integer Left = Grid->CellRect(1, 0, false).Left;
  Driver->MouseDown(Grid, TPoint(EdgeX, Y));
  Driver->MouseMove(Grid, TPoint(EdgeX - 200, Y), {ssLeft});
  Driver->MouseUp(Grid, TPoint(EdgeX - 200, Y));
  Driver->ProcessEvents(5);
  // The column's right edge ends where the mouse was let go.
  EXPECT_NEAR(C->Width(), EdgeX - 200 + 1 - Left, 2);
  EXPECT_LT(C->Width(), Grid->ClientWidth());
}

TEST_F(DBGridEhInputTest, TitleBandAndDataDragsSelectColumnsAndRectangles) {
  Grid->SetOptions(Grid->Options() + TDBGridOptions{dgMultiSelect});
  Grid->SetOptionsEh(Grid->OptionsEh() + TDBGridEhOptions{dghClearSelection});
  Driver->ProcessEvents(5);
  TDBGridEhSelection* Sel = Grid->Selection();
  auto ColsListed = [&] {
    QStringList L;
    for (Integer I = 0; I < Sel->Columns()->Count(); ++I) L << QString::number(Sel->Columns()->Items(I)->Index());
    return L.join(",");
  };
  const Integer Band = TitleBandY(Grid);
  auto TitleX = [&](Integer DataCol) { return Grid->CellRect(DataCol + 1, 0, false).CenterPoint().X; };
  // Only the title's bottom band offers the column cursor.
  const TCursor ColCursor = Grid->GetHitTestCursor(TPoint(TitleX(0), Band));
  EXPECT_NE(ColCursor, TCursor(crDefault));
  EXPECT_NE(Grid->GetHitTestCursor(TPoint(TitleX(0), Grid->CellRect(1, 0, false).Top + 2)), ColCursor);
  // Press on the first column's band, drag over the third: three columns.
  Driver->MouseDown(Grid, TPoint(TitleX(0), Band));
  Driver->MouseMove(Grid, TPoint(TitleX(1), Band), {ssLeft});
  Driver->MouseMove(Grid, TPoint(TitleX(2), RowPoint(4).Y), {ssLeft});
  Driver->MouseUp(Grid, TPoint(TitleX(2), RowPoint(4).Y));
  Driver->ProcessEvents(2);
  EXPECT_EQ(Sel->SelectionType(), gstColumns);
  EXPECT_EQ(ColsListed(), "0,1,2");
  // Ctrl takes one out, a plain press starts again.
  Driver->ClickAt(Grid, TPoint(TitleX(1), Band), mbLeft, {ssCtrl});
  EXPECT_EQ(ColsListed(), "0,2");
  Driver->ClickAt(Grid, TPoint(TitleX(1), Band));
  EXPECT_EQ(ColsListed(), "1");
  Driver->ClickAt(Grid, TPoint(TitleX(2), Band), mbLeft, {ssShift});
  EXPECT_EQ(ColsListed(), "1,2");

  // A drag over the data spans a rectangle: columns 0..1 of the records 2..5.
  const Integer Top = Grid->TopDataOffset();
  Driver->MouseDown(Grid, TPoint(TitleX(0), RowPoint(Top + 1).Y));
  EXPECT_NE(Sel->SelectionType(), gstColumns);
  Driver->MouseMove(Grid, TPoint(TitleX(0) + 10, RowPoint(Top + 2).Y), {ssLeft});
  Driver->MouseMove(Grid, TPoint(TitleX(1), RowPoint(Top + 4).Y), {ssLeft});
  Driver->MouseUp(Grid, TPoint(TitleX(1), RowPoint(Top + 4).Y));
  Driver->ProcessEvents(5);
  ASSERT_EQ(Sel->SelectionType(), gstRectangle);
  EXPECT_EQ(Sel->Rect()->LeftCol(), 0);
  EXPECT_EQ(Sel->Rect()->RightCol(), 1);
  const TBookmark Here = Query->Bookmark();
  Query->SetBookmark(Sel->Rect()->TopRow());
  EXPECT_EQ(Id(), 2);
  Query->SetBookmark(Sel->Rect()->BottomRow());
  EXPECT_EQ(Id(), 5);
  Query->SetBookmark(Here);
  EXPECT_EQ(Id(), 5);
  EXPECT_TRUE(Grid->DataCellSelected(1, Query->Bookmark()));
  EXPECT_FALSE(Grid->DataCellSelected(2, Query->Bookmark()));
  EXPECT_TRUE(Driver->SavePng(Form, QDir::temp().filePath("kez_grid_rect_drag.png")));
  // Shift+click grows the rectangle to the third column of record 7.
  Driver->ClickAt(Grid, TPoint(TitleX(2), RowPoint(Top + 6).Y), mbLeft, {ssShift});
  ASSERT_EQ(Sel->SelectionType(), gstRectangle);
  EXPECT_EQ(Sel->Rect()->RightCol(), 2);
  Query->SetBookmark(Sel->Rect()->BottomRow());
  EXPECT_EQ(Id(), 7);
  // A plain click clears it.
  Driver->ClickAt(Grid, TPoint(TitleX(0), RowPoint(Top).Y));
  EXPECT_NE(Sel->SelectionType(), gstRectangle);
}

// A right click on a data cell clears the selection only as a plain click on a cell outside it, and only while
// the grid clears selections on clicks.
TEST_F(DBGridEhInputTest, RightClicksClearTheSelectionOnlyWhenPlainAndOutsideIt) {
  Grid->SetOptions(Grid->Options() + TDBGridOptions{dgMultiSelect});
  Grid->OnContextPopup = [](TObject*, const TPoint&, bool& Handled) { Handled = true; };
  TDBGridEhSelection* Sel = Grid->Selection();
  const Integer Top = Grid->TopDataOffset();
  auto Cell = [&](Integer DataCol, Integer GridRow) { return Grid->CellRect(DataCol + 1, GridRow, false).CenterPoint(); };
  struct TCase {
    bool ClearOption;
    TShiftState Shift;
    bool OnSelectedCell;
    bool Kept;
  };
  const TCase Cases[] = {{false, {}, false, true},
                         {true, {}, false, false},
                         {true, {}, true, true},
                         {true, {ssCtrl}, false, true}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "clear " << C.ClearOption << " ctrl " << C.Shift.Contains(ssCtrl) << " inside "
                                    << C.OnSelectedCell);
    if (C.ClearOption)
      Grid->SetOptionsEh(Grid->OptionsEh() + TDBGridEhOptions{dghClearSelection});
    else
      Grid->SetOptionsEh(Grid->OptionsEh() - TDBGridEhOptions{dghClearSelection});
    // Columns 0..1 of the records 2..4.
    Driver->ClickAt(Grid, Cell(0, Top + 1));
    Driver->ClickAt(Grid, Cell(1, Top + 3), mbLeft, {ssShift});
    ASSERT_EQ(Sel->SelectionType(), gstRectangle);
    Driver->ClickAt(Grid, C.OnSelectedCell ? Cell(0, Top + 2) : Cell(2, Top + 6), mbRight, C.Shift);
    Driver->ProcessEvents(2);
    EXPECT_EQ(Sel->SelectionType() == gstRectangle, C.Kept);
  }
}

TEST_F(DBGridEhInputTest, DraggingBelowTheDataScrollsAndGrowsTheRectangle) {
  Grid->SetOptions(Grid->Options() + TDBGridOptions{dgMultiSelect});
  Driver->ProcessEvents(5);
  const Integer Visible = Grid->VisibleDataRowCount();
  const Integer X = Grid->CellRect(2, 0, false).CenterPoint().X;
  Driver->MouseDown(Grid, TPoint(X, RowPoint(Grid->TopDataOffset()).Y));
  Driver->MouseMove(Grid, TPoint(X, RowPoint(Grid->TopDataOffset() + 1).Y), {ssLeft});
  // Held 40 pixels below the grid, the selection runs on record after record.
  Driver->MouseMove(Grid, TPoint(X, Grid->ClientHeight() + 40), {ssLeft});
  EXPECT_TRUE(Driver->WaitFor([&] { return Id() > Visible + 5; }));
  Driver->MouseUp(Grid, TPoint(X, Grid->ClientHeight() + 40));
  const Integer Reached = Id();
  Driver->ProcessEvents(20);
  // The release stops it.
  EXPECT_EQ(Id(), Reached);
  ASSERT_EQ(Grid->Selection()->SelectionType(), gstRectangle);
  Query->SetBookmark(Grid->Selection()->Rect()->BottomRow());
  EXPECT_EQ(Id(), Reached);
  Query->SetBookmark(Grid->Selection()->Rect()->TopRow());
  EXPECT_EQ(Id(), 1);
}

TEST_F(DBGridEhInputTest, RowHeightsFollowRowHeightRowLinesAndTheFittedText) {
  const Integer Top = Grid->TopDataOffset();
  const Integer RowLine = Grid->GridLineWidth();
  // A text line is the font's height with its leading.
  Grid->SetRowLines(1);
  Driver->ProcessEvents(5);
  const Integer Line = Grid->RowHeights(Top) - RowLine;
  const QFontMetrics FM(Grid->Font()->QtFont());
  EXPECT_GE(Line, FM.height());
  EXPECT_LE(Line, FM.lineSpacing() + 1);
  struct {
    Integer RowHeight, RowLines, Expected;
  } Cases[] = {{30, 0, 30 + RowLine}, {0, 3, 3 * Line + RowLine}, {4, 2, 4 + 2 * Line + RowLine}};
  for (const auto& C : Cases) {
    Grid->SetRowHeight(C.RowHeight);
    Grid->SetRowLines(C.RowLines);
    Driver->ProcessEvents(5);
    EXPECT_EQ(Grid->RowHeights(Top), C.Expected) << C.RowHeight << "/" << C.RowLines;
    EXPECT_EQ(Grid->RowHeights(Top + 3), C.Expected) << C.RowHeight << "/" << C.RowLines;
  }
  Grid->SetRowHeight(0);
  Grid->SetRowLines(0);
  Driver->ProcessEvents(5);
  const Integer Std = Grid->RowHeights(Top);
  // A fitted grid gives the record with the long wrapped text the lines it needs; the others keep one line.
  Conn->Execute("update gi_item set name = 'один два три четыре пять шесть' where id = 2");
  Query->Close();
  Query->Open();
  TColumnEh* Name = Grid->Columns()->Items(1);
  Name->SetWidth(60);
  Name->SetWordWrap(true);
  Grid->SetOptionsEh(Grid->OptionsEh() + TDBGridEhOptions{dghAutoFitRowHeight});
  Driver->ProcessEvents(5);
  EXPECT_EQ(Grid->RowHeights(Top), Std);
  EXPECT_GE(Grid->RowHeights(Top + 1), 4 * Line);
  EXPECT_EQ(Grid->RowHeights(Top + 2), Std);
  // The row keeps its height after the view scrolls over it.
  Key(VK_DOWN);
  EXPECT_GE(Grid->RowHeights(Top + 1), 4 * Line);
  // The event has the last word.
  Grid->OnGetRowHeight = [](TObject*, Integer& H) { H = 50; };
  Grid->UpdateAllDataRowHeights();
  EXPECT_EQ(Grid->RowHeights(Top), 50 + RowLine);
  EXPECT_EQ(Grid->RowHeights(Top + 1), 50 + RowLine);
  EXPECT_EQ(Grid->DataRowToRecNo(1), 2);
}

TEST_F(DBGridEhInputTest, DraggingOverRowsSelectsAndUnselectsTheRecordsPassed) {
  Grid->SetOptions(Grid->Options() + TDBGridOptions{dgMultiSelect, dgRowSelect});
  Grid->SetOptionsEh(Grid->OptionsEh() + TDBGridEhOptions{dghClearSelection});
  Driver->ProcessEvents(5);
  const Integer Top = Grid->TopDataOffset();
  Driver->MouseDown(Grid, RowPoint(Top + 1));
  Driver->MouseMove(Grid, RowPoint(Top + 3), {ssLeft});
  Driver->MouseMove(Grid, RowPoint(Top + 4), {ssLeft});
  EXPECT_EQ(SelectedIds(), (QList<Integer>{2, 3, 4, 5}));
  // Back towards the start unselects what the drag leaves.
  Driver->MouseMove(Grid, RowPoint(Top + 2), {ssLeft});
  Driver->MouseUp(Grid, RowPoint(Top + 2));
  EXPECT_EQ(SelectedIds(), (QList<Integer>{2, 3}));
  EXPECT_EQ(Id(), 3);
  // The indicator of a grid without row selection drags the same way.
  Grid->SetOptions(Grid->Options() - TDBGridOptions{dgRowSelect});
  Driver->ProcessEvents(5);
  const Integer IX = Grid->CellRect(0, Top, false).CenterPoint().X;
  EXPECT_NE(Grid->GetHitTestCursor(TPoint(IX, RowPoint(Top + 6).Y)), TCursor(crDefault));
  Driver->MouseDown(Grid, TPoint(IX, RowPoint(Top + 6).Y));
  Driver->MouseMove(Grid, TPoint(IX, RowPoint(Top + 8).Y), {ssLeft});
  Driver->MouseUp(Grid, TPoint(IX, RowPoint(Top + 8).Y));
  EXPECT_EQ(SelectedIds(), (QList<Integer>{7, 8, 9}));
}

TEST_F(DBGridEhInputTest, ColumnSelectionDraggedPastTheRightEdgeScrollsToTheLastColumn) {
  Grid->SetOptions(Grid->Options() + TDBGridOptions{dgMultiSelect});
  for (Integer I = 0; I < 3; ++I) Grid->Columns()->Items(I)->SetWidth(220);
  Driver->ProcessEvents(5);
  TDBGridEhSelectionCols* Cols = Grid->Selection()->Columns();
  const Integer Band = TitleBandY(Grid);
  const Integer Right = Grid->HorzAxis()->GridClientStop();
  Driver->MouseDown(Grid, TPoint(Grid->CellRect(1, 0, false).CenterPoint().X, Band));
  Driver->MouseMove(Grid, TPoint(Right + 30, Band), {ssLeft});
  EXPECT_TRUE(Driver->WaitFor([&] { return Cols->Count() == 3; }));
  Driver->MouseUp(Grid, TPoint(Right + 30, Band));
  ASSERT_EQ(Cols->Count(), 3);
  EXPECT_EQ(Cols->Items(2), Grid->Columns()->Items(2));
  // The view went along to the last column.
  EXPECT_GT(Grid->LeftPos(), 0);
  EXPECT_EQ(Grid->DBGridEhState(), dgsNormal);
}

TEST_F(DBGridEhInputTest, TitleFilterButtonIsNotPartOfTheColumnBand) {
  Grid->SetOptions(Grid->Options() + TDBGridOptions{dgMultiSelect});
  Grid->STFilter()->SetLocation(stflInTitleFilterEh);
  Grid->STFilter()->SetVisible(true);
  Driver->ProcessEvents(5);
  const TRect Title = Grid->CellRect(2, 0, false);
  const TRect B = Grid->TitleFilterButtonRect(1);
  ASSERT_FALSE(B.IsEmpty());
  // A point of the button low enough to lie in the title's bottom band.
  const TPoint OnButton(B.CenterPoint().X, B.Bottom - 2);
  ASSERT_GE(OnButton.Y, Title.Bottom - 7);
  const TPoint BesideButton(Title.Left + 10, OnButton.Y);
  const TCursor ColCursor = Grid->GetHitTestCursor(BesideButton);
  EXPECT_NE(ColCursor, TCursor(crDefault));
  EXPECT_NE(Grid->GetHitTestCursor(OnButton), ColCursor);
  // The press opens the filter list and selects no column.
  Driver->ClickAt(Grid, OnButton);
  Driver->ProcessEvents(5);
  EXPECT_TRUE(Grid->InTitleFilterListboxVisible());
  EXPECT_EQ(Grid->Selection()->Columns()->Count(), 0);
  Key(VK_ESCAPE);
  // Beside the button the band still selects the column.
  Driver->ClickAt(Grid, BesideButton);
  EXPECT_EQ(Grid->Selection()->Columns()->Count(), 1);
}

TEST_F(DBGridEhInputTest, AutomaticDragStartsOnlyFromTheSelection) {
  Grid->SetOptions(Grid->Options() + TDBGridOptions{dgMultiSelect, dgRowSelect});
  Grid->SetOptionsEh(Grid->OptionsEh() + TDBGridEhOptions{dghClearSelection});
  Grid->SetDragMode(dmAutomatic);
  Integer Starts = 0;
  Grid->OnStartDrag = [&](TObject*, TDragObject*&) { ++Starts; };
  Driver->ProcessEvents(5);
  const Integer Top = Grid->TopDataOffset();
  // Plain and Ctrl presses select as in a manual-drag grid: no drag from an unselected row.
  Driver->ClickAt(Grid, RowPoint(Top + 2));
  Driver->ClickAt(Grid, RowPoint(Top + 4), mbLeft, {ssCtrl});
  ASSERT_EQ(SelectedIds(), (QList<Integer>{3, 5}));
  EXPECT_EQ(Starts, 0);
  // A press on a selected row keeps the selection and the first move starts the drag.
  Driver->MouseDown(Grid, RowPoint(Top + 2));
  EXPECT_EQ(SelectedIds(), (QList<Integer>{3, 5}));
  Driver->MouseMove(Grid, RowPoint(Top + 6), {ssLeft});
  Driver->ProcessEvents(2);
  EXPECT_EQ(Starts, 1);
  EXPECT_TRUE(Grid->Dragging());
  Grid->EndDrag(false);
  Driver->MouseUp(Grid, RowPoint(Top + 6));
  Driver->ProcessEvents(2);
  EXPECT_FALSE(Grid->Dragging());
  EXPECT_EQ(SelectedIds(), (QList<Integer>{3, 5}));
  EXPECT_EQ(Grid->DragMode(), dmAutomatic);
  // Pressed and released without a move, the selection goes as after a plain press.
  Driver->MouseDown(Grid, RowPoint(Top + 4));
  Driver->MouseUp(Grid, RowPoint(Top + 4));
  Driver->ProcessEvents(2);
  EXPECT_EQ(Starts, 1);
  EXPECT_EQ(Grid->SelectedRows()->Count(), 0);
  EXPECT_EQ(Id(), 5);
}

TEST_F(DBGridEhInputTest, RightToLeftMirrorsClicksAndHorizontalKeys) {
  Grid->SetBiDiMode(bdRightToLeft);
  Driver->ProcessEvents(5);
  ASSERT_TRUE(Grid->UseRightToLeftAlignment());
  const Integer Top = Grid->TopDataOffset();
  const Integer Indicator = Grid->ColWidths(0) + Grid->GridLineWidth();
  // The indicator stands at the right edge and the first column to its left: a point 20 pixels left of the
  // indicator is in the first column, one 60 pixels into the next 120 is in the second.
  const Integer Y = RowPoint(Top + 3).Y;
  Driver->ClickAt(Grid, TPoint(Grid->ClientWidth() - Indicator - 20, Y));
  EXPECT_EQ(Grid->SelectedIndex(), 0);
  EXPECT_EQ(Id(), 4);
  Driver->ClickAt(Grid, TPoint(Grid->ClientWidth() - Indicator - Grid->ColWidths(1) - 60, Y));
  EXPECT_EQ(Grid->SelectedIndex(), 1);
  // Left goes on to the next column, Right back.
  Key(VK_LEFT);
  EXPECT_EQ(Grid->SelectedIndex(), 2);
  Key(VK_RIGHT);
  Key(VK_RIGHT);
  EXPECT_EQ(Grid->SelectedIndex(), 0);
  EXPECT_TRUE(Driver->SavePng(Form, QDir::temp().filePath("kez_grid_rtl.png")));
}

// Over an in-memory table every record is a grid row: the grid scrolls by rows of the table's view, reads the
// rows it paints without moving the table, and follows the table's row events without a reload.
TEST_F(DBGridEhInputTest, InMemoryTableRowsAreGridRows) {
  auto* Mem = new TMemTableEh(&Owner);
  Mem->FieldDefs()->Add("id", ftInteger);
  Mem->FieldDefs()->Add("name", ftString, 20);
  Mem->FieldDefs()->Add("qty", ftInteger);
  Mem->CreateDataSet();
  for (int I = 1; I <= 300; ++I) Mem->AppendRecord({Variant(I), Variant(QString("r%1").arg(I)), Variant(I * 10)});
  Mem->First();
  Source->SetDataSet(Mem);
  Driver->ProcessEvents(10);
  auto MemId = [&] { return Mem->FieldByName("id")->AsInteger(); };
  const Integer Top = Grid->TopDataOffset();
  ASSERT_TRUE(Grid->UseMemTableViewScroll());
  EXPECT_EQ(Grid->RowCount(), Top + 300);
  EXPECT_EQ(Grid->DataRowToRecNo(41), 42);
  // Keys move the table and the current row with it; the view follows.
  Key(VK_END, {ssCtrl});
  EXPECT_EQ(MemId(), 300);
  EXPECT_EQ(Grid->Row(), Top + 299);
  EXPECT_GT(Grid->TopRow(), Top);
  Key(VK_HOME, {ssCtrl});
  EXPECT_EQ(MemId(), 1);
  EXPECT_EQ(Grid->TopRow(), Top);
  const Integer Page = Grid->VisibleDataRowCount();
  ASSERT_GT(Page, 3);
  Key(VK_NEXT);
  EXPECT_EQ(MemId(), 1 + Page);
  EXPECT_EQ(Grid->Row(), Top + Page);
  // Painted rows are read in place: painting leaves the table where it stands.
  Grid->DrawnRows.clear();
  Grid->Invalidate();
  Driver->ProcessEvents(10);
  EXPECT_GE(Integer(Grid->DrawnRows.size()), Page);
  EXPECT_EQ(MemId(), 1 + Page);
  // A click on a row makes its record current.
  Key(VK_HOME, {ssCtrl});
  Driver->ClickAt(Grid, RowPoint(Top + 3));
  EXPECT_EQ(MemId(), 4);
  // The scroll bar scrolls the view, the record stays.
  Grid->VertScrollBarMessage(SB_LINEDOWN, 0);
  Grid->VertScrollBarMessage(SB_LINEDOWN, 0);
  Driver->ProcessEvents(5);
  EXPECT_EQ(Grid->TopRow(), Top + 2);
  EXPECT_EQ(MemId(), 4);
  EXPECT_TRUE(Driver->SavePng(Form, QDir::temp().filePath("kez_grid_view_scroll.png")));

  // Row events: an inserted record adds its row, a deleted one takes its row away.
  Mem->Insert();
  Mem->FieldByName("id")->SetAsInteger(1000);
  Mem->Post();
  Driver->ProcessEvents(5);
  EXPECT_EQ(Grid->RowCount(), Top + 301);
  EXPECT_EQ(Grid->Row() - Top, Mem->RecNo() - 1);
  Mem->Delete();
  Driver->ProcessEvents(5);
  EXPECT_EQ(Grid->RowCount(), Top + 300);
  EXPECT_EQ(Grid->Row() - Top, Mem->RecNo() - 1);

  // The view keeps its place over a re-sort: the record and its distance from the top row.
  Mem->Locate("id", Variant(150), TLocateOptions());
  Driver->ProcessEvents(5);
  Key(VK_DOWN);
  Key(VK_DOWN);
  ASSERT_EQ(MemId(), 152);
  const Integer Offset = Grid->Row() - Grid->TopRow();
  Grid->SaveBookmark();
  Mem->SetSortOrder("id DESC");
  Driver->ProcessEvents(5);
  Grid->RestoreBookmark();
  Driver->ProcessEvents(5);
  EXPECT_EQ(MemId(), 152);
  EXPECT_EQ(Grid->Row() - Top, 300 - 152);
  EXPECT_EQ(Grid->Row() - Grid->TopRow(), Offset);
  Grid->SaveVertPos("id");
  Mem->SetSortOrder("id");
  Driver->ProcessEvents(5);
  Grid->RestoreVertPos("id");
  Driver->ProcessEvents(5);
  EXPECT_EQ(MemId(), 152);
  EXPECT_EQ(Grid->Row() - Grid->TopRow(), Offset);
  Grid->CenterCurRowInView();
  EXPECT_EQ(Grid->Row() - Grid->TopRow(), Grid->VisibleDataRowCount() / 2);
  EXPECT_EQ(MemId(), 152);
}

TEST_F(DBGridEhInputTest, IndicatorTitleMenuOffersColumnsAndEditCommands) {
  Grid->SetOptions(Grid->Options() + TDBGridOptions{dgMultiSelect});
  Grid->SetEditActions(TGridEditActionsEh{geaCopyEh, geaSelectAllEh});
  Grid->IndicatorTitle()->SetTitleButton(true);
  Driver->ProcessEvents(5);
  const TPoint Corner = Grid->CellRect(0, 0, false).CenterPoint();
  // The captions (and enabled states) of the menu the press on the indicator title pops up.
  QStringList Seen;
  TPopupMenu* Shown = nullptr;
  auto WatchMenu = [&] {
    Driver->WhileModal([&] {
      auto* M = static_cast<TPopupMenu*>(Screen->FindComponent("DBGridEhIndicatorTitlePopupMenu"));
      if (!M || !M->IsOpen()) return;
      Shown = M;
      for (Integer I = 0; I < M->Items()->Count(); ++I)
        Seen << M->Items()->Items(I)->Caption() + (M->Items()->Items(I)->Enabled() ? "" : " (off)");
      M->CloseMenu();
    });
  };
  WatchMenu();
  Driver->ClickAt(Grid, Corner);
  Driver->ProcessEvents(5);
  ASSERT_NE(Shown, nullptr);
  EXPECT_EQ(Seen, (QStringList{"Видимые столбцы", "Вырезать (off)", "Копировать", "Вставить (off)", "Удалить (off)",
                               "Выбрать все"}));
  EXPECT_FALSE(Grid->IndicatorTitle()->Down());
  // One checked item per column; a click hides or shows the column, but the last visible column stays.
  TMenuItem* Columns = Shown->Items()->Items(0);
  ASSERT_EQ(Columns->Count(), 3);
  EXPECT_EQ(Columns->Items(1)->Caption(), "name");
  for (Integer I = 0; I < 3; ++I) EXPECT_TRUE(Columns->Items(I)->Checked());
  Columns->Items(1)->Click();
  EXPECT_FALSE(Grid->Columns()->Items(1)->Visible());
  EXPECT_FALSE(Columns->Items(1)->Checked());
  Columns->Items(0)->Click();
  Columns->Items(2)->Click();
  EXPECT_TRUE(Grid->Columns()->Items(2)->Visible());
  EXPECT_EQ(Grid->VisibleColumns()->Count(), 1);
  Columns->Items(0)->Click();
  Columns->Items(1)->Click();
  EXPECT_EQ(Grid->VisibleColumns()->Count(), 3);
  // A command item acts on its grid.
  Shown->Items()->Items(5)->Click();
  EXPECT_EQ(Grid->Selection()->SelectionType(), gstAll);
  // Left out of the centre's set, an item is not offered.
  Grid->ActualCenter()->SetIndicatorTitleMenus(TDBGridEhStyleIndicatorTitleMenusEh{itmCopy});
  auto Back = ScopeGuard([&] { Grid->ActualCenter()->SetIndicatorTitleMenus({itmVisibleColumnsEh, itmCut, itmCopy, itmPaste, itmDelete, itmSelectAll}); });
  Seen.clear();
  WatchMenu();
  Driver->ClickAt(Grid, Corner);
  Driver->ProcessEvents(5);
  EXPECT_EQ(Seen, QStringList{"Копировать"});
  // Without the title button the press selects everything, and the next one clears the selection.
  Grid->IndicatorTitle()->SetTitleButton(false);
  Grid->Selection()->Clear();
  Driver->ClickAt(Grid, Corner);
  EXPECT_EQ(Grid->Selection()->SelectionType(), gstAll);
  Driver->ClickAt(Grid, Corner);
  EXPECT_EQ(Grid->Selection()->SelectionType(), gstNon);
}
