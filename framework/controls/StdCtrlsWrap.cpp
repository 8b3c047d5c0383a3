// The window of a word-wrapping edit: the single-line editor keeps the text and its editing, the text shows
// in lines across the window.
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

#include "framework/controls/StdCtrlsInternal.h"

namespace stdctrls_detail {

namespace {
// Line breaks inside the text start new lines; the replacement keeps every character's position.
QString ShownLines(QString Text) {
  // Each character is replaced by exactly one other, so an index into the result is also an index
  // into the source. "a\r\nb" becomes a, U+200B, U+2028, b: still four characters, with b at index
  // 3. The line edit's cursor and selection positions can therefore be used in the layout without
  // conversion.
  for (qsizetype I = 0; I < Text.size(); ++I) {
    const QChar C = Text.at(I);
    // The look-ahead sees the line feed before its own turn comes. In a CR LF pair the first half
    // turns into a zero-width space and only the second breaks the line, so the pair gives one
    // break and not two; a CR on its own breaks the line itself.
    if (C == QLatin1Char('\r'))
      Text[I] = I + 1 < Text.size() && Text.at(I + 1) == QLatin1Char('\n') ? QChar(0x200B) : QChar::LineSeparator;
    else if (C == QLatin1Char('\n'))
      Text[I] = QChar::LineSeparator;
  }
  return Text;
}
}  // namespace

TWrapLineEdit::TWrapLineEdit(QWidget* Parent) : QLineEdit(Parent) {
  // The line edit repaints only the strip of its own single line: the wrapped lines need the whole area.
  const auto Refresh = [this] { Changed(); };
  // Any change of text, caret or selection ends in Changed(), which is why the mouse and key
  // handlers below only set the position or selection and never call update() themselves.
  connect(this, &QLineEdit::textChanged, this, Refresh);
  connect(this, &QLineEdit::cursorPositionChanged, this, Refresh);
  connect(this, &QLineEdit::selectionChanged, this, Refresh);
}

// The one rectangle that layout width, hit testing, caret placement, scrolling and painting all
// share. Computing any of them from another rectangle would put clicks and drawn text out of step.
QRect TWrapLineEdit::TextArea() const {
  QStyleOptionFrame Opt;
  initStyleOption(&Opt);
  QRect R = style()->subElementRect(QStyle::SE_LineEditContents, &Opt, this);
  R = R.marginsRemoved(textMargins());
  // The line edit's own spacing inside its contents.
  R.adjust(2, 1, -2, -1);
  return R;
}

// Builds the layout anew on each call, so it cannot go stale when text, font or width changes, at
// the cost of laying out the whole text per query. Line coordinates count from the top of the
// text; callers apply FScrollTop themselves.
void TWrapLineEdit::Layout(QTextLayout& L, const QString& Text) const {
  L.setText(ShownLines(Text));
  L.setFont(font());
  QTextOption O;
  O.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  O.setTextDirection(layoutDirection());
  // Left and right are resolved against the layout direction here: in a right-to-left window a
  // plain left alignment becomes right. Vertical flags are dropped, since the vertical place comes
  // from the scroll offset.
  O.setAlignment(QStyle::visualAlignment(layoutDirection(), alignment() & (Qt::AlignHorizontal_Mask | Qt::AlignAbsolute)));
  L.setTextOption(O);
  L.setCacheEnabled(true);
  // At least one pixel, so a window narrower than its margins still gets a usable line width.
  const qreal W = std::max(1, TextArea().width());
  qreal Y = 0;
  L.beginLayout();
  for (;;) {
    QTextLine Line = L.createLine();
    if (!Line.isValid()) break;
    // The width decides how much text this line takes, so it must be set before the next
    // createLine() call and before the height is read.
    Line.setLineWidth(W);
    Line.setPosition(QPointF(0, Y));
    Y += Line.height();
  }
  L.endLayout();
}

// The end of the selection that stays put, which is the one away from the caret: for a selection
// from 3 to 7, a caret at 3 gives 7 and a caret at 7 gives 3. Without a selection it is the caret
// itself.
Integer TWrapLineEdit::SelectionAnchor() const {
  if (!hasSelectedText()) return cursorPosition();
  return cursorPosition() == selectionStart() ? selectionEnd() : selectionStart();
}

Integer TWrapLineEdit::PositionAt(const QPoint& Pos) const {
  QTextLayout L;
  Layout(L, displayText());
  if (L.lineCount() == 0) return 0;
  const QRect A = TextArea();
  const qreal X = Pos.x() - A.left(), Y = Pos.y() - A.top() + FScrollTop;
  // Starting from the last line makes a point below the text land there; a point above the text
  // already matches the first line in the loop.
  QTextLine Line = L.lineAt(L.lineCount() - 1);
  for (int I = 0; I < L.lineCount(); ++I) {
    const QTextLine Candidate = L.lineAt(I);
    if (Y < Candidate.y() + Candidate.height()) {
      Line = Candidate;
      break;
    }
  }
  return Line.xToCursor(X);
}

QRect TWrapLineEdit::CursorRectAt(Integer Position) const {
  QTextLayout L;
  Layout(L, displayText());
  const QRect A = TextArea();
  QTextLine Line = L.lineForTextPosition(Position);
  if (!Line.isValid()) {
    if (L.lineCount() == 0) return QRect(A.left(), A.top(), 1, fontMetrics().height());
    Line = L.lineAt(L.lineCount() - 1);
  }
  const qreal X = Line.cursorToX(Position);
  // Back to window coordinates, so the rectangle can lie outside the text area when the position
  // is scrolled out of view.
  return QRect(A.left() + int(std::floor(X)), A.top() + int(std::floor(Line.y())) - FScrollTop, 1,
               int(std::ceil(Line.height())));
}

Integer TWrapLineEdit::FirstVisibleLine() const {
  QTextLayout L;
  Layout(L, displayText());
  for (int I = 0; I < L.lineCount(); ++I)
    if (L.lineAt(I).y() + L.lineAt(I).height() > FScrollTop) return I;
  return 0;
}

Integer TWrapLineEdit::LineCount() const {
  QTextLayout L;
  Layout(L, displayText());
  return L.lineCount();
}

// Scrolls by the least amount that shows the caret's line. With H 40 and FScrollTop 0, a caret
// line from 48 to 64 moves the offset to 64 - 40 = 24.
void TWrapLineEdit::EnsureCaretVisible() {
  QTextLayout L;
  Layout(L, displayText());
  const Integer H = TextArea().height();
  if (L.lineCount() == 0 || H <= 0) {
    FScrollTop = 0;
    return;
  }
  QTextLine Line = L.lineForTextPosition(cursorPosition());
  if (!Line.isValid()) Line = L.lineAt(L.lineCount() - 1);
  const Integer Top = int(std::floor(Line.y())), Bottom = int(std::ceil(Line.y() + Line.height()));
  if (Top < FScrollTop)
    FScrollTop = Top;
  else if (Bottom - FScrollTop > H)
    FScrollTop = Bottom - H;
  const QTextLine Last = L.lineAt(L.lineCount() - 1);
  const Integer Total = int(std::ceil(Last.y() + Last.height()));
  // Pulls the offset back when the text has become shorter or the window taller, so no empty space
  // is left below the last line; text that fits gives 0.
  FScrollTop = std::clamp(FScrollTop, 0, std::max(0, Total - H));
}

void TWrapLineEdit::Changed() {
  EnsureCaretVisible();
  update();
}

void TWrapLineEdit::paintEvent(QPaintEvent*) {
  QPainter P(this);
  QStyleOptionFrame Opt;
  initStyleOption(&Opt);
  style()->drawPrimitive(QStyle::PE_PanelLineEdit, &Opt, &P, this);
  const QRect A = TextArea();
  // The panel is drawn before this, and lines scrolled partly out of the area must not paint over
  // its frame.
  P.setClipRect(A, Qt::IntersectClip);
  const QPointF Origin(A.left(), A.top() - FScrollTop);
  const QPalette& Pal = palette();
  const QString Shown = displayText();
  if (Shown.isEmpty() && !placeholderText().isEmpty()) {
    QTextLayout Hint;
    Layout(Hint, placeholderText());
    P.setPen(Pal.color(QPalette::PlaceholderText));
    Hint.draw(&P, Origin);
  }
  QTextLayout L;
  Layout(L, Shown);
  P.setPen(Pal.color(QPalette::Text));
  QList<QTextLayout::FormatRange> Selections;
  if (hasSelectedText() && hasFocus()) {
    QTextLayout::FormatRange R;
    R.start = selectionStart();
    R.length = selectionLength();
    R.format.setBackground(Pal.brush(QPalette::Highlight));
    R.format.setForeground(Pal.brush(QPalette::HighlightedText));
    Selections.append(R);
  }
  L.draw(&P, Origin, Selections);
  if (hasFocus() && !isReadOnly())
    L.drawCursor(&P, Origin, cursorPosition(), style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, this));
}

