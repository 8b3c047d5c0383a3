// The production request header dialog "Ведение данных": a new request (Tag 1) or a change of the requests
// list's current one: counterparty, responsible employee, production and shipping dates.
#pragma once

#include "app/shared/RefDataForms.h"
#include "framework/ado/ADODB.h"
#include "framework/controls/ComCtrls.h"
#include "grid/editors/DBCtrlsEhDateTime.h"

class TForm43 : public TRefDialogForm {
  DECLARE_CLASS(TForm43, TRefDialogForm)
 public:
  explicit TForm43(TComponent* AOwner) : TRefDialogForm(AOwner) {}

  TLabel* Label1 = nullptr;
  TLabel* Label2 = nullptr;
  TLabel* Label3 = nullptr;
  TLabel* Label4 = nullptr;
  TDBLookupComboboxEh* cb_jur_person = nullptr;
  TDBDateTimeEditEh* DateTimePicker1 = nullptr;
  TDBLookupComboboxEh* cb_person = nullptr;
  TDBDateTimeEditEh* DateTimePicker2 = nullptr;
  TButton* Button1 = nullptr;
  TButton* Button2 = nullptr;
  TADOQuery* jur_person = nullptr;
  TADOQuery* person = nullptr;
  TDataSource* DataSource1 = nullptr;
  TDataSource* DataSource2 = nullptr;

  // The dates keep what was typed (RefData::KeepTypedDates).
  void FormCreate(TObject* Sender) override;
  void Button1Click(TObject* Sender);

 protected:
  std::vector<TDBLookupComboboxEh*> WheelLookups() const override { return {cb_jur_person, cb_person}; }
};

extern TForm43* Form43;
