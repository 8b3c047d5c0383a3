/*
 * One process-wide hook pointer, atomic so that any thread may read it.
 */
#include "framework/ado/ServerWait.h"

#include <atomic>

namespace {
std::atomic<TServerWaitHook*> GHook{nullptr};
}

void SetServerWaitHook(TServerWaitHook* Hook) { GHook = Hook; }
TServerWaitHook* ServerWaitHook() { return GHook; }
