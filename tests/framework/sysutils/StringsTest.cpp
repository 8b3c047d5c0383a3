/*
 * Checks the text routines (trimming, case, comparison, positions, quoting, replacing, wrapping),
 * the file name and file routines, and two exception paths. Many cases use Cyrillic, which
 * separates the routines that change or match ASCII letters alone from those that follow Unicode
 * or the Russian collation. Most checks are literal calls with literal results; the
 * case-insensitive comparison is also held against a QCollator on generated pairs. The disk test
 * works inside a temporary directory, and its steps build on one another, so their order matters.
 */
#include <gtest/gtest.h>

#include <QCollator>
#include <QDir>
#include <QLocale>
#include <QTemporaryDir>
#include <algorithm>
#include <random>

#include "framework/rtl/StrUtils.h"
#include "framework/rtl/SysUtils.h"
#include "tests/framework/sysutils/QStringPrint.h"

TEST(Strings, TrimAndCaseFollowThePlatformsCharacterClasses) {
  // Control characters go along with the blanks, \x01 included; the blank between x and y stays.
  EXPECT_EQ(Trim(QString("\t\r\n x y \x01")), "x y");
  EXPECT_EQ(Trim(QString(QChar(0x00A0)) + "x"), QString(QChar(0x00A0)) + "x");  // only chars <= ' '
  EXPECT_EQ(TrimLeft("  a "), "a ");
  EXPECT_EQ(TrimRight("  a "), "  a");
  EXPECT_EQ(UpperCase("abc абв"), "ABC абв");
  EXPECT_EQ(AnsiUpperCase("abc абвё"), "ABC АБВЁ");
  EXPECT_EQ(AnsiLowerCase("ÄÖ ЖЁ"), "äö жё");
  // "B" is 0x42 and "a" is 0x61, so capitals sort ahead of small letters here, unlike in the
  // collation below.
  EXPECT_LT(CompareStr("B", "a"), 0);  // ordinal
  EXPECT_EQ(CompareText("abc", "ABC"), 0);
  EXPECT_NE(CompareText("жук", "ЖУК"), 0);  // ASCII only
  EXPECT_TRUE(SameText("Hello", "hELLO"));
  EXPECT_TRUE(AnsiSameText("Привет", "пРИВЕТ"));
}

TEST(Strings, AnsiCompareOrdersCyrillicLikeADictionary) {
  QStringList words = {"ёлка", "Яблоко", "ель", "еда", "жук", "абрикос", "Ель", "ёж", "zebra", "apple"};
  std::sort(words.begin(), words.end(), [](const QString& a, const QString& b) { return AnsiCompareStr(a, b) < 0; });
  // Russian collation: Cyrillic before Latin, ё sorts as е, lower case before upper.
  EXPECT_EQ(words.join(' '), "абрикос еда ёж ёлка ель Ель жук Яблоко apple zebra");
  // By code point ё (U+0451) would come after я (U+044F); the collation puts it between е and ж.
  EXPECT_LT(AnsiCompareStr("е", "ё"), 0);
  EXPECT_LT(AnsiCompareStr("ё", "ж"), 0);
  EXPECT_EQ(AnsiCompareText("ЁЛКА", "ёлка"), 0);
  EXPECT_NE(AnsiCompareStr("ёлка", "Ёлка"), 0);
  // Ignoring case does not merge е with ё: the diacritic still counts.
  EXPECT_NE(AnsiCompareText("ель", "ёль"), 0);
}

