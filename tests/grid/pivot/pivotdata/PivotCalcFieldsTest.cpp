// The pivot's summary functions, pivot fields (default functions, date slices, display texts, value filters),
// value fields and key-value states, over small in-memory data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "framework/rtl/DateUtils.h"
#include "framework/rtl/ScopeGuard.h"
#include "framework/rtl/Verification.h"
#include "grid/pivot/PivotGridsEh.h"
#include "tests/common/TestDataSet.h"

namespace {

struct CalcCase {
  const char* Name;
  TPivotValueTypeEh Function;
  std::vector<Variant> Values;
  Variant Expected;  // Null for Null; doubles compare within 1e-3
};

TEST(PivotCalculators, TableOfCases) {
  const Variant N = Null();
  const std::vector<Variant> Spread{2, 4, 4, 4, 5, 5, 7, 9};
  const std::vector<CalcCase> Cases{
      {"sum of Nulls", svtSumEh, {N, N}, N},
      {"product of Nulls", svtProductEh, {N, N}, N},
      {"count of Nulls", svtCountEh, {N, N}, N},
      {"max of Nulls", svtMaxEh, {N, N}, N},
      {"min of Nulls", svtMinEh, {N, N}, N},
      {"avg of Nulls", svtAvgEh, {N}, N},
      {"sum skips Null, mixes integer and real", svtSumEh, {1, N, 2.5}, 3.5},
      {"product skips Null", svtProductEh, {2, N, 3.5}, 7.0},
      {"count skips Null", svtCountEh, {1, N, String("x"), 0}, 3},
      {"avg of 2, Null, 4", svtAvgEh, {2, N, 4}, 3.0},
      {"max of mixed", svtMaxEh, {N, 3, 7.5, -1}, 7.5},
      {"min of mixed", svtMinEh, {3, N, 7.5, -1}, -1},
      {"max of texts", svtMaxEh, {String("abc"), String("abd")}, String("abd")},
      {"count distinct is case-sensitive, Null not counted", svtCountDistinctEh,
       {String("a"), String("A"), String("a"), N}, 2},
      {"count distinct of nothing", svtCountDistinctEh, {}, 0},
      {"stdev", svtStDevEh, Spread, 2.13809},
      {"stdevp", svtStDevpEh, Spread, 2.0},
      {"var", svtVarEh, Spread, 4.57143},
      {"varp", svtVarpEh, Spread, 4.0},
      {"stdev of one value", svtStDevEh, {5}, N},
      {"var of one value", svtVarEh, {5}, N},
      {"stdevp of one value", svtStDevpEh, {5}, 0.0},
      {"varp of one value", svtVarpEh, {5, N}, 0.0},
      {"stdev of none", svtStDevEh, {N}, N},
  };
  for (const CalcCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    auto Calc = CreatePivotAggregateCalculator(C.Function);
    ASSERT_TRUE(Calc);
    // Twice: the second group must not see the first's values.
    for (int Pass = 0; Pass < 2; ++Pass) {
      for (const Variant& V : C.Values) Calc->AggrValue(V);
      Variant R;
      Calc->FinalizeAggregation(R);
      Calc->ResetAggrHolder();
      if (C.Expected.IsNull()) {
        EXPECT_TRUE(R.IsNull()) << VarToStr(R).toStdString();
      } else if (VarIsStr(C.Expected)) {
        EXPECT_EQ(VarToStr(R), C.Expected.AsString());
      } else {
        ASSERT_FALSE(R.IsNull());
        EXPECT_NEAR(R.AsDouble(), C.Expected.AsDouble(), 1e-3);
      }
    }
  }
}

TEST(PivotCalculators, NamesCodesAndTheCustomFunction) {
  EXPECT_EQ(SumFunctionDisplayName(svtStDevEh), QStringLiteral("Несмещенное отклонение"));
  EXPECT_EQ(SumFunctionDisplayName(svtStDevpEh), QStringLiteral("Смещенное отклонение"));
  EXPECT_EQ(SumFunctionDisplayName(svtVarEh), QStringLiteral("Несмещенная дисперсия"));
  EXPECT_EQ(SumFunctionDisplayName(svtVarpEh), QStringLiteral("Смещенная дисперсия"));
  EXPECT_EQ(SumFunctionDisplayName(svtSumEh), QStringLiteral("Сумма"));
  EXPECT_EQ(SumFunctionCode(svtAvgEh), QStringLiteral("Avarge"));
  EXPECT_EQ(SumFunctionCode(svtCountDistinctEh), QStringLiteral("Count Distinct"));
  EXPECT_FALSE(CreatePivotAggregateCalculator(svtCustomEh));

  TPivotDataSourceEh DS(nullptr);
  TPivotFieldValueInfoEh* V = DS.ValueFieldDefs()->Add();
  V->SetPivotFieldName("amount");
  V->SetSumFunction(svtMaxEh);
  try {
    V->SetSumFunction(svtCustomEh);
    FAIL() << "the custom function was taken";
  } catch (const Exception& E) {
    EXPECT_TRUE(E.Message().contains(QStringLiteral("Пользовательская"))) << E.Message().toStdString();
    EXPECT_TRUE(E.Message().contains(QStringLiteral("amount")));
  }
  EXPECT_EQ(V->SumFunction(), svtMaxEh);
}

// A data set with a number, a text and a date field.
class PivotFields : public ::testing::Test {
 protected:
  void SetUp() override {
    Data = new TMemTableEh(&Owner);
    Data->FieldDefs()->Add("qty", ftInteger);
    Data->FieldDefs()->Add("name", ftWideString, 20);
    Data->FieldDefs()->Add("day", ftDate);
    Data->CreateDataSet();
    Data->FieldByName("day")->SetDisplayLabel("Дата");
    DS = new TPivotDataSourceEh(&Owner);
    DS->SetName("Pivot");
    DS->SetDataSet(Data);
  }
  void Append(const Variant& Qty, const Variant& Name, const Variant& Day) {
    Data->Append();
    Data->FieldByName("qty")->SetValue(Qty);
    Data->FieldByName("name")->SetValue(Name);
    Data->FieldByName("day")->SetValue(Day);
    Data->Post();
  }
  TComponent Owner{nullptr};
  TMemTableEh* Data = nullptr;
  TPivotDataSourceEh* DS = nullptr;
};

TEST_F(PivotFields, AddAllPivotFieldsDefaultFunctionsAndSlices) {
  DS->PivotFields()->AddAllPivotFields(true);
  TPivotFieldsEh* F = DS->PivotFields();
  ASSERT_EQ(F->Count(), 6);
  const QStringList Names{"qty", "name", "day", "day.Year", "day.Month", "day.Day"};
  const QStringList Formats{"", "", "", "YYYY", "YYYY/MM", "YYYY/MM/DD"};
  for (int I = 0; I < 6; ++I) {
    EXPECT_EQ(F->PivotField(I)->FieldName(), Names[I]);
    EXPECT_EQ(F->PivotField(I)->DisplayFormat(), Formats[I]);
  }
  EXPECT_EQ(F->PivotField(3)->DisplayName(), QStringLiteral("Дата.Год"));
  EXPECT_EQ(F->PivotField(3)->SourceFieldName(), QStringLiteral("day"));
  EXPECT_EQ(F->FindFieldByName("DAY.month"), F->PivotField(4));

  TPivotFieldEh* Qty = F->PivotField(0);
  EXPECT_EQ(Qty->SumFunction(), svtSumEh);
  EXPECT_EQ(F->PivotField(1)->SumFunction(), svtCountEh);
  Qty->SetSumFunction(svtCountEh);
  EXPECT_TRUE(Qty->SumFunctionStored());
  EXPECT_EQ(Qty->SumFunction(), svtCountEh);

  // Adding again without deleting keeps the fields; rebuilding replaces them.
  F->AddAllPivotFields(false);
  EXPECT_EQ(F->Count(), 12);
  F->RebuildPivotFields();
  EXPECT_EQ(F->Count(), 6);

  TPivotFieldEh Free(nullptr);
  EXPECT_THROW(Free.GetDataFieldType(), Exception);
}

TEST_F(PivotFields, DateSlicesAndTheirTexts) {
  TPivotFieldEh* P = DS->PivotFields()->Add();
  P->SetFieldName("day.Week");
  P->SetSourceFieldName("day");
  P->SetSliceLevel(dtslWeekEh);
  P->SetDisplayFormat(SliceLevelDisplayFormat(dtslWeekEh));
  Append(1, "a", Variant(EncodeDate(2024, 1, 3)));
  Data->First();
  const Variant Week = P->GetValueForSource(Data, Data->FieldByName("day"));
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd", Week.AsDateTime()), QStringLiteral("2024-01-01"));
  // "/" is the date separator of the user's settings.
  EXPECT_EQ(P->ValueAsDispayText(Week), FormatDateTime("yyyy/", Week.AsDateTime()) + "01");

  struct {
    TFieldDateTimeSliceLevelEh Level;
    const char* Expected;
  } Cases[] = {{dtslYearEh, "2024-01-01 00:00:00"},   {dtslQuarterEh, "2024-04-01 00:00:00"},
               {dtslMonthEh, "2024-05-01 00:00:00"},  {dtslDayEh, "2024-05-17 00:00:00"},
               {dtslHourEh, "2024-05-17 13:00:00"},   {dtslMinEh, "2024-05-17 13:45:00"},
               {dtslSecEh, "2024-05-17 13:45:31"}};
  const Variant When(EncodeDateTime(2024, 5, 17, 13, 45, 31, 250));
  for (const auto& C : Cases) {
    SCOPED_TRACE(SliceLevelCode(C.Level).toStdString());
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", SliceDateTimeValue(When, C.Level).AsDateTime()),
              QString::fromLatin1(C.Expected));
  }
  EXPECT_TRUE(SliceDateTimeValue(Null(), dtslYearEh).IsNull());
  EXPECT_EQ(P->ValueAsDispayText(Null()), QString());
  EXPECT_EQ(P->StringToDataValue(QString()).IsNull(), true);
  EXPECT_EQ(P->SysStringToDataValue("2024-02-03").AsDateTime(), EncodeDate(2024, 2, 3));
}

