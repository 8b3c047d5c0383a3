// The in-memory record store behind client cursors: rows in typed columns found by slot, a view (filter,
// detail restriction and sort order applied), record buffers that read through to their row until the first
// write.
#include "framework/db/DBRecordStore.h"

#include <QCollator>
#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "framework/db/DBCommon.h"
#include "framework/rtl/ShortCopy.h"
#include "framework/rtl/Verification.h"

namespace {
// An unassigned Variant counts as null here, so callers need not tell Empty from Null.
bool IsNullVar(const Variant& V) { return V.IsNull() || V.IsEmpty(); }

constexpr size_t MinTextChunk = 32 * 1024;  // UTF-16 units
constexpr size_t MaxTextChunk = 1024 * 1024;  // 2 MB: one huge page

// The Variant type a typed column reads back as.
TVarType VarTypeOfKind(TStoreColumn::TKind Kind) {
  switch (Kind) {
    case TStoreColumn::ckInt32:
      return varInteger;
    case TStoreColumn::ckInt64:
      return varInt64;
    case TStoreColumn::ckDouble:
      return varDouble;
    case TStoreColumn::ckCurrency:
      return varCurrency;
    case TStoreColumn::ckDate:
      return varDate;
    case TStoreColumn::ckBool:
      return varBoolean;
    case TStoreColumn::ckText:
      return varUString;
    case TStoreColumn::ckDecimal:
      return VarFMTBcd();
    // A column of Variants has no single type. Set handles that kind before it asks Fits, so this
    // answer is not used there to judge a value.
    default:
      return varEmpty;
  }
}
}  // namespace

// ---- scaled decimals -----------------------------------------------------------------------------------------------
namespace {
// Eighteen digits are the most that fit an Int64 whatever the digits are: 10^18 - 1 is below 2^63,
// while a 19-digit number may not be.
constexpr Byte MaxScaledDigits = 18;
constexpr Int64 Pow10[19] = {1LL,
                             10LL,
                             100LL,
                             1000LL,
                             10000LL,
                             100000LL,
                             1000000LL,
                             10000000LL,
                             100000000LL,
                             1000000000LL,
                             10000000000LL,
                             100000000000LL,
                             1000000000000LL,
                             10000000000000LL,
                             100000000000000LL,
                             1000000000000000LL,
                             10000000000000000LL,
                             100000000000000000LL,
                             1000000000000000000LL};
}  // namespace

// Reads an optional minus, digits, and at most one point with digits on both sides of it. "-12.50"
// gives V = 1250 with two places, so Unscaled is -1250 and Scale is 2: trailing zeros are kept as
// part of the scale. On false the outputs are left untouched.
bool ParseScaledDecimal(QStringView Text, Int64& Unscaled, Byte& Scale) {
  qsizetype I = 0;
  const qsizetype N = Text.size();
  const bool Neg = N > 0 && Text[0] == u'-';
  if (Neg) ++I;
  UInt64 V = 0;
  // Digits counts the significant digits, Places those after the point, and Seen the digits of the
  // current part, so that an empty part can be told from a zero.
  int Digits = 0, Places = 0, Seen = 0;
  bool Point = false;
  for (; I < N; ++I) {
    const char16_t C = Text[I].unicode();
    if (C >= u'0' && C <= u'9') {
      ++Seen;
      if (Point) ++Places;
      // The place has been counted by now, so "0.001" ends with V = 1, Digits = 1 and Places = 3.
      if (V == 0 && C == u'0') continue;  // leading zeros are no digits of the value
      // This bound also keeps V below 10^18, so the multiplication cannot overflow.
      if (++Digits > MaxScaledDigits) return false;
      V = V * 10 + UInt64(C - u'0');
    } else if (C == u'.' && !Point && Seen > 0) {
      Point = true;
      // Starting over here makes the check after the loop demand a digit behind the point: "5." is
      // refused, as ".5" is by the Seen > 0 test above.
      Seen = 0;
    } else {
      return false;
    }
  }
  // Seen is 0 for an empty text and for a lone minus. The places need their own bound because
  // zeros after the point do not count as digits: "0." with nineteen zeros gets this far.
  if (Seen == 0 || Places > MaxScaledDigits) return false;
  Unscaled = Neg ? -Int64(V) : Int64(V);
  Scale = Byte(Places);
  return true;
}

// Builds the packed form: -1250 with scale 2 gives Precision 4, SignSpecialPlaces 0x82 and the
// bytes 0x12 0x50. Scale must not exceed 18. BcdToScaledDecimal uses this result as its yardstick,
// so a change to the form changes which values it accepts.
TBcd ScaledDecimalToBcd(Int64 Unscaled, Byte Scale) {
  // The digits of the magnitude without leading zeros, padded to at least the places, at least one.
  UInt64 M = Unscaled < 0 ? UInt64(0) - UInt64(Unscaled) : UInt64(Unscaled);
  Byte D[20];
  int N = 0;
  // D is filled from the last digit to the first. A value of 5 with scale 3 is then padded to the
  // three digits 005.
  for (; M; M /= 10) D[N++] = Byte(M % 10);
  while (N < Scale) D[N++] = 0;
  // Zero with scale 0 has produced no digit so far and still needs one.
  if (N == 0) D[N++] = 0;
  TBcd B;
  B.Precision = Byte(N);
  B.SignSpecialPlaces = Byte((Unscaled < 0 ? 0x80 : 0) | (Scale & 0x3F));
  // The packed digits run from the most significant down, two to a byte with the even positions in
  // the high half, so D is read backwards.
  for (int I = 0; I < N; ++I) B.Fraction[I / 2] |= Byte(I % 2 == 0 ? D[N - 1 - I] << 4 : D[N - 1 - I]);
  return B;
}

// Accepts a value just when ScaledDecimalToBcd would rebuild the same bytes, so a stored decimal
// reads back exactly as it was set. The outputs may already be written when the last check fails,
// so a caller must ignore them on false.
bool BcdToScaledDecimal(const TBcd& Bcd, Int64& Unscaled, Byte& Scale) {
  const Byte Places = Bcd.SignSpecialPlaces & 0x3F;
  if (Bcd.Precision == 0 || Bcd.Precision > 19 || Places > MaxScaledDigits || (Bcd.SignSpecialPlaces & 0x40)) return false;
  UInt64 V = 0;
  for (int I = 0; I < Bcd.Precision; ++I) {
    const Byte Digit = I % 2 == 0 ? Bcd.Fraction[I / 2] >> 4 : Bcd.Fraction[I / 2] & 0x0F;
    // With V below 10^17, V * 10 + 9 is still below 10^18, so the result keeps to eighteen digits.
    if (Digit > 9 || V >= UInt64(Pow10[MaxScaledDigits - 1])) return false;
    V = V * 10 + Digit;
  }
  Unscaled = (Bcd.SignSpecialPlaces & 0x80) ? -Int64(V) : Int64(V);
  Scale = Places;
  // Exactly that form, byte for byte, or kept whole.
  const TBcd Again = ScaledDecimalToBcd(Unscaled, Scale);
  // Refuses forms whose number survives but whose bytes do not: digits 0125 with two places come
  // back as 125 with Precision 3, and a negative zero loses its sign.
  return std::memcmp(&Again, &Bcd, sizeof(TBcd)) == 0;
}

// Writes the shortest decimal text and returns its length without adding a terminator. Out needs
// room for 21 units: a sign, a separator and 19 digits. Scale must be at most 18. With -1250 and
// scale 2, M becomes 125 and Scale 1, which gives -12, the separator, and 5.
qsizetype ScaledDecimalText(Int64 Unscaled, Byte Scale, QChar Sep, char16_t* Out) {
  UInt64 M = Unscaled < 0 ? UInt64(0) - UInt64(Unscaled) : UInt64(Unscaled);
  // Trailing zeros of the fraction go first. Zero loses its whole scale this way and comes out as
  // a plain 0.
  while (Scale > 0 && M % 10 == 0) {
    M /= 10;
    --Scale;
  }
  qsizetype N = 0;
  if (Unscaled < 0 && M != 0) Out[N++] = u'-';
  char16_t Tmp[24];
  int T = 0;
  UInt64 W = M / UInt64(Pow10[Scale]);
  // Runs at least once, so a value below one still gets a 0 before the separator.
  do {
    Tmp[T++] = char16_t(u'0' + W % 10);
    W /= 10;
  } while (W);
  while (T) Out[N++] = Tmp[--T];
  if (Scale > 0) {
    Out[N++] = Sep.unicode();
    UInt64 F = M % UInt64(Pow10[Scale]);
    // Filled from the right over the full Scale, so zeros at the start of the fraction are kept:
    // for 1.05, F is 5 and the places read 05.
    for (int I = Scale - 1; I >= 0; --I) {
      Out[N + I] = char16_t(u'0' + F % 10);
      F /= 10;
    }
    N += Scale;
  }
  return N;
}

// Brings both numbers to the larger scale before comparing. 15 with scale 1 against 150 with scale
// 2 becomes 150 against 150 and is equal.
Integer CompareScaledDecimals(Int64 A, Byte ScaleA, Int64 B, Byte ScaleB) {
  const Byte S = std::max(ScaleA, ScaleB);
  // The product of an 18-digit number and 10^18 does not fit 64 bits, hence the 128-bit operands.
  const __int128 X = __int128(A) * Pow10[S - ScaleA], Y = __int128(B) * Pow10[S - ScaleB];
  return X < Y ? -1 : X > Y ? 1 : 0;
}

// ---- columns -----------------------------------------------------------------------------------------------------
void* StoreAllocate(size_t Bytes) {
  // malloc may return null for zero bytes, so at least one is asked for; a null result then means
  // that memory ran out.
  void* P = std::malloc(std::max<size_t>(Bytes, 1));
  if (!P) throw std::bad_alloc();
  return P;
}

