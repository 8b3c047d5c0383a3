// The calendar picker on real windows: drilling through the views and back, the days view's first weekday
// and ISO week numbers (checked against python3), the years and decades views, the today label, the time
// page's arrows and auto-repeat, the five-minute steps and the draw style's colours and fonts.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QWidget>
#include <memory>

#include "framework/controls/Forms.h"
#include "framework/rtl/DateUtils.h"
#include "framework/rtl/ScopeGuard.h"
#include "grid/base/GridLibVCL.h"
#include "grid/editors/DateTimeCalendarPickersEh.h"
#include "tests/common/FormFixture.h"

namespace {

TDateTime DT(Word Y, Word M, Word D, Word H = 0, Word N = 0, Word S = 0) { return EncodeDateTime(Y, M, D, H, N, S, 0); }

class Calendar : public TFormTest {
 protected:
  void SetUp() override {
    MakeForm(80, 60, 400, 360);
    Picker = new TDateTimeCalendarPickerEh(Form);
    Picker->SetParent(Form);
    Picker->SetDateTime(DT(2026, 3, 15, 10, 20, 30));
    Picker->OnDateTimeSelected = [this](TObject*) { ++Selected; };
    Show(20);
  }
  void ClickCell(TCustomCalendarViewEh* View, Integer Col, Integer Row, TMouseButton B = mbLeft) {
    const TRect R = View->CalcCellRect(Col, Row);
    Driver->ClickAt(View, TPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2), B);
    Driver->ProcessEvents(5);
  }
  void Png(TWinControl* C, const char* Name) {
    Driver->ProcessEvents(20);
    EXPECT_TRUE(Driver->SavePng(C, QDir::temp().filePath(QString("kez_calendar_%1.png").arg(Name))));
  }
  TDateTimeCalendarPickerEh* Picker = nullptr;
  int Selected = 0;
};

TEST_F(Calendar, DrillsFromDecadesDownToADayAndBack) {
  EXPECT_EQ(Picker->CurrentCalendarView(), Picker->DaysView());
  Png(Picker, "days");
  // The date label goes one view coarser each time; the decades view is the end.
  for (TCustomCalendarViewEh* Expected : std::initializer_list<TCustomCalendarViewEh*>{
           Picker->MonthsView(), Picker->YearsView(), Picker->DecadesView(), Picker->DecadesView()}) {
    Driver->Click(Picker->DateInfo());
    Driver->ProcessEvents(5);
    EXPECT_EQ(Picker->CurrentCalendarView(), Expected);
  }
  EXPECT_EQ(Picker->DateInfo()->Visible(), true);
  Png(Picker, "decades");
  // Decade 2010-2019 is cell (2, 0): the year keeps its last digit.
  EXPECT_EQ(Picker->DecadesView()->CellText(2, 0), "2010-\n2019  ");
  ClickCell(Picker->DecadesView(), 2, 0);
  EXPECT_EQ(Picker->CurrentCalendarView(), Picker->YearsView());
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd", Picker->DateTime()), "2016-03-15");
  Png(Picker, "years");
  ClickCell(Picker->YearsView(), 2, 2);  // 2019 is outside the decade but can be picked
  EXPECT_EQ(Picker->CurrentCalendarView(), Picker->MonthsView());
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd", Picker->DateTime()), "2019-03-15");
  Png(Picker, "months");
  ClickCell(Picker->MonthsView(), 1, 0);  // February: the day is clamped
  EXPECT_EQ(Picker->CurrentCalendarView(), Picker->DaysView());
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn", Picker->DateTime()), "2019-02-15 10:20");
  const TGridCoord Cell = Picker->DaysView()->SelectedCell();
  EXPECT_EQ(Selected, 0);
  ClickCell(Picker->DaysView(), Cell.X + 1, Cell.Y);
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn", Picker->DateTime()), "2019-02-16 10:20");
  EXPECT_EQ(Selected, 1);
  // A right click goes back one view; Ctrl+Enter too, Enter goes forward.
  ClickCell(Picker->DaysView(), 3, 3, mbRight);
  EXPECT_EQ(Picker->CurrentCalendarView(), Picker->MonthsView());
  Word Key = VK_RETURN;
  Picker->CurrentCalendarView()->ViewKeyDown(Key, TShiftState{ssCtrl});
  EXPECT_EQ(Picker->CurrentCalendarView(), Picker->YearsView());
  Key = VK_RETURN;
  Picker->CurrentCalendarView()->ViewKeyDown(Key, TShiftState());
  EXPECT_EQ(Picker->CurrentCalendarView(), Picker->MonthsView());
}

