// A desktop of the tests' own: a virtual X server (Xvfb) with a small window manager (openbox), and the user's
// hands on it through the X server's test extension (keys, clicks, pointer moves). Windows are found by their
// titles, the screen is read by grabbing it. Nothing here reaches into the program under test.
#pragma once

#include <QImage>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace E2E {

// A top-level window the window manager manages.
struct TWindow {
  unsigned long Id = 0;
  QString Title;
  QRect Client;    // the client area in screen coordinates (without the frame)
  qint64 Pid = 0;  // the process that made it, as it says (_NET_WM_PID); 0 when it does not
  bool Valid() const { return Id != 0; }
  // A point of the client area, in screen coordinates.
  QPoint At(int X, int Y) const { return Client.topLeft() + QPoint(X, Y); }
};

class TDesktop {
 public:
  TDesktop();
  ~TDesktop();
  TDesktop(const TDesktop&) = delete;
  TDesktop& operator=(const TDesktop&) = delete;

  // Starts the X server and the window manager; false with Error set when either fails.
  bool Start(QString* Error);
  // The display's name for a program's DISPLAY (":N").
  QString DisplayName() const { return FDisplayName; }

  // The managed windows that are on screen, in the window manager's stacking order (bottom first).
  std::vector<TWindow> Windows();
  // Titles are matched whole, or by their beginning when the pattern ends with "*" ("Авторизация*").
  static bool TitleMatches(const QString& Title, const QString& Pattern);
  // The topmost window on screen whose title matches (and, with Pid, that the process Pid made); an invalid window
  // when there is none.
  TWindow Find(const QString& Title, qint64 Pid = 0);
  // The topmost window on screen that the process Pid made; an invalid window when it shows none.
  TWindow Front(qint64 Pid);
  // Waits up to TimeoutMs for a window whose title matches (made by the process Pid, when given) and that has the
  // input focus.
  TWindow WaitActive(const QString& Title, int TimeoutMs = 20000, qint64 Pid = 0);
  // Asks the window manager to raise Window and give it the focus, as a click on its task-bar entry does, and waits
  // up to TimeoutMs until it has it; false when it never gets it.
  bool Activate(const TWindow& Window, int TimeoutMs = 10000);
  // Waits up to TimeoutMs until Window has been drawn (most of its client area is no longer the bare black of a
  // window the program has not painted yet).
  bool WaitDrawn(const TWindow& Window, int TimeoutMs = 20000);
  // Waits up to TimeoutMs until no window's title matches.
  bool WaitGone(const QString& Title, int TimeoutMs = 20000);
  // The window that has the input focus (by the window manager's account).
  TWindow Active();
  // Whether a menu (a window the window manager does not manage: a drop-down) is on screen.
  bool PopupShown();
  // The screen rectangle of the drop-down on screen (the largest when there are several); empty when none is.
  QRect PopupRect();
  bool WaitPopup(bool Shown, int TimeoutMs = 10000);

  // Waits until the active window has settled: its picture stays the same for a moment (up to 3 s), so that the
  // program has handled the input sent so far. Every input below ends with it.
  void Settle();

  // Input.
  void MoveTo(const QPoint& P);
  void Click(const QPoint& P, int Button = 1);
  void DoubleClick(const QPoint& P);
  // A key by its X key symbol (XK_Return, XK_Escape, ...), with modifiers held (their key symbols).
  void Key(unsigned long KeySym, std::initializer_list<unsigned long> Modifiers = {});
  // Types Text (any characters; those the keyboard lacks get a key of their own).
  void Type(const QString& Text);

  // The text on the clipboard (the CLIPBOARD selection, as UTF-8), asked of its owner; empty when there is none or
  // the owner does not answer within TimeoutMs.
  QString Clipboard(int TimeoutMs = 5000);

  // The whole screen, or a part of it.
  QImage Grab(const QRect& Part = QRect());
  // The client area of Window, saved as PNG; false when it cannot be written.
  bool SavePng(const TWindow& Window, const QString& Path);

  // Waits until Condition holds (polling, events of the X server handled), up to TimeoutMs.
  static bool WaitFor(const std::function<bool()>& Condition, int TimeoutMs);

 private:
  unsigned int KeyCodeFor(unsigned long KeySym, bool* Shift);
  QString TitleOf(unsigned long Id);
  void Sync();

  void* FDisplay = nullptr;  // Display*
  QString FDisplayName;
  QTemporaryDir FDir;
  QProcess FServer, FManager;
  std::map<unsigned long, unsigned int> FExtraKeys;  // key symbols given a spare key code
};

}  // namespace E2E
