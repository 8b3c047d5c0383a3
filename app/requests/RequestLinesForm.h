// The lines of one production request "Ведение данных (42)": which products, how many, in which paint. Lines
// are added through TForm44 and deleted while not in work; lines not yet in work are pale pink.
#pragma once

#include <memory>

#include "app/shared/RefDataForms.h"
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
  TDBEditEh* DBEditEh1 = nullptr;
  TDBEditEh* DBEditEh2 = nullptr;
  TDBEditEh* DBEditEh3 = nullptr;
  TDBEditEh* DBEditEh4 = nullptr;
  TDBEditEh* DBEditEh5 = nullptr;
  TDBGridEh* DBGridEh1 = nullptr;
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
  void DBGridEh1GetCellParams(TObject* Sender, TColumnEh* Column, TFont* AFont, TColor& Background,
                              TGridDrawState State);
  void Button1Click(TObject* Sender);
  void Button3Click(TObject* Sender);
  void Button4Click(TObject* Sender);

};

extern TForm42* Form42;
