// The window registry, the posted-message queue, timers and the keyboard and mouse state.
#include "framework/controls/Messages.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSet>
#include <QStyleHints>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <array>
#include <atomic>
#include <deque>
#include <mutex>
#include <vector>

#include "framework/controls/AppExit.h"
#include "framework/controls/ControlsInternal.h"
#include "framework/controls/Forms.h"

using namespace controls_detail;

namespace controls_detail {
namespace {

// ---- registry --------------------------------------------------------------------------------------------
// The registries live until the process ends: windows held by objects of static lifetime are freed while the
// other statics are being destroyed, in an order nobody controls.
QHash<QWidget*, TWindowData*>& Registry() {
  static auto* r = new QHash<QWidget*, TWindowData*>;
  return *r;
}
// The mutex guards only the set of valid handles. The registry itself has no lock, so
// IsValidWindow can answer from another thread, while FindWindowData and the records it returns
// belong to the main thread.
std::mutex& ValidLock() {
  static auto* m = new std::mutex;
  return *m;
}
// Holds the same widgets as the registry, as bare addresses that are compared and not
// dereferenced. RegisterWindow and UnregisterWindow must keep the two in step.
QSet<void*>& ValidSet() {
  static auto* s = new QSet<void*>;
  return *s;
}
const char* const ForeignProperty = "kezForeign";

}  // namespace

// Gives null both for a null handle and for a widget that was not registered or has been
// unregistered, so callers use it as the main thread's test for a live window. The record stays
// owned by the registry.
TWindowData* FindWindowData(HWND Wnd) {
  if (!Wnd) return nullptr;
  return Registry().value(static_cast<QWidget*>(Wnd), nullptr);
}

// Registering a widget again keeps its record, and with it the timers and flags already there, and
// replaces just the control. The reference d points into the hash, so a new record is stored in
// the registry by the assignment itself.
TWindowData& RegisterWindow(QWidget* Widget, TWinControl* Control) {
  auto*& d = Registry()[Widget];
  if (!d) d = new TWindowData;
  d->Widget = Widget;
  d->Control = Control;
  {
    std::lock_guard<std::mutex> g(ValidLock());
    ValidSet().insert(Widget);
  }
  return *d;
}

// Ends everything the registry knows about a widget but does not delete the widget. The record is
// taken out first, so FindWindowData already answers null while the rest is cleaned up. Calling it
// for an unregistered widget does no harm: take gives null and the method returns.
void UnregisterWindow(QWidget* Widget) {
  TWindowData* d = Registry().take(Widget);
  {
    std::lock_guard<std::mutex> g(ValidLock());
    ValidSet().remove(Widget);
  }
  if (!d) return;
  for (auto& t : d->Timers) {
    t.second->stop();
    // Deleted later and not at once, because a timer's own handler may be what closes the window,
    // and the QTimer is then still emitting its signal.
    t.second->deleteLater();
  }
  delete d;
  // The widget may live on for a while after this, for example when DisposeWidget defers its
  // deletion, so the capture, the cursor and the caret are dropped here and not left to the
  // widget's destructor.
  if (CaptureWidget() == Widget) SetCaptureWidget(nullptr);
  if (CursorWidget() == Widget) SetCursorWidget(nullptr);
  ForgetCaret(Widget);
}

// Callable from any thread, unlike FindWindowData. The answer holds for the moment of the call:
// the main thread may unregister the window right afterwards.
bool IsValidWindow(HWND Wnd) {
  if (!Wnd) return false;
  std::lock_guard<std::mutex> g(ValidLock());
  return ValidSet().contains(Wnd);
}

namespace {
std::vector<void (*)()>& ExitRoutines() {
  static std::vector<void (*)()> v;
  return v;
}
// Runs the routines in the order they were added. The list is swapped out first, so a routine that
// calls AtApplicationExit adds to an empty list and does not disturb the loop.
void RunExitRoutines() {
  std::vector<void (*)()> v;
  v.swap(ExitRoutines());
  for (auto* f : v) f();
}
QPointer<QWidget>& TheApplicationWidget() {
  static QPointer<QWidget> w;
  return w;
}
// The widget leaves the registry before it is deleted, so no record is left with a dangling
// address. The QPointer then turns null by itself.
void FreeApplicationWidget() {
  if (QWidget* w = TheApplicationWidget()) {
    UnregisterWindow(w);
    delete w;
  }
}
}  // namespace

// Adding the same function twice has no effect, so callers may register on every use, as
// KeepCursor does. Qt's post routine is installed only when the list is empty, which gives one
// installation for a whole batch of routines.
void AtApplicationExit(void (*Free)()) {
  auto& v = ExitRoutines();
  if (std::find(v.begin(), v.end(), Free) != v.end()) return;
  if (v.empty()) qAddPostRoutine(RunExitRoutines);
  v.push_back(Free);
}

// Made on first use, and made again if the earlier widget has been deleted, since the QPointer is
// then null. It is registered without a control or a method, so messages sent to it get the plain
// handling in SendMessageMain.
QWidget* ApplicationWidget() {
  QPointer<QWidget>& w = TheApplicationWidget();
  if (!w) {
    w = new QWidget(nullptr, Qt::Tool);
    w->setObjectName(QStringLiteral("kezApplicationWindow"));
    w->setAttribute(Qt::WA_DontShowOnScreen);
    TWindowData& d = RegisterWindow(w, nullptr);
    d.Hidden = true;
    AtApplicationExit(FreeApplicationWidget);
  }
  return w;
}

// The mark is a dynamic property on the widget and not a registry entry, so it also works for
// widgets that were not registered. HandleWidgetOf stops at a marked widget.
void MarkForeign(QWidget* Widget) {
  if (Widget) Widget->setProperty(ForeignProperty, true);
}

bool IsForeign(const QWidget* Widget) { return Widget && Widget->property(ForeignProperty).toBool(); }

// Climbs from a widget to the nearest one that carries a control, so an inner part of a control
// resolves to the control's own handle. A foreign widget on the way ends the search with null.
QWidget* HandleWidgetOf(QWidget* Widget) {
  for (QWidget* w = Widget; w; w = w->parentWidget()) {
    if (IsForeign(w)) return nullptr;
    if (TWindowData* d = FindWindowData(w))
      if (d->Control) return w;
    // A top-level window is the last one tried. Without this stop, a widget in a dialog could
    // resolve to the window that owns the dialog.
    if (w->isWindow()) break;
  }
  return nullptr;
}

void RaiseWindow(QWidget* Widget) {
  if (!Widget) return;
  if (Widget->isWindow()) {
    // The platform name is read once and kept. Only top-level windows depend on it: a child widget
    // is raised among its siblings on any platform.
    static const bool canRaise = QGuiApplication::platformName() != QLatin1String("offscreen") &&
                                 QGuiApplication::platformName() != QLatin1String("minimal");
    if (!canRaise) return;
  }
  Widget->raise();
}

void DisposeWidget(QWidget* Widget) {
  if (!Widget) return;
  Widget->hide();
  // While a message is being handled or a modal window is open, the widget may still be in use
  // further up the call stack, so it is cut from its parent and deleted when control returns to
  // the event loop. Otherwise it is gone when this method returns.
  if (HandlingDepth() > 0 || ModalWindows().size()) {
    Widget->setParent(nullptr);
    Widget->deleteLater();
  } else {
    delete Widget;
  }
}

// ---- input state -------------------------------------------------------------------------------------------
namespace {
// Indexed by virtual key code. GetKeyState reads Shift, Ctrl, Alt and the three main mouse buttons
// from GModifiers and GButtons instead, and everything else from here.
std::array<bool, 256> GKeyDown{};
Qt::KeyboardModifiers GModifiers;
Qt::MouseButtons GButtons;
TPoint GCursorPos;
// False until the first SetLastCursorPos. Until then GetCursorPos asks Qt, because the initial
// GCursorPos is not a real position.
bool GCursorPosKnown = false;
// Zero means that no time has been recorded yet, and GetMessageTime then gives the current tick
// count.
DWORD GMessageTime = 0;
TPoint GMessagePos;
QPointer<QWidget> GCaptureWidget;
QPointer<QWidget> GCursorWidget;
}  // namespace

namespace {
bool GHolding = false;
// Owns the cloned events until they are posted again or deleted. The receivers are QPointers
// because a widget can be destroyed while its input waits here.
std::vector<std::pair<QPointer<QObject>, QEvent*>> GHeld;
}  // namespace

// With true it begins collecting input and returns 0. With false it posts what was collected back
// to the receivers in the original order and returns the QS_ kinds seen. For example, a held key
// press and a mouse move give QS_KEY | QS_MOUSEMOVE.
int HoldInput(bool Hold) {
  if (Hold) {
    GHolding = true;
    return 0;
  }
  // Cleared before the events are posted, so that their second delivery goes through to the
  // receivers and is not collected again.
  GHolding = false;
  int kinds = 0;
  for (auto& h : GHeld) {
    switch (h.second->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
        kinds |= QS_KEY;
        break;
      case QEvent::MouseMove:
        kinds |= QS_MOUSEMOVE;
        break;
      default:
        // Presses, releases, double clicks and also the wheel come here and count as mouse button
        // input.
        kinds |= QS_MOUSEBUTTON;
        break;
    }
    // postEvent takes over the event. One whose receiver has been destroyed has to be deleted
    // here, yet its kind has already been counted in the result.
    if (h.first)
      QCoreApplication::postEvent(h.first, h.second);
    else
      delete h.second;
  }
  GHeld.clear();
  return kinds;
}

// True means that a copy now waits in GHeld, and the original must not be handled as well, or the
// input would act twice once HoldInput(false) posts the copy.
bool HoldEvent(QObject* Receiver, QEvent* Event) {
  if (!GHolding) return false;
  switch (Event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
      // A clone is needed because the original belongs to whoever is delivering it and does not
      // outlast the delivery.
      GHeld.emplace_back(Receiver, Event->clone());
      return true;
    default:
      return false;
  }
}

void SetMessageTime(DWORD Time, const TPoint& Pos) {
  GMessageTime = Time;
  GMessagePos = Pos;
}

// Codes of 256 and above are ignored, as the table has no place for them.
void SetKeyDown(Word VK, bool Down) {
  if (VK < 256) GKeyDown[VK] = Down;
}
Qt::KeyboardModifiers CurrentModifiers() { return GModifiers; }
Qt::MouseButtons CurrentButtons() { return GButtons; }
void SetCurrentModifiers(Qt::KeyboardModifiers Mods) { GModifiers = Mods; }
void SetCurrentButtons(Qt::MouseButtons Buttons) { GButtons = Buttons; }
void SetLastCursorPos(const TPoint& Pos) {
  GCursorPos = Pos;
  GCursorPosKnown = true;
}

// Builds the key flags that mouse messages carry in wParam. The left button held with Shift gives
// MK_LBUTTON | MK_SHIFT. Alt adds nothing to the result.
Word MouseKeysOf(Qt::MouseButtons Buttons, Qt::KeyboardModifiers Mods) {
  Word k = 0;
  if (Buttons & Qt::LeftButton) k |= MK_LBUTTON;
  if (Buttons & Qt::RightButton) k |= MK_RBUTTON;
  if (Buttons & Qt::MiddleButton) k |= MK_MBUTTON;
  if (Buttons & Qt::XButton1) k |= MK_XBUTTON1;
  if (Buttons & Qt::XButton2) k |= MK_XBUTTON2;
  if (Mods & Qt::ShiftModifier) k |= MK_SHIFT;
  if (Mods & Qt::ControlModifier) k |= MK_CONTROL;
  return k;
}

// Translates the same Qt state as MouseKeysOf into a shift set. Here Alt is included, while the
// two X buttons add nothing.
TShiftState ShiftOf(Qt::KeyboardModifiers Mods, Qt::MouseButtons Buttons) {
  TShiftState s;
  if (Mods & Qt::ShiftModifier) s << ssShift;
  if (Mods & Qt::ControlModifier) s << ssCtrl;
  if (Mods & Qt::AltModifier) s << ssAlt;
  if (Buttons & Qt::LeftButton) s << ssLeft;
  if (Buttons & Qt::RightButton) s << ssRight;
  if (Buttons & Qt::MiddleButton) s << ssMiddle;
  return s;
}

void SetCaptureWidget(QWidget* Widget) { GCaptureWidget = Widget; }
QWidget* CaptureWidget() { return GCaptureWidget; }
void SetCursorWidget(QWidget* Widget) { GCursorWidget = Widget; }
QWidget* CursorWidget() { return GCursorWidget; }

// ---- virtual keys ------------------------------------------------------------------------------------------
namespace {
struct TKeyPair {
  int Qt;
  Word VK;
};
// Read in both directions. QtKeyToVK searches by the Qt key. VKToQtKey takes the first row with
// the wanted code, so the order of rows sharing a code matters: VK_OEM_1 gives Key_Semicolon
// because that row stands before Key_Colon.
const TKeyPair KeyTable[] = {
    {Qt::Key_Backspace, VK_BACK},
    {Qt::Key_Tab, VK_TAB},
    {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Clear, VK_CLEAR},
    {Qt::Key_Return, VK_RETURN},
    {Qt::Key_Enter, VK_RETURN},
    {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL},
    {Qt::Key_Alt, VK_MENU},
    {Qt::Key_AltGr, VK_MENU},
    {Qt::Key_Pause, VK_PAUSE},
    {Qt::Key_CapsLock, VK_CAPITAL},
    {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Space, VK_SPACE},
    {Qt::Key_PageUp, VK_PRIOR},
    {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END},
    {Qt::Key_Home, VK_HOME},
    {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},
    {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Select, VK_SELECT},
    {Qt::Key_Print, VK_SNAPSHOT},
    {Qt::Key_Execute, VK_EXECUTE},
    {Qt::Key_Insert, VK_INSERT},
    {Qt::Key_Delete, VK_DELETE},
    {Qt::Key_Help, VK_HELP},
    {Qt::Key_Meta, VK_LWIN},
    {Qt::Key_Menu, VK_APPS},
    {Qt::Key_Sleep, VK_SLEEP},
    {Qt::Key_NumLock, VK_NUMLOCK},
    {Qt::Key_ScrollLock, VK_SCROLL},
    {Qt::Key_Semicolon, VK_OEM_1},
    {Qt::Key_Colon, VK_OEM_1},
    {Qt::Key_Equal, VK_OEM_PLUS},
    {Qt::Key_Plus, VK_OEM_PLUS},
    {Qt::Key_Comma, VK_OEM_COMMA},
    {Qt::Key_Less, VK_OEM_COMMA},
    {Qt::Key_Minus, VK_OEM_MINUS},
    {Qt::Key_Underscore, VK_OEM_MINUS},
    {Qt::Key_Period, VK_OEM_PERIOD},
    {Qt::Key_Greater, VK_OEM_PERIOD},
    {Qt::Key_Slash, VK_OEM_2},
    {Qt::Key_Question, VK_OEM_2},
    {Qt::Key_QuoteLeft, VK_OEM_3},
    {Qt::Key_AsciiTilde, VK_OEM_3},
    {Qt::Key_BracketLeft, VK_OEM_4},
    {Qt::Key_BraceLeft, VK_OEM_4},
    {Qt::Key_Backslash, VK_OEM_5},
    {Qt::Key_Bar, VK_OEM_5},
    {Qt::Key_BracketRight, VK_OEM_6},
    {Qt::Key_BraceRight, VK_OEM_6},
    {Qt::Key_Apostrophe, VK_OEM_7},
    {Qt::Key_QuoteDbl, VK_OEM_7},
    {Qt::Key_Exclam, '1'},
    {Qt::Key_At, '2'},
    {Qt::Key_NumberSign, '3'},
    {Qt::Key_Dollar, '4'},
    {Qt::Key_Percent, '5'},
    {Qt::Key_AsciiCircum, '6'},
    {Qt::Key_Ampersand, '7'},
    {Qt::Key_Asterisk, '8'},
    {Qt::Key_ParenLeft, '9'},
    {Qt::Key_ParenRight, '0'},
};
// Russian (ЙЦУКЕН) letters on the keys of the Latin virtual keys.
const char16_t CyrillicKeys[] = u"фисвуапршолдьтщзйкыегмцчня";  // a..z
// Russian letters on keys that carry punctuation in the US layout, so they cannot be found through
// the a..z string. The entries are lower case, and the lookup lowers the character first.
const std::pair<char16_t, Word> CyrillicPunct[] = {{u'х', VK_OEM_4}, {u'ъ', VK_OEM_6},     {u'ж', VK_OEM_1},
                                                   {u'э', VK_OEM_7}, {u'б', VK_OEM_COMMA}, {u'ю', VK_OEM_PERIOD},
                                                   {u'ё', VK_OEM_3}};
// Keys by their number from the X and Wayland keyboards (the kernel's key number + 8) whose characters differ between
// the Russian and US layouts while their codes do not: the digits' row keeps its digit codes with Shift (Russian
// "№;:? on 2, 3, 4, 6, 7), the key left of the right Shift is VK_OEM_2 (Russian . and ,), the backslash key
// VK_OEM_5 (Russian \ and /).
const std::pair<quint32, Word> PositionKeys[] = {{10, '1'}, {11, '2'}, {12, '3'}, {13, '4'}, {14, '5'},
                                                 {15, '6'}, {16, '7'}, {17, '8'}, {18, '9'}, {19, '0'},
                                                 {61, VK_OEM_2}, {51, VK_OEM_5}};
// Says whether nativeScanCode can be compared with PositionKeys. On other platforms the same
// numbers may stand for different keys, so the table is not used there.
bool ScanCodesAreKeyNumbers() {
  // The offscreen platform has no keyboard of its own: what it gets carries X key numbers when it carries any.
  static const bool yes = [] {
    const QString p = QGuiApplication::platformName();
    return p == QLatin1String("xcb") || p.startsWith(QLatin1String("wayland")) || p == QLatin1String("offscreen");
  }();
  return yes;
}
}  // namespace

// Tries the keypad first, then the ranges that map by arithmetic, then KeyTable, and last the
// typed character. Gives 0 when nothing fits. Keypad keys not listed in the first block, such as
// Enter and the arrows, go on to the common steps, so keypad Enter gives VK_RETURN.
Word QtKeyToVK(int Key, Qt::KeyboardModifiers Mods, const QString& Text) {
  if (Mods & Qt::KeypadModifier) {
    // The keypad digits have codes of their own: Key_5 with the keypad modifier gives VK_NUMPAD0 +
    // 5, while the same key without it gives '5'.
    if (Key >= Qt::Key_0 && Key <= Qt::Key_9) return Word(VK_NUMPAD0 + (Key - Qt::Key_0));
    switch (Key) {
      case Qt::Key_Asterisk:
        return VK_MULTIPLY;
      case Qt::Key_Plus:
        return VK_ADD;
      case Qt::Key_Minus:
        return VK_SUBTRACT;
      case Qt::Key_Period:
      case Qt::Key_Comma:
        return VK_DECIMAL;
      case Qt::Key_Slash:
        return VK_DIVIDE;
      default:
        break;
    }
  }
  // Qt's codes for the Latin letters and the digits equal the virtual key codes, so they pass
  // through unchanged.
  if (Key >= Qt::Key_A && Key <= Qt::Key_Z) return Word(Key);
  if (Key >= Qt::Key_0 && Key <= Qt::Key_9) return Word(Key);
  if (Key >= Qt::Key_F1 && Key <= Qt::Key_F24) return Word(VK_F1 + (Key - Qt::Key_F1));
  for (const TKeyPair& p : KeyTable)
    if (p.Qt == Key) return p.VK;
  // Letters of other layouts: the key's Latin letter.
  QChar c = Text.isEmpty() ? QChar(char16_t(Key < 0x10000 ? Key : 0)) : Text.at(0);
  // Without text the character comes from the Qt key itself, which is a Unicode value below
  // 0x10000. Qt's special keys lie above that range, become a null character and end with 0.
  if (!c.isNull()) {
    const QChar l = c.toLower();
    // The index in the string is the Latin letter's place in the alphabet. Typed Cyrillic "С" is
    // lowered, found at index 2 and gives 'A' + 2, which is 'C'.
    for (int i = 0; i < 26; ++i)
      if (CyrillicKeys[i] == l.unicode()) return Word('A' + i);
    for (const auto& p : CyrillicPunct)
      if (p.first == l.unicode()) return p.second;
    if (c == u'№') return Word('3');  // the Russian layout alone has it, on Shift+3
    if (l.unicode() >= 'a' && l.unicode() <= 'z') return Word(l.toUpper().unicode());
  }
  return 0;
}

// Starts from the key and text mapping above and lets the key's position override it for printable
// characters that are not letters. On the Russian layout Shift+4 types a semicolon, which the
// table alone would turn into VK_OEM_1. The key number 13 corrects that to '4'.
Word QtKeyToVK(const QKeyEvent* E) {
  const Word vk = QtKeyToVK(E->key(), E->modifiers(), E->text());
  // A character key other than a letter: its code is the key's, whatever the layout puts on it.
  const QString t = E->text();
  // Letters are left out because the mapping by character has already found their Latin key.
  // Keypad keys are left out because their codes differ from those of the main block.
  if (E->nativeScanCode() != 0 && !(E->modifiers() & Qt::KeypadModifier) && !t.isEmpty() && !t.at(0).isLetter() &&
      t.at(0).isPrint() && ScanCodesAreKeyNumbers())
    for (const auto& p : PositionKeys)
      if (p.first == E->nativeScanCode()) return p.second;
  return vk;
}

// The reverse of QtKeyToVK, with 0 for an unknown code. A keypad code gives the plain Qt key, so
// VK_NUMPAD5 becomes Key_5, and the way back needs Qt::KeypadModifier as well.
int VKToQtKey(Word VK) {
  if (VK >= 'A' && VK <= 'Z') return VK;
  if (VK >= '0' && VK <= '9') return VK;
  if (VK >= VK_F1 && VK <= VK_F24) return Qt::Key_F1 + (VK - VK_F1);
  if (VK >= VK_NUMPAD0 && VK <= VK_NUMPAD9) return Qt::Key_0 + (VK - VK_NUMPAD0);
  switch (VK) {
    case VK_MULTIPLY:
      return Qt::Key_Asterisk;
    case VK_ADD:
      return Qt::Key_Plus;
    case VK_SUBTRACT:
      return Qt::Key_Minus;
    case VK_DECIMAL:
      return Qt::Key_Period;
    case VK_DIVIDE:
      return Qt::Key_Slash;
    case VK_TAB:
      return Qt::Key_Tab;
    case VK_RETURN:
      return Qt::Key_Return;
    case VK_MENU:
      return Qt::Key_Alt;
    default:
      break;
  }
  for (const TKeyPair& p : KeyTable)
    if (p.VK == VK) return p.Qt;
  return 0;
}

// ---- posted messages -------------------------------------------------------------------------------------
namespace {
// Must be held for any use of Queue, because PostMessage may come from any thread. The mutex is
// not recursive, so it must be released before a handler runs, as the handler may post again.
std::mutex& QueueLock() {
  static std::mutex m;
  return m;
}
std::deque<TMsg>& Queue() {
  static std::deque<TMsg> q;
  return q;
}
// The quit request is a flag and not a queued message. PeekMessage makes a WM_QUIT out of it when
// nothing else matches, so messages already posted come out before it.
std::atomic<bool> GQuit{false};
std::atomic<Integer> GQuitCode{0};
// The number of GetMessage calls now in progress. While it is above zero, DispatchOnePosted leaves
// the queue alone, so that GetMessage can hand the message to its caller.
int GManualRetrieval = 0;

// Queues one call on the application object's thread, and that call handles at most one message.
// PostMessage wakes once for each message it adds. Without an application object the message
// simply stays in the queue.
void WakeMainThread() {
  if (QCoreApplication* app = QCoreApplication::instance())
    QMetaObject::invokeMethod(
        app, [] { DispatchOnePosted(); }, Qt::QueuedConnection);
}

// A null Wnd accepts the messages of any window, and a range of 0 to 0 accepts any number.
// Otherwise both ends of the range are included.
bool Matches(const TMsg& M, HWND Wnd, UINT Min, UINT Max) {
  if (Wnd && M.hwnd != Wnd) return false;
  if (Min == 0 && Max == 0) return true;
  return M.message >= Min && M.message <= Max;
}
}  // namespace

bool QuitPending() { return GQuit; }
Integer QuitCode() { return GQuitCode; }
void ClearQuit() { GQuit = false; }

// Handles the oldest posted message and returns true if it took one. OnMessage sees it first and
// can keep it from the window by setting handled. If OnMessage throws before doing so, the
// exception is reported and the message is still dispatched.
bool DispatchOnePosted() {
  if (GManualRetrieval > 0) return false;
  TMsg m;
  {
    // The message is copied and removed under the lock, and the lock ends before any handler runs.
    // A handler that posts a message would otherwise block on the same mutex.
    std::lock_guard<std::mutex> g(QueueLock());
    if (Queue().empty()) return false;
    m = Queue().front();
    Queue().pop_front();
  }
  bool handled = false;
  if (Application && Application->OnMessage) {
    try {
      Application->OnMessage(m, handled);
    } catch (...) {
      Application->HandleException(Application);
    }
  }
  if (!handled) DispatchMessage(&m);
  return true;
}

}  // namespace controls_detail

