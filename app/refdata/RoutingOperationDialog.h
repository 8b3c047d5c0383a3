// The operation dialog of the routing editor: position, operation type (picked from TForm8), result state and
// piece price of one operation of the routing.
#pragma once

#include "app/shared/RefDataForms.h"
#include "framework/ado/ADODB.h"

class TForm10 : public TRefDialogForm {
  DECLARE_CLASS(TForm10, TRefDialogForm)
 public:
  explicit TForm10(TComponent* AOwner) : TRefDialogForm(AOwner) {}

  TDBNumberEditEh* Edit1 = nullptr;
  TEdit* Edit2 = nullptr;
  TButton* Button4 = nullptr;
  TDBLookupComboboxEh* cb_operation_state = nullptr;
  TDBNumberEditEh* Edit3 = nullptr;
  TButton* Button3 = nullptr;
  TButton* Button2 = nullptr;
  TADOTable* operation_state = nullptr;
  TDataSource* DataSource1 = nullptr;
  TADOQuery* max_num = nullptr;
  TADOCommand* norm_ins = nullptr;

  // The chosen operation type.
  int TypeId = 0;

  void FormActivate(TObject* Sender);
  // "...": the operation-type picker.
  void Button4Click(TObject* Sender);
  // "Записать".
  void Button1Click(TObject* Sender);
  // The item list as a picker (bound to no control).
  void Button3Click(TObject* Sender);
  void Edit1KeyPress(TObject* Sender, Char& Key);
  void Edit3KeyPress(TObject* Sender, Char& Key);
};

extern TForm10* Form10;
