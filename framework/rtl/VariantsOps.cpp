// Variant operators: arithmetic with the platform's type promotion, logical operators and comparison.
#include <cmath>
#include <limits>

#include "framework/rtl/SysUtils.h"
#include "framework/rtl/VariantsImpl.h"

using namespace variants_detail;

namespace {

using Int128 = __int128;

// What an operand takes part in an operation as.
enum class TCls { Empty, Null, Bool, Int, UInt, Single, Double, Currency, Date, Str, Custom, Other };

// Reduces a type code to the kind that decides which rules apply, so the operators and comparisons
// below branch on a few classes instead of on type codes. SimpleOp and CompareMixed call it again
// after each conversion, because the class must match the current value. Arrays, interfaces and
// error codes end up as Other, which arithmetic refuses.
TCls ClassOf(const Variant& V) {
  TVarType t = V.VarType();
  if (IsIntType(t)) return TCls::Int;
  if (IsStrType(t)) return TCls::Str;
  switch (t) {
    case varEmpty:
      return TCls::Empty;
    case varNull:
      return TCls::Null;
    case varBoolean:
      return TCls::Bool;
    case varUInt64:
      return TCls::UInt;
    case varSingle:
      return TCls::Single;
    case varDouble:
      return TCls::Double;
    case varCurrency:
      return TCls::Currency;
    case varDate:
      return TCls::Date;
    default:
      break;
  }
  // Custom types are looked up by code after the built-in ones; arrays skip the lookup and become
  // Other.
  if (!V.IsArray() && FindCustomVariantType(t)) return TCls::Custom;
  return TCls::Other;
}

bool IsIntegral(TCls C) { return C == TCls::Int || C == TCls::UInt || C == TCls::Bool; }

// Brings any integral operand to 128 bits, so UInt64 and negative values can be mixed without
// wrapping. True counts as -1, so True + 1 is 0.
Int128 IntValue(const Variant& V) {
  switch (V.VarType()) {
    case varUInt64:
      return Int128(V.RawUInt64());
    case varBoolean:
      return V.RawInt64() ? -1 : 0;
    default:
      return Int128(V.RawInt64());
  }
}

const Int128 kInt64Min = std::numeric_limits<Int64>::min();
const Int128 kInt64Max = std::numeric_limits<Int64>::max();
const Int128 kUInt64Max = Int128(std::numeric_limits<UInt64>::max());

[[noreturn]] void Overflow() { throw EVariantOverflowError("Variant overflow"); }

// LongWord belongs here although it has 32 bits, because its upper half does not fit Integer.
bool IsWideInt(TVarType T) { return T == varInt64 || T == varUInt64 || T == varLongWord; }

// An integer result: varInteger when no operand was a 64-bit (or LongWord) integer and it fits, else
// Int64 (or UInt64 past Int64's range when an operand was UInt64).
Variant IntResult(Int128 R, const Variant& L, const Variant& Rt) {
  bool narrow = !IsWideInt(L.VarType()) && !IsWideInt(Rt.VarType());
  if (narrow && R >= std::numeric_limits<Integer>::min() && R <= std::numeric_limits<Integer>::max())
    return Variant(static_cast<int>(R));
  // Also the way out for narrow operands that outgrow Integer: 2147483647 + 1 becomes the Int64
  // value 2147483648.
  if (R >= kInt64Min && R <= kInt64Max) return Variant(static_cast<long>(R));
  bool unsignedOperand = L.VarType() == varUInt64 || Rt.VarType() == varUInt64;
  // Without a UInt64 operand, a result past Int64's range is an overflow. With one, values up to
  // 2^64 - 1 are kept.
  if (unsignedOperand && R > 0 && R <= kUInt64Max) return Variant(static_cast<unsigned long long>(R));
  Overflow();
}

// Infinity counts as overflow when it arises from finite operands. An infinity or NaN that was
// already in an operand passes through.
Variant DoubleResult(double R, double A, double B) {
  if (std::isinf(R) && std::isfinite(A) && std::isfinite(B)) throw EOverflow("Floating point overflow");
  return Variant(R);
}

// Raw is in ten-thousandths, the scale in which Currency is stored.
Variant CurrencyResult(Int128 Raw) {
  if (Raw < kInt64Min || Raw > kInt64Max) Overflow();
  return Variant(Currency::FromRaw(Int64(Raw)));
}

// Puts an integer on Currency's scale: 3 becomes 30000. Even the largest UInt64 times 10000 fits
// in 128 bits.
Int128 CurrencyRaw(const Variant& V) {
  if (V.VarType() == varCurrency) return V.RawInt64();
  return IntValue(V) * 10000;
}

double FloatDivide(double A, double B) {
  if (B == 0) {
    // Zero or NaN over zero is an invalid operation; any other value over zero is a division by
    // zero. Callers can tell the two exceptions apart.
    if (A == 0 || std::isnan(A)) throw EInvalidOp("Invalid floating point operation");
    throw EZeroDivide("Floating point division by zero");
  }
  return A / B;
}

bool IsLogical(TVarOp Op) { return Op == opAnd || Op == opOr || Op == opXor; }
bool IsIntegerOp(TVarOp Op) {
  return Op == opIntDivide || Op == opModulus || Op == opShiftLeft || Op == opShiftRight || IsLogical(Op);
}

// Handles div, mod, shifts and bitwise operators. Operands of any simple type are first converted
// to Int64, and the width of a shift depends on the original types, not on the converted values.
Variant IntegerOp(const Variant& L, const Variant& R, TVarOp Op) {
  Int64 a = ToInt64(L, varInt64);
  Int64 b = ToInt64(R, varInt64);
  bool narrow = !IsWideInt(L.VarType()) && !IsWideInt(R.VarType());
  Int128 r = 0;
  switch (Op) {
    case opIntDivide:
    case opModulus:
      // Tested up front, because integer division by zero is undefined in C++ rather than an
      // exception.
      if (b == 0) throw EDivByZero("Division by zero");
      if (Op == opIntDivide)
        r = Int128(a) / b;
      else
        r = b == -1 ? 0 : a % b;
      break;
    case opShiftLeft:
    case opShiftRight:
      if (narrow) {
        // Shifting the unsigned form makes a right shift fill with zeros: -8 shr 1 gives
        // 2147483644, not -4.
        uint32_t ua = uint32_t(a);
        // The count wraps at the operand width, so 1 shl 33 on narrow operands is 1 shl 1, which
        // is 2. The wide branch wraps at 64 in the same way.
        unsigned n = unsigned(b) & 31;
        r = Integer(Op == opShiftLeft ? ua << n : ua >> n);
      } else {
        UInt64 ua = UInt64(a);
        unsigned n = unsigned(b) & 63;
        r = Int64(Op == opShiftLeft ? ua << n : ua >> n);
      }
      break;
    case opAnd:
      r = a & b;
      break;
    case opOr:
      r = a | b;
      break;
    case opXor:
      r = a ^ b;
      break;
    default:
      VarInvalidOp();
  }
  return IntResult(r, L, R);
}

// Left Op Right once neither operand is Null, an array, an interface or a custom value.
Variant SimpleOp(Variant L, Variant R, TVarOp Op) {
  TCls lc = ClassOf(L), rc = ClassOf(R);
  // Empty takes the zero of the other side's kind.
  auto zeroFor = [](TCls other) {
    if (other == TCls::Str) return Variant(String());
    if (other == TCls::Bool) return Variant(false);
    return Variant(0);
  };
  // The left side is settled first. When both are Empty it becomes integer 0, and the right side
  // then sees an Int and becomes 0 too.
  if (lc == TCls::Empty) L = zeroFor(rc), lc = ClassOf(L);
  if (rc == TCls::Empty) R = zeroFor(lc), rc = ClassOf(R);

  if (IsLogical(Op)) {
    auto isBoolish = [](const Variant& V, TCls C) {
      if (C == TCls::Bool) return true;
      if (C != TCls::Str) return false;
      bool b;
      double d;
      // Text that reads both as a Boolean and as a number counts as a number and goes to the
      // bitwise path.
      return TryStrToBool(V.RawString(), b) && !TryStrToFloat(V.RawString(), d);
    };
    // Both sides must be Boolean-like for a Boolean result; a Boolean next to an integer is
    // combined bit by bit in IntegerOp.
    if (isBoolish(L, lc) && isBoolish(R, rc)) {
      bool a = ToBool(L, varBoolean), b = ToBool(R, varBoolean);
      return Variant(Op == opAnd ? (a && b) : Op == opOr ? (a || b) : (a != b));
    }
    return IntegerOp(L, R, Op);
  }
  if (IsIntegerOp(Op)) return IntegerOp(L, R, Op);

  // Text: two strings concatenate on "+"; otherwise text becomes a number (or a date next to a date).
  if (lc == TCls::Str && rc == TCls::Str) {
    if (Op == opAdd) {
      // Two strings of the same type keep that type; a mixture becomes varUString.
      TVarType t = L.VarType() == R.VarType() ? L.VarType() : varUString;
      return Variant::FromString(L.RawString() + R.RawString(), t);
    }
    // For the other operators both texts become numbers, so "3" - "1" is the Double 2 and text
    // that isn't a number fails in the conversion.
    L = Variant(ToDouble(L, varDouble)), lc = TCls::Double;
    R = Variant(ToDouble(R, varDouble)), rc = TCls::Double;
  }
  if (lc == TCls::Str) {
    // At most one side is still text here. Next to a date it is read as a date, which then decides
    // whether the result is a date or a number.
    if (rc == TCls::Date)
      L = Variant(TDateTime(ToDate(L, varDate))), lc = TCls::Date;
    else
      L = Variant(ToDouble(L, varDouble)), lc = TCls::Double;
  }
  if (rc == TCls::Str) {
    if (lc == TCls::Date)
      R = Variant(TDateTime(ToDate(R, varDate))), rc = TCls::Date;
    else
      R = Variant(ToDouble(R, varDouble)), rc = TCls::Double;
  }

  // Dates: date +- number stays a date, date - date is a number of days.
  if (lc == TCls::Date || rc == TCls::Date) {
    double a = ToDouble(L, varDouble), b = ToDouble(R, varDouble);
    switch (Op) {
      case opAdd:
        // DoubleResult is used for its overflow check, and its value is then wrapped as a date
        // again.
        return Variant(TDateTime(DoubleResult(a + b, a, b).RawDouble()));
      case opSubtract:
        // Two dates differ by a plain Double: 45000.5 - 45000 is 0.5, half a day.
        if (lc == TCls::Date && rc == TCls::Date) return DoubleResult(a - b, a, b);
        return Variant(TDateTime(DoubleResult(a - b, a, b).RawDouble()));
      case opMultiply:
        // A product or quotient involving a date is no longer a date and comes back as a Double.
        return DoubleResult(a * b, a, b);
      case opDivide:
        return DoubleResult(FloatDivide(a, b), a, b);
      default:
        VarInvalidOp();
    }
  }

  // Integers stay integers (widening on overflow) except for "/".
  if (IsIntegral(lc) && IsIntegral(rc) && Op != opDivide) {
    Int128 a = IntValue(L), b = IntValue(R);
    switch (Op) {
      case opAdd:
        return IntResult(a + b, L, R);
      case opSubtract:
        return IntResult(a - b, L, R);
      case opMultiply: {
        Int128 p;
        if (__builtin_mul_overflow(a, b, &p)) Overflow();  // UInt64 * UInt64 can pass 2^127
        return IntResult(p, L, R);
      }
      default:
        VarInvalidOp();
    }
  }

  // Currency with integers or currency stays exact.
  bool lcur = lc == TCls::Currency || IsIntegral(lc), rcur = rc == TCls::Currency || IsIntegral(rc);
  // Currency next to Single or Double fails this test and falls through to the floating point
  // code, where the result is a Double.
  if ((lc == TCls::Currency || rc == TCls::Currency) && lcur && rcur) {
    Int128 a = CurrencyRaw(L), b = CurrencyRaw(R);
    switch (Op) {
      case opAdd:
        return CurrencyResult(a + b);
      case opSubtract:
        return CurrencyResult(a - b);
      case opMultiply: {
        // Both factors carry the scale of 10000, so one of them is divided out: 1.5 * 2 is 15000 *
        // 20000 / 10000 = 30000, which reads as 3.
        long double p = static_cast<long double>(a) * static_cast<long double>(b) / 10000.0L;
        // The limit lies just under 2^63. Checking before the cast matters because converting an
        // out-of-range value to Int64 is undefined.
        if (std::fabs(p) >= 9.2233720368547758e18L) Overflow();
        return Variant(Currency::FromRaw(Int64(std::nearbyint(p))));
      }
      case opDivide: {
        if (b == 0) {
          if (a == 0) throw EInvalidOp("Invalid floating point operation");
          throw EZeroDivide("Floating point division by zero");
        }
        // The scale cancels out in a division, so it is multiplied back in: 1 / 3 is 10000 * 10000
        // / 30000, rounded to 3333, which reads as 0.3333.
        long double q = static_cast<long double>(a) * 10000.0L / static_cast<long double>(b);
        if (std::fabs(q) >= 9.2233720368547758e18L) Overflow();
        return Variant(Currency::FromRaw(Int64(std::nearbyint(q))));
      }
      default:
        VarInvalidOp();
    }
  }

  // Floating point: Single only when both are Single, otherwise Double.
  double a = ToDouble(L, varDouble), b = ToDouble(R, varDouble);
  double r;
  switch (Op) {
    case opAdd:
      r = a + b;
      break;
    case opSubtract:
      r = a - b;
      break;
    case opMultiply:
      r = a * b;
      break;
    case opDivide:
      r = FloatDivide(a, b);
      break;
    default:
      VarInvalidOp();
  }
  Variant result = DoubleResult(r, a, b);
  if (lc == TCls::Single && rc == TCls::Single) {
    // The Double result can be fine and still too large for Single: 3e38 + 3e38 is 6e38, above the
    // Single limit of about 3.4e38.
    if (std::isfinite(r) && std::fabs(r) > double(std::numeric_limits<float>::max()))
      throw EOverflow("Floating point overflow");
    return Variant(static_cast<float>(r));
  }
  return result;
}

// The left operand's type has precedence when both sides are custom. Callers pass the operands on
// in their original order, so a handler found through the right operand has to expect its own
// value on the right.
const TCustomVariantType* CustomHandler(const Variant& L, const Variant& R) {
  if (ClassOf(L) == TCls::Custom) return FindCustomVariantType(L.VarType());
  if (ClassOf(R) == TCls::Custom) return FindCustomVariantType(R.VarType());
  return nullptr;
}

// ---- comparison ----

enum class TCmp { Less, Equal, Greater, Unordered };

// Tests both directions and equality separately, because a NaN fails all three and must not pass
// for equal.
template <class T>
TCmp Order(const T& A, const T& B) {
  if (A < B) return TCmp::Less;
  if (B < A) return TCmp::Greater;
  if (A == B) return TCmp::Equal;
  return TCmp::Unordered;  // NaN
}

// The common ground for mixed kinds, such as UInt64 against Double. Currency is scaled back here,
// so raw 12500 compares as 1.25.
long double LongValue(const Variant& V) {
  switch (ClassOf(V)) {
    case TCls::Int:
    case TCls::Bool:
      return static_cast<long double>(IntValue(V));
    case TCls::UInt:
      return static_cast<long double>(V.RawUInt64());
    case TCls::Currency:
      return static_cast<long double>(V.RawInt64()) / 10000.0L;
    default:
      return ToDouble(V, varDouble);
  }
}

// Orders by collation, but reports Equal for identical text alone, so == on strings stays exact.
TCmp CompareStrings(const String& A, const String& B) {
  if (A == B) return TCmp::Equal;
  Integer c = AnsiCompareStr(A, B);
  if (c == 0) c = CompareStr(A, B);  // the collation ignores some differences; equality must not
  return c < 0 ? TCmp::Less : TCmp::Greater;
}

TCmp CompareMixed(Variant L, Variant R);

// Neither operand is Null. Operands of one common type compare without conversions.
TCmp CompareCore(const Variant& L, const Variant& R) {
  TVarType t = L.VarType();
  if (t == R.VarType()) {
    // UInt64 is not in this shortcut, since its raw value read as signed would put large numbers
    // below zero. It is compared through IntValue instead.
    if (IsIntType(t) || t == varCurrency) return Order(L.RawInt64(), R.RawInt64());
    if (t == varDouble || t == varDate) return Order(L.RawDouble(), R.RawDouble());
    if (IsStrType(t)) return CompareStrings(L.RawString(), R.RawString());
  }
  return CompareMixed(L, R);
}

// Takes its operands by value because Empty and text are replaced by converted values on the way
// down.
TCmp CompareMixed(Variant L, Variant R) {
  // An array on either side raises an error, even for ==, instead of comparing as different.
  if (L.IsArray() || R.IsArray()) VarInvalidOp();
  if (const TCustomVariantType* h = CustomHandler(L, R)) {
    switch (h->Compare(L, R)) {
      case vrEqual:
        return TCmp::Equal;
      case vrLessThan:
        return TCmp::Less;
      case vrGreaterThan:
        return TCmp::Greater;
      default:
        // A handler that reports plain inequality gives no order, so ==, < and > are all false for
        // the pair.
        return TCmp::Unordered;
    }
  }
  TCls lc = ClassOf(L), rc = ClassOf(R);
  if (lc == TCls::Other || rc == TCls::Other) {
    // Interfaces are equal when they are the same reference; nothing orders them.
    if (IsIntfType(L.VarType()) || IsIntfType(R.VarType()) || lc == TCls::Empty || rc == TCls::Empty) {
      // Empty may stand on either side of an interface comparison. Next to anything else in this
      // branch, such as an error code, the pair is Unordered.
      bool same = (IsIntfType(L.VarType()) || lc == TCls::Empty) && (IsIntfType(R.VarType()) || rc == TCls::Empty) &&
                  L.InterfacePointer() == R.InterfacePointer();
      return same ? TCmp::Equal : TCmp::Unordered;
    }
    if (L.VarType() == varError && R.VarType() == varError) return Order(L.RawInt64(), R.RawInt64());
    return TCmp::Unordered;
  }
  if (lc == TCls::Empty && rc == TCls::Empty) return TCmp::Equal;
  auto zeroFor = [](TCls other) {
    if (other == TCls::Str) return Variant(String());
    if (other == TCls::Bool) return Variant(false);
    return Variant(0);
  };
  if (lc == TCls::Empty) L = zeroFor(rc), lc = ClassOf(L);
  if (rc == TCls::Empty) R = zeroFor(lc), rc = ClassOf(R);

  if (lc == TCls::Str && rc == TCls::Str) return CompareStrings(L.RawString(), R.RawString());
  // Text adapts to the other side's kind, so "10" against 9 compares as 10 > 9, although "10"
  // sorts before "9" as text. Unreadable text raises the conversion's error.
  if (lc == TCls::Str || rc == TCls::Str) {
    TCls other = lc == TCls::Str ? rc : lc;
    Variant& text = lc == TCls::Str ? L : R;
    if (other == TCls::Date)
      text = Variant(TDateTime(ToDate(text, varDate)));
    else if (other == TCls::Bool)
      text = Variant(ToBool(text, varBoolean));
    else
      text = Variant(ToDouble(text, varDouble));
    // text refers to L or R itself, so both classes are read again after the conversion.
    lc = ClassOf(L), rc = ClassOf(R);
  }
  // False sorts below True between two Booleans. This must come before the integral case, where
  // True is -1: there True equals the integer -1 and is less than 0.
  if (lc == TCls::Bool && rc == TCls::Bool) return Order(L.RawInt64() != 0, R.RawInt64() != 0);
  // In 128 bits the largest UInt64 compares correctly as greater than -1.
  if (IsIntegral(lc) && IsIntegral(rc)) return Order(IntValue(L), IntValue(R));
  // Compares exact scaled integers, without floating point: 2 against 1.5 is 20000 against 15000.
  if ((lc == TCls::Currency || IsIntegral(lc)) && (rc == TCls::Currency || IsIntegral(rc)))
    return Order(CurrencyRaw(L), CurrencyRaw(R));
  if (lc == TCls::Single && rc == TCls::Single) return Order(L.RawSingle(), R.RawSingle());
  return Order(LongValue(L), LongValue(R));
}

}  // namespace

