// Lookup columns of the data grid over in-memory tables: each row's lookup text is looked up once, however often
// the grid paints, and again only when the row or the lookup data change; and the events of the grid inside a
// column's drop-down list reach the column's handlers in their order.
#include <gtest/gtest.h>

#include <QStringList>
#include <memory>

#include "framework/controls/Forms.h"
#include "grid/dbgrid/DBGridEh.h"
#include "grid/lookup/DBLookupGridsEh.h"
#include "grid/memtable/MemTableEh.h"
#include "tests/common/FormFixture.h"

namespace {

// A lookup table that counts the lookups made in it.
class TCountingTable : public TMemTableEh {
 public:
  explicit TCountingTable(TComponent* AOwner) : TMemTableEh(AOwner) {}
  Variant Lookup(const String& KeyFields, const Variant& KeyValues, const String& ResultFields) override {
    ++Lookups;
    return TMemTableEh::Lookup(KeyFields, KeyValues, ResultFields);
  }
  int Lookups = 0;
};

class LookupRows : public TFormTest {
 protected:
  void SetUp() override {
    MakeForm(40, 40, 400, 300);
    Units = new TCountingTable(&Owner);
    Units->FieldDefs()->Add("id", ftInteger);
    Units->FieldDefs()->Add("caption", ftWideString, 20);
    Units->CreateDataSet();
    for (auto [Id, Caption] : {std::pair{1, "кг"}, {2, "шт"}, {3, "м"}}) Units->AppendRecord({Id, String(Caption)});
    Items = new TMemTableEh(&Owner);
    Items->FieldDefs()->Add("id", ftInteger);
    Items->FieldDefs()->Add("unit_id", ftInteger);
    Items->CreateDataSet();
    // Row 5 names a unit that does not exist.
    for (int I = 0; I < 6; ++I) Items->AppendRecord({I + 1, I == 5 ? 9 : I % 3 + 1});
    Items->First();
    Source = new TDataSource(&Owner);
    Source->SetDataSet(Items);
    Grid = PlaceClient<TDBGridEh>();
    Grid->Columns()->Add()->SetFieldName("id");
    Unit = Grid->Columns()->Add();
    Unit->SetFieldName("unit_id");
    Unit->SetWidth(120);
    TDBLookupDataEh* LP = Unit->LookupParams();
    LP->SetLookupCache(false);  // every lookup goes to the table, where it is counted
    LP->SetLookupDataSet(Units);
    LP->SetKeyFieldNames("unit_id");
    LP->SetLookupKeyFieldNames("id");
    LP->SetLookupDisplayFieldName("caption");
    Grid->SetDataSource(Source);
    Form->Show();
    Paint();
  }
  void Paint() {
    Grid->Invalidate();
    Driver->ProcessEvents(10);
  }
  // The column's text of every row, read by moving through the table.
  QStringList Texts() {
    QStringList L;
    TBookmark B = Items->GetBookmark();
    for (Items->First(); !Items->Eof(); Items->Next()) L << Unit->DisplayText();
    Items->GotoBookmark(B);
    return L;
  }
  TComponent Owner{nullptr};
  TCountingTable* Units = nullptr;
  TMemTableEh* Items = nullptr;
  TDataSource* Source = nullptr;
  TDBGridEh* Grid = nullptr;
  TColumnEh* Unit = nullptr;
};

TEST_F(LookupRows, EachRowIsLookedUpOnceUntilItsRowOrTheLookupDataChange) {
  ASSERT_TRUE(Unit->LookupParams()->LookupActive());
  EXPECT_EQ(Units->Lookups, 6);
  EXPECT_EQ(Unit->LookupValues().size(), 6u);
  const QStringList Before{"кг", "шт", "м", "кг", "шт", ""};
  EXPECT_EQ(Texts(), Before);
  Paint();
  Paint();
  EXPECT_EQ(Units->Lookups, 6);

  // A row of the grid's table changes: that row alone is looked up again.
  Items->First();
  Items->Next();
  Items->Edit();
  Items->FieldByName("unit_id")->SetAsInteger(3);
  EXPECT_EQ(Unit->DisplayText(), "м");  // while edited, the row's own key counts
  Items->Post();
  const int AfterEdit = Units->Lookups;
  Paint();
  EXPECT_EQ(Units->Lookups, AfterEdit + 1);
  EXPECT_EQ(Texts(), (QStringList{"кг", "м", "м", "кг", "шт", ""}));

  // A deleted row takes its entry with it; the others keep theirs.
  Items->First();
  Items->Delete();
  const int AfterDelete = Units->Lookups;
  Paint();
  EXPECT_EQ(Unit->LookupValues().size(), 5u);
  EXPECT_EQ(Texts(), (QStringList{"м", "м", "кг", "шт", ""}));
  EXPECT_EQ(Units->Lookups, AfterDelete);

  // The lookup data change: every row is looked up again and shows the new text.
  Units->Locate("id", Variant(3), TLocateOptions());
  Units->Edit();
  Units->FieldByName("caption")->SetAsString("метр");
  Units->Post();
  const int AfterLookupEdit = Units->Lookups;
  Paint();
  EXPECT_EQ(Units->Lookups, AfterLookupEdit + 5);
  EXPECT_EQ(Texts(), (QStringList{"метр", "метр", "кг", "шт", ""}));
}

// A lookup column is aligned like its display field (text: left), not like its key (a number: right), while the
// key column beside it keeps the number's alignment. A column narrower than its title is in the picture too.
TEST_F(LookupRows, ALookupColumnIsAlignedLikeItsDisplayField) {
  EXPECT_EQ(Unit->Alignment(), taLeftJustify);
  EXPECT_EQ(Grid->Columns()->Items(0)->Alignment(), taRightJustify);
  TColumnEh* Narrow = Grid->Columns()->Add();
  Narrow->SetFieldName("id");
  Narrow->Title()->SetCaption("Принято");
  Narrow->Title()->SetAlignment(taCenter);
  Narrow->SetWidth(34);
  Paint();
  const QImage Img = QImage(GrabPng(Driver.get(), Grid, "lookup_rows_alignment")).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(Img.isNull());
  // The text's dark pixels in a row that is not the current one: the first at the cell's left, the last short of
  // its middle.
  const TRect R = Grid->CellRect(Grid->IndicatorOffset() + 1, Grid->TopDataOffset() + 2, true);
  Integer First = -1, Last = -1;
  for (Integer X = R.Left + 1; X < R.Right - 2; ++X)
    for (Integer Y = R.Top + 1; Y < R.Bottom - 1; ++Y)
      if (qGray(Img.pixel(X, Y)) < 100) {
        if (First < 0) First = X;
        Last = X;
        break;
      }
  ASSERT_GE(First, 0) << "no text in the lookup cell";
  EXPECT_LT(First - R.Left, 8);
  EXPECT_LT(Last, (R.Left + R.Right) / 2);
}

TEST_F(LookupRows, DropDownListGridEventsFireInOrder) {
  QStringList Log;
  std::vector<std::pair<Integer, String>> Cells;
  Unit->SetDropDownShowTitles(true);
  Unit->DropDownBox()->SetOptions(TDBLookupGridEhOptions{dlgColLinesEh, dlgAutoSortMarkingEh});
  // The events live on the drop-down's own grid.
  Unit->OnDropDownBoxGetCellParams() = [&](TObject* S, TColumnEh*, TFont*, TColor&, TGridDrawState State) {
    if (!State.Contains(gdFixed)) Log << "params";
    EXPECT_EQ(S, Unit->DropDownBoxGrid());
  };
  Unit->OnDropDownBoxDrawColumnCell() = [&](TObject*, const TRect&, Integer, TColumnEh* C, TGridDrawState) {
    Log << "draw";
    Cells.emplace_back(Log.size(), C->Field() ? C->Field()->AsString() : String());
  };
  Unit->OnDropDownBoxCheckButton() = [&](TObject*, Integer, TColumnEh*, bool& Enabled) {
    Log << "check";
    Enabled = true;
  };
  Unit->OnDropDownBoxTitleBtnClick() = [&](TObject*, Integer, TColumnEh*) { Log << "title"; };
  Unit->OnDropDownBoxSortMarkingChanged() = [&](TObject*) { Log << "sort"; };
  EXPECT_EQ(Unit->DropDownBoxGrid(), static_cast<TPopupDataGridBoxEh*>(Unit->DataListBox())->InnerDataGrid());

  Driver->Focus(Grid);
  Grid->SetSelectedIndex(1);
  Grid->ShowEditor();
  Driver->ProcessEvents(2);
  Driver->KeyClick(FindControl(GetFocus()), VK_DOWN, TShiftState{ssAlt});
  Driver->ProcessEvents(10);
  auto* Box = static_cast<TPopupDataGridBoxEh*>(Unit->DataListBox());
  ASSERT_TRUE(Box->Visible());
  TDBLookupGridEh* G = Box->InnerDataGrid();
  G->Repaint();
  Driver->ProcessEvents(5);
  // Every data cell asks for its parameters before it is drawn.
  ASSERT_FALSE(Cells.empty());
  for (int I = 0; I + 1 < Log.size(); ++I)
    if (Log[I + 1] == "draw") {
      EXPECT_EQ(Log[I], "params") << Log.join(' ').toStdString();
    }
  EXPECT_GE(Log.count("draw"), 3);

  // A click on the list's title sorts it: the sort marker changes, then the list repaints its cells.
  Log.clear();
  const TRect T = G->CellRect(G->IndicatorOffset(), 0, false);
  const TPoint P((T.Left + T.Right) / 2, (T.Top + T.Bottom) / 2);
  Driver->MouseDown(G, P);
  Driver->MouseUp(G, P);
  Driver->ProcessEvents(5);
  QStringList Order;
  for (const QString& E : Log)
    if (E != "params" && E != "draw" && (Order.isEmpty() || Order.back() != E)) Order << E;
  EXPECT_EQ(Order, (QStringList{"sort"})) << Log.join(' ').toStdString();
  EXPECT_EQ(Log.indexOf("sort"), 0) << Log.join(' ').toStdString();
  EXPECT_GT(Log.indexOf("draw"), Log.indexOf("params"));
}

}  // namespace
