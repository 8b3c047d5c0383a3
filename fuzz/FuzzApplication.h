// Start-up shared by the fuzz targets that need widgets. The application object is created once and never
// destroyed: libFuzzer leaves through exit(), and an application destroyed by the static destructors would run
// its post routines after the statics they use (exit-routine lists, style objects, image lists) are gone.
#pragma once

#include <QApplication>

inline void StartFuzzApplication(int* argc, char*** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication* const App = new QApplication(*argc, *argv);
  (void)App;
}
