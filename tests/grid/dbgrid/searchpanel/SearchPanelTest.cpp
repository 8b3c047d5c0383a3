// The data grid's search panel, driven through the framework's input path: Ctrl+F, typing, next and previous
// against the same search in SQL, Enter filtering to the rows the server's own search keeps and giving the data
// set its filter back, hostile texts, the matching rules, the settings tree, and the running hit count over an
// in-memory table.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QScreen>
#include <QThread>
#include <QWidget>
#include <memory>

#include "framework/ado/ADODB.h"
#include "framework/controls/Forms.h"
#include "framework/controls/StdCtrls.h"
#include "grid/base/SettingsKeepersEh.h"
#include "grid/dbgrid/DBGridEh.h"
#include "grid/dbgrid/DBGridEhToolCtrls.h"
#include "grid/dbgrid/DBUtilsEh.h"
#include "grid/memtable/MemTableEh.h"
#include "tests/common/TestDb.h"
#include "tests/common/TestEnv.h"
#include "tests/support/TestDriver.h"

namespace {

const char* const Names[] = {"Болт", "abc", "Гайка", "xab", "Abd", "Шайба", "ABE", "x ab y", "Винт", "cab"};

// A form with a grid whose search panel is enabled, over a data set the fixture gives it.
struct TPanelForm {
  TPanelForm(TDataSet* DS, std::initializer_list<const char*> Fields) {
    Driver.OnFailure = [](const String& M) { ADD_FAILURE() << M.toStdString(); };
    Form = NewObject<TForm>(nullptr, 0);
    const TRect Work = Screen->Monitors(0)->WorkareaRect();
    Form->SetBounds(Work.Left + 40, Work.Top + 40, 560, 360);
    Source = new TDataSource(Form);
    Source->SetDataSet(DS);
    Grid = new TDBGridEh(Form);
    Grid->SetParent(Form);
    Grid->SetAlign(alClient);
    for (const char* F : Fields) {
      TColumnEh* C = Grid->Columns()->Add();
      C->SetFieldName(F);
      C->SetWidth(110);
    }
    Grid->SearchPanel()->SetEnabled(true);
    Form->Show();
    Grid->SetDataSource(Source);
    Driver.ProcessEvents(20);
    Driver.Focus(Grid);
    Driver.ProcessEvents(5);
  }
  ~TPanelForm() { delete Form; }
  TDBGridSearchPanelControlEh* Panel() { return Grid->SearchPanelControl(); }
  TSearchPanelTextEditEh* Editor() { return Panel()->FindEditor(); }
  String InfoText() {
    String T;
    Panel()->GetFoundInfoText(T);
    return T;
  }
  void Key(Word VK, TShiftState Shift = TShiftState()) {
    Driver.KeyClick(Editor(), VK, Shift);
    Driver.ProcessEvents(2);
  }
  // Ctrl+F in the grid, then the text typed into the find editor.
  void Search(const String& Text) {
    Driver.Focus(Grid);
    Driver.KeyClick(Grid, 'F', {ssCtrl});
    Driver.ProcessEvents(2);
    Driver.Type(Editor(), Text);
    Driver.ProcessEvents(2);
  }

  TTestDriver Driver;
  TForm* Form = nullptr;
  TDataSource* Source = nullptr;
  TDBGridEh* Grid = nullptr;
};

class SearchPanelQueryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_TEST_DB();
    Conn = TestDb::Connect(&Owner);
    Conn->Execute("create temp table sp_item (id integer primary key, name varchar(30), qty integer)");
    QStringList Rows;
    for (int I = 1; I <= 60; ++I)
      Rows << QString("(%1, %2, %3)").arg(I).arg(QuotedSqlStr(Names[(I * 7) % 10])).arg(I * 10);
    // Texts a search must take literally.
    Rows << "(61, '50% off_sale', 1)" << "(62, 'O''Brien', 2)" << "(63, 'back\\slash', 3)";
    Conn->Execute("insert into sp_item values " + Rows.join(", "));
    Query = TestDb::OpenQuery(&Owner, Conn, "select id, name, qty from sp_item order by id");
    F = std::make_unique<TPanelForm>(Query, std::initializer_list<const char*>{"id", "name", "qty"});
  }
  void TearDown() override { F.reset(); }

  Integer Id() { return Query->FieldByName("id")->AsInteger(); }
  QList<Integer> SqlIds(const String& Where) {
    TADOQuery Q(nullptr);
    Q.SetConnection(Conn);
    Q.SQL()->SetText("select id from sp_item where " + Where + " order by id");
    Q.Open();
    QList<Integer> Ids;
    for (; !Q.Eof(); Q.Next()) Ids << Q.Fields()->Fields(0)->AsInteger();
    return Ids;
  }
  // The rows whose shown texts hold Text as it stands (no wildcards), the way the server finds it.
  QList<Integer> SqlLiteralHits(const String& Text) {
    const String T = QuotedSqlStr(Text);
    return SqlIds(QString("strpos(upper(id::text), upper(%1)) > 0 or strpos(upper(name), upper(%1)) > 0 or "
                          "strpos(upper(qty::text), upper(%1)) > 0")
                      .arg(T));
  }
  QList<Integer> ShownIds() {
    QList<Integer> Ids;
    const TBookmark Here = Query->Bookmark();
    Query->DisableControls();
    for (Query->First(); !Query->Eof(); Query->Next()) Ids << Id();
    Query->SetBookmark(Here);
    Query->EnableControls();
    return Ids;
  }

  TComponent Owner{nullptr};
  TADOConnection* Conn = nullptr;
  TADOQuery* Query = nullptr;
  std::unique_ptr<TPanelForm> F;
};

