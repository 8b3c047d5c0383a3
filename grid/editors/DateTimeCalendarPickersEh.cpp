// The calendar picker, its views, the time page, the draw style, the buttons and labels and the pop-up form.
#include "grid/editors/DateTimeCalendarPickersEh.h"

#include <algorithm>
#include <cmath>

#include "framework/controls/Forms.h"
#include "framework/graphics/Themes.h"
#include "framework/rtl/DateUtils.h"
#include "framework/rtl/Math.h"
#include "framework/rtl/ScopeGuard.h"
#include "grid/base/GridLibLangConsts.h"
#include "grid/base/GridLibVCL.h"

// Shows and edits one date-time through interchangeable grid views: decades, years, months and
// days, then a time page with its own hour, minute and second views. The picker holds the value.
// Keys and clicks reach the current view, which works out a new date and hands it back to the
// picker, and the picker passes it on to the current view alone. ChangeView gives a view the date
// as it is shown, and ShowNextView walks the picker's list from coarse to fine. A final choice
// runs through DateTimeSelected to the pop-up form, which closes with mrOk and calls its callback.
IMPLEMENT_CLASS(TCustomCalendarViewPaintBufferEh, TPersistent)
IMPLEMENT_CLASS(TDateTimePickCalendarPaintBufferEh, TPersistent)
IMPLEMENT_CLASS(TCustomCalendarViewEh, TCustomGridEh)
IMPLEMENT_CLASS(TDecadesCalendarViewEh, TCustomCalendarViewEh)
IMPLEMENT_CLASS(TYearsCalendarViewEh, TCustomCalendarViewEh)
IMPLEMENT_CLASS(TMonthsCalendarViewEh, TCustomCalendarViewEh)
IMPLEMENT_CLASS(TDaysCalendarViewEh, TCustomCalendarViewEh)
IMPLEMENT_CLASS(TTimeUnitCalendarViewEh, TCustomCalendarViewEh)
IMPLEMENT_CLASS(THours24CalendarViewEh, TTimeUnitCalendarViewEh)
IMPLEMENT_CLASS(THours12CalendarViewEh, THours24CalendarViewEh)
IMPLEMENT_CLASS(TMinutesCalendarViewEh, TTimeUnitCalendarViewEh)
IMPLEMENT_CLASS(TSecondsCalendarViewEh, TMinutesCalendarViewEh)
IMPLEMENT_CLASS(TTimeCalendarViewEh, TCustomCalendarViewEh)
IMPLEMENT_CLASS(TDateTimePickCalendarButtonEh, TSpeedButtonEh)
IMPLEMENT_CLASS(TDateTimePickCalendarDateInfoLabelEh, TDateTimePickCalendarButtonEh)
IMPLEMENT_CLASS(TDateTimePickCalendarTodayInfoLabelEh, TDateTimePickCalendarButtonEh)
IMPLEMENT_CLASS(TDateTimeCalendarPickerEh, TCustomControlEh)
IMPLEMENT_CLASS(TPopupDateTimeCalendarFormEh, TCustomDropDownFormEh)

namespace {
Integer YearOfDate(TDateTime D) {
  Word Y, M, Dd;
  DecodeDate(D, Y, M, Dd);
  return Y;
}
Integer MonthOfDate(TDateTime D) {
  Word Y, M, Dd;
  DecodeDate(D, Y, M, Dd);
  return M;
}
Integer HourOfDate(TDateTime D) {
  Word H, N, S, MS;
  DecodeTime(D, H, N, S, MS);
  return H;
}
Integer MinuteOfDate(TDateTime D) {
  Word H, N, S, MS;
  DecodeTime(D, H, N, S, MS);
  return N;
}
Integer SecondOfDate(TDateTime D) {
  Word H, N, S, MS;
  DecodeTime(D, H, N, S, MS);
  return S;
}
// The day of a moment. A moment before 30 December 1899 is its day minus the time of day, so the day is the whole
// part towards zero, not the floor (the floor is the day before).
double DayPart(TDateTime D) {
  const double V = double(D);
  // The 1e-9 of a day, roughly 0.09 ms, carries a value that rounding left just short of a whole
  // day over the mark. For example -1.25, which is 29 December 1899 06:00, gives -1, where a floor
  // would give -2.
  return std::trunc(V >= 0 ? V + 1e-9 : V - 1e-9);
}

// The day Day at the time of day of At.
TDateTime AtTimeOf(double Day, TDateTime At) { return ComposeDateTime(TDateTime(Day), At); }

// Year := NewYear with the rest kept; false for a date that does not exist (29 February).
bool TryRecodeYear(TDateTime D, Integer NewYear, TDateTime& Result) {
  Word Y, M, Dd, H, N, S, MS;
  DecodeDateTime(D, Y, M, Dd, H, N, S, MS);
  // The range is tested before the cast to Word, because a negative or very large year would wrap
  // to a different number there.
  if (NewYear < 1 || NewYear > 9999) return false;
  return TryEncodeDateTime(Word(NewYear), M, Dd, H, N, S, MS, Result);
}

// Moves by whole years, keeps the time of day and pulls the result into the years 1 to 9999: 9995
// plus 10 gives 9999. The day is cut to the length of the target month, so 29 February 2024 plus 1
// becomes 28 February 2025. D comes back unchanged if the encoding still fails.
TDateTime AddYearsClamped(TDateTime D, Integer Years) {
  Word Y, M, Dd, H, N, S, MS;
  DecodeDateTime(D, Y, M, Dd, H, N, S, MS);
  const Integer NY = std::clamp(Integer(Y) + Years, 1, 9999);
  TDateTime R;
  const Integer Last = Integer(DaysInAMonth(Word(NY), M));
  if (!TryEncodeDateTime(Word(NY), M, Word(std::min<Integer>(Dd, Last)), H, N, S, MS, R)) return D;
  return R;
}

// Moves by whole months and keeps the time of day, cutting the day to the length of the target
// month. Unlike AddYearsClamped, a step past the first or last year returns D unchanged instead of
// stopping at the limit.
TDateTime AddMonthsKeepTime(TDateTime D, Integer Months) {
  Word Y, M, Dd;
  DecodeDate(D, Y, M, Dd);
  // Months are counted from year 0 with January as 0, so division and remainder give year and
  // month back. 31 January 2023 plus 1 is 2023 * 12 + 0 + 1 = 24277, which splits into year 2023
  // and remainder 1, that is February, and the day is cut to 28.
  const Integer Total = Integer(Y) * 12 + (M - 1) + Months;
  // 12 is January of year 1 and 9999 * 12 + 11 is December 9999.
  if (Total < 12 || Total > 9999 * 12 + 11) return D;
  Word NY = Word(Total / 12), NM = Word(Total % 12 + 1);
  const Word NDd = Word(std::min<Integer>(Dd, DaysInAMonth(NY, NM)));
  TDateTime R;
  if (!TryEncodeDate(NY, NM, NDd, R)) return D;
  return AtTimeOf(double(R), D);
}

String TwoDigits(Integer V) { return FormatFloat(QStringLiteral("00"), V); }

constexpr double MinPickDate = double(MinDateTimeDays);
constexpr double MaxPickDate = double(MaxDateTimeDays);
}  // namespace

// Rounds a minute or second to the nearest multiple of five: 23 / 60 * 12 is 4.6, rounds to 5 and
// gives 25. 58 rounds up to 60, which is no valid minute, so it becomes 0; the caller keeps the
// hour as it is. Whole numbers divided by five never end in a half, so ties do not arise.
Integer RoundToFiveUnitMarkEh(Integer Value) {
  const Integer R = Integer(Round(double(Value) / 60.0 * 12.0)) * 5;
  return R >= 60 ? 0 : std::max(R, 0);
}

// ==== draw style ================================================================================================

namespace {
// A static inside a function is built on first use, so the holder exists no matter which start-up
// code asks for the style first.
std::unique_ptr<TDateTimeCalendarPickerDrawStyleEh>& DrawStyleHolder() {
  static std::unique_ptr<TDateTimeCalendarPickerDrawStyleEh> Style;
  return Style;
}
// Resolves a system colour through the active style to a plain RGB value, which the mixing and
// luminance functions need to compute with.
TColor Sys(TColor C) { return ColorToRGB(StyleServices()->GetSystemColor(C)); }
}  // namespace

// Creates the default style on demand, so callers get a style even before the initialization has
// run, after the finalization, or after a null style was set.
TDateTimeCalendarPickerDrawStyleEh* DateTimeCalendarPickerDrawStyleEh() {
  if (!DrawStyleHolder()) DateTimeCalendarPickersEhInitialization();
  return DrawStyleHolder().get();
}

// Takes ownership of Style and hands the previous style to the caller, who must then delete it.
// Passing null removes the current style, and the next request for it builds the default one.
TDateTimeCalendarPickerDrawStyleEh* SetDateTimeCalendarPickerDrawStyleEh(TDateTimeCalendarPickerDrawStyleEh* Style) {
  TDateTimeCalendarPickerDrawStyleEh* Old = DrawStyleHolder().release();
  DrawStyleHolder().reset(Style);
  return Old;
}

// May be called repeatedly: each part is filled in just when it is still empty. A style or pop-up
// class that the application set earlier therefore stays in place.
void DateTimeCalendarPickersEhInitialization() {
  if (!DrawStyleHolder()) DrawStyleHolder() = std::make_unique<TDateTimeCalendarPickerDrawStyleEh>();
  if (!GridLibManager()->PopupDateTimePickerClass)
    GridLibManager()->PopupDateTimePickerClass = TPopupDateTimeCalendarFormEh::StaticClass();
}

void DateTimeCalendarPickersEhFinalization() { DrawStyleHolder().reset(); }

// Selects between two ways of drawing. When true, selected and hot cells keep the window colour as
// brush and DrawCalendarViewCellBackgraund lays a tint over it; when false, the brush colour
// itself shows the state.
bool TDateTimeCalendarPickerDrawStyleEh::CanDrawSelectionByStyle() {
  return ThemesEnabledVistaEh() && !CustomStyleActiveEh();
}

TColor TDateTimeCalendarPickerDrawStyleEh::NormalCellBrushColor() { return Sys(clWindow); }
TColor TDateTimeCalendarPickerDrawStyleEh::NormalCellFontColor() { return Sys(clWindowText); }
TColor TDateTimeCalendarPickerDrawStyleEh::HotTrackCellFontColor() { return Sys(clWindowText); }
// Brush and font must switch on the same condition: highlight text over the plain window colour,
// or window text over the full highlight colour, could be unreadable.
TColor TDateTimeCalendarPickerDrawStyleEh::SelectedCellBrushColor() {
  return CanDrawSelectionByStyle() ? Sys(clWindow) : Sys(clHighlight);
}
TColor TDateTimeCalendarPickerDrawStyleEh::SelectedCellFontColor() {
  return CanDrawSelectionByStyle() ? Sys(clWindowText) : Sys(clHighlightText);
}
TColor TDateTimeCalendarPickerDrawStyleEh::OutsidePeriodCellFontColor() {
  return MixColorsByPercentEh(Sys(clWindow), Sys(clWindowText), 50);
}
TColor TDateTimeCalendarPickerDrawStyleEh::InsideHorzFrameColor() {
  return MixColorsByPercentEh(Sys(clWindow), Sys(clWindowText), 8);
}
TColor TDateTimeCalendarPickerDrawStyleEh::InsideVertFrameColor() { return InsideHorzFrameColor(); }
TColor TDateTimeCalendarPickerDrawStyleEh::TodayCellFrameColor() {
  return MixColorsByPercentEh(Sys(clHighlight), Sys(clWindowText), 66);
}

// Outside the visual style the hot colour is mixed from the window and highlight colours, with a
// strength that depends on how far apart the two are in luminance.
TColor TDateTimeCalendarPickerDrawStyleEh::HotTrackCellBrushColor() {
  if (CanDrawSelectionByStyle()) return Sys(clWindow);
  const TColor W = Sys(clWindow), H = Sys(clHighlight);
  // The last mix is kept together with the two colours it was made from, so a change of the system
  // colours makes this test fail and the colour is computed anew.
  if (W == FHotTrackCellBrushColor1 && H == FHotTrackCellBrushColor2) return FHotTrackCellBrushColor;
  const Integer LW = ColorLuminanceEh(W);
  // P is the luminance difference as a percentage of that of white. A difference of 28 percent
  // gives Q = 30, and a dark window colour (127 or less) raises that to 40. The closer the two
  // colours are, the larger Q gets, so that the hot cell still stands out.
  const Integer P = Integer(Round(std::abs(LW - ColorLuminanceEh(H)) * 100.0 / ColorLuminanceEh(clWhite)));
  Integer Q = P <= 19 ? 50 : P <= 25 ? 40 : P <= 31 ? 30 : 15;
  if (LW <= 127) Q += 10;
  FHotTrackCellBrushColor = MixColorsByPercentEh(W, H, Q);
  FHotTrackCellBrushColor1 = W;
  FHotTrackCellBrushColor2 = H;
  return FHotTrackCellBrushColor;
}

// A light normal text colour goes with a dark background, so the holiday colour then gets the
// higher lightness value, 160 instead of 100, to stay readable.
TColor TDateTimeCalendarPickerDrawStyleEh::HolidayFontColor() {
  const TColor Base = FHolidayBaseFontColor == clDefault ? TColor(255) : FHolidayBaseFontColor;
  return ChangeColorLightnessEh(Base, ColorLuminanceEh(NormalCellFontColor()) > 127 ? 160 : 100);
}

// Works from the text colour of the selected cell and does not use FHolidayBaseFontColor, so
// setting a base colour leaves selected holidays as they are.
TColor TDateTimeCalendarPickerDrawStyleEh::HolidaySelectedFontColor() {
  return ChangeColorLightnessEh(TColor(255), ColorLuminanceEh(SelectedCellFontColor()) > 99 ? 180 : 60);
}

TColor TDateTimeCalendarPickerDrawStyleEh::HolidayOutsidePeriodFontColor() {
  return MixColorsByPercentEh(HolidayFontColor(), OutsidePeriodCellFontColor(), 66);
}

void TDateTimeCalendarPickerDrawStyleEh::SetHolidayBaseFontColor(TColor Value) {
  if (Value == FHolidayBaseFontColor) return;
  FHolidayBaseFontColor = Value;
  // The picker's WndProc repaints on this message. The colours are read from the style again on
  // each paint, so nothing has to be reset by hand.
  PostApplicationMessageOnceEh(WM_THEMECHANGED, 0, 0);
}

