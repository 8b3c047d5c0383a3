/*
 * Lists the requests held in DataModule6->app_doc and leads from a row to its lines or its header
 * dialog. Opening a row passes the request's id to Form42, both as a field and as a query
 * parameter. Adding and editing share the dialog Form43, whose Tag tells the two apart: 1 for a
 * new request, 0 for an existing one. Deletion first asks the database whether lines of the
 * request are already accepted.
 */
#include "app/requests/RequestsForm.h"

#include "app/warehouse/StockForm.h"
#include "app/requests/RequestLinesForm.h"
#include "app/requests/RequestDialog.h"
#include "app/shared/MainDataModule.h"
#include "framework/rtl/ScopeGuard.h"

TForm41* Form41 = nullptr;

IMPLEMENT_CLASS(TForm41, TForm)
PUBLISHED_BEGIN(TForm41)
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
  PUBLISH_METHOD(DBGridEh1DblClick);
  PUBLISH_METHOD(DBGridEh1Columns6CellButtons0Click);
  PUBLISH_METHOD(Button1Click);
  PUBLISH_METHOD(Button2Click);
  PUBLISH_METHOD(Button3Click);
  PUBLISH_METHOD(Button4Click);
PUBLISHED_END

void TForm41::FormCreate(TObject*) {
  PrepareAppWindow(this);
}

void TForm41::FormShow(TObject*) {
  const bool may = Warehouse::MayChangeRecords();
  // Button4 is left out because it only closes the window and needs no right to change records.
  for (TButton* b : {Button1, Button2, Button3}) b->SetEnabled(may);
}

void TForm41::OpenLines() {
  TDataSet* requests = DataModule6->app_doc;
  if (!RefData::HasRows(requests)) return;
  Form42->AppDocId = RefData::IntField(requests, QStringLiteral("id"));
  // The parameter must be set before app_spec is opened, or the form would show the lines of
  // another request.
  Form42->app_spec->Parameters()->ParamByName(QStringLiteral("id_app_doc"))->SetValue(Form42->AppDocId);
  RefData::ShowModalWith(Form42, {Form42->app_spec});
}

void TForm41::DBGridEh1DblClick(TObject*) { OpenLines(); }

void TForm41::DBGridEh1Columns6CellButtons0Click(TObject*, bool&) { OpenLines(); }

void TForm41::Button1Click(TObject*) {
  TForm43* d = Form43;
  d->SetTag(1);
  RefData::SetEditDate(d->DateTimePicker1, Date());
  RefData::SetEditDate(d->DateTimePicker2, Date());
  d->jur_person->Open();
  d->person->Open();
  // A new request has no company or person yet, so -1 is passed where editing passes the stored
  // ids.
  RefData::SetLookupKey(d->cb_jur_person, -1);
  RefData::SetLookupKey(d->cb_person, -1);
  RefData::ShowModalWith(d, {d->jur_person, d->person});
}

void TForm41::Button2Click(TObject*) {
  TDataSet* requests = DataModule6->app_doc;
  if (!RefData::HasRows(requests)) return;
  TForm43* d = Form43;
  d->SetTag(0);
  d->jur_person->Open();
  d->person->Open();
  // The guard closes both lookups on every way out of the method, an exception included.
  auto closeLookups = ScopeGuard([d] {
    d->person->Close();
    d->jur_person->Close();
  });
  RefData::ShowRowDialog(d, requests, [d, requests] {
    for (auto [picker, field] : {std::pair{d->DateTimePicker1, "d_mnf"}, std::pair{d->DateTimePicker2, "d_out"}}) {
      TField* f = requests->FieldByName(QString::fromLatin1(field));
      // A date missing in the row is shown as today's date, so the picker does not keep the value
      // of an earlier use.
      RefData::SetEditDate(picker, f->IsNull() ? Date() : f->AsDateTime());
    }
    RefData::SetLookupKey(d->cb_jur_person, RefData::IntField(requests, QStringLiteral("id_jp")));
    RefData::SetLookupKey(d->cb_person, RefData::IntField(requests, QStringLiteral("id_person")));
  });
}

void TForm41::Button3Click(TObject*) {
  TDataSet* requests = DataModule6->app_doc;
  if (!RefData::HasRows(requests)) return;
  // Counted afresh for this request: a request with a line in work stays.
  if (RefData::CountOf(cnt_order_in,
                       {{QStringLiteral("id_app_doc"), RefData::IntField(requests, QStringLiteral("id"))}}) > 0) {
    RefData::ShowError(QStringLiteral("У ордера есть принятые строки спецификации!\nУдаление невозможно."));
    return;
  }
  // The request's lines and their reserve rows go with it (the schema cascades), in the one statement.
  RefData::DeleteCurrentRow(requests, QStringLiteral("delete from mnf_app.app_doc where id="),
                            QStringLiteral("Удалить заявку (будут удалены все строки спецификации)?"));
}

void TForm41::Button4Click(TObject*) { Close(); }