// Chooses how a field's column is stored. The small integer types share one 32-bit kind, and types
// without a case here are kept as Variants, which gives up the typed fast paths.
TStoreColumn::TKind TStoreColumn::KindOf(TFieldType Type) {
  switch (Type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftShortint:
    case ftByte:
      return ckInt32;
    case ftLargeint:
      return ckInt64;
    case ftFloat:
      return ckDouble;
    case ftCurrency:
    case ftBCD:
      return ckCurrency;
    case ftFMTBcd:
      return ckDecimal;
    case ftDate:
    case ftTime:
    case ftDateTime:
      return ckDate;
    case ftBoolean:
      return ckBool;
    case ftString:
    case ftWideString:
    case ftFixedChar:
    case ftFixedWideChar:
    case ftMemo:
    case ftWideMemo:
    case ftFmtMemo:
    case ftGuid:
      return ckText;
    default:
      return ckVariant;
  }
}

// Doubles and dates lie in FFixed by their bit pattern. There is no null check, so the caller must
// ask IsNull first.
double TStoreColumn::DoubleAt(Integer Slot) const { return std::bit_cast<double>(FFixed[size_t(Slot)]); }

// The Int64 of a text cell packs its place: the chunk's index in the high 32 bits, the offset in
// UTF-16 units in the low 32. Chunk 2 at offset 100 is (2 << 32) | 100. The view stays valid while
// rows are added, because chunks do not move, and ends with Clear or ToVariants.
QStringView TStoreColumn::TextAt(Integer Slot) const {
  const Int64 At = FFixed[size_t(Slot)];
  const Integer Len = FLen[size_t(Slot)];
  // An empty text has no place in a chunk, and there may be no chunk at all. The view returned is
  // empty but not null, which keeps it apart from a missing text.
  if (Len == 0) return QStringView(u"", 0);
  return QStringView(FChunks[size_t(At >> 32)].get() + (At & 0xFFFFFFFF), Len);
}

// Null handling differs by form: a Variant column holds Null in FVars itself and leaves FNull
// empty, so that kind has to be dealt with before FNull is read.
Variant TStoreColumn::Value(Integer Slot) const {
  if (FKind == ckVariant) return FVars[size_t(Slot)];
  if (FNull[size_t(Slot)]) return Null();
  const Int64 V = FFixed[size_t(Slot)];
  switch (FKind) {
    case ckInt32:
      return Variant(Integer(V));
    case ckInt64:
      return Variant(V);
    case ckDouble:
      return Variant(std::bit_cast<double>(V));
    case ckCurrency:
      return Variant(Currency::FromRaw(V));
    case ckDate:
      return Variant(TDateTime(std::bit_cast<double>(V)));
    case ckBool:
      return Variant(V != 0);
    case ckText:
      return Variant(TextAt(Slot).toString());
    case ckDecimal:
      return VarFMTBcdCreate(BcdAt(Slot));
    default:
      return Null();
  }
}

// FScale doubles as a tag. With WholeBcd, the FFixed entry is an index into FWhole; otherwise it
// is the unscaled number.
TBcd TStoreColumn::BcdAt(Integer Slot) const {
  const Byte S = FScale[size_t(Slot)];
  return S == WholeBcd ? FWhole[size_t(FFixed[size_t(Slot)])] : ScaledDecimalToBcd(FFixed[size_t(Slot)], S);
}

// Both slots must be non-null; CompareOneKey sees to that. Scaled values compare as integers, and
// a value kept whole on either side sends both through BcdCompare.
Integer TStoreColumn::CompareDecimals(Integer A, Integer B) const {
  const Byte SA = FScale[size_t(A)], SB = FScale[size_t(B)];
  if (SA == WholeBcd || SB == WholeBcd) return BcdCompare(BcdAt(A), BcdAt(B));
  const Integer C = CompareScaledDecimals(FFixed[size_t(A)], SA, FFixed[size_t(B)], SB);
  // When verification is on, the integer result is checked against the BCD comparison of the same
  // two values.
  if (Verifying() && C != BcdCompare(BcdAt(A), BcdAt(B)))
    VerifyFailed("scaled decimal order", QStringLiteral("%1 against %2: %3")
                                             .arg(BcdToStr(BcdAt(A)), BcdToStr(BcdAt(B)))
                                             .arg(C));
  return C;
}

// Hands out a value without building a Variant. False means that this form cannot give one and the
// caller has to use Value; a null is a success with the kind fcNull. A text cell is a view into
// the column and lives no longer than TextAt's.
bool TStoreColumn::Cell(Integer Slot, TFieldCell& Cell) const {
  if (FKind == ckVariant) return false;
  if (FNull[size_t(Slot)]) {
    Cell.Kind = TFieldCell::fcNull;
    return true;
  }
  const Int64 V = FFixed[size_t(Slot)];
  switch (FKind) {
    case ckInt32:
    case ckInt64:
      Cell.Kind = TFieldCell::fcInt;
      Cell.Int = V;
      return true;
    case ckDouble:
      Cell.Kind = TFieldCell::fcDouble;
      Cell.Dbl = std::bit_cast<double>(V);
      return true;
    case ckCurrency:
      Cell.Kind = TFieldCell::fcCurrency;
      Cell.Int = V;
      return true;
    case ckDate:
      Cell.Kind = TFieldCell::fcDate;
      Cell.Dbl = std::bit_cast<double>(V);
      return true;
    case ckBool:
      Cell.Kind = TFieldCell::fcBool;
      Cell.Int = V != 0;
      return true;
    case ckText:
      Cell.Kind = TFieldCell::fcText;
      Cell.Text = TextAt(Slot);
      return true;
    case ckDecimal:
      // A BCD kept whole has no unscaled integer to hand out.
      if (FScale[size_t(Slot)] == WholeBcd) return false;
      Cell.Kind = TFieldCell::fcDecimal;
      Cell.Int = V;
      Cell.Scale = FScale[size_t(Slot)];
      return true;
    default:
      return false;
  }
}

// Stores the integer form where it is exact and otherwise appends the BCD to FWhole. Overwriting
// such a slot does not reclaim its old FWhole entry; those go when the column is cleared or
// converted.
void TStoreColumn::SetBcd(Integer Slot, const TBcd& V) {
  FNull[size_t(Slot)] = 0;
  Int64 U = 0;
  Byte S = 0;
  if (BcdToScaledDecimal(V, U, S)) {
    FFixed[size_t(Slot)] = U;
    FScale[size_t(Slot)] = S;
  } else {
    FFixed[size_t(Slot)] = Int64(FWhole.size());
    FScale[size_t(Slot)] = WholeBcd;
    FWhole.push_back(V);
  }
}

// Keeps the parallel arrays equally long: FNull and FFixed for the typed kinds, plus FLen for text
// and FScale for decimals. An array left out here would be indexed past its end by a later Set.
void TStoreColumn::AppendNull() {
  if (FKind == ckVariant) {
    FVars.push_back(Null());
    return;
  }
  FNull.push_back(1);
  FFixed.push_back(0);
  if (FKind == ckText) FLen.push_back(0);
  if (FKind == ckDecimal) FScale.push_back(0);
}


// Drops the values but not the kind, so a column that had turned into Variants stays one until
// InternalOpen builds the columns anew.
void TStoreColumn::Clear() {
  FNull.clear();
  FFixed.clear();
  FLen.clear();
  FScale.clear();
  FWhole.clear();
  FVars.clear();
  FChunks.clear();
  FUsed = FCapacity = 0;
}

// The match is exact, without widening: an Int64 Variant does not fit a 32-bit column even when
// its number would.
bool TStoreColumn::Fits(const Variant& V) const { return VarNull(V) || V.VarType() == VarTypeOfKind(FKind); }

// Changes the whole column to Variants, keeping values and nulls. Value picks its source by FKind
// and the typed arrays, so every row has to be read before those are cleared and FKind is
// switched. Views taken earlier with TextAt are invalid afterwards.
void TStoreColumn::ToVariants() {
  TStoreArray<Variant> Vars;
  for (Integer I = 0; I < Integer(FNull.size()); ++I) Vars.push_back(Value(I));
  FNull.clear();
  FFixed.clear();
  FLen.clear();
  FScale.clear();
  FWhole.clear();
  FChunks.clear();
  FUsed = FCapacity = 0;
  FVars = std::move(Vars);
  FKind = ckVariant;
}

// One value of another type turns the whole column into Variants, so nothing is rounded or refused
// to make it fit. The slot must already exist.
void TStoreColumn::Set(Integer Slot, const Variant& V) {
  if (FKind != ckVariant && !Fits(V)) ToVariants();
  if (FKind == ckVariant) {
    FVars[size_t(Slot)] = VarNull(V) ? Null() : V;
    return;
  }
  if (VarNull(V)) {
    // FFixed keeps its old content, so FNull has to be asked before the value is read.
    FNull[size_t(Slot)] = 1;
    if (FKind == ckText) FLen[size_t(Slot)] = 0;
    return;
  }
  switch (FKind) {
    case ckDouble:
    case ckDate:
      SetDouble(Slot, V.RawDouble());
      break;
    case ckText:
      SetText(Slot, V.RawString());
      break;
    case ckDecimal:
      SetBcd(Slot, VarToBcd(V));
      break;
    case ckBool:
      SetInt(Slot, V.AsBoolean() ? 1 : 0);
      break;
    // This covers both integer kinds and currency; a currency value is kept in the raw form that
    // Value passes to Currency::FromRaw.
    default:
      SetInt(Slot, V.RawInt64());
      break;
  }
}

void TStoreColumn::SetInt(Integer Slot, Int64 V) {
  FNull[size_t(Slot)] = 0;
  FFixed[size_t(Slot)] = V;
}

void TStoreColumn::SetDouble(Integer Slot, double V) {
  FNull[size_t(Slot)] = 0;
  FFixed[size_t(Slot)] = std::bit_cast<Int64>(V);
}

// For text columns only: it extends FLen along with FNull and FFixed, and then lets SetText fill
// the new slot.
void TStoreColumn::AppendText(QStringView V) {
  FNull.push_back(0);
  FFixed.push_back(0);
  FLen.push_back(0);
  SetText(Count() - 1, V);
}

// The slot is made first so that Set has something to write to, also when the value turns the
// column into Variants on the way.
void TStoreColumn::AppendValue(const Variant& V) {
  AppendNull();
  Set(Count() - 1, V);
}

