// The data utilities' start-up: a grid's text request that no data-set handler takes over opens the library's
// find dialog.
#include "grid/dbgrid/DBUtilsEh.h"

#include "grid/dbgrid/DBGridEhFindDlgs.h"
#include "grid/memtable/MemTableDataEh.h"

namespace {
void OpenFindDialog(TCustomDBGridEh* Grid, const String& Text, const String& ColumnFieldName, bool Modal) {
  if (ExecuteDBGridEhFindDialogProc)
    ExecuteDBGridEhFindDialogProc(Grid, Text, ColumnFieldName, {}, Modal);
  else
    ExecuteDBGridEhFindDialog(Grid, Text, ColumnFieldName, {}, Modal);
}

const bool DBUtilsEhRegistered = [] {
  if (!DefaultDataSetTextQueryProcEh) DefaultDataSetTextQueryProcEh = OpenFindDialog;
  // The in-memory structure asks the handler of a field's data set for its storage field.
  MTDataFieldForFieldProcEh = [](TMTDataStructEh* Struct, TField* Field) -> TMTDataFieldEh* {
    TDataSetHandlerEh* H = FindDataSetHandler(Field->DataSet());
    return H ? H->BuildDataFieldForField(Struct, Field) : nullptr;
  };
  return true;
}();
}  // namespace
