/*
 * Saves one legal entity from four edit boxes. The list form sets Tag and fills the boxes before
 * showing the dialog; Button5Click then checks the full name, quotes the four texts and hands
 * SaveDialogRow an INSERT and an UPDATE to cover both uses.
 */
#include "app/refdata/ContractorDialog.h"

#include "app/shared/RefDataForms.h"
#include "app/shared/MainDataModule.h"

TForm14* Form14 = nullptr;

IMPLEMENT_CLASS(TForm14, TRefDialogForm)
PUBLISHED_BEGIN(TForm14)
  PUBLISH_COMPONENT(Edit1);
  PUBLISH_COMPONENT(Edit2);
  PUBLISH_COMPONENT(Edit3);
  PUBLISH_COMPONENT(Edit4);
  PUBLISH_COMPONENT(Button5);
  PUBLISH_COMPONENT(Button6);
  PUBLISH_METHOD(Button5Click);
PUBLISHED_END

void TForm14::Button5Click(TObject*) {
  // Edit1, the full name, is the one box that is checked here.
  if (!RefData::RequireFilled({Edit1->Text()})) return;
  // The names and numbers are stored as typed, blanks included.
  const String shortName = QuotedSqlStr(Edit2->Text()), fullName = QuotedSqlStr(Edit1->Text());
  const String ogrn = QuotedSqlStr(Edit4->Text()), inn = QuotedSqlStr(Edit3->Text());
  // The UPDATE text stops at "WHERE id=", so it is no complete statement until a row key follows
  // it.
  RefData::SaveDialogRow(
      this, DataModule6->jur_person,
      QStringLiteral("INSERT INTO cmn_contractor.jur_person(s_caption, s_full_caption, s_ogrn, s_inn)VALUES(") +
          shortName + QStringLiteral(",") + fullName + QStringLiteral(" ,") + ogrn + QStringLiteral(", ") + inn +
          QStringLiteral(")"),
      QStringLiteral("UPDATE cmn_contractor.jur_person  SET s_caption=") + shortName +
          QStringLiteral(", s_full_caption=") + fullName + QStringLiteral(", s_ogrn=") + ogrn +
          QStringLiteral(", s_inn=") + inn + QStringLiteral(" WHERE id="));
}
