// The data grid's filter row over a PostgreSQL query: typing a filter, the filter row's keys, Enter applying
// (OnApplyFilter puts the grid's data-set filter text into the query's Filter), the drop-down list's ticks,
// the simple filter dialog, hostile texts; and the data-set filter texts run by sqlite3 over the same rows.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <memory>
#include <set>

#include "framework/ado/ADODB.h"
#include "framework/controls/Forms.h"
#include "framework/controls/StdCtrls.h"
#include "grid/dbgrid/DBGridEh.h"
#include "grid/dbgrid/DBGridEhFilter.h"
#include "grid/dbgrid/DBGridEhSimpleFilterDlg.h"
#include "grid/engine/ListboxEh.h"
#include "grid/memtable/MemTableEh.h"
#include "tests/common/FormFixture.h"
#include "tests/common/TestDataSet.h"
#include "tests/common/TestDb.h"
#include "tests/common/TestEnv.h"
#include "tests/common/TestTools.h"

namespace {

struct TRow {
  int Id;
  const char* Name;  // nullptr: Null
  const char* Qty;   // SQL numeric text or nullptr
  const char* Day;   // yyyy-mm-dd or nullptr
};
const TRow Rows[] = {
    {1, "A", "1.5", "2024-01-05"},      {2, "O'B", "2", "2024-02-01"},   {3, "abc", "10", "2024-02-01"},
    {4, "xabcx", "20.25", nullptr},     {5, nullptr, "-3", "2023-12-31"}, {6, "Abd", nullptr, "2024-03-15"},
    {7, "New York", "15", "2024-02-02"}, {8, "a_b", "0", "2024-01-31"},   {9, "100%", "7", "2024-02-10"},
    {10, "", "12", "2024-02-11"},
};

// A descendant that answers whether the filter editor may show and watches the texts applied from it.
class TFilterHooksGrid : public TDBGridEh {
 public:
  using TDBGridEh::TDBGridEh;
  bool FilterEditorAllowed() override { return !EditorBlocked && TDBGridEh::FilterEditorAllowed(); }
  void ApplyFilterEditorText(Integer Index) override {
    Applies.push_back(Index);
    TDBGridEh::ApplyFilterEditorText(Index);
  }
  bool EditorBlocked = false;
  std::vector<Integer> Applies;
};

class FilterRowTest : public TDbFormTest {
 protected:
  void SetUp() override {
    REQUIRE_TEST_DB();
    MakeDbForm(40, 40, 560, 360);
    Conn->Execute("create temp table gf_item (id integer primary key, name varchar(30), qty numeric(10,2), day date)");
    QStringList Values;
    for (const TRow& R : Rows) {
      auto Lit = [](const char* S, bool Quote) {
        if (!S) return QString("null");
        return Quote ? "'" + QString::fromUtf8(S).replace("'", "''") + "'" : QString(S);
      };
      Values << QString("(%1, %2, %3, %4)").arg(R.Id).arg(Lit(R.Name, true), Lit(R.Qty, false), Lit(R.Day, true));
    }
    Conn->Execute("insert into gf_item values " + Values.join(", "));
    Query = TestDb::OpenQuery(&Owner, Conn, "select id, name, qty, day from gf_item order by id");
    Source = TestDb::NewSource(&Owner, Query);
    Grid = PlaceClient<TFilterHooksGrid>();
    Grid->SetOptions(Grid->Options() + TDBGridOptions{dgTabs});
    for (const char* F : {"id", "name", "qty", "day"}) {
      TColumnEh* C = Grid->Columns()->Add();
      C->SetFieldName(F);
      C->SetWidth(110);
    }
    Grid->STFilter()->SetVisible(true);
    Grid->OnApplyFilter = [this](TObject*) {
      ++Applied;
      Query->SetFilter(GridFilterToDataSetText(Grid));
      Query->SetFiltered(true);
    };
    Form->Show();
    Grid->SetDataSource(Source);
    Driver->ProcessEvents(20);
    Driver->Focus(Grid);
    Driver->ProcessEvents(5);
  }
  TPoint FilterCellCenter(Integer DataCol) { return Grid->CellRect(DataCol + 1, 1, false).CenterPoint(); }
  TInplaceFilterEditEh* Editor() { return dynamic_cast<TInplaceFilterEditEh*>(Grid->FilterEdit()); }
  void ClickFilterCell(Integer DataCol) {
    TRect R = Grid->CellRect(DataCol + 1, 1, false);
    Driver->ClickAt(Grid, TPoint(R.Left + 10, (R.Top + R.Bottom) / 2));
    Driver->ProcessEvents(5);
  }
  std::set<int> ShownIds() {
    const std::vector<int> Ids = RecordIds(Query);
    return std::set<int>(Ids.begin(), Ids.end());
  }
  std::set<int> SqlIds(const String& Where) {
    TADOQuery Q(nullptr);
    Q.SetConnection(Conn);
    Q.SQL()->SetText("select id from gf_item where " + Where);
    Q.Open();
    std::set<int> Ids;
    while (!Q.Eof()) {
      Ids.insert(Q.Fields()->Fields(0)->AsInteger());
      Q.Next();
    }
    return Ids;
  }
  TPopupListboxFormEh* OpenList() {
    Driver->KeyClick(Editor(), VK_DOWN, TShiftState{ssAlt});
    Driver->ProcessEvents(10);
    auto* L = dynamic_cast<TPopupListboxFormEh*>(Editor()->PopupListbox());
    EXPECT_TRUE(Editor()->ListVisible()) << "items " << Editor()->Items()->Count();
    return L;
  }
  Integer ItemIndexOf(const String& Text) { return Editor()->Items()->IndexOf(Text); }
  TPoint ItemPoint(TPopupListboxFormEh* L, Integer Index) {
    TRect R;
    L->ListGrid()->ItemRect(Index, R);
    return R.CenterPoint();
  }
  void ClickItem(TPopupListboxFormEh* L, Integer Index) {
    Driver->ClickAt(L->ListGrid(), ItemPoint(L, Index));
    Driver->ProcessEvents(5);
  }

