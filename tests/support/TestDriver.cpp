// The GUI test driver.
#include "tests/support/TestDriver.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QAbstractItemView>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPixmap>
#include <QTimer>
#include <QWindow>
#include <QtTest/QTest>
#include <QWheelEvent>
#include <QWidget>

#include "framework/controls/ControlsInternal.h"
#include "framework/controls/Dialogs.h"
#include "framework/controls/Menus.h"
#include "framework/db/DB.h"

using namespace controls_detail;

namespace {
// Left has no case of its own: mbLeft and anything else that is not right or middle end in the
// default.
Qt::MouseButton QtButton(TMouseButton B) {
  switch (B) {
    case mbRight:
      return Qt::RightButton;
    case mbMiddle:
      return Qt::MiddleButton;
    default:
      return Qt::LeftButton;
  }
}

// Translates Shift, Ctrl and Alt. Whatever else the state holds is not carried over; mouse events
// take their held buttons from CurrentButtons() instead.
Qt::KeyboardModifiers QtMods(TShiftState S) {
  Qt::KeyboardModifiers m;
  if (S.Contains(ssShift)) m |= Qt::ShiftModifier;
  if (S.Contains(ssCtrl)) m |= Qt::ControlModifier;
  if (S.Contains(ssAlt)) m |= Qt::AltModifier;
  return m;
}

// The last comparison passes both sides through StripHotkey, so captions that differ just in their
// accelerator marks still match. An empty Have is matched by an empty Want but not by a Want with
// visible text.
bool Matches(const String& Want, const String& Have) {
  return Want.isEmpty() || Want == Have || StripHotkey(Want) == StripHotkey(Have);
}

// One pass without waiting: the flags lack WaitForMoreEvents, so the call returns when nothing is
// pending. The dispatcher can be null when no event loop support exists in this thread, hence the
// check.
void Pump() {
  if (auto* d = QAbstractEventDispatcher::instance()) d->processEvents(QEventLoop::AllEvents);
}
}  // namespace

// Application state is set up and reset before the timers start, so nothing left by an earlier
// driver in the process reaches this one. The timer and listener callbacks capture this, which is
// why the destructor has to stop and unregister them.
TTestDriver::TTestDriver(int WatchdogSeconds) : FWatchdogSeconds(WatchdogSeconds) {
  if (Application) {
    Application->Initialize();
    Application->Reset();
  }
  FPoller = std::make_unique<QTimer>();
  // The regular poll also covers boxes for which the modal listener below schedules nothing
  // because a WhileModal action is pending.
  FPoller->setInterval(20);
  QObject::connect(FPoller.get(), &QTimer::timeout, [this] { Poll(); });
  FPoller->start();
  // A box is answered as soon as its modal loop starts, not at the poller's next turn, unless the test has an
  // action of its own waiting for this modal loop (WhileModal): that one looks at the box first, as a user would.
  if (Application)
    FModalListeners.push_back(Application->AddModalListener([this](QWidget*) {
      if (FWhileModalPending > 0) return;
      // The zero timer puts the poll into the modal loop that is about to turn. FPoller serves as
      // context object, so a poll still waiting when the driver goes away is dropped with it.
      QTimer::singleShot(0, FPoller.get(), [this] { Poll(); });
    }));
  FWatchdog = std::make_unique<QTimer>();
  FWatchdog->setSingleShot(true);
  QObject::connect(FWatchdog.get(), &QTimer::timeout, [this] { WatchdogExpired(); });
  // Covers the driver's whole life, 60 becoming 60000 ms, until RunApplication restarts this same
  // timer with a limit of its own.
  FWatchdog->start(FWatchdogSeconds * 1000);
}

// Leftover expectations are reported from here through OnFailure, so whatever that callback
// captures must outlive the driver. The timers stop first, so no poll can take an expectation
// while they are being listed.
TTestDriver::~TTestDriver() {
  FPoller->stop();
  FWatchdog->stop();
  // Ids of WhileModal listeners that have fired stay in this list, so RemoveModalListener has to
  // accept an id it was already given.
  if (Application)
    for (int id : FModalListeners) Application->RemoveModalListener(id);
  if (!FExpectations.empty()) {
    QStringList left;
    // Caption and Text are what gets printed, so an expected file, font or colour dialog, which
    // sets neither, shows up as a bare ": ".
    for (const auto& e : FExpectations) left << (e.Caption + QStringLiteral(": ") + e.Text);
    Fail(QStringLiteral("Expected boxes that never showed: ") + left.join(QStringLiteral("; ")));
  }
}

// Records the message and returns normally; it does not end the test. Callers must leave their own
// path after it. The message is stored before the callback runs, so Failures() already contains it
// there.
void TTestDriver::Fail(const String& Message) {
  FFailures << Message;
  if (OnFailure) OnFailure(Message);
}

// ---- finding -----------------------------------------------------------------------------------------------
TCustomForm* TTestDriver::FindForm(const String& NameOrClassName) const {
  // The first form in Screen order wins, whether by name or by class name: an earlier form whose
  // class matches is returned before a later one whose name matches. A null Screen gives nullptr.
  for (Integer i = 0; Screen && i < Screen->CustomFormCount(); ++i) {
    TCustomForm* f = Screen->CustomForms(i);
    if (f->Name().compare(NameOrClassName, Qt::CaseInsensitive) == 0 ||
        f->ClassName().compare(NameOrClassName, Qt::CaseInsensitive) == 0)
      return f;
  }
  return nullptr;
}

