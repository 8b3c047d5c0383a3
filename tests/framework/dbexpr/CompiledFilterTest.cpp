// Filter texts compiled once: a text that reduces to tests of stored values runs on the record store's columns
// and must accept exactly the records the expression tree accepts; the ADO client cursor's LIKE rules.
#include <gtest/gtest.h>

#include "framework/db/DBFilterExpr.h"
#include "framework/db/DBRecordStore.h"

namespace {

// The in-memory store with a handler switch: a handler that accepts everything makes the store read every
// record through the tree, so the two ways can be compared on the same rows.
class TFilterStore : public TCustomClientDataSetStore {
 public:
  using TCustomClientDataSetStore::TCustomClientDataSetStore;
  using TDataSet::FilterExpr;
  // Read when CreateFilterExpr builds a filter, so the tests set it before they call SetFilter.
  TFilterTextRules Rules;
  std::unique_ptr<TRecordFilter> CreateFilterExpr(const String& Text, TFilterOptions Options) override {
    return CreateExprFilter(this, Text, Options, Rules);
  }
  // Walks the records that pass the current filter and joins their ids in record order. The
  // argument picks the way by setting or clearing the record handler, which leaves its bool as it
  // came in. That handler stays in place until the next call, so each call has to set it again.
  std::string Ids(bool ThroughTree) {
    SetOnFilterRecord(ThroughTree ? TFilterRecordEvent([](TDataSet*, bool&) {}) : TFilterRecordEvent());
    std::string R;
    for (First(); !Eof(); Next()) R += (R.empty() ? "" : ",") + std::to_string(FieldByName("id")->AsInteger());
    return R;
  }
};

class CompiledFilter : public ::testing::Test {
 protected:
  void SetUp() override {
    DS.FieldDefs()->Add("id", ftInteger);
    DS.FieldDefs()->Add("s_caption", ftWideString, 40);
    DS.FieldDefs()->Add("amount", ftFloat);
    DS.FieldDefs()->Add("price", ftBCD, 2);
    DS.FieldDefs()->Add("d", ftDate);
    DS.CreateDataSet();
    // Rows that probe the LIKE rules: id 6 holds a real underscore, id 7 a real percent sign, ids
    // 8 and 9 differ in ё against е as well as in case. Id 10 is an empty string and id 11 a Null,
    // so the two can be told apart.
    const char* Names[] = {"Петров Иван", "ПЕТРЕНКО", "петя",   "Иванов", "сын Ивана", "п_тр",
                           "50% скидка",  "Ёжиков",   "ежиков", "",       nullptr,     "Пётр"};
    int Id = 0;
    for (const char* N : Names) {
      ++Id;
      // Multiples of 4 have no amount and multiples of 3 have no date, so id 12 lacks both. The
      // other values follow the id: id 3 has amount 4.5 and id 5 has the date 05.01.2024, which
      // puts rows exactly on the limits used in the filters below.
      DS.AppendRecord({Id, N ? Variant(String::fromUtf8(N)) : Null(), Id % 4 ? Variant(Id * 1.5) : Null(),
                       Variant(Currency::FromRaw(Id * 12345)),
                       Id % 3 ? Variant(TDateTime(EncodeDate(2024, 1, Id).Val)) : Null()});
    }
  }
  TFilterStore DS{nullptr};
};

TEST_F(CompiledFilter, StoredTermsAcceptWhatTheTreeAccepts) {
  const char* Filters[] = {"s_caption like 'пет%'",
                           "s_caption like '%ван%'",
                           "s_caption like '%ов'",
                           "s_caption like 'петя'",
                           "s_caption like '%'",
                           "s_caption like ''",
                           "s_caption like 'п_тр%'",
                           "s_caption like '50%%'",
                           "s_caption like 'ёж%'",
                           "s_caption like '*иван*'",
                           "id > 3",
                           "id >= 3 and amount < 10",
                           "3 < id",
                           "amount <> 4.5",
                           "amount = 3",
                           "price <= 370.35",
                           "d > '05.01.2024'",
                           "d <= '05.01.2024'",
                           "s_caption like 'п%' and id <= 6 and amount > 1",
                           "s_caption like 'и%а%'"};
  // Four passes over the same texts: with and without case-insensitivity, each under the default
  // rules and under the client cursor's.
  for (TFilterOptions Options : {TFilterOptions(), TFilterOptions{foCaseInsensitive}})
    for (bool Ado : {false, true}) {
      DS.SetFiltered(false);
      // Starts from the defaults in each pass, since the ADO pass before it leaves its three
      // switches on.
      DS.Rules = TFilterTextRules();
      if (Ado) {
        DS.Rules.UnderscoreIsLiteral = DS.Rules.EdgeWildcardsOnly = DS.Rules.AlwaysCaseInsensitive = true;
      }
      DS.SetFilterOptions(Options);
      DS.SetFiltered(true);
      for (const char* F : Filters) {
        SCOPED_TRACE(std::string(F) + (Ado ? " (ADO)" : "") + (Options.Contains(foCaseInsensitive) ? " (nocase)" : ""));
        DS.SetFilter(String::fromUtf8(F));
        // The tree's answer is the reference, so this loop asserts agreement and no fixed ids. The
        // tests with literal id lists pin the results themselves.
        const std::string Tree = DS.Ids(true);
        EXPECT_EQ(DS.Ids(false), Tree);
      }
    }
  // Every comparison against every value a column holds (and the Null), where "<" and "<=" part ways.
  DS.SetFilterOptions(TFilterOptions());
  // The last pass above left the ADO rules and foCaseInsensitive set; both go back to the defaults
  // before the numeric comparisons.
  DS.Rules = TFilterTextRules();
  // 3 columns, 6 operators and 8 values make 144 filters. With amount and 4.5, id 3 is equal, so
  // "<=" takes it and "<" does not, while ids 4, 8 and 12 bring the Nulls. Fractional values also
  // meet the integer column, as in id < 4.5.
  for (const char* Column : {"id", "amount", "price"})
    for (const char* Op : {"=", "<>", "<", "<=", ">", ">="})
      for (const char* Value : {"1", "3", "4.5", "6", "12", "3.7", "14.81", "-1"}) {
        const std::string F = std::string(Column) + " " + Op + " " + Value;
        SCOPED_TRACE(F);
        DS.SetFilter(String::fromUtf8(F.c_str()));
        const std::string Tree = DS.Ids(true);
        EXPECT_EQ(DS.Ids(false), Tree);
      }
  // The simple forms do reduce to stored terms; a function call does not.
  EXPECT_NE(CreateExprFilter(&DS, "s_caption like 'пет%' and id > 2", {})->StoredTerms(), nullptr);
  // A constant on the left reduces as well. StoredTerms is only compared with null while the
  // temporary filter is still alive.
  EXPECT_NE(CreateExprFilter(&DS, "2 < id", {})->StoredTerms(), nullptr);
  EXPECT_EQ(CreateExprFilter(&DS, "upper(s_caption) like 'ПЕТ%'", {})->StoredTerms(), nullptr);
  // Tests joined by "and" reduced above; joined by "or" they do not, and the filter has no stored
  // terms.
  EXPECT_EQ(CreateExprFilter(&DS, "s_caption like 'a' or id = 1", {})->StoredTerms(), nullptr);
}

// Filter options stay at their defaults, so any match across case here comes from
// AlwaysCaseInsensitive. It covers "=" too: 'ПЁТР' finds "Пётр", id 12.
TEST_F(CompiledFilter, CaseAndWildcardsOfTheClientCursor) {
  DS.Rules.UnderscoreIsLiteral = DS.Rules.EdgeWildcardsOnly = DS.Rules.AlwaysCaseInsensitive = true;
  DS.SetFiltered(true);
  struct Case {
    const char* Filter;
    const char* Ids;
  };
  // A lone leading % is an ordinary character, so '%ов' finds nothing although "Петров Иван" and
  // "Иванов" contain "ов". The inner % of '5%скидка' is literal too, and "50% скидка" fails. The
  // underscore in 'п_тр' matches only itself, which leaves id 6 and not "Пётр". Case folds but ё
  // and е stay apart, hence 8 and 9 separately.
  const Case Cases[] = {
      {"s_caption like 'пет%'", "1,2,3"}, {"s_caption like 'ПЕТ*'", "1,2,3"}, {"s_caption like '%ИВАН%'", "1,4,5"},
      {"s_caption like '%ов'", ""},       {"s_caption like 'п_тр'", "6"},     {"s_caption like 'П_ТР%'", "6"},
      {"s_caption like '50%%'", "7"},     {"s_caption like '5%скидка'", ""},  {"s_caption like 'ёж%'", "8"},
      {"s_caption like 'еж%'", "9"},      {"s_caption = 'ПЁТР'", "12"},
  };
  for (const Case& C : Cases) {
    DS.SetFilter(String::fromUtf8(C.Filter));
    EXPECT_EQ(DS.Ids(false), C.Ids) << C.Filter;
  }
}

TEST(LikeRules, EdgeWildcardsOnly) {
  struct Case {
    const char* Text;
    const char* Pattern;
    bool Expected;
  };
  // A wildcard at both ends means "contains", one at the end alone means "starts with". '*a*b*'
  // therefore looks for the text "a*b": it is found in "a*b" and not in "ab". '%ров' matches only
  // a text that really starts with the percent sign.
  const Case Cases[] = {
      {"Петров", "петр%", true}, {"Петров", "%ров", false}, {"%ров", "%ров", true},
      {"Петров", "%ТРО%", true}, {"п_тров", "п_тр%", true}, {"петров", "п_тр%", false},
      {"a%b", "a%b", true},      {"axb", "a%b", false},     {"a%bc", "a%b*", true},
      {"", "%", true},           {"", "%%", true},          {"x", "", false},
      {"ЁЖИК", "ёж%", true},     {"ЕЖИК", "ёж%", false},    {"a*b", "*a*b*", true},
      {"ab", "*a*b*", false},
  };
  for (const Case& C : Cases)
    EXPECT_EQ(ExprLikeMatch(String::fromUtf8(C.Text), String::fromUtf8(C.Pattern), true, true, true, true), C.Expected)
        << C.Text << " LIKE " << C.Pattern;
}

TEST(FilterText, BlankTextsFilterNothing) {
  for (const char* T : {"", " ", "\t \n"}) EXPECT_TRUE(FilterTextIsBlank(String::fromUtf8(T)));
  EXPECT_FALSE(FilterTextIsBlank(" id = 1"));
  TFilterStore DS(nullptr);
  DS.FieldDefs()->Add("id", ftInteger);
  DS.CreateDataSet();
  DS.AppendRecord({1});
  // Blank but not empty: no filter object is built, so switching Filtered on still leaves the
  // single record visible.
  DS.SetFilter("   ");
  DS.SetFiltered(true);
  EXPECT_EQ(DS.RecordCount(), 1);
  EXPECT_EQ(DS.FilterExpr(), nullptr);
}

}  // namespace
