/*
 * Edits one department: its name, description, parent and, for a warehouse, its kind. The list
 * form sets Tag, opens cb_department and calls ShowWarehouseKind; Button1Click then validates and
 * passes INSERT and UPDATE texts to SaveDialogRow, and FormClose closes the parent table. The item
 * index of type_combo is the stored kind, with -1 for no warehouse.
 */
#include "app/refdata/DepartmentDialog.h"

#include "app/shared/RefDataForms.h"
#include "app/shared/MainDataModule.h"

TForm31* Form31 = nullptr;

IMPLEMENT_CLASS(TForm31, TRefDialogForm)
PUBLISHED_BEGIN(TForm31)
  PUBLISH_COMPONENT(Edit1);
  PUBLISH_COMPONENT(Edit2);
  PUBLISH_COMPONENT(p_department);
  PUBLISH_COMPONENT(CheckBox1);
  PUBLISH_COMPONENT(Label3);
  PUBLISH_COMPONENT(type_combo);
  PUBLISH_COMPONENT(Button1);
  PUBLISH_COMPONENT(Button2);
  PUBLISH_COMPONENT(cb_department);
  PUBLISH_COMPONENT(DataSource1);
  PUBLISH_METHOD(FormClose);
  PUBLISH_METHOD(CheckBox1Click);
  PUBLISH_METHOD(Button1Click);
PUBLISHED_END

void TForm31::FormClose(TObject*, TCloseAction&) { cb_department->Close(); }

void TForm31::ShowWarehouseKind(Integer Kind) {
  // A kind outside the combo's list counts as no warehouse: with three items, 0 to 2 tick the box,
  // while -1 and 3 clear it.
  const bool warehouse = Kind >= 0 && Kind < type_combo->Items()->Count();
  CheckBox1->SetChecked(warehouse);
  type_combo->SetEnabled(warehouse);
  Label3->SetEnabled(warehouse);
  // The index is set after the tick box: should changing the tick run CheckBox1Click, which picks
  // item 0, the real kind still wins.
  type_combo->SetItemIndex(warehouse ? Kind : -1);
}

void TForm31::CheckBox1Click(TObject*) {
  const bool warehouse = CheckBox1->Checked();
  // Ticking starts at the first kind; clearing gives -1, the value later saved as type.
  type_combo->SetItemIndex(warehouse ? 0 : -1);
  type_combo->SetEnabled(warehouse);
  Label3->SetEnabled(warehouse);
}

void TForm31::Button1Click(TObject*) {
  if (!RefData::RequireFilled({Edit1->Text()})) return;
  TDataSet* list = DataModule6->department;
  const Integer parent = RefData::LookupKey(p_department);
  // A department cannot hang below itself (the enterprise, row 0, is the root and its own parent).
  const Integer self = Tag() != 1 ? RefData::IntField(list, QStringLiteral("id")) : 0;
  // A new row has no key yet, so self is 0 and the check is skipped. When row 5 is changed, parent
  // 5 is refused and parent 3 passes.
  if (self != 0 && parent == self) {
    RefData::ShowError(QStringLiteral("Подразделение не может быть родительским для самого себя!"));
    return;
  }
  const Integer kind = type_combo->ItemIndex();
  // The kind is saved twice, as its index in type and as its text in s_type, so reordering the
  // combo's items would change what stored numbers mean.
  const String kindText = QuotedSqlStr(kind >= 0 ? type_combo->Items()->Strings(kind) : String());
  const String name = QuotedSqlStr(Trim(Edit1->Text())), description = QuotedSqlStr(Trim(Edit2->Text()));
  RefData::SaveDialogRow(
      this, list,
      QStringLiteral(
          "insert into cmn_department.department(s_caption, s_description, id_parent, type, s_type)VALUES(") +
          name + QStringLiteral(" ,") + description + QStringLiteral(", ") + IntToStr(parent) + QStringLiteral(", ") +
          IntToStr(kind) + QStringLiteral(",") + kindText + QStringLiteral(")"),
      QStringLiteral("UPDATE cmn_department.department SET s_caption=") + name + QStringLiteral(", s_description=") +
          description + QStringLiteral(", id_parent=") + IntToStr(parent) + QStringLiteral(", type=") + IntToStr(kind) +
          QStringLiteral(", s_type=") + kindText + QStringLiteral(" where id="));
}
