// Storage structures built from the framework's field definitions and fields, and back.
#include <gtest/gtest.h>

#include <functional>

#include "framework/db/DB.h"
#include "framework/rtl/SysUtils.h"
#include "grid/memtable/MemTableDataEh.h"
#include "tests/common/TestTools.h"

namespace {

// Both tests send field descriptions through a TMTDataStructEh and back: definitions or fields go
// in, storage fields are checked in between, and fresh definitions or fields receive the result. A
// value found at the far end has therefore passed through the storage field. The refusal check in
// the first test uses ErrorOf and takes an empty text to mean that nothing was raised.
String ErrorOf(const std::function<void()>& F) { return TestTools::MessageOf(F); }

TEST(StorageBuild, FromFieldDefsAndBack) {
  TMemTableDataEh M(nullptr);
  // The old field and its posted record give the rebuild something to remove; without them the
  // zero record count below would prove nothing.
  M.DataStruct()->BuildDataFieldForDef("OLD", ftInteger, 0, 0);
  TMemoryRecordEh* R = M.RecordsList()->NewRecord();
  R->Post();
  TFieldDefs Defs(nullptr);
  Defs.Add("ID", ftAutoInc, 0, true);
  Defs.Add("NAME", ftString, 30);
  Defs.Add("PRICE", ftBCD, 2);
  // Precision is set on the item because the Add call carries only a size, which for ftBCD is the
  // number of decimals.
  Defs.Items(2)->SetPrecision(12);
  Defs.Add("CALC", ftFloat);
  Defs.Items(3)->SetInternalCalcField(true);
  Defs.Add("PIC", ftGraphic);
  M.DataStruct()->BuildStructFromFieldDefs(&Defs);
  // The table was destroyed first: no old field, no records.
  EXPECT_EQ(M.RecordsList()->Count(), 0);
  TMTDataStructEh* S = M.DataStruct();
  ASSERT_EQ(S->Count(), 5);
  // AutoInc is expected from the type alone: only ID is ftAutoInc, and no call sets the flag.
  struct Expect {
    const char* Name;
    const char* Class;
    TFieldType Type;
    Integer Size;
    bool Required, AutoInc, Calculated;
  } Table[] = {
      {"ID", "TMTNumericDataFieldEh", ftAutoInc, 0, true, true, false},
      {"NAME", "TMTStringDataFieldEh", ftString, 30, false, false, false},
      {"PRICE", "TMTNumericDataFieldEh", ftBCD, 2, false, false, false},
      {"CALC", "TMTNumericDataFieldEh", ftFloat, 0, false, false, true},
      {"PIC", "TMTBlobDataFieldEh", ftGraphic, 0, false, false, false},
  };
  for (Integer I = 0; I < 5; ++I) {
    SCOPED_TRACE(Table[I].Name);
    TMTDataFieldEh* F = S->DataFields(I);
    EXPECT_EQ(F->FieldName(), Table[I].Name);
    EXPECT_EQ(F->ClassName(), Table[I].Class);
    EXPECT_EQ(F->DataType(), Table[I].Type);
    EXPECT_EQ(F->Size(), Table[I].Size);
    EXPECT_EQ(F->Required(), Table[I].Required);
    EXPECT_EQ(F->AutoIncrement(), Table[I].AutoInc);
    EXPECT_EQ(F->Calculated(), Table[I].Calculated);
  }
  EXPECT_EQ(S->DataFields(2)->Precision(), 12);
  // No precision was given for CALC, so 15 is what its float storage field has by itself.
  EXPECT_EQ(S->DataFields(3)->Precision(), 15);

  TFieldDefs Back(nullptr);
  // The target starts with an entry of its own, so a count of 5 and not 6 shows that it is emptied
  // before it is filled.
  Back.Add("STALE", ftInteger);
  S->BuildFieldDefsFromStruct(&Back);
  ASSERT_EQ(Back.Count(), 5);
  for (Integer I = 0; I < 5; ++I) {
    EXPECT_EQ(Back.Items(I)->Name(), Defs.Items(I)->Name());
    EXPECT_EQ(Back.Items(I)->DataType(), Defs.Items(I)->DataType());
    EXPECT_EQ(Back.Items(I)->Size(), Defs.Items(I)->Size());
    EXPECT_EQ(Back.Items(I)->Required(), Defs.Items(I)->Required());
    EXPECT_EQ(Back.Items(I)->InternalCalcField(), Defs.Items(I)->InternalCalcField());
  }
  // Checked outside the loop and for PRICE only, whose definition names a precision; CALC holds 15
  // in the structure though its definition never set it.
  EXPECT_EQ(Back.Items(2)->Precision(), 12);

  // A type no storage field holds is refused and the structure keeps what it had.
  TFieldDefs Bad(nullptr);
  Bad.Add("C", ftCursor);
  EXPECT_NE(ErrorOf([&] { S->BuildDataFieldForFieldDef(Bad.Items(0)); }), String());
  // The count shows that the refused type left no half-made field behind.
  EXPECT_EQ(S->Count(), 5);
}

TEST(StorageBuild, FromFieldsWithTheirProperties) {
  TStringField Name(nullptr);
  Name.SetFieldName("NAME");
  Name.SetSize(40);
  Name.SetDisplayLabel(String::fromUtf8("Наименование"));
  Name.SetDisplayWidth(25);
  Name.SetRequired(true);
  Name.SetVisible(false);
  Name.SetFixedChar(true);
  TFloatField Amount(nullptr);
  Amount.SetFieldName("AMOUNT");
  Amount.SetCurrency(true);
  Amount.SetPrecision(10);
  Amount.SetMaxValue(99.5);
  Amount.SetDisplayFormat("0.00");
  TMTDataStructEh S(nullptr);
  TMTDataFieldEh* N = S.BuildAndCopyDataFieldForField(&Name);
  TMTDataFieldEh* A = S.BuildAndCopyDataFieldForField(&Amount);
  EXPECT_EQ(N->ClassName(), "TMTStringDataFieldEh");
  EXPECT_EQ(N->Size(), 40);
  EXPECT_EQ(N->DisplayLabel(), String::fromUtf8("Наименование"));
  EXPECT_EQ(N->DisplayWidth(), 25);
  EXPECT_TRUE(N->Required());
  EXPECT_FALSE(N->Visible());
  EXPECT_TRUE(N->FixedChar());
  EXPECT_EQ(A->DataType(), ftFloat);
  EXPECT_TRUE(A->Currency());
  EXPECT_EQ(A->Precision(), 10);
  EXPECT_EQ(A->MaxValue(), 99.5);
  EXPECT_EQ(A->DisplayFormat(), "0.00");
  // And back onto fresh framework fields.
  TStringField Name2(nullptr);
  TFloatField Amount2(nullptr);
  // The targets were only constructed, so what they hold afterwards comes from N and A.
  N->AssignPropsTo(&Name2);
  A->AssignPropsTo(&Amount2);
  EXPECT_EQ(Name2.Size(), 40);
  EXPECT_EQ(Name2.DisplayLabel(), String::fromUtf8("Наименование"));
  EXPECT_FALSE(Name2.Visible());
  EXPECT_TRUE(Name2.FixedChar());
  EXPECT_TRUE(Amount2.IsCurrency());
  EXPECT_EQ(Amount2.MaxValue(), 99.5);
  EXPECT_EQ(Amount2.DisplayFormat(), "0.00");
}

}  // namespace
