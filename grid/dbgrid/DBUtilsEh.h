// The grid library's data utilities: the data-set handler registry (grid/dbgrid/DataSetHandlersEh.h), text search
// over a data grid and the typed column-filter texts.
#pragma once

#include <functional>

#include "framework/db/DB.h"
#include "framework/rtl/Classes.h"
#include "grid/dbgrid/DataSetHandlersEh.h"
#include "grid/base/ToolCtrlsEh.h"

// ---- text search over a data grid and the replaceable string routines (DBUtilsEhSearch.cpp) ----------------

// Decides for the current record whether Column's cell matches (the search panel's cell check).
using TLocateTextCheckValueEventEh = std::function<void(TColumnEh* Column, bool& Found)>;

// The standard text search over a grid's cells, run by the grid's centre when no data-set handler takes
// over. FieldName "" searches the columns the options and the selection name; TimeOut in milliseconds, 0 for
// none. On a hit the data set stays on the record and the column becomes current; otherwise the grid's
// position is put back.
bool SearchGridText(TCustomDBGridEh* Grid, const String& FieldName, const String& Text,
                    const TLocateTextOptionsEh& Options, TLocateTextDirectionEh Direction,
                    TLocateTextMatchingEh Matching, Integer TimeOut,
                    const TLocateTextCheckValueEventEh& OnCompare = TLocateTextCheckValueEventEh());

// String routines the grid tools call through hooks, so that a program can make them see texts its own way
// (letters folded, accents dropped). Each passes both texts through the normalising hook first when it is set.
using TCompareTextProcEh = Integer (*)(const String& S1, const String& S2);
using TPosTextProcEh = Integer (*)(const String& SubStr, const String& S, Integer Offset);
using TNormalizeTextProcEh = String (*)(const String& S);
// AnsiCompareText by default.
extern TCompareTextProcEh CompareTextHookEh;
// The platform's position search from Offset (1-based result, 0 when absent) by default.
extern TPosTextProcEh PosTextHookEh;
// Unset by default.
extern TNormalizeTextProcEh NormalizeTextHookEh;
// The calls through the hooks (the find-text one is FindTextPosHookEh of the tool unit).
Integer CompareTextEh(const String& S1, const String& S2);
Integer FindTextEh(const String& SubStr, const String& S, bool CaseInsensitive, Integer StartPos, bool WholeWords);
Integer PosTextEh(const String& SubStr, const String& S, Integer Offset);
// ---- Column filter expressions ------------------------------------------------------------------------------------
// The typed filter texts of the data grid's filter row, drop-down lists and dialog (">= 10 AND < 20",
// "~ 'abc%'", "In (1, 2)", "=Null"), parsed into a record of at most two conditions whose operands are
// already converted to the column's value type, and the record written back as text or as one data-set
// Filter text in the bracketed-field dialect. The pivot grid's field filters use the same parser.

// How operand texts are converted.
enum TSTOperandTypeEh : Byte { botNon, botString, botNumber, botDateTime, botBoolean };
enum TSTFilterOperatorEh : Byte {
  foNon, foEqual, foNotEqual, foGreaterThan, foLessThan, foGreaterOrEqual, foLessOrEqual, foLike, foNotLike, foIn,
  foNotIn, foNull, foNotNull, foAND, foOR, foValue, foEqualToNull, foNotEqualToNull
};
// The operator a bare operand stands for, and the wildcards it adds to the operand text.
enum TSTFilterDefaultOperatorEh : Byte {
  fdoAuto, fdoEqual, fdoNotEqual, fdoGreaterThan, fdoLessThan, fdoGreaterOrEqual, fdoLessOrEqual, fdoLike,
  fdoNotLike, fdoIn, fdoNotIn, fdoBeginsWith, fdoDoesntBeginWith, fdoEndsWith, fdoDoesntEndWith, fdoContains,
  fdoDoesntContain
};

struct TSTFilterExpressionEh {
  TSTOperandTypeEh ExpressionType = botNon;
  TSTFilterOperatorEh Operator1 = foNon;
  // Null, a string, a double, a date-time, the text "NOW", or a 0-based variant array of such for In lists.
  Variant Operand1 = Null();
  TSTFilterOperatorEh Relation = foNon;
  TSTFilterOperatorEh Operator2 = foNon;
  Variant Operand2 = Null();
};

// The words the text form writes for each operator, and those of the data-set filter dialect.
extern const String STFilterOperatorsStrMapEh[foNotEqualToNull + 1];
extern const String STFilterOperatorsSQLStrMapEh[foNotEqualToNull + 1];
// The operand type of a field of this data type.
TSTOperandTypeEh STFldTypeMapEh(TFieldType DataType);

// Clears the record but its ExpressionType, then fills it from Text and converts the operands by the
// ExpressionType the caller set. True only when a second condition was read. Errors raise Exception with
// the library's message followed by the trimmed text; operands that do not convert raise EConvertError.
bool ParseFilterExpressionText(const String& Text, TSTFilterExpressionEh& Expression,
                               TSTFilterDefaultOperatorEh DefaultOperator);
void ConvertFilterOperand(Variant& Operand, TSTOperandTypeEh OperandType);
void ClearFilterExpression(TSTFilterExpressionEh& Expression);
// The operand as the canonical text writes it: numbers and dates bare (quoted in a list when they hold a
// comma), everything else between single quotes with quotes doubled.
String STFilterOperandToText(const Variant& Operand, bool InList);

// Data-set filter texts from the grid's column filters.
extern const String FilterFieldQuoteLeft;
extern const String FilterFieldQuoteRight;
extern const String FilterSQLMarker;
using TDateValueToDataSetTextEh = std::function<String(TDataSet* DataSet, const Variant& Value)>;
using TSTFilterConditionToTextEh =
    std::function<String(TSTFilterOperatorEh Operator, const Variant& Value, const String& FieldName,
                         TDataSet* DataSet, const TDateValueToDataSetTextEh& DateToText, bool SupportsLike,
                         bool NullAsEquals, bool SupportsIn)>;
String DefaultConditionToDataSetText(TSTFilterOperatorEh Operator, const Variant& Value, const String& FieldName,
                                     TDataSet* DataSet, const TDateValueToDataSetTextEh& DateToText,
                                     bool SupportsLike, bool NullAsEquals, bool SupportsIn);
// Numbers are written with "." and dates as 'yyyy-mm-dd hh:nn:ss.zzz' (unless DateToText is given), so
// the text reads back the same whatever the user's locale; text values are quoted with quotes doubled.
String FilterValueToLiteral(const Variant& Value, TDataSet* DataSet, const TDateValueToDataSetTextEh& DateToText);
String MultiFieldConditionText(const String& FieldNames, TSTFilterOperatorEh Operator, const Variant& Values,
                               TDataSet* DataSet, const TDateValueToDataSetTextEh& DateToText);
String ColumnFilterToDataSetText(TColumnEh* Column, const TSTFilterConditionToTextEh& ConditionToText,
                                 const TDateValueToDataSetTextEh& DateToText, bool UseFieldOrigin,
                                 bool SupportsLike, bool NullAsEquals, bool SupportsIn);
// The conditions of every column (hidden ones too) joined by " AND "; empty without a data set.
String GridFilterToDataSetText(TCustomDBGridEh* Grid, const TSTFilterConditionToTextEh& ConditionToText = nullptr,
                               const TDateValueToDataSetTextEh& DateToText = nullptr, bool UseFieldOrigin = false,
                               bool SupportsLike = true, bool NullAsEquals = false, bool SupportsIn = true);
