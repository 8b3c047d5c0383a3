// Variant comparison and texts, culture-neutral conversions, array ranges, the index quicksort, string
// look-up and date-time helpers.

#include <algorithm>

#include "framework/controls/Mask.h"
#include "framework/rtl/FMTBcd.h"
#include "framework/rtl/Math.h"
#include "framework/rtl/SysUtils.h"
#include "grid/base/ToolCtrlsEh.h"

namespace {
// Only the first dimension's bounds are compared, and the lower bound counts as well as the
// length: 0..2 and 1..3 are different shapes. Callers make sure that both values are arrays before
// calling.
bool SameArrayShape(const Variant& V1, const Variant& V2) {
  return VarArrayDimCount(V1) == VarArrayDimCount(V2) && VarArrayLowBound(V1, 1) == VarArrayLowBound(V2, 1) &&
         VarArrayHighBound(V1, 1) == VarArrayHighBound(V2, 1);
}

// Switches the global format settings to the culture-neutral text format for one conversion; the
// previous values come back also when the conversion raises.
class TSysFormatScope {
 public:
  // FSaved is filled in the initializer list, so it holds the settings as they were before the
  // body changes them.
  explicit TSysFormatScope(bool WithDates) : FSaved(FormatSettings), FWithDates(WithDates) {
    FormatSettings.DecimalSeparator = u'.';
    if (WithDates) {
      FormatSettings.DateSeparator = u'-';
      FormatSettings.ShortDateFormat = QStringLiteral("YYYY/MM/DD");
      FormatSettings.TimeSeparator = u':';
      FormatSettings.ShortTimeFormat = QStringLiteral("HH:NN:SS");
    }
  }
  // Puts back just the fields the constructor changed, so a change to another setting made in the
  // meantime survives.
  ~TSysFormatScope() {
    FormatSettings.DecimalSeparator = FSaved.DecimalSeparator;
    if (FWithDates) {
      FormatSettings.DateSeparator = FSaved.DateSeparator;
      FormatSettings.ShortDateFormat = FSaved.ShortDateFormat;
      FormatSettings.TimeSeparator = FSaved.TimeSeparator;
      FormatSettings.ShortTimeFormat = FSaved.ShortTimeFormat;
    }
  }
  // A copy would restore the saved values a second time, at the end of its own life.
  TSysFormatScope(const TSysFormatScope&) = delete;
  TSysFormatScope& operator=(const TSysFormatScope&) = delete;

 private:
  TFormatSettings FSaved;
  bool FWithDates;
};
}  // namespace

// Arrays of one shape are compared element by element; arrays of different shapes fall through to
// the Variant operator below.
bool VarEqualsEh(const Variant& V1, const Variant& V2) {
  const bool A1 = V1.IsArray(), A2 = V2.IsArray();
  if (A1 != A2) return false;
  try {
    if (A1 && SameArrayShape(V1, V2)) {
      const Integer Lo = VarArrayLowBound(V1, 1), Hi = VarArrayHighBound(V1, 1);
      // Two empty arrays with the same bounds, say 0..-1, count as unequal here; VarCompareValueEh
      // answers vrNotEqual for them too.
      if (Hi < Lo) return false;
      for (Integer I = Lo; I <= Hi; ++I)
        if (!(V1.GetElement(I) == V2.GetElement(I))) return false;
      return true;
    }
    // An unassigned value equals only another unassigned one, whatever the operator would make of
    // it.
    if (V1.IsEmpty() != V2.IsEmpty()) return false;
    return V1 == V2;
  } catch (...) {
    // A comparison that raises, for instance because the values do not convert to each other,
    // means "not equal" to the caller.
    return false;
  }
}

// Null sorts before every other value and equals another Null, so VarCompareValue is reached only
// with two non-Null values.
TVariantRelationship VarCompareNullFirstEh(const Variant& V1, const Variant& V2) {
  if (V1.IsNull() && V2.IsNull()) return vrEqual;
  if (V1.IsNull()) return vrLessThan;
  if (V2.IsNull()) return vrGreaterThan;
  return VarCompareValue(V1, V2);
}

