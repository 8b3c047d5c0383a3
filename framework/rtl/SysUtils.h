// Value and text routines of the runtime: format settings, Format, number and date conversion, string
// helpers, file-name helpers, narrow strings and text encodings. The locale is one pinned Russian table;
// nothing here reads the environment's locale.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QStringList>
#include <cstddef>
#include <initializer_list>
#include <vector>

#include "framework/rtl/System.h"

class QCollator;

// ---- constants -----------------------------------------------------------------------------------
constexpr Integer HoursPerDay = 24;
constexpr Integer MinsPerHour = 60;
constexpr Integer SecsPerMin = 60;
constexpr Integer MSecsPerSec = 1000;
constexpr Integer MinsPerDay = HoursPerDay * MinsPerHour;
constexpr Integer SecsPerHour = SecsPerMin * MinsPerHour;
constexpr Integer SecsPerDay = MinsPerDay * SecsPerMin;
constexpr Integer MSecsPerDay = SecsPerDay * MSecsPerSec;
// Days between 0001-01-01 and 1899-12-30, and between 1899-12-30 and 1970-01-01.
constexpr Integer DateDelta = 693594;
constexpr Integer UnixDateDelta = 25569;
constexpr Integer MaxDateTimeDays = 2958465;  // 9999-12-31
constexpr Integer MinDateTimeDays = -693593;  // 0001-01-01

extern const String sLineBreak;
constexpr Char PathDelim = u'/';
constexpr Char PathSep = u':';

using TBytes = QByteArray;
using RawByteString = QByteArray;
using UTF8String = QByteArray;
using TStringDynArray = QStringList;

// ---- format settings -----------------------------------------------------------------------------
struct TFormatSettings {
  String CurrencyString;
  Byte CurrencyFormat = 0;
  Byte NegCurrFormat = 0;
  Char ThousandSeparator;
  Char DecimalSeparator;
  Byte CurrencyDecimals = 2;
  Char DateSeparator;
  Char TimeSeparator;
  Char ListSeparator;
  String ShortDateFormat;
  String LongDateFormat;
  String TimeAMString;
  String TimePMString;
  String ShortTimeFormat;
  String LongTimeFormat;
  String ShortMonthNames[12];
  String LongMonthNames[12];
  // Month names as written after a day number ("5 января"); empty entries fall back to LongMonthNames.
  String LongMonthNamesGenitive[12];
  String ShortDayNames[7];  // [0] = Sunday
  String LongDayNames[7];
  Word TwoDigitYearCenturyWindow = 50;

  // The pinned Russian table (the same as the global FormatSettings starts with).
  static TFormatSettings Create();
  static TFormatSettings Create(const String& LocaleName);  // "ru-RU" or "" give the Russian table, others invariant
  // Culture-independent settings: "." decimal, "," thousands, MM/dd/yyyy, English names.
  static TFormatSettings Invariant();
};

// The process-wide settings every routine without an explicit TFormatSettings uses.
extern TFormatSettings FormatSettings;

// ---- Format and its argument list ----------------------------------------------------------------
// One argument of Format: a tagged value, built implicitly from the usual C++ types so that
// Format("%d из %s", {5, String("x")}) reads as on the platform.
struct TVarRec {
  enum : Byte {
    vtInteger = 0,
    vtBoolean = 1,
    vtChar = 2,
    vtExtended = 3,
    vtString = 4,
    vtPointer = 5,
    vtPChar = 6,
    vtObject = 7,
    vtClass = 8,
    vtWideChar = 9,
    vtPWideChar = 10,
    vtAnsiString = 11,
    vtCurrency = 12,
    vtVariant = 13,
    vtInterface = 14,
    vtWideString = 15,
    vtInt64 = 16,
    vtUnicodeString = 17
  };
  Byte VType = vtPointer;
  union {
    Integer VInteger;
    Boolean VBoolean;
    Extended VExtended;
    Int64 VInt64;
    Int64 VCurrency;  // raw Currency value (x 10,000)
    const void* VPointer;
    TObject* VObject;
  };
  String VString;  // vtUnicodeString, vtWideChar (one character)

