/*
 * Adds a set of functions to the report expression language: report counters, component and
 * data-set lookups, INI and registry reads, date and time arithmetic, and string helpers. The
 * evaluator collects the arguments into ArgList and calls Calculate, which presets the error value
 * and lets Compute replace it, so a wrong argument list or a failed lookup simply leaves the error
 * in place. Functions that need a component search the open forms again at each evaluation and
 * keep no pointer between calls. The free functions further down do those searches, read published
 * properties by name and convert dates to day numbers. The functions become usable in expressions
 * once RegisterExtendedExprFunctions has run.
 */
#include "report/core/QRExtFuncs.h"

#include <cmath>
#include <limits>

#include "framework/controls/Forms.h"
#include "framework/db/DB.h"
#include "framework/rtl/IniFiles.h"
#include "framework/rtl/Registry.h"
#include "framework/rtl/SysUtils.h"
#include "framework/rtl/TypInfo.h"
#include "report/core/QREvaluator.h"
#include "report/core/QRLabels.h"
#include "report/core/VadidOro.h"

namespace {

using R = TQREvResult;

// Calls Body for every form of the screen in screen order; Body answers true to stop.
template <class F>
void ForEachForm(F Body) {
  // Without a Screen object there are no forms to visit, so Body is not called and the caller
  // keeps its initial "not found" result.
  if (!Screen) return;
  for (Integer I = 0; I < Screen->CustomFormCount(); ++I)
    if (TCustomForm* Form = Screen->CustomForms(I))
      if (Body(Form)) return;
}

// Walks up the ancestors, so a component of a derived class matches the name of its base class as
// well. Case is ignored.
bool ClassNamed(TClass C, const String& Name) {
  for (; C; C = C->ClassParent())
    if (C->ClassName().compare(Name, Qt::CaseInsensitive) == 0) return true;
  return false;
}

// The data set named Name on the open forms that has the field FieldName; nil when none.
TDataSet* FindDataSetWithField(const String& Name, const String& FieldName) {
  // A component with the right name but without the field does not end the search; a later form
  // may still hold a data set that fits. Data modules are not searched here, unlike in
  // FindComponentOnForms.
  TDataSet* Found = nullptr;
  ForEachForm([&](TCustomForm* Form) {
    auto* D = dynamic_cast<TDataSet*>(Form->FindComponent(Name));
    if (D && D->FindField(FieldName)) Found = D;
    return Found != nullptr;
  });
  return Found;
}

// Base of the functions here: any failure of the body is the error value with an empty text.
class TQRExtFunction : public TQREvElementFunction {
 public:
  // Compute starts with the error value already in Result, so a plain return means failure. The
  // catch block sets the error again because Compute may have stored something before it raised.
  // This keeps the evaluator's promise that a failing expression yields an error value and does
  // not raise.
  void Calculate(R& Result) override {
    Result = R::Error(String());
    try {
      Compute(Result);
    } catch (...) {
      // Whatever the platform raised (a conversion, a missing file) ends as the error value.
      Result = R::Error(String());
    }
  }

