// The standard preview of the report tests, driven once its report is ready.
#pragma once

#include <functional>

#include "report/preview/QRPrev.h"
#include "tests/support/TestDriver.h"

// Runs InPreview from the message loop once the standard preview is up and its run has finished (its print button
// enabled), looking every 20 ms without holding up the run.
inline void WhenPreviewReady(TTestDriver& D, std::function<void(TQRStandardPreview*)> InPreview) {
  D.Later(20, [&D, InPreview] {
    auto* P = D.FindForm<TQRStandardPreview>();
    if (!P || !P->Print->Enabled())
      WhenPreviewReady(D, InPreview);
    else
      InPreview(P);
  });
}
