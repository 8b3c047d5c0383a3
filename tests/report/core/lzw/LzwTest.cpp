// The LZW coder: known codes, round trips across table resets and width changes, damaged input, and
// decoding of our codes by an independent decoder (qpdf's /LZWDecode).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <random>

#include "report/core/LZW.h"

namespace {

QByteArray Encode(const QByteArray& In) {
  TBytesStream S(TBytes(In.constData(), In.size())), D;
  LZWEncode(&S, &D);
  // Every encoding made through this helper also checks that the coder read its input to the end.
  EXPECT_EQ(S.Position(), S.Size());
  const TBytes B = D.Bytes();
  return QByteArray(B.constData(), B.size());
}

QByteArray Decode(const QByteArray& In) {
  TBytesStream S(TBytes(In.constData(), In.size())), D;
  LZWDecode(&S, &D);
  const TBytes B = D.Bytes();
  return QByteArray(B.constData(), B.size());
}

// A fixed seed gives the same bytes on each run. A small alphabet makes repeats frequent: 3 yields
// only the bytes 0 to 2.
QByteArray Random(int N, unsigned Seed, int Alphabet = 256) {
  std::mt19937 G(Seed);
  QByteArray A(N, 0);
  for (char& C : A) C = char(G() % Alphabet);
  return A;
}

QByteArray Text(int N) {
  const QByteArray Words[] = {"заготовка ", "деталь ", "цех ", "сборка ", "123 ", "\n", "операция ", "ОТК "};
  std::mt19937 G(7);
  QByteArray A;
  while (A.size() < N) A += Words[G() % 8];
  // The cut may fall inside a multi-byte UTF-8 character, which does not matter to a coder that
  // works on bytes.
  return A.left(N);
}

// Codes of a coded stream, read back at the widths the decoder uses.
std::vector<unsigned> Codes(const QByteArray& C) {
  std::vector<unsigned> Out;
  // Codes 256 (clear) and 257 (end of data) are reserved, so the first free table entry is 258.
  unsigned Next = 258, Width = 9;
  unsigned long long Acc = 0;
  int Bits = 0;
  qsizetype Pos = 0;
  for (;;) {
    while (Bits < int(Width) && Pos < C.size()) {
      // Bits are packed from the high end. Older bits drift out of the top of Acc; just the lowest
      // Bits of it are still unread.
      Acc = (Acc << 8) | uint8_t(C[Pos++]);
      Bits += 8;
    }
    // Too few bits for another code means the stream stopped without code 257; the codes read so
    // far are returned.
    if (Bits < int(Width)) break;
    Bits -= Width;
    const unsigned Code = unsigned(Acc >> Bits) & ((1u << Width) - 1);
    Out.push_back(Code);
    if (Code == 257) break;
    if (Code == 256) {
      Next = 258, Width = 9;
      continue;
    }
    // Next counts the first code after a clear too, although that code adds no entry. The width
    // therefore grows one code early: 512 - 258 = 254 codes have 9 bits. From 2048 on it stays at
    // 12.
    ++Next;
    if (Next == 512 || Next == 1024 || Next == 2048) ++Width;
  }
  return Out;
}

TEST(LZW, KnownCodes) {
  // Two 9-bit codes, 256 and 257, fill 18 bits; six zero bits pad them to three bytes.
  EXPECT_EQ(Encode(QByteArray()).toHex(' '), QByteArray("80 40 40"));
  EXPECT_EQ(Decode(QByteArray::fromHex("804040")), QByteArray());
  // The codes 256, 97, 98, 99 and 257 take 45 bits, padded with three zero bits to six bytes.
  EXPECT_EQ(Encode("abc").toHex(' '), QByteArray("80 18 4c 46 38 08"));
  EXPECT_EQ(Decode(QByteArray::fromHex("80184c463808")), QByteArray("abc"));
  // A decoder needs no leading clear code.
  EXPECT_EQ(Decode(QByteArray::fromHex("30988c7010")), QByteArray("abc"));
}

TEST(LZW, RoundTripsAcrossWidthsAndTableResets) {
  // The long run of one letter makes the coder use each entry as soon as it is made, so the
  // decoder meets codes it has not completed yet. The small alphabets build long strings.
  const std::vector<QByteArray> Inputs = {QByteArray("a"),   QByteArray(100000, 'a'),
                                          Random(300000, 1), Random(200000, 2, 3),
                                          Text(400000),      Random(5000, 3, 16)};
  for (const QByteArray& In : Inputs) {
    const QByteArray C = Encode(In);
    EXPECT_EQ(Decode(C), In) << "input of " << In.size() << " bytes";
    // Random bytes fill the table many times: a clear code in 12 bits, then 9-bit codes again.
    const auto K = Codes(C);
    ASSERT_FALSE(K.empty());
    EXPECT_EQ(K.front(), 256u);
    EXPECT_EQ(K.back(), 257u);
  }
  const auto K = Codes(Encode(Random(300000, 1)));
  // Random bytes seldom repeat a pair, so at about one byte a code the table fills some 75 times;
  // ten is a loose bound.
  EXPECT_GT(std::count(K.begin(), K.end(), 256u), 10);
  // The first reset comes after entry 4095: 3838 codes after the leading clear code.
  const auto Second = std::find(K.begin() + 1, K.end(), 256u);
  EXPECT_EQ(Second - K.begin(), 1 + 3838);
}

TEST(LZW, DamagedInputRaisesAndKeepsWhatWasDecoded) {
  const QByteArray Good = Encode("abcabcabcabc");
  // In the last case codes 256 and 99 are followed by 511, an entry that does not exist yet.
  struct TCase {
    QByteArray In;
    const char* Message;
  } Cases[] = {
      {Good.left(Good.size() - 2), "LZWDecode: End of stream"},
      {QByteArray::fromHex("80184c4638"), "LZWDecode: End of stream"},  // no end-of-data code
      {QByteArray(), "LZWDecode: End of stream"},
      {QByteArray::fromHex("8018ffff"), "LZWDecode: code>=idxCodeTable"},
  };
  for (const TCase& C : Cases) {
    TBytesStream S(TBytes(C.In.constData(), C.In.size())), D;
    try {
      LZWDecode(&S, &D);
      ADD_FAILURE() << "no error for " << C.In.toHex().constData();
    } catch (const Exception& E) {
      EXPECT_EQ(E.Message(), QString::fromLatin1(C.Message));
    }
  }
  {
    // What was decoded before the damage stays.
    TBytesStream S(TBytes(Good.constData(), Good.size() - 2)), D;
    // The nine codes of Good take 81 bits, or 11 bytes. Dropping two bytes leaves 72 bits, eight
    // whole codes, so just the end code is lost.
    EXPECT_THROW(LZWDecode(&S, &D), Exception);
    EXPECT_GT(D.Size(), 0);
  }
  {
    // Codes going on past a full table without a clear code: refused, nothing written past the table.
    QByteArray C;
    unsigned long long Acc = 0;
    int Bits = 0;
    // Put packs codes high bit first, the order Codes reads them in, and writes each byte once it
    // is full.
    auto Put = [&](unsigned Code, int W) {
      Acc = (Acc << W) | Code;
      Bits += W;
      while (Bits >= 8) {
        Bits -= 8;
        C += char((Acc >> Bits) & 0xFF);
      }
    };
    Put(256, 9);
    unsigned Next = 258, W = 9;
    // The table has room for entries 258 to 4095, which is 3838, so 3840 codes without a clear run
    // past it. The widths step as in Codes.
    for (int i = 0; i < 3840; ++i) {
      Put('x', W);
      ++Next;
      if (Next == 512 || Next == 1024 || Next == 2048) ++W;
    }
    Put(257, W);
    // Leftover bits move to the top of the last byte, with zeros below them.
    if (Bits) C += char((Acc << (8 - Bits)) & 0xFF);
    TBytesStream S(TBytes(C.constData(), C.size())), D;
    try {
      LZWDecode(&S, &D);
      ADD_FAILURE() << "a table overrun was accepted";
    } catch (const Exception& E) {
      EXPECT_EQ(E.Message(), QStringLiteral("LZWDecode: code table full"));
    }
  }
}

// A PDF whose one stream object holds Data under /LZWDecode.
QByteArray PdfWithStream(const QByteArray& Data) {
  QByteArray P = "%PDF-1.3\n";
  std::vector<qsizetype> Off;
  auto Obj = [&](const QByteArray& Body) {
    // The offset is noted before the object is written, and its number is the count so far. The
    // calls below must therefore keep their order, as the bodies refer to each other by number.
    Off.push_back(P.size());
    P += QByteArray::number(qsizetype(Off.size())) + " 0 obj\n" + Body + "\nendobj\n";
  };
  Obj("<< /Type /Catalog /Pages 2 0 R >>");
  Obj("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  Obj("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R >>");
  Obj("<< /Length " + QByteArray::number(Data.size()) + " /Filter /LZWDecode >>\nstream\n" + Data + "\nendstream");
  const qsizetype X = P.size();
  P += "xref\n0 5\n0000000000 65535 f \n";
  // A cross-reference entry must be exactly 20 bytes: ten digits padded with zeros, then ten fixed
  // characters. The first object, after the 9-byte header line, gives 0000000009.
  for (qsizetype O : Off) P += QByteArray::number(O).rightJustified(10, '0') + " 00000 n \n";
  P += "trailer\n<< /Size 5 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(X) + "\n%%EOF\n";
  return P;
}

TEST(LZW, IndependentDecoderReadsOurCodes) {
  for (const QByteArray& In : {Random(120000, 11), Text(300000), QByteArray(70000, 'z')}) {
    const QString Path = QDir::tempPath() + QStringLiteral("/kez-lzw-%1.pdf").arg(In.size());
    QFile F(Path);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(PdfWithStream(Encode(In)));
    // Closing flushes the file before the other process opens it.
    F.close();
    QProcess Q;
    Q.start(QStringLiteral("qpdf"),
            {QStringLiteral("--show-object=4"), QStringLiteral("--filtered-stream-data"), Path});
    // This also fails when qpdf is not installed, since a process that did not start cannot
    // finish.
    ASSERT_TRUE(Q.waitForFinished(60000));
    // qpdf exits with 3 on mere warnings, so zero means it read the file without complaint.
    EXPECT_EQ(Q.exitCode(), 0) << Q.readAllStandardError().constData();
    const QByteArray Out = Q.readAllStandardOutput();
    EXPECT_EQ(Out.size(), In.size());
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing hundreds of kilobytes.
    EXPECT_TRUE(Out == In);
    QFile::remove(Path);
  }
}

}  // namespace
