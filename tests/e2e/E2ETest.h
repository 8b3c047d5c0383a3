// What the end-to-end tests share: the desktop (started once per test program), the program started on it for a
// test, and a user's moves: logging in, the main menu, clicking a control of a window by its layout name.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "tests/common/TestEnv.h"
#include "tests/e2e/Client.h"
#include "tests/e2e/XDesktop.h"

namespace E2E {

// A main-menu entry: its title and entry (0-based as shown), the window it opens ("" for none in this build), the
// window's layout and the picture's name.
struct TMenuEntry {
  int Title, Item;
  const char16_t* Window;
  const char* FormClass;
  const char* Picture;
};
// Every entry of the main menu of the login "sys", in the menu's order.
const std::vector<TMenuEntry>& MainMenuEntries();

// The report preview's tool bar buttons, in the order the report engine lays them out.
enum TPreviewButton {
  pbFit,
  pbWidth,
  pb100,
  pbZoom,
  pbFirst,
  pbPrior,
  pbNext,
  pbLast,
  pbGoto,
  pbFind,
  pbCopy,
  pbSetup,
  pbPrint,
  pbLoad,
  pbSave,
  pbCancel,
  pbClose,
  pbCount
};
// The middles of the preview's tool bar buttons (in screen coordinates), found on the screen: each button's
// caption is ink apart from its neighbours', left to right; fewer when the bar is not drawn yet.
std::vector<QPoint> PreviewButtons(const TWindow& Preview);

// A window on screen and its layout.
struct TFormWindow {
  TWindow Window;
  std::shared_ptr<TLayout> Layout;
  bool Valid() const { return Window.Valid(); }
  // A control's middle, in screen coordinates.
  QPoint At(const QString& Control) const {
    return Window.At(Layout->Center(Control).x(), Layout->Center(Control).y());
  }
};

class TE2ETest : public ::testing::Test {
 public:
  void SetUp() override;
  void TearDown() override;

  // Starts the program (asserting that it starts); Prepare, when given, sets the client up before its start.
  void StartProgram(const std::function<void(TClient&)>& Prepare = nullptr);
  // Starts a second program beside Client, as Second; like Client it must have ended by the test's end.
  void StartSecondProgram();
  // Puts the user's hands on the program C (Client or Second): the windows WaitForm, the main menu and
  // ExpectCleanEnd take are then C's own, and C's window in front (waited for, when it has just started) is brought
  // to the front, as a click on its task-bar entry does. Without it they take any window, ExpectCleanEnd Client.
  void Use(TClient& C);
  // Waits for the window with Title to have the focus (asserting that it comes), its layout from FormClass.
  TFormWindow WaitForm(const QString& Title, const QString& FormClass, int TimeoutMs = 30000);
  // Clicks the control Name of Form.
  void ClickControl(const TFormWindow& Form, const QString& Name);
  // Clicks the control of Form whose caption is Caption.
  void ClickCaption(const TFormWindow& Form, const QString& Caption);
  // The middle of a grid's data row Row (0 the first shown), in screen coordinates: rows of the grid library's
  // standard height below one title row.
  QPoint GridRow(const TFormWindow& Form, const QString& Grid, int Row);
  // Waits until the psql output of Query equals Expected (up to TimeoutMs); the last output when it never does.
  QString WaitSql(const QString& Query, const QString& Expected, int TimeoutMs = 20000);
  // Clicks into the text box Name of Form, selects all it holds and types Text.
  void TypeIntoBox(const TFormWindow& Form, const QString& Name, const QString& Text);
  // Drops down the focused box's list with Alt+Down and takes its first entry with Down and Enter.
  void PickFirst();
  // Drops down the list of the box Box with a click on its arrow, moves the pointer down into the list as a hand
  // does (the list stays open, its selection following the pointer) and clicks the list's first entry.
  void PickFirstByMouse(const TFormWindow& Form, const QString& Box, const QString& PictureName);
  // "Производство" > "Табель", "Добавить": the new shift record's dialog filled as a time-keeper fills it: the first
  // product and its first request line, the worker found by typing "Иванов" in the workers' list, Quantity and Hours
  // typed. With Pictures, the product's list is dropped with the mouse and the dialog and the list are pictured
  // as Pictures-new and Pictures-product-list; without, the keys drop it.
  void OpenShiftEntry(TFormWindow& Production, TFormWindow& Entry, const QString& Quantity, const QString& Hours,
                      const QString& Pictures = QString());
  // Logs in through the login dialog; with Wanted, waits for the main window.
  void Login(const QString& User, const QString& Password, bool Wanted = true);
  // The main window.
  TFormWindow MainWindow();
  // The middles of the main menu's titles (in screen coordinates), left to right, read from the screen.
  std::vector<QPoint> MenuTitles();
  // Opens the main menu's title Title (0-based among the visible ones) and chooses its Item-th entry (0-based,
  // separators and hidden entries not counted); Item -1 clicks the title alone.
  void ChooseMenu(int Title, int Item);
  // The text of the message box in front, as Ctrl+C copies it (the caption, the text and the buttons between dashed
  // lines): the text alone, or "" when nothing was copied.
  QString BoxText();
  // What the box Name of Form holds: clicked into, all of it selected and copied with Ctrl+C.
  QString CopyBox(const TFormWindow& Form, const QString& Name);
  // The middle of the preview's tool bar button Button, once the bar shows all its buttons (waited for); a failure
  // and a null point when it never does.
  QPoint ToolButton(const TWindow& Preview, TPreviewButton Button);
  // Saves a picture of Window under the pictures folder as Name.png.
  void Picture(const TWindow& Window, const QString& Name);
  // Waits for the program's end (the one in hand) and checks that it was clean (exit code 0).
  void ExpectCleanEnd(int TimeoutMs = 30000);

  static TDesktop* Desktop();
  std::unique_ptr<TClient> Client;
  std::unique_ptr<TClient> Second;

 private:
  // The process whose windows are taken; 0 for any.
  qint64 HandPid() const { return FHand ? FHand->Pid() : 0; }
  TClient* FHand = nullptr;
};

}  // namespace E2E

#define REQUIRE_DESKTOP()                                                        \
  do {                                                                           \
    REQUIRE_TEST_DB();                                                           \
    if (!E2E::TE2ETest::Desktop()) FAIL() << "no desktop to run the program on"; \
  } while (0)
