// The detailed report by products over a period: per product group the items, operation kinds, defects,
// mass, quantities and sums.
// A report layout (ReportForms.h): callers set the query's parameters and run it.
#pragma once

#include "app/reports/ReportLayoutForm.h"

class TForm21 : public TReportLayoutForm {
  DECLARE_CLASS(TForm21, TReportLayoutForm)
 public:
  explicit TForm21(TComponent* AOwner) : TReportLayoutForm(AOwner) {}

  TADOQuery* i_Report = nullptr;
};

extern TForm21* Form21;
