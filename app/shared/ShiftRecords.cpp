#include "app/shared/ShiftRecords.h"

#include <algorithm>
#include <cmath>

#include "app/shared/MainDataModule.h"
#include "app/shared/RefDataForms.h"

namespace ShiftRecords {

void InTransaction(const std::function<void()>& Body) {
  TADOConnection* db = DataModule6->ADO_DB;
  db->BeginTrans();
  try {
    Body();
    db->CommitTrans();
  } catch (...) {
    // A lost session has been rolled back by the server already; the first error is the one to report.
    try {
      if (db->InTransaction()) db->RollbackTrans();
    } catch (...) {
    }
    throw;
  }
}

void UpdateTimeSheetDays(std::vector<TCell> Cells) {
  // Months first: each cell's writer holds its month until the transaction ends, so two changes that touch the
  // same two months take them in one order.
  const auto key = [](const TCell& C) {
    Word y = 0, m = 0, d = 0;
    DecodeDate(C.Date, y, m, d);
    return std::make_tuple(Integer(y) * 12 + m, C.WorkerId, C.Shift, std::floor(double(C.Date)));
  };
  std::sort(Cells.begin(), Cells.end(), [&](const TCell& A, const TCell& B) { return key(A) < key(B); });
  Cells.erase(std::unique(Cells.begin(), Cells.end(), [&](const TCell& A, const TCell& B) { return key(A) == key(B); }),
              Cells.end());
  TADOCommand* cmd = DataModule6->H_Tabel_ins;
  for (const TCell& c : Cells) {
    cmd->Parameters()->ParamByName(QStringLiteral("w_id"))->SetValue(c.WorkerId);
    cmd->Parameters()->ParamByName(QStringLiteral("smena"))->SetValue(c.Shift);
    cmd->Parameters()->ParamByName(QStringLiteral("data"))->SetValue(TDateTime(std::floor(double(c.Date))));
    cmd->Execute();
  }
}

TADOQuery* ShiftList(int Shift) {
  switch (Shift) {
    case 2:
      return DataModule6->Smena2;
    case 3:
      return DataModule6->Smena3;
    case 4:
      return DataModule6->Smena4;
    default:
      return DataModule6->Smena1;
  }
}

void ReopenKeepingSort(TADOQuery* Query) {
  const String sort = Query->Sort();
  RefData::Reopen(Query);
  Query->SetSort(sort);
}

}  // namespace ShiftRecords
