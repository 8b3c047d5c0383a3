/*
 * Shows, sorts and colours the inventory items, and serves as a maintained list or as a picker,
 * depending on Tag. FormActivate opens the shared query and sets the default sort; FormClose
 * closes it and resets NomenclatureId. In Button2Click, Tag 0 edits the row through TForm7, while
 * 2 to 5 copy the row's name and key to another form and close this one. The caller has to set Tag
 * before showing the form, since one object plays all these parts.
 */
#include "app/refdata/ItemsForm.h"

#include "app/refdata/RoutingEditorForm.h"
#include "app/shared/MainDataModule.h"
#include "app/refdata/ItemDialog.h"

TForm3* Form3 = nullptr;

IMPLEMENT_CLASS(TForm3, TRefListForm)
PUBLISHED_BEGIN(TForm3)
  PUBLISH_COMPONENT(DBGridEh1);
  PUBLISH_COMPONENT(pt_cnt);
  PUBLISH_COMPONENT(proc_tech);
  PUBLISH_FIELD(NomenclatureId, &TForm3::NomenclatureId);
  PUBLISH_METHOD(FormClose);
  PUBLISH_METHOD(DBGridEh1TitleClick);
  PUBLISH_METHOD(DBGridEh1GetCellParams);
  PUBLISH_METHOD(DBGridEh1Columns9CellButtons0Click);
PUBLISHED_END

namespace {
// Must not contain "DESC": the title click looks for that word to tell which direction is in
// force.
const String DefaultSort = QStringLiteral("marka, s_nom, id ASC");
constexpr TColor PaintedRowColor = TColor(0xEEFFEE);
// Zero-based position of the column with the routing button; it has to follow the grid's column
// order.
constexpr Integer RoutingColumn = 9;

// A flag column as the driver delivers it ("1"/"0", or a text of the boolean).
bool FlagSet(TField* Field) {
  const String t = Trim(Field->AsString()).toLower();
  bool isNumber = false;
  const int n = t.toInt(&isNumber);
  // A number counts as set unless it is zero. Otherwise "TRUE" and "t" are set after lowercasing,
  // while "f" and an empty text are not.
  return isNumber ? n != 0 : (t == QStringLiteral("true") || t == QStringLiteral("t"));
}
}  // namespace

TForm3::TForm3(TComponent* AOwner) : TRefListForm(AOwner) {
  DeleteText = QStringLiteral("delete from cmn_inventory_items.inventory_items where id=");
  FilterField = QStringLiteral("marka");
  FilterContains = true;
  ConsumeFilterKeys = false;
}

void TForm3::FormCreate(TObject* Sender) {
  TRefListForm::FormCreate(Sender);
}

void TForm3::FormActivate(TObject* Sender) {
  TDataSet* items = DataModule6->inventory_items;
  // Has to be read before Open, which makes the query active.
  const bool opening = !items->Active();
  items->Open();
  // Set at every activation, so an order chosen by a title click lasts only until the next one.
  DataModule6->inventory_items->SetSort(DefaultSort);
  // The sort keeps the record the server sent first; a list just opened starts on its first row instead. Later
  // activations (a dialog or picker closing over the list) keep the user's row.
  if (opening) items->First();
  TRefListForm::FormActivate(Sender);
}

void TForm3::FormClose(TObject*, TCloseAction&) {
  DataModule6->inventory_items->Close();
  // Keeps a group set by the nomenclature list from being preset at a later showing.
  NomenclatureId = -1;
}

void TForm3::DBGridEh1TitleClick(TColumnEh* Column) {
  TADOQuery* items = DataModule6->inventory_items;
  // The direction comes from the whole sort text, not from the clicked column. With "marka DESC,
  // s_nom, id ASC" in force, a click on column 1 gives the ascending "s_nom, marka, id ASC".
  // Columns other than 0 and 1 leave the order alone.
  const bool desc = items->Sort().contains(QStringLiteral("DESC"));
  if (Column->Index() == 0)
    items->SetSort(desc ? DefaultSort : QStringLiteral("marka DESC, s_nom, id ASC"));
  else if (Column->Index() == 1)
    items->SetSort(desc ? QStringLiteral("s_nom, marka, id ASC") : QStringLiteral("s_nom DESC, marka, id ASC"));
}

void TForm3::DBGridEh1GetCellParams(TObject*, TColumnEh* Column, TFont*, TColor& Background, TGridDrawState) {
  TDataSet* items = List();
  // Guards the field reads below: an empty list keeps the default colour and hides the button.
  const bool rows = RefData::HasRows(items);
  if (rows && FlagSet(items->FieldByName(QStringLiteral("ral")))) Background = PaintedRowColor;
  // The routing button shows only for items that have a routing.
  if (Column && Column->Index() == RoutingColumn && Column->CellButtons()->Count() > 0)
    Column->CellButtons()->GetCellButton(0)->SetVisible(rows &&
                                                        RefData::IntField(items, QStringLiteral("tp_cnt")) > 0);
}