void TWrapLineEdit::mousePressEvent(QMouseEvent* Event) {
  if (Event->button() != Qt::LeftButton) {
    QLineEdit::mousePressEvent(Event);
    return;
  }
  const Integer Pos = PositionAt(Event->position().toPoint());
  if (Event->modifiers() & Qt::ShiftModifier) {
    // Shift extends from the fixed end of the present selection, which has to be read before
    // setSelection changes it.
    FMouseAnchor = SelectionAnchor();
    setSelection(FMouseAnchor, Pos - FMouseAnchor);
  } else {
    FMouseAnchor = Pos;
    setCursorPosition(Pos);
  }
  Event->accept();
}

void TWrapLineEdit::mouseMoveEvent(QMouseEvent* Event) {
  // An anchor of 0 or more means a drag is under way; release and double click set it to -1.
  // Dragging from 5 back to 2 passes length -3, which selects 2 to 5 with the caret at 2.
  if ((Event->buttons() & Qt::LeftButton) && FMouseAnchor >= 0) {
    const Integer Pos = PositionAt(Event->position().toPoint());
    setSelection(FMouseAnchor, Pos - FMouseAnchor);
    Event->accept();
    return;
  }
  QLineEdit::mouseMoveEvent(Event);
}

void TWrapLineEdit::mouseReleaseEvent(QMouseEvent* Event) {
  if (Event->button() != Qt::LeftButton) {
    QLineEdit::mouseReleaseEvent(Event);
    return;
  }
  FMouseAnchor = -1;
  Event->accept();
}

