// The report's and the composite report's view as a page document in the page-document viewer, registered at
// start-up for their PreviewXML.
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

// The viewer of PreviewXML (report/core/VadidOro.h): the report's preview settings become the viewer's.
const bool DocumentViewerRegistered = [] {
  RegisterQRDocumentViewer(
      [](TCustomVadidOro* R, bool Modal) {
        TQRXDocument* D = NewDocumentFor(R, R);
        if (Modal)
          D->ViewReportModal(R);
        else
          D->ViewReport(R);
      },
      [](TQRCompositeReport* C, TCustomVadidOro* First) {
        TQRXDocument* D = NewDocumentFor(C, First);
        D->ViewCompositeReport(C);
      });
  return true;
}();
}  // namespace
