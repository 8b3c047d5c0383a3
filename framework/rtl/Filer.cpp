// The component reader, reference fixups, layout resources and the streaming members of Classes.
#include "framework/rtl/Filer.h"

#include <QFile>
#include <QSet>
#include <QtEndian>
#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <mutex>

#include "framework/rtl/FilerImpl.h"
#include "framework/rtl/ScopeGuard.h"
#include "framework/rtl/SysUtils.h"
#include "framework/rtl/Variants.h"
#include "framework/rtl/Verification.h"

using namespace filer_detail;

// ---- shared helpers ----------------------------------------------------------------------------------------
namespace filer_detail {
// Writes the 80-bit form little endian: eight mantissa bytes with an explicit leading bit, then a
// 15-bit biased exponent with the sign on top. For 1.0, frexp gives 0.5 and e = 1, so the mantissa
// is 2^63 and the exponent 16383, stored as seven 00 bytes, then 80 FF 3F. Zero keeps mantissa and
// exponent 0, with the sign bit still set for minus zero.
void ExtendedToBytes(Extended Value, Byte Out[10]) {
  std::memset(Out, 0, 10);
  UInt64 mant = 0;
  int exp = 0;  // biased
  const bool neg = std::signbit(Value);
  if (std::isnan(Value)) {
    exp = 0x7FFF;
    mant = 0xC000000000000000ull;
  } else if (std::isinf(Value)) {
    exp = 0x7FFF;
    mant = 0x8000000000000000ull;
  } else if (Value != 0) {
    int e = 0;
    const long double m = std::frexp(std::fabs(Value), &e);  // m in [0.5, 1)
    // m is below 1, so the scaled value stays below 2^64 and fits the unsigned mantissa; its top
    // bit is set because m is at least 0.5.
    mant = UInt64(std::ldexp(m, 64));
    exp = e - 1 + 16383;
    if (exp <= 0) {  // denormal
      const int shift = 1 - exp;
      // The exponent field can't go below 0, so the mantissa is shifted right instead. A shift of
      // 64 or more would be undefined in C++, hence the explicit zero.
      mant = shift < 64 ? mant >> shift : 0;
      exp = 0;
    } else if (exp >= 0x7FFF) {
      exp = 0x7FFF;
      mant = 0x8000000000000000ull;
    }
  }
  for (int i = 0; i < 8; ++i) Out[i] = Byte(mant >> (8 * i));
  const unsigned se = unsigned(exp) | (neg ? 0x8000u : 0u);
  Out[8] = Byte(se);
  Out[9] = Byte(se >> 8);
}

// Inverse of ExtendedToBytes. The mantissa is taken as a whole number and scaled by the unbiased
// exponent less 63, so 2^63 with exponent 16383 gives 1.0 again.
Extended BytesToExtended(const Byte In[10]) {
  UInt64 mant = 0;
  for (int i = 0; i < 8; ++i) mant |= UInt64(In[i]) << (8 * i);
  const unsigned se = unsigned(In[8]) | (unsigned(In[9]) << 8);
  const bool neg = (se & 0x8000u) != 0;
  const int exp = int(se & 0x7FFFu);
  long double v;
  if (exp == 0x7FFF) {
    // The shift drops the explicit leading bit; infinity has nothing left after it, while a NaN
    // still has bits set.
    v = (mant << 1) == 0 ? HUGE_VALL : std::nanl("");
  } else if (mant == 0) {
    v = 0;
  } else {
    // Exponent field 0 has the same scale as field 1, which matches the shift by 1 - exp that
    // ExtendedToBytes makes for denormals.
    v = std::ldexp(static_cast<long double>(mant), (exp == 0 ? 1 : exp) - 16383 - 63);
  }
  return neg ? -v : v;
}

// Takes the shortest scientific digits, then places the decimal point itself with '.', whatever
// the locale. Exponents from -5 to 14 give plain notation, the rest E notation: 1234.5 gives
// digits 12345 and exponent 3, so "1234.5"; 0.00001 stays plain; 1e15 becomes "1E15".
String FloatToText(Extended Value, bool IsSingle) {
  if (std::isnan(Value)) return QStringLiteral("NAN");
  if (std::isinf(Value)) return Value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
  if (Value == 0) return QStringLiteral("0");
  // Shortest digits that read back as the same value: singles as floats, doubles as doubles.
  char buf[80];
  std::to_chars_result r;
  // A single is narrowed first, so 0.1 held as a single prints as 0.1 and not with the extra
  // digits its wider value would show.
  if (IsSingle) {
    r = std::to_chars(buf, buf + sizeof buf, float(Value), std::chars_format::scientific);
  } else if (static_cast<long double>(double(Value)) == Value) {
    r = std::to_chars(buf, buf + sizeof buf, double(Value), std::chars_format::scientific);
  } else {
    r = std::to_chars(buf, buf + sizeof buf, Value, std::chars_format::scientific);
  }
  const String s = QString::fromLatin1(buf, r.ptr - buf);  // [-]d[.ddd]e[+-]xx
  const qsizetype epos = s.indexOf(u'e');
  String mant = s.left(epos);
  const int exp10 = s.mid(epos + 1).toInt();
  const bool neg = mant.startsWith(u'-');
  if (neg) mant.remove(0, 1);
  String digits = mant;
  digits.remove(u'.');
  while (digits.size() > 1 && digits.endsWith(u'0')) digits.chop(1);
  String out;
  if (exp10 >= 15 || exp10 < -5) {
    out = digits.left(1);
    if (digits.size() > 1) out += u'.' + digits.mid(1);
    out += u'E' + QString::number(exp10);
  } else if (exp10 >= 0) {
    // Whole numbers get back the zeros the shortest form left out: 1500 has digits 15 and exponent
    // 3, so two zeros are appended.
    if (digits.size() <= exp10 + 1)
      out = digits + String(exp10 + 1 - digits.size(), u'0');
    else
      out = digits.left(exp10 + 1) + u'.' + digits.mid(exp10 + 1);
  } else {
    // Exponent -3 with digits 25 puts two zeros after the point and gives 0.0025.
    out = QStringLiteral("0.") + String(-exp10 - 1, u'0') + digits;
  }
  return neg ? u'-' + out : out;
}
}  // namespace filer_detail

// ---- global fixups ---------------------------------------------------------------------------------------------
namespace {
// Guards the finder list and the pending global references. It has to be recursive:
// GlobalFixupReferences holds it while FindGlobalComponent takes it again, and a component removed
// meanwhile enters TFixupWatcher::Notification, which takes it too.
std::recursive_mutex& GlobalLock() {
  static auto* m = new std::recursive_mutex;  // components may still go after static destruction began
  return *m;
}

struct TFinderEntry {
  int Handle;
  TFindGlobalComponent Proc;
};
// Finders in order of registration, which is also the order FindGlobalComponent asks them in.
// Access it with GlobalLock held.
std::vector<TFinderEntry>& Finders() {
  static std::vector<TFinderEntry> v;
  return v;
}

// A reference whose target could not be found when its root was read. The pointers are not owned;
// the entry is dropped when Root or Component is removed.
struct TGlobalFixup {
  TComponent* Root;
  TComponent* Component;  // the component that holds the property (or owns the object that does)
  TPersistent* Instance;
  PPropInfo Prop;
  String Name;
};

// Watches the roots and components of pending references so that none is written after they are gone.
class TFixupWatcher : public TComponent {
 public:
  TFixupWatcher() : TComponent(nullptr) {}
  std::vector<TGlobalFixup> Pending;
  // Asks C for a removal notice once; null and components already watched are ignored. The list is
  // changed without locking here, so the caller must hold GlobalLock, as FixupReferences does.
  void Watch(TComponent* C) {
    if (C && std::find(FWatched.begin(), FWatched.end(), C) == FWatched.end()) {
      FWatched.push_back(C);
      C->FreeNotification(this);
    }
  }
  // Runs for each watched component being removed. An entry goes if the component is either its
  // root or its holder, since resolving it later would use a dangling pointer.
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    std::lock_guard<std::recursive_mutex> g(GlobalLock());
    std::erase_if(Pending, [&](const TGlobalFixup& f) { return f.Root == AComponent || f.Component == AComponent; });
    std::erase(FWatched, AComponent);
  }

 private:
  std::vector<TComponent*> FWatched;
};

TFixupWatcher& Watcher() {
  static TFixupWatcher* w = new TFixupWatcher;  // outlives every component
  return *w;
}

