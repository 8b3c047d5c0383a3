/*
 * Checks the helpers that turn field names, field values and text into lists, variants and display
 * strings, and the small row and list classes built beside them. Tests on the DataHelpers fixture
 * each get their own open data set, so edits in one never reach another; the rest build what they
 * need locally. The list and row tests run as sequences: later expectations rest on the entries,
 * fonts and counters left by earlier steps, so inserting a step shifts the numbers after it.
 * Expected texts use a decimal comma and day.month.year dates, so they depend on the regional
 * settings in force.
 */
#include <gtest/gtest.h>

#include <memory>

#include "framework/controls/StdCtrls.h"
#include "grid/base/ToolCtrlsEh.h"
#include "tests/common/DataSetContract.h"
#include "tests/common/TestDataSet.h"

// The shared contract comes with the test data set; this program instantiates none of it.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(DataSetContract);

namespace {

class DataHelpers : public ::testing::Test {
 protected:
  // The data set arrives already open, which is why tests call First or Edit straight away. Its
  // owner component frees it, so DS is never deleted by hand. The name matters too: it is the
  // prefix of the error text expected for an unknown field.
  void SetUp() override {
    Owner = std::make_unique<TComponent>(nullptr);
    DS = NewContractTestDataSet(Owner.get());
    DS->SetName("Orders");
  }
  std::unique_ptr<TComponent> Owner;
  TTestDataSet* DS = nullptr;
};

TEST_F(DataHelpers, FieldListsResolveTrimmedNames) {
  TFieldListEh List;
  DataSetGetFieldListEh(&List, DS, DS, "id; name ;city");
  ASSERT_EQ(List.Count(), 3);
  EXPECT_EQ(List.Fields(1)->FieldName(), QStringLiteral("name"));
  // The array follows the order of the names asked for, not that of the fields in the data set:
  // "qty;id" gives qty first.
  const TFieldsArrEh Arr = DataSetGetFieldsArrEh(DS, DS, "qty;id");
  ASSERT_EQ(Arr.size(), 2u);
  EXPECT_EQ(Arr[0]->FieldName(), QStringLiteral("qty"));
  try {
    DataSetGetFieldsArrEh(DS, DS, "id;nope");
    FAIL();
  } catch (const EDatabaseError& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("Orders: Field 'nope' not found"));
  }
  DataSetGetFieldListEh(nullptr, DS, DS, "born");  // only checks

  EXPECT_TRUE(FieldsCanModifyEh(&List));
  // With no fields there is nothing to fail the condition, so an empty array counts as satisfied.
  EXPECT_TRUE(AllFieldsSatisfyEh(TFieldsArrEh()));
}

TEST_F(DataHelpers, ValuesOfSeveralFieldsAsOneVariant) {
  DS->First();
  // One field yields its bare value; two yield a zero-based array, here with bounds 0 and 1.
  // Callers must tell the two shapes apart by the number of fields.
  const Variant One = DataSetGetFieldValuesEh(DataSetGetFieldsArrEh(DS, DS, "id"));
  EXPECT_EQ(One.AsInteger(), 1);
  const Variant Two = DataSetGetFieldValuesEh(DataSetGetFieldsArrEh(DS, DS, "id;name"));
  ASSERT_TRUE(Two.IsArray());
  EXPECT_EQ(VarArrayLowBound(Two, 1), 0);
  EXPECT_EQ(VarArrayHighBound(Two, 1), 1);
  EXPECT_EQ(Two.GetElement(1).AsString(), QStringLiteral("Иванов"));

  // Writing needs edit mode. A single Null clears every named field, while an array is dealt out
  // by position: "A" to name, "B" to city. Cancel then drops the changes instead of posting them.
  DS->Edit();
  DataSetSetFieldValuesEh(DS, "name;city", Null());
  EXPECT_TRUE(DS->FieldByName("name")->IsNull());
  EXPECT_TRUE(DS->FieldByName("city")->IsNull());
  DataSetSetFieldValuesEh(DS, "name;city", VarArrayOf({String("A"), String("B")}));
  EXPECT_EQ(DS->FieldByName("name")->AsString(), QStringLiteral("A"));
  EXPECT_EQ(DS->FieldByName("city")->AsString(), QStringLiteral("B"));
  DS->Cancel();
}

