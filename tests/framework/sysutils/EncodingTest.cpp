/*
 * Checks conversion between text and bytes by comparing exact byte sequences, replacement
 * characters and exceptions. The standard encodings are shared objects compared by address, while
 * those from GetEncoding and Clone are new objects that the tests hold in unique_ptr. Lenient
 * encodings replace what they cannot map; the strict ones raise. ANSI is code page 1251
 * throughout.
 */
#include <gtest/gtest.h>

#include <memory>

#include "framework/rtl/SysUtils.h"
#include "tests/framework/sysutils/QStringPrint.h"

namespace {
// Every character here exists in code page 1251, the euro and numero signs too. One that did not
// would break the ANSI round trip and the byte count below.
const QString kText = QString::fromUtf8("Привет, мир! Ёё №5 €");
}

TEST(Encoding, RoundTripsThroughEveryStandardEncoding) {
  for (TEncoding* e :
       {TEncoding::ANSI(), TEncoding::UTF8(), TEncoding::Unicode(), TEncoding::BigEndianUnicode(), TEncoding::UTF7()})
    EXPECT_EQ(e->GetString(e->GetBytes(kText)), kText) << e->EncodingName().toStdString();
  EXPECT_EQ(TEncoding::ANSI()->GetBytes("Яя"), QByteArray("\xDF\xFF"));
  // U+042F with the low byte first; the big-endian form swaps the two. The explicit length fixes
  // the array at two bytes.
  EXPECT_EQ(TEncoding::Unicode()->GetBytes("Я"), QByteArray("\x2F\x04", 2));
  EXPECT_EQ(TEncoding::BigEndianUnicode()->GetBytes("Я"), QByteArray("\x04\x2F", 2));
  EXPECT_EQ(TEncoding::ANSI()->GetByteCount(kText), kText.size());
  EXPECT_EQ(TEncoding::Default(), TEncoding::ANSI());
}

TEST(Encoding, CodePagesByNumber) {
  struct Case {
    Integer cp;
    QByteArray bytes;  // "Ж"
  } cases[] = {{1251, "\xC6"},
               {866, "\x86"},
               {20866, "\xF6"},
               {65001, "\xD0\x96"},
               {1200, QByteArray("\x16\x04", 2)},
               {1201, QByteArray("\x04\x16", 2)}};
  for (const Case& c : cases) {
    // The caller owns the result, hence the unique_ptr. It is a separate object even for a page
    // such as 1251 or 65001, so IsStandardEncoding answers false.
    std::unique_ptr<TEncoding> e(TEncoding::GetEncoding(c.cp));
    EXPECT_EQ(e->CodePage(), c.cp);
    EXPECT_EQ(e->GetBytes("Ж"), c.bytes) << c.cp;
    EXPECT_EQ(e->GetString(c.bytes), "Ж") << c.cp;
    EXPECT_FALSE(TEncoding::IsStandardEncoding(e.get()));
  }
  std::unique_ptr<TEncoding> latin(TEncoding::GetEncoding(28591));
  EXPECT_EQ(latin->GetString("\xE9"), QString::fromUtf8("é"));
  std::unique_ptr<TEncoding> ascii(TEncoding::GetEncoding(20127));
  // ASCII has no Cyrillic, so the letter becomes a question mark.
  EXPECT_EQ(ascii->GetBytes("aЖ"), "a?");
  std::unique_ptr<TEncoding> byName(TEncoding::GetEncoding(QStringLiteral("windows-1251")));
  EXPECT_EQ(byName->CodePage(), 1251);
  EXPECT_THROW(TEncoding::GetEncoding(12345), EEncodingError);
  EXPECT_THROW(TEncoding::GetEncoding(QStringLiteral("klingon")), EEncodingError);
  std::unique_ptr<TEncoding> clone(TEncoding::ANSI()->Clone());
  EXPECT_EQ(clone->CodePage(), 1251);
  EXPECT_TRUE(TEncoding::IsStandardEncoding(TEncoding::UTF8()));
}

