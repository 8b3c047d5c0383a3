// The date and time edit: edit formats, masks, completion, spinning, separators and the drop-down calendar.
#include "grid/editors/DBCtrlsEhDateTime.h"

#include <algorithm>
#include <vector>

#include "framework/controls/Forms.h"
#include "framework/graphics/Clipbrd.h"
#include "framework/rtl/DateUtils.h"
#include "framework/rtl/Filer.h"
#include "framework/rtl/ScopeGuard.h"
#include "grid/base/GridLibVCL.h"
#include "grid/editors/DateTimeCalendarPickersEh.h"

IMPLEMENT_CLASS(TCustomDBDateTimeEditEh, TCustomDBEditEh)
IMPLEMENT_CLASS(TDBDateTimeEditEh, TCustomDBDateTimeEditEh)

// ==== edit-format functions ===================================================================================

namespace {
// Two-digit years fall into the hundred years that start this many years before the current one.
constexpr Integer TwoDigitYearWindowEh = 60;

// Minutes are "N" because "M" is taken by the month.
bool IsElementLetter(QChar C) {
  const QChar U = C.toUpper();
  return U == u'D' || U == u'M' || U == u'Y' || U == u'H' || U == u'N' || U == u'S';
}

TElementMaskPosEh* ElementOf(TDateTimeElementsMaskPosEh& P, QChar Letter) {
  switch (Letter.toUpper().unicode()) {
    case u'Y': return &P.Year;
    case u'M': return &P.Month;
    case u'D': return &P.Day;
    case u'H': return &P.Hour;
    case u'N': return &P.Min;
    // Seconds are also what any unknown letter would get, so callers pass only letters that
    // IsElementLetter accepts.
    default: return &P.Sec;
  }
}

String Quoted(const String& S) { return QStringLiteral("\"") + S + QStringLiteral("\""); }

void TodayParts(Integer& Y, Integer& M, Integer& D) {
  Word Yw, Mw, Dw;
  DecodeDate(Date(), Yw, Mw, Dw);
  Y = Yw;
  M = Mw;
  D = Dw;
}
}  // namespace

Integer CurrentYearEh() {
  Word Y, M, D;
  DecodeDate(Now(), Y, M, D);
  return Y;
}

// With 2025 as the current year the base is 1965: 65 becomes 1965, while 64 would be 1964, below
// the base, and becomes 2064. Years from 100 up are taken as written. A missing year (-1) must be
// filtered out by the caller, or it would turn into a real one.
Integer ExpandTwoDigitYearEh(Integer Year) {
  if (Year >= 100) return Year;
  const Integer Base = CurrentYearEh() - TwoDigitYearWindowEh;
  Year += (Base / 100) * 100;
  if (TwoDigitYearWindowEh > 0 && Year < Base) Year += 100;
  return Year;
}

Integer DaysInMonthEh(Integer Year, Integer Month) {
  static const Integer Days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // A month out of range gets the longest length, so that limiting a day by it cuts nothing more
  // than needed.
  if (Month < 1 || Month > 12) return 31;
  const bool Leap = (Year % 4 == 0) && (Year % 100 != 0 || Year % 400 == 0);
  return Days[Month - 1] + (Month == 2 && Leap ? 1 : 0);
}

// Parts below 1, the -1 of an empty element included, are taken from today, so a lone "12" becomes
// the 12th of this month. The result is false when the completed date is today.
bool CompleteDateElementsEh(Integer& Year, Integer& Month, Integer& Day) {
  Integer TY, TM, TD;
  TodayParts(TY, TM, TD);
  if (Day < 1) Day = TD;
  if (Month < 1) Month = TM;
  if (Year < 1) Year = TY;
  if (Month > 12) Month = 12;
  if (Year > 9999) Year = 9999;
  if (Year >= 0) Year = ExpandTwoDigitYearEh(Year);
  // The day comes last because its limit depends on the final month and year: 31 with month 4
  // becomes 30.
  Day = std::min(Day, DaysInMonthEh(Year, Month));
  return !(Year == TY && Month == TM && Day == TD);
}

// Missing parts (-1) become 0 and too large ones the highest allowed: 25:70 turns into 23:59. The
// result tells the caller whether anything had to be changed.
bool ClampTimeElementsEh(Integer& Hour, Integer& Min, Integer& Sec) {
  bool Clamped = false;
  auto Clamp = [&](Integer& V, Integer Max) {
    if (V < 0) {
      V = 0;
      Clamped = true;
    } else if (V > Max) {
      V = Max;
      Clamped = true;
    }
  };
  Clamp(Hour, 23);
  Clamp(Min, 59);
  Clamp(Sec, 59);
  return Clamped;
}

// The first element letter decides: 0 for month first, 1 for day first, 2 for year first.
// "yyyy-MM-dd" gives 2, and a format without such letters counts as day first.
Integer ShortDateFormatOrderEh(const String& Format) {
  for (QChar C : Format) {
    switch (C.toUpper().unicode()) {
      case u'M': return 0;
      case u'D': return 1;
      case u'Y': return 2;
      default: break;
    }
  }
  return 1;
}

// The "/" stands for the locale's date separator in masks and in date formats alike, so only the
// order has to be chosen here.
String DefaultDateEditFormatEh(bool FourDigitYear) {
  const String Y = FourDigitYear ? QStringLiteral("YYYY") : QStringLiteral("YY");
  switch (ShortDateFormatOrderEh(FormatSettings.ShortDateFormat)) {
    case 0: return QStringLiteral("MM/DD/") + Y;
    case 2: return Y + QStringLiteral("/MM/DD");
    default: return QStringLiteral("DD/MM/") + Y;
  }
}

String DefaultTimeEditFormatEh() { return QStringLiteral("HH:NN:SS"); }

// Checks the parts, with the day against its own month, and leaves Date untouched on failure.
bool TryEncodeDateEh(Integer Year, Integer Month, Integer Day, TDateTime& Date) {
  if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1 || Day > DaysInMonthEh(Year, Month)) return false;
  Integer DayOfYear = Day;
  for (Integer M = 1; M < Month; ++M) DayOfYear += DaysInMonthEh(Year, M);
  const Integer Y = Year - 1;
  // Whole years before this one give 365 days each plus their leap days, and DateDelta moves the
  // count to the TDateTime origin. 1 January 1900 comes out as 693135 + 474 - 18 + 4 + 1 - 693594
  // = 2.
  Date = TDateTime(double(Y * 365 + Y / 4 - Y / 100 + Y / 400 + DayOfYear - DateDelta));
  return true;
}

bool TryEncodeTimeEh(Integer Hour, Integer Min, Integer Sec, Integer MSec, TDateTime& Time) {
  if (Hour < 0 || Min < 0 || Sec < 0 || MSec < 0 || Hour >= 24 || Min >= 60 || Sec >= 60 || MSec >= 1000)
    return false;
  // The time is a fraction of a day: 06:00 is 21600000 of 86400000 milliseconds, or 0.25.
  Time = TDateTime(double(Hour * 3600000 + Min * 60000 + Sec * 1000 + MSec) / MSecsPerDay);
  return true;
}

// Builds the edit mask and notes where each element stands in the text. "DD/MM/YYYY" gives
// "!99/99/9999;1; " with the day at 1, the month at 4 and the year at 7. The positions count from
// 1 and hold because the mask keeps its literals in the text and shows blanks for missing digits.
String EditFormatToMaskEh(const String& EditFormat, TDateTimeElementsMaskPosEh& MaskPos) {
  MaskPos = TDateTimeElementsMaskPosEh();
  String Body;
  QChar RunLetter;
  Integer RunLength = 0;
  Integer TextPos = 1;
  bool Escape = false;
  // Closes the element being collected: its length must be 2, or 4 for a year, and each element
  // may appear once. TextPos already stands behind the run, so the start is found by going back
  // its length.
  auto EndRun = [&] {
    if (RunLength == 0) return;
    const QChar L = RunLetter.toUpper();
    const bool LengthOk = L == u'Y' ? (RunLength == 2 || RunLength == 4) : RunLength == 2;
    if (!LengthOk) throw Exception(QStringLiteral("Invalid datetime format element length: ") + Quoted(L));
    TElementMaskPosEh* E = ElementOf(MaskPos, L);
    if (E->Present) throw Exception(QStringLiteral("Duplicating datetime format element: ") + Quoted(L));
    E->Pos = TextPos - RunLength;
    E->Length = RunLength;
    E->Present = true;
    Body += String(RunLength, u'9');
    RunLength = 0;
  };
  for (Integer I = 0; I < EditFormat.size(); ++I) {
    const QChar C = EditFormat[I];
    if (!Escape && IsElementLetter(C)) {
      // Elements may follow each other without a literal: in "HHNN" the change of letter ends the
      // hours.
      if (RunLength > 0 && C.toUpper() != RunLetter.toUpper()) EndRun();
      RunLetter = C;
      ++RunLength;
      // Checked while reading, so that the message can name the position of the first letter too
      // many.
      if (RunLength > (C.toUpper() == u'Y' ? 4 : 2))
        throw Exception(QStringLiteral("Element in EditFormat: ") + Quoted(EditFormat) +
                        QStringLiteral(" is too long. Pos: ") + QString::number(I + 1));
      ++TextPos;
      continue;
    }
    if (!Escape && C == u'\\') {
      EndRun();
      Escape = true;
      continue;
    }
    Escape = false;
    EndRun();
    // Characters with a meaning of their own in a mask are escaped. TextPos does not count the
    // added backslash, since it takes no place in the text. "/" and ":" stay bare so that the mask
    // shows the locale's separators.
    if (QStringLiteral("!#09;<>").contains(C) || QStringLiteral("acl").contains(C, Qt::CaseInsensitive))
      Body += u'\\';
    Body += C;
    ++TextPos;
  }
  EndRun();
  return QStringLiteral("!") + Body + QStringLiteral(";1; ");
}

