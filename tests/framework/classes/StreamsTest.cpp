#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "framework/rtl/Classes.h"
#include "tests/common/TestTools.h"

namespace {

template <class E>
String ErrorText(const std::function<void()>& F) {
  return TestTools::MessageOf<E>(F, QStringLiteral("<no error>"));
}

// Grows by doubling instead of 8 KB steps.
class TDoublingStream : public TMemoryStream {
 public:
  int Calls = 0;

 protected:
  Pointer Realloc(Int64& NewCapacity) override {
    ++Calls;
    if (NewCapacity > 0) {
      Int64 c = std::max<Int64>(Capacity(), 16);
      while (c < NewCapacity) c *= 2;
      NewCapacity = c;
    }
    if (NewCapacity == Capacity()) return FMemory;
    if (NewCapacity == 0) {
      std::free(FMemory);
      return nullptr;
    }
    return std::realloc(Capacity() ? FMemory : nullptr, size_t(NewCapacity));
  }
};

}  // namespace

TEST(TMemoryStreamTest, GrowsInBlocksAndSeeks) {
  TMemoryStream S;
  EXPECT_EQ(S.Capacity(), 0);
  S.WriteBuffer("x", 1);
  EXPECT_EQ(S.Capacity(), 8192);
  std::vector<char> Big(8192, 'y');
  S.WriteBuffer(Big.data(), Int64(Big.size()));
  EXPECT_EQ(S.Size(), 8193);
  EXPECT_EQ(S.Capacity(), 16384);

  // Seeking past the end and writing leaves a zero-filled gap.
  S.Seek(10, soEnd);
  S.WriteBuffer("z", 1);
  EXPECT_EQ(S.Size(), 8204);
  char Gap[11];
  S.SetPosition(8193);
  S.ReadBuffer(Gap, 11);
  EXPECT_EQ(QByteArray(Gap, 11), QByteArray(10, '\0') + 'z');

  EXPECT_EQ(S.Seek(-4, soCurrent), 8200);
  S.SetSize(3);
  EXPECT_EQ(S.Position(), 3);  // a position beyond the new end moves to the end
  S.SetSize(6);
  char Tail[3];
  S.SetPosition(3);
  S.ReadBuffer(Tail, 3);
  EXPECT_EQ(QByteArray(Tail, 3), QByteArray(3, '\0'));  // new bytes read as zeros

  S.SetPosition(-5);
  char c;
  EXPECT_EQ(S.Read(&c, 1), 0);
  EXPECT_EQ(S.Write(&c, 1), 0);
  EXPECT_EQ(ErrorText<EReadError>([&] { S.ReadBuffer(&c, 1); }), QStringLiteral("Stream read error"));
  S.Clear();
  EXPECT_EQ(S.Size(), 0);
  EXPECT_EQ(S.Memory(), nullptr);
}

TEST(TMemoryStreamTest, ReallocHookDecidesGrowth) {
  TDoublingStream S;
  std::vector<char> Data(100, 'a');
  S.WriteBuffer(Data.data(), 100);
  EXPECT_EQ(S.Capacity(), 128);
  S.WriteBuffer(Data.data(), 100);
  EXPECT_EQ(S.Capacity(), 256);
  EXPECT_GE(S.Calls, 2);
  S.Clear();
}

TEST(TStreamTest, CopyFromAndBoundedReads) {
  TBytesStream Src(QByteArray("0123456789"));
  TBytesStream Dst;
  Src.SetPosition(7);
  EXPECT_EQ(Dst.CopyFrom(&Src, 0), 10);  // 0 copies all of the source from its start
  EXPECT_EQ(Dst.Bytes(), QByteArray("0123456789"));
  Src.SetPosition(8);
  EXPECT_EQ(ErrorText<EReadError>([&] { Dst.CopyFrom(&Src, 5); }), QStringLiteral("Stream read error"));

  TBytes Buf(4, '.');
  Src.SetPosition(0);
  EXPECT_EQ(Src.Read(Buf, 2, 10), 2);  // clamped to the room in the buffer
  EXPECT_EQ(Buf, QByteArray("..01"));
  EXPECT_EQ(Src.Read(Buf, 5, 1), 0);
}

