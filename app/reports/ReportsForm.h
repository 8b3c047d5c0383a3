// The reports window "Отчеты": five period reports over the shift output (previewed through their report
// layouts, TForm16 to TForm25) and the summary by products exported to a new spreadsheet workbook. The period
// runs from "с" (included) to "по" (excluded); "Вид продукции" limits the rows to finished or semi-finished
// products.
#pragma once

#include "app/reports/ReportLayoutForm.h"
#include "framework/controls/ComCtrls.h"
#include "framework/controls/ExtCtrls.h"
#include "framework/controls/StdCtrls.h"
#include "grid/editors/DBCtrlsEhDateTime.h"

class TForm18 : public TForm {
  DECLARE_CLASS(TForm18, TForm)
 public:
  explicit TForm18(TComponent* AOwner) : TForm(AOwner) {}

  TRadioGroup* RadioGroup1 = nullptr;
  TGroupBox* GroupBox1 = nullptr;
  TLabel* Label1 = nullptr;
  TLabel* Label2 = nullptr;
  TDBDateTimeEditEh* DTPicker1 = nullptr;
  TDBDateTimeEditEh* DTPicker2 = nullptr;
  TButton* Button1 = nullptr;
  TButton* Button2 = nullptr;
  TButton* Button3 = nullptr;
  TButton* Button4 = nullptr;
  TButton* Button5 = nullptr;
  TButton* Button6 = nullptr;
  TButton* Button7 = nullptr;
  TADOQuery* XLS_Rep = nullptr;

  void FormCreate(TObject* Sender);
  void Button1Click(TObject* Sender);
  void Button2Click(TObject* Sender);
  void Button3Click(TObject* Sender);
  void Button4Click(TObject* Sender);
  void Button5Click(TObject* Sender);
  void Button6Click(TObject* Sender);
  void Button7Click(TObject* Sender);

  // Sets the period and the product kind filter on the layout's query and previews the report under
  // Title + the period.
  void RunReport(TReportLayoutForm* Layout, const String& Title);
};

extern TForm18* Form18;
