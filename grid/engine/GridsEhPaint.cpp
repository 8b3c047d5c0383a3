// Painting of the grid engine: the areas of the two axes, cell states, grid lines, empty space and the
// invalidation helpers. Only cells inside the canvas clip are drawn and every walk stops at its area's edge.
#include <algorithm>

#include "framework/graphics/Themes.h"
#include "framework/rtl/ScopeGuard.h"
#include "grid/engine/GridsEh.h"

namespace {
// Resolves a system colour through the active style. Grid lines and cell content pass their
// colours through here; empty space uses FInternalColor instead, which UpdateInternalColors has
// already resolved.
TColor PaintStyleColor(TColor C) { return StyleServices()->GetSystemColor(C); }
}  // namespace

// States accumulate. The current cell gets gdSelected even when Sel does not contain it, and
// gdRowSelected looks at the row alone, so under row selection the fixed cells of the current row
// carry it too.
TGridDrawState TCustomGridEh::CellDrawState(Integer ACol, Integer ARow, bool Fixed, const TGridRect& Sel) {
  TGridDrawState st;
  if (Fixed) st << gdFixed;
  if (ACol == FCurCell.X && ARow == FCurCell.Y) {
    st << gdCurrent << gdSelected;
    if (FPaintFocused) st << gdFocused;
  }
  if (ACol == FHotTrackCell.X && ARow == FHotTrackCell.Y) st << gdHotTrack;
  if (FOptions.Contains(goRowSelectEh) && ARow == FCurCell.Y) st << gdRowSelected;
  if (PointInGridRectEh(ACol, ARow, Sel)) st << gdSelected;
  return st;
}

// Walks the cells row by row from Start. ColLimit and RowLimit are pixel edges, ColBound and
// RowBound are exclusive cell indexes, and whichever is reached first ends the walk. Start may lie
// before the area when its first cell is partly scrolled out; Clip then cuts off the hidden part.
void TCustomGridEh::PaintCellArea(const TRect* Clip, Integer FirstCol, Integer FirstRow, Integer ColLimit,
                                  Integer RowLimit, Integer ColBound, Integer RowBound, TPoint Start, bool Fixed) {
  TCanvas* c = Canvas();
  HRGN saved = nullptr;
  bool clipped = false;
  if (Clip) {
    TRect r = *Clip;
    // Clip arrives in unmirrored grid coordinates, so on a mirrored canvas the horizontal axis
    // converts its edges before it becomes a clip region.
    if (FCanvasRightToLeftReflected) FHorzAxis->SwapRightToLeftPoses(r.Left, r.Right);
    saved = SelectClipRectEh(c, r);
    clipped = true;
  }
  auto Restore = ScopeGuard([&] {
    if (clipped) RestoreClipRegionEh(c, saved);
  });
  Integer top = Start.Y;
  for (Integer row = FirstRow; top < RowLimit && row < RowBound; ++row) {
    const Integer h = FVertAxis->CelLens(row);
    Integer left = Start.X;
    for (Integer col = FirstCol; left < ColLimit && col < ColBound; ++col) {
      const Integer w = FHorzAxis->CelLens(col);
      const TRect rect(left, top, left + w, top + h);
      // The position advances before the two skips below. If a skipped column left it unchanged,
      // the cells after it would be drawn too far left.
      left += w;
      if (w == 0) continue;
      if (!RectVisible(c, &rect)) continue;
      DrawCell(col, row, rect, CellDrawState(col, row, Fixed, FPaintSelection));
    }
    top += h;
  }
}