// Paints the background and state marks of one cell but no text. The caller must set the brush to
// the cell colour first, because that colour is laid down before the state is looked at.
void TDateTimeCalendarPickerDrawStyleEh::DrawCalendarViewCellBackgraund(TControl*, TCanvas* Canvas,
                                                                        const TRect& ARect,
                                                                        TCalendarViewDrawStateEh State) {
  Canvas->FillRect(ARect);
  const TColor Brush = Canvas->Brush()->Color();
  // The tint and the frame change the brush colour; the guard puts the caller's colour back on
  // every way out.
  auto Restore = ScopeGuard([&] { Canvas->Brush()->SetColor(Brush); });
  if (CanDrawSelectionByStyle()) {
    // The month-calendar cell of the visual style: a tinted fill for selected and hot cells, a frame for today.
    const TColor W = Sys(clWindow), H = Sys(clHighlight);
    TColor Fill = clNone;
    if (State.Contains(cvdsSelectedEh) && State.Contains(cvdsHotTrackEh))
      Fill = MixColorsByPercentEh(W, H, 45);
    else if (State.Contains(cvdsSelectedEh))
      Fill = MixColorsByPercentEh(W, H, 30);
    else if (State.Contains(cvdsHotTrackEh))
      Fill = MixColorsByPercentEh(W, H, 15);
    if (Fill != clNone) {
      Canvas->Brush()->SetColor(Fill);
      Canvas->FillRect(ARect);
    }
    // The frame for today comes after the fill, which covers the whole rectangle and would
    // otherwise paint over it. Today can therefore be framed and tinted at once.
    if (State.Contains(cvdsNowEh)) {
      Canvas->Brush()->SetColor(H);
      Canvas->FrameRect(ARect);
    }
  } else if (State.Contains(cvdsNowEh)) {
    Canvas->Brush()->SetColor(TodayCellFrameColor());
    Canvas->FrameRect(ARect);
  }
}

// Derives the calendar font from the master font, a tenth larger: size 10 becomes 11 and size 8
// becomes 9 (8.8 rounded). Running it on its own result would enlarge the font again, which is why
// the picker guards the call with FInternalFontSet.
void TDateTimeCalendarPickerDrawStyleEh::SetCalendarFontData(TControl*, TFont* MasterFont, TFont* CalendarFont) {
  CalendarFont->Assign(MasterFont);
  CalendarFont->SetName(QStringLiteral("Segoe UI"));
  const Integer Size = MasterFont->Size();
  CalendarFont->SetSize(Integer(Round(Size + Size * 0.1)));
  CalendarFont->SetColor(NormalCellFontColor());
}

void TDateTimeCalendarPickerDrawStyleEh::SetCalendarWeekNoFontData(TControl*, TFont* CalendarFont,
                                                                   TFont* CalendarWeekNoFont) {
  CalendarWeekNoFont->Assign(CalendarFont);
  Integer Size = Integer(Round(CalendarFont->Size() * 0.8));
  // Four fifths of a very small size can round back to the same number, for example 2 * 0.8 = 1.6
  // gives 2. One is then taken off so that the week numbers stay smaller than the days.
  if (Size == CalendarFont->Size()) --Size;
  CalendarWeekNoFont->SetSize(Size);
}

// Takes a snapshot of the style's colours, so the cells of one paint read stored values instead of
// computing mixes again and again.
void TCalendarColorsEh::FillFrom(TDateTimeCalendarPickerDrawStyleEh* S) {
  NormalCellBrushColor = S->NormalCellBrushColor();
  NormalCellFontColor = S->NormalCellFontColor();
  HotTrackCellBrushColor = S->HotTrackCellBrushColor();
  HotTrackCellFontColor = S->HotTrackCellFontColor();
  SelectedCellBrushColor = S->SelectedCellBrushColor();
  SelectedCellFontColor = S->SelectedCellFontColor();
  TodayCellFrameColor = S->TodayCellFrameColor();
  OutsidePeriodCellFontColor = S->OutsidePeriodCellFontColor();
  InsideHorzFrameColor = S->InsideHorzFrameColor();
  InsideVertFrameColor = S->InsideVertFrameColor();
  HolidayFontColor = S->HolidayFontColor();
  HolidaySelectedFontColor = S->HolidaySelectedFontColor();
  HolidayOutsidePeriodFontColor = S->HolidayOutsidePeriodFontColor();
}

TDateTimePickCalendarPaintBufferEh::TDateTimePickCalendarPaintBufferEh() : FCalendarWeekNoFont(new TFont) {}
TDateTimePickCalendarPaintBufferEh::~TDateTimePickCalendarPaintBufferEh() = default;

// ==== view base =================================================================================================

TCustomCalendarViewEh::TCustomCalendarViewEh(TComponent* AOwner)
    : TCustomGridEh(AOwner), FPaintBuffer(new TCustomCalendarViewPaintBufferEh) {
  FDate = Now();
  SetBorderStyle(bsNone);
  HorzScrollBar()->SetVisible(false);
  VertScrollBar()->SetVisible(false);
  // Options, fixed cells, scroll bars and grid lines are all switched off here; the views draw
  // their own lines. With a line width of 0 the column widths from SplitEvenly add up to the
  // client width exactly.
  SetOptions(TGridOptionsEh());
  SetFixedColCount(0);
  SetFixedRowCount(0);
  SetTabStop(false);
  SetParentFont(true);
  SetGridLineWidth(0);
  SetDoubleBuffered(true);
}

TCustomCalendarViewEh::~TCustomCalendarViewEh() = default;

// Null when the view is owned by something other than a picker. Several methods then fall back to
// working on the view alone, for example UpdatePaintBuffer reads the style directly.
TDateTimeCalendarPickerEh* TCustomCalendarViewEh::Picker() const {
  return dynamic_cast<TDateTimeCalendarPickerEh*>(Owner());
}

// Stores the date and lets the view react through DateTimeChanged. It does not report to the
// picker, so the picker can call it from SetDateTime without a loop. A change made by the user has
// to go through the picker instead.
void TCustomCalendarViewEh::SetDate(TDateTime Value) {
  FDate = Value;
  DateTimeChanged();
}

// Called after a view change, when the cursor may already rest over the new view without having
// moved. The position (-1, -1) stands for no mouse over the view, and IsHotCell tests for it.
void TCustomCalendarViewEh::UpdateMousePos() {
  if (!HandleAllocated()) return;
  FMousePos = MouseInClient() ? ScreenToClient(GetCursorPosEh()) : TPoint(-1, -1);
}

// Goes to the neighbour of this view in the picker's list: forward is finer, back is coarser.
// False means there is no such neighbour or the view is not in the list. Callers use that on the
// last view: with date units alone, Enter on the days view finds nothing further and so selects
// the date.
bool TCustomCalendarViewEh::ShowNextView(bool Forward, bool Animated) {
  TDateTimeCalendarPickerEh* P = Picker();
  if (!P) return false;
  const auto& L = P->CalendarViewList();
  auto It = std::find(L.begin(), L.end(), this);
  if (It == L.end()) return false;
  const auto Index = It - L.begin();
  // The index is a signed type, so stepping back from the first view gives -1 and is caught by the
  // range test below.
  const auto Next = Forward ? Index + 1 : Index - 1;
  if (Next < 0 || Next >= std::ptrdiff_t(L.size())) return false;
  P->ChangeView(L[size_t(Next)], Forward, Animated);
  return true;
}

// Shares Total among Count columns or rows starting at From, giving the leftover pixels one by one
// to the first ones. 100 pixels over 8 columns give 12 each with 4 left, so four columns get 13
// and four get 12, and no gap remains at the edge. A negative Total counts as 0.
void TCustomCalendarViewEh::SplitEvenly(bool Horz, Integer Total, Integer From, Integer Count) {
  if (Count <= 0) return;
  const Integer Each = std::max(Total, 0) / Count;
  Integer Rest = std::max(Total, 0) % Count;
  for (Integer I = 0; I < Count; ++I) {
    const Integer V = Each + (Rest > 0 ? 1 : 0);
    if (Rest > 0) --Rest;
    if (Horz)
      SetColWidths(From + I, V);
    else
      SetRowHeights(From + I, V);
  }
}

void TCustomCalendarViewEh::LayoutCells() {
  SplitEvenly(true, ClientWidth(), 0, ColCount());
  SplitEvenly(false, ClientHeight(), 0, RowCount());
}

void TCustomCalendarViewEh::Resize() {
  TCustomGridEh::Resize();
  LayoutCells();
}

// Refreshes the picker's buffer first and then copies the colours out of it, so a view and the
// buttons around it draw with the same set.
void TCustomCalendarViewEh::UpdatePaintBuffer() {
  if (TDateTimeCalendarPickerEh* P = Picker()) {
    P->UpdatePaintBuffer();
    // Both sides are cast to the common colour base, so just the colours are assigned; the
    // picker's buffer also holds the week number font, which stays where it is.
    static_cast<TCalendarColorsEh&>(*FPaintBuffer) = static_cast<TCalendarColorsEh&>(*P->PaintBuffer());
  } else {
    FPaintBuffer->FillFrom(DateTimeCalendarPickerDrawStyleEh());
  }
}

void TCustomCalendarViewEh::Paint() {
  // The colours must be refreshed before the inherited Paint, because that is what draws the cells
  // and they read FPaintBuffer.
  UpdatePaintBuffer();
  Canvas()->Font()->Assign(Font());
  TCustomGridEh::Paint();
}

// Selection wins over the hot state, so the selected cell keeps its colours while the mouse is
// over it.
void TCustomCalendarViewEh::PrepareCellColors(bool Hot, bool Selected, TColor& BrushColor, TColor& FontColor) {
  if (Selected) {
    BrushColor = FPaintBuffer->SelectedCellBrushColor;
    FontColor = FPaintBuffer->SelectedCellFontColor;
  } else if (Hot) {
    BrushColor = FPaintBuffer->HotTrackCellBrushColor;
    FontColor = FPaintBuffer->HotTrackCellFontColor;
  } else {
    BrushColor = FPaintBuffer->NormalCellBrushColor;
    FontColor = FPaintBuffer->NormalCellFontColor;
  }
}

void TCustomCalendarViewEh::DateTimeSelected() {
  if (TDateTimeCalendarPickerEh* P = Picker()) P->DateTimeSelected();
}

// Mouse highlighting is off while the keyboard is in use, so that a resting cursor does not mark a
// second cell. SetInputMethod repaints the view when that mode changes.
bool TCustomCalendarViewEh::IsHotCell(Integer ACol, Integer ARow) {
  TDateTimeCalendarPickerEh* P = Picker();
  if (P && P->InputMethod() != iimMouseEh) return false;
  if (FMousePos.X < 0) return false;
  const TGridCoord C = MouseCoord(FMousePos.X, FMousePos.Y);
  return C.X == ACol && C.Y == ARow;
}

void TCustomCalendarViewEh::DrawValueCell(const TRect& ARect, const String& Text, bool Selected, bool OutsidePeriod,
                                          bool Today) {
  TColor Brush, FontColor;
  const bool Hot = false;
  PrepareCellColors(Hot, Selected, Brush, FontColor);
  // The selected cell keeps its own font colour even outside the period, since the faded colour is
  // mixed for the plain window background.
  if (OutsidePeriod && !Selected) FontColor = FPaintBuffer->OutsidePeriodCellFontColor;
  TCanvas* C = Canvas();
  C->Brush()->SetColor(Brush);
  TCalendarViewDrawStateEh State;
  if (Selected) State << cvdsSelectedEh;
  if (Today) State << cvdsNowEh;
  DateTimeCalendarPickerDrawStyleEh()->DrawCalendarViewCellBackgraund(this, C, ARect, State);
  C->Font()->SetColor(FontColor);
  // With a clear brush the text leaves the background, tint and frame just drawn visible. The
  // solid style is set again afterwards because later cells fill with the same canvas.
  C->Brush()->SetStyle(bsClear);
  TRect R = ARect;
  String S = Text;
  // Word breaking rather than a single line is needed for the decades, whose text holds a line
  // break.
  C->TextRect(R, S, TTextFormat{tfCenter, tfVerticalCenter, tfWordBreak});
  C->Brush()->SetStyle(bsSolid);
}

void TCustomCalendarViewEh::DrawCell(Integer, Integer, const TRect& ARect, TGridDrawState) {
  Canvas()->Brush()->SetColor(FPaintBuffer->NormalCellBrushColor);
  Canvas()->FillRect(ARect);
}

// Handles the keys shared by the views. Enter goes to the finer view or, where there is none,
// selects the date; Ctrl+Enter goes to the coarser one. The arrow steps are left to StepHorz and
// StepVert of each view.
void TCustomCalendarViewEh::ViewKeyDown(Word& Key, TShiftState Shift) {
  TDateTimeCalendarPickerEh* P = Picker();
  switch (Key) {
    case VK_RETURN:
      if (Shift.Contains(ssCtrl))
        ShowNextView(false, true);
      else if (!ShowNextView(true, true))
        DateTimeSelected();
      break;
    case VK_PRIOR:
      if (P) P->PriorPeriod(true);
      break;
    case VK_NEXT:
      if (P) P->NextPeriod(true);
      break;
    case VK_LEFT: StepHorz(false); break;
    case VK_RIGHT: StepHorz(true); break;
    case VK_UP: StepVert(false); break;
    case VK_DOWN: StepVert(true); break;
    default: return;
  }
  // A zero key tells the callers that it was handled. Unknown keys leave through the default
  // branch and keep their value.
  Key = 0;
}

// The date changes on the press already; moving on to the next view waits for the release in
// CellUp.
void TCustomCalendarViewEh::CellDown(TMouseButton Button, const TGridCoord& Cell) {
  FDownCell = Cell;
  if (Button != mbLeft) return;
  TDateTime D = FDate;
  if (TryDateFromCell(Cell, D))
    if (TDateTimeCalendarPickerEh* P = Picker()) P->SetDateTime(D);
}

void TCustomCalendarViewEh::CellUp(TMouseButton Button, const TGridCoord& Cell) {
  if (!FSelectNextViewOnClick) return;
  if (Button == mbLeft) {
    TDateTime D;
    // D is not used any further, since CellDown has set the date. The call just tests that the
    // button was released over a cell that stands for a date.
    if (!TryDateFromCell(Cell, D)) return;
    if (!ShowNextView(true, true)) DateTimeSelected();
  } else if (Button == mbRight) {
    ShowNextView(false, true);
  }
}

void TCustomCalendarViewEh::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  // Calls the TCustomControlEh handler and so passes over the mouse handling of the grid class;
  // the views work out cells and selection themselves. MouseMove and MouseUp do the same.
  TCustomControlEh::MouseDown(Button, Shift, X, Y);
  FMousePos = TPoint(X, Y);
  if (TDateTimeCalendarPickerEh* P = Picker()) P->SetInputMethod(iimMouseEh);
  CellDown(Button, MouseCoord(X, Y));
}

void TCustomCalendarViewEh::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TCustomControlEh::MouseMove(Shift, X, Y);
  // Windows also sends mouse moves when the cursor has not moved, for instance after a window
  // appears beneath it. Without this test such a message would switch the input method back to the
  // mouse in the middle of keyboard use.
  if (FMousePos == TPoint(X, Y)) return;
  const TGridCoord Old = FMousePos.X >= 0 ? MouseCoord(FMousePos.X, FMousePos.Y) : TGridCoord{-1, -1};
  FMousePos = TPoint(X, Y);
  if (TDateTimeCalendarPickerEh* P = Picker()) P->SetInputMethod(iimMouseEh);
  // Just a change of cell alters the highlighting, so moves within one cell cause no repaint.
  if (!(Old == MouseCoord(X, Y))) Invalidate();
}

