// kez-shop-load: the shop's day with many clients at once, against a local test server (scripts/shop-load.sh runs
// it on a throwaway cluster). Each client is a process of its own that starts as the program does (the data
// module on the start-up account, then a login) and runs the changes of the day through the functions the windows
// call (app/ShopDay.h): shift records added, changed, deleted and accepted, receipts and their acceptance,
// requests with reserve and issue, time-sheet rebuilds, lists read. Meanwhile the parent ends the clients'
// server sessions at random and a session of the start-up account tries to take locks. Afterwards it checks what
// the database holds against what the clients were told, and prints the figures.
//
//   kez-shop-load --host SOCKDIR --db DATABASE [--clients N] [--seconds S] [--kill-ms MS] [--seed X]
//                 [--startup ACCOUNT --startup-password PASSWORD] [--self-check]
// The clients read the start-up account from the configuration file as the program does (XDG_CONFIG_HOME).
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

#include "app/KezErp.h"
#include "app/ShopDay.h"
#include "app/Unit6.h"
#include "framework/controls/FormsEnd.h"
#include "framework/rtl/DateUtils.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The login of the clients (enters and accepts) and the year their records are in, apart from the demo's.
const char* const ClientLogin = "orsina";
const char* const ClientPassword = "orsina-demo";
constexpr int LoadYear = 2031;

struct TOptions {
  std::string Host, Db, Out;
  // The start-up account of the clients' configuration, whose session tries to take locks.
  std::string StartupUser = "kez_start", StartupPassword = "kez-start-demo";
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
                          "psql -X -q -At -v ON_ERROR_STOP=1 -h " + Quote(O.Host) + " -p 5432 -U " + Quote(User) +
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

int RunClient(const TOptions& O, const TRefs& R, int Argc, char** Argv) {
  const QStringList args = StartPlatformApplication(Argc, Argv, QStringLiteral("kez-shop-load"));
  (void)args;
  SetProgramArguments({String::fromStdString(O.Host), String::fromStdString(O.Db)});
  std::ofstream log(O.Out);
  std::mt19937 rnd(O.Seed * 1000003u + unsigned(O.Client));
  const auto pick = [&](int N) { return int(rnd() % unsigned(N)); };
  const auto now = [] { return Clock::now(); };
  const Clock::time_point end = now() + std::chrono::seconds(O.Seconds);

  // The start as the program makes it: the data module on the start-up account (a few clients may find the
  // account's connection limit taken a moment; they try again, 51 times at most, and then end with status 3), then
  // the login.
  for (int attempt = 0;; ++attempt) {
    const Clock::time_point t0 = now();
    try {
      Application->CreateForm(DataModule6);
      DataModule6->ADO_DB->Close();
      DataModule6->ADO_DB->SetConnectionString(ComposeConnectionString(
          String::fromStdString(O.Host), String::fromStdString(O.Db), QString::fromLatin1(ClientLogin),
          QString::fromLatin1(ClientPassword)));
      DataModule6->ADO_DB->Open();
      log << "act\tstart\tok\t" << std::chrono::duration<double, std::milli>(now() - t0).count() << "\t\n";
      break;
    } catch (const Exception& E) {
      const TOutcome o = Classify(E);
      log << "act\tstart\t" << o.Kind << "\t" << std::chrono::duration<double, std::milli>(now() - t0).count() << "\t"
          << o.Text << "\n";
      log.flush();
      if (DataModule6) {
        delete DataModule6;
        DataModule6 = nullptr;
      }
      if (attempt > 50 || now() > end) {
        EndPlatformApplication();  // the application's own end, as after a day (left to exit, it crashed)
        return 3;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100 + pick(400)));
    }
  }