// Looks inside Root first, so a local component wins over a global one of the same name. Otherwise
// "Form2.Edit1" is split at the first dot: Form2 is sought globally and Edit1 inside it. Null
// means not found, which callers treat as "not yet".
TComponent* ResolveReference(TComponent* Root, const String& Name) {
  if (Name.isEmpty()) return nullptr;
  if (TComponent* c = FindNestedComponent(Root, Name)) return c;
  const qsizetype dot = Name.indexOf(u'.');
  if (dot < 0) return FindGlobalComponent(Name);
  TComponent* g = FindGlobalComponent(Name.left(dot));
  return g ? FindNestedComponent(g, Name.mid(dot + 1)) : nullptr;
}

// A target of the wrong class surfaces as a cast error from the accessor; it is turned into
// EReadError so that it looks like any other bad property value.
void AssignReference(TPersistent* Instance, PPropInfo Prop, TComponent* Target) {
  try {
    Prop->Access->SetObj(Instance, Target);
  } catch (const EInvalidCast&) {
    throw EReadError(QString::fromLatin1(SInvalidPropertyValue));
  }
}

// Loading of several layouts into one root (ancestor layouts first): Loaded() runs once at the end.
struct TGlobalLoading {
  std::vector<TComponent*> Loaded;
  QSet<TComponent*> Set;
};
// Set while a TGlobalLoadingScope is open on this thread. FinishRead then hands its components
// over here instead of calling Loaded() itself.
thread_local TGlobalLoading* GLoading = nullptr;

// Scopes may nest; the outermost one owns the list and the inner ones do nothing. If an exception
// leaves the scope before Notify, the destructor clears the thread's pointer, which would
// otherwise refer to a dead stack object, and Loaded() is not called.
class TGlobalLoadingScope {
 public:
  TGlobalLoadingScope() {
    if (!GLoading) {
      GLoading = &FMine;
      FOutermost = true;
    }
  }
  ~TGlobalLoadingScope() {
    if (FOutermost && GLoading == &FMine) GLoading = nullptr;
  }
  void Notify() {
    if (!FOutermost) return;
    // Cleared before the Loaded() calls, so a layout read from inside one of them opens its own
    // scope and does not append to the list being walked here.
    GLoading = nullptr;
    for (TComponent* c : FMine.Loaded) c->Loaded();
    // Runs last, because the components just read may be the targets that references from other
    // roots were waiting for.
    GlobalFixupReferences();
  }

 private:
  TGlobalLoading FMine;
  bool FOutermost = false;
};
}  // namespace

// The returned handle is what UnregisterFindGlobalComponentProc needs. Handles count up from 1 and
// are not reused after an unregister.
int RegisterFindGlobalComponentProc(TFindGlobalComponent Proc) {
  std::lock_guard<std::recursive_mutex> g(GlobalLock());
  static int next = 0;
  Finders().push_back({++next, std::move(Proc)});
  return next;
}

void UnregisterFindGlobalComponentProc(int Handle) {
  std::lock_guard<std::recursive_mutex> g(GlobalLock());
  std::erase_if(Finders(), [&](const TFinderEntry& e) { return e.Handle == Handle; });
}

// Asks the finders in turn and returns the first component found. It walks a copy taken under the
// lock, so a finder may register or unregister others without disturbing the loop.
TComponent* FindGlobalComponent(const String& Name) {
  std::vector<TFinderEntry> procs;
  {
    std::lock_guard<std::recursive_mutex> g(GlobalLock());
    procs = Finders();
  }
  for (auto& e : procs)
    if (TComponent* c = e.Proc(Name)) return c;
  return nullptr;
}

// Walks a dotted path one component at a time, starting from Root; a missing step yields null for
// the whole path.
TComponent* FindNestedComponent(TComponent* Root, const String& NamePath) {
  TComponent* result = Root;
  if (!result) return nullptr;
  for (const QString& part : NamePath.split(u'.')) {
    TComponent* next = result->FindComponent(part);
    // The word Owner stands for Root at whatever depth it appears, but a component that really has
    // that name is found first.
    if (!next && part.compare(QLatin1String("Owner"), Qt::CaseInsensitive) == 0) next = Root;
    if (!next) return nullptr;
    result = next;
  }
  return result;
}

// Tries the waiting references of all roots again. Called after each completed load, since any new
// root may supply a missing target; what still can't be resolved goes back to the list.
void GlobalFixupReferences() {
  std::lock_guard<std::recursive_mutex> g(GlobalLock());
  auto& pending = Watcher().Pending;
  if (pending.empty()) return;
  std::vector<TGlobalFixup> still;
  std::vector<TGlobalFixup> work;
  // The list is emptied before resolving, because assigning a property can run code that adds new
  // pending references, and growing the vector during the loop would invalidate it.
  work.swap(pending);
  for (auto& f : work) {
    TComponent* target = ResolveReference(f.Root, f.Name);
    if (!target) {
      still.push_back(f);
      continue;
    }
    try {
      AssignReference(f.Instance, f.Prop, target);
    } catch (const Exception&) {
      // A reference of the wrong class is dropped; the property keeps its value.
    }
  }
  // References added while resolving stay pending as well.
  still.insert(still.end(), pending.begin(), pending.end());
  pending.swap(still);
}

// Lists the names that Root still waits for. A name appears once for each property that refers to
// it, so duplicates are possible.
QStringList GetFixupReferenceNames(TComponent* Root) {
  std::lock_guard<std::recursive_mutex> g(GlobalLock());
  QStringList out;
  for (auto& f : Watcher().Pending)
    if (f.Root == Root) out << f.Name;
  return out;
}

// ---- published properties of the component base ------------------------------------------------------------
PUBLISHED_BEGIN(TComponent)
PUBLISH_PROPERTY(Name, &TComponent::Name, &TComponent::SetName).Stored(false);
PUBLISH_PROPERTY(Tag, &TComponent::Tag, &TComponent::SetTag).Default(0);
PUBLISHED_END

// ---- TFiler --------------------------------------------------------------------------------------------------------
IMPLEMENT_CLASS(TFiler, TObject)
IMPLEMENT_CLASS(TReader, TFiler)

TFiler::TFiler(TStream* Stream, Integer BufSize) : FStream(Stream), FBufSize(BufSize > 16 ? BufSize : 4096) {}
TFiler::~TFiler() = default;

// ---- TReader -------------------------------------------------------------------------------------------------------
struct TReader::TFixup {
  TPersistent* Instance;
  PPropInfo Prop;
  String Name;
  // The component being read when the reference was met. It is watched if the reference has to
  // wait, as Instance may be a mere sub-object that sends no removal notice.
  TComponent* Component;
};

// State of one read from the top component down to its children. Its existence tells ReadComponent
// that it is nested, and AddFixup that references can be collected for later.
struct TReader::TState {
  std::vector<TFixup> Fixups;
  std::vector<TComponent*> Loaded;
  QSet<TComponent*> LoadedSet;
  // Keeps the first position of a component and ignores repeats, so Loaded() runs once for each
  // and in reading order.
  void AddLoaded(TComponent* C) {
    if (!LoadedSet.contains(C)) {
      LoadedSet.insert(C);
      Loaded.push_back(C);
    }
  }
  // Goes back to the sizes noted before a component was read. This drops the entries of that
  // component and its children, which would otherwise point to deleted objects.
  void Truncate(size_t FixupMark, size_t LoadedMark) {
    if (Fixups.size() > FixupMark) Fixups.resize(FixupMark);
    while (Loaded.size() > LoadedMark) {
      LoadedSet.remove(Loaded.back());
      Loaded.pop_back();
    }
  }
};

namespace {
// Counts the depth of recursive reads and raises EReadError beyond MaxNesting, so a deeply nested
// stream ends in an error and not in an exhausted stack.
class TNestingGuard {
 public:
  explicit TNestingGuard(int& Depth) : FDepth(Depth) {
    if (++FDepth > MaxNesting) {
      // A destructor doesn't run when its constructor throws, so the count must be taken back by
      // hand.
      --FDepth;
      throw EReadError(QString::fromLatin1(SInvalidImage));
    }
  }
  ~TNestingGuard() { --FDepth; }

 private:
  int& FDepth;
};

// Puts a variable back to its value at construction when the block ends, also when it ends by an
// exception.
template <class T>
class TRestore {
 public:
  TRestore(T& Ref) : FRef(Ref), FSaved(Ref) {}
  ~TRestore() { FRef = FSaved; }

 private:
  T& FRef;
  T FSaved;
};

// Plain ASCII is widened directly; a single byte of 0x80 or above sends the whole text through the
// ANSI encoding.
String AnsiBytesToString(const char* Data, qsizetype Len) {
  bool ascii = true;
  for (qsizetype i = 0; i < Len && ascii; ++i) ascii = static_cast<unsigned char>(Data[i]) < 0x80;
  if (ascii) return QString::fromLatin1(Data, Len);
  return TEncoding::ANSI()->GetString(QByteArray(Data, Len));
}

[[noreturn]] void PropValueError() { throw EReadError(QString::fromLatin1(SInvalidPropertyValue)); }
}  // namespace

