// Filter texts on a data set: names resolve to its fields and values come from the record being filtered.
#include <gtest/gtest.h>

#include "framework/db/DBCommon.h"
#include "framework/db/DBRecordStore.h"
#include "framework/rtl/SysUtils.h"

namespace {

class TFilterTestSet : public TCustomClientDataSetStore {
 public:
  using TCustomClientDataSetStore::TCustomClientDataSetStore;
  std::unique_ptr<TRecordFilter> CreateFilterExpr(const String& Text, TFilterOptions Options) override {
    return CreateExprFilter(this, Text, Options);
  }
};

class DataSetFilter : public ::testing::Test {
 protected:
  void SetUp() override {
    DS.FieldDefs()->Add("id", ftInteger);
    DS.FieldDefs()->Add("s_caption", ftString, 40);
    DS.FieldDefs()->Add("d", ftDateTime);
    DS.CreateDataSet();
    // The half day added to the date is noon, which the filter text '15.03.2024 12:00' has to hit
    // exactly.
    DS.AppendRecord({1, String::fromUtf8("Иванов Иван"), TDateTime(EncodeDate(2024, 3, 15).Val + 0.5)});
    DS.AppendRecord({2, String::fromUtf8("ПЕТРОВ"), Null()});
    DS.AppendRecord({3, String::fromUtf8("сын Ивана"), TDateTime(EncodeDate(2023, 1, 2).Val)});
  }

  std::string Ids() {
    std::string R;
    DS.First();
    while (!DS.Eof()) {
      if (!R.empty()) R += ",";
      R += std::to_string(DS.FieldByName("id")->AsInteger());
      DS.Next();
    }
    return R;
  }

  TFilterTestSet DS{nullptr};
};

TEST_F(DataSetFilter, FilterTextSelectsRecords) {
  DS.SetFilterOptions(TFilterOptions{foCaseInsensitive});
  DS.SetFilter(String::fromUtf8("[s_caption] like '*иван*'"));
  DS.SetFiltered(true);
  EXPECT_EQ(Ids(), "1,3");

  // Id 2 passes through its Null date and id 3 through the second test, although its date is set.
  DS.SetFilter("d is null or id >= 3");
  EXPECT_EQ(Ids(), "2,3");
  DS.SetFilter("year(d) = 2024 and d = '15.03.2024 12:00'");
  EXPECT_EQ(Ids(), "1");
  // A trailing * makes "=" compare only the characters before it, here three and without regard to
  // case, so 'пет*' takes "ПЕТРОВ".
  DS.SetFilter(String::fromUtf8("s_caption = 'пет*'"));
  EXPECT_EQ(Ids(), "2");
  // Without the option the same pattern finds nothing: the captions of ids 1 and 3 have "Иван"
  // with a capital letter.
  DS.SetFilterOptions({});
  DS.SetFilter(String::fromUtf8("[s_caption] like '*иван*'"));
  EXPECT_EQ(Ids(), "");
  DS.SetFiltered(false);
  EXPECT_EQ(Ids(), "1,2,3");
}

TEST_F(DataSetFilter, ParsingAgainstTheDataSet) {
  EXPECT_EQ(CreateExprFilter(&DS, "  ", {}), nullptr);
  try {
    // The unknown name fails while the text is being parsed, before any record is read.
    CreateExprFilter(&DS, "nosuch = 1", {});
    ADD_FAILURE() << "no error";
  } catch (const EDatabaseError& E) {
    EXPECT_EQ(E.Message(), "Field 'nosuch' not found");
  }
  // The origin differs from the field name, so "caption" can resolve only through poUseOrigNames.
  // The parser then reports the field under its own name, s_caption, with number 2, its position
  // counted from one.
  DS.FieldByName("s_caption")->SetOrigin("caption");
  TExprParser P(&DS, "caption like 'a%' and id = 1", {}, TParserOptions{poExtSyntax, poUseOrigNames}, String(),
                nullptr);
  // Stops the test here on a wrong count, since the lines below index into the list.
  ASSERT_EQ(P.Fields().size(), 2u);
  EXPECT_EQ(P.Fields()[0].FieldName, "s_caption");
  EXPECT_EQ(P.Fields()[0].FieldNo, 2);
}

}  // namespace
