/*
 * Sets the global SysLocale during static initialisation from the system locale's language; a
 * language outside both case lists leaves both flags false.
 */
#include "framework/rtl/SysLocale.h"

#include <QLocale>

namespace {
TSysLocale ReadSysLocale() {
  TSysLocale L;
  switch (QLocale::system().language()) {
    case QLocale::Chinese:
    case QLocale::Japanese:
    case QLocale::Korean:
      L.FarEast = true;
      break;
    case QLocale::Arabic:
    case QLocale::Hebrew:
    case QLocale::Persian:
    case QLocale::Urdu:
      L.MiddleEast = true;
      break;
    default:
      break;
  }
  return L;
}
}  // namespace

TSysLocale SysLocale = ReadSysLocale();
