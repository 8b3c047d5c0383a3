/*
 * Binds the search form's controls and click handlers to their published names; either button
 * closes the form, and the cancel flag records which one.
 */
#include "report/pagedoc/ZUZSearchFrm.h"

IMPLEMENT_CLASS(TQRXSearchDlg, TForm)
PUBLISHED_BEGIN(TQRXSearchDlg)
  PUBLISH_COMPONENT(Edit1);
  PUBLISH_COMPONENT(Label1);
  PUBLISH_COMPONENT(CheckBox1);
  PUBLISH_COMPONENT(SpeedButton1);
  PUBLISH_COMPONENT(SpeedButton2);
  PUBLISH_METHOD(SpeedButton1Click);
  PUBLISH_METHOD(SpeedButton2Click);
PUBLISHED_END

void TQRXSearchDlg::SpeedButton1Click(TObject*) {
  cancel = true;
  Close();
}

void TQRXSearchDlg::SpeedButton2Click(TObject*) {
  cancel = false;
  Close();
}
