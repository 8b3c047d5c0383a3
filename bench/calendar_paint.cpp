// Painting the calendar picker's days view (six weeks with week numbers and weekday names, drawn cell by
// cell on the grid engine) against QCalendarWidget painting the same month at the same size, in one run.
// The ratio is printed at the end.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QImage>
#include <cstdio>
#include <memory>

#include "bench/BenchRatio.h"
#include "framework/controls/Forms.h"
#include "framework/rtl/DateUtils.h"
#include "grid/editors/DateTimeCalendarPickersEh.h"

namespace {

class TBenchForm : public TForm {
 public:
  explicit TBenchForm(TComponent* AOwner) : TForm(AOwner, 0) {}
};

// Holds the picker on a shown form, with a bitmap the size of its days view. Deleting the form
// also frees the picker it owns, so Picker and View must not be used afterwards.
struct TPickerFixture {
  TPickerFixture() {
    Form = new TBenchForm(nullptr);
    Form->SetBounds(0, 0, 600, 500);
    Picker = new TDateTimeCalendarPickerEh(Form);
    Picker->SetParent(Form);
    Picker->SetDateTime(EncodeDateTime(2026, 3, 15, 10, 0, 0, 0));
    Form->Show();
    View = Picker->DaysView();
    // The view's size is read only after the form is shown; both benchmarks take their dimensions
    // from this view.
    Bitmap = std::make_unique<TBitmap>(View->Width(), View->Height());
  }
  ~TPickerFixture() { delete Form; }
  TBenchForm* Form;
  TDateTimeCalendarPickerEh* Picker;
  TDaysCalendarViewEh* View;
  std::unique_ptr<TBitmap> Bitmap;
};

// Built on first use, because forms need the application objects that main creates, and shared by
// both benchmarks.
std::unique_ptr<TPickerFixture> Fixture;
TPickerFixture& Picker() {
  if (!Fixture) Fixture = std::make_unique<TPickerFixture>();
  return *Fixture;
}

void BM_DaysViewPaint(benchmark::State& State) {
  TPickerFixture& F = Picker();
  for (auto _ : State) {
    F.View->PaintTo(F.Bitmap->Canvas(), 0, 0);
    benchmark::DoNotOptimize(F.Bitmap.get());
  }
  State.counters["width"] = F.View->Width();
  State.counters["height"] = F.View->Height();
}
BENCHMARK(BM_DaysViewPaint)->Unit(benchmark::kMicrosecond);

void BM_QCalendarWidgetPaint(benchmark::State& State) {
  // The fixture is needed here just for the view's size, so it is built even when this benchmark
  // runs alone.
  TPickerFixture& F = Picker();
  QCalendarWidget W;
  W.setNavigationBarVisible(false);
  // With Monday first, March 2026 touches six weeks: the 1st is a Sunday ending the first row, and
  // the 30th and 31st start the sixth.
  W.setFirstDayOfWeek(Qt::Monday);
  W.setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
  W.setSelectedDate(QDate(2026, 3, 15));
  W.resize(F.View->Width(), F.View->Height());
  W.show();
  QImage Image(F.View->Width(), F.View->Height(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : State) {
    W.render(&Image);
    benchmark::DoNotOptimize(Image.bits());
  }
}
BENCHMARK(BM_QCalendarWidgetPaint)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication App(argc, argv);
  Application->Initialize();
  benchmark::Initialize(&argc, argv);
  TRatioReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  const double X = Reporter.CpuTime("BM_DaysViewPaint"), Y = Reporter.CpuTime("BM_QCalendarWidgetPaint");
  // A ratio below 1 means the days view took less CPU time; nothing is printed unless both times
  // are positive.
  if (X > 0 && Y > 0) std::printf("days view paint / QCalendarWidget paint, same month and size: %.2f\n", X / Y);
  std::fflush(stdout);
  // Frees the form while App still exists; left to static destruction, it would outlive the
  // QApplication.
  Fixture.reset();
  benchmark::Shutdown();
  return 0;
}