  TVarRec() : VPointer(nullptr) {}
  TVarRec(int v) : VType(vtInteger), VInteger(v) {}
  TVarRec(unsigned v) : VType(vtInt64), VInt64(v) {}
  TVarRec(long v) : VType(vtInt64), VInt64(v) {}
  TVarRec(unsigned long v) : VType(vtInt64), VInt64(Int64(v)) {}
  TVarRec(long long v) : VType(vtInt64), VInt64(v) {}
  TVarRec(unsigned long long v) : VType(vtInt64), VInt64(Int64(v)) {}
  TVarRec(bool v) : VType(vtBoolean), VBoolean(v) {}
  TVarRec(float v) : VType(vtExtended), VExtended(v) {}
  TVarRec(double v) : VType(vtExtended), VExtended(v) {}
  TVarRec(long double v) : VType(vtExtended), VExtended(v) {}
  TVarRec(Currency v) : VType(vtCurrency), VCurrency(v.Val) {}
  TVarRec(TDateTime v) : VType(vtExtended), VExtended(v.Val) {}
  TVarRec(const char* v) : VType(vtUnicodeString), VPointer(nullptr), VString(QString::fromUtf8(v)) {}
  TVarRec(const String& v) : VType(vtUnicodeString), VPointer(nullptr), VString(v) {}
  TVarRec(QChar v) : VType(vtWideChar), VPointer(nullptr), VString(v) {}
  TVarRec(char16_t v) : VType(vtWideChar), VPointer(nullptr), VString(QChar(v)) {}
  TVarRec(char v) : VType(vtWideChar), VPointer(nullptr), VString(QChar::fromLatin1(v)) {}
  TVarRec(const void* v) : VType(vtPointer), VPointer(v) {}
  TVarRec(std::nullptr_t) : VType(vtPointer), VPointer(nullptr) {}
};
using TVarRecs = std::vector<TVarRec>;

// Raises EConvertError "Format '<format>' invalid or incompatible with argument" on a bad specifier or
// an argument of the wrong kind, and "No argument for format '<format>'" when arguments run out.
String Format(const String& AFormat, std::initializer_list<TVarRec> Args);
String Format(const String& AFormat, std::initializer_list<TVarRec> Args, const TFormatSettings& AFormatSettings);
String Format(const String& AFormat, const TVarRecs& Args);
String Format(const String& AFormat, const TVarRecs& Args, const TFormatSettings& AFormatSettings);
String Format(const String& AFormat, const TVarRec* Args, int ArgCount, const TFormatSettings& AFormatSettings);
inline void FmtStr(String& Result, const String& AFormat, const TVarRecs& Args) { Result = Format(AFormat, Args); }

// ---- numbers ----------------------------------------------------------------------------------------
enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };
enum TFloatValue { fvExtended, fvCurrency };

// Decimal digits of a value: Digits holds up to 20 digits without the point, Exponent the position of the
// point (0.Digits x 10^Exponent). A zero value has empty Digits; NaN and infinities set Special.
struct TFloatRec {
  SmallInt Exponent = 0;
  Boolean Negative = false;
  char Digits[21] = {};
  enum { fsNone, fsNaN, fsInf } Special = fsNone;
};
// Rounds to Precision significant digits and at most Decimals digits after the point, halves away from zero.
void FloatToDecimal(TFloatRec& Result, Extended Value, Integer Precision, Integer Decimals);
void CurrToDecimal(TFloatRec& Result, Currency Value, Integer Decimals);

String FloatToStr(Extended Value);
String FloatToStr(Extended Value, const TFormatSettings& AFormatSettings);
String FloatToStrF(Extended Value, TFloatFormat Format, Integer Precision, Integer Digits);
String FloatToStrF(Extended Value, TFloatFormat Format, Integer Precision, Integer Digits,
                   const TFormatSettings& AFormatSettings);
// Same as FloatToStrF; the platform's buffer form returns the text instead of filling a buffer.
String FloatToText(Extended Value, TFloatFormat Format, Integer Precision, Integer Digits,
                   const TFormatSettings& AFormatSettings);
