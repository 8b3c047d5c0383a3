#include "app/shared/ServerErrors.h"

#include "app/shared/MainDataModule.h"
#include "app/shared/Program.h"
#include "app/shared/ServerWaitWindow.h"
#include "app/shared/ShopDay.h"
#include "framework/ado/ADODB.h"
#include "framework/ado/OdbcDriver.h"
#include "framework/controls/Dialogs.h"

bool IsLostConnection(const Exception& E) {
  const auto* O = dynamic_cast<const EOleException*>(&E);
  if (!O) return false;
  // Class 08 is the connection's; 57P01..57P03 are the server shutting down or starting.
  if (O->SqlState.startsWith(QStringLiteral("08")) || O->SqlState.startsWith(QStringLiteral("57P"))) return true;
  return DataModule6 && DataModule6->ADO_DB && DataModule6->ADO_DB->SessionLost();
}

namespace {
// What the schema's CHECK constraints that the program's boxes can reach refuse, naming the box.
struct TCheckText {
  const char16_t* Constraint;
  const char16_t* Text;
};
const TCheckText CheckTexts[] = {
    {u"smena_time_check", BoxText::HoursInShift},
    {u"smena_kol_vo_check", u"«Кол-во» не может быть меньше 0."},
    {u"smena_brak_check", u"«Брак» не может быть меньше 0."},
    {u"smena_brak_within_kol_vo", BoxText::DefectsWithinQuantity},
    {u"spec_in_cnt_gds_check", BoxText::QuantityAboveZero},
    {u"spec_in_price_check", u"«Цена» не может быть меньше 0."},
    {u"smena_gds_use_f_qty_use_check", u"«Расход» должен быть больше 0."},
    {u"app_spec_cnt_check", BoxText::QuantityAboveZero},
    {u"inventory_items_massa_check", u"«Масса» не может быть меньше 0."},
    {u"inventory_items_ral_cons_check", u"«Расход краски» не может быть меньше 0."},
    {u"operation_price_check", u"«Цена» не может быть меньше 0."},
};

// The schema's own words in a driver's message: its first line without the severity mark ("ERROR:") and the
// driver's trailer (";" and what follows).
String ServerOwnText(const String& Message) {
  String t = Message.section(u'\n', 0, 0).trimmed();
  const qsizetype colon = t.indexOf(u':');
  if (colon > 0 && t.left(colon) == t.left(colon).toUpper() && !t.left(colon).contains(u' '))
    t = t.mid(colon + 1).trimmed();
  const qsizetype end = t.lastIndexOf(u';');
  if (end > 0 && end == t.size() - 1) t.truncate(end);
  return t.trimmed();
}

// A new session refused because the server's connections are all taken (max_connections, or those of the
// database), in the server's words, English or Russian: the driver reports such a refusal as a failed connection
// (08001), the cause only in its text.
const char16_t* const ServerFullWords[] = {
    u"too many clients already", u"remaining connection slots are reserved",      u"too many connections for database",
    u"слишком много клиентов",   u"оставшиеся слоты подключений зарезервированы", u"слишком много подключений к БД"};
// A new session refused because its login holds as many as its CONNECTION LIMIT allows.
const char16_t* const LoginFullWords[] = {u"too many connections for role", u"слишком много подключений для роли"};

template <size_t N>
bool Mentions(const String& Message, const char16_t* const (&Words)[N]) {
  for (const char16_t* w : Words)
    if (Message.contains(QString::fromUtf16(w), Qt::CaseInsensitive)) return true;
  return false;
}

const String ServerBusyText = QStringLiteral("Сервер базы данных занят: все подключения заняты");

// A refusal by a rule of the schema itself: its trigger's own Russian text, or a CHECK of a box.
bool IsRuleRefusal(const Exception& E) {
  const auto* O = dynamic_cast<const EOleException*>(&E);
  return O && !IsLostConnection(E) && (O->SqlState == u"P0001" || O->SqlState == u"23514");
}
}  // namespace

