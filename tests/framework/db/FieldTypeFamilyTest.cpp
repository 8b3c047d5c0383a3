// The field-type families: every type has one, and the type sets and the blob field's memo test agree
// with them.
#include <gtest/gtest.h>

#include <map>

#include "framework/db/DB.h"

namespace {
using F = TFieldTypeFamily;

// The expected grouping, written out by hand so that FieldTypeFamily is checked against something
// other than itself. A type added to the enumeration needs an entry here too, or the count check
// in the first test fails. The table is built once, on the first call.
const std::map<F, std::vector<TFieldType>>& Families() {
  static const std::map<F, std::vector<TFieldType>> Table = {
      {F::Open, {ftUnknown, ftVariant}},
      {F::Text, {ftString, ftFixedChar, ftWideString, ftFixedWideChar, ftGuid, ftOraInterval}},
      {F::Memo, {ftMemo, ftFmtMemo, ftWideMemo, ftOraClob}},
      {F::Integer, {ftSmallint, ftInteger, ftWord, ftAutoInc, ftLargeint, ftLongWord, ftShortint, ftByte}},
      {F::Float, {ftFloat, ftCurrency, ftExtended, ftSingle}},
      {F::Decimal, {ftBCD, ftFMTBcd}},
      {F::Boolean, {ftBoolean}},
      {F::DateTime, {ftDate, ftTime, ftDateTime, ftTimeStamp, ftOraTimeStamp, ftTimeStampOffset}},
      {F::Bytes, {ftBytes, ftVarBytes}},
      {F::Blob, {ftBlob, ftGraphic, ftParadoxOle, ftDBaseOle, ftTypedBinary, ftOraBlob, ftStream}},
      {F::Object,
       {ftCursor, ftADT, ftArray, ftReference, ftDataSet, ftInterface, ftIDispatch, ftConnection, ftParams, ftObject}},
  };
  return Table;
}
}  // namespace

TEST(FieldTypeFamily, EveryTypeBelongsToExactlyTheFamilyOfTheTable) {
  std::map<TFieldType, F> seen;
  for (const auto& [Family, Types] : Families())
    for (TFieldType T : Types) {
      // emplace refuses a key it already holds, so a type listed under two families, or twice
      // under one, fails here.
      EXPECT_TRUE(seen.emplace(T, Family).second) << FieldTypeNames[T].toStdString() << " listed twice";
      EXPECT_EQ(FieldTypeFamily(T), Family) << FieldTypeNames[T].toStdString();
    }
  // Repeated types do not raise the size of the map, so a duplicate cannot make up for a type left
  // out of the table.
  EXPECT_EQ(int(seen.size()), FieldTypeCount) << "a field type without a family";
}

TEST(FieldTypeFamily, TheTypeSetsAndPredicatesAgreeWithTheFamilies) {
  // The index serves both as the enumeration value and as the position in FieldTypeNames, so the
  // types must be numbered from 0 without gaps.
  for (int i = 0; i < FieldTypeCount; ++i) {
    const auto T = TFieldType(i);
    const std::string Name = FieldTypeNames[i].toStdString();
    const F Family = FieldTypeFamily(T);
    EXPECT_EQ(ftBlobTypes.Contains(T), IsBlobFieldType(T)) << Name;
    EXPECT_EQ(IsBlobFieldType(T), Family == F::Memo || Family == F::Blob) << Name;
    // The texts that locating and sorting compare: all text families but the interval type.
    EXPECT_EQ(ftTextTypes.Contains(T), IsTextFieldType(T) && T != ftOraInterval) << Name;
    // Checked one way only: a numeric, date or Boolean type outside the fixed-size set passes.
    if (ftFixedSizeTypes.Contains(T)) {
      EXPECT_TRUE(IsNumericFieldType(T) || IsDateTimeFieldType(T) || Family == F::Boolean) << Name;
    }
    EXPECT_EQ(IsNumericFieldType(T), IsIntegerFieldType(T) || IsFloatFieldType(T)) << Name;
    EXPECT_FALSE(IsBinaryFieldType(T) && (IsTextFieldType(T) || IsNumericFieldType(T))) << Name;
  }
}

TEST(FieldTypeFamily, BlobFieldsAreMemosExactlyForTheMemoFamily) {
  for (int i = 0; i < FieldTypeCount; ++i) {
    const auto T = TFieldType(i);
    if (!ftBlobTypes.Contains(T)) continue;
    // A new field for each type, so no blob type set earlier can affect the answer.
    TBlobField Field(nullptr);
    Field.SetBlobType(T);
    EXPECT_EQ(Field.IsMemo(), IsMemoFieldType(T)) << FieldTypeNames[T].toStdString();
  }
}
