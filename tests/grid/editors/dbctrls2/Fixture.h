// A form over a PostgreSQL table with a numeric, an integer, a "1"/"0" and a "Y"/"N" column and a picture,
// driven through the framework's input path; values are read back with psql.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QString>
#include <memory>

#include "framework/ado/ADODB.h"
#include "framework/controls/Forms.h"
#include "framework/controls/StdCtrls.h"
#include "framework/rtl/SysUtils.h"
#include "tests/common/FormFixture.h"
#include "tests/common/TestDb.h"

using TestDb::Psql;

// The other format table the controls must also work with: "." decimal, "," thousands.
TFormatSettings DotFormatSettings();

// Swaps the process-wide format settings for a scope.
class TFormatSettingsScope {
 public:
  explicit TFormatSettingsScope(const TFormatSettings& Settings) : FSaved(FormatSettings) { FormatSettings = Settings; }
  ~TFormatSettingsScope() { FormatSettings = FSaved; }

 private:
  TFormatSettings FSaved;
};

class ControlsDb : public TDbFormTest {
 protected:
  void SetUp() override;
  // Reads the table again, in the order of its ids.
  void Reopen();
  QString Row(const char* Column, Integer Id = 1);
  // Grabs the form into the temporary folder; the file name is returned for looking at it.
  QString Png(const char* Name, TWinControl* What = nullptr);
  // Posts the table's pending edit.
  void Post();

  QString Table;
  TADOTable* Data = nullptr;
  TDataSource* Source = nullptr;
};
