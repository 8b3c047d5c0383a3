// bench_startup_dialog: a bare Qt Widgets program that shows a dialog like the client's login dialog (labels,
// a login and a password box, a box of style names, two buttons) and waits; bench_startup measures how long
// it takes to appear, against the client's own login dialog.
//
// Built with KEZ_STARTUP_CONNECT (bench_startup_dialog_connected) it first does what the client must do before its
// login dialog may appear: from the first line of main a thread opens the start-up connection through the driver
// the client is built on (libpq, or the ODBC driver with KEZ_STARTUP_ODBC), with the client's connection options, as the test login (KEZ_TEST_PG*); the dialog is shown once the
// connection is made, and the program ends with 1 when it fails. It is the floor of the client's start: a bare
// dialog that also connects.
//
// Built also with KEZ_STARTUP_ORDERED (bench_startup_dialog_ordered) it makes its dialog in the client's order:
// the client's data module, made first, opens the start-up connection, and only then is the login dialog made; what
// the client does before, while the connection is being made, is open the font its dialog measures in. So this
// program opens its dialog's font, waits for the connection, then makes the dialog and shows it.
// bench_startup_dialog_image is that program linked with the whole of the client's code and its link options (none
// of it run but the units' own initialisers): what the client's start costs before its first line and then in its
// order, with no form of its own made.
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#ifdef KEZ_STARTUP_CONNECT
#ifdef KEZ_STARTUP_ODBC
#include <sql.h>
#include <sqlext.h>
#else
#include <libpq-fe.h>
#endif

#include <thread>

namespace {
QString Env(const char* Name, const char* Default) {
  const QString v = qEnvironmentVariable(Name);
  return v.isEmpty() ? QString::fromUtf8(Default) : v;
}

#ifdef KEZ_STARTUP_ODBC
SQLRETURN ConnectResult = SQL_ERROR;

void Connect() {
  // The client's start-up connection string (ComposeConnectionString in app/shared/MainDataModule.cpp).
  const QString text =
      QStringLiteral("DRIVER={PostgreSQL UNICODE};DATABASE=%1;SERVER=%2;PORT=5432;UID=%3;PWD=%4;SSLmode=allow;"
                     "ReadOnly=0;Protocol=7.4;FakeOidIndex=0;ShowOidColumn=0;RowVersioning=0;ShowSystemTables=0;"
                     "Fetch=100;UnknownSizes=0;MaxVarcharSize=255;MaxLongVarcharSize=8190;Debug=0;CommLog=0;"
                     "UseDeclareFetch=0;TextAsLongVarchar=1;UnknownsAsLongVarchar=0;BoolsAsChar=1;Parse=0;"
                     "ExtraSysTablePrefixes=;LFConversion=1;UpdatableCursors=1;")
          .arg(Env("KEZ_TEST_PGDB", "kez_test"), Env("KEZ_TEST_PGHOST", ""), Env("KEZ_TEST_PGUSER", "kez_tester"),
               Env("KEZ_TEST_PGPASSWORD", ""));
  SQLHENV Env = SQL_NULL_HENV;
  SQLHDBC Dbc = SQL_NULL_HDBC;
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &Env))) return;
  SQLSetEnvAttr(Env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, Env, &Dbc))) return;
  const std::u16string Wide = text.toStdU16String();
  ConnectResult = SQLDriverConnectW(Dbc, nullptr, reinterpret_cast<SQLWCHAR*>(const_cast<char16_t*>(Wide.data())),
                                    SQLSMALLINT(Wide.size()), nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
}

bool Succeeded() { return SQL_SUCCEEDED(ConnectResult); }
#else
bool ConnectResult = false;

void Connect() {
  // The parameters the client's driver gives libpq for its start-up connection string (framework/ado/PqDriver.cpp).
  const QByteArray db = Env("KEZ_TEST_PGDB", "kez_test").toUtf8(), host = Env("KEZ_TEST_PGHOST", "").toUtf8(),
                   user = Env("KEZ_TEST_PGUSER", "kez_tester").toUtf8(),
                   password = Env("KEZ_TEST_PGPASSWORD", "").toUtf8();
  const char* keys[] = {"client_encoding", "options", "dbname", "host", "port", "user", "password", "sslmode",
                        nullptr};
  const char* values[] = {"UTF8",        "-c DateStyle=ISO,MDY -c bytea_output=hex -c IntervalStyle=postgres",
                          db.constData(), host.constData(), "5432", user.constData(), password.constData(), "allow",
                          nullptr};
  PGconn* c = PQconnectdbParams(keys, values, 0);
  ConnectResult = c && PQstatus(c) == CONNECTION_OK;
}

bool Succeeded() { return ConnectResult; }
#endif

// Waits for the connection: whether it was made.
bool Connected(std::thread& Connection) {
  Connection.join();
  return Succeeded();
}
}  // namespace
#endif

int main(int argc, char** argv) {
#ifdef KEZ_STARTUP_CONNECT
  std::thread Connection(Connect);
#endif
  QApplication App(argc, argv);
#ifdef KEZ_STARTUP_ORDERED
  QFontMetrics(App.font()).height();
  if (!Connected(Connection)) return 1;
#endif
  QDialog Dialog;
  Dialog.setWindowTitle(QStringLiteral("Авторизация"));
  Dialog.setFixedSize(336, 186);
  auto Place = [&](QWidget* W, int X, int Y, int Width, int Height) { W->setGeometry(X, Y, Width, Height); };
  Place(new QLabel(QStringLiteral("Сервер: , БД: "), &Dialog), 16, 12, 304, 13);
  Place(new QLabel(QStringLiteral("Логин"), &Dialog), 16, 44, 60, 13);
  Place(new QLabel(QStringLiteral("Пароль"), &Dialog), 16, 76, 60, 13);
  Place(new QLabel(QStringLiteral("Стиль"), &Dialog), 16, 108, 60, 13);
  Place(new QLineEdit(&Dialog), 80, 40, 240, 21);
  auto* Password = new QLineEdit(&Dialog);
  Password->setEchoMode(QLineEdit::Password);
  Place(Password, 80, 72, 240, 21);
  auto* Styles = new QComboBox(&Dialog);
  for (int I = 0; I < 39; ++I) Styles->addItem(QStringLiteral("Style %1").arg(I));
  Place(Styles, 80, 104, 240, 22);
  Place(new QPushButton(QStringLiteral("Вход"), &Dialog), 164, 146, 75, 25);
  Place(new QPushButton(QStringLiteral("Отмена"), &Dialog), 245, 146, 75, 25);
#if defined(KEZ_STARTUP_CONNECT) && !defined(KEZ_STARTUP_ORDERED)
  if (!Connected(Connection)) return 1;
#endif
  Dialog.show();
  return App.exec();
}