// Literals are quoted so that no letter among them is read as a format code, while elements and
// separators stay bare: "DD/MM/YYYY HH:NN" becomes "DD/MM/YYYY' 'HH:NN". A backslash makes the
// next character a literal, as in the mask.
String EditFormatToDateTimeFormatEh(const String& EditFormat) {
  String Result;
  String Literal;
  auto Flush = [&] {
    if (Literal.isEmpty()) return;
    Result += u'\'' + Literal + u'\'';
    Literal.clear();
  };
  bool Escape = false;
  for (QChar C : EditFormat) {
    if (!Escape && C == u'\\') {
      Escape = true;
      continue;
    }
    if (!Escape && (IsElementLetter(C) || C == u'/' || C == u':')) {
      Flush();
      Result += C.toUpper();
    } else {
      Literal += C == u'\'' ? QStringLiteral("''") : String(C);
    }
    Escape = false;
  }
  Flush();
  return Result;
}

// The result has one character for each place of the edit text, so a caret position indexes both.
// Literals other than "/" and ":" become blanks: "DD.MM.YYYY" gives "DD MM YYYY".
String EditFormatToElementTemplateEh(const String& EditFormat) {
  String Result;
  bool Escape = false;
  for (QChar C : EditFormat) {
    if (!Escape && C == u'\\') {
      Escape = true;
      continue;
    }
    Result += (!Escape && (IsElementLetter(C) || C == u'/' || C == u':')) ? C.toUpper() : QChar(u' ');
    Escape = false;
  }
  return Result;
}

// Blanks are skipped wherever they stand, so "1 " and " 1" are both 1 and "1 2" is 12. An empty
// text, a character that is no digit or a number too large gives -1.
Integer ElementTextToIntEh(const String& Text) {
  Integer I = 0;
  while (I < Text.size() && Text[I] == u' ') ++I;
  String Digits;
  for (; I < Text.size(); ++I) {
    const QChar C = Text[I];
    if (C == u' ') continue;
    if (C < u'0' || C > u'9') return -1;
    Digits += C;
  }
  if (Digits.isEmpty()) return -1;
  bool Ok = false;
  const Integer V = Digits.toInt(&Ok);
  return Ok ? V : -1;
}

// An element gets -1 when the format lacks it or when it cannot be read, but only the second case
// makes the result false. Ranges are not checked here, so a month of 13 comes back as 13.
bool TextToDateTimeElementsEh(const String& Text, const TDateTimeElementsMaskPosEh& MaskPos,
                              TDateTimeElementValuesEh& Values) {
  bool All = true;
  auto Read = [&](const TElementMaskPosEh& E) -> Integer {
    if (!E.Present) return -1;
    const Integer V = ElementTextToIntEh(Text.mid(E.Pos - 1, E.Length));
    if (V < 0) All = false;
    return V;
  };
  Values.Year = Read(MaskPos.Year);
  Values.Month = Read(MaskPos.Month);
  Values.Day = Read(MaskPos.Day);
  Values.Hour = Read(MaskPos.Hour);
  Values.Min = Read(MaskPos.Min);
  Values.Sec = Read(MaskPos.Sec);
  // The test keeps a missing year missing; expanded, the -1 would become a year of its own.
  if (Values.Year >= 0) Values.Year = ExpandTwoDigitYearEh(Values.Year);
  return All;
}

void DecodeDateTimeElementsEh(TDateTime Value, TDateTimeElementValuesEh& Values) {
  Word Y, M, D, H, N, S, MS;
  DecodeDateTime(Value, Y, M, D, H, N, S, MS);
  Values = {Y, M, D, H, N, S};
}

void VarToDateTimeElementsEh(const Variant& Value, TDateTimeElementValuesEh& Values) {
  if (Value.IsNull() || Value.IsEmpty())
    Values = TDateTimeElementValuesEh();
  else
    DecodeDateTimeElementsEh(VarToDateTime(Value), Values);
}

bool TryEncodeDateTimeElementsEh(const TDateTimeElementValuesEh& V, TDateTime& Value) {
  TDateTime D(0.0), T(0.0);
  // The date may be missing altogether, which leaves a bare time, but not in part: a day without a
  // month fails. All three time parts are needed, so callers fill them with 0 first where the
  // format has none.
  if (!(V.Year < 0 && V.Month < 0 && V.Day < 0)) {
    if (V.Year <= 0 || V.Month <= 0 || V.Day <= 0 || !TryEncodeDateEh(V.Year, V.Month, V.Day, D)) return false;
  }
  if (V.Hour < 0 || V.Min < 0 || V.Sec < 0 || !TryEncodeTimeEh(V.Hour, V.Min, V.Sec, 0, T)) return false;
  Value = ComposeDateTime(D, T);
  return true;
}

TDateTime EncodeDateTimeOrTimeEh(Integer Year, Integer Month, Integer Day, Integer Hour, Integer Min, Integer Sec,
                                 Integer MSec) {
  TDateTime T(0.0);
  TryEncodeTimeEh(Hour, Min, Sec, MSec, T);
  // Three zeros mean a time without a date. Otherwise the parts have to be valid, since the
  // results of the two encoding calls are not looked at.
  if (Year == 0 && Month == 0 && Day == 0) return T;
  TDateTime D(0.0);
  TryEncodeDateEh(Year, Month, Day, D);
  return ComposeDateTime(D, T);
}

// Value goes both ways: coming in, it supplies the parts the format does not show. A time format
// typed over 5 March 14:00 with 15:30:00 gives 5 March 15:30:00. Wholly empty elements give null
// and success; elements that make no date give null and false.
bool DateTimeElementValuesToVarEh(TDateTimeElementValuesEh V, const TDateTimeElementsMaskPosEh& MaskPos,
                                  Variant& Value, bool Complete) {
  if (V.AllEmpty()) {
    Value = Null();
    return true;
  }
  // Complete fills and limits the parts as on leaving the box. Otherwise only elements the format
  // lacks get a default, so one that is shown but still empty stays at -1 and fails the check
  // below.
  if (Complete) {
    CompleteDateElementsEh(V.Year, V.Month, V.Day);
    ClampTimeElementsEh(V.Hour, V.Min, V.Sec);
  } else {
    auto Default = [](Integer& E, bool Present, Integer Def) {
      if (!Present && E < 0) E = Def;
    };
    Default(V.Year, MaskPos.Year.Present, 1);
    Default(V.Month, MaskPos.Month.Present, 1);
    Default(V.Day, MaskPos.Day.Present, 1);
    Default(V.Hour, MaskPos.Hour.Present, 0);
    Default(V.Min, MaskPos.Min.Present, 0);
    Default(V.Sec, MaskPos.Sec.Present, 0);
  }
  TDateTime Check;
  if (!TryEncodeDateTimeElementsEh(V, Check)) {
    Value = Null();
    return false;
  }
  // These stand in when there is no earlier value: 08:30:00 typed into an empty time box becomes 1
  // January 1900, 08:30. Only elements the format shows overwrite them, and milliseconds of an
  // earlier value are kept.
  Word Y = 1900, M = 1, D = 1, H = 0, N = 0, S = 0, MS = 0;
  if (!Value.IsNull() && !Value.IsEmpty()) DecodeDateTime(VarToDateTime(Value), Y, M, D, H, N, S, MS);
  Integer Yi = Y, Mi = M, Di = D, Hi = H, Ni = N, Si = S;
  if (MaskPos.Year.Present && V.Year > 0) Yi = V.Year;
  if (MaskPos.Month.Present && V.Month > 0) Mi = V.Month;
  if (MaskPos.Day.Present && V.Day > 0) Di = V.Day;
  if (MaskPos.Hour.Present && V.Hour >= 0) Hi = V.Hour;
  if (MaskPos.Min.Present && V.Min >= 0) Ni = V.Min;
  if (MaskPos.Sec.Present && V.Sec >= 0) Si = V.Sec;
  // The kept day may not exist in the month the user chose (31 over a 30-day month).
  Di = std::min(Di, DaysInMonthEh(Yi, Mi));
  Value = Variant(EncodeDateTimeOrTimeEh(Yi, Mi, Di, Hi, Ni, Si, MS));
  return true;
}