// Arrays are ordered like words: the first pair that is not equal decides. For [1, Null] and [1,
// 5] the first pair is equal and the second gives vrLessThan. Unlike VarEqualsEh, this lets
// exceptions from the comparison through.
TVariantRelationship VarCompareValueEh(const Variant& V1, const Variant& V2) {
  const bool A1 = V1.IsArray(), A2 = V2.IsArray();
  // vrNotEqual carries no order, so a caller that sorts has to decide for itself what an array
  // against a single value means.
  if (A1 != A2) return vrNotEqual;
  if (A1) {
    // Arrays of another shape are not comparable.
    if (!SameArrayShape(V1, V2)) return vrNotEqual;
    const Integer Lo = VarArrayLowBound(V1, 1), Hi = VarArrayHighBound(V1, 1);
    if (Hi < Lo) return vrNotEqual;
    for (Integer I = Lo; I <= Hi; ++I) {
      const TVariantRelationship R = VarCompareNullFirstEh(V1.GetElement(I), V2.GetElement(I));
      if (R != vrEqual) return R;
    }
    return vrEqual;
  }
  return VarCompareNullFirstEh(V1, V2);
}

// Calls itself for each element, so nested arrays keep their brackets: [1, [2, 3]]. An empty array
// gives "[]".
String VarArrayToStrEh(const Variant& V) {
  if (!V.IsArray()) return VarToStr(V);
  const Integer Lo = VarArrayLowBound(V, 1), Hi = VarArrayHighBound(V, 1);
  String Result = QStringLiteral("[");
  for (Integer I = Lo; I <= Hi; ++I) {
    if (I > Lo) Result += QStringLiteral(", ");
    Result += VarArrayToStrEh(V.GetElement(I));
  }
  return Result + u']';
}

// Dates follow the current format settings, unlike VarToSysStrEh, which switches to the neutral
// ones first.
String VarToDisplayTextEh(const Variant& V) {
  if (V.VarType() == varDate) return DateTimeToStr(V.AsDateTime());
  return VarToStr(V);
}

String FloatToSysStrEh(Extended Value) {
  // Its own settings: the process-wide separator stays as it is, also when formatting fails.
  TFormatSettings Dot = FormatSettings;
  Dot.DecimalSeparator = u'.';
  return FloatToStr(Value, Dot);
}

void FloatToTextWithDotEh(String& Text, Extended Value) { Text = FloatToSysStrEh(Value); }

// The return value is built before Scope is destroyed, so the neutral settings still apply during
// the conversion.
String VarToSysStrEh(const Variant& V) {
  TSysFormatScope Scope(true);
  switch (V.VarType()) {
    case varCurrency:
      return CurrToStr(V.AsCurrency());
    case varDate:
      return DateTimeToStr(V.AsDateTime());
    default:
      return VarToStr(V);
  }
}

// Counterpart of VarToSysStrEh: the text is read under the same neutral settings it was written
// with, so a date or fraction does not depend on the user's locale. A failed cast raises to the
// caller.
Variant SysStringToVariantEh(const String& Text, TVarType VarType) {
  TSysFormatScope Scope(true);
  Variant Result = Null();
  VarCast(Result, Variant(Text), VarType);
  return Result;
}

// Dates count as numbers, while text, boolean and Null values do not. The BCD type code comes from
// a function call, so it is compared apart from the constant cases.
bool VarIsNumericEh(const Variant& V) {
  switch (V.VarType()) {
    case varSmallint:
    case varInteger:
    case varSingle:
    case varDouble:
    case varCurrency:
    case varDate:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
      return true;
    default:
      return V.VarType() == VarFMTBcd();
  }
}

