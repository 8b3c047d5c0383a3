#include "tests/framework/ado/ADOTestSupport.h"

#include "tests/common/LayoutText.h"
#include "tests/common/TestDb.h"

namespace adotest {

TADOConnection* Connect(TComponent* Owner) { return TestDb::Connect(Owner); }

String SuperUserConnectionString(const String& Database) {
  return TestEnv::ConnectionString(QStringLiteral("postgres"), QStringLiteral("unused"), Database);
}

void Exec(TADOConnection* Connection, const QStringList& SQL) {
  for (const String& S : SQL) Connection->Execute(S);
}

TADOQuery* OpenQuery(TComponent* Owner, TADOConnection* Connection, const String& SQL) {
  return TestDb::OpenQuery(Owner, Connection, SQL);
}

void LoadText(TComponent* Root, const String& Text) { ReadLayoutText(Text, Root); }

String SaveText(TComponent* Root) { return LayoutText(Root); }

}  // namespace adotest
