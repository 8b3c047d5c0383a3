// Text output: the DrawText engine (line breaking, prefixes, tabs, ellipses, alignment, measuring),
// ExtTextOut/TextOut with the text-alignment modes, and text measurement. Layout and drawing use the same
// character advances (kerning off), so DT_CALCRECT answers exactly the box the drawing occupies.
#include <QPainter>
#include <cmath>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/GraphicsInternal.h"
#include "framework/rtl/Verification.h"

using namespace graphics_detail;

namespace {

// Turns text into measured and drawn glyph runs on a canvas. DrawTextImpl removes prefixes, breaks
// the text into TLine records, shortens them with an ellipsis, positions them and draws them.
// ExtTextOutImpl skips that layout and places one line from its own table of character positions.
// Both end in DrawRun, which reads mapping, painter and glyph state from a TTextContext, so the
// painter and the Glyphs flag have to be set there before drawing; measuring needs neither. The
// TCanvas members at the end wrap these functions and announce drawing through Changing and
// Changed.
const QString Ellipsis = QStringLiteral("...");

inline bool IsBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }
// A tab (0x09) counts as a control character here too, so code that gives tabs a width has to test
// for them first, as CharWidth does.
inline bool IsControl(QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; }

// How glyph runs reach the device: directly under the canvas transform (positive scales), or placed
// upright into the device box of the run (mirrored or y-up mappings, where the platform keeps text
// readable), or rotated with an advanced-mode transform.
enum class TRunMode { Direct, Boxed, Transformed };

// A snapshot of the canvas mapping and character spacing, taken when constructed; a later change
// of the canvas transform is not seen unless Transform and Mode are updated as well, as
// ExtTextOutImpl does for rotated fonts.
struct TTextContext {
  TCanvas* Canvas;
  const TFontEngine* Engine;
  QPainter* Painter = nullptr;
  QTransform Transform;
  TRunMode Mode = TRunMode::Direct;
  double ScaleX = 1, ScaleY = 1;
  double YDir = 1;  // +1: lines go down in logical y; -1 for y-up mappings
  Integer CharExtra = 0;
  bool Glyphs = true;  // false when the font is too large for the device: backgrounds only

  TTextContext(TCanvas* C, const TFontEngine* E) : Canvas(C), Engine(E) {
    Transform = C->DeviceTransform();
    CharExtra = C->DC().CharExtra;
    // Off-diagonal terms mean rotation or shear. The scales and YDir then keep their defaults,
    // because the painter's full transform does all the mapping.
    if (Transform.m12() != 0 || Transform.m21() != 0) {
      Mode = TRunMode::Transformed;
    } else {
      // Sizes and direction are kept apart: m11 = 2 and m22 = -3 give ScaleX 2, ScaleY 3, YDir -1
      // and Boxed mode.
      ScaleX = std::abs(Transform.m11());
      ScaleY = std::abs(Transform.m22());
      if (Transform.m22() < 0) YDir = -1;
      Mode = (Transform.m11() > 0 && Transform.m22() > 0) ? TRunMode::Direct : TRunMode::Boxed;
    }
  }

  // Width of Text[From, From+Len) placed at X (relative to the line's start) with tabs expanded.
  double Advance(const QChar* T, int N, int I) const { return Engine->Advance(T, I, N) + (CharExtra ? CharExtra : 0); }
};

// Fills a logical box (Y is the top in text direction) with a colour.
void FillBox(TTextContext& C, double X, double Top, double W, double H, const QColor& Color) {
  if (W <= 0 || H <= 0) return;
  // QRectF needs its smallest y. In a y-up mapping a box with Top 100 and H 20 therefore covers 80
  // to 100.
  const QRectF box(X, C.YDir > 0 ? Top : Top - H, W, H);
  FillBounded(C.Painter, box, Color);
}

