// The pivot's summary functions: one calculator per value field and aggregation level, fed one group's
// values at a time through the platform's variant arithmetic and comparison.
#include <algorithm>
#include <cmath>

#include "framework/rtl/SysUtils.h"
#include "grid/base/GridLibLangConsts.h"
#include "grid/pivot/PivotGridsEh.h"

// Reduces the values of one group to a single result, with one calculator class for each summary
// function. A calculator is reset, fed through AggrValue once per value, then asked for its result
// by FinalizeAggregation. Sum, count, product, max and min keep their running result in Value,
// while the others collect in SrvVars or SrvObj and fill Value only at the end. Null input leaves
// the result unchanged, except that count distinct stores it as text like any other value. The
// functions at the end map a function code to its caption, its fixed name or a new calculator.
IMPLEMENT_CLASS(TPivotGridAggregateFunctionCalculatorEh, TPersistent)
IMPLEMENT_CLASS(TPivotGridSumFunctionCalculatorEh, TPivotGridAggregateFunctionCalculatorEh)
IMPLEMENT_CLASS(TPivotGridCountFunctionCalculatorEh, TPivotGridAggregateFunctionCalculatorEh)
IMPLEMENT_CLASS(TPivotGridAverageFunctionCalculatorEh, TPivotGridAggregateFunctionCalculatorEh)
IMPLEMENT_CLASS(TPivotGridMaxFunctionCalculatorEh, TPivotGridAggregateFunctionCalculatorEh)
IMPLEMENT_CLASS(TPivotGridMinFunctionCalculatorEh, TPivotGridAggregateFunctionCalculatorEh)
IMPLEMENT_CLASS(TPivotGridCountDistinctFunctionCalculatorEh, TPivotGridAggregateFunctionCalculatorEh)
IMPLEMENT_CLASS(TPivotGridProductFunctionCalculatorEh, TPivotGridAggregateFunctionCalculatorEh)
IMPLEMENT_CLASS(TPivotGridStDevFunctionCalculatorEh, TPivotGridAggregateFunctionCalculatorEh)
IMPLEMENT_CLASS(TPivotGridStDevpFunctionCalculatorEh, TPivotGridStDevFunctionCalculatorEh)
IMPLEMENT_CLASS(TPivotGridVarFunctionCalculatorEh, TPivotGridStDevFunctionCalculatorEh)
IMPLEMENT_CLASS(TPivotGridVarpFunctionCalculatorEh, TPivotGridStDevFunctionCalculatorEh)

// ---- base ----------------------------------------------------------------------------------------------------
TPivotGridAggregateFunctionCalculatorEh::~TPivotGridAggregateFunctionCalculatorEh() = default;

String TPivotGridAggregateFunctionCalculatorEh::DisplayName() { return QStringLiteral("<AggregateFunction>"); }

// Drops the reference in SrvObj without freeing it, so a subclass that owns an object there has to
// delete it before calling this.
void TPivotGridAggregateFunctionCalculatorEh::ResetAggrHolder() {
  Value = Null();
  SrvObj = nullptr;
  SrvVars.clear();
}

void TPivotGridAggregateFunctionCalculatorEh::AggrValue(const Variant&) {}

// Enough for subclasses whose AggrValue keeps Value up to date; those that only collect input
// override it.
void TPivotGridAggregateFunctionCalculatorEh::FinalizeAggregation(Variant& Result) { Result = Value; }

// ---- sum, count, product, max, min ------------------------------------------------------------------------------
String TPivotGridSumFunctionCalculatorEh::DisplayName() { return GridLibLanguageConsts()->PivotSumFunctionSum(); }

// The first non-null value is taken as it is instead of being added to a zero, so a group of
// nothing but nulls stays Null. Null, 5, Null, 7 gives 12.
void TPivotGridSumFunctionCalculatorEh::AggrValue(const Variant& AValue) {
  if (Value.IsNull()) Value = AValue;
  else if (!AValue.IsNull()) Value += AValue;
}

String TPivotGridCountFunctionCalculatorEh::DisplayName() { return GridLibLanguageConsts()->PivotSumFunctionCount(); }

// Counts non-null values only. Since Value starts as Null and not 0, a group without such values
// ends as Null, unlike count distinct, which ends as 0.
void TPivotGridCountFunctionCalculatorEh::AggrValue(const Variant& AValue) {
  if (AValue.IsNull()) return;
  if (Value.IsNull()) Value = Integer(1);
  else Value += Integer(1);
}

