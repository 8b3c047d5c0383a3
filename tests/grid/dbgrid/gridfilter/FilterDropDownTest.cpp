// The filter drop-down form of a data grid whose filter sits in the title, over an in-memory table: ticks kept
// on the form until OK, the search box narrowing the list, select-all over the visible values, OK / Cancel /
// Esc, the menu buttons, drags, hostile values filtering literally; and the generic form used on its own.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <memory>
#include <set>

#include "framework/controls/Forms.h"
#include "framework/controls/Messages.h"
#include "framework/graphics/Themes.h"
#include "grid/axisgrid/DBLookupUtilsEh.h"
#include "grid/dbgrid/DBGridEh.h"
#include "grid/dbgrid/DBGridEhFilter.h"
#include "grid/dbgrid/DBGridEhFilterDropDown.h"
#include "grid/dbgrid/DBGridEhGrouping.h"
#include "grid/dbgrid/DBGridEhParams.h"
#include "grid/engine/ListboxEh.h"
#include "grid/memtable/MemTableEh.h"
#include "tests/common/FormFixture.h"
#include "tests/common/TestDataSet.h"

namespace {

struct TRow {
  int Id;
  const char* Name;  // nullptr: Null
  double Qty;        // < 0: Null
};
const TRow Rows[] = {
    {1, "A", 1.5}, {2, "O'B", 2}, {3, "abc", 10}, {4, "Пётр", -1}, {5, nullptr, 7},
    {6, "xabcx", 2}, {7, "A", 7}, {8, "') or 1=1 --", 3},
};

class FilterDropDownTest : public TFormTest {
 protected:
  void SetUp() override {
    Table = new TMemTableEh(nullptr);
    Table->FieldDefs()->Add("id", ftInteger);
    Table->FieldDefs()->Add("name", ftWideString, 40);
    Table->FieldDefs()->Add("qty", ftFloat);
    Table->CreateDataSet();
    for (const TRow& R : Rows) {
      Table->Append();
      Table->Fields()->Fields(0)->SetAsInteger(R.Id);
      if (R.Name) Table->Fields()->Fields(1)->SetAsString(QString::fromUtf8(R.Name));
      if (R.Qty >= 0) Table->Fields()->Fields(2)->SetAsFloat(R.Qty);
      Table->Post();
    }
    Table->First();
    Source = new TDataSource(nullptr);
    Source->SetDataSet(Table);
    MakeForm(40, 40, 520, 420);
    Grid = PlaceClient<TDBGridEh>();
    for (const char* F : {"id", "name", "qty"}) {
      TColumnEh* C = Grid->Columns()->Add();
      C->SetFieldName(F);
      C->SetWidth(140);
    }
    Grid->STFilter()->SetLocation(stflInTitleFilterEh);
    Grid->STFilter()->SetVisible(true);
    Grid->OnApplyFilter = [this](TObject*) {
      ++Applied;
      Table->SetFilter(GridFilterToDataSetText(Grid));
      Table->SetFiltered(true);
    };
    Form->Show();
    Grid->SetDataSource(Source);
    Driver->ProcessEvents(20);
    Driver->Focus(Grid);
    Driver->ProcessEvents(5);
  }
  void TearDown() override {
    if (TDBGridFilterDropDownForm* F = DBGridFilterDropDownForm())
      if (F->Visible()) F->Close();
    Driver->ProcessEvents(5);
    TFormTest::TearDown();
    delete Source;
    delete Table;
  }
  TDBGridFilterDropDownForm* Open(Integer Col) {
    // A notice of an earlier close would swallow this opening as the closing click.
    Driver->ProcessEvents(5);
    Grid->OpenColumnFilterDropDown(Grid->Columns()->Items(Col));
    Driver->ProcessEvents(10);
    TDBGridFilterDropDownForm* F = DBGridFilterDropDownForm();
    EXPECT_TRUE(F->Visible());
    EXPECT_TRUE(Grid->InTitleFilterListboxVisible());
    return F;
  }
  static QStringList ListTexts(TFilterDropDownForm* F) {
    QStringList L;
    for (Integer I = 0; I < F->FilterList()->Items()->Count(); ++I) {
      String T;
      F->FilterList()->GetItemDisplayText(I, T);
      L << T;
    }
    return L;
  }
  static Integer ListIndex(TFilterDropDownForm* F, const String& Text) {
    return ListTexts(F).indexOf(Text);
  }
  // The visible entries' display texts that are ticked.
  static QStringList Ticked(TFilterDropDownForm* F) {
    QStringList L;
    for (Integer I = 0; I < F->BaseList()->Count(); ++I)
      if (F->IsBaseChecked(I)) L << F->BaseList()->Strings(I);
    L.sort();
    return L;
  }
  TPoint ItemPoint(TFilterDropDownForm* F, Integer Index) {
    TRect R;
    F->FilterList()->ItemRect(Index, R);
    return R.CenterPoint();
  }
  void ClickEntry(TFilterDropDownForm* F, const String& Text) {
    const Integer I = ListIndex(F, Text);
    ASSERT_GE(I, 0) << Text.toStdString() << " in " << ListTexts(F).join("|").toStdString();
    Driver->ClickAt(F->FilterList(), ItemPoint(F, I));
    Driver->ProcessEvents(3);
  }
  std::set<int> ShownIds() {
    const std::vector<int> Ids = RecordIds(Table);
    return std::set<int>(Ids.begin(), Ids.end());
  }
  TSTColumnFilterEh* Filter(Integer Col) { return Grid->Columns()->Items(Col)->STFilter(); }

