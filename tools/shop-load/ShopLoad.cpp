// kez-shop-load: the shop's day with many clients at once, against a local test server (scripts/shop-load.sh runs
// it on a throwaway cluster). Each client is a process of its own that starts as the program does (the data
// module on the start-up account, then a login) and runs the changes of the day through the functions the windows
// call (app/shared/ShopDay.h): shift records added, changed, deleted and accepted, receipts and their acceptance,
// requests with reserve and issue, time-sheet rebuilds, lists read. Meanwhile the parent ends the clients'
// server sessions at random and a session of the start-up account tries to take locks. Afterwards it checks what
// the database holds against what the clients were told, and prints the figures.
//
//   kez-shop-load --host SOCKDIR --db DATABASE [--port PORT] [--clients N] [--seconds S] [--kill-ms MS] [--seed X]
//                 [--startup ACCOUNT] [--self-check]
// The clients read the start-up account from the configuration file as the program does (XDG_CONFIG_HOME). The
// passwords come from the environment, never from the command line (which every user of the machine can read):
// KEZ_SHOP_LOAD_CLIENT_PASSWORD for the clients' login, KEZ_SHOP_LOAD_STARTUP_PASSWORD for the start-up account's
// session that tries to take locks. The port is --port, else PGPORT, else 5432; the clients inherit all three.
//
// Exit status 0 when no invariant is broken; 1 otherwise; 2 for wrong use.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/shared/Program.h"
#include "app/shared/ServerErrors.h"
#include "app/shared/RefDataForms.h"
#include "app/shared/ShopDay.h"
#include "app/warehouse/ReceiptOrderDialog.h"
#include "app/requests/RequestDialog.h"
#include "app/shared/MainDataModule.h"
#include "framework/controls/FormsEnd.h"
#include "framework/rtl/DateUtils.h"
#include "framework/rtl/ScopeGuard.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The login of the clients (enters and accepts) and the year their records are in, apart from the demo's.
const char* const ClientLogin = "orsina";
constexpr int LoadYear = 2031;
// The material use each record of the clients gets: small beside the receipts, so that reserves go on all day.
const char* const MaterialUse = "0.001";

// The accompanying document of a client's N-th receipt order: digits only, as the dialog's box takes them, and
// unique in the run (the year, the client, N), so that the order is found again by it.
std::string RunDocument(int Client, int N) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d%03d%06d", LoadYear, Client, N);
  return text;
}
// The condition that picks the run's receipt orders (alias Alias) from the demo's.
std::string RunOrders(const std::string& Alias) {
  return Alias + ".id_accomp_doc ~ '^" + std::to_string(LoadYear) + "[0-9]{9}$'";
}

struct TOptions {
  std::string Host, Db, Out;
  // The start-up account of the clients' configuration, whose session tries to take locks.
  std::string StartupUser = "kez_start", StartupPassword;
  // The clients' login's password, and the server's port (the cluster's socket in Host).
  std::string ClientPassword;
  int Port = 5432;
  int Clients = 8, Seconds = 30, KillMs = 700, Client = -1;
  // After the day: faults put into the data one at a time must each be found by the checks.
  bool SelfCheck = false;
  unsigned Seed = 77;
};

std::string Arg(int& I, int Argc, char** Argv) {
  if (I + 1 >= Argc) {
    std::fprintf(stderr, "kez-shop-load: %s wants a value\n", Argv[I]);
    std::exit(2);
  }
  return Argv[++I];
}

// ---- psql as the cluster's superuser --------------------------------------------------------------------------------

std::string Quote(const std::string& S) {
  std::string r = "'";
  for (char c : S) r += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return r + "'";
}