// ---- the queue API -----------------------------------------------------------------------------------------
BOOL PostMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  // A null window is accepted and marks a message for the thread, which is how PostThreadMessage
  // uses it. The check goes through IsValidWindow because the caller may be on another thread,
  // where the registry must not be read.
  if (Wnd && !IsValidWindow(Wnd)) return 0;
  TMsg m;
  m.hwnd = Wnd;
  m.message = Msg;
  m.wParam = WParam;
  m.lParam = LParam;
  m.time = GetTickCount();
  {
    std::lock_guard<std::mutex> g(QueueLock());
    Queue().push_back(m);
  }
  // Woken after the message is in the queue and the lock is released, so the main thread finds the
  // message when it looks.
  WakeMainThread();
  return 1;
}

// The thread number is ignored: the message goes into the one queue with no window.
BOOL PostThreadMessage(DWORD, UINT Msg, WPARAM WParam, LPARAM LParam) {
  return PostMessage(nullptr, Msg, WParam, LParam);
}

namespace {
// Delivers at once on the calling thread, which has to be the main one. A control gets the message
// through WindowProc, a window from AllocateHWnd through its Method. Exceptions from either pass
// on to the caller, and an unknown window gives 0.
LRESULT SendMessageMain(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  TWindowData* d = FindWindowData(Wnd);
  if (!d) return 0;
  TMessage m(Msg, WParam, LParam);
  if (d->Control) {
    d->Control->WindowProc(m);
  } else if (d->Method) {
    d->Method(m);
  } else {
    // Windows of other kinds (message boxes): the few messages that make sense for them.
    switch (Msg) {
      case WM_CLOSE:
        d->Widget->close();
        break;
      case WM_SETTEXT:
        // lParam is the address of a String here, not of a character buffer, so senders of
        // WM_SETTEXT must pass one.
        if (LParam) d->Widget->setWindowTitle(*reinterpret_cast<const String*>(LParam));
        break;
      default:
        break;
    }
  }
  return m.Result;
}
}  // namespace

