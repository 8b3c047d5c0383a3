// Text output, line layout, search hits and their highlighting.
#include <memory>

#include "framework/controls/Forms.h"
#include "framework/controls/Messages.h"
#include "framework/rtl/ScopeGuard.h"
#include "framework/rtl/SysUtils.h"
#include "grid/base/ToolCtrlsEh.h"

IMPLEMENT_CLASS(TStringListEh, TStringList)

namespace {
// Grow-only off-screen bitmap for brush colours the device would dither.
std::unique_ptr<TBitmap>& SharedTextBitmap() {
  static std::unique_ptr<TBitmap> Bitmap;
  return Bitmap;
}

void FreeSharedTextBitmap() { SharedTextBitmap().reset(); }

TBitmap* TextBitmap() {
  auto& Bitmap = SharedTextBitmap();
  if (!Bitmap) {
    Bitmap = std::make_unique<TBitmap>();
    // Freed with the application object, while its painters can still end.
    AddExitProc(&FreeSharedTextBitmap);
  }
  return Bitmap.get();
}

bool IsDitheredBrush(TCanvas* Canvas) {
  const TColor Color = ColorToRGB(Canvas->Brush()->Color());
  return TColor(GetNearestColor(Canvas->Handle(), COLORREF(Color))) != Color;
}

UINT AlignmentFlag(TAlignment Alignment) {
  switch (Alignment) {
    case taRightJustify:
      return DT_RIGHT;
    case taCenter:
      return DT_CENTER;
    default:
      return DT_LEFT;
  }
}

struct TBrushKeeper {
  TBrush* Brush;
  TColor Color;
  TBrushStyle Style;
  explicit TBrushKeeper(TBrush* ABrush) : Brush(ABrush), Color(ABrush->Color()), Style(ABrush->Style()) {}
  // Colour first: giving a clear brush a colour would make it solid.
  void Restore() {
    Brush->SetColor(Color);
    Brush->SetStyle(Style);
  }
};

// The DrawTextEx drawing of the formatted path: flags, margins and placement inside ARect.
void DrawFormattedText(TCanvas* Canvas, const TRect& ARect, Integer DX, Integer DY, const String& Text,
                       TAlignment Alignment, Integer Layout, bool WordWrap, bool EndEllipsis, Integer LeftMarg,
                       Integer RightMarg, bool RightToLeft, bool SingleLine) {
  UINT Flags = DT_NOPREFIX | DT_EXPANDTABS | AlignmentFlag(Alignment);
  if (WordWrap)
    Flags |= DT_WORDBREAK;
  else if (SingleLine)
    Flags |= DT_SINGLELINE;
  if (EndEllipsis) Flags |= DT_END_ELLIPSIS;
  if (RightToLeft) Flags |= DT_RTLREADING;
  DRAWTEXTPARAMS Params;
  Params.iTabLength = 0;
  Params.iLeftMargin = LeftMarg;
  Params.iRightMargin = Alignment == taRightJustify ? LeftMarg + DX : RightMarg;
  TRect R = ARect;
  if (Alignment == taLeftJustify)
    R.Left += DX;
  else if (Alignment == taCenter)
    R.Right -= DX;
  if (Layout == 0) {
    R.Top += DY;
  } else {
    TRect M = R;
    DRAWTEXTPARAMS MeasureParams = Params;
    DrawTextExEh(Canvas->Handle(), Text, M, Flags | DT_CALCRECT, &MeasureParams);
    const Integer Hm = M.Bottom - M.Top;
    if (Layout == 1)
      R.Top = (R.Bottom + R.Top - Hm) / 2;
    else
      R.Top = R.Bottom - Hm - DY;
  }
  HRGN Saved = nullptr;
  bool Clipped = false;
  if (R.Top < ARect.Top && !IsWorldTransformedEh(Canvas)) {
    // Text taller than the cell: keep it inside the cell.
    Saved = SelectClipRectEh(Canvas, TRect(R.Left, ARect.Top, R.Right, ARect.Bottom));
    Clipped = true;
  }
  DrawTextExEh(Canvas->Handle(), Text, R, Flags, &Params);
  if (Clipped) RestoreClipRegionEh(Canvas, Saved);
}

// Draws through the shared off-screen bitmap, whose background is always filled with the target's brush
// (made solid), and copies the result to ARect: a brush the device would dither comes out even.
template <class DrawProc>
void DrawOnTextBitmap(TCanvas* ACanvas, const TRect& ARect, const DrawProc& Draw) {
  TBitmap* Bitmap = TextBitmap();
  TCanvas* BC = Bitmap->Canvas();
  BC->Lock();
  auto Cleanup = ScopeGuard([&] { BC->Unlock(); });
  const Integer W = ARect.Width(), H = ARect.Height();
  if (Bitmap->Width() < W) Bitmap->SetWidth(W);
  if (Bitmap->Height() < H) Bitmap->SetHeight(H);
  BC->SetFont(ACanvas->Font());
  BC->Brush()->Assign(ACanvas->Brush());
  BC->Brush()->SetStyle(bsSolid);
  SetBkMode(BC->Handle(), TRANSPARENT);
  const TRect Local(0, 0, W, H);
  BC->FillRect(Local);
  Draw(BC, Local);
  ACanvas->CopyRect(ARect, BC, Local);
}

bool IsWholeWordDelimiter(QChar C) { return WholeWordDelimitersEh().contains(C); }
}  // namespace

