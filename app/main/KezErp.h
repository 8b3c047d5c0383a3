// The program unit: the entry routine, the command line, the per-user style file and what every
// application window does when it is created.
#pragma once

#include <functional>
#include <vector>

#include "framework/controls/Forms.h"

// Starts the program: the application object, the visual style of the style file, the main window (which makes
// the data module and the login dialog), then the message loop until the session ends; the other long-lived
// windows are made once a login is accepted (CreateFormsAfterLogin). Arguments are the command line without the
// program's name (server, database). Always returns 0.
int WinMain(const QStringList& Arguments);

// Asks the server for the start-up connection at once, on another thread, so that it is made while the program
// builds its windows; the data module takes it over. Arguments as for WinMain; main calls this first, before
// the application object exists, and WinMain again (a connection already under way is kept).
void ConnectAhead(const QStringList& Arguments);

// The command line as WinMain got it: ParamStr(1) is the first argument; "" past the end.
String ParamStr(Integer Index);
Integer ParamCount();
void SetProgramArguments(const QStringList& Arguments);

// The per-user style file "t_style.txt" in the user's configuration folder of the program.
String StyleFileName();
// The style that the style file names; a missing or unreadable file, or one without a first line, gets the
// line "Windows" (and that style).
String ReadStyleFile();
// Rewrites the style file with the one line Style.
void SaveStyleFile(const String& Style);

// Icon "Icon_1", a single border, no minimise and maximise buttons.
void PrepareAppWindow(TCustomForm* Form);

// The application's long-lived windows, in the order the program creates them: the one list that the
// program and the tests' fixtures both create from. The main window ("Form1") creates the data module and
// the login dialog while it is being created, so they are not in the list.
struct TAppForm {
  String Name;                   // the global's name ("Form30")
  std::function<void()> Create;  // Application->CreateForm into that global
};
const std::vector<TAppForm>& AppForms();
// Creates the windows of AppForms() in order; with Include, only those it accepts.
void CreateAppForms(const std::function<bool(const String& Name)>& Include = {});
// The windows of AppForms() after the main window, in their order, when WinMain left them for the login (nobody
// sees them before it): the login dialog calls this once the user's connection is made, before it sets anything
// in them. First it has the data module read the rest of its layout (TDataModule6::ReadRestOfLayout). Does nothing
// more when they were made already or when the windows were not made by WinMain.
void CreateFormsAfterLogin();
// True while WinMain's windows wait for a login (from the making of the main window until CreateFormsAfterLogin
// or the end of the session).
bool WindowsWaitForLogin();

// The program's name, the caption of its error messages.
extern const String ProgramName;  // "KEZ.ERP"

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
