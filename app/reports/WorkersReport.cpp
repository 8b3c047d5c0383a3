/*
 * Registers the layout TForm16 and publishes its query t_Report.
 */
#include "app/reports/WorkersReport.h"

TForm16* Form16 = nullptr;

IMPLEMENT_CLASS(TForm16, TReportLayoutForm)
PUBLISHED_BEGIN(TForm16)
  PUBLISH_COMPONENT(t_Report);
PUBLISHED_END
