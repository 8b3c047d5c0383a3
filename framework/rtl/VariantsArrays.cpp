// Variant arrays: creation with bounds, element access, redim, locking and byte arrays.
#include <limits>

#include "framework/rtl/VariantsImpl.h"

using namespace variants_detail;

namespace {

// These throw helpers are shared by the whole unit: element access, redim and locking report a
// non-array, a bad index, a malformed argument or a failed allocation through them. Readers reach
// the storage through ArrayOf, while writers go through TVarArrayAccess::MutableData, which
// detaches shared storage before anything is changed. Bounds describe the shape, FlatIndex turns
// indices into a position, and GetAt and PutAt hide whether elements sit in Bytes or in Items.
[[noreturn]] void NotAnArray() { throw EVariantNotAnArrayError("Variant is not an array"); }
[[noreturn]] void BadIndex() { throw EVariantBadIndexError("Variant or safe array index out of bounds"); }
[[noreturn]] void InvalidArg() { throw EVariantInvalidArgError("Invalid argument"); }
[[noreturn]] void CreateError() { throw EVariantArrayCreateError("Error creating variant or safe array"); }

// Element counts beyond this are refused rather than attempted.
constexpr Int64 kMaxElements = std::numeric_limits<Integer>::max();

bool ValidElementType(TVarType T) {
  if (IsIntType(T) || IsStrType(T) || IsIntfType(T)) return true;
  switch (T) {
    case varSingle:
    case varDouble:
    case varCurrency:
    case varDate:
    case varError:
    case varBoolean:
    case varVariant:
    case varUInt64:
      return true;
    default:
      return false;
  }
}

// Gives the value for slots that Resize adds, so a typed array holds elements of its own type from
// the start. varVariant reaches the default branch and gets a default-constructed Variant.
Variant DefaultElement(TVarType T) {
  if (IsIntType(T)) return MakeInt(T, 0);
  if (IsStrType(T)) return Variant::FromString(String(), T);
  if (IsIntfType(T)) return Variant::CreateInterface(nullptr, typeid(void), T == varDispatch);
  switch (T) {
    case varUInt64:
      return Variant(0ull);
    case varBoolean:
      return Variant(false);
    case varSingle:
      return Variant(0.0f);
    case varDouble:
      return Variant(0.0);
    case varCurrency:
      return Variant(Currency());
    case varDate:
      return Variant(TDateTime());
    case varError:
      return Variant::FromError(0);
    default:
      return Variant();
  }
}

const TVarArrayData& ArrayOf(const Variant& A) {
  const TVarArrayData* d = TVarArrayAccess::Data(A);
  if (!d) NotAnArray();
  return *d;
}

// Each index is made relative to its low bound, checked, then weighted by the product of the
// earlier dimensions' counts. With bounds 0..2 and 1..4, indices (2, 3) give offsets 2 and 2 and
// strides 1 and 3, so the position is 2 + 2 * 3 = 8.
size_t FlatIndex(const TVarArrayData& D, const Integer* Indices, size_t Count) {
  if (Count != D.Bounds.size()) InvalidArg();
  size_t flat = 0, stride = 1;
  for (size_t i = 0; i < Count; ++i) {
    // Widened first, since an Integer subtraction could overflow with a large index and a negative
    // low bound.
    Int64 off = Int64(Indices[i]) - D.Bounds[i].LowBound;
    if (off < 0 || off >= D.Bounds[i].ElementCount) BadIndex();
    flat += size_t(off) * stride;
    stride *= size_t(D.Bounds[i].ElementCount);
  }
  return flat;
}

Variant GetAt(const TVarArrayData& D, size_t I) {
  if (D.ElemType == varByte) return Variant(static_cast<unsigned char>(D.Bytes[qsizetype(I)]));
  return D.Items[I];
}

// Converts to the element type on the way in, which keeps the rule that Items of a typed array are
// already of ElemType. A varVariant array stores the value unconverted.
void PutAt(TVarArrayData& D, size_t I, const Variant& Value) {
  if (D.ElemType == varByte)
    D.Bytes[qsizetype(I)] = char(VarAsType(Value, varByte).RawInt64());
  else if (D.ElemType == varVariant)
    D.Items[I] = Value;
  else
    D.Items[I] = VarAsType(Value, D.ElemType);
}

// Total counts elements over all dimensions. Growing fills the new tail with default elements,
// shrinking drops the tail, and running out of memory is reported as an array creation error.
void Resize(TVarArrayData& D, Int64 Total) {
  if (Total < 0 || Total > kMaxElements) CreateError();
  try {
    if (D.ElemType == varByte)
      D.Bytes.resize(qsizetype(Total), '\0');
    else
      D.Items.resize(size_t(Total), DefaultElement(D.ElemType));
  } catch (const std::bad_alloc&) {
    CreateError();
  }
}

}  // namespace