TEST_F(Calendar, YearsAndDecadesOfTwentyTwentySix) {
  Picker->SetDateTime(DT(2026, 6, 1));
  TYearsCalendarViewEh* Y = Picker->YearsView();
  Y->SetDate(Picker->DateTime());
  EXPECT_EQ(Y->CellText(0, 0), "2019");
  EXPECT_EQ(Y->CellText(3, 2), "2030");
  EXPECT_TRUE(Y->CellOutsidePeriod(0, 0));
  EXPECT_TRUE(Y->CellOutsidePeriod(3, 2));
  EXPECT_FALSE(Y->CellOutsidePeriod(1, 0));
  EXPECT_EQ(Y->GetDateInfoText(), "2020-2029");
  TDecadesCalendarViewEh* D = Picker->DecadesView();
  D->SetDate(Picker->DateTime());
  EXPECT_EQ(D->CellDecade(0, 0), 1990);
  EXPECT_EQ(D->CellDecade(3, 2), 2100);
  EXPECT_TRUE(D->CellOutsidePeriod(0, 0));
  EXPECT_TRUE(D->CellOutsidePeriod(3, 2));
  EXPECT_EQ(D->GetDateInfoText(), "2000-2099");
  // A year or decade change from 29 February of a leap year does nothing.
  Y->SetDate(DT(2024, 2, 29));
  TDateTime Out;
  EXPECT_FALSE(Y->TryDateFromCell(TGridCoord{2, 0}, Out));  // 2021
  EXPECT_TRUE(Y->TryDateFromCell(TGridCoord{1, 2}, Out));   // 2028
  // Periods: page down in the days view is one month on, the day clamped.
  Picker->SetDateTime(DT(2026, 1, 31, 8, 0));
  Picker->NextPeriod(false);
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn", Picker->DateTime()), "2026-02-28 08:00");
}

// Paging reaches the first and the last month of the calendar and stops there; the day and the time of day are
// kept, also before 30 December 1899 (where a moment is its day minus its time).
TEST_F(Calendar, PagingReachesTheCalendarsFirstAndLastMonths) {
  struct Case {
    TDateTime From;
    bool Next;
    const char* To;
  } Cases[] = {{DT(1, 2, 15, 10, 20), false, "0001-01-15 10:20"}, {DT(1, 1, 15, 10, 20), false, "0001-01-15 10:20"},
               {DT(9999, 11, 30, 8, 5), true, "9999-12-30 08:05"}, {DT(9999, 12, 30, 8, 5), true, "9999-12-30 08:05"},
               {DT(1850, 3, 15, 18, 0), false, "1850-02-15 18:00"}, {DT(1899, 12, 29, 6, 0), true, "1900-01-29 06:00"}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.To);
    Picker->SetDateTime(C.From);
    if (C.Next)
      Picker->NextPeriod(false);
    else
      Picker->PriorPeriod(false);
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn", Picker->DateTime()), C.To);
  }
  // A year back in the months view, from the second year to the first.
  Picker->SetDateTime(DT(2, 3, 10, 9, 0));
  Driver->Click(Picker->DateInfo());
  Driver->ProcessEvents(5);
  ASSERT_EQ(Picker->CurrentCalendarView(), Picker->MonthsView());
  Picker->PriorPeriod(false);
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn", Picker->DateTime()), "0001-03-10 09:00");
  // A day clicked in 1850 is that day at the time kept.
  Picker->SetDateTime(DT(1850, 2, 15, 18, 0));
  ClickCell(Picker->MonthsView(), 1, 0);
  ASSERT_EQ(Picker->CurrentCalendarView(), Picker->DaysView());
  const TGridCoord Cell = Picker->DaysView()->SelectedCell();
  ASSERT_GE(Cell.X, 1);
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd", Picker->DaysView()->CellDate(Cell.X, Cell.Y)), "1850-02-15");
  ClickCell(Picker->DaysView(), Cell.X == 7 ? Cell.X - 1 : Cell.X + 1, Cell.Y);
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn", Picker->DateTime()), Cell.X == 7 ? "1850-02-14 18:00" : "1850-02-16 18:00");
}

