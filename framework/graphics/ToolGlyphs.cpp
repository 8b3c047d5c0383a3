/*
 * Paints small button pictures on a canvas from rectangles, polygons, ellipses and lines at fixed
 * coordinates in a 32-pixel square. The drawing routine first puts brush and pen into a known
 * state and floods the square with fuchsia; a switch then paints one picture, mostly through the
 * helpers. These share the canvas state: they set a brush colour and leave it set, and outline
 * with whatever pen is current, so the order of calls decides what covers what. The list filler
 * repeats this on a temporary bitmap per glyph and passes fuchsia as the mask colour.
 */
#include "framework/graphics/ToolGlyphs.h"

#include "framework/graphics/ImgList.h"

namespace {

void Sheet(TCanvas* C, Integer L, Integer T, Integer R, Integer B) {
  C->Brush()->SetColor(clWhite);
  C->Rectangle(L, T, R, B);
}

// X0 is the left edge and X1 the right; Left puts the tip on X0. Triangle(C, true, 8, 22) gives
// (22,6), (8,16), (22,26).
void Triangle(TCanvas* C, bool Left, Integer X0, Integer X1) {
  C->Brush()->SetColor(clNavy);
  const TPoint P[] = {TPoint(Left ? X1 : X0, 6), TPoint(Left ? X0 : X1, 16), TPoint(Left ? X1 : X0, 26)};
  C->Polygon(P, 3);
}

void Bar(TCanvas* C, Integer X) {
  C->Brush()->SetColor(clNavy);
  C->Rectangle(X, 6, X + 4, 27);
}

// The handle starts 3 pixels inside the corner of the lens's box: L = T = 3, D = 18 runs it from
// (18,18) to (29,29). The pen goes back to width 2, the value DrawToolGlyph starts with.
void Magnifier(TCanvas* C, Integer L, Integer T, Integer D) {
  C->Brush()->SetColor(clWhite);
  C->Ellipse(L, T, L + D, T + D);
  C->Pen()->SetWidth(4);
  C->MoveTo(L + D - 3, T + D - 3);
  C->LineTo(L + D + 8, T + D + 8);
  C->Pen()->SetWidth(2);
}

void Arrow(TCanvas* C, Integer X0, Integer Y0, Integer X1, Integer Y1) {
  C->MoveTo(X0, Y0);
  C->LineTo(X1, Y1);
}

}  // namespace

