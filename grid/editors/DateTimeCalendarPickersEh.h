// The calendar picker: one view at a time (decades, years, months, days, the time page and the hour, minute
// and second views), each a small grid on the grid engine; drilling from coarse views into finer ones and
// back, period buttons, a date label and a "today" label; the shared draw style; and the pop-up form through
// which edit controls drop a calendar down (IPopupDateTimePickerEh).
//
// Contract:
//  * The picker's DateTime is the one value every view shows; a view only replaces its own component when a
//    cell is picked (the month view clamps the day, the decade and year views refuse 29 February of a
//    common year).
//  * Days view: six weeks from the locale's first weekday on or before the first of the month, ISO 8601
//    week numbers of each row's first shown day.
//  * Minute and second steps land on five-unit marks and wrap to 0 rather than reaching 60.
//  * OnDateTimeSelected fires when the finest view is clicked, the time page's OK is pressed, or the today
//    label is clicked while the date already is today.
#pragma once

#include <memory>
#include <vector>

#include "framework/controls/ExtCtrls.h"
#include "grid/base/DropDownFormEh.h"
#include "grid/base/ImageTransformatorEh.h"
#include "grid/base/ToolCtrlsEh.h"
#include "grid/engine/GridsEh.h"

// Declares a date and time picker in which one control, TDateTimeCalendarPickerEh, holds the value
// and a set of grid views, one of them current. A view keeps a copy of the date, maps a cell to a
// date with TryDateFromCell and maps the date back to a cell with SelectedCell, while the Step
// methods and GetNextPeriodDate cover movement by key and by period. Colours come from one
// replaceable draw style and are copied by FillFrom into buffers that the painting code reads. The
// pop-up form wraps a picker and passes date and unit requests straight to it, so edit controls
// need to know only IPopupDateTimePickerEh.
class TDateTimeCalendarPickerEh;

enum TInteractiveInputMethodEh { iimKeyboardEh, iimMouseEh };
enum TDateTimePickCalendarButtonStyleEh { cmpsPriorPeriodEh, cmpsNextPeriodEh };
// These are independent flags rather than alternatives. One cell can be today, a holiday and
// selected at the same time, so a cell's state is passed as a set and drawing code has to decide
// which flag wins for each colour.
enum TCalendarViewDrawStateItemEh { cvdsSelectedEh, cvdsHotTrackEh, cvdsPressedEh, cvdsNowEh, cvdsHolidayEh };
using TCalendarViewDrawStateEh = TSet<TCalendarViewDrawStateItemEh, 8>;

// ==== draw style ================================================================================================

class TDateTimeCalendarPickerDrawStyleEh {
 public:
  TDateTimeCalendarPickerDrawStyleEh() = default;
  virtual ~TDateTimeCalendarPickerDrawStyleEh() = default;
  virtual bool CanDrawSelectionByStyle();
  // The view arrives as a plain TControl, so an override that needs anything specific to a view
  // has to cast it first. State may hold several flags at once; test each one rather than
  // comparing the whole set with a single value.
  virtual void DrawCalendarViewCellBackgraund(TControl* CalendarView, TCanvas* Canvas, const TRect& ARect,
                                              TCalendarViewDrawStateEh State);
  virtual void SetCalendarFontData(TControl* Calendar, TFont* MasterFont, TFont* CalendarFont);
  // Starts from the calendar font, not from the master font, so SetCalendarFontData must have
  // filled CalendarFont before this runs. In the other order the week numbers would follow the
  // previous font.
  virtual void SetCalendarWeekNoFontData(TControl* Calendar, TFont* CalendarFont, TFont* CalendarWeekNoFont);

  TColor HolidayBaseFontColor() const { return FHolidayBaseFontColor; }
  void SetHolidayBaseFontColor(TColor Value);
  // This getter and the colour getters after it are not virtual. A derived style cannot replace
  // them through a base pointer; it can set the holiday base colour or override the virtual
  // drawing and font methods above.
  TColor HolidayFontColor();
  TColor HolidayOutsidePeriodFontColor();
  TColor HolidaySelectedFontColor();
  TColor HotTrackCellBrushColor();
  TColor HotTrackCellFontColor();
  TColor InsideHorzFrameColor();
  TColor InsideVertFrameColor();
  TColor NormalCellBrushColor();
  TColor NormalCellFontColor();
  TColor OutsidePeriodCellFontColor();
  TColor SelectedCellBrushColor();
  TColor SelectedCellFontColor();
  TColor TodayCellFrameColor();

 private:
  // clDefault is a marker and not a paintable colour, so callers of HolidayBaseFontColor must be
  // ready to receive it. Painting should go through HolidayFontColor and its two variants instead.
  TColor FHolidayBaseFontColor = clDefault;
  // clNone means that no colour is present. Until something assigns them, this field and the two
  // after it hold nothing that can be painted with.
  TColor FHotTrackCellBrushColor = clNone;
  TColor FHotTrackCellBrushColor1 = clNone;
  TColor FHotTrackCellBrushColor2 = clNone;
};