// Appends the characters to the last chunk and points the slot at them. The old text of an
// overwritten slot stays in its chunk until the column is cleared or converted.
void TStoreColumn::SetText(Integer Slot, QStringView V) {
  const size_t N = size_t(V.size());
  FNull[size_t(Slot)] = 0;
  FLen[size_t(Slot)] = Integer(N);
  if (N == 0) {
    FFixed[size_t(Slot)] = 0;
    return;
  }
  // FUsed and FCapacity describe the last chunk alone. A text is not split, so what is left of a
  // chunk that is too full stays unused. Sizes go 32K, 64K and so on up to 1M units; a text of 3M
  // units gets a chunk of 3M.
  if (FChunks.empty() || FUsed + N > FCapacity) {
    // Chunks grow with the column, so that a big result takes few of them; a long text gets its own.
    size_t Size = FChunks.empty() ? MinTextChunk : std::min(FCapacity * 2, MaxTextChunk);
    Size = std::max(Size, N);
    FChunks.emplace_back(static_cast<char16_t*>(StoreAllocate(Size * sizeof(char16_t))));
    FUsed = 0;
    FCapacity = Size;
  }
  char16_t* P = FChunks.back().get() + FUsed;
  CopyShortChars(P, V.utf16(), qsizetype(N));
  // The index is taken after a new chunk may have been added, and FUsed moves on only after the
  // offset is packed.
  FFixed[size_t(Slot)] = (Int64(FChunks.size() - 1) << 32) | Int64(FUsed);
  FUsed += N;
}

// What a TRecBuf handle points to. Slot and RowId are kept together as a check: a row is taken to
// be there only if SlotOfId(RowId) gives Slot again, which fails once StoreClear has started a new
// filling.
struct TCustomClientDataSetStore::TRecBufData {
  Integer Slot = -1;  // the row shown; -1 for a new record
  Int64 RowId = 0;    // the row's identity; for a new record the row it goes before
  TBookmarkFlag Flag = bfInserted;
  bool Modified = false;  // Values hold the record's data values (a write happened, or a new record)
  std::vector<Variant> Values;
  std::vector<Variant> Calc;  // calculated and lookup values by field Offset
};

IMPLEMENT_CLASS(TCustomClientDataSetStore, TDataSet)

TCustomClientDataSetStore::TCustomClientDataSetStore(TComponent* AOwner)
    : TDataSet(AOwner), FMasterLink(std::make_unique<TMasterDataLink>(this)) {
  // Both handlers capture this, so they must not be called once the destructor has finished its
  // body.
  FMasterLink->OnMasterChange = [this](TObject* Sender) { MasterChanged(Sender); };
  FMasterLink->OnMasterDisable = [this](TObject* Sender) { MasterDisabled(Sender); };
}

TCustomClientDataSetStore::~TCustomClientDataSetStore() {
  Destroying();
  // Closing belongs here, while this class's overrides are still in force; in the base destructor
  // virtual calls would no longer reach them.
  Close();
  // The link is destroyed after this body. Without handlers, a notification it sends while going
  // away cannot reach a half-destroyed object.
  FMasterLink->OnMasterChange = nullptr;
  FMasterLink->OnMasterDisable = nullptr;
}

// ---- rows --------------------------------------------------------------------------------------------------
// A row's identity is its slot after every slot of earlier fillings, so a bookmark never finds a row of
// another filling.
Integer TCustomClientDataSetStore::SlotOfId(Int64 Id) const {
  // Ids start at FIdBase + 1: with FIdBase at 100, id 103 is slot 2. An id of an earlier filling
  // gives a negative number and so -1.
  const Int64 Slot = Id - FIdBase - 1;
  // FStorePos has an entry for every slot handed out, so the slot of a deleted row is still found
  // here. Callers that need a living row ask SlotLive as well.
  return Slot >= 0 && Slot < Int64(FStorePos.size()) ? Integer(Slot) : -1;
}

// Adds a null row to each column and leaves it in neither order. The caller has to enter it into
// FRows and set FStorePos before it counts as stored.
Integer TCustomClientDataSetStore::AddSlot() {
  const Integer Slot = Integer(FStorePos.size());
  for (TStoreColumn& C : FColumns) C.AppendNull();
  FStorePos.push_back(-1);
  FViewPos.push_back(-1);
  return Slot;
}

// Finishes a row whose values were appended straight to the columns: columns that got none are
// filled up with null, and the row goes to the end of the stored order. The view is not touched,
// so BuildView has to follow.
Integer TCustomClientDataSetStore::StoreCommitRow() {
  const Integer Slot = Integer(FStorePos.size());
  for (TStoreColumn& C : FColumns)
    while (C.Count() <= Slot) C.AppendNull();
  FStorePos.push_back(Integer(FRows.size()));
  FViewPos.push_back(-1);
  FRows.push_back(Slot);
  return Slot;
}

// The row starts out all null, at the end of the stored order and outside the view.
Integer TCustomClientDataSetStore::StoreNewRow() {
  const Integer Slot = AddSlot();
  FStorePos[size_t(Slot)] = Integer(FRows.size());
  FRows.push_back(Slot);
  return Slot;
}

void TCustomClientDataSetStore::StoreReserve(Integer Rows) {
  // The columns grow in segments; only the stored order is one array.
  FRows.reserve(FRows.size() + size_t(Rows));
}

void TCustomClientDataSetStore::StoreAppendRow(const std::vector<Variant>& Values) {
  WriteValues(StoreNewRow(), Values);
}

// Writes a complete row: columns beyond the end of Values become null rather than keeping what
// they held, and surplus values are ignored.
void TCustomClientDataSetStore::WriteValues(Integer Slot, const std::vector<Variant>& Values) {
  const size_t N = std::min(Values.size(), FColumns.size());
  for (size_t I = 0; I < N; ++I) FColumns[I].Set(Slot, Values[I]);
  for (size_t I = N; I < FColumns.size(); ++I) FColumns[I].Set(Slot, Null());
}

std::vector<Variant> TCustomClientDataSetStore::ValuesOf(Integer Slot) const {
  std::vector<Variant> Values;
  Values.reserve(FColumns.size());
  for (const TStoreColumn& C : FColumns) Values.push_back(C.Value(Slot));
  return Values;
}

// The id is the reverse of SlotOfId. The values are copies, so the result stays as it is when the
// slot is overwritten.
TStoreRow TCustomClientDataSetStore::RowOf(Integer Slot) const { return TStoreRow{FIdBase + Slot + 1, ValuesOf(Slot)}; }

void TCustomClientDataSetStore::StoreClear() {
  // This must come before FStorePos is emptied. After three slots with base 0, which had ids 1 to
  // 3, the base becomes 3 and the next row gets id 4, so old ids no longer resolve.
  FIdBase += Int64(FStorePos.size());
  for (TStoreColumn& C : FColumns) C.Clear();
  FStorePos.clear();
  FViewPos.clear();
  FRows.clear();
  FView.clear();
  FCursor = -1;
}

// Takes no action of its own. It is called before the rows change, so an exception out of it
// leaves the store as it was. Row is null for an insert and NewValues is null for a delete.
void TCustomClientDataSetStore::ApplyRowUpdate(TUpdateKind Kind, const TStoreRow* Row,
                                               const std::vector<Variant>* NewValues) {
  (void)Kind;
  (void)Row;
  (void)NewValues;
}

// Gives -1 for a slot outside the view. FViewPos may hold an old position for a row that a later
// BuildView left out, so the entry counts only if FView holds this very slot there.
Integer TCustomClientDataSetStore::ViewIndexOf(Integer Slot) const {
  if (Slot < 0 || Slot >= Integer(FViewPos.size())) return -1;
  const Integer I = FViewPos[size_t(Slot)];
  return I >= 0 && I < Integer(FView.size()) && FView[size_t(I)] == Slot ? I : -1;
}

// To be called after FView was changed at From or behind it; rows before From keep their numbers.
void TCustomClientDataSetStore::RenumberView(Integer From) {
  for (size_t I = size_t(qMax(From, 0)); I < FView.size(); ++I) FViewPos[size_t(FView[I])] = Integer(I);
}

// The same for the stored order: inserting into or erasing from FRows shifts each later row by
// one.
void TCustomClientDataSetStore::RenumberStore(Integer From) {
  for (size_t I = size_t(qMax(From, 0)); I < FRows.size(); ++I) FStorePos[size_t(FRows[I])] = Integer(I);
}

// ---- view ------------------------------------------------------------------------------------------------------
bool TCustomClientDataSetStore::SlotMatchesMaster(Integer Slot) const {
  if (!FMasterRestrict) return true;
  // Without a current master record there are no values to match, so no detail row is shown. Lists
  // of different length match nothing either.
  if (FMasterValues.empty() || FDetailNos.size() != FMasterValues.size()) return false;
  for (size_t I = 0; I < FDetailNos.size(); ++I) {
    const Integer No = FDetailNos[I];
    if (No <= 0 || No > Integer(FColumns.size())) return false;
    const Variant V = FColumns[size_t(No - 1)].Value(Slot);
    // A null on either side is no match, so rows with an empty detail field do not show up under a
    // master whose field is empty.
    if (IsNullVar(V) || IsNullVar(FMasterValues[I]) || !VarKeysEqual(V, FMasterValues[I])) return false;
  }
  return true;
}

// The master test runs first because it reads columns only. The filter needs a whole record, so
// FScratch is overwritten and its calculated fields are worked out for each row tested.
bool TCustomClientDataSetStore::SlotVisible(Integer Slot) {
  if (!SlotMatchesMaster(Slot)) return false;
  if (!FilterActive()) return true;
  FillBuffer(FScratch, Slot);
  return FilterRecord(FScratch);
}

