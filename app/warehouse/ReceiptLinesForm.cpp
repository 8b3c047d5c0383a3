/*
 * Shows the lines of receipt order StockInId and handles adding, changing, deleting and accepting
 * them. Form40 does the entry: the buttons fill it, set its Tag to 1 for a new line or 0 for a
 * change, and show it. The accept field of the current row rules the rest: it stops a second
 * acceptance and a deletion, and decides the row colour.
 */
#include "app/warehouse/ReceiptLinesForm.h"

#include "app/shared/ShopDay.h"
#include "app/warehouse/StockForm.h"
#include "app/warehouse/ReceiptLineDialog.h"
#include "app/shared/MainDataModule.h"
#include "framework/rtl/ScopeGuard.h"

TForm38* Form38 = nullptr;

IMPLEMENT_CLASS(TForm38, TForm)
PUBLISHED_BEGIN(TForm38)
  PUBLISH_COMPONENT(GroupBox1);
  PUBLISH_COMPONENT(Label1);
  PUBLISH_COMPONENT(Label2);
  PUBLISH_COMPONENT(Label3);
  PUBLISH_COMPONENT(Label4);
  PUBLISH_COMPONENT(Label5);
  PUBLISH_COMPONENT(DBEditEh1);
  PUBLISH_COMPONENT(DBEditEh2);
  PUBLISH_COMPONENT(DBEditEh3);
  PUBLISH_COMPONENT(DBEditEh4);
  PUBLISH_COMPONENT(DBEditEh5);
  PUBLISH_COMPONENT(Button5);
  PUBLISH_COMPONENT(DBGridEh1);
  PUBLISH_COMPONENT(Panel1);
  PUBLISH_COMPONENT(Button1);
  PUBLISH_COMPONENT(Button2);
  PUBLISH_COMPONENT(Button3);
  PUBLISH_COMPONENT(Button4);
  PUBLISH_COMPONENT(DataSource1);
  PUBLISH_COMPONENT(DataSource2);
  PUBLISH_COMPONENT(spec_in);
  PUBLISH_COMPONENT(cnt_stock);
  PUBLISH_FIELD(StockInId, &TForm38::StockInId);
  PUBLISH_METHOD(FormCreate);
  PUBLISH_METHOD(FormShow);
  PUBLISH_METHOD(DBGridEh1GetCellParams);
  PUBLISH_METHOD(DBGridEh1DblClick);
  PUBLISH_METHOD(Button1Click);
  PUBLISH_METHOD(Button2Click);
  PUBLISH_METHOD(Button3Click);
  PUBLISH_METHOD(Button4Click);
PUBLISHED_END

namespace {
// TColor is 0x00BBGGRR, so this is full red with EE of green and blue: a pale red.
constexpr TColor UnfinishedRowColor = TColor(0x00EEEEFF);
}

void TForm38::FormCreate(TObject*) {
  PrepareAppWindow(this);
}

void TForm38::FormShow(TObject*) {
  const bool may = Warehouse::MayChangeRecords();
  // Button4 is left out, so that a user who may only look can still leave by it.
  for (TButton* b : {Button1, Button2, Button3}) b->SetEnabled(may);
}

void TForm38::DBGridEh1GetCellParams(TObject*, TColumnEh*, TFont*, TColor& Background, TGridDrawState) {
  // An empty list has no accept value to read, so it keeps the default colour.
  if (RefData::HasRows(spec_in) && !Warehouse::FlagSet(spec_in->FieldByName(QStringLiteral("accept"))))
    Background = UnfinishedRowColor;
}

void TForm38::DBGridEh1DblClick(TObject*) {
  // The grid takes double clicks whatever the state of the buttons, so the right is asked here.
  if (!RefData::HasRows(spec_in) || !Warehouse::MayChangeRecords()) return;
  if (Warehouse::FlagSet(spec_in->FieldByName(QStringLiteral("accept")))) return;
  // Booked once, whoever else (a double click, a second client) books it too.
  const Integer line = RefData::IntField(spec_in, QStringLiteral("id"));
  ShopDay::AcceptReceiptLine(line);
  // The stock window behind shows the new balance.
  if (DataModule6->stock->Active()) {
    // The sort is read before the reopen and set after it, so the stock window keeps its order.
    const String sort = DataModule6->stock->Sort();
    RefData::Reopen(DataModule6->stock);
    DataModule6->stock->SetSort(sort);
  }
  // Back on the same line, by its id: lines of one item may change places when the list is read again.
  RefData::Reopen(spec_in);
  spec_in->Locate(QStringLiteral("id"), line, TLocateOptions());
}

void TForm38::Button1Click(TObject*) {
  // Form40 is one shared window, so what the last use left in it is cleared first.
  TForm40* d = Form40;
  d->Edit2->SetText(String());
  for (TDBNumberEditEh* e : {d->Edit3, d->Edit4}) e->SetValue(Null());
  d->ItemId = 0;
  DataModule6->msm->Open();
  RefData::SetLookupKey(d->cb_msm, -1);
  d->GroupBox1->SetCaption(QStringLiteral("Приходный ордер № ") +
                           RefData::TrimmedField(DataModule6->stock_in, QStringLiteral("id")));
  d->SetTag(1);
  RefData::ShowModalWith(d, {DataModule6->msm});
}

void TForm38::Button2Click(TObject*) {
  if (!RefData::HasRows(spec_in)) return;
  // Taken before the dialog, as a successful save in TForm40 reopens spec_in.
  const RefData::TListPlace place = RefData::PlaceOf(spec_in);
  TForm40* d = Form40;
  DataModule6->msm->Open();
  auto closeUnits = ScopeGuard([] { DataModule6->msm->Close(); });
  d->SetTag(0);
  TADOQuery* lines = spec_in;
  // The boxes are filled inside a function handed over, so ShowRowDialog decides when the row is
  // read.
  RefData::ShowRowDialog(d, lines, [d, lines] {
    d->Edit2->SetText(RefData::TrimmedField(lines, QStringLiteral("marka")));
    d->ItemId = RefData::IntField(lines, QStringLiteral("id_gds"));
    d->LineId = RefData::IntField(lines, QStringLiteral("id"));
    RefData::SetEditNumber(d->Edit3, lines, QStringLiteral("cnt_gds"));
    RefData::SetEditNumber(d->Edit4, lines, QStringLiteral("price"));
    RefData::SetLookupKey(d->cb_msm, RefData::IntField(lines, QStringLiteral("id_msm")));
  });
  RefData::GoToPlace(spec_in, place);
}

void TForm38::Button3Click(TObject*) {
  if (!RefData::HasRows(spec_in)) return;
  if (Warehouse::FlagSet(spec_in->FieldByName(QStringLiteral("accept")))) {
    RefData::ShowError(QStringLiteral("Невозможно удалить принятую строку спецификации!"));
    return;
  }
  // The statement stops at "id=", which DeleteCurrentRow completes for the current row.
  RefData::DeleteCurrentRow(spec_in, QStringLiteral("delete from stk_stocks.spec_in where id="));
}

void TForm38::Button4Click(TObject*) {
  TADOQuery* orders = DataModule6->stock_in;
  if (orders->Active()) {
    const RefData::TListPlace place = RefData::PlaceOf(orders);
    const String sort = orders->Sort();
    RefData::Reopen(orders);
    // Sort first, then place: the row is sought in the order the list finally has.
    orders->SetSort(sort);
    RefData::GoToPlace(orders, place);
  }
  Close();
}
