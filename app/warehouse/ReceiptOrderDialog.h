// The receipt order header dialog "Ведение приходных ордеров": a new order (Tag 1) or a change of the orders
// list's current one: counterparty, date, accompanying document and receiving warehouse.
#pragma once

#include "app/shared/RefDataForms.h"
#include "framework/ado/ADODB.h"
#include "framework/controls/ComCtrls.h"
#include "grid/editors/DBCtrlsEhDateTime.h"

class TForm39 : public TRefDialogForm {
  DECLARE_CLASS(TForm39, TRefDialogForm)
 public:
  explicit TForm39(TComponent* AOwner) : TRefDialogForm(AOwner) {}

  TLabel* Label1 = nullptr;
  TLabel* Label2 = nullptr;
  TLabel* Label3 = nullptr;
  TLabel* Label4 = nullptr;
  TLabel* Label5 = nullptr;
  TEdit* Edit1 = nullptr;
  TDBLookupComboboxEh* cb_jur_person = nullptr;
  TDBDateTimeEditEh* DateTimePicker1 = nullptr;
  TEdit* Edit2 = nullptr;
  TDBLookupComboboxEh* cb_department = nullptr;
  TButton* Button1 = nullptr;
  TButton* Button2 = nullptr;
  TADOQuery* jur_person = nullptr;
  TADOQuery* department = nullptr;
  TDataSource* DataSource1 = nullptr;
  TDataSource* DataSource2 = nullptr;

  // The date keeps what was typed (RefData::KeepTypedDates).
  void FormCreate(TObject* Sender) override;
  // "Номер:" and "Сопроводит. док-т:" take digits and Backspace only.
  void Edit1KeyPress(TObject* Sender, Char& Key);
  void Button1Click(TObject* Sender);

 protected:
  std::vector<TDBLookupComboboxEh*> WheelLookups() const override { return {cb_jur_person, cb_department}; }
  std::vector<RefData::TColumnEdit> ColumnEdits() const override {
    return {{Edit2, u"stk_stocks.stock_in", u"id_accomp_doc"}};
  }
};

extern TForm39* Form39;
