// TApplication: creation of forms, the message loop, termination, exceptions and hints.
#include <QAbstractEventDispatcher>
#include <QAccessible>
#include <QApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLibraryInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QTimer>
#include <QTranslator>

#include "framework/controls/ControlsInternal.h"
#include "framework/controls/CustomHints.h"
#include "framework/controls/Dialogs.h"
#include "framework/controls/Forms.h"
#include "framework/controls/FormsEnd.h"
#include "framework/controls/ShownTexts.h"

using namespace controls_detail;

IMPLEMENT_CLASS(TApplication, TComponent)

TApplication* Application = new TApplication(nullptr);
TScreen* Screen = new TScreen(nullptr);

namespace {
// The reference variables of CreateForm calls in progress: a form takes its own in AfterConstruction,
// before its layout and OnCreate.
struct TPendingReference {
  void* Reference;
  TClass InstanceClass;
};
std::vector<TPendingReference>& PendingReferences() {
  static std::vector<TPendingReference> v;
  return v;
}

QTimer* HintTimer(void* P) { return static_cast<QTimer*>(P); }

String HintOf(TControl* Control) {
  for (TControl* c = Control; c; c = c->Parent())
    if (!c->Hint().isEmpty()) return c->Hint();
  return String();
}

TControl* HintControlOf(TControl* Control) {
  TControl* c = Control;
  while (c && !c->ShowHint()) c = c->Parent();
  if (c && c->ComponentState().Contains(csDesigning)) return nullptr;
  return c;
}
}  // namespace

PTypeInfo TModalResultTypeInfo() {
  static const PTypeInfo ti = IntegerTypeInfo("TModalResult");
  return ti;
}

void ClaimCreateFormReference(TComponent* Instance) {
  auto& refs = PendingReferences();
  if (refs.empty() || !Instance || refs.back().InstanceClass != Instance->ClassType()) return;
  *static_cast<TComponent**>(refs.back().Reference) = Instance;
  refs.back().InstanceClass = nullptr;
}

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner) { FIcon = std::make_unique<TIcon>(); }

TApplication::~TApplication() {
  if (FHintTimer) delete HintTimer(FHintTimer);
}

void TApplication::Initialize() {
  if (FInitialized || !qApp) return;
  FInitialized = true;
  TBridge::Ensure();
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  FTranslator = new QTranslator(qApp);
  const String dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  if (FTranslator->load(QStringLiteral("qtbase_ru"), dir) ||
      FTranslator->load(QStringLiteral("qtbase_ru"), QStringLiteral("/usr/share/qt6/translations")))
    qApp->installTranslator(FTranslator);
  // Windows close without ending the program; the program ends through Terminate.
  qApp->setQuitOnLastWindowClosed(false);
  WatchShownTexts();
}

void TApplication::CreateForm(TClass InstanceClass, void* Reference) {
  if (!InstanceClass) throw EInvalidOperation("Invalid class typecast");
  Initialize();
  PendingReferences().push_back({Reference, InstanceClass});
  TObject* obj = nullptr;
  try {
    obj = InstanceClass->CreateInstance(this);
  } catch (...) {
    PendingReferences().pop_back();
    if (Reference) *static_cast<TComponent**>(Reference) = nullptr;
    throw;
  }
  PendingReferences().pop_back();
  auto* c = dynamic_cast<TComponent*>(obj);
  if (!c) {
    delete obj;
    throw EInvalidCast("Invalid class typecast");
  }
  if (Reference) *static_cast<TComponent**>(Reference) = c;
  FormCompleted(c);
}

void TApplication::FormCompleted(TComponent* Instance) {
  if (FMainForm) return;
  if (auto* f = dynamic_cast<TCustomForm*>(Instance)) {
    f->HandleNeeded();
    FMainForm = f;
  }
}

void TApplication::Run() {
  Initialize();
  if (FMainForm && FShowMainForm && !FTerminated) {
    try {
      if (FMainForm->WindowState() == wsMinimized)
        Minimize();
      else
        FMainForm->SetVisible(true);
    } catch (...) {
      HandleException(this);
    }
  }
  while (!FTerminated) {
    try {
      HandleMessage();
    } catch (...) {
      HandleException(this);
    }
  }
}

void TApplication::Terminate() {
  FTerminated = true;
  PostQuitMessage(0);
}

bool TApplication::ProcessMessage() {
  // The quit request is a message of its own: taking it ends the program with the code it carries.
  auto takeQuit = [this] {
    FExitCode = QuitCode();
    ClearQuit();
    FTerminated = true;
  };
  if (QuitPending()) {
    takeQuit();
    return true;
  }
  bool any = false;
  if (auto* d = QAbstractEventDispatcher::instance()) any = d->processEvents(QEventLoop::AllEvents);
  if (QuitPending()) takeQuit();
  return any;
}

