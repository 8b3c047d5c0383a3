// The nomenclature dialog: a new group of items or a change of the list's current one.
#pragma once

#include "app/shared/RefDataForms.h"

class TForm29 : public TRefDialogForm {
  DECLARE_CLASS(TForm29, TRefDialogForm)
 public:
  explicit TForm29(TComponent* AOwner) : TRefDialogForm(AOwner) {}

  TEdit* Edit1 = nullptr;
  TDBLookupComboboxEh* p_department = nullptr;
  TButton* Button1 = nullptr;
  TButton* Button2 = nullptr;
  TADOTable* cb_department = nullptr;
  TDataSource* DataSource1 = nullptr;

  void FormClose(TObject* Sender, TCloseAction& Action);
  void Button1Click(TObject* Sender);

 protected:
  std::vector<TDBLookupComboboxEh*> WheelLookups() const override { return {p_department}; }

 protected:
  std::vector<RefData::TColumnEdit> ColumnEdits() const override {
    return {{Edit1, u"cmn_inventory_items.nomenclature", u"s_caption"}};
  }
};

extern TForm29* Form29;
