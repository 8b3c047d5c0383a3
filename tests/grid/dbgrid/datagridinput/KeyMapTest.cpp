// The data grid's key map over an in-memory table: keys that change data only where the grid's options, its
// allowed operations and read-only state allow, edit-action keys that run only with their action, Shift moves
// that stretch a rectangle, the find short-cuts, Up into the filter row and the keypad's detail-panel keys.
#include <gtest/gtest.h>

#include <QDir>
#include <memory>

#include "framework/controls/Forms.h"
#include "framework/graphics/Clipbrd.h"
#include "framework/rtl/ScopeGuard.h"
#include "grid/dbgrid/DBGridEh.h"
#include "grid/dbgrid/DBGridEhFilter.h"
#include "grid/dbgrid/DBGridEhFindDlgs.h"
#include "grid/memtable/MemTableEh.h"
#include "tests/grid/GridFormTest.h"
#include "tests/support/TestDriver.h"

namespace {

class KeyMapTest : public TGridFormTest<> {
 protected:
  void SetUp() override {
    std::vector<std::vector<Variant>> Rows;
    for (int I = 1; I <= 40; ++I) Rows.push_back({Variant(I), Variant(QString("r%1").arg(I)), Variant(I * 10)});
    MakeMemTable({{"id", ftInteger}, {"name", ftString, 20}, {"qty", ftInteger}}, Rows);
    MakeGridForm(480, 300, {"id", "name", "qty"}, 100);
    Form->Show();
    Grid->SetDataSource(Source);
    Driver->ProcessEvents(10);
    FocusGrid(3);
  }
  void Key(Word VK, TShiftState Shift = TShiftState()) {
    TWinControl* To = FindControl(GetFocus());
    Driver->KeyClick(To ? To : Grid, VK, Shift);
    Driver->ProcessEvents(2);
  }
  Integer Id() { return Table->FieldByName("id")->AsInteger(); }
  void GoTo(Integer AId) {
    Table->Locate("id", Variant(AId), TLocateOptions());
    Driver->ProcessEvents(2);
  }
};

// Ctrl+Delete and Insert change data only when the grid is not read-only, edits (Insert), and allows the
// operation; the same keys on a grid that forbids it leave the table as it was.
TEST_F(KeyMapTest, DataKeysFollowReadOnlyOptionsAndAllowedOperations) {
  struct TCase {
    const char* Name;
    bool ReadOnly;
    bool Editing;
    TDBGridEhAllowedOperations Ops;
    Integer CountAfterCtrlDelete;
    TDataSetState StateAfterInsert;
  };
  const TDBGridEhAllowedOperations All{alopInsertEh, alopUpdateEh, alopDeleteEh, alopAppendEh};
  const TCase Cases[] = {
      {"everything allowed", false, true, All, 39, dsInsert},
      {"read-only grid", true, true, All, 40, dsBrowse},
      {"no editing option", false, false, All, 39, dsBrowse},
      {"no delete, no insert", false, true, {alopUpdateEh, alopAppendEh}, 40, dsInsert},
      {"nothing allowed", false, true, {}, 40, dsBrowse},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    Grid->SetReadOnly(C.ReadOnly);
    Grid->SetOptions(C.Editing ? Grid->Options() + TDBGridOptions{dgEditing}
                               : Grid->Options() - TDBGridOptions{dgEditing});
    Grid->SetOptions(Grid->Options() - TDBGridOptions{dgConfirmDelete});
    Grid->SetAllowedOperations(C.Ops);
    Driver->ProcessEvents(2);
    GoTo(5);
    Key(VK_DELETE, {ssCtrl});
    EXPECT_EQ(Table->RecordCount(), C.CountAfterCtrlDelete);
    Key(VK_INSERT);
    EXPECT_EQ(Table->State(), C.StateAfterInsert);
    // Append only: the new record goes to the end of the data.
    if (C.StateAfterInsert == dsInsert && !C.Ops.Contains(alopInsertEh)) {
      Table->FieldByName("id")->SetAsInteger(100);
      Table->Post();
      EXPECT_EQ(Table->RecNo(), Table->RecordCount());
      Table->Delete();
    }
    if (Table->State() == dsInsert) Table->Cancel();
    while (Table->RecordCount() < 40) Table->AppendRecord({Variant(5), Variant("r5"), Variant(50)});
    Driver->ProcessEvents(2);
  }
}

// The copy, cut, paste and select-all keys run only while their action is in EditActions; Ctrl+Delete clears a
// selection through the delete action and deletes records without it.
TEST_F(KeyMapTest, EditActionKeysRunOnlyWithTheirAction) {
  Grid->SetOptions(Grid->Options() + TDBGridOptions{dgMultiSelect} - TDBGridOptions{dgConfirmDelete});
  struct TCase {
    Word Key;
    TShiftState Shift;
    TGridEditActionEh Action;
  };
  const TCase Copies[] = {{'C', {ssCtrl}, geaCopyEh}, {VK_INSERT, {ssCtrl}, geaCopyEh}};
  for (const TCase& C : Copies) {
    for (bool With : {false, true}) {
      SCOPED_TRACE(testing::Message() << "key " << C.Key << (With ? " with" : " without") << " the action");
      Grid->SetEditActions(With ? TGridEditActionsEh{C.Action} : TGridEditActionsEh{});
      Clipboard()->SetAsText("untouched");
      GoTo(3);
      Key(C.Key, C.Shift);
      EXPECT_EQ(Clipboard()->AsText() != "untouched", With);
    }
  }
  // Ctrl+A: the whole grid with the select-all action, else every record as a bookmark.
  Grid->SetEditActions(TGridEditActionsEh{geaSelectAllEh});
  Key('A', {ssCtrl});
  EXPECT_EQ(Grid->SelectionType(), gstAll);
  Key(VK_ESCAPE);
  Grid->SetEditActions(TGridEditActionsEh{});
  Key('A', {ssCtrl});
  EXPECT_EQ(Grid->SelectedRows()->Count(), 40);
  // Ctrl+Shift+A is taken and does nothing.
  Key(VK_ESCAPE);
  Key('A', {ssCtrl, ssShift});
  EXPECT_EQ(Grid->SelectedRows()->Count(), 0);
  // A rectangle and Ctrl+Delete: with the delete action the cells are cleared, the records stay.
  GoTo(2);
  Grid->SetSelectedIndex(1);
  Key(VK_DOWN, {ssShift});
  ASSERT_EQ(Grid->SelectionType(), gstRectangle);
  Grid->SetEditActions(TGridEditActionsEh{geaDeleteEh});
  Key(VK_DELETE, {ssCtrl});
  EXPECT_EQ(Table->RecordCount(), 40);
  GoTo(2);
  EXPECT_TRUE(Table->FieldByName("name")->IsNull());
  EXPECT_FALSE(Table->FieldByName("qty")->IsNull());
  // Without it, Ctrl+Delete deletes the current record.
  Grid->SetEditActions(TGridEditActionsEh{});
  Key(VK_DELETE, {ssCtrl});
  EXPECT_EQ(Table->RecordCount(), 39);
  EXPECT_FALSE(Table->Locate("id", Variant(2), TLocateOptions()));
}

// Shift with the arrows, Home and End stretches a rectangle from the cell where it started; Ctrl+Shift+End takes
// it to the last record.
TEST_F(KeyMapTest, ShiftMovesStretchARectangleFromTheStartingCell) {
  Grid->SetOptions(Grid->Options() + TDBGridOptions{dgMultiSelect});
  GoTo(4);
  Grid->SetSelectedIndex(0);
  Key(VK_RIGHT, {ssShift});
  Key(VK_DOWN, {ssShift});
  Key(VK_DOWN, {ssShift});
  ASSERT_EQ(Grid->SelectionType(), gstRectangle);
  TDBGridEhSelectionRect* R = Grid->Selection()->Rect();
  auto IdAt = [&](const TBookmark& B) {
    const TBookmark Here = Table->Bookmark();
    Table->SetBookmark(B);
    const Integer Result = Id();
    Table->SetBookmark(Here);
    return Result;
  };
  EXPECT_EQ(R->LeftCol(), 0);
  EXPECT_EQ(R->RightCol(), 1);
  EXPECT_EQ(IdAt(R->TopRow()), 4);
  EXPECT_EQ(IdAt(R->BottomRow()), 6);
  Key(VK_END, {ssShift});
  EXPECT_EQ(R->RightCol(), 2);
  Key(VK_END, {ssCtrl, ssShift});
  EXPECT_EQ(IdAt(R->BottomRow()), 40);
  EXPECT_EQ(IdAt(R->TopRow()), 4);
  // A flat grid with a self-drawn border frames itself with one pixel.
  Grid->SetFlat(true);
  Grid->Border()->SetExtendedDraw(true);
  Driver->ProcessEvents(3);
  EXPECT_EQ(Grid->ClientWidth(), Grid->Width() - 2);
  EXPECT_TRUE(Driver->SavePng(Form, QDir::temp().filePath("kez_keymap_rectangle.png")));
  // A plain move ends the rectangle.
  Grid->SetOptionsEh(Grid->OptionsEh() + TDBGridEhOptions{dghClearSelection});
  Key(VK_UP);
  EXPECT_NE(Grid->SelectionType(), gstRectangle);
}

// Ctrl+F opens the find dialog with dghDialogFind; with incremental search as well, the first press starts the
// search and the second hands it over to the dialog.
TEST_F(KeyMapTest, FindShortCutsOpenTheFindDialog) {
  struct TCall {
    TCustomDBGridEh* Grid;
    bool Modal;
  };
  static std::vector<TCall> Calls;
  Calls.clear();
  auto* Saved = ExecuteDBGridEhFindDialogProc;
  ExecuteDBGridEhFindDialogProc = [](TCustomDBGridEh* G, const String&, const String&, const TColumnFieldsArrEh&,
                                     bool Modal) { Calls.push_back({G, Modal}); };
  auto Restore = ScopeGuard([Saved] { ExecuteDBGridEhFindDialogProc = Saved; });
  Grid->SetOptionsEh(Grid->OptionsEh() - TDBGridEhOptions{dghDialogFind, dghIncSearch});
  Key('F', {ssCtrl});
  EXPECT_TRUE(Calls.empty());
  Grid->SetOptionsEh(Grid->OptionsEh() + TDBGridEhOptions{dghDialogFind});
  Key('F', {ssCtrl});
  ASSERT_EQ(Calls.size(), 1u);
  EXPECT_EQ(Calls[0].Grid, Grid);
  EXPECT_TRUE(Calls[0].Modal);
  Grid->SetOptionsEh(Grid->OptionsEh() + TDBGridEhOptions{dghIncSearch});
  Key('F', {ssCtrl});
  EXPECT_EQ(Calls.size(), 1u);
  EXPECT_TRUE(Grid->InplaceSearching());
  Key('F', {ssCtrl});
  EXPECT_EQ(Calls.size(), 2u);
  EXPECT_FALSE(Grid->InplaceSearching());
}

// Up on the first record, or Ctrl+Up anywhere, goes into the filter row under the titles, in the selected
// column.
TEST_F(KeyMapTest, UpFromTheFirstRecordEntersTheFilterRow) {
  Grid->STFilter()->SetVisible(true);
  Driver->ProcessEvents(3);
  ASSERT_EQ(Grid->STFilter()->Location(), stflUnderTitleFilterEh);
  GoTo(10);
  Grid->SetSelectedIndex(1);
  Key(VK_UP);
  EXPECT_FALSE(Grid->FilterEditMode());
  EXPECT_EQ(Id(), 9);
  Key(VK_UP, {ssCtrl});
  ASSERT_TRUE(Grid->FilterEditMode());
  EXPECT_EQ(Grid->FilterCol(), 1);
  Grid->StopFilterEditing();
  Driver->Focus(Grid);
  Table->First();
  Driver->ProcessEvents(2);
  Key(VK_UP);
  EXPECT_TRUE(Grid->FilterEditMode());
  EXPECT_EQ(Id(), 1);
  // A character that reaches the grid while the filter row is edited goes to the filter's editor only.
  Grid->Perform(WM_CHAR, WPARAM('x'), 0);
  Driver->ProcessEvents(3);
  ASSERT_NE(Grid->FilterEdit(), nullptr);
  EXPECT_EQ(Grid->FilterEdit()->Text(), "x");
  EXPECT_FALSE(Grid->EditorVisible());
}

// The keypad's *, + and - toggle, open and close the current record's detail panel, and do not open an editor.
TEST_F(KeyMapTest, KeypadKeysOpenAndCloseTheDetailPanel) {
  Grid->RowDetailPanel()->SetActive(true);
  Grid->RowDetailPanel()->SetHeight(60);
  Driver->ProcessEvents(3);
  GoTo(3);
  struct TStep {
    Word Key;
    Char Ch;
    bool Visible;
  };
  const TStep Steps[] = {{VK_ADD, '+', true}, {VK_ADD, '+', true}, {VK_SUBTRACT, '-', false},
                         {VK_MULTIPLY, '*', true}, {VK_MULTIPLY, '*', false}};
  for (const TStep& S : Steps) {
    Key(S.Key);
    Grid->Perform(WM_CHAR, WPARAM(S.Ch.unicode()), 0);
    Driver->ProcessEvents(2);
    EXPECT_EQ(Grid->RowDetailPanel()->Visible(), S.Visible) << char(S.Ch.unicode());
    EXPECT_FALSE(Grid->EditorVisible());
  }
  // A record without a panel: the keys do nothing.
  Grid->OnCheckRowHaveDetailPanel = [](TCustomDBGridEh*, bool& Have) { Have = false; };
  Key(VK_ADD);
  EXPECT_FALSE(Grid->RowDetailPanel()->Visible());
}

}  // namespace
