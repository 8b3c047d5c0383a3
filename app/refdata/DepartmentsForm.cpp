/*
 * Lists departments and drives the shared dialog TForm31 to add or change one. Both handlers open
 * the dialog's parent table before showing it, and the dialog closes that table in its own
 * FormClose. Tag 1 marks a new row and 0 a change, after which the list returns to the place noted
 * before.
 */
#include "app/refdata/DepartmentsForm.h"

#include "app/refdata/DepartmentDialog.h"
#include "app/shared/MainDataModule.h"

TForm30* Form30 = nullptr;

IMPLEMENT_CLASS(TForm30, TRefListForm)
PUBLISHED_BEGIN(TForm30)
  PUBLISH_COMPONENT(DBGrid1);
PUBLISHED_END

TForm30::TForm30(TComponent* AOwner) : TRefListForm(AOwner) {
  DeleteText = QStringLiteral("delete from cmn_department.department where id=");
}

void TForm30::Button1Click(TObject*) {
  TForm31* d = Form31;
  d->SetTag(1);
  d->cb_department->Open();
  d->Edit1->SetText(String());
  d->Edit2->SetText(String());
  d->cb_department->First();
  // Clears a warehouse kind left from an earlier showing.
  d->ShowWarehouseKind(-1);
  d->ShowModal();
}

void TForm30::Button2Click(TObject*) {
  TDataSet* list = List();
  if (!RefData::HasRows(list)) return;
  const RefData::TListPlace place = RefData::PlaceOf(list);
  TForm31* d = Form31;
  d->SetTag(0);
  // Opened before the row is loaded, because the parent's key is set in the lookup below.
  d->cb_department->Open();
  RefData::ShowRowDialog(d, list, [d, list] {
    d->Edit1->SetText(RefData::TrimmedField(list, QStringLiteral("s_caption")));
    d->Edit2->SetText(RefData::TrimmedField(list, QStringLiteral("s_description")));
    d->ShowWarehouseKind(RefData::IntField(list, QStringLiteral("type")));
    RefData::SetLookupKey(d->p_department, RefData::IntField(list, QStringLiteral("id_parent")));
  });
  RefData::GoToPlace(list, place);
}