String ServerErrorText(const Exception& E) {
  const auto* O = dynamic_cast<const EOleException*>(&E);
  if (!O) return String();
  const String& S = O->SqlState;
  const String& M = O->Message();
  if (const auto* W = dynamic_cast<const ShopDay::EActionWaited*>(&E)) {
    if (S == u"55P03")
      return QStringLiteral("«%1» не выполнено: пришлось бы ждать дольше %2 с, пока другой пользователь освободит "
                            "%3. Ничего не записано; повторите действие позже.")
          .arg(W->Action)
          .arg(ShopDay::LockWaitSeconds)
          .arg(W->WaitsOn);
    return QStringLiteral("«%1» не выполнено: другой пользователь в это же время менял %2. Ничего не записано; "
                          "повторите действие.")
        .arg(W->Action, W->WaitsOn);
  }
  // Said before the lost link: a give-up over a dead link leaves the session lost too, and what the user needs to
  // know is that the outcome is not known.
  if (IsGivenUpWait(E))
    return QStringLiteral(
        "Ожидание ответа сервера базы данных прекращено, действие не завершено. Сервер мог успеть выполнить "
        "его, а мог и не выполнить: списки будут перечитаны, когда сервер ответит. Проверьте по ним, что "
        "записано, прежде чем повторять действие.");
  // A session opened anew (after a lost link) that the server refused for want of room: the server runs, and
  // saying "no link" would send the user to the cable.
  if (S == u"53300" || Mentions(M, ServerFullWords))
    return ServerBusyText + QStringLiteral(". Попробуйте позже или обратитесь к администратору.");
  if (Mentions(M, LoginFullWords))
    return QStringLiteral(
        "Все подключения, разрешённые вашей учётной записи, уже открыты (программа запущена на "
        "других рабочих местах). Закройте её там или обратитесь к администратору.");
  if (IsLostConnection(E))
    return QStringLiteral(
        "Нет связи с сервером базы данных. Когда сервер снова станет доступен, программа "
        "подключится к нему при следующем действии.");
  // Class 53: the server ran out of something; the statement failed whole, its transaction with it.
  if (S == u"53100")
    return QStringLiteral(
        "На сервере базы данных кончилось место на диске: изменения не записаны. Обратитесь к "
        "администратору.");
  if (S == u"53200")
    return QStringLiteral(
        "Серверу базы данных не хватило памяти: действие не выполнено, изменения не записаны. "
        "Повторите его позже; если это повторяется, обратитесь к администратору.");
  if (S == u"53400")
    return QStringLiteral(
        "Действие превысило предел, установленный для вашей учётной записи на сервере базы "
        "данных (например, размер временных файлов): оно не выполнено, изменения не записаны. "
        "Обратитесь к администратору.");
  if (S == u"23503") {
    // The server's text tells a row that others still refer to from a reference to a missing row.
    if (M.contains(QStringLiteral("still referenced")) || M.contains(QStringLiteral("update or delete")) ||
        M.contains(QStringLiteral("есть ссылки")))
      return QStringLiteral("Запись используется в других данных и поэтому не может быть удалена или изменена.");
    return QStringLiteral("Выбранная связанная запись не найдена в базе данных (возможно, её удалили).");
  }
  if (S == u"23505") return QStringLiteral("Такая запись уже есть в базе данных.");
  if (S == u"23502") return QStringLiteral("Не заполнено обязательное поле.");
  if (S == u"P0001") {
    const String own = ServerOwnText(M);
    if (!own.isEmpty()) return own;
  }
  if (S == u"23514") {
    for (const TCheckText& c : CheckTexts)
      if (M.contains(QStringLiteral("\"%1\"").arg(QString::fromUtf16(c.Constraint)))) return QString::fromUtf16(c.Text);
    return QStringLiteral("Значение не проходит проверку базы данных.");
  }
  if (S == u"22001") return QStringLiteral("Текст длиннее, чем допускает поле базы данных.");
  if (S.startsWith(QStringLiteral("22"))) return QStringLiteral("Значение не подходит для поля базы данных.");
  if (S == u"42501")
    return QStringLiteral(
        "Недостаточно прав: вашей учётной записи это действие не разрешено. Обратитесь к "
        "администратору.");
  if (S == u"28P01" || S == u"28000") return QStringLiteral("Неверное имя пользователя или пароль.");
  if (S == u"55P03")
    return QStringLiteral("Действие не выполнено: нужные ему данные заняты другим пользователем дольше %1 с. "
                          "Ничего не записано; повторите действие позже.")
        .arg(ShopDay::LockWaitSeconds);
  if (S == u"40001" || S == u"40P01")
    return QStringLiteral("Действие не выполнено из-за одновременной работы других пользователей. Повторите его.");
  if (S == u"57014") return QStringLiteral("Сервер прервал слишком долгое действие.");
  return QStringLiteral("Сервер базы данных отклонил действие.");
}

