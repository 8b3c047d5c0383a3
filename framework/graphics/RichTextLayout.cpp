// The rich-text document: plain text in and out, character ranges, and the format-range layout. The
// layout works on a copy of the document laid out at 1440 dots per inch (one unit a twip), so the same
// line breaks come out on every device; drawing maps twips to the canvas's logical units.
#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextList>
#include <cmath>

#include "framework/graphics/GraphicsInternal.h"
#include "framework/graphics/MetafileInternal.h"
#include "framework/graphics/RichText.h"
#include "framework/rtl/Verification.h"

namespace {

// A paint device that only answers metrics: 1440 dots per inch (one unit a twip), or a whole fraction of
// that for documents too tall for the text layout's fixed-point coordinates.
class TTwipsDevice : public QPaintDevice {
 public:
  int Dpi = 1440;
  QPaintEngine* paintEngine() const override { return nullptr; }

 protected:
  int metric(PaintDeviceMetric M) const override {
    return graphics_detail::DeviceMetric(M, Dpi * 100, Dpi * 100, Dpi, Dpi);
  }
};

// The text layout keeps positions in 26.6 fixed point, and lays a document without a page height out on one
// page of INT_MAX / 256 (2^23) device units: a document taller than that never finishes its layout. Laid-out
// documents are kept below half of that.
constexpr double LayoutBudget = 1 << 22;
constexpr int MaxTwipsPerUnit = 16;  // coarsest layout resolution: 90 dots per inch

// An upper bound of a document's laid-out height in twips: every character on a line of its own.
double HeightBound(const QTextDocument* Doc) {
  double h = 0;
  for (QTextBlock b = Doc->begin(); b.isValid(); b = b.next()) {
    const QTextBlockFormat f = b.blockFormat();
    double points = 12;
    for (auto it = b.begin(); !it.atEnd(); ++it) points = std::max(points, it.fragment().charFormat().fontPointSize());
    double line = points * 20 * 1.5;  // a font's line spacing is well within one and a half times its size
    const double given = f.lineHeight() * 15;
    switch (f.lineHeightType()) {
      case QTextBlockFormat::ProportionalHeight:
        line *= std::max(1.0, f.lineHeight() / 100);
        break;
      case QTextBlockFormat::FixedHeight:
      case QTextBlockFormat::MinimumHeight:
        line = std::max(line, given);
        break;
      case QTextBlockFormat::LineDistanceHeight:
        line += std::max(0.0, given);
        break;
      default:
        break;
    }
    h += double(b.length()) * line + std::max(0.0, (f.topMargin() + f.bottomMargin()) * 15);
  }
  return h;
}

// Brings a layout copy within the budget by its extremes: line spacing and paragraph spacing first, then the
// font sizes.
void FlattenForLayout(QTextDocument* Doc, double Budget) {
  QTextCursor c(Doc);
  for (QTextBlock b = Doc->begin(); b.isValid(); b = b.next()) {
    QTextBlockFormat f = b.blockFormat();
    f.setLineHeight(100, QTextBlockFormat::SingleHeight);
    f.setTopMargin(0);
    f.setBottomMargin(0);
    c.setPosition(b.position());
    c.setBlockFormat(f);
  }
  const double bound = HeightBound(Doc);
  if (bound <= Budget) return;
  const double cap = std::max(1.0, 12 * Budget / bound);
  std::vector<std::pair<int, int>> large;  // fragments, changed once the walk is over
  for (QTextBlock b = Doc->begin(); b.isValid(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it)
      if (it.fragment().charFormat().fontPointSize() > cap)
        large.emplace_back(it.fragment().position(), it.fragment().length());
  QTextCharFormat cf;
  cf.setFontPointSize(cap);
  for (const auto& [at, length] : large) {
    c.setPosition(at);
    c.setPosition(at + length, QTextCursor::KeepAnchor);
    c.mergeCharFormat(cf);
  }
}

struct TLine {
  int Start = 0;   // document position
  int Length = 0;  // characters, the paragraph break included on a paragraph's last line
  double Top = 0, Bottom = 0;
  QTextBlock Block;
  int Index = 0;  // line in its block
};

// Draws a line of large glyphs as filled outlines, fragment by fragment in its colour (the glyph cache
// would render each glyph, and a box for each character no font has, as a bitmap of its full size).
void DrawLineOutlines(QPainter* P, const QTextBlock& Block, const QTextLine& Line, const QPointF& Position) {
  const int from = Line.textStart(), to = from + Line.textLength();
  for (auto it = Block.begin(); !it.atEnd(); ++it) {
    const QTextFragment fr = it.fragment();
    const int a = std::max(from, fr.position() - Block.position());
    const int b = std::min(to, fr.position() - Block.position() + fr.length());
    if (a >= b) continue;
    const QBrush fg = fr.charFormat().foreground();
    const QColor color = fg.style() == Qt::NoBrush ? QColor(Qt::black) : fg.color();
    for (const QGlyphRun& run : Line.glyphRuns(a, b - a)) {
      // A glyph beyond MaxCachedFontPixels is taken at that size and scaled: a character no font has comes as a
      // box bitmap of the font's size, which is traced pixel by pixel. The box font keeps its size whatever it
      // is asked; its boxes are drawn as frames of their bounds.
      const QRawFont raw = run.rawFont();
      const double limit = graphics_detail::MaxCachedFontPixels;
      QRawFont small;
      QTransform scale;
      if (raw.pixelSize() > limit) {
        small = raw;
        small.setPixelSize(limit);
        scale.scale(raw.pixelSize() / limit, raw.pixelSize() / limit);
      }
      const QList<quint32> glyphs = run.glyphIndexes();
      const QList<QPointF> at = run.positions();
      QPainterPath path;
      for (qsizetype i = 0; i < glyphs.size() && i < at.size(); ++i) {
        const QRectF r = raw.boundingRect(glyphs[i]);
        if (std::max(r.width(), r.height()) <= limit) {
          path.addPath(raw.pathForGlyph(glyphs[i]).translated(at[i] + Position));
          continue;
        }
        const QRectF sr = small.isValid() ? small.boundingRect(glyphs[i]) : r;
        if (std::max(sr.width(), sr.height()) <= limit) {
          path.addPath(scale.map(small.pathForGlyph(glyphs[i])).translated(at[i] + Position));
        } else {
          const QRectF box = r.translated(at[i] + Position);
          const double w = std::max(1.0, std::min(box.width(), box.height()) / 16);
          path.addRect(box);
          path.addRect(box.adjusted(w, w, -w, -w));
        }
      }
      P->fillPath(path, color);
    }
  }
}

// Lays a document out Width layout units wide on Device (which scales the lengths kept in 96-dpi pixels:
// indents, spacing, tab stops). The layout lays a document out as soon as it is made, on the screen and
// without a width: Once makes it over an empty page, which it leaves alone, so that only the real pass runs.
void LayOut(QTextDocument* Doc, QPaintDevice* Device, double Width, bool Once) {
  if (Once) Doc->setPageSize(QSizeF(0, 0));
  Doc->documentLayout()->setPaintDevice(Device);
  Doc->setTextWidth(Width);
  Doc->documentLayout()->documentSize();  // lays everything out
}

// The lines of a laid-out document, in twips (Units twips a layout unit).
std::vector<TLine> LinesOf(QTextDocument* Doc, double Units) {
  std::vector<TLine> lines;
  for (QTextBlock b = Doc->begin(); b.isValid(); b = b.next()) {
    QTextLayout* tl = b.layout();
    if (!tl) continue;
    const QPointF pos = tl->position();
    for (int i = 0; i < tl->lineCount(); ++i) {
      const QTextLine line = tl->lineAt(i);
      TLine l;
      l.Start = b.position() + line.textStart();
      l.Length = line.textLength() + (i == tl->lineCount() - 1 ? 1 : 0);
      l.Top = (pos.y() + line.y()) * Units;
      l.Bottom = l.Top + line.height() * Units;
      l.Block = b;
      l.Index = i;
      lines.push_back(l);
    }
  }
  return lines;
}

}  // namespace

struct TRichTextDocument::TLayoutCache {
  std::unique_ptr<QTextDocument> Doc;
  TTwipsDevice Device;
  double Width = -1;
  double Units = 1;  // twips per layout unit
  bool Dirty = true;
  std::vector<TLine> Lines;
};

TRichTextDocument::TRichTextDocument()
    : FDocument(std::make_unique<QTextDocument>()), FCache(std::make_unique<TLayoutCache>()) {
  FDocument->setDocumentMargin(0);
  QObject::connect(FDocument.get(), &QTextDocument::contentsChanged, FDocument.get(), [this] { FCache->Dirty = true; });
}

TRichTextDocument::~TRichTextDocument() = default;

void TRichTextDocument::LoadRtf(const QByteArray& Data) {
  FDocument->clear();
  QTextCursor c(FDocument.get());
  InsertRtf(c, Data);
}

void TRichTextDocument::LoadRtf(const String& Text) {
  FDocument->clear();
  QTextCursor c(FDocument.get());
  InsertRtf(c, Text);
}

QByteArray TRichTextDocument::SaveRtf() const { return DocumentToRtf(FDocument.get()); }

String TRichTextDocument::PlainText() const {
  QString s = FDocument->toRawText();
  s.replace(QChar::ParagraphSeparator, QLatin1String("\r\n"));
  s.replace(QChar::LineSeparator, QLatin1String("\v"));
  return s;
}

void TRichTextDocument::SetPlainText(const String& Text) {
  QString s = Text;
  s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  s.replace(QLatin1Char('\v'), QChar::LineSeparator);
  FDocument->setPlainText(s);
}

void TRichTextDocument::LoadText(const String& Text) {
  if (IsRtfText(Text))
    LoadRtf(Text);
  else
    SetPlainText(Text);
}

Integer TRichTextDocument::TextLength() const { return std::max(0, FDocument->characterCount() - 1); }

String TRichTextDocument::TextRange(Integer From, Integer To) const {
  const int n = TextLength();
  const int a = std::clamp<int>(From, 0, n);
  const int b = To < 0 ? n : std::clamp<int>(To, a, n);
  QTextCursor c(FDocument.get());
  c.setPosition(a);
  c.setPosition(b, QTextCursor::KeepAnchor);
  QString s = c.selectedText();
  s.replace(QChar::ParagraphSeparator, QLatin1Char('\r'));
  s.replace(QChar::LineSeparator, QLatin1Char('\v'));
  return s;
}

void TRichTextDocument::FreeFormatCache() {
  FCache->Doc.reset();
  FCache->Lines.clear();
  FCache->Width = -1;
  FCache->Dirty = true;
}

Integer TRichTextDocument::FormatRange(TCanvas* Canvas, const TRect& Rect, const TRect& Page, Integer CpMin,
                                       Integer CpMax, bool Render, TRect* Used) {
  if (Used) *Used = TRect(Rect.Left, Rect.Top, Rect.Right, Rect.Top);
  const int n = TextLength();
  const int limit = CpMax < 0 ? n : std::clamp<int>(CpMax, 0, n);
  const int from = std::clamp<int>(CpMin, 0, n);
  if (!Canvas || from >= limit) return from;
  const double width = std::max(1, Rect.Right - Rect.Left);

  // The layout copy, rebuilt when the text or the width changed.
  TLayoutCache& lc = *FCache;
  if (lc.Dirty || !lc.Doc || std::abs(lc.Width - width) > 0.5) {
    lc.Doc.reset(FDocument->clone());
    lc.Doc->setDocumentMargin(0);
    // A document too tall for the layout in twips is laid out at a coarser resolution; one too tall even
    // then loses its extreme spacing and sizes in the copy. Either way the layout takes time in proportion
    // to the text.
    double bound = HeightBound(lc.Doc.get());
    if (bound > LayoutBudget * MaxTwipsPerUnit) {
      FlattenForLayout(lc.Doc.get(), LayoutBudget * MaxTwipsPerUnit);
      bound = HeightBound(lc.Doc.get());
    }
    const int units = std::clamp(int(std::ceil(bound / LayoutBudget)), 1, MaxTwipsPerUnit);
    lc.Device.Dpi = 1440 / units;
    lc.Units = 1440.0 / lc.Device.Dpi;
    LayOut(lc.Doc.get(), &lc.Device, width / lc.Units, true);
    lc.Width = width;
    lc.Dirty = false;
    lc.Lines = LinesOf(lc.Doc.get(), lc.Units);
    if (Verifying()) {
      // Laid out once more as the layout starts by itself, on the screen and without a width first.
      std::unique_ptr<QTextDocument> plain(lc.Doc->clone());
      plain->setDocumentMargin(0);
      plain->setPageSize(FDocument->pageSize());
      TTwipsDevice device;
      device.Dpi = lc.Device.Dpi;
      LayOut(plain.get(), &device, width / lc.Units, false);
      const std::vector<TLine> lines = LinesOf(plain.get(), lc.Units);
      for (size_t i = 0; i < std::max(lines.size(), lc.Lines.size()); ++i)
        if (i >= lines.size() || i >= lc.Lines.size() || lines[i].Start != lc.Lines[i].Start ||
            lines[i].Length != lc.Lines[i].Length || lines[i].Top != lc.Lines[i].Top ||
            lines[i].Bottom != lc.Lines[i].Bottom)
          VerifyFailed("TRichTextDocument::FormatRange (one layout pass)",
                       QStringLiteral("line %1 of %2/%3").arg(i).arg(lc.Lines.size()).arg(lines.size()));
    }
  }
  if (lc.Lines.empty()) return limit;

  // The line holding the first character, then as many lines as the height takes.
  size_t first = 0;
  while (first + 1 < lc.Lines.size() && lc.Lines[first].Start + lc.Lines[first].Length <= from) ++first;
  const double top = lc.Lines[first].Top;
  const double avail = double(Rect.Bottom) - Rect.Top;
  size_t last = first;  // one past the last placed line
  while (last < lc.Lines.size() && lc.Lines[last].Start < limit && lc.Lines[last].Bottom - top <= avail + 0.5) ++last;
  if (last == first && Rect.Top <= Page.Top && lc.Lines[first].Start < limit) last = first + 1;
  if (last == first) return from;
  const int next = last < lc.Lines.size() ? std::min(lc.Lines[last].Start, limit) : limit;
  const double bottom = lc.Lines[last - 1].Bottom;
  if (Used) Used->Bottom = Rect.Top + Integer(std::ceil(bottom - top));

  if (Render) {
    QPainter* p = Canvas->Painter();
    if (p) {
      const double dpiX = std::max(1, Canvas->GetDeviceCaps(LOGPIXELSX));
      const double dpiY = std::max(1, Canvas->GetDeviceCaps(LOGPIXELSY));
      const double sx = dpiX / 1440.0, sy = dpiY / 1440.0;
      p->save();
      const QTransform t = QTransform::fromTranslate(0, -top) * QTransform::fromScale(sx, sy) *
                           QTransform::fromTranslate(Rect.Left * sx, Rect.Top * sy);
      p->setWorldTransform(t * p->worldTransform());
      p->setPen(QColor(Qt::black));
      p->setBrush(Qt::NoBrush);
      p->setBackgroundMode(Qt::TransparentMode);
      p->setRenderHint(QPainter::TextAntialiasing, true);
      // Characters of the first line before the range belong to the previous rectangle.
      const TLine& fl = lc.Lines[first];
      if (from > fl.Start) {
        const QTextLine line = fl.Block.layout()->lineAt(fl.Index);
        const double x = (fl.Block.layout()->position().x() + line.cursorToX(from - fl.Block.position())) * lc.Units;
        QRegion keep(QRect(-100000000, int(std::floor(fl.Bottom)), 200000000, 200000000));
        keep +=
            QRect(int(std::floor(x)), int(std::floor(fl.Top)) - 1, 200000000, int(std::ceil(fl.Bottom - fl.Top)) + 2);
        p->setClipRegion(keep, Qt::IntersectClip);
      }
      // Exactly the placed lines, each from its own layout (in layout units).
      p->setWorldTransform(QTransform::fromScale(lc.Units, lc.Units) * p->worldTransform());
      for (size_t i = first; i < last; ++i) {
        const TLine& l = lc.Lines[i];
        QTextLayout* tl = l.Block.layout();
        // A line whose glyphs the device cannot hold (its height is its largest font's) is left out.
        const QTextLine tline = tl->lineAt(l.Index);
        if (!graphics_detail::GlyphsFit(p->combinedTransform(), tline.ascent() + tline.descent()) ||
            !graphics_detail::WithinDeviceLimit(
                p->worldTransform(), QRectF(tl->position() + tline.position(), tline.naturalTextRect().size())))
          continue;
        const double lineHeight = tline.ascent() + tline.descent();
        if (lineHeight * graphics_detail::TransformStretch(p->combinedTransform()) <=
                graphics_detail::MaxCachedGlyphPixels &&
            lineHeight <= graphics_detail::MaxCachedFontPixels)
          tline.draw(p, tl->position());
        else
          DrawLineOutlines(p, l.Block, tline, tl->position());
        // A bullet before the first line of a list paragraph.
        if (l.Index == 0 && l.Block.textList()) {
          const QTextLine line = tl->lineAt(0);
          QFont f = l.Block.charFormat().font();
          f.setPixelSize(std::max(1, int(std::lround((f.pointSizeF() > 0 ? f.pointSizeF() : 12) * 20 / lc.Units))));
          if (!graphics_detail::SetPainterFont(p, f)) continue;
          const QFontMetricsF fm(f);
          const QString bullet(QChar(0x2022));
          graphics_detail::DrawGlyphs(p,
                                      QPointF(tl->position().x() + line.x() - fm.horizontalAdvance(bullet) * 2,
                                              tl->position().y() + line.y() + line.ascent()),
                                      bullet);
        }
      }
      p->restore();
    }
  }
  return next;
}