// On the main thread, or without an application object, this is a direct call. From another thread
// the message is carried out on the main thread while the sender waits, so the sender must not
// hold a lock that the main thread needs in order to go on.
LRESULT SendMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() == app->thread()) return SendMessageMain(Wnd, Msg, WParam, LParam);
  if (!IsValidWindow(Wnd)) return 0;
  LRESULT result = 0;
  // Capturing by reference works because the blocking connection keeps this stack frame alive
  // until the lambda has finished. An exception is handled on the main thread and does not reach
  // the sender, which gets 0.
  QMetaObject::invokeMethod(
      app,
      [&] {
        try {
          result = SendMessageMain(Wnd, Msg, WParam, LParam);
        } catch (...) {
          if (Application) Application->HandleException(Application);
        }
      },
      Qt::BlockingQueuedConnection);
  return result;
}

// Gives 0 for other buttons and other event types, which PeekButtonInput uses to skip an event.
// Without DoubleClicks a double click counts as a second press: the left button gives
// WM_LBUTTONDOWN in place of WM_LBUTTONDBLCLK.
Cardinal controls_detail::ButtonMessage(QEvent::Type Type, Qt::MouseButton Button, bool DoubleClicks) {
  const int base = Button == Qt::LeftButton ? 0 : Button == Qt::RightButton ? 1 : Button == Qt::MiddleButton ? 2 : -1;
  if (base < 0) return 0;
  static const Cardinal Down[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
  static const Cardinal Up[] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
  static const Cardinal Dbl[] = {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK};
  switch (Type) {
    case QEvent::MouseButtonPress:
      return Down[base];
    case QEvent::MouseButtonRelease:
      return Up[base];
    case QEvent::MouseButtonDblClick:
      return DoubleClicks ? Dbl[base] : Down[base];
    default:
      return 0;
  }
}

namespace {
// The first mouse-button input waiting for Wnd (any window for nullptr) in the filter range, looked at
// through the input filter; removed from what waits with PM_REMOVE. Input is held back meanwhile, so
// nothing of it is handled here.
bool PeekButtonInput(TMsg* Msg, HWND Wnd, UINT FilterMin, UINT FilterMax, UINT RemoveMsg) {
  // Only a look for button messages by number: the message loops' unfiltered looks leave input to Qt.
  if ((FilterMin == 0 && FilterMax == 0) || FilterMax < WM_LBUTTONDOWN || FilterMin > WM_MBUTTONDBLCLK) return false;
  QCoreApplication* app = QCoreApplication::instance();
  // A look inside another look is refused, because its HoldInput(false) would release the input
  // that the outer one is still going through.
  if (!app || QThread::currentThread() != app->thread() || GHolding) return false;
  HoldInput(true);
  // Input is set aside during this run, but other events, posted messages among them, are handled
  // as usual. Handlers can therefore run inside a PeekMessage that asks for button messages.
  QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers | QEventLoop::X11ExcludeTimers, 0);
  // The flag is cleared directly because HoldInput(false) would also post the collected events,
  // and they must stay in GHeld for the search below.
  GHolding = false;
  bool found = false;
  for (auto it = GHeld.begin(); it != GHeld.end(); ++it) {
    const auto* e = dynamic_cast<const QMouseEvent*>(it->second);
    const UINT msg = e ? ButtonMessage(e->type(), e->button()) : 0;
    // Keys, wheel turns and mouse moves give 0 and are passed over. They stay in GHeld and are
    // posted again at the end.
    if (!msg || msg < FilterMin || msg > FilterMax) continue;
    auto* w = qobject_cast<QWidget*>(it->first.data());
    HWND h = w ? HandleWidgetOf(w) : nullptr;
    if (!h || (Wnd && h != Wnd)) continue;
    // The event's position is relative to the widget that received it, which may be an inner part
    // of the handle's widget. Going through screen coordinates gives the position in the window
    // that the message names.
    const QPoint global = w->mapToGlobal(e->position().toPoint());
    TPoint client(global.x(), global.y());
    if (TWinControl* c = FindControl(h)) {
      client = c->ScreenToClient(client);
    } else {
      const QPoint local = static_cast<QWidget*>(h)->mapFromGlobal(global);
      client = TPoint(local.x(), local.y());
    }
    if (Msg) {
      *Msg = TMsg();
      Msg->hwnd = h;
      Msg->message = msg;
      Msg->wParam = MouseKeysOf(e->buttons(), e->modifiers());
      // Each coordinate is packed as 16 bits, so a point left of the client area keeps its low
      // word: -5 becomes 0xFFFB. A reader has to take the halves as signed numbers.
      Msg->lParam = LPARAM(MAKELPARAM(Word(client.X), Word(client.Y)));
      Msg->time = GetTickCount();
      Msg->pt = TPoint(global.x(), global.y());
    }
    // Deleting the clone and taking it from the list is what removes the input, since
    // HoldInput(false) posts whatever is still there. The erase invalidates the iterator, so the
    // loop must end right after it.
    if (RemoveMsg & PM_REMOVE) {
      delete it->second;
      GHeld.erase(it);
    }
    found = true;
    break;
  }
  HoldInput(false);
  return found;
}

// The same look for key presses and releases (WM_KEYDOWN, WM_KEYUP): a long operation on the main thread sees
// the Esc the user pressed meanwhile.
bool PeekKeyInput(TMsg* Msg, HWND Wnd, UINT FilterMin, UINT FilterMax, UINT RemoveMsg) {
  // The range must be given and must touch WM_KEYDOWN to WM_KEYUP. An unfiltered look returns here
  // before any events are processed.
  if ((FilterMin == 0 && FilterMax == 0) || FilterMax < WM_KEYDOWN || FilterMin > WM_KEYUP) return false;
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() != app->thread() || GHolding) return false;
  HoldInput(true);
  QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers | QEventLoop::X11ExcludeTimers, 0);
  GHolding = false;
  bool found = false;
  for (auto it = GHeld.begin(); it != GHeld.end(); ++it) {
    const auto* e = dynamic_cast<const QKeyEvent*>(it->second);
    if (!e) continue;
    // HoldEvent keeps just two kinds of key event, so whatever is not a press is a release.
    const UINT msg = e->type() == QEvent::KeyPress ? WM_KEYDOWN : WM_KEYUP;
    if (msg < FilterMin || msg > FilterMax) continue;
    auto* w = qobject_cast<QWidget*>(it->first.data());
    HWND h = w ? HandleWidgetOf(w) : nullptr;
    // Unlike the button search, this one accepts a key whose receiver has no control's window when
    // the caller asks for any window. The message then carries a null hwnd.
    if (Wnd && h != Wnd) continue;
    if (Msg) {
      *Msg = TMsg();
      Msg->hwnd = h;
      Msg->message = msg;
      Msg->wParam = WPARAM(QtKeyToVK(e));
      Msg->time = GetTickCount();
    }
    if (RemoveMsg & PM_REMOVE) {
      delete it->second;
      GHeld.erase(it);
    }
    found = true;
    break;
  }
  HoldInput(false);
  return found;
}
}  // namespace