String TPivotGridProductFunctionCalculatorEh::DisplayName() {
  return GridLibLanguageConsts()->PivotSumFunctionProduct();
}

// Seeded by the first non-null value, so no starting factor of 1 is needed and a null never wipes
// out the product: 3, Null, 4 gives 12.
void TPivotGridProductFunctionCalculatorEh::AggrValue(const Variant& AValue) {
  if (Value.IsNull()) Value = AValue;
  else if (!AValue.IsNull()) Value *= AValue;
}

String TPivotGridMaxFunctionCalculatorEh::DisplayName() { return GridLibLanguageConsts()->PivotSumFunctionMax(); }

// The null tests come first so that the comparison only ever sees two real values; Null never
// takes part as a smallest or largest value.
void TPivotGridMaxFunctionCalculatorEh::AggrValue(const Variant& AValue) {
  if (Value.IsNull()) Value = AValue;
  else if (!AValue.IsNull() && AValue > Value) Value = AValue;
}

String TPivotGridMinFunctionCalculatorEh::DisplayName() { return GridLibLanguageConsts()->PivotSumFunctionMin(); }

void TPivotGridMinFunctionCalculatorEh::AggrValue(const Variant& AValue) {
  if (Value.IsNull()) Value = AValue;
  else if (!AValue.IsNull() && AValue < Value) Value = AValue;
}

// ---- average ------------------------------------------------------------------------------------------------------
String TPivotGridAverageFunctionCalculatorEh::DisplayName() {
  return GridLibLanguageConsts()->PivotSumFunctiontAvg();
}

// The base reset empties SrvVars, so the two slots must be set up after it. The sum starts as Null
// so that the first value can set it, as in the sum function.
void TPivotGridAverageFunctionCalculatorEh::ResetAggrHolder() {
  TPivotGridAggregateFunctionCalculatorEh::ResetAggrHolder();
  SrvVars = {Variant(Integer(0)), Null()};  // count, sum
}

void TPivotGridAverageFunctionCalculatorEh::AggrValue(const Variant& AValue) {
  if (AValue.IsNull()) return;
  // Indexing the slots below needs both of them to exist, so a calculator that was never reset
  // sets itself up on its first non-null value.
  if (SrvVars.size() < 2) ResetAggrHolder();
  SrvVars[0] += Integer(1);
  if (SrvVars[1].IsNull()) SrvVars[1] = AValue;
  else SrvVars[1] += AValue;
}

// The division happens only here, in floating point, so integer input keeps its fraction: 2, Null,
// 5 leaves count 2 and sum 7, giving 3.5. A count of zero gives Null, which also avoids dividing
// by zero.
void TPivotGridAverageFunctionCalculatorEh::FinalizeAggregation(Variant& Result) {
  if (SrvVars.size() < 2 || SrvVars[0].AsInteger() == 0 || SrvVars[1].IsNull()) Value = Null();
  else Value = SrvVars[1].AsDouble() / SrvVars[0].AsDouble();
  Result = Value;
}

// ---- count distinct -------------------------------------------------------------------------------------------------
TPivotGridCountDistinctFunctionCalculatorEh::~TPivotGridCountDistinctFunctionCalculatorEh() { delete SrvObj; }

String TPivotGridCountDistinctFunctionCalculatorEh::DisplayName() {
  return GridLibLanguageConsts()->PivotSumFunctionCountDistinct();
}

// This class owns the list in SrvObj. It has to be deleted before the base reset, which clears the
// pointer and would leak the list.
void TPivotGridCountDistinctFunctionCalculatorEh::ResetAggrHolder() {
  delete SrvObj;
  TPivotGridAggregateFunctionCalculatorEh::ResetAggrHolder();
  auto* List = new TStringList;
  List->SetCaseSensitive(true);
  SrvObj = List;
}

void TPivotGridCountDistinctFunctionCalculatorEh::AggrValue(const Variant& AValue) {
  // FinalizeAggregation gives the list up, so a value arriving after it, or before any reset,
  // starts a new one.
  if (!SrvObj) ResetAggrHolder();
  // Values are compared by their text, so the number 1 and the string "1" count as one.
  static_cast<TStringList*>(SrvObj)->Add(VarToStr(AValue));
}

