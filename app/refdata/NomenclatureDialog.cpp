/*
 * Saves one group of items with its department. The list form opens cb_department, sets Tag and
 * fills the boxes; Button1Click requires a name and gives SaveDialogRow an INSERT and an UPDATE,
 * and FormClose closes the lookup table.
 */
#include "app/refdata/NomenclatureDialog.h"

#include "app/shared/RefDataForms.h"
#include "app/shared/MainDataModule.h"

TForm29* Form29 = nullptr;

IMPLEMENT_CLASS(TForm29, TRefDialogForm)
PUBLISHED_BEGIN(TForm29)
  PUBLISH_COMPONENT(Edit1);
  PUBLISH_COMPONENT(p_department);
  PUBLISH_COMPONENT(Button1);
  PUBLISH_COMPONENT(Button2);
  PUBLISH_COMPONENT(cb_department);
  PUBLISH_COMPONENT(DataSource1);
  PUBLISH_METHOD(FormClose);
  PUBLISH_METHOD(Button1Click);
PUBLISHED_END

void TForm29::FormClose(TObject*, TCloseAction&) { cb_department->Close(); }

void TForm29::Button1Click(TObject*) {
  if (!RefData::RequireFilled({Edit1->Text()})) return;
  const String name = QuotedSqlStr(Trim(Edit1->Text()));
  // The department is not part of the check above; its key goes into the SQL as a bare number.
  const String department = IntToStr(RefData::LookupKey(p_department));
  RefData::SaveDialogRow(
      this, DataModule6->nomenclature,
      QStringLiteral("insert into cmn_inventory_items.nomenclature(s_caption, id_department)VALUES(") + name +
          QStringLiteral(" ,") + department + QStringLiteral(")"),
      QStringLiteral("UPDATE cmn_inventory_items.nomenclature SET s_caption=") + name +
          QStringLiteral(", id_department=") + department + QStringLiteral(" where id="));
}