TEST_F(SearchPanelQueryTest, FindsNextAndPreviousAsTheServerOrdersTheHits) {
  ASSERT_NE(F->Panel(), nullptr);
  F->Search("ab");
  EXPECT_TRUE(F->Grid->SearchEditorMode());
  EXPECT_TRUE(F->Editor()->Focused());
  const QList<Integer> Hits = SqlIds("id::text ilike '%ab%' or name ilike '%ab%' or qty::text ilike '%ab%'");
  ASSERT_GT(Hits.size(), 3);
  // Typing moves to the first hit; Down and Up step through the hits, wrapping at the end.
  EXPECT_EQ(Id(), Hits[0]);
  EXPECT_EQ(F->Grid->Columns()->Items(F->Grid->SearchPanel()->FoundColumnIndex())->FieldName(), "name");
  for (int I = 1; I < Hits.size(); ++I) {
    F->Key(VK_DOWN);
    EXPECT_EQ(Id(), Hits[I]) << I;
  }
  F->Key(VK_DOWN);
  EXPECT_EQ(Id(), Hits[0]);
  F->Key(VK_UP);
  EXPECT_EQ(Id(), Hits.last());
  // The find-next button does what Down does.
  F->Driver.Click(F->Panel()->FindButton(gnfbFindNextEh));
  F->Driver.ProcessEvents(2);
  EXPECT_EQ(Id(), Hits[0]);
  // No count over a data set that is not an in-memory table.
  EXPECT_EQ(F->InfoText(), "");
  EXPECT_EQ(F->Panel()->FoundCells(), -1);
  EXPECT_TRUE(F->Driver.SavePng(F->Grid, QDir::temp().filePath("kez_search_panel.png")));
}

TEST_F(SearchPanelQueryTest, EnterFiltersToTheServersHitsAndEscGivesTheFilterBack) {
  // The query's own filter stays in force during the search and comes back afterwards.
  Integer OwnCalls = 0;
  Query->OnFilterRecord = [&](TDataSet* DS, bool& Accept) {
    ++OwnCalls;
    Accept = DS->FieldByName("id")->AsInteger() <= 50;
  };
  Query->SetFiltered(true);
  ASSERT_EQ(ShownIds().size(), 50);
  F->Search("ab");
  F->Key(VK_RETURN);
  EXPECT_TRUE(F->Editor()->TextAppliedAsFilter());
  EXPECT_EQ(ShownIds(), SqlIds("id <= 50 and (id::text ilike '%ab%' or name ilike '%ab%' or qty::text ilike '%ab%')"));
  // The cancel-filter button now cancels.
  EXPECT_EQ(F->Panel()->FindButton(gnfbCancelSearchFilterEh)->ButtonImages()->NormalIndex(), 10);
  F->Key(VK_ESCAPE);
  EXPECT_EQ(F->Editor()->Text(), "");
  EXPECT_FALSE(F->Grid->SearchEditorMode());
  EXPECT_TRUE(Query->Filtered());
  OwnCalls = 0;
  EXPECT_EQ(ShownIds(), SqlIds("id <= 50"));
  Query->SetFiltered(false);
  Query->SetFiltered(true);
  EXPECT_GT(OwnCalls, 0);  // the handler filtering now is the query's own
}

TEST_F(SearchPanelQueryTest, AnUnfilteredDataSetShowsEveryRowAfterTheSearchFilter) {
  ASSERT_FALSE(Query->Filtered());
  F->Search("Гайка");
  F->Key(VK_RETURN);
  EXPECT_EQ(ShownIds(), SqlLiteralHits("Гайка"));
  // The cancel button clears the filter and the text; every row comes back, unfiltered.
  F->Driver.Click(F->Panel()->FindButton(gnfbCancelSearchFilterEh));
  F->Driver.ProcessEvents(2);
  EXPECT_FALSE(Query->Filtered());
  EXPECT_EQ(ShownIds().size(), 63);
}

// The record the user stands on among the filtered hits stays current when the filter is cancelled.
TEST_F(SearchPanelQueryTest, TheHitStoodOnStaysCurrentWhenTheFilterIsCancelled) {
  const QList<Integer> Hits = SqlLiteralHits("Гайка");
  ASSERT_GT(Hits.size(), 3);
  F->Search("Гайка");
  F->Key(VK_RETURN);
  ASSERT_EQ(ShownIds(), Hits);
  F->Driver.Focus(F->Grid);
  for (int I = 0; I < 2; ++I) F->Driver.KeyClick(F->Grid, VK_DOWN);
  F->Driver.ProcessEvents(2);
  ASSERT_EQ(Id(), Hits[2]);
  F->Driver.Click(F->Panel()->FindButton(gnfbCancelSearchFilterEh));
  F->Driver.ProcessEvents(2);
  EXPECT_EQ(ShownIds().size(), 63);
  EXPECT_EQ(Id(), Hits[2]);
}

