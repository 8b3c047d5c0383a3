/*
 * Saves one operation type with its name and description. FormCreate prepares the window but keeps
 * its border, FormActivate puts the focus on the name, and Button1Click requires the name and
 * passes an INSERT and an UPDATE to SaveDialogRow.
 */
#include "app/refdata/OperationDialog.h"

#include "app/shared/RefDataForms.h"
#include "app/shared/MainDataModule.h"

TForm9* Form9 = nullptr;

IMPLEMENT_CLASS(TForm9, TRefDialogForm)
PUBLISHED_BEGIN(TForm9)
  PUBLISH_COMPONENT(Edit1);
  PUBLISH_COMPONENT(Edit2);
  PUBLISH_COMPONENT(Button1);
  PUBLISH_COMPONENT(Button2);
  PUBLISH_METHOD(FormCreate);
  PUBLISH_METHOD(FormActivate);
  PUBLISH_METHOD(Button1Click);
PUBLISHED_END

void TForm9::FormCreate(TObject*) {
  // The icon only: the dialog keeps its own border.
  const TFormBorderStyle border = BorderStyle();
  const TBorderIcons icons = BorderIcons();
  PrepareAppWindow(this);
  // Border and icons are read before PrepareAppWindow and put back after it, so whatever it sets
  // for them does not last.
  SetBorderStyle(border);
  SetBorderIcons(icons);
}

void TForm9::FormActivate(TObject*) { Edit1->SetFocus(); }

void TForm9::Button1Click(TObject*) {
  if (!RefData::RequireFilled({Edit1->Text()})) return;
  // Blanks around both texts are cut before quoting, so they are not stored.
  const String name = QuotedSqlStr(Trim(Edit1->Text())), description = QuotedSqlStr(Trim(Edit2->Text()));
  RefData::SaveDialogRow(this, DataModule6->operation_type,
                         QStringLiteral("insert into mnf_operation.operation_type(s_caption, s_description)VALUES(") +
                             name + QStringLiteral(" ,") + description + QStringLiteral(")"),
                         QStringLiteral("UPDATE mnf_operation.operation_type SET s_caption=") + name +
                             QStringLiteral(", s_description=") + description + QStringLiteral(" where id="));
}
