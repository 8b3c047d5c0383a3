// The login dialog "Авторизация": the program's first window and its main form. It shows the server, the
// database and the build stamp, lets the user choose the visual style, logs the user in, applies the rights
// of the login name and shows the main menu window.
#pragma once

#include "app/shared/UserRights.h"
#include "framework/controls/Forms.h"
#include "framework/controls/StdCtrls.h"
#include "framework/controls/Timers.h"
#include "grid/editors/DBCtrlsEh.h"

class TForm23 : public TForm {
  DECLARE_CLASS(TForm23, TForm)
 public:
  explicit TForm23(TComponent* AOwner) : TForm(AOwner) {}

  TLabel* Label3 = nullptr;
  TLabel* Label1 = nullptr;
  TLabel* Label2 = nullptr;
  TLabel* Label4 = nullptr;
  TEdit* Edit1 = nullptr;
  TEdit* Edit2 = nullptr;
  TDBComboBoxEh* ComboBox1 = nullptr;
  TButton* Button1 = nullptr;
  TButton* Button2 = nullptr;
  TTimer* Timer1 = nullptr;

  void FormCreate(TObject* Sender);
  void FormActivate(TObject* Sender);
  void ComboBox1Change(TObject* Sender);
  void Button1Click(TObject* Sender);
  void Button2Click(TObject* Sender);
  void Timer1Timer(TObject* Sender);

  // What a login name may do.
  using TRights = TUserRights;
  static TRights RightsOf(const String& LoginName) { return UserRightsOf(LoginName); }

  // The access code and the account behind it, from the [Login] section of the configuration file (keys
  // AccessCode and SuperUserPassword). Without the file, or without a code there, there is no access code.
  struct TAccessCode {
    String Code;
    String UserName;
    String Password;
  };
  static TAccessCode ReadAccessCode();

 private:
  void ApplyRights(const String& LoginName);
};

extern TForm23* Form23;
