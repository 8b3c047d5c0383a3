// The program as every window sees it: its name, its command line and the stage of its start.
#pragma once

#include "framework/rtl/SysUtils.h"

// The program's name, the caption of its error messages.
extern const String ProgramName;  // "KEZ.ERP"

// The command line as WinMain got it: ParamStr(1) is the first argument; "" past the end.
String ParamStr(Integer Index);
Integer ParamCount();
void SetProgramArguments(const QStringList& Arguments);

// True while the program's windows wait for a login: WinMain makes the main window alone (with the data module
// and the login dialog) and sets it, CreateFormsAfterLogin or the end of the session clears it. A data module made
// meanwhile reads only the start-up part of its layout (TDataModule6::ReadRestOfLayout reads the rest).
bool WindowsWaitForLogin();
void SetWindowsWaitForLogin(bool Waiting);
