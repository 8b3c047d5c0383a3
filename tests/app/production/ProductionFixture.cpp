/*
 * Seeds one product through SQL once the test database is loaded and drives the production form
 * and its entry dialog for the tests. The seeded ids live in one shared struct, which the seeding
 * fills and the helpers and tests read back. Each test starts by logging in as sys; after that,
 * form steps run inside the callback given to ShowProduction, because the windows are modal. The
 * entry helpers build on each other: picking line and worker, then storing a record, then opening
 * and closing the dialog around it.
 */
#include "tests/app/production/ProductionFixture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QTemporaryDir>

#include "app/main/KezErp.h"
#include "app/production/ShiftRecordDialog.h"
#include "app/main/LoginDialog.h"
#include "app/production/ProductionForm.h"
#include "app/refdata/WorkersForm.h"
#include "app/shared/MainDataModule.h"
#include "framework/controls/StdCtrls.h"
#include "tests/app/AppDatabase.h"
#include "tests/app/EditChoice.h"
#include "tests/common/TestEnv.h"

// The header's extern declarations give these constants external linkage; a plain namespace-scope
// const would stay private to this file. They are typed into the worker search and compared with
// the dialog's text, so they must match the stored names exactly.
const QString Ivanov = QStringLiteral("Иванов Сергей Александрович");
const QString Kuznetsov = QStringLiteral("Кузнецов Дмитрий Олегович");
const QString Smirnov = QStringLiteral("Смирнов Алексей Викторович");

namespace {
QString Database() { return AppDatabase::Name(); }

// A function-local static is built on first use, so the seeding and the tests share one object
// whatever the order of static initialization. Its ids are empty strings until SeedProduct has
// run.
Production::TSeed& SeedData() {
  static Production::TSeed s;
  return s;
}

// A product of the tests' own: 2 kg of its material per piece, two operations (3.5 and 4 per piece), a request
// line of 100 pieces in work, a second line of 50 with 1.5 kg of the material reserved, and 100.5 kg in stock.
void SeedProduct() {
  using Production::Sql;
  Production::TSeed& s = SeedData();
  s.ProductMarka = QStringLiteral("Кронштейн пробный КП-1");
  s.Material =
      Sql("insert into cmn_inventory_items.inventory_items (marka, id_type, id_msm) values "
          "('Лист пробный 2 мм', 0, (select id from cmn_msm.msm where s_code = '166')) returning id");
  s.Product = Sql(QStringLiteral("insert into cmn_inventory_items.inventory_items (marka, id_type, id_msm, massa) "
                                 "values ('%1', 1, (select id from cmn_msm.msm where s_code = '796'), 2) returning id")
                      .arg(s.ProductMarka));
  const QString routing = Sql(QStringLiteral("insert into mnf_proc_tech.proc_tech (s_caption, id_inventory_items, "
                                             "id_gds) values ('ТП пробный', %1, %2) returning id")
                                  .arg(s.Product, s.Material));
  // ShiftRecordsTest relies on this first operation and its price: 5 pieces at 3.5 must show 17,50
  // in the entry dialog.
  s.Op1 = Sql(QStringLiteral("insert into mnf_operation.operation (id_proc_tech, orderby, id_type, id_state, price, "
                             "id_inventory_items) values (%1, 1, 1, 1, 3.5, %2) returning id")
                  .arg(routing, s.Product));
  s.Op2 = Sql(QStringLiteral("insert into mnf_operation.operation (id_proc_tech, orderby, id_type, id_state, price, "
                             "id_inventory_items) values (%1, 2, 2, 0, 4, %2) returning id")
                  .arg(routing, s.Product));
  // The date is part of the request caption that ShiftRecordsTest compares, so changing it here
  // breaks that check.
  s.Doc =
      Sql("insert into mnf_app.app_doc (d_date, id_jur_person, id_person) values "
          "(timestamp '2027-01-05 10:00', 1, 18) returning id");
  // The tests count on exactly 100 pieces: an entry of 101 must be refused, and changing a record
  // of 1.5 must allow 101.5.
  s.Line = Sql(QStringLiteral("insert into mnf_app.app_spec (id_app_doc, id_ii, cnt, accept, state) values "
                              "(%1, %2, 100, true, 1) returning id")
                   .arg(s.Doc, s.Product));
  const QString doc2 =
      Sql("insert into mnf_app.app_doc (d_date, id_jur_person, id_person) values "
          "(timestamp '2027-01-06 10:00', 2, 18) returning id");
  s.Line2 = Sql(QStringLiteral("insert into mnf_app.app_spec (id_app_doc, id_ii, cnt, accept, state) values "
                               "(%1, %2, 50, true, 1) returning id")
                    .arg(doc2, s.Product));
  // Each request line gets a row for each operation of the routing, carrying the line's own
  // quantity: two rows of 100 for the first line and two of 50 for the second.
  for (const QString& line : {s.Line, s.Line2})
    Sql(QStringLiteral("insert into mnf_proc_tech.tp_operation (app_spec_id, tp_id, operation_id, cnt) "
                       "select %1, o.id_proc_tech, o.id, a.cnt from mnf_operation.operation o, mnf_app.app_spec a "
                       "where o.id_proc_tech = %2 and a.id = %1")
            .arg(line, routing));
  Sql(QStringLiteral(
          "insert into stk_stocks.spec_out (id_gds, cnt_gds, id_app_doc, id_app_spec) values (%1, 1.5, %2, %3)")
          .arg(s.Material, doc2, s.Line2));
  Sql(QStringLiteral("insert into stk_stocks.stock (id_stock, id_ii, count) values (8, %1, 100.5)").arg(s.Material));
}

// The registration runs during static initialization, and SeedProduct is only handed over there as
// a callback.
const auto* const ProductionEnvironment =
    AppDatabase::Register("kez_production", {.AfterLoad = SeedProduct, .Include = {}, .MainWindow = true});

// QMap::value gives an empty string for a name not listed, so a new demo login needs its entry
// here before LoginAs can use it.
const QMap<QString, QString> Passwords = {
    {"sys", "sys-demo"},         {"orsina", "orsina-demo"}, {"morvel", "morvel-demo"}, {"zinkova", "zinkova-demo"},
    {"delbrun", "delbrun-demo"}, {"econom", "econom-demo"}, {"ivanov", "ivanov-demo"}};
}  // namespace

