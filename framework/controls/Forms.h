// Forms, the application object and the screen.
//
// A form class is declared in C++ with its components as public members and its handlers as methods,
// and publishes both so that its text layout (resources/layouts/<ClassName>.dfm) binds them by name:
//
//   class TForm1 : public TForm {
//     DECLARE_CLASS(TForm1, TForm)
//    public:
//     explicit TForm1(TComponent* AOwner) : TForm(AOwner) {}
//     TButton* Button1 = nullptr;
//     void Button1Click(TObject* Sender);
//   };
//   // Form1.cpp
//   IMPLEMENT_CLASS(TForm1, TForm)
//   PUBLISHED_BEGIN(TForm1)
//     PUBLISH_COMPONENT(Button1);
//     PUBLISH_METHOD(Button1Click);
//   PUBLISHED_END
//
// The layout is read in AfterConstruction, right after the most derived constructor has finished (the
// component members exist by then), followed by OnCreate; a constructor body therefore must not use the
// components (put such code into FormCreate / OnCreate or an AfterConstruction override). Forms made
// through a metaclass (Application->CreateForm, the layout reader, CreateInstance) get AfterConstruction
// automatically; create others with NewObject<TForm1>(Owner) (System.h). TForm(AOwner, 0) makes a form
// without a layout (the platform's CreateNew).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "framework/controls/Controls.h"

class TMainMenu;
class TMenuItem;
class TIcon;
class TMonitor;
class QTranslator;

// ---- types ---------------------------------------------------------------------------------------------
enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
ENUM_TYPEINFO(TFormStyle, fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop)
enum TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
ENUM_TYPEINFO(TBorderIcon, biSystemMenu, biMinimize, biMaximize, biHelp)
using TBorderIcons = TSet<TBorderIcon, 8>;
enum TPosition {
  poDesigned,
  poDefault,
  poDefaultPosOnly,
  poDefaultSizeOnly,
  poScreenCenter,
  poDesktopCenter,
  poMainFormCenter,
  poOwnerFormCenter
};
ENUM_TYPEINFO(TPosition, poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter,
              poMainFormCenter, poOwnerFormCenter)
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
ENUM_TYPEINFO(TWindowState, wsNormal, wsMinimized, wsMaximized)
enum TDefaultMonitor { dmDesktop, dmPrimary, dmMainForm, dmActiveForm };
ENUM_TYPEINFO(TDefaultMonitor, dmDesktop, dmPrimary, dmMainForm, dmActiveForm)
enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TFormStateItem { fsCreating, fsVisible, fsShowing, fsModal, fsCreatedMDIChild, fsActivated };
using TFormState = TSet<TFormStateItem, 8>;
enum TScrollBarKind { sbHorizontal, sbVertical };
ENUM_TYPEINFO(TScrollBarKind, sbHorizontal, sbVertical)
enum TMonitorDefaultTo { mdNearest, mdNull, mdPrimary };

using TModalResult = Integer;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = IDOK;
constexpr TModalResult mrCancel = IDCANCEL;
constexpr TModalResult mrAbort = IDABORT;
constexpr TModalResult mrRetry = IDRETRY;
constexpr TModalResult mrIgnore = IDIGNORE;
constexpr TModalResult mrYes = IDYES;
constexpr TModalResult mrNo = IDNO;
constexpr TModalResult mrClose = IDCLOSE;
constexpr TModalResult mrHelp = IDHELP;
constexpr TModalResult mrTryAgain = IDTRYAGAIN;
constexpr TModalResult mrContinue = IDCONTINUE;
constexpr TModalResult mrAll = mrContinue + 1;
constexpr TModalResult mrNoToAll = mrAll + 1;
constexpr TModalResult mrYesToAll = mrNoToAll + 1;
PTypeInfo TModalResultTypeInfo();

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;
using TShortCutEvent = std::function<void(TWMKey& Msg, bool& Handled)>;
using TIdleEvent = std::function<void(TObject* Sender, bool& Done)>;
using TExceptionEvent = std::function<void(TObject* Sender, Exception* E)>;
using TMessageEvent = std::function<void(TMsg& Msg, bool& Handled)>;
using TShowHintEvent = std::function<void(String& HintStr, bool& CanShow, THintInfo& HintInfo)>;

