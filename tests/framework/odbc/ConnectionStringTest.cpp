// Reading and composing ODBC connection strings, and the ADO wrapper around them.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "framework/ado/ConnectionString.h"
#include "framework/ado/OdbcDriver.h"

namespace {
// Flattens the pairs in order to "key|value" joined by " ; ", so stray blanks and empty values
// show up in a comparison.
QString Dump(const TOdbcConnectionString& C) {
  QStringList parts;
  for (const auto& p : C.Pairs()) parts << p.Key + "|" + p.Value;
  return parts.join(" ; ");
}
}  // namespace

TEST(ConnectionString, ParsesPairsBracesAndOddSegments) {
  // Inside braces ';', '=' and '{' are plain text and "}}" stands for one '}', so "{}}}" reads as
  // a single '}'. Text between the closing brace and the next ';' is dropped. Outside braces the
  // key is trimmed but the value keeps its blanks, empty segments are skipped, and a segment
  // without '=' becomes a key with an empty value.
  struct Case {
    const char* text;
    const char* pairs;
  } cases[] = {
      {"DRIVER={PostgreSQL UNICODE};DATABASE=kez;PORT=5432", "DRIVER|PostgreSQL UNICODE ; DATABASE|kez ; PORT|5432"},
      {"PWD={a;b}}c{d=}", "PWD|a;b}c{d="},
      {"PWD={}}}", "PWD|}"},
      {"PWD={};UID=x", "PWD| ; UID|x"},
      {"  UID = x ;;PWD=p w ;", "UID| x  ; PWD|p w "},
      {"ExtraSysTablePrefixes=;Fetch=100", "ExtraSysTablePrefixes| ; Fetch|100"},
      {"UID=a;b;PWD=c", "UID|a ; b| ; PWD|c"},
      {"PWD={x} junk;UID=u", "PWD|x ; UID|u"},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Dump(TOdbcConnectionString::Parse(c.text)), QString::fromUtf8(c.pairs)) << c.text;
}

TEST(ConnectionString, LookupIgnoresCaseAndTakesTheFirstOccurrence) {
  auto cs = TOdbcConnectionString::Parse("uid=first;UID=second;Pwd=x");
  EXPECT_TRUE(cs.HasKey("UID"));
  EXPECT_EQ(cs.Value("Uid"), "first");
  EXPECT_EQ(cs.Value("PWD"), "x");
  // A missing key reads as empty, just like a key with an empty value; HasKey is there to tell
  // them apart.
  EXPECT_EQ(cs.Value("SERVER"), "");
  // Setting a value replaces the first match in place, keeps its spelling "uid" and drops the
  // later duplicate. A key not yet present goes to the end.
  cs.SetValue("UID", "only");
  EXPECT_EQ(cs.Text(), "uid=only;Pwd=x");
  cs.SetValue("SERVER", "/tmp/sock");
  cs.Remove("pwd");
  EXPECT_EQ(cs.Text(), "uid=only;SERVER=/tmp/sock");
}

TEST(ConnectionString, ComposedValuesSurviveAReadBack) {
  const QString values[] = {"plain", "a;b", "{start", "end}", "}}", "  blanks ", "Пароль;1", "", "x=y"};
  for (const QString& v : values) {
    TOdbcConnectionString cs;
    cs.SetValue("UID", "u");
    cs.SetValue("PWD", v);
    // PORT follows the awkward value deliberately: if PWD were quoted wrongly, it would split or
    // swallow the next pair, and the count of 3 or the port would no longer match.
    cs.SetValue("PORT", "5432");
    const auto back = TOdbcConnectionString::Parse(cs.Text());
    EXPECT_EQ(back.Count(), 3) << cs.Text().toStdString();
    EXPECT_EQ(back.Value("PWD"), v) << cs.Text().toStdString();
    EXPECT_EQ(back.Value("PORT"), "5432");
  }
  // The closing brace is doubled and the whole then wrapped, so the three braces at the end are an
  // escaped pair plus the terminator.
  EXPECT_EQ(TOdbcConnectionString::QuoteValue("a;b}"), "{a;b}}}");
  EXPECT_EQ(TOdbcConnectionString::QuoteValue("plain"), "plain");
  // Driver names are written braced.
  EXPECT_EQ(TOdbcConnectionString::Parse("DRIVER=PostgreSQL Unicode").Text(), "DRIVER={PostgreSQL Unicode}");
}

