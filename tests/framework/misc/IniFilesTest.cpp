/*
 * Checks two ini classes against each other and against the raw bytes on disk: the memory one
 * collects changes until UpdateFile, the other writes each change at once. Values usually go in
 * through one object and are read back through another, or as bytes, so that what is checked is
 * the file and not an object's memory. Malformed input, encodings, refused text and failing writes
 * are covered as well. Tests with an empty file name never call UpdateFile and work in memory
 * alone.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "framework/rtl/Classes.h"
#include "framework/rtl/IniFiles.h"
#include "framework/rtl/SysUtils.h"

using namespace Qt::StringLiterals;

namespace {

class IniFiles : public ::testing::Test {
 protected:
  // A new folder for each test, as the fixture is built anew each time; it is removed with its
  // files afterwards.
  QTemporaryDir Dir;
  String Path(const char* Name = "test.ini") const { return Dir.filePath(QString::fromLatin1(Name)); }
  // Gives the content untranslated, so line breaks and encoding marks can be compared. A file that
  // cannot be opened reads as empty.
  QByteArray Bytes(const String& File) const {
    QFile F(File);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
  }
  // Replaces the whole content. The file is closed when F goes out of scope, so the bytes are on
  // disk before the caller opens an ini object on them.
  void Put(const String& File, const QByteArray& Content) const {
    QFile F(File);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(Content);
  }
};

}  // namespace

TEST_F(IniFiles, RoundTripOfTypedValuesAndCyrillicThroughTheFile) {
  {
    TMemIniFile Ini(Path());
    // Only the first equals sign separates key and value, so a value may contain more of them.
    Ini.WriteString(u"Раздел"_s, u"Ключ"_s, u"значение = с равенством"_s);
    Ini.WriteString("Main", "Url", "a=b;c=d");
    Ini.WriteInteger("Main", "Count", -17);
    Ini.WriteBool("Main", "On", true);
    Ini.WriteFloat("Main", "Rate", 1.25);
    Ini.WriteDate("Main", "Day", TDateTime(45000));
    TMemoryStream Blob;
    const char Raw[] = {0x00, 0x7F, char(0xFF), 0x10};
    // The length is passed explicitly because the data starts with a zero byte. Starting at
    // position 1 skips that byte, and the other three are stored as the hexadecimal text 7FFF10.
    Blob.WriteBuffer(Raw, sizeof Raw);
    Blob.SetPosition(1);  // from the position to the end
    Ini.WriteBinaryStream("Main", "Blob", &Blob);
    Ini.UpdateFile();
  }
  const QByteArray File = Bytes(Path());
  EXPECT_TRUE(File.startsWith("[\xD0\xA0"));  // UTF-8 without a byte-order mark
  EXPECT_TRUE(File.contains(u"[Раздел]\r\nКлюч=значение = с равенством\r\n\r\n[Main]\r\n"_s.toUtf8()));
  EXPECT_TRUE(File.contains("Blob=7FFF10\r\n"));

  TIniFile Ini(Path());
  EXPECT_EQ(Ini.ReadString(u"раздел"_s, u"КЛЮЧ"_s, ""), u"значение = с равенством"_s);  // case-blind, Cyrillic too
  EXPECT_EQ(Ini.ReadString("Main", "Url", ""), "a=b;c=d");
  EXPECT_EQ(Ini.ReadInteger("Main", "Count", 0), -17);
  EXPECT_TRUE(Ini.ReadBool("Main", "On", false));
  EXPECT_DOUBLE_EQ(Ini.ReadFloat("Main", "Rate", 0), 1.25);
  EXPECT_EQ(Ini.ReadDate("Main", "Day", TDateTime(0)).Val, 45000);
  TMemoryStream Blob;
  Blob.WriteBuffer("xy", 2);
  // The three bytes go in at the current position, after "xy", and the position then returns to
  // where they start: 2, with a size of 5.
  EXPECT_EQ(Ini.ReadBinaryStream("Main", "Blob", &Blob), 3);
  EXPECT_EQ(Blob.Position(), 2);  // where the bytes went
  EXPECT_EQ(Blob.Size(), 5);
  EXPECT_EQ(QByteArray(static_cast<const char*>(Blob.Memory()), 5), QByteArray("xy\x7F\xFF\x10", 5));
}

TEST_F(IniFiles, ConversionsFallBackToTheDefault) {
  TMemIniFile Ini("");
  // One text and what each typed read makes of it, where -1, false and -1 are the defaults passed
  // in. Hexadecimal is for integers only: "$1F" gives 1 * 16 + 15 = 31, but the float falls back.
  // Both comma and point serve as the decimal sign.
  struct Case {
    const char* Text;
    Integer Int;
    bool Bool;
    double Float;
  } Cases[] = {
      {"42", 42, true, 42}, {"0x1F", 31, true, -1},  {"$1F", 31, true, -1},
      {"0", 0, false, 0},   {"True", -1, true, -1},  {"abc", -1, false, -1},
      {"", -1, false, -1},  {"1,5", -1, false, 1.5}, {"1.5", -1, false, 1.5},
  };
  for (const auto& C : Cases) {
    Ini.WriteString("S", "K", C.Text);
    EXPECT_EQ(Ini.ReadInteger("S", "K", -1), C.Int) << C.Text;
    EXPECT_EQ(Ini.ReadBool("S", "K", false), C.Bool) << C.Text;
    EXPECT_DOUBLE_EQ(Ini.ReadFloat("S", "K", -1), C.Float) << C.Text;
  }
  Ini.WriteString("S", "K", "32.13.2024");
  // There is no month 13, so the default of 7 comes back.
  EXPECT_EQ(Ini.ReadDate("S", "K", TDateTime(7)).Val, 7);
  EXPECT_EQ(Ini.ReadString("Missing", "K", "dflt"), "dflt");
}

TEST_F(IniFiles, MemIniFileWritesOnlyOnUpdateFileWhileIniFileWritesAtOnce) {
  TMemIniFile Mem(Path("mem.ini"));
  Mem.WriteString("S", "K", "v");
  EXPECT_FALSE(QFile::exists(Path("mem.ini")));
  Mem.UpdateFile();
  // A blank line closes each section, the last one included.
  EXPECT_EQ(Bytes(Path("mem.ini")), "[S]\r\nK=v\r\n\r\n");

  TIniFile Ini(Path("ini.ini"));
  Ini.WriteString("S", "K", "v");
  EXPECT_EQ(Bytes(Path("ini.ini")), "[S]\r\nK=v\r\n\r\n");
  // Another writer's change is seen by the next read.
  TIniFile Other(Path("ini.ini"));
  Other.WriteString("S", "K", "changed");
  // Ini was opened before this change, so it must look at the file again and not answer from what
  // it wrote itself.
  EXPECT_EQ(Ini.ReadString("S", "K", ""), "changed");
  Ini.DeleteKey("S", "K");
  EXPECT_FALSE(Other.ValueExists("S", "K"));
  EXPECT_FALSE(Other.SectionExists("S"));  // a section without keys does not count
}

TEST_F(IniFiles, LenientReadingOfHandWrittenFiles) {
  // Mixes all three kinds of line break and surrounds names and values with blanks, which reading
  // trims.
  Put(Path(),
      "; leading comment\n"
      "stray line\n"
      "[ First ]\r"
      "  a  =  1  \r\n"
      "; inner comment\n"
      "no equals sign\n"
      "b=x=y\n"
      "quoted=\"  padded \"\n"
      "[second]\n"
      "c=3\n"
      "[FIRST]\n"
      "d=4\n");
  TIniFile Ini(Path());
  TStringList L;
  Ini.ReadSections(&L);
  EXPECT_EQ(L.ToStringArray(), (QStringList{"First", "second"}));  // the repeated section is merged
  Ini.ReadSection("first", &L);
  // Comments and lines without an equals sign are not listed as keys, and d comes last because it
  // was added from the repeated section. The list is refilled by each call, so nothing of the
  // section names remains.
  EXPECT_EQ(L.ToStringArray(), (QStringList{"a", "b", "quoted", "d"}));
  Ini.ReadSectionValues("First", &L);
  EXPECT_EQ(L.ToStringArray(), (QStringList{"a=1", "b=x=y", "quoted=  padded ", "d=4"}));
  EXPECT_EQ(Ini.ReadString("First", "quoted", ""), "  padded ");  // quotes go, as with the profile API

  TMemIniFile Mem(Path());
  EXPECT_EQ(Mem.ReadString("First", "quoted", ""), "\"  padded \"");  // the memory file keeps them

  // Rewriting keeps the comments and stray lines.
  Ini.WriteString("second", "c", "33");
  const QByteArray File = Bytes(Path());
  for (const char* Kept : {"; leading comment", "stray line", "; inner comment", "no equals sign", "c=33"})
    EXPECT_TRUE(File.contains(Kept)) << Kept;
}

TEST_F(IniFiles, EncodingsAreDetectedAndKept) {
  // CP1251 without a mark stays CP1251 while it can hold the text.
  Put(Path("ansi.ini"), TEncoding::ANSI()->GetBytes(u"[Окно]\r\nЗаголовок=Склад\r\n"_s));
  TIniFile Ansi(Path("ansi.ini"));
  EXPECT_EQ(Ansi.ReadString(u"окно"_s, u"заголовок"_s, ""), u"Склад"_s);
  // A new key goes to the end of its section, before the closing blank line.
  Ansi.WriteString(u"Окно"_s, u"Ширина"_s, u"Сто"_s);
  EXPECT_EQ(TEncoding::ANSI()->GetString(Bytes(Path("ansi.ini"))),
            u"[Окно]\r\nЗаголовок=Склад\r\nШирина=Сто\r\n\r\n"_s);
  // Text CP1251 cannot hold turns the file into UTF-8 instead of losing characters.
  Ansi.WriteString(u"Окно"_s, "Mark", u"✓ 漢"_s);
  EXPECT_TRUE(Bytes(Path("ansi.ini")).contains(u"Mark=✓ 漢"_s.toUtf8()));
  // Keys written earlier must survive the change of encoding, so an old one is read through a new
  // object.
  EXPECT_EQ(TIniFile(Path("ansi.ini")).ReadString(u"Окно"_s, u"Ширина"_s, ""), u"Сто"_s);

  // A byte-order mark is kept.
  Put(Path("bom.ini"), "\xEF\xBB\xBF[S]\r\nK=\xD0\xAF\r\n");
  TIniFile Bom(Path("bom.ini"));
  EXPECT_EQ(Bom.ReadString("S", "K", ""), u"Я"_s);
  // A write produces the file anew, so the mark has to be remembered from reading.
  Bom.WriteString("S", "L", "2");
  EXPECT_TRUE(Bytes(Path("bom.ini")).startsWith("\xEF\xBB\xBF[S]"));

  // An explicit encoding writes its preamble.
  TMemIniFile Utf16(Path("u16.ini"), TEncoding::Unicode());
  Utf16.WriteString("S", "K", u"Ж"_s);
  Utf16.UpdateFile();
  // The length is given because the text holds zero bytes: 2 for the mark and 2 for each of the
  // three characters make 8. The next check reads the file without naming an encoding, so the mark
  // alone must identify it.
  EXPECT_TRUE(Bytes(Path("u16.ini")).startsWith(QByteArray("\xFF\xFE[\0S\0]\0", 8)));
  EXPECT_EQ(TMemIniFile(Path("u16.ini")).ReadString("S", "K", ""), u"Ж"_s);
}

TEST_F(IniFiles, TextTheFormatCannotHoldIsRefusedAndTheFileStaysIntact) {
  TIniFile Ini(Path());
  Ini.WriteString("S", "K", "v");
  const QByteArray Before = Bytes(Path());
  // Each of these would read back as something else: a line break splits the entry, an equals sign
  // ends the key early, and a leading semicolon makes it a comment. The bytes are compared at the
  // end because this class writes at once.
  EXPECT_THROW(Ini.WriteString("S", "K", "two\nlines"), EIniFileException);
  EXPECT_THROW(Ini.WriteString("S", "a=b", "v"), EIniFileException);
  EXPECT_THROW(Ini.WriteString("S", ";x", "v"), EIniFileException);
  EXPECT_THROW(Ini.WriteString("A\r\nB", "K", "v"), EIniFileException);
  EXPECT_EQ(Bytes(Path()), Before);

  TMemIniFile Mem(Dir.filePath("missing-folder/x.ini"));
  Mem.WriteString("S", "K", "v");
  EXPECT_NO_THROW(Mem.UpdateFile());  // missing folders are created
  // A file stands where a folder would be needed, so the folder cannot be created and the write
  // has to fail.
  Put(Dir.filePath("blocker"), "a file, not a folder");
  TMemIniFile Blocked(Dir.filePath("blocker/x.ini"));
  Blocked.WriteString("S", "K", "v");
  // Written out in place of EXPECT_THROW so that the message can be checked too; FAIL covers the
  // case where nothing is thrown.
  try {
    Blocked.UpdateFile();
    FAIL() << "no error";
  } catch (const EIniFileException& E) {
    EXPECT_EQ(E.Message(), "Unable to write to " + Dir.filePath("blocker/x.ini"));
  }
}

TEST_F(IniFiles, EraseDeleteAndStringsExchange) {
  TMemIniFile Ini("");
  Ini.WriteString("A", "x", "1");
  Ini.WriteString("B", "y", "2");
  Ini.WriteString("a", "z", "3");  // same section as "A"
  Ini.EraseSection("a");
  EXPECT_FALSE(Ini.SectionExists("A"));
  EXPECT_TRUE(Ini.ValueExists("b", "Y"));
  Ini.DeleteKey("B", "y");
  EXPECT_FALSE(Ini.ValueExists("B", "y"));
  Ini.WriteString("C", "k", "v");

  TStringList Lines;
  // The whole content travels as lines of text, and SetStrings parses them into a second object
  // without any file.
  Ini.GetStrings(&Lines);
  TMemIniFile Copy("");
  Copy.SetStrings(&Lines);
  EXPECT_EQ(Copy.ReadString("C", "k", ""), "v");

  // The third argument makes names case-sensitive, so "key" no longer finds "Key" and the default
  // is returned.
  TMemIniFile Exact("", nullptr, true);
  Exact.WriteString("S", "Key", "1");
  EXPECT_EQ(Exact.ReadString("S", "key", "none"), "none");
}
