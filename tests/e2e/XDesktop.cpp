/*
 * Runs a private X desktop for the tests: starts a virtual server and a window manager, reads
 * their state through Xlib and feeds input through XTest. Start must have succeeded first, because
 * the other calls share the connection it opens. Window queries go from properties on the root
 * window through Windows() to Find, Front and Active. Clicks and keys are sent, synchronised with
 * the server, and then held until the active window's picture stops changing. Waiting of every
 * kind goes through WaitFor, which polls and keeps Qt's events running.
 */
#include "tests/e2e/XDesktop.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

// The X headers last: their macros (None, Bool, Status, ...) would clash with Qt's names.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace E2E {

namespace {
Display* Dpy(void* P) { return static_cast<Display*>(P); }

// X errors of windows that went away while we looked at them are no failures of ours.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// A property of 32-bit items (windows, cardinals) of a window.
std::vector<unsigned long> WindowList(Display* D, Window W, const char* Name) {
  std::vector<unsigned long> out;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // A missing property also returns Success, but with format 0, so the format check turns it into
  // an empty list. The length counts 32-bit units, so at most 4096 items are read.
  if (XGetWindowProperty(D, W, XInternAtom(D, Name, False), 0, 4096, False, AnyPropertyType, &type, &format, &count,
                         &after, &data) == Success &&
      data && format == 32) {
    // Xlib hands out format-32 items as an array of longs, even where a long has 64 bits; reading
    // them through a 32-bit type would give wrong items.
    const auto* items = reinterpret_cast<unsigned long*>(data);
    out.assign(items, items + count);
  }
  if (data) XFree(data);
  return out;
}
}  // namespace

TDesktop::TDesktop() = default;

// The connection closes first, while the server still runs: Xlib ends the whole process when it
// loses a server it is talking to. The manager goes before the server it depends on. Each gets 5
// seconds to end by itself before it is killed.
TDesktop::~TDesktop() {
  if (FDisplay) XCloseDisplay(Dpy(FDisplay));
  for (QProcess* p : {&FManager, &FServer}) {
    if (p->state() == QProcess::NotRunning) continue;
    p->terminate();
    if (!p->waitForFinished(5000)) {
      p->kill();
      p->waitForFinished(5000);
    }
  }
}

// Works in stages, each needing the one before: server, display number, connection, XTest, window
// manager. On false, whatever already runs stays up until the destructor ends it.
bool TDesktop::Start(QString* Error) {
  if (!FDir.isValid()) {
    *Error = QStringLiteral("no temporary folder");
    return false;
  }
  // The server picks a free display itself and writes its number to the file on descriptor 3.
  const QString numberFile = FDir.filePath(QStringLiteral("display"));
  FServer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  FServer.setStandardOutputFile(QProcess::nullDevice());
  // The shell is there for the redirection of descriptor 3. With exec, Xvfb takes over the shell's
  // process, so terminate() in the destructor reaches the server itself.
  FServer.start(
      QStringLiteral("bash"),
      {QStringLiteral("-c"),
       QStringLiteral("exec Xvfb -displayfd 3 -screen 0 1400x1000x24 -nolisten tcp -noreset 3>'%1'").arg(numberFile)});
  if (!FServer.waitForStarted(10000)) {
    *Error = QStringLiteral("Xvfb does not start");
    return false;
  }
  QString number;
  WaitFor(
      [&] {
        QFile f(numberFile);
        if (f.open(QIODevice::ReadOnly)) number = QString::fromLatin1(f.readAll());
        // The closing newline shows that the number is complete: "1" might be the start of "12\n".
        // A server that has died ends the wait early.
        return number.endsWith(u'\n') || FServer.state() == QProcess::NotRunning;
      },
      20000);
  number = number.trimmed();
  if (number.isEmpty()) {
    *Error = QStringLiteral("Xvfb told no display");
    return false;
  }
  FDisplayName = u':' + number;
  // The handler holds for the whole process. Xlib's default one exits on any X error, such as
  // asking about a window that has just closed, so this must be set before windows are queried.
  XSetErrorHandler(IgnoreXError);
  FDisplay = XOpenDisplay(FDisplayName.toLatin1().constData());
  if (!FDisplay) {
    *Error = QStringLiteral("cannot open display ") + FDisplayName;
    return false;
  }
  int event = 0, error = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(Dpy(FDisplay), &event, &error, &major, &minor)) {
    *Error = QStringLiteral("the X server has no XTest");
    return false;
  }

  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), FDisplayName);
  // With its home and configuration folder inside the temporary one, openbox does not pick up the
  // settings of the user who runs the tests.
  env.insert(QStringLiteral("HOME"), FDir.path());
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), FDir.filePath(QStringLiteral("config")));
  FManager.setProcessEnvironment(env);
  FManager.setStandardOutputFile(QProcess::nullDevice());
  FManager.setStandardErrorFile(QProcess::nullDevice());
  FManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
  // The window manager is up once it has announced itself on the root window.
  Display* d = Dpy(FDisplay);
  if (!WaitFor([&] { return !WindowList(d, DefaultRootWindow(d), "_NET_SUPPORTING_WM_CHECK").empty(); }, 20000)) {
    *Error = QStringLiteral("openbox does not start");
    return false;
  }
  return true;
}

