// The data-aware date and time edit TCustomDBDateTimeEditEh / TDBDateTimeEditEh and its edit-format
// functions.
//
// Contract:
//  * An edit format is a run of element letters D, M, Y, H, N, S (either case; Y 2 or 4 long, the others 2),
//    literals and backslash escapes. It becomes a mask of optional digits ("!" + body + ";1; "), a
//    FormatDateTime pattern and an element template used by spinning; an invalid format raises.
//  * The value is a date-time or Null. Typing never raises: a text that cannot form a date gives Null;
//    leaving the edit completes a partly typed date from today (a day past the month's end becomes its
//    last day) or empties the text.
//  * Writing back merges only the elements the format shows into the field's value: a date-only edit keeps
//    the field's time of day, a time-only edit keeps its date (1900-01-01 when the field was Null).
//  * The drop-down button opens the library's pop-up calendar (IPopupDateTimePickerEh).
#pragma once

#include "grid/editors/DBCtrlsEh.h"

enum TDateTimeKindEh { dtkDateEh, dtkTimeEh, dtkDateTimeEh, dtkCustomEh };
ENUM_TYPEINFO(TDateTimeKindEh, dtkDateEh, dtkTimeEh, dtkDateTimeEh, dtkCustomEh)

struct TElementMaskPosEh {
  Integer Pos = -1;     // 1-based position of the element's first character in the edit text
  Integer Length = -1;  // its number of characters
  bool Present = false;
};

struct TDateTimeElementsMaskPosEh {
  TElementMaskPosEh Year, Month, Day, Hour, Min, Sec;
};

// -1 marks an element that is absent or unreadable.
struct TDateTimeElementValuesEh {
  Integer Year = -1, Month = -1, Day = -1, Hour = -1, Min = -1, Sec = -1;
  bool AllEmpty() const { return Year < 0 && Month < 0 && Day < 0 && Hour < 0 && Min < 0 && Sec < 0; }
};

// ---- edit-format functions --------------------------------------------------------------------------------
Integer CurrentYearEh();
// Two-digit years land in the 100 years from this year - 60 to this year + 39.
Integer ExpandTwoDigitYearEh(Integer Year);
Integer DaysInMonthEh(Integer Year, Integer Month);
// Missing date parts from today, the month and year clamped, the day to the month's end; True when the
// result differs from today.
bool CompleteDateElementsEh(Integer& Year, Integer& Month, Integer& Day);
// True when anything was clamped.
bool ClampTimeElementsEh(Integer& Hour, Integer& Min, Integer& Sec);
// 0 month-day-year, 1 day-month-year, 2 year-month-day.
Integer ShortDateFormatOrderEh(const String& Format);
String DefaultDateEditFormatEh(bool FourDigitYear);
String DefaultTimeEditFormatEh();
bool TryEncodeDateEh(Integer Year, Integer Month, Integer Day, TDateTime& Date);
bool TryEncodeTimeEh(Integer Hour, Integer Min, Integer Sec, Integer MSec, TDateTime& Time);
// Raises Exception for a too long element, a bad element length or a repeated element.
String EditFormatToMaskEh(const String& EditFormat, TDateTimeElementsMaskPosEh& MaskPos);
String EditFormatToDateTimeFormatEh(const String& EditFormat);
String EditFormatToElementTemplateEh(const String& EditFormat);
// Digits and blanks only (else -1); empty gives -1.
Integer ElementTextToIntEh(const String& Text);
// True when every present element was read.
bool TextToDateTimeElementsEh(const String& Text, const TDateTimeElementsMaskPosEh& MaskPos,
                              TDateTimeElementValuesEh& Values);
void DecodeDateTimeElementsEh(TDateTime Value, TDateTimeElementValuesEh& Values);
void VarToDateTimeElementsEh(const Variant& Value, TDateTimeElementValuesEh& Values);
bool TryEncodeDateTimeElementsEh(const TDateTimeElementValuesEh& Values, TDateTime& Value);
TDateTime EncodeDateTimeOrTimeEh(Integer Year, Integer Month, Integer Day, Integer Hour, Integer Min, Integer Sec,
                                 Integer MSec);
// Merges the elements the format shows into Value (Null when nothing was typed); False (Value Null) when
// they do not form a date and time.
bool DateTimeElementValuesToVarEh(TDateTimeElementValuesEh Values, const TDateTimeElementsMaskPosEh& MaskPos,
                                  Variant& Value, bool Complete);
// Steps the element of Template under the caret (0-based) in Text; False when the caret is on no element.
// ElementStart (0-based) and ElementLength tell what changed.
bool SpinDateTimeElementEh(const String& Template, String& Text, Integer CaretPos, bool IsUp, Integer& ElementStart,
                           Integer& ElementLength);