// ---- scrolling windows -----------------------------------------------------------------------------------
class TScrollingWinControl;

class TControlScrollBar : public TPersistent {
  DECLARE_CLASS(TControlScrollBar, TPersistent)
 public:
  TControlScrollBar(TScrollingWinControl* AControl, TScrollBarKind AKind);
  void Assign(TPersistent* Source) override;
  TScrollBarKind Kind() const { return FKind; }
  // Scrollable extent of the content (0: no scrolling).
  Integer Range() const { return FRange; }
  void SetRange(Integer Value);
  Integer Position() const { return FPosition; }
  void SetPosition(Integer Value);
  Integer Increment() const { return FIncrement; }
  void SetIncrement(Integer Value) { FIncrement = Value; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  bool Tracking() const { return FTracking; }
  void SetTracking(bool Value) { FTracking = Value; }
  Integer Margin() const { return FMargin; }
  void SetMargin(Integer Value) { FMargin = Value; }
  bool IsScrollBarVisible() const;
  Integer ScrollPos() const { return FVisible ? FPosition : 0; }
  Integer ControlSize() const;  // client extent along the bar

 protected:
  TPersistent* GetOwner() const override;

 private:
  friend class TScrollingWinControl;
  TScrollingWinControl* FControl;
  TScrollBarKind FKind;
  Integer FRange = 0;
  Integer FPosition = 0;
  Integer FIncrement = 8;
  Integer FMargin = 0;
  bool FVisible = true;
  bool FTracking = false;
};

// A window whose content scrolls when it is larger than the client area (two scroll bars at the right
// and bottom edges, inside the window).
class TScrollingWinControl : public TWinControl {
  DECLARE_CLASS(TScrollingWinControl, TWinControl)
 public:
  explicit TScrollingWinControl(TComponent* AOwner);
  ~TScrollingWinControl() override;
  TControlScrollBar* HorzScrollBar() const { return FHorzScrollBar.get(); }
  void SetHorzScrollBar(TControlScrollBar* Value) { FHorzScrollBar->Assign(Value); }
  TControlScrollBar* VertScrollBar() const { return FVertScrollBar.get(); }
  void SetVertScrollBar(TControlScrollBar* Value) { FVertScrollBar->Assign(Value); }
  bool AutoScroll() const { return FAutoScroll; }
  void SetAutoScroll(bool Value);
  void ScrollInView(TControl* AControl);
  void DisableAutoRange() { ++FAutoRangeCount; }
  void EnableAutoRange();
  void UpdateScrollBars();
  // Scrolls so that AControl shows when AutoScroll is on (the form calls it when the focus moves).
  virtual void AutoScrollInView(TControl* AControl);

 protected:
  void AlignControls(TControl* AControl, TRect& ARect) override;
  TRect GetNonClientInsets() const override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void AdjustClientRect(TRect& Rect) override;
  void CalcAutoRange();
  void ScrollTo(TScrollBarKind Kind, Integer NewPos);

 private:
  friend class TControlScrollBar;
  void WMHScroll(TWMScroll& Message);
  void WMVScroll(TWMScroll& Message);
  void HandleScroll(TScrollBarKind Kind, Integer Code, Integer Pos);
  std::unique_ptr<TControlScrollBar> FHorzScrollBar;
  std::unique_ptr<TControlScrollBar> FVertScrollBar;
  QWidget* FHBar = nullptr;
  QWidget* FVBar = nullptr;
  Integer FAutoRangeCount = 0;
  bool FAutoScroll = true;
  bool FUpdatingScrollBars = false;

 public:
  void Dispatch(void* Message) override;
};

// ---- forms -----------------------------------------------------------------------------------------------
class TCustomForm : public TScrollingWinControl {
  DECLARE_CLASS(TCustomForm, TScrollingWinControl)
  PUBLISHED_ACCESS(TCustomForm);

 public:
  // A form with its layout (read in AfterConstruction).
  explicit TCustomForm(TComponent* AOwner);
  // A form without a layout (CreateNew).
  TCustomForm(TComponent* AOwner, Integer Dummy);
  ~TCustomForm() override;
  void AfterConstruction() override;