void TApplication::ProcessMessages() {
  Initialize();
  // Bounded so that a window repainting itself for ever cannot hang the caller.
  for (int i = 0; i < 10000 && ProcessMessage(); ++i) {
  }
}

void TApplication::HandleMessage() {
  Initialize();
  if (!ProcessMessage()) Idle();
}

void TApplication::Idle() {
  bool done = true;
  if (OnIdle) {
    try {
      OnIdle(this, done);
    } catch (...) {
      HandleException(this);
    }
  }
  if (done && !FTerminated && !QuitPending()) {
    if (auto* d = QAbstractEventDispatcher::instance()) d->processEvents(QEventLoop::WaitForMoreEvents);
  }
}

void TApplication::DoApplicationIdle() { Idle(); }

void TApplication::HandleExceptionObject(TObject* Sender, std::exception_ptr E) {
  if (HWND cap = GetCapture()) SendMessage(cap, WM_CANCELMODE, 0, 0);
  auto show = [&](Exception& Ex) {
    if (!OnException) {
      ShowException(Ex);
      return;
    }
    try {
      OnException(Sender, &Ex);
    } catch (...) {
      // The program's own display failed: the error is still told, in the plain box, and so is the failure.
      String why;
      try {
        throw;
      } catch (Exception& Inner) {
        why = Inner.Message();
      } catch (std::exception& Inner) {
        why = QString::fromLocal8Bit(Inner.what());
      } catch (...) {
        why = QStringLiteral("исключение неизвестного типа");
      }
      String msg = Ex.Message();
      if (!msg.isEmpty() && msg.back().isLetterOrNumber()) msg += u'.';
      MessageBox(msg, Title(), MB_OK | MB_ICONSTOP,
                 QStringLiteral("Ошибку не удалось показать обычным образом: ") + why);
    }
  };
  try {
    std::rethrow_exception(E);
  } catch (EAbort&) {
  } catch (Exception& Ex) {
    show(Ex);
  } catch (std::exception& Ex) {
    // Not one of the program's own errors: said as an internal error, with what the exception tells.
    Exception wrapped(QStringLiteral("Внутренняя ошибка программы, действие не выполнено: ") +
                      QString::fromLocal8Bit(Ex.what()));
    show(wrapped);
  } catch (...) {
    Exception wrapped(QStringLiteral("Внутренняя ошибка программы, действие не выполнено: исключение "
                                     "неизвестного типа"));
    show(wrapped);
  }
}

void TApplication::HandleException(TObject* Sender) {
  std::exception_ptr e = std::current_exception();
  if (!e) return;
  try {
    HandleExceptionObject(Sender, e);
  } catch (...) {
    // Showing the error failed too: nothing more can be done here.
  }
}

void TApplication::ShowException(const Exception& E) {
  String msg = E.Message();
  // A sentence ends with a full stop, as the platform's exception box shows it.
  if (!msg.isEmpty() && msg.back().isLetterOrNumber()) msg += u'.';
  MessageBox(msg, Title(), MB_OK | MB_ICONSTOP, E.Details);
}

Integer TApplication::MessageBox(const String& Text, const String& Caption, Integer Flags) {
  return MessageBox(Text, Caption, Flags, String());
}

Integer TApplication::MessageBox(const String& Text, const String& Caption, Integer Flags, const String& Details) {
  HWND owner = nullptr;
  if (Screen && Screen->ActiveCustomForm() && Screen->ActiveCustomForm()->HandleAllocated())
    owner = Screen->ActiveCustomForm()->Widget();
  return ::MessageBoxWithDetails(owner, Text, Caption.isNull() ? Title() : Caption, UINT(Flags), Details);
}

void TApplication::BringToFront() {
  if (FMainForm && FMainForm->HandleAllocated() && FMainForm->Visible()) {
    RaiseWindow(FMainForm->Widget());
    SetActiveWindow(FMainForm->Widget());
  }
}

void TApplication::Minimize() {
  if (FMainForm && FMainForm->HandleAllocated()) FMainForm->Widget()->showMinimized();
  if (OnMinimize) OnMinimize(this);
}

void TApplication::Restore() {
  if (FMainForm && FMainForm->HandleAllocated()) FMainForm->Widget()->showNormal();
  if (OnRestore) OnRestore(this);
}

void TApplication::SetActiveState(bool Value) {
  if (FActive == Value) return;
  FActive = Value;
  try {
    if (Value && OnActivate) OnActivate(this);
    if (!Value && OnDeactivate) OnDeactivate(this);
  } catch (...) {
    HandleException(this);
  }
}

void TApplication::ModalStarted() {
  ++FModalLevel;
  if (OnModalBegin) OnModalBegin(this);
}

