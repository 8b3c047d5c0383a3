// A cleanup written once and run on every exit from a scope: the normal end, return, break and an
// exception.
//
//   DisableControls();
//   auto Enable = ScopeGuard([this] { EnableControls(); });
//   ... (may throw)
//
// While an exception unwinds the scope, an error thrown by the cleanup is dropped, so the first error
// is the one the caller sees; on a normal exit the cleanup's error propagates as usual. Dismiss() drops
// the cleanup (a commit that succeeded needs no rollback).
#pragma once

#include <exception>
#include <type_traits>
#include <utility>

template <class F>
class TScopeGuard {
 public:
  explicit TScopeGuard(F Cleanup) noexcept(std::is_nothrow_move_constructible_v<F>) : FCleanup(std::move(Cleanup)) {}
  TScopeGuard(TScopeGuard&& Other) noexcept(std::is_nothrow_move_constructible_v<F>)
      : FCleanup(std::move(Other.FCleanup)), FUncaught(Other.FUncaught), FActive(std::exchange(Other.FActive, false)) {}
  TScopeGuard(const TScopeGuard&) = delete;
  TScopeGuard& operator=(const TScopeGuard&) = delete;
  TScopeGuard& operator=(TScopeGuard&&) = delete;

  ~TScopeGuard() noexcept(false) {
    if (!FActive) return;
    FActive = false;
    if (std::uncaught_exceptions() > FUncaught) {
      try {
        FCleanup();
      } catch (...) {
        // The error that unwinds the scope wins.
      }
    } else {
      FCleanup();
    }
  }

  void Dismiss() noexcept { FActive = false; }
  bool Active() const noexcept { return FActive; }

 private:
  F FCleanup;
  // Exceptions in flight when the guard was made: a guard inside a catch block or a destructor runs its
  // cleanup normally when that scope ends normally.
  int FUncaught = std::uncaught_exceptions();
  bool FActive = true;
};

template <class F>
[[nodiscard]] TScopeGuard<std::decay_t<F>> ScopeGuard(F&& Cleanup) {
  return TScopeGuard<std::decay_t<F>>(std::forward<F>(Cleanup));
}