  struct TRec {
    int Id;
    int Day, Month, Shift, Hours;
  };
  std::vector<TRec> mine;       // records acknowledged and not deleted
  std::vector<int> lines;       // my receipt lines not yet acknowledged as accepted
  std::vector<int> reserveRows;  // reserve rows not yet acknowledged as issued
  const auto date = [](int Month, int Day) { return EncodeDate(Word(LoadYear), Word(Month), Word(Day)); };
  const auto recordOf = [&](int Month, int Day, int Shift, int Hours) {
    ShopDay::TShiftRecord r;
    r.WorkerId = R.Worker;
    r.ItemId = R.Item;
    r.OperationId = R.Operation;
    r.Price = QStringLiteral("10");
    r.Quantity = QStringLiteral("5");
    r.Hours = Hours;
    r.Shift = Shift;
    r.Date = date(Month, Day);
    return r;
  };
  // Runs one action of kind Kind: logs its time and outcome; Ack runs after it succeeded, before the log line.
  const auto act = [&](const char* Kind, const std::function<std::string()>& Body) {
    const Clock::time_point t0 = now();
    std::string ack;
    TOutcome o{"ok", ""};
    try {
      ack = Body();
    } catch (const Exception& E) {
      o = Classify(E);
    } catch (const std::exception& E) {
      o = {"failed:std", E.what()};
    }
    log << "act\t" << Kind << "\t" << o.Kind << "\t" << std::chrono::duration<double, std::milli>(now() - t0).count()
        << "\t" << o.Text << "\n";
    if (o.Kind == "ok" && !ack.empty()) log << ack << "\n";
    if (o.Kind != "ok" && o.Kind != "refused" && o.Kind != "waited" && o.Kind != "conflict")
      log << "unsure\t" << Kind << "\n";
    log.flush();
    return o.Kind;
  };
  // One id that a list of the moment offers (a user's choice in a window), 0 when none or the list failed.
  const auto pickId = [&](const String& Sql) {
    try {
      const _Recordset r = DataModule6->ADO_DB->Execute(Sql);
      return r && r->RecordCount() > 0 ? int(r->Value(0, QStringLiteral("id")).AsInteger()) : 0;
    } catch (const Exception&) {
      return 0;
    }
  };
  // An outcome that leaves nothing changed: the action was refused or given up, its transaction rolled back.
  const auto unchanged = [](const std::string& Kind) {
    return Kind == "refused" || Kind == "waited" || Kind == "conflict";
  };

