/*
 * Registers the layout TForm17 and publishes its query t_Report.
 */
#include "app/reports/ProductsReport.h"

TForm17* Form17 = nullptr;

IMPLEMENT_CLASS(TForm17, TReportLayoutForm)
PUBLISHED_BEGIN(TForm17)
  PUBLISH_COMPONENT(t_Report);
PUBLISHED_END
