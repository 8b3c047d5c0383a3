// The receipt line dialog "Ведение спецификации (40)": the item (picked in the items list), quantity, price
// and unit of one line of the order shown by TForm38.
#pragma once

#include "app/shared/RefDataForms.h"

class TForm40 : public TRefDialogForm {
  DECLARE_CLASS(TForm40, TRefDialogForm)
 public:
  explicit TForm40(TComponent* AOwner) : TRefDialogForm(AOwner) {}

  TLabel* Label1 = nullptr;
  TLabel* Label2 = nullptr;
  TLabel* Label3 = nullptr;
  TLabel* Label4 = nullptr;
  TLabel* Label5 = nullptr;
  TEdit* Edit2 = nullptr;
  TButton* Button5 = nullptr;
  TDBNumberEditEh* Edit3 = nullptr;
  TDBNumberEditEh* Edit4 = nullptr;
  TDBLookupComboboxEh* cb_msm = nullptr;
  TDBText* DBText1 = nullptr;
  TButton* Button6 = nullptr;
  TButton* Button1 = nullptr;
  TButton* Button2 = nullptr;
  TDataSource* DataSource1 = nullptr;

  // The item of the line (set by the picker or from the line being changed) and the line being changed.
  int ItemId = 0;
  int LineId = 0;

  // The item picker: the items list in mode 4 over every item that is not a product.
  void Button5Click(TObject* Sender);
  // Quantity and price take digits, "," and "." and Backspace only.
  void Edit3KeyPress(TObject* Sender, Char& Key);
  void Button1Click(TObject* Sender);

 protected:
  std::vector<TDBLookupComboboxEh*> WheelLookups() const override { return {cb_msm}; }
};

extern TForm40* Form40;