TEST_F(DataHelpers, FieldValueTexts) {
  DS->First();
  TField* Qty = DS->FieldByName("qty");
  TField* Born = DS->FieldByName("born");
  EXPECT_EQ(FormatFieldValueEh(Qty->Value(), Qty, "0.00"), QStringLiteral("10,50"));
  EXPECT_EQ(FormatFieldValueEh(Qty->Value(), Qty, ""), QStringLiteral("10,5"));
  EXPECT_EQ(FormatFieldValueEh(Born->Value(), Born, ""), QStringLiteral("15.01.2024"));
  EXPECT_EQ(FormatFieldValueEh(Born->Value(), Born, "yyyy"), QStringLiteral("2024"));
  // Null gives an empty text even with a number mask, not "0,00".
  EXPECT_EQ(FormatFieldValueEh(Null(), Qty, "0.00"), String());
  EXPECT_EQ(FormatFieldValueEh(Variant(42), DS->FieldByName("id"), ""), QStringLiteral("42"));
  // "/" in a mask is the date separator of the settings.
  EXPECT_EQ(FormatMaskTextEh("!99/99/0000;1;_", "1234"), QStringLiteral("12.34.____"));
  // The five digits fill the places around the literal dash, 123 and 45; the sixth place has no
  // digit and shows the blank character "_".
  EXPECT_EQ(FormatMaskTextEh("000-000;0;_", "12345"), QStringLiteral("123-45_"));
}

// A display format applies to a number of any integer type alike.
TEST(FieldTypes, IntegersOfEveryTypeTakeTheDisplayFormat) {
  const TFieldType Types[] = {ftSmallint, ftInteger, ftWord, ftLargeint, ftLongWord, ftShortint, ftByte};
  TComponent Owner(nullptr);
  auto* DS = new TTestDataSet(&Owner);
  for (TFieldType T : Types) DS->FieldDefs()->Add(QStringLiteral("F%1").arg(int(T)), T);
  // One value for each entry of Types, in the same order; a type added there needs another 12
  // here.
  DS->AddRow({12, 12, 12, 12, 12, 12, 12});
  DS->Open();
  for (Integer I = 0; I < DS->Fields()->Count(); ++I) {
    TField* F = DS->Fields()->Fields(I);
    EXPECT_EQ(FormatFieldValueEh(F->Value(), F, "0.00"), QStringLiteral("12,00")) << int(F->DataType());
    EXPECT_EQ(FormatFieldValueEh(F->Value(), F, ""), QStringLiteral("12")) << int(F->DataType());
  }
}

TEST(FieldTypes, NumericAndTextSets) {
  for (TFieldType T : {ftSmallint, ftInteger, ftWord, ftLargeint, ftAutoInc, ftFloat, ftCurrency, ftBCD, ftFMTBcd,
                       ftLongWord, ftShortint, ftByte, ftExtended, ftSingle})
    EXPECT_TRUE(IsNumericFieldTypeEh(T)) << int(T);
  for (TFieldType T : {ftString, ftBoolean, ftDate})
    EXPECT_FALSE(IsNumericFieldTypeEh(T)) << int(T);
  for (TFieldType T : {ftString, ftMemo, ftFmtMemo, ftFixedChar, ftWideString, ftOraClob, ftVariant, ftGuid,
                       ftFixedWideChar, ftWideMemo})
    EXPECT_TRUE(IsTextFieldTypeEh(T)) << int(T);
  EXPECT_FALSE(IsTextFieldTypeEh(ftInteger));
  EXPECT_FALSE(IsTextFieldTypeEh(TFieldType(60)));
}