TEST_F(PivotFields, KeyValueStatesSurviveReloads) {
  DS->PivotFields()->AddAllPivotFields(true);
  for (const char* N : {"b", "a", "c", "a"}) Append(1, String(N), Null());
  Append(2, Null(), Null());
  DS->CreateAndFillSourceTable();
  TPivotFieldEh* Name = DS->PivotFields()->FindFieldByName("name");
  TPivotKeyValueStatesEh* S = Name->KeyValueStates();
  ASSERT_EQ(S->Count(), 4);  // Null, a, b, c
  EXPECT_TRUE(S->Items(0)->KeyValue().IsNull());
  EXPECT_EQ(S->GetItemByKeyValue(String("b")), S->Items(2));
  EXPECT_EQ(S->GetItemByKeyValue(String("zz")), nullptr);
  EXPECT_FALSE(S->HaveHiddenKeys());
  S->Items(2)->SetVisible(false);
  S->Items(1)->SetExpanded(false);
  EXPECT_TRUE(S->HaveHiddenKeys());

  // "a" goes, "d" comes: "b" stays hidden, "a"'s collapsed state is gone with it.
  Data->First();
  while (!Data->Eof()) {
    if (Data->FieldByName("name")->AsString() == "a") Data->Delete();
    else Data->Next();
  }
  Append(3, "d", Null());
  DS->CreateAndFillSourceTable();
  ASSERT_EQ(S->Count(), 4);  // Null, b, c, d
  EXPECT_EQ(S->Items(1)->KeyValue().AsString(), QStringLiteral("b"));
  EXPECT_FALSE(S->Items(1)->Visible());
  EXPECT_TRUE(S->Items(3)->Visible());
  EXPECT_TRUE(S->Items(3)->Expanded());
  EXPECT_TRUE(S->HaveHiddenKeys());
  S->Items(1)->SetVisible(true);
  EXPECT_FALSE(S->HaveHiddenKeys());

  // One value only: one state; mixed kinds that do not order raise.
  TPivotFieldEh* Qty = DS->PivotFields()->FindFieldByName("qty");
  Data->First();
  while (!Data->Eof()) Data->Delete();
  Append(7, "x", Null());
  Append(7, "y", Null());
  DS->CreateAndFillSourceTable();
  EXPECT_EQ(Qty->KeyValueStates()->Count(), 1);
  // Keys of other kinds order apart: a text is no number and finds no number's state.
  TPivotKeyValueStatesEh Mixed(Qty, TPivotKeyValueStateEh::StaticClass());
  Mixed.Add(Variant(1));
  EXPECT_EQ(Mixed.GetItemByKeyValue(String("abc")), nullptr);
  EXPECT_EQ(Mixed.GetItemByKeyValue(String("1")), nullptr);
  EXPECT_EQ(Mixed.GetItemByKeyValue(1.0), Mixed.Items(0));
}