void TApplication::ModalFinished() {
  if (FModalLevel > 0) --FModalLevel;
  if (OnModalEnd) OnModalEnd(this);
}

int TApplication::AddModalListener(std::function<void(QWidget*)> Listener) {
  FModalListeners.emplace_back(++FNextListener, std::move(Listener));
  return FNextListener;
}

void TApplication::RemoveModalListener(int Id) {
  for (auto it = FModalListeners.begin(); it != FModalListeners.end(); ++it)
    if (it->first == Id) {
      FModalListeners.erase(it);
      return;
    }
}

void TApplication::NotifyModal(QWidget* ModalWindow) {
  const auto listeners = FModalListeners;
  for (const auto& l : listeners) l.second(ModalWindow);
}

void TApplication::Reset() {
  FTerminated = false;
  ClearQuit();
  FMainForm = nullptr;
  FExitCode = 0;
  CancelHint();
  // A new program starts with no handlers of the previous one.
  OnException = nullptr;
  OnIdle = nullptr;
  OnHint = nullptr;
  OnActivate = nullptr;
  OnDeactivate = nullptr;
  OnMinimize = nullptr;
  OnRestore = nullptr;
  OnModalBegin = nullptr;
  OnModalEnd = nullptr;
  OnMessage = nullptr;
  OnShortCut = nullptr;
  OnShowHint = nullptr;
  FHint.clear();
  FHintPause = 500;
  FHintShortPause = 50;
  FHintHidePause = 2500;
  FHintColor = clInfoBk;
  FShowHint = true;
  FTitle.clear();
  if (Screen) {
    Screen->OnActiveFormChange = nullptr;
    Screen->OnActiveControlChange = nullptr;
  }
}

HWND TApplication::Handle() const { return ApplicationWidget(); }

String TApplication::Title() const {
  if (!FTitle.isEmpty()) return FTitle;
  return QFileInfo(ExeName()).completeBaseName();
}

void TApplication::SetIcon(TIcon* Value) { FIcon->Assign(Value); }

String TApplication::ExeName() const {
  return QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : String();
}

void TApplication::SetHint(const String& Value) {
  if (FHint == Value) return;
  FHint = Value;
  if (OnHint) {
    try {
      OnHint(this);
    } catch (...) {
      HandleException(this);
    }
  }
}

void TApplication::SetShowHint(bool Value) {
  FShowHint = Value;
  if (!Value) CancelHint();
}

bool TApplication::IsShortCut(TWMKey& Message) {
  bool result = false;
  if (OnShortCut) OnShortCut(Message, result);
  if (!result && FMainForm && FMainForm->HandleAllocated() && IsWindowEnabled(FMainForm->Widget()))
    result = FMainForm->IsShortCut(Message);
  return result;
}

// ---- hints ---------------------------------------------------------------------------------------------------
void TApplication::HintMouseMove(TControl* Control, const TPoint& ScreenPos) {
  if (Control != FMouseControl) {
    FMouseControl = Control;
    SetHint(Control ? GetLongHint(HintOf(Control)) : String());
  }
  if (!FShowHint) return;
  TControl* hc = Control ? HintControlOf(FindDragTarget(ScreenPos, true)) : nullptr;
  if (!hc || !hc->ShowHint()) {
    CancelHint();
    return;
  }
  const TPoint local = hc->ScreenToClient(ScreenPos);
  if (hc == FHintControl && (FHintActive ? FHintCursorRect.Contains(local) : true)) return;
  const bool wasActive = FHintActive;
  Integer pause = wasActive ? FHintShortPause : FHintPause;
  hc->Perform(CM_HINTSHOWPAUSE, WPARAM(wasActive), LPARAM(&pause));
  CancelHint();
  FHintControl = hc;
  FHintCursorPos = ScreenPos;
  if (!FHintTimer) {
    auto* t = new QTimer;
    t->setSingleShot(true);
    QObject::connect(t, &QTimer::timeout, [this] { HintTimerExpired(); });
    FHintTimer = t;
  }
  HintTimer(FHintTimer)->start(std::max(0, pause));
}

void TApplication::HintInputSeen() { CancelHint(); }

void TApplication::HintTimerExpired() {
  if (FHintActive) {
    HideHint();
    return;
  }
  try {
    DoShowHint();
  } catch (...) {
    HandleException(this);
  }
}

void TApplication::ActivateHint(const TPoint& CursorPos) {
  TControl* hc = HintControlOf(FindDragTarget(CursorPos, true));
  if (!hc) return;
  CancelHint();
  FHintControl = hc;
  FHintCursorPos = CursorPos;
  DoShowHint();
}