TEST_F(Calendar, WeekStartAndIsoWeekNumbersOfTwentyTwentySix) {
  TDaysCalendarViewEh* V = Picker->DaysView();
  // Monday first: June 2026 begins on a Monday, shown first.
  V->SetDate(DT(2026, 6, 10));
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd", V->StartDate()), "2026-06-01");
  EXPECT_EQ(V->CellText(1, 0), FormatSettings.ShortDayNames[1]);
  // Every row of every month against python's isocalendar.
  QStringList Days;
  std::vector<Integer> Weeks;
  for (Word M = 1; M <= 12; ++M) {
    V->SetDate(DT(2026, M, 1));
    for (Integer R = 1; R <= 6; ++R) {
      Days << FormatDateTime("yyyy-mm-dd", V->CellDate(1, R));
      Weeks.push_back(V->RowWeekNo(R));
    }
  }
  QProcess P;
  P.start("python3", {"-c",
                      "import sys,datetime\n"
                      "for l in sys.stdin.read().split():\n"
                      "  print(datetime.date.fromisoformat(l).isocalendar()[1])\n"});
  P.write(Days.join('\n').toUtf8());
  P.closeWriteChannel();
  ASSERT_TRUE(P.waitForFinished(30000));
  const QStringList Py = QString::fromUtf8(P.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(Py.size(), Integer(Weeks.size()));
  for (Integer I = 0; I < Py.size(); ++I) EXPECT_EQ(Weeks[size_t(I)], Py[I].toInt()) << Days[I].toStdString();
  Png(Picker, "days_june");
  // Sunday first: March 2026 begins on a Sunday, so the first row is the week before.
  auto Reset = ScopeGuard([&] {
    SetLocaleFirstDayOfWeekEh(-1);
    V->UpdateFirstWeekDay();
  });
  SetLocaleFirstDayOfWeekEh(6);
  Picker->Perform(WM_WININICHANGE, 0, 0);
  V->SetDate(DT(2026, 3, 10));
  EXPECT_EQ(V->FirstWeekDayNum(), 6);
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd", V->StartDate()), "2026-02-22");
  EXPECT_EQ(V->CellText(1, 0), FormatSettings.ShortDayNames[0]);
  // The week number is that of the row's first day, a Sunday.
  EXPECT_EQ(V->RowWeekNo(1), 8);
  Png(Picker, "days_sunday_first");
}

TEST_F(Calendar, TodayLabelPicksTodayThenClosesThePopUp) {
  TPopupDateTimeCalendarFormEh* Popup = NewObject<TPopupDateTimeCalendarFormEh>(Form);
  bool Closed = false, Accepted = false;
  Popup->ShowPicker(Form->ClientToScreen(TPoint(10, 10)),
                    [&](TObject*, bool Accept) {
                      Closed = true;
                      Accepted = Accept;
                    },
                    DT(2020, 1, 1, 7, 45));
  Driver->ProcessEvents(20);
  TDateTimeCalendarPickerEh* C = Popup->Calendar();
  EXPECT_TRUE(C->TodayInfo()->Visible());
  EXPECT_EQ(C->TodayInfo()->InfoText(), QStringLiteral("Cегодня: ") + DateToStr(Date()) + " ");
  Png(Popup, "popup");
  Driver->Click(C->TodayInfo());
  Driver->ProcessEvents(5);
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn", C->DateTime()), FormatDateTime("yyyy-mm-dd", Date()) + " 07:45");
  EXPECT_FALSE(Closed);
  Driver->Click(C->TodayInfo());
  Driver->ProcessEvents(10);
  EXPECT_TRUE(Closed);
  EXPECT_TRUE(Accepted);
  EXPECT_EQ(Popup->ModalResult(), mrOk);
}

TEST_F(Calendar, TimePageArrowsRepeatAndRegions) {
  Picker->SetTimeUnits(TCalendarDateTimeUnitsEh{cdtuYearEh, cdtuMonthEh, cdtuDayEh, cdtuHourEh, cdtuMinuteEh,
                                                cdtuSecondEh});
  Picker->SetDateTime(DT(2026, 12, 31, 23, 59, 59));
  Picker->ChangeView(Picker->TimeView(), true, false);
  TTimeCalendarViewEh* T = Picker->TimeView();
  EXPECT_FALSE(Picker->TodayInfo()->Visible());
  const Integer HourCol = T->ColOfType(tcvctHourEh), MinCol = T->ColOfType(tcvctMinuteEh);
  ASSERT_EQ(HourCol, 1);
  ASSERT_EQ(T->OkButtonCol(), 5);
  Png(Picker, "time");
  ClickCell(T, HourCol, 1);
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", Picker->DateTime()), "2026-12-31 00:59:59");
  ClickCell(T, MinCol, 1);
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", Picker->DateTime()), "2026-12-31 00:00:59");
  ClickCell(T, MinCol, 3);
  EXPECT_EQ(FormatDateTime("hh:nn:ss", Picker->DateTime()), "00:59:59");
  // Holding the minute's down arrow: one step at once, the timer at 400 ms, then 100 ms per tick while the
  // mouse stays on the arrow; releasing stops it.
  const TRect R = T->CalcCellRect(MinCol, 3);
  const TPoint Mid((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
  Driver->MouseDown(T, Mid);
  EXPECT_EQ(FormatDateTime("hh:nn", Picker->DateTime()), "00:58");
  EXPECT_TRUE(T->Timer()->Enabled());
  EXPECT_EQ(T->Timer()->Interval(), 400u);
  T->RepeatTimerTick();
  EXPECT_EQ(T->Timer()->Interval(), 100u);
  EXPECT_EQ(FormatDateTime("hh:nn", Picker->DateTime()), "00:57");
  Driver->MouseMove(T, TPoint(2, 2));
  T->RepeatTimerTick();
  EXPECT_EQ(FormatDateTime("hh:nn", Picker->DateTime()), "00:57");
  Driver->MouseUp(T, TPoint(2, 2));
  EXPECT_FALSE(T->Timer()->Enabled());
  // Keyboard regions: Right runs hours, minutes, seconds, OK and wraps; Up steps the active unit.
  T->ResetRegion();
  std::vector<TTimeCalendarViewActiveRegionEh> Seen;
  for (int I = 0; I < 4; ++I) {
    Word K = VK_RIGHT;
    T->ViewKeyDown(K, TShiftState());
    Seen.push_back(T->ActiveRegion());
  }
  EXPECT_EQ(Seen, (std::vector<TTimeCalendarViewActiveRegionEh>{tcarMinutesEh, tcarSecondsEh, tcarOKButtonEh,
                                                                 tcarHoursEh}));
  Word K = VK_UP;
  T->ViewKeyDown(K, TShiftState());
  EXPECT_EQ(FormatDateTime("hh", Picker->DateTime()), "01");
  // A click on the hour value drills into the hours view; picking 15 returns to the time page.
  ClickCell(T, HourCol, 2);
  EXPECT_EQ(Picker->CurrentCalendarView(), Picker->Hours24View());
  Png(Picker, "hours");
  ClickCell(Picker->Hours24View(), 7, 1);
  EXPECT_EQ(Picker->CurrentCalendarView(), Picker->TimeView());
  EXPECT_EQ(FormatDateTime("hh", Picker->DateTime()), "15");
  ClickCell(T, MinCol, 2);
  EXPECT_EQ(Picker->CurrentCalendarView(), Picker->MinutesView());
  Png(Picker, "minutes");
  ClickCell(Picker->MinutesView(), 2, 1);
  EXPECT_EQ(FormatDateTime("hh:nn", Picker->DateTime()), "15:30");
  ClickCell(T, T->ColOfType(tcvctSecondEh), 2);
  Png(Picker, "seconds");
  ClickCell(Picker->SecondsView(), 0, 0, mbRight);
  EXPECT_EQ(Picker->CurrentCalendarView(), Picker->TimeView());
  // OK reports the selection.
  ClickCell(T, T->OkButtonCol(), 5);
  EXPECT_EQ(Selected, 1);
}

TEST_F(Calendar, FiveMinuteStepsNeverReachSixty) {
  EXPECT_EQ(RoundToFiveUnitMarkEh(58), 0);
  EXPECT_EQ(RoundToFiveUnitMarkEh(57), 55);
  EXPECT_EQ(RoundToFiveUnitMarkEh(3), 5);
  Picker->SetTimeUnits(TCalendarDateTimeUnitsEh{cdtuHourEh, cdtuMinuteEh, cdtuSecondEh});
  Picker->ChangeView(Picker->MinutesView(), true, false);
  struct Case {
    Word Min;
    bool Vert, Forward;
    const char* Result;
  } Cases[] = {{53, false, true, "10:00"}, {55, false, true, "10:00"}, {2, false, false, "10:55"},
               {45, true, true, "10:05"},  {10, true, false, "10:50"}, {20, false, true, "10:25"}};
  for (const Case& C : Cases) {
    Picker->SetDateTime(DT(2026, 5, 5, 10, C.Min, 0));
    if (C.Vert)
      Picker->MinutesView()->StepVert(C.Forward);
    else
      Picker->MinutesView()->StepHorz(C.Forward);
    EXPECT_EQ(FormatDateTime("hh:nn", Picker->DateTime()), C.Result) << C.Min;
  }
  // Seconds the same way, the minute untouched.
  Picker->SetDateTime(DT(2026, 5, 5, 10, 7, 58));
  Picker->SecondsView()->SetDate(Picker->DateTime());
  Picker->ChangeView(Picker->SecondsView(), true, false);
  Picker->SecondsView()->StepHorz(true);
  EXPECT_EQ(FormatDateTime("hh:nn:ss", Picker->DateTime()), "10:07:05");
}

TEST_F(Calendar, TimeUnitsWithoutADateStartOnTheTimePage) {
  Picker->SetTimeUnits(TCalendarDateTimeUnitsEh{cdtuHourEh, cdtuMinuteEh});
  Picker->ResetStartCalendarView();
  EXPECT_EQ(Picker->CurrentCalendarView(), Picker->TimeView());
  EXPECT_FALSE(Picker->PriorPeriodButton()->Visible());
  EXPECT_FALSE(Picker->DateInfo()->Visible());
  TTimeCalendarViewEh* T = Picker->TimeView();
  EXPECT_EQ(T->ColTypes().size(), 7u);
  EXPECT_EQ(T->VisibleRegions().size(), 3u);
  Word K = VK_RIGHT;
  T->ViewKeyDown(K, TShiftState());
  K = VK_RIGHT;
  T->ViewKeyDown(K, TShiftState());
  EXPECT_EQ(T->ActiveRegion(), tcarOKButtonEh);
  K = VK_RIGHT;
  T->ViewKeyDown(K, TShiftState());
  EXPECT_EQ(T->ActiveRegion(), tcarHoursEh);
  // A 12-hour clock shows an AM/PM column and 3 for 15:00.
  const TFormatSettings Saved = FormatSettings;
  auto Restore = ScopeGuard([&] {
    FormatSettings = Saved;
    T->UpdateLocaleTimeFlags();
  });
  FormatSettings.LongTimeFormat = "h:nn:ss AM/PM";
  FormatSettings.TimeAMString = "AM";
  FormatSettings.TimePMString = "PM";
  Picker->Perform(WM_WININICHANGE, 0, 0);
  EXPECT_TRUE(T->AmPm12());
  EXPECT_GE(T->ColOfType(tcvctAmPmEh), 0);
  Picker->SetDateTime(DT(2026, 5, 5, 15, 0, 0));
  EXPECT_EQ(T->CellText(T->ColOfType(tcvctHourEh), 2), "3");
  EXPECT_EQ(T->CellText(T->ColOfType(tcvctAmPmEh), 2), "PM");
  Png(Picker, "time_12h");
}

QImage Rgb(TBitmap* B) { return B->ToImage().convertToFormat(QImage::Format_RGB32); }

// A fresh rendering of C, in C's client coordinates.
QImage Rendered(TWinControl* C) {
  const QImage Img = C->Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QPoint Client = ToQPoint(C->ClientToScreen(TPoint(0, 0))) - C->Widget()->mapToGlobal(QPoint(0, 0));
  return Img.copy(Client.x(), Client.y(), C->ClientWidth(), C->ClientHeight());
}

// What the screen shows of C: the last picture its window flushed, in C's client coordinates. A change that is
// not repainted stays on it.
QImage OnScreen(TTestDriver* Driver, TWinControl* C) {
  Driver->ProcessEvents(20);
  QWidget* Top = C->Widget()->window();
  const QPoint At = ToQPoint(C->ClientToScreen(TPoint(0, 0))) - Top->mapToGlobal(QPoint(0, 0));
  return Top->screen()
      ->grabWindow(Top->winId(), At.x(), At.y(), C->ClientWidth(), C->ClientHeight())
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

bool Inked(QRgb P, QRgb Paper) {
  const int D = std::abs(qRed(P) - qRed(Paper)) + std::abs(qGreen(P) - qGreen(Paper)) +
                std::abs(qBlue(P) - qBlue(Paper));
  return D > 150;
}

// The strokes of ink across the middle half of R's height: runs of columns that hold some ink.
int Strokes(const QImage& Img, const TRect& R) {
  const QRgb Paper = Img.pixel(R.Left + 1, R.Top + 1);
  int Count = 0;
  bool In = false;
  for (int X = R.Left; X < R.Right; ++X) {
    bool Ink = false;
    for (int Y = R.Top + R.Height() / 4; Y < R.Bottom - R.Height() / 4 && !Ink; ++Y)
      Ink = Inked(Img.pixel(X, Y), Paper);
    if (Ink && !In) ++Count;
    In = Ink;
  }
  return Count;
}

// Each column of the days view is titled with its weekday's name, in either first day of the week.
TEST_F(Calendar, WeekdayTitlesNameTheirColumns) {
  const TFormatSettings Saved = FormatSettings;
  auto Restore = ScopeGuard([&] {
    FormatSettings = Saved;
    SetLocaleFirstDayOfWeekEh(-1);
    Picker->Perform(WM_WININICHANGE, 0, 0);
  });
  // Names that can be counted on the screen: Monday one stroke, ..., Sunday seven.
  for (int D = 0; D < 7; ++D) FormatSettings.ShortDayNames[D] = String(D == 0 ? 7 : D, u'I');
  TDaysCalendarViewEh* V = Picker->DaysView();
  for (Integer First : {0, 6}) {  // Monday, Sunday
    SetLocaleFirstDayOfWeekEh(First);
    Picker->Perform(WM_WININICHANGE, 0, 0);
    ASSERT_EQ(V->FirstWeekDayNum(), First);
    const QImage Img = Rendered(V);
    for (Integer Col = 1; Col <= 7; ++Col) {
      const int Day = int((First + Col - 1) % 7) + 1;  // 1 = Monday
      EXPECT_EQ(Strokes(Img, V->CalcCellRect(Col, 0)), Day) << "first day " << First << ", column " << Col;
    }
  }
}

// The time page: an up arrow above each value and a down arrow below it, nothing else in those columns' other rows;
// a 12-hour clock with seconds shares the view's whole width among its columns, the values alike.
TEST_F(Calendar, TimePageArrowsAndTwelveHourColumns) {
  const TFormatSettings Saved = FormatSettings;
  TTimeCalendarViewEh* T = Picker->TimeView();
  auto Restore = ScopeGuard([&] {
    FormatSettings = Saved;
    Picker->Perform(WM_WININICHANGE, 0, 0);
  });
  Picker->SetTimeUnits(TCalendarDateTimeUnitsEh{cdtuYearEh, cdtuMonthEh, cdtuDayEh, cdtuHourEh, cdtuMinuteEh,
                                                cdtuSecondEh});
  Picker->SetDateTime(DT(2026, 5, 5, 15, 30, 45));
  Picker->ChangeView(T, true, false);
  Driver->ProcessEvents(20);
  const QImage Img = Rendered(T);
  const QRgb Arrow = qRgb(GetRValue(ColorToRGB(clWindowText)), GetGValue(ColorToRGB(clWindowText)),
                          GetBValue(ColorToRGB(clWindowText)));
  // The arrow's four lines from the top, by their lengths in arrow-coloured pixels.
  auto ArrowLines = [&](Integer Col, Integer Row) {
    const TRect R = T->CalcCellRect(Col, Row);
    const int Cx = (R.Left + R.Right) / 2, Cy = (R.Top + R.Bottom) / 2;
    std::vector<int> Lines;
    for (int Y = Cy - 2; Y <= Cy + 1; ++Y) {
      int N = 0;
      for (int X = Cx - 5; X <= Cx + 5; ++X) N += Img.pixel(X, Y) == Arrow;
      Lines.push_back(N);
    }
    return Lines;
  };
  const std::vector<int> Up{1, 3, 5, 7}, Down{7, 5, 3, 1}, None{0, 0, 0, 0};
  for (const auto Type : {tcvctHourEh, tcvctMinuteEh, tcvctSecondEh}) {
    const Integer Col = T->ColOfType(Type);
    EXPECT_EQ(ArrowLines(Col, 1), Up) << Col;
    EXPECT_EQ(ArrowLines(Col, 3), Down) << Col;
    for (Integer Row : {0, 4}) EXPECT_EQ(ArrowLines(Col, Row), None) << Col << ", row " << Row;
  }

  FormatSettings.LongTimeFormat = "h:nn:ss AM/PM";
  FormatSettings.TimeAMString = "AM";
  FormatSettings.TimePMString = "PM";
  Picker->Perform(WM_WININICHANGE, 0, 0);
  Driver->ProcessEvents(20);
  ASSERT_TRUE(T->AmPm12());
  Integer Sum = 0;
  for (Integer I = 0; I < T->ColCount(); ++I) Sum += T->ColWidths(I);
  EXPECT_EQ(Sum, T->ClientWidth());
  const Integer H = T->ColWidths(T->ColOfType(tcvctHourEh)), M = T->ColWidths(T->ColOfType(tcvctMinuteEh)),
                S = T->ColWidths(T->ColOfType(tcvctSecondEh));
  EXPECT_LE(std::abs(H - M), 1) << H << " " << M;
  EXPECT_LE(std::abs(S - M), 2) << S << " " << M;  // the seconds take what is left of the third
  EXPECT_EQ(T->CellText(T->ColOfType(tcvctHourEh), 2), "3");
  Png(Picker, "time_12h_seconds");
}

// The screen follows the picker: the day under the pointer is lit and goes dark when the pointer leaves; on the time
// page each arrow key moves the lit unit.
TEST_F(Calendar, ScreenFollowsThePointerAndTheKeys) {
  TDaysCalendarViewEh* V = Picker->DaysView();
  const QImage Plain = OnScreen(Driver.get(), V);
  const TRect R = V->CalcCellRect(3, 3);
  Driver->SystemMove(Form, V->ClientToScreen(TPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2)));
  const QImage Lit = OnScreen(Driver.get(), V);
  EXPECT_FALSE(Lit == Plain);
  EXPECT_TRUE(Lit == Rendered(V));
  Driver->SystemMove(Form, Form->ClientToScreen(TPoint(Form->ClientWidth() - 3, Form->ClientHeight() - 3)));
  EXPECT_TRUE(OnScreen(Driver.get(), V) == Plain);

  Picker->SetTimeUnits(TCalendarDateTimeUnitsEh{cdtuYearEh, cdtuMonthEh, cdtuDayEh, cdtuHourEh, cdtuMinuteEh,
                                                cdtuSecondEh});
  TTimeCalendarViewEh* T = Picker->TimeView();
  Picker->ChangeView(T, true, false);
  Driver->Focus(Picker);
  QImage Before = OnScreen(Driver.get(), T);
  for (int I = 0; I < 4; ++I) {
    Driver->KeyClick(VK_RIGHT);
    const QImage After = OnScreen(Driver.get(), T);
    EXPECT_FALSE(After == Before) << I;
    EXPECT_TRUE(After == Rendered(T)) << I;
    Before = After;
  }
  EXPECT_EQ(T->ActiveRegion(), tcarHoursEh);
}


// Period changes slide and view changes zoom through the transformator laid over the views; the frames
// run from the old picture to the new one, whose last state is the new picture itself. Frames are checked
// by drawing them for a given elapsed time, never by timing the run.
TEST_F(Calendar, PeriodsSlideAndViewsZoomToTheNewPicture) {
  TImageTransformatorEh* T = Picker->ImageTrans();
  ASSERT_NE(T, nullptr);
  EXPECT_FALSE(T->Visible());
  EXPECT_EQ(T->BoundsRect(), Picker->DaysView()->BoundsRect());
  auto EndsOnTheNewPicture = [&] {
    T->DrawFrame(T->TransformTime());
    EXPECT_TRUE(Rgb(T->ResultBitmap()) == Rgb(T->Bitmap2()));
    EXPECT_FALSE(Rgb(T->Bitmap1()) == Rgb(T->Bitmap2()));
  };

  // Next month: the new month comes in from the right.
  Driver->Click(Picker->NextPeriodButton());
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd", Picker->DateTime()), "2026-04-15");
  EXPECT_FALSE(T->Visible()) << "shown only while it runs";
  EXPECT_GE(T->FramesDrawn(), 1);
  EXPECT_EQ(T->TransformStyle(), itsRightToLeftTransformEh);
  EXPECT_EQ(T->TransformTime(), 250);
  EndsOnTheNewPicture();
  // Halfway, the right half of March is on the left and the left half of April on the right.
  T->DrawFrame(125);
  const QImage Mid = Rgb(T->ResultBitmap()), Old = Rgb(T->Bitmap1()), New = Rgb(T->Bitmap2());
  const int W = Mid.width(), Half = int(std::nearbyint(W / 2.0)), Y = Mid.height() / 2;
  for (int X = 0; X < W; X += 7)
    EXPECT_EQ(Mid.pixel(X, Y), X < W - Half ? Old.pixel(X + Half, Y) : New.pixel(X - (W - Half), Y)) << X;
  T->SetVisible(true);
  T->BringToFront();
  Png(Picker, "mid_slide");
  T->SetVisible(false);

  // Back one month: from the left. A step inside the month does not animate.
  Driver->Click(Picker->PriorPeriodButton());
  EXPECT_EQ(T->TransformStyle(), itsLeftToRightTransformEh);
  EndsOnTheNewPicture();
  T->SetTransformStyle(itsTransparentTransformEh);
  Picker->SetDateTimeAnimated(DT(2026, 3, 20));
  EXPECT_EQ(T->TransformStyle(), itsTransparentTransformEh);

  // Out to the months view: the days shrink into the new view's selected cell.
  Driver->Click(Picker->DateInfo());
  ASSERT_EQ(Picker->CurrentCalendarView(), Picker->MonthsView());
  EXPECT_EQ(T->TransformStyle(), itsZoomOutTransformEh);
  EXPECT_EQ(T->TransformTime(), 300);
  const TGridCoord March = Picker->MonthsView()->SelectedCell();
  EXPECT_EQ(T->ZoomWinRect(), Picker->MonthsView()->CalcCellRect(March.X, March.Y));
  EndsOnTheNewPicture();
  // Into June: the new days view grows out of June's cell.
  const TRect June = Picker->MonthsView()->CalcCellRect(1, 1);
  ClickCell(Picker->MonthsView(), 1, 1);
  ASSERT_EQ(Picker->CurrentCalendarView(), Picker->DaysView());
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd", Picker->DateTime()), "2026-06-20");
  EXPECT_EQ(T->TransformStyle(), itsZoomInTransformEh);
  EXPECT_EQ(T->ZoomWinRect(), June);
  EndsOnTheNewPicture();
  T->DrawFrame(150);
  T->SetVisible(true);
  T->BringToFront();
  Png(Picker, "mid_zoom");
  T->SetVisible(false);

  // A time of 0 or 1 draws no frame: the picture of the last reset stays.
  T->Reset(Picker->DaysView(), Picker->MonthsView());
  const QImage Reset = Rgb(T->ResultBitmap());
  for (Integer Time : {0, 1}) {
    T->SetTransformTime(Time);
    T->AnimatedTransform();
    EXPECT_EQ(T->FramesDrawn(), 0);
    EXPECT_TRUE(Rgb(T->ResultBitmap()) == Reset);
  }
}

TEST(CalendarDrawStyle, ColoursAndFonts) {
  TDateTimeCalendarPickerDrawStyleEh* S = DateTimeCalendarPickerDrawStyleEh();
  // The week-number font: 80 % of the calendar font, one point less when that is the same size.
  TFont Cal, WeekNo;
  struct Case {
    Integer Size, Expected;
  } Cases[] = {{8, 6}, {1, 0}, {10, 8}, {12, 10}};
  for (const Case& C : Cases) {
    Cal.SetSize(C.Size);
    S->SetCalendarWeekNoFontData(nullptr, &Cal, &WeekNo);
    EXPECT_EQ(WeekNo.Size(), C.Expected) << C.Size;
  }
  TFont Master;
  Master.SetSize(10);
  S->SetCalendarFontData(nullptr, &Master, &Cal);
  EXPECT_EQ(Cal.Size(), 11);
  EXPECT_EQ(Cal.Name(), "Segoe UI");
  // Holidays are red-based; a new base colour posts one theme change.
  EXPECT_NE(S->HolidayFontColor(), S->NormalCellFontColor());
  EXPECT_EQ(S->InsideHorzFrameColor(), S->InsideVertFrameColor());
  const TColor Old = S->HolidayBaseFontColor();
  S->SetHolidayBaseFontColor(clBlue);
  EXPECT_NE(S->HolidayFontColor(), ChangeColorLightnessEh(TColor(255), 100));
  S->SetHolidayBaseFontColor(Old);
}

}  // namespace