namespace Production {
QString DatabaseName() { return Database(); }

QString Sql(const QString& Statement) { return AppDatabase::Sql(Statement); }

const TSeed& Seed() { return SeedData(); }

// The heading's own line break plus the one before each record leaves an empty line under the
// heading. Records are named in the order given, and their names are read at the time of the call,
// so the records must still exist then.
QString NoMaterialText(const std::vector<int>& Records) {
  QString text = QStringLiteral("Не заведен расход ТМЦ!\n");
  for (int record : Records)
    text +=
        QStringLiteral("\n") +
        Sql(QStringLiteral("select p.s_caption || ' — ' || ii.marka || ', ' || ot.s_caption from accounts_dep.smena s "
                           "join cmn_contractor.person p on p.id = s.w_id join cmn_inventory_items.inventory_items "
                           "ii on ii.id = s.i_id join mnf_operation.operation o on o.id = s.o_id join "
                           "mnf_operation.operation_type ot on ot.id = o.id_type where s.id = %1")
                .arg(record));
  return text;
}

QString Shown(TDBText* Label) { return Label->Field() ? Label->Field()->DisplayText() : QString(); }

QString TimeSheetMismatches() {
  // The columns d1 to d31 are turned into rows through jsonb, and days past the month's end are
  // dropped before make_date could meet a date such as 30 February. The full join keeps
  // worker-days found on one side only. An empty cell counts as -1, so it differs from 8 recorded
  // hours, while the last condition lets an empty cell with no hours pass. With no differences
  // string_agg gives null, which becomes an empty string.
  return Sql(
      "with rec as (select w_id, smena, data, sum(time) as h from accounts_dep.smena group by w_id, smena, data), "
      "sheet as (select t.w_id, t.smena, make_date(t.year, t.month, d.d) as data, "
      "                 (to_jsonb(t) ->> ('d' || d.d))::int as h "
      "          from accounts_dep.h_tabel t cross join generate_series(1, 31) d(d) "
      "          where d.d <= extract(day from (make_date(t.year, t.month, 1) + interval '1 month - 1 day'))) "
      "select coalesce(string_agg(format('%s/%s/%s: sheet %s, records %s', w_id, smena, data, sh, rh), E'\\n' "
      "                           order by w_id, smena, data), '') "
      "from (select coalesce(s.w_id, r.w_id) as w_id, coalesce(s.smena, r.smena) as smena, "
      "             coalesce(s.data, r.data) as data, s.h as sh, coalesce(r.h, 0) as rh "
      "      from sheet s full join rec r using (w_id, smena, data) "
      "      where coalesce(s.h, -1) <> coalesce(r.h, 0) and not (s.h is null and coalesce(r.h, 0) = 0)) x");
}
}  // namespace Production