// Texts are the same without regard to case exactly when AnsiCompareText finds them equal: the collation's
// equality and the same capitals. Generated pairs over letters whose case, diacritics, expansions (ß), capitals
// shared by two letters (ı and i) and ignorable characters (\x01) the two parts judge differently, half of them
// case variants of one text.
TEST(Strings, AnsiSameTextIsAnsiCompareTextsEquality) {
  const QString alphabet = QStringLiteral("aAеЕёЁßSs -\x01İiı");
  QCollator reference{QLocale(QLocale::Russian, QLocale::Russia)};
  reference.setCaseSensitivity(Qt::CaseInsensitive);
  // The seed is fixed and letters are picked with a plain remainder, so the pairs do not depend on
  // a library's own distributions.
  std::mt19937 gen(20261216);
  // Builds texts of 0 to 4 letters, so empty ones occur and unrelated pairs sometimes match.
  const auto text = [&] {
    QString t;
    for (int n = int(gen() % 5); n > 0; --n) t += alphabet.at(int(gen() % alphabet.size()));
    return t;
  };
  int same = 0, sameCapitalsOnly = 0;
  for (int i = 0; i < 4000; ++i) {
    const QString a = text();
    QString b = text();
    // Odd pairs are variants of one text, each letter switching case with even odds; even pairs
    // stay independent.
    if (i % 2) {
      b = a;
      for (QChar& c : b)
        if (gen() % 2) c = c.isUpper() ? c.toLower() : c.toUpper();
      // The extra \x01 makes the capitals differ even where the collation skips the character;
      // adding 1 to the size lets it land at the end too.
      if (gen() % 4 == 0) b.insert(int(gen() % (b.size() + 1)), QChar(1));
    }
    const bool expected = reference.compare(a, b) == 0 && a.toUpper() == b.toUpper();
    ASSERT_EQ(AnsiSameText(a, b), expected)
        << "seed 20261216, pair " << i << ": " << a.toStdString() << " / " << b.toStdString();
    ASSERT_EQ(AnsiCompareText(a, b) == 0, expected) << a.toStdString() << " / " << b.toStdString();
    same += expected;
    sameCapitalsOnly += !expected && a.toUpper() == b.toUpper();
  }
  // Proves that the sample holds pairs with equal capitals that the collation keeps apart; without
  // them the first half of the condition would go untested.
  EXPECT_GT(sameCapitalsOnly, 0);
  // Both answers must be common among the 4000 pairs, or a routine with a constant result could
  // nearly pass.
  EXPECT_GT(same, 1000);
  EXPECT_LT(same, 3000);
}

TEST(Strings, PositionsCountFromOne) {
  EXPECT_EQ(Pos("b", "abcb"), 2);
  // The search starts at the third character, but the result still counts from the start of the
  // text.
  EXPECT_EQ(Pos("b", "abcb", 3), 4);
  EXPECT_EQ(Pos("z", "abc"), 0);
  EXPECT_EQ(Pos("", "abc"), 0);
  // A start outside the text, below 1 or past the end, finds nothing.
  EXPECT_EQ(Pos("a", "abc", 0), 0);
  EXPECT_EQ(Pos("a", "abc", 9), 0);
  EXPECT_EQ(PosEx("в", "абвгв", 4), 5);
  EXPECT_EQ(Copy("abcdef", 2, 3), "bcd");
  // Start 0 is treated as 1 and the count is not shortened, so two characters come back.
  EXPECT_EQ(Copy("abc", 0, 2), "ab");
  EXPECT_EQ(Copy("abc", 5, 2), "");
  // The last character is within reach of each, the one after it is not.
  EXPECT_EQ(Copy("абв", 3, 1), "в");
  EXPECT_EQ(Copy("abc", 3, 5), "c");
  EXPECT_EQ(Copy("abc", 4, 1), "");
  EXPECT_EQ(Pos("в", "абв", 3), 3);
  String Cut = "абв";
  Delete(Cut, 3, 1);
  EXPECT_EQ(Cut, "аб");
  // The text now has two characters, so position 3 is past its end and nothing is removed.
  Delete(Cut, 3, 1);
  EXPECT_EQ(Cut, "аб");
  EXPECT_EQ(MidStr("abcdef", 5, 10), "ef");
  EXPECT_EQ(LeftStr("abc", 5), "abc");
  EXPECT_EQ(RightStr("abc", 2), "bc");
  EXPECT_EQ(LastDelimiter("/.", "a/b.c/d"), 6);
  EXPECT_TRUE(IsDelimiter(",;", "a;b", 2));
  EXPECT_FALSE(IsDelimiter(",;", "a;b", 9));
}

