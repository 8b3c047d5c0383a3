/*
 * Lets a label report start partway through a used sheet and learn its page count before output.
 * The output methods pass through Wrapped, which calls PrepareReportPrint, runs the base operation
 * and ends with DoneReportPrint. FReportPrintPrepared marks the time between the two, while the
 * extra spacing bands exist. Prepare has no closing step, so its bands stay until DoneReportPrint
 * or the destructor removes them.
 */
#include "report/core/qrpBaseCtrls.h"

#include "framework/controls/Forms.h"
#include "framework/rtl/Math.h"
#include "framework/rtl/ScopeGuard.h"
#include "report/core/qrpctrls.h"

IMPLEMENT_CLASS(TLabelSettings, TPersistent)
IMPLEMENT_CLASS(TQRPVadidoro, TVadidOro)

PUBLISHED_BEGIN(TLabelSettings)
  P.Field("FirstLabel", &TLabelSettings::FirstLabel);
  P.Field("LabelCount", &TLabelSettings::LabelCount);
PUBLISHED_END

PUBLISHED_BEGIN(TQRPVadidoro)
  P.Property("LabelSettings", &TQRPVadidoro::LabelSettings, &TQRPVadidoro::SetLabelSettings);
  P.Property("PrepareAutomatically", &TQRPVadidoro::PrepareAutomatically, &TQRPVadidoro::SetPrepareAutomatically)
      .Default(false);
  P.ReadOnly("TotalPageCount", &TQRPVadidoro::TotalPageCount);
PUBLISHED_END

void TLabelSettings::Assign(TPersistent* Source) {
  // A source of another class, or null, fails the cast and goes to the base Assign.
  if (auto* S = dynamic_cast<TLabelSettings*>(Source)) {
    FirstLabel = S->FirstLabel;
    LabelCount = S->LabelCount;
    return;
  }
  TPersistent::Assign(Source);
}

TQRPVadidoro::TQRPVadidoro(TComponent* AOwner) : TVadidOro(AOwner), FLabelSettings(new TLabelSettings()) {}

TQRPVadidoro::~TQRPVadidoro() {
  if (FReportPrintPrepared) DoneReportPrint();
}

bool TQRPVadidoro::PrepareReportPrint() {
  if (FReportPrintPrepared) return true;
  FReportPrintPrepared = true;
  TComponent* Form = Owner();
  auto Find = [Form](const char* Name) -> TQRCustomBand* {
    return Form ? dynamic_cast<TQRCustomBand*>(Form->FindComponent(QString::fromLatin1(Name))) : nullptr;
  };
  TQRCustomBand* LabelBand = Find("LabelBand");
  if (!LabelBand) LabelBand = Find("DetailBand");
  FDetailBand = LabelBand;
  if (FLabelSettings->FirstLabel > 1 && LabelBand) {
    TQRCustomBand* RowSpace = Find("RowSpace");
    auto* Group = new TQRGroup(Form);
    Group->SetParent(this);
    Group->SetHeight(0);
    auto* Child1 = new TQRPChildBand(Form);
    Child1->SetParent(this);
    Child1->SetHeight(0);
    // The bands form a chain, Group to Child1 to Child2, and Child2 carries the height of the
    // blank labels.
    Child1->SetParentBand(Group);
    auto* Child2 = new TQRPChildBand(Form);
    Child2->SetParent(this);
    Child2->SetParentBand(Child1);
    FSkipLabelsBand1 = Group;
    FSkipLabelsBand2 = Child1;
    FSkipLabelsBand3 = Child2;
    const Extended Usable = Page()->Length() - Page()->TopMargin() - Page()->BottomMargin();
    const Extended LabelH = LabelBand->Size()->Height();
    const Extended SpaceH = RowSpace ? RowSpace->Size()->Height() : 0;
    // N labels have only N - 1 gaps, so one gap is added to the usable length: (2700 + 50) / (500
    // + 50) gives 5 labels per column.
    const Integer N = LabelH + SpaceH > 0 ? Integer(Round((Usable + SpaceH) / (LabelH + SpaceH))) : 0;
    Integer S = FLabelSettings->FirstLabel - 1;
    if (N > 0 && S >= N) {
      while (S >= N) S -= N;
      Child1->SetForceNewColumn(true);
      Child2->SetForceNewColumn(true);
    }
    // S is now what is left within one column: FirstLabel 8 with N = 5 starts at 7 and ends at 2,
    // so two labels with their gaps stay blank.
    Child2->SetHeight(S * (LabelBand->Height() + (RowSpace ? RowSpace->Height() : 0)));
  }
  if (FPrepareAutomatically) {
    BandsHidden = HideBands();
    SetHideBands(true);
    if (Screen) Screen->SetCursor(crHourGlass);
    auto Restore = ScopeGuard([] {
      if (Screen) Screen->SetCursor(crDefault);
    });
    // The qualified call runs the base pass directly, with the bands hidden, just to fill
    // QRPrinter with pages to count.
    TCustomVadidOro::Prepare();
    FTotalPageCount = QRPrinter() ? QRPrinter()->PageCount() : 0;
  }
  return true;
}

void TQRPVadidoro::DoneReportPrint() {
  if (!FReportPrintPrepared) return;
  FReportPrintPrepared = false;
  // Children go before the bands they hang from.
  delete FSkipLabelsBand3;
  delete FSkipLabelsBand2;
  delete FSkipLabelsBand1;
  FSkipLabelsBand1 = nullptr;
  FSkipLabelsBand2 = FSkipLabelsBand3 = nullptr;
  FDetailBand = nullptr;
  FTotalPageCount = 0;
  // BandsHidden was saved under the same flag, so PrepareAutomatically must not change between
  // preparing and finishing.
  if (FPrepareAutomatically) SetHideBands(BandsHidden);
}

void TQRPVadidoro::Wrapped(const std::function<void()>& Run) {
  PrepareReportPrint();
  // The guard also cleans up when Run throws.
  auto Done = ScopeGuard([this] { DoneReportPrint(); });
  Run();
}

void TQRPVadidoro::Print() {
  Wrapped([this] { TCustomVadidOro::Print(); });
}
void TQRPVadidoro::Preview() {
  Wrapped([this] { TCustomVadidOro::Preview(); });
}
void TQRPVadidoro::PreviewModal() {
  Wrapped([this] { TCustomVadidOro::PreviewModal(); });
}
void TQRPVadidoro::PreviewModeless() {
  Wrapped([this] { TCustomVadidOro::PreviewModeless(); });
}
void TQRPVadidoro::PrintBackground() {
  Wrapped([this] { TCustomVadidOro::PrintBackground(); });
}
void TQRPVadidoro::ExportToFilter(TQRExportFilter* AFilter) {
  Wrapped([this, AFilter] { TCustomVadidOro::ExportToFilter(AFilter); });
}
void TQRPVadidoro::Prepare() {
  PrepareReportPrint();
  TCustomVadidOro::Prepare();
}
