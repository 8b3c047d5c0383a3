// Every word a user reads is Russian: the real program walked from its login through every main-menu window, the
// dialogs those windows open with "Добавить", a report's preview with its find, go-to, save, open and print dialogs,
// and a refused entry's message box; and, in a second walk, the dialogs and questions of the windows' other buttons,
// the grids' menus and find dialog, the windows these open and theirs in turn, the time sheet, every report, the
// exports and a print. What each window showed (its title, captions, hints, menu items, column titles, its boxes'
// texts) is read from the file the program keeps for the tests (KEZ_TEXT_LOG). A text holding a Latin word not on
// the short list below fails, naming its window.
#include <X11/keysym.h>

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <map>

#include "tests/common/PrintServer.h"
#include "tests/e2e/E2ETest.h"

using namespace E2E;

namespace {
// Latin words a Russian user reads as they are: kinds of file, the spreadsheet program and its maker (the export's
// box is titled so), the program's name, the visual styles' names, the paint colours' standard, units, and the box's
// "OK".
const QStringList AllowedWords = {
    "PDF",    "XLSX",       "XLS",    "HTML",      "CSV",    "RTF",    "TXT",      "XML",      "QRP",      "ZUZ",
    "Excel",  "Microsoft",  "KEZ",    "ERP",       "OK",     "mm",     "cm",       "Windows",  "Amakrits", "Amethyst",
    "Kamri",  "Aqua",       "Light",  "Slate",     "Auric",  "Carbon", "Charcoal", "Dark",     "Cobalt",   "XEMedia",
    "Cyan",   "Dusk",       "Night",  "Emerald",   "Glossy", "Golden", "Graphite", "Iceberg",  "Classico", "Lavender",
    "Luna",   "Metropolis", "UI",     "Blue",      "Green",  "Onyx",   "Ruby",     "Sapphire", "Silver",   "Sky",
    "Smokey", "Grey",       "Tablet", "Turquoise", "Gray",   "Vapor",  "build",    "RAL"};

struct TShown {
  QString Window, Text;
};

class TextWalkTest : public TE2ETest {
 protected:
  QString LogFile() const { return QDir(Client->Home()).filePath(QStringLiteral("shown-texts.log")); }

  std::vector<TShown> Shown() const {
    std::vector<TShown> out;
    QFile f(LogFile());
    if (!f.open(QIODevice::ReadOnly)) return out;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
      const qsizetype tab = line.indexOf(u'\t');
      if (tab >= 0) out.push_back({line.left(tab), line.mid(tab + 1)});
    }
    return out;
  }

  // The window in front once it is another than Before (a dialog come up); an invalid window when none came.
  TWindow WaitOther(const TWindow& Before, int TimeoutMs = 20000) {
    TWindow w;
    const bool came = TDesktop::WaitFor(
        [&] {
          w = Desktop()->Active();
          return w.Valid() && w.Id != Before.Id;
        },
        TimeoutMs);
    if (!came) return {};
    Desktop()->WaitDrawn(w);
    Desktop()->Settle();
    return w;
  }

  // Closes the window in front (the window manager's close, then Esc for a question it asks) until Back is in front
  // again.
  void CloseBackTo(const TWindow& Back) {
    auto back = [&] { return Desktop()->Active().Id == Back.Id; };
    for (int i = 0; i < 4 && !back(); ++i) {
      if (i % 2 == 0)
        Desktop()->Key(XK_F4, {XK_Alt_L});
      else
        Desktop()->Key(XK_Escape);
      TDesktop::WaitFor(back, 5000);
    }
    EXPECT_TRUE(back()) << "not back in " << Back.Title.toStdString();
  }

  // Clicks the control of Form captioned Caption and, when a window comes within TimeoutMs, counts it as a dialog
  // read and closes it; whether one came.
  // With Deeper, a window of the program's come up is read further (ReadWithin).
  bool ReadDialog(const TFormWindow& Form, const QString& Caption, int TimeoutMs = 10000, bool Deeper = false) {
    ClickCaption(Form, Caption);
    const TWindow dialog = WaitOther(Form.Window, TimeoutMs);
    if (!dialog.Valid()) return false;
    ++Dialogs;
    if (Deeper) ReadWithin(dialog);
    CloseBackTo(Form.Window);
    return true;
  }

