// Forms and the application: layouts, modal chains, termination, exceptions, keys and focus.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStandardPaths>
#include <QWidget>

#include "framework/controls/Dialogs.h"
#include "framework/controls/Forms.h"
#include "framework/controls/Menus.h"
#include "framework/controls/Timers.h"
#include "framework/rtl/Filer.h"
#include "tests/common/FormFixture.h"
#include "tests/common/TestEnv.h"
#include "tests/framework/controls/TestControls.h"
#include "tests/support/TestDriver.h"

namespace {
class TDialogForm : public TForm {
  DECLARE_CLASS(TDialogForm, TForm)
 public:
  explicit TDialogForm(TComponent* AOwner) : TForm(AOwner) {}
  TTestPanel* PanelTop = nullptr;
  TTestLabel* LabelName = nullptr;
  TTestEdit* EditName = nullptr;
  TTestPanel* PanelBottom = nullptr;
  TTestButton* ButtonOK = nullptr;
  TTestButton* ButtonCancel = nullptr;
  TTestPanel* PanelClient = nullptr;
  TTestEdit* EditDept = nullptr;
  TMainMenu* MainMenu1 = nullptr;
  TMenuItem* NSave = nullptr;
  int Saves = 0;
  int OkClicks = 0;
  bool Created = false;
  QStringList Keys;

  void FormCreate(TObject*) { Created = EditName != nullptr && MainMenu1 != nullptr; }
  void FormKeyDown(TObject*, Word& Key, TShiftState) {
    Keys << QStringLiteral("form:%1").arg(Key);
    if (Key == VK_F2) Key = 0;  // the form keeps F2 for itself
  }
  void EditNameKeyPress(TObject*, Char& Key) {
    if (Key.isDigit())
      Key = QChar();  // names have no digits
    else if (Key == u'ё')
      Key = u'е';
  }
  void ButtonOKClick(TObject*) { ++OkClicks; }
  void NSaveClick(TObject*) { ++Saves; }
  void NExitClick(TObject*) { Close(); }
};
IMPLEMENT_CLASS(TDialogForm, TForm)
PUBLISHED_BEGIN(TDialogForm)
  PUBLISH_COMPONENT(PanelTop);
  PUBLISH_COMPONENT(LabelName);
  PUBLISH_COMPONENT(EditName);
  PUBLISH_COMPONENT(PanelBottom);
  PUBLISH_COMPONENT(ButtonOK);
  PUBLISH_COMPONENT(ButtonCancel);
  PUBLISH_COMPONENT(PanelClient);
  PUBLISH_COMPONENT(EditDept);
  PUBLISH_COMPONENT(MainMenu1);
  PUBLISH_COMPONENT(NSave);
  PUBLISH_METHOD(FormCreate);
  PUBLISH_METHOD(FormKeyDown);
  PUBLISH_METHOD(EditNameKeyPress);
  PUBLISH_METHOD(ButtonOKClick);
  PUBLISH_METHOD(NSaveClick);
  PUBLISH_METHOD(NExitClick);
PUBLISHED_END

// Global references as the application keeps them.
TDialogForm* DialogForm = nullptr;
TPlainForm* InnerForm = nullptr;
bool OuterSawItself = false;

// Creates another form from its OnCreate, as the main menu window creates the login dialog.
struct TOuterForm;
TOuterForm* OuterForm = nullptr;
struct TOuterForm : TPlainForm {
  explicit TOuterForm(TComponent* O) : TPlainForm(O) {
    OnCreate = [this](TObject*) {
      OuterSawItself = OuterForm == this;
      Application->CreateForm(InnerForm);
    };
  }
};

// A form whose making fails while Fail is set.
class TFailingForm : public TPlainForm {
  DECLARE_CLASS(TFailingForm, TPlainForm)
 public:
  static inline bool Fail = false;
  explicit TFailingForm(TComponent* AOwner) : TPlainForm(AOwner) {
    if (Fail) throw EInvalidOperation(QStringLiteral("Форма не создана"));
  }
};
IMPLEMENT_CLASS(TFailingForm, TPlainForm)

class FormsTest : public TApplicationTest {
 protected:
  void SetUp() override {
    StartDriver();
    QFile f(TestEnv::DataDir() + QStringLiteral("/controls/TDialogForm.dfm"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    RegisterLayoutResource(QStringLiteral("TDialogForm"), f.readAll());
  }
  TPlainForm* NewPlainForm(const String& Caption) {
    TPlainForm* f = nullptr;
    Application->CreateForm(f);
    f->SetCaption(Caption);
    f->SetBounds(100, 100, 300, 200);
    return f;
  }
};
}  // namespace

TEST_F(FormsTest, LayoutBuildsNestedControlsMenuAndBindsHandlersByName) {
  Application->CreateForm(DialogForm);
  TDialogForm* f = DialogForm;
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->Created) << "components exist when OnCreate runs";
  EXPECT_EQ(f->Caption(), QStringLiteral("Сотрудник"));
  EXPECT_EQ(f->EditName->Parent(), f->PanelTop);
  EXPECT_EQ(f->ButtonOK->Parent(), f->PanelBottom);
  EXPECT_EQ(f->Menu(), f->MainMenu1);
  EXPECT_EQ(f->NSave->ShortCut(), ShortCut('S', TShiftState{ssCtrl}));
  EXPECT_EQ(f->ClientWidth(), 380);
  EXPECT_EQ(f->ClientHeight(), 200);
  EXPECT_EQ(f->EditDept->Text(), QStringLiteral("Механический"));

