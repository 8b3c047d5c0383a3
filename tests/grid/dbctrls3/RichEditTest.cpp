// The rich-text memo without a database: content kept before the window exists, the default action of its
// buttons, and the display of a field that is not loaded automatically.
#include <gtest/gtest.h>

#include <memory>

#include "framework/controls/Forms.h"
#include "grid/DBCtrlsEhRich.h"
#include "grid/MemTableEh.h"
#include "grid/RichEditWinEh.h"
#include "tests/support/TestDriver.h"

namespace {

// The form stays hidden after SetUp, so a test can set up its control before any window exists and
// choose when to call Show. Everything a test creates is owned by the form and goes with it.
class RichEdit : public ::testing::Test {
 protected:
  void SetUp() override {
    Driver = std::make_unique<TTestDriver>(60);
    Driver->OnFailure = [](const String& M) { ADD_FAILURE() << M.toStdString(); };
    Form = NewObject<TForm>(nullptr, 0);
    Form->SetBounds(100, 100, 420, 260);
  }
  void TearDown() override {
    delete Form;
    Driver->ProcessEvents(10);
    Driver.reset();
  }
  TDBRichEditEh* Place() {
    auto* R = new TDBRichEditEh(Form);
    R->SetParent(Form);
    R->SetBounds(10, 10, 300, 120);
    return R;
  }
  std::unique_ptr<TTestDriver> Driver;
  TForm* Form = nullptr;
};

TEST_F(RichEdit, ContentAssignedBeforeTheWindowIsShownOnceItExists) {
  TDBRichEditEh* R = Place();
  EXPECT_FALSE(R->HandleAllocated());
  // With no window yet, the control has to hold this content itself and apply it when Show creates
  // the handle.
  R->SetRtfText("{\\rtf1\\ansi {\\b жирный} обычный}");
  Form->Show();
  Driver->ProcessEvents(10);
  ASSERT_TRUE(R->HandleAllocated());
  EXPECT_EQ(R->RichDocument()->PlainText(), "жирный обычный");
  R->SetSelStart(0);
  // The first three letters lie inside the six-letter bold word, so the selection has one uniform
  // style to report.
  R->SetSelLength(3);
  EXPECT_TRUE(R->SelAttributes()->Style().Contains(fsBold));
  // A plain text is taken as text, and reads back as RTF.
  R->SetRtfText("<не RTF> {\\b}");
  // Angle brackets and a stray RTF control word must survive literally, since the string does not
  // start with an RTF header.
  EXPECT_EQ(R->RichDocument()->PlainText(), "<не RTF> {\\b}");
  EXPECT_TRUE(IsRtfText(R->RtfText()));
}

TEST_F(RichEdit, OnlyTheFirstButtonWithoutHandlersOpensTheEditor) {
  TDBRichEditEh* R = Place();
  TEditButtonEh* A = R->EditButtons()->Add();
  A->SetStyle(ebsEllipsisEh);
  A->SetVisible(true);
  TEditButtonEh* B = R->EditButtons()->Add();
  B->SetStyle(ebsEllipsisEh);
  B->SetVisible(true);
  Form->Show();
  Driver->ProcessEvents(10);
  // Both buttons are configured alike and have no handlers, so only their order can explain the
  // different answers.
  EXPECT_TRUE(A->DefaultAction());
  EXPECT_FALSE(B->DefaultAction());
  R->SetRtfText("текст");
  // The ellipsis opens the editor window modally; OK brings its content back as RTF.
  Driver->WhileModal([&] {
    // This body runs while the click below is still waiting on the modal window, which is why it
    // is registered before that click.
    TRichEditWinEh* W = TRichEditWinEh::GetGlobalRefEh();
    EXPECT_EQ(W->Editor->RichDocument()->PlainText(), "текст");
    // Without selecting everything first, the new text would be inserted beside the old instead of
    // replacing it.
    W->Editor->SelectAll();
    W->Editor->SetSelText("новый текст");
    Driver->Click(W->OKButton);
  });
  // Index 0 is the control of A, the button with the default action.
  Driver->Click(R->ButtonsBox()->BtnCtlList()[0].EditButtonControl);
  Driver->ProcessEvents(10);
  EXPECT_EQ(R->RichDocument()->PlainText(), "новый текст");
}

TEST_F(RichEdit, WithoutAutoDisplayTheLabelIsShownUntilLoaded) {
  auto* T = new TMemTableEh(Form);
  T->FieldDefs()->Add("Notes", ftMemo);
  T->CreateDataSet();
  T->Append();
  T->Fields()->Fields(0)->SetAsString("{\\rtf1 заметка}");
  // Append left the table inserting; posting returns it to browse, which the final state check
  // relies on.
  T->Post();
  auto* S = new TDataSource(Form);
  S->SetDataSet(T);
  TDBRichEditEh* R = Place();
  // Switched off before the field is bound, so that binding cannot load the memo.
  R->SetAutoDisplay(false);
  R->SetDataSource(S);
  R->SetDataField("Notes");
  Form->Show();
  Driver->ProcessEvents(10);
  EXPECT_FALSE(R->MemoLoaded());
  // The field's name in parentheses stands in for the content until the double click loads it.
  EXPECT_EQ(R->RichDocument()->PlainText(), "(Notes)");
  Driver->DblClick(R);
  Driver->ProcessEvents(5);
  EXPECT_TRUE(R->MemoLoaded());
  EXPECT_EQ(R->RichDocument()->PlainText(), "заметка");
  // Loading for display must not start an edit of the record.
  EXPECT_EQ(T->State(), dsBrowse);
}

}  // namespace
