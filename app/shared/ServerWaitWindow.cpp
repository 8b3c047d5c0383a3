/*
 * Keeps the user informed while a statement waits for the database server, and lets them stop the
 * wait. Each Waiting call of the hook creates the window if there is none, refreshes its text,
 * handles pending messages and returns whether the user gave up; WaitOver destroys the window. The
 * hook and the window share GWindow and the window's GivenUp flag, all on the main thread. The
 * remaining functions recognise the error of a given-up wait and read the open lists again.
 */
#include "app/shared/ServerWaitWindow.h"

#include "app/shared/RefDataForms.h"
#include "app/shared/MainDataModule.h"
#include "framework/ado/ADODB.h"
#include "framework/ado/ServerWait.h"
#include "framework/controls/FormsAboveModal.h"
#include "framework/rtl/ScopeGuard.h"
#include "framework/rtl/Threads.h"

IMPLEMENT_CLASS(TServerWaitForm, TForm)

TServerWaitForm::TServerWaitForm(TComponent* AOwner) : TForm(AOwner, 0) {
  SetName(QStringLiteral("ServerWaitForm"));
  SetBorderStyle(bsDialog);
  SetFormStyle(fsStayOnTop);
  SetPosition(poScreenCenter);
  SetCaption(QStringLiteral("Ожидание ответа сервера"));
  SetClientWidth(420);
  SetClientHeight(140);
  WhatLabel = new TLabel(this);
  WhatLabel->SetName(QStringLiteral("WhatLabel"));
  WhatLabel->SetParent(this);
  WhatLabel->SetAutoSize(false);
  WhatLabel->SetWordWrap(true);
  WhatLabel->SetBounds(12, 10, 396, 64);
  TimeLabel = new TLabel(this);
  TimeLabel->SetName(QStringLiteral("TimeLabel"));
  TimeLabel->SetParent(this);
  TimeLabel->SetAutoSize(false);
  TimeLabel->SetBounds(12, 78, 396, 18);
  GiveUpButton = new TButton(this);
  GiveUpButton->SetName(QStringLiteral("GiveUpButton"));
  GiveUpButton->SetParent(this);
  GiveUpButton->SetCaption(QStringLiteral("Прекратить ожидание"));
  GiveUpButton->SetBounds(130, 104, 160, 28);
  GiveUpButton->SetCancel(true);
  // Giving up only raises a flag, which Waiting reads after handling messages and returns to its
  // caller; the window itself stays until WaitOver.
  const auto giveUp = [this] {
    GivenUp = true;
    GiveUpButton->SetEnabled(false);
    TimeLabel->SetCaption(QStringLiteral("Ожидание прекращается…"));
  };
  GiveUpButton->OnClick = [giveUp](TObject*) { giveUp(); };
  // The close box gives up as the button does; the window goes once the statement is given up.
  OnCloseQuery = [giveUp](TObject*, bool& CanClose) {
    giveUp();
    CanClose = false;
  };
}

String StatementAction(const String& Statement) {
  // The first word is cut at a space, then at a line break, and compared in upper case: "insert
  // into accounts_dep.SMENA(…" gives INSERT, so "добавление записи". A word not in the table gets
  // the general text at the end.
  const String word = Statement.trimmed().section(u' ', 0, 0).section(u'\n', 0, 0).toUpper();
  static const struct {
    const char16_t* Word;
    const char16_t* Action;
  } actions[] = {{u"SELECT", u"чтение данных"},         {u"WITH", u"чтение данных"},
                 {u"INSERT", u"добавление записи"},     {u"UPDATE", u"изменение записи"},
                 {u"DELETE", u"удаление записи"},       {u"COMMIT", u"сохранение изменений"},
                 {u"ROLLBACK", u"отмена изменений"},    {u"BEGIN", u"начало изменений"},
                 {u"SAVEPOINT", u"подготовка действия"}, {u"RELEASE", u"подготовка действия"},
                 {u"SET", u"подготовка действия"},     {u"CONNECT", u"подключение к серверу"}};
  for (const auto& a : actions)
    if (word == QString::fromUtf16(a.Word)) return QString::fromUtf16(a.Action);
  return QStringLiteral("запрос к базе данных");
}