  void Show();
  void Hide();
  void Close();
  virtual bool CloseQuery();
  virtual Integer ShowModal();
  // Frees the form once the messages being handled are done (CM_RELEASE).
  void Release();
  void SetFocus() override;
  void FocusControl(TWinControl* Control);
  void DefocusControl(TWinControl* Control, bool Removing);
  // Makes Control the focused control of the form; false when the focus change was refused.
  virtual bool SetFocusedControl(TWinControl* Control);
  virtual bool IsShortCut(TWMKey& Message);
  void SendCancelMode(TControl* Sender);

  TModalResult ModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult Value) { FModalResult = Value; }
  bool Active() const { return FActive; }
  TWinControl* ActiveControl() const { return FActiveControl; }
  void SetActiveControl(TWinControl* Control);
  TFormBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TFormBorderStyle Value);
  TBorderIcons BorderIcons() const { return FBorderIcons; }
  void SetBorderIcons(const TBorderIcons& Value);
  TPosition Position() const { return FPosition; }
  void SetPosition(TPosition Value);
  TFormStyle FormStyle() const { return FFormStyle; }
  void SetFormStyle(TFormStyle Value);
  TWindowState WindowState() const { return FWindowState; }
  void SetWindowState(TWindowState Value);
  // The bounds the form has in the normal state, also while it is maximised or minimised (what a
  // window placement keeps).
  TRect NormalBounds() const;
  bool KeyPreview() const { return FKeyPreview; }
  void SetKeyPreview(bool Value) { FKeyPreview = Value; }
  TDefaultMonitor DefaultMonitor() const { return FDefaultMonitor; }
  void SetDefaultMonitor(TDefaultMonitor Value) { FDefaultMonitor = Value; }
  TMonitor* Monitor() const;
  TIcon* Icon() const { return FIcon.get(); }
  void SetIcon(TIcon* Value);
  TMainMenu* Menu() const { return FMenu; }
  void SetMenu(TMainMenu* Value);
  bool Scaled() const { return FScaled; }
  void SetScaled(bool Value) { FScaled = Value; }
  Integer PixelsPerInch() const { return FPixelsPerInch; }
  void SetPixelsPerInch(Integer Value) { FPixelsPerInch = Value; }
  bool OldCreateOrder() const { return FOldCreateOrder; }
  void SetOldCreateOrder(bool Value) { FOldCreateOrder = Value; }
  TFormState FormState() const { return FFormState; }
  TCanvas* Canvas() const { return FCanvas.get(); }
  void SetVisible(bool Value) override;
  // Client size as the layout stores it (the client area of the window).
  Integer ClientWidthProp() const { return ClientWidth(); }
  void SetClientWidthProp(Integer Value);
  Integer ClientHeightProp() const { return ClientHeight(); }
  void SetClientHeightProp(Integer Value);
  bool AlphaBlend() const { return FAlphaBlend; }
  void SetAlphaBlend(bool Value) { FAlphaBlend = Value; }
  Byte AlphaBlendValue() const { return FAlphaBlendValue; }
  void SetAlphaBlendValue(Byte Value) { FAlphaBlendValue = Value; }
  bool ShowInTaskBar() const { return true; }
  // The frame the window manager adds around the client area (left, top, right, bottom).
  TRect FrameInsets() const;
  // Whether the form shows as a window that never takes the activation (its WM_MOUSEACTIVATE answers
  // MA_NOACTIVATE: popups and drop-downs under an edit).
  bool NoActivate() const;
  // Reads the window's geometry after the window manager moved or sized it.
  void UpdateBounds() override;

  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TNotifyEvent OnPaint;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;
  TShortCutEvent OnShortCut;

  void WndProc(TMessage& Message) override;
  void Dispatch(void* Message) override;
  void Loaded() override;
  void ReadState(TReader* Reader) override;
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  void SetChildOrder(TComponent* Child, Integer Order) override;
  // "TextHeight" of the layouts (read, not kept).
  void DefineProperties(TFiler* Filer) override;
  TPoint ClientOrigin() const override;
  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 protected:
  virtual void InitializeNewForm();
  virtual void DoCreate();
  virtual void DoDestroy();
  virtual void DoShow();
  virtual void DoHide();
  virtual void DoClose(TCloseAction& Action);
  virtual void Activate();
  virtual void Deactivate();
  virtual void Paint();
  virtual void GetBorderStyles(DWORD& Style, DWORD& ExStyle, DWORD& ClassStyle);
  // Messages a visual style would handle; true when handled.
  virtual bool DoHandleStyleMessage(TMessage& Message);
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void PaintWindow(HDC DC) override;
  QWidget* CreateWidget(const TCreateParams& Params) override;
  TRect GetNonClientInsets() const override;
  TRect GetClientRect() const override;
  void SetClientSizeInternal(Integer AWidth, Integer AHeight) override;
  void AlignControls(TControl* AControl, TRect& Rect) override;
  void FontChanged() override;
  void ColorChanged() override;
  // Places the form on first showing (Position) and shows its window.
  void SetWindowToMonitor();
  void CloseModal();
  void UpdateMenuBar();

  // ---- message handlers ----
  void WMClose(TWMClose& Message);
  void WMActivate(TWMActivate& Message);
  void WMSysCommand(TWMSysCommand& Message);
  void WMMouseActivate(TWMMouseActivate& Message);
  void CMActivate(TCMActivate& Message);
  void CMDeactivate(TCMDeactivate& Message);
  void CMDialogKeyForm(TCMDialogKey& Message);
  void CMShowingChangedForm(TMessage& Message);
  void CMRelease(TMessage& Message);
  void CMMenuChanged(TMessage& Message);
  void CMIconChanged(TMessage& Message);

  TWinControl* FActiveControl = nullptr;
  TWinControl* FFocusedControl = nullptr;
  TWinControl* FLastActiveControl = nullptr;
  TModalResult FModalResult = mrNone;
  TFormBorderStyle FBorderStyle = bsSizeable;
  TBorderIcons FBorderIcons{biSystemMenu, biMinimize, biMaximize};
  TPosition FPosition = poDefaultPosOnly;
  TFormStyle FFormStyle = fsNormal;
  TWindowState FWindowState = wsNormal;
  TDefaultMonitor FDefaultMonitor = dmActiveForm;
  TFormState FFormState;
  TMainMenu* FMenu = nullptr;
  std::unique_ptr<TIcon> FIcon;
  std::unique_ptr<TControlCanvas> FCanvas;
  QWidget* FMenuBar = nullptr;
  Integer FPixelsPerInch = 96;
  Integer FClientWidthPending = -1;
  Integer FClientHeightPending = -1;
  bool FActive = false;
  bool FKeyPreview = false;
  bool FScaled = true;
  bool FOldCreateOrder = false;
  bool FAlphaBlend = false;
  Byte FAlphaBlendValue = 255;
  bool FConstructed = false;
  bool FWithLayout = true;
  bool FPlaced = false;

 private:
  friend class TApplication;
  friend class TScreen;
  void EnsureConstructed();
  void ApplyWindowFlags();
};

