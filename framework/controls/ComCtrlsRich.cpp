// The rich edit over the shared rich-text document: lines, selection, attributes, the rich-edit
// messages and printing.
#include "framework/controls/ComCtrlsRich.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTextList>
#include <cmath>

#include "framework/controls/StdCtrlsInternal.h"
#include "framework/graphics/Clipbrd.h"
#include "framework/printers/Printers.h"
#include "framework/rtl/ScopeGuard.h"
#include "framework/rtl/SysUtils.h"

// A rich edit whose text lives in a shared document owned by the control, so it works with or
// without a window; the Qt widget only displays that document. Cursor and SetCursor hide whether
// the selection sits in the widget or in FCursor. Attribute objects send format changes as edit
// messages, which DefaultHandler passes to EditMessage and on to the Apply methods, so properties
// and raw messages share one path. DocumentChanged refreshes the cached plain text after each
// change. FSyncing silences the document's change signal during loads, and FEventMask decides
// which events are raised.
IMPLEMENT_CLASS(TTextAttributes, TPersistent)
IMPLEMENT_CLASS(TParaAttributes, TPersistent)
IMPLEMENT_CLASS(TCustomRichEdit, TWinControl)
IMPLEMENT_CLASS(TRichEdit, TCustomRichEdit)

namespace {
// Qt measures margins and tabs in pixels at 96 per inch, the control's properties in points at 72
// per inch.
constexpr double PointsPerPixel = 0.75;  // 72 / 96

// Rounds to the nearest point: 12 pixels give 9 points. PtToPx goes back, with 1584 being 22
// inches times 72.
Integer PxToPt(double Px) { return Integer(std::lround(Px * PointsPerPixel)); }
// Indents and tab stops stay within 22 inches, as the RTF reader keeps them.
double PtToPx(Integer Pt) { return std::clamp(Pt, -1584, 1584) / PointsPerPixel; }

// The editing widget; it lets the control set the formatting rectangle (EM_SETRECT).
class TRichTextWidget : public QTextEdit {
 public:
  using QAbstractScrollArea::setViewportMargins;
};

Word RtfClipboardFormat() {
  // Registering the same name gives the same id again, so one lookup on first use is enough.
  static const UINT id = RegisterClipboardFormat(QStringLiteral("Rich Text Format"));
  return Word(id);
}

// A block's first character and the position after its last.
std::pair<int, int> BlockSpan(const QTextCursor& C) {
  // Copies are moved so that the caller's cursor keeps its selection; both ends are widened to
  // whole paragraphs.
  QTextCursor a(C), b(C);
  a.setPosition(C.selectionStart());
  b.setPosition(C.selectionEnd());
  // A block's length counts its closing break, hence the - 1: a block at 10 with length 6 ends at
  // 15.
  return {a.block().position(), b.block().position() + b.block().length() - 1};
}
}  // namespace

// ---- lines ------------------------------------------------------------------------------------------------
class TRichEditStrings : public TStrings {
  // Presents the document's paragraphs as a string list. It keeps no text of its own, so indexes
  // are paragraph numbers and edits show at once.
  DECLARE_CLASS(TRichEditStrings, TStrings)
 public:
  explicit TRichEditStrings(TCustomRichEdit* AOwner = nullptr) : FEdit(AOwner) {}
  void Clear() override { FEdit->Clear(); }
  // Removes a paragraph together with one break, so the following lines move up. An index without
  // a paragraph is ignored.
  void Delete(Integer Index) override {
    QTextDocument* d = Doc();
    const QTextBlock b = d->findBlockByNumber(Index);
    if (!b.isValid()) return;
    QTextCursor c(b);
    // This selection includes the break before the block, which is what makes the line vanish; the
    // first block has none before it and is handled below.
    c.select(QTextCursor::BlockUnderCursor);
    if (Index == 0) {
      // The first paragraph takes its break along; a lone paragraph just empties.
      c.setPosition(b.position());
      // From the start of the first block to the start of the next, or only its text when it
      // stands alone.
      c.setPosition(b.next().isValid() ? b.next().position() : b.position() + b.length() - 1, QTextCursor::KeepAnchor);
    }
    c.removeSelectedText();
  }
  // Adds a line at Index. Past the end it appends; otherwise the text goes in front of the
  // paragraph now there and a break pushes that one down.
  void Insert(Integer Index, const String& S) override {
    QTextDocument* d = Doc();
    const int count = d->blockCount();
    String s = S;
    // Qt would see the carriage return as an extra character or break, so pairs are reduced to one
    // newline first.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Qt's document has one paragraph even when empty. Inserting at 0 then fills that paragraph;
    // the other path would leave a blank line after the new one.
    if (Index >= count || (count == 1 && d->characterCount() <= 1 && Index == 0 && !FAddingFirst)) {
      QTextCursor c(d);
      c.movePosition(QTextCursor::End);
      if (!(count == 1 && d->characterCount() <= 1)) c.insertBlock();
      c.insertText(s);
      return;
    }
    // A negative index counts as 0.
    QTextCursor c(d->findBlockByNumber(std::max(0, Index)));
    c.insertText(s);
    c.insertBlock();
  }
  // Reads from the current position to the end of the stream and chooses RTF or text by content,
  // unless PlainText forces text.
  void LoadFromStream(TStream* Stream, TEncoding* Encoding = nullptr) override {
    const Int64 size = Stream->Size() - Stream->Position();
    // A stream already at or past its end gives an empty buffer, not a negative size.
    QByteArray data(int(std::max<Int64>(0, size)), '\0');
    if (size > 0) Stream->ReadBuffer(data.data(), size);
    if (!FEdit->PlainText() && IsRtfText(data)) {
      FEdit->FRich->LoadRtf(data);
    } else {
      TEncoding* enc = Encoding;
      // Settles the encoding and returns how many leading bytes belong to its mark, so these do
      // not end up in the text.
      const Integer skip = TEncoding::GetBufferEncoding(data, enc, TEncoding::Default());
      FEdit->FRich->SetPlainText(enc->GetString(data.mid(skip)));
    }
    FEdit->DocumentChanged();
  }
  // With PlainText off the stream receives RTF, and Encoding plays no part.
  void SaveToStream(TStream* Stream, TEncoding* Encoding = nullptr) override {
    if (FEdit->PlainText()) {
      TStrings::SaveToStream(Stream, Encoding);
      return;
    }
    const QByteArray rtf = FEdit->FRich->SaveRtf();
    Stream->WriteBuffer(rtf.constData(), rtf.size());
  }

