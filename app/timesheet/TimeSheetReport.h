// The time sheet's printout: each worker's hours per day of a month, summed over the shifts, with the
// month's total per worker; landscape.
// A report layout (ReportForms.h): callers set the query's parameters and run it.
#pragma once

#include "app/reports/ReportLayoutForm.h"

class TForm15 : public TReportLayoutForm {
  DECLARE_CLASS(TForm15, TReportLayoutForm)
 public:
  explicit TForm15(TComponent* AOwner) : TReportLayoutForm(AOwner) {}

  TADOQuery* H_Tabel = nullptr;
};

extern TForm15* Form15;
