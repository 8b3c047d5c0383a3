// Every word a user reads is Russian: the real program walked from its login through every main-menu window, the
// dialogs those windows open with "Добавить", a report's preview with its find, go-to, save and print dialogs, and a
// refused entry's message box; what each window showed (its title, captions, hints, menu items, column titles, its
// boxes' texts) is read from the file the program keeps for the tests (KEZ_TEXT_LOG). A text holding a Latin word
// not on the short list below fails, naming its window.
#include <X11/keysym.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include "tests/e2e/E2ETest.h"

using namespace E2E;

namespace {
// Latin words a Russian user reads as they are: kinds of file, the spreadsheet program, the program's name, the
// visual styles' names, units, and the box's "OK".
const QStringList AllowedWords = {
    "PDF",        "XLSX",   "XLS",       "HTML",   "CSV",    "RTF",      "TXT",      "XML",      "QRP",      "ZUZ",
    "Excel",      "KEZ",    "ERP",       "OK",     "mm",     "cm",       "Windows",  "Amakrits", "Amethyst", "Kamri",
    "Aqua",       "Light",  "Slate",     "Auric",  "Carbon", "Charcoal", "Dark",     "Cobalt",   "XEMedia",  "Cyan",
    "Dusk",       "Night",  "Emerald",   "Glossy", "Golden", "Graphite", "Iceberg",  "Classico", "Lavender", "Luna",
    "Metropolis", "UI",     "Blue",      "Green",  "Onyx",   "Ruby",     "Sapphire", "Silver",   "Sky",      "Smokey",
    "Grey",       "Tablet", "Turquoise", "Gray",   "Vapor",  "build"};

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

  int Dialogs = 0;
};
}  // namespace

TEST_F(TextWalkTest, EveryTextAUserReadsIsRussian) {
  TDesktop& d = *Desktop();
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

  // A report's preview and its dialogs: find, go to a page, save, print.
  {
    ChooseMenu(4, 0);
    const TFormWindow reports = WaitForm(QStringLiteral("Отчеты"), QStringLiteral("TForm18"));
    ASSERT_TRUE(reports.Valid());
    ClickControl(reports, QStringLiteral("Button4"));
    const TWindow preview = WaitOther(reports.Window, 60000);
    ASSERT_TRUE(preview.Valid()) << "the preview does not come";
    ++windows;
    Picture(preview, QStringLiteral("text-walk-preview"));
    // Its buttons, found on the screen in their order: the find, go-to, save and print ones.
    const std::vector<QPoint> buttons = PreviewButtons(preview);
    ASSERT_EQ(int(buttons.size()), int(pbCount)) << "the preview's toolbar shows " << buttons.size() << " buttons";
    for (const TPreviewButton button : {pbFind, pbGoto, pbSave, pbSetup}) {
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

  // What was read (kept beside the pictures), and which of it holds a Latin word not on the list.
  const std::vector<TShown> shown = Shown();
  QString pictures = qEnvironmentVariable("KEZ_E2E_PICTURES");
  if (!pictures.isEmpty()) {
    QFile::remove(pictures + QStringLiteral("/text-walk.log"));
    QFile::copy(LogFile(), pictures + QStringLiteral("/text-walk.log"));
  }
  QSet<QString> windowsSeen, texts;
  QStringList foreign;
  static const QRegularExpression latinWord(QStringLiteral("[A-Za-z]+"));
  // Names the user gave or chose are no words of the program: paths (the server's socket, folders), the database's
  // name and the login.
  static const QRegularExpression path(QStringLiteral("\\S*/\\S*"));
  const QStringList names = {Database(), QStringLiteral("sys")};
  for (const TShown& s : shown) {
    windowsSeen << s.Window;
    texts << s.Window + u'\t' + s.Text;
    QString words = s.Text;
    words.remove(path);
    for (const QString& name : names) words.remove(QRegularExpression(QStringLiteral("\\b%1\\b").arg(name)));
    for (auto it = latinWord.globalMatch(words); it.hasNext();) {
      const QString word = it.next().captured();
      if (!AllowedWords.contains(word)) {
        foreign << QStringLiteral("«%1»: «%2»").arg(s.Window, s.Text);
        break;
      }
    }
  }
  foreign.removeDuplicates();
  std::printf("text walk: %d windows, %d dialogs, %d windows and boxes seen, %d texts read, %d with Latin words\n",
              windows, Dialogs, int(windowsSeen.size()), int(texts.size()), int(foreign.size()));
  EXPECT_GT(texts.size(), 200) << "the program's texts were not read";
  EXPECT_TRUE(foreign.isEmpty()) << foreign.join(u'\n').toStdString();
}
