// The data-aware date and time edit TCustomDBDateTimeEditEh / TDBDateTimeEditEh and its edit-format
// functions.
//
// Contract:
//  * An edit format is a run of element letters D, M, Y, H, N, S (either case; Y 2 or 4 long, the others 2),
//    literals and backslash escapes. It becomes a mask of optional digits ("!" + body + ";1; "), a
//    FormatDateTime pattern and an element template used by spinning; an invalid format raises.
//  * The value is a date-time or Null. Typing never raises: a text that cannot form a date gives Null;
//    leaving the edit completes a partly typed date from today (a day past the month's end becomes its
//    last day) or empties the text. A text that is no date as typed (ReadTypedDateTimeTextEh: an element
//    outside its range, a whole date that does not exist) is never made into another: leaving keeps it as
//    typed, refused (TextRefused, a red frame, Value Null); writing it back raises for a field ("«31.02.2027»
//    — такой даты нет.") and leaves a data-independent value as it was.
//  * Keys: digits fill the element at the caret; a separator ends the element with the digits typed into it
//    since the caret entered it; Delete and Backspace clear digits where they stand, never moving a digit
//    into another element.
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
// The digits typed into one element since the caret entered it, and where the caret stood after the last of them.
struct TTypedElementRunEh {
  Integer ElementPos = -1;  // the element's first position (0-based); -1: no digit typed
  String Digits;
  Integer Caret = -1;
  bool Active() const { return ElementPos >= 0; }
};
// Notes a digit that went into position Pos (0-based) of a text laid out by MaskPos, typed with the caret at
// CaretBefore and nothing selected (Selected false) or over a selection; CaretAfter is where the caret went.
void NoteTypedDigitEh(TTypedElementRunEh& Run, const TDateTimeElementsMaskPosEh& MaskPos, Integer CaretBefore,
                      bool Selected, Integer Pos, QChar Digit, Integer CaretAfter);
// Text typed into a date text laid out by MaskPos and Template, from the selection SelStart, SelLength (0-based)
// on, as the keys would type it: digits fill the input positions, separators end elements. A separator ends the
// element the digits typed since the caret entered it went into (Run, kept up to date when given: the keys typed
// before this text) with those digits, a two-place element with a leading zero ("1." is 01.), a year as typed
// ("27." is 27); without such digits, the two-place element at the caret with the digits before the caret.
// False, with the text unchanged, when a character is neither, or a digit has no place left.
bool TypeDateTimeTextEh(const String& Typed, const TDateTimeElementsMaskPosEh& MaskPos, const String& Template,
                        String& Text, Integer& SelStart, Integer& SelLength, TTypedElementRunEh* Run = nullptr);
// Delete with the caret at CaretPos (0-based) and nothing selected, in a text laid out by Template: the first digit
// at or after the caret in the element there (the next element's, with the caret on the separator before it) is
// cleared where it stands; no digit moves and none of another element is touched. False when the element has no
// digit there. CaretPos gets where the caret stays.
bool DeleteDateTimeDigitEh(const String& Template, String& Text, Integer& CaretPos);
// How a text laid out by MaskPos reads as the user typed it: each element its digits, blanks left out.
enum TTypedDateTimeEh {
  tdtEmptyEh,   // no digit at all
  tdtPartEh,    // an element without digits, the others within their ranges
  tdtWholeEh,   // every element, and together a date and time that exists (Values)
  tdtNoSuchEh,  // an element holds anything but digits and blanks or is outside its range (a day 1..31, a month
                // 1..12, hours 0..23, minutes and seconds 0..59, a four-place year of two digits or of four from
                // 100 on), or every element is there and they make no date that exists (31.02.2027)
};
// Values gets the elements read (-1 for one without digits), a year of two digits in the window of
// ExpandTwoDigitYearEh.
TTypedDateTimeEh ReadTypedDateTimeTextEh(const String& Text, const TDateTimeElementsMaskPosEh& MaskPos,
                                         TDateTimeElementValuesEh& Values);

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
  // The text, left, read as no date (ReadTypedDateTimeTextEh): it stays as typed in a red frame and Value is Null
  // until it reads as a date again or a value is set (the program, Escape, the data set, the calendar).
  bool TextRefused() const { return FTextRefused; }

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
  void SetFocused(bool Value) override;
  void PaintRequiredState(TCanvas* ACanvas) override;

  // The text read as typed; refused when it is no date.
  TTypedDateTimeEh ReadTypedText(TDateTimeElementValuesEh& Values) const;
  // Delete with nothing selected (DeleteDateTimeDigitEh).
  void DeleteDigit();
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
  bool FTextRefused = false;
  // The field was told of the refused text; ends with the next key, click or change of the text.
  bool FRefusalShown = false;
  bool FExiting = false;
  TTypedElementRunEh FTypedRun;
};

class TDBDateTimeEditEh : public TCustomDBDateTimeEditEh {
  DECLARE_CLASS(TDBDateTimeEditEh, TCustomDBDateTimeEditEh)
  PUBLISHED_ACCESS(TDBDateTimeEditEh);

 public:
  explicit TDBDateTimeEditEh(TComponent* AOwner) : TCustomDBDateTimeEditEh(AOwner) {}
};
