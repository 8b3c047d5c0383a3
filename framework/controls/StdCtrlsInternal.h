// Internals shared by the standard, extended and common controls: item-list notifications, the owner-draw
// delegate of lists and combo boxes, native-message tests and small drawing helpers.
#pragma once

#include <QLineEdit>
#include <QStyledItemDelegate>

#include <functional>

#include "framework/controls/Controls.h"
#include "framework/controls/StdCtrls.h"

class QTextLayout;
class QWidget;

namespace stdctrls_detail {

// What a control does when its item list changes.
class TItemsSink {
 public:
  std::function<void(Integer Index)> Inserted;
  std::function<void(Integer Index)> Deleted;
  std::function<void(Integer Index)> Changed;
  std::function<void()> Reset;
};

// Draws the items of a native list through the control's owner drawing (TCanvas on the list's painter).
class TOwnerDrawDelegate : public QStyledItemDelegate {
 public:
  explicit TOwnerDrawDelegate(QObject* Parent) : QStyledItemDelegate(Parent) {}
  // Draws item Index into Rect; Canvas is ready.
  std::function<void(Integer Index, const TRect& Rect, TOwnerDrawState State, QPainter* Painter)> Draw;
  std::function<Integer(Integer Index)> Height;
  void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;
  QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;
};

// Runs an owner-drawn item's drawing on Painter through Canvas, prepared as the platform prepares it: the
// control's font, a solid brush of the control's colour or the highlight for a selected item; then the focus
// rectangle when asked and the state has odFocused. The canvas lets go of the painter whatever happens.
void DrawOwnerDrawItem(TCanvas* Canvas, QPainter* Painter, TFont* Font, TColor Color, const TRect& Rect,
                       TOwnerDrawState State, bool FocusRect, const std::function<void()>& Draw);

// Whether Message is the one the framework is turning a Qt event of Control's window into (its default
// handling then reaches the native widget by itself).
bool IsNativeMessage(TWinControl* Control, const TMessage& Message);
// Hands a key press to a native widget past the framework (what the window's default handling of a key
// sent by code does).
void SendKeyToWidget(QWidget* Widget, Word VK, TShiftState Shift);
// The character typed for a key that a native widget takes as text (0 when none).
bool IsClipboardChar(Word Ch);
// Text metrics of a control's font.
Integer FontTextHeight(TFont* Font);
// Converts the case of typed text.
String ApplyCharCase(const String& S, TEditCharCase CharCase);
// Paints the background of a windowless control's parent under it (transparent controls).
void FillParentBackground(TControl* Control, TCanvas* Canvas, const TRect& Rect);

// Edit window styles (the platform's values). An edit window made multi-line without automatic horizontal
// scrolling wraps its words onto further lines (unless it shows a password character).
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
inline bool WrapsWords(const TCreateParams& Params, QChar PasswordChar) {
  return (Params.Style & ES_MULTILINE) && !(Params.Style & ES_AUTOHSCROLL) && PasswordChar.isNull();
}

// The window of an edit that wraps its words onto further lines. The line edit underneath keeps the text,
// selection, undo, limits and key editing; this class lays the text out in lines across the text area and
// paints, hit-tests, moves the caret between lines (Up, Down, Home, End) and scrolls vertically by that layout.
class TWrapLineEdit : public QLineEdit {
 public:
  explicit TWrapLineEdit(QWidget* Parent = nullptr);
  // The caret position nearest a widget point, and the caret's rectangle at a position (widget coordinates).
  Integer PositionAt(const QPoint& Pos) const;
  QRect CursorRectAt(Integer Position) const;
  // Index of the line shown first (after a vertical scroll) and the count of laid-out lines.
  Integer FirstVisibleLine() const;
  Integer LineCount() const;

 protected:
  void paintEvent(QPaintEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void mouseDoubleClickEvent(QMouseEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  QVariant inputMethodQuery(Qt::InputMethodQuery Query) const override;

 private:
  QRect TextArea() const;
  void Layout(QTextLayout& L, const QString& Text) const;
  void EnsureCaretVisible();
  void Changed();
  Integer SelectionAnchor() const;
  Integer FScrollTop = 0;
  Integer FMouseAnchor = -1;
};

}  // namespace stdctrls_detail
