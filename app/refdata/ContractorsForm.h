// The counterparties list: the legal entities of requests and receipt orders, kept through the dialog TForm14.
#pragma once

#include "app/shared/RefDataForms.h"

class TForm34 : public TRefListForm {
  DECLARE_CLASS(TForm34, TRefListForm)
 public:
  explicit TForm34(TComponent* AOwner);

  TDBGridEh* DBGrid1 = nullptr;

  void Button1Click(TObject* Sender) override;
  void Button2Click(TObject* Sender) override;
};

extern TForm34* Form34;
