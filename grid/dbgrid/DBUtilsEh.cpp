// The data utilities' start-up: a grid's text request that no data-set handler takes over opens the library's
// find dialog.
#include "grid/dbgrid/DBUtilsEh.h"

#include "grid/dbgrid/DBGridEhFindDlgs.h"

namespace {
void OpenFindDialog(TCustomDBGridEh* Grid, const String& Text, const String& ColumnFieldName, bool Modal) {
  if (ExecuteDBGridEhFindDialogProc)
    ExecuteDBGridEhFindDialogProc(Grid, Text, ColumnFieldName, {}, Modal);
  else
    ExecuteDBGridEhFindDialog(Grid, Text, ColumnFieldName, {}, Modal);
}

const bool DBUtilsEhRegistered = [] {
  if (!DefaultDataSetTextQueryProcEh) DefaultDataSetTextQueryProcEh = OpenFindDialog;
  return true;
}();
}  // namespace
