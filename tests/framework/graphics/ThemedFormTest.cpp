// A test form drawn with every canvas operation and every themed element, in the system style and in a
// dark custom style. The pictures go to <temp>/kez-graphics/ for a look; the checks measure geometry and
// colours that must follow the style.
#include <gtest/gtest.h>

#include <QDir>

#include "framework/graphics/GraphUtil.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImgList.h"
#include "framework/graphics/Themes.h"
#include "tests/framework/graphics/GraphicsTestUtil.h"

using namespace graphics_test;

namespace {

// What the drawing hands back to the test: the places to sample in the finished picture, and a
// tally of the themed elements.
struct TFormRects {
  TRect Caption, SelectedCell, CheckedBox, UncheckedBox, Wrapped, WrappedCalc;
  // Raised only when DrawElement returns true, while ElementsTotal rises on each attempt, so one
  // refused element leaves the two unequal.
  int ElementsDrawn = 0;
  int ElementsTotal = 0;
};

// Draws in fixed coordinates for a 640 by 480 canvas, under whichever style is active at the call,
// so the caller must switch styles first. The face fill comes before everything else because it
// would cover earlier drawing.
TFormRects DrawTestForm(TCanvas* C) {
  TFormRects f;
  HDC dc = C->Handle();
  TCustomStyleServices* s = StyleServices();
  C->Brush()->SetColor(clBtnFace);
  C->FillRect(TRect(0, 0, 640, 480));
  C->Font()->SetName(QStringLiteral("Tahoma"));
  C->Font()->SetHeight(-11);
  C->Font()->SetColor(clBtnText);

  // Caption bar with its close button and the caption text.
  f.Caption = TRect(0, 0, 640, 24);
  // Counts the attempt before drawing, so a refusal shows up in the tally instead of stopping the
  // form halfway.
  auto element = [&](const TThemedElementDetails& D, const TRect& R) {
    ++f.ElementsTotal;
    f.ElementsDrawn += s->DrawElement(dc, D, R) ? 1 : 0;
  };
  element(s->GetElementDetails(twSmallCaptionActive), f.Caption);
  element(s->GetElementDetails(twSmallCloseButtonNormal), TRect(614, 2, 636, 22));
  // The text box ends at x = 600, short of the close button that starts at 614.
  TRect cap(8, 0, 600, 24);
  s->DrawText(dc, s->GetElementDetails(twSmallCaptionActive), QStringLiteral("Склад — приёмка"), cap,
              TTextFormat{tfSingleLine, tfVerticalCenter, tfLeft});

  // A grid: header sections, fixed cells of the three fill styles, data cells and a selected cell.
  const TThemedHeader headers[] = {thHeaderItemNormal, thHeaderItemHot, thHeaderItemPressed};
  const char* titles[] = {"Марка", "Кол-во", "Сумма"};
  // Sections are 90 pixels wide and share their edges: i = 1 gives x from 100 to 190, exactly
  // where section 0 ends.
  for (int i = 0; i < 3; ++i) {
    TRect r(10 + i * 90, 34, 100 + i * 90, 54);
    element(s->GetElementDetails(headers[i]), r);
    s->DrawText(dc, s->GetElementDetails(headers[i]), QString::fromUtf8(titles[i]), r,
                TTextFormat{tfSingleLine, tfVerticalCenter, tfCenter});
  }
  // Lies in the top right corner of the first header section, which spans x 10 to 100, and is
  // drawn after it so that the section does not cover it.
  element(s->GetElementDetails(thHeaderSortArrowSortedUp), TRect(88, 34, 98, 40));
  const TThemedGrid fixed[] = {tgFixedCellNormal, tgClassicFixedCellNormal,  tgGradientFixedCellNormal,
                               tgFixedCellHot,    tgClassicFixedCellPressed, tgGradientFixedCellHot};
  // Six cells in two rows of three: i % 3 is the column and i / 3 the row. For i = 4 both are 1,
  // which gives the rectangle (100, 74, 190, 94).
  for (int i = 0; i < 6; ++i)
    element(s->GetElementDetails(fixed[i]),
            TRect(10 + (i % 3) * 90, 54 + (i / 3) * 20, 100 + (i % 3) * 90, 74 + (i / 3) * 20));
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) {
      // Data rows start at y = 94, where the second row of fixed cells ends.
      TRect r(10 + col * 90, 94 + row * 20, 100 + col * 90, 114 + row * 20);
      // Only the middle cell is selected. Its rectangle is (100, 114, 190, 134) and its text is
      // "2,2", as the labels count from 1.
      const bool sel = row == 1 && col == 1;
      const auto d = s->GetElementDetails(sel ? tgCellSelected : tgCellNormal);
      element(d, r);
      if (sel) f.SelectedCell = r;
      // The text gets a copy narrowed by 3 pixels on each side; the cell itself keeps its full
      // rectangle.
      TRect t = r;
      t.Inflate(-3, 0);
      s->DrawText(dc, d, QStringLiteral("%1,%2").arg(row + 1).arg(col + 1), t,
                  TTextFormat{tfSingleLine, tfVerticalCenter, tfRight});
    }