namespace {
// A stored-value test on one column; Null reads as an empty text and as less than every number.
bool TermHolds(const TStoredFilterTerm& T, const TStoreColumn& C, Integer Slot) {
  // The text operators must come first in the enum, up to opTextAny, for this test to tell them
  // from the numeric ones.
  if (T.Op <= TStoredFilterTerm::opTextAny) {
    // Indexed by T.Op, so the order has to follow the enum's text operators.
    static const TLikePattern::TMode Modes[] = {TLikePattern::Equal, TLikePattern::Prefix, TLikePattern::Suffix,
                                                TLikePattern::Contains, TLikePattern::Any};
    const QStringView V = C.IsNull(Slot) ? QStringView() : C.TextAt(Slot);
    return LikeLiteralMatch(V, Modes[T.Op], T.Text, T.CaseInsensitive);
  }
  if (C.IsNull(Slot))
    return T.Op == TStoredFilterTerm::opNE || T.Op == TStoredFilterTerm::opLT || T.Op == TStoredFilterTerm::opLE;
  double V;
  switch (C.Kind()) {
    case TStoreColumn::ckDouble:
    case TStoreColumn::ckDate:
      V = C.DoubleAt(Slot);
      break;
    case TStoreColumn::ckCurrency:
      // Currency is stored as a count of ten-thousandths: 125000 is 12.5.
      V = double(C.IntAt(Slot)) / 10000.0;
      break;
    default:
      V = double(C.IntAt(Slot));
      break;
  }
  switch (T.Op) {
    case TStoredFilterTerm::opEQ:
      return V == T.Number;
    case TStoredFilterTerm::opNE:
      return V != T.Number;
    case TStoredFilterTerm::opLT:
      return V < T.Number;
    case TStoredFilterTerm::opLE:
      return V <= T.Number;
    case TStoredFilterTerm::opGT:
      return V > T.Number;
    default:
      return V >= T.Number;
  }
}

// Judges the column as it is now, not the field's type, so a column that has turned into Variants
// is refused. TermHolds relies on this check to read text or numbers without looking again.
bool TermFitsColumn(const TStoredFilterTerm& T, const TStoreColumn& C) {
  const TStoreColumn::TKind K = C.Kind();
  if (T.Op <= TStoredFilterTerm::opTextAny) return K == TStoreColumn::ckText;
  return K == TStoreColumn::ckInt32 || K == TStoreColumn::ckInt64 || K == TStoreColumn::ckDouble ||
         K == TStoreColumn::ckCurrency || K == TStoreColumn::ckDate;
}
}  // namespace

// Rebuilds the restriction, the sort keys and the view from scratch. FCursor is not adjusted, so
// each caller has to place it again afterwards.
void TCustomClientDataSetStore::BuildView() {
  FMasterRestrict = false;
  FMasterValues.clear();
  FDetailNos.clear();
  if (FMasterLink->Active() && FMasterLink->Fields()->Count() > 0) {
    // Set even when the master is empty. FMasterValues then stays empty, and SlotMatchesMaster
    // hides all rows.
    FMasterRestrict = true;
    // Without detail fields of its own, the data set is matched by fields with the master's names.
    for (TField* F : GetFieldList(FDetailFields.isEmpty() ? FMasterLink->FieldNames() : FDetailFields))
      FDetailNos.push_back(F->FieldNo());
    TDataSet* Master = FMasterLink->DataSet();
    if (!Master->IsEmpty())
      for (Integer I = 0; I < FMasterLink->Fields()->Count(); ++I)
        FMasterValues.push_back(static_cast<TField*>(FMasterLink->Fields()->Items(I))->Value());
  }
  // Parsed for each build, so the keys point at the current field objects.
  FSortKeys = ParseSortOrder(FSortOrder);
  // FViewPos keeps stale entries for rows left out: ViewIndexOf checks them against FView.
  FView.clear();
  FView.reserve(FRows.size());
  // A filter that reduces to tests of stored data fields runs on the columns, without reading records.
  const std::vector<TStoredFilterTerm>* Terms =
      FilterActive() && !OnFilterRecord && FilterExpr() ? FilterExpr()->StoredTerms() : nullptr;
  if (Terms)
    for (const TStoredFilterTerm& T : *Terms) {
      // One term that does not fit gives up the shortcut for the whole filter. Nothing has been
      // added to FView yet, so the record-by-record path below starts from an empty view.
      TField* F = T.FieldNo <= FDataCount ? FieldByNumber(T.FieldNo) : nullptr;
      if (!F || F->FieldKind() != fkData || !TermFitsColumn(T, FColumns[size_t(T.FieldNo - 1)])) {
        Terms = nullptr;
        break;
      }
    }
  if (Terms && Terms->size() == 1 && !FMasterRestrict) {
    const TStoredFilterTerm& T = Terms->front();
    const TStoreColumn& C = FColumns[size_t(T.FieldNo - 1)];
    // One text test: the loop of a hand-written filter, the match chosen once.
    const QStringView Lit = T.Text;
    const Qt::CaseSensitivity CS = T.CaseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // Match is a type of its own for each call, so the choice of comparison is made once and not
    // per row. Nulls are passed as empty text, the same as in TermHolds.
    auto Scan = [&](auto Match) {
      for (const Integer Slot : FRows)
        if (Match(C.IsNull(Slot) ? QStringView() : C.TextAt(Slot))) FView.push_back(Slot);
    };
    switch (T.Op) {
      case TStoredFilterTerm::opTextPrefix:
        Scan([&](QStringView V) { return V.startsWith(Lit, CS); });
        break;
      case TStoredFilterTerm::opTextContains:
        Scan([&](QStringView V) { return V.contains(Lit, CS); });
        break;
      case TStoredFilterTerm::opTextSuffix:
        Scan([&](QStringView V) { return V.endsWith(Lit, CS); });
        break;
      default:
        for (const Integer Slot : FRows)
          if (TermHolds(T, C, Slot)) FView.push_back(Slot);
        break;
    }
  } else if (Terms) {
    // The terms are joined by "and": the first one that fails drops the row.
    for (const Integer Slot : FRows) {
      if (!SlotMatchesMaster(Slot)) continue;
      bool Accept = true;
      for (const TStoredFilterTerm& T : *Terms)
        if (!TermHolds(T, FColumns[size_t(T.FieldNo - 1)], Slot)) {
          Accept = false;
          break;
        }
      if (Accept) FView.push_back(Slot);
    }
  } else if (!FMasterRestrict && !FilterActive()) {
    // The view is a copy, because it is sorted and edited apart from the stored order.
    FView = FRows;
  } else {
    for (const Integer Slot : FRows)
      if (SlotVisible(Slot)) FView.push_back(Slot);
  }
  // Each branch above walks FRows from front to back, so the view is in stored order here, which
  // SortView needs. Numbering comes last, as sorting moves the rows.
  if (!FSortKeys.empty()) SortView();
  RenumberView();
}

void TCustomClientDataSetStore::RefreshView() {
  if (!Active()) return;
  CheckBrowseMode();
  TRecBufData* B = Buf(GetActiveRecBuf());
  // The slot is noted before the rebuild, because slots stay put while view positions change. A
  // new record or a deleted row gives -1, which ends in First below.
  const Integer Keep = B && B->Slot >= 0 && SlotLive(B->Slot) ? B->Slot : -1;
  BuildView();
  const Integer I = ViewIndexOf(Keep);
  if (I >= 0) {
    FCursor = I;
    Resync({rmExact, rmCenter});
  } else {
    First();
  }
}

void TCustomClientDataSetStore::FilterChanged() {
  if (!Active()) return;
  BuildView();
  First();
}

// ---- sorting -----------------------------------------------------------------------------------------------------
namespace {
// Order-keeping unsigned forms: integers with the sign bit flipped, doubles by their IEEE bits.
inline quint64 OrderedInt(Int64 V) { return quint64(V) ^ (quint64(1) << 63); }
inline quint64 OrderedDouble(Int64 Bits) {
  // Both zeros have to get one key, or equal rows would leave their stored order.
  if (Bits == std::bit_cast<Int64>(-0.0)) Bits = 0;  // equal to 0.0
  // A negative double grows in bits as its value falls, so inverting the bits turns that around
  // and clears the top bit; other values get the top bit set and land above. -1.0 becomes
  // 0x400F... and 1.0 becomes 0xBFF0....
  return Bits < 0 ? ~quint64(Bits) : quint64(Bits) | (quint64(1) << 63);
}
inline Integer Sign3(int R) { return R < 0 ? -1 : R > 0 ? 1 : 0; }
// A view of the store's text as a QString without a copy, for the collator (valid while the store is).
inline QString RawText(QStringView V) {
  return QString::fromRawData(reinterpret_cast<const QChar*>(V.data()), V.size());
}

// Text order as AnsiCompareText (CaseInsensitive) and AnsiCompareStr do after their collation: upper-cased
// ordinal, or ordinal.
int TextTieBreak(QStringView A, QStringView B, bool CaseInsensitive) {
  // The collator may call different texts equal, and this settles it. Zero means identical, or
  // identical in upper case when case is ignored: "Ab" and "aB" stay equal.
  if (A == B) return 0;
  if (!CaseInsensitive) return A.compare(B) < 0 ? -1 : 1;
  const String UA = A.toString().toUpper(), UB = B.toString().toUpper();
  const int R = UA.compare(UB);
  return R < 0 ? -1 : R > 0 ? 1 : 0;
}
}  // namespace

// The first key that differs decides. Descending flips the result of that key alone, nulls
// included, so nulls go last there.
Integer TCustomClientDataSetStore::CompareSlots(Integer A, Integer B) const {
  for (const TSortKey& K : FSortKeys)
    if (const Integer C = CompareOneKey(K, A, B)) return K.Descending ? -C : C;
  return 0;
}

