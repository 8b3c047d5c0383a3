// The departments list: the tree of departments and warehouses, kept through the dialog TForm31.
#pragma once

#include "app/shared/RefDataForms.h"

class TForm30 : public TRefListForm {
  DECLARE_CLASS(TForm30, TRefListForm)
 public:
  explicit TForm30(TComponent* AOwner);

  TDBGridEh* DBGrid1 = nullptr;

  void Button1Click(TObject* Sender) override;
  void Button2Click(TObject* Sender) override;
};

extern TForm30* Form30;
