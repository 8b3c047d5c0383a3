// The scope guard: the cleanup runs on every way out of a scope, once; while an error unwinds the scope
// a cleanup error is dropped so that the first error reaches the caller.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "framework/rtl/ScopeGuard.h"
#include "framework/rtl/SysUtils.h"

namespace {

int ReturnsEarly(std::vector<std::string>& Log, bool Early) {
  auto Done = ScopeGuard([&] { Log.push_back("cleanup"); });
  if (Early) return 1;
  Log.push_back("body");
  return 2;
}

}  // namespace

TEST(ScopeGuard, RunsOnceOnEveryExit) {
  std::vector<std::string> log;
  {
    auto Done = ScopeGuard([&] { log.push_back("normal"); });
  }
  EXPECT_EQ(ReturnsEarly(log, true), 1);
  EXPECT_EQ(ReturnsEarly(log, false), 2);
  for (int i = 0; i < 3; ++i) {
    auto Done = ScopeGuard([&] { log.push_back("loop"); });
    if (i == 1) break;
  }
  EXPECT_THROW(
      {
        auto Done = ScopeGuard([&] { log.push_back("error"); });
        throw Exception("body failed");
      },
      Exception);
  EXPECT_EQ(log, (std::vector<std::string>{"normal", "cleanup", "body", "cleanup", "loop", "loop", "error"}));
}

TEST(ScopeGuard, GuardsRunInReverseOrderOfDeclaration) {
  std::string order;
  {
    auto A = ScopeGuard([&] { order += 'a'; });
    auto B = ScopeGuard([&] { order += 'b'; });
  }
  EXPECT_EQ(order, "ba");
}

TEST(ScopeGuard, ACleanupErrorWhileUnwindingNeverReplacesTheFirstError) {
  bool secondRan = false;
  try {
    auto Second = ScopeGuard([&] { secondRan = true; });
    auto First = ScopeGuard([] { throw std::runtime_error("cleanup failed"); });
    throw Exception("the real error");
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), "the real error");
  } catch (const std::exception& E) {
    FAIL() << "the cleanup's error replaced the first one: " << E.what();
  }
  EXPECT_TRUE(secondRan) << "a failing cleanup must not keep the others from running";
}

TEST(ScopeGuard, ACleanupErrorOnANormalExitReachesTheCaller) {
  EXPECT_THROW(
      {
        auto Done = ScopeGuard([] { throw std::runtime_error("cleanup failed"); });
      },
      std::runtime_error);
}

TEST(ScopeGuard, AGuardMadeInsideACatchBlockRunsItsCleanupNormally) {
  // One exception is in flight while the guard lives; its own scope still ends normally, so an error of
  // its cleanup is the caller's to see.
  bool sawCleanupError = false;
  try {
    throw Exception("handled");
  } catch (const Exception&) {
    try {
      auto Done = ScopeGuard([] { throw std::runtime_error("cleanup failed"); });
    } catch (const std::runtime_error&) {
      sawCleanupError = true;
    }
  }
  EXPECT_TRUE(sawCleanupError);
}

TEST(ScopeGuard, DismissedGuardsAndMovedFromGuardsDoNothing) {
  int runs = 0;
  {
    auto Rollback = ScopeGuard([&] { ++runs; });
    EXPECT_TRUE(Rollback.Active());
    Rollback.Dismiss();
    EXPECT_FALSE(Rollback.Active());
  }
  EXPECT_EQ(runs, 0);
  {
    auto Outer = ScopeGuard([&] { ++runs; });
    {
      auto Inner = std::move(Outer);
      EXPECT_FALSE(Outer.Active());
    }
    EXPECT_EQ(runs, 1) << "the guard moved into the inner scope ran there";
  }
  EXPECT_EQ(runs, 1) << "the moved-from guard must not run again";
}
