// Labels, edits, memos and scroll bars, and the helpers the standard controls share.
#include "framework/controls/StdCtrls.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>

#include "framework/controls/ControlsInternal.h"
#include "framework/controls/StdCtrlsInternal.h"

IMPLEMENT_CLASS(TCustomLabel, TGraphicControl)
IMPLEMENT_CLASS(TLabel, TCustomLabel)
IMPLEMENT_CLASS(TCustomEdit, TWinControl)
IMPLEMENT_CLASS(TEdit, TCustomEdit)
IMPLEMENT_CLASS(TMemoStrings, TStrings)
IMPLEMENT_CLASS(TCustomMemo, TWinControl)
IMPLEMENT_CLASS(TMemo, TCustomMemo)
IMPLEMENT_CLASS(TScrollBar, TWinControl)

namespace stdctrls_detail {

// True while a native event for this very widget with the same message number is being delivered.
// The DefaultHandler methods use it to tell such a message, which goes on to the base class, from
// one sent by code, which they carry out themselves.
bool IsNativeMessage(TWinControl* Control, const TMessage& Message) {
  controls_detail::TNativeEvent* ctx = controls_detail::CurrentNative();
  return ctx && Control && Control->Widget() && ctx->Wnd == Control->Widget() && ctx->Msg == Message.Msg;
}

// The press and the release carry the key and the modifiers but no text, so a widget that inserts
// the text of an event gets no character from them.
void SendKeyToWidget(QWidget* Widget, Word VK, TShiftState Shift) {
  if (!Widget) return;
  Qt::KeyboardModifiers mods;
  if (Shift.Contains(ssShift)) mods |= Qt::ShiftModifier;
  if (Shift.Contains(ssCtrl)) mods |= Qt::ControlModifier;
  if (Shift.Contains(ssAlt)) mods |= Qt::AltModifier;
  QWidget* target = Widget;
  if (auto* view = qobject_cast<QAbstractItemView*>(Widget)) target = view;
  QKeyEvent press(QEvent::KeyPress, controls_detail::VKToQtKey(VK), mods);
  controls_detail::DeliverNativeEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, controls_detail::VKToQtKey(VK), mods);
  controls_detail::DeliverNativeEvent(target, &release);
}

// These are the control characters that Ctrl+C, Ctrl+V, Ctrl+X and Ctrl+Z produce: the letter's
// place in the alphabet, such as 3 for C. WMChar drops them because HandleClipboardKey has already
// acted on the key.
bool IsClipboardChar(Word Ch) { return Ch == 3 || Ch == 22 || Ch == 24 || Ch == 26; }

// Measures on the shared screen canvas, which keeps the assigned font afterwards; code that draws
// or measures there must set its own font first.
Integer FontTextHeight(TFont* Font) {
  TCanvas* c = GetScreenCanvas();
  c->Font()->Assign(Font);
  TTextMetric tm;
  GetTextMetrics(c, &tm);
  return tm.tmHeight;
}

String ApplyCharCase(const String& S, TEditCharCase CharCase) {
  switch (CharCase) {
    case ecUpperCase:
      return S.toUpper();
    case ecLowerCase:
      return S.toLower();
    default:
      return S;
  }
}

void FillParentBackground(TControl* Control, TCanvas* Canvas, const TRect& Rect) {
  TBrush b;
  b.SetColor(Control->Parent() ? Control->Parent()->Color() : clBtnFace);
  FillRect(Canvas, &Rect, &b);
}

void TOwnerDrawDelegate::paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const {
  if (!Draw) {
    QStyledItemDelegate::paint(Painter, Option, Index);
    return;
  }
  TOwnerDrawState state;
  if (Option.state & QStyle::State_Selected) state << odSelected;
  if (Option.state & QStyle::State_HasFocus) state << odFocused;
  if (!(Option.state & QStyle::State_Enabled)) state << odDisabled;
  const QRect r = Option.rect;
  Painter->save();
  // TRect's right and bottom lie one past the last pixel, while QRect::right() is the last pixel
  // itself. A cell at left 10 with width 20 has right() 29 but needs 30 here, hence the sum. The
  // save and restore around the call keep the callback's pen, font and clipping from reaching the
  // next item.
  Draw(Index.row(), TRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height()), state, Painter);
  Painter->restore();
}

QSize TOwnerDrawDelegate::sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const {
  QSize s = QStyledItemDelegate::sizeHint(Option, Index);
  // The callback replaces the height and leaves the width to the style. A height of zero or less
  // becomes 1, so the row keeps some extent.
  if (Height) s.setHeight(std::max(1, Height(Index.row())));
  return s;
}

}  // namespace stdctrls_detail

using namespace stdctrls_detail;

// ---- TCustomLabel -------------------------------------------------------------------------------------------------
TCustomLabel::TCustomLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
  FControlStyle << csOpaque << csReplicatable;
  FAutoSize = true;
  SetBounds(0, 0, 65, 17);
}

void TCustomLabel::SetAlignment(TAlignment Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  Invalidate();
}

void TCustomLabel::SetLayout(TTextLayout Value) {
  if (FLayout == Value) return;
  FLayout = Value;
  Invalidate();
}

void TCustomLabel::SetWordWrap(bool Value) {
  if (FWordWrap == Value) return;
  FWordWrap = Value;
  // Wrapping changes the size of the text, so the bounds are computed again before the repaint;
  // alignment and layout just move the text inside the same bounds.
  AdjustBounds();
  Invalidate();
}

void TCustomLabel::SetTransparent(bool Value) {
  if (FTransparent == Value) return;
  FTransparent = Value;
  // csOpaque has to follow the flag, because Paint fills the background only when the label is not
  // transparent.
  if (Value) FControlStyle >> csOpaque;
  else FControlStyle << csOpaque;
  Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool Value) {
  if (FShowAccelChar == Value) return;
  FShowAccelChar = Value;
  AdjustBounds();
  Invalidate();
}

void TCustomLabel::SetEllipsisPosition(TEllipsisPosition Value) {
  if (FEllipsisPosition == Value) return;
  FEllipsisPosition = Value;
  Invalidate();
}

void TCustomLabel::SetFocusControl(TWinControl* Value) {
  if (FFocusControl == Value) return;
  if (FFocusControl) FFocusControl->RemoveFreeNotification(this);
  FFocusControl = Value;
  if (FFocusControl) FFocusControl->FreeNotification(this);
}

void TCustomLabel::SetAutoSize(bool Value) {
  if (FAutoSize == Value) return;
  FAutoSize = Value;
  AdjustBounds();
}

void TCustomLabel::Notification(TComponent* AComponent, TOperation Operation) {
  TGraphicControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FFocusControl) FFocusControl = nullptr;
}

void TCustomLabel::Loaded() {
  TGraphicControl::Loaded();
  // AdjustBounds returns early while csLoading is set, so the changes made during loading take
  // effect on the size here, after the base Loaded.
  AdjustBounds();
}

String TCustomLabel::GetLabelText() const { return Caption(); }