// The stream size is taken once, here. Remaining() relies on it, so bytes appended to the stream
// later are not counted.
TReader::TReader(TStream* Stream, Integer BufSize) : TFiler(Stream, BufSize), FBuffer(size_t(FBufSize)) {
  FStreamSize = Stream ? Stream->Size() : 0;
}

// Puts unread look-ahead back so the caller can go on reading the stream right after the last byte
// used. Errors are swallowed because a destructor must not throw.
TReader::~TReader() {
  try {
    FlushBuffer();
  } catch (...) {
  }
}

// The stream stands at the end of the buffered bytes, so stepping back by the unread part brings
// it to the reader's logical position.
void TReader::FlushBuffer() {
  if (FBufEnd > FBufPos) FStream->Seek(-Int64(FBufEnd - FBufPos), soCurrent);
  FBufPos = FBufEnd = 0;
}

// Logical position: with 4096 bytes buffered from the start of the stream and 100 used, the stream
// stands at 4096 and the result is 4096 - 3996 = 100.
Int64 TReader::Position() { return FStream->Position() - (FBufEnd - FBufPos); }

void TReader::SetPosition(Int64 Value) {
  // A position inside the bytes already buffered (a look ahead taken back) is reached without reading again.
  const Int64 bufStart = FStream->Position() - FBufEnd;
  if (FBufEnd > 0 && Value >= bufStart && Value <= bufStart + FBufEnd) {
    FBufPos = Integer(Value - bufStart);
    return;
  }
  FStream->SetPosition(Value);
  FBufPos = FBufEnd = 0;
}

Int64 TReader::Remaining() { return FStreamSize - Position(); }

// Delivers exactly Count bytes or raises EReadError. Small requests go through the buffer,
// refilled as often as needed; once the buffer is used up, a request of at least its size is read
// straight into the caller's memory. Data that was already copied stays in Buf when the error is
// raised.
void TReader::ReadBytes(void* Buf, Int64 Count) {
  Byte* p = static_cast<Byte*>(Buf);
  while (Count > 0) {
    if (FBufPos == FBufEnd) {
      if (Count >= FBufSize) {
        FBufPos = FBufEnd = 0;  // the buffer no longer ends where the stream stands
        const Integer n = FStream->Read(p, Integer(std::min<Int64>(Count, INT_MAX)));
        if (n <= 0) throw EReadError(QString::fromLatin1(SReadError));
        p += n;
        Count -= n;
        continue;
      }
      FBufPos = 0;
      // After a refill the stream stands at the end of the FBufEnd bytes held; Position,
      // SetPosition and FlushBuffer depend on that.
      FBufEnd = std::max(0, FStream->Read(FBuffer.data(), FBufSize));
      if (FBufEnd == 0) throw EReadError(QString::fromLatin1(SReadError));
    }
    const Integer n = Integer(std::min<Int64>(Count, FBufEnd - FBufPos));
    std::memcpy(p, FBuffer.data() + FBufPos, size_t(n));
    FBufPos += n;
    p += n;
    Count -= n;
  }
}

Byte TReader::ReadByte() {
  if (FBufPos < FBufEnd) return FBuffer[size_t(FBufPos++)];
  Byte b;
  ReadBytes(&b, 1);
  return b;
}

void TReader::SkipBytes(Int64 Count) {
  // Checked up front, since a seek beyond the end need not fail and the damage would show only at
  // some later read.
  if (Count < 0 || Count > Remaining()) throw EReadError(QString::fromLatin1(SReadError));
  const Int64 inBuf = std::min<Int64>(Count, FBufEnd - FBufPos);
  FBufPos += Integer(inBuf);
  Count -= inBuf;
  if (Count > 0) {
    // The buffered part is used up and the stream already stands behind it, so the seek covers
    // just the rest.
    FBufPos = FBufEnd = 0;
    FStream->Seek(Count, soCurrent);
  }
}

void TReader::Read(void* Buf, Integer Count) {
  if (Count < 0) throw EReadError(QString::fromLatin1(SReadError));
  ReadBytes(Buf, Count);
}

// Reads the 32-bit length before a block. A negative length or one beyond the end of the stream is
// refused here, before the callers allocate memory for it.
Int64 TReader::ReadCount() {
  Byte b[4];
  ReadBytes(b, 4);
  const Int64 n = qFromLittleEndian<qint32>(b);
  if (n < 0 || n > Remaining()) throw EReadError(QString::fromLatin1(SReadError));
  return n;
}

// One length byte, so at most 255 bytes of UTF-8, which fit the buffer. A length of 0 gives an
// empty string, which ReadSet takes as the end of its names.
String TReader::ReadShortString() {
  const Byte len = ReadByte();
  char buf[256];
  ReadBytes(buf, len);
  return QString::fromUtf8(buf, len);
}

// Consumes a type byte and refuses values above vaDouble, the highest type known here; the
// switches in the callers can therefore ignore such bytes.
TValueType TReader::ReadValue() {
  const Byte b = ReadByte();
  if (b > vaDouble) throw EReadError(QString::fromLatin1(SInvalidImage));
  return TValueType(b);
}

// Leaves the byte unread and doesn't check its range. Stepping back works because single bytes
// always pass through the buffer: ReadByte asks for 1 byte, which is less than the smallest buffer
// size the TFiler constructor accepts.
TValueType TReader::NextValue() {
  // A peek: component prefixes (0xF0 and up) are looked at through here as well.
  const Byte b = ReadByte();
  --FBufPos;  // the byte is still in the buffer
  return TValueType(b);
}

bool TReader::EndOfList() { return NextValue() == vaNull; }

void TReader::CheckValue(TValueType Value) {
  if (ReadValue() != Value) PropValueError();
}

void TReader::ReadListBegin() { CheckValue(vaList); }
void TReader::ReadListEnd() { CheckValue(vaNull); }

void TReader::ReadSignature() {
  char sig[4];
  try {
    ReadBytes(sig, 4);
  } catch (const EReadError&) {
    throw EReadError(QString::fromLatin1(SInvalidImage));
  }
  if (std::memcmp(sig, "TPF0", 4) != 0) throw EReadError(QString::fromLatin1(SInvalidImage));
}

// The prefix is optional. A byte with the high half F holds flags in its low three bits, followed
// by the child position if ffChildPos is set; without that flag AChildPos keeps the caller's
// value.
void TReader::ReadPrefix(TFilerFlags& Flags, Integer& AChildPos) {
  Flags = TFilerFlags();
  const Byte b = ReadByte();
  if ((b & 0xF0) == 0xF0) {
    Flags = TFilerFlags::FromInt(b & 0x07);
    if (Flags.Contains(ffChildPos)) AChildPos = ReadInteger();
  } else {
    // No prefix: the byte is the length of the class name that follows and must be read again.
    --FBufPos;
  }
}

bool TReader::ReadBoolean() {
  switch (ReadValue()) {
    case vaTrue:
      return true;
    case vaFalse:
      return false;
    default:
      PropValueError();
  }
}

// Accepts each stored width through ReadInt64, then requires the value to fit 32 bits; a larger
// one is an error and is not cut off.
Integer TReader::ReadInteger() {
  const Int64 v = ReadInt64();
  if (v < INT32_MIN || v > INT32_MAX) PropValueError();
  return Integer(v);
}

// The stored width is independent of the property's type. The signed conversions extend the sign,
// so the single byte FF becomes -1 and not 255.
Int64 TReader::ReadInt64() {
  switch (ReadValue()) {
    case vaInt8:
      return Int64(static_cast<int8_t>(ReadByte()));
    case vaInt16: {
      Byte b[2];
      ReadBytes(b, 2);
      return qFromLittleEndian<qint16>(b);
    }
    case vaInt32: {
      Byte b[4];
      ReadBytes(b, 4);
      return qFromLittleEndian<qint32>(b);
    }
    case vaInt64: {
      Byte b[8];
      ReadBytes(b, 8);
      return qFromLittleEndian<qint64>(b);
    }
    default:
      PropValueError();
  }
}

