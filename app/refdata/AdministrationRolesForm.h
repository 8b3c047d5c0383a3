// The roles list opened by the menu item "Администрарование": read-only, without a filter.
#pragma once

#include "app/shared/RefDataForms.h"

class TForm35 : public TRefListForm {
  DECLARE_CLASS(TForm35, TRefListForm)
 public:
  explicit TForm35(TComponent* AOwner) : TRefListForm(AOwner) {}

  TDBGridEh* DBGrid1 = nullptr;
};

extern TForm35* Form35;