  f->Show();
  Driver->ProcessEvents();
  // Alignment: top, bottom and the rest, inside the client area below the menu bar.
  EXPECT_EQ(f->PanelTop->BoundsRect(), TRect(0, 0, 380, 41));
  EXPECT_EQ(f->PanelBottom->BoundsRect(), TRect(0, 159, 380, 200));
  EXPECT_EQ(f->PanelClient->BoundsRect(), TRect(0, 41, 380, 159));
  // Buttons anchored right follow a wider window.
  const Integer okLeft = f->ButtonOK->Left();
  f->SetClientWidth(420);
  EXPECT_EQ(f->ButtonOK->Left(), okLeft + 40);
  f->SetClientWidth(380);

  // Typing goes through KeyPress (digits dropped, ё made е) into the native edit.
  f->EditName->SetFocus();
  Driver->ProcessEvents();
  EXPECT_TRUE(f->EditName->Focused());
  Driver->Type(QStringLiteral("Пётр7 Ив"));
  EXPECT_EQ(f->EditName->Text(), QStringLiteral("Петр Ив"));

  // The menu by caption path and by its short cut; the form previews keys and may keep them.
  Driver->ChooseMenu(f, QStringLiteral("Файл|Сохранить"));
  Driver->KeyClick('S', TShiftState{ssCtrl});
  EXPECT_EQ(f->Saves, 2);
  f->Keys.clear();
  Driver->KeyClick(VK_F2);
  EXPECT_EQ(f->Keys, QStringList{QStringLiteral("form:%1").arg(VK_F2)});

  // Enter is the default button's; the handler bound by name runs.
  Driver->KeyClick(VK_RETURN);
  EXPECT_EQ(f->OkClicks, 1);

