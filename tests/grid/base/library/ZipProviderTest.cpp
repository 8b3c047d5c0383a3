// The grid library's ZIP provider: archives in memory and on disk, one archive at a time, the default class.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include "grid/base/ZipFileProviderEh.h"

namespace {

// Member names and sizes as Python's zipfile reads them (an independent reader that checks every CRC).
QString Members(const QString& Path) {
  QProcess p;
  p.start("python3", {"-c",
                      "import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1])\nassert z.testzip() is None\n"
                      "print(' '.join('%s=%d' % (i.filename, len(z.read(i))) for i in z.infolist()))",
                      Path});
  p.waitForFinished(60000);
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

}  // namespace

TEST(ZipFileProvider, InMemoryArchiveCopiedToTheCallersStream) {
  QTemporaryDir dir;
  std::unique_ptr<TCustomFileZipingProviderEh> provider(
      TCustomFileZipingProviderEh::CreateInstance(DefaultZipFileProviderClass()));
  ASSERT_NE(provider, nullptr);
  EXPECT_EQ(provider->ClassType(), TSystemZipFileProviderEh::StaticClass());
  provider->InitZipFile(String());
  EXPECT_THROW(provider->InitZipFile(String()), Exception);
  TBytesStream a(QByteArray(5000, 'a')), b(QByteArray("second"));
  a.SetPosition(a.Size());  // the whole content goes in, wherever the stream stands
  provider->AddFile(&a, "data/a.txt");
  provider->AddFile(&b, "b.txt");
  TFileStream out(dir.filePath("mem.zip"), fmCreate);
  provider->FinalizeZipFile(&out);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);  // nothing on disk but the copy
  out.Seek(0, soEnd);

  // The next archive goes straight to a file.
  provider->InitZipFile(dir.filePath("file.zip"));
  provider->AddFile(&b, "only.txt");
  provider->FinalizeZipFile();
  EXPECT_EQ(Members(dir.filePath("file.zip")), "only.txt=6");
  EXPECT_EQ(Members(dir.filePath("mem.zip")), "data/a.txt=5000 b.txt=6");
}

TEST(ZipFileProvider, BaseClassAndDefaultRegistration) {
  EXPECT_EQ(TCustomFileZipingProviderEh::CreateInstance(TCustomFileZipingProviderEh::StaticClass()), nullptr);
  TCustomFileZipingProviderEh base;
  EXPECT_THROW(base.InitZipFile("x.zip"), EAbstractError);
  EXPECT_THROW(base.FinalizeZipFile(), EAbstractError);

  const TFileZipingProviderClassEh before = RegisterDefaultZipFileProviderClassEh(nullptr);
  EXPECT_EQ(before, TSystemZipFileProviderEh::StaticClass());
  EXPECT_EQ(RegisterDefaultZipFileProviderClassEh(before), nullptr);
  EXPECT_EQ(DefaultZipFileProviderClass(), before);
}