// The type is only peeked at, so that ReadInt64 can consume it itself when a whole number is
// stored for a floating point property.
Extended TReader::ReadFloat() {
  switch (NextValue()) {
    case vaExtended: {
      ReadValue();
      Byte b[10];
      ReadBytes(b, 10);
      return BytesToExtended(b);
    }
    case vaDouble:
    case vaDate: {
      ReadValue();
      Byte b[8];
      ReadBytes(b, 8);
      double d;
      const quint64 bits = qFromLittleEndian<quint64>(b);
      std::memcpy(&d, &bits, 8);
      return d;
    }
    case vaSingle: {
      ReadValue();
      Byte b[4];
      ReadBytes(b, 4);
      float f;
      const quint32 bits = qFromLittleEndian<quint32>(b);
      std::memcpy(&f, &bits, 4);
      return f;
    }
    case vaCurrency: {
      ReadValue();
      Byte b[8];
      ReadBytes(b, 8);
      // Currency is a whole number of ten-thousandths: 12500 is 1.25.
      return Extended(qFromLittleEndian<qint64>(b)) / 10000.0L;
    }
    case vaInt8:
    case vaInt16:
    case vaInt32:
    case vaInt64:
      return Extended(ReadInt64());
    default:
      PropValueError();
  }
}

Single TReader::ReadSingle() { return Single(ReadFloat()); }
Double TReader::ReadDouble() { return Double(ReadFloat()); }

// A stored currency is taken over as its raw integer, without a detour through floating point.
// Other numeric forms are converted, and one outside the range of Currency becomes a property
// error.
Currency TReader::ReadCurrency() {
  if (NextValue() == vaCurrency) {
    ReadValue();
    Byte b[8];
    ReadBytes(b, 8);
    return Currency::FromRaw(qFromLittleEndian<qint64>(b));
  }
  const Extended v = ReadFloat();
  try {
    return Currency::FromRaw(typinfo_detail::CurrencyRawFromFloat(v));
  } catch (const EOverflow&) {
    PropValueError();
  }
}

TDateTime TReader::ReadDate() { return TDateTime(double(ReadFloat())); }

// Each stored string form is accepted, whatever the property's string type. The short and long
// ANSI forms differ just in the size of their length field.
String TReader::ReadString() {
  switch (ReadValue()) {
    case vaString: {
      const Byte len = ReadByte();
      char buf[256];
      ReadBytes(buf, len);
      return AnsiBytesToString(buf, len);
    }
    case vaLString: {
      const Int64 n = ReadCount();
      QByteArray a(qsizetype(n), Qt::Uninitialized);
      ReadBytes(a.data(), n);
      return AnsiBytesToString(a.constData(), a.size());
    }
    case vaUTF8String: {
      const Int64 n = ReadCount();
      QByteArray a(qsizetype(n), Qt::Uninitialized);
      ReadBytes(a.data(), n);
      return QString::fromUtf8(a);
    }
    case vaWString: {
      const Int64 n = ReadCount();
      // ReadCount has compared the number of characters with the bytes left, but each takes two
      // bytes, so the doubled size needs its own check before the allocation.
      if (n * 2 > Remaining()) throw EReadError(QString::fromLatin1(SReadError));
      String s(qsizetype(n), Qt::Uninitialized);
      ReadBytes(s.data(), n * 2);
      if constexpr (Q_BYTE_ORDER == Q_BIG_ENDIAN)
        for (QChar& c : s) c = QChar(qFromLittleEndian<quint16>(c.unicode()));
      return s;
    }
    default:
      PropValueError();
  }
}

String TReader::ReadWideString() { return ReadString(); }

// A character is stored as its code (0 to 65535) or as a string of exactly one UTF-16 unit; an
// empty or longer string is an error.
Char TReader::ReadChar() {
  switch (NextValue()) {
    case vaInt8:
    case vaInt16:
    case vaInt32: {
      const Integer v = ReadInteger();
      if (v < 0 || v > 0xFFFF) PropValueError();
      return Char(char16_t(v));
    }
    default: {
      const String s = ReadString();
      if (s.size() != 1) PropValueError();
      return s[0];
    }
  }
}

WideChar TReader::ReadWideChar() { return ReadChar(); }

// False, True, nil and Null have type bytes of their own and no text; they are given back as names
// so that callers such as the enumeration case of ReadPropValue can treat them like other
// identifiers.
String TReader::ReadIdent() {
  switch (ReadValue()) {
    case vaIdent:
      return ReadShortString();
    case vaFalse:
      return QStringLiteral("False");
    case vaTrue:
      return QStringLiteral("True");
    case vaNil:
      return QStringLiteral("nil");
    case vaNull:
      return QStringLiteral("Null");
    default:
      PropValueError();
  }
}

String TReader::ReadStr() { return ReadShortString(); }

QByteArray TReader::ReadBinary() {
  CheckValue(vaBinary);
  const Int64 n = ReadCount();
  QByteArray a(qsizetype(n), Qt::Uninitialized);
  ReadBytes(a.data(), n);
  return a;
}

// A set is a run of element names closed by an empty one. Each name sets the bit of its ordinal:
// elements 0 and 2 give 1 | 4 = 5. A repeated name has no further effect.
Int64 TReader::ReadSet(PTypeInfo SetType) {
  CheckValue(vaSet);
  // Callers may pass the set type or its element type directly.
  PTypeInfo comp = SetType && SetType->Kind == tkSet ? SetType->CompType : SetType;
  UInt64 result = 0;
  for (;;) {
    const String name = ReadShortString();
    if (name.isEmpty()) break;
    const Integer v = GetEnumValue(comp, name);
    // Catches unknown names, reported as a negative value, and ordinals that have no bit in the
    // 64-bit result.
    if (v < 0 || v > 63) PropValueError();
    result |= UInt64(1) << v;
  }
  return Int64(result);
}

// Peeks at the type and lets the matching reader consume it, so the Variant keeps the stored width
// or kind. A list becomes a Variant array and may contain lists, which is why its depth is
// guarded.
Variant TReader::ReadVariant() {
  switch (NextValue()) {
    case vaNil:
      ReadValue();
      return Variant();
    case vaNull:
      ReadValue();
      return Variant::Null();
    case vaInt8:
      return Variant(static_cast<signed char>(ReadInteger()));
    case vaInt16:
      return Variant(static_cast<short>(ReadInteger()));
    case vaInt32:
      return Variant(ReadInteger());
    case vaInt64:
      return Variant(static_cast<long long>(ReadInt64()));
    case vaExtended:
    case vaDouble:
      return Variant(double(ReadFloat()));
    case vaSingle:
      return Variant(ReadSingle());
    case vaCurrency:
      return Variant(ReadCurrency());
    case vaDate:
      return Variant(ReadDate());
    case vaString:
    case vaLString:
    case vaWString:
    case vaUTF8String:
      return Variant(ReadString());
    case vaFalse:
    case vaTrue:
      return Variant(ReadBoolean());
    case vaBinary:
      return VarArrayFromBytes(ReadBinary());
    case vaList: {
      TNestingGuard ng(FDepth);
      ReadValue();
      std::vector<Variant> items;
      while (!EndOfList()) items.push_back(ReadVariant());
      ReadListEnd();
      return VarArrayOf(items);
    }
    default:
      PropValueError();
  }
}

// Moves past the element names up to the closing zero length. The length byte is taken back and
// read again in the loop body.
void TReader::SkipSetBody() {
  while (ReadByte() != 0) {
    --FBufPos;
    const Byte len = ReadByte();
    SkipBytes(len);
  }
}

// Moves past one value of any type without converting it. The sizes must match what the Read
// methods consume, or everything read afterwards is out of step.
void TReader::SkipValue() {
  TNestingGuard ng(FDepth);
  switch (ReadValue()) {
    case vaNull:
    case vaFalse:
    case vaTrue:
    case vaNil:
      break;
    case vaList:
      while (!EndOfList()) SkipValue();
      ReadListEnd();
      break;
    case vaInt8:
      SkipBytes(1);
      break;
    case vaInt16:
      SkipBytes(2);
      break;
    case vaInt32:
    case vaSingle:
      SkipBytes(4);
      break;
    case vaExtended:
      SkipBytes(10);
      break;
    case vaInt64:
    case vaDouble:
    case vaCurrency:
    case vaDate:
      SkipBytes(8);
      break;
    case vaString:
    case vaIdent:
      SkipBytes(ReadByte());
      break;
    case vaBinary:
    case vaLString:
    case vaUTF8String:
      SkipBytes(ReadCount());
      break;
    case vaWString: {
      const Int64 n = ReadCount();
      // The count is in characters of two bytes; SkipBytes checks the doubled size against the end
      // of the stream.
      SkipBytes(n * 2);
      break;
    }
    case vaSet:
      SkipSetBody();
      break;
    case vaCollection:
      while (!EndOfList()) {
        const TValueType v = NextValue();
        // An item may begin with an order number before its property list, as in ReadCollection.
        if (v == vaInt8 || v == vaInt16 || v == vaInt32) SkipValue();
        ReadListBegin();
        while (!EndOfList()) SkipProperty();
        ReadListEnd();
      }
      ReadListEnd();
      break;
  }
}

void TReader::SkipProperty() {
  SkipShortString();
  SkipValue();
}

