// A report's view as a page document asked of the engine alone (this program links no page-document viewer): the
// report and the composite report say so with an error instead of showing nothing, and run none of their events.
#include <gtest/gtest.h>

#include "report/core/VadidOro.h"

namespace {

TEST(DocumentViewer, WithoutTheViewerAReportRefusesItsDocumentPreview) {
  TComponent Owner(nullptr);
  auto* R = new TVadidOro(&Owner);
  int Events = 0;
  R->BeforePreview = [&](TCustomVadidOro*) { ++Events; };
  for (bool Modal : {false, true}) {
    SCOPED_TRACE(Modal);
    try {
      R->PreviewXML(Modal);
      ADD_FAILURE() << "no error";
    } catch (const EQRError& E) {
      EXPECT_EQ(E.Message(), QStringLiteral("Просмотр страничного документа недоступен: программа собрана без него"));
    }
  }
  EXPECT_EQ(Events, 0);

  TQRCompositeReport C(&Owner);
  C.OnAddReports = [&](TObject*) { ++Events; };
  EXPECT_THROW(C.PreviewXML(), EQRError);
  EXPECT_EQ(Events, 0);
}

}  // namespace
