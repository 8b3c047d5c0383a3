// The production form: the shift log of the shop. It also holds the session state that the login writes
// (user name, password, current shift) for the whole run.
//
// The grid shows the records of the date in DateT and the shift of the radio buttons. A date typed into DateT is
// taken on Enter and when the box is left, and before any button or the list acts, so that what acts acts on the
// day the list shows; a text that is no date is refused there and the list stays on its day. "Добавить" and "Изменить"
// open the shift-record entry TForm11; "Удалить" and the entry's "Запись" change a record together with its
// time-sheet cells in one transaction; "Принять" and "Принять ВСЕ" hand each record with material use to the
// server's accept function.
#pragma once

#include <vector>

#include "app/shared/RefDataForms.h"
#include "framework/ado/ADODB.h"
#include "framework/controls/ComCtrls.h"
#include "framework/controls/ExtCtrls.h"
#include "framework/controls/Forms.h"
#include "framework/controls/StdCtrls.h"
#include "grid/dbgrid/DBGridEh.h"
#include "grid/editors/DBCtrlsEhDateTime.h"

class TForm45 : public TForm {
  DECLARE_CLASS(TForm45, TForm)
 public:
  explicit TForm45(TComponent* AOwner) : TForm(AOwner) {}

  TPanel* Panel1 = nullptr;
  TRadioButton* RadioButton1 = nullptr;
  TRadioButton* RadioButton2 = nullptr;
  TRadioButton* RadioButton3 = nullptr;
  TRadioButton* RadioButton4 = nullptr;
  TDBDateTimeEditEh* DateT = nullptr;
  TCheckBox* CBox1 = nullptr;
  TDBGridEh* DBGrid2 = nullptr;
  TPanel* Panel2 = nullptr;
  TButton* Button1 = nullptr;
  TButton* Button2 = nullptr;
  TButton* Button3 = nullptr;
  TButton* Button5 = nullptr;
  TButton* Button6 = nullptr;
  TButton* Button8 = nullptr;
  TButton* Button7 = nullptr;
  TButton* Button4 = nullptr;
  TDataSource* DataSource1 = nullptr;
  TDataSource* DataSource2 = nullptr;
  TDataSource* DataSource3 = nullptr;
  TDataSource* DataSource4 = nullptr;
  TADOQuery* smena_gds_use_cnt = nullptr;
  TADOCommand* smena_accept_row = nullptr;

  void FormCreate(TObject* Sender);
  void FormActivate(TObject* Sender);
  void DateTChange(TObject* Sender);
  void DateTKeyPress(TObject* Sender, Char& Key);
  // The date box's text changed: a date set by the program or chosen while the box has no focus loads at once; a
  // date the user types loads on Enter, when the calendar closes or when the box is left, so the lists do not
  // reload (and take the focus) between two typed digits.
  void DateTEdited(TObject* Sender);
  void DateTCloseUp(TObject* Sender, bool Accept);
  void RadioButton1Click(TObject* Sender);
  void RadioButton2Click(TObject* Sender);
  void RadioButton3Click(TObject* Sender);
  void RadioButton4Click(TObject* Sender);
  void CBox1Click(TObject* Sender);
  void DBGrid2DrawColumnCell(TObject* Sender, const TRect& Rect, Integer DataCol, TColumnEh* Column,
                             TGridDrawState State);
  void DBGrid2TitleClick(TColumnEh* Column);
  void DBGrid2DblClick(TObject* Sender);
  void PageControl1Change(TObject* Sender);
  // "Добавить", "Изменить", "Удалить", "Принять", "Принять ВСЕ", "Обновить".
  void Button1Click(TObject* Sender);
  void Button2Click(TObject* Sender);
  void Button3Click(TObject* Sender);
  void Button5Click(TObject* Sender);
  void Button6Click(TObject* Sender);
  void Button8Click(TObject* Sender);
  // "Табель": the monthly time sheet of the month of DateT.
  void Button7Click(TObject* Sender);

  // The day the shift lists show.
  TDateTime ListDay() const { return FListDay; }

  // Session state: 0 before the login, then 1 to 4 (4 = overtime).
  int ShiftNo = 0;
  AnsiString UserName;
  AnsiString Password;
  // The shift query the grid shows, chosen from ShiftNo first thing by every list operation (never owned).
  TADOQuery* CurrentQuery = nullptr;

  // The data module's shift query and this form's data source of a shift (any value but 2, 3, 4 is shift 1).
  static TADOQuery* ShiftQuery(int Shift);
  TDataSource* ShiftSource(int Shift) const;
  // Closes and opens a shift list, keeping its sort and its current record.
  static void ReopenKeepingSort(TADOQuery* Query);

 protected:
  void DoShow() override;

 private:
  void SelectCurrentQuery() { CurrentQuery = ShiftQuery(ShiftNo); }
  void ShiftClicked(TRadioButton* Button, int Shift);
  // The lists show Day: the visible shift's list is read now, the others when their shift is chosen (a list
  // read again on the same day keeps its current record, also when it is read later).
  void OpenShiftsOn(TDateTime Day);
  // The visible shift's list is read again; the others are read when shown.
  void ReadShiftsAgain();
  // A shift's list holds the lists' day: read now if it was left unread or read on another day.
  void ShowShiftList(int Shift);
  // The list shown for ShiftNo (any value but 2, 3, 4 is shift 1).
  int VisibleShift() const { return ShiftNo >= 2 && ShiftNo <= 4 ? ShiftNo : 1; }
  // The lists follow what the date box shows, read from its text as the user reads it: a whole date (a date
  // partly typed is completed from today, as leaving the box completes it) other than the lists' day loads that
  // day, and with Reload the same day is read again; an empty box shows the lists' day again. A text that is no
  // date is refused with a message naming the box, which keeps the text and gets the focus; the lists stay on
  // their day and the result is false, so that nothing acts. A refusal the box has just shown on being left is
  // not repeated by the click that left it.
  bool FollowDateBox(bool Reload = false);
  // CM_EXIT of the date box, after the box has read its text.
  void DateTLeft();
  // A record to accept: its key and how the user knows it (worker, product, operation).
  struct TAcceptRow {
    Integer Id;
    String Caption;
  };
  // The list's current record, unless it is accepted already.
  void AddToAccept(TDataSet* List, std::vector<TAcceptRow>& Rows);
  // Accepts each record that has material use; then one box names those that have none. The list is re-read,
  // its current record kept.
  void AcceptRows(TADOQuery* List, const RefData::TListPlace& Current, const std::vector<TAcceptRow>& Rows);
  void MarkDayOff();
  bool FFreshShow = false;
  bool FSettingDay = false;
  bool FLeavingDay = false;   // the box reads its text on being left: that reading loads nothing by itself
  bool FExitRefused = false;  // leaving the box refused its text, unchanged since
  TDateTime FListDay;
  // Per shift: whether its list was read on FListDay, and where a list left unread stood when it was last read
  // on that day.
  bool FShiftRead[4] = {false, false, false, false};
  RefData::TListPlace FShiftPlace[4];
};

extern TForm45* Form45;