  // Buttons, check boxes and radio buttons in their states.
  const TThemedButton buttons[] = {tbPushButtonNormal, tbPushButtonHot, tbPushButtonPressed, tbPushButtonDisabled,
                                   tbPushButtonDefaulted};
  for (int i = 0; i < 5; ++i) {
    // Three buttons to a row, 100 pixels wide at a step of 110: i = 4 falls in the second column
    // of the second row, at (410, 64, 510, 88).
    TRect r(300 + (i % 3) * 110, 34 + (i / 3) * 30, 400 + (i % 3) * 110, 58 + (i / 3) * 30);
    element(s->GetElementDetails(buttons[i]), r);
    s->DrawText(dc, s->GetElementDetails(buttons[i]), QStringLiteral("&Вход"), r,
                TTextFormat{tfSingleLine, tfVerticalCenter, tfCenter});
  }
  const TThemedButton checks[] = {tbCheckBoxUncheckedNormal, tbCheckBoxCheckedNormal,       tbCheckBoxMixedNormal,
                                  tbCheckBoxCheckedDisabled, tbRadioButtonUncheckedNormal,  tbRadioButtonCheckedNormal,
                                  tbRadioButtonCheckedHot,   tbRadioButtonUncheckedDisabled};
  for (int i = 0; i < 8; ++i) {
    // Boxes of 13 by 13 pixels at a step of 22; the test cuts out pieces of the same size, so the
    // two must change together.
    TRect r(300 + i * 22, 100, 313 + i * 22, 113);
    element(s->GetElementDetails(checks[i]), r);
    // Found by state and not by index, so the table can be reordered without breaking the
    // comparison in the test.
    if (checks[i] == tbCheckBoxCheckedNormal) f.CheckedBox = r;
    if (checks[i] == tbCheckBoxUncheckedNormal) f.UncheckedBox = r;
  }
  // Drawn after the boxes it surrounds: a group box that filled its inside would hide them, and
  // the checked and unchecked pieces would come out equal.
  element(s->GetElementDetails(tbGroupBoxNormal), TRect(296, 94, 480, 120));

