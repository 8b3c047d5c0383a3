/*
 * Lists the groups of inventory items and drives TForm29 to add or change one. The cell button
 * opens the items form on the current group: it filters the shared inventory_items query, sets the
 * group and Tag on Form3, shows it modally and then takes the filter off again.
 */
#include "app/refdata/NomenclatureForm.h"

#include "app/refdata/NomenclatureDialog.h"
#include "app/refdata/ItemsForm.h"
#include "app/shared/MainDataModule.h"

TForm28* Form28 = nullptr;

IMPLEMENT_CLASS(TForm28, TRefListForm)
PUBLISHED_BEGIN(TForm28)
  PUBLISH_COMPONENT(DBGridEh1);
  PUBLISH_METHOD(DBGridEh1Columns2CellButtons0Click);
PUBLISHED_END

TForm28::TForm28(TComponent* AOwner) : TRefListForm(AOwner) {
  DeleteText = QStringLiteral("delete from cmn_inventory_items.nomenclature where id=");
}

void TForm28::FormCreate(TObject* Sender) {
  TRefListForm::FormCreate(Sender);
}

void TForm28::Button1Click(TObject*) {
  TForm29* d = Form29;
  d->SetTag(1);
  d->Edit1->SetText(String());
  // Opened here and closed by the dialog's FormClose.
  d->cb_department->Open();
  d->ShowModal();
}

void TForm28::Button2Click(TObject*) {
  TDataSet* list = List();
  if (!RefData::HasRows(list)) return;
  const RefData::TListPlace place = RefData::PlaceOf(list);
  TForm29* d = Form29;
  d->SetTag(0);
  d->cb_department->Open();
  RefData::ShowRowDialog(d, list, [d, list] {
    d->Edit1->SetText(RefData::TrimmedField(list, QStringLiteral("s_caption")));
    RefData::SetLookupKey(d->p_department, RefData::IntField(list, QStringLiteral("id_department")));
  });
  RefData::GoToPlace(list, place);
}

void TForm28::DBGridEh1Columns2CellButtons0Click(TObject*, bool&) {
  TDataSet* list = List();
  if (!RefData::HasRows(list)) return;
  const Integer group = RefData::IntField(list, QStringLiteral("id"));
  TDataSet* items = DataModule6->inventory_items;
  items->Open();
  // Group 7 gives the filter id_nom=7. The text is set before filtering is switched on, so an
  // older filter is not applied first.
  items->SetFilter(QStringLiteral("id_nom=") + IntToStr(group));
  items->SetFiltered(true);
  // Form3 presets this group for a new item and resets the field to -1 when it closes.
  Form3->NomenclatureId = group;
  // The items of a group are kept, not picked: whatever a picker left, the list runs in maintenance mode.
  Form3->SetTag(0);
  Form3->ShowModal();
  items->Close();
  // The query is shared, so a filter left on would limit later uses of the items list to this
  // group.
  items->SetFiltered(false);
  items->SetFilter(String());
}
