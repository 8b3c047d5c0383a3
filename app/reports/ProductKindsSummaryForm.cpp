/*
 * Button1 runs the data module's i_Report in a fixed order: the dates are read, the query is
 * closed and given its period and kind filter, and then it is opened. Cell drawing is passed on to
 * the painter in Reports.
 */
#include "app/reports/ProductKindsSummaryForm.h"

#include "app/shared/RefDataForms.h"
#include "app/reports/ReportLayoutForm.h"
#include "app/shared/MainDataModule.h"

TForm13* Form13 = nullptr;

IMPLEMENT_CLASS(TForm13, TForm)
PUBLISHED_BEGIN(TForm13)
  PUBLISH_COMPONENT(RadioGroup1);
  PUBLISH_COMPONENT(GroupBox1);
  PUBLISH_COMPONENT(Label1);
  PUBLISH_COMPONENT(Label2);
  PUBLISH_COMPONENT(DTPicker1);
  PUBLISH_COMPONENT(DTPicker2);
  PUBLISH_COMPONENT(Button1);
  PUBLISH_COMPONENT(Button2);
  PUBLISH_COMPONENT(Button4);
  PUBLISH_COMPONENT(DBGrid1);
  PUBLISH_COMPONENT(DataSource1);
  PUBLISH_METHOD(FormCreate);
  PUBLISH_METHOD(Button1Click);
  PUBLISH_METHOD(Button2Click);
  PUBLISH_METHOD(Button4Click);
  PUBLISH_METHOD(DBGrid1DrawColumnCell);
PUBLISHED_END

void TForm13::FormCreate(TObject*) { PrepareAppWindow(this); }

void TForm13::Button1Click(TObject*) {
  TADOQuery* q = DataModule6->i_Report;
  TDateTime from, to;
  // Leaves before the query is touched, so an earlier selection stays open when a date is
  // incomplete.
  if (!Reports::PeriodOf(DTPicker1, DTPicker2, from, to)) return;
  Reports::SelectFor(q, from, to, RadioGroup1->ItemIndex());
  // SelectFor leaves the query closed, so the new period takes effect with this Open.
  q->Open();
}

void TForm13::Button2Click(TObject*) {}
void TForm13::Button4Click(TObject*) { Close(); }

void TForm13::DBGrid1DrawColumnCell(TObject* Sender, const TRect& Rect, Integer DataCol, TColumnEh* Column,
                                    TGridDrawState State) {
  // A sender of another type becomes null here, and DrawProductKindCell returns at once for a null
  // grid.
  Reports::DrawProductKindCell(dynamic_cast<TDBGridEh*>(Sender), Rect, DataCol, Column, State);
}
