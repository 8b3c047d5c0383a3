// The data grid's cell editor over a PostgreSQL table and an in-memory table, driven through the framework's
// input path: typed text reaching the server as data, Escape, the edit style each column gets, the pick list,
// data list, calendar and calculator drop-downs, completion in a lookup, edit buttons, the MRU list, and a
// drop-down whose accepting write fails.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <QWidget>
#include <memory>

#include "framework/ado/ADODB.h"
#include "framework/controls/Forms.h"
#include "grid/dbgrid/DBGridEh.h"
#include "grid/engine/ListboxEh.h"
#include "grid/lookup/DBLookupGridsEh.h"
#include "grid/memtable/MemTableEh.h"
#include "tests/common/TestEnv.h"
#include "tests/grid/GridFormTest.h"
#include "tests/support/TestDriver.h"

namespace {

class InplaceEditTest : public TGridFormTest<> {
 protected:
  void SetUp() override {
    REQUIRE_TEST_DB();
    Conn = TestDb::Connect(&Owner);
    Conn->Execute(
        "create temp table ie_part (id integer primary key, name varchar(40), qty numeric(12,2), made date, "
        "kind varchar(10), unit_id integer)");
    Conn->Execute(
        "insert into ie_part values (1, 'Болт', 5, '2026-03-10', 'Болт', 2), (2, 'Гайка', 7, '2026-03-11', "
        "'Гайка', 3), (3, 'Шайба', 9, null, null, null)");
    Conn->Execute("create temp table ie_unit (id integer primary key, caption varchar(20))");
    Conn->Execute("insert into ie_unit values (1, 'Abc'), (2, 'кг'), (3, 'шт')");
    Parts = TestDb::OpenTable(&Owner, Conn, "ie_part");
    Units = TestDb::OpenQuery(&Owner, Conn, "select id, caption from ie_unit order by id");
    Source = TestDb::NewSource(&Owner, Parts);
    MakeGridForm(640, 300, {"id", "name", "qty", "made", "kind", "unit_id"}, 95);
    TDBLookupDataEh* LP = Grid->Columns()->Items(5)->LookupParams();
    LP->SetLookupDataSet(Units);
    LP->SetKeyFieldNames("unit_id");
    LP->SetLookupKeyFieldNames("id");
    LP->SetLookupDisplayFieldName("caption");
    Form->Show();
    Grid->SetDataSource(Source);
    Driver->ProcessEvents(20);
    FocusGrid();
  }
  TDBAxisGridInplaceEdit* Editor() { return dynamic_cast<TDBAxisGridInplaceEdit*>(Grid->InplaceEditor()); }
  // Puts the editor on a column of the current record.
  void EditColumn(Integer DataCol) {
    Grid->SetSelectedIndex(DataCol);
    Grid->ShowEditor();
    Driver->ProcessEvents(2);
    ASSERT_NE(Editor(), nullptr);
    ASSERT_TRUE(Editor()->Visible());
  }
  // Keys go to the window that has the keyboard focus (the grid, its editor, or a pop-up that takes it).
  TWinControl* Focused() {
    TWinControl* C = FindControl(GetFocus());
    return C ? C : Grid;
  }
  void Key(Word VK, TShiftState Shift = TShiftState()) {
    Driver->KeyClick(Focused(), VK, Shift);
    Driver->ProcessEvents(2);
  }
  void Type(const String& Text) {
    Driver->Type(Focused(), Text);
    Driver->ProcessEvents(2);
  }
  String Sql(const String& Text) {
    TADOQuery Q(nullptr);
    Q.SetConnection(Conn);
    Q.SQL()->SetText(Text);
    Q.Open();
    return Q.IsEmpty() ? String("<none>") : Q.Fields()->Fields(0)->AsString();
  }
  // A picture of the form with the open pop-up drawn where it stands on the screen.
  void SaveWithPopup(TWinControl* Popup, const String& Name) {
    QImage Img = Form->Widget()->grab().toImage();
    const TPoint FormOrigin = Form->ClientToScreen(TPoint(0, 0));
    const TPoint PopupOrigin = Popup->ClientToScreen(TPoint(0, 0));
    QPainter P(&Img);
    P.drawImage(PopupOrigin.X - FormOrigin.X, PopupOrigin.Y - FormOrigin.Y, Popup->Widget()->grab().toImage());
    P.end();
    EXPECT_TRUE(Img.save(QDir::temp().filePath(Name)));
  }

