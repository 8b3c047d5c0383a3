// The program unit: the entry routine, the command line, the per-user style file and what every
// application window does when it is created.
#pragma once

#include <QStringList>

#include "framework/controls/Forms.h"

// Starts the program: the application object, the visual style of the style file, the long-lived windows
// in their order, then the message loop until the session ends. Arguments are the command line without the
// program's name (server, database). Always returns 0.
int WinMain(const QStringList& Arguments);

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
