/*
 * Holds the run-time switch for the self-checks, decides which changes of a large structure get
 * checked, and ends the program with a message on stderr when a check finds a difference.
 */
#include "framework/rtl/Verification.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
bool ReadSwitch() {
  const char* V = std::getenv("KEZ_VERIFY");
  return V && *V && std::strcmp(V, "0") != 0;
}
}  // namespace

bool GVerifyOn = false;

// Before any other initializer of the program, so that one of those may set the switch for good (the benchmarks
// turn it off).
__attribute__((constructor(101))) static void ReadVerifySwitch() { GVerifyOn = ReadSwitch(); }

void SetVerifying(bool On) { GVerifyOn = On; }

namespace {
TVerifyRunningTest GRunningTest = nullptr;
}  // namespace

void SetVerifyRunningTest(TVerifyRunningTest Name) { GRunningTest = Name; }

void VerifyFailed(const char* Path, const String& Difference) {
  std::fflush(stdout);
  std::fprintf(stderr, "KEZ_VERIFY: %s: %s\n", Path, Difference.toUtf8().constData());
  if (GRunningTest) {
    const std::string Test = GRunningTest();
    if (!Test.empty()) std::fprintf(stderr, "KEZ_VERIFY: in the test %s\n", Test.c_str());
  }
  std::fflush(stderr);
  std::abort();
}

bool VerifyDue(Int64 Size) {
  constexpr Int64 Small = 1024;
  if (Size <= Small) return true;
  // One count per thread, shared by the structures above Small that are checked on it. At Size
  // 4096 the divisor is 4, so a check is due when the count reaches 4, 8 and so on.
  thread_local Int64 Changes = 0;
  return ++Changes % (Size / Small) == 0;
}

String VerifyText(const Variant& V) {
  if (V.IsEmpty()) return "Unassigned";
  if (V.IsNull()) return "Null";
  String Text;
  try {
    Text = VarToStr(V);
  } catch (...) {
    Text = "?";
  }
  return VarTypeAsText(V.VarType()) + " " + Text;
}
