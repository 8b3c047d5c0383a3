// Helpers of the printing tests: pictures to compare, external checkers, and a canvas that answers like
// a 600-dpi A4 printer without being one.
#pragma once

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Metafile.h"

namespace printing_test {

inline QImage WhiteImage(int W, int H) {
  QImage img(W, H, QImage::Format_RGB32);
  img.fill(Qt::white);
  return img;
}

// Pixels that differ by more than Tolerance in any channel.
inline int DifferentPixels(const QImage& A, const QImage& B, int Tolerance = 48) {
  const QImage a = A.convertToFormat(QImage::Format_RGB32), b = B.convertToFormat(QImage::Format_RGB32);
  if (a.size() != b.size()) return a.width() * a.height();
  int n = 0;
  for (int y = 0; y < a.height(); ++y) {
    const auto* la = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const auto* lb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x)
      if (std::abs(qRed(la[x]) - qRed(lb[x])) > Tolerance || std::abs(qGreen(la[x]) - qGreen(lb[x])) > Tolerance ||
          std::abs(qBlue(la[x]) - qBlue(lb[x])) > Tolerance)
        ++n;
  }
  return n;
}

inline int CountColor(const QImage& Image, QRgb Color, int Tolerance = 40) {
  const QImage img = Image.convertToFormat(QImage::Format_RGB32);
  int n = 0;
  for (int y = 0; y < img.height(); ++y) {
    const auto* l = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < img.width(); ++x)
      n += std::abs(qRed(l[x]) - qRed(Color)) <= Tolerance && std::abs(qGreen(l[x]) - qGreen(Color)) <= Tolerance &&
           std::abs(qBlue(l[x]) - qBlue(Color)) <= Tolerance;
  }
  return n;
}

// Runs a program; its standard output, or a null string when it is missing or fails.
inline QString RunTool(const QString& Program, const QStringList& Args, int* ExitCode = nullptr,
                       int TimeoutMs = 180000) {
  if (QStandardPaths::findExecutable(Program).isEmpty()) return QString();
  QProcess p;
  p.start(Program, Args);
  if (!p.waitForFinished(TimeoutMs)) {
    p.kill();
    p.waitForFinished();
    return QString();
  }
  if (ExitCode) *ExitCode = p.exitCode();
  return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

inline bool Have(const QString& Program) { return !QStandardPaths::findExecutable(Program).isEmpty(); }

// Converts File with LibreOffice into Format ("png", "rtf", or "ext:Filter") in OutDir and answers the
// converted file's path (empty when the conversion failed). A private profile and HOME keep a running
// office and the user's settings out; a conversion that hangs is killed after five minutes (a first start
// on a busy machine takes two).
inline QString SofficeConvert(const QString& File, const QString& Format, const QString& OutDir,
                              const QStringList& Extra = {}) {
  QTemporaryDir profile;
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("HOME"), profile.path());
  p.setProcessEnvironment(env);
  QStringList args{QStringLiteral("-env:UserInstallation=file://") + profile.filePath(QStringLiteral("user")),
                   QStringLiteral("--headless"), QStringLiteral("--norestore")};
  args << Extra << QStringLiteral("--convert-to") << Format << QStringLiteral("--outdir") << OutDir << File;
  p.start(QStringLiteral("soffice"), args);
  if (!p.waitForFinished(300000)) {
    p.kill();
    p.waitForFinished();
    return QString();
  }
  const QString out = QDir(OutDir).filePath(QFileInfo(File).completeBaseName() + QLatin1Char('.') +
                                            Format.section(QLatin1Char(':'), 0, 0));
  return QFileInfo::exists(out) ? out : QString();
}

// Answers like an A4 printer at 600 dpi with a 4 mm unprintable margin (no drawing).
class TFakePrinterCanvas : public TCanvas {
 public:
  Integer GetDeviceCaps(Integer Index) override {
    switch (Index) {
      case LOGPIXELSX:
      case LOGPIXELSY:
        return 600;
      case HORZRES:
        return 4866;
      case VERTRES:
        return 6922;
      case PHYSICALWIDTH:
        return 4960;
      case PHYSICALHEIGHT:
        return 7016;
      case PHYSICALOFFSETX:
      case PHYSICALOFFSETY:
        return 47;
      case TECHNOLOGY:
        return DT_RASPRINTER;
      case HORZSIZE:
        return 206;
      case VERTSIZE:
        return 293;
      default:
        return TCanvas::GetDeviceCaps(Index);
    }
  }
};

}  // namespace printing_test
