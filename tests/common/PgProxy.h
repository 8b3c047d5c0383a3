// A stand-in for the network between the program and the test cluster: it listens on a socket folder of its own
// (a server that can be switched off) or on a TCP port of 127.0.0.1 (a link that can stall) and passes every
// connection through to the test cluster's socket, until Stop() closes everything. It can hold what passes for a
// set time each way (a server far away), and it reads what the clients send as the server's protocol: every
// statement (a simple query, or an execution of the extended protocol named by its parsed text) and every round
// trip (the client speaking again after the server has answered) is noted for Traffic().
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

// What passed since the last TakeTraffic(), over all connections.
struct TPgTraffic {
  // The statements' texts, in the order sent.
  QStringList Statements;
  int RoundTrips = 0;
  int Connections = 0;
  // When the last bytes of the server reached the client (the epoch when none did).
  std::chrono::steady_clock::time_point LastReply;
};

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
  // Every byte is held Ms milliseconds in each direction: a round trip takes 2 * Ms more (call before the first
  // connection).
  void SetDelay(int Ms) { FDelay = std::chrono::milliseconds(Ms); }
  // The link stalls: connections stay open, nothing passes either way, new connections are taken and held too.
  void Pause();
  // The link comes back: what was held passes on.
  void Resume();
  bool Resumed() const { return FResumed; }
  // What passed since the last call, and a fresh count from now on.
  TPgTraffic TakeTraffic();

 private:
  struct TPair;
  void Start();
  void Wake();
  void Loop();
  // Sends what is due of Pair's held bytes; false when a side has gone.
  bool Flush(TPair& Pair, std::chrono::steady_clock::time_point Now);
  int FListen = -1;
  int FPort = 0;
  int FWake[2] = {-1, -1};
  QString FTarget;
  QByteArray FPrefix;
  std::chrono::milliseconds FDelay{0};
  std::thread FThread;
  std::atomic<bool> FStopping{false}, FPaused{false}, FResumed{false};
  std::mutex FTrafficMutex;
  TPgTraffic FTraffic;
};
