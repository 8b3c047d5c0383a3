/*
 * Lists the staff positions and opens the shared dialog Form27 to add or change one. The handlers
 * pass the mode in the dialog's Tag, 1 for a new row and 0 for a change, and fill its controls
 * before it is shown.
 */
#include "app/refdata/PositionsForm.h"

#include "app/refdata/PositionDialog.h"
#include "app/shared/MainDataModule.h"

TForm26* Form26 = nullptr;

IMPLEMENT_CLASS(TForm26, TRefListForm)
PUBLISHED_BEGIN(TForm26)
  PUBLISH_COMPONENT(DBGrid1);
PUBLISHED_END

TForm26::TForm26(TComponent* AOwner) : TRefListForm(AOwner) {
  DeleteText = QStringLiteral("delete from hrms_staffpos.staffpos where id=");
}

void TForm26::Button1Click(TObject*) {
  TForm27* d = Form27;
  d->SetTag(1);
  d->cb_department->Open();
  d->Edit1->SetText(String());
  d->Edit2->SetText(String());
  d->cb_department->First();
  d->ShowModal();
}

void TForm26::Button2Click(TObject*) {
  TDataSet* list = List();
  if (!RefData::HasRows(list)) return;
  const RefData::TListPlace place = RefData::PlaceOf(list);
  TForm27* d = Form27;
  d->SetTag(0);
  // Opened before the fill callback runs, since SetLookupKey there needs the departments to select
  // from.
  d->cb_department->Open();
  RefData::ShowRowDialog(d, list, [d, list] {
    d->Edit1->SetText(RefData::TrimmedField(list, QStringLiteral("s_caption")));
    d->Edit2->SetText(RefData::TrimmedField(list, QStringLiteral("s_description")));
    RefData::SetLookupKey(d->p_department, RefData::IntField(list, QStringLiteral("id_department")));
  });
  RefData::GoToPlace(list, place);
  d->cb_department->Close();
}