// Runs Sql in one session; the output (unaligned, tuples only). Ok false when psql failed.
std::string Psql(const TOptions& O, const std::string& Sql, bool* Ok = nullptr, const std::string& User = "postgres",
                 const std::string& Password = "") {
  const std::string cmd = (Password.empty() ? std::string() : "PGPASSWORD=" + Quote(Password) + " ") +
                          "psql -X -q -At -v ON_ERROR_STOP=1 -h " + Quote(O.Host) + " -p " + std::to_string(O.Port) + " -U " + Quote(User) +
                          " -d " + Quote(O.Db) + " -c " + Quote(Sql) + " 2>&1";
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    const int rc = pclose(p);
    if (Ok) *Ok = rc == 0;
  } else if (Ok) {
    *Ok = false;
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

std::vector<std::string> Lines(const std::string& S) {
  std::vector<std::string> r;
  std::istringstream in(S);
  for (std::string l; std::getline(in, l);)
    if (!l.empty()) r.push_back(l);
  return r;
}

// ---- one client ----------------------------------------------------------------------------------------------

// The reference rows the clients use, found by the parent.
struct TRefs {
  int Worker = 0, Item = 0, Operation = 0, Counterparty = 0, Warehouse = 0, Material = 0, Unit = 0, Product = 0,
      Responsible = 0;
};

// What a user would read of an error: the program's sentence (its error box), never the server's own text.
String UserText(const Exception& E) {
  const String t = ServerErrorText(E);
  return t.isEmpty() ? E.Message() : t;
}

struct TOutcome {
  std::string Kind;  // ok, refused, waited, conflict, lost, failed
  std::string Text;  // what the user reads
};

TOutcome Classify(const Exception& E) {
  TOutcome o;
  o.Text = UserText(E).toStdString();
  const auto* ole = dynamic_cast<const EOleException*>(&E);
  if (IsLostConnection(E))
    o.Kind = "lost";
  else if (const auto* w = dynamic_cast<const ShopDay::EActionWaited*>(&E))
    o.Kind = w->SqlState == u"55P03" ? "waited" : "conflict";
  else if (ole && (ole->SqlState == u"P0001" || ole->SqlState == u"23514"))
    o.Kind = "refused";
  else
    o.Kind = "failed:" + (ole ? ole->SqlState.toStdString() : std::string(E.ClassName()));
  for (char& c : o.Text)
    if (c == '\n' || c == '\t') c = ' ';
  return o;
}

// ---- a client ----------------------------------------------------------------------------------------------------

// An outcome that leaves nothing changed: the action was refused or given up, its transaction rolled back.
bool Unchanged(const std::string& Kind) { return Kind == "refused" || Kind == "waited" || Kind == "conflict"; }

TDateTime LoadDate(int Month, int Day) { return EncodeDate(Word(LoadYear), Word(Month), Word(Day)); }

std::string IsoDay(TDateTime Day) {
  Word y = 0, m = 0, d = 0;
  DecodeDate(Day, y, m, d);
  char text[32];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u", unsigned(y), unsigned(m), unsigned(d));
  return std::string(text);
}

// "Записать" reads the dialog's boxes: a lookup showing nothing, or a date box whose text is no date, would stop
// it with a message box, which nobody here closes. The dialog must show what the day chose.
void ReadyToSave(std::initializer_list<std::pair<TDBLookupComboboxEh*, Integer>> Lookups,
                 std::initializer_list<TDBDateTimeEditEh*> Dates) {
  for (const auto& [box, key] : Lookups)
    if (RefData::LookupKey(box) != key)
      throw Exception(QStringLiteral("Поле %1 не показывает запись %2").arg(box->Name()).arg(key));
  for (TDBDateTimeEditEh* box : Dates) {
    TDateTime day;
    if (RefData::ReadTypedDate(box, box->Text(), false, day) != RefData::TTypedDate::Day)
      throw Exception(QStringLiteral("Поле %1 показывает «%2»").arg(box->Name(), box->Text()));
  }
}

// One id that a list of the moment offers (a user's choice in a window), 0 when none or the list failed.
int PickId(const String& Sql) {
  try {
    const _Recordset r = DataModule6->ADO_DB->Execute(Sql);
    return r && r->RecordCount() > 0 ? int(r->Value(0, QStringLiteral("id")).AsInteger()) : 0;
  } catch (const Exception&) {
    return 0;
  }
}

// One client's day: it starts as the program does, then runs actions drawn at random until its time is up, each
// logged with its time and outcome, and what it was told kept for the parent's comparison.
class TClientDay {
 public:
  TClientDay(const TOptions& O, const TRefs& R)
      : O(O), R(R), FLog(O.Out), FRnd(O.Seed * 1000003u + unsigned(O.Client)),
        FEnd(Clock::now() + std::chrono::seconds(O.Seconds)) {}

  // The start as the program makes it: the data module on the start-up account (a few clients may find the
  // account's connection limit taken a moment; they try again, 51 times at most, and then end with status 3), then
  // the login; then the dialogs the day adds through (status 4 when they cannot be made). 0 once started.
  int Start();
  // The day's actions until its time is up.
  void Run();

 private:
  struct TRec {
    int Id;
    int Day, Month, Shift, Hours;
  };

  int Pick(int N) { return int(FRnd() % unsigned(N)); }
  ShopDay::TShiftRecord RecordOf(int Month, int Day, int Shift, int Hours) const;
  std::string Act(const char* Kind, const std::function<std::string()>& Body);
  void NotDone(const char* Kind, const std::string& Outcome, const std::string& Key);
  int AddReceiptOrder(const String& Document, TDateTime Day);
  int AddRequest(TDateTime Production, TDateTime Shipping);

  // The kinds of action of the day.
  void AddShiftRecord();
  void ChangeShiftRecord();
  void DeleteShiftRecord();
  void AcceptShiftRecord();
  void RebuildTimeSheet();
  void AddReceipt();
  void AcceptReceiptLine();
  void AddReservedRequest();
  void IssueReserveRow();
  void ReadList();

  const TOptions& O;
  const TRefs& R;
  std::ofstream FLog;
  std::mt19937 FRnd;
  const Clock::time_point FEnd;
  Clock::time_point FDayStart;
  std::vector<TRec> FMine;        // records acknowledged and not deleted
  std::vector<int> FLines;        // my receipt lines not yet acknowledged as accepted
  std::vector<int> FReserveRows;  // reserve rows not yet acknowledged as issued
  int FDocuments = 0;             // receipt orders tried: each has a document number of its own
};

int TClientDay::Start() {
  for (int attempt = 0;; ++attempt) {
    const Clock::time_point t0 = Clock::now();
    try {
      Application->CreateForm(DataModule6);
      DataModule6->ADO_DB->Close();
      DataModule6->ADO_DB->SetConnectionString(ComposeConnectionString(
          String::fromStdString(O.Host), String::fromStdString(O.Db), QString::fromLatin1(ClientLogin),
          String::fromStdString(O.ClientPassword)));
      DataModule6->ADO_DB->Open();
      FLog << "act\tstart\tok\t" << std::chrono::duration<double, std::milli>(Clock::now() - t0).count() << "\t\n";
      break;
    } catch (const Exception& E) {
      const TOutcome o = Classify(E);
      FLog << "act\tstart\t" << o.Kind << "\t" << std::chrono::duration<double, std::milli>(Clock::now() - t0).count()
           << "\t" << o.Text << "\n";
      FLog.flush();
      if (DataModule6) {
        delete DataModule6;
        DataModule6 = nullptr;
      }
      if (attempt > 50 || Clock::now() > FEnd) return 3;
      std::this_thread::sleep_for(std::chrono::milliseconds(100 + Pick(400)));
    }
  }

  // The dialogs that add receipt orders and requests, made as the program makes its windows after a login: the
  // day adds both through them, as "Добавить" and "Записать" do.
  try {
    Application->CreateForm(Form39);
    Application->CreateForm(Form43);
  } catch (const Exception& E) {
    const TOutcome o = Classify(E);
    FLog << "act\tstart\t" << o.Kind << "\t0\t" << o.Text << "\t0\n";
    FLog.flush();
    return 4;
  }
  return 0;
}

ShopDay::TShiftRecord TClientDay::RecordOf(int Month, int Day, int Shift, int Hours) const {
  ShopDay::TShiftRecord r;
  r.WorkerId = R.Worker;
  r.ItemId = R.Item;
  r.OperationId = R.Operation;
  r.Price = QStringLiteral("10");
  r.Quantity = QStringLiteral("5");
  r.Hours = Hours;
  r.Shift = Shift;
  r.Date = LoadDate(Month, Day);
  return r;
}

// Runs one action of kind Kind: logs its time, outcome and second of the day; what Body returns (the id or key
// of what was done, for the final comparison) is logged after it when it succeeded.
std::string TClientDay::Act(const char* Kind, const std::function<std::string()>& Body) {
  const Clock::time_point t0 = Clock::now();
  std::string ack;
  TOutcome o{"ok", ""};
  try {
    ack = Body();
  } catch (const Exception& E) {
    o = Classify(E);
  } catch (const std::exception& E) {
    o = {"failed:std", E.what()};
  }
  FLog << "act\t" << Kind << "\t" << o.Kind << "\t"
       << std::chrono::duration<double, std::milli>(Clock::now() - t0).count() << "\t" << o.Text << "\t"
       << std::chrono::duration<double>(t0 - FDayStart).count() << "\n";
  if (o.Kind == "ok" && !ack.empty()) FLog << ack << "\n";
  if (o.Kind != "ok" && !Unchanged(o.Kind)) FLog << "unsure\t" << Kind << "\n";
  FLog.flush();
  return o.Kind;
}

// An action with key Key that did not succeed: refused or given up (none of it may be stored), or its outcome
// not known (stored at most once).
void TClientDay::NotDone(const char* Kind, const std::string& Outcome, const std::string& Key) {
  if (Outcome != "ok") FLog << (Unchanged(Outcome) ? "not\t" : "maybe\t") << Kind << "\t" << Key << "\n";
}

// Склады > Склад ТМЦ > Приход > "Добавить" (the dialog as TForm37::Button1Click prepares it), the
// counterparty, the warehouse and the document number chosen, "Записать": the order the dialog's own save adds.
// The list of orders then stands on it: its id.
int TClientDay::AddReceiptOrder(const String& Document, TDateTime Day) {
  TForm39* d = Form39;
  d->SetTag(1);
  d->Edit1->SetText(String());
  d->Edit2->SetText(Document);
  RefData::SetEditDate(d->DateTimePicker1, Day);
  d->jur_person->Open();
  d->department->Open();
  const auto closeLookups = ScopeGuard([d] {
    d->department->Close();
    d->jur_person->Close();
  });
  RefData::SetLookupKey(d->cb_jur_person, R.Counterparty);
  RefData::SetLookupKey(d->cb_department, R.Warehouse);
  ReadyToSave({{d->cb_jur_person, R.Counterparty}, {d->cb_department, R.Warehouse}}, {d->DateTimePicker1});
  d->Button1Click(d->Button1);
  return int(RefData::IntField(DataModule6->stock_in, QStringLiteral("id")));
}

// Маркетинг > Заявки > "Добавить" (as TForm41::Button1Click), the counterparty, the client's worker as the
// person responsible and a shipping date a week on, "Записать"; the list of requests then stands on it.
int TClientDay::AddRequest(TDateTime Production, TDateTime Shipping) {
  TForm43* d = Form43;
  d->SetTag(1);
  RefData::SetEditDate(d->DateTimePicker1, Production);
  RefData::SetEditDate(d->DateTimePicker2, Shipping);
  d->jur_person->Open();
  d->person->Open();
  const auto closeLookups = ScopeGuard([d] {
    d->person->Close();
    d->jur_person->Close();
  });
  RefData::SetLookupKey(d->cb_jur_person, R.Counterparty);
  RefData::SetLookupKey(d->cb_person, R.Worker);
  ReadyToSave({{d->cb_jur_person, R.Counterparty}, {d->cb_person, R.Worker}}, {d->DateTimePicker1, d->DateTimePicker2});
  d->Button1Click(d->Button1);
  return int(RefData::IntField(DataModule6->app_doc, QStringLiteral("id")));
}

void TClientDay::Run() {
  FDayStart = Clock::now();
  while (Clock::now() < FEnd) {
    const int choice = Pick(100);
    if (choice < 22 || FMine.empty())
      AddShiftRecord();
    else if (choice < 34)
      ChangeShiftRecord();
    else if (choice < 42)
      DeleteShiftRecord();
    else if (choice < 50)
      AcceptShiftRecord();
    else if (choice < 56)
      RebuildTimeSheet();
    else if (choice < 66)
      AddReceipt();
    else if (choice < 74)
      AcceptReceiptLine();
    else if (choice < 82)
      AddReservedRequest();
    else if (choice < 88 && !FReserveRows.empty())
      IssueReserveRow();
    else
      ReadList();
  }
  FLog << "done\n";
  FLog.flush();
}

void TClientDay::AddShiftRecord() {
  const int m = 1 + Pick(3), d = 1 + Pick(28), s = 1 + Pick(3), h = 1 + Pick(8);
  int id = 0;
  const std::string added = Act("shift.add", [&] {
    id = ShopDay::AddShiftRecord(RecordOf(m, d, s, h));
    return "rec\t" + std::to_string(id) + "\t" + std::to_string(m) + "\t" + std::to_string(d) + "\t" +
           std::to_string(s) + "\t" + std::to_string(h);
  });
  // A record refused leaves no key: the count of the worker's records tells whether one was stored.
  NotDone("shift.add", added, std::to_string(R.Worker));
  if (added != "ok") return;
  FMine.push_back({id, d, m, s, h});
  // Its material use, as the record's "Расход ТМЦ" adds it: from now on anybody may accept the record.
  const std::string used = Act("shift.material", [&] {
    const _Recordset r = RefData::ExecuteChange(
        QStringLiteral("insert into accounts_dep.smena_gds_use (id_smena, id_gds_use, f_qty_use) values (%1, "
                       "%2, %3) returning id")
            .arg(id)
            .arg(R.Material)
            .arg(QString::fromLatin1(MaterialUse)));
    const int use = r && r->RecordCount() > 0 ? int(r->Value(0, QStringLiteral("id")).AsInteger()) : 0;
    return "use\t" + std::to_string(use) + "\t" + std::to_string(id);
  });
  NotDone("shift.material", used, std::to_string(id));
}

void TClientDay::ChangeShiftRecord() {
  const size_t i = size_t(Pick(int(FMine.size())));
  TRec changed = FMine[i];
  changed.Month = 1 + Pick(3);
  changed.Day = 1 + Pick(28);
  changed.Hours = 1 + Pick(8);
  bool stored = false;
  const std::string done = Act("shift.change", [&] {
    // As a user who opens the record's dialog now and saves it: the record as read, or nothing.
    const RefData::TRowAsRead row = ShopDay::StoredShiftRecord(changed.Id);
    const RefData::TRowWrite written =
        row.Id == 0 ? RefData::TRowWrite::Deleted
                    : ShopDay::ChangeShiftRecord(row, RecordOf(changed.Month, changed.Day, changed.Shift, changed.Hours));
    if (written == RefData::TRowWrite::Deleted) return std::string("gone\t") + std::to_string(changed.Id);
    if (written == RefData::TRowWrite::Changed) return std::string("kept\t") + std::to_string(changed.Id);
    stored = true;
    return "rec\t" + std::to_string(changed.Id) + "\t" + std::to_string(changed.Month) + "\t" +
           std::to_string(changed.Day) + "\t" + std::to_string(changed.Shift) + "\t" + std::to_string(changed.Hours);
  });
  if (done == "ok") {
    if (stored) FMine[i] = changed;
  } else if (!Unchanged(done)) {
    // Its state is not known now: left alone from here, and out of the final comparison.
    FLog << "forget\t" << changed.Id << "\n";
    FMine.erase(FMine.begin() + long(i));
  }
}

void TClientDay::DeleteShiftRecord() {
  const size_t i = size_t(Pick(int(FMine.size())));
  const int id = FMine[i].Id;
  const std::string done = Act("shift.delete", [&] {
    const RefData::TRowAsRead row = ShopDay::StoredShiftRecord(id);
    const RefData::TRowWrite written = row.Id == 0 ? RefData::TRowWrite::Deleted : ShopDay::DeleteShiftRecord(row);
    if (written == RefData::TRowWrite::Changed) return std::string("kept\t") + std::to_string(id);
    return (written == RefData::TRowWrite::Done ? std::string("del\t") : std::string("gone\t")) + std::to_string(id);
  });
  if (done == "ok" || !Unchanged(done)) {
    if (done != "ok") FLog << "forget\t" << id << "\n";
    FMine.erase(FMine.begin() + long(i));
  }
}

// A record of the run with its material, of this client or another's (the first day's seeded ones too): accepted
// once, whoever accepts it as well.
void TClientDay::AcceptShiftRecord() {
  const int id = PickId(QStringLiteral("select s.id from accounts_dep.smena s where s.ok <> 'ok' and s.data >= "
                                       "make_date(%1, 1, 1) and s.data < make_date(%2, 1, 1) and exists (select "
                                       "1 from accounts_dep.smena_gds_use u where u.id_smena = s.id) "
                                       "order by random() limit 1")
                            .arg(LoadYear)
                            .arg(LoadYear + 1));
  if (id <= 0) return;
  Act("shift.accept", [&] {
    ShopDay::AcceptShiftRecord(id);
    return "accepted\t" + std::to_string(id);
  });
}

void TClientDay::RebuildTimeSheet() {
  const int m = 1 + Pick(3);
  Act("timesheet.rebuild", [&] {
    ShopDay::RebuildTimeSheet(m, LoadYear);
    return "rebuilt\t" + std::to_string(m);
  });
}

void TClientDay::AddReceipt() {
  const std::string document = RunDocument(O.Client, ++FDocuments);
  int order = 0, line = 0;
  const int qty = 1 + Pick(20);
  const TDateTime today = Date();
  const std::string added = Act("receipt.add", [&] {
    order = AddReceiptOrder(QString::fromStdString(document), today);
    return "order\t" + std::to_string(order) + "\t" + document + "\t" + IsoDay(today);
  });
  NotDone("receipt.add", added, document);
  if (added != "ok") return;
  const std::string lined = Act("receipt.line", [&] {
    line = ShopDay::AddReceiptLine(order, R.Material, R.Unit, QString::number(qty), QStringLiteral("1.5"));
    return "line\t" + std::to_string(line) + "\t" + std::to_string(order) + "\t" + std::to_string(qty);
  });
  NotDone("receipt.line", lined, std::to_string(order));
  if (lined == "ok") FLines.push_back(line);
}

// A line of this client's, or any unaccepted one of the run (two clients may book the same line at once).
void TClientDay::AcceptReceiptLine() {
  int line = 0;
  if (!FLines.empty() && Pick(2) == 0) {
    line = FLines.back();
    FLines.pop_back();
  } else {
    line = PickId(QStringLiteral("select si.id from stk_stocks.spec_in si join stk_stocks.stock_in o on o.id = "
                                 "si.id_stock_in where not si.accept and ") +
                  QString::fromStdString(RunOrders("o")) + QStringLiteral(" order by random() limit 1"));
  }
  if (line <= 0) return;
  Act("receipt.accept", [&] {
    ShopDay::AcceptReceiptLine(line);
    return "booked\t" + std::to_string(line);
  });
}

void TClientDay::AddReservedRequest() {
  int request = 0, line = 0;
  const TDateTime today = Date(), shipping = TDateTime(double(today) + 7);
  const std::string added = Act("request.add", [&] {
    request = AddRequest(today, shipping);
    return "request\t" + std::to_string(request) + "\t" + IsoDay(today) + "\t" + IsoDay(shipping);
  });
  NotDone("request.add", added, std::to_string(R.Worker));
  if (added != "ok") return;
  const std::string lined = Act("request.line", [&] {
    line = ShopDay::AddRequestLine(request, R.Product, QStringLiteral("1"), 0);
    return "rline\t" + std::to_string(line) + "\t" + std::to_string(request);
  });
  NotDone("request.line", lined, std::to_string(request));
  if (lined != "ok") return;
  const std::string reserved = Act("request.reserve", [&] {
    ShopDay::ReserveRequestLine(line);
    return "reserved\t" + std::to_string(line);
  });
  NotDone("request.reserve", reserved, std::to_string(line));
  if (reserved != "ok") return;
  for (int row = 0, after = 0;
       (row = PickId(QStringLiteral("select id from stk_stocks.spec_out where id_app_spec = %1 and id > %2 "
                                    "order by id limit 1")
                         .arg(line)
                         .arg(after))) > 0;
       after = row)
    FReserveRows.push_back(row);
}

void TClientDay::IssueReserveRow() {
  const int row = FReserveRows.back();
  FReserveRows.pop_back();
  const std::string issued = Act("request.issue", [&] {
    ShopDay::IssueReserveRow(row);
    return "issued\t" + std::to_string(row);
  });
  NotDone("request.issue", issued, std::to_string(row));
}

void TClientDay::ReadList() {
  Act("report.read", [&] {
    TADOQuery* lists[] = {DataModule6->stock, DataModule6->app_doc, DataModule6->stock_in};
    TADOQuery* q = lists[Pick(3)];
    q->Close();
    q->Open();
    (void)q->RecordCount();
    q->Close();
    return std::string();
  });
}

int RunClient(const TOptions& O, const TRefs& R, int Argc, char** Argv) {
  (void)StartPlatformApplication(Argc, Argv, QStringLiteral("kez-shop-load"));
  SetProgramArguments({String::fromStdString(O.Host), String::fromStdString(O.Db)});
  TClientDay day(O, R);
  const int started = day.Start();
  if (started == 0) day.Run();
  // The application's own end, after a day as after a start given up (left to exit, it crashed).
  EndPlatformApplication();
  return started;
}

// ---- the parent ------------------------------------------------------------------------------------------------

std::string Self() {
  char buf[4096];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, size_t(n)) : std::string("kez-shop-load");
}