void TReader::SkipShortString() { SkipBytes(ReadByte()); }

// A component is a header (optional prefix, class, name), a property list and a list of child
// components, each list closed by a null byte. Pass false when the header has been read already.
void TReader::SkipComponent(bool SkipHeader) {
  TNestingGuard ng(FDepth);
  if (SkipHeader) {
    TFilerFlags flags;
    Integer pos = 0;
    ReadPrefix(flags, pos);
    SkipShortString();  // the class
    SkipShortString();  // the name
  }
  while (!EndOfList()) SkipProperty();
  ReadListEnd();
  while (!EndOfList()) SkipComponent(true);
  ReadListEnd();
}

// True if the handler chose to go on. Without a handler the answer is false and the caller lets
// the exception continue.
bool TReader::Error(const String& Message) {
  bool handled = false;
  if (OnError) OnError(this, Message, handled);
  return handled;
}

void TReader::PropertyError(const String& Name) { throw EReadError(QString::fromLatin1(SUnknownProperty).arg(Name)); }

// Called back from an object's DefineProperties while ReadProperty looks for a name without
// published property info. The matching call reads the value and clears FPropName, which is how
// ReadProperty learns that the name was claimed.
void TReader::DefineProperty(const String& Name, const TReaderProc& ReadData, const TWriterProc&, bool) {
  if (ReadData && !FPropName.isEmpty() && FPropName.compare(Name, Qt::CaseInsensitive) == 0) {
    ReadData(this);
    FPropName.clear();
  }
}

// Works like DefineProperty for binary blocks. The whole block is taken off the stream first, so a
// callback that reads less than it holds can't leave the reader in the middle of the data.
void TReader::DefineBinaryProperty(const String& Name, const TStreamProc& ReadData, const TStreamProc&, bool) {
  if (ReadData && !FPropName.isEmpty() && FPropName.compare(Name, Qt::CaseInsensitive) == 0) {
    const QByteArray data = ReadBinary();
    TMemoryStream ms;
    if (!data.isEmpty()) ms.WriteBuffer(data.constData(), data.size());
    ms.SetPosition(0);
    ReadData(&ms);
    FPropName.clear();
  }
}

// Reads one name and value. A dotted name is followed through sub-objects: for "Font.Size" the
// object behind Font is fetched, then Size is read into it. Published properties are tried first,
// then those the object announces in DefineProperties.
void TReader::ReadProperty(TPersistent* AInstance) {
  const Int64 start = Position();
  const String path = ReadShortString();
  try {
    TPersistent* inst = AInstance;
    qsizetype from = 0;
    for (qsizetype dot = path.indexOf(u'.'); dot >= 0; dot = path.indexOf(u'.', from)) {
      const String part = path.mid(from, dot - from);
      from = dot + 1;
      PPropInfo p = GetPropInfo(inst, part);
      // Each part before the last must be a class property holding an object; a null one can't be
      // written through and counts as an unknown property.
      if (!p || p->PropType->Kind != tkClass) PropertyError(part);
      auto* sub = dynamic_cast<TPersistent*>(p->Access->GetObj(inst));
      if (!sub) PropertyError(part);
      inst = sub;
    }
    FPropName = path.mid(from);
    if (PPropInfo p = GetPropInfo(inst, FPropName)) {
      ReadPropValue(inst, p);
    } else {
      inst->DefineProperties(this);
      if (!FPropName.isEmpty()) PropertyError(FPropName);
    }
  } catch (const Exception& E) {
    // The value may be half read: a handled error skips the whole property from its start.
    if (FErrorOffered || !Error(E.Message())) {
      // Marks the error as already refused by the handler, so the enclosing property and component
      // levels pass it on without asking again.
      FErrorOffered = true;
      throw;
    }
    SetPosition(start);
    SkipProperty();
  }
}

// References wait until the read is complete, because the target may come later in the stream or
// not exist yet.
void TReader::AddFixup(TPersistent* Instance, PPropInfo Prop, const String& Name) {
  if (FState) {
    FState->Fixups.push_back({Instance, Prop, Name, FCurrent});
    return;
  }
  // Outside a component read (a property read on its own): resolve right away.
  if (TComponent* c = ResolveReference(FRoot, Name)) AssignReference(Instance, Prop, c);
}

// Resolves a stored method name. The published method of the root is looked up first, but
// OnFindMethod is asked in either case and a method it supplies wins. The name is also noted in
// the component beside the method itself.
void TReader::ReadEventValue(TPersistent* Instance, PPropInfo PropInfo) {
  auto* comp = dynamic_cast<TComponent*>(Instance);
  if (NextValue() == vaNil) {
    ReadValue();
    // A stored nil clears the handler and its noted name, which matters when an earlier layout had
    // assigned one.
    PropInfo->Access->SetMethod(Instance, std::any());
    if (comp) comp->SetEventMethodName(PropInfo->Name, String());
    return;
  }
  const String name = ReadIdent();
  TComponent* methodRoot = FLookupRoot ? FLookupRoot : FRoot;
  PMethodInfo m = methodRoot ? FindPublishedMethod(methodRoot->ClassType(), name) : nullptr;
  std::any method;
  // The handler receives the outcome of the lookup and may change it: clearing error for an
  // unknown name allows the event to stay empty.
  bool error = m == nullptr;
  if (OnFindMethod) OnFindMethod(this, name, method, error);
  if (method.has_value()) {
    try {
      PropInfo->Access->SetMethod(Instance, method);
    } catch (const EPropertyError&) {
      PropValueError();
    }
    if (comp) comp->SetEventMethodName(PropInfo->Name, name);
    return;
  }
  if (error) throw EMethodNotFound(QString::fromLatin1(SInvalidPropertyValue));
  if (!m) return;  // the handler chose to leave the event unassigned
  // Compared before binding, since calling a method through an event type with other parameters
  // would be undefined.
  if (m->Signature != PropInfo->PropType->MethodSignature) PropValueError();
  PropInfo->Access->SetMethod(Instance, m->Bind(methodRoot));
  if (comp) comp->SetEventMethodName(PropInfo->Name, m->Name);
}

void TReader::ReadPropValue(TPersistent* Instance, PPropInfo PropInfo) {
  PTypeInfo t = PropInfo->PropType;
  // Class properties are exempt here: a collection is filled in place and needs no setter. The nil
  // and reference cases below test for one themselves.
  if (!PropInfo->Writable() && t->Kind != tkClass) throw EReadError(QString::fromLatin1(SReadOnlyProperty));
  const TPropAccessor& a = *PropInfo->Access;
  switch (t->Kind) {
    case tkInteger:
      // Integer properties may hold a symbolic name, translated by the function registered for the
      // type; a plain number must lie within the type's range.
      if (NextValue() == vaIdent) {
        const String ident = ReadIdent();
        Integer v = 0;
        TIdentToInt f = FindIdentToInt(t);
        if (!f || !f(ident, v)) PropValueError();
        a.SetOrd(Instance, v);
      } else {
        const Int64 v = ReadInt64();
        if (v < t->MinValue || v > t->MaxValue) PropValueError();
        a.SetOrd(Instance, v);
      }
      break;
    case tkChar:
    case tkWChar:
      a.SetOrd(Instance, ReadChar().unicode());
      break;
    case tkEnumeration: {
      const Integer v = GetEnumValue(t, ReadIdent());
      if (v < 0) PropValueError();
      a.SetOrd(Instance, v);
      break;
    }
    case tkSet:
      a.SetOrd(Instance, ReadSet(t));
      break;
    case tkInt64:
      a.SetOrd(Instance, ReadInt64());
      break;
    case tkFloat:
      switch (t->FloatType) {
        case TFloatType::ftCurr:
          a.SetFloat(Instance, Extended(ReadCurrency().Val) / 10000.0L);
          break;
        case TFloatType::ftSingle:
          a.SetFloat(Instance, ReadSingle());
          break;
        default:
          a.SetFloat(Instance, ReadFloat());
          break;
      }
      break;
    case tkString:
    case tkLString:
    case tkWString:
    case tkUString:
      a.SetStr(Instance, ReadString());
      break;
    case tkVariant:
      a.SetVar(Instance, ReadVariant());
      break;
    case tkClass:
      switch (NextValue()) {
        case vaNil:
          ReadValue();
          if (!PropInfo->Writable()) throw EReadError(QString::fromLatin1(SReadOnlyProperty));
          a.SetObj(Instance, nullptr);
          break;
        case vaCollection: {
          ReadValue();
          // The items go into the collection the object already has; none is created here.
          auto* coll = dynamic_cast<TCollection*>(a.GetObj(Instance));
          if (!coll) PropValueError();
          ReadCollection(coll);
          break;
        }
        default: {
          String name = ReadIdent();
          if (!PropInfo->Writable()) throw EReadError(QString::fromLatin1(SReadOnlyProperty));
          // The handler may change the name before it is queued, so the later lookup uses the
          // changed one.
          if (OnReferenceName) OnReferenceName(this, name);
          AddFixup(Instance, PropInfo, name);
          break;
        }
      }
      break;
    case tkMethod:
      ReadEventValue(Instance, PropInfo);
      break;
    default:
      PropValueError();
  }
}

