// The data grid's edit actions: a copied selection read back by python's csv module cell for cell, the checks
// that enable each action, pasting text from the current cell on, and deleting by selection kind with its
// confirmation texts.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <memory>

#include "framework/controls/Forms.h"
#include "framework/controls/StdActns.h"
#include "framework/graphics/Clipbrd.h"
#include "grid/dbgrid/DBGridEh.h"
#include "tests/common/FormFixture.h"
#include "tests/common/TestDataSet.h"
#include "tests/support/TestDriver.h"

namespace {

class DataGridEditActions : public TFormTest {
 protected:
  void SetUp() override {
    DS = new TTestDataSet(&Owner);
    DS->FieldDefs()->Add("ID", ftInteger);
    DS->FieldDefs()->Add("NAME", ftWideString, 40);
    DS->FieldDefs()->Add("NOTE", ftWideString, 40);
    DS->FieldDefs()->Add("QTY", ftInteger);
    DS->AddRow({1, "Болт, М6", "ok", 5});
    DS->AddRow({2, "Гайка \"Ш\"", "две\nстроки", 7});
    DS->AddRow({3, "Шайба", "", 9});
    DS->AddRow({4, "Винт", "x", 11});
    DS->Open();
    Src = new TDataSource(&Owner);
    Src->SetDataSet(DS);
    MakeForm(40, 40, 520, 260);
    Grid = PlaceClient<TDBGridEh>();
    Grid->SetOptions(Grid->Options() + TDBGridOptions{dgMultiSelect});
    for (const char* F : {"ID", "NAME", "NOTE", "QTY"}) Grid->Columns()->Add()->SetFieldName(F);
    Grid->SetDataSource(Src);
    Show(20);
  }
  TBookmark RowBm(Integer RecNo) {
    DS->SetRecNo(RecNo);
    return DS->GetBookmark();
  }
  // The clipboard's "Csv" data as python's csv module reads it: one line per row, cells joined by " | ".
  String PythonCsv() {
    QByteArray Csv = Clipboard()->GetBuffer(Word(RegisterClipboardFormat("Csv")));
    // Clipboard texts end with a terminating zero byte.
    while (Csv.endsWith('\0')) Csv.chop(1);
    const QString File = QDir::temp().filePath("kez_grid_copy.csv");
    QFile F(File);
    EXPECT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(Csv);
    F.close();
    QProcess P;
    P.start("python3", {"-c",
                        "import csv,sys\n"
                        "for r in csv.reader(open(sys.argv[1], encoding='cp1251', newline=''), delimiter=';'):\n"
                        "  print(' | '.join(c.replace('\\n', '\\\\n') for c in r))",
                        File});
    P.waitForFinished(30000);
    return QString::fromUtf8(P.readAllStandardOutput());
  }