  // Scroll-bar parts, drop-down button, edit frame, tree glyphs, list selection, tool-tip close.
  const TThemedScrollBar bars[] = {tsArrowBtnUpNormal,      tsArrowBtnDownHot,    tsArrowBtnLeftPressed,
                                   tsArrowBtnRightDisabled, tsThumbBtnVertNormal, tsThumbBtnHorzHot,
                                   tsUpperTrackVertNormal,  tsSizeBoxRightAlign};
  for (int i = 0; i < 8; ++i) element(s->GetElementDetails(bars[i]), TRect(300 + i * 20, 130, 317 + i * 20, 147));
  element(s->GetElementDetails(tcDropDownButtonNormal), TRect(470, 130, 487, 147));
  element(s->GetElementDetails(teEditTextNormal), TRect(490, 130, 630, 150));
  element(s->GetElementDetails(ttGlyphClosed), TRect(300, 156, 316, 172));
  element(s->GetElementDetails(ttGlyphOpened), TRect(320, 156, 336, 172));
  element(s->GetElementDetails(tlGroupHeaderCloseSelected), TRect(340, 156, 460, 172));
  element(s->GetElementDetails(tlGroupHeaderCloseSelectedNotFocused), TRect(470, 156, 590, 172));
  element(s->GetElementDetails(tttCloseHot), TRect(600, 156, 616, 172));
  element(s->GetElementDetails(tsSizeBoxTopLeftAlign), TRect(620, 156, 637, 173));

  // Classic drawing: edges, frame controls, focus rectangle.
  const UINT edges[] = {EDGE_RAISED, EDGE_SUNKEN, EDGE_ETCHED, EDGE_BUMP};
  for (int i = 0; i < 4; ++i) {
    TRect r(10 + i * 50, 170, 55 + i * 50, 200);
    // BF_MIDDLE fills the inside as well as drawing the four sides that BF_RECT asks for.
    DrawEdge(dc, &r, edges[i], BF_RECT | BF_MIDDLE);
  }
  // Type picks the family of control and State the variant within it; a DFCS_ value has meaning
  // only together with its own DFC_ type.
  struct Frame {
    UINT Type, State;
  };
  const Frame frames[] = {{DFC_BUTTON, DFCS_BUTTONPUSH},
                          {DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED},
                          {DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED},
                          {DFC_BUTTON, DFCS_BUTTONRADIO | DFCS_CHECKED},
                          {DFC_SCROLL, DFCS_SCROLLDOWN},
                          {DFC_SCROLL, DFCS_SCROLLSIZEGRIP},
                          {DFC_CAPTION, DFCS_CAPTIONCLOSE},
                          {DFC_CAPTION, DFCS_CAPTIONMAX},
                          {DFC_MENU, DFCS_MENUCHECK}};
  for (int i = 0; i < 9; ++i) {
    TRect r(220 + i * 24, 176, 240 + i * 24, 196);
    DrawFrameControl(dc, &r, frames[i].Type, frames[i].State);
  }
  C->DrawFocusRect(TRect(440, 176, 630, 198));

  // Shapes with pens and brushes.
  C->Pen()->SetColor(clWindowText);
  C->Brush()->SetColor(clWindow);
  C->Rectangle(10, 210, 70, 250);
  C->RoundRect(80, 210, 140, 250, 12, 12);
  C->Brush()->SetColor(clHighlight);
  C->Ellipse(150, 210, 210, 250);
  // The first four numbers bound the ellipse, the last four give two points that set the
  // directions from its centre (245, 230): right, then up. Chord and Arc below take their
  // arguments the same way.
  C->Pie(220, 210, 270, 250, 270, 230, 245, 210);
  C->Chord(280, 210, 330, 250, 330, 230, 280, 230);
  C->Arc(340, 210, 390, 250, 390, 230, 340, 230);
  C->Brush()->SetStyle(bsDiagCross);
  C->Brush()->SetColor(clGrayText);
  C->Polygon({TPoint(400, 250), TPoint(430, 210), TPoint(460, 250)});
  C->Brush()->SetStyle(bsSolid);
  const TPenStyle styles[] = {psSolid, psDash, psDot, psDashDot, psDashDotDot};
  // The dashed lines come before the width goes up to 3, and the pen is solid again by then: plain
  // GDI pens show dashes only at a width of one pixel.
  for (int i = 0; i < 5; ++i) {
    C->Pen()->SetStyle(styles[i]);
    C->MoveTo(470, 212 + i * 8);
    C->LineTo(630, 212 + i * 8);
  }
  C->Pen()->SetStyle(psSolid);
  C->Pen()->SetWidth(3);
  C->Polyline({TPoint(10, 300), TPoint(40, 262), TPoint(70, 300)});
  const TPoint bez[] = {TPoint(80, 300), TPoint(100, 250), TPoint(140, 320), TPoint(160, 262)};
  // Four points make one curve: start, two control points, end. Each further curve would need
  // three more points.
  C->PolyBezier(bez, 4);
  C->Pen()->SetWidth(1);
  GradientFillCanvas(C, clWindow, clHighlight, TRect(170, 262, 330, 300), gdHorizontal);

