/*
 * Takes a period from two date boxes to a printed preview or a grid. PeriodOf reads the dates,
 * SelectFor closes the query and sets its parameters and filter, and PreviewLayout opens it, shows
 * the report and closes it. The selection has to be made before the opening, because the
 * parameters are used when the query runs.
 */
#include "app/reports/ReportLayoutForm.h"

#include "app/shared/RefDataForms.h"
#include "framework/rtl/DateUtils.h"
#include "framework/rtl/ScopeGuard.h"
#include "report/pdf/QRPDFFilt.h"

IMPLEMENT_CLASS(TReportLayoutForm, TForm)
PUBLISHED_BEGIN(TReportLayoutForm)
  PUBLISH_COMPONENT(VadidOro1);
  PUBLISH_COMPONENT(QRLabel1);
PUBLISHED_END

TADOQuery* TReportLayoutForm::ReportQuery() const {
  // The query is reached through the report component, so each layout may name its own query
  // member freely. The result is null when the report has no data set or one that is not a
  // TADOQuery; PreviewLayout needs a real one.
  return VadidOro1 ? dynamic_cast<TADOQuery*>(VadidOro1->DataSet()) : nullptr;
}

namespace Reports {

void ApplyProductKind(TDataSet* Query, Integer ItemIndex) {
  switch (ItemIndex) {
    case 1:
      Query->SetFilter(QStringLiteral("naimen=0"));
      Query->SetFiltered(true);
      break;
    case 2:
      Query->SetFilter(QStringLiteral("naimen=1"));
      Query->SetFiltered(true);
      break;
    default:
      // Any other index, such as -1 when nothing is chosen, also means every row. The filter is
      // switched off explicitly because the query outlives the run and may still carry the
      // previous one.
      Query->SetFiltered(false);
      break;
  }
}

void SetPeriod(TADOQuery* Query, TDateTime From, TDateTime To) {
  TParameters* p = Query->Parameters();
  // DateOf drops the time of day, so a box holding 14:30 still gives midnight of that day.
  p->ParamByName(QStringLiteral("data1"))->SetValue(DateOf(From));
  p->ParamByName(QStringLiteral("data2"))->SetValue(DateOf(To));
}

bool PeriodOf(TDBDateTimeEditEh* FromEdit, TDBDateTimeEditEh* ToEdit, TDateTime& From, TDateTime& To) {
  return RefData::TypedDates({{FromEdit, u"Период с", &From}, {ToEdit, u"Период по", &To}});
}

void SelectFor(TADOQuery* Query, TDateTime From, TDateTime To, Integer ProductKind) {
  Query->Close();
  SetPeriod(Query, From, To);
  ApplyProductKind(Query, ProductKind);
}

void PreviewLayout(TReportLayoutForm* Layout, const String& Title) {
  // The preview's "Save" offers PDF besides the saved-report file (the library keeps a filter once).
  QRExportFilterLibrary()->AddFilter(QRExportFilterClassOf<TQRPDFDocumentFilter>());
  TADOQuery* q = Layout->ReportQuery();
  q->Open();
  auto closeQuery = ScopeGuard([q] { q->Close(); });
  Layout->QRLabel1->SetCaption(Title);
  // An empty selection prints the frame (title, totals, page number) but no detail line of blank fields.
  if (TQRCustomBand* detail = Layout->VadidOro1->Bands()->DetailBand())
    detail->BeforePrint = [q](TQRCustomBand*, bool& Print) { Print = Print && !q->IsEmpty(); };
  // The detail band's handler has to be in place by now, since the bands are laid out during
  // Prepare.
  Layout->VadidOro1->Prepare();
  Layout->VadidOro1->Preview();
}

void DrawProductKindCell(TDBGridEh* Grid, const TRect& Rect, Integer DataCol, TColumnEh* Column, TGridDrawState State) {
  if (!Grid) return;
  Grid->DefaultDrawColumnCell(Rect, DataCol, Column, State);
  TField* kind = Column ? Column->Field() : nullptr;
  if (!kind || kind->FieldName().compare(QStringLiteral("naimen"), Qt::CaseInsensitive) != 0) return;
  TDataSet* ds = kind->DataSet();
  TCanvas* c = Grid->Canvas();
  // Wipes the number that the default drawing has just put there, before the words are written.
  c->FillRect(Rect);
  TField* marka = ds ? ds->FindField(QStringLiteral("MARKA")) : nullptr;
  // Spaces are removed before the test, so a MARKA of blanks counts as no item and the cell stays
  // empty.
  if (!marka || marka->AsString().remove(u' ').isEmpty()) return;
  // A null kind becomes -1 and gets the last wording; read as 0 it would pass for a finished
  // product.
  const Integer v = kind->IsNull() ? -1 : kind->AsInteger();
  const String text = v == 0   ? QStringLiteral("Готовая продукция")
                      : v == 1 ? QStringLiteral("Заготовки")
                               : QStringLiteral("Ошибка");
  c->TextOut(Rect.Left + 2, Rect.Top + 2, text);
}

}  // namespace Reports