String FormatFloat(const String& Format, Extended Value);
String FormatFloat(const String& Format, Extended Value, const TFormatSettings& AFormatSettings);
String FormatCurr(const String& Format, Currency Value);
String FormatCurr(const String& Format, Currency Value, const TFormatSettings& AFormatSettings);
String CurrToStr(Currency Value);
String CurrToStr(Currency Value, const TFormatSettings& AFormatSettings);
String CurrToStrF(Currency Value, TFloatFormat Format, Integer Digits);
String CurrToStrF(Currency Value, TFloatFormat Format, Integer Digits, const TFormatSettings& AFormatSettings);

Extended StrToFloat(const String& S);
Extended StrToFloat(const String& S, const TFormatSettings& AFormatSettings);
Extended StrToFloatDef(const String& S, Extended Default);
Extended StrToFloatDef(const String& S, Extended Default, const TFormatSettings& AFormatSettings);
bool TryStrToFloat(const String& S, Extended& Value);
bool TryStrToFloat(const String& S, Extended& Value, const TFormatSettings& AFormatSettings);
bool TryStrToFloat(const String& S, Double& Value);
bool TryStrToFloat(const String& S, Double& Value, const TFormatSettings& AFormatSettings);
// Text to number: the decimal separator of the settings, an optional exponent, blanks around.
bool TextToFloat(const String& S, Extended& Value, const TFormatSettings& AFormatSettings);
Currency StrToCurr(const String& S);
Currency StrToCurr(const String& S, const TFormatSettings& AFormatSettings);
Currency StrToCurrDef(const String& S, Currency Default);
Currency StrToCurrDef(const String& S, Currency Default, const TFormatSettings& AFormatSettings);
bool TryStrToCurr(const String& S, Currency& Value);
bool TryStrToCurr(const String& S, Currency& Value, const TFormatSettings& AFormatSettings);

// Integers accept a sign, leading blanks and the hex prefixes "$", "0x" and "x".
Integer StrToInt(const String& S);
Integer StrToIntDef(const String& S, Integer Default);
bool TryStrToInt(const String& S, Integer& Value);
Int64 StrToInt64(const String& S);
Int64 StrToInt64Def(const String& S, Int64 Default);
bool TryStrToInt64(const String& S, Int64& Value);
UInt64 StrToUInt64(const String& S);
bool TryStrToUInt64(const String& S, UInt64& Value);

String IntToStr(Int64 Value);
String UIntToStr(UInt64 Value);
template <class T>
requires std::is_integral_v<T> String IntToStr(T Value) {
  if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(Int64))
    return UIntToStr(UInt64(Value));
  else
    return IntToStr(Int64(Value));
}
// Two's complement in the width of the argument; Digits is the minimum number of hex digits.
String IntToHex(Integer Value, Integer Digits);
String IntToHex(Cardinal Value, Integer Digits);
String IntToHex(Int64 Value, Integer Digits);
String IntToHex(UInt64 Value, Integer Digits);
String IntToHex(Integer Value);
String IntToHex(Int64 Value);

extern QStringList TrueBoolStrs;                     // {"True"}
extern QStringList FalseBoolStrs;                    // {"False"}
String BoolToStr(bool B, bool UseBoolStrs = false);  // "-1"/"0", or TrueBoolStrs[0]/FalseBoolStrs[0]
bool StrToBool(const String& S);
bool StrToBoolDef(const String& S, bool Default);
bool TryStrToBool(const String& S, bool& Value);

// ---- dates and times --------------------------------------------------------------------------------
struct TTimeStamp {
  Integer Time = 0;  // milliseconds since midnight
  Integer Date = 0;  // days since 0001-01-01 plus one
};

bool IsLeapYear(Word Year);
Word MonthDaysOf(bool LeapYear, Word Month);  // Month 1..12; 0 for a bad month
Word MonthDays(Word Year, Word Month);
// The platform's MonthDays[IsLeapYear(Y)][M] table; taking bool only keeps MonthDays(2024, 2) unambiguous.
template <class B>
requires std::is_same_v<B, bool> Word MonthDays(B LeapYear, Word Month) { return MonthDaysOf(LeapYear, Month); }