// The pointer is borrowed. Do not keep it across a call to SetDateTimeCalendarPickerDrawStyleEh,
// because the style it points to then passes to that caller, who may free it.
TDateTimeCalendarPickerDrawStyleEh* DateTimeCalendarPickerDrawStyleEh();
// Installs a draw style (owned from then on) and answers the previous one (the caller's to free).
TDateTimeCalendarPickerDrawStyleEh* SetDateTimeCalendarPickerDrawStyleEh(TDateTimeCalendarPickerDrawStyleEh* Style);

// The thirteen colours a view paints with.
struct TCalendarColorsEh {
  // The defaults are system colour constants, so a buffer can already be painted from before
  // FillFrom has run.
  TColor NormalCellBrushColor = clWindow, NormalCellFontColor = clWindowText;
  TColor HotTrackCellBrushColor = clWindow, HotTrackCellFontColor = clWindowText;
  TColor SelectedCellBrushColor = clHighlight, SelectedCellFontColor = clHighlightText;
  TColor TodayCellFrameColor = clHighlight, OutsidePeriodCellFontColor = clGrayText;
  TColor InsideHorzFrameColor = clBtnFace, InsideVertFrameColor = clBtnFace;
  // All three holiday colours start out the same. Until FillFrom runs, a holiday that is selected
  // or outside the period has the same font colour as any other holiday.
  TColor HolidayFontColor = clRed, HolidaySelectedFontColor = clRed, HolidayOutsidePeriodFontColor = clRed;
  // The colours are copied by value. A style installed or altered later does not reach a buffer
  // until this is called again for that buffer.
  void FillFrom(TDateTimeCalendarPickerDrawStyleEh* Style);
};

// Takes the colours in as plain public members, so cell drawing reads them directly from the
// buffer without asking the draw style for every cell.
class TCustomCalendarViewPaintBufferEh : public TPersistent, public TCalendarColorsEh {
  DECLARE_CLASS(TCustomCalendarViewPaintBufferEh, TPersistent)
 public:
  TCustomCalendarViewPaintBufferEh() = default;
};

class TDateTimePickCalendarPaintBufferEh : public TPersistent, public TCalendarColorsEh {
  DECLARE_CLASS(TDateTimePickCalendarPaintBufferEh, TPersistent)
 public:
  TDateTimePickCalendarPaintBufferEh();
  ~TDateTimePickCalendarPaintBufferEh() override;
  // The buffer owns the font through FCalendarWeekNoFont, so the pointer is valid only while the
  // buffer lives and must not be freed by the caller.
  TFont* CalendarWeekNoFont() const { return FCalendarWeekNoFont.get(); }

 private:
  std::unique_ptr<TFont> FCalendarWeekNoFont;
};

// ==== views =====================================================================================================

class TCustomCalendarViewEh : public TCustomGridEh {
  DECLARE_CLASS(TCustomCalendarViewEh, TCustomGridEh)
 public:
  explicit TCustomCalendarViewEh(TComponent* AOwner);
  ~TCustomCalendarViewEh() override;

  virtual bool ShowNextView(bool Forward, bool Animated);
  virtual void LayoutCells();
  // The default leaves both arguments as they came in. A caller must therefore set them to usable
  // values first, or it would read uninitialised sizes from a view that has no recommendation.
  virtual void GetRecommendedSize(Integer& AWidth, Integer& AHeight) { (void)AWidth; (void)AHeight; }
  // Repainting is enough for a view whose cells depend on nothing but the date. A view that caches
  // something derived from the date has to override this and refresh the cache as well.
  virtual void DateTimeChanged() { Invalidate(); }
  virtual void UpdatePaintBuffer();
  virtual void PrepareCellColors(bool Hot, bool Selected, TColor& BrushColor, TColor& FontColor);
  // The empty bodies here and in StepVert mean that a view without its own stepping ignores such a
  // step and its date stays put.
  virtual void StepHorz(bool Forward) { (void)Forward; }
  virtual void StepVert(bool Forward) { (void)Forward; }
  virtual void DateTimeSelected();
  virtual bool DateInViewRange(TDateTime ADateTime) { (void)ADateTime; return true; }
  virtual String GetDateInfoText() { return QStringLiteral("TCustomCalendarViewEh.GetDateInfoText"); }
  // Returns the date unchanged, so moving by a period has no effect in a view that does not
  // override this.
  virtual TDateTime GetNextPeriodDate(bool MoveForward, TDateTime ADateTime) {
    (void)MoveForward;
    return ADateTime;
  }
  // The time page and the hour, minute and second views answer false; the decade, year, month and
  // day views inherit this true.
  virtual bool ShowTodayInfo() { return true; }
  // On false ADateTime is left as it was, so the result must be tested before the date is used. An
  // override should be the inverse of SelectedCell: the cell that SelectedCell reports for a date
  // has to lead back to that date.
  virtual bool TryDateFromCell(const TGridCoord& Cell, TDateTime& ADateTime) {
    (void)Cell;
    (void)ADateTime;
    return false;
  }
  // The cell that shows the view's date (-1, -1 when none).
  virtual TGridCoord SelectedCell() { return TGridCoord{-1, -1}; }
  // The cell text as drawn (tests and the day view's sample read it).
  virtual String CellText(Integer ACol, Integer ARow) { (void)ACol; (void)ARow; return String(); }

