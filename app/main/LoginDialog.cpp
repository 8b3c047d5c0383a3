#include "app/main/LoginDialog.h"

#include "app/main/KezErp.h"
#include "app/shared/Program.h"
#include "app/shared/RefDataForms.h"
#include "app/main/MainForm.h"
#include "app/production/ProductionForm.h"
#include "app/shared/MainDataModule.h"
#include "framework/graphics/Themes.h"
#include "framework/rtl/IniFiles.h"
#include "framework/rtl/SysUtils.h"

TForm23* Form23 = nullptr;

IMPLEMENT_CLASS(TForm23, TForm)
PUBLISHED_BEGIN(TForm23)
  PUBLISH_COMPONENT(Label3);
  PUBLISH_COMPONENT(Label1);
  PUBLISH_COMPONENT(Label2);
  PUBLISH_COMPONENT(Label4);
  PUBLISH_COMPONENT(Edit1);
  PUBLISH_COMPONENT(Edit2);
  PUBLISH_COMPONENT(ComboBox1);
  PUBLISH_COMPONENT(Button1);
  PUBLISH_COMPONENT(Button2);
  PUBLISH_COMPONENT(Timer1);
  PUBLISH_METHOD(FormCreate);
  PUBLISH_METHOD(FormActivate);
  PUBLISH_METHOD(ComboBox1Change);
  PUBLISH_METHOD(Button1Click);
  PUBLISH_METHOD(Button2Click);
  PUBLISH_METHOD(Timer1Timer);
PUBLISHED_END

TForm23::TAccessCode TForm23::ReadAccessCode() {
  TAccessCode a;
  const String file = ConfigFileInUse();
  if (!FileExists(file)) return a;
  TMemIniFile ini(file);
  a.Code = Trim(ini.ReadString(QStringLiteral("Login"), QStringLiteral("AccessCode"), String()));
  a.UserName = SuperUserName;
  a.Password = ini.ReadString(QStringLiteral("Login"), QStringLiteral("SuperUserPassword"), String());
  return a;
}

void TForm23::FormCreate(TObject*) {
  PrepareAppWindow(this);
  QStringList names = TStyleManager::StyleNames();
  names.sort(Qt::CaseInsensitive);
  // The box takes the list as a whole, not once for each name.
  TStrings* items = ComboBox1->Items();
  items->BeginUpdate();
  items->Clear();
  for (const String& name : names) items->Add(name);
  items->EndUpdate();
}

void TForm23::FormActivate(TObject*) {
  Form1->CheckProgramVersion();
  Label3->SetCaption(QStringLiteral("Сервер: ") + ParamStr(1) + QStringLiteral(", БД: ") + ParamStr(2));
  SetCaption(QStringLiteral("Авторизация (build: %1.%2)").arg(Form1->BuildDate).arg(Form1->BuildTime));
  ComboBox1->SetItemIndex(ComboBox1->Items()->IndexOf(TStyleManager::ActiveStyleName()));
}

void TForm23::ComboBox1Change(TObject*) {
  // The box's change event also follows the activation's showing of the active style and any text that is
  // no style of the list: only a newly chosen style is applied and saved.
  if (ComboBox1->ItemIndex() < 0) return;
  const String style = ComboBox1->Text();
  if (style == TStyleManager::ActiveStyleName()) return;
  TStyleManager::TrySetStyle(style, true);
  SaveStyleFile(style);
  // The choice is applied and saved, so the box holds no change of its own: Esc has nothing to bring back here
  // (which would undo the style and rewrite the file) and goes to the dialog, where it ends the program.
  ComboBox1->SetModified(false);
}

void TForm23::Button2Click(TObject*) { Close(); }

void TForm23::Timer1Timer(TObject*) { Application->Terminate(); }

void TForm23::Button1Click(TObject*) {
  AnsiString userName = AnsiString(Trim(Edit1->Text()));
  AnsiString password = AnsiString(Trim(Edit2->Text()));
  const TAccessCode access = ReadAccessCode();
  if (!access.Code.isEmpty() && Trim(Edit2->Text()) == access.Code) {
    userName = AnsiString(access.UserName);
    password = AnsiString(access.Password);
  }
  const String server = ParamStr(1);
  const String database = ParamStr(2);
  try {
    // The same server and database as the start-up connection, by the same rule.
    const TStartupSettings where = ReadStartupSettings(server, database);
    DataModule6->ADO_DB->Close();
    DataModule6->ADO_DB->SetConnectionString(ComposeConnectionString(where.Server, where.Database, userName, password));
    DataModule6->ADO_DB->Open();
  } catch (...) {
    Application->MessageBox(
        QStringLiteral("Подключение к БД отсутсвует (сервер: ") + server + QStringLiteral(", БД: ") + database + u')',
        QStringLiteral("Ошибка"), MB_OK | MB_ICONERROR);
    Application->Terminate();
    return;
  }
  // The windows behind the main menu, which the program makes only now that somebody has logged in.
  CreateFormsAfterLogin();
  Form45->ShiftNo = 1;
  Form45->UserName = userName;
  Form45->Password = password;

  const String login = Form45->UserName;
  ApplyRights(login);
  // The check again, now as the user, where the stamp read before the login is older than this build: an
  // administrator's newer build stamps the database at once. A stamp equal to the build's is not read again
  // (the main window's timer check follows a newer build's stamp).
  if (Form1->StampOlderThanBuild()) {
    Form1->CheckProgramVersion();
    if (Application->Terminated()) return;
  }
  // Records marked "ta" never show in the shift lists.
  DataModule6->Smena1->Parameters()->ParamByName(QStringLiteral("OK"))->SetValue(QStringLiteral("ta"));
  for (TADOQuery* q : {DataModule6->Smena2, DataModule6->Smena3, DataModule6->Smena4})
    q->Parameters()->ParamByName(QStringLiteral("ok"))->SetValue(QStringLiteral("ta"));
  if (login != u"econom")
    Form45->SetCaption(QStringLiteral("KEZ.ERP (Сервер: ") + server + QStringLiteral(", БД: ") + database +
                       QStringLiteral(", пользователь: ") + login + u')');
  Hide();
  Form1->ShowModal();
  Close();
}

void TForm23::ApplyRights(const String& LoginName) {
  const TRights r = RightsOf(LoginName);
  for (TButton* b : {Form45->Button1, Form45->Button2, Form45->Button3}) b->SetEnabled(r.ChangeRecords);
  // "Принять ВСЕ" goes with "Принять".
  Form45->Button5->SetEnabled(r.AcceptRecords);
  Form45->Button6->SetEnabled(r.AcceptRecords);
  for (TMenuItem* m : {Form1->N2, Form1->N11, Form1->N7}) m->SetEnabled(r.Menus);

  if (LoginName != u"econom") return;
  // The viewer: no changes, no choice of shift, day or records, no reference data.
  for (TButton* b : {Form45->Button1, Form45->Button2, Form45->Button3, Form45->Button8}) b->SetEnabled(false);
  for (TRadioButton* b : {Form45->RadioButton1, Form45->RadioButton2, Form45->RadioButton3, Form45->RadioButton4})
    b->SetEnabled(false);
  Form45->CBox1->SetEnabled(false);
  Form45->DBGrid2->SetEnabled(false);
  Form45->DateT->SetEnabled(false);
  Form1->N2->SetEnabled(false);
  Form1->N11->SetEnabled(false);
}
