// A dialog made of the standard controls, read from its text layout and driven as a user drives it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>

#include "framework/controls/ComCtrls.h"
#include "framework/controls/ExtCtrls.h"
#include "framework/controls/Forms.h"
#include "framework/controls/Mask.h"
#include "framework/controls/Menus.h"
#include "framework/controls/StdCtrls.h"
#include "framework/rtl/Filer.h"
#include "tests/common/FormFixture.h"
#include "tests/common/TestEnv.h"
#include "tests/framework/controls/TestControls.h"
#include "tests/support/TestDriver.h"

namespace {
// Drives one employee dialog, built from a text layout, through a whole modal session, then checks
// what the session left behind. The form's handlers record what reaches them in counters and a
// log, and the test reads those after the dialog closes. The fixture registers the layout text
// under the class name, which has to happen before the form is created. User input is queued first
// and plays out inside ShowModal, so the expectations after that call describe the finished
// session.
class TEmployeeDialog : public TForm {
  DECLARE_CLASS(TEmployeeDialog, TForm)
 public:
  explicit TEmployeeDialog(TComponent* AOwner) : TForm(AOwner) {}
  TPanel* PanelTop = nullptr;
  TLabel* LabelName = nullptr;
  TEdit* EditName = nullptr;
  TGroupBox* GroupData = nullptr;
  TMaskEdit* EditPhone = nullptr;
  TComboBox* ComboDept = nullptr;
  TDateTimePicker* PickerHired = nullptr;
  TCheckBox* CheckWorking = nullptr;
  TRadioGroup* RadioShift = nullptr;
  TMemo* MemoNote = nullptr;
  TPanel* PanelBottom = nullptr;
  TButton* ButtonOK = nullptr;
  TButton* ButtonCancel = nullptr;
  TMainMenu* MainMenu1 = nullptr;
  TMenuItem* NCheck = nullptr;
  TMenuItem* NAbout = nullptr;
  bool Created = false;
  int Checks = 0;
  int OkClicks = 0;
  QStringList Log;

  // Samples four of the published fields, so Created stays false if any of them is still null when
  // the handler runs.
  void FormCreate(TObject*) { Created = EditName && EditPhone && RadioShift && NCheck; }
  void FormKeyDown(TObject*, Word& Key, TShiftState) {
    if (Key == VK_F2) {
      Log << QStringLiteral("F2");
      Key = 0;  // the form keeps F2 for itself
    }
  }
  // Key is passed by reference, so whatever is left in it is what the edit receives; a null
  // character inserts nothing. Only the lower-case ё is replaced.
  void EditNameKeyPress(TObject*, Char& Key) {
    if (Key.isDigit())
      Key = QChar();  // names have no digits
    else if (Key == u'ё')
      Key = u'е';
  }
  void ComboDeptChange(TObject*) { Log << ComboDept->Text(); }
  // The name is trimmed first, so one made only of spaces counts as empty. The branch that shows
  // the box leaves Checks unchanged.
  void NCheckClick(TObject*) {
    if (EditName->Text().trimmed().isEmpty())
      Application->MessageBox(QStringLiteral("Введите ФИО"), QStringLiteral("Ошибка"), MB_OK | MB_ICONERROR);
    else
      ++Checks;
  }
  void NCloseClick(TObject*) { Close(); }
  void ButtonOKClick(TObject*) { ++OkClicks; }
};
// The names published below must match those used in the layout, because fields and handlers are
// bound by name.
IMPLEMENT_CLASS(TEmployeeDialog, TForm)
PUBLISHED_BEGIN(TEmployeeDialog)
  PUBLISH_COMPONENT(PanelTop);
  PUBLISH_COMPONENT(LabelName);
  PUBLISH_COMPONENT(EditName);
  PUBLISH_COMPONENT(GroupData);
  PUBLISH_COMPONENT(EditPhone);
  PUBLISH_COMPONENT(ComboDept);
  PUBLISH_COMPONENT(PickerHired);
  PUBLISH_COMPONENT(CheckWorking);
  PUBLISH_COMPONENT(RadioShift);
  PUBLISH_COMPONENT(MemoNote);
  PUBLISH_COMPONENT(PanelBottom);
  PUBLISH_COMPONENT(ButtonOK);
  PUBLISH_COMPONENT(ButtonCancel);
  PUBLISH_COMPONENT(MainMenu1);
  PUBLISH_COMPONENT(NCheck);
  PUBLISH_COMPONENT(NAbout);
  PUBLISH_METHOD(FormCreate);
  PUBLISH_METHOD(FormKeyDown);
  PUBLISH_METHOD(EditNameKeyPress);
  PUBLISH_METHOD(ComboDeptChange);
  PUBLISH_METHOD(NCheckClick);
  PUBLISH_METHOD(NCloseClick);
  PUBLISH_METHOD(ButtonOKClick);
PUBLISHED_END

TEmployeeDialog* EmployeeDialog = nullptr;

class DialogLayoutTest : public TApplicationTest {
 protected:
  // A failed assertion here returns before the layout is registered, and the test body is then
  // skipped.
  void SetUp() override {
    StartDriver();
    QFile f(TestEnv::DataDir() + QStringLiteral("/controls/TEmployeeDialog.dfm"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    RegisterLayoutResource(QStringLiteral("TEmployeeDialog"), f.readAll());
  }
  // The base teardown runs while the layout is still registered; removing it afterwards keeps it
  // from reaching other tests.
  void TearDown() override {
    TApplicationTest::TearDown();
    UnregisterLayoutResource(QStringLiteral("TEmployeeDialog"));
  }
};
}  // namespace

TEST_F(DialogLayoutTest, StandardControlsFromTheLayoutAreDrivenLikeAUserWould) {
  Application->CreateForm(EmployeeDialog);
  TEmployeeDialog* f = EmployeeDialog;
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->Created) << "components exist when OnCreate runs";
  // Nesting and the values the layout gives.
  EXPECT_EQ(f->EditName->Parent(), f->PanelTop);
  EXPECT_EQ(f->EditPhone->Parent(), f->GroupData);
  EXPECT_EQ(f->ButtonOK->Parent(), f->PanelBottom);
  EXPECT_EQ(f->LabelName->FocusControl(), f->EditName);
  EXPECT_EQ(f->ComboDept->Items()->Count(), 3);
  EXPECT_EQ(f->RadioShift->ButtonCount(), 3);
  EXPECT_EQ(f->RadioShift->ItemIndex(), 0);
  EXPECT_TRUE(f->CheckWorking->Checked());
  ASSERT_EQ(f->MemoNote->Lines()->Count(), 1);
  EXPECT_EQ(f->MemoNote->Lines()->Strings(0), QStringLiteral("Примечание"));
  EXPECT_EQ(f->EditPhone->EditMask(), QStringLiteral("!\\(999\\)000-00-00;1;_"));
  EXPECT_EQ(f->PickerHired->Date(), EncodeDate(2024, 1, 15));
  EXPECT_EQ(f->NCheck->ShortCut(), ShortCut('P', TShiftState{ssCtrl}));
  EXPECT_FALSE(f->NAbout->Enabled());