namespace {
// Looks among Root's own components first, then goes depth first through each child. If X exists
// both as A.B.X and as C.X, and A comes before C, the one under A.B is returned although it lies
// deeper.
TComponent* FindDeep(TComponent* Root, const String& Name) {
  if (!Root) return nullptr;
  if (TComponent* c = Root->FindComponent(Name)) return c;
  for (TComponent* c : Root->ComponentList())
    if (TComponent* r = FindDeep(c, Name)) return r;
  return nullptr;
}
}  // namespace

// Each part is searched at any depth below the component found for the part before it, so
// "Frame1.Button1" need not name direct owners. The typed overload casts this result: a component
// of another type gives nullptr there without a recorded failure.
TComponent* TTestDriver::Find(TComponent* Root, const String& Path) const {
  TComponent* c = Root;
  for (const String& part : Path.split(u'.')) {
    c = FindDeep(c, part);
    if (!c) break;
  }
  // Fail changes the failure list, which is why this const method casts its constness away.
  if (!c)
    const_cast<TTestDriver*>(this)->Fail(
        QStringLiteral("No component '%1' in %2").arg(Path, Root ? Root->Name() : QStringLiteral("nil")));
  return c;
}

// ---- reading -------------------------------------------------------------------------------------------------
String TTestDriver::CaptionOf(TControl* Control) const { return Control ? Control->Caption() : String(); }
String TTestDriver::TextOf(TControl* Control) const { return Control ? Control->Text() : String(); }

// One disabled ancestor is enough for false: an enabled button on a disabled panel counts as
// disabled. A null control skips the loop and is false too.
bool TTestDriver::IsEnabled(TControl* Control) const {
  for (TControl* c = Control; c; c = c->Parent())
    if (!c->Enabled()) return false;
  return Control != nullptr;
}

// After the control's own visibility, the topmost parent decides: it must be a windowed control
// whose handle exists and whose widget is on screen. A form that was created but not shown
// therefore gives false for its controls.
bool TTestDriver::IsShowing(TControl* Control) const {
  if (!Control || !Control->IsVisible()) return false;
  TControl* top = Control;
  while (top->Parent()) top = top->Parent();
  auto* w = dynamic_cast<TWinControl*>(top);
  return w && w->HandleAllocated() && w->Widget()->isVisible();
}

// ---- input -----------------------------------------------------------------------------------------------------
QWidget* TTestDriver::TargetWidget(TControl* Control, TPoint& Local) const {
  // The window that receives the click and the point in its widget's coordinates.
  TControl* c = Control;
  TPoint p = Local;
  // A control without a window of its own gets its input through the nearest windowed parent, so
  // its position is added at each step up. Point (3,4) on a label at Left 10, Top 20 becomes
  // (13,24) in the parent.
  while (c && !dynamic_cast<TWinControl*>(c)) {
    p.Offset(c->Left(), c->Top());
    c = c->Parent();
  }
  auto* w = dynamic_cast<TWinControl*>(c);
  // Local is left as it was on this path, and the caller decides whether a missing window is a
  // failure.
  if (!w) return nullptr;
  w->HandleNeeded();
  QWidget* h = w->Widget();
  // The client area may begin below or beside the widget's corner, so the two screen origins are
  // compared. With the client origin at (100,130) and the widget at (100,100), client point (5,5)
  // is widget point (5,35).
  const TPoint origin = w->ClientOrigin();
  const QPoint widgetOrigin = h->mapToGlobal(QPoint(0, 0));
  QPoint local(p.X + origin.X - widgetOrigin.x(), p.Y + origin.Y - widgetOrigin.y());
  QWidget* target = h;
  // childAt gives the innermost visible child at the point, such as the viewport of a scrolling
  // view, and sendEvent needs that very widget. The point is then converted to the child's
  // coordinates.
  if (QWidget* child = h->childAt(local)) {
    target = child;
    local = child->mapFrom(h, local);
  }
  Local = ToTPoint(local);
  return target;
}

// Common path of the press, move, release and double click methods. Delivery is synchronous: when
// it returns, the handlers have run, including any modal loop they opened.
void TTestDriver::SendMouse(int Type, TControl* Control, const TPoint& ClientPos, TMouseButton Button,
                            TShiftState Shift) {
  if (!Control) {
    Fail(QStringLiteral("Mouse input to a missing control"));
    return;
  }
  TPoint local = ClientPos;
  // TargetWidget rewrites local into the coordinates of the widget it returns, so from here on
  // local belongs to target and no longer to Control.
  QPointer<QWidget> target = TargetWidget(Control, local);
  if (!target) {
    Fail(QStringLiteral("Control '%1' has no window to click").arg(Control->Name()));
    return;
  }
  const QPoint global = target->mapToGlobal(ToQPoint(local));
  // The pointer moves before the event is sent, so a handler that asks for the cursor position
  // gets the place of this event.
  SetCursorPos(global.x(), global.y());
  const auto type = QEvent::Type(Type);
  // A move names no button of its own; the buttons held during it travel in the separate set.
  const Qt::MouseButton b = type == QEvent::MouseMove ? Qt::NoButton : QtButton(Button);
  Qt::MouseButtons buttons = CurrentButtons();
  // As the window system does: a grabbing widget, or the widget pressed while a button is held, gets the
  // moves and the release wherever the pointer is.
  if (type == QEvent::MouseMove || type == QEvent::MouseButtonRelease) {
    // An explicit grabber comes before the pressed widget. The redirected point may lie outside
    // the keeper: with its corner at (200,100) and the pointer at (190,110), local becomes
    // (-10,10).
    QWidget* keeper = QWidget::mouseGrabber();
    if (!keeper && buttons != Qt::NoButton) keeper = FPressed;
    if (keeper && keeper != target) {
      target = keeper;
      local = ToTPoint(keeper->mapFromGlobal(global));
    }
  }
  // Stays set after the release, but it is consulted just while CurrentButtons() reports a held
  // button.
  if (type == QEvent::MouseButtonPress) FPressed = target;
  // Qt's set describes the state after the event: a press includes its own button and a release
  // leaves it out. Pressing right while left is held sends left and right; releasing left then
  // sends right alone.
  if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) buttons |= b;
  if (type == QEvent::MouseButtonRelease) buttons &= ~Qt::MouseButtons(b);
  QMouseEvent ev(type, QPointF(ToQPoint(local)), QPointF(global), b, buttons, QtMods(Shift));
  QApplication::sendEvent(target, &ev);
}

