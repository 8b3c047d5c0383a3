// A stand-in for a database server that can be switched off: it listens on a socket folder of its own
// and passes every connection through to the test cluster's socket, until Stop() closes everything.
#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <thread>

class TPgProxy {
 public:
  // Listens in Folder (".s.PGSQL.5432") and forwards to the same socket name in Target.
  TPgProxy(const QString& Folder, const QString& Target);
  ~TPgProxy();
  bool Listening() const { return FListen >= 0; }
  void Stop();
  // Puts Sql (statements ending in ";") before the text of each session's first simple query: a server that is
  // slow to run a session's first statement (call before the first connection).
  void PrefixFirstQuery(const QByteArray& Sql) { FPrefix = Sql; }

 private:
  void Loop();
  int FListen = -1;
  int FWake[2] = {-1, -1};
  QString FTarget;
  QByteArray FPrefix;
  std::thread FThread;
  std::atomic<bool> FStopping{false};
};
