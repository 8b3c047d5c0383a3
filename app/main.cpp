// KEZ.ERP: kez-erp [SERVER DATABASE]
#include <QApplication>

#include "app/KezErp.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("kez-erp"));
  return WinMain(QApplication::arguments().mid(1));
}
