#include "app/refdata/OperationsForm.h"

#include "app/refdata/RoutingOperationDialog.h"
#include "app/refdata/OperationDialog.h"

TForm8* Form8 = nullptr;

IMPLEMENT_CLASS(TForm8, TRefListForm)
PUBLISHED_BEGIN(TForm8)
  PUBLISH_COMPONENT(DBGrid1);
PUBLISHED_END

TForm8::TForm8(TComponent* AOwner) : TRefListForm(AOwner) {
  DeleteText = QStringLiteral("delete from mnf_operation.operation_type where id=");
}

void TForm8::FormCreate(TObject*) {
  // Only the icon of the common set-up; the window keeps its border and loses its system menu (and so its
  // close box): it closes with "Выход" or Esc.
  const TFormBorderStyle border = BorderStyle();
  TBorderIcons icons = BorderIcons();
  PrepareAppWindow(this);
  SetBorderStyle(border);
  icons >> biSystemMenu;
  SetBorderIcons(icons);
}

void TForm8::Button1Click(TObject*) {
  Form9->Edit1->SetText(String());
  Form9->SetTag(1);
  Form9->ShowModal();
}

void TForm8::Button2Click(TObject*) {
  TDataSet* list = List();
  if (!RefData::HasRows(list)) return;
  const RefData::TListPlace place = RefData::PlaceOf(list);
  if (Tag() == 0) {
    Form9->SetTag(2);
    RefData::ShowRowDialog(Form9, list, [list] {
      Form9->Edit1->SetText(RefData::TrimmedField(list, QStringLiteral("s_caption")));
      Form9->Edit2->SetText(RefData::TrimmedField(list, QStringLiteral("s_description")));
    });
  } else {
    Form10->Edit2->SetText(RefData::TrimmedField(list, QStringLiteral("s_caption")));
    Form10->TypeId = RefData::IntField(list, QStringLiteral("id"));
    Close();
  }
  RefData::GoToPlace(list, place);
}