// A field on no axis gets its states at their first use, not at the load: they must still be those of the
// latest load, also when a second load or a change of the pivot fields comes before that use.
TEST_F(PivotFields, StatesOfFieldsOnNoAxisAreThoseOfTheLatestLoad) {
  DS->PivotFields()->AddAllPivotFields(true);
  TPivotFieldEh* Name = DS->PivotFields()->FindFieldByName("name");
  auto Keys = [&] {
    String T;
    TPivotKeyValueStatesEh* S = Name->KeyValueStates();
    for (Integer I = 0; I < S->Count(); ++I) T += VarToStr(S->Items(I)->KeyValue()) + u'|';
    return T;
  };
  auto Replace = [&](std::initializer_list<const char*> Names) {
    Data->First();
    while (!Data->Eof()) Data->Delete();
    for (const char* N : Names) Append(1, N ? Variant(String::fromUtf8(N)) : Null(), Null());
  };
  Replace({"Петров А.В.", "иванов", nullptr, "Петров А.В."});
  DS->CreateAndFillSourceTable();
  Replace({"Сидоров", "иванов"});
  DS->CreateAndFillSourceTable();
  EXPECT_EQ(Keys(), QStringLiteral("иванов|Сидоров|"));

  // Read, they are merged with the next load's values as before: a hidden value stays hidden.
  Name->KeyValueStates()->Items(0)->SetVisible(false);
  Replace({"иванов", "Яковлев"});
  DS->CreateAndFillSourceTable();
  EXPECT_EQ(Keys(), QStringLiteral("иванов|Яковлев|"));
  EXPECT_FALSE(Name->KeyValueStates()->Items(0)->Visible());
  // A hidden value gone in one load comes back visible in the next, though nobody looked in between.
  Replace({"Яковлев"});
  DS->CreateAndFillSourceTable();
  Replace({"иванов", "Яковлев"});
  DS->CreateAndFillSourceTable();
  EXPECT_EQ(Keys(), QStringLiteral("иванов|Яковлев|"));
  EXPECT_TRUE(Name->KeyValueStates()->Items(0)->Visible());

  // Not read before a new pivot field clears the loaded records: read from those records first.
  Replace({"Орлов", nullptr});
  DS->CreateAndFillSourceTable();
  DS->PivotFields()->Add()->SetFieldName("extra");
  EXPECT_EQ(Keys(), QStringLiteral("|Орлов|"));
  DS->PivotFields()->Delete(DS->PivotFields()->Count() - 1);
}

