// The edit as a grid's cell editor: the holder sees its messages and keys first, places and hides it, and
// decides whether it may change its value; without a holder the edit is an ordinary control again.
#include <gtest/gtest.h>

#include <memory>

#include "framework/controls/ExtCtrls.h"
#include "framework/controls/Forms.h"
#include "grid/editors/DBCtrlsEh.h"
#include "tests/support/TestDriver.h"

namespace {

class THolder : public TPanel, public IInplaceEditHolderEh {
 public:
  explicit THolder(TComponent* AOwner) : TPanel(AOwner) {}
  bool CanModify = true;
  int Messages = 0;
  std::vector<Word> KeysDown;
  bool HolderCanModify(TControl*) override { return CanModify; }
  void GetLastMouseDown(TPoint& Pos, Integer& Time) override {
    Pos = TPoint(-1000, -1000);
    Time = 0;
  }
  void HandleEditorMessage(TControl*, TMessage&) override { ++Messages; }
  void HandleEditorKeyDown(TControl*, Word& Key, TShiftState) override {
    KeysDown.push_back(Key);
    if (Key == VK_F2) Key = 0;  // the grid's own key
  }
  void HandleEditorKeyPress(TControl*, Char& Key) override {
    if (Key == u'#') Key = QChar();
  }
  void HandleEditorKeyUp(TControl*, Word&, TShiftState) override {}
  void FocusControlInternal() override {}
};

TEST(InplaceEdit, HolderPlacesHidesAndDecides) {
  TTestDriver Driver(60);
  Driver.OnFailure = [](const String& M) { ADD_FAILURE() << M.toStdString(); };
  const TRect Work = Screen->Monitors(0)->WorkareaRect();
  std::unique_ptr<TForm> Form(NewObject<TForm>(nullptr, 0));
  Form->SetBounds(Work.Left + 80, Work.Top + 60, 300, 200);
  auto* Grid = new THolder(Form.get());
  Grid->SetParent(Form.get());
  Grid->SetBounds(0, 0, 300, 200);
  auto* E = new TDBEditEh(Form.get());
  E->SetParent(Grid);
  Form->Show();
  Driver.ProcessEvents(10);

  E->SetInplaceEditHolder(Grid);
  ASSERT_TRUE(E->InplaceMode());
  E->UpdateLoc(TRect(20, 30, 140, 52));
  EXPECT_TRUE(E->Visible());
  EXPECT_EQ(E->Left(), 20);
  EXPECT_EQ(E->Width(), 120);
  EXPECT_GT(Grid->Messages, 0);
  // Writable while the holder allows it, whatever the link's editing state.
  EXPECT_FALSE(E->TCustomEdit::ReadOnly());
  Grid->CanModify = false;
  E->SetReadOnly(false);
  EXPECT_TRUE(E->TCustomEdit::ReadOnly());
  Grid->CanModify = true;
  E->SetReadOnly(false);
  // The holder's keys go to it first; a key it takes never reaches the edit.
  Driver.Focus(E);
  Driver.Type("1#2");
  EXPECT_EQ(E->Text(), "12");
  Driver.KeyClick(VK_F2);
  EXPECT_NE(std::find(Grid->KeysDown.begin(), Grid->KeysDown.end(), Word(VK_F2)), Grid->KeysDown.end());
  // An empty place hides it; Visible follows the window.
  E->UpdateLoc(TRect());
  EXPECT_FALSE(E->Visible());
  // Without a holder it is a plain control again.
  E->SetInplaceEditHolder(nullptr);
  EXPECT_FALSE(E->InplaceMode());
  E->SetVisible(true);
  E->UpdateLoc(TRect(5, 5, 105, 27));
  EXPECT_TRUE(E->Visible());
  EXPECT_EQ(E->Left(), 5);
  E->Hide();
  EXPECT_FALSE(E->Visible());
}

}  // namespace