class TForm : public TCustomForm {
  DECLARE_CLASS(TForm, TCustomForm)
 public:
  explicit TForm(TComponent* AOwner) : TCustomForm(AOwner) {}
  TForm(TComponent* AOwner, Integer Dummy) : TCustomForm(AOwner, Dummy) {}
  void ArrangeIcons() {}
  void Cascade() {}
  void Tile() {}
  void Next() {}
  void Previous() {}
};
using TFormClass = TClass;

// A frame: a container whose children come from its own layout and can be placed on forms.
class TCustomFrame : public TScrollingWinControl {
  DECLARE_CLASS(TCustomFrame, TScrollingWinControl)
 public:
  explicit TCustomFrame(TComponent* AOwner);
  void AfterConstruction() override;
  void ReadState(TReader* Reader) override;
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;

 protected:
  void SetParent(TWinControl* AParent) override;

 private:
  bool FLayoutRead = false;
};

class TFrame : public TCustomFrame {
  DECLARE_CLASS(TFrame, TCustomFrame)
 public:
  explicit TFrame(TComponent* AOwner) : TCustomFrame(AOwner) {}
};

// ---- monitors and the screen ----------------------------------------------------------------------------
class TMonitor : public TObject {
  DECLARE_CLASS(TMonitor, TObject)
 public:
  HMONITOR Handle() const { return FHandle; }
  Integer MonitorNum() const { return FMonitorNum; }
  Integer Left() const { return BoundsRect().Left; }
  Integer Top() const { return BoundsRect().Top; }
  Integer Width() const { return BoundsRect().Width(); }
  Integer Height() const { return BoundsRect().Height(); }
  TRect BoundsRect() const;
  TRect WorkareaRect() const;
  bool Primary() const;
  Integer PixelsPerInch() const { return 96; }

