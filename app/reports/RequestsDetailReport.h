// The detailed report by requests over a period: per production request the items made, their
// operation kinds, defects, quantities and sums.
// A report layout (ReportForms.h): callers set the query's parameters and run it.
#pragma once

#include "app/reports/ReportLayoutForm.h"

class TForm25 : public TReportLayoutForm {
  DECLARE_CLASS(TForm25, TReportLayoutForm)
 public:
  explicit TForm25(TComponent* AOwner) : TReportLayoutForm(AOwner) {}

  TADOQuery* i_Report = nullptr;
};

extern TForm25* Form25;
