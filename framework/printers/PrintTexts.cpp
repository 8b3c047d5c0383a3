// The print path's texts in English and Russian (framework/rtl/ResStrings.h).
#include "framework/printers/PrintTexts.h"

#include "framework/rtl/ResStrings.h"

namespace {
// Qt's Russian print dialogs name the same things so: the user meets one set of words in every print dialog.
const int PrintTextsRu = RegisterResStrings(
    "ru", {
              // The print dialog.
              {u"Print", u"Печать"},
              {u"Printer", u"Принтер"},
              {u"Name:", u"Название:"},
              {u"Print to file", u"Печать в файл"},
              {u"Print range", u"Диапазон печати"},
              {u"All", u"Все"},
              {u"Pages", u"Страницы"},
              {u"from:", u"с:"},
              {u"to:", u"по:"},
              {u"Selection", u"Выделенный фрагмент"},
              {u"Copies", u"Копии"},
              {u"Number of copies:", u"Количество копий:"},
              {u"Collate", u"Разобрать по копиям"},
              {u"Orientation", u"Ориентация"},
              {u"Portrait", u"Книжная"},
              {u"Landscape", u"Альбомная"},
              {u"OK", u"OK"},
              {u"Cancel", u"Отмена"},
              // What the print dialog refuses (the dialog stays open).
              {u"There is no page %1: enter a page number from %2 to %3.",
               u"Страницы %1 нет: введите номер страницы от %2 до %3."},
              {u"Enter a page number from %1 to %2.", u"Введите номер страницы от %1 до %2."},
              {u"The first page of the range (%1) comes after its last page (%2).",
               u"Первая страница диапазона (%1) больше последней (%2)."},
              {u"The number of copies must be a whole number from 1 to %1.",
               u"Число копий должно быть целым числом от 1 до %1."},
              // The window shown while printing.
              {u"Printing progress", u"Ход печати"},
              {u"Export Progress", u"Ход экспорта"},
              {u" Completed", u" выполнено"},
              // The printer's errors.
              {u"There is no default printer currently selected", u"Печать невозможна: принтер не выбран"},
              {u"There is no default printer currently selected: the print service is not running",
               u"Печать невозможна: принтер не выбран, служба печати не запущена"},
              {u"Printing in progress", u"Идёт печать"},
              {u"Printer is not currently printing", u"Принтер сейчас не печатает"},
              {u"Printer selected is not valid", u"Выбранный принтер недоступен"},
              {u"Cannot create file \"%1\"", u"Не удаётся создать файл \"%1\""},
          });
}  // namespace

bool PrintTextsInRussian() { return ResStringLanguage() == u"ru"; }

String PrintText(const char* English) { return LoadResString(QString::fromUtf8(English)); }