TEST(Strings, Quoting) {
  EXPECT_EQ(QuotedStr("it's"), "'it''s'");
  EXPECT_EQ(AnsiQuotedStr("a\"b", '"'), "\"a\"\"b\"");
  // Text without both an opening and a closing quote comes back as it was; whatever follows the
  // closing quote is dropped, so 'ab'cd gives ab.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"'it''s'", "it's"}, {"'abc", "'abc"}, {"abc", "abc"}, {"''", ""}, {"'ab'cd", "ab"}, {"'", "'"}};
  for (const Case& c : cases) EXPECT_EQ(AnsiDequotedStr(c.in, '\''), c.out) << c.in;
  // Unlike Pos, this index counts from zero: 2 is the opening quote, and the call moves it to 8,
  // just past the closing one.
  Integer p = 2;
  EXPECT_EQ(AnsiExtractQuotedStr("x='a''b' rest", p, '\''), "a'b");
  EXPECT_EQ(p, 8);
}

TEST(Strings, ReplaceSplitAndFriends) {
  EXPECT_EQ(StringReplace("aAaA", "a", "x", {}), "xAaA");
  EXPECT_EQ(StringReplace("aAaA", "a", "x", {rfReplaceAll}), "xAxA");
  EXPECT_EQ(StringReplace("Жук жук", "жук", "кот", {rfReplaceAll, rfIgnoreCase}), "кот кот");
  // An empty pattern matches nowhere, so replacing all of its occurrences changes nothing.
  EXPECT_EQ(StringReplace("abc", "", "x", rfReplaceAll), "abc");
  EXPECT_EQ(ReplaceText("Ab ab", "AB", "-"), "- -");
  EXPECT_EQ(AdjustLineBreaks("a\nb\r\nc\rd"), "a\r\nb\r\nc\r\nd");
  EXPECT_EQ(AdjustLineBreaks("a\r\nb\rc", tlbsLF), "a\nb\nc");
  EXPECT_EQ(StringOfChar('-', 3), "---");
  EXPECT_EQ(StringOfChar('-', -3), "");
  EXPECT_EQ(DupeString("ab", 3), "ababab");
  // The emoji is a surrogate pair in UTF-16; its halves must keep their order or the character
  // breaks.
  EXPECT_EQ(ReverseString(QString::fromUtf8("ab😀")), QString::fromUtf8("😀ba"));
  // Each separator character cuts on its own, so the two adjacent semicolons leave an empty piece.
  EXPECT_EQ(SplitString("a,b;;c", ",;"), QStringList({"a", "b", "", "c"}));
  EXPECT_EQ(IfThen(true, "y", "n"), "y");
  EXPECT_EQ(IndexStr("b", {"a", "b"}), 1);
  EXPECT_EQ(IndexText("Б", {"а", "б"}), 1);
  EXPECT_EQ(IndexStr("B", {"a", "b"}), -1);
  EXPECT_TRUE(AnsiStartsText("ПРИ", "привет"));
  EXPECT_TRUE(AnsiEndsStr("ет", "привет"));
  EXPECT_TRUE(AnsiContainsText("Привет", "ИВ"));
  EXPECT_EQ(WrapText("The rain in Spain falls mainly", "\n", " ", 12), "The rain in\nSpain falls\nmainly");
  // The quoted part is 13 characters wide against a limit of 6, yet it is not broken at its
  // blanks.
  EXPECT_EQ(WrapText("say 'a b c d e f' ok", "\n", " ", 6), "say\n'a b c d e f'\nok");
}