UINT TCustomLabel::TextFlags() const {
  // Indexed by FAlignment, so the entries must stay in the order of TAlignment: left, right,
  // centre.
  static const UINT align[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
  UINT flags = DT_EXPANDTABS | align[FAlignment];
  if (FWordWrap) flags |= DT_WORDBREAK;
  if (!FShowAccelChar) flags |= DT_NOPREFIX;
  switch (FEllipsisPosition) {
    case epPathEllipsis:
      flags |= DT_PATH_ELLIPSIS;
      break;
    case epEndEllipsis:
      flags |= DT_END_ELLIPSIS;
      break;
    case epWordEllipsis:
      flags |= DT_WORD_ELLIPSIS;
      break;
    default:
      break;
  }
  return UINT(DrawTextBiDiModeFlags(Integer(flags)));
}

// Serves both measuring and drawing. With DT_CALCRECT in Flags nothing is drawn and Rect comes
// back with the size of the text; Paint and AdjustBounds rely on this to get the same font and
// text in both passes.
void TCustomLabel::DoDrawText(TRect& Rect, UINT Flags) {
  String text = GetLabelText();
  // An empty line still takes the height of one.
  if ((Flags & DT_CALCRECT) && (text.isEmpty() || (FShowAccelChar && text == QStringLiteral("&"))))
    text += QLatin1Char(' ');
  TCanvas* c = Canvas();
  // Assigning the font on every call also removes the grey colour that an earlier call left on the
  // canvas for a disabled label.
  c->Font()->Assign(Font());
  c->Brush()->SetStyle(bsClear);
  if (!Enabled()) {
    // Disabled text: a light copy one pixel down and right under a grey one.
    TRect shifted = Rect;
    shifted.Offset(1, 1);
    c->Font()->SetColor(clBtnHighlight);
    DrawText(c, text, -1, &shifted, Flags);
    c->Font()->SetColor(clBtnShadow);
  }
  DrawText(c, text, -1, &Rect, Flags);
}

void TCustomLabel::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  if (!FTransparent) {
    c->Brush()->SetColor(Color());
    c->Brush()->SetStyle(bsSolid);
    c->FillRect(r);
  }
  const UINT flags = TextFlags();
  if (FLayout != tlTop) {
    // The text height is measured on a copy and the rectangle is then moved to fit. In a client
    // area from 0 to 100 with text 30 high, the bottom layout gives 70 to 100 and the centred one
    // 35 to 65.
    TRect calc = r;
    DoDrawText(calc, flags | DT_CALCRECT);
    const Integer h = calc.Height();
    if (FLayout == tlBottom) r.Top = r.Bottom - h;
    else r.Top = (r.Top + r.Bottom - h) / 2;
    r.Bottom = r.Top + h;
  }
  DoDrawText(r, flags);
}

// Fits the label to its text: measure without drawing, find the edge that must stay in place, then
// set the dimensions that Align leaves free.
void TCustomLabel::AdjustBounds() {
  if (ComponentState().Contains(csLoading) || !FAutoSize) return;
  TRect r = ClientRect();
  UINT flags = TextFlags() | DT_CALCRECT;
  // Without word wrap the right edge is moved far out, so the measured width is the natural width
  // of the text. With word wrap the present width is the limit and the height grows.
  if (!FWordWrap) r.Right = r.Left + 1000000;
  // The ellipsis flags are taken out so that the full text is measured and not a shortened form of
  // it.
  DoDrawText(r, flags & ~UINT(DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS));
  Integer x = Left();
  const Integer w = r.Width(), h = r.Height();
  TAlignment a = FAlignment;
  if (UseRightToLeftAlignment()) a = a == taLeftJustify ? taRightJustify : a == taRightJustify ? taLeftJustify : a;
  // The aligned edge stays where it was. With Left 10, Width 100 and a new width of 60, a
  // right-aligned label moves to 50 and still ends at 110; a centred one moves to 30.
  if (a == taRightJustify) x += Width() - w;
  else if (a == taCenter) x += (Width() - w) / 2;
  // An aligned label changes just the dimension its alignment does not govern: the height at the
  // top, at the bottom or in the client area, the width at the left or right.
  if (Align() == alTop || Align() == alBottom || Align() == alClient) {
    SetBounds(Left(), Top(), Width(), h);
  } else if (Align() == alLeft || Align() == alRight) {
    SetBounds(Left(), Top(), w, Height());
  } else {
    SetBounds(x, Top(), w, h);
  }
}

void TCustomLabel::CMTextChanged(TMessage&) {
  Invalidate();
  AdjustBounds();
}

void TCustomLabel::CMFontChanged(TMessage& Message) {
  // The base class handles the new font first, then the text is measured with it.
  TGraphicControl::Dispatch(&Message);
  AdjustBounds();
}

// A label cannot take the focus itself, so its accelerator moves the focus to FocusControl. Result
// 1 marks the character as used; it stays untouched when the label is disabled, the key does not
// match or the target cannot take the focus.
void TCustomLabel::CMDialogChar(TCMDialogChar& Message) {
  if (FFocusControl && Enabled() && FShowAccelChar && IsAccel(Message.CharCode(), Caption()) &&
      FFocusControl->CanFocus()) {
    FFocusControl->SetFocus();
    Message.Result = 1;
  }
}

// ---- TCustomEdit --------------------------------------------------------------------------------------------------
namespace {
// Limit of the window when MaxLength is 0 (the platform's default for an edit).
constexpr Integer NoEditLimit = 0x7FFFFFE;
}  // namespace

TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner) {
  FControlStyle = TControlStyle{csClickEvents, csSetCaption, csDoubleClicks, csFixedHeight};
  SetBounds(0, 0, 121, 25);
  FTabStop = true;
  // Turned off so that the parent's colour does not replace the window colour. FColor is written
  // directly here, which is why the brush has to be given the colour as well.
  FParentColor = false;
  FColor = clWindow;
  FBrush->SetColor(FColor);
  FAutoSize = true;
  AdjustHeight();
}

// The widget is not deleted here. Clearing the pointer makes the FEdit checks fail for whatever
// still runs while the base class is being destroyed.
TCustomEdit::~TCustomEdit() { FEdit = nullptr; }

void TCustomEdit::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  Params.Style |= ES_AUTOHSCROLL;
  if (FBorderStyle == bsSingle) {
    if (FCtl3D) Params.ExStyle |= WS_EX_CLIENTEDGE;
    else Params.Style |= WS_BORDER;
  }
}

QWidget* TCustomEdit::CreateWidget(const TCreateParams& Params) {
  auto* e = WrapsWords(Params, FPasswordChar) ? new TWrapLineEdit : new QLineEdit;
  FEdit = e;
  // Reports edits made in the widget itself. Code that loads text raises FSyncing around it, so
  // that such text does not come back as a user's change. The widget is the context object, so the
  // connection ends with it.
  QObject::connect(e, &QLineEdit::textChanged, e, [this](const QString& T) {
    if (FSyncing) return;
    WidgetTextChanged(T);
  });
  return e;
}