// A date sliced by year: Null keeps no year of its own and the day 0 of the calendar (30.12.1899, stored as
// 0.0, the bits of Null's empty value) keeps 1899, whichever of them comes first in the memory table.
TEST_F(PivotFields, NullAndTheCalendarsDayZeroKeepTheirOwnSlices) {
  const Variant Zero(EncodeDate(1899, 12, 30));
  ASSERT_EQ(Zero.AsDouble(), 0.0);
  for (const bool NullFirst : {true, false}) {
    SCOPED_TRACE(NullFirst ? "Null first" : "30.12.1899 first");
    Data->First();
    while (!Data->Eof()) Data->Delete();
    for (const Variant& Day : NullFirst ? std::vector<Variant>{Null(), Zero, Null(), Variant(EncodeDate(2024, 5, 17))}
                                        : std::vector<Variant>{Zero, Null(), Variant(EncodeDate(2024, 5, 17)), Zero})
      Append(1, "a", Day);
    DS->PivotFields()->AddAllPivotFields(true);
    DS->PivotDataStructBeginUpdate();
    DS->RowFields()->Clear();
    DS->RowFields()->Add("day.Year");
    DS->ValueFieldDefs()->Clear();
    DS->ValueFieldDefs()->Add()->SetPivotFieldName("qty");
    DS->PivotDataStructEndUpdate();
    DS->LoadAndBuildPivotData();
    String Lines;
    TRecordsListEh* Rows = DS->RowsTable()->MemTableData()->RecordsList();
    for (Integer I = 0; I < Rows->Count(); ++I) {
      const Variant& K = std::as_const(*Rows->Rec(I)).Data()[0];
      Lines += K.IsEmpty() ? String("~") : K.IsNull() ? String("<null>") : FormatDateTime("yyyy-mm-dd", K.AsDateTime());
      Lines += u' ';
    }
    EXPECT_EQ(Lines, "<null> 1899-01-01 2024-01-01 ~ ") << Lines.toStdString();
    TRecordsListEh* RL = DS->ResultAggrTable()->MemTableData()->RecordsList();
    String Sums;
    for (Integer I = 0; I < RL->Count(); ++I) Sums += VarToStr(std::as_const(*RL->Rec(I)).Data()[2]) + u' ';
    // Per row line its cell and row total, then the column line's record and the grand total.
    EXPECT_EQ(Sums, NullFirst ? "2 2 1 1 1 1  4 " : "1 1 2 2 1 1  4 ") << Sums.toStdString();
  }
}

// The data set goes away before the pivot: the pivot forgets it, a load says so as it does for a pivot that never
// had one, and the data set it uses now stays when one it used before goes. Both ways a data set hears of the
// pivot: a sibling under the same owner, and one of another owner (each registered with the other).
TEST_F(PivotFields, ADataSetFreedBeforeThePivotIsForgotten) {
  TComponent Elsewhere(nullptr);
  for (TComponent* DataOwner : {&Owner, &Elsewhere}) {
    SCOPED_TRACE(DataOwner == &Owner ? "sibling" : "another owner");
    auto MakeData = [&](int Rows) {
      auto* T = new TMemTableEh(DataOwner);
      T->FieldDefs()->Add("qty", ftInteger);
      T->FieldDefs()->Add("name", ftWideString, 20);
      T->FieldDefs()->Add("day", ftDate);
      T->CreateDataSet();
      for (int I = 0; I < Rows; ++I) {
        T->Append();
        T->FieldByName("qty")->SetAsInteger(I + 1);
        T->Post();
      }
      return T;
    };
    TMemTableEh* Gone = MakeData(2);
    DS->SetDataSet(Gone);
    DS->PivotFields()->AddAllPivotFields(true);
    DS->LoadAndBuildPivotData();
    delete Gone;
    EXPECT_EQ(DS->DataSet(), nullptr);
    try {
      DS->LoadAndBuildPivotData();
      ADD_FAILURE() << "a load without a data set";
    } catch (const Exception& E) {
      EXPECT_EQ(E.Message(), QStringLiteral("Pivot.DataSet is not assigned"));
    }

    // Replaced, then the old one freed: the new one stays and loads.
    TMemTableEh* Old = MakeData(2);
    TMemTableEh* New = MakeData(3);
    DS->SetDataSet(Old);
    DS->SetDataSet(New);
    delete Old;
    EXPECT_EQ(DS->DataSet(), New);
    DS->LoadAndBuildPivotData();
    EXPECT_EQ(DS->SourceTable()->RecordCount(), 3);
    delete New;
    EXPECT_EQ(DS->DataSet(), nullptr);
  }
}

