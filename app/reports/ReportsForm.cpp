/*
 * Five buttons differ only in the layout and the title they give to RunReport, which reads the
 * period, readies the layout's query and previews it. Button6 applies the same period and kind
 * filter to its own query XLS_Rep and writes the rows cell by cell into a workbook, showing
 * progress in its caption. Both paths pass ReadPeriod first, so no query is changed until both
 * dates are whole and in order.
 */
#include "app/reports/ReportsForm.h"

#include "app/shared/ExcelWorkbook.h"
#include "app/shared/RefDataForms.h"
#include "app/reports/WorkersReport.h"
#include "app/reports/ProductsReport.h"
#include "app/reports/WorkersDetailReport.h"
#include "app/reports/ProductsDetailReport.h"
#include "app/reports/RequestsDetailReport.h"
#include "framework/rtl/ScopeGuard.h"

TForm18* Form18 = nullptr;

IMPLEMENT_CLASS(TForm18, TForm)
PUBLISHED_BEGIN(TForm18)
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
  PUBLISH_COMPONENT(Button5);
  PUBLISH_COMPONENT(Button6);
  PUBLISH_COMPONENT(Button7);
  PUBLISH_COMPONENT(XLS_Rep);
  PUBLISH_METHOD(FormCreate);
  PUBLISH_METHOD(Button1Click);
  PUBLISH_METHOD(Button2Click);
  PUBLISH_METHOD(Button3Click);
  PUBLISH_METHOD(Button4Click);
  PUBLISH_METHOD(Button5Click);
  PUBLISH_METHOD(Button6Click);
  PUBLISH_METHOD(Button7Click);
PUBLISHED_END

namespace {
// The period's two boxes read as typed; a start after the end would select nothing, and an empty report would
// not say why: it is refused naming both dates.
bool ReadPeriod(TDBDateTimeEditEh* FromEdit, TDBDateTimeEditEh* ToEdit, TDateTime& From, TDateTime& To) {
  // PeriodOf has already told the user what is missing, so no second message is given here.
  if (!Reports::PeriodOf(FromEdit, ToEdit, From, To)) return false;
  if (From.Val <= To.Val) return true;
  RefData::RefuseBox(FromEdit,
                     QStringLiteral("Начало периода (%1) позже его конца (%2).").arg(DateToStr(From), DateToStr(To)));
  return false;
}
}  // namespace

void TForm18::FormCreate(TObject*) {
  PrepareAppWindow(this);
  RefData::KeepTypedDates({DTPicker1, DTPicker2});
}

void TForm18::RunReport(TReportLayoutForm* Layout, const String& Title) {
  TADOQuery* q = Layout->ReportQuery();
  TDateTime from, to;
  if (!ReadPeriod(DTPicker1, DTPicker2, from, to)) return;
  Reports::SelectFor(q, from, to, RadioGroup1->ItemIndex());
  // Title must end in "с ", because the two dates joined by " по " complete its phrase.
  Reports::PreviewLayout(Layout, Title + DateToStr(from) + QStringLiteral(" по ") + DateToStr(to));
}

void TForm18::Button4Click(TObject*) { RunReport(Form16, QStringLiteral("   Отчет по рабочим за период с ")); }
void TForm18::Button2Click(TObject*) { RunReport(Form17, QStringLiteral("   Отчет по продукции за период с ")); }
void TForm18::Button1Click(TObject*) {
  RunReport(Form20, QStringLiteral("   Детальный отчет по рабочим за период с "));
}
void TForm18::Button3Click(TObject*) {
  RunReport(Form21, QStringLiteral("   Детальный отчет по продукции за период с "));
}
void TForm18::Button7Click(TObject*) {
  RunReport(Form25, QStringLiteral("   Детальный отчет по заявкам за период с "));
}

void TForm18::Button5Click(TObject*) { Close(); }

void TForm18::Button6Click(TObject*) {
  TDateTime from, to;
  if (!ReadPeriod(DTPicker1, DTPicker2, from, to)) return;
  Reports::SelectFor(XLS_Rep, from, to, RadioGroup1->ItemIndex());
  XLS_Rep->Open();
  // Placed right after Open, so the query is closed on the early return below and on an exception
  // during the writing, as well as at the normal end.
  auto closeQuery = ScopeGuard([this] { XLS_Rep->Close(); });
  // A result of -1 means that no workbook is available: the export stops before any cell is
  // written, with the cursor set back to the default.
  if (ExcelOpen(String()) == -1) {
    Screen->SetCursor(crDefault);
    return;
  }
  // Holds the total and the closing bracket, so each caption only puts a number in front: for 40
  // records the first one reads "Excel (0 из 40)".
  const String suffix = QStringLiteral(" из %1)").arg(XLS_Rep->RecordCount());
  Button6->SetCaption(QStringLiteral("Excel (0") + suffix);
  const String header[] = {QStringLiteral("Наименование"), QStringLiteral("Операция"), QStringLiteral("Вид продукции"),
                           QStringLiteral("Коробки"), QStringLiteral("Кол-во")};
  // The array counts from 0 and the sheet from 1, so header[0] goes to column 1 and header[4] to
  // column 5. The column is passed before the row.
  for (int c = 0; c < 5; ++c) ExcelWriteCell(1, c + 1, 1, header[c]);
  // Looks the field up on the query at each call, so the value read belongs to the record the loop
  // stands on.
  const auto field = [this](const char* Name) { return XLS_Rep->FieldByName(QString::fromLatin1(Name)); };
  // Row 1 holds the headings, so the first record goes to row 2.
  int row = 2;
  for (XLS_Rep->First(); !XLS_Rep->Eof(); XLS_Rep->Next()) {
    // The colour is joined to the operation's text: 1 adds "(грунт)", 7 adds "(цвет: 7)", and 0 or
    // less adds nothing.
    const int color = field("color")->AsInteger();
    String operation = field("vid")->AsString();
    if (color == 1)
      operation += QStringLiteral(" (грунт)");
    else if (color > 1)
      operation += QStringLiteral(" (цвет: %1)").arg(color);
    ExcelWriteCell(1, 1, row, field("nom")->AsString());
    ExcelWriteCell(1, 2, row, operation);
    // Only 0 is tested, so every other value of naimen is written as "Заготовки".
    ExcelWriteCell(
        1, 3, row,
        field("naimen")->AsInteger() == 0 ? QStringLiteral("Готовая продукция") : QStringLiteral("Заготовки"));
    // Cells take text, so both amounts are converted first: mass may keep a fraction, while kolvo
    // is written as a whole number.
    ExcelWriteCell(1, 4, row, FloatToStr(field("mass")->AsFloat()));
    ExcelWriteCell(1, 5, row, QString::number(field("kolvo")->AsInteger()));
    Button6->SetCaption(QStringLiteral("Excel (%1").arg(row) + suffix);
    ++row;
  }
  // Called after the loop, when the rows are already in the workbook.
  ExcelSetVisible(true);
}