// ---- operators ------------------------------------------------------------------------------------------

Variant VarBinaryOp(const Variant& L, const Variant& R, TVarOp Op) {
  if (Op == opCompare || Op == opNegate || Op == opNot) VarInvalidOp();
  if (L.IsNull() || R.IsNull()) return Variant::Null();
  TCls lc = ClassOf(L), rc = ClassOf(R);
  if (lc == TCls::Other || rc == TCls::Other) VarInvalidOp();
  if (const TCustomVariantType* h = CustomHandler(L, R)) return h->BinaryOp(L, R, Op);
  return SimpleOp(L, R, Op);
}

Variant operator+(const Variant& L, const Variant& R) {
  // Fast path for the common integer and float sums.
  if (L.VarType() == varInteger && R.VarType() == varInteger) {
    // The sum of two 32-bit values can't overflow Int64, and a result outside Integer's range
    // widens just as in IntResult.
    Int64 s = L.RawInt64() + R.RawInt64();
    if (s >= std::numeric_limits<Integer>::min() && s <= std::numeric_limits<Integer>::max())
      return Variant(static_cast<int>(s));
    return Variant(static_cast<long>(s));
  }
  if (L.VarType() == varDouble && R.VarType() == varDouble)
    return DoubleResult(L.RawDouble() + R.RawDouble(), L.RawDouble(), R.RawDouble());
  return VarBinaryOp(L, R, opAdd);
}
Variant operator-(const Variant& L, const Variant& R) { return VarBinaryOp(L, R, opSubtract); }
Variant operator*(const Variant& L, const Variant& R) { return VarBinaryOp(L, R, opMultiply); }
// Division of two integers gives a Double here; VarDiv is the whole-number form. For 7 and 2 they
// give 3.5 and 3, and VarMod gives 1.
Variant operator/(const Variant& L, const Variant& R) { return VarBinaryOp(L, R, opDivide); }
Variant operator%(const Variant& L, const Variant& R) { return VarBinaryOp(L, R, opModulus); }
// Logical for two Boolean-like operands and bitwise otherwise, as SimpleOp decides; the same holds
// for the "|" and "^" operators.
Variant operator&(const Variant& L, const Variant& R) { return VarBinaryOp(L, R, opAnd); }
Variant operator|(const Variant& L, const Variant& R) { return VarBinaryOp(L, R, opOr); }
Variant operator^(const Variant& L, const Variant& R) { return VarBinaryOp(L, R, opXor); }

