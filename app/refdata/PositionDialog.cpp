/*
 * Checks and writes one staff position: the button handler requires the caption, quotes the
 * trimmed texts, turns the chosen department into its key and hands the finished statements to
 * SaveDialogRow. The list form opens the department table before it shows the dialog.
 */
#include "app/refdata/PositionDialog.h"

#include "app/shared/RefDataForms.h"
#include "app/shared/MainDataModule.h"

TForm27* Form27 = nullptr;

IMPLEMENT_CLASS(TForm27, TRefDialogForm)
PUBLISHED_BEGIN(TForm27)
  PUBLISH_COMPONENT(Edit1);
  PUBLISH_COMPONENT(Edit2);
  PUBLISH_COMPONENT(p_department);
  PUBLISH_COMPONENT(Button1);
  PUBLISH_COMPONENT(Button2);
  PUBLISH_COMPONENT(cb_department);
  PUBLISH_COMPONENT(DataSource1);
  PUBLISH_METHOD(Button1Click);
PUBLISHED_END

void TForm27::Button1Click(TObject*) {
  if (!RefData::RequireFilled({Edit1->Text()})) return;
  const String name = QuotedSqlStr(Trim(Edit1->Text())), description = QuotedSqlStr(Trim(Edit2->Text()));
  const String department = IntToStr(RefData::LookupKey(p_department));
  // Both statements are built whatever the mode; the update stops at "where id=", so the row's key
  // still has to be added.
  RefData::SaveDialogRow(
      this, DataModule6->staffpos,
      QStringLiteral("insert into hrms_staffpos.staffpos(s_caption, s_description, id_department)VALUES(") + name +
          QStringLiteral(" ,") + description + QStringLiteral(", ") + department + QStringLiteral(")"),
      QStringLiteral("UPDATE hrms_staffpos.staffpos SET s_caption=") + name + QStringLiteral(", s_description=") +
          description + QStringLiteral(", id_department=") + department + QStringLiteral(" where id="));
}
