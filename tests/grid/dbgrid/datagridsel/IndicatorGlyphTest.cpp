// The indicator's themed glyphs, found pixel for pixel in pictures of a shown grid: the edit and insert states
// drawn with the grid tools' list (light copies under a dark custom style), and the indicator title's drop-down
// sign, from the sort-marker list without themes and as a triangle in the current-row colours with themes.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <memory>

#include "framework/controls/Forms.h"
#include "framework/graphics/Themes.h"
#include "framework/rtl/ScopeGuard.h"
#include "grid/base/ToolCtrlsEh.h"
#include "grid/dbgrid/DBGridEh.h"
#include "grid/dbgrid/DBGridEhImages.h"
#include "grid/dbgrid/DBGridEhParams.h"
#include "tests/common/TestDataSet.h"
#include "tests/support/TestDriver.h"
#include "tests/common/TestTools.h"

namespace {

QRgb Rgb(TColor C) {
  const TColor R = ColorToRGB(C);
  return qRgb(GetRValue(COLORREF(R)), GetGValue(COLORREF(R)), GetBValue(COLORREF(R)));
}

// True when every opaque pixel of image Index of List shows somewhere inside Area of Picture.
bool ShowsImage(const QImage& Picture, const TRect& Area, TCustomImageList* List, Integer Index) {
  const QImage Glyph = List->GetImage(Index).convertToFormat(QImage::Format_ARGB32);
  std::vector<QPoint> Opaque;
  for (Integer Y = 0; Y < Glyph.height(); ++Y)
    for (Integer X = 0; X < Glyph.width(); ++X)
      if (qAlpha(Glyph.pixel(X, Y)) == 255) Opaque.emplace_back(X, Y);
  if (Opaque.empty()) return false;
  for (Integer Top = Area.Top; Top + Glyph.height() <= Area.Bottom; ++Top)
    for (Integer Left = Area.Left; Left + Glyph.width() <= Area.Right; ++Left) {
      const bool All = std::all_of(Opaque.begin(), Opaque.end(), [&](const QPoint& P) {
        return (Picture.pixel(Left + P.x(), Top + P.y()) & 0xFFFFFF) == (Glyph.pixel(P) & 0xFFFFFF);
      });
      if (All) return true;
    }
  return false;
}

Integer CountColour(const QImage& Picture, const TRect& Area, QRgb C) {
  Integer N = 0;
  for (Integer Y = Area.Top; Y < Area.Bottom; ++Y)
    for (Integer X = Area.Left; X < Area.Right; ++X) N += (Picture.pixel(X, Y) & 0xFFFFFF) == (C & 0xFFFFFF);
  return N;
}

class IndicatorGlyphs : public ::testing::Test {
 protected:
  void SetUp() override {
    DS = new TTestDataSet(&Owner);
    DS->FieldDefs()->Add("A", ftInteger);
    DS->AddRow({1});
    DS->AddRow({2});
    DS->Open();
    auto* Src = new TDataSource(&Owner);
    Src->SetDataSet(DS);
    Form.reset(NewObject<TForm>(nullptr, 0));
    Form->SetBounds(100, 100, 360, 200);
    Grid = new TDBGridEh(Form.get());
    Grid->SetParent(Form.get());
    Grid->SetBoundsRect(Bounds(0, 0, 300, 120));
    Grid->SetBorderStyle(bsNone);
    Grid->SetOptions(TDBGridOptions{dgTitles, dgIndicator, dgColLines, dgRowLines, dgEditing, dgMultiSelect});
    Grid->SetAllowedSelections(TDBGridEhAllowedSelections{gstAll, gstRecordBookmarks});
    Grid->IndicatorTitle()->SetShowDropDownSign(true);
    TColumnEh* C = Grid->Columns()->Add();
    C->SetFieldName("A");
    C->SetWidth(200);
    Grid->SetDataSource(Src);
    Form->Show();
  }
  void TearDown() override {
    if (DS->State() != dsBrowse) DS->Cancel();
  }
  QImage Picture(const char* Name) {
    Grid->Invalidate();
    Driver.ProcessEvents(20);
    const String File = QDir::temp().filePath(QStringLiteral("kez_u24_indicator_%1.png").arg(Name));
    EXPECT_TRUE(Driver.SavePng(Grid, File));
    return QImage(File).convertToFormat(QImage::Format_RGB32);
  }
  TRect CurrentIndicatorCell() { return Grid->CellRect(0, Grid->Row(), true); }