// The vaCollection byte has been consumed by the caller. Each item is an optional order number and
// a property list. The updates are bracketed so that EndUpdate also runs when an item fails.
void TReader::ReadCollection(TCollection* Collection) {
  TNestingGuard ng(FDepth);
  Collection->BeginUpdate();
  auto Cleanup = ScopeGuard([&] { Collection->EndUpdate(); });
  // Stored items replace those present, for example from an ancestor layout; an empty stored list
  // leaves the present ones alone.
  if (!EndOfList()) Collection->Clear();
  while (!EndOfList()) {
    const TValueType v = NextValue();
    if (v == vaInt8 || v == vaInt16 || v == vaInt32) ReadInteger();  // item order, not used
    TCollectionItem* item = Collection->Add();
    ReadListBegin();
    while (!EndOfList()) ReadProperty(item);
    ReadListEnd();
  }
  ReadListEnd();
}

void TReader::ReadData(TComponent* Instance) { ReadData(Instance, nullptr); }

// Reads what follows a component's header: its properties, then its children. Keep, if given,
// decides by name which children are read; the others are skipped whole with everything below
// them.
void TReader::ReadData(TComponent* Instance, const std::function<bool(const String& Name)>& Keep) {
  {
    TRestore<TComponent*> rc(FCurrent);
    FCurrent = Instance;
    while (!EndOfList()) ReadProperty(Instance);
    ReadListEnd();
  }
  TRestore<TComponent*> rp(FParent);
  TRestore<TComponent*> ro(FOwner);
  // Asked after the properties are read, so their values can influence the answer. Both are
  // restored on return, as the next sibling belongs under the old parent and owner.
  FParent = Instance->GetChildParent();
  FOwner = Instance->GetChildOwner();
  // Without an owner of its own choice, the component's children belong to the root.
  if (!FOwner) FOwner = FRoot;
  while (!EndOfList()) {
    if (Keep) {
      const Int64 start = Position();
      TFilerFlags flags;
      Integer pos = 0;
      ReadPrefix(flags, pos);
      SkipShortString();  // the class
      const String name = ReadShortString();
      // The header was read just to learn the name. Going back lets ReadComponent or SkipComponent
      // start from the prefix as usual.
      SetPosition(start);
      if (!Keep(name)) {
        SkipComponent(true);
        continue;
      }
    }
    ReadComponent(nullptr);
  }
  ReadListEnd();
}

// The classes of the root's published fields come before the general registry. The handler sees
// the result and may replace it even if a class was found; in the end it must descend from
// TComponent.
TClass TReader::FindComponentClass(const String& ClassName) {
  TClass c = FRoot ? FindPublishedFieldClass(FRoot->ClassType(), ClassName) : nullptr;
  if (!c) c = GetClass(ClassName);
  if (OnFindComponentClass) OnFindComponentClass(this, ClassName, c);
  if (!c || !c->InheritsFrom(TComponent::StaticClass()))
    throw EClassNotFound(QString::fromLatin1(SClassNotFound).arg(ClassName));
  return c;
}

// Finds the component that an inherited entry refers to: under the current owner, then under the
// root, then through the handler. Finding none is an error, as nothing is created for such an
// entry.
TComponent* TReader::FindAncestorComponent(const String& Name, TClass ComponentClass) {
  TComponent* c = FOwner ? FOwner->FindComponent(Name) : nullptr;
  if (!c && FRoot) c = FRoot->FindComponent(Name);
  if (!c && OnAncestorNotFound) OnAncestorNotFound(this, Name, ComponentClass, c);
  if (!c) throw EReadError(QString::fromLatin1(SAncestorNotFound).arg(Name));
  return c;
}

void TReader::BindComponentField(TComponent* Component) {
  if (FOwner) SetComponentReference(FOwner, Component, true);
}

// Reads one component with its children, into Component if given, otherwise into an inherited,
// handler-supplied or new one. If an error is handled, its data is skipped, and the result is null
// when the component had been created here.
TComponent* TReader::ReadComponent(TComponent* Component) {
  TNestingGuard ng(FDepth);
  // ReadRootComponent and ReadComponents set FState beforehand, so a call from them counts as
  // nested and leaves the fixups and Loaded() calls to them.
  const bool topLevel = !FState;
  if (topLevel) {
    FState = std::make_unique<TState>();
    FErrorOffered = false;
  }
  const Int64 start = Position();
  const size_t fixupMark = FState->Fixups.size();
  const size_t loadedMark = FState->Loaded.size();
  TComponent* result = Component;
  bool created = false, existing = false;
  // Undoes a failed read: its queued references and Loaded entries go first, then a newly created
  // component is deleted. One that existed before stays and just leaves the reading state.
  auto rollback = [&] {
    if (FState) FState->Truncate(fixupMark, loadedMark);
    if (created && !existing && result) {
      try {
        // The owner's field is cleared before the delete, or it would keep pointing to the freed
        // component.
        if (FOwner) SetComponentReference(FOwner, result, false);
      } catch (...) {
      }
      delete result;
      result = nullptr;
    } else if (result) {
      result->SetReading(false);
    }
  };
  try {
    TFilerFlags flags;
    Integer pos = 0;
    ReadPrefix(flags, pos);
    const String className = ReadShortString();
    String name = ReadShortString();
    if (!result) {
      if (flags.Contains(ffInherited)) {
        // An inherited entry changes a component that an ancestor layout has already created, so
        // it keeps its name, owner and field.
        result = FindAncestorComponent(name, GetClass(className));
      } else {
        TClass cls = FindComponentClass(className);
        if (OnCreateComponent) {
          // Reset before the call and read after it: when set, the handler handed over a component
          // that was already there, and rollback must not delete it.
          FHandedExisting = false;
          OnCreateComponent(this, cls, result);
          existing = result && FHandedExisting;
          FHandedExisting = false;
        }
        if (!result) {
          TObject* obj = cls->CreateInstance(FOwner);
          result = dynamic_cast<TComponent*>(obj);
          if (!result) {
            delete obj;
            throw EClassNotFound(QString::fromLatin1(SClassNotFound).arg(className));
          }
        }
        created = true;
        if (flags.Contains(ffInline)) result->SetInline(true);
      }
    }
    // The component is marked as loading before its name, parent or properties are set, so those
    // setters can tell a read from an ordinary change.
    result->Loading();
    result->SetReading(true);
    if (!flags.Contains(ffInherited)) {
      if (OnSetName) OnSetName(this, result, name);
      result->SetName(name);
      BindComponentField(result);
    }
    // The parent is set before the properties are read, so property setters already find it in
    // place.
    if (created && FParent && result->HasParent()) result->SetParentComponent(FParent);
    // Entered before ReadState reads the children, so a parent stands ahead of them and its
    // Loaded() runs first.
    FState->AddLoaded(result);
    {
      TRestore<TComponent*> rc(FCurrent);
      FCurrent = result;
      result->ReadState(this);
    }
    result->SetReading(false);
    if (flags.Contains(ffChildPos) && FParent) FParent->SetChildOrder(result, pos);
  } catch (const Exception& E) {
    rollback();
    // The handler is asked after the rollback and only if no inner level has been refused.
    // Skipping starts again at the prefix, because the failure may have left the reader anywhere
    // inside the component.
    if (!FErrorOffered && Error(E.Message())) {
      // Skip the rest of this component and carry on with the next one.
      SetPosition(start);
      SkipComponent(true);
    } else {
      FErrorOffered = true;
      if (topLevel) FState.reset();
      throw;
    }
  } catch (...) {
    rollback();
    if (topLevel) FState.reset();
    throw;
  }
  if (topLevel) FinishRead(true);
  return result;
}

// Resolves the references collected during the read. A name that is not found is no error: it
// joins the global pending list, and both root and holder are watched so the entry can't outlive
// them.
void TReader::FixupReferences() {
  if (!FState) return;
  std::vector<TFixup> fixups;
  fixups.swap(FState->Fixups);
  for (auto& f : fixups) {
    if (TComponent* target = ResolveReference(FRoot, f.Name)) {
      AssignReference(f.Instance, f.Prop, target);
      continue;
    }
    // Another root not yet read: keep the reference until it comes, or the referring one goes.
    std::lock_guard<std::recursive_mutex> g(GlobalLock());
    Watcher().Pending.push_back({FRoot, f.Component, f.Instance, f.Prop, f.Name});
    Watcher().Watch(FRoot);
    Watcher().Watch(f.Component);
  }
}