TEST(Encoding, StrictConversionsRaiseLenientOnesReplace) {
  const char* message = "No mapping for the Unicode character exists in the target multi-byte code page";
  // The flag makes an encoding strict: it raises where the shared ones put in a replacement.
  TMBCSEncoding strict1251(1251, true);
  TUTF8Encoding strictUtf8(true);
  // C3 opens a two-byte sequence, but 28 is no continuation byte. Lenient decoding replaces C3 and
  // keeps the bracket, giving four characters: a, the mark, the bracket and z.
  const QByteArray badUtf8("a\xC3\x28z");
  const QString notInCp1251 = QString::fromUtf8("a中z");
  EXPECT_EQ(TEncoding::ANSI()->GetBytes(notInCp1251), "a?z");
  EXPECT_EQ(TEncoding::ANSI()->GetBytes(QString::fromUtf8("😀")), "?");  // one character, one mark
  // Byte 98 is unassigned in code page 1251, so decoding yields U+FFFD.
  EXPECT_EQ(TEncoding::ANSI()->GetString("a\x98z"), QString::fromUtf8("a\xEF\xBF\xBDz"));
  EXPECT_EQ(TEncoding::UTF8()->GetString(badUtf8).size(), 4);
  std::unique_ptr<TEncoding> sjis(TEncoding::GetEncoding(932));
  EXPECT_EQ(sjis->GetString("a\x81"), QString::fromUtf8("a\xEF\xBF\xBD"));  // a cut-off double-byte character
  // Both directions must raise. A lone surrogate, the last case, is valid in a QString but has no
  // UTF-8 form.
  for (auto f : std::initializer_list<std::function<void()>>{
           [&] { strict1251.GetBytes(notInCp1251); }, [&] { strict1251.GetString("\x98"); },
           [&] { strictUtf8.GetString(badUtf8); }, [&] { strictUtf8.GetBytes(QString(QChar(0xD800))); }}) {
    try {
      f();
      ADD_FAILURE() << "no exception";
    } catch (const EEncodingError& e) {
      EXPECT_EQ(e.Message(), message);
    }
  }
}

TEST(Encoding, BufferEncodingDetectsTheByteOrderMark) {
  struct Case {
    // Buffers holding a zero byte need their length given, or the array would end at that byte.
    QByteArray buffer;
    TEncoding* expected;
    Integer preamble;
  } cases[] = {{QByteArray("\xEF\xBB\xBFx"), TEncoding::UTF8(), 3},
               {QByteArray("\xFF\xFEx\0", 4), TEncoding::Unicode(), 2},
               {QByteArray("\xFE\xFF\0x", 4), TEncoding::BigEndianUnicode(), 2},
               {QByteArray("plain"), TEncoding::ANSI(), 0},
               {QByteArray("\xEF\xBB"), TEncoding::ANSI(), 0},  // a cut-off mark is not a mark
               {QByteArray(), TEncoding::ANSI(), 0}};
  for (const Case& c : cases) {
    // Null asks for detection; the call then fills in the encoding and returns the number of bytes
    // to skip.
    TEncoding* e = nullptr;
    EXPECT_EQ(TEncoding::GetBufferEncoding(c.buffer, e), c.preamble);
    EXPECT_EQ(e, c.expected);
  }
  // With a given encoding only its own mark counts.
  TEncoding* utf8 = TEncoding::UTF8();
  EXPECT_EQ(TEncoding::GetBufferEncoding(QByteArray("\xFF\xFEx"), utf8), 0);
  EXPECT_EQ(utf8, TEncoding::UTF8());
  TEncoding* unknown = nullptr;
  const QByteArray file = TEncoding::UTF8()->GetPreamble() + TEncoding::UTF8()->GetBytes(kText);
  const Integer skip = TEncoding::GetBufferEncoding(file, unknown);
  EXPECT_EQ(unknown->GetString(file, skip, Integer(file.size()) - skip), kText);
  // 1000 bytes from offset 2 run past the end of the buffer, which must raise, not read on.
  EXPECT_THROW(unknown->GetString(file, 2, 1000), EArgumentOutOfRangeException);
}

TEST(Encoding, AnsiStringHoldsCp1251Bytes) {
  const AnsiString a = String::fromUtf8("Цех №3");
  // One byte per character; in UTF-8 the same text would take more.
  EXPECT_EQ(a.Length(), 6);
  // The digit 3 is written as \x33 because a plain 3 after \xB9 would be read as part of that hex
  // escape.
  EXPECT_STREQ(a.c_str(), "\xD6\xE5\xF5 \xB9\x33");
  EXPECT_EQ(String(a), QString::fromUtf8("Цех №3"));
  EXPECT_EQ(String(AnsiString("a") + AnsiString("б")), QString::fromUtf8("aб"));
  EXPECT_EQ(AnsiString(QString::fromUtf8("中")).Bytes(), "?");
  EXPECT_EQ(UTF8ToString(UTF8Encode(kText)), kText);
}
