/*
 * Exercises TRegistry, TRegIniFile and TRegistryIniFile against a registry that lives in INI files
 * below XDG_CONFIG_HOME, one file per root key. A fixture points that variable at a temporary
 * folder before each test body and puts the old value back afterwards, so a registry object has to
 * be created inside the test. Several tests write through one object and read through another,
 * which checks the stored form and not just what the writer remembers. Errors are compared by the
 * text of ERegistryException.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "framework/rtl/Classes.h"
#include "framework/rtl/Registry.h"
#include "tests/common/TestTools.h"

using namespace Qt::StringLiterals;

namespace {

// Every test gets its own configuration folder.
class Registry : public ::testing::Test {
 protected:
  QTemporaryDir Dir;
  // Member initialisers run when the fixture is constructed, before SetUp, so this holds the value
  // from before the override. Reading it any later would save the temporary path instead.
  QByteArray SavedXdg = qgetenv("XDG_CONFIG_HOME");
  void SetUp() override { qputenv("XDG_CONFIG_HOME", Dir.path().toUtf8()); }
  void TearDown() override { qputenv("XDG_CONFIG_HOME", SavedXdg); }
  String RootFile(const char* Root = "HKEY_CURRENT_USER") const {
    return Dir.path() + "/kez-erp/registry/" + QString::fromLatin1(Root) + ".ini";
  }
  static String Message(const std::function<void()>& Action) {
    return TestTools::MessageOf<ERegistryException>(Action, "no error");
  }
};

}  // namespace

TEST_F(Registry, KeysOpenCreateListAndDelete) {
  TRegistry Reg;
  EXPECT_EQ(Reg.RootKey(), HKEY_CURRENT_USER);
  // Without the create flag a missing key is not made: the call returns false and CurrentKey stays
  // 0. With the flag, the missing parents are created along with the last key.
  EXPECT_FALSE(Reg.OpenKey("Software\\Firm\\App", false));
  EXPECT_EQ(Reg.CurrentKey(), 0u);
  // A leading backslash makes the path start at the root whatever key is open; CurrentPath reports
  // it without that backslash.
  ASSERT_TRUE(Reg.OpenKey("\\Software\\Firm\\App", true));
  EXPECT_EQ(Reg.CurrentPath(), "Software\\Firm\\App");
  EXPECT_TRUE(QFile::exists(RootFile()));
  EXPECT_TRUE(Reg.KeyExists("\\software\\FIRM"));   // parents exist, names are case-blind
  ASSERT_TRUE(Reg.OpenKey("Grid\\Columns", true));  // relative to the open key
  EXPECT_EQ(Reg.CurrentPath(), "Software\\Firm\\App\\Grid\\Columns");
  Reg.CreateKey("\\Software\\Firm\\App\\Forms");
  Reg.CreateKey("\\Software\\Firm\\App\\Empty");
  Reg.WriteString("Width", "10");

  // The open key was last moved to Grid\Columns, so going back up takes an absolute path; a
  // relative one would be looked up below Columns.
  Reg.OpenKey("\\Software\\Firm\\App", false);
  TStringList Names;
  Reg.GetKeyNames(&Names);
  // Subkeys come back sorted, not in the order they were made (Grid, Forms, Empty), and only
  // direct children are listed: Columns is absent.
  EXPECT_EQ(Names.ToStringArray(), (QStringList{"Empty", "Forms", "Grid"}));
  EXPECT_TRUE(Reg.DeleteKey("Grid"));  // with its subkeys
  EXPECT_FALSE(Reg.KeyExists("Grid\\Columns"));
  EXPECT_FALSE(Reg.DeleteKey("Grid"));
  EXPECT_TRUE(Reg.KeyExists("Empty"));  // an empty key is kept

  TRegistry Machine;
  Machine.SetRootKey(HKEY_LOCAL_MACHINE);
  EXPECT_FALSE(Machine.KeyExists("\\Software\\Firm"));  // another root, another file
  Machine.OpenKey("Software", true);
  EXPECT_TRUE(QFile::exists(RootFile("HKEY_LOCAL_MACHINE")));
}

TEST_F(Registry, TypedValuesAndThePlatformErrors) {
  TRegistry Reg;
  ASSERT_TRUE(Reg.OpenKey("Software\\Test", true));
  Reg.WriteString("Name", u"Склад №1"_s);
  Reg.WriteInteger("Count", -5);
  Reg.WriteBool("Flag", true);
  Reg.WriteFloat("Rate", 2.75);
  Reg.WriteDateTime("When", TDateTime(45000.5));
  Reg.WriteCurrency("Money", Currency(12.3456));
  const char Raw[] = {1, 2, 3};
  Reg.WriteBinaryData("Blob", Raw, 3);

  EXPECT_EQ(Reg.ReadString("Name"), u"Склад №1"_s);
  EXPECT_EQ(Reg.ReadInteger("Count"), -5);
  EXPECT_TRUE(Reg.ReadBool("Flag"));
  EXPECT_EQ(Reg.ReadFloat("Rate"), 2.75);
  EXPECT_EQ(Reg.ReadDateTime("When").Val, 45000.5);
  EXPECT_EQ(Reg.ReadCurrency("Money"), Currency(12.3456));
  char Buf[8] = {};
  EXPECT_EQ(Reg.ReadBinaryData("Blob", Buf, sizeof Buf), 3);
  EXPECT_EQ(QByteArray(Buf, 3), QByteArray(Raw, 3));

  // Sizes are those of the Windows registry types. "Name" has 8 characters plus a terminating
  // null, 9 UTF-16 units of 2 bytes, hence 18. A float is 8 raw bytes and reports rdBinary, as
  // there is no float type. A missing value gives rdUnknown and -1.
  struct TypeCase {
    const char* Name;
    TRegDataType Type;
    Integer Size;
  } Types[] = {{"Name", rdString, 18}, {"Count", rdInteger, 4}, {"Rate", rdBinary, 8}, {"None", rdUnknown, -1}};
  for (const auto& C : Types) {
    EXPECT_EQ(Reg.GetDataType(C.Name), C.Type) << C.Name;
    EXPECT_EQ(Reg.GetDataSize(C.Name), C.Size) << C.Name;
  }

  EXPECT_EQ(Reg.ReadString("None"), "");  // a missing string is empty
  EXPECT_EQ(Reg.ReadBinaryData("None", Buf, 8), 0);
  // Unlike ReadString and ReadBinaryData, the numeric readers throw on a missing value. A value of
  // another type gives a different message, and so does a binary value larger than the buffer: 3
  // bytes do not fit in 2.
  EXPECT_EQ(Message([&] { Reg.ReadInteger("None"); }), "Failed to get data for 'None'");
  EXPECT_EQ(Message([&] { Reg.ReadFloat("None"); }), "Failed to get data for 'None'");
  EXPECT_EQ(Message([&] { Reg.ReadInteger("Name"); }), "Invalid data type for 'Name'");
  EXPECT_EQ(Message([&] { Reg.ReadString("Count"); }), "Invalid data type for 'Count'");
  EXPECT_EQ(Message([&] { Reg.ReadFloat("Count"); }), "Invalid data type for 'Count'");
  EXPECT_EQ(Message([&] { Reg.ReadBinaryData("Blob", Buf, 2); }), "Invalid data type for 'Blob'");

  EXPECT_TRUE(Reg.DeleteValue("Count"));
  EXPECT_FALSE(Reg.ValueExists("count"));
  EXPECT_FALSE(Reg.DeleteValue("Count"));

  TRegistry ReadOnly;
  ASSERT_TRUE(ReadOnly.OpenKeyReadOnly("Software\\Test"));
  EXPECT_EQ(ReadOnly.ReadString("Name"), u"Склад №1"_s);
  EXPECT_EQ(Message([&] { ReadOnly.WriteString("Name", "x"); }), "Failed to set data for 'Name'");
  // No key was ever opened here, and a write fails with the same message as one through a
  // read-only key.
  TRegistry Closed;
  EXPECT_EQ(Message([&] { Closed.WriteInteger("X", 1); }), "Failed to set data for 'X'");
}

TEST_F(Registry, AwkwardNamesAndValuesSurviveTheFile) {
  // The names hold characters that mean something in an INI line ('=', ';', '['), outer blanks, a
  // percent sequence and the empty default name. With 8 names and 6 texts the index wraps: "%41"
  // gets the text of index 6 % 6 = 0, the one with a line break.
  const QStringList ValueNames = {"", "a=b", ";semi", "[br", " padded ", "@", "%41", u"Имя"_s};
  const QStringList Texts = {"line1\r\nline2", "trailing  ", "back\\slash\\n", QString(), "\ttab", "sz:looks typed"};
  {
    TRegistry Reg;
    ASSERT_TRUE(Reg.OpenKey("Software\\Odd", true));
    for (int I = 0; I < ValueNames.size(); ++I) Reg.WriteString(ValueNames[I], Texts[I % Texts.size()]);
  }
  // A fresh process sees only the file: copy it under another configuration folder.
  QTemporaryDir Other;
  QDir().mkpath(Other.path() + "/kez-erp/registry");
  ASSERT_TRUE(QFile::copy(RootFile(), Other.path() + "/kez-erp/registry/HKEY_CURRENT_USER.ini"));
  // Switch the variable before creating the next TRegistry, so that it reads the copied file and
  // cannot answer from anything kept for the first folder.
  qputenv("XDG_CONFIG_HOME", Other.path().toUtf8());

  TRegistry Reg;
  ASSERT_TRUE(Reg.OpenKey("Software\\Odd", false));
  TStringList Names;
  Reg.GetValueNames(&Names);
  // Value names keep the order in which they were written, unlike subkey names, which are sorted.
  EXPECT_EQ(Names.ToStringArray(), ValueNames);
  for (int I = 0; I < ValueNames.size(); ++I)
    EXPECT_EQ(Reg.ReadString(ValueNames[I]), Texts[I % Texts.size()]) << ValueNames[I].toStdString();
}

TEST_F(Registry, ChangesByAnotherWriterOfTheFileAreSeen) {
  TRegistry Reg;
  ASSERT_TRUE(Reg.OpenKey("Software\\Shared", true));
  Reg.WriteString("A", "1");
  // Someone edits the file by hand; a typeless line reads as text.
  TIniFile Hand(RootFile());
  // The section name in the file is the whole key path, backslashes included. Reg stays open
  // throughout and must notice the edit without being reopened, while its own value "A" has to
  // outlive the rewrite.
  Hand.WriteString("Software\\Shared", "B", "typed by hand");
  EXPECT_EQ(Reg.ReadString("B"), "typed by hand");
  EXPECT_EQ(Reg.ReadString("A"), "1");
}

TEST_F(Registry, RegIniFileKeepsSectionsAsSubkeys) {
  {
    TRegIniFile Ini("Software\\Firm\\Layouts");
    Ini.WriteString("TForm1DBGridEh1", "DBGridEh1.QTY", "0,64,0,1,0,7,0,0,0");
    Ini.WriteString("TForm1DBGridEh1", "", "18,1");  // the key's default value
    Ini.WriteInteger("TForm1DBGridEh1", "Stored", 12);
    Ini.WriteBool("Other", "On", true);
    EXPECT_EQ(Ini.CurrentPath(), "Software\\Firm\\Layouts");  // sections do not move the open key
  }
  TRegistry Reg;
  ASSERT_TRUE(Reg.OpenKey("Software\\Firm\\Layouts\\TForm1DBGridEh1", false));
  EXPECT_EQ(Reg.ReadString(""), "18,1");
  EXPECT_EQ(Reg.GetDataType("Stored"), rdString);  // integers are text in this wrapper
  // Written through TRegistry, this becomes a true integer value beside the textual "Stored", so
  // the reads below cover both stored forms.
  Reg.WriteInteger("Dword", 7);

  TRegIniFile Ini("Software\\Firm\\Layouts");
  EXPECT_EQ(Ini.ReadInteger("TForm1DBGridEh1", "Stored", 0), 12);
  EXPECT_EQ(Ini.ReadInteger("TForm1DBGridEh1", "Dword", 0), 7);  // a real integer reads too
  EXPECT_EQ(Ini.ReadString("TForm1DBGridEh1", "Missing", "dflt"), "dflt");
  EXPECT_EQ(Ini.ReadString("NoSuchSection", "X", "dflt"), "dflt");
  EXPECT_FALSE(Ini.KeyExists("NoSuchSection"));  // reading does not create
  TStringList L;
  Ini.ReadSections(&L);
  EXPECT_EQ(L.ToStringArray(), (QStringList{"Other", "TForm1DBGridEh1"}));
  // L still holds the section names from the call above; the exact comparison shows that the list
  // is replaced, not appended to. The default value appears with an empty name, as "=18,1".
  Ini.ReadSectionValues("TForm1DBGridEh1", &L);
  EXPECT_EQ(L.ToStringArray(), (QStringList{"DBGridEh1.QTY=0,64,0,1,0,7,0,0,0", "=18,1", "Stored=12", "Dword=7"}));

  // Erasing the open key's own section clears its values but keeps the other sections.
  Ini.WriteString("", "Top", "1");
  Ini.EraseSection("");
  EXPECT_FALSE(Ini.ValueExists("Top"));
  Ini.EraseSection("Other");
  Ini.ReadSections(&L);
  EXPECT_EQ(L.ToStringArray(), (QStringList{"TForm1DBGridEh1"}));
}

TEST_F(Registry, RegistryIniFileServesTheIniInterfaceWithRealTypes) {
  // Held through the base class on purpose: the calls must reach the registry versions by virtual
  // dispatch, as they do for code that knows only TCustomIniFile.
  std::unique_ptr<TCustomIniFile> Ini(new TRegistryIniFile("Software\\Firm\\Ini"));
  Ini->WriteInteger("S", "Int", 99);
  Ini->WriteFloat("S", "Float", 0.5);
  Ini->WriteString("S", "Text", "42");
  Ini->WriteBool("S", "Bool", true);
  TMemoryStream Blob;
  Blob.WriteBuffer("\x01\x02", 2);
  // Writing left the position at the end, 2; rewinding puts both bytes ahead of it again.
  Blob.SetPosition(0);
  Ini->WriteBinaryStream("S", "Blob", &Blob);

  TRegistry Reg;
  ASSERT_TRUE(Reg.OpenKey("Software\\Firm\\Ini\\S", false));
  EXPECT_EQ(Reg.GetDataType("Int"), rdInteger);
  EXPECT_EQ(Reg.GetDataType("Float"), rdBinary);
  EXPECT_EQ(Reg.GetDataType("Blob"), rdBinary);

  EXPECT_EQ(Ini->ReadInteger("S", "Int", 0), 99);
  // Text that holds a number converts here, whereas TRegistry::ReadInteger throws on a string
  // value.
  EXPECT_EQ(Ini->ReadInteger("S", "Text", 0), 42);
  EXPECT_EQ(Ini->ReadFloat("S", "Float", 0), 0.5);
  EXPECT_TRUE(Ini->ReadBool("S", "Bool", false));
  EXPECT_TRUE(Ini->SectionExists("S"));
  EXPECT_TRUE(Ini->ValueExists("S", "int"));
  TMemoryStream Back;
  EXPECT_EQ(Ini->ReadBinaryStream("S", "Blob", &Back), 2);
  Ini->DeleteKey("S", "Int");
  EXPECT_EQ(Ini->ReadInteger("S", "Int", -1), -1);
}