void TWrapLineEdit::mouseDoubleClickEvent(QMouseEvent* Event) {
  if (Event->button() != Qt::LeftButton) {
    QLineEdit::mouseDoubleClickEvent(Event);
    return;
  }
  // The word under the pointer.
  const QString T = displayText();
  const Integer Pos = PositionAt(Event->position().toPoint());
  QTextBoundaryFinder F(QTextBoundaryFinder::Word, T);
  F.setPosition(Pos);
  // In "one two" with Pos 5 the previous boundary is 4 and the next 7, selecting "two". A position
  // already at the start of a word is kept, since stepping back would take in what stands before
  // it. The search moves the finder, so the position is set again before looking forward.
  qsizetype Start = F.isAtBoundary() && (F.boundaryReasons() & QTextBoundaryFinder::StartOfItem) ? Pos : F.toPreviousBoundary();
  F.setPosition(Pos);
  qsizetype End = F.toNextBoundary();
  if (Start < 0) Start = 0;
  if (End < 0) End = T.size();
  setSelection(Integer(Start), Integer(End - Start));
  FMouseAnchor = -1;
  Event->accept();
}

void TWrapLineEdit::keyPressEvent(QKeyEvent* Event) {
  const int K = Event->key();
  // Keys on the numeric keypad carry this modifier; without removing it, keypad Enter and arrows
  // would fail the modifier tests below.
  const Qt::KeyboardModifiers Mods = Event->modifiers() & ~Qt::KeypadModifier;
  const bool Shift = Mods & Qt::ShiftModifier;
  if ((K == Qt::Key_Return || K == Qt::Key_Enter) && !(Mods & ~Qt::ShiftModifier)) {
    // The control passes Enter on only when it wants returns: a line break, as a multi-line window takes it.
    if (!isReadOnly()) insert(QStringLiteral("\r\n"));
    Event->accept();
    return;
  }
  const bool LineKey = K == Qt::Key_Up || K == Qt::Key_Down || K == Qt::Key_Home || K == Qt::Key_End;
  if (!LineKey || (Mods & ~Qt::ShiftModifier)) {
    QLineEdit::keyPressEvent(Event);
    return;
  }
  // Up and Down keep the caret's x on the neighbouring line; Home and End go to the ends of the shown line.
  QTextLayout L;
  Layout(L, displayText());
  const Integer Pos = cursorPosition();
  const QTextLine Line = L.lineForTextPosition(Pos);
  // Accepted before the early returns, so Up on the first line or Down on the last is used up here
  // and does not travel on to the parent.
  Event->accept();
  if (!Line.isValid()) return;
  Integer To = Pos;
  if (K == Qt::Key_Up || K == Qt::Key_Down) {
    const int N = Line.lineNumber() + (K == Qt::Key_Up ? -1 : 1);
    if (N < 0 || N >= L.lineCount()) return;
    To = L.lineAt(N).xToCursor(Line.cursorToX(Pos));
  } else if (K == Qt::Key_Home) {
    To = Line.textStart();
  } else {
    To = Line.textStart() + Line.textLength();
    // The end of a wrapped line stops before the break (a blank, or a line break) that ends it.
    const QString T = L.text();
    // If "one two" wraps after the blank, the first line covers 0 to 4, but position 4 already
    // belongs to the next line. Stepping back gives 3, just after "one".
    if (Line.lineNumber() + 1 < L.lineCount() && To > Line.textStart() &&
        (T.at(To - 1).isSpace() || T.at(To - 1) == QChar::LineSeparator))
      --To;
    // The zero-width space is the first half of a CR LF pair; stepping over it too keeps the caret
    // in front of the whole pair.
    if (To > Line.textStart() && T.at(To - 1) == QChar(0x200B)) --To;
  }
  if (Shift) {
    const Integer Anchor = SelectionAnchor();
    setSelection(Anchor, To - Anchor);
  } else {
    setCursorPosition(To);
  }
}

void TWrapLineEdit::resizeEvent(QResizeEvent* Event) {
  QLineEdit::resizeEvent(Event);
  // A new width wraps the text differently and can move the caret to another line, so the offset
  // is worked out again.
  EnsureCaretVisible();
}

QVariant TWrapLineEdit::inputMethodQuery(Qt::InputMethodQuery Query) const {
  // The line edit's own answer would describe its single line; input method windows need the
  // caret's place among the wrapped lines.
  if (Query == Qt::ImCursorRectangle) return CursorRectAt(cursorPosition());
  return QLineEdit::inputMethodQuery(Query);
}

}  // namespace stdctrls_detail