const String& WholeWordDelimitersEh() {
  // U+201A (the low single quote) completes the quotation marks; a letter would split Cyrillic words.
  static const String Delimiters = QStringLiteral(" .;,:(){}\"'/\\<>!?[]-+*=\t") + QChar(0x2018) + QChar(0x2019) +
                                   QChar(0x201C) + QChar(0x201D) + QChar(0x00A0) + QChar(0x201A) + QChar(0x201E);
  return Delimiters;
}

// ---- text output -------------------------------------------------------------------------------------------

void WriteTextEh(TCanvas* ACanvas, const TRect& ARect, bool FillRect, Integer DX, Integer DY, const String& Text,
                 TAlignment Alignment, Integer Layout, bool WordWrap, bool EndEllipsis, Integer LeftMarg,
                 Integer RightMarg, bool RightToLeft, bool SingleLine) {
  if (IsDitheredBrush(ACanvas)) {
    DrawOnTextBitmap(ACanvas, ARect, [&](TCanvas* BC, const TRect& Local) {
      DrawFormattedText(BC, Local, DX, DY, Text, Alignment, Layout, WordWrap, EndEllipsis, LeftMarg, RightMarg,
                        RightToLeft, SingleLine);
    });
    return;
  }
  TBrushKeeper Keeper(ACanvas->Brush());
  if (!WordWrap && !EndEllipsis && LeftMarg == 0 && RightMarg == 0 && Text.size() <= 32768 && SingleLine) {
    Integer W;
    const TFontStyles Style = ACanvas->Font()->Style();
    if (Alignment != taLeftJustify && (Style.Contains(fsBold) || Style.Contains(fsItalic)))
      W = DrawTextWidthEh(ACanvas, Text);
    else
      W = ACanvas->TextWidth(Text);
    Integer X;
    if (Alignment == taLeftJustify)
      X = ARect.Left + DX;
    else if (Alignment == taRightJustify)
      X = ARect.Right - W - DX - 1;
    else
      X = ARect.Left < ARect.Right ? ARect.Left + (ARect.Right - ARect.Left) / 2 - W / 2 : 0;
    Integer Y = ARect.Top;
    if (Layout == 1 || Layout == 2) {
      const Integer H = ACanvas->TextHeight(Text);
      if (H < ARect.Bottom - ARect.Top - DY) {
        if (Layout == 1)
          Y = (ARect.Bottom + ARect.Top - H) / 2 - DY;
        else
          Y = ARect.Bottom - H - 2 * DY;
      }
    }
    if (!FillRect) ACanvas->Brush()->SetStyle(bsClear);
    ACanvas->TextRect(ARect, X, Y + DY, Text);
    if (!FillRect) Keeper.Restore();
    return;
  }
  if (FillRect)
    ACanvas->FillRect(ARect);
  else
    ACanvas->Brush()->SetStyle(bsClear);
  DrawFormattedText(ACanvas, ARect, DX, DY, Text, Alignment, Layout, WordWrap, EndEllipsis, LeftMarg, RightMarg,
                    RightToLeft, SingleLine);
  if (!FillRect) Keeper.Restore();
}