TDateTime EncodeDate(Word Year, Word Month, Word Day);  // EConvertError "Invalid argument to date encode"
bool TryEncodeDate(Word Year, Word Month, Word Day, TDateTime& Date);
void DecodeDate(TDateTime Date, Word& Year, Word& Month, Word& Day);
bool DecodeDateFully(TDateTime Date, Word& Year, Word& Month, Word& Day, Word& DOW);
TDateTime EncodeTime(Word Hour, Word Min, Word Sec, Word MSec);  // "Invalid argument to time encode"
bool TryEncodeTime(Word Hour, Word Min, Word Sec, Word MSec, TDateTime& Time);
void DecodeTime(TDateTime Time, Word& Hour, Word& Min, Word& Sec, Word& MSec);
// Date part and time part joined the platform's way: for dates before 1899-12-30 the time is subtracted.
TDateTime ComposeDateTime(TDateTime Date, TDateTime Time);
Word DayOfWeek(TDateTime Date);  // 1 = Sunday .. 7 = Saturday

TDateTime Now();
TDateTime Date();
TDateTime Time();
TDateTime GetTime();
TDateTime IncMonth(TDateTime DateTime, Integer NumberOfMonths = 1);
void IncAMonth(Word& Year, Word& Month, Word& Day, Integer NumberOfMonths = 1);
void ReplaceTime(TDateTime& DateTime, TDateTime NewTime);
void ReplaceDate(TDateTime& DateTime, TDateTime NewDate);

TTimeStamp DateTimeToTimeStamp(TDateTime DateTime);
TDateTime TimeStampToDateTime(const TTimeStamp& TimeStamp);  // EConvertError on an invalid stamp
Int64 TimeStampToMSecs(const TTimeStamp& TimeStamp);
TTimeStamp MSecsToTimeStamp(Int64 MSecs);
// Local wall-clock time to and from Qt's date-time (an invalid QDateTime gives 0; an invalid TDateTime
// gives an invalid QDateTime).
TDateTime QDateTimeToDateTime(const QDateTime& DT);
QDateTime DateTimeToQDateTime(TDateTime DT);

String FormatDateTime(const String& Format, TDateTime DateTime);
String FormatDateTime(const String& Format, TDateTime DateTime, const TFormatSettings& AFormatSettings);
void DateTimeToString(String& Result, const String& Format, TDateTime DateTime);
void DateTimeToString(String& Result, const String& Format, TDateTime DateTime, const TFormatSettings& AFormatSettings);
String DateToStr(TDateTime Date);
String DateToStr(TDateTime Date, const TFormatSettings& AFormatSettings);
String TimeToStr(TDateTime Time);
String TimeToStr(TDateTime Time, const TFormatSettings& AFormatSettings);
String DateTimeToStr(TDateTime DateTime);
String DateTimeToStr(TDateTime DateTime, const TFormatSettings& AFormatSettings);

TDateTime StrToDate(const String& S);
TDateTime StrToDate(const String& S, const TFormatSettings& AFormatSettings);
TDateTime StrToDateDef(const String& S, TDateTime Default);
TDateTime StrToDateDef(const String& S, TDateTime Default, const TFormatSettings& AFormatSettings);
bool TryStrToDate(const String& S, TDateTime& Value);
bool TryStrToDate(const String& S, TDateTime& Value, const TFormatSettings& AFormatSettings);
TDateTime StrToTime(const String& S);
TDateTime StrToTime(const String& S, const TFormatSettings& AFormatSettings);
TDateTime StrToTimeDef(const String& S, TDateTime Default);
TDateTime StrToTimeDef(const String& S, TDateTime Default, const TFormatSettings& AFormatSettings);
bool TryStrToTime(const String& S, TDateTime& Value);
bool TryStrToTime(const String& S, TDateTime& Value, const TFormatSettings& AFormatSettings);
TDateTime StrToDateTime(const String& S);
TDateTime StrToDateTime(const String& S, const TFormatSettings& AFormatSettings);
TDateTime StrToDateTimeDef(const String& S, TDateTime Default);
TDateTime StrToDateTimeDef(const String& S, TDateTime Default, const TFormatSettings& AFormatSettings);
bool TryStrToDateTime(const String& S, TDateTime& Value);
bool TryStrToDateTime(const String& S, TDateTime& Value, const TFormatSettings& AFormatSettings);

