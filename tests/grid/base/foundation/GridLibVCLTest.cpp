#include <gtest/gtest.h>

#include <memory>

#include "grid/base/DynVarsEh.h"
#include "grid/base/GridLibVCL.h"

namespace {

TEST(GridLibVCL, MemoryStreamGrowsInDoubleHalfDeltaSteps) {
  TMemoryStreamEh S;
  EXPECT_EQ(S.HalfMemoryDelta(), 4096);
  const char Byte = 'x';
  S.Write(&Byte, 1);
  EXPECT_EQ(S.Capacity(), 8192);

  TMemoryStreamEh Big;
  Big.SetHalfMemoryDelta(65536);
  Big.Write(&Byte, 1);
  EXPECT_EQ(Big.Capacity(), 131072);

  // A request equal to the size is taken as it is; anything else is rounded up.
  TMemoryStreamEh T;
  T.SetSize(10000);
  T.SetCapacity(10000);
  EXPECT_EQ(T.Capacity(), 10000);
  T.SetCapacity(10001);
  EXPECT_EQ(T.Capacity(), 16384);
  std::vector<char> Data(20000, 'a');
  T.SetPosition(0);
  T.Write(Data.data(), Integer(Data.size()));
  EXPECT_EQ(T.Size(), 20000);
  EXPECT_EQ(T.Capacity(), 24576);
  EXPECT_EQ(static_cast<const char*>(T.Memory())[19999], 'a');
  T.Clear();
  EXPECT_EQ(T.Capacity(), 0);
  EXPECT_EQ(T.Memory(), nullptr);
}

TEST(GridLibVCL, ObjectListDoesNotOwnByDefault) {
  auto A = std::make_unique<TObject>();
  {
    TObjectListEh L;
    L.Add(A.get());
    EXPECT_FALSE(L.OwnsObjects());
  }
  // Still alive: freeing it here would crash on a double free otherwise.
  EXPECT_EQ(A->ClassName(), QStringLiteral("TObject"));
  TObjectListEh Owning(true);
  Owning.Add(new TObject);
  EXPECT_TRUE(Owning.OwnsObjects());
}

TEST(GridLibVCL, ObjectReferencesTravelInVariants) {
  auto Obj = std::make_unique<TDynVarsEh>();
  Variant V = RefObjectToVarEh(Obj.get());
  Variant Copy = V;
  V = Variant();
  EXPECT_EQ(VarToRefObjectEh(Copy), Obj.get());  // the wrapper lives as long as a Variant holds it
  EXPECT_EQ(VarToRefObjectEh(Null()), nullptr);
  EXPECT_EQ(VarToRefObjectEh(Variant()), nullptr);
  EXPECT_THROW(VarToRefObjectEh(Variant(5)), EInvalidCast);
  EXPECT_EQ(ObjectToIntPtrEh(Obj.get()), reinterpret_cast<NativeInt>(Obj.get()));
}

TEST(GridLibVCL, StringsAndRectangles) {
  EXPECT_EQ(CompareStringLenEh("abcX", "abcY", 3, false), 0);
  EXPECT_EQ(CompareStringLenEh("abcX", "abcY", 0, false), -1);
  EXPECT_EQ(CompareStringLenEh("ab", "abc", 5, false), -1);
  EXPECT_EQ(CompareStringLenEh("ЯБЛОКО", "яблоко", 0, true), 0);
  EXPECT_EQ(CompareStringLenEh("б", "а", 0, false), 1);
  EXPECT_TRUE(CharInSetEh(QChar(u'a'), "abc"));
  EXPECT_FALSE(CharInSetEh(QChar(0x0161), "a"));  // 0x61 in the low byte does not match

  char16_t Buffer[8] = {};
  const char16_t Source[] = u"abc";
  EXPECT_EQ(WideStrCopyEh(Buffer, Source), Buffer);
  EXPECT_EQ(PWideCharToStrEh(Buffer), QStringLiteral("abc"));

  EXPECT_TRUE(IsRectEmptyEh(TRect(5, 5, 5, 10)));
  EXPECT_FALSE(IsRectEmptyEh(TRect(0, 0, 1, 1)));
  EXPECT_EQ(OffsetRectSidesEh(TRect(1, 2, 3, 4), 1, 1, -1, -1), TRect(2, 3, 2, 3));
  TRect R(10, 20, 30, 50);
  MoveRectToEh(R, TPoint(0, 0));
  EXPECT_EQ(R, TRect(0, 0, 20, 30));
  EXPECT_EQ(SmallPointToPointEh(LongInt(0xFFFE0003)), TPoint(3, -2));
  EXPECT_EQ(LParamToSmallPointEh(SmallPointToLParamEh(TSmallPoint{-5, 7})), (TSmallPoint{-5, 7}));
  EXPECT_EQ(RGBEh(1, 2, 3), TColor(0x030201));
  EXPECT_EQ(GetMiddleDotCharEh(), QChar(0x00B7));
}

TEST(GridLibVCL, FontHeightWithoutACanvas) {
  TFont F;
  F.SetName("Arial");
  F.SetSize(10);
  const Integer H = GetFontTextHeightEh(nullptr, &F, false);
  EXPECT_GT(H, 0);
  TBitmap B(10, 10);
  EXPECT_EQ(GetFontTextHeightEh(B.Canvas(), &F, false), H);
  EXPECT_GE(GetFontTextHeightEh(nullptr, &F, true), H);
  EXPECT_EQ(GetFontSizeEh(&F, nullptr), 10);
  EXPECT_EQ(GetLocaleFirstDayOfWeekEh(), 0);  // the Russian week starts on Monday
}

TEST(GridLibVCL, MissingCursorResource) {
  try {
    LoadRegisterCursorEh("NOSUCHCURSOREH");
    FAIL();
  } catch (const EOutOfResources& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("Cannot load cursor resource"));
  }
}

TEST(GridLibVCL, Bookmarks) { EXPECT_FALSE(DataSetBookmarkValidEh(nullptr, TBookmark())); }

TEST(GridLibVCL, DataSetOfADataSourceProperty) {
  // A data link's data source is no published property; the data set of the TDataSource a
  // component publishes is what the footer producer looks for.
  TDataSource Source(nullptr);
  EXPECT_EQ(GetDataSetOfDataSourcePropEh(&Source, nullptr), nullptr);
  PPropInfo NameProp = GetPropInfo(&Source, "Name");
  EXPECT_EQ(GetDataSetOfDataSourcePropEh(&Source, NameProp), nullptr);  // not an object property
}

}  // namespace
