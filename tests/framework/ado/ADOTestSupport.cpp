#include "tests/framework/ado/ADOTestSupport.h"

#include "framework/rtl/Filer.h"

namespace adotest {

TADOConnection* Connect(TComponent* Owner) {
  auto* C = new TADOConnection(Owner);
  C->SetLoginPrompt(false);
  C->SetConnectionString(TestEnv::ConnectionString(TestEnv::PgUser(), TestEnv::PgPassword()));
  C->Open();
  return C;
}

String SuperUserConnectionString(const String& Database) {
  return TestEnv::ConnectionString(QStringLiteral("postgres"), QStringLiteral("unused"), Database);
}

void Exec(TADOConnection* Connection, const QStringList& SQL) {
  for (const String& S : SQL) Connection->Execute(S);
}

TADOQuery* OpenQuery(TComponent* Owner, TADOConnection* Connection, const String& SQL) {
  auto* Q = new TADOQuery(Owner);
  Q->SetConnection(Connection);
  Q->SQL()->SetText(SQL);
  Q->Open();
  return Q;
}

void LoadText(TComponent* Root, const String& Text) {
  TStringStream In(Text, TEncoding::UTF8());
  TMemoryStream Bin;
  ObjectTextToBinary(&In, &Bin);
  Bin.SetPosition(0);
  Bin.ReadComponent(Root);
}

String SaveText(TComponent* Root) {
  TMemoryStream Bin;
  Bin.WriteComponent(Root);
  Bin.SetPosition(0);
  TMemoryStream Out;
  ObjectBinaryToText(&Bin, &Out);
  return QString::fromUtf8(static_cast<const char*>(Out.Memory()), qsizetype(Out.Size()));
}

}  // namespace adotest
