// Shared between the ADO component sources.
#pragma once

#include "framework/ado/ADODB.h"

namespace ado_detail {
// Raises EOleException with the driver's message and SQLSTATE.
[[noreturn]] void RaiseOle(const EOdbcError& E);
// Own >= 0, else the connection's CommandTimeout.
Integer EffectiveTimeout(Integer Own, TADOConnection* Connection);
// Executes a text whose parameter marks are "?" with these values (preparing it once when Prepare is set) and
// leaves a result with rows open on the statement for fetching.
void ExecuteOnStatement(TOdbcStatement& Statement, const String& ConvertedSQL, const QList<TOdbcValue>& Values,
                        bool Prepare, String& PreparedText);
// Runs a text whose parameter marks are "?" with these values (preparing it once when Prepare is set) and
// fetches the rows of a statement that returns some (at most MaxRows when > 0).
_Recordset RunOnStatement(TOdbcStatement& Statement, const String& ConvertedSQL, const QList<TOdbcValue>& Values,
                          bool Prepare, String& PreparedText, Int64 MaxRows);
// A Variant as ODBC binds it for a value of DataType (ftUnknown: the Variant's own type). EConvertError when
// it does not convert.
TOdbcValue VariantToOdbc(const Variant& Value, TFieldType DataType);
}  // namespace ado_detail