  TDateTimeCalendarPickerEh* Picker() const;
  TDateTime Date() const { return FDate; }
  void SetDate(TDateTime Value);
  TCustomCalendarViewPaintBufferEh* PaintBuffer() const { return FPaintBuffer.get(); }
  bool SelectNextViewOnClick() const { return FSelectNextViewOnClick; }
  TPoint MousePos() const { return FMousePos; }
  void UpdateMousePos();
  // Keys forwarded by the picker.
  virtual void ViewKeyDown(Word& Key, TShiftState Shift);
  // Mouse handling, also callable from tests: Cell presses and releases (button, cell).
  virtual void CellDown(TMouseButton Button, const TGridCoord& Cell);
  // Works on a cell and a button rather than on pixels, which keeps the click logic apart from
  // mouse messages. The pressed cell is kept in FDownCell, so a release can be compared with the
  // press that came before it.
  virtual void CellUp(TMouseButton Button, const TGridCoord& Cell);

  void Resize() override;
  void DrawCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState State) override;
  void Paint() override;

 protected:
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  // The parameter MousePos hides the accessor of the same name inside this method. Code here that
  // wants the remembered position has to read FMousePos.
  bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, const TPoint& MousePos) override;
  void WndProc(TMessage& Message) override;
  // Draws the text of a value cell with the background of its state.
  void DrawValueCell(const TRect& ARect, const String& Text, bool Selected, bool OutsidePeriod, bool Today = false);
  bool IsHotCell(Integer ACol, Integer ARow);
  void SplitEvenly(bool Horz, Integer Total, Integer From, Integer Count);

  // This is a copy beside the picker's own FDateTime, not a reference to it. The two must be
  // brought into step through SetDate, otherwise SelectedCell marks the cell of an old date.
  TDateTime FDate;
  // The starting value (-1, -1) lies outside the client area, so no cell counts as being under the
  // mouse before a real position has been stored.
  TPoint FMousePos{-1, -1};
  std::unique_ptr<TCustomCalendarViewPaintBufferEh> FPaintBuffer;
  bool FSelectNextViewOnClick = true;
  // Grid coordinates start at 0, so (-1, -1) can never equal a real cell and stands for no press
  // in progress.
  TGridCoord FDownCell{-1, -1};
};

// A 4 x 3 grid of periods (decades, years, months).
class TDecadesCalendarViewEh : public TCustomCalendarViewEh {
  DECLARE_CLASS(TDecadesCalendarViewEh, TCustomCalendarViewEh)
 public:
  explicit TDecadesCalendarViewEh(TComponent* AOwner);
  Integer CellDecade(Integer ACol, Integer ARow);
  String CellText(Integer ACol, Integer ARow) override;
  void DrawCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState State) override;
  bool DateInViewRange(TDateTime ADateTime) override;
  String GetDateInfoText() override;
  TDateTime GetNextPeriodDate(bool MoveForward, TDateTime ADateTime) override;
  void StepHorz(bool Forward) override;
  void StepVert(bool Forward) override;
  bool TryDateFromCell(const TGridCoord& Cell, TDateTime& ADateTime) override;
  TGridCoord SelectedCell() override;
  // A century has ten decades and a decade has ten years, while a 4 by 3 grid has twelve cells.
  // The decade and year views therefore have two cells to spare, and this test tells them apart
  // from the period's own cells.
  bool CellOutsidePeriod(Integer ACol, Integer ARow);
};

class TYearsCalendarViewEh : public TCustomCalendarViewEh {
  DECLARE_CLASS(TYearsCalendarViewEh, TCustomCalendarViewEh)
 public:
  explicit TYearsCalendarViewEh(TComponent* AOwner);
  Integer CellYear(Integer ACol, Integer ARow);
  String CellText(Integer ACol, Integer ARow) override;
  void DrawCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState State) override;
  bool DateInViewRange(TDateTime ADateTime) override;
  String GetDateInfoText() override;
  TDateTime GetNextPeriodDate(bool MoveForward, TDateTime ADateTime) override;
  void StepHorz(bool Forward) override;
  void StepVert(bool Forward) override;
  // Only the year may change, so the rest of the date has to exist in the new year. With 29
  // February 2024 as the date, the cell for 2028 can be picked, while the cell for 2023 is refused
  // because that year has no such day.
  bool TryDateFromCell(const TGridCoord& Cell, TDateTime& ADateTime) override;
  TGridCoord SelectedCell() override;
  bool CellOutsidePeriod(Integer ACol, Integer ARow);
};