void WriteRotatedTextEh(TCanvas* ACanvas, const TRect& ARect, bool FillRect, Integer DX, Integer DY, const String& Text,
                        TAlignment Alignment, Integer Layout, bool WordWrap, bool EndEllipsis) {
  HDC DC = ACanvas->Handle();
  const Integer Saved = SaveDC(DC);
  auto Cleanup = ScopeGuard([&] { RestoreDC(DC, Saved); });
  XFORM Rotation;
  Rotation.eM11 = 0;   // cos(-90)
  Rotation.eM12 = -1;  // sin(-90)
  Rotation.eM21 = 1;   // -sin(-90)
  Rotation.eM22 = 0;
  if (!IsWorldTransformedEh(ACanvas)) {
    SetGraphicsMode(DC, GM_ADVANCED);
    SetWorldTransform(DC, &Rotation);
  } else {
    ModifyWorldTransform(DC, &Rotation, MWT_LEFTMULTIPLY);
  }
  const Integer W = ARect.Width(), H = ARect.Height();
  const TRect R(-ARect.Top - H, ARect.Left, -ARect.Top, ARect.Left + W);
  WriteTextEh(ACanvas, R, FillRect, DX, DY, Text, Alignment, Layout, WordWrap, EndEllipsis, 0, 0, false, false);
}

void WriteTextSimpleEh(TCanvas* ACanvas, const TRect& ARect, Integer DX, TAlignment Alignment, const String& Text,
                       Integer DY) {
  if (!IsDitheredBrush(ACanvas)) {
    const Integer W = ACanvas->TextWidth(Text);
    Integer X;
    if (Alignment == taLeftJustify)
      X = ARect.Left + DX;
    else if (Alignment == taRightJustify)
      X = ARect.Right - W - 3;
    else
      X = ARect.Left + (ARect.Right - ARect.Left) / 2 - W / 2;
    ExtTextOut(ACanvas->Handle(), X, ARect.Top + DY, ETO_CLIPPED | ETO_OPAQUE, &ARect, Text, UINT(Text.size()),
               nullptr);
    return;
  }
  DrawOnTextBitmap(ACanvas, ARect, [&](TCanvas* BC, const TRect& Local) {
    TRect R(DX, DY, Local.Right - 1, Local.Bottom - 1);
    DrawText(BC->Handle(), Text, Integer(Text.size()), &R,
             DT_NOPREFIX | DT_EXPANDTABS | DT_WORDBREAK | AlignmentFlag(Alignment));
  });
}

String TrimTextToWidthEh(const String& Text, TCanvas* Canvas, Integer MaxWidth) {
  String Result = Text;
  const Integer Len = Integer(Text.size());
  for (Integer I = 1; I <= Len && Canvas->TextWidth(Result) > MaxWidth; ++I)
    Result = Text.left(qMax(0, Len - I - 1)) + QStringLiteral("...");
  return Result;
}

Integer DrawTextWidthEh(TCanvas* Canvas, const String& Text) {
  TRect R(0, 0, 0, 0);
  DrawText(Canvas->Handle(), Text, Integer(Text.size()), &R, DT_CALCRECT | DT_NOPREFIX);
  return R.Right - R.Left;
}

// ---- line layout -------------------------------------------------------------------------------------------

namespace {
// Per-character widths from the cumulative extents of one measurement.
std::vector<Integer> CharWidths(TCanvas* Canvas, const String& Text, TSize& Size) {
  std::vector<Integer> Widths;
  GetTextExtentExPointEh(Canvas, Text, Size, Widths);
  for (size_t I = Widths.size(); I-- > 1;) Widths[I] -= Widths[I - 1];
  return Widths;
}
}  // namespace