  // Text: wrapped into a box (with its measured rectangle framed), rotated, clipped with ellipsis.
  f.Wrapped = TRect(340, 262, 500, 380);
  // DT_CALCRECT draws nothing: it takes the width as the wrapping limit and overwrites the
  // rectangle with the measured size. Working on a copy keeps the original 160-pixel box in
  // Wrapped for the test to compare with.
  f.WrappedCalc = f.Wrapped;
  const String text = QStringLiteral("Приёмка товара на склад с проверкой количества и качества, &Ctrl+S — сохранить");
  C->Brush()->SetStyle(bsClear);
  DrawText(dc, text, -1, &f.WrappedCalc, DT_WORDBREAK | DT_CALCRECT);
  DrawText(dc, text, -1, &f.Wrapped, DT_WORDBREAK);
  // FrameRect outlines with the brush and not with the pen, so the brush has to be solid and
  // coloured here; it is cleared again for the text that follows.
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(clHighlight);
  C->FrameRect(f.WrappedCalc);
  TRect ell(510, 262, 630, 282);
  C->Brush()->SetStyle(bsClear);
  // The path is too long to be left to chance in 120 pixels: DT_PATH_ELLIPSIS replaces its middle
  // and keeps as much as it can of the part after the last backslash.
  DrawText(dc, QStringLiteral("C:\\Отчёты\\2024\\Сводная ведомость.xlsx"), -1, &ell, DT_PATH_ELLIPSIS | DT_SINGLELINE);
  // The orientation is in tenths of a degree, so 900 is a quarter turn. It has to go back to 0
  // afterwards, or the lines below would be turned as well.
  C->Font()->SetOrientation(900);
  C->TextOut(620, 380, QStringLiteral("Повёрнутый"));
  C->Font()->SetOrientation(0);
  C->Font()->SetStyle(TFontStyles{fsBold, fsUnderline});
  C->TextOut(10, 310, QStringLiteral("Полужирный подчёркнутый"));
  C->Font()->SetStyle(TFontStyles{fsItalic, fsStrikeOut});
  C->TextOut(10, 328, QStringLiteral("Курсив зачёркнутый"));
  C->Font()->SetStyle(TFontStyles());
  C->Brush()->SetStyle(bsSolid);

  // Pictures: a bitmap drawn, stretched and copied; image-list images in their styles.
  TBitmap pic;
  pic.SetPixelFormat(pf24bit);
  pic.SetSize(16, 16);
  pic.Canvas()->Brush()->SetColor(clYellow);
  pic.Canvas()->FillRect(TRect(0, 0, 16, 16));
  pic.Canvas()->Brush()->SetColor(clRed);
  pic.Canvas()->Ellipse(2, 2, 14, 14);
  C->Draw(10, 350, &pic);
  // The 16 by 16 picture is stretched to 48 by 32, three times as wide but twice as high, so the
  // disc becomes a flat ellipse.
  C->StretchDraw(TRect(30, 350, 78, 382), &pic);
  TImageList list(16, 16);
  // Yellow is the mask colour: the ground around the red disc becomes transparent in the list's
  // images. The picture's size matches the 16 by 16 given to the list.
  list.AddMasked(&pic, clYellow);
  list.Draw(C, 90, 350, 0);
  list.Draw(C, 110, 350, 0, dsSelected, itImage);
  list.Draw(C, 130, 350, 0, dsFocus, itImage);
  list.Draw(C, 150, 350, 0, false);
  // The canvas is its own source: the picture drawn at (10, 350) is copied at double size, so this
  // has to follow that Draw. The two areas do not overlap.
  C->CopyRect(TRect(170, 350, 202, 382), C, TRect(10, 350, 26, 366));
  return f;
}

}  // namespace