BOOL PeekMessage(TMsg* Msg, HWND Wnd, UINT FilterMin, UINT FilterMax, UINT RemoveMsg) {
  {
    // Posted messages are searched first, and the lock ends with this block. The input searches
    // below process events, whose handlers may post messages and need the same mutex.
    std::lock_guard<std::mutex> g(QueueLock());
    auto& q = Queue();
    for (auto it = q.begin(); it != q.end(); ++it) {
      if (!Matches(*it, Wnd, FilterMin, FilterMax)) continue;
      if (Msg) *Msg = *it;
      // Without PM_REMOVE the message stays in its place, and the next matching look finds it
      // again.
      if (RemoveMsg & PM_REMOVE) q.erase(it);
      return 1;
    }
  }
  if (PeekButtonInput(Msg, Wnd, FilterMin, FilterMax, RemoveMsg)) return 1;
  if (PeekKeyInput(Msg, Wnd, FilterMin, FilterMax, RemoveMsg)) return 1;
  // Quit is reported last, and only to a caller that looks at any window with a range that is open
  // or includes WM_QUIT. A look with PM_REMOVE clears the flag, so the request is seen once.
  const bool quitWanted = (FilterMin == 0 && FilterMax == 0) || (WM_QUIT >= FilterMin && WM_QUIT <= FilterMax);
  if (GQuit && quitWanted && !Wnd) {
    if (Msg) {
      *Msg = TMsg();
      Msg->message = WM_QUIT;
      Msg->wParam = WPARAM(Integer(GQuitCode));
      Msg->time = GetTickCount();
    }
    if (RemoveMsg & PM_REMOVE) GQuit = false;
    return 1;
  }
  return 0;
}

