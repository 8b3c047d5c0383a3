// The database layer's messages (framework/db/DBConsts.h).
#include "framework/db/DBConsts.h"
#include "framework/rtl/EarlyConstant.h"

// Defined here once (framework/rtl/EarlyConstant.h).
KEZ_EARLY_CONSTANT const String SInvalidFieldSize = QStringLiteral("Invalid field size");
// QStringLiteral lays the characters out at compile time, so the strings need no heap allocation
// of their own.
KEZ_EARLY_CONSTANT const String SInvalidFieldKind = QStringLiteral("Invalid FieldKind");
// Placeholders are filled by position. A change to their order or kind in any of these texts has
// to be matched in the calls that format it.
KEZ_EARLY_CONSTANT const String SUnknownFieldType = QStringLiteral("Field '%s' is of an unknown type");
KEZ_EARLY_CONSTANT const String SFieldNameMissing = QStringLiteral("Field name missing");
KEZ_EARLY_CONSTANT const String SDuplicateFieldName = QStringLiteral("Duplicate field name '%s'");
// Takes the name alone. The expression evaluator raises it when its context has no way to read
// field values.
KEZ_EARLY_CONSTANT const String SFieldNotFound = QStringLiteral("Field '%s' not found");
// The field name comes first, then the name of the requested type.
KEZ_EARLY_CONSTANT const String SFieldAccessError =
    QStringLiteral("Cannot access field '%s' as type %s");
KEZ_EARLY_CONSTANT const String SFieldValueError = QStringLiteral("Invalid value for field '%s'");
// The rejected value comes before the field name, then the lower and the upper bound. The three
// numbers must be floating-point arguments because of %g.
KEZ_EARLY_CONSTANT const String SFieldRangeError =
    QStringLiteral("%g is not a valid value for field '%s'. The allowed range is %g to %g");
// The same four arguments in the same order as above, but the numbers must be integers.
KEZ_EARLY_CONSTANT const String SIntFieldRangeError =
    QStringLiteral("%d is not a valid value for field '%s'. The allowed range is %d to %d");
// Here the value and both bounds are passed as text, so the caller converts the decimal numbers
// first.
KEZ_EARLY_CONSTANT const String SBcdFieldRangeError =
    QStringLiteral("%s is not a valid value for field '%s'. The allowed range is %s to %s");
// In this message and the two after it the offending text comes first and the field name second,
// the reverse of SFieldAccessError.
KEZ_EARLY_CONSTANT const String SInvalidIntegerValue =
    QStringLiteral("'%s' is not a valid integer value for field '%s'");
KEZ_EARLY_CONSTANT const String SInvalidBoolValue =
    QStringLiteral("'%s' is not a valid boolean value for field '%s'");
KEZ_EARLY_CONSTANT const String SInvalidFloatValue =
    QStringLiteral("'%s' is not a valid floating point value for field '%s'");
// Three texts: the field, the expected type, the actual type. Swapping the last two would still
// format without an error but state the opposite.
KEZ_EARLY_CONSTANT const String SFieldTypeMismatch =
    QStringLiteral("Type mismatch for field '%s', expecting: %s actual: %s");
// Ordered like the type mismatch, but the two sizes are integers.
KEZ_EARLY_CONSTANT const String SFieldSizeMismatch =
    QStringLiteral("Size mismatch for field '%s', expecting: %d actual: %d");
KEZ_EARLY_CONSTANT const String SInvalidVarByteArray =
    QStringLiteral("Invalid variant type or size for field '%s'");
// Names only the field; the range messages further up also give the value and its bounds.
KEZ_EARLY_CONSTANT const String SFieldOutOfRange =
    QStringLiteral("Value of field '%s' is out of range");
KEZ_EARLY_CONSTANT const String SFieldRequired = QStringLiteral("Field '%s' must have a value");
KEZ_EARLY_CONSTANT const String SDataSetMissing = QStringLiteral("Field '%s' has no dataset");
KEZ_EARLY_CONSTANT const String SInvalidCalcType =
    QStringLiteral("Field '%s' cannot be a calculated or lookup field");
