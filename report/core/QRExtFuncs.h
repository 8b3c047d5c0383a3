// The second set of expression functions: report counters, conversions, date and time arithmetic, padding,
// and look-ups that reach the running application (components on the open forms, INI files, the registry).
// None of them raises or writes an error text: a mismatch or any failure gives the error value with an
// empty text.
#pragma once

#include "framework/rtl/Classes.h"

class TCustomVadidOro;

// Registers the functions under names the library does not hold yet.
void RegisterExtendedExprFunctions();

// The first component named Name on the screen's forms, then its data modules, that is of class AClass
// (descendants included) and, when FieldName is not empty, a data set with that field; nil when none.
TComponent* FindComponentOnForms(const String& Name, TClass AClass, const String& FieldName);
// The same with the class given by name, for classes this layer does not link.
TComponent* FindComponentOnForms(const String& Name, const String& ClassName, const String& FieldName);
// The first report among the components of the screen's forms.
TCustomVadidOro* FindFirstReport();
bool HasPropertyByName(TComponent* Component, const String& Name);
String GetStrPropByName(TComponent* Component, const String& Name);

// Day numbers of CALCDATE: days since 1 January 1900 (day 0) up to 6 June 2079 (day 65535).
// False when the date lies outside that range.
bool QRDateToDayNumber(Integer Year, Integer Month, Integer Day, Integer& DayNumber);
void QRDayNumberToDate(Integer DayNumber, Integer& Year, Integer& Month, Integer& Day);