// Waits until a matching message can be taken out, and returns 0 when that message is WM_QUIT and
// 1 otherwise.
BOOL GetMessage(TMsg* Msg, HWND Wnd, UINT FilterMin, UINT FilterMax) {
  ++GManualRetrieval;
  // The destructor takes the count back on each way out, exceptions from event handlers included.
  // A count left above zero would stop DispatchOnePosted from handling posted messages.
  struct TDone {
    ~TDone() { --GManualRetrieval; }
  } done;
  for (;;) {
    if (PeekMessage(Msg, Wnd, FilterMin, FilterMax, PM_REMOVE)) return Msg && Msg->message == WM_QUIT ? 0 : 1;
    // Reached when quit is pending but the window or the range keeps PeekMessage from reporting
    // it. The wait ends with 0, Msg is not filled in, and the flag stays set for an outer loop.
    if (GQuit) return 0;
    // Sleeps until something happens. PostMessage and PostQuitMessage end the sleep with their
    // queued call to the main thread, and the loop then looks again.
    if (auto* d = QAbstractEventDispatcher::instance()) d->processEvents(QEventLoop::WaitForMoreEvents);
  }
}

BOOL TranslateMessage(const TMsg*) { return 1; }

// Records the message's time and position for GetMessageTime and GetMessagePos before delivery, so
// a handler can ask for them. A message without a registered window, such as one from
// PostThreadMessage, ends here with 0 unless it is a timer callback.
LRESULT DispatchMessage(const TMsg* Msg) {
  if (!Msg) return 0;
  SetMessageTime(Msg->time ? Msg->time : GetTickCount(), Msg->pt);
  // For WM_TIMER, lParam is either 0 or the address of a TIMERPROC. With a callback the window's
  // own procedure is not called.
  if (Msg->message == WM_TIMER && Msg->lParam) {
    reinterpret_cast<TIMERPROC>(Msg->lParam)(Msg->hwnd, WM_TIMER, UINT_PTR(Msg->wParam), GetTickCount());
    return 0;
  }
  TWindowData* d = FindWindowData(Msg->hwnd);
  if (!d) return 0;
  TMessage m(Msg->message, Msg->wParam, Msg->lParam);
  if (d->Control) {
    TBridge::MainWndProc(d->Control, m);
  } else if (d->Method) {
    try {
      d->Method(m);
    } catch (...) {
      if (Application) Application->HandleException(Application);
    }
  } else {
    return SendMessageMain(Msg->hwnd, Msg->message, Msg->wParam, Msg->lParam);
  }
  return m.Result;
}

void PostQuitMessage(Integer ExitCode) {
  // The code is stored before the flag, so a thread that sees the flag set also finds the matching
  // code.
  GQuitCode = ExitCode;
  GQuit = true;
  WakeMainThread();
}

LONG GetMessageTime() { return LONG(GMessageTime ? GMessageTime : GetTickCount()); }
// x is in the low word and y in the high word, each cut to 16 bits.
DWORD GetMessagePos() { return DWORD(MakeLong(Word(GMessagePos.X), Word(GMessagePos.Y))); }

namespace {
// Input Qt holds for us now: read what the window system has and keep the input for the message loop.
DWORD PeekInput() {
  QCoreApplication* app = QCoreApplication::instance();
  // Off the main thread the answer is 0, since input can be collected just where the events are
  // delivered.
  if (!app || QThread::currentThread() != app->thread()) return 0;
  HoldInput(true);
  QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers | QEventLoop::X11ExcludeTimers, 0);
  return DWORD(HoldInput(false));
}
}  // namespace

// Both halves of the result hold the same kinds: a waiting key alone gives (QS_KEY << 16) |
// QS_KEY. Windows separates what is present, in the high word, from what is new, in the low word.
DWORD GetQueueStatus(UINT Flags) {
  DWORD status = 0;
  {
    std::lock_guard<std::mutex> g(QueueLock());
    if (!Queue().empty()) status |= QS_POSTMESSAGE;
  }
  // Looking at input processes events, so it is done only when the caller asks for an input kind.
  // The queue's lock is already released by then.
  if (Flags & QS_INPUT) status |= PeekInput();
  status &= Flags;
  return (status << 16) | status;
}

// Mouse moves do not count, so moving the pointer does not interrupt work that polls this.
BOOL GetInputState() { return (PeekInput() & (QS_KEY | QS_MOUSEBUTTON)) ? 1 : 0; }

bool IsInputPending() { return (PeekInput() & (QS_KEY | QS_MOUSEBUTTON)) != 0; }

// Waits for one round of events and returns 0 whether something arrived or the time ran out, so
// the result does not tell which. With no event dispatcher it returns at once.
DWORD MsgWaitForInputIdle(DWORD Timeout) {
  if (auto* d = QAbstractEventDispatcher::instance()) {
    if (Timeout == INFINITE) {
      d->processEvents(QEventLoop::WaitForMoreEvents);
    } else {
      // A local timer gives the dispatcher an event to wake up for when the time is over. It goes
      // away with the block if something else ends the wait first.
      QTimer t;
      t.setSingleShot(true);
      t.start(int(Timeout));
      d->processEvents(QEventLoop::WaitForMoreEvents);
    }
  }
  return 0;
}

