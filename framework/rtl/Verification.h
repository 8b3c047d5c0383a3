// The verification switch of the test runs. With KEZ_VERIFY set (to anything but "" or "0") in the environment,
// each fast path of the libraries (sort keys, cached filter texts, hashed and kept-node builds, streamed files)
// also works its result out the plain way and compares the two, and the structures that have an invariant check
// run it after every change. A difference ends the program at once with a message that names the path and the
// first difference, so that no exception handler on the way can hide it and the test that got there fails.
// Off, a check costs one test of a global flag.
#pragma once

#include <string>
#include <type_traits>

#include "framework/rtl/System.h"
#include "framework/rtl/Variants.h"

// Read once from the environment, before the program's own initializers run.
extern bool GVerifyOn;

inline bool Verifying() { return __builtin_expect(GVerifyOn, false); }
// For a test that checks a path with the switch on (or off) whatever the environment says.
void SetVerifying(bool On);

// Reports that Path (a fast path, or a structure after a change) broke what it must keep: Difference says how,
// from the first difference on, and names the running test when a test program said how to name it (below).
// Then the program aborts.
[[noreturn]] void VerifyFailed(const char* Path, const String& Difference);
// How a test program names the test it is running ("Suite.Name", empty between tests), for the message of
// VerifyFailed: the program's output up to the abort may be lost in a pipe, its last words on stderr are not.
// nullptr (the default) names none.
using TVerifyRunningTest = std::string (*)();
void SetVerifyRunningTest(TVerifyRunningTest Name);
// A value as the message shows it: its type and its text.
String VerifyText(const Variant& V);

// Whether a structure of Size elements is to be checked after this change: after every change while it is
// small, then after every (Size / 1024)-th, so that the checks cost about what the changes do.
bool VerifyDue(Int64 Size);
// After a change of a structure (What) under the switch: its invariant check Check, which raises on a broken
// invariant, or returns the fault's text (empty when none), fails loudly.
template <class F>
void VerifyStructure(const char* What, Int64 Size, F&& Check) {
  if (!Verifying() || !VerifyDue(Size)) return;
  String Fault;
  try {
    if constexpr (std::is_void_v<decltype(Check())>)
      Check();
    else
      Fault = Check();
  } catch (const Exception& E) {
    Fault = E.Message();
  }
  if (!Fault.isEmpty()) VerifyFailed(What, Fault);
}
