// The shift-record entry: one record of a worker's shift output (request line, worker, quantity, defects, hours,
// date), opened by the production form to add (Tag 1), change (Tag 2) or view (Tag 3) a record. After a new record
// is stored the same dialog records its material use (TForm24), its brigade and divides it among the brigade.
// Every store changes the record and its time-sheet cells in one transaction.
#pragma once

#include <functional>

#include "app/shared/RowVersion.h"
#include "framework/ado/ADODB.h"
#include "framework/controls/ComCtrls.h"
#include "framework/controls/DBCtrls.h"
#include "framework/controls/ExtCtrls.h"
#include "framework/controls/Forms.h"
#include "framework/controls/StdCtrls.h"
#include "grid/dbgrid/DBGridEh.h"
#include "grid/editors/DBCtrlsEhDateTime.h"
#include "grid/editors/DBCtrlsEhNumber.h"
#include "grid/lookup/DBLookupEh.h"

class TForm11 : public TForm {
  DECLARE_CLASS(TForm11, TForm)
 public:
  explicit TForm11(TComponent* AOwner) : TForm(AOwner) {}

  // The list of shift records the dialog writes for: the production window's, which registers it as its unit
  // starts. Shift is the shift that list shows (1 to 4), Records the records on view there (nullptr while none).
  struct TShiftView {
    std::function<int()> Shift;
    std::function<TADOQuery*()> Records;
  };
  static void SetView(TShiftView View);
  static const TShiftView& View();

  TGroupBox* GroupBox1 = nullptr;
  TLabel* Label13 = nullptr;
  TDBLookupComboboxEh* LCB_id_doc = nullptr;
  TDBLookupComboboxEh* LCB_id_doc_item = nullptr;
  TEdit* Edit1 = nullptr;
  TButton* Button3 = nullptr;
  TDBText* DBText1 = nullptr;
  TDBNumberEditEh* Edit3 = nullptr;
  TDBNumberEditEh* Edit6 = nullptr;
  TDBDateTimeEditEh* DTimeP = nullptr;
  TDBNumberEditEh* Edit4 = nullptr;
  TDBNumberEditEh* Edit7 = nullptr;
  TDBNumberEditEh* Edit8 = nullptr;
  TDBNumberEditEh* Edit5 = nullptr;
  TLabel* Label10 = nullptr;
  TPanel* Panel1 = nullptr;
  TButton* Button1 = nullptr;
  TButton* Button5 = nullptr;
  TRadioGroup* RG1 = nullptr;
  TGroupBox* GroupBox2 = nullptr;
  TDBGridEh* DBGrid1 = nullptr;
  TButton* Button10 = nullptr;
  TButton* Button6 = nullptr;
  TGroupBox* GroupBox3 = nullptr;
  TDBGridEh* DBGrid2 = nullptr;
  TButton* Button7 = nullptr;
  TButton* Button8 = nullptr;
  TButton* Button9 = nullptr;
  TButton* Button2 = nullptr;
  TDataSource* DataSource1 = nullptr;
  TDataSource* DataSource2 = nullptr;
  TDataSource* DataSource3 = nullptr;
  TDataSource* DataSource4 = nullptr;
  TDataSource* DataSource5 = nullptr;
  TADOQuery* app_spec = nullptr;
  TADOQuery* app_doc_by_gds = nullptr;
  TADOQuery* tp_operation = nullptr;
  TADOQuery* smena_gds_use = nullptr;
  TADOQuery* fio_smena_gds = nullptr;
  TADOQuery* smena_max_id = nullptr;
  TADOCommand* ins_person = nullptr;
  TADOCommand* save_all = nullptr;
  TADOCommand* SmenaIU = nullptr;
  TADOQuery* record_operation = nullptr;  // "Операция" of a stored record
  TADOQuery* v_mnf_requisition = nullptr;
  TADOQuery* v_mnf_requisition_item = nullptr;

  // The record being entered and what it is made of (all 0 at creation).
  int WorkerId = 0;
  int OperationId = 0;
  int ItemId = 0;
  int RecordId = 0;  // 0 while a new record is not stored
  // The record as the production list read it (its version), and its operation and price as stored: a save that
  // leaves the operation keeps the stored price, every digit of it.
  RefData::TRowAsRead Row;
  int LoadedOperationId = 0;
  int PersonId = 0;
  int ProductId = 0;
  int RequestId = 0;
  int RequestLineId = 0;
  int ColorId = 0;
  double BasePrice = 0;
  double Price = 0;
  double RequiredQty = 0;  // the most the quantity may be

  void FormCreate(TObject* Sender);
  void FormActivate(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void FormMouseWheelDown(TObject* Sender, TShiftState Shift, const TPoint& MousePos, bool& Handled);
  void FormMouseWheelUp(TObject* Sender, TShiftState Shift, const TPoint& MousePos, bool& Handled);
  void Edit3KeyPress(TObject* Sender, Char& Key);
  void Edit3Exit(TObject* Sender);
  void Edit4Exit(TObject* Sender);
  void Edit6Exit(TObject* Sender);
  void Edit7Exit(TObject* Sender);
  // The operation picker: the routings list with the operation of the record (or the first) chosen.
  void Button4Click(TObject* Sender);
  void LCB_id_docCloseUp(TObject* Sender, bool Accept);
  void LCB_id_doc_itemCloseUp(TObject* Sender, bool Accept);
  void RG1Click(TObject* Sender);
  // "..." and a click into the worker box: the worker picker.
  void Button3Click(TObject* Sender);
  // "Запись": stores the record and its time-sheet cells.
  void Button1Click(TObject* Sender);
  // Material use: add (TForm24) and delete.
  void Button5Click(TObject* Sender);
  void Button6Click(TObject* Sender);
  // Brigade: add a member, remove the chosen member, divide the record among the brigade ("Сохранить").
  void Button7Click(TObject* Sender);
  void Button8Click(TObject* Sender);
  void Button9Click(TObject* Sender);
  void Button2Click(TObject* Sender);

  // The production form's "Добавить": a blank record on the open request lines.
  void StartNewRecord();
  // The production form's "Изменить" (Edit) and view: members and boxes from the list's current record.
  void LoadRecord(TDataSet* List, bool Edit);
  // The request queries back at their resting texts (after a view).
  void RestRequestQueries();

 private:
  // The request boxes on the request lists (mode "По ТМЦ") or on the stored record's request.
  void ShowRequestLists();
  void ShowRecordRequest();
  void PrepareWorkerPicker(bool HideAdd);
  void RestoreWorkerPicker();
  void ShowAmount();
  // The quantity box's text while it still shows the picked line's rest as offered; empty once typed into.
  String FOfferedQty;
};

extern TForm11* Form11;
