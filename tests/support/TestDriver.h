// The GUI test driver: drives the program's real windows in-process (QT_QPA_PLATFORM=offscreen) through the
// same input path as the user's (the framework's key and mouse pipelines), answers message boxes and
// dialogs from a list of expectations, and keeps modal loops from hanging a test (a watchdog ends the
// program's run and reports a failure).
//
//   TTestDriver d;
//   d.OnFailure = [](const String& M) { ADD_FAILURE() << M.toStdString(); };
//   d.ExpectMessageBox("Удалить строку?", "Удаление", IDYES);
//   d.WhileModal([&] { d.Click(d.Find<TControl>(Form5, "Button1")); });
//   d.ChooseMenu(Form1, "Справочники|Персонал");
//
// An expectation's text or caption "" matches any; Answer 0 leaves the box open (for a test that ends the
// program while it shows). A box nobody expected is a failure and is closed with its cancel button.
#pragma once

#include <QPointer>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "framework/controls/Controls.h"
#include "framework/controls/Forms.h"

class QTimer;
class QWidget;
class TMenuItem;

class TTestDriver {
 public:
  explicit TTestDriver(int WatchdogSeconds = 60);
  ~TTestDriver();
  TTestDriver(const TTestDriver&) = delete;
  TTestDriver& operator=(const TTestDriver&) = delete;

  // Failures are reported here (a test sets it to ADD_FAILURE) and collected.
  std::function<void(const String& Message)> OnFailure;
  const QStringList& Failures() const { return FFailures; }

  // ---- finding ----
  // A form of Screen->Forms by name or class name.
  TCustomForm* FindForm(const String& NameOrClassName) const;
  template <class T>
  T* FindForm() const;
  // A component by name below Root: "Button1" anywhere in the ownership tree, or a dotted path
  // "Frame1.Button1". nullptr (and a failure) when there is none.
  TComponent* Find(TComponent* Root, const String& Path) const;
  template <class T>
  T* Find(TComponent* Root, const String& Path) const {
    return dynamic_cast<T*>(Find(Root, Path));
  }

  // ---- reading ----
  String CaptionOf(TControl* Control) const;
  String TextOf(TControl* Control) const;
  // Enabled with all its parents.
  bool IsEnabled(TControl* Control) const;
  // Visible with all its parents up to a shown form.
  bool IsShowing(TControl* Control) const;

  // ---- mouse and keyboard, through the framework's input path ----
  void Click(TControl* Control, TMouseButton Button = mbLeft, TShiftState Shift = TShiftState());
  void ClickAt(TControl* Control, const TPoint& ClientPos, TMouseButton Button = mbLeft,
               TShiftState Shift = TShiftState());
  void DblClick(TControl* Control);
  void DblClickAt(TControl* Control, const TPoint& ClientPos);
  void MouseDown(TControl* Control, const TPoint& ClientPos, TMouseButton Button = mbLeft,
                 TShiftState Shift = TShiftState());
  void MouseMove(TControl* Control, const TPoint& ClientPos, TShiftState Shift = TShiftState());
  void MouseUp(TControl* Control, const TPoint& ClientPos, TMouseButton Button = mbLeft,
               TShiftState Shift = TShiftState());
  void Wheel(TControl* Control, Integer Delta, TShiftState Shift = TShiftState());
  // The pointer as the window system moves it: the event goes to the top-level window Window (the one under the
  // pointer at ScreenPos) and takes the toolkit's whole path from there (enter and leave, the implicit grab of a
  // pressed window, pop-up windows), as on a real display.
  void SystemPress(TWinControl* Window, const TPoint& ScreenPos, TMouseButton Button = mbLeft);
  void SystemMove(TWinControl* Window, const TPoint& ScreenPos);
  void SystemRelease(TWinControl* Window, const TPoint& ScreenPos, TMouseButton Button = mbLeft);
  // A key to the focused window (or to Target's window).
  void KeyClick(Word VK, TShiftState Shift = TShiftState());
  void KeyClick(TWinControl* Target, Word VK, TShiftState Shift = TShiftState());
  // Characters typed into the focused window (or into Target's window).
  void Type(const String& Text);
  void Type(TWinControl* Target, const String& Text);
  // Characters typed on the keyboard, each with the key, the key number (as the X keyboard numbers it) and the
  // Shift the window system sends for it: on the Russian layout what it has (letters, Ё, and with Shift "№;%:?*(),/
  // on the digits and the keys beside the right Shift), on the US layout the Latin letters and the rest.
  void TypeKeys(const String& Text);
  void TypeKeys(TWinControl* Target, const String& Text);
  void Focus(TWinControl* Control);