 private:
  friend class TScreen;
  HMONITOR FHandle = nullptr;
  Integer FMonitorNum = 0;
};

class TScreen : public TComponent {
  DECLARE_CLASS(TScreen, TComponent)
 public:
  explicit TScreen(TComponent* AOwner);
  ~TScreen() override;

  Integer PixelsPerInch() const { return 96; }
  Integer Width() const;
  Integer Height() const;
  TRect DesktopRect() const;
  Integer DesktopLeft() const { return DesktopRect().Left; }
  Integer DesktopTop() const { return DesktopRect().Top; }
  Integer DesktopWidth() const { return DesktopRect().Width(); }
  Integer DesktopHeight() const { return DesktopRect().Height(); }
  TRect WorkAreaRect() const;
  Integer WorkAreaLeft() const { return WorkAreaRect().Left; }
  Integer WorkAreaTop() const { return WorkAreaRect().Top; }
  Integer WorkAreaWidth() const { return WorkAreaRect().Width(); }
  Integer WorkAreaHeight() const { return WorkAreaRect().Height(); }
  Integer MonitorCount() const;
  TMonitor* Monitors(Integer Index) const;
  TMonitor* PrimaryMonitor() const;
  TMonitor* MonitorFromPoint(const TPoint& Point, TMonitorDefaultTo MonitorDefault = mdNearest) const;
  TMonitor* MonitorFromRect(const TRect& Rect, TMonitorDefaultTo MonitorDefault = mdNearest) const;
  TMonitor* MonitorFromWindow(HWND Handle, TMonitorDefaultTo MonitorDefault = mdNearest) const;

  // Forms in z-order: the most recently active first.
  Integer FormCount() const { return Integer(FForms.size()); }
  TForm* Forms(Integer Index) const;
  Integer CustomFormCount() const { return Integer(FForms.size()); }
  TCustomForm* CustomForms(Integer Index) const;
  TForm* ActiveForm() const;
  TCustomForm* ActiveCustomForm() const { return FActiveCustomForm; }
  TWinControl* ActiveControl() const { return FActiveControl; }
  TCustomForm* FocusedForm() const { return FFocusedForm; }
  Integer DataModuleCount() const { return Integer(FDataModules.size()); }
  TComponent* DataModules(Integer Index) const;
  // Data modules register themselves here (framework/db).
  void AddDataModule(TComponent* DataModule);
  void RemoveDataModule(TComponent* DataModule);

