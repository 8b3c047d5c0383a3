/*
 * Splits connection strings into an ordered list of key and value pairs and writes such a list
 * back as ODBC text. ParseAdo takes either syntax: IsAdoForm sends a plain ODBC string straight to
 * Parse, while an ADO string is split by ParseOleDb, its inner ODBC string goes through Parse, and
 * the outer pairs then fill gaps. The list holds values without their quoting, which Text adds
 * again. Parsing keeps duplicate keys, and lookups take the first match.
 */
#include "framework/ado/ConnectionString.h"

#include "framework/ado/OdbcDriver.h"

namespace {
bool SameKey(const String& A, const String& B) { return A.compare(B, Qt::CaseInsensitive) == 0; }

// The ADO (OLE DB) syntax: values may be enclosed in double or single quotes, the quote doubled inside.
QList<TOdbcConnectionString::TPair> ParseOleDb(const String& Text) {
  QList<TOdbcConnectionString::TPair> pairs;
  const qsizetype n = Text.size();
  qsizetype i = 0;
  while (i < n) {
    while (i < n && (Text[i].isSpace() || Text[i] == u';')) ++i;
    // Trailing separators end here; without this exit they would add a pair with an empty key.
    if (i >= n) break;
    const qsizetype keyStart = i;
    while (i < n && Text[i] != u'=' && Text[i] != u';') ++i;
    TOdbcConnectionString::TPair pair{Text.mid(keyStart, i - keyStart).trimmed(), String()};
    if (i < n && Text[i] == u'=') {
      ++i;
      while (i < n && Text[i].isSpace()) ++i;
      // Only the quote that opened the value closes it, so the other kind may stand inside
      // unescaped. With double quotes, "a""b" yields a"b.
      if (i < n && (Text[i] == u'"' || Text[i] == u'\'')) {
        const QChar quote = Text[i++];
        bool closed = false;
        while (i < n) {
          if (Text[i] == quote) {
            if (i + 1 < n && Text[i + 1] == quote) {
              pair.Value += quote;
              i += 2;
              continue;
            }
            ++i;
            closed = true;
            break;
          }
          pair.Value += Text[i++];
        }
        if (!closed)
          throw EOdbcError(
              QStringLiteral("Unterminated quoted value of \"%1\" in the connection string").arg(pair.Key));
        while (i < n && Text[i] != u';') ++i;
      } else {
        const qsizetype valueStart = i;
        while (i < n && Text[i] != u';') ++i;
        // Unquoted values lose their outer blanks here, whereas Parse keeps them.
        pair.Value = Text.mid(valueStart, i - valueStart).trimmed();
      }
    }
    pairs.append(pair);
  }
  return pairs;
}

// Found tells a key that is present with an empty value from one that is absent; both return an
// empty string.
String OleDbValue(const QList<TOdbcConnectionString::TPair>& Pairs, const String& Key, bool* Found = nullptr) {
  for (const auto& p : Pairs)
    if (SameKey(p.Key, Key)) {
      if (Found) *Found = true;
      return p.Value;
    }
  if (Found) *Found = false;
  return String();
}
}  // namespace

TOdbcConnectionString TOdbcConnectionString::Parse(const String& Text) {
  TOdbcConnectionString result;
  const qsizetype n = Text.size();
  qsizetype i = 0;
  while (i < n) {
    while (i < n && (Text[i] == u' ' || Text[i] == u'\t' || Text[i] == u';')) ++i;
    if (i >= n) break;
    const qsizetype keyStart = i;
    while (i < n && Text[i] != u'=' && Text[i] != u';') ++i;
    TPair pair{Text.mid(keyStart, i - keyStart).trimmed(), String()};
    if (i < n && Text[i] == u'=') {
      ++i;
      // A second index looks past blanks for a brace. If there is none, i still stands right after
      // the "=", so the leading blanks remain part of the value.
      qsizetype j = i;
      while (j < n && (Text[j] == u' ' || Text[j] == u'\t')) ++j;
      if (j < n && Text[j] == u'{') {
        ++j;
        bool closed = false;
        while (j < n) {
          if (Text[j] == u'}') {
            // A doubled brace is one literal character: {a}}b} is read as a}b.
            if (j + 1 < n && Text[j + 1] == u'}') {
              pair.Value += u'}';
              j += 2;
              continue;
            }
            ++j;
            closed = true;
            break;
          }
          pair.Value += Text[j++];
        }
        if (!closed)
          throw EOdbcError(
              QStringLiteral("Unterminated brace in the value of \"%1\" in the connection string").arg(pair.Key));
        // Anything between the closing brace and the next ";" is not part of the value.
        while (j < n && Text[j] != u';') ++j;
        i = j;
      } else {
        const qsizetype valueStart = i;
        while (i < n && Text[i] != u';') ++i;
        pair.Value = Text.mid(valueStart, i - valueStart);
      }
    }
    result.FPairs.append(pair);
  }
  return result;
}

