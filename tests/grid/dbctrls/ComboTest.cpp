// The combo box's lists and stepping, the most-recently-used list of the edit, and the lookup combo box's free
// text style and composite keys, over in-memory data.
#include <gtest/gtest.h>

#include <memory>

#include "framework/controls/Forms.h"
#include "grid/DBCtrlsEh.h"
#include "grid/DBLookupEh.h"
#include "tests/common/TestDataSet.h"
#include "tests/support/TestDriver.h"

namespace {

class ComboScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    Driver = std::make_unique<TTestDriver>(60);
    Driver->OnFailure = [](const String& M) { ADD_FAILURE() << M.toStdString(); };
    const TRect Work = Screen->Monitors(0)->WorkareaRect();
    Form = NewObject<TForm>(nullptr, 0);
    Form->SetBounds(Work.Left + 80, Work.Top + 60, 420, 300);
    Form->Show();
    Driver->ProcessEvents(10);
  }
  void TearDown() override {
    delete Form;
    Driver->ProcessEvents(10);
    Driver.reset();
  }
  template <class T>
  T* Place(Integer Y) {
    auto* C = new T(Form);
    C->SetParent(Form);
    C->SetBounds(10, Y, 180, C->Height());
    return C;
  }
  TComponent Owner{nullptr};
  std::unique_ptr<TTestDriver> Driver;
  TForm* Form = nullptr;
};

TEST_F(ComboScreen, KeyListsValuesAndStepping) {
  auto* C = Place<TDBComboBoxEh>(10);
  C->Items()->SetText("Один\nДва\nТри");
  C->KeyItems()->SetText("1\n2\n3\n4");  // longer than Items: only three are usable
  EXPECT_EQ(C->ItemsCount(), 3);
  EXPECT_TRUE(C->LimitTextToListValues());
  C->OnNotInList = [](TObject*, const String&, bool&) {};
  EXPECT_FALSE(C->LimitTextToListValues());
  C->OnNotInList = nullptr;
  // A key outside the list: nothing shown, the key kept.
  C->SetValue(Variant(String("9")));
  EXPECT_EQ(C->Text(), "");
  EXPECT_EQ(C->ItemIndex(), -1);
  EXPECT_EQ(VarToStr(C->Value()), "9");
  // A text outside the list changes nothing in key mode.
  C->SetValue(Variant(String("2")));
  C->SetText("Пять");
  EXPECT_EQ(C->Text(), "Два");
  EXPECT_EQ(VarToStr(C->Value()), "2");
  struct Step {
    Integer From;
    bool Prior;
    Integer To;
  };
  for (const Step& S : {Step{-1, true, 2}, Step{0, true, 0}, Step{2, false, 2}, Step{-1, false, 0}, Step{1, true, 0}}) {
    C->SetItemIndex(S.From);
    C->SelectNextValue(S.Prior);
    EXPECT_EQ(C->ItemIndex(), S.To) << S.From << " " << S.Prior;
  }
  EXPECT_EQ(VarToStr(C->Value()), "1");
  // Stepping marks the value modified; the link's write takes it.
  C->DataLink()->UpdateRecord();
  EXPECT_EQ(VarToStr(C->DataLink()->DataIndependentValue), "1");
}

TEST_F(ComboScreen, FreeTextCompletesWithOrWithoutCase) {
  auto* C = Place<TDBComboBoxEh>(10);
  C->Items()->SetText("ABC\nabd\nКлюч");
  Driver->Focus(C);
  Driver->Type("ab");
  EXPECT_EQ(C->Text(), "abd");  // the exact case first
  C->SetText("");
  Driver->Type("Ab");
  EXPECT_EQ(C->Text(), "ABC");  // then without case: the first entry that begins with it
  EXPECT_EQ(C->SelStart(), 2);
  EXPECT_EQ(C->SelLength(), 1);
  C->SetText("");
  C->SetCaseInsensitiveTextSearch(false);
  Driver->Type("Ab");
  EXPECT_EQ(C->Text(), "Ab");
  C->SetText("");
  Driver->Type("Кл.");  // a typed dot is never completed
  EXPECT_EQ(C->Text(), "Кл.");
  // Text outside the list stays in free mode.
  EXPECT_EQ(C->ItemIndex(), -1);
}

