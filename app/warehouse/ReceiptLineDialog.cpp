/*
 * Takes one receipt line from its boxes to the database. TForm38 fills the boxes and sets Tag, the
 * picker may replace the item, and Button1Click checks the input, then adds the line when Tag is 1
 * or updates it otherwise. A failed check returns before anything is sent; a finished save reads
 * Form38's list again.
 */
#include "app/shared/ShopDay.h"
#include "app/warehouse/ReceiptLineDialog.h"

#include "app/shared/ServerErrors.h"
#include "app/warehouse/StockForm.h"
#include "app/warehouse/ReceiptLinesForm.h"
#include "app/shared/MainDataModule.h"

TForm40* Form40 = nullptr;

IMPLEMENT_CLASS(TForm40, TRefDialogForm)
PUBLISHED_BEGIN(TForm40)
  PUBLISH_COMPONENT(Label1);
  PUBLISH_COMPONENT(Label2);
  PUBLISH_COMPONENT(Label3);
  PUBLISH_COMPONENT(Label4);
  PUBLISH_COMPONENT(Label5);
  PUBLISH_COMPONENT(Edit2);
  PUBLISH_COMPONENT(Button5);
  PUBLISH_COMPONENT(Edit3);
  PUBLISH_COMPONENT(Edit4);
  PUBLISH_COMPONENT(cb_msm);
  PUBLISH_COMPONENT(DBText1);
  PUBLISH_COMPONENT(Button6);
  PUBLISH_COMPONENT(Button1);
  PUBLISH_COMPONENT(Button2);
  PUBLISH_COMPONENT(DataSource1);
  PUBLISH_FIELD(ItemId, &TForm40::ItemId);
  PUBLISH_FIELD(LineId, &TForm40::LineId);
  PUBLISH_METHOD(Button5Click);
  PUBLISH_METHOD(Edit3KeyPress);
  PUBLISH_METHOD(Button1Click);
PUBLISHED_END


void TForm40::Button5Click(TObject*) {
  // xmin is the PostgreSQL transaction that wrote the row, so row_version differs once another
  // transaction has changed the item. Items with a null id_type are left out too, as NULL != 1 is
  // not true.
  Warehouse::PickItem(
      QStringLiteral(
          "SELECT os.s_caption as s_type, ii.xmin::text as row_version, ii.marka, massa, width, ral, ral_cons, thick, "
          "ii.id, id_nom,  "
          "n.s_caption s_nom, ii.id_type, ii.id_msm, (CASE ral WHEN true THEN '+' END) as s_ral, "
          "m.s_identification, n.s_caption, (select count(pt.id) from mnf_proc_tech.proc_tech pt where "
          "pt.id_inventory_items = ii.id) as tp_cnt FROM cmn_inventory_items.inventory_items ii left join "
          "cmn_inventory_items.nomenclature n on  ii.id_nom = n.id left join cmn_msm.msm m on ii.id_msm = m.id "
          "left join cmn_inventory_items.ii_type os on os.id = ii.id_type where ii.id_type != 1  order by "
          "ii.marka"),
      4);
}

void TForm40::Edit3KeyPress(TObject*, Char& Key) { RefData::NumberKeyPress(Key); }

void TForm40::Button1Click(TObject*) {
  if (!RefData::RequireNumbers({{Edit3, u"Количество"}, {Edit4, u"Цена"}})) return;
  // Edit2 shows the item, so a blank there means that none has been picked.
  if (!RefData::RequireFilled({Edit2->Text(), Edit3->Text(), Edit4->Text()})) return;
  // A new line starts with key -1, so a unit left unchosen is refused here.
  const Integer unit = RefData::LookupKey(cb_msm);
  if (unit <= 0) {
    RefData::ShowError(QStringLiteral("Все поля должны быть заполнены!"));
    return;
  }
  // What the schema takes, said before sending, naming the box.
  if (!(RefData::EditNumber(Edit3) > 0)) {
    RefData::RefuseBox(Edit3, QString::fromUtf16(BoxText::QuantityAboveZero));
    return;
  }
  const String quantity = RefData::NumberSql(Edit3), price = RefData::NumberSql(Edit4);
  const String item = IntToStr(ItemId), order = IntToStr(Form38->StockInId);
  if (Tag() == 1) {
    // A result of 0 or less gives ReopenAt Null in place of a key.
    const Integer added = ShopDay::AddReceiptLine(Form38->StockInId, ItemId, unit, quantity, price);
    // The line just added is the list's current one.
    RefData::ReopenAt(Form38->spec_in, added > 0 ? Variant(added) : Null());
    Close();
    return;
  }
  // The line as the list read it: another user's change meanwhile (its acceptance too) is not overwritten.
  const RefData::TRowWrite done = RefData::WriteRowAsRead(
      QStringLiteral("UPDATE stk_stocks.spec_in SET id_gds=") + item + QStringLiteral(", id_stock_in=") + order +
          QStringLiteral(", id_msm=") + IntToStr(unit) + QStringLiteral(", cnt_gds=") + quantity +
          QStringLiteral(", price=") + price + QStringLiteral(" where id="),
      Row, &Row.Version);
  // On a refusal the list and the dialog are left to RefusedRowSave, which is told the reason; the
  // reread and Close below are for a completed write.
  if (done != RefData::TRowWrite::Done) {
    RefData::RefusedRowSave(this, Form38->spec_in, done);
    return;
  }
  RefData::Reopen(Form38->spec_in);
  Close();
}