  // ---- menus and lists ----
  // Chooses a main-menu item by its caption path ("Справочники|Персонал"; accelerators ignored).
  void ChooseMenu(TCustomForm* Form, const String& Path);
  // Chooses an item of the popup menu that is open now.
  void ChoosePopupItem(const String& Path);
  // Chooses the entry of a list or combo box with this text, as a click on it would (in a lookup of the grid
  // library, as the arrow keys would).
  void ChooseItem(TWinControl* Control, const String& Text);

  // ---- message boxes and dialogs ----
  void ExpectMessageBox(const String& Text, const String& Caption, Integer Answer);
  // An input box (InputQuery/InputBox): enters Value and accepts it, or cancels.
  void ExpectInput(const String& Caption, const String& Value, bool Accept = true);
  // An open or save dialog: chooses FileName, or cancels for "".
  void ExpectFileDialog(const String& FileName);
  // A font dialog: chooses the font Name of Size points (and the styles), or cancels; Name "" accepts the font
  // the dialog opened with.
  void ExpectFontDialog(const String& Name, Integer Size, TFontStyles Style = TFontStyles(), bool Accept = true);
  // A colour dialog: chooses Color, or cancels.
  void ExpectColorDialog(TColor Color, bool Accept = true);
  bool AllExpectationsMet() const { return FExpectations.empty(); }
  // The expectations not met so far ("caption: text" each), forgotten: a test that checks them itself (one case of
  // many) reports them and goes on with the next case on a clean list.
  QStringList TakeUnmetExpectations();
  // The boxes seen so far: "caption: text" (a file dialog's text: its name filters, separated by "|").
  const QStringList& SeenBoxes() const { return FSeen; }
  // The details under each box seen, in the same order ("" for a box without them).
  const QStringList& SeenBoxDetails() const { return FSeenDetails; }

  // ---- timing ----
  // Runs Action once from the message loop after Ms milliseconds.
  void Later(int Ms, std::function<void()> Action);
  // Runs Action once, inside the next modal loop that starts (a modal form, a box, a popup menu).
  void WhileModal(std::function<void()> Action);
  // Handles events for Ms milliseconds (at least once).
  void ProcessEvents(int Ms = 0);
  // Handles events until Cond holds; false after TimeoutMs.
  bool WaitFor(const std::function<bool()>& Cond, int TimeoutMs = 5000);
  // Application->Run() until the program terminates; false when the watchdog had to end it.
  bool RunApplication(int TimeoutSeconds = 30);
  // Makes the application runnable again (clears Terminated and MainForm).
  void ResetApplication();

  // ---- pictures ----
  // A PNG of the control's window (a form: its client area and menu bar).
  bool SavePng(TWinControl* Control, const String& FileName);

 private:
  struct TExpectation {
    enum Kind { Box, Input, File, Font, Color } What = Box;
    String Text;
    String Caption;
    Integer Answer = 0;
    TFontStyles Style;
    TColor ColorValue = clBlack;
    String Value;
    bool Accept = true;
  };
  void Fail(const String& Message);
  void Poll();
  void HandleBox(QWidget* Box);
  void WatchdogExpired();
  QWidget* TargetWidget(TControl* Control, TPoint& Local) const;
  void SendMouse(int Type, TControl* Control, const TPoint& ClientPos, TMouseButton Button, TShiftState Shift);
  void SendSystemMouse(int Type, TWinControl* Window, const TPoint& ScreenPos, TMouseButton Button);
  void SendKey(QWidget* Target, Word VK, TShiftState Shift, const String& Text);
  TMenuItem* FindMenuPath(TMenuItem* Root, const String& Path);

  QStringList FFailures;
  QStringList FSeen;
  QStringList FSeenDetails;
  std::deque<TExpectation> FExpectations;
  std::vector<QPointer<QWidget>> FHandled;
  QPointer<QWidget> FPressed;
  std::unique_ptr<QTimer> FPoller;
  std::unique_ptr<QTimer> FWatchdog;
  std::vector<int> FModalListeners;
  int FWhileModalPending = 0;  // WhileModal actions not yet fired
  int FWatchdogSeconds;
  bool FWatchdogFired = false;
};

template <class T>
T* TTestDriver::FindForm() const {
  for (Integer i = 0; Screen && i < Screen->CustomFormCount(); ++i)
    if (auto* f = dynamic_cast<T*>(Screen->CustomForms(i))) return f;
  return nullptr;
}