  const String png = QDir::temp().filePath(QStringLiteral("kez_employee_dialog.png"));
  // Checking an empty name complains in a box.
  Driver->ExpectMessageBox(QStringLiteral("Введите ФИО"), QStringLiteral("Ошибка"), IDOK);
  // These steps only run once ShowModal below is up. They capture locals by reference, which is
  // sound because ShowModal is called in the same scope.
  Driver->WhileModal([&] {
    // The name is still empty here, so this takes the message box branch and Checks stays 0.
    Driver->ChooseMenu(f, QStringLiteral("Файл|Проверить"));
    // The label's accelerator takes the focus to its edit; typing passes the edit's key filter.
    Driver->KeyClick(Word('A'), TShiftState{ssAlt});
    EXPECT_EQ(f->ActiveControl(), f->EditName);
    Driver->Type(QStringLiteral("Пётр7 Иванов"));
    // The same command through its short cut, now with a name filled in, so Checks becomes 1.
    Driver->KeyClick(Word('P'), TShiftState{ssCtrl});
    Driver->Focus(f->EditPhone);
    // Home puts the caret at the start of the mask, so the ten digits fill it from the first
    // position as 495, 123, 45 and 67.
    Driver->KeyClick(VK_HOME);
    Driver->Type(QStringLiteral("4951234567"));
    Driver->ChooseItem(f->ComboDept, QStringLiteral("Сборочный цех"));
    Driver->Click(f->CheckWorking);
    Driver->Click(f->RadioShift->Buttons(1));
    Driver->KeyClick(VK_F2);
    // The picture has to be taken inside the modal session, as the form is hidden once ShowModal
    // returns.
    EXPECT_TRUE(Driver->SavePng(f, png));
    EXPECT_TRUE(Driver->IsEnabled(f->ButtonOK));
    EXPECT_EQ(Driver->CaptionOf(f->ButtonOK), QStringLiteral("Сохранить"));
    // Enter belongs to the default button wherever the focus is.
    Driver->KeyClick(VK_RETURN);
  });
  EXPECT_EQ(f->ShowModal(), mrOk);
  EXPECT_TRUE(Driver->AllExpectationsMet());
  EXPECT_EQ(f->Checks, 1);
  EXPECT_EQ(f->OkClicks, 1);
  EXPECT_EQ(f->EditName->Text(), QStringLiteral("Петр Иванов"));
  // The mask's brackets and dashes are part of Text, not just the typed digits.
  EXPECT_EQ(f->EditPhone->Text(), QStringLiteral("(495)123-45-67"));
  EXPECT_EQ(f->ComboDept->ItemIndex(), 1);
  EXPECT_FALSE(f->CheckWorking->Checked());
  EXPECT_EQ(f->RadioShift->ItemIndex(), 1);
  // The order follows the steps: the department choice is logged before F2.
  EXPECT_EQ(f->Log, (QStringList{"Сборочный цех", "F2"}));
  EXPECT_FALSE(f->Visible());

  // The picture: the client area under the menu bar, with its controls painted.
  const QImage img(png);
  // QImage is null when the file can't be loaded, which would make the size checks meaningless.
  ASSERT_FALSE(img.isNull());
  EXPECT_EQ(img.width(), f->ClientWidth());
  EXPECT_GT(img.height(), f->ClientHeight());
}