  TADOQuery* Query = nullptr;
  TDataSource* Source = nullptr;
  TFilterHooksGrid* Grid = nullptr;
  int Applied = 0;
};

TEST_F(FilterRowTest, TypingInTheFilterRowAndEnterFilterTheQuery) {
  ASSERT_EQ(Grid->TopDataOffset(), 2);
  ClickFilterCell(1);
  ASSERT_TRUE(Grid->FilterEditMode());
  ASSERT_TRUE(Editor() && Editor()->Visible());
  EXPECT_EQ(Grid->FilterCol(), 1);
  Driver->Type(Editor(), "~ 'a%'");
  Driver->ProcessEvents(5);
  // Stored as typed; the data changes only with Enter.
  EXPECT_EQ(Grid->Columns()->Items(1)->STFilter()->ExpressionStr().toStdString(), "~ 'a%'");
  EXPECT_EQ(Applied, 0);
  Driver->KeyClick(Editor(), VK_RETURN);
  Driver->ProcessEvents(10);
  EXPECT_EQ(Applied, 1);
  EXPECT_EQ(ShownIds(), SqlIds("name ilike 'a%'"));
  // A second column: both conditions hold.
  Driver->KeyClick(Editor(), VK_TAB);
  Driver->ProcessEvents(5);
  EXPECT_EQ(Grid->FilterCol(), 2);
  Driver->Type(Editor(), ">= 1,5");
  Driver->KeyClick(Editor(), VK_RETURN);
  Driver->ProcessEvents(10);
  EXPECT_EQ(ShownIds(), SqlIds("name ilike 'a%' and qty >= 1.5"));
  const String Png = QDir::temp().filePath("kez_filter_row.png");
  EXPECT_TRUE(Driver->SavePng(Form, Png));
  // ClearFilter empties every filter without applying; applying then shows every row.
  Grid->ClearFilter();
  EXPECT_TRUE(Grid->Columns()->Items(1)->STFilter()->ExpressionStr().isEmpty());
  EXPECT_FALSE(ShownIds().size() == std::size(Rows));
  Grid->ApplyFilter();
  EXPECT_EQ(ShownIds().size(), std::size(Rows));
}

// The filter row's editor goes through the grid's named operations: a descendant's answer keeps it hidden, and
// the typed text is applied through ApplyFilterEditorText.
TEST_F(FilterRowTest, FilterEditorFollowsTheGridsOverridableOperations) {
  ClickFilterCell(1);
  ASSERT_TRUE(Editor() && Editor()->Visible());
  Driver->Type(Editor(), "abc");
  Driver->ProcessEvents(5);
  ASSERT_FALSE(Grid->Applies.empty());
  EXPECT_EQ(Grid->Applies.back(), 1);
  EXPECT_EQ(Grid->Columns()->Items(1)->STFilter()->ExpressionStr().toStdString(), "abc");
  Grid->EditorBlocked = true;
  ClickFilterCell(2);
  EXPECT_FALSE(Editor()->Visible());
}

// The mouse on a column's filter button makes it the hot button (drawn hot), in the filter row and in the titles;
// elsewhere in the cell there is none.
TEST_F(FilterRowTest, FilterButtonUnderTheMouseIsHot) {
  Grid->SetOptionsEh(Grid->OptionsEh() + TDBGridEhOptions{dghHotTrack});
  for (const TSTFilterLocationEh Where : {stflUnderTitleFilterEh, stflInTitleFilterEh}) {
    SCOPED_TRACE(Where);
    Grid->STFilter()->SetLocation(Where);
    Driver->ProcessEvents(10);
    const Integer Row = Where == stflInTitleFilterEh ? Grid->TitleRowCount() - 1 : Grid->TopDataOffset() - 1;
    struct TSpot {
      Integer DataCol;
      bool OnButton;
    };
    for (const TSpot S : {TSpot{1, false}, TSpot{2, true}, TSpot{1, true}, TSpot{3, false}}) {
      const TRect R = Grid->CellRect(S.DataCol + 1, Row, false);
      const TPoint P(S.OnButton ? R.Right - 4 : R.Left + 6, Where == stflInTitleFilterEh ? (R.Top + R.Bottom) / 2
                                                                                           : R.Top + 4);
      Driver->MouseMove(Grid, P);
      EXPECT_EQ(Grid->HotTrackEditButton(), S.OnButton ? 0 : -1) << S.DataCol << " " << S.OnButton;
    }
  }
}

TEST_F(FilterRowTest, FilterRowKeysMoveBetweenCellsAndDownLeaves) {
  ClickFilterCell(1);
  struct TStep {
    Word Key;
    TShiftState Shift;
    Integer Col;
  };
  const TStep Steps[] = {
      {VK_TAB, {}, 2},           {VK_TAB, {}, 3},       {VK_TAB, {}, 0},  // wraps to the first
      {VK_TAB, {ssShift}, 3},    {VK_RIGHT, {ssCtrl}, 3}, {VK_LEFT, {ssCtrl}, 0},
      {VK_RIGHT, {}, 1},  // empty text: the caret is at its end
      {VK_END, {ssCtrl}, 3},     {VK_HOME, {ssCtrl}, 0},
  };
  for (const TStep& S : Steps) {
    Driver->KeyClick(Editor(), S.Key, S.Shift);
    Driver->ProcessEvents(3);
    EXPECT_EQ(Grid->FilterCol(), S.Col) << S.Key;
  }
  // Inside a text Left moves the caret, not the cell.
  Driver->KeyClick(Editor(), VK_TAB);
  Driver->Type(Editor(), "ab");
  Driver->KeyClick(Editor(), VK_LEFT);
  Driver->ProcessEvents(3);
  EXPECT_EQ(Grid->FilterCol(), 1);
  EXPECT_EQ(Editor()->SelStart(), 1);
  // In a text that no value completes (no selection) the arrows walk the caret, and Left leaves for the cell
  // before only from the text's start.
  Driver->KeyClick(Editor(), VK_TAB);
  Driver->Type(Editor(), ">5");
  Driver->ProcessEvents(3);
  ASSERT_EQ(Editor()->Text().toStdString(), ">5");
  ASSERT_EQ(Editor()->SelLength(), 0);
  const TStep Walk[] = {{VK_LEFT, {}, 1}, {VK_RIGHT, {}, 2}, {VK_LEFT, {}, 1}, {VK_LEFT, {}, 0}};
  for (const TStep& S : Walk) {
    Driver->KeyClick(Editor(), S.Key, S.Shift);
    Driver->ProcessEvents(3);
    EXPECT_EQ(Grid->FilterCol(), 2) << S.Key;
    EXPECT_EQ(Editor()->SelStart(), S.Col) << S.Key;
  }
  Driver->KeyClick(Editor(), VK_LEFT);
  Driver->ProcessEvents(3);
  EXPECT_EQ(Grid->FilterCol(), 1);
  // The wheel stays with the editor (it steps the editor's value): the grid neither scrolls nor leaves filter
  // editing.
  const Integer Id = Query->FieldByName("id")->AsInteger();
  Driver->Wheel(Editor(), -120);
  Driver->ProcessEvents(3);
  EXPECT_EQ(Query->FieldByName("id")->AsInteger(), Id);
  EXPECT_TRUE(Grid->FilterEditMode());
  EXPECT_EQ(Grid->FilterCol(), 1);
  Editor()->SetText("ab");
  Editor()->SetSelStart(1);
  Editor()->SetSelLength(0);
  Query->Last();
  Driver->KeyClick(Editor(), VK_DOWN);
  Driver->ProcessEvents(5);
  EXPECT_FALSE(Grid->FilterEditMode());
  EXPECT_FALSE(Editor()->Visible());
  EXPECT_EQ(Grid->SelectedIndex(), 1);
  EXPECT_EQ(Query->FieldByName("id")->AsInteger(), 1);
}

// The editor's list belongs to the cell it was opened in. Up with Shift or Ctrl steps the editor's value (plain Up
// stays in the filter row): back in the id cell after the qty cell's list was open, it steps to the id before, or
// stays, and never lands on the place of the filter text among the qty values.
// Deleting the column whose filter cell is being edited ends the editing; a list asked for afterwards finds no
// column to read and gives nothing.
TEST_F(FilterRowTest, DeletingTheEditedColumnEndsFilterEditing) {
  ClickFilterCell(3);
  ASSERT_TRUE(Grid->FilterEditMode());
  ASSERT_EQ(Grid->FilterCol(), 3);
  ASSERT_TRUE(Editor()->Visible());
  delete Grid->Columns()->Items(3);
  Driver->ProcessEvents(5);
  EXPECT_FALSE(Grid->FilterEditMode());
  EXPECT_FALSE(Editor()->Visible());
  Editor()->Items()->Clear();
  EXPECT_NO_THROW(Editor()->OnGetItemsList(Editor()));
  EXPECT_EQ(Editor()->Items()->Count(), 0);
  // The other cells still edit, the first one with its list of values too.
  ClickFilterCell(2);
  EXPECT_TRUE(Grid->FilterEditMode());
  EXPECT_EQ(Grid->FilterCol(), 2);
  ClickFilterCell(0);
  ASSERT_EQ(Grid->FilterCol(), 0);
  ASSERT_TRUE(OpenList());
  EXPECT_GE(ItemIndexOf("10"), 0);
}

TEST_F(FilterRowTest, SteppingInACellNeverUsesTheListOfTheCellBefore) {
  Grid->Columns()->Items(0)->STFilter()->SetExpressionStr("10");
  ClickFilterCell(2);
  ASSERT_TRUE(OpenList());
  ASSERT_GE(ItemIndexOf("7"), 0);
  Driver->KeyClick(Editor(), VK_ESCAPE);
  Driver->ProcessEvents(5);
  ASSERT_FALSE(Editor()->ListVisible());
  for (int I = 0; I < 2; ++I) Driver->KeyClick(Editor(), VK_TAB, {ssShift});
  Driver->ProcessEvents(5);
  ASSERT_EQ(Grid->FilterCol(), 0);
  ASSERT_EQ(Editor()->Text().toStdString(), "10");
  for (const TShiftState Shift : {TShiftState{ssShift}, TShiftState{ssCtrl}}) {
    Editor()->SetText("10");
    Driver->KeyClick(Editor(), VK_UP, Shift);
    Driver->ProcessEvents(3);
    const std::string Text = Grid->Columns()->Items(0)->STFilter()->ExpressionStr().toStdString();
    EXPECT_TRUE(Text == "10" || Text == "9") << Text;
    EXPECT_EQ(Editor()->Text().toStdString(), Text);
  }
}

TEST_F(FilterRowTest, TickingValuesWritesAnInListThatReopensTicked) {
  ClickFilterCell(1);
  TPopupListboxFormEh* L = OpenList();
  ASSERT_TRUE(L && L->Visible());
  const Integer A = ItemIndexOf("A"), OB = ItemIndexOf("O'B");
  ASSERT_GE(A, 0);
  ASSERT_GE(OB, 0);
  // Commands come first; values carry the data item.
  EXPECT_EQ(Editor()->Items()->Strings(0).toStdString(), "(Очистить фильтр)");
  ClickItem(L, A);
  ClickItem(L, OB);
  TSTColumnFilterEh* F = Grid->Columns()->Items(1)->STFilter();
  EXPECT_EQ(F->ExpressionStr().toStdString(), "in ('A','O''B')");
  EXPECT_EQ(Editor()->Text().toStdString(), "in ('A','O''B')");
  EXPECT_TRUE(L->Visible());
  EXPECT_TRUE(Driver->SavePng(L, QDir::temp().filePath("kez_filter_list.png")));
  Driver->KeyClick(Editor(), VK_ESCAPE);
  Driver->ProcessEvents(5);
  Grid->ApplyFilter();
  EXPECT_EQ(ShownIds(), (std::set<int>{1, 2}));
  L = OpenList();
  ASSERT_TRUE(L->Visible());
  // The values now come from the filtered rows.
  const Integer A2 = ItemIndexOf("A"), OB2 = ItemIndexOf("O'B");
  const std::vector<bool>& Ticks = F->FListValuesCheckingState;
  ASSERT_EQ(Ticks.size(), size_t(Editor()->Items()->Count()));
  for (Integer I = 0; I < Editor()->Items()->Count(); ++I)
    EXPECT_EQ(Ticks[size_t(I)], I == A2 || I == OB2) << Editor()->Items()->Strings(I).toStdString();
  // A drag from a ticked entry over the next ones unticks them all.
  Driver->MouseDown(L->ListGrid(), ItemPoint(L, A2));
  Driver->MouseMove(L->ListGrid(), ItemPoint(L, OB2), TShiftState{ssLeft});
  Driver->MouseUp(L->ListGrid(), ItemPoint(L, OB2));
  Driver->ProcessEvents(5);
  EXPECT_TRUE(F->ExpressionStr().isEmpty()) << F->ExpressionStr().toStdString();
  Driver->KeyClick(Editor(), VK_ESCAPE);
}

TEST_F(FilterRowTest, ADragFromAnUntickedEntryTicksTheRange) {
  ClickFilterCell(1);
  TPopupListboxFormEh* L = OpenList();
  ASSERT_TRUE(L && L->Visible());
  const Integer Last = Editor()->Items()->Count() - 1, OB = ItemIndexOf("O'B");
  ASSERT_GT(Last, OB);
  const TPoint Below = ItemPoint(L, Last);
  Driver->MouseDown(L->ListGrid(), ItemPoint(L, OB));
  Driver->MouseMove(L->ListGrid(), Below, TShiftState{ssLeft});
  Driver->MouseUp(L->ListGrid(), Below);
  Driver->ProcessEvents(5);
  TSTColumnFilterEh* F = Grid->Columns()->Items(1)->STFilter();
  EXPECT_EQ(F->ExpressionStr().toStdString(), "in ('O''B','xabcx')");
  // The form goes with its list still open.
}

TEST_F(FilterRowTest, ListCommandsSetEmptiesAndNumbersQuoted) {
  ClickFilterCell(2);
  TPopupListboxFormEh* L = OpenList();
  ASSERT_TRUE(L && L->Visible());
  const Integer Empties = ItemIndexOf("(Пустые)");
  ASSERT_GE(Empties, 0);
  ClickItem(L, Empties);
  Driver->ProcessEvents(5);
  TSTColumnFilterEh* F = Grid->Columns()->Items(2)->STFilter();
  EXPECT_EQ(F->ExpressionStr().toStdString(), "=Null");
  EXPECT_EQ(F->ExpressionRef().Operator1, foNull);
  // One ticked number: ='7', read as the number 7.
  std::vector<bool> Ticks(size_t(Editor()->Items()->Count()), false);
  const Integer Seven = ItemIndexOf("7");
  ASSERT_GE(Seven, 0);
  Ticks[size_t(Seven)] = true;
  SetFilterFromCheckedItems(F, Editor()->Items(), Ticks);
  EXPECT_EQ(F->ExpressionStr().toStdString(), "='7'");
  EXPECT_EQ(F->ExpressionRef().Operator1, foEqual);
  EXPECT_EQ(F->ExpressionRef().Operand1.AsDouble(), 7.0);
}

TEST_F(FilterRowTest, DialogWritesContainsAndReopensIt) {
  TColumnEh* C = Grid->Columns()->Items(1);
  struct TDlg {
    Integer Code1;
    const char* Value1;
    Integer Code2;
    const char* Value2;
    bool Or;
    const char* Text;
  };
  const TDlg Cases[] = {
      {11, "abc", 0, "", false, "~'%abc%'"},
      {1, "O'Brien", 0, "", false, "='O''Brien'"},
      {0, "", 7, "x", true, "~'x%'"},  // row 1 empty: row 2 alone
      {17, "ignored", 2, "abc", true, "=Null OR <>'abc'"},
  };
  for (const TDlg& D : Cases) {
    SCOPED_TRACE(D.Text);
    Driver->WhileModal([&] {
      auto* Dlg = dynamic_cast<TDBGridEhSimpleFilterDialog*>(Screen->ActiveForm());
      ASSERT_TRUE(Dlg);
      Dlg->SelectCode(Dlg->ComboBox1, D.Code1);
      Dlg->DBComboBoxEh1->SetText(D.Value1);
      Dlg->SelectCode(Dlg->ComboBox2, D.Code2);
      Dlg->DBComboBoxEh2->SetText(D.Value2);
      (D.Or ? Dlg->rbOr : Dlg->rbAnd)->SetChecked(true);
      if (D.Code1 == 11) {
        EXPECT_TRUE(Driver->SavePng(Dlg, QDir::temp().filePath("kez_filter_dialog.png")));
      }
      Driver->Click(Dlg->bOk);
    });
    EXPECT_TRUE(ShowSimpleFilterDialog(C));
    EXPECT_EQ(C->STFilter()->ExpressionStr().toStdString(), std::string(D.Text));
  }
  C->STFilter()->SetExpressionStr("~'%abc%'");
  Driver->WhileModal([&] {
    auto* Dlg = dynamic_cast<TDBGridEhSimpleFilterDialog*>(Screen->ActiveForm());
    ASSERT_TRUE(Dlg);
    EXPECT_EQ(Dlg->ComboBox1->Text().toStdString(), "содержит");
    EXPECT_EQ(Dlg->DBComboBoxEh1->Text().toStdString(), "abc");
    EXPECT_EQ(Dlg->SelectedCode(Dlg->ComboBox2), 0);
    Driver->Click(Dlg->bCancel);
  });
  EXPECT_FALSE(ShowSimpleFilterDialog(C));
  EXPECT_EQ(C->STFilter()->ExpressionStr().toStdString(), "~'%abc%'");
  // A number column offers no LIKE family; "больше" 5 writes >5.
  TColumnEh* Q = Grid->Columns()->Items(2);
  Driver->WhileModal([&] {
    auto* Dlg = dynamic_cast<TDBGridEhSimpleFilterDialog*>(Screen->ActiveForm());
    ASSERT_TRUE(Dlg);
    EXPECT_EQ(Dlg->ComboBox1->Items()->Count(), 11);
    Dlg->SelectCode(Dlg->ComboBox1, 3);
    Dlg->DBComboBoxEh1->SetText("5");
    Driver->Click(Dlg->bOk);
  });
  EXPECT_TRUE(ShowSimpleFilterDialog(Q));
  EXPECT_EQ(Q->STFilter()->ExpressionStr().toStdString(), ">5");
}

TEST_F(FilterRowTest, HostileTextsFilterForThemselvesOrKeepTheOldFilter) {
  ClickFilterCell(1);
  Driver->Type(Editor(), "~ 'a%'");
  Driver->KeyClick(Editor(), VK_RETURN);
  Driver->ProcessEvents(5);
  const std::set<int> Before = ShownIds();
  // Unparseable: the message, and the filter in force stays.
  Editor()->SetText("= 'abc");
  Driver->ExpectMessageBox("Отсутствует кавычка: = 'abc.", "", IDOK);
  Driver->KeyClick(Editor(), VK_RETURN);
  Driver->ProcessEvents(10);
  EXPECT_TRUE(Driver->AllExpectationsMet());
  TSTColumnFilterEh* F = Grid->Columns()->Items(1)->STFilter();
  EXPECT_EQ(F->ExpressionStr().toStdString(), "~ 'a%'");
  EXPECT_EQ(ShownIds(), Before);
  // Quotes, brackets and statement text reach the filter as one literal and match nothing.
  for (const char* T : {"x'); delete from gf_item; --", "= ']' or 1=1 --", "[id] > 0", "' OR ''='"}) {
    SCOPED_TRACE(T);
    Editor()->SetText(T);
    try {
      Grid->ApplyFilter();
    } catch (const Exception& E) {
      // A parse error is fine as long as nothing else changed.
      EXPECT_FALSE(E.Message().isEmpty());
    }
    Driver->ProcessEvents(3);
    EXPECT_LE(ShownIds().size(), Before.size());
  }
  TADOQuery Q(nullptr);
  Q.SetConnection(Conn);
  Q.SQL()->SetText("select count(*) from gf_item");
  Q.Open();
  EXPECT_EQ(Q.Fields()->Fields(0)->AsInteger(), int(std::size(Rows)));
}

// The same filter texts run by sqlite3 over the same rows keep the rows the query's Filter keeps. The data
// set's filter evaluator compares text without case and takes an empty text for Null and Null for the least
// value, so rows whose filtered column is Null or empty are left out of the comparison.
TEST_F(FilterRowTest, DataSetFilterTextsAgreeWithSqlite) {
  struct TF {
    Integer Col;
    const char* Text;
  };
  const TF Filters[] = {
      {1, "~ 'a%'"},          {1, "!~ '%b%'"},        {1, "in ('A','O''B')"}, {1, "!In ('A', 'abc')"},
      {1, "New York"},        {1, "= 'O''Brien' OR ~ 'a_b'"}, {1, "~ '100%'"}, {1, "~ '%a_b%'"},
      {2, ">= 1,5"},          {2, "> 0 AND < 12,5"},  {2, "in (2, 7, null)"}, {2, "!In (2, null)"},
      {2, "< 0 OR > 15"},
      {3, ">= 01.02.2024"}, {3, "in (01.02.2024, 31.01.2024)"}, {3, "<> 01.02.2024 AND <>Null"},
  };
  QStringList Script;
  const char* const ColNames[] = {"id", "name", "qty", "day"};
  Script << "import sqlite3, sys"
         << "c = sqlite3.connect(':memory:')"
         << "c.execute('create table t (id integer, name text, qty real, day text)')";
  for (const TRow& R : Rows) {
    auto Py = [](const char* S) {
      return S ? "'" + QString::fromUtf8(S).replace("\\", "\\\\").replace("'", "\\'") + "'" : QString("None");
    };
    const String Day = R.Day ? QString("'%1 00:00:00.000'").arg(R.Day) : QString("None");
    Script << QString("c.execute('insert into t values (?,?,?,?)', (%1, %2, %3, %4))")
                  .arg(R.Id)
                  .arg(Py(R.Name), R.Qty ? QString(R.Qty) : QString("None"), Day);
  }
  std::vector<std::set<int>> Ours;
  for (const TF& T : Filters) {
    Grid->ClearFilter();
    Grid->Columns()->Items(T.Col)->STFilter()->SetExpressionStr(T.Text);
    const String Where = GridFilterToDataSetText(Grid);
    ASSERT_FALSE(Where.isEmpty()) << T.Text;
    Grid->ApplyFilter();
    std::set<int> Shown = ShownIds(), Kept;
    for (const TRow& R : Rows) {
      const char* V = T.Col == 1 ? R.Name : T.Col == 2 ? R.Qty : R.Day;
      if (V && *V && Shown.count(R.Id)) Kept.insert(R.Id);
    }
    Ours.push_back(Kept);
    const String Col = ColNames[T.Col];
    Script << "print(sorted(r[0] for r in c.execute('select id from t where " + Col + " is not null and " + Col +
                  " <> \\'\\' and (' + " +
                  QString("'%1'").arg(QString(Where).replace("\\", "\\\\").replace("'", "\\'")) + " + ')')))";
  }
  const String File = QDir::temp().filePath("kez_filter_sqlite.py");
  QFile PyFile(File);
  ASSERT_TRUE(PyFile.open(QIODevice::WriteOnly));
  PyFile.write(Script.join("\n").toUtf8());
  PyFile.close();
  int Exit = -1;
  const QStringList Out = TestTools::RunTool("python3", {File}, &Exit).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(Exit, 0) << Out.join("\n").toStdString();
  ASSERT_EQ(Out.size(), qsizetype(std::size(Filters)));
  for (size_t I = 0; I < std::size(Filters); ++I) {
    QStringList Ids;
    for (int Id : Ours[I]) Ids << QString::number(Id);
    EXPECT_EQ(("[" + Ids.join(", ") + "]").toStdString(), Out[qsizetype(I)].toStdString()) << Filters[I].Text;
  }
}

// The dialog on its own: a settings change brings its texts back, and a change of the reading order mirrors
// its children each time right-to-left alignment starts or ends.
TEST(SimpleFilterDialogTest, ASettingsChangeReloadsTheTextsAndTheReadingOrderMirrorsTheChildrenOnce) {
  std::unique_ptr<TDBGridEhSimpleFilterDialog> D(NewObject<TDBGridEhSimpleFilterDialog>(nullptr));
  D->SetCaption("x");
  D->bOk->SetCaption("y");
  D->rbOr->SetCaption("z");
  D->Perform(WM_WININICHANGE, 0, 0);
  EXPECT_EQ(D->Caption().toStdString(), "Пользовательский фильтр");
  EXPECT_EQ(D->bOk->Caption().toStdString(), "OK");
  EXPECT_EQ(D->rbOr->Caption().toStdString(), "И&ли");

  const Integer W = D->ClientWidth();
  const TRect Ok = D->bOk->BoundsRect(), Box = D->ComboBox1->BoundsRect();
  D->SetBiDiMode(bdRightToLeft);
  EXPECT_TRUE(D->ChildrenRightToLeft);
  EXPECT_EQ(D->bOk->Left(), W - Ok.Right);
  EXPECT_EQ(D->ComboBox1->Left(), W - Box.Right);
  // Right-to-left reading without right-to-left alignment ends the mirrored layout.
  D->SetBiDiMode(bdRightToLeftReadingOnly);
  EXPECT_EQ(D->bOk->BoundsRect(), Ok);
  D->SetBiDiMode(bdRightToLeft);
  EXPECT_EQ(D->bOk->Left(), W - Ok.Right);
  D->SetBiDiMode(bdLeftToRight);
  EXPECT_FALSE(D->ChildrenRightToLeft);
  EXPECT_EQ(D->bOk->BoundsRect(), Ok);
  EXPECT_EQ(D->ComboBox1->BoundsRect(), Box);
}

}  // namespace