  const String png = QDir::temp().filePath(QStringLiteral("kez_dialog_form.png"));
  ASSERT_TRUE(Driver->SavePng(f, png));
  const QImage img(png);
  EXPECT_EQ(img.width(), 380);
  EXPECT_GT(img.height(), 200);  // the menu bar is above the client area
}

TEST_F(FormsTest, ModalChainEndsCleanlyWhenATimerTerminatesUnderAnOpenBox) {
  TPlainForm* a = NewPlainForm(QStringLiteral("A"));
  TPlainForm* b = nullptr;
  Application->CreateForm(b);
  b->SetCaption(QStringLiteral("B"));
  QStringList log;
  Integer modalResult = -1, boxResult = -1;
  auto* timer = new TTimer(b);
  timer->SetEnabled(false);
  timer->SetInterval(30);
  timer->OnTimer = [&](TObject*) {
    log << QStringLiteral("terminate");
    timer->SetEnabled(false);
    Application->Terminate();
  };
  b->OnShow = [&](TObject*) {
    Driver->Later(0, [&] {
      log << QStringLiteral("box");
      timer->SetEnabled(true);
      boxResult = Application->MessageBox(QStringLiteral("Версия программы не соответствует БД!"),
                                          QStringLiteral("Ошибка"), MB_OK | MB_ICONERROR);
      log << QStringLiteral("box returned");
    });
  };
  Driver->ExpectMessageBox(QStringLiteral("Версия программы не соответствует БД!"), QStringLiteral("Ошибка"), 0);
  Driver->Later(0, [&] {
    log << QStringLiteral("A opens B");
    modalResult = b->ShowModal();
    log << QStringLiteral("B returned");
  });
  a->Show();
  EXPECT_TRUE(Driver->RunApplication(20));
  EXPECT_TRUE(Application->Terminated());
  EXPECT_EQ(modalResult, mrCancel);
  EXPECT_EQ(boxResult, 0);
  EXPECT_EQ(log, (QStringList{"A opens B", "box", "terminate", "box returned", "B returned"}));
  EXPECT_FALSE(b->Visible());
}

TEST_F(FormsTest, ClosingTheMainFormEndsTheProgramAndOtherFormsJustHide) {
  TPlainForm* main = NewPlainForm(QStringLiteral("Main"));
  TPlainForm* other = NewPlainForm(QStringLiteral("Other"));
  EXPECT_EQ(Application->MainForm(), main);
  int closes = 0;
  main->OnClose = [&](TObject*, TCloseAction&) { ++closes; };
  bool askedOther = false;
  other->OnCloseQuery = [&](TObject*, bool& CanClose) {
    askedOther = true;
    CanClose = true;
  };
  // A form closed with caFree goes once the messages being handled are done.
  TPlainForm* freed = NewPlainForm(QStringLiteral("Freed"));
  freed->OnClose = [](TObject*, TCloseAction& Action) { Action = caFree; };
  bool freedGone = false;
  freed->OnDestroy = [&](TObject*) { freedGone = true; };
  Driver->Later(0, [&] {
    other->Show();
    other->Close();
    EXPECT_FALSE(other->Visible());
    freed->Show();
    freed->Close();
    EXPECT_FALSE(freedGone);
    EXPECT_FALSE(Application->Terminated());
    Driver->Later(10, [&] { main->Close(); });
  });
  EXPECT_TRUE(Driver->RunApplication(20));
  EXPECT_TRUE(freedGone);
  EXPECT_TRUE(askedOther);
  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(Application->Terminated());
}

// The window system closing a form (its title bar's cross) asks the form first: a form that refuses stays on the
// screen, one that agrees goes; and a window of the toolkit's own that no control owns takes its mouse as ever.
TEST_F(FormsTest, AFormClosedByTheWindowSystemAsksFirstAndOtherWindowsKeepTheirMouse) {
  TPlainForm* main = NewPlainForm(QStringLiteral("Main"));
  TPlainForm* asked = NewPlainForm(QStringLiteral("Asked"));
  bool mayClose = false;
  int questions = 0;
  asked->OnCloseQuery = [&](TObject*, bool& CanClose) {
    ++questions;
    CanClose = mayClose;
  };
  asked->Show();
  Driver->ProcessEvents();
  QWidget* w = asked->Widget();
  ASSERT_TRUE(w && w->isVisible());
  w->close();
  EXPECT_EQ(questions, 1);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(asked->Visible());
  mayClose = true;
  w->close();  // the form hides itself, as its own Close does
  EXPECT_EQ(questions, 2);
  EXPECT_FALSE(w->isVisible());
  EXPECT_FALSE(asked->Visible());

  QWidget plain;
  plain.setGeometry(40, 40, 120, 60);
  int pressed = 0, released = 0;
  struct TCounter : QObject {
    int* Pressed;
    int* Released;
    bool eventFilter(QObject*, QEvent* E) override {
      if (E->type() == QEvent::MouseButtonPress) ++*Pressed;
      if (E->type() == QEvent::MouseButtonRelease) ++*Released;
      return false;
    }
  } counter;
  counter.Pressed = &pressed;
  counter.Released = &released;
  plain.show();
  Driver->ProcessEvents();
  plain.installEventFilter(&counter);
  // The pointer comes from a form onto it: the form hears that the mouse left it.
  main->Show();
  Driver->ProcessEvents();
  Driver->MouseMove(main, TPoint(5, 5));
  int left = 0;
  main->WindowProc = [&, old = main->WindowProc](TMessage& M) {
    if (M.Msg == CM_MOUSELEAVE) ++left;
    old(M);
  };
  QMouseEvent onto(QEvent::MouseMove, QPointF(12, 12), plain.mapToGlobal(QPointF(12, 12)), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&plain, &onto);
  EXPECT_EQ(left, 1);
  for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent e(type, QPointF(10, 10), plain.mapToGlobal(QPointF(10, 10)), Qt::LeftButton,
                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&plain, &e);
  }
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(released, 1);
}