// The same name gives the same number for the life of the process, whatever its case. Numbers
// follow the order of registration: the first new name gets 0xC000, the second 0xC001. They must
// not be stored or passed to another process. The lock allows calls from any thread.
UINT RegisterWindowMessage(const String& Name) {
  static std::mutex m;
  static QHash<QString, UINT> names;
  std::lock_guard<std::mutex> g(m);
  auto it = names.find(Name.toUpper());
  if (it != names.end()) return it.value();
  const UINT id = 0xC000 + UINT(names.size());
  names.insert(Name.toUpper(), id);
  return id;
}

// Makes a window that exists just to receive messages: Method gets what is sent or posted to it.
// The caller ends it with DeallocateHWnd.
HWND AllocateHWnd(TWndMethod Method) {
  auto* w = new QWidget(nullptr, Qt::Tool);
  w->setAttribute(Qt::WA_DontShowOnScreen);
  TWindowData& d = RegisterWindow(w, nullptr);
  d.Method = std::move(Method);
  d.Hidden = true;
  return w;
}

void DeallocateHWnd(HWND Wnd) {
  // After the application object is gone (objects with static lifetime ending), its windows and the registry
  // of them may be gone too: there is nothing left to free.
  if (!QCoreApplication::instance() || !FindWindowData(Wnd)) return;
  auto* w = static_cast<QWidget*>(Wnd);
  // Unregistering comes first, so Method is no longer called even when DisposeWidget puts off the
  // deletion.
  UnregisterWindow(w);
  DisposeWidget(w);
}

// ---- timers ------------------------------------------------------------------------------------------------
namespace {
// Timers set without a window, by their number. A window's timers are in its own record and end
// with it, while these run until KillTimer.
std::map<UINT_PTR, QTimer*>& ThreadTimers() {
  static std::map<UINT_PTR, QTimer*> t;
  return t;
}
UINT_PTR NextTimerId() {
  static UINT_PTR id = 0x7F00;
  return ++id;
}
}  // namespace

// A window's timer keeps the number the caller gave. Without a window, a number that is not
// already in use is replaced: with none set yet, asking for 5 gives 0x7F01. The caller must
// therefore keep the returned number for KillTimer. An unknown window gives 0.
UINT_PTR SetTimer(HWND Wnd, UINT_PTR IDEvent, UINT Elapse, TIMERPROC Proc) {
  std::map<UINT_PTR, QTimer*>* timers = nullptr;
  if (Wnd) {
    TWindowData* d = FindWindowData(Wnd);
    if (!d) return 0;
    timers = &d->Timers;
  } else {
    timers = &ThreadTimers();
    if (IDEvent == 0 || !timers->count(IDEvent)) IDEvent = NextTimerId();
  }
  // Setting a number that is already in use restarts that timer with the new interval and callback
  // and does not add a second one.
  QTimer*& t = (*timers)[IDEvent];
  if (!t) t = new QTimer;
  // Drops the connection made by the earlier call. Without this, a timer that was set again would
  // run the old callback as well as the new one.
  t->disconnect();
  // At least 1 ms, because a Qt timer with an interval of 0 fires on every pass of the event loop.
  t->setInterval(int(std::max<UINT>(Elapse, 1)));
  const UINT_PTR id = IDEvent;
  // The message is dispatched straight from the timeout and does not go through the queue, so
  // OnMessage does not see it and PeekMessage does not find it.
  QObject::connect(t, &QTimer::timeout, [Wnd, id, Proc] {
    TMsg m;
    m.hwnd = Wnd;
    m.message = WM_TIMER;
    m.wParam = id;
    m.lParam = LPARAM(Proc);
    m.time = GetTickCount();
    if (Wnd && !FindWindowData(Wnd)) return;
    DispatchMessage(&m);
  });
  t->start();
  return IDEvent;
}

BOOL KillTimer(HWND Wnd, UINT_PTR IDEvent) {
  std::map<UINT_PTR, QTimer*>* timers = nullptr;
  if (Wnd) {
    TWindowData* d = FindWindowData(Wnd);
    if (!d) return 0;
    timers = &d->Timers;
  } else {
    timers = &ThreadTimers();
  }
  auto it = timers->find(IDEvent);
  if (it == timers->end()) return 0;
  it->second->stop();
  // A callback often kills its own timer, and the QTimer is still emitting at that moment, so it
  // is stopped now and deleted later.
  it->second->deleteLater();
  timers->erase(it);
  return 1;
}

// ---- keyboard and mouse state --------------------------------------------------------------------------------
SHORT GetKeyState(Integer VirtKey) {
  bool down = false;
  switch (VirtKey) {
    case VK_SHIFT:
    case VK_LSHIFT:
    case VK_RSHIFT:
      // Qt's modifiers do not tell left from right, so VK_LSHIFT and VK_RSHIFT give the same
      // answer as VK_SHIFT. Ctrl and Alt work the same way.
      down = GModifiers & Qt::ShiftModifier;
      break;
    case VK_CONTROL:
    case VK_LCONTROL:
    case VK_RCONTROL:
      down = GModifiers & Qt::ControlModifier;
      break;
    case VK_MENU:
    case VK_LMENU:
    case VK_RMENU:
      down = GModifiers & Qt::AltModifier;
      break;
    case VK_LBUTTON:
      down = GButtons & Qt::LeftButton;
      break;
    case VK_RBUTTON:
      down = GButtons & Qt::RightButton;
      break;
    case VK_MBUTTON:
      down = GButtons & Qt::MiddleButton;
      break;
    default:
      // The range is checked before indexing, so an unknown or negative code reads as not pressed.
      down = VirtKey >= 0 && VirtKey < 256 && GKeyDown[size_t(VirtKey)];
      break;
  }
  // 0x8000 is the sign bit of the result, so a pressed key is a negative number. GetKeyboardState
  // and KeyDataToShiftState test for exactly that.
  return down ? SHORT(0x8000 | 1) : SHORT(0);
}

// Reads the same recorded state as GetKeyState, so a key change shows up here once it has been
// recorded with SetKeyDown or the modifier and button setters.
SHORT GetAsyncKeyState(Integer VirtKey) { return GetKeyState(VirtKey); }

// KeyState must have room for 256 bytes. A pressed key gets 0x80, the bit that
// KeyboardStateToShiftState tests.
BOOL GetKeyboardState(Byte* KeyState) {
  if (!KeyState) return 0;
  for (int i = 0; i < 256; ++i) KeyState[i] = (GetKeyState(i) < 0) ? 0x80 : 0;
  return 1;
}

TShiftState KeyboardStateToShiftState(const Byte* KeyboardState) {
  TShiftState s;
  if (!KeyboardState) return s;
  if (KeyboardState[VK_SHIFT] & 0x80) s << ssShift;
  if (KeyboardState[VK_CONTROL] & 0x80) s << ssCtrl;
  if (KeyboardState[VK_MENU] & 0x80) s << ssAlt;
  if (KeyboardState[VK_LBUTTON] & 0x80) s << ssLeft;
  if (KeyboardState[VK_RBUTTON] & 0x80) s << ssRight;
  if (KeyboardState[VK_MBUTTON] & 0x80) s << ssMiddle;
  return s;
}

TShiftState KeyboardStateToShiftState() { return ShiftOf(GModifiers, GButtons); }

// Alt comes from the message's own key data, where KF_ALTDOWN belongs to the high word and is
// therefore shifted by 16. Shift and Ctrl are not in that data and come from the recorded state.
TShiftState KeyDataToShiftState(LongInt KeyData) {
  TShiftState s;
  if (GetKeyState(VK_SHIFT) < 0) s << ssShift;
  if (GetKeyState(VK_CONTROL) < 0) s << ssCtrl;
  if (KeyData & (LongInt(KF_ALTDOWN) << 16)) s << ssAlt;
  return s;
}

Word MouseKeysState() { return MouseKeysOf(GButtons, GModifiers); }

BOOL GetCursorPos(TPoint* Point) {
  if (!Point) return 0;
  *Point = GCursorPosKnown ? GCursorPos : ToTPoint(QCursor::pos());
  return 1;
}

BOOL SetCursorPos(Integer X, Integer Y) {
  // Virtual screens have no pointer to move (and would invent mouse events for it).
  static const bool real = QGuiApplication::platformName() != QLatin1String("offscreen") &&
                           QGuiApplication::platformName() != QLatin1String("minimal");
  if (real) QCursor::setPos(X, Y);
  // Recorded on virtual screens too, so GetCursorPos gives back the position that was set even
  // though no pointer moved.
  SetLastCursorPos(TPoint(X, Y));
  return 1;
}

