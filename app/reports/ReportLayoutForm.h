// What the report layouts and the windows that run them share. A report layout is a window that is never
// shown: it carries the report component VadidOro1 with its bands, the title label QRLabel1 and the query that
// feeds the report. A caller sets the query's parameters, then runs the layout: the query opens, the title
// label gets its caption, the report is prepared and previewed, and the query closes when the preview does.
#pragma once

#include "framework/ado/ADODB.h"
#include "framework/controls/Forms.h"
#include "framework/rtl/SysUtils.h"
#include "grid/dbgrid/DBGridEh.h"
#include "grid/editors/DBCtrlsEhDateTime.h"
#include "report/core/QRLabels.h"
#include "report/core/VadidOro.h"

class TReportLayoutForm : public TForm {
  DECLARE_CLASS(TReportLayoutForm, TForm)
 public:
  explicit TReportLayoutForm(TComponent* AOwner) : TForm(AOwner) {}

  TVadidOro* VadidOro1 = nullptr;
  TQRLabel* QRLabel1 = nullptr;

  // The query the report prints (the report's data set).
  TADOQuery* ReportQuery() const;
};

namespace Reports {

// The product kind filter of the report windows on the query's own rows: 0 every row, 1 finished products
// (naimen=0), 2 semi-finished products (naimen=1).
void ApplyProductKind(TDataSet* Query, Integer ItemIndex);

// The period's parameters: data1 the first day included, data2 the first day after it (date values).
void SetPeriod(TADOQuery* Query, TDateTime From, TDateTime To);

// The period of a report window's two date boxes; false, after "Все поля должны быть заполнены!", when either
// holds no whole date.
bool PeriodOf(TDBDateTimeEditEh* FromEdit, TDBDateTimeEditEh* ToEdit, TDateTime& From, TDateTime& To);

// A selection's query made ready for the period and the product kind: closed, its period set, its kind filter on.
void SelectFor(TADOQuery* Query, TDateTime From, TDateTime To, Integer ProductKind);

// Opens the layout's query (its parameters and filter already set), gives the title label Title, prepares
// and previews the report and closes the query when the preview is closed, also when the run fails.
void PreviewLayout(TReportLayoutForm* Layout, const String& Title);

// The summary grids' cell drawing: after the default drawing the "Вид" column (field naimen) shows the product
// kind in words ("Готовая продукция", "Заготовки", "Ошибка" for any other value) on rows with an item.
void DrawProductKindCell(TDBGridEh* Grid, const TRect& Rect, Integer DataCol, TColumnEh* Column, TGridDrawState State);

}  // namespace Reports
