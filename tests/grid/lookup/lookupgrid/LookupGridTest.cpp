// The lookup grid, the pop-up data grid box and the lookup combo box's drop-down over a PostgreSQL list,
// driven through the framework's input path; keys written to the data set are read back with psql.
#include <gtest/gtest.h>

#include <QImage>
#include <QThread>
#include <memory>

#include "framework/ado/ADODB.h"
#include "framework/controls/Forms.h"
#include "framework/controls/StdCtrls.h"
#include "grid/lookup/DBLookupEh.h"
#include "grid/lookup/DBLookupGridsEh.h"
#include "grid/memtable/MemTableEh.h"
#include "tests/common/TestDb.h"
#include "tests/common/TestEnv.h"
#include "tests/grid/UnitsAndItems.h"

namespace {

using TestDb::Psql;

class LookupList : public TUnitsAndItemsTest {
 protected:
  void SetUp() override {
    REQUIRE_TEST_DB();
    MakeUnitsAndItems("lkg",
                      "create table %2 (id integer primary key, name varchar(20), unit_id integer); "
                      "insert into %2 values (1, 'Болт', 1), (2, 'Гайка', 2)");
    // The list's order as the server gives it: the grid must show the same.
    Order = Psql(QStringLiteral("select string_agg(id::text, ',' order by s_caption) from %1").arg(UnitTable))
                .split(',');
    MakeDbForm(60, 40, 460, 360);
    AddOther(340, 300);
    OpenUnitsAndItems();
    Show();
  }
  TDBLookupGridEh* PlaceGrid() {
    auto* G = new TDBLookupGridEh(Form);
    G->SetParent(Form);
    G->SetBounds(10, 10, 200, 100);
    G->SetListSource(UnitSource);
    G->SetKeyField("id");
    G->SetListField("s_caption");
    G->SetAutoFitColWidths(true);
    G->SetRowCount(5);
    Driver->ProcessEvents(10);
    return G;
  }
  TDBLookupComboboxEh* PlaceCombo() {
    auto* L = new TDBLookupComboboxEh(Form);
    L->SetParent(Form);
    L->SetBounds(10, 10, 180, L->Height());
    L->SetListSource(UnitSource);
    L->SetKeyField("id");
    L->SetListField("s_caption");
    return L;
  }
  // The centre of data row I of a lookup grid, in its client coordinates.
  static TPoint RowCentre(TDBLookupGridEh* G, Integer I) {
    const TRect R = G->CellRect(G->IndicatorOffset(), G->TopDataOffset() + I, false);
    return TPoint(R.Left + 10, (R.Top + R.Bottom) / 2);
  }
  QString Caption(const QString& Id) {
    return Psql(QStringLiteral("select s_caption from %1 where id = %2").arg(UnitTable, Id));
  }
  // The units list copied into an in-memory table, in the server's order.
  TDataSource* InMemoryUnits() {
    auto* Mem = new TMemTableEh(&Owner);
    Mem->FieldDefs()->Add("id", ftInteger);
    Mem->FieldDefs()->Add("s_caption", ftWideString, 40);
    Mem->CreateDataSet();
    for (Units->First(); !Units->Eof(); Units->Next())
      Mem->AppendRecord({Units->FieldByName("id")->AsInteger(), Units->FieldByName("s_caption")->AsString()});
    Mem->First();
    auto* MemSource = new TDataSource(&Owner);
    MemSource->SetDataSet(Mem);
    return MemSource;
  }
  QImage Png(TWinControl* C, const char* Name) {
    return QImage(GrabPng(Driver.get(), C, QString("lookupgrid_%1_%2").arg(Name, TestDb::TableSuffix())));
  }