void TCustomGridEh::WMPaint(TWMPaint& Message) {
  if (PaintLocked()) return;
  // This handler only ever switches the flag on, so once buffering was requested, later paints
  // stay buffered.
  if (UseBufferedPaint() || DoubleBuffered()) FBufferedPaint = true;
  // A message that brings its own DC already names the surface to draw on, so it takes the
  // ordinary path and gets no buffer.
  if (!FBufferedPaint || Message.DC()) {
    TCustomControlEh::Dispatch(&Message);
    return;
  }
  PAINTSTRUCT PS;
  HDC DC = BeginPaint(Handle(), &PS);
  if (!DC) return;
  // From here on EndPaint runs on every exit, including the early return for an empty client area.
  auto End = ScopeGuard([&] { EndPaint(Handle(), &PS); });
  // The frame lies outside the client area, so it is drawn straight onto the window.
  SaveDC(DC);
  SelectClipRgn(DC, nullptr);
  SetViewportOrgEx(DC, 0, 0, nullptr);
  Perform(WM_NCPAINT, WPARAM(DC), 0);
  // Brings back the paint clip and origin changed above. The final BitBlt needs that clip to touch
  // only the invalid part of the window.
  RestoreDC(DC, -1);
  const Integer W = ClientWidth(), H = ClientHeight();
  if (W <= 0 || H <= 0) return;
  // The whole frame is put together off screen and then copied in one piece, so nothing flickers.
  TBitmap Buffer;
  Buffer.SetSize(W, H);
  TCanvas* Mem = Buffer.Canvas();
  // The erase comes before the clip is set, so the whole bitmap gets a background, not just the
  // invalid part.
  Perform(WM_ERASEBKGND, WPARAM(Mem), LPARAM(Mem));
  HRGN Clip = CreateRectRgnIndirect(PS.rcPaint);
  // SelectClipRgn copies the region, so the handle can be deleted at once. The clip also lets
  // PaintCellArea skip cells outside the invalid rectangle.
  SelectClipRgn(Mem, Clip);
  DeleteObject(Clip);
  PaintWindow(Mem);
  PaintControls(Mem, nullptr);
  BitBlt(DC, 0, 0, W, H, Mem, 0, 0, SRCCOPY);
}

