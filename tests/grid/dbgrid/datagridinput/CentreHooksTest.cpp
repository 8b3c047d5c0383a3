// A centre of the application's own changes the parameters of data cells and titles for every grid it serves:
// the cell hook runs before the column's own event (which sees and may override what the centre set), in
// drawing, in the cell text and in the editing check; the title hook runs between the two calls of the grid's
// title-button event.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include "tests/grid/dbgrid/datagridinput/MemTableGrid.h"

namespace {

class TMarkingCentre : public TDBGridEhCenter {
 public:
  Integer EditModeCalls = 0;
  void GetColCellParams(TCustomDBGridEh* Grid, TColumnEh* Column, bool EditMode, TColCellParamsEh* Params) override {
    EXPECT_EQ(Column->GetGrid(), Grid);
    if (Column->FieldName() != "name") return;
    if (EditMode) {
      ++EditModeCalls;
      Params->SetReadOnly(true);
    } else {
      Params->SetBackground(clYellow);
      Params->SetText(Params->Text() + " *");
    }
  }
  void GetTitleParams(TCustomDBGridEh*, TColumnEh* Column, TFont* AFont, TColor& Background,
                      TSortMarkerEh& SortMarker, bool) override {
    if (Column->FieldName() != "name") return;
    Background = clLime;
    SortMarker = smDownEh;
    AFont->SetStyle(TFontStyles{fsBold});
  }
};

class CentreHooks : public TMemTableGridTest {
 protected:
  void SetUp() override {
    MakeGrid({{"id", ftInteger}, {"name", ftWideString}}, 5,
             [](Integer I) { return std::vector<Variant>{I + 1, QString("Имя %1").arg(I + 1)}; }, 360, 220, [&] {
               Grid->Columns()->Items(1)->SetWidth(150);
               Grid->SetOptions(Grid->Options() + TDBGridOptions{dgEditing});
               Grid->TitleParams()->SetFillStyle(cfstSolidEh);
               Grid->SetCenter(&Centre);
             });
  }
  // The colour painted inside a cell, a few pixels in from its top left corner.
  QRgb PixelIn(const QImage& Img, Integer ACol, Integer ARow) {
    const Integer Border = (Grid->Width() - Grid->ClientWidth()) / 2;
    const TRect R = Grid->CellRect(ACol, ARow, false);
    return Img.pixel(Border + R.Left + 3, Border + R.Top + 3) & 0xFFFFFF;
  }

  TMarkingCentre Centre;
};

TEST_F(CentreHooks, TheCentreChangesCellAndTitleParameters) {
  TColumnEh* Name = Grid->Columns()->Items(1);
  // The column's own event sees what the centre set, and has the last word.
  std::vector<TColor> Seen;
  Name->SetOnGetCellParams([&](TObject*, bool EditMode, TColCellParamsEh* P) {
    if (!EditMode) Seen.push_back(P->Background());
  });
  Grid->Columns()->Items(0)->SetOnGetCellParams([](TObject*, bool, TColCellParamsEh* P) { P->SetBackground(clAqua); });
  // The title event runs before and after the centre: the second call sees the centre's colour.
  std::vector<TColor> TitleSeen;
  Grid->OnGetBtnParams = [&](TObject*, TColumnEh* C, TFont*, TColor& Background, TSortMarkerEh&, bool) {
    if (C == Name) TitleSeen.push_back(Background);
  };
  EXPECT_EQ(Name->GetTextValue(true), "Имя 1 *");

  const String File = QDir::temp().filePath("kez_grid_centre_hooks.png");
  Grid->Invalidate();
  ASSERT_TRUE(Driver->SavePng(Form, File));
  const QImage Img(File);
  ASSERT_FALSE(Img.isNull());
  ASSERT_FALSE(Seen.empty());
  for (TColor C : Seen) EXPECT_EQ(C, clYellow);
  ASSERT_GE(TitleSeen.size(), 2u);
  EXPECT_NE(TitleSeen[0], clLime);
  EXPECT_EQ(TitleSeen[1], clLime);
  // A record row that is not the current one: the centre's colour in the name column, the column event's in id.
  const Integer Row = Grid->TopDataOffset() + 2;
  ASSERT_TRUE(Driver->SavePng(Grid, File));
  const QImage G(File);
  EXPECT_EQ(PixelIn(G, Grid->IndicatorOffset() + 1, Row), 0xFFFF00u);
  EXPECT_EQ(PixelIn(G, Grid->IndicatorOffset(), Row), 0x00FFFFu);
  EXPECT_EQ(PixelIn(G, Grid->IndicatorOffset() + 1, 0), 0x00FF00u);

  // The editing check asks the centre too: a name the centre makes read-only cannot be typed over, while the
  // same typing goes in under the shared centre.
  Grid->SetSelectedIndex(1);
  Grid->SetCenter(nullptr);
  // The first character opens the editor; the rest go to the editor.
  Driver->Type(Grid, "Н");
  Driver->ProcessEvents(5);
  Driver->Type("овое");
  Driver->KeyClick(Grid, VK_RETURN);
  Driver->ProcessEvents(5);
  EXPECT_EQ(Table->FieldByName("name")->AsString(), "Новое");
  Grid->SetCenter(&Centre);
  Table->Next();
  Driver->ProcessEvents(5);
  Driver->Type(Grid, "Д");
  Driver->ProcessEvents(5);
  Driver->Type("ругое");
  Driver->KeyClick(Grid, VK_RETURN);
  Driver->ProcessEvents(5);
  EXPECT_GT(Centre.EditModeCalls, 0);
  EXPECT_EQ(Table->FieldByName("name")->AsString(), "Имя 2");
  EXPECT_EQ(Table->State(), dsBrowse);
}

}  // namespace