// -1, 0, 1 for one key, ascending: nulls first, texts in the collation, the rest by value.
Integer TCustomClientDataSetStore::CompareOneKey(const TSortKey& K, Integer A, Integer B) const {
  {
    const TStoreColumn& Col = FColumns[size_t(K.Field->FieldNo() - 1)];
    Integer C = 0;
    const bool NA = Col.IsNull(A), NB = Col.IsNull(B);
    if (NA || NB) {
      C = NA == NB ? 0 : NA ? -1 : 1;
    } else {
      switch (Col.Kind()) {
        case TStoreColumn::ckText: {
          const QStringView TA = Col.TextAt(A), TB = Col.TextAt(B);
          // Identical texts skip the collation, which is the costly part.
          C = TA == TB ? 0 : Sign3(RuCollator(!K.CaseInsensitive).compare(TA, TB));
          if (C == 0) C = TextTieBreak(TA, TB, K.CaseInsensitive);
          break;
        }
        case TStoreColumn::ckDouble:
        case TStoreColumn::ckDate: {
          const double X = Col.DoubleAt(A), Y = Col.DoubleAt(B);
          C = X < Y ? -1 : X > Y ? 1 : 0;
          break;
        }
        case TStoreColumn::ckDecimal:
          C = Col.CompareDecimals(A, B);
          break;
        case TStoreColumn::ckVariant: {
          const Variant& VA = Col.VariantAt(A);
          const Variant& VB = Col.VariantAt(B);
          // Two texts in a Variant column follow the Ansi comparisons; anything else goes through
          // VarCompareValue.
          if (VarIsStr(VA) && VarIsStr(VB)) {
            C = K.CaseInsensitive ? AnsiCompareText(VA.RawString(), VB.RawString())
                                  : AnsiCompareStr(VA.RawString(), VB.RawString());
          } else {
            try {
              const TVariantRelationship R = VarCompareValue(VA, VB);
              C = R == vrLessThan ? -1 : R == vrGreaterThan ? 1 : 0;
            } catch (const Exception&) {
              // Values that cannot be compared count as equal on this key, so the sort goes on
              // with the next key instead of failing.
              C = 0;
            }
          }
          break;
        }
        // Integers, booleans and currency all compare by their stored integer.
        default: {
          const Int64 X = Col.IntAt(A), Y = Col.IntAt(B);
          C = X < Y ? -1 : X > Y ? 1 : 0;
          break;
        }
      }
    }
    return C;
  }
}

// Sorts FView by FSortKeys, rows that compare equal in their stored order (FView is in stored order here).
// One key of a typed column sorts packed numbers; texts get one collation key per row for the whole sort.
void TCustomClientDataSetStore::SortView() {
  const size_t N = FView.size();
  if (N < 2) return;
  // Positions have to fit 31 bits for the packing below, and an Integer everywhere.
  if (FSortKeys.size() == 1 && N < (size_t(1) << 31)) {
    const TSortKey& K = FSortKeys.front();
    const TStoreColumn& Col = FColumns[size_t(K.Field->FieldNo() - 1)];
    const TStoreColumn::TKind Kind = Col.Kind();
    if (Kind != TStoreColumn::ckText && Kind != TStoreColumn::ckVariant && Kind != TStoreColumn::ckDecimal) {
      // Nulls come first (last when descending) in stored order; the rest sort by (key, position), which
      // keeps equal keys in their stored order.
      std::vector<Integer> Nulls, Slots;
      Slots.reserve(N);
      for (const Integer Slot : FView) (Col.IsNull(Slot) ? Nulls : Slots).push_back(Slot);
      const size_t M = Slots.size();
      std::vector<Integer> Sorted;
      Sorted.reserve(N);
      if (!K.Descending) Sorted = Nulls;
      if (Kind == TStoreColumn::ckInt32 || Kind == TStoreColumn::ckBool) {
        // A 32-bit key and the position share one 64-bit word: a plain integer sort.
        std::vector<quint64> Packed(M);
        for (size_t I = 0; I < M; ++I) {
          // Flipping the sign bit makes unsigned order follow signed order: -1 becomes 0x7FFFFFFF
          // and 0 becomes 0x80000000.
          quint32 Key = quint32(Integer(Col.IntAt(Slots[I]))) ^ 0x80000000u;
          // Only the key is inverted, not the position, so equal rows keep their stored order when
          // descending too.
          if (K.Descending) Key = ~Key;
          // The key takes bits 31 to 62 and the position bits 0 to 30. Value 0 at position 5 gives
          // 2^62 + 5.
          Packed[I] = (quint64(Key) << 31) | quint64(I);
        }
        std::sort(Packed.begin(), Packed.end());
        // The mask takes the position back out of the word.
        for (quint64 P : Packed) Sorted.push_back(Slots[size_t(P & 0x7FFFFFFF)]);
      } else {
        const bool Floating = Kind == TStoreColumn::ckDouble || Kind == TStoreColumn::ckDate;
        std::vector<std::pair<quint64, Integer>> Keys(M);
        for (size_t I = 0; I < M; ++I) {
          // For doubles and dates this is the bit pattern, which OrderedDouble expects.
          const Int64 Raw = Col.IntAt(Slots[I]);
          quint64 Key = Floating ? OrderedDouble(Raw) : OrderedInt(Raw);
          Keys[I] = {K.Descending ? ~Key : Key, Integer(I)};
        }
        std::sort(Keys.begin(), Keys.end());
        for (const auto& P : Keys) Sorted.push_back(Slots[size_t(P.second)]);
      }
      if (K.Descending) Sorted.insert(Sorted.end(), Nulls.begin(), Nulls.end());
      FView.swap(Sorted);
      return;
    }
  }
  if (FSortKeys.size() == 1 && N < (size_t(1) << 31) &&
      FColumns[size_t(FSortKeys.front().Field->FieldNo() - 1)].Kind() == TStoreColumn::ckText) {
    // One text key: a collation key per row, then an integer sort of positions, equal rows by position.
    const TSortKey& K = FSortKeys.front();
    const TStoreColumn& Col = FColumns[size_t(K.Field->FieldNo() - 1)];
    std::vector<Integer> Nulls, Slots;
    Slots.reserve(N);
    for (const Integer Slot : FView) (Col.IsNull(Slot) ? Nulls : Slots).push_back(Slot);
    const size_t M = Slots.size();
    QCollator& Coll = RuCollator(!K.CaseInsensitive);
    std::vector<QCollatorSortKey> Keys;
    Keys.reserve(M);
    for (const Integer Slot : Slots) Keys.push_back(Coll.sortKey(RawText(Col.TextAt(Slot))));
    std::vector<Integer> Order(M);
    for (size_t I = 0; I < M; ++I) Order[I] = Integer(I);
    // std::sort does not keep equal elements in order, so the position is the last criterion; no
    // two rows then compare equal.
    std::sort(Order.begin(), Order.end(), [&](Integer A, Integer B) {
      int C = Keys[size_t(A)].compare(Keys[size_t(B)]);
      // Equal collation keys do not mean equal texts, so the tie-break has to match the one in
      // CompareOneKey. Otherwise SortedPosition would search by another order than the one sorted
      // here.
      if (C == 0) C = TextTieBreak(Col.TextAt(Slots[size_t(A)]), Col.TextAt(Slots[size_t(B)]), K.CaseInsensitive);
      if (C != 0) return K.Descending ? C > 0 : C < 0;
      return A < B;
    });
    std::vector<Integer> Sorted;
    Sorted.reserve(N);
    if (!K.Descending) Sorted = Nulls;
    for (const Integer P : Order) Sorted.push_back(Slots[size_t(P)]);
    if (K.Descending) Sorted.insert(Sorted.end(), Nulls.begin(), Nulls.end());
    FView.swap(Sorted);
    return;
  }
  // General order: collation keys for text columns, made once per row for this sort.
  std::vector<std::vector<QCollatorSortKey>> TextKeys(FSortKeys.size());
  // TextKeys runs parallel to FSortKeys, and a key that is not text keeps an empty list. Within a
  // list the index is the position in the unsorted view, not the slot.
  for (size_t KI = 0; KI < FSortKeys.size(); ++KI) {
    const TSortKey& K = FSortKeys[KI];
    const TStoreColumn& Col = FColumns[size_t(K.Field->FieldNo() - 1)];
    if (Col.Kind() != TStoreColumn::ckText) continue;
    QCollator& Coll = RuCollator(!K.CaseInsensitive);
    std::vector<QCollatorSortKey>& Keys = TextKeys[KI];
    Keys.reserve(N);
    // Null rows get a key as well, just to keep the positions aligned; the comparison below tests
    // for null first and does not use it.
    for (size_t I = 0; I < N; ++I)
      Keys.push_back(Coll.sortKey(Col.IsNull(FView[I]) ? String() : RawText(Col.TextAt(FView[I]))));
  }
  std::vector<Integer> Order(N);
  for (size_t I = 0; I < N; ++I) Order[I] = Integer(I);
  // The final loop overwrites FView while still reading the old order, so that order is copied.
  const std::vector<Integer> Slots = FView;
  // The sort is stable, so rows that are equal on every key stay in stored order.
  std::stable_sort(Order.begin(), Order.end(), [&](Integer PA, Integer PB) {
    const Integer A = Slots[size_t(PA)], B = Slots[size_t(PB)];
    for (size_t KI = 0; KI < FSortKeys.size(); ++KI) {
      const TSortKey& K = FSortKeys[KI];
      const TStoreColumn& Col = FColumns[size_t(K.Field->FieldNo() - 1)];
      Integer C;
      if (Col.Kind() == TStoreColumn::ckText) {
        const bool NA = Col.IsNull(A), NB = Col.IsNull(B);
        if (NA || NB) {
          C = NA == NB ? 0 : NA ? -1 : 1;
        } else {
          C = Sign3(TextKeys[KI][size_t(PA)].compare(TextKeys[KI][size_t(PB)]));
          if (C == 0) C = TextTieBreak(Col.TextAt(A), Col.TextAt(B), K.CaseInsensitive);
        }
        if (C != 0) return (K.Descending ? -C : C) < 0;
        continue;
      }
      C = CompareOneKey(K, A, B);
      if (C != 0) return (K.Descending ? -C : C) < 0;
    }
    return false;
  });
  for (size_t I = 0; I < N; ++I) FView[I] = Slots[size_t(Order[I])];
}
// Fields are separated by commas or semicolons, and names with spaces stand in brackets or quotes.
// "[Last Name] DESC; Age" gives two keys, the first descending. Modifiers come in any order and
// the last of a pair wins. An empty text gives no keys, which means stored order.
std::vector<TCustomClientDataSetStore::TSortKey> TCustomClientDataSetStore::ParseSortOrder(const String& Order) const {
  std::vector<TSortKey> Keys;
  const qsizetype N = Order.size();
  qsizetype I = 0;
  // Raises the error, so the code after a call to it can take the text as well-formed.
  auto Invalid = [&] { DatabaseErrorFmt(SInvalidSortOrder, {Order}, const_cast<TCustomClientDataSetStore*>(this)); };
  while (I < N) {
    while (I < N && (Order[I].isSpace() || Order[I] == u',' || Order[I] == u';')) ++I;
    if (I >= N) break;
    String Name;
    if (Order[I] == u'[' || Order[I] == u'"') {
      const QChar Close = Order[I] == u'[' ? u']' : u'"';
      const qsizetype End = Order.indexOf(Close, I + 1);
      if (End < 0) Invalid();
      Name = Order.mid(I + 1, End - I - 1);
      I = End + 1;
    } else {
      const qsizetype Start = I;
      while (I < N && !Order[I].isSpace() && Order[I] != u',' && Order[I] != u';') ++I;
      Name = Order.mid(Start, I - Start);
    }
    TField* F = FieldByName(Name);
    // A field without a number has no column to sort by.
    if (F->FieldNo() <= 0) DatabaseErrorFmt(SInvalidCalcType, {F->DisplayName()});
    // Text sorts without regard to case unless CASE is given.
    TSortKey Key{F, false, ftTextTypes.Contains(F->DataType())};
    // Modifiers up to the next separator.
    for (;;) {
      while (I < N && Order[I].isSpace()) ++I;
      // The separator is left in place; the outer loop skips it before the next name.
      if (I >= N || Order[I] == u',' || Order[I] == u';') break;
      const qsizetype Start = I;
      while (I < N && !Order[I].isSpace() && Order[I] != u',' && Order[I] != u';') ++I;
      const String Word = Order.mid(Start, I - Start).toUpper();
      if (Word == QLatin1String("ASC"))
        Key.Descending = false;
      else if (Word == QLatin1String("DESC"))
        Key.Descending = true;
      else if (Word == QLatin1String("NOCASE"))
        Key.CaseInsensitive = true;
      else if (Word == QLatin1String("CASE"))
        Key.CaseInsensitive = false;
      else
        Invalid();
    }
    Keys.push_back(Key);
  }
  return Keys;
}

