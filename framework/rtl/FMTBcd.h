// Binary-coded decimals of up to 64 digits (TBcd) and their custom Variant type, for exact database
// numerics (NUMERIC/DECIMAL columns) that neither Double nor Currency can hold.
//
// Rounding of decimal places (NormalizeBcd, conversions to fewer places, Currency) takes halves away
// from zero, as decimal arithmetic in the database does.
#pragma once

#include "framework/rtl/System.h"
#include "framework/rtl/Variants.h"

struct TFormatSettings;

DECLARE_EXCEPTION(EBcdException, Exception)
DECLARE_EXCEPTION(EBcdOverflowException, EBcdException)

constexpr Integer MaxFMTBcdFractionSize = 64;
constexpr Integer MaxFMTBcdDigits = 32;
constexpr Integer DefaultFMTBcdScale = 6;

// Precision digits packed two per byte from the most significant; the last Places of them follow the
// decimal point. SignSpecialPlaces: bit 7 = negative, bit 6 = special, bits 0..5 = Places.
struct TBcd {
  Byte Precision = 0;
  Byte SignSpecialPlaces = 0;
  Byte Fraction[32] = {};

  friend bool operator==(const TBcd& A, const TBcd& B);
  friend bool operator!=(const TBcd& A, const TBcd& B) { return !(A == B); }
  friend bool operator<(const TBcd& A, const TBcd& B);
  friend bool operator>(const TBcd& A, const TBcd& B) { return B < A; }
  friend bool operator<=(const TBcd& A, const TBcd& B) { return !(B < A); }
  friend bool operator>=(const TBcd& A, const TBcd& B) { return !(A < B); }
  friend TBcd operator+(const TBcd& A, const TBcd& B);
  friend TBcd operator-(const TBcd& A, const TBcd& B);
  friend TBcd operator*(const TBcd& A, const TBcd& B);
  friend TBcd operator/(const TBcd& A, const TBcd& B);
  friend TBcd operator-(const TBcd& A);
};

extern const TBcd NullBcd;  // zero

// Text: the decimal separator of the settings (global FormatSettings by default), an optional sign and
// exponent, blanks around. Invalid text raises EBcdException "'%s' is not a valid BCD value"; more than 64
// integer digits raise EBcdOverflowException "BCD overflow".
TBcd StrToBcd(const String& AValue);
TBcd StrToBcd(const String& AValue, const TFormatSettings& AFormatSettings);
bool TryStrToBcd(const String& AValue, TBcd& Bcd);
bool TryStrToBcd(const String& AValue, TBcd& Bcd, const TFormatSettings& AFormatSettings);
// Shortest form: no leading or trailing zeros ("0" for zero, "-0,5" for minus a half).
String BcdToStr(const TBcd& Bcd);
String BcdToStr(const TBcd& Bcd, const TFormatSettings& AFormatSettings);
inline String BCDToStr(const TBcd& Bcd) { return BcdToStr(Bcd); }

double BcdToDouble(const TBcd& Bcd);
// Through the double's 15 significant digits, so 0.1 becomes exactly 0.1.
TBcd DoubleToBcd(double AValue);
void DoubleToBcd(double AValue, TBcd& Bcd);
TBcd IntegerToBcd(Integer AValue);
TBcd Int64ToBcd(Int64 AValue);
// Rounds (or with Truncate drops) the fraction; EBcdOverflowException when the value does not fit.
Integer BcdToInteger(const TBcd& Bcd, bool Truncate = false);
Int64 BcdToInt64(const TBcd& Bcd, bool Truncate = false);
// False when the value does not fit a Currency.
bool BCDToCurr(const TBcd& Bcd, Currency& Curr);
Currency BcdToCurrency(const TBcd& Bcd);  // EBcdOverflowException when it does not fit
// False when the value needs more than Precision - Decimals integer digits.
bool CurrToBCD(Currency Curr, TBcd& Bcd, Integer Precision = 32, Integer Decimals = 4);
TBcd CurrencyToBcd(Currency Curr);

// -1, 0 or 1.
Integer BcdCompare(const TBcd& Bcd1, const TBcd& Bcd2);
// Sums and products are exact up to 64 digits and 63 places (fraction digits are rounded off past
// that); quotients carry up to 32 fraction digits. EBcdOverflowException past 64 integer digits;
// EZeroDivide for a zero divisor.
void BcdAdd(const TBcd& BcdIn1, const TBcd& BcdIn2, TBcd& BcdOut);
void BcdSubtract(const TBcd& BcdIn1, const TBcd& BcdIn2, TBcd& BcdOut);
void BcdMultiply(const TBcd& BcdIn1, const TBcd& BcdIn2, TBcd& BcdOut);
void BcdDivide(const TBcd& Dividend, const TBcd& Divisor, TBcd& BcdOut);
// Rounds to Scale places and pads to exactly Prec digits; false (OutBcd untouched) when the integer part
// needs more than Prec - Scale digits or the arguments are out of range.
bool NormalizeBcd(const TBcd& InBcd, TBcd& OutBcd, Integer Prec, Integer Scale);
// Significant digits (integer digits without leading zeros plus the places) and places.
Word BcdPrecision(const TBcd& Bcd);
Word BcdScale(const TBcd& Bcd);
bool IsBcdNegative(const TBcd& Bcd);
bool IsBcdZero(const TBcd& Bcd);

// ---- the FMTBcd Variant type -----------------------------------------------------------------------
TVarType VarFMTBcd();
bool VarIsFMTBcd(const Variant& AValue);
Variant VarFMTBcdCreate(const TBcd& ABcd);
// The text is read with the global FormatSettings and normalised to (Precision, Scale); a value with more
// integer digits than Precision - Scale raises EBcdOverflowException "BCD overflow".
Variant VarFMTBcdCreate(const String& AValue, Word Precision, Word Scale);
Variant VarFMTBcdCreate(double AValue, Word Precision = 18, Word Scale = 4);
// Any Variant that converts (numbers, numeric text, FMTBcd); EVariantTypeCastError otherwise.
TBcd VarToBcd(const Variant& AValue);