  TTestDriver Driver{60};
  TComponent Owner{nullptr};
  TTestDataSet* DS = nullptr;
  std::unique_ptr<TForm> Form;
  TDBGridEh* Grid = nullptr;
};

// Themed, the current row in edit or insert shows the tools' edit or insert glyph, and not the other one.
TEST_F(IndicatorGlyphs, ThemedEditAndInsertComeFromTheToolsList) {
  ASSERT_TRUE(ThemesEnabledEh());
  TCustomImageList* Tools = DBGridEhRes()->GetIMList10();
  DS->Edit();
  QImage P = Picture("edit");
  EXPECT_TRUE(ShowsImage(P, CurrentIndicatorCell(), Tools, GridResEditImageEh));
  EXPECT_FALSE(ShowsImage(P, CurrentIndicatorCell(), Tools, GridResInsertImageEh));
  DS->Cancel();
  DS->Insert();
  P = Picture("insert");
  EXPECT_TRUE(ShowsImage(P, CurrentIndicatorCell(), Tools, GridResInsertImageEh));
  EXPECT_FALSE(ShowsImage(P, CurrentIndicatorCell(), Tools, GridResEditImageEh));
  // Browsing shows neither.
  DS->Cancel();
  P = Picture("browse");
  EXPECT_FALSE(ShowsImage(P, CurrentIndicatorCell(), Tools, GridResEditImageEh));
  EXPECT_FALSE(ShowsImage(P, CurrentIndicatorCell(), Tools, GridResInsertImageEh));
}

// The light copies have exactly the shape of the dark glyphs; a custom style whose fixed text is lighter than
// its fixed colour (and only such a style) takes them.
TEST_F(IndicatorGlyphs, LightCopiesForDarkCustomStyles) {
  TCustomImageList* Tools = DBGridEhRes()->GetIMList10();
  ASSERT_GE(Tools->Count(), 18);
  for (auto [Dark, Light] : {std::pair{GridResEditImageEh, GridResLightEditImageEh},
                             std::pair{GridResInsertImageEh, GridResLightInsertImageEh}}) {
    const QImage D = Tools->GetImage(Dark).convertToFormat(QImage::Format_ARGB32);
    const QImage L = Tools->GetImage(Light).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(D.size(), L.size());
    Integer Opaque = 0;
    for (Integer Y = 0; Y < D.height(); ++Y)
      for (Integer X = 0; X < D.width(); ++X) {
        EXPECT_EQ(qAlpha(D.pixel(X, Y)) == 255, qAlpha(L.pixel(X, Y)) == 255) << Light << " " << X << "," << Y;
        if (qAlpha(L.pixel(X, Y)) == 255) {
          ++Opaque;
          EXPECT_GT(ColorLuminanceEh(TColor(qRed(L.pixel(X, Y)) | qGreen(L.pixel(X, Y)) << 8 | qBlue(L.pixel(X, Y)) << 16)),
                    200);
        }
      }
    EXPECT_GT(Opaque, 3) << Light;
  }
  // The filter mark the title filter button uses stays where it was.
  EXPECT_NE(Tools->GetImage(17), Tools->GetImage(GridResLightEditImageEh));

  struct TCase {
    bool Insert, Custom;
    TColor Text, Fixed;
    Integer Index;
  } const Cases[] = {
      {false, false, clWhite, clBlack, GridResEditImageEh},  // light text without a custom style: dark glyph
      {false, true, clBlack, clWhite, GridResEditImageEh},
      {false, true, clWhite, TColor(0x303030), GridResLightEditImageEh},
      {true, true, clWhite, TColor(0x303030), GridResLightInsertImageEh},
      {true, true, clBlack, clBtnFace, GridResInsertImageEh},
  };
  for (const TCase& C : Cases)
    EXPECT_EQ(ThemedIndicatorStateImageIndexEh(C.Insert, C.Custom, C.Text, C.Fixed), C.Index);

  // A dark custom style on a shown grid: the row in edit shows the light glyph.
  String DarkStyle;
  for (const String& Name : TStyleManager::StyleNames()) {
    TCustomStyleServices* S = TStyleManager::Style(Name);
    if (!S->IsSystemStyle() &&
        ColorLuminanceEh(S->GetSystemColor(clBtnText)) > ColorLuminanceEh(S->GetSystemColor(clBtnFace))) {
      DarkStyle = Name;
      break;
    }
  }
  REQUIRE_TOOL(!DarkStyle.isEmpty(), QStringLiteral("a dark style among the program's styles"));
  TStyleManager::SetStyle(DarkStyle);
  auto Back = ScopeGuard([] { TStyleManager::SetStyle(TStyleManager::SystemStyleName); });
  DS->Edit();
  const QImage P = Picture("edit_dark");
  const bool LightText =
      ColorLuminanceEh(Grid->InternalFixedFontColor()) > ColorLuminanceEh(Grid->InternalFixedColor());
  EXPECT_TRUE(ShowsImage(P, CurrentIndicatorCell(), Tools, LightText ? GridResLightEditImageEh : GridResEditImageEh));
}

// The drop-down sign of the indicator title: without themes the sort-marker list's image 2; with themes a
// triangle in the current-row colours, white-filled while the whole grid is selected.
TEST_F(IndicatorGlyphs, IndicatorTitleDropDownSign) {
  const TRect Title = Grid->CellRect(0, 0, true);
  TColor Fill0, Outline0, Fill1, Outline1;
  IndicatorArrowColorsEh(false, Fill0, Outline0);
  IndicatorArrowColorsEh(true, Fill1, Outline1);
  {
    TStyleManager::SetSystemThemesEnabled(false);
    auto Restore = ScopeGuard([] { TStyleManager::SetSystemThemesEnabled(true); });
    const QImage P = Picture("dropdown_plain");
    EXPECT_TRUE(ShowsImage(P, Title, GridSortMarkerImagesEh(), 2));
  }
  QImage P = Picture("dropdown_themed");
  EXPECT_FALSE(ShowsImage(P, Title, GridSortMarkerImagesEh(), 2));
  // Outline: the 7-pixel top line and the tip; fill: the 3 inner pixels of lines 2 and 3.
  EXPECT_GE(CountColour(P, Title, Rgb(Outline0)), 7 + 1 + 4);
  EXPECT_EQ(CountColour(P, Title, Rgb(Fill0)), 3 + 1);
  Grid->Selection()->SelectAll();
  P = Picture("dropdown_all");
  EXPECT_EQ(CountColour(P, Title, Rgb(Fill1)), 3 + 1);
  EXPECT_GE(CountColour(P, Title, Rgb(Outline1)), 7 + 1 + 4);
  // Too low a strip draws nothing.
  TBitmap B(20, 6);
  B.Canvas()->Brush()->SetColor(clRed);
  B.Canvas()->FillRect(TRect(0, 0, 20, 6));
  DrawIndicatorDropDownSignEh(B.Canvas(), TRect(0, 0, 20, 6), true, false);
  EXPECT_EQ(CountColour(B.ToImage().convertToFormat(QImage::Format_RGB32), TRect(0, 0, 20, 6), Rgb(clRed)), 120);
}

}  // namespace
