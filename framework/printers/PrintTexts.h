// The texts a user reads on the way to the printer: the print and printer-setup dialogs, the window shown while
// printing, and the printer's errors. The English text is the default and the key of each text; when the program
// runs in Russian (the table the program chooses at its start, framework/rtl/ResStrings.h) the
// same texts come in Russian, in the words of Qt's own print dialogs where those have the text.
#pragma once

#include "framework/rtl/System.h"

// True when the program runs in Russian (its start chose the Russian table).
bool PrintTextsInRussian();
// The text keyed English in the program's language; a key without a Russian text comes back as it is.
String PrintText(const char* English);