TEST_F(SearchPanelQueryTest, HostileTextsFilterForThemselvesAndLeaveTheDatabaseAlone) {
  const String Texts[] = {"%", "_", "50% off", "O'Brien", "'; drop table sp_item; --", "back\\slash", "*", "[a]"};
  for (const String& T : Texts) {
    F->Search(T);
    F->Key(VK_RETURN);
    EXPECT_EQ(ShownIds(), SqlLiteralHits(T)) << T.toStdString();
    F->Key(VK_ESCAPE);
    EXPECT_EQ(ShownIds().size(), 63) << T.toStdString();
  }
  EXPECT_EQ(SqlIds("true").size(), 63);
}

TEST_F(SearchPanelQueryTest, WithoutTheFilterEnterStepsAndTheCancelButtonIsHidden) {
  F->Grid->SearchPanel()->SetFilterEnabled(false);
  F->Driver.ProcessEvents(2);
  EXPECT_FALSE(F->Panel()->FindButton(gnfbCancelSearchFilterEh)->Visible());
  const QList<Integer> Hits = SqlLiteralHits("Болт");
  ASSERT_GT(Hits.size(), 2);
  F->Search("Болт");
  EXPECT_EQ(Id(), Hits[0]);
  F->Key(VK_RETURN);
  EXPECT_EQ(Id(), Hits[1]);
  F->Key(VK_RETURN, {ssShift});
  EXPECT_EQ(Id(), Hits[0]);
  EXPECT_FALSE(Query->Filtered());
  // Tab leaves the search editor for the grid.
  F->Key(VK_TAB);
  EXPECT_FALSE(F->Grid->SearchEditorMode());
  EXPECT_TRUE(F->Grid->Focused());
}

TEST_F(SearchPanelQueryTest, EmptyEditorDisablesTheFindButtonsAndEnterLeavesTheSearch) {
  F->Search("");
  EXPECT_TRUE(F->Grid->SearchEditorMode());
  EXPECT_FALSE(F->Panel()->FindButton(gnfbFindNextEh)->Enabled());
  EXPECT_FALSE(F->Panel()->FindButton(gnfbFindPrevEh)->Enabled());
  F->Key(VK_RETURN);
  EXPECT_FALSE(F->Grid->SearchEditorMode());
  F->Search("x");
  EXPECT_TRUE(F->Panel()->FindButton(gnfbFindNextEh)->Enabled());
}

TEST_F(SearchPanelQueryTest, CurrentColumnScopeNeverLeavesTheFocusedColumn) {
  TDBGridSearchPanelEh* SP = F->Grid->SearchPanel();
  SP->SetSearchScope(gssCurrentColumnEh);
  F->Grid->SetSelectedIndex(2);  // qty: 10, 20, ... 600
  F->Search("1");
  const QList<Integer> Hits = SqlIds("qty::text like '%1%'");
  EXPECT_EQ(Id(), Hits[0]);
  for (int I = 1; I < 4; ++I) {
    F->Key(VK_DOWN);
    EXPECT_EQ(Id(), Hits[I]);
    EXPECT_EQ(F->Grid->SelectedIndex(), 2);
  }
  // The check answers for a cell of another column whatever the caller's Accept held.
  for (const bool Before : {true, false}) {
    bool Accept = Before;
    F->Grid->DefaultCheckCellHitSearchPanelData(F->Grid->Columns()->Items(0), Accept);
    EXPECT_FALSE(Accept) << Before;
  }
  // Filtering keeps only the rows whose focused column matches.
  F->Key(VK_RETURN);
  EXPECT_EQ(ShownIds(), Hits);
}

