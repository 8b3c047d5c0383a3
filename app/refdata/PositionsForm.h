// The staff positions list, kept through the dialog TForm27.
#pragma once

#include "app/shared/RefDataForms.h"

class TForm26 : public TRefListForm {
  DECLARE_CLASS(TForm26, TRefListForm)
 public:
  explicit TForm26(TComponent* AOwner);

  TDBGridEh* DBGrid1 = nullptr;

  void Button1Click(TObject* Sender) override;
  void Button2Click(TObject* Sender) override;
};

extern TForm26* Form26;