UINT GetDoubleClickTime() {
  const int t = QGuiApplication::styleHints() ? QGuiApplication::styleHints()->mouseDoubleClickInterval() : 500;
  return UINT(t > 0 ? t : 500);
}

// ---- system metrics and monitors --------------------------------------------------------------------------------
namespace {
QScreen* PrimaryScreen() { return QGuiApplication::primaryScreen(); }
QRect VirtualGeometry() {
  QScreen* s = PrimaryScreen();
  return s ? s->virtualGeometry() : QRect(0, 0, 1024, 768);
}
}  // namespace

// Screen sizes, positions and the number of monitors come from Qt. The other measures are fixed
// pixel values that do not follow the style or the scaling. An unknown index gives 0.
Integer GetSystemMetrics(Integer Index) {
  QScreen* s = PrimaryScreen();
  const QRect g = s ? s->geometry() : QRect(0, 0, 1024, 768);
  const QRect a = s ? s->availableGeometry() : g;
  switch (Index) {
    case SM_CXSCREEN:
      return g.width();
    case SM_CYSCREEN:
      return g.height();
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
      return 17;
    case SM_CYCAPTION:
      return 23;
    case SM_CXBORDER:
    case SM_CYBORDER:
      return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
      return 3;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
      return 32;
    case SM_CYMENU:
      return 20;
    case SM_CXFULLSCREEN:
      return a.width();
    case SM_CYFULLSCREEN:
      // The work area less the caption height given for SM_CYCAPTION: 1040 pixels leave 1017. The
      // two numbers must be changed together.
      return a.height() - 23;
    case SM_SWAPBUTTON:
      return 0;
    case SM_CXMIN:
      return 136;
    case SM_CYMIN:
      return 39;
    case SM_CXSIZE:
      return 36;
    case SM_CYSIZE:
      return 22;
    case SM_CXFRAME:
    case SM_CYFRAME:
      return 4;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
      return 4;
    case SM_CXEDGE:
    case SM_CYEDGE:
      return 2;
    case SM_CXSMICON:
    case SM_CYSMICON:
      return 16;
    case SM_CYSMCAPTION:
      return 17;
    case SM_CXSMSIZE:
    case SM_CYSMSIZE:
      return 16;
    case SM_CXMENUSIZE:
    case SM_CYMENUSIZE:
      return 19;
    case SM_CXDRAG:
    case SM_CYDRAG:
      return 4;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK:
      return 13;
    case SM_MOUSEWHEELPRESENT:
      return 1;
    case SM_XVIRTUALSCREEN:
      return VirtualGeometry().left();
    case SM_YVIRTUALSCREEN:
      return VirtualGeometry().top();
    case SM_CXVIRTUALSCREEN:
      return VirtualGeometry().width();
    case SM_CYVIRTUALSCREEN:
      return VirtualGeometry().height();
    case SM_CMONITORS:
      return Integer(QGuiApplication::screens().size());
    case SM_CXPADDEDBORDER:
      return 4;
    default:
      return 0;
  }
}

// Answers the listed queries. Any other action gives 0, and so does a null PvParam. The type
// behind PvParam depends on the action, so the caller must pass a variable of the matching one: a
// TRect for the work area, a UINT for the wheel lines.
BOOL SystemParametersInfo(UINT Action, UINT, void* PvParam, UINT) {
  switch (Action) {
    case SPI_GETWORKAREA:
      if (!PvParam) return 0;
      *static_cast<TRect*>(PvParam) = PrimaryScreen() ? ToTRect(PrimaryScreen()->availableGeometry()) : TRect();
      return 1;
    case SPI_GETWHEELSCROLLLINES:
      if (!PvParam) return 0;
      *static_cast<UINT*>(PvParam) = 3;
      return 1;
    case SPI_GETDRAGFULLWINDOWS:
      if (!PvParam) return 0;
      *static_cast<BOOL*>(PvParam) = 1;
      return 1;
    case SPI_GETMENUSHOWDELAY:
      if (!PvParam) return 0;
      *static_cast<Integer*>(PvParam) = 400;
      return 1;
    case SPI_GETKEYBOARDDELAY:
      if (!PvParam) return 0;
      *static_cast<Integer*>(PvParam) = 1;
      return 1;
    default:
      return 0;
  }
}

namespace {
// Counts the calls to MessageBeep and Beep, whether or not the platform makes a sound.
std::atomic<unsigned> GBeeps{0};
}

unsigned BeepsSounded() { return GBeeps.load(); }

BOOL MessageBeep(UINT) {
  ++GBeeps;
  QApplication::beep();
  return 1;
}

BOOL Beep(DWORD, DWORD) {
  ++GBeeps;
  QApplication::beep();
  return 1;
}

namespace {
// Picks the screen that shares the largest area with the rectangle. With two 1920 by 1080 screens
// side by side, a 300 by 100 rectangle at x = 1800 has 12000 pixels on the first and 18000 on the
// second, so the second wins. Flags matter only when no screen is touched.
QScreen* NearestScreen(const QRect& R, DWORD Flags) {
  const auto screens = QGuiApplication::screens();
  QScreen* best = nullptr;
  Int64 bestArea = -1;
  for (QScreen* s : screens) {
    // An empty rectangle has no area to compare, so it is treated as the single pixel at its top
    // left corner.
    const QRect i = s->geometry().intersected(R.isEmpty() ? QRect(R.topLeft(), QSize(1, 1)) : R);
    const Int64 area = i.isEmpty() ? 0 : Int64(i.width()) * i.height();
    if (area > bestArea) {
      bestArea = area;
      // A screen without overlap leaves best null, which is how the code below knows that the
      // flags must decide. On equal areas the earlier screen stays.
      best = area > 0 ? s : best;
    }
  }
  if (best) return best;
  if (Flags == MONITOR_DEFAULTTONULL) return nullptr;
  if (Flags == MONITOR_DEFAULTTOPRIMARY || screens.isEmpty()) return PrimaryScreen();
  // Nearest by distance from the rectangle's centre.
  const QPoint c = R.center();
  Int64 bestDist = -1;
  for (QScreen* s : screens) {
    const QRect g = s->geometry();
    // The distance along one axis, and 0 when the centre lies within the screen's span. For a
    // screen covering x from 0 to 1919, a centre at 2000 is 81 away.
    const int dx = c.x() < g.left() ? g.left() - c.x() : (c.x() > g.right() ? c.x() - g.right() : 0);
    const int dy = c.y() < g.top() ? g.top() - c.y() : (c.y() > g.bottom() ? c.y() - g.bottom() : 0);
    // Squares are enough for comparing distances, and Int64 keeps them from overflowing.
    const Int64 d = Int64(dx) * dx + Int64(dy) * dy;
    if (bestDist < 0 || d < bestDist) {
      bestDist = d;
      best = s;
    }
  }
  return best;
}
}  // namespace

HMONITOR MonitorFromPoint(const TPoint& Point, DWORD Flags) {
  return NearestScreen(QRect(Point.X, Point.Y, 1, 1), Flags);
}

// A null rectangle becomes an empty one and is looked up as the pixel at 0, 0.
HMONITOR MonitorFromRect(const TRect* Rect, DWORD Flags) {
  return NearestScreen(Rect ? ToQRect(*Rect) : QRect(), Flags);
}

HMONITOR MonitorFromWindow(HWND Wnd, DWORD Flags) {
  TRect r;
  // A window without a known rectangle gives the primary screen for any flag other than
  // MONITOR_DEFAULTTONULL, since there is no place to measure from.
  if (!Wnd || !GetWindowRect(Wnd, &r)) return Flags == MONITOR_DEFAULTTONULL ? nullptr : HMONITOR(PrimaryScreen());
  return MonitorFromRect(&r, Flags);
}

BOOL GetMonitorInfo(HMONITOR Monitor, MONITORINFO* Info) {
  auto* s = static_cast<QScreen*>(Monitor);
  // The handle is compared with the current screens before it is used, because a screen that was
  // disconnected leaves its old handle pointing at nothing.
  if (!s || !Info || !QGuiApplication::screens().contains(s)) return 0;
  Info->rcMonitor = ToTRect(s->geometry());
  Info->rcWork = ToTRect(s->availableGeometry());
  Info->dwFlags = s == PrimaryScreen() ? MONITORINFOF_PRIMARY : 0;
  return 1;
}