void TCustomGridEh::Paint() {
  if (PaintLocked()) return;
  const bool rtl = UseRightToLeftAlignment();
  // The rest of the method computes as if the layout ran from left to right; the mirrored mapping
  // alone moves the output. The guard below undoes it on exit.
  if (rtl) SetCanvasRightToLeftReflected(Canvas(), true);
  auto Unmirror = ScopeGuard([&] {
    if (rtl) SetCanvasRightToLeftReflected(Canvas(), false);
  });
  // Selection and focus are read once per pass, so CellDrawState gives every cell an answer based
  // on the same state.
  FPaintSelection = Selection();
  FPaintFocused = FFocused || ContainsFocus();
  // Has to come before the axis values are copied into locals below, or the areas would be laid
  // out from outdated positions.
  if (!AxesRolPositionsActual()) UpdateAxesRolPositions();
  UpdateInternalColors();
  if (BackgroundDataShowing()) FBackgroundData->PaintBackgroundData();
  DrawOutBoundaryData();

  TGridAxisDataEh* H = FHorzAxis;
  TGridAxisDataEh* V = FVertAxis;
  const Integer hFB = H->FixedBoundary(), vFB = V->FixedBoundary();
  const Integer hCS = H->ContraStart(), vCS = V->ContraStart();
  const Integer hGS = H->FGridClientStart, vGS = V->FGridClientStart;
  const Integer hGE = H->FGridClientStop, vGE = V->FGridClientStop;
  // Where the first visible scrolling cell starts, including its hidden part: with a fixed
  // boundary of 50 and 7 pixels of that cell scrolled out it is 43. The clip at 50 then hides
  // those 7 pixels.
  const Integer hRoll = hFB - H->RolStartVisCelOfst(), vRoll = vFB - V->RolStartVisCelOfst();
  const Integer firstCol = FixedColCount() + H->RolStartVisCel(), firstRow = FixedRowCount() + V->RolStartVisCel();
  const Integer nc = ColCount(), nr = RowCount();

  // The fixed corner does not scroll and starts exactly at the client start, so it needs no clip.
  // The three areas after it each scroll on at least one axis and are clipped.
  PaintCellArea(nullptr, 0, 0, hFB, vFB, nc, nr, TPoint(hGS, vGS), true);
  TRect clip(hFB, 0, hCS, vCS);
  PaintCellArea(&clip, firstCol, 0, hCS, vFB, nc, nr, TPoint(hRoll, vGS), true);
  clip = TRect(0, vFB, hCS, vCS);
  PaintCellArea(&clip, 0, firstRow, hFB, vCS, nc, nr, TPoint(hGS, vRoll), true);
  clip = TRect(hFB, vFB, hCS, vCS);
  // The only area painted without gdFixed; fixed and contra cells all receive it.
  PaintCellArea(&clip, firstCol, firstRow, hCS, vCS, nc, nr, TPoint(hRoll, vRoll), false);

  // Draws one cell's piece of the line in front of the contra area. Its look comes from the left
  // side of the first contra column or the top side of the first contra row, so each piece can
  // have its own colour or be hidden.
  auto boundarySeg = [&](bool Vert, Integer Pos, Integer From, Integer To, Integer Index) {
    bool ext = true, vis = false;
    TColor color = clBlack;
    if (Vert)
      GetCellLineParams(nc, Index, ext, color, vis, cbtLeftEh);
    else
      GetCellLineParams(Index, nr, ext, color, vis, cbtTopEh);
    if (!vis) return;
    Canvas()->Pen()->SetColor(PaintStyleColor(color));
    TPoint pts[2] = {Vert ? TPoint(Pos, From) : TPoint(From, Pos), Vert ? TPoint(Pos, To) : TPoint(To, Pos)};
    DrawPolyline(Canvas(), pts, 1);
  };
  const bool vLine = FOptions.Contains(goContraVertBoundaryLineEh);
  const bool hLine = FOptions.Contains(goContraHorzBoundaryLineEh);
  if (ContraColCount() > 0) {
    // The boundary line takes one pixel, so the contra cells start one pixel later. The shift
    // depends on the option alone, not on whether a particular piece is visible.
    const Integer cx = hCS + (vLine ? 1 : 0);
    if (vLine) {
      Integer y = vGS;
      for (Integer r = 0; r < FixedRowCount() && y < vFB; ++r) {
        boundarySeg(true, hCS, y, y + RowHeights(r), r);
        y += RowHeights(r);
      }
    }
    PaintCellArea(nullptr, nc, 0, hGE, vFB, FullColCount(), nr, TPoint(cx, vGS), true);
    clip = TRect(hCS, vFB, hGE, vCS);
    if (vLine) {
      // The first piece may begin above the fixed boundary because vRoll includes the hidden part
      // of the row; without the clip it would run into the fixed rows.
      HRGN saved = SelectClipRectEh(Canvas(), clip);
      Integer y = vRoll;
      for (Integer r = firstRow; r < nr && y < vCS; ++r) {
        boundarySeg(true, hCS, y, y + RowHeights(r), r);
        y += RowHeights(r);
      }
      RestoreClipRegionEh(Canvas(), saved);
    }
    PaintCellArea(&clip, nc, firstRow, hGE, vCS, FullColCount(), nr, TPoint(cx, vRoll), true);
  }
  if (ContraRowCount() > 0) {
    const Integer cy = vCS + (hLine ? 1 : 0);
    if (hLine) {
      Integer x = hGS;
      for (Integer col = 0; col < FixedColCount() && x < hFB; ++col) {
        boundarySeg(false, vCS, x, x + ColWidths(col), col);
        x += ColWidths(col);
      }
    }
    PaintCellArea(nullptr, 0, nr, hFB, vGE, nc, FullRowCount(), TPoint(hGS, cy), true);
    clip = TRect(hFB, vCS, hCS, vGE);
    if (hLine) {
      HRGN saved = SelectClipRectEh(Canvas(), clip);
      Integer x = hRoll;
      for (Integer col = firstCol; col < nc && x < hCS; ++col) {
        boundarySeg(false, vCS, x, x + ColWidths(col), col);
        x += ColWidths(col);
      }
      RestoreClipRegionEh(Canvas(), saved);
    }
    PaintCellArea(&clip, firstCol, nr, hCS, vGE, nc, FullRowCount(), TPoint(hRoll, cy), true);
  }
  if (ContraColCount() > 0 && ContraRowCount() > 0) {
    const Integer cx = hCS + (vLine ? 1 : 0), cy = vCS + (hLine ? 1 : 0);
    if (vLine) {
      Integer y = cy;
      for (Integer r = nr; r < FullRowCount(); ++r) {
        boundarySeg(true, hCS, y, y + RowHeights(r), r);
        y += RowHeights(r);
      }
    }
    if (hLine) {
      Integer x = cx;
      for (Integer col = nc; col < FullColCount(); ++col) {
        boundarySeg(false, vCS, x, x + ColWidths(col), col);
        x += ColWidths(col);
      }
    }
    if (vLine && hLine) {
      // The pieces around this point start one pixel past it on both axes, so the crossing of the
      // two boundary lines is filled in separately.
      Canvas()->Pen()->SetColor(PaintStyleColor(FGridLineColors->GetDarkColor()));
      TPoint pts[2] = {TPoint(hCS, vCS), TPoint(hCS + 1, vCS)};
      DrawPolyline(Canvas(), pts, 1);
    }
    PaintCellArea(nullptr, nc, nr, hGE, vGE, FullColCount(), FullRowCount(), TPoint(cx, cy), true);
  }

  // Empty space right of the columns and below the rows.
  const Integer hEnd = H->RolInClientBoundary(), vEnd = V->RolInClientBoundary();
  // The columns end before the contra area. The gap is filled row by row, so FillEmptyArea learns
  // which row it continues; -1 stands for the missing column.
  if (hEnd < hCS) {
    Integer y = vGS;
    for (Integer r = 0; r < FixedRowCount(); ++r) {
      FillEmptyArea(-1, r, TRect(hEnd, y, hCS, y + RowHeights(r)));
      y += RowHeights(r);
    }
    y = vRoll;
    for (Integer r = firstRow; r < nr && y < vCS; ++r) {
      // The first and last rows are trimmed by hand because no clip is set here. With vFB 40,
      // vRoll 33 and a height of 20, the strip runs from 40 to 53.
      FillEmptyArea(-1, r, TRect(hEnd, std::max(y, vFB), hCS, std::min(y + RowHeights(r), vCS)));
      y += RowHeights(r);
    }
    if (vEnd < vCS) FillEmptyArea(-1, -1, TRect(hEnd, vEnd, hCS, vCS));
    y = vCS;
    for (Integer r = nr; r < FullRowCount(); ++r) {
      // The first contra row is one pixel taller here, to cover the pixel its boundary line takes
      // in front of it.
      const Integer hh = RowHeights(r) + (r == nr && hLine ? 1 : 0);
      FillEmptyArea(-1, r, TRect(hEnd, y, hCS, y + hh));
      y += hh;
    }
  }
  // The same for rows that end early, now column by column with -1 as the row. The corner where
  // both gaps meet was filled above.
  if (vEnd < vCS) {
    Integer x = hGS;
    for (Integer col = 0; col < FixedColCount(); ++col) {
      FillEmptyArea(col, -1, TRect(x, vEnd, x + ColWidths(col), vCS));
      x += ColWidths(col);
    }
    x = hRoll;
    for (Integer col = firstCol; col < nc && x < hCS; ++col) {
      FillEmptyArea(col, -1, TRect(std::max(x, hFB), vEnd, std::min(x + ColWidths(col), hCS), vCS));
      x += ColWidths(col);
    }
    x = hCS;
    for (Integer col = nc; col < FullColCount(); ++col) {
      const Integer ww = ColWidths(col) + (col == nc && vLine ? 1 : 0);
      FillEmptyArea(col, -1, TRect(x, vEnd, x + ww, vCS));
      x += ww;
    }
  }
  // Comes last so that the cells do not paint over the sizing line.
  if (FGridState == gsRowSizingEh || FGridState == gsColSizingEh) DrawSizingLine();
}

