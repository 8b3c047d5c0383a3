#include "app/main/MainForm.h"

#include "app/main/KezErp.h"
#include "app/shared/Program.h"
#include "app/shared/ServerErrors.h"
#include "app/shared/RefDataForms.h"
#include "app/reports/ReportsForm.h"
#include "app/main/LoginDialog.h"
#include "app/refdata/PositionsForm.h"
#include "app/refdata/NomenclatureForm.h"
#include "app/refdata/ItemsForm.h"
#include "app/refdata/DepartmentsForm.h"
#include "app/refdata/RolesForm.h"
#include "app/refdata/ContractorsForm.h"
#include "app/refdata/AdministrationRolesForm.h"
#include "app/warehouse/StockForm.h"
#include "app/refdata/RoutingsForm.h"
#include "app/requests/RequestsForm.h"
#include "app/production/ProductionForm.h"
#include "app/production/CurrentProductionForm.h"
#include "app/refdata/WorkersForm.h"
#include "app/shared/MainDataModule.h"
#include "app/refdata/OperationsForm.h"
#include "app/shared/ServerWaitWindow.h"
#include "framework/controls/Dialogs.h"
#include "framework/rtl/DateUtils.h"

TForm1* Form1 = nullptr;

IMPLEMENT_CLASS(TForm1, TForm)
PUBLISHED_BEGIN(TForm1)
  PUBLISH_COMPONENT(Image1);
  PUBLISH_COMPONENT(Button1);
  PUBLISH_COMPONENT(Timer1);
  PUBLISH_COMPONENT(MainMenu1);
  PUBLISH_COMPONENT(N2);
  PUBLISH_COMPONENT(N19);
  PUBLISH_COMPONENT(N1);
  PUBLISH_COMPONENT(N8);
  PUBLISH_COMPONENT(N21);
  PUBLISH_COMPONENT(N24);
  PUBLISH_COMPONENT(N22);
  PUBLISH_COMPONENT(N9);
  PUBLISH_COMPONENT(N3);
  PUBLISH_COMPONENT(N6);
  PUBLISH_COMPONENT(N4);
  PUBLISH_COMPONENT(N23);
  PUBLISH_COMPONENT(N20);
  PUBLISH_COMPONENT(N13);
  PUBLISH_COMPONENT(N15);
  PUBLISH_COMPONENT(N14);
  PUBLISH_COMPONENT(N18);
  PUBLISH_COMPONENT(N25);
  PUBLISH_COMPONENT(N26);
  PUBLISH_COMPONENT(N27);
  PUBLISH_COMPONENT(N16);
  PUBLISH_COMPONENT(N17);
  PUBLISH_COMPONENT(N11);
  PUBLISH_COMPONENT(N7);
  PUBLISH_COMPONENT(N10);
  PUBLISH_COMPONENT(N12);
  PUBLISH_COMPONENT(N5);
  PUBLISH_METHOD(FormCreate);
  PUBLISH_METHOD(FormActivate);
  PUBLISH_METHOD(Button1Click);
  PUBLISH_METHOD(Timer1Timer);
  PUBLISH_METHOD(N19Click);
  PUBLISH_METHOD(N1Click);
  PUBLISH_METHOD(N8Click);
  PUBLISH_METHOD(N21Click);
  PUBLISH_METHOD(N24Click);
  PUBLISH_METHOD(N9Click);
  PUBLISH_METHOD(N3Click);
  PUBLISH_METHOD(N6Click);
  PUBLISH_METHOD(N4Click);
  PUBLISH_METHOD(N20Click);
  PUBLISH_METHOD(N15Click);
  PUBLISH_METHOD(N25Click);
  PUBLISH_METHOD(N18Click);
  PUBLISH_METHOD(N17Click);
  PUBLISH_METHOD(N11Click);
  PUBLISH_METHOD(N10Click);
  PUBLISH_METHOD(N5Click);
PUBLISHED_END

// The build stamp's texts, written by scripts/build-stamp.sh from the checked-out commit (never the compiler's
// clock: every build of one commit must carry the same stamp, or the clients of one shop lock each other out).
extern const char KezBuildDateText[];
extern const char KezBuildTimeText[];

namespace {
String& BuildDateText() {
  static String s;
  return s;
}
String& BuildTimeText() {
  static String s;
  return s;
}
}  // namespace

void TForm1::SetBuildStampTexts(const String& DateText, const String& TimeText) {
  BuildDateText() = DateText;
  BuildTimeText() = TimeText;
}

int TForm1::DateTextToNumber(const String& DateText) {
  static const char* const Months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const QStringList parts = DateText.simplified().split(u' ');
  if (parts.size() != 3) return 0;
  int month = 0;
  for (int i = 0; i < 12; ++i)
    if (parts[0] == QLatin1String(Months[i])) month = i + 1;
  bool dayOk = false, yearOk = false;
  const int day = parts[1].toInt(&dayOk);
  const int year = parts[2].toInt(&yearOk);
  if (!month || !dayOk || !yearOk || day < 1 || day > 31 || year < 1) return 0;
  return year * 10000 + month * 100 + day;
}

