// The lines of one production request "Ведение данных (42)": which products, how many, in which paint. Lines
// are added through TForm44 and deleted while not in work; lines not yet in work are pale pink.
#pragma once

#include <memory>

#include "app/RefDataForms.h"
#include "framework/ado/ADODB.h"

class TForm42 : public TForm {
  DECLARE_CLASS(TForm42, TForm)
 public:
  explicit TForm42(TComponent* AOwner) : TForm(AOwner) {}

  TGroupBox* GroupBox1 = nullptr;
  TLabel* Label1 = nullptr;
  TLabel* Label2 = nullptr;
  TLabel* Label3 = nullptr;
  TLabel* Label4 = nullptr;
  TLabel* Label5 = nullptr;
  TLabel* Label6 = nullptr;
  TDBEdit* DBEditEh1 = nullptr;
  TDBEdit* DBEditEh2 = nullptr;
  TDBEdit* DBEditEh3 = nullptr;
  TDBEdit* DBEditEh4 = nullptr;
  TDBEdit* DBEditEh5 = nullptr;
  TDBGrid* DBGridEh1 = nullptr;
  TPanel* Panel1 = nullptr;
  TButton* Button1 = nullptr;
  TButton* Button2 = nullptr;
  TButton* Button3 = nullptr;
  TButton* Button4 = nullptr;
  TDataSource* DataSource1 = nullptr;
  TDataSource* DataSource2 = nullptr;
  TADOQuery* app_spec = nullptr;

  // The request whose lines are shown (set by the requests list).
  int AppDocId = 0;

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void DBGridEh1GetCellParams(TObject* Sender, TColumn* Column, TFont* AFont, TColor& Background,
                              TGridDrawState State);
  void Button1Click(TObject* Sender);
  void Button3Click(TObject* Sender);
  void Button4Click(TObject* Sender);

 private:
  std::unique_ptr<RefData::TGridCellExtras> FGridExtras;
};

extern TForm42* Form42;