TEST_F(SearchPanelQueryTest, TextSearchWrapsOnceAndVisitsEveryColumnOfARecordFirst) {
  TDBGridEh* G = F->Grid;
  Query->Last();
  // Down from the last record stops there, or starts over from the first once when asked to.
  EXPECT_FALSE(SearchGridText(G, "name", "Болт", TLocateTextOptionsEh{ltoCaseInsensitiveEh}, ltdDownEh, ltmAnyPartEh, 0));
  EXPECT_EQ(Id(), 63);
  EXPECT_TRUE(SearchGridText(G, "name", "Болт", TLocateTextOptionsEh{ltoCaseInsensitiveEh, ltoRestartAfterLastHitEh},
                             ltdDownEh, ltmAnyPartEh, 0));
  EXPECT_EQ(Id(), SqlLiteralHits("Болт")[0]);
  // A text nowhere: not found, and the grid stays where it was.
  Query->Locate("id", 30, TLocateOptions());
  EXPECT_FALSE(SearchGridText(G, "", "zzz", TLocateTextOptionsEh{ltoAllFieldsEh}, ltdDownEh, ltmAnyPartEh, 0));
  EXPECT_EQ(Id(), 30);
  // All fields: the columns of one record are visited before the next record.
  Query->Locate("id", 1, TLocateOptions());
  G->SetSelectedIndex(0);
  QStringList Visited;
  SearchGridText(G, "", "", TLocateTextOptionsEh{ltoAllFieldsEh}, ltdDownEh, ltmAnyPartEh, 0,
                 [&](TColumnEh* C, bool& Found) {
                   Visited << QString("%1.%2").arg(Id()).arg(C->FieldName());
                   Found = Visited.size() == 5;
                 });
  EXPECT_EQ(Visited, (QStringList{"1.name", "1.qty", "2.id", "2.name", "2.qty"}));
  // Whole words: ab stands alone in "x ab y", not in "xab" or "cab".
  Query->First();
  QList<Integer> Ids;
  for (int I = 0; I < 3; ++I) {
    ASSERT_TRUE(SearchGridText(G, "name", "ab", TLocateTextOptionsEh{ltoCaseInsensitiveEh, ltoWholeWordsEh},
                               ltdDownEh, ltmAnyPartEh, 0));
    Ids << Id();
  }
  // From the first record the search starts one below it.
  EXPECT_EQ(Ids, SqlIds("name = 'x ab y'").mid(1, 3));
}

TEST_F(SearchPanelQueryTest, MatchingRulesFollowTheSettings) {
  TDBGridEh* G = F->Grid;
  TDBGridSearchPanelEh* SP = G->SearchPanel();
  struct TCase {
    const char* Cell;
    const char* Search;
    bool CaseSensitive, WholeWords, BeginsWith, Expected;
  };
  const TCase Cases[] = {
      {"xaby", "AB", false, false, false, true},   {"xaby", "AB", true, false, false, false},
      {"abc", "ab", false, false, true, true},     {"cab", "ab", false, false, true, false},
      {"x ab y", "ab", false, true, false, true},  {"xaby", "ab", false, true, false, false},
      {"xab ab", "ab", false, true, false, true},  {"", "ab", false, false, false, false},
      {"Гайка", "гАЙ", false, false, true, true},  {"", "", false, false, false, true},
      {"50% off", "%", false, false, false, true}, {"ab", "ab", true, true, true, true},
  };
  for (const TCase& C : Cases) {
    SP->SetSearchingText(C.Search);
    SP->SetCaseSensitive(C.CaseSensitive);
    SP->SetWholeWords(C.WholeWords);
    SP->SetCellBeginsWithMode(C.BeginsWith);
    bool Accept = !C.Expected;
    G->CheckCellHitSearchPanelText(C.Cell, Accept);
    EXPECT_EQ(Accept, C.Expected) << C.Cell << " / " << C.Search;
  }
  // A check of the program's own replaces the rules for the commands.
  SP->SetSearchingText("nothing like it");
  SP->OnCheckCellHitSearch = [](TCustomDBGridEh*, TColumnEh* Column, bool& Accept) {
    Accept = Column->FieldName() == "id" && Column->Field()->AsInteger() == 42;
  };
  SP->FindNext();
  EXPECT_EQ(Id(), 42);
}

TEST_F(SearchPanelQueryTest, TheSettingsTreeKeepsTheFourSearchSettings) {
  TDBGridSearchPanelEh* SP = F->Grid->SearchPanel();
  SP->SetSearchScope(gssCurrentColumnEh);
  SP->SetCaseSensitive(true);
  SP->SetWholeWords(true);
  SP->SetCellBeginsWithMode(false);
  std::unique_ptr<TSettingsKeeperEh> K(F->Grid->WriteSettings(new TSettingsKeeperEh()));
  TSettingsKeeperEh* Sub = nullptr;
  ASSERT_TRUE(K->TryGetSubsettingsValue("SearchPanel", Sub));
  String V;
  ASSERT_TRUE(Sub->TryGetStringValue("SearchScope", V));
  EXPECT_EQ(V, "gssCurrentColumnEh");
  ASSERT_TRUE(Sub->TryGetStringValue("WholeWords", V));
  EXPECT_EQ(V, "True");
  SP->SetSearchScope(gssEntireGridEh);
  SP->SetCaseSensitive(false);
  SP->SetWholeWords(false);
  SP->SetCellBeginsWithMode(true);
  F->Grid->ReadSettings(K.get());
  EXPECT_EQ(SP->SearchScope(), gssCurrentColumnEh);
  EXPECT_TRUE(SP->CaseSensitive());
  EXPECT_TRUE(SP->WholeWords());
  EXPECT_FALSE(SP->CellBeginsWithMode());
  // A disabled panel's settings are not written by default.
  SP->SetEnabled(false);
  std::unique_ptr<TSettingsKeeperEh> K2(F->Grid->WriteSettings(new TSettingsKeeperEh()));
  ASSERT_TRUE(K2->TryGetSubsettingsValue("SearchPanel", Sub));
  EXPECT_FALSE(Sub->TryGetStringValue("SearchScope", V));
}

