// The lines of one receipt order "Ведение спецификаций (38)": which item arrived, how much and at which price.
// Lines are added through TForm40 and deleted while not accepted; a double click accepts a line into the
// stock of the order's warehouse, once.
#pragma once

#include <memory>

#include "app/RefDataForms.h"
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
  TDBEdit* DBEditEh1 = nullptr;
  TDBEdit* DBEditEh2 = nullptr;
  TDBEdit* DBEditEh3 = nullptr;
  TDBEdit* DBEditEh4 = nullptr;
  TDBEdit* DBEditEh5 = nullptr;
  TButton* Button5 = nullptr;
  TDBGrid* DBGridEh1 = nullptr;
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
  void DBGridEh1GetCellParams(TObject* Sender, TColumn* Column, TFont* AFont, TColor& Background,
                              TGridDrawState State);
  // Accepts the current line into stock.
  void DBGridEh1DblClick(TObject* Sender);
  void Button1Click(TObject* Sender);
  void Button2Click(TObject* Sender);
  void Button3Click(TObject* Sender);
  // "Выход": the orders list is read again, so that its marking follows the acceptances.
  void Button4Click(TObject* Sender);

 private:
  std::unique_ptr<RefData::TGridCellExtras> FGridExtras;
};

extern TForm38* Form38;
