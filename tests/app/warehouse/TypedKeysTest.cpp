// What the user typed is what is stored, for every key sequence: generated sequences (tests/app/TypedKeys.h) typed
// key by key into the date of a receipt order ("Ведение приходных ордеров"), the two dates of a request ("Ведение
// данных") and the quantity and price of a receipt line ("Ведение спецификации (40)"), each confirmed with
// "Записать" and read back from the database: what was stored is what the box's visible text meant when the user
// clicked, or the dialog said which box and which text it refused and stored nothing.
#include <QElapsedTimer>

#include "app/main/KezErp.h"
#include "app/warehouse/ReceiptOrdersForm.h"
#include "app/warehouse/ReceiptLinesForm.h"
#include "app/warehouse/ReceiptOrderDialog.h"
#include "app/warehouse/ReceiptLineDialog.h"
#include "app/requests/RequestsForm.h"
#include "app/requests/RequestDialog.h"
#include "app/shared/MainDataModule.h"
#include "tests/app/AppDatabase.h"
#include "tests/app/TypedKeys.h"
#include "tests/app/warehouse/WarehouseFixture.h"

using namespace TypedKeys;
using Wh::Sql;

namespace {
const QString Filled = QStringLiteral("Все поля должны быть заполнены!");

class TypedKeysTest : public WarehouseTest {
 protected:
  // The driver's watchdog sized to the run (some 40 ms a sequence at load, twice over), below the test's timeout.
  void SetUp() override {
    WarehouseTest::SetUp();
    StartDriver(120 + Sequences() * 3 / 40);
  }
  // Runs Each(I) for I = 0 .. Count-1 in Dialog, opened with Open from Window (shown modally over DataSet, its
  // current record set by Go before each opening): the dialog stays open over the sequences it refuses and is opened
  // again after one it stored (Cancel closes it); the window is shown again every 20 seconds so that no modal loop
  // outlives the driver's watchdog.
  void InDialog(TCustomForm* Window, TDataSet* DataSet, const std::function<void()>& Go, TButton* Open,
                TCustomForm* Dialog, TButton* Cancel, int Count, const std::function<void(int)>& Each) {
    for (int i = 0; i < Count && !HasFatalFailure();)
      ShowWindow(Window, DataSet, [&] {
        QElapsedTimer t;
        t.start();
        while (i < Count && t.elapsed() < 20000 && !HasFatalFailure()) {
          Go();
          ClickInto(Open, [&] {
            while (i < Count && t.elapsed() < 20000 && !HasFatalFailure() && Dialog->ModalResult() == mrNone)
              Each(i++);
            if (Dialog->ModalResult() == mrNone) Driver->Click(Cancel);
          });
        }
        Window->Close();
      });
  }

  // One date sequence into Box of the open Dialog, confirmed with Save; Stored reads the stored date back, Last
  // holds it as last read. Refused, the box shows the stored date again, as the dialog opened again would.
  // True when the dialog refused the date.
  bool DateSequence(TGenerator& G, TCustomForm* Dialog, TDBDateTimeEditEh* Box, const QString& Caption, TButton* Save,
                    const std::function<QString()>& Stored, QString& Last) {
    const TSequence s = G.Date(std::max(10, Box->Width() - 24));
    SCOPED_TRACE(QStringLiteral("seed %1, «%2»: %3").arg(Seed()).arg(Caption, Describe(s)).toStdString());
    if (Last.isNull()) Last = Stored();
    const QString before = Last;
    if (s.Start.isEmpty())
      Box->SetValue(Null());
    else
      RefData::SetEditDate(Box, TDateTime(double(QDate::fromString(s.Start, "dd.MM.yyyy").toJulianDay() - 2415019)));
    Driver->Focus(Box);
    Press(*Driver, Box, s);
    const QString shown = Box->EditText();
    const TDateMeaning m = MeantDate(shown, QDate::currentDate());
    Confirm(*Driver, Save,
            m.Kind == TDateMeaning::TKind::Empty       ? Filled
            : m.Kind == TDateMeaning::TKind::NoSuchDay ? DateRefusal(Caption, shown)
                                                       : QString());
    const bool closed = Dialog->ModalResult() != mrNone;
    const QString after = Box->EditText();
    if (!closed)
      RefData::SetEditDate(Box,
                           TDateTime(double(QDate::fromString(before, Qt::ISODate).toJulianDay() - 2415019)));
    Last = Stored();
    if (m.Kind == TDateMeaning::TKind::Date) {
      EXPECT_TRUE(closed) << "«" << shown.toStdString() << "» not stored";
      EXPECT_EQ(Last, m.Day.toString(Qt::ISODate));
      EXPECT_EQ(after, m.Day.toString("dd.MM.yyyy")) << "the box shows another day than the one stored";
      return false;
    }
    EXPECT_FALSE(closed) << "«" << shown.toStdString() << "» was taken";
    EXPECT_EQ(Last, before) << "a refused date changed what was stored";
    EXPECT_EQ(after, shown) << "the refused text did not stay in view";
    return true;
  }
};
}  // namespace

