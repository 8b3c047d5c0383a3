/*
 * Supplies the out-of-line parts of the runtime core: ancestry checks and creation through
 * metaclasses, exception text, Currency arithmetic and paging requests for memory blocks.
 * Metaclasses form a parent chain that ends at TObject's, whose parent is null. Currency products,
 * quotients and conversions from double share one rounding step.
 */
#include "framework/rtl/System.h"

#include <sys/mman.h>

#include "framework/rtl/BulkMemory.h"

#include <cmath>

bool TMetaClass::InheritsFrom(const TMetaClass* AClass) const {
  for (const TMetaClass* c = this; c; c = c->FParent)
    if (c == AClass) return true;
  return false;
}

TObject* TMetaClass::CreateInstance(TComponent* AOwner) const {
  if (!FFactory)
    throw EInvalidOperation(QStringLiteral("Cannot create an instance of the abstract class %1").arg(ClassName()));
  return FFactory(AOwner);
}

__attribute__((hot)) TClass TObject::StaticClass() {  // beside the others (IMPLEMENT_CLASS)
  static const TMetaClass meta("TObject", nullptr, nullptr);
  return &meta;
}

void TObject::Dispatch(void* Message) { DefaultHandler(Message); }
void TObject::DefaultHandler(void*) {}

void AbstractErrorFor(const char* ClassName, const char* Operation) {
  throw EAbstractError(QStringLiteral("Abstract Error: %1.%2").arg(QLatin1String(ClassName), QLatin1String(Operation)));
}

const char* Exception::what() const noexcept {
  // The UTF-8 copy is built on demand and kept, so the returned pointer stays good until
  // SetMessage or destruction.
  if (FWhat.empty()) FWhat = FMessage.toStdString();
  return FWhat.c_str();
}

static Int64 RoundHalfEven(long double v) {
  long double r = std::nearbyint(v);  // default rounding mode: to nearest, ties to even
  return static_cast<Int64>(r);
}

Currency::Currency(double d) : Val(RoundHalfEven(static_cast<long double>(d) * 10000.0L)) {}

Currency operator*(Currency a, Currency b) {
  long double r = static_cast<long double>(a.Val) * static_cast<long double>(b.Val) / 10000.0L;
  return Currency::FromRaw(RoundHalfEven(r));
}

Currency operator/(Currency a, Currency b) {
  if (b.Val == 0) throw EZeroDivide("Floating point division by zero");
  // Scaling the dividend first keeps four decimals: 1 / 3 becomes 10000 * 10000 / 30000, stored as
  // 3333.
  long double r = static_cast<long double>(a.Val) * 10000.0L / static_cast<long double>(b.Val);
  return Currency::FromRaw(RoundHalfEven(r));
}

void AdviseBulkMemory(void* Block, size_t Bytes, bool HugePages, bool Populate) {
  if (!Block || Bytes == 0) return;
  // Huge pages are requested before populating, so the page faults that populating causes can
  // already use them.
  if (HugePages) madvise(Block, Bytes, MADV_HUGEPAGE);
  if (Populate) madvise(Block, Bytes, MADV_POPULATE_WRITE);
}
