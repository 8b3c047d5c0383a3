#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "framework/controls/Messages.h"
#include "grid/base/ToolCtrlsEh.h"

namespace {

// A white bitmap with a black 10-point Arial font.
class Surface {
 public:
  explicit Surface(Integer W = 200, Integer H = 60) : Bitmap(std::make_unique<TBitmap>(W, H)) {
    Bitmap->SetPixelFormat(pf24bit);
    C()->Brush()->SetColor(clWhite);
    C()->FillRect(TRect(0, 0, W, H));
    C()->Font()->SetName("Arial");
    C()->Font()->SetSize(10);
    C()->Font()->SetColor(clBlack);
  }
  TCanvas* C() { return Bitmap->Canvas(); }
  TColor Pixel(Integer X, Integer Y) { return C()->Pixels(X, Y); }
  // Columns [From, To) of rows [Top, Bottom) that hold the colour.
  int CountColour(TColor Colour, Integer From, Integer To, Integer Top, Integer Bottom) {
    int N = 0;
    for (Integer X = From; X < To; ++X)
      for (Integer Y = Top; Y < Bottom; ++Y)
        if (Pixel(X, Y) == Colour) ++N;
    return N;
  }
  // The rightmost column with a dark pixel, -1 when none.
  Integer RightmostInk() {
    for (Integer X = Bitmap->Width() - 1; X >= 0; --X)
      for (Integer Y = 0; Y < Bitmap->Height(); ++Y)
        if (ColorLuminanceEh(Pixel(X, Y)) < 128) return X;
    return -1;
  }
  QImage Image() {
    C()->ReleasePainter();
    return Bitmap->Image().copy();
  }
  std::unique_ptr<TBitmap> Bitmap;
};

// The plain whole-word search, stepping the start by the length
// of the searched text after every rejected hit; the library's search must give the same answers.
Integer ReferenceWholeWordPos(const String& Sub, const String& S, Integer Start) {
  for (;;) {
    const Integer P = Integer(S.indexOf(Sub, Start - 1)) + 1;
    if (P == 0) return 0;
    auto Delim = [](QChar C) { return WholeWordDelimitersEh().contains(C); };
    const bool Before = P == 1 || Delim(S[P - 2]);
    const bool After = P + Sub.size() - 1 >= S.size() || Delim(S[P + Sub.size() - 1]);
    if (Before && After) return P;
    if (P + Sub.size() - 1 >= S.size()) return 0;
    Start += Integer(Sub.size());
  }
}

TEST(TextSearch, FindTextPosTable) {
  struct Case {
    const char* Sub;
    const char* S;
    bool NoCase;
    Integer Start;
    bool Whole;
    Integer Expected;
  };
  const Case Cases[] = {
      {"ab", "xab ab", false, 1, true, 5},  {"ab", "xab ab", false, 1, false, 2},
      {"ab", "xab ab", false, 3, false, 5}, {"AB", "xab ab", true, 1, true, 5},
      {"ab", "x xab", false, 1, true, 0},  // the rejected hit reaches the end
      {"ab", "ab", false, 1, true, 1},      {"ab", "(ab)", false, 1, true, 2},
      {"ab", "xab-ab", false, 1, true, 5},  {"ab", "", false, 1, true, 0},
      {"", "ab", false, 1, false, 0},       {"ИВА", "иванов ива", true, 1, true, 8},
      {"ко", "король", true, 1, true, 0},    // a Cyrillic letter is no word boundary
      {"a", "a\u201Ab", false, 1, true, 1},  // the low single quote is one
      {"a", "x\u00A0a", false, 1, true, 3},
  };
  for (const Case& C : Cases)
    EXPECT_EQ(FindTextPosEh(QString::fromUtf8(C.Sub), QString::fromUtf8(C.S), C.NoCase, C.Start, C.Whole), C.Expected)
        << C.Sub << " in " << C.S;
}

TEST(TextSearch, WholeWordsMatchTheSteppingRuleOnRandomTexts) {
  std::mt19937 Rnd(11);
  const QString Alphabet = QStringLiteral("ab .");
  for (int Round = 0; Round < 3000; ++Round) {
    QString S, Sub;
    const int Len = int(Rnd() % 14), SubLen = 1 + int(Rnd() % 3);
    for (int I = 0; I < Len; ++I) S += Alphabet[int(Rnd() % 4)];
    for (int I = 0; I < SubLen; ++I) Sub += Alphabet[int(Rnd() % 2)];
    const Integer Start = 1 + Integer(Rnd() % 4);
    ASSERT_EQ(FindTextPosEh(Sub, S, false, Start, true), ReferenceWholeWordPos(Sub, S, Start))
        << Sub.toStdString() << " in '" << S.toStdString() << "' from " << Start;
  }
}

TEST(TextSearch, RepeatedNearHitsStayLinear) {
  // Every step of the stepping rule would rescan the long gap: quadratic in the gap's length.
  const String S = QStringLiteral("ya") + String(300000, u'b') + QStringLiteral("ya");
  EXPECT_EQ(FindTextPosEh("a", S, false, 1, true), 0);
  EXPECT_EQ(FindTextPosEh("a", S + QStringLiteral(" a"), false, 1, true), Integer(S.size()) + 2);
}

Integer CountingHookCalls = 0;
Integer CountingHook(const String& SubStr, const String& S, bool CaseInsensitive, Integer StartPos, bool WholeWords) {
  ++CountingHookCalls;
  EXPECT_FALSE(CaseInsensitive);
  EXPECT_EQ(SubStr, SubStr.toUpper());
  return FindTextPosEh(SubStr, S, CaseInsensitive, StartPos, WholeWords);
}

TEST(TextSearch, FindAllPositions) {
  std::vector<Integer> P;
  EXPECT_TRUE(FindAllTextPosEh("aaa", "aa", P, false, false, false));
  EXPECT_EQ(P, (std::vector<Integer>{0, 1}));
  EXPECT_FALSE(FindAllTextPosEh("abc", "x", P, false, false, false));
  EXPECT_TRUE(P.empty());
  EXPECT_TRUE(FindAllTextPosEh("ab ab", "ab", P, true, false, false));
  EXPECT_FALSE(FindAllTextPosEh("xab ab", "ab", P, true, false, false));  // begins-with: only the start counts

  // Case-insensitive searches go through the replaceable hook with upper-cased texts.
  const TFindTextPosProcEh Saved = FindTextPosHookEh;
  FindTextPosHookEh = &CountingHook;
  CountingHookCalls = 0;
  EXPECT_TRUE(FindAllTextPosEh("Иван иван", "ИВАН", P, false, true, true));
  FindTextPosHookEh = Saved;
  EXPECT_EQ(P, (std::vector<Integer>{0, 5}));
  EXPECT_EQ(CountingHookCalls, 3);
}

TEST(TextLayout, LinesBreakAtSpacesAndLineBreaks) {
  Surface S;
  TCanvas* C = S.C();
  TSize Size;
  // A space stays on its line; the next word starts the next line.
  TTextLinesEh L = CalcTextLinesEh(C, C->TextWidth("one two"), "one two three", Size, true);
  ASSERT_EQ(L.size(), 2u);
  EXPECT_EQ(L[0].Start, 0);
  EXPECT_EQ(L[0].Length, 8);
  EXPECT_EQ(L[1].Start, 8);
  EXPECT_EQ(L[1].Length, 5);
  EXPECT_EQ(L[0].Width, C->TextWidth("one two "));
  EXPECT_EQ(Size.cx, qMax(L[0].Width, L[1].Width));
  EXPECT_EQ(Size.cy, 2 * L[0].Height);

  // A word wider than the line is never split.
  L = CalcTextLinesEh(C, 5, "abcdefgh ij", Size, true);
  ASSERT_EQ(L.size(), 2u);
  EXPECT_EQ(L[0].Length, 9);

  struct Case {
    const char* Text;
    size_t Lines;
  };
  const Case Breaks[] = {{"ab\r\ncd", 2}, {"ab\r\ncd\r\n", 3}, {"ab\ncd", 2}, {"ab\rcd", 2}, {"ab\r\n", 2}};
  for (const Case& B : Breaks)
    EXPECT_EQ(CalcTextLinesEh(C, 1000, QString::fromLatin1(B.Text), Size, true).size(), B.Lines) << B.Text;

  EXPECT_EQ(CalcTextLinesEh(C, 5, "one two three", Size, false).size(), 1u);
  EXPECT_TRUE(CalcTextLinesEh(C, 100, "", Size, true).empty());
  EXPECT_EQ(Size, TSize(0, 0));

  // Lines beyond the 10000-pixel measuring limit keep their real widths.
  const String Long = String(3000, u'W') + QStringLiteral(" end");
  L = CalcTextLinesEh(C, 20000, Long, Size, true);
  ASSERT_EQ(L.size(), 2u);
  EXPECT_EQ(L[1].Width, C->TextWidth("end"));
}

TEST(TextLayout, TrimToWidth) {
  Surface S;
  TCanvas* C = S.C();
  EXPECT_EQ(TrimTextToWidthEh("abc", C, 1000), QStringLiteral("abc"));
  // The first try drops two letters.
  const Integer Max = C->TextWidth("WWWW...");
  ASSERT_LT(Max, C->TextWidth("WWWWWW"));
  EXPECT_EQ(TrimTextToWidthEh("WWWWWW", C, Max), QStringLiteral("WWWW..."));
  EXPECT_EQ(TrimTextToWidthEh("WWWWWW", C, Max - 1), QStringLiteral("WWW..."));
  EXPECT_EQ(TrimTextToWidthEh("WWWWWW", C, 1), QStringLiteral("..."));
}

TEST(TextOutput, WriteTextKeepsOrFillsTheBackground) {
  for (const bool Formatted : {false, true}) {
    Surface S;
    TCanvas* C = S.C();
    C->Brush()->SetColor(clRed);
    const TRect R(0, 0, 120, 30);
    WriteTextEh(C, R, false, 2, 2, "Text", taLeftJustify, 0, false, false, Formatted ? 3 : 0, 0, false, true);
    EXPECT_EQ(S.Pixel(110, 25), clWhite) << Formatted;
    EXPECT_EQ(C->Brush()->Color(), clRed);
    EXPECT_EQ(C->Brush()->Style(), bsSolid);
    EXPECT_LT(S.CountColour(clWhite, 0, 60, 0, 30), 60 * 30);  // the text is there
    WriteTextEh(C, R, true, 2, 2, "Text", taLeftJustify, 0, false, false, Formatted ? 3 : 0, 0, false, true);
    EXPECT_EQ(S.Pixel(110, 25), clRed) << Formatted;
  }
}

TEST(TextOutput, RightAlignedTextMovesWithDX) {
  Integer Ink[2];
  for (int I = 0; I < 2; ++I) {
    Surface S;
    S.C()->Brush()->SetStyle(bsClear);
    WriteTextEh(S.C(), TRect(0, 0, 150, 30), false, I * 5, 2, "Right", taRightJustify, 0, false, false, 0, 0, false,
                true);
    Ink[I] = S.RightmostInk();
  }
  EXPECT_LT(Ink[0], 150 - 1);
  EXPECT_EQ(Ink[0] - Ink[1], 5);
}

TEST(TextOutput, CentredLayoutsPlaceTheLineInTheMiddle) {
  Surface Probe;
  const Integer H = Probe.C()->TextHeight("Centre");
  // DrawTextWithOptionsEh centred in 40 pixels draws what a top-aligned draw 12 pixels lower would,
  // for a 16-pixel line; whatever the line height, the offset is (40 - H) / 2.
  TDrawTextOptionsEh Centre;
  Centre.Layout = 1;
  Centre.WrapMode = twmSingleLineEh;
  Surface A, B;
  DrawTextWithOptionsEh(A.C(), "Centre", TRect(0, 0, 100, 40), Centre, TRect(0, 0, 100, 40));
  TDrawTextOptionsEh Top = Centre;
  Top.Layout = 0;
  DrawTextWithOptionsEh(B.C(), "Centre", TRect(0, (40 - H) / 2, 100, 40), Top, TRect(0, 0, 100, 40));
  EXPECT_EQ(A.Image(), B.Image());

  // WriteTextEh's formatted path centres the same way.
  Surface D, E;
  WriteTextEh(D.C(), TRect(0, 0, 100, 40), false, 0, 0, "Centre", taLeftJustify, 1, false, false, 1, 0, false, true);
  WriteTextEh(E.C(), TRect(0, (40 - H) / 2, 100, 40), false, 0, 0, "Centre", taLeftJustify, 0, false, false, 1, 0,
              false, true);
  EXPECT_EQ(D.Image(), E.Image());
}

TEST(TextOutput, HighlightsPaintTheHitsOnly) {
  Surface S(300, 40);
  TCanvas* C = S.C();
  const TRect R(10, 5, 290, 35);
  const Integer WHit = C->TextWidth("abc"), WHitSpace = C->TextWidth("abc ");
  Integer Hidden = -1;
  DrawHighlightedTextMatchesEh(C, R, "abc abc", "abc", false, false, false, clYellow, taLeftJustify, false, false, 2, 2,
                               Hidden);
  EXPECT_EQ(Hidden, 0);
  const Integer X0 = R.Left + 2;
  EXPECT_GT(S.CountColour(clYellow, X0, X0 + WHit, R.Top, R.Bottom), 0);
  EXPECT_GT(S.CountColour(clYellow, X0 + WHitSpace, X0 + WHitSpace + WHit, R.Top, R.Bottom), 0);
  EXPECT_EQ(S.CountColour(clYellow, X0 + WHit + 1, X0 + WHitSpace - 1, R.Top, R.Bottom), 0);  // the blank
  EXPECT_EQ(S.CountColour(clYellow, 0, X0 - 1, 0, 40), 0);
  EXPECT_EQ(C->Font()->Color(), clBlack);

  // In a cell that shows only the first word the other hits are counted, not drawn.
  Surface N(300, 40);
  const TRect Narrow(10, 5, 10 + 2 + N.C()->TextWidth("abc") + 2, 35);
  DrawHighlightedTextMatchesEh(N.C(), Narrow, "abc abc abc", "ABC", false, true, true, clYellow, taLeftJustify, false,
                               false, 2, 2, Hidden);
  EXPECT_EQ(Hidden, 2);
  EXPECT_EQ(N.CountColour(clYellow, Narrow.Right + 1, 300, 0, 40), 0);
}

TEST(Colours, ArithmeticTable) {
  struct Case {
    const char* Name;
    TColor Got, Expected;
  };
  const Case Cases[] = {
      {"mix to white", MixColorsEh(clBlack, clWhite, 255), clWhite},
      {"mix half", MixColorsEh(clBlack, clWhite, 128), TColor(0x808080)},
      {"mix truncates toward zero", MixColorsEh(RGBEh(100, 0, 0), clBlack, 128), RGBEh(50, 0, 0)},
      {"mix one step down", MixColorsEh(clWhite, clBlack, 1), TColor(0xFEFEFE)},
      {"mix fractional amount", MixColorsEh(clBlack, clWhite, 85.333), TColor(0x555555)},
      {"percent halves to even", MixColorsByPercentEh(clBlack, RGBEh(3, 5, 7), 50), RGBEh(2, 2, 4)},
      {"percent clamps", MixColorsByPercentEh(clBlack, clWhite, 150), clWhite},
      {"gray of red", ColorToGrayEh(clRed), TColor(0x4C4C4C)},
      {"equal luminance keeps the first", DarkerColorEh(RGBEh(29, 0, 0), RGBEh(0, 0, 77)), RGBEh(29, 0, 0)},
      {"darker", DarkerColorEh(clWhite, clNavy), clNavy},
      {"blend", BlendHighlightColorEh(clWhite, clWhite, false), RGBEh(237, 237, 237)},
      {"blend ungray clamps", BlendHighlightColorEh(clWhite, clWhite, true), clWhite},
      {"blend ungray dark", BlendHighlightColorEh(clBlack, clBlack, true), RGBEh(138, 138, 138)},
      {"system colours resolve", MixColorsEh(clWindow, clWindow, 0), ColorToRGB(clWindow)},
      {"lightness 0.5 keeps pure red", ChangeColorLightnessEh(clRed, 128), clRed},
  };
  for (const Case& C : Cases) EXPECT_EQ(C.Got, C.Expected) << C.Name;
  EXPECT_EQ(ColorLuminanceEh(clWhite), 255);
  EXPECT_EQ(ImageListColorEh(clNone), CLR_NONE);
  EXPECT_EQ(ImageListColorEh(clDefault), CLR_DEFAULT);
  const TColor Light = ChangeColorLightnessEh(clRed, 192);
  EXPECT_EQ(GetRValue(COLORREF(Light)), 255);
  EXPECT_EQ(GetGValue(COLORREF(Light)), GetBValue(COLORREF(Light)));
  EXPECT_NEAR(GetGValue(COLORREF(Light)), 127, 1);
  EXPECT_EQ(InterpolatePointEh(TPoint(0, 0), TPoint(10, -10), 0.55), TPoint(5, -5));
  EXPECT_TRUE(PtInRectEh(TRect(0, 0, 2, 2), TPoint(1, 1)));
  EXPECT_FALSE(PtInRectEh(TRect(0, 0, 2, 2), TPoint(2, 1)));
}

TEST(Colours, GradientAndProgressBar) {
  Surface S(40, 20);
  FillGradientEh(S.C(), TRect(0, 0, 40, 11), clBlack, RGBEh(100, 200, 250));
  EXPECT_EQ(S.Pixel(5, 0), clBlack);
  EXPECT_EQ(S.Pixel(39, 10), RGBEh(100, 200, 250));
  EXPECT_EQ(S.Pixel(20, 5), RGBEh(50, 100, 125));
  EXPECT_EQ(S.Pixel(20, 11), clWhite);  // nothing below the rectangle

  TProgressBarParamsEh P;
  P.ShowText = false;
  P.FrameSizeType = pbfstFull;
  Surface Full(100, 20);
  DrawProgressBarEh(Full.C(), TRect(0, 0, 100, 20), clGreen, &P, clWhite, clBlack, 10, 0, 12);
  EXPECT_EQ(Full.Pixel(95, 10), clGreen);  // a value beyond the maximum fills the whole width
  Surface Empty(100, 20);
  DrawProgressBarEh(Empty.C(), TRect(0, 0, 100, 20), clGreen, &P, clWhite, clBlack, 10, 0, 0);
  EXPECT_EQ(Empty.Pixel(50, 10), clWhite);
  EXPECT_EQ(Empty.Pixel(50, 1), clBlack);  // the frame
}

}  // namespace