// Returns once the server has processed every request sent so far; False keeps the queued events.
// It says nothing about whether the program has reacted, which is what Settle is for.
void TDesktop::Sync() { XSync(Dpy(FDisplay), False); }

void TDesktop::Settle() {
  // The program shows what it made of the input: once its window stays the same over a short while, what came
  // before has been handled. Its caret blinks far slower than that.
  const TWindow active = Active();
  if (!active.Valid()) return;
  QImage last = Grab(active.Client);
  int same = 0;
  WaitFor(
      [&] {
        QThread::msleep(50);
        QImage now = Grab(active.Client);
        // Three equal pictures in a row are needed. If the pictures are A, B, B, B, the count goes
        // 0, 1, 2 and the wait ends. After 3 seconds Settle returns anyway, without telling the
        // caller.
        same = now == last ? same + 1 : 0;
        last = std::move(now);
        return same >= 2;
      },
      3000);
}

// The condition is tested before the deadline, so it runs at least once, even with a timeout of 0,
// and once more after the last sleep. A slow condition can overrun the timeout, as it is not
// interrupted.
bool TDesktop::WaitFor(const std::function<bool()>& Condition, int TimeoutMs) {
  QDeadlineTimer deadline(TimeoutMs);
  while (!Condition()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(30);
  }
  return true;
}

QString TDesktop::TitleOf(unsigned long Id) {
  Display* d = Dpy(FDisplay);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  QString title;
  if (XGetWindowProperty(d, Id, XInternAtom(d, "_NET_WM_NAME", False), 0, 1024, False,
                         XInternAtom(d, "UTF8_STRING", False), &type, &format, &count, &after, &data) == Success &&
      data && count > 0)
    title = QString::fromUtf8(reinterpret_cast<const char*>(data), int(count));
  if (data) XFree(data);
  // Windows without a UTF-8 title fall back to the older WM_NAME property.
  if (title.isEmpty()) {
    char* name = nullptr;
    if (XFetchName(d, Id, &name) && name) {
      title = QString::fromLocal8Bit(name);
      XFree(name);
    }
  }
  return title;
}

std::vector<TWindow> TDesktop::Windows() {
  std::vector<TWindow> out;
  if (!FDisplay) return out;
  Display* d = Dpy(FDisplay);
  const Window root = DefaultRootWindow(d);
  for (unsigned long id : WindowList(d, root, "_NET_CLIENT_LIST_STACKING")) {
    XWindowAttributes a;
    // A window may close between the listing and this query; it then fails here and is skipped.
    // Minimised windows are not viewable and are left out too.
    if (!XGetWindowAttributes(d, id, &a) || a.map_state != IsViewable) continue;
    int x = 0, y = 0;
    Window child = 0;
    // The attributes give a position relative to the parent, which may be the manager's frame.
    // Translating the window's own corner (0, 0) to the root gives screen coordinates.
    if (!XTranslateCoordinates(d, id, root, 0, 0, &x, &y, &child)) continue;
    const std::vector<unsigned long> pid = WindowList(d, id, "_NET_WM_PID");
    out.push_back({id, TitleOf(id), QRect(x, y, a.width, a.height), pid.empty() ? 0 : qint64(pid[0])});
  }
  return out;
}