int TForm1::TimeTextToSeconds(const String& TimeText) {
  const QStringList parts = TimeText.trimmed().split(u':');
  if (parts.size() != 3) return 0;
  bool ok[3];
  const int h = parts[0].toInt(&ok[0]), m = parts[1].toInt(&ok[1]), s = parts[2].toInt(&ok[2]);
  if (!ok[0] || !ok[1] || !ok[2] || h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return 0;
  return h * 3600 + m * 60 + s;
}

namespace {
// The login dialog measures its boxes in the windows' font (Tahoma 8) while it is made, and the first measuring
// reads the system's font list and opens the font. Done here, while the start-up connection is still being made
// on its own thread, that work does not follow the wait for the connection. Nothing is shown or kept but the
// font caches.
void OpenWindowFont() {
  TBitmap probe;
  TFont font;
  probe.Canvas()->Font()->Assign(&font);
  probe.Canvas()->TextHeight(QStringLiteral("Ag"));
}
}  // namespace

void TForm1::FormCreate(TObject*) {
  OpenWindowFont();
  // The data module first (its connection opens while it is created), then the login dialog, which so
  // becomes the application's main form. Without a data module there is nothing to log in to.
  try {
    Application->CreateForm(DataModule6);
  } catch (const EOleException& E) {
    // The start-up connection failed: said by its cause, never as a lost link (there was none yet).
    String server = ParamStr(1), database = ParamStr(2), user;
    try {
      const TStartupSettings where = ReadStartupSettings(ParamStr(1), ParamStr(2));
      server = where.Server;
      database = where.Database;
      user = where.User;
    } catch (...) {
    }
    Application->MessageBox(StartupConnectionFailureText(E, server, database, user), ProgramName, MB_OK | MB_ICONERROR,
                            E.Message());
    Application->Terminate();
    return;
  } catch (...) {
    Application->HandleException(this);
    Application->Terminate();
    return;
  }
  Application->CreateForm(Form23);
  PrepareAppWindow(this);
}

void TForm1::FormActivate(TObject*) {}

void TForm1::Button1Click(TObject*) { Close(); }

void TForm1::Timer1Timer(TObject*) { CheckProgramVersion(); }

void TForm1::CheckProgramVersion() {
  // One check at a time, and none while any box is open (this check's or another's): messages never pile
  // up. A database error is shown here, inside that guard, as every error is shown; a lost server only once,
  // until a check gets through again.
  if (FChecking || OpenBoxCount() > 0 || ServerWaitWindow()) return;
  FChecking = true;
  try {
    CompareVersionStamp();
    FLostReported = false;
  } catch (const Exception& E) {
    const bool lost = IsLostConnection(E);
    if (!(lost && FLostReported)) {
      FLostReported = lost;
      Application->HandleException(this);
    }
  } catch (...) {
    Application->HandleException(this);
  }
  FChecking = false;
}

namespace {
// One whole number asked of the server on the data module's connection (the start-up account's or the user's).
Integer AskServer(const String& Statement) {
  TADOQuery q(nullptr);
  q.SetConnection(DataModule6->ADO_DB);
  q.SQL()->SetText(Statement);
  q.Open();
  return q.Fields()->Fields(0)->AsInteger();
}
}  // namespace

bool TForm1::MayStampDatabase() {
  // The server's function decides (the administration's right); a database made before it has no function, and
  // there nobody stamps.
  return AskServer(QStringLiteral("select coalesce(has_function_privilege(to_regprocedure("
                                  "'public.stamp_version(integer, integer)'), 'EXECUTE'), false)::integer")) == 1;
}

void TForm1::CompareVersionStamp() {
  BuildDate = DateTextToNumber(BuildDateText().isEmpty() ? String::fromLatin1(KezBuildDateText) : BuildDateText());
  BuildTime = TimeTextToSeconds(BuildTimeText().isEmpty() ? String::fromLatin1(KezBuildTimeText) : BuildTimeText());

  TADOTable* stamp = DataModule6->VersionStamp;
  stamp->Open();
  try {
    stamp->First();
    const auto stampIsOlder = [&] {
      if (stamp->IsEmpty()) return true;
      const int d = stamp->FieldByName("d")->AsInteger(), t = stamp->FieldByName("t")->AsInteger();
      return d < BuildDate || (d == BuildDate && t < BuildTime);
    };
    // The database was stamped by an older build (or by none): a newer build stamps it only for a login that
    // holds the administration's right, through the server's function, which takes no stamp beyond a real
    // build's. Anybody else's client runs without stamping: a newer program started by one person must not end
    // every other client of the shop; the administrator moves the shop to a build. Before the login the
    // start-up account runs the check, which never may.
    // Written, the row holds this build's stamp and the separator as read (an empty table's new row takes the
    // column's default, "."): nothing to read again. Not written (another client's newer build came first): read
    // again.
    bool stamped = false;
    if (stampIsOlder() && MayStampDatabase()) {
      stamped =
          AskServer(QStringLiteral("select public.stamp_version(%1, %2)::integer").arg(BuildDate).arg(BuildTime)) == 1;
      if (!stamped) {
        stamp->Close();
        stamp->Open();
        stamp->First();
      }
    }
    FStampOlder = !stamped && stampIsOlder();
    // An empty table (nobody stamped it yet) has the column's default separator.
    DataModule6->Delim = stamp->IsEmpty() ? QStringLiteral(".") : stamp->FieldByName("delim")->AsString();
    if (!stamped && !stamp->IsEmpty()) {
      const int d = stamp->FieldByName("d")->AsInteger(), t = stamp->FieldByName("t")->AsInteger();
      if (BuildDate < d || (d == BuildDate && BuildTime < t)) {
        // The login dialog's timer ends the program 5.5 s later even while the message is open.
        if (Form23 && Form23->Timer1) Form23->Timer1->SetEnabled(true);
        Application->MessageBox(QStringLiteral("Версия программы не соответсвует БД! Запустите программу через 5 мин."),
                                QStringLiteral("Ошибка"), MB_OK | MB_ICONERROR);
        Application->Terminate();
      }
    }
  } catch (...) {
    stamp->Close();
    throw;
  }
  stamp->Close();
}

// ---- the menu ----------------------------------------------------------------------------------------------
// Each item opens its window modally over the data set it browses; items whose windows the program does not
// have yet do nothing.

namespace {
// Shows a reference list from the menu: the list in maintenance mode (Tag 0, when asked, with "Добавить" and
// "Удалить" shown again after a picker hid them) over its data set, which is open only while the list shows.
void ShowReferenceList(TRefListForm* List, TDataSet* Data, bool Maintenance) {
  if (Maintenance) {
    List->SetTag(0);
    List->Button1->SetVisible(true);
    List->Button3->SetVisible(true);
  }
  if (Data) Data->Open();
  List->ShowModal();
  if (Data) Data->Close();
}
}  // namespace

void TForm1::N19Click(TObject*) { ShowReferenceList(Form30, DataModule6->department, false); }
void TForm1::N1Click(TObject*) {
  Form5->SetTag(0);
  DataModule6->workers->Open();
  Form5->ShowModal();
  DataModule6->workers->Close();
}
void TForm1::N8Click(TObject*) { ShowReferenceList(Form26, DataModule6->staffpos, false); }
void TForm1::N21Click(TObject*) { ShowReferenceList(Form32, DataModule6->role, false); }
void TForm1::N24Click(TObject*) { ShowReferenceList(Form34, DataModule6->jur_person, true); }
void TForm1::N9Click(TObject*) { ShowReferenceList(Form28, DataModule6->nomenclature, false); }
void TForm1::N3Click(TObject*) {
  Form3->SetTag(0);
  Form3->Button1->SetVisible(true);
  Form3->Button3->SetVisible(true);
  Form3->ShowModal();
  DataModule6->inventory_items->Close();
}
void TForm1::N6Click(TObject*) { ShowReferenceList(Form8, DataModule6->operation_type, true); }
void TForm1::N4Click(TObject*) { ShowReferenceList(Form4, DataModule6->proc_tech, true); }
void TForm1::N20Click(TObject*) { ShowReferenceList(Form35, DataModule6->role, true); }
void TForm1::N15Click(TObject*) {
  Form36->SetTag(0);
  DataModule6->stock->Open();
  DataModule6->stock->SetSort(QStringLiteral("ii_caption, id ASC"));
  Form36->Button1->SetVisible(true);
  Form36->Button3->SetVisible(true);
  Form36->ShowModal();
  DataModule6->stock->Close();
}
void TForm1::N25Click(TObject*) {
  Form46->app_spec->Open();
  Form46->ShowModal();
  Form46->app_spec->Close();
}
void TForm1::N17Click(TObject*) {
  Form41->SetTag(0);
  DataModule6->app_doc->Open();
  DataModule6->app_doc->SetSort(QStringLiteral("d_date DESC, s_person_caption, id ASC"));
  Form41->Button1->SetVisible(true);
  Form41->Button3->SetVisible(true);
  Form41->ShowModal();
  DataModule6->app_doc->Close();
}
void TForm1::N11Click(TObject*) {}
void TForm1::N10Click(TObject*) {
  // The previous calendar month: from its first day to the first day of this month.
  Word y, m, d;
  DecodeDate(Date(), y, m, d);
  const TDateTime thisMonth = EncodeDate(y, m, 1);
  RefData::SetEditDate(Form18->DTPicker1, IncMonth(thisMonth, -1));
  RefData::SetEditDate(Form18->DTPicker2, thisMonth);
  Form18->ShowModal();
}

void TForm1::N18Click(TObject*) { Form45->ShowModal(); }

void TForm1::N5Click(TObject*) { Close(); }