TEST(ConnectionString, UnterminatedBraceIsAnError) {
  EXPECT_THROW(TOdbcConnectionString::Parse("UID=u;PWD={abc"), EOdbcError);
  // The two braces at the end are taken as one escaped '}', which leaves nothing to close the
  // value.
  EXPECT_THROW(TOdbcConnectionString::Parse("PWD={a}}"), EOdbcError);
}

TEST(ConnectionString, ReadsTheAdoWrapperOfTheOdbcProvider) {
  // Two levels of quoting: the ODBC string sits inside the double quotes of Extended Properties,
  // so its semicolons must not split the outer list.
  const QString ado =
      "Provider=MSDASQL.1;Password=secret;Persist Security Info=True;User ID=erp;"
      "Extended Properties=\"DRIVER={PostgreSQL UNICODE};DATABASE=kez_erp_dev;SERVER=localhost;PORT=5432;"
      "UID=odbc;SSLmode=allow\";Initial Catalog=ignored";
  ASSERT_TRUE(TOdbcConnectionString::IsAdoForm(ado));
  const auto cs = TOdbcConnectionString::ParseAdo(ado);
  EXPECT_EQ(cs.Value("DRIVER"), "PostgreSQL UNICODE");
  EXPECT_EQ(cs.Value("UID"), "odbc");    // the ODBC part wins
  EXPECT_EQ(cs.Value("PWD"), "secret");  // filled from the ADO part
  EXPECT_EQ(cs.Value("DATABASE"), "kez_erp_dev");
  EXPECT_EQ(cs.Value("SSLmode"), "allow");

  // Single quotes work as well, and the ';' within braces within quotes survives both levels. The
  // outer Password does not replace the PWD already given inside.
  const auto quoted =
      TOdbcConnectionString::ParseAdo("Provider=MSDASQL;Extended Properties='DSN=shop;PWD={a;b}';Password=\"x\"\"y\"");
  EXPECT_EQ(quoted.Value("DSN"), "shop");
  EXPECT_EQ(quoted.Value("PWD"), "a;b");

  EXPECT_FALSE(TOdbcConnectionString::IsAdoForm("DRIVER={PostgreSQL UNICODE};DATABASE=x"));
  // Text that is not in the ADO form is read as a plain ODBC string, so callers can pass either
  // kind. A provider other than MSDASQL is refused, as is an unclosed quote.
  EXPECT_EQ(TOdbcConnectionString::ParseAdo("DSN=x;UID=y").Value("UID"), "y");
  EXPECT_THROW(TOdbcConnectionString::ParseAdo("Provider=SQLOLEDB;Data Source=x"), EOdbcError);
  EXPECT_THROW(TOdbcConnectionString::ParseAdo("Provider=MSDASQL;Extended Properties=\"DSN=x"), EOdbcError);
}

// The provider test is a scan: it must answer as the regular expression it stands for, over blanks, case, letters
// that fold to Latin ones and "provider" inside another key or value.
TEST(ConnectionString, AdoFormScanAnswersAsItsRegularExpression) {
  // "provider" counts only at the very start or after a ';', with optional blanks around it and
  // then '='. So "DSN=Provider=x" does not match, and neither does "Provider;=x".
  const QRegularExpression re(QStringLiteral("(^|;)\\s*provider\\s*="), QRegularExpression::CaseInsensitiveOption);
  const char16_t* const Cases[] = {
      u"Provider=MSDASQL", u"provider=x", u"PROVIDER =x", u" \t Provider\n= x", u"DSN=a;Provider=MSDASQL",
      u"DSN=a; provider\v\f\r=x", u"DSN=a;;Provider=", u"Provider", u"Provider;=x", u"Provid er=x", u"XProvider=x",
      u"DSN=a;XProvider=x", u"DSN=Provider=x", u"DSN=a; Providers=x", u"DSN=a;Provider", u"DSN=a;Provider ",
      u"\u00a0Provider=x", u"Provider\u00a0=x", u"Prov\u0130der=x", u"Prov\u0131der=x", u"\u212aProvider=x",
      u"PROVİDER=x", u"пProvider=x", u";Provider=x", u"", u";", u"=", u"DRIVER={PostgreSQL UNICODE};DATABASE=x",
      u"a;b;c;provider  =  d"};
  for (const char16_t* c : Cases) {
    const QString text = QString::fromUtf16(c);
    // The expected answer is computed by the expression for each text, so a new case is just
    // another string in the table.
    EXPECT_EQ(TOdbcConnectionString::IsAdoForm(text), re.match(text).hasMatch()) << text.toStdString();
  }
}
