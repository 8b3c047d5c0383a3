// The time page's arrows as painted: above each value an arrow pointing up, below it one pointing down.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <vector>

#include "framework/controls/Forms.h"
#include "framework/rtl/DateUtils.h"
#include "grid/editors/DateTimeCalendarPickersEh.h"
#include "tests/common/FormFixture.h"

namespace {

class CalendarArrows : public TFormTest {
 protected:
  void SetUp() override {
    MakeForm(80, 60, 400, 360);
    Picker = new TDateTimeCalendarPickerEh(Form);
    Picker->SetParent(Form);
    Picker->SetTimeUnits(TCalendarDateTimeUnitsEh{cdtuYearEh, cdtuMonthEh, cdtuDayEh, cdtuHourEh, cdtuMinuteEh,
                                                  cdtuSecondEh});
    Picker->SetDateTime(EncodeDateTime(2026, 3, 15, 10, 20, 30, 0));
    Show(20);
  }
  TDateTimeCalendarPickerEh* Picker = nullptr;
};

// The widths, top to bottom, of the runs of dark pixels in Rect of Shot (rows with none left out).
std::vector<int> DarkRowWidths(const QImage& Shot, const TRect& Rect) {
  std::vector<int> W;
  for (int Y = Rect.Top; Y < Rect.Bottom; ++Y) {
    int N = 0;
    for (int X = Rect.Left; X < Rect.Right; ++X)
      if (qGray(Shot.pixel(X, Y)) < 80) ++N;
    if (N > 0) W.push_back(N);
  }
  return W;
}

TEST_F(CalendarArrows, UpAboveTheValueDownBelowIt) {
  Picker->ChangeView(Picker->TimeView(), true, false);
  TTimeCalendarViewEh* T = Picker->TimeView();
  Driver->ProcessEvents(20);
  const QString File = QDir::temp().filePath("kez_calendar_arrows.png");
  ASSERT_TRUE(Driver->SavePng(T, File));
  const QImage Shot(File);
  const std::vector<int> Up{1, 3, 5, 7}, Down{7, 5, 3, 1};
  for (const TTimeCalendarViewColTypeEh Type : {tcvctHourEh, tcvctMinuteEh, tcvctSecondEh}) {
    const Integer Col = T->ColOfType(Type);
    ASSERT_GE(Col, 0);
    SCOPED_TRACE(Col);
    EXPECT_EQ(DarkRowWidths(Shot, T->CalcCellRect(Col, 1)), Up) << File.toStdString();
    EXPECT_EQ(DarkRowWidths(Shot, T->CalcCellRect(Col, 3)), Down);
  }
}

}  // namespace