// The lines go first because they shrink r; the content then fills exactly what they left over.
void TCustomGridEh::DrawCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState State) {
  TRect r = ARect;
  DrawCellGridLines(ACol, ARow, r, State, TSet<TGridCellBorderTypeEh, 8>{cbtBottomEh, cbtRightEh});
  DrawCellContent(ACol, ARow, r, State);
}

// Decides visibility and colour of one side of a cell. Visibility follows the fixed or the
// ordinary line options, and a cell counts as fixed when either its column or its row is.
void TCustomGridEh::GetCellLineParams(Integer ACol, Integer ARow, bool& ExtendToCorner, TColor& Color, bool& Visible,
                                      TGridCellBorderTypeEh LineSide) {
  const bool fixed = ACol < FixedColCount() || ARow < FixedRowCount();
  if (LineSide == cbtLeftEh || LineSide == cbtRightEh)
    Visible = FOptions.Contains(fixed ? goFixedVertLineEh : goVertLineEh);
  else
    Visible = FOptions.Contains(fixed ? goFixedHorzLineEh : goHorzLineEh);
  ExtendToCorner = true;
  const TColor dark = FGridLineColors->GetDarkColor();
  Color = dark;
  // Frozen cells belong to the fixed counts but are coloured like data, with bright lines. The
  // edges towards the scrolling cells and the contra area turn dark again, so they stand out as
  // borders.
  if (ACol >= FixedColCount() - FrozenColCount() && ARow >= FixedRowCount() - FrozenRowCount()) {
    Color = FGridLineColors->GetBrightColor();
    if (LineSide == cbtRightEh && ACol == FixedColCount() - 1) Color = dark;
    if (LineSide == cbtBottomEh && ARow == FixedRowCount() - 1) Color = dark;
    if (LineSide == cbtLeftEh && ACol == ColCount()) Color = dark;
    if (LineSide == cbtTopEh && ARow == RowCount()) Color = dark;
  }
}

