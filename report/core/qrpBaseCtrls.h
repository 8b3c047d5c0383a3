// The label-sheet report TQRPVadidoro: the detail band ("LabelBand", else "DetailBand") is laid out in
// columns of labels, FirstLabel leaves the first labels of a used sheet blank, and PrepareAutomatically runs
// a counting pass first so that PAGECOUNT knows the number of pages while the report is generated.
#pragma once

#include <memory>

#include "report/core/VadidOro.h"

class TQRPChildBand;

class TLabelSettings : public TPersistent {
  DECLARE_CLASS(TLabelSettings, TPersistent)
  PUBLISHED_ACCESS(TLabelSettings);

 public:
  void Assign(TPersistent* Source) override;
  Integer FirstLabel = 1;
  Integer LabelCount = 0;
};

class TQRPVadidoro : public TVadidOro {
  DECLARE_CLASS(TQRPVadidoro, TVadidOro)
  PUBLISHED_ACCESS(TQRPVadidoro);

 public:
  explicit TQRPVadidoro(TComponent* AOwner);
  ~TQRPVadidoro() override;

  // Adds the bands that skip the first labels and runs the counting pass; true.
  virtual bool PrepareReportPrint();
  // Frees the added bands and forgets the page count.
  virtual void DoneReportPrint();

  // Every output operation runs inside PrepareReportPrint and DoneReportPrint; Prepare only prepares.
  void Print();
  void Preview();
  void PreviewModal();
  void PreviewModeless();
  void PrintBackground();
  void ExportToFilter(TQRExportFilter* AFilter);
  void Prepare();

  TLabelSettings* LabelSettings() const { return FLabelSettings.get(); }
  void SetLabelSettings(TLabelSettings* Value) { FLabelSettings->Assign(Value); }
  bool PrepareAutomatically() const { return FPrepareAutomatically; }
  void SetPrepareAutomatically(bool Value) { FPrepareAutomatically = Value; }
  Integer TotalPageCount() const { return FTotalPageCount; }
  bool ReportPrintPrepared() const { return FReportPrintPrepared; }
  // The added bands while prepared (nil otherwise).
  TQRCustomBand* SkipLabelsBand1() const { return FSkipLabelsBand1; }
  TQRPChildBand* SkipLabelsBand2() const { return FSkipLabelsBand2; }
  TQRPChildBand* SkipLabelsBand3() const { return FSkipLabelsBand3; }

 private:
  void Wrapped(const std::function<void()>& Run);
  std::unique_ptr<TLabelSettings> FLabelSettings;
  bool FPrepareAutomatically = false;
  bool BandsHidden = false;
  bool FReportPrintPrepared = false;
  TQRCustomBand* FSkipLabelsBand1 = nullptr;
  TQRPChildBand* FSkipLabelsBand2 = nullptr;
  TQRPChildBand* FSkipLabelsBand3 = nullptr;
  TQRCustomBand* FDetailBand = nullptr;
  Integer FTotalPageCount = 0;
};
