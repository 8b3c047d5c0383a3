// The grid's find dialog over a real PostgreSQL query: its texts and layout, the options each step hands to
// the grid, and steps of the find button landing on the records psql finds with the same condition, in the
// query's order.
#include <gtest/gtest.h>

#include <QDir>
#include <memory>

#include "framework/ado/ADODB.h"
#include "framework/controls/Forms.h"
#include "grid/dbgrid/DBGridEhFindDlgs.h"
#include "tests/common/FormFixture.h"
#include "tests/common/TestDb.h"
#include "tests/common/TestEnv.h"

namespace {

class DataGridFindDialog : public TDbFormTest {
 protected:
  void SetUp() override {
    REQUIRE_TEST_DB();
    MakeDbForm(40, 40, 500, 260);
    Conn->Execute("drop table if exists dgfind_item");
    Conn->Execute("create table dgfind_item (id integer primary key, name varchar(40), note varchar(40))");
    Conn->Execute(
        "insert into dgfind_item values (1, 'Болт М6', 'склад'), (2, 'Гайка', 'цех КАРКАС'), (3, 'Шайба', null), "
        "(4, 'Болт М8', 'Каркас'), (5, 'гайка барашковая', 'склад'), (6, 'Винт', 'каркас и рама')");
    Query = TestDb::OpenQuery(&Owner, Conn, "select id, name, note from dgfind_item order by id");
    Source = TestDb::NewSource(&Owner, Query);
    Grid = PlaceClient<TDBGridEh>();
    Grid->SetDataSource(Source);
    Form->Show();
    Driver->ProcessEvents(20);
  }
  void TearDown() override {
    if (DBGridEhFindDlg()) DBGridEhFindDlg()->Close();
    TFormTest::TearDown();
    if (Conn && Conn->Connected()) {
      Query->Close();
      Conn->Execute("drop table if exists dgfind_item");
    }
    TDbFormTest::TearDown();
  }
  TDBGridEhFindDlg* Open(const String& Text) {
    ExecuteDBGridEhFindDialogProc(Grid, Text, "", {}, false);
    Driver->ProcessEvents(20);
    return DBGridEhFindDlg();
  }
  // Presses the find button until a step finds nothing; the ids landed on.
  QStringList Steps(TDBGridEhFindDlg* D) {
    QStringList Ids;
    for (Integer I = 0; I < 20; ++I) {
      const String Before = Query->FieldByName("id")->AsString();
      if (!D->FindStep(false)) break;
      Ids << Query->FieldByName("id")->AsString();
      if (Ids.size() > 1 && Ids.last() == Before) break;
    }
    return Ids;
  }

