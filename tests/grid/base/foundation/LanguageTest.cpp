/*
 * Checks where the grid's language constants get their texts: from the built-in resource, from the
 * program's own Russian, or from language files on disk. A constants object is registered with a
 * language manager, which lists the languages found in a folder and, when one is made active,
 * reads that file into the object's published properties and notifies its consumers. The folder
 * and the registrations must therefore come before the list is loaded, and the list before a
 * language is set. The shared constants and the shared manager are only read here; tests that load
 * texts use instances of their own.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <map>

#include "framework/controls/Forms.h"
#include "framework/rtl/TypInfo.h"
#include "grid/base/GridLibLangConsts.h"
#include "grid/base/LanguageResManEh.h"
#include "tests/common/ProgramLanguage.h"

namespace {

// The texts the constants class itself publishes (not the component's Name).
TPropList TextProps(TGridLibLanguageConsts* Consts) {
  TPropList Props;
  // GetPropList also returns inherited properties, so the owner class is compared; otherwise the
  // count and the first and last names checked below would depend on the base classes.
  for (PPropInfo P : GetPropList(Consts, TypeKindBit(tkUString)))
    if (P->OwnerClass == TGridLibLanguageConsts::StaticClass()) Props.push_back(P);
  return Props;
}

// Takes a snapshot by property name. The texts are copied, so a map taken before a language change
// can be compared with one taken after it.
std::map<String, String> AllTexts(TGridLibLanguageConsts* Consts) {
  std::map<String, String> Texts;
  for (PPropInfo P : TextProps(Consts)) Texts[P->Name] = GetStrProp(Consts, P);
  return Texts;
}

// A failed ASSERT leaves only this helper, and the calling test runs on without the file. QFile
// closes in its destructor, so the content is written out before the caller goes on.
void WriteFile(const QString& Path, const QByteArray& Content) {
  QFile F(Path);
  ASSERT_TRUE(F.open(QIODevice::WriteOnly));
  F.write(Content);
}

// Counts the change notifications it receives, so that a test can tell one broadcast from none or
// two.
class TConsumer : public TComponent, public ILanguageResourceLoadNotificationConsumer {
 public:
  TConsumer() : TComponent(nullptr) {}
  HResult QueryInterface(const TGUID& IID, void** Obj) override {
    // A null Obj skips the consumer interface and is left to the base class, as is any other
    // interface asked for.
    if (Obj && GetInterfaceOf<ILanguageResourceLoadNotificationConsumer>(this, IID, Obj)) return S_OK;
    return TComponent::QueryInterface(IID, Obj);
  }
  // The -1 stands for "not counted": the fixture owns the consumer as a member, so releasing an
  // interface must not delete it.
  Integer _AddRef() override { return -1; }
  Integer _Release() override { return -1; }
  void ResourceLanguageChanged() override { ++Calls; }
  int Calls = 0;
};

TEST(LanguageConsts, EveryTextComesFromTheBuiltInRussianResource) {
  TGridLibLanguageConsts* Consts = GridLibLanguageConsts();
  const TPropList Props = TextProps(Consts);
  ASSERT_EQ(Props.size(), 256u);
  EXPECT_EQ(Props.front()->Name, QStringLiteral("Language"));
  EXPECT_EQ(Props.back()->Name, QStringLiteral("MemoEditWin_Caption"));

  // The resource holds Russian texts, but for these English ones and the one it does not list.
  const QStringList English = {"Language",
                               "GridSelectionInfo_Sum",
                               "GridSelectionInfo_Cnt",
                               "GridSelectionInfo_Evg",
                               "GridSelectionInfo_Min",
                               "GridSelectionInfo_Max",
                               "CellCountEh",
                               "ElapsedTimeEh",
                               "PlannerEndTimeBeforeStartTimeEh",
                               "OKButtonEh"};
  // One letter of the Cyrillic block U+0400 to U+04FF is enough to count a text as Russian, so a
  // text that mixes in Latin names or format specifiers still passes.
  const QRegularExpression Cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
  for (PPropInfo P : Props) {
    const String Text = GetStrProp(Consts, P);
    if (P->Name == QLatin1String("MemoEditWin_Caption")) {
      EXPECT_TRUE(Text.isEmpty());
    } else if (English.contains(P->Name)) {
      EXPECT_FALSE(Text.isEmpty()) << P->Name.toStdString();
      EXPECT_FALSE(Text.contains(Cyrillic)) << P->Name.toStdString();
    } else {
      EXPECT_TRUE(Text.contains(Cyrillic)) << P->Name.toStdString() << " = " << Text.toStdString();
    }
  }

  EXPECT_EQ(Consts->Language(), QStringLiteral("Russian"));
  EXPECT_EQ(Consts->NoDataEh(), QStringLiteral("Нет данных"));
  EXPECT_EQ(Consts->GridLoadingModeTextEh(), QStringLiteral("Загрузка..."));
  EXPECT_EQ(Format(Consts->PageOfPages(), {1, 3}), QStringLiteral("Страница 1 из 3"));
  EXPECT_EQ(Format(Consts->FindDialogStringNotFoundMessage(), {String("x")}),
            QStringLiteral("Строка \"x\" не найдена."));
  EXPECT_EQ(Consts->FieldNameNotFound(), QStringLiteral("Имя поля '%s' не найдено"));
  EXPECT_EQ(Consts->QuoteIsAbsentEh(), QStringLiteral("Отсутствует кавычка: "));
  EXPECT_EQ(Consts->PrnDBGridEhSetupDialog_Margins(), QStringLiteral(" &Отступы "));
  EXPECT_EQ(Consts->TodayEh(), QStringLiteral("Cегодня"));
  EXPECT_EQ(Consts->TodayEh()[0], QChar(u'C'));  // the Latin letter, as the resource has it
  EXPECT_EQ(Consts->GridSelectionInfo_Evg(), QStringLiteral("Average"));

  // The constants are registered with the manager for the external file "GridLibLangConsts".
  TLanguageResourceManagerEh* M = LanguageResourceManagerEh();
  // The entry is found by the object's address, not by its name, so another constants object
  // registered under the same file name would not satisfy the check.
  bool Registered = false;
  for (Integer I = 0; I < M->ResObjectCount(); ++I)
    if (M->ResObject(I)->RefResObject == Consts)
      Registered = M->ResObject(I)->ExtResourceFileName == QLatin1String("GridLibLangConsts");
  EXPECT_TRUE(Registered);
}

// The program that runs in Russian has the texts the built-in resource gives in English in Russian too (but "OK"
// and the resource's own language name); every other text stays the resource's.
TEST(LanguageConsts, TheProgramsRussianReplacesTheEnglishTexts) {
  // Both blocks create the constants after the TProgramLanguage object and differ only in its
  // flag. The texts are copied out before either object is destroyed.
  std::map<String, String> Builtin, Russian;
  {
    TProgramLanguage English(false);
    TGridLibLanguageConsts Consts(nullptr);
    Builtin = AllTexts(&Consts);
  }
  {
    TProgramLanguage InRussian(true);
    TGridLibLanguageConsts Consts(nullptr);
    Russian = AllTexts(&Consts);
  }
  EXPECT_EQ(Builtin, AllTexts(GridLibLanguageConsts()));
  // Matches two or more Latin letters in a row, or a single one with no Latin neighbour. The
  // second form catches a Latin letter inside a Russian word, such as the C that starts the
  // built-in TodayEh.
  const QRegularExpression LatinWord(QStringLiteral("[A-Za-z]{2,}|(?<![A-Za-z])[A-Za-z](?![A-Za-z%])"));
  const QStringList Kept = {"Language", "OKButtonEh"};
  int Changed = 0;
  for (const auto& [Name, Text] : Russian) {
    // A name absent from Builtin would read as an empty text here and be counted as changed.
    if (Text != Builtin[Name]) ++Changed;
    if (Kept.contains(Name)) {
      EXPECT_EQ(Text, Builtin[Name]) << Name.toStdString();
      continue;
    }
    // Names of keys and formats are no words a user reads.
    String Words = Text;
    // Format specifiers have to go first: in "%s" the s has no Latin neighbour and would be taken
    // for a stray Latin letter.
    Words.remove(QRegularExpression(QStringLiteral("%[-0-9.]*[sdgfn]|\\b(ESC|Esc|Null|AND|OR|VCLDBIF)\\b")));
    EXPECT_FALSE(Words.contains(LatinWord)) << Name.toStdString() << " = " << Text.toStdString();
  }
  // Eight of these are the texts listed as English in the test above, less the two in Kept.
  // TodayEh is another, since its Latin C would fail the pattern if it stayed.
  EXPECT_EQ(Changed, 10);
  EXPECT_EQ(Russian["GridSelectionInfo_Sum"], QStringLiteral("Сумма"));
  EXPECT_EQ(Russian["NoDataEh"], Builtin["NoDataEh"]);
}

class LanguageFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Dir.isValid());
    Manager.SetResourceFolderPath(Dir.path());
    Manager.AddLocalizableObject(&Consts, Consts.ClassName(), "GridLibLangConsts", "ENU");
    Manager.AddChangeNotifyConsumer(&Consumer, "ENU");
  }
  void TearDown() override {
    // Members are destroyed in reverse order, so the consumer and the constants go before the
    // manager. Both are taken off its lists here so that it never holds pointers to destroyed
    // objects.
    Manager.DeleteChangeNotifyConsumer(&Consumer);
    Manager.DeleteLocalizableObject(&Consts);
  }
  QString FilePath(const char* Name) { return Dir.filePath(QString::fromLatin1(Name)); }

  QTemporaryDir Dir;
  TLanguageResourceManagerEh Manager;
  TGridLibLanguageConsts Consts{nullptr};
  TConsumer Consumer;
};

TEST_F(LanguageFiles, OneListedConstantChangesOnlyThatText) {
  WriteFile(FilePath("GridLibLangConsts.ENU.dfm"),
            "object GridLibLanguageConsts: TGridLibLanguageConsts\n  NoDataEh = 'No data'\nend\n");
  // Only one of the three files may be listed: this one has the right base name but an unknown
  // language, and the next has a known language but another base name.
  WriteFile(FilePath("GridLibLangConsts.XYZ.dfm"), "not a language of the system");
  WriteFile(FilePath("Other.DEU.dfm"), "");
  Manager.LoadListOfAvailableLanguages("GridLibLangConsts");
  ASSERT_EQ(Manager.LanguageList()->Count(), 1);
  EXPECT_EQ(Manager.LanguageList()->Strings(0), QStringLiteral("ENU"));
  EXPECT_EQ(Manager.IndexOfLanguage("ENU"), 0);
  EXPECT_EQ(Manager.IndexOfLanguage("enu"), -1);

  const auto Before = AllTexts(&Consts);
  // Membership ignores case; the file is looked up with the suffix as given.
  Manager.SetActiveLanguageAbbr("enu");
  EXPECT_EQ(Manager.ActiveLanguageAbbr(), QStringLiteral("enu"));
  const auto After = AllTexts(&Consts);
  for (const auto& [Name, Text] : Before) {
    if (Name == QLatin1String("NoDataEh"))
      EXPECT_EQ(After.at(Name), QStringLiteral("No data"));
    else
      EXPECT_EQ(After.at(Name), Text) << Name.toStdString();
  }
  EXPECT_EQ(Consumer.Calls, 1);

  // The same language again reloads and broadcasts nothing.
  Manager.SetActiveLanguageAbbr("enu");
  EXPECT_EQ(Consumer.Calls, 1);
}

TEST_F(LanguageFiles, ErrorsInTheSystemsWords) {
  try {
    // No language has been made active yet, which is what this first error depends on.
    Manager.ReadComponentExternalResource(&Consts, "GridLibLangConsts");
    FAIL();
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("ActiveLanguage is not defined"));
  }
  try {
    // The language list was never loaded, so even a real abbreviation such as DEU is refused. The
    // check after it shows that the refusal leaves the active language unset.
    Manager.SetActiveLanguageAbbr("DEU");
    FAIL();
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("Language \"DEU\" is not supported"));
  }
  EXPECT_EQ(Manager.ActiveLanguageAbbr(), String());
  TMemoryStream Garbage;
  Garbage.Write("\x01\x02garbage", 9);
  // Writing leaves the position after the ninth byte; without the rewind the reader would start at
  // the end and not see the bad header.
  Garbage.SetPosition(0);
  try {
    Manager.ReadComponentFromStream(&Consts, &Garbage);
    FAIL();
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("Invalid stream format."));
  }
}

TEST_F(LanguageFiles, UnknownPropertyIsReportedAndStopsTheFile) {
  WriteFile(FilePath("GridLibLangConsts.RUS.dfm"),
            "object GridLibLanguageConsts: TGridLibLanguageConsts\n"
            "  NoDataEh = 'Пусто'\n  NoSuchText = 'x'\n  CancelButtonEh = 'Отменить'\nend\n");
  Manager.LoadListOfAvailableLanguages("GridLibLangConsts");
  String Reported;
  // Application is global and the handler refers to a local variable, so the saved handler has to
  // be back in place before the test ends.
  const TExceptionEvent Saved = Application->OnException;
  Application->OnException = [&Reported](TObject*, Exception* E) { Reported = E->Message(); };
  Manager.SetActiveLanguageAbbr("RUS");
  Application->OnException = Saved;
  EXPECT_FALSE(Reported.isEmpty());
  // The unknown name stands between two known ones: the text before it is applied, while the one
  // after it keeps its built-in value.
  EXPECT_EQ(Consts.NoDataEh(), QStringLiteral("Пусто"));
  EXPECT_EQ(Consts.CancelButtonEh(), QStringLiteral("Отмена"));
}

TEST_F(LanguageFiles, MissingFileKeepsTheTexts) {
  WriteFile(FilePath("GridLibLangConsts.ENU.dfm"), "");
  Manager.LoadListOfAvailableLanguages("GridLibLangConsts");
  // The file goes only after the list was loaded, so ENU still passes the membership check and the
  // loss shows up when the texts are to be read.
  QFile::remove(FilePath("GridLibLangConsts.ENU.dfm"));
  Manager.SetActiveLanguageAbbr("ENU");
  EXPECT_EQ(Consts.NoDataEh(), QStringLiteral("Нет данных"));
  EXPECT_EQ(Consumer.Calls, 1);  // the change is still announced
}

// The low ten bits of a locale id are its primary language: 0x040C and 0x080C both give 0x0C,
// French, and 0x0819 gives 0x19, Russian. With no match the result is ENU, although FRA stands
// first in the list.
TEST(LanguageManager, AutoselectLanguage) {
  TLanguageResourceManagerEh M;
  EXPECT_EQ(M.AutoselectLanguage(0x0407), String());  // empty list
  M.LanguageList()->Add("FRA");
  M.LanguageList()->Add("ENU");
  EXPECT_EQ(M.AutoselectLanguage(0x0407), QStringLiteral("ENU"));  // German is not listed
  EXPECT_EQ(M.AutoselectLanguage(0x040C), QStringLiteral("FRA"));
  EXPECT_EQ(M.AutoselectLanguage(0x080C), QStringLiteral("FRA"));  // Belgian French: the primary language
  M.LanguageList()->Add("RUS");
  // A sub-language the list does not have falls back to its primary language.
  EXPECT_EQ(M.AutoselectLanguage(0x0819), QStringLiteral("RUS"));
  // The program's own locale is Russian; the handler has the last word.
  EXPECT_EQ(M.AutoselectLanguage(), QStringLiteral("RUS"));
  // The handler receives the abbreviation by reference, and what it leaves there is returned in
  // place of RUS.
  M.OnAutoselectLanguage = [](TObject*, String& Abbr) { Abbr = QStringLiteral("ENU"); };
  EXPECT_EQ(M.AutoselectLanguage(), QStringLiteral("ENU"));
  // Autoselecting only returns a suggestion; the active language stays unset until it is assigned.
  EXPECT_EQ(M.ActiveLanguageAbbr(), String());
  EXPECT_EQ(M.GetSuffixForLocale(0x0409), QStringLiteral("ENU"));
  EXPECT_EQ(M.GetSuffixForLocale(0x7777), String());
  EXPECT_EQ(M.GetNativeLanguageName("RUS"), QStringLiteral("русский"));
  EXPECT_EQ(M.GetNativeLanguageName("XYZ"), String());
}

TEST(LanguageManager, EmbeddedPlacementListsNoOtherLanguages) {
  TLanguageResourceManagerEh M;
  M.SetResourcePlacement(lrpEmbeddedEh);
  M.LoadListOfAvailableLanguages("TGridLibLanguageConsts");
  EXPECT_EQ(M.LanguageList()->Count(), 0);
}

}  // namespace
