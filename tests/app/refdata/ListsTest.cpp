// The list-and-dialog pairs: add, change and delete through the windows, with names that carry quotes and
// statement-like text, the filter as you type, the required-field message, the delete question and the
// return to the record after a change.
#include <QDir>

#include "app/refdata/ContractorDialog.h"
#include "app/refdata/WorkerDialog.h"
#include "app/refdata/PositionsForm.h"
#include "app/refdata/PositionDialog.h"
#include "app/refdata/NomenclatureForm.h"
#include "app/refdata/NomenclatureDialog.h"
#include "app/refdata/ItemsForm.h"
#include "app/refdata/DepartmentsForm.h"
#include "app/refdata/DepartmentDialog.h"
#include "app/refdata/RolesForm.h"
#include "app/refdata/ContractorsForm.h"
#include "app/refdata/AdministrationRolesForm.h"
#include "app/refdata/WorkersForm.h"
#include "app/shared/MainDataModule.h"
#include "app/refdata/ItemDialog.h"
#include "app/refdata/OperationsForm.h"
#include "app/refdata/OperationDialog.h"
#include "tests/app/EditChoice.h"
#include "tests/app/refdata/RefDataFixture.h"

namespace {
struct TPairCase {
  const char* Name;
  std::function<TRefListForm*()> List;
  std::function<TDataSet*()> Data;  // the list's data set; nullptr when the list opens its own
  QString Table, Column;            // where the typed name is stored
  std::function<TCustomForm*()> Dialog;
  std::function<TWinControl*()> NameEdit;
  std::function<TControl*()> Save;
  std::function<void(RefDataTest&, TTestDriver&, const QString&)> FillRest;  // other fields a new row needs
  QString DeleteQuestion = QStringLiteral("Удалить строку?");
};

template <class F>
TControl* Cancel(F* Form) {
  for (Integer i = 0; i < Form->ComponentCount(); ++i)
    if (auto* b = dynamic_cast<TButton*>(Form->Components(i)); b && b->Cancel()) return b;
  return nullptr;
}

const TPairCase& CaseAt(size_t i);

class PairTest : public RefDataTest, public ::testing::WithParamInterface<size_t> {
 public:
  void TypeText(TWinControl* Edit, const QString& Text) { TypeInto(Edit, Text); }
};

const std::vector<TPairCase>& Cases() {
  static const std::vector<TPairCase> cases = {
      {"departments", [] { return Form30; }, [] { return DataModule6->department; }, "cmn_department.department",
       "s_caption", [] { return Form31; }, [] { return Form31->Edit1; }, [] { return Form31->Button1; }, nullptr},
      {"positions", [] { return Form26; }, [] { return DataModule6->staffpos; }, "hrms_staffpos.staffpos", "s_caption",
       [] { return Form27; }, [] { return Form27->Edit1; }, [] { return Form27->Button1; },
       [](RefDataTest&, TTestDriver& D, const QString&) { D.ChooseItem(Form27->p_department, "Участок гибки"); }},
      {"workers", [] { return Form5; }, [] { return DataModule6->workers; }, "cmn_contractor.person", "s_second_name",
       [] { return Form2; }, [] { return Form2->Edit1; }, [] { return Form2->Button1; },
       [](RefDataTest& T, TTestDriver& D, const QString&) {
         static_cast<PairTest&>(T).TypeText(Form2->Edit2, QStringLiteral("Иван"));
         static_cast<PairTest&>(T).TypeText(Form2->Edit3, QStringLiteral("Ильич"));
         D.ChooseItem(Form2->LCB_department, "Участок гибки");
         D.ChooseItem(Form2->LCB_staffpos, "Гибщик");
         D.ChooseItem(Form2->LCB_roles, "Рабочий");
       },
       QStringLiteral("Удалить работника?")},
      {"counterparties", [] { return Form34; }, [] { return DataModule6->jur_person; }, "cmn_contractor.jur_person",
       "s_full_caption", [] { return Form14; }, [] { return Form14->Edit1; }, [] { return Form14->Button5; },
       // The list filters and sorts by the short name: the same text goes there.
       [](RefDataTest& T, TTestDriver&, const QString& Name) {
         static_cast<PairTest&>(T).TypeText(Form14->Edit2, Name);
       }},
      {"nomenclature", [] { return Form28; }, [] { return DataModule6->nomenclature; },
       "cmn_inventory_items.nomenclature", "s_caption", [] { return Form29; }, [] { return Form29->Edit1; },
       [] { return Form29->Button1; },
       [](RefDataTest&, TTestDriver& D, const QString&) { D.ChooseItem(Form29->p_department, "Склад металла"); }},
      {"items", [] { return Form3; }, [] { return nullptr; }, "cmn_inventory_items.inventory_items", "marka",
       [] { return Form7; }, [] { return Form7->Edit1; }, [] { return Form7->Button1; },
       [](RefDataTest&, TTestDriver& D, const QString&) {
         D.ChooseItem(Form7->cb_operation_state, "Заготовка");
         D.ChooseItem(Form7->cb_msm, "шт");
       }},
      {"operation types", [] { return Form8; }, [] { return DataModule6->operation_type; },
       "mnf_operation.operation_type", "s_caption", [] { return Form9; }, [] { return Form9->Edit1; },
       [] { return Form9->Button1; }, nullptr},
  };
  return cases;
}
const TPairCase& CaseAt(size_t i) { return Cases().at(i); }

QString Count(const TPairCase& C, const QString& Value) {
  return Sql(QStringLiteral("select count(*) from %1 where %2 = %3").arg(C.Table, C.Column, Lit(Value)));
}
}  // namespace