class TMonthsCalendarViewEh : public TCustomCalendarViewEh {
  DECLARE_CLASS(TMonthsCalendarViewEh, TCustomCalendarViewEh)
 public:
  explicit TMonthsCalendarViewEh(TComponent* AOwner);
  String CellText(Integer ACol, Integer ARow) override;
  void DrawCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState State) override;
  bool DateInViewRange(TDateTime ADateTime) override;
  String GetDateInfoText() override;
  TDateTime GetNextPeriodDate(bool MoveForward, TDateTime ADateTime) override;
  void StepHorz(bool Forward) override;
  void StepVert(bool Forward) override;
  // Keeps the year and time and shortens the day where the new month is too short. From 31
  // January, picking April gives 30 April, and picking February gives the 28th, or the 29th in a
  // leap year.
  bool TryDateFromCell(const TGridCoord& Cell, TDateTime& ADateTime) override;
  // The twelve months fill the 4 by 3 grid exactly, so every cell belongs to the shown year and
  // this class needs no test for cells outside the period.
  TGridCoord SelectedCell() override;
};

// Describes one shown day. The picker supplies these through CreateDayInfoItem and FillDayInfo,
// which puts the decision about holidays in the picker rather than in the day view.
struct TDaysCalendarViewDayInfoItem {
  TDateTime Date;
  bool IsHoliday = false;
};

class TDaysCalendarViewEh : public TCustomCalendarViewEh {
  DECLARE_CLASS(TDaysCalendarViewEh, TCustomCalendarViewEh)
 public:
  explicit TDaysCalendarViewEh(TComponent* AOwner);
  TDateTime StartDate() const { return FStartDate; }
  Integer FirstWeekDayNum() const { return FFirstWeekDayNum; }
  // 0 when the row shows no week number.
  Integer RowWeekNo(Integer ARow);
  // The day of a day cell (r >= 1, c >= 1).
  TDateTime CellDate(Integer ACol, Integer ARow);
  // The index is not checked. A negative value turns into a huge one through the cast to size_t,
  // so callers must stay between 0 and the last entry. The reference points into the vector and
  // must not be held while the list is rebuilt.
  const TDaysCalendarViewDayInfoItem& DayInfo(Integer Index) const { return FDatesInfoList[size_t(Index)]; }
  String CellText(Integer ACol, Integer ARow) override;
  void DrawCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState State) override;
  // Day cells begin at column 1 and row 1. Row 0 is left for the weekday titles and column 0 for
  // the week numbers, each with a drawing method of its own that can be overridden separately.
  virtual void DrawDayCell(Integer ACol, Integer ARow, const TRect& ARect);
  virtual void DrawWeekDayTitleCell(Integer ACol, Integer ARow, const TRect& ARect);
  // An ISO week runs from Monday to Sunday, but a row starts on the locale's first weekday. Where
  // that is Sunday, the row's first day still belongs to the ISO week that ends on it, so the
  // number shown is one week behind that of the row's other six days.
  virtual void DrawWeekNoCell(Integer ACol, Integer ARow, const TRect& ARect);
  void LayoutCells() override;
  void GetRecommendedSize(Integer& AWidth, Integer& AHeight) override;
  // Overrides the plain repaint because a new date can lie in another month. The first shown day
  // and the stored day records then have to change too.
  void DateTimeChanged() override;
  bool DateInViewRange(TDateTime ADateTime) override;
  String GetDateInfoText() override;
  TDateTime GetNextPeriodDate(bool MoveForward, TDateTime ADateTime) override;
  void StepHorz(bool Forward) override;
  void StepVert(bool Forward) override;
  bool TryDateFromCell(const TGridCoord& Cell, TDateTime& ADateTime) override;
  TGridCoord SelectedCell() override;
  // Re-reads the locale's first weekday; recomputes the start date when it changed.
  void UpdateFirstWeekDay();

 protected:
  void WndProc(TMessage& Message) override;
  // Goes back from the first of the month to the locale's first weekday. If the first is a
  // Wednesday and weeks start on Monday, the view starts two days earlier. At most six days come
  // before the first, so the longest month needs 6 + 31 = 37 cells and always fits in the 42 of
  // six weeks.
  void RecalcStartDate();
  std::vector<TDaysCalendarViewDayInfoItem> FDatesInfoList;
  Integer FFirstWeekDayNum = 0;
  // Derived from the date and FFirstWeekDayNum. Whoever changes either of them must call
  // RecalcStartDate, or the cells will show dates that do not match the weekday titles.
  TDateTime FStartDate;
};

// The common base of the hour, minute and second views.
class TTimeUnitCalendarViewEh : public TCustomCalendarViewEh {
  DECLARE_CLASS(TTimeUnitCalendarViewEh, TCustomCalendarViewEh)
 public:
  explicit TTimeUnitCalendarViewEh(TComponent* AOwner);
  bool ShowNextView(bool Forward, bool Animated) override;
  bool ShowTodayInfo() override { return false; }
  void ViewKeyDown(Word& Key, TShiftState Shift) override;
  void CellUp(TMouseButton Button, const TGridCoord& Cell) override;
  // Back to the time page.
  void BackToTimeView();
};