void TCustomCalendarViewEh::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomControlEh::MouseUp(Button, Shift, X, Y);
  const TGridCoord C = MouseCoord(X, Y);
  if (C.X < 0 || C.Y < 0) return;
  CellUp(Button, C);
}

bool TCustomCalendarViewEh::DoMouseWheel(TShiftState, Integer, const TPoint&) {
  // The picker handles the wheel.
  return false;
}

void TCustomCalendarViewEh::WndProc(TMessage& Message) {
  if (Message.Msg == CM_MOUSELEAVE) {
    FMousePos = TPoint(-1, -1);
    Invalidate();
  }
  // A double click arrives as a second press, so quick clicks count one by one, for example on the
  // arrows of the time page. The message is changed before the inherited handler sees it.
  if (Message.Msg == WM_LBUTTONDBLCLK) Message.Msg = WM_LBUTTONDOWN;
  TCustomGridEh::WndProc(Message);
}

// ==== decades, years, months ====================================================================================

TDecadesCalendarViewEh::TDecadesCalendarViewEh(TComponent* AOwner) : TCustomCalendarViewEh(AOwner) {
  SetColCount(4);
  SetRowCount(3);
}

// The twelve cells cover the century with one decade before it and one after. For 2024 the first
// cell is 2000 + 0 + 0 - 10 = 1990 and the last 2000 + 80 + 30 - 10 = 2100; CellOutsidePeriod
// makes these two appear faded.
Integer TDecadesCalendarViewEh::CellDecade(Integer ACol, Integer ARow) {
  return (YearOfDate(FDate) / 100) * 100 + ARow * 40 + ACol * 10 - 10;
}

String TDecadesCalendarViewEh::CellText(Integer ACol, Integer ARow) {
  const Integer S = CellDecade(ACol, ARow);
  return QString::number(S) + u'-' + u'\n' + QString::number(S + 9) + QStringLiteral("  ");
}

bool TDecadesCalendarViewEh::CellOutsidePeriod(Integer ACol, Integer ARow) {
  return CellDecade(ACol, ARow) / 100 != YearOfDate(FDate) / 100;
}

TGridCoord TDecadesCalendarViewEh::SelectedCell() {
  const Integer Y = YearOfDate(FDate);
  for (Integer R = 0; R < 3; ++R)
    for (Integer C = 0; C < 4; ++C)
      if (Y >= CellDecade(C, R) && Y <= CellDecade(C, R) + 9) return TGridCoord{C, R};
  return TGridCoord{-1, -1};
}

void TDecadesCalendarViewEh::DrawCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState) {
  const TGridCoord S = SelectedCell();
  TColor B, F;
  PrepareCellColors(IsHotCell(ACol, ARow), S.X == ACol && S.Y == ARow, B, F);
  const Integer Y = YearOfDate(Now());
  const bool Today = Y >= CellDecade(ACol, ARow) && Y <= CellDecade(ACol, ARow) + 9;
  DrawValueCell(ARect, CellText(ACol, ARow), S.X == ACol && S.Y == ARow, CellOutsidePeriod(ACol, ARow), Today);
  (void)B;
  (void)F;
}

// Tells whether D falls into the same century as the shown date. SetDateTimeAnimated slides a new
// page in when it does not; the other views answer the same question for their own period.
bool TDecadesCalendarViewEh::DateInViewRange(TDateTime D) { return YearOfDate(D) / 100 == YearOfDate(FDate) / 100; }

String TDecadesCalendarViewEh::GetDateInfoText() {
  const Integer C = (YearOfDate(FDate) / 100) * 100;
  return QString::number(C) + u'-' + QString::number(C + 99);
}

TDateTime TDecadesCalendarViewEh::GetNextPeriodDate(bool F, TDateTime D) { return AddYearsClamped(D, F ? 100 : -100); }
void TDecadesCalendarViewEh::StepHorz(bool F) { Picker()->SetDateTimeAnimated(AddYearsClamped(FDate, F ? 10 : -10)); }
void TDecadesCalendarViewEh::StepVert(bool F) { Picker()->SetDateTimeAnimated(AddYearsClamped(FDate, F ? 40 : -40)); }

bool TDecadesCalendarViewEh::TryDateFromCell(const TGridCoord& Cell, TDateTime& ADateTime) {
  if (Cell.X < 0 || Cell.Y < 0 || Cell.X >= 4 || Cell.Y >= 3) return false;
  // The last digit of the year is kept: from 2024 a click on 1990 leads to 1994. If the date does
  // not exist in that year, as with 29 February, the result is false and the click changes
  // nothing; the arrow keys go through AddYearsClamped and move to the 28th instead.
  return TryRecodeYear(FDate, CellDecade(Cell.X, Cell.Y) + YearOfDate(FDate) % 10, ADateTime);
}

TYearsCalendarViewEh::TYearsCalendarViewEh(TComponent* AOwner) : TCustomCalendarViewEh(AOwner) {
  SetColCount(4);
  SetRowCount(3);
}

Integer TYearsCalendarViewEh::CellYear(Integer ACol, Integer ARow) {
  // Ten years with one before and one after: for 2024 the cells run from 2020 - 1 = 2019 to 2020 +
  // 8 + 3 - 1 = 2030.
  return (YearOfDate(FDate) / 10) * 10 + ARow * 4 + ACol - 1;
}
String TYearsCalendarViewEh::CellText(Integer ACol, Integer ARow) { return QString::number(CellYear(ACol, ARow)); }
bool TYearsCalendarViewEh::CellOutsidePeriod(Integer ACol, Integer ARow) {
  return CellYear(ACol, ARow) / 10 != YearOfDate(FDate) / 10;
}
TGridCoord TYearsCalendarViewEh::SelectedCell() {
  // The inverse of CellYear. The added 1 skips the cell of the previous decade: 2024 gives 4 + 1 =
  // 5, which is column 1, row 1, and CellYear(1, 1) is 2020 + 4 + 1 - 1 = 2024.
  const Integer I = YearOfDate(FDate) % 10 + 1;
  return TGridCoord{I % 4, I / 4};
}

void TYearsCalendarViewEh::DrawCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState) {
  const TGridCoord S = SelectedCell();
  DrawValueCell(ARect, CellText(ACol, ARow), S.X == ACol && S.Y == ARow, CellOutsidePeriod(ACol, ARow),
                CellYear(ACol, ARow) == YearOfDate(Now()));
}

bool TYearsCalendarViewEh::DateInViewRange(TDateTime D) { return YearOfDate(D) / 10 == YearOfDate(FDate) / 10; }
String TYearsCalendarViewEh::GetDateInfoText() {
  const Integer S = (YearOfDate(FDate) / 10) * 10;
  return QString::number(S) + u'-' + QString::number(S + 9);
}
TDateTime TYearsCalendarViewEh::GetNextPeriodDate(bool F, TDateTime D) { return AddYearsClamped(D, F ? 10 : -10); }
void TYearsCalendarViewEh::StepHorz(bool F) { Picker()->SetDateTimeAnimated(AddYearsClamped(FDate, F ? 1 : -1)); }
void TYearsCalendarViewEh::StepVert(bool F) { Picker()->SetDateTimeAnimated(AddYearsClamped(FDate, F ? 4 : -4)); }
bool TYearsCalendarViewEh::TryDateFromCell(const TGridCoord& Cell, TDateTime& ADateTime) {
  if (Cell.X < 0 || Cell.Y < 0 || Cell.X >= 4 || Cell.Y >= 3) return false;
  return TryRecodeYear(FDate, CellYear(Cell.X, Cell.Y), ADateTime);
}

TMonthsCalendarViewEh::TMonthsCalendarViewEh(TComponent* AOwner) : TCustomCalendarViewEh(AOwner) {
  SetColCount(4);
  SetRowCount(3);
}
String TMonthsCalendarViewEh::CellText(Integer ACol, Integer ARow) {
  return FormatSettings.ShortMonthNames[ARow * 4 + ACol];
}
TGridCoord TMonthsCalendarViewEh::SelectedCell() {
  const Integer M = MonthOfDate(FDate) - 1;
  return TGridCoord{M % 4, M / 4};
}
void TMonthsCalendarViewEh::DrawCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState) {
  const TGridCoord S = SelectedCell();
  const TDateTime N = Now();
  DrawValueCell(ARect, CellText(ACol, ARow), S.X == ACol && S.Y == ARow, false,
                YearOfDate(N) == YearOfDate(FDate) && MonthOfDate(N) == ARow * 4 + ACol + 1);
}
bool TMonthsCalendarViewEh::DateInViewRange(TDateTime D) { return YearOfDate(D) == YearOfDate(FDate); }
String TMonthsCalendarViewEh::GetDateInfoText() { return QString::number(YearOfDate(FDate)); }
TDateTime TMonthsCalendarViewEh::GetNextPeriodDate(bool F, TDateTime D) { return AddMonthsKeepTime(D, F ? 12 : -12); }
void TMonthsCalendarViewEh::StepHorz(bool F) { Picker()->SetDateTimeAnimated(AddMonthsKeepTime(FDate, F ? 1 : -1)); }
void TMonthsCalendarViewEh::StepVert(bool F) { Picker()->SetDateTimeAnimated(AddMonthsKeepTime(FDate, F ? 4 : -4)); }
bool TMonthsCalendarViewEh::TryDateFromCell(const TGridCoord& Cell, TDateTime& ADateTime) {
  if (Cell.X < 0 || Cell.Y < 0 || Cell.X >= 4 || Cell.Y >= 3) return false;
  // Moves by the difference of the month numbers, so the year stays the same: from March the first
  // cell gives 0 + 0 + 1 - 3 = -2, that is January. Going through AddMonthsKeepTime also cuts the
  // day, so 31 March becomes 28 or 29 February.
  ADateTime = AddMonthsKeepTime(FDate, Cell.Y * 4 + Cell.X + 1 - MonthOfDate(FDate));
  return true;
}

// ==== days ======================================================================================================

TDaysCalendarViewEh::TDaysCalendarViewEh(TComponent* AOwner) : TCustomCalendarViewEh(AOwner) {
  // One column of week numbers and seven days, one title row and six weeks. Row 0 and column 0
  // therefore hold no dates.
  SetColCount(8);
  SetRowCount(7);
  SetFixedColCount(1);
  SetFixedRowCount(1);
  // One entry for each day cell, 6 * 7. The list must have its size before RecalcStartDate, which
  // writes to it by index.
  FDatesInfoList.resize(42);
  FFirstWeekDayNum = GetLocaleFirstDayOfWeekEh();
  RecalcStartDate();
}

// Finds the date of the first day cell and fills the day information of the 42 cells from there.
// It must run whenever the date or the first weekday changes, because drawing and hit testing both
// count from FStartDate.
void TDaysCalendarViewEh::RecalcStartDate() {
  Word Y, M, D;
  DecodeDate(FDate, Y, M, D);
  TDateTime First;
  TryEncodeDate(Y, M, 1, First);
  double Start = double(StartOfTheWeek(First));
  // StartOfTheWeek gives a Monday, which is day number 0 here. For a week that starts on Sunday
  // the number is 6, so the start moves by 6 - 7 = -1 day to the Sunday before that Monday.
  if (FFirstWeekDayNum != 0) {
    Start = Start + FFirstWeekDayNum - 7;
  }
  FStartDate = TDateTime(Start);
  TDateTimeCalendarPickerEh* P = Picker();
  for (Integer I = 0; I < 42; ++I) {
    TDaysCalendarViewDayInfoItem& Item = FDatesInfoList[size_t(I)];
    // With a picker the items are created and filled by its methods, so it decides what counts as
    // a holiday. The date is set after the creation, which replaces the whole item.
    if (P) Item = P->CreateDayInfoItem();
    Item.Date = TDateTime(Start + I);
    if (P)
      P->FillDayInfo(Item, Item.Date);
    else
      Item.IsHoliday = !WorkingTimeCalendarEh()->IsWorkday(Item.Date);
  }
}

// Compares with the locale first, so repeated notifications that change nothing cost no rebuild
// and no repaint.
void TDaysCalendarViewEh::UpdateFirstWeekDay() {
  const Integer F = GetLocaleFirstDayOfWeekEh();
  if (F == FFirstWeekDayNum) return;
  FFirstWeekDayNum = F;
  RecalcStartDate();
  Invalidate();
}

void TDaysCalendarViewEh::WndProc(TMessage& Message) {
  if (Message.Msg == WM_WININICHANGE || Message.Msg == CM_STYLECHANGED) UpdateFirstWeekDay();
  TCustomCalendarViewEh::WndProc(Message);
}

// The date may have moved to another month, so the cells are computed again before the repaint.
void TDaysCalendarViewEh::DateTimeChanged() {
  RecalcStartDate();
  Invalidate();
}

TDateTime TDaysCalendarViewEh::CellDate(Integer ACol, Integer ARow) {
  // The 8 makes up for the title row and the week number column: cell (1, 1) is 7 + 1 - 8 = 0 days
  // after the start. The time of day comes from FDate, so picking another day keeps the time.
  return AtTimeOf(double(FStartDate) + ARow * 7 + ACol - 8, FDate);
}

// The week number belongs to the first date of the row. 0 stands for a row that starts outside the
// supported dates, and CellText leaves such a cell blank.
Integer TDaysCalendarViewEh::RowWeekNo(Integer ARow) {
  const double D = double(FStartDate) + (ARow - 1) * 7;
  if (D > MaxPickDate || D < MinPickDate) return 0;
  return WeekOfTheYear(TDateTime(D));
}

String TDaysCalendarViewEh::CellText(Integer ACol, Integer ARow) {
  if (ARow == 0 && ACol == 0) return String();
  // The list of names starts with Sunday while FFirstWeekDayNum counts from Monday. With 0 for
  // Monday, column 1 takes name 1, Monday; with 6 for Sunday it takes (6 + 1) % 7 = 0, Sunday.
  if (ARow == 0) return FormatSettings.ShortDayNames[(FFirstWeekDayNum + ACol) % 7];
  if (ACol == 0) {
    const Integer W = RowWeekNo(ARow);
    return W > 0 ? QString::number(W) : String();
  }
  const double D = DayPart(CellDate(ACol, ARow));
  // Near the ends of the calendar some cells lie beyond the first or last supported date; they
  // stay empty, and TryDateFromCell refuses them too.
  if (D < MinPickDate || D > MaxPickDate) return String();
  return FormatDateTime(QStringLiteral("D"), TDateTime(D));
}

TGridCoord TDaysCalendarViewEh::SelectedCell() {
  // Counts whole days from the first cell, leaving out the time of day. Day 10 after the start is
  // column 10 % 7 + 1 = 4, row 10 / 7 + 1 = 2.
  const Integer I = Integer(DayPart(FDate) - double(FStartDate));
  if (I < 0 || I >= 42) return TGridCoord{-1, -1};
  return TGridCoord{I % 7 + 1, I / 7 + 1};
}

// The week number column gets the width of three digits, limited by the client width, and the
// seven day columns share the rest.
void TDaysCalendarViewEh::LayoutCells() {
  const Integer W0 = std::min(Canvas()->TextWidth(QStringLiteral("000")), ClientWidth());
  SetColWidths(0, W0);
  SplitEvenly(true, ClientWidth() - W0, 1, 7);
  SplitEvenly(false, ClientHeight(), 0, 7);
}