// Unlike SendMouse, this hands the event to the top-level QWindow and lets Qt pick the widget, so
// no grab handling is needed here. ScreenPos is in screen coordinates.
void TTestDriver::SendSystemMouse(int Type, TWinControl* Window, const TPoint& ScreenPos, TMouseButton Button) {
  // A window without a handle is reported as a failure below instead of being created here.
  // windowHandle() is also null until Qt has made the native window.
  QWidget* w = Window && Window->HandleAllocated() ? static_cast<QWidget*>(Window->Handle())->window() : nullptr;
  QWindow* win = w ? w->windowHandle() : nullptr;
  if (!win) {
    Fail(QStringLiteral("No window on screen for the pointer at %1,%2").arg(ScreenPos.X).arg(ScreenPos.Y));
    return;
  }
  const QPoint local = win->mapFromGlobal(ToQPoint(ScreenPos));
  SetCursorPos(ScreenPos.X, ScreenPos.Y);
  switch (QEvent::Type(Type)) {
    case QEvent::MouseButtonPress: QTest::mousePress(win, QtButton(Button), Qt::NoModifier, local); break;
    case QEvent::MouseButtonRelease: QTest::mouseRelease(win, QtButton(Button), Qt::NoModifier, local); break;
    default: QTest::mouseMove(win, local); break;
  }
  // What the window posted for itself runs before the next move, as in the program's own loop.
  ProcessEvents(0);
}

void TTestDriver::SystemPress(TWinControl* Window, const TPoint& ScreenPos, TMouseButton Button) {
  SendSystemMouse(QEvent::MouseButtonPress, Window, ScreenPos, Button);
}

void TTestDriver::SystemMove(TWinControl* Window, const TPoint& ScreenPos) {
  // The button just fills the parameter: the move branch of SendSystemMouse does not use it.
  SendSystemMouse(QEvent::MouseMove, Window, ScreenPos, mbLeft);
}

void TTestDriver::SystemRelease(TWinControl* Window, const TPoint& ScreenPos, TMouseButton Button) {
  SendSystemMouse(QEvent::MouseButtonRelease, Window, ScreenPos, Button);
}

void TTestDriver::MouseDown(TControl* Control, const TPoint& ClientPos, TMouseButton Button, TShiftState Shift) {
  SendMouse(QEvent::MouseButtonPress, Control, ClientPos, Button, Shift);
}

void TTestDriver::MouseMove(TControl* Control, const TPoint& ClientPos, TShiftState Shift) {
  // SendMouse replaces the button with NoButton for a move, so mbLeft has no effect.
  SendMouse(QEvent::MouseMove, Control, ClientPos, mbLeft, Shift);
}

void TTestDriver::MouseUp(TControl* Control, const TPoint& ClientPos, TMouseButton Button, TShiftState Shift) {
  SendMouse(QEvent::MouseButtonRelease, Control, ClientPos, Button, Shift);
}

// The target is looked up afresh for the press, the release and the context menu, because a
// handler may move or rebuild windows in between. Control itself must survive the press handlers,
// since it is used again afterwards.
void TTestDriver::ClickAt(TControl* Control, const TPoint& ClientPos, TMouseButton Button, TShiftState Shift) {
  QPointer<QObject> alive(nullptr);
  MouseDown(Control, ClientPos, Button, Shift);
  MouseUp(Control, ClientPos, Button, Shift);
  if (Button == mbRight) {
    // The platform raises the context menu after a right click.
    TPoint local = ClientPos;
    if (QWidget* w = TargetWidget(Control, local)) {
      const QPoint global = w->mapToGlobal(ToQPoint(local));
      QContextMenuEvent ev(QContextMenuEvent::Mouse, ToQPoint(local), global, QtMods(Shift));
      QApplication::sendEvent(w, &ev);
    }
  }
}

void TTestDriver::Click(TControl* Control, TMouseButton Button, TShiftState Shift) {
  if (!Control) {
    Fail(QStringLiteral("Click on a missing control"));
    return;
  }
  // The middle of the client area is clicked, (40,12) for a client area of 80 by 24. A child
  // window lying there receives the click in the control's place.
  const TRect r = Control->ClientRect();
  ClickAt(Control, r.CenterPoint(), Button, Shift);
}

// Qt reports the second press of a double click as MouseButtonDblClick, so the order is press,
// release, double click, release. The control sees an ordinary click first, and its click handler
// may run before the double click.
void TTestDriver::DblClickAt(TControl* Control, const TPoint& ClientPos) {
  MouseDown(Control, ClientPos);
  MouseUp(Control, ClientPos);
  SendMouse(QEvent::MouseButtonDblClick, Control, ClientPos, mbLeft, TShiftState());
  MouseUp(Control, ClientPos);
}

void TTestDriver::DblClick(TControl* Control) {
  if (!Control) {
    Fail(QStringLiteral("Double click on a missing control"));
    return;
  }
  DblClickAt(Control, Control->ClientRect().CenterPoint());
}