 protected:
  String Get(Integer Index) const override {
    const QTextBlock b = Doc()->findBlockByNumber(Index);
    // Reading a missing line throws, while Put and Delete quietly ignore one.
    if (!b.isValid()) throw EStringListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    QString t = b.text();
    // A line break inside a paragraph is shown as a vertical tab, so it is not mistaken for the
    // end of the line.
    t.replace(QChar::LineSeparator, QLatin1Char('\v'));
    return t;
  }
  Integer GetCount() const override {
    const QTextDocument* d = Doc();
    // An empty control has no lines.
    if (d->blockCount() == 1 && d->characterCount() <= 1) return 0;
    return d->blockCount();
  }
  void Put(Integer Index, const String& S) override {
    const QTextBlock b = Doc()->findBlockByNumber(Index);
    if (!b.isValid()) return;
    QTextCursor c(b);
    // Selects the text but not the break, so the insertion replaces the line and leaves its
    // neighbours alone.
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    c.insertText(S);
  }
  // Adds a closing line break to the plain text, except when there are no lines; SetTextStr takes
  // one off again, so a round trip does not grow the text.
  String GetTextStr() const override {
    const String t = FEdit->FRich->PlainText();
    return GetCount() == 0 ? String() : t + QStringLiteral("\r\n");
  }
  void SetTextStr(const String& Value) override {
    String v = Value;
    // Without this the final break would create an additional empty paragraph.
    if (v.endsWith(QStringLiteral("\r\n"))) v.chop(2);
    FEdit->FRich->SetPlainText(v);
    FEdit->DocumentChanged();
  }

 private:
  QTextDocument* Doc() const { return FEdit->FRich->Document(); }
  // Not owned: the edit owns this list through FLines. Most methods use the pointer unchecked, so
  // a list made without an edit cannot serve them.
  TCustomRichEdit* FEdit;
  bool FAddingFirst = false;
};
IMPLEMENT_CLASS(TRichEditStrings, TStrings)

// ---- text attributes ----------------------------------------------------------------------------------------
QTextCharFormat TTextAttributes::Format() const {
  // Attributes without a control read as an empty format, and the getters then fall back to their
  // own defaults.
  if (!FRichEdit) return QTextCharFormat();
  QTextDocument* d = FRichEdit->FRich->Document();
  // The default attributes are the document's default font, which carries no colour.
  if (FType == atDefaultText) {
    QTextCharFormat f;
    f.setFont(d->defaultFont());
    return f;
  }
  QTextCursor c = FRichEdit->Cursor();
  if (c.hasSelection()) {
    // The format of the selection's first character.
    QTextCursor first(d);
    // Qt reports the format of the character before the cursor, so the first selected character is
    // read from one position further on.
    first.setPosition(c.selectionStart() + 1);
    QTextCharFormat f = first.charFormat();
    return f;
  }
  return c.charFormat();
}

// All character setters end here. Only properties present in F are changed, so a setter fills in
// just its own. The struct lives on the stack, as Perform finishes before returning.
void TTextAttributes::Merge(const QTextCharFormat& F) {
  if (!FRichEdit) return;
  TCharFormat2 cf{F};
  FRichEdit->Perform(EM_SETCHARFORMAT, FType == atDefaultText ? SCF_DEFAULT : SCF_SELECTION, &cf);
}

// Carries out EM_SETCHARFORMAT, either on the document's default font or on the current selection.
void TCustomRichEdit::ApplyCharFormat(bool Selection, const QTextCharFormat& F) {
  if (!Selection) {
    QTextDocument* d = FRich->Document();
    QFont font = d->defaultFont();
    // Each property is tested, so setting the size alone leaves the family and the style flags as
    // they were.
    if (F.hasProperty(QTextFormat::FontFamilies)) font.setFamilies(F.fontFamilies().toStringList());
    if (F.hasProperty(QTextFormat::FontPointSize)) font.setPointSizeF(F.fontPointSize());
    if (F.hasProperty(QTextFormat::FontWeight)) font.setWeight(QFont::Weight(F.fontWeight()));
    if (F.hasProperty(QTextFormat::FontItalic)) font.setItalic(F.fontItalic());
    if (F.hasProperty(QTextFormat::FontUnderline)) font.setUnderline(F.fontUnderline());
    if (F.hasProperty(QTextFormat::FontStrikeOut)) font.setStrikeOut(F.fontStrikeOut());
    d->setDefaultFont(font);
    return;
  }
  QTextCursor c = Cursor();
  c.mergeCharFormat(F);
  SetCursor(c);
  // With nothing selected there are no characters to change; the widget's current format makes the
  // text typed next take the new look.
  if (!c.hasSelection() && FEdit) FEdit->mergeCurrentCharFormat(F);
}

// From a font, the properties are gathered into one format and merged once, so a single message is
// sent rather than one per property.
void TTextAttributes::Assign(TPersistent* Source) {
  if (auto* f = dynamic_cast<TFont*>(Source)) {
    QTextCharFormat q;
    q.setFontFamilies({f->Name()});
    q.setFontPointSize(f->Size());
    // Written as Normal, not left out, so that assigning a plain font also removes bold.
    q.setFontWeight(f->Style().Contains(fsBold) ? QFont::Bold : QFont::Normal);
    q.setFontItalic(f->Style().Contains(fsItalic));
    q.setFontUnderline(f->Style().Contains(fsUnderline));
    q.setFontStrikeOut(f->Style().Contains(fsStrikeOut));
    q.setForeground(ColorToQColor(f->Color()));
    Merge(q);
    return;
  }
  if (auto* a = dynamic_cast<TTextAttributes*>(Source)) {
    Merge(a->Format());
    return;
  }
  inherited::Assign(Source);
}

// The reverse direction; into another attributes object it merges the format as read, without
// going through the separate properties.
void TTextAttributes::AssignTo(TPersistent* Dest) {
  if (auto* f = dynamic_cast<TFont*>(Dest)) {
    f->SetName(Name());
    f->SetSize(Size());
    f->SetStyle(Style());
    f->SetColor(Color());
    f->SetCharset(Charset());
    return;
  }
  if (auto* a = dynamic_cast<TTextAttributes*>(Dest)) {
    a->Merge(Format());
    return;
  }
  inherited::AssignTo(Dest);
}

TFontCharset TTextAttributes::Charset() const { return DEFAULT_CHARSET; }
void TTextAttributes::SetCharset(TFontCharset) {}

TColor TTextAttributes::Color() const {
  const QTextCharFormat f = Format();
  // Text without a colour of its own reads as the window text colour.
  return f.hasProperty(QTextFormat::ForegroundBrush) ? QColorToColor(f.foreground().color()) : clWindowText;
}
void TTextAttributes::SetColor(TColor Value) {
  QTextCharFormat f;
  f.setForeground(ColorToQColor(Value));
  Merge(f);
}

// Returns the first family in the list, or the document's default family if the text names none.
String TTextAttributes::Name() const {
  const QStringList fam = Format().fontFamilies().toStringList();
  if (!fam.isEmpty()) return fam.first();
  return FRichEdit ? FRichEdit->FRich->Document()->defaultFont().family() : String();
}
void TTextAttributes::SetName(const String& Value) {
  QTextCharFormat f;
  const QString mapped = MapFontFamily(Value);
  // The requested name stays first, so Name returns what was set; the mapped family follows as a
  // substitute.
  f.setFontFamilies(mapped == Value ? QStringList{Value} : QStringList{Value, mapped});
  Merge(f);
}

