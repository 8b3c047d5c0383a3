// KEZ.ERP: kez-erp [SERVER DATABASE]
#include "app/main/KezErp.h"
#include "framework/controls/FormsEnd.h"

int main(int argc, char** argv) {
  QStringList args;
  // argv[0], the program's own path, is left out, so the list starts with the server, followed by
  // the database.
  for (int i = 1; i < argc; ++i) args.append(String::fromLocal8Bit(argv[i]));
  ConnectAhead(args);
  const int code = WinMain(StartPlatformApplication(argc, argv, QStringLiteral("kez-erp")));
  EndPlatformApplication();
  return code;
}