TEST_F(SearchPanelQueryTest, PanelShowsAndHidesWithItsSettings) {
  TDBGridSearchPanelEh* SP = F->Grid->SearchPanel();
  EXPECT_TRUE(F->Panel()->Visible());
  EXPECT_EQ(F->Grid->OutBoundaryData()->TopIndent(), F->Panel()->CalcAutoHeight());
  // Not persistent: leaving the editor with no text hides the strip; with a text it stays.
  SP->SetPersistentShowing(false);
  F->Search("ab");
  F->Key(VK_TAB);
  EXPECT_TRUE(SP->Visible());
  F->Search("");
  F->Editor()->SetTextInternal("");
  SP->SetSearchingText("");
  F->Key(VK_TAB);
  EXPECT_FALSE(SP->Visible());
  EXPECT_EQ(F->Grid->OutBoundaryData()->TopIndent(), 0);
  // Disabled hides it even with a text.
  SP->SetPersistentShowing(true);
  SP->SetSearchingText("ab");
  EXPECT_TRUE(SP->Visible());
  SP->SetEnabled(false);
  EXPECT_FALSE(SP->Visible());
  EXPECT_FALSE(F->Panel()->Visible());
}

// ---- over an in-memory table ----

class SearchPanelMemTableTest : public ::testing::Test {
 protected:
  static constexpr Integer Rows = 20000;
  void SetUp() override {
    Table = new TMemTableEh(nullptr);
    Table->FieldDefs()->Add("id", ftInteger);
    Table->FieldDefs()->Add("name", ftWideString, 40);
    Table->FieldDefs()->Add("note", ftWideString, 40);
    Table->CreateDataSet();
    Table->DisableControls();
    for (Integer R = 0; R < Rows; ++R) {
      Table->Append();
      Table->Fields()->Fields(0)->SetAsInteger(R + 1);
      Table->Fields()->Fields(1)->SetAsString(Names[R % 10]);
      Table->Fields()->Fields(2)->SetAsString(R % 3 == 0 ? "abc abc" : "zz");
      Table->Post();
    }
    Table->EnableControls();
    Table->First();
    F = std::make_unique<TPanelForm>(Table, std::initializer_list<const char*>{"id", "name", "note"});
  }
  void TearDown() override {
    F.reset();
    delete Table;
  }
  // Matching cells counted straight from the texts: each cell once, however often the text occurs in it.
  Integer Expected(const String& Text) {
    Integer N = 0;
    for (Integer R = 0; R < Rows; ++R) {
      N += IntToStr(R + 1).contains(Text, Qt::CaseInsensitive);
      N += String(Names[R % 10]).contains(Text, Qt::CaseInsensitive);
      N += String(R % 3 == 0 ? "abc abc" : "zz").contains(Text, Qt::CaseInsensitive);
    }
    return N;
  }
  bool WaitFinished() {
    return F->Driver.WaitFor([&] { return F->Panel()->SearchResultFinished(); }, 60000);
  }

  TMemTableEh* Table = nullptr;
  std::unique_ptr<TPanelForm> F;
};

TEST_F(SearchPanelMemTableTest, CountShowsTheRunningCountThenTheTotalAndRestartsOnAKey) {
  // One cell check of the count is held up past the progress interval, so that a running count must show.
  bool Hold = false, Held = false, PostKey = false, Posted = false;
  TDBGridSearchPanelEh* SP = F->Grid->SearchPanel();
  SP->OnCheckCellHitSearch = [&](TCustomDBGridEh* G, TColumnEh* C, bool& Accept) {
    G->DefaultCheckCellHitSearchPanelData(C, Accept);
    if (!Table->InstantReadMode()) return;
    if (Hold && !Held && SP->SearchingText() == "ab" && Table->InstantReadViewRow() > 1000) {
      Held = true;
      QThread::msleep(700);
    }
    if (PostKey && !Posted && Table->InstantReadViewRow() > 2000) {
      Posted = true;
      QWidget* W = F->Editor()->Widget();
      ASSERT_NE(W, nullptr);
      QCoreApplication::postEvent(W, new QKeyEvent(QEvent::KeyPress, Qt::Key_C, Qt::NoModifier, "c"));
      QCoreApplication::postEvent(W, new QKeyEvent(QEvent::KeyRelease, Qt::Key_C, Qt::NoModifier, "c"));
    }
  };
  Hold = true;
  F->Search("ab");
  ASSERT_TRUE(F->Driver.WaitFor([&] { return F->InfoText().startsWith("("); }, 60000)) << F->InfoText().toStdString();
  EXPECT_TRUE(F->InfoText().endsWith(")"));
  ASSERT_TRUE(WaitFinished());
  EXPECT_EQ(F->InfoText(), IntToStr(Expected("ab")));
  EXPECT_EQ(F->Panel()->FoundCells(), Expected("ab"));

  // A key pressed while the count runs stops it; the text it makes is counted afresh.
  bool OldFinished = true;
  SP->OnSearchEditChange = [&](TCustomDBGridEh*, TDBGridSearchPanelTextEditEh*) {
    OldFinished = F->Panel()->SearchResultFinished();
  };
  PostKey = true;
  F->Driver.Type(F->Editor(), "x");  // "abx": nothing matches; the count runs over every row
  F->Driver.ProcessEvents(2);
  ASSERT_TRUE(F->Driver.WaitFor([&] { return F->Editor()->Text() == "abxc"; }, 60000));
  EXPECT_FALSE(OldFinished);
  ASSERT_TRUE(WaitFinished());
  EXPECT_EQ(F->Panel()->FoundCells(), 0);
  EXPECT_EQ(F->InfoText(), "0");

  // A new text restarts; emptying the text clears the box.
  SP->OnSearchEditChange = nullptr;
  F->Editor()->SelectAll();
  F->Driver.Type(F->Editor(), "abc");
  ASSERT_TRUE(WaitFinished());
  EXPECT_EQ(F->Panel()->FoundCells(), Expected("abc"));
  F->Key(VK_BACK);
  F->Key(VK_BACK);
  F->Key(VK_BACK);
  EXPECT_EQ(F->InfoText(), "");
}

