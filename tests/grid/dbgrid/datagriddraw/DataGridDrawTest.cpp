// The data grid's look: the shared style's colours and sort markers, the parameter objects' automatic values,
// the multi-line title tree built from captions, the record-number texts, the scroll bars, the loading status
// and the empty-data text, and pictures of a grid over a real PostgreSQL query (multi-line titles, a sort
// marker, rows coloured by the application's handler, the empty-data text) checked pixel by pixel.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <functional>
#include <map>
#include <memory>

#include "framework/ado/ADODB.h"
#include "framework/controls/Forms.h"
#include "framework/graphics/Themes.h"
#include "framework/rtl/ScopeGuard.h"
#include "grid/base/GridLibLangConsts.h"
#include "grid/dbgrid/DBGridEh.h"
#include "grid/dbgrid/DBGridEhFilter.h"
#include "grid/dbgrid/DBGridEhImages.h"
#include "grid/dbgrid/DBGridEhToolCtrls.h"
#include "tests/common/FormFixture.h"
#include "tests/common/TestDataSet.h"
#include "tests/common/TestDb.h"
#include "tests/common/TestEnv.h"
#include "tests/support/TestDriver.h"

String IndicatorRecNoTextEh(Integer RecNo, Integer Step, Integer LastRecNo, bool Current);