// Measures the size at which the whole month fits: seven text lines high and eight times the
// widest column text wide. The picker builds its own recommended size on this, whichever view is
// current.
void TDaysCalendarViewEh::GetRecommendedSize(Integer& AWidth, Integer& AHeight) {
  TCanvas* C = Canvas();
  C->Font()->Assign(Font());
  AHeight = C->TextHeight(QStringLiteral("Wg")) * 7;
  Integer W = C->TextWidth(QStringLiteral("0000"));
  for (const String& N : FormatSettings.ShortDayNames) W = std::max(W, C->TextWidth(N + QStringLiteral("  ")));
  AWidth = 8 * W;
}

void TDaysCalendarViewEh::DrawCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState) {
  if (ARow == 0)
    DrawWeekDayTitleCell(ACol, ARow, ARect);
  else if (ACol == 0)
    DrawWeekNoCell(ACol, ARow, ARect);
  else
    DrawDayCell(ACol, ARow, ARect);
}

void TDaysCalendarViewEh::DrawWeekDayTitleCell(Integer ACol, Integer ARow, const TRect& ARect) {
  TCanvas* C = Canvas();
  C->Brush()->SetColor(FPaintBuffer->NormalCellBrushColor);
  C->FillRect(ARect);
  if (ACol == 0) return;
  const Integer DayNum = (FFirstWeekDayNum + ACol - 1) % 7;  // 0 = Monday
  TColor FontColor = FPaintBuffer->NormalCellFontColor;
  // The weekday number is cast to TWeekDayEh for the lookup, so it has to count from Monday,
  // unlike the index into the names further down.
  if (GridLibManager()->DateTimeCalendarPickerHighlightHolidays() &&
      !GridLibManager()->WeekWorkingDays().Contains(TWeekDayEh(DayNum)))
    FontColor = FPaintBuffer->HolidayFontColor;
  C->Font()->SetColor(FontColor);
  C->Brush()->SetStyle(bsClear);
  TRect R = ARect;
  // The names start with Sunday, hence the shift by one: Monday, number 0, takes name 1, and
  // Sunday, number 6, takes name 0.
  String S = FormatSettings.ShortDayNames[(DayNum + 1) % 7];
  C->TextRect(R, S, TTextFormat{tfCenter, tfVerticalCenter, tfSingleLine});
  C->Brush()->SetStyle(bsSolid);
  // The line under the names, shorter at both ends of the week.
  Integer L = ARect.Left, Rt = ARect.Right;
  // 15 percent of the column: a 40 pixel column leaves out 6 pixels at the outer end in the first
  // and last day column.
  const Integer Cut = Integer(ARect.Width() * 0.15);
  if (ACol == 1) L += Cut;
  if (ACol == 7) Rt -= Cut;
  C->Pen()->SetColor(FPaintBuffer->InsideHorzFrameColor);
  C->MoveTo(L, ARect.Bottom - 1);
  C->LineTo(Rt, ARect.Bottom - 1);
  (void)ARow;
}

void TDaysCalendarViewEh::DrawWeekNoCell(Integer, Integer ARow, const TRect& ARect) {
  TCanvas* C = Canvas();
  TDateTimeCalendarPickerEh* P = Picker();
  C->Brush()->SetColor(FPaintBuffer->NormalCellBrushColor);
  C->FillRect(ARect);
  if (P) C->Font()->Assign(P->PaintBuffer()->CalendarWeekNoFont());
  C->Font()->SetColor(FPaintBuffer->NormalCellFontColor);
  C->Brush()->SetStyle(bsClear);
  TRect R = ARect;
  String S = CellText(0, ARow);
  C->TextRect(R, S, TTextFormat{tfCenter, tfVerticalCenter, tfSingleLine});
  C->Brush()->SetStyle(bsSolid);
  // The canvas font was set once in Paint for the whole view, so the normal font must come back
  // here or the cells drawn next would use the small one.
  C->Font()->Assign(Font());
  Integer T = ARect.Top, B = ARect.Bottom;
  // A quarter of the row height is left out at the top of the first week and at the bottom of the
  // last, so the line ends short of the grid at both ends.
  const Integer Cut = Integer(ARect.Height() * 0.25);
  if (ARow == 1) T += Cut;
  if (ARow == 6) B -= Cut;
  C->Pen()->SetColor(FPaintBuffer->InsideVertFrameColor);
  C->MoveTo(ARect.Right - 1, T);
  C->LineTo(ARect.Right - 1, B);
}

// Draws one day. The holiday colour has precedence over the faded colour, and both a holiday and a
// day outside the month have their own variants, so the two facts are worked out before the font
// colour is chosen.
void TDaysCalendarViewEh::DrawDayCell(Integer ACol, Integer ARow, const TRect& ARect) {
  TCanvas* C = Canvas();
  const double D = DayPart(CellDate(ACol, ARow));
  // Same order as in RecalcStartDate, row by row from cell (1, 1): column 3 of row 2 is 7 + 3 - 1
  // = 9.
  const Integer Index = (ARow - 1) * 7 + ACol - 1;
  const bool Selected = D == DayPart(FDate);
  const bool Hot = IsHotCell(ACol, ARow);
  const bool Outside = MonthOfDate(TDateTime(D)) != MonthOfDate(FDate) || YearOfDate(TDateTime(D)) != YearOfDate(FDate);
  TColor Brush, FontColor;
  PrepareCellColors(Hot, Selected, Brush, FontColor);
  const bool Holiday =
      GridLibManager()->DateTimeCalendarPickerHighlightHolidays() && FDatesInfoList[size_t(Index)].IsHoliday;
  if (Holiday)
    FontColor = Selected ? FPaintBuffer->HolidaySelectedFontColor
                         : (Outside ? FPaintBuffer->HolidayOutsidePeriodFontColor : FPaintBuffer->HolidayFontColor);
  else if (Outside && !Selected)
    FontColor = FPaintBuffer->OutsidePeriodCellFontColor;
  TCalendarViewDrawStateEh State;
  if (Selected) State << cvdsSelectedEh;
  if (Hot) State << cvdsHotTrackEh;
  if (D == DayPart(Now())) State << cvdsNowEh;
  if (Holiday) State << cvdsHolidayEh;
  C->Brush()->SetColor(Brush);
  DateTimeCalendarPickerDrawStyleEh()->DrawCalendarViewCellBackgraund(this, C, ARect, State);
  C->Font()->SetColor(FontColor);
  C->Brush()->SetStyle(bsClear);
  TRect R = ARect;
  String S = CellText(ACol, ARow);
  C->TextRect(R, S, TTextFormat{tfCenter, tfVerticalCenter, tfSingleLine});
  C->Brush()->SetStyle(bsSolid);
}

// Year and month are both compared, since the same month of another year is a different page.
bool TDaysCalendarViewEh::DateInViewRange(TDateTime D) {
  return YearOfDate(D) == YearOfDate(FDate) && MonthOfDate(D) == MonthOfDate(FDate);
}
String TDaysCalendarViewEh::GetDateInfoText() { return FormatDateTime(QStringLiteral("MMMM YYYY"), FDate); }
TDateTime TDaysCalendarViewEh::GetNextPeriodDate(bool F, TDateTime D) { return AddMonthsKeepTime(D, F ? 1 : -1); }

void TDaysCalendarViewEh::StepHorz(bool F) {
  const double N = double(FDate) + (F ? 1 : -1);
  // The upper limit is one day past the last date and not included, so a time of day on the last
  // date is still accepted. A step beyond the limits is dropped.
  if (N >= MinPickDate && N < MaxPickDate + 1) Picker()->SetDateTimeAnimated(TDateTime(N));
}
void TDaysCalendarViewEh::StepVert(bool F) {
  const double N = double(FDate) + (F ? 7 : -7);
  if (N >= MinPickDate && N < MaxPickDate + 1) Picker()->SetDateTimeAnimated(TDateTime(N));
}

bool TDaysCalendarViewEh::TryDateFromCell(const TGridCoord& Cell, TDateTime& ADateTime) {
  // Clicks on the weekday names and the week numbers end here, as those cells stand for no date.
  if (Cell.X < 1 || Cell.Y < 1 || Cell.X > 7 || Cell.Y > 6) return false;
  const TDateTime D = CellDate(Cell.X, Cell.Y);
  if (DayPart(D) < MinPickDate || DayPart(D) > MaxPickDate) return false;
  ADateTime = D;
  return true;
}

// ==== hours, minutes, seconds ===================================================================================

TTimeUnitCalendarViewEh::TTimeUnitCalendarViewEh(TComponent* AOwner) : TCustomCalendarViewEh(AOwner) {
  FSelectNextViewOnClick = false;
}

// The hour, minute and second views hang off the time page; this is the way back to it, shown as
// zooming out.
void TTimeUnitCalendarViewEh::BackToTimeView() {
  if (TDateTimeCalendarPickerEh* P = Picker()) P->ChangeView(P->TimeView(), false, true);
}

// These views are not in the picker's list, so the inherited search would not find them. Back
// leads to the time page, and forward reports that there is nothing finer.
bool TTimeUnitCalendarViewEh::ShowNextView(bool Forward, bool) {
  if (Forward) return false;
  BackToTimeView();
  return true;
}

// Enter accepts the value and moves on to the next region of the time page, from hours to minutes
// for example. Ctrl+Enter goes back and leaves the region as it was.
void TTimeUnitCalendarViewEh::ViewKeyDown(Word& Key, TShiftState Shift) {
  if (Key == VK_RETURN) {
    // The view is changed first, so the region moves on the page that is then visible.
    BackToTimeView();
    if (!Shift.Contains(ssCtrl))
      if (TDateTimeCalendarPickerEh* P = Picker()) P->TimeView()->SelectNextRegion(true);
    Key = 0;
    return;
  }
  TCustomCalendarViewEh::ViewKeyDown(Key, Shift);
}

void TTimeUnitCalendarViewEh::CellUp(TMouseButton Button, const TGridCoord&) {
  if (Button == mbRight) BackToTimeView();
}

THours24CalendarViewEh::THours24CalendarViewEh(TComponent* AOwner) : TTimeUnitCalendarViewEh(AOwner) {
  SetColCount(8);
  SetRowCount(3);
}
Integer THours24CalendarViewEh::CellHour(Integer ACol, Integer ARow) { return ARow * 8 + ACol; }
String THours24CalendarViewEh::CellText(Integer ACol, Integer ARow) {
  const Integer H = CellHour(ACol, ARow);
  return H < 0 ? String() : FormatFloat(QStringLiteral("0"), H);
}
TGridCoord THours24CalendarViewEh::SelectedCell() {
  const Integer H = HourOfDate(FDate);
  return TGridCoord{H % 8, H / 8};
}
void THours24CalendarViewEh::DrawCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState) {
  const TGridCoord S = SelectedCell();
  DrawValueCell(ARect, CellText(ACol, ARow), S.X == ACol && S.Y == ARow, false);
}
bool THours24CalendarViewEh::DateInViewRange(TDateTime D) { return DayPart(D) == DayPart(FDate); }
String THours24CalendarViewEh::GetDateInfoText() { return DateToStr(FDate); }
TDateTime THours24CalendarViewEh::GetNextPeriodDate(bool F, TDateTime D) { return TDateTime(double(D) + (F ? 1 : -1)); }
// IncHour carries over midnight, so stepping on from 23 moves to the next day. The arrows of the
// time page, which use IncrementHour, stay within the day.
void THours24CalendarViewEh::StepHorz(bool F) { Picker()->SetDateTimeAnimated(IncHour(FDate, F ? 1 : -1)); }
void THours24CalendarViewEh::StepVert(bool F) { Picker()->SetDateTimeAnimated(IncHour(FDate, F ? 8 : -8)); }
bool THours24CalendarViewEh::TryDateFromCell(const TGridCoord& Cell, TDateTime& ADateTime) {
  if (Cell.X < 0 || Cell.Y < 0 || Cell.X >= ColCount() || Cell.Y >= RowCount()) return false;
  const Integer H = CellHour(Cell.X, Cell.Y);
  // The header rows of the 12-hour view come back from CellHour as -1 and are refused here, so
  // this method serves both hour views.
  if (H < 0 || H > 23) return false;
  ADateTime = RecodeHour(FDate, Word(H));
  return true;
}
// The hour was set on the press; this decides where to go next. If minutes but no seconds are
// wanted, the minutes view follows directly, otherwise the time page returns.
void THours24CalendarViewEh::CellUp(TMouseButton Button, const TGridCoord& Cell) {
  TDateTimeCalendarPickerEh* P = Picker();
  if (!P || Button != mbLeft) {
    TTimeUnitCalendarViewEh::CellUp(Button, Cell);
    return;
  }
  // The 12-hour view calls this method for the handling of the other buttons and does its own
  // navigation after a left click, so a left click must not change the view here.
  if (dynamic_cast<THours12CalendarViewEh*>(this)) return;
  const auto U = P->TimeUnits();
  if (U.Contains(cdtuMinuteEh) && !U.Contains(cdtuSecondEh))
    P->ChangeView(P->MinutesView(), true, true);
  else
    BackToTimeView();
}

THours12CalendarViewEh::THours12CalendarViewEh(TComponent* AOwner) : THours24CalendarViewEh(AOwner) {
  SetColCount(6);
  SetRowCount(6);
}
// Rows 0 and 3 are the AM and PM headers and give -1. Rows 1 and 2 hold the hours 0 to 11, rows 4
// and 5 the hours 12 to 23: column 2 of row 4 is (4 - 2) * 6 + 2 = 14.
Integer THours12CalendarViewEh::CellHour(Integer ACol, Integer ARow) {
  if (ARow == 1 || ARow == 2) return (ARow - 1) * 6 + ACol;
  if (ARow == 4 || ARow == 5) return (ARow - 2) * 6 + ACol;
  return -1;
}
String THours12CalendarViewEh::CellText(Integer ACol, Integer ARow) {
  if (ARow == 0) return FormatSettings.TimeAMString.isEmpty() ? QStringLiteral("AM") : FormatSettings.TimeAMString;
  if (ARow == 3) return FormatSettings.TimePMString.isEmpty() ? QStringLiteral("PM") : FormatSettings.TimePMString;
  const Integer H = CellHour(ACol, ARow);
  // On a 12-hour clock 0 and 12 are both written as 12, and 14 as 2.
  return QString::number(H % 12 == 0 ? 12 : H % 12);
}
TGridCoord THours12CalendarViewEh::SelectedCell() {
  const Integer H = HourOfDate(FDate);
  // The inverse of CellHour, skipping the header rows: hour 14 gives (14 - 12) % 6 = 2 and (14 -
  // 12) / 6 + 4 = 4.
  return H < 12 ? TGridCoord{H % 6, H / 6 + 1} : TGridCoord{(H - 12) % 6, (H - 12) / 6 + 4};
}
void THours12CalendarViewEh::Paint() {
  // The flags let each header be drawn once per paint, so they must be cleared before the cells
  // are drawn.
  FRow0Drawn = false;
  FRow3Drawn = false;
  THours24CalendarViewEh::Paint();
}
void THours12CalendarViewEh::DrawCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState State) {
  if (ARow == 0 || ARow == 3) {
    bool& Drawn = ARow == 0 ? FRow0Drawn : FRow3Drawn;
    // The first header cell has already covered the full row; drawing the others would paint over
    // its text.
    if (Drawn) return;
    Drawn = true;
    // The header text spans the whole row.
    TRect R(0, ARect.Top, ClientWidth(), ARect.Bottom);
    DrawValueCell(R, CellText(ACol, ARow), false, true);
    return;
  }
  THours24CalendarViewEh::DrawCell(ACol, ARow, ARect, State);
}
void THours12CalendarViewEh::StepVert(bool F) { Picker()->SetDateTimeAnimated(IncHour(FDate, F ? 6 : -6)); }
void THours12CalendarViewEh::CellUp(TMouseButton Button, const TGridCoord& Cell) {
  THours24CalendarViewEh::CellUp(Button, Cell);
  TDateTimeCalendarPickerEh* P = Picker();
  // A release over a header row or of another button needs no more steps; the inherited call has
  // dealt with the right button.
  if (!P || Button != mbLeft || CellHour(Cell.X, Cell.Y) < 0) return;
  const auto U = P->TimeUnits();
  if (U.Contains(cdtuMinuteEh)) {
    // Goes through the time page first, so that the zoom into the next view starts from that page.
    BackToTimeView();
    P->ChangeView(P->MinutesView(), true, true);
  } else if (U.Contains(cdtuSecondEh)) {
    BackToTimeView();
    P->ChangeView(P->SecondsView(), true, true);
  } else {
    BackToTimeView();
  }
}