// ---- access helpers ---------------------------------------------------------------------------------------

TVarArrayData* TVarArrayAccess::MutableData(Variant& V) {
  if (!V.IsArray()) NotAnArray();
  // Copy on write: Variants that share this payload keep the old one, and this Variant moves to
  // its own clone. Pointers taken from the storage before this call may therefore no longer belong
  // to V.
  if (V.FData.VRef.use_count() > 1) V.FData.VRef = Clone(*static_cast<TVarArrayData*>(V.FData.VRef.get()));
  return static_cast<TVarArrayData*>(V.FData.VRef.get());
}

Variant TVarArrayAccess::Make(std::shared_ptr<TVarArrayData> Data) {
  Variant v;
  // Read before Data is moved from below; afterwards the pointer is null.
  TVarType t = varArray | Data->ElemType;
  new (&v.FData.VRef) std::shared_ptr<TVarRefData>(std::move(Data));
  // The type is set last, once the shared pointer has been constructed in place.
  v.FType = t;
  return v;
}

std::shared_ptr<TVarArrayData> TVarArrayAccess::Clone(const TVarArrayData& D) {
  auto copy = std::make_shared<TVarArrayData>(D);
  // Locks belong to the storage they were taken on, so the clone starts unlocked.
  copy->LockCount = 0;
  copy->Bytes.detach();  // the original's bytes may be written through a lock pointer
  return copy;
}

// ---- creation -------------------------------------------------------------------------------------------------

Variant VarArrayCreate(std::initializer_list<Integer> Bounds, TVarType AVarType) {
  return VarArrayCreate(std::vector<Integer>(Bounds), AVarType);
}

Variant VarArrayCreate(const std::vector<Integer>& Bounds, TVarType AVarType) {
  // Bounds come as low/high pairs, so the list must have an even length, and 128 values allow for
  // 64 dimensions.
  if (Bounds.empty() || Bounds.size() % 2 != 0 || Bounds.size() > 2 * 64) InvalidArg();
  if (!ValidElementType(AVarType)) throw EVariantBadVarTypeError("Invalid variant type");
  auto data = std::make_shared<TVarArrayData>();
  data->ElemType = AVarType;
  Int64 total = 1;
  for (size_t i = 0; i < Bounds.size(); i += 2) {
    // The high bound is inclusive: 1..5 gives 5 elements, 1..0 gives a valid empty dimension, and
    // 1..-1 gives -1 and is refused.
    Int64 count = Int64(Bounds[i + 1]) - Bounds[i] + 1;
    if (count < 0) CreateError();
    data->Bounds.push_back({Bounds[i], Integer(count)});
    total *= count;
    // Checked after each dimension, so the running product stays far below the Int64 limit before
    // the next multiplication.
    if (total > kMaxElements) CreateError();
  }
  Resize(*data, total);
  return TVarArrayAccess::Make(std::move(data));
}

Variant VarArrayOf(std::initializer_list<Variant> Values) { return VarArrayOf(std::vector<Variant>(Values)); }

// Builds a one-dimensional, zero-based array whose elements keep their own types. Three values
// give bounds 0..2.
Variant VarArrayOf(const std::vector<Variant>& Values) {
  auto data = std::make_shared<TVarArrayData>();
  data->ElemType = varVariant;
  data->Bounds.push_back({0, Integer(Values.size())});
  data->Items = Values;
  return TVarArrayAccess::Make(std::move(data));
}

Variant VarArrayFromBytes(const QByteArray& Bytes) {
  auto data = std::make_shared<TVarArrayData>();
  data->ElemType = varByte;
  data->Bounds.push_back({0, Integer(Bytes.size())});
  // QByteArray shares its buffer on assignment; the bytes are copied when one side is later
  // changed through its non-const interface.
  data->Bytes = Bytes;
  return TVarArrayAccess::Make(std::move(data));
}

// Null and Empty give an empty result rather than an error. Arrays of other types are converted
// element by element in storage order, so a multi-dimensional array comes out with its first index
// varying fastest.
QByteArray VarArrayToBytes(const Variant& A) {
  if (A.IsNull() || A.IsEmpty()) return QByteArray();
  const TVarArrayData& d = ArrayOf(A);
  if (d.ElemType == varByte) return d.Bytes;
  QByteArray out;
  out.reserve(qsizetype(d.Items.size()));
  for (const Variant& e : d.Items) out.append(char(VarAsType(e, varByte).RawInt64()));
  return out;
}