// Draws one run of glyphs whose line box starts at (X, Top).
void DrawRun(TTextContext& C, double X, double Top, double Width, const QString& Run) {
  if (Run.isEmpty() || !C.Glyphs) return;
  const double ascent = C.Engine->Metric.tmAscent;
  const double h = C.Engine->Metric.tmHeight;
  if (!WithinDeviceLimit(C.Transform, QRectF(X, C.YDir > 0 ? Top : Top - h, std::max(Width, 0.0), h))) {
    // A run that reaches beyond the device limit: only its characters within the limit are drawn.
    const int n = int(Run.size());
    // Ends the recursion: a single character, or one surrogate pair, that is still beyond the
    // limit is dropped.
    if (n == 1 || (n == 2 && Run[0].isHighSurrogate())) return;
    double x = X;
    // Each character goes through DrawRun again and is tested by itself. x moves on by the advance
    // even when the character is dropped, so the ones that follow keep their places.
    for (int i = 0; i < n; ++i) {
      const int len = (Run[i].isHighSurrogate() && i + 1 < n) ? 2 : 1;
      const double a = C.Advance(Run.constData(), n, i);
      DrawRun(C, x, Top, a, Run.mid(i, len));
      x += a;
      i += len - 1;
    }
    return;
  }
  if (C.Mode != TRunMode::Boxed) {
    DrawGlyphs(C.Painter, QPointF(X, Top + ascent), Run);
    return;
  }
  // The run's box is mapped to the device and the painter gets a transform with positive scales
  // and its origin at the box's top left, so the glyphs stand upright. With m22 = -1, an offset of
  // 500, Top 100 and a height of 20, logical 80 to 100 becomes device 400 to 420, and the baseline
  // lies at 400 plus the ascent.
  const QRectF dev = C.Transform.mapRect(QRectF(X, C.YDir > 0 ? Top : Top - h, std::max(Width, 0.0), h));
  C.Painter->save();
  C.Painter->setWorldTransform(QTransform(C.ScaleX, 0, 0, C.ScaleY, dev.left(), dev.top()));
  DrawGlyphs(C.Painter, QPointF(0, ascent), Run);
  C.Painter->restore();
}

// ---- DrawText layout ------------------------------------------------------------------------------------
struct TLine {
  int Start = 0;     // first character (processed text)
  int Length = 0;    // characters shown
  // Can lie past Start + Length, because blanks hanging at the line's end and the line break
  // itself are skipped but not shown.
  int Next = 0;      // where the next line starts
  double Width = 0;  // width of the shown characters
  QString Display;   // set when an ellipsis replaced the characters
  double DisplayWidth = 0;
  // Tells readers to use Display and DisplayWidth in place of the characters and Width. Start,
  // Length and Width still describe the unshortened line.
  bool Ellipsis = false;
};

// Measures characters where a tab's width depends on its position. It borrows the context and the
// text, so both must outlive it.
struct TLayout {
  const TTextContext* Ctx;
  const QChar* T;
  int N;
  bool ExpandTabs;
  double TabWidth;

  double CharWidth(int I, double X) const {
    const QChar c = T[I];
    if (c == QLatin1Char('\t')) {
      if (!ExpandTabs || TabWidth <= 0) return 0;
      // Distance to the next tab stop, with X counted from the line's start. For a TabWidth of 40,
      // X = 50 gives 80 - 50 = 30, and X = 40 gives a full 40. The small addend keeps an X that
      // rounding left just short of a stop from producing a tab of almost no width.
      return (std::floor(X / TabWidth + 1e-9) + 1) * TabWidth - X;
    }
    if (IsControl(c)) return 0;
    return Ctx->Advance(T, N, I);
  }
  // Counts x from 0 at From, so with expanded tabs the result is right only when From is where the
  // line starts.
  double Width(int From, int Len) const {
    double x = 0;
    for (int i = From; i < From + Len; ++i) x += CharWidth(i, x);
    return x;
  }
};

// Measures a string that is not part of the laid-out text, such as an ellipsis or a shortened
// line, by the same rules.
double StringWidth(const TTextContext& C, const QString& S, bool ExpandTabs, double TabWidth) {
  TLayout l{&C, S.constData(), int(S.size()), ExpandTabs, TabWidth};
  return l.Width(0, int(S.size()));
}