// Carries the state kept by the control into the new widget. ApplyEditState must come first: it
// raises the length limit to the size of FText, and setText would otherwise cut a longer text.
void TCustomEdit::CreateWnd() {
  TWinControl::CreateWnd();
  ApplyEditState();
  ++FSyncing;
  FEdit->setText(FText);
  FEdit->setModified(FModifiedNoHandle);
  const Integer len = Integer(FText.size());
  // Start and length are clamped because the text may have become shorter since they were stored.
  // A stored start of 8 and length of 5 in a text of 10 characters select 2 characters from
  // position 8.
  const Integer s = std::clamp(FSelStartNoHandle, 0, len);
  FEdit->setSelection(s, std::clamp(FSelLengthNoHandle, 0, len - s));
  if (FSelLengthNoHandle == 0) FEdit->setCursorPosition(s);
  --FSyncing;
}

// Saves what lives in the widget alone, before it goes: the modified flag and the selection, or
// the caret position when nothing is selected. The text needs no saving, since FText follows each
// change.
void TCustomEdit::DestroyWnd() {
  if (FEdit) {
    FModifiedNoHandle = FEdit->isModified();
    FSelStartNoHandle = FEdit->hasSelectedText() ? FEdit->selectionStart() : FEdit->cursorPosition();
    FSelLengthNoHandle = Integer(FEdit->selectedText().size());
  }
  FEdit = nullptr;
  TWinControl::DestroyWnd();
}

void TCustomEdit::ApplyEditState() {
  if (!FEdit) return;
  FEdit->setFrame(FBorderStyle == bsSingle);
  FEdit->setReadOnly(FReadOnly);
  // The limit holds back further typing but must not cut text that is already there. With
  // FMaxLength 5 and a text of 8 characters the widget gets 8.
  FEdit->setMaxLength(std::max<Integer>(FMaxLength > 0 ? FMaxLength : NoEditLimit, Integer(FText.size())));
  // A non-null password character switches the widget to password echo; the character itself is
  // not handed to the widget.
  FEdit->setEchoMode(FPasswordChar.isNull() ? QLineEdit::Normal : QLineEdit::Password);
  FEdit->setPlaceholderText(FTextHint);
  // A right-to-left reading order mirrors the window: the caret moves from the right and "left" shows at the right.
  FEdit->setLayoutDirection(UseRightToLeftReading() ? Qt::RightToLeft : Qt::LeftToRight);
  // Alignment as seen: a right-to-left control shows its left alignment at the right.
  TAlignment v = FAlignment;
  if (UseRightToLeftAlignment() && v != taCenter) v = v == taLeftJustify ? taRightJustify : taLeftJustify;
  // AlignAbsolute keeps Qt from mirroring left and right a second time under the right-to-left
  // layout direction set above; the swap has already been made in v.
  Qt::Alignment a = Qt::AlignVCenter | Qt::AlignAbsolute;
  a |= v == taRightJustify ? Qt::AlignRight : v == taCenter ? Qt::AlignHCenter : Qt::AlignLeft;
  FEdit->setAlignment(a);
  ApplyTextMargins();
}

void TCustomEdit::ApplyTextMargins() {
  if (!FEdit) return;
  const TRect m = EditTextMargins();
  FEdit->setTextMargins(m.Left, m.Top, m.Right, m.Bottom);
}

// Equal text is left alone, which keeps the caret and the undo history. Otherwise the length limit
// is raised first, as setText cuts at it, and FSyncing silences the textChanged handler.
void TCustomEdit::ShowText(const String& Value) {
  if (!FEdit || FEdit->text() == Value) return;
  ++FSyncing;
  if (FEdit->maxLength() < Value.size()) FEdit->setMaxLength(Integer(Value.size()));
  FEdit->setText(Value);
  --FSyncing;
}

void TCustomEdit::SetTextValue(const String& Value) {
  const String v = ApplyCharCase(Value, FCharCase);
  TWinControl::SetTextValue(v);
  ShowText(v);
  // Text set by code is not a modification by the user.
  if (FEdit) FEdit->setModified(false);
  FModifiedNoHandle = false;
}

// Handles text the user changed in the widget. FText is written directly, since going through
// SetTextValue would clear the modified flag that the edit has just set.
void TCustomEdit::WidgetTextChanged(const String& NewText) {
  FText = NewText;
  Change();
}

void TCustomEdit::CMTextChanged(TMessage&) { Change(); }

void TCustomEdit::Change() {
  // Values read while the component is loading do not count as changes, so the handler stays
  // silent until loading ends.
  if (OnChange && !ComponentState().Contains(csLoading)) OnChange(this);
}

void TCustomEdit::SetAlignment(TAlignment Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  ApplyEditState();
}

void TCustomEdit::SetBorderStyle(TBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  Perform(CM_BORDERCHANGED, 0, 0);
  ApplyEditState();
  // PreferredHeight depends on the border style, so the height is computed again once the new
  // border is in place.
  AdjustHeight();
}

void TCustomEdit::SetCharCase(TEditCharCase Value) {
  if (FCharCase == Value) return;
  FCharCase = Value;
  const String t = ApplyCharCase(FText, Value);
  if (t != FText) SetText(t);
}

void TCustomEdit::SetMaxLength(Integer Value) {
  if (FMaxLength == Value) return;
  // A negative value is stored as 0, which stands for no limit of its own: ApplyEditState and
  // EM_GETLIMITTEXT then use NoEditLimit.
  FMaxLength = std::max(0, Value);
  ApplyEditState();
}

bool TCustomEdit::Modified() const { return FEdit ? FEdit->isModified() : FModifiedNoHandle; }

// The flag is written to the widget and to the stored copy, so that it also holds while there is
// no widget.
void TCustomEdit::SetModified(bool Value) {
  if (FEdit) FEdit->setModified(Value);
  FModifiedNoHandle = Value;
}

void TCustomEdit::SetPasswordChar(QChar Value) {
  if (FPasswordChar == Value) return;
  FPasswordChar = Value;
  // A wrapping window and a password window are of different kinds.
  TCreateParams Params;
  // The parameters are computed afresh because WrapsWords needs the current style. If the present
  // widget is of the wrong kind, it has to be built again by CreateWidget; setting the echo mode
  // is enough otherwise.
  CreateParams(Params);
  if (FEdit && (dynamic_cast<TWrapLineEdit*>(FEdit) != nullptr) != WrapsWords(Params, FPasswordChar))
    RecreateWnd();
  else
    ApplyEditState();
}

void TCustomEdit::SetReadOnly(bool Value) {
  if (FReadOnly == Value) return;
  FReadOnly = Value;
  ApplyEditState();
}

void TCustomEdit::SetTextHint(const String& Value) {
  FTextHint = Value;
  ApplyEditState();
}

void TCustomEdit::SetAutoSize(bool Value) {
  if (FAutoSize == Value) return;
  FAutoSize = Value;
  AdjustHeight();
}

