/*
 * Shows the lines of one request and lets the user add or delete them. The caller sets AppDocId
 * and the id_app_doc parameter of app_spec before the form is shown; the form itself sets neither.
 * Adding resets the shared dialog Form44 and hands over to it, while deleting is done here. The
 * state field of a line decides both its colour and whether it may be deleted.
 */
#include "app/requests/RequestLinesForm.h"

#include "app/warehouse/StockForm.h"
#include "app/requests/RequestLineDialog.h"
#include "app/shared/MainDataModule.h"

TForm42* Form42 = nullptr;

IMPLEMENT_CLASS(TForm42, TForm)
PUBLISHED_BEGIN(TForm42)
  PUBLISH_COMPONENT(GroupBox1);
  PUBLISH_COMPONENT(Label1);
  PUBLISH_COMPONENT(Label2);
  PUBLISH_COMPONENT(Label3);
  PUBLISH_COMPONENT(Label4);
  PUBLISH_COMPONENT(Label5);
  PUBLISH_COMPONENT(Label6);
  PUBLISH_COMPONENT(DBEditEh1);
  PUBLISH_COMPONENT(DBEditEh2);
  PUBLISH_COMPONENT(DBEditEh3);
  PUBLISH_COMPONENT(DBEditEh4);
  PUBLISH_COMPONENT(DBEditEh5);
  PUBLISH_COMPONENT(DBGridEh1);
  PUBLISH_COMPONENT(Panel1);
  PUBLISH_COMPONENT(Button1);
  PUBLISH_COMPONENT(Button2);
  PUBLISH_COMPONENT(Button3);
  PUBLISH_COMPONENT(Button4);
  PUBLISH_COMPONENT(DataSource1);
  PUBLISH_COMPONENT(DataSource2);
  PUBLISH_COMPONENT(app_spec);
  PUBLISH_FIELD(AppDocId, &TForm42::AppDocId);
  PUBLISH_METHOD(FormCreate);
  PUBLISH_METHOD(FormShow);
  PUBLISH_METHOD(DBGridEh1GetCellParams);
  PUBLISH_METHOD(Button1Click);
  PUBLISH_METHOD(Button3Click);
  PUBLISH_METHOD(Button4Click);
PUBLISHED_END

namespace {
// TColor holds blue, green and red from the high byte down, so 0x00EEEEFF is full red with
// slightly less green and blue: a pale pink.
constexpr TColor UnfinishedRowColor = TColor(0x00EEEEFF);
}

void TForm42::FormCreate(TObject*) {
  PrepareAppWindow(this);
}

void TForm42::FormShow(TObject*) {
  const bool may = Warehouse::MayChangeRecords();
  for (TButton* b : {Button1, Button3}) b->SetEnabled(may);
}

void TForm42::DBGridEh1GetCellParams(TObject*, TColumnEh*, TFont*, TColor& Background, TGridDrawState) {
  // The row test comes first, so state is read only when there is a current row.
  if (RefData::HasRows(app_spec) && RefData::IntField(app_spec, QStringLiteral("state")) == 0)
    Background = UnfinishedRowColor;
}

void TForm42::Button1Click(TObject*) {
  TForm44* d = Form44;
  d->Edit2->SetText(String());
  d->Edit3->SetValue(Null());
  // The dialog object is reused, so the product left from the previous use has to be cleared here.
  d->ItemId = 0;
  d->HasPaint = 0;
  d->ral->Open();
  RefData::SetLookupKey(d->LCB_ral, 0);
  d->GroupBox1->SetCaption(QStringLiteral("Заявка в производство № ") + IntToStr(AppDocId));
  d->Label2->SetCaption(String());
  d->SetTag(1);
  RefData::ShowModalWith(d, {d->ral, DataModule6->msm});
}

void TForm42::Button3Click(TObject*) {
  if (!RefData::HasRows(app_spec)) return;
  // Any state other than 0 blocks deletion.
  if (RefData::IntField(app_spec, QStringLiteral("state")) != 0) {
    RefData::ShowError(QStringLiteral("Невозможно удалить принятую в работу строку спецификации!"));
    return;
  }
  RefData::DeleteCurrentRow(app_spec, QStringLiteral("delete from  mnf_app.app_spec where id="));
}

void TForm42::Button4Click(TObject*) { Close(); }
