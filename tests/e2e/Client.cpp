/*
 * Gives the end-to-end tests a database, a map of each window's controls and the running program.
 * Database() loads the demo data at the first call and shares the name, through a static variable,
 * with the environment object that drops it after the tests. TLayout reads a layout file once, in
 * its constructor, and answers from the maps it filled. TClient builds a home folder and an
 * environment and then starts the program, so its settings must be made before Start; its log and
 * exit state are read afterwards.
 */
#include "tests/e2e/Client.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "tests/common/TestDb.h"
#include "tests/common/TestEnv.h"

namespace E2E {

namespace {
// Drops the database at the end of the test program.
class TDatabaseEnvironment : public ::testing::Environment {
 public:
  void TearDown() override {
    // The name is empty when no test asked for the database or its loading failed.
    if (Name().isEmpty()) return;
    QProcess p;
    // The session is on the database postgres because PostgreSQL does not drop the database a
    // session is connected to; FORCE ends the sessions others still have there.
    p.start(QStringLiteral("psql"), {"-h", TestEnv::PgHost(), "-p", "5432", "-U", "postgres", "-d", "postgres", "-qAt",
                                     "-c", QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(Name())});
    p.waitForFinished(60000);
  }
  // A static variable inside a function is made at its first use, so the order in which static
  // objects are initialised does not matter.
  static QString& Name() {
    static QString n;
    return n;
  }
};
// Registered during static initialisation, before main runs the tests. GoogleTest takes ownership
// of the object, so nothing here may delete it.
const auto* const DatabaseEnvironment = ::testing::AddGlobalTestEnvironment(new TDatabaseEnvironment);

QString ProgramPath() {
  const QString p = qEnvironmentVariable("KEZ_ERP_PROGRAM");
  if (!p.isEmpty()) return p;
  return QCoreApplication::applicationDirPath() + QStringLiteral("/../../app/kez-erp");
}
}  // namespace

QString Database() {
  QString& name = TDatabaseEnvironment::Name();
  // The name is stored after the script has succeeded, so a name that is set means a loaded
  // database; after a failed load the next call tries again. The process id keeps programs that
  // run side by side apart: process 4321 gets kez_e2e_4321.
  if (name.isEmpty() && TestEnv::HaveDatabase()) {
    const QString made = QStringLiteral("kez_e2e_%1").arg(QCoreApplication::applicationPid());
    QProcess p;
    p.start(QStringLiteral("bash"),
            {TestEnv::SourceDir() + QStringLiteral("/scripts/load-db.sh"), TestEnv::PgHost(), made});
    p.waitForFinished(300000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    if (p.exitCode() == 0) name = made;
  }
  return name;
}

QString Sql(const QString& Statement) { return TestDb::Psql(Statement, Database()); }

// ---- TLayout ----------------------------------------------------------------------------------------------
TLayout::TLayout(const QString& FormClass) {
  QFile f(TestEnv::SourceDir() + QStringLiteral("/resources/layouts/") + FormClass + QStringLiteral(".dfm"));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
  const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
  // The open blocks: controls (with their rectangle in their parent's client coordinates) and collection items.
  struct TBlock {
    QString Name;  // empty for a collection item
    QRect Rect;
    bool Page = false;  // a page of a page control: its controls sit below the control's tabs
  };
  // Where a page's client area begins in its page control: inside the frame, below the band of tabs (the text's
  // height and its margins).
  const QPoint pageOrigin(4, 24);
  // A stack of the blocks around the current line: open[0] is the form and the last one is the
  // block whose properties are being read. An "end" line closes the last block, and the rectangle
  // is final only then.
  std::vector<TBlock> open;
  static const QRegularExpression objectLine(QStringLiteral("^(object|inherited|inline)\\s+(\\w+)\\s*:\\s*(\\w*)"));
  static const QRegularExpression caption(QStringLiteral("^Caption = '(.*)'$"));
  static const QRegularExpression property(
      QStringLiteral("^(Left|Top|Width|Height|ClientWidth|ClientHeight) = (-?\\d+)$"));
  for (const QString& raw : lines) {
    const QString line = raw.trimmed();
    if (const auto m = objectLine.match(line); m.hasMatch()) {
      open.push_back({m.captured(2), QRect(), m.captured(3) == u"TTabSheet"});
    } else if (line == u"item") {
      // An item has an "end" of its own, so it must be pushed too, or that line would close the
      // control holding the collection. Being nameless, it also keeps the item's Width or Caption
      // from being taken for the control's.
      open.push_back({QString(), QRect()});
    } else if (line.startsWith(QStringLiteral("end"))) {
      if (open.empty()) continue;
      const TBlock b = open.back();
      open.pop_back();
      if (b.Name.isEmpty()) continue;
      // Into the form's client coordinates: the parents' offsets (the form itself is at 0, 0).
      QRect r = b.Rect;
      // The block itself is already popped, so open holds its parents, and counting from 1 leaves
      // out the form. A button at 10, 20 in a panel at 100, 50 ends up at 110, 70. A page adds
      // pageOrigin in place of its own Left and Top.
      for (size_t i = 1; i < open.size(); ++i)
        if (!open[i].Name.isEmpty()) r.translate(open[i].Page ? pageOrigin : open[i].Rect.topLeft());
      // Nothing is left open when the form itself closes, so the form gets no entry and Rect fails
      // for its name.
      if (!open.empty()) FRects[b.Name] = r;
    } else if (line == u"Visible = False" && open.size() > 1 && !open.back().Name.isEmpty()) {
      // This notes the control's own flag only: a control inside a hidden parent still counts as
      // shown.
      FHidden.insert(open.back().Name);
    } else if (const auto c = caption.match(line); c.hasMatch() && open.size() > 1 && !open.back().Name.isEmpty()) {
      // Kept in a vector, not a map, because captions can repeat and NameOf takes the first in
      // file order. The form's own caption is left out by the size check.
      FCaptions.emplace_back(open.back().Name, c.captured(1));
    } else if (const auto p = property.match(line); p.hasMatch() && !open.empty() && !open.back().Name.isEmpty()) {
      QRect& r = open.back().Rect;
      const int v = p.captured(2).toInt();
      const QString k = p.captured(1);
      // Of the form's own properties just the client size counts; its Left and Top are places on
      // the screen and would shift the controls.
      if (open.size() == 1) {
        if (k == u"ClientWidth") FClient.setWidth(v);
        if (k == u"ClientHeight") FClient.setHeight(v);
        continue;
      }
      // Moving keeps the size and setting a size keeps the corner, so the four properties may come
      // in any order.
      if (k == u"Left") r.moveLeft(v);
      if (k == u"Top") r.moveTop(v);
      if (k == u"Width") r.setWidth(v);
      if (k == u"Height") r.setHeight(v);
    }
  }
}

QRect TLayout::Rect(const QString& Name) const {
  const auto it = FRects.find(Name);
  EXPECT_NE(it, FRects.end()) << Name.toStdString() << " is not in the layout";
  return it == FRects.end() ? QRect() : it->second;
}

bool TLayout::HasCaption(const QString& Caption) const {
  for (const auto& [name, text] : FCaptions)
    if (text == Caption) return true;
  return false;
}

QString TLayout::NameOf(const QString& Caption) const {
  for (const auto& [name, text] : FCaptions)
    if (text == Caption) return name;
  ADD_FAILURE() << "no control \"" << Caption.toStdString() << "\" in the layout";
  return QString();
}

QPoint TLayout::Center(const QString& Name) const {
  const QRect r = Rect(Name);
  // Rect has already added the failure for an unknown name. A control whose layout gives neither
  // Width nor Height has a null rectangle as well and gets the same answer.
  return r.isNull() ? QPoint(-1, -1) : r.center();
}

// ---- TClient ----------------------------------------------------------------------------------------------
TClient::TClient(TDesktop& Desktop) : FDesktop(Desktop) {}

// The process must be gone before the members are destroyed, because the temporary home folder it
// writes to is removed with them.
TClient::~TClient() {
  if (Running()) {
    FProcess.kill();
    FProcess.waitForFinished(10000);
  }
}

// Error must not be null: it is written on failure, and left alone on success.
bool TClient::Start(QString* Error, const QStringList& Arguments) {
  const QString home = FHome.path();
  QDir(home).mkpath(QStringLiteral("config/kez-erp"));
  QDir(home).mkpath(QStringLiteral("bin"));
  QDir(home).mkpath(QStringLiteral("Documents"));
  // The start-up account, as ./run.sh writes it.
  QFile ini(home + QStringLiteral("/config/kez-erp/kez-erp.ini"));
  if (!ini.open(QIODevice::WriteOnly)) {
    *Error = QStringLiteral("cannot write the configuration");
    return false;
  }
  ini.write("[Startup]\nUser=kez_start\nPassword=kez-start-demo\n");
  ini.close();
  // The desktop's default program for documents: it notes what it was asked to open, and the session bus it was
  // given (opener-bus.txt: the address, or "(none)").
  std::map<QString, QByteArray> programs = FPrograms;
  // emplace leaves an existing entry as it is, so an xdg-open given through AddDesktopProgram wins
  // over this one.
  programs.emplace(QStringLiteral("xdg-open"),
                   "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$HOME/opened.txt\"\n"
                   "printf '%s\\n' \"${DBUS_SESSION_BUS_ADDRESS-(none)}\" >> \"$HOME/opener-bus.txt\"\n");
  for (const auto& [name, script] : programs) {
    QFile program(home + QStringLiteral("/bin/") + name);
    if (!program.open(QIODevice::WriteOnly) || program.write(script) != script.size()) {
      *Error = QStringLiteral("cannot write the desktop's program ") + name;
      return false;
    }
    program.close();
    program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }

  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), FDesktop.DisplayName());
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  env.remove(QStringLiteral("QT_SCALE_FACTOR"));
  env.insert(QStringLiteral("HOME"), home);
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
  env.insert(QStringLiteral("XDG_DOCUMENTS_DIR"), home + QStringLiteral("/Documents"));
  // The home's bin folder comes first, so the scripts written above are found before the system's
  // programs of the same name.
  env.insert(QStringLiteral("PATH"), home + QStringLiteral("/bin:") + env.value(QStringLiteral("PATH")));
  // Applied last, so a test's own settings override those above, HOME and PATH included. A null
  // value removes the variable, while an empty but non-null one sets it to nothing.
  for (const auto& [name, value] : FEnvironment) {
    if (value.isNull())
      env.remove(name);
    else
      env.insert(name, value);
  }
  FProcess.setProcessEnvironment(env);
  // Both streams go to the one file that Log reads back. These settings take effect at start, so
  // they must come before it.
  FProcess.setProcessChannelMode(QProcess::MergedChannels);
  FProcess.setStandardOutputFile(home + QStringLiteral("/log.txt"));
  // Database() is called here only when no arguments are given, and the first such call loads the
  // demo data, which may take minutes.
  const QStringList args = Arguments.isEmpty() ? QStringList{TestEnv::PgHost(), Database()} : Arguments;
  FProcess.start(ProgramPath(), args);
  if (!FProcess.waitForStarted(20000)) {
    *Error = QStringLiteral("kez-erp does not start: ") + FProcess.errorString();
    return false;
  }
  return true;
}

bool TClient::WaitEnd(int TimeoutMs) {
  return TDesktop::WaitFor([&] { return !Running(); }, TimeoutMs);
}

// The running state is asked first because exit status and exit code mean something only once the
// process has ended.
QString TClient::End() const {
  if (Running()) return QStringLiteral("still running");
  if (FProcess.exitStatus() == QProcess::CrashExit) return QStringLiteral("crashed");
  return QStringLiteral("exit code %1").arg(FProcess.exitCode());
}

bool TClient::EndedCleanly() const {
  return !Running() && FProcess.exitStatus() == QProcess::NormalExit && FProcess.exitCode() == 0;
}

QString TClient::Log() const { return HomeFile(QStringLiteral("log.txt")); }

QString TClient::HomeFile(const QString& Name) const {
  QFile f(FHome.path() + u'/' + Name);
  // A file that cannot be opened and an empty one both give empty text.
  return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
}

}  // namespace E2E