TMinutesCalendarViewEh::TMinutesCalendarViewEh(TComponent* AOwner) : TTimeUnitCalendarViewEh(AOwner) {
  SetColCount(4);
  SetRowCount(3);
}
// UnitOf and WithUnit are what the seconds view overrides; cells, steps and selection are written
// in terms of them and shared by both views.
Integer TMinutesCalendarViewEh::UnitOf(TDateTime D) { return MinuteOfDate(D); }
TDateTime TMinutesCalendarViewEh::WithUnit(TDateTime D, Integer V) { return RecodeMinute(D, Word(V)); }
String TMinutesCalendarViewEh::CellText(Integer ACol, Integer ARow) { return TwoDigits((ARow * 4 + ACol) * 5); }
TGridCoord TMinutesCalendarViewEh::SelectedCell() {
  const Integer V = UnitOf(FDate);
  // There are cells for multiples of five alone. A value such as 37 has none and is reported as
  // (-1, -1), for which the zoom in ChangeView uses the whole view. 35 gives 7, which is column 3,
  // row 1.
  if (V % 5 != 0) return TGridCoord{-1, -1};
  return TGridCoord{(V / 5) % 4, (V / 5) / 4};
}
void TMinutesCalendarViewEh::DrawCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState) {
  const TGridCoord S = SelectedCell();
  DrawValueCell(ARect, CellText(ACol, ARow), S.X == ACol && S.Y == ARow, false);
}
// The hour belongs to the period here, since a page of minutes is one hour. The seconds view adds
// the minute to the test.
bool TMinutesCalendarViewEh::DateInViewRange(TDateTime D) {
  return DayPart(D) == DayPart(FDate) && HourOfDate(D) == HourOfDate(FDate);
}
String TMinutesCalendarViewEh::GetDateInfoText() {
  return DateToStr(FDate) + u' ' + FormatDateTime(QStringLiteral("HH"), FDate) + QStringLiteral(":(M)");
}
TDateTime TMinutesCalendarViewEh::GetNextPeriodDate(bool F, TDateTime D) { return IncHour(D, F ? 1 : -1); }
void TMinutesCalendarViewEh::StepBy(Integer Delta) {
  // The step stays within the hour and lands on a five-unit mark.
  Integer V = UnitOf(FDate) + Delta;
  // One correction is enough, because the steps are 5 or 20 and the value starts between 0 and 59.
  if (V < 0) V += 60;
  if (V >= 60) V -= 60;
  // Rounding comes after the step: from 23 a step of 5 gives 28 and lands on 30, and from 58 it
  // gives 63, then 3, and lands on 5. The hour does not change in either case.
  Picker()->SetDateTimeAnimated(WithUnit(FDate, RoundToFiveUnitMarkEh(V)));
}
void TMinutesCalendarViewEh::StepHorz(bool F) { StepBy(F ? 5 : -5); }
void TMinutesCalendarViewEh::StepVert(bool F) { StepBy(F ? 20 : -20); }
bool TMinutesCalendarViewEh::TryDateFromCell(const TGridCoord& Cell, TDateTime& ADateTime) {
  if (Cell.X < 0 || Cell.Y < 0 || Cell.X >= 4 || Cell.Y >= 3) return false;
  ADateTime = WithUnit(FDate, (Cell.Y * 4 + Cell.X) * 5);
  return true;
}
// The value was set on the press, so a release over a valid cell just returns to the time page.
// Other buttons get the inherited handling.
void TMinutesCalendarViewEh::CellUp(TMouseButton Button, const TGridCoord& Cell) {
  if (Button == mbLeft) {
    TDateTime D;
    if (TryDateFromCell(Cell, D)) BackToTimeView();
    return;
  }
  TTimeUnitCalendarViewEh::CellUp(Button, Cell);
}

TSecondsCalendarViewEh::TSecondsCalendarViewEh(TComponent* AOwner) : TMinutesCalendarViewEh(AOwner) {}
Integer TSecondsCalendarViewEh::UnitOf(TDateTime D) { return SecondOfDate(D); }
TDateTime TSecondsCalendarViewEh::WithUnit(TDateTime D, Integer V) { return RecodeSecond(D, Word(V)); }
bool TSecondsCalendarViewEh::DateInViewRange(TDateTime D) {
  return TMinutesCalendarViewEh::DateInViewRange(D) && MinuteOfDate(D) == MinuteOfDate(FDate);
}
String TSecondsCalendarViewEh::GetDateInfoText() {
  return DateToStr(FDate) + u' ' + FormatDateTime(QStringLiteral("HH:NN"), FDate) + QStringLiteral(":(S)");
}
TDateTime TSecondsCalendarViewEh::GetNextPeriodDate(bool F, TDateTime D) { return IncMinute(D, F ? 1 : -1); }

// ==== the time page =============================================================================================

TTimeCalendarViewEh::TTimeCalendarViewEh(TComponent* AOwner) : TCustomCalendarViewEh(AOwner) {
  GetLocaleTimeFormatFlagsEh(FHoursFormat, FAmPmPos);
  FSelectNextViewOnClick = false;
  // The timer has no owner, so the destructor must delete it. It starts disabled and runs while an
  // arrow is held down.
  FTimer = new TTimer(nullptr);
  FTimer->SetEnabled(false);
  FTimer->OnTimer = [this](TObject*) { RepeatTimerTick(); };
  // RegionKey indexes this list with the region value, so the order must match the enumerators:
  // hours, minutes, seconds, OK.
  FRegionProcList = {[this](Integer A) { HoursRegionKey(A); }, [this](Integer A) { MinutesRegionKey(A); },
                     [this](Integer A) { SecondsRegionKey(A); }, [this](Integer A) { OkRegionKey(A); }};
  ResetGrid();
}

TTimeCalendarViewEh::~TTimeCalendarViewEh() {
  delete FTimer;
  FTimer = nullptr;
}

// Rebuilds the columns when the clock format or the position of the marker has changed, because
// the 12-hour layout has a column more than needed on a 24-hour clock.
void TTimeCalendarViewEh::UpdateLocaleTimeFlags() {
  THoursTimeFormatEh H;
  TAmPmPosEh P;
  GetLocaleTimeFormatFlagsEh(H, P);
  if (H == FHoursFormat && P == FAmPmPos) return;
  FHoursFormat = H;
  FAmPmPos = P;
  ResetGrid();
}

void TTimeCalendarViewEh::WndProc(TMessage& Message) {
  if (Message.Msg == WM_WININICHANGE) UpdateLocaleTimeFlags();
  // Stops the repeat here as well as in CellUp, since MouseUp returns before CellUp when the
  // button is released outside the cells.
  if (Message.Msg == WM_LBUTTONUP && FTimer) FTimer->SetEnabled(false);
  TCustomCalendarViewEh::WndProc(Message);
}

// Chooses the columns and the regions for the wanted units and the clock format. The columns, the
// OK column and the regions belong together and must change together; drawing, layout, mouse and
// keys all look up FColTypes by column index.
void TTimeCalendarViewEh::ResetGrid() {
  TCalendarDateTimeUnitsEh U{cdtuHourEh, cdtuMinuteEh, cdtuSecondEh};
  if (TDateTimeCalendarPickerEh* P = Picker()) U = P->TimeUnits();
  const bool H12 = AmPm12();
  using C = TTimeCalendarViewColTypeEh;
  const C B = tcvctBlankEh, Hh = tcvctHourEh, Co = tcvctColonEh, Mi = tcvctMinuteEh, Se = tcvctSecondEh,
          Ap = tcvctAmPmEh;
  // As soon as seconds are wanted, hours and minutes are shown too, whether or not they are in the
  // set.
  if (U.Contains(cdtuSecondEh) || (U.Contains(cdtuMinuteEh) && U.Contains(cdtuSecondEh))) {
    FColTypes = H12 ? std::vector<C>{B, Hh, Co, Mi, Co, Se, B, Ap, B} : std::vector<C>{B, Hh, Co, Mi, Co, Se, B};
    // The column whose bottom cell carries the OK text. On a 12-hour clock it is the AM/PM column,
    // index 7, otherwise the seconds column, index 5.
    FOkButtonCol = H12 ? 7 : 5;
    FVisibleRegions = {tcarHoursEh, tcarMinutesEh, tcarSecondsEh, tcarOKButtonEh};
  } else if (U.Contains(cdtuMinuteEh)) {
    FColTypes = H12 ? std::vector<C>{B, Hh, Co, Mi, Ap, B} : std::vector<C>{B, B, Hh, Co, Mi, B, B};
    FOkButtonCol = H12 ? 4 : 5;
    FVisibleRegions = {tcarHoursEh, tcarMinutesEh, tcarOKButtonEh};
  } else {
    FColTypes = H12 ? std::vector<C>{B, B, Hh, Ap, B, B} : std::vector<C>{B, B, B, Hh, B, B, B};
    FOkButtonCol = H12 ? 4 : 5;
    FVisibleRegions = {tcarHoursEh, tcarOKButtonEh};
  }
  SetColCount(Integer(FColTypes.size()));
  SetRowCount(6);
  // The active region may have vanished with the new units, for example seconds; the hours are
  // present in each of the three layouts.
  if (std::find(FVisibleRegions.begin(), FVisibleRegions.end(), FActiveRegion) == FVisibleRegions.end())
    FActiveRegion = tcarHoursEh;
  LayoutCells();
  Invalidate();
}

void TTimeCalendarViewEh::ResetRegion() {
  FActiveRegion = tcarHoursEh;
  Invalidate();
}

Integer TTimeCalendarViewEh::ColOfType(TTimeCalendarViewColTypeEh Type) const {
  for (size_t I = 0; I < FColTypes.size(); ++I)
    if (FColTypes[I] == Type) return Integer(I);
  return -1;
}

// Gives the colons and some blank columns a fixed width of two digits and lets the others share
// what is left. Which blanks are fixed depends on the units shown, so the value columns stay wide
// enough to read and click.
void TTimeCalendarViewEh::LayoutCells() {
  const Integer N = ColCount();
  // Without a window the text is not measured and the columns are split evenly.
  if (N == 0 || !HandleAllocated()) {
    if (N > 0) SplitEvenly(true, ClientWidth(), 0, N);
    SplitEvenly(false, ClientHeight(), 0, 6);
    return;
  }
  Canvas()->Font()->Assign(Font());
  const Integer W = Canvas()->TextWidth(QStringLiteral("00"));
  const bool Seconds = ColOfType(tcvctSecondEh) >= 0;
  const bool Minutes = ColOfType(tcvctMinuteEh) >= 0;
  std::vector<Integer> Widths(size_t(N), -1);  // -1: shares the rest
  for (Integer I = 0; I < N; ++I) {
    const auto T = FColTypes[size_t(I)];
    if (Seconds) {
      if (T == tcvctColonEh || T == tcvctBlankEh) Widths[size_t(I)] = W;
    } else if (Minutes) {
      if ((T == tcvctBlankEh && (I == 0 || I == N - 1)) || T == tcvctColonEh) Widths[size_t(I)] = W;
    } else {
      if (I == 0 || I == N - 1) Widths[size_t(I)] = W;
      // The 24-hour layout with hours alone has seven columns and the hour in the middle; fixing
      // both neighbours of the sharing blanks keeps it centred.
      if (!AmPm12() && (I == 2 || I == 4)) Widths[size_t(I)] = W;
    }
  }
  Integer Fixed = 0, Shared = 0;
  // Counts the fixed pixels and the sharing columns. With hours and minutes on a 24-hour clock, a
  // client width of 200 and a digit pair of 14, three fixed columns take 42; the other 158 go to
  // four columns as 40, 40, 39 and 39.
  for (Integer V : Widths) V >= 0 ? Fixed += V : ++Shared;
  const Integer Rest = std::max(ClientWidth() - Fixed, 0);
  Integer Each = Shared ? Rest / Shared : 0, Extra = Shared ? Rest % Shared : 0;
  for (Integer I = 0; I < N; ++I) {
    Integer V = Widths[size_t(I)];
    if (V < 0) {
      V = Each + (Extra > 0 ? 1 : 0);
      if (Extra > 0) --Extra;
    }
    Widths[size_t(I)] = V;
  }
  if (Seconds && AmPm12()) {
    // The blank column before AM/PM gives its width to the three value columns (it was counted among the fixed
    // ones, so the columns still fill the view exactly).
    const Integer Third = W / 3;
    // With a width of 14 the hours and minutes get 4 more each and the seconds 14 - 8 = 6, so no
    // pixel is lost to rounding.
    Widths[1] += Third;
    Widths[3] += Third;
    Widths[5] += W - 2 * Third;
    Widths[6] = 0;
  }
  for (Integer I = 0; I < N; ++I) SetColWidths(I, Widths[size_t(I)]);
  SplitEvenly(false, ClientHeight(), 0, 6);
  // Moves half of row 4 to the OK row: two rows of 21 pixels become 11 and 31. The total height
  // stays the same.
  const Integer Half = RowHeights(4) / 2;
  SetRowHeights(4, RowHeights(4) - Half);
  SetRowHeights(5, RowHeights(5) + Half);
}

void TTimeCalendarViewEh::DateTimeChanged() { Invalidate(); }
String TTimeCalendarViewEh::GetDateInfoText() { return DateToStr(FDate); }
// The page shows one day, so Page Up and Page Down move by a day and leave the time alone.
TDateTime TTimeCalendarViewEh::GetNextPeriodDate(bool F, TDateTime D) { return TDateTime(double(D) + (F ? 1 : -1)); }

