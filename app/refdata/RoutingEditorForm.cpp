/*
 * Edits one routing's header and starts the adding, changing and deleting of its operations. The
 * caller sets Tag (1 for a new routing, 0 for a stored one) and the keys, loads the header and
 * opens the operations and the total before showing the form. RoutingId ties everything together:
 * it selects the operations and the total, and operations can be added only once it is non-zero.
 * The header is saved separately, by comparing the edits with the texts kept at the last load or
 * save. The queries of DataModule6 are shared with other forms, so their text and position are put
 * back after use.
 */
#include "app/refdata/RoutingEditorForm.h"

#include "app/refdata/RoutingOperationDialog.h"
#include "app/refdata/ItemsForm.h"
#include "app/shared/MainDataModule.h"
#include "framework/rtl/ScopeGuard.h"

TForm33* Form33 = nullptr;

IMPLEMENT_CLASS(TForm33, TForm)
PUBLISHED_BEGIN(TForm33)
  PUBLISH_COMPONENT(GroupBox1);
  PUBLISH_COMPONENT(Edit2);
  PUBLISH_COMPONENT(Button5);
  PUBLISH_COMPONENT(Edit4);
  PUBLISH_COMPONENT(Button7);
  PUBLISH_COMPONENT(Edit3);
  PUBLISH_COMPONENT(DBText1);
  PUBLISH_COMPONENT(Button6);
  PUBLISH_COMPONENT(DBGrid1);
  PUBLISH_COMPONENT(Panel1);
  PUBLISH_COMPONENT(Button1);
  PUBLISH_COMPONENT(Button2);
  PUBLISH_COMPONENT(Button3);
  PUBLISH_COMPONENT(Edit1);
  PUBLISH_COMPONENT(Button4);
  PUBLISH_COMPONENT(DataSource1);
  PUBLISH_COMPONENT(DataSource2);
  PUBLISH_COMPONENT(full_price);
  PUBLISH_COMPONENT(max_id_pt);
  PUBLISH_FIELD(ProductId, &TForm33::ProductId);
  PUBLISH_FIELD(MaterialId, &TForm33::MaterialId);
  PUBLISH_FIELD(RoutingId, &TForm33::RoutingId);
  PUBLISH_METHOD(FormCreate);
  PUBLISH_METHOD(Button5Click);
  PUBLISH_METHOD(Button7Click);
  PUBLISH_METHOD(Button4Click);
  PUBLISH_METHOD(Button1Click);
  PUBLISH_METHOD(Button2Click);
  PUBLISH_METHOD(Button3Click);
PUBLISHED_END

namespace {
// Stands alone for an unsaved routing and takes the key after its trailing blank for a saved one,
// as in "Техпроцесс № 57".
const String RoutingCaption = QStringLiteral("Техпроцесс № ");
// The items a routing may name: every item with its routing count, as the items list shows them.
const String PickerStatement = QStringLiteral(
    "select ii.*, ii.xmin::text as row_version, (CASE ral WHEN true THEN 'Да' END) as s_ral, it.s_caption as s_type, "
    "n.s_caption as s_nom, "
    "s_identification, (select count(pt.id) from  mnf_proc_tech.proc_tech pt where pt.id_inventory_items = ii.id) "
    "as tp_cnt from cmn_inventory_items.inventory_items ii left join cmn_inventory_items.ii_type it on ii.id_type = "
    "it.id left join cmn_inventory_items.nomenclature n on ii.id_nom = n.id left join  cmn_msm.msm m on m.id = "
    "ii.id_msm ");
}  // namespace

void TForm33::FormCreate(TObject*) { PrepareAppWindow(this); }

// Only the name edit is tied to a column: the product and material edits show captions of picked
// items, and the save stores their keys instead.
void TForm33::DoShow() {
  RefData::LimitToColumns({{Edit3, u"mnf_proc_tech.proc_tech", u"s_caption"}});
  TForm::DoShow();
}

// The parameter takes RoutingId as it is now, so the key must be set before the call; closing
// first makes the query run again for it.
void TForm33::ShowOperations() {
  TADOQuery* operations = DataModule6->operation;
  operations->Close();
  operations->Parameters()->ParamByName(QStringLiteral("id_proc_tech"))->SetValue(RoutingId);
  operations->Open();
}

// The operations query is shared, so its current row is compared with RoutingId before a change or
// a delete. With RoutingId 12, a row whose id_proc_tech is 12 passes and one with 13 does not; an
// unsaved routing fails at once, and the field is read only when there are rows.
bool TForm33::OnOwnOperation() const {
  TDataSet* operations = DataModule6->operation;
  return RoutingId != 0 && RefData::HasRows(operations) &&
         RefData::IntField(operations, QStringLiteral("id_proc_tech")) == RoutingId;
}