  TADOQuery* Query = nullptr;
  TDataSource* Source = nullptr;
  TDBGridEh* Grid = nullptr;
};

TEST_F(DataGridFindDialog, TextsAndLayoutWithoutTreeData) {
  TDBGridEhFindDlg* D = Open("Болт");
  ASSERT_NE(D, nullptr);
  EXPECT_EQ(D->Caption(), "Поиск");
  EXPECT_EQ(D->Label1->Caption(), "&Образец:");
  EXPECT_EQ(D->bFind->Caption(), "На&йти далее");
  EXPECT_EQ(D->cbFindDirection->Items()->Text(), "Вверх\r\nВниз\r\nВсе\r\n");
  EXPECT_EQ(D->cbFindDirection->ItemIndex(), 2);
  EXPECT_EQ(D->cbMatchinType->Items()->Text(), "С любой части поля\r\nПоля целиком\r\nС начала поля\r\n");
  // One item per visible column, then "<Все>"; the grid's selected column is chosen.
  EXPECT_EQ(D->cbFindIn->Items()->Count(), 4);
  EXPECT_EQ(D->cbFindIn->Items()->Strings(3), "<Все>");
  EXPECT_EQ(D->cbFindIn->ItemIndex(), Grid->SelectedIndex());
  EXPECT_EQ(D->cbText->Text(), "Болт");
  EXPECT_EQ(D->ClientHeight(), 124);
  EXPECT_FALSE(D->dbcTreeFindRange->Visible());
  EXPECT_FALSE(D->cbCharCase->Checked());
  EXPECT_TRUE(D->cbUseFormat->Checked());
  EXPECT_TRUE(Driver->SavePng(D, QDir::temp().filePath("kez_data_grid_find.png")));
  // A setting change gives the texts again; the lists keep their chosen items.
  D->bFind->SetCaption("x");
  D->cbCharCase->SetCaption("x");
  D->cbFindDirection->SetItemIndex(1);
  D->Perform(WM_SETTINGCHANGE, 0, 0);
  EXPECT_EQ(D->bFind->Caption(), "На&йти далее");
  EXPECT_EQ(D->cbCharCase->Caption(), "С учетом ре&гистра");
  EXPECT_EQ(D->cbFindDirection->Items()->Text(), "Вверх\r\nВниз\r\nВсе\r\n");
  EXPECT_EQ(D->cbFindDirection->ItemIndex(), 1);
}

TEST_F(DataGridFindDialog, StepOptionsFollowTheControls) {
  TDBGridEhFindDlg* D = Open("x");
  // Direction: "Все" searches all the first time, down after a hit; Ctrl turns it upwards.
  struct {
    Integer DirectionItem;
    bool FirstTry, Reverse;
    TLocateTextDirectionEh Expected;
  } Cases[] = {{2, true, false, ltdAllEh}, {2, false, false, ltdDownEh}, {2, true, true, ltdUpEh},
               {0, true, false, ltdUpEh},  {0, true, true, ltdDownEh},   {1, true, true, ltdUpEh}};
  for (const auto& C : Cases) {
    D->cbFindDirection->SetItemIndex(C.DirectionItem);
    if (C.FirstTry) {
      D->cbTextChange(nullptr);
    } else {
      D->cbText->SetText("Болт");
      Grid->SetSelectedIndex(1);
      D->cbFindIn->SetItemIndex(1);
      D->FillFindColumnsList();
      ASSERT_TRUE(D->FindStep(false));
    }
    EXPECT_EQ(D->NextStep(C.Reverse).Direction, C.Expected) << C.DirectionItem << C.FirstTry << C.Reverse;
  }
  // "<Все>" searches every field and names none.
  D->cbFindIn->SetItemIndex(D->cbFindIn->Items()->Count() - 1);
  D->FillFindColumnsList();
  const auto S = D->NextStep(false);
  EXPECT_TRUE(S.Options.Contains(ltoAllFieldsEh));
  EXPECT_TRUE(S.FieldName.isEmpty());
  EXPECT_TRUE(S.Options.Contains(ltoCaseInsensitiveEh));
  EXPECT_EQ(D->FindColumnsList()->Count(), 3);
}

TEST_F(DataGridFindDialog, StepsLandOnTheRecordsPsqlFinds) {
  TDBGridEhFindDlg* D = Open("");
  struct {
    const char* Text;
    Integer FindIn;  // column item, or -1 for "<Все>"
    Integer Match;
    bool CaseSensitive;
    const char* Where;
  } Cases[] = {
      {"гайка", 1, 0, false, "name ilike '%гайка%'"},
      {"Болт", 1, 2, true, "name like 'Болт%'"},
      {"каркас", -1, 0, false, "name ilike '%каркас%' or note ilike '%каркас%'"},
      {"Каркас", 2, 1, true, "note = 'Каркас'"},
  };
  for (const auto& C : Cases) {
    Query->First();
    D->cbText->SetText(C.Text);
    D->cbFindIn->SetItemIndex(C.FindIn < 0 ? D->cbFindIn->Items()->Count() - 1 : C.FindIn);
    D->FillFindColumnsList();
    D->cbMatchinType->SetItemIndex(C.Match);
    D->cbCharCase->SetChecked(C.CaseSensitive);
    D->cbFindDirection->SetItemIndex(2);
    D->cbTextChange(nullptr);
    const QStringList Expected =
        TestDb::PsqlColumnAsLogin(QString("select id from dgfind_item where %1 order by id").arg(C.Where));
    ASSERT_FALSE(Expected.isEmpty()) << C.Where;
    EXPECT_EQ(Steps(D), Expected) << C.Text;
  }
  // The find button itself (its click as the layout binds it).
  Query->First();
  D->cbText->SetText("Болт");
  D->cbFindIn->SetItemIndex(1);
  D->FillFindColumnsList();
  D->cbMatchinType->SetItemIndex(0);
  D->cbTextChange(nullptr);
  D->bFind->Click();
  EXPECT_EQ(Query->FieldByName("id")->AsInteger(), 1);
  D->bFind->Click();
  EXPECT_EQ(Query->FieldByName("id")->AsInteger(), 4);
  EXPECT_GE(D->cbText->Items()->IndexOf("Болт"), 0);
}

// The dialog freed after a search (as the program frees it at its end): its columns list goes with it, once.
TEST_F(DataGridFindDialog, FreedAfterASearch) {
  TDBGridEhFindDlg* D = Open("Болт");
  ASSERT_NE(D, nullptr);
  D->FillFindColumnsList();
  ASSERT_NE(D->FindColumnsList(), nullptr);
  delete D;
  EXPECT_EQ(DBGridEhFindDlg(), nullptr);
}

}  // namespace
