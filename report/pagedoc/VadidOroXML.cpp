// The report's and the composite report's view as a page document in the page-document viewer.
#include "report/core/VadidOro.h"
#include "report/pagedoc/ZUZDocument.h"

namespace {
// The preview settings of a report as the document's viewer settings.
TQRXDocument* NewDocumentFor(TComponent* Owner, TCustomVadidOro* R) {
  auto* D = new TQRXDocument(Owner);
  D->Showthumbs = R->PrevShowThumbs();
  D->ShowSearch = R->PrevShowSearch();
  D->ShowToolbar = D->ShowPrintButtons = D->ShowSaveButton = D->ShowLoadButton = true;
  D->InitViewerWidth = R->PreviewWidth();
  D->InitViewerHeight = R->PreviewHeight();
  D->InitViewerTop = R->PreviewTop();
  D->InitViewerLeft = R->PreviewLeft();
  D->InitViewerZoom = R->Zoom();
  D->InitViewerZoomState = R->PrevInitialZoom();
  D->InitViewerState = R->PreviewInitialState();
  return D;
}
}  // namespace

void TCustomVadidOro::PreviewXML(bool Modal) {
  if (BeforePreview) BeforePreview(this);
  TQRXDocument* D = NewDocumentFor(this, this);
  if (Modal)
    D->ViewReportModal(this);
  else
    D->ViewReport(this);
}

void TQRCompositeReport::PreviewXML() {
  FReports->Clear();
  if (OnAddReports) OnAddReports(this);
  if (FReports->Count() == 0) return;
  TQRXDocument* D = NewDocumentFor(this, ReportAt(0));
  D->ViewCompositeReport(this);
}