// Breaks one paragraph [From, To) into lines that fit Avail (wrapping at blanks).
void WrapParagraph(const TLayout& L, int From, int To, double Avail, bool BreakWords, std::vector<TLine>& Lines) {
  int pos = From;
  // An empty paragraph still yields one line, so blank lines keep their height and the caller can
  // rely on lines.back().
  if (From == To) {
    TLine ln;
    ln.Start = From;
    ln.Next = To;
    Lines.push_back(ln);
    return;
  }
  while (pos < To) {
    TLine ln;
    ln.Start = pos;
    double x = 0;
    int lineEnd = pos;  // end of shown characters
    double lineWidth = 0;
    bool haveWord = false;
    int i = pos;
    while (i < To) {
      // A word: non-blanks, then its blanks.
      const int ws = i;
      double wx = x;
      int we = ws;
      while (we < To && !IsBlank(L.T[we])) wx += L.CharWidth(we++, wx);
      // A word moves down only when the line already holds one; a first word that is too wide
      // stays unless BreakWords cuts it. With characters 10 wide and Avail 50, "aaaa bbb cc" gives
      // the lines "aaaa", "bbb" and "cc". The 1e-3 absorbs rounding in the summed advances.
      if (haveWord && wx > Avail + 1e-3) break;  // the word goes to the next line
      if (!haveWord && wx > Avail + 1e-3 && BreakWords && we > ws) {
        // A word wider than the line is cut between characters (at least one per line).
        double cx = x;
        int ce = ws;
        while (ce < we) {
          const double cw = L.CharWidth(ce, cx);
          // Testing ce > ws lets the first character through whatever its width, so each cut makes
          // progress. With characters 10 wide and Avail 25, "abcdef" becomes "ab", "cd", "ef".
          if (ce > ws && cx + cw > Avail + 1e-3) break;
          cx += cw;
          ++ce;
        }
        lineEnd = ce;
        lineWidth = cx;
        i = ce;
        haveWord = true;
        if (ce < we) break;
      } else {
        lineEnd = we;
        lineWidth = wx;
        haveWord = true;
        x = wx;
        i = we;
      }
      // Blanks after the word hang at the line's end.
      while (i < To && IsBlank(L.T[i])) x += L.CharWidth(i++, x);
      // Blanks that run past the edge stay on this line, and the next word opens a new one.
      if (x > Avail + 1e-3 && i < To) break;
    }
    if (lineEnd == pos && i == pos) {  // nothing fitted: take one character to make progress
      lineEnd = i = pos + 1;
      lineWidth = L.Width(pos, 1);
    }
    ln.Length = lineEnd - pos;
    // The width leaves out the hanging blanks, so they do not shift a centred or right-aligned
    // line.
    ln.Width = lineWidth;
    ln.Next = i;
    Lines.push_back(ln);
    pos = i;
  }
}

// Shortens line Ln so that it fits Avail, by the ellipsis flags.
void ApplyEllipsis(const TLayout& L, TLine& Ln, double Avail, UINT Format, bool Force) {
  // Force is for a line that may fit by itself but must show that more text follows.
  if (!Force && Ln.Width <= Avail + 1e-3) return;
  const TTextContext& C = *L.Ctx;
  const double ellW = StringWidth(C, Ellipsis, false, 0);
  const QString text(L.T + Ln.Start, Ln.Length);
  // Finds the longest prefix that fits together with the ellipsis; WordsOnly accepts only prefixes
  // that end where a word ends. With characters and dots 10 wide and Avail 90, "one two three"
  // gives 6 ("one tw") by characters and 3 ("one") by words. The result is 0 when nothing fits.
  auto fitPrefix = [&](int MaxLen, bool WordsOnly) {
    double x = 0;
    int best = 0;
    for (int k = 0; k < MaxLen; ++k) {
      x += L.CharWidth(Ln.Start + k, x);
      if (x + ellW > Avail + 1e-3) break;
      if (!WordsOnly || k + 1 >= MaxLen || IsBlank(text[k + 1])) best = k + 1;
    }
    return best;
  };
  QString display;
  if ((Format & DT_PATH_ELLIPSIS) && !Force) {
    int sep = -1;
    for (int k = int(text.size()) - 1; k >= 0; --k)
      if (text[k] == QLatin1Char('\\') || text[k] == QLatin1Char('/')) {
        sep = k;
        break;
      }
    // Without a separator, or with one only at the very start, there is no front part to shorten,
    // and the line is cut at its end further down.
    if (sep > 0) {
      const QString tail = text.mid(sep);
      const double tailW = StringWidth(C, tail, L.ExpandTabs, L.TabWidth);
      // Keeps the last path part with its separator and cuts the front until all fits. With
      // characters 10 wide and Avail 150, "dir/sub/file.txt" has a tail of 90 and an ellipsis of
      // 30, which leaves k = 3: "dir.../file.txt".
      int k = sep;
      while (k > 0 && L.Width(Ln.Start, k) + ellW + tailW > Avail + 1e-3) --k;
      if (k > 0 || ellW + tailW <= Avail + 1e-3) {
        display = text.left(k) + Ellipsis + tail;
      } else {
        // Even the last part does not fit: shorten it from its end.
        QString t = Ellipsis + tail;
        while (t.size() > 3 && StringWidth(C, t + Ellipsis, false, 0) > Avail + 1e-3) t.chop(1);
        display = t + Ellipsis;
      }
    }
  }
  if (display.isNull()) {
    int keep = 0;
    // DT_END_ELLIPSIS wins when both flags are set. If not even one whole word fits, keep stays 0
    // and the cut falls back to single characters.
    if ((Format & DT_WORD_ELLIPSIS) && !(Format & DT_END_ELLIPSIS)) keep = fitPrefix(Ln.Length, true);
    if (keep == 0) keep = fitPrefix(Ln.Length, false);
    QString kept = text.left(keep);
    while (!kept.isEmpty() && IsBlank(kept.back())) kept.chop(1);
    display = kept + Ellipsis;
  }
  Ln.Display = display;
  Ln.DisplayWidth = StringWidth(C, display, L.ExpandTabs, L.TabWidth);
  Ln.Ellipsis = true;
}

