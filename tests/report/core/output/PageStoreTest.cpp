// The page store: page coding, the page stream with its move to a temporary file, the saved-report file and
// the report printer's document operations, loading and saving.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QtEndian>

#include "report/core/QRPrntr.h"
#include "tests/common/TestEnv.h"
#include "tests/report/core/output/OutputFixture.h"

using namespace OutputTest;

namespace {

QByteArray Coded(const QByteArray& Plain) {
  TBytesStream Out;
  {
    TQRCompress C(&Out, true);
    for (char B : Plain) C.Compress(Byte(B));
  }
  return Out.Bytes().left(int(Out.Size()));
}

QByteArray Decoded(const QByteArray& Code, Integer Count) {
  TBytesStream In(Code);
  TQRCompress D(&In, false);
  QByteArray Out;
  for (Integer I = 0; I < Count; ++I) {
    Byte B = 0;
    D.Expand(B);
    Out.append(char(B));
  }
  return Out;
}

TEST(ReportPageStore, CoderFollowsTheTreeAndItsSplaying) {
  // A fresh coder: the path of b < 255 is b + 1 in binary, filled from bit 0; 255 sits one level deeper.
  struct {
    int Plain;
    QByteArray Code;
  } Cases[] = {{0, QByteArray("\x80", 1)},
               {1, QByteArray("\x40", 1)},
               {254, QByteArray("\xFF", 1)},
               {255, QByteArray("\x00\x00", 2)}};
  for (const auto& C : Cases) EXPECT_EQ(Coded(QByteArray(1, char(C.Plain))), C.Code) << C.Plain;
  EXPECT_TRUE(Coded(QByteArray()).isEmpty());
  // A repeated byte moves towards the root.
  EXPECT_EQ(Coded(QByteArray(100, 'x')).size(), 14);

  QByteArray Plain;
  QRandomGenerator G(7);
  for (int I = 0; I < 20000; ++I) Plain.append(char(I % 3 == 0 ? G.bounded(256) : "abcabd"[I % 6]));
  const QByteArray Code = Coded(Plain);
  EXPECT_LT(Code.size(), Plain.size());
  EXPECT_EQ(Decoded(Code, Integer(Plain.size())), Plain);
  // Coded data that ends early is an error, not a read past the end.
  EXPECT_THROW(Decoded(Code.left(10), Integer(Plain.size())), EQRError);
}

TEST(ReportPageStore, RecordsChainAndPagesReadInAnyOrder) {
  TQRPrinter P(nullptr);
  P.SetCompression(false);
  P.BeginDoc();
  P.NewPage();
  DrawPage(P, 1);
  P.NewPage();  // page 1 is stored: a header with count 1 until the document is finished
  {
    TBytesStream B;
    P.PageList()->Stream()->SaveToStream(&B);
    const QByteArray Bytes = B.Bytes().left(int(B.Size()));
    ASSERT_GE(Bytes.size(), 128);
    EXPECT_EQ(Byte(Bytes[0]), 3);
    EXPECT_EQ(Byte(Bytes[2]), 60);
    EXPECT_EQ(Byte(Bytes[8]), 1);
    EXPECT_EQ(Bytes.mid(26, 100), QByteArray(100, 'H'));
  }
  DrawPage(P, 2);
  P.NewPage();
  DrawPage(P, 3);
  P.EndDoc();
  TBytesStream B;
  P.PageList()->Stream()->SaveToStream(&B);
  const QByteArray F = B.Bytes().left(int(B.Size()));
  auto I32 = [&](qsizetype At) { return qFromLittleEndian<qint32>(F.constData() + At); };
  EXPECT_EQ(I32(8), 3);
  EXPECT_EQ(F[25], 0);
  EXPECT_EQ(I32(128), 1);
  const qint32 Next1 = I32(132);
  EXPECT_EQ(I32(Next1 - 4), 128);  // page 1's start field
  EXPECT_EQ(I32(Next1), 2);
  const qint32 Start3 = I32(F.size() - 4);
  EXPECT_EQ(I32(Start3), 3);

  const std::vector<QByteArray> InOrder = PageBytes(P);
  for (Integer N : {3, 1, 2, 3, 2, 1}) {
    std::unique_ptr<TMetafile> M(P.GetPage(N));
    ASSERT_TRUE(M);
    EXPECT_EQ(M->Data(), InOrder[size_t(N - 1)]) << N;
  }
  EXPECT_EQ(P.GetPage(0), nullptr);
  EXPECT_EQ(P.GetPage(4), nullptr);
  std::unique_ptr<TMetafile> M2(P.GetPage(2));
  bool Found = false;
  for (const TMetafileText& T : M2->Texts()) Found |= T.Text == QStringLiteral("Страница 2");
  EXPECT_TRUE(Found);
}

TEST(ReportPageStore, SavedReportRoundTripsCompressedAndPlain) {
  for (bool Compressed : {false, true}) {
    TQRPrinter P(nullptr);
    MakeDocument(P, 12, Compressed);
    const std::vector<QByteArray> Pages = PageBytes(P);
    const QString Name = QDir::tempPath() + QStringLiteral("/kez-saved-%1.QRP").arg(Compressed);
    P.Save(Name);
    TQRPrinter L(nullptr);
    L.Load(Name);
    EXPECT_TRUE(L.ReportLoaded());
    EXPECT_EQ(L.Status(), mpFinished);
    EXPECT_EQ(L.Compression(), Compressed);
    ASSERT_EQ(L.PageCount(), 12);
    EXPECT_EQ(PageBytes(L), Pages) << Compressed;
    // Through a memory stream too.
    TMemoryStream Mem;
    Mem.LoadFromFile(Name);
    TQRPrinter S(nullptr);
    S.LoadFromStream(&Mem);
    EXPECT_EQ(PageBytes(S), Pages);
    QFile::remove(Name);
  }
  // A document finished without pages is a bare header that loads as no pages.
  TQRPrinter E(nullptr);
  MakeDocument(E, 0);
  const QString Empty = QDir::tempPath() + QStringLiteral("/kez-saved-empty.QRP");
  E.Save(Empty);
  EXPECT_EQ(FileBytes(Empty).size(), 128);
  TQRPrinter L(nullptr);
  L.Load(Empty);
  EXPECT_EQ(L.PageCount(), 0);
  QFile::remove(Empty);
}

// The page count is four bytes of the header: a saved report of more than 255 pages loads with all of them.
TEST(ReportPageStore, SavedReportKeepsCountsPastOneByte) {
  for (Integer Count : {255, 256, 300, 1000}) {
    TQRPrinter P(nullptr);
    MakeDocument(P, Count, false, 0);
    const QString Name = QDir::tempPath() + QStringLiteral("/kez-saved-count.QRP");
    P.Save(Name);
    TQRPrinter L(nullptr);
    L.Load(Name);
    QFile::remove(Name);
    ASSERT_EQ(L.PageCount(), Count);
    std::unique_ptr<TMetafile> Last(L.GetPage(Count));
    ASSERT_TRUE(Last);
    bool Found = false;
    for (const TMetafileText& T : Last->Texts()) Found |= T.Text == QStringLiteral("Страница %1").arg(Count);
    EXPECT_TRUE(Found) << Count;
  }
}

TEST(ReportPageStore, OlderHeaderIsRecognised) {
  TQRPrinter P(nullptr);
  MakeDocument(P, 2);
  const QString Name = QDir::tempPath() + QStringLiteral("/kez-saved-124.QRP");
  P.Save(Name);
  QByteArray F = FileBytes(Name);
  // The 124-byte header: the double moves to 12, the flags to 20 and 21; record offsets shift by 4.
  QByteArray H(124, 'H');
  H.replace(0, 12, F.left(12));
  H.replace(12, 8, F.mid(16, 8));
  H[20] = 0;
  H[21] = 0;
  QByteArray Body = F.mid(128);
  const std::vector<QByteArray> Pages = PageBytes(P);
  // Rewrite the offsets of both records.
  auto Put = [&](qsizetype At, qint32 V) { qToLittleEndian<qint32>(V, Body.data() + At); };
  auto Get = [&](qsizetype At) { return qFromLittleEndian<qint32>(Body.constData() + At); };
  const qint32 Next1 = Get(4) - 128;
  Put(4, Next1 + 128 - 4);
  Put(Next1 - 4, 124);
  Put(Next1 + 4, Get(Next1 + 4) - 4);
  Put(Body.size() - 4, Next1 + 124);
  WriteFile(Name, H + Body);
  TQRPrinter L(nullptr);
  L.Load(Name);
  ASSERT_EQ(L.PageCount(), 2);
  EXPECT_EQ(PageBytes(L), Pages);
  QFile::remove(Name);
}

TEST(ReportPageStore, DamagedFilesRaiseAndKeepTheDocument) {
  TQRPrinter Good(nullptr);
  MakeDocument(Good, 4, false);
  const QString Name = QDir::tempPath() + QStringLiteral("/kez-saved-damaged.QRP");
  Good.Save(Name);
  const QByteArray F = FileBytes(Name);
  TQRPrinter C(nullptr);
  MakeDocument(C, 3, true);
  C.Save(Name);
  const QByteArray FC = FileBytes(Name);

  QByteArray Loop = F;  // page 2's next field points back at page 1
  const qint32 Next1 = qFromLittleEndian<qint32>(F.constData() + 132);
  qToLittleEndian<qint32>(128, Loop.data() + Next1 + 4);
  QByteArray Huge = F;  // more pages than the file holds
  qToLittleEndian<qint32>(1 << 30, Huge.data() + 8);
  QByteArray CompressedCut = FC.left(FC.size() - 300);
  struct {
    const char* What;
    QByteArray Bytes;
  } Cases[] = {{"truncated", F.left(F.size() - 100)},
               {"foreign", QByteArray("%PDF-1.4\n").repeated(60)},
               {"empty", QByteArray()},
               {"looping chain", Loop},
               {"page count", Huge},
               {"compressed, truncated", CompressedCut}};
  TQRPrinter P(nullptr);
  MakeDocument(P, 2);
  const std::vector<QByteArray> Before = PageBytes(P);
  for (const auto& Case : Cases) {
    WriteFile(Name, Case.Bytes);
    EXPECT_THROW(P.Load(Name), EQRError) << Case.What;
    EXPECT_EQ(P.PageCount(), 2) << Case.What;
    EXPECT_EQ(P.Status(), mpFinished) << Case.What;
    EXPECT_EQ(PageBytes(P), Before) << Case.What;
  }
  QFile::remove(Name);
  EXPECT_THROW(P.Load(QDir::tempPath() + QStringLiteral("/kez-no-such-file.QRP")), Exception);
  EXPECT_EQ(PageBytes(P), Before);
}

TEST(ReportPageStore, StreamMovesToATemporaryFileAndRemovesIt) {
  String TempName;
  {
    TQRPageList L;
    L.SetStream(new TQRStream(1000));
    TQRPrinter P(nullptr);
    MakeDocument(P, 3);
    std::vector<QByteArray> Pages = PageBytes(P);
    for (const QByteArray& B : Pages) {
      TMetafile M;
      M.SetData(B);
      L.AddPage(&M);
      if (L.PageCount() == 1) {
        EXPECT_FALSE(L.Stream()->InMemory());
      }
    }
    L.Finish();
    TempName = L.Stream()->Filename();
    EXPECT_TRUE(QFileInfo(TempName).fileName().startsWith(QStringLiteral("QRP")));
    EXPECT_TRUE(QFile::exists(TempName));
    for (Integer N : {2, 3, 1}) {
      std::unique_ptr<TMetafile> M(L.GetPage(N));
      EXPECT_EQ(M->Data(), Pages[size_t(N - 1)]);
    }
  }
  EXPECT_FALSE(TempName.isEmpty());
  EXPECT_FALSE(QFile::exists(TempName));
}

TEST(ReportPageStore, PagesWithLinks) {
  TQRPageList L;
  L.SetStream(new TQRStream(1 << 20));
  TQRPrinter P(nullptr);
  MakeDocument(P, 2);
  std::unique_ptr<TMetafile> M1(P.GetPage(1)), M2(P.GetPage(2));
  THyperlink A(TRect(1, 2, 30, 40), QStringLiteral("пятьё")), B(TRect(5, 6, 7, 8), QStringLiteral("x"));
  std::vector<THyperlink*> Links{&A, &B};
  L.AddPageEx(M1.get(), &Links);
  L.AddPageEx(M2.get(), nullptr);
  const Int64 End = L.Stream()->Size();
  TMetafile* Out = nullptr;
  std::vector<std::unique_ptr<THyperlink>> Got;
  L.GetPageEx(1, Out, Got);
  std::unique_ptr<TMetafile> Keep(Out);
  EXPECT_EQ(Out->Data(), M1->Data());
  ASSERT_EQ(Got.size(), 2u);
  EXPECT_EQ(Got[0]->Link, QStringLiteral("пятьё"));
  EXPECT_EQ(Got[0]->Area, TRect(1, 2, 30, 40));
  L.GetPageEx(2, Out, Got);
  delete Out;
  EXPECT_TRUE(Got.empty());
  // The first record: number, next, metafile, count, 2 links, start.
  EXPECT_EQ(End, 128 + (12 + M1->Data().size() + 4 + (20 + 10) + (20 + 2)) + (12 + M2->Data().size() + 4));
}

TEST(ReportPrinter, DocumentOperationsAndConversions) {
  TQRPrinter P(nullptr);
  EXPECT_THROW(P.NewPage(), EQRError);
  EXPECT_EQ(P.GetPage(1), nullptr);
  P.BeginDoc();
  EXPECT_EQ(P.XPos(P.LeftWaste()), 0);
  EXPECT_EQ(P.XSize(254), 96);
  EXPECT_EQ(P.YSize(127), 48);
  EXPECT_THROW(P.BeginDoc(), EQRError);
  P.NewPage();
  P.SetPageNumber(5);
  EXPECT_EQ(P.PageNumber(), 1);
  P.EndDoc();
  EXPECT_EQ(P.Status(), mpFinished);
  P.Cleanup();
  EXPECT_EQ(P.Status(), mpReady);
  EXPECT_EQ(P.PageList()->Stream(), nullptr);
}

TEST(ReportPrinter, LoadGuessesThePaper) {
  struct {
    TQRPaperSize Size;
    TPrinterOrientation Orientation;
    TQRPaperSize Want;
    TPrinterOrientation WantOrientation;
  } Cases[] = {{A4, poPortrait, A4, poPortrait},
               {A4, poLandscape, A4, poLandscape},
               {Letter, poPortrait, Letter, poPortrait},
               {Executive, poPortrait, Executive, poPortrait},
               {Custom, poPortrait, A3, poLandscape}};  // 100 x 50 mm: no paper, landscape
  const QString Name = QDir::tempPath() + QStringLiteral("/kez-paper.QRP");
  for (const auto& C : Cases) {
    TQRPrinter P(nullptr);
    P.SetPaperSize(C.Size);
    P.SetOrientation(C.Orientation);
    P.SetPaperWidth(1000);
    P.SetPaperLength(500);
    MakeDocument(P, 1);
    P.Save(Name);
    TQRPrinter L(nullptr);
    L.SetPaperSize(A3);
    L.Load(Name);
    EXPECT_EQ(L.PaperSize(), C.Want) << int(C.Size);
    EXPECT_EQ(L.Orientation(), C.WantOrientation) << int(C.Size);
  }
  QFile::remove(Name);
}

}  // namespace