// Binary search for the place behind the rows that compare equal. FView must be sorted by
// FSortKeys and must not contain Slot itself.
Integer TCustomClientDataSetStore::SortedPosition(Integer Slot) const {
  const auto It = std::upper_bound(FView.begin(), FView.end(), Slot,
                                   [this](Integer A, Integer B) { return CompareSlots(A, B) < 0; });
  return Integer(It - FView.begin());
}

void TCustomClientDataSetStore::SetSortOrder(const String& Value) {
  if (Value == FSortOrder) return;
  if (!Active()) {
    // While closed, the text is just kept. BuildView parses it during opening, so an invalid one
    // is reported then.
    FSortOrder = Value;
    return;
  }
  CheckBrowseMode();
  ParseSortOrder(Value);  // refuses a bad text before anything changes
  FSortOrder = Value;
  RefreshView();
}

// ---- master/detail ----------------------------------------------------------------------------------------------
TDataSource* TCustomClientDataSetStore::MasterSource() const { return FMasterLink->DataSource(); }

void TCustomClientDataSetStore::SetMasterSource(TDataSource* Value) {
  if (Value == FMasterLink->DataSource()) return;
  // Follows the chain of masters upwards to refuse a link that would lead back here. The limit
  // ends the walk if the chain runs into a loop that this data set is not part of.
  int Guard = 0;
  for (TDataSet* DS = Value ? Value->DataSet() : nullptr; DS && Guard < 1000; ++Guard) {
    if (DS == this) DatabaseError(SCircularDataLink, this);
    TDataSource* Src = DS->DataSource();
    DS = Src ? Src->DataSet() : nullptr;
  }
  FMasterLink->SetDataSource(Value);
  // Rebuilds the view so that it is no longer restricted by the former master.
  if (Active() && !Value) MasterDisabled(FMasterLink.get());
}

const String& TCustomClientDataSetStore::MasterFields() const { return FMasterLink->FieldNames(); }

void TCustomClientDataSetStore::SetMasterFields(const String& Value) { FMasterLink->SetFieldNames(Value); }

void TCustomClientDataSetStore::SetDetailFields(const String& Value) {
  if (Value == FDetailFields) return;
  FDetailFields = Value;
  // The sender is not used, so this call serves as a plain rebuild with the new fields.
  if (Active() && FMasterRestrict) MasterDisabled(nullptr);
}

void TCustomClientDataSetStore::MasterChanged(TObject* Sender) {
  (void)Sender;
  if (!Active()) return;
  std::vector<Variant> Values;
  TDataSet* Master = FMasterLink->DataSet();
  if (Master && !Master->IsEmpty())
    for (Integer I = 0; I < FMasterLink->Fields()->Count(); ++I)
      Values.push_back(static_cast<TField*>(FMasterLink->Fields()->Items(I))->Value());
  // The master also reports changes that do not touch the linked fields. Rebuilding then would
  // needlessly throw the user back to the first row. Two empty lists count as the same, so a
  // master that stays empty changes nothing either.
  if (FMasterRestrict && Values.size() == FMasterValues.size()) {
    bool Same = true;
    for (size_t I = 0; I < Values.size() && Same; ++I) Same = VarKeysEqual(Values[I], FMasterValues[I]);
    if (Same) return;
  }
  CheckBrowseMode();
  BuildView();
  First();
}

void TCustomClientDataSetStore::MasterDisabled(TObject* Sender) {
  (void)Sender;
  if (!Active()) return;
  CheckBrowseMode();
  BuildView();
  First();
}

// ---- opening and closing --------------------------------------------------------------------------------------
void TCustomClientDataSetStore::InternalInitFieldDefs() {
  if (FieldDefs()->Count() == 0) InitFieldDefsFromFields();
}

// The order matters: definitions give the fields their numbers, the fields are bound, the columns
// are built to match, records are loaded, and only then can the filter and the view be set up.
// FieldNo - 1 is the column's index throughout the class.
void TCustomClientDataSetStore::InternalOpen() {
  FCursorOpen = true;
  FieldDefs()->Update();
  for (Integer I = 0; I < FieldDefs()->Count(); ++I) FieldDefs()->Items(I)->SetFieldNo(I + 1);
  FDataCount = FieldDefs()->Count();
  if (DefaultFields()) CreateFields();
  BindFields(true);
  if (FieldCount() == 0) DatabaseError(SNoFieldsDefined, this);
  SetBookmarkSize(Integer(sizeof(Int64)));
  FScratch = AllocRecordBuffer();
  // Also moves FIdBase on, so bookmarks from before this opening find nothing.
  StoreClear();
  FColumns.clear();
  for (Integer I = 0; I < FDataCount; ++I)
    FColumns.emplace_back(TStoreColumn::KindOf(FieldDefs()->Items(I)->DataType()));
  InternalLoadRecords();
  if (Filtered()) RebuildFilterExpr();
  BuildView();
  // The cursor starts before the first row; the first gmNext moves it to row 0.
  FCursor = -1;
}

void TCustomClientDataSetStore::InternalClose() {
  if (FScratch) FreeRecordBuffer(FScratch);
  StoreClear();
  FColumns.clear();
  // The sort keys hold field pointers, which are no longer valid once DestroyFields has run.
  FSortKeys.clear();
  FMasterValues.clear();
  FMasterRestrict = false;
  BindFields(false);
  if (DefaultFields()) DestroyFields();
  FCursorOpen = false;
}

void TCustomClientDataSetStore::CreateDataSet() {
  CheckInactive();
  if (FieldDefs()->Count() == 0) {
    if (FieldCount() == 0) DatabaseError(SNoFieldsDefined, this);
    InitFieldDefsFromFields();
  }
  Open();
}

void TCustomClientDataSetStore::EmptyDataSet() {
  CheckActive();
  CheckBrowseMode();
  // Runs over a copy, so the loop holds even if the view changes during ApplyRowUpdate.
  for (const Integer Slot : std::vector<Integer>(FView)) {
    const TStoreRow Row = RowOf(Slot);
    ApplyRowUpdate(ukDelete, &Row, nullptr);
  }
  StoreClear();
  First();
}

// ---- record buffers ----------------------------------------------------------------------------------------------
TRecBuf TCustomClientDataSetStore::AllocRecordBuffer() {
  // The handle is the pointer itself. The buffer belongs to whoever holds it until
  // FreeRecordBuffer.
  auto* B = new TRecBufData();
  B->Calc.assign(size_t(CalcFieldsSize()), Null());
  return reinterpret_cast<TRecBuf>(B);
}

void TCustomClientDataSetStore::FreeRecordBuffer(TRecBuf& Buffer) {
  delete Buf(Buffer);
  // Zeroing the caller's handle is what makes the check of FScratch in InternalClose work on a
  // second close.
  Buffer = 0;
}

// Points the buffer at a row without copying data: Values stays empty and reads go to the columns.
// GetCalcFields has to come last, since the calculation reads this record through Slot and RowId.
void TCustomClientDataSetStore::FillBuffer(TRecBuf Buffer, Integer Slot) {
  TRecBufData* B = Buf(Buffer);
  B->Slot = Slot;
  B->RowId = FIdBase + Slot + 1;
  B->Flag = bfCurrent;
  B->Modified = false;
  B->Values.clear();
  B->Calc.assign(size_t(CalcFieldsSize()), Null());
  GetCalcFields(Buffer);
}

TGetResult TCustomClientDataSetStore::GetRecord(TRecBuf Buffer, TGetMode GetMode, bool DoCheck) {
  (void)DoCheck;
  // The cursor has two resting places outside the rows: -1 before the first and N after the last.
  // With three rows, gmNext at 2 moves to 3 and returns grEOF, and gmPrior from there returns row
  // 2. An empty view gives grEOF or grBOF at once.
  const Integer N = Integer(FView.size());
  switch (GetMode) {
    case gmCurrent:
      if (FCursor < 0 || FCursor >= N) return grError;
      break;
    case gmNext:
      if (FCursor < N - 1) {
        ++FCursor;
      } else {
        FCursor = N;
        return grEOF;
      }
      break;
    case gmPrior:
      if (FCursor > 0 && FCursor <= N) {
        --FCursor;
      } else {
        FCursor = -1;
        return grBOF;
      }
      break;
  }
  FillBuffer(Buffer, FView[size_t(FCursor)]);
  return grOK;
}