void TForm3::DBGridEh1Columns9CellButtons0Click(TObject*, bool&) {
  proc_tech->Parameters()
      ->ParamByName(QStringLiteral("id_ii"))
      ->SetValue(RefData::IntField(List(), QStringLiteral("id")));
  proc_tech->Open();
  // Read before Close, because the result is gone afterwards. The query is closed each time so
  // that the next click runs it with its own id_ii.
  const bool found = !proc_tech->IsEmpty();
  proc_tech->Close();
  if (!found) RefData::ShowError(QStringLiteral("Техпроцесс не найден!"));
}

void TForm3::Button1Click(TObject*) {
  // The dialog's save makes the item it adds the list's current one.
  TForm7* d = Form7;
  d->Edit1->SetText(String());
  // Null leaves the number boxes blank, where 0 would show as a value.
  for (TDBNumberEditEh* e : {d->Edit2, d->Edit3, d->Edit4, d->Edit5}) e->SetValue(Null());
  d->OpenTables();
  // Comes after OpenTables, since the lookup's table has to be open to show the preset group.
  RefData::SetLookupKey(d->combo_nomenclature, NomenclatureId);
  d->SetTag(1);
  d->ShowModal();
  d->CloseTables();
}

void TForm3::Button2Click(TObject*) {
  TDataSet* list = List();
  // Nothing is changed or picked from an empty list.
  if (!RefData::HasRows(list)) return;
  // Place, key and name are taken before any branch edits the row or closes the form.
  const RefData::TListPlace place = RefData::PlaceOf(list);
  const Integer id = RefData::IntField(list, QStringLiteral("id"));
  const String name = RefData::TrimmedField(list, QStringLiteral("marka"));
  switch (Tag()) {
    case 0: {
      TForm7* d = Form7;
      d->OpenTables();
      // Here 2 stands for a change; Button1Click uses 1 for a new item.
      d->SetTag(2);
      RefData::ShowRowDialog(d, list, [d, list] {
        d->Edit1->SetText(RefData::TrimmedField(list, QStringLiteral("marka")));
        RefData::SetEditNumber(d->Edit2, list, QStringLiteral("massa"));
        RefData::SetEditNumber(d->Edit3, list, QStringLiteral("width"));
        RefData::SetEditNumber(d->Edit4, list, QStringLiteral("thick"));
        RefData::SetEditNumber(d->Edit5, list, QStringLiteral("ral_cons"));
        RefData::SetLookupKey(d->combo_nomenclature, RefData::IntField(list, QStringLiteral("id_nom")));
        RefData::SetLookupKey(d->cb_operation_state, RefData::IntField(list, QStringLiteral("id_type")));
        RefData::SetLookupKey(d->cb_msm, RefData::IntField(list, QStringLiteral("id_msm")));
      });
      d->CloseTables();
      break;
    }
    case 2:
      // The box shows the name and ProductId carries the key, so the two must be set together. The
      // source material below uses its own pair, Edit4 and MaterialId.
      Form33->Edit2->SetText(name);
      Form33->ProductId = id;
      Close();
      break;
    case 3:
      Form33->Edit4->SetText(name);
      Form33->MaterialId = id;
      Close();
      break;
    case 4:
      // The target form and its members are named by text, so the compiler will not notice when
      // one of them is renamed.
      RefData::SetOpenerText(QStringLiteral("Form40"), QStringLiteral("Edit2"), name);
      RefData::SetOpenerInt(QStringLiteral("Form40"), QStringLiteral("ItemId"), id);
      Close();
      break;
    case 5: {
      // A request line takes only a product that has a routing.
      pt_cnt->Parameters()->ParamByName(QStringLiteral("id_ii"))->SetValue(id);
      pt_cnt->Open();
      // Read before Close. A count of 1 or more lets the item through; 0 shows the message and
      // leaves the picker open for another choice.
      const bool hasRouting = pt_cnt->FieldByName(QStringLiteral("cnt"))->AsInteger() > 0;
      pt_cnt->Close();
      if (hasRouting) {
        RefData::SetOpenerText(QStringLiteral("Form44"), QStringLiteral("Edit2"), name);
        RefData::SetOpenerInt(QStringLiteral("Form44"), QStringLiteral("ItemId"), id);
        RefData::SetOpenerText(QStringLiteral("Form44"), QStringLiteral("Label2"),
                               list->FieldByName(QStringLiteral("s_identification"))->AsString());
        // The flag travels as 1 or 0 because SetOpenerInt passes an integer.
        RefData::SetOpenerInt(QStringLiteral("Form44"), QStringLiteral("HasPaint"),
                              FlagSet(list->FieldByName(QStringLiteral("ral"))) ? 1 : 0);
        Close();
      } else {
        RefData::ShowError(QStringLiteral("Техпроцесс не найден!"));
      }
      break;
    }
    default:
      break;
  }
  // Each case ends in break, so this also runs after a picker has called Close.
  RefData::GoToPlace(list, place);
}