TEST_F(TypedKeysTest, DatesOfOrdersAndRequestsAreStoredAsTheBoxShowsThemOrRefused) {
  const int n = Sequences();
  std::cout << "seed " << Seed() << ", " << n << " date sequences\n";
  TGenerator g(Seed());
  TPsqlSession psql(AppDatabase::PsqlArgs() << QStringLiteral("-qAtX"));
  QElapsedTimer t;
  t.start();
  int refused = 0;
  // Receipt orders: the order of its own, changed again and again ("Изменить").
  const QString order =
      Sql("insert into stk_stocks.stock_in (date_in, id_accomp_doc, id_jur_pers, id_department) "
          "values (date '2026-12-14', 'typed-keys', 1, 8) returning id");
  TADOQuery* orders = DataModule6->stock_in;
  QString lastOrder;
  InDialog(Form37, orders, [&] { Go(orders, "id", order.toInt()); }, Form37->Button2, Form39, Form39->Button2, n / 2,
           [&](int) {
             if (DateSequence(g, Form39, Form39->DateTimePicker1, QStringLiteral("Дата"), Form39->Button1,
                              [&] { return psql.Sql("select date_in from stk_stocks.stock_in where id = " + order); },
                              lastOrder))
               ++refused;
           });
  // Requests: both dates, one typed, the other as the request has it.
  const QString request =
      Sql("insert into mnf_app.app_doc (id_jur_person, id_person, d_mnf, d_out) values (8, 18, date '2026-12-25', "
          "date '2027-01-05') returning id");
  TADOQuery* requests = DataModule6->app_doc;
  QString lastDay[2];
  InDialog(Form41, requests, [&] { Go(requests, "id", request.toInt()); }, Form41->Button2, Form43, Form43->Button2,
           n - n / 2, [&](int i) {
             const int box = i % 2;
             if (DateSequence(g, Form43, box == 0 ? Form43->DateTimePicker1 : Form43->DateTimePicker2,
                              box == 0 ? QStringLiteral("Дата пр-ва") : QStringLiteral("Дата отгрузки"),
                              Form43->Button1,
                              [&] {
                                return psql.Sql(QStringLiteral("select %1 from mnf_app.app_doc where id = %2")
                                                    .arg(box == 0 ? "d_mnf" : "d_out", request));
                              },
                              lastDay[box]))
               ++refused;
           });
  std::cout << n << " date sequences (" << refused << " refused) in " << t.elapsed() / 1000.0 << " s, "
            << double(t.elapsed()) / n << " ms each\n";
  Sql("delete from stk_stocks.stock_in where id = " + order);
  Sql("delete from mnf_app.app_doc where id = " + request);
}

namespace {
// A receipt line of its own, changed again and again ("Изменить" in "Ведение спецификаций (38)").
class ReceiptLineKeysTest : public TypedKeysTest {
 protected:
  void SetUp() override {
    TypedKeysTest::SetUp();
    Order = Sql(
        "insert into stk_stocks.stock_in (date_in, id_accomp_doc, id_jur_pers, id_department) "
        "values (date '2026-12-14', 'typed-numbers', 1, 8) returning id");
    Line = Sql(QStringLiteral("insert into stk_stocks.spec_in (id_gds, id_stock_in, id_msm, cnt_gds, price) "
                              "values (1, %1, 1, %2, %3) returning id")
                   .arg(Order, LongNumber[0], LongNumber[1]));
    Form38->StockInId = Order.toInt();
    Form38->spec_in->Parameters()->ParamByName("id_stock_in")->SetValue(Order.toInt());
  }
  void TearDown() override {
    Sql("delete from stk_stocks.stock_in where id = " + Order);
    TypedKeysTest::TearDown();
  }