// A missing control or window is passed over without a failure, unlike in Click. Delta becomes the
// vertical angle delta, in which 120 is one notch of a usual wheel and a negative value turns it
// towards the user.
void TTestDriver::Wheel(TControl* Control, Integer Delta, TShiftState Shift) {
  if (!Control) return;
  TPoint local = Control->ClientRect().CenterPoint();
  QWidget* target = TargetWidget(Control, local);
  if (!target) return;
  const QPoint global = target->mapToGlobal(ToQPoint(local));
  QWheelEvent ev(QPointF(ToQPoint(local)), QPointF(global), QPoint(), QPoint(0, Delta), CurrentButtons(), QtMods(Shift),
                 Qt::NoScrollPhase, false);
  QApplication::sendEvent(target, &ev);
}

void TTestDriver::SendKey(QWidget* Target, Word VK, TShiftState Shift, const String& Text) {
  if (!Target) {
    Fail(QStringLiteral("No window has the keyboard focus"));
    return;
  }
  // The press may destroy its target, as when Enter closes a form. The guarded pointer turns null
  // then, and the release goes to the widget that has the focus now, or nowhere. A target that
  // survives gets the release even if the focus moved.
  QPointer<QWidget> t(Target);
  int key = VK ? VKToQtKey(VK) : 0;
  // Qt reports Shift+Tab as a key of its own, and its backward focus handling expects that key.
  if (VK == VK_TAB && Shift.Contains(ssShift)) key = Qt::Key_Backtab;
  // The numeric pad's keys come with the keypad flag, as the keyboard sends them.
  Qt::KeyboardModifiers mods = QtMods(Shift);
  if (VK >= VK_NUMPAD0 && VK <= VK_DIVIDE) mods |= Qt::KeypadModifier;
  QKeyEvent press(QEvent::KeyPress, key, mods, Text);
  QApplication::sendEvent(t, &press);
  if (!t) t = QApplication::focusWidget();
  if (!t) return;
  QKeyEvent release(QEvent::KeyRelease, key, mods, Text);
  QApplication::sendEvent(t, &release);
}

namespace {
// Gives the characters a key press carries, which editors insert. Keys that produce none, such as
// the arrows, give an empty string and act through their key code.
String KeyTextOf(Word VK, TShiftState Shift) {
  if (Shift.Contains(ssCtrl) || Shift.Contains(ssAlt)) {
    // Ctrl with a letter yields a control character: for C it is 'C' - 'A' + 1 = 3. Other Ctrl or
    // Alt combinations carry no text, so they do not insert anything.
    if (Shift.Contains(ssCtrl) && VK >= 'A' && VK <= 'Z') return QString(QChar(char16_t(VK - 'A' + 1)));
    return String();
  }
  // Letter key codes equal the capitals, and adding 32 gives the small letter: 65 becomes 97, 'a'.
  if (VK >= 'A' && VK <= 'Z') return QString(QChar(char16_t(Shift.Contains(ssShift) ? VK : VK + 32)));
  // Shift is not applied to digits here: Shift+1 still gives "1". TypeKeys is the method that
  // produces the shifted signs.
  if (VK >= '0' && VK <= '9') return QString(QChar(char16_t(VK)));
  if (VK >= VK_NUMPAD0 && VK <= VK_NUMPAD9) return QString(QChar(char16_t('0' + VK - VK_NUMPAD0)));
  switch (VK) {
    case VK_RETURN:
      return QStringLiteral("\r");
    case VK_ESCAPE:
      return QStringLiteral("\x1b");
    case VK_TAB:
      return QStringLiteral("\t");
    case VK_BACK:
      return QStringLiteral("\b");
    case VK_SPACE:
      return QStringLiteral(" ");
    default:
      return String();
  }
}

// Chooses the receiver without moving the focus. A null Target means the focused widget, which may
// itself be null, so callers check the result.
QWidget* FocusTarget(TWinControl* Target) {
  if (!Target) return QApplication::focusWidget();
  Target->HandleNeeded();
  QWidget* w = Target->Widget();
  // A focused widget inside the target is preferred, so keys reach an in-place editor and not the
  // control around it.
  if (QWidget* f = QApplication::focusWidget(); f && (f == w || w->isAncestorOf(f))) return f;
  if (w->focusProxy()) return w->focusProxy();
  return w;
}
}  // namespace

// Resolves the focus at the moment of the call; with nothing focused, SendKey records the failure.
void TTestDriver::KeyClick(Word VK, TShiftState Shift) {
  SendKey(QApplication::focusWidget(), VK, Shift, KeyTextOf(VK, Shift));
}

void TTestDriver::KeyClick(TWinControl* Target, Word VK, TShiftState Shift) {
  SendKey(FocusTarget(Target), VK, Shift, KeyTextOf(VK, Shift));
}

void TTestDriver::Type(const String& Text) { Type(nullptr, Text); }

void TTestDriver::Type(TWinControl* Target, const String& Text) {
  // Sends the character itself as the event's text, with a key code for Latin letters, digits and
  // the space. 'b' is 98 - 32 = 66, the code of B. Other characters go with key 0, and their
  // capitals still set Shift. No separate Shift key events are sent, unlike in TypeKeys.
  for (QChar c : Text) {
    Word vk = 0;
    TShiftState shift;
    const char16_t u = c.unicode();
    if (u >= 'a' && u <= 'z')
      vk = Word(u - 32);
    else if (u >= 'A' && u <= 'Z') {
      vk = u;
      shift << ssShift;
    } else if (u >= '0' && u <= '9') {
      vk = u;
    } else if (u == ' ') {
      vk = VK_SPACE;
    } else if (c.isUpper()) {
      shift << ssShift;
    }
    // Asked again for each character and again before the release, because a key press may open an
    // editor or move the focus.
    QWidget* t = FocusTarget(Target);
    if (!t) {
      Fail(QStringLiteral("No window has the keyboard focus"));
      return;
    }
    int key = vk ? VKToQtKey(vk) : 0;
    QKeyEvent press(QEvent::KeyPress, key, QtMods(shift), QString(c));
    QApplication::sendEvent(t, &press);
    QWidget* t2 = FocusTarget(Target);
    // The press may have taken the focus away. The release is dropped then, and the next character
    // fails above if there is still no receiver.
    if (!t2) continue;
    QKeyEvent release(QEvent::KeyRelease, key, QtMods(shift), QString(c));
    QApplication::sendEvent(t2, &release);
  }
}