class THours24CalendarViewEh : public TTimeUnitCalendarViewEh {
  DECLARE_CLASS(THours24CalendarViewEh, TTimeUnitCalendarViewEh)
 public:
  explicit THours24CalendarViewEh(TComponent* AOwner);
  // Virtual so that the 12-hour view can arrange the hours differently while it inherits
  // TryDateFromCell, StepHorz, DateInViewRange and the period methods.
  virtual Integer CellHour(Integer ACol, Integer ARow);
  String CellText(Integer ACol, Integer ARow) override;
  void DrawCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState State) override;
  bool DateInViewRange(TDateTime ADateTime) override;
  String GetDateInfoText() override;
  TDateTime GetNextPeriodDate(bool MoveForward, TDateTime ADateTime) override;
  void StepHorz(bool Forward) override;
  void StepVert(bool Forward) override;
  bool TryDateFromCell(const TGridCoord& Cell, TDateTime& ADateTime) override;
  TGridCoord SelectedCell() override;
  void CellUp(TMouseButton Button, const TGridCoord& Cell) override;
};

class THours12CalendarViewEh : public THours24CalendarViewEh {
  DECLARE_CLASS(THours12CalendarViewEh, THours24CalendarViewEh)
 public:
  explicit THours12CalendarViewEh(TComponent* AOwner);
  // The cell's text cannot replace this call. On a 12-hour clock both midnight and noon read as
  // 12, so code that needs the actual hour must ask for it here.
  Integer CellHour(Integer ACol, Integer ARow) override;
  String CellText(Integer ACol, Integer ARow) override;
  void DrawCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState State) override;
  void StepVert(bool Forward) override;
  TGridCoord SelectedCell() override;
  void CellUp(TMouseButton Button, const TGridCoord& Cell) override;
  void Paint() override;

 protected:
  bool FRow0Drawn = false;
  bool FRow3Drawn = false;
};

class TMinutesCalendarViewEh : public TTimeUnitCalendarViewEh {
  DECLARE_CLASS(TMinutesCalendarViewEh, TTimeUnitCalendarViewEh)
 public:
  explicit TMinutesCalendarViewEh(TComponent* AOwner);
  // UnitOf and WithUnit isolate what differs between minutes and seconds. The seconds view
  // overrides both and inherits the cell text, drawing, stepping and picking, so those methods
  // must reach the unit through this pair and not decode minutes directly.
  virtual Integer UnitOf(TDateTime D);
  // Replaces one unit and keeps the rest of the value. For 10:47:20 and the value 30, the minute
  // view gives 10:30:20 and the seconds view gives 10:47:30.
  virtual TDateTime WithUnit(TDateTime D, Integer Value);
  String CellText(Integer ACol, Integer ARow) override;
  void DrawCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState State) override;
  bool DateInViewRange(TDateTime ADateTime) override;
  String GetDateInfoText() override;
  TDateTime GetNextPeriodDate(bool MoveForward, TDateTime ADateTime) override;
  void StepHorz(bool Forward) override;
  void StepVert(bool Forward) override;
  bool TryDateFromCell(const TGridCoord& Cell, TDateTime& ADateTime) override;
  TGridCoord SelectedCell() override;
  void CellUp(TMouseButton Button, const TGridCoord& Cell) override;

 protected:
  // The result has to land on a cell, and the cells hold 0, 5, 10 and so on up to 55. A step of 5
  // from 55 makes 60, for which there is no cell, so it becomes 0.
  void StepBy(Integer Delta);
};

class TSecondsCalendarViewEh : public TMinutesCalendarViewEh {
  DECLARE_CLASS(TSecondsCalendarViewEh, TMinutesCalendarViewEh)
 public:
  explicit TSecondsCalendarViewEh(TComponent* AOwner);
  Integer UnitOf(TDateTime D) override;
  TDateTime WithUnit(TDateTime D, Integer Value) override;
  bool DateInViewRange(TDateTime ADateTime) override;
  String GetDateInfoText() override;
  TDateTime GetNextPeriodDate(bool MoveForward, TDateTime ADateTime) override;
};

// Rounds a minute or second step to a five-unit mark; 60 wraps to 0 (the cells run from 0 to 55).
Integer RoundToFiveUnitMarkEh(Integer Value);

// ---- the time page ----------------------------------------------------------------------------------------------

enum TTimeCalendarViewColTypeEh { tcvctHourEh, tcvctMinuteEh, tcvctSecondEh, tcvctAmPmEh, tcvctColonEh, tcvctBlankEh };
// The AM/PM column has a column type but no region, so it cannot become the active region. The OK
// button is the reverse case: a region without a column type.
enum TTimeCalendarViewActiveRegionEh { tcarHoursEh, tcarMinutesEh, tcarSecondsEh, tcarOKButtonEh };

class TTimeCalendarViewEh : public TCustomCalendarViewEh {
  DECLARE_CLASS(TTimeCalendarViewEh, TCustomCalendarViewEh)
 public:
  explicit TTimeCalendarViewEh(TComponent* AOwner);
  ~TTimeCalendarViewEh() override;

  // Computed from FHoursFormat instead of being stored, so it cannot disagree with the format
  // after the locale's clock has been read again.
  bool AmPm12() const { return FHoursFormat == htfAmPm12hEh; }
  void IncrementHour(Integer N);
  void IncrementMinute(Integer N);
  void IncrementSecond(Integer N);
  // The set and order of columns can differ after a rebuild. Do not carry a column number across
  // this call; look it up again with ColOfType or OkButtonCol.
  void ResetGrid();
  void ResetRegion();
  // Re-reads the locale's clock; a change rebuilds the grid.
  void UpdateLocaleTimeFlags();