void ProductionTest::SetUp() {
  REQUIRE_TEST_DB();
  ASSERT_NE(DataModule6, nullptr);
  // The limit is for the driver's watchdog; RowVersionTest starts the driver again with a larger
  // one.
  StartDriver(300);
  LoginAs("sys");
}

void ProductionTest::LoginAs(const QString& Name) {
  Form45->ShiftNo = 1;
  Form45->UserName = AnsiString(Name);
  Form45->Password = AnsiString(Passwords.value(Name));
  // The connection is closed first so that Open connects under the new login instead of keeping
  // the previous session.
  DataModule6->ADO_DB->Close();
  DataModule6->ADO_DB->SetConnectionString(
      ComposeConnectionString(TestEnv::PgHost(), Database(), Name, Passwords.value(Name)));
  DataModule6->ADO_DB->Open();
  // What the login applies to the production form (the main window's menus are not part of these tests).
  const TForm23::TRights r = TForm23::RightsOf(Name);
  for (TButton* b : {Form45->Button1, Form45->Button2, Form45->Button3}) b->SetEnabled(r.ChangeRecords);
  Form45->Button5->SetEnabled(r.AcceptRecords);
  Form45->Button6->SetEnabled(r.AcceptRecords);
  const bool viewer = Name == u"econom";
  // The windows outlive a single test, so these controls are set both ways: a login after econom
  // gets them enabled again.
  for (TWinControl* c : std::initializer_list<TWinControl*>{Form45->RadioButton1, Form45->RadioButton2,
                                                            Form45->RadioButton3, Form45->RadioButton4, Form45->CBox1,
                                                            Form45->Button8, Form45->DBGrid2, Form45->DateT})
    c->SetEnabled(!viewer);
  // This must follow the rights above, since it overrides what they gave the three buttons. Other
  // logins need no counterpart, as the rights set those buttons at each login.
  if (viewer)
    for (TButton* b : {Form45->Button1, Form45->Button2, Form45->Button3}) b->SetEnabled(false);
  DataModule6->Smena1->Parameters()->ParamByName(QStringLiteral("OK"))->SetValue(QStringLiteral("ta"));
  for (TADOQuery* q : {DataModule6->Smena2, DataModule6->Smena3, DataModule6->Smena4})
    q->Parameters()->ParamByName(QStringLiteral("ok"))->SetValue(QStringLiteral("ta"));
}

void ProductionTest::ShowProduction(const std::function<void()>& InForm) {
  // The callback is registered first because ShowModal returns only once the form is closed.
  Driver->WhileModal(InForm);
  Form45->ShowModal();
}