 protected:
  virtual void Compute(R& Result) = 0;
  // Checks the number of arguments and the exact kind of each; nothing is converted. An integer
  // argument therefore does not satisfy resDouble, and a function that accepts both has to test
  // both, as ABS does.
  bool Args(std::initializer_list<TQREvResultType> Kinds) const {
    if (ArgList.size() != Kinds.size()) return false;
    size_t I = 0;
    for (TQREvResultType K : Kinds)
      if (ArgList[I++].Kind != K) return false;
    return true;
  }
  // S and N index ArgList unchecked and read only the string or integer member, so call them only
  // after Args has confirmed the count and the kinds.
  const String& S(size_t I) const { return ArgList[I].StringVal; }
  Int64 N(size_t I) const { return ArgList[I].intResult; }
};

class TQREvPageCountFunction : public TQRExtFunction {
  void Compute(R& Result) override {
    if (!ArgList.empty()) return;
    // The class is given by its name and the page total is read through property information, so
    // this code needs no declaration of the class. A missing component or a missing property
    // leaves the error value.
    TComponent* C = FindComponentOnForms(QStringLiteral("VadidOroort"), QStringLiteral("TQRPVadidoro"), String());
    if (!C) return;
    PPropInfo Info = GetPropInfo(C, QStringLiteral("TotalPageCount"));
    if (!Info) return;
    Result = R::Int(GetOrdProp(C, Info));
  }
};

// RecordCount is called on TVadidOro while FindFirstReport returns the base type, hence the cast.
// With no report on the open forms the pointer is null, the cast gives null and the error value
// stays. DETAILNO works the same way; COLUMNNO needs no cast because it uses only the base class.
class TQREvDetailCountFunction : public TQRExtFunction {
  void Compute(R& Result) override {
    if (auto* Rep = dynamic_cast<TVadidOro*>(FindFirstReport())) Result = R::Int(Rep->RecordCount());
  }
};

class TQREvDetailNoFunction : public TQRExtFunction {
  void Compute(R& Result) override {
    if (auto* Rep = dynamic_cast<TVadidOro*>(FindFirstReport())) Result = R::Int(Rep->RecordNumber());
  }
};

class TQREvColumnNoFunction : public TQRExtFunction {
  void Compute(R& Result) override {
    if (TCustomVadidOro* Rep = FindFirstReport()) Result = R::Int(Rep->CurrentColumn());
  }
};

class TQREvCurrencyFunction : public TQRExtFunction {
  void Compute(R& Result) override { Result = R::Str(FormatSettings.CurrencyString); }
};

class TQREvQueryParamFunction : public TQRExtFunction {
  void Compute(R&) override {}
};

class TQREvStrToIntFunction : public TQRExtFunction {
  void Compute(R& Result) override {
    if (Args({resString})) Result = R::Int(StrToInt(S(0)));
  }
};

class TQREvStrToNumFunction : public TQRExtFunction {
  void Compute(R& Result) override {
    if (Args({resString})) Result = R::Double(double(StrToFloat(S(0))));
  }
};

class TQREvGetCaptionFunction : public TQRExtFunction {
  void Compute(R& Result) override {
    if (!Args({resString})) return;
    // The first form whose component S(0) is an expression printable or has a Caption property
    // decides the result. A component without a caption lets the search go on to the next form.
    ForEachForm([&](TCustomForm* Form) {
      TComponent* C = Form->FindComponent(S(0));
      if (!C) return false;
      // An expression printable answers its expression text, not the value it prints.
      if (auto* E = dynamic_cast<TQRExpr*>(C)) {
        // This test has to come before the Caption lookup, or an expression printable would be
        // handled like any other component.
        Result = R::Str(E->Expression());
        return true;
      }
      if (!HasPropertyByName(C, QStringLiteral("Caption"))) return false;
      Result = R::Str(GetStrPropByName(C, QStringLiteral("Caption")));
      return true;
    });
  }
};

class TQREvRecordCountFunction : public TQRExtFunction {
  void Compute(R& Result) override {
    if (!Args({resString})) return;
    // Stops at the first data set with this name, in screen order. A component of that name which
    // is not a data set is passed over.
    ForEachForm([&](TCustomForm* Form) {
      if (auto* D = dynamic_cast<TDataSet*>(Form->FindComponent(S(0)))) {
        Result = R::Int(D->RecordCount());
        return true;
      }
      return false;
    });
  }
};

class TQREvReadINIFunction : public TQRExtFunction {
  void Compute(R& Result) override {
    if (!Args({resString, resString, resString})) return;
    TIniFile Ini(ExpandFileName(S(0)));
    // A missing section or entry gives the empty default, so the expression sees an empty string
    // and not an error.
    Result = R::Str(Ini.ReadString(S(1), S(2), String()));
  }
};

// Reads only: a missing key or section is never created.
class TQREvReadRegistryFunction : public TQRExtFunction {
  void Compute(R& Result) override {
    if (!Args({resString, resString, resString})) return;
    TRegistry Reg(KEY_READ);
    Reg.SetRootKey(HKEY_CURRENT_USER);
    String Key = S(0);
    // The section is a subkey of the key: "Software\A" with section "B" opens "Software\A\B". An
    // empty section adds nothing, which avoids a trailing backslash.
    if (!S(1).isEmpty()) Key += QLatin1Char('\\') + S(1);
    // Stays empty when the key or the value does not exist, so a missing entry reads as an empty
    // string; only an exception leads to the error value.
    String Value;
    if (Reg.OpenKeyReadOnly(Key) && Reg.ValueExists(S(2))) Value = Reg.ReadString(S(2));
    Reg.CloseKey();
    Result = R::Str(Value);
  }
};

class TQREvReformatDateFunction : public TQRExtFunction {
  void Compute(R& Result) override {
    // The first argument is parsed with the current date settings, the second is the output
    // format. Text that does not parse raises, and Calculate turns that into the error value.
    if (Args({resString, resString})) Result = R::Str(FormatDateTime(S(1), StrToDateTime(S(0))));
  }
};

class TQREvCalcDateFunction : public TQRExtFunction {
  void Compute(R& Result) override {
    if (!Args({resString, resInt, resInt, resInt})) return;
    Word Y, M, D;
    DecodeDate(StrToDateTime(S(0)), Y, M, D);
    // Months and years are applied before days. The month is made zero-based so that division by
    // 12 gives the year carry, rounded down for negative sums too. January minus 2 months gives
    // MonthIndex -2, Carry -1 and Month -2 + 12 + 1 = 11, so November of the year before.
    const Int64 MonthIndex = Int64(M) - 1 + N(2);
    const Int64 Carry = MonthIndex >= 0 ? MonthIndex / 12 : -((-MonthIndex + 11) / 12);
    const Int64 Year = Int64(Y) + N(3) + Carry;
    const Int64 Month = MonthIndex - Carry * 12 + 1;
    // Limits the year to the range of the day-number functions before it is narrowed to Integer.
    if (Year < 1900 || Year > 2079) return;
    Integer Day = 0;
    // The day is not cut to the length of the new month but runs over into the next one: 31
    // January 2023 plus one month becomes "31 February", day number 44986, which converts back to
    // 3 March 2023.
    if (!QRDateToDayNumber(Integer(Year), Integer(Month), D, Day)) return;
    const Int64 Target = Int64(Day) + N(1);
    // QRDayNumberToDate does not check its input, so the range is enforced here. Day 65535 is 6
    // June 2079. The result holds the date only; a time in the first argument is dropped.
    if (Target < 0 || Target > 65535) return;
    Integer NY, NM, ND;
    QRDayNumberToDate(Integer(Target), NY, NM, ND);
    Result = R::Str(DateToStr(EncodeDate(Word(NY), Word(NM), Word(ND))));
  }
};

class TQREvExtractDayFunction : public TQRExtFunction {
  void Compute(R& Result) override {
    if (!Args({resString})) return;
    Word Y, M, D;
    DecodeDate(StrToDateTime(S(0)), Y, M, D);
    Result = R::Int(D);
  }
};

class TQREvExtractMonthFunction : public TQRExtFunction {
  void Compute(R& Result) override {
    if (!Args({resString})) return;
    Word Y, M, D;
    DecodeDate(StrToDateTime(S(0)), Y, M, D);
    Result = R::Int(M);
  }
};

class TQREvExtractYearFunction : public TQRExtFunction {
  void Compute(R& Result) override {
    if (!Args({resString})) return;
    Word Y, M, D;
    DecodeDate(StrToDateTime(S(0)), Y, M, D);
    Result = R::Int(Y);
  }
};

class TQREvDayOfWeekFunction : public TQRExtFunction {
  void Compute(R& Result) override {
    if (Args({resString})) Result = R::Int(DayOfWeek(StrToDateTime(S(0))));
  }
};

class TQREvDayStringFunction : public TQRExtFunction {
  void Compute(R& Result) override {
    // The argument counts from 1 while the name array counts from 0. The range test protects the
    // array access; other numbers give the error value.
    if (Args({resInt}) && N(0) >= 1 && N(0) <= 7) Result = R::Str(FormatSettings.LongDayNames[N(0) - 1]);
  }
};

class TQREvMonthStringFunction : public TQRExtFunction {
  void Compute(R& Result) override {
    if (Args({resInt}) && N(0) >= 1 && N(0) <= 12) Result = R::Str(FormatSettings.LongMonthNames[N(0) - 1]);
  }
};

// Floor division that carries negative amounts too.
Int64 Carry(Int64& Value, Int64 Base) {
  // C++ division rounds toward zero, so a negative remainder needs one more step down. Value -5
  // with base 60 gives C = -1 and leaves 55. Value always ends in 0..Base-1, and the return value
  // is what the next larger unit has to add.
  Int64 C = Value / Base;
  if (Value % Base < 0) --C;
  Value -= C * Base;
  return C;
}

class TQREvCalcTimeFunction : public TQRExtFunction {
  void Compute(R& Result) override {
    if (!Args({resString, resInt, resInt, resInt})) return;
    Word H, M, Sec, MS;
    DecodeTime(StrToTime(S(0)), H, M, Sec, MS);
    Int64 Secs = Int64(Sec) + N(3), Mins = Int64(M) + N(2), Hours = Int64(H) + N(1);
    // Seconds go first, then minutes, then hours, because each carry changes the next unit.
    // 23:59:30 plus 45 seconds: 75 seconds become 15 carry 1, 60 minutes become 0 carry 1, 24
    // hours become 0, giving 00:00:15. Afterwards all three values fit the Word casts, even when
    // negative amounts were added.
    Mins += Carry(Secs, 60);
    Hours += Carry(Mins, 60);
    Carry(Hours, 24);  // no day carry
    Result = R::Str(TimeToStr(EncodeTime(Word(Hours), Word(Mins), Word(Secs), MS)));
  }
};

class TQREvTrimFunction : public TQRExtFunction {
  void Compute(R& Result) override {
    if (!Args({resString})) return;
    const String& T = S(0);
    // The end is trimmed first and B stops at E, so a string of blanks only ends with both at 0
    // and gives an empty string. Only the space character counts as blank; tabs and line breaks
    // stay.
    qsizetype B = 0, E = T.size();
    while (E > 0 && T[E - 1] == QLatin1Char(' ')) --E;
    while (B < E && T[B] == QLatin1Char(' ')) ++B;
    Result = R::Str(T.mid(B, E - B));
  }
};

class TQREvChrFunction : public TQRExtFunction {
  void Compute(R& Result) override {
    // Keeps the low 16 bits, which make one UTF-16 unit: 65 gives "A", and so does 65601 (65536 +
    // 65).
    if (Args({resInt})) Result = R::Str(String(QChar(char16_t(N(0) & 0xFFFF))));
  }
};

class TQREvIsNullFunction : public TQRExtFunction {
  void Compute(R& Result) override {
    if (!Args({resString, resString})) return;
    // The search returns only a data set that has the field, so FieldByName will find it. When
    // there is no such data set the result is the error value, not true.
    if (TDataSet* D = FindDataSetWithField(S(0), S(1))) Result = R::Bool(D->FieldByName(S(1))->IsNull());
  }
};

// The result keeps the kind of the argument: an integer stays an integer and a double stays a
// double. The smallest 64-bit integer is returned unchanged, because negating it would overflow.
class TQREvAbsFunction : public TQRExtFunction {
  void Compute(R& Result) override {
    if (Args({resInt})) {
      // Integers are 64-bit here, so only the smallest 64-bit value has no positive counterpart.
      Result = R::Int(N(0) == std::numeric_limits<Int64>::min() ? N(0) : (N(0) < 0 ? -N(0) : N(0)));
    } else if (Args({resDouble})) {
      Result = R::Double(std::fabs(ArgList[0].dblResult));
    }
  }
};

class TQREvFieldLenFunction : public TQRExtFunction {
  void Compute(R& Result) override {
    if (!Args({resString, resString})) return;
    if (TDataSet* D = FindDataSetWithField(S(0), S(1))) Result = R::Int(D->FieldByName(S(1))->Size());
  }
};

class TQREvPadLeftFunction : public TQRExtFunction {
  void Compute(R& Result) override {
    // Padding on the left means justifying to the right: "42" with length 5 becomes three spaces
    // and "42". Text already longer than the length is returned whole, not cut. A negative length
    // counts as 0.
    if (Args({resString, resInt})) Result = R::Str(S(0).rightJustified(qsizetype(std::max<Int64>(0, N(1))), ' '));
  }
};

class TQREvPadRightFunction : public TQRExtFunction {
  void Compute(R& Result) override {
    if (Args({resString, resInt})) Result = R::Str(S(0).leftJustified(qsizetype(std::max<Int64>(0, N(1))), ' '));
  }
};

}  // namespace

