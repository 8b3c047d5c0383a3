/*
 * Checks that the run-time class objects answer questions about ancestry and create instances of
 * their own class, and that Currency holds a whole number of ten-thousandths through conversion,
 * multiplication and division.
 */
#include <gtest/gtest.h>

#include "framework/rtl/System.h"

namespace {
class TAnimal : public TObject {
  DECLARE_CLASS(TAnimal, TObject)
};
class TDog : public TAnimal {
  DECLARE_CLASS(TDog, TAnimal)
};
IMPLEMENT_CLASS(TAnimal, TObject)
IMPLEMENT_CLASS(TDog, TAnimal)
}  // namespace

TEST(System, MetaclassAncestryAndCreationByClass) {
  TDog dog;
  EXPECT_EQ(dog.ClassName(), "TDog");
  EXPECT_TRUE(dog.InheritsFrom(TAnimal::StaticClass()));
  EXPECT_TRUE(dog.InheritsFrom(TObject::StaticClass()));
  EXPECT_FALSE(TAnimal::StaticClass()->InheritsFrom(TDog::StaticClass()));
  std::unique_ptr<TObject> made(TDog::StaticClass()->CreateInstance());
  EXPECT_EQ(made->ClassType(), TDog::StaticClass());
  EXPECT_THROW(TObject::StaticClass()->CreateInstance(), EInvalidOperation);
}

TEST(System, CurrencyRoundsHalvesToEvenAtTheFourthDecimal) {
  struct Case { double in; Int64 raw; } cases[] = {
      {-2.5, -25000}, {123.4567, 1234567}, {0.25, 2500}};
  for (auto c : cases) EXPECT_EQ(Currency(c.in).Val, c.raw) << c.in;
  EXPECT_EQ((Currency(1.5) * Currency(2)).Val, 30000);
  EXPECT_EQ((Currency(0.0001) * Currency(0.5)).Val, 0);  // 0.5 of the last digit goes to even
  // Raw 3 times one half is 1.5, whose even neighbour is 2; truncation would give 1 here, and
  // rounding halves up would give 1 in the case above.
  EXPECT_EQ((Currency(0.0003) * Currency(0.5)).Val, 2);
  EXPECT_EQ((Currency(1) / Currency(3)).Val, 3333);
  EXPECT_THROW(Currency(1) / Currency(0), EZeroDivide);
}