// The order matters: references are set first, so Loaded() can use them, and FState is released
// before Loaded() runs, so code there may start another read with this reader.
void TReader::FinishRead(bool CallLoaded) {
  FixupReferences();
  std::vector<TComponent*> loaded;
  loaded.swap(FState->Loaded);
  FState.reset();
  if (GLoading) {
    // Inside a loading scope the calls are put off. A component changed by several layouts is
    // entered once, at its first position, and gets one Loaded() at the end.
    for (TComponent* c : loaded)
      if (!GLoading->Set.contains(c)) {
        GLoading->Set.insert(c);
        GLoading->Loaded.push_back(c);
      }
    return;
  }
  if (CallLoaded)
    for (TComponent* c : loaded) c->Loaded();
  GlobalFixupReferences();
}

namespace {
// Returns Base if it is free or already belongs to Self, otherwise adds a number: with Form1 and
// Form1_1 taken the result is Form1_2. An empty name is returned as it is; after 9999 tries the
// last candidate is returned untested.
String FindUniqueName(const String& Base, TComponent* Self) {
  if (Base.isEmpty()) return Base;
  String name = Base;
  for (int i = 1; i < 10000; ++i) {
    TComponent* other = FindGlobalComponent(name);
    // A second form of a layout under the same owner (forms are not found globally) is renamed too.
    if (!other && Self->Owner()) other = Self->Owner()->FindComponent(name);
    if (!other || other == Self) return name;
    name = QStringLiteral("%1_%2").arg(Base).arg(i);
  }
  return name;
}
}  // namespace

// Reads a signature and a whole root with its children, into Root or a new instance of the named
// class. On failure a root created here is deleted, while one passed in is kept, though it may be
// partly filled. OnError gets no say for errors in the root's own header.
TComponent* TReader::ReadRootComponent(TComponent* Root) {
  ReadSignature();
  FState = std::make_unique<TState>();
  FErrorOffered = false;
  TComponent* result = nullptr;
  bool created = false;
  try {
    TFilerFlags flags;
    Integer pos = 0;
    ReadPrefix(flags, pos);
    const String className = ReadShortString();
    if (!Root) {
      TClass cls = FindClass(className);
      if (!cls->InheritsFrom(TComponent::StaticClass()))
        throw EClassNotFound(QString::fromLatin1(SClassNotFound).arg(className));
      result = dynamic_cast<TComponent*>(cls->CreateInstance(nullptr));
      if (!result) throw EClassNotFound(QString::fromLatin1(SClassNotFound).arg(className));
      created = true;
      result->Loading();
      result->SetReading(true);
      result->SetName(ReadShortString());
    } else {
      result = Root;
      result->Loading();
      result->SetReading(true);
      const String name = ReadShortString();
      // The stored name is made unique because several instances of one layout may be alive
      // together; a root being designed keeps the name it has.
      if (!result->ComponentState().Contains(csDesigning)) result->SetName(FindUniqueName(name, result));
    }
    FRoot = result;
    FLookupRoot = result;
    FState->AddLoaded(result);
    {
      TRestore<TComponent*> rc(FCurrent);
      FCurrent = result;
      result->ReadState(this);
    }
    result->SetReading(false);
    FinishRead(true);
  } catch (...) {
    FState.reset();
    if (created) {
      delete result;
    } else if (result) {
      result->SetReading(false);
    }
    throw;
  }
  return result;
}

// Reads a list of components, each with its own signature, until the closing null byte. Proc sees
// each one as soon as it is read, before its references are set and before Loaded(), which follow
// once the list is complete.
void TReader::ReadComponents(TComponent* AOwner, TComponent* AParent, const std::function<void(TComponent*)>& Proc) {
  SetRoot(AOwner);
  FLookupRoot = AOwner;
  FOwner = AOwner;
  FParent = AParent;
  // One state for the whole list lets components refer to others that come later in it.
  FState = std::make_unique<TState>();
  FErrorOffered = false;
  try {
    while (!EndOfList()) {
      ReadSignature();
      TComponent* c = ReadComponent(nullptr);
      if (c && Proc) Proc(c);
    }
    ReadListEnd();
    FinishRead(true);
  } catch (...) {
    FState.reset();
    throw;
  }
}

// ---- streaming members of Classes -----------------------------------------------------------------------------
void TComponent::ReadState(TReader* Reader) { Reader->ReadData(this); }
void TComponent::WriteState(TWriter* Writer) { Writer->WriteData(this); }

// Stores the position of a component as Left and Top. DesignInfo packs both, Left in the low 16
// bits and Top in the high ones: 10 and 20 give 0x0014000A. Each half is written when it differs
// from the ancestor's, or from 0 without an ancestor.
void TComponent::DefineProperties(TFiler* Filer) {
  TPersistent::DefineProperties(Filer);
  LongInt ancestorInfo = 0;
  if (auto* a = dynamic_cast<TComponent*>(Filer->Ancestor())) ancestorInfo = a->DesignInfo();
  const LongInt info = DesignInfo();
  Filer->DefineProperty(
      QStringLiteral("Left"),
      [this](TReader* R) {
        // Replaces the low half and keeps Top. The mask also reduces a negative Left to 16 bits,
        // so its sign can't spill into the upper half.
        SetDesignInfo(LongInt((Cardinal(DesignInfo()) & 0xFFFF0000u) | (Cardinal(R->ReadInteger()) & 0xFFFFu)));
      },
      [this](TWriter* W) { W->WriteInteger(Int64(Cardinal(DesignInfo()) & 0xFFFFu)); },
      (Cardinal(info) & 0xFFFFu) != (Cardinal(ancestorInfo) & 0xFFFFu));
  Filer->DefineProperty(
      QStringLiteral("Top"),
      [this](TReader* R) {
        SetDesignInfo(LongInt((Cardinal(DesignInfo()) & 0xFFFFu) | (Cardinal(R->ReadInteger()) << 16)));
      },
      [this](TWriter* W) { W->WriteInteger(Int64(Cardinal(DesignInfo()) >> 16)); },
      (Cardinal(info) >> 16) != (Cardinal(ancestorInfo) >> 16));
}

// With an ancestor the lines are written when they differ, so a list that was emptied is stored as
// an empty list and clears the inherited lines on reading. Without one, an empty list is not
// stored.
void TStrings::DefineProperties(TFiler* Filer) {
  bool hasData;
  if (auto* a = dynamic_cast<TStrings*>(Filer->Ancestor()))
    hasData = !Equals(a);
  else
    hasData = Count() > 0;
  Filer->DefineProperty(
      QStringLiteral("Strings"),
      [this](TReader* R) {
        R->ReadListBegin();
        BeginUpdate();
        {
          auto Cleanup = ScopeGuard([&] { EndUpdate(); });
          // The stored lines replace the present ones; they are not added to them.
          Clear();
          while (!R->EndOfList()) Add(R->ReadString());
        }
        R->ReadListEnd();
      },
      [this](TWriter* W) {
        W->WriteListBegin();
        for (Integer i = 0; i < Count(); ++i) W->WriteString(Strings(i));
        W->WriteListEnd();
      },
      hasData);
}

// The reader's destructor puts unread bytes back, so several roots can be read from one stream by
// repeated calls.
TComponent* TStream::ReadComponent(TComponent* Instance) {
  TReader reader(this, 4096);
  return reader.ReadRootComponent(Instance);
}

void TStream::WriteComponent(TComponent* Instance) { WriteDescendent(Instance, nullptr); }

void TStream::WriteDescendent(TComponent* Instance, TComponent* Ancestor) {
  TWriter writer(this, 4096);
  writer.WriteDescendent(Instance, Ancestor);
}

// The size of the data is not known in advance, so the header goes out with zero in its place and
// is completed once the component is written.
void TStream::WriteComponentRes(const String& ResName, TComponent* Instance) {
  Int64 fixup = 0;
  WriteResourceHeader(this, ResName, fixup);
  WriteComponent(Instance);
  FixupResourceHeader(this, fixup);
}

// Accepts binary data with or without a resource header, and text, which is converted in memory
// first. Null for Instance creates a new root of the class named in the data.
TComponent* TStream::ReadComponentRes(TComponent* Instance) {
  switch (TestStreamFormat(this)) {
    case sofBinary: {
      Byte first = 0;
      const Int64 pos = Position();
      Read(&first, 1);
      SetPosition(pos);
      // The byte was just peeked at; 0xFF begins a resource header, while bare binary data begins
      // with the signature that ReadRootComponent expects.
      if (first == 0xFF) ReadResHeader(this);
      return ReadComponent(Instance);
    }
    case sofText:
    case sofUTF8Text: {
      TMemoryStream bin;
      ObjectTextToBinary(this, &bin);
      bin.SetPosition(0);
      return bin.ReadComponent(Instance);
    }
    default:
      throw EInvalidImage(QString::fromLatin1(SInvalidImage));
  }
}