namespace {
TServerWaitForm* GWindow = nullptr;

class TWaitWindowHook : public TServerWaitHook {
 public:
  bool Waiting(const TServerWaitInfo& Info) override {
    // Windows belong to the main thread; a wait of another thread (none of the program's now) stays silent.
    if (!Application || !IsMainThread() || FInside) return false;
    // ProcessMessages below can run handlers that start a statement and wait themselves. Such a
    // nested wait returns false at once, and its WaitOver leaves the outer wait's window alone.
    FInside = true;
    auto outside = ScopeGuard([this] { FInside = false; });
    if (!GWindow) {
      // Read before the wait window exists, so that the text names the window the user was working
      // in.
      const TCustomForm* active = Screen ? Screen->ActiveCustomForm() : nullptr;
      const String where = active && !active->Caption().isEmpty()
                               ? QStringLiteral(" (окно «%1»)").arg(active->Caption())
                               : String();
      GWindow = new TServerWaitForm(nullptr);
      // The three values go in through one arg call, so a percent sign in a caption or server name
      // is not taken for a place marker.
      GWindow->WhatLabel->SetCaption(
          QStringLiteral("Программа ждёт ответа сервера базы данных «%1».\nДействие: %2%3.")
              .arg(Info.Server, StatementAction(Info.Statement), where));
      ShowAboveModal(GWindow, true);
    }
    // After giving up, the seconds no longer overwrite "Ожидание прекращается…".
    if (!GWindow->GivenUp)
      GWindow->TimeLabel->SetCaption(QStringLiteral("Ждём уже %1 с. Окно закроется само, когда сервер ответит.")
                                         .arg(Info.Milliseconds / 1000));
    Application->ProcessMessages();
    return GWindow && GWindow->GivenUp;
  }
  void WaitOver() override {
    if (!IsMainThread() || FInside) return;
    // The pointer is cleared before the destructor runs, so ServerWaitWindow never returns a
    // half-destroyed form; the next wait starts with a new window and GivenUp false.
    delete std::exchange(GWindow, nullptr);
  }

 private:
  bool FInside = false;
};
}  // namespace

void InstallServerWaitWindow() {
  // Static because the database layer is given only its address.
  static TWaitWindowHook hook;
  SetServerWaitHook(&hook);
}

TServerWaitForm* ServerWaitWindow() { return GWindow; }

bool IsGivenUpWait(const Exception& E) {
  const auto* O = dynamic_cast<const EOleException*>(&E);
  return O && O->SqlState == QLatin1String(ServerWaitGivenUpState);
}

void RereadListsAfterGiveUp() {
  // Reading a list can itself wait and handle messages, which may lead back here; the inner call
  // then does nothing.
  static bool rereading = false;
  if (rereading || !DataModule6 || !DataModule6->ADO_DB) return;
  rereading = true;
  auto done = ScopeGuard([] { rereading = false; });
  TADOConnection* c = DataModule6->ADO_DB;
  std::vector<TDataSet*> lists;
  for (Integer i = 0; i < c->DataSetCount(); ++i)
    if (TDataSet* d = c->DataSets(i); d->Active() && d->State() == dsBrowse) lists.push_back(d);
  // One try covers the whole pass: the first failure is shown once and the remaining lists are not
  // read.
  try {
    // The state is checked again because messages handled during an earlier reread may have closed
    // a list or begun an edit in it.
    for (TDataSet* d : lists)
      if (d->Active() && d->State() == dsBrowse) RefData::Reopen(d);
  } catch (const Exception&) {
    Application->HandleException(c);
  }
}
