/*
 * Checks and writes one worker, as a new row or as a change of the one read into Row. The save
 * handler requires all six inputs, makes sure the composed full name fits its column, and only
 * then builds SQL; Tag 1 inserts, other values update. Both branches run through cmd_person, and a
 * successful save closes the dialog.
 */
#include "app/refdata/WorkerDialog.h"

#include "app/shared/RefDataForms.h"
#include "app/shared/MainDataModule.h"

TForm2* Form2 = nullptr;

IMPLEMENT_CLASS(TForm2, TRefDialogForm)
PUBLISHED_BEGIN(TForm2)
  PUBLISH_COMPONENT(Edit1);
  PUBLISH_COMPONENT(Edit2);
  PUBLISH_COMPONENT(Edit3);
  PUBLISH_COMPONENT(LCB_department);
  PUBLISH_COMPONENT(LCB_staffpos);
  PUBLISH_COMPONENT(LCB_roles);
  PUBLISH_COMPONENT(Button1);
  PUBLISH_COMPONENT(Button2);
  PUBLISH_COMPONENT(staffpos);
  PUBLISH_COMPONENT(roles);
  PUBLISH_COMPONENT(department);
  PUBLISH_COMPONENT(DataSource1);
  PUBLISH_COMPONENT(DataSource2);
  PUBLISH_COMPONENT(DataSource3);
  PUBLISH_COMPONENT(cmd_person);
  PUBLISH_FIELD(PersonId, &TForm2::PersonId);
  PUBLISH_METHOD(FormActivate);
  PUBLISH_METHOD(FormClose);
  PUBLISH_METHOD(Button1Click);
PUBLISHED_END

void TForm2::FormActivate(TObject*) { Edit1->SetFocus(); }

// The three lookup tables are closed with the dialog, so they have to be opened again before the
// next showing.
void TForm2::FormClose(TObject*, TCloseAction&) {
  staffpos->Close();
  roles->Close();
  department->Close();
}

void TForm2::Button1Click(TObject*) {
  if (!RefData::RequireFilled({Edit1->Text(), Edit2->Text(), Edit3->Text(), LCB_roles->Text(),
                               LCB_department->Text(), LCB_staffpos->Text()}))
    return;
  // The trimmed parts are used both for the length check and for the statements, so the length
  // measured is the one stored.
  const String second = Trim(Edit1->Text()), first = Trim(Edit2->Text()), third = Trim(Edit3->Text());
  // The full name is one column: the three parts together must fit it. The longest part is the one to shorten.
  const String composed = second + u' ' + first + u' ' + third;
  // A result of 0 or less switches the check off. With parts of 20, 12 and 15 characters the two
  // blanks make 49, so a column of 45 refuses the name although each part alone would fit.
  const Integer most = RefData::ColumnLength(QStringLiteral("cmn_contractor.person"), QStringLiteral("s_caption"));
  if (most > 0 && composed.size() > most) {
    const std::pair<TEdit*, const char16_t*> parts[] = {{Edit1, u"Фамилия"}, {Edit2, u"Имя"}, {Edit3, u"Отчество"}};
    const auto* longest = &parts[0];
    // The strict comparison keeps the earlier part on a tie: lengths 15, 15 and 10 point to the
    // first edit.
    for (const auto& p : parts)
      if (Trim(p.first->Text()).size() > Trim(longest->first->Text()).size()) longest = &p;
    RefData::RefuseBox(
        longest->first,
        QStringLiteral("ФИО длиннее %1 символов: сократите «%2».").arg(most).arg(QString::fromUtf16(longest->second)));
    return;
  }
  // Quoted only after the length check, since quoting adds characters that the column does not
  // store.
  const String fullName = QuotedSqlStr(composed);
  // The controls show captions, but the person row stores the keys behind them.
  const String position = IntToStr(RefData::LookupKey(LCB_staffpos));
  const String dep = IntToStr(RefData::LookupKey(LCB_department));
  const String role = IntToStr(RefData::LookupKey(LCB_roles));
  if (Tag() != 1) {
    // The worker as the list read them: another user's change meanwhile is not overwritten.
    const RefData::TRowWrite done = RefData::WriteRowAsRead(
        QStringLiteral("UPDATE cmn_contractor.person SET s_caption=") + fullName + QStringLiteral(", s_second_name=") +
            QuotedSqlStr(second) + QStringLiteral(", s_first_name=") + QuotedSqlStr(first) +
            QStringLiteral(", s_third_name=") + QuotedSqlStr(third) + QStringLiteral(", id_staffpos=") + position +
            QStringLiteral(", id_department=") + dep + QStringLiteral(", id_role=") + role +
            QStringLiteral(" where id="),
        Row, &Row.Version, cmd_person);
    // A refused update leaves the handler before its Close(), with the outcome passed on to
    // RefusedRowSave.
    if (done != RefData::TRowWrite::Done) {
      RefData::RefusedRowSave(this, DataModule6->workers, done);
      return;
    }
    Close();
    return;
  }
  const String sql = QStringLiteral(
                         "INSERT INTO cmn_contractor.person (s_caption, s_second_name, s_first_name, s_third_name, "
                         "id_staffpos, id_department, id_role)VALUES(") +
                     fullName + QStringLiteral(", ") + QuotedSqlStr(second) + QStringLiteral(", ") +
                     QuotedSqlStr(first) + QStringLiteral(", ") + QuotedSqlStr(third) + QStringLiteral(", ") +
                     position + QStringLiteral(", ") + dep + QStringLiteral(", ") + role +
                     QStringLiteral(") returning id");
  const _Recordset rows = RefData::ExecuteChange(sql, cmd_person);
  // The key comes from the insert's own "returning id"; if no row comes back, AddedId keeps its
  // earlier value.
  if (rows && rows->RecordCount() > 0) AddedId = rows->Value(0, QStringLiteral("id")).AsInteger();
  Close();
}