// Steps the element at the caret and returns its place, so that the caller can select it again. A
// false result leaves the text as it was.
bool SpinDateTimeElementEh(const String& Template, String& Text, Integer CaretPos, bool IsUp, Integer& ElementStart,
                           Integer& ElementLength) {
  if (Template.isEmpty()) return false;
  Integer P = std::clamp(CaretPos + 1, 1, Integer(Template.size()));
  QChar C = Template[P - 1];
  // On a separator the element after it is meant: in "DD/MM/YYYY" caret 2 stands on "/" and spins
  // the month.
  if (C == u'/' || C == u':' || C == FormatSettings.DateSeparator || C == FormatSettings.TimeSeparator) {
    ++P;
    if (P > Template.size()) return false;
    C = Template[P - 1];
  }
  if (!IsElementLetter(C)) return false;
  Integer Start = P - 1;
  while (Start > 0 && Template[Start - 1] == C) --Start;
  Integer End = P - 1;
  while (End + 1 < Template.size() && Template[End + 1] == C) ++End;
  const Integer Len = End - Start + 1;
  // A blank element counts as 0, so a first step up gives day 1 and a first step down day 31.
  // Values wrap at the ends of their range; the day runs to 31 in every month, since each element
  // is stepped without a look at the others.
  Integer V = StrToIntDef(Text.mid(Start, Len).trimmed(), 0);
  switch (C.unicode()) {
    case u'D': V = IsUp ? (V < 31 ? V + 1 : 1) : (V > 1 ? V - 1 : 31); break;
    case u'M': V = IsUp ? (V < 12 ? V + 1 : 1) : (V > 1 ? V - 1 : 12); break;
    case u'Y': V = IsUp ? (V < 9999 ? V + 1 : 1) : (V > 1 ? V - 1 : 9999); break;
    case u'H': V = IsUp ? (V < 23 ? V + 1 : 0) : (V > 0 ? V - 1 : 23); break;
    default: V = IsUp ? (V < 59 ? V + 1 : 0) : (V > 0 ? V - 1 : 59); break;
  }
  String Digits = FormatFloat(String(Len, u'0'), V);
  // A four-digit year written into a two-digit element keeps its last digits.
  if (Digits.size() > Len) Digits = Digits.right(Len);
  while (Text.size() < Start + Len) Text += u' ';
  Text.replace(Start, Len, Digits);
  ElementStart = Start;
  ElementLength = Len;
  return true;
}

// Comma, point and slash count as date separators in every locale, so a date can be typed from the
// numeric keypad. The time separator is tested first and wins where a locale uses one of these
// characters for it. A null character means the key is no separator.
QChar DateTimeSeparatorOfKeyEh(QChar Key) {
  if (Key == FormatSettings.TimeSeparator) return FormatSettings.TimeSeparator;
  if (Key == FormatSettings.DateSeparator || Key == u',' || Key == u'.' || Key == u'/')
    return FormatSettings.DateSeparator;
  return QChar();
}

namespace {
// The run of equal element letters of Template around position I (0-based).
void ElementAround(const String& Template, Integer I, Integer& Start, Integer& Length) {
  Start = I;
  while (Start > 0 && Template[Start - 1] == Template[I]) --Start;
  Integer End = I;
  while (End + 1 < Template.size() && Template[End + 1] == Template[I]) ++End;
  Length = End - Start + 1;
}
}  // namespace

// Finds the element a separator key leads to. False means the key is no separator; true with an
// empty selection at the old caret means that nothing follows to jump to.
bool SeparatorKeyElementEh(QChar Key, const String& Template, Integer CaretPos, Integer& SelStart, Integer& SelLength) {
  const QChar Sep = DateTimeSeparatorOfKeyEh(Key);
  if (Sep.isNull()) return false;
  const Integer N = Integer(Template.size());
  const Integer C = std::clamp(CaretPos, 0, N);
  SelStart = C;
  SelLength = 0;
  // The template writes the separators as "/" and ":"; a format that has none of the key's kind ends its elements
  // with other literals.
  const QChar Mark = Sep == FormatSettings.DateSeparator ? QChar(u'/') : QChar(u':');
  const bool HasMark = Template.contains(Mark);
  auto IsElement = [&](Integer I) { return I >= 0 && I < N && IsElementLetter(Template[I]); };
  auto IsMark = [&](Integer I) {
    return I >= 0 && I < N && (HasMark ? Template[I] == Mark : !IsElementLetter(Template[I]));
  };
  // The last digit of an element puts the caret past the separator after it: the key only confirms that.
  if (IsElement(C) && IsMark(C - 1)) {
    ElementAround(Template, C, SelStart, SelLength);
    return true;
  }
  // The search goes to the next mark and then to the element behind it: in "DD/MM/YYYY" a point at
  // caret 1 finds the mark at 2 and selects the month, start 3 and length 2.
  Integer Q = C;
  while (Q < N && !IsMark(Q)) ++Q;
  Integer P = Q;
  while (P < N && !IsElement(P)) ++P;
  // No element after it: the key changes nothing (it never wraps around to the first element).
  if (Q >= N || P >= N) return true;
  ElementAround(Template, P, SelStart, SelLength);
  return true;
}

bool FindNextElementForSeparatorEh(QChar Key, const String& Text, Integer CaretPos, bool FourDigitYear,
                                   Integer& SelStart, Integer& SelLength) {
  Q_UNUSED(Text);
  return SeparatorKeyElementEh(Key, EditFormatToElementTemplateEh(DefaultDateEditFormatEh(FourDigitYear)), CaretPos,
                               SelStart, SelLength);
}

namespace {
// Pos counts from 0 while the stored positions count from 1, hence the shift. The place right
// behind an element no longer belongs to it.
const TElementMaskPosEh* ElementAt(const TDateTimeElementsMaskPosEh& MaskPos, Integer Pos) {
  for (const TElementMaskPosEh* E :
       {&MaskPos.Year, &MaskPos.Month, &MaskPos.Day, &MaskPos.Hour, &MaskPos.Min, &MaskPos.Sec})
    if (E->Present && Pos >= E->Pos - 1 && Pos < E->Pos - 1 + E->Length) return E;
  return nullptr;
}
}  // namespace

// Keeps the digits typed into one element without a break, which is what a separator key later
// pads. With "1" and then "2" typed into the day the run holds "12". A selection, a moved caret or
// another element starts a new run with this digit, and a place outside the elements ends it.
void NoteTypedDigitEh(TTypedElementRunEh& Run, const TDateTimeElementsMaskPosEh& MaskPos, Integer CaretBefore,
                      bool Selected, Integer Pos, QChar Digit, Integer CaretAfter) {
  const TElementMaskPosEh* E = ElementAt(MaskPos, Pos);
  if (!E) {
    Run = TTypedElementRunEh();
    return;
  }
  // The caret went on from the last digit into the same element: the digits go on.
  if (Run.Active() && !Selected && CaretBefore == Run.Caret && Run.ElementPos == E->Pos - 1) {
    Run.Digits += Digit;
  } else {
    Run.ElementPos = E->Pos - 1;
    Run.Digits = String(Digit);
  }
  Run.Caret = CaretAfter;
}