Variant VarDiv(const Variant& L, const Variant& R) { return VarBinaryOp(L, R, opIntDivide); }
Variant VarMod(const Variant& L, const Variant& R) { return VarBinaryOp(L, R, opModulus); }
Variant VarAnd(const Variant& L, const Variant& R) { return VarBinaryOp(L, R, opAnd); }
Variant VarOr(const Variant& L, const Variant& R) { return VarBinaryOp(L, R, opOr); }
Variant VarXor(const Variant& L, const Variant& R) { return VarBinaryOp(L, R, opXor); }
Variant VarShl(const Variant& L, const Variant& R) { return VarBinaryOp(L, R, opShiftLeft); }
Variant VarShr(const Variant& L, const Variant& R) { return VarBinaryOp(L, R, opShiftRight); }

// Null stays Null and Empty counts as 0. Integers are negated in 128 bits, then placed in the
// smallest fitting result of Integer or Int64, so a Byte 5 becomes the Integer -5 and True becomes
// 1.
Variant VarNeg(const Variant& V) {
  TCls c = ClassOf(V);
  switch (c) {
    case TCls::Null:
      return V;
    case TCls::Empty:
      return Variant(0);
    case TCls::Bool:
    case TCls::Int:
    case TCls::UInt: {
      Int128 r = -IntValue(V);
      // Negating the lowest Integer gives 2147483648, which fails this range test and widens to
      // Int64.
      if (IsNarrowInt(V.VarType()) && r >= std::numeric_limits<Integer>::min() &&
          r <= std::numeric_limits<Integer>::max())
        return Variant(static_cast<int>(r));
      // Catches the lowest Int64, whose negation is 2^63, and UInt64 values above 2^63.
      if (r < kInt64Min || r > kInt64Max) Overflow();
      return Variant(static_cast<long>(r));
    }
    case TCls::Single:
      return Variant(-V.RawSingle());
    case TCls::Double:
      return Variant(-V.RawDouble());
    case TCls::Date:
      return Variant(TDateTime(-V.RawDouble()));
    case TCls::Currency:
      return CurrencyResult(-Int128(V.RawInt64()));
    case TCls::Str:
      return Variant(-ToDouble(V, varDouble));
    case TCls::Custom:
      // The lookup result can be used directly, because ClassOf reports Custom after finding that
      // same handler.
      return FindCustomVariantType(V.VarType())->UnaryOp(V, opNegate);
    default:
      VarInvalidOp();
  }
}

