#include "app/shared/ShopDay.h"

#include "app/shared/RefDataForms.h"
#include "app/shared/ShiftRecords.h"
#include "app/shared/MainDataModule.h"
#include "framework/rtl/ScopeGuard.h"

namespace ShopDay {

namespace {
// Tries of an action that owns its transaction, when the server gave it up for a deadlock or a serialisation
// failure (the other session went through: the next try usually does too).
constexpr int ConflictTries = 3;

String Date(TDateTime Day) { return SqlDateLiteral(Day); }

Integer ReturnedId(const _Recordset& R) {
  return R && R->RecordCount() > 0 ? R->Value(0, QStringLiteral("id")).AsInteger() : 0;
}

const String TimeSheetMonth = QStringLiteral("табель этого месяца");
}  // namespace

bool IsWaitFailure(const String& SqlState) {
  return SqlState == u"55P03" || SqlState == u"40P01" || SqlState == u"40001";
}

void Run(const String& What, const String& WaitsOn, const std::function<void()>& Body) {
  TADOConnection* db = DataModule6->ADO_DB;
  const bool own = !(db->Connected() && db->InTransaction());
  // One deadline for the whole action: its statements, the lock waits inside them and the tries after a deadlock
  // share LockWaitSeconds. A lock wait alone would start afresh at every lock, so a user queued behind another
  // waiter, or tried again, would wait twice as long. An action run inside another keeps the outer one's end.
  const QDeadlineTimer outer = db->StatementDeadline();
  QDeadlineTimer deadline{std::chrono::seconds{LockWaitSeconds}};
  if (!outer.isForever() && outer < deadline) deadline = outer;
  db->SetStatementDeadline(deadline);
  const auto restore = ScopeGuard([&] { db->SetStatementDeadline(outer); });
  for (int attempt = 1;; ++attempt) {
    try {
      Body();
      return;
    } catch (const EActionWaited&) {
      throw;
    } catch (const EOleException& E) {
      const bool ranOut = E.SqlState == u"57014" && deadline.hasExpired();
      if (!ranOut && !IsWaitFailure(E.SqlState)) throw;
      // A lock wait that ran out is not tried again: the other user still holds what this action needs.
      if (own && !ranOut && E.SqlState != u"55P03" && attempt < ConflictTries && !deadline.hasExpired()) continue;
      EActionWaited W(E, What, WaitsOn);
      // The action's time ran out while it waited, whichever limit ended the statement: told as a wait that ran out.
      if (ranOut) W.SqlState = QStringLiteral("55P03");
      throw W;
    }
  }
}

// ---- shift records ----------------------------------------------------------------------------------------------

namespace {
String RecordFields(const TShiftRecord& R) {
  // A price left empty is the stored one, every digit of it: a change of the hours never rounds it.
  return QStringLiteral(
             "w_id=%1, i_id=%2, o_id=%3, %4kol_vo=%5, brak=%6, data=%7, smena=%8, "
             "color=%9, time=%10, prize=0, f_gds_qty_use=0, id_cons_use=0")
      .arg(IntToStr(R.WorkerId), IntToStr(R.ItemId), IntToStr(R.OperationId),
           R.Price.isEmpty() ? String() : QStringLiteral("cena=") + R.Price + QStringLiteral(", "), R.Quantity,
           IntToStr(R.Defects), Date(R.Date), IntToStr(R.Shift), IntToStr(R.ColorId))
      .arg(IntToStr(R.Hours));
}

// Why a record as read was not written: still there (another version), or gone.
RefData::TRowWrite NotWritten(Integer Id) {
  return StoredShiftRecord(Id).Id != 0 ? RefData::TRowWrite::Changed : RefData::TRowWrite::Deleted;
}
}  // namespace

Integer AddShiftRecord(const TShiftRecord& R, TADOCommand* Command) {
  TADOCommand* cmd = Command ? Command : DataModule6->cmd_all;
  Integer id = 0;
  Run(QStringLiteral("Запись позиции смены"), TimeSheetMonth, [&] {
    ShiftRecords::InTransaction([&] {
      cmd->SetCommandText(
          QStringLiteral("insert into accounts_dep.SMENA(w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, "
                         "time, vvod, ok, prize, id_doc, id_doc_item, f_gds_qty_use, id_gds_use, id_cons_use) "
                         "values(%1, %2, %3, %4, %5, %6, %7, %8, %9, %10, %11, 'no', 0, %12, %13, 0, %14, 0) "
                         "returning id")
              .arg(IntToStr(R.WorkerId), IntToStr(R.ItemId), IntToStr(R.OperationId), R.Price, R.Quantity,
                   IntToStr(R.Defects), Date(R.Date), IntToStr(R.Shift), IntToStr(R.ColorId))
              .arg(IntToStr(R.Hours), Date(::Date()), IntToStr(R.RequestId), IntToStr(R.RequestLineId),
                   IntToStr(R.ProductId)));
      id = ReturnedId(cmd->Execute());
      ShiftRecords::UpdateTimeSheetDays({{R.WorkerId, R.Shift, R.Date}});
    });
  });
  return id;
}

RefData::TRowAsRead StoredShiftRecord(Integer Id) {
  const _Recordset r = RefData::ExecuteChange(
      QStringLiteral("select id, xmin::text as row_version from accounts_dep.smena where id=") + IntToStr(Id));
  if (!r || r->RecordCount() == 0) return {};
  return {r->Value(0, QStringLiteral("id")).AsInteger(), r->Value(0, QStringLiteral("row_version")).AsString()};
}

RefData::TRowWrite ChangeShiftRecord(const RefData::TRowAsRead& Row, const TShiftRecord& R, String* NewVersion,
                                     TADOCommand* Command) {
  TADOCommand* cmd = Command ? Command : DataModule6->cmd_all;
  RefData::TRowWrite done = RefData::TRowWrite::Deleted;
  Run(QStringLiteral("Изменение позиции смены"), TimeSheetMonth, [&] {
    ShiftRecords::InTransaction([&] {
      // The record is locked only while it is still the version read: a session that changed it first and
      // committed while this one waited leaves another version, which the lock's second look does not take.
      cmd->SetCommandText(
          QStringLiteral("with old as (select id, w_id, smena, data from accounts_dep.smena where id=%1 and xmin = "
                         "%3::xid for update) "
                         "update accounts_dep.smena s set %2 from old where s.id = old.id "
                         "returning old.w_id as old_w_id, old.smena as old_smena, old.data as old_data, "
                         "s.xmin::text as row_version")
              .arg(IntToStr(Row.Id), RecordFields(R), QuotedSqlStr(Row.Version)));
      const _Recordset moved = cmd->Execute();
      if (!moved || moved->RecordCount() == 0) {
        done = NotWritten(Row.Id);
        return;
      }
      done = RefData::TRowWrite::Done;
      if (NewVersion) *NewVersion = moved->Value(0, QStringLiteral("row_version")).AsString();
      ShiftRecords::UpdateTimeSheetDays({{moved->Value(0, QStringLiteral("old_w_id")).AsInteger(),
                                          moved->Value(0, QStringLiteral("old_smena")).AsInteger(),
                                          moved->Value(0, QStringLiteral("old_data")).AsDateTime()},
                                         {R.WorkerId, R.Shift, R.Date}});
    });
  });
  return done;
}

RefData::TRowWrite DeleteShiftRecord(const RefData::TRowAsRead& Row) {
  RefData::TRowWrite done = RefData::TRowWrite::Deleted;
  Run(QStringLiteral("Удаление позиции смены"), TimeSheetMonth, [&] {
    // The record and its time-sheet cell change together or not at all; the cell is the deleted record's own.
    ShiftRecords::InTransaction([&] {
      TADOCommand* del = DataModule6->DelSmena;
      del->SetCommandText(QStringLiteral("delete from accounts_dep.smena where id=") + IntToStr(Row.Id) +
                          QStringLiteral(" and xmin = ") + QuotedSqlStr(Row.Version) +
                          QStringLiteral("::xid and ok <> 'ok' returning w_id, smena, data"));
      const _Recordset gone = del->Execute();
      if (!gone || gone->RecordCount() == 0) {
        done = NotWritten(Row.Id);
        return;
      }
      done = RefData::TRowWrite::Done;
      ShiftRecords::UpdateTimeSheetDays(
          {{gone->Value(0, QStringLiteral("w_id")).AsInteger(), gone->Value(0, QStringLiteral("smena")).AsInteger(),
            gone->Value(0, QStringLiteral("data")).AsDateTime()}});
    });
  });
  return done;
}

void AcceptShiftRecord(Integer Id, TADOCommand* Command) {
  Run(QStringLiteral("Приёмка позиции смены"), QStringLiteral("эту позицию или строку её заявки"), [&] {
    if (Command) {
      Command->Parameters()->ParamByName(QStringLiteral("id"))->SetValue(Id);
      Command->Execute();
    } else {
      RefData::ExecuteChange(QStringLiteral("select accounts_dep.smena__accept_row_hwo(") + IntToStr(Id) + u')');
    }
  });
}

void RebuildTimeSheet(int Month, int Year) {
  Run(QStringLiteral("Пересчёт табеля"), TimeSheetMonth, [&] {
    // One statement: the month is deleted and written again from the shift records (every shift, overtime
    // included), or left as it was when anything fails.
    TADOCommand* cmd = DataModule6->DelSmena;
    cmd->SetCommandText(QStringLiteral("select accounts_dep.h_tabel_rebuild(%1, %2)").arg(Month).arg(Year));
    cmd->Execute();
  });
}

// ---- warehouse and requests ----------------------------------------------------------------------------------------

String ReceiptOrderInsert(TDateTime Day, const String& Document, Integer Counterparty, Integer Warehouse) {
  // The document number is data (quoted), whatever reached the box; the date an ISO literal, which the server
  // reads the same whatever its date style.
  return QStringLiteral("INSERT INTO stk_stocks.stock_in (date_in, id_accomp_doc, id_jur_pers, id_department)VALUES(") +
         Date(Day) + QStringLiteral(", ") + QuotedSqlStr(Document.isEmpty() ? QStringLiteral("0") : Document) +
         QStringLiteral(", ") + IntToStr(Counterparty) + QStringLiteral(", ") + IntToStr(Warehouse) + u')';
}

Integer AddReceiptOrder(TDateTime Day, const String& Document, Integer Counterparty, Integer Warehouse) {
  Integer id = 0;
  Run(QStringLiteral("Запись приходного ордера"), QStringLiteral("приходные ордера"), [&] {
    id = ReturnedId(RefData::ExecuteChange(ReceiptOrderInsert(Day, Document, Counterparty, Warehouse) +
                                           QStringLiteral(" returning id")));
  });
  return id;
}

Integer AddReceiptLine(Integer Order, Integer Item, Integer Unit, const String& Quantity, const String& Price) {
  Integer id = 0;
  Run(QStringLiteral("Запись строки приходного ордера"), QStringLiteral("этот приходный ордер"), [&] {
    id = ReturnedId(RefData::ExecuteChange(
        QStringLiteral("INSERT INTO stk_stocks.spec_in(id_gds, id_stock_in, id_msm, cnt_gds, price) VALUES(") +
        IntToStr(Item) + QStringLiteral(", ") + IntToStr(Order) + QStringLiteral(", ") + IntToStr(Unit) +
        QStringLiteral(", ") + Quantity + QStringLiteral(", ") + Price + QStringLiteral(") returning id")));
  });
  return id;
}

void AcceptReceiptLine(Integer Line) {
  // One transaction on the server: the line is marked accepted only if it was not, and its quantity is added to
  // the one stock row of the order's warehouse and the item. A double click, or a second client, books it once.
  Run(QStringLiteral("Приёмка строки прихода на склад"), QStringLiteral("эту строку или остаток её ТМЦ на складе"),
      [&] { RefData::ExecuteChange(QStringLiteral("SELECT stk_stocks.accept_spec_in(") + IntToStr(Line) + u')'); });
}

String RequestInsert(Integer Counterparty, Integer Responsible, TDateTime Production, TDateTime Shipping) {
  return QStringLiteral("INSERT INTO mnf_app.app_doc(id_jur_person, id_person, d_mnf, d_out)VALUES(") +
         IntToStr(Counterparty) + QStringLiteral(", ") + IntToStr(Responsible) + QStringLiteral(", ") +
         Date(Production) + QStringLiteral(", ") + Date(Shipping) + u')';
}

Integer AddRequest(Integer Counterparty, Integer Responsible, TDateTime Production, TDateTime Shipping) {
  Integer id = 0;
  Run(QStringLiteral("Запись заявки"), QStringLiteral("заявки"), [&] {
    id = ReturnedId(RefData::ExecuteChange(RequestInsert(Counterparty, Responsible, Production, Shipping) +
                                           QStringLiteral(" returning id")));
  });
  return id;
}

Integer AddRequestLine(Integer Request, Integer Item, const String& Quantity, Integer Paint) {
  Integer id = 0;
  Run(QStringLiteral("Запись строки заявки"), QStringLiteral("эту заявку"), [&] {
    id = ReturnedId(RefData::ExecuteChange(
        QStringLiteral("INSERT INTO mnf_app.app_spec(id_ii, cnt, id_app_doc, id_ral)VALUES(") + IntToStr(Item) +
        QStringLiteral(", ") + Quantity + QStringLiteral(", ") + IntToStr(Request) + QStringLiteral(", ") +
        (Paint > 0 ? IntToStr(Paint) : QStringLiteral("0")) + QStringLiteral(") returning id")));
  });
  return id;
}

void ReserveRequestLine(Integer Line) {
  // One transaction on the server: the material row, the paint row and the line's mark, all or nothing; the
  // server checks the free rests again, as they are now.
  Run(QStringLiteral("Резерв ТМЦ под строку заявки"), QStringLiteral("эту строку заявки или остаток её ТМЦ"),
      [&] { RefData::ExecuteChange(QStringLiteral("SELECT stk_stocks.reserve_app_spec(") + IntToStr(Line) + u')'); });
}

void IssueReserveRow(Integer Row) {
  // One transaction on the server: the row is released once; the first release of a request line writes the
  // line's operations and puts it into work, so the shift entry offers it.
  Run(QStringLiteral("Выдача ТМЦ в производство"), QStringLiteral("эту строку потребности или её заявку"),
      [&] { RefData::ExecuteChange(QStringLiteral("SELECT stk_stocks.issue_spec_out(") + IntToStr(Row) + u')'); });
}

}  // namespace ShopDay