  TMemTableEh* Table = nullptr;
  TDataSource* Source = nullptr;
  TDBGridEh* Grid = nullptr;
  int Applied = 0;
};

TEST_F(FilterDropDownTest, TicksStayOnTheFormUntilOkAndReopenTicked) {
  TDBGridFilterDropDownForm* F = Open(1);
  EXPECT_EQ(F->Column(), Grid->Columns()->Items(1));
  const QStringList Texts = ListTexts(F);
  ASSERT_GE(Texts.size(), 2);
  EXPECT_EQ(Texts[0].toStdString(), "(Выбрать все элементы)");
  for (const char* V : {"A", "O'B", "abc", "Пётр", "(Пустые)", "xabcx"}) EXPECT_TRUE(Texts.contains(QString::fromUtf8(V))) << V;
  EXPECT_EQ(Texts.count("A"), 1);  // distinct values
  EXPECT_EQ(F->SelectAllState(), cbUnchecked);
  ClickEntry(F, "A");
  ClickEntry(F, "O'B");
  // Nothing written before OK.
  EXPECT_TRUE(Filter(1)->ExpressionStr().isEmpty());
  EXPECT_EQ(Applied, 0);
  EXPECT_EQ(F->SelectAllState(), cbGrayed);
  EXPECT_TRUE(Driver->SavePng(F, QDir::temp().filePath("kez_filter_dropdown.png")));
  Driver->Click(F->bOk);
  Driver->ProcessEvents(5);
  EXPECT_FALSE(F->Visible());
  EXPECT_FALSE(Grid->InTitleFilterListboxVisible());
  EXPECT_EQ(Filter(1)->ExpressionStr().toStdString(), "in ('A','O''B')");
  EXPECT_EQ(Applied, 1);
  EXPECT_EQ(ShownIds(), (std::set<int>{1, 2, 7}));
  // Reopened: the two values ticked, nothing else; the values come from the rows the other columns keep.
  F = Open(1);
  EXPECT_EQ(Ticked(F), (QStringList{"A", "O'B"}));
  // A click replaces nothing: it adds; clicking a ticked entry unticks it.
  ClickEntry(F, "A");
  EXPECT_EQ(Ticked(F), (QStringList{"O'B"}));
  Driver->Click(F->bOk);
  Driver->ProcessEvents(5);
  EXPECT_EQ(Filter(1)->ExpressionStr().toStdString(), "='O''B'");
  EXPECT_EQ(ShownIds(), (std::set<int>{2}));
}

TEST_F(FilterDropDownTest, CancelEscAndOkWithoutTicks) {
  Filter(1)->SetExpressionStr("='abc'");
  Grid->ApplyFilter();
  const int Before = Applied;
  const std::string Text = Filter(1)->ExpressionStr().toStdString();
  TDBGridFilterDropDownForm* F = Open(1);
  EXPECT_EQ(Ticked(F), (QStringList{"abc"}));
  ClickEntry(F, "A");
  Driver->Click(F->bCancel);
  Driver->ProcessEvents(5);
  EXPECT_FALSE(F->Visible());
  EXPECT_EQ(Filter(1)->ExpressionStr().toStdString(), Text);
  F = Open(1);
  EXPECT_EQ(Ticked(F), (QStringList{"abc"}));  // the cancelled tick is gone
  ClickEntry(F, "A");
  Driver->KeyClick(F->FilterList(), VK_ESCAPE);
  Driver->ProcessEvents(5);
  EXPECT_FALSE(F->Visible());
  EXPECT_EQ(Filter(1)->ExpressionStr().toStdString(), Text);
  EXPECT_EQ(Applied, Before);
  // OK with every tick taken away clears the column's filter and applies.
  F = Open(1);
  ClickEntry(F, "abc");
  EXPECT_TRUE(Ticked(F).isEmpty());
  Driver->Click(F->bOk);
  Driver->ProcessEvents(5);
  EXPECT_TRUE(Filter(1)->ExpressionStr().isEmpty());
  EXPECT_EQ(Applied, Before + 1);
  EXPECT_EQ(ShownIds().size(), std::size(Rows));
}

TEST_F(FilterDropDownTest, SearchNarrowsTheListAndSelectAllTakesOnlyTheVisibleEntries) {
  TDBGridFilterDropDownForm* F = Open(1);
  ClickEntry(F, "Пётр");
  TEditButtonEh* Clear = F->SearchEdit()->EditButtons()->Items(0);
  EXPECT_FALSE(Clear->Enabled());
  Driver->Type(F->SearchEdit(), "AB");
  Driver->ProcessEvents(5);
  // Case-insensitive contains; the select-all entry stays first.
  EXPECT_EQ(ListTexts(F), (QStringList{"(Выбрать все элементы)", "abc", "xabcx"}));
  EXPECT_TRUE(Clear->Enabled());
  EXPECT_EQ(F->SelectAllState(), cbUnchecked);
  ClickEntry(F, "(Выбрать все элементы)");
  EXPECT_EQ(F->SelectAllState(), cbChecked);
  // The hidden tick survives; select-all ticked only what is shown.
  EXPECT_EQ(Ticked(F), (QStringList{"abc", "xabcx", "Пётр"}));  // sorted by code
  EXPECT_TRUE(Driver->SavePng(F, QDir::temp().filePath("kez_filter_dropdown_search.png")));
  ClickEntry(F, "(Выбрать все элементы)");
  EXPECT_EQ(Ticked(F), (QStringList{"Пётр"}));
  // Cyrillic search, any case.
  F->SearchEdit()->SetText("пЁ");
  Driver->ProcessEvents(3);
  EXPECT_EQ(ListTexts(F), (QStringList{"(Выбрать все элементы)", "Пётр"}));
  EXPECT_EQ(F->SelectAllState(), cbChecked);
  // A search text that looks like a filter or a wildcard is only text.
  for (const char* S : {"%", "_", "'", "*"}) {
    F->SearchEdit()->SetText(S);
    Driver->ProcessEvents(2);
    QStringList Expected{"(Выбрать все элементы)"};
    for (Integer I = 0; I < F->BaseList()->Count(); ++I)
      if (F->BaseList()->Strings(I).contains(QString::fromUtf8(S))) Expected << F->BaseList()->Strings(I);
    EXPECT_EQ(ListTexts(F), Expected) << S;
  }
  // The search box's button clears the text: every entry is back.
  F->SearchEdit()->SetText("ab");
  bool Handled = false;
  Clear->Click(Clear, Handled);
  Driver->ProcessEvents(3);
  EXPECT_TRUE(F->SearchEdit()->Text().isEmpty());
  EXPECT_EQ(ListTexts(F).size(), F->BaseList()->Count() + 1);
  Driver->Click(F->bOk);
  Driver->ProcessEvents(5);
  EXPECT_EQ(Filter(1)->ExpressionStr().toStdString(), "='Пётр'");
  EXPECT_EQ(ShownIds(), (std::set<int>{4}));
}

// Values that look like SQL, quotes, Cyrillic and Null each filter for themselves and nothing more.
TEST_F(FilterDropDownTest, HostileValuesFilterLiterally) {
  struct TCase {
    Integer Col;
    const char* Entry;
    const char* Text;
    std::set<int> Ids;
  };
  const TCase Cases[] = {
      {1, "') or 1=1 --", "=''') or 1=1 --'", {8}},
      {1, "O'B", "='O''B'", {2}},
      {1, "Пётр", "='Пётр'", {4}},
      {1, "(Пустые)", "=''", {5}},
      {2, "(Пустые)", "=Null", {4}},
      {2, "7", "='7'", {5, 7}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Entry);
    Grid->ClearFilter();
    Grid->ApplyFilter();
    TDBGridFilterDropDownForm* F = Open(C.Col);
    ClickEntry(F, QString::fromUtf8(C.Entry));
    Driver->Click(F->bOk);
    Driver->ProcessEvents(5);
    EXPECT_EQ(Filter(C.Col)->ExpressionStr().toStdString(), std::string(C.Text));
    EXPECT_EQ(ShownIds(), C.Ids);
    // And it reopens with that one value ticked.
    F = Open(C.Col);
    EXPECT_EQ(Ticked(F).size(), 1);
    Driver->Click(F->bCancel);
  }
}

TEST_F(FilterDropDownTest, ADragSetsTheRangeToTheOppositeOfThePressedTick) {
  TDBGridFilterDropDownForm* F = Open(1);
  const Integer First = 1, Last = F->FilterList()->Items()->Count() - 1;
  ASSERT_GT(Last, 3);
  // From select-all (counts as the first value) down to the last: all ticked.
  Driver->MouseDown(F->FilterList(), ItemPoint(F, 0));
  Driver->MouseMove(F->FilterList(), ItemPoint(F, Last), TShiftState{ssLeft});
  Driver->MouseUp(F->FilterList(), ItemPoint(F, Last));
  Driver->ProcessEvents(3);
  EXPECT_EQ(Ticked(F).size(), F->BaseList()->Count());
  EXPECT_EQ(F->SelectAllState(), cbChecked);
  // From a ticked entry over two more: those three unticked.
  Driver->MouseDown(F->FilterList(), ItemPoint(F, First + 1));
  Driver->MouseMove(F->FilterList(), ItemPoint(F, First + 3), TShiftState{ssLeft});
  Driver->MouseUp(F->FilterList(), ItemPoint(F, First + 3));
  Driver->ProcessEvents(3);
  EXPECT_EQ(Ticked(F).size(), F->BaseList()->Count() - 3);
  EXPECT_FALSE(F->IsBaseChecked(F->BaseIndexOf(First + 2)));
  EXPECT_EQ(F->SelectAllState(), cbGrayed);
  // Space on the current entry adds it back.
  F->FilterList()->SetItemIndex(First + 2);
  Driver->Type(F->FilterList(), " ");
  Driver->ProcessEvents(3);
  EXPECT_TRUE(F->IsBaseChecked(F->BaseIndexOf(First + 2)));
  EXPECT_EQ(Ticked(F).size(), F->BaseList()->Count() - 2);
  Driver->Click(F->bCancel);
}

TEST_F(FilterDropDownTest, MenuButtonsSortClearAndFollowTheSortOption) {
  TDBGridFilterDropDownForm* F = Open(1);
  // Without automatic sort marking the sort buttons are hidden and clear-filter is the first row.
  EXPECT_FALSE(F->SortButton1()->Visible());
  EXPECT_FALSE(F->SortButton2()->Visible());
  EXPECT_EQ(F->ClearFilterButton()->Top(), 0);
  EXPECT_EQ(F->ClearFilterButton()->Caption().toStdString(), "(Очистить фильтр)");
  EXPECT_EQ(F->ClearColumnFilterButton()->Caption().toStdString(), "(Очистить фильтр в столбце)");
  EXPECT_EQ(F->CustomFilterButton()->Caption().toStdString(), "(Условие...)");
  EXPECT_GT(F->SearchEdit()->Top(), F->CustomFilterButton()->Top() + F->CustomFilterButton()->Height());
  Driver->Click(F->bCancel);
  Driver->ProcessEvents(5);

  Grid->SetOptionsEh(Grid->OptionsEh() + TDBGridEhOptions{dghAutoSortMarking});
  Grid->Columns()->Items(1)->Title()->SetTitleButton(true);
  F = Open(1);
  ASSERT_TRUE(F->SortButton1()->Visible());
  EXPECT_EQ(F->SortButton1()->Top(), 0);
  EXPECT_EQ(F->SortButton1()->Caption().toStdString(), "(Сортировка по возрастанию)");
  EXPECT_GT(F->ClearFilterButton()->Top(), F->SortButton2()->Top());
  EXPECT_TRUE(Driver->SavePng(F, QDir::temp().filePath("kez_filter_dropdown_menu.png")));
  Driver->Click(F->SortButton1());
  Driver->ProcessEvents(5);
  EXPECT_FALSE(F->Visible());
  EXPECT_EQ(Grid->Columns()->Items(1)->Title()->SortMarker(), smUpEh);

  // Clear column filter: only this column's text goes, and the grid applies.
  Filter(1)->SetExpressionStr("='A'");
  Filter(2)->SetExpressionStr(">1");
  Grid->ApplyFilter();
  const int Before = Applied;
  F = Open(1);
  Driver->Click(F->ClearColumnFilterButton());
  Driver->ProcessEvents(5);
  EXPECT_TRUE(Filter(1)->ExpressionStr().isEmpty());
  EXPECT_EQ(Filter(2)->ExpressionStr().toStdString(), ">1");
  EXPECT_EQ(Applied, Before + 1);
  // Clear filter: every column.
  F = Open(1);
  Driver->Click(F->ClearFilterButton());
  Driver->ProcessEvents(5);
  EXPECT_TRUE(Filter(2)->ExpressionStr().isEmpty());
  EXPECT_EQ(Applied, Before + 2);
  EXPECT_EQ(ShownIds().size(), std::size(Rows));
}

TEST_F(FilterDropDownTest, SavedSizeComesBackAndAPendingCloseNoticeSwallowsTheReopening) {
  TDBGridFilterDropDownForm* F = Open(1);
  const Integer W = F->Width(), H = F->Height();
  F->SetBounds(F->Left(), F->Top(), W + 60, H + 40);
  Driver->Click(F->bCancel);
  // The closing click's notice is still queued: the same column does not reopen.
  Grid->OpenColumnFilterDropDown(Grid->Columns()->Items(1));
  EXPECT_FALSE(F->Visible());
  Driver->ProcessEvents(5);
  EXPECT_EQ(F->Width(), W);  // the form's own size for other columns
  F = Open(1);
  EXPECT_EQ(F->Width(), W + 60);
  EXPECT_EQ(F->Height(), H + 40);
  Driver->Click(F->bCancel);
}

// The generic form as the pivot grid uses it: the caller fills the list and the ticks and reads them back.
TEST_F(FilterDropDownTest, TheGenericFormReturnsItsTicksToTheCaller) {
  TFilterDropDownForm* F = FilterDropDownForm();
  ASSERT_TRUE(F);
  EXPECT_EQ(F, FilterDropDownForm());  // one instance
  EXPECT_NE(static_cast<TFilterDropDownForm*>(DBGridFilterDropDownForm()), F);
  F->BaseList()->Clear();
  for (const char* V : {"", "North", "South", "Запад"}) F->BaseList()->Add(QString::fromUtf8(V));
  F->InitDataForBaseList();
  ASSERT_EQ(F->ListValuesCheckingState().size(), 4u);
  for (Integer I = 0; I < 4; ++I)
    EXPECT_TRUE(dynamic_cast<TDDFormListboxItemEhData*>(F->BaseList()->Objects(I))) << I;
  F->ListValuesCheckingState()[2] = true;
  int Calls = 0;
  bool Accepted = false;
  const TPoint P = Grid->ClientToScreen(TPoint(10, 10));
  F->ExecuteNomodal(TRect(P.X, P.Y, P.X + 100, P.Y + 20), nullptr, daLeft, nullptr, nullptr,
                    [&](TCustomForm*, bool Accept, TDynVarsEh*, TDropDownFormSysParams*) {
                      ++Calls;
                      Accepted = Accept;
                    });
  Driver->ProcessEvents(10);
  ASSERT_TRUE(F->Visible());
  EXPECT_EQ(ListTexts(F), (QStringList{"(Выбрать все элементы)", "(Пустые)", "North", "South", "Запад"}));
  EXPECT_EQ(F->SelectAllState(), cbGrayed);
  ClickEntry(F, "(Пустые)");
  Driver->Click(F->bOk);
  Driver->ProcessEvents(5);
  EXPECT_EQ(Calls, 1);
  EXPECT_TRUE(Accepted);
  EXPECT_EQ(F->ListValuesCheckingState(), (std::vector<bool>{true, false, true, false}));
}

TEST_F(FilterDropDownTest, TheTitleButtonAndCtrlTOpenTheDropDown) {
  const TRect B = Grid->TitleFilterButtonRect(2);
  ASSERT_FALSE(B.IsEmpty());
  const TRect Title = Grid->CellRect(Grid->IndicatorOffset() + 2, 0, false);
  EXPECT_GE(B.Right, Title.Right - 1);  // the title's right end, inside a 3D frame
  EXPECT_LE(B.Right, Title.Right);
  EXPECT_LE(B.Width(), Title.Width() / 2);
  // A click on the title's caption is no button click.
  Driver->ClickAt(Grid, TPoint(Title.Left + 5, Title.CenterPoint().Y));
  Driver->ProcessEvents(5);
  EXPECT_FALSE(DBGridFilterDropDownForm()->Visible());
  Driver->ClickAt(Grid, B.CenterPoint());
  Driver->ProcessEvents(10);
  TDBGridFilterDropDownForm* F = DBGridFilterDropDownForm();
  ASSERT_TRUE(F->Visible());
  EXPECT_EQ(F->Column(), Grid->Columns()->Items(2));
  // Under the button.
  EXPECT_GE(F->Top(), Grid->ClientToScreen(TPoint(0, B.Bottom)).Y - 1);
  ClickEntry(F, "7");
  Driver->Click(F->bOk);
  Driver->ProcessEvents(5);
  EXPECT_EQ(ShownIds(), (std::set<int>{5, 7}));
  EXPECT_TRUE(Driver->SavePng(Form, QDir::temp().filePath("kez_filter_title_buttons.png")));
  // Ctrl+T: the selected column's drop-down.
  Grid->SetSelectedIndex(1);
  Driver->Focus(Grid);
  Driver->KeyClick(Grid, 'T', TShiftState{ssCtrl});
  Driver->ProcessEvents(10);
  ASSERT_TRUE(F->Visible());
  EXPECT_EQ(F->Column(), Grid->Columns()->Items(1));
  Driver->Click(F->bCancel);
  Driver->ProcessEvents(5);
  // With the filter row under the titles there is no title button.
  Grid->STFilter()->SetLocation(stflUnderTitleFilterEh);
  EXPECT_TRUE(Grid->TitleFilterButtonRect(1).IsEmpty());
}

TEST_F(FilterDropDownTest, AClickIntoADataCellEndsFilterRowEditing) {
  Grid->STFilter()->SetLocation(stflUnderTitleFilterEh);
  Driver->ProcessEvents(5);
  ASSERT_EQ(Grid->TopDataOffset(), 2);
  const TRect FR = Grid->CellRect(Grid->IndicatorOffset() + 1, 1, false);
  Driver->ClickAt(Grid, TPoint(FR.Left + 10, FR.CenterPoint().Y));
  Driver->ProcessEvents(5);
  ASSERT_TRUE(Grid->FilterEditMode());
  ASSERT_TRUE(Grid->FilterEdit()->Visible());
  Driver->Type(Grid->FilterEdit(), "A");
  const TRect DR = Grid->CellRect(Grid->IndicatorOffset() + 2, Grid->TopDataOffset() + 2, false);
  Driver->ClickAt(Grid, DR.CenterPoint());
  Driver->ProcessEvents(5);
  EXPECT_FALSE(Grid->FilterEditMode());
  EXPECT_FALSE(Grid->FilterEdit()->Visible());
  EXPECT_EQ(Filter(1)->ExpressionStr().toStdString(), "A");  // the typed text is kept
  EXPECT_EQ(Table->FieldByName("id")->AsInteger(), 3);
  EXPECT_EQ(Grid->SelectedIndex(), 2);
}

// A button shown only while hot: the filter cell looks different with the mouse over it.
TEST_F(FilterDropDownTest, AHotOnlyFilterButtonShowsUnderTheMouse) {
  Grid->STFilter()->SetLocation(stflUnderTitleFilterEh);
  Grid->STFilter()->SetFilterButtonDrawTime(fbdtWhenCellHotEh);
  Driver->ProcessEvents(5);
  const Integer Col = Grid->IndicatorOffset() + 1;
  EXPECT_TRUE(Grid->CanHotTrackCell(Col, 1));
  const TRect FR = Grid->CellRect(Col, 1, false);
  auto Grab = [&](const char* Name) {
    const String File = QDir::temp().filePath(Name);
    EXPECT_TRUE(Driver->SavePng(Grid, File));
    QImage Img(File);
    return Img.copy(FR.Left, FR.Top, FR.Width(), FR.Height());
  };
  Driver->MouseMove(Grid, Grid->CellRect(Col, 3, false).CenterPoint());
  Driver->ProcessEvents(5);
  const QImage Cold = Grab("kez_filter_cell_cold.png");
  Driver->MouseMove(Grid, FR.CenterPoint());
  Driver->ProcessEvents(5);
  EXPECT_EQ(Grid->HotTrackCell().Y, 1);
  const QImage Hot = Grab("kez_filter_cell_hot.png");
  EXPECT_NE(Cold, Hot);
  // Always: the button is there with the mouse elsewhere too.
  Grid->STFilter()->SetFilterButtonDrawTime(fbdtAlwaysEh);
  Driver->MouseMove(Grid, Grid->CellRect(Col, 3, false).CenterPoint());
  Driver->ProcessEvents(5);
  EXPECT_NE(Grab("kez_filter_cell_always.png"), Cold);
}

TEST_F(FilterDropDownTest, RowPanelPlacesTheFilterEditorOverTheColumnsPlace) {
  Grid->STFilter()->SetLocation(stflUnderTitleFilterEh);
  Grid->RowPanel()->SetActive(true);
  Driver->ProcessEvents(10);
  ASSERT_TRUE(Grid->RowPanelActive());
  TColumnEh* C = Grid->Columns()->Items(2);
  const TRect Master = Grid->CellRect(Grid->IndicatorOffset(), Grid->TopDataOffset() - 1, false);
  const TRect Place = Grid->RowPanelColumnRect(C, Master, false);
  ASSERT_FALSE(Place.IsEmpty());
  Driver->ClickAt(Grid, TPoint(Place.Left + 5, Place.CenterPoint().Y));
  Driver->ProcessEvents(5);
  ASSERT_TRUE(Grid->FilterEditMode());
  EXPECT_EQ(Grid->FilterCol(), 2);
  const TRect E = Grid->FilterEdit()->BoundsRect();
  EXPECT_EQ(E.Left, Place.Left + 1);
  EXPECT_EQ(E.Right, Place.Right);
  EXPECT_EQ(E.Top, Place.Top);
}

// A lookup column's list: the display texts, and the empty entry for rows whose key is Null.
TEST_F(FilterDropDownTest, ALookupListHasTheEmptyEntryForNullKeys) {
  TMemTableEh Depts(nullptr);
  Depts.FieldDefs()->Add("id", ftInteger);
  Depts.FieldDefs()->Add("title", ftWideString, 20);
  Depts.CreateDataSet();
  for (int I = 1; I <= 10; ++I) {
    Depts.Append();
    Depts.Fields()->Fields(0)->SetAsInteger(I);
    Depts.Fields()->Fields(1)->SetAsString(QString("Цех %1").arg(I));
    Depts.Post();
  }
  TColumnEh* C = Grid->Columns()->Items(2);  // qty as a key: 7, 2, 1.5 ... and one Null
  C->LookupParams()->SetKeyFieldNames("qty");
  C->LookupParams()->SetLookupDataSet(&Depts);
  C->LookupParams()->SetLookupKeyFieldNames("id");
  C->LookupParams()->SetLookupDisplayFieldName("title");
  ASSERT_TRUE(C->LookupParams()->LookupActive());
  TDBGridFilterDropDownForm* F = Open(2);
  const QStringList Texts = ListTexts(F);
  EXPECT_TRUE(Texts.contains("Цех 7")) << Texts.join("|").toStdString();
  EXPECT_EQ(Texts.count("(Пустые)"), 1) << Texts.join("|").toStdString();
  Driver->Click(F->bCancel);
  Driver->ProcessEvents(5);
  C->LookupParams()->SetLookupDataSet(nullptr);
}

}  // namespace