// Boolean values are flipped logically and numbers bit by bit. Empty counts as 0, whose complement
// is -1.
Variant VarNot(const Variant& V) {
  TCls c = ClassOf(V);
  switch (c) {
    case TCls::Null:
      return V;
    case TCls::Empty:
      return Variant(-1);
    case TCls::Bool:
      return Variant(V.RawInt64() == 0);
    case TCls::UInt:
      return Variant(static_cast<unsigned long long>(~V.RawUInt64()));
    case TCls::Custom:
      return FindCustomVariantType(V.VarType())->UnaryOp(V, opNot);
    case TCls::Other:
      VarInvalidOp();
    case TCls::Str: {
      bool b;
      double d;
      // Uses the same test as SimpleOp: Boolean words give a Boolean, while numeric text falls
      // through to the integer complement.
      if (TryStrToBool(V.RawString(), b) && !TryStrToFloat(V.RawString(), d)) return Variant(!b);
      [[fallthrough]];
    }
    default: {
      TVarType t = V.VarType();
      Int64 i = ToInt64(V, varInt64);
      switch (t) {
        case varByte:
          // The cast cuts the complement to the operand's own width, so a Byte 5 gives 250 and not
          // -6. Word and LongWord follow the same pattern.
          return Variant(static_cast<unsigned char>(~i));
        case varWord:
          return Variant(static_cast<unsigned short>(~i));
        case varLongWord:
          return Variant(static_cast<unsigned>(~i));
        case varInt64:
          return Variant(static_cast<long>(~i));
        default:
          // Reached by the signed narrow types and by floats, currency, dates and text after their
          // conversion to Int64. A Double 2 gives the Integer -3.
          if (~i >= std::numeric_limits<Integer>::min() && ~i <= std::numeric_limits<Integer>::max())
            return Variant(static_cast<int>(~i));
          return Variant(static_cast<long>(~i));
      }
    }
  }
}