// Just two rows hold text: row 2 the values and colons, row 5 the OK cell. Rows 1 and 3 are arrows
// that DrawCell paints itself.
String TTimeCalendarViewEh::CellText(Integer ACol, Integer ARow) {
  if (ACol < 0 || ACol >= Integer(FColTypes.size())) return String();
  if (ARow == 5 && ACol == FOkButtonCol) return QStringLiteral("OK");
  if (ARow != 2) return String();
  switch (FColTypes[size_t(ACol)]) {
    case tcvctHourEh:
      // FormatDateTime counts hours to 12 just when the format also holds an AM/PM part, so that
      // part is asked for and cut off again: 14:00 gives "2 PM" and then "2".
      if (AmPm12()) return FormatDateTime(QStringLiteral("h AMPM"), FDate).section(u' ', 0, 0);
      return FormatFloat(QStringLiteral("0"), HourOfDate(FDate));
    case tcvctMinuteEh: return TwoDigits(MinuteOfDate(FDate));
    case tcvctSecondEh: return TwoDigits(SecondOfDate(FDate));
    case tcvctAmPmEh: return FormatDateTime(QStringLiteral("AMPM"), FDate);
    case tcvctColonEh: return QStringLiteral(":");
    default: return String();
  }
}

void TTimeCalendarViewEh::DrawCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState) {
  TCanvas* C = Canvas();
  const auto T = ACol < Integer(FColTypes.size()) ? FColTypes[size_t(ACol)] : tcvctBlankEh;
  const bool Value = T == tcvctHourEh || T == tcvctMinuteEh || T == tcvctSecondEh;
  const bool Ok = ARow == 5 && ACol == FOkButtonCol;
  bool Hot = false;
  TDateTimeCalendarPickerEh* P = Picker();
  if (P && P->InputMethod() == iimMouseEh) {
    // With the mouse, a value and its two arrows react, and so does OK. With the keyboard, in the
    // other branch, the value cell of the active region or OK is marked instead.
    Hot = IsHotCell(ACol, ARow) && ((Value && ARow >= 1 && ARow <= 3) || Ok);
  } else {
    const TTimeCalendarViewActiveRegionEh R = T == tcvctHourEh     ? tcarHoursEh
                                              : T == tcvctMinuteEh ? tcarMinutesEh
                                                                   : tcarSecondsEh;
    // R falls back to seconds for columns without a value, which does no harm because Value is
    // tested first.
    Hot = (Value && ARow == 2 && FActiveRegion == R) || (Ok && FActiveRegion == tcarOKButtonEh);
  }
  TColor Brush, FontColor;
  PrepareCellColors(Hot, false, Brush, FontColor);
  C->Brush()->SetColor(Brush);
  TCalendarViewDrawStateEh State;
  if (Hot) State << cvdsHotTrackEh;
  DateTimeCalendarPickerDrawStyleEh()->DrawCalendarViewCellBackgraund(this, C, ARect, State);
  if (Value && (ARow == 1 || ARow == 3)) {
    // The arrow: 4 pixels high, 7 wide, centred.
    const Integer Cx = (ARect.Left + ARect.Right) / 2, Cy = (ARect.Top + ARect.Bottom) / 2;
    C->Pen()->SetColor(Sys(clWindowText));
    for (Integer I = 0; I < 4; ++I) {
      // The strokes grow from 1 to 7 pixels. In row 1 they run downwards from the tip, so the
      // arrow points up; in row 3 they run upwards and it points down.
      const Integer Y = ARow == 1 ? Cy - 2 + I : Cy + 1 - I;
      C->MoveTo(Cx - I, Y);
      C->LineTo(Cx + I + 1, Y);
    }
    return;
  }
  const String S = CellText(ACol, ARow);
  if (S.isEmpty()) return;
  C->Font()->SetColor(FontColor);
  C->Brush()->SetStyle(bsClear);
  TRect R = ARect;
  String Text = S;
  C->TextRect(R, Text, TTextFormat{tfCenter, tfVerticalCenter, tfSingleLine});
  C->Brush()->SetStyle(bsSolid);
}

// Wraps within the day: 23 plus 1 becomes 0, and 0 minus 1 becomes 23. Just the hour is replaced,
// so the date does not move.
void TTimeCalendarViewEh::IncrementHour(Integer N) {
  Integer H = HourOfDate(FDate);
  if (H + N >= 24)
    H = 0;
  else if (H + N < 0)
    H = H + N + 24;
  else
    H += N;
  // With a picker the change goes through it, so that its date and the view stay equal; the view
  // is set directly when it stands alone. Minutes and seconds follow the same rule.
  if (TDateTimeCalendarPickerEh* P = Picker())
    P->SetDateTime(RecodeHour(FDate, Word(H)));
  else
    SetDate(RecodeHour(FDate, Word(H)));
}

namespace {
// Uses the sign of N alone, so each call moves by one: 59 wraps to 0 and 0 to 59, without a carry
// into the next larger unit.
Integer StepWrapped(Integer V, Integer N) {
  if (N == 0) return V;
  const Integer R = V + (N > 0 ? 1 : -1);
  if (R >= 60) return 0;
  if (R < 0) return 59;
  return R;
}
}  // namespace

void TTimeCalendarViewEh::IncrementMinute(Integer N) {
  const TDateTime D = RecodeMinute(FDate, Word(StepWrapped(MinuteOfDate(FDate), N)));
  if (TDateTimeCalendarPickerEh* P = Picker())
    P->SetDateTime(D);
  else
    SetDate(D);
}

void TTimeCalendarViewEh::IncrementSecond(Integer N) {
  const TDateTime D = RecodeSecond(FDate, Word(StepWrapped(SecondOfDate(FDate), N)));
  if (TDateTimeCalendarPickerEh* P = Picker())
    P->SetDateTime(D);
  else
    SetDate(D);
}

// The numbers come from CellDown: 0 and 1 for hours, 2 and 3 for minutes, 4 and 5 for seconds, the
// even one counting up.
void TTimeCalendarViewEh::StepButton(Integer ButtonType) {
  switch (ButtonType) {
    case 0: IncrementHour(1); break;
    case 1: IncrementHour(-1); break;
    case 2: IncrementMinute(1); break;
    case 3: IncrementMinute(-1); break;
    case 4: IncrementSecond(1); break;
    case 5: IncrementSecond(-1); break;
    default: break;
  }
}

// Remembers what was pressed and waits 400 ms before the first repeat, so a short click gives a
// single step.
void TTimeCalendarViewEh::StartButtonRepeat(const TGridCoord& Cell, Integer ButtonType) {
  FPressedCell = Cell;
  FPressedButtonType = ButtonType;
  // Switching the timer off and on makes the waiting time start afresh.
  FTimer->SetEnabled(false);
  FTimer->SetInterval(400);
  FTimer->SetEnabled(true);
}

void TTimeCalendarViewEh::RepeatTimerTick() {
  // After the first tick the repeat speeds up to one step every 100 ms.
  if (FTimer->Interval() != 100) FTimer->SetInterval(100);
  const TGridCoord Over = FMousePos.X >= 0 ? MouseCoord(FMousePos.X, FMousePos.Y) : TGridCoord{-1, -1};
  // The value moves just while the cursor is over the pressed arrow. Leaving it pauses the steps
  // and coming back resumes them, as the timer keeps running.
  if (Over == FPressedCell) StepButton(FPressedButtonType);
}

// An arrow steps on the press and starts the repeat. The region of that column also becomes
// active, so the keyboard carries on from there.
void TTimeCalendarViewEh::CellDown(TMouseButton Button, const TGridCoord& Cell) {
  FDownCell = Cell;
  if (Button != mbLeft || Cell.X < 0 || Cell.X >= Integer(FColTypes.size())) return;
  if (Cell.Y != 1 && Cell.Y != 3) return;
  const auto T = FColTypes[size_t(Cell.X)];
  Integer Base = -1;
  if (T == tcvctHourEh) {
    Base = 0;
    FActiveRegion = tcarHoursEh;
  } else if (T == tcvctMinuteEh) {
    Base = 2;
    FActiveRegion = tcarMinutesEh;
  } else if (T == tcvctSecondEh) {
    Base = 4;
    FActiveRegion = tcarSecondsEh;
  }
  if (Base < 0) return;
  // Row 1 counts up and row 3 down: the lower arrow of the minutes is 2 + 1 = 3.
  const Integer Type = Base + (Cell.Y == 1 ? 0 : 1);
  StepButton(Type);
  StartButtonRepeat(Cell, Type);
}

void TTimeCalendarViewEh::CellUp(TMouseButton Button, const TGridCoord& Cell) {
  // Stopped before anything else, so the repeat ends for each button and cell, including the early
  // returns below.
  FTimer->SetEnabled(false);
  TDateTimeCalendarPickerEh* P = Picker();
  if (!P) return;
  if (Button == mbRight) {
    P->ChangeView(P->DaysView(), false, true);
    return;
  }
  if (Button != mbLeft || Cell.X < 0 || Cell.X >= Integer(FColTypes.size())) return;
  if (Cell.Y == 5 && Cell.X == FOkButtonCol) {
    // The same code as a second click on today's date; the picker answers it with
    // DateTimeSelected.
    P->UserAction(7);
    return;
  }
  if (Cell.Y != 2) return;
  switch (FColTypes[size_t(Cell.X)]) {
    case tcvctHourEh:
      // The cast gives both branches of the condition one type, since the two views have different
      // classes.
      P->ChangeView(AmPm12() ? static_cast<TCustomCalendarViewEh*>(P->Hours12View()) : P->Hours24View(), true, true);
      break;
    case tcvctMinuteEh: P->ChangeView(P->MinutesView(), true, true); break;
    case tcvctSecondEh: P->ChangeView(P->SecondsView(), true, true); break;
    default: break;
  }
}

// Expects client coordinates. The column alone decides, so the wheel works over the arrows and the
// empty rows as well.
void TTimeCalendarViewEh::MouseWheelStep(const TPoint& MousePos, bool Up) {
  const TGridCoord C = MouseCoord(MousePos.X, MousePos.Y);
  if (C.X < 0 || C.X >= Integer(FColTypes.size())) return;
  switch (FColTypes[size_t(C.X)]) {
    case tcvctHourEh: IncrementHour(Up ? 1 : -1); break;
    case tcvctMinuteEh: IncrementMinute(Up ? 1 : -1); break;
    case tcvctSecondEh: IncrementSecond(Up ? 1 : -1); break;
    default: break;
  }
}

bool TTimeCalendarViewEh::DoMouseWheel(TShiftState, Integer WheelDelta, const TPoint& MousePos) {
  if (WheelDelta == 0) return false;
  // The wheel position arrives in screen coordinates and has to be converted before a cell can be
  // looked up.
  MouseWheelStep(ScreenToClient(MousePos), WheelDelta > 0);
  return true;
}

// Action 1 is the up key, 0 the down key and 2 Enter, which opens the view for picking the hour
// directly. The other region methods use the same codes.
void TTimeCalendarViewEh::HoursRegionKey(Integer Action) {
  TDateTimeCalendarPickerEh* P = Picker();
  if (Action == 1) IncrementHour(1);
  if (Action == 0) IncrementHour(-1);
  if (Action == 2 && P)
    P->ChangeView(AmPm12() ? static_cast<TCustomCalendarViewEh*>(P->Hours12View()) : P->Hours24View(), true, true);
}
void TTimeCalendarViewEh::MinutesRegionKey(Integer Action) {
  TDateTimeCalendarPickerEh* P = Picker();
  if (Action == 1) IncrementMinute(1);
  if (Action == 0) IncrementMinute(-1);
  if (Action == 2 && P) P->ChangeView(P->MinutesView(), true, true);
}
void TTimeCalendarViewEh::SecondsRegionKey(Integer Action) {
  TDateTimeCalendarPickerEh* P = Picker();
  if (Action == 1) IncrementSecond(1);
  if (Action == 0) IncrementSecond(-1);
  if (Action == 2 && P) P->ChangeView(P->SecondsView(), true, true);
}
void TTimeCalendarViewEh::OkRegionKey(Integer Action) {
  // The arrow keys have no effect on OK; Enter there completes the selection.
  if (Action == 2)
    if (TDateTimeCalendarPickerEh* P = Picker()) P->UserAction(7);
}

void TTimeCalendarViewEh::RegionKey(Integer Action) { FRegionProcList[size_t(FActiveRegion)](Action); }

void TTimeCalendarViewEh::SelectNextRegion(bool Forward) {
  auto It = std::find(FVisibleRegions.begin(), FVisibleRegions.end(), FActiveRegion);
  Integer I = It == FVisibleRegions.end() ? 0 : Integer(It - FVisibleRegions.begin());
  const Integer N = Integer(FVisibleRegions.size());
  // Adding N keeps the sum from going negative. With four regions, stepping back from the first
  // gives (0 - 1 + 4) % 4 = 3, the OK button.
  I = (I + (Forward ? 1 : -1) + N) % N;
  FActiveRegion = FVisibleRegions[size_t(I)];
  Invalidate();
}

// Left and right choose a region here, and up and down change its value, in place of the date
// steps of the other views.
void TTimeCalendarViewEh::ViewKeyDown(Word& Key, TShiftState Shift) {
  switch (Key) {
    case VK_LEFT: SelectNextRegion(false); break;
    case VK_RIGHT: SelectNextRegion(true); break;
    case VK_UP: RegionKey(1); break;
    case VK_DOWN: RegionKey(0); break;
    case VK_RETURN:
      if (Shift.Contains(ssCtrl)) {
        if (TDateTimeCalendarPickerEh* P = Picker()) {
          const auto& L = P->CalendarViewList();
          auto It = std::find(L.begin(), L.end(), this);
          // Goes to the view just before this page in the list, the days view for example. If the
          // time page is the first entry, nothing happens.
          if (It != L.end() && It != L.begin()) P->ChangeView(*(It - 1), false, true);
        }
      } else {
        RegionKey(2);
      }
      break;
    case VK_PRIOR:
    case VK_NEXT:
      // The inherited method moves by a day and clears the key itself.
      TCustomCalendarViewEh::ViewKeyDown(Key, Shift);
      return;
    default: return;
  }
  Key = 0;
}

// ==== buttons and labels ========================================================================================

TDateTimePickCalendarButtonEh::TDateTimePickCalendarButtonEh(TComponent* AOwner) : TSpeedButtonEh(AOwner) {}

TDateTimeCalendarPickerEh* TDateTimePickCalendarButtonEh::PickCalendar() const {
  return dynamic_cast<TDateTimeCalendarPickerEh*>(Owner());
}

void TDateTimePickCalendarButtonEh::PaintHotBackground() {
  TDateTimeCalendarPickerEh* P = PickCalendar();
  // A button can be painted before the current view is, so it refreshes the shared colours itself.
  if (P) P->UpdatePaintBuffer();
  TCanvas* C = Canvas();
  const bool Hot = MouseInClient();
  C->Brush()->SetColor(P ? (Hot ? P->PaintBuffer()->HotTrackCellBrushColor : P->PaintBuffer()->NormalCellBrushColor)
                         : Sys(clWindow));
  TCalendarViewDrawStateEh State;
  if (Hot) State << cvdsHotTrackEh;
  DateTimeCalendarPickerDrawStyleEh()->DrawCalendarViewCellBackgraund(this, C, ClientRect(), State);
}

