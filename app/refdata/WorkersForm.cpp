/*
 * One shared dialog, Form2, serves both adding and changing a worker: its Tag is set to 1 or 2
 * before it shows, and PersonId and AddedId carry row ids between the two windows. Both paths open
 * the dialog's lookup tables afresh first and reread the list afterwards. In picker mode the
 * second button hands the current row to Form11 by property name and closes the list, without
 * touching the dialog.
 */
#include "app/refdata/WorkersForm.h"

#include "app/refdata/WorkerDialog.h"
#include "app/shared/MainDataModule.h"

TForm5* Form5 = nullptr;

IMPLEMENT_CLASS(TForm5, TRefListForm)
PUBLISHED_BEGIN(TForm5)
  PUBLISH_COMPONENT(DBGrid1);
  PUBLISH_FIELD(Picked, &TForm5::Picked);
PUBLISHED_END

void TForm5::FormActivate(TObject* Sender) {
  // Cleared before the base activation, so that a choice left from an earlier showing is not taken
  // for a new one.
  Picked = 0;
  TRefListForm::FormActivate(Sender);
}

namespace {
// The dialog's lookup tables, read afresh and at their first rows.
void OpenDialogTables(TForm2* d) {
  for (TADOTable* t : {d->staffpos, d->roles, d->department}) {
    // Without the Close, Open would leave an already open table as it is, and rows added since the
    // last showing would be missing.
    t->Close();
    t->Open();
    t->First();
  }
}
}  // namespace

void TForm5::Button1Click(TObject*) {
  TForm2* d = Form2;
  d->Edit1->SetText(String());
  d->Edit2->SetText(String());
  d->Edit3->SetText(String());
  d->SetCaption(QStringLiteral("Заведение данных нового работника"));
  d->SetTag(1);
  // Zeroed before the dialog shows, so a cancelled dialog leaves 0 and the list is simply
  // reopened; an id such as 57 makes that worker the current row.
  d->AddedId = 0;
  OpenDialogTables(d);
  d->ShowModal();
  if (d->AddedId > 0)
    RefData::ReopenAt(List(), d->AddedId);
  else
    RefData::Reopen(List());
}

void TForm5::Button2Click(TObject*) {
  TDataSet* list = List();
  if (Tag() != 0) {
    // Picker of the shift-record entry: the worker's name and id go to its name box and members.
    if (RefData::HasRows(list)) {
      const Integer id = RefData::IntField(list, QStringLiteral("id"));
      RefData::SetOpenerText(QStringLiteral("Form11"), QStringLiteral("Edit1"),
                             RefData::TrimmedField(list, QStringLiteral("s_caption")));
      RefData::SetOpenerInt(QStringLiteral("Form11"), QStringLiteral("WorkerId"), id);
      RefData::SetOpenerInt(QStringLiteral("Form11"), QStringLiteral("PersonId"), id);
    }
    // Set for an empty list too; Form11's box and ids then stay as they were.
    Picked = 1;
    Close();
    return;
  }
  if (!RefData::HasRows(list)) return;
  // Taken before the dialog, because reopening the list loses the current row; GoToPlace uses it
  // to return there.
  const RefData::TListPlace place = RefData::PlaceOf(list);
  TForm2* d = Form2;
  d->SetCaption(QStringLiteral("Изменение данных работника"));
  d->SetTag(2);
  OpenDialogTables(d);
  RefData::ShowRowDialog(d, list, [d, list] {
    d->Edit1->SetText(RefData::TrimmedField(list, QStringLiteral("s_second_name")));
    d->Edit2->SetText(RefData::TrimmedField(list, QStringLiteral("s_first_name")));
    d->Edit3->SetText(RefData::TrimmedField(list, QStringLiteral("s_third_name")));
    RefData::SetLookupKey(d->LCB_roles, RefData::IntField(list, QStringLiteral("role_id")));
    RefData::SetLookupKey(d->LCB_department, RefData::IntField(list, QStringLiteral("dep_id")));
    RefData::SetLookupKey(d->LCB_staffpos, RefData::IntField(list, QStringLiteral("staff_id")));
    d->PersonId = RefData::IntField(list, QStringLiteral("id"));
  });
  RefData::Reopen(list);
  RefData::GoToPlace(list, place);
}

void TForm5::Button3Click(TObject*) {
  // The statement stops after "id =", leaving the current row's key to DeleteCurrentRow.
  RefData::DeleteCurrentRow(List(), QStringLiteral("delete from cmn_contractor.person where id ="),
                            QStringLiteral("Удалить работника?"), Form2->cmd_person);
}