TEST_F(SearchPanelMemTableTest, EscStopsTheCountAndEnterFiltersTheTable) {
  F->Search("Винт");
  F->Key(VK_ESCAPE);
  EXPECT_EQ(F->Panel()->FoundCells(), -1);
  EXPECT_EQ(F->InfoText(), "");
  EXPECT_TRUE(F->Panel()->SearchResultFinished());

  F->Search("Винт");
  F->Key(VK_RETURN);
  EXPECT_EQ(Table->RecordCount(), Expected("Винт"));
  Table->DisableControls();
  for (Table->First(); !Table->Eof(); Table->Next()) ASSERT_EQ(Table->FieldByName("name")->AsString(), "Винт");
  Table->First();
  Table->EnableControls();
  F->Key(VK_ESCAPE);
  EXPECT_EQ(Table->RecordCount(), Rows);
}

// The marks of the hits follow the panel's modes: whole words only, or only a hit at the cell's start.
TEST(SearchPanelMarks, WholeWordsAndBeginsWithLimitTheMarks) {
  TMemTableEh Table(nullptr);
  Table.FieldDefs()->Add("name", ftWideString, 40);
  Table.CreateDataSet();
  for (const char* S : {"abc xabc abc", "xabc"}) {
    Table.Append();
    Table.Fields()->Fields(0)->SetAsString(S);
    Table.Post();
  }
  Table.First();
  TPanelForm F(&Table, {"name"});
  F.Grid->Columns()->Items(0)->SetWidth(300);
  TDBGridSearchPanelEh* SP = F.Grid->SearchPanel();
  SP->SetSearchingText("abc");
  // A row away from the marked cells is current, so that no selection colour covers them.
  F.Grid->SetSelectedIndex(0);
  const TColor HC = ColorToRGB(SP->GetHitHighlightColor());
  const QRgb Mark = qRgb(HC & 0xFF, (HC >> 8) & 0xFF, (HC >> 16) & 0xFF);
  auto MarkedPixels = [&](Integer DataRow) {
    F.Driver.ProcessEvents(5);
    const String File = QDir::temp().filePath("kez_search_marks.png");
    EXPECT_TRUE(F.Driver.SavePng(F.Grid, File));
    const QImage Img(File);
    const TRect R = F.Grid->CellRect(F.Grid->IndicatorOffset(), F.Grid->TopDataOffset() + DataRow, false);
    int N = 0;
    for (int Y = R.Top; Y < R.Bottom; ++Y)
      for (int X = R.Left; X < R.Right; ++X) N += Img.pixel(X, Y) == Mark;
    return N;
  };
  Table.Append();  // a third, empty row takes the cursor
  Table.Post();
  const int All0 = MarkedPixels(0), All1 = MarkedPixels(1);
  EXPECT_GT(All0, 0);
  EXPECT_GT(All1, 0);
  SP->SetWholeWords(true);
  const int Whole0 = MarkedPixels(0), Whole1 = MarkedPixels(1);
  EXPECT_GT(Whole0, 0);
  EXPECT_LT(Whole0, All0);
  EXPECT_EQ(Whole1, 0);
  SP->SetWholeWords(false);
  SP->SetCellBeginsWithMode(true);
  const int Begin0 = MarkedPixels(0), Begin1 = MarkedPixels(1);
  EXPECT_GT(Begin0, 0);
  EXPECT_LT(Begin0, Whole0);
  EXPECT_EQ(Begin1, 0);
}

// An open table of one text field "name" with a single row, "abc".
void OpenOneNameRow(TMemTableEh& Table) {
  Table.FieldDefs()->Add("name", ftWideString, 40);
  Table.CreateDataSet();
  Table.Append();
  Table.Fields()->Fields(0)->SetAsString("abc");
  Table.Post();
}