// A grouping level's list: the level's column values, the level known while the list is open, its sort
// entries set the level's order the way the columns map them, and the first column's filter editor keeps
// clear of the level indent and the detail panel's sign.
TEST_F(FilterDropDownTest, AGroupLevelsListSortsTheLevelAndTheFirstColumnsEditorKeepsClearOfTheIndent) {
  TDBGridEhDataGroupsEh* DG = Grid->DataGrouping();
  auto* L = static_cast<TDBGridEhDataGroupLevelEh*>(DG->GroupLevels()->Add());
  L->SetColumnName(Grid->Columns()->Items(1)->Name());
  DG->SetActive(true);
  Driver->ProcessEvents(10);
  ASSERT_TRUE(Grid->GroupingRowsActive());

  Grid->OpenGroupLevelFilterDropDown(L, TRect(10, 4, 30, 24));
  Driver->ProcessEvents(10);
  TDBGridFilterDropDownForm* F = DBGridFilterDropDownForm();
  ASSERT_TRUE(F->Visible());
  EXPECT_EQ(F->Column(), Grid->Columns()->Items(1));
  EXPECT_EQ(Grid->InTitleFilterListboxGroupLevel(), L);
  EXPECT_GE(ListIndex(F, "O'B"), 0);
  // A second press while the list is open opens nothing else.
  Grid->OpenGroupLevelFilterDropDown(L, TRect(10, 4, 30, 24));
  EXPECT_EQ(Grid->InTitleFilterListboxGroupLevel(), L);

  // The sort entries of a list that belongs to the grid act on the level, not on the column's marker.
  TPopupListboxEh List(Grid);
  for (auto [Marker, Order] : {std::pair{smDownEh, soDescEh}, std::pair{smUpEh, soAscEh}}) {
    PopupListboxItemEhSort(Marker)->Execute(&List, 0, TPoint(0, 0), TShiftState());
    EXPECT_EQ(L->SortOrder(), Order) << int(Marker);
  }
  EXPECT_EQ(Grid->Columns()->Items(1)->Title()->SortMarker(), smNoneEh);
  Driver->Click(F->bCancel);
  Driver->ProcessEvents(5);
  EXPECT_EQ(Grid->InTitleFilterListboxGroupLevel(), nullptr);

  // The filter row's editor over the first column starts after the indent and the detail panel's sign.
  Grid->STFilter()->SetLocation(stflUnderTitleFilterEh);
  Driver->ProcessEvents(10);
  ASSERT_GT(Grid->ExtraFirstColumnWidth(), 0);
  const TRect Cell = Grid->CellRect(Grid->IndicatorOffset(), Grid->TopDataOffset() - 1, false);
  Grid->StartFilterEditing(0);
  Driver->ProcessEvents(5);
  ASSERT_TRUE(Grid->FilterEdit()->Visible());
  EXPECT_EQ(Grid->FilterEdit()->Left(), Cell.Left + Grid->ExtraFirstColumnWidth() + 1);
  Grid->StopFilterEditing();
  Grid->RowDetailPanel()->SetActive(true);
  Driver->ProcessEvents(10);
  const TRect Cell2 = Grid->CellRect(Grid->IndicatorOffset(), Grid->TopDataOffset() - 1, false);
  Grid->StartFilterEditing(0);
  Driver->ProcessEvents(5);
  EXPECT_EQ(Grid->FilterEdit()->Left(), Cell2.Left + Grid->ExtraFirstColumnWidth() + 18 + 1);
  // Another column is not shifted.
  const TRect Cell3 = Grid->CellRect(Grid->IndicatorOffset() + 1, Grid->TopDataOffset() - 1, false);
  Grid->StartFilterEditing(1);
  Driver->ProcessEvents(5);
  EXPECT_EQ(Grid->FilterEdit()->Left(), Cell3.Left + 1);
}