// The format passed in wins over the numeric field's own DisplayFormat, and the default for the
// field's type family comes last. Null and unassigned values leave early as empty text, before any
// conversion is tried.
String FormatFieldValueEh(const Variant& Value, TField* Field, const String& DisplayFormat) {
  if (Value.IsNull() || Value.IsEmpty()) return String();
  // Without a field there is no type family to choose by, and DisplayFormat is not applied.
  if (!Field) return VarToStr(Value);
  auto* Numeric = dynamic_cast<TNumericField*>(Field);
  const String FieldFormat = Numeric ? Numeric->DisplayFormat() : String();
  switch (FieldTypeFamily(Field->DataType())) {
    case TFieldTypeFamily::Integer:
      if (!DisplayFormat.isEmpty()) return FormatFloat(DisplayFormat, Value.AsDouble());
      if (!FieldFormat.isEmpty()) return FormatFloat(FieldFormat, Value.AsDouble());
      // Read as a 64-bit integer, so large values keep digits that the 53-bit mantissa of a double
      // could not hold.
      return IntToStr(Value.AsInt64());
    case TFieldTypeFamily::Float: {
      if (!DisplayFormat.isEmpty()) return FormatFloat(DisplayFormat, Value.AsDouble());
      if (!FieldFormat.isEmpty()) return FormatFloat(FieldFormat, Value.AsDouble());
      // A field of this family that is not a TFloatField gets general format with 15 digits and no
      // currency sign.
      auto* Float = dynamic_cast<TFloatField*>(Field);
      const bool IsCurrency = Float && Float->IsCurrency();
      const Integer Precision = Float ? Float->Precision() : 15;
      return IsCurrency ? FloatToStrF(Value.AsDouble(), ffCurrency, Precision, FormatSettings.CurrencyDecimals)
                        : FloatToStrF(Value.AsDouble(), ffGeneral, Precision, 0);
    }
    case TFieldTypeFamily::Decimal: {
      if (!DisplayFormat.isEmpty()) return FormatFloat(DisplayFormat, Value.AsDouble());
      if (!FieldFormat.isEmpty()) return FormatCurr(FieldFormat, Value.AsCurrency());
      bool IsCurrency = false;
      // The two casts cover separate field classes; a field that is neither stays with the general
      // format.
      if (auto* Bcd = dynamic_cast<TBCDField*>(Field)) IsCurrency = Bcd->IsCurrency();
      if (auto* FmtBcd = dynamic_cast<TFMTBCDField*>(Field)) IsCurrency = FmtBcd->IsCurrency();
      return IsCurrency ? CurrToStrF(Value.AsCurrency(), ffCurrency, FormatSettings.CurrencyDecimals)
                        : CurrToStrF(Value.AsCurrency(), ffGeneral, 0);
    }
    case TFieldTypeFamily::DateTime: {
      // The time stamps keep their own text.
      if (!TFieldTypes{ftDate, ftTime, ftDateTime}.Contains(Field->DataType())) return VarToStr(Value);
      // The field's own format plays no part here, as it is read from numeric fields only. An
      // ftDateTime field without a given format passes an empty one on and leaves the layout to
      // DateTimeToString.
      String Format = DisplayFormat;
      if (Format.isEmpty()) {
        if (Field->DataType() == ftDate)
          Format = FormatSettings.ShortDateFormat;
        else if (Field->DataType() == ftTime)
          Format = FormatSettings.LongTimeFormat;
      }
      String Result;
      DateTimeToString(Result, Format, Value.AsDateTime());
      return Result;
    }
    default:
      return VarToStr(Value);
  }
}

// The mask itself says whether literals are stored with the value. If they are, the text already
// holds them and is only padded; if not, MaskDoFormatText has to put them in.
String FormatMaskTextEh(const String& EditMask, const String& Value) {
  const QChar Blank = MaskGetMaskBlank(EditMask);
  if (MaskGetMaskSave(EditMask)) return PadInputLiterals(EditMask, Value, Blank);
  return MaskDoFormatText(EditMask, Value, Blank);
}

