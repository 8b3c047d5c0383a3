// Splitters dragged with the mouse on each side: the neighbour grows toward where the mouse went and shrinks away
// from it, the splitter stays against it, the rest takes what is left; a picture of a bevelled splitter on the
// right after a drag.
#include <QDir>
#include <QImage>

#include "framework/controls/ExtCtrls.h"
#include "tests/common/Golden.h"
#include "tests/framework/stdctrls/StdFixture.h"

namespace {

struct TSplitCase {
  const char* Name;
  TAlign Align;
  TResizeStyle Style;
  Integer Drag;      // how far the mouse goes, right or down (negative: left or up)
  Integer WantSize;  // the neighbour's width (left, right) or height (top, bottom) after the drag
};

// A host 200 by 120; the neighbour 60 across, the splitter 3, the rest filling what is left.
const TSplitCase SplitCases[] = {
    {"LeftWidensToTheRight", alLeft, rsPattern, 30, 90},
    {"LeftNarrowsToTheLeftLive", alLeft, rsUpdate, -30, 30},
    {"RightNarrowsToTheRight", alRight, rsPattern, 30, 30},
    {"RightWidensToTheLeftLive", alRight, rsUpdate, -30, 90},
    {"TopGrowsDownLive", alTop, rsUpdate, 20, 80},
    {"BottomShrinksDown", alBottom, rsPattern, 20, 40},
    {"BottomGrowsUpLive", alBottom, rsUpdate, -20, 80},
};

void PrintTo(const TSplitCase& C, std::ostream* Out) { *Out << C.Name; }

class SplitterDrag : public StdCtrlsFixture, public ::testing::WithParamInterface<TSplitCase> {
 protected:
  void Build(const TSplitCase& C) {
    Host = Add<TPanel>(Form, Bounds(0, 0, 200, 120));
    Host->SetBevelOuter(bvNone);
    Host->SetCaption(String());
    // Where the designer puts them: the neighbour against its side, the splitter just inside it.
    TRect SideAt, SplitAt;
    switch (C.Align) {
      case alLeft:
        SideAt = Bounds(0, 0, 60, 120), SplitAt = Bounds(60, 0, 3, 120);
        break;
      case alRight:
        SideAt = Bounds(140, 0, 60, 120), SplitAt = Bounds(137, 0, 3, 120);
        break;
      case alTop:
        SideAt = Bounds(0, 0, 200, 60), SplitAt = Bounds(0, 60, 200, 3);
        break;
      default:
        SideAt = Bounds(0, 60, 200, 60), SplitAt = Bounds(0, 57, 200, 3);
        break;
    }
    Side = Add<TPanel>(Host, SideAt);
    Side->SetCaption(String());
    Side->SetColor(clWindow);
    Side->SetAlign(C.Align);
    Split = new TSplitter(Form);
    Split->SetAlign(C.Align);
    Split->SetBoundsRect(SplitAt);
    Split->SetParent(Host);
    Split->SetResizeStyle(C.Style);
    Split->SetBeveled(true);
    Split->OnMoved = [this](TObject*) { ++Moved; };
    Rest = Add<TPanel>(Host, Bounds(0, 0, 10, 10));
    Rest->SetCaption(String());
    Rest->SetAlign(alClient);
    ShowForm();
  }
  // A mouse event at a point of the host, sent to the splitter (which holds the mouse while it is pressed).
  TPoint At(const TPoint& HostPos) const { return TPoint(HostPos.X - Split->Left(), HostPos.Y - Split->Top()); }
  // Presses in the splitter's middle, moves there in two steps and lets go.
  void Drag(const TSplitCase& C) {
    const bool Across = C.Align == alTop || C.Align == alBottom;
    const TPoint From(Split->Left() + Split->Width() / 2, Split->Top() + Split->Height() / 2);
    auto Step = [&](Integer D) { return Across ? TPoint(From.X, From.Y + D) : TPoint(From.X + D, From.Y); };
    Driver->MouseDown(Split, At(From));
    Driver->MouseMove(Split, At(Step(C.Drag / 2)), TShiftState() << ssLeft);
    Driver->MouseMove(Split, At(Step(C.Drag)), TShiftState() << ssLeft);
    Driver->MouseUp(Split, At(Step(C.Drag)));
    Driver->ProcessEvents(10);
  }

  TPanel* Host = nullptr;
  TPanel* Side = nullptr;
  TPanel* Rest = nullptr;
  TSplitter* Split = nullptr;
  int Moved = 0;
};

TEST_P(SplitterDrag, NeighbourFollowsTheMouse) {
  const TSplitCase& C = GetParam();
  Build(C);
  ASSERT_EQ(Split->FindControl(), Side);
  Drag(C);
  const bool Across = C.Align == alTop || C.Align == alBottom;
  EXPECT_EQ(Across ? Side->Height() : Side->Width(), C.WantSize);
  EXPECT_EQ(Moved, 1);
  // The splitter against the neighbour, the rest from the splitter's far edge to the host's other side.
  switch (C.Align) {
    case alLeft:
      EXPECT_EQ(Split->Left(), Side->Left() + Side->Width());
      EXPECT_EQ(Rest->Left(), Split->Left() + 3);
      EXPECT_EQ(Rest->Width(), 200 - C.WantSize - 3);
      break;
    case alRight:
      EXPECT_EQ(Side->Left(), 200 - C.WantSize);
      EXPECT_EQ(Split->Left(), Side->Left() - 3);
      EXPECT_EQ(Rest->Width(), Split->Left());
      break;
    case alTop:
      EXPECT_EQ(Split->Top(), Side->Top() + Side->Height());
      EXPECT_EQ(Rest->Top(), Split->Top() + 3);
      EXPECT_EQ(Rest->Height(), 120 - C.WantSize - 3);
      break;
    default:
      EXPECT_EQ(Side->Top(), 120 - C.WantSize);
      EXPECT_EQ(Split->Top(), Side->Top() - 3);
      EXPECT_EQ(Rest->Height(), Split->Top());
      break;
  }
  if (C.Align == alRight && C.Style == rsUpdate) {
    const QString File = QDir::temp().filePath(QStringLiteral("kez-splitter-right-dragged.png"));
    ASSERT_TRUE(Driver->SavePng(Host, File));
    EXPECT_MATCHES_GOLDEN(QImage(File), "splitter-right-dragged");
  }
}

INSTANTIATE_TEST_SUITE_P(Sides, SplitterDrag, ::testing::ValuesIn(SplitCases),
                         [](const ::testing::TestParamInfo<TSplitCase>& I) { return std::string(I.param.Name); });

}  // namespace