  // The line's quantity and price as stored, read back into Stored.
  void ReadBack(TPsqlSession& Psql) {
    const QString row =
        Psql.Sql(QStringLiteral("select trim_scale(cnt_gds) || '|' || trim_scale(price) from stk_stocks.spec_in "
                                "where id = %1")
                     .arg(Line));
    Stored[0] = row.section(u'|', 0, 0);
    Stored[1] = row.section(u'|', 1);
  }

  // Runs Each(I) for I = 0 .. Count-1 in the line's dialog ("Изменить"), opened on a line whose quantity and price
  // have more digits than their boxes show (stored again before an opening once a sequence stored either).
  void InLineDialog(TPsqlSession& Psql, int Count, const std::function<void(int)>& Each) {
    InDialog(
        Form38, Form38->spec_in,
        [&] {
          if (Stored[0] != LongNumber[0] || Stored[1] != LongNumber[1]) {
            Psql.Sql(QStringLiteral("update stk_stocks.spec_in set cnt_gds = %1, price = %2 where id = %3")
                         .arg(LongNumber[0], LongNumber[1], Line));
            RefData::Reopen(Form38->spec_in);
            ReadBack(Psql);
          }
          Go(Form38->spec_in, "id", Line.toInt());
        },
        Form38->Button2, Form40, Form40->Button2, Count, Each);
  }

  // One sequence typed into "Количество" (Quantity) or "Цена" of the open line dialog, confirmed with "Записать"
  // and read back; true when the dialog refused it, and then the box shows the stored number again, as the dialog
  // opened again would. Seed names the generator in the trace.
  bool NumberSequence(TPsqlSession& Psql, const TSequence& S, bool Quantity, unsigned long long Seed) {
    const double largest = 9999999999999;
    TDBNumberEditEh* box = Quantity ? Form40->Edit3 : Form40->Edit4;
    const QString caption = Quantity ? QStringLiteral("Количество") : QStringLiteral("Цена");
    const int column = Quantity ? 0 : 1;
    SCOPED_TRACE(QStringLiteral("seed %1, «%2»: %3").arg(Seed).arg(caption, Describe(S)).toStdString());
    if (Stored[column].isNull()) ReadBack(Psql);
    const QString before = Stored[column], untouched = Stored[1 - column];
    if (S.Start.isEmpty())
      box->SetValue(Null());
    else
      RefData::SetEditNumber(box, S.Start.toDouble());
    Driver->Focus(box);
    Press(*Driver, box, S);
    const QString shown = box->EditText();
    const TNumberMeaning m = MeantNumber(shown, 4, largest);
    Confirm(*Driver, Form40->Button1,
            m.Kind == TNumberMeaning::Empty      ? Filled
            : m.Kind != TNumberMeaning::Number   ? NumberRefusal(caption, shown, m, 4)
            : Quantity && m.Value == 0           ? QString::fromUtf16(BoxText::QuantityAboveZero)
                                                 : QString());
    const bool closed = Form40->ModalResult() != mrNone;
    if (!closed) {
      if (m.Kind != TNumberMeaning::Number && m.Kind != TNumberMeaning::Empty)
        EXPECT_EQ(box->EditText(), shown) << "the refused text did not stay in view";
      else  // a number the dialog refuses (0 pieces) shows as the box writes it
        EXPECT_EQ(MeantNumber(box->EditText(), 4, largest).Plain, m.Plain) << "another number in view";
      RefData::SetEditNumber(box, Form38->spec_in, Quantity ? QStringLiteral("cnt_gds") : QStringLiteral("price"));
    }
    ReadBack(Psql);
    // The other box, never typed into, holds what is stored: as stored, every digit.
    EXPECT_EQ(Stored[1 - column], untouched) << "the box nobody typed into stored another number";
    if (m.Kind == TNumberMeaning::Number && !(Quantity && m.Value == 0)) {
      EXPECT_TRUE(closed) << "«" << shown.toStdString() << "» not stored";
      EXPECT_EQ(Stored[column], m.Plain);
      return false;
    }
    EXPECT_FALSE(closed) << "«" << shown.toStdString() << "» was taken";
    EXPECT_EQ(Stored[column], before) << "a refused number changed what was stored";
    return true;
  }

