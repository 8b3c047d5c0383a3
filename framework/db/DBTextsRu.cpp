// The database layer's messages that reach a user, in Russian (framework/rtl/ResStrings.h).
#include "framework/rtl/ResStrings.h"

namespace {
// Pairs the English text of each listed database message with its Russian text and hands the table
// to RegisterResStrings under the language code "ru". The call sits in a lambda that runs once,
// while the program's globals are initialised, so no other code has to start it. The constant
// exists to give that lambda a place to run. It has internal linkage, so a linker taking objects
// from a static library may leave this one out unless it is forced in. The order against globals
// of other source files is not fixed, so their initialisers cannot count on these texts.
const bool DBTextsRu = [] {
  // In a pair the left text is the English format string and the right one its translation. Both
  // sides carry the same placeholders in the same order, and a new pair has to keep to that,
  // because %g, %d and %s stand for arguments of different types. In the range messages the value
  // comes first, then the field name, then the lower and upper bound, so a translation may be
  // reworded but must not move the field name ahead of the value. With a field called Price,
  // "Field '%s' not found" reads "Поле «Price» не найдено".
  RegisterResStrings(
      "ru",
      {
          // A message of a named data set or field: "<Name>: <Message>".
          {u"%s: %s", u"%s: %s"},
          {u"Invalid field size", u"Неверный размер поля"},
          {u"Field '%s' is of an unknown type", u"Поле «%s» неизвестного типа"},
          {u"Field name missing", u"Не задано имя поля"},
          {u"Duplicate field name '%s'", u"Повторное имя поля «%s»"},
          {u"Field '%s' not found", u"Поле «%s» не найдено"},
          {u"Cannot access field '%s' as type %s", u"Поле «%s» нельзя прочитать как %s"},
          {u"Invalid value for field '%s'", u"Неверное значение поля «%s»"},
          {u"%g is not a valid value for field '%s'. The allowed range is %g to %g",
           u"%g — недопустимое значение поля «%s». Допустимы значения от %g до %g"},
          {u"%d is not a valid value for field '%s'. The allowed range is %d to %d",
           u"%d — недопустимое значение поля «%s». Допустимы значения от %d до %d"},
          {u"%s is not a valid value for field '%s'. The allowed range is %s to %s",
           u"%s — недопустимое значение поля «%s». Допустимы значения от %s до %s"},
          {u"'%s' is not a valid integer value for field '%s'", u"«%s» не является целым числом (поле «%s»)"},
          {u"'%s' is not a valid boolean value for field '%s'", u"«%s» не является логическим значением (поле «%s»)"},
          {u"'%s' is not a valid floating point value for field '%s'", u"«%s» не является числом (поле «%s»)"},
          {u"'%s' is not a valid date and time", u"«%s» не является датой и временем"},
          {u"Type mismatch for field '%s', expecting: %s actual: %s",
           u"Несовпадение типа поля «%s»: ожидается %s, получено %s"},
          {u"Value of field '%s' is out of range", u"Значение поля «%s» вне допустимого диапазона"},
          {u"Field '%s' must have a value", u"Поле «%s» должно быть заполнено"},
          {u"Field '%s' has no dataset", u"Поле «%s» не принадлежит набору данных"},
          {u"Field '%s' cannot be modified", u"Поле «%s» нельзя изменить"},
          {u"Field index out of range", u"Индекс поля вне диапазона"},
          {u"Index '%s' not found", u"Индекс «%s» не найден"},
          {u"Lookup information for field '%s' is incomplete", u"Неполные сведения для подстановки поля «%s»"},
          {u"Cannot perform this operation on an open dataset",
           u"Эту операцию нельзя выполнить над открытым набором данных"},
          {u"Dataset not in edit or insert mode", u"Набор данных не находится в режиме изменения или вставки"},
          {u"Cannot perform this operation on a closed dataset",
           u"Эту операцию нельзя выполнить над закрытым набором данных"},
          {u"Cannot perform this operation on an empty dataset",
           u"Эту операцию нельзя выполнить над пустым набором данных"},
          {u"Cannot modify a read-only dataset", u"Набор данных доступен только для чтения"},
          {u"Operation not allowed on a unidirectional dataset",
           u"Операция недопустима для однонаправленного набора данных"},
          {u"Record not found", u"Запись не найдена"},
          {u"No data found", u"Данные не найдены"},
          {u"Bookmark not found", u"Закладка не найдена"},
          {u"Parameter '%s' not found", u"Параметр «%s» не найден"},
          {u"Field '%s' does not belong to dataset '%s'", u"Поле «%s» не принадлежит набору данных «%s»"},
          {u"Field '%s' is not a blob field", u"Поле «%s» не является двоичным"},
          {u"Delete record?", u"Удалить запись?"},
          {u"Delete all selected records?", u"Удалить все выделенные записи?"},
          // Filter expressions.
          {u"Incorrectly formed filter expression", u"Неверно составленное условие фильтра"},
          {u"Filter expression incorrectly terminated", u"Условие фильтра неверно завершено"},
          {u"Missing right quote", u"Нет закрывающей кавычки"},
          {u"Invalid filter expression character: '%s'", u"Недопустимый знак в условии фильтра: «%s»"},
          {u"Field '%s' cannot be used in a filter expression", u"Поле «%s» нельзя использовать в условии фильтра"},
          {u"Expression expected but %s found", u"Ожидалось выражение, найдено %s"},
          {u"'(' expected but %s found", u"Ожидалась «(», найдено %s"},
          {u"')' expected but %s found", u"Ожидалась «)», найдено %s"},
      });
  // The value only completes the initialisation of the constant. It is reached after the whole
  // table has been handed over; an exception before this point would end the program through
  // std::terminate, as no caller can catch it.
  return true;
}();
}  // namespace
