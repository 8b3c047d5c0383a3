// The production summary "Текущее производство (46)": all request lines totalled per product (ordered, made,
// still to make, material needed and in stock); a double click opens the material reserve (TForm48) for the
// product's lines. "Склад" is the free rest of the material the reserve takes (the first routing's), the same
// figure the reserve window shows and checks: stock rows only ever grow, so their sum is what was received.
#pragma once

#include "app/shared/RefDataForms.h"
#include "framework/ado/ADODB.h"

class TForm46 : public TForm {
  DECLARE_CLASS(TForm46, TForm)
 public:
  explicit TForm46(TComponent* AOwner) : TForm(AOwner) {}

  TDBGridEh* DBGridEh1 = nullptr;
  TPanel* Panel1 = nullptr;
  TButton* Button1 = nullptr;
  TButton* Button2 = nullptr;
  TButton* Button3 = nullptr;
  TButton* Button4 = nullptr;
  TDataSource* DataSource1 = nullptr;
  TADOQuery* app_spec = nullptr;

  void FormCreate(TObject* Sender);
  void DBGridEh1DblClick(TObject* Sender);
};

extern TForm46* Form46;
