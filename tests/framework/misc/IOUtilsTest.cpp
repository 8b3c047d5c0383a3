/*
 * Takes paths apart and joins them as plain text, then works on real files: unique temporary
 * names, text in several encodings, and searching and deleting folder trees. The tests that touch
 * the disk each work in a temporary folder of their own, which is removed with its contents when
 * the test ends, so they share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "framework/rtl/IOUtils.h"

using namespace Qt::StringLiterals;

TEST(IOUtils, PathPieces) {
  // A path followed by the pieces expected from it. Only the last dot of the name starts the
  // extension, which includes the dot; a dot in a folder's name does not count. The folder comes
  // without a closing slash, except for the root.
  struct Case {
    const char *Path, *Name, *Stem, *Ext, *Dir;
  } Cases[] = {
      {"/a/b/report.final.pdf", "report.final.pdf", "report.final", ".pdf", "/a/b"},
      {"/a/b.dir/noext", "noext", "noext", "", "/a/b.dir"},
      {"file.txt", "file.txt", "file", ".txt", ""},
      {"/top", "top", "top", "", "/"},
  };
  for (const auto& C : Cases) {
    EXPECT_EQ(TPath::GetFileName(C.Path), C.Name) << C.Path;
    EXPECT_EQ(TPath::GetFileNameWithoutExtension(C.Path), C.Stem) << C.Path;
    EXPECT_EQ(TPath::GetExtension(C.Path), C.Ext) << C.Path;
    EXPECT_EQ(TPath::GetDirectoryName(C.Path), C.Dir) << C.Path;
  }
  EXPECT_EQ(TPath::Combine("/a", "b"), "/a/b");
  // A separator is added only where none stands yet, and an absolute second part replaces the
  // first altogether.
  EXPECT_EQ(TPath::Combine("/a/", "b"), "/a/b");
  EXPECT_EQ(TPath::Combine("/a", "/abs"), "/abs");
  EXPECT_EQ(TPath::Combine("", "b"), "b");
  EXPECT_EQ(TPath::Combine("/a", "b", "c.txt"), "/a/b/c.txt");
  // The dot in the folder x.y is left alone, and a missing dot before the new extension is
  // supplied.
  EXPECT_EQ(TPath::ChangeExtension("/x.y/file.txt", ".xlsx"), "/x.y/file.xlsx");
  EXPECT_EQ(TPath::ChangeExtension("/x.y/file", "pdf"), "/x.y/file.pdf");
  EXPECT_TRUE(TPath::GetTempPath().endsWith('/'));
}

TEST(IOUtils, TempFilesAreCreatedUniqueAndEmpty) {
  QTemporaryDir Dir;
  const String A = GetTempFileName(Dir.path(), "QRPages");
  // The same prefix in the same folder must still give a new name, as the first call has already
  // created its file.
  const String B = GetTempFileName(Dir.path(), "QRPages");
  EXPECT_NE(A, B);
  for (const auto& F : {A, B}) {
    EXPECT_TRUE(TFile::Exists(F));
    EXPECT_EQ(QFileInfo(F).size(), 0);
    EXPECT_TRUE(TPath::GetFileName(F).startsWith("QRP")) << F.toStdString();  // three characters of the prefix
    EXPECT_TRUE(F.endsWith(".tmp"));
  }
  // Without a folder the file is made outside Dir, so the test has to delete it itself.
  const String T = TPath::GetTempFileName();
  EXPECT_TRUE(TFile::Exists(T));
  TFile::Delete(T);
  EXPECT_FALSE(TFile::Exists(T));
  EXPECT_NO_THROW(TFile::Delete(T));  // already gone
  EXPECT_THROW(GetTempFileName(Dir.filePath("no/such/folder"), "x"), EInOutError);
}

TEST(IOUtils, TextFilesAndTheirEncodings) {
  QTemporaryDir Dir;
  const String F = Dir.filePath("t.txt");
  TFile::WriteAllText(F, u"Строка\nдва"_s);
  EXPECT_EQ(TFile::ReadAllBytes(F), u"Строка\nдва"_s.toUtf8());  // UTF-8, no mark
  EXPECT_EQ(TFile::ReadAllText(F), u"Строка\nдва"_s);
  // Naming the encoding puts its three-byte mark in front, unlike the call without one above;
  // reading strips the mark again.
  TFile::WriteAllText(F, u"Я"_s, TEncoding::UTF8());
  EXPECT_EQ(TFile::ReadAllBytes(F), QByteArray("\xEF\xBB\xBF\xD0\xAF"));
  EXPECT_EQ(TFile::ReadAllText(F), u"Я"_s);
  TFile::WriteAllBytes(F, TEncoding::ANSI()->GetBytes(u"Цех 1\r\nЦех 2\r\n"_s));
  // The line break at the end does not produce an empty third line.
  EXPECT_EQ(TFile::ReadAllLines(F), (QStringList{u"Цех 1"_s, u"Цех 2"_s}));  // not UTF-8: CP1251
  TFile::AppendAllText(F, "x");
  // In CP1251 each line takes 5 characters and 2 bytes of line break, so 14 bytes, and the
  // appended x makes 15.
  EXPECT_EQ(TFile::GetSize(F), 15);
  EXPECT_THROW(TFile::ReadAllText(Dir.filePath("missing.txt")), EFOpenError);
  EXPECT_THROW(TFile::WriteAllText(Dir.filePath("no/dir/x.txt"), "x"), EFCreateError);
  EXPECT_THROW(TFile::Copy(F, F), EInOutError);  // would overwrite
}

TEST(IOUtils, DirectoriesAndFileSearch) {
  QTemporaryDir Dir;
  const String Root = Dir.filePath("root");
  // Creates the missing parents, root and sub, on the way.
  TDirectory::CreateDirectory(Root + "/sub/deeper");
  EXPECT_TRUE(TDirectory::Exists(Root + "/sub/deeper"));
  for (const char* Name : {"a.TXT", "b.txt", "c.pdf", "sub/d.txt", "sub/deeper/e.txt", "noext"})
    TFile::WriteAllText(Root + "/" + Name, "x");
  // The pattern ignores case, and the lists are compared in order, so the order of the result
  // counts as well.
  EXPECT_EQ(TDirectory::GetFiles(Root, "*.txt"), (QStringList{Root + "/a.TXT", Root + "/b.txt"}));
  // Two files from the root, one from sub and one from deeper.
  EXPECT_EQ(TDirectory::GetFiles(Root, "*.txt", soAllDirectories).size(), 4);
  EXPECT_EQ(TDirectory::GetFiles(Root, "*.*").size(), 4);  // names without a dot match too
  EXPECT_EQ(TDirectory::GetDirectories(Root, "*", soAllDirectories),
            (QStringList{Root + "/sub", Root + "/sub/deeper"}));
  EXPECT_THROW(TDirectory::GetFiles(Dir.filePath("missing")), EDirectoryNotFoundException);
  EXPECT_FALSE(TDirectory::IsEmpty(Root));
  // Without the second argument only an empty folder may go; with true the whole tree is removed.
  EXPECT_THROW(TDirectory::Delete(Root), EInOutError);  // not empty
  TDirectory::Delete(Root, true);
  EXPECT_FALSE(TDirectory::Exists(Root));
}
