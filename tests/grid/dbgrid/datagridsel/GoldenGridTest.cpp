// The data grid as a user sees it, compared with approved pictures (tests/data/golden/): a focused grid with a
// rectangle of selected cells (their text in the highlight's own text colour), a frozen first column, check boxes
// of a yes/no column, a footer with a count and a sum; then one picture per state the grid draws differently (a
// selection without the focus, the row and the cell under the mouse, a hit of the search panel, themed titles with
// each kind of sort marker, title images, the empty grid's note, the navigator strip) and the sheet of the grid
// tools' own glyphs. scripts/approve-golden.sh approves a change of the drawing.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include "framework/controls/StdCtrls.h"
#include "framework/graphics/Themes.h"
#include "framework/rtl/ScopeGuard.h"
#include "grid/dbgrid/DBGridEh.h"
#include "grid/dbgrid/DBGridEhParams.h"
#include "grid/dbgrid/DBGridEhToolCtrls.h"
#include "tests/common/FormFixture.h"
#include "tests/common/Golden.h"
#include "tests/common/TestDataSet.h"
#include "tests/support/TestDriver.h"

namespace {

class GoldenGrid : public TFormTest {
 public:
  using TFormTest::Driver;
  using TFormTest::Form;
  void SetUp() override { Build(); }
  // The grid over five goods, focused; Prepare (when given) runs on the grid before it is shown.
  void Build(const std::function<void(GoldenGrid&)>& Prepare = {}) {
    DS = new TTestDataSet(&Owner);
    DS->FieldDefs()->Add("№", ftInteger);
    DS->FieldDefs()->Add("Наименование", ftWideString, 30);
    DS->FieldDefs()->Add("Кол-во", ftFloat);
    DS->FieldDefs()->Add("Годен", ftBoolean);
    const char* const Names[] = {"Ёрш 12×40", "Втулка №7", "Шайба М8", "Болт М10×60", "Гайка М10"};
    for (int R = 0; R < 5; ++R)
      DS->AddRow({Variant(R + 1), Variant(String::fromUtf8(Names[R])), Variant(1.5 * (R + 1)), Variant(R % 2 == 0)});
    DS->Open();
    Src = new TDataSource(&Owner);
    Src->SetDataSet(DS);
    MakeForm(40, 40, 460, 230);
    Grid = PlaceClient<TDBGridEh>();
    Grid->SetOptions(Grid->Options() + TDBGridOptions{dgMultiSelect});
    for (const char* F : {"№", "Наименование", "Кол-во", "Годен"})
      Grid->Columns()->Add()->SetFieldName(String::fromUtf8(F));
    Grid->SetFrozenCols(1);
    Grid->SetFooterRowCount(1);
    Grid->Columns()->Items(0)->Footer()->SetValueType(fvtCount);
    Grid->Columns()->Items(2)->Footer()->SetValueType(fvtSum);
    Grid->SetDataSource(Src);
    if (Prepare) Prepare(*this);
    Show(20);
    Driver->Focus(Grid);
    Driver->ProcessEvents(10);
  }
  QImage Shot(const char* Name) {
    Driver->ProcessEvents(10);
    const QString File = QDir::temp().filePath(QStringLiteral("kez-%1.png").arg(Name));
    EXPECT_TRUE(Driver->SavePng(Grid, File));
    return QImage(File);
  }
  TComponent Owner{nullptr};
  TTestDataSet* DS = nullptr;
  TDataSource* Src = nullptr;
  TDBGridEh* Grid = nullptr;
};

TEST_F(GoldenGrid, FocusedSelectionFrozenColumnChecksAndFooter) {
  EXPECT_MATCHES_GOLDEN(Shot("grid-plain"), "grid-plain");
  // Two rows by two columns selected with Shift and the arrows, from the second row's name: in the lightened
  // selection (the cells' text keeps its colour), then in the highlight's own colour (its text in the highlight's
  // text colour).
  auto Back = ScopeGuard([] { DBGridEhDefaultStyle()->SetLuminateSelection(true); });
  for (const bool Lightened : {true, false}) {
    DBGridEhDefaultStyle()->SetLuminateSelection(Lightened);
    DS->First();
    DS->Next();
    Grid->SetCol(Grid->IndicatorOffset() + 1);
    Driver->ProcessEvents(5);
    for (Word K : {VK_RIGHT, VK_DOWN}) Driver->KeyClick(Grid, K, TShiftState() << ssShift);
    ASSERT_EQ(Grid->Selection()->SelectionType(), gstRectangle);
    const char* Name = Lightened ? "grid-selected-focused" : "grid-selected-highlight";
    EXPECT_MATCHES_GOLDEN(Shot(Name), Name);
  }
  // The frozen column let go again.
  Grid->SetFrozenCols(0);
  EXPECT_EQ(Grid->FrozenCols(), 0);
}

// Title images given while the grid shows are drawn at once, without waiting for another reason to paint.
TEST_F(GoldenGrid, TitleImagesGivenWhileShownAreDrawnAtOnce) {
  Grid->Columns()->Items(1)->Title()->SetImageIndex(7);
  Driver->ProcessEvents(10);
  int Drawn = 0;
  Grid->OnDrawTitleCell = [&](TCustomDBGridEh*, TCanvas*, const TRect&, TDBGridDrawTitleCellParamsEh*, bool&) {
    ++Drawn;
  };
  Grid->TitleParams()->SetImages(DBGridEhRes()->IMList12);
  Driver->ProcessEvents(10);
  EXPECT_GT(Drawn, 0);
  Grid->OnDrawTitleCell = nullptr;
}

// A footer font made larger while the grid shows makes the footer row taller at once.
TEST_F(GoldenGrid, AFooterFontGrownWhileShownGrowsItsRow) {
  const Integer Before = Grid->ClientHeight() - Grid->VertAxis()->ContraStart();
  Grid->FooterParams()->Font()->SetSize(Grid->FooterParams()->Font()->Size() * 2);
  Driver->ProcessEvents(10);
  EXPECT_GT(Grid->ClientHeight() - Grid->VertAxis()->ContraStart(), Before);
}

// One state of the grid: how it is set up before it is shown and what the user does once it shows.
struct TGridState {
  const char* Name;
  std::function<void(GoldenGrid&)> Prepare;
  std::function<void(GoldenGrid&)> Act;
  bool TitlesOnly = false;  // the state shows in the title row alone: the picture is that row
};

// The middle of a data cell: the data column Col (0 the first) of the record Rec (0 the first).
TPoint CellMiddle(TDBGridEh* Grid, Integer Col, Integer Rec) {
  const TRect R = Grid->CellRect(Grid->IndicatorOffset() + Col, Grid->TopDataOffset() + Rec, false);
  return TPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
}

// Two rows by two columns selected with Shift and the arrows, from the first row's name.
void SelectTwoByTwo(GoldenGrid& G) {
  G.Grid->SetCol(G.Grid->IndicatorOffset() + 1);
  for (Word K : {VK_RIGHT, VK_DOWN}) G.Driver->KeyClick(G.Grid, K, TShiftState() << ssShift);
}

// Ctrl+F in the grid and "М10" typed into the find editor (a hit in the fourth good's name), then, when BackInGrid,
// the focus back in the grid; the hit stays marked either way.
void SearchM10(GoldenGrid& G, bool BackInGrid) {
  G.Driver->KeyClick(G.Grid, 'F', TShiftState() << ssCtrl);
  G.Driver->ProcessEvents(5);
  G.Driver->Type(G.Grid->SearchPanelControl()->FindEditor(), String::fromUtf8("М10"));
  G.Driver->ProcessEvents(5);
  if (BackInGrid) {
    G.Driver->Focus(G.Grid);
    G.Driver->ProcessEvents(5);
  }
  EXPECT_TRUE(G.Grid->SearchPanelActive());
  EXPECT_EQ(G.Grid->SearchPanelFoundColumnIndex(), 1);
}

// An edit above the grid, to take the focus away from it (FocusOther).
void AddOther(GoldenGrid& G) {
  auto* E = new TEdit(G.Form);
  E->SetParent(G.Form);
  E->SetAlign(alTop);
}
void FocusOther(GoldenGrid& G) { G.Driver->Focus(static_cast<TWinControl*>(G.Form->Controls(1))); }

// The name sorted up and the quantity down, markers of Style on titles filled in Fill; the quantity's title
// stands at its right, as its numbers do.
void MarkTwoColumns(GoldenGrid& G, TSortMarkerStyleEh Style, TGridCellFillStyleEh Fill) {
  G.Grid->Columns()->Items(2)->Title()->SetAlignment(taRightJustify);
  G.Grid->SetOptionsEh(G.Grid->OptionsEh() + TDBGridEhOptions{dghMultiSortMarking});
  G.Grid->TitleParams()->SetFillStyle(Fill);
  G.Grid->TitleParams()->SetSortMarkerStyle(Style);
  G.Grid->Columns()->Items(1)->Title()->SetSortMarker(smUpEh);
  G.Grid->Columns()->Items(2)->Title()->SetSortMarker(smDownEh);
}

void PrintTo(const TGridState& S, std::ostream* Out) { *Out << S.Name; }

class GoldenGridState : public GoldenGrid, public ::testing::WithParamInterface<TGridState> {
 public:
  void SetUp() override { Build(GetParam().Prepare); }
};

TEST_P(GoldenGridState, DrawsAsApproved) {
  auto Back = ScopeGuard([] {
    DBGridEhDefaultStyle()->SetLuminateSelection(true);
    TStyleManager::SetSystemThemesEnabled(true);
    TStyleManager::TrySetStyle(QStringLiteral("Windows"), false);
  });
  if (GetParam().Act) GetParam().Act(*this);
  // The states differ from the plain grid by light shades (a cell under the mouse, a marker on a themed title),
  // closer together than the harness's usual tolerance: they are held to a few steps a channel.
  const std::string Name = std::string("grid-state-") + GetParam().Name;
  QImage Picture = Shot(Name.c_str());
  if (GetParam().TitlesOnly) Picture = Picture.copy(0, 0, Picture.width(), Grid->CellRect(0, 0, false).Bottom + 1);
  EXPECT_TRUE(Golden::Matches(Picture, QString::fromStdString(Name), 4));
}

const TGridState GridStates[] = {
    // The selection stays marked, in grey, when another control takes the focus; the titles of its columns and
    // the indicator of its rows stay marked too.
    {"unfocused-selection",
     AddOther,
     [](GoldenGrid& G) {
       SelectTwoByTwo(G);
       FocusOther(G);
     }},
    // The classic look, everything selected, then the focus elsewhere: titles, indicator and cells marked, the
    // indicator's strip between the rows and the footer in grey.
    {"classic-unfocused-all-selected",
     [](GoldenGrid& G) {
       TStyleManager::SetSystemThemesEnabled(false);
       AddOther(G);
     },
     [](GoldenGrid& G) {
       G.Grid->Selection()->SelectAll();
       FocusOther(G);
     }},
    // A custom style (dark slate and blue): its own fixed cells, selection and frame markers on the titles.
    {"custom-style",
     [](GoldenGrid& G) {
       ASSERT_TRUE(TStyleManager::TrySetStyle(QStringLiteral("Onyx Blue"), false));
       MarkTwoColumns(G, smstFrameEh, cfstDefaultEh);
     },
     [](GoldenGrid& G) { SelectTwoByTwo(G); }},
    // The row under the mouse lit up across, the cell under it a shade further; the mouse stays off the current
    // row.
    {"hot-row",
     [](GoldenGrid& G) {
       G.Grid->SetOptionsEh(G.Grid->OptionsEh() + TDBGridEhOptions{dghHotTrack, dghRowHighlight});
     },
     [](GoldenGrid& G) { G.Driver->MouseMove(G.Grid, CellMiddle(G.Grid, 1, 3)); }},
    // Without the row highlight only the cell under the mouse lights up.
    {"hot-cell",
     [](GoldenGrid& G) { G.Grid->SetOptionsEh(G.Grid->OptionsEh() + TDBGridEhOptions{dghHotTrack}); },
     [](GoldenGrid& G) { G.Driver->MouseMove(G.Grid, CellMiddle(G.Grid, 2, 2)); }},
    // A hit of the search panel, the selection and the current row shown while the find editor has the focus:
    // the found cell in its own colour, the rest of the current row mixed toward the inactive selection, the hit's
    // text marked in every cell.
    {"search-hit",
     [](GoldenGrid& G) {
       G.Grid->SetOptions(G.Grid->Options() + TDBGridOptions{dgAlwaysShowSelection});
       G.Grid->SetOptionsEh(G.Grid->OptionsEh() + TDBGridEhOptions{dghRowHighlight});
       G.Grid->SearchPanel()->SetEnabled(true);
     },
     [](GoldenGrid& G) { SearchM10(G, false); }},
    // The classic look (no themes), back in the grid with the hit still marked: the found cell in the selection
    // mixed toward its inactive colour, its text in the selection's text colour.
    {"classic-search-hit-back-in-grid",
     [](GoldenGrid& G) {
       TStyleManager::SetSystemThemesEnabled(false);
       G.Grid->SearchPanel()->SetEnabled(true);
     },
     [](GoldenGrid& G) { SearchM10(G, true); }},
    // Sort markers of each kind, up on the name and down on the quantity (with their sort numbers): solid ones on
    // themed titles, three-dimensional frames, plain frames (the default) and the classic glyphs.
    {"solid-markers", [](GoldenGrid& G) { MarkTwoColumns(G, smstSolidEh, cfstThemedEh); }, {}, true},
    {"3d-frame-markers", [](GoldenGrid& G) { MarkTwoColumns(G, smst3DFrameEh, cfstSolidEh); }, {}, true},
    {"frame-markers", [](GoldenGrid& G) { MarkTwoColumns(G, smstFrameEh, cfstSolidEh); }, {}, true},
    {"classic-markers", [](GoldenGrid& G) { MarkTwoColumns(G, smstClassicEh, cfstSolidEh); }, {}, true},
    // A title image in place of the caption (the grid tools' check mark and lens).
    {"title-images",
     [](GoldenGrid& G) {
       TDBGridEh* Grid = G.Grid;
       Grid->TitleParams()->SetImages(DBGridEhRes()->IMList12);
       Grid->Columns()->Items(1)->Title()->SetImageIndex(7);
       Grid->Columns()->Items(2)->Title()->SetImageIndex(10);
     },
     {},
     true},
    // No records: the grid's note, in a larger bold font, in the middle of the data area.
    {"empty-note",
     [](GoldenGrid& G) {
       G.DS->Close();
       G.DS->Rows.clear();
       G.DS->Open();
       G.Grid->EmptyDataInfo()->SetActive(true);
       G.Grid->EmptyDataInfo()->SetText(String::fromUtf8("Нет товаров"));
       G.Grid->EmptyDataInfo()->Font()->SetSize(12);
       G.Grid->EmptyDataInfo()->Font()->SetStyle(TFontStyles{fsBold});
     },
     {}},
    // The navigator strip at the left of the horizontal scroll bar, with the post and cancel buttons of an edit.
    {"navigator",
     [](GoldenGrid& G) {
       TDBGridEh* Grid = G.Grid;
       Grid->HorzScrollBar()->ExtraPanel()->SetNavigatorButtons(
           TNavButtonSetEh{nbFirstEh, nbPriorEh, nbNextEh, nbLastEh, nbPostEh, nbCancelEh});
       Grid->HorzScrollBar()->ExtraPanel()->SetVisibleItems(TGridSBItemsEh{gsbiNavigator});
       Grid->HorzScrollBar()->ExtraPanel()->SetVisible(true);
     },
     [](GoldenGrid& G) { G.DS->Edit(); }},
};

INSTANTIATE_TEST_SUITE_P(States, GoldenGridState, ::testing::ValuesIn(GridStates),
                         [](const ::testing::TestParamInfo<TGridState>& I) {
                           String N = String::fromUtf8(I.param.Name);
                           N.remove(u'-');
                           return N.toStdString();
                         });

// The grid tools' glyphs in every list, one list a row: the themed and plain sets, their disabled greys, the
// larger themed set.
TEST(GoldenGridGlyphs, EveryListDrawsItsGlyphs) {
  TDBGridEhRes* Res = DBGridEhRes();
  const std::vector<TImageList*> Lists = {Res->IMList10, Res->IMList10Bmp, Res->IMList10D, Res->IMList10DBmp,
                                          Res->IMList12, Res->IMList12_D};
  TBitmap Sheet;
  Sheet.SetWidth(20 * 14);
  Sheet.SetHeight(Integer(Lists.size()) * 16);
  Sheet.Canvas()->Brush()->SetColor(clWhite);
  Sheet.Canvas()->FillRect(TRect(0, 0, Sheet.Width(), Sheet.Height()));
  for (size_t L = 0; L < Lists.size(); ++L)
    for (Integer I = 0; I < Lists[L]->Count(); ++I) Lists[L]->Draw(Sheet.Canvas(), 2 + I * 14, 2 + Integer(L) * 16, I);
  EXPECT_MATCHES_GOLDEN(Sheet.ToImage(), "grid-tool-glyphs");
}

}  // namespace