// Types the characters one by one on copies, so a refusal in the middle leaves the caller's text,
// selection and run untouched. "5.3.2026" over an empty "DD/MM/YYYY" puts 5 at place 0, pads it to
// "05" at the point and selects the month; "3." becomes "03" and selects the year, which takes the
// last four digits.
bool TypeDateTimeTextEh(const String& Typed, const TDateTimeElementsMaskPosEh& MaskPos, const String& Template,
                        String& Text, Integer& SelStart, Integer& SelLength, TTypedElementRunEh* Run) {
  const Integer N = Integer(Template.size());
  // Marks the places that hold digits, so that literals can be stepped over by position, whatever
  // character they show.
  std::vector<bool> Input(size_t(N), false);
  std::vector<const TElementMaskPosEh*> Elements;
  for (const TElementMaskPosEh* E :
       {&MaskPos.Year, &MaskPos.Month, &MaskPos.Day, &MaskPos.Hour, &MaskPos.Min, &MaskPos.Sec}) {
    if (!E->Present) continue;
    Elements.push_back(E);
    for (Integer I = E->Pos - 1; I < E->Pos - 1 + E->Length && I < N; ++I) Input[size_t(I)] = true;
  }
  String T = Text;
  if (T.size() < N) T += String(N - T.size(), u' ');
  Integer S = std::clamp(SelStart, 0, N);
  Integer L = std::clamp(SelLength, 0, N - S);
  TTypedElementRunEh R = Run ? *Run : TTypedElementRunEh();
  auto NextInput = [&](Integer From) {
    while (From < N && !Input[size_t(From)]) ++From;
    return From;
  };
  for (const QChar C : Typed) {
    if (C.unicode() >= u'0' && C.unicode() <= u'9') {
      // A digit over a selection first blanks the selected digits; the literals among them stay,
      // or the positions would no longer hold.
      for (Integer I = S; I < S + L; ++I)
        if (Input[size_t(I)]) T[I] = u' ';
      const Integer P = NextInput(S);
      // Digits left over behind the last element refuse the whole text rather than being dropped.
      if (P >= N) return false;
      T[P] = C;
      const Integer Before = S;
      const bool Selected = L > 0;
      S = NextInput(P + 1);
      L = 0;
      NoteTypedDigitEh(R, MaskPos, Before, Selected, P, C, S);
      continue;
    }
    if (DateTimeSeparatorOfKeyEh(C).isNull()) {
      // Any other literal of the text (the blank before the time) is stepped over where it stands, and is nothing
      // more when the last digit took the caret past it already.
      if (L == 0 && S < N && !Input[size_t(S)] && T[S] == C) {
        S = NextInput(S + 1);
        continue;
      }
      if (L == 0 && S > 0 && S <= N && !Input[size_t(S - 1)] && T[S - 1] == C) continue;
      return false;
    }
    // The separator ends the element the user has just typed into with the digits typed into it since the caret
    // entered it, whatever it held besides them and wherever in it the caret entered ("1|0.12." with "1." is 01.).
    // Without such digits it ends the two-place element at the caret with the digits before the caret (typed over
    // 10.12., "1." is 01.).
    const TElementMaskPosEh* Ended = nullptr;
    String Digits;
    // The run counts only while the caret is still where its last digit left it; after that the
    // digits before the caret are used instead.
    if (R.Active() && L == 0 && S == R.Caret) {
      Ended = ElementAt(MaskPos, R.ElementPos);
      Digits = R.Digits;
    } else {
      for (const TElementMaskPosEh* E : Elements) {
        const Integer First = E->Pos - 1;
        if (E->Length != 2 || S <= First || S > First + E->Length) continue;
        Ended = E;
        Digits = T.mid(First, S - First).remove(u' ');
      }
    }
    if (Ended && !Digits.isEmpty() && Digits.size() < Ended->Length) {
      // A year keeps what was typed ("27" is a year of two digits; zeros before it would make it the year 27).
      const String Shown =
          Ended->Length == 2 ? Digits.rightJustified(Ended->Length, u'0') : Digits.leftJustified(Ended->Length, u' ');
      T.replace(Ended->Pos - 1, Ended->Length, Shown);
    }
    R = TTypedElementRunEh();
    SeparatorKeyElementEh(C, Template, S, S, L);
  }
  // Results are handed over only here, once every character has found its place.
  Text = T;
  SelStart = S;
  SelLength = L;
  if (Run) *Run = R;
  return true;
}

// Blanks a digit without moving the ones behind it, so the other elements keep their places. A
// caret on a literal first moves to the element behind it: in "12.10.2026" caret 2 clears the "1"
// of the month and comes back as 3. False means that there was no digit left to clear.
bool DeleteDateTimeDigitEh(const String& Template, String& Text, Integer& CaretPos) {
  const Integer N = Integer(Template.size());
  Integer P = std::clamp(CaretPos, 0, N);
  while (P < N && !IsElementLetter(Template[P])) ++P;
  if (P >= N) return false;
  Integer Start = 0, Length = 0;
  ElementAround(Template, P, Start, Length);
  String T = Text;
  if (T.size() < N) T += String(N - T.size(), u' ');
  // The element's next digit, past blanks cleared before: Delete, Delete at the start of the month clears both of
  // its digits, and the caret stays for the digits typed next.
  for (Integer I = P; I < Start + Length; ++I) {
    if (T[I] == u' ') continue;
    T[I] = u' ';
    Text = T;
    CaretPos = P;
    return true;
  }
  return false;
}

// Sorts the text as typed into empty, part of a date, whole or impossible, without completing or
// limiting anything. One impossible element decides the answer, even when others are still empty.
TTypedDateTimeEh ReadTypedDateTimeTextEh(const String& Text, const TDateTimeElementsMaskPosEh& MaskPos,
                                         TDateTimeElementValuesEh& Values) {
  Values = TDateTimeElementValuesEh();
  bool Bad = false, AnyDigits = false, AllDigits = true;
  auto Read = [&](const TElementMaskPosEh& E, Integer Low, Integer High, Integer& Value) {
    if (!E.Present) return;
    Integer Digits = 0, V = 0;
    for (Integer I = E.Pos - 1; I < E.Pos - 1 + E.Length; ++I) {
      const QChar C = I < Text.size() ? Text[I] : QChar(u' ');
      if (C == u' ') continue;
      if (C < u'0' || C > u'9') {
        Bad = true;
        return;
      }
      V = V * 10 + (C.unicode() - u'0');
      ++Digits;
    }
    if (Digits == 0) {
      AllDigits = false;
      return;
    }
    AnyDigits = true;
    // The element is recognised by its address, so it has to be passed by reference; a copy would
    // not be taken for the year.
    if (&E == &MaskPos.Year) {
      // A four-place year is typed with two digits (in the window) or four; one or three are no year, and four
      // below 100 would read as a two-digit year, another one.
      if (E.Length == 4 && (Digits == 1 || Digits == 3 || (Digits == 4 && V < 100))) {
        Bad = true;
        return;
      }
      V = Digits <= 2 ? ExpandTwoDigitYearEh(V) : V;
    }
    if (V < Low || V > High) Bad = true;
    Value = V;
  };
  Read(MaskPos.Day, 1, 31, Values.Day);
  Read(MaskPos.Month, 1, 12, Values.Month);
  Read(MaskPos.Year, 1, 9999, Values.Year);
  Read(MaskPos.Hour, 0, 23, Values.Hour);
  Read(MaskPos.Min, 0, 59, Values.Min);
  Read(MaskPos.Sec, 0, 59, Values.Sec);
  if (Bad) return tdtNoSuchEh;
  if (!AnyDigits) return tdtEmptyEh;
  if (!AllDigits) return tdtPartEh;
  Variant V = Null();
  // Each element may be in range and the date still not exist: 31.02.2026 fails only here, where
  // the day is checked against its month. A date with its year still empty has already been
  // answered as a part.
  return DateTimeElementValuesToVarEh(Values, MaskPos, V, false) ? tdtWholeEh : tdtNoSuchEh;
}

// ==== the control =============================================================================================

TCustomDBDateTimeEditEh::TCustomDBDateTimeEditEh(TComponent* AOwner) : TCustomDBEditEh(AOwner) {
  FValue = Null();
  // Without this style a new control would be given its own name as its text.
  SetControlStyle(ControlStyle() - csSetCaption);
  ReplaceEditButton();
  // This rebuilds the mask only when the year width changes, so the call after it makes sure there
  // is a mask in any case.
  UpdateFourDigitYear();
  UpdateMask();
}

TCustomDBDateTimeEditEh::~TCustomDBDateTimeEditEh() {
  // With the flag up CloseUp closes the picker but leaves the focus, the value and the event
  // alone. The picker has to be closed before it is deleted.
  FDestroying = true;
  CloseUp(false);
  delete FDropDownCalendar;
  FDropDownCalendar = nullptr;
}

TEditButtonEh* TCustomDBDateTimeEditEh::CreateEditButton() {
  return new TVisibleEditButtonEh(static_cast<TWinControl*>(this));
}