bool TCustomGridEh::IsCellLineVisible(Integer ACol, Integer ARow, TGridCellBorderTypeEh LineSide) {
  bool ext = true, vis = false;
  TColor c = clBlack;
  GetCellLineParams(ACol, ARow, ext, c, vis, LineSide);
  return vis;
}

// Draws the right and bottom lines inside the cell's rectangle and takes their pixels off ARect. A
// hidden line takes nothing, so the content then reaches the cell's edge.
void TCustomGridEh::DrawCellGridLines(Integer ACol, Integer ARow, TRect& ARect, TGridDrawState State,
                                      const TSet<TGridCellBorderTypeEh, 8>& Sides) {
  (void)State;
  bool rExt = false, bExt = false, rVis = false, bVis = false;
  TColor rColor = clBlack, bColor = clBlack;
  if (Sides.Contains(cbtRightEh)) GetCellLineParams(ACol, ARow, rExt, rColor, rVis, cbtRightEh);
  if (Sides.Contains(cbtBottomEh)) GetCellLineParams(ACol, ARow, bExt, bColor, bVis, cbtBottomEh);
  // The corner pixel goes to the darker line.
  bool rCorner = rExt, bCorner = bExt;
  if (rVis && bVis && rExt && bExt && rColor != bColor) {
    if (ColorLuminanceEh(PaintStyleColor(rColor)) < ColorLuminanceEh(PaintStyleColor(bColor)))
      bCorner = false;
    else
      rCorner = false;
  } else if (rVis && bVis) {
    // With equal colours the right line takes the corner and the bottom line stops before it.
    bCorner = false;
  }
  TCanvas* c = Canvas();
  if (rVis) {
    c->Pen()->SetColor(PaintStyleColor(rColor));
    // Polyline leaves out its last point. For a cell from 0 to 20 in height, an end at 19 paints
    // rows 0 to 18, and the extra 1 adds the corner at row 19.
    TPoint pts[2] = {TPoint(ARect.Right - 1, ARect.Top), TPoint(ARect.Right - 1, ARect.Bottom - 1 + (rCorner ? 1 : 0))};
    DrawPolyline(c, pts, 1);
  }
  if (bVis) {
    c->Pen()->SetColor(PaintStyleColor(bColor));
    TPoint pts[2] = {TPoint(ARect.Left, ARect.Bottom - 1), TPoint(ARect.Right - 1 + (bCorner ? 1 : 0), ARect.Bottom - 1)};
    DrawPolyline(c, pts, 1);
  }
  if (rVis) ARect.Right -= 1;
  if (bVis) ARect.Bottom -= 1;
}

