// The operation types list, kept through the dialog TForm9. With a non-zero Tag it is the operation-type
// picker of the operation dialog TForm10.
#pragma once

#include "app/shared/RefDataForms.h"

class TForm8 : public TRefListForm {
  DECLARE_CLASS(TForm8, TRefListForm)
 public:
  explicit TForm8(TComponent* AOwner);

  TDBGridEh* DBGrid1 = nullptr;

  void FormCreate(TObject* Sender) override;
  void Button1Click(TObject* Sender) override;
  void Button2Click(TObject* Sender) override;
};

extern TForm8* Form8;
