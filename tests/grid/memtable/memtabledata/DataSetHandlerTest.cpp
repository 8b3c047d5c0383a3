// The data-set handler registry: the nearest registered ancestor class serves a data set, names match
// without case, a second handler for a class is refused, and a handler may build the storage fields.
#include <gtest/gtest.h>

#include "grid/dbgrid/DBUtilsEh.h"
#include "grid/memtable/MemTableDataEh.h"
#include "grid/memtable/MemTableEh.h"

namespace {

struct THandlerCounter {
  static inline int Alive = 0;
};

class TTestHandler : public TDataSetHandlerEh {
 public:
  TTestHandler(TClass C, int ATag) : TDataSetHandlerEh(C), Tag(ATag) { ++THandlerCounter::Alive; }
  ~TTestHandler() override { --THandlerCounter::Alive; }
  int Tag;
  // Texts become fixed-size strings of 7.
  TMTDataFieldEh* BuildDataFieldForField(TMTDataStructEh* Struct, TField* Field) override {
    if (Field->DataType() != ftWideString) return nullptr;
    return Struct->BuildDataFieldForDef(Field->FieldName(), ftString, 7, 0);
  }
};

struct Registry {
  Registry() { FreeDataSetHandlers(); }
  ~Registry() { FreeDataSetHandlers(); }
};

int TagOf(TDataSetHandlerEh* H) { return H ? static_cast<TTestHandler*>(H)->Tag : 0; }

TEST(DataSetHandlers, NearestAncestorServesAndNamesMatchWithoutCase) {
  Registry R;
  TComponent Owner(nullptr);
  TMemTableEh* T = new TMemTableEh(&Owner);
  EXPECT_EQ(FindDataSetHandler(T), nullptr);
  EXPECT_EQ(FindDataSetHandler(nullptr), nullptr);

  RegisterDataSetHandler(new TTestHandler(TDataSet::StaticClass(), 1));
  EXPECT_EQ(TagOf(FindDataSetHandler(T)), 1);
  RegisterDataSetHandler(new TTestHandler(TCustomMemTableEh::StaticClass(), 2));
  EXPECT_EQ(TagOf(FindDataSetHandler(T)), 2);
  EXPECT_EQ(TagOf(FindHandlerForClass(TDataSet::StaticClass())), 1);
  EXPECT_EQ(FindHandlerForClass(TComponent::StaticClass()), nullptr);
  EXPECT_EQ(THandlerCounter::Alive, 2);

  // The same class again: refused, and the refused handler does not leak.
  EXPECT_THROW(RegisterDataSetHandler(new TTestHandler(TCustomMemTableEh::StaticClass(), 3)), Exception);
  EXPECT_EQ(THandlerCounter::Alive, 2);
  EXPECT_EQ(TagOf(FindDataSetHandler(T)), 2);

  FreeDataSetHandlers();
  EXPECT_EQ(THandlerCounter::Alive, 0);
  EXPECT_EQ(FindDataSetHandler(T), nullptr);
}

TEST(DataSetHandlers, HandlerBuildsTheStorageFieldsItKnows) {
  Registry R;
  TComponent Owner(nullptr);
  TMemTableEh* Src = new TMemTableEh(&Owner);
  Src->FieldDefs()->Add("id", ftInteger);
  Src->FieldDefs()->Add("name", ftWideString, 40);
  Src->CreateDataSet();
  TMemTableDataEh M(nullptr);

  M.DataStruct()->BuildStructFromFields(Src->Fields());
  EXPECT_EQ(M.DataStruct()->FieldByName("name")->DataType(), ftWideString);

  RegisterDataSetHandler(new TTestHandler(TMemTableEh::StaticClass(), 1));
  M.DataStruct()->BuildStructFromFields(Src->Fields());
  ASSERT_EQ(M.DataStruct()->Count(), 2);
  EXPECT_EQ(M.DataStruct()->FieldByName("id")->DataType(), ftInteger);  // left to the structure
  EXPECT_EQ(M.DataStruct()->FieldByName("name")->DataType(), ftString);
  EXPECT_EQ(M.DataStruct()->FieldByName("name")->Size(), 7);
}

}  // namespace
