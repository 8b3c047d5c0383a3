// The detailed report by workers over a period: per worker the items, operation kinds, defects,
// quantities, sums and bonuses, with the worker's sum and bonus together.
// A report layout (ReportForms.h): callers set the query's parameters and run it.
#pragma once

#include "app/reports/ReportLayoutForm.h"

class TForm20 : public TReportLayoutForm {
  DECLARE_CLASS(TForm20, TReportLayoutForm)
 public:
  explicit TForm20(TComponent* AOwner) : TReportLayoutForm(AOwner) {}

  TADOQuery* w_Report = nullptr;
};

extern TForm20* Form20;
