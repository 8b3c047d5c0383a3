// Small helpers the test programs share: running an independent tool, finding a colour on a rendered page and
// reading the message of a raised exception.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>

#include "framework/rtl/SysUtils.h"

namespace TestTools {
// True under scripts/with-test-db.sh (KEZ_REQUIRE_TOOLS), which runs the suite on a machine that must have every
// tool a test reads its results with: there a missing tool fails the test, as a missing database does.
bool ToolsRequired();
// A part of a test that needs What (a program or a Python module, Present telling whether the machine has it):
// true where it is there; where it is missing, false, and a failure that names it when the tools are required.
bool ToolAvailable(bool Present, const QString& What);
// Runs Program with Args (up to three minutes) and returns what it wrote to stdout and stderr; its exit
// code in *Exit when asked, -1 when it did not start, crashed or ran out of time.
QString RunTool(const QString& Program, const QStringList& Args, int* Exit = nullptr);
// Writes Text (UTF-8) to the file Path, making its folder first; false when it cannot.
bool WriteTextFile(const QString& Path, const QString& Text);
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

// The first statement of a test that needs What (see ToolAvailable): where the machine lacks it the test fails
// naming it under scripts/with-test-db.sh, and is skipped, saying so, everywhere else.
#define REQUIRE_TOOL(Present, What)                                                                        \
  do {                                                                                                    \
    if (!(Present)) {                                                                                     \
      if (TestTools::ToolsRequired())                                                                     \
        FAIL() << QString(What).toStdString() << " is missing (scripts/install-deps.sh installs it)";    \
      GTEST_SKIP() << QString(What).toStdString() << " is missing";                                       \
    }                                                                                                     \
  } while (0)