KEZ_EARLY_CONSTANT const String SFieldReadOnly = QStringLiteral("Field '%s' cannot be modified");
KEZ_EARLY_CONSTANT const String SFieldIndexError = QStringLiteral("Field index out of range");
KEZ_EARLY_CONSTANT const String SNoFieldIndexes = QStringLiteral("No index currently active");
KEZ_EARLY_CONSTANT const String SIndexNotFound = QStringLiteral("Index '%s' not found");
KEZ_EARLY_CONSTANT const String SNoIndexForFields = QStringLiteral("No index for fields '%s'");
KEZ_EARLY_CONSTANT const String SDuplicateIndexName = QStringLiteral("Duplicate index name '%s'");
// The second argument stands without quotes at the end of the sentence, so it should read as a
// place or an owner.
KEZ_EARLY_CONSTANT const String SDBDuplicateName = QStringLiteral("Duplicate name '%s' in %s");
KEZ_EARLY_CONSTANT const String SCircularDataLink =
    QStringLiteral("Circular datalinks are not allowed");
KEZ_EARLY_CONSTANT const String SLookupInfoError =
    QStringLiteral("Lookup information for field '%s' is incomplete");
KEZ_EARLY_CONSTANT const String SDataSourceChange = QStringLiteral("DataSource cannot be changed");
// The counterpart of SDataSetClosed below: this one is for work that needs the dataset closed, the
// other for work that needs it open.
KEZ_EARLY_CONSTANT const String SDataSetOpen =
    QStringLiteral("Cannot perform this operation on an open dataset");
KEZ_EARLY_CONSTANT const String SNotEditing = QStringLiteral("Dataset not in edit or insert mode");
KEZ_EARLY_CONSTANT const String SDataSetClosed =
    QStringLiteral("Cannot perform this operation on a closed dataset");
KEZ_EARLY_CONSTANT const String SDataSetEmpty =
    QStringLiteral("Cannot perform this operation on an empty dataset");
KEZ_EARLY_CONSTANT const String SDataSetReadOnly = QStringLiteral("Cannot modify a read-only dataset");
KEZ_EARLY_CONSTANT const String SDataSetUnidirectional =
    QStringLiteral("Operation not allowed on a unidirectional dataset");
KEZ_EARLY_CONSTANT const String SNoFieldsDefined =
    QStringLiteral("No fields defined. Cannot create dataset.");
KEZ_EARLY_CONSTANT const String SRecordNotFound = QStringLiteral("Record not found");
KEZ_EARLY_CONSTANT const String SNoDataFound = QStringLiteral("No data found");
KEZ_EARLY_CONSTANT const String SBookmarkNotFound = QStringLiteral("Bookmark not found");
KEZ_EARLY_CONSTANT const String SParameterNotFound = QStringLiteral("Parameter '%s' not found");
// The limit is an integer count of bytes, not of characters, and follows the parameter name.
KEZ_EARLY_CONSTANT const String SParamTooBig =
    QStringLiteral("Parameter '%s', cannot save data larger than %d bytes");
KEZ_EARLY_CONSTANT const String SFieldUndefinedType = QStringLiteral("Field '%s' has no field type");
KEZ_EARLY_CONSTANT const String SBadFieldType = QStringLiteral("Field '%s' is of an unsupported type");
// The type comes first and the field second, unlike SFieldAccessError, so the two argument lists
// cannot be exchanged.
KEZ_EARLY_CONSTANT const String SUnsupportedFieldType =
    QStringLiteral("Unsupported field type (%s) in field %s");
// Field name first, dataset name second; both are quoted, so an empty name still shows up as a
// pair of quotes.
KEZ_EARLY_CONSTANT const String SFieldNotInDataSet =
    QStringLiteral("Field '%s' does not belong to dataset '%s'");
// The argument ends the sentence without quotes and names what lacks the support.
KEZ_EARLY_CONSTANT const String SFilterNotSupported =
    QStringLiteral("Filter expressions are not supported by %s");
KEZ_EARLY_CONSTANT const String SFindRecordNotSupported =
    QStringLiteral("FindRecord is not supported");
KEZ_EARLY_CONSTANT const String SNotABlobField = QStringLiteral("Field '%s' is not a blob field");
// The argument is the rejected sort order itself, quoted so that stray spaces in it can be seen.
KEZ_EARLY_CONSTANT const String SInvalidSortOrder = QStringLiteral("Invalid sort order '%s'");
KEZ_EARLY_CONSTANT const String SDeleteRecordQuestion = QStringLiteral("Delete record?");
// A fixed text without a count, so it needs no formatting, just like the question for a single
// record.
KEZ_EARLY_CONSTANT const String SDeleteMultipleRecordsQuestion =
    QStringLiteral("Delete all selected records?");
// These two words are a pair without placeholders; a change to one should keep it distinct from
// the other.
KEZ_EARLY_CONSTANT const String STextTrue = QStringLiteral("True");
KEZ_EARLY_CONSTANT const String STextFalse = QStringLiteral("False");
