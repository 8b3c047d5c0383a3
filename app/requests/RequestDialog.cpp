/*
 * Button1 checks the two lookups and then the two dates, stopping at the first failure with
 * nothing written. The values then go to SaveDialogRow as both an insert and an update statement,
 * together with the requests query of the data module. That query's sort order is carried across
 * the save.
 */
#include "app/shared/ShopDay.h"
#include "app/requests/RequestDialog.h"

#include "app/shared/MainDataModule.h"

TForm43* Form43 = nullptr;

IMPLEMENT_CLASS(TForm43, TRefDialogForm)
PUBLISHED_BEGIN(TForm43)
  PUBLISH_COMPONENT(Label1);
  PUBLISH_COMPONENT(Label2);
  PUBLISH_COMPONENT(Label3);
  PUBLISH_COMPONENT(Label4);
  PUBLISH_COMPONENT(cb_jur_person);
  PUBLISH_COMPONENT(DateTimePicker1);
  PUBLISH_COMPONENT(cb_person);
  PUBLISH_COMPONENT(DateTimePicker2);
  PUBLISH_COMPONENT(Button1);
  PUBLISH_COMPONENT(Button2);
  PUBLISH_COMPONENT(jur_person);
  PUBLISH_COMPONENT(person);
  PUBLISH_COMPONENT(DataSource1);
  PUBLISH_COMPONENT(DataSource2);
  PUBLISH_METHOD(Button1Click);
PUBLISHED_END

void TForm43::FormCreate(TObject* Sender) {
  TRefDialogForm::FormCreate(Sender);
  RefData::KeepTypedDates({DateTimePicker1, DateTimePicker2});
}

void TForm43::Button1Click(TObject*) {
  const Integer counterparty = RefData::LookupKey(cb_jur_person);
  const Integer responsible = RefData::LookupKey(cb_person);
  // A key of 0 or less counts as nothing chosen, so neither statement is built without both
  // people.
  if (counterparty <= 0 || responsible <= 0) {
    RefData::ShowError(QStringLiteral("Все поля должны быть заполнены!"));
    return;
  }
  // ISO date literals: the server reads them the same whatever its date style.
  TDateTime productionDay, shippingDay;
  if (!RefData::TypedDates({{DateTimePicker1, u"Дата пр-ва", &productionDay},
                            {DateTimePicker2, u"Дата отгрузки", &shippingDay}}))
    return;
  const String production = SqlDateLiteral(productionDay);
  const String shipping = SqlDateLiteral(shippingDay);
  TADOQuery* requests = DataModule6->app_doc;
  // Remembered before the save, since rereading the list may drop its order.
  const String sort = requests->Sort();
  // Both statements are prepared and the helper uses the one that fits the dialog's mode. The
  // update ends at "id=" for the row's key to follow; with keys 12 and 5 it starts by setting
  // id_jur_person=12 and id_person=5.
  RefData::SaveDialogRow(
      this, requests,
      ShopDay::RequestInsert(counterparty, responsible, productionDay, shippingDay),
      QStringLiteral("UPDATE mnf_app.app_doc SET id_jur_person=") + IntToStr(counterparty) +
          QStringLiteral(", id_person=") + IntToStr(responsible) + QStringLiteral(", d_mnf=") + production +
          QStringLiteral(", d_out=") + shipping + QStringLiteral(" where id="));
  // The order is put back only on an open query, as a closed one has no rows to sort.
  if (requests->Active()) requests->SetSort(sort);
}