TEST_F(FormsTest, ExceptionInAHandlerIsShownAndTheProgramGoesOn) {
  TPlainForm* main = NewPlainForm(QStringLiteral("Main"));
  auto* failing = new TTestButton(main);
  failing->SetParent(main);
  failing->OnClick = [](TObject*) { throw EConvertError("'abc' is not a valid integer value"); };
  auto* silent = new TTestButton(main);
  silent->SetParent(main);
  silent->SetLeft(100);
  silent->OnClick = [](TObject*) { throw EAbort("aborted"); };
  auto* next = new TTestButton(main);
  next->SetParent(main);
  next->SetLeft(200);
  bool goesOn = false;
  next->OnClick = [&](TObject*) {
    goesOn = true;
    Application->Terminate();
  };
  Application->SetTitle(QStringLiteral("KEZ.ERP"));
  // The box shows the message (a full stop added) under the application's title; EAbort shows nothing.
  Driver->ExpectMessageBox(QStringLiteral("'abc' is not a valid integer value."), QStringLiteral("KEZ.ERP"), IDOK);
  Driver->Later(10, [&] {
    Driver->Click(failing);
    Driver->Click(silent);
    Driver->Click(next);
  });
  EXPECT_TRUE(Driver->RunApplication(20));
  EXPECT_TRUE(goesOn);
  EXPECT_TRUE(Driver->AllExpectationsMet());
  EXPECT_EQ(Driver->SeenBoxes().size(), 1);
}

// An error's box ends its sentence with one full stop (after a letter or digit only); when the program's own display
// of an error fails, the error is still shown in the plain box, its details saying why the display failed.
TEST_F(FormsTest, ShownErrorsEndWithOneFullStopAndAFailedDisplaySaysWhy) {
  Application->SetTitle(QStringLiteral("KEZ.ERP"));
  const std::pair<const char16_t*, const char16_t*> texts[] = {{u"Нет связи", u"Нет связи."},
                                                               {u"Код 42", u"Код 42."},
                                                               {u"Запись удалена.", u"Запись удалена."},
                                                               {u"Продолжить?", u"Продолжить?"},
                                                               {u"(пусто)", u"(пусто)"}};
  for (const auto& [raised, shown] : texts) {
    SCOPED_TRACE(QString::fromUtf16(raised).toStdString());
    Driver->ExpectMessageBox(QString::fromUtf16(shown), QStringLiteral("KEZ.ERP"), IDOK);
    Application->ShowException(Exception(QString::fromUtf16(raised)));
    EXPECT_TRUE(Driver->AllExpectationsMet());
  }
  Application->OnException = [](TObject*, Exception*) { throw std::runtime_error("окно сообщения не создано"); };
  for (const auto& [raised, shown] : texts) {
    SCOPED_TRACE(QString::fromUtf16(raised).toStdString());
    Driver->ExpectMessageBox(QString::fromUtf16(shown), QStringLiteral("KEZ.ERP"), IDOK);
    try {
      throw Exception(QString::fromUtf16(raised));
    } catch (...) {
      Application->HandleException(Application);
    }
    EXPECT_TRUE(Driver->AllExpectationsMet());
    ASSERT_FALSE(Driver->SeenBoxDetails().isEmpty());
    EXPECT_EQ(Driver->SeenBoxDetails().back(),
              QStringLiteral("Ошибку не удалось показать обычным образом: окно сообщения не создано"));
  }
  Application->OnException = nullptr;
}

// An error raised by the program's handler of its activation is shown, not lost.
TEST_F(FormsTest, AnErrorOfTheActivationHandlerIsShown) {
  Application->SetTitle(QStringLiteral("KEZ.ERP"));
  Application->SetActiveState(false);
  Application->OnActivate = [](TObject*) { throw Exception(QStringLiteral("Сеанс истёк")); };
  Driver->ExpectMessageBox(QStringLiteral("Сеанс истёк."), QStringLiteral("KEZ.ERP"), IDOK);
  Application->SetActiveState(true);
  EXPECT_TRUE(Driver->AllExpectationsMet());
  Application->OnActivate = nullptr;
}