Integer FindLineBreakEh(const String& Text, Integer Start, Integer MaxWidth, bool WordWrap,
                        const std::vector<Integer>& Widths, Integer& LineWidth) {
  const Integer Len = Integer(Text.size());
  Integer Sum = 0, LastBreak = -1, WidthAtBreak = 0;
  for (Integer I = Start; I < Len; ++I) {
    const QChar C = Text[I];
    const Integer W = size_t(I) < Widths.size() ? Widths[size_t(I)] : 0;
    if (C == u' ') {
      LastBreak = I + 1;
      WidthAtBreak = Sum + W;
    }
    Sum += W;
    if (WordWrap && (C == u'\r' || C == u'\n')) {
      LineWidth = Sum;
      if (C == u'\r' && I + 1 < Len && Text[I + 1] == u'\n' && I + 1 != Len - 1) return I + 2;
      return I + 1;
    }
    if (Sum > MaxWidth && LastBreak >= 0) {
      if (WordWrap) {
        LineWidth = WidthAtBreak;
        return LastBreak;
      }
      LineWidth = Sum;
      return I + 1;
    }
  }
  LineWidth = Sum;
  return Len;
}

TTextLinesEh CalcTextLinesEh(TCanvas* Canvas, Integer MaxWidth, const String& Text, TSize& Size, bool WordWrap) {
  TTextLinesEh Lines;
  Size = TSize(0, 0);
  if (Text.isEmpty()) return Lines;
  TSize Extent;
  const std::vector<Integer> Widths = CharWidths(Canvas, Text, Extent);
  const Integer Len = Integer(Text.size());
  Integer Start = 0, Widest = 0;
  do {
    Integer LineWidth = 0;
    const Integer Break = FindLineBreakEh(Text, Start, MaxWidth, WordWrap, Widths, LineWidth);
    Lines.push_back(TTextLineEh{Start, Break - Start, LineWidth, Extent.cy});
    Widest = qMax(Widest, LineWidth);
    Start = Break;
  } while (WordWrap && Start < Len);
  Size = TSize(Widest, Integer(Lines.size()) * Extent.cy);
  return Lines;
}

void CalcTextSizeEh(TCanvas* Canvas, Integer MaxWidth, const String& Text, TSize& Size, bool WordWrap) {
  CalcTextLinesEh(Canvas, MaxWidth, Text, Size, WordWrap);
}

// ---- search ------------------------------------------------------------------------------------------------

TFindTextPosProcEh FindTextPosHookEh = &FindTextPosEh;

Integer FindTextPosEh(const String& SubStr, const String& S, bool CaseInsensitive, Integer StartPos, bool WholeWords) {
  if (CaseInsensitive) return FindTextPosEh(AnsiUpperCaseEh(SubStr), AnsiUpperCaseEh(S), false, StartPos, WholeWords);
  if (StartPos < 1) StartPos = 1;
  if (!WholeWords) return Pos(SubStr, S, StartPos);
  const Integer Len = Integer(SubStr.size()), SLen = Integer(S.size());
  if (Len == 0) return 0;
  Integer Start = StartPos;
  for (;;) {
    const Integer P = Pos(SubStr, S, Start);
    if (P == 0) return 0;
    const bool BeforeOk = P == 1 || IsWholeWordDelimiter(S[P - 2]);
    const bool AfterOk = P + Len - 1 >= SLen || IsWholeWordDelimiter(S[P + Len - 1]);
    if (BeforeOk && AfterOk) return P;
    if (P + Len - 1 >= SLen) return 0;
    // The next start steps by Len from the previous one; jump straight to the first step past the
    // rejected hit (the steps before it would only find the same hit again).
    Start += Len * ((P - Start) / Len + 1);
  }
}