void TDateTimePickCalendarButtonEh::Paint() {
  PaintHotBackground();
  TCanvas* C = Canvas();
  C->Pen()->SetColor(Sys(clWindowText));
  const Integer Cx = Width() / 2, Cy = Height() / 2;
  // Three nested strokes: an arrow 4 wide and 7 high.
  for (Integer I = 0; I < 3; ++I) {
    // Tip and Back swap sides with the direction: for the prior button the back lies 3 pixels to
    // the right of the tip, for the next button 3 to the left.
    const Integer Tip = FStyle == cmpsPriorPeriodEh ? Cx - 2 + I : Cx + 1 - I;
    const Integer Back = FStyle == cmpsPriorPeriodEh ? Tip + 3 : Tip - 3;
    TPoint Pts[3] = {TPoint(Back, Cy - 3), TPoint(Tip, Cy), TPoint(Back, Cy + 3)};
    C->Polyline(Pts, 3);
  }
}

void TDateTimePickCalendarButtonEh::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TSpeedButtonEh::MouseDown(Button, Shift, X, Y);
  // Acts on the press, not on the release.
  if (Button != mbLeft) return;
  if (TDateTimeCalendarPickerEh* P = PickCalendar()) {
    // The two labels derive from this class, so they arrive here too and have to be told apart
    // from the period buttons.
    if (dynamic_cast<TDateTimePickCalendarDateInfoLabelEh*>(this) ||
        dynamic_cast<TDateTimePickCalendarTodayInfoLabelEh*>(this)) {
      P->InfoLabelClick(this);
    } else {
      bool Handled = false;
      P->PeriodButtonClick(this, Handled);
    }
  }
}

void TDateTimePickCalendarDateInfoLabelEh::Paint() {
  PaintHotBackground();
  TDateTimeCalendarPickerEh* P = PickCalendar();
  if (!P || !P->CurrentCalendarView()) return;
  TCanvas* C = Canvas();
  C->Font()->Assign(P->Font());
  C->Font()->SetColor(Sys(P->Font()->Color()));
  C->Brush()->SetStyle(bsClear);
  TRect R = ClientRect();
  // The text comes from the current view, so the heading changes with it: a month on the days
  // view, a decade on the years view. The picker invalidates this label after a change of date or
  // view.
  String S = P->CurrentCalendarView()->GetDateInfoText();
  C->TextRect(R, S, TTextFormat{tfCenter, tfVerticalCenter, tfSingleLine});
  C->Brush()->SetStyle(bsSolid);
}

String TDateTimePickCalendarTodayInfoLabelEh::InfoText() const {
  return GridLibLanguageConsts()->TodayEh() + QStringLiteral(": ") + DateToStr(Date()) + u' ';
}

void TDateTimePickCalendarTodayInfoLabelEh::Paint() {
  PaintHotBackground();
  TDateTimeCalendarPickerEh* P = PickCalendar();
  TCanvas* C = Canvas();
  // The font must be set before the text is measured, since the place of the sample cell depends
  // on that width.
  if (P) C->Font()->Assign(P->Font());
  const String S = InfoText();
  const Integer TW = C->TextWidth(S);
  TRect R = ClientRect();
  String Text = S;
  C->Brush()->SetStyle(bsClear);
  C->TextRect(R, Text, TTextFormat{tfRight, tfVerticalCenter, tfSingleLine});
  C->Brush()->SetStyle(bsSolid);
  if (!P) return;
  // A sample day cell left of the text, drawn as today.
  const TDaysCalendarViewEh* D = P->DaysView();
  // Borrows the size of a real day cell, one pixel less in height but at least 4, so the sample
  // looks like the cell it explains.
  const Integer CW = D->ColCount() > 1 ? D->ColWidths(1) : 20, CH = std::max(D->RowHeights(1) - 1, 4);
  // The text is aligned to the right; the sample ends 5 pixels before it and is centred
  // vertically.
  const Integer Right = Width() - TW - 5;
  const Integer Top = (Height() - CH) / 2;
  TCalendarViewDrawStateEh State{cvdsNowEh};
  if (MouseInClient()) State << cvdsHotTrackEh;
  C->Brush()->SetColor(P->PaintBuffer()->NormalCellBrushColor);
  DateTimeCalendarPickerDrawStyleEh()->DrawCalendarViewCellBackgraund(this, C,
                                                                      TRect(Right - CW, Top, Right, Top + CH), State);
}

// ==== the picker ================================================================================================

TDateTimeCalendarPickerEh::TDateTimeCalendarPickerEh(TComponent* AOwner)
    : TCustomControlEh(AOwner), FPaintBuffer(new TDateTimePickCalendarPaintBufferEh) {
  // Called for its effect: it makes sure that the draw style exists and that a pop-up class is
  // registered.
  DateTimeCalendarPickerDrawStyleEh();
  FDateTime = Now();
  SetDoubleBuffered(true);
  SetTabStop(true);
  SetControlStyle(ControlStyle() + csOpaque);
  FPriorPeriodButton = new TDateTimePickCalendarButtonEh(this);
  FPriorPeriodButton->SetStyle(cmpsPriorPeriodEh);
  FPriorPeriodButton->SetParent(this);
  FNextPeriodButton = new TDateTimePickCalendarButtonEh(this);
  FNextPeriodButton->SetStyle(cmpsNextPeriodEh);
  FNextPeriodButton->SetParent(this);
  FDateInfo = new TDateTimePickCalendarDateInfoLabelEh(this);
  FDateInfo->SetParent(this);
  FTodayInfo = new TDateTimePickCalendarTodayInfoLabelEh(this);
  FTodayInfo->SetParent(this);
  // Views start hidden. The picker is both owner and parent; Picker() finds it through the owner.
  auto Add = [this](auto* View) {
    View->SetVisible(false);
    View->SetParent(this);
    View->SetDate(FDateTime);
    return View;
  };
  FDecadesView = Add(new TDecadesCalendarViewEh(this));
  FYearsView = Add(new TYearsCalendarViewEh(this));
  FMonthsView = Add(new TMonthsCalendarViewEh(this));
  FDaysView = Add(new TDaysCalendarViewEh(this));
  FTimeView = Add(new TTimeCalendarViewEh(this));
  FHours24View = Add(new THours24CalendarViewEh(this));
  FHours12View = Add(new THours12CalendarViewEh(this));
  FMinutesView = Add(new TMinutesCalendarViewEh(this));
  FSecondsView = Add(new TSecondsCalendarViewEh(this));
  FCurrentCalendarView = FDaysView;
  FDaysView->SetVisible(true);
  FImageTrans = new TImageTransformatorEh(this);
  FImageTrans->SetVisible(false);
  FImageTrans->SetParent(this);
  FTimeUnits = TCalendarDateTimeUnitsEh{cdtuYearEh, cdtuMonthEh, cdtuDayEh};
  // Needs the views, buttons and labels created above: it lists the views, resets the time page
  // and shows or hides the buttons.
  UpdateViewList();
  FInternalFontSet = true;
  UpdateCalendarFont(Font());
  FInternalFontSet = false;
  Integer W = 0, H = 0;
  GetRecommendedSize(W, H);
  SetBounds(Left(), Top(), W, H);
}

TDateTimeCalendarPickerEh::~TDateTimeCalendarPickerEh() { Destroying(); }

void TDateTimeCalendarPickerEh::CreateParams(TCreateParams& Params) {
  TCustomControlEh::CreateParams(Params);
  // WS_CLIPCHILDREN keeps the fill in Paint from running over the views and buttons, which would
  // make them flicker.
  Params.Style |= WS_BORDER | WS_CLIPCHILDREN;
}

void TDateTimeCalendarPickerEh::CreateWnd() {
  TCustomControlEh::CreateWnd();
  Integer W = 0, H = 0;
  GetRecommendedSize(W, H);
  SetBounds(Left(), Top(), W, H);
}

// Builds the result in a local font first, because MasterFont can be the control's own font, as in
// the constructor.
void TDateTimeCalendarPickerEh::UpdateCalendarFont(TFont* MasterFont) {
  TFont F;
  DateTimeCalendarPickerDrawStyleEh()->SetCalendarFontData(this, MasterFont, &F);
  // Assigning the font can lead to FontChanged, which would derive a font from the derived one: 10
  // would become 11 and then 12. The old value of the flag is restored, not simply cleared, so
  // nested calls work.
  const bool Was = FInternalFontSet;
  FInternalFontSet = true;
  auto Done = ScopeGuard([&] { FInternalFontSet = Was; });
  Font()->Assign(&F);
  DateTimeCalendarPickerDrawStyleEh()->SetCalendarWeekNoFontData(this, Font(), FPaintBuffer->CalendarWeekNoFont());
}

void TDateTimeCalendarPickerEh::FontChanged() {
  TCustomControlEh::FontChanged();
  // A font set from outside is taken as a new master font. It is copied first, since the control's
  // own font is about to be overwritten.
  if (!FInternalFontSet) {
    TFont Master;
    Master.Assign(Font());
    UpdateCalendarFont(&Master);
  }
  Resize();
}

// Runs on every paint of the views and the buttons, so a new style or colour shows with the next
// repaint.
void TDateTimeCalendarPickerEh::UpdatePaintBuffer() {
  FPaintBuffer->FillFrom(DateTimeCalendarPickerDrawStyleEh());
  DateTimeCalendarPickerDrawStyleEh()->SetCalendarWeekNoFontData(this, Font(), FPaintBuffer->CalendarWeekNoFont());
}

// The days view sets the size for all views, so the control keeps its size as the views change.
void TDateTimeCalendarPickerEh::GetRecommendedSize(Integer& AWidth, Integer& AHeight) {
  TCanvas* C = FDaysView->Canvas();
  C->Font()->Assign(Font());
  const Integer H = C->TextHeight(QStringLiteral("Wg"));
  const Integer B = Integer(Round(1.5 * H));
  FDaysView->GetRecommendedSize(AWidth, AHeight);
  // Two text lines for the heading, one and a half for the today line and 2 pixels for the border.
  // With a text height of 16 that is 32 + 24 + 2 = 58 more than the days view. The width gains one
  // digit, half for each side margin in Resize.
  AHeight += 2 * H + B + 2;
  AWidth += C->TextWidth(QStringLiteral("0")) + 2;
}

void TDateTimeCalendarPickerEh::Resize() {
  TCustomControlEh::Resize();
  // A resize can arrive during construction, before the views exist.
  if (!FDaysView) return;
  TCanvas* C = FDaysView->Canvas();
  C->Font()->Assign(Font());
  // H, B and M must be computed as in GetRecommendedSize, or the views would not get the room they
  // asked for.
  const Integer H = C->TextHeight(QStringLiteral("Wg"));
  const Integer B = Integer(Round(1.5 * H));
  const Integer M = C->TextWidth(QStringLiteral("0")) / 2;
  const Integer CW = ClientWidth(), CH = ClientHeight();
  for (TCustomCalendarViewEh* V : {static_cast<TCustomCalendarViewEh*>(FDecadesView),
                                   static_cast<TCustomCalendarViewEh*>(FYearsView), static_cast<TCustomCalendarViewEh*>(FMonthsView),
                                   static_cast<TCustomCalendarViewEh*>(FDaysView), static_cast<TCustomCalendarViewEh*>(FTimeView),
                                   static_cast<TCustomCalendarViewEh*>(FHours24View),
                                   static_cast<TCustomCalendarViewEh*>(FHours12View),
                                   static_cast<TCustomCalendarViewEh*>(FMinutesView),
                                   static_cast<TCustomCalendarViewEh*>(FSecondsView)})
    V->SetBounds(M, 2 * H, std::max(CW - 2 * M, 0), std::max(CH - 2 * H - B, 0));
  // The transformator covers the same rectangle as the views, so its images line up with the view
  // it replaces for a moment.
  FImageTrans->SetBounds(M, 2 * H, std::max(CW - 2 * M, 0), std::max(CH - 2 * H - B, 0));
  const Integer BW = C->TextWidth(QStringLiteral("000"));
  // Centres the buttons in the heading: with H = 16 and B = 24 they start at (32 - 24) / 2 = 4.
  const Integer BTop = (2 * H - B) / 2;
  FPriorPeriodButton->SetBounds(5, BTop, BW, B);
  FNextPeriodButton->SetBounds(CW - 5 - BW, BTop, BW, B);
  FDateInfo->SetBounds(5 + BW, BTop, std::max(CW - 10 - 2 * BW, 0), B);
  FTodayInfo->SetBounds(5, CH - B, std::max(CW - 10, 0), std::max(B - 5, 0));
}

void TDateTimeCalendarPickerEh::Paint() {
  Canvas()->Brush()->SetColor(Sys(clWindow));
  Canvas()->FillRect(ClientRect());
}

// Changes the height in steps of two pixels with a repaint after each one; while the control is
// not showing it jumps there at once.
void TDateTimeCalendarPickerEh::AnimateHeight(Integer NewHeight) {
  if (!HandleAllocated() || !Showing()) {
    SetHeight(NewHeight);
    return;
  }
  while (Height() != NewHeight) {
    const Integer D = NewHeight - Height();
    // The last step takes exactly what is left, so the loop meets the target: from 100 to 105 the
    // heights are 102, 104 and 105.
    SetHeight(Height() + (std::abs(D) <= 2 ? D : (D > 0 ? 2 : -2)));
    Repaint();
  }
}

void TDateTimeCalendarPickerEh::UpdateTodayInfoVisible() {
  FTodayInfo->SetVisible(FCurrentCalendarView && FCurrentCalendarView->ShowTodayInfo());
}

void TDateTimeCalendarPickerEh::SetInputMethod(TInteractiveInputMethodEh Value) {
  if (Value == FInputMethod) return;
  FInputMethod = Value;
  // The marked cell depends on the input method, so the view is repainted when it changes.
  if (FCurrentCalendarView) FCurrentCalendarView->Invalidate();
}

// Sets the date without an animation and without raising OnDateTimeSelected. An equal value
// returns at once, so setting it again causes no repaint.
void TDateTimeCalendarPickerEh::SetDateTime(TDateTime Value) {
  if (double(Value) == double(FDateTime)) return;
  FDateTime = Value;
  // Hidden views keep their old date; ChangeView passes the current one before they are shown.
  if (FCurrentCalendarView) FCurrentCalendarView->SetDate(Value);
  Invalidate();
  FDateInfo->Invalidate();
}

// Animation needs a visible control and a transformator with an area. It also tests the current
// view for null, which SetDateTimeAnimated relies on.
bool TDateTimeCalendarPickerEh::CanAnimate() const {
  return FCurrentCalendarView && HandleAllocated() && Showing() && FImageTrans->Width() > 0 &&
         FImageTrans->Height() > 0;
}

