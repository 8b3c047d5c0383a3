/*
 * Publishes the list form's grid and defines the global form pointer, without handlers.
 */
#include "app/refdata/AdministrationRolesForm.h"

TForm35* Form35 = nullptr;

IMPLEMENT_CLASS(TForm35, TRefListForm)
PUBLISHED_BEGIN(TForm35)
  PUBLISH_COMPONENT(DBGrid1);
PUBLISHED_END
