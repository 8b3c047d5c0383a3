// The print path's texts in English and Russian.
#include "framework/printers/PrintTexts.h"

#include <QHash>
#include <QLocale>

namespace {
struct TPrintTextPair {
  const char* English;
  const char* Russian;
};

// Qt's Russian print dialogs name the same things so: the user meets one set of words in every print dialog.
constexpr TPrintTextPair Texts[] = {
    // The print dialog.
    {"Print", "Печать"},
    {"Printer", "Принтер"},
    {"Name:", "Название:"},
    {"Print to file", "Печать в файл"},
    {"Print range", "Диапазон печати"},
    {"All", "Все"},
    {"Pages", "Страницы"},
    {"from:", "с:"},
    {"to:", "по:"},
    {"Selection", "Выделенный фрагмент"},
    {"Copies", "Копии"},
    {"Number of copies:", "Количество копий:"},
    {"Collate", "Разобрать по копиям"},
    {"Orientation", "Ориентация"},
    {"Portrait", "Книжная"},
    {"Landscape", "Альбомная"},
    {"OK", "OK"},
    {"Cancel", "Отмена"},
    // What the print dialog refuses (the dialog stays open).
    {"There is no page %1: enter a page number from %2 to %3.", "Страницы %1 нет: введите номер страницы от %2 до %3."},
    {"Enter a page number from %1 to %2.", "Введите номер страницы от %1 до %2."},
    {"The first page of the range (%1) comes after its last page (%2).",
     "Первая страница диапазона (%1) больше последней (%2)."},
    {"The number of copies must be a whole number from 1 to %1.", "Число копий должно быть целым числом от 1 до %1."},
    // The window shown while printing.
    {"Printing progress", "Ход печати"},
    {"Export Progress", "Ход экспорта"},
    {" Completed", " выполнено"},
    // The printer's errors.
    {"There is no default printer currently selected", "Печать невозможна: принтер не выбран"},
    {"There is no default printer currently selected: the print service is not running",
     "Печать невозможна: принтер не выбран, служба печати не запущена"},
    {"Printing in progress", "Идёт печать"},
    {"Printer is not currently printing", "Принтер сейчас не печатает"},
    {"Printer selected is not valid", "Выбранный принтер недоступен"},
    {"Cannot create file \"%1\"", "Не удаётся создать файл \"%1\""},
};

const QHash<QString, QString>& RussianTexts() {
  static const QHash<QString, QString> Table = [] {
    QHash<QString, QString> T;
    for (const TPrintTextPair& P : Texts) T.insert(QString::fromUtf8(P.English), QString::fromUtf8(P.Russian));
    return T;
  }();
  return Table;
}
}  // namespace

bool PrintTextsInRussian() { return QLocale().language() == QLocale::Russian; }

String PrintText(const char* English) {
  const String Key = QString::fromUtf8(English);
  if (!PrintTextsInRussian()) return Key;
  return RussianTexts().value(Key, Key);
}