// The separator a key stands for: the locale's date separator for it and for "," and "." and "/" (a comma from the
// numeric keypad, a full stop or a slash between day, month and year), the time separator for itself; a null
// character for any other key.
QChar DateTimeSeparatorOfKeyEh(QChar Key);
// A separator key typed with the caret at CaretPos (0-based) in a text laid out by Template (an element template):
// the element the key ends is the one the caret is in, or, with the caret at the start of an element right after
// that separator, the one before it (its last digit took the caret past the separator already); the element after
// the next such separator is selected (0-based start and length). With no element after it the caret stays
// (SelStart CaretPos, SelLength 0). False for a key that is no separator.
bool SeparatorKeyElementEh(QChar Key, const String& Template, Integer CaretPos, Integer& SelStart, Integer& SelLength);
// The same in the locale's date layout (DefaultDateEditFormatEh).
bool FindNextElementForSeparatorEh(QChar Key, const String& Text, Integer CaretPos, bool FourDigitYear,
                                   Integer& SelStart, Integer& SelLength);
// Text typed into a date text laid out by MaskPos and Template, from the selection SelStart, SelLength (0-based)
// on, as the keys would type it: digits fill the input positions, separators end elements. False, with the text
// unchanged, when a character is neither, or a digit has no place left.
bool TypeDateTimeTextEh(const String& Typed, const TDateTimeElementsMaskPosEh& MaskPos, const String& Template,
                        String& Text, Integer& SelStart, Integer& SelLength);

// ---- the control ------------------------------------------------------------------------------------------
class TCustomDBDateTimeEditEh : public TCustomDBEditEh {
  DECLARE_CLASS(TCustomDBDateTimeEditEh, TCustomDBEditEh)
 public:
  explicit TCustomDBDateTimeEditEh(TComponent* AOwner);
  ~TCustomDBDateTimeEditEh() override;

  String DateTimeFormat() const { return FDateTimeFormat; }
  bool IsEmpty() override;
  void CloseUp(bool Accept) override;
  void ValidateEdit() override;
  bool CalendarVisible() const { return FCalendarVisible; }
  TWinControl* DropDownCalendar() const { return FDropDownCalendar; }
  const TDateTimeElementsMaskPosEh& DateTimeMaskPos() const { return FDateTimeMaskPos; }

  TDateTimeKindEh Kind() const { return FKind; }
  void SetKind(TDateTimeKindEh Value);
  const String& EditFormat() const { return FEditFormat; }
  void SetEditFormat(const String& Value);

  TCloseUpEventEh OnCloseUp;
  TNotifyEvent OnDropDown;

  // ---- introduced virtual operations ----
  virtual bool TextToValue(const String& AText, Variant& AValue, bool Complete);
  virtual void SpinElement(bool IsUp);
  virtual void InternalSetDateText(const String& AText);
  virtual void UpdateFourDigitYear();
  virtual void DropDown();
  virtual void UpdateMask();

  void DefineProperties(TFiler* Filer) override;
  void WndProc(TMessage& Message) override;

 protected:
  TEditButtonEh* CreateEditButton() override;
  Variant GetVariantValue() override;
  void DataChanged() override;
  void InternalSetValue(const Variant& AValue) override;
  void InternalSetText(const String& AText) override;
  void UpdateLinkData() override;
  void EditButtonDownPrepare() override;
  void DoEditButtonDefaultDown(TEditButtonEh* Button, TEditButtonControlEh* Control, bool TopButton,
                               bool& AutoRepeat, bool& Handled) override;
  void DoEditButtonDefaultClick(TEditButtonEh* Button, TEditButtonControlEh* Control, bool& Handled) override;
  void EditButtonMouseMove(TObject* Sender, TShiftState Shift, Integer X, Integer Y) override;
  void FilterMRUItem(const String& AText, bool& Accept) override;
  String GetDisplayTextForPaintCopy() override;
  void Change() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(Char& Key) override;
  void CMCancelMode(TCMCancelMode& Message) override;
  void CMMouseWheel(TCMMouseWheel& Message) override;

  void CalendarClosed(TObject* Picker, bool Accept);
  // A separator key: a partly typed element it ends is completed with leading zeros, the next element selected.
  void SeparatorKey(QChar Key);
  // The clipboard's text typed over the selection (over the whole text when nothing is selected).
  void PasteDateText();
  bool IsPickerWindow(HWND Wnd);

  bool FCalendarVisible = false;
  String FDateTimeFormat;
  TWinControl* FDropDownCalendar = nullptr;
  TClass FDropDownCalendarClass = nullptr;
  String FEditFormat;
  bool FEditValidating = false;
  bool FDateInternalTextSetting = false;
  TDateTimeKindEh FKind = dtkDateEh;
  TRect FIgnoreMouseScreenRect;
  bool FIgnoreNextDropDown = false;
  TDateTimeElementsMaskPosEh FDateTimeMaskPos;
  String FElementTemplate;
  bool FFourDigitYear = true;
  Variant FValue;
};

class TDBDateTimeEditEh : public TCustomDBDateTimeEditEh {
  DECLARE_CLASS(TDBDateTimeEditEh, TCustomDBDateTimeEditEh)
  PUBLISHED_ACCESS(TDBDateTimeEditEh);

 public:
  explicit TDBDateTimeEditEh(TComponent* AOwner) : TCustomDBDateTimeEditEh(AOwner) {}
};
