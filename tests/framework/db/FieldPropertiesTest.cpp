// Properties of fields as their users see them: the kind switches, the class text shown for values without a
// text of their own, and the notices a data set's links hear when a field's look changes.
#include <gtest/gtest.h>

#include <functional>

#include "framework/db/DB.h"
#include "tests/common/TestDataSet.h"

namespace {

// A field class of an application, its name stem a single letter.
class TXField : public TField {
  DECLARE_CLASS(TXField, TField)
 public:
  using TField::TField;
};
IMPLEMENT_CLASS(TXField, TField)

// Writes down what its data source tells it: L for a layout change, D for any other change of the data set.
class TNoticeLink : public TDataLink {
 public:
  String Heard;

 protected:
  void LayoutChanged() override { Heard += u'L'; }
  void DataSetChanged() override { Heard += u'D'; }
};

}  // namespace

// Calculated and Lookup switch a field to that kind and, switched off, back to a data field; switching one off
// leaves a field of another kind as it was.
TEST(FieldKinds, SwitchingAKindOffTouchesOnlyAFieldOfThatKind) {
  struct Case {
    TFieldKind From;
    bool Calculated;  // which switch: Calculated, or else Lookup
    bool On;
    TFieldKind To;
  };
  const Case Cases[] = {
      {fkData, true, true, fkCalculated},          {fkCalculated, true, false, fkData},
      {fkLookup, true, false, fkLookup},           {fkInternalCalc, true, false, fkInternalCalc},
      {fkData, true, false, fkData},               {fkData, false, true, fkLookup},
      {fkLookup, false, false, fkData},            {fkCalculated, false, false, fkCalculated},
      {fkInternalCalc, false, false, fkInternalCalc},
  };
  for (const Case& C : Cases) {
    TIntegerField F(nullptr);
    F.SetFieldKind(C.From);
    if (C.Calculated)
      F.SetCalculated(C.On);
    else
      F.SetLookup(C.On);
    EXPECT_EQ(F.FieldKind(), C.To) << "from " << int(C.From) << (C.Calculated ? " Calculated=" : " Lookup=") << C.On;
    EXPECT_EQ(F.Calculated(), C.To == fkCalculated);
    EXPECT_EQ(F.Lookup(), C.To == fkLookup);
  }
}

// A field whose type has no text of its own shows its class name without the leading T and the trailing "Field",
// in capitals once it holds a value; the base class keeps its whole name.
TEST(FieldClassText, IsTheClassNameStem) {
  TTestDataSet DS(nullptr);
  DS.FieldDefs()->Add("m", ftMemo);
  DS.FieldDefs()->Add("bl", ftBlob);
  DS.FieldDefs()->Add("g", ftGraphic);
  DS.AddRow({String("текст"), Null(), Null()});
  DS.Open();
  EXPECT_EQ(DS.FieldByName("m")->DisplayText(), "(MEMO)");
  EXPECT_EQ(DS.FieldByName("bl")->DisplayText(), "(Blob)");
  EXPECT_EQ(DS.FieldByName("g")->DisplayText(), "(Graphic)");

  TField Base(nullptr);
  EXPECT_EQ(Base.AsString(), "(Field)");
  TXField X(nullptr);
  EXPECT_EQ(X.ClassName(), "TXField");
  EXPECT_EQ(X.AsString(), "(X)");
}

// A change of how a field looks reaches the links of its open data set: as a layout change where the columns
// change (shown or not, label, width, read-only), as a data set change where only the texts do. Setting what is
// already set tells nobody.
TEST(FieldNotices, LinksHearOfEachChangedProperty) {
  TTestDataSet DS(nullptr);
  DS.FieldDefs()->Add("n", ftInteger);
  DS.FieldDefs()->Add("f", ftFloat);
  DS.FieldDefs()->Add("b", ftBCD, 2);
  DS.FieldDefs()->Add("fb", ftFMTBcd, 2);
  DS.FieldDefs()->Add("bo", ftBoolean);
  DS.AddRow({1, 10.0, Currency(10), Null(), true});
  DS.Open();
  TDataSource Source(nullptr);
  Source.SetDataSet(&DS);
  TNoticeLink Link;
  Link.SetDataSource(&Source);

  TField* N = DS.FieldByName("n");
  auto* F = static_cast<TFloatField*>(DS.FieldByName("f"));
  auto* B = static_cast<TBCDField*>(DS.FieldByName("b"));
  auto* FB = static_cast<TFMTBCDField*>(DS.FieldByName("fb"));
  auto* Bo = static_cast<TBooleanField*>(DS.FieldByName("bo"));
  struct Case {
    const char* What;
    std::function<void()> Change;
    const char* Heard;
  };
  const Case Cases[] = {
      {"Visible", [&] { N->SetVisible(false); }, "L"},
      {"Visible again", [&] { N->SetVisible(false); }, ""},
      {"DisplayLabel", [&] { N->SetDisplayLabel("Номер"); }, "L"},
      {"DisplayLabel again", [&] { N->SetDisplayLabel("Номер"); }, ""},
      {"DisplayLabel back to the name", [&] { N->SetDisplayLabel("n"); }, "L"},
      {"DisplayWidth", [&] { N->SetDisplayWidth(20); }, "L"},
      {"DisplayWidth again", [&] { N->SetDisplayWidth(20); }, ""},
      {"ReadOnly", [&] { N->SetReadOnly(true); }, "L"},
      {"ReadOnly again", [&] { N->SetReadOnly(true); }, ""},
      {"Alignment", [&] { N->SetAlignment(taCenter); }, "D"},
      {"Alignment again", [&] { N->SetAlignment(taCenter); }, ""},
      {"DisplayValues", [&] { Bo->SetDisplayValues("Да;Нет"); }, "L"},
      {"float Currency", [&] { F->SetCurrency(true); }, "D"},
      {"float Currency again", [&] { F->SetCurrency(true); }, ""},
      {"float Currency off", [&] { F->SetCurrency(false); }, "D"},
      {"BCD Currency", [&] { B->SetCurrency(true); }, "D"},
      {"BCD Currency again", [&] { B->SetCurrency(true); }, ""},
      {"BCD Currency off", [&] { B->SetCurrency(false); }, "D"},
      {"FMTBcd Currency", [&] { FB->SetCurrency(true); }, "D"},
      {"FMTBcd Currency again", [&] { FB->SetCurrency(true); }, ""},
      {"FMTBcd Currency off", [&] { FB->SetCurrency(false); }, "D"},
  };
  for (const Case& C : Cases) {
    Link.Heard.clear();
    C.Change();
    EXPECT_EQ(Link.Heard, String(C.Heard)) << C.What;
  }
  EXPECT_FALSE(N->Visible());
  EXPECT_EQ(N->DisplayLabel(), "n");
  EXPECT_EQ(N->DisplayWidth(), 20);
  EXPECT_TRUE(N->ReadOnly());
  EXPECT_EQ(N->Alignment(), taCenter);
  EXPECT_EQ(Bo->DisplayText(), "Да");
  Link.SetDataSource(nullptr);
}
