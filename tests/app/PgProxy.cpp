/*
 * One background thread serves every session by waiting in poll() on a wake pipe, the listening
 * socket and both sockets of each session. An accepted client gets its own connection to the
 * target socket, and the two descriptors stay a pair that is closed together. Client bytes pass
 * through a message parser so that the prefix can be inserted, while server bytes are copied
 * unchanged. Other threads steer the loop through atomic flags; Resume() and Stop() also write to
 * the pipe, so that a blocked poll() returns and the flags are read again.
 */
#include "tests/app/PgProxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QtEndian>
#include <cstring>
#include <vector>

namespace {
// The client's side of a session read as messages until its first simple query has been given the prefix: the
// untyped start-up packets (a request for encryption, answered with one byte, comes before the real one), then
// typed messages. What is not yet a whole message waits in Pending.
struct TClientStream {
  QByteArray Pending;
  bool Started = false, Done = false;
  // The bytes to send on for Data, the prefix put into the first query.
  QByteArray Pass(const char* Data, size_t Size, const QByteArray& Prefix) {
    if (Done || Prefix.isEmpty()) return QByteArray(Data, qsizetype(Size));
    Pending.append(Data, qsizetype(Size));
    QByteArray out;
    while (!Done) {
      const qsizetype head = Started ? 5 : 4;
      if (Pending.size() < head) break;
      const qsizetype length = qFromBigEndian<quint32>(Pending.constData() + head - 4);
      // The length field counts itself but not the type byte: a typed message of length 13 takes
      // 13 + 5 - 4 = 14 bytes.
      const qsizetype whole = length + head - 4;
      if (Pending.size() < whole) break;
      QByteArray message = Pending.left(whole);
      Pending.remove(0, whole);
      if (!Started) {
        // 3.0 is the start-up packet itself; other codes ask for encryption first.
        Started = qFromBigEndian<quint32>(message.constData() + 4) == 0x30000;
      } else if (message[0] == 'Q') {
        // Four zero bytes hold the place of the length, which is known only once the prefix is in.
        // For "select 1" the message grows from 14 bytes to 24 with a 10-byte prefix, and the
        // length becomes 23.
        message = 'Q' + QByteArray(4, 0) + Prefix + message.mid(5);
        qToBigEndian<quint32>(quint32(message.size() - 1), message.data() + 1);
        Done = true;
      }
      out += message;
    }
    // Later calls bypass Pending, so bytes that arrived behind the query must leave now or they
    // would never be sent.
    if (Done) out += std::exchange(Pending, QByteArray());
    return out;
  }
};

sockaddr_un SocketAddress(const QString& Folder) {
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  const QByteArray path = (Folder + QStringLiteral("/.s.PGSQL.5432")).toLocal8Bit();
  // The structure starts zeroed, so stopping one byte short keeps the path terminated.
  std::strncpy(a.sun_path, path.constData(), sizeof(a.sun_path) - 1);
  return a;
}
}  // namespace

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
  // Port 0 lets the kernel choose a free port; getsockname() then writes the chosen one into a.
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
  // The thread must have ended before the descriptors it polls are closed.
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

void TPgProxy::Loop() {
  struct TPair {
    int Client, Server;
    TClientStream FromClient;
  };
  std::vector<TPair> pairs;
  char buf[16384];
  while (!FStopping) {
    // While paused the connections are not read: what they carry waits in the sockets.
    const bool paused = FPaused;
    std::vector<pollfd> fds{{FWake[0], POLLIN, 0}, {FListen, POLLIN, 0}};
    if (!paused)
      for (const TPair& p : pairs) {
        fds.push_back({p.Client, POLLIN, 0});
        fds.push_back({p.Server, POLLIN, 0});
      }
    if (::poll(fds.data(), fds.size(), -1) < 0) continue;
    if (fds[0].revents) {
      char c[64];
      [[maybe_unused]] const auto n = ::read(FWake[0], c, sizeof c);
      // The flags may have changed since fds was built, so the round starts over with a fresh set.
      continue;
    }
    // A pair accepted below has no entries in fds. With two pairs fds has 6 entries, and a third
    // pair would index entry 6, past the end.
    const size_t polled = paused ? 0 : pairs.size();
    if (fds[1].revents & POLLIN) {
      const int client = ::accept(FListen, nullptr, nullptr);
      const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
      const sockaddr_un a = SocketAddress(FTarget);
      if (client >= 0 && server >= 0 && ::connect(server, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0) {
        pairs.push_back({client, server, {}});
      } else {
        if (client >= 0) ::close(client);
        if (server >= 0) ::close(server);
      }
    }
    std::vector<TPair> alive;
    for (size_t i = 0; i < pairs.size(); ++i) {
      bool open = true;
      for (int side = 0; i < polled && side < 2 && open; ++side) {
        const pollfd& f = fds[2 + 2 * i + side];
        if (!f.revents) continue;
        const int to = side == 0 ? pairs[i].Server : pairs[i].Client;
        const ssize_t n = ::read(f.fd, buf, sizeof buf);
        if (n <= 0) {
          open = false;
        } else if (side == 0) {
          const QByteArray out = pairs[i].FromClient.Pass(buf, size_t(n), FPrefix);
          // Empty output means that a message is still incomplete, so the session stays open.
          // MSG_NOSIGNAL turns a vanished peer into a failed send instead of a SIGPIPE.
          open = out.isEmpty() || ::send(to, out.constData(), size_t(out.size()), MSG_NOSIGNAL) == out.size();
        } else {
          open = ::send(to, buf, size_t(n), MSG_NOSIGNAL) == n;
        }
      }
      if (open) {
        alive.push_back(pairs[i]);
      } else {
        ::close(pairs[i].Client);
        ::close(pairs[i].Server);
      }
    }
    pairs = alive;
  }
  for (const TPair& p : pairs) {
    ::close(p.Client);
    ::close(p.Server);
  }
}