TFontPitch TTextAttributes::Pitch() const { return Format().fontFixedPitch() ? fpFixed : fpDefault; }
void TTextAttributes::SetPitch(TFontPitch Value) {
  QTextCharFormat f;
  f.setFontFixedPitch(Value == fpFixed);
  Merge(f);
}

// Falls back from the text's own size to the default font's size, and then to 12, so the result is
// not 0.
Integer TTextAttributes::Size() const {
  const QTextCharFormat f = Format();
  double pt = f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize() : 0;
  if (pt <= 0 && FRichEdit) pt = FRichEdit->FRich->Document()->defaultFont().pointSizeF();
  return Integer(std::lround(pt > 0 ? pt : 12));
}
void TTextAttributes::SetSize(Integer Value) {
  // Zero and negative sizes have no meaning as a point size and are ignored.
  if (Value <= 0) return;
  QTextCharFormat f;
  f.setFontPointSize(Value);
  Merge(f);
}

// Negative by the platform's convention for character height: size 12 gives -MulDiv(12, 96, 72) =
// -16. SetHeight takes the absolute value, so -16 leads back to 12.
Integer TTextAttributes::Height() const { return -MulDiv(Size(), 96, 72); }
void TTextAttributes::SetHeight(Integer Value) { SetSize(MulDiv(std::abs(Value), 72, 96)); }

TFontStyles TTextAttributes::Style() const {
  const QTextCharFormat f = Format();
  TFontStyles s;
  // Weights from demi-bold up count as bold, so a semi-bold font reads as bold although SetStyle
  // writes Bold itself.
  if (f.fontWeight() >= QFont::DemiBold) s << fsBold;
  if (f.fontItalic()) s << fsItalic;
  if (f.fontUnderline()) s << fsUnderline;
  if (f.fontStrikeOut()) s << fsStrikeOut;
  return s;
}
void TTextAttributes::SetStyle(const TFontStyles& Value) {
  QTextCharFormat f;
  // The four properties are always written, including the ones that are off, since a merge cannot
  // clear what is not mentioned.
  f.setFontWeight(Value.Contains(fsBold) ? QFont::Bold : QFont::Normal);
  f.setFontItalic(Value.Contains(fsItalic));
  f.setFontUnderline(Value.Contains(fsUnderline));
  f.setFontStrikeOut(Value.Contains(fsStrikeOut));
  Merge(f);
}

// ---- paragraph attributes ---------------------------------------------------------------------------------
QTextBlockFormat TParaAttributes::Format() const {
  // Reads the paragraph at the cursor; in a selection over several paragraphs the others are not
  // consulted.
  return FRichEdit ? FRichEdit->Cursor().blockFormat() : QTextBlockFormat();
}

// Wraps an edit of one block format in a message; ApplyParaFormat then runs it for each paragraph
// touched by the selection. The callback must change only its own properties, as it receives the
// paragraph's present format.
void TParaAttributes::Apply(const std::function<void(QTextBlockFormat&)>& Change) {
  if (!FRichEdit) return;
  TParaFormat2 pf;
  pf.Change = Change;
  FRichEdit->Perform(EM_SETPARAFORMAT, 0, &pf);
}

// Carries out EM_SETPARAFORMAT: first the callback for each paragraph, then the bullet state, and
// last the refresh of the cached text.
void TCustomRichEdit::ApplyParaFormat(const TParaFormat2& Format) {
  QTextCursor sel = Cursor();
  QTextDocument* d = FRich->Document();
  if (Format.Change) {
    const auto [from, to] = BlockSpan(sel);
    QTextCursor c(d);
    // One edit block makes the change to many paragraphs a single undo step.
    c.beginEditBlock();
    // Includes a paragraph that is only partly selected, since the span was widened to whole
    // blocks.
    for (QTextBlock b = d->findBlock(from); b.isValid() && b.position() <= to; b = b.next()) {
      c.setPosition(b.position());
      QTextBlockFormat f = b.blockFormat();
      Format.Change(f);
      c.setBlockFormat(f);
    }
    c.endEditBlock();
  }
  QTextList* list = sel.currentList();
  // Creates a list only if the cursor is not in one, so asking for bullets twice does not start a
  // second list.
  if (Format.Numbering == nsBullet && !list) {
    QTextListFormat lf;
    lf.setStyle(QTextListFormat::ListDisc);
    sel.createList(lf);
  } else if (Format.Numbering == nsNone && list) {
    const auto [from, to] = BlockSpan(sel);
    for (QTextBlock b = d->findBlock(from); b.isValid() && b.position() <= to; b = b.next())
      if (b.textList()) b.textList()->remove(b);
    QTextBlockFormat f = sel.blockFormat();
    // Leaving a list turns the list's indent into the block's indent; resetting it moves the text
    // back to the margin.
    f.setIndent(0);
    sel.setBlockFormat(f);
  }
  DocumentChanged();
}

void TParaAttributes::Assign(TPersistent* Source) {
  if (auto* p = dynamic_cast<TParaAttributes*>(Source)) {
    SetAlignment(p->Alignment());
    SetFirstIndent(p->FirstIndent());
    SetLeftIndent(p->LeftIndent());
    SetRightIndent(p->RightIndent());
    SetNumbering(p->Numbering());
    return;
  }
  inherited::Assign(Source);
}

// Anything that is neither centred nor right, justified text included, reads as left.
TAlignment TParaAttributes::Alignment() const {
  const Qt::Alignment a = Format().alignment();
  if (a & Qt::AlignHCenter) return taCenter;
  if (a & Qt::AlignRight) return taRightJustify;
  return taLeftJustify;
}
void TParaAttributes::SetAlignment(TAlignment Value) {
  Apply([Value](QTextBlockFormat& F) {
    // AlignAbsolute keeps left and right fixed; otherwise Qt would mirror them in right-to-left
    // paragraphs.
    F.setAlignment(Value == taCenter         ? Qt::AlignHCenter
                   : Value == taRightJustify ? Qt::AlignRight | Qt::AlignAbsolute
                                             : Qt::AlignLeft | Qt::AlignAbsolute);
  });
}

// The control counts the first line from the margin and the other lines from the first; Qt stores
// the other lines as leftMargin and the first relative to them as textIndent. The first line is
// thus the sum of the two.
Integer TParaAttributes::FirstIndent() const {
  const QTextBlockFormat f = Format();
  return PxToPt(f.leftMargin() + f.textIndent());
}
void TParaAttributes::SetFirstIndent(Integer Value) {
  Apply([Value](QTextBlockFormat& F) {
    const double left = -F.textIndent();  // the other lines relative to the first
    // Shifts the whole paragraph, so the distance between the first line and the rest stays the
    // same.
    F.setLeftMargin(PtToPx(Value) + left);
    F.setTextIndent(-left);
  });
}