pid_t Spawn(const std::vector<std::string>& Args) {
  std::vector<char*> argv;
  for (const std::string& a : Args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

double Percentile(std::vector<double> V, double P) {
  if (V.empty()) return 0;
  std::sort(V.begin(), V.end());
  const size_t i = std::min(V.size() - 1, size_t(P * double(V.size() - 1) + 0.5));
  return V[i];
}

// Texts of the server or the driver that a user must never read in a box.
bool IsRawServerText(const std::string& T) {
  static const char* const Marks[] = {"ERROR", "ОШИБКА", "duplicate key", "violates", "constraint", "deadlock",
                                      "could not", "canceling statement", "SQLSTATE", "ODBC", "null value",
                                      "relation \"", "permission denied", "server closed", "terminating connection"};
  for (const char* m : Marks)
    if (T.find(m) != std::string::npos) return true;
  return T.empty();
}

// Threads that run beside the clients until the day ends: stopped and joined when the day is over, and when it is
// left any other way (an error thrown, an early return), so that no thread outlives what it reads.
class TBesideTheDay {
 public:
  explicit TBesideTheDay(std::atomic<bool>& Stop) : FStop(Stop) {}
  TBesideTheDay(const TBesideTheDay&) = delete;
  TBesideTheDay& operator=(const TBesideTheDay&) = delete;
  ~TBesideTheDay() { StopAndJoin(); }

  template <class TBody>
  void Run(TBody&& Body) {
    FThreads.emplace_back(std::forward<TBody>(Body));
  }
  void StopAndJoin() {
    FStop = true;
    for (std::thread& t : FThreads)
      if (t.joinable()) t.join();
  }

 private:
  std::atomic<bool>& FStop;
  std::vector<std::thread> FThreads;
};

std::string joined(const std::vector<std::string>& Row) {
  std::string r;
  for (const std::string& c : Row) r += (r.empty() ? "" : "|") + c;
  return r;
}

bool same(const std::string& Stored, double Told) { return std::abs(std::atof(Stored.c_str()) - Told) < 1e-9; }

int num(const std::string& S) { return std::atoi(S.c_str()); }

// The parent's day: the database readied, the clients started with the disturbances beside them and waited for,
// their logs read, what they were told held against what the database holds, and the figures printed.
class TParentDay {
 public:
  explicit TParentDay(const TOptions& O) : O(O) {}

  // The run's data and reference rows; false (said on stderr) when the database does not serve.
  bool Prepare();
  // The clients' day: started, with backends ended at random and the start-up account trying locks beside it.
  void RunClients();
  void ReadClientLogs();
  // Everything that must hold after the day, as a list of what does not (empty: all holds).
  std::vector<std::string> Check();
  // The invariants and the day itself (each kind went through, lost sessions seen) into broken.
  void CheckTheDay();
  // With --self-check: faults planted one at a time must each be found.
  void SelfCheck();
  // The figures and the verdict; the exit status.
  int PrintFigures();

 private:
  // The parts of Check: the first two add what does not hold to the list, all count what they find in the tally.
  void CheckShiftRecords(std::vector<std::string>& broken);
  void CheckSumsAndStock(std::vector<std::string>& broken);
  void CheckAcceptedAndUses();
  void CheckReceipts();
  void CheckRequests();
  // What Check counts in the tally: an acknowledged action found or missing (What says which, for the first
  // missing), one whose state a later action of unknown outcome hid, one stored beyond what was told, and one
  // refused or given up, stored or not.
  void judge(const std::string& Kind, bool Found, const std::function<std::string()>& What);
  void unknown(const std::string& Kind);
  void storedBeyond(const std::string& Kind, const std::string& What);
  void judgeNot(const std::string& Kind, bool Stored, const std::function<std::string()>& What);
  // The rows of a query, their columns apart.
  std::vector<std::vector<std::string>> rows(const std::string& Sql);

  const TOptions& O;
  // What the day began with.
  std::string dir;  // the clients' logs
  TRefs refs;
  std::vector<int> workers;  // one per client, its own
  std::string stockSql;
  double stockBefore = 0;
  std::string acceptedBefore;
  double need = 0;  // the material one reserve takes
  std::string workerList;
  // The clients and what ran beside them.
  std::vector<pid_t> pids;
  std::vector<int> codes;  // exit statuses
  double elapsed = 0;
  std::atomic<int> killed{0}, startupTries{0}, startupTaken{0};
  std::string startupTakenWhat;
  // What the clients did and were told. Every acknowledged action left its id or key in the log right after its
  // line; an action refused or given up left the key of what must not be stored ("not"), one of unknown outcome the
  // key of what may be stored once ("maybe").
  std::map<std::string, std::vector<double>> times;
  std::map<std::string, std::map<std::string, int>> outcomes;
  std::map<std::string, bool> lateOk;  // kind -> went through in the last third of a client's day
  std::map<int, std::string> records;  // id -> "month day shift hours" as last acknowledged
  std::map<int, std::vector<std::string>> writes;  // record id -> the kinds of its acknowledged writes, in order
  std::set<int> deleted;
  std::map<int, int> unsureAdds;  // worker -> adds whose outcome is not known
  std::set<int> forgotten;  // records changed or deleted with an unknown outcome
  std::vector<int> accepted, rebuilt;     // records acknowledged as accepted; months acknowledged as rebuilt
  std::vector<std::pair<int, int>> uses;  // material use acknowledged: its id and its record
  struct TOrderAck {
    int Id;
    std::string Document, Day;
  };
  std::vector<TOrderAck> orders;
  struct TLineAck {
    int Id, Order, Qty;
  };
  std::vector<TLineAck> receiptLines;
  std::vector<int> booked;
  struct TRequestAck {
    int Id, Worker;
    std::string Production, Shipping;
  };
  std::vector<TRequestAck> requests;
  std::vector<std::pair<int, int>> requestLines;                           // line, request
  std::vector<int> reserved, issued;                                       // request lines; reserve rows
  std::map<std::string, std::vector<std::string>> notStored, maybeStored;  // kind -> keys
  std::vector<std::string> raw;
  std::vector<std::string> broken;
  int actions = 0;
  int acknowledged = 0;  // shift records acknowledged and kept, counted by Check
  // Per kind of action: the actions acknowledged, those the database holds as acknowledged, those it does not, and
  // those whose state a later action of unknown outcome hid; the actions refused or given up, and what the
  // database holds beyond what the clients were told (a refused action stored, an action stored twice).
  struct TTally {
    int Acknowledged = 0, Found = 0, Missing = 0, Unknown = 0, NotDone = 0, StoredAnyway = 0;
    std::string FirstMissing, FirstStored;
  };
  std::map<std::string, TTally> tally;
  std::map<std::string, TTally> told;  // the tally of the day, before any self-check
};

bool TParentDay::Prepare() {
  char tmpl[] = "/tmp/kez-shop-load.XXXXXX";
  dir = mkdtemp(tmpl) ? tmpl : "/tmp";
  bool ok = true;
  // The client's worker, the reference rows, and yesterday's records with material that the clients accept.
  Psql(O, "DELETE FROM accounts_dep.smena WHERE extract(year FROM data) = " + std::to_string(LoadYear) +
              "; DELETE FROM accounts_dep.h_tabel WHERE year = " + std::to_string(LoadYear),
       &ok);
  if (!ok) {
    std::fprintf(stderr, "kez-shop-load: cannot reach the database %s on %s\n", O.Db.c_str(), O.Host.c_str());
    return false;
  }
  const std::vector<std::string> ref = Lines(Psql(
      O,
      "SELECT (SELECT min(id) FROM cmn_inventory_items.inventory_items WHERE id > 0), "
      "(SELECT min(id) FROM mnf_operation.operation), (SELECT min(id) FROM cmn_contractor.jur_person WHERE id > 0), "
      "(SELECT min(id) FROM cmn_department.department WHERE type = 2), pt.id_gds, ii.id_msm, pt.id_inventory_items, "
      "(SELECT min(id) FROM cmn_contractor.person WHERE id > 0) "
      "FROM mnf_proc_tech.proc_tech pt JOIN cmn_inventory_items.inventory_items ii ON ii.id = pt.id_gds "
      "JOIN cmn_inventory_items.inventory_items p ON p.id = pt.id_inventory_items WHERE p.massa > 0 "
      "ORDER BY pt.id LIMIT 1"));
  if (ref.empty() || sscanf(ref[0].c_str(), "%d|%d|%d|%d|%d|%d|%d|%d", &refs.Item, &refs.Operation, &refs.Counterparty,
                            &refs.Warehouse, &refs.Material, &refs.Unit, &refs.Product, &refs.Responsible) != 8) {
    std::fprintf(stderr, "kez-shop-load: the demo data lacks a product with a routing: %s\n",
                 ref.empty() ? "" : ref[0].c_str());
    return false;
  }
  for (const std::string& w : Lines(Psql(
           O, "INSERT INTO cmn_contractor.person (s_caption) SELECT 'Нагрузка ' || g FROM generate_series(1, " +
                  std::to_string(O.Clients) + ") g RETURNING id")))
    workers.push_back(std::atoi(w.c_str()));
  if (int(workers.size()) != O.Clients) {
    std::fprintf(stderr, "kez-shop-load: cannot add the clients' workers\n");
    return false;
  }
  Psql(O, "WITH r AS (INSERT INTO accounts_dep.smena (data, smena, w_id, i_id, o_id, kol_vo, time) "
          "SELECT make_date(" + std::to_string(LoadYear) + ", 1, 1), 1, w, " + std::to_string(refs.Item) + ", " +
              std::to_string(refs.Operation) + ", 3, 0 FROM unnest(ARRAY[" +
              [&] {
                std::string s;
                for (int w : workers) s += (s.empty() ? "" : ",") + std::to_string(w);
                return s;
              }() +
              "]) w, generate_series(1, 5) RETURNING id) "
              "INSERT INTO accounts_dep.smena_gds_use (id_smena, id_gds_use, f_qty_use) SELECT id, " +
              std::to_string(refs.Material) + ", 0.001 FROM r");
  stockSql = "SELECT coalesce(sum(count), 0) FROM stk_stocks.stock WHERE id_stock = " +
                               std::to_string(refs.Warehouse) + " AND id_ii = " + std::to_string(refs.Material);
  stockBefore = std::atof(Psql(O, stockSql).c_str());
  acceptedBefore = Psql(O, "SELECT count(*) FROM accounts_dep.smena WHERE ok = 'ok'");
  // What a reserve of one product takes of its material (a request line of quantity 1, unpainted).
  need = std::atof(
      Psql(O, "SELECT massa FROM cmn_inventory_items.inventory_items WHERE id = " + std::to_string(refs.Product))
          .c_str());

  for (int w : workers) workerList += (workerList.empty() ? "" : ",") + std::to_string(w);
  return true;
}

void TParentDay::RunClients() {
  // The clients.
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < O.Clients; ++i) {
    std::ostringstream r;
    r << refs.Item << "," << refs.Operation << "," << refs.Counterparty << "," << refs.Warehouse << "," << refs.Material
      << "," << refs.Unit << "," << refs.Product << "," << refs.Responsible << "," << workers[size_t(i)];
    pids.push_back(Spawn({Self(), "--client", std::to_string(i), "--host", O.Host, "--db", O.Db, "--seconds",
                          std::to_string(O.Seconds), "--seed", std::to_string(O.Seed), "--out",
                          dir + "/client-" + std::to_string(i) + ".log", "--refs", r.str()}));
  }

  // Backends ended at random, and the start-up account trying to take what the shop's writers wait for.
  std::atomic<bool> stop{false};
  TBesideTheDay beside(stop);
  beside.Run([&] {
    std::mt19937 rnd(O.Seed);
    while (!stop && O.KillMs > 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(O.KillMs / 2 + int(rnd() % unsigned(O.KillMs))));
      if (stop) break;
      const std::string n = Psql(O, std::string("SELECT count(pg_terminate_backend(pid)) FROM (SELECT pid FROM "
                                                "pg_stat_activity WHERE usename = '") +
                                        ClientLogin + "' AND datname = current_database() ORDER BY random() LIMIT 1) k");
      killed += std::atoi(n.c_str());
    }
  });
  beside.Run([&] {
    const char* const attempts[] = {
        "SELECT pg_advisory_lock(hashtext('accounts_dep.h_tabel'), 203101)",
        "SELECT pg_try_advisory_xact_lock(1)",
        "SELECT accounts_dep.h_tabel_hold_month(2031, 1)",
        "SELECT * FROM accounts_dep.h_tabel_month_lock FOR KEY SHARE",
        "LOCK TABLE public.version_stamp IN EXCLUSIVE MODE",
        "SELECT * FROM cmn_msm.msm FOR SHARE",
        "SELECT * FROM public.version_stamp FOR UPDATE",
    };
    size_t i = 0;
    while (!stop) {
      bool took = false;
      const std::string a = attempts[i++ % (sizeof attempts / sizeof *attempts)];
      Psql(O, "BEGIN; " + a + "; SELECT pg_sleep(0.5); ROLLBACK", &took, O.StartupUser, O.StartupPassword);
      ++startupTries;
      if (took) {
        ++startupTaken;
        startupTakenWhat = a;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  });

  // Bounded: a client that has not ended a minute after its time is ended.
  const Clock::time_point deadline = start + std::chrono::seconds(O.Seconds + 60);
  codes.assign(pids.size(), -1);
  for (size_t done = 0; done < pids.size();) {
    bool any = false;
    for (size_t i = 0; i < pids.size(); ++i) {
      if (codes[i] != -1) continue;
      if (pids[i] <= 0) {  // never started: nothing to wait for, and its day is reported as not done
        codes[i] = 127;
        ++done;
        any = true;
        continue;
      }
      int st = 0;
      if (waitpid(pids[i], &st, WNOHANG) == pids[i]) {
        codes[i] = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
        ++done;
        any = true;
      }
    }
    if (Clock::now() > deadline) {
      for (size_t i = 0; i < pids.size(); ++i)
        if (codes[i] == -1 && pids[i] > 0) {
          kill(pids[i], SIGKILL);
          waitpid(pids[i], nullptr, 0);
          codes[i] = 999;
          ++done;
        }
    }
    if (!any) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  beside.StopAndJoin();

}

void TParentDay::ReadClientLogs() {
  for (int i = 0; i < O.Clients; ++i) {
    std::ifstream in(dir + "/client-" + std::to_string(i) + ".log");
    bool finished = false;
    std::string kind;  // of the last action: what an acknowledgement after it stands for
    const int worker = workers[size_t(i)];
    for (std::string l; std::getline(in, l);) {
      std::vector<std::string> f;
      std::istringstream ls(l);
      for (std::string x; std::getline(ls, x, '\t');) f.push_back(x);
      if (f.empty()) continue;
      const auto id = [&](size_t I) { return std::atoi(f[I].c_str()); };
      if (f[0] == "act" && f.size() >= 4) {
        ++actions;
        kind = f[1];
        times[f[1]].push_back(std::atof(f[3].c_str()));
        ++outcomes[f[1]][f[2]];
        const std::string text = f.size() > 4 ? f[4] : "";
        if (f[2] != "ok" && IsRawServerText(text)) raw.push_back(f[1] + ": " + text);
        if (f[2] == "ok" && f.size() > 5 && std::atof(f[5].c_str()) >= O.Seconds * 2.0 / 3) lateOk[f[1]] = true;
      } else if (f[0] == "rec" && f.size() == 6) {
        records[id(1)] = f[2] + " " + f[3] + " " + f[4] + " " + f[5];
        writes[id(1)].push_back(kind);
      } else if (f[0] == "del" && f.size() == 2) {
        deleted.insert(id(1));
        writes[id(1)].push_back(kind);
      } else if (f[0] == "unsure" && f.size() == 2) {
        if (f[1] == "shift.add") ++unsureAdds[worker];
      } else if (f[0] == "forget" && f.size() == 2) {
        forgotten.insert(id(1));
      } else if (f[0] == "accepted" && f.size() == 2) {
        accepted.push_back(id(1));
      } else if (f[0] == "rebuilt" && f.size() == 2) {
        rebuilt.push_back(id(1));
      } else if (f[0] == "use" && f.size() == 3) {
        uses.push_back({id(1), id(2)});
      } else if (f[0] == "order" && f.size() == 4) {
        orders.push_back({id(1), f[2], f[3]});
      } else if (f[0] == "line" && f.size() == 4) {
        receiptLines.push_back({id(1), id(2), id(3)});
      } else if (f[0] == "booked" && f.size() == 2) {
        booked.push_back(id(1));
      } else if (f[0] == "request" && f.size() == 4) {
        requests.push_back({id(1), worker, f[2], f[3]});
      } else if (f[0] == "rline" && f.size() == 3) {
        requestLines.push_back({id(1), id(2)});
      } else if (f[0] == "reserved" && f.size() == 2) {
        reserved.push_back(id(1));
      } else if (f[0] == "issued" && f.size() == 2) {
        issued.push_back(id(1));
      } else if ((f[0] == "not" || f[0] == "maybe") && f.size() == 3) {
        (f[0] == "not" ? notStored : maybeStored)[f[1]].push_back(f[2]);
      } else if (f[0] == "done") {
        finished = true;
      }
    }
    if (pids[size_t(i)] <= 0)
      broken.push_back("client " + std::to_string(i) + " could not be started");
    else if (!finished || codes[size_t(i)] != 0)
      broken.push_back("client " + std::to_string(i) + " did not finish its day (exit " +
                       std::to_string(codes[size_t(i)]) + ")");
  }
}

void TParentDay::judge(const std::string& Kind, bool Found, const std::function<std::string()>& What) {
  TTally& t = tally[Kind];
  ++t.Acknowledged;
  if (Found)
    ++t.Found;
  else if (++t.Missing == 1)
    t.FirstMissing = What();
}

void TParentDay::unknown(const std::string& Kind) {
  ++tally[Kind].Acknowledged;
  ++tally[Kind].Unknown;
}

void TParentDay::storedBeyond(const std::string& Kind, const std::string& What) {
  if (++tally[Kind].StoredAnyway == 1) tally[Kind].FirstStored = What;
}

void TParentDay::judgeNot(const std::string& Kind, bool Stored, const std::function<std::string()>& What) {
  ++tally[Kind].NotDone;
  if (Stored) storedBeyond(Kind, What());
}

std::vector<std::vector<std::string>> TParentDay::rows(const std::string& Sql) {
  std::vector<std::vector<std::string>> r;
  for (const std::string& l : Lines(Psql(O, Sql))) {
    std::vector<std::string> c;
    std::istringstream ls(l);
    for (std::string x; std::getline(ls, x, '|');) c.push_back(x);
    if (l.back() == '|') c.push_back("");
    r.push_back(c);
  }
  return r;
}

std::vector<std::string> TParentDay::Check() {
  std::vector<std::string> broken;
  acknowledged = 0;
  tally.clear();
  CheckShiftRecords(broken);
  CheckSumsAndStock(broken);
  CheckAcceptedAndUses();
  CheckReceipts();
  CheckRequests();
  for (const auto& [kind, t] : tally) {
    if (t.Missing > 0)
      broken.push_back(kind + ": " + std::to_string(t.Missing) + " of " + std::to_string(t.Acknowledged) +
                       " acknowledged are not stored as acknowledged; first: " + t.FirstMissing);
    if (t.StoredAnyway > 0)
      broken.push_back(kind + ": " + std::to_string(t.StoredAnyway) +
                       " stored beyond what the clients were told; first: " + t.FirstStored);
  }
  // Accepted once: an accepted record stays accepted, nothing else moved it.
  const std::string acceptedAfter = Psql(O, "SELECT count(*) FROM accounts_dep.smena WHERE ok = 'ok'");
  if (std::atoi(acceptedAfter.c_str()) < std::atoi(acceptedBefore.c_str()))
    broken.push_back("accepted records went back");
  if (startupTaken > 0) broken.push_back("the start-up account took a lock: " + startupTakenWhat);
  for (const std::string& r : raw) broken.push_back("a user read the server's own text: " + r);
  if (raw.size() > 20) broken.resize(broken.size() - raw.size() + 20);
  return broken;
}

void TParentDay::CheckShiftRecords(std::vector<std::string>& broken) {
  const std::string year = std::to_string(LoadYear);
  // Every acknowledged record is stored once, as last acknowledged; every acknowledged delete is gone; a worker has
  // no record beyond those and the adds whose outcome is unknown.
  std::map<int, std::string> stored;
  std::map<int, int> storedPerWorker, workerOf;
  for (const std::string& l : Lines(Psql(O, "SELECT id, w_id, extract(month FROM data)::int || ' ' || "
                                            "extract(day FROM data)::int || ' ' || smena || ' ' || time FROM "
                                            "accounts_dep.smena WHERE time > 0 AND extract(year FROM data) = " +
                                                year))) {
    int id = 0, w = 0;
    char rest[64] = {0};
    if (sscanf(l.c_str(), "%d|%d|%63[^\n]", &id, &w, rest) == 3) {
      stored[id] = rest;
      workerOf[id] = w;
      ++storedPerWorker[w];
    }
  }
  std::map<int, int> alivePerWorker;
  for (const auto& [id, value] : records) {
    // The record's acknowledged writes: each but the last was overwritten by the next, the last must hold.
    const std::vector<std::string>& told = writes.at(id);
    const size_t before = broken.size();
    if (forgotten.count(id)) {
      for (const std::string& kind : told) unknown(kind);
      continue;
    }
    if (deleted.count(id)) {
      if (stored.count(id)) broken.push_back("record " + std::to_string(id) + " was deleted and is still there");
    } else {
      ++acknowledged;
      const auto s = stored.find(id);
      if (s == stored.end()) {
        broken.push_back("record " + std::to_string(id) + " was acknowledged and is not stored");
      } else {
        ++alivePerWorker[workerOf[id]];
        if (s->second != value)
          broken.push_back("record " + std::to_string(id) + " holds " + s->second + ", acknowledged " + value);
      }
    }
    for (size_t k = 0; k < told.size(); ++k)
      judge(told[k], k + 1 < told.size() || broken.size() == before, [&] { return broken.back(); });
  }
  // No record stored twice: a worker's records are those acknowledged, and at most the adds and changes whose
  // outcome is not known.
  std::map<int, int> forgottenPerWorker;
  for (int id : forgotten)
    if (workerOf.count(id)) ++forgottenPerWorker[workerOf[id]];
  for (const auto& [w, n] : storedPerWorker)
    if (n > alivePerWorker[w] + unsureAdds[w] + forgottenPerWorker[w]) {
      broken.push_back("worker " + std::to_string(w) + " has " + std::to_string(n) + " records, " +
                       std::to_string(alivePerWorker[w]) + " acknowledged and " +
                       std::to_string(unsureAdds[w] + forgottenPerWorker[w]) + " of unknown outcome");
      storedBeyond("shift.add", broken.back());
    }
  for (size_t n = notStored["shift.add"].size(); n > 0; --n) judgeNot("shift.add", false, {});
}

void TParentDay::CheckSumsAndStock(std::vector<std::string>& broken) {
  const std::string year = std::to_string(LoadYear);
  // Every time-sheet cell of the run's months is the sum of its records (rebuilt or saved cell by cell).
  // The month of every cell that differs.
  const std::vector<std::string> offCells = Lines(Psql(
      O,
      "WITH sheet AS (SELECT h.smena, h.w_id, h.month, x.day::int, x.hours FROM accounts_dep.h_tabel h, "
      "unnest(array[d1,d2,d3,d4,d5,d6,d7,d8,d9,d10,d11,d12,d13,d14,d15,d16,d17,d18,d19,d20,d21,d22,d23,d24,d25,d26,"
      "d27,d28,d29,d30,d31]) WITH ORDINALITY AS x(hours, day) WHERE h.year = " +
          year +
          " AND x.hours <> 0), "
          "recs AS (SELECT smena, w_id, extract(month FROM data)::int AS month, extract(day FROM data)::int AS day, "
          "sum(time)::int AS hours FROM accounts_dep.smena WHERE extract(year FROM data) = " +
          year +
          " GROUP BY 1, 2, 3, 4 HAVING sum(time) <> 0) "
          "SELECT month FROM ((TABLE sheet EXCEPT ALL TABLE recs) UNION ALL (TABLE recs EXCEPT ALL TABLE sheet)) d"));
  const std::string cells = std::to_string(offCells.size());
  if (cells != "0") broken.push_back("time-sheet cells that are not the sum of their records: " + cells);
  // Stock = receipts − issues (issues take nothing from the stock row in this schema: they release reserves), each
  // line booked at most once: the stock of the material grew by exactly the accepted lines of the run.
  const double stockAfter = std::atof(Psql(O, stockSql).c_str());
  const double linesAccepted =
      std::atof(Psql(O,
                     "SELECT coalesce(sum(si.cnt_gds), 0) FROM stk_stocks.spec_in si JOIN stk_stocks.stock_in o ON "
                     "o.id = si.id_stock_in WHERE si.accept AND " +
                         RunOrders("o"))
                    .c_str());
  if (std::abs(stockAfter - stockBefore - linesAccepted) > 1e-6)
    broken.push_back("stock grew by " + std::to_string(stockAfter - stockBefore) + ", the accepted lines hold " +
                     std::to_string(linesAccepted));
  // Reserves whole: a reserved line has its material row, a row's line is reserved, an issued row's line is in work,
  // and no material is reserved beyond what was received.
  const std::string reserves = Psql(
      O, "SELECT (SELECT count(*) FROM mnf_app.app_spec a WHERE a.accept AND NOT EXISTS (SELECT 1 FROM "
         "stk_stocks.spec_out so WHERE so.id_app_spec = a.id)) + (SELECT count(*) FROM stk_stocks.spec_out so JOIN "
         "mnf_app.app_spec a ON a.id = so.id_app_spec WHERE NOT a.accept) + (SELECT count(*) FROM stk_stocks.spec_out "
         "so JOIN mnf_app.app_spec a ON a.id = so.id_app_spec WHERE so.accept AND a.state <> 1)");
  if (reserves != "0") broken.push_back("half-written reserves or issues: " + reserves);
  const std::string over = Psql(
      O, "SELECT count(*) FROM (SELECT so.id_gds, sum(so.cnt_gds) AS r FROM stk_stocks.spec_out so GROUP BY 1) x "
         "WHERE x.r > (SELECT coalesce(sum(s.count), 0) FROM stk_stocks.stock s WHERE s.id_ii = x.id_gds) AND "
         "x.id_gds = " + std::to_string(refs.Material));
  if (over != "0") broken.push_back("the material is reserved beyond what was received");
  // ---- every acknowledged action of the other kinds, by its id or key ----
  // Months rebuilt: their cells are the sums of their records.
  const std::set<std::string> offMonths(offCells.begin(), offCells.end());
  for (int m : rebuilt)
    judge("timesheet.rebuild", !offMonths.count(std::to_string(m)),
          [&] { return "month " + std::to_string(m) + " has cells that are not the sum of their records"; });
}

void TParentDay::CheckAcceptedAndUses() {
  const std::string year = std::to_string(LoadYear);
  // Records accepted: accepted.
  std::set<int> acceptedNow;
  for (const auto& r :
       rows("SELECT id FROM accounts_dep.smena WHERE ok = 'ok' AND extract(year FROM data) = " + year))
    acceptedNow.insert(num(r[0]));
  for (int id : accepted)
    judge("shift.accept", acceptedNow.count(id),
          [&] { return "record " + std::to_string(id) + " was acknowledged as accepted and is not"; });
  // Material use: stored once with its record, item and quantity; gone with a deleted record.
  std::map<int, std::vector<std::string>> useRows;
  std::map<int, int> usesOfRecord;
  for (const auto& r : rows("SELECT u.id, u.id_smena, u.id_gds_use, u.f_qty_use FROM accounts_dep.smena_gds_use u "
                            "JOIN accounts_dep.smena s ON s.id = u.id_smena WHERE s.time > 0 AND "
                            "extract(year FROM s.data) = " +
                            year)) {
    useRows[num(r[0])] = r;
    ++usesOfRecord[num(r[1])];
  }
  for (const auto& [use, record] : uses) {
    if (forgotten.count(record)) {
      unknown("shift.material");
      continue;
    }
    const auto u = useRows.find(use);
    const std::string told =
        std::to_string(use) + "|" + std::to_string(record) + "|" + std::to_string(refs.Material) + "|" + MaterialUse;
    if (deleted.count(record))
      judge("shift.material", u == useRows.end(), [&] { return "material use " + told + " of a deleted record"; });
    else
      judge("shift.material",
            u != useRows.end() && num(u->second[1]) == record && num(u->second[2]) == refs.Material &&
                same(u->second[3], std::atof(MaterialUse)) && usesOfRecord[record] == 1,
            [&] {
              return "material use " + told + " holds " + (u == useRows.end() ? "nothing" : joined(u->second)) +
                     ", its record " + std::to_string(usesOfRecord[record]) + " rows";
            });
  }
  for (const std::string& record : notStored["shift.material"])
    judgeNot("shift.material", usesOfRecord[num(record)] > 0,
             [&] { return "record " + record + " has material use that was refused"; });
}

void TParentDay::CheckReceipts() {
  // Receipt orders, found by their document: stored once, as the dialog was filled.
  std::map<std::string, std::vector<std::vector<std::string>>> ordersOf;
  for (const auto& r : rows("SELECT o.id, o.id_accomp_doc, to_char(o.date_in, 'YYYY-MM-DD'), o.id_jur_pers, "
                            "o.id_department FROM stk_stocks.stock_in o WHERE " +
                            RunOrders("o")))
    ordersOf[r[1]].push_back(r);
  std::set<std::string> tried;
  for (const TOrderAck& a : orders) {
    tried.insert(a.Document);
    const auto& held = ordersOf[a.Document];
    const std::string told = std::to_string(a.Id) + "|" + a.Document + "|" + a.Day + "|" +
                             std::to_string(refs.Counterparty) + "|" + std::to_string(refs.Warehouse);
    judge("receipt.add", held.size() == 1 && joined(held[0]) == told, [&] {
      return "order " + told + " is stored " + std::to_string(held.size()) + " times" +
             (held.empty() ? std::string() : ", as " + joined(held[0]));
    });
  }
  for (const std::string& document : notStored["receipt.add"]) {
    tried.insert(document);
    judgeNot("receipt.add", !ordersOf[document].empty(),
             [&] { return "order " + document + " was refused and is stored"; });
  }
  for (const std::string& document : maybeStored["receipt.add"]) {
    tried.insert(document);
    if (ordersOf[document].size() > 1) storedBeyond("receipt.add", "order " + document + " is stored twice");
  }
  for (const auto& [document, held] : ordersOf)
    if (!held.empty() && !tried.count(document))
      storedBeyond("receipt.add", "order " + document + " is stored and no client added it");
  // Receipt lines: stored once in their order with their item, unit, quantity and price; booked ones accepted.
  std::map<int, std::vector<std::string>> specIn;
  std::map<int, int> linesOfOrder;
  for (const auto& r : rows("SELECT si.id, si.id_stock_in, si.id_gds, si.id_msm, si.cnt_gds, si.price, si.accept "
                            "FROM stk_stocks.spec_in si JOIN stk_stocks.stock_in o ON o.id = si.id_stock_in "
                            "WHERE " +
                            RunOrders("o"))) {
    specIn[num(r[0])] = r;
    ++linesOfOrder[num(r[1])];
  }
  for (const TLineAck& a : receiptLines) {
    const auto s = specIn.find(a.Id);
    judge("receipt.line",
          s != specIn.end() && num(s->second[1]) == a.Order && num(s->second[2]) == refs.Material &&
              num(s->second[3]) == refs.Unit && same(s->second[4], a.Qty) && same(s->second[5], 1.5) &&
              linesOfOrder[a.Order] == 1,
          [&] {
            return "receipt line " + std::to_string(a.Id) + " of order " + std::to_string(a.Order) + " (" +
                   std::to_string(a.Qty) + ") holds " + (s == specIn.end() ? "nothing" : joined(s->second));
          });
  }
  for (const std::string& order : notStored["receipt.line"])
    judgeNot("receipt.line", linesOfOrder[num(order)] > 0,
             [&] { return "order " + order + " has a line that was refused"; });
  for (const std::string& order : maybeStored["receipt.line"])
    if (linesOfOrder[num(order)] > 1) storedBeyond("receipt.line", "order " + order + " has its line twice");
  for (int line : booked) {
    const auto s = specIn.find(line);
    judge("receipt.accept", s != specIn.end() && s->second[6] == "t",
          [&] { return "receipt line " + std::to_string(line) + " was acknowledged as booked and is not"; });
  }
}

void TParentDay::CheckRequests() {
  // Requests, found by their person responsible (each client's own worker): stored as the dialog was filled, and
  // no client has more than it was told of and those of unknown outcome.
  std::map<int, std::vector<std::string>> appDoc;
  std::map<int, int> requestsOf, requestsTold, requestsMaybe;
  for (const auto& r : rows("SELECT d.id, d.id_person, d.id_jur_person, to_char(d.d_mnf, 'YYYY-MM-DD'), "
                            "to_char(d.d_out, 'YYYY-MM-DD') FROM mnf_app.app_doc d WHERE d.id_person IN (" +
                            workerList + ")")) {
    appDoc[num(r[0])] = r;
    ++requestsOf[num(r[1])];
  }
  for (const TRequestAck& a : requests) {
    ++requestsTold[a.Worker];
    const std::string told = std::to_string(a.Id) + "|" + std::to_string(a.Worker) + "|" +
                             std::to_string(refs.Counterparty) + "|" + a.Production + "|" + a.Shipping;
    const auto d = appDoc.find(a.Id);
    judge("request.add", d != appDoc.end() && joined(d->second) == told, [&] {
      return "request " + told + " holds " + (d == appDoc.end() ? std::string("nothing") : joined(d->second));
    });
  }
  for (const std::string& worker : maybeStored["request.add"]) ++requestsMaybe[num(worker)];
  // A refused request leaves no key: the count of each client's requests tells whether one was stored.
  for (size_t n = notStored["request.add"].size(); n > 0; --n) judgeNot("request.add", false, {});
  for (int w : workers)
    for (int n = requestsOf[w] - requestsTold[w] - requestsMaybe[w]; n > 0; --n)
      storedBeyond("request.add", "worker " + std::to_string(w) + " is responsible for " +
                                      std::to_string(requestsOf[w]) + " requests, " +
                                      std::to_string(requestsTold[w]) + " acknowledged and " +
                                      std::to_string(requestsMaybe[w]) + " of unknown outcome");
  // Request lines: stored once in their request, the product once, unpainted.
  std::map<int, std::vector<std::string>> appSpec;
  std::map<int, int> linesOfRequest;
  for (const auto& r : rows("SELECT a.id, a.id_app_doc, a.id_ii, a.cnt, coalesce(a.id_ral, 0), a.accept, a.state "
                            "FROM mnf_app.app_spec a JOIN mnf_app.app_doc d ON d.id = a.id_app_doc WHERE "
                            "d.id_person IN (" +
                            workerList + ")")) {
    appSpec[num(r[0])] = r;
    ++linesOfRequest[num(r[1])];
  }
  for (const auto& [line, request] : requestLines) {
    const auto a = appSpec.find(line);
    judge("request.line",
          a != appSpec.end() && num(a->second[1]) == request && num(a->second[2]) == refs.Product &&
              same(a->second[3], 1) && a->second[4] == "0" && linesOfRequest[request] == 1,
          [&] {
            return "request line " + std::to_string(line) + " of request " + std::to_string(request) + " holds " +
                   (a == appSpec.end() ? std::string("nothing") : joined(a->second));
          });
  }
  for (const std::string& request : notStored["request.line"])
    judgeNot("request.line", linesOfRequest[num(request)] > 0,
             [&] { return "request " + request + " has a line that was refused"; });
  // Reserves: a reserved line is marked and has the one row of its material, its need; a refused one neither.
  // Issues: the row released.
  std::map<int, std::vector<std::vector<std::string>>> reserveOf;
  std::map<int, std::string> rowIssued;
  for (const auto& r : rows("SELECT so.id, so.id_app_spec, so.id_gds, so.cnt_gds, so.accept FROM "
                            "stk_stocks.spec_out so JOIN mnf_app.app_spec a ON a.id = so.id_app_spec JOIN "
                            "mnf_app.app_doc d ON d.id = a.id_app_doc WHERE d.id_person IN (" +
                            workerList + ")")) {
    reserveOf[num(r[1])].push_back(r);
    rowIssued[num(r[0])] = r[4];
  }
  const auto lineReserved = [&](int Line) {
    const auto a = appSpec.find(Line);
    return a != appSpec.end() && a->second[5] == "t";
  };
  for (int line : reserved) {
    const auto& held = reserveOf[line];
    judge("request.reserve",
          lineReserved(line) && held.size() == 1 && num(held[0][2]) == refs.Material && same(held[0][3], need), [&] {
            return "request line " + std::to_string(line) + " was acknowledged as reserved: marked " +
                   (lineReserved(line) ? "yes" : "no") + ", " + std::to_string(held.size()) + " reserve rows" +
                   (held.empty() ? std::string() : ", " + joined(held[0]));
          });
  }
  for (const std::string& line : notStored["request.reserve"])
    judgeNot("request.reserve", lineReserved(num(line)) || !reserveOf[num(line)].empty(),
             [&] { return "request line " + line + " was refused its reserve and is reserved"; });
  for (int row : issued)
    judge("request.issue", rowIssued[row] == "t",
          [&] { return "reserve row " + std::to_string(row) + " was acknowledged as issued and is not"; });
  for (const std::string& row : notStored["request.issue"])
    judgeNot("request.issue", rowIssued[num(row)] == "t",
             [&] { return "reserve row " + row + " was refused its issue and is issued"; });
}

void TParentDay::CheckTheDay() {
  for (const std::string& b : Check()) broken.push_back(b);
  told = tally;
  // The day itself: each of its actions went through, also in the last third of the day (a day without one, or
  // one that ran out of what it works on, tells nothing of it), and the backends ended under the clients showed in
  // their actions as lost sessions (an action that failed was not counted as done).
  for (const char* kind : {"shift.add", "shift.material", "shift.change", "shift.delete", "shift.accept",
                           "timesheet.rebuild", "receipt.add", "receipt.line", "receipt.accept", "request.add",
                           "request.line", "request.reserve", "request.issue", "report.read"}) {
    if (outcomes[kind]["ok"] == 0)
      broken.push_back(std::string("no ") + kind + " went through in the whole day");
    else if (!lateOk[kind])
      broken.push_back(std::string("no ") + kind + " went through in the last third of the day");
  }
  int lost = 0;
  for (const auto& [kind, counts] : outcomes) lost += counts.count("lost") ? counts.at("lost") : 0;
  if (killed >= 3 && lost == 0)
    broken.push_back(std::to_string(killed.load()) + " backends were ended and no action lost its session");
}

void TParentDay::SelfCheck() {
  if (O.SelfCheck && broken.empty()) {
    // The checks themselves: each fault put into the data at the end must be found, and is taken out again.
    const std::string y = std::to_string(LoadYear);
    // A record acknowledged and kept, whose values the comparison knows.
    std::string anyRecord;
    for (auto r = records.rbegin(); r != records.rend() && anyRecord.empty(); ++r)
      if (!deleted.count(r->first) && !forgotten.count(r->first)) anyRecord = std::to_string(r->first);
    const std::string anyLine = Psql(O,
                                     "SELECT max(si.id) FROM stk_stocks.spec_in si JOIN stk_stocks.stock_in o ON "
                                     "o.id = si.id_stock_in WHERE si.accept AND " +
                                         RunOrders("o"));
    const std::string anyReserve =
        Psql(O, "SELECT max(id_app_spec) FROM stk_stocks.spec_out WHERE id_gds = " + std::to_string(refs.Material));
    const std::string lastRecord = Psql(O, "SELECT max(id) FROM accounts_dep.smena");
    const std::string anySheetRow = Psql(O, "SELECT max(id) FROM accounts_dep.h_tabel WHERE year = " + y);
    const std::string anyReserveRow =
        Psql(O, "SELECT max(id) FROM stk_stocks.spec_out WHERE id_gds = " + std::to_string(refs.Material));
    struct TFault {
      const char* What;
      std::string Plant, Found, Undo;
    };
    const std::string replica = "SET session_replication_role = replica; ";
    std::vector<TFault> faults = {
        {"a time-sheet cell off by an hour", "UPDATE accounts_dep.h_tabel SET d1 = d1 + 1 WHERE id = " + anySheetRow,
         "time-sheet cells", "UPDATE accounts_dep.h_tabel SET d1 = d1 - 1 WHERE id = " + anySheetRow},
        {"a record other than acknowledged",
         replica + "UPDATE accounts_dep.smena SET time = time + 1 WHERE id = " + anyRecord,
         "record " + anyRecord + " holds",
         replica + "UPDATE accounts_dep.smena SET time = time - 1 WHERE id = " + anyRecord},
        // More copies than the worker's actions of unknown outcome could explain.
        {"a record stored twice",
         replica +
             "INSERT INTO accounts_dep.smena (data, smena, w_id, i_id, o_id, time, kol_vo) SELECT data, smena, w_id, "
             "i_id, o_id, time, kol_vo FROM accounts_dep.smena, generate_series(1, 100) WHERE id = " +
             anyRecord,
         "records,", replica + "DELETE FROM accounts_dep.smena WHERE id > " + lastRecord},
        {"a receipt booked twice",
         "UPDATE stk_stocks.stock SET count = count + 1 WHERE id_stock = " + std::to_string(refs.Warehouse) +
             " AND id_ii = " + std::to_string(refs.Material),
         "stock grew",
         "UPDATE stk_stocks.stock SET count = count - 1 WHERE id_stock = " + std::to_string(refs.Warehouse) +
             " AND id_ii = " + std::to_string(refs.Material)},
        {"a booked line not booked", replica + "UPDATE stk_stocks.spec_in SET accept = false WHERE id = " + anyLine,
         "stock grew", replica + "UPDATE stk_stocks.spec_in SET accept = true WHERE id = " + anyLine},
        {"a reserve half written", replica + "UPDATE mnf_app.app_spec SET accept = false WHERE id = " + anyReserve,
         "half-written reserves", replica + "UPDATE mnf_app.app_spec SET accept = true WHERE id = " + anyReserve},
        {"a material reserved beyond its stock",
         "UPDATE stk_stocks.spec_out SET cnt_gds = cnt_gds + 1000000 WHERE id = " + anyReserveRow, "reserved beyond",
         "UPDATE stk_stocks.spec_out SET cnt_gds = cnt_gds - 1000000 WHERE id = " + anyReserveRow},
    };
    // One acknowledged action of each kind changed in the database, or stored twice, must be found under its kind.
    const auto idOf = [](bool None, int Id) { return None ? std::string() : std::to_string(Id); };
    std::string liveUse;
    for (const auto& [use, record] : uses)
      if (liveUse.empty() && !deleted.count(record) && !forgotten.count(record)) liveUse = std::to_string(use);
    const std::string ackAccepted = idOf(accepted.empty(), accepted.empty() ? 0 : accepted.front());
    const std::string ackOrder = idOf(orders.empty(), orders.empty() ? 0 : orders.front().Id);
    const std::string ackLine = idOf(receiptLines.empty(), receiptLines.empty() ? 0 : receiptLines.front().Id);
    const std::string ackRequest = idOf(requests.empty(), requests.empty() ? 0 : requests.front().Id);
    const std::string ackRequestLine =
        idOf(requestLines.empty(), requestLines.empty() ? 0 : requestLines.front().first);
    const std::string ackReserve = idOf(reserved.empty(), reserved.empty() ? 0 : reserved.front());
    const std::string ackIssue = idOf(issued.empty(), issued.empty() ? 0 : issued.front());
    const std::string lastOrder = Psql(O, "SELECT max(id) FROM stk_stocks.stock_in");
    const std::string lastRequest = Psql(O, "SELECT max(id) FROM mnf_app.app_doc");
    // "{id}" in a statement stands for the acknowledged action's id.
    const auto withId = [](std::string Sql, const std::string& Id) {
      for (size_t at; (at = Sql.find("{id}")) != std::string::npos;) Sql.replace(at, 4, Id);
      return Sql;
    };
    const auto fault = [&](const char* What, const std::string& Id, const std::string& Plant, const char* Found,
                           const std::string& Undo) {
      if (Id.empty())
        broken.push_back(std::string("self-check: no acknowledged action to put ") + What + " into");
      else
        faults.push_back({What, withId(Plant, Id), Found, withId(Undo, Id)});
    };
    fault("an accepted record not accepted", ackAccepted,
          replica + "UPDATE accounts_dep.smena SET ok = 'no' WHERE id = {id}",
          "shift.accept:", replica + "UPDATE accounts_dep.smena SET ok = 'ok' WHERE id = {id}");
    fault("a material use other than acknowledged", liveUse,
          replica + "UPDATE accounts_dep.smena_gds_use SET f_qty_use = 0.002 WHERE id = {id}", "shift.material:",
          replica + "UPDATE accounts_dep.smena_gds_use SET f_qty_use = " + MaterialUse + " WHERE id = {id}");
    fault("a receipt order other than acknowledged", ackOrder,
          "UPDATE stk_stocks.stock_in SET date_in = date_in + 1 WHERE id = {id}",
          "receipt.add:", "UPDATE stk_stocks.stock_in SET date_in = date_in - 1 WHERE id = {id}");
    fault("a receipt order stored twice", ackOrder,
          "INSERT INTO stk_stocks.stock_in (date_in, id_accomp_doc, id_jur_pers, id_department) SELECT date_in, "
          "id_accomp_doc, id_jur_pers, id_department FROM stk_stocks.stock_in WHERE id = {id}",
          "receipt.add:", "DELETE FROM stk_stocks.stock_in WHERE id > " + lastOrder);
    fault("a receipt line other than acknowledged", ackLine,
          replica + "UPDATE stk_stocks.spec_in SET price = price + 1 WHERE id = {id}",
          "receipt.line:", replica + "UPDATE stk_stocks.spec_in SET price = price - 1 WHERE id = {id}");
    fault("a request other than acknowledged", ackRequest,
          "UPDATE mnf_app.app_doc SET d_out = d_out + 1 WHERE id = {id}",
          "request.add:", "UPDATE mnf_app.app_doc SET d_out = d_out - 1 WHERE id = {id}");
    // More copies than the client's requests of unknown outcome could explain.
    fault("a request stored twice", ackRequest,
          "INSERT INTO mnf_app.app_doc (d_date, id_jur_person, id_person, d_mnf, d_out) SELECT d_date, "
          "id_jur_person, id_person, d_mnf, d_out FROM mnf_app.app_doc, generate_series(1, 100) WHERE id = {id}",
          "request.add:", "DELETE FROM mnf_app.app_doc WHERE id > " + lastRequest);
    fault("a request line other than acknowledged", ackRequestLine,
          replica + "UPDATE mnf_app.app_spec SET cnt = cnt + 1 WHERE id = {id}",
          "request.line:", replica + "UPDATE mnf_app.app_spec SET cnt = cnt - 1 WHERE id = {id}");
    fault("a reserve other than acknowledged", ackReserve,
          replica + "UPDATE stk_stocks.spec_out SET cnt_gds = cnt_gds + 1 WHERE id_app_spec = {id}", "request.reserve:",
          replica + "UPDATE stk_stocks.spec_out SET cnt_gds = cnt_gds - 1 WHERE id_app_spec = {id}");
    fault("an issued row not issued", ackIssue,
          replica + "UPDATE stk_stocks.spec_out SET accept = false WHERE id = {id}",
          "request.issue:", replica + "UPDATE stk_stocks.spec_out SET accept = true WHERE id = {id}");
    for (const TFault& f : faults) {
      bool planted = false;
      Psql(O, f.Plant, &planted);
      bool found = false;
      for (const std::string& b : Check()) found = found || b.find(f.Found) != std::string::npos;
      bool undone = false;
      Psql(O, f.Undo, &undone);
      if (!planted || !undone) broken.push_back(std::string("self-check: could not plant or take out ") + f.What);
      else if (!found) broken.push_back(std::string("self-check: the checks missed ") + f.What);
    }
    // What a user reads: the server's texts are found, the program's sentences pass.
    if (!IsRawServerText("ERROR:  duplicate key value violates unique constraint \"h_tabel_w_id_smena_month_year_key\"") ||
        !IsRawServerText("server closed the connection unexpectedly") ||
        IsRawServerText(ServerErrorText(EOleException(QStringLiteral("x"), QString(), QStringLiteral("23505"), 0)).toStdString()))
      broken.push_back("self-check: the test for the server's own text is wrong");
    for (const std::string& b : Check()) broken.push_back("self-check left a fault behind: " + b);
    if (!broken.empty()) std::printf("self-check of the invariants: FAILED\n");
    else std::printf("self-check of the invariants: every planted fault found\n");
  }
}

int TParentDay::PrintFigures() {
  // ---- the figures ----
  std::printf("kez-shop-load: %d clients, %d s (%.1f s with the end), %d backends ended, start-up account: %d tries, "
              "%d locks taken\n",
              O.Clients, O.Seconds, elapsed, killed.load(), startupTries.load(), startupTaken.load());
  std::printf("%d actions, %.1f actions/s; %d shift records acknowledged and kept, %zu receipt lines booked\n", actions,
              double(actions) / elapsed, acknowledged, booked.size());
  std::printf("%-20s %7s %10s %10s  %s\n", "action", "count", "median ms", "p99 ms", "outcomes");
  for (const auto& [kind, v] : times) {
    std::string o;
    for (const auto& [k, n] : outcomes[kind]) o += k + " " + std::to_string(n) + "  ";
    std::printf("%-20s %7zu %10.1f %10.1f  %s\n", kind.c_str(), v.size(), Percentile(v, 0.5), Percentile(v, 0.99),
                o.c_str());
  }
  if (broken.empty()) {
    std::printf("invariants: all hold\n");
  } else {
    for (const std::string& b : broken) std::printf("BROKEN: %s\n", b.c_str());
  }
  std::printf("%-20s %12s %7s %8s %14s %17s %14s\n", "checked", "acknowledged", "found", "missing", "later unknown",
              "refused/given up", "stored beyond");
  for (const auto& [kind, t] : told)
    std::printf("%-20s %12d %7d %8d %14d %17d %14d\n", kind.c_str(), t.Acknowledged, t.Found, t.Missing, t.Unknown,
                t.NotDone, t.StoredAnyway);
  std::printf("client logs: %s\n", dir.c_str());
  return broken.empty() ? 0 : 1;
}

int RunParent(const TOptions& O) {
  TParentDay day(O);
  if (!day.Prepare()) return 2;
  day.RunClients();
  day.ReadClientLogs();
  day.CheckTheDay();
  day.SelfCheck();
  return day.PrintFigures();
}
}  // namespace

std::string Env(const char* Name) {
  const char* v = std::getenv(Name);
  return v ? std::string(v) : std::string();
}

int main(int argc, char** argv) {
  TOptions o;
  TRefs refs;
  o.ClientPassword = Env("KEZ_SHOP_LOAD_CLIENT_PASSWORD");
  o.StartupPassword = Env("KEZ_SHOP_LOAD_STARTUP_PASSWORD");
  if (!Env("PGPORT").empty()) o.Port = std::atoi(Env("PGPORT").c_str());
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--host") o.Host = Arg(i, argc, argv);
    else if (a == "--db") o.Db = Arg(i, argc, argv);
    else if (a == "--clients") o.Clients = std::atoi(Arg(i, argc, argv).c_str());
    else if (a == "--seconds") o.Seconds = std::atoi(Arg(i, argc, argv).c_str());
    else if (a == "--kill-ms") o.KillMs = std::atoi(Arg(i, argc, argv).c_str());
    else if (a == "--seed") o.Seed = unsigned(std::atol(Arg(i, argc, argv).c_str()));
    else if (a == "--client") o.Client = std::atoi(Arg(i, argc, argv).c_str());
    else if (a == "--out") o.Out = Arg(i, argc, argv);
    else if (a == "--startup") o.StartupUser = Arg(i, argc, argv);
    else if (a == "--self-check") o.SelfCheck = true;
    else if (a == "--port") o.Port = std::atoi(Arg(i, argc, argv).c_str());
    else if (a == "--refs")
      sscanf(Arg(i, argc, argv).c_str(), "%d,%d,%d,%d,%d,%d,%d,%d,%d", &refs.Item, &refs.Operation, &refs.Counterparty,
             &refs.Warehouse, &refs.Material, &refs.Unit, &refs.Product, &refs.Responsible, &refs.Worker);
    else {
      std::fprintf(stderr, "kez-shop-load: unknown argument %s\n", a.c_str());
      return 2;
    }
  }
  if (o.Host.empty() || o.Db.empty() || o.Clients < 1 || o.Seconds < 1 || o.Port < 1 || o.Port > 65535) {
    std::fprintf(stderr, "usage: kez-shop-load --host SOCKDIR --db DATABASE [--port PORT] [--clients N] "
                         "[--seconds S] [--kill-ms MS] [--seed X] [--startup ACCOUNT] [--self-check]\n");
    return 2;
  }
  if (o.Client < 0 && (o.ClientPassword.empty() || o.StartupPassword.empty())) {
    std::fprintf(stderr, "kez-shop-load: set KEZ_SHOP_LOAD_CLIENT_PASSWORD (the password of the login %s) and "
                         "KEZ_SHOP_LOAD_STARTUP_PASSWORD (that of the start-up account %s)\n",
                 ClientLogin, o.StartupUser.c_str());
    return 2;
  }
  // The clients' connections (libpq) and their children find the port here.
  setenv("PGPORT", std::to_string(o.Port).c_str(), 1);
  if (o.Client >= 0) {
    int qtArgc = 1;
    return RunClient(o, refs, qtArgc, argv);
  }
  return RunParent(o);
}