  while (now() < end) {
    const int choice = pick(100);
    if (choice < 22 || mine.empty()) {
      const int m = 1 + pick(3), d = 1 + pick(28), s = 1 + pick(3), h = 1 + pick(8);
      int id = 0;
      if ("ok" == act("shift.add", [&] {
            id = ShopDay::AddShiftRecord(recordOf(m, d, s, h));
            return "rec\t" + std::to_string(id) + "\t" + std::to_string(m) + "\t" + std::to_string(d) + "\t" +
                   std::to_string(s) + "\t" + std::to_string(h);
          }))
        mine.push_back({id, d, m, s, h});
    } else if (choice < 34) {
      const size_t i = size_t(pick(int(mine.size())));
      TRec changed = mine[i];
      changed.Month = 1 + pick(3);
      changed.Day = 1 + pick(28);
      changed.Hours = 1 + pick(8);
      bool stored = false;
      const std::string done = act("shift.change", [&] {
        // As a user who opens the record's dialog now and saves it: the record as read, or nothing.
        const RefData::TRowAsRead row = ShopDay::StoredShiftRecord(changed.Id);
        const RefData::TRowWrite written =
            row.Id == 0
                ? RefData::TRowWrite::Deleted
                : ShopDay::ChangeShiftRecord(row, recordOf(changed.Month, changed.Day, changed.Shift, changed.Hours));
        if (written == RefData::TRowWrite::Deleted) return std::string("gone\t") + std::to_string(changed.Id);
        if (written == RefData::TRowWrite::Changed) return std::string("kept\t") + std::to_string(changed.Id);
        stored = true;
        return "rec\t" + std::to_string(changed.Id) + "\t" + std::to_string(changed.Month) + "\t" +
               std::to_string(changed.Day) + "\t" + std::to_string(changed.Shift) + "\t" +
               std::to_string(changed.Hours);
      });
      if (done == "ok") {
        if (stored) mine[i] = changed;
      } else if (!unchanged(done)) {
        // Its state is not known now: left alone from here, and out of the final comparison.
        log << "forget\t" << changed.Id << "\n";
        mine.erase(mine.begin() + long(i));
      }
    } else if (choice < 42) {
      const size_t i = size_t(pick(int(mine.size())));
      const int id = mine[i].Id;
      const std::string done = act("shift.delete", [&] {
        const RefData::TRowAsRead row = ShopDay::StoredShiftRecord(id);
        const RefData::TRowWrite written = row.Id == 0 ? RefData::TRowWrite::Deleted : ShopDay::DeleteShiftRecord(row);
        if (written == RefData::TRowWrite::Changed) return std::string("kept\t") + std::to_string(id);
        return (written == RefData::TRowWrite::Done ? std::string("del\t") : std::string("gone\t")) +
               std::to_string(id);
      });
      if (done == "ok" || !unchanged(done)) {
        if (done != "ok") log << "forget\t" << id << "\n";
        mine.erase(mine.begin() + long(i));
      }
    } else if (choice < 50) {
      // Yesterday's work with its material, of this client or another's: accepted once, whoever accepts too.
      const int id = pickId(QStringLiteral(
          "select id from accounts_dep.smena where ok <> 'ok' and time = 0 and kol_vo = 3 and data = make_date(%1, 1, 1) "
          "order by random() limit 1").arg(LoadYear));
      if (id > 0) {
        act("shift.accept", [&] {
          ShopDay::AcceptShiftRecord(id);
          return std::string();
        });
      }
    } else if (choice < 56) {
      const int m = 1 + pick(3);
      act("timesheet.rebuild", [&] {
        ShopDay::RebuildTimeSheet(m, LoadYear);
        return std::string();
      });
    } else if (choice < 66) {
      int order = 0, line = 0;
      const int qty = 1 + pick(20);
      if ("ok" == act("receipt.add", [&] {
            order = ShopDay::AddReceiptOrder(Date(), QStringLiteral("нагрузка %1").arg(O.Client), R.Counterparty,
                                             R.Warehouse);
            return std::string();
          }) &&
          "ok" == act("receipt.line", [&] {
            line = ShopDay::AddReceiptLine(order, R.Material, R.Unit, QString::number(qty), QStringLiteral("1.5"));
            return "line\t" + std::to_string(line) + "\t" + std::to_string(qty);
          }))
        lines.push_back(line);
    } else if (choice < 74) {
      // A line of this client's, or any unaccepted one of the run (two clients may book the same line at once).
      int line = 0;
      if (!lines.empty() && pick(2) == 0) {
        line = lines.back();
        lines.pop_back();
      } else {
        line = pickId(QStringLiteral(
            "select si.id from stk_stocks.spec_in si join stk_stocks.stock_in o on o.id = si.id_stock_in "
            "where not si.accept and o.id_accomp_doc like 'нагрузка %' order by random() limit 1"));
      }
      if (line > 0)
        act("receipt.accept", [&] {
          ShopDay::AcceptReceiptLine(line);
          return "booked\t" + std::to_string(line);
        });
    } else if (choice < 82) {
      int request = 0, line = 0;
      if ("ok" == act("request.add", [&] {
            request = ShopDay::AddRequest(R.Counterparty, R.Responsible, Date(), TDateTime(double(Date()) + 7));
            return std::string();
          }) &&
          "ok" == act("request.line", [&] {
            line = ShopDay::AddRequestLine(request, R.Product, QStringLiteral("1"), 0);
            return std::string();
          }) &&
          "ok" == act("request.reserve", [&] {
            ShopDay::ReserveRequestLine(line);
            return std::string();
          })) {
        for (int row = 0, after = 0;
             (row = pickId(QStringLiteral("select id from stk_stocks.spec_out where id_app_spec = %1 and id > %2 "
                                          "order by id limit 1").arg(line).arg(after))) > 0;
             after = row)
          reserveRows.push_back(row);
      }
    } else if (choice < 88 && !reserveRows.empty()) {
      const int row = reserveRows.back();
      reserveRows.pop_back();
      act("request.issue", [&] {
        ShopDay::IssueReserveRow(row);
        return std::string();
      });
    } else {
      act("report.read", [&] {
        TADOQuery* lists[] = {DataModule6->stock, DataModule6->app_doc, DataModule6->stock_in};
        TADOQuery* q = lists[pick(3)];
        q->Close();
        q->Open();
        (void)q->RecordCount();
        q->Close();
        return std::string();
      });
    }
  }
  log << "done\n";
  log.flush();
  EndPlatformApplication();
  return 0;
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

int RunParent(const TOptions& O) {
  char tmpl[] = "/tmp/kez-shop-load.XXXXXX";
  const std::string dir = mkdtemp(tmpl) ? tmpl : "/tmp";
  bool ok = true;
  // The client's worker, the reference rows, and yesterday's records with material that the clients accept.
  Psql(O, "DELETE FROM accounts_dep.smena WHERE extract(year FROM data) = " + std::to_string(LoadYear) +
              "; DELETE FROM accounts_dep.h_tabel WHERE year = " + std::to_string(LoadYear),
       &ok);
  if (!ok) {
    std::fprintf(stderr, "kez-shop-load: cannot reach the database %s on %s\n", O.Db.c_str(), O.Host.c_str());
    return 2;
  }
  TRefs refs;
  const std::vector<std::string> ref = Lines(Psql(
      O,
      "SELECT (SELECT min(id) FROM cmn_inventory_items.inventory_items WHERE id > 0), "
      "(SELECT min(id) FROM mnf_operation.operation), (SELECT min(id) FROM cmn_contractor.jur_person WHERE id > 0), "
      "(SELECT min(id) FROM cmn_department.department WHERE id > 0), pt.id_gds, ii.id_msm, pt.id_inventory_items, "
      "(SELECT min(id) FROM cmn_contractor.person WHERE id > 0) "
      "FROM mnf_proc_tech.proc_tech pt JOIN cmn_inventory_items.inventory_items ii ON ii.id = pt.id_gds "
      "JOIN cmn_inventory_items.inventory_items p ON p.id = pt.id_inventory_items WHERE p.massa > 0 "
      "ORDER BY pt.id LIMIT 1"));
  if (ref.empty() || sscanf(ref[0].c_str(), "%d|%d|%d|%d|%d|%d|%d|%d", &refs.Item, &refs.Operation, &refs.Counterparty,
                            &refs.Warehouse, &refs.Material, &refs.Unit, &refs.Product, &refs.Responsible) != 8) {
    std::fprintf(stderr, "kez-shop-load: the demo data lacks a product with a routing: %s\n",
                 ref.empty() ? "" : ref[0].c_str());
    return 2;
  }
  std::vector<int> workers;
  for (const std::string& w : Lines(Psql(
           O, "INSERT INTO cmn_contractor.person (s_caption) SELECT 'Нагрузка ' || g FROM generate_series(1, " +
                  std::to_string(O.Clients) + ") g RETURNING id")))
    workers.push_back(std::atoi(w.c_str()));
  if (int(workers.size()) != O.Clients) {
    std::fprintf(stderr, "kez-shop-load: cannot add the clients' workers\n");
    return 2;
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
  const std::string stockSql = "SELECT coalesce(sum(count), 0) FROM stk_stocks.stock WHERE id_stock = " +
                               std::to_string(refs.Warehouse) + " AND id_ii = " + std::to_string(refs.Material);
  const double stockBefore = std::atof(Psql(O, stockSql).c_str());
  const std::string acceptedBefore = Psql(O, "SELECT count(*) FROM accounts_dep.smena WHERE ok = 'ok'");

  // The clients.
  const Clock::time_point start = Clock::now();
  std::vector<pid_t> pids;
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
  std::atomic<int> killed{0}, startupTries{0}, startupTaken{0};
  std::string startupTakenWhat;
  std::thread killer([&] {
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
  std::thread intruder([&] {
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
  std::vector<int> codes(pids.size(), -1);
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
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  stop = true;
  killer.join();
  intruder.join();

  // What the clients did and were told.
  std::map<std::string, std::vector<double>> times;
  std::map<std::string, std::map<std::string, int>> outcomes;
  std::map<int, std::string> records;  // id -> "month day shift hours" as last acknowledged
  std::set<int> deleted;
  std::map<int, int> unsureAdds;  // worker -> adds whose outcome is not known
  std::set<int> forgotten;  // records changed or deleted with an unknown outcome
  std::map<int, int> lineQty;
  std::set<int> booked;
  std::vector<std::string> raw;
  std::vector<std::string> broken;
  int actions = 0;
  for (int i = 0; i < O.Clients; ++i) {
    std::ifstream in(dir + "/client-" + std::to_string(i) + ".log");
    bool finished = false;
    for (std::string l; std::getline(in, l);) {
      std::vector<std::string> f;
      std::istringstream ls(l);
      for (std::string x; std::getline(ls, x, '\t');) f.push_back(x);
      if (f.empty()) continue;
      if (f[0] == "act" && f.size() >= 4) {
        ++actions;
        times[f[1]].push_back(std::atof(f[3].c_str()));
        ++outcomes[f[1]][f[2]];
        const std::string text = f.size() > 4 ? f[4] : "";
        if (f[2] != "ok" && IsRawServerText(text)) raw.push_back(f[1] + ": " + text);
      } else if (f[0] == "rec" && f.size() == 6) {
        records[std::atoi(f[1].c_str())] = f[2] + " " + f[3] + " " + f[4] + " " + f[5];
      } else if (f[0] == "del" && f.size() == 2) {
        deleted.insert(std::atoi(f[1].c_str()));
      } else if (f[0] == "unsure" && f.size() == 2) {
        if (f[1] == "shift.add") ++unsureAdds[workers[size_t(i)]];
      } else if (f[0] == "line" && f.size() == 3) {
        lineQty[std::atoi(f[1].c_str())] = std::atoi(f[2].c_str());
      } else if (f[0] == "booked" && f.size() == 2) {
        booked.insert(std::atoi(f[1].c_str()));
      } else if (f[0] == "forget" && f.size() == 2) {
        forgotten.insert(std::atoi(f[1].c_str()));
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
  // ---- the invariants ----
  // Everything that must hold after the day, as a list of what does not (empty: all holds).
  int acknowledged = 0;
  const auto check = [&] {
    std::vector<std::string> broken;
    acknowledged = 0;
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
      if (forgotten.count(id)) continue;
      if (deleted.count(id)) {
        if (stored.count(id)) broken.push_back("record " + std::to_string(id) + " was deleted and is still there");
        continue;
      }
      ++acknowledged;
      const auto s = stored.find(id);
      if (s == stored.end()) {
        broken.push_back("record " + std::to_string(id) + " was acknowledged and is not stored");
        continue;
      }
      ++alivePerWorker[workerOf[id]];
      if (s->second != value)
        broken.push_back("record " + std::to_string(id) + " holds " + s->second + ", acknowledged " + value);
    }
    // No record stored twice: a worker's records are those acknowledged, and at most the adds and changes whose
    // outcome is not known.
    std::map<int, int> forgottenPerWorker;
    for (int id : forgotten)
      if (workerOf.count(id)) ++forgottenPerWorker[workerOf[id]];
    for (const auto& [w, n] : storedPerWorker)
      if (n > alivePerWorker[w] + unsureAdds[w] + forgottenPerWorker[w])
        broken.push_back("worker " + std::to_string(w) + " has " + std::to_string(n) + " records, " +
                         std::to_string(alivePerWorker[w]) + " acknowledged and " +
                         std::to_string(unsureAdds[w] + forgottenPerWorker[w]) + " of unknown outcome");
    // Every time-sheet cell of the run's months is the sum of its records (rebuilt or saved cell by cell).
    const std::string cells = Psql(
        O, "WITH sheet AS (SELECT h.smena, h.w_id, h.month, x.day::int, x.hours FROM accounts_dep.h_tabel h, "
           "unnest(array[d1,d2,d3,d4,d5,d6,d7,d8,d9,d10,d11,d12,d13,d14,d15,d16,d17,d18,d19,d20,d21,d22,d23,d24,d25,d26,"
           "d27,d28,d29,d30,d31]) WITH ORDINALITY AS x(hours, day) WHERE h.year = " + year + " AND x.hours <> 0), "
           "recs AS (SELECT smena, w_id, extract(month FROM data)::int AS month, extract(day FROM data)::int AS day, "
           "sum(time)::int AS hours FROM accounts_dep.smena WHERE extract(year FROM data) = " + year +
           " GROUP BY 1, 2, 3, 4 HAVING sum(time) <> 0) "
           "SELECT count(*) FROM ((TABLE sheet EXCEPT ALL TABLE recs) UNION ALL (TABLE recs EXCEPT ALL TABLE sheet)) d");
    if (cells != "0") broken.push_back("time-sheet cells that are not the sum of their records: " + cells);
    // Stock = receipts − issues (issues take nothing from the stock row in this schema: they release reserves), each
    // line booked at most once: the stock of the material grew by exactly the accepted lines of the run.
    const double stockAfter = std::atof(Psql(O, stockSql).c_str());
    const double linesAccepted = std::atof(
        Psql(O, "SELECT coalesce(sum(si.cnt_gds), 0) FROM stk_stocks.spec_in si JOIN stk_stocks.stock_in o ON "
                "o.id = si.id_stock_in WHERE si.accept AND o.id_accomp_doc LIKE 'нагрузка %'")
            .c_str());
    if (std::abs(stockAfter - stockBefore - linesAccepted) > 1e-6)
      broken.push_back("stock grew by " + std::to_string(stockAfter - stockBefore) + ", the accepted lines hold " +
                       std::to_string(linesAccepted));
    if (!booked.empty()) {
      std::string ids;
      for (int line : booked) ids += (ids.empty() ? "" : ",") + std::to_string(line);
      const std::string notBooked =
          Psql(O, "SELECT count(*) FROM stk_stocks.spec_in WHERE NOT accept AND id IN (" + ids + ")");
      if (notBooked != "0") broken.push_back(notBooked + " receipt lines acknowledged as booked are not");
    }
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
    // Accepted once: an accepted record stays accepted, nothing else moved it.
    const std::string acceptedAfter = Psql(O, "SELECT count(*) FROM accounts_dep.smena WHERE ok = 'ok'");
    if (std::atoi(acceptedAfter.c_str()) < std::atoi(acceptedBefore.c_str()))
      broken.push_back("accepted records went back");
    if (startupTaken > 0) broken.push_back("the start-up account took a lock: " + startupTakenWhat);
    for (const std::string& r : raw) broken.push_back("a user read the server's own text: " + r);
    if (raw.size() > 20) broken.resize(broken.size() - raw.size() + 20);
    return broken;
  };
  for (const std::string& b : check()) broken.push_back(b);
  // The day itself: each of its actions went through at least once (a day without one tells nothing of it), and
  // the backends ended under the clients showed in their actions as lost sessions (an action that failed was not
  // counted as done).
  for (const char* kind : {"shift.add", "shift.change", "shift.delete", "shift.accept", "timesheet.rebuild",
                           "receipt.add", "receipt.line", "receipt.accept", "request.add", "request.line",
                           "request.reserve", "request.issue", "report.read"})
    if (outcomes[kind]["ok"] == 0) broken.push_back(std::string("no ") + kind + " went through in the whole day");
  int lost = 0;
  for (const auto& [kind, counts] : outcomes) lost += counts.count("lost") ? counts.at("lost") : 0;
  if (killed >= 3 && lost == 0)
    broken.push_back(std::to_string(killed.load()) + " backends were ended and no action lost its session");
  if (O.SelfCheck && broken.empty()) {
    // The checks themselves: each fault put into the data at the end must be found, and is taken out again.
    const std::string y = std::to_string(LoadYear);
    const std::string anyRecord =
        Psql(O, "SELECT max(id) FROM accounts_dep.smena WHERE time > 0 AND extract(year FROM data) = " + y);
    const std::string anyLine = Psql(O, "SELECT max(si.id) FROM stk_stocks.spec_in si JOIN stk_stocks.stock_in o ON "
                                        "o.id = si.id_stock_in WHERE si.accept AND o.id_accomp_doc LIKE 'нагрузка %'");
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
    const TFault faults[] = {
        {"a time-sheet cell off by an hour",
         "UPDATE accounts_dep.h_tabel SET d1 = d1 + 1 WHERE id = " + anySheetRow, "time-sheet cells",
         "UPDATE accounts_dep.h_tabel SET d1 = d1 - 1 WHERE id = " + anySheetRow},
        {"a record other than acknowledged", replica + "UPDATE accounts_dep.smena SET time = time + 1 WHERE id = " + anyRecord,
         "acknowledged", replica + "UPDATE accounts_dep.smena SET time = time - 1 WHERE id = " + anyRecord},
        // More copies than the worker's actions of unknown outcome could explain.
        {"a record stored twice",
         replica + "INSERT INTO accounts_dep.smena (data, smena, w_id, i_id, o_id, time, kol_vo) SELECT data, smena, w_id, "
         "i_id, o_id, time, kol_vo FROM accounts_dep.smena, generate_series(1, 100) WHERE id = " + anyRecord,
         "records,", replica + "DELETE FROM accounts_dep.smena WHERE id > " + lastRecord},
        {"a receipt booked twice", "UPDATE stk_stocks.stock SET count = count + 1 WHERE id_stock = " +
         std::to_string(refs.Warehouse) + " AND id_ii = " + std::to_string(refs.Material),
         "stock grew", "UPDATE stk_stocks.stock SET count = count - 1 WHERE id_stock = " +
         std::to_string(refs.Warehouse) + " AND id_ii = " + std::to_string(refs.Material)},
        {"a booked line not booked", replica + "UPDATE stk_stocks.spec_in SET accept = false WHERE id = " + anyLine,
         "stock grew", replica + "UPDATE stk_stocks.spec_in SET accept = true WHERE id = " + anyLine},
        {"a reserve half written", replica + "UPDATE mnf_app.app_spec SET accept = false WHERE id = " + anyReserve,
         "half-written reserves", replica + "UPDATE mnf_app.app_spec SET accept = true WHERE id = " + anyReserve},
        {"a material reserved beyond its stock",
         "UPDATE stk_stocks.spec_out SET cnt_gds = cnt_gds + 1000000 WHERE id = " + anyReserveRow, "reserved beyond",
         "UPDATE stk_stocks.spec_out SET cnt_gds = cnt_gds - 1000000 WHERE id = " + anyReserveRow},
    };
    for (const TFault& f : faults) {
      bool planted = false;
      Psql(O, f.Plant, &planted);
      bool found = false;
      for (const std::string& b : check()) found = found || b.find(f.Found) != std::string::npos;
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
    for (const std::string& b : check()) broken.push_back("self-check left a fault behind: " + b);
    if (!broken.empty()) std::printf("self-check of the invariants: FAILED\n");
    else std::printf("self-check of the invariants: every planted fault found\n");
  }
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
  std::printf("client logs: %s\n", dir.c_str());
  return broken.empty() ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
  TOptions o;
  TRefs refs;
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
    else if (a == "--startup-password") o.StartupPassword = Arg(i, argc, argv);
    else if (a == "--refs")
      sscanf(Arg(i, argc, argv).c_str(), "%d,%d,%d,%d,%d,%d,%d,%d,%d", &refs.Item, &refs.Operation, &refs.Counterparty,
             &refs.Warehouse, &refs.Material, &refs.Unit, &refs.Product, &refs.Responsible, &refs.Worker);
    else {
      std::fprintf(stderr, "kez-shop-load: unknown argument %s\n", a.c_str());
      return 2;
    }
  }
  if (o.Host.empty() || o.Db.empty() || o.Clients < 1 || o.Seconds < 1) {
    std::fprintf(stderr, "usage: kez-shop-load --host SOCKDIR --db DATABASE [--clients N] [--seconds S] "
                         "[--kill-ms MS] [--seed X]\n");
    return 2;
  }
  if (o.Client >= 0) {
    int qtArgc = 1;
    return RunClient(o, refs, qtArgc, argv);
  }
  return RunParent(o);
}