TEST_F(FormsTest, CreateFormWithoutAClassIsRefused) {
  TPlainForm* f = nullptr;
  EXPECT_THROW(Application->CreateForm(nullptr, &f), EInvalidOperation);
  EXPECT_EQ(f, nullptr);
}

TEST_F(FormsTest, CreateFormSetsTheReferenceFirstAndTheFirstFormCompletedIsMain) {
  OuterForm = nullptr;
  InnerForm = nullptr;
  OuterSawItself = false;
  Application->CreateForm(OuterForm);
  EXPECT_TRUE(OuterSawItself);
  ASSERT_NE(InnerForm, nullptr);
  EXPECT_EQ(Application->MainForm(), InnerForm);
  // The main form's window exists from the moment it is the main form, shown or not.
  EXPECT_TRUE(InnerForm->HandleAllocated());
}

TEST_F(FormsTest, AFormWhoseCreationFailedClaimsNoReferenceAfterwards) {
  TFailingForm* failed = nullptr;
  TFailingForm::Fail = true;
  EXPECT_THROW(Application->CreateForm(TFailingForm::StaticClass(), &failed), EInvalidOperation);
  TFailingForm::Fail = false;
  EXPECT_EQ(failed, nullptr);
  // A form of the same class made another way (as a layout makes one) is not the failed call's.
  TObject* made = TFailingForm::StaticClass()->CreateInstance(Application);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(failed, nullptr);
  TPlainForm* plain = nullptr;
  Application->CreateForm(plain);
  EXPECT_NE(plain, nullptr);
  EXPECT_EQ(failed, nullptr);
}

TEST_F(FormsTest, AFailureShowingTheMainFormIsShownAndTheProgramRuns) {
  TPlainForm* main = NewPlainForm(QStringLiteral("Main"));
  // The main form starts minimized and the program's handler of that fails.
  main->SetWindowState(wsMinimized);
  Application->OnMinimize = [](TObject*) { throw Exception(QStringLiteral("Настройки окна не прочитаны")); };
  Application->SetTitle(QStringLiteral("KEZ.ERP"));
  Driver->ExpectMessageBox(QStringLiteral("Настройки окна не прочитаны."), QStringLiteral("KEZ.ERP"), IDOK);
  bool ran = false;
  Driver->Later(20, [&] {
    ran = true;
    Application->Terminate();
  });
  EXPECT_TRUE(Driver->RunApplication(20));
  EXPECT_TRUE(ran);
  EXPECT_TRUE(Driver->AllExpectationsMet());
  EXPECT_EQ(Driver->SeenBoxes().size(), 1);
}

TEST_F(FormsTest, AQuitRequestEndsTheRunWithItsCodeAndResetForgetsTheProgram) {
  NewPlainForm(QStringLiteral("Main"));
  int idles = 0;
  int idlesAfterQuit = 0;
  Application->OnIdle = [&](TObject*, bool& Done) {
    ++idles;
    if (Application->Terminated()) ++idlesAfterQuit;
    if (idles == 1) PostQuitMessage(3);
    Done = true;
  };
  Application->SetTitle(QStringLiteral("KEZ.ERP"));
  Application->SetHintPause(10);
  // Every handler of the program; after the reset none is left.
  const auto notify = [](TObject*) {};
  Application->OnException = [](TObject*, Exception*) {};
  Application->OnHint = notify;
  Application->OnActivate = notify;
  Application->OnDeactivate = notify;
  Application->OnMinimize = notify;
  Application->OnRestore = notify;
  Application->OnModalBegin = notify;
  Application->OnModalEnd = notify;
  Application->OnMessage = [](TMsg&, bool&) {};
  Application->OnShortCut = [](TWMKey&, bool&) {};
  Application->OnShowHint = [](String&, bool&, THintInfo&) {};
  EXPECT_TRUE(Driver->RunApplication(20));
  // The quit request is the step's message: the program ends with its code and is not idle after it.
  EXPECT_TRUE(Application->Terminated());
  EXPECT_EQ(Application->ExitCode(), 3);
  EXPECT_EQ(idles, 1);
  EXPECT_EQ(idlesAfterQuit, 0);
  Application->Reset();
  EXPECT_FALSE(Application->Terminated());
  EXPECT_EQ(Application->ExitCode(), 0);
  EXPECT_EQ(Application->MainForm(), nullptr);
  EXPECT_FALSE(bool(Application->OnIdle));
  const std::pair<const char*, bool> handlers[] = {
      {"OnException", bool(Application->OnException)},   {"OnHint", bool(Application->OnHint)},
      {"OnActivate", bool(Application->OnActivate)},     {"OnDeactivate", bool(Application->OnDeactivate)},
      {"OnMinimize", bool(Application->OnMinimize)},     {"OnRestore", bool(Application->OnRestore)},
      {"OnModalBegin", bool(Application->OnModalBegin)}, {"OnModalEnd", bool(Application->OnModalEnd)},
      {"OnMessage", bool(Application->OnMessage)},       {"OnShortCut", bool(Application->OnShortCut)},
      {"OnShowHint", bool(Application->OnShowHint)}};
  for (const auto& [name, assigned] : handlers) EXPECT_FALSE(assigned) << name << " outlived the reset";
  EXPECT_NE(Application->Title(), QStringLiteral("KEZ.ERP"));
  EXPECT_EQ(Application->HintPause(), 500);
}

