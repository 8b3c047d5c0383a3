/*
 * Shows the stock balances and leads to the receipt orders and the issue rows, and holds the
 * helpers the warehouse windows share. Each of the two buttons opens its query sorted, shows the
 * other form modally and closes the query when that form returns, so those forms find their data
 * already open.
 */
#include "app/warehouse/StockForm.h"

#include "app/refdata/ItemsForm.h"
#include "app/warehouse/ReceiptOrdersForm.h"
#include "app/warehouse/IssueForm.h"
#include "app/shared/MainDataModule.h"
#include "framework/rtl/ScopeGuard.h"

TForm36* Form36 = nullptr;

IMPLEMENT_CLASS(TForm36, TForm)
PUBLISHED_BEGIN(TForm36)
  PUBLISH_COMPONENT(DBGridEh1);
  PUBLISH_COMPONENT(Panel1);
  PUBLISH_COMPONENT(Button1);
  PUBLISH_COMPONENT(Button2);
  PUBLISH_COMPONENT(Button3);
  PUBLISH_COMPONENT(Edit1);
  PUBLISH_COMPONENT(Button4);
  PUBLISH_COMPONENT(DataSource1);
  PUBLISH_METHOD(FormCreate);
  PUBLISH_METHOD(Button1Click);
  PUBLISH_METHOD(Button3Click);
PUBLISHED_END

namespace Warehouse {

bool FlagSet(TField* Field) {
  if (!Field || Field->IsNull()) return false;
  // Lower-casing lets "True" and "T" pass. Numbers count by value, so "1" and "-1" are true and
  // "0" is false; other text, the empty one included, is false.
  const String t = Trim(Field->AsString()).toLower();
  bool isNumber = false;
  const int n = t.toInt(&isNumber);
  return isNumber ? n != 0 : (t == QStringLiteral("true") || t == QStringLiteral("t"));
}

double FloatField(TDataSet* DataSet, const String& FieldName) {
  if (!RefData::HasRows(DataSet)) return 0;
  TField* f = DataSet->FieldByName(FieldName);
  return f->IsNull() ? 0 : f->AsFloat();
}

Integer RecNoOf(TDataSet* DataSet) { return RefData::HasRows(DataSet) ? DataSet->RecNo() : 0; }

void PickItem(const String& SqlText, Integer Mode) {
  TForm3* picker = Form3;
  TADOQuery* items = DataModule6->inventory_items;
  const String saved = items->SQL()->Text();
  // Set up before anything is changed, so an exception in Open or ShowModal also puts the picker
  // back. The guard refers to saved, which must stay declared above it to outlive it.
  auto restore = ScopeGuard([&] {
    picker->ShowPickerButtons(false);
    items->Close();
    items->SQL()->SetText(saved);
  });
  // Enter chooses, as in the workers' picker.
  picker->ShowPickerButtons(true);
  picker->Edit1->SetText(String());
  items->Close();
  items->SQL()->SetText(SqlText);
  items->Open();
  picker->SetTag(Mode);
  picker->ShowModal();
}

void OpenSorted(TADOQuery* List, const String& Sort) {
  List->Open();
  List->SetSort(Sort);
  List->First();
}

}  // namespace Warehouse

void TForm36::FormCreate(TObject*) { PrepareAppWindow(this); }

void TForm36::DoShow() {
  // A data source with no data set, or a closed one, is left alone.
  if (TDataSet* balances = DataSource1->DataSet(); balances && balances->Active()) balances->First();
  TForm::DoShow();
}

void TForm36::Button1Click(TObject*) {
  TADOQuery* orders = DataModule6->stock_in;
  Warehouse::OpenSorted(orders, QStringLiteral("date_in DESC, id ASC"));
  // The form object is shared, so both buttons are made visible each time; whether they are
  // enabled is decided separately in TForm37::FormShow.
  Form37->Button1->SetVisible(true);
  Form37->Button3->SetVisible(true);
  Form37->ShowModal();
  orders->Close();
}

void TForm36::Button3Click(TObject*) {
  TADOQuery* rows = DataModule6->spec_out;
  Warehouse::OpenSorted(rows, QStringLiteral("d_datetime DESC, id ASC"));
  Form47->Button1->SetVisible(true);
  Form47->Button3->SetVisible(true);
  Form47->ShowModal();
  rows->Close();
}
