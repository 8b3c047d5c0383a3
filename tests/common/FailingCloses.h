// Closes of a statement's rows that fail as the driver would report a failure: the next Count closes of an open
// cursor throw the driver's error with State and Text, through the ODBC layer's test seam, while the object lives.
#pragma once

#include "framework/ado/OdbcDriver.h"
#include "framework/ado/OdbcTestSeams.h"

class TFailingCloses {
 public:
  TFailingCloses(int Count, const String& State, const String& Text) {
    FLeft = Count;
    FRecord = TOdbcDiagRecord{State, 0, Text};
    OdbcTestSeams::CloseCursor = &Fail;
  }
  ~TFailingCloses() {
    OdbcTestSeams::CloseCursor = nullptr;
    FLeft = 0;
  }
  TFailingCloses(const TFailingCloses&) = delete;
  TFailingCloses& operator=(const TFailingCloses&) = delete;
  // The failures not yet made (0: every one happened).
  int Left() const { return FLeft; }

 private:
  static void Fail(const TOdbcStatement&) {
    if (FLeft <= 0) return;
    --FLeft;
    throw EOdbcError(FRecord.Message, {FRecord});
  }
  static inline int FLeft = 0;
  static inline TOdbcDiagRecord FRecord;
};