namespace {

// ---- style ------------------------------------------------------------------------------------------------------
TEST(DataGridStyle, AutomaticColoursOffsetsAndFocusRect) {
  TDBGridEhStyle S(nullptr);
  EXPECT_EQ(S.GetSelectionColor(), clHighlight);
  EXPECT_EQ(S.GetSelectionFontColor(), clHighlightText);
  EXPECT_EQ(S.GetSelectionInactiveColor(), ColorToGrayEh(clHighlight));
  S.SetSelectionColor(clRed);
  EXPECT_EQ(S.GetSelectionInactiveColor(), ColorToGrayEh(clRed));
  EXPECT_EQ(S.GetDataCellHorzOffset(nullptr, nullptr), 3);
  S.SetDataCellHorzOffset(0);
  EXPECT_EQ(S.GetDataCellHorzOffset(nullptr, nullptr), 0);
  // The focus frame follows the draw style until a value of its own is given.
  EXPECT_EQ(S.IsDrawFocusRect(), S.GetDefaultIsDrawFocusRect());
  EXPECT_FALSE(S.IsDrawFocusRectStored());
  const bool Other = !S.IsDrawFocusRect();
  S.SetIsDrawFocusRect(Other);
  EXPECT_TRUE(S.IsDrawFocusRectStored());
  EXPECT_EQ(S.IsDrawFocusRect(), Other);
}

TEST(DataGridStyle, SortMarkerSizes) {
  TDBGridEhStyle S(nullptr);
  struct {
    TSortMarkerStyleEh Style;
    Integer W, H;
  } Cases[] = {{smstFrameEh, 7, 8}, {smstSolidEh, 9, 5}, {smstClassicEh, 8, 7}, {smst3DFrameEh, 8, 7},
               {smstDefaultEh, 7, 8}};
  for (const auto& C : Cases) {
    const TSize Z = S.GetSortMarkerSize(nullptr, C.Style);
    EXPECT_EQ(Z.cx, C.W) << int(C.Style);
    EXPECT_EQ(Z.cy, C.H) << int(C.Style);
  }
  S.SetDefaultSortMarkerStyle(smstSolidEh);
  EXPECT_EQ(S.GetSortMarkerSize(nullptr, smstDefaultEh).cx, 9);
}

TEST(DataGridStyle, NestedWaitCursor) {
  Screen->SetCursor(crDefault);
  StartWaitCursor();
  StartWaitCursor();
  StartWaitCursor();
  EXPECT_EQ(Screen->Cursor(), crHourGlass);
  StopWaitCursor();
  StopWaitCursor();
  EXPECT_EQ(Screen->Cursor(), crHourGlass);
  StopWaitCursor();
  EXPECT_EQ(Screen->Cursor(), crDefault);
  Screen->SetCursor(crCross);
  StopWaitCursor();
  EXPECT_EQ(Screen->Cursor(), crCross);
  Screen->SetCursor(crDefault);
}

TEST(DataGridStyle, ChangeRepaintsRegisteredGridsAndFreeingDetachesThem) {
  TComponent Owner(nullptr);
  auto* S = new TDBGridEhStyle(nullptr);
  auto* G = new TDBGridEh(&Owner);
  G->SetStyle(S);
  EXPECT_TRUE(S->GridInChangeNotification(G));
  delete S;
  EXPECT_EQ(G->Style(), DBGridEhDefaultStyle());
  EXPECT_TRUE(DBGridEhDefaultStyle()->GridInChangeNotification(G));
}

// ---- parameter objects -----------------------------------------------------------------------------------------
TEST(DataGridParams, AutomaticValuesFollowTheGridUntilAssigned) {
  TComponent Owner(nullptr);
  auto* G = new TDBGridEh(&Owner);
  TDBGridTitleParamsEh* T = G->TitleParams();
  G->SetFixedColor(clAqua);
  EXPECT_EQ(T->Color(), clAqua);
  T->SetColor(clYellow);
  G->SetFixedColor(clLime);
  EXPECT_EQ(T->Color(), clYellow);
  T->SetColorStored(false);
  EXPECT_EQ(T->Color(), clLime);
  // Assigning the automatic value still stores it.
  const bool Auto = G->Options().Contains(dgColLines);
  T->SetVertLines(Auto);
  EXPECT_TRUE(T->VertLinesStored());
  G->SetOptions(Auto ? G->Options() - TDBGridOptions{dgColLines} : G->Options() + TDBGridOptions{dgColLines});
  EXPECT_EQ(T->VertLines(), Auto);
  EXPECT_EQ(G->IndicatorParams()->VertLines(), G->Options().Contains(dgColLines));
  EXPECT_EQ(G->FooterParams()->Color(), G->Color());
  G->SetColor(clSilver);
  EXPECT_EQ(G->FooterParams()->Color(), clSilver);
}

// Title and footer fonts: a change of their own switches ParentFont off; switching it on copies the grid's.
template <class TParams>
void CheckParentFont(TDBGridEh* G, TParams* P) {
  EXPECT_TRUE(P->ParentFont());
  P->Font()->SetSize(9);
  EXPECT_FALSE(P->ParentFont());
  G->Font()->SetSize(14);
  EXPECT_EQ(P->Font()->Size(), 9);
  P->SetParentFont(true);
  EXPECT_TRUE(P->ParentFont());
  EXPECT_EQ(P->Font()->Size(), 14);
  G->Font()->SetSize(10);
}

TEST(DataGridParams, TitleAndFooterFontsFollowTheGridUntilChanged) {
  TComponent Owner(nullptr);
  auto* G = new TDBGridEh(&Owner);
  CheckParentFont(G, G->TitleParams());
  CheckParentFont(G, G->FooterParams());
}

TEST(DataGridParams, FontsFollowingTheGridTakeItsNewFont) {
  TComponent Owner(nullptr);
  auto* G = new TDBGridEh(&Owner);
  G->FooterParams()->Font()->SetSize(7);  // a footer font of its own
  G->Font()->SetName("DejaVu Serif");
  G->Font()->SetSize(13);
  EXPECT_EQ(G->TitleParams()->Font()->Size(), 13);
  EXPECT_EQ(G->TitleParams()->Font()->Name(), "DejaVu Serif");
  EXPECT_TRUE(G->TitleParams()->ParentFont());
  EXPECT_EQ(G->FooterParams()->Font()->Size(), 7);
  // The empty-data text takes size and name but keeps its grey.
  EXPECT_EQ(G->EmptyDataInfo()->Font()->Size(), 13);
  EXPECT_EQ(G->EmptyDataInfo()->Font()->Name(), "DejaVu Serif");
  EXPECT_EQ(G->EmptyDataInfo()->Font()->Color(), TColor(0x00808080));
}

TEST(DataGridParams, EmptySpaceStyleSwitchesExtendedLines) {
  TComponent Owner(nullptr);
  auto* G = new TDBGridEh(&Owner);
  G->GridLineParams()->SetVertEmptySpaceStyle(dessNonEh);
  EXPECT_FALSE(G->OptionsEh().Contains(dghExtendVertLines));
  G->GridLineParams()->SetVertEmptySpaceStyle(dessSolidEh);
  EXPECT_TRUE(G->OptionsEh().Contains(dghExtendVertLines));
  G->GridLineParams()->SetVertEmptySpaceStyle(dessNonEh);
  EXPECT_FALSE(G->OptionsEh().Contains(dghExtendVertLines));
}

TEST(DataGridParams, ActualTitleFillStyle) {
  TComponent Owner(nullptr);
  auto* G = new TDBGridEh(&Owner);
  // Themes are always on here: a flat grid with 3D titles gets the gradient, a raised one the themed fill.
  G->SetOptionsEh(G->OptionsEh() + TDBGridEhOptions{dghFixed3D});
  G->SetFlat(true);
  EXPECT_EQ(G->TitleParams()->GetActualFillStyle(), cfstGradientEh);
  G->SetFlat(false);
  EXPECT_EQ(G->TitleParams()->GetActualFillStyle(), cfstThemedEh);
  G->SetOptionsEh(G->OptionsEh() - TDBGridEhOptions{dghFixed3D});
  EXPECT_EQ(G->TitleParams()->GetActualFillStyle(), cfstSolidEh);
}

// ---- multi-line titles -----------------------------------------------------------------------------------------
// The tree as text: a band "Name(children)", leaves by their text.
String TreeText(TDBGridMultiTitleNodeEh* Node) {
  QStringList Parts;
  for (Integer I = 0; I < Node->Count(); ++I) {
    TDBGridMultiTitleNodeEh* C = Node->Items(I);
    Parts << (C->Count() > 0 ? C->Text() + "(" + TreeText(C) + ")" : C->Text());
  }
  return Parts.join(',');
}

TEST(DataGridTitles, TreeFromCaptions) {
  struct {
    QStringList Captions;
    const char* Tree;
  } Cases[] = {
      {{"P|Q", "P|R", "S"}, "P(Q,R),S"},
      {{"P|Q|X", "P|Q|Y", "P|R"}, "P(Q(X,Y),R)"},
      {{"P|Q", "S", "P|R"}, "P(Q),S,P(R)"},
      {{"P|"}, "P|"},
      {{"P|Q"}, "P(Q)"},
      {{"P|Q", "P"}, "P(Q,)"},
      {{"A||B", "C"}, "A(B),C"},
  };
  for (const auto& C : Cases) {
    TComponent Owner(nullptr);
    auto* G = new TDBGridEh(&Owner);
    for (const String& Cap : C.Captions) G->Columns()->Add()->Title()->SetCaption(Cap);
    TDBGridMultiTitleTreeListEh Tree;
    Tree.CreateFieldTree(G);
    EXPECT_EQ(TreeText(Tree.GetRoot()), String(C.Tree)) << C.Captions.join(' ').toStdString();
    EXPECT_EQ(CheckTreeListConsistencyEh(&Tree), String());
  }
}

TEST(DataGridTitles, UnionOutsideTheLevelRaises) {
  TDBGridMultiTitleTreeListEh Tree;
  auto* A = Tree.AddChild(nullptr, "A", naAddChildEh, 10, 20);
  auto* B = Tree.AddChild(A, "B", naAddChildEh, 10, 20);
  try {
    Tree.Union(A, B, 20, "X");
    FAIL() << "no exception";
  } catch (Exception& E) {
    EXPECT_EQ(E.Message(), "ATo not in level");
  }
  EXPECT_EQ(TreeText(Tree.GetRoot()), "A(B)");
}

TEST(DataGridTitles, WordHelpers) {
  Integer Pos = -1;
  EXPECT_EQ(ExtractWordPosEh(2, "a||b", "|", Pos), "b");
  EXPECT_EQ(Pos, 4);
  EXPECT_EQ(ExtractWordEh(1, "|a", "|"), "a");
  EXPECT_EQ(ExtractWordPosEh(3, "a|b", "|", Pos), "");
  EXPECT_EQ(Pos, 0);
}

// ---- indicator -------------------------------------------------------------------------------------------------
TEST(DataGridIndicator, RecordNumberTexts) {
  const String Dot(GetMiddleDotCharEh());
  QStringList Step10;
  for (Integer R = 1; R <= 12; ++R) Step10 << IndicatorRecNoTextEh(R, 10, 12, false);
  EXPECT_EQ(Step10.join(' '), QStringList({"1", Dot, Dot, Dot, "-", Dot, Dot, Dot, Dot, "10", Dot, "12"}).join(' '));
  EXPECT_EQ(IndicatorRecNoTextEh(7, 10, 100, true), "7");
  EXPECT_EQ(IndicatorRecNoTextEh(5, 3, 100, false), Dot);
  EXPECT_EQ(IndicatorRecNoTextEh(7, 1, 100, false), "7");
  // A step of 0 or below shows every number (no division by it).
  EXPECT_EQ(IndicatorRecNoTextEh(7, 0, 100, false), "7");
  EXPECT_EQ(IndicatorRecNoTextEh(7, -3, 100, false), "7");
  EXPECT_EQ(IndicatorRecNoTextEh(0, 10, 100, false), "");
}

// ---- scroll bars ------------------------------------------------------------------------------------------------
TEST(DataGridScrollBars, SmoothStepAndExtraPanel) {
  TComponent Owner(nullptr);
  auto* G = new TDBGridEh(&Owner);
  EXPECT_TRUE(G->HorzScrollBar()->SmoothStep());
  EXPECT_FALSE(G->VertScrollBar()->SmoothStep());
  EXPECT_FALSE(G->HorzScrollBar()->ExtraPanel()->Visible());
  G->HorzScrollBar()->ExtraPanel()->SetVisible(true);
  EXPECT_TRUE(G->HorzScrollBar()->CheckScrollBarShowing());
  EXPECT_TRUE(G->HorzScrollBar()->ScrollBarPanel());
  G->VertScrollBar()->SetWidth(0);
  EXPECT_TRUE(G->HorzScrollBar()->IsKeepMaxSizeInDefault());
  G->VertScrollBar()->SetWidth(9);
  G->HorzScrollBar()->SetHeight(30);
  EXPECT_FALSE(G->HorzScrollBar()->IsKeepMaxSizeInDefault());
  EXPECT_LE(G->HorzScrollBar()->ActualScrollBarBoxSize(), 9);
  G->HorzScrollBar()->ExtraPanel()->SetVisibleItems(TGridSBItemsEh{gsbiNavigator});
  EXPECT_EQ(G->HorzScrollBar()->ExtraPanel()->VisibleItems(), TGridSBItemsEh{gsbiNavigator});
}

// ---- loading status and empty-data text ---------------------------------------------------------------------
TEST(DataGridLoading, NestedStartsNeedAsManyFinishes) {
  TComponent Owner(nullptr);
  auto* G = new TDBGridEh(&Owner);
  try {
    G->FinishLoadingStatus(1);
    FAIL() << "no exception";
  } catch (Exception& E) {
    EXPECT_EQ(E.Message(), "FinishLoadingStatus occurred before StartLoadingStatus");
  }
  EXPECT_FALSE(G->ShowingLoadingMode());
  G->StartLoadingStatus("", 1, true);
  EXPECT_EQ(G->LoadingModeText(), GridLibLanguageConsts()->GridLoadingModeTextEh());
  G->StartLoadingStatus("Ждите", 1, false);
  G->FinishLoadingStatus(1);
  EXPECT_TRUE(G->ShowingLoadingMode());
  G->FinishLoadingStatus(1);
  EXPECT_FALSE(G->ShowingLoadingMode());
}

TEST(DataGridEmptyData, TextAndFont) {
  TComponent Owner(nullptr);
  auto* G = new TDBGridEh(&Owner);
  TGridEmptyDataInfoEh* E = G->EmptyDataInfo();
  EXPECT_EQ(E->GetText(), "Нет данных");
  EXPECT_EQ(E->Font()->Color(), clGray);
  EXPECT_TRUE(E->ParentFont());
  E->Font()->SetSize(20);
  EXPECT_FALSE(E->ParentFont());
  E->SetText("Пусто");
  EXPECT_EQ(E->GetText(), "Пусто");
  // Without a data set nothing shows.
  E->SetActive(true);
  EXPECT_FALSE(E->Showing());
}

// ---- pictures over PostgreSQL -------------------------------------------------------------------------------------
QColor Rgb(TColor C) {
  const TColor R = ColorToRGB(C);
  return QColor(GetRValue(R), GetGValue(R), GetBValue(R));
}

// A data grid on a shown form over the fields of a test data set; the form goes with the owner's end of scope.
struct TShownGrid {
  std::unique_ptr<TForm> Form;
  TDBGridEh* Grid = nullptr;
};
TShownGrid ShowGridOver(TComponent* Owner, TTestDataSet* DS, const TRect& Bounds,
                        const std::function<void(TDBGridEh*)>& Setup) {
  auto* Src = new TDataSource(Owner);
  Src->SetDataSet(DS);
  TShownGrid S{std::unique_ptr<TForm>(NewObject<TForm>(nullptr, 0)), nullptr};
  S.Form->SetBounds(100, 100, 420, 320);
  S.Grid = new TDBGridEh(S.Form.get());
  S.Grid->SetParent(S.Form.get());
  S.Grid->SetBoundsRect(Bounds);
  Setup(S.Grid);
  S.Grid->SetDataSource(Src);
  S.Form->Show();
  return S;
}

// The unit's image lists: their sizes and order, the search image on the search colour, and what the
// indicator and the classic sort marker of a grid draw without themes, found pixel for pixel in a picture.
TEST(DataGridImageLists, SizesOrderAndSearchImage) {
  TTestDriver Driver(60);
  TComponent Owner(nullptr);
  new TDBGridEh(&Owner);  // starts the unit
  TCustomImageList* Ind = GridIndicatorImagesEh();
  TCustomImageList* Sort = GridSortMarkerImagesEh();
  ASSERT_NE(Ind, nullptr);
  ASSERT_NE(Sort, nullptr);
  EXPECT_EQ(QSize(Ind->Width(), Ind->Height()), QSize(6, 11));
  EXPECT_EQ(Ind->Count(), 7);
  EXPECT_EQ(QSize(Sort->Width(), Sort->Height()), QSize(10, 9));
  EXPECT_EQ(Sort->Count(), 5);
  EXPECT_EQ(DBGridEhSortMarkerFont()->Height(), -8) << "one less than the marker bitmap is high";
  // Every image is a picture of its own: no two alike, none empty.
  for (TCustomImageList* L : {Ind, Sort})
    for (Integer I = 0; I < L->Count(); ++I) {
      const QImage A = L->GetImage(I);
      EXPECT_FALSE(A.isNull()) << I;
      for (Integer J = 0; J < I; ++J) EXPECT_NE(A, L->GetImage(J)) << I << " " << J;
    }
  // Image 6 is image 5 with its white taken by the search colour; teal, the mask, is taken a shade darker.
  const QColor Yellow = Rgb(clYellow);
  auto Count = [](const QImage& Img, const QColor& C) {
    Integer N = 0;
    for (Integer Y = 0; Y < Img.height(); ++Y)
      for (Integer X = 0; X < Img.width(); ++X) N += Img.pixelColor(X, Y) == C ? 1 : 0;
    return N;
  };
  EXPECT_GT(Count(Ind->GetImage(6), Yellow), 0);
  EXPECT_EQ(Count(Ind->GetImage(6), Yellow), Count(Ind->GetImage(5), Rgb(clWhite)));
  const TColor Old = DBGridEhInplaceSearchColor;
  auto Restore = ScopeGuard([Old] {
    DBGridEhInplaceSearchColor = Old;
    BuildSearchArrowIndicatorImageEh();
  });
  DBGridEhInplaceSearchColor = clTeal;
  BuildSearchArrowIndicatorImageEh();
  EXPECT_EQ(Ind->Count(), 7);
  EXPECT_EQ(Count(Ind->GetImage(6), QColor(0, 127, 127)), Count(Ind->GetImage(5), Rgb(clWhite)));
  // Freed lists (as with an application object) are built again on the next use.
  FreeGridImageListsEh();
  ASSERT_NE(GridIndicatorImagesEh(), nullptr);
  EXPECT_EQ(GridIndicatorImagesEh()->Count(), 7);
}

// Where in Rect the opaque pixels of image Index all show (-1, -1 when nowhere).
QPoint FindImage(const QImage& Img, const TRect& Rect, TCustomImageList* List, Integer Index) {
  const QImage G = List->GetImage(Index).convertToFormat(QImage::Format_ARGB32);
  for (Integer Y = Rect.Top; Y + G.height() <= Rect.Bottom; ++Y)
    for (Integer X = Rect.Left; X + G.width() <= Rect.Right; ++X) {
      bool All = true, Any = false;
      for (Integer GY = 0; All && GY < G.height(); ++GY)
        for (Integer GX = 0; All && GX < G.width(); ++GX) {
          const QColor P = G.pixelColor(GX, GY);
          if (P.alpha() == 0) continue;
          Any = true;
          All = Img.pixelColor(X + GX, Y + GY).rgb() == P.rgb();
        }
      if (All && Any) return QPoint(X, Y);
    }
  return QPoint(-1, -1);
}

TEST(DataGridImageLists, IndicatorAndClassicSortMarkerComeFromTheLists) {
  TTestDriver Driver(60);
  TStyleManager::SetSystemThemesEnabled(false);
  auto Restore = ScopeGuard([] { TStyleManager::SetSystemThemesEnabled(true); });
  TComponent Owner(nullptr);
  auto* DS = new TTestDataSet(&Owner);
  DS->FieldDefs()->Add("A", ftInteger);
  DS->AddRow({1});
  DS->AddRow({2});
  DS->Open();
  const TShownGrid S = ShowGridOver(&Owner, DS, Bounds(0, 0, 300, 120), [](TDBGridEh* G) {
    G->SetBorderStyle(bsNone);
    G->SetOptions(TDBGridOptions{dgTitles, dgIndicator, dgColLines, dgRowLines, dgEditing});
    G->TitleParams()->SetSortMarkerStyle(smstClassicEh);
    TColumnEh* C = G->Columns()->Add();
    C->SetFieldName("A");
    C->SetWidth(200);
    C->Title()->SetCaption("A");
  });
  TDBGridEh* G = S.Grid;
  struct TCase {
    const char* Name;
    std::function<void()> Make;
    Integer Image;
  };
  const TCase Cases[] = {
      {"browse", [&] { DS->First(); }, 0},
      {"edit", [&] { DS->Edit(); }, 1},
      {"insert", [&] { DS->Cancel(); DS->Insert(); }, 2},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    C.Make();
    G->Invalidate();
    Driver.ProcessEvents(20);
    const String File = QDir::temp().filePath(QString("kez_data_grid_indicator_%1.png").arg(C.Name));
    ASSERT_TRUE(Driver.SavePng(G, File));
    const QImage Img = QImage(File).convertToFormat(QImage::Format_RGB32);
    const TRect Cell = G->CellRect(0, G->Row(), true);
    EXPECT_NE(FindImage(Img, Cell, GridIndicatorImagesEh(), C.Image), QPoint(-1, -1));
    for (Integer Other = 0; Other < 3; ++Other)
      if (Other != C.Image) {
        EXPECT_EQ(FindImage(Img, Cell, GridIndicatorImagesEh(), Other), QPoint(-1, -1)) << Other;
      }
    // The classic sort marker is image 3 (down) or 4 (up) of the sort-marker list.
    G->Columns()->Items(0)->Title()->SetSortMarker(&C == &Cases[0] ? smDownEh : smUpEh);
    G->Invalidate();
    Driver.ProcessEvents(20);
    ASSERT_TRUE(Driver.SavePng(G, File));
    const QImage Title = QImage(File).convertToFormat(QImage::Format_RGB32);
    const TRect T = G->CellRect(1, 0, true);
    EXPECT_NE(FindImage(Title, T, GridSortMarkerImagesEh(), &C == &Cases[0] ? 3 : 4), QPoint(-1, -1));
  }
  DS->Cancel();
}

// A grid of two integer columns over three records, shown; Setup adds to the options.
TShownGrid ShowTwoColumnGrid(TComponent* Owner, TTestDataSet*& DS, const std::function<void(TDBGridEh*)>& Setup) {
  DS = new TTestDataSet(Owner);
  DS->FieldDefs()->Add("A", ftInteger);
  DS->FieldDefs()->Add("B", ftInteger);
  for (Integer I = 1; I <= 3; ++I) DS->AddRow({I, I * 10});
  DS->Open();
  return ShowGridOver(Owner, DS, Bounds(0, 0, 300, 140), [&](TDBGridEh* G) {
    G->SetBorderStyle(bsNone);
    G->SetOptions(TDBGridOptions{dgTitles, dgColLines, dgRowLines});
    for (const char* F : {"A", "B"}) {
      TColumnEh* C = G->Columns()->Add();
      C->SetFieldName(F);
      C->SetWidth(100);
    }
    Setup(G);
  });
}

QImage GridPicture(TTestDriver& Driver, TDBGridEh* G, const char* Name) {
  G->Invalidate();
  Driver.ProcessEvents(20);
  const String File = QDir::temp().filePath(QString("kez_data_grid_%1.png").arg(Name));
  EXPECT_TRUE(Driver.SavePng(G, File));
  return QImage(File).convertToFormat(QImage::Format_RGB32);
}

// The data area's lines take their own colours: the column lines the vertical one, the row lines the horizontal.
TEST(DataGridLines, DataLinesTakeTheirOwnColours) {
  TTestDriver Driver(60);
  TComponent Owner(nullptr);
  TTestDataSet* DS = nullptr;
  const TShownGrid S = ShowTwoColumnGrid(&Owner, DS, [](TDBGridEh* G) {
    G->GridLineParams()->SetDataVertColor(clRed);
    G->GridLineParams()->SetDataHorzColor(clBlue);
  });
  TDBGridEh* G = S.Grid;
  const QImage Img = GridPicture(Driver, G, "line_colours");
  const TRect Cell = G->CellRect(0, G->TopDataOffset() + 1, false);
  auto Count = [&](const TRect& R, TColor C) {
    Integer N = 0;
    for (Integer Y = R.Top; Y < R.Bottom; ++Y)
      for (Integer X = R.Left; X < R.Right; ++X) N += Img.pixelColor(X, Y) == Rgb(C) ? 1 : 0;
    return N;
  };
  // Beside the cell's right edge a red column of its height; below its bottom edge a blue row of its width.
  EXPECT_GE(Count(TRect(Cell.Right - 1, Cell.Top + 2, Cell.Right + 2, Cell.Bottom - 2), clRed), Cell.Height() - 4);
  EXPECT_GE(Count(TRect(Cell.Left + 2, Cell.Bottom - 1, Cell.Right - 2, Cell.Bottom + 2), clBlue), Cell.Width() - 4);
}

// Row highlighting lights the current row's other cells and no other row's.
TEST(DataGridRowHighlight, OnlyTheCurrentRowIsLit) {
  TTestDriver Driver(60);
  TComponent Owner(nullptr);
  TTestDataSet* DS = nullptr;
  const TShownGrid S = ShowTwoColumnGrid(
      &Owner, DS, [](TDBGridEh* G) { G->SetOptionsEh(G->OptionsEh() + TDBGridEhOptions{dghRowHighlight}); });
  TDBGridEh* G = S.Grid;
  DS->SetRecNo(2);
  const QImage Img = GridPicture(Driver, G, "row_highlight");
  // Column B (the current column is A) at the left of each row, clear of the right-aligned numbers.
  auto Spot = [&](Integer DataRow) {
    const TRect R = G->CellRect(1, G->TopDataOffset() + DataRow, false);
    return Img.pixelColor(R.Left + 3, R.Top + 3);
  };
  EXPECT_EQ(Spot(0), Rgb(G->Color()));
  EXPECT_EQ(Spot(2), Rgb(G->Color()));
  EXPECT_NE(Spot(1), Rgb(G->Color()));
}

// Where both scroll bars meet, the corner square between them is the face colour right up to the window's edge:
// the bars are panels inside the grid, so the corner panel itself joins the frame to the bars.
TEST(DataGridScrollBars, SizeGripCornerIsFaceColouredUpToTheFrame) {
  TTestDriver Driver(60);
  TComponent Owner(nullptr);
  auto* DS = new TTestDataSet(&Owner);
  DS->FieldDefs()->Add("A", ftInteger);
  DS->FieldDefs()->Add("B", ftWideString, 40);
  for (int I = 0; I < 60; ++I) DS->AddRow({I, QString("строка %1").arg(I)});
  DS->Open();
  const TShownGrid S = ShowGridOver(&Owner, DS, Bounds(10, 10, 300, 200), [](TDBGridEh* G) {
    for (const char* F : {"A", "B"}) G->Columns()->Add()->SetFieldName(F);
    G->Columns()->Items(1)->SetWidth(400);
  });
  TDBGridEh* G = S.Grid;
  Driver.ProcessEvents(20);
  ASSERT_TRUE(G->HorzScrollBar()->IsScrollBarShowing());
  ASSERT_TRUE(G->VertScrollBar()->IsScrollBarShowing());
  const String File = QDir::temp().filePath("kez_data_grid_size_grip_corner.png");
  ASSERT_TRUE(Driver.SavePng(G, File));
  const QImage Img = QImage(File).convertToFormat(QImage::Format_RGB32);
  const QColor Face = Rgb(StyleServices()->GetSystemColor(clBtnFace));
  const Integer W = G->VertScrollBar()->ActualSize(), H = G->HorzScrollBar()->ActualScrollBarBoxSize();
  const TPoint Origin = G->ClientToScreen(TPoint(0, 0)) - G->Parent()->ClientToScreen(G->BoundsRect().TopLeft());
  const TRect Corner(Origin.X + G->ClientWidth() - W, Origin.Y + G->ClientHeight() - H, Origin.X + G->ClientWidth(),
                     Origin.Y + G->ClientHeight());
  Integer Other = 0;
  for (Integer Y = Corner.Top; Y < Corner.Bottom; ++Y)
    for (Integer X = Corner.Left; X < Corner.Right; ++X) Other += Img.pixelColor(X, Y) == Face ? 0 : 1;
  EXPECT_EQ(Other, 0);
  // The bars next to it are not: they end where the corner begins.
  EXPECT_NE(Img.pixelColor(Corner.Left - 1, Corner.Top + H / 2), Face);
  EXPECT_NE(Img.pixelColor(Corner.Left + W / 2, Corner.Top - 1), Face);
}

// With the platform's themes the title cells are the platform's header items; the classic look keeps the plain
// title colour.
TEST(DataGridTitles, ThemedHeaderBackgroundAndClassicFill) {
  TTestDriver Driver(60);
  auto Restore = ScopeGuard([] { TStyleManager::SetSystemThemesEnabled(true); });
  TComponent Owner(nullptr);
  auto* DS = new TTestDataSet(&Owner);
  DS->FieldDefs()->Add("A", ftInteger);
  DS->AddRow({1});
  DS->Open();
  const TShownGrid S = ShowGridOver(&Owner, DS, Bounds(0, 0, 300, 120), [](TDBGridEh* G) {
    G->SetBorderStyle(bsNone);
    G->SetOptions(TDBGridOptions{dgTitles, dgColLines, dgRowLines});
    TColumnEh* C = G->Columns()->Add();
    C->SetFieldName("A");
    C->SetWidth(200);
    C->Title()->SetCaption("A");
  });
  TDBGridEh* G = S.Grid;
  Driver.ProcessEvents(20);
  auto Grab = [&](const char* Name) {
    Driver.ProcessEvents(20);
    const String File = QDir::temp().filePath(QString("kez_data_grid_header_%1.png").arg(Name));
    EXPECT_TRUE(Driver.SavePng(G, File));
    return QImage(File).convertToFormat(QImage::Format_RGB32);
  };
  ASSERT_TRUE(ThemesEnabledEh());
  ASSERT_EQ(G->TitleParams()->GetActualFillStyle(), cfstThemedEh);
  const TRect Cell = G->CellRect(0, 0, true);
  const QColor Fill = Rgb(G->TitleParams()->Color());
  // The header item drawn alone on a bitmap of the cell's size has the platform's shading: not a plain fill.
  TBitmap Ref;
  Ref.SetSize(Cell.Width(), Cell.Height());
  TRect RefRect(0, 0, Cell.Width(), Cell.Height());
  Ref.Canvas()->Brush()->SetColor(G->TitleParams()->Color());
  Ref.Canvas()->FillRect(RefRect);
  StyleServices()->DrawElement(Ref.Canvas(), TCustomStyleServices::GetElementDetails(thHeaderItemNormal), RefRect);
  const QImage RefImg = Ref.ToImage().convertToFormat(QImage::Format_RGB32);
  const QImage Themed = Grab("themed");
  Integer NotFill = 0, RefNotFill = 0, Probed = 0;
  for (Integer Y = 2; Y < Cell.Height() - 3; ++Y) {
    const QColor Row = Themed.pixelColor(Cell.Left + Cell.Width() / 2, Cell.Top + Y);
    for (Integer X = Cell.Width() / 2; X < Cell.Width() - 4; X += 3) {
      ++Probed;
      EXPECT_EQ(Themed.pixelColor(Cell.Left + X, Cell.Top + Y), Row) << "a header row is even: " << X << "," << Y;
      NotFill += Themed.pixelColor(Cell.Left + X, Cell.Top + Y) == Fill ? 0 : 1;
      RefNotFill += RefImg.pixelColor(X, Y) == Fill ? 0 : 1;
    }
  }
  ASSERT_GT(RefNotFill, 0) << "the platform's header item is shaded";
  EXPECT_GT(NotFill, Probed / 2) << "the title's background is the header item, not the plain colour";

  TStyleManager::SetSystemThemesEnabled(false);
  ASSERT_FALSE(ThemesEnabledEh());
  G->Invalidate();
  const QImage Classic = Grab("classic");
  for (Integer X = Cell.Width() / 2; X < Cell.Width() - 4; X += 3)
    EXPECT_EQ(Classic.pixelColor(Cell.Left + X, Cell.Top + Cell.Height() / 2), Fill) << X;
}

class DataGridPictureTest : public TDbFormTest {
 protected:
  void SetUp() override {
    REQUIRE_TEST_DB();
    MakeDbForm(100, 60, 620, 360);
    Query = new TADOQuery(&Owner);
    Query->SetConnection(Conn);
    Source = TestDb::NewSource(&Owner, Query);
    Grid = new TDBGridEh(Form);
    Grid->SetParent(Form);
    Grid->SetBorderStyle(bsNone);
    Grid->SetBounds(0, 0, 600, 320);
    Grid->SetOptions(TDBGridOptions{dgTitles, dgIndicator, dgColLines, dgRowLines, dgColumnResize});
    const char* Fields[][2] = {{"id", "P|Q"}, {"cnt_gds", "P|R"}, {"price", "S"}};
    for (const auto& F : Fields) {
      TColumnEh* C = Grid->Columns()->Add();
      C->SetFieldName(F[0]);
      C->Title()->SetCaption(F[1]);
      C->SetWidth(120);
    }
    Grid->Columns()->Items(0)->Title()->SetSortMarker(smDownEh);
    Grid->SetUseMultiTitle(true);
    Grid->SetDataSource(Source);
    // The stock-in list's rule: lines not yet accepted are tinted (the driver hands Booleans over as 1 and 0).
    Grid->OnGetCellParams = [this](TObject*, TColumnEh*, TFont*, TColor& Background, TGridDrawState) {
      if (!Query->IsEmpty() && !Accepted(Query->FieldByName("accept"))) Background = UnfinishedRowColor;
    };
    Form->Show();
  }
  void Open(const String& Where) {
    Query->Close();
    Query->SQL()->SetText("select si.id, si.cnt_gds, si.price, si.accept from stk_stocks.spec_in si " + Where +
                          " order by si.id");
    Query->Open();
    Driver->ProcessEvents(20);
  }
  static bool Accepted(TField* F) {
    const String T = F->AsString().trimmed().toLower();
    return T == "1" || T == "t" || T == "true";
  }
  // The ids the server holds as not accepted.
  QStringList Unaccepted() {
    std::unique_ptr<TADOQuery> Q(new TADOQuery(nullptr));
    Q->SetConnection(Conn);
    Q->SQL()->SetText("select id from stk_stocks.spec_in where not accept order by id");
    Q->Open();
    QStringList L;
    for (; !Q->Eof(); Q->Next()) L << Q->FieldByName("id")->AsString();
    return L;
  }
  QImage Picture(const char* Name) {
    return QImage(GrabPng(Driver.get(), Grid, QString("data_grid_%1").arg(Name))).convertToFormat(QImage::Format_RGB32);
  }
  static constexpr TColor UnfinishedRowColor = TColor(0x00EEEEFF);
  TADOQuery* Query = nullptr;
  TDataSource* Source = nullptr;
  TDBGridEh* Grid = nullptr;
};

TEST_F(DataGridPictureTest, TitlesLinesAndRowColours) {
  Open("where si.id between 12 and 20");
  ASSERT_FALSE(Query->IsEmpty());
  const QImage Img = Picture("titles");
  ASSERT_FALSE(Img.isNull());
  const Integer Top = Grid->TopDataOffset();
  const TRect Title0 = Grid->CellRect(1, 0, true), Title1 = Grid->CellRect(2, 0, true),
              Title2 = Grid->CellRect(3, 0, true);
  const QColor Line = Rgb(Grid->TitleParams()->GetVertLineColor());
  const QColor TitleFill = Rgb(Grid->TitleParams()->Color());
  TDBGridMultiTitleNodeEh* LeafQ = Grid->LeafNode(0);
  ASSERT_NE(LeafQ, nullptr);
  ASSERT_NE(LeafQ->Parent(), nullptr);
  EXPECT_EQ(LeafQ->Parent()->Text(), "P");
  // The band P spans Q and R: no line between them in the band, one in the leaf band; S is one full cell.
  const Integer BandY = Title0.Top + 3, LeafY = Title0.Bottom - 4;
  EXPECT_EQ(Img.pixelColor(Title0.Right - 1, LeafY), Line);
  EXPECT_NE(Img.pixelColor(Title0.Right - 1, BandY), Line);
  EXPECT_EQ(Img.pixelColor(Title1.Right - 1, BandY), Line);
  EXPECT_EQ(Img.pixelColor(Title2.Right - 1, BandY), Line);
  // The band's bottom line runs across both leaves.
  const Integer BandBottom = Title0.Bottom - LeafQ->Height() - 1;
  EXPECT_EQ(Img.pixelColor(Title0.Left + 20, BandBottom), Rgb(Grid->TitleParams()->GetHorzLineColor()));
  EXPECT_EQ(Img.pixelColor(Title1.Left + 20, BandBottom), Rgb(Grid->TitleParams()->GetHorzLineColor()));
  // The sort marker of Q: a dark frame in the right part of its leaf, where the title's background (a plain fill, or
  // the themed header's rows) would otherwise be the same as just left of it.
  Integer MarkerPixels = 0;
  for (Integer X = Title0.Right - 18; X < Title0.Right - 1; ++X)
    for (Integer Y = BandBottom + 1; Y < Title0.Bottom - 1; ++Y)
      if (Img.pixelColor(X, Y) != Img.pixelColor(Title0.Right - 24, Y)) ++MarkerPixels;
  EXPECT_GE(MarkerPixels, 8);
  // R has no marker: its right part is the title's background, unchanged along the row.
  const Integer MidY = (BandBottom + Title1.Bottom) / 2;
  for (Integer X = Title1.Right - 18; X < Title1.Right - 2; ++X)
    EXPECT_EQ(Img.pixelColor(X, MidY), Img.pixelColor(Title1.Right - 24, MidY)) << X;
  if (!ThemesEnabledEh()) {
    EXPECT_EQ(Img.pixelColor(Title1.Right - 10, MidY), TitleFill);
  }
  // Row lines at every data row's bottom, in the bright line colour; rows coloured by the handler.
  const QStringList Open = Unaccepted();
  // The ids in the grid's order, read without moving the grid's query.
  QStringList Ids;
  {
    std::unique_ptr<TADOQuery> Q(new TADOQuery(nullptr));
    Q->SetConnection(Conn);
    Q->SQL()->SetText(Query->SQL()->Text());
    Q->Open();
    for (; !Q->Eof(); Q->Next()) Ids << Q->FieldByName("id")->AsString();
  }
  const Integer CurrentRow = Grid->Row();
  Integer Tinted = 0, Plain = 0;
  for (Integer I = 0; I < Ids.size() && Top + I < Grid->RowCount(); ++I) {
    const Integer Row = Top + I;
    const TRect R = Grid->CellRect(3, Row, true);
    if (R.Bottom > Grid->ClientHeight()) break;
    EXPECT_EQ(Img.pixelColor(R.Left + 5, R.Bottom - 1), Rgb(Grid->GridLineParams()->GetBrightColor())) << Row;
    const bool IsOpen = Open.contains(Ids[I]);
    if (Row == CurrentRow) continue;
    EXPECT_EQ(Img.pixelColor(R.Left + 3, R.Top + 2), IsOpen ? Rgb(UnfinishedRowColor) : Rgb(clWindow)) << Row;
    ++(IsOpen ? Tinted : Plain);
  }
  EXPECT_GT(Tinted, 0);
  EXPECT_GT(Plain, 0);
}

// A cell-params handler that shows a cell button on some rows only changes the column while the grid paints, with
// the link on the painted row's record: the grid's current row stays on the data set's record.
TEST_F(DataGridPictureTest, CellButtonShownPerRowKeepsTheCurrentRow) {
  TColumnEh* Col = Grid->Columns()->Items(0);
  TCellButtonEh* Button = Col->CellButtons()->Add();
  Button->SetStyle(ebsEllipsisEh);
  Grid->OnGetCellParams = [this, Col](TObject*, TColumnEh* Column, TFont*, TColor&, TGridDrawState) {
    if (Column == Col && !Query->IsEmpty())
      Col->CellButtons()->GetCellButton(0)->SetVisible(Query->FieldByName("id")->AsInteger() % 2 == 0);
  };
  Open("where si.id between 12 and 20");
  ASSERT_GE(Query->RecordCount(), 4);
  for (Integer Step : {0, 2, 1}) {
    Query->MoveBy(Step);
    const Integer Expected = Query->RecNo();
    ASSERT_FALSE(Picture("cell_buttons").isNull());
    EXPECT_EQ(Grid->Row(), Grid->TopDataOffset() + Expected - 1) << Step;
    EXPECT_EQ(Query->RecNo(), Expected);
  }
}

TEST_F(DataGridPictureTest, EmptyDataText) {
  Grid->EmptyDataInfo()->SetActive(true);
  Open("where false");
  ASSERT_TRUE(Query->IsEmpty());
  EXPECT_TRUE(Grid->EmptyDataInfo()->Showing());
  const QImage Img = Picture("empty");
  TRect R;
  Grid->EmptyDataInfo()->GetDrawRect(R);
  // The text's grey letters inside the box, which is filled with the grid colour.
  Integer Grey = 0;
  for (Integer X = R.Left; X < R.Right; ++X)
    for (Integer Y = R.Top; Y < R.Bottom; ++Y)
      if (Img.pixelColor(X, Y).lightness() < 200) ++Grey;
  EXPECT_GT(Grey, 20);
  EXPECT_EQ(Img.pixelColor(R.Left - 3, R.Top - 3), Rgb(Grid->Color()));
  Query->Close();
  EXPECT_FALSE(Grid->EmptyDataInfo()->Showing());
}

// Repeated values hidden, record numbers and the current-row image in the indicator, a footer row, a marked text.
TEST_F(DataGridPictureTest, DuplicatesIndicatorFooterAndMarks) {
  Conn->Execute("create temp table dg_lines (k integer, grp varchar(10), val integer)");
  Conn->Execute("insert into dg_lines values (1,'Болт',10),(2,'Болт',20),(3,'Болт',30),(4,'Гайка',40),(5,'Гайка',50),"
                "(6,'Шайба',60)");
  Grid->OnGetCellParams = nullptr;
  Grid->SetUseMultiTitle(false);
  Grid->Columns()->Clear();
  const char* Fields[] = {"k", "grp", "val"};
  for (const char* F : Fields) {
    TColumnEh* C = Grid->Columns()->Add();
    C->SetFieldName(F);
    C->SetWidth(110);
  }
  TColumnEh* Grp = Grid->Columns()->Items(1);
  Grp->SetHideDuplicates(true);
  Grp->Footer()->SetValueType(fvtStaticText);
  Grp->Footer()->SetValue("Итого");
  Grid->SetFooterRowCount(1);
  Grid->SetOptionsEh(Grid->OptionsEh() + TDBGridEhOptions{dghShowRecNo});
  // The grid's list does not own what it lists.
  auto Mark = std::make_unique<TGridHighlightTextParamsEh>();
  Mark->Text = "0";
  Mark->Color = clYellow;
  Mark->ColumnsList.push_back(Grid->Columns()->Items(2));
  Grid->HighlightTextParamsList()->Add(Mark.get());
  auto Unmark = ScopeGuard([&] { Grid->HighlightTextParamsList()->Remove(Mark.get()); });
  Query->Close();
  Query->SQL()->SetText("select k, grp, val from dg_lines order by k");
  Query->Open();
  Query->Last();
  const QImage Img = Picture("duplicates");
  const Integer Top = Grid->TopDataOffset();
  const QColor Back = Rgb(clWindow), Line = Rgb(Grid->GridLineParams()->GetBrightColor());
  auto Inked = [&](const TRect& R) {
    Integer N = 0;
    for (Integer X = R.Left + 1; X < R.Right - 2; ++X)
      for (Integer Y = R.Top + 1; Y < R.Bottom - 2; ++Y)
        if (Img.pixelColor(X, Y).lightness() < 160) ++N;
    return N;
  };
  // "Болт" shows in its first row only; the lines between its rows are painted over; "Гайка" likewise.
  const bool Shown[] = {true, false, false, true, false, true};
  for (Integer I = 0; I < 6; ++I) {
    const TRect R = Grid->CellRect(2, Top + I, true);
    EXPECT_EQ(Inked(R) > 0, Shown[I]) << I;
  }
  const bool LineBelow[] = {false, false, true, false, true};
  for (Integer I = 0; I < 5; ++I) {
    const TRect R = Grid->CellRect(2, Top + I, true);
    EXPECT_EQ(Img.pixelColor(R.Left + 4, R.Bottom - 1), LineBelow[I] ? Line : Back) << I;
  }
  // The other columns keep every line.
  EXPECT_EQ(Img.pixelColor(Grid->CellRect(1, Top, true).Left + 4, Grid->CellRect(1, Top, true).Bottom - 1), Line);
  // Record numbers in every indicator cell; the current row's image in the last one.
  for (Integer I = 0; I < 6; ++I) EXPECT_GT(Inked(Grid->CellRect(0, Top + I, true)), 0) << I;
  // The footer row under the data: its text in the fixed-looking footer colour.
  const TRect Foot = Grid->CellRect(2, Grid->RowCount(), true);
  EXPECT_GT(Inked(Foot), 0);
  // The marked "0" of every value: yellow behind the last digit.
  for (Integer I = 0; I < 6; ++I) {
    const TRect R = Grid->CellRect(3, Top + I, true);
    if (Top + I == Grid->Row()) continue;
    Integer Yellow = 0;
    for (Integer X = R.Left; X < R.Right; ++X)
      for (Integer Y = R.Top; Y < R.Bottom; ++Y)
        if (Img.pixelColor(X, Y) == Rgb(clYellow)) ++Yellow;
    EXPECT_GT(Yellow, 10) << I;
  }
}

// Under a custom style the cells take the style's palette: data cells its grid-cell fill and text, titles its
// fixed-cell fill.
TEST_F(DataGridPictureTest, CustomStylePalette) {
  Open("where si.id between 12 and 14");
  Grid->OnGetCellParams = nullptr;
  TStyleManager::SetStyle("Carbon");
  auto Back = ScopeGuard([] { TStyleManager::SetStyle(TStyleManager::SystemStyleName); });
  Grid->Invalidate();
  const QImage Img = Picture("carbon");
  TColor CellFill = clNone, FixedFill = clNone;
  ASSERT_TRUE(StyleServices()->GetElementColor(TCustomStyleServices::GetElementDetails(tgCellNormal), ecFillColor,
                                               CellFill));
  ASSERT_TRUE(StyleServices()->GetElementColor(TCustomStyleServices::GetElementDetails(tgClassicFixedCellNormal),
                                               ecFillColor, FixedFill));
  const Integer Top = Grid->TopDataOffset();
  const TRect Data = Grid->CellRect(3, Top + 1, true), Title = Grid->CellRect(3, 0, true);
  EXPECT_EQ(Img.pixelColor(Data.Left + 3, Data.Top + 2), Rgb(CellFill));
  EXPECT_EQ(Img.pixelColor(Title.Left + 3, Title.Top + 2), Rgb(FixedFill));
  // The dark palette: the data cells are not the white of the built-in style.
  EXPECT_LT(Rgb(CellFill).lightness(), 64);
}

TEST_F(DataGridPictureTest, TitleImageAloneOrBeforeTheCaption) {
  auto* Images = new TImageList(&Owner);
  Images->SetSize(12, 12);
  TBitmap Red;
  Red.SetSize(12, 12);
  Red.Canvas()->Brush()->SetColor(clRed);
  Red.Canvas()->FillRect(TRect(0, 0, 12, 12));
  Images->Add(&Red, nullptr);
  Grid->SetUseMultiTitle(false);
  Grid->TitleParams()->SetImages(Images);
  TColumnEh* Price = Grid->Columns()->Items(2);
  Price->Title()->SetCaption("Цена");
  Price->Title()->SetImageIndex(0);
  Open("where si.id between 12 and 14");
  const TRect Title = Grid->CellRect(3, 0, false);
  auto Count = [&](const QImage& Img, const TRect& R, auto Pred) {
    int N = 0;
    for (int Y = R.Top; Y < R.Bottom; ++Y)
      for (int X = R.Left; X < R.Right; ++X) N += Pred(Img.pixelColor(X, Y)) ? 1 : 0;
    return N;
  };
  auto IsRed = [](const QColor& C) { return C == QColor(Qt::red); };
  auto IsInk = [](const QColor& C) { return C.lightness() < 90 && !(C.red() > 200 && C.green() < 60); };
  // Only the image: the whole picture, no caption.
  const QImage Alone = Picture("title_image");
  EXPECT_EQ(Count(Alone, Title, IsRed), 144);
  EXPECT_EQ(Count(Alone, Title, IsInk), 0);
  // Image and text: the picture at the left, the caption after it.
  Price->Title()->SetShowImageAndText(true);
  Grid->Invalidate();
  const QImage Both = Picture("title_image_text");
  const Integer Split = Title.Left + Price->Title()->ImageAreaWidth() + 1;
  EXPECT_EQ(Count(Both, TRect(Title.Left, Title.Top, Split, Title.Bottom), IsRed), 144);
  EXPECT_GT(Count(Both, TRect(Split, Title.Top, Title.Right, Title.Bottom), IsInk), 10);
  // Another title without an image keeps its text.
  EXPECT_GT(Count(Both, Grid->CellRect(2, 0, false), IsInk), 5);
}

// The shared style hears of system colour changes through a hidden window of its own.
class TCountingStyle : public TDBGridEhStyle {
 public:
  using TDBGridEhStyle::TDBGridEhStyle;
  void UpdateColorDepth() override {
    ++Updates;
    TDBGridEhStyle::UpdateColorDepth();
  }
  int Updates = 0;
};

TEST(DataGridStyle, HiddenWindowHearsOfSystemColourChanges) {
  TTestDriver Driver(60);
  TCountingStyle S(nullptr);
  ASSERT_NE(S.WindowHandle(), nullptr);
  const int Before = S.Updates;
  String Custom;
  for (const String& Name : TStyleManager::StyleNames())
    if (!TStyleManager::Style(Name)->IsSystemStyle()) Custom = Name;
  TStyleManager::SetStyle(Custom);
  TStyleManager::SetStyle(TStyleManager::SystemStyleName);
  EXPECT_EQ(S.Updates, Before + 2);
  // Other messages are left alone.
  SendMessage(S.WindowHandle(), WM_USER + 5, 0, 0);
  EXPECT_EQ(S.Updates, Before + 2);
}

TEST(AxisGridFlatFrame, FlatCellFrameDrawsItsLines) {
  TComponent Owner(nullptr);
  auto* G = new TDBGridEh(&Owner);
  TBitmap B;
  B.SetSize(20, 20);
  B.Canvas()->Brush()->SetColor(clWhite);
  B.Canvas()->FillRect(TRect(0, 0, 20, 20));
  B.Canvas()->Brush()->SetColor(clRed);
  G->Draw3DCellFrame(B.Canvas(), TRect(2, 2, 18, 18), true, true, true, true);
  // The bottom and right lines in the brush colour, the sunken edge at the top and left.
  EXPECT_EQ(B.Canvas()->Pixels(10, 17), clRed);
  EXPECT_EQ(B.Canvas()->Pixels(17, 10), clRed);
  EXPECT_NE(B.Canvas()->Pixels(10, 2), clWhite);
  EXPECT_EQ(B.Canvas()->Pixels(10, 10), clWhite);
}

}  // namespace

