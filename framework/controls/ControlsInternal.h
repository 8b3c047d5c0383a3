// Internals of the windowing layer shared by Controls*.cpp, Forms*.cpp, Messages.cpp, Menus.cpp and
// Dialogs.cpp: the window registry, the Qt event bridge, native event delivery and paint sessions.
#pragma once

#include <QCursor>
#include <QEvent>
#include <QFont>
#include <QHash>
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>

#include "framework/controls/Controls.h"
#include "framework/controls/Messages.h"

class QTimer;
class QKeyEvent;
class QTouchEvent;

struct TCursorHandle {
  QCursor Cursor;
};

namespace controls_detail {

// Everything the framework knows about a window handle.
struct TWindowData {
  QWidget* Widget = nullptr;
  TWinControl* Control = nullptr;  // the control of the window (nullptr for other windows)
  TWndMethod Method;               // AllocateHWnd windows
  bool Hidden = false;             // AllocateHWnd / application window: never shown
  LONG Id = 0;
  LONG UserData = 0;
  std::map<UINT_PTR, QTimer*> Timers;
  QRegion PendingUpdate;  // invalidated and not yet painted (client coordinates of the widget)
};

// ---- registry ----
TWindowData* FindWindowData(HWND Wnd);
TWindowData& RegisterWindow(QWidget* Widget, TWinControl* Control);
void UnregisterWindow(QWidget* Widget);
// Takes the caret away when Wnd has it (its window is going).
void ForgetCaret(HWND Wnd);
// Any thread: whether the handle names a window now.
bool IsValidWindow(HWND Wnd);
// The hidden window of the application (created on first use).
QWidget* ApplicationWidget();
// Widgets inside a control's window that belong to the window frame (menu bar, scroll bars): input on
// them is not the control's.
void MarkForeign(QWidget* Widget);
bool IsForeign(const QWidget* Widget);
// The nearest registered window at or above a widget (stops at foreign widgets).
QWidget* HandleWidgetOf(QWidget* Widget);
// Brings a widget to the front of its siblings (top-level windows only where the platform can).
void RaiseWindow(QWidget* Widget);
// Deletes a widget now, or later when events are being handled (it may be in the middle of one).
void DisposeWidget(QWidget* Widget);

// ---- the event bridge ----
// The application-wide event filter that turns Qt events into messages.
class TBridge : public QObject {
 public:
  static TBridge* Instance();
  static void Ensure();
  bool eventFilter(QObject* Object, QEvent* Event) override;

  // Runs a message of a Qt event through the control, with exceptions shown by the application.
  static void MainWndProc(TControl* Control, TMessage& Message);
  // The key, mouse and paint pipelines.
  bool HandleKey(QWidget* Receiver, QKeyEvent* Event);
  bool HandleMouse(QWidget* Receiver, QMouseEvent* Event);
  bool HandleWheel(QWidget* Receiver, QWheelEvent* Event);
  bool HandleTouch(QWidget* Receiver, QTouchEvent* Event);
  bool HandleContextMenu(QWidget* Receiver, QContextMenuEvent* Event);
  bool HandlePaint(QWidget* Widget, TWinControl* Control, QPaintEvent* Event);
  bool HandleGeometry(QWidget* Widget, TWinControl* Control, QEvent* Event);
  void FocusChanged(QWidget* Old, QWidget* Now);
  void UpdateMouseControl(TControl* Control);
  TControl* MouseControl() const { return FMouseControl; }
  void ForgetControl(TControl* Control);

 private:
  TBridge();
  TControl* FMouseControl = nullptr;
};

// A Qt event being turned into messages: DefaultHandler of the matching message delivers it to the
// native widget.
struct TNativeEvent {
  QObject* Receiver = nullptr;
  QEvent* Event = nullptr;
  HWND Wnd = nullptr;
  Cardinal Msg = 0;
  bool Delivered = false;
  bool Requested = false;
  // Keys: the character WM_CHAR's default should type (0: none).
  Word Char = 0;
  bool CharChanged = false;
  TNativeEvent* Outer = nullptr;
};
class TNativeScope {
 public:
  TNativeScope(QObject* Receiver, QEvent* Event, HWND Wnd, Cardinal Msg);
  ~TNativeScope();
  TNativeEvent& Ctx() { return FCtx; }

