// The page-document viewer's search dialog "ZUZ Text Search": the text to find and whether case matters.
#pragma once

#include "framework/controls/Buttons.h"
#include "framework/controls/Forms.h"
#include "framework/controls/StdCtrls.h"

class TQRXSearchDlg : public TForm {
  DECLARE_CLASS(TQRXSearchDlg, TForm)
  PUBLISHED_ACCESS(TQRXSearchDlg);

 public:
  // Read from its layout; create it with NewObject.
  explicit TQRXSearchDlg(TComponent* AOwner) : TForm(AOwner) {}
  // (GetText is the control's caption text, so the searched text has its own name.)
  String GetSearchText() const { return Edit1->Text(); }
  bool GetCase() const { return CheckBox1->Checked(); }
  void SpeedButton1Click(TObject* Sender);
  void SpeedButton2Click(TObject* Sender);

  TEdit* Edit1 = nullptr;
  TLabel* Label1 = nullptr;
  TCheckBox* CheckBox1 = nullptr;
  TSpeedButton* SpeedButton1 = nullptr;  // Cancel
  TSpeedButton* SpeedButton2 = nullptr;  // Search
  bool cancel = false;
};
