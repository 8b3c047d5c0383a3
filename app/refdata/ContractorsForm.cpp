/*
 * Lists legal entities and drives the shared dialog TForm14 to add or change one. Button1Click
 * blanks the boxes and shows it with Tag 1; Button2Click shows it with Tag 0, filled from the
 * current row, and then returns the list to its place.
 */
#include "app/refdata/ContractorsForm.h"

#include "app/refdata/ContractorDialog.h"

TForm34* Form34 = nullptr;

IMPLEMENT_CLASS(TForm34, TRefListForm)
PUBLISHED_BEGIN(TForm34)
  PUBLISH_COMPONENT(DBGrid1);
PUBLISHED_END

TForm34::TForm34(TComponent* AOwner) : TRefListForm(AOwner) {
  DeleteText = QStringLiteral("delete from cmn_contractor.jur_person where id=");
}

void TForm34::Button1Click(TObject*) {
  TForm14* d = Form14;
  d->SetTag(1);
  // One dialog object serves every showing, so texts left from the last one are cleared.
  for (TEdit* e : {d->Edit1, d->Edit2, d->Edit3, d->Edit4}) e->SetText(String());
  d->ShowModal();
}

void TForm34::Button2Click(TObject*) {
  TDataSet* list = List();
  if (!RefData::HasRows(list)) return;
  const RefData::TListPlace place = RefData::PlaceOf(list);
  // With another Tag no dialog opens.
  if (Tag() == 0) {
    TForm14* d = Form14;
    d->SetTag(0);
    RefData::ShowRowDialog(d, list, [d, list] {
      d->Edit2->SetText(RefData::TrimmedField(list, QStringLiteral("s_caption")));
      d->Edit1->SetText(RefData::TrimmedField(list, QStringLiteral("s_full_caption")));
      d->Edit3->SetText(RefData::TrimmedField(list, QStringLiteral("s_inn")));
      d->Edit4->SetText(RefData::TrimmedField(list, QStringLiteral("s_ogrn")));
    });
  }
  RefData::GoToPlace(list, place);
}