// Draws a line (or its display text) from X; tabs and control characters split it into runs.
void DrawLineText(TTextContext& C, const TLayout& L, const QChar* T, int N, double X, double Top) {
  // Needs a layout of its own because T may be a line's display text rather than the laid-out
  // text; the tab settings are carried over.
  TLayout l{&C, T, N, L.ExpandTabs, L.TabWidth};
  double x = 0;
  int runStart = 0;
  double runX = 0;
  // The run shares the caller's characters instead of copying them, so T must stay alive during
  // the call. With characters 10 wide and tab stops every 80, "ab", a tab and "c" become a run at
  // 0 and a run at 80.
  auto flush = [&](int End) {
    if (End > runStart) DrawRun(C, X + runX, Top, x - runX, QString::fromRawData(T + runStart, End - runStart));
  };
  for (int i = 0; i < N; ++i) {
    if (T[i] == QLatin1Char('\t') || IsControl(T[i])) {
      flush(i);
      x += l.CharWidth(i, x);
      runStart = i + 1;
      runX = x;
    } else {
      x += l.CharWidth(i, x);
    }
  }
  flush(N);
}

}  // namespace

namespace graphics_detail {

// Returns the distance from the rectangle's top to the bottom of the text, also when only
// measuring. Ellipses are applied before the widest line is taken, so that DT_CALCRECT and the
// drawing see the same widths.
Integer DrawTextImpl(TCanvas* Canvas, const QChar* Text, Integer Length, TRect* Rect, UINT Format,
                     DRAWTEXTPARAMS* Params, String* Modified) {
  if (!Canvas || !Rect) return 0;
  if (!Text) Length = 0;
  Integer tabChars = 8;
  if (Format & DT_TABSTOP) {
    if (Params) {
      if (Params->iTabLength > 0) tabChars = Params->iTabLength;
    } else {
      // The high byte is the tab length; the flags that share it do not apply.
      tabChars = Integer((Format >> 8) & 0xFF);
      // Must happen before calc and the prefix test read Format: 0x0480 asks for tabs of 4
      // characters, and its 0x0400 would otherwise be taken for DT_CALCRECT.
      Format &= ~(DT_NOCLIP | DT_EXTERNALLEADING | DT_CALCRECT | DT_NOPREFIX | DT_INTERNAL);
    }
  }
  const Integer leftMargin = Params ? std::max(0, Params->iLeftMargin) : 0;
  const Integer rightMargin = Params ? std::max(0, Params->iRightMargin) : 0;
  // Cleared first so that the early return for empty text reports 0.
  if (Params) Params->uiLengthDrawn = 0;

  const TFontEngine* engine = Canvas->Font()->Engine();
  TTextContext ctx(Canvas, engine);
  const TTextMetric& tm = engine->Metric;
  const Integer lineH = tm.tmHeight + ((Format & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
  const bool calc = Format & DT_CALCRECT;

  // Prefix characters: "&x" underlines x, "&&" is one "&".
  QString processed;
  std::vector<int> origIndex;  // processed index -> original index (only when prefixes were removed)
  std::vector<int> underlines;
  const QChar* T = Text;
  int N = Length;
  if (!(Format & DT_NOPREFIX) && N > 0 && QStringView(Text, N).contains(QLatin1Char('&'))) {
    processed.reserve(N);
    origIndex.reserve(N + 1);
    // For "A&B&&C" the result is "AB&C", with origIndex 0, 2, 4, 5, 6 and one underline at index
    // 1. A single "&" at the very end is dropped.
    for (int i = 0; i < N; ++i) {
      if (Text[i] == QLatin1Char('&')) {
        if (i + 1 < N) {
          ++i;
          if (Text[i] != QLatin1Char('&') && !(Format & DT_HIDEPREFIX)) underlines.push_back(int(processed.size()));
        } else {
          continue;
        }
      }
      origIndex.push_back(i);
      processed.append(Text[i]);
    }
    // The extra entry lets toOrig map the position just past the last character to the original
    // length.
    origIndex.push_back(N);
    // The layout and the drawing keep this pointer, so processed must not be changed from here on.
    T = processed.constData();
    N = int(processed.size());
  }
  auto toOrig = [&](int I) { return origIndex.empty() ? I : origIndex[size_t(std::clamp(I, 0, N))]; };

  // Also reached when the text was a lone "&" that the prefix pass removed.
  if (N == 0) {
    if (calc) {
      Rect->Right = Rect->Left;
      Rect->Bottom = Rect->Top;
    }
    return 0;
  }

  const double avail = double(Rect->Right - Rect->Left - leftMargin - rightMargin);
  const bool singleLine = Format & DT_SINGLELINE;
  const bool wrap = !singleLine && (Format & DT_WORDBREAK);
  TLayout layout{&ctx, T, N, bool(Format & DT_EXPANDTABS), double(tabChars) * tm.tmAveCharWidth};

  // Lines: paragraphs split at CR, LF or CR LF, each wrapped when asked.
  std::vector<TLine> lines;
  // CR and LF stay in a single line as control characters without width; nothing is broken at
  // them.
  if (singleLine) {
    TLine ln;
    ln.Start = 0;
    ln.Length = N;
    ln.Next = N;
    ln.Width = layout.Width(0, N);
    lines.push_back(ln);
  } else {
    // A break at the very end adds no empty line, since the loop stops at p == N, whereas two
    // breaks in a row give an empty line between them.
    int p = 0;
    while (p < N) {
      int e = p;
      while (e < N && T[e] != QLatin1Char('\r') && T[e] != QLatin1Char('\n')) ++e;
      int next = e;
      if (e < N) next = (T[e] == QLatin1Char('\r') && e + 1 < N && T[e + 1] == QLatin1Char('\n')) ? e + 2 : e + 1;
      if (wrap) {
        WrapParagraph(layout, p, e, avail, Format & DT_EDITCONTROL, lines);
        // The paragraph's last line takes over the line break, so that the count of characters
        // drawn includes it.
        lines.back().Next = next;
      } else {
        TLine ln;
        ln.Start = p;
        ln.Length = e - p;
        ln.Next = next;
        ln.Width = layout.Width(p, e - p);
        lines.push_back(ln);
      }
      p = next;
    }
  }

  // An edit control shows only whole lines; the last one shown ends with the ellipsis when text remains.
  const Integer rectH = std::abs(Rect->Bottom - Rect->Top);
  if (!calc && (Format & DT_EDITCONTROL) && !singleLine && lineH > 0) {
    // A height of 50 with lines of 16 shows 3 lines; a rectangle lower than one line still shows
    // one.
    const size_t fit = size_t(std::max(1, rectH / lineH));
    if (lines.size() > fit) {
      lines.resize(fit);
      if (Format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS)) {
        TLine& last = lines.back();
        ApplyEllipsis(layout, last, avail, Format & ~DT_PATH_ELLIPSIS, true);
      }
    }
  }
  if (Format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS))
    for (TLine& ln : lines)
      if (!ln.Ellipsis) ApplyEllipsis(layout, ln, avail, Format, false);

  double maxW = 0;
  for (const TLine& ln : lines) maxW = std::max(maxW, ln.Ellipsis ? ln.DisplayWidth : ln.Width);
  const Integer textH = Integer(lines.size()) * lineH;
  const Integer dir = ctx.YDir > 0 ? 1 : -1;

  Integer top = Rect->Top;
  bool moved = false;
  if (singleLine && (Format & (DT_VCENTER | DT_BOTTOM))) {
    if (Format & DT_VCENTER)
      top = dir > 0 ? (Rect->Top + Rect->Bottom - textH) / 2 : (Rect->Top + Rect->Bottom + textH) / 2;
    else
      top = Rect->Bottom - dir * textH;
    moved = true;
  }
  // For a rectangle from 0 to 40 and a text 16 high, centring gives top 12 and the result 12 + 16
  // = 28. In a y-up mapping, with Top 40 and Bottom 0, top is 28 and dir turns the difference into
  // the same 28.
  const Integer result = moved ? dir * (top - Rect->Top) + textH : textH;

  // Taken after surplus lines were cut off, so it counts, in original characters with prefixes
  // included, only up to the end of the last line kept.
  const UINT processedLen = UINT(toOrig(lines.empty() ? 0 : lines.back().Next));
  if (Params) Params->uiLengthDrawn = processedLen;

  if (Modified && (Format & DT_MODIFYSTRING)) {
    bool any = false;
    for (const TLine& ln : lines) any = any || ln.Ellipsis;
    if (any) {
      QString s(Text, Length);
      // Replaces from the last line backwards, because a replacement changes the length and would
      // shift the positions of the lines after it. Modified is left untouched when no line was
      // shortened.
      for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        if (it->Ellipsis) {
          const int a = toOrig(it->Start), b = toOrig(it->Start + it->Length);
          s.replace(a, b - a, it->Display);
        }
      *Modified = s;
    }
  }

  // Left and Top stay as they are. The margins are added back only when there is some width, and
  // Bottom follows the text direction. No painter has been asked for up to here.
  if (calc) {
    const Integer w = CeilPixels(maxW);
    Rect->Right = Rect->Left + (w > 0 ? w + leftMargin + rightMargin : 0);
    Rect->Bottom = Rect->Top + dir * textH;
    return result;
  }

  QPainter* p = Canvas->Painter();
  if (!p) return result;
  ctx.Painter = p;
  const Integer left = Rect->Left + leftMargin, right = Rect->Right - rightMargin;
  // Line positions first: clipping is only set up when something would leave the rectangle.
  std::vector<Integer> xs(lines.size()), ws(lines.size());
  TRect bounds = *Rect;
  bounds.NormalizeRect();
  bool inside = true;
  for (size_t li = 0; li < lines.size(); ++li) {
    const TLine& ln = lines[li];
    ws[li] = CeilPixels(ln.Ellipsis ? ln.DisplayWidth : ln.Width);
    if (Format & DT_CENTER)
      xs[li] = (left + right - ws[li]) / 2;
    else if (Format & DT_RIGHT)
      xs[li] = right - ws[li];
    else
      xs[li] = left;
    // The smallest y of the line, for comparing with the normalised bounds. In a y-up mapping with
    // top 100 and a line height of 16, the first line gives 84.
    const Integer t = dir > 0 ? top + Integer(li) * lineH : top - Integer(li + 1) * lineH;
    inside = inside && xs[li] >= bounds.Left && xs[li] + ws[li] <= bounds.Right && t >= bounds.Top &&
             t + tm.tmHeight <= bounds.Bottom;
  }
  const bool clip = !(Format & DT_NOCLIP) && !inside;
  if (clip) {
    p->save();
    ClipBounded(p, QRectF(bounds.Left, bounds.Top, bounds.Width(), bounds.Height()));
  }
  // When the font is refused, DrawRun and the underlines draw nothing, while the backgrounds are
  // still filled.
  ctx.Glyphs = SetPainterFont(p, engine->Font);
  const QColor textColor = ColorToQColor(Canvas->DC().TextColor);
  p->setPen(textColor);
  p->setLayoutDirection((Format & DT_RTLREADING) ? Qt::RightToLeft : Qt::LeftToRight);
  const bool opaque = Canvas->DC().BkMode == OPAQUE;
  const QColor bk = ColorToQColor(Canvas->DC().BkColor);

  // Underline positions ascend, so one cursor moves through them along with the lines and skips
  // those that fall in parts not shown.
  size_t ul = 0;
  for (size_t li = 0; li < lines.size(); ++li) {
    const TLine& ln = lines[li];
    const Integer x = xs[li];
    const double lineTop = top + dir * Integer(li) * lineH;
    if (opaque) FillBox(ctx, x, lineTop, ws[li], tm.tmHeight, bk);
    if (!(Format & DT_PREFIXONLY)) {
      if (ln.Ellipsis)
        DrawLineText(ctx, layout, ln.Display.constData(), int(ln.Display.size()), x, lineTop);
      else
        DrawLineText(ctx, layout, T + ln.Start, ln.Length, x, lineTop);
    }
    // Underlines of prefixed characters that are shown on this line.
    while (ul < underlines.size() && underlines[ul] < ln.Start) ++ul;
    for (size_t u = ul; u < underlines.size() && underlines[u] < ln.Start + ln.Length; ++u) {
      const int idx = underlines[u];
      // On a shortened line the underline is drawn only if the display text still begins with the
      // same characters up to and including the prefixed one; otherwise it would sit under the
      // wrong character.
      if (ln.Ellipsis && !ln.Display.startsWith(QStringView(T + ln.Start, idx - ln.Start + 1))) continue;
      const double ux = layout.Width(ln.Start, idx - ln.Start);
      const double uw = layout.CharWidth(idx, ux);
      // At least one logical unit below the baseline, towards the bottom of the text in either y
      // direction.
      const double uy = lineTop + dir * (tm.tmAscent + std::max(1.0, engine->UnderlinePos));
      const double th = std::max(1.0, std::round(engine->LineWidth));
      if (ctx.Glyphs) FillBounded(p, QRectF(x + ux, dir > 0 ? uy : uy - th, uw, th), textColor);
    }
  }
  if (clip) p->restore();
  // Without a clip nothing was saved on the painter, so the layout direction has to be put back
  // explicitly.
  p->setLayoutDirection(Qt::LeftToRight);
  return result;
}

// Draws a single line and returns false only when there is no canvas or no painter. The opaque
// rectangle comes first, then the clip, the rotation, the text background and the glyphs; that
// order keeps Rect itself unrotated.
bool ExtTextOutImpl(TCanvas* Canvas, Integer X, Integer Y, UINT Options, const TRect* Rect, const QChar* Text,
                    Integer Count, const Integer* Dx) {
  if (!Canvas) return false;
  if (!Text) Count = 0;
  TCanvasDC& dc = Canvas->DC();
  const TFont* font = Canvas->Font();
  const TFontEngine* engine = font->Engine();
  const TTextMetric& tm = engine->Metric;
  QPainter* p = Canvas->Painter();
  if (!p) return false;
  TTextContext ctx(Canvas, engine);
  ctx.Painter = p;

  if (dc.TextAlign & TA_UPDATECP) {
    X = dc.PenPos.X;
    Y = dc.PenPos.Y;
  }
  // Character positions.
  std::vector<double> xs(size_t(Count) + 1, 0.0);
  // xs holds running sums: xs[i] is where character i starts and xs[Count] is the whole width. Dx
  // values of 10 and 12 give 0, 10, 22. The caller's advances are taken as they are, without the
  // character extra.
  for (Integer i = 0; i < Count; ++i) {
    double a;
    if (Dx)
      a = Dx[i];
    else if (Text[i] == QLatin1Char('\t') || IsControl(Text[i]))
      a = 0;
    else
      a = engine->Advance(Text, i, Count) + dc.CharExtra;
    xs[size_t(i) + 1] = xs[size_t(i)] + a;
  }
  // Advances from a caller's array may add up to anything; the width is kept within what an integer holds.
  const double total = std::clamp(xs[size_t(Count)], -double(1 << 30), double(1 << 30));
  const Integer w = Dx ? Integer(std::lround(total)) : CeilPixels(total);
  double x0 = X;
  // The alignment codes share bits: TA_CENTER (6) contains TA_RIGHT (2), and TA_BASELINE (24)
  // contains TA_BOTTOM (8). The masked value is therefore compared as a whole instead of testing
  // single bits.
  const UINT hAlign = dc.TextAlign & TA_CENTER;
  if (hAlign == TA_CENTER)
    x0 = X - w / 2;
  else if (hAlign == TA_RIGHT)
    x0 = X - w;
  const UINT vAlign = dc.TextAlign & TA_BASELINE;
  const double dir = ctx.YDir;
  // TA_TOP keeps Y. With Y = 100 and an ascent of 12, TA_BASELINE gives 88, or 112 in a y-up
  // mapping.
  double top = Y;
  if (vAlign == TA_BASELINE)
    top = Y - dir * tm.tmAscent;
  else if (vAlign == TA_BOTTOM)
    top = Y - dir * tm.tmHeight;

  p->save();
  if ((Options & ETO_OPAQUE) && Rect) {
    TRect r = *Rect;
    r.NormalizeRect();
    FillBounded(p, QRectF(r.Left, r.Top, r.Width(), r.Height()), ColorToQColor(dc.BkColor));
  }
  if ((Options & ETO_CLIPPED) && Rect) {
    TRect r = *Rect;
    r.NormalizeRect();
    ClipBounded(p, QRectF(r.Left, r.Top, r.Width(), r.Height()));
  }
  const Integer orientation = font->Orientation() % 3600;
  if (orientation % 3600 != 0) {
    // Rotated about the reference point, counter-clockwise.
    QTransform rot;
    // Qt applies the last of these calls to a point first: the reference point moves to the
    // origin, the text turns there and moves back. The orientation is in tenths of a degree, so
    // 900 is a quarter turn.
    rot.translate(X, Y);
    rot.rotate(-orientation / 10.0);
    rot.translate(-X, -Y);
    p->setWorldTransform(rot * ctx.Transform);
    ctx.Mode = TRunMode::Transformed;
    // Kept in step with the painter, because DrawRun tests the device limit against this
    // transform.
    ctx.Transform = rot * ctx.Transform;
  }
  // Has to follow the rotation, since the font is judged under the painter's current transform.
  ctx.Glyphs = SetPainterFont(p, engine->Font);
  if (dc.BkMode == OPAQUE && Count > 0) FillBox(ctx, x0, top, w, tm.tmHeight, ColorToQColor(dc.BkColor));
  p->setPen(ColorToQColor(dc.TextColor));
  p->setLayoutDirection(((Options & ETO_RTLREADING) || (dc.TextAlign & TA_RTLREADING)) ? Qt::RightToLeft
                                                                                       : Qt::LeftToRight);
  // Spaced text is drawn character by character so that each one lands on its own entry in xs. A
  // low surrogate is skipped because it was drawn with its high unit.
  if (Dx || dc.CharExtra != 0) {
    for (Integer i = 0; i < Count; ++i) {
      if (Text[i] == QLatin1Char('\t') || IsControl(Text[i]) || Text[i].isLowSurrogate()) continue;
      const int len = (Text[i].isHighSurrogate() && i + 1 < Count) ? 2 : 1;
      DrawRun(ctx, x0 + xs[size_t(i)], top, xs[size_t(i) + 1] - xs[size_t(i)], QString(Text + i, len));
    }
  } else {
    Integer runStart = 0;
    // Runs one step past the last character so that the final run is drawn as well.
    for (Integer i = 0; i <= Count; ++i) {
      if (i == Count || Text[i] == QLatin1Char('\t') || IsControl(Text[i])) {
        if (i > runStart)
          DrawRun(ctx, x0 + xs[size_t(runStart)], top, xs[size_t(i)] - xs[size_t(runStart)],
                  QString::fromRawData(Text + runStart, i - runStart));
        runStart = i + 1;
      }
    }
  }
  p->restore();
  // The pen moves on by the text's width for left alignment and back by it for right alignment;
  // centred text leaves it where it was.
  if (dc.TextAlign & TA_UPDATECP) {
    if (hAlign == TA_LEFT)
      dc.PenPos.X = X + w;
    else if (hAlign == TA_RIGHT)
      dc.PenPos.X = X - w;
  }
  return true;
}

TSize TextExtentImpl(TCanvas* Canvas, const QChar* Text, Integer Count) {
  return TextExtentImpl(Canvas->Font()->Engine(), Canvas->DC().CharExtra, Text, Count);
}

TSize TextExtentImpl(const TFontEngine* Engine, Integer CharExtra, const QChar* Text, Integer Count) {
  double w = 0;
  // Tabs are not expanded and line breaks are not followed: the result is one line's height, even
  // for empty text.
  for (Integer i = 0; i < Count; ++i)
    if (!(Text[i] == QLatin1Char('\t') || IsControl(Text[i]))) w += Engine->Advance(Text, i, Count);
  w += double(CharExtra) * Count;
  return TSize(CeilPixels(w), Engine->Metric.tmHeight);
}

}  // namespace graphics_detail