void TTestDriver::TypeKeys(const String& Text) { TypeKeys(nullptr, Text); }

void TTestDriver::TypeKeys(TWinControl* Target, const String& Text) {
  // The keys of the main block by their X key numbers: the Russian layout first, so that what both layouts have is
  // typed on the Russian one.
  struct TKeyRow {
    // Key number of the row's first character; a character's position in either string is added to
    // it.
    quint32 First;
    const char16_t* Plain;
    const char16_t* Shifted;
  };
  // The first row holding the character wins, so the order of rows sets the layout. '.' is found
  // at position 9 of the first row starting at 52, giving key 61 without Shift, although the US
  // row has it at position 8.
  static const TKeyRow Rows[] = {
      {49, u"ё", u"Ё"},
      {10, u"1234567890-=", u"!\"№;%:?*()_+"},
      {24, u"йцукенгшщзхъ", u"ЙЦУКЕНГШЩЗХЪ"},
      {38, u"фывапролджэ", u"ФЫВАПРОЛДЖЭ"},
      {52, u"ячсмитьбю.", u"ЯЧСМИТЬБЮ,"},
      {51, u"\\", u"/"},
      {65, u" ", u" "},
      {49, u"`", u"~"},
      {10, u"1234567890-=", u"!@#$%^&*()_+"},
      {24, u"qwertyuiop[]", u"QWERTYUIOP{}"},
      {38, u"asdfghjkl;'", u"ASDFGHJKL:\""},
      {52, u"zxcvbnm,./", u"ZXCVBNM<>?"},
      {51, u"\\", u"|"},
  };
  for (QChar c : Text) {
    quint32 scan = 0;
    bool shift = false;
    for (const TKeyRow& r : Rows) {
      const String plain = QString::fromUtf16(r.Plain), shifted = QString::fromUtf16(r.Shifted);
      // Plain is tried before Shifted within a row, so a character present in both, such as the
      // space, is typed without Shift.
      if (qsizetype i = plain.indexOf(c); i >= 0) {
        scan = r.First + quint32(i);
        break;
      }
      if (qsizetype i = shifted.indexOf(c); i >= 0) {
        scan = r.First + quint32(i);
        shift = true;
        break;
      }
    }
    // Zero can mean "not found" because the smallest number in the table is 10. Characters typed
    // before the failing one stay typed.
    if (!scan) {
      Fail(QStringLiteral("No key types '%1'").arg(c));
      return;
    }
    // The toolkit's key of a character is the character itself, a letter's in capitals.
    const int key = c.toUpper().unicode();
    const Qt::KeyboardModifiers mods = shift ? Qt::ShiftModifier : Qt::NoModifier;
    // Reports a missing focus before the first event of a character. Later events of the same
    // character find their receiver anew in Send and are dropped without a failure if none is
    // left.
    if (!FocusTarget(Target)) {
      Fail(QStringLiteral("No window has the keyboard focus"));
      return;
    }
    auto Send = [&](QEvent::Type Type, int Key, Qt::KeyboardModifiers Mods, quint32 Scan, const String& Chars) {
      if (QWidget* w = FocusTarget(Target)) {
        // The longer constructor is used for its native scan code, which carries the key number;
        // native virtual key and native modifiers are sent as zero.
        QKeyEvent e(Type, Key, Mods, Scan, 0, 0, Chars);
        QApplication::sendEvent(w, &e);
      }
    };
    // Shift goes down before the key and up after it, as the user's fingers do.
    if (shift) Send(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier, 50, String());
    Send(QEvent::KeyPress, key, mods, scan, QString(c));
    Send(QEvent::KeyRelease, key, mods, scan, QString(c));
    if (shift) Send(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier, 50, String());
  }
}

void TTestDriver::Focus(TWinControl* Control) {
  if (!Control) return;
  // A control that refuses the focus raises the framework's exception, which becomes a recorded
  // failure so that the test can go on.
  try {
    Control->SetFocus();
  } catch (const Exception& E) {
    Fail(QStringLiteral("Cannot focus '%1': %2").arg(Control->Name(), E.Message()));
  }
  // Lets events posted by the focus change run before the next input is sent.
  Pump();
}

// ---- menus and lists -----------------------------------------------------------------------------------------
TMenuItem* TTestDriver::FindMenuPath(TMenuItem* Root, const String& Path) {
  // Walks down one caption per part, "|" being the separator. Every item on the way must be
  // enabled and visible, so a disabled submenu makes its items unreachable, as it does for a user.
  TMenuItem* item = Root;
  for (const String& part : Path.split(u'|')) {
    TMenuItem* next = item ? item->Find(part.trimmed()) : nullptr;
    if (!next) {
      Fail(QStringLiteral("No menu item '%1' in '%2'").arg(part, Path));
      return nullptr;
    }
    if (!next->Enabled() || !next->Visible()) {
      Fail(QStringLiteral("Menu item '%1' is not available").arg(part));
      return nullptr;
    }
    item = next;
  }
  return item;
}

