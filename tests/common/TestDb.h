// The test database as the tests reach it: psql (an independent client, its own session) for setting up and
// reading back, and the framework's ADO components opened on the test login.
#pragma once

#include <QString>
#include <QStringList>

#include "framework/ado/ADODB.h"

namespace TestDb {
// psql's arguments for the cluster's superuser on Database (the test database when empty): stop at the first
// error, quiet, unaligned tuples only.
QStringList SuperUserPsqlArgs(const QString& Database = QString());
// Runs Statement through psql as the cluster's superuser on Database (the test database when empty) and returns
// its output, trimmed; an error fails the test.
QString Psql(const QString& Statement, const QString& Database = QString());
// Runs Query through psql as the test login (no start-up file) and returns its unaligned output, trimmed; a
// failure shows as an empty result.
QString PsqlAsLogin(const QString& Query);
// The same, one line of output an item.
QStringList PsqlColumnAsLogin(const QString& Query);
// A suffix that keeps the tables of parallel test programs apart.
QString TableSuffix();

// An open connection as the test login, owned by Owner.
TADOConnection* Connect(TComponent* Owner);
// A query over SQL on Connection, opened.
TADOQuery* OpenQuery(TComponent* Owner, TADOConnection* Connection, const String& SQL);
// The table Name on Connection, opened.
TADOTable* OpenTable(TComponent* Owner, TADOConnection* Connection, const String& Name);
// A data source over DataSet.
TDataSource* NewSource(TComponent* Owner, TDataSet* DataSet);
}  // namespace TestDb
