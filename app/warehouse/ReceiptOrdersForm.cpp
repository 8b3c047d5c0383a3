/*
 * Shows the receipt order headers and lets the user sort, add, edit, delete and open them. The
 * handlers work on the current row of the shared query DataModule6->stock_in, which they expect to
 * be open: TForm36::Button1Click opens it before showing this form and closes it afterwards. A
 * double click or the cell button passes the row's id to Form38 for its lines. Adding and editing
 * share the one dialog Form39, told apart by its Tag.
 */
#include "app/warehouse/ReceiptOrdersForm.h"

#include "app/warehouse/StockForm.h"
#include "app/warehouse/ReceiptLinesForm.h"
#include "app/warehouse/ReceiptOrderDialog.h"
#include "app/shared/MainDataModule.h"
#include "framework/rtl/ScopeGuard.h"

TForm37* Form37 = nullptr;

IMPLEMENT_CLASS(TForm37, TForm)
PUBLISHED_BEGIN(TForm37)
  PUBLISH_COMPONENT(DBGridEh1);
  PUBLISH_COMPONENT(Panel1);
  PUBLISH_COMPONENT(Button1);
  PUBLISH_COMPONENT(Button2);
  PUBLISH_COMPONENT(Button3);
  PUBLISH_COMPONENT(Button4);
  PUBLISH_COMPONENT(DataSource1);
  PUBLISH_COMPONENT(cnt_order_in);
  PUBLISH_METHOD(FormCreate);
  PUBLISH_METHOD(FormShow);
  PUBLISH_METHOD(DBGridEh1GetCellParams);
  PUBLISH_METHOD(DBGridEh1TitleClick);
  PUBLISH_METHOD(DBGridEh1DblClick);
  PUBLISH_METHOD(DBGridEh1Columns4CellButtons0Click);
  PUBLISH_METHOD(Button1Click);
  PUBLISH_METHOD(Button2Click);
  PUBLISH_METHOD(Button3Click);
PUBLISHED_END

namespace {
// TColor keeps blue, green and red from the high byte down, so 0x00EEEEFF is red FF, green EE,
// blue EE.
constexpr TColor UnfinishedRowColor = TColor(0x00EEEEFF);
}  // namespace

void TForm37::FormCreate(TObject*) {
  PrepareAppWindow(this);
}

// The right is asked at every showing, because the same form object is shown repeatedly. Without
// it the three buttons are disabled, while a double click or the cell button still reaches
// OpenLines.
void TForm37::FormShow(TObject*) {
  const bool may = Warehouse::MayChangeRecords();
  for (TButton* b : {Button1, Button2, Button3}) b->SetEnabled(may);
}

void TForm37::DBGridEh1GetCellParams(TObject*, TColumnEh*, TFont*, TColor& Background, TGridDrawState) {
  if (RefData::IntField(DataModule6->stock_in, QStringLiteral("cnt_accept")) > 0) Background = UnfinishedRowColor;
}

void TForm37::DBGridEh1TitleClick(TColumnEh* Column) {
  TADOQuery* orders = DataModule6->stock_in;
  // The direction is read back from the sort text, with no state kept beside it. For column 0, the
  // opening "date_in DESC, id ASC" becomes "date_in, id ASC" on the first click and returns on the
  // next; id settles equal dates.
  const bool desc = orders->Sort().contains(QStringLiteral("DESC"));
  switch (Column->Index()) {
    case 0:
      orders->SetSort(desc ? QStringLiteral("date_in, id ASC") : QStringLiteral("date_in DESC, id ASC"));
      break;
    case 1:
      orders->SetSort(desc ? QStringLiteral("id ASC") : QStringLiteral("id DESC"));
      break;
    case 2:
      orders->SetSort(desc ? QStringLiteral("id_accomp_doc  ASC, date_in DESC, id ASC")
                           : QStringLiteral("id_accomp_doc, date_in DESC, id ASC"));
      break;
    case 3:
      orders->SetSort(desc ? QStringLiteral("jp_caption ASC, date_in DESC, id ASC")
                           : QStringLiteral("jp_caption, date_in DESC, id ASC"));
      break;
    case 4:
      orders->SetSort(desc ? QStringLiteral("dep_caption ASC, date_in DESC, id ASC")
                           : QStringLiteral("dep_caption, date_in DESC, id ASC"));
      break;
    default:
      break;
  }
}

void TForm37::OpenLines() {
  TDataSet* orders = DataModule6->stock_in;
  if (!RefData::HasRows(orders)) return;
  Form38->StockInId = RefData::IntField(orders, QStringLiteral("id"));
  // The parameter must hold this order's id before the query goes to ShowModalWith, or the lines
  // would be those of the order opened earlier.
  Form38->spec_in->Parameters()->ParamByName(QStringLiteral("id_stock_in"))->SetValue(Form38->StockInId);
  RefData::ShowModalWith(Form38, {Form38->spec_in});
}

void TForm37::DBGridEh1DblClick(TObject*) { OpenLines(); }

void TForm37::DBGridEh1Columns4CellButtons0Click(TObject*, bool&) { OpenLines(); }

void TForm37::Button1Click(TObject*) {
  TForm39* d = Form39;
  // Tag 1 marks a new order and 0 an existing one. The dialog object is reused, so its fields are
  // also reset here, or they would show the previous order.
  d->SetTag(1);
  d->Edit1->SetText(String());
  d->Edit2->SetText(String());
  RefData::SetEditDate(d->DateTimePicker1, Date());
  d->jur_person->Open();
  d->department->Open();
  RefData::SetLookupKey(d->cb_jur_person, -1);
  RefData::SetLookupKey(d->cb_department, -1);
  RefData::ShowModalWith(d, {d->jur_person, d->department});
}

void TForm37::Button2Click(TObject*) {
  TDataSet* orders = DataModule6->stock_in;
  if (!RefData::HasRows(orders)) return;
  TForm39* d = Form39;
  d->SetTag(0);
  d->jur_person->Open();
  d->department->Open();
  // Closes both lookups on every way out, an exception included, in the reverse of the order they
  // were opened.
  auto closeLookups = ScopeGuard([d] {
    d->department->Close();
    d->jur_person->Close();
  });
  RefData::ShowRowDialog(d, orders, [d, orders] {
    d->Edit1->SetText(RefData::TrimmedField(orders, QStringLiteral("id")));
    d->Edit2->SetText(RefData::TrimmedField(orders, QStringLiteral("id_accomp_doc")));
    RefData::SetEditDate(d->DateTimePicker1, orders->FieldByName(QStringLiteral("date_in"))->AsDateTime());
    RefData::SetLookupKey(d->cb_jur_person, RefData::IntField(orders, QStringLiteral("id_jur_pers")));
    RefData::SetLookupKey(d->cb_department, RefData::IntField(orders, QStringLiteral("id_department")));
  });
}

void TForm37::Button3Click(TObject*) {
  TDataSet* orders = DataModule6->stock_in;
  if (!RefData::HasRows(orders)) return;
  const Integer id = RefData::IntField(orders, QStringLiteral("id"));
  // Counted afresh for this order: an order with accepted lines stays.
  if (RefData::CountOf(cnt_order_in, {{QStringLiteral("id_stock_in"), id}}) > 0) {
    RefData::ShowError(QStringLiteral("У ордера есть принятые строки спецификации!\nУдаление невозможно."));
    return;
  }
  // The order's lines go with it (the schema cascades), in the one statement.
  RefData::DeleteCurrentRow(orders, QStringLiteral("delete from stk_stocks.stock_in where id="),
                            QStringLiteral("Удалить ордер (будут удалены все строки спецификации)?"));
}
