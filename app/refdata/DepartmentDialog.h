// The department dialog: a new department or a change of the list's current one, with its parent and, for
// a warehouse, its kind.
#pragma once

#include "app/shared/RefDataForms.h"

class TForm31 : public TRefDialogForm {
  DECLARE_CLASS(TForm31, TRefDialogForm)
 public:
  explicit TForm31(TComponent* AOwner) : TRefDialogForm(AOwner) {}

  TEdit* Edit1 = nullptr;
  TEdit* Edit2 = nullptr;
  TDBLookupComboboxEh* p_department = nullptr;
  TCheckBox* CheckBox1 = nullptr;
  TLabel* Label3 = nullptr;
  TDBComboBoxEh* type_combo = nullptr;
  TButton* Button1 = nullptr;
  TButton* Button2 = nullptr;
  TADOTable* cb_department = nullptr;
  TDataSource* DataSource1 = nullptr;

  void FormClose(TObject* Sender, TCloseAction& Action);
  void CheckBox1Click(TObject* Sender);
  void Button1Click(TObject* Sender);

  // Shows the warehouse kind (-1: not a warehouse) in the tick box and the kind list.
  void ShowWarehouseKind(Integer Kind);

 protected:
  std::vector<TDBLookupComboboxEh*> WheelLookups() const override { return {p_department}; }
  std::vector<RefData::TColumnEdit> ColumnEdits() const override {
    return {{Edit1, u"cmn_department.department", u"s_caption"},
            {Edit2, u"cmn_department.department", u"s_description"}};
  }
};

extern TForm31* Form31;