void TTestDriver::ChooseMenu(TCustomForm* Form, const String& Path) {
  if (!Form || !Form->Menu()) {
    Fail(QStringLiteral("Form has no main menu for '%1'").arg(Path));
    return;
  }
  // The action is triggered directly; the menu is not opened on screen for it.
  if (TMenuItem* item = FindMenuPath(Form->Menu()->Items(), Path)) item->Action()->trigger();
}

void TTestDriver::ChoosePopupItem(const String& Path) {
  // The first open menu in PopupList is used and the search ends there. If the path is not found
  // in it, the menu is closed so that its loop can end.
  for (Integer i = 0; PopupList && i < PopupList->Count(); ++i) {
    auto* m = static_cast<TPopupMenu*>(PopupList->Items(i));
    if (!m->IsOpen()) continue;
    // As a click on the item: the menu closes and the item runs after it.
    if (TMenuItem* item = FindMenuPath(m->Items(), Path))
      item->Action()->trigger();
    else
      m->CloseMenu();
    return;
  }
  Fail(QStringLiteral("No popup menu is open for '%1'").arg(Path));
}

void TTestDriver::ChooseItem(TWinControl* Control, const String& Text) {
  if (!Control) {
    Fail(QStringLiteral("No list for '%1'").arg(Text));
    return;
  }
  // Four kinds of list are tried in turn: a Qt combo box, an item view, a lookup with ListSource
  // and KeyField, and at last a control with Items and ItemIndex. The widget must exist before its
  // kind can be tested.
  Control->HandleNeeded();
  QWidget* w = Control->Widget();
  if (auto* combo = qobject_cast<QComboBox*>(w)) {
    const int i = combo->findText(Text);
    if (i < 0) {
      Fail(QStringLiteral("'%1' is not in the list of '%2'").arg(Text, Control->Name()));
      return;
    }
    combo->setCurrentIndex(i);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // handlers of that signal would stay silent without this.
    Q_EMIT combo->activated(i);
    return;
  }
  // The view may be a child of the control's widget or the widget itself; a child is taken first.
  if (auto* view = w->findChild<QAbstractItemView*>(); view || qobject_cast<QAbstractItemView*>(w)) {
    if (!view) view = qobject_cast<QAbstractItemView*>(w);
    // Asks for one exact hit among the top-level rows of the first column, so of several equal
    // texts the first is chosen.
    const QModelIndexList hits =
        view->model()->match(view->model()->index(0, 0), Qt::DisplayRole, Text, 1, Qt::MatchExactly);
    if (hits.isEmpty()) {
      Fail(QStringLiteral("'%1' is not in the list of '%2'").arg(Text, Control->Name()));
      return;
    }
    // Scrolling has to precede visualRect: the rectangle of an item scrolled out of sight would
    // give a point outside the viewport.
    view->scrollTo(hits.first());
    const QRect r = view->visualRect(hits.first());
    QWidget* vp = view->viewport();
    const QPoint local = r.center();
    const QPoint global = vp->mapToGlobal(local);
    for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent ev(type, QPointF(local), QPointF(global), Qt::LeftButton,
                     type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(vp, &ev);
    }
    return;
  }
  // A lookup of the grid library (its list comes from ListSource): the user steps through the list with the
  // arrow keys, to its top and then down until the text shows.
  if (GetPropInfo(Control, QStringLiteral("ListSource")) && GetPropInfo(Control, QStringLiteral("KeyField"))) {
    Focus(Control);
    // Where the list stands: its text and its record (two entries of one text, namesakes, are two steps).
    auto* source = dynamic_cast<TDataSource*>(GetObjectProp(Control, QStringLiteral("ListSource")));
    // The record number tells namesakes apart: moving from record 1 to record 2, both "A", leaves
    // the text alone but still counts as a step. Without an open data set it is -1 and the text
    // alone decides.
    const auto at = [&] {
      TDataSet* list = source ? source->DataSet() : nullptr;
      return std::make_pair(Control->Text(), list && list->Active() ? list->RecNo() : Integer(-1));
    };
    // Goes up until the text shows or a key press changes nothing, which means the top. The limit
    // of 10000 keeps a list that keeps changing from looping without end.
    for (int i = 0; i < 10000 && Control->Text() != Text; ++i) {
      const auto before = at();
      KeyClick(Control, VK_UP);
      if (at() == before) break;
    }
    for (int i = 0; i < 10000 && Control->Text() != Text; ++i) {
      const auto before = at();
      KeyClick(Control, VK_DOWN);
      // Standing still with an empty text does not count as the end, so the search goes on from a
      // lookup that shows nothing yet, up to the limit.
      if (at() == before && !before.first.isEmpty()) break;
    }
    if (Control->Text() != Text) Fail(QStringLiteral("'%1' is not in the list of '%2'").arg(Text, Control->Name()));
    return;
  }
  // A list of the framework's own: its Items and ItemIndex properties.
  auto* items = dynamic_cast<TStrings*>(
      GetPropInfo(Control, QStringLiteral("Items")) ? GetObjectProp(Control, QStringLiteral("Items")) : nullptr);
  const Integer i = items ? items->IndexOf(Text) : -1;
  if (i < 0 || !GetPropInfo(Control, QStringLiteral("ItemIndex"))) {
    Fail(QStringLiteral("'%1' is not in the list of '%2'").arg(Text, Control->Name()));
    return;
  }
  // The index is set before the click so that the click handler reads the new selection.
  SetOrdProp(Control, QStringLiteral("ItemIndex"), i);
  Control->Click();
}

