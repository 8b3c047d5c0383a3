// The report by workers over a period: per worker and product the good quantity and its sum, with
// subtotals per product and per worker.
// A report layout (ReportForms.h): callers set the query's parameters and run it.
#pragma once

#include "app/reports/ReportLayoutForm.h"

class TForm16 : public TReportLayoutForm {
  DECLARE_CLASS(TForm16, TReportLayoutForm)
 public:
  explicit TForm16(TComponent* AOwner) : TReportLayoutForm(AOwner) {}

  TADOQuery* t_Report = nullptr;
};

extern TForm16* Form16;