bool FindAllTextPosEh(const String& Text, const String& SearchText, std::vector<Integer>& Positions, bool StartOnly,
                      bool WholeWords, bool CaseInsensitive) {
  Positions.clear();
  String T = Text, S = SearchText;
  TFindTextPosProcEh Find = &FindTextPosEh;
  if (CaseInsensitive) {
    T = AnsiUpperCaseEh(T);
    S = AnsiUpperCaseEh(S);
    if (FindTextPosHookEh) Find = FindTextPosHookEh;
  }
  Integer From = 1;
  for (;;) {
    const Integer Hit = Find(S, T, false, From, WholeWords);
    if (Hit == 0) break;
    if (StartOnly) {
      if (Hit == 1) Positions.push_back(0);
      break;
    }
    Positions.push_back(Hit - 1);
    From = Hit + 1;
  }
  return !Positions.empty();
}

bool IsRightToLeftTextEh(const String& Text, bool Default) {
  if (Text.isEmpty()) return false;
  switch (Text[0].direction()) {
    case QChar::DirL:
      return false;
    case QChar::DirR:
    case QChar::DirAL:
    case QChar::DirAN:
      return true;
    default:
      return Default;
  }
}

void DrawHighlightedTextMatchesEh(TCanvas* Canvas, const TRect& ARect, const String& Text, const String& SearchText,
                                  bool StartOnly, bool WholeWords, bool CaseInsensitive, TColor HighlightColor,
                                  TAlignment Alignment, bool WordWrap, bool VCenter, Integer LeftMargin,
                                  Integer TopMargin, Integer& HiddenCount) {
  HiddenCount = 0;
  std::vector<Integer> Hits;
  if (!FindAllTextPosEh(Text, SearchText, Hits, StartOnly, WholeWords, CaseInsensitive)) return;
  const bool RTL = IsRightToLeftTextEh(Text, false);
  const Integer RectW = ARect.Width(), RectH = ARect.Height();
  Integer TopOffset = TopMargin;
  if (VCenter) {
    TRect M(0, 0, RectW, 0);
    DrawText(Canvas->Handle(), Text, Integer(Text.size()), &M, DT_CALCRECT | DT_NOPREFIX | DT_WORDBREAK);
    TopOffset = RectH / 2 - (M.Bottom - M.Top) / 2;
  }
  // The text laid out as the cell draws it.
  TSize Extent;
  const std::vector<Integer> Widths = CharWidths(Canvas, Text, Extent);
  const Integer Len = Integer(Text.size());
  // A cell without word wrap shows one line: hits past its cut are hidden, never drawn on further lines.
  TTextLinesEh Lines;
  Integer Start = 0;
  do {
    Integer LineWidth = 0;
    const Integer Break = FindLineBreakEh(Text, Start, RectW - LeftMargin, WordWrap, Widths, LineWidth);
    Lines.push_back(TTextLineEh{Start, Break - Start, LineWidth, Extent.cy});
    Start = Break;
  } while (WordWrap && Start < Len - 1);
  auto WidthOf = [&Widths](Integer From, Integer To) {
    Integer W = 0;
    for (Integer I = From; I < To && size_t(I) < Widths.size(); ++I) W += Widths[size_t(I)];
    return W;
  };
  const Integer HitLen = Integer(SearchText.size());
  TBrushKeeper Keeper(Canvas->Brush());
  const TColor FontColor = Canvas->Font()->Color();
  Canvas->Brush()->SetColor(HighlightColor);
  Canvas->Brush()->SetStyle(bsSolid);
  Canvas->Font()->SetColor(clWindowText);
  for (const Integer Hit : Hits) {
    // A hit counts as hidden once: on no line, or outside the rectangle.
    Integer LineIndex = -1;
    for (size_t L = 0; L < Lines.size(); ++L)
      if (Lines[L].Start <= Hit && Hit < Lines[L].Start + Lines[L].Length) {
        LineIndex = Integer(L);
        break;
      }
    if (LineIndex < 0) {
      ++HiddenCount;
      continue;
    }
    const TTextLineEh& Line = Lines[size_t(LineIndex)];
    const Integer X = WidthOf(Line.Start, Hit);
    const Integer HitWidth = WidthOf(Hit, Hit + HitLen);
    Integer Offset;
    if (Alignment == taRightJustify)
      Offset = RectW - LeftMargin - Line.Width - 1;
    else if (Alignment == taCenter)
      Offset = (RectW - LeftMargin - Line.Width) / 2;
    else
      Offset = LeftMargin;
    TRect R;
    if (RTL) {
      R.Right = ARect.Left + Offset + Line.Width - X;
      R.Left = R.Right - HitWidth;
    } else {
      R.Left = ARect.Left + Offset + X;
      R.Right = R.Left + HitWidth;
    }
    R.Top = ARect.Top + TopOffset + LineIndex * Line.Height;
    R.Bottom = R.Top + Line.Height;
    if (R.Left > ARect.Right || R.Top >= ARect.Bottom) {
      ++HiddenCount;
      continue;
    }
    DrawTextInRectEh(Canvas, Text.mid(Hit, HitLen), R);
  }
  Canvas->Font()->SetColor(FontColor);
  Keeper.Restore();
}

