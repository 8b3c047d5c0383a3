// The data grid over a data set (navigation, selection, drawing, titles) and the data-aware edit, label
// and lookup combo box.
#include <QImage>
#include <QWidget>

#include "framework/controls/DBCtrls.h"
#include "framework/controls/DBGrids.h"
#include "tests/common/TestDataSet.h"
#include "tests/framework/stdctrls/StdFixture.h"

namespace {
const char* const Names[] = {"Первый",       "Второй",      "Третий",        "Четвёртый",     "Пятый",
                             "Шестой",       "Седьмой",     "Восьмой",       "Девятый",       "Десятый",
                             "Одиннадцатый", "Двенадцатый", "Тринадцатый",   "Четырнадцатый", "Пятнадцатый",
                             "Шестнадцатый", "Семнадцатый", "Восемнадцатый", "Девятнадцатый", "Двадцатый"};

class DBControlsTest : public StdCtrlsFixture {
 protected:
  void SetUp() override {
    StdCtrlsFixture::SetUp();
    Data = new TTestDataSet(Form);
    Data->FieldDefs()->Add(QStringLiteral("id"), ftInteger);
    Data->FieldDefs()->Add(QStringLiteral("s_caption"), ftString, 30);
    for (int i = 0; i < 20; ++i) Data->AddRow({i + 1, String::fromUtf8(Names[i])});
    Data->Open();
    Source = new TDataSource(Form);
    Source->SetDataSet(Data);
  }
  TDBGrid* NewGrid() {
    auto* g = Add<TDBGrid>(Form, Bounds(10, 10, 300, 200));
    g->SetDataSource(Source);
    return g;
  }
  // The data row (from 0) a record is shown on.
  TRect RowRect(TDBGrid* G, Integer DataRow, Integer Col = 1) { return G->CellRect(Col, DataRow + 1); }
  TTestDataSet* Data = nullptr;
  TDataSource* Source = nullptr;
};

TEST_F(DBControlsTest, GridColumnsFollowTheFieldsAndTitlesClick) {
  auto* g = NewGrid();
  ASSERT_EQ(g->Columns()->Count(), 2);
  EXPECT_EQ(g->Columns()->State(), csDefault);
  EXPECT_EQ(g->Columns()->Items(1)->Title()->Caption(), QStringLiteral("s_caption"));
  Data->FieldByName(QStringLiteral("s_caption"))->SetDisplayLabel(QStringLiteral("Название"));
  EXPECT_EQ(g->Columns()->Items(1)->Title()->Caption(), QStringLiteral("Название"));
  // Columns of the program stay when the data set changes.
  TColumn* only = g->Columns()->Add();
  only->SetFieldName(QStringLiteral("s_caption"));
  only->Title()->SetAlignment(taCenter);
  delete g->Columns()->Items(0);
  delete g->Columns()->Items(0);
  EXPECT_EQ(g->Columns()->State(), csCustomized);
  Data->Close();
  Data->Open();
  EXPECT_EQ(g->Columns()->Count(), 1);
  EXPECT_EQ(g->Columns()->Items(0)->Field(), Data->FieldByName(QStringLiteral("s_caption")));

  QStringList log;
  g->OnTitleClick = [&](TColumn* C) { log << "title " + C->FieldName(); };
  g->OnCellClick = [&](TColumn* C) { log << QStringLiteral("cell %1 %2").arg(C->FieldName()).arg(Data->RecNo()); };
  ShowForm();
  const TRect t = g->CellRect(1, 0);
  Driver->ClickAt(g, TPoint(t.Left + 5, t.Top + 3));
  const TRect c = RowRect(g, 2);
  Driver->ClickAt(g, TPoint(c.Left + 5, c.Top + 3));
  EXPECT_EQ(log, (QStringList{"title s_caption", "cell s_caption 3"}));
}

TEST_F(DBControlsTest, GridKeysAndWheelMoveTheDataSet) {
  auto* g = NewGrid();
  ShowForm();
  Driver->Focus(g);
  const Integer visible = g->VisibleRowCount();
  ASSERT_GT(visible, 3);
  ASSERT_LT(visible, 20);
  EXPECT_EQ(g->DataLink()->BufferCount(), visible);
  EXPECT_EQ(g->RowCount(), 1 + visible);
  struct TCase {
    Word Key;
    TShiftState Shift;
    Integer RecNo;
  } cases[] = {
      {VK_DOWN, {}, 2},
      {VK_NEXT, {}, 2 + visible},
      {VK_UP, {}, 1 + visible},
      {VK_END, TShiftState{ssCtrl}, 20},
      {VK_PRIOR, {}, 20 - visible},
      {VK_HOME, TShiftState{ssCtrl}, 1},
  };
  for (const auto& c : cases) {
    Driver->KeyClick(c.Key, c.Shift);
    EXPECT_EQ(Data->RecNo(), c.RecNo) << c.Key;
    // The current row of the grid is the data set's active record.
    EXPECT_EQ(g->Row(), 1 + g->DataLink()->ActiveRecord());
  }
  Driver->Wheel(g, -120);
  EXPECT_EQ(Data->RecNo(), 2);
  Driver->KeyClick(VK_RIGHT);
  EXPECT_EQ(g->SelectedIndex(), 1);
  EXPECT_EQ(g->SelectedField(), Data->FieldByName(QStringLiteral("s_caption")));
  // The last record stays last: no new record without editing.
  g->SetOptions(g->Options() >> dgEditing);
  Driver->KeyClick(VK_END, TShiftState{ssCtrl});
  Driver->KeyClick(VK_DOWN);
  EXPECT_EQ(Data->RecordCount(), 20);
  EXPECT_EQ(Data->State(), dsBrowse);
}

TEST_F(DBControlsTest, RowSelectAndMultiSelectKeepTheSelectedRecords) {
  auto* g = NewGrid();
  g->SetOptions(TDBGridOptions{dgTitles, dgIndicator, dgColLines, dgRowLines, dgTabs, dgRowSelect,
                               dgAlwaysShowSelection, dgMultiSelect});
  ShowForm();
  auto click = [&](Integer Row, TShiftState Shift = TShiftState()) {
    const TRect r = RowRect(g, Row);
    Driver->ClickAt(g, TPoint(r.Left + 3, r.Top + 3), mbLeft, Shift);
  };
  auto selectedIds = [&] {
    QStringList ids;
    const TBookmark here = Data->GetBookmark();
    for (Integer i = 0; i < g->SelectedRows()->Count(); ++i) {
      Data->GotoBookmark(g->SelectedRows()->Items(i));
      ids << Data->FieldByName(QStringLiteral("id"))->AsString();
    }
    Data->GotoBookmark(here);
    return ids.join(',');
  };
  click(1);
  click(3, TShiftState{ssCtrl});
  click(1, TShiftState{ssCtrl});
  EXPECT_EQ(selectedIds(), QStringLiteral("2,4"));
  // Shift extends from the anchor, a plain click starts over.
  click(5, TShiftState{ssShift});
  EXPECT_EQ(g->Row(), 6) << "the clicked record stays under the mouse";
  EXPECT_EQ(selectedIds(), QStringLiteral("2,3,4,5,6"));
  Driver->KeyClick(VK_DOWN, TShiftState{ssShift});
  EXPECT_EQ(selectedIds(), QStringLiteral("2,3,4,5,6,7"));
  // Going through the bookmarks above scrolled the rows (a bookmark's record comes to the middle), so the
  // first row shows whichever record is there now.
  click(0);
  const String current = Data->FieldByName(QStringLiteral("id"))->AsString();
  EXPECT_EQ(selectedIds(), String());
  Driver->KeyClick(VK_SPACE, TShiftState{ssCtrl});
  EXPECT_TRUE(g->SelectedRows()->CurrentRowSelected());
  EXPECT_EQ(selectedIds(), current);
  // Whole rows are the selection: every cell of the current row is drawn selected.
  TGridDrawState st;
  g->OnDrawColumnCell = [&](TObject*, const TRect&, Integer DataCol, TColumn*, TGridDrawState S) {
    if (DataCol == 1 && Data->FieldByName(QStringLiteral("id"))->AsString() == current) st = S;
  };
  g->Invalidate();
  g->Repaint();
  EXPECT_TRUE(st.Contains(gdSelected));
  // Selected records deleted; the list empties.
  g->SelectedRows()->Delete();
  EXPECT_EQ(Data->RecordCount(), 19);
  EXPECT_EQ(g->SelectedRows()->Count(), 0);
}

TEST_F(DBControlsTest, DrawColumnCellColoursRowsThroughTheCanvas) {
  auto* g = NewGrid();
  g->SetOptions(g->Options() << dgRowSelect);
  g->OnDrawColumnCell = [&](TObject*, const TRect& Rect, Integer DataCol, TColumn* Column, TGridDrawState State) {
    const bool even = Column->Grid()->DataLink()->DataSet()->FieldByName(QStringLiteral("id"))->AsInteger() % 2 == 0;
    if (even && !State.Contains(gdSelected)) g->Canvas()->Brush()->SetColor(clLime);
    g->DefaultDrawColumnCell(Rect, DataCol, Column, State);
  };
  ShowForm();
  Driver->Focus(g);
  const QImage img = g->Widget()->grab().toImage();
  auto at = [&](Integer Row) {
    const TRect r = RowRect(g, Row, 2);
    return img.pixel(r.Right - 3, r.Top + 3) & 0xFFFFFF;
  };
  EXPECT_EQ(at(1), 0x00FF00u);  // id 2
  EXPECT_NE(at(2), 0x00FF00u);  // id 3
  EXPECT_NE(at(0), 0x00FF00u);  // the selected current row keeps its highlight
}

TEST_F(DBControlsTest, LookupComboBoxKeyValueRoundTrip) {
  auto* lookup = Add<TDBLookupComboBox>(Form, Bounds(10, 10, 200, 25));
  lookup->SetListSource(Source);
  lookup->SetKeyField(QStringLiteral("id"));
  lookup->SetListField(QStringLiteral("s_caption"));
  EXPECT_TRUE(lookup->KeyValue().IsNull());
  EXPECT_EQ(lookup->ListCount(), 20);
  // A pure picker: the key shows its record, a choice gives its key.
  lookup->SetKeyValue(3);
  EXPECT_EQ(lookup->Text(), QStringLiteral("Третий"));
  lookup->SetKeyValue(99);
  EXPECT_EQ(lookup->Text(), String());
  int clicks = 0;
  lookup->OnClick = [&](TObject*) { ++clicks; };
  ShowForm();
  Driver->ChooseItem(lookup, QStringLiteral("Пятый"));
  EXPECT_EQ(lookup->KeyValue().AsInteger(), 5);
  EXPECT_EQ(clicks, 1);
  // What a dialog's wheel handler does: a key-down sent to the lookup steps it.
  lookup->Perform(WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(lookup->KeyValue().AsInteger(), 6);
  lookup->Perform(WM_KEYDOWN, VK_UP, 0);
  EXPECT_EQ(lookup->KeyValue().AsInteger(), 5);
  EXPECT_EQ(clicks, 3);
  EXPECT_EQ(Data->RecNo(), 1);  // the list's data set does not move

  // Bound to a field: the record's key shows, a choice writes the field.
  auto* master = new TTestDataSet(Form);
  master->FieldDefs()->Add(QStringLiteral("n"), ftInteger);
  master->FieldDefs()->Add(QStringLiteral("worker_id"), ftInteger);
  master->AddRow({1, 2});
  master->AddRow({2, 7});
  master->Open();
  auto* ms = new TDataSource(Form);
  ms->SetDataSet(master);
  lookup->SetDataSource(ms);
  lookup->SetDataField(QStringLiteral("worker_id"));
  EXPECT_EQ(lookup->Text(), QStringLiteral("Второй"));
  master->Next();
  EXPECT_EQ(lookup->KeyValue().AsInteger(), 7);
  Driver->ChooseItem(lookup, QStringLiteral("Десятый"));
  EXPECT_EQ(master->State(), dsEdit);
  master->Post();
  EXPECT_EQ(master->FieldByName(QStringLiteral("worker_id"))->AsInteger(), 10);
  // Changes of the list's data set reach the list.
  Data->Last();
  Data->Delete();
  EXPECT_EQ(lookup->ListCount(), 19);
}

TEST_F(DBControlsTest, AFieldFocusedByTheProgramSelectsItsGridColumn) {
  // What a check before posting does when it names the wrong field: the grid takes the focus on that field's
  // column. Indexes outside the columns name no field.
  auto* g = NewGrid();
  auto* other = Add<TEdit>(Form, Bounds(10, 220, 80, 21));
  ShowForm();
  Driver->Focus(other);
  Data->FieldByName(QStringLiteral("s_caption"))->FocusControl();
  EXPECT_TRUE(g->Focused());
  EXPECT_EQ(g->SelectedField(), Data->FieldByName(QStringLiteral("s_caption")));
  Data->FieldByName(QStringLiteral("id"))->FocusControl();
  EXPECT_EQ(g->SelectedIndex(), 0);
  const std::pair<Integer, bool> Indexes[] = {{-1, false}, {0, true}, {1, true}, {2, false}};
  for (const auto& [Index, Valid] : Indexes) EXPECT_EQ(g->ValidFieldIndex(Index), Valid) << Index;
}

TEST_F(DBControlsTest, LookupComboBoxKeysReachTheProgramsHandlerFirst) {
  // A form's key handler sees the lookup's keys before it steps, and may swallow one.
  auto* lookup = Add<TDBLookupComboBox>(Form, Bounds(10, 10, 200, 25));
  lookup->SetListSource(Source);
  lookup->SetKeyField(QStringLiteral("id"));
  lookup->SetListField(QStringLiteral("s_caption"));
  lookup->SetKeyValue(3);
  QList<Word> seen;
  lookup->OnKeyDown = [&](TObject*, Word& Key, TShiftState) {
    seen << Key;
    if (Key == VK_UP) Key = 0;
  };
  ShowForm();
  Driver->Focus(lookup);
  Driver->KeyClick(VK_DOWN);
  EXPECT_EQ(lookup->KeyValue().AsInteger(), 4);
  Driver->KeyClick(VK_UP);
  EXPECT_EQ(lookup->KeyValue().AsInteger(), 4);
  EXPECT_EQ(seen, (QList<Word>{VK_DOWN, VK_UP}));
}

TEST_F(DBControlsTest, EditAndTextShowAndWriteTheirField) {
  auto* e = Add<TDBEdit>(Form, Bounds(10, 10, 150, 21));
  auto* other = Add<TEdit>(Form, Bounds(10, 40, 150, 21));
  auto* t = Add<TDBText>(Form, Bounds(10, 70, 150, 17));
  e->SetDataSource(Source);
  e->SetDataField(QStringLiteral("s_caption"));
  t->SetDataSource(Source);
  t->SetDataField(QStringLiteral("id"));
  EXPECT_EQ(e->Text(), QStringLiteral("Первый"));
  EXPECT_EQ(e->MaxLength(), 30);
  ShowForm();
  Driver->Focus(e);
  e->SelectAll();
  Driver->Type(QStringLiteral("Иной"));
  EXPECT_EQ(Data->State(), dsEdit);
  Driver->Focus(other);
  EXPECT_EQ(Data->FieldByName(QStringLiteral("s_caption"))->AsString(), QStringLiteral("Иной"));
  Data->Post();
  Data->Next();
  EXPECT_EQ(e->Text(), QStringLiteral("Второй"));
  // Escape in the edit brings the field's value back.
  Driver->Focus(e);
  Driver->Type(QStringLiteral("x"));
  Driver->KeyClick(VK_ESCAPE);
  EXPECT_EQ(e->Text(), QStringLiteral("Второй"));
  Data->Cancel();
  // A read-only data link refuses typing.
  e->SetReadOnly(true);
  Driver->Type(QStringLiteral("y"));
  EXPECT_EQ(e->Text(), QStringLiteral("Второй"));
}
}  // namespace
