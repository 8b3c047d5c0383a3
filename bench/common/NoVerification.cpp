// Linked into every benchmark: the fast paths are timed alone, whatever the environment says about the tests'
// verification switch (scripts/with-test-db.sh sets it for everything it runs).
#include "framework/rtl/Verification.h"

namespace {
const bool GOff = (SetVerifying(false), true);
}  // namespace