void ArrayInsertRange(TVariantArrayEh& Extents, Integer StartIndex, Integer Amount) {
  if (Amount < 0) throw Exception("ArrayInsertRange: (Amount < 0)");
  // StartIndex equal to the length is allowed and appends.
  if (StartIndex < 0 || size_t(StartIndex) > Extents.size())
    throw Exception("ArrayInsertRange: StartIndex > Length(Extents)");
  // The old length is taken before the resize because the loop starts from it. Inserting 2 at
  // index 1 of {a, b, c} moves c to 4, then b to 3, giving {a, b, c, b, c}; going forwards would
  // overwrite elements not yet moved.
  const size_t OldLen = Extents.size();
  Extents.resize(OldLen + size_t(Amount));
  // Copied from the end backwards; the gap keeps its previous values until the caller writes it.
  for (size_t I = OldLen; I-- > size_t(StartIndex);) Extents[I + size_t(Amount)] = Extents[I];
}

void ArrayDeleteRange(TVariantArrayEh& Extents, Integer StartIndex, Integer Amount) {
  if (Amount < 0) throw Exception("ArrayDeleteRange: (Amount < 0)");
  // The negative test has to come first, since the casts would turn a negative index into a huge
  // one. Adding as size_t also keeps the sum from overflowing Integer. A range that ends exactly
  // at the length is valid.
  if (StartIndex < 0 || size_t(StartIndex) + size_t(Amount) > Extents.size())
    throw Exception("ArrayDeleteRange: StartIndex + Amount > Length(Extents)");
  Extents.erase(Extents.begin() + StartIndex, Extents.begin() + StartIndex + Amount);
}

