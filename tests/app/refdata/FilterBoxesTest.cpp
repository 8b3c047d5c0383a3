// Every filter box of the client, typed into key by key: the list shows the rows that begin with (the items list:
// hold) exactly what was typed, letter case aside. "%", "*", "_", "\" and quotes are characters like any other,
// never wildcards or the end of a literal.
#include "app/refdata/PositionsForm.h"
#include "app/refdata/NomenclatureForm.h"
#include "app/refdata/ItemsForm.h"
#include "app/refdata/DepartmentsForm.h"
#include "app/refdata/RolesForm.h"
#include "app/refdata/ContractorsForm.h"
#include "app/refdata/RoutingsForm.h"
#include "app/refdata/WorkersForm.h"
#include "app/shared/MainDataModule.h"
#include "app/refdata/OperationsForm.h"
#include "framework/rtl/ScopeGuard.h"
#include "tests/app/refdata/RefDataFixture.h"

namespace {
// The Column text of every row the list shows, in its order.
QStringList Shown(TDataSet* DataSet, const QString& Column) {
  QStringList Result;
  // Reading the rows moves the data set's own cursor, so it is put back on the first row
  // afterwards.
  for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) Result << DataSet->FieldByName(Column)->AsString();
  DataSet->First();
  return Result;
}

// Departments whose names only a literal filter tells apart.
const QStringList OddDepartments = {
    QStringLiteral("д'Артаньян"), QStringLiteral("%скидка"),    QStringLiteral("50% брак"),
    QStringLiteral("50 шт"),      QStringLiteral("_черновик"),  QStringLiteral("a_b цех"),
    QStringLiteral("axb цех"),    QStringLiteral("\\\\сеть\\склад"), QStringLiteral("*звезда"),
    QStringLiteral("'в кавычках'")};
}  // namespace

// Each case lists its rows in full, so a department from elsewhere whose name began with one of
// the typed texts would fail the comparison too.
TEST_F(RefDataTest, DepartmentsFilterMatchesWhatIsTyped) {
  QStringList values;
  // Every name becomes one quoted tuple, and the tuples are joined into a single insert of several
  // rows.
  for (const QString& n : OddDepartments) values << "(" + Lit(n) + ")";
  Sql("insert into cmn_department.department (s_caption) values " + values.join(", "));
  // Deletes the rows by name when the test's scope ends, including when an assertion ends it
  // early, so that other tests do not see these departments.
  const auto cleanUp = ScopeGuard([] {
    QStringList lits;
    for (const QString& n : OddDepartments) lits << Lit(n);
    Sql("delete from cmn_department.department where s_caption in (" + lits.join(", ") + ")");
  });
  struct TCase {
    QString Typed;
    QStringList Rows;  // the rows shown, sorted
  };
  // Read as a pattern, "a_b" would also find "axb цех"; read literally it finds "a_b цех" alone.
  // "д''" finds nothing because the name holds a single apostrophe, and "\\с" is one backslash and
  // a letter, while the stored name begins with two backslashes.
  const TCase cases[] = {
      {"%", {"%скидка"}},
      {"%рт", {}},
      {"%с", {"%скидка"}},
      {"Д'АР", {"д'Артаньян"}},
      {"д''", {}},
      {"'", {"'в кавычках'"}},
      {"50%", {"50% брак"}},
      {"50%%", {}},
      {"50", {"50 шт", "50% брак"}},
      {"_", {"_черновик"}},
      {"a_b", {"a_b цех"}},
      {"A_", {"a_b цех"}},
      {"\\", {"\\\\сеть\\склад"}},
      {"\\\\сеть\\", {"\\\\сеть\\склад"}},
      {"\\с", {}},
      {"*", {"*звезда"}},
      {"*з*", {}},
  };
  ResetList(Form30);
  ShowWindow(Form30, DataModule6->department, [&] {
    TDataSet* data = Form30->List();
    for (const TCase& c : cases) {
      // All cases share one open window, so each text has to replace the one typed before it.
      TypeInto(Form30->Edit1, c.Typed);
      QStringList shown = Shown(data, "s_caption");
      // Both sides are sorted because only the set of rows matters here, not the order of the
      // list.
      shown.sort();
      QStringList want = c.Rows;
      want.sort();
      EXPECT_EQ(shown, want) << "typed " << c.Typed.toStdString() << ", shown: " << shown.join(" | ").toStdString();
    }
    // Emptying the box must switch the filter off altogether, which brings back as many rows as
    // the table holds.
    TypeInto(Form30->Edit1, QString());
    EXPECT_FALSE(data->Filtered());
    EXPECT_EQ(QString::number(data->RecordCount()), Sql("select count(*) from cmn_department.department"));
    Driver->Click(Form30->Button4);
  });
}

