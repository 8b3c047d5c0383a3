// The controls' texts and messages that reach a user, in Russian (framework/rtl/ResStrings.h).
#include "framework/rtl/ResStrings.h"

namespace {
// Registers the Russian wording of the controls' messages under the language code "ru" while the
// program's static objects are initialised; the constant exists only to give that call a place to
// run. The left text of each pair is the key, so it has to stay identical to the English text it
// stands for. The placeholders %1 and %2 must survive in the translation, since values such as a
// class name or a row number replace them.
const bool ControlsTextsRu = [] {
  RegisterResStrings(
      "ru",
      {
          // The message boxes' captions.
          {u"Warning", u"Предупреждение"},
          {u"Error", u"Ошибка"},
          {u"Information", u"Информация"},
          {u"Confirm", u"Подтверждение"},
          {u"Cannot focus a disabled or invisible window", u"Нельзя передать фокус недоступному или скрытому окну"},
          {u"Cannot make a visible window modal", u"Видимое окно нельзя сделать модальным"},
          {u"Cannot change Visible in OnShow or OnHide", u"Видимость нельзя менять при показе или скрытии окна"},
          {u"List index out of bounds (%1)", u"Индекс списка вне границ (%1)"},
          {u"Date exceeds maximum of %1", u"Дата больше наибольшей допустимой (%1)"},
          {u"Date is less than minimum of %1", u"Дата меньше наименьшей допустимой (%1)"},
          {u"Invalid cell: row %1, column %2", u"Неверная ячейка: строка %1, столбец %2"},
          {u"Invalid column: %1", u"Неверный столбец: %1"},
          {u"Menu index out of range", u"Индекс пункта меню вне диапазона"},
          {u"Scroll bar property out of range", u"Свойство полосы прокрутки вне диапазона"},
          {u"Error creating window of %1", u"Ошибка при создании окна %1"},
      });
  return true;
}();
}  // namespace
