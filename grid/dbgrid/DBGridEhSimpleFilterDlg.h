// The simple filter dialog: up to two conditions on one column (an operator from a list and a value typed or
// picked from the column's values) joined by AND or OR, written into the column's filter text on OK and
// read back from it on opening. One dialog serves the whole application.
#pragma once

#include "framework/controls/ExtCtrls.h"
#include "framework/controls/Forms.h"
#include "framework/controls/StdCtrls.h"
#include "grid/dbgrid/DBGridEhFilter.h"
#include "grid/editors/DBCtrlsEh.h"

class TDBGridEhSimpleFilterDialog : public TForm {
  DECLARE_CLASS(TDBGridEhSimpleFilterDialog, TForm)
  PUBLISHED_ACCESS(TDBGridEhSimpleFilterDialog);

 public:
  explicit TDBGridEhSimpleFilterDialog(TComponent* AOwner) : TForm(AOwner) {}

  TLabel* Label1 = nullptr;
  TBevel* Bevel1 = nullptr;
  TComboBox* ComboBox1 = nullptr;
  TComboBox* ComboBox2 = nullptr;
  TEdit* Edit1 = nullptr;
  TEdit* Edit2 = nullptr;
  TRadioButton* rbAnd = nullptr;
  TRadioButton* rbOr = nullptr;
  TLabel* Label2 = nullptr;
  TLabel* Label3 = nullptr;
  TButton* bOk = nullptr;
  TButton* bCancel = nullptr;
  TDBComboBoxEh* DBComboBoxEh1 = nullptr;
  TDBComboBoxEh* DBComboBoxEh2 = nullptr;

  TColumnEh* Column = nullptr;
  bool ChildrenRightToLeft = false;

  void Init();
  void InitSignComboBox(TComboBox* ComboBox);
  void InitValuesComboBox(TDBComboBoxEh* ComboBox, TEdit* Pos);
  void FillColumnValueList(TStrings* Items);
  void FillDialogFromColumnFilter(TSTColumnFilterEh* STFilter);
  void FillDialogFromColumnFilter1(TSTFilterOperatorEh Operator, const Variant& Operand,
                                   TDBComboBoxEh* OperandComboBox, TComboBox* OperatorComboBox);
  void SetFilterFromDialog();
  void SetFilterFromDialog1(String& FilterString, TComboBox* OperatorComboBox, TDBComboBoxEh* OperandComboBox);
  void ApplyLanguageTexts();
  // The operator code of the box's selected entry (the empty entry when none is selected).
  Integer SelectedCode(TComboBox* OperatorComboBox);
  void SelectCode(TComboBox* OperatorComboBox, Integer Code);

  void FormCreate(TObject* Sender);
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  void DBComboBoxEh1Change(TObject* Sender) { (void)Sender; }
  // A settings change reloads the texts; a change of the reading order mirrors the children once.
  void WndProc(TMessage& Message) override;
};

// Opens the dialog for the column; True when it closed with OK (the filter text is then the column's).
bool ShowSimpleFilterDialog(TColumnEh* Column);
