// The material reserve "Резерв ТМЦ (48)": the request lines of one product with their material and paint needs
// and what is free in stock; "Резерв" reserves the material and paint of one line.
#pragma once

#include "app/shared/RefDataForms.h"
#include "framework/ado/ADODB.h"

class TForm48 : public TForm {
  DECLARE_CLASS(TForm48, TForm)
 public:
  explicit TForm48(TComponent* AOwner) : TForm(AOwner) {}

  TDBEditEh* DBEditEh1 = nullptr;
  TDBGridEh* DBGridEh1 = nullptr;
  TPanel* Panel1 = nullptr;
  TButton* Button1 = nullptr;
  TButton* Button2 = nullptr;
  TDataSource* DataSource1 = nullptr;
  TADOQuery* proc_tech = nullptr;

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  // Reserves the current line.
  void Button1Click(TObject* Sender);
};

extern TForm48* Form48;