// Basic content: a filled background and the cell's column and row number as text. Frozen cells
// get the data background, and selected cells turn grey when the grid is not the active control.
void TCustomGridEh::DrawCellContent(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState State) {
  TCanvas* c = Canvas();
  c->Font()->SetColor(PaintStyleColor(clWindowText));
  const bool data = ACol >= FixedColCount() - FrozenColCount() && ARow >= FixedRowCount() - FrozenRowCount();
  c->Brush()->SetColor(PaintStyleColor(data ? clWindow : clMoneyGreen));
  if (State.Contains(gdSelected)) {
    c->Font()->SetColor(PaintStyleColor(clHighlightText));
    c->Brush()->SetColor(PaintStyleColor(IsActiveControl() ? clHighlight : clBtnShadow));
  }
  c->FillRect(ARect);
  c->TextRect(ARect, ARect.Left + 2, ARect.Top + 2, IntToStr(ACol) + ":" + IntToStr(ARow));
}

void TCustomGridEh::FillEmptyArea(Integer ACol, Integer ARow, const TRect& ARect) {
  (void)ACol;
  (void)ARow;
  Canvas()->Brush()->SetColor(FInternalColor);
  Canvas()->FillRect(ARect);
}

void TCustomGridEh::DrawOutBoundaryData() {
  TRect r;
  if (FOutBoundaryData->GetOutBoundaryRect(r, cbtTopEh)) DrawTopOutBoundaryData(r);
  if (FOutBoundaryData->GetOutBoundaryRect(r, cbtLeftEh)) DrawLeftOutBoundaryData(r);
  if (FOutBoundaryData->GetOutBoundaryRect(r, cbtBottomEh)) DrawBottomOutBoundaryData(r);
  if (FOutBoundaryData->GetOutBoundaryRect(r, cbtRightEh)) DrawRightOutBoundaryData(r);
}

namespace {
void FillBand(TCustomGridEh* G, const TRect& R) {
  G->Canvas()->Brush()->SetColor(G->FixedColor());
  G->Canvas()->FillRect(R);
}
}  // namespace

void TCustomGridEh::DrawTopOutBoundaryData(const TRect& ARect) { FillBand(this, ARect); }
void TCustomGridEh::DrawLeftOutBoundaryData(const TRect& ARect) { FillBand(this, ARect); }
void TCustomGridEh::DrawBottomOutBoundaryData(const TRect& ARect) { FillBand(this, ARect); }
void TCustomGridEh::DrawRightOutBoundaryData(const TRect& ARect) { FillBand(this, ARect); }

// Tells whether the selection is drawn by the theme. Without row selection it takes the focused
// cell, or in list-view style also the current one; with row selection any selected cell
// qualifies.
bool TCustomGridEh::UseThemedSelection(TGridDrawState State) {
  if (!ThemesEnabledEh()) return false;
  const TGridSelectionDrawStyleEh s = FSelectionDrawParams->GetActualSelectionStyle();
  if (s == gsdsGridThemedEh && State.Contains(gdFocused)) return true;
  if (s == gsdsListViewThemedEh && (State.Contains(gdFocused) || State.Contains(gdCurrent))) return true;
  return (s == gsdsGridThemedEh || s == gsdsListViewThemedEh) && FOptions.Contains(goRowSelectEh) &&
         (State.Contains(gdSelected) || State.Contains(gdRowSelected));
}