  QStringList Order;
};

TEST_F(LookupList, GridKeysWalkTheListInTheServersOrder) {
  TDBLookupGridEh* G = PlaceGrid();
  ASSERT_TRUE(G->ListActive());
  ASSERT_EQ(Order.size(), 5);
  EXPECT_TRUE(VarIsNull(G->KeyValue()));
  EXPECT_EQ(G->SelectedItem(), "");
  Driver->Focus(G);
  // The first step from no key chooses the first record; each next one the following record.
  for (int I = 0; I < 5; ++I) {
    Driver->KeyClick(VK_DOWN);
    EXPECT_EQ(VarToStr(G->KeyValue()), Order[I]) << I;
    EXPECT_EQ(G->SelectedItem(), Caption(Order[I])) << I;
  }
  Driver->KeyClick(VK_DOWN);  // past the end: stays on the last record
  EXPECT_EQ(VarToStr(G->KeyValue()), Order[4]);
  Driver->KeyClick(VK_HOME);
  EXPECT_EQ(VarToStr(G->KeyValue()), Order[0]);
  Driver->KeyClick(VK_END);
  EXPECT_EQ(VarToStr(G->KeyValue()), Order[4]);
  Driver->KeyClick(VK_UP);
  EXPECT_EQ(VarToStr(G->KeyValue()), Order[3]);
  // A key set from outside positions the list; one outside the list shows nothing.
  G->SetKeyValue(3);
  EXPECT_EQ(G->SelectedItem(), "Бухта");
  EXPECT_TRUE(G->KeyRowVisible());
  G->SetKeyValue(-1);
  EXPECT_EQ(G->SelectedItem(), "");
  EXPECT_FALSE(G->KeyRowVisible());
}

TEST_F(LookupList, GridMouseAndTypedSearchChoose) {
  TDBLookupGridEh* G = PlaceGrid();
  int Clicks = 0;
  G->OnClick = [&](TObject*) { ++Clicks; };
  Driver->ClickAt(G, RowCentre(G, 2));
  EXPECT_EQ(VarToStr(G->KeyValue()), Order[2]);
  EXPECT_GE(Clicks, 1);
  // Typed search: a case-insensitive prefix, as psql's ILIKE finds it first in the list's order.
  G->ProcessSearchKey(u'а');
  G->ProcessSearchKey(u'Р');
  const QString Expected = Psql(
      QStringLiteral("select id from %1 where s_caption ILIKE 'ар%' order by s_caption limit 1").arg(UnitTable));
  EXPECT_EQ(VarToStr(G->KeyValue()), Expected);
  EXPECT_EQ(G->SearchText(), "аР");
  G->ProcessSearchKey(u'я');  // no record begins with "аРя": nothing changes
  EXPECT_EQ(VarToStr(G->KeyValue()), Expected);
  EXPECT_EQ(G->SearchText(), "аР");
  G->ProcessSearchKey(QChar(27));
  EXPECT_EQ(G->SearchText(), "");
  // After a pause of two seconds the next letter starts a new search; a control character typed within the pause
  // (Ctrl+Shift+Minus gives 31) is no typing and does not carry the old text on.
  G->ProcessSearchKey(u'а');
  ASSERT_EQ(G->SearchText(), "а");
  QThread::msleep(1200);
  G->ProcessSearchKey(QChar(31));
  QThread::msleep(1200);
  G->ProcessSearchKey(u'Б');
  EXPECT_EQ(G->SearchText(), "Б");
  EXPECT_EQ(G->SelectedItem(), "Бухта");
}

// The same list copied into an in-memory table: the lookup grid takes the row clicked, the pop-up box's grid the
// row under the pointer.
TEST_F(LookupList, InMemoryListRowsAreChosenWithTheMouse) {
  TDataSource* MemSource = InMemoryUnits();
  TDBLookupGridEh* G = PlaceGrid();
  G->SetListSource(MemSource);
  Driver->ProcessEvents(10);
  for (const Integer Row : {3, 1, 4}) {
    Driver->ClickAt(G, RowCentre(G, Row));
    EXPECT_EQ(VarToStr(G->KeyValue()), Order[Row]) << Row;
  }
  G->SetVisible(false);

  // The box's height is made for its rows without a horizontal scroll bar: its columns fit its width, as when
  // an owner opens it (a 40-character column left at its own width would put a bar over the last rows).
  auto* B = new TPopupDataGridBoxEh(Form);
  B->SetKeyField("id");
  B->SetListField("s_caption");
  B->SetListSource(MemSource);
  B->SetAutoFitColWidths(true);
  B->SetRowCount(5);
  B->SetBounds(Form->Left() + 20, Form->Top() + 60, 200, B->Height());
  B->Show();
  Driver->ProcessEvents(20);
  TPopupInnerDataGridEh* P = B->InnerDataGrid();
  EXPECT_EQ(P->VisibleRowCount(), 5);
  for (const Integer Row : {2, 0, 4, 1, 3}) {
    Driver->MouseMove(P, RowCentre(P, Row));
    EXPECT_EQ(VarToStr(B->KeyValue()), Order[Row]) << Row;
  }
  B->Hide();
}

TEST_F(LookupList, GridSpecialRowStandsForOutsideValues) {
  TDBLookupGridEh* G = PlaceGrid();
  const Integer PlainHeight = G->Height();
  G->SpecRow()->SetCellsText("<нет>");
  G->SpecRow()->SetValue(-1);
  G->SpecRow()->SetVisible(true);
  G->SetRowCount(5);
  // The special row adds one row to the height made for the same data rows.
  EXPECT_EQ(G->Height(), PlainHeight + G->GetSpecRowHeight());
  Driver->Focus(G);
  Driver->KeyClick(VK_DOWN);
  EXPECT_EQ(VarToStr(G->KeyValue()), Order[0]);
  Driver->KeyClick(VK_UP);  // up from the first record: the special row
  EXPECT_EQ(G->KeyValue().AsInteger(), -1);
  EXPECT_EQ(G->SelectedItem(), "<нет>");
  Driver->KeyClick(VK_DOWN);  // down from the special row: the first record
  EXPECT_EQ(VarToStr(G->KeyValue()), Order[0]);
  // A key outside the list selects the special row when it shows for such keys.
  G->SpecRow()->SetShowIfNotInKeyList(true);
  G->SetKeyValue(99);
  EXPECT_TRUE(G->SpecRow()->Selected());
  EXPECT_EQ(G->SelectedItem(), "<нет>");
  // A click on the special row chooses its value.
  G->SetKeyValue(2);
  const TRect SR = G->CellRect(G->IndicatorOffset(), G->TopDataOffset() - 1, false);
  Driver->ClickAt(G, TPoint(SR.Left + 5, (SR.Top + SR.Bottom) / 2));
  EXPECT_EQ(G->KeyValue().AsInteger(), -1);
  const QImage I = Png(Form, "specrow");
  EXPECT_FALSE(I.isNull());
}

// A key given while the grid has no list, or its list is closed, stays the grid's key and stands on the special
// row; once the list is back a key finds its record.
TEST_F(LookupList, GridWithoutItsListKeepsTheKeyOnTheSpecialRow) {
  TDBLookupGridEh* G = PlaceGrid();
  G->SpecRow()->SetCellsText("<нет>");
  G->SpecRow()->SetValue(-1);
  G->SpecRow()->SetVisible(true);
  G->SpecRow()->SetShowIfNotInKeyList(true);
  for (const bool Closed : {false, true}) {
    SCOPED_TRACE(Closed ? "closed" : "none");
    if (Closed)
      Units->Close();
    else
      G->SetListSource(nullptr);
    G->SetKeyValue(2);
    EXPECT_EQ(G->KeyValue().AsInteger(), 2);
    EXPECT_TRUE(G->SpecRow()->Selected());
    if (Closed)
      Units->Open();
    else
      G->SetListSource(UnitSource);
    G->SetKeyValue(1);
    EXPECT_FALSE(G->SpecRow()->Selected());
    EXPECT_EQ(G->SelectedItem(), Caption("1"));
  }
}

// Dragging beyond the rows keeps stepping through the list on the grid timer until the mouse comes back or is
// released; the hint of the list is the grid's own.
TEST_F(LookupList, GridStepsOnWhileTheMouseStaysBeyondTheEdge) {
  TDBLookupGridEh* G = PlaceGrid();
  G->SetRowCount(2);
  Driver->ProcessEvents(10);
  Driver->MouseDown(G, RowCentre(G, 0));
  EXPECT_EQ(VarToStr(G->KeyValue()), Order[0]);
  const TPoint Below(10, G->ClientHeight() + 12);
  Driver->MouseMove(G, Below);
  ASSERT_TRUE(G->GridTimer()->Enabled());
  EXPECT_EQ(G->GridTimer()->Interval(), Cardinal(200 - 15 * 13));
  EXPECT_TRUE(Driver->WaitFor([&] { return VarToStr(G->KeyValue()) == Order[4]; }))
      << "the timer walks on to the last record";
  // Back inside: the stepping stops.
  Driver->MouseMove(G, RowCentre(G, 0));
  EXPECT_FALSE(G->GridTimer()->Enabled());
  Driver->MouseMove(G, Below);
  EXPECT_TRUE(G->GridTimer()->Enabled());
  Driver->MouseUp(G, RowCentre(G, 1));
  EXPECT_FALSE(G->GridTimer()->Enabled());

  G->SetHint(QStringLiteral("Единицы|Выберите единицу"));
  THintInfo Info;
  Info.HintStr = "x";
  G->Perform(CM_HINTSHOW, 0, LPARAM(&Info));
  EXPECT_EQ(Info.HintStr, QStringLiteral("Единицы"));
}

TEST_F(LookupList, GridRowCountAndBindingErrors) {
  TDBLookupGridEh* G = PlaceGrid();
  struct Case {
    Integer Asked, Kept;
  };
  for (const Case C : {Case{0, 1}, Case{250, 100}, Case{3, 3}, Case{1, 1}}) {
    G->SetRowCount(C.Asked);
    EXPECT_EQ(G->RowCount(), C.Kept) << C.Asked;
    EXPECT_EQ(G->Height(), G->CalcAutoHeightForRowCount(C.Kept)) << C.Asked;
  }
  // An empty list field shows the key field.
  G->SetListField("");
  ASSERT_TRUE(G->ListActive());
  EXPECT_EQ(G->ListFieldObj()->FieldName(), "id");
  G->SetKeyValue(4);
  EXPECT_EQ(G->SelectedItem(), "4");
  EXPECT_THROW(G->SetListField("nope"), EDatabaseError);
  G->SetListField("s_caption");
  // The list may not be the master data set's own source.
  G->SetListField("");
  G->SetListSource(Source);
  G->SetListField("name");
  G->SetDataSource(Source);
  EXPECT_THROW(G->SetDataField("unit_id"), EDatabaseError);
}

TEST_F(LookupList, BoundGridWritesTheMasterField) {
  TDBLookupGridEh* G = PlaceGrid();
  G->SetDataSource(Source);
  G->SetDataField("unit_id");
  EXPECT_EQ(G->KeyValue().AsInteger(), 1);
  EXPECT_EQ(G->SelectedItem(), "Ампер");
  Driver->ClickAt(G, RowCentre(G, 4));
  EXPECT_EQ(VarToStr(G->KeyValue()), Order[4]);
  EXPECT_EQ(Items->FieldByName("unit_id")->AsString(), Order[4]);
  Items->Post();
  EXPECT_EQ(Psql(QStringLiteral("select unit_id from %1 where id = 1").arg(ItemTable)), Order[4]);
  Items->Next();
  EXPECT_EQ(G->KeyValue().AsInteger(), 2);
  EXPECT_EQ(G->SelectedItem(), "Аршин");
}

TEST_F(LookupList, PopupBoxMouseCloseUpAndSizeGrip) {
  auto* B = new TPopupDataGridBoxEh(Form);
  TPopupInnerDataGridEh* G = B->InnerDataGrid();
  B->SetKeyField("id");
  B->SetListField("s_caption");
  B->SetListSource(UnitSource);
  B->SetAutoFitColWidths(true);
  B->SetWidth(200);
  B->SetRowCount(5);
  B->SetBounds(Form->Left() + 20, Form->Top() + 60, 200, B->Height());
  B->Show();
  Driver->ProcessEvents(20);
  struct Grip {
    Integer Side;
    TSizeGripPosition Before, After;
  };
  for (const Grip C : {Grip{0, sgpTopRight, sgpTopLeft}, Grip{0, sgpBottomRight, sgpBottomLeft},
                       Grip{1, sgpTopLeft, sgpTopRight}, Grip{1, sgpBottomLeft, sgpBottomRight},
                       Grip{2, sgpBottomRight, sgpTopRight}, Grip{2, sgpBottomLeft, sgpTopLeft},
                       Grip{3, sgpTopLeft, sgpBottomLeft}, Grip{3, sgpTopRight, sgpBottomRight},
                       Grip{0, sgpTopLeft, sgpTopLeft}, Grip{2, sgpTopRight, sgpTopRight}}) {
    G->SetSizeGripPosition(C.Before);
    B->Perform(CM_DROPDOWNSIDEEH, WPARAM(C.Side), 0);
    EXPECT_EQ(G->SizeGripPosition(), C.After) << C.Side << " " << C.Before;
  }
  // The box's height follows the clamped row count.
  B->SetRowCount(0);
  EXPECT_EQ(B->RowCount(), 1);
  EXPECT_EQ(B->Height(), B->CalcAutoHeightForRowCount(1));
  B->SetRowCount(500);
  EXPECT_EQ(B->RowCount(), 100);
  B->SetRowCount(5);

  std::vector<bool> Closes;
  int UserChanges = 0;
  B->OnMouseCloseUp() = [&](TObject*, bool Accept) { Closes.push_back(Accept); };
  B->OnUserKeyValueChange() = [&](TObject*) { ++UserChanges; };
  // Moving over the rows without a button moves the selection; that is the user's change.
  Driver->MouseMove(G, RowCentre(G, 1));
  EXPECT_EQ(VarToStr(B->KeyValue()), Order[1]);
  EXPECT_GE(UserChanges, 1);
  const int Before = UserChanges;
  B->SetKeyValue(4);  // an assignment is not the user's
  EXPECT_EQ(UserChanges, Before);
  // Press on a row, release on a row: accepted; press on a row, release outside: cancelled.
  Driver->MouseDown(G, RowCentre(G, 3));
  Driver->MouseUp(G, RowCentre(G, 3));
  ASSERT_EQ(Closes.size(), 1u);
  EXPECT_TRUE(Closes[0]);
  EXPECT_EQ(VarToStr(B->KeyValue()), Order[3]);
  Driver->MouseDown(G, RowCentre(G, 0));
  Driver->MouseUp(G, TPoint(G->Width() + 30, G->Height() + 30));
  ASSERT_EQ(Closes.size(), 2u);
  EXPECT_FALSE(Closes[1]);
  B->Hide();
}

TEST_F(LookupList, ComboDropDownPicksWithKeysAndMouseAndEscapeCancels) {
  auto* L = PlaceCombo();
  L->SetDataSource(Source);
  L->SetDataField("unit_id");
  ASSERT_EQ(L->Text(), "Ампер");
  Driver->Focus(L);
  L->DropDown();
  Driver->ProcessEvents(20);
  ASSERT_TRUE(L->ListVisible());
  TPopupDataGridBoxEh* B = L->DataList();
  ASSERT_TRUE(B->Visible());
  // Five records and seven rows asked for: five rows; the box hangs under the control, at least as wide.
  EXPECT_EQ(B->RowCount(), 5);
  EXPECT_GE(B->Width(), L->Width());
  EXPECT_EQ(B->Top(), Form->ClientToScreen(TPoint(0, L->Top() + L->Height())).Y);
  EXPECT_EQ(VarToStr(B->KeyValue()), "1");
  const QImage Open = Png(B, "open");
  ASSERT_FALSE(Open.isNull());
  EXPECT_EQ(Open.width(), B->Width());
  // The arrows move the grid, not the control; Enter takes the grid's key.
  Driver->KeyClick(VK_DOWN);
  Driver->KeyClick(VK_DOWN);
  EXPECT_EQ(L->Text(), "Ампер");
  const int From = int(Order.indexOf("1"));
  const QString Picked = Order[std::min(From + 2, 4)];
  EXPECT_EQ(VarToStr(B->KeyValue()), Picked);
  Driver->KeyClick(VK_RETURN);
  EXPECT_FALSE(L->ListVisible());
  EXPECT_FALSE(B->Visible());
  EXPECT_EQ(VarToStr(L->KeyValue()), Picked);
  EXPECT_EQ(L->Text(), Caption(Picked));
  // Escape closes without taking the grid's key.
  L->DropDown();
  Driver->KeyClick(VK_UP);
  Driver->KeyClick(VK_ESCAPE);
  EXPECT_FALSE(L->ListVisible());
  EXPECT_EQ(VarToStr(L->KeyValue()), Picked);
  // A mouse release over a row picks it.
  L->DropDown();
  TPopupInnerDataGridEh* G = B->InnerDataGrid();
  Driver->MouseDown(G, RowCentre(G, 4));
  Driver->MouseUp(G, RowCentre(G, 4));
  EXPECT_FALSE(L->ListVisible());
  EXPECT_EQ(VarToStr(L->KeyValue()), Order[4]);
  Leave();
  Items->Post();
  EXPECT_EQ(Psql(QStringLiteral("select unit_id from %1 where id = 1").arg(ItemTable)), Order[4]);
}

TEST_F(LookupList, ComboPressDragIntoTheListAndReleasePicks) {
  auto* L = PlaceCombo();
  Driver->Focus(L);
  const TPoint Press(20, L->Height() / 2);
  Driver->MouseDown(L, Press);
  ASSERT_TRUE(L->ListVisible());
  TPopupInnerDataGridEh* G = L->DataList()->InnerDataGrid();
  // The row under the pointer, in the control's coordinates.
  const TPoint OverRow = L->ScreenToClient(G->ClientToScreen(RowCentre(G, 2)));
  Driver->MouseMove(L, OverRow);
  EXPECT_TRUE(G->LookupTracking());
  Driver->MouseUp(L, OverRow);
  EXPECT_FALSE(L->ListVisible());
  EXPECT_EQ(VarToStr(L->KeyValue()), Order[2]);
  EXPECT_EQ(L->Text(), Caption(Order[2]));
}

TEST_F(LookupList, ComboButtonPressDraggedIntoTheListPicksWhereReleased) {
  auto* L = PlaceCombo();
  Driver->ProcessEvents(10);
  TEditButtonControlEh* B = L->GetEditButtonControlByEditButton(L->EditButton());
  ASSERT_TRUE(B);
  Driver->MouseDown(B, TPoint(B->Width() / 2, B->Height() / 2));
  ASSERT_TRUE(L->ListVisible());
  TPopupInnerDataGridEh* G = L->DataList()->InnerDataGrid();
  const TPoint OverRow = B->ScreenToClient(G->ClientToScreen(RowCentre(G, 3)));
  Driver->MouseMove(B, OverRow, TShiftState{ssLeft});
  EXPECT_TRUE(G->LookupTracking());
  Driver->MouseUp(B, OverRow);
  EXPECT_FALSE(L->ListVisible());
  EXPECT_FALSE(B->AlwaysDown());
  EXPECT_EQ(VarToStr(L->KeyValue()), Order[3]);
  EXPECT_EQ(L->Text(), Caption(Order[3]));
}

// A mouse user's pick, through the window system's path: a click on the arrow, the pointer moved down into the
// list (over the form first, then over the list's own window), a click on a row; on a form shown as a window, with
// the list in an in-memory table, and on a form shown modally, as the program's dialogs are.
TEST_F(LookupList, ComboArrowClickedThenARowClickedPicksIt) {
  auto* L = PlaceCombo();
  Driver->ProcessEvents(10);
  auto Pick = [&](Integer Index) {
    TEditButtonControlEh* B = L->GetEditButtonControlByEditButton(L->EditButton());
    ASSERT_TRUE(B);
    const TPoint Arrow = B->ClientToScreen(TPoint(B->Width() / 2, B->Height() / 2));
    Driver->SystemPress(Form, Arrow);
    Driver->SystemRelease(Form, Arrow);
    ASSERT_TRUE(L->ListVisible());
    TPopupDataGridBoxEh* Box = L->DataList();
    TPopupInnerDataGridEh* G = Box->InnerDataGrid();
    const TPoint Row = G->ClientToScreen(RowCentre(G, Index));
    const TRect BoxRect = Box->BoundsRect();
    for (Integer Step = 1; Step <= 12; ++Step) {
      const TPoint P(Arrow.X + (Row.X - Arrow.X) * Step / 12, Arrow.Y + (Row.Y - Arrow.Y) * Step / 12);
      Driver->SystemMove(PtInRect(BoxRect, P) ? static_cast<TWinControl*>(Box) : Form, P);
      ASSERT_TRUE(L->ListVisible()) << "closed at step " << Step;
    }
    // The selection follows the pointer; the click takes the row.
    EXPECT_EQ(VarToStr(Box->KeyValue()), Order[Index]);
    Driver->SystemPress(Box, Row);
    Driver->SystemRelease(Box, Row);
    EXPECT_FALSE(L->ListVisible());
    EXPECT_EQ(VarToStr(L->KeyValue()), Order[Index]);
    EXPECT_EQ(L->Text(), Caption(Order[Index]));
  };
  {
    SCOPED_TRACE("a plain window");
    Pick(3);
  }
  {
    // The same list in an in-memory table: the box shows its five rows and the click takes the fifth.
    SCOPED_TRACE("an in-memory list");
    L->SetListSource(InMemoryUnits());
    Pick(4);
    L->DropDown();
    Driver->ProcessEvents(10);
    EXPECT_EQ(L->DataList()->InnerDataGrid()->VisibleRowCount(), 5);
    EXPECT_EQ(VarToStr(L->DataList()->KeyValue()), Order[4]);
    const QImage Open = Png(L->DataList(), "memopen");
    EXPECT_EQ(Open.height(), L->DataList()->Height());
    L->CloseUp(false);
    L->SetListSource(UnitSource);
  }
  SCOPED_TRACE("a modal dialog");
  Form->Hide();
  Driver->WhileModal([&] {
    Pick(1);
    Form->SetModalResult(mrCancel);
  });
  Form->ShowModal();
}

// Three rows of an in-memory list of five: the wheel over the open list scrolls its rows and leaves the key; the
// pointer then chooses among the rows it shows now.
TEST_F(LookupList, WheelScrollsAnInMemoryListAndThePointerChoosesWhatItShows) {
  auto* L = PlaceCombo();
  L->SetListSource(InMemoryUnits());
  L->DropDownBox()->SetRows(3);
  L->SetKeyValue(Variant(Order[0].toInt()));
  Driver->Focus(L);
  L->DropDown();
  Driver->ProcessEvents(10);
  ASSERT_TRUE(L->ListVisible());
  TPopupInnerDataGridEh* G = L->DataList()->InnerDataGrid();
  ASSERT_EQ(G->VisibleRowCount(), 3);
  const Integer Top = G->TopRow();
  Driver->Wheel(G, -120);
  Driver->Wheel(G, -120);
  Driver->ProcessEvents(5);
  EXPECT_EQ(G->TopRow(), Top + 2);
  EXPECT_EQ(VarToStr(L->DataList()->KeyValue()), Order[0]);
  // The first row shown is now the third record; the last, the fifth.
  Driver->MouseMove(G, RowCentre(G, G->TopRow() - G->TopDataOffset()));
  EXPECT_EQ(VarToStr(L->DataList()->KeyValue()), Order[2]);
  const TPoint Last = RowCentre(G, G->TopRow() - G->TopDataOffset() + 2);
  Driver->MouseMove(G, Last);
  EXPECT_EQ(VarToStr(L->DataList()->KeyValue()), Order[4]);
  Driver->MouseDown(G, Last);
  Driver->MouseUp(G, Last);
  EXPECT_FALSE(L->ListVisible());
  EXPECT_EQ(VarToStr(L->KeyValue()), Order[4]);
}

TEST_F(LookupList, ComboDropDownKeepsAResizedSizeAndClosesOnFocusLoss) {
  auto* L = PlaceCombo();
  L->DropDownBox()->SetSizable(true);
  L->DropDownBox()->SetWidth(-1);
  Driver->Focus(L);
  // A click on the text of a list-style control drops the list down.
  Driver->ClickAt(L, TPoint(20, L->Height() / 2));
  ASSERT_TRUE(L->ListVisible());
  TPopupDataGridBoxEh* B = L->DataList();
  EXPECT_GE(B->Width(), L->Width());
  // The user's resize through the grip is kept for the next opening.
  B->SetBounds(B->Left(), B->Top(), 260, B->CalcAutoHeightForRowCount(3));
  Driver->ProcessEvents(10);
  EXPECT_TRUE(B->SizeGripResized());
  L->CloseUp(false);
  EXPECT_EQ(L->DropDownBox()->Rows(), 3);
  EXPECT_EQ(L->DropDownBox()->Width(), 260);
  L->DropDown();
  EXPECT_EQ(B->Width(), 260);
  EXPECT_EQ(B->RowCount(), 3);
  // Another control taking the focus closes the list without a choice.
  Leave();
  EXPECT_FALSE(L->ListVisible());
  EXPECT_TRUE(VarIsNull(L->KeyValue()));
}

// With no list, no key and no data field the combo box is a plain text edit: what is typed and what a program
// sets is its text and its value.
TEST_F(LookupList, ComboWithoutAListIsAPlainTextEdit) {
  auto* L = new TDBLookupComboboxEh(Form);
  L->SetParent(Form);
  L->SetBounds(10, 10, 180, L->Height());
  ASSERT_TRUE(L->KeyTextIndependent());
  Driver->Focus(L);
  Driver->TypeKeys("Болт");
  EXPECT_EQ(L->Text(), "Болт");
  EXPECT_EQ(VarToStr(L->Value()), "Болт");
  L->SetText("Гайка");
  EXPECT_EQ(L->Text(), "Гайка");
  EXPECT_EQ(VarToStr(L->Value()), "Гайка");
  L->SetValue(Variant(String("Шайба")));
  EXPECT_EQ(L->Text(), "Шайба");
}

// A list-style combo box shows only the list's texts: cutting its text while the record is edited leaves the
// chosen unit's name and key in place.
TEST_F(LookupList, ListStyleComboTextCannotBeCut) {
  auto* L = PlaceCombo();
  L->SetDataSource(Source);
  L->SetDataField("unit_id");
  Driver->Focus(L);
  L->SelectAll();
  Driver->KeyClick('X', TShiftState{ssCtrl});
  EXPECT_EQ(L->Text(), "Ампер");
  EXPECT_EQ(L->KeyValue().AsInteger(), 1);
  Leave();
  if (Items->State() != dsBrowse) Items->Post();
  EXPECT_EQ(Psql(QStringLiteral("select unit_id from %1 where id = 1").arg(ItemTable)), "1");
}

// The special row's shortcut chooses it and selects its whole text, so that the next letters typed search the
// list from its start.
TEST_F(LookupList, ComboSpecialRowShortcutThenTypedLettersSearchAfresh) {
  auto* L = PlaceCombo();
  L->SetDataSource(Source);
  L->SetDataField("unit_id");
  TSpecRowEh* SR = L->DropDownBox()->SpecRow();
  SR->SetCellsText("<нет>");
  SR->SetValue(-1);
  SR->SetVisible(true);
  SR->SetShortCut(ShortCut(VK_F2, TShiftState()));
  Driver->Focus(L);
  for (const TDBLookupComboboxEhStyle Style : {csDropDownListEh, csDropDownEh}) {
    SCOPED_TRACE(Style == csDropDownEh ? "drop-down" : "list");
    L->SetStyle(Style);
    L->SetKeyValue(1);
    ASSERT_EQ(L->Text(), "Ампер");
    Driver->KeyClick(VK_F2);
    EXPECT_EQ(L->KeyValue().AsInteger(), -1);
    EXPECT_EQ(L->Text(), "<нет>");
    Driver->TypeKeys("Бу");
    EXPECT_EQ(VarToStr(L->KeyValue()), "3");
    EXPECT_EQ(L->Text(), "Бухта");
  }
  Leave();
  Items->Post();
  EXPECT_EQ(Psql(QStringLiteral("select unit_id from %1 where id = 1").arg(ItemTable)), "3");
}

// The list field index picks one of the list fields; one outside them falls back to the first.
TEST_F(LookupList, GridListFieldIndexOutsideTheFieldsShowsTheFirst) {
  TDBLookupGridEh* G = PlaceGrid();
  struct Case {
    const char* Fields;
    Integer Index;
    const char* Shown;
  };
  for (const Case C : {Case{"s_caption;id", 1, "id"}, Case{"s_caption;id", 2, "s_caption"},
                       Case{"s_caption", 1, "s_caption"}, Case{"id;s_caption", -1, "id"}}) {
    SCOPED_TRACE(QString("%1 %2").arg(C.Fields).arg(C.Index).toStdString());
    G->SetListField("");
    G->SetListFieldIndex(C.Index);
    G->SetListField(C.Fields);
    ASSERT_TRUE(G->ListActive());
    EXPECT_EQ(G->ListFieldObj()->FieldName(), C.Shown);
    G->SetKeyValue(3);
    EXPECT_EQ(G->SelectedItem(), QString(C.Shown) == "id" ? "3" : "Бухта");
  }
}

// The chosen item reads as the list shows it (the field's display format), whether or not the grid draws memo
// texts.
TEST_F(LookupList, GridSelectedItemIsTheFieldsDisplayText) {
  TDBLookupGridEh* G = PlaceGrid();
  G->SetListField("id");
  auto* Id = dynamic_cast<TNumericField*>(Units->FieldByName("id"));
  ASSERT_TRUE(Id);
  Id->SetDisplayFormat("0.00");
  for (const bool Memo : {false, true}) {
    SCOPED_TRACE(Memo);
    G->SetDrawMemoText(Memo);
    G->SetKeyValue(Memo ? 2 : 3);
    EXPECT_EQ(G->SelectedItem(), Memo ? "2,00" : "3,00");
  }
}

// With an in-memory list the grid scrolls its rows so that a key set from outside stands in the middle.
TEST_F(LookupList, InMemoryListCentresTheRowOfAKeySet) {
  TDBLookupGridEh* G = PlaceGrid();
  G->SetListSource(InMemoryUnits());
  G->SetRowCount(3);
  Driver->ProcessEvents(10);
  ASSERT_EQ(G->VisibleRowCount(), 3);
  struct Case {
    Integer Index, FirstShown;
  };
  for (const Case C : {Case{3, 2}, Case{0, 0}, Case{2, 1}}) {
    SCOPED_TRACE(C.Index);
    G->SetKeyValue(Variant(Order[C.Index].toInt()));
    EXPECT_EQ(G->SelectedItem(), Caption(Order[C.Index]));
    EXPECT_TRUE(G->KeyRowVisible());
    EXPECT_EQ(G->TopRow() - G->TopDataOffset(), C.FirstShown);
    // The key's row is the one shown there: a click on it keeps the key.
    Driver->ClickAt(G, RowCentre(G, C.Index));
    EXPECT_EQ(VarToStr(G->KeyValue()), Order[C.Index]);
  }
}

// Dragging a column's border in the titles of a grid whose columns fit its width widens the column; the grid
// follows its columns and keeps their new widths as their own.
TEST_F(LookupList, GridColumnDraggedWiderKeepsItsNewWidth) {
  TDBLookupGridEh* G = PlaceGrid();
  G->SetListField("s_caption;id");
  G->SetOptions(TDBLookupGridEhOptions{dlgColLinesEh, dlgColumnResizeEh});
  G->SetShowTitles(true);
  Driver->ProcessEvents(10);
  const Integer First = G->Columns()->Items(0)->Width();
  const TRect T = G->CellRect(G->IndicatorOffset(), 0, false);
  const Integer Y = (T.Top + T.Bottom) / 2;
  Driver->MouseDown(G, TPoint(T.Right - 1, Y));
  Driver->MouseMove(G, TPoint(T.Right + 29, Y), TShiftState{ssLeft});
  Driver->MouseUp(G, TPoint(T.Right + 29, Y));
  Driver->ProcessEvents(10);
  EXPECT_GT(G->Columns()->Items(0)->Width(), First);
  EXPECT_TRUE(Driver->Failures().isEmpty()) << Driver->Failures().join("; ").toStdString();
  for (Integer I = 0; I < G->Columns()->Count(); ++I)
    EXPECT_EQ(G->Columns()->Items(I)->InitWidth(), G->Columns()->Items(I)->Width()) << I;
  G->SetKeyValue(3);
  EXPECT_EQ(G->SelectedItem(), "Бухта");
}

}  // namespace