// With multi-line titles an always drawn filter button takes its part of the title before the text wraps.
TEST_F(FilterDropDownTest, AnAlwaysDrawnFilterButtonNarrowsTheTitleTextArea) {
  Grid->Columns()->Items(2)->Title()->SetSortMarker(smUpEh);
  const Integer B = Grid->Columns()->Items(1)->Title()->GetFilterButtonAreaWidth();
  ASSERT_GT(B, 0);
  struct Case {
    TDBGridFilterButtonDrawTimeEh Time;
    Integer Name, Qty;
  };
  for (const Case& K : {Case{fbdtAlwaysEh, B, 16 + B}, Case{fbdtWhenCellHotEh, 0, 16}, Case{fbdtWhenRowHotEh, 0, 16}}) {
    Grid->STFilter()->SetFilterButtonDrawTime(K.Time);
    TDBGridMultiTitleTreeListEh Tree;
    Tree.CreateFieldTree(Grid);
    ASSERT_EQ(Tree.GetRoot()->Count(), 3);
    EXPECT_EQ(Tree.GetRoot()->Items(1)->WIndent(), K.Name) << int(K.Time);
    EXPECT_EQ(Tree.GetRoot()->Items(2)->WIndent(), K.Qty) << int(K.Time);
  }
  // Without the filter in the titles there is no button to make room for.
  Grid->STFilter()->SetFilterButtonDrawTime(fbdtAlwaysEh);
  Grid->STFilter()->SetLocation(stflUnderTitleFilterEh);
  TDBGridMultiTitleTreeListEh Tree;
  Tree.CreateFieldTree(Grid);
  EXPECT_EQ(Tree.GetRoot()->Items(1)->WIndent(), 0);
}