// The comparison is case-sensitive. "Doc*" matches "Doc 1" and "Doc"; a lone "*" matches every
// title.
bool TDesktop::TitleMatches(const QString& Title, const QString& Pattern) {
  return Pattern.endsWith(u'*') ? Title.startsWith(Pattern.chopped(1)) : Title == Pattern;
}

TWindow TDesktop::Find(const QString& Title, qint64 Pid) {
  const std::vector<TWindow> all = Windows();
  for (auto it = all.rbegin(); it != all.rend(); ++it)
    if (TitleMatches(it->Title, Title) && (!Pid || it->Pid == Pid)) return *it;
  return {};
}

// A Pid of 0 is no wildcard here, unlike in Find: it picks the topmost window that names no
// process.
TWindow TDesktop::Front(qint64 Pid) {
  const std::vector<TWindow> all = Windows();
  for (auto it = all.rbegin(); it != all.rend(); ++it)
    if (it->Pid == Pid) return *it;
  return {};
}

TWindow TDesktop::Active() {
  Display* d = Dpy(FDisplay);
  const std::vector<unsigned long> active = WindowList(d, DefaultRootWindow(d), "_NET_ACTIVE_WINDOW");
  // The property can be present and hold 0, which means that no window has the focus.
  if (active.empty() || !active[0]) return {};
  for (const TWindow& w : Windows())
    if (w.Id == active[0]) return w;
  return {};
}

TWindow TDesktop::WaitActive(const QString& Title, int TimeoutMs, qint64 Pid) {
  TWindow found;
  const auto wanted = [&] { return found.Valid() && TitleMatches(found.Title, Title) && (!Pid || found.Pid == Pid); };
  WaitFor(
      [&] {
        found = Active();
        return wanted();
      },
      TimeoutMs);
  // Checked again because after a timeout found still holds the last active window, which may be
  // another one.
  return wanted() ? found : TWindow();
}

bool TDesktop::Activate(const TWindow& Window, int TimeoutMs) {
  Display* d = Dpy(FDisplay);
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = Window.Id;
  e.xclient.message_type = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
  e.xclient.format = 32;
  // Asked as a pager asks (source 2): the user's own choice, which the window manager does not hold back as it
  // holds back a program that would take the focus from another.
  e.xclient.data.l[0] = 2;
  e.xclient.data.l[1] = CurrentTime;
  // The event goes to the root window with these masks because that is where a window manager
  // listens for requests; the target is only named inside it.
  XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  Sync();
  if (!WaitFor([&] { return Active().Id == Window.Id; }, TimeoutMs)) return false;
  Settle();
  return true;
}

// Find sees only viewable windows, so a minimised window counts as gone.
bool TDesktop::WaitGone(const QString& Title, int TimeoutMs) {
  return WaitFor([&] { return !Find(Title).Valid(); }, TimeoutMs);
}

bool TDesktop::PopupShown() { return !PopupRect().isEmpty(); }

QRect TDesktop::PopupRect() {
  Display* d = Dpy(FDisplay);
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  QRect found;
  if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) {
    for (unsigned int i = 0; i < count; ++i) {
      XWindowAttributes a;
      // Override-redirect marks windows that bypass the manager, so a tooltip counts as well as a
      // menu. Both sides must exceed 8 pixels, and the larger area wins: 200x300 (60000) replaces
      // 150x100 (15000).
      if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable && a.override_redirect && a.width > 8 &&
          a.height > 8 && a.width * a.height > found.width() * found.height())
        found = QRect(a.x, a.y, a.width, a.height);
    }
  }
  if (children) XFree(children);
  return found;
}

bool TDesktop::WaitPopup(bool Shown, int TimeoutMs) {
  return WaitFor([&] { return PopupShown() == Shown; }, TimeoutMs);
}

// Unlike Click and Key, this does not settle, so the program may still be reacting to the move
// when it returns.
void TDesktop::MoveTo(const QPoint& P) {
  XTestFakeMotionEvent(Dpy(FDisplay), -1, P.x(), P.y(), CurrentTime);
  Sync();
}