Integer TParaAttributes::LeftIndent() const { return PxToPt(-Format().textIndent()); }
// Moves the other lines while the first stays put. With a first indent of 36 points (48 pixels)
// and a left indent of 18 (24 pixels), leftMargin becomes 72 and textIndent -24; reading back
// gives 48 pixels, 36 points, for the first line.
void TParaAttributes::SetLeftIndent(Integer Value) {
  Apply([Value](QTextBlockFormat& F) {
    const double first = F.leftMargin() + F.textIndent();
    F.setLeftMargin(first + PtToPx(Value));
    F.setTextIndent(-PtToPx(Value));
  });
}

Integer TParaAttributes::RightIndent() const { return PxToPt(Format().rightMargin()); }
void TParaAttributes::SetRightIndent(Integer Value) {
  Apply([Value](QTextBlockFormat& F) { F.setRightMargin(PtToPx(Value)); });
}

TNumberingStyle TParaAttributes::Numbering() const {
  // Any list counts as bullets, whatever its style.
  return FRichEdit && FRichEdit->Cursor().currentList() ? nsBullet : nsNone;
}
// Sends no callback, just the numbering, so the paragraphs' other properties are touched only as
// far as leaving a list requires.
void TParaAttributes::SetNumbering(TNumberingStyle Value) {
  if (!FRichEdit) return;
  TParaFormat2 pf;
  pf.Numbering = Value;
  FRichEdit->Perform(EM_SETPARAFORMAT, 0, &pf);
}

Integer TParaAttributes::Tab(Byte Index) const {
  const QList<QTextOption::Tab> t = Format().tabPositions();
  // An index without a tab stop reads as 0.
  return Index < t.size() ? PxToPt(t[Index].position) : 0;
}
void TParaAttributes::SetTab(Byte Index, Integer Value) {
  Apply([Index, Value](QTextBlockFormat& F) {
    // Setting a stop beyond the end grows the list up to it with default stops in between.
    QList<QTextOption::Tab> t = F.tabPositions();
    while (t.size() <= Index) t << QTextOption::Tab();
    t[Index].position = PtToPx(Value);
    F.setTabPositions(t);
  });
}
Integer TParaAttributes::TabCount() const { return Integer(Format().tabPositions().size()); }
void TParaAttributes::SetTabCount(Integer Value) {
  Apply([Value](QTextBlockFormat& F) {
    QList<QTextOption::Tab> t = F.tabPositions();
    // At most 32 stops. New ones are spaced 36 points apart by their place in the list, so an
    // empty list grows as 36, 72, 108.
    const int n = std::clamp(Value, 0, 32);
    while (t.size() > n) t.removeLast();
    while (t.size() < n) t << QTextOption::Tab(PtToPx(36 * (int(t.size()) + 1)), QTextOption::LeftTab);
    F.setTabPositions(t);
  });
}

// ---- the control -----------------------------------------------------------------------------------------
TCustomRichEdit::TCustomRichEdit(TComponent* AOwner) : TWinControl(AOwner) {
  FControlStyle = TControlStyle{csClickEvents, csSetCaption, csDoubleClicks};
  SetBounds(0, 0, 185, 89);
  FTabStop = true;
  FParentColor = false;
  FColor = clWindow;
  FBrush->SetColor(FColor);
  // Comes first among the helpers: the cursor, the default font and the signal connection below
  // all need the document.
  FRich = std::make_unique<TRichTextDocument>();
  FCursor = std::make_unique<QTextCursor>(FRich->Document());
  FLines = std::make_unique<TRichEditStrings>(this);
  FSelAttributes = std::make_unique<TTextAttributes>(this, atSelected);
  FDefAttributes = std::make_unique<TTextAttributes>(this, atDefaultText);
  FParagraph = std::make_unique<TParaAttributes>(this);
  ApplyDefaultFont();
  // Connected after the default font is set, so building the control raises no change. The
  // document is also the receiver, so the connection ends with it.
  QObject::connect(FRich->Document(), &QTextDocument::contentsChanged, FRich->Document(), [this] {
    // Set while text is being loaded; the loading method then refreshes the cache and decides
    // about OnChange itself.
    if (FSyncing) return;
    DocumentChanged();
    NotifyChange();
  });
}

// The replacement document has the widget as its parent, so Qt deletes the two together.
TCustomRichEdit::~TCustomRichEdit() {
  // The widget must not outlive the document it shows.
  if (FEdit) FEdit->setDocument(new QTextDocument(FEdit));
  FEdit = nullptr;
}

void TCustomRichEdit::SetLines(TStrings* Value) { FLines->Assign(Value); }

// Copies the control's font to the document's default, which applies wherever the text has no
// format of its own.
void TCustomRichEdit::ApplyDefaultFont() {
  QFont f(MapFontFamily(Font()->Name()));
  // Qt accepts only positive point sizes.
  f.setPointSizeF(std::max(1, Font()->Size()));
  f.setBold(Font()->Style().Contains(fsBold));
  f.setItalic(Font()->Style().Contains(fsItalic));
  f.setUnderline(Font()->Style().Contains(fsUnderline));
  f.setStrikeOut(Font()->Style().Contains(fsStrikeOut));
  FRich->Document()->setDefaultFont(f);
}

void TCustomRichEdit::FontChanged() {
  ApplyDefaultFont();
  TWinControl::FontChanged();
}

// Brings the cached FText in line with the document. Every path that alters the document with
// signals held back has to call it.
void TCustomRichEdit::DocumentChanged() { FText = FRich->PlainText(); }

String TCustomRichEdit::RtfText() const { return String::fromLatin1(FRich->SaveRtf()); }

// Replaces the contents and raises one change at the end, in place of the many the document would
// signal while loading.
void TCustomRichEdit::SetRtfText(const String& Value) {
  ++FSyncing;
  FRich->LoadText(Value);
  --FSyncing;
  FCursor->setPosition(0);
  DocumentChanged();
  NotifyChange();
}

// Sets the text as a fresh starting point: no change event is raised and the modified flag is
// cleared.
void TCustomRichEdit::SetTextValue(const String& Value) {
  ++FSyncing;
  FRich->LoadText(Value);
  --FSyncing;
  DocumentChanged();
  SetModified(false);
}

// Returns a copy of the widget's cursor, or of the stored one while there is no window. A moved
// copy has to be handed back through SetCursor to take effect.
QTextCursor TCustomRichEdit::Cursor() const { return FEdit ? FEdit->textCursor() : *FCursor; }

void TCustomRichEdit::SetCursor(const QTextCursor& C) {
  if (FEdit)
    FEdit->setTextCursor(C);
  else
    *FCursor = C;
  // Raised only if the mask asks for selection events.
  if (FEventMask & ENM_SELCHANGE) SelectionChange();
}

Integer TCustomRichEdit::SelStart() const { return Cursor().selectionStart(); }

void TCustomRichEdit::SetSelStart(Integer Value) {
  QTextCursor c = Cursor();
  // Moving without KeepAnchor also drops the existing selection, so SelStart must be set before
  // SelLength.
  c.setPosition(std::clamp(Value, 0, FRich->TextLength()));
  SetCursor(c);
}

