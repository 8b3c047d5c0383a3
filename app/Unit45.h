// The production form: the shift log of the shop. It also holds the session state that the login writes
// (user name, password, current shift) for the whole run.
#pragma once

#include "framework/controls/ComCtrls.h"
#include "framework/controls/DBGrids.h"
#include "framework/controls/ExtCtrls.h"
#include "framework/controls/Forms.h"
#include "framework/controls/StdCtrls.h"

class TForm45 : public TForm {
  DECLARE_CLASS(TForm45, TForm)
 public:
  explicit TForm45(TComponent* AOwner) : TForm(AOwner) {}

  TPanel* Panel1 = nullptr;
  TRadioButton* RadioButton1 = nullptr;
  TRadioButton* RadioButton2 = nullptr;
  TRadioButton* RadioButton3 = nullptr;
  TRadioButton* RadioButton4 = nullptr;
  TDateTimePicker* DateT = nullptr;
  TCheckBox* CBox1 = nullptr;
  TDBGrid* DBGrid2 = nullptr;
  TPanel* Panel2 = nullptr;
  TButton* Button1 = nullptr;
  TButton* Button2 = nullptr;
  TButton* Button3 = nullptr;
  TButton* Button5 = nullptr;
  TButton* Button6 = nullptr;
  TButton* Button8 = nullptr;
  TButton* Button4 = nullptr;

  void FormCreate(TObject* Sender);
  // The monthly time sheet of the month of DateT.
  void Button7Click(TObject* Sender);

  // Session state: 0 before the login, then 1 to 4 (4 = overtime).
  int ShiftNo = 0;
  AnsiString UserName;
  AnsiString Password;
};

extern TForm45* Form45;
