// The issue list "Потребность ТМЦ (47)": every reserve row; "Отгрузить" releases one, which puts its request
// line into work with its production operations.
#pragma once

#include "app/shared/RefDataForms.h"
#include "framework/ado/ADODB.h"

class TForm47 : public TForm {
  DECLARE_CLASS(TForm47, TForm)
 public:
  explicit TForm47(TComponent* AOwner) : TForm(AOwner) {}

  TDBGridEh* DBGridEh1 = nullptr;
  TPanel* Panel1 = nullptr;
  TButton* Button1 = nullptr;
  TButton* Button2 = nullptr;
  TButton* Button3 = nullptr;
  TButton* Button4 = nullptr;
  TDataSource* DataSource1 = nullptr;
  TADOQuery* tp_operation = nullptr;

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  // Releases the current reserve row.
  void Button1Click(TObject* Sender);
};

extern TForm47* Form47;