// Looks on the forms first and turns to the data modules only when no form has a fitting
// component. AClass also accepts descendants. A non-empty FieldName narrows the search to data
// sets that have this field; an empty one sets no condition. Returns null when nothing fits.
TComponent* FindComponentOnForms(const String& Name, TClass AClass, const String& FieldName) {
  auto Fits = [&](TComponent* C) {
    if (!C || !C->InheritsFrom(AClass)) return false;
    if (FieldName.isEmpty()) return true;
    auto* D = dynamic_cast<TDataSet*>(C);
    return D && D->FindField(FieldName);
  };
  TComponent* Found = nullptr;
  ForEachForm([&](TCustomForm* Form) {
    TComponent* C = Form->FindComponent(Name);
    if (Fits(C)) Found = C;
    return Found != nullptr;
  });
  if (!Found && Screen)
    for (Integer I = 0; I < Screen->DataModuleCount() && !Found; ++I)
      if (TComponent* C = Screen->DataModules(I)->FindComponent(Name); Fits(C)) Found = C;
  return Found;
}

// Same search order and field rule as the overload above, but the class is matched by name through
// ClassNamed, for callers that have no class reference at hand.
TComponent* FindComponentOnForms(const String& Name, const String& ClassName, const String& FieldName) {
  TComponent* Found = nullptr;
  auto Look = [&](TComponent* Holder) {
    TComponent* C = Holder->FindComponent(Name);
    if (!C || !ClassNamed(C->ClassType(), ClassName)) return false;
    if (!FieldName.isEmpty()) {
      auto* D = dynamic_cast<TDataSet*>(C);
      if (!D || !D->FindField(FieldName)) return false;
    }
    Found = C;
    return true;
  };
  ForEachForm([&](TCustomForm* Form) { return Look(Form); });
  // The answer of Look is not needed in this loop, since Look sets Found and the loop condition
  // ends the search.
  if (!Found && Screen)
    for (Integer I = 0; I < Screen->DataModuleCount() && !Found; ++I) Look(Screen->DataModules(I));
  return Found;
}