void TCustomClientDataSetStore::InternalInitRecord(TRecBuf Buffer) {
  TRecBufData* B = Buf(Buffer);
  B->Slot = -1;
  B->RowId = 0;
  // A new record has no row to read from, so its values must come from Values from the start.
  B->Modified = true;
  B->Values.assign(size_t(FDataCount), Null());
  B->Calc.assign(size_t(CalcFieldsSize()), Null());
}

void TCustomClientDataSetStore::ClearCalcFields(TRecBuf Buffer) {
  if (TRecBufData* B = Buf(Buffer)) B->Calc.assign(size_t(CalcFieldsSize()), Null());
}

bool TCustomClientDataSetStore::GetCurrentRecord(TRecBuf Buffer) {
  if (IsEmpty() || State() != dsBrowse || !Buffer) return false;
  *Buf(Buffer) = *Buf(ActiveBuffer());
  return true;
}

// ---- field values ----------------------------------------------------------------------------------------------
bool TCustomClientDataSetStore::GetFieldData(TField* Field, Variant& Value) {
  Value = Null();
  TRecBufData* B = Buf(GetActiveRecBuf());
  if (!B) return false;
  switch (Field->FieldKind()) {
    case fkData:
    case fkInternalCalc: {
      const Integer No = Field->FieldNo();
      if (No <= 0 || No > FDataCount) return false;
      const size_t I = size_t(No - 1);
      // A row's slot stays readable after the row is deleted, until the store is cleared.
      const bool RowThere =
          B->Slot >= 0 && B->Slot < Integer(FStorePos.size()) && I < FColumns.size() && SlotOfId(B->RowId) == B->Slot;
      // Old values come from the column, which keeps the stored row until InternalPost overwrites
      // it. A new record has no row and so reads as null.
      if (State() == dsOldValue) {
        if (RowThere) Value = FColumns[I].Value(B->Slot);
      } else if (B->Modified) {
        if (I < B->Values.size()) Value = B->Values[I];
      } else if (RowThere) {
        Value = FColumns[I].Value(B->Slot);
      }
      break;
    }
    case fkCalculated:
    case fkLookup: {
      const Integer O = Field->Offset();
      if (O >= 0 && O < Integer(B->Calc.size())) Value = B->Calc[size_t(O)];
      break;
    }
    default:
      return false;
  }
  // Null also answers false, so the result alone does not tell a null from a field that could not
  // be read.
  if (IsNullVar(Value)) {
    Value = Null();
    return false;
  }
  return true;
}

// GetFieldData's value of a data field of a row as stored, without a Variant: a record being edited, a row gone
// and a column of Variants answer false.
bool TCustomClientDataSetStore::GetFieldCell(TField* Field, TFieldCell& Cell) {
  const TFieldKind Kind = Field->FieldKind();
  if (Kind != fkData && Kind != fkInternalCalc) return false;
  const TRecBufData* B = Buf(GetActiveRecBuf());
  // After a write the column no longer has what the user sees, except when the old value is asked
  // for.
  if (!B || (B->Modified && State() != dsOldValue)) return false;
  const Integer No = Field->FieldNo();
  if (No <= 0 || No > FDataCount || size_t(No - 1) >= FColumns.size()) return false;
  if (B->Slot < 0 || B->Slot >= Integer(FStorePos.size()) || SlotOfId(B->RowId) != B->Slot) return false;
  // This can still be false, for a decimal kept whole or a Variant column; GetFieldData then gives
  // the value. A text cell points into the column's memory.
  return FColumns[size_t(No - 1)].Cell(B->Slot, Cell);
}

void TCustomClientDataSetStore::SetFieldData(TField* Field, const Variant& Value) {
  const TDataSetState S = State();
  const TFieldKind Kind = Field->FieldKind();
  TRecBufData* B = Buf(GetActiveRecBuf());
  if (Kind == fkCalculated || Kind == fkLookup) {
    if (!dsWriteModes.Contains(S) || !B) DatabaseError(SNotEditing, this);
    // Validation comes before the assignment, so a refused value leaves the buffer as it was.
    Field->Validate(Value);
    const Integer O = Field->Offset();
    if (O >= 0 && O < Integer(B->Calc.size())) B->Calc[size_t(O)] = IsNullVar(Value) ? Null() : Value;
  } else if (Kind == fkData || Kind == fkInternalCalc) {
    const bool CalcState = S == dsCalcFields || S == dsInternalCalc;
    // An internally calculated field lives in a data column but is filled during calculation, so
    // it may also be written in the calculating states.
    const bool Allowed =
        S == dsEdit || S == dsInsert || S == dsSetKey || S == dsNewValue || (Kind == fkInternalCalc && CalcState);
    if (!Allowed || !B) DatabaseError(SNotEditing, this);
    if (Field->ReadOnly() && S != dsSetKey && !CalcState) DatabaseErrorFmt(SFieldReadOnly, {Field->DisplayName()});
    const Integer No = Field->FieldNo();
    if (No <= 0 || No > FDataCount) DatabaseErrorFmt(SFieldNotFound, {Field->DisplayName()}, this);
    Field->Validate(Value);
    // The first write copies the whole row into Values, as from then on every data field is read
    // from there and not from the column. If the row is gone, the copy starts out null.
    if (!B->Modified) {
      const bool RowThere = B->Slot >= 0 && SlotOfId(B->RowId) == B->Slot;
      B->Values = RowThere ? ValuesOf(B->Slot) : std::vector<Variant>(size_t(FDataCount), Null());
      B->Values.resize(size_t(FDataCount));
      B->Modified = true;
    }
    B->Values[size_t(No - 1)] = IsNullVar(Value) ? Null() : Value;
  } else {
    DatabaseErrorFmt(SFieldReadOnly, {Field->DisplayName()});
  }
  // Writes made while calculating or filtering are not announced as a user's change to the field.
  if (S != dsCalcFields && S != dsFilter && S != dsNewValue && S != dsInternalCalc)
    DataEvent(deFieldChange, NativeInt(Field));
}

// ---- bookmarks and positions ------------------------------------------------------------------------------------
namespace {
Int64 BookmarkId(const TBookmark& Bookmark) {
  // A bookmark that is too short gives 0, an id that no row has.
  Int64 Id = 0;
  if (Bookmark.size() >= qsizetype(sizeof(Int64))) std::memcpy(&Id, Bookmark.constData(), sizeof(Int64));
  return Id;
}
}  // namespace

void TCustomClientDataSetStore::GetBookmarkData(TRecBuf Buffer, TBookmark& Data) {
  Data.resize(qsizetype(sizeof(Int64)));
  std::memcpy(Data.data(), &Buf(Buffer)->RowId, sizeof(Int64));
}

void TCustomClientDataSetStore::SetBookmarkData(TRecBuf Buffer, const TBookmark& Data) {
  Buf(Buffer)->RowId = BookmarkId(Data);
}

TBookmarkFlag TCustomClientDataSetStore::GetBookmarkFlag(TRecBuf Buffer) { return Buf(Buffer)->Flag; }

void TCustomClientDataSetStore::SetBookmarkFlag(TRecBuf Buffer, TBookmarkFlag Value) { Buf(Buffer)->Flag = Value; }

void TCustomClientDataSetStore::InternalGotoBookmark(const TBookmark& Bookmark) {
  // A row that exists but is hidden by the filter or the master cannot be gone to either.
  const Integer I = ViewIndexOf(SlotOfId(BookmarkId(Bookmark)));
  if (I < 0) DatabaseError(SRecordNotFound, this);
  FCursor = I;
}

void TCustomClientDataSetStore::InternalSetToRecord(TRecBuf Buffer) {
  TRecBufData* B = Buf(Buffer);
  // A new record has no slot, so the row it goes before is used. If neither is in the view, the
  // cursor stays where it is.
  const Integer Slot = B->Slot >= 0 ? B->Slot : SlotOfId(B->RowId);
  const Integer I = ViewIndexOf(Slot);
  if (I >= 0) FCursor = I;
}

bool TCustomClientDataSetStore::BookmarkValid(const TBookmark& Bookmark) {
  if (!FCursorOpen || Bookmark.size() < qsizetype(sizeof(Int64))) return false;
  return ViewIndexOf(SlotOfId(BookmarkId(Bookmark))) >= 0;
}

Integer TCustomClientDataSetStore::CompareBookmarks(const TBookmark& Bookmark1, const TBookmark& Bookmark2) {
  if (Bookmark1.isEmpty() || Bookmark2.isEmpty()) return TDataSet::CompareBookmarks(Bookmark1, Bookmark2);
  const Int64 Id1 = BookmarkId(Bookmark1), Id2 = BookmarkId(Bookmark2);
  const Integer I1 = ViewIndexOf(SlotOfId(Id1)), I2 = ViewIndexOf(SlotOfId(Id2));
  // Visible rows compare by their place in the view. If one is hidden, the ids decide, which
  // follow the order in which slots were handed out.
  if (I1 >= 0 && I2 >= 0) return I1 < I2 ? -1 : I1 > I2 ? 1 : 0;
  return Id1 < Id2 ? -1 : Id1 > Id2 ? 1 : 0;
}

Integer TCustomClientDataSetStore::GetRecordCount() const {
  CheckActive();
  return Integer(FView.size());
}

Integer TCustomClientDataSetStore::GetRecNo() const {
  auto* Self = const_cast<TCustomClientDataSetStore*>(this);
  TRecBufData* B = Buf(Self->GetActiveRecBuf());
  // The number comes from the record shown, not from FCursor, which may stand elsewhere. A new
  // record answers -1.
  if (!B || B->Slot < 0) return -1;
  const Integer I = ViewIndexOf(B->Slot);
  return I < 0 ? -1 : I + 1;
}