TEST_F(FormsTest, ModalDialogAnswersEnterAndEscapeThroughItsButtons) {
  TPlainForm* main = NewPlainForm(QStringLiteral("Main"));
  main->Show();
  DialogForm = nullptr;
  Application->CreateForm(DialogForm);
  TDialogForm* f = DialogForm;
  Integer first = -1, second = -1;
  Driver->WhileModal([&] {
    Driver->Focus(f->EditName);
    Driver->Type(QStringLiteral("Иванов"));
    Driver->KeyClick(VK_RETURN);
  });
  first = f->ShowModal();
  EXPECT_EQ(first, mrOk);
  EXPECT_EQ(f->EditName->Text(), QStringLiteral("Иванов"));
  Driver->WhileModal([&] { Driver->KeyClick(VK_ESCAPE); });
  second = f->ShowModal();
  EXPECT_EQ(second, mrCancel);
  EXPECT_FALSE(f->Visible());
  EXPECT_THROW(
      {
        f->Show();
        f->ShowModal();
      },
      EInvalidOperation);
  f->Hide();
}

// A double click on a form's own surface is a double click (OnDblClick), not two single clicks.
TEST_F(FormsTest, ADoubleClickOnAFormIsOneDoubleClick) {
  TPlainForm* f = NewPlainForm(QStringLiteral("Main"));
  f->Show();
  int clicks = 0, doubles = 0;
  f->OnClick = [&](TObject*) { ++clicks; };
  f->OnDblClick = [&](TObject*) { ++doubles; };
  Driver->DblClickAt(f, TPoint(20, 20));
  EXPECT_EQ(doubles, 1);
  EXPECT_LE(clicks, 1);
}

TEST_F(FormsTest, TheApplicationHearsEachModalWindowOpenAndCloseWithItsLevel) {
  // A program holds its background refresh while a modal window is up: it is told when each one opens and when
  // it closes, a box over a modal form too, and the level says how many are up.
  TPlainForm* main = NewPlainForm(QStringLiteral("Main"));
  main->Show();
  TPlainForm* dialog = NewPlainForm(QStringLiteral("Dialog"));
  QStringList log;
  Application->OnModalBegin = [&](TObject*) { log << QStringLiteral("begin %1").arg(Application->ModalLevel()); };
  Application->OnModalEnd = [&](TObject*) { log << QStringLiteral("end %1").arg(Application->ModalLevel()); };
  Driver->ExpectMessageBox(QStringLiteral("Сохранить изменения?"), QStringLiteral("Накладная"), IDNO);
  Driver->WhileModal([&] {
    Application->MessageBox(QStringLiteral("Сохранить изменения?"), QStringLiteral("Накладная"), MB_YESNO);
    dialog->SetModalResult(mrOk);
  });
  EXPECT_EQ(dialog->ShowModal(), mrOk);
  EXPECT_TRUE(Driver->AllExpectationsMet());
  EXPECT_EQ(log, (QStringList{"begin 1", "begin 2", "end 1", "end 0"}));
}

