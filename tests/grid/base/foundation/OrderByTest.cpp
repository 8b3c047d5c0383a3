#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grid/base/ToolCtrlsEh.h"

namespace {

// Counts the items alive, so that leaks and double frees show.
int LiveItems = 0;
class TCountedItem : public TOrderByItemEh {
 public:
  TCountedItem() { ++LiveItems; }
  ~TCountedItem() override { --LiveItems; }
};

// A list over the fields "id", "name", "city", "first name"; items remember their field index.
class TFieldsOrderByList : public TOrderByList {
 public:
  explicit TFieldsOrderByList(bool Owns) : TOrderByList(Owns) {}
  ~TFieldsOrderByList() override { ClearFreeItems(); }

 protected:
  Integer FieldIndexOf(const String& FieldName) override {
    const QStringList Names{"id", "name", "city", "first name"};
    return Integer(Names.indexOf(FieldName.toLower()));
  }
  void InitItem(TOrderByItemEh* Item, Integer FieldIndex) override { Item->MTFieldIndex = FieldIndex; }
};

// The parse as "index[d]" items, e.g. "1d 0".
std::string Describe(TOrderByList& L) {
  std::string S;
  for (Integer I = 0; I < L.Count(); ++I) {
    if (I) S += ' ';
    S += std::to_string(L.Items(I)->MTFieldIndex) + (L.Items(I)->Desc ? "d" : "");
  }
  return S;
}

TEST(OrderByList, ParsesGoodTexts) {
  struct Case {
    const char* Text;
    const char* Expected;
  };
  const Case Cases[] = {
      {"name", "1"},
      {"name DESC, id", "1d 0"},
      {"Name desc;City asc", "1d 2"},
      {"id DESC ASC", "0d"},  // ASC after DESC keeps it descending
      {"id ASC DESC", "0d"},
      {"  city  ,  id  ,", "2 0"},  // a trailing separator is allowed
      {"[first name] desc", "3d"},
      {"[First Name],id", "3 0"},
      {"", ""},
      {"   ", ""},
  };
  for (const Case& C : Cases) {
    TFieldsOrderByList L(true);
    L.ParseOrderByStr("id");  // something to replace
    L.ParseOrderByStr(QString::fromUtf8(C.Text));
    EXPECT_EQ(Describe(L), C.Expected) << C.Text;
  }
}

TEST(OrderByList, BadTextsKeepTheListAndLeakNothing) {
  struct Case {
    const char* Text;
    const char* Message;
  };
  const Case Cases[] = {
      {"name,,id", " Field - \",\" not found."},  // the second separator is read as a name
      {"name, nope", " Field - \"nope\" not found."}, {"name DESCENDING", " Invalid token - \"DESCENDING\""},
      {"id city", " Invalid token - \"city\""},       {"name, id desc x", " Invalid token - \"x\""},
  };
  for (const Case& C : Cases) {
    TFieldsOrderByList L(false);  // not owning: only ClearFreeItems frees
    L.ParseOrderByStr("city desc");
    try {
      L.ParseOrderByStr(QString::fromUtf8(C.Text));
      ADD_FAILURE() << "accepted: " << C.Text;
    } catch (const Exception& E) {
      EXPECT_EQ(E.Message(), QString::fromUtf8(C.Message)) << C.Text;
    }
    EXPECT_EQ(Describe(L), "2d") << C.Text;
  }
}

// A list whose items are counted, so that a failed parse shows whether it freed what it made.
class TCountingList : public TFieldsOrderByList {
 public:
  TCountingList() : TFieldsOrderByList(false) {}

 protected:
  TOrderByItemEh* CreateItem() override { return new TCountedItem; }
};

TEST(OrderByList, FailedParseFreesTheItemsItMade) {
  LiveItems = 0;
  {
    TCountingList L;
    L.ParseOrderByStr("id");
    TOrderByItemEh* Old = L.Items(0);
    EXPECT_THROW(L.ParseOrderByStr("name, city, id, name desc, bogus"), Exception);
    EXPECT_EQ(LiveItems, 1);
    ASSERT_EQ(L.Count(), 1);
    EXPECT_EQ(L.Items(0), Old);
    L.ParseOrderByStr("city, id");
    EXPECT_EQ(LiveItems, 2);
  }
  EXPECT_EQ(LiveItems, 0);
}

TEST(OrderByList, BaseClassKnowsNoFields) {
  TOrderByList L(true);
  EXPECT_THROW(L.ParseOrderByStr("id"), Exception);
  L.ParseOrderByStr("");
  EXPECT_EQ(L.Count(), 0);
}

TEST(OrderByList, Tokens) {
  TOrderByList L;
  const String Exp = QStringLiteral(" [a, b;c] x,y ;");
  Integer P = 1;
  std::vector<String> Tokens;
  for (String T = L.GetToken(Exp, P); !T.isEmpty(); T = L.GetToken(Exp, P)) Tokens.push_back(T);
  const std::vector<String> Expected = {"a, b;c", "x", ",", "y", ";"};
  EXPECT_EQ(Tokens, Expected);
  EXPECT_GT(P, Exp.size());
}

}  // namespace