// ---- boxes and dialogs ----------------------------------------------------------------------------------------
void TTestDriver::ExpectMessageBox(const String& Text, const String& Caption, Integer Answer) {
  // Expectations form a queue and HandleBox compares a box with the front one alone, so they must
  // be added in the order the boxes will open, and before the action that opens them.
  TExpectation e;
  e.What = TExpectation::Box;
  e.Text = Text;
  e.Caption = Caption;
  e.Answer = Answer;
  FExpectations.push_back(e);
}

void TTestDriver::ExpectInput(const String& Caption, const String& Value, bool Accept) {
  TExpectation e;
  e.What = TExpectation::Input;
  e.Caption = Caption;
  e.Value = Value;
  e.Accept = Accept;
  FExpectations.push_back(e);
}

void TTestDriver::ExpectFileDialog(const String& FileName) {
  TExpectation e;
  e.What = TExpectation::File;
  e.Value = FileName;
  e.Accept = !FileName.isEmpty();
  FExpectations.push_back(e);
}

void TTestDriver::ExpectFontDialog(const String& Name, Integer Size, TFontStyles Style, bool Accept) {
  TExpectation e;
  e.What = TExpectation::Font;
  e.Value = Name;
  // Answer doubles as the point size for a font dialog; HandleBox reads it back when it builds the
  // font.
  e.Answer = Size;
  e.Style = Style;
  e.Accept = Accept;
  FExpectations.push_back(e);
}

void TTestDriver::ExpectColorDialog(TColor Color, bool Accept) {
  TExpectation e;
  e.What = TExpectation::Color;
  e.ColorValue = Color;
  e.Accept = Accept;
  FExpectations.push_back(e);
}

void TTestDriver::Poll() {
  // Looks at Qt's five standard dialog kinds. The program's own modal forms are passed over and
  // are left to the test, for example through WhileModal.
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (!w->isVisible()) continue;
    if (!qobject_cast<QMessageBox*>(w) && !qobject_cast<QInputDialog*>(w) && !qobject_cast<QFileDialog*>(w) &&
        !qobject_cast<QFontDialog*>(w) && !qobject_cast<QColorDialog*>(w))
      continue;
    bool seen = false;
    // The guarded pointers turn null when a box is destroyed, so a new box at the same address is
    // not mistaken for the old one.
    for (const auto& p : FHandled) seen = seen || p == w;
    if (seen) continue;
    // Marked before it is answered, since the answer may run an event loop that polls again. The
    // mark also keeps a box left open by Answer 0 from being handled at the next turn.
    FHandled.emplace_back(w);
    HandleBox(w);
    return;  // one at a time: answering may open the next
  }
}

