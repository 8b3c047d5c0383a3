// The changes of the shop's day as the windows make them, one function each, on the data module's connection:
// shift records (add, change, delete, accept), the time sheet's rebuild, receipt orders and lines and their
// acceptance, requests and their lines, reserve and issue. The windows call these, and so does the load harness
// (kez-shop-load), so that what it tries is what a user does.
//
// Every one of them is a user action with a name and one deadline, LockWaitSeconds from its start, instead of the
// 30-second command timeout: its statements, the lock waits in them and its tries again all end by then (each
// statement's timeout is cut to the time left; the session's lock_timeout bounds a wait outside the actions). A
// wait that ran out, a deadlock or a serialisation failure is told as EActionWaited, naming the action and what it
// waited on; nothing of the action is kept. A deadlock or serialisation failure of an action that owns its
// transaction is tried again first, within the same deadline.
#pragma once

#include <functional>

#include "app/shared/MainDataModule.h"
#include "app/shared/RowVersion.h"
#include "framework/ado/ADODB.h"
#include "framework/rtl/SysUtils.h"

namespace ShopDay {

// How long a user action may wait on other users' locks, all its waits together (seconds); also the session's
// lock_timeout (the data module's connection sets it).
using ::LockWaitSeconds;

// A user action that waited too long on another user's lock, or met a deadlock or a serialisation failure. SqlState
// is 55P03 for every wait that ran out, also one the action's deadline ended.
class EActionWaited : public EOleException {
 public:
  EActionWaited(const EOleException& E, const String& AAction, const String& AWaitsOn)
      : EOleException(E), Action(AAction), WaitsOn(AWaitsOn) {}
  const char* ClassName() const override { return "EActionWaited"; }
  String Action;   // "Пересчёт табеля"
  String WaitsOn;  // what it waited on, as "ждать, пока другой пользователь освободит …" reads: "табель этого месяца"
};

// Whether a server error is a wait that ran out (lock_timeout), a deadlock or a serialisation failure.
bool IsWaitFailure(const String& SqlState);

// Runs Body as the action What that may wait on WaitsOn; see above.
void Run(const String& What, const String& WaitsOn, const std::function<void()>& Body);

// ---- shift records ----------------------------------------------------------------------------------------------

struct TShiftRecord {
  Integer WorkerId = 0, ItemId = 0, OperationId = 0;
  String Price = QStringLiteral("0");     // an SQL number; a change: empty keeps the stored price
  String Quantity = QStringLiteral("0");  // an SQL number
  Integer Defects = 0, Hours = 0, Shift = 1, ColorId = 0;
  TDateTime Date;
  // Only a new record: the request, its line and the product; 0 for none.
  Integer RequestId = 0, RequestLineId = 0, ProductId = 0;
};

// A new record and its time-sheet cell, in one transaction; returns its id. Command runs the statement (the
// data module's cmd_all when null).
Integer AddShiftRecord(const TShiftRecord& R, TADOCommand* Command = nullptr);
// The record as it was read (Row) takes R's values (its entry time and product stay), and its old and new cells are
// written again; a record another user changed (accepted, say) or deleted since it was read is left as it is.
// Done gives the record's new version in NewVersion.
RefData::TRowWrite ChangeShiftRecord(const RefData::TRowAsRead& Row, const TShiftRecord& R,
                                     String* NewVersion = nullptr, TADOCommand* Command = nullptr);
// Deletes the record as it was read, when it is not accepted, and writes its cell again; an accepted record counts
// as changed (somebody accepted it), and nothing is deleted.
RefData::TRowWrite DeleteShiftRecord(const RefData::TRowAsRead& Row);
// The record as it is stored now (Id 0 when there is none): what a window reads before it changes the record.
RefData::TRowAsRead StoredShiftRecord(Integer Id);
// Accepts a record through the server's function (it must have its material); Command when given is the
// window's own command with the parameter id.
void AcceptShiftRecord(Integer Id, TADOCommand* Command = nullptr);
// The month's time sheet written again from the shift records.
void RebuildTimeSheet(int Month, int Year);

// ---- warehouse and requests ----------------------------------------------------------------------------------------

// The statement that adds a receipt order (Document is the text typed, quoted here), and the action.
String ReceiptOrderInsert(TDateTime Day, const String& Document, Integer Counterparty, Integer Warehouse);
Integer AddReceiptOrder(TDateTime Day, const String& Document, Integer Counterparty, Integer Warehouse);
// A receipt line (quantity and price as SQL numbers); returns its id.
Integer AddReceiptLine(Integer Order, Integer Item, Integer Unit, const String& Quantity, const String& Price);
// Books a receipt line into its order's warehouse, at most once.
void AcceptReceiptLine(Integer Line);
// The statement that adds a request, and the action.
String RequestInsert(Integer Counterparty, Integer Responsible, TDateTime Production, TDateTime Shipping);
Integer AddRequest(Integer Counterparty, Integer Responsible, TDateTime Production, TDateTime Shipping);
// A request line (Paint 0: none); returns its id.
Integer AddRequestLine(Integer Request, Integer Item, const String& Quantity, Integer Paint);
// Reserves a request line's material (and paint); the server checks the free rests.
void ReserveRequestLine(Integer Line);
// Releases a reserve row.
void IssueReserveRow(Integer Row);

}  // namespace ShopDay