// RoutingId is set before LoadHeader, which builds the caption from it. Row is taken from the same
// record as the texts, so the version used by a later update matches what the user sees.
void TForm33::LoadRoutingRow(TDataSet* List) {
  Row = RefData::RowAsRead(List);
  RoutingId = Row.Id;
  ProductId = RefData::IntField(List, QStringLiteral("id_inventory_items"));
  MaterialId = RefData::IntField(List, QStringLiteral("id_gds"));
  LoadHeader(RefData::TrimmedField(List, QStringLiteral("s_ii")),
             RefData::TrimmedField(List, QStringLiteral("s_caption")),
             RefData::TrimmedField(List, QStringLiteral("s_gds")));
}

// The kept texts equal the edits after this call, so Button4Click finds no change until the user
// makes one.
void TForm33::LoadHeader(const String& Product, const String& Name, const String& Material) {
  FSavedProduct = Product;
  FSavedName = Name;
  FSavedMaterial = Material;
  GroupBox1->SetCaption(RoutingId ? RoutingCaption + IntToStr(RoutingId) : RoutingCaption);
  Edit1->SetText(String());
  Edit2->SetText(Product);
  Edit3->SetText(Name);
  Edit4->SetText(Material);
}

// Shows the shared items list as a picker, with the calling button's mode in its Tag: 2 from
// Button5Click, 3 from Button7Click. Where follows PickerStatement directly, so that text must
// keep its trailing blank.
void TForm33::PickItem(Integer Mode, const String& Where) {
  TForm3* picker = Form3;
  TADOQuery* items = DataModule6->inventory_items;
  // Enter chooses, as in the workers' picker.
  picker->ShowPickerButtons(true);
  // A picker opens on every item: no filter text left over from another list or another showing.
  picker->Edit1->SetText(String());
  items->SetFiltered(false);
  items->SetFilter(String());
  const String kept = items->SQL()->Text();
  items->SQL()->SetText(PickerStatement + Where);
  items->Open();
  picker->SetTag(Mode);
  // The list's own statement comes back when the scope ends, also if ShowModal throws; otherwise
  // the items list would later run with the picker's condition.
  auto restore = ScopeGuard([&] {
    picker->ShowPickerButtons(false);
    items->Close();
    items->SQL()->SetText(kept);
  });
  picker->ShowModal();
}

void TForm33::Button5Click(TObject*) { PickItem(2, QStringLiteral("where ii.id_type <> 0")); }

void TForm33::Button7Click(TObject*) { PickItem(3, QStringLiteral("where ii.id_type <> 1")); }

void TForm33::Button4Click(TObject*) {
  TDataSet* routings = DataModule6->proc_tech;
  RefData::TListPlace place = RefData::PlaceOf(routings);
  // The raw texts are compared, while the name is stored trimmed: "A" changed to "A " counts as a
  // change and is written as "A". The kept name then becomes "A " too, so the next click does not
  // ask again.
  const bool changed = Edit2->Text() != FSavedProduct || Edit3->Text() != FSavedName || Edit4->Text() != FSavedMaterial;
  if (changed) {
    if (Trim(Edit2->Text()).isEmpty() || Trim(Edit3->Text()).isEmpty() || Trim(Edit4->Text()).isEmpty()) {
      RefData::ShowError(QStringLiteral("Все поля должны быть заполнены."));
    } else if (Application->MessageBox(QStringLiteral("Сохранить изменения?"), QStringLiteral("Сохраннение"),
                                       MB_YESNO | MB_ICONQUESTION) == IDYES) {
      // A refused save keeps the editor open with its input, also when "Выход" asked for it.
      try {
        const String name = QuotedSqlStr(Trim(Edit3->Text()));
        if (Tag() == 1) {
          // The new key comes back from the insert itself, whatever other sessions do meanwhile.
          const _Recordset rows = RefData::ExecuteChange(
              QStringLiteral("insert into mnf_proc_tech.proc_tech(s_caption, id_inventory_items, id_gds)VALUES(") +
              name + QStringLiteral(" ,") + IntToStr(ProductId) + QStringLiteral(" ,") + IntToStr(MaterialId) +
              QStringLiteral(") returning id, xmin::text as row_version"));
          // Without a returned record the key stays 0, which the rest of the form treats as not
          // saved.
          RoutingId = rows ? rows->Value(0, QStringLiteral("id")).AsInteger() : 0;
          Row = {RoutingId, rows ? rows->Value(0, QStringLiteral("row_version")).AsString() : String()};
          GroupBox1->SetCaption(RoutingCaption + IntToStr(RoutingId));
          ShowOperations();
          // The routing just added is the list's current one.
          RefData::ReopenAt(routings, RoutingId);
          // ReopenAt has moved the list to the new row, so the place taken on entry is replaced;
          // the last step would otherwise lead back to the old row.
          place = RefData::PlaceOf(routings);
          // From here on the routing is a stored one: a second save in the same showing takes the
          // update branch instead of inserting another row.
          SetTag(0);
        } else {
          // The routing as it was read: another user's change meanwhile is not overwritten.
          const RefData::TRowWrite done = RefData::WriteRowAsRead(
              QStringLiteral("UPDATE mnf_proc_tech.proc_tech SET s_caption=") + name +
                  QStringLiteral(", id_inventory_items=") + IntToStr(ProductId) + QStringLiteral(", id_gds=") +
                  IntToStr(MaterialId) + QStringLiteral(" where id="),
              Row, &Row.Version);
          if (done != RefData::TRowWrite::Done) {
            SetModalResult(mrNone);
            // On a yes the stored row replaces the input and, through LoadRoutingRow, the version
            // and the kept texts; a row that can't be reloaded is reported as deleted. On a no the
            // input stays. The return skips the update of the kept texts, so unsaved input still
            // counts as changed.
            if (RefData::AskReloadChangedRow(done)) {
              if (RefData::ReloadRow(routings, Row.Id))
                LoadRoutingRow(routings);
              else
                RefData::AskReloadChangedRow(RefData::TRowWrite::Deleted);
            }
            RefData::GoToPlace(routings, place);
            return;
          }
          // Nothing else here renews the row version after a successful update, so a second save
          // relies on the &Row.Version argument above.
          RefData::Reopen(routings);
        }
      } catch (...) {
        SetModalResult(mrNone);
        throw;
      }
      // Saved only once the server took it: after a refusal "Выход" still asks.
      FSavedProduct = Edit2->Text();
      FSavedName = Edit3->Text();
      FSavedMaterial = Edit4->Text();
    }
  }
  RefData::GoToPlace(routings, place);
}