  String GetDateInfoText() override;
  TDateTime GetNextPeriodDate(bool MoveForward, TDateTime ADateTime) override;
  bool ShowTodayInfo() override { return false; }
  void LayoutCells() override;
  void DateTimeChanged() override;
  String CellText(Integer ACol, Integer ARow) override;
  void DrawCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState State) override;
  void ViewKeyDown(Word& Key, TShiftState Shift) override;
  void CellDown(TMouseButton Button, const TGridCoord& Cell) override;
  void CellUp(TMouseButton Button, const TGridCoord& Cell) override;

  virtual void MouseWheelStep(const TPoint& MousePos, bool Up);
  virtual void HoursRegionKey(Integer Action);
  virtual void MinutesRegionKey(Integer Action);
  virtual void OkRegionKey(Integer Action);
  virtual void StartButtonRepeat(const TGridCoord& Cell, Integer ButtonType);
  virtual void SecondsRegionKey(Integer Action);
  virtual void SelectNextRegion(bool Forward);
  // Takes no arguments, so what to repeat has to come from FPressedCell and FPressedButtonType.
  // Those must describe the held button for as long as the timer runs.
  virtual void RepeatTimerTick();

  TTimeCalendarViewActiveRegionEh ActiveRegion() const { return FActiveRegion; }
  const std::vector<TTimeCalendarViewColTypeEh>& ColTypes() const { return FColTypes; }
  Integer OkButtonCol() const { return FOkButtonCol; }
  const std::vector<TTimeCalendarViewActiveRegionEh>& VisibleRegions() const { return FVisibleRegions; }
  TTimer* Timer() const { return FTimer; }
  // The column of a unit's value (-1 when not shown).
  Integer ColOfType(TTimeCalendarViewColTypeEh Type) const;

 protected:
  bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, const TPoint& MousePos) override;
  void WndProc(TMessage& Message) override;
  void StepButton(Integer ButtonType);
  void RegionKey(Integer Action);

  TTimeCalendarViewActiveRegionEh FActiveRegion = tcarHoursEh;
  TAmPmPosEh FAmPmPos = appAmPmSuffixEh;
  THoursTimeFormatEh FHoursFormat = htf24hEh;
  std::vector<TTimeCalendarViewColTypeEh> FColTypes;
  Integer FOkButtonCol = 0;
  // Here -1 means that no button is held. It belongs together with FPressedCell, and the two
  // should be set and cleared as a pair.
  Integer FPressedButtonType = -1;
  TGridCoord FPressedCell{-1, -1};
  TTimer* FTimer = nullptr;
  // The entries have the same signature as HoursRegionKey, MinutesRegionKey, SecondsRegionKey and
  // OkRegionKey, so a key action can be handed to a region's handler without a switch over the
  // regions.
  std::vector<std::function<void(Integer)>> FRegionProcList;
  // Holds the regions that are on the page now, which may be fewer than the enumeration has.
  // FActiveRegion should be one of them; otherwise keys would go to a unit that the user cannot
  // see.
  std::vector<TTimeCalendarViewActiveRegionEh> FVisibleRegions;
};

// ==== buttons and labels =========================================================================================

class TDateTimePickCalendarButtonEh : public TSpeedButtonEh {
  DECLARE_CLASS(TDateTimePickCalendarButtonEh, TSpeedButtonEh)
 public:
  explicit TDateTimePickCalendarButtonEh(TComponent* AOwner);
  TDateTimePickCalendarButtonStyleEh Style() const { return FStyle; }
  // Repaints even when the style is unchanged. The style starts as the prior period, so a button
  // for the next period has to be given its style explicitly.
  void SetStyle(TDateTimePickCalendarButtonStyleEh Value) { FStyle = Value; Invalidate(); }
  TDateTimeCalendarPickerEh* PickCalendar() const;
  void Paint() override;

 protected:
  void PaintHotBackground();
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  TDateTimePickCalendarButtonStyleEh FStyle = cmpsPriorPeriodEh;
};

// A button in all but its looks: only painting is replaced, while the mouse handling and the hot
// background come from the button class. The inherited style has no part in choosing a direction
// for a label.
class TDateTimePickCalendarDateInfoLabelEh : public TDateTimePickCalendarButtonEh {
  DECLARE_CLASS(TDateTimePickCalendarDateInfoLabelEh, TDateTimePickCalendarButtonEh)
 public:
  explicit TDateTimePickCalendarDateInfoLabelEh(TComponent* AOwner) : TDateTimePickCalendarButtonEh(AOwner) {}
  void Paint() override;
};

class TDateTimePickCalendarTodayInfoLabelEh : public TDateTimePickCalendarButtonEh {
  DECLARE_CLASS(TDateTimePickCalendarTodayInfoLabelEh, TDateTimePickCalendarButtonEh)
 public:
  explicit TDateTimePickCalendarTodayInfoLabelEh(TComponent* AOwner) : TDateTimePickCalendarButtonEh(AOwner) {}
  String InfoText() const;
  void Paint() override;
};