// ---- carets ------------------------------------------------------------------------------------------------------
namespace {
// The one caret of the whole program. A null Wnd means there is none, and the other fields then
// have no meaning.
struct TCaret {
  HWND Wnd = nullptr;
  Integer Width = 0;
  Integer Height = 0;
  TPoint Pos;
} GCaret;
}  // namespace

void controls_detail::ForgetCaret(HWND Wnd) {
  // The caret goes with its window, as DestroyCaret would take it.
  if (Wnd && GCaret.Wnd == Wnd) GCaret = TCaret();
}

// Replaces any caret that exists, whichever window it belonged to, and starts with a fresh
// position, so SetCaretPos has to follow. An unregistered window is refused and leaves the old
// caret as it was.
BOOL CreateCaret(HWND Wnd, HBITMAP, Integer Width, Integer Height) {
  if (!FindWindowData(Wnd)) return 0;
  GCaret = TCaret();
  GCaret.Wnd = Wnd;
  GCaret.Width = Width;
  GCaret.Height = Height;
  return 1;
}

BOOL DestroyCaret() {
  if (!GCaret.Wnd) return 0;
  GCaret = TCaret();
  return 1;
}

BOOL SetCaretPos(Integer X, Integer Y) {
  if (!GCaret.Wnd) return 0;
  GCaret.Pos = TPoint(X, Y);
  return 1;
}

BOOL GetCaretPos(TPoint* Point) {
  if (!Point) return 0;
  // A native edit keeps its own text cursor: report it in the client coordinates of its window.
  if (QWidget* f = QApplication::focusWidget()) {
    QRect r;
    if (qobject_cast<QLineEdit*>(f) || qobject_cast<QTextEdit*>(f->parentWidget()) ||
        qobject_cast<QPlainTextEdit*>(f->parentWidget()))
      r = f->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    if (r.isValid()) {
      // The caret is the rectangle's middle line: a line edit reports a rectangle a few pixels wider on each side.
      QPoint p(r.left() + r.width() / 2, r.top());
      // The position is still relative to the focused widget. It is moved to the widget that has
      // the handle and then to that control's client area. If the client area begins 2 pixels
      // inside the widget, an x of 10 becomes 8.
      if (QWidget* h = HandleWidgetOf(f)) {
        p = f->mapTo(h, p);
        if (TWindowData* d = FindWindowData(h))
          if (d->Control) {
            const TPoint origin = d->Control->ClientOrigin();
            const QPoint widgetOrigin = h->mapToGlobal(QPoint(0, 0));
            p -= QPoint(origin.X - widgetOrigin.x(), origin.Y - widgetOrigin.y());
          }
      }
      *Point = ToTPoint(p);
      return 1;
    }
  }
  // Without a native edit in focus, the answer is the position last set with SetCaretPos.
  if (!GCaret.Wnd) return 0;
  *Point = GCaret.Pos;
  return 1;
}

BOOL ShowCaret(HWND Wnd) {
  // A null Wnd accepts the caret of any window. Another window's handle is refused, as is a call
  // when there is no caret.
  if (!GCaret.Wnd || (Wnd && Wnd != GCaret.Wnd)) return 0;
  return 1;
}

BOOL HideCaret(HWND Wnd) {
  if (!GCaret.Wnd || (Wnd && Wnd != GCaret.Wnd)) return 0;
  return 1;
}

// ---- cursors -------------------------------------------------------------------------------------------------------
namespace {
HCURSOR GCurrentCursor = nullptr;
// Every cursor handle made here, kept until the application object goes (a QCursor must not outlive it).
struct TCursorStore {
  // Shapes borrows its pointers from All, which owns the handles. The two must be cleared
  // together, as FreeCursors does by replacing the whole store.
  std::map<int, HCURSOR> Shapes;
  std::vector<std::unique_ptr<TCursorHandle>> All;
};
TCursorStore& CursorStore() {
  static TCursorStore s;
  return s;
}
void FreeCursors() {
  CursorStore() = TCursorStore();
  // The current cursor points into the store that was just emptied, so it has to be forgotten too.
  GCurrentCursor = nullptr;
}
// Takes ownership of the handle. The exit routine is registered on each call, which is harmless
// because AtApplicationExit skips a function it already has.
HCURSOR KeepCursor(TCursorHandle* Handle) {
  AtApplicationExit(FreeCursors);
  CursorStore().All.emplace_back(Handle);
  return Handle;
}

HCURSOR StandardCursor(Integer Id) {
  switch (Id) {
    case IDC_ARROW:
      return ShapeCursor(Qt::ArrowCursor);
    case IDC_IBEAM:
      return ShapeCursor(Qt::IBeamCursor);
    case IDC_WAIT:
      return ShapeCursor(Qt::WaitCursor);
    case IDC_CROSS:
      return ShapeCursor(Qt::CrossCursor);
    case IDC_UPARROW:
      return ShapeCursor(Qt::UpArrowCursor);
    case IDC_SIZENWSE:
      return ShapeCursor(Qt::SizeFDiagCursor);
    case IDC_SIZENESW:
      return ShapeCursor(Qt::SizeBDiagCursor);
    case IDC_SIZEWE:
      return ShapeCursor(Qt::SizeHorCursor);
    case IDC_SIZENS:
      return ShapeCursor(Qt::SizeVerCursor);
    case IDC_SIZEALL:
      return ShapeCursor(Qt::SizeAllCursor);
    case IDC_NO:
      return ShapeCursor(Qt::ForbiddenCursor);
    case IDC_HAND:
      return ShapeCursor(Qt::PointingHandCursor);
    case IDC_APPSTARTING:
      return ShapeCursor(Qt::BusyCursor);
    case IDC_HELP:
      return ShapeCursor(Qt::WhatsThisCursor);
    default:
      return nullptr;
  }
}
}  // namespace

// One handle serves each shape, so loading the same standard cursor twice gives equal handles. The
// reference into the map stays valid while KeepCursor adds to the other container.
HCURSOR controls_detail::ShapeCursor(Qt::CursorShape Shape) {
  HCURSOR& h = CursorStore().Shapes[int(Shape)];
  if (!h) h = KeepCursor(new TCursorHandle{QCursor(Shape)});
  return h;
}

HCURSOR LoadCursor(THandle Instance, Integer CursorId) {
  (void)Instance;
  return StandardCursor(CursorId);
}

// Reads a cursor from a resource file on each call and gives null when the file is not found,
// cannot be opened or holds no readable image. A new handle is made every time, so a caller that
// needs it often should keep it.
HCURSOR LoadCursor(THandle, const String& Name) {
  const String path = FindResourcePath(Name, QStringLiteral("cur"));
  if (path.isEmpty()) return nullptr;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return nullptr;
  const QByteArray data = f.readAll();
  QImage img;
  int hx = -1, hy = -1;
  // A .cur file: the hot spot of the first image is in its directory entry.
  if (data.size() > 22 && uchar(data[2]) == 2 && uchar(data[3]) == 0) {
    // The two bytes are stored low byte first, so 0x10 followed by 0x00 means 16. For other image
    // formats hx and hy stay at -1, and Qt then puts the hot spot in the middle of the picture.
    hx = uchar(data[10]) | (uchar(data[11]) << 8);
    hy = uchar(data[12]) | (uchar(data[13]) << 8);
    img.loadFromData(data, "cur");
    // Icon and cursor files share their layout, so the icon reader can serve when Qt has none for
    // "cur".
    if (img.isNull()) img.loadFromData(data, "ico");
  }
  if (img.isNull()) img.loadFromData(data);
  if (img.isNull()) return nullptr;
  return KeepCursor(new TCursorHandle{QCursor(QPixmap::fromImage(img), hx, hy)});
}

// Returns the previous cursor so that the caller can put it back. A null cursor hides the pointer
// by means of a blank shape. With no cursor widget recorded, the choice is just remembered for
// GetCursor.
HCURSOR SetCursor(HCURSOR Cursor) {
  HCURSOR old = GCurrentCursor;
  GCurrentCursor = Cursor;
  if (QWidget* w = CursorWidget()) {
    if (Cursor)
      w->setCursor(Cursor->Cursor);
    else
      w->setCursor(Qt::BlankCursor);
  }
  return old;
}

HCURSOR GetCursor() { return GCurrentCursor; }

BOOL DestroyCursor(HCURSOR Cursor) {
  (void)Cursor;
  // Cursor handles live as long as the application object (the screen's table keeps them).
  return 1;
}