// ---- TCanvas text members ----------------------------------------------------------------------------------
void TCanvas::TextOut(Integer X, Integer Y, const String& Text) {
  Changing();
  ExtTextOutImpl(this, X, Y, UINT(FTextFlags), nullptr, Text.constData(), Integer(Text.size()), nullptr);
  // Leaves the pen at the end of the text, measured from the X passed in.
  MoveTo(X + TextWidth(Text), Y);
  Changed();
}

void TCanvas::TextRect(const TRect& Rect, Integer X, Integer Y, const String& Text) {
  Changing();
  UINT options = ETO_CLIPPED | UINT(FTextFlags);
  // With a clear brush the rectangle is not filled; otherwise it is filled with the DC's
  // background colour.
  if (FBrush->Style() != bsClear) options |= ETO_OPAQUE;
  ExtTextOutImpl(this, X, Y, options, &Rect, Text.constData(), Integer(Text.size()), nullptr);
  Changed();
}

void TCanvas::TextRect(TRect& Rect, String& Text, const TTextFormat& TextFormat) {
  Changing();
  UINT flags = TextFormatToFlags(TextFormat);
  String modified;
  DrawTextImpl(this, Text.constData(), Integer(Text.size()), &Rect, flags, nullptr, &modified);
  // The shortened text arrives in a separate string because the call still reads from Text. It
  // stays null when nothing was shortened, and Text is then kept.
  if ((flags & DT_MODIFYSTRING) && !modified.isNull()) Text = modified;
  Changed();
}