TEST(FileNames, TakingPathsApart) {
  EXPECT_EQ(ExtractFilePath("/tmp/dir/file.txt"), "/tmp/dir/");
  EXPECT_EQ(ExtractFileDir("/tmp/dir/file.txt"), "/tmp/dir");
  // The root keeps its slash, since without it the directory would be empty.
  EXPECT_EQ(ExtractFileDir("/file"), "/");
  EXPECT_EQ(ExtractFileName("/tmp/dir/file.txt"), "file.txt");
  EXPECT_EQ(ExtractFileName("C:\\Reports\\r.frf"), "r.frf");
  // The dot belongs to a directory name, so the file has no extension.
  EXPECT_EQ(ExtractFileExt("/tmp/a.b/file"), "");
  EXPECT_EQ(ExtractFileExt("archive.tar.gz"), ".gz");
  EXPECT_EQ(ChangeFileExt("/x/a.txt", ".pdf"), "/x/a.pdf");
  EXPECT_EQ(ChangeFileExt("/x.d/a", ".pdf"), "/x.d/a.pdf");
  EXPECT_EQ(IncludeTrailingPathDelimiter("/tmp"), "/tmp/");
  EXPECT_EQ(IncludeTrailingPathDelimiter("/tmp/"), "/tmp/");
  EXPECT_EQ(ExcludeTrailingPathDelimiter("/tmp/"), "/tmp");
  EXPECT_EQ(ExcludeTrailingPathDelimiter("/"), "/");
}

TEST(FileNames, FilesOnDisk) {
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  const String dir = IncludeTrailingPathDelimiter(tmp.path());
  EXPECT_TRUE(ForceDirectories(dir + "a/b/c"));
  EXPECT_TRUE(DirectoryExists(dir + "a/b/c"));
  EXPECT_FALSE(FileExists(dir + "a/b/c"));  // a directory is not a file
  const String f = dir + "a/файл.txt";
  {
    // The inner block destroys the QFile, which flushes and closes it before the size and date are
    // looked at.
    QFile q(f);
    ASSERT_TRUE(q.open(QIODevice::WriteOnly));
    q.write("abc");
  }
  EXPECT_TRUE(FileExists(f));
  EXPECT_EQ(FileSize(f), 3);
  const TDateTime stamp = EncodeDate(2020, 5, 17) + EncodeTime(10, 20, 30, 0);
  EXPECT_TRUE(FileSetDate(f, stamp));
  TDateTime age;
  ASSERT_TRUE(FileAge(f, age));
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", age), "2020-05-17 10:20:30");
  const String g = dir + "a/g.txt";
  EXPECT_TRUE(RenameFile(f, g));
  EXPECT_FALSE(FileExists(f));
  {
    // Creates the old name again, empty, so that source and target both exist for the second
    // rename.
    QFile q(f);
    ASSERT_TRUE(q.open(QIODevice::WriteOnly));
  }
  EXPECT_FALSE(RenameFile(f, g));  // an existing target is kept
  // The refused rename left the target in place, so the first deletion succeeds and the second
  // finds nothing.
  EXPECT_TRUE(DeleteFile(g));
  EXPECT_FALSE(DeleteFile(g));
  EXPECT_FALSE(DeleteFile(dir + "a/b"));  // not for directories
  // The path is worked out as text: no x was created under a.
  EXPECT_EQ(ExpandFileName(dir + "a/./b/../x"), QDir::cleanPath(dir + "a/x"));
}

TEST(Errors, AbortAndOsErrors) {
  try {
    Abort();
    ADD_FAILURE();
  } catch (const EAbort& e) {
    EXPECT_EQ(e.Message(), "Operation aborted");
  }
  try {
    RaiseLastOSError(2);
    ADD_FAILURE();
  } catch (const EOSError& e) {
    EXPECT_TRUE(e.Message().startsWith("System Error.  Code: 2.\r\n")) << e.Message().toStdString();
    // The prefix is 25 characters long, so this asks for at least two more from the system's own
    // message, whose wording varies by platform.
    EXPECT_GT(e.Message().size(), 26);
  }
}