// ---- strings ------------------------------------------------------------------------------------------
String Trim(const String& S);  // removes characters <= ' '
String TrimLeft(const String& S);
String TrimRight(const String& S);
String UpperCase(const String& S);  // ASCII letters only
String LowerCase(const String& S);
String AnsiUpperCase(const String& S);  // every letter
String AnsiLowerCase(const String& S);
Integer CompareStr(const String& S1, const String& S2);   // ordinal, <0 / 0 / >0
Integer CompareText(const String& S1, const String& S2);  // ordinal, ASCII letters without case
bool SameStr(const String& S1, const String& S2);
bool SameText(const String& S1, const String& S2);
// Locale comparison (Russian collation).
Integer AnsiCompareStr(const String& S1, const String& S2);
Integer AnsiCompareText(const String& S1, const String& S2);
// The pinned Russian collator (this thread's) that AnsiCompareStr (CaseSensitive) and AnsiCompareText use, for
// callers that make sort keys once per text: the keys order as the two routines do before their tie-breaks.
QCollator& RuCollator(bool CaseSensitive);
bool AnsiSameStr(const String& S1, const String& S2);
bool AnsiSameText(const String& S1, const String& S2);

// The pinned locale's facts that the platform's locale information gives: the first day of the week
// (0 = Monday .. 6 = Sunday) and a language's own name for itself ("ru_RU" -> "русский").
Integer LocaleFirstDayOfWeek();
String LocaleNativeLanguageName(const String& LocaleName);

// Debug output (stderr), one line per call.
void OutputDebugString(const String& Text);

// Runs Proc when the application object goes, before static destructors (latest registration first):
// for objects that hold fonts or painters, which must not outlive it.
void AddExitProc(void (*Proc)());

// Positions count from 1; 0 means not found.
Integer Pos(const String& SubStr, const String& S, Integer Offset = 1);
Integer AnsiPos(const String& SubStr, const String& S);
String Copy(const String& S, Integer Index, Integer Count);  // 1-based, clipped to the string
void Delete(String& S, Integer Index, Integer Count);
void Insert(const String& Source, String& S, Integer Index);

String QuotedStr(const String& S);  // 'it''s'
String AnsiQuotedStr(const String& S, Char Quote);
// Reads a quoted string starting at Pos (0-based index into Src); moves Pos past it.
String AnsiExtractQuotedStr(const String& Src, Integer& Pos, Char Quote);
String AnsiDequotedStr(const String& S, Char AQuote);

enum TReplaceFlag { rfReplaceAll, rfIgnoreCase };
struct TReplaceFlags {
  unsigned Bits = 0;
  TReplaceFlags() = default;
  TReplaceFlags(TReplaceFlag F) : Bits(1u << F) {}
  TReplaceFlags(std::initializer_list<TReplaceFlag> L) {
    for (auto f : L) Bits |= 1u << f;
  }
  bool Contains(TReplaceFlag F) const { return Bits & (1u << F); }
};
String StringReplace(const String& S, const String& OldPattern, const String& NewPattern, TReplaceFlags Flags);
String StringOfChar(Char Ch, Integer Count);

enum TTextLineBreakStyle { tlbsLF, tlbsCRLF, tlbsCR };
String AdjustLineBreaks(const String& S, TTextLineBreakStyle Style = tlbsCRLF);
// Breaks Line before MaxCol at one of BreakChars, never inside quotes.
String WrapText(const String& Line, const String& BreakStr, const String& BreakChars, Integer MaxCol);
String WrapText(const String& Line, Integer MaxCol = 45);
bool IsDelimiter(const String& Delimiters, const String& S, Integer Index);  // Index 1-based
Integer LastDelimiter(const String& Delimiters, const String& S);            // 1-based, 0 none

// Narrow text helpers.
UTF8String UTF8Encode(const String& S);
String UTF8Decode(const UTF8String& S);
String UTF8ToString(const QByteArray& S);
String UTF8ToString(const char* S);
UTF8String StrToUtf8(const String& S);

