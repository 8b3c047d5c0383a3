#include "tests/common/PgProxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QHash>
#include <QtEndian>
#include <cstring>
#include <deque>
#include <vector>

namespace {
using TClock = std::chrono::steady_clock;

// A NUL-terminated string of a message from Pos; Pos moves past it.
QByteArray CString(const QByteArray& Message, qsizetype& Pos) {
  const qsizetype end = Message.indexOf('\0', Pos);
  if (end < 0) return QByteArray();
  QByteArray s = Message.mid(Pos, end - Pos);
  Pos = end + 1;
  return s;
}

// The client's side of a session read as messages: the untyped start-up packets (a request for encryption,
// answered with one byte, comes before the real one), then typed messages. What is not yet a whole message waits
// in Pending. A stream that does not read as the protocol (an encrypted one) is passed on as it comes.
struct TClientStream {
  QByteArray Pending;
  bool Started = false, Prefixed = false, Raw = false;
  // Parsed statements by name, and the statement each portal was bound to: an execution is named by its text.
  QHash<QByteArray, QByteArray> Parsed, Portals;
  // The bytes to send on for Data, the prefix put into the first simple query; the statements among them are
  // added to Statements, and Requests counts the messages that the client waits on (all but Terminate).
  QByteArray Pass(const char* Data, size_t Size, const QByteArray& Prefix, QList<QByteArray>& Statements,
                  int& Requests) {
    if (Raw) return QByteArray(Data, qsizetype(Size));
    Pending.append(Data, qsizetype(Size));
    QByteArray out;
    while (true) {
      const qsizetype head = Started ? 5 : 4;
      if (Pending.size() < head) break;
      const qsizetype length = qFromBigEndian<quint32>(Pending.constData() + head - 4);
      if (length < 4 || length > (1 << 30)) {
        Raw = true;
        break;
      }
      const qsizetype whole = length + head - 4;
      if (Pending.size() < whole) break;
      QByteArray message = Pending.left(whole);
      Pending.remove(0, whole);
      if (!Started) {
        // 3.0 is the start-up packet itself; other codes ask for encryption first.
        Started = qFromBigEndian<quint32>(message.constData() + 4) == 0x30000;
        ++Requests;
      } else {
        Note(message, Statements);
        if (message[0] != 'X') ++Requests;
        if (message[0] == 'Q' && !Prefixed && !Prefix.isEmpty()) {
          message = 'Q' + QByteArray(4, 0) + Prefix + message.mid(5);
          qToBigEndian<quint32>(quint32(message.size() - 1), message.data() + 1);
          Prefixed = true;
        }
      }
      out += message;
    }
    if (Raw) out += std::exchange(Pending, QByteArray());
    return out;
  }
  void Note(const QByteArray& Message, QList<QByteArray>& Statements) {
    qsizetype pos = 5;
    switch (Message[0]) {
      case 'Q':
        Statements << CString(Message, pos);
        break;
      case 'P': {
        const QByteArray name = CString(Message, pos);
        Parsed[name] = CString(Message, pos);
        break;
      }
      case 'B': {
        const QByteArray portal = CString(Message, pos);
        Portals[portal] = CString(Message, pos);
        break;
      }
      case 'E':
        Statements << Parsed.value(Portals.value(CString(Message, pos)));
        break;
      default:
        break;
    }
  }
};

sockaddr_un SocketAddress(const QString& Folder) {
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  const QByteArray path = (Folder + QStringLiteral("/.s.PGSQL.5432")).toLocal8Bit();
  std::strncpy(a.sun_path, path.constData(), sizeof(a.sun_path) - 1);
  return a;
}

// Bytes held until their time comes.
struct THeld {
  TClock::time_point Due;
  QByteArray Bytes;
};
}  // namespace

struct TPgProxy::TPair {
  int Client, Server;
  TClientStream FromClient;
  std::deque<THeld> ToServer, ToClient;
  // The server has spoken since the client last did: the client's next request is a new round trip.
  bool Answered = true;
};

