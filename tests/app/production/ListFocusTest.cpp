// Every reference list that the menu "Справочники" opens with a filter box has the focus in that box: the first
// letters the user types filter the list at once, and Down moves the list's current row while the box keeps the
// focus. A picture of each list as it opens is left in the temporary folder to look at.
#include <QDir>

#include "app/shared/RefDataForms.h"
#include "app/main/MainForm.h"
#include "app/refdata/PositionsForm.h"
#include "app/refdata/NomenclatureForm.h"
#include "app/refdata/ItemsForm.h"
#include "app/refdata/DepartmentsForm.h"
#include "app/refdata/RolesForm.h"
#include "app/refdata/ContractorsForm.h"
#include "app/refdata/RoutingsForm.h"
#include "app/refdata/WorkersForm.h"
#include "app/refdata/OperationsForm.h"
#include "framework/rtl/ScopeGuard.h"
#include "tests/app/production/ProductionFixture.h"

namespace {

struct TList {
  const char* Menu;
  TRefListForm** Form;
  const char* Column;  // what the filter matches
  bool Contains;       // the items list matches a name that holds the text, the others one that begins with it
};

const TList Lists[] = {
    {"Справочники|Подразделения", reinterpret_cast<TRefListForm**>(&Form30), "s_caption", false},
    {"Справочники|Персонал", reinterpret_cast<TRefListForm**>(&Form5), "s_caption", false},
    {"Справочники|Должности", reinterpret_cast<TRefListForm**>(&Form26), "s_caption", false},
    {"Справочники|Роли", reinterpret_cast<TRefListForm**>(&Form32), "s_caption", false},
    {"Справочники|Контрагенты", reinterpret_cast<TRefListForm**>(&Form34), "s_caption", false},
    {"Справочники|Номенклатура", reinterpret_cast<TRefListForm**>(&Form28), "s_caption", false},
    {"Справочники|ТМЦ", reinterpret_cast<TRefListForm**>(&Form3), "marka", true},
    {"Справочники|Операции", reinterpret_cast<TRefListForm**>(&Form8), "s_caption", false},
    {"Справочники|Техпроцессы", reinterpret_cast<TRefListForm**>(&Form4), "s_ii", false},
};

using ListFocusTest = ProductionTest;

TEST_F(ListFocusTest, EveryListTheMenuOpensTakesTypingInItsFilterBox) {
  for (const TList& l : Lists) {
    SCOPED_TRACE(l.Menu);
    TRefListForm* f = *l.Form;
    ASSERT_NE(f, nullptr);
    bool shown = false;
    Driver->WhileModal([&] {
      shown = true;
      auto close = ScopeGuard([&] { Driver->Click(f->Button4); });  // "Выход"
      TDataSet* list = f->List();
      ASSERT_TRUE(list && list->Active());
      EXPECT_TRUE(Driver->SavePng(f, QDir::temp().filePath(QStringLiteral("kez_list_focus_%1.png").arg(f->Name()))));
      EXPECT_TRUE(f->Edit1->Focused())
          << "the focus is in " << (f->ActiveControl() ? f->ActiveControl()->Name() : QString()).toStdString();
      // The first two letters of the list's second row (the first one for a list of one row), typed into whatever
      // has the focus.
      list->First();
      if (list->RecordCount() > 1) list->Next();
      const QString typed = list->FieldByName(QString::fromLatin1(l.Column))->AsString().left(2);
      ASSERT_FALSE(typed.trimmed().isEmpty());
      const Integer all = list->RecordCount();
      Driver->Type(typed);
      EXPECT_EQ(f->Edit1->Text(), typed);
      EXPECT_TRUE(list->Filtered());
      Integer shownRows = 0;
      QStringList others;  // rows shown that the typed text does not match
      for (list->First(); !list->Eof(); list->Next(), ++shownRows) {
        const QString v = list->FieldByName(QString::fromLatin1(l.Column))->AsString();
        if (!(l.Contains ? v.contains(typed, Qt::CaseInsensitive) : v.startsWith(typed, Qt::CaseInsensitive)))
          others << v;
      }
      EXPECT_TRUE(others.isEmpty()) << "typed " << typed.toStdString() << ", shown: " << others.join(u'|').toStdString();
      EXPECT_GT(shownRows, 0);
      EXPECT_LE(shownRows, all);
      // Down moves the list and leaves the focus where the typing goes.
      list->First();
      if (shownRows > 1) {
        Driver->KeyClick(VK_DOWN);
        EXPECT_EQ(list->RecNo(), 2);
      }
      EXPECT_TRUE(f->Edit1->Focused());
      // The box emptied again shows the whole list.
      for (int i = 0; i < typed.size(); ++i) Driver->KeyClick(VK_BACK);
      EXPECT_EQ(f->Edit1->Text(), QString());
      EXPECT_FALSE(list->Filtered());
    });
    Driver->ChooseMenu(Form1, QString::fromUtf8(l.Menu));
    EXPECT_TRUE(shown) << "the menu did not open the list";
  }
}

}  // namespace