Integer TCustomRichEdit::SelLength() const {
  const QTextCursor c = Cursor();
  return c.selectionEnd() - c.selectionStart();
}

// Anchors at the start of the present selection and stretches to the new length, cut off at the
// end of the text.
void TCustomRichEdit::SetSelLength(Integer Value) {
  QTextCursor c = Cursor();
  const int start = c.selectionStart();
  c.setPosition(start);
  c.setPosition(std::clamp(start + Value, 0, FRich->TextLength()), QTextCursor::KeepAnchor);
  SetCursor(c);
}

// Qt marks breaks with special separators. Each is swapped for one character, so the result stays
// as long as SelLength says.
String TCustomRichEdit::SelText() const {
  String s = Cursor().selectedText();
  s.replace(QChar::ParagraphSeparator, QLatin1Char('\r'));
  s.replace(QChar::LineSeparator, QLatin1Char('\v'));
  return s;
}

void TCustomRichEdit::SetSelText(const String& Value) {
  QTextCursor c = Cursor();
  String v = Value;
  // Pairs are handled before single carriage returns; the other way round each pair would become
  // two breaks.
  v.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  v.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  v.replace(QLatin1Char('\v'), QChar::LineSeparator);
  if (c.hasSelection()) {
    // Keep the format of the first replaced character.
    QTextCursor first(FRich->Document());
    // One past the start, because Qt gives the format of the character before the cursor.
    first.setPosition(c.selectionStart() + 1);
    c.insertText(v, first.charFormat());
  } else {
    c.insertText(v);
  }
  SetCursor(c);
}

void TCustomRichEdit::SelectAll() {
  QTextCursor c = Cursor();
  c.select(QTextCursor::Document);
  SetCursor(c);
}

// Deletes the selected text; a read-only control ignores the request.
void TCustomRichEdit::ClearSelection() {
  if (FReadOnly) return;
  QTextCursor c = Cursor();
  c.removeSelectedText();
  SetCursor(c);
}

void TCustomRichEdit::Clear() {
  FRich->Document()->clear();
  FCursor->setPosition(0);
  DocumentChanged();
}

// X is the offset in the paragraph and Y the paragraph number, both from 0, measured at the start
// of the selection. Wrapped lines are not counted.
TPoint TCustomRichEdit::CaretPos() const {
  const QTextCursor c = Cursor();
  const QTextBlock b = FRich->Document()->findBlock(c.selectionStart());
  return TPoint(c.selectionStart() - b.position(), b.blockNumber());
}

void TCustomRichEdit::SetCaretPos(const TPoint& Value) {
  const QTextBlock b = FRich->Document()->findBlockByNumber(std::max(0, Value.Y));
  if (!b.isValid()) return;
  QTextCursor c = Cursor();
  // The last column is just before the break, so too large an X stays in the same paragraph.
  c.setPosition(b.position() + std::clamp(Value.X, 0, b.length() - 1));
  SetCursor(c);
}

// Returns the start of the first match at or after StartPos, or -1. The match must lie wholly
// within Length characters of StartPos; a negative Length searches to the end.
Integer TCustomRichEdit::FindText(const String& SearchStr, Integer StartPos, Integer Length,
                                  const TSearchTypes& Options) {
  if (SearchStr.isEmpty()) return -1;
  QTextDocument::FindFlags flags;
  if (Options.Contains(stMatchCase)) flags |= QTextDocument::FindCaseSensitively;
  if (Options.Contains(stWholeWord)) flags |= QTextDocument::FindWholeWords;
  QTextCursor from(FRich->Document());
  from.setPosition(std::clamp(StartPos, 0, FRich->TextLength()));
  const QTextCursor hit = FRich->Document()->find(SearchStr, from, flags);
  if (hit.isNull()) return -1;
  // Added as Int64, so a very large Length does not overflow.
  const Int64 end = Length < 0 ? FRich->TextLength() : Int64(StartPos) + Length;
  // Qt's search has no end limit, so the range is checked afterwards.
  if (hit.selectionEnd() > end) return -1;
  return hit.selectionStart();
}

void TCustomRichEdit::CopyToClipboard() {
  const QTextCursor c = Cursor();
  if (!c.hasSelection()) return;
  String text = SelText();
  // The clipboard expects full line ends, whereas SelText gives a lone carriage return.
  text.replace(QLatin1Char('\r'), QStringLiteral("\r\n"));
  TClipboard* cb = Clipboard();
  cb->Open();
  // Closes the clipboard even if one of the calls below throws.
  auto Cleanup = ScopeGuard([&] { cb->Close(); });
  cb->Clear();
  cb->SetAsText(text);
  // Stored beside the plain text, so the receiving program can take whichever form it understands.
  cb->SetBuffer(RtfClipboardFormat(), DocumentToRtf(FRich->Document(), c.selectionStart(), c.selectionEnd()));
}
void TCustomRichEdit::CutToClipboard() {
  if (FReadOnly || !Cursor().hasSelection()) return;
  // Copy before delete, as the text is gone afterwards.
  CopyToClipboard();
  ClearSelection();
}
// Prefers RTF, which keeps the formatting, and falls back to plain text when there is none or it
// does not look like RTF.
void TCustomRichEdit::PasteFromClipboard() {
  if (FReadOnly) return;
  TClipboard* cb = Clipboard();
  QTextCursor c = Cursor();
  const QByteArray rtf = cb->HasFormat(RtfClipboardFormat()) ? cb->GetBuffer(RtfClipboardFormat()) : QByteArray();
  if (IsRtfText(rtf)) {
    InsertRtf(c, rtf);
    // Hands back the moved cursor, leaving the caret where the insertion put it.
    SetCursor(c);
  } else if (cb->HasFormat(CF_TEXT) || cb->HasFormat(CF_UNICODETEXT)) {
    SetSelText(cb->AsText());
  }
}
void TCustomRichEdit::Undo() {
  if (!FReadOnly) FRich->Document()->undo();
}
bool TCustomRichEdit::CanUndo() const { return FRich->Document()->isUndoAvailable(); }

bool TCustomRichEdit::Modified() const { return FRich->Document()->isModified(); }
void TCustomRichEdit::SetModified(bool Value) { FRich->Document()->setModified(Value); }

void TCustomRichEdit::SetReadOnly(bool Value) {
  FReadOnly = Value;
  ApplyState();
}
void TCustomRichEdit::SetWordWrap(bool Value) {
  FWordWrap = Value;
  ApplyState();
}
void TCustomRichEdit::SetScrollBars(TScrollStyle Value) {
  FScrollBars = Value;
  ApplyState();
}
void TCustomRichEdit::SetWantTabs(bool Value) {
  FWantTabs = Value;
  ApplyState();
}
void TCustomRichEdit::SetAlignment(TAlignment Value) {
  FAlignment = Value;
  // The control's alignment is the alignment of its paragraphs.
  QTextCursor keep = Cursor();
  SelectAll();
  FParagraph->SetAlignment(Value);
  SetCursor(keep);
}
void TCustomRichEdit::SetBorderStyle(TBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  // Lets the base class react to the new border before the widget's frame is adjusted.
  Perform(CM_BORDERCHANGED, 0, 0);
  ApplyState();
}