// A field filtered to some of its values and then taken off the axes loses its filter: the next builds count
// all its records, also when it comes back on an axis.
TEST_F(PivotFields, AFieldTakenOffTheAxesLosesItsFilter) {
  for (const char* N : {"a", "b", "c", "a"}) Append(1, String(N), Null());
  Append(1, Null(), Null());
  DS->PivotFields()->AddAllPivotFields(true);
  DS->PivotDataStructBeginUpdate();
  DS->RowFields()->Add("name");
  DS->ValueFieldDefs()->Add()->SetPivotFieldName("qty");
  DS->PivotDataStructEndUpdate();
  DS->LoadAndBuildPivotData();
  TPivotFieldEh* Name = DS->PivotFields()->FindFieldByName("name");
  TPivotKeyValueStatesEh* S = Name->KeyValueStates();
  for (Integer I = 0; I < S->Count(); ++I) S->Items(I)->SetVisible(VarToStr(S->Items(I)->KeyValue()) == "a");
  DS->SetDataFilter();
  auto GrandTotal = [&] {
    TRecordsListEh* RL = DS->ResultAggrTable()->MemTableData()->RecordsList();
    const Integer Qty = DS->ResultAggrTable()->MemTableData()->DataStruct()->FieldIndex("qty-Sum");
    return RL->Count() && Qty >= 0 ? VarToStr(std::as_const(*RL->Rec(RL->Count() - 1)).Data()[size_t(Qty)])
                                   : String("?");
  };
  EXPECT_EQ(GrandTotal(), "2");

  DS->RowFields()->Clear();
  EXPECT_FALSE(S->HaveHiddenKeys());
  EXPECT_EQ(Name->GetFilterExpressionAsStr(), QString());
  DS->BuildPivotData();
  EXPECT_EQ(GrandTotal(), "5");
  // Back on an axis: every value has its line again.
  DS->ColumnFields()->Add("name");
  DS->BuildPivotData();
  EXPECT_EQ(DS->ColsTable()->RecordCount(), 4 + 1);
  EXPECT_EQ(GrandTotal(), "5");
}

// Sums of a numeric column (currency values) are exact, skip Nulls, are Null for a group of Nulls only, and
// raise the variants' overflow past the currency range, as the sum calculator does.
TEST(PivotCurrencySums, ExactWithNullsAndOverflow) {
  struct Case {
    const char* Name;
    std::vector<std::pair<const char*, Variant>> Rows;
    const char* Expected;  // per row key: sum/count; the column line's, then the grand total
  };
  const Variant N = Null();
  auto C = [](Int64 Raw) { return Variant(Currency::FromRaw(Raw)); };
  const Int64 Max = std::numeric_limits<Int64>::max();
  const std::vector<Case> Cases{
      {"Nulls skipped, a group of Nulls",
       {{"Петров", C(15000)}, {"иванов", N}, {"Петров", N}, {"Петров", C(22500)}, {"иванов", N}, {"Орлов", C(10)}},
       "иванов=/ Орлов=0,001/1 Петров=3,75/2 ~=/ ~=3,751/3 "},
      {"negative amounts and the range's edge",
       {{"a", C(Max - 5)}, {"a", C(-10)}, {"a", C(5)}, {"b", C(-20000)}},
       "a=922337203685477,5797/3 b=-2/1 ~=/ ~=922337203685475,5797/4 "},
      {"past the range", {{"a", C(Max - 5)}, {"a", C(6)}}, "overflow"},
  };
  // The typed sums alone, then checked against the calculator as every test run checks them.
  const bool WasVerifying = Verifying();
  auto Restore = ScopeGuard([WasVerifying] { SetVerifying(WasVerifying); });
  for (const bool Verify : {false, true}) {
    for (const Case& K : Cases) {
      SCOPED_TRACE(std::string(K.Name) + (Verify ? ", verifying" : ""));
      SetVerifying(Verify);
      TComponent Owner{nullptr};
      auto* Data = new TMemTableEh(&Owner);
      Data->FieldDefs()->Add("name", ftWideString, 20);
      Data->FieldDefs()->Add("amount", ftBCD, 4);
      Data->CreateDataSet();
      for (const auto& [Name, Amount] : K.Rows) {
        Data->Append();
        Data->FieldByName("name")->SetValue(String::fromUtf8(Name));
        Data->FieldByName("amount")->SetValue(Amount);
        Data->Post();
      }
      auto* DS = new TPivotDataSourceEh(&Owner);
      DS->SetDataSet(Data);
      DS->PivotFields()->AddAllPivotFields(true);
      DS->PivotDataStructBeginUpdate();
      DS->RowFields()->Add("name");
      for (TPivotValueTypeEh F : {svtSumEh, svtCountEh}) {
        TPivotFieldValueInfoEh* V = DS->ValueFieldDefs()->Add();
        V->SetPivotFieldName("amount");
        V->SetSumFunction(F);
      }
      DS->PivotDataStructEndUpdate();
      String Lines;
      try {
        DS->LoadAndBuildPivotData();
        TRecordsListEh* RL = DS->ResultAggrTable()->MemTableData()->RecordsList();
        // Per row key its line; the column lines' records follow, the last holding the grand totals.
        for (Integer I = 0; I < RL->Count(); ++I) {
          const TRecValuesEh& D = std::as_const(*RL->Rec(I)).Data();
          if (D[1].IsEmpty() && !(I == RL->Count() - 1)) continue;
          ASSERT_TRUE(D[2].IsNull() || D[2].VarType() == varCurrency) << VarToStr(D[2]).toStdString();
          Lines += (D[0].IsEmpty() ? QStringLiteral("~") : VarToStr(D[0])) + u'=' + VarToStr(D[2]) + u'/' +
                   VarToStr(D[3]) + u' ';
        }
      } catch (const EVariantOverflowError&) {
        Lines = QStringLiteral("overflow");
      }
      EXPECT_EQ(Lines, QString::fromUtf8(K.Expected)) << Lines.toStdString();
    }
  }
}