// The ADO form names a provider: "provider" (any case) at the start or after a ";", then "=", blanks (the
// regular expression "\\s" of ASCII text) allowed around the name. A scan rather than a regular expression: the
// start-up connection asks first thing, and compiling one costs more than the scan.
bool TOdbcConnectionString::IsAdoForm(const String& Text) {
  const auto blank = [](QChar c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); };
  static constexpr char16_t Name[] = u"provider";
  const qsizetype n = Text.size();
  // A name can begin only at the start of the text or right after a ";", so "MyProvider=x" does
  // not match.
  for (qsizetype start = 0; start <= n; ++start) {
    if (start > 0 && Text[start - 1] != u';') continue;
    qsizetype i = start;
    while (i < n && blank(Text[i])) ++i;
    // Counts the matched letters of the name. "Providers=" reaches 8 but then meets "s" instead of
    // "=", so it is refused. The test against 128 keeps out non-ASCII characters whose lower case
    // is an ASCII letter.
    qsizetype k = 0;
    while (k < 8 && i < n && Text[i].toLower() == QChar(Name[k]) && Text[i].unicode() < 128) ++i, ++k;
    if (k < 8) continue;
    while (i < n && blank(Text[i])) ++i;
    if (i < n && Text[i] == u'=') return true;
  }
  return false;
}

TOdbcConnectionString TOdbcConnectionString::ParseAdo(const String& Text) {
  if (!IsAdoForm(Text)) return Parse(Text);
  const auto pairs = ParseOleDb(Text);
  const String provider = OleDbValue(pairs, QStringLiteral("Provider")).trimmed();
  // A prefix test, so a version suffix as in "MSDASQL.1" passes. An empty provider name is
  // refused.
  if (!provider.startsWith(QStringLiteral("MSDASQL"), Qt::CaseInsensitive))
    throw EOdbcError(
        QStringLiteral("Provider \"%1\" is not supported; only the ODBC provider (MSDASQL) is").arg(provider));
  TOdbcConnectionString result = Parse(OleDbValue(pairs, QStringLiteral("Extended Properties")));
  const struct {
    const char16_t* Ado;
    const char16_t* Odbc;
  } map[] = {{u"User ID", u"UID"}, {u"Password", u"PWD"}, {u"Initial Catalog", u"DATABASE"}};
  for (const auto& m : map) {
    bool found = false;
    const String v = OleDbValue(pairs, QString::fromUtf16(m.Ado), &found);
    // The inner ODBC string wins: with UID=a inside and User ID=b outside, UID stays a. An outer
    // key that is present but empty is still copied.
    if (found && !result.HasKey(QString::fromUtf16(m.Odbc))) result.SetValue(QString::fromUtf16(m.Odbc), v);
  }
  bool found = false;
  const String dsn = OleDbValue(pairs, QStringLiteral("Data Source"), &found);
  // An inner DSN or DRIVER already selects the data source, so the outer one is then ignored.
  if (found && !result.HasKey(QStringLiteral("DSN")) && !result.HasKey(QStringLiteral("DRIVER")))
    result.FPairs.prepend(TPair{QStringLiteral("DSN"), dsn});
  return result;
}

String TOdbcConnectionString::QuoteValue(const String& Value) {
  // The emptiness test must come before front() and back(), which need at least one character. A
  // value such as a;b} is written {a;b}}}.
  const bool needs = Value.contains(u';') || Value.contains(u'{') || Value.contains(u'}') ||
                     (!Value.isEmpty() && (Value.front().isSpace() || Value.back().isSpace()));
  if (!needs) return Value;
  String v = Value;
  v.replace(u'}', QStringLiteral("}}"));
  return u'{' + v + u'}';
}

String TOdbcConnectionString::Text() const {
  String result;
  for (const auto& p : FPairs) {
    // Each pair writes at least its "=", so after the first one the result is never empty and
    // every later pair gets its separator.
    if (!result.isEmpty()) result += u';';
    result += p.Key + u'=';
    // Driver names are customarily braced; unixODBC reads both forms.
    if (SameKey(p.Key, QStringLiteral("DRIVER"))) {
      String v = p.Value;
      v.replace(u'}', QStringLiteral("}}"));
      result += u'{' + v + u'}';
    } else {
      result += QuoteValue(p.Value);
    }
  }
  return result;
}

bool TOdbcConnectionString::HasKey(const String& Key) const {
  for (const auto& p : FPairs)
    if (SameKey(p.Key, Key)) return true;
  return false;
}

String TOdbcConnectionString::Value(const String& Key) const {
  for (const auto& p : FPairs)
    if (SameKey(p.Key, Key)) return p.Value;
  return String();
}

void TOdbcConnectionString::SetValue(const String& Key, const String& Value) {
  bool set = false;
  // The index stays put after a removal because the next pair moves into that place. Setting UID
  // to c in UID=a;PWD=p;uid=b leaves UID=c;PWD=p, with the first key's spelling and position kept.
  for (qsizetype i = 0; i < FPairs.size();) {
    if (SameKey(FPairs[i].Key, Key)) {
      if (set) {
        FPairs.removeAt(i);
        continue;
      }
      FPairs[i].Value = Value;
      set = true;
    }
    ++i;
  }
  if (!set) FPairs.append(TPair{Key, Value});
}

void TOdbcConnectionString::Remove(const String& Key) {
  // Drops every duplicate as well; otherwise a later one would become the value that lookups find.
  FPairs.removeIf([&](const TPair& p) { return SameKey(p.Key, Key); });
}