void TCustomDBDateTimeEditEh::UpdateFourDigitYear() {
  const String F = FormatSettings.ShortDateFormat.toUpper();
  // Three "Y" in a row are enough to count as a long year. The mask is rebuilt only on a change,
  // because this runs each time the box is entered.
  const bool Four = F.contains(QStringLiteral("YYY"));
  if (Four == FFourDigitYear) return;
  FFourDigitYear = Four;
  UpdateMask();
}

// Derives the mask, the element positions, the display format and the template from one edit
// format, so they have to change together. For the fixed kinds the edit format itself comes from
// the locale settings; a custom one is used as it was given.
void TCustomDBDateTimeEditEh::UpdateMask() {
  String F;
  switch (FKind) {
    case dtkDateEh: F = DefaultDateEditFormatEh(FFourDigitYear); break;
    case dtkTimeEh: F = DefaultTimeEditFormatEh(); break;
    case dtkDateTimeEh: F = DefaultDateEditFormatEh(FFourDigitYear) + u' ' + DefaultTimeEditFormatEh(); break;
    default: F = FEditFormat; break;
  }
  if (FKind != dtkCustomEh) FEditFormat = F;
  // Without a format the box takes free text, so everything derived from an earlier format is
  // cleared as well.
  if (F.isEmpty()) {
    FDateTimeFormat.clear();
    FElementTemplate.clear();
    FDateTimeMaskPos = TDateTimeElementsMaskPosEh();
    TCustomMaskEdit::SetEditMask(String());
    return;
  }
  TDateTimeElementsMaskPosEh Pos;
  // The format is parsed into a local first: if it is bad, the exception leaves the old positions
  // and mask as they were.
  const String Mask = EditFormatToMaskEh(F, Pos);
  FDateTimeMaskPos = Pos;
  FDateTimeFormat = EditFormatToDateTimeFormatEh(F);
  FElementTemplate = EditFormatToElementTemplateEh(F);
  // Marks the mask as set by the control, so that it does not count as one to be taken from the
  // field.
  FAssignedValues << evEditMaskEh;
  TCustomMaskEdit::SetEditMask(Mask);
}

void TCustomDBDateTimeEditEh::SetKind(TDateTimeKindEh Value) {
  if (Value == FKind) return;
  FKind = Value;
  UpdateMask();
  DataChanged();
}

void TCustomDBDateTimeEditEh::SetEditFormat(const String& Value) {
  FKind = dtkCustomEh;
  // Setting any format makes the kind custom, but the same text with a mask already in place needs
  // no rebuilding.
  if (Value == FEditFormat && !EditMask().isEmpty()) return;
  const String Old = FEditFormat;
  FEditFormat = Value;
  try {
    UpdateMask();
  } catch (...) {
    // A bad format is undone completely, mask included, before the caller gets the exception.
    FEditFormat = Old;
    UpdateMask();
    throw;
  }
  DataChanged();
}

// The format is written only for the custom kind, and the Kind property only for the others, so a
// stored form holds one of the two. Reading the format back sets the custom kind by itself.
void TCustomDBDateTimeEditEh::DefineProperties(TFiler* Filer) {
  TCustomDBEditEh::DefineProperties(Filer);
  Filer->DefineProperty(
      QStringLiteral("EditFormat"), [this](TReader* Reader) { SetEditFormat(Reader->ReadString()); },
      [this](TWriter* Writer) { Writer->WriteString(FEditFormat); }, FKind == dtkCustomEh);
}

bool TCustomDBDateTimeEditEh::IsEmpty() {
  // The mask's literals stay in an empty box, so empty means equal to the mask with nothing typed
  // into it.
  if (IsMasked()) return EditText() == FormatMaskText(EditMask(), String());
  return Text().isEmpty();
}

Variant TCustomDBDateTimeEditEh::GetVariantValue() { return FValue; }

// AValue should hold the current value on entry, since the parts the format does not show are
// taken from it. Unreadable elements arrive as -1, and the last call decides what they mean.
bool TCustomDBDateTimeEditEh::TextToValue(const String& AText, Variant& AValue, bool Complete) {
  TDateTimeElementValuesEh V;
  TextToDateTimeElementsEh(AText, FDateTimeMaskPos, V);
  return DateTimeElementValuesToVarEh(V, FDateTimeMaskPos, AValue, Complete);
}

void TCustomDBDateTimeEditEh::InternalSetDateText(const String& AText) {
  if (FDateInternalTextSetting) return;
  // While the flag is up Change does not read the text back into the value. Without it a value
  // with a time, shown in a date-only format, would be worked out again from the text.
  FDateInternalTextSetting = true;
  auto Done = ScopeGuard([&] { FDateInternalTextSetting = false; });
  TCustomDBEditEh::InternalSetText(AText);
}

void TCustomDBDateTimeEditEh::DataChanged() {
  if (FDestroying) return;
  Variant V = Null();
  if (TField* F = Field()) {
    bool Handled = false;
    if (OnGetFieldData) OnGetFieldData(this, V, Handled);
    // A null field has to stay null; read as a date it would show day zero.
    if (!Handled) V = F->IsNull() ? Null() : Variant(F->AsDateTime());
  } else if (DataIndepended()) {
    V = FDataLink->DataIndependentValue;
  }
  InternalSetValue(V);
  UpdateReadOnlyState();
  // The box now shows what its source holds, so neither it nor the link counts as changed.
  SetModified(false);
  FDataLink->SetModified(false);
  Invalidate();
}

TTypedDateTimeEh TCustomDBDateTimeEditEh::ReadTypedText(TDateTimeElementValuesEh& Values) const {
  return ReadTypedDateTimeTextEh(EditText(), FDateTimeMaskPos, Values);
}

void TCustomDBDateTimeEditEh::InternalSetValue(const Variant& AValue) {
  // A value set by the program ends the typing under way and any refusal of the old text, along
  // with its red frame.
  FTypedRun = TTypedElementRunEh();
  if (FTextRefused) {
    FTextRefused = false;
    Invalidate();
  }
  if (AValue.IsNull() || AValue.IsEmpty()) {
    FValue = Null();
    InternalSetDateText(String());
    return;
  }
  const TDateTime DT = VarToDateTime(AValue);
  // The value keeps all its parts, even those the format leaves out of the text below.
  FValue = Variant(DT);
  InternalSetDateText(IsMasked() ? FormatDateTime(FDateTimeFormat, DT) : DateTimeToStr(DT));
}

void TCustomDBDateTimeEditEh::InternalSetText(const String& AText) {
  Variant V = FValue;
  if (IsMasked()) {
    // The text as the mask would show it, so that element positions hold.
    const String Shown = AText.trimmed().isEmpty() ? String() : FormatMaskText(EditMask(), AText);
    // The current value goes in through V and keeps its hidden parts. A text that is no whole date
    // raises before FValue is touched, so the old value survives.
    if (!Shown.isEmpty() && !TextToValue(Shown, V, false))
      throw Exception(QStringLiteral("Invalid datetime: \"") + AText + u'"');
    if (Shown.isEmpty()) V = Null();
  } else {
    V = AText.trimmed().isEmpty() ? Null() : Variant(StrToDateTime(AText));
  }
  FValue = V;
  InternalSetDateText(AText);
}

void TCustomDBDateTimeEditEh::Change() {
  if (!FDateInternalTextSetting && !FDestroying) {
    try {
      if (IsMasked()) {
        // What is no date as typed is no value, never another date read out of it (month 00 as this month).
        TDateTimeElementValuesEh Typed;
        const TTypedDateTimeEh Reading = ReadTypedText(Typed);
        // A half-typed date has no value yet: with the month still blank the encoding fails and V
        // becomes null. Filling in the rest waits for ValidateEdit, so the user is not interrupted
        // while typing.
        Variant V = FValue;
        if (Reading == tdtNoSuchEh)
          V = Null();
        else
          TextToValue(EditText(), V, false);
        FValue = V;
        if (FTextRefused && Reading != tdtNoSuchEh) {
          FTextRefused = false;
          Invalidate();
        }
      } else {
        TDateTime DT;
        FValue = TryStrToDateTime(Text(), DT) ? Variant(DT) : Null();
      }
      // The text has changed, so the next refusal may show its message again.
      FRefusalShown = false;
    } catch (const EConvertError&) {
      FValue = Null();
    }
    UpdateImageIndex();
  }
  TCustomDBEditEh::Change();
}

