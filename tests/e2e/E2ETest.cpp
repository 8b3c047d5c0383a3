/*
 * Drives the program as a user does, with mouse, keyboard and screen, for the tests built on this
 * fixture. One desktop serves the whole test program, while Client and Second belong to a single
 * test and are ended in TearDown. The usual path is StartProgram, Login, ChooseMenu and WaitForm,
 * whose result carries the window and its layout; the clicking helpers turn control names or
 * captions into screen points from it. Menu titles and preview buttons are found by scanning
 * pixels instead. FHand points at the program chosen with Use and owns nothing.
 */
#include "tests/e2e/E2ETest.h"

#include <QDir>
#include <QImage>

#include "tests/common/TestEnv.h"

// After Qt's headers: the key symbols' names.
#include <X11/keysym.h>

namespace E2E {

namespace {
// Pixels between the captions of two neighbouring preview buttons at the least (a caption's words are closer).
const int PreviewButtonGap = 7;
}  // namespace

// The first two numbers are the title and item that ChooseMenu takes, both from 0; then come the
// window's title, its form class and a picture name. So 2, 2 leads to TForm45, as OpenShiftEntry
// uses it. An asterisk ends a title of which only the beginning is fixed.
const std::vector<TMenuEntry>& MainMenuEntries() {
  static const std::vector<TMenuEntry> entries = {
      {0, 0, u"Подразделения (30)", "TForm30", "menu-departments"},
      {0, 1, u"Список рабочих (5)", "TForm5", "menu-workers"},
      {0, 2, u"Должности", "TForm26", "menu-positions"},
      {0, 3, u"Роли", "TForm32", "menu-roles"},
      {0, 4, u"Контрагенты", "TForm34", "menu-counterparties"},
      {0, 5, u"Номенклатура", "TForm28", "menu-nomenclature"},
      {0, 6, u"ТМЦ (3)", "TForm3", "menu-items"},
      {0, 7, u"Операции", "TForm8", "menu-operations"},
      {0, 8, u"Техпроцессы (4)", "TForm4", "menu-routings"},
      {0, 9, u"Роли", "TForm35", "menu-administration"},
      {1, 0, u"Склад ТМЦ (36)", "TForm36", "menu-stock"},
      {1, 1, u"", "", ""},
      {2, 0, u"Текущее производство (46)", "TForm46", "menu-current-production"},
      {2, 1, u"", "", ""},
      {2, 2, u"KEZ.ERP (Сервер:*", "TForm45", "menu-production"},
      {3, 0, u"Заявки в производство (41)", "TForm41", "menu-requests"},
      {4, 0, u"Отчеты", "TForm18", "menu-reports"},
  };
  return entries;
}

// The flag is separate from the pointer so that a failed start is reported once and not tried
// again; later calls then return null. The desktop is kept only after Start has succeeded.
TDesktop* TE2ETest::Desktop() {
  static std::unique_ptr<TDesktop> desktop;
  static bool tried = false;
  if (!tried) {
    tried = true;
    auto d = std::make_unique<TDesktop>();
    QString error;
    if (d->Start(&error))
      desktop = std::move(d);
    else
      ADD_FAILURE() << error.toStdString();
  }
  return desktop.get();
}

void TE2ETest::SetUp() {
  REQUIRE_DESKTOP();
  // The first test to get here waits for the demo data to load; later ones get the stored name.
  ASSERT_FALSE(Database().isEmpty());
}

void TE2ETest::TearDown() {
  const QString test = QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
  for (auto* c : {&Client, &Second}) {
    if (!*c || !(*c)->Running()) continue;
    // Picture and log are taken before the resets below, which kill the program and remove its
    // home folder with the log.
    Picture({}, QStringLiteral("left-running-") + test + (c == &Second ? QStringLiteral("-second") : QString()));
    ADD_FAILURE() << "the program was still running; its output:\n" << (*c)->Log().toStdString();
  }
  // Cleared before the clients go, so that it does not point at a destroyed one.
  FHand = nullptr;
  Second.reset();
  Client.reset();
}

// Prepare runs between making the client and starting it, the one moment when SetEnvironment and
// AddDesktopProgram have an effect. A client left from an earlier call is destroyed, and its
// program killed.
void TE2ETest::StartProgram(const std::function<void(TClient&)>& Prepare) {
  Client = std::make_unique<TClient>(*Desktop());
  if (Prepare) Prepare(*Client);
  QString error;
  ASSERT_TRUE(Client->Start(&error)) << error.toStdString();
}

// Starting the second program does not make it the one in hand; the test calls Use for that.
void TE2ETest::StartSecondProgram() {
  Second = std::make_unique<TClient>(*Desktop());
  QString error;
  ASSERT_TRUE(Second->Start(&error)) << error.toStdString();
}

// C must live until TearDown or the next Use, since just its address is kept. FHand is set even if
// the window then fails to appear.
void TE2ETest::Use(TClient& C) {
  FHand = &C;
  // A program just started shows its first window a moment later.
  TWindow front;
  TDesktop::WaitFor(
      [&] {
        front = Desktop()->Front(C.Pid());
        return front.Valid();
      },
      30000);
  ASSERT_TRUE(front.Valid()) << "the program shows no window";
  ASSERT_TRUE(Desktop()->Activate(front)) << "\"" << front.Title.toStdString() << "\" does not come to the front";
}

// On a timeout the failure is added here and an invalid form returned, so callers check Valid
// before going on. Without a FormClass the Layout stays null, and such a form cannot be given to
// ClickCaption or GridRow, which read it.
TFormWindow TE2ETest::WaitForm(const QString& Title, const QString& FormClass, int TimeoutMs) {
  TFormWindow f;
  f.Window = Desktop()->WaitActive(Title, TimeoutMs, HandPid());
  if (!f.Window.Valid()) {
    std::string shown;
    for (const TWindow& w : Desktop()->Windows())
      shown += " \"" + w.Title.toStdString() + "\" (" + std::to_string(w.Pid) + ")";
    const TWindow active = Desktop()->Active();
    // The asterisk of a title pattern is dropped from the picture's file name.
    Picture({}, QStringLiteral("missing-") + QString(Title).remove(u'*'));
    ADD_FAILURE() << "no window \"" << Title.toStdString() << "\" of "
                  << (HandPid() ? std::to_string(HandPid()) : "any") << " came to the front; on screen:" << shown
                  << "; active: \"" << active.Title.toStdString() << "\"";
    return f;
  }
  // Coming to the front is not enough: the window must also have its contents on screen before a
  // helper clicks in it or reads its pixels.
  EXPECT_TRUE(Desktop()->WaitDrawn(f.Window)) << Title.toStdString() << " is not drawn";
  Desktop()->Settle();
  if (!FormClass.isEmpty()) f.Layout = std::make_shared<TLayout>(FormClass);
  return f;
}

void TE2ETest::ClickControl(const TFormWindow& Form, const QString& Name) {
  ASSERT_TRUE(Form.Valid());
  Desktop()->Click(Form.At(Name));
}

void TE2ETest::ClickCaption(const TFormWindow& Form, const QString& Caption) {
  ASSERT_TRUE(Form.Valid());
  const QString name = Form.Layout->NameOf(Caption);
  ASSERT_FALSE(name.isEmpty());
  ClickControl(Form, name);
}

// Row counts from 0 at the top row on screen, so the grid must not be scrolled for a row number to
// mean a record. Row 7 lies 19 + 18 * 7 + 9 = 154 pixels below the grid's top, the middle of the
// eighth row.
QPoint TE2ETest::GridRow(const TFormWindow& Form, const QString& Grid, int Row) {
  const QRect grid = Form.Layout->Rect(Grid);
  const int title = 19, row = 18;
  return Form.Window.At(grid.left() + 40, grid.top() + title + row * Row + row / 2);
}

// Returns the last result read, even after a timeout, so that the caller's comparison shows what
// was there. Expected must have no blanks at its ends, because psql's output comes trimmed.
QString TE2ETest::WaitSql(const QString& Query, const QString& Expected, int TimeoutMs) {
  QString got;
  TDesktop::WaitFor(
      [&] {
        got = Sql(Query);
        return got == Expected;
      },
      TimeoutMs);
  return got;
}

void TE2ETest::TypeIntoBox(const TFormWindow& Form, const QString& Name, const QString& Text) {
  ClickControl(Form, Name);
  // Selecting the whole text first makes the typing replace what the box held instead of adding to
  // it.
  Desktop()->Key(XK_a, {XK_Control_L});
  Desktop()->Type(Text);
}

// Works on whatever has the keyboard focus, so the caller must first click the box or reach it
// with Tab. Waiting for the list to open and close keeps the keys from reaching the wrong window.
void TE2ETest::PickFirst() {
  TDesktop& d = *Desktop();
  d.Key(XK_Down, {XK_Alt_L});
  ASSERT_TRUE(d.WaitPopup(true)) << "the list does not drop down";
  d.Key(XK_Down);
  d.Key(XK_Return);
  ASSERT_TRUE(d.WaitPopup(false)) << "the list stays down";
}

void TE2ETest::PickFirstByMouse(const TFormWindow& Form, const QString& Box, const QString& PictureName) {
  TDesktop& d = *Desktop();
  const QRect box = Form.Layout->Rect(Box);
  const QPoint arrow = Form.Window.At(box.right() - 7, box.center().y());
  d.Click(arrow);
  ASSERT_TRUE(d.WaitPopup(true)) << "the list does not drop down";
  const QRect list = d.PopupRect();
  const QPoint first(list.left() + 40, list.top() + 10);
  // The pointer travels in eight steps, as a hand moves it, so that a list closing on the way is
  // noticed below. From 300, 100 to 140, 120 the fourth step is at 220, 110. Multiplying before
  // dividing makes the last step land exactly on the first row.
  for (int step = 1; step <= 8; ++step) d.MoveTo(arrow + (first - arrow) * step / 8);
  d.Settle();
  ASSERT_TRUE(d.PopupShown()) << "the list closed when the pointer moved into it";
  Picture({}, PictureName);
  d.Click(first);
  ASSERT_TRUE(d.WaitPopup(false)) << "the list stays down";
}

// Production and Entry are results, filled on the way. The entry form is left filled in but not
// confirmed, so the test decides how to end it. A non-empty Pictures picks the product with the
// mouse and names the pictures; otherwise the keyboard does it.
void TE2ETest::OpenShiftEntry(TFormWindow& Production, TFormWindow& Entry, const QString& Quantity,
                              const QString& Hours, const QString& Pictures) {
  TDesktop& d = *Desktop();
  const QString entryTitle = QStringLiteral("Заведение новой позиции (11)");
  ASSERT_NO_FATAL_FAILURE(ChooseMenu(2, 2));
  Production = WaitForm(QStringLiteral("KEZ.ERP (Сервер:*"), QStringLiteral("TForm45"));
  ASSERT_TRUE(Production.Valid());
  ClickCaption(Production, QStringLiteral("Добавить"));
  Entry = WaitForm(entryTitle, QStringLiteral("TForm11"));
  ASSERT_TRUE(Entry.Valid());
  if (!Pictures.isEmpty()) {
    Picture(Entry.Window, Pictures + QStringLiteral("-new"));
    ASSERT_NO_FATAL_FAILURE(
        PickFirstByMouse(Entry, QStringLiteral("LCB_id_doc"), Pictures + QStringLiteral("-product-list")));
  } else {
    ClickControl(Entry, QStringLiteral("LCB_id_doc"));
    ASSERT_NO_FATAL_FAILURE(PickFirst());
  }
  // Tab moves the focus on to the next box, which PickFirst then opens.
  d.Key(XK_Tab);
  ASSERT_NO_FATAL_FAILURE(PickFirst());
  ClickControl(Entry, QStringLiteral("Button3"));
  ASSERT_TRUE(WaitForm(QStringLiteral("Список рабочих (5)"), QString()).Valid());
  d.Type(QStringLiteral("Иванов"));
  d.Key(XK_Return);
  // The form returned here serves as a check only; Entry keeps the window and layout found
  // earlier, and the boxes below are located with them.
  ASSERT_TRUE(WaitForm(entryTitle, QString()).Valid()) << "not back in " << entryTitle.toStdString();
  TypeIntoBox(Entry, QStringLiteral("Edit3"), Quantity);
  TypeIntoBox(Entry, QStringLiteral("Edit6"), Hours);
}

void TE2ETest::Login(const QString& User, const QString& Password, bool Wanted) {
  const TFormWindow login = WaitForm(QStringLiteral("Авторизация*"), QStringLiteral("TForm23"));
  ASSERT_TRUE(login.Valid());
  TypeIntoBox(login, QStringLiteral("Edit1"), User);
  TypeIntoBox(login, QStringLiteral("Edit2"), Password);
  Desktop()->Key(XK_Return);
  // When the login is meant to be refused, the method returns right after the key, and the test
  // itself waits for what the program shows.
  if (Wanted) {
    ASSERT_TRUE(MainWindow().Valid());
  }
}

TFormWindow TE2ETest::MainWindow() { return WaitForm(QStringLiteral("KEZ.ERP"), QString()); }

// Returns the titles' middles in screen coordinates from left to right, so an index is the Title
// that ChooseMenu takes. The result is empty when the main window is not found.
std::vector<QPoint> TE2ETest::MenuTitles() {
  std::vector<QPoint> out;
  const TWindow main = Desktop()->Find(QStringLiteral("KEZ.ERP"), HandPid());
  if (!main.Valid()) return out;
  const QImage screen = Desktop()->Grab();
  // The menu bar is the top strip of the window; its titles are dark text on a light ground, words apart.
  const int top = main.Client.top() + 3, bottom = main.Client.top() + 15;
  // The start values make the first inked column open a title without closing one before it.
  int start = -1, last = -100;
  for (int x = main.Client.left(); x < main.Client.right(); ++x) {
    bool ink = false;
    for (int y = top; y <= bottom && !ink; ++y) ink = qGray(screen.pixel(x, y)) < 110;
    if (!ink) continue;
    // A gap of up to 7 stays within a title. With ink at 10 to 40, 45 to 70 and again from 90, the
    // first title runs from 10 to 70 and its middle is 40.
    if (x - last > 7) {
      if (start >= 0) out.push_back(QPoint((start + last) / 2, (top + bottom) / 2));
      start = x;
    }
    last = x;
  }
  if (start >= 0) out.push_back(QPoint((start + last) / 2, (top + bottom) / 2));
  return out;
}

std::vector<QPoint> PreviewButtons(const TWindow& Preview) {
  std::vector<QPoint> out;
  // The bar's one row of captions: dark (or, on a button not yet enabled, grey) text on the button face, the
  // captions of two buttons further apart than the words of one caption.
  const int top = Preview.Client.top() + 10, bottom = Preview.Client.top() + 24;
  const QImage bar =
      TE2ETest::Desktop()->Grab(QRect(Preview.Client.left(), top, Preview.Client.width(), bottom - top + 1));
  // The button face is sampled from the picture itself, so the threshold below follows the colours
  // in use: on a face of grey 240, ink is anything under 205.
  const QRgb face = bar.pixel(1, 1);
  int start = -1, last = -100;
  for (int x = 0; x < bar.width(); ++x) {
    // A pressed button's border runs through every row; a caption's letters are shorter.
    int inked = 0;
    for (int y = 0; y < bar.height(); ++y) inked += qGray(bar.pixel(x, y)) < qGray(face) - 35 ? 1 : 0;
    // The strip is 24 - 10 + 1 = 15 rows high and 15 * 3 / 4 gives 11, so a column with 11 or more
    // dark rows is taken for a border and skipped.
    if (inked == 0 || inked >= bar.height() * 3 / 4) continue;
    // With the last ink at column 50, ink at 57 still belongs to the caption and ink at 58 begins
    // the next one. The client's left edge is added to the results because the picture starts
    // there.
    if (x - last > PreviewButtonGap) {
      if (start >= 0) out.push_back(QPoint(Preview.Client.left() + (start + last) / 2, (top + bottom) / 2));
      start = x;
    }
    last = x;
  }
  if (start >= 0) out.push_back(QPoint(Preview.Client.left() + (start + last) / 2, (top + bottom) / 2));
  return out;
}

// An index means a button only when all captions were found, hence the wait for the exact number.
// Otherwise a failure is added and a null point returned. The order of TPreviewButton must be that
// of the bar.
QPoint TE2ETest::ToolButton(const TWindow& Preview, TPreviewButton Button) {
  std::vector<QPoint> buttons;
  TDesktop::WaitFor(
      [&] {
        buttons = PreviewButtons(Preview);
        return buttons.size() == size_t(pbCount);
      },
      20000);
  EXPECT_EQ(int(buttons.size()), int(pbCount)) << "the preview's toolbar shows " << buttons.size() << " buttons";
  return buttons.size() == size_t(pbCount) ? buttons[size_t(Button)] : QPoint();
}

void TE2ETest::ChooseMenu(int Title, int Item) {
  ASSERT_TRUE(MainWindow().Valid());
  const std::vector<QPoint> titles = MenuTitles();
  ASSERT_GT(int(titles.size()), Title) << "the main menu shows " << titles.size() << " titles";
  Desktop()->Click(titles[size_t(Title)]);
  // A negative Item stops after the click on the title, leaving the menu to the test.
  if (Item < 0) return;
  ASSERT_TRUE(Desktop()->WaitPopup(true)) << "the menu does not drop down";
  // The first Down reaches the first item, so item 2 takes three presses.
  for (int i = 0; i <= Item; ++i) Desktop()->Key(XK_Down);
  Desktop()->Key(XK_Return);
  ASSERT_TRUE(Desktop()->WaitPopup(false)) << "the menu stays down";
}

QString TE2ETest::BoxText() {
  Desktop()->Key(XK_c, {XK_Control_L});
  // The copied text has a dashed line before the title, between title and message, and around the
  // buttons. Splitting at those lines gives an empty part 0, the title as part 1 and the message
  // as part 2. With fewer than four parts the text is no such copy, and the result is empty.
  const QStringList parts = Desktop()->Clipboard().split(QStringLiteral("---------------------------\n"));
  return parts.size() > 3 ? parts[2].trimmed() : QString();
}

// This goes through the program's own selection and copying, so it replaces what the clipboard
// held.
QString TE2ETest::CopyBox(const TFormWindow& Form, const QString& Name) {
  ClickControl(Form, Name);
  Desktop()->Key(XK_a, {XK_Control_L});
  Desktop()->Key(XK_c, {XK_Control_L});
  return Desktop()->Clipboard();
}

void TE2ETest::Picture(const TWindow& Window, const QString& Name) {
  QString dir = qEnvironmentVariable("KEZ_E2E_PICTURES");
  if (dir.isEmpty()) dir = QDir::temp().filePath(QStringLiteral("kez-e2e-pictures"));
  QDir().mkpath(dir);
  Desktop()->SavePng(Window, dir + u'/' + Name + QStringLiteral(".png"));
}

void TE2ETest::ExpectCleanEnd(int TimeoutMs) {
  // Without a call of Use the first program is the one checked. Another one still running is
  // reported by TearDown.
  TClient* c = FHand ? FHand : Client.get();
  ASSERT_TRUE(c);
  const bool ended = c->WaitEnd(TimeoutMs);
  if (!ended) Picture({}, QStringLiteral("not-ended"));
  ASSERT_TRUE(ended) << "the program did not end";
  EXPECT_TRUE(c->EndedCleanly()) << c->End().toStdString() << "; its output:\n" << c->Log().toStdString();
}

}  // namespace E2E