// The expected rows are computed here from the unfiltered list, so the test fits whatever rows a
// list holds, as long as there is at least one.
TEST_F(RefDataTest, EveryFilterBoxMatchesWhatIsTyped) {
  struct TBox {
    const char* Name;
    // Called inside the loop, the lambdas read the global form pointers only then, and they bring
    // the different form classes to one base type.
    std::function<TRefListForm*()> List;
    std::function<TDataSet*()> Data;  // nullptr: the list opens its own
    QString Column;
    // True where the typed text may stand anywhere in the column, false where the row must begin
    // with it.
    bool Contains;
  };
  const TBox boxes[] = {
      {"departments", [] { return Form30; }, [] { return DataModule6->department; }, "s_caption", false},
      {"positions", [] { return Form26; }, [] { return DataModule6->staffpos; }, "s_caption", false},
      {"workers", [] { return Form5; }, [] { return DataModule6->workers; }, "s_caption", false},
      {"roles", [] { return Form32; }, [] { return DataModule6->role; }, "s_caption", false},
      {"counterparties", [] { return Form34; }, [] { return DataModule6->jur_person; }, "s_caption", false},
      {"nomenclature", [] { return Form28; }, [] { return DataModule6->nomenclature; }, "s_caption", false},
      {"items", [] { return Form3; }, [] { return nullptr; }, "marka", true},
      {"operation types", [] { return Form8; }, [] { return DataModule6->operation_type; }, "s_caption", false},
      {"routings", [] { return Form4; }, [] { return DataModule6->proc_tech; }, "s_ii", false},
  };
  for (const TBox& b : boxes) {
    SCOPED_TRACE(b.Name);
    TRefListForm* list = b.List();
    ResetList(list);
    ShowWindow(list, b.Data(), [&] {
      TDataSet* data = list->List();
      // A failed ASSERT returns from this lambda only, not from the whole test.
      ASSERT_TRUE(data && data->Active());
      // Taken before anything is typed; every expectation below is derived from this snapshot.
      const QStringList all = Shown(data, b.Column);
      ASSERT_FALSE(all.isEmpty());
      // What the user may type: wildcard and quote characters alone and around a real row's beginning.
      const QString start = all.first().left(2);
      // For a first row "Гибка", start is "Ги" and the mixed texts are "%и", "Ги%", "*и", "ГИ" and
      // "Г_". As patterns they would match that row; taken literally, only "ГИ" does.
      const QStringList typed = {"%", "*", "_", "'", "\\", "%" + start.mid(1), start + "%", "*" + start.mid(1),
                                 start.toUpper(), start.left(1) + "_"};
      for (const QString& t : typed) {
        TypeInto(list->Edit1, t);
        // Built in the snapshot's order and compared unsorted, so filtering must also keep the
        // order of the rows.
        QStringList want;
        for (const QString& row : all)
          if (b.Contains ? row.contains(t, Qt::CaseInsensitive) : row.startsWith(t, Qt::CaseInsensitive)) want << row;
        EXPECT_EQ(Shown(data, b.Column), want) << "typed " << t.toStdString();
      }
      TypeInto(list->Edit1, QString());
      EXPECT_EQ(Shown(data, b.Column), all);
      Driver->Click(list->Button4);
    });
  }
}
