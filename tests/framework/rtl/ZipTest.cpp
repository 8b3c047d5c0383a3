// The ZIP writer: archives it writes are read back by Python's zipfile module (an independent reader), at a
// non-zero start position inside a stream, with stored, deflated, empty and multi-block members.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "framework/rtl/Zip.h"

namespace {

// Lists "name size crc" per member as Python's zipfile reads them, after its own CRC check of every member.
QString PythonListing(const QString& Path) {
  QProcess p;
  p.start("python3", {"-c",
                      "import sys, zipfile, zlib\n"
                      "z = zipfile.ZipFile(sys.argv[1])\n"
                      "bad = z.testzip()\n"
                      "assert bad is None, bad\n"
                      "for i in z.infolist():\n"
                      "    d = z.read(i)\n"
                      "    print(i.filename, len(d), zlib.crc32(d), i.compress_type)\n",
                      Path});
  p.waitForFinished(60000);
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  return QString::fromUtf8(p.readAllStandardOutput());
}

QByteArray RandomBytes(int N) {
  QByteArray b(N, Qt::Uninitialized);
  QRandomGenerator g(7);
  for (int i = 0; i < N; ++i) b[i] = char(g.bounded(256));
  return b;
}

}  // namespace

TEST(ZipFile, MembersReadBackByAnIndependentReader) {
  QTemporaryDir dir;
  const QString path = dir.filePath("a.zip");
  const QByteArray text = QStringLiteral("Табель за месяц\r\n").repeated(20000).toUtf8();  // several blocks
  const QByteArray noise = RandomBytes(200000);                                    // does not compress

  {
    TZipFile z;
    z.Open(path, zmWrite);
    z.Add(text, QStringLiteral("xl/worksheets/лист.xml"));
    z.Add(noise, "bin/noise", zcStored);
    z.Add(TBytes(), "empty.txt");
    TBytesStream fromMiddle(noise);
    fromMiddle.SetPosition(150000);  // a member is its stream from the position on
    z.Add(&fromMiddle, "tail");
    z.SetLevel(1);  // the fastest deflate: the reader inflates it all the same
    z.Add(text, "fast.xml");
    EXPECT_THROW(z.SetLevel(10), EZipException);
    EXPECT_EQ(z.FileCount(), 5);
    EXPECT_EQ(z.FileName(0), QStringLiteral("xl/worksheets/лист.xml"));
    z.Close();
    EXPECT_EQ(z.Mode(), zmClosed);
  }
  const QString listing = PythonListing(path);
  const QStringList lines = listing.split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 5) << listing.toStdString();
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("xl/worksheets/лист.xml ") + QString::number(text.size()) + " "));
  EXPECT_TRUE(lines[0].endsWith(" 8"));
  EXPECT_TRUE(lines[1].startsWith("bin/noise 200000 "));
  EXPECT_TRUE(lines[1].endsWith(" 0"));
  EXPECT_TRUE(lines[2].startsWith("empty.txt 0 "));
  EXPECT_TRUE(lines[3].startsWith("tail 50000 "));
  EXPECT_EQ(lines[4].section(' ', 1), lines[0].section(' ', 1));  // the same size, CRC and method
  EXPECT_LT(QFileInfo(path).size(), 2 * (text.size() / 10) + 200000 + 50000 + 4096);
}

TEST(ZipFile, ArchiveInsideAStreamAndErrors) {
  TBytesStream s;
  s.WriteBuffer("HEAD", 4);
  {
    TZipFile z;
    z.Open(&s, zmWrite);
    EXPECT_THROW(z.Open(&s, zmWrite), EZipException);
    z.Add(QByteArray("one"), "1.txt");
    EXPECT_THROW(z.Add(QByteArray("x"), ""), EZipException);
  }  // the destructor closes the archive
  QTemporaryDir dir;
  QFile f(dir.filePath("inner.zip"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(s.Bytes().mid(4));
  f.close();
  EXPECT_EQ(PythonListing(f.fileName()).section(' ', 0, 1), "1.txt 3");

  TZipFile closed;
  EXPECT_THROW(closed.Add(QByteArray("x"), "x"), EZipException);
  EXPECT_THROW(closed.Open(&s, zmRead), EZipException);
  EXPECT_NO_THROW(closed.Close());
  EXPECT_THROW(closed.Open(dir.filePath("missing/dir/x.zip"), zmWrite), EFCreateError);
}
