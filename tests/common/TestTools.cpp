/*
 * Runs outside programs, writes text files and finds a colour in an image for the tests. Trouble
 * comes back in return values; ToolAvailable alone also adds a test failure, when ToolsRequired
 * holds.
 */
#include "tests/common/TestTools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include <cstdio>

namespace TestTools {

bool ToolsRequired() { return !qEnvironmentVariableIsEmpty("KEZ_REQUIRE_TOOLS"); }

bool ToolAvailable(bool Present, const QString& What) {
  if (Present) return true;
  if (ToolsRequired())
    ADD_FAILURE() << What.toStdString() << " is missing (scripts/install-deps.sh installs it)";
  else
    std::printf("%s is missing: the part of the test that needs it is left out\n", What.toUtf8().constData());
  return false;
}

bool WriteTextFile(const QString& Path, const QString& Text) {
  if (!QDir().mkpath(QFileInfo(Path).path())) return false;
  QFile F(Path);
  // The sizes compared are UTF-8 bytes, not characters: "Да" counts 4.
  return F.open(QIODevice::WriteOnly | QIODevice::Truncate) && F.write(Text.toUtf8()) == Text.toUtf8().size();
}

QString RunTool(const QString& Program, const QStringList& Args, int* Exit) {
  QProcess P;
  P.start(Program, Args);
  // The wait's own result is not used: a program still running after the three minutes shows in
  // its state below.
  P.waitForFinished(180000);
  // A tool that did not start, crashed or hung has not succeeded, whatever its last exit code says.
  if (Exit) *Exit = P.state() == QProcess::NotRunning && P.exitStatus() == QProcess::NormalExit &&
                            P.error() == QProcess::UnknownError
                        ? P.exitCode()
                        : -1;
  return QString::fromUtf8(P.readAllStandardOutput() + P.readAllStandardError());
}

QRect ColourBox(const QImage& Image, QRgb Colour, int Tolerance) {
  QRect Box;
  for (int y = 0; y < Image.height(); ++y)
    for (int x = 0; x < Image.width(); ++x) {
      const QRgb P = Image.pixel(x, y);
      // The bounds are exclusive: at tolerance 40 a channel of 100 matches 61 to 139. Box starts
      // null, and uniting it with a pixel gives that pixel.
      if (std::abs(qRed(P) - qRed(Colour)) < Tolerance && std::abs(qGreen(P) - qGreen(Colour)) < Tolerance &&
          std::abs(qBlue(P) - qBlue(Colour)) < Tolerance)
        Box |= QRect(x, y, 1, 1);
    }
  return Box;
}

}  // namespace TestTools
