/*
 * Registers the layout TForm21 and publishes its query i_Report.
 */
#include "app/reports/ProductsDetailReport.h"

TForm21* Form21 = nullptr;

IMPLEMENT_CLASS(TForm21, TReportLayoutForm)
PUBLISHED_BEGIN(TForm21)
  PUBLISH_COMPONENT(i_Report);
PUBLISHED_END