void TCustomDBDateTimeEditEh::ValidateEdit() {
  if (FEditValidating) return;
  // Rewriting the text below could lead back here, so a nested call returns at once.
  FEditValidating = true;
  auto Done = ScopeGuard([&] { FEditValidating = false; });
  TCustomMaskEdit::ValidateEdit();
  if (!IsMasked()) return;
  // Completed, a text that is no date would become another date the user never saw before it is stored: it stays
  // as typed, refused.
  TDateTimeElementValuesEh Typed;
  if (ReadTypedText(Typed) == tdtNoSuchEh) {
    FValue = Null();
    if (!FTextRefused) {
      FTextRefused = true;
      Invalidate();
    }
    return;
  }
  Variant V = FValue;
  TextToValue(EditText(), V, true);
  FValue = V;
  // Read before the text is replaced, so that the link learns of the user's change and not of the
  // reformatting.
  const bool WasModified = Modified();
  if (!V.IsNull())
    InternalSetDateText(FormatDateTime(FDateTimeFormat, VarToDateTime(V)));
  else
    InternalSetDateText(String());
  if (WasModified) FDataLink->Modified();
}

// Reads the text once more, since this may run without ValidateEdit having seen it, and then
// merges the value into the one the source holds and hands that to the link.
void TCustomDBDateTimeEditEh::UpdateLinkData() {
  TDateTimeElementValuesEh Typed;
  if (IsMasked() && ReadTypedText(Typed) == tdtNoSuchEh) {
    FValue = Null();
    if (!FTextRefused) {
      FTextRefused = true;
      Invalidate();
    }
  }
  // A refused text is no value: a field gets an error that names the text, a data-independent value stays as it
  // was (Escape shows it again).
  if (FTextRefused) {
    if (DataIndepended()) return;
    // Said once: the window, active again after the message, may hand the focus on once more before the user has
    // touched the box; that attempt is refused without a second message.
    if (FRefusalShown && FExiting) Abort();
    FRefusalShown = true;
    const bool HasDate =
        FDateTimeMaskPos.Day.Present || FDateTimeMaskPos.Month.Present || FDateTimeMaskPos.Year.Present;
    throw EConvertError(QStringLiteral("«%1» — %2.")
                            .arg(TrimRight(EditText()),
                                 HasDate ? QStringLiteral("такой даты нет") : QStringLiteral("такого времени нет")));
  }
  TDateTimeElementValuesEh Values;
  VarToDateTimeElementsEh(FValue, Values);
  // The merge starts from the field and not from FValue, because a half-typed text has made FValue
  // null on the way. The time in a field edited through a date-only format is thus kept.
  Variant Start = Null();
  if (TField* F = Field())
    Start = F->IsNull() ? Null() : Variant(F->AsDateTime());
  else
    Start = FDataLink->DataIndependentValue;
  Variant Result = Start;
  if (IsMasked()) {
    TDateTimeElementsMaskPosEh Shown = FDateTimeMaskPos;
    // A null value comes here as wholly empty elements, which give null again, so clearing the box
    // clears the field.
    if (!DateTimeElementValuesToVarEh(Values, Shown, Result, true)) Result = Null();
  } else {
    Result = Text().trimmed().isEmpty() ? Null() : Variant(StrToDateTime(Text()));
  }
  FDataLink->SetValue(Result);
}

// Moving the focus re-reads the value; a refused text stays as typed instead, for the user to see and mend.
void TCustomDBDateTimeEditEh::SetFocused(bool Value) {
  if (!FTextRefused) {
    TCustomDBEditEh::SetFocused(Value);
    return;
  }
  FFocused = Value;
  Invalidate();
}

void TCustomDBDateTimeEditEh::PaintRequiredState(TCanvas* ACanvas) {
  TCustomDBEditEh::PaintRequiredState(ACanvas);
  if (!FTextRefused) return;
  ACanvas->Pen()->SetColor(clRed);
  ACanvas->Pen()->SetStyle(psSolid);
  ACanvas->Pen()->SetWidth(2);
  // The clear brush keeps the frame from painting over the text; the solid one is put back for
  // later drawing.
  ACanvas->Brush()->SetStyle(bsClear);
  const TRect R = ClientRect();
  ACanvas->Rectangle(R.Left + 1, R.Top + 1, R.Right, R.Bottom);
  ACanvas->Brush()->SetStyle(bsSolid);
}

String TCustomDBDateTimeEditEh::GetDisplayTextForPaintCopy() {
  // The text is taken from the field, since a paint copy shows another record than the one being
  // edited.
  TField* F = Field();
  if (!F) return ComponentState().Contains(csDesigning) ? Name() : String();
  if (F->IsNull()) return String();
  return IsMasked() ? FormatDateTime(FDateTimeFormat, F->AsDateTime()) : DateTimeToStr(F->AsDateTime());
}

void TCustomDBDateTimeEditEh::FilterMRUItem(const String& AText, bool& Accept) {
  // Trailing blanks and separators come from the mask: with a point as the separator "12.  .    "
  // shrinks to "12", and items starting with it are offered.
  String T = Text();
  while (!T.isEmpty() && (T.back() == u' ' || T.back() == FormatSettings.DateSeparator)) T.chop(1);
  Accept = AText.startsWith(T, Qt::CaseInsensitive);
}

// ---- spinning and keys ----------------------------------------------------------------------------------------

void TCustomDBDateTimeEditEh::SpinElement(bool IsUp) {
  String T = EditText();
  Integer Start = 0, Len = 0;
  if (!SpinDateTimeElementEh(FElementTemplate, T, SelStart(), IsUp, Start, Len)) return;
  // The base class method is used because this class's own raises on a text that is no date, and
  // spinning may pass through one: month up from 31.01.2026 gives 31.02.2026.
  TCustomDBEditEh::InternalSetText(T);
  FDataLink->Modified();
  // The element stays selected, so the next step finds it again and a digit typed now replaces it.
  SetSelStart(Start);
  SetSelLength(Len);
}

void TCustomDBDateTimeEditEh::KeyDown(Word& Key, TShiftState Shift) {
  // A key means the user has returned to the box, so a text still refused gets its message again.
  FRefusalShown = false;
  // A key that moves the caret or changes the text other than by typing ends the digits typed into an element.
  if (Key == VK_LEFT || Key == VK_RIGHT || Key == VK_UP || Key == VK_DOWN || Key == VK_HOME || Key == VK_END ||
      Key == VK_PRIOR || Key == VK_NEXT || Key == VK_DELETE || Key == VK_BACK || Key == VK_INSERT ||
      Shift.Contains(ssCtrl) || Shift.Contains(ssAlt))
    FTypedRun = TTypedElementRunEh();
  if (IsMasked() && !FElementTemplate.isEmpty() && Key == VK_DELETE && Shift.Empty() && SelLength() == 0) {
    // Delete does not reach the base class from here, so the event handler and the grid holding
    // the editor are asked first, and either can take the key by setting it to 0.
    if (OnKeyDown) OnKeyDown(this, Key, Shift);
    if (Key != 0 && FInplaceMode && FIntfInplaceEditHolder)
      FIntfInplaceEditHolder->HandleEditorKeyDown(this, Key, Shift);
    if (Key == 0) return;
    // The data set goes into edit state first; one that cannot edit keeps the text.
    if (EditCanModify()) DeleteDigit();
    Key = 0;
    return;
  }
  if (IsMasked() && (Key == VK_UP || Key == VK_DOWN) && Shift.Empty() && !FReadOnly) {
    if (OnKeyDown) OnKeyDown(this, Key, Shift);
    if (Key != 0 && FInplaceMode && FIntfInplaceEditHolder) FIntfInplaceEditHolder->HandleEditorKeyDown(this, Key, Shift);
    if (Key != 0 && FDataLink->Edit()) {
      SpinElement(Key == VK_UP);
      Key = 0;
    }
    if (Key == 0) return;
  } else if (IsMasked() && (Key == VK_LEFT || Key == VK_RIGHT) && Shift.Empty() && SelLength() > 1) {
    if (OnKeyDown) OnKeyDown(this, Key, Shift);
    if (Key != 0 && FInplaceMode && FIntfInplaceEditHolder) FIntfInplaceEditHolder->HandleEditorKeyDown(this, Key, Shift);
    if (Key == 0) return;
    // With a whole element selected the arrows go to its edges. The caret is put one place short
    // of the edge and the key's own step completes the move: for a month at 3 with length 2, Left
    // starts from 4 and ends at 3, Right starts from 4 and ends at 5.
    const Integer S = SelStart(), L = SelLength();
    SetSelLength(0);
    SetSelStart(Key == VK_LEFT ? S + 1 : S + L - 1);
  }
  TCustomDBEditEh::KeyDown(Key, Shift);
}

