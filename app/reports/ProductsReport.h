// The report by products over a period: per product the good quantity and mass by operation kind, with
// subtotals per product.
// A report layout (ReportForms.h): callers set the query's parameters and run it.
#pragma once

#include "app/reports/ReportLayoutForm.h"

class TForm17 : public TReportLayoutForm {
  DECLARE_CLASS(TForm17, TReportLayoutForm)
 public:
  explicit TForm17(TComponent* AOwner) : TReportLayoutForm(AOwner) {}

  TADOQuery* t_Report = nullptr;
};

extern TForm17* Form17;