namespace {

TEST(ToolHelpers, FontDataComesBackChangingOnlyWhatDiffers) {
  TFont F;
  F.SetName("Arial");
  F.SetSize(10);
  TFontDataEh Saved;
  SaveFontDataEh(&F, Saved);
  F.SetColor(clRed);
  F.SetStyle(TFontStyles{fsBold});
  int Changes = 0;
  F.OnChange = [&Changes](TObject*) { ++Changes; };
  RestoreFontDataEh(Saved, &F);
  EXPECT_EQ(Changes, 2);
  EXPECT_EQ(F.Color(), clWindowText);
  EXPECT_TRUE(F.Style().Empty());
  EXPECT_EQ(F.Size(), 10);
}

TEST(ToolHelpers, ApplicationMessagePostedOnce) {
  const UINT Msg = WM_USER + 0x4E1;
  PostMessageOnceEh(Msg, 1, 2);
  PostMessageOnceEh(Msg, 3, 4);
  int Found = 0;
  TMsg M;
  while (PeekMessage(&M, nullptr, Msg, Msg, PM_REMOVE)) {
    ++Found;
    EXPECT_EQ(M.wParam, WPARAM(1));
  }
  EXPECT_EQ(Found, 1);
}

}  // namespace

namespace {

TEST(Drawing, RotatedTextRunsUpInsideItsRectangle) {
  Surface S(60, 140);
  const TRect R(20, 10, 40, 130);
  WriteRotatedTextEh(S.C(), R, false, 2, 2, "Rotated text", taLeftJustify, 0, false, false);
  Integer MinX = 1000, MaxX = -1, MinY = 1000, MaxY = -1;
  for (Integer X = 0; X < 60; ++X)
    for (Integer Y = 0; Y < 140; ++Y)
      if (ColorLuminanceEh(S.Pixel(X, Y)) < 128) {
        MinX = qMin(MinX, X), MaxX = qMax(MaxX, X), MinY = qMin(MinY, Y), MaxY = qMax(MaxY, Y);
      }
  ASSERT_GE(MaxX, 0);
  EXPECT_GT(MaxY - MinY, 3 * (MaxX - MinX));  // the line runs vertically
  EXPECT_GE(MinX, R.Left);
  EXPECT_LT(MaxX, R.Right);
  EXPECT_GT(MaxY, R.Bottom - 20);             // left-aligned text starts at the bottom
  EXPECT_FALSE(IsWorldTransformedEh(S.C()));  // the canvas is back as it was
}

TEST(Drawing, DottedLinesKeepTheirPhase) {
  Surface S(20, 4);
  S.C()->Pen()->SetColor(clBlack);
  DrawDottedLineEh(S.C(), TPoint(0, 0), 6, false, true);
  DrawDottedLineEh(S.C(), TPoint(0, 2), 6, true, true);  // the other phase starts one pixel on
  for (Integer X = 0; X < 6; ++X) {
    EXPECT_EQ(S.Pixel(X, 0), X % 2 == 0 ? clBlack : clWhite) << X;
    EXPECT_EQ(S.Pixel(X, 2), X % 2 == 1 ? clBlack : clWhite) << X;
  }
  EXPECT_EQ(S.Pixel(6, 0), clWhite);
}

TEST(Drawing, TreeElements) {
  // Code 10: a line through the centre and a branch to the right; code 9: a plus sign only.
  Surface S(40, 20);
  DrawTreeElementEh(S.C(), TRect(0, 0, 20, 20), 10, tvgsDefaultEh, true, false, 1, 1, false);
  const TColor Line = ColorToRGB(clBtnShadow);
  EXPECT_GT(S.CountColour(Line, 10, 11, 0, 20), 6);   // the vertical line, dotted
  EXPECT_GT(S.CountColour(Line, 11, 20, 10, 11), 3);  // the branch
  EXPECT_EQ(S.CountColour(Line, 0, 9, 0, 20), 0);     // nothing to the left

  DrawTreeElementEh(S.C(), TRect(20, 0, 40, 20), 9, tvgsClassicEh, true, false, 1, 1, false);
  const TColor Sign = ColorToRGB(clWindowText);
  EXPECT_GT(S.CountColour(Sign, 27, 34, 10, 11), 3);  // horizontal stroke
  EXPECT_GT(S.CountColour(Sign, 30, 31, 7, 14), 3);   // vertical stroke of the plus
  EXPECT_EQ(S.CountColour(Line, 30, 31, 0, 5), 0);    // no connector up for code 9
  // The classic style draws the sign in a box, the plain one without.
  EXPECT_EQ(S.CountColour(Line, 26, 35, 6, 7), 9);  // the box's top edge
  Surface Plain(20, 20);
  DrawTreeElementEh(Plain.C(), TRect(0, 0, 20, 20), 9, tvgsDefaultEh, true, false, 1, 1, false);
  EXPECT_GT(Plain.CountColour(Sign, 7, 14, 10, 11), 3);
  EXPECT_EQ(Plain.CountColour(Line, 0, 20, 0, 20), 0);

  // A node's button joins the lines of its siblings: up to the one before it (codes 0 and 1), down to the one
  // after it (0 and 2) and right to its text (all but 4); the minus (0-4) and plus (5-9) forms alike.
  struct Joins {
    Integer Element;
    bool Up, Down, Right;
  };
  const Joins Cases[] = {{0, true, true, true},   {1, true, false, true},  {2, false, true, true},
                         {3, false, false, true}, {4, false, false, false}, {5, true, true, true},
                         {6, true, false, true},  {7, false, true, true},  {9, false, false, false}};
  for (const Joins& J : Cases) {
    Surface E(20, 20);
    DrawTreeElementEh(E.C(), TRect(0, 0, 20, 20), J.Element, tvgsClassicEh, true, false, 1, 1, false);
    // The button spans 6..14 both ways around the centre (10, 10).
    EXPECT_EQ(E.CountColour(Line, 10, 11, 0, 6) > 0, J.Up) << J.Element;
    EXPECT_EQ(E.CountColour(Line, 10, 11, 15, 20) > 0, J.Down) << J.Element;
    EXPECT_EQ(E.CountColour(Line, 15, 20, 10, 11) > 0, J.Right) << J.Element;
  }
}

TEST(Drawing, ImagesAreZoomedOrClippedAndTheCallersBitmapLives) {
  TBitmap Red(4, 4);
  Red.Canvas()->Brush()->SetColor(clRed);
  Red.Canvas()->FillRect(TRect(0, 0, 4, 4));
  Surface S(40, 20);
  DrawImageEh(nullptr, &Red, S.C(), TRect(0, 0, 20, 20), 0, 0, 0, taCenter, TRect(0, 0, 40, 20), 2.0, true);
  EXPECT_EQ(S.Pixel(10, 10), clRed);
  EXPECT_EQ(S.Pixel(6, 6), clRed);
  EXPECT_EQ(S.Pixel(5, 5), clWhite);
  EXPECT_EQ(Red.Width(), 4);

  TBitmap Big(30, 30);
  Big.Canvas()->Brush()->SetColor(clBlue);
  Big.Canvas()->FillRect(TRect(0, 0, 30, 30));
  DrawImageEh(nullptr, &Big, S.C(), TRect(20, 5, 30, 15), 0, 0, 0, taLeftJustify, TRect(0, 0, 40, 20), 1.0, true);
  EXPECT_EQ(S.Pixel(25, 10), clBlue);
  EXPECT_EQ(S.Pixel(35, 10), clWhite);  // clipped to the cell
  // Outside the clip rectangle nothing is drawn at all.
  DrawImageEh(nullptr, &Big, S.C(), TRect(0, 0, 10, 10), 0, 0, 0, taLeftJustify, TRect(15, 15, 20, 20), 1.0, true);
  EXPECT_EQ(S.Pixel(2, 2), clWhite);
}

}  // namespace
