// What the reference-data lists and their editor dialogs do alike: messages, the filter as you type and the
// keys of the filter edit, the delete with its question, the required-field check, lookup keys, the mouse
// wheel over lookups, numbers typed by users, running an assembled change through the data module's shared
// command, and handing a picked row to the window that opened the picker.
//
// Every text a user typed reaches the server as a literal made by QuotedSqlStr, every number only after the
// data module's strict normalisation; keys are written from the integers the data sets hold.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "app/shared/MoneyFields.h"
#include "app/shared/RowVersion.h"
#include "framework/ado/ADODB.h"
#include "framework/controls/DBCtrls.h"
#include "framework/controls/ExtCtrls.h"
#include "framework/controls/Forms.h"
#include "framework/controls/StdCtrls.h"
#include "framework/db/DB.h"
#include "grid/dbgrid/DBGridEh.h"
#include "grid/editors/DBCtrlsEhDateTime.h"
#include "grid/editors/DBCtrlsEhNumber.h"
#include "grid/lookup/DBLookupEh.h"

class TRefDialogForm;

namespace RefData {

// "Ошибка" box with the error icon.
void ShowError(const String& Text);
// A value the box cannot hold: the "Ошибка" box with Text (which names the box), then the box gets the focus.
void RefuseBox(TWinControl* Box, const String& Text);
// Yes/No question with the question icon; true for Yes.
bool Ask(const String& Text, const String& Caption);

// The data set is open and holds records.
bool HasRows(TDataSet* DataSet);
// Moves back to a remembered record number when the data set still has records.
void RestoreRecNo(TDataSet* DataSet, Integer RecNo);
// Where a list stands: the key (the field "id", where the list has one) and the number of its current record.
struct TListPlace {
  Variant Key;  // Null: no key to go back to
  Integer RecNo = 0;
};
// The current record's place (nothing for a closed or empty list).
TListPlace PlaceOf(TDataSet* DataSet);
// Back to a place: the record with its key while the list holds it, whatever row the sort puts it in; otherwise
// the record now at its number (the last one when the list got shorter), so after a delete the record that took
// the deleted one's row is current.
void GoToPlace(TDataSet* DataSet, const TListPlace& Place);
// Close and open again; the current record stays current (GoToPlace).
void Reopen(TDataSet* DataSet);
// Close and open again with the record of this key current (a record just added), or where it stood when the
// list does not hold that key.
void ReopenAt(TDataSet* DataSet, const Variant& Key);
// Opens the data sets, shows the window modally and closes them again, also when the window raises.
void ShowModalWith(TCustomForm* Form, std::initializer_list<TDataSet*> DataSets);
// A counting query run for one set of parameters: its integer column Field of the first row; the query is closed
// again afterwards.
Integer CountOf(TADOQuery* Query, std::initializer_list<std::pair<String, Variant>> Params,
                const String& Field = QStringLiteral("cnt"));
// The current record's field as an integer (0 for Null or an empty data set).
Integer IntField(TDataSet* DataSet, const String& FieldName);
// The current record's field as text with blanks around it removed.
String TrimmedField(TDataSet* DataSet, const String& FieldName);

// Filter as you type: an empty text switches the filter off; otherwise the data set shows the records whose
// field begins with the text (Contains: holds it anywhere), whatever the letter case. Every character is matched as
// typed: "%", "*", "_", "\\" and quotes are characters like any other.
void ApplyTypedFilter(TDataSet* DataSet, const String& FieldName, const String& Typed, bool Contains = false);
// Up and Down in a filter edit move the list; with ConsumeAll every key is then taken from the edit.
void FilterEditKeyDown(TDataSet* DataSet, Word& Key, bool ConsumeAll = true);

// The common delete: asks Question under "Удаление", runs DeleteText + the current id through cmd_all and reopens
// the list (Command runs it in place of cmd_all): the record that takes the deleted one's row is current, and after
// No the asked one stays current. Nothing happens on an empty list. The row is deleted as the list read it
// (WriteRowAsRead): a row another user changed meanwhile stays, and so the user is told, with the list read again.
// True when a row was deleted.
bool DeleteCurrentRow(TDataSet* List, const String& DeleteText,
                      const String& Question = QStringLiteral("Удалить строку?"), TADOCommand* Command = nullptr);

// Required fields: every text, trimmed, must be non-empty; otherwise "Все поля должны быть заполнены!" and false.
bool RequireFilled(std::initializer_list<String> Texts);

// The lookup's key as an integer; 0 when nothing is chosen.
Integer LookupKey(TDBLookupComboboxEh* Lookup);
// Shows the record with this key (nothing for a key that is not in the list).
void SetLookupKey(TDBLookupComboboxEh* Lookup, Integer Key);
// The same for the framework's lookup, which the shift-record dialogs keep.
Integer LookupKey(TDBLookupComboBox* Lookup);
void SetLookupKey(TDBLookupComboBox* Lookup, Integer Key);
// The day a date edit shows (its time of day dropped); false when it shows no whole date (empty, or a date still
// being typed).
bool EditDate(TDBDateTimeEditEh* Edit, TDateTime& Day);
// Shows this day.
void SetEditDate(TDBDateTimeEditEh* Edit, TDateTime Day);
// What a date box's text says, read as the user reads it (not by the box's own parser): the day, month and year
// in their places, each its digits with the blanks left out. A day of 1..31, a month of 1..12, a year of two digits
// (within the 100 years from 60 years ago, as the box reads it) or of four (100 and later); a date that is all
// there must exist. With Complete, elements left empty take today's (as the box completes a date partly typed).
enum class TTypedDate {
  Empty,       // nothing typed
  Day,         // a date that exists: Day
  Incomplete,  // an element empty (without Complete)
  NoSuchDay,   // what is typed is no date: an element out of its range, a year of one or three digits, 31.02.
};
TTypedDate ReadTypedDate(TDBDateTimeEditEh* Edit, const String& Text, bool Complete, TDateTime& Day);
// The box keeps a date typed whole that does not exist (31.02.2027, 00.00.0000) as typed when the focus leaves
// it, and so does a date partly typed whose completion would change what was typed (31.02 completed with this
// year's February): the box's own completion turns such text into another date, which "Записать" in the same
// click would store. A partly typed date ("5", "5.1") is completed from today as the box does it and shows so.
void KeepTypedDates(std::initializer_list<TDBDateTimeEditEh*> Edits);
// A date box and its caption, for the messages.
struct TDateBox {
  TDBDateTimeEditEh* Edit;
  const char16_t* Caption;
  TDateTime* Day;  // gets the date shown
};
// The dates the boxes show, each read from its visible text (ReadTypedDate): an empty box gives "Все поля должны
// быть заполнены!", a text that is no whole date that exists an "Ошибка" naming the box and the text
// ("«Дата»: «31.02.2027» — такой даты нет."); then the box gets the focus and the result is false.
bool TypedDates(std::initializer_list<TDateBox> Boxes);
// Mouse wheel in a dialog with lookups: the focused lookup steps to the next (Down) or previous record.
void WheelStepsFocused(const std::vector<TWinControl*>& Lookups, bool Down);

// Key handler of number boxes: every key reaches the box, which judges it (a key it cannot take stays in its text,
// refused, so that the keys after it do not make another number of what was typed).
void NumberKeyPress(Char& Key);
// The number boxes of a dialog hold numbers: a box whose visible text is not a number it holds (a text it refused,
// a lone ",", more decimals than it keeps, a minus where none is allowed, a number past its MinValue .. MaxValue or
// one of more than 15 significant digits, which the box would show rounded) stops the save with an "Ошибка" naming the box (its caption) and
// what it shows, and gets the focus.
bool RequireNumbers(std::initializer_list<std::pair<TDBNumberEditEh*, const char16_t*>> Boxes);
// The number boxes of a window keep what was typed when the focus leaves them, unless the box then shows the same
// number: the box shows its value in its display format, which is not what was typed when it could not take the
// text as its value (a lone ",", a number past its range that it caps) or rounds it (more digits than its display
// keeps). "Записать" in the same click would otherwise read another number than the user saw.
void KeepTypedNumbers(TComponent* Owner);
// Number boxes hold a number or nothing: the box itself refuses typed or pasted text that is no number within
// its decimals. The box's number, 0 for an empty box.
double EditNumber(TDBNumberEditEh* Edit);
// Shows this number.
void SetEditNumber(TDBNumberEditEh* Edit, double Value);
// Shows the current record's field (nothing for Null or an empty data set). While the box goes on showing that
// number, RequireNumbers passes it and NumberSql gives the field's value as stored, every digit of it: the box
// shows at most 15 significant digits and its own decimals, and a save that never touched the box must not write
// its rounding back.
void SetEditNumber(TDBNumberEditEh* Edit, TDataSet* DataSet, const String& FieldName);
// A number as the user writes it: an optional minus, the whole part (digits, or groups of three split by single
// blanks), one decimal comma or full stop and the decimals; Plain gets it with "." and without the zeros that say
// nothing ("1 234,50" gives "1234.5"), Decimals the decimals it has. False for any other text (an exponent too).
bool ReadTypedNumber(const String& Text, String& Plain, Integer& Decimals, bool& Negative);
// The number the box shows (ReadTypedNumber of its text) as SQL text, digit for digit ("0" for an empty box); a
// stored value the box still shows as SetEditNumber showed it, as stored.
String NumberSql(TDBNumberEditEh* Edit);
// A number as SQL text: "." whatever the locale, at most Decimals decimals, no trailing zeros.
String SqlNumber(double Value, int Decimals);

// ---- rows as the user saw them (app/shared/RowVersion.h) -------------------------------------------------------------

// The list's current row as read; an empty list gives Id 0. A list that reads no row version is a fault of the
// program (EDatabaseError), never a save without the check.
TRowAsRead RowAsRead(TDataSet* List);
// Runs Statement ("update … where id=" or "delete from … where id=", a table's own statement) for Row: the id and
// the version are added to its condition, so that it writes the row only while it is still that version; the table
// is the statement's own. Command runs it in place of cmd_all. Done gives the row's new version in NewVersion (a
// delete: none).
TRowWrite WriteRowAsRead(const String& Statement, const TRowAsRead& Row, String* NewVersion = nullptr,
                         TADOCommand* Command = nullptr);
// Tells the user why a save of a dialog was not written. For a changed row: true when the user asks to see the row
// as it is stored now (the dialog's boxes are then filled again; otherwise they keep what was typed).
bool AskReloadChangedRow(TRowWrite Why);
// Tells the user why a delete from a list deleted nothing (the list has been read again).
void TellRowNotDeleted(TRowWrite Why);

// A dialog's save: Tag 1 runs Insert; any other Tag runs Update (ending in "where id=") for the row the dialog
// shows, as it was read (WriteRowAsRead); nothing happens when the dialog shows no row. Then the list is opened
// again, on the record added or changed, and the dialog closes. A row another user changed or deleted meanwhile is
// not written: the user is told, the dialog stays open and keeps what was typed, or shows the row as stored now
// when the user asks for it.
void SaveDialogRow(TRefDialogForm* Dialog, TDataSet* List, const String& Insert, const String& Update);
// Shows Dialog for the list's current row: Fill puts the row into the dialog's boxes; the dialog remembers the
// row as read (Row) and fills itself again from the list when the user asks for the stored row after a refused
// save.
void ShowRowDialog(TRefDialogForm* Dialog, TDataSet* List, const std::function<void()>& Fill);
// After a refused save whose row the user wants to see again: the list read again, on the row; false when the row
// is no longer there.
bool ReloadRow(TDataSet* List, Integer Id);
// A dialog's save of its row was refused (Why): the user is told, and on request the list is read again and the
// dialog filled from the stored row.
void RefusedRowSave(TRefDialogForm* Dialog, TDataSet* List, TRowWrite Why);

// Runs one assembled statement through the data module's cmd_all (or another command); the rows it returned
// (RETURNING), if any.
_Recordset ExecuteChange(const String& Statement, TADOCommand* Command = nullptr);

// A picker hands its choice to the window that opened it (an application form by its global name, such as
// "Form40"): the text of one of its edit boxes or labels, and one of its published integer members. Missing
// windows, controls or members are skipped, so a picker can run without its opener.
void SetOpenerText(const String& FormName, const String& ControlName, const String& Text);
void SetOpenerInt(const String& FormName, const String& MemberName, Integer Value);

// Text boxes take no more characters than their columns hold.
struct TColumnEdit {
  TCustomEdit* Edit;
  const char16_t* Table;  // "schema.table"
  const char16_t* Column;
};
// The most characters the column holds, as the server declares it; 0 when it has no limit or cannot be asked
// (no connection, or no right to see the table). Asked once per table and run.
Integer ColumnLength(const String& Table, const String& Column);
void LimitToColumns(const std::vector<TColumnEdit>& Edits);

}  // namespace RefData