TEST_F(FormsTest, TabFollowsTabOrderAndSkipsDisabledControls) {
  TPlainForm* f = NewPlainForm(QStringLiteral("Tabs"));
  TTestEdit* e[3];
  for (int i = 0; i < 3; ++i) {
    e[i] = new TTestEdit(f);
    e[i]->SetName(QStringLiteral("E%1").arg(i));
    e[i]->SetParent(f);
    e[i]->SetTop(10 + 30 * i);
  }
  e[0]->SetTabOrder(2);  // order: E1, E2, E0
  f->Show();
  Driver->ProcessEvents();
  e[1]->SetFocus();
  Driver->ProcessEvents();
  QStringList seen;
  for (int i = 0; i < 3; ++i) {
    Driver->KeyClick(VK_TAB);
    seen << (f->ActiveControl() ? f->ActiveControl()->Name() : QStringLiteral("-"));
  }
  EXPECT_EQ(seen, (QStringList{"E2", "E0", "E1"}));
  e[2]->SetEnabled(false);
  Driver->KeyClick(VK_TAB, TShiftState{ssShift});
  EXPECT_EQ(f->ActiveControl(), e[0]);
  int enters = 0, exits = 0;
  e[1]->OnEnter = [&](TObject*) { ++enters; };
  e[0]->OnExit = [&](TObject*) { ++exits; };
  Driver->KeyClick(VK_TAB);
  EXPECT_EQ(f->ActiveControl(), e[1]);
  EXPECT_EQ(enters, 1);
  EXPECT_EQ(exits, 1);
}

namespace {
// A layout whose form is visible as soon as it is created, as the login dialog is.
class TShownForm : public TForm {
  DECLARE_CLASS(TShownForm, TForm)
 public:
  explicit TShownForm(TComponent* AOwner) : TForm(AOwner) {}
  int Activations = 0;
  void FormActivate(TObject*) { ++Activations; }
};
IMPLEMENT_CLASS(TShownForm, TForm)
PUBLISHED_BEGIN(TShownForm)
  PUBLISH_METHOD(FormActivate);
PUBLISHED_END
TShownForm* ShownForm = nullptr;

// A drop-down that never takes the activation: its clicks answer MA_NOACTIVATE.
class TDropDown : public TPlainForm {
 public:
  explicit TDropDown(TComponent* AOwner) : TPlainForm(AOwner) { SetBorderStyle(bsNone); }
  void WndProc(TMessage& Message) override {
    if (Message.Msg == WM_MOUSEACTIVATE) {
      Message.Result = MA_NOACTIVATE;
      return;
    }
    TPlainForm::WndProc(Message);
  }
};
}  // namespace

TEST_F(FormsTest, AVisibleLayoutShowsAndActivatesTheFormWhenCreated) {
  RegisterLayoutResource(QStringLiteral("TShownForm"), QByteArray("object ShownForm: TShownForm\n"
                                                                  "  Caption = 'Авторизация'\n"
                                                                  "  ClientHeight = 120\n"
                                                                  "  ClientWidth = 240\n"
                                                                  "  Position = poScreenCenter\n"
                                                                  "  Visible = True\n"
                                                                  "  OnActivate = FormActivate\n"
                                                                  "end\n"));
  Application->CreateForm(ShownForm);
  ASSERT_NE(ShownForm, nullptr);
  EXPECT_TRUE(ShownForm->Visible());
  ASSERT_TRUE(Driver->WaitFor([] { return ShownForm->Activations > 0; }));
  EXPECT_EQ(Screen->ActiveForm(), ShownForm);
  // Centred on the screen once, then its position is its own.
  const TRect screen = Screen->Monitors(0)->BoundsRect();
  EXPECT_EQ(ShownForm->Left(), screen.Left + (screen.Width() - ShownForm->Width()) / 2);
  EXPECT_EQ(ShownForm->Position(), poDesigned);
  UnregisterLayoutResource(QStringLiteral("TShownForm"));
}

TEST_F(FormsTest, ANoActivateDropDownLeavesTheFocusWhereItWas) {
  TPlainForm* main = NewPlainForm(QStringLiteral("Main"));
  auto* edit = new TTestEdit(main);
  edit->SetParent(main);
  main->Show();
  edit->SetFocus();
  Driver->ProcessEvents();
  ASSERT_TRUE(edit->Focused());
  auto* drop = NewObject<TDropDown>(Application);
  drop->SetBounds(main->Left() + 20, main->Top() + 60, 150, 80);
  auto* button = new TTestButton(drop);
  button->SetParent(drop);
  int clicks = 0;
  button->OnClick = [&](TObject*) { ++clicks; };
  drop->Show();
  Driver->ProcessEvents();
  EXPECT_TRUE(drop->NoActivate());
  EXPECT_TRUE(edit->Focused());
  EXPECT_EQ(Screen->ActiveForm(), main);
  // Clicks into it work and still leave the focus in the edit.
  Driver->Click(button);
  Driver->ProcessEvents();
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(edit->Focused());
  EXPECT_TRUE(main->Active());
}

