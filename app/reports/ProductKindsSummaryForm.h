// The older list of period totals per item and operation kind (the data module's i_Report). Its grid
// shows no data set, so it stays empty; "Отбор" opens the summary for the period and the product kind.
#pragma once

#include "framework/ado/ADODB.h"
#include "framework/controls/ComCtrls.h"
#include "framework/controls/ExtCtrls.h"
#include "framework/controls/Forms.h"
#include "framework/controls/StdCtrls.h"
#include "grid/dbgrid/DBGridEh.h"
#include "grid/editors/DBCtrlsEhDateTime.h"

class TForm13 : public TForm {
  DECLARE_CLASS(TForm13, TForm)
 public:
  explicit TForm13(TComponent* AOwner) : TForm(AOwner) {}

  TRadioGroup* RadioGroup1 = nullptr;
  TGroupBox* GroupBox1 = nullptr;
  TLabel* Label1 = nullptr;
  TLabel* Label2 = nullptr;
  TDBDateTimeEditEh* DTPicker1 = nullptr;
  TDBDateTimeEditEh* DTPicker2 = nullptr;
  TButton* Button1 = nullptr;
  TButton* Button2 = nullptr;
  TButton* Button4 = nullptr;
  TDBGridEh* DBGrid1 = nullptr;
  TDataSource* DataSource1 = nullptr;

  void FormCreate(TObject* Sender);
  void Button1Click(TObject* Sender);
  void Button2Click(TObject* Sender);
  void Button4Click(TObject* Sender);
  void DBGrid1DrawColumnCell(TObject* Sender, const TRect& Rect, Integer DataCol, TColumnEh* Column,
                             TGridDrawState State);
};

extern TForm13* Form13;