TSize TCanvas::TextExtent(const String& Text) { return TextExtentImpl(this, Text.constData(), Integer(Text.size())); }

Integer TCanvas::TextWidth(const String& Text) { return TextExtent(Text).cx; }

TSize TCanvas::TextExtent(TFont* Font, const String& Text) {
  // The direct way: lends the font to the canvas, measures and restores the old one. It serves
  // fonts of another resolution and as the reference while verifying.
  auto Plain = [&] {
    TFont Old;
    Old.Assign(FFont.get());
    FFont->Assign(Font);
    const TSize S = TextExtent(Text);
    FFont->Assign(&Old);
    return S;
  };
  // At the canvas font's resolution the copy would take the font's name, height and style, and so its engine.
  if (Font->PixelsPerInch() != FFont->PixelsPerInch()) return Plain();
  // Measures in the other font's engine without touching the canvas font, but still with the
  // canvas's character extra.
  const TSize S = TextExtentImpl(Font->Engine(), DC().CharExtra, Text.constData(), Integer(Text.size()));
  if (Verifying()) {
    const TSize P = Plain();
    if (P.cx != S.cx || P.cy != S.cy)
      VerifyFailed("TCanvas::TextExtent (in a font)", QStringLiteral("\"%1\" in %2: %3 x %4, assigned %5 x %6")
                                                         .arg(Text, Font->Name())
                                                         .arg(S.cx)
                                                         .arg(S.cy)
                                                         .arg(P.cx)
                                                         .arg(P.cy));
  }
  return S;
}

Integer TCanvas::TextHeight(const String& Text) { return TextExtent(Text).cy; }
