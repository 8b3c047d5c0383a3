// The roles list opened by the menu item "Роли": read-only, with the filter as you type.
#pragma once

#include "app/shared/RefDataForms.h"

class TForm32 : public TRefListForm {
  DECLARE_CLASS(TForm32, TRefListForm)
 public:
  explicit TForm32(TComponent* AOwner) : TRefListForm(AOwner) {}

  TDBGridEh* DBGrid1 = nullptr;
};

extern TForm32* Form32;