// Sorting puts equal texts side by side, so counting the changes from one text to the next counts
// the distinct ones: b, a, b sorts to a, b, b and gives 2. The list is used up here, so a second
// call without new values gives 0.
void TPivotGridCountDistinctFunctionCalculatorEh::FinalizeAggregation(Variant& Result) {
  Integer Count = 0;
  if (auto* List = static_cast<TStringList*>(SrvObj)) {
    // Only equality matters here: an ordinal sort groups equal texts as well as a collating one, faster.
    std::vector<String> Texts;
    Texts.reserve(size_t(List->Count()));
    for (Integer I = 0; I < List->Count(); ++I) Texts.push_back(List->Strings(I));
    std::sort(Texts.begin(), Texts.end());
    // Starts out empty, and empty texts sort to the front, so they match it and add nothing to the
    // count.
    String Prior;
    for (const String& S : Texts) {
      if (S != Prior) ++Count;
      Prior = S;
    }
    // Clearing the pointer after the delete keeps the destructor and the next reset from freeing
    // the list again.
    delete SrvObj;
    SrvObj = nullptr;
  }
  Value = Count;
  Result = Value;
}

// ---- deviation and variance ------------------------------------------------------------------------------------------
String TPivotGridStDevFunctionCalculatorEh::DisplayName() { return GridLibLanguageConsts()->PivotSumFunctionStDev(); }

// The deviations need the mean of the whole group, so every non-null value is kept until the end;
// memory use grows with the group.
void TPivotGridStDevFunctionCalculatorEh::AggrValue(const Variant& AValue) {
  if (!AValue.IsNull()) SrvVars.push_back(AValue);
}

// Makes two passes, one for the mean and one for the squared distances from it. Deduction is taken
// off the divisor and DoSqrt turns a variance into a deviation, so the subclasses only set these
// two fields. For 2, 4, 6 the mean is 4 and the squares add up to 8; with Deduction 1 the variance
// is 8 / 2 = 4 and the deviation 2.
void TPivotGridStDevFunctionCalculatorEh::FinalizeAggregation(Variant& Result) {
  const Integer N = Integer(SrvVars.size());
  if (N == 0 || Deduction >= N) {
    // A sample measure of one value has no spread to estimate: Null, like no value at all.
    Value = Null();
  } else {
    double Sum = 0;
    for (const Variant& V : SrvVars) Sum += V.AsDouble();
    const double Mean = Sum / N;
    double Squares = 0;
    for (const Variant& V : SrvVars) {
      const double D = V.AsDouble() - Mean;
      Squares += D * D;
    }
    const double R = Squares / double(N - Deduction);
    Value = DoSqrt ? std::sqrt(R) : R;
  }
  Result = Value;
}

// Divides by the full number of values and takes the root: 2, 4, 6 gives the root of 8 / 3, about
// 1.63. A single value gives 0 here, not Null.
TPivotGridStDevpFunctionCalculatorEh::TPivotGridStDevpFunctionCalculatorEh() {
  Deduction = 0;
  DoSqrt = true;
}

String TPivotGridStDevpFunctionCalculatorEh::DisplayName() {
  return GridLibLanguageConsts()->PivotSumFunctionStDevp();
}

// Divides by one less than the number of values and skips the root, so 2, 4, 6 gives 4 and a
// single value gives Null.
TPivotGridVarFunctionCalculatorEh::TPivotGridVarFunctionCalculatorEh() {
  Deduction = 1;
  DoSqrt = false;
}

String TPivotGridVarFunctionCalculatorEh::DisplayName() { return GridLibLanguageConsts()->PivotSumFunctionVar(); }

// Divides by the full number of values and skips the root, so 2, 4, 6 gives 8 / 3, about 2.67.
TPivotGridVarpFunctionCalculatorEh::TPivotGridVarpFunctionCalculatorEh() {
  Deduction = 0;
  DoSqrt = false;
}

String TPivotGridVarpFunctionCalculatorEh::DisplayName() { return GridLibLanguageConsts()->PivotSumFunctionVarp(); }