  QString Stored[2];  // the quantity and the price as last read back
  // A quantity and a price with more digits than their boxes show (more than 15, more than 4 decimals).
  const QString LongNumber[2] = {QStringLiteral("1234567.123456789012345"), QStringLiteral("98765432.10987654321")};
  QString Order, Line;
};

TStep K(TKey Key) { return TStep{Key, QString(), 0}; }
TStep C(const char* Text) { return TStep{TKey::Char, QString::fromLatin1(Text), 0}; }
}  // namespace

// Texts that the box shows but cannot take as its value, or shows otherwise once left: each is stored as shown or
// refused naming the box and the text, never stored as the box's value.
TEST_F(ReceiptLineKeysTest, WhatTheBoxShowsIsStoredNotItsValue) {
  struct TCase {
    bool Quantity;
    TSequence Keys;
    const char* Meant;  // stored (trim_scale), or "" for a refusal
  };
  const TCase cases[] = {
      // "3,2" taken, then the digits deleted around the comma: a lone "," (the box keeps its last value, 3).
      {false, {"", {K(TKey::SelectAll), C("3"), C("."), C("2"), K(TKey::Back), K(TKey::Home), K(TKey::Delete)}}, ""},
      {true, {"9", {K(TKey::End), C(","), K(TKey::Home), K(TKey::Delete)}}, ""},
      // The comma deleted from 999 999 999 999,99: past the column's range, which the box caps to its largest.
      {false, {"999999999999.99", {K(TKey::End), K(TKey::Left), K(TKey::Left), K(TKey::Back)}}, ""},
      {true, {"999999999999.99", {K(TKey::End), K(TKey::Left), K(TKey::Left), K(TKey::Back)}}, ""},
      // Sixteen and seventeen digits, which the box shows rounded once it is left (and the next save would store
      // so): refused.
      {true, {"999999999999", {K(TKey::End), C(","), C("5"), C("0"), C("8"), C("1")}}, ""},
      {true,
       {"9999999999999",
        {K(TKey::Back), C(","), K(TKey::Left), K(TKey::End), C("5"), C("0"), K(TKey::Delete), C("8"), C("1")}},
       ""},
      {false,
       {"9999999999999",
        {C("0"), C("5"), K(TKey::Home), K(TKey::Back), K(TKey::Back), C("3"), K(TKey::Delete), K(TKey::Left),
         K(TKey::Back), K(TKey::End)}},
       ""},
      {false, {"", {C("1"), C("2"), C(","), C("3"), C("4")}}, "12.34"},
  };
  TPsqlSession psql(AppDatabase::PsqlArgs() << QStringLiteral("-qAtX"));
  InLineDialog(psql, int(std::size(cases)), [&](int k) {
    const TCase& c = cases[k];
    const bool refused = NumberSequence(psql, c.Keys, c.Quantity, 0);
    EXPECT_EQ(refused, QString::fromLatin1(c.Meant).isEmpty()) << Describe(c.Keys).toStdString();
    if (!refused) EXPECT_EQ(Stored[c.Quantity ? 0 : 1], QString::fromLatin1(c.Meant));
    // Each case from a dialog just opened (the keys are written for its caret).
    if (Form40->ModalResult() == mrNone) Driver->Click(Form40->Button2);
  });
}

TEST_F(ReceiptLineKeysTest, NumbersOfReceiptLinesAreStoredAsTypedOrRefused) {
  const int n = Sequences();
  std::cout << "seed " << Seed() << ", " << n << " number sequences\n";
  TGenerator g(Seed() + 1);
  TPsqlSession psql(AppDatabase::PsqlArgs() << QStringLiteral("-qAtX"));
  QElapsedTimer t;
  t.start();
  int refused = 0;
  InLineDialog(psql, n, [&](int k) {
    const bool quantity = k % 2 == 0;
    const TSequence s =
        g.Number((quantity ? Form40->Edit3 : Form40->Edit4)->Width(), 4, QStringLiteral("9999999999999"));
    if (NumberSequence(psql, s, quantity, Seed() + 1)) ++refused;
  });
  std::cout << n << " number sequences (" << refused << " refused) in " << t.elapsed() / 1000.0 << " s, "
            << double(t.elapsed()) / n << " ms each\n";
}
