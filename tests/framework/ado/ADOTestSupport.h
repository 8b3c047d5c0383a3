// Connections to the test database for the ADO component tests.
#pragma once

#include <gtest/gtest.h>

#include "framework/ado/ADODB.h"
#include "tests/common/TestEnv.h"
#include "tests/common/TestTools.h"

namespace adotest {
// An open connection as the test login, owned by Owner.
TADOConnection* Connect(TComponent* Owner);
// The superuser of the test cluster (trusted on the private socket) for setting up roles.
String SuperUserConnectionString(const String& Database = String());
// Runs statements on the connection (a table of setup SQL).
void Exec(TADOConnection* Connection, const QStringList& SQL);
// A query over SQL on the connection, opened.
TADOQuery* OpenQuery(TComponent* Owner, TADOConnection* Connection, const String& SQL);
// Reads a layout in the text form into Root / writes Root back as text.
void LoadText(TComponent* Root, const String& Text);
String SaveText(TComponent* Root);
// The message of the exception F raises ("no error" when it raises none).
template <class E, class F>
String MessageOf(F&& Fn) {
  return TestTools::MessageOf<E>(std::forward<F>(Fn), QStringLiteral("no error"));
}
}  // namespace adotest
