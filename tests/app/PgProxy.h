// A stand-in for the network between the program and the test cluster: it listens on a socket folder of its own
// (a server that can be switched off) or on a TCP port of 127.0.0.1 (a link that can stall) and passes every
// connection through to the test cluster's socket, until Stop() closes everything.
#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <thread>

class TPgProxy {
 public:
  // Listens in Folder (".s.PGSQL.5432") and forwards to the same socket name in Target.
  TPgProxy(const QString& Folder, const QString& Target);
  // Listens on a free TCP port of 127.0.0.1 (Port()) and forwards to the socket ".s.PGSQL.5432" in Target.
  explicit TPgProxy(const QString& Target);
  ~TPgProxy();
  bool Listening() const { return FListen >= 0; }
  int Port() const { return FPort; }
  void Stop();
  // Puts Sql (statements ending in ";") before the text of each session's first simple query: a server that is
  // slow to run a session's first statement (call before the first connection).
  void PrefixFirstQuery(const QByteArray& Sql) { FPrefix = Sql; }
  // The link stalls: connections stay open, nothing passes either way, new connections are taken and held too.
  void Pause();
  // The link comes back: what was held passes on.
  void Resume();
  bool Resumed() const { return FResumed; }

 private:
  void Start();
  void Wake();
  void Loop();
  int FListen = -1;
  int FPort = 0;
  int FWake[2] = {-1, -1};
  QString FTarget;
  QByteArray FPrefix;
  std::thread FThread;
  std::atomic<bool> FStopping{false}, FPaused{false}, FResumed{false};
};