// ---- file names and files ----------------------------------------------------------------------------
String IncludeTrailingPathDelimiter(const String& S);
String ExcludeTrailingPathDelimiter(const String& S);
String IncludeTrailingBackslash(const String& S);
String ExcludeTrailingBackslash(const String& S);
String ExtractFilePath(const String& FileName);  // with the trailing delimiter
String ExtractFileDir(const String& FileName);   // without it
String ExtractFileName(const String& FileName);
String ExtractFileExt(const String& FileName);  // with the dot
String ExtractFileDrive(const String& FileName);
String ChangeFileExt(const String& FileName, const String& Extension);
String ExpandFileName(const String& FileName);
bool FileExists(const String& FileName);
bool DirectoryExists(const String& Directory);
bool ForceDirectories(const String& Dir);  // EInOutError-free: false when it cannot
bool CreateDir(const String& Dir);
bool RemoveDir(const String& Dir);
bool DeleteFile(const String& FileName);
bool RenameFile(const String& OldName, const String& NewName);
Int64 FileSize(const String& FileName);  // -1 when missing
bool FileAge(const String& FileName, TDateTime& FileDateTime);
bool FileSetDate(const String& FileName, TDateTime DateTime);
String GetCurrentDir();
bool SetCurrentDir(const String& Dir);
String GetEnvironmentVariable(const String& Name);

// ---- errors ------------------------------------------------------------------------------------------
Cardinal GetLastError();
void SetLastError(Cardinal Code);
String SysErrorMessage(Cardinal ErrorCode);
// Raises EOSError "System Error.  Code: N.\r\n<text>" for the last (or given) error.
[[noreturn]] void RaiseLastOSError();
[[noreturn]] void RaiseLastOSError(Cardinal LastError);
// Raises the silent exception EAbort ("Operation aborted").
[[noreturn]] void Abort();
void Sleep(Cardinal Milliseconds);

// ---- narrow strings in the system code page (CP1251) -----------------------------------------------
class AnsiString {
 public:
  AnsiString() = default;
  AnsiString(const String& S);  // characters without a CP1251 form become '?'
  AnsiString(const char* Utf8);
  static AnsiString FromBytes(const QByteArray& Bytes) {
    AnsiString a;
    a.FBytes = Bytes;
    return a;
  }
  operator String() const;
  String ToString() const { return *this; }
  const char* c_str() const { return FBytes.constData(); }
  Integer Length() const { return Integer(FBytes.size()); }
  bool IsEmpty() const { return FBytes.isEmpty(); }
  const QByteArray& Bytes() const { return FBytes; }
  char operator[](Integer Index) const { return FBytes.at(Index - 1); }  // 1-based
  AnsiString& operator+=(const AnsiString& B) {
    FBytes += B.FBytes;
    return *this;
  }
  friend AnsiString operator+(AnsiString A, const AnsiString& B) { return A += B; }
  friend bool operator==(const AnsiString& A, const AnsiString& B) { return A.FBytes == B.FBytes; }
  friend auto operator<=>(const AnsiString& A, const AnsiString& B) { return A.FBytes.compare(B.FBytes) <=> 0; }

 private:
  QByteArray FBytes;
};

// ---- text encodings ----------------------------------------------------------------------------------
class TEncoding : public TObject {
  DECLARE_CLASS(TEncoding, TObject)
 public:
  ~TEncoding() override = default;

  virtual TBytes GetBytes(const String& S) const = 0;
  virtual String GetString(const TBytes& Bytes) const = 0;
  String GetString(const TBytes& Bytes, Integer ByteIndex, Integer ByteCount) const;
  virtual TBytes GetPreamble() const { return {}; }
  virtual Integer GetByteCount(const String& S) const { return Integer(GetBytes(S).size()); }
  virtual Integer GetCharCount(const TBytes& Bytes) const { return Integer(GetString(Bytes).size()); }
  virtual Integer GetMaxByteCount(Integer CharCount) const = 0;
  virtual TEncoding* Clone() const = 0;
  virtual Integer CodePage() const = 0;
  virtual String EncodingName() const;
  virtual bool IsSingleByte() const { return false; }

