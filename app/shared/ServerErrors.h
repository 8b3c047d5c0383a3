// How the program tells the user of an error: the server's refusals and lost links in Russian, naming the box
// where a rule of the schema refused a value.
#pragma once

#include "framework/controls/Forms.h"

// How the program shows an error: refusals of the database server in Russian under the program's name, with
// the server's own text in the details; every other error as the framework shows it. WinMain installs it as
// the application's exception display, and the window shown while a statement waits for the server's reply as the
// database layer's wait hook. After an action given up while waiting, the lists are read again.
void ShowAppException(TObject* Sender, Exception* E);
void InstallAppExceptionDisplay();
// The Russian text for a failure of the database server (by its SQLSTATE); empty for anything else.
String ServerErrorText(const Exception& E);
// What the schema's checks refuse, naming the box: said by the dialogs before sending and by ServerErrorText when
// the server refuses the same value.
namespace BoxText {
inline constexpr char16_t QuantityAboveZero[] = u"«Количество» должно быть больше 0.";
inline constexpr char16_t DefectsWithinQuantity[] = u"«Брак» не может быть больше, чем «Кол-во».";
// A shift record of 0 hours is a worker's second record of a day whose hours the first one holds.
inline constexpr char16_t HoursInShift[] = u"«Время»: часов в смене должно быть от 0 до 24.";
}  // namespace BoxText
// The error says that the server cannot be reached or dropped the session.
bool IsLostConnection(const Exception& E);
// Why the start-up connection (before the login, with the start-up account User) could not be opened, said in
// Russian for the person at the workstation: the server unreachable, the account refused, no such database, the
// server's connections or the account's own all taken, or no answer in time. The driver's own text goes into the
// message box's details.
String StartupConnectionFailureText(const Exception& E, const String& Server, const String& Database,
                                    const String& User);
