// The pivot value-field dialog driven through its controls: the functions offered, the value field's function
// selected, a choice and a display format written back on OK, nothing written on Cancel.
#include <gtest/gtest.h>

#include <QDir>

#include "grid/pivot/EditPivotFieldFormEh.h"
#include "tests/support/TestDriver.h"

namespace {

// Each test passes Run an action that works the dialog's controls while it is modal, then reads
// the outcome from Info, which the dialog was given by pointer. SetUp starts Info at svtCountEh
// and "#,##0", so a later check can tell a written value from an untouched one. Info lives as long
// as the test, so a second Run starts from what the first left.
class EditPivotFieldForm : public ::testing::Test {
 protected:
  void SetUp() override {
    D.OnFailure = [](const String& M) { ADD_FAILURE() << M.toStdString(); };
    Info.SetPivotFieldName(QStringLiteral("Сумма"));
    Info.SetSumFunction(svtCountEh);
    Info.SetDisplayFormat(QStringLiteral("#,##0"));
  }
  // The action is handed to WhileModal before the dialog opens, because the Execute call returns
  // only once the dialog is closed. Action must therefore end by clicking OK or Cancel; the tests
  // expect true after the first and false after the second.
  bool Run(TPivotValueTypesEh Visible, const std::function<void(TfEditPivotField*)>& Action) {
    D.WhileModal([&] {
      auto* F = D.FindForm<TfEditPivotField>();
      // A fatal assertion returns from this lambda only: Action is skipped, but Run still goes on.
      ASSERT_NE(F, nullptr);
      Action(F);
    });
    return ExecuteEditPivotFieldDialogEh(&Info, Visible);
  }
  static QStringList Items(TfEditPivotField* F) {
    QStringList L;
    for (Integer I = 0; I < F->ListBox1->Items()->Count(); ++I) L << F->ListBox1->Items()->Strings(I);
    return L;
  }
  TTestDriver D{15};
  TPivotFieldValueInfoEh Info;
};

TEST_F(EditPivotFieldForm, OffersEveryFunctionButCustomAndWritesTheChoiceBack) {
  TPivotValueTypesEh All;
  // svtCustomEh is put in the set on purpose, so the eleven names expected below show that the
  // dialog leaves it out.
  for (int F = svtSumEh; F <= svtCustomEh; ++F) All << static_cast<TPivotValueTypeEh>(F);
  EXPECT_TRUE(Run(All, [&](TfEditPivotField* F) {
    EXPECT_EQ(F->Caption(), QStringLiteral("Параметры поля значений"));
    EXPECT_EQ(F->fAggrFunc->Caption(), QStringLiteral("Операция:"));
    EXPECT_EQ(F->lDisplayFormat->Caption(), QStringLiteral("Числовой формат:"));
    EXPECT_EQ(F->bCancel->Caption(), QStringLiteral("Отмена"));
    EXPECT_EQ(F->lFieldName->Caption(), QStringLiteral("Сумма"));
    EXPECT_TRUE(F->lFieldName->Font()->Style().Contains(fsBold));
    EXPECT_EQ(Items(F), (QStringList{"Сумма", "Количество", "Среднее", "Максимум", "Минимум", "Количество уникальных",
                                     "Произведение", "Несмещенное отклонение", "Смещенное отклонение",
                                     "Несмещенная дисперсия", "Смещенная дисперсия"}));
    EXPECT_EQ(F->ListBox1->ItemIndex(), 1) << "the value field's function is selected";
    EXPECT_EQ(F->cbDisplayFormat->Text(), QStringLiteral("#,##0"));
    D.SavePng(F, QDir::temp().filePath("kez_pivot_value_field_dialog.png"));
    D.ChooseItem(F->ListBox1, QStringLiteral("Максимум"));
    D.Focus(F->cbDisplayFormat);
    // Emptied before typing, so that "0.00" cannot be mixed with the old "#,##0".
    F->cbDisplayFormat->SetText(QString());
    D.Type(QStringLiteral("0.00"));
    D.Click(F->bOk);
  }));
  EXPECT_EQ(Info.SumFunction(), svtMaxEh);
  EXPECT_EQ(Info.DisplayFormat(), QStringLiteral("0.00"));
}

TEST_F(EditPivotFieldForm, AFunctionNotOfferedKeepsItsValueAndCancelChangesNothing) {
  const TPivotValueTypesEh SumMax{svtSumEh, svtMaxEh};
  // Count is not offered: nothing is selected, and OK keeps Count but writes the format.
  EXPECT_TRUE(Run(SumMax, [&](TfEditPivotField* F) {
    EXPECT_EQ(Items(F), (QStringList{"Сумма", "Максимум"}));
    EXPECT_EQ(F->ListBox1->ItemIndex(), -1);
    F->cbDisplayFormat->SetText(QStringLiteral("0.0"));
    D.Click(F->bOk);
  }));
  EXPECT_EQ(Info.SumFunction(), svtCountEh);
  EXPECT_EQ(Info.DisplayFormat(), QStringLiteral("0.0"));
  // This run starts from svtCountEh and "0.0". Both the function and the format are changed before
  // Cancel, so a write of either would show below.
  EXPECT_FALSE(Run(SumMax, [&](TfEditPivotField* F) {
    D.ChooseItem(F->ListBox1, QStringLiteral("Сумма"));
    F->cbDisplayFormat->SetText(QStringLiteral("#"));
    D.Click(F->bCancel);
  }));
  EXPECT_EQ(Info.SumFunction(), svtCountEh);
  EXPECT_EQ(Info.DisplayFormat(), QStringLiteral("0.0"));
}

}  // namespace