void TCustomDBDateTimeEditEh::KeyPress(Char& Key) {
  // While the calendar is open Enter accepts its date and Escape drops it; the key is used up, so
  // the edit does not act on it as well.
  if (FCalendarVisible && (Key == u'\r' || Key == QChar(27))) {
    CloseUp(Key == u'\r');
    Key = QChar(0);
    return;
  }
  // Separators are the date edit's own: left to the mask they would step over a literal (or beep) before the jump
  // to the next element, and "10.12.2026" would land in the year.
  if (IsMasked() && !FElementTemplate.isEmpty() && !DateTimeSeparatorOfKeyEh(Key).isNull()) {
    SeparatorKey(Key);
    Key = QChar(0);
    return;
  }
  // Noted before the base class handles the key, which may clear the key and does change the text
  // and the caret.
  const bool Digit = IsMasked() && !FElementTemplate.isEmpty() && Key.unicode() >= u'0' && Key.unicode() <= u'9';
  const QChar Typed = Key;
  const String Before = EditText();
  const Integer S = SelStart(), L = SelLength();
  TCustomDBEditEh::KeyPress(Key);
  if (!Digit) return;
  // The digit went into the first input position from the caret (the mask's own typing): noted for the separator
  // that may end its element.
  if (EditText() == Before && SelStart() == S) {
    // Neither the text nor the caret changed, so the digit was not taken and must not count
    // towards the element.
    FTypedRun = TTypedElementRunEh();
    return;
  }
  Integer P = std::clamp(S, 0, Integer(FElementTemplate.size()));
  while (P < FElementTemplate.size() && !IsElementLetter(FElementTemplate[P])) ++P;
  NoteTypedDigitEh(FTypedRun, FDateTimeMaskPos, S, L > 0, P, Typed, SelStart());
}

void TCustomDBDateTimeEditEh::DeleteDigit() {
  // Works on a copy of the text, and the link is told of a change only when a digit was really
  // cleared.
  String T = EditText();
  Integer C = SelStart();
  if (!DeleteDateTimeDigitEh(FElementTemplate, T, C)) return;
  TCustomDBEditEh::InternalSetText(T);
  FDataLink->Modified();
  SetSelStart(C);
  SetSelLength(0);
}

void TCustomDBDateTimeEditEh::SeparatorKey(QChar Key) {
  String T = EditText();
  const String Before = T;
  Integer S = SelStart(), L = SelLength();
  // The run is passed along so that the separator knows which digits were typed last: "1" and a
  // point give "01" in the day and select the month.
  if (!TypeDateTimeTextEh(String(Key), FDateTimeMaskPos, FElementTemplate, T, S, L, &FTypedRun)) return;
  // The data set is asked to edit only if padding changed the text. Moving to the next element
  // works in a read-only box too.
  if (T != Before && EditCanModify()) {
    TCustomDBEditEh::InternalSetText(T);
    FDataLink->Modified();
  }
  SetSelStart(S);
  SetSelLength(L);
}

void TCustomDBDateTimeEditEh::PasteDateText() {
  if (!EditCanModify()) return;
  String Clip;
  if (Clipboard()->HasFormat(CF_TEXT) || Clipboard()->HasFormat(CF_UNICODETEXT)) Clip = Clipboard()->AsText().trimmed();
  String T = EditText();
  Integer S = SelStart(), L = SelLength();
  // A date is pasted whole unless a part of it is selected.
  if (L == 0 || (S == 0 && L == 1)) {
    // With no real selection the whole text is taken as selected, so the pasted date replaces the
    // old one instead of being typed into its middle.
    S = 0;
    L = Integer(T.size());
  }
  // The text is taken whole or not at all: a character that does not fit leaves the old date in
  // place, selected, with a beep.
  if (Clip.isEmpty() || !TypeDateTimeTextEh(Clip, FDateTimeMaskPos, FElementTemplate, T, S, L)) {
    MessageBeep(0);
    SelectAll();
    return;
  }
  TCustomDBEditEh::InternalSetText(T);
  FDataLink->Modified();
  SetModified(true);
  SetSelStart(S);
  SetSelLength(L);
  FTypedRun = TTypedElementRunEh();
}

void TCustomDBDateTimeEditEh::CMMouseWheel(TCMMouseWheel& Message) {
  if (FCalendarVisible && FDropDownCalendar) {
    // An open calendar gets the wheel first, and while it is open the text is not spun even if the
    // calendar leaves the message unused.
    if (auto* P = dynamic_cast<TPopupDateTimeCalendarFormEh*>(FDropDownCalendar))
      if (P->Calendar()->Perform(CM_MOUSEWHEEL, Message.WParam, Message.LParam) != 0) {
        Message.Result = 1;
        return;
      }
  }
  TCustomDBEditEh::CMMouseWheel(Message);
  if (Message.Result != 0 || FCalendarVisible) return;
  if (!Message.ShiftState().Empty() || FReadOnly || !IsMasked() || Message.WheelDelta() == 0) return;
  if (!FDataLink->Edit()) return;
  SpinElement(Message.WheelDelta() > 0);
  Message.Result = 1;
}

bool TCustomDBDateTimeEditEh::IsPickerWindow(HWND Wnd) {
  // The handle is tested before use, because asking for it would create the window.
  if (!Wnd || !FDropDownCalendar || !FDropDownCalendar->HandleAllocated()) return false;
  return Wnd == FDropDownCalendar->Handle() || IsChild(FDropDownCalendar->Handle(), Wnd);
}

void TCustomDBDateTimeEditEh::WndProc(TMessage& Message) {
  if (FCalendarVisible && FDropDownCalendar) {
    if (Message.Msg == WM_KEYDOWN) {
      const Word K = Word(Message.WParam);
      if (K == VK_RETURN || K == VK_ESCAPE) {
        CloseUp(K == VK_RETURN);
        return;
      }
      // The focus stays in the edit while the calendar is open, so the keys are passed on to it
      // from here.
      if (auto* P = dynamic_cast<TPopupDateTimeCalendarFormEh*>(FDropDownCalendar)) {
        P->Calendar()->Perform(Message.Msg, Message.WParam, Message.LParam);
        return;
      }
    }
    // Characters go to the calendar as well; left to the edit they would be typed into the date
    // behind it.
    if (Message.Msg == WM_CHAR) {
      if (auto* P = dynamic_cast<TPopupDateTimeCalendarFormEh*>(FDropDownCalendar)) {
        const Word K = Word(Message.WParam);
        if (K != VK_RETURN && K != VK_ESCAPE) P->Calendar()->Perform(Message.Msg, Message.WParam, Message.LParam);
        return;
      }
    }
    // Claimed so that Enter and Escape come here and close the calendar instead of pressing the
    // form's default or cancel button.
    if (Message.Msg == CM_WANTSPECIALKEY &&
        (Word(Message.WParam) == VK_RETURN || Word(Message.WParam) == VK_ESCAPE)) {
      Message.Result = 1;
      return;
    }
  }
  // Pasted text is typed as the keys would type it: separators end elements.
  if (Message.Msg == WM_PASTE && IsMasked() && !FElementTemplate.isEmpty()) {
    PasteDateText();
    return;
  }
  if (Message.Msg == CM_EXIT) {
    // Tells UpdateLinkData that the box is being left, the one case in which a repeated refusal is
    // silent. The old state is put back afterwards, so nested exits do not lower the flag too
    // early.
    const bool Was = FExiting;
    FExiting = true;
    auto Done = ScopeGuard([&] { FExiting = Was; });
    TCustomDBEditEh::WndProc(Message);
    return;
  }
  // The system's date format may have changed while the focus was elsewhere, so the year width is
  // checked on each entry.
  if (Message.Msg == CM_ENTER) UpdateFourDigitYear();
  if (Message.Msg == CM_ENTER || Message.Msg == WM_LBUTTONDOWN || Message.Msg == WM_LBUTTONDBLCLK)
    FTypedRun = TTypedElementRunEh();
  if (Message.Msg == WM_LBUTTONDOWN || Message.Msg == WM_LBUTTONDBLCLK) FRefusalShown = false;
  TCustomDBEditEh::WndProc(Message);
  // Tested after the base class has handled the message; focus going into the calendar itself does
  // not close it.
  if (Message.Msg == WM_KILLFOCUS && FCalendarVisible && !IsPickerWindow(reinterpret_cast<HWND>(Message.WParam)))
    CloseUp(false);
}

void TCustomDBDateTimeEditEh::CMCancelMode(TCMCancelMode& Message) {
  TCustomDBEditEh::CMCancelMode(Message);
  TControl* S = Message.Sender();
  // A press inside the box, or inside the calendar as tested next, leaves it open; one elsewhere
  // closes it without taking its date.
  if (!FCalendarVisible || S == this || (S && ContainsControl(S))) return;
  if (auto* W = dynamic_cast<TWinControl*>(FDropDownCalendar))
    if (S == W || (S && W->ContainsControl(S))) return;
  CloseUp(false);
}