// Text height plus room for the border. With a text height of 16 the result is 18 without a
// border, 22 with a flat one and 24 with a 3D one.
Integer TCustomEdit::PreferredHeight() {
  const Integer th = FontTextHeight(Font());
  if (FBorderStyle == bsNone) return th + 2;
  return th + (FCtl3D ? 8 : 6);
}

void TCustomEdit::AdjustHeight() {
  if (!FAutoSize || ComponentState().Contains(csLoading)) return;
  SetBounds(FLeft, FTop, FWidth, PreferredHeight());
}

// Settles the height alone; the width stays as the caller proposed it.
bool TCustomEdit::CanAutoSize(Integer& NewWidth, Integer& NewHeight) {
  (void)NewWidth;
  NewHeight = PreferredHeight();
  return true;
}

void TCustomEdit::FontChanged() {
  TWinControl::FontChanged();
  AdjustHeight();
}

void TCustomEdit::DoEnter() { TWinControl::DoEnter(); }

void TCustomEdit::CMEnter(TCMEnter& Message) {
  // Entering by keyboard selects the whole text. While the left button is down the selection is
  // left alone, so that the click can place the caret.
  if (FAutoSelect && !FControlState.Contains(csLButtonDown)) SelectAll();
  TWinControl::Dispatch(&Message);
}

Integer TCustomEdit::SelStart() {
  if (!FEdit) return FSelStartNoHandle;
  return FEdit->hasSelectedText() ? FEdit->selectionStart() : FEdit->cursorPosition();
}

// Moving the start also drops the selection, so code that wants a range must set SelStart before
// SelLength.
void TCustomEdit::SetSelStart(Integer Value) {
  Value = std::clamp(Value, 0, Integer(Text().size()));
  if (!FEdit) {
    FSelStartNoHandle = Value;
    FSelLengthNoHandle = 0;
    return;
  }
  FEdit->deselect();
  FEdit->setCursorPosition(Value);
}

Integer TCustomEdit::SelLength() {
  if (!FEdit) return FSelLengthNoHandle;
  return Integer(FEdit->selectedText().size());
}

// A negative length selects backwards. From start 5 a value of -3 gives end 2: without a widget
// this is stored as start 2 and length 3, while the widget keeps the direction and puts the caret
// at 2.
void TCustomEdit::SetSelLength(Integer Value) {
  const Integer start = SelStart();
  const Integer len = Integer(Text().size());
  Integer end = std::clamp(start + Value, 0, len);
  if (!FEdit) {
    FSelStartNoHandle = std::min(start, end);
    FSelLengthNoHandle = std::abs(end - start);
    return;
  }
  FEdit->setSelection(start, end - start);
}

String TCustomEdit::SelText() {
  if (FEdit) return FEdit->selectedText();
  return FText.mid(FSelStartNoHandle, FSelLengthNoHandle);
}

void TCustomEdit::SetSelText(const String& Value) {
  String v = Value;
  // LParam holds the address of a String object and not of raw characters, as the EM_REPLACESEL
  // case below expects. The local copy lives until Perform returns, so a handler must not keep the
  // address.
  Perform(EM_REPLACESEL, 0, LPARAM(&v));
}

void TCustomEdit::SelectAll() {
  if (FEdit) {
    FEdit->selectAll();
  } else {
    FSelStartNoHandle = 0;
    FSelLengthNoHandle = Integer(FText.size());
  }
}

// These commands are sent as messages so that calls from code, shortcut keys and messages from
// elsewhere end in the same cases of DefaultHandler, where the read-only and password rules are
// applied.
void TCustomEdit::ClearSelection() { Perform(WM_CLEAR, 0, 0); }
void TCustomEdit::CopyToClipboard() { Perform(WM_COPY, 0, 0); }
void TCustomEdit::CutToClipboard() { Perform(WM_CUT, 0, 0); }
void TCustomEdit::PasteFromClipboard() { Perform(WM_PASTE, 0, 0); }
void TCustomEdit::Undo() { Perform(WM_UNDO, 0, 0); }
void TCustomEdit::ClearUndo() { Perform(EM_EMPTYUNDOBUFFER, 0, 0); }
bool TCustomEdit::CanUndo() { return Perform(EM_CANUNDO, 0, 0) != 0; }

Integer TCustomEdit::CharFromPos(const TPoint& Pos) {
  return Integer(LoWord(Perform(EM_CHARFROMPOS, 0, LPARAM(MAKELPARAM(Word(Pos.X), Word(Pos.Y))))));
}

TPoint TCustomEdit::PosFromChar(Integer Index) {
  const LRESULT r = Perform(EM_POSFROMCHAR, WPARAM(Index), 0);
  // The casts to SmallInt bring back the sign lost in packing: an X of -3 travels as 65533 and
  // must come out as -3 again.
  return TPoint(SmallInt(LoWord(r)), SmallInt(HiWord(r)));
}

// Turns the editing shortcuts, including the older Insert and Delete forms, into the matching
// messages. Ctrl and Shift held together match none of them, and Alt rules them all out. True
// means that the key is used up, even if the command found nothing to do.
bool TCustomEdit::HandleClipboardKey(Word Key, TShiftState Shift) {
  const bool ctrl = Shift.Contains(ssCtrl), shift = Shift.Contains(ssShift);
  if (Shift.Contains(ssAlt)) return false;
  Cardinal msg = 0;
  if ((ctrl && !shift && Key == 'C') || (ctrl && !shift && Key == VK_INSERT)) msg = WM_COPY;
  else if ((ctrl && !shift && Key == 'X') || (shift && !ctrl && Key == VK_DELETE)) msg = WM_CUT;
  else if ((ctrl && !shift && Key == 'V') || (shift && !ctrl && Key == VK_INSERT)) msg = WM_PASTE;
  else if (ctrl && !shift && Key == 'Z') msg = WM_UNDO;
  if (!msg) return false;
  Perform(msg, 0, 0);
  return true;
}

// The order matters: the key events of the control come first and may swallow the key, then the
// clipboard shortcuts, and what is left goes on to DefaultHandler.
void TCustomEdit::WMKeyDown(TWMKey& Message) {
  if (DoKeyDown(Message)) return;
  if (HandleClipboardKey(Message.CharCode(), KeyDataToShiftState(Message.KeyData()))) return;
  DefaultHandler(&Message);
}

void TCustomEdit::WMChar(TWMKey& Message) {
  if (DoKeyPress(Message)) return;
  const Word ch = Message.CharCode();
  if (IsClipboardChar(ch)) return;  // the key itself was turned into the message
  // Characters below 32, such as Backspace, are no text and pass by the digit check and the case
  // conversion. The conversion is made in the message itself, so that the following handler
  // already sees the changed character.
  if (ch >= 32) {
    if (FNumbersOnly && !QChar(ch).isDigit()) {
      MessageBeep(0);
      return;
    }
    if (FCharCase != ecNormal) Message.SetCharCode(ApplyCharCase(QString(QChar(ch)), FCharCase).at(0).unicode());
  }
  DefaultHandler(&Message);
}