TEST(TStringStreamTest, EncodesText) {
  TStringStream Ansi(QStringLiteral("Ёж"));
  EXPECT_EQ(Ansi.Bytes(), QByteArray("\xa8\xe6"));
  EXPECT_EQ(Ansi.DataString(), QStringLiteral("Ёж"));

  TStringStream U(QString(), TEncoding::UTF8());
  U.WriteString(QStringLiteral("мир"));
  U.WriteString(QStringLiteral("!"));
  EXPECT_EQ(U.Size(), 7);
  U.SetPosition(0);
  EXPECT_EQ(U.ReadString(2), QStringLiteral("м"));
  EXPECT_EQ(U.DataString(), QStringLiteral("мир!"));
  // No count, a negative one, or nothing left: no text, and the position stays.
  for (const auto& [At, Count] : {std::pair{2, 0}, {2, -1}, {7, 3}, {9, 1}}) {
    U.SetPosition(At);
    EXPECT_EQ(U.ReadString(Count), QString()) << At << ' ' << Count;
    EXPECT_EQ(U.Position(), At);
  }
}

TEST(TFileStreamTest, ReadWriteSeekBeyondFourGigabytes) {
  QTemporaryDir Dir;
  const String Name = Dir.filePath(QStringLiteral("данные.bin"));
  {
    TFileStream F(Name, fmCreate);
    F.WriteBuffer("abc", 3);
    const Int64 Far = Int64(5) << 30;
    EXPECT_EQ(F.Seek(Far, soBeginning), Far);  // sparse: takes no disk space
    F.WriteBuffer("z", 1);
    EXPECT_EQ(F.Size(), Far + 1);
    F.SetSize(2);
    EXPECT_EQ(F.Size(), 2);
  }
  TFileStream R(Name, fmOpenRead);
  char B[3] = {};
  EXPECT_EQ(R.Read(B, 3), 2);
  EXPECT_EQ(QByteArray(B, 2), QByteArray("ab"));
  EXPECT_EQ(R.Write("q", 1), 0);  // opened for reading only
}

TEST(TFileStreamTest, OpenAndCreateErrors) {
  QTemporaryDir Dir;
  const String Missing = Dir.filePath(QStringLiteral("missing.txt"));
  EXPECT_EQ(ErrorText<EFOpenError>([&] { TFileStream F(Missing, fmOpenRead); }),
            QStringLiteral("Cannot open file \"%1\". %2").arg(Missing, SysErrorMessage(ENOENT)));
  const String NoDir = Dir.filePath(QStringLiteral("no/such/file.txt"));
  EXPECT_TRUE(ErrorText<EFCreateError>([&] {
                TFileStream F(NoDir, fmCreate);
              }).startsWith(QStringLiteral("Cannot create file \"%1\". ").arg(NoDir)));
  EXPECT_THROW(TFileStream(Dir.path(), fmOpenRead), EFOpenError);  // a folder is not a file

  const String Existing = Dir.filePath(QStringLiteral("x.txt"));
  { TFileStream(Existing, fmCreate).WriteBuffer("keep", 4); }
  EXPECT_THROW(TFileStream(Existing, fmCreate | fmExclusive), EFCreateError);

  // Exclusive share: other opens fail, and a refused create leaves the contents alone.
  {
    TFileStream Holder(Existing, fmOpenReadWrite | fmShareExclusive);
    EXPECT_THROW(TFileStream(Existing, fmOpenRead), EFOpenError);
    EXPECT_THROW(TFileStream(Existing, fmCreate), EFCreateError);
  }
  {
    TFileStream Reader(Existing, fmOpenRead | fmShareDenyWrite);
    TFileStream Reader2(Existing, fmOpenRead | fmShareDenyWrite);
    EXPECT_THROW(TFileStream(Existing, fmOpenWrite), EFOpenError);
  }
  TMemoryStream M;
  M.LoadFromFile(Existing);
  EXPECT_EQ(QByteArray(static_cast<const char*>(M.Memory()), int(M.Size())), QByteArray("keep"));
}

// A stream that hands out at most three bytes a read, as a pipe or a socket may.
class TDribbleStream : public TStream {
 public:
  explicit TDribbleStream(QByteArray Data) : FData(std::move(Data)) {}
  Integer Read(void* Buffer, Integer Count) override {
    const Integer N = Integer(std::min<qsizetype>({Count, 3, FData.size() - FPos}));
    if (N <= 0) return 0;
    std::memcpy(Buffer, FData.constData() + FPos, size_t(N));
    FPos += N;
    return N;
  }
  Integer Write(const void*, Integer) override { return 0; }
  Int64 Seek(Int64, TSeekOrigin) override { return FPos; }

 private:
  QByteArray FData;
  qsizetype FPos = 0;
};

TEST(TStreamTest, ReadBufferGathersShortReadsAndRefusesWhatIsNotThere) {
  TDribbleStream S(QByteArrayLiteral("Накладная 12"));
  QByteArray Got(QByteArrayLiteral("Накладная 12").size(), '\0');
  S.ReadBuffer(Got.data(), Got.size());
  EXPECT_EQ(QString::fromUtf8(Got), QStringLiteral("Накладная 12"));
  char Byte = 0;
  EXPECT_THROW(S.ReadBuffer(&Byte, 1), EReadError);  // past the end
  TDribbleStream Fresh(QByteArrayLiteral("abc"));
  EXPECT_THROW(Fresh.ReadBuffer(&Byte, -1), EReadError);
}

