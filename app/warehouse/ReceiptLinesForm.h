// The lines of one receipt order "Ведение спецификаций (38)": which item arrived, how much and at which price.
// Lines are added through TForm40 and deleted while not accepted; a double click accepts a line into the
// stock of the order's warehouse, once.
#pragma once

#include <memory>

#include "app/shared/RefDataForms.h"
#include "framework/ado/ADODB.h"

class TForm38 : public TForm {
  DECLARE_CLASS(TForm38, TForm)
 public:
  explicit TForm38(TComponent* AOwner) : TForm(AOwner) {}

  TGroupBox* GroupBox1 = nullptr;
  TLabel* Label1 = nullptr;
  TLabel* Label2 = nullptr;
  TLabel* Label3 = nullptr;
  TLabel* Label4 = nullptr;
  TLabel* Label5 = nullptr;
  TDBEditEh* DBEditEh1 = nullptr;
  TDBEditEh* DBEditEh2 = nullptr;
  TDBEditEh* DBEditEh3 = nullptr;
  TDBEditEh* DBEditEh4 = nullptr;
  TDBEditEh* DBEditEh5 = nullptr;
  TButton* Button5 = nullptr;
  TDBGridEh* DBGridEh1 = nullptr;
  TPanel* Panel1 = nullptr;
  TButton* Button1 = nullptr;
  TButton* Button2 = nullptr;
  TButton* Button3 = nullptr;
  TButton* Button4 = nullptr;
  TDataSource* DataSource1 = nullptr;
  TDataSource* DataSource2 = nullptr;
  TADOQuery* spec_in = nullptr;
  TADOQuery* cnt_stock = nullptr;

  // The order whose lines are shown (set by the orders list).
  int StockInId = 0;

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void DBGridEh1GetCellParams(TObject* Sender, TColumnEh* Column, TFont* AFont, TColor& Background,
                              TGridDrawState State);
  // Accepts the current line into stock.
  void DBGridEh1DblClick(TObject* Sender);
  void Button1Click(TObject* Sender);
  void Button2Click(TObject* Sender);
  void Button3Click(TObject* Sender);
  // "Выход": the orders list is read again, so that its marking follows the acceptances.
  void Button4Click(TObject* Sender);

};

extern TForm38* Form38;