void TCustomEdit::DefaultHandler(void* MessagePtr) {
  TMessage& m = *static_cast<TMessage*>(MessagePtr);
  // A message that comes from the widget's own event skips the switch and goes to the base
  // handler. One sent by code has no such event behind it and is carried out here.
  if (!IsNativeMessage(this, m)) {
    switch (m.Msg) {
      case WM_CHAR: {
        // A character sent to the edit (not typed) is inserted as the platform's edit control does.
        const Word ch = Word(m.WParam);
        if (FReadOnly) return;
        if (ch == 8 && FEdit)
          FEdit->backspace();
        else if (ch >= 32)
          SetSelText(QString(QChar(char16_t(ch))));
        return;
      }
      case WM_CUT:
      case WM_COPY:
      case WM_CLEAR: {
        const String sel = SelText();
        // An empty selection leaves the clipboard as it is, and the text of a password edit is not
        // put there.
        if (m.Msg != WM_CLEAR && !sel.isEmpty() && FPasswordChar.isNull())
          QApplication::clipboard()->setText(sel);
        if (m.Msg != WM_COPY && !FReadOnly && !sel.isEmpty()) {
          if (FEdit) {
            // With a selection present, del() removes just that selection and records it in the
            // widget's undo history.
            FEdit->del();
          } else {
            SetSelText(String());
          }
        }
        return;
      }
      case WM_PASTE:
        if (!FReadOnly) {
          String t = QApplication::clipboard()->text();
          // A single-line edit takes the first line.
          const qsizetype nl = t.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
          if (nl >= 0) t.truncate(nl);
          SetSelText(ApplyCharCase(t, FCharCase));
        }
        return;
      case WM_UNDO:
      case EM_UNDO:
        m.Result = 0;
        if (FEdit && !FReadOnly && FEdit->isUndoAvailable()) {
          FEdit->undo();
          m.Result = 1;
        }
        return;
      case EM_CANUNDO:
        m.Result = FEdit && FEdit->isUndoAvailable() ? 1 : 0;
        return;
      case EM_EMPTYUNDOBUFFER:
        if (FEdit) {
          // setText resets the caret and the modified flag along with the history, so both are
          // saved and put back. FSyncing keeps the reload from being reported as a change.
          ++FSyncing;
          const String t = FEdit->text();
          const Integer c = FEdit->cursorPosition();
          const bool mod = FEdit->isModified();
          FEdit->setText(t);  // a new text starts a new undo history
          FEdit->setCursorPosition(c);
          FEdit->setModified(mod);
          --FSyncing;
        }
        return;
      case EM_GETSEL: {
        const Integer s = SelStart(), e = s + SelLength();
        if (m.WParam) *reinterpret_cast<DWORD*>(m.WParam) = DWORD(s);
        if (m.LParam) *reinterpret_cast<DWORD*>(m.LParam) = DWORD(e);
        // The packed result has 16 bits for each position, so larger ones are capped, while the
        // two optional pointers receive them in full: position 70000 reads 65535 here.
        m.Result = LRESULT(MAKELPARAM(Word(std::min(s, 0xFFFF)), Word(std::min(e, 0xFFFF))));
        return;
      }
      case EM_SETSEL: {
        const Integer len = Integer(Text().size());
        // WParam is unsigned; the cast through LPARAM restores a start of -1.
        Integer s = Integer(LPARAM(m.WParam)), e = Integer(m.LParam);
        if (s < 0) {
          // -1 start: no selection, the caret stays.
          const Integer c = SelStart();
          if (FEdit) {
            FEdit->deselect();
            FEdit->setCursorPosition(c);
          } else {
            FSelLengthNoHandle = 0;
          }
          return;
        }
        // A negative end stands for the end of the text, so 0 and -1 select everything.
        if (e < 0 || e > len) e = len;
        s = std::min(s, len);
        if (FEdit) {
          // The caret goes to the second position (a backward selection when it is smaller).
          FEdit->setSelection(s, e - s);
        } else {
          FSelStartNoHandle = std::min(s, e);
          FSelLengthNoHandle = std::abs(e - s);
        }
        return;
      }
      case EM_REPLACESEL: {
        const String* v = reinterpret_cast<const String*>(m.LParam);
        const String ins = v ? *v : String();
        if (FEdit) {
          // With no MaxLength set, the widget's limit is raised to make room for the inserted
          // text. With one set it stays, and insert() drops what does not fit.
          if (FEdit->maxLength() < FEdit->text().size() + ins.size() && FMaxLength == 0)
            FEdit->setMaxLength(Integer(FEdit->text().size() + ins.size()));
          FEdit->insert(ins);
        } else {
          String t = FText;
          // Without a widget the replacement is made in FText and the caret goes behind it. In
          // "hello" with start 1 and length 3, inserting "XY" gives "hXYo" and start 3. No
          // textChanged signal follows here, so Change is called directly.
          t.replace(FSelStartNoHandle, FSelLengthNoHandle, ins);
          FSelStartNoHandle += Integer(ins.size());
          FSelLengthNoHandle = 0;
          FText = t;
          FModifiedNoHandle = true;
          Change();
        }
        return;
      }
      case EM_GETMODIFY:
        m.Result = Modified() ? 1 : 0;
        return;
      case EM_SETMODIFY:
        SetModified(m.WParam != 0);
        return;
      case EM_SETREADONLY:
        SetReadOnly(m.WParam != 0);
        m.Result = 1;
        return;
      case EM_LIMITTEXT:
        SetMaxLength(Integer(m.WParam));
        return;
      case EM_GETLIMITTEXT:
        m.Result = FMaxLength > 0 ? FMaxLength : NoEditLimit;
        return;
      case EM_CHARFROMPOS: {
        Integer pos = 0;
        if (FEdit) {
          // The message counts from the client area and the widget from its own corner, so the
          // insets are added here and taken off again in EM_POSFROMCHAR.
          const TRect ins = GetNonClientInsets();
          const QPoint at(GET_X_LPARAM(m.LParam) + ins.Left, GET_Y_LPARAM(m.LParam) + ins.Top);
          auto* wrap = dynamic_cast<TWrapLineEdit*>(FEdit);
          pos = wrap ? wrap->PositionAt(at) : FEdit->cursorPositionAt(at);
        }
        m.Result = LRESULT(pos);
        return;
      }
      case EM_POSFROMCHAR: {
        TPoint p;
        if (auto* wrap = dynamic_cast<TWrapLineEdit*>(FEdit)) {
          const QRect c = wrap->CursorRectAt(std::clamp(Integer(m.WParam), 0, Integer(FEdit->text().size())));
          const TRect ins = GetNonClientInsets();
          p = TPoint(c.left() - ins.Left, c.top() - ins.Top);
        } else if (FEdit) {
          const QFontMetrics fm(FEdit->font());
          const Integer i = std::clamp(Integer(m.WParam), 0, Integer(FEdit->text().size()));
          // A masked text is measured as a row of bullets of the same length, because the real
          // characters have other widths than what is shown.
          const QString shown = FEdit->echoMode() == QLineEdit::Normal ? FEdit->text() : QString(FEdit->text().size(), QChar(0x25CF));
          const QRect cr = FEdit->contentsRect();
          p = TPoint(cr.left() + 2 + fm.horizontalAdvance(shown.left(i)), cr.top());
          const TRect ins = GetNonClientInsets();
          p.Offset(-ins.Left, -ins.Top);
        }
        m.Result = LRESULT(MAKELPARAM(Word(p.X), Word(p.Y)));
        return;
      }
      default:
        break;
    }
  }
  TWinControl::DefaultHandler(MessagePtr);
}