  // The cursor shown over every window (crDefault: each control's own).
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor Value);
  // The cursor table; an index nobody registered answers the handle of crDefault.
  HCURSOR Cursors(Integer Index) const;
  void SetCursors(Integer Index, HCURSOR Handle);

  TStrings* Fonts() const;
  TFont* HintFont() const { return FHintFont.get(); }
  TFont* IconFont() const { return FIconFont.get(); }
  TFont* MenuFont() const { return FMenuFont.get(); }
  TFont* MessageFont() const { return FMessageFont.get(); }
  TFont* CaptionFont() const { return FCaptionFont.get(); }
  void ResetFonts();

  TNotifyEvent OnActiveFormChange;
  TNotifyEvent OnActiveControlChange;

 private:
  friend class TCustomForm;
  friend class TApplication;
  friend class TWinControl;
  friend class controls_detail::TBridge;
  void AddForm(TCustomForm* Form);
  void RemoveForm(TCustomForm* Form);
  void SetActiveForm(TCustomForm* Form);
  void SetFocusedForm(TCustomForm* Form);
  void UpdateActiveControl(TWinControl* Control);
  void MoveToFront(TCustomForm* Form);
  void UpdateMonitors() const;

  std::vector<TCustomForm*> FForms;
  std::vector<TComponent*> FDataModules;
  TCustomForm* FActiveCustomForm = nullptr;
  TCustomForm* FFocusedForm = nullptr;
  TWinControl* FActiveControl = nullptr;
  TCursor FCursor = crDefault;
  mutable std::vector<std::unique_ptr<TMonitor>> FMonitors;
  mutable std::unique_ptr<TStringList> FFonts;
  std::unique_ptr<TFont> FHintFont;
  std::unique_ptr<TFont> FIconFont;
  std::unique_ptr<TFont> FMenuFont;
  std::unique_ptr<TFont> FMessageFont;
  std::unique_ptr<TFont> FCaptionFont;
};

// ---- the application ---------------------------------------------------------------------------------------
class TApplication : public TComponent {
  DECLARE_CLASS(TApplication, TComponent)
 public:
  explicit TApplication(TComponent* AOwner);
  ~TApplication() override;

  // Loads the Russian translations of the standard dialogs and prepares the message loop.
  void Initialize();
  bool MainFormOnTaskBar() const { return FMainFormOnTaskBar; }
  void SetMainFormOnTaskBar(bool Value) { FMainFormOnTaskBar = Value; }
  // Creates a form or data module owned by the application; Reference is set before the constructor runs
  // (the template form) or right after it (the metaclass form), before the layout and OnCreate. The first
  // form completed becomes MainForm.
  void CreateForm(TClass InstanceClass, void* Reference);
  template <class T>
  void CreateForm(T*& Reference);
  // Runs the message loop until Terminate (shows MainForm first when ShowMainForm).
  void Run();
  // Ends the program: every message loop returns (nested modal loops and message boxes included).
  void Terminate();
  bool Terminated() const { return FTerminated; }
  // Handles every waiting event and message, then returns.
  void ProcessMessages();
  // Handles the next event or message, waiting for one (OnIdle runs before waiting).
  void HandleMessage();
  // Shows an exception (OnException when assigned); EAbort is silent.
  void HandleException(TObject* Sender);
  void ShowException(const Exception& E);
  // Message box with the application's title as default caption.
  Integer MessageBox(const String& Text, const String& Caption = String(), Integer Flags = MB_OK);
  // With Details that the user can unfold under the text.
  Integer MessageBox(const String& Text, const String& Caption, Integer Flags, const String& Details);
  void BringToFront();
  void Minimize();
  void Restore();
  bool Active() const { return FActive; }
  void CancelHint();
  void ActivateHint(const TPoint& CursorPos);
  void HideHint();
  void ModalStarted();
  void ModalFinished();
  Integer ModalLevel() const { return FModalLevel; }
  // Makes a terminated application runnable again for another program in the same process (tests):
  // clears Terminated, MainForm, the application's and the screen's event handlers, title and hint settings.
  void Reset();