String StartupConnectionFailureText(const Exception& E, const String& Server, const String& Database,
                                    const String& User) {
  // A connection that is never made has the driver's SQLSTATE 08001 whatever the cause; the cause is in the
  // text, libpq's own (English, or the workstation's language) with the server's refusal (the server's language).
  const auto* O = dynamic_cast<const EOleException*>(&E);
  const String S = O ? O->SqlState : String();
  const String M = E.Message();
  const auto has = [&M](std::initializer_list<const char16_t*> Words) {
    for (const char16_t* w : Words)
      if (M.contains(QString::fromUtf16(w), Qt::CaseInsensitive)) return true;
    return false;
  };
  const String where = QStringLiteral(" (сервер: ") + Server + QStringLiteral(", БД: ") + Database + u')';
  if (S == u"28P01" || S == u"28000" ||
      has({u"password authentication failed", u"authentication failed", u"no pg_hba.conf entry",
           u"is not permitted to log in", u"password must be", u"no password supplied", u"28P01",
           u"не прошёл проверку подлинности", u"нет записи в pg_hba.conf", u"вход запрещён"}) ||
      (has({u"role \"", u"роль \""}) && has({u"does not exist", u"не существует"})))
    return QStringLiteral("Сервер базы данных отклонил учётную запись запуска программы «") + User +
           QStringLiteral("»") + where +
           QStringLiteral(": неверный пароль, учётной записи нет или ей запрещён вход. Программа не может "
                          "начать работу; обратитесь к администратору (scripts/start-account.sh check).");
  if (S == u"3D000" || (has({u"database \"", u"база данных \""}) && has({u"does not exist", u"не существует"})))
    return QStringLiteral("На сервере нет базы данных «") + Database + QStringLiteral("»") + where +
           QStringLiteral(". Проверьте имя базы данных в команде запуска или в файле настроек.");
  // The server runs but takes no more sessions: all of its connections, or all the start-up account may hold
  // (each starting client holds one a moment; whoever knows the password may hold the rest).
  if (S == u"53300" || Mentions(M, ServerFullWords))
    return ServerBusyText + where +
           QStringLiteral(". Попробуйте запустить программу позже или обратитесь к администратору.");
  if (Mentions(M, LoginFullWords))
    return QStringLiteral("Учётная запись запуска программы «") + User + QStringLiteral("»") + where +
           QStringLiteral(
               " исчерпала свои подключения: столько программ запускается одновременно или её "
               "подключения заняты. Попробуйте запустить программу через минуту; если это повторяется, "
               "обратитесь к администратору (scripts/start-account.sh check).");
  // The start-up session's statement ran out of its time (the account's statement_timeout, a lock held on what
  // it reads) or was cancelled: the server runs and let the account in.
  if (S == u"57014" || has({u"canceling statement due to", u"выполнение оператора отменено", u"отмена оператора"}))
    return QStringLiteral("Сервер базы данных прервал запрос учётной записи запуска программы «") + User +
           QStringLiteral("»") + where +
           QStringLiteral(": запрос не уложился в отведённое время или был отменён. Попробуйте запустить программу "
                          "позже; если это повторяется, обратитесь к администратору "
                          "(scripts/start-account.sh check).");
  if (S == u"HYT00" || S == u"HYT01" ||
      has({u"timeout expired", u"timed out", u"тайм-аут", u"истекло время", u"время ожидания"}))
    return QStringLiteral("Сервер базы данных не ответил вовремя") + where +
           QStringLiteral(". Попробуйте запустить программу позже; если это повторяется, обратитесь к "
                          "администратору.");
  return QStringLiteral("Сервер базы данных недоступен") + where +
         QStringLiteral(": он не запущен, адрес неверен или нет связи по сети. Запустите программу, когда "
                        "сервер будет доступен.");
}

void ShowAppException(TObject*, Exception* E) {
  if (!E) return;
  const String Text = ServerErrorText(*E);
  if (Text.isEmpty()) {
    Application->ShowException(*E);
    return;
  }
  Application->MessageBox(Text, IsRuleRefusal(*E) ? QStringLiteral("Ошибка") : ProgramName, MB_OK | MB_ICONERROR,
                          E->Message());
  // Never sent again by the program: the lists show whether the server did it, and the user decides.
  if (IsGivenUpWait(*E)) RereadListsAfterGiveUp();
}

void InstallAppExceptionDisplay() {
  Application->SetTitle(ProgramName);
  Application->OnException = ShowAppException;
  InstallServerWaitWindow();
}
