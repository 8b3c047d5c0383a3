// Small helpers the test programs share: running an independent tool, finding a colour on a rendered page and
// reading the message of a raised exception.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>

#include "framework/rtl/SysUtils.h"

namespace TestTools {
// Runs Program with Args (up to three minutes) and returns what it wrote to stdout and stderr; its exit
// code in *Exit when asked, -1 when it did not start, crashed or ran out of time.
QString RunTool(const QString& Program, const QStringList& Args, int* Exit = nullptr);
// The box of the pixels within Tolerance of Colour in each channel; empty when there are none.
QRect ColourBox(const QImage& Image, QRgb Colour, int Tolerance = 40);
// The message of the exception of class E (or a descendant) that Action raises; NoError when it raises none.
// Another exception goes on to the test.
template <class E = Exception>
String MessageOf(const std::function<void()>& Action, const String& NoError = String()) {
  try {
    Action();
  } catch (const E& Ex) {
    return Ex.Message();
  }
  return NoError;
}
}  // namespace TestTools