// What every window of the program does when it is made: icon "Icon_1", a single border, no minimise and maximise
// buttons, money shown with its decimals and number boxes that keep what was typed (RefData::ShowMoneyFields,
// RefData::KeepTypedNumbers).
void PrepareAppWindow(TCustomForm* Form);

// A reference-data list: the grid over one of the data module's queries (through DataSource1) above the panel
// with "Добавить", "Изменить", "Удалить", the filter edit and "Выход". The handlers here are the common ones;
// the lists override what their data needs.
class TRefListForm : public TForm {
  DECLARE_CLASS(TRefListForm, TForm)
 public:
  explicit TRefListForm(TComponent* AOwner) : TForm(AOwner) {}

  TPanel* Panel1 = nullptr;
  TButton* Button1 = nullptr;
  TButton* Button2 = nullptr;
  TButton* Button3 = nullptr;
  TEdit* Edit1 = nullptr;
  TButton* Button4 = nullptr;
  TDataSource* DataSource1 = nullptr;

  // Window set-up.
  virtual void FormCreate(TObject* Sender);
  // The filter edit gets the focus when it is visible.
  virtual void FormActivate(TObject* Sender);
  virtual void Button1Click(TObject* Sender);
  virtual void Button2Click(TObject* Sender);
  // The common delete with DeleteText.
  virtual void Button3Click(TObject* Sender);
  // Filter as you type on FilterField.
  virtual void Edit1Change(TObject* Sender);
  // Up and Down move the list; every key is then taken from the edit unless ConsumeFilterKeys is false.
  virtual void Edit1KeyDown(TObject* Sender, Word& Key, TShiftState Shift);