TEST_F(PivotFields, FilterTextsFromStatesAndTicks) {
  DS->PivotFields()->AddAllPivotFields(true);
  for (const char* N : {"a", "b", "O'Brien"}) Append(1, String(N), Null());
  Append(1, Null(), Null());
  DS->RowFields()->Add("name");
  DS->LoadAndBuildPivotData();
  TPivotFieldEh* Name = DS->PivotFields()->FindFieldByName("name");
  TPivotKeyValueStatesEh* S = Name->KeyValueStates();
  EXPECT_EQ(Name->GetFilterExpressionAsStr(), QString());
  auto State = [&](const Variant& Key) { return S->GetItemByKeyValue(Key); };
  auto Only = [&](std::initializer_list<Variant> Visible) {
    for (int I = 0; I < S->Count(); ++I) S->Items(I)->SetVisible(false);
    for (const Variant& K : Visible) State(K)->SetVisible(true);
  };
  Only({String("b"), String("a")});
  EXPECT_EQ(Name->GetFilterExpressionAsStr(), QStringLiteral("[name]in ('a','b')"));
  Only({Null()});
  EXPECT_EQ(Name->GetFilterExpressionAsStr(), QStringLiteral("[name]  = Null"));
  Only({String("O'Brien")});
  EXPECT_EQ(Name->GetFilterExpressionAsStr(), QStringLiteral("[name] = 'O''Brien'"));
  Only({Null(), String("b")});
  EXPECT_EQ(Name->GetFilterExpressionAsStr(), QStringLiteral("[name] = 'b' OR [name] = Null "));
  DS->SetDataFilter();
  EXPECT_EQ(DS->BaseTable()->RecordCount(), 2);
  // Every value hidden: no record passes (not all of them).
  Only({});
  DS->SetDataFilter();
  EXPECT_EQ(DS->BaseTable()->RecordCount(), 0);
  EXPECT_EQ(DS->RowsTable()->RecordCount(), 0);

  // Ticks in the filter list: items are texts sorted by text; states pair with them by equal text.
  TStringList Items;
  Name->FillFilterValues(&Items);
  ASSERT_EQ(Items.Count(), 4);
  EXPECT_EQ(Items.Strings(0), QString());
  EXPECT_EQ(Items.Strings(1), QStringLiteral("O'Brien"));
  std::vector<bool> Checks(4, false);
  Checks[size_t(Items.IndexOf("a"))] = true;
  Name->UpdateFilterFromValuesCheckingState(&Items, Checks);
  EXPECT_EQ(Name->ExpressionStr(), QStringLiteral("='a'"));
  EXPECT_EQ(Name->Expression.Operator1, foEqual);
  EXPECT_TRUE(State(String("a"))->Visible());
  EXPECT_FALSE(State(String("b"))->Visible());
  EXPECT_FALSE(State(Null())->Visible());
  std::vector<bool> Back(4, false);
  Name->UpdateValuesCheckingStateFromFilter(&Items, Back);
  EXPECT_EQ(Back, Checks);
  // Nothing ticked: every value shows again.
  Name->UpdateFilterFromValuesCheckingState(&Items, std::vector<bool>(4, false));
  EXPECT_FALSE(S->HaveHiddenKeys());
}

TEST_F(PivotFields, ValueFieldsCollection) {
  DS->PivotFields()->AddAllPivotFields(true);
  TValueFieldsCollectionEh* V = DS->ValueFieldDefs();
  int Changes = 0;
  struct Counter : IPivotDataSourceNotificationEh {
    int* N;
    explicit Counter(int* AN) : N(AN) {}
    HResult QueryInterface(const TGUID&, void**) override { return E_NOINTERFACE; }
    Integer _AddRef() override { return -1; }
    Integer _Release() override { return -1; }
    bool BuildDataProgress(TPivotDataSourceEh*, Cardinal, Integer) override { return false; }
    void PivotStructureChanged(TPivotDataSourceEh*) override {}
    void PivotDefinitionChanged(TPivotDataSourceEh*) override { ++*N; }
    void PivotDataChanged(TPivotDataSourceEh*) override {}
    void PivotDataBuildStarted(TPivotDataSourceEh*) override {}
    void PivotDataBuildAborted(TPivotDataSourceEh*) override {}
    void PivotDataBuildFinished(TPivotDataSourceEh*) override {}
  } Consumer(&Changes);
  DS->RegisterChanges(&Consumer);
  DS->RegisterChanges(&Consumer);
  TPivotFieldEh* Qty = DS->PivotFields()->FindFieldByName("qty");
  TPivotFieldEh* Name = DS->PivotFields()->FindFieldByName("name");
  V->AddForPivotField(Qty, 0);
  V->AddForPivotField(Name, 0);
  EXPECT_EQ(V->Items(0)->PivotField(), Name);
  EXPECT_EQ(V->Items(0)->SumFunction(), svtCountEh);
  EXPECT_EQ(V->Items(1)->DisplayDescription(), QStringLiteral("qty (Сумма)"));
  EXPECT_EQ(V->IndexByPivotFieldName("qty"), 1);
  EXPECT_EQ(V->IndexByPivotFieldName("QTY"), -1);
  EXPECT_EQ(V->DataLines(), 2);
  V->Move(0, 1);
  EXPECT_EQ(V->DataLines(), 1);  // the second counts
  EXPECT_GT(Changes, 0);
  const int Before = Changes;
  DS->PivotDataStructBeginUpdate();
  V->Items(0)->SetSumFunction(svtMaxEh);
  DS->RowFields()->Add("name");
  EXPECT_EQ(Changes, Before);
  DS->PivotDataStructEndUpdate();
  EXPECT_EQ(Changes, Before + 1);
  DS->UnRegisterChanges(&Consumer);
  // A field's structure change resolves the names again: a deleted field leaves no stale pointer.
  delete Name;
  EXPECT_EQ(DS->RowFields()->Objects(0), nullptr);
}