namespace {
// Saved reports written by an independent coder (the fuzz seeds): the plain and the compressed file of the
// same three pages read back the same metafiles.
TEST(ReportPageStore, ReadsFilesWrittenElsewhere) {
  const QString Dir = TestEnv::SourceDir() + QStringLiteral("/fuzz/corpus/qrp/");
  TQRPrinter Plain(nullptr), Coded(nullptr);
  Plain.Load(Dir + QStringLiteral("three-pages.QRP"));
  Coded.Load(Dir + QStringLiteral("three-pages-compressed.QRP"));
  EXPECT_FALSE(Plain.Compression());
  EXPECT_TRUE(Coded.Compression());
  ASSERT_EQ(Plain.PageCount(), 3);
  const std::vector<QByteArray> Pages = PageBytes(Plain);
  EXPECT_EQ(PageBytes(Coded), Pages);
  for (const QByteArray& B : Pages) EXPECT_GT(B.size(), 88);
}
}  // namespace

namespace {
// Resident memory of this process in kB.
long ResidentKb() {
  QFile F(QStringLiteral("/proc/self/status"));
  if (!F.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& Line : F.readAll().split('\n'))
    if (Line.startsWith("VmRSS:")) return Line.mid(6).trimmed().split(' ').value(0).toLong();
  return -1;
}

// A 5,000-page document: once its page stream passes the memory limit it goes to a temporary file, and the
// process's memory stays where it was while thousands of further pages are stored.
TEST(ReportPageStore, MemoryStaysFlatOnceTheStreamIsOnDisk) {
  TQRPrinter P(nullptr);
  P.BeginDoc();
  long AtThousand = 0;
  Int64 BytesAtThousand = 0;
  for (Integer N = 1; N <= 5000; ++N) {
    P.NewPage();
    DrawPage(P, N, 30);
    if (N == 1000) {
      EXPECT_FALSE(P.PageList()->Stream()->InMemory());
      AtThousand = ResidentKb();
      BytesAtThousand = P.PageList()->Stream()->Size();
    }
  }
  P.EndDoc();
  const long AtEnd = ResidentKb();
  const Int64 Added = P.PageList()->Stream()->Size() - BytesAtThousand;
  ASSERT_GT(AtThousand, 0);
  RecordProperty("rss_kb_at_1000", int(AtThousand));
  RecordProperty("rss_kb_at_5000", int(AtEnd));
  RecordProperty("stream_bytes_added", int(Added));
  EXPECT_GT(Added, Int64(40) << 20);  // the 4,000 later pages hold more than 40 MB
  // Memory grows by less than a tenth of what was stored. (Under the address sanitizer freed memory waits in its
  // quarantine, so the process's size says nothing there.)
#if !defined(__SANITIZE_ADDRESS__)
  EXPECT_LT((AtEnd - AtThousand) * 1024, Added / 10) << AtThousand << " kB -> " << AtEnd << " kB";
#endif
  std::unique_ptr<TMetafile> Last(P.GetPage(5000)), Middle(P.GetPage(2500));
  EXPECT_TRUE(Last && Middle);
}
}  // namespace