// ---- TMemoStrings -------------------------------------------------------------------------------------------------
QStringList TMemoStrings::Lines() const {
  if (!FMemo) return {};
  // The list keeps no copy of its own: every access splits the memo's text anew. All line breaks
  // become a single newline first. "a", CRLF, "b", CRLF gives two lines; "a" with two breaks gives
  // "a" and an empty line.
  String t = FMemo->Text();
  if (t.isEmpty()) return {};
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QStringList l = t.split(QLatin1Char('\n'));
  // A line break at the end does not start another line.
  if (!l.isEmpty() && l.last().isEmpty()) l.removeLast();
  return l;
}

void TMemoStrings::SetLines(const QStringList& Lines) {
  if (!FMemo) return;
  FMemo->SetText(Lines.join(QStringLiteral("\r\n")));
}

String TMemoStrings::Get(Integer Index) const {
  const QStringList l = Lines();
  // The access below has no check of its own and relies on Error not returning; Put, Delete and
  // Insert do the same.
  if (Index < 0 || Index >= l.size()) Error(QStringLiteral("List index out of bounds (%d)"), Index);
  return l.at(Index);
}

Integer TMemoStrings::GetCount() const { return Integer(Lines().size()); }

// Changing one line splits the whole text, replaces the entry and writes all of it back, as Delete
// and Insert do too. Many changes in a row are cheaper as one assignment of the full text.
void TMemoStrings::Put(Integer Index, const String& S) {
  QStringList l = Lines();
  if (Index < 0 || Index >= l.size()) Error(QStringLiteral("List index out of bounds (%d)"), Index);
  l[Index] = S;
  SetLines(l);
}

void TMemoStrings::Clear() {
  if (FMemo) FMemo->SetText(String());
}

void TMemoStrings::Delete(Integer Index) {
  QStringList l = Lines();
  if (Index < 0 || Index >= l.size()) Error(QStringLiteral("List index out of bounds (%d)"), Index);
  l.removeAt(Index);
  SetLines(l);
}

void TMemoStrings::Insert(Integer Index, const String& S) {
  QStringList l = Lines();
  // An Index equal to the number of lines is valid here and appends.
  if (Index < 0 || Index > l.size()) Error(QStringLiteral("List index out of bounds (%d)"), Index);
  l.insert(Index, S);
  SetLines(l);
}

String TMemoStrings::GetTextStr() const {
  // The memo's text with a line break after the last line.
  const QStringList l = Lines();
  if (l.isEmpty()) return String();
  return l.join(LineBreak()) + LineBreak();
}

void TMemoStrings::SetTextStr(const String& Value) {
  if (!FMemo) return;
  String t = Value;
  // CRLF has to be replaced before the single CR, otherwise each pair would turn into two line
  // breaks.
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  // Takes off one trailing break, the counterpart of the one GetTextStr adds, so that reading the
  // text and assigning it back does not make the memo grow.
  if (t.endsWith(QLatin1Char('\n'))) t.chop(1);
  t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  FMemo->SetText(t);
}

void TMemoStrings::SetUpdateState(bool Updating) {
  // A counter and not a flag, so that updates can be nested; CMTextChanged holds back the change
  // event until it is back at 0.
  if (!FMemo) return;
  if (Updating) ++FMemo->FLinesUpdating;
  else --FMemo->FLinesUpdating;
}

// ---- TCustomMemo --------------------------------------------------------------------------------------------------
TCustomMemo::TCustomMemo(TComponent* AOwner) : TWinControl(AOwner) {
  FControlStyle = TControlStyle{csClickEvents, csSetCaption, csDoubleClicks};
  SetBounds(0, 0, 185, 89);
  FTabStop = true;
  FParentColor = false;
  FColor = clWindow;
  FBrush->SetColor(FColor);
  FLines = std::make_unique<TMemoStrings>(this);
}

TCustomMemo::~TCustomMemo() { FEdit = nullptr; }

void TCustomMemo::SetLines(TStrings* Value) { FLines->Assign(Value); }

void TCustomMemo::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  if (FBorderStyle == bsSingle) {
    if (FCtl3D) Params.ExStyle |= WS_EX_CLIENTEDGE;
    else Params.Style |= WS_BORDER;
  }
}

QWidget* TCustomMemo::CreateWidget(const TCreateParams&) {
  auto* e = new QPlainTextEdit;
  FEdit = e;
  QObject::connect(e, &QPlainTextEdit::textChanged, e, [this] {
    // Runs for changes made in the widget. Its text uses a single newline, whereas FText holds
    // CRLF, and the position methods below depend on that form.
    if (FSyncing || !FEdit) return;
    String t = FEdit->toPlainText();
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    FText = t;
    FModified = true;
    Change();
  });
  return e;
}

void TCustomMemo::CreateWnd() {
  TWinControl::CreateWnd();
  ApplyMemoState();
  FEdit->document()->setModified(false);
  // Loads the text under FSyncing, so filling a new widget neither sets FModified nor fires
  // OnChange.
  ShowText(FText);
}

void TCustomMemo::DestroyWnd() {
  FEdit = nullptr;
  TWinControl::DestroyWnd();
}

