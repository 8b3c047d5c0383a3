/*
 * Registers the printout class and publishes the query its callers set up.
 */
#include "app/timesheet/TimeSheetReport.h"

TForm15* Form15 = nullptr;

IMPLEMENT_CLASS(TForm15, TReportLayoutForm)
PUBLISHED_BEGIN(TForm15)
  PUBLISH_COMPONENT(H_Tabel);
PUBLISHED_END