  // Shared instances; never free them.
  static TEncoding* ANSI();
  static TEncoding* ASCII();
  static TEncoding* UTF8();
  static TEncoding* UTF7();
  static TEncoding* Unicode();
  static TEncoding* BigEndianUnicode();
  static TEncoding* Default();
  static bool IsStandardEncoding(const TEncoding* AEncoding);
  static void FreeEncoding(TEncoding* AEncoding);  // frees unless it is a shared instance
  // A new encoding for a code page (1251, 866, 65001, 1200, 1201, 20127, 28591, ...); the caller owns it.
  // Raises EEncodingError for a code page the system does not know.
  static TEncoding* GetEncoding(Integer CodePage);
  static TEncoding* GetEncoding(const String& EncodingName);
  // Detects a byte-order mark. When AEncoding is null it is set to the detected encoding (or
  // ADefaultEncoding / Default when there is none) and the preamble length is returned; when it is
  // set, returns its preamble length if the buffer starts with it, else 0.
  static Integer GetBufferEncoding(const TBytes& Buffer, TEncoding*& AEncoding);
  static Integer GetBufferEncoding(const TBytes& Buffer, TEncoding*& AEncoding, TEncoding* ADefaultEncoding);
  static TBytes Convert(TEncoding* Source, TEncoding* Destination, const TBytes& Bytes);
};

// Any code page through iconv. Strict conversions raise EEncodingError on bytes or characters without
// a mapping; lenient ones use U+FFFD when decoding and '?' when encoding.
class TMBCSEncoding : public TEncoding {
  DECLARE_CLASS(TMBCSEncoding, TEncoding)
 public:
  using TEncoding::GetString;
  explicit TMBCSEncoding(Integer CodePage = 1251, bool Strict = false);
  ~TMBCSEncoding() override;
  TBytes GetBytes(const String& S) const override;
  String GetString(const TBytes& Bytes) const override;
  Integer GetMaxByteCount(Integer CharCount) const override;
  TEncoding* Clone() const override;
  Integer CodePage() const override { return FCodePage; }
  bool IsSingleByte() const override;
  bool Strict() const { return FStrict; }

 protected:
  Integer FCodePage;
  bool FStrict;
  struct TTables;
  TTables* FTables = nullptr;  // single-byte code pages: both directions precomputed
};

class TUTF8Encoding : public TMBCSEncoding {
  DECLARE_CLASS(TUTF8Encoding, TMBCSEncoding)
 public:
  using TEncoding::GetString;
  explicit TUTF8Encoding(bool Strict = false) : TMBCSEncoding(65001, Strict) {}
  TBytes GetBytes(const String& S) const override;
  String GetString(const TBytes& Bytes) const override;
  TBytes GetPreamble() const override;
  Integer GetMaxByteCount(Integer CharCount) const override { return (CharCount + 1) * 3; }
  TEncoding* Clone() const override { return new TUTF8Encoding(FStrict); }
};

class TUnicodeEncoding : public TEncoding {
  DECLARE_CLASS(TUnicodeEncoding, TEncoding)
 public:
  using TEncoding::GetString;
  TBytes GetBytes(const String& S) const override;
  String GetString(const TBytes& Bytes) const override;
  TBytes GetPreamble() const override;
  Integer GetByteCount(const String& S) const override { return Integer(S.size()) * 2; }
  Integer GetMaxByteCount(Integer CharCount) const override { return (CharCount + 1) * 2; }
  TEncoding* Clone() const override { return new TUnicodeEncoding(); }
  Integer CodePage() const override { return 1200; }
};

class TBigEndianUnicodeEncoding : public TUnicodeEncoding {
  DECLARE_CLASS(TBigEndianUnicodeEncoding, TUnicodeEncoding)
 public:
  using TEncoding::GetString;
  TBytes GetBytes(const String& S) const override;
  String GetString(const TBytes& Bytes) const override;
  TBytes GetPreamble() const override;
  TEncoding* Clone() const override { return new TBigEndianUnicodeEncoding(); }
  Integer CodePage() const override { return 1201; }
};
