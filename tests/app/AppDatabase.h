// What the application's GUI test programs share: a database of their own (schema and demo data loaded by
// scripts/load-db.sh), the program's start-up configuration pointing at it, and the program's windows created
// on it as the program creates them (all but the main window), torn down and dropped at the end.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "framework/controls/Forms.h"

namespace AppDatabase {

struct TOptions {
  // Runs once the demo data is loaded, before any window connects (seeding through Sql).
  std::function<void()> AfterLoad;
  // Which of the program's windows are made, by name (all but the main window when empty).
  std::function<bool(const String& FormName)> Include;
  // Every window as the program makes them, the main window first (it makes the data module and the login
  // dialog); its version timer is stopped and the login dialog put aside, the tests acting as the logged-in "sys".
  bool MainWindow = false;
  // Data files of resources/db/ loaded after the demo data (boundary.sql: records at the edges of the periods,
  // namesakes, empty texts, the largest values).
  QStringList DataFiles = {};
};

// Registers the program's environment: a database named Prefix + "_" + the process id. Call once, at static
// initialisation (const auto* E = AppDatabase::Register("kez_reports");).
const void* Register(const char* Prefix, TOptions Options = {});
// The database's name; empty without a test cluster.
const QString& Name();
// psql's arguments for the database as the superuser (quiet, unaligned, stop on error).
QStringList PsqlArgs();
// Runs a statement through psql; its output trimmed. A failure is reported to the running test.
QString Sql(const QString& Statement);

}  // namespace AppDatabase