  // The list's data set (the data set of DataSource1).
  TDataSet* List() const;
  // As a picker: "Добавить" and "Удалить" hidden, "Изменить" reads "Выбрать" and is the default button (Enter
  // chooses); with false the list's own buttons come back.
  void ShowPickerButtons(bool Picking);

 protected:
  String DeleteText;
  String FilterField = QStringLiteral("s_caption");
  bool FilterContains = false;
  bool ConsumeFilterKeys = true;
};

// An editor dialog: the group box with the edits and lookups above "Записать" and "Отмена". The mouse wheel
// steps whichever of WheelLookups has the focus.
class TRefDialogForm : public TForm {
  DECLARE_CLASS(TRefDialogForm, TForm)
 public:
  explicit TRefDialogForm(TComponent* AOwner) : TForm(AOwner) {}

  // The row the dialog shows, as read (RefData::ShowRowDialog), and how to fill the boxes from the list again.
  RefData::TRowAsRead Row;
  std::function<void()> FillRow;

  TGroupBox* GroupBox1 = nullptr;

  // Window set-up.
  virtual void FormCreate(TObject* Sender);
  void FormMouseWheelDown(TObject* Sender, TShiftState Shift, const TPoint& MousePos, bool& Handled);
  void FormMouseWheelUp(TObject* Sender, TShiftState Shift, const TPoint& MousePos, bool& Handled);

 protected:
  // Limits the text boxes to their columns before every showing.
  void DoShow() override;
  // The text boxes and the columns they are written to.
  virtual std::vector<RefData::TColumnEdit> ColumnEdits() const { return {}; }
  // The lookups the wheel steps, tested in this order.
  virtual std::vector<TDBLookupComboboxEh*> WheelLookups() const { return {}; }
};
