// A grid read from a text layout into a form, with a shared draw style and nested parameter objects, driven by
// a click, then written back to the same text.
#include <gtest/gtest.h>

#include <memory>

#include "framework/controls/Forms.h"
#include "framework/rtl/Filer.h"
#include "grid/engine/GridsEh.h"
#include "tests/common/FormFixture.h"
#include "tests/common/LayoutText.h"
#include "tests/support/TestDriver.h"

namespace {

// Publishes what a concrete grid publishes of the engine.
class TLayoutGridEh : public TCustomGridEh {
  DECLARE_CLASS(TLayoutGridEh, TCustomGridEh)
 public:
  explicit TLayoutGridEh(TComponent* AOwner) : TCustomGridEh(AOwner) {}
};
IMPLEMENT_CLASS(TLayoutGridEh, TCustomGridEh)

bool IsDrawStyleStored(TCustomGridEh* G) { return G->DrawStyle() != GridDefaultDrawStyleEh(); }

// The names published here are the ones the layout text uses, so renaming one breaks both the
// reading of the form and the comparison of the written text.
PUBLISHED_BEGIN(TLayoutGridEh)
  PUBLISH_PROPERTY(ColCount, &TCustomGridEh::ColCount, &TCustomGridEh::SetColCount).Default(6);
  // A value equal to the default is left out when the grid is written. The layout therefore uses 4
  // columns and 30 rows, not 6, so that both lines have to come back.
  PUBLISH_PROPERTY(RowCount, &TCustomGridEh::RowCount, &TCustomGridEh::SetRowCount).Default(6);
  // The colour type info lets the layout hold the colour by name, as in clInfoBk, instead of by
  // number.
  PUBLISH_PROPERTY(FixedColor, &TCustomGridEh::FixedColor, &TCustomGridEh::SetFixedColor)
      .Type(TColorTypeInfo())
      .Default(clBtnFace);
  // No fixed default fits a reference, so the predicate decides: the line is written only while
  // the grid uses a style other than the shared default one.
  PUBLISH_PROPERTY(DrawStyle, &TCustomGridEh::DrawStyle, &TCustomGridEh::SetDrawStyle).Stored(&IsDrawStyleStored);
  // The grid owns these parameter objects, so they have no setter. The layout reaches into them
  // with dotted names such as BackgroundData.HorzMargin.
  PUBLISH_READONLY(SelectionDrawParams, &TCustomGridEh::SelectionDrawParams);
  PUBLISH_READONLY(BackgroundData, &TCustomGridEh::BackgroundData);
  PUBLISH_READONLY(HorzScrollBar, &TCustomGridEh::HorzScrollBar);
  PUBLISH_EVENT(OnCellMouseClick);
PUBLISHED_END

class TGridLayoutForm : public TForm {
  DECLARE_CLASS(TGridLayoutForm, TForm)
 public:
  explicit TGridLayoutForm(TComponent* AOwner) : TForm(AOwner) {}
  // This and Grid1 are filled while the form is read, each matched by its published name to the
  // object of that name in the layout.
  TGridDrawStyleEh* DrawStyle1 = nullptr;
  TLayoutGridEh* Grid1 = nullptr;
  std::vector<TGridCoord> Clicked;
  // The signature has to match OnCellMouseClick, because the layout connects the two by name only.
  void Grid1CellMouseClick(TCustomGridEh*, const TGridCoord& Cell, TMouseButton, TShiftState, Integer, Integer, bool&) {
    Clicked.push_back(Cell);
  }
};
IMPLEMENT_CLASS(TGridLayoutForm, TForm)
PUBLISHED_BEGIN(TGridLayoutForm)
  PUBLISH_COMPONENT(DrawStyle1);
  PUBLISH_COMPONENT(Grid1);
  PUBLISH_METHOD(Grid1CellMouseClick);
PUBLISHED_END

TGridLayoutForm* GridLayoutForm = nullptr;

// The text is both input and expected output, so line order, indentation and the absence of
// default values matter. Grid1 stands before DrawStyle1 on purpose: its DrawStyle line names an
// object that has not been read yet.
const char* const Layout =
    "object GridLayoutForm: TGridLayoutForm\n"
    "  Left = 0\n"
    "  Top = 0\n"
    "  Caption = 'Сетка'\n"
    "  ClientHeight = 300\n"
    "  ClientWidth = 400\n"
    "  object Grid1: TLayoutGridEh\n"
    "    Left = 0\n"
    "    Top = 0\n"
    "    Width = 400\n"
    "    Height = 300\n"
    "    Color = clWindow\n"
    "    ParentColor = False\n"
    "    ParentBackground = False\n"
    "    TabOrder = 0\n"
    "    TabStop = True\n"
    "    ColCount = 4\n"
    "    RowCount = 30\n"
    "    FixedColor = clInfoBk\n"
    "    DrawStyle = DrawStyle1\n"
    "    SelectionDrawParams.SelectionStyle = gsdsListViewThemedEh\n"
    "    SelectionDrawParams.DrawFocusFrame = False\n"
    "    SelectionDrawParams.DrawFocusFrameStored = True\n"
    "    BackgroundData.Visible = True\n"
    "    BackgroundData.Placement = ipTileEh\n"
    "    BackgroundData.HorzMargin = 5\n"
    "    HorzScrollBar.Tracking = False\n"
    "    HorzScrollBar.Visible = False\n"
    "    OnCellMouseClick = Grid1CellMouseClick\n"
    "  end\n"
    "  object DrawStyle1: TGridDrawStyleEh\n"
    "    DrawFocusFrame = True\n"
    "    DrawFocusFrameStored = True\n"
    "    SelectionStyle = gsdsClassicEh\n"
    "  end\n"
    "end\n";

String ToText(TComponent* C) { return LayoutText(C); }

TEST(GridLayout, GridAndItsParameterObjectsStreamThroughALayout) {
  // Classes and layout have to be registered before CreateForm, which looks them up by class name.
  RegisterClasses({TLayoutGridEh::StaticClass(), TGridLayoutForm::StaticClass()});
  RegisterLayoutResource(QStringLiteral("TGridLayoutForm"), QByteArray(Layout));
  auto Driver = NewTestDriver(60);
  Application->CreateForm(GridLayoutForm);
  TGridLayoutForm* F = GridLayoutForm;
  ASSERT_NE(F, nullptr);
  ASSERT_NE(F->Grid1, nullptr);
  ASSERT_NE(F->DrawStyle1, nullptr);
  TLayoutGridEh* G = F->Grid1;

  EXPECT_EQ(G->ColCount(), 4);
  EXPECT_EQ(G->RowCount(), 30);
  EXPECT_EQ(G->FixedColor(), clInfoBk);
  // The reference resolves although the style comes after the grid, and the grid listens to it.
  EXPECT_EQ(G->DrawStyle(), F->DrawStyle1);
  EXPECT_TRUE(F->DrawStyle1->GridInChangeNotification(G));
  // Taking the form's style must also have removed the grid from the default style's listeners, or
  // it would hear from both.
  EXPECT_FALSE(GridDefaultDrawStyleEh()->GridInChangeNotification(G));
  EXPECT_TRUE(F->DrawStyle1->DrawFocusFrame());
  EXPECT_TRUE(F->DrawStyle1->DrawFocusFrameStored());
  EXPECT_EQ(F->DrawStyle1->SelectionStyle(), gsdsClassicEh);
  EXPECT_EQ(G->SelectionDrawParams()->SelectionStyle(), gsdsListViewThemedEh);
  EXPECT_FALSE(G->SelectionDrawParams()->DrawFocusFrame());
  EXPECT_TRUE(G->SelectionDrawParams()->DrawFocusFrameStored());
  EXPECT_TRUE(G->BackgroundData()->Visible());
  EXPECT_EQ(G->BackgroundData()->Placement(), ipTileEh);
  EXPECT_EQ(G->BackgroundData()->HorzMargin(), 5);
  EXPECT_EQ(G->BackgroundData()->VertMargin(), 0);
  EXPECT_FALSE(G->HorzScrollBar()->Tracking());
  // The layout says Visible = False, and the mode has to follow it.
  EXPECT_EQ(G->HorzScrollBar()->VisibleMode(), sbNeverShowEh);
  EXPECT_TRUE(G->VertScrollBar()->Visible());

  // The handler named in the layout receives a click on a data cell.
  F->Show();
  Driver->ProcessEvents(10);
  const TRect R = G->CalcCellRect(2, 3);
  Driver->ClickAt(G, TPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2));
  // Stops here when no click arrived, since the next lines index the first entry.
  ASSERT_EQ(F->Clicked.size(), 1u);
  EXPECT_EQ(F->Clicked[0].X, 2);
  EXPECT_EQ(F->Clicked[0].Y, 3);