void TCustomGridEh::DrawCellThemedSelection(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState State) {
  const TGridSelectionDrawStyleEh s = FSelectionDrawParams->GetActualSelectionStyle();
  const bool focused = FFocused || ContainsFocus();
  TThemedElementDetails d;
  if (s == gsdsListViewThemedEh) {
    if ((State.Contains(gdSelected) || State.Contains(gdFocused)) && focused)
      d = TCustomStyleServices::GetElementDetails(tlGroupHeaderCloseSelected);
    else if (State.Contains(gdSelected) || State.Contains(gdCurrent))
      d = TCustomStyleServices::GetElementDetails(tlGroupHeaderCloseSelectedNotFocused);
    else
      return;
  } else if (s == gsdsGridThemedEh) {
    if (!((State.Contains(gdSelected) || State.Contains(gdFocused)) && focused)) return;
    d = TCustomStyleServices::GetElementDetails(tgCellSelected);
  } else {
    return;
  }
  TRect r = ARect, clip = ARect;
  // Under row selection the element is stretched 10 pixels past the inner cell edges while the
  // clip stays at the cell. Its side borders fall outside the clip, and the cells look like one
  // continuous bar.
  if (FOptions.Contains(goRowSelectEh)) {
    if (ACol > FixedColCount()) r.Left -= 10;
    if (ACol < ColCount() - 1) r.Right += 10;
    if (IsCellLineVisible(ACol, ARow, cbtRightEh)) clip.Right += 1;
  }
  StyleServices()->DrawElement(Canvas(), d, r, &clip);
}

// Starts from the grid's own colours and replaces each one only when a custom style is active and
// supplies a value other than clNone.
void TCustomGridEh::UpdateInternalColors() {
  FInternalColor = Color();
  FInternalFontColor = Font()->Color();
  FInternalFixedColor = FFixedColor;
  FInternalFixedFontColor = Font()->Color();
  if (TStyleManager::IsCustomStyleActive()) {
    TColor c = clNone;
    auto cell = TCustomStyleServices::GetElementDetails(tgCellNormal);
    if (StyleServices()->GetElementColor(cell, ecFillColor, c) && c != clNone) FInternalColor = c;
    if (StyleServices()->GetElementColor(cell, ecTextColor, c) && c != clNone) FInternalFontColor = c;
    auto fixed = TCustomStyleServices::GetElementDetails(tgClassicFixedCellNormal);
    if (StyleServices()->GetElementColor(fixed, ecFillColor, c) && c != clNone) FInternalFixedColor = c;
    if (StyleServices()->GetElementColor(fixed, ecTextColor, c) && c != clNone) FInternalFixedFontColor = c;
  }
}

// Maps logical x to width minus x, so in a client 300 wide x 10 lands on 290. The map mode has to
// be set before the extents, which GDI ignores in its default text mode.
void TCustomGridEh::SetCanvasRightToLeftReflected(TCanvas* ACanvas, bool Reflected) {
  const Integer w = ClientWidth(), h = ClientHeight();
  SetMapMode(ACanvas, MM_ANISOTROPIC);
  if (Reflected) {
    SetWindowOrgEx(ACanvas, w, 0, nullptr);
    SetViewportExtEx(ACanvas, w, h, nullptr);
    SetWindowExtEx(ACanvas, -w, h, nullptr);
  } else {
    SetWindowOrgEx(ACanvas, 0, 0, nullptr);
    SetViewportExtEx(ACanvas, w, h, nullptr);
    SetWindowExtEx(ACanvas, w, h, nullptr);
  }
  FCanvasRightToLeftReflected = Reflected;
}

// Converts Rect to unmirrored coordinates and turns the mirroring off: in a width of 300, 10 to 60
// becomes 240 to 290. A true result obliges the caller to call ResumeCanvasReflection afterwards.
bool TCustomGridEh::SuspendCanvasReflection(TRect& Rect) {
  if (!FCanvasRightToLeftReflected) return false;
  const Integer w = ClientWidth();
  const Integer l = Rect.Left;
  Rect.Left = w - Rect.Right;
  Rect.Right = w - l;
  SetCanvasRightToLeftReflected(Canvas(), false);
  return true;
}

void TCustomGridEh::ResumeCanvasReflection() { SetCanvasRightToLeftReflected(Canvas(), true); }