void TTestDriver::HandleBox(QWidget* Box) {
  auto* mb = qobject_cast<QMessageBox*>(Box);
  auto* input = qobject_cast<QInputDialog*>(Box);
  auto* file = qobject_cast<QFileDialog*>(Box);
  auto* font = qobject_cast<QFontDialog*>(Box);
  auto* color = qobject_cast<QColorDialog*>(Box);
  const String caption = Box->windowTitle();
  const String text = mb ? mb->text() : input ? input->labelText() : file ? file->nameFilters().join(u'|') : String();
  // Both lists grow here together, before any check, so they stay parallel and include unexpected
  // boxes.
  FSeen << caption + QStringLiteral(": ") + text;
  FSeenDetails << (mb ? mb->detailedText() : String());
  // Colour can be the remaining case because Poll lets just these five kinds through.
  const TExpectation::Kind kind = mb      ? TExpectation::Box
                                  : input ? TExpectation::Input
                                  : file  ? TExpectation::File
                                  : font  ? TExpectation::Font
                                          : TExpectation::Color;
  // A message box must match in text and caption, an input box in caption; file, font and colour
  // dialogs match by kind alone. A mismatch leaves the expectation at the front, so it can still
  // be met by a later box.
  if (FExpectations.empty() || FExpectations.front().What != kind ||
      (kind == TExpectation::Box &&
       !(Matches(FExpectations.front().Text, text) && Matches(FExpectations.front().Caption, caption))) ||
      (kind == TExpectation::Input && !Matches(FExpectations.front().Caption, caption))) {
    Fail(QStringLiteral("Unexpected box \"%1\": \"%2\"").arg(caption, text));
    if (mb) {
      if (QAbstractButton* esc = mb->escapeButton())
        esc->click();
      else if (!mb->buttons().isEmpty())
        mb->buttons().last()->click();
    } else if (auto* d = qobject_cast<QDialog*>(Box)) {
      d->reject();
    }
    return;
  }
  // Copied and removed before answering: the click may open the next box, and that one must find
  // its own expectation at the front.
  const TExpectation e = FExpectations.front();
  FExpectations.pop_front();
  if (mb) {
    // The expectation counts as met although the box stays open; the test has to end it by other
    // means.
    if (e.Answer == 0) return;
    // Buttons are recognised by the result number stored in a property, not by their captions, so
    // wording does not matter. A missing answer is a failure, and the escape button is tried so
    // that the loop can end.
    for (QAbstractButton* b : mb->buttons())
      if (b->property(MessageBoxResultProperty).toInt() == e.Answer) {
        b->click();
        return;
      }
    Fail(QStringLiteral("Box \"%1\" has no button for answer %2").arg(caption).arg(e.Answer));
    if (QAbstractButton* esc = mb->escapeButton()) esc->click();
  } else if (input) {
    if (e.Accept) {
      input->setTextValue(e.Value);
      input->accept();
    } else {
      input->reject();
    }
  } else if (file) {
    if (e.Accept) {
      // As the user types the name into the dialog's file name box.
      if (auto* edit = file->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        edit->setText(e.Value);
      else
        file->selectFile(e.Value);
      // QFileDialog::accept is a protected slot, so it is called by name through the meta-object
      // system.
      QMetaObject::invokeMethod(file, "accept");
    } else {
      file->reject();
    }
  } else if (font) {
    if (e.Accept && e.Value.isEmpty()) {
      font->accept();
    } else if (e.Accept) {
      QFont f(e.Value, int(e.Answer));
      f.setBold(e.Style.Contains(fsBold));
      f.setItalic(e.Style.Contains(fsItalic));
      f.setUnderline(e.Style.Contains(fsUnderline));
      f.setStrikeOut(e.Style.Contains(fsStrikeOut));
      font->setCurrentFont(WithFaceStyleName(f));
      font->accept();
    } else {
      font->reject();
    }
  } else if (color) {
    if (e.Accept) {
      color->setCurrentColor(ColorToQColor(e.ColorValue));
      color->accept();
    } else {
      color->reject();
    }
  }
}

void TTestDriver::WatchdogExpired() {
  // Set before Terminate, because that lets Run() return and RunApplication then reads the flag.
  FWatchdogFired = true;
  Fail(QStringLiteral("The test ran longer than %1 s; the program was ended").arg(FWatchdogSeconds));
  if (Application) Application->Terminate();
  // Boxes and menus close through the loops' termination; close what is left too.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->reject();
  // A popup such as an open menu is not a QDialog, so the loop above does not reach it.
  if (QWidget* p = QApplication::activePopupWidget()) p->close();
}

// ---- timing ------------------------------------------------------------------------------------------------------
void TTestDriver::Later(int Ms, std::function<void()> Action) {
  // The driver and whatever Action captures must still exist when the timer fires.
  QTimer::singleShot(Ms, [this, Action = std::move(Action)] {
    // Qt does not support exceptions passing through its event loop, so both families are caught
    // here and recorded as failures.
    try {
      Action();
    } catch (const Exception& E) {
      Fail(QStringLiteral("Exception in a scheduled action: ") + E.Message());
    } catch (const std::exception& E) {
      Fail(QStringLiteral("Exception in a scheduled action: ") + QString::fromLocal8Bit(E.what()));
    }
  });
}

void TTestDriver::WhileModal(std::function<void()> Action) {
  // Shared with the listener: fired stops a second run if another modal loop starts before the
  // listener is removed, and id is known only after AddModalListener has returned.
  auto fired = std::make_shared<bool>(false);
  auto id = std::make_shared<int>(0);
  *id = Application->AddModalListener([this, Action = std::move(Action), fired, id](QWidget*) {
    if (*fired) return;
    *fired = true;
    // Dropping the count lets the constructor's listener schedule immediate polls again for later
    // boxes.
    --FWhileModalPending;
    const int myId = *id;
    // Removal waits for the event loop because the listener is still being called at this point.
    // The id is copied, so the timer does not depend on the closure that is about to be removed.
    QTimer::singleShot(0, [myId] { Application->RemoveModalListener(myId); });
    Later(0, Action);
  });
  FModalListeners.push_back(*id);
  ++FWhileModalPending;
}

void TTestDriver::ProcessEvents(int Ms) {
  QElapsedTimer t;
  t.start();
  // With Ms 0 the body runs once without waiting, and the pass after the loop handles what that
  // one posted.
  do {
    Pump();
    if (Ms > 0 && t.elapsed() < Ms) {
      // The timer makes the waiting call return by the deadline even if nothing else happens: with
      // Ms 50 and 30 ms gone it fires after 20. At least 1 is used because the clock may advance
      // between the test and this line.
      QTimer wake;
      wake.setSingleShot(true);
      wake.start(std::max<int>(1, int(Ms - t.elapsed())));
      if (auto* d = QAbstractEventDispatcher::instance()) d->processEvents(QEventLoop::WaitForMoreEvents);
    }
  } while (t.elapsed() < Ms);
  Pump();
}

bool TTestDriver::WaitFor(const std::function<bool()>& Cond, int TimeoutMs) {
  QElapsedTimer t;
  t.start();
  // Cond is tested before the time, so a condition that already holds returns true without
  // handling events. The 10 ms timer has it tested again even when no other event arrives.
  while (!Cond()) {
    if (t.elapsed() > TimeoutMs) return false;
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(10);
    if (auto* d = QAbstractEventDispatcher::instance()) d->processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}

bool TTestDriver::RunApplication(int TimeoutSeconds) {
  // Restarting the running timer replaces the driver's general limit with this call's. After the
  // run the general limit starts again in full, so time spent here does not count against the rest
  // of the test.
  FWatchdog->start(TimeoutSeconds * 1000);
  // Cleared so that an earlier expiry does not make this run look as if it had been ended.
  FWatchdogFired = false;
  Application->Run();
  FWatchdog->start(FWatchdogSeconds * 1000);
  return !FWatchdogFired;
}

void TTestDriver::ResetApplication() {
  if (Application) Application->Reset();
}

bool TTestDriver::SavePng(TWinControl* Control, const String& FileName) {
  if (!Control) return false;
  Control->HandleNeeded();
  // Lets pending layout and resize events settle before the picture is taken.
  Pump();
  // grab() renders the widget itself, so the window need not be on screen. An empty picture or a
  // failed save gives false without a recorded failure.
  const QPixmap pm = Control->Widget()->grab();
  return !pm.isNull() && pm.save(FileName, "PNG");
}

QStringList TTestDriver::TakeUnmetExpectations() {
  QStringList left;
  for (const auto& e : FExpectations) left << (e.Caption + QStringLiteral(": ") + e.Text);
  // After this the destructor has nothing left to report for these; the caller takes over that
  // duty.
  FExpectations.clear();
  return left;
}
