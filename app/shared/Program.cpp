/*
 * Holds the arguments and the login flag in function-local statics, built on first use whatever
 * the initialization order.
 */
#include "app/shared/Program.h"

namespace {
QStringList& Arguments() {
  static QStringList a;
  return a;
}

bool& WaitingForLogin() {
  static bool waiting = false;
  return waiting;
}
}  // namespace

const String ProgramName = QStringLiteral("KEZ.ERP");

void SetProgramArguments(const QStringList& Args) { Arguments() = Args; }

String ParamStr(Integer Index) {
  // With two arguments, 2 reads element 1; 0 and 3 give an empty string.
  if (Index < 1 || Index > Arguments().size()) return String();
  return Arguments().at(Index - 1);
}

Integer ParamCount() { return Integer(Arguments().size()); }

bool WindowsWaitForLogin() { return WaitingForLogin(); }

void SetWindowsWaitForLogin(bool Waiting) { WaitingForLogin() = Waiting; }
