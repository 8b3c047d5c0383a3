// The program's language for the span of a test: Russian, as the program sets it at start (the GUI test driver
// sets the locale alone, so the framework's and the libraries' texts stay English there), or English, the default
// of a program that sets none. The language before comes back at the end.
#pragma once

#include <QLocale>

#include "framework/rtl/ResStrings.h"

struct TProgramLanguage {
  explicit TProgramLanguage(bool Russian) {
    QLocale::setDefault(Russian ? QLocale(QLocale::Russian, QLocale::Russia)
                                : QLocale(QLocale::English, QLocale::UnitedStates));
    SetResStringLanguageFromLocale();
  }
  ~TProgramLanguage() {
    QLocale::setDefault(FOld);
    SetResStringLanguage(FOldTexts);
  }
  TProgramLanguage(const TProgramLanguage&) = delete;
  TProgramLanguage& operator=(const TProgramLanguage&) = delete;

 private:
  QLocale FOld;
  String FOldTexts = ResStringLanguage();
};