  TCustomForm* MainForm() const { return FMainForm; }
  bool ShowMainForm() const { return FShowMainForm; }
  void SetShowMainForm(bool Value) { FShowMainForm = Value; }
  HWND Handle() const;
  String Title() const;
  void SetTitle(const String& Value) { FTitle = Value; }
  TIcon* Icon() const { return FIcon.get(); }
  void SetIcon(TIcon* Value);
  String ExeName() const;
  String Hint() const { return FHint; }
  void SetHint(const String& Value);
  TColor HintColor() const { return FHintColor; }
  void SetHintColor(TColor Value) { FHintColor = Value; }
  Integer HintPause() const { return FHintPause; }
  void SetHintPause(Integer Value) { FHintPause = Value; }
  Integer HintShortPause() const { return FHintShortPause; }
  void SetHintShortPause(Integer Value) { FHintShortPause = Value; }
  Integer HintHidePause() const { return FHintHidePause; }
  void SetHintHidePause(Integer Value) { FHintHidePause = Value; }
  bool HintShortCuts() const { return FHintShortCuts; }
  void SetHintShortCuts(bool Value) { FHintShortCuts = Value; }
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool Value);
  THintWindow* HintWindow() const { return FHintWindow; }
  bool IsShortCut(TWMKey& Message);
  Integer ExitCode() const { return FExitCode; }

  TExceptionEvent OnException;
  TIdleEvent OnIdle;
  TNotifyEvent OnHint;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TNotifyEvent OnMinimize;
  TNotifyEvent OnRestore;
  TNotifyEvent OnModalBegin;
  TNotifyEvent OnModalEnd;
  TMessageEvent OnMessage;
  TShortCutEvent OnShortCut;
  TShowHintEvent OnShowHint;

  // Internal hooks: the message loop, the hint machinery and the test driver use them.
  bool ProcessMessage();
  void Idle();
  void DoApplicationIdle();
  void HintMouseMove(TControl* Control, const TPoint& ScreenPos);
  void HintInputSeen();
  void SetActiveState(bool Value);
  // Listeners of modal loops starting (the test driver acts while a modal window is open).
  int AddModalListener(std::function<void(QWidget* ModalWindow)> Listener);
  void RemoveModalListener(int Id);
  void NotifyModal(QWidget* ModalWindow);
  // A control goes: the hint machinery forgets it.
  void ForgetControl(TControl* Control);

 private:
  friend class TCustomForm;
  void CreateFormInstance(TClass InstanceClass, TComponent*& Instance, void* Reference);
  void FormCompleted(TComponent* Instance);
  void HintTimerExpired();
  void DoShowHint();
  void HandleExceptionObject(TObject* Sender, std::exception_ptr E);

  TCustomForm* FMainForm = nullptr;
  String FTitle;
  String FHint;
  std::unique_ptr<TIcon> FIcon;
  THintWindow* FHintWindow = nullptr;
  TControl* FHintControl = nullptr;
  TControl* FMouseControl = nullptr;
  TRect FHintCursorRect;
  TPoint FHintCursorPos;
  QTranslator* FTranslator = nullptr;
  void* FHintTimer = nullptr;
  TColor FHintColor = clInfoBk;
  Integer FHintPause = 500;
  Integer FHintShortPause = 50;
  Integer FHintHidePause = 2500;
  Integer FModalLevel = 0;
  Integer FExitCode = 0;
  bool FTerminated = false;
  bool FShowMainForm = true;
  bool FMainFormOnTaskBar = false;
  bool FHintShortCuts = true;
  bool FShowHint = true;
  bool FHintActive = false;
  bool FActive = false;
  bool FInitialized = false;
  std::vector<std::pair<int, std::function<void(QWidget*)>>> FModalListeners;
  int FNextListener = 0;
};

template <class T>
void TApplication::CreateForm(T*& Reference) {
  // The reference points to the form's storage before its constructor runs.
  void* Memory = ::operator new(sizeof(T));
  Reference = static_cast<T*>(Memory);
  T* Instance = nullptr;
  try {
    Instance = new (Memory) T(this);
  } catch (...) {
    Reference = nullptr;
    ::operator delete(Memory);
    throw;
  }
  try {
    Instance->AfterConstruction();
  } catch (...) {
    Reference = nullptr;
    delete Instance;
    throw;
  }
  FormCompleted(Instance);
}

extern TApplication* Application;
extern TScreen* Screen;

// Sets the reference variable of the Application->CreateForm call that creates Instance (its class
// matches), before the instance reads its layout: forms call it in AfterConstruction, and so may other
// classes that CreateForm creates and that read a layout there (data modules).
void ClaimCreateFormReference(TComponent* Instance);

// Starts the platform's GUI application of a program, once, before any window exists (main() calls it with
// its own arguments); it lives until the program ends. Returns the command-line arguments without the
// program's name.
QStringList StartPlatformApplication(int& Argc, char** Argv, const String& ProgramName);

// Whether a form (or nothing) may be shown modally now; forms under a modal one are disabled.
bool IsModalWindowOpen();
// The forms under their own modal loop, innermost last.
std::vector<TCustomForm*> ModalForms();
