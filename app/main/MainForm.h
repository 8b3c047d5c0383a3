// The main menu window "KEZ.ERP": the menu to every business window, the program's build stamp and the
// database-version check that keeps an outdated client off a newer database.
#pragma once

#include "framework/controls/ExtCtrls.h"
#include "framework/controls/Forms.h"
#include "framework/controls/Menus.h"
#include "framework/controls/StdCtrls.h"
#include "framework/controls/Timers.h"

class TForm1 : public TForm {
  DECLARE_CLASS(TForm1, TForm)
 public:
  explicit TForm1(TComponent* AOwner) : TForm(AOwner) {}

  TImage* Image1 = nullptr;
  TButton* Button1 = nullptr;
  TTimer* Timer1 = nullptr;
  TMainMenu* MainMenu1 = nullptr;
  TMenuItem* N2 = nullptr;  // Справочники
  TMenuItem* N19 = nullptr;
  TMenuItem* N1 = nullptr;
  TMenuItem* N8 = nullptr;
  TMenuItem* N21 = nullptr;
  TMenuItem* N24 = nullptr;
  TMenuItem* N22 = nullptr;
  TMenuItem* N9 = nullptr;
  TMenuItem* N3 = nullptr;
  TMenuItem* N6 = nullptr;
  TMenuItem* N4 = nullptr;
  TMenuItem* N23 = nullptr;
  TMenuItem* N20 = nullptr;
  TMenuItem* N13 = nullptr;  // Склады
  TMenuItem* N15 = nullptr;
  TMenuItem* N14 = nullptr;
  TMenuItem* N18 = nullptr;  // Производство
  TMenuItem* N25 = nullptr;
  TMenuItem* N26 = nullptr;
  TMenuItem* N27 = nullptr;
  TMenuItem* N16 = nullptr;  // Маркетинг
  TMenuItem* N17 = nullptr;
  TMenuItem* N11 = nullptr;  // Табель по времени
  TMenuItem* N7 = nullptr;   // Отчеты
  TMenuItem* N10 = nullptr;
  TMenuItem* N12 = nullptr;  // Импорт
  TMenuItem* N5 = nullptr;   // Выход

  void FormCreate(TObject* Sender);
  void FormActivate(TObject* Sender);
  void Button1Click(TObject* Sender);
  void Timer1Timer(TObject* Sender);
  void N19Click(TObject* Sender);
  void N1Click(TObject* Sender);
  void N8Click(TObject* Sender);
  void N21Click(TObject* Sender);
  void N24Click(TObject* Sender);
  void N9Click(TObject* Sender);
  void N3Click(TObject* Sender);
  void N6Click(TObject* Sender);
  void N4Click(TObject* Sender);
  void N20Click(TObject* Sender);
  void N15Click(TObject* Sender);
  void N25Click(TObject* Sender);
  void N18Click(TObject* Sender);
  void N17Click(TObject* Sender);
  void N11Click(TObject* Sender);
  void N10Click(TObject* Sender);
  void N5Click(TObject* Sender);

  // The program's build stamp: compile date as yyyymmdd and compile time as seconds since midnight,
  // recomputed by every check.
  int BuildDate = 0;
  int BuildTime = 0;
  // Compares the build stamp with the database's version stamp: raises an older stamp to this build when the
  // session's login holds the administration's right, and ends the program (5.5 s at the latest) when the
  // database was stamped by a newer build. Also loads the decimal separator for SQL into the data module.
  void CheckProgramVersion();
  // The last check found the database's stamp older than this build (or none) and left it so: a login that may
  // stamp it has it checked again as that login. Otherwise the check before the login stands for the login too
  // (the timer's check follows a later stamp), and the stamp is read once.
  bool StampOlderThanBuild() const { return FStampOlder; }

  // The date text ("Dec 12 2026") and time text ("07:18:33") the stamp is computed from: the build's, made from
  // its commit by scripts/build-stamp.sh; tests set others. Empty texts bring back the build's.
  static void SetBuildStampTexts(const String& DateText, const String& TimeText);
  // "Dec 12 2026" -> 20261212 and "07:18:33" -> 26313; 0 for a text that is not one.
  static int DateTextToNumber(const String& DateText);
  static int TimeTextToSeconds(const String& TimeText);

 private:
  void CompareVersionStamp();
  // The session's login may stamp the database (the server's stamp function is there and it may run it).
  static bool MayStampDatabase();
  // A check (or its message) is under way: timer ticks and activations meanwhile start no other.
  bool FChecking = false;
  // The check already told the user that the server cannot be reached.
  bool FLostReported = false;
  bool FStampOlder = true;
};

extern TForm1* Form1;