// ---- clipping --------------------------------------------------------------------------------------------

bool IsWorldTransformedEh(TCanvas* Canvas) {
  XFORM X;
  if (!GetWorldTransform(Canvas->Handle(), &X)) return false;
  return X.eM11 != 1 || X.eM12 != 0 || X.eM21 != 0 || X.eM22 != 1 || X.eDx != 0 || X.eDy != 0;
}

HRGN SelectClipRectEh(TCanvas* Canvas, const TRect& ARect) {
  HDC DC = Canvas->Handle();
  HRGN Saved = CreateRectRgn(0, 0, 0, 0);
  if (GetClipRgn(DC, Saved) != 1) {
    DeleteObject(Saved);
    Saved = nullptr;
  }
  IntersectClipRect(DC, ARect.Left, ARect.Top, ARect.Right, ARect.Bottom);
  return Saved;
}

void RestoreClipRegionEh(TCanvas* Canvas, HRGN Region) {
  SelectClipRgn(Canvas->Handle(), Region);
  if (Region) DeleteObject(Region);
}

void DrawTextClippedEh(TCanvas* Canvas, const TRect& ARect, TAlignment Alignment, const String& Text, Integer DX,
                       Integer DY) {
  HRGN Saved = SelectClipRectEh(Canvas, ARect);
  TRect R = ARect;
  if (Alignment == taLeftJustify)
    R.Left += DX;
  else if (Alignment == taRightJustify)
    R.Right -= DX;
  R.Top += DY;
  DrawText(Canvas->Handle(), Text, Integer(Text.size()), &R, DT_NOPREFIX | DT_SINGLELINE | AlignmentFlag(Alignment));
  RestoreClipRegionEh(Canvas, Saved);
}

// ---- fonts, messages ---------------------------------------------------------------------------------------

void SaveFontDataEh(TFont* Font, TFontDataEh& Data) {
  Data.Height = Font->Height();
  Data.Pitch = Font->Pitch();
  Data.Style = Font->Style();
  Data.Charset = Font->Charset();
  Data.Name = Font->Name();
  Data.Color = Font->Color();
}

void RestoreFontDataEh(const TFontDataEh& Data, TFont* Font) {
  if (Font->Height() != Data.Height) Font->SetHeight(Data.Height);
  if (Font->Pitch() != Data.Pitch) Font->SetPitch(Data.Pitch);
  if (!(Font->Style() == Data.Style)) Font->SetStyle(Data.Style);
  if (Font->Charset() != Data.Charset) Font->SetCharset(Data.Charset);
  if (Font->Name() != Data.Name) Font->SetName(Data.Name);
  if (Font->Color() != Data.Color) Font->SetColor(Data.Color);
}

void PostMessageOnceEh(UINT Msg, WPARAM WParam, LPARAM LParam) {
  TMsg Waiting;
  if (PeekMessage(&Waiting, nullptr, Msg, Msg, PM_NOREMOVE)) return;
  if (Application) PostMessage(Application->Handle(), Msg, WParam, LParam);
}