void DrawToolGlyph(TCanvas* C, TToolGlyph Glyph) {
  // Some pictures leave the brush clear, so it must be solid again before the fill when a canvas
  // is reused.
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(clFuchsia);
  C->FillRect(TRect(0, 0, ToolGlyphSize, ToolGlyphSize));
  C->Pen()->SetStyle(psSolid);
  C->Pen()->SetColor(clBlack);
  C->Pen()->SetWidth(2);
  switch (Glyph) {
    case TToolGlyph::Print:  // a printer with its sheet
      Sheet(C, 9, 3, 23, 14);
      C->Brush()->SetColor(clSilver);
      C->Rectangle(3, 13, 29, 25);
      Sheet(C, 8, 21, 24, 30);
      break;
    case TToolGlyph::PrinterSetup:  // a printer with a box of settings
      C->Brush()->SetColor(clSilver);
      C->Rectangle(3, 11, 29, 23);
      Sheet(C, 8, 3, 24, 12);
      C->Brush()->SetColor(clNavy);
      C->Rectangle(18, 19, 30, 31);
      break;
    case TToolGlyph::Magnifier:
      Magnifier(C, 3, 3, 18);
      break;
    case TToolGlyph::PriorPage:
      Triangle(C, true, 8, 22);
      break;
    case TToolGlyph::NextPage:
      Triangle(C, false, 10, 24);
      break;
    case TToolGlyph::FirstPage:
      Bar(C, 5);
      Triangle(C, true, 11, 25);
      break;
    case TToolGlyph::LastPage:
      Triangle(C, false, 7, 21);
      Bar(C, 23);
      break;
    case TToolGlyph::Stop:
      C->Brush()->SetColor(clRed);
      C->Rectangle(6, 6, 26, 26);
      break;
    case TToolGlyph::Close:
      C->Pen()->SetWidth(4);
      Arrow(C, 7, 7, 25, 25);
      Arrow(C, 25, 7, 7, 25);
      break;
    case TToolGlyph::ZoomFit:  // a whole page inside a frame
      Sheet(C, 9, 4, 23, 28);
      C->Pen()->SetColor(clNavy);
      // A filled frame would cover the page drawn just before.
      C->Brush()->SetStyle(bsClear);
      C->Rectangle(3, 2, 29, 30);
      break;
    case TToolGlyph::ZoomWidth:  // a page with an arrow across it
      Sheet(C, 4, 3, 28, 29);
      C->Pen()->SetColor(clNavy);
      Arrow(C, 7, 16, 25, 16);
      Arrow(C, 7, 16, 11, 12);
      Arrow(C, 7, 16, 11, 20);
      Arrow(C, 25, 16, 21, 12);
      Arrow(C, 25, 16, 21, 20);
      break;
    case TToolGlyph::Zoom100: {  // "1:1"
      C->Font()->SetName(QStringLiteral("Arial"));
      C->Font()->SetHeight(-14);
      C->Font()->SetStyle(TFontStyles{fsBold});
      C->Font()->SetColor(clNavy);
      C->Brush()->SetStyle(bsClear);
      const String T = QStringLiteral("1:1");
      C->TextOut((ToolGlyphSize - C->TextWidth(T)) / 2, (ToolGlyphSize - C->TextHeight(T)) / 2, T);
      break;
    }
    case TToolGlyph::GotoPage:  // a page with an arrow pointing at it
      Sheet(C, 13, 3, 29, 29);
      C->Pen()->SetColor(clNavy);
      C->Pen()->SetWidth(3);
      Arrow(C, 2, 16, 19, 16);
      Arrow(C, 19, 16, 13, 10);
      Arrow(C, 19, 16, 13, 22);
      break;
    case TToolGlyph::FindText:  // lines of text under a magnifier
      Sheet(C, 3, 3, 25, 29);
      // The lens comes after the lines because its white fill has to hide their ends.
      for (Integer Y : {8, 13, 18}) Arrow(C, 7, Y, 21, Y);
      Magnifier(C, 11, 11, 12);
      break;
    case TToolGlyph::Save:  // a diskette
      C->Brush()->SetColor(clNavy);
      C->Rectangle(4, 4, 28, 28);
      Sheet(C, 9, 5, 23, 14);
      C->Brush()->SetColor(clSilver);
      C->Rectangle(10, 19, 22, 28);
      break;
    case TToolGlyph::Open: {  // a folder
      C->Brush()->SetColor(clYellow);
      const TPoint P[] = {TPoint(3, 8), TPoint(12, 8), TPoint(15, 11), TPoint(29, 11), TPoint(29, 27), TPoint(3, 27)};
      C->Polygon(P, 6);
      break;
    }
    case TToolGlyph::Copy:  // two sheets
      Sheet(C, 4, 3, 20, 23);
      Sheet(C, 12, 9, 28, 29);
      break;
    // The plain background is masked out completely, which gives an empty picture that still takes
    // up an index.
    case TToolGlyph::Blank:
      break;
  }
}

void AddToolGlyphs(TCustomImageList* Images, std::initializer_list<TToolGlyph> Glyphs) {
  Images->SetWidth(ToolGlyphSize);
  Images->SetHeight(ToolGlyphSize);
  for (TToolGlyph G : Glyphs) {
    // A fresh bitmap per glyph keeps pen, brush and font changes from reaching the next picture.
    TBitmap B;
    B.SetWidth(ToolGlyphSize);
    B.SetHeight(ToolGlyphSize);
    DrawToolGlyph(B.Canvas(), G);
    Images->AddMasked(&B, clFuchsia);
  }
}