  TComponent Owner{nullptr};
  TTestDataSet* DS = nullptr;
  TDataSource* Src = nullptr;
  TDBGridEh* Grid = nullptr;
};

TEST_F(DataGridEditActions, CopiedCellsReadBackThroughPythonCsv) {
  // Three columns by two records, chosen from the bottom-right corner up.
  Grid->Selection()->Rect()->Select(3, RowBm(2), false);
  Grid->Selection()->Rect()->Select(1, RowBm(1), true);
  ASSERT_EQ(Grid->SelectionType(), gstRectangle);
  DS->SetRecNo(3);
  Grid->CopySelectionToClipboard();
  EXPECT_EQ(PythonCsv(), "NAME | NOTE | QTY\nБолт, М6 | ok | 5\nГайка \"Ш\" | две\\nстроки | 7\n");
  // Plain text: the titles, then tabs between cells and a line per record; texts go as they are.
  EXPECT_EQ(Clipboard()->AsText(), "NAME\tNOTE\tQTY\r\nБолт, М6\tok\t5\r\nГайка \"Ш\"\tдве\nстроки\t7");
  // The current record stays where it was.
  EXPECT_EQ(DS->RecNo(), 3);

  // Columns: every record of the chosen columns.
  Grid->Selection()->Columns()->Select(Grid->Columns()->Items(0), false);
  Grid->Selection()->Columns()->SelectShift(Grid->Columns()->Items(1));
  Grid->CopySelectionToClipboard();
  EXPECT_EQ(PythonCsv(), "ID | NAME\n1 | Болт, М6\n2 | Гайка \"Ш\"\n3 | Шайба\n4 | Винт\n");
}

TEST_F(DataGridEditActions, ChecksFollowSelectionKindAndAllowedOperations) {
  struct {
    TDBGridEhSelectionType Kind;
    TDBGridEhAllowedOperations Ops;
    bool Delete;
  } Cases[] = {
      {gstNon, {alopDeleteEh, alopUpdateEh}, false},
      {gstRecordBookmarks, {alopDeleteEh}, true},
      {gstRecordBookmarks, {alopUpdateEh}, false},
      {gstAll, {alopDeleteEh}, true},
      {gstRectangle, {alopDeleteEh}, false},
      {gstRectangle, {alopUpdateEh}, true},
      {gstColumns, {alopUpdateEh}, true},
  };
  for (const auto& C : Cases) {
    Grid->Selection()->Clear();
    if (C.Kind == gstRecordBookmarks) {
      DS->SetRecNo(2);
      Grid->SelectedRows()->SetCurrentRowSelected(true);
    }
    if (C.Kind == gstAll) Grid->Selection()->SelectAll();
    if (C.Kind == gstRectangle) {
      Grid->Selection()->Rect()->Select(0, RowBm(1), false);
      Grid->Selection()->Rect()->Select(1, RowBm(1), true);
    }
    if (C.Kind == gstColumns) Grid->Selection()->Columns()->Select(Grid->Columns()->Items(2), false);
    ASSERT_EQ(Grid->SelectionType(), C.Kind);
    Grid->SetAllowedOperations(C.Ops);
    EXPECT_EQ(Grid->CheckDeleteAction(), C.Delete) << int(C.Kind);
    EXPECT_EQ(Grid->CheckCutAction(), C.Delete) << int(C.Kind);
    EXPECT_TRUE(Grid->CheckCopyAction());
  }
  // Paste wants text on the clipboard, an updatable data set and alopUpdateEh (not while inserting).
  Clipboard()->SetAsText("x");
  Grid->SetAllowedOperations({alopUpdateEh});
  EXPECT_TRUE(Grid->CheckPasteAction());
  Grid->SetAllowedOperations({alopInsertEh});
  EXPECT_FALSE(Grid->CheckPasteAction());
  DS->Append();
  EXPECT_TRUE(Grid->CheckPasteAction());
  DS->Cancel();
  Grid->SetReadOnly(true);
  EXPECT_FALSE(Grid->CheckPasteAction());
  Grid->SetReadOnly(false);
  // Select all needs gstAll among the allowed kinds.
  EXPECT_TRUE(Grid->CheckSelectAllAction());
  Grid->SetAllowedSelections({gstRecordBookmarks});
  EXPECT_FALSE(Grid->CheckSelectAllAction());
}

// The standard edit actions reach the focused grid: each runs only with its member of EditActions and its check,
// and updating one sets its Enabled from the check; without the member the grid leaves the action alone.
TEST_F(DataGridEditActions, StandardEditActionsRunThroughTheFocusedGrid) {
  auto* Copy = new TEditCopy(Form);
  auto* SelectAll = new TEditSelectAll(Form);
  auto* Delete = new TEditDelete(Form);
  Grid->SetFocus();
  Driver->ProcessEvents();
  ASSERT_TRUE(Grid->Focused());
  Grid->Selection()->Rect()->Select(1, RowBm(1), false);
  Grid->Selection()->Rect()->Select(2, RowBm(2), true);
  DS->SetRecNo(3);
  Clipboard()->SetAsText("before");
  // EditActions empty: nothing runs, and nothing else takes the action.
  EXPECT_FALSE(Copy->Execute());
  EXPECT_EQ(Clipboard()->AsText(), "before");
  Copy->Update();
  EXPECT_FALSE(Copy->Enabled());

  Grid->SetEditActions({geaCopyEh, geaSelectAllEh, geaDeleteEh});
  Copy->Update();
  EXPECT_TRUE(Copy->Enabled());
  EXPECT_TRUE(Copy->Execute());
  EXPECT_EQ(Clipboard()->AsText(), "NAME\tNOTE\r\nБолт, М6\tok\r\nГайка \"Ш\"\tдве\nстроки");
  // Delete's check: a rectangle needs alopUpdateEh.
  Grid->SetAllowedOperations({alopDeleteEh});
  Delete->Update();
  EXPECT_FALSE(Delete->Enabled());
  EXPECT_FALSE(Delete->Execute());
  EXPECT_EQ(DS->RecordCount(), 4);
  // Select all needs gstAll allowed.
  Grid->SetAllowedSelections({gstRecordBookmarks, gstRectangle});
  SelectAll->Update();
  EXPECT_FALSE(SelectAll->Enabled());
  Grid->SetAllowedSelections({gstRecordBookmarks, gstRectangle, gstColumns, gstAll});
  EXPECT_TRUE(SelectAll->Execute());
  EXPECT_EQ(Grid->SelectionType(), gstAll);
  // Not focused: the grid does not take them.
  Grid->Selection()->Clear();
  auto* Other = new TForm(nullptr, 0);
  Other->Show();
  Other->SetFocus();
  Driver->ProcessEvents();
  EXPECT_FALSE(Grid->Focused());
  EXPECT_FALSE(SelectAll->Execute());
  EXPECT_EQ(Grid->SelectionType(), gstNon);
  delete Other;
}

// Ctrl+Delete with records selected asks with their count; Cancel keeps them, OK deletes them.
TEST_F(DataGridEditActions, CtrlDeleteAsksWithTheCountOfSelectedRecords) {
  Grid->SetOptions(Grid->Options() + TDBGridOptions{dgConfirmDelete});
  Driver->Focus(Grid);
  for (const Integer Answer : {Integer(mrCancel), Integer(mrOk)}) {
    SCOPED_TRACE(Answer);
    for (Integer R : {2, 4}) {
      DS->SetRecNo(R);
      Grid->SelectedRows()->SetCurrentRowSelected(true);
    }
    Driver->ExpectMessageBox("Удалить 2 выбранных записей?", "", Answer);
    Driver->KeyClick(Grid, VK_DELETE, TShiftState{ssCtrl});
    // Ctrl let go: the next input comes without it, and so do later keys and clicks.
    Driver->KeyClick(Grid, VK_CONTROL);
    Driver->MouseMove(Grid, TPoint(2, 2));
    EXPECT_TRUE(Driver->AllExpectationsMet());
    EXPECT_EQ(DS->RecordCount(), Answer == mrOk ? 2 : 4);
  }
  DS->First();
  EXPECT_EQ(DS->FieldByName("ID")->AsInteger(), 1);
  DS->Last();
  EXPECT_EQ(DS->FieldByName("ID")->AsInteger(), 3);
}

TEST_F(DataGridEditActions, PasteDeleteAndClearWithTheirQuestions) {
  // Paste two lines of two cells from NAME of record 3 on; the last line appends a record.
  Grid->SetSelectedIndex(1);
  DS->SetRecNo(3);
  Clipboard()->SetAsText("Шпилька\t\r\nШуруп\tновый\r\n");
  Grid->PasteFromClipboard();
  DS->SetRecNo(3);
  EXPECT_EQ(DS->FieldByName("NAME")->AsString(), "Шпилька");
  // An empty pasted cell is an empty text.
  EXPECT_EQ(DS->FieldByName("NOTE")->AsString(), "");
  DS->SetRecNo(4);
  EXPECT_EQ(DS->FieldByName("NOTE")->AsString(), "новый");

  // Clearing a rectangle asks first; Cancel keeps the values.
  Grid->SetOptions(Grid->Options() + TDBGridOptions{dgConfirmDelete});
  Grid->Selection()->Rect()->Select(1, RowBm(1), false);
  Grid->Selection()->Rect()->Select(2, RowBm(2), true);
  Driver->ExpectMessageBox("Очистить выделенные ячейки?", "", mrCancel);
  Grid->DeleteSelectionData();
  DS->SetRecNo(1);
  EXPECT_EQ(DS->FieldByName("NAME")->AsString(), "Болт, М6");
  Driver->ExpectMessageBox("Очистить выделенные ячейки?", "", mrOk);
  Grid->DeleteSelectionData();
  DS->SetRecNo(2);
  EXPECT_TRUE(DS->FieldByName("NAME")->IsNull());
  EXPECT_TRUE(DS->FieldByName("NOTE")->IsNull());
  EXPECT_EQ(DS->FieldByName("QTY")->AsInteger(), 7);

  // Three selected records: the question names how many.
  for (Integer R : {1, 3, 4}) {
    DS->SetRecNo(R);
    Grid->SelectedRows()->SetCurrentRowSelected(true);
  }
  Driver->ExpectMessageBox("Удалить 3 выбранных записей?", "", mrOk);
  Grid->DeleteSelectionData();
  EXPECT_EQ(DS->RecordCount(), 1);
  EXPECT_EQ(Grid->SelectionType(), gstNon);
  DS->First();
  EXPECT_EQ(DS->FieldByName("ID")->AsInteger(), 2);
  EXPECT_TRUE(Driver->AllExpectationsMet());
}

}  // namespace
