// The inventory item dialog: a new item or a change of the items list's current one, with its group, type,
// unit, dimensions, mass and paint consumption.
#pragma once

#include "app/shared/RefDataForms.h"

class TForm7 : public TRefDialogForm {
  DECLARE_CLASS(TForm7, TRefDialogForm)
 public:
  explicit TForm7(TComponent* AOwner) : TRefDialogForm(AOwner) {}

  TEdit* Edit1 = nullptr;
  TDBNumberEditEh* Edit2 = nullptr;
  TDBNumberEditEh* Edit3 = nullptr;
  TDBNumberEditEh* Edit4 = nullptr;
  TDBNumberEditEh* Edit5 = nullptr;
  TDBLookupComboboxEh* cb_msm = nullptr;
  TDBLookupComboboxEh* combo_nomenclature = nullptr;
  TDBLookupComboboxEh* cb_operation_state = nullptr;
  TButton* Button1 = nullptr;
  TButton* Button2 = nullptr;
  TADOTable* msm = nullptr;
  TADOTable* nomenclature = nullptr;
  TADOTable* operation_state = nullptr;
  TDataSource* DataSource1 = nullptr;
  TDataSource* DataSource2 = nullptr;
  TDataSource* DataSource3 = nullptr;

  void FormCreate(TObject* Sender) override;
  void FormActivate(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  // The number boxes take digits, "," and "." and Backspace only.
  void Edit2KeyPress(TObject* Sender, Char& Key);
  void Button1Click(TObject* Sender);

  // The lookup tables around a showing.
  void OpenTables();
  void CloseTables();

 protected:
  std::vector<TDBLookupComboboxEh*> WheelLookups() const override { return {combo_nomenclature}; }
  std::vector<RefData::TColumnEdit> ColumnEdits() const override {
    return {{Edit1, u"cmn_inventory_items.inventory_items", u"marka"}};
  }
};

extern TForm7* Form7;
