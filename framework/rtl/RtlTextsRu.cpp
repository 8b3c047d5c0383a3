// The run-time library's messages that reach a user, in Russian (framework/rtl/ResStrings.h).
#include "framework/rtl/ResStrings.h"

namespace {
// The constant is never read; it exists so that its initialiser runs while the program's static
// objects are set up, which puts the table in place without any call from outside. The unnamed
// namespace leaves the unit with no symbol that other code could refer to, so the object file must
// be linked in by name: a linker that finds it in a static library has no reason to pull it in,
// and the messages would then stay English.
const bool RtlTextsRu = [] {
  // The left text of a pair is a lookup key, so it must match the text raised in the code
  // character for character, down to the quotes, the final stop and the two spaces in "System
  // Error.  Code". Whoever rewords a message in the code has to reword its key here. The system's
  // reasons are keys of their own because they arrive as arguments: "Cannot open file "a.txt".
  // Permission denied" matches the first format with %1 = a.txt and %2 = Permission denied, and %2
  // is then looked up too, giving «a.txt» followed by "Доступ запрещён".
  RegisterResStrings(
      "ru",
      {
          // Files and folders.
          {u"Cannot open file \"%1\". %2", u"Не удаётся открыть файл «%1». %2"},
          {u"Cannot create file \"%1\". %2", u"Не удаётся создать файл «%1». %2"},
          {u"Cannot write file \"%1\". %2", u"Не удаётся записать файл «%1». %2"},
          {u"Cannot delete file \"%1\". %2", u"Не удаётся удалить файл «%1». %2"},
          {u"Cannot create directory \"%1\"", u"Не удаётся создать папку «%1»"},
          {u"Cannot delete directory \"%1\"", u"Не удаётся удалить папку «%1»"},
          {u"Cannot create a temporary file in \"%1\". %2", u"Не удаётся создать временный файл в папке «%1». %2"},
          {u"Cannot create a temporary file in \"%1\"", u"Не удаётся создать временный файл в папке «%1»"},
          {u"The specified path was not found: %1", u"Путь не найден: %1"},
          {u"Unable to write to %1", u"Не удаётся записать в %1"},
          // The system's reasons (the words of its file errors).
          {u"No such file or directory", u"Нет такого файла или папки"},
          {u"Permission denied", u"Доступ запрещён"},
          {u"Is a directory", u"Это папка"},
          {u"Not a directory", u"Это не папка"},
          {u"Read-only file system", u"Файловая система доступна только для чтения"},
          {u"No space left on device", u"На диске не осталось места"},
          {u"File exists", u"Файл уже существует"},
          {u"The process cannot access the file because it is being used by another process",
           u"Файл занят другим процессом"},
          // Streams.
          {u"Stream read error", u"Ошибка чтения из потока"},
          {u"Stream write error", u"Ошибка записи в поток"},
          {u"Can't write to a read-only resource stream", u"Запись в ресурс, доступный только для чтения, невозможна"},
          {u"Out of memory while expanding memory stream", u"Недостаточно памяти для расширения потока"},
          {u"Resource %1 not found", u"Ресурс %1 не найден"},
          // Conversions.
          {u"'%1' is not a valid integer value", u"«%1» не является целым числом"},
          {u"'%1' is not a valid floating point value", u"«%1» не является числом"},
          {u"'%1' is not a valid boolean value", u"«%1» не является логическим значением"},
          {u"'%1' is not a valid date", u"«%1» не является датой"},
          {u"'%1' is not a valid time", u"«%1» не является временем"},
          {u"'%1' is not a valid date and time", u"«%1» не является датой и временем"},
          {u"'%1.%2' is not a valid timestamp", u"«%1.%2» не является отметкой времени"},
          {u"'%1' is not a valid BCD value", u"«%1» не является десятичным числом"},
          {u"'%1' is not a valid GUID value", u"«%1» не является идентификатором GUID"},
          {u"Could not convert variant of type (%1) into type (%2)",
           u"Не удаётся преобразовать значение типа (%1) в тип (%2)"},
          {u"Overflow while converting variant of type (%1) into type (%2)",
           u"Переполнение при преобразовании значения типа (%1) в тип (%2)"},
          {u"Format '%1' invalid or incompatible with argument", u"Формат «%1» неверен или не подходит к аргументу"},
          {u"No argument for format '%1'", u"Нет аргумента для формата «%1»"},
          {u"Invalid class typecast", u"Неверное приведение типа"},
          // Lists.
          {u"List index out of bounds (%d)", u"Индекс списка вне границ (%d)"},
          {u"List capacity out of bounds (%d)", u"Ёмкость списка вне границ (%d)"},
          {u"List count out of bounds (%d)", u"Размер списка вне границ (%d)"},
          {u"String list does not allow duplicates", u"Список строк не допускает повторов"},
          {u"Operation not allowed on sorted list", u"Операция недопустима для сортированного списка"},
          {u"Bits index out of range", u"Индекс бита вне диапазона"},
          // Components and layouts.
          {u"A component named %1 already exists", u"Компонент с именем %1 уже существует"},
          {u"'%1' is not a valid component name", u"«%1» не является допустимым именем компонента"},
          {u"Class %1 not found", u"Класс %1 не найден"},
          {u"Unknown property: '%1'", u"Неизвестное свойство: «%1»"},
          {u"Property is read-only", u"Свойство доступно только для чтения"},
          {u"Invalid property value", u"Неверное значение свойства"},
          {u"Unknown exception", u"Неизвестное исключение"},
          {u"System Error.  Code: %1.\r\n%2", u"Системная ошибка. Код: %1.\r\n%2"},
      });
  // The value only gives the constant something to hold. The count from RegisterResStrings is
  // dropped, so a key that another unit has registered with a different text does not show up
  // here; ResStringClashes is the place to look for it.
  return true;
}();
}  // namespace