void TCustomRichEdit::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  if (FBorderStyle == bsSingle) {
    if (FCtl3D)
      Params.ExStyle |= WS_EX_CLIENTEDGE;
    else
      Params.Style |= WS_BORDER;
  }
}

QWidget* TCustomRichEdit::CreateWidget(const TCreateParams&) {
  auto* e = new TRichTextWidget;
  // The document goes in before the cursor, because a cursor is valid only for the document the
  // widget shows.
  e->setDocument(FRich->Document());
  e->setTextCursor(*FCursor);
  FEdit = e;
  // Covers selection changes made by the user in the widget, which do not pass through SetCursor.
  QObject::connect(e, &QTextEdit::selectionChanged, e, [this] {
    if (FEventMask & ENM_SELCHANGE) SelectionChange();
  });
  return e;
}

void TCustomRichEdit::CreateWnd() {
  TWinControl::CreateWnd();
  ApplyState();
}

// Saves the selection in FCursor, so Cursor keeps working without a window and the next
// CreateWidget can restore it. This must precede setDocument, which gives the widget a new cursor.
void TCustomRichEdit::DestroyWnd() {
  if (FEdit) {
    *FCursor = FEdit->textCursor();
    FEdit->setDocument(new QTextDocument(FEdit));
  }
  FEdit = nullptr;
  TWinControl::DestroyWnd();
}

