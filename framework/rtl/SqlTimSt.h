// SQL timestamps: a broken-down date and time (with milliseconds, and a zone offset for the offset
// form) as database drivers deliver them, and their custom Variant types.
#pragma once

#include "framework/rtl/System.h"
#include "framework/rtl/Variants.h"

struct TFormatSettings;

struct TSQLTimeStamp {
  SmallInt Year = 0;
  Word Month = 0;
  Word Day = 0;
  Word Hour = 0;
  Word Minute = 0;
  Word Second = 0;
  LongWord Fractions = 0;  // milliseconds

  friend bool operator==(const TSQLTimeStamp&, const TSQLTimeStamp&) = default;
};

struct TSQLTimeStampOffset {
  SmallInt Year = 0;
  Word Month = 0;
  Word Day = 0;
  Word Hour = 0;
  Word Minute = 0;
  Word Second = 0;
  LongWord Fractions = 0;  // milliseconds
  SmallInt TimeZoneHour = 0;
  SmallInt TimeZoneMinute = 0;  // carries the sign of the offset, like TimeZoneHour

  friend bool operator==(const TSQLTimeStampOffset&, const TSQLTimeStampOffset&) = default;
};

extern const TSQLTimeStamp NullSQLTimeStamp;  // all zero

// Raises EConvertError "Invalid SQL date/time values" unless every field is in range (an all-zero stamp
// is valid and stands for no value).
void CheckSqlTimeStamp(const TSQLTimeStamp& ASQLTimeStamp);
// The all-zero stamp gives 0.
TDateTime SQLTimeStampToDateTime(const TSQLTimeStamp& DateTime);
TSQLTimeStamp DateTimeToSQLTimeStamp(TDateTime DateTime);
// FormatDateTime of the stamp; an empty Format gives the short date and the long time ("c").
String SQLTimeStampToStr(const String& Format, const TSQLTimeStamp& DateTime);
String SQLTimeStampToStr(const String& Format, const TSQLTimeStamp& DateTime, const TFormatSettings& AFormatSettings);
// Read with StrToDateTime (global FormatSettings); EConvertError when the text is no date.
TSQLTimeStamp StrToSQLTimeStamp(const String& S);
bool TryStrToSQLTimeStamp(const String& S, TSQLTimeStamp& TimeStamp);

// The wall-clock date and time as stored, without converting between zones.
TDateTime SQLTimeStampOffsetToDateTime(const TSQLTimeStampOffset& DateTime);
TSQLTimeStampOffset DateTimeToSQLTimeStampOffset(TDateTime DateTime, Integer TZOffsetHour = 0,
                                                 Integer TZOffsetMinute = 0);
TSQLTimeStamp SQLTimeStampOffsetToSQLTimeStamp(const TSQLTimeStampOffset& DateTime);
TSQLTimeStampOffset SQLTimeStampToSQLTimeStampOffset(const TSQLTimeStamp& DateTime, Integer TZOffsetHour = 0,
                                                     Integer TZOffsetMinute = 0);
// Text of the stamp followed by the offset: "05.03.2024 10:30:00 +05:30".
String SQLTimeStampOffsetToStr(const String& Format, const TSQLTimeStampOffset& DateTime);
// A date-time text optionally followed by an offset "+hh:mm" / "-hh:mm".
TSQLTimeStampOffset StrToSQLTimeStampOffset(const String& S);
bool TryStrToSQLTimeStampOffset(const String& S, TSQLTimeStampOffset& TimeStamp);

// ---- Variant types -------------------------------------------------------------------------------
TVarType VarSQLTimeStamp();
bool VarIsSQLTimeStamp(const Variant& AValue);
Variant VarSQLTimeStampCreate();  // the all-zero stamp
Variant VarSQLTimeStampCreate(const TSQLTimeStamp& ASQLTimeStamp);
Variant VarSQLTimeStampCreate(TDateTime AValue);
Variant VarSQLTimeStampCreate(const String& AValue);
// Any Variant that converts (dates, date texts, numbers, timestamps); EVariantTypeCastError otherwise.
TSQLTimeStamp VarToSQLTimeStamp(const Variant& AValue);

TVarType VarSQLTimeStampOffset();
bool VarIsSQLTimeStampOffset(const Variant& AValue);
Variant VarSQLTimeStampOffsetCreate(const TSQLTimeStampOffset& ASQLTimeStampOffset);
Variant VarSQLTimeStampOffsetCreate(TDateTime AValue);
Variant VarSQLTimeStampOffsetCreate(const String& AValue);
TSQLTimeStampOffset VarToSQLTimeStampOffset(const Variant& AValue);