namespace {
// Through the callbacks each comparison is a call whose outcome no branch can foresee on unordered data.
// Partitions by blocks: the comparisons of a block against the pivot are made first and their outcomes only
// counted (no branch on them), then the elements on the wrong side are exchanged in pairs.
template <class Cmp, class Swp>
void BlockQuickSortIndexed(Integer L, Integer R, Cmp& Compare, Swp& Exchange, Integer Depth) {
  // A block yields at most B offsets, from 0 to 63, so the two arrays cannot overrun.
  constexpr Integer B = 64;
  Integer OffL[B], OffR[B];
  while (R - L >= toolctrls_detail::InsertionSortLimitIndexed) {
    // Each partition uses up one unit of depth. When bad pivots exhaust it, heap sort finishes the
    // range and keeps the worst case at n log n.
    if (Depth-- <= 0) {
      toolctrls_detail::HeapSortIndexed(L, R, Compare, Exchange);
      return;
    }
    const Integer P = toolctrls_detail::PivotIndexed(L, R, Compare);
    // Elements are reachable only by index, so the pivot cannot be copied out. It waits at L, and
    // nothing may move it until the partition is done.
    if (P != L) Exchange(L, P);
    // The pivot stays at L: [L+1, Lo) holds no greater element, (Hi, R] no smaller one.
    Integer Lo = L + 1, Hi = R;
    // NL and NR count the misplaced elements still to be exchanged in each block; SL and SR are
    // the positions of the next unused offsets.
    Integer NL = 0, NR = 0, SL = 0, SR = 0;
    // Two full blocks must fit, or the left and right blocks would overlap.
    while (Hi - Lo + 1 >= 2 * B) {
      if (NL == 0) {
        SL = 0;
        // Fewer than 8 changes in 64 outcomes end the block work. The offsets just gathered are
        // dropped, as the plain scan starts again from Lo.
        Integer Changes = 0;
        bool Prev = false;
        for (Integer I = 0; I < B; ++I) {
          const bool F = Compare(Lo + I, L) >= 0;
          // The offset is written every time but kept only when NL advances. Outcomes 0, 1, 1
          // leave OffL = {1, 2} and NL = 2. Elements equal to the pivot count as misplaced on both
          // sides, which spreads duplicates over both parts.
          OffL[NL] = I;
          NL += F;
          Changes += F != Prev;
          Prev = F;
        }
        // Outcomes that seldom change are foreseen by branches: the plain scan is then the cheaper.
        if (Changes < B / 8) break;
      }
      if (NR == 0) {
        SR = 0;
        for (Integer I = 0; I < B; ++I) {
          OffR[NR] = I;
          NR += Compare(Hi - I, L) <= 0;
        }
      }
      // With NL = 5 and NR = 3, three pairs are exchanged: the right block is finished and the
      // left one keeps 2 offsets, starting at SL = 3. At least one side always runs out, so every
      // pass moves Lo or Hi.
      const Integer N = std::min(NL, NR);
      for (Integer K = 0; K < N; ++K) Exchange(Lo + OffL[SL + K], Hi - OffR[SR + K]);
      NL -= N;
      NR -= N;
      SL += N;
      SR += N;
      // A block may be left behind only once its misplaced elements are gone; otherwise the rule
      // for [L+1, Lo) or (Hi, R] breaks.
      if (NL == 0) Lo += B;
      if (NR == 0) Hi -= B;
    }
    // The rest, with any block half done, by the plain scan from both ends.
    Integer I = Lo, J = Hi;
    // Both scans stop at elements equal to the pivot, and the I <= J tests keep them inside the
    // unsorted middle.
    for (;;) {
      while (I <= J && Compare(I, L) < 0) ++I;
      while (I <= J && Compare(J, L) > 0) --J;
      if (I >= J) break;
      Exchange(I, J);
      ++I;
      --J;
    }
    // Both scans can stop on one index only if that element equals the pivot, so it may join the
    // left part.
    if (I == J) ++I;
    // [L+1, I) holds no greater element, [I, R] no smaller one; the pivot goes between them.
    const Integer M = I - 1;
    // Element M is not greater than the pivot, so it may go to L, and the pivot lands in its final
    // place. M belongs to neither remaining part, so the ranges shrink.
    if (M != L) Exchange(L, M);
    // Recursing into the smaller part and looping on the larger keeps the stack depth logarithmic,
    // which matters with two offset arrays in every frame.
    if (M - L < R - M) {
      BlockQuickSortIndexed(L, M - 1, Compare, Exchange, Depth);
      L = M + 1;
    } else {
      BlockQuickSortIndexed(M + 1, R, Compare, Exchange, Depth);
      R = M - 1;
    }
  }
  if (L < R) toolctrls_detail::InsertionSortIndexed(L, R, Compare, Exchange);
}
}  // namespace

// L and R are both inclusive. Compare and Exchange receive positions, not values, so Exchange must
// move everything that Compare looks at.
void QuickSortIndexedEh(void* Context, Integer L, Integer R, TCompareIndexedProcEh Compare,
                        TExchangeIndexedProcEh Exchange) {
  auto Cmp = [Context, Compare](Integer I, Integer J) { return Compare(Context, I, J); };
  auto Swp = [Context, Exchange](Integer I, Integer J) { Exchange(Context, I, J); };
  // The sorted-run check once over the whole range, the depth limit as for the plain quicksort.
  if (R <= L || toolctrls_detail::SortedRunIndexed(L, R, Cmp, Swp)) return;
  Integer Depth = 0;
  // Two units for each halving: 1000 elements take 9 halvings, giving 18, and 26 with the reserve
  // of 8.
  for (Integer N = R - L + 1; N > 1; N >>= 1) Depth += 2;
  BlockQuickSortIndexed(L, R, Cmp, Swp, Depth + 8);
}

Integer CompareStringListItemsEh(TStringList* List, Integer Index1, Integer Index2) {
  return CompareStr(List->Strings(Index1), List->Strings(Index2));
}