  // Reads a window of the program's that came up over another: its grids' menus and find dialog (once per
  // window), what a double click on its list's first row opens where that only opens a window, and the dialogs and
  // questions of its own "Добавить", "Изменить", "Удалить" and "Расход ТМЦ" (those that open any), each read in
  // turn. Elsewhere a double click this deep books (a receipt line accepted, a request line reserved).
  void ReadWithin(const TWindow& Window) {
    const QString layout = LayoutOf(Window.Title);
    if (layout.isEmpty() || Reading.contains(layout)) return;
    Reading << layout;
    const auto done = qScopeGuard([&] { Reading.remove(layout); });
    const TFormWindow inner{Window, std::make_shared<TLayout>(layout)};
    const QStringList grids = Grids(layout);
    if (!GridsRead.contains(layout)) {
      GridsRead << layout;
      for (const QString& grid : grids) ReadGridWindows(inner, grid);
    }
    static const QStringList opensOnly = {QStringLiteral("TForm37")};
    if (!grids.isEmpty() && opensOnly.contains(layout)) {
      Desktop()->DoubleClick(GridRow(inner, grids[0], 0));
      const TWindow opened = WaitOther(Window, 5000);
      EXPECT_TRUE(opened.Valid()) << "a double click in " << Window.Title.toStdString() << " opens nothing";
      if (opened.Valid()) {
        ++Dialogs;
        ReadWithin(opened);
        CloseBackTo(Window);
      }
    }
    for (const char16_t* button : {u"Добавить", u"Изменить", u"Удалить", u"Расход ТМЦ"})
      if (inner.Layout->HasCaption(QString::fromUtf16(button)) &&
          inner.Layout->Shown(inner.Layout->NameOf(QString::fromUtf16(button))))
        ReadDialog(inner, QString::fromUtf16(button), 5000, true);
  }

  // The layout of the program's window titled Title: the one layout whose caption it is, or the one a window is
  // shown with under a title of its own; "" for none or several.
  static QString LayoutOf(const QString& Title) {
    static const std::map<QString, QString> shownAs = {
        {QStringLiteral("Изменение данных о позиции (11)"), QStringLiteral("TForm11")}};
    if (const auto it = shownAs.find(Title); it != shownAs.end()) return it->second;
    static const QRegularExpression caption(QStringLiteral("^  Caption = '(.*)'$"),
                                            QRegularExpression::MultilineOption);
    const QDir layouts(TestEnv::SourceDir() + QStringLiteral("/resources/layouts"));
    QStringList found;
    for (const QString& file : layouts.entryList({QStringLiteral("TForm*.dfm")})) {
      QFile f(layouts.filePath(file));
      if (f.open(QIODevice::ReadOnly) && caption.match(QString::fromUtf8(f.readAll())).captured(1) == Title)
        found << file.chopped(4);
    }
    return found.size() == 1 ? found[0] : QString();
  }

  // The grid library's windows a user opens on a data grid: the menus of a right click on its titles and on a row,
  // and the find dialog of Ctrl+F in it.
  void ReadGridWindows(const TFormWindow& Form, const QString& Grid) {
    TDesktop& d = *Desktop();
    const QRect grid = Form.Layout->Rect(Grid);
    for (const QPoint at : {Form.Window.At(grid.left() + 40, grid.top() + 9), GridRow(Form, Grid, 0)}) {
      d.Click(at, 3);
      if (!d.WaitPopup(true, 1000)) continue;
      ++Menus;
      d.Key(XK_Escape);
      EXPECT_TRUE(d.WaitPopup(false)) << "the grid's menu stays";
    }
    d.Click(GridRow(Form, Grid, 0));
    d.Key(XK_f, {XK_Control_L});
    const TWindow find = WaitOther(Form.Window, 10000);
    EXPECT_TRUE(find.Valid()) << "Ctrl+F opens no find dialog";
    if (!find.Valid()) return;
    ++Dialogs;
    CloseBackTo(Form.Window);
  }