void TDesktop::Click(const QPoint& P, int Button) {
  MoveTo(P);
  // XTest presses at the pointer's current place, hence the move first. The last argument is a
  // delay in milliseconds; CurrentTime is 0, so there is none.
  XTestFakeButtonEvent(Dpy(FDisplay), unsigned(Button), True, CurrentTime);
  XTestFakeButtonEvent(Dpy(FDisplay), unsigned(Button), False, CurrentTime);
  Sync();
  Settle();
}

void TDesktop::DoubleClick(const QPoint& P) {
  MoveTo(P);
  // Both clicks go out without settling in between, since the pause could make the program see two
  // single clicks.
  for (int i = 0; i < 2; ++i) {
    XTestFakeButtonEvent(Dpy(FDisplay), 1, True, CurrentTime);
    XTestFakeButtonEvent(Dpy(FDisplay), 1, False, CurrentTime);
  }
  Sync();
  Settle();
}

// Tries the keys assigned earlier, then the keyboard's own map, then a spare key. Returns 0 when
// no spare is left; Shift tells the caller whether the symbol sits on the shifted level.
unsigned int TDesktop::KeyCodeFor(unsigned long Sym, bool* Shift) {
  Display* d = Dpy(FDisplay);
  *Shift = false;
  if (auto it = FExtraKeys.find(Sym); it != FExtraKeys.end()) return it->second;
  const KeyCode code = XKeysymToKeycode(d, Sym);
  if (code) {
    // For "A" the key's plain level holds "a" and its second level "A", so Shift is set; for "a"
    // the first level already matches.
    if (XkbKeycodeToKeysym(d, code, 0, 0) != Sym) *Shift = XkbKeycodeToKeysym(d, code, 0, 1) == Sym;
    return code;
  }
  // A key code without symbols gets this one, on both levels; it keeps it for the rest of the session, so that
  // keys still on their way are read with the map they were typed with.
  int low = 0, high = 0, perCode = 0;
  XDisplayKeycodes(d, &low, &high);
  KeySym* map = XGetKeyboardMapping(d, KeyCode(low), high - low + 1, &perCode);
  unsigned int spare = 0;
  for (int c = high; c >= low && !spare; --c) {
    bool empty = true;
    // The map is one row of perCode symbols for each key code. With low 8 and perCode 7, the row
    // of code 255 starts at 247 * 7 = 1729. A key is spare only if its whole row is empty.
    for (int i = 0; i < perCode; ++i) empty = empty && map[(c - low) * perCode + i] == NoSymbol;
    if (empty) spare = unsigned(c);
  }
  XFree(map);
  if (!spare) return 0;
  KeySym both[2] = {Sym, Sym};
  XChangeKeyboardMapping(d, int(spare), 2, both, 1);
  Sync();
  FExtraKeys[Sym] = spare;
  return spare;
}

void TDesktop::Key(unsigned long Sym, std::initializer_list<unsigned long> Modifiers) {
  Display* d = Dpy(FDisplay);
  std::vector<KeyCode> held;
  for (unsigned long m : Modifiers) held.push_back(XKeysymToKeycode(d, m));
  bool shift = false;
  const unsigned int code = KeyCodeFor(Sym, &shift);
  if (!code) {
    // A key the keyboard cannot make is a test that cannot type what it says, not a key typed.
    ADD_FAILURE() << "no key code for the key symbol 0x" << std::hex << Sym;
    return;
  }
  if (shift) held.push_back(XKeysymToKeycode(d, XK_Shift_L));
  // Nothing is pressed until the key code is known, so the early return above leaves no modifier
  // down. Releases run in reverse order; a modifier left held would change every later key.
  for (KeyCode m : held) XTestFakeKeyEvent(d, m, True, CurrentTime);
  XTestFakeKeyEvent(d, code, True, CurrentTime);
  XTestFakeKeyEvent(d, code, False, CurrentTime);
  for (auto it = held.rbegin(); it != held.rend(); ++it) XTestFakeKeyEvent(d, *it, False, CurrentTime);
  Sync();
  Settle();
}

void TDesktop::Type(const QString& Text) {
  // UCS-4 makes one symbol of a character that takes two UTF-16 units. U+0416, for example,
  // becomes key symbol 0x01000416. Each character goes through Key and so settles before the next.
  for (const char32_t c : Text.toUcs4()) {
    unsigned long sym = 0;
    if (c >= 0x20 && c <= 0x7e)
      sym = c;  // Latin-1 key symbols are the characters' own codes
    else if (c == u'\n')
      sym = XK_Return;
    else
      sym = 0x01000000UL | c;  // the key symbol of any Unicode character
    Key(sym);
  }
}