TEST_P(PairTest, AddChangeFilterAndDeleteKeepTypedTextsUnchanged) {
  const TPairCase& c = CaseAt(GetParam());
  TRefListForm* list = c.List();
  const QString added = ApostropheName + QStringLiteral(" ") + QString::fromLatin1(c.Name);
  const QString changed = HostileName;
  const QString departments = Sql(QStringLiteral("select count(*) from cmn_department.department"));
  ShowWindow(list, c.Data(), [&] {
    TDataSet* data = list->List();
    ASSERT_TRUE(data && data->Active());
    const Integer rows = data->RecordCount();

    // An empty name is refused with the common message; the dialog stays open with its input.
    ClickInto(list->Button1, [&] {
      Driver->ExpectMessageBox(QStringLiteral("Все поля должны быть заполнены!"), QStringLiteral("Ошибка"), IDOK);
      Driver->Click(c.Save());
      EXPECT_TRUE(c.Dialog()->Visible());
      Driver->Click(Cancel(c.Dialog()));
    });
    EXPECT_EQ(data->RecordCount(), rows);

    // Add: the name with its apostrophe is stored as typed.
    ClickInto(list->Button1, [&] {
      TypeInto(c.NameEdit(), added);
      if (c.FillRest) c.FillRest(*this, *Driver, added);
      Driver->Click(c.Save());
    });
    EXPECT_EQ(Count(c, added), "1");
    EXPECT_EQ(list->List()->RecordCount(), rows + 1);

    // Filter as you type: the new row alone; a typed quote filters for itself.
    TypeInto(list->Edit1, ApostropheName.left(3));
    ASSERT_EQ(data->RecordCount(), 1);
    EXPECT_EQ(Field(data, c.Column), added);
    TypeInto(list->Edit1, QString());
    EXPECT_FALSE(data->Filtered());
    EXPECT_EQ(data->RecordCount(), rows + 1);

    // The record number comes back after a change that the user cancels; the dialog shows the row.
    ASSERT_TRUE(data->Locate(c.Column, added, TLocateOptions()));
    const Integer recNo = data->RecNo();
    ClickInto(list->Button2, [&] {
      EXPECT_EQ(static_cast<TCustomEdit*>(c.NameEdit())->Text(), added);
      Driver->Click(Cancel(c.Dialog()));
    });
    EXPECT_EQ(data->RecNo(), recNo);

    // Change: a statement-like text is stored literally and deletes nothing.
    ClickInto(list->Button2, [&] {
      TypeInto(c.NameEdit(), changed);
      if (c.FillRest) c.FillRest(*this, *Driver, changed);
      Driver->Click(c.Save());
    });
    EXPECT_EQ(Count(c, added), "0");
    EXPECT_EQ(Count(c, changed), "1");
    EXPECT_EQ(data->RecordCount(), rows + 1);

    // Typing the quote of that text filters for it instead of failing.
    TypeInto(list->Edit1, QStringLiteral("x'"));
    EXPECT_GE(data->RecordCount(), 1);
    ASSERT_TRUE(data->Locate(c.Column, changed, TLocateOptions()));

    // Delete: No keeps the row, Yes removes it.
    Driver->ExpectMessageBox(c.DeleteQuestion, QStringLiteral("Удаление"), IDNO);
    Driver->Click(list->Button3);
    EXPECT_EQ(Count(c, changed), "1");
    Driver->ExpectMessageBox(c.DeleteQuestion, QStringLiteral("Удаление"), IDYES);
    Driver->Click(list->Button3);
    EXPECT_EQ(Count(c, changed), "0");
    TypeInto(list->Edit1, QString());
    EXPECT_EQ(data->RecordCount(), rows);

    Driver->Click(list->Button4);
  });
  EXPECT_EQ(Sql(QStringLiteral("select count(*) from cmn_department.department")), departments);
}

