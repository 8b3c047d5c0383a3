// KEZ.ERP: kez-erp [SERVER DATABASE]
#include "app/KezErp.h"

int main(int argc, char** argv) { return WinMain(StartPlatformApplication(argc, argv, QStringLiteral("kez-erp"))); }
