/*
 * Saves the header of a receipt order. Button1Click collects two lookup keys, a document number
 * and a date, stops when a key or the date fails its check, and hands SaveDialogRow both an insert
 * and an update for the orders list of DataModule6.
 */
#include "app/shared/ShopDay.h"
#include "app/warehouse/ReceiptOrderDialog.h"

#include "app/shared/MainDataModule.h"

TForm39* Form39 = nullptr;

IMPLEMENT_CLASS(TForm39, TRefDialogForm)
PUBLISHED_BEGIN(TForm39)
  PUBLISH_COMPONENT(Label1);
  PUBLISH_COMPONENT(Label2);
  PUBLISH_COMPONENT(Label3);
  PUBLISH_COMPONENT(Label4);
  PUBLISH_COMPONENT(Label5);
  PUBLISH_COMPONENT(Edit1);
  PUBLISH_COMPONENT(cb_jur_person);
  PUBLISH_COMPONENT(DateTimePicker1);
  PUBLISH_COMPONENT(Edit2);
  PUBLISH_COMPONENT(cb_department);
  PUBLISH_COMPONENT(Button1);
  PUBLISH_COMPONENT(Button2);
  PUBLISH_COMPONENT(jur_person);
  PUBLISH_COMPONENT(department);
  PUBLISH_COMPONENT(DataSource1);
  PUBLISH_COMPONENT(DataSource2);
  PUBLISH_METHOD(Edit1KeyPress);
  PUBLISH_METHOD(Button1Click);
PUBLISHED_END

void TForm39::FormCreate(TObject* Sender) {
  TRefDialogForm::FormCreate(Sender);
  RefData::KeepTypedDates({DateTimePicker1});
}

void TForm39::Edit1KeyPress(TObject*, Char& Key) {
  // Setting the key to the null character drops it, so the box does not receive it.
  if (!(Key >= u'0' && Key <= u'9') && Key != QChar(VK_BACK)) Key = QChar();
}

void TForm39::Button1Click(TObject*) {
  const Integer counterparty = RefData::LookupKey(cb_jur_person);
  const Integer warehouse = RefData::LookupKey(cb_department);
  // A key of 0 or less means that nothing is chosen in that box.
  if (counterparty <= 0 || warehouse <= 0) {
    RefData::ShowError(QStringLiteral("Все поля должны быть заполнены!"));
    return;
  }
  // The document number is data (quoted), whatever reached the box; the date an ISO literal, which the server
  // reads the same whatever its date style.
  const String typed = Trim(Edit2->Text());
  // A blank number becomes '0' in the update; ReceiptOrderInsert is given the typed text itself.
  const String document = QuotedSqlStr(typed.isEmpty() ? QStringLiteral("0") : typed);
  TDateTime day;
  if (!RefData::TypedDates({{DateTimePicker1, u"Дата", &day}})) return;
  const String date = SqlDateLiteral(day);
  TADOQuery* orders = DataModule6->stock_in;
  // Read before the save, which may read the list again and lose the sort.
  const String sort = orders->Sort();
  RefData::SaveDialogRow(
      this, orders,
      ShopDay::ReceiptOrderInsert(day, typed, counterparty, warehouse),
      QStringLiteral("UPDATE stk_stocks.stock_in SET id_jur_pers=") + IntToStr(counterparty) +
          QStringLiteral(", id_accomp_doc=") + document + QStringLiteral(", date_in=") + date +
          QStringLiteral(", id_department=") + IntToStr(warehouse) + QStringLiteral(" where id="));
  // The list may be closed, and then there is no order to restore.
  if (orders->Active()) orders->SetSort(sort);
}