void TCustomGridEh::WriteCellText(TCanvas* ACanvas, const TRect& ARect, bool FillRect, Integer DX, Integer DY,
                                  const String& Text, TAlignment Alignment, Integer Layout, bool WordWrap,
                                  bool EndEllipsis) {
  TRect r = ARect;
  const bool suspended = SuspendCanvasReflection(r);
  // Turns the mirroring back on after the text, but only if it was on before; a plain canvas must
  // stay plain.
  auto Resume = ScopeGuard([&] {
    if (suspended) ResumeCanvasReflection();
  });
  WriteTextEh(ACanvas, r, FillRect, DX, DY, Text, Alignment, Layout, WordWrap, EndEllipsis, 0, 0,
              UseRightToLeftReading(), false);
}

void TCustomGridEh::FillGradient(TCanvas* ACanvas, const TRect& ARect, TColor FromColor, TColor ToColor) {
  TRect r = ARect;
  if (FCanvasRightToLeftReflected && r.Width() == 1) r.Offset(1, 0);
  FillGradientEh(ACanvas, r, FromColor, ToColor);
}

// PointCount is the index of the last point, not the number of points: a two-point line passes 1,
// and the array must hold PointCount + 1 entries.
void TCustomGridEh::DrawPolyline(TCanvas* ACanvas, const TPoint* Points, Integer PointCount) {
  std::vector<TPoint> pts(Points, Points + PointCount + 1);
  // Mirroring turns pixel column x into width minus x minus 1, while a point maps to width minus
  // x. Adding 1 makes up the difference: at width 300, x 10 has to hit 289, not 290.
  if (FCanvasRightToLeftReflected)
    for (TPoint& p : pts) p.X += 1;
  ACanvas->Polyline(pts);
}

// Draws a horizontal or vertical line as a filled rectangle in the pen's colour, end point
// excluded. LineWidth grows downwards or to the right, and the brush colour is put back
// afterwards.
void TCustomGridEh::FillLine(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer LineWidth) {
  if (X1 == X2 && Y1 == Y2) return;
  TCanvas* c = Canvas();
  const TColor old = c->Brush()->Color();
  c->Brush()->SetColor(c->Pen()->Color());
  if (Y1 == Y2)
    c->FillRect(TRect(std::min(X1, X2), Y1, std::max(X1, X2), Y1 + LineWidth));
  else
    c->FillRect(TRect(X1, std::min(Y1, Y2), X1 + LineWidth, std::max(Y1, Y2)));
  c->Brush()->SetColor(old);
}

void TCustomGridEh::InvalidateCell(Integer ACol, Integer ARow) { InvalidateRect(TGridRect{ACol, ARow, ACol, ARow}); }

// The visible scrolling rows and the contra rows are invalidated as two rectangles, because
// scrolled-out rows may lie between them.
void TCustomGridEh::InvalidateCol(Integer ACol) {
  if (!HandleAllocated()) return;
  InvalidateRect(TGridRect{ACol, 0, ACol, FixedRowCount() + FVertAxis->RolLastVisCel()});
  if (ContraRowCount() > 0) InvalidateRect(TGridRect{ACol, RowCount(), ACol, FullRowCount() - 1});
}

void TCustomGridEh::InvalidateRow(Integer ARow) {
  if (!HandleAllocated()) return;
  InvalidateRect(
      TGridRect{0, ARow, std::min(FixedColCount() + FHorzAxis->RolLastVisCel(), FullColCount() - 1), ARow});
  if (ContraColCount() > 0) InvalidateRect(TGridRect{ColCount(), ARow, FullColCount() - 1, ARow});
}

void TCustomGridEh::InvalidateRect(const TGridRect& ARect) {
  if (!HandleAllocated()) return;
  // Cells remembered from before the grid shrank (a hot-tracked cell of a list that was emptied meanwhile) are
  // no longer there: only what is left of the rectangle is repainted.
  const Integer Right = std::min(ARect.Right, FullColCount() - 1), Bottom = std::min(ARect.Bottom, FullRowCount() - 1);
  TRect r;
  BoxRect(ARect.Left, ARect.Top, Right, Bottom, true, r);
  if (r.Width() > 0 && r.Height() > 0) InvalidateRectEh(Handle(), &r, false);
}