TPgProxy::TPgProxy(const QString& Folder, const QString& Target) : FTarget(Target) {
  const sockaddr_un a = SocketAddress(Folder);
  ::unlink(a.sun_path);
  FListen = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (FListen >= 0 && ::bind(FListen, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
    ::close(FListen);
    FListen = -1;
  }
  Start();
}

TPgProxy::TPgProxy(const QString& Target) : FTarget(Target) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof a;
  FListen = ::socket(AF_INET, SOCK_STREAM, 0);
  if (FListen >= 0 && (::bind(FListen, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 ||
                       ::getsockname(FListen, reinterpret_cast<sockaddr*>(&a), &length) != 0)) {
    ::close(FListen);
    FListen = -1;
  }
  FPort = ntohs(a.sin_port);
  Start();
}

void TPgProxy::Start() {
  if (FListen < 0 || ::listen(FListen, 16) != 0 || ::pipe(FWake) != 0) {
    if (FListen >= 0) ::close(FListen);
    FListen = -1;
    return;
  }
  FThread = std::thread([this] { Loop(); });
}

TPgProxy::~TPgProxy() { Stop(); }

void TPgProxy::Wake() {
  if (FWake[1] < 0) return;
  const char c = 0;
  [[maybe_unused]] const auto n = ::write(FWake[1], &c, 1);
}

void TPgProxy::Stop() {
  if (FStopping.exchange(true)) return;
  Wake();
  if (FThread.joinable()) FThread.join();
  for (int fd : {FListen, FWake[0], FWake[1]})
    if (fd >= 0) ::close(fd);
  FListen = FWake[0] = FWake[1] = -1;
}

void TPgProxy::Pause() {
  FResumed = false;
  FPaused = true;
}

void TPgProxy::Resume() {
  FPaused = false;
  FResumed = true;
  Wake();
}

TPgTraffic TPgProxy::TakeTraffic() {
  std::lock_guard<std::mutex> lock(FTrafficMutex);
  return std::exchange(FTraffic, TPgTraffic());
}

bool TPgProxy::Flush(TPair& Pair, TClock::time_point Now) {
  for (auto* held : {&Pair.ToServer, &Pair.ToClient}) {
    const int to = held == &Pair.ToServer ? Pair.Server : Pair.Client;
    bool sent = false;
    while (!held->empty() && held->front().Due <= Now) {
      const QByteArray& b = held->front().Bytes;
      if (::send(to, b.constData(), size_t(b.size()), MSG_NOSIGNAL) != b.size()) return false;
      held->pop_front();
      sent = true;
    }
    if (sent && held == &Pair.ToClient) {
      std::lock_guard<std::mutex> lock(FTrafficMutex);
      FTraffic.LastReply = TClock::now();
    }
  }
  return true;
}

void TPgProxy::Loop() {
  std::vector<TPair> pairs;
  char buf[16384];
  while (!FStopping) {
    // While paused the connections are neither read nor is anything held sent on: it waits in the sockets.
    const bool paused = FPaused;
    std::vector<pollfd> fds{{FWake[0], POLLIN, 0}, {FListen, POLLIN, 0}};
    int timeout = -1;
    if (!paused) {
      const TClock::time_point now = TClock::now();
      for (const TPair& p : pairs) {
        fds.push_back({p.Client, POLLIN, 0});
        fds.push_back({p.Server, POLLIN, 0});
        for (const auto* held : {&p.ToServer, &p.ToClient})
          if (!held->empty()) {
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(held->front().Due - now).count();
            timeout = timeout < 0 ? std::max<int>(0, int(wait)) : std::min(timeout, std::max<int>(0, int(wait)));
          }
      }
    }
    if (::poll(fds.data(), fds.size(), timeout) < 0) continue;
    if (fds[0].revents) {
      char c[64];
      [[maybe_unused]] const auto n = ::read(FWake[0], c, sizeof c);
      continue;
    }
    const size_t polled = paused ? 0 : pairs.size();
    if (fds[1].revents & POLLIN) {
      const int client = ::accept(FListen, nullptr, nullptr);
      const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
      const sockaddr_un a = SocketAddress(FTarget);
      if (client >= 0 && server >= 0 && ::connect(server, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0) {
        pairs.push_back({client, server, {}, {}, {}, true});
        std::lock_guard<std::mutex> lock(FTrafficMutex);
        ++FTraffic.Connections;
      } else {
        if (client >= 0) ::close(client);
        if (server >= 0) ::close(server);
      }
    }
    const TClock::time_point now = TClock::now();
    std::vector<TPair> alive;
    for (size_t i = 0; i < pairs.size(); ++i) {
      TPair& p = pairs[i];
      bool open = true;
      for (int side = 0; i < polled && side < 2 && open; ++side) {
        const pollfd& f = fds[2 + 2 * i + side];
        if (!f.revents) continue;
        const ssize_t n = ::read(f.fd, buf, sizeof buf);
        if (n <= 0) {
          open = false;
        } else if (side == 0) {
          QList<QByteArray> statements;
          int requests = 0;
          QByteArray out = p.FromClient.Pass(buf, size_t(n), FPrefix, statements, requests);
          if (requests || !statements.isEmpty()) {
            std::lock_guard<std::mutex> lock(FTrafficMutex);
            for (const QByteArray& s : statements) FTraffic.Statements << QString::fromUtf8(s);
            if (requests && p.Answered) ++FTraffic.RoundTrips;
          }
          if (requests) p.Answered = false;
          if (!out.isEmpty()) p.ToServer.push_back({now + FDelay, std::move(out)});
        } else {
          p.Answered = true;
          p.ToClient.push_back({now + FDelay, QByteArray(buf, qsizetype(n))});
        }
      }
      if (open && !paused) open = Flush(p, now);
      if (open) {
        alive.push_back(std::move(p));
      } else {
        // What one side said before it went still reaches the other (a server's last error before it hangs up).
        Flush(p, TClock::time_point::max());
        ::close(p.Client);
        ::close(p.Server);
      }
    }
    pairs = std::move(alive);
  }
  for (const TPair& p : pairs) {
    ::close(p.Client);
    ::close(p.Server);
  }
}
