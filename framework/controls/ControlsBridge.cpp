// The bridge between Qt's events and the framework's messages: input, painting, geometry, activation and
// focus of the windows of controls.
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QStyleHints>
#include <QTouchEvent>
#include <QWheelEvent>
#include <QWidget>
#include <memory>

#include "framework/controls/Controls.h"
#include "framework/controls/ControlsInternal.h"
#include "framework/controls/Gestures.h"
#include "framework/controls/Forms.h"
#include "framework/controls/Touch.h"
#include "framework/graphics/Themes.h"
#include "framework/rtl/ScopeGuard.h"

namespace controls_detail {

namespace {
// Turns Qt events for the windows of controls into framework messages sent through the control's
// WindowProc. An event filter on the application, installed by Ensure, sorts events by type to
// handlers that find the control, update the shared input state and send messages, mostly inside a
// TNativeScope that keeps the original Qt event at hand. DeliverNative can then pass that event on
// to Qt, with the filter told to let it through. Painting keeps a stack of sessions in which
// BeginPaint finds its canvas. Message handlers may destroy the window they run for, so widget and
// control are checked again between sends.
int GDepth = 0;
// Innermost context of a chain linked by Outer. It points into a TNativeScope, so it is valid only
// while that scope lives.
TNativeEvent* GNative = nullptr;
// The event that eventFilter must leave alone, set only while DeliverNativeEvent runs.
QEvent* GBypass = nullptr;
QEvent::Type GBypassType = QEvent::None;
// Top of the stack of running paint events; each session lives in the stack frame of its
// HandlePaint call.
TPaintSession* GPaint = nullptr;
TBridge* GBridge = nullptr;
// Set only for a control without a window of its own, on whose behalf the parent's window holds
// the real capture.
TControl* GCaptureControl = nullptr;
// QPointer entries turn null when their window is deleted; ModalWindows sweeps those out.
std::vector<QPointer<QWidget>> GModalWindows;

// Counts the MainWndProc calls on the stack. Being a local object, it also counts down when a
// handler throws.
struct TDepth {
  TDepth() { ++GDepth; }
  ~TDepth() { --GDepth; }
};

// Looks at the first UTF-16 unit only. Delete (0x7F) and the private-use range in which macOS
// reports arrows and function keys do not count as typing. Control characters such as Backspace
// (0x08) do count, so those keys get a character message too.
bool HasTypedText(const QKeyEvent* E) {
  const QString t = E->text();
  if (t.isEmpty()) return false;
  const char16_t c = t.at(0).unicode();
  return c != 0x7F && !(c >= 0xF700 && c <= 0xF8FF);
}

TPoint GlobalPos(const QPointF& P) { return TPoint(Integer(std::lround(P.x())), Integer(std::lround(P.y()))); }
}  // namespace

int HandlingDepth() { return GDepth; }

// ---- native delivery -------------------------------------------------------------------------------------------
TNativeScope::TNativeScope(QObject* Receiver, QEvent* Event, HWND Wnd, Cardinal Msg) {
  FCtx.Receiver = Receiver;
  FCtx.Event = Event;
  FCtx.Wnd = Wnd;
  FCtx.Msg = Msg;
  // Handlers can cause further events, so contexts nest. The destructor puts the outer one back,
  // which is right only if scopes end in reverse order, as locals do.
  FCtx.Outer = GNative;
  GNative = &FCtx;
}

TNativeScope::~TNativeScope() { GNative = FCtx.Outer; }

TNativeEvent* CurrentNative() { return GNative; }

// Sends an event past the bridge to its receiver. While it runs, the filter lets this event and
// others of its type through, and the previous pair is put back afterwards because one delivery
// can start inside another.
void DeliverNativeEvent(QObject* Receiver, QEvent* Event) {
  // Qt propagates an ignored mouse event to the parents as a copy: copies of the same kind pass too.
  QEvent* saved = GBypass;
  const QEvent::Type savedType = GBypassType;
  GBypass = Event;
  GBypassType = Event->type();
  auto Cleanup = ScopeGuard([&] {
    GBypass = saved;
    GBypassType = savedType;
  });
  // Calls notify and not sendEvent, because sendEvent would clear the spontaneous flag by which
  // real input is told from synthetic.
  QCoreApplication::instance()->notify(Receiver, Event);
}

// Hands the context's event to Qt at most once, however often a message's handling asks for it.
// Requested records that it was asked for, even where the delivery is put off.
void DeliverNative(TNativeEvent& Ctx) {
  if (Ctx.Delivered) return;
  if (Ctx.Msg == WM_KEYDOWN || Ctx.Msg == WM_SYSKEYDOWN) {
    // A typing key reaches the widget together with its character (after WM_CHAR).
    if (HasTypedText(static_cast<QKeyEvent*>(Ctx.Event))) {
      // HandleKey copies this flag into keyDownDefault, so the key can still be sent without text
      // if its character is swallowed.
      Ctx.Requested = true;
      return;
    }
  }
  Ctx.Delivered = true;
  Ctx.Requested = true;
  // Spontaneous presses come from the window system, and QApplication itself moves the focus for
  // those.
  if (Ctx.Event->type() == QEvent::MouseButtonPress && !Ctx.Event->spontaneous()) {
    // Synthetic clicks focus a native widget the way a real click does.
    if (auto* w = qobject_cast<QWidget*>(Ctx.Receiver))
      if ((w->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus && !w->hasFocus()) w->setFocus(Qt::MouseFocusReason);
  }
  DeliverNativeEvent(Ctx.Receiver, Ctx.Event);
}

// ---- paint sessions ----------------------------------------------------------------------------------------------
struct TPaintSessionData {
  TPaintSession Session;
  // Both pointers stay empty until BeginPaint is first called in the session. The canvas draws
  // through the painter, so it is declared after it and thereby destroyed before it.
  std::unique_ptr<QPainter> Painter;
  std::unique_ptr<TControlCanvas> Canvas;
  // The event's rectangle in widget coordinates, frame included, whereas Session.UpdateRect is in
  // client coordinates.
  QRect DeviceClip;
  // Read once when the session starts, so that the update rectangle, origin and clip use the same
  // margins.
  TRect Insets;
};

// Searches from the innermost session outwards, so a window still finds its own session while
// another one paints inside it. Null means the window is not in a paint event.
TPaintSession* CurrentPaint(HWND Wnd) {
  for (TPaintSession* s = GPaint; s; s = s->Outer)
    if (s->Widget == Wnd) return s;
  return nullptr;
}

// Lets Own draw through the painter of DC, with the same origins and clip, so that both place a
// point at the same spot. UnbindCanvas must follow while DC still exists.
void BindCanvas(TCanvas* Own, HDC DC) {
  if (!Own || !DC || Own == DC) return;
  QPainter* p = DC->Painter();
  if (!p) return;
  Own->AttachPainter(p);
  TPoint o;
  GetViewportOrgEx(DC, &o);
  SetViewportOrgEx(Own, o.X, o.Y, nullptr);
  GetWindowOrgEx(DC, &o);
  SetWindowOrgEx(Own, o.X, o.Y, nullptr);
  HRGN r = CreateRectRgn(0, 0, 0, 0);
  // A result of 1 means DC has a clip region. Without one, Own gets no clip from here.
  if (GetClipRgn(DC, r) == 1) SelectClipRgn(Own, r);
  DeleteObject(r);
}

// Both canvases used one painter, so what Own set on it may differ from what DC expects. DC is
// therefore told of the change once Own has let go.
void UnbindCanvas(TCanvas* Own, HDC DC) {
  if (!Own || !DC || Own == DC) return;
  Own->DetachPainter();
  DC->StateChanged();
  DC->Refresh();
}

// ---- modal windows -------------------------------------------------------------------------------------------------
void PushModalWindow(QWidget* Window) { GModalWindows.emplace_back(Window); }
// Searches from the newest entry, so a window pushed twice loses its latest entry first. A window
// that is not on top can be removed as well, and an unknown one changes nothing.
void PopModalWindow(QWidget* Window) {
  for (auto it = GModalWindows.rbegin(); it != GModalWindows.rend(); ++it)
    if (*it == Window) {
      // A reverse iterator's base lies one element further on, hence the step. With three entries
      // and a match on the last, next(it).base() is index 2, that very entry.
      GModalWindows.erase(std::next(it).base());
      break;
    }
}
// Returns the live list after dropping deleted windows. A later push, pop or call can invalidate
// iterators into it.
const std::vector<QPointer<QWidget>>& ModalWindows() {
  GModalWindows.erase(std::remove_if(GModalWindows.begin(), GModalWindows.end(), [](auto& p) { return p.isNull(); }),
                      GModalWindows.end());
  return GModalWindows;
}

// ---- the bridge --------------------------------------------------------------------------------------------------
TBridge::TBridge() = default;

TBridge* TBridge::Instance() { return GBridge; }

namespace {
// A new visual style: every window resolves its colours (clWindow, clBtnFace ...) again and repaints, so no
// control keeps the old style's colours.
void RestyleAllWindows() {
  if (!qApp) return;
  // The handle comparison passes over a widget that leads to a control but is not its current
  // window.
  for (QWidget* w : QApplication::allWidgets())
    if (TWinControl* c = FindControl(w); c && c->HandleAllocated() && c->Handle() == w)
      c->Perform(CM_COLORCHANGED, 0, 0);
  // The system colours come from the style: every top-level window, hidden ones too, hears of the change.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (FindWindowData(w)) SendMessage(w, WM_SYSCOLORCHANGE, 0, 0);
}
}  // namespace

// Does nothing until a QApplication exists and nothing again once the bridge is there, so it can
// be called repeatedly.
void TBridge::Ensure() {
  if (GBridge || !qApp) return;
  // As a static it is registered on the first pass only.
  static const Integer StyleHandler = TStyleManager::AddStyleChangedHandler(RestyleAllWindows);
  (void)StyleHandler;
  GBridge = new TBridge;
  // The application owns the bridge and deletes it with its other children.
  GBridge->setParent(qApp);
  // A filter on the application object sees an event before its receiver does, so widgets need no
  // filters of their own.
  qApp->installEventFilter(GBridge);
  QObject::connect(qApp, &QApplication::focusChanged, GBridge,
                   [](QWidget* Old, QWidget* Now) { GBridge->FocusChanged(Old, Now); });
}

// Exceptions from message handlers stop here, since they must not travel through Qt's event
// dispatch. Callers therefore go on after a failed handler, with whatever Result it had left in
// the message. Without an Application the exception is dropped.
void TBridge::MainWndProc(TControl* Control, TMessage& Message) {
  TDepth depth;
  try {
    Control->WindowProc(Message);
  } catch (...) {
    if (Application) Application->HandleException(Control);
  }
}

namespace {
// Sends a message with exceptions stopped by MainWndProc, so the steps after the call still run.
LRESULT SafePerform(TControl* Control, Cardinal Msg, WPARAM W, LPARAM L) {
  TMessage m(Msg, W, L);
  TBridge::MainWndProc(Control, m);
  return m.Result;
}
}  // namespace

// Must be called before a control's memory goes, as both pointers are bare. No CM_MOUSELEAVE is
// sent.
void TBridge::ForgetControl(TControl* Control) {
  if (FMouseControl == Control) FMouseControl = nullptr;
  if (GCaptureControl == Control) GCaptureControl = nullptr;
}

void TBridge::UpdateMouseControl(TControl* Control) {
  if (Control == FMouseControl) return;
  TControl* old = FMouseControl;
  // Stored before the messages go out, so a nested call from a handler already compares with the
  // new control.
  FMouseControl = Control;
  if (old) SafePerform(old, CM_MOUSELEAVE, 0, 0);
  // The leave handler may have moved the mouse control on or destroyed this one. If it destroyed
  // Control and ForgetControl was called, FMouseControl is null and no enter message goes to a
  // dead object.
  if (Control && FMouseControl == Control) SafePerform(Control, CM_MOUSEENTER, 0, 0);
}

// Returning true ends the event here, and false lets Qt carry on with it. The bypass tests come
// first; without them an event sent by DeliverNativeEvent would be turned into a message again,
// without end.
bool TBridge::eventFilter(QObject* Object, QEvent* Event) {
  if (Event == GBypass || !Object->isWidgetType()) return false;
  if (GBypass && Event->type() == GBypassType) return false;
  if (HoldEvent(Object, Event)) return true;
  auto* w = static_cast<QWidget*>(Object);
  switch (Event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
      return HandleKey(w, static_cast<QKeyEvent*>(Event));
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
      return HandleMouse(w, static_cast<QMouseEvent*>(Event));
    case QEvent::Wheel:
      return HandleWheel(w, static_cast<QWheelEvent*>(Event));
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
      return HandleTouch(w, static_cast<QTouchEvent*>(Event));
    case QEvent::ContextMenu:
      return HandleContextMenu(w, static_cast<QContextMenuEvent*>(Event));
    case QEvent::Paint: {
      TWindowData* d = FindWindowData(w);
      // A widget without a control is left to paint itself.
      if (!d || !d->Control) return false;
      return HandlePaint(w, d->Control, static_cast<QPaintEvent*>(Event));
    }
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::Close:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate: {
      TWindowData* d = FindWindowData(w);
      if (!d || !d->Control) return false;
      return HandleGeometry(w, d->Control, Event);
    }
    case QEvent::Leave:
      // Only leaving a top-level window clears the mouse control here. Crossing from one child to
      // another is noticed by the next mouse move.
      if (w->isWindow() && FindWindowData(w)) UpdateMouseControl(nullptr);
      return false;
    default:
      return false;
  }
}

// Sends one key as a chain: Application->OnMessage, CN_KEYDOWN, WM_KEYDOWN, then for typing keys
// CN_CHAR and WM_CHAR. A handled OnMessage or a nonzero CN_ result ends the chain. Pressing "a"
// runs through all five steps, while an arrow key stops after WM_KEYDOWN.
bool TBridge::HandleKey(QWidget* Receiver, QKeyEvent* E) {
  SetCurrentModifiers(E->modifiers());
  const Word vk = QtKeyToVK(E);
  const bool press = E->type() == QEvent::KeyPress;
  // Recorded before the early returns, so the key state also covers keys pressed in widgets that
  // have no control.
  if (vk) SetKeyDown(vk, press);
  QWidget* h = HandleWidgetOf(Receiver);
  if (!h) return false;
  TWinControl* c = FindControl(h);
  if (!c) return false;
  TPoint cursor;
  GetCursorPos(&cursor);
  SetMessageTime(GetTickCount(), cursor);
  if (press && Application) Application->HintInputSeen();
  // During a drag, Escape belongs to the drag and the focused control does not see the press.
  if (press && vk == VK_ESCAPE && DragActive()) {
    DragCancel();
    E->accept();
    return true;
  }
  const bool typed = HasTypedText(E);
  if (!vk && !typed) return false;
  // Ctrl+Alt is left out because AltGr arrives as that pair on Windows and types ordinary
  // characters.
  const bool alt = (E->modifiers() & Qt::AltModifier) && !(E->modifiers() & Qt::ControlModifier);
  // Laid out as in Win32: the repeat count, here 1, in the low word and the KF_ flags in the high
  // word. An auto-repeated press gives 0x40000001.
  LongInt keyData = 1;
  if (E->isAutoRepeat()) keyData |= LongInt(KF_REPEAT) << 16;
  if (E->modifiers() & Qt::AltModifier) keyData |= LongInt(KF_ALTDOWN) << 16;
  if (!press) keyData |= LongInt(KF_UP) << 16;
  QPointer<QWidget> guard(h);
  // Tells whether the window survived the last handler. The guard notices a deleted widget, and
  // the comparison notices one that no longer belongs to c; c itself is not dereferenced.
  auto alive = [&] { return !guard.isNull() && FindControl(guard) == c; };

  if (Application && Application->OnMessage) {
    TMsg msg;
    msg.hwnd = h;
    msg.message = press ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
    msg.wParam = vk;
    msg.lParam = keyData;
    msg.time = GetTickCount();
    msg.pt = cursor;
    bool handled = false;
    try {
      Application->OnMessage(msg, handled);
    } catch (...) {
      Application->HandleException(Application);
      // A failing hook counts as having handled the key, so the control does not receive it as
      // well.
      handled = true;
    }
    if (handled) {
      E->accept();
      return true;
    }
  }

  if (!press) {
    if (vk && SafePerform(c, alt ? CN_SYSKEYUP : CN_KEYUP, vk, keyData) != 0) {
      E->accept();
      return true;
    }
    if (!alive()) return true;
    TNativeScope scope(Receiver, E, h, alt ? WM_SYSKEYUP : WM_KEYUP);
    TMessage m(alt ? WM_SYSKEYUP : WM_KEYUP, vk, keyData);
    // Without a virtual key there is no message to send, so the event goes straight to the widget.
    if (vk)
      MainWndProc(c, m);
    else
      DeliverNative(scope.Ctx());
    E->accept();
    return true;
  }

  // Whether the widget should get the key press even if its character is dropped. With no virtual
  // key there was no WM_KEYDOWN to decide it, so the answer starts as yes.
  bool keyDownDefault = !vk;
  if (vk) {
    if (SafePerform(c, alt ? CN_SYSKEYDOWN : CN_KEYDOWN, vk, keyData) != 0) {
      E->accept();
      return true;
    }
    if (!alive()) {
      E->accept();
      return true;
    }
    TNativeScope scope(Receiver, E, h, alt ? WM_SYSKEYDOWN : WM_KEYDOWN);
    TMessage m(alt ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, keyData);
    MainWndProc(c, m);
    keyDownDefault = scope.Ctx().Requested;
  }
  if (typed && alive()) {
    // The messages carry only the first UTF-16 unit. Longer text still arrives whole when the
    // original event is delivered below.
    const Word ch = E->text().at(0).unicode();
    if (SafePerform(c, alt ? CN_SYSCHAR : CN_CHAR, ch, keyData) != 0) {
      E->accept();
      return true;
    }
    if (!alive()) {
      E->accept();
      return true;
    }
    TNativeScope scope(Receiver, E, h, alt ? WM_SYSCHAR : WM_CHAR);
    TMessage m(alt ? WM_SYSCHAR : WM_CHAR, ch, keyData);
    MainWndProc(c, m);
    if (alive()) {
      // Char is the character to deliver. If it still equals ch, the original event goes out; if
      // "," has become ".", a copy with the new text goes instead; zero means the character was
      // swallowed.
      if (scope.Ctx().Requested && scope.Ctx().Char != 0) {
        if (scope.Ctx().Char == ch) {
          DeliverNativeEvent(Receiver, E);
        } else {
          QKeyEvent changed(QEvent::KeyPress, E->key(), E->modifiers(), QString(QChar(char16_t(scope.Ctx().Char))),
                            E->isAutoRepeat(), ushort(E->count()));
          DeliverNativeEvent(Receiver, &changed);
        }
      } else if (keyDownDefault) {
        // The key itself reaches the widget, its character does not.
        QKeyEvent bare(QEvent::KeyPress, E->key(), E->modifiers(), QString(), E->isAutoRepeat(), ushort(E->count()));
        DeliverNativeEvent(Receiver, &bare);
      }
    }
  }
  // QApplication offers a key to the parent widget unless the event is accepted, and a native
  // delivery may have left it ignored. The parent's control would then get the same key again.
  E->accept();
  return true;
}

// Turns a mouse event into hover changes, a hit test, a cursor request and at last the client or
// non-client message. The shared button, key and cursor state is set first, so handlers along the
// way read current values.
bool TBridge::HandleMouse(QWidget* Receiver, QMouseEvent* E) {
  SetCurrentButtons(E->buttons());
  SetCurrentModifiers(E->modifiers());
  const TPoint global = GlobalPos(E->globalPosition());
  SetLastCursorPos(global);
  SetMessageTime(GetTickCount(), global);
  // While a drag runs, controls get no mouse messages: moves and releases drive the drag, and
  // other buttons are swallowed.
  if (DragActive()) {
    if (E->type() == QEvent::MouseMove)
      DragMouseMove(global);
    else if (E->type() == QEvent::MouseButtonRelease)
      DragMouseUp(global);
    E->accept();
    return true;
  }
  QWidget* h = HandleWidgetOf(Receiver);
  TWinControl* c = h ? FindControl(h) : nullptr;
  if (!c) {
    // Over a widget with no control behind it, the last hovered control has to hear that the mouse
    // left.
    if (E->type() == QEvent::MouseMove) UpdateMouseControl(nullptr);
    return false;
  }
  if (E->type() != QEvent::MouseMove && Application) Application->HintInputSeen();
  // The receiver may be an inner widget of the control's window, so its position is first mapped
  // to that window.
  const QPoint local = Receiver == h ? E->position().toPoint() : Receiver->mapTo(h, E->position().toPoint());
  const TRect ins = c->GetNonClientInsets();
  // Client coordinates start inside the frame: with insets of 2, the widget point (10, 10) becomes
  // (8, 8).
  const TPoint client(local.x() - ins.Left, local.y() - ins.Top);
  QPointer<QWidget> guard(h);

  // A press counts as well as a move, because the control under a resting pointer may have
  // changed.
  if (E->type() == QEvent::MouseMove || E->type() == QEvent::MouseButtonPress) {
    TControl* target = c;
    if (TControl* inner = c->ControlAtPos(client, false)) target = inner;
    UpdateMouseControl(target);
    if (Application && E->type() == QEvent::MouseMove) Application->HintMouseMove(target, global);
    // The enter, leave or hint code may have destroyed the window. Returning true keeps the event
    // from going on to it.
    if (guard.isNull() || FindControl(guard) != c) return true;
  }

  // The Word casts keep negative positions, as on a monitor left of the main one: -5 is packed as
  // 0xFFFB and reads back as -5 when taken as a signed 16-bit value.
  const LPARAM screenPos = LPARAM(MAKELPARAM(Word(global.X), Word(global.Y)));
  const LRESULT hit = SafePerform(c, WM_NCHITTEST, 0, screenPos);
  if (guard.isNull() || FindControl(guard) != c) return true;

  // The class style CS_DBLCLKS is passed along because only windows that have it are meant to get
  // double-click messages.
  const Cardinal msg = E->type() == QEvent::MouseMove
                           ? Cardinal(WM_MOUSEMOVE)
                           : ButtonMessage(E->type(), E->button(), (c->FClassStyle & CS_DBLCLKS) != 0);
  if (msg == 0) return false;

  SetCursorWidget(h);
  // The low word tells where the pointer is and the high word which mouse message caused the
  // request, as Win32 lays it out.
  SafePerform(c, WM_SETCURSOR, WPARAM(h), LPARAM(MAKELPARAM(Word(hit), Word(msg))));
  if (guard.isNull() || FindControl(guard) != c) return true;

  // The window holding the capture gets the mouse as client input wherever the pointer is: a press dragged off it
  // ends with its button-up there (which gives the capture back), not with a non-client message.
  const bool captured = CaptureWidget() == h;
  // Outside the client area only moves and the left button have a message here; the other buttons
  // are swallowed. HTTRANSPARENT is treated like client input.
  if (!captured && hit != HTCLIENT && hit != HTTRANSPARENT) {
    if (msg == WM_MOUSEMOVE)
      SafePerform(c, WM_NCMOUSEMOVE, WPARAM(hit), screenPos);
    else if (msg == WM_LBUTTONDOWN)
      SafePerform(c, WM_NCLBUTTONDOWN, WPARAM(hit), screenPos);
    else if (msg == WM_LBUTTONUP)
      SafePerform(c, WM_NCLBUTTONUP, WPARAM(hit), screenPos);
    else if (msg == WM_LBUTTONDBLCLK)
      SafePerform(c, WM_NCLBUTTONDBLCLK, WPARAM(hit), screenPos);
    E->accept();
    return true;
  }

  TNativeScope scope(Receiver, E, h, msg);
  // Client coordinates can be negative while the window holds the capture: three pixels left of
  // the client area is packed as 0xFFFD.
  TMessage m(msg, MouseKeysOf(E->buttons(), E->modifiers()), LPARAM(MAKELPARAM(Word(client.X), Word(client.Y))));
  MainWndProc(c, m);
  E->accept();
  return true;
}

bool TBridge::HandleWheel(QWidget* Receiver, QWheelEvent* E) {
  QWidget* h = HandleWidgetOf(Receiver);
  TWinControl* c = h ? FindControl(h) : nullptr;
  if (!c) return false;
  SetCurrentModifiers(E->modifiers());
  const TPoint global = GlobalPos(E->globalPosition());
  SetLastCursorPos(global);
  SetMessageTime(GetTickCount(), global);
  // The vertical turn wins and the horizontal one is used only when there is none. Qt and Win32
  // both count 120 for a notch, so no scaling is needed.
  const int delta = E->angleDelta().y() != 0 ? E->angleDelta().y() : E->angleDelta().x();
  if (delta == 0) return false;
  if (Application) Application->HintInputSeen();
  TNativeScope scope(Receiver, E, h, WM_MOUSEWHEEL);
  // The turn is signed and sits in the high word, so a notch of -120 is packed as 0xFF88. The
  // position stays in screen coordinates, unlike in the button messages.
  TMessage m(WM_MOUSEWHEEL, MAKEWPARAM(MouseKeysOf(E->buttons(), E->modifiers()), Word(SmallInt(delta))),
             LPARAM(MAKELPARAM(Word(global.X), Word(global.Y))));
  MainWndProc(c, m);
  E->accept();
  return true;
}

namespace {
// The one-finger touch in progress: where it went down and whether it has become a pan.
struct TTouchState {
  QPointer<QWidget> Widget;
  TPoint Start;
  bool Panning = false;
};
TTouchState GTouch;

LRESULT SendGesture(TWinControl* Control, const TPoint& Global, TInteractiveGestureFlags Flags) {
  TGestureEventInfo info;
  info.GestureID = igiPan;
  info.Location = Control->ScreenToClient(Global);
  info.Flags = Flags;
  info.Distance = Integer(std::lround(std::hypot(double(Global.X - GTouch.Start.X), double(Global.Y - GTouch.Start.Y))));
  // The message carries a pointer to a local record, so a handler may use it only during the call.
  TMessage m(CM_GESTURE, 0, LPARAM(&info));
  TBridge::MainWndProc(Control, m);
  return m.Result;
}
}  // namespace

// A one-finger drag on a control that takes gestures becomes the pan gesture once the finger has moved;
// a touch that did not move is a left click there.
bool TBridge::HandleTouch(QWidget* Receiver, QTouchEvent* E) {
  QWidget* h = HandleWidgetOf(Receiver);
  TWinControl* c = h ? FindControl(h) : nullptr;
  // Refused touches go back to Qt, which by default turns unhandled ones into mouse events, so
  // such controls still get clicks.
  if (!c || !c->ControlStyle().Contains(csGestures) || !ControlInteractiveGestures(c).Contains(igPan) ||
      E->points().size() != 1)
    return false;
  const TPoint global = GlobalPos(E->points().first().globalPosition());
  SetLastCursorPos(global);
  SetMessageTime(GetTickCount(), global);
  switch (E->type()) {
    case QEvent::TouchBegin:
      // Nothing is sent yet, because only later events show whether this is a tap or a pan.
      GTouch = TTouchState{h, global, false};
      break;
    case QEvent::TouchUpdate: {
      // A finger that went down on another window is not taken over here.
      if (GTouch.Widget != h) return false;
      const Integer slop = QGuiApplication::styleHints()->startDragDistance();
      // With a start distance of 10, going from (50, 50) to (56, 57) is still a tap, while (60,
      // 50) begins a pan. Once begun, it stays a pan even if the finger returns.
      if (!GTouch.Panning && (std::abs(global.X - GTouch.Start.X) >= slop || std::abs(global.Y - GTouch.Start.Y) >= slop)) {
        GTouch.Panning = true;
        // The pan begins where the finger went down. The same event then goes on as its first
        // move, so the way covered before the threshold is not lost.
        SendGesture(c, GTouch.Start, TInteractiveGestureFlags{gfBegin});
      }
      if (GTouch.Panning && FindControl(h) == c) SendGesture(c, global, TInteractiveGestureFlags());
      break;
    }
    default: {  // the end of the touch
      if (GTouch.Widget != h) return false;
      const bool panned = GTouch.Panning;
      GTouch = TTouchState();
      if (panned) {
        // A cancelled touch also ends a pan already begun, but it never makes a click.
        SendGesture(c, global, TInteractiveGestureFlags{gfEnd});
      } else if (E->type() == QEvent::TouchEnd) {
        QPointer<QWidget> guard(h);
        const TPoint p = c->ScreenToClient(global);
        const LPARAM at = LPARAM(MAKELPARAM(Word(p.X), Word(p.Y)));
        // The key word lists the buttons held, so the press carries MK_LBUTTON and the release
        // zero.
        TMessage down(WM_LBUTTONDOWN, MK_LBUTTON, at);
        MainWndProc(c, down);
        if (guard.isNull() || FindControl(guard) != c) break;
        TMessage up(WM_LBUTTONUP, 0, at);
        MainWndProc(c, up);
      }
      break;
    }
  }
  // A widget whose TouchBegin is not accepted gets no updates for that touch, so the pan could
  // never start.
  E->accept();
  return true;
}

bool TBridge::HandleContextMenu(QWidget* Receiver, QContextMenuEvent* E) {
  QWidget* h = HandleWidgetOf(Receiver);
  TWinControl* c = h ? FindControl(h) : nullptr;
  if (!c) return false;
  // A menu asked for by keyboard has no mouse position; (-1, -1) is the Win32 sign for that.
  TPoint p = E->reason() == QContextMenuEvent::Keyboard ? TPoint(-1, -1) : ToTPoint(E->globalPos());
  TNativeScope scope(Receiver, E, h, WM_CONTEXTMENU);
  TMessage m(WM_CONTEXTMENU, WPARAM(h), LPARAM(MAKELPARAM(Word(p.X), Word(p.Y))));
  MainWndProc(c, m);
  E->accept();
  return true;
}

// Opens a session, sends WM_PAINT and closes the session again. Since it returns true, the
// widget's own painting takes place only if the event is delivered to it during the message.
bool TBridge::HandlePaint(QWidget* Widget, TWinControl* Control, QPaintEvent* E) {
  TPaintSessionData data;
  data.Session.Widget = Widget;
  data.Session.Data = &data;
  data.Session.Control = Control;
  data.Insets = Control->GetNonClientInsets();
  const QRect client(data.Insets.Left, data.Insets.Top, Widget->width() - data.Insets.Left - data.Insets.Right,
                     Widget->height() - data.Insets.Top - data.Insets.Bottom);
  data.DeviceClip = E->rect();
  // With insets of 2 on a 100 by 50 widget, the client area is 96 by 46 at (2, 2). A full repaint
  // gives an UpdateRect of that size at (0, 0).
  data.Session.UpdateRect = ToTRect(E->rect().intersected(client).translated(-data.Insets.Left, -data.Insets.Top));
  data.Session.Outer = GPaint;
  GPaint = &data.Session;
  // Cleared before the handler runs, so that areas invalidated while painting are kept for the
  // next paint.
  if (TWindowData* d = FindWindowData(Widget)) d->PendingUpdate = QRegion();
  {
    TNativeScope scope(Widget, E, Widget, WM_PAINT);
    TMessage m(WM_PAINT, 0, 0);
    MainWndProc(Control, m);
  }
  GPaint = data.Session.Outer;
  // The canvas lets go of the painter before it ends, and the painter must end before Qt's paint
  // event is over. A throwing handler does not skip this, as MainWndProc has caught the exception.
  if (data.Canvas) data.Canvas->DetachPainter();
  if (data.Painter && data.Painter->isActive()) data.Painter->end();
  return true;
}

bool TBridge::HandleGeometry(QWidget* Widget, TWinControl* Control, QEvent* E) {
  switch (E->type()) {
    case QEvent::Resize:
    case QEvent::Move: {
      // Only top-level windows take their bounds from Qt here.
      if (!Widget->isWindow()) return false;
      // Kept to find out what really changed. If the control already knew the new bounds, both
      // rectangles are equal and no message is sent.
      const TRect old = Control->BoundsRect();
      try {
        Control->UpdateBounds();
      } catch (...) {
        if (Application) Application->HandleException(Control);
      }
      const TRect now = Control->BoundsRect();
      if (now.Width() != old.Width() || now.Height() != old.Height()) {
        const TRect c = Control->ClientRect();
        SafePerform(Control, WM_SIZE, SIZE_RESTORED, LPARAM(MAKELPARAM(Word(c.Width()), Word(c.Height()))));
      }
      if (now.Left != old.Left || now.Top != old.Top)
        SafePerform(Control, WM_MOVE, 0, LPARAM(MAKELPARAM(Word(now.Left), Word(now.Top))));
      return false;
    }
    case QEvent::Close:
      if (!Widget->isWindow()) return false;
      // Ignoring the event keeps Qt from hiding the window, so the WM_CLOSE handlers decide what
      // becomes of it.
      E->ignore();
      SafePerform(Control, WM_CLOSE, 0, 0);
      return true;
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate: {
      if (!Widget->isWindow()) return false;
      const bool active = E->type() == QEvent::WindowActivate;
      QWidget* other = active ? nullptr : QApplication::activeWindow();
      SafePerform(Control, WM_ACTIVATE, active ? WA_ACTIVE : WA_INACTIVE, LPARAM(other));
      if (Application) {
        bool anyActive = false;
        // Moving from one framework window to another must not make the application look inactive:
        // if B is already active when A is deactivated, anyActive is true.
        if (QWidget* aw = QApplication::activeWindow()) anyActive = FindWindowData(aw) != nullptr;
        Application->SetActiveState(active || anyActive);
      }
      return false;
    }
    default:
      return false;
  }
}

void TBridge::FocusChanged(QWidget* Old, QWidget* Now) {
  QWidget* ho = Old ? HandleWidgetOf(Old) : nullptr;
  QWidget* hn = Now ? HandleWidgetOf(Now) : nullptr;
  // Focus moving between inner widgets of one control is no change for the framework.
  if (ho == hn) return;
  // The WM_KILLFOCUS handler may destroy the window about to get the focus, so that one is
  // watched.
  QPointer<QWidget> gn(hn);
  // A control already being destroyed gets no focus messages.
  auto alive = [](TWinControl* c) { return c && !c->ComponentState().Contains(csDestroying); };
  if (ho)
    if (TWinControl* c = FindControl(ho); alive(c)) SafePerform(c, WM_KILLFOCUS, WPARAM(hn), 0);
  if (hn && !gn.isNull())
    if (TWinControl* c = FindControl(hn); alive(c)) SafePerform(c, WM_SETFOCUS, WPARAM(ho), 0);
}

}  // namespace controls_detail

using namespace controls_detail;

// ---- session canvas (BeginPaint) -----------------------------------------------------------------------------------
HDC BeginPaint(HWND Wnd, PAINTSTRUCT* Paint) {
  // A canvas is to be had only while the window's WM_PAINT is being handled; at other times the
  // result is null.
  TPaintSession* s = CurrentPaint(Wnd);
  if (!s) return nullptr;
  auto* d = static_cast<TPaintSessionData*>(s->Data);
  // Repeated calls in one session share the canvas, since a widget can have only one active
  // QPainter.
  if (!d->Canvas) {
    d->Painter = std::make_unique<QPainter>(s->Widget);
    d->Canvas = std::make_unique<TControlCanvas>();
    d->Canvas->SetControl(s->Control);
    d->Canvas->AttachPainter(d->Painter.get());
    d->Canvas->Font()->Assign(s->Control->Font());
    // Moves the origin to the client area: with insets of 2, drawing at (0, 0) lands on the
    // widget's pixel (2, 2).
    SetViewportOrgEx(d->Canvas.get(), d->Insets.Left, d->Insets.Top, nullptr);
    const QRect client(d->Insets.Left, d->Insets.Top, s->Widget->width() - d->Insets.Left - d->Insets.Right,
                       s->Widget->height() - d->Insets.Top - d->Insets.Bottom);
    // The clip is in widget coordinates and ends at the client area, so drawing cannot spill onto
    // the frame.
    HRGN r = CreateRectRgnIndirect(ToTRect(d->DeviceClip.intersected(client)));
    SelectClipRgn(d->Canvas.get(), r);
    DeleteObject(r);
  }
  if (Paint) {
    Paint->hdc = d->Canvas.get();
    Paint->fErase = 1;
    Paint->rcPaint = s->UpdateRect;
  }
  return d->Canvas.get();
}

// Nothing is closed here; the canvas stays usable until HandlePaint ends the session.
BOOL EndPaint(HWND, const PAINTSTRUCT*) { return 1; }

// ---- control look-up and capture ------------------------------------------------------------------------------------
TWinControl* FindControl(HWND Handle) {
  TWindowData* d = FindWindowData(Handle);
  return d ? d->Control : nullptr;
}

TWinControl* FindControlOfWidget(QWidget* Widget) { return FindControl(HandleWidgetOf(Widget)); }

TWinControl* FindControlAtPos(const TPoint& Pos) { return FindControl(WindowFromPoint(Pos)); }

TControl* GetCaptureControl() {
  TWinControl* w = FindControl(GetCapture());
  // The remembered control counts only while its parent's window still holds the capture. If the
  // capture has moved elsewhere, the window that has it is the answer.
  if (w && GCaptureControl && GCaptureControl->Parent() == w) return GCaptureControl;
  return w;
}

// A control without a window borrows its parent's, and GCaptureControl remembers whom it is for.
// Null just releases the capture, and so does a windowless control with no parent.
void SetCaptureControl(TControl* Control) {
  ReleaseCapture();
  GCaptureControl = nullptr;
  if (!Control) return;
  auto* w = dynamic_cast<TWinControl*>(Control);
  if (!w) {
    if (!Control->Parent()) return;
    GCaptureControl = Control;
    w = Control->Parent();
  }
  SetCapture(w->Handle());
}