  // Written back, the grid and the style are the text they came from: defaults stay out, the rest keeps its
  // order. (The form's own lines are the form's business.)
  const auto Components = [](const String& Text) {
    String T = Text;
    T.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Cuts off everything before the grid, so the comparison runs from the Grid1 object to the
    // form's closing end.
    return T.mid(T.indexOf(QStringLiteral("  object Grid1:")));
  };
  EXPECT_EQ(Components(ToText(F)).toStdString(), Components(String::fromUtf8(Layout)).toStdString());

  // Going back to the defaults drops the lines again, the shared style included.
  G->SetDrawStyle(nullptr);
  // Clearing the stored flag drops the DrawFocusFrame line too, although its value is still False.
  G->SelectionDrawParams()->SetDrawFocusFrameStored(false);
  G->BackgroundData()->SetPlacement(ipCenterCenterEh);
  const String Text = ToText(F);
  // The style component itself stays on the form. Its object line has no "DrawStyle = " in it, so
  // only the grid's reference can match.
  EXPECT_FALSE(Text.contains(QStringLiteral("DrawStyle = ")));
  // This prefix also matches DrawFocusFrameStored, so one check covers both lines.
  EXPECT_FALSE(Text.contains(QStringLiteral("SelectionDrawParams.DrawFocusFrame")));
  EXPECT_FALSE(Text.contains(QStringLiteral("Placement")));
  EXPECT_TRUE(Text.contains(QStringLiteral("SelectionDrawParams.SelectionStyle = gsdsListViewThemedEh")));

  // The form goes before the driver and the application reset, and the global is cleared so that
  // it does not point at a freed form.
  delete F;
  GridLayoutForm = nullptr;
  Driver.reset();
  Application->Reset();
  UnregisterLayoutResource(QStringLiteral("TGridLayoutForm"));
}

}  // namespace
