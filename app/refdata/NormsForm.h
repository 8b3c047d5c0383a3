// The norms grid of an operation: norm, price and bonus rows of accounts_dep.norm, edited in place.
#pragma once

#include "app/shared/RefDataForms.h"
#include "framework/ado/ADODB.h"

class TForm22 : public TForm {
  DECLARE_CLASS(TForm22, TForm)
 public:
  explicit TForm22(TComponent* AOwner) : TForm(AOwner) {}

  TDBGridEh* DBGrid1 = nullptr;
  TPanel* Panel1 = nullptr;
  TButton* Button1 = nullptr;
  TButton* Button2 = nullptr;
  TADOTable* norm = nullptr;
  TDataSource* DataSource1 = nullptr;

  void FormCreate(TObject* Sender);
  void DBGrid1ColEnter(TObject* Sender);
  void DBGrid1ColExit(TObject* Sender);
  // "Сохранить".
  void Button1Click(TObject* Sender);
  // "Удалить": the last row stays.
  void Button2Click(TObject* Sender);

 private:
  // The current row was inserted by the grid and still needs its operation.
  bool FNewRow = false;
};

extern TForm22* Form22;