// Each pass activates a style, draws the form on a fresh bitmap, saves it and checks it while that
// style is still active. The two pictures are compared once both passes are done.
TEST(ThemedForm, DrawnInTwoStylesTheColoursFollowTheStyle) {
  const QString outDir = QDir::temp().filePath(QStringLiteral("kez-graphics"));
  // No check reads the saved files, and the results of mkpath and save are not tested, so the
  // pictures serve the eye alone.
  QDir().mkpath(outDir);
  QImage pictures[2];
  const char* styles[] = {"Windows", "Onyx Blue"};
  for (int i = 0; i < 2; ++i) {
    // Adds the style's name to a failure message from this pass.
    SCOPED_TRACE(styles[i]);
    ASSERT_TRUE(TStyleManager::TrySetStyle(QString::fromLatin1(styles[i]), false));
    TBitmap form;
    form.SetPixelFormat(pf24bit);
    form.SetSize(640, 480);
    const TFormRects f = DrawTestForm(form.Canvas());
    // A deep copy, because the bitmap goes away at the end of the pass while the pictures are
    // compared after the loop.
    pictures[i] = form.Image().copy();
    // Spaces are dropped from the style's name, so "Onyx Blue" is saved as form-OnyxBlue.png.
    pictures[i].save(
        QDir(outDir).filePath(QStringLiteral("form-%1.png").arg(QString::fromLatin1(styles[i]).remove(' '))));

    EXPECT_EQ(f.ElementsDrawn, f.ElementsTotal);
    // ColorToRGB answers for the active style, so these comparisons must stay inside the pass. The
    // point (635, 470) lies below and to the right of all that is drawn after the first fill.
    TCanvas* c = form.Canvas();
    // The form's face, the caption, the selection: the style's own colours.
    EXPECT_EQ(c->Pixels(635, 470), ColorToRGB(clBtnFace));
    // Between the caption text, which starts at x = 8, and the close button at 614, so the bar's
    // own colour is sampled.
    EXPECT_EQ(c->Pixels(300, 4), ColorToRGB(clActiveCaption));
    // Near the top left corner of the cell; its text is aligned to the right and stays clear of
    // this point.
    EXPECT_EQ(c->Pixels(f.SelectedCell.Left + 4, f.SelectedCell.Top + 3), ColorToRGB(clHighlight));
    // A checked box differs from an unchecked one.
    const QImage img = form.Image();
    const QImage checked = img.copy(f.CheckedBox.Left, f.CheckedBox.Top, 13, 13);
    const QImage unchecked = img.copy(f.UncheckedBox.Left, f.UncheckedBox.Top, 13, 13);
    EXPECT_NE(checked, unchecked);
    // The wrapped text lies within its measured rectangle.
    EXPECT_LE(f.WrappedCalc.Right, f.Wrapped.Right);
    // More than two line heights means that the text really wrapped, on to a third line at least.
    EXPECT_GT(f.WrappedCalc.Height(), 2 * c->TextHeight(QStringLiteral("Щ")));
  }
  EXPECT_NE(pictures[0], pictures[1]);
  // The active style is shared by the whole program, so the tests that run later in this process
  // would otherwise start in the dark one.
  TStyleManager::TrySetStyle(QStringLiteral("Windows"), false);
}
