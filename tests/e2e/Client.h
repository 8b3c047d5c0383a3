// The program under test as a user has it: the kez-erp executable started as a process on the tests' desktop,
// against a demo database of this test program's own, with a configuration folder of its own; and the window
// layouts, read from the program's layout files, to find where a control of a window is.
#pragma once

#include <QPoint>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <map>
#include <set>

#include "tests/e2e/XDesktop.h"

namespace E2E {

// The test program's database (schema and demo data), made on first use in the test cluster and dropped at the
// end of the program; empty without a test cluster.
QString Database();
// psql as the cluster's superuser on that database; rows by line, columns by "|". A failure fails the test.
QString Sql(const QString& Statement);

// Where the controls of a window's layout are: the layout file resources/layouts/T<Form>.dfm read as the
// program reads it, positions summed up the parent chain (client coordinates of the window).
class TLayout {
 public:
  explicit TLayout(const QString& FormClass);
  // The middle of the control Name in client coordinates; (-1, -1) for a name the layout lacks.
  QPoint Center(const QString& Name) const;
  QRect Rect(const QString& Name) const;
  // Whether a control's caption is Caption.
  bool HasCaption(const QString& Caption) const;
  // Whether the layout shows the control Name (it is not made hidden there).
  bool Shown(const QString& Name) const { return !FHidden.count(Name); }
  // The control whose caption is Caption (the first in the file); an empty name when none is.
  QString NameOf(const QString& Caption) const;
  // The layout's client size.
  QSize ClientSize() const { return FClient; }

 private:
  std::map<QString, QRect> FRects;
  std::vector<std::pair<QString, QString>> FCaptions;  // control, caption
  std::set<QString> FHidden;
  QSize FClient;
};

class TClient {
 public:
  explicit TClient(TDesktop& Desktop);
  ~TClient();
  // Starts kez-erp with the test cluster and the test database as its arguments; Arguments replace them when given.
  bool Start(QString* Error, const QStringList& Arguments = {});
  // Waits for the program's end, up to TimeoutMs; true when it ended.
  bool WaitEnd(int TimeoutMs);
  bool Running() const { return FProcess.state() != QProcess::NotRunning; }
  // The running program's process id (what its windows say they were made by); 0 when it is not running.
  qint64 Pid() const { return FProcess.processId(); }
  // How it ended: "exit code N" or "crashed (signal)".
  QString End() const;
  bool EndedCleanly() const;
  // What the program wrote to its standard output and error.
  QString Log() const;
  // The text of the file Name in the program's home folder (what the desktop's programs noted there); "" when none.
  QString HomeFile(const QString& Name) const;
  // The folder that serves as the program's home (its Documents folder is below it).
  QString Home() const { return FHome.path(); }
  // Before Start: a variable of the environment the program is started with, set to Value or, for a null Value,
  // taken away.
  void SetEnvironment(const QString& Name, const QString& Value) { FEnvironment[Name] = Value; }
  // Before Start: a program of the desktop, found first on the program's PATH (home/bin/Name), as a shell script.
  void AddDesktopProgram(const QString& Name, const QByteArray& Script) { FPrograms[Name] = Script; }

 private:
  TDesktop& FDesktop;
  QTemporaryDir FHome;
  QProcess FProcess;
  std::map<QString, QString> FEnvironment;
  std::map<QString, QByteArray> FPrograms;
};

}  // namespace E2E
