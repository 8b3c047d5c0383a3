// Waiting for the database server's reply. A statement whose reply is late (the server busy, or the network link
// stalled with the connection still open) calls the process's wait hook while it waits, once the wait has lasted
// ServerWaitShowAfterMs, so that the program above can show the wait, keep its windows painted and let the user
// give up. Only the libpq driver waits so; the ODBC driver blocks inside its calls and never calls the hook.
#pragma once

#include "framework/rtl/System.h"

struct TServerWaitInfo {
  String Statement;          // the statement's text as sent ("BEGIN", "INSERT INTO ...", "select ...")
  String Server;             // the server's host name or address (a socket folder for a local server)
  Integer Milliseconds = 0;  // waited so far
};

class TServerWaitHook {
 public:
  virtual ~TServerWaitHook() = default;
  // Called on the waiting thread about every ServerWaitTickMs while the reply is late; returns quickly (it may
  // handle the events waiting meanwhile). True gives the statement up: the driver asks the server to cancel it and
  // raises EOdbcError with SQLSTATE ServerWaitGivenUpState; when the server does not confirm within
  // ServerWaitGraceMs (the link is dead too), the connection is closed and counts as lost. Whether the server had
  // carried the statement out is not known then.
  virtual bool Waiting(const TServerWaitInfo& Info) = 0;
  // The wait is over (the reply came or the statement was given up); called once after the last Waiting.
  virtual void WaitOver() = 0;
};

// The hook of the process, or null (statements then wait silently). Not owned; the program installs it once.
void SetServerWaitHook(TServerWaitHook* Hook);
TServerWaitHook* ServerWaitHook();

constexpr Integer ServerWaitShowAfterMs = 2000;
constexpr Integer ServerWaitTickMs = 50;
constexpr Integer ServerWaitGraceMs = 1500;
// ODBC's "operation canceled".
inline constexpr char ServerWaitGivenUpState[] = "HY008";