// Returns the first TVadidOro in component order on the first form that has one, or null. Other
// descendants of TCustomVadidOro are passed over, and data modules are not searched.
TCustomVadidOro* FindFirstReport() {
  TCustomVadidOro* Found = nullptr;
  ForEachForm([&](TCustomForm* Form) {
    for (Integer I = 0; I < Form->ComponentCount() && !Found; ++I)
      Found = dynamic_cast<TVadidOro*>(Form->Components(I));
    return Found != nullptr;
  });
  return Found;
}

bool HasPropertyByName(TComponent* Component, const String& Name) {
  return Component && GetPropInfo(Component, Name) != nullptr;
}

String GetStrPropByName(TComponent* Component, const String& Name) {
  if (!Component) return String();
  PPropInfo Info = GetPropInfo(Component, Name);
  // The property kind is checked before GetStrProp is called, so a property that exists but is not
  // a string gives an empty string, just like a missing one.
  if (!Info || !Info->PropType ||
      (Info->PropType->Kind != tkUString && Info->PropType->Kind != tkString && Info->PropType->Kind != tkLString &&
       Info->PropType->Kind != tkWString))
    return String();
  return GetStrProp(Component, Info);
}

// Counts days from 1 January 1900 as day 0. Day is checked only against 1..31, not against the
// month's length; CALCDATE relies on this to let surplus days run into the next month. On false,
// DayNumber is left untouched.
bool QRDateToDayNumber(Integer Year, Integer Month, Integer Day, Integer& DayNumber) {
  if (Year < 1900 || Year > 2079 || Month < 1 || Month > 12 || Day < 1 || Day > 31) return false;
  Int64 N;
  if (Year == 1900 && Month == 1)
    N = Day - 1;
  else if (Year == 1900 && Month == 2)
    N = Day + 30;
  else {
    // Years are counted from March, so a leap day falls at the end of the year and does not shift
    // other months. (153 * m + 2) / 5 is the number of days before month m: 0, 31, 61 and so on.
    // 1461 is the length of four years with one leap day, which holds from March 1900 through 2079
    // because 2000 is a leap year. 1 January 2000 has m = 10 and y = 99: 1 + 306 + 36159 + 58 =
    // 36524.
    const Int64 m = Month >= 3 ? Month - 3 : Month + 9;
    const Int64 y = Month >= 3 ? Year - 1900 : Year - 1901;
    N = Day + (153 * m + 2) / 5 + (1461 * y) / 4 + 58;
  }
  if (N < 0 || N > 65535) return false;
  DayNumber = Integer(N);
  return true;
}