// A memory table's rows are copied from its stored records; any other data set's through its cursor. Both must
// give the rows the cursor shows: in the view's order, without the filtered-out ones, with the edited values
// (an edit still open is posted first), Nulls and date slices as they are.
TEST(PivotSourceCopy, MemoryTableRowsAreTheRowsItsCursorShows) {
  TComponent Owner(nullptr);
  auto* Mem = new TMemTableEh(&Owner);
  Mem->FieldDefs()->Add("name", ftWideString, 20);
  Mem->FieldDefs()->Add("day", ftDateTime);
  Mem->FieldDefs()->Add("amount", ftFloat);
  Mem->CreateDataSet();
  const Variant N = Null();
  const std::vector<std::vector<Variant>> Rows{
      {String("Ёлка"), Variant(EncodeDateTime(2023, 12, 31, 23, 59, 0, 0)), 2.5},
      {N, Variant(EncodeDate(2024, 2, 29)), 10.0},
      {String("ёлка"), N, -1.25},
      {String("Щука"), Variant(EncodeDate(2024, 7, 1)), N},
      {String("ЩУКА"), Variant(EncodeDate(2022, 1, 1)), 7.0},
      {String("Ящик"), Variant(EncodeDate(2024, 10, 5)), 0.5}};
  for (const auto& R : Rows) {
    Mem->Append();
    for (Integer I = 0; I < 3; ++I) Mem->Fields()->Fields(I)->SetValue(R[size_t(I)]);
    Mem->Post();
  }
  Mem->SetCachedUpdates(true);
  Mem->SetRecNo(6);
  Mem->Edit();
  Mem->FieldByName("name")->SetAsString(QStringLiteral("Ёрш"));
  Mem->Post();
  Mem->SetSortOrder("amount DESC");
  Mem->SetFilter("amount <> 7");
  Mem->SetFiltered(true);
  Mem->SetRecNo(2);
  Mem->Edit();
  Mem->FieldByName("day")->Clear();

  auto Load = [&](TDataSet* Data) {
    auto* DS = new TPivotDataSourceEh(&Owner);
    DS->SetDataSet(Data);
    DS->SetDefaultDateTimeSliceLevels({dtslYearEh, dtslQuarterEh});
    DS->PivotFields()->AddAllPivotFields(true);
    DS->CreateAndFillSourceTable();
    return DS;
  };
  TPivotDataSourceEh* FromMem = Load(Mem);
  EXPECT_EQ(Mem->State(), dsBrowse);
  EXPECT_EQ(Mem->RecNo(), 1);

  // The same rows read through the memory table's cursor, in a data set of another kind.
  auto* Other = new TTestDataSet(&Owner);
  Other->FieldDefs()->Add("name", ftWideString, 20);
  Other->FieldDefs()->Add("day", ftDateTime);
  Other->FieldDefs()->Add("amount", ftFloat);
  for (Mem->First(); !Mem->Eof(); Mem->Next())
    Other->Rows.push_back({Mem->Fields()->Fields(0)->Value(), Mem->Fields()->Fields(1)->Value(),
                           Mem->Fields()->Fields(2)->Value()});
  Other->Open();
  ASSERT_EQ(Other->Rows.size(), 5u);
  // The edit left open is in, and so is the posted one.
  EXPECT_EQ(std::count_if(Other->Rows.begin(), Other->Rows.end(), [](auto& R) { return R[1].IsNull(); }), 2);
  EXPECT_EQ(std::count_if(Other->Rows.begin(), Other->Rows.end(),
                          [](auto& R) { return VarToStr(R[0]) == QStringLiteral("Ёрш"); }),
            1);
  TPivotDataSourceEh* FromOther = Load(Other);

  TRecordsListEh* A = FromMem->SourceTable()->MemTableData()->RecordsList();
  TRecordsListEh* B = FromOther->SourceTable()->MemTableData()->RecordsList();
  ASSERT_EQ(A->Count(), 5);
  ASSERT_EQ(B->Count(), 5);
  for (Integer R = 0; R < 5; ++R) {
    const TRecValuesEh& X = std::as_const(*A->Rec(R)).Data();
    const TRecValuesEh& Y = std::as_const(*B->Rec(R)).Data();
    ASSERT_EQ(X.size(), 5u);  // name, day, day.Year, day.Quarter, amount
    ASSERT_EQ(Y.size(), 5u);
    for (size_t I = 0; I < X.size(); ++I) {
      SCOPED_TRACE(std::to_string(R) + "/" + std::to_string(I));
      EXPECT_EQ(X[I].VarType(), Y[I].VarType());
      EXPECT_TRUE(VarSameValue(X[I], Y[I])) << VarToStr(X[I]).toStdString() << " / " << VarToStr(Y[I]).toStdString();
    }
  }
}