// The parameter is set again each time because the key can change while the form is open: a new
// routing starts with the total opened for 0, and once the insert has returned 57 the total must
// be read for 57.
void TForm33::ReopenFullPrice() {
  full_price->Parameters()->ParamByName(QStringLiteral("id_pt"))->SetValue(RoutingId);
  RefData::Reopen(full_price);
}

void TForm33::Button1Click(TObject*) {
  TForm10* d = Form10;
  d->SetTag(1);
  if (ProductId == 0 || MaterialId == 0) {
    RefData::ShowError(QStringLiteral("Необходимо выбрать издение и материал."));
    return;
  }
  // Operations belong to a saved routing.
  if (RoutingId == 0) {
    RefData::ShowError(QStringLiteral("Необходимо сохранить техпроцесс."));
    return;
  }
  d->max_num->Parameters()->ParamByName(QStringLiteral("id_pt"))->SetValue(RoutingId);
  d->max_num->Open();
  RefData::SetEditNumber(d->Edit1, d->max_num, QStringLiteral("orderby"));
  d->Edit2->SetText(String());
  d->Edit3->SetValue(Null());
  // The dialog's save treats TypeId 0 as an empty type, so a type left from an earlier operation
  // can't slip into the new one.
  d->TypeId = 0;
  d->operation_state->Open();
  RefData::SetLookupKey(d->cb_operation_state, -1);
  d->ShowModal();
  d->max_num->Close();
  d->operation_state->Close();
  ReopenFullPrice();
}

void TForm33::Button2Click(TObject*) {
  TDataSet* operations = DataModule6->operation;
  if (!OnOwnOperation()) return;
  const RefData::TListPlace place = RefData::PlaceOf(operations);
  TForm10* d = Form10;
  d->SetTag(0);
  // The states must be open before the row is filled in, because the callback selects the
  // operation's state by key; they are closed again after the dialog.
  d->operation_state->Open();
  RefData::ShowRowDialog(d, operations, [d, operations] {
    d->TypeId = RefData::IntField(operations, QStringLiteral("id_type"));
    RefData::SetEditNumber(d->Edit1, operations, QStringLiteral("orderby"));
    d->Edit2->SetText(operations->FieldByName(QStringLiteral("s_type"))->AsString());
    RefData::SetEditNumber(d->Edit3, operations, QStringLiteral("price"));
    RefData::SetLookupKey(d->cb_operation_state, RefData::IntField(operations, QStringLiteral("id_state")));
  });
  d->operation_state->Close();
  RefData::GoToPlace(operations, place);
  // A changed price alters the routing's total, so it is read again.
  ReopenFullPrice();
}

void TForm33::Button3Click(TObject*) {
  // Only an operation of this routing, and the statement says so too.
  if (!OnOwnOperation()) return;
  RefData::DeleteCurrentRow(DataModule6->operation,
                            QStringLiteral("delete from mnf_operation.operation where id_proc_tech=") +
                                IntToStr(RoutingId) + QStringLiteral(" and id="),
                            QStringLiteral("Удалить строку (будет удалена вся спецификация ТП)?"));
  ReopenFullPrice();
}