  // The data grids of a window's layout, by name.
  static QStringList Grids(const QString& FormClass) {
    QFile f(TestEnv::SourceDir() + QStringLiteral("/resources/layouts/") + FormClass + QStringLiteral(".dfm"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    static const QRegularExpression grid(QStringLiteral("object (\\w+): TDBGridEh\\b"));
    QStringList out;
    for (auto it = grid.globalMatch(QString::fromUtf8(f.readAll())); it.hasNext();) out << it.next().captured(1);
    return out;
  }

  // What the program logged as shown (kept beside the pictures), and which of it holds a Latin word not on the
  // list; at least Least texts must have been read.
  void ExpectRussian(int Windows, int Least) {
    const std::vector<TShown> shown = Shown();
    const QString name = QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
    const QString pictures = qEnvironmentVariable("KEZ_E2E_PICTURES");
    if (!pictures.isEmpty()) {
      QDir().mkpath(pictures);
      const QString copy = pictures + QStringLiteral("/text-walk-") + name + QStringLiteral(".log");
      QFile::remove(copy);
      QFile::copy(LogFile(), copy);
    }
    QSet<QString> windowsSeen, texts;
    QStringList foreign;
    static const QRegularExpression latinWord(QStringLiteral("[A-Za-z]+"));
    // Names the user gave or chose are no words of the program: paths (the server's socket, folders), the
    // database's name and the login.
    static const QRegularExpression path(QStringLiteral("\\S*/\\S*"));
    const QStringList names = {Database(), QStringLiteral("sys")};
    const auto latin = [&](QString Words) {
      Words.remove(path);
      for (const QString& n : names) Words.remove(QRegularExpression(QStringLiteral("\\b%1\\b").arg(n)));
      for (auto it = latinWord.globalMatch(Words); it.hasNext();)
        if (!AllowedWords.contains(it.next().captured())) return true;
      return false;
    };
    // A window without a title (a drop-down) is logged under its kind's name, which no user reads.
    static const QRegularExpression kindName(QStringLiteral("^Q[A-Z][A-Za-z]*$"));
    for (const TShown& s : shown) {
      windowsSeen << s.Window;
      texts << s.Window + u'\t' + s.Text;
      if (latin(s.Text) || (!kindName.match(s.Window).hasMatch() && latin(s.Window)))
        foreign << QStringLiteral("«%1»: «%2»").arg(s.Window, s.Text);
    }
    foreign.removeDuplicates();
    std::printf(
        "text walk %s: %d windows, %d dialogs, %d menus, %d windows and boxes seen, %d texts read, %d with "
        "Latin words, %.0f s\n",
        qPrintable(name), Windows, Dialogs, Menus, int(windowsSeen.size()), int(texts.size()), int(foreign.size()),
        double(Walk.elapsed()) / 1000);
    EXPECT_GT(texts.size(), Least) << "the program's texts were not read";
    EXPECT_TRUE(foreign.isEmpty()) << foreign.join(u'\n').toStdString();
  }

  int Dialogs = 0, Menus = 0;
  // The layouts ReadWithin is reading (a window is not read again inside itself), and those whose grids it read.
  QSet<QString> Reading, GridsRead;
  QElapsedTimer Walk;
};
}  // namespace

TEST_F(TextWalkTest, EveryTextAUserReadsIsRussian) {
  TDesktop& d = *Desktop();
  Walk.start();
  ASSERT_NO_FATAL_FAILURE(StartProgram([](TClient& C) {
    C.SetEnvironment(QStringLiteral("KEZ_TEXT_LOG"), QDir(C.Home()).filePath(QStringLiteral("shown-texts.log")));
  }));
  ASSERT_NO_FATAL_FAILURE(Login(QStringLiteral("sys"), QStringLiteral("sys-demo")));
  const QString main = QStringLiteral("KEZ.ERP");

  // Every main-menu window, and the dialog its "Добавить" opens.
  int windows = 0;
  for (const TMenuEntry& e : MainMenuEntries()) {
    const QString title = QString::fromUtf16(e.Window);
    if (title.isEmpty()) continue;
    SCOPED_TRACE(title.toStdString());
    ASSERT_NO_FATAL_FAILURE(ChooseMenu(e.Title, e.Item));
    const TFormWindow f = WaitForm(title, QString::fromLatin1(e.FormClass));
    ASSERT_TRUE(f.Valid());
    ++windows;
    if (f.Layout->HasCaption(QStringLiteral("Добавить"))) {
      ClickCaption(f, QStringLiteral("Добавить"));
      const TWindow dialog = WaitOther(f.Window);
      if (dialog.Valid()) {
        ++Dialogs;
        CloseBackTo(f.Window);
      }
    }
    ClickCaption(f, QStringLiteral("Выход"));
    ASSERT_TRUE(WaitForm(main, QString()).Valid());
  }

  // A date that does not exist, refused in the shift record's dialog.
  {
    TFormWindow form, entry;
    ASSERT_NO_FATAL_FAILURE(OpenShiftEntry(form, entry, QStringLiteral("1"), QStringLiteral("8")));
    Dialogs += 2;
    TypeIntoBox(entry, QStringLiteral("DTimeP"), QStringLiteral("31.02.2027"));
    ClickCaption(entry, QStringLiteral("Запись"));
    const TWindow refusal = WaitOther(entry.Window);
    EXPECT_TRUE(refusal.Valid()) << "no refusal";
    if (refusal.Valid()) {
      ++Dialogs;
      d.Key(XK_Return);
    }
    ASSERT_TRUE(WaitForm(entry.Window.Title, QString()).Valid());
    ClickCaption(entry, QStringLiteral("Выход"));
    ASSERT_TRUE(WaitForm(QStringLiteral("KEZ.ERP (Сервер:*"), QString()).Valid());
    ClickCaption(form, QStringLiteral("Выход"));
    ASSERT_TRUE(WaitForm(main, QString()).Valid());
  }

  // A report's preview and its dialogs: find, go to a page, save, open, print.
  {
    ChooseMenu(4, 0);
    const TFormWindow reports = WaitForm(QStringLiteral("Отчеты"), QStringLiteral("TForm18"));
    ASSERT_TRUE(reports.Valid());
    ClickControl(reports, QStringLiteral("Button4"));
    const TWindow preview = WaitOther(reports.Window, 60000);
    ASSERT_TRUE(preview.Valid()) << "the preview does not come";
    ++windows;
    Picture(preview, QStringLiteral("text-walk-preview"));
    // Its buttons, found on the screen in their order: the find, go-to, save, open and print ones.
    const std::vector<QPoint> buttons = PreviewButtons(preview);
    ASSERT_EQ(int(buttons.size()), int(pbCount)) << "the preview's toolbar shows " << buttons.size() << " buttons";
    for (const TPreviewButton button : {pbFind, pbGoto, pbSave, pbLoad, pbSetup}) {
      SCOPED_TRACE(button);
      TWindow dialog;
      // A button is enabled once the report has finished: clicked again until its dialog comes.
      for (int i = 0; i < 12 && !dialog.Valid(); ++i) {
        d.Click(buttons[size_t(button)]);
        dialog = WaitOther(preview, 5000);
      }
      EXPECT_TRUE(dialog.Valid()) << "no dialog";
      if (!dialog.Valid()) continue;
      ++Dialogs;
      d.Key(XK_Escape);
      EXPECT_TRUE(TDesktop::WaitFor([&] { return d.Active().Id == preview.Id; }, 20000)) << "not back in the preview";
    }
    d.Key(XK_Escape);
    ASSERT_TRUE(WaitForm(QStringLiteral("Отчеты"), QString()).Valid());
    ClickCaption(reports, QStringLiteral("Выход"));
    ASSERT_TRUE(WaitForm(main, QString()).Valid());
  }
  d.Key(XK_Escape);
  ExpectCleanEnd();
  ExpectRussian(windows, 200);
}

// What a user opens beyond "Добавить": every main-menu window's "Изменить" and "Удалить" (on a record of the day
// in the production window), its other buttons' dialogs and exports, its grids' right-click menus, find dialog and
// double click, and in the windows these open their own grids' menus, buttons and double clicks in turn (a receipt
// order's lines with the line dialog, a request's lines with its line dialog); the time sheet with its export and
// its print's preview; every report the reports window offers and its export; and a report printed on the tests'
// print server with the window shown while it prints.
TEST_F(TextWalkTest, EveryDialogMenuReportAndPrintIsRussian) {
  TDesktop& d = *Desktop();
  REQUIRE_PRINT_SERVER();
  Walk.start();
  // A record of today's first shift, which the production window opens on: its "Изменить" and "Удалить" act on it.
  const QString today = QDate::currentDate().toString(Qt::ISODate);
  const QString op =
      Sql("select o.id || '|' || o.id_inventory_items from mnf_operation.operation o order by o.id limit 1");
  ASSERT_FALSE(op.isEmpty());
  const QString record = Sql(QStringLiteral("insert into accounts_dep.smena (data, smena, w_id, i_id, o_id, cena, "
                                            "kol_vo, time) values ('%1', 1, 16, %2, %3, 3.5, 2, 8) returning id")
                                 .arg(today, op.section(u'|', 1), op.section(u'|', 0)));
  ASSERT_FALSE(record.isEmpty());
  const auto dropRecord =
      qScopeGuard([&] { Sql(QStringLiteral("delete from accounts_dep.smena where id = ") + record); });
  ASSERT_NO_FATAL_FAILURE(StartProgram([](TClient& C) {
    C.SetEnvironment(QStringLiteral("KEZ_TEXT_LOG"), QDir(C.Home()).filePath(QStringLiteral("shown-texts.log")));
  }));
  ASSERT_NO_FATAL_FAILURE(Login(QStringLiteral("sys"), QStringLiteral("sys-demo")));
  const QString main = QStringLiteral("KEZ.ERP");
  const QString previewTitle = QStringLiteral("Предварительный просмотр*");

  // The buttons whose dialog, question or export box each window is read with ("Добавить" is the other walk's).
  const QStringList buttons = {QStringLiteral("Изменить"),    QStringLiteral("Удалить"), QStringLiteral("Приход"),
                               QStringLiteral("Перемещение"), QStringLiteral("Расход"),  QStringLiteral("Excel")};
  // Buttons that have no action in this program: the roles lists' "Изменить" and "Удалить", the stock's
  // "Перемещение".
  const QStringList inert = {QStringLiteral("TForm32 Изменить"), QStringLiteral("TForm32 Удалить"),
                             QStringLiteral("TForm35 Изменить"), QStringLiteral("TForm35 Удалить"),
                             QStringLiteral("TForm36 Перемещение")};
  int windows = 0;
  QStringList silent;
  for (const TMenuEntry& e : MainMenuEntries()) {
    const QString title = QString::fromUtf16(e.Window);
    if (title.isEmpty() || QString::fromLatin1(e.FormClass) == u"TForm18") continue;
    SCOPED_TRACE(title.toStdString());
    ASSERT_NO_FATAL_FAILURE(ChooseMenu(e.Title, e.Item));
    const TFormWindow f = WaitForm(title, QString::fromLatin1(e.FormClass));
    ASSERT_TRUE(f.Valid());
    ++windows;
    const QStringList grids = Grids(QString::fromLatin1(e.FormClass));
    for (const QString& grid : grids) ReadGridWindows(f, grid);
    // What a double click on the list's first row opens (a record's details, its reserve, its lines), read
    // further where it is a window of lists and buttons of its own.
    if (!grids.isEmpty()) {
      d.DoubleClick(GridRow(f, grids[0], 0));
      if (const TWindow opened = WaitOther(f.Window, 5000); opened.Valid()) {
        ++Dialogs;
        ReadWithin(opened);
        CloseBackTo(f.Window);
      }
    }
    for (const QString& button : buttons)
      if (f.Layout->HasCaption(button) && f.Layout->Shown(f.Layout->NameOf(button)) &&
          !inert.contains(QString::fromLatin1(e.FormClass) + u' ' + button) && !ReadDialog(f, button, 10000, true))
        silent << title + u' ' + button;
    // The production window's time sheet: its export and its print's preview.
    if (f.Layout->HasCaption(QStringLiteral("Табель"))) {
      ClickCaption(f, QStringLiteral("Табель"));
      const TFormWindow sheet = WaitForm(QStringLiteral("Табель по времени"), QStringLiteral("TForm19"));
      ASSERT_TRUE(sheet.Valid());
      ++windows;
      for (const QString& grid : Grids(QStringLiteral("TForm19")).mid(0, 1)) ReadGridWindows(sheet, grid);
      EXPECT_TRUE(ReadDialog(sheet, QStringLiteral("Excel"), 30000)) << "the time sheet's export tells nothing";
      ClickCaption(sheet, QStringLiteral("Печать"));
      const TWindow preview = d.WaitActive(previewTitle, 60000);
      EXPECT_TRUE(preview.Valid()) << "the time sheet's preview does not come";
      if (preview.Valid()) {
        ++windows;
        d.WaitDrawn(preview);
        d.Key(XK_Escape);
        EXPECT_TRUE(d.WaitGone(previewTitle));
      }
      ASSERT_TRUE(WaitForm(sheet.Window.Title, QString()).Valid());
      ClickCaption(sheet, QStringLiteral("Выход"));
      ASSERT_TRUE(WaitForm(f.Window.Title, QString()).Valid());
    }
    ClickCaption(f, QStringLiteral("Выход"));
    ASSERT_TRUE(WaitForm(main, QString()).Valid());
  }
  EXPECT_TRUE(silent.isEmpty()) << "no window came of: " << silent.join(QStringLiteral(", ")).toStdString();

  // Every report's preview, the first one printed (the window shown while it prints), and the reports' export.
  {
    ChooseMenu(4, 0);
    const TFormWindow reports = WaitForm(QStringLiteral("Отчеты"), QStringLiteral("TForm18"));
    ASSERT_TRUE(reports.Valid());
    ++windows;
    bool printed = false;
    for (const char* button : {"Button4", "Button2", "Button1", "Button3", "Button7"}) {
      SCOPED_TRACE(button);
      ClickControl(reports, QString::fromLatin1(button));
      const TWindow preview = WaitOther(reports.Window, 60000);
      EXPECT_TRUE(preview.Valid()) << "the preview does not come";
      if (!preview.Valid()) continue;
      ++windows;
      if (!printed) {
        printed = true;
        const QPoint print = ToolButton(preview, pbPrint);
        ASSERT_FALSE(print.isNull());
        const int before = PrintServer::LastJob();
        // Print is enabled once the report has finished: clicked again until a job comes.
        int job = 0;
        for (int i = 0; i < 6 && !job; ++i) {
          d.Click(print);
          job = PrintServer::WaitJobAfter(before, QString(), 10000);
        }
        EXPECT_NE(job, 0) << "nothing was printed";
        d.WaitActive(preview.Title);
      }
      d.Key(XK_Escape);
      ASSERT_TRUE(WaitForm(QStringLiteral("Отчеты"), QString()).Valid());
    }
    EXPECT_TRUE(ReadDialog(reports, QStringLiteral("Excel (0 из 0)"), 60000)) << "the reports' export tells nothing";
    ClickCaption(reports, QStringLiteral("Выход"));
    ASSERT_TRUE(WaitForm(main, QString()).Valid());
  }
  d.Key(XK_Escape);
  ExpectCleanEnd();
  // The production window's "Удалить" was answered no.
  EXPECT_EQ(Sql(QStringLiteral("select count(*) from accounts_dep.smena where id = ") + record), QStringLiteral("1"));
  ExpectRussian(windows, 400);
}
