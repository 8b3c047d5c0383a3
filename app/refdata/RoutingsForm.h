// The routings list ("Техпроцессы"): each routing with its product, source material and total price. A routing
// is kept in the editor TForm33.
#pragma once

#include "app/shared/RefDataForms.h"

class TForm4 : public TRefListForm {
  DECLARE_CLASS(TForm4, TRefListForm)
 public:
  explicit TForm4(TComponent* AOwner);

  TDBGridEh* DBGrid1 = nullptr;
  TCheckBox* CheckBox1 = nullptr;
  TButton* Button5 = nullptr;
  // The operations of every routing, for the export.
  TADOQuery* XLS_Rep = nullptr;

  void FormActivate(TObject* Sender) override;
  void Button1Click(TObject* Sender) override;
  void Button2Click(TObject* Sender) override;
  void Button3Click(TObject* Sender) override;
  void DBGrid1TitleClick(TColumnEh* Column);
  // "Excel": the operations of all routings into a new workbook.
  void Button5Click(TObject* Sender);
  // With "Цены" ticked in maintenance mode: the norms of the data module's current operation.
  void DBGrid1DblClick(TObject* Sender);
};

extern TForm4* Form4;
