// The request line dialog "Ведение данных (44)": a product with a routing (picked in the items list), its
// quantity and, for a painted product, the paint. A product stands at most once in a request.
#pragma once

#include "app/shared/RefDataForms.h"
#include "framework/ado/ADODB.h"

class TForm44 : public TRefDialogForm {
  DECLARE_CLASS(TForm44, TRefDialogForm)
 public:
  explicit TForm44(TComponent* AOwner) : TRefDialogForm(AOwner) {}

  TLabel* Label1 = nullptr;
  TLabel* Label2 = nullptr;
  TLabel* Label3 = nullptr;
  TLabel* Label4 = nullptr;
  TLabel* Label5 = nullptr;
  TEdit* Edit2 = nullptr;
  TButton* Button5 = nullptr;
  TDBNumberEditEh* Edit3 = nullptr;
  TDBLookupComboboxEh* LCB_ral = nullptr;
  TDBText* DBText1 = nullptr;
  TButton* Button6 = nullptr;
  TButton* Button1 = nullptr;
  TButton* Button2 = nullptr;
  TADOQuery* ral = nullptr;
  TADOQuery* cnt_ii = nullptr;
  TDataSource* DataSource1 = nullptr;

  // The chosen product and whether it must be painted (1) or not (0); set by the picker.
  int ItemId = 0;
  int HasPaint = 0;

  // The product picker: the items list in mode 5 over the products.
  void Button5Click(TObject* Sender);
  void Button1Click(TObject* Sender);
  // The quantity box takes digits, "," and "." and Backspace only (a lone minus would stand for 0).
  void Edit3KeyPress(TObject* Sender, Char& Key);

 protected:
  std::vector<TDBLookupComboboxEh*> WheelLookups() const override { return {LCB_ral}; }
};

extern TForm44* Form44;