Variant operator-(const Variant& V) { return VarNeg(V); }
Variant operator~(const Variant& V) { return VarNot(V); }

// ---- comparison -----------------------------------------------------------------------------------------

bool operator==(const Variant& L, const Variant& R) {
  // Null equals Null and nothing else, and is settled here because CompareCore requires operands
  // that aren't Null.
  if (L.IsNull() || R.IsNull()) return L.IsNull() && R.IsNull();
  return CompareCore(L, R) == TCmp::Equal;
}
// As the plain negation of ==, this is true for Unordered pairs, so a NaN differs from itself.
bool operator!=(const Variant& L, const Variant& R) { return !(L == R); }

bool operator<(const Variant& L, const Variant& R) {
  // Null sorts below every other value, and two Nulls are not less than each other.
  if (L.IsNull() || R.IsNull()) return L.IsNull() && !R.IsNull();
  return CompareCore(L, R) == TCmp::Less;
}
bool operator>(const Variant& L, const Variant& R) { return R < L; }
bool operator<=(const Variant& L, const Variant& R) {
  if (L.IsNull() || R.IsNull()) return L.IsNull();
  // Not written as !(R < L), because an Unordered pair would then count as less or equal.
  TCmp c = CompareCore(L, R);
  return c == TCmp::Less || c == TCmp::Equal;
}
bool operator>=(const Variant& L, const Variant& R) { return R <= L; }