QString TDesktop::Clipboard(int TimeoutMs) {
  Display* d = Dpy(FDisplay);
  // The selection's owner delivers the text as a property on a window of the asker, so a tiny one,
  // never shown, is made for each request.
  const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  const Atom property = XInternAtom(d, "KEZ_E2E_CLIPBOARD", False);
  XConvertSelection(d, XInternAtom(d, "CLIPBOARD", False), XInternAtom(d, "UTF8_STRING", False), property, w,
                    CurrentTime);
  XFlush(d);
  QString text;
  bool answered = false;
  WaitFor(
      [&] {
        XEvent e;
        while (XCheckTypedWindowEvent(d, w, SelectionNotify, &e)) {
          answered = true;
          // No property means that there is no owner or that it cannot give UTF-8. This still
          // counts as an answer, so the wait ends with an empty text instead of running to the
          // timeout.
          if (e.xselection.property == None) continue;
          Atom type = 0;
          int format = 0;
          unsigned long count = 0, after = 0;
          unsigned char* data = nullptr;
          if (XGetWindowProperty(d, w, property, 0, 1 << 20, True, AnyPropertyType, &type, &format, &count, &after,
                                 &data) == Success &&
              data && format == 8)
            text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(count));
          if (data) XFree(data);
        }
        return answered;
      },
      TimeoutMs);
  XDestroyWindow(d, w);
  XFlush(d);
  return text;
}

QImage TDesktop::Grab(const QRect& Part) {
  Display* d = Dpy(FDisplay);
  const Window root = DefaultRootWindow(d);
  XWindowAttributes a;
  XGetWindowAttributes(d, root, &a);
  // The server refuses an area that reaches off the screen, so it is clipped. A window at x 1300,
  // 200 wide, on a screen of 1400 gives a picture 100 wide. Windows lying above the area are in
  // the picture too.
  const QRect part = Part.isNull() ? QRect(0, 0, a.width, a.height) : Part.intersected(QRect(0, 0, a.width, a.height));
  if (part.isEmpty()) return {};
  XImage* img =
      XGetImage(d, root, part.x(), part.y(), unsigned(part.width()), unsigned(part.height()), AllPlanes, ZPixmap);
  if (!img) return {};
  QImage out(part.width(), part.height(), QImage::Format_RGB32);
  for (int y = 0; y < part.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < part.width(); ++x) {
      const unsigned long p = XGetPixel(img, x, y);
      // The shifts fit the 24-bit screen that Start asks for, with red in the top byte: 0x336699
      // gives 0x33, 0x66 and 0x99.
      line[x] = qRgb(int((p & img->red_mask) >> 16), int((p & img->green_mask) >> 8), int(p & img->blue_mask));
    }
  }
  XDestroyImage(img);
  return out;
}

bool TDesktop::SavePng(const TWindow& Window, const QString& Path) {
  // An invalid window gives a null rectangle, for which Grab takes the whole screen.
  const QImage part = Grab(Window.Valid() ? Window.Client : QRect());
  return !part.isNull() && part.save(Path, "PNG");
}

bool TDesktop::WaitDrawn(const TWindow& Window, int TimeoutMs) {
  return WaitFor(
      [&] {
        const QImage img = Grab(Window.Client);
        if (img.isNull()) return false;
        qsizetype black = 0;
        for (int y = 0; y < img.height(); y += 4) {
          const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
          for (int x = 0; x < img.width(); x += 4) black += (line[x] & 0xffffff) == 0;
        }
        // Rounded up to match the loops, which take every fourth pixel: a height of 10 visits rows
        // 0, 4 and 8, and (10 + 3) / 4 is 3.
        const qsizetype all = qsizetype((img.height() + 3) / 4) * ((img.width() + 3) / 4);
        // Drawn means that less than a quarter of the samples are black. Of 625 samples, 156 black
        // ones pass and 157 do not, so a window that is mostly black by design runs into the
        // timeout.
        return black * 4 < all;
      },
      TimeoutMs);
}

}  // namespace E2E