// Returns the index of the first match, or -1. With loPartialKey an item matches when it begins
// with Text, so an empty Text matches the first item.
Integer StringsLocateEh(TStrings* Strings, const String& Text, TLocateOptions Options) {
  const Integer Len = Integer(Text.size());
  const bool Partial = Options.Contains(loPartialKey);
  const bool NoCase = Options.Contains(loCaseInsensitive);
  for (Integer I = 0; I < Strings->Count(); ++I) {
    const String S = Strings->Strings(I);
    // The cheap length tests come before any text comparison, and they apply to case-insensitive
    // matching as well.
    if (S.size() < Len) continue;
    if (!Partial && S.size() != Len) continue;
    const String Part = Partial ? S.left(Len) : S;
    if ((NoCase ? AnsiCompareText(Part, Text) : CompareStr(Part, Text)) == 0) return I;
  }
  return -1;
}

// Collects which units occur in the format, not their order or number. Working on an upper-case
// copy lets one case label serve both letter cases.
TCalendarDateTimeUnitsEh GetDateTimeFormatElementsEh(const String& Format) {
  TCalendarDateTimeUnitsEh Result;
  const String F = AnsiUpperCaseEh(Format);
  const qsizetype N = F.size();
  qsizetype I = 0;
  while (I < N) {
    const QChar C = F[I];
    // Quoted text is literal and must not count as units. A quote that is never closed ends the
    // scan.
    if (C == u'\'' || C == u'"') {
      const qsizetype Close = F.indexOf(C, I + 1);
      I = Close < 0 ? N : Close + 1;
      continue;
    }
    switch (C.unicode()) {
      case u'Y':
        Result << cdtuYearEh;
        break;
      case u'M':
        Result << cdtuMonthEh;
        break;
      case u'D':
        Result << cdtuDayEh;
        break;
      case u'H':
        Result << cdtuHourEh;
        break;
      case u'N':
        Result << cdtuMinuteEh;
        break;
      case u'S':
        Result << cdtuSecondEh;
        break;
      case u'A': {
        for (const char* Marker : {"AM/PM", "A/P", "AMPM"}) {
          const String M = QString::fromLatin1(Marker);
          if (F.mid(I, M.size()) == M) {
            Result << cdtuAmPmEh;
            I += M.size() - 1;
            break;
          }
        }
        break;
      }
      default:
        break;
    }
    ++I;
  }
  return Result;
}

void GetLocaleTimeFormatFlagsEh(THoursTimeFormatEh& HoursFormat, TAmPmPosEh& AmPmPos) {
  // The process-wide format settings stand for the user locale (the pinned Russian table unless changed).
  const String TimeFormat = FormatSettings.LongTimeFormat;
  qsizetype Marker = -1;
  for (const char* AmPm : {"am/pm", "a/p", "ampm"})
    if (Marker < 0) Marker = TimeFormat.indexOf(QLatin1String(AmPm), 0, Qt::CaseInsensitive);
  // In "h:mm:ss am/pm" the marker is at 8, giving 12 hours with a suffix; only position 0 means a
  // prefix. Without a marker the position is still set, to the suffix.
  HoursFormat = Marker < 0 ? htf24hEh : htfAmPm12hEh;
  AmPmPos = Marker == 0 ? appAmPmPrefixEh : appAmPmSuffixEh;
}

// Milliseconds are cut off, not rounded: 10:20:30.900 becomes 10:20:30.
TDateTime DateTimeClearMillisecondsEh(TDateTime Value) {
  Word Y, M, D, H, N, S, MS;
  DecodeDate(Value, Y, M, D);
  DecodeTime(Value, H, N, S, MS);
  return ComposeDateTime(EncodeDate(Y, M, D), EncodeTime(H, N, S, 0));
}

// In a TDateTime before day zero the fraction still counts forward from midnight, so the time is
// subtracted from a negative day. Setting 0.25 on -2.75 gives -2.25, which is 06:00 on the same
// day. The day part of NewTime is ignored.
void ReplaceTimePartEh(TDateTime& DateTime, TDateTime NewTime) {
  const double Day = double(Int(DateTime.Val));
  const double Time = std::abs(double(Frac(NewTime.Val)));
  DateTime = TDateTime(DateTime.Val >= 0 ? Day + Time : Day - Time);
}