// Stricter than the operators: Empty matches Empty alone and Null matches Null alone, so Empty
// against 0 is vrNotEqual although == converts Empty and finds them equal. Pairs without an order
// also give vrNotEqual.
TVariantRelationship VarCompareValue(const Variant& A, const Variant& B) {
  if (A.IsEmpty()) return B.IsEmpty() ? vrEqual : vrNotEqual;
  if (A.IsNull()) return B.IsNull() ? vrEqual : vrNotEqual;
  if (B.IsEmpty() || B.IsNull()) return vrNotEqual;
  switch (CompareCore(A, B)) {
    case TCmp::Equal:
      return vrEqual;
    case TCmp::Less:
      return vrLessThan;
    case TCmp::Greater:
      return vrGreaterThan;
    default:
      return vrNotEqual;
  }
}

// Applies the same Empty and Null rules as VarCompareValue, then leaves the rest to ==, so values
// of different types such as 1 and 1.0 can still be the same.
bool VarSameValue(const Variant& A, const Variant& B) {
  if (A.IsEmpty()) return B.IsEmpty();
  if (A.IsNull()) return B.IsNull();
  if (B.IsEmpty() || B.IsNull()) return false;
  return A == B;
}

// Tests identity, not value: both sides must hold interfaces with the same pointer, so two equal
// integers give false.
bool VarIsSame(const Variant& A, const Variant& B) {
  return IsIntfType(A.VarType()) && IsIntfType(B.VarType()) && A.InterfacePointer() == B.InterfacePointer();
}
