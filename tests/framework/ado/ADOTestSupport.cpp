#include "tests/framework/ado/ADOTestSupport.h"

#include "tests/common/LayoutText.h"
#include "tests/common/TestDb.h"

#include <QThread>

namespace adotest {

TADOConnection* Connect(TComponent* Owner) { return TestDb::Connect(Owner); }

String SuperUserConnectionString(const String& Database) {
  return TestEnv::ConnectionString(QStringLiteral("postgres"), QStringLiteral("unused"), Database);
}

// A database's row is the cluster's: another test program on the same server may change its rights at the same
// moment (the start-up account's script revokes its account's rights on every database), and the server then
// refuses the second change ("tuple concurrently updated"). Such a statement is tried again.
void Exec(TADOConnection* Connection, const QStringList& SQL) {
  for (const String& S : SQL)
    for (int Attempt = 1;; ++Attempt) {
      try {
        Connection->Execute(S);
        break;
      } catch (const Exception& E) {
        if (Attempt >= 100 || !E.Message().contains(QLatin1String("concurrently updated"))) throw;
        QThread::msleep(50);
      }
    }
}

TADOQuery* OpenQuery(TComponent* Owner, TADOConnection* Connection, const String& SQL) {
  return TestDb::OpenQuery(Owner, Connection, SQL);
}

void LoadText(TComponent* Root, const String& Text) { ReadLayoutText(Text, Root); }

String SaveText(TComponent* Root) { return LayoutText(Root); }

}  // namespace adotest
