// The spreadsheet stand-in's messages that reach a user, in Russian (framework/rtl/ResStrings.h).
#include "framework/rtl/ResStrings.h"

namespace {
// Registers the texts during static initialization. Each key has to repeat the English text
// character for character, as in "Invalid index: sheet %1", and the translation keeps the %1 where
// the number or name belongs.
const bool OfficeTextsRu = [] {
  RegisterResStrings(
      "ru", {
                {u"No workbook is open", u"Нет открытой книги"},
                {u"Invalid index: sheet %1", u"Неверный номер листа: %1"},
                {u"Invalid index: workbook %1", u"Неверный номер книги: %1"},
                {u"Invalid class string: %1", u"Неверное имя класса: %1"},
                {u"Operation unavailable: %1", u"Операция недоступна: %1"},
                {u"Unknown name: %1", u"Неизвестное имя: %1"},
                {u"Variant does not reference an automation object", u"Значение не ссылается на объект автоматизации"},
            });
  return true;
}();
}  // namespace
