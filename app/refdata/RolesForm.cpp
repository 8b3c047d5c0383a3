/*
 * Registers the roles list form; its behaviour comes from TRefListForm.
 */
#include "app/refdata/RolesForm.h"

TForm32* Form32 = nullptr;

IMPLEMENT_CLASS(TForm32, TRefListForm)
PUBLISHED_BEGIN(TForm32)
  PUBLISH_COMPONENT(DBGrid1);
PUBLISHED_END
