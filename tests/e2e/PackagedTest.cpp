// The program as its package installs it, run by the package test (tests/scripts/package/deb.sh) with
// KEZ_ERP_PROGRAM naming the program of the unpacked package: it reaches its login window, logs in and ends
// cleanly. The e2e test leaves it out: there it would only repeat the login of the others.
#include <X11/keysym.h>

#include "tests/e2e/E2ETest.h"

using namespace E2E;

namespace {
class PackagedTest : public TE2ETest {};
}  // namespace

TEST_F(PackagedTest, LogsInAndEnds) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  const TFormWindow login = WaitForm(QStringLiteral("Авторизация*"), QStringLiteral("TForm23"));
  ASSERT_TRUE(login.Valid());
  Picture(login.Window, QStringLiteral("packaged-login"));
  ASSERT_NO_FATAL_FAILURE(Login(QStringLiteral("sys"), QStringLiteral("sys-demo")));
  Picture(MainWindow().Window, QStringLiteral("packaged-main-window"));
  Desktop()->Key(XK_F4, {XK_Alt_L});
  ExpectCleanEnd();
}