void TCustomClientDataSetStore::SetRecNo(Integer Value) {
  CheckBrowseMode();
  // A number out of range is ignored without an error, and so is the current one, so no scroll
  // events are fired for it.
  if (Value < 1 || Value > Integer(FView.size()) || Value == RecNo()) return;
  DoBeforeScroll();
  FCursor = Value - 1;
  Resync({rmExact, rmCenter});
  DoAfterScroll();
}

// Searches the rows of the current view for the Filter text or OnFilterRecord, whether or not
// filtering is switched on. Restart begins at the end opposite to the direction; otherwise the
// search begins next to the cursor.
bool TCustomClientDataSetStore::FindRecord(bool Restart, bool GoForward) {
  CheckBrowseMode();
  DoBeforeScroll();
  SetFound(false);
  UpdateCursorPos();
  const std::unique_ptr<TRecordFilter> Expr = CreateFilterExpr(Filter(), FilterOptions());
  if (!Expr && !OnFilterRecord) return false;
  const Integer N = Integer(FView.size());
  Integer I = Restart ? (GoForward ? 0 : N - 1) : FCursor + (GoForward ? 1 : -1);
  bool Found = false;
  for (; I >= 0 && I < N && !Found; I += GoForward ? 1 : -1) {
    FillBuffer(FScratch, FView[size_t(I)]);
    // In this state field reads go to FFilterBuffer, so the expression and the event see the row
    // being tested and not the current record.
    const TDataSetState Save = SetTempState(dsFilter);
    const TRecBuf SaveFilter = FFilterBuffer;
    FFilterBuffer = FScratch;
    // Restores the state and the filter buffer on every way out.
    struct TRestore {
      TCustomClientDataSetStore* Self;
      TDataSetState State;
      TRecBuf Filter;
      ~TRestore() {
        Self->FFilterBuffer = Filter;
        Self->RestoreState(State);
      }
    } Restore{this, Save, SaveFilter};
    bool Accept = true;
    if (Expr) Accept = Expr->Evaluate(this);
    if (Accept && OnFilterRecord) OnFilterRecord(this, Accept);
    if (Accept) {
      Found = true;
      FCursor = I;
    }
  }
  if (!Found) {
    CursorPosChanged();
    return false;
  }
  Resync({rmExact, rmCenter});
  SetFound(true);
  DoAfterScroll();
  return true;
}

// ---- editing -----------------------------------------------------------------------------------------------------
void TCustomClientDataSetStore::PlaceInView(Integer Slot, Integer Preferred) {
  // A row that fails the filter or the master stays out of the view, and callers notice it by
  // ViewIndexOf giving -1. The slot must not be in the view when this is called.
  if (!SlotVisible(Slot)) return;
  // Preferred counts only without a sort order. It is clamped, so the -1 of a row that was not
  // visible before becomes 0.
  const Integer Pos = FSortKeys.empty() ? qBound(0, Preferred, Integer(FView.size())) : SortedPosition(Slot);
  FView.insert(FView.begin() + Pos, Slot);
  RenumberView(Pos);
}

// The new values go into a fresh slot at the end of the columns, and only the orders FRows and
// FView say where the row stands. Existing slots therefore keep their numbers, and with them their
// bookmarks.
void TCustomClientDataSetStore::InsertRow(TRecBuf Buffer, bool Append) {
  TRecBufData* B = Buf(Buffer);
  std::vector<Variant> Values = B->Modified ? B->Values : std::vector<Variant>(size_t(FDataCount), Null());
  Values.resize(size_t(FDataCount));
  ApplyRowUpdate(ukInsert, nullptr, &Values);
  // The record goes before the one it was inserted at, or at the end when appended.
  const Integer Anchor = Append ? -1 : SlotOfId(B->RowId);
  Integer StorePos = Integer(FRows.size());
  Integer ViewPos = Integer(FView.size());
  if (!Append) {
    // With a living anchor the row goes right before it in the stored order. If the anchor is not
    // in the view, the cursor gives the view position.
    if (Anchor >= 0 && SlotLive(Anchor)) {
      StorePos = FStorePos[size_t(Anchor)];
      const Integer AI = ViewIndexOf(Anchor);
      ViewPos = AI >= 0 ? AI : qBound(0, FCursor, Integer(FView.size()));
    } else {
      ViewPos = qBound(0, FCursor, Integer(FView.size()));
      // Without an anchor the row goes before the one at the cursor, or stays last in the stored
      // order if the cursor is past the end.
      if (ViewPos < Integer(FView.size())) StorePos = FStorePos[size_t(FView[size_t(ViewPos)])];
    }
  }
  const Integer Slot = AddSlot();
  WriteValues(Slot, Values);
  // With FRows {0, 1, 2} and slot 1 as anchor, the new slot 3 goes in at 1 and gives {0, 3, 1, 2}.
  // Each row from there on has to be renumbered.
  FRows.insert(FRows.begin() + StorePos, Slot);
  RenumberStore(StorePos);
  PlaceInView(Slot, ViewPos);
  const Integer I = ViewIndexOf(Slot);
  // If the filter hides the new row, the cursor stays near the place it would have had.
  FCursor = I >= 0 ? I : qBound(-1, ViewPos, Integer(FView.size()));
}

void TCustomClientDataSetStore::InternalAddRecord(TRecBuf Buffer, bool Append) { InsertRow(Buffer, Append); }

void TCustomClientDataSetStore::InternalPost() {
  TDataSet::InternalPost();
  TRecBuf Active = ActiveBuffer();
  TRecBufData* B = Buf(Active);
  if (State() != dsEdit) {
    // The bfEOF flag marks a record that was appended, so it goes to the end rather than before an
    // anchor.
    InsertRow(Active, B->Flag == bfEOF);
    return;
  }
  const Integer Slot = B->Slot;
  // The row may have been deleted, or the store cleared, since the edit began.
  if (Slot < 0 || SlotOfId(B->RowId) != Slot || !SlotLive(Slot)) DatabaseError(SRecordNotFound, this);
  if (!B->Modified) return;
  B->Values.resize(size_t(FDataCount));
  // The old values are copied before WriteValues replaces them, so that ApplyRowUpdate gets both
  // versions.
  const TStoreRow Old = RowOf(Slot);
  ApplyRowUpdate(ukModify, &Old, &B->Values);
  WriteValues(Slot, B->Values);
  // Without sort, filter and restriction, a changed row keeps both its place and its visibility.
  if (FSortKeys.empty() && !FilterActive() && !FMasterRestrict) return;
  // The changed row may now sort elsewhere or leave the filter.
  const Integer OldPos = ViewIndexOf(Slot);
  // The row has to leave the view before PlaceInView looks for its new place: the binary search
  // needs sorted rows, and this one's values have just changed.
  if (OldPos >= 0) {
    FView.erase(FView.begin() + OldPos);
    FViewPos[size_t(Slot)] = -1;
    RenumberView(OldPos);
  }
  PlaceInView(Slot, OldPos);
  const Integer I = ViewIndexOf(Slot);
  // If the row is no longer visible, the cursor falls on the one that moved up into its place, or
  // past the end if it was the last.
  FCursor = I >= 0 ? I : qBound(-1, OldPos, Integer(FView.size()));
}

// Takes the row out of both orders but leaves its values in the columns, so slots do not shift and
// buffers still showing the row can read it.
void TCustomClientDataSetStore::InternalDelete() {
  if (FCursor < 0 || FCursor >= Integer(FView.size())) DatabaseError(SRecordNotFound, this);
  const Integer Slot = FView[size_t(FCursor)];
  const TStoreRow Old = RowOf(Slot);
  ApplyRowUpdate(ukDelete, &Old, nullptr);
  FView.erase(FView.begin() + FCursor);
  RenumberView(FCursor);
  const Integer SI = FStorePos[size_t(Slot)];
  if (SI >= 0 && SI < Integer(FRows.size()) && FRows[size_t(SI)] == Slot) {
    FRows.erase(FRows.begin() + SI);
    RenumberStore(SI);
  }
  FViewPos[size_t(Slot)] = -1;
  FStorePos[size_t(Slot)] = -1;
  // The cursor now stands on the following row. After deleting the last one it steps back, and
  // with no rows left it becomes -1.
  if (FCursor >= Integer(FView.size())) FCursor = Integer(FView.size()) - 1;
}

// Applies filter, master and sort again to the rows in memory without loading them anew. The
// cursor follows its row; if that row is gone from the view, it keeps its index as far as the view
// reaches.
void TCustomClientDataSetStore::InternalRefresh() {
  const Integer Keep = FCursor >= 0 && FCursor < Integer(FView.size()) ? FView[size_t(FCursor)] : -1;
  BuildView();
  const Integer I = ViewIndexOf(Keep);
  FCursor = I >= 0 ? I : qMin(FCursor, Integer(FView.size()) - 1);
}

// The order decides who wins: default expressions first, then the master's values over them, and
// the base class's handling last.
void TCustomClientDataSetStore::DoOnNewRecord() {
  for (TField* F : Fields()->List()) {
    if (F->DefaultExpression().isEmpty() || !F->CanModify()) continue;
    String Text = F->DefaultExpression();
    // A quoted default loses its outer quotes and has doubled ones halved: 'O''Neil' becomes
    // O'Neil.
    if (Text.size() >= 2 && Text.startsWith(u'\'') && Text.endsWith(u'\''))
      Text = Text.mid(1, Text.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    F->SetAsString(Text);
  }
  if (FMasterRestrict && !FMasterValues.empty()) {
    const std::vector<TField*> Detail =
        GetFieldList(FDetailFields.isEmpty() ? FMasterLink->FieldNames() : FDetailFields);
    // Filling in the master's values keeps the new record within the restriction, so it stays
    // visible after posting.
    for (size_t I = 0; I < Detail.size() && I < FMasterValues.size(); ++I)
      if (Detail[I]->CanModify()) Detail[I]->SetAsVariant(FMasterValues[I]);
  }
  TDataSet::DoOnNewRecord();
}

void TCustomClientDataSetStore::SetReadOnly(bool Value) {
  if (Value == FReadOnly) return;
  FReadOnly = Value;
  // Tells attached controls to update, since what they allow depends on this setting.
  if (Active()) DataEvent(deDataSetChange, 0);
}