// In row-panel mode every column writes its value inside its own rectangle of the record's cell, right-aligned
// numbers at that rectangle's right edge (not at the right edge of the whole record).
TEST_F(DataGridPictureTest, RowPanelWritesEachValueInItsOwnRectangle) {
  Grid->SetUseMultiTitle(false);
  Grid->OnGetCellParams = nullptr;
  for (Integer I = 0; I < 3; ++I) Grid->Columns()->Items(I)->SetWidth(80);
  Open("where si.id between 12 and 16");
  Grid->RowPanel()->SetActive(true);
  const QImage Img = Picture("row_panel_numbers");
  const TRect Rec = Grid->CellRect(Grid->IndicatorOffset(), Grid->TopDataOffset() + 1, true);
  for (Integer I = 0; I < 3; ++I) {
    TColumnEh* C = Grid->Columns()->Items(I);
    ASSERT_EQ(C->Alignment(), taRightJustify);
    const auto& P = C->RowPlacement();
    Integer Right = 0, Left = 0;
    for (Integer X = Rec.Left + P.DataCellLeft + 1; X < Rec.Left + P.DataCellLeft + P.DataCellWidth - 1; ++X)
      for (Integer Y = Rec.Top + P.Top + 1; Y < Rec.Top + P.Top + P.Height - 1; ++Y)
        if (Img.pixelColor(X, Y).lightness() < 120) ++(X >= Rec.Left + P.DataCellLeft + P.DataCellWidth / 2 ? Right : Left);
    EXPECT_GT(Right, 10) << I;
    EXPECT_EQ(Left, 0) << I;
  }
}