// The reverse of QRDateToDayNumber, for day numbers 0 to 65535; the caller has to check the range.
// Days up to 58, which is 28 February 1900, lie before the first March-based year and are worked
// out directly.
void QRDayNumberToDate(Integer DayNumber, Integer& Year, Integer& Month, Integer& Day) {
  const Integer n = DayNumber;
  if (n <= 58) {
    Year = 1900;
    if (n <= 30) {
      Month = 1;
      Day = n + 1;
    } else {
      Month = 2;
      Day = n - 30;
    }
    return;
  }
  // Undoes the March-based count: y is the year, d the scaled day within it and m the month from
  // March. For 36524, c is 145863, y is 99 and d is 1532, so m is 10 and Day is 1. As m is 10 or
  // more, the month is January and belongs to the next calendar year, 2000.
  const Integer c = 4 * n - 233, y = c / 1461, d = ((c % 1461) / 4) * 5 + 2, m = d / 153;
  Day = (d % 153) / 5 + 1;
  if (m >= 10) {
    Month = m - 9;
    Year = 1900 + y + 1;
  } else {
    Month = m + 3;
    Year = 1900 + y;
  }
}

// A new function needs its class above and a row in this table. Each row holds a factory, so the
// library can build a fresh element for every use of the name in an expression.
void RegisterExtendedExprFunctions() {
  const String Vendor = QStringLiteral("KEZ report engine");
  struct Entry {
    TQRLibraryItemClass Item;
    const char* Name;
    const char* Description;
    const char* Data;
  };
  static const Entry Entries[] = {
      {&NewQREvElement<TQREvPageCountFunction>, "PAGECOUNT", "PAGECOUNT|Returns the total number of pages", "7"},
      {&NewQREvElement<TQREvDetailCountFunction>, "DETAILCOUNT", "DETAILCOUNT|Returns the number of detail records",
       "4"},
      {&NewQREvElement<TQREvDetailNoFunction>, "DETAILNO", "DETAILNO|Returns the current record number", "4"},
      {&NewQREvElement<TQREvColumnNoFunction>, "COLUMNNO", "COLUMNNO|Returns the current column number", "4"},
      {&NewQREvElement<TQREvCurrencyFunction>, "CURRENCY", "CURRENCY|Returns Windows'' default currency ", "7"},
      {&NewQREvElement<TQREvQueryParamFunction>, "QUERYPARAM", "QUERYPARAM(<Q>,<P>)|Gets parameter value from a query",
       "7SS"},
      {&NewQREvElement<TQREvStrToIntFunction>, "STRTOINT", "STRTOINT(<X>)|Converts String to Integer", "7S"},
      {&NewQREvElement<TQREvStrToNumFunction>, "STRTONUM", "STRTONUM(<X>)|Converts String to number", "7S"},
      {&NewQREvElement<TQREvGetCaptionFunction>, "GETCAPTION", "GETCAPTION(<S>)|Returns a component''s caption", "7S"},
      {&NewQREvElement<TQREvRecordCountFunction>, "RECORDCOUNT", "RECORDCOUNT(<DS>)|Returns a dataset's record count",
       "7S"},
      {&NewQREvElement<TQREvReadINIFunction>, "READINI",
       "READINI(<S1>,<S2>,<S3>)|Reads entry S3 in section S2 from INI file S1", "7SSS"},
      {&NewQREvElement<TQREvReadRegistryFunction>, "READREGISTRY",
       "READREGISTRY(S1,S2,S3)|Reads entry S3 in section S2 from registry key S1", "7SSS"},
      {&NewQREvElement<TQREvReformatDateFunction>, "REFORMATDATE", "REFORMATDATE(<D>,<F>)|Formats a date (and time)",
       "7SS"},
      {&NewQREvElement<TQREvCalcDateFunction>, "CALCDATE",
       "CALCDATE( DT, D, M, Y )|Adds D days, M months and Y years to a given date DT", "1SNNN"},
      {&NewQREvElement<TQREvExtractDayFunction>, "EXTRACTDAY",
       "EXTRACTDAY(<DATE>)|Gets only the day from a given date.", "1S"},
      {&NewQREvElement<TQREvExtractMonthFunction>, "EXTRACTMONTH",
       "EXTRACTMONTH(<DATE>)|Gets only the month from a given date.", "1S"},
      {&NewQREvElement<TQREvExtractYearFunction>, "EXTRACTYEAR",
       "EXTRACTYEAR(<DATE>)|Gets only the year from a given date.", "1S"},
      {&NewQREvElement<TQREvDayOfWeekFunction>, "DAYOFWEEK",
       "DAYOFWEEK(<DATE>)|Returns the day of the week (1..7) for a given date.", "1S"},
      {&NewQREvElement<TQREvDayStringFunction>, "DAYSTRING",
       "DAYSTRING(<D>)|Returns the day name for the given day (1=Sunday,2=...).", "1N"},
      {&NewQREvElement<TQREvMonthStringFunction>, "MONTHSTRING",
       "MONTHSTRING(<M>)|Returns the month name for the given month (1..12).", "1N"},
      {&NewQREvElement<TQREvCalcTimeFunction>, "CALCTIME",
       "CALCTIME( T, H, M, S )|Adds H hours, M minutes and S seconds to a given time T", "1SNNN"},
      {&NewQREvElement<TQREvTrimFunction>, "TRIM", "TRIM(<S>)|Removes leading and trailing blanks from a string", "7S"},
      {&NewQREvElement<TQREvChrFunction>, "CHR", "CHR(<I>)|Converts the ordinal ASCII value to a character", "7N"},
      {&NewQREvElement<TQREvIsNullFunction>, "ISNULL",
       "ISNULL(TABLE,FIELD)|Checks if a table's field contains no data.", "4SS"},
      {&NewQREvElement<TQREvAbsFunction>, "ABS", "ABS(<I>)|Returns the absolute value of I.", "2N"},
      {&NewQREvElement<TQREvFieldLenFunction>, "FIELDLEN",
       "FIELDLEN(TABLE,FIELD)|Returns the data field size in characters.", "4SS"},
      {&NewQREvElement<TQREvPadLeftFunction>, "PADLEFT", "PADLEFT(<S>,<Len>)|Fills up the string S to Len characters.",
       "7SN"},
      {&NewQREvElement<TQREvPadRightFunction>, "PADRIGHT",
       "PADRIGHT(<S>,<Len>)|Fills up the string S to Len characters", "7SN"},
  };
  // The order here is name, description, data, vendor; TQRLibrary::Add takes its strings in a
  // different order. All of them are String, so the compiler would not notice a mix-up.
  for (const Entry& E : Entries)
    RegisterExprFunctionOnce(E.Item, QString::fromLatin1(E.Name), QString::fromLatin1(E.Description),
                             QString::fromLatin1(E.Data), Vendor);
}