// The menu buttons in the style's look: the hot one as the style's hot menu item,
// the separator as the style's menu separator line.
TEST_F(FilterDropDownTest, MenuButtonsDrawTheStylesHotMenuItemAndSeparator) {
  ASSERT_TRUE(ThemesEnabledEh());
  TDBGridFilterDropDownForm* F = Open(1);
  TDBGridMenuButtonEh* B = F->ClearFilterButton();
  auto Grab = [&](const char* Name) {
    const String File = QDir::temp().filePath(Name);
    EXPECT_TRUE(Driver->SavePng(F, File));
    return QImage(File);
  };
  const TPoint P(B->Left() + B->Width() - 6, B->Top() + B->Height() / 2);
  const QImage Cold = Grab("kez_filter_menu_cold.png");
  B->Perform(CM_MOUSEENTER, 0, 0);
  Driver->ProcessEvents(5);
  const QImage Hot = Grab("kez_filter_menu_hot.png");
  // The system style's hot menu item is filled with the selection colour.
  const TColor Fill = ColorToRGB(StyleServices()->GetSystemColor(clHighlight));
  EXPECT_NE(Cold.pixel(P.X, P.Y), Hot.pixel(P.X, P.Y));
  EXPECT_EQ(QColor(Hot.pixel(P.X, P.Y)), QColor(GetRValue(Fill), GetGValue(Fill), GetBValue(Fill)));
  B->Perform(CM_MOUSELEAVE, 0, 0);
  Driver->ProcessEvents(5);
  EXPECT_EQ(Grab("kez_filter_menu_cold2.png"), Cold);
  // The separator under the custom-filter button: one row of the line colour across the background.
  const Integer X = B->Left() + B->Width() / 2;
  const QRgb Back = Cold.pixel(X, F->CustomFilterButton()->Top() + 1);
  int Lines = 0;
  for (Integer Y = F->CustomFilterButton()->Top() + F->CustomFilterButton()->Height(); Y < F->SearchEdit()->Top(); ++Y)
    if (Cold.pixel(X, Y) != Back) ++Lines;
  EXPECT_GE(Lines, 1);
  F->Close();
}
