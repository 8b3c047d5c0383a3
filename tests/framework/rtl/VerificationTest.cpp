// The verification switch's failure: what a test run reads on stderr when a checked path or structure breaks.
#include <gtest/gtest.h>

#include "framework/rtl/Verification.h"

namespace {

TEST(VerificationFailure, NamesThePathTheDifferenceAndTheRunningTest) {
  // Under ctest the test program's stdout goes into a pipe and what it holds is lost with the abort: the failure's
  // own lines on stderr are all that tells which test broke the structure.
  auto Broken = [] {
    SetVerifying(true);
    VerifyStructure("TRowIndex", 3, [] { return String("row 2 is listed twice"); });
  };
  EXPECT_DEATH(Broken(),
               "KEZ_VERIFY: TRowIndex: row 2 is listed twice\n"
               "KEZ_VERIFY: in the test VerificationFailure\\.NamesThePathTheDifferenceAndTheRunningTest\n");
}

}  // namespace