// In the horizontal scroll bar's navigator the strip leaves the top of the grid free; back at the top it is the
// grid's again.
TEST(SearchPanelPlace, TheStripMovesIntoTheScrollBarNavigatorAndBack) {
  TMemTableEh Table(nullptr);
  OpenOneNameRow(Table);
  TPanelForm F(&Table, {"name"});
  F.Grid->HorzScrollBar()->ExtraPanel()->SetVisible(true);
  TDBGridSearchPanelEh* SP = F.Grid->SearchPanel();
  SP->SetPersistentShowing(true);
  F.Driver.ProcessEvents(5);
  ASSERT_TRUE(F.Panel());
  EXPECT_EQ(F.Panel()->Parent(), F.Grid);
  const Integer TopWithStrip = F.Grid->CellRect(0, 0, false).Top;
  EXPECT_GT(TopWithStrip, 0);
  SP->SetLocation(splHorzScrollBarExtraPanelEh);
  F.Driver.ProcessEvents(5);
  TDBGridEhNavigatorPanel* Nav = F.Grid->HorzScrollBarPanel()->ExtraPanel();
  ASSERT_TRUE(Nav);
  EXPECT_EQ(Nav->SearchPanelControl(), F.Panel());
  EXPECT_EQ(F.Panel()->Parent(), Nav);
  EXPECT_TRUE(F.Panel()->Visible());
  EXPECT_LT(F.Grid->CellRect(0, 0, false).Top, TopWithStrip);
  EXPECT_TRUE(F.Driver.SavePng(F.Form, QDir::temp().filePath("kez_search_in_navigator.png")));
  // Ctrl+F still finds.
  F.Search("ab");
  EXPECT_TRUE(F.Editor()->Focused());
  SP->SetLocation(splGridTopEh);
  F.Driver.ProcessEvents(5);
  EXPECT_EQ(F.Panel()->Parent(), F.Grid);
  EXPECT_EQ(Nav->SearchPanelControl(), nullptr);
  EXPECT_EQ(F.Grid->CellRect(0, 0, false).Top, TopWithStrip);
}

