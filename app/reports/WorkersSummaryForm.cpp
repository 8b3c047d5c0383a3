/*
 * Shows the data module's w_Report for a chosen period and product kind. Button1 reads both dates,
 * has SelectFor close and prepare the query, and opens it; the grid's cells are drawn by the
 * helper in Reports.
 */
#include "app/reports/WorkersSummaryForm.h"

#include "app/shared/RefDataForms.h"
#include "app/reports/ReportLayoutForm.h"
#include "app/shared/MainDataModule.h"

TForm12* Form12 = nullptr;

IMPLEMENT_CLASS(TForm12, TForm)
PUBLISHED_BEGIN(TForm12)
  PUBLISH_COMPONENT(RadioGroup1);
  PUBLISH_COMPONENT(GroupBox1);
  PUBLISH_COMPONENT(Label1);
  PUBLISH_COMPONENT(Label2);
  PUBLISH_COMPONENT(DTPicker1);
  PUBLISH_COMPONENT(DTPicker2);
  PUBLISH_COMPONENT(Button1);
  PUBLISH_COMPONENT(Button2);
  PUBLISH_COMPONENT(Button3);
  PUBLISH_COMPONENT(Button4);
  PUBLISH_COMPONENT(DBGrid1);
  PUBLISH_COMPONENT(DataSource1);
  PUBLISH_METHOD(FormCreate);
  PUBLISH_METHOD(Button1Click);
  PUBLISH_METHOD(Button2Click);
  PUBLISH_METHOD(Button3Click);
  PUBLISH_METHOD(Button4Click);
  PUBLISH_METHOD(DBGrid1DrawColumnCell);
PUBLISHED_END

void TForm12::FormCreate(TObject*) { PrepareAppWindow(this); }

void TForm12::Button1Click(TObject*) {
  TADOQuery* q = DataModule6->w_Report;
  TDateTime from, to;
  // PeriodOf fills from and to, so they may be used only after it returns true; on false the
  // previous selection is left alone.
  if (!Reports::PeriodOf(DTPicker1, DTPicker2, from, to)) return;
  Reports::SelectFor(q, from, to, RadioGroup1->ItemIndex());
  // The query stays open after the handler, and the next press closes it through SelectFor before
  // setting a new period.
  q->Open();
}

void TForm12::Button2Click(TObject*) {}
void TForm12::Button3Click(TObject*) {}
void TForm12::Button4Click(TObject*) { Close(); }

void TForm12::DBGrid1DrawColumnCell(TObject* Sender, const TRect& Rect, Integer DataCol, TColumnEh* Column,
                                    TGridDrawState State) {
  // The cast yields null for a sender that is no TDBGridEh, and the helper then draws nothing.
  Reports::DrawProductKindCell(dynamic_cast<TDBGridEh*>(Sender), Rect, DataCol, Column, State);
}
