/*
 * Registers the layout TForm20 and publishes its query w_Report.
 */
#include "app/reports/WorkersDetailReport.h"

TForm20* Form20 = nullptr;

IMPLEMENT_CLASS(TForm20, TReportLayoutForm)
PUBLISHED_BEGIN(TForm20)
  PUBLISH_COMPONENT(w_Report);
PUBLISHED_END