 private:
  TNativeEvent FCtx;
};
TNativeEvent* CurrentNative();
// Delivers the event to its widget past the framework (its own filters and Qt's propagation included).
void DeliverNative(TNativeEvent& Ctx);
void DeliverNativeEvent(QObject* Receiver, QEvent* Event);
// Depth of event handling through the bridge (windows are not deleted while > 0).
int HandlingDepth();

// ---- painting ----
// The paint in progress on a window: its canvas (client coordinates, clipped to the update region).
struct TPaintSession {
  QWidget* Widget = nullptr;
  TWinControl* Control = nullptr;
  TCanvas* Canvas = nullptr;
  TRect UpdateRect;  // client coordinates
  TPaintSession* Outer = nullptr;
  void* Data = nullptr;  // the bridge's painter and canvas
};
TPaintSession* CurrentPaint(HWND Wnd);
// Binds Own (a control's canvas) to paint through DC's painter with DC's origin and clip.
void BindCanvas(TCanvas* Own, HDC DC);
void UnbindCanvas(TCanvas* Own, HDC DC);

// ---- input state ----
// While held, input events are kept (HoldEvent answers true) and handed back to Qt's queue when the hold
// ends; HoldInput(false) returns the QS_* kinds that were kept.
int HoldInput(bool Hold);
bool HoldEvent(QObject* Receiver, QEvent* Event);
void SetMessageTime(DWORD Time, const TPoint& Pos);
Word QtKeyToVK(int Key, Qt::KeyboardModifiers Mods, const QString& Text);
// The code of the key of a key event: as above, and, for the keys whose code the layout decides, from the key the user
// pressed when the window system names it.
Word QtKeyToVK(const QKeyEvent* E);
int VKToQtKey(Word VK);
void SetKeyDown(Word VK, bool Down);
Qt::KeyboardModifiers CurrentModifiers();
Qt::MouseButtons CurrentButtons();
void SetCurrentModifiers(Qt::KeyboardModifiers Mods);
void SetCurrentButtons(Qt::MouseButtons Buttons);
void SetLastCursorPos(const TPoint& Pos);
Word MouseKeysOf(Qt::MouseButtons Buttons, Qt::KeyboardModifiers Mods);
TShiftState ShiftOf(Qt::KeyboardModifiers Mods, Qt::MouseButtons Buttons);

// ---- capture and cursors ----
void SetCaptureWidget(QWidget* Widget);
QWidget* CaptureWidget();
// The cursor shape for a TCursor index (through Screen->Cursors).
QCursor CursorFor(TCursor Cursor);
// The widget WM_SETCURSOR is being handled for (SetCursor applies to it).
void SetCursorWidget(QWidget* Widget);
QWidget* CursorWidget();

// ---- drag and drop ----
bool DragActive();
void DragMouseMove(const TPoint& ScreenPos);
void DragMouseUp(const TPoint& ScreenPos);
void DragCancel();
void DragInit(TControl* Control, bool Immediate, Integer Threshold, const TPoint& StartPos);
void DragForgetControl(TControl* Control);

// ---- modal state ----
// Widgets of the message loops in progress (forms shown modally, boxes), innermost last.
void PushModalWindow(QWidget* Window);
void PopModalWindow(QWidget* Window);
const std::vector<QPointer<QWidget>>& ModalWindows();

// ---- posted messages ----
// Dispatches one posted message if one waits; true when it did.
bool DispatchOnePosted();
bool QuitPending();
// The exit code the last PostQuitMessage asked for.
Integer QuitCode();
void ClearQuit();

// Frame metrics of top-level windows by border style: left, top (caption), right, bottom.
TRect FrameMetrics(TFormBorderStyle Style, bool HasCaption);

// The message of a mouse-button event (WM_LBUTTONDOWN ...; a double click without DoubleClicks is a
// press); 0 for other events and for the extra buttons.
Cardinal ButtonMessage(QEvent::Type Type, Qt::MouseButton Button, bool DoubleClicks = true);

// The font with the untranslated name of its face style ("Bold Italic") when the family has one: Qt's font
// dialog matches a style by name, and the translated name it derives by itself matches none.
QFont WithFaceStyleName(QFont Font);

}  // namespace controls_detail