// ---- resource headers ----------------------------------------------------------------------------------------
void WriteResourceHeader(TStream* Stream, const String& ResName, Int64& FixupInfo) {
  // The name is stored in upper case and cut to 63 characters.
  QByteArray name = ResName.toUpper().toLatin1().left(63);
  QByteArray h;
  h.append(char(0xFF));
  h.append(char(10));
  h.append(char(0));
  h.append(name);
  h.append(char(0));
  h.append(char(0x30));
  h.append(char(0x10));
  // Room for the size of the data, filled in by FixupResourceHeader.
  h.append(4, char(0));
  Stream->WriteBuffer(h.constData(), h.size());
  // The position right after the size field: both the start of the data and the anchor for finding
  // the field again.
  FixupInfo = Stream->Position();
}

void FixupResourceHeader(TStream* Stream, Int64 FixupInfo) {
  // The stream must stand at the end of the data. With FixupInfo 16 and an end of 116, the size
  // 100 is written at position 12; the position is then put back to the end so that writing can go
  // on.
  const Int64 end = Stream->Position();
  const qint32 size = qToLittleEndian<qint32>(qint32(end - FixupInfo));
  Stream->SetPosition(FixupInfo - 4);
  Stream->WriteBuffer(&size, 4);
  Stream->SetPosition(end);
}

namespace {
[[noreturn]] void InvalidImage() { throw EInvalidImage(QString::fromLatin1(SInvalidImage)); }
}  // namespace

// Moves past a header as WriteResourceHeader lays it out and leaves the stream at the data. A
// wrong start or an early end raises EInvalidImage.
void ReadResHeader(TStream* Stream) {
  Byte h[3];
  if (Stream->Read(h, 3) != 3 || h[0] != 0xFF || h[1] != 10 || h[2] != 0) InvalidImage();
  for (int i = 0;; ++i) {
    Byte c = 0;
    // The limit stops the search for the closing zero after 257 bytes, so data without one can't
    // be read through to its end.
    if (i > 256 || Stream->Read(&c, 1) != 1) InvalidImage();
    if (c == 0) break;
  }
  // The two bytes after the name and the stored size. The size is not used, as the component data
  // marks its own end.
  Byte rest[6];
  if (Stream->Read(rest, 6) != 6) InvalidImage();
}

// ---- layout resources ----------------------------------------------------------------------------------------
namespace {
std::mutex& LayoutLock() {
  static std::mutex m;
  return m;
}
// Keys are in upper case, which makes lookup independent of case. Access it with LayoutLock held.
QHash<String, QByteArray>& RegisteredLayouts() {
  static QHash<String, QByteArray> h;
  return h;
}

// Under the verification switch: the layout built into the binary form at build time against its text converted
// here, the plain way.
void VerifyBuiltLayout(const String& ResName, const QByteArray& Built) {
  QFile text(QStringLiteral(":/layouts/%1.dfm").arg(ResName));
  if (!text.open(QIODevice::ReadOnly))
    VerifyFailed("built layout", QStringLiteral("%1: no text layout beside the built one").arg(ResName));
  const QByteArray source = text.readAll();
  TMemoryStream in, out;
  if (!source.isEmpty()) in.WriteBuffer(source.constData(), source.size());
  in.SetPosition(0);
  ObjectTextToBinary(&in, &out);
  const QByteArray plain(static_cast<const char*>(out.Memory()), qsizetype(out.Size()));
  if (plain == Built) return;
  // If one form is merely the beginning of the other, the position reported is the length of the
  // shorter.
  qsizetype at = 0;
  while (at < plain.size() && at < Built.size() && plain[at] == Built[at]) ++at;
  VerifyFailed("built layout", QStringLiteral("%1: %2 bytes built, %3 converted from the text; first difference at byte %4")
                                   .arg(ResName)
                                   .arg(Built.size())
                                   .arg(plain.size())
                                   .arg(at));
}

// The layout of a class: one registered in code, else the built ":/layouts-binary/<Name>.dfm", else
// ":/layouts/<Name>.dfm", else a .dfm resource of that name anywhere in the embedded resources.
bool FindLayout(const String& ResName, QByteArray& Data) {
  {
    std::lock_guard<std::mutex> g(LayoutLock());
    auto it = RegisteredLayouts().constFind(ResName.toUpper());
    if (it != RegisteredLayouts().constEnd()) {
      Data = it.value();
      return true;
    }
  }
  // A layout the build has already turned into the binary form (the program's resources, app/CMakeLists.txt) is
  // read as it is: the text is not converted again at every start.
  QFile built(QStringLiteral(":/layouts-binary/%1.dfm").arg(ResName));
  if (built.open(QIODevice::ReadOnly)) {
    Data = built.readAll();
    if (Verifying()) VerifyBuiltLayout(ResName, Data);
    return true;
  }
  String path = QStringLiteral(":/layouts/%1.dfm").arg(ResName);
  // The general search can find resources of other kinds under the same name, so its result counts
  // only with the .dfm ending.
  if (!QFile::exists(path)) {
    path = FindResourcePath(ResName);
    if (path.isEmpty() || !path.endsWith(QLatin1String(".dfm"), Qt::CaseInsensitive)) return false;
  }
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  Data = f.readAll();
  return true;
}

// Reads the layout (text or binary, with or without a resource header) into Instance, or into a new root
// when Instance is null.
bool InternalReadComponentRes(const String& ResName, TComponent*& Instance) {
  // False means there is no layout and Instance is unchanged; a layout that exists but can't be
  // read raises an exception instead.
  QByteArray data;
  if (!FindLayout(ResName, data)) return false;
  TMemoryStream ms;
  if (!data.isEmpty()) ms.WriteBuffer(data.constData(), data.size());
  ms.SetPosition(0);
  Instance = ms.ReadComponentRes(Instance);
  return true;
}
}  // namespace

// Registering a name again, in whatever case, replaces its data. Instances already read are not
// affected.
void RegisterLayoutResource(const String& ResName, const QByteArray& Data) {
  std::lock_guard<std::mutex> g(LayoutLock());
  RegisteredLayouts().insert(ResName.toUpper(), Data);
}

void UnregisterLayoutResource(const String& ResName) {
  std::lock_guard<std::mutex> g(LayoutLock());
  RegisteredLayouts().remove(ResName.toUpper());
}

// Applies the layouts of a class and its ancestors to one instance, ending before RootAncestor or
// TComponent. Classes without a layout are passed over; the result tells whether at least one was
// read.
bool InitInheritedComponent(TComponent* Instance, TClass RootAncestor) {
  if (!Instance) return false;
  TGlobalLoadingScope scope;
  std::vector<TClass> chain;
  for (TClass c = Instance->ClassType(); c && c != RootAncestor && c != TComponent::StaticClass(); c = c->ClassParent())
    chain.push_back(c);
  bool result = false;
  // The chain was gathered from the derived class upwards and is walked in reverse: inherited
  // entries in a derived layout need the components its ancestor's layout creates.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    if (InternalReadComponentRes((*it)->ClassName(), Instance)) result = true;  // Instance stays the same
  scope.Notify();
  return result;
}

// Reads the one named layout without those of ancestor classes; a missing layout gives false,
// unlike ReadComponentRes, which raises EResNotFound.
bool InitComponentRes(const String& ResName, TComponent* Instance) {
  if (!Instance) return false;
  TGlobalLoadingScope scope;
  const bool result = InternalReadComponentRes(ResName, Instance);
  scope.Notify();
  return result;
}

TComponent* ReadComponentRes(const String& ResName, TComponent* Instance) {
  TGlobalLoadingScope scope;
  if (!InternalReadComponentRes(ResName, Instance))
    throw EResNotFound(QStringLiteral("Resource %1 not found").arg(ResName));
  // Loaded() runs here, so the component is complete when it is returned. If reading fails, this
  // is not reached.
  scope.Notify();
  return Instance;
}

TComponent* ReadComponentResFile(const String& FileName, TComponent* Instance) {
  TFileStream f(FileName, fmOpenRead | fmShareDenyWrite);
  return f.ReadComponentRes(Instance);
}

// The resource inside the file is named after the class of the instance, whatever the file is
// called.
void WriteComponentResFile(const String& FileName, TComponent* Instance) {
  TFileStream f(FileName, fmCreate);
  f.WriteComponentRes(Instance->ClassName(), Instance);
}