void TDateTimeCalendarPickerEh::RunImageTrans() {
  FImageTrans->BringToFront();
  FImageTrans->SetVisible(true);
  // The guard hides the transformator even when the animation ends with an exception; it would
  // otherwise stay on top of the view.
  auto Hide = ScopeGuard([this] { FImageTrans->SetVisible(false); });
  FImageTrans->AnimatedTransform();
}

void TDateTimeCalendarPickerEh::SetDateTimeAnimated(TDateTime Value) {
  if (double(Value) == double(FDateTime)) return;
  // Within the same period the page stays and just the selection moves, so there is nothing to
  // slide.
  if (!CanAnimate() || FCurrentCalendarView->DateInViewRange(Value)) {
    SetDateTime(Value);
    return;
  }
  // The old period slides out and the new one in, from the side the date moves to.
  FImageTrans->SetTransformStyle(double(Value) <= double(FCurrentCalendarView->Date()) ? itsLeftToRightTransformEh
                                                                                      : itsRightToLeftTransformEh);
  // Both images come from the same view, so the order counts: the old page has to be taken before
  // SetDateTime changes it, and the new one after. The direction above also compares with the old
  // date.
  FImageTrans->Reset(FCurrentCalendarView, FCurrentCalendarView);
  SetDateTime(Value);
  FImageTrans->Reset(nullptr, FCurrentCalendarView);
  FImageTrans->SetTransformTime(250);
  RunImageTrans();
}

namespace {
// The rectangle of a view's selected cell, in the view's (and the transformator's) coordinates.
TRect SelectedCellRect(TCustomCalendarViewEh* View) {
  const TGridCoord C = View->SelectedCell();
  // A view without a selected cell, such as minutes at 37, zooms from or to its full area.
  if (C.X < 0 || C.Y < 0) return TRect(0, 0, View->Width(), View->Height());
  return View->CalcCellRect(C.X, C.Y);
}
}  // namespace

// The one place where the current view changes. Null or the view already shown is ignored, so
// callers need not test for it.
void TDateTimeCalendarPickerEh::ChangeView(TCustomCalendarViewEh* View, bool ZoomIn, bool Animated) {
  if (!View || View == FCurrentCalendarView) return;
  const bool Anim = Animated && CanAnimate();
  if (Anim) {
    // The new view may still hold an old date, so it is brought up to date before its image is
    // taken.
    View->SetDate(FDateTime);
    FImageTrans->Reset(FCurrentCalendarView, View);
    FImageTrans->SetTransformTime(300);
    if (ZoomIn) {
      FImageTrans->SetTransformStyle(itsZoomInTransformEh);
      // Zooming in starts at the selected cell of the view being left, so this is read while that
      // view is still current.
      FImageTrans->SetZoomWinRect(SelectedCellRect(FCurrentCalendarView));
    }
  }
  if (FCurrentCalendarView) FCurrentCalendarView->SetVisible(false);
  FCurrentCalendarView = View;
  View->SetVisible(true);
  View->SetDate(FDateTime);
  View->UpdateMousePos();
  UpdateTodayInfoVisible();
  FDateInfo->Invalidate();
  Invalidate();
  if (Anim) {
    // Zooming out ends at the selected cell of the new view, for example the current month when
    // coming from the days.
    if (!ZoomIn) {
      FImageTrans->SetTransformStyle(itsZoomOutTransformEh);
      FImageTrans->SetZoomWinRect(SelectedCellRect(View));
    }
    RunImageTrans();
  }
  Integer W = 0, H = 0;
  GetRecommendedSize(W, H);
  AnimateHeight(H);
}

void TDateTimeCalendarPickerEh::NextPeriod(bool Animated) {
  if (!FCurrentCalendarView) return;
  // The view decides how long a period is: a century for decades, a month for days, an hour for
  // minutes.
  const TDateTime D = FCurrentCalendarView->GetNextPeriodDate(true, FDateTime);
  if (Animated)
    SetDateTimeAnimated(D);
  else
    SetDateTime(D);
}

void TDateTimeCalendarPickerEh::PriorPeriod(bool Animated) {
  if (!FCurrentCalendarView) return;
  const TDateTime D = FCurrentCalendarView->GetNextPeriodDate(false, FDateTime);
  if (Animated)
    SetDateTimeAnimated(D);
  else
    SetDateTime(D);
}

void TDateTimeCalendarPickerEh::PeriodButtonClick(TObject* Sender, bool& Handled) {
  if (Sender == FPriorPeriodButton)
    PriorPeriod(true);
  else if (Sender == FNextPeriodButton)
    NextPeriod(true);
  Handled = true;
}

// A click on the heading goes to the coarser view. The first click on the today label moves to
// today and keeps the time of day; a further click, when the date is already today, selects it.
void TDateTimeCalendarPickerEh::InfoLabelClick(TObject* Sender) {
  if (Sender == FDateInfo) {
    if (FCurrentCalendarView) FCurrentCalendarView->ShowNextView(false, true);
  } else if (Sender == FTodayInfo) {
    const double Today = DayPart(Now());
    if (DayPart(FDateTime) != Today)
      SetDateTime(AtTimeOf(Today, FDateTime));
    else
      UserAction(7);
  }
}

void TDateTimeCalendarPickerEh::UserAction(Integer Code) {
  if (Code == 7) DateTimeSelected();
}

void TDateTimeCalendarPickerEh::DateTimeSelected() {
  if (OnDateTimeSelected) OnDateTimeSelected(this);
}

void TDateTimeCalendarPickerEh::FillDayInfo(TDaysCalendarViewDayInfoItem& Item, TDateTime ADate) {
  Item.IsHoliday = !WorkingTimeCalendarEh()->IsWorkday(ADate);
}

// Changes which views can be reached but leaves the current one on screen; ResetStartCalendarView
// moves to a view that suits the new units.
void TDateTimeCalendarPickerEh::SetTimeUnits(const TCalendarDateTimeUnitsEh& Value) {
  if (Value == FTimeUnits) return;
  FTimeUnits = Value;
  UpdateViewList();
}

// The list must run from coarse to fine, because ShowNextView takes the next entry as the finer
// view. The hour, minute and second views are left out; the time page opens them.
void TDateTimeCalendarPickerEh::UpdateViewList() {
  FCalendarViewList.clear();
  if (FTimeUnits.Contains(cdtuYearEh)) {
    FCalendarViewList.push_back(FDecadesView);
    FCalendarViewList.push_back(FYearsView);
  }
  if (FTimeUnits.Contains(cdtuMonthEh)) FCalendarViewList.push_back(FMonthsView);
  if (FTimeUnits.Contains(cdtuDayEh)) FCalendarViewList.push_back(FDaysView);
  // One page serves all three time units, so any of them brings it in, unless the library setting
  // turns the page off.
  if ((FTimeUnits.Contains(cdtuHourEh) || FTimeUnits.Contains(cdtuMinuteEh) || FTimeUnits.Contains(cdtuSecondEh)) &&
      GridLibManager()->DateTimeCalendarPickerShowTimeSelectionPage)
    FCalendarViewList.push_back(FTimeView);
  FTimeView->ResetGrid();
  // With time units alone there is no period to move through, so the heading and its buttons
  // disappear.
  const bool DateUnits =
      FTimeUnits.Contains(cdtuYearEh) || FTimeUnits.Contains(cdtuMonthEh) || FTimeUnits.Contains(cdtuDayEh);
  FPriorPeriodButton->SetVisible(DateUnits);
  FNextPeriodButton->SetVisible(DateUnits);
  FDateInfo->SetVisible(DateUnits);
}

// Picks the view to open with: days if present, then months, years, decades and last the time
// page. The change is made without animation, as it happens before the control is shown.
void TDateTimeCalendarPickerEh::ResetStartCalendarView() {
  const auto& L = FCalendarViewList;
  for (TCustomCalendarViewEh* V :
       {static_cast<TCustomCalendarViewEh*>(FDaysView), static_cast<TCustomCalendarViewEh*>(FMonthsView),
        static_cast<TCustomCalendarViewEh*>(FYearsView), static_cast<TCustomCalendarViewEh*>(FDecadesView),
        static_cast<TCustomCalendarViewEh*>(FTimeView), static_cast<TCustomCalendarViewEh*>(FHours24View),
        static_cast<TCustomCalendarViewEh*>(FHours12View), static_cast<TCustomCalendarViewEh*>(FMinutesView),
        static_cast<TCustomCalendarViewEh*>(FSecondsView)}) {
    if (std::find(L.begin(), L.end(), V) != L.end()) {
      ChangeView(V, false, false);
      break;
    }
  }
  // The time page starts at the hours again, even if it was left at another region the last time.
  FTimeView->ResetRegion();
  UpdateTodayInfoVisible();
}

void TDateTimeCalendarPickerEh::KeyDown(Word& Key, TShiftState Shift) {
  SetInputMethod(iimKeyboardEh);
  TCustomControlEh::KeyDown(Key, Shift);
  // The inherited method runs first; if it sets the key to 0, the view does not get it.
  if (Key != 0 && FCurrentCalendarView) FCurrentCalendarView->ViewKeyDown(Key, Shift);
}

void TDateTimeCalendarPickerEh::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  SetInputMethod(iimMouseEh);
  TCustomControlEh::MouseDown(Button, Shift, X, Y);
}

// Wheel up goes to the prior period and wheel down to the next. With Ctrl, up goes to the finer
// view and down to the coarser one. On the time page the wheel changes the value under the cursor
// instead.
bool TDateTimeCalendarPickerEh::DoMouseWheel(TShiftState Shift, Integer WheelDelta, const TPoint& MousePos) {
  if (TCustomControlEh::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
  if (WheelDelta == 0 || !FCurrentCalendarView) return false;
  if (FCurrentCalendarView == FTimeView) {
    FTimeView->MouseWheelStep(FTimeView->ScreenToClient(MousePos), WheelDelta > 0);
    return true;
  }
  if (Shift.Contains(ssCtrl))
    FCurrentCalendarView->ShowNextView(WheelDelta > 0, true);
  else if (WheelDelta < 0)
    NextPeriod(true);
  else
    PriorPeriod(true);
  return true;
}

void TDateTimeCalendarPickerEh::WndProc(TMessage& Message) {
  if (Message.Msg == WM_GETDLGCODE) {
    // Asks for the arrow keys, which a dialog would otherwise use to move the focus between its
    // controls.
    Message.Result = DLGC_WANTARROWS;
    return;
  }
  if (Message.Msg == WM_THEMECHANGED) {
    Invalidate();
    if (FCurrentCalendarView) FCurrentCalendarView->Invalidate();
  }
  if (Message.Msg == WM_WININICHANGE) {
    // Done for both views, even while they are hidden. Each compares with its stored settings
    // first, so a second notification of the same change has no effect.
    FDaysView->UpdateFirstWeekDay();
    FTimeView->UpdateLocaleTimeFlags();
  }
  TCustomControlEh::WndProc(Message);
}

// ==== the pop-up form ============================================================================================

TPopupDateTimeCalendarFormEh::TPopupDateTimeCalendarFormEh(TComponent* AOwner) : TCustomDropDownFormEh(AOwner, 0) {
  SetFormElements(TDropDownFormElementsEh());
  SetBorderWidth(0);
  // With the key preview on, the form sees Escape before the calendar does and can close.
  SetKeyPreview(true);
  SetFormStyle(fsStayOnTop);
  FCalendar = new TDateTimeCalendarPickerEh(this);
  FCalendar->SetParent(this);
  FCalendar->SetLeft(0);
  FCalendar->SetTop(0);
  FCalendar->SetDateTime(Now());
  FCalendar->SetTimeUnits(TCalendarDateTimeUnitsEh{cdtuYearEh, cdtuMonthEh, cdtuDayEh, cdtuHourEh, cdtuMinuteEh,
                                                   cdtuSecondEh});
  // The result is set before Close, so the closing code can already tell an accepted date from a
  // cancelled one.
  FCalendar->OnDateTimeSelected = [this](TObject*) {
    SetModalResult(mrOk);
    Close();
  };
  UpdateSize();
}

TPopupDateTimeCalendarFormEh::~TPopupDateTimeCalendarFormEh() { Destroying(); }

void TPopupDateTimeCalendarFormEh::UpdateSize() {
  if (!FCalendar) return;
  SetClientWidth(FCalendar->Width());
  SetClientHeight(FCalendar->Height());
}

// Escape closes as cancelled and is consumed; other keys go on to the inherited handler.
void TPopupDateTimeCalendarFormEh::KeyDown(Word& Key, TShiftState Shift) {
  if (Key == VK_ESCAPE) {
    SetModalResult(mrCancel);
    Close();
    Key = 0;
    return;
  }
  TCustomDropDownFormEh::KeyDown(Key, Shift);
}

void TPopupDateTimeCalendarFormEh::ClosePicker() {
  // A picker that is already hidden is left alone, so its earlier result is not replaced by a
  // cancel.
  if (!Visible()) return;
  SetModalResult(mrCancel);
  Close();
}

void TPopupDateTimeCalendarFormEh::SetPickerFont(TFont* AFont, bool) {
  // The calendar takes this as a new master font and enlarges it by a tenth, so the size is
  // measured after the assignment.
  FCalendar->Font()->Assign(AFont);
  Integer W = 0, H = 0;
  FCalendar->GetRecommendedSize(W, H);
  FCalendar->SetBounds(0, 0, W, H);
  UpdateSize();
}

// Prepares the calendar completely, with date, start view and size, and then shows the form
// without waiting for it to close. The outcome arrives later through CloseCallback.
void TPopupDateTimeCalendarFormEh::ShowPicker(const TPoint& Pos, const TPickerCloseCallbackEh& CloseCallback,
                                              TDateTime ADateTime) {
  FCalendar->SetDateTime(ADateTime);
  FCalendar->ResetStartCalendarView();
  Integer W = 0, H = 0;
  FCalendar->GetRecommendedSize(W, H);
  FCalendar->SetBounds(0, 0, W, H);
  UpdateSize();
  FCloseCallback = CloseCallback;
  // Kept as members because ExecuteNomodal gets plain pointers and returns while the form is still
  // open. They live until the next ShowPicker or the end of the form.
  FDynParams = std::make_unique<TDynVarsEh>(nullptr);
  FSysParams = std::make_unique<TEditControlDropDownFormSysParams>();
  // Clears the result of the last use, since the same form can be shown again.
  SetModalResult(mrNone);
  // The rectangle has no area: the form is placed at a point and not along the edge of a control.
  ExecuteNomodal(TRect(Pos.X, Pos.Y, Pos.X, Pos.Y), nullptr, daLeft, FDynParams.get(), FSysParams.get(),
                 [this](TCustomForm*, bool Accept, TDynVarsEh*, TDropDownFormSysParams*) {
                   // Free both parameter objects only after the callback returned (they may be in use).
                   auto Cb = FCloseCallback;
                   // The member is cleared before the call, so the callback runs once. If it opens
                   // the picker again, the new callback it stores is not wiped afterwards.
                   FCloseCallback = nullptr;
                   if (Cb) Cb(this, Accept);
                 });
  // Gives the calendar the focus so that its keys work at once.
  if (FCalendar->CanFocus()) FCalendar->SetFocus();
}
