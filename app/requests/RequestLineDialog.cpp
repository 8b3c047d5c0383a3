/*
 * Adds one item to the request held by Form42. Button5 opens the warehouse picker, and Button1
 * checks the quantity, the filled boxes, duplicates and the colour in that order before it inserts
 * the line. A failed check leaves the dialog open with nothing written, so the user can correct
 * the entry. ItemId and HasPaint say which item is being added and whether it needs a colour.
 */
#include "app/shared/ShopDay.h"
#include "app/requests/RequestLineDialog.h"

#include "app/warehouse/StockForm.h"
#include "app/requests/RequestLinesForm.h"
#include "app/shared/MainDataModule.h"

TForm44* Form44 = nullptr;

IMPLEMENT_CLASS(TForm44, TRefDialogForm)
PUBLISHED_BEGIN(TForm44)
  PUBLISH_COMPONENT(Label1);
  PUBLISH_COMPONENT(Label2);
  PUBLISH_COMPONENT(Label3);
  PUBLISH_COMPONENT(Label4);
  PUBLISH_COMPONENT(Label5);
  PUBLISH_COMPONENT(Edit2);
  PUBLISH_COMPONENT(Button5);
  PUBLISH_COMPONENT(Edit3);
  PUBLISH_COMPONENT(LCB_ral);
  PUBLISH_COMPONENT(DBText1);
  PUBLISH_COMPONENT(Button6);
  PUBLISH_COMPONENT(Button1);
  PUBLISH_COMPONENT(Button2);
  PUBLISH_COMPONENT(ral);
  PUBLISH_COMPONENT(cnt_ii);
  PUBLISH_COMPONENT(DataSource1);
  PUBLISH_FIELD(ItemId, &TForm44::ItemId);
  PUBLISH_FIELD(HasPaint, &TForm44::HasPaint);
  PUBLISH_METHOD(Button5Click);
  PUBLISH_METHOD(Button1Click);
  PUBLISH_METHOD(Edit3KeyPress);
PUBLISHED_END

void TForm44::Button5Click(TObject*) {
  // Offers only items with id_type 1, and the left joins keep an item even if its type,
  // nomenclature or msm row is absent. In PostgreSQL xmin identifies the transaction that wrote
  // the row, so row_version changes with each update. s_ral is "Да" for a true ral and null
  // otherwise, and tp_cnt counts the item's proc_tech rows.
  Warehouse::PickItem(
      QStringLiteral("select ii.*, ii.xmin::text as row_version, (CASE ral WHEN true THEN 'Да' END) as s_ral, "
                     "it.s_caption as s_type, n.s_caption "
                     "as s_nom, s_identification, (select count(pt.id) from mnf_proc_tech.proc_tech pt where "
                     "pt.id_inventory_items = ii.id) as tp_cnt from cmn_inventory_items.inventory_items ii left join "
                     "cmn_inventory_items.ii_type it on ii.id_type = it.id left join "
                     "cmn_inventory_items.nomenclature n on ii.id_nom = n.id left join  cmn_msm.msm m on m.id = "
                     "ii.id_msm where ii.id_type = 1"),
      5);
}

void TForm44::Edit3KeyPress(TObject*, Char& Key) { RefData::NumberKeyPress(Key); }

void TForm44::Button1Click(TObject*) {
  if (!RefData::RequireNumbers({{Edit3, u"Количество"}})) return;
  if (!RefData::RequireFilled({Edit2->Text(), Edit3->Text()})) return;
  // Request and item together form the key: the same item may stand in another request, but a
  // second line in this one is refused, even with a different colour.
  if (RefData::CountOf(cnt_ii, {{QStringLiteral("id_app_doc"), Form42->AppDocId}, {QStringLiteral("id_ii"), ItemId}}) >=
      1) {
    RefData::ShowError(QStringLiteral("Такая позиция есть в спецификации!"));
    return;
  }
  // Zero stands for no colour. A painted item must have a key above 0, so the two cases cannot be
  // confused.
  String paint = QStringLiteral("0");
  if (HasPaint) {
    const Integer chosen = RefData::LookupKey(LCB_ral);
    if (chosen <= 0) {
      RefData::ShowError(QStringLiteral("Необходимо указать RAL!"));
      return;
    }
    paint = IntToStr(chosen);
  }
  const String quantity = RefData::NumberSql(Edit3);
  // Any other Tag ends here, after the checks, without writing.
  if (Tag() != 1) return;
  // The quantity is passed on as SQL text, while the colour goes back to a number: key 12 becomes
  // "12" and then 12 again.
  const Integer added = ShopDay::AddRequestLine(Form42->AppDocId, ItemId, quantity, paint.toInt());
  // The line just added is the list's current one.
  RefData::ReopenAt(Form42->app_spec, added > 0 ? Variant(added) : Null());
  Close();
}
