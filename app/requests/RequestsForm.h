// The production requests list "Заявки в производство (41)": request headers, kept through the header dialog
// TForm43; a row opens the request's lines (TForm42).
#pragma once

#include <memory>

#include "app/shared/RefDataForms.h"
#include "framework/ado/ADODB.h"

class TForm41 : public TForm {
  DECLARE_CLASS(TForm41, TForm)
 public:
  explicit TForm41(TComponent* AOwner) : TForm(AOwner) {}

  TDBGridEh* DBGridEh1 = nullptr;
  TPanel* Panel1 = nullptr;
  TButton* Button1 = nullptr;
  TButton* Button2 = nullptr;
  TButton* Button3 = nullptr;
  TButton* Button4 = nullptr;
  TDataSource* DataSource1 = nullptr;
  TADOQuery* cnt_order_in = nullptr;

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void DBGridEh1DblClick(TObject* Sender);
  void DBGridEh1Columns6CellButtons0Click(TObject* Sender, bool& Handled);
  void Button1Click(TObject* Sender);
  void Button2Click(TObject* Sender);
  void Button3Click(TObject* Sender);
  void Button4Click(TObject* Sender);


 private:
  void OpenLines();
};

extern TForm41* Form41;
