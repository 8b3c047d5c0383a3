// The database access layer's messages that reach a user, in Russian (framework/rtl/ResStrings.h).
#include "framework/rtl/ResStrings.h"

namespace {
// The lambda runs once, when this source's static data is initialised, and the constant exists
// only to give that call a place. Nothing here reads its value, so the registration depends on the
// object file being linked in.
const bool ADOTextsRu = [] {
  // A pair has no identifier besides its English text, so a message reworded where it is raised,
  // such as the provider error in ParseAdo, needs the same wording here. Translations keep the
  // placeholders; the two "%s" carry no number, so their order must stay too.
  RegisterResStrings(
      "ru", {
                {u"Row cannot be located for updating. Some values may have been changed since it was last read.",
                 u"Строка для изменения не найдена. Возможно, её значения изменились после последнего чтения."},
                {u"Insufficient key column information for updating or refreshing.",
                 u"Недостаточно ключевых столбцов для изменения или обновления строки."},
                {u"A transaction is already active; transactions do not nest",
                 u"Транзакция уже начата; вложенные транзакции не допускаются"},
                {u"No transaction is active", u"Нет начатой транзакции"},
                {u"Recordset position out of range", u"Позиция в наборе записей вне диапазона"},
                {u"Parameter '%s': %s", u"Параметр «%s»: %s"},
                {u"Integer overflow", u"Целочисленное переполнение"},
                {u"Cannot convert \"%1\" to %2", u"Не удаётся преобразовать «%1» в %2"},
                {u"Provider \"%1\" is not supported; only the ODBC provider (MSDASQL) is",
                 u"Поставщик «%1» не поддерживается; поддерживается только поставщик ODBC (MSDASQL)"},
                {u"The ODBC driver manager could not create its environment",
                 u"Диспетчер драйверов ODBC не смог создать своё окружение"},
                {u"The ODBC driver manager does not offer ODBC 3 behaviour",
                 u"Диспетчер драйверов ODBC не поддерживает ODBC 3"},
            });
  return true;
}();
}  // namespace
