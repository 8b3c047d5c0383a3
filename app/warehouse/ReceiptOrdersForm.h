// The receipt orders list "Приходные ордера (37)": the headers of receipt orders, kept through the header
// dialog TForm39; a row opens the order's lines (TForm38). Orders with lines not yet accepted are pale pink.
#pragma once

#include <memory>

#include "app/shared/RefDataForms.h"
#include "framework/ado/ADODB.h"

class TForm37 : public TForm {
  DECLARE_CLASS(TForm37, TForm)
 public:
  explicit TForm37(TComponent* AOwner) : TForm(AOwner) {}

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
  void DBGridEh1GetCellParams(TObject* Sender, TColumnEh* Column, TFont* AFont, TColor& Background,
                              TGridDrawState State);
  void DBGridEh1TitleClick(TColumnEh* Column);
  void DBGridEh1DblClick(TObject* Sender);
  void DBGridEh1Columns4CellButtons0Click(TObject* Sender, bool& Handled);
  void Button1Click(TObject* Sender);
  void Button2Click(TObject* Sender);
  void Button3Click(TObject* Sender);


 private:
  void OpenLines();
};

extern TForm37* Form37;
