// The navigator strip beside the horizontal scroll bar, over an in-memory table filled from PostgreSQL: the
// records count with the selected ones, the totals of the selected cells and copying one of them, the button
// states and actions (with the delete confirmation), a held button repeating, and the scroll-bar panel that
// carries the strip with the tool resources' glyph lists.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <memory>

#include "framework/ado/ADODB.h"
#include "framework/controls/Dialogs.h"
#include "framework/controls/Forms.h"
#include "framework/graphics/Clipbrd.h"
#include "grid/dbgrid/DBGridEh.h"
#include "grid/dbgrid/DBGridEhGrouping.h"
#include "grid/dbgrid/DBGridEhToolCtrls.h"
#include "grid/memtable/MemTableEh.h"
#include "tests/common/TestEnv.h"
#include "tests/grid/GridFormTest.h"
#include "tests/support/TestDriver.h"

namespace {

class GridNavigator : public TGridFormTest<> {
 protected:
  void SetUp() override {
    REQUIRE_TEST_DB();
    Conn = TestDb::Connect(&Owner);
    Conn->Execute("drop table if exists gpn_item");
    Conn->Execute("create table gpn_item (id integer primary key, qty integer, note text)");
    // Rows 1 and 2 hold 1 and 2 beside empty texts, 3 and 4 texts only, the rest their id and no text.
    Conn->Execute(
        "insert into gpn_item select g, case g when 1 then 1 when 2 then 2 when 3 then null when 4 then null "
        "else g end, case g when 1 then '' when 2 then '' when 3 then 'a' when 4 then 'b' end "
        "from generate_series(1, 40) g");
    std::unique_ptr<TADOQuery> Q(TestDb::OpenQuery(nullptr, Conn, "select id, qty, note from gpn_item order by id"));
    Table = new TMemTableEh(&Owner);
    Table->LoadFromDataSet(Q.get(), -1, lmCopy, false);
    Table->Open();
    Table->First();
    Source = TestDb::NewSource(&Owner, Table);
    MakeGridForm(720, 320);
    Grid->SetOptions(Grid->Options() + TDBGridOptions{dgMultiSelect});
    AddGridColumns(Grid, {"id", "qty", "note"});
    Grid->HorzScrollBar()->ExtraPanel()->SetVisible(true);
    ShowGrid(30);
  }
  void TearDown() override {
    TFormTest::TearDown();
    if (Conn && Conn->Connected()) Conn->Execute("drop table if exists gpn_item");
    TGridFormTest::TearDown();
  }
  TDBGridEhNavigatorPanel* Nav() { return Grid->HorzScrollBarPanel()->ExtraPanel(); }
  TBookmark RowBm(Integer RecNo) {
    Table->SetRecNo(RecNo);
    return Table->GetBookmark();
  }
  // Enabled flags of the ten buttons as "1"/"0" in button order.
  String ButtonStates() {
    String S;
    for (Integer I = 0; I < 10; ++I) S += Nav()->NavButton(TNavigateBtnEh(I))->Enabled() ? "1" : "0";
    return S;
  }
};

TEST_F(GridNavigator, RecordsFieldCountsRecordsAndSelectedOnes) {
  ASSERT_TRUE(Nav()->Visible());
  EXPECT_EQ(Nav()->RecordsInfoText(), "40");
  Grid->SelectedRows()->SetCurrentRowSelected(true);
  Table->SetRecNo(5);
  Grid->SelectedRows()->SetCurrentRowSelected(true);
  EXPECT_EQ(Nav()->RecordsInfoText(), "40 (2)");
  // The field is wide enough for its text.
  EXPECT_GE(Nav()->RecordsInfo()->Width(), Nav()->Canvas()->TextWidth("40 (2)"));
  // Nothing without an active data set.
  Table->Close();
  EXPECT_EQ(Nav()->RecordsInfoText(), "");
}

TEST_F(GridNavigator, SelectionTotalsOfRectanglesAndRecords) {
  struct Case {
    Integer LeftCol, TopRec, RightCol, BottomRec;
    const char* Text;
  } Cases[] = {
      // 1, 2 and two empty texts.
      {1, 1, 2, 2, " Sum: 3   Count: 2   Average: 1,5   Min: 1   Max: 2 "},
      // Texts only: the count alone.
      {2, 3, 2, 4, " Count: 2 "},
      // Nulls and empty texts: a count of nothing, and nothing else.
      {1, 3, 1, 4, " Count: 0 "},
      {2, 1, 2, 2, " Count: 0 "},
      // Negative-free mixed rows: ids 5..6 and qty 5..6.
      {0, 5, 1, 6, " Sum: 22   Count: 4   Average: 5,5   Min: 5   Max: 6 "},
  };
  for (const Case& C : Cases) {
    Grid->Selection()->Rect()->Select(C.LeftCol, RowBm(C.TopRec), false);
    Grid->Selection()->Rect()->Select(C.RightCol, RowBm(C.BottomRec), true);
    ASSERT_EQ(Grid->SelectionType(), gstRectangle);
    Driver->ProcessEvents(5);
    EXPECT_EQ(Nav()->SelectionInfoPanelText().toStdString(), C.Text) << C.LeftCol << "," << C.TopRec;
    EXPECT_TRUE(Nav()->SelectionInfo()->Visible());
    EXPECT_TRUE(Nav()->SelectionDivider()->Visible());
  }
  // Records: the visible columns of rows 1 and 7 (ids 1 and 7, qty 1 and 7; texts "" and none).
  Grid->Selection()->Clear();
  Table->SetRecNo(1);
  Grid->SelectedRows()->SetCurrentRowSelected(true);
  Table->SetRecNo(7);
  Grid->SelectedRows()->SetCurrentRowSelected(true);
  EXPECT_EQ(Grid->SelectionType(), gstRecordBookmarks);
  EXPECT_EQ(Nav()->SelectionInfoPanelText().toStdString(), " Sum: 16   Count: 4   Average: 4   Min: 1   Max: 7 ");
  // Each value's pixels lie inside the text, in order.
  const auto& Items = Nav()->SelectionInfoItems();
  ASSERT_EQ(Items.size(), 5u);
  EXPECT_EQ(Items[0].Text, "16");
  for (size_t I = 1; I < Items.size(); ++I) EXPECT_GT(Items[I].Start, Items[I - 1].Finish);
  // No selection: the field and its divider are hidden.
  Grid->Selection()->Clear();
  Driver->ProcessEvents(5);
  EXPECT_EQ(Nav()->SelectionInfoPanelText(), "");
  EXPECT_FALSE(Nav()->SelectionInfo()->Visible());
  EXPECT_FALSE(Nav()->SelectionDivider()->Visible());
}

TEST_F(GridNavigator, AWholeColumnAndEverythingSumAsPsqlWould) {
  Grid->Selection()->Columns()->Select(Grid->Columns()->Items(1), false);
  ASSERT_EQ(Grid->SelectionType(), gstColumns);
  // qty: 1 + 2 + (5..40) = 3 + 810.
  EXPECT_TRUE(Nav()->SelectionInfoPanelText().startsWith(" Sum: 813   Count: 38   Average: 21,39"));
  Grid->Selection()->SelectAll();
  ASSERT_EQ(Grid->SelectionType(), gstAll);
  // ids 1..40 (820) and qty (813); two non-empty texts count too.
  EXPECT_TRUE(Nav()->SelectionInfoPanelText().startsWith(" Sum: 1633   Count: 80   "));
}

TEST_F(GridNavigator, ClickOnAValueCopiesIt) {
  Grid->Selection()->Rect()->Select(1, RowBm(1), false);
  Grid->Selection()->Rect()->Select(2, RowBm(2), true);
  Driver->ProcessEvents(10);
  TNavButtonEh* Field = Nav()->SelectionInfo();
  ASSERT_TRUE(Field->Visible());
  const auto& Items = Nav()->SelectionInfoItems();
  ASSERT_EQ(Items.size(), 5u);
  Field->Canvas()->Font()->Assign(Grid->Font());
  const Integer Offset = (Field->Width() - Field->Canvas()->TextWidth(Nav()->SelectionInfoPanelText())) / 2;
  TMenuItem* Copy = DBGridEhRes()->Copy1;
  Copy->SetHint("");
  // On a label: no menu.
  Driver->MouseDown(Field, TPoint(Offset + 3, Field->Height() / 2));
  Driver->MouseUp(Field, TPoint(Offset + 3, Field->Height() / 2));
  EXPECT_EQ(Copy->Hint(), "");
  // On the average's value: the menu offers "Copy" and puts "1,5" on the clipboard.
  Clipboard()->SetAsText("before");
  const TPoint At(Offset + (Items[2].Start + Items[2].Finish) / 2, Field->Height() / 2);
  Driver->WhileModal([&] { Driver->ChoosePopupItem("Copy"); });
  Driver->MouseDown(Field, At);
  Driver->MouseUp(Field, At);
  Driver->ProcessEvents(20);
  EXPECT_EQ(Copy->Hint(), "1,5");
  EXPECT_EQ(Clipboard()->AsText(), "1,5");
}

TEST_F(GridNavigator, ButtonStatesFollowPositionEditingAndRights) {
  Table->First();
  Driver->ProcessEvents(5);
  // First Prior Next Last Insert Delete Edit Post Cancel Refresh
  EXPECT_EQ(ButtonStates(), "0011111001");
  Table->Last();
  EXPECT_EQ(ButtonStates(), "1100111001");
  Table->Edit();
  EXPECT_EQ(ButtonStates(), "1100110111");
  Table->Cancel();
  Grid->SetAllowedOperations(TDBGridEhAllowedOperations{alopUpdateEh});
  Nav()->UpdateButtonsState();
  // Insert, Delete, Edit, Post, Cancel follow the grid's rights.
  EXPECT_EQ(ButtonStates().mid(4), "001001");
  Grid->SetAllowedOperations(TDBGridEhAllowedOperations{alopInsertEh, alopUpdateEh, alopDeleteEh, alopAppendEh});
  Grid->SetReadOnly(true);
  Nav()->UpdateButtonsState();
  EXPECT_EQ(ButtonStates().mid(4), "000001");
  Grid->SetReadOnly(false);
  // A disabled strip has every button off; enabled again they follow the data set once more.
  Nav()->UpdateButtonsState();
  const String Before = ButtonStates();
  Nav()->SetEnabled(false);
  EXPECT_EQ(ButtonStates(), "0000000000");
  Nav()->SetEnabled(true);
  EXPECT_EQ(ButtonStates(), Before);
  EXPECT_NE(Before, "0000000000");
  // Without a data source everything is off.
  Nav()->SetDataSource(nullptr);
  EXPECT_EQ(ButtonStates(), "0000000000");
}

TEST_F(GridNavigator, ButtonsActOnTheDataSetAndDeleteAsks) {
  Grid->SetOptions(Grid->Options() + TDBGridOptions{dgConfirmDelete});
  std::vector<TNavigateBtnEh> Before, After;
  Nav()->BeforeAction = [&](TObject*, TNavigateBtnEh B) { Before.push_back(B); };
  Nav()->OnClick = [&](TObject*, TNavigateBtnEh B) { After.push_back(B); };
  Driver->Click(Nav()->NavButton(nbLastEh));
  EXPECT_EQ(Table->RecNo(), 40);
  Driver->Click(Nav()->NavButton(nbPriorEh));
  EXPECT_EQ(Table->RecNo(), 39);
  Driver->Click(Nav()->NavButton(nbFirstEh));
  EXPECT_EQ(Table->RecNo(), 1);
  EXPECT_EQ(Before, (std::vector<TNavigateBtnEh>{nbLastEh, nbPriorEh, nbFirstEh}));
  EXPECT_EQ(After, Before);
  // Delete of the current record asks; Cancel keeps it, OK deletes it.
  Driver->ExpectMessageBox("Delete record?", "", IDCANCEL);
  Driver->Click(Nav()->NavButton(nbDeleteEh));
  EXPECT_EQ(Table->RecordCount(), 40);
  Driver->ExpectMessageBox("Delete record?", "", IDOK);
  Driver->Click(Nav()->NavButton(nbDeleteEh));
  EXPECT_EQ(Table->RecordCount(), 39);
  // With records selected the grid's delete of the selection runs, asking its own question.
  Table->SetRecNo(3);
  Grid->SelectedRows()->SetCurrentRowSelected(true);
  Table->SetRecNo(4);
  Grid->SelectedRows()->SetCurrentRowSelected(true);
  Driver->ExpectMessageBox("", "", IDOK);
  Driver->Click(Nav()->NavButton(nbDeleteEh));
  EXPECT_EQ(Table->RecordCount(), 37);
  EXPECT_TRUE(Driver->AllExpectationsMet());
  // The grid's hook may take a button over.
  Grid->OnNavigatorPanelButtonClick = [](TCustomDBGridEh*, TNavigateBtnEh B, bool& Processed) {
    Processed = B == nbNextEh;
  };
  Table->First();
  Driver->Click(Nav()->NavButton(nbNextEh));
  EXPECT_EQ(Table->RecNo(), 1);
  // Insert and Post, Cancel.
  Grid->OnNavigatorPanelButtonClick = nullptr;
  Driver->Click(Nav()->NavButton(nbInsertEh));
  EXPECT_EQ(Table->State(), dsInsert);
  Driver->Click(Nav()->NavButton(nbCancelEh));
  EXPECT_EQ(Table->State(), dsBrowse);
  // The after-click event fires without a data source too.
  After.clear();
  Nav()->SetDataSource(nullptr);
  Nav()->NavBtnClick(nbRefreshEh);
  EXPECT_EQ(After, (std::vector<TNavigateBtnEh>{nbRefreshEh}));
}

TEST_F(GridNavigator, AHeldNextButtonRepeatsAfter400ThenEvery100Ms) {
  TNavButtonEh* Next = Nav()->NavButton(nbNextEh);
  EXPECT_TRUE(Next->NavStyle().Contains(nsAllowTimer));
  EXPECT_FALSE(Nav()->NavButton(nbLastEh)->NavStyle().Contains(nsAllowTimer));
  Table->First();
  const TPoint Mid(Next->Width() / 2, Next->Height() / 2);
  Driver->MouseDown(Next, Mid);
  ASSERT_NE(Next->RepeatTimer(), nullptr);
  EXPECT_TRUE(Next->RepeatTimer()->Enabled());
  EXPECT_EQ(Next->RepeatTimer()->Interval(), 400u);
  // Each tick while held clicks again and shortens the wait to 100 ms.
  Next->RepeatTimer()->OnTimer(Next->RepeatTimer());
  EXPECT_EQ(Next->RepeatTimer()->Interval(), 100u);
  Next->RepeatTimer()->OnTimer(Next->RepeatTimer());
  EXPECT_EQ(Table->RecNo(), 3);
  Driver->MouseUp(Next, Mid);
  EXPECT_FALSE(Next->RepeatTimer()->Enabled());
  // The release clicks once more.
  EXPECT_EQ(Table->RecNo(), 4);
}

TEST_F(GridNavigator, KeysMoveTheFocusMarkAndSpaceClicks) {
  Nav()->SetTabStop(true);
  Driver->Focus(Nav());
  Driver->ProcessEvents(5);
  EXPECT_EQ(Nav()->FocusedButtonIndex(), nbFirstEh);
  Grid->HorzScrollBar()->ExtraPanel()->SetNavigatorButtons(TNavButtonSetEh{nbFirstEh, nbNextEh, nbLastEh, nbRefreshEh});
  Driver->KeyClick(Nav(), VK_RIGHT);
  EXPECT_EQ(Nav()->FocusedButtonIndex(), nbNextEh);
  Driver->KeyClick(Nav(), VK_SPACE);
  EXPECT_EQ(Table->RecNo(), 2);
  Driver->KeyClick(Nav(), VK_RIGHT);
  Driver->KeyClick(Nav(), VK_RIGHT);
  EXPECT_EQ(Nav()->FocusedButtonIndex(), nbRefreshEh);
  Driver->KeyClick(Nav(), VK_RIGHT);
  EXPECT_EQ(Nav()->FocusedButtonIndex(), nbRefreshEh);
  Driver->KeyClick(Nav(), VK_LEFT);
  EXPECT_EQ(Nav()->FocusedButtonIndex(), nbLastEh);
  Grid->HorzScrollBar()->ExtraPanel()->SetNavigatorButtons(TNavButtonSetEh{nbLastEh});
  Driver->KeyClick(Nav(), VK_LEFT);
  EXPECT_EQ(Nav()->FocusedButtonIndex(), nbFirstEh);
}

TEST_F(GridNavigator, HintsDefaultToTheLanguageTextsAndUserLinesOverride) {
  EXPECT_EQ(Nav()->NavButton(nbFirstEh)->Hint(), "Первая запись");
  EXPECT_EQ(Nav()->NavButton(nbRefreshEh)->Hint(), "Обновить данные");
  TStringList L;
  L.Add("");
  L.Add("Назад");
  Nav()->SetHints(&L);
  EXPECT_EQ(Nav()->NavButton(nbFirstEh)->Hint(), "Первая запись");
  EXPECT_EQ(Nav()->NavButton(nbPriorEh)->Hint(), "Назад");
}

TEST_F(GridNavigator, ScrollBarPanelsAndToolGlyphs) {
  auto* V = dynamic_cast<TDBGridEhScrollBarPanelControl*>(Grid->VertScrollBarPanelControl());
  ASSERT_NE(V, nullptr);
  EXPECT_FALSE(V->ExtraPanel()->Visible());
  TDBGridEhScrollBarPanelControl* H = Grid->HorzScrollBarPanel();
  // The scroll bar sits right of the strip.
  EXPECT_EQ(H->ScrollBar()->Left(), Nav()->Width());
  EXPECT_EQ(Nav()->Width(), Nav()->OptimalWidth());
  H->SetParams(0, 0, 10, 11);
  EXPECT_FALSE(H->ScrollBar()->Enabled());
  H->SetParams(0, 0, 10, 10);
  EXPECT_TRUE(H->ScrollBar()->Enabled());
  // A narrow grid shrinks the strip to the panel's width less two scroll-bar heights.
  Form->SetWidth(220);
  Driver->ProcessEvents(10);
  EXPECT_EQ(Nav()->Width(), std::max(0, H->MaxSizeForExtraPanel()));
  EXPECT_EQ(H->MaxSizeForExtraPanel(), H->Width() - 2 * GetSystemMetrics(SM_CYHSCROLL));
  // The glyph lists: sizes and counts; the strip takes the lists of the look in force.
  TDBGridEhRes* R = DBGridEhRes();
  struct {
    TImageList* L;
    Integer Size, Count;
  } Lists[] = {{R->IMList10, 10, 18}, {R->IMList10D, 10, 14}, {R->IMList12, 12, 19},
               {R->IMList12_D, 12, 17}, {R->IMList10Bmp, 10, 18}, {R->IMList10DBmp, 10, 16}};
  for (const auto& X : Lists) {
    EXPECT_EQ(X.L->Width(), X.Size) << X.L->Name().toStdString();
    EXPECT_EQ(X.L->Height(), X.Size) << X.L->Name().toStdString();
    EXPECT_EQ(X.L->Count(), X.Count) << X.L->Name().toStdString();
  }
  EXPECT_EQ(Nav()->Images(), ThemesEnabledEh() ? R->IMList10 : R->IMList10Bmp);
  EXPECT_EQ(Nav()->DisabledImages(), ThemesEnabledEh() ? R->IMList10D : R->IMList10DBmp);
  // Items hidden through the scroll bar's settings leave the strip.
  Grid->HorzScrollBar()->ExtraPanel()->SetVisibleItems(TGridSBItemsEh{gsbiRecordsInfoEh});
  EXPECT_FALSE(Nav()->NavButton(nbFirstEh)->Visible());
  EXPECT_FALSE(Nav()->ButtonsDivider()->Visible());
  Grid->HorzScrollBar()->ExtraPanel()->SetVisible(false);
  EXPECT_FALSE(Nav()->Visible());
}

// The search panel placed beside the horizontal scroll bar: the strip holds the field after its buttons, at its
// automatic width for the strip's height, behind a divider; typing there searches the grid; placed on top again the
// field leaves the strip, which shrinks back; an external search panel is hidden.
// A grid whose extra panel is hidden has no strip until the strip is shown or asked for; made then, it is the
// grid's strip all the same: linked to the grid's data source, with the panel's items and buttons, its buttons in
// the same states as those of the grid beside it over the same data set, and placed left of the scroll bar.
TEST_F(GridNavigator, AStripMadeWhenNeededIsTheGridsStrip) {
  const auto MakeGrid = [this] {
    auto* G = new TDBGridEh(Form);
    G->SetParent(Form);
    G->SetAlign(alBottom);
    G->SetHeight(100);
    AddGridColumns(G, {"id", "qty", "note"});
    G->SetDataSource(Source);
    return G;
  };
  TDBGridEh* Shown = MakeGrid();
  TDBGridEh* Asked = MakeGrid();
  Asked->HorzScrollBar()->ExtraPanel()->SetNavigatorButtons(TNavButtonSetEh{nbFirstEh, nbLastEh, nbRefreshEh});
  Asked->HorzScrollBar()->ExtraPanel()->SetVisibleItems(TGridSBItemsEh{gsbiNavigator});
  Driver->ProcessEvents(20);
  for (TDBGridEh* G : {Shown, Asked}) {
    auto* V = dynamic_cast<TDBGridEhScrollBarPanelControl*>(G->VertScrollBarPanelControl());
    ASSERT_NE(V, nullptr);
    EXPECT_FALSE(G->HorzScrollBarPanel()->ExtraPanelMade());
    EXPECT_FALSE(V->ExtraPanelMade());
  }
  Table->SetRecNo(40);
  Driver->ProcessEvents(5);
  const String States = ButtonStates();

  // Shown through the scroll bar's settings, without anybody asking for the strip first.
  Shown->HorzScrollBar()->ExtraPanel()->SetVisible(true);
  Driver->ProcessEvents(20);
  TDBGridEhScrollBarPanelControl* H = Shown->HorzScrollBarPanel();
  ASSERT_TRUE(H->ExtraPanelMade());
  TDBGridEhNavigatorPanel* N = H->ExtraPanel();
  EXPECT_TRUE(N->Visible());
  EXPECT_EQ(N->DataSource(), Source);
  EXPECT_EQ(N->RecordsInfoText(), "40");
  EXPECT_GT(N->Width(), 0);
  EXPECT_EQ(N->Width(), N->OptimalWidth());
  EXPECT_EQ(H->ScrollBar()->Left(), N->Width());
  String ShownStates;
  for (Integer I = 0; I < 10; ++I) ShownStates += N->NavButton(TNavigateBtnEh(I))->Enabled() ? "1" : "0";
  EXPECT_EQ(ShownStates, States);

  // Asked for while its panel stays hidden: the panel's settings and the grid's data source, and hidden.
  TDBGridEhNavigatorPanel* A = Asked->HorzScrollBarPanel()->ExtraPanel();
  ASSERT_NE(A, nullptr);
  EXPECT_FALSE(A->Visible());
  EXPECT_EQ(A->DataSource(), Source);
  EXPECT_TRUE(A->VisibleButtons() == (TNavButtonSetEh{nbFirstEh, nbLastEh, nbRefreshEh}));
  EXPECT_TRUE(A->VisibleItems() == TGridSBItemsEh{gsbiNavigator});
  EXPECT_EQ(Asked->HorzScrollBarPanel()->ScrollBar()->Left(), 0);
  // The vertical panel's strip, asked for, stays hidden.
  auto* V = dynamic_cast<TDBGridEhScrollBarPanelControl*>(Asked->VertScrollBarPanelControl());
  EXPECT_FALSE(V->ExtraPanel()->Visible());
}

TEST_F(GridNavigator, SearchFieldSitsInTheStripAndLeavesItForTheTop) {
  const Integer Bare = Nav()->Width();
  TDBGridSearchPanelEh* SP = Grid->SearchPanel();
  SP->SetLocation(splHorzScrollBarExtraPanelEh);
  SP->SetVisible(true);
  Driver->ProcessEvents(20);
  auto* Field = dynamic_cast<TSearchPanelControlEh*>(Nav()->SearchPanelControl());
  ASSERT_NE(Field, nullptr);
  EXPECT_EQ(Field, Grid->SearchPanelControl());
  EXPECT_EQ(Field->Parent(), Nav());
  EXPECT_TRUE(Field->Visible());
  const Integer H = Nav()->ClientHeight() - 1;
  EXPECT_EQ(Field->Width(), Field->CalcAutoWidthForHeight(H));
  EXPECT_EQ(Field->Left(), Nav()->NavButton(nbRefreshEh)->BoundsRect().Right + Nav()->DividerWidth());
  EXPECT_EQ(Nav()->Width(), Nav()->OptimalWidth());
  // The width counts the field at the client height, one more than it is laid out at.
  EXPECT_EQ(Nav()->Width(), Bare + Nav()->DividerWidth() + Field->CalcAutoWidthForHeight(H + 1));
  EXPECT_LE(Field->BoundsRect().Right, Nav()->ClientWidth());
  Driver->Type(Field->FindEditor(), "7'; drop");
  Driver->ProcessEvents(20);
  EXPECT_EQ(SP->SearchingText(), "7'; drop");
  SP->SetLocation(splGridTopEh);
  Driver->ProcessEvents(20);
  EXPECT_EQ(Nav()->SearchPanelControl(), nullptr);
  EXPECT_EQ(Grid->SearchPanelControl()->Parent(), Grid);
  EXPECT_TRUE(Grid->SearchPanelControl()->Visible());
  EXPECT_EQ(Nav()->Width(), Bare);
  SP->SetLocation(splExternal);
  Driver->ProcessEvents(10);
  EXPECT_FALSE(Grid->SearchPanelControl()->Visible());
  // Back in the strip, for the picture of it.
  SP->SetLocation(splHorzScrollBarExtraPanelEh);
  Driver->ProcessEvents(20);
  EXPECT_EQ(Nav()->SearchPanelControl(), Grid->SearchPanelControl());
  EXPECT_TRUE(Grid->SearchPanelControl()->Visible());
  Grid->Selection()->Rect()->Select(1, RowBm(1), false);
  Grid->Selection()->Rect()->Select(2, RowBm(2), true);
  Driver->ProcessEvents(30);
  ASSERT_TRUE(Driver->SavePng(Form, QDir::temp().filePath("kez_grid_navigator_search.png")));
}

TEST_F(GridNavigator, PictureOfTheStripWithTotals) {
  Grid->Selection()->Rect()->Select(1, RowBm(1), false);
  Grid->Selection()->Rect()->Select(2, RowBm(2), true);
  Table->SetRecNo(3);
  Driver->ProcessEvents(30);
  const String File = QDir::temp().filePath("kez_grid_navigator.png");
  ASSERT_TRUE(Driver->SavePng(Form, File));
  const QImage Img(File);
  ASSERT_FALSE(Img.isNull());
  // The strip is drawn: its buttons' glyphs put dark pixels in the bottom band.
  const TRect B = Nav()->NavButton(nbNextEh)->BoundsRect();
  const TPoint Org = Nav()->ClientToParent(TPoint(B.Left, B.Top), Form);
  Integer Dark = 0;
  for (Integer Y = Org.Y; Y < Org.Y + B.Height(); ++Y)
    for (Integer X = Org.X; X < Org.X + B.Width(); ++X)
      if (qGray(Img.pixel(X, Y)) < 100) ++Dark;
  EXPECT_GT(Dark, 4);
}


TEST_F(GridNavigator, GroupAndFooterRowsAreNoRecordsForTheButtons) {
  TDBGridEhDataGroupsEh* DG = Grid->DataGrouping();
  DG->GroupLevels()->Add()->SetColumn(Grid->FindFieldColumn("note"));
  TGridDataGroupFooterEh* F = DG->Footers()->Add();
  F->SetVisible(true);
  DG->SetDefaultStateExpanded(true);
  DG->SetActive(true);
  Driver->Focus(Grid);
  Driver->ProcessEvents(10);
  ASSERT_TRUE(DG->IsGroupingWorks());
  // The first row is a group row: moving works, Insert, Delete and Edit do not.
  Grid->SetRow(Grid->TopDataOffset());
  Driver->ProcessEvents(5);
  ASSERT_EQ(Grid->GroupDataNodeOfRow(Grid->Row())->NodeType(), dntDataGroupEh);
  EXPECT_EQ(ButtonStates().mid(4, 3), "000");
  // One row down is its first record: all three come back.
  Driver->KeyClick(Grid, VK_DOWN);
  Driver->ProcessEvents(5);
  ASSERT_EQ(Grid->GroupDataNodeOfRow(Grid->Row())->NodeType(), dntDataSetRecordEh);
  EXPECT_EQ(ButtonStates().mid(4, 3), "111");
  // The group's footer row is no record either.
  TGroupDataTreeNodeEh* Node = nullptr;
  while (Grid->Row() + 1 < Grid->RowCount()) {
    Driver->KeyClick(Grid, VK_DOWN);
    Driver->ProcessEvents(2);
    Node = Grid->GroupDataNodeOfRow(Grid->Row());
    if (Node && Node->NodeType() == dntDataGroupFooterEh) break;
  }
  ASSERT_TRUE(Node && Node->NodeType() == dntDataGroupFooterEh);
  EXPECT_EQ(ButtonStates().mid(4, 3), "000");
}

}  // namespace