#include <atomic>
#include <thread>

namespace {
// Pages added on another thread while this one reads them: every page read is whole and the right one, also
// after the stream has moved to its temporary file.
TEST(ReportPageStore, ReadsWhileAnotherThreadAdds) {
  TQRPrinter Source(nullptr);
  MakeDocument(Source, 10, false, 20);
  const std::vector<QByteArray> Pages = PageBytes(Source);
  TQRPageList L;
  L.SetStream(new TQRStream(64 * 1024));
  std::atomic<Integer> Added{0}, ReadsDone{0};
  // Every 40 pages the writer waits for a few reads, so that reading really overlaps adding however the two
  // threads are scheduled.
  std::thread Writer([&] {
    for (Integer N = 0; N < 400; ++N) {
      if (N % 40 == 39) {
        const Integer Mark = ReadsDone + 3;
        while (ReadsDone < Mark) std::this_thread::yield();
      }
      TMetafile M;
      M.SetData(Pages[size_t(N % 10)]);
      L.AddPage(&M);
      Added = N + 1;
    }
  });
  Integer Reads = 0, Wrong = 0;
  while (Added < 400) {
    const Integer Have = Added;
    if (Have == 0) continue;
    const Integer N = 1 + (Reads * 37) % Have;
    std::unique_ptr<TMetafile> M(L.GetPage(N));
    if (!M || M->Data() != Pages[size_t((N - 1) % 10)]) ++Wrong;
    ++Reads;
    ReadsDone = Reads;
  }
  Writer.join();
  EXPECT_EQ(Wrong, 0);
  EXPECT_GT(Reads, 0);
  EXPECT_FALSE(L.Stream()->InMemory());
  for (Integer N : {400, 1, 200}) {
    std::unique_ptr<TMetafile> M(L.GetPage(N));
    EXPECT_EQ(M->Data(), Pages[size_t((N - 1) % 10)]);
  }
}
}  // namespace
