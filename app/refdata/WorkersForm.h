// The workers list: the shop's employees with position, department and role, kept through the dialog TForm2.
// With a non-zero Tag it is the worker picker of the shift-record entry.
#pragma once

#include "app/shared/RefDataForms.h"

class TForm5 : public TRefListForm {
  DECLARE_CLASS(TForm5, TRefListForm)
 public:
  explicit TForm5(TComponent* AOwner) : TRefListForm(AOwner) {}

  TDBGridEh* DBGrid1 = nullptr;

  // 0 whenever the list is activated, 1 after a choice in picker mode.
  int Picked = 0;

  void FormActivate(TObject* Sender) override;
  void Button1Click(TObject* Sender) override;
  void Button2Click(TObject* Sender) override;
  void Button3Click(TObject* Sender) override;
};

extern TForm5* Form5;