TEST_F(ComboScreen, MostRecentlyUsedListOpensFiltersAndAccepts) {
  auto* E = Place<TDBEditEh>(10);
  E->MRUList()->SetActive(true);
  E->MRUList()->Items()->SetText("Болт М8\nБолт М10\nГайка");
  Driver->Focus(E);
  Driver->Type("Бо");
  ASSERT_TRUE(E->MRUList()->DroppedDown());
  auto* L = static_cast<TMRUListboxEh*>(E->MRUListControl());
  EXPECT_TRUE(L->Visible());
  EXPECT_EQ(L->Items()->Count(), 2);
  Driver->KeyClick(VK_BACK);
  Driver->KeyClick(VK_BACK);
  EXPECT_FALSE(E->MRUList()->DroppedDown());
  Driver->Type("Г");
  ASSERT_TRUE(E->MRUList()->DroppedDown());
  Driver->KeyClick(VK_DOWN);
  Driver->KeyClick(VK_RETURN);
  EXPECT_FALSE(E->MRUList()->DroppedDown());
  EXPECT_EQ(E->Text(), "Гайка");
  // A value written through the edit joins the list.
  E->SelectAll();
  Driver->Type("Шайба");
  Driver->KeyClick(VK_ESCAPE);
  E->SetText("Шайба");
  EXPECT_GE(E->MRUList()->Items()->IndexOf("Шайба"), 0);
}

class LookupMemory : public ComboScreen {
 protected:
  void SetUp() override {
    ComboScreen::SetUp();
    DS = new TTestDataSet(&Owner);
    DS->FieldDefs()->Add("k1", ftInteger);
    DS->FieldDefs()->Add("k2", ftInteger);
    DS->FieldDefs()->Add("name", ftWideString, 20);
    DS->AddRow({1, 1, String("Alpha")});
    DS->AddRow({1, 2, String("Beta")});
    DS->Open();
    Source = new TDataSource(&Owner);
    Source->SetDataSet(DS);
  }
  TTestDataSet* DS = nullptr;
  TDataSource* Source = nullptr;
};

TEST_F(LookupMemory, FreeTextStyleKeepsUnknownText) {
  auto* L = Place<TDBLookupComboboxEh>(10);
  L->SetStyle(csDropDownEh);
  L->SetListSource(Source);
  L->SetKeyField("k2");
  L->SetListField("name");
  Driver->Focus(L);
  Driver->Type("Be");
  EXPECT_EQ(L->Text(), "Beta");
  EXPECT_EQ(L->KeyValue().AsInteger(), 2);
  L->SelectAll();
  Driver->Type("Gamma");
  EXPECT_EQ(L->Text(), "Gamma");
  EXPECT_TRUE(VarIsNull(L->KeyValue()));
  L->UpdateData();
  EXPECT_EQ(VarToStr(L->DataLink()->DataIndependentValue), "Gamma");
  EXPECT_EQ(L->Text(), "Gamma");
}

TEST_F(LookupMemory, CompositeKeysAndRefusedSetups) {
  auto* L = Place<TDBLookupComboboxEh>(10);
  L->SetListSource(Source);
  L->SetKeyField("k1;k2");
  L->SetListField("name");
  L->SetKeyValue(VarArrayOf({Variant(1), Variant(2)}));
  EXPECT_EQ(L->Text(), "Beta");
  L->SetKeyValue(Variant(1));  // one value for two key fields never locates
  EXPECT_EQ(L->Text(), "");
  // A list field the list lacks is the data set's error.
  EXPECT_THROW(L->SetListField("nope"), EDatabaseError);
}

}  // namespace