void ProductionTest::ChooseShiftAndDay(int Shift, const QDate& Day) {
  TRadioButton* radio[] = {Form45->RadioButton1, Form45->RadioButton2, Form45->RadioButton3, Form45->RadioButton4};
  // Shift must be 1 to 4, as it indexes the array directly: shift 3 takes element 2, RadioButton3.
  Driver->Click(radio[Shift - 1]);
  Form45->DateT->SetValue(Variant(EncodeDate(Word(Day.year()), Word(Day.month()), Word(Day.day()))));
  Driver->KeyClick(Form45->DateT, VK_RETURN);
}

void ProductionTest::PickFromLookup(TDBLookupComboboxEh* Box, const QString& Text) {
  TDataSet* list = Box->ListDataSet();
  ASSERT_NE(list, nullptr);
  // The text is translated to its key first, so a missing entry fails with its name before the
  // list opens. A failed ASSERT leaves only this helper; the caller carries on.
  const Variant key = list->Lookup(Box->ListField(), Text, Box->KeyField());
  ASSERT_FALSE(key.IsNull()) << "'" << Text.toStdString() << "' is not in " << Box->Name().toStdString();
  Driver->Focus(Box);
  Box->DropDown();
  Driver->ProcessEvents();
  ASSERT_TRUE(Box->ListVisible());
  // This only moves the list to the entry; the Enter that follows takes it and closes the list,
  // which the last two checks confirm.
  Box->DataList()->SetKeyValue(key);
  Driver->KeyClick(VK_RETURN);
  EXPECT_FALSE(Box->ListVisible()) << "the drop-down closes on Enter";
  EXPECT_EQ(Box->Text(), Text);
}

void ProductionTest::PickLineAndWorker(const QString& Line, const QString& WorkerName) {
  TForm11* d = Form11;
  // Locate leaves the dataset on the found row, and the caption is then read from that row, so
  // each Locate has to come right before its pick.
  EXPECT_TRUE(d->app_spec->Locate("id_ii", Production::Seed().Product.toInt(), TLocateOptions()));
  PickFromLookup(d->LCB_id_doc, d->app_spec->FieldByName("s_full_caption")->AsString());
  EXPECT_TRUE(d->app_doc_by_gds->Locate("id_app_spec", Line.toInt(), TLocateOptions()));
  PickFromLookup(d->LCB_id_doc_item, d->app_doc_by_gds->FieldByName("s_full_caption")->AsString());
  // The worker is chosen in a second modal window, Form5, so its steps run in the callback, and
  // the name is checked only after that window has closed.
  ClickInto(d->Button3, [&] {
    TypeInto(Form5->Edit1, WorkerName);
    Driver->Click(Form5->Button2);
  });
  EXPECT_EQ(d->Edit1->Text(), WorkerName);
}

// The numbers are text as a user types them, with a decimal comma, as in "1,5". A caller that
// expects a refusal must announce the message box to the driver before calling.
int ProductionTest::EnterRecord(const QString& Line, const QString& WorkerName, const QString& Quantity,
                                const QString& Hours) {
  TForm11* d = Form11;
  PickLineAndWorker(Line, WorkerName);
  TypeInto(d->Edit3, Quantity);
  TypeInto(d->Edit6, Hours);
  Driver->Click(d->Button1);
  return d->RecordId;
}

int ProductionTest::AddRecord(const QString& WorkerName, const QString& Quantity, const QString& Hours,
                              const QString& Line) {
  int id = 0;
  ClickInto(Form45->Button1, [&] {
    // An empty Line stands for the first seeded request line, whose id is not known until seeding.
    // The dialog stays open after storing, so the next click has to close it.
    id = EnterRecord(Line.isEmpty() ? Production::Seed().Line : Line, WorkerName, Quantity, Hours);
    Driver->Click(Form11->Button2);
  });
  return id;
}

void ProductionTest::GoToRecord(int Id) {
  // Only the current shift's list is searched, so the form must already show the record's shift
  // and day; otherwise the check fails and prints the id.
  ASSERT_TRUE(TForm45::ShiftQuery(Form45->ShiftNo)->Locate("id", Id, TLocateOptions())) << Id;
}