// ---- the drop-down calendar ---------------------------------------------------------------------------------

void TCustomDBDateTimeEditEh::DropDown() {
  // The flag is used up by one attempt. CalendarClosed raises it when the press that closed the
  // calendar was on the button, and without it that same press would open the calendar again.
  const bool Ignore = FIgnoreNextDropDown;
  FIgnoreNextDropDown = false;
  if (FCalendarVisible || Ignore) return;
  if (OnDropDown) OnDropDown(this);
  const TDateTime Start = FValue.IsNull() ? Now() : VarToDateTime(FValue);
  const TCalendarDateTimeUnitsEh Units = GetDateTimeFormatElementsEh(FEditFormat);
  TClass Class = GridLibManager()->PopupDateTimePickerClass;
  if (!Class) Class = TPopupDateTimeCalendarFormEh::StaticClass();
  // The picker is kept between openings, but one made from another class is replaced when the
  // registered class has changed.
  if (FDropDownCalendar && FDropDownCalendarClass != Class) {
    delete FDropDownCalendar;
    FDropDownCalendar = nullptr;
  }
  if (!FDropDownCalendar) {
    FDropDownCalendar = dynamic_cast<TWinControl*>(Class->CreateInstance(this));
    FDropDownCalendarClass = Class;
  }
  auto* Picker = dynamic_cast<IPopupDateTimePickerEh*>(FDropDownCalendar);
  if (!Picker) return;
  Picker->SetPickerTimeUnits(Units);
  Picker->SetPickerFont(Font(), true);
  Picker->UpdatePickerSize();
  TPoint P;
  GetDropDownControlPosEh(this, FDropDownCalendar, UseRightToLeftAlignment() ? daRight : daLeft, P);
  // The flag goes up before the picker is shown, because CloseUp does nothing while it is down,
  // and a picker that closed at once would be missed.
  FCalendarVisible = true;
  Picker->ShowPicker(P, [this](TObject* Form, bool Accept) { CalendarClosed(Form, Accept); }, Start);
}

void TCustomDBDateTimeEditEh::CalendarClosed(TObject*, bool Accept) {
  // A press still held over the button means that the button's own handler comes next and would
  // reopen the calendar.
  if (IsMouseButtonDownEh(mbLeft) && PtInRect(FIgnoreMouseScreenRect, GetCursorPosEh())) FIgnoreNextDropDown = true;
  CloseUp(Accept);
}

void TCustomDBDateTimeEditEh::CloseUp(bool Accept) {
  if (!FCalendarVisible) return;
  // Lowered first, so that the messages sent below, and a picker reporting its own closing, find
  // nothing left to close.
  FCalendarVisible = false;
  if (HWND C = GetCapture()) SendMessage(C, WM_CANCELMODE, 0, 0);
  auto* Picker = dynamic_cast<IPopupDateTimePickerEh*>(FDropDownCalendar);
  if (FDropDownCalendar && FDropDownCalendar->HandleAllocated() && !FDestroying) {
    HWND Focus = GetFocus();
    // The focus comes back to the edit before the picker closes, and only if the picker had it;
    // otherwise it stays where the user put it.
    if (Focus && IsPickerWindow(Focus) && CanFocus()) SetFocus();
  }
  if (Picker) Picker->ClosePicker();
  if (FDestroying) return;
  if (HandleAllocated()) {
    if (Accept && Picker && !FReadOnly && FDataLink->Edit()) {
      TDateTimeElementValuesEh Values;
      DecodeDateTimeElementsEh(Picker->GetPickerDateTime(), Values);
      // The chosen date is merged into the current value, so a format that shows only the date
      // keeps the time: 5 March 14:30 with the 8th picked becomes 8 March 14:30.
      Variant V = FValue;
      if (DateTimeElementValuesToVarEh(Values, FDateTimeMaskPos, V, true)) {
        InternalSetValue(V);
        FDataLink->Modified();
        SetModified(true);
        if (Focused()) SelectAll();
      }
    }
  }
  ResetDroppedDownButton();
  if (OnCloseUp) OnCloseUp(this, Accept);
}

void TCustomDBDateTimeEditEh::EditButtonDownPrepare() {
  TCustomDBEditEh::EditButtonDownPrepare();
  if (TEditButtonEh* B = GetFirstDefaultActionEditButton()) {
    if (TEditButtonControlEh* C = GetEditButtonControlByEditButton(B)) {
      const TPoint TL = C->ClientToScreen(TPoint(0, 0));
      // The button's place is kept in screen coordinates for CalendarClosed, which compares it
      // with the mouse when the calendar goes away. It has to be set before the calendar opens.
      FIgnoreMouseScreenRect = TRect(TL.X, TL.Y, TL.X + C->Width(), TL.Y + C->Height());
    }
    DropDown();
    // The button is shown as pressed only if the calendar really opened; an ignored attempt must
    // not leave it down.
    if (FCalendarVisible) SetDroppedDownButton(B, GetEditButtonControlByEditButton(B));
  } else {
    DropDown();
  }
}

void TCustomDBDateTimeEditEh::DoEditButtonDefaultDown(TEditButtonEh* Button, TEditButtonControlEh*, bool TopButton,
                                                      bool&, bool& Handled) {
  if (Button->Style() == ebsUpDownEh || Button->Style() == ebsAltUpDownEh) {
    if (!FReadOnly && IsMasked() && FDataLink->Edit()) SpinElement(TopButton);
    Handled = true;
    return;
  }
  if (!FCalendarVisible) EditButtonDownPrepare();
  // The click that follows this press must not close the calendar again.
  FNoClickCloseUp = true;
  Handled = true;
}

// Left empty because the press has already opened the calendar or spun the element.
void TCustomDBDateTimeEditEh::DoEditButtonDefaultClick(TEditButtonEh*, TEditButtonControlEh*, bool&) {}

void TCustomDBDateTimeEditEh::EditButtonMouseMove(TObject* Sender, TShiftState, Integer X, Integer Y) {
  if (!FCalendarVisible || !FDropDownCalendar) return;
  auto* C = dynamic_cast<TControl*>(Sender);
  // Only a drag that began on this button, which then holds the mouse capture, may go on into the
  // calendar.
  if (!C || GetCaptureControl() != C) return;
  const TPoint S = C->ClientToScreen(TPoint(X, Y));
  const TPoint P = FDropDownCalendar->ScreenToClient(S);
  if (!PtInRect(FDropDownCalendar->ClientRect(), P)) return;
  // The button lets go of the mouse first; the calendar then gets a press of its own where the
  // pointer entered, in its own coordinates, and the drag goes on there.
  SetCaptureControl(nullptr);
  if (auto* F = dynamic_cast<TPopupDateTimeCalendarFormEh*>(FDropDownCalendar)) {
    TWinControl* Cal = F->Calendar();
    const TPoint CP = Cal->ScreenToClient(S);
    Cal->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(Word(CP.X), Word(CP.Y)));
  }
}

PUBLISHED_BEGIN(TDBDateTimeEditEh)
PUBLISH_PROPERTY(DataField, &TDBDateTimeEditEh::DataField, &TDBDateTimeEditEh::SetDataField);
PUBLISH_PROPERTY(DataSource, &TDBDateTimeEditEh::DataSource, &TDBDateTimeEditEh::SetDataSource);
// Not stored for the custom kind, where DefineProperties writes the edit format and reading that
// sets the kind.
PUBLISH_PROPERTY(Kind, &TDBDateTimeEditEh::Kind, &TDBDateTimeEditEh::SetKind)
    .Default(dtkDateEh)
    .Stored([](TDBDateTimeEditEh* E) { return E->Kind() != dtkCustomEh; });
PUBLISH_PROPERTY(Value, &TDBDateTimeEditEh::Value, &TDBDateTimeEditEh::SetValue);
PUBLISH_PROPERTY(Flat, &TDBDateTimeEditEh::Flat, &TDBDateTimeEditEh::SetFlat).Default(false);
PUBLISH_PROPERTY(ReadOnly, &TDBDateTimeEditEh::ReadOnly, &TDBDateTimeEditEh::SetReadOnly).Default(false);
PUBLISH_PROPERTY(EditButtons, &TDBDateTimeEditEh::EditButtons, &TDBDateTimeEditEh::SetEditButtons);
PUBLISH_EVENT(OnCloseUp);
PUBLISHED_END

namespace {
// Registers the class when the program loads; the constant is there only to run the initializer.
const bool DBCtrlsEhDateTimeRegistered = [] {
  RegisterClasses({TDBDateTimeEditEh::StaticClass()});
  return true;
}();
}  // namespace