// ---- shape --------------------------------------------------------------------------------------------------

Integer VarArrayDimCount(const Variant& A) {
  const TVarArrayData* d = TVarArrayAccess::Data(A);
  return d ? Integer(d->Bounds.size()) : 0;
}

// Dim counts from 1, hence the shift by one when Bounds is read.
Integer VarArrayLowBound(const Variant& A, Integer Dim) {
  const TVarArrayData& d = ArrayOf(A);
  if (Dim < 1 || size_t(Dim) > d.Bounds.size()) BadIndex();
  return d.Bounds[size_t(Dim - 1)].LowBound;
}

Integer VarArrayHighBound(const Variant& A, Integer Dim) {
  const TVarArrayData& d = ArrayOf(A);
  if (Dim < 1 || size_t(Dim) > d.Bounds.size()) BadIndex();
  const TVarArrayBound& b = d.Bounds[size_t(Dim - 1)];
  // An empty dimension reports one less than its low bound, so 0 with no elements gives -1 and a
  // loop from low to high does not run.
  return Integer(Int64(b.LowBound) + b.ElementCount - 1);
}

TVarType VarArrayElementsType(const Variant& A) { return ArrayOf(A).ElemType; }

void VarArrayRedim(Variant& A, Integer HighBound) {
  ArrayOf(A);
  TVarArrayData* d = TVarArrayAccess::MutableData(A);
  if (d->LockCount > 0) throw EVariantArrayLockedError("Variant or safe array is locked");
  TVarArrayBound& last = d->Bounds.back();
  Int64 count = Int64(HighBound) - last.LowBound + 1;
  if (count < 0) CreateError();
  Int64 others = 1;
  for (size_t i = 0; i + 1 < d->Bounds.size(); ++i) others *= d->Bounds[i].ElementCount;
  // Dividing the limit avoids a product that could overflow, and the zero test guards that
  // division when another dimension is empty.
  if (others != 0 && count > kMaxElements / others) CreateError();
  Resize(*d, others * count);
  // Updated after Resize has succeeded, so a failed allocation leaves the bounds matching the
  // stored elements.
  last.ElementCount = Integer(count);
}

// ---- elements -------------------------------------------------------------------------------------------------

Variant VarArrayGet(const Variant& A, std::initializer_list<Integer> Indices) {
  const TVarArrayData& d = ArrayOf(A);
  return GetAt(d, FlatIndex(d, Indices.begin(), Indices.size()));
}

Variant VarArrayGet(const Variant& A, const std::vector<Integer>& Indices) {
  const TVarArrayData& d = ArrayOf(A);
  return GetAt(d, FlatIndex(d, Indices.data(), Indices.size()));
}

void VarArrayPut(Variant& A, const Variant& Value, std::initializer_list<Integer> Indices) {
  VarArrayPut(A, Value, std::vector<Integer>(Indices));
}

void VarArrayPut(Variant& A, const Variant& Value, const std::vector<Integer>& Indices) {
  // The position is worked out before detaching; it stays valid because a clone has the same
  // shape.
  size_t i = FlatIndex(ArrayOf(A), Indices.data(), Indices.size());
  // Convert before detaching, so a failed conversion leaves every copy as it was.
  Variant v = Value;
  TVarType elem = ArrayOf(A).ElemType;
  if (elem != varVariant) v = VarAsType(Value, elem);
  PutAt(*TVarArrayAccess::MutableData(A), i, v);
}

// One index fits a one-dimensional array; with more dimensions FlatIndex rejects the call as an
// invalid argument.
Variant Variant::GetElement(Integer Index) const { return VarArrayGet(*this, {Index}); }
void Variant::PutElement(Integer Index, const Variant& Value) { VarArrayPut(*this, Value, {Index}); }

// ---- locking ------------------------------------------------------------------------------------------------

void* VarArrayLock(Variant& A) {
  TVarArrayData* d = TVarArrayAccess::MutableData(A);
  ++d->LockCount;
  if (d->ElemType == varByte) return d->Bytes.data();
  return d->Items.data();
}

void VarArrayUnlock(Variant& A) {
  TVarArrayData* d = TVarArrayAccess::MutableData(A);
  // An unlock with no lock outstanding is rejected, which keeps the count from going negative.
  if (d->LockCount == 0) InvalidArg();
  --d->LockCount;
}
