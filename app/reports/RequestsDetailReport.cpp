/*
 * Registers the layout TForm25 and publishes its query i_Report.
 */
#include "app/reports/RequestsDetailReport.h"

TForm25* Form25 = nullptr;

IMPLEMENT_CLASS(TForm25, TReportLayoutForm)
PUBLISHED_BEGIN(TForm25)
  PUBLISH_COMPONENT(i_Report);
PUBLISHED_END