void TCustomMemo::ApplyMemoState() {
  if (!FEdit) return;
  FEdit->setReadOnly(FReadOnly);
  FEdit->setFrameShape(FBorderStyle == bsSingle ? QFrame::StyledPanel : QFrame::NoFrame);
  const bool hs = FScrollBars == TScrollStyle::ssHorizontal || FScrollBars == ssBoth;
  const bool vs = FScrollBars == ssVertical || FScrollBars == ssBoth;
  // The bars are either permanently shown or permanently hidden, as FScrollBars says; the widget
  // does not show them by need.
  FEdit->setHorizontalScrollBarPolicy(hs ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  FEdit->setVerticalScrollBarPolicy(vs ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  // A horizontal scroll bar turns word wrapping off, as on the platform.
  FEdit->setLineWrapMode(FWordWrap && !hs ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  FEdit->setTabChangesFocus(!FWantTabs);
}

void TCustomMemo::ShowText(const String& Value) {
  if (!FEdit) return;
  String t = Value;
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  // The comparison is made in the widget's own newline form. Setting equal text again would lose
  // the caret and the undo history.
  if (FEdit->toPlainText() == t) return;
  ++FSyncing;
  FEdit->setPlainText(t);
  --FSyncing;
}

void TCustomMemo::SetTextValue(const String& Value) {
  TWinControl::SetTextValue(Value);
  ShowText(Value);
  FModified = false;
}

void TCustomMemo::CMTextChanged(TMessage&) {
  if (FLinesUpdating == 0) Change();
}

void TCustomMemo::Change() {
  if (OnChange && !ComponentState().Contains(csLoading)) OnChange(this);
}

void TCustomMemo::SetScrollBars(TScrollStyle Value) {
  FScrollBars = Value;
  ApplyMemoState();
}

void TCustomMemo::SetWordWrap(bool Value) {
  FWordWrap = Value;
  ApplyMemoState();
}

void TCustomMemo::SetReadOnly(bool Value) {
  FReadOnly = Value;
  ApplyMemoState();
}

void TCustomMemo::SetAlignment(TAlignment Value) {
  FAlignment = Value;
  ApplyMemoState();
}

void TCustomMemo::SetBorderStyle(TBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  Perform(CM_BORDERCHANGED, 0, 0);
  ApplyMemoState();
}

// Keeps keys from the dialog's own navigation. Arrows and characters are claimed in every case;
// Tab and Return are claimed on request, so that otherwise Tab can move the focus and Return can
// reach the default button.
void TCustomMemo::WMGetDlgCode(TWMGetDlgCode& Message) {
  Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_HASSETSEL;
  if (FWantTabs) Message.Result |= DLGC_WANTTAB;
  if (FWantReturns) Message.Result |= DLGC_WANTALLKEYS;
}

void TCustomMemo::WMChar(TWMKey& Message) {
  if (DoKeyPress(Message)) return;
  // VK_RETURN and VK_TAB have the same values as the characters 13 and 9, so they can be compared
  // with the character code. Unwanted ones are dropped before they reach the text.
  if ((Message.CharCode() == VK_RETURN && !FWantReturns) || (Message.CharCode() == VK_TAB && !FWantTabs)) return;
  DefaultHandler(&Message);
}

namespace {
// Turns a widget position into one in CrLfText by adding one for each CR passed on the way. In
// "ab", CRLF, "cd" the position before "c" is 3 in the widget and 4 in the memo.
Integer MemoPos(const String& CrLfText, Integer PlainPos) {
  // Positions count a line break as two characters, as the platform's memo does.
  Integer lines = 0;
  for (Integer i = 0, plain = 0; i < CrLfText.size() && plain < PlainPos; ++i) {
    if (CrLfText.at(i) == QLatin1Char('\r')) {
      ++lines;
      continue;
    }
    ++plain;
  }
  return PlainPos + lines;
}
// The way back: characters before MemoPosition are counted without the CRs, so 4 becomes 3 in the
// same text. A position between CR and LF falls on the end of the line, here 2.
Integer PlainPos(const String& CrLfText, Integer MemoPosition) {
  Integer plain = 0;
  for (Integer i = 0; i < CrLfText.size() && i < MemoPosition; ++i)
    if (CrLfText.at(i) != QLatin1Char('\r')) ++plain;
  return plain;
}
}  // namespace

Integer TCustomMemo::SelStart() {
  if (!FEdit) return 0;
  return MemoPos(FText, FEdit->textCursor().selectionStart());
}

void TCustomMemo::SetSelStart(Integer Value) {
  if (!FEdit) return;
  QTextCursor c = FEdit->textCursor();
  // characterCount includes the closing paragraph mark, so the last valid position is one less: 2
  // for a text of "ab". setPosition would refuse a position beyond it.
  c.setPosition(std::clamp(PlainPos(FText, Value), 0, Integer(FEdit->document()->characterCount() - 1)));
  FEdit->setTextCursor(c);
}

Integer TCustomMemo::SelLength() {
  if (!FEdit) return 0;
  const QTextCursor c = FEdit->textCursor();
  // Both ends are converted before the subtraction, so a selected line break counts as two
  // characters.
  return MemoPos(FText, c.selectionEnd()) - MemoPos(FText, c.selectionStart());
}

void TCustomMemo::SetSelLength(Integer Value) {
  if (!FEdit) return;
  QTextCursor c = FEdit->textCursor();
  const Integer start = c.selectionStart();
  // The length is added in memo positions and the sum is converted back. In "ab", CRLF, "cd" with
  // start 1 and a value of 3, memo position 4 becomes 3 in the widget, which selects "b" and the
  // line break.
  const Integer end = std::clamp(PlainPos(FText, MemoPos(FText, start) + Value), 0,
                                 Integer(FEdit->document()->characterCount() - 1));
  c.setPosition(start);
  c.setPosition(end, QTextCursor::KeepAnchor);
  FEdit->setTextCursor(c);
}

String TCustomMemo::SelText() {
  if (!FEdit) return String();
  String s = FEdit->textCursor().selectedText();
  // QTextCursor marks a line break in the selected text with U+2029, so it is turned into the CRLF
  // that callers of the memo expect.
  s.replace(QChar(0x2029), QStringLiteral("\r\n"));
  return s;
}

void TCustomMemo::SetSelText(const String& Value) {
  // Without a widget there is no caret to insert at, so the text goes to the end.
  if (!FEdit) {
    SetText(FText + Value);
    return;
  }
  String v = Value;
  v.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  FEdit->insertPlainText(v);
}

void TCustomMemo::SelectAll() {
  if (FEdit) FEdit->selectAll();
}

TPoint TCustomMemo::CaretPos() {
  if (!FEdit) return TPoint();
  const QTextCursor c = FEdit->textCursor();
  // X is the column and Y the paragraph, both from 0. A paragraph wrapped over several rows still
  // counts as one line.
  return TPoint(c.positionInBlock(), c.blockNumber());
}

void TCustomMemo::SetCaretPos(const TPoint& Value) {
  if (!FEdit) return;
  QTextBlock b = FEdit->document()->findBlockByNumber(std::max(0, Value.Y));
  if (!b.isValid()) b = FEdit->document()->lastBlock();
  QTextCursor c(b);
  // The length of a block includes its separator, hence the -1: in a line "abc" of length 4 the
  // largest column is 3. A line number past the end has already been led to the last block.
  c.setPosition(b.position() + std::clamp(Value.X, 0, std::max(0, b.length() - 1)));
  FEdit->setTextCursor(c);
}

void TCustomMemo::CopyToClipboard() {
  if (FEdit) FEdit->copy();
}
void TCustomMemo::CutToClipboard() {
  if (FEdit && !FReadOnly) FEdit->cut();
}
void TCustomMemo::PasteFromClipboard() {
  if (FEdit && !FReadOnly) FEdit->paste();
}

void TCustomMemo::DefaultHandler(void* MessagePtr) {
  TMessage& m = *static_cast<TMessage*>(MessagePtr);
  if (!IsNativeMessage(this, m)) {
    // Here the messages call the methods, the reverse of TCustomEdit, whose methods send the
    // messages. A clipboard method that sent its own message would therefore recurse without end.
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
        // textCursor() returns a copy, but removing text through it changes the shared document.
        if (FEdit && !FReadOnly) FEdit->textCursor().removeSelectedText();
        return;
      case WM_UNDO:
      case EM_UNDO:
        if (FEdit && !FReadOnly) FEdit->undo();
        return;
      case EM_GETLINECOUNT:
        // An empty memo has no entries in FLines yet still reports one line, as the platform does.
        m.Result = std::max<Integer>(1, FLines->Count());
        return;
      default:
        break;
    }
  }
  TWinControl::DefaultHandler(MessagePtr);
}

// ---- TScrollBar ---------------------------------------------------------------------------------------------------
TScrollBar::TScrollBar(TComponent* AOwner) : TWinControl(AOwner) {
  SetBounds(0, 0, 121, 17);
  FTabStop = true;
  FControlStyle = TControlStyle{csFramed, csDoubleClicks, csOpaque};
}

QWidget* TScrollBar::CreateWidget(const TCreateParams&) {
  auto* b = new QScrollBar(FKind == sbHorizontal ? Qt::Horizontal : Qt::Vertical);
  FBar = b;
  // Qt emits this signal after moving the slider position but before changing the value. DoScroll
  // can therefore still decide where the bar ends up.
  QObject::connect(b, &QScrollBar::actionTriggered, b, [this](int Action) {
    if (FSyncing || !FBar) return;
    TScrollCode code = scPosition;
    switch (Action) {
      case QAbstractSlider::SliderSingleStepAdd:
        code = scLineDown;
        break;
      case QAbstractSlider::SliderSingleStepSub:
        code = scLineUp;
        break;
      case QAbstractSlider::SliderPageStepAdd:
        code = scPageDown;
        break;
      case QAbstractSlider::SliderPageStepSub:
        code = scPageUp;
        break;
      case QAbstractSlider::SliderToMinimum:
        code = scTop;
        break;
      case QAbstractSlider::SliderToMaximum:
        code = scBottom;
        break;
      case QAbstractSlider::SliderMove:
        code = scTrack;
        break;
      default:
        return;
    }
    DoScroll(code, FBar->sliderPosition());
  });
  // The end of a drag reports the final position first and then scEndScroll, by which time
  // FPosition already holds what the handler accepted.
  QObject::connect(b, &QScrollBar::sliderReleased, b, [this] {
    if (FSyncing || !FBar) return;
    DoScroll(scPosition, FBar->sliderPosition());
    DoScroll(scEndScroll, FPosition);
  });
  return b;
}

void TScrollBar::CreateWnd() {
  TWinControl::CreateWnd();
  ApplyBar();
}

void TScrollBar::DestroyWnd() {
  FBar = nullptr;
  TWinControl::DestroyWnd();
}

void TScrollBar::ApplyBar() {
  if (!FBar) return;
  // The setters below can make the widget emit signals, and the raised counter makes both handlers
  // ignore them. The range is set before the value because setValue clamps to the range in force.
  ++FSyncing;
  FBar->setOrientation(FKind == sbHorizontal ? Qt::Horizontal : Qt::Vertical);
  // The platform's range includes the page: the last position is Max - PageSize + 1.
  FBar->setRange(FMin, std::max(FMin, FMax - std::max(0, FPageSize - 1)));
  FBar->setPageStep(std::max(1, FPageSize > 0 ? FPageSize : FLargeChange));
  FBar->setSingleStep(std::max(1, FSmallChange));
  FBar->setValue(FPosition);
  --FSyncing;
}

// Works out the wanted position from FPosition, or from Pos for a drag, lets Scroll change it and
// then stores it. The closing ApplyBar puts the slider on FPosition, which matters when the
// handler kept the old position while the widget had already moved.
void TScrollBar::DoScroll(TScrollCode Code, Integer Pos) {
  Integer newPos = FPosition;
  switch (Code) {
    case scLineUp:
      newPos = FPosition - FSmallChange;
      break;
    case scLineDown:
      newPos = FPosition + FSmallChange;
      break;
    case scPageUp:
      newPos = FPosition - FLargeChange;
      break;
    case scPageDown:
      newPos = FPosition + FLargeChange;
      break;
    case scPosition:
    case scTrack:
      newPos = Pos;
      break;
    case scTop:
      newPos = FMin;
      break;
    case scBottom:
      newPos = FMax;
      break;
    default:
      break;
  }
  // The same upper end as in ApplyBar. With FMin 0, FMax 100 and FPageSize 10 the last position is
  // 91; with a page size of 0 or 1 it is 100. The outer max keeps the upper bound from dropping
  // below FMin, which std::clamp requires.
  newPos = std::clamp(newPos, FMin, std::max(FMin, FMax - std::max(0, FPageSize - 1)));
  Scroll(Code, newPos);
  SetPosition(newPos);
  ApplyBar();
}

void TScrollBar::Scroll(TScrollCode ScrollCode, Integer& ScrollPos) {
  // ScrollPos is passed by reference, so a handler can redirect the move or cancel it by writing
  // back the old position.
  if (OnScroll) OnScroll(this, ScrollCode, ScrollPos);
}

void TScrollBar::Change() {
  if (OnChange) OnChange(this);
}

void TScrollBar::SetKind(TScrollBarKind Value) {
  if (FKind == Value) return;
  FKind = Value;
  // Turning the bar swaps its sides, so 121 by 17 becomes 17 by 121. While loading, the bounds are
  // not swapped, since they are read as properties of their own.
  if (!ComponentState().Contains(csLoading)) SetBounds(FLeft, FTop, FHeight, FWidth);
  ApplyBar();
}

void TScrollBar::SetPageSize(Integer Value) {
  if (FPageSize == Value) return;
  // A page may cover at most all positions, 101 for a range of 0 to 100. The upper check waits
  // while loading, when FMin and FMax may not have been read yet; a negative size is refused even
  // then.
  if (Value < 0 || (Value > FMax - FMin + 1 && !ComponentState().Contains(csLoading)))
    throw EInvalidOperation("Scroll bar property out of range");
  FPageSize = Value;
  ApplyBar();
}

void TScrollBar::SetParams(Integer APosition, Integer AMin, Integer AMax) {
  // The check comes before the first assignment, so a refused call leaves the scroll bar as it
  // was. A position outside the new range is no error and is moved to the nearer end.
  if (AMax < AMin || (AMax - AMin + 1 < FPageSize && !ComponentState().Contains(csLoading)))
    throw EInvalidOperation("Scroll bar property out of range");
  APosition = std::clamp(APosition, AMin, AMax);
  const bool changed = APosition != FPosition;
  FMin = AMin;
  FMax = AMax;
  FPosition = APosition;
  // All three fields are set before the widget is updated, and Change comes last, so its handler
  // sees the new range and position together. A new range that leaves the position alone does not
  // fire it.
  ApplyBar();
  if (changed) Change();
}
