// The framework's texts in the program's language: English by default, Russian once the program has chosen it at
// its start; messages raised by the framework itself reach the user's message box in that language.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>

#include "framework/controls/Dialogs.h"
#include "framework/controls/Forms.h"
#include "framework/db/DB.h"
#include "framework/rtl/Classes.h"
#include "framework/rtl/ResStrings.h"
#include "framework/rtl/SysUtils.h"
#include "tests/common/ProgramLanguage.h"
#include "tests/common/TestDataSet.h"
#include "tests/support/TestDriver.h"

namespace {
// The message of what Raise throws.
String RaisedMessage(const std::function<void()>& Raise) {
  try {
    Raise();
  } catch (const Exception& E) {
    return E.Message();
  }
  ADD_FAILURE() << "nothing was raised";
  return String();
}
}  // namespace

TEST(ResStrings, TheLanguageIsChosenFromTheLocaleName) {
  struct TCase {
    const char* Locale;
    const char* Chosen;
  } Cases[] = {{"ru_RU", "ru"}, {"ru-RU", "ru"}, {"ru", "ru"}, {"RU_ru", "ru"},
               {"en_US", ""},   {"", ""},        {"rus", ""},  {"uk_UA", ""}};
  const String Before = ResStringLanguage();
  for (const TCase& C : Cases) {
    SetResStringLanguage(QString::fromLatin1(C.Locale));
    EXPECT_EQ(ResStringLanguage(), QString::fromLatin1(C.Chosen)) << C.Locale;
  }
  SetResStringLanguage(Before);
  EXPECT_TRUE(ResStringClashes().isEmpty()) << ResStringClashes().join(u'\n').toStdString();
}

// The messages as the framework raises them: English stays as raised, Russian takes the raised arguments.
TEST(ResStrings, RaisedMessagesComeInTheProgramsLanguage) {
  QTemporaryDir Dir;
  const String Missing = Dir.filePath(QStringLiteral("нет такого.txt"));
  TTestDataSet DS;
  DS.SetName(QStringLiteral("workers"));
  TStringList List;
  struct TCase {
    const char* Name;
    std::function<void()> Raise;
    String Russian;
  };
  const TCase Cases[] = {
      {"integer", [] { StrToInt(QStringLiteral("12x")); }, QStringLiteral("«12x» не является целым числом")},
      {"float", [] { StrToFloat(QStringLiteral("1,2,3")); }, QStringLiteral("«1,2,3» не является числом")},
      {"date", [] { StrToDate(QStringLiteral("31.02.2024")); }, QStringLiteral("«31.02.2024» не является датой")},
      {"file to open, with the system's reason", [&] { TFileStream F(Missing, fmOpenRead); },
       QStringLiteral("Не удаётся открыть файл «%1». Нет такого файла или папки").arg(Missing)},
      {"file to create", [&] { TFileStream F(Dir.filePath(QStringLiteral("нет/папки.txt")), fmCreate); },
       QStringLiteral("Не удаётся создать файл «%1». Нет такого файла или папки")
           .arg(Dir.filePath(QStringLiteral("нет/папки.txt")))},
      {"list index", [&] { List.Strings(3); }, QStringLiteral("Индекс списка вне границ (3)")},
      {"closed data set of a name", [&] { DS.First(); },
       QStringLiteral("workers: Эту операцию нельзя выполнить над закрытым набором данных")},
      {"field of a data set of a name", [&] { DS.FieldDefs()->Find(QStringLiteral("zp")); },
       QStringLiteral("workers: Поле «zp» не найдено")},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    const String English = RaisedMessage(C.Raise);
    ASSERT_FALSE(English.isEmpty());
    {
      TProgramLanguage Language(false);
      EXPECT_EQ(TranslateMessage(English), English);
    }
    TProgramLanguage Language(true);
    // Raised in Russian, the message is the same: the language is the user's box's, not the program's logic.
    EXPECT_EQ(RaisedMessage(C.Raise), English);
    EXPECT_EQ(TranslateMessage(English), C.Russian) << English.toStdString();
  }
}

TEST(ResStrings, WhatIsNoTextOfTheTableStaysAsItIs) {
  TProgramLanguage Language(true);
  const String Cases[] = {
      QStringLiteral("Сервер базы данных занят: все подключения заняты"),  // the program's own Russian
      QStringLiteral("Something the table does not know"),
      // A file named as a caption of the table keeps its name.
      QStringLiteral("Cannot open file \"Print\". Permission denied"),
  };
  EXPECT_EQ(TranslateMessage(Cases[0]), Cases[0]);
  EXPECT_EQ(TranslateMessage(Cases[1]), Cases[1]);
  EXPECT_EQ(TranslateMessage(Cases[2]), QStringLiteral("Не удаётся открыть файл «Print». Доступ запрещён"));
  // Several lines: each one on its own.
  EXPECT_EQ(TranslateMessage(QStringLiteral("Record not found\nDelete record?")),
            QStringLiteral("Запись не найдена\nУдалить запись?"));
}

// The boxes show the framework's messages and their own captions in the program's language.
TEST(ResStrings, MessageBoxesSpeakTheProgramsLanguage) {
  TTestDriver D;
  D.OnFailure = [](const String& M) { ADD_FAILURE() << M.toStdString(); };
  for (const bool Russian : {false, true}) {
    SCOPED_TRACE(Russian ? "Russian" : "English");
    TProgramLanguage Language(Russian);
    D.ExpectMessageBox(Russian ? QStringLiteral("Удалить запись?") : QStringLiteral("Delete record?"),
                       Russian ? QStringLiteral("Подтверждение") : QStringLiteral("Confirm"), IDYES);
    EXPECT_EQ(MessageDlg(QStringLiteral("Delete record?"), mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0), mrYes);
    const String Raised = RaisedMessage([] { StrToInt(QStringLiteral("abc")); });
    D.ExpectMessageBox(Russian ? QStringLiteral("«abc» не является целым числом.")
                               : QStringLiteral("'abc' is not a valid integer value."),
                       String(), IDOK);
    Application->ShowException(Exception(Raised));
    EXPECT_TRUE(D.AllExpectationsMet());
  }
}
