// The counterparty dialog: a new legal entity or a change of the list's current one.
#pragma once

#include "app/RefDataForms.h"

class TForm14 : public TRefDialogForm {
  DECLARE_CLASS(TForm14, TRefDialogForm)
 public:
  explicit TForm14(TComponent* AOwner) : TRefDialogForm(AOwner) {}

  TEdit* Edit1 = nullptr;
  TEdit* Edit2 = nullptr;
  TEdit* Edit3 = nullptr;
  TEdit* Edit4 = nullptr;
  TButton* Button5 = nullptr;
  TButton* Button6 = nullptr;

  void Button5Click(TObject* Sender);
};

extern TForm14* Form14;
