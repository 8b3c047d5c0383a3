// The database layer's messages (framework/db/DBConsts.h).
#include "framework/db/DBConsts.h"

// Defined here once, not in the header: a constant a header defines is constructed anew (behind a guard) by
// every unit that includes it. Constructed before the program's other static initialisers (init_priority), so
// that any of them may use it.
__attribute__((init_priority(101))) const String SInvalidFieldSize = QStringLiteral("Invalid field size");
__attribute__((init_priority(101))) const String SInvalidFieldKind = QStringLiteral("Invalid FieldKind");
__attribute__((init_priority(101))) const String SUnknownFieldType = QStringLiteral("Field '%s' is of an unknown type");
__attribute__((init_priority(101))) const String SFieldNameMissing = QStringLiteral("Field name missing");
__attribute__((init_priority(101))) const String SDuplicateFieldName = QStringLiteral("Duplicate field name '%s'");
__attribute__((init_priority(101))) const String SFieldNotFound = QStringLiteral("Field '%s' not found");
__attribute__((init_priority(101))) const String SFieldAccessError =
    QStringLiteral("Cannot access field '%s' as type %s");
__attribute__((init_priority(101))) const String SFieldValueError = QStringLiteral("Invalid value for field '%s'");
__attribute__((init_priority(101))) const String SFieldRangeError =
    QStringLiteral("%g is not a valid value for field '%s'. The allowed range is %g to %g");
__attribute__((init_priority(101))) const String SIntFieldRangeError =
    QStringLiteral("%d is not a valid value for field '%s'. The allowed range is %d to %d");
__attribute__((init_priority(101))) const String SBcdFieldRangeError =
    QStringLiteral("%s is not a valid value for field '%s'. The allowed range is %s to %s");
__attribute__((init_priority(101))) const String SInvalidIntegerValue =
    QStringLiteral("'%s' is not a valid integer value for field '%s'");
__attribute__((init_priority(101))) const String SInvalidBoolValue =
    QStringLiteral("'%s' is not a valid boolean value for field '%s'");
__attribute__((init_priority(101))) const String SInvalidFloatValue =
    QStringLiteral("'%s' is not a valid floating point value for field '%s'");
__attribute__((init_priority(101))) const String SFieldTypeMismatch =
    QStringLiteral("Type mismatch for field '%s', expecting: %s actual: %s");
__attribute__((init_priority(101))) const String SFieldSizeMismatch =
    QStringLiteral("Size mismatch for field '%s', expecting: %d actual: %d");
__attribute__((init_priority(101))) const String SInvalidVarByteArray =
    QStringLiteral("Invalid variant type or size for field '%s'");
__attribute__((init_priority(101))) const String SFieldOutOfRange =
    QStringLiteral("Value of field '%s' is out of range");
__attribute__((init_priority(101))) const String SFieldRequired = QStringLiteral("Field '%s' must have a value");
__attribute__((init_priority(101))) const String SDataSetMissing = QStringLiteral("Field '%s' has no dataset");
__attribute__((init_priority(101))) const String SInvalidCalcType =
    QStringLiteral("Field '%s' cannot be a calculated or lookup field");
__attribute__((init_priority(101))) const String SFieldReadOnly = QStringLiteral("Field '%s' cannot be modified");
__attribute__((init_priority(101))) const String SFieldIndexError = QStringLiteral("Field index out of range");
__attribute__((init_priority(101))) const String SNoFieldIndexes = QStringLiteral("No index currently active");
__attribute__((init_priority(101))) const String SIndexNotFound = QStringLiteral("Index '%s' not found");
__attribute__((init_priority(101))) const String SNoIndexForFields = QStringLiteral("No index for fields '%s'");
__attribute__((init_priority(101))) const String SDuplicateIndexName = QStringLiteral("Duplicate index name '%s'");
__attribute__((init_priority(101))) const String SDBDuplicateName = QStringLiteral("Duplicate name '%s' in %s");
__attribute__((init_priority(101))) const String SCircularDataLink =
    QStringLiteral("Circular datalinks are not allowed");
__attribute__((init_priority(101))) const String SLookupInfoError =
    QStringLiteral("Lookup information for field '%s' is incomplete");
__attribute__((init_priority(101))) const String SDataSourceChange = QStringLiteral("DataSource cannot be changed");
__attribute__((init_priority(101))) const String SDataSetOpen =
    QStringLiteral("Cannot perform this operation on an open dataset");
__attribute__((init_priority(101))) const String SNotEditing = QStringLiteral("Dataset not in edit or insert mode");
__attribute__((init_priority(101))) const String SDataSetClosed =
    QStringLiteral("Cannot perform this operation on a closed dataset");
__attribute__((init_priority(101))) const String SDataSetEmpty =
    QStringLiteral("Cannot perform this operation on an empty dataset");
__attribute__((init_priority(101))) const String SDataSetReadOnly = QStringLiteral("Cannot modify a read-only dataset");
__attribute__((init_priority(101))) const String SDataSetUnidirectional =
    QStringLiteral("Operation not allowed on a unidirectional dataset");
__attribute__((init_priority(101))) const String SNoFieldsDefined =
    QStringLiteral("No fields defined. Cannot create dataset.");
__attribute__((init_priority(101))) const String SRecordNotFound = QStringLiteral("Record not found");
__attribute__((init_priority(101))) const String SNoDataFound = QStringLiteral("No data found");
__attribute__((init_priority(101))) const String SBookmarkNotFound = QStringLiteral("Bookmark not found");
__attribute__((init_priority(101))) const String SParameterNotFound = QStringLiteral("Parameter '%s' not found");
__attribute__((init_priority(101))) const String SParamTooBig =
    QStringLiteral("Parameter '%s', cannot save data larger than %d bytes");
__attribute__((init_priority(101))) const String SFieldUndefinedType = QStringLiteral("Field '%s' has no field type");
__attribute__((init_priority(101))) const String SBadFieldType = QStringLiteral("Field '%s' is of an unsupported type");
__attribute__((init_priority(101))) const String SUnsupportedFieldType =
    QStringLiteral("Unsupported field type (%s) in field %s");
__attribute__((init_priority(101))) const String SFieldNotInDataSet =
    QStringLiteral("Field '%s' does not belong to dataset '%s'");
__attribute__((init_priority(101))) const String SFilterNotSupported =
    QStringLiteral("Filter expressions are not supported by %s");
__attribute__((init_priority(101))) const String SFindRecordNotSupported =
    QStringLiteral("FindRecord is not supported");
__attribute__((init_priority(101))) const String SNotABlobField = QStringLiteral("Field '%s' is not a blob field");
__attribute__((init_priority(101))) const String SInvalidSortOrder = QStringLiteral("Invalid sort order '%s'");
__attribute__((init_priority(101))) const String SDeleteRecordQuestion = QStringLiteral("Delete record?");
__attribute__((init_priority(101))) const String SDeleteMultipleRecordsQuestion =
    QStringLiteral("Delete all selected records?");
__attribute__((init_priority(101))) const String STextTrue = QStringLiteral("True");
__attribute__((init_priority(101))) const String STextFalse = QStringLiteral("False");
