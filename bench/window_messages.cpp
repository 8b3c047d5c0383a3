// Window messages: a message sent through a control's message maps, posted messages drained through the
// event loop, and a full repaint of a data grid of 30 rows.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "framework/controls/DBGrids.h"
#include "framework/controls/Forms.h"
#include "framework/controls/Messages.h"
#include "framework/db/DBRecordStore.h"

namespace {
class TBenchForm : public TForm {
 public:
  explicit TBenchForm(TComponent* AOwner) : TForm(AOwner, 0) {}
};

// A control whose own handler answers one message and passes the rest on to its ancestors' maps.
class TBenchControl : public TCustomControl {
 public:
  explicit TBenchControl(TComponent* AOwner) : TCustomControl(AOwner) {}
  Integer Seen = 0;
  BEGIN_MESSAGE_MAP
  MESSAGE_HANDLER(WM_USER + 1, TMessage, WMUser1)
  END_MESSAGE_MAP(TCustomControl)

 private:
  void WMUser1(TMessage& M) {
    ++Seen;
    M.Result = 1;
  }
};

void BM_PerformThroughMessageMap(benchmark::State& State) {
  TBenchForm form(nullptr);
  auto* c = new TBenchControl(&form);
  c->SetParent(&form);
  for (auto _ : State) benchmark::DoNotOptimize(c->Perform(WM_USER + 1, 0, 0));
  State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_PerformThroughMessageMap);

// An unhandled message walks every map up to the default handler.
void BM_PerformUnhandled(benchmark::State& State) {
  TBenchForm form(nullptr);
  auto* c = new TBenchControl(&form);
  c->SetParent(&form);
  for (auto _ : State) benchmark::DoNotOptimize(c->Perform(WM_USER + 2, 0, 0));
  State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_PerformUnhandled);

void BM_PostAndDispatch1000(benchmark::State& State) {
  Integer got = 0;
  HWND wnd = AllocateHWnd([&](TMessage&) { ++got; });
  for (auto _ : State) {
    for (int i = 0; i < 1000; ++i) PostMessage(wnd, WM_USER + 3, WPARAM(i), 0);
    Application->ProcessMessages();
  }
  DeallocateHWnd(wnd);
  State.SetItemsProcessed(State.iterations() * 1000);
}
BENCHMARK(BM_PostAndDispatch1000);

void BM_PeekWithRemoval1000(benchmark::State& State) {
  HWND wnd = AllocateHWnd([](TMessage&) {});
  TMsg m;
  for (auto _ : State) {
    for (int i = 0; i < 1000; ++i) PostMessage(wnd, WM_USER + 4, WPARAM(i), 0);
    while (PeekMessage(&m, wnd, WM_USER + 4, WM_USER + 4, PM_REMOVE)) {
    }
  }
  DeallocateHWnd(wnd);
  State.SetItemsProcessed(State.iterations() * 1000);
}
BENCHMARK(BM_PeekWithRemoval1000);

// The data set of the grid: a store of 200 rows of an id and a caption.
class TBenchData : public TCustomClientDataSetStore {
 public:
  explicit TBenchData(TComponent* AOwner) : TCustomClientDataSetStore(AOwner) {}
  ~TBenchData() override {
    Destroying();
    Close();
  }

 protected:
  void InternalLoadRecords() override {
    for (int i = 0; i < 200; ++i) StoreAppendRow({i + 1, QStringLiteral("Изделие номер %1").arg(i + 1)});
  }
};

void BM_DBGridRepaint(benchmark::State& State) {
  TBenchForm form(nullptr);
  form.SetBounds(0, 0, 640, 560);
  auto* data = new TBenchData(&form);
  data->FieldDefs()->Add(QStringLiteral("id"), ftInteger);
  data->FieldDefs()->Add(QStringLiteral("s_caption"), ftString, 40);
  data->Open();
  auto* source = new TDataSource(&form);
  source->SetDataSet(data);
  auto* grid = new TDBGrid(&form);
  grid->SetParent(&form);
  grid->SetAlign(alClient);
  grid->SetDataSource(source);
  form.Show();
  Application->ProcessMessages();
  for (auto _ : State) {
    grid->Invalidate();
    grid->Update();
  }
  State.counters["rows"] = double(grid->VisibleRowCount());
}
BENCHMARK(BM_DBGridRepaint)->Unit(benchmark::kMicrosecond);
}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  Application->Initialize();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
