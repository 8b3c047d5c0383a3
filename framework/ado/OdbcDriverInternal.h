// Packing of dates and times into one 64-bit slot, shared by values and result sets.
#pragma once

#include "framework/ado/OdbcDriver.h"

namespace OdbcPack {
// year 16 bits | month 4 | day 5 | hour 5 | minute 6 | second 6 | microsecond 20
inline Int64 Pack(const TOdbcTimeStamp& T) {
  const std::uint64_t u = (std::uint64_t(std::uint16_t(T.Date.Year)) << 46) |
                          (std::uint64_t(T.Date.Month & 0xF) << 42) | (std::uint64_t(T.Date.Day & 0x1F) << 37) |
                          (std::uint64_t(T.Time.Hour & 0x1F) << 32) | (std::uint64_t(T.Time.Minute & 0x3F) << 26) |
                          (std::uint64_t(T.Time.Second & 0x3F) << 20) | std::uint64_t(T.Time.Microsecond & 0xFFFFF);
  return Int64(u);
}
inline TOdbcTimeStamp Unpack(Int64 V) {
  const std::uint64_t u = std::uint64_t(V);
  TOdbcTimeStamp t;
  t.Date.Year = SmallInt(std::uint16_t(u >> 46));
  t.Date.Month = Byte((u >> 42) & 0xF);
  t.Date.Day = Byte((u >> 37) & 0x1F);
  t.Time.Hour = Byte((u >> 32) & 0x1F);
  t.Time.Minute = Byte((u >> 26) & 0x3F);
  t.Time.Second = Byte((u >> 20) & 0x3F);
  t.Time.Microsecond = Integer(u & 0xFFFFF);
  return t;
}
// "hh:mm:ss[.ffffff]" (hours up to 24); false when the text is not a time.
bool ParseTime(QStringView S, TOdbcTime* T);
// A date as the server writes it ("yyyy-mm-dd", optionally followed by " BC", years of up to six digits), packed.
// The ODBC driver renders both infinite dates as 0000-00-00, which is kept as it is (read as a date struct it would
// turn into today's date); the libpq driver gives them the same. Raises EOdbcError on any other text.
Int64 PackDateText(QStringView Text);
// "hh:mm:ss[.ffffff]" packed; raises EOdbcError on any other text.
Int64 PackTimeText(QStringView Text);
// The server's text of a date, a time of day and a timestamp (DateStyle ISO), packed; raise EOdbcError on any other
// text. Both infinite dates read as 0000-00-00 (as PackDateText keeps them), infinite timestamps as the ODBC driver
// renders them; a timestamp's zone is dropped (the time kept as the session's zone shows it). The forms the server
// writes for common values ("2024-03-15", "10:20:30.5", "2024-03-15 10:20:30+03") are read by hand; any other text,
// and every text under the verification switch, the plain way (the ...Plain twins).
Int64 ServerDate(const char* P, qsizetype Len);
Int64 ServerTime(const char* P, qsizetype Len);
Int64 ServerTimeStamp(const char* P, qsizetype Len);
Int64 ServerDatePlain(const char* P, qsizetype Len);
Int64 ServerTimeStampPlain(const char* P, qsizetype Len);
// The hex form of binary data ("\x00ff"), which the session asks for (bytea_output); raises EOdbcError on any other
// text.
QByteArray ServerBytes(const char* P, qsizetype Len);
// The hand-read forms alone: false, and *V untouched, when the text is not of such a form or not a valid value
// (the plain way then decides).
bool ReadDate(const char* P, qsizetype Len, Int64* V);
bool ReadTime(const char* P, qsizetype Len, Int64* V);
bool ReadTimeStamp(const char* P, qsizetype Len, Int64* V);
// UTF-8 text into UTF-16 at Out (room for Len units); the units written. ASCII and two-byte sequences (Cyrillic),
// the common cases, are decoded here; any other text goes through the general decoder.
qsizetype Utf8ToUtf16(const char* P, qsizetype Len, char16_t* Out);
}  // namespace OdbcPack
