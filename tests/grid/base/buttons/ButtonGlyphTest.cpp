// Edit-button glyphs, faces and check boxes drawn into bitmaps, and the button-bitmap cache.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "framework/graphics/WinGdi.h"
#include "grid/base/ToolCtrlsEh.h"

namespace {

// Buttons, glyphs and check boxes are painted into bitmaps pre-filled with a marker red, and the
// tests judge them by reading pixels back: whatever is still Back was not painted over. Most tests
// call the toolctrls_detail drawing functions directly, with explicit themed and flat flags. The
// cache tests at the end go through DrawButtonControlEh instead, which consults a global switch
// and a global bitmap cache. Those two are shared by the whole process, so the tests that touch
// them switch caching off and clear the cache again before they finish.
constexpr TColor Back = TColor(0x0000FF);  // pure red: no glyph or face colour uses it

// A bitmap with its own canvas, filled with Back on construction. Each instance starts clean, so a
// test makes a new one per case instead of erasing. The 24-bit format keeps eight bits per
// channel, which lets colours be compared for exact equality.
class Surface {
 public:
  Surface(Integer W, Integer H) : Bitmap(std::make_unique<TBitmap>(W, H)) {
    Bitmap->SetPixelFormat(pf24bit);
    C()->Brush()->SetColor(Back);
    C()->FillRect(TRect(0, 0, W, H));
  }
  TCanvas* C() { return Bitmap->Canvas(); }
  TColor Pixel(Integer X, Integer Y) { return C()->Pixels(X, Y); }
  // To is exclusive, and an empty range counts as a match.
  bool RowIs(Integer Y, TColor Colour, Integer From, Integer To) {
    for (Integer X = From; X < To; ++X)
      if (Pixel(X, Y) != Colour) return false;
    return true;
  }
  // Runs of pixels of Colour along row Y: (start, length).
  std::vector<std::pair<Integer, Integer>> Runs(Integer Y, TColor Colour) {
    std::vector<std::pair<Integer, Integer>> R;
    for (Integer X = 0; X < Bitmap->Width(); ++X) {
      if (Pixel(X, Y) != Colour) continue;
      // A pixel that touches the end of the last run extends it; any other starts a new one.
      // Matches at X = 2, 3 and 6 give (2, 2) and (6, 1).
      if (!R.empty() && R.back().first + R.back().second == X)
        ++R.back().second;
      else
        R.push_back({X, 1});
    }
    return R;
  }
  Integer Count(TColor Colour) {
    Integer N = 0;
    for (Integer Y = 0; Y < Bitmap->Height(); ++Y)
      for (Integer X = 0; X < Bitmap->Width(); ++X)
        if (Pixel(X, Y) == Colour) ++N;
    return N;
  }
  std::unique_ptr<TBitmap> Bitmap;
};

// Constants such as clBtnShadow name a system colour, not an RGB value, while pixels read back as
// RGB. They have to be resolved before they can be compared.
TColor Sys(TColor C) { return ColorToRGB(C); }

// Looks at the row at half the height, leaving out two columns at either side where the button's
// edges run. Back is also passed as the colour argument, so a separator row matches whether it is
// left alone or filled with that colour.
TEST(ButtonGlyph, UpDownHalvesAreSeparatedOnlyForOddHeightsOrFlatClassic) {
  struct Case {
    Integer Height;
    bool Flat;
    bool Themed;
    bool Separator;
  };
  const Case Cases[] = {{17, false, false, true},
                        {16, false, false, false},
                        {17, false, true, true},
                        {16, false, true, false},
                        {16, true, false, true}};
  for (const Case& K : Cases) {
    Surface S(15, K.Height);
    toolctrls_detail::DrawButtonControl(S.C(), TRect(0, 0, 15, K.Height), Back, bcsUpDownEh, 0, K.Flat, false, true,
                                        cbUnchecked, true, K.Themed);
    // Both heights give row 8. At 17 it is the spare row between two halves of eight; at 16 it is
    // already the first row of the lower half, so it stays Back only in the flat classic look.
    const Integer Mid = K.Height / 2;
    EXPECT_EQ(S.RowIs(Mid, Back, 2, 13), K.Separator)
        << "height " << K.Height << " flat " << K.Flat << " themed " << K.Themed;
  }
}

TEST(ButtonGlyph, EllipsisDotsFollowTheButtonWidth) {
  struct Case {
    Integer Width;
    Integer Dot;
    Integer Gap;
  };
  // Dot size and gap change separately: width 10 already has two-pixel dots but still a one-pixel
  // gap, 2+1+2+1+2 = 8 pixels in all, while width 12 has room for 2+2+2+2+2 = 10.
  for (const Case K : {Case{7, 1, 1}, Case{12, 2, 2}, Case{10, 2, 1}}) {
    for (bool Themed : {false, true}) {
      Surface S(K.Width, 16);
      toolctrls_detail::DrawButtonGlyph(S.C(), bcsEllipsisEh, TRect(0, 0, K.Width, 16), true, false, false, false, true,
                                        false, Themed);
      // The dot rows: every pixel that is not the background belongs to a dot.
      Integer DotRow = -1;
      for (Integer Y = 0; Y < 16 && DotRow < 0; ++Y)
        for (Integer X = 0; X < K.Width; ++X)
          if (S.Pixel(X, Y) != Back) DotRow = Y;
      ASSERT_GE(DotRow, 0);
      // Groups everything that is not Back, whatever its colour. Surface::Runs matches one exact
      // colour and would split or miss dots painted in several shades.
      std::vector<std::pair<Integer, Integer>> Ink;
      for (Integer X = 0; X < K.Width; ++X) {
        if (S.Pixel(X, DotRow) == Back) continue;
        if (!Ink.empty() && Ink.back().first + Ink.back().second == X)
          ++Ink.back().second;
        else
          Ink.push_back({X, 1});
      }
      // Fatal on a mismatch, because the gap checks below index the second and third run.
      ASSERT_EQ(Ink.size(), 3u) << "width " << K.Width << " themed " << Themed;
      for (auto& R : Ink) EXPECT_EQ(R.second, K.Dot) << "width " << K.Width;
      EXPECT_EQ(Ink[1].first - (Ink[0].first + K.Dot), K.Gap) << "width " << K.Width;
      EXPECT_EQ(Ink[2].first - (Ink[1].first + K.Dot), K.Gap) << "width " << K.Width;
      // Dots are square.
      EXPECT_NE(S.Pixel(Ink[0].first, DotRow + K.Dot - 1), Back);
      // For two-pixel dots the row DotRow + 1 still has ink and DotRow + 2 is background again.
      EXPECT_EQ(S.Pixel(Ink[0].first, DotRow + K.Dot), Back);
    }
  }
}

TEST(ButtonGlyph, DisabledGlyphsAreEmbossed) {
  for (auto Style : {bcsPlusEh, bcsMinusEh, bcsEllipsisEh}) {
    Surface S(16, 16);
    toolctrls_detail::DrawButtonGlyph(S.C(), Style, TRect(0, 0, 16, 16), false, false, false, false, true, false,
                                      false);
    const TColor Shadow = Sys(clBtnShadow), Light = Sys(clBtnHighlight);
    // Without any shadow pixel the search below would leave BX and BY at -1 and the highlight
    // check would look at pixel (0, 0).
    ASSERT_GT(S.Count(Shadow), 0) << int(Style);
    // The lowest, rightmost shadow pixel has the highlight one pixel below and to the right.
    Integer BX = -1, BY = -1;
    for (Integer Y = 0; Y < 16; ++Y)
      for (Integer X = 0; X < 16; ++X)
        if (S.Pixel(X, Y) == Shadow && (Y > BY || (Y == BY && X > BX))) {
          BX = X;
          BY = Y;
        }
    // The lowest shadow row is used because nothing of the shadow lies beneath it. Further up, the
    // highlight at the same offset can be hidden by the shadow drawn over it.
    EXPECT_EQ(S.Pixel(BX + 1, BY + 1), Light) << int(Style);
    // An enabled glyph is drawn once, in the button text colour.
    Surface E(16, 16);
    toolctrls_detail::DrawButtonGlyph(E.C(), Style, TRect(0, 0, 16, 16), true, false, false, false, true, false, false);
    EXPECT_EQ(E.Count(Light), 0);
    EXPECT_GT(E.Count(Sys(clBtnText)), 0);
  }
}

TEST(ButtonGlyph, PlusBarsAreCentredAndCrossed) {
  Surface S(17, 17);
  toolctrls_detail::DrawButtonGlyph(S.C(), bcsPlusEh, TRect(0, 0, 17, 17), true, false, false, false, true, false,
                                    false);
  // Both bars share one centre: the plus is as wide as it is high and sits in the middle.
  const TColor Ink = Sys(clBtnText);
  // The start values lie outside the 17-pixel surface, so the first ink pixel replaces them. If
  // nothing is drawn, both extents are -100 and compare equal, but the centre checks fail with 99
  // - 1 - 16 = 82.
  Integer MinX = 99, MaxX = -1, MinY = 99, MaxY = -1;
  for (Integer Y = 0; Y < 17; ++Y)
    for (Integer X = 0; X < 17; ++X)
      if (S.Pixel(X, Y) == Ink) {
        MinX = std::min(MinX, X);
        MaxX = std::max(MaxX, X);
        MinY = std::min(MinY, Y);
        MaxY = std::max(MaxY, Y);
      }
  EXPECT_EQ(MaxX - MinX, MaxY - MinY);
  // On 17 pixels the middle column is 8, so a centred pair of edges adds up to 16. The tolerance
  // of 1 in the sum allows the glyph to sit half a pixel off.
  EXPECT_LE(std::abs((MinX + MaxX) - 16), 1);
  EXPECT_LE(std::abs((MinY + MaxY) - 16), 1);
}

// In a 20 by 14 area the centred square is 14 wide and starts at (20 - 14) / 2 = 3, so it covers
// columns 3 to 16. Columns 2 and 17 are its nearest neighbours and must stay untouched.
TEST(ButtonGlyph, CheckBoxGoesIntoTheCentredSquare) {
  for (bool Themed : {false, true}) {
    Surface S(20, 14);
    S.C()->Brush()->SetColor(Back);
    toolctrls_detail::DrawCheckBox(S.C(), TRect(0, 0, 20, 14), cbChecked, true, false, false, false, Themed);
    for (Integer Y = 0; Y < 14; ++Y) {
      EXPECT_EQ(S.Pixel(2, Y), Back) << Themed;
      EXPECT_EQ(S.Pixel(17, Y), Back) << Themed;
    }
    Integer Inside = 0;
    for (Integer Y = 0; Y < 14; ++Y)
      for (Integer X = 3; X < 17; ++X)
        if (S.Pixel(X, Y) != Back) ++Inside;
    EXPECT_GT(Inside, 20) << Themed;
  }
}

TEST(ButtonGlyph, CheckBoxRectFollowsAlignmentAndLayout) {
  // Comes first because W and H are copied from the global metrics on the next line.
  InitCheckBoxMetricsEh();
  const Integer W = DefaultCheckBoxWidth, H = DefaultCheckBoxHeight;
  EXPECT_GT(W, 0);
  EXPECT_EQ(DefaultCheckBoxWidthM1, W - 1);
  EXPECT_EQ(DefaultCheckBoxHeightM1, H - 1);
  const TRect Cell(10, 20, 70, 60);
  struct Case {
    Integer Alignment, Layout;
    TRect Want;
  };
  // Alignment 0, 1, 2 means left, right, centre, and layout 0, 1, 2 means top, middle, bottom. The
  // cell is 60 by 40, hence the offsets 30 and 20. Half the box is rounded down before it is
  // subtracted: a 13-pixel box would start at 40 - 6 = 34.
  const Case Cases[] = {
      {0, 0, TRect(10, 20, 10 + W, 20 + H)},
      {1, 2, TRect(70 - W, 60 - H, 70, 60)},
      {2, 1, TRect(10 + 30 - W / 2, 20 + 20 - H / 2, 10 + 30 - W / 2 + W, 20 + 20 - H / 2 + H)},
  };
  for (const Case& K : Cases) {
    TRect R;
    GetCheckBoxRectEh(Cell, K.Alignment, K.Layout, R);
    EXPECT_EQ(R, K.Want) << K.Alignment << "/" << K.Layout;
  }
  // A cell smaller than the box limits it.
  TRect R;
  // The size has to be limited before centring. A 13-pixel box centred unlimited in this cell
  // would start at 2 - 6 = -4.
  GetCheckBoxRectEh(TRect(0, 0, 5, 4), 2, 1, R);
  EXPECT_EQ(R, TRect(0, 0, 5, 4));
}

// Runs 384 combinations and asks only that each one paints at least one pixel; shapes and colours
// are left to the other tests.
TEST(ButtonGlyph, EveryStyleDrawsInEveryState) {
  const TDrawButtonControlStyleEh Styles[] = {bcsDropDownEh, bcsEllipsisEh, bcsUpDownEh,      bcsCheckboxEh,
                                              bcsPlusEh,     bcsMinusEh,    bcsAltDropDownEh, bcsAltUpDownEh};
  for (auto Style : Styles)
    for (bool Themed : {false, true})
      for (bool Flat : {false, true})
        for (bool Active : {false, true})
          for (Integer Pressed : {0, 1, 2})
            for (bool Enabled : {true, false}) {
              Surface S(17, 21);
              toolctrls_detail::DrawButtonControl(S.C(), TRect(0, 0, 17, 21), clWindow, Style, Pressed, Flat, Active,
                                                  Enabled, cbChecked, true, Themed);
              EXPECT_LT(S.Count(Back), 17 * 21) << int(Style) << Themed << Flat << Active << Pressed << Enabled;
            }
}

TEST(ButtonGlyph, TrianglesGrowWithTheButton) {
  struct Case {
    Integer Size;
    Integer Width;
  };
  // The sizes sit on both sides of the steps: 11 to 12 widens the triangle from 3 to 5, 15 to 16
  // from 5 to 7, and 18 to 19 from 7 to 9.
  for (const Case K : {Case{11, 3}, Case{12, 5}, Case{15, 5}, Case{16, 7}, Case{18, 7}, Case{19, 9}}) {
    Surface S(K.Size, K.Size);
    toolctrls_detail::DrawButtonGlyph(S.C(), bcsAltDropDownEh, TRect(0, 0, K.Size, K.Size), true, false, false, false,
                                      true, false, false);
    Integer Widest = 0, Rows = 0;
    for (Integer Y = 0; Y < K.Size; ++Y) {
      // This style is inked in the window text colour, unlike the plus, minus and ellipsis glyphs,
      // which use the button text colour.
      auto R = S.Runs(Y, Sys(clWindowText));
      if (R.empty()) continue;
      ++Rows;
      for (auto& Run : R) Widest = std::max(Widest, Run.second);
    }
    EXPECT_EQ(Widest, K.Width) << K.Size;
    // The widths are odd, and a triangle losing one pixel per side in each row has Width / 2 + 1
    // rows: 7, 5, 3, 1 makes four.
    EXPECT_EQ(Rows, K.Width / 2 + 1) << K.Size;
  }
}

TEST(ButtonsBitmapCache, KeysOnEveryFieldAndEmptiesOnClear) {
  TButtonsBitmapCache Cache;
  EXPECT_FALSE(Cache.OwnsObjects());
  TButtonBitmapInfoEh A;
  A.Size = TPoint(15, 17);
  A.BitmapType = bcsEllipsisEh;
  TButtonBitmapInfoEh B = A;
  // The single difference from A, so getting another bitmap proves that DrawBack belongs to the
  // key.
  B.DrawBack = false;
  // The cache hands out borrowed pointers: the test reads them only before Clear and does not free
  // them.
  TBitmap* BA = Cache.GetButtonBitmap(A);
  TBitmap* BB = Cache.GetButtonBitmap(B);
  EXPECT_NE(BA, BB);
  EXPECT_EQ(Cache.GetButtonBitmap(A), BA);
  EXPECT_EQ(BA->Width(), 15);
  EXPECT_EQ(BA->Height(), 17);
  EXPECT_EQ(Cache.Count(), 2);
  TButtonBitmapInfoEh Neg = A;
  // Negative sizes are raised to zero before the lookup, so this request and the (0, 0) one below
  // share a single entry.
  Neg.Size = TPoint(-4, -1);
  TBitmap* Empty = Cache.GetButtonBitmap(Neg);
  EXPECT_EQ(Empty->Width(), 0);
  TButtonBitmapInfoEh Zero = A;
  Zero.Size = TPoint(0, 0);
  EXPECT_EQ(Cache.GetButtonBitmap(Zero), Empty);
  Cache.Clear();
  EXPECT_EQ(Cache.Count(), 0);

  // The global cache is used only while the switch is on, and emptied on request.
  ClearButtonsBitmapCache();
  EXPECT_FALSE(UseButtonsBitmapCacheEh);
  Surface S(15, 17);
  DrawButtonControlEh(S.C(), TRect(0, 0, 15, 17), clWindow, bcsDropDownEh, 0, false, false, true, cbUnchecked);
  EXPECT_EQ(ButtonsBitmapCache()->Count(), 0);
  UseButtonsBitmapCacheEh = true;
  Surface Cached(15, 17);
  DrawButtonControlEh(Cached.C(), TRect(0, 0, 15, 17), clWindow, bcsDropDownEh, 0, false, false, true, cbUnchecked);
  UseButtonsBitmapCacheEh = false;
  EXPECT_EQ(ButtonsBitmapCache()->Count(), 1);
  // The cached picture covers the whole rectangle, so none of the marker red is left.
  EXPECT_EQ(Cached.Count(Back), 0);
  ClearButtonsBitmapCache();
  EXPECT_EQ(ButtonsBitmapCache()->Count(), 0);
}

// A button drawn through the cache looks as one drawn directly over the button face colour, with and without
// its face.
TEST(ButtonsBitmapCache, CachedButtonsLookAsDrawnOnes) {
  // Turns the global switch on just for this one drawing. The surface is refilled with the face
  // colour because a button without its face lets the ground show, and the two ways of drawing are
  // expected to agree over that colour only.
  auto Draw = [](bool Cached, TDrawButtonControlStyleEh Style, bool DrawBack) {
    UseButtonsBitmapCacheEh = Cached;
    auto S = std::make_unique<Surface>(17, 19);
    S->C()->Brush()->SetColor(clBtnFace);
    S->C()->FillRect(TRect(0, 0, 17, 19));
    DrawButtonControlEh(S->C(), TRect(0, 0, 17, 19), clWindow, Style, 0, false, false, true, cbUnchecked, 1.0, DrawBack);
    UseButtonsBitmapCacheEh = false;
    return S;
  };
  // The bounds repeat the 17 by 19 surface made in Draw and must change together with it.
  auto SamePixels = [](Surface& A, Surface& B) {
    for (Integer Y = 0; Y < 19; ++Y)
      for (Integer X = 0; X < 17; ++X)
        if (A.Pixel(X, Y) != B.Pixel(X, Y)) return false;
    return true;
  };
  ClearButtonsBitmapCache();
  for (const TDrawButtonControlStyleEh Style : {bcsEllipsisEh, bcsDropDownEh, bcsPlusEh}) {
    for (const bool Back : {true, false}) {
      SCOPED_TRACE(testing::Message() << "style " << int(Style) << " face " << Back);
      auto Direct = Draw(false, Style, Back);
      auto Cached = Draw(true, Style, Back);
      EXPECT_TRUE(SamePixels(*Direct, *Cached));
    }
    auto Face = Draw(true, Style, true);
    auto Bare = Draw(true, Style, false);
    // Guards the comparison above: if DrawBack were ignored in both ways of drawing, they would
    // still match each other.
    EXPECT_FALSE(SamePixels(*Face, *Bare));
  }
  // Three styles, each with and without face. The extra Face and Bare drawings repeat earlier
  // requests and add no entries.
  EXPECT_EQ(ButtonsBitmapCache()->Count(), 6);
  ClearButtonsBitmapCache();
}

}  // namespace
