// The value-field dialog of a pivot layout: the user picks the summary function and the display format of one
// value field. `ExecuteEditPivotFieldDialogEh` runs it modally and writes back through the value field's setters;
// the value list of the pivot tool box opens it on a double click.
#pragma once

#include "framework/controls/Forms.h"
#include "framework/controls/StdCtrls.h"
#include "grid/editors/DBCtrlsEh.h"
#include "grid/pivot/PivotGridsEh.h"

using TPivotValueTypesEh = TSet<TPivotValueTypeEh, 16>;

class TfEditPivotField : public TForm {
  DECLARE_CLASS(TfEditPivotField, TForm)
  PUBLISHED_ACCESS(TfEditPivotField);

 public:
  explicit TfEditPivotField(TComponent* AOwner) : TForm(AOwner) {}

  TLabel* lFieldName = nullptr;
  TLabel* fAggrFunc = nullptr;
  TListBox* ListBox1 = nullptr;
  TLabel* lDisplayFormat = nullptr;
  TDBComboBoxEh* cbDisplayFormat = nullptr;
  TButton* bOk = nullptr;
  TButton* bCancel = nullptr;

  TPivotValueTypeEh SumFunction() const { return FSumFunction; }
  // Stores the function and selects its entry in the list (nothing when the list does not show it).
  void SetSumFunction(TPivotValueTypeEh Value);
  TPivotValueTypesEh VisibleAggregateFunction() const { return FVisibleAggregateFunction; }
  // Stores the set and refills the list in the functions' order; the custom function is never listed.
  void SetVisibleAggregateFunction(TPivotValueTypesEh Value);
  void UpdateLocaleTexts();
  void UpdateSumFunctionSelection();
  // The function of the selected entry; false when nothing is selected.
  bool SelectedSumFunction(TPivotValueTypeEh& Value) const;

  void FormCreate(TObject* Sender);

 protected:
  void WndProc(TMessage& Message) override;

 private:
  TPivotValueTypeEh FSumFunction = svtSumEh;
  TPivotValueTypesEh FVisibleAggregateFunction;
};

// Opens the dialog for the value field with the given functions on offer; true when the user confirmed.
bool ExecuteEditPivotFieldDialogEh(TPivotFieldValueInfoEh* Info, TPivotValueTypesEh VisibleFunctions);