TEST_F(FormsTest, WaitingInputIsSeenBeforeItIsHandledAndKeepsItsOrder) {
  TPlainForm* main = NewPlainForm(QStringLiteral("Main"));
  auto* edit = new TTestEdit(main);
  edit->SetParent(main);
  main->Show();
  edit->SetFocus();
  Driver->ProcessEvents();
  QString typed;
  edit->OnKeyPress = [&](TObject*, Char& Key) { typed += Key; };
  EXPECT_FALSE(IsInputPending());
  for (QChar c : QStringLiteral("аб")) {
    QCoreApplication::postEvent(edit->Widget(), new QKeyEvent(QEvent::KeyPress, 0, Qt::NoModifier, QString(c)));
    QCoreApplication::postEvent(edit->Widget(), new QKeyEvent(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c)));
  }
  EXPECT_TRUE(IsInputPending());
  EXPECT_TRUE(typed.isEmpty()) << "asking handles nothing";
  Application->ProcessMessages();
  EXPECT_EQ(typed, QStringLiteral("аб"));
  EXPECT_EQ(edit->Text(), QStringLiteral("аб"));
  EXPECT_FALSE(IsInputPending());
}

TEST_F(FormsTest, AWaitingClickCanBeLookedAtAndTakenAwayBeforeItActs) {
  TPlainForm* main = NewPlainForm(QStringLiteral("Main"));
  auto* button = new TTestButton(main);
  button->SetParent(main);
  button->SetBounds(20, 30, 80, 25);
  auto* other = new TTestButton(main);
  other->SetParent(main);
  other->SetBounds(120, 30, 80, 25);
  int clicks = 0, downs = 0;
  button->OnClick = [&](TObject*) { ++clicks; };
  button->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, Integer, Integer) { ++downs; };
  main->Show();
  Driver->ProcessEvents();
  const TPoint screen = button->ClientToScreen(TPoint(7, 9));
  auto postClick = [&] {
    for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
      QCoreApplication::postEvent(
          button->Widget(),
          new QMouseEvent(type, QPointF(7, 9), QPointF(screen.X, screen.Y), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::ShiftModifier));
  };
  postClick();
  TMsg m;
  // Looked at without removing: the press as the window's message, in its client coordinates.
  ASSERT_TRUE(PeekMessage(&m, button->Handle(), WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, PM_NOREMOVE));
  EXPECT_EQ(m.message, UINT(WM_LBUTTONDOWN));
  EXPECT_EQ(m.hwnd, button->Handle());
  EXPECT_EQ(TPoint(GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)), TPoint(7, 9));
  EXPECT_TRUE(m.wParam & MK_SHIFT);
  EXPECT_FALSE(PeekMessage(&m, other->Handle(), WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, PM_NOREMOVE));
  EXPECT_FALSE(PeekMessage(&m, button->Handle(), WM_RBUTTONDOWN, WM_RBUTTONDBLCLK, PM_NOREMOVE));
  EXPECT_EQ(downs, 0) << "looking handles nothing";
  Application->ProcessMessages();
  EXPECT_EQ(clicks, 1);
  // Taken away, the press never reaches the control.
  postClick();
  ASSERT_TRUE(PeekMessage(&m, button->Handle(), WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, PM_REMOVE));
  Application->ProcessMessages();
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(PeekMessage(&m, button->Handle(), WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, PM_NOREMOVE));
}

// The window system may report a form active after it was hidden (a focus change delivered late): its OnActivate,
// which opens the form's data afresh, runs only for a form that shows.
TEST_F(FormsTest, AHiddenFormIsNotActivatedByALateReport) {
  TPlainForm f(nullptr);
  int activations = 0;
  f.OnActivate = [&](TObject*) { ++activations; };
  f.Perform(CM_ACTIVATE, 0, 0);
  EXPECT_EQ(activations, 0) << "hidden";
  f.Show();
  const int shown = activations;
  f.Perform(CM_ACTIVATE, 0, 0);
  EXPECT_EQ(activations, shown + 1) << "shown";
  f.Hide();
  f.Perform(CM_ACTIVATE, 0, 0);
  EXPECT_EQ(activations, shown + 1) << "hidden again";
}