// ==== the picker ==================================================================================================

class TDateTimeCalendarPickerEh : public TCustomControlEh {
  DECLARE_CLASS(TDateTimeCalendarPickerEh, TCustomControlEh)
 public:
  explicit TDateTimeCalendarPickerEh(TComponent* AOwner);
  ~TDateTimeCalendarPickerEh() override;

  // The item is returned by value. A derived picker can preset its fields here, but extra fields
  // of a derived item type would be cut off on return.
  virtual TDaysCalendarViewDayInfoItem CreateDayInfoItem() { return TDaysCalendarViewDayInfoItem(); }
  // Uses the picker's own font by default. Override it where the calendar should follow the font
  // of another control.
  virtual TFont* GetMasterFont() { return Font(); }
  virtual void AnimateHeight(Integer NewHeight);
  virtual void UpdateTodayInfoVisible();
  virtual void InfoLabelClick(TObject* Sender);
  virtual void GetRecommendedSize(Integer& AWidth, Integer& AHeight);
  // Handled is passed by reference, so an override can report that it has dealt with the click.
  // The caller must give it a value beforehand.
  virtual void PeriodButtonClick(TObject* Sender, bool& Handled);
  virtual void UserAction(Integer Code);
  virtual void UpdatePaintBuffer();
  virtual void ChangeView(TCustomCalendarViewEh* View, bool ZoomIn, bool Animated);
  virtual void NextPeriod(bool Animated);
  virtual void PriorPeriod(bool Animated);
  virtual void UpdateViewList();
  virtual void DateTimeSelected();
  // Fills an item for the given day and is the place to override in order to mark holidays. It may
  // be called for days of the neighbouring months too, since the day view's six weeks reach beyond
  // the shown month.
  virtual void FillDayInfo(TDaysCalendarViewDayInfoItem& Item, TDateTime ADate);

  void RecomndedSize(Integer RecClientWidth, Integer RecClientHeight) { (void)RecClientWidth; (void)RecClientHeight; }
  void ResetStartCalendarView();
  void SetDateTimeAnimated(TDateTime Value);

  TCustomCalendarViewEh* CurrentCalendarView() const { return FCurrentCalendarView; }
  TDateTime DateTime() const { return FDateTime; }
  void SetDateTime(TDateTime Value);
  TCalendarDateTimeUnitsEh TimeUnits() const { return FTimeUnits; }
  void SetTimeUnits(const TCalendarDateTimeUnitsEh& Value);
  TInteractiveInputMethodEh InputMethod() const { return FInputMethod; }
  void SetInputMethod(TInteractiveInputMethodEh Value);
  // Refers to the live list and not to a copy. Do not call UpdateViewList while iterating over it.
  const std::vector<TCustomCalendarViewEh*>& CalendarViewList() const { return FCalendarViewList; }
  TDateTimePickCalendarPaintBufferEh* PaintBuffer() const { return FPaintBuffer.get(); }
  // Derives the calendar font from the master font (the draw style's rule).
  void UpdateCalendarFont(TFont* MasterFont);

  TDecadesCalendarViewEh* DecadesView() const { return FDecadesView; }
  TYearsCalendarViewEh* YearsView() const { return FYearsView; }
  TMonthsCalendarViewEh* MonthsView() const { return FMonthsView; }
  TDaysCalendarViewEh* DaysView() const { return FDaysView; }
  TTimeCalendarViewEh* TimeView() const { return FTimeView; }
  THours24CalendarViewEh* Hours24View() const { return FHours24View; }
  THours12CalendarViewEh* Hours12View() const { return FHours12View; }
  TMinutesCalendarViewEh* MinutesView() const { return FMinutesView; }
  TSecondsCalendarViewEh* SecondsView() const { return FSecondsView; }
  TDateTimePickCalendarButtonEh* PriorPeriodButton() const { return FPriorPeriodButton; }
  TDateTimePickCalendarButtonEh* NextPeriodButton() const { return FNextPeriodButton; }
  TDateTimePickCalendarDateInfoLabelEh* DateInfo() const { return FDateInfo; }
  TDateTimePickCalendarTodayInfoLabelEh* TodayInfo() const { return FTodayInfo; }
  // Laid over the views for the length of one animated change of view or period; hidden otherwise.
  TImageTransformatorEh* ImageTrans() const { return FImageTrans; }

  // Carries no date of its own; a handler reads DateTime from the picker that raised it.
  TNotifyEvent OnDateTimeSelected;