  TADOTable* Parts = nullptr;
  TADOQuery* Units = nullptr;
};

// A user types straight onto a cell that shows no editor: the first key opens the editor and is its first
// character.
TEST_F(InplaceEditTest, TextTypedOntoACellWithoutAnEditorKeepsItsFirstKey) {
  Grid->SetSelectedIndex(1);
  Grid->SetFocus();
  Driver->ProcessEvents(2);
  ASSERT_TRUE(Editor() == nullptr || !Editor()->Visible());
  Type("Болт М8");
  ASSERT_NE(Editor(), nullptr);
  EXPECT_EQ(Editor()->Text(), "Болт М8");
  Key(VK_DOWN);
  EXPECT_EQ(Sql("select name from ie_part where id = 1"), "Болт М8");
}

TEST_F(InplaceEditTest, TypedTextPostsAsDataAndEscapeRestores) {
  const String Hostile = "O'Brien\"; drop table ie_part; --";
  EditColumn(1);
  Type(Hostile);
  EXPECT_EQ(Editor()->Text(), Hostile);
  Key(VK_DOWN);
  EXPECT_EQ(Sql("select name from ie_part where id = 1"), Hostile);
  EXPECT_EQ(Sql("select count(*) from ie_part"), "3");
  // Escape gives the record back as it was, in the cell and on the server.
  EditColumn(1);
  Type("zzz");
  Key(VK_ESCAPE);
  EXPECT_EQ(Parts->FieldByName("name")->AsString(), "Гайка");
  Grid->ShowEditor();
  EXPECT_EQ(Editor()->Text(), "Гайка");
  Key(VK_DOWN);
  EXPECT_EQ(Sql("select name from ie_part where id = 2"), "Гайка");
}

// With the editor always shown, Right or End move the caret inside the text and go to the grid only from the
// text's end: Right to the next column, End to the last.
TEST_F(InplaceEditTest, AlwaysShownEditorLeavesTheCellFromTheEndOfTheText) {
  Grid->SetOptions(Grid->Options() + TDBGridOptions{dgAlwaysShowEditor});
  for (const Word K : {Word(VK_RIGHT), Word(VK_END)}) {
    SCOPED_TRACE(K);
    EditColumn(1);
    Type("Винт");
    Key(VK_LEFT);
    Key(K);
    EXPECT_EQ(Grid->SelectedIndex(), 1);
    Key(K);
    EXPECT_EQ(Grid->SelectedIndex(), K == VK_RIGHT ? 2 : Grid->Columns()->Count() - 1);
    Key(VK_ESCAPE);
  }
  EXPECT_EQ(Parts->FieldByName("name")->AsString(), "Болт");
}

TEST_F(InplaceEditTest, EditStyleFollowsTheColumnAndItsField) {
  TMemTableEh* T = new TMemTableEh(&Owner);
  T->FieldDefs()->Add("d", ftDate);
  T->FieldDefs()->Add("t", ftTime);
  T->FieldDefs()->Add("n", ftFloat);
  T->FieldDefs()->Add("s", ftWideString, 20);
  T->CreateDataSet();
  T->Append();
  T->FieldByName("s")->SetAsString("a");
  T->Post();
  auto* S = new TDataSource(&Owner);
  S->SetDataSet(T);
  Grid->Columns()->Clear();
  for (const char* F : {"d", "t", "n", "s"}) Grid->Columns()->Add()->SetFieldName(F);
  Grid->SetDataSource(S);
  Driver->ProcessEvents(5);
  struct TCase {
    Integer Col;
    TCellButtonStyleEh Style;
    const char* PickList;
    TEditStyle Expected;
    bool Calculator;
  };
  const TCase Cases[] = {
      {0, cbsAuto, "", esDateCalendar, false},       {1, cbsAuto, "", esSimple, false},
      {1, cbsAltDropDown, "", esAltCalendar, false}, {2, cbsDropDown, "", esDropDown, true},
      {2, cbsAltDropDown, "", esAltDropDown, true},  {3, cbsEllipsis, "", esEllipsis, false},
      {3, cbsUpDown, "", esUpDown, false},           {3, cbsAuto, "a\nb", esPickList, false},
      {3, cbsNone, "a\nb", esSimple, false},
  };
  Integer N = 0;
  for (const TCase& C : Cases) {
    TColumnEh* Col = Grid->Columns()->Items(C.Col);
    Col->SetButtonStyle(C.Style);
    Col->PickList()->SetText(C.PickList);
    Grid->SetSelectedIndex(C.Col == 0 ? 1 : 0);
    EditColumn(C.Col);
    EXPECT_EQ(Editor()->EditStyle(), C.Expected) << "case " << N;
    EXPECT_EQ(Editor()->IsCalculatorStyle(), C.Calculator) << "case " << N;
    EXPECT_EQ(Editor()->ActiveList() != nullptr,
              C.Calculator || C.Expected == esPickList || C.Expected == esDateCalendar || C.Expected == esAltCalendar)
        << "case " << N;
    Key(VK_ESCAPE);
    ++N;
  }
}

TEST_F(InplaceEditTest, PickListOpensAcceptsCancelsAndShowsOnlyKeyedItems) {
  TColumnEh* Kind = Grid->Columns()->Items(4);
  Kind->PickList()->SetText("Болт\nГайка\nШайба");
  EditColumn(4);
  ASSERT_EQ(Editor()->EditStyle(), esPickList);
  Key(VK_DOWN, TShiftState{ssAlt});
  ASSERT_TRUE(Editor()->ListVisible());
  ASSERT_NE(Editor()->PickList(), nullptr);
  EXPECT_EQ(Editor()->PickList()->Items()->Count(), 3);
  EXPECT_EQ(Editor()->PickList()->ItemIndex(), 0);
  SaveWithPopup(Editor()->PickList(), "kez_inplace_picklist.png");
  Key(VK_DOWN);
  EXPECT_EQ(Editor()->Text(), "Гайка");
  Key(VK_RETURN);
  EXPECT_FALSE(Editor()->ListVisible());
  EXPECT_EQ(Parts->FieldByName("kind")->AsString(), "Гайка");
  Key(VK_DOWN);
  EXPECT_EQ(Sql("select kind from ie_part where id = 1"), "Гайка");
  // Escape takes the list's choice back.
  EditColumn(4);
  Key(VK_DOWN, TShiftState{ssAlt});
  Key(VK_DOWN);
  EXPECT_EQ(Editor()->Text(), "Шайба");
  Key(VK_ESCAPE);
  EXPECT_FALSE(Editor()->ListVisible());
  EXPECT_EQ(Editor()->Text(), "Гайка");
  // Five entries but three keys: three items.
  Kind->PickList()->SetText("a\nb\nc\nd\ne");
  Kind->KeyList()->SetText("A\nB\nC");
  Key(VK_ESCAPE);
  EditColumn(4);
  Key(VK_DOWN, TShiftState{ssAlt});
  ASSERT_TRUE(Editor()->ListVisible());
  EXPECT_EQ(Editor()->PickList()->Items()->Count(), 3);
  Key(VK_ESCAPE);
}

// With "next value on double click" a double click in the cell editor steps a pick-list cell to the next item,
// which is what the record stores.
TEST_F(InplaceEditTest, DoubleClickInTheEditorStepsToTheNextListItem) {
  TColumnEh* Kind = Grid->Columns()->Items(4);
  Kind->PickList()->SetText("Болт\nГайка\nШайба");
  Kind->SetDblClickNextVal(true);
  EditColumn(4);
  ASSERT_EQ(Editor()->Text(), "Болт");
  TControl* Core = Editor()->EditCoreControl();
  Driver->DblClickAt(Core, TPoint(4, Core->Height() / 2));
  Driver->ProcessEvents(5);
  EXPECT_EQ(Editor()->Text(), "Гайка");
  Key(VK_DOWN);
  EXPECT_EQ(Sql("select kind from ie_part where id = 1"), "Гайка");
}

TEST_F(InplaceEditTest, LookupCompletesTypedTextAndTheDataListWritesTheKey) {
  EditColumn(5);
  ASSERT_EQ(Editor()->EditStyle(), esLookupDataList);
  Type("ab");
  EXPECT_EQ(Editor()->Text(), "Abc");
  EXPECT_EQ(Editor()->SelStart(), 2);
  EXPECT_EQ(Editor()->SelLength(), 1);
  Key(VK_DOWN);
  EXPECT_EQ(Sql("select unit_id from ie_part where id = 1"), "1");
  // The data list box: the key of the chosen row goes to the field.
  EditColumn(5);
  Key(VK_DOWN, TShiftState{ssAlt});
  ASSERT_TRUE(Editor()->ListVisible());
  auto* Box = dynamic_cast<TPopupDataGridBoxEh*>(Editor()->DataList());
  ASSERT_NE(Box, nullptr);
  EXPECT_EQ(VarToStr(Box->KeyValue()), "3");
  SaveWithPopup(Box, "kez_inplace_datalist.png");
  // Escape closes the box and leaves the cell as it was.
  Key(VK_ESCAPE);
  EXPECT_FALSE(Editor()->ListVisible());
  EXPECT_EQ(Editor()->Text(), "шт");
  // With the text limited to the list, a letter that continues no item changes nothing.
  Grid->Columns()->Items(5)->SetLimitTextToListValues(true);
  Key(VK_ESCAPE);
  EditColumn(5);
  Editor()->SetSel(0, 0);
  Type("q");
  EXPECT_EQ(Editor()->Text(), "шт");
  // Backspace deletes nothing there: the selection goes and the caret steps back.
  Editor()->SetSel(1, 1);
  Key(VK_BACK);
  EXPECT_EQ(Editor()->Text(), "шт");
  EXPECT_EQ(Editor()->SelStart(), 0);
  EXPECT_EQ(Editor()->SelLength(), 0);
}

// A record changed by code shows in the open editor; a change of another field keeps the user's selection.
TEST_F(InplaceEditTest, RecordChangedByCodeShowsInTheEditor) {
  EditColumn(1);
  ASSERT_EQ(Editor()->Text(), "Болт");
  Editor()->SetSel(1, 2);
  Parts->Edit();
  Parts->FieldByName("qty")->SetAsFloat(6);
  Driver->ProcessEvents(2);
  EXPECT_EQ(Editor()->Text(), "Болт");
  EXPECT_EQ(Editor()->SelStart(), 1);
  EXPECT_EQ(Editor()->SelLength(), 2);
  Parts->FieldByName("name")->SetAsString("Винт");
  Driver->ProcessEvents(2);
  EXPECT_EQ(Editor()->Text(), "Винт");
  EXPECT_EQ(Editor()->SelLength(), 0);
  Parts->Cancel();
  Driver->ProcessEvents(2);
}

TEST_F(InplaceEditTest, CalendarAndCalculatorWriteTheirValues) {
  EditColumn(3);
  ASSERT_EQ(Editor()->EditStyle(), esDateCalendar);
  Key(VK_DOWN, TShiftState{ssAlt});
  ASSERT_TRUE(Editor()->ListVisible());
  Key(VK_RIGHT);
  Key(VK_RETURN);
  EXPECT_FALSE(Editor()->ListVisible());
  Key(VK_DOWN);
  EXPECT_EQ(Sql("select to_char(made, 'YYYY-MM-DD') from ie_part where id = 1"), "2026-03-11");
  // The calculator opens on partial input as on 0, and its result goes to the field.
  Grid->Columns()->Items(2)->SetButtonStyle(cbsDropDown);
  EditColumn(2);
  ASSERT_TRUE(Editor()->IsCalculatorStyle());
  Type("-");
  EXPECT_EQ(Editor()->Text(), "-");
  Key(VK_DOWN, TShiftState{ssAlt});
  ASSERT_TRUE(Editor()->ListVisible());
  Type("12+3");
  // The first Enter may only finish the sum; the calculator closes on the next.
  for (int I = 0; I < 2 && Editor()->ListVisible(); ++I) Key(VK_RETURN);
  EXPECT_FALSE(Editor()->ListVisible());
  Key(VK_UP);
  EXPECT_EQ(Sql("select qty::text from ie_part where id = 2"), "15.00");
}

TEST_F(InplaceEditTest, EditButtonsAndAClosingClickThatDoesNotReopen) {
  TColumnEh* Kind = Grid->Columns()->Items(4);
  Kind->PickList()->SetText("Болт\nГайка");
  Kind->SetAlwaysShowEditButton(true);
  Integer Clicks = 0;
  TEditButtonEh* Extra = Kind->EditButtons()->Add();
  Extra->SetVisible(true);
  Extra->SetStyle(ebsEllipsisEh);
  Extra->SetShortCut(ShortCut('K', TShiftState{ssCtrl}));
  Extra->SetOnClick([&](TObject*, bool& Handled) {
    ++Clicks;
    Handled = true;
  });
  EditColumn(4);
  TEditButtonsBoxEh* Box = Editor()->ButtonsBox();
  ASSERT_TRUE(Box->Visible());
  ASSERT_EQ(Box->ButtonsCount(), 2);
  TEditButtonControlEh* Main = Box->BtnCtlList()[0].EditButtonControl;
  TEditButtonControlEh* Second = Box->BtnCtlList()[1].EditButtonControl;
  Driver->Click(Main);
  Driver->ProcessEvents(5);
  EXPECT_TRUE(Editor()->ListVisible());
  EXPECT_TRUE(Main->AlwaysDown());
  Driver->Click(Main);
  Driver->ProcessEvents(5);
  EXPECT_FALSE(Editor()->ListVisible());
  EXPECT_FALSE(Main->AlwaysDown());
  Driver->Click(Second);
  Driver->ProcessEvents(5);
  EXPECT_EQ(Clicks, 1);
  Key('K', TShiftState{ssCtrl});
  EXPECT_EQ(Clicks, 2);
  EXPECT_FALSE(Editor()->ListVisible());
}

TEST_F(InplaceEditTest, FailedLookupAcceptShowsTheFieldsExactText) {
  EditColumn(5);
  Key(VK_DOWN, TShiftState{ssAlt});
  ASSERT_TRUE(Editor()->ListVisible());
  Key(VK_UP);
  Parts->BeforeEdit = [](TDataSet*) { throw Exception("refused"); };
  EXPECT_THROW(Editor()->CloseUp(true), Exception);
  Parts->BeforeEdit = nullptr;
  EXPECT_FALSE(Editor()->ListVisible());
  // The record's own value, with no trailing blank that a later post could write.
  EXPECT_EQ(Editor()->Text(), "кг");
  EXPECT_EQ(Grid->EditTextValue(), "кг");
  EXPECT_EQ(VarToStr(Grid->EditKeyValue()), "2");
  Key(VK_ESCAPE);
  EXPECT_EQ(Sql("select unit_id from ie_part where id = 1"), "2");
}

// The open data list box takes the arrows, the page keys and Ctrl+Home/End; the editor shows the row each
// key lands on, Enter writes that row's key and Escape leaves the record as it was.
TEST_F(InplaceEditTest, DataListBoxKeysWalkTheListAndEnterOrEscapeCloseIt) {
  QStringList More;
  for (int I = 4; I <= 30; ++I) More << QString("(%1, 'ед%2')").arg(I).arg(I, 2, 10, QChar('0'));
  Conn->Execute("insert into ie_unit values " + More.join(", "));
  Units->Close();
  Units->Open();
  Grid->Columns()->Items(5)->SetDropDownRows(7);
  EditColumn(5);
  Key(VK_DOWN, TShiftState{ssAlt});
  ASSERT_TRUE(Editor()->ListVisible());
  auto* Box = dynamic_cast<TPopupDataGridBoxEh*>(Editor()->DataList());
  ASSERT_NE(Box, nullptr);
  // Each step: the key, then the list row (unit id) it must land on.
  struct TStep {
    Word Key;
    TShiftState Shift;
    Integer Id;
  };
  const TStep Steps[] = {
      {VK_DOWN, {}, 3},           {VK_DOWN, {}, 4},           {VK_UP, {}, 3},
      {VK_END, {ssCtrl}, 30},     {VK_HOME, {ssCtrl}, 1},     {VK_NEXT, {}, 0},
      {VK_NEXT, {}, 0},           {VK_PRIOR, {}, 0},          {VK_END, {ssCtrl}, 30},
      {VK_DOWN, {}, 30},          {VK_HOME, {ssCtrl}, 1},     {VK_UP, {}, 1},
  };
  Integer Prev = 1, N = 0;
  for (const TStep& S : Steps) {
    Key(S.Key, S.Shift);
    ASSERT_TRUE(Editor()->ListVisible()) << "step " << N;
    const Integer Id = VarToStr(Box->KeyValue()).toInt();
    if (S.Id > 0) {
      EXPECT_EQ(Id, S.Id) << "step " << N;
    } else if (S.Key == VK_NEXT) {
      // A page down moves at least a few rows forward, a page up back.
      EXPECT_GT(Id, Prev + 3) << "step " << N;
    } else {
      EXPECT_LT(Id, Prev - 3) << "step " << N;
    }
    EXPECT_EQ(Editor()->Text(), Sql(QString("select caption from ie_unit where id = %1").arg(Id))) << "step " << N;
    Prev = Id;
    ++N;
  }
  // Home and End without Ctrl stay with the editor's caret.
  Key(VK_DOWN);
  Key(VK_DOWN);
  const Integer Chosen = VarToStr(Box->KeyValue()).toInt();
  ASSERT_EQ(Chosen, 3);
  Key(VK_END);
  EXPECT_EQ(VarToStr(Box->KeyValue()).toInt(), Chosen);
  EXPECT_TRUE(Editor()->ListVisible());
  Key(VK_RETURN);
  EXPECT_FALSE(Editor()->ListVisible());
  Key(VK_DOWN);
  EXPECT_EQ(Sql("select unit_id from ie_part where id = 1"), QString::number(Chosen));
  // Escape after walking changes nothing.
  EditColumn(5);
  Key(VK_DOWN, TShiftState{ssAlt});
  ASSERT_TRUE(Editor()->ListVisible());
  Key(VK_NEXT);
  Key(VK_ESCAPE);
  EXPECT_FALSE(Editor()->ListVisible());
  EXPECT_EQ(Editor()->Text(), "шт");
  Key(VK_ESCAPE);
  EXPECT_EQ(Sql("select unit_id from ie_part where id = 2"), "3");
}

TEST_F(InplaceEditTest, MruListOffersPostedValuesAndPutsThePickedOneInTheCell) {
  TColumnEh* Name = Grid->Columns()->Items(1);
  Name->MRUList()->SetActive(true);
  // Two values posted through the editor go into the column's list.
  EditColumn(1);
  Type("Болт М8");
  Key(VK_DOWN);
  EditColumn(1);
  Type("Болт М10");
  Key(VK_DOWN);
  ASSERT_EQ(Name->MRUList()->Items()->Count(), 2);
  EXPECT_EQ(Sql("select name from ie_part where id = 2"), "Болт М10");
  // Typing the common head in the third record drops the list down under the cell.
  EditColumn(1);
  Type("бо");
  auto* List = dynamic_cast<TMRUListboxEh*>(Editor()->MRUListControl());
  ASSERT_NE(List, nullptr);
  ASSERT_TRUE(Name->MRUList()->DroppedDown());
  EXPECT_TRUE(List->Visible());
  EXPECT_EQ(List->Items()->Count(), 2);
  EXPECT_GE(List->ClientToScreen(TPoint(0, 0)).Y, Editor()->ClientToScreen(TPoint(0, Editor()->Height())).Y - 1);
  SaveWithPopup(List, "kez_inplace_mru.png");
  // A further letter narrows it; a letter that matches nothing closes it; erasing reopens it.
  Type("лт М1");
  EXPECT_EQ(List->Items()->Count(), 1);
  Type("x");
  EXPECT_FALSE(Name->MRUList()->DroppedDown());
  Key(VK_BACK);
  ASSERT_TRUE(Name->MRUList()->DroppedDown());
  // Clearing the text closes it.
  Editor()->SelectAll();
  Key(VK_DELETE);
  EXPECT_FALSE(Name->MRUList()->DroppedDown());
  // Down picks an item, Enter puts it in the cell; the next Down posts it.
  Type("Б");
  ASSERT_TRUE(Name->MRUList()->DroppedDown());
  Key(VK_DOWN);
  EXPECT_EQ(List->ItemIndex(), 0);
  Key(VK_DOWN);
  Key(VK_RETURN);
  EXPECT_FALSE(Name->MRUList()->DroppedDown());
  EXPECT_FALSE(List->Visible());
  EXPECT_EQ(Editor()->Text(), List->Items()->Strings(1));
  const String Picked = Editor()->Text();
  Key(VK_UP);
  EXPECT_EQ(Sql("select name from ie_part where id = 3"), Picked);
  // Escape closes without taking anything; a click on an item takes it.
  EditColumn(1);
  Editor()->SelectAll();
  Type("Болт");
  ASSERT_TRUE(Name->MRUList()->DroppedDown());
  Key(VK_ESCAPE);
  EXPECT_FALSE(Name->MRUList()->DroppedDown());
  EXPECT_EQ(Editor()->Text(), "Болт");
  Key(VK_BACK);
  ASSERT_TRUE(Name->MRUList()->DroppedDown());
  TWinControl* Rows = List->ListGrid();
  Driver->ClickAt(Rows, TPoint(10, List->ItemHeight() / 2));
  Driver->ProcessEvents(5);
  EXPECT_FALSE(Name->MRUList()->DroppedDown());
  EXPECT_EQ(Editor()->Text(), List->Items()->Strings(0));
  Key(VK_ESCAPE);
  Key(VK_ESCAPE);
  // The editor goes away with the grid while the list is open: nothing is freed twice.
  EditColumn(1);
  Editor()->SelectAll();
  Type("Б");
  ASSERT_TRUE(Name->MRUList()->DroppedDown());
  delete Form;
  Form = nullptr;
  Driver->ProcessEvents(5);
}

// Backspacing the text away offers the whole MRU list again.
TEST_F(InplaceEditTest, BackspaceThatEmptiesTheTextOffersTheMruList) {
  TColumnEh* Name = Grid->Columns()->Items(1);
  Name->MRUList()->SetActive(true);
  for (const char* T : {"Болт М8", "Гайка", "Винт"}) Name->MRUList()->Items()->Add(T);
  EditColumn(1);
  Editor()->SelectAll();
  Type("Г");
  ASSERT_TRUE(Name->MRUList()->DroppedDown());
  Key(VK_ESCAPE);
  ASSERT_FALSE(Name->MRUList()->DroppedDown());
  Key(VK_BACK);
  EXPECT_EQ(Editor()->Text(), "");
  ASSERT_TRUE(Name->MRUList()->DroppedDown());
  auto* List = dynamic_cast<TMRUListboxEh*>(Editor()->MRUListControl());
  ASSERT_NE(List, nullptr);
  EXPECT_EQ(List->Items()->Count(), 3);
  Key(VK_ESCAPE);
  Key(VK_ESCAPE);
}

TEST_F(InplaceEditTest, MruListShowsItsItemsInOrder) {
  TColumnEh* Name = Grid->Columns()->Items(1);
  Name->MRUList()->SetActive(true);
  for (const char* T : {"Болт М8", "Болт А", "Болт М10", "Гайка"}) Name->MRUList()->Items()->Add(T);
  EditColumn(1);
  Editor()->SelectAll();
  Type("бо");
  auto* List = dynamic_cast<TMRUListboxEh*>(Editor()->MRUListControl());
  ASSERT_NE(List, nullptr);
  ASSERT_TRUE(Name->MRUList()->DroppedDown());
  ASSERT_EQ(List->Items()->Count(), 3);
  EXPECT_EQ(List->Items()->Strings(0), "Болт А");
  EXPECT_EQ(List->Items()->Strings(1), "Болт М10");
  EXPECT_EQ(List->Items()->Strings(2), "Болт М8");
  Key(VK_ESCAPE);
  Key(VK_ESCAPE);
}

}  // namespace
