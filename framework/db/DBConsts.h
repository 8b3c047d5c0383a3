// The database layer's messages, in the platform's words. Formats take their arguments through Format.
#pragma once

#include "framework/rtl/System.h"

// Holds the wording of the database layer's errors, prompts and truth texts, so that code which
// raises or shows them does not spell them out. Texts without placeholders go straight to
// DatabaseError, as SDataSetClosed does; texts with %s, %d or %g need a list of arguments and go
// through DatabaseErrorFmt. The arguments are matched by position, so a changed placeholder order
// must be followed at the places that use it. Being inline, each constant is one object shared by
// the whole program.
inline const String SInvalidFieldSize = QStringLiteral("Invalid field size");
inline const String SInvalidFieldKind = QStringLiteral("Invalid FieldKind");
inline const String SUnknownFieldType = QStringLiteral("Field '%s' is of an unknown type");
inline const String SFieldNameMissing = QStringLiteral("Field name missing");
inline const String SDuplicateFieldName = QStringLiteral("Duplicate field name '%s'");
inline const String SFieldNotFound = QStringLiteral("Field '%s' not found");
// The field comes first, then the type that was asked for.
inline const String SFieldAccessError = QStringLiteral("Cannot access field '%s' as type %s");
inline const String SFieldValueError = QStringLiteral("Invalid value for field '%s'");
// Four arguments in a fixed order: value, field, lowest, highest. With 150, Rate, 0 and 100 it
// reads "150 is not a valid value for field 'Rate'. The allowed range is 0 to 100".
inline const String SFieldRangeError =
    QStringLiteral("%g is not a valid value for field '%s'. The allowed range is %g to %g");
// Same order as the floating point text, but %d needs integer arguments.
inline const String SIntFieldRangeError =
    QStringLiteral("%d is not a valid value for field '%s'. The allowed range is %d to %d");
// Value and limits are %s here, so the caller turns the decimals into text first and no digits are
// lost to a floating point conversion.
inline const String SBcdFieldRangeError =
    QStringLiteral("%s is not a valid value for field '%s'. The allowed range is %s to %s");
// The rejected text precedes the field name, the reverse of SFieldAccessError. This holds for the
// boolean and floating point texts too.
inline const String SInvalidIntegerValue = QStringLiteral("'%s' is not a valid integer value for field '%s'");
inline const String SInvalidBoolValue = QStringLiteral("'%s' is not a valid boolean value for field '%s'");
inline const String SInvalidFloatValue = QStringLiteral("'%s' is not a valid floating point value for field '%s'");
// CheckFieldCompatibility passes the field's own type as the expected one and the definition's
// type as the actual one.
inline const String SFieldTypeMismatch = QStringLiteral("Type mismatch for field '%s', expecting: %s actual: %s");
inline const String SFieldSizeMismatch = QStringLiteral("Size mismatch for field '%s', expecting: %d actual: %d");
inline const String SInvalidVarByteArray = QStringLiteral("Invalid variant type or size for field '%s'");
inline const String SFieldOutOfRange = QStringLiteral("Value of field '%s' is out of range");
inline const String SFieldRequired = QStringLiteral("Field '%s' must have a value");
inline const String SDataSetMissing = QStringLiteral("Field '%s' has no dataset");
inline const String SInvalidCalcType = QStringLiteral("Field '%s' cannot be a calculated or lookup field");
inline const String SFieldReadOnly = QStringLiteral("Field '%s' cannot be modified");
inline const String SFieldIndexError = QStringLiteral("Field index out of range");
inline const String SNoFieldIndexes = QStringLiteral("No index currently active");
inline const String SIndexNotFound = QStringLiteral("Index '%s' not found");
inline const String SNoIndexForFields = QStringLiteral("No index for fields '%s'");
inline const String SDuplicateIndexName = QStringLiteral("Duplicate index name '%s'");
// The second argument names the place where the duplicate was found and stands without quotes.
inline const String SDBDuplicateName = QStringLiteral("Duplicate name '%s' in %s");
inline const String SCircularDataLink = QStringLiteral("Circular datalinks are not allowed");
inline const String SLookupInfoError = QStringLiteral("Lookup information for field '%s' is incomplete");
inline const String SDataSourceChange = QStringLiteral("DataSource cannot be changed");
inline const String SDataSetOpen = QStringLiteral("Cannot perform this operation on an open dataset");
inline const String SNotEditing = QStringLiteral("Dataset not in edit or insert mode");
inline const String SDataSetClosed = QStringLiteral("Cannot perform this operation on a closed dataset");
inline const String SDataSetEmpty = QStringLiteral("Cannot perform this operation on an empty dataset");
inline const String SDataSetReadOnly = QStringLiteral("Cannot modify a read-only dataset");
inline const String SDataSetUnidirectional = QStringLiteral("Operation not allowed on a unidirectional dataset");
inline const String SNoFieldsDefined = QStringLiteral("No fields defined. Cannot create dataset.");
inline const String SRecordNotFound = QStringLiteral("Record not found");
inline const String SNoDataFound = QStringLiteral("No data found");
inline const String SBookmarkNotFound = QStringLiteral("Bookmark not found");
inline const String SParameterNotFound = QStringLiteral("Parameter '%s' not found");
// The limit is an integer count of bytes.
inline const String SParamTooBig = QStringLiteral("Parameter '%s', cannot save data larger than %d bytes");
inline const String SFieldUndefinedType = QStringLiteral("Field '%s' has no field type");
inline const String SBadFieldType = QStringLiteral("Field '%s' is of an unsupported type");
// Type first, field second; SFieldTypeMismatch has them the other way round.
inline const String SUnsupportedFieldType = QStringLiteral("Unsupported field type (%s) in field %s");
inline const String SFieldNotInDataSet = QStringLiteral("Field '%s' does not belong to dataset '%s'");
inline const String SFilterNotSupported = QStringLiteral("Filter expressions are not supported by %s");
inline const String SFindRecordNotSupported = QStringLiteral("FindRecord is not supported");
inline const String SNotABlobField = QStringLiteral("Field '%s' is not a blob field");
inline const String SInvalidSortOrder = QStringLiteral("Invalid sort order '%s'");
// A question for the user, not an error; it and the next text take no arguments.
inline const String SDeleteRecordQuestion = QStringLiteral("Delete record?");
inline const String SDeleteMultipleRecordsQuestion = QStringLiteral("Delete all selected records?");
inline const String STextTrue = QStringLiteral("True");
inline const String STextFalse = QStringLiteral("False");