  void Resize() override;
  void Paint() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void WndProc(TMessage& Message) override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, const TPoint& MousePos) override;
  void FontChanged() override;
  // Animations need a shown picker with room for the transformator.
  bool CanAnimate() const;
  // Shows the transformator over the views for one transition.
  void RunImageTrans();

  // The pointers are plain, so clearing or rebuilding the list frees no view. The typed fields
  // below give access to a view whether or not it is in the list.
  std::vector<TCustomCalendarViewEh*> FCalendarViewList;
  TCustomCalendarViewEh* FCurrentCalendarView = nullptr;
  TDateTimePickCalendarDateInfoLabelEh* FDateInfo = nullptr;
  TDateTime FDateTime;
  TDaysCalendarViewEh* FDaysView = nullptr;
  TDecadesCalendarViewEh* FDecadesView = nullptr;
  THours12CalendarViewEh* FHours12View = nullptr;
  THours24CalendarViewEh* FHours24View = nullptr;
  TImageTransformatorEh* FImageTrans = nullptr;
  TInteractiveInputMethodEh FInputMethod = iimMouseEh;
  bool FInternalFontSet = false;
  TMinutesCalendarViewEh* FMinutesView = nullptr;
  TMonthsCalendarViewEh* FMonthsView = nullptr;
  TDateTimePickCalendarButtonEh* FNextPeriodButton = nullptr;
  // Owned here and separate from the views' own paint buffers, so a change of colours has to be
  // carried into both kinds.
  std::unique_ptr<TDateTimePickCalendarPaintBufferEh> FPaintBuffer;
  TDateTimePickCalendarButtonEh* FPriorPeriodButton = nullptr;
  TSecondsCalendarViewEh* FSecondsView = nullptr;
  TCalendarDateTimeUnitsEh FTimeUnits;
  TTimeCalendarViewEh* FTimeView = nullptr;
  TDateTimePickCalendarTodayInfoLabelEh* FTodayInfo = nullptr;
  TYearsCalendarViewEh* FYearsView = nullptr;
  TPoint FMousePos{-1, -1};
};

// ==== the pop-up form ============================================================================================

using TPickerCloseCallbackEh = std::function<void(TObject* Picker, bool Accept)>;

// What an edit control needs of a drop-down calendar.
struct IPopupDateTimePickerEh {
  // Lets an object be destroyed through a pointer to this interface, which a form with two base
  // classes depends on.
  virtual ~IPopupDateTimePickerEh() = default;
  virtual TDateTime GetPickerDateTime() = 0;
  virtual TCalendarDateTimeUnitsEh GetPickerTimeUnits() = 0;
  virtual bool IsPopupDateTimePicker() = 0;
  // True: the pop-up keeps the focus while it is open.
  virtual bool PickerTakesFocus() = 0;
  virtual void ClosePicker() = 0;
  virtual void SetPickerTimeUnits(const TCalendarDateTimeUnitsEh& Units) = 0;
  virtual void SetPickerFont(TFont* AFont, bool Flag) = 0;
  virtual void ShowPicker(const TPoint& Pos, const TPickerCloseCallbackEh& CloseCallback, TDateTime ADateTime) = 0;
  virtual void UpdatePickerSize() = 0;
};

class TPopupDateTimeCalendarFormEh : public TCustomDropDownFormEh, public IPopupDateTimePickerEh {
  DECLARE_CLASS(TPopupDateTimeCalendarFormEh, TCustomDropDownFormEh)
 public:
  explicit TPopupDateTimeCalendarFormEh(TComponent* AOwner);
  ~TPopupDateTimeCalendarFormEh() override;
  TDateTimeCalendarPickerEh* Calendar() const { return FCalendar; }
  void UpdateSize() override;

  // FCalendar is used without a check here and in the unit methods below, so the constructor must
  // have created the picker before the interface is handed out.
  TDateTime GetPickerDateTime() override { return FCalendar->DateTime(); }
  TCalendarDateTimeUnitsEh GetPickerTimeUnits() override { return FCalendar->TimeUnits(); }
  bool IsPopupDateTimePicker() override { return true; }
  // An edit control has to expect losing the focus while this form is open and must not take that
  // loss as a reason to close it.
  bool PickerTakesFocus() override { return true; }
  void ClosePicker() override;
  void SetPickerTimeUnits(const TCalendarDateTimeUnitsEh& Units) override { FCalendar->SetTimeUnits(Units); }
  void SetPickerFont(TFont* AFont, bool Flag) override;
  void ShowPicker(const TPoint& Pos, const TPickerCloseCallbackEh& CloseCallback, TDateTime ADateTime) override;
  // The form's own virtual UpdateSize does the work, so sizing asked for through the interface and
  // through the form base gives the same result.
  void UpdatePickerSize() override { UpdateSize(); }

 protected:
  void KeyDown(Word& Key, TShiftState Shift) override;

 private:
  TDateTimeCalendarPickerEh* FCalendar = nullptr;
  // A copy of the caller's function, so a temporary passed to ShowPicker may go away while the
  // form is open. Anything it captured by reference must still exist when the form closes.
  TPickerCloseCallbackEh FCloseCallback;
  std::unique_ptr<TDynVarsEh> FDynParams;
  std::unique_ptr<TDropDownFormSysParams> FSysParams;
};

// The unit's start-up (the draw style, the library's pop-up calendar class) and end.
void DateTimeCalendarPickersEhInitialization();
// Pointers obtained from DateTimeCalendarPickerDrawStyleEh must not be used after this call, so no
// picker should still be painting by then.
void DateTimeCalendarPickersEhFinalization();
