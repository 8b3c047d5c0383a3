// Text search in generated pages, the list of data sets a report may use, and the registration of the report
// classes with layout streaming.
#pragma once

#include "framework/graphics/Metafile.h"
#include "framework/rtl/Classes.h"

class TCustomForm;

// True when a text record of the page contains Text (MatchCase: exactly; otherwise both upper-cased). One
// search runs at a time; a second caller waits, letting messages run.
bool FindTextInMetafile(const String& Text, TMetafile* Metafile, bool MatchCase);
// Name and data-set pairs, in a new list that the caller owns: the data sets owned by Form (descending into
// its windowed controls) and, with IncludeDataModules, those owned by every data module. A null Form adds
// nothing.
TStringList* GetDataSetList(TCustomForm* Form, bool IncludeDataModules);
// Registers TVadidOro, TQRBand, TQRGroup, TQRSubDetail, TQRExpr, TQRShape and TQRChildBand (and the other
// printables) for streaming; called at start-up, safe to call again.
void RegisterReportClasses();