TEST(TResourceStreamTest, FindsEmbeddedFilesByBaseName) {
  // Any embedded file will do; the layouts folder always carries its README.
  ASSERT_TRUE(ResourceExists(QStringLiteral("readme")));
  TResourceStream R(HInstance, QStringLiteral("ReadMe"), RT_RCDATA);
  EXPECT_GT(R.Size(), 0);
  EXPECT_TRUE(R.ResourcePath().startsWith(QStringLiteral(":/")));
  QFile f(R.ResourcePath());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(QByteArray(static_cast<const char*>(R.Memory()), int(R.Size())), f.readAll());
  EXPECT_EQ(ErrorText<EStreamError>([&] { R.Write("x", 1); }),
            QStringLiteral("Can't write to a read-only resource stream"));
  EXPECT_EQ(ErrorText<EResNotFound>([] { TResourceStream(HInstance, QStringLiteral("NoSuchThing")); }),
            QStringLiteral("Resource NoSuchThing not found"));
  EXPECT_FALSE(ResourceExists(QString()));
}

// Every embedded file is found by its base name (the name up to its last dot) in any case, and with its extension as
// the type; the reference walks the embedded tree as a directory and takes the first path in sorted order.
TEST(TResourceStreamTest, FindsEveryEmbeddedFileAsAWalkOfTheTreeDoes) {
  QStringList All;
  QDirIterator Top(QStringLiteral(":/"), QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
  while (Top.hasNext()) {
    const QString P = Top.next();
    if (P == u":/qt-project.org" || P == u":/qpdf") continue;
    if (!Top.fileInfo().isDir()) {
      All << P;
      continue;
    }
    QDirIterator It(P, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (It.hasNext()) All << It.next();
  }
  All.sort();
  ASSERT_GT(All.size(), 20);
  QHash<QString, QStringList> ByName;
  for (const QString& P : All) ByName[QFileInfo(P).completeBaseName().toLower()] << P;
  for (auto It = ByName.cbegin(); It != ByName.cend(); ++It) {
    if (It.key().isEmpty()) continue;  // a file that is only an extension: no name finds it (below)
    const QStringList& Paths = It.value();
    for (const QString& Name : {It.key(), It.key().toUpper(), QFileInfo(Paths.first()).completeBaseName()})
      EXPECT_EQ(FindResourcePath(Name, QString()), Paths.first()) << Name.toStdString();
    for (const QString& P : Paths) {
      const QString Suffix = QFileInfo(P).suffix();
      QString Expected = Paths.first();
      if (Paths.size() > 1 && !Suffix.isEmpty())
        for (const QString& Q : Paths)
          if (QFileInfo(Q).suffix().compare(Suffix, Qt::CaseInsensitive) == 0) {
            Expected = Q;
            break;
          }
      EXPECT_EQ(FindResourcePath(It.key(), Suffix.toUpper()), Expected) << P.toStdString();
    }
  }
  EXPECT_EQ(FindResourcePath(QStringLiteral("qt-project"), QString()), QString());
  // The names this program embeds for the purpose (tests/data/resource-names).
  const QString Root = QStringLiteral(":/resource-names/");
  const std::vector<std::array<QString, 3>> Cases{{"two.dots", "", "Two.Dots.txt"},
                                                  {"TWO", "", ""},
                                                  {"nodot", "", "NoDot"},
                                                  {".dotted", "txt", ".Dotted.txt"},
                                                  {"shared", "", "aa/Shared.txt"},
                                                  {"Shared", "INI", "b/Shared.ini"},
                                                  {"shared", "txt", "aa/Shared.txt"},
                                                  {"shared", "png", "aa/Shared.txt"},
                                                  {"deeper", "", "deep/er/Deeper.txt"},
                                                  // ".txt" has no base name: no name finds it.
                                                  {"", "", ""},
                                                  {"", "txt", ""},
                                                  // Under :/qt-project.org and :/qpdf, where Qt keeps its own.
                                                  {"notours", "", ""},
                                                  {"NotOurs", "txt", ""}};
  for (const auto& [Name, Type, Path] : Cases)
    EXPECT_EQ(FindResourcePath(Name, Type), Path.isEmpty() ? QString() : Root + Path) << Name.toStdString();
  EXPECT_TRUE(QFile::exists(QStringLiteral(":/qt-project.org/NotOurs.txt")));
  EXPECT_TRUE(QFile::exists(QStringLiteral(":/qpdf/NotOurs.txt")));
}