// With the grid-wide empty-space style, the rows continue to the right edge: the filter row in its colour with its
// bottom line, data rows in their odd/even or handler-given colours, the selected row's highlight, and the first
// footer row's top line.
TEST_F(DataGridPictureTest, RowsContinueIntoTheSpaceRightOfTheColumns) {
  Grid->SetUseMultiTitle(false);
  for (Integer I = 0; I < 3; ++I) Grid->Columns()->Items(I)->SetWidth(80);
  Grid->STFilter()->SetVisible(true);
  Grid->STFilter()->SetColor(TColor(0x00D0F0F0));
  Grid->GridLineParams()->SetHorzEmptySpaceStyle(deshExtendGridWideSpaceEh);
  Grid->SetFooterRowCount(1);
  Grid->SetOptions(Grid->Options() + TDBGridOptions{dgRowSelect, dgAlwaysShowSelection});
  const TColor Even = TColor(0x00E0FFE0);
  Grid->SetOddRowColor(clWindow);
  Grid->SetEvenRowColor(Even);
  Open("where si.id between 12 and 18");
  const QStringList Open = Unaccepted();
  const QImage Img = Picture("wide_rows");
  const Integer LastCol = Grid->ColCount() - 1;
  const Integer X = Grid->CellRect(LastCol, 0, true).Right + 40;
  ASSERT_LT(X, Grid->ClientWidth() - 30);
  auto LineOf = [&](Integer Row, TGridCellBorderTypeEh Border) {
    bool Ext = false, Vis = false;
    TColor Color = clNone;
    Grid->GetCellLineParams(LastCol, Row, Ext, Color, Vis, Border);
    return Vis ? Rgb(Color) : QColor();
  };
  // The filter row.
  const TRect Filter = Grid->CellRect(LastCol, 1, true);
  EXPECT_EQ(Img.pixelColor(X, Filter.Top + 3), Rgb(TColor(0x00D0F0F0)));
  ASSERT_TRUE(LineOf(1, cbtBottomEh).isValid());
  EXPECT_EQ(Img.pixelColor(X, Filter.Bottom - 1), LineOf(1, cbtBottomEh));
  // The data rows: the colour the last cell was painted with, the handler's tint included; the current row's
  // highlight goes on as well.
  const Integer Top = Grid->TopDataOffset();
  Integer Tinted = 0, EvenRows = 0;
  for (Integer Row = Top; Row < Grid->RowCount(); ++Row) {
    const TRect R = Grid->CellRect(LastCol, Row, true);
    const QColor Cell = Img.pixelColor(R.Left + 3, R.Top + 2), Space = Img.pixelColor(X, R.Top + 2);
    EXPECT_EQ(Space, Cell) << Row;
    if (Row == Grid->Row()) {
      EXPECT_NE(Space, Rgb(clWindow));
      continue;
    }
    Tinted += Space == Rgb(UnfinishedRowColor);
    EvenRows += Space == Rgb(Even);
  }
  EXPECT_GT(Tinted, 0);
  EXPECT_GT(EvenRows, 0);
  (void)Open;
  // The footer row's top line.
  const TRect Foot = Grid->CellRect(LastCol, Grid->RowCount(), true);
  ASSERT_TRUE(LineOf(Grid->RowCount(), cbtTopEh).isValid());
  EXPECT_EQ(Img.pixelColor(X, Foot.Top), LineOf(Grid->RowCount(), cbtTopEh));
}