// What the screen shows of C: the last picture its window flushed, in C's client coordinates. A change that is
// not repainted stays on it.
QImage OnScreen(TTestDriver& Driver, TWinControl* C) {
  Driver.ProcessEvents(20);
  QWidget* Top = C->Widget()->window();
  const TPoint P = C->ClientToScreen(TPoint(0, 0));
  const QPoint At = QPoint(P.X, P.Y) - Top->mapToGlobal(QPoint(0, 0));
  return Top->screen()
      ->grabWindow(Top->winId(), At.x(), At.y(), C->ClientWidth(), C->ClientHeight())
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

// The options button's menu switches the matching rules and the scope, and the marks of the hits on the screen
// follow at once.
TEST(SearchPanelOptions, TheOptionsMenuSwitchesTheRulesAndTheMarksFollowOnTheScreen) {
  TMemTableEh Table(nullptr);
  Table.FieldDefs()->Add("name", ftWideString, 40);
  Table.FieldDefs()->Add("note", ftWideString, 40);
  Table.CreateDataSet();
  for (const auto& [Name, Note] : {std::pair{"ABC", "xabc"}, std::pair{"", ""}}) {
    Table.Append();
    Table.Fields()->Fields(0)->SetAsString(Name);
    Table.Fields()->Fields(1)->SetAsString(Note);
    Table.Post();
  }
  TPanelForm F(&Table, {"name", "note"});
  TDBGridSearchPanelEh* SP = F.Grid->SearchPanel();
  SP->SetSearchingText("abc");
  F.Grid->SetSelectedIndex(0);  // the empty second row is current: no selection colour covers the marks
  const TColor HC = ColorToRGB(SP->GetHitHighlightColor());
  const QRgb Mark = qRgb(HC & 0xFF, (HC >> 8) & 0xFF, (HC >> 16) & 0xFF);
  // The marked pixels of the first row's cells, as the screen shows them.
  auto Marks = [&](Integer Col) {
    const QImage Img = OnScreen(F.Driver, F.Grid);
    const TRect R = F.Grid->CellRect(F.Grid->IndicatorOffset() + Col, F.Grid->TopDataOffset(), false);
    int N = 0;
    for (int Y = R.Top; Y < R.Bottom; ++Y)
      for (int X = R.Left; X < R.Right; ++X) N += Img.pixel(X, Y) == Mark;
    return N;
  };
  auto Choose = [&](const String& Path) {
    F.Driver.WhileModal([&F, Path] { F.Driver.ChoosePopupItem(Path); });
    F.Driver.Click(F.Panel()->FindButton(gnfbOptionsEh));
    F.Driver.ProcessEvents(5);
  };
  ASSERT_TRUE(F.Panel()->FindButton(gnfbOptionsEh)->Visible());
  const int Name0 = Marks(0), Note0 = Marks(1);
  ASSERT_GT(Name0, 0);
  ASSERT_GT(Note0, 0);

  Choose("С учетом регистра");
  EXPECT_TRUE(SP->CaseSensitive());
  EXPECT_EQ(Marks(0), 0);
  EXPECT_EQ(Marks(1), Note0);
  Choose("С учетом регистра");
  EXPECT_FALSE(SP->CaseSensitive());
  EXPECT_EQ(Marks(0), Name0);

  Choose("Целые слова");
  EXPECT_TRUE(SP->WholeWords());
  EXPECT_EQ(Marks(0), Name0);
  EXPECT_EQ(Marks(1), 0);
  Choose("Целые слова");
  EXPECT_FALSE(SP->WholeWords());

  Choose("Начинается с");
  EXPECT_TRUE(SP->CellBeginsWithMode());
  EXPECT_EQ(Marks(0), Name0);
  EXPECT_EQ(Marks(1), 0);
  Choose("Начинается с");
  EXPECT_FALSE(SP->CellBeginsWithMode());
  EXPECT_EQ(Marks(1), Note0);

  // Set by the program (as settings read back are), the marks follow at once as well.
  struct TSwitch {
    void (TDBGridSearchPanelEh::*Set)(bool);
    Integer Col;
    int Marks;
  };
  for (const TSwitch& S : {TSwitch{&TDBGridSearchPanelEh::SetCaseSensitive, 0, 0},
                           TSwitch{&TDBGridSearchPanelEh::SetWholeWords, 1, 0},
                           TSwitch{&TDBGridSearchPanelEh::SetCellBeginsWithMode, 1, 0}}) {
    (SP->*S.Set)(true);
    EXPECT_EQ(Marks(S.Col), S.Marks);
    (SP->*S.Set)(false);
    EXPECT_EQ(Marks(S.Col), S.Col == 0 ? Name0 : Note0);
  }

  // The two scopes act as a pair, whichever is chosen.
  Choose("Область поиска|Текущая колонка");
  EXPECT_EQ(SP->SearchScope(), gssCurrentColumnEh);
  Choose("Область поиска|Вся таблица");
  EXPECT_EQ(SP->SearchScope(), gssEntireGridEh);
  Choose("Область поиска|Текущая колонка");
  EXPECT_EQ(SP->SearchScope(), gssCurrentColumnEh);
}

// The found column is a column's index or -1 for none; one out of range marks none and moves nothing.
TEST(SearchPanelFoundColumn, AFoundColumnOutOfRangeMovesNothing) {
  TMemTableEh Table(nullptr);
  for (const char* N : {"a", "b", "c"}) Table.FieldDefs()->Add(N, ftWideString, 20);
  Table.CreateDataSet();
  Table.Append();
  Table.Post();
  TPanelForm F(&Table, {"a", "b", "c"});
  TDBGridSearchPanelEh* SP = F.Grid->SearchPanel();
  for (const bool RowSelect : {false, true}) {
    SCOPED_TRACE(RowSelect);
    if (RowSelect) F.Grid->SetOptions(F.Grid->Options() + TDBGridOptions{dgRowSelect});
    F.Grid->SetSelectedIndex(1);
    SP->SetFoundColumnIndex(2);
    EXPECT_EQ(SP->FoundColumnIndex(), 2);
    EXPECT_EQ(F.Grid->SelectedIndex(), RowSelect ? 1 : 2);
    F.Grid->SetSelectedIndex(1);
    const Integer Left = F.Grid->LeftCol();
    for (const Integer Bad : {-1, 3}) {
      EXPECT_NO_THROW(SP->SetFoundColumnIndex(Bad)) << Bad;
      EXPECT_EQ(SP->FoundColumnIndex(), Bad);
      EXPECT_EQ(F.Grid->SelectedIndex(), 1) << Bad;
      EXPECT_EQ(F.Grid->LeftCol(), Left) << Bad;
    }
  }
}

// Leaving the search gives the focus back to the grid, also when the strip hides as the search ends (no text,
// not persistent) and the form has another control that could take it.
TEST(SearchPanelFocus, LeavingTheSearchGivesTheFocusBackToTheGrid) {
  TMemTableEh Table(nullptr);
  OpenOneNameRow(Table);
  TPanelForm F(&Table, {"name"});
  auto* Other = new TEdit(F.Form);
  Other->SetParent(F.Form);
  Other->SetAlign(alBottom);
  F.Driver.ProcessEvents(5);
  TDBGridSearchPanelEh* SP = F.Grid->SearchPanel();
  for (const bool Persistent : {true, false}) {
    SP->SetPersistentShowing(Persistent);
    for (const Word Key : {VK_ESCAPE, VK_TAB, VK_RETURN}) {
      SCOPED_TRACE(QString("%1 %2").arg(Persistent).arg(Key).toStdString());
      F.Search("");
      ASSERT_TRUE(F.Editor()->Focused());
      F.Key(Key);
      EXPECT_FALSE(F.Grid->SearchEditorMode());
      EXPECT_TRUE(F.Grid->Focused());
      EXPECT_FALSE(Other->Focused());
      EXPECT_EQ(SP->Visible(), Persistent);
    }
  }
}

}  // namespace