// ---- the function table ------------------------------------------------------------------------------------------------
String SumFunctionDisplayName(TPivotValueTypeEh Function) {
  // The captions are asked of the classes themselves, without creating a calculator. The custom
  // function has no class here, so its caption comes straight from the language constants.
  switch (Function) {
    case svtSumEh: return TPivotGridSumFunctionCalculatorEh::DisplayName();
    case svtCountEh: return TPivotGridCountFunctionCalculatorEh::DisplayName();
    case svtAvgEh: return TPivotGridAverageFunctionCalculatorEh::DisplayName();
    case svtMaxEh: return TPivotGridMaxFunctionCalculatorEh::DisplayName();
    case svtMinEh: return TPivotGridMinFunctionCalculatorEh::DisplayName();
    case svtCountDistinctEh: return TPivotGridCountDistinctFunctionCalculatorEh::DisplayName();
    case svtProductEh: return TPivotGridProductFunctionCalculatorEh::DisplayName();
    case svtStDevEh: return TPivotGridStDevFunctionCalculatorEh::DisplayName();
    case svtStDevpEh: return TPivotGridStDevpFunctionCalculatorEh::DisplayName();
    case svtVarEh: return TPivotGridVarFunctionCalculatorEh::DisplayName();
    case svtVarpEh: return TPivotGridVarpFunctionCalculatorEh::DisplayName();
    case svtCustomEh: return GridLibLanguageConsts()->PivotSumFunctionCustom();
  }
  return String();
}

// Unlike the display name, this text does not depend on the language constants. The table is
// indexed by the enum's numeric value, so its order must follow the enum, with svtCustomEh as the
// last entry; a value outside that range gives an empty string.
String SumFunctionCode(TPivotValueTypeEh Function) {
  static const char* const Codes[] = {"Sum",    "Count", "Avarge",  "Max", "Min",  "Count Distinct",
                                      "Product", "StDev", "StDevp", "Var", "Varp", "Custom"};
  const Integer I = Integer(Function);
  return I >= 0 && I <= Integer(svtCustomEh) ? String::fromLatin1(Codes[I]) : String();
}

std::unique_ptr<TPivotGridAggregateFunctionCalculatorEh> CreatePivotAggregateCalculator(TPivotValueTypeEh Function) {
  std::unique_ptr<TPivotGridAggregateFunctionCalculatorEh> C;
  switch (Function) {
    case svtSumEh: C = std::make_unique<TPivotGridSumFunctionCalculatorEh>(); break;
    case svtCountEh: C = std::make_unique<TPivotGridCountFunctionCalculatorEh>(); break;
    case svtAvgEh: C = std::make_unique<TPivotGridAverageFunctionCalculatorEh>(); break;
    case svtMaxEh: C = std::make_unique<TPivotGridMaxFunctionCalculatorEh>(); break;
    case svtMinEh: C = std::make_unique<TPivotGridMinFunctionCalculatorEh>(); break;
    case svtCountDistinctEh: C = std::make_unique<TPivotGridCountDistinctFunctionCalculatorEh>(); break;
    case svtProductEh: C = std::make_unique<TPivotGridProductFunctionCalculatorEh>(); break;
    case svtStDevEh: C = std::make_unique<TPivotGridStDevFunctionCalculatorEh>(); break;
    case svtStDevpEh: C = std::make_unique<TPivotGridStDevpFunctionCalculatorEh>(); break;
    case svtVarEh: C = std::make_unique<TPivotGridVarFunctionCalculatorEh>(); break;
    case svtVarpEh: C = std::make_unique<TPivotGridVarpFunctionCalculatorEh>(); break;
    // There is no built-in calculator for a custom function, so callers must be ready for a null
    // result.
    case svtCustomEh: return nullptr;
  }
  // Resetting here hands out a calculator that is ready for its first AggrValue, with slots or
  // list already in place.
  if (C) C->ResetAggrHolder();
  return C;
}

bool PivotSumFunctionSupported(TPivotValueTypeEh Function) {
  // Relies on svtCustomEh coming after all built-in functions in the enum; a built-in one placed
  // behind it would be reported as unsupported.
  return Function >= svtSumEh && Function < svtCustomEh;
}

// Never returns normally. The message receives the function's caption first and the field name
// second, so the language text must expect them in that order.
void RaiseSumFunctionNotSupported(TPivotValueTypeEh Function, const String& PivotFieldName) {
  throw Exception(Format(GridLibLanguageConsts()->PivotSumFunctionNotSupportedEh(),
                         {SumFunctionDisplayName(Function), PivotFieldName}));
}
