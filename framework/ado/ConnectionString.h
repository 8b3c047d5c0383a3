// ODBC connection strings: KEY=value pairs separated by ";", keys without regard to case, values that hold
// ";", "{" or "}" enclosed in braces with "}" doubled inside. Also reads the ADO form that wraps an ODBC
// string ("Provider=MSDASQL.1;...;Extended Properties=\"DRIVER=...\"").
#pragma once

#include <QList>

#include "framework/rtl/System.h"

class TOdbcConnectionString {
 public:
  struct TPair {
    String Key;
    String Value;
  };

  TOdbcConnectionString() = default;

  // Reads an ODBC connection string. Empty segments (";;") are skipped; a segment without "=" becomes a key
  // with an empty value, as drivers read it. Raises EOdbcError on an unterminated brace.
  static TOdbcConnectionString Parse(const String& Text);
  // Reads either an ODBC string or the ADO form with the ODBC provider: the ODBC pairs come from
  // "Extended Properties"; "Data Source", "User ID", "Password" and "Initial Catalog" fill DSN, UID, PWD and
  // DATABASE when the ODBC part lacks them. Raises EOdbcError for any other provider.
  static TOdbcConnectionString ParseAdo(const String& Text);
  // True when the text names an ADO provider (the "Provider" keyword).
  static bool IsAdoForm(const String& Text);

  // The composed string: pairs in their order, joined with ";", values brace-quoted where needed.
  String Text() const;

  bool HasKey(const String& Key) const;
  // Value of the first pair with this key (drivers use the first occurrence); empty when absent.
  String Value(const String& Key) const;
  // Replaces the first pair with this key (dropping later duplicates) or appends a new pair.
  void SetValue(const String& Key, const String& Value);
  void Remove(const String& Key);

  Integer Count() const { return Integer(FPairs.size()); }
  const TPair& Pair(Integer Index) const { return FPairs.at(Index); }
  const QList<TPair>& Pairs() const { return FPairs; }

  // The value as it must be written after "KEY=": braced when it holds ";", "{", "}" or has outer blanks.
  static String QuoteValue(const String& Value);

 private:
  QList<TPair> FPairs;
};