// Brings the widget in line with the fields; harmless without a window, as CreateWnd calls it
// again.
void TCustomRichEdit::ApplyState() {
  if (!FEdit) return;
  FEdit->setReadOnly(FReadOnly);
  FEdit->setFrameShape(FBorderStyle == bsSingle ? QFrame::StyledPanel : QFrame::NoFrame);
  const bool hs = FScrollBars == TScrollStyle::ssHorizontal || FScrollBars == ssBoth;
  const bool vs = FScrollBars == ssVertical || FScrollBars == ssBoth;
  const auto policy = [this](bool On) {
    // A requested bar appears on demand or permanently, depending on FHideScrollBars; one not
    // requested stays off.
    return On ? (FHideScrollBars ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOn) : Qt::ScrollBarAlwaysOff;
  };
  FEdit->setHorizontalScrollBarPolicy(policy(hs));
  FEdit->setVerticalScrollBarPolicy(policy(vs));
  // A horizontal scroll bar rules out wrapping, since wrapped lines never run past the edge.
  FEdit->setLineWrapMode(FWordWrap && !hs ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
  FEdit->setTabChangesFocus(!FWantTabs);
  ApplyFormatRect();
}

void TCustomRichEdit::ApplyFormatRect() {
  // The cast holds because CreateWidget makes FEdit a TRichTextWidget; that class only opens up
  // the protected margin setter.
  auto* w = static_cast<TRichTextWidget*>(FEdit);
  if (!w) return;
  if (FFormatRect.IsEmpty()) {
    w->setViewportMargins(0, 0, 0, 0);
    return;
  }
  // The rectangle is in client coordinates; the viewport sits inside the frame.
  const QRect vp = w->contentsRect();
  // Turns the rectangle into distances from the viewport's edges: an inner left of 2 and a
  // rectangle starting at 10 give a margin of 8. The + 1 is there because QRect's right is the
  // last pixel inside. The bottom is not limited.
  w->setViewportMargins(std::max(0, FFormatRect.Left - vp.left()), std::max(0, FFormatRect.Top - vp.top()),
                        std::max(0, vp.right() + 1 - FFormatRect.Right), 0);
}

// Tells the dialog code which keys the control keeps for itself; Tab and Return depend on their
// Want properties.
void TCustomRichEdit::WMGetDlgCode(TWMGetDlgCode& Message) {
  Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_HASSETSEL;
  if (FWantTabs) Message.Result |= DLGC_WANTTAB;
  if (FWantReturns) Message.Result |= DLGC_WANTALLKEYS;
}

void TCustomRichEdit::NotifyChange() {
  // Without ENM_CHANGE in the mask, edits stay silent, as with the platform's control.
  if (FEventMask & ENM_CHANGE) Change();
}

void TCustomRichEdit::Change() {
  if (OnChange && !ComponentState().Contains(csLoading)) OnChange(this);
}

void TCustomRichEdit::SelectionChange() {
  if (OnSelectionChange && !ComponentState().Contains(csLoading)) OnSelectionChange(this);
}

// Prints page by page: FormatRange draws what fits and returns the position of the next character
// to print.
void TCustomRichEdit::Print(const String& Caption) {
  TPrinter* p = Printer();
  p->SetTitle(Caption);
  p->BeginDoc();
  try {
    TCanvas* c = p->Canvas();
    // A device that reports 0 dots per inch must not lead to a division by zero.
    const Integer dx = std::max(1, c->GetDeviceCaps(LOGPIXELSX)), dy = std::max(1, c->GetDeviceCaps(LOGPIXELSY));
    // Page size in twips, 1440 to the inch: 4800 dots at 600 per inch give 11520, or 8 inches.
    const TRect page(0, 0, MulDiv(p->PageWidth(), 1440, dx), MulDiv(p->PageHeight(), 1440, dy));
    const Integer n = FRich->TextLength();
    Integer cp = 0;
    bool first = true;
    while (cp < n) {
      // BeginDoc has already opened the first page, so a new one is needed only from the second
      // round.
      if (!first) p->NewPage();
      first = false;
      const Integer next = FRich->FormatRange(c, page, page, cp, -1, true);
      // If nothing more fits, the position stands still; stopping here prevents endless empty
      // pages.
      if (next <= cp) break;
      cp = next;
    }
    FRich->FreeFormatCache();
    p->EndDoc();
  } catch (...) {
    // Drops the half-finished job before the error travels on.
    p->Abort();
    throw;
  }
}

// Handles the edit messages; true means the message is done, and false lets DefaultHandler try
// further. Pointers in LParam are tested, and a null one usually means that nothing is done.
bool TCustomRichEdit::EditMessage(TMessage& M) {
  switch (M.Msg) {
    case EM_FORMATRANGE: {
      auto* fr = reinterpret_cast<TFormatRange*>(M.LParam);
      // A null range is the platform's signal that the caller has finished formatting, so the
      // cache can go.
      if (!fr) {
        FRich->FreeFormatCache();
        M.Result = 0;
        return true;
      }
      TRect used;
      M.Result = FRich->FormatRange(fr->hdc, fr->rc, fr->rcPage, fr->chrg.cpMin, fr->chrg.cpMax, M.WParam != 0, &used);
      // Reports the area actually used back to the caller through the same structure.
      fr->rc = used;
      return true;
    }
    case EM_GETTEXTLENGTHEX: {
      auto* g = reinterpret_cast<TGetTextLengthEx*>(M.WParam);
      Integer n = FRich->TextLength();
      // A break counts as one position in the document but two characters as CRLF, so three
      // paragraphs add 2.
      if (g && (g->flags & GTL_USECRLF)) n += FRich->Document()->blockCount() - 1;
      M.Result = n;
      return true;
    }
    case EM_EXLIMITTEXT:
      SetMaxLength(Integer(M.LParam));
      M.Result = 0;
      return true;
    case WM_GETTEXTLENGTH:
      M.Result = LRESULT(FText.size());
      return true;
    case EM_SETTARGETDEVICE:
      // Lines wrap at the window or at the layout rectangle of the format range: nothing to keep.
      M.Result = 1;
      return true;
    case EM_EXGETSEL:
      if (auto* r = reinterpret_cast<TCharRange*>(M.LParam)) {
        r->cpMin = SelStart();
        r->cpMax = SelStart() + SelLength();
      }
      return true;
    case EM_EXSETSEL:
      if (auto* r = reinterpret_cast<const TCharRange*>(M.LParam)) {
        QTextCursor c = Cursor();
        const int n = FRich->TextLength();
        c.setPosition(std::clamp(r->cpMin, 0, n));
        // A negative end means the end of the text, so 0 and -1 select everything.
        c.setPosition(r->cpMax < 0 ? n : std::clamp(r->cpMax, 0, n), QTextCursor::KeepAnchor);
        SetCursor(c);
        M.Result = SelStart() + SelLength();
      }
      return true;
    case EM_GETSELTEXT:
      if (auto* out = reinterpret_cast<WideChar*>(M.LParam)) {
        const String s = SelText();
        std::copy(s.begin(), s.end(), out);
        // The caller's buffer needs room for the selected text and this closing zero; the result
        // leaves the zero out.
        out[s.size()] = QChar(0);
        M.Result = LRESULT(s.size());
      }
      return true;
    case EM_GETTEXTRANGE:
      if (auto* tr = reinterpret_cast<TTextRange*>(M.LParam); tr && tr->lpstrText) {
        const String s = FRich->TextRange(tr->chrg.cpMin, tr->chrg.cpMax);
        std::copy(s.begin(), s.end(), tr->lpstrText);
        tr->lpstrText[s.size()] = QChar(0);
        M.Result = LRESULT(s.size());
      }
      return true;
    case EM_STREAMIN:
      if (auto* es = reinterpret_cast<TEditStream*>(M.LParam); es && es->pfnCallback) {
        QByteArray data;
        Byte buf[4096];
        for (;;) {
          Integer got = 0;
          // The callback supplies the data in pieces of up to 4096 bytes; an error or an empty
          // piece ends the reading, and what has arrived by then is used.
          es->dwError = es->pfnCallback(es->dwCookie, buf, Integer(sizeof buf), &got);
          if (es->dwError != 0 || got <= 0) break;
          data.append(reinterpret_cast<const char*>(buf), std::min<Integer>(got, Integer(sizeof buf)));
        }
        const DWORD fmt = DWORD(M.WParam);
        // With SFF_SELECTION the data replaces the selection; without it the whole document is
        // cleared and filled anew.
        QTextCursor c = (fmt & SFF_SELECTION) ? Cursor() : QTextCursor(FRich->Document());
        if (!(fmt & SFF_SELECTION)) {
          FRich->Document()->clear();
          // Taken afresh after clear, so the insertion starts in the empty document.
          c = QTextCursor(FRich->Document());
        }
        if ((fmt & SF_RTF) && IsRtfText(data)) {
          InsertRtf(c, data);
        } else {
          // With SF_UNICODE the bytes are UTF-16, two to a unit; otherwise they are read as ANSI
          // text.
          String t = (fmt & SF_UNICODE)
                         ? QString::fromUtf16(reinterpret_cast<const char16_t*>(data.constData()), data.size() / 2)
                         : String(AnsiString::FromBytes(data));
          t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
          t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
          c.insertText(t);
        }
        if (!(fmt & SFF_SELECTION)) FCursor->setPosition(0);
        DocumentChanged();
        M.Result = LRESULT(data.size());
      }
      return true;
    case EM_STREAMOUT:
      if (auto* es = reinterpret_cast<TEditStream*>(M.LParam); es && es->pfnCallback) {
        const DWORD fmt = DWORD(M.WParam);
        const QTextCursor sel = Cursor();
        const bool selection = fmt & SFF_SELECTION;
        QByteArray data;
        if (fmt & SF_RTF) {
          data =
              selection ? DocumentToRtf(FRich->Document(), sel.selectionStart(), sel.selectionEnd()) : FRich->SaveRtf();
        } else {
          String t = selection ? SelText() : FRich->PlainText();
          // Only the selection needs this: SelText ends paragraphs with a lone carriage return.
          if (selection) t.replace(QLatin1Char('\r'), QStringLiteral("\r\n"));
          data = (fmt & SF_UNICODE) ? QByteArray(reinterpret_cast<const char*>(t.utf16()), int(t.size() * 2))
                                    : AnsiString(t).Bytes();
        }
        Integer at = 0;
        while (at < data.size()) {
          Integer done = 0;
          // Hands out at most 4096 bytes at a time: 10000 bytes go as 4096, 4096 and 1808 if the
          // callback takes each piece whole.
          const Integer chunk = std::min<Integer>(4096, Integer(data.size()) - at);
          es->dwError = es->pfnCallback(es->dwCookie, reinterpret_cast<Byte*>(data.data() + at), chunk, &done);
          if (es->dwError != 0 || done <= 0) break;
          // Advances by what the callback accepted, so a remainder is offered again. The min keeps
          // a too large count from skipping data.
          at += std::min(done, chunk);
        }
        M.Result = LRESULT(at);
      }
      return true;
    case EM_SETCHARFORMAT:
      if (auto* cf = reinterpret_cast<const TCharFormat2*>(M.LParam)) {
        // Without SCF_SELECTION the format goes to the document's default font.
        ApplyCharFormat(M.WParam & SCF_SELECTION, cf->Format);
        M.Result = 1;
      }
      return true;
    case EM_SETPARAFORMAT:
      if (auto* pf = reinterpret_cast<const TParaFormat2*>(M.LParam)) {
        ApplyParaFormat(*pf);
        M.Result = 1;
      }
      return true;
    case EM_GETEVENTMASK:
      M.Result = LRESULT(FEventMask);
      return true;
    case EM_SETEVENTMASK:
      // Returns the previous mask, so a caller can switch events off and later restore them.
      M.Result = LRESULT(FEventMask);
      FEventMask = DWORD(M.LParam);
      return true;
    case EM_SETRECT:
      // A null rectangle removes the margins again.
      FFormatRect = M.LParam ? *reinterpret_cast<const TRect*>(M.LParam) : TRect();
      ApplyFormatRect();
      return true;
    case EM_GETRECT:
      if (auto* r = reinterpret_cast<TRect*>(M.LParam)) *r = FFormatRect.IsEmpty() ? ClientRect() : FFormatRect;
      return true;
    default:
      return LineMessage(M);
  }
}

// Lines are paragraphs: the line of a character, the first character of a line, a line's length.
bool TCustomRichEdit::LineMessage(TMessage& M) {
  QTextDocument* d = FRich->Document();
  const Integer n = FRich->TextLength();
  // Positions outside the text are pulled to its nearest end, so there is a block for any number.
  const auto blockAt = [&](Integer Pos) { return d->findBlock(std::clamp(Pos, 0, n)); };
  switch (M.Msg) {
    case EM_EXLINEFROMCHAR:
      M.Result = blockAt(Integer(M.LParam)).blockNumber();
      return true;
    case EM_LINEFROMCHAR: {
      const Integer at = Integer(M.WParam);
      // A negative position stands for the start of the selection; EM_LINEINDEX treats a negative
      // line number alike.
      M.Result = blockAt(at < 0 ? SelStart() : at).blockNumber();
      return true;
    }
    case EM_LINEINDEX: {
      const Integer line = Integer(M.WParam);
      const QTextBlock b = line < 0 ? blockAt(SelStart()) : d->findBlockByNumber(line);
      // -1 tells the caller that there is no such line.
      M.Result = b.isValid() ? b.position() : -1;
      return true;
    }
    case EM_LINELENGTH: {
      const Integer at = Integer(M.WParam);
      // Qt's length includes the paragraph break, which the message does not count.
      M.Result = blockAt(at < 0 ? SelStart() : at).length() - 1;
      return true;
    }
    default:
      return false;
  }
}

// The end point for messages nobody else took: first EditMessage, then the general edit messages
// below, then the base class. Messages meant for the native side skip straight to the base class.
void TCustomRichEdit::DefaultHandler(void* MessagePtr) {
  TMessage& m = *static_cast<TMessage*>(MessagePtr);
  // Messages sent while the base constructor runs find no document yet.
  if (FRich && !stdctrls_detail::IsNativeMessage(this, m)) {
    if (EditMessage(m)) return;
    switch (m.Msg) {
      case WM_CUT:
        CutToClipboard();
        return;
      case WM_COPY:
        CopyToClipboard();
        return;
      case WM_PASTE:
        PasteFromClipboard();
        return;
      case WM_CLEAR:
        ClearSelection();
        return;
      case WM_UNDO:
      case EM_UNDO:
        Undo();
        return;
      case EM_GETMODIFY:
        m.Result = Modified() ? 1 : 0;
        return;
      case EM_SETMODIFY:
        SetModified(m.WParam != 0);
        return;
      case EM_GETLINECOUNT:
        // An empty control reports one line here, although its Lines list counts 0.
        m.Result = std::max<Integer>(1, FRich->Document()->blockCount());
        return;
      case EM_SETREADONLY:
        SetReadOnly(m.WParam != 0);
        m.Result = 1;
        return;
      case EM_LIMITTEXT:
        SetMaxLength(Integer(m.WParam));
        return;
      case EM_GETSEL:
        // Either pointer may be null; the caller then relies on the packed result.
        if (auto* s = reinterpret_cast<DWORD*>(m.WParam)) *s = DWORD(SelStart());
        if (auto* e = reinterpret_cast<DWORD*>(m.LParam)) *e = DWORD(SelStart() + SelLength());
        // Each half holds only 16 bits, so positions above 65535 are exact only through the
        // pointers.
        m.Result = MakeLong(Word(SelStart()), Word(SelStart() + SelLength()));
        return;
      case EM_SETSEL: {
        QTextCursor c = Cursor();
        const int n = FRich->TextLength();
        const Integer a = Integer(m.WParam), b = Integer(m.LParam);
        // Negative values mean the end of the text: 0 and -1 select all, -1 and -1 put the caret
        // at the end.
        c.setPosition(a < 0 ? n : std::clamp(a, 0, n));
        c.setPosition(b < 0 ? n : std::clamp(b, 0, n), QTextCursor::KeepAnchor);
        SetCursor(c);
        return;
      }
      case EM_REPLACESEL:
        if (auto* s = reinterpret_cast<const String*>(m.LParam)) SetSelText(*s);
        return;
      default:
        break;
    }
  }
  TWinControl::DefaultHandler(MessagePtr);
}

// Ties the layout's property names to the accessors above. Streaming uses the ordinary setters,
// which work without a window because ApplyState returns early.
PUBLISHED_BEGIN(TCustomRichEdit)
  PUBLISH_PROPERTY(Alignment, &TCustomRichEdit::Alignment, &TCustomRichEdit::SetAlignment).Default(taLeftJustify);
  PUBLISH_PROPERTY(BorderStyle, &TCustomRichEdit::BorderStyle, &TCustomRichEdit::SetBorderStyle).Default(bsSingle);
  PUBLISH_PROPERTY(HideScrollBars, &TCustomRichEdit::HideScrollBars, &TCustomRichEdit::SetHideScrollBars).Default(true);
  PUBLISH_PROPERTY(HideSelection, &TCustomRichEdit::HideSelection, &TCustomRichEdit::SetHideSelection).Default(true);
  PUBLISH_PROPERTY(Lines, &TCustomRichEdit::Lines, &TCustomRichEdit::SetLines);
  PUBLISH_PROPERTY(MaxLength, &TCustomRichEdit::MaxLength, &TCustomRichEdit::SetMaxLength).Default(0);
  // Decides whether the lines are loaded and saved as plain text or as RTF.
  PUBLISH_PROPERTY(PlainText, &TCustomRichEdit::PlainText, &TCustomRichEdit::SetPlainText).Default(false);
  PUBLISH_PROPERTY(ReadOnly, &TCustomRichEdit::ReadOnly, &TCustomRichEdit::SetReadOnly).Default(false);
  PUBLISH_PROPERTY(ScrollBars, &TCustomRichEdit::ScrollBars, &TCustomRichEdit::SetScrollBars).Default(ssNone);
  PUBLISH_PROPERTY(TabStop, &TWinControl::TabStop, &TWinControl::SetTabStop).Default(true);
  PUBLISH_PROPERTY(WantReturns, &TCustomRichEdit::WantReturns, &TCustomRichEdit::SetWantReturns).Default(true);
  PUBLISH_PROPERTY(WantTabs, &TCustomRichEdit::WantTabs, &TCustomRichEdit::SetWantTabs).Default(false);
  PUBLISH_PROPERTY(WordWrap, &TCustomRichEdit::WordWrap, &TCustomRichEdit::SetWordWrap).Default(true);
  PUBLISH_EVENT(OnChange);
  PUBLISH_EVENT(OnSelectionChange);
PUBLISHED_END

namespace {
// Registers the class at program start, so that it can be found by name when a layout is loaded.
const bool RichEditRegistered = [] {
  RegisterClasses({TRichEdit::StaticClass()});
  return true;
}();
}  // namespace