// A pivot over a Variant field of mixed kinds: numbers of one value are one line whatever their type (1, 1.0,
// Currency 1), a text is never a number ("1" has a line of its own), Null comes first and a text that is no
// number takes its place without an error. The build runs with its hashed value ids checked against a sorted
// comparison of the values, and the field's key states pair with the lines.
TEST(PivotMixedKeys, NumbersOfOneValueAreOneLineAndTextsLinesOfTheirOwn) {
  const bool Was = Verifying();
  SetVerifying(true);
  auto Back = ScopeGuard([Was] { SetVerifying(Was); });
  TComponent Owner(nullptr);
  auto* Data = new TMemTableEh(&Owner);
  Data->FieldDefs()->Add("key", ftVariant);
  Data->FieldDefs()->Add("qty", ftInteger);
  Data->CreateDataSet();
  const TDateTime Day = EncodeDate(2024, 5, 1);
  const std::vector<Variant> Keys{Variant(1), Variant(String("1")), Variant(1.0), Null(), Variant(String("abc")),
                                  Variant(Day), Variant(Currency(1)), Variant(String("abc")), Null(), Variant(2),
                                  Variant(Day), Variant(String("1"))};
  // Each row's quantity a bit of its own: a sum names the rows of its line.
  for (size_t R = 0; R < Keys.size(); ++R) {
    Data->Append();
    Data->FieldByName("key")->SetValue(Keys[R]);
    Data->FieldByName("qty")->SetAsInteger(1 << R);
    Data->Post();
  }
  auto* DS = new TPivotDataSourceEh(&Owner);
  DS->SetDataSet(Data);
  DS->PivotFields()->AddAllPivotFields(true);
  DS->RowFields()->Add("key");
  TPivotFieldValueInfoEh* V = DS->ValueFieldDefs()->Add();
  V->SetPivotFieldName("qty");
  V->SetSumFunction(svtSumEh);
  ASSERT_NO_THROW(DS->LoadAndBuildPivotData());
  auto Text = [](const Variant& K) {
    if (K.IsEmpty()) return String("~");
    if (K.IsNull()) return String("<null>");
    if (K.VarType() == varDate) return FormatDateTime("yyyy-mm-dd", K.AsDateTime());
    return VarIsStr(K) ? "'" + K.AsString() + "'" : VarToStr(K);
  };
  String Lines;
  TRecordsListEh* RL = DS->ResultAggrTable()->MemTableData()->RecordsList();
  const Integer Key = DS->ResultAggrTable()->MemTableData()->DataStruct()->FieldIndex("key");
  // The row key, the column placeholder, then the sum.
  const Integer Qty = 2;
  ASSERT_EQ(Key, 0);
  for (Integer I = 0; I < RL->Count(); ++I) {
    const TRecValuesEh& D = std::as_const(*RL->Rec(I)).Data();
    Lines += Text(D[size_t(Key)]) + "=" + VarToStr(D[size_t(Qty)]) + " ";
  }
  // Per row key its cell and its row total, then the column lines' records (the grand total last).
  EXPECT_EQ(Lines,
            "<null>=264 <null>=264 1=69 1=69 2=512 2=512 2024-05-01=1056 2024-05-01=1056 '1'=2050 '1'=2050 "
            "'abc'=144 'abc'=144 ~= ~=4095 ")
      << Lines.toStdString();
  TPivotKeyValueStatesEh* S = DS->PivotFields()->FindFieldByName("key")->KeyValueStates();
  ASSERT_EQ(S->Count(), 6);
  EXPECT_EQ(S->GetItemByKeyValue(Variant(Currency(1))), S->Items(1));
  EXPECT_EQ(S->GetItemByKeyValue(Variant(String("1"))), S->Items(4));
  EXPECT_EQ(S->GetItemByKeyValue(Variant(String("abc"))), S->Items(5));
}

}  // namespace

namespace {
// A copied pivot field is the same field: its source, slice and function, and the program's handler that fetches
// its values.
TEST_F(PivotFields, ACopiedFieldTakesItsSettingsAndItsFetchHandler) {
  TPivotFieldEh* P = DS->PivotFields()->Add();
  P->SetFieldName("day.Month");
  P->SetSourceFieldName("day");
  P->SetSliceLevel(dtslMonthEh);
  P->SetSumFunction(svtMaxEh);
  int Fetched = 0;
  P->OnFetchValue = [&](TPivotDataSourceEh*, TPivotFieldEh* Field, Variant& Value, bool& Processed) {
    ++Fetched;
    Value = Field->FieldName();
    Processed = true;
  };
  TPivotFieldEh* C = DS->PivotFields()->Add();
  C->Assign(P);
  EXPECT_EQ(C->SourceFieldName(), "day");
  EXPECT_EQ(C->SliceLevel(), dtslMonthEh);
  EXPECT_EQ(C->SumFunction(), svtMaxEh);
  ASSERT_TRUE(bool(C->OnFetchValue));
  Variant V;
  bool Processed = false;
  C->OnFetchValue(DS, C, V, Processed);
  EXPECT_EQ(Fetched, 1);
  EXPECT_TRUE(Processed);
  EXPECT_EQ(VarToStr(V), "day.Month");
}
}  // namespace
