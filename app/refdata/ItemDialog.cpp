/*
 * Edits one inventory item and builds its INSERT and UPDATE. The items list calls OpenTables,
 * fills the boxes, shows the dialog and calls CloseTables afterwards. Button1Click checks the
 * numbers first and the required texts next, derives the paint flag from the consumption and hands
 * both statements to SaveDialogRow.
 */
#include "app/refdata/ItemDialog.h"

#include "app/shared/MainDataModule.h"

TForm7* Form7 = nullptr;

IMPLEMENT_CLASS(TForm7, TRefDialogForm)
PUBLISHED_BEGIN(TForm7)
  PUBLISH_COMPONENT(Edit1);
  PUBLISH_COMPONENT(Edit2);
  PUBLISH_COMPONENT(Edit3);
  PUBLISH_COMPONENT(Edit4);
  PUBLISH_COMPONENT(Edit5);
  PUBLISH_COMPONENT(cb_msm);
  PUBLISH_COMPONENT(combo_nomenclature);
  PUBLISH_COMPONENT(cb_operation_state);
  PUBLISH_COMPONENT(Button1);
  PUBLISH_COMPONENT(Button2);
  PUBLISH_COMPONENT(msm);
  PUBLISH_COMPONENT(nomenclature);
  PUBLISH_COMPONENT(operation_state);
  PUBLISH_COMPONENT(DataSource1);
  PUBLISH_COMPONENT(DataSource2);
  PUBLISH_COMPONENT(DataSource3);
  PUBLISH_METHOD(FormActivate);
  PUBLISH_METHOD(FormClose);
  PUBLISH_METHOD(Edit2KeyPress);
  PUBLISH_METHOD(Button1Click);
PUBLISHED_END

void TForm7::FormCreate(TObject* Sender) {
  // The units are read when the dialog is opened (OpenTables), not at the login that makes the window.
  TRefDialogForm::FormCreate(Sender);
}

void TForm7::FormActivate(TObject*) { Edit1->SetFocus(); }

// Closes one table of the three; the caller's CloseTables closes the rest and finds this one
// closed already.
void TForm7::FormClose(TObject*, TCloseAction&) { nomenclature->Close(); }

// The caller runs this before it sets the lookup keys, and pairs it with CloseTables once
// ShowModal has returned.
void TForm7::OpenTables() {
  msm->Open();
  operation_state->Open();
  nomenclature->Open();
}

void TForm7::CloseTables() {
  operation_state->Close();
  nomenclature->Close();
  msm->Close();
}

// Key is passed by reference, which lets NumberKeyPress alter it; a VCL key handler drops a
// character by setting Key to zero.
void TForm7::Edit2KeyPress(TObject*, Char& Key) { RefData::NumberKeyPress(Key); }

void TForm7::Button1Click(TObject*) {
  // Edit3 is labelled as a length, but its value goes to the column width.
  if (!RefData::RequireNumbers(
          {{Edit3, u"Длина (мм)"}, {Edit4, u"Толщина (мм)"}, {Edit2, u"Масса"}, {Edit5, u"Расход краски"}}))
    return;
  // Type and unit are required as well: without them the item would be stored with key 0.
  if (!RefData::RequireFilled({Edit1->Text(), cb_operation_state->Text(), cb_msm->Text()})) return;
  // The four numbers go into the SQL without quotes, so they must come from NumberSql and not from
  // the raw box text.
  const String massa = RefData::NumberSql(Edit2), width = RefData::NumberSql(Edit3);
  const String thick = RefData::NumberSql(Edit4), ralCons = RefData::NumberSql(Edit5);
  // Painted when a paint consumption above zero is given.
  const String flag = RefData::EditNumber(Edit5) > 0 ? QStringLiteral("1") : QStringLiteral("0");
  const String name = QuotedSqlStr(Trim(Edit1->Text()));
  const String group = IntToStr(RefData::LookupKey(combo_nomenclature));
  // The lookups are saved by key, while the check above looks at their displayed text.
  const String type = IntToStr(RefData::LookupKey(cb_operation_state));
  const String unit = IntToStr(RefData::LookupKey(cb_msm));
  TADOQuery* list = DataModule6->inventory_items;
  // The sort is noted before the save and set again after it, so the list keeps the user's order
  // whatever the save does to the query.
  const String sort = list->Sort();
  // The paint flag is sent as a cast number: a consumption of 12 gives 1::t_boolean, and 0 gives
  // 0::t_boolean.
  RefData::SaveDialogRow(
      this, list,
      QStringLiteral("insert into cmn_inventory_items.inventory_items(marka, id_nom, massa,id_type, width, thick, ral, "
                     "id_msm, ral_cons)VALUES(") +
          name + QStringLiteral(" , ") + group + QStringLiteral(", ") + massa + QStringLiteral(", ") + type +
          QStringLiteral(", ") + width + QStringLiteral(", ") + thick + QStringLiteral(", ") + flag +
          QStringLiteral("::t_boolean, ") + unit + QStringLiteral(", ") + ralCons + QStringLiteral(")"),
      QStringLiteral("UPDATE cmn_inventory_items.inventory_items SET marka=") + name + QStringLiteral(", massa=") +
          massa + QStringLiteral(", id_nom=") + group + QStringLiteral(", id_type=") + type +
          QStringLiteral(", width=") + width + QStringLiteral(", thick=") + thick + QStringLiteral(", ral=") + flag +
          QStringLiteral("::t_boolean, id_msm=") + unit + QStringLiteral(", ral_cons=") + ralCons +
          QStringLiteral(" where id="));
  list->SetSort(sort);
}
