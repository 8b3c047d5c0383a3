// What the production form and the shift-record entry share: a change of shift records runs in one transaction
// together with the time-sheet cells it touches, so that the time sheet never disagrees with the records, even
// when the session is lost half way.
#pragma once

#include <functional>
#include <vector>

#include "framework/ado/ADODB.h"
#include "framework/rtl/SysUtils.h"

namespace ShiftRecords {

// Runs Body in one transaction on the data module's connection: committed when Body returns, rolled back when it
// throws (the error then goes on to the caller unchanged).
void InTransaction(const std::function<void()>& Body);

// One time-sheet cell: a worker's hours in one shift on one day.
struct TCell {
  Integer WorkerId = 0;
  Integer Shift = 0;
  TDateTime Date;
};

// Writes each cell (duplicates once) as the sum of the worker's shift records of that day, through the data
// module's H_Tabel_ins, in a fixed order (month first: the server holds a cell's month for its writer until the
// transaction ends): two sessions that touch the same months then wait for each other instead of locking each
// other crosswise.
void UpdateTimeSheetDays(std::vector<TCell> Cells);

// The list of one shift's records (the data module's Smena1..Smena4; any value but 2, 3, 4 is shift 1).
TADOQuery* ShiftList(int Shift);
// Reads a list of shift records again, keeping its sort and its current record.
void ReopenKeepingSort(TADOQuery* Query);

}  // namespace ShiftRecords
