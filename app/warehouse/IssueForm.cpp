#include "app/shared/ShopDay.h"
#include "app/warehouse/IssueForm.h"

#include "app/warehouse/StockForm.h"
#include "app/shared/MainDataModule.h"

TForm47* Form47 = nullptr;

IMPLEMENT_CLASS(TForm47, TForm)
PUBLISHED_BEGIN(TForm47)
  PUBLISH_COMPONENT(DBGridEh1);
  PUBLISH_COMPONENT(Panel1);
  PUBLISH_COMPONENT(Button1);
  PUBLISH_COMPONENT(Button2);
  PUBLISH_COMPONENT(Button3);
  PUBLISH_COMPONENT(Button4);
  PUBLISH_COMPONENT(DataSource1);
  PUBLISH_COMPONENT(tp_operation);
  PUBLISH_METHOD(FormCreate);
  PUBLISH_METHOD(FormShow);
  PUBLISH_METHOD(FormClose);
  PUBLISH_METHOD(Button1Click);
PUBLISHED_END

void TForm47::FormCreate(TObject*) { PrepareAppWindow(this); }

void TForm47::FormShow(TObject*) { Button1->SetEnabled(Warehouse::MayChangeRecords()); }

void TForm47::FormClose(TObject*, TCloseAction&) {
  DataModule6->spec_out->SetFiltered(false);
  DataModule6->spec_out->Close();
}

void TForm47::Button1Click(TObject*) {
  TADOQuery* rows = DataModule6->spec_out;
  if (!RefData::HasRows(rows) || !Warehouse::MayChangeRecords()) return;
  if (Warehouse::FlagSet(rows->FieldByName(QStringLiteral("accept")))) return;
  // One transaction on the server: the row is released once; the first release of a request line writes the
  // line's operations and puts it into work, so the shift entry offers it.
  const RefData::TListPlace place = RefData::PlaceOf(rows);
  ShopDay::IssueReserveRow(RefData::IntField(rows, QStringLiteral("id")));
  const String sort = rows->Sort();
  RefData::Reopen(rows);
  rows->SetSort(sort);
  RefData::GoToPlace(rows, place);
}