// The search panel's hits: marked in the cell text in the panel's colour (another one for the current cell), with
// the number of hits in a badge at the cell's top right; the scope and the program's own strings decide what is
// marked.
TEST_F(DataGridPictureTest, SearchPanelHitsAndTheirCount) {
  Grid->SetUseMultiTitle(false);
  Grid->OnGetCellParams = nullptr;
  TColumnEh* Id = Grid->Columns()->Items(0);
  Id->SetAlignment(taLeftJustify);
  Open("where si.id between 12 and 16");
  TDBGridSearchPanelEh* SP = Grid->SearchPanel();
  SP->SetEnabled(true);
  SP->SetSearchScope(gssEntireGridEh);
  SP->SetSearchingText("5");
  Grid->SetSelectedIndex(1);
  const QColor Hit = Rgb(SP->GetHitHighlightColor()), Current = Rgb(SP->GetCurrentCellHitHighlightColor());
  struct TCellInk {
    Integer Marked = 0, Badge = 0;
  };
  auto Look = [&](const char* Name) {
    const QImage Img = Picture(Name);
    std::map<Integer, TCellInk> Ink;  // per id, in the id column
    for (Integer I = 0; I < 5; ++I) {
      const TRect R = Grid->CellRect(Grid->IndicatorOffset(), Grid->TopDataOffset() + I, true);
      const QColor Mark = Grid->TopDataOffset() + I == Grid->Row() ? Current : Hit;
      TCellInk& C = Ink[12 + I];
      for (Integer X = R.Left; X < R.Left + 30; ++X)
        for (Integer Y = R.Top; Y < R.Bottom; ++Y) C.Marked += Img.pixelColor(X, Y) == Mark;
      for (Integer X = R.Right - 4; X < R.Right - 1; ++X) C.Badge += Img.pixelColor(X, R.Top + 1) == Mark;
    }
    return Ink;
  };
  // The first row is current but its cell is not (another column is selected): the usual colour.
  auto Ink = Look("search_all");
  for (Integer Id : {12, 13, 14, 15, 16}) {
    EXPECT_EQ(Ink[Id].Marked > 0, Id == 15) << Id;
    EXPECT_EQ(Ink[Id].Badge > 0, Id == 15) << Id;
  }
  // The current cell takes the other colour.
  ASSERT_TRUE(Query->Locate("id", 15, {}));
  Grid->SetSelectedIndex(0);
  Ink = Look("search_current");
  EXPECT_GT(Ink[15].Marked, 0);
  EXPECT_GT(Ink[15].Badge, 0);
  // Only the selected column is searched: another one shows no marks.
  SP->SetSearchScope(gssCurrentColumnEh);
  Grid->SetSelectedIndex(2);
  Ink = Look("search_column");
  EXPECT_EQ(Ink[15].Marked, 0);
  // The program's own strings replace the searched text.
  SP->OnGetHighlightStrings = [Id](TCustomDBGridEh*, TColumnEh* Column, std::vector<String>& Strings) {
    if (Column == Id) Strings = {"1"};
  };
  Ink = Look("search_strings");
  for (Integer I : {12, 13, 14, 16}) EXPECT_GT(Ink[I].Marked, 0) << I;
}