void TApplication::DoShowHint() {
  TControl* hc = FHintControl;
  if (!hc) return;
  TPoint cursor = FHintCursorPos;
  THintInfo info;
  info.HintControl = hc;
  info.HintWindowClass = THintWindow::StaticClass();
  info.HintPos = TPoint(cursor.X, cursor.Y + 20);
  info.HintMaxWidth = Screen ? Screen->Width() : 800;
  info.HintColor = FHintColor;
  info.CursorRect = hc->ClientRect();
  info.CursorPos = hc->ScreenToClient(cursor);
  info.HintStr = GetShortHint(HintOf(hc));
  info.ReshowTimeout = 0;
  info.HideTimeout = FHintHidePause;
  bool canShow = hc->Perform(CM_HINTSHOW, 0, LPARAM(&info)) == 0;
  if (canShow && OnShowHint) OnShowHint(info.HintStr, canShow, info);
  FHintCursorRect = info.CursorRect;
  if (!canShow || info.HintStr.isEmpty()) {
    HideHint();
    return;
  }
  if (TCustomHint* ch = GetCustomHint(hc)) {
    // The control's hint object shows the short hint as its title and the long one under it.
    if (FHintWindow) FHintWindow->ReleaseHandle();
    ShowApplicationCustomHint(ch, info.HintPos, info.HintStr, GetLongHint(HintOf(hc)));
    FHintActive = true;
    if (ch->HideAfter() > 0 && FHintTimer) HintTimer(FHintTimer)->start(ch->HideAfter());
    return;
  }
  TClass cls = info.HintWindowClass && info.HintWindowClass->InheritsFrom(THintWindow::StaticClass())
                   ? info.HintWindowClass
                   : THintWindow::StaticClass();
  if (!FHintWindow || FHintWindow->ClassType() != cls) {
    delete FHintWindow;
    FHintWindow = static_cast<THintWindow*>(cls->CreateInstance(this));
  }
  FHintWindow->SetColor(info.HintColor);
  TRect r = FHintWindow->CalcHintRect(info.HintMaxWidth, info.HintStr, info.HintData);
  r.Offset(info.HintPos.X, info.HintPos.Y);
  FHintWindow->ActivateHintData(r, info.HintStr, info.HintData);
  FHintActive = true;
  if (info.HideTimeout > 0 && FHintTimer) HintTimer(FHintTimer)->start(info.HideTimeout);
}

void TApplication::HideHint() {
  if (FHintWindow) FHintWindow->ReleaseHandle();
  HideApplicationCustomHint();
  FHintActive = false;
}

void TApplication::CancelHint() {
  if (FHintTimer) HintTimer(FHintTimer)->stop();
  HideHint();
  FHintControl = nullptr;
}

void TApplication::ForgetControl(TControl* Control) {
  if (FMouseControl == Control) FMouseControl = nullptr;
  if (FHintControl == Control) CancelHint();
  if (FHintWindow == Control) FHintWindow = nullptr;
}

namespace {
std::unique_ptr<QApplication>& PlatformApplication() {
  static std::unique_ptr<QApplication> App;
  return App;
}

// No session bus is named, none waits in the user's runtime folder and the bus library's helper that would start
// one for the display is nowhere to be found: no bus can be had. The library would still fork the whole program to
// find that out, at the toolkit's first question for the bus (its accessibility bridge, asked by the first edit box).
bool SessionBusUnreachable() {
  if (qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS") || qEnvironmentVariableIsEmpty("DISPLAY")) return false;
  const String runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"))) return false;
  const String helper = QStringLiteral("dbus-launch");
  return !QFileInfo::exists(QStringLiteral("/usr/bin/") + helper) && QStandardPaths::findExecutable(helper).isEmpty();
}
}  // namespace

QStringList StartPlatformApplication(int& Argc, char** Argv, const String& ProgramName) {
  std::unique_ptr<QApplication>& App = PlatformApplication();
  if (!qApp) {
    // Where no bus can be had, the bridge is given an address that fails at once and keeps that answer; the
    // variable is taken away again, so that the programs this one starts see the environment it was given.
    const bool noBus = SessionBusUnreachable();
    if (noBus) qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/dev/null");
    App = std::make_unique<QApplication>(Argc, Argv);
    if (noBus) {
      QAccessible::isActive();
      qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    // Each edit box lays its empty text out in the toolkit's own font as it is made, before it takes its control's
    // font: opened here, before the first form, instead of in the first window that has an edit box.
    QFontMetrics(QApplication::font()).height();
  }
  QApplication::setApplicationName(ProgramName);
  return QApplication::arguments().mid(1);
}

void EndPlatformApplication() {
  if (Application) {
    Application->CancelHint();
    // The newest first, as an owner frees what it owns: the windows go before the data module they show.
    Application->DestroyComponents();
  }
  PlatformApplication().reset();
}
