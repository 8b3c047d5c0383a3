/*
 * Compares a drawn picture with its approved PNG pixel by pixel and reports the outcome as a
 * GoogleTest result. Matches first handles approval mode, which overwrites the approved file and
 * compares nothing. Otherwise it clears earlier output, then checks that an approved picture
 * exists, that the sizes agree and that few enough pixels differ. Each of these checks saves the
 * new picture when it fails, but only the pixel check also saves a difference picture.
 */
#include "tests/common/Golden.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include "tests/common/TestEnv.h"

namespace Golden {

QString ApprovedPath(const QString& Name) { return TestEnv::DataDir() + QStringLiteral("/golden/") + Name + ".png"; }

QString OutputDir() {
  const QString Set = qEnvironmentVariable("KEZ_GOLDEN_OUT");
  return Set.isEmpty() ? QDir::temp().filePath(QStringLiteral("kez-golden-out")) : Set;
}

namespace {
int ChannelGap(QRgb A, QRgb B) {
  // The largest gap of the three channels, alpha ignored: (10, 20, 30) against (12, 50, 30) gives
  // 30.
  return std::max({std::abs(qRed(A) - qRed(B)), std::abs(qGreen(A) - qGreen(B)), std::abs(qBlue(A) - qBlue(B))});
}
}  // namespace

::testing::AssertionResult Matches(const QImage& Picture, const QString& Name, int Tolerance, int MaxPixels) {
  if (Picture.isNull()) return ::testing::AssertionFailure() << "no picture was drawn for " << Name.toStdString();
  // Both pictures become 32-bit RGB so that their scan lines can be read as QRgb below.
  const QImage Shot = Picture.convertToFormat(QImage::Format_RGB32);
  const QString Approved = ApprovedPath(Name);
  if (qEnvironmentVariableIntValue("KEZ_GOLDEN_APPROVE") == 1) {
    QDir().mkpath(QFileInfo(Approved).path());
    if (!Shot.save(Approved, "PNG"))
      return ::testing::AssertionFailure() << "cannot write " << Approved.toStdString();
    return ::testing::AssertionSuccess();
  }
  const QString Out = OutputDir();
  QDir().mkpath(Out);
  const QString New = Out + u'/' + Name + QStringLiteral(".png"), Diff = Out + u'/' + Name + QStringLiteral(".diff.png");
  // Removes leftovers of an earlier run, so a picture found here after a pass is not a stale one.
  QFile::remove(New);
  QFile::remove(Diff);
  // A missing or unreadable file gives a null image, which stays null through the conversion.
  const QImage Want = QImage(Approved).convertToFormat(QImage::Format_RGB32);
  const QString Approve = QStringLiteral("scripts/approve-golden.sh ") + Name;
  if (Want.isNull()) {
    Shot.save(New, "PNG");
    return ::testing::AssertionFailure() << "no approved picture " << Approved.toStdString() << "; drawn: "
                                         << New.toStdString() << " (approve with " << Approve.toStdString() << ")";
  }
  if (Want.size() != Shot.size()) {
    Shot.save(New, "PNG");
    return ::testing::AssertionFailure() << Name.toStdString() << " is drawn " << Shot.width() << "×" << Shot.height()
                                         << ", approved " << Want.width() << "×" << Want.height() << ": "
                                         << New.toStdString() << " (approve with " << Approve.toStdString() << ")";
  }
  QImage Marks(Want.size(), QImage::Format_RGB32);
  {
    // The inner block ends the painter before the loop writes to the pixels of Marks directly.
    // White at alpha 190 of 255 fades the approved picture to about a quarter of its strength.
    QPainter P(&Marks);
    P.drawImage(0, 0, Want);
    P.fillRect(Marks.rect(), QColor(255, 255, 255, 190));
  }
  int Off = 0, Worst = 0;
  for (int Y = 0; Y < Shot.height(); ++Y) {
    const QRgb* S = reinterpret_cast<const QRgb*>(Shot.constScanLine(Y));
    const QRgb* W = reinterpret_cast<const QRgb*>(Want.constScanLine(Y));
    QRgb* M = reinterpret_cast<QRgb*>(Marks.scanLine(Y));
    for (int X = 0; X < Shot.width(); ++X) {
      const int Gap = ChannelGap(S[X], W[X]);
      Worst = std::max(Worst, Gap);
      // A gap equal to Tolerance still passes: with 24, a gap of 24 is accepted and 25 is counted.
      if (Gap > Tolerance) {
        ++Off;
        M[X] = qRgb(255, 0, 0);
      }
    }
  }
  if (Off <= MaxPixels) return ::testing::AssertionSuccess();
  Shot.save(New, "PNG");
  Marks.save(Diff, "PNG");
  return ::testing::AssertionFailure() << Name.toStdString() << ": " << Off << " pixels differ from "
                                       << Approved.toStdString() << " (by up to " << Worst << " in a channel; "
                                       << Tolerance << " allowed); drawn: " << New.toStdString()
                                       << ", differences: " << Diff.toStdString() << " (approve with "
                                       << Approve.toStdString() << ")";
}

}  // namespace Golden
