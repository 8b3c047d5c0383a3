// The program's language for the span of a test: Russian, as the program sets it at start (and as the GUI test
// driver does), or English, the default of a program that sets none. The language before comes back at the end.
#pragma once

#include <QLocale>

struct TProgramLanguage {
  explicit TProgramLanguage(bool Russian) {
    QLocale::setDefault(Russian ? QLocale(QLocale::Russian, QLocale::Russia)
                                : QLocale(QLocale::English, QLocale::UnitedStates));
  }
  ~TProgramLanguage() { QLocale::setDefault(FOld); }
  TProgramLanguage(const TProgramLanguage&) = delete;
  TProgramLanguage& operator=(const TProgramLanguage&) = delete;

 private:
  QLocale FOld;
};
