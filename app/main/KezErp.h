// The program unit: the entry routine, the list of the program's windows and the per-user style file. What every
// window shares (the command line, the error display) is in app/shared/, included here for the program's callers.
#pragma once

#include <functional>
#include <vector>

#include "app/shared/Program.h"
#include "app/shared/ServerErrors.h"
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

// The per-user style file "t_style.txt" in the user's configuration folder of the program.
String StyleFileName();
// The style that the style file names; a missing or unreadable file, or one without a first line, gets the
// line "Windows" (and that style).
String ReadStyleFile();
// Rewrites the style file with the one line Style.
void SaveStyleFile(const String& Style);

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