INSTANTIATE_TEST_SUITE_P(Lists, PairTest, ::testing::Range(size_t(0), Cases().size()),
                         [](const ::testing::TestParamInfo<size_t>& I) {
                           QString n = QString::fromLatin1(CaseAt(I.param).Name);
                           n.replace(u' ', u'_');
                           return n.toStdString();
                         });

// Change and delete on an empty list send nothing: the filter leaves no row.
TEST_F(RefDataTest, ChangeAndDeleteDoNothingOnAnEmptyList) {
  const QString before = Sql("select count(*) from hrms_staffpos.staffpos");
  ShowWindow(Form26, DataModule6->staffpos, [&] {
    TypeInto(Form26->Edit1, QStringLiteral("нет такой должности"));
    ASSERT_EQ(DataModule6->staffpos->RecordCount(), 0);
    Driver->Click(Form26->Button2);  // no dialog comes up
    Driver->Click(Form26->Button3);  // no question
    EXPECT_FALSE(Form27->Visible());
    TypeInto(Form26->Edit1, QString());
    Driver->Click(Form26->Button4);
  });
  EXPECT_EQ(Sql("select count(*) from hrms_staffpos.staffpos"), before);
}

// A department's warehouse kind is stored as index and text; it cannot be its own parent.
TEST_F(RefDataTest, DepartmentKeepsItsWarehouseKindAndRefusesItselfAsParent) {
  ShowWindow(Form30, DataModule6->department, [&] {
    TDataSet* list = DataModule6->department;
    ASSERT_TRUE(list->Locate("s_caption", QStringLiteral("Склад металла"), TLocateOptions()));
    const QString id = Field(list, "id");
    ClickInto(Form30->Button2, [&] {
      EXPECT_TRUE(Form31->CheckBox1->Checked());
      EXPECT_EQ(Form31->type_combo->Text(), QStringLiteral("Склад сырья"));
      EXPECT_TRUE(Form31->type_combo->Enabled());
      Driver->ChooseItem(Form31->p_department, QStringLiteral("Склад металла"));
      Driver->ExpectMessageBox(QStringLiteral("Подразделение не может быть родительским для самого себя!"),
                               QStringLiteral("Ошибка"), IDOK);
      Driver->Click(Form31->Button1);
      Driver->ChooseItem(Form31->p_department, QStringLiteral("Производство"));
      ChooseInCombo(*Driver, Form31->type_combo, QStringLiteral("Склад заготовок"));
      Driver->Click(Form31->Button1);
    });
    EXPECT_EQ(Sql(QStringLiteral("select id_parent || ' ' || type || ' ' || s_type from cmn_department.department "
                                 "where id = %1")
                      .arg(id)),
              QStringLiteral("2 1 Склад заготовок"));
    // Unticking "Склад" makes it an ordinary department.
    ASSERT_TRUE(list->Locate("id", id.toInt(), TLocateOptions()));
    ClickInto(Form30->Button2, [&] {
      Driver->Click(Form31->CheckBox1);
      EXPECT_FALSE(Form31->type_combo->Enabled());
      Driver->Click(Form31->Button1);
    });
    EXPECT_EQ(Sql(QStringLiteral("select type || '|' || s_type from cmn_department.department where id = %1").arg(id)),
              QStringLiteral("-1|"));
    Driver->Click(Form30->Button4);
  });
  Sql("update cmn_department.department set id_parent = 0, type = 2, s_type = 'Склад сырья' where s_caption = "
      "'Склад металла'");
}

// The roles lists change nothing; only the first filters as you type.
TEST_F(RefDataTest, RolesListsAreReadOnlyAndOnlyTheFirstFilters) {
  const QString roles = Sql("select count(*) from adm_role.roles");
  ShowWindow(Form32, DataModule6->role, [&] {
    for (TButton* b : {Form32->Button1, Form32->Button2, Form32->Button3}) Driver->Click(b);
    TypeInto(Form32->Edit1, QStringLiteral("Мастер"));
    EXPECT_EQ(DataModule6->role->RecordCount(), 1);
    TypeInto(Form32->Edit1, QString());
    Driver->Click(Form32->Button4);
  });
  ShowWindow(Form35, DataModule6->role, [&] {
    for (TButton* b : {Form35->Button1, Form35->Button2, Form35->Button3}) Driver->Click(b);
    TypeInto(Form35->Edit1, QStringLiteral("Мастер"));
    EXPECT_EQ(QString::number(DataModule6->role->RecordCount()), roles);
    Driver->Click(Form35->Button4);
  });
  EXPECT_EQ(Sql("select count(*) from adm_role.roles"), roles);
}
