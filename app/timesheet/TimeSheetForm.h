// The monthly time sheet ("Табель по времени"): the hours of each worker per day of a month, one page per shift,
// weekends in red. It rebuilds the month from the shift records, prints the month through the time-sheet
// printout (TForm15) and exports the same rows to a spreadsheet workbook.
#pragma once

#include "framework/ado/ADODB.h"
#include "framework/controls/ComCtrls.h"
#include "framework/controls/ExtCtrls.h"
#include "framework/controls/Forms.h"
#include "framework/controls/StdCtrls.h"
#include "grid/dbgrid/DBGridEh.h"
#include "grid/editors/DBCtrlsEh.h"

class TForm19 : public TForm {
  DECLARE_CLASS(TForm19, TForm)
 public:
  explicit TForm19(TComponent* AOwner) : TForm(AOwner) {}

  TPageControl* PageControl1 = nullptr;
  TTabSheet* TabSheet1 = nullptr;
  TTabSheet* TabSheet2 = nullptr;
  TTabSheet* TabSheet3 = nullptr;
  TPanel* Panel1 = nullptr;
  TButton* Button1 = nullptr;
  TButton* Button2 = nullptr;
  TProgressBar* PB = nullptr;
  TDBGridEh* DBGrid1 = nullptr;
  TDBGridEh* DBGrid2 = nullptr;
  TDBGridEh* DBGrid3 = nullptr;
  TPanel* Panel2 = nullptr;
  TButton* Button6 = nullptr;
  TDBComboBoxEh* ComboBox1 = nullptr;
  TDBComboBoxEh* ComboBox2 = nullptr;
  TButton* Button5 = nullptr;
  TButton* Button4 = nullptr;
  TDataSource* DataSource1 = nullptr;
  TDataSource* DataSource2 = nullptr;
  TDataSource* DataSource3 = nullptr;
  TADOQuery* dt = nullptr;

  void FormCreate(TObject* Sender);
  void FormActivate(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void DBGrid1DrawColumnCell(TObject* Sender, const TRect& Rect, Integer DataCol, TColumnEh* Column,
                             TGridDrawState State);
  void ComboBox1Change(TObject* Sender);
  void Button5Click(TObject* Sender);
  void Button1Click(TObject* Sender);
  void Button6Click(TObject* Sender);
  void Button2Click(TObject* Sender);

  // The month (1..12) and year chosen.
  int Month() const;
  int Year() const;
  // Chooses a month and a year (a year the box does not list yet is added to it in order); does not load.
  void SelectMonth(int Month, int Year);
  // The printout's query with the chosen month and year set (not opened).
  TADOQuery* MonthQuery();
  // Rebuilds the month from the shift records in one transaction, so a failure leaves it as it was.
  void RebuildMonth();

 private:
  // The boxes' change event follows every change of their text; while the window itself chooses the month it
  // does not load (SelectMonth's caller loads once).
  bool Selecting = false;
};

extern TForm19* Form19;