TEST(SpecRow, CellsTextSplitsIntoCells) {
  struct Case {
    const char* Text;
    std::vector<String> Cells;
  };
  const Case Cases[] = {
      {"\"a;b\";c", {"a;b", "c"}},
      {"a; b", {"a", " b"}},  // a blank after ";" belongs to the next cell
      {"  x;;y", {"x", "", "y"}},
      {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
      {"one\r\ntwo", {"one", "two"}},  // a line break separates cells too
      {"", {}},
  };
  for (const Case& C : Cases) {
    TSpecRowEh Row;
    // Quotes protect a separator, and a doubled quote inside them stands for one. In "  x;;y" the
    // leading blanks are dropped and the two adjacent separators leave an empty middle cell,
    // giving x, empty, y.
    Row.SetCellsText(QString::fromUtf8(C.Text));
    std::vector<String> Got;
    for (Integer I = 0; I < Row.CellsStrings()->Count(); ++I) Got.push_back(Row.GetCellText(I));
    EXPECT_EQ(Got, C.Cells) << C.Text;
    // An index before the first or past the last cell reads as empty text rather than raising an
    // error.
    EXPECT_EQ(Row.GetCellText(-1), String());
    EXPECT_EQ(Row.GetCellText(Integer(C.Cells.size())), String());
  }
}

TEST(SpecRow, FollowsTheOwnersFontUntilSetAndNotifies) {
  TEdit Owner(nullptr);
  Owner.Font()->SetSize(9);
  TSpecRowEh Row(&Owner);
  int Changes = 0;
  Row.OnChanged = [&Changes](TObject*) { ++Changes; };
  // Until the row has a font of its own, the owner's change shows through without counting as a
  // change of the row. Setting size 20 below cuts that link, so the owner's later 8 no longer
  // arrives.
  Owner.Font()->SetSize(14);
  EXPECT_EQ(Row.Font()->Size(), 14);
  EXPECT_FALSE(Row.FontAssigned());
  EXPECT_EQ(Changes, 0);
  Row.Font()->SetSize(20);
  EXPECT_TRUE(Row.FontAssigned());
  EXPECT_EQ(Changes, 1);
  Owner.Font()->SetSize(8);
  EXPECT_EQ(Row.Font()->Size(), 20);

  EXPECT_EQ(Row.ShortCut(), TShortCut(0x802E));
  EXPECT_TRUE(Row.ShowIfNotInKeyList());
  EXPECT_TRUE(Row.Value().IsNull());
  // Two properties change inside the update block, yet OnChanged fires once, at EndUpdate: the
  // count goes from 1 to 2.
  Row.BeginUpdate();
  Row.SetValue(Variant(-1));
  Row.SetVisible(true);
  EXPECT_EQ(Changes, 1);
  Row.EndUpdate();
  EXPECT_EQ(Changes, 2);
  Row.SetValue(Variant(-1));  // the same value changes nothing
  EXPECT_EQ(Changes, 2);
  EXPECT_TRUE(Row.LocateKey(Variant(-1)));
  EXPECT_FALSE(Row.LocateKey(Variant(0)));
  // The key still matches, but a hidden row is not found by it.
  Row.SetVisible(false);
  EXPECT_FALSE(Row.LocateKey(Variant(-1)));

  TSpecRowEh Copy;
  Copy.Assign(&Row);
  EXPECT_TRUE(Copy.FontAssigned());
  EXPECT_EQ(Copy.Font()->Size(), 20);
  EXPECT_TRUE(VarEqualsEh(Copy.Value(), Variant(-1)));
  EXPECT_TRUE(Copy.ColorAssigned());
}

TEST(MRUList, AddMovesTrimsAndFilters) {
  TMRUListEh L;
  // The blank entry is ignored, and the moved one keeps its stored spelling: the list ends as
  // Тверь, Москва. With case respected, the lower-case spelling then counts as a third entry.
  L.Add("Москва");
  L.Add("Тверь");
  L.Add("  ");
  L.Add("москва");  // an equal entry, without regard to case, moves to the end
  ASSERT_EQ(L.Items()->Count(), 2);
  EXPECT_EQ(L.Items()->Strings(1), QStringLiteral("Москва"));
  L.SetCaseSensitive(true);
  L.Add("москва");
  EXPECT_EQ(L.Items()->Count(), 3);

  TMRUListEh Big;
  // The default limit is 100, so adding 101 pushes out the oldest, "1". Lowering the limit trims
  // at once from the front, leaving 92 to 101.
  for (int I = 1; I <= 101; ++I) Big.Add(QString::number(I));
  ASSERT_EQ(Big.Items()->Count(), 100);
  EXPECT_EQ(Big.Items()->Strings(0), QStringLiteral("2"));
  Big.SetLimit(10);
  EXPECT_EQ(Big.Items()->Strings(0), QStringLiteral("92"));

  TStringList Filtered;
  L.SetCaseSensitive(false);
  EXPECT_TRUE(L.FilterItemsTo(&Filtered, "МОС"));
  EXPECT_EQ(Filtered.Count(), 2);
  // The handler receives the verdict of the text match and may overturn it. Inverting it leaves
  // only Тверь; a count of 1 also shows that the earlier two results were replaced, not added to.
  L.OnFilterItem = [](TObject*, bool& Accept) { Accept = !Accept; };
  EXPECT_TRUE(L.FilterItemsTo(&Filtered, "МОС"));
  ASSERT_EQ(Filtered.Count(), 1);
  EXPECT_EQ(Filtered.Strings(0), QStringLiteral("Тверь"));

  TMRUListEh Copy;
  int ActiveChanges = 0;
  Copy.OnActiveChanged = [&ActiveChanges](TObject*) { ++ActiveChanges; };
  L.SetActive(true);
  // Assign carries over the entries and the active state, and the copy reports its own activation
  // once.
  Copy.Assign(&L);
  EXPECT_TRUE(Copy.Active());
  EXPECT_EQ(ActiveChanges, 1);
  EXPECT_EQ(Copy.Items()->Count(), 3);
}

TEST(MRUList, GeneratedItems) {
  TMRUListEh L;
  L.SetListSourceKind(lskDataSetFieldValuesEh);
  // The handler fills the list it is handed, clearing it first so that repeated preparation does
  // not pile up entries. PrepareActiveItems must run before ActiveItems is read.
  L.OnFillAutogenItems = [](TMRUListEh*, TStrings* Items) {
    Items->Clear();
    Items->Add("generated");
  };
  L.PrepareActiveItems();
  ASSERT_EQ(L.ActiveItems()->Count(), 1);
  EXPECT_EQ(L.ActiveItems()->Strings(0), QStringLiteral("generated"));
}

TEST_F(DataHelpers, FieldValueListFollowsTheData) {
  // Raw and List are the same object: Raw reaches the setters, List the interface. Its lifetime
  // belongs to List, so Raw is not deleted.
  TDatasetFieldValueListEh* Raw = new TDatasetFieldValueListEh;
  TInterfacePtr<IMemTableDataFieldValueListEh> List(Raw);
  Raw->SetFieldName("city");
  DS->Close();
  Raw->SetDataSet(DS);
  EXPECT_EQ(List->GetValues()->Count(), 0);  // a closed data set has no values
  DS->Open();
  DS->SetRecNo(3);
  TStrings* V = List->GetValues();
  ASSERT_EQ(V->Count(), 3);  // sorted and distinct, the empty city included
  EXPECT_EQ(V->Strings(0), String());
  EXPECT_EQ(V->Strings(1), QStringLiteral("Москва"));
  EXPECT_EQ(DS->RecNo(), 3);  // the position is kept

  DS->Edit();
  DS->FieldByName("city")->SetAsString("Казань");
  DS->Post();
  // Three values become four: the new city joins, and the old city of record 3 remains because
  // another record still has it. Fetching the values again is enough; nothing has to be reset by
  // hand.
  EXPECT_EQ(List->GetValues()->Count(), 4);
  // An unknown field name gives an empty list, not an exception.
  Raw->SetFieldName("nope");
  EXPECT_EQ(List->GetValues()->Count(), 0);
}

}  // namespace
