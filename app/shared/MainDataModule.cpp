/*
 * Finds out which server, database and account to use, opens the shared connection ADO_DB, and
 * holds the datasets and field components the forms work with. Command-line arguments, a settings
 * file and built-in defaults are merged into one TStartupSettings, from which the connection
 * string is composed. The module's layout may be read in two steps: a small part at the start, the
 * rest by ReadRestOfLayout. Field display handlers are attached only once the layout is whole.
 * NormalizeDecimalSeparator stands apart and turns typed numbers into a form with a point.
 */
#include "app/shared/MainDataModule.h"

#include "app/shared/MoneyFields.h"
#include "app/shared/Program.h"
#include "framework/rtl/Filer.h"
#include "framework/rtl/IOUtils.h"
#include "framework/rtl/IniFiles.h"

// The destructor resets this pointer when the module it points to is destroyed.
TDataModule6* DataModule6 = nullptr;

// The two defaults below are used by PickServerAndDatabase, each on its own, when the settings
// file gives no value.
const String DefaultServerName = QStringLiteral("localhost");
const String DefaultDatabaseName = QStringLiteral("kez_erp_dev");
const String SuperUserName = QStringLiteral("sys");
// Appended directly after the quoted password, hence the leading semicolon. MaxVarcharSize=255
// makes the driver report longer columns as long text, which is why long descriptions come as memo
// fields (see ShowMemoTexts). The arg call binds to the last literal only, so the options before
// it are not searched for place markers; a LockWaitSeconds of 10 would give lock_timeout = '10s'.
// The braces keep the SET statement together as one option value.
const String ConnectionOptionTail = QStringLiteral(
    ";SSLmode=allow;"
    "ReadOnly=0;Protocol=7.4;FakeOidIndex=0;ShowOidColumn=0;RowVersioning=0;ShowSystemTables=0;Fetch=100;"
    "UnknownSizes=0;MaxVarcharSize=255;MaxLongVarcharSize=8190;"
    "Debug=0;CommLog=0;UseDeclareFetch=0;TextAsLongVarchar=1;UnknownsAsLongVarchar=0;BoolsAsChar=1;Parse=0;"
    "ExtraSysTablePrefixes=;LFConversion=1;UpdatableCursors=1;"
    "TrueIsMinus1=0;BI=0;ByteaAsLongVarBinary=1;UseServerSidePrepare=1;LowerCaseIdentifier=0;D6=-101;"
    "OptionalErrors=0;XaOpt=1;") +
    // A statement that waits on another session's lock gives up after LockWaitSeconds (its action is
    // then told as waited too long), long before the command timeout.
    QStringLiteral("ConnSettings={SET lock_timeout = '%1s'}").arg(LockWaitSeconds);

String ComposeConnectionString(const String& Server, const String& Database, const String& User,
                               const String& Password) {
  // Values come from a file or the command line and may hold characters such as ";" that would
  // otherwise end the option early, so each of the four goes through the quoting.
  auto Q = [](const String& V) { return TOdbcConnectionString::QuoteValue(V); };
  return QStringLiteral("DRIVER={PostgreSQL UNICODE};DATABASE=") + Q(Database) + QStringLiteral(";SERVER=") +
         Q(Server) + QStringLiteral(";PORT=5432;UID=") + Q(User) + QStringLiteral(";PWD=") + Q(Password) +
         ConnectionOptionTail;
}

String StartupConfigFileName() { return TPath::GetConfigPath() + QStringLiteral("/kez-erp/kez-erp.ini"); }

const String SiteConfigFileName = QStringLiteral("/etc/kez-erp/kez-erp.ini");

// The user's file wins over the site's file, and the two are never merged. A folder under either
// name also counts as found, so that ReadStartupSettings can report it instead of silently passing
// on to the next choice. With neither present the result is an empty string, which the caller
// takes as "no settings file".
String ChooseConfigFile(const String& UserFile, const String& SiteFile) {
  if (FileExists(UserFile) || DirectoryExists(UserFile)) return UserFile;
  if (FileExists(SiteFile) || DirectoryExists(SiteFile)) return SiteFile;
  return String();
}

String ConfigFileInUse() { return ChooseConfigFile(StartupConfigFileName(), SiteConfigFileName); }

// The two arguments count only as a pair. If just the server is given, it is ignored and both
// values come from the settings file or the defaults, so a server from the command line is not
// combined with a database from elsewhere.
TServerAndDatabase PickServerAndDatabase(const String& ServerArg, const String& DatabaseArg, const String& ConfigServer,
                                         const String& ConfigDatabase) {
  if (!ServerArg.isEmpty() && !DatabaseArg.isEmpty()) return {ServerArg, DatabaseArg};
  // Here each value falls back separately: a file with Server=db1 and no Database gives db1
  // together with DefaultDatabaseName.
  return {ConfigServer.isEmpty() ? DefaultServerName : ConfigServer,
          ConfigDatabase.isEmpty() ? DefaultDatabaseName : ConfigDatabase};
}

// Builds the settings in layers: the default account first, then what the file says, and last the
// choice of server and database. Having no file at all is allowed, but a file that is found and
// cannot be used ends in EStartupConfigError, so the caller never gets half-read settings.
TStartupSettings ReadStartupSettings(const String& ServerArg, const String& DatabaseArg) {
  TStartupSettings S;
  S.User = SuperUserName;  // no password is built in: without the file the server must accept the account
  String ConfigServer, ConfigDatabase;
  const String File = ConfigFileInUse();
  // A file that is there but unusable is the administrator's mistake: say so, naming the file, rather than
  // go on with the built-in account and fail later with the server's "password authentication failed".
  if (!File.isEmpty() && DirectoryExists(File))
    throw EStartupConfigError(
        Format(QStringLiteral("Файл настроек %s не удаётся прочитать: это папка, а не файл."), {File}));
  if (!File.isEmpty()) {
    // Reaches the caller only if the rest succeeds, because the errors below leave by exception
    // and drop S.
    S.FromFile = true;
    TStringList Lines;
    try {
      Lines.LoadFromFile(File);
    } catch (const Exception& E) {
      // Any reading error is rethrown as the one configuration error type, with the file name and
      // the original reason kept in the text.
      throw EStartupConfigError(
          Format(QStringLiteral("Файл настроек %s не удаётся прочитать (%s)."), {File, E.Message()}));
    }
    // The ini object is filled from the lines already loaded and does not read the file itself, so
    // a reading error has been caught above and cannot be mistaken for a missing section.
    TMemIniFile Ini(String{});
    Ini.SetStrings(&Lines);
    const String Section = QStringLiteral("Startup");
    // A missing section is an error, while a missing key inside it is not: the reads below have
    // fallbacks.
    if (!Ini.SectionExists(Section))
      throw EStartupConfigError(
          Format(QStringLiteral("В файле настроек %s нет раздела [Startup] с учётной записью для запуска программы."),
                 {File}));
    // The current value serves as the fallback, so a file without User keeps SuperUserName.
    S.User = Ini.ReadString(Section, QStringLiteral("User"), S.User);
    S.Password = Ini.ReadString(Section, QStringLiteral("Password"), S.Password);
    // Server and database are kept apart from S, because the command line may still override them;
    // an empty value means "not set" to PickServerAndDatabase.
    ConfigServer = Ini.ReadString(Section, QStringLiteral("Server"), String());
    ConfigDatabase = Ini.ReadString(Section, QStringLiteral("Database"), String());
  }
  // Runs with or without a file. Even when both arguments are given, the account and password
  // still come from the file, if there is one.
  const TServerAndDatabase Where = PickServerAndDatabase(ServerArg, DatabaseArg, ConfigServer, ConfigDatabase);
  S.Server = Where.Server;
  S.Database = Where.Database;
  return S;
}

// ---- TDataModule6 -----------------------------------------------------------------------------------------
IMPLEMENT_CLASS(TDataModule6, TDataModule)

TDataModule6::TDataModule6(TComponent* AOwner) : TDataModule(AOwner) {
  // The layout names its components by class, so the ADO classes have to be registered before it
  // is read.
  RegisterADOClasses();
  // When the start waits for the login, only the connection and VersionStamp are read at first.
  // Without the wait FLayoutPart stays unset and the layout is read in one go.
  if (WindowsWaitForLogin())
    FLayoutPart = [](const String& Name) { return Name == u"ADO_DB" || Name == u"VersionStamp"; };
}

// Sets no part filter, so unlike the other constructor it never asks for a partial layout.
TDataModule6::TDataModule6(TComponent* AOwner, Integer Dummy) : TDataModule(AOwner, Dummy) { RegisterADOClasses(); }

TDataModule6::~TDataModule6() {
  // The comparison matters when more than one module exists: destroying another instance must not
  // clear the pointer to the one in use.
  if (DataModule6 == this) DataModule6 = nullptr;
}

void TDataModule6::DataModuleCreate(TObject*) {
  // With a partial layout most fields do not exist yet; ReadRestOfLayout then makes this call
  // after it has read them.
  if (LayoutWhole()) ShowFieldTexts();
  // The first argument is the server and the second the database. ParamStr gives an empty string
  // for an argument that is absent, which PickServerAndDatabase takes as not given.
  OpenStartupConnection(ParamStr(1), ParamStr(2));
}

// Must run after the fields have been created, since handlers are set on existing components only.
// It is reached from DataModuleCreate or from ReadRestOfLayout, depending on whether the layout
// was read in one step or two.
void TDataModule6::ShowFieldTexts() {
  ShowMemoTexts();
  RefData::ShowMoneyFields(this);
}

// Called by the streaming code while a layout is loaded. A partial read hands FLayoutPart to the
// reader, which uses it to decide by name which components to take; both steps of a split load
// pass through here.
void TDataModule6::ReadState(TReader* Reader) {
  if (LayoutWhole())
    TDataModule::ReadState(Reader);
  else
    Reader->ReadData(this, FLayoutPart);
}

void TDataModule6::ReadRestOfLayout() {
  // Makes a repeated call harmless: once the layout is whole there is nothing left to read.
  if (LayoutWhole()) return;
  // The components read at the start are passed over; the rest of the layout joins them. A read that fails
  // leaves the module still partial, so that another call reads what is missing.
  FLayoutPart = [this](const String& Name) { return !FindComponent(Name); };
  // Reads the same layout again and so comes back through ReadState, now with the filter for
  // missing names. ADO_DB is already present and therefore passed over, which leaves the
  // connection opened at the start as it is. TDataModule is the ancestor at which the search for
  // layouts stops.
  InitInheritedComponent(this, TDataModule::StaticClass());
  // Cleared only after a successful read; from here on the module counts as whole.
  FLayoutPart = nullptr;
  ShowFieldTexts();
}

void TDataModule6::ShowMemoTexts() {
  // Descriptions (varchar(4000)) arrive as memo fields, whose display text would be "(WIDEMEMO)": lists show
  // the text itself, as the data grid shows memo columns.
  for (Integer i = 0; i < ComponentCount(); ++i) {
    // Field components belong to the module itself, so walking its own components reaches the
    // fields of its datasets.
    TComponent* c = Components(i);
    // Both the plain and the wide memo class are tested, because either may stand for a long text
    // column. The handler ignores its last parameter, so display and editing get the same full
    // text.
    if (auto* f = dynamic_cast<TField*>(c); f && (dynamic_cast<TMemoField*>(c) || dynamic_cast<TWideMemoField*>(c)))
      f->OnGetText = [](TField* Sender, String& Text, bool) { Text = Sender->AsString(); };
  }
}

// The settings are read before the connection is touched: if the file is unusable, the exception
// leaves ADO_DB as it was. A failure to connect is not caught here either and goes to the caller.
void TDataModule6::OpenStartupConnection(const String& ServerArg, const String& DatabaseArg) {
  const TStartupSettings S = ReadStartupSettings(ServerArg, DatabaseArg);
  // A connection string can be changed only while the connection is closed, and the layout might
  // have left it open.
  ADO_DB->Close();
  ADO_DB->SetConnectionString(ComposeConnectionString(S.Server, S.Database, S.User, S.Password));
  ADO_DB->Open();
}

namespace {
// Accepts only the characters 0 to 9, not digits of other scripts. Empty text gives false, and
// NormalizeDecimalSeparator relies on that to refuse "5," and ",5".
bool AllDigits(const String& Text) {
  if (Text.isEmpty()) return false;
  for (QChar c : Text)
    if (c < u'0' || c > u'9') return false;
  return true;
}
}  // namespace

// Returns the number as text with a point, or throws EConvertError. For " -12,5 " the trimmed text
// is "-12,5", the sign "-" is set aside, "12,5" splits into "12" and "5", and the result is
// "-12.5". No conversion to a floating-point number takes place, so digits are neither rounded nor
// lost, and leading zeros stay.
String TDataModule6::NormalizeDecimalSeparator(const String& Text) {
  const String T = Text.trimmed();
  // A blank entry counts as zero and is not an error.
  if (T.isEmpty()) return QStringLiteral("0");
  // [+-]digits[(,|.)digits]
  String Body = T;
  String Sign;
  // Reading the first character is valid because empty text has already returned. A minus is kept
  // for the result and a plus is dropped: "+7" becomes "7".
  if (Body.front() == u'+' || Body.front() == u'-') {
    if (Body.front() == u'-') Sign = QStringLiteral("-");
    Body.remove(0, 1);
  }
  // The comma is looked for first and the point only if there is no comma. Grouped numbers are
  // therefore refused: "1.234,5" splits at the comma and leaves "1.234", which is not all digits.
  qsizetype Sep = Body.indexOf(u',');
  if (Sep < 0) Sep = Body.indexOf(u'.');
  // Without a separator the whole body is the integer part and the fraction stays empty.
  const String Whole = Sep < 0 ? Body : Body.left(Sep);
  const String Fraction = Sep < 0 ? String() : Body.mid(Sep + 1);
  // The fraction is tested only when there is a separator, since a plain "12" has none. A lone "-"
  // fails because nothing is left for the integer part, and "1,2,3" fails because its fraction is
  // "2,3". The message quotes the text as it was typed, before trimming.
  if (!AllDigits(Whole) || (Sep >= 0 && !AllDigits(Fraction)))
    throw EConvertError(Format(QStringLiteral("«%s» не является числом. Введите число с запятой или точкой, "
                                              "например 12,5"),
                               {Text}));
  return Sign + Whole + (Sep < 0 ? String() : QStringLiteral(".") + Fraction);
}

// Ties the component names in the layout to the members of this class, so a component renamed in
// one place must be renamed in the other. Names of field components are the dataset name and the
// column name run together without a mark between them: workerss_caption is the column s_caption
// of workers, and operation_types_caption is s_caption of operation_type, not a column of
// operation.
PUBLISHED_BEGIN(TDataModule6)
  PUBLISH_COMPONENT(ADO_DB);
  PUBLISH_COMPONENT(workers);
  PUBLISH_COMPONENT(Control);
  PUBLISH_COMPONENT(operation);
  PUBLISH_COMPONENT(operation_type);
  // Four datasets with one and the same set of fields, listed further down.
  PUBLISH_COMPONENT(Smena1);
  PUBLISH_COMPONENT(Smena2);
  PUBLISH_COMPONENT(Smena3);
  PUBLISH_COMPONENT(Smena4);
  PUBLISH_COMPONENT(DelSmena);
  PUBLISH_COMPONENT(w_Report);
  PUBLISH_COMPONENT(i_Report);
  PUBLISH_COMPONENT(H_Tabel_ins);
  PUBLISH_COMPONENT(Work_Smena);
  PUBLISH_COMPONENT(H_Tabel_count);
  PUBLISH_COMPONENT(H_Tabel_cnt);
  PUBLISH_COMPONENT(H_Tabel_1);
  PUBLISH_COMPONENT(H_Tabel_2);
  PUBLISH_COMPONENT(H_Tabel_3);
  PUBLISH_COMPONENT(Oper_ins);
  PUBLISH_COMPONENT(Oper_ed);
  PUBLISH_COMPONENT(Oper_del);
  PUBLISH_COMPONENT(department);
  PUBLISH_COMPONENT(cmd_all);
  PUBLISH_COMPONENT(inventory_items);
  PUBLISH_COMPONENT(VersionStamp);
  PUBLISH_COMPONENT(staffpos);
  PUBLISH_COMPONENT(nomenclature);
  PUBLISH_COMPONENT(role);
  PUBLISH_COMPONENT(proc_tech);
  PUBLISH_COMPONENT(jur_person);
  PUBLISH_COMPONENT(stock);
  PUBLISH_COMPONENT(stock_in);
  PUBLISH_COMPONENT(spec_in);
  // Also used by the request lines window, which passes it on when it shows the line dialog.
  PUBLISH_COMPONENT(msm);
  // The requests window works directly on this dataset, so its current row is the request being
  // opened, edited or deleted.
  PUBLISH_COMPONENT(app_doc);
  PUBLISH_COMPONENT(app_spec);
  PUBLISH_COMPONENT(stock_out);
  PUBLISH_COMPONENT(spec_out);
  // From here on come the fields, grouped by dataset.
  PUBLISH_COMPONENT(workerss_caption);
  PUBLISH_COMPONENT(workerss_second_name);
  PUBLISH_COMPONENT(workerss_first_name);
  PUBLISH_COMPONENT(workerss_third_name);
  PUBLISH_COMPONENT(workersb_employee);
  PUBLISH_COMPONENT(workersid);
  PUBLISH_COMPONENT(workerss_staffpos);
  PUBLISH_COMPONENT(workersstaff_id);
  PUBLISH_COMPONENT(workerss_department);
  PUBLISH_COMPONENT(workersdep_id);
  PUBLISH_COMPONENT(workerss_role);
  PUBLISH_COMPONENT(workersrole_id);
  PUBLISH_COMPONENT(operationid);
  PUBLISH_COMPONENT(operationid_proc_tech);
  PUBLISH_COMPONENT(operationorderby);
  PUBLISH_COMPONENT(operationid_type);
  PUBLISH_COMPONENT(operationid_state);
  PUBLISH_COMPONENT(operationprice);
  PUBLISH_COMPONENT(operationid_inventory_items);
  PUBLISH_COMPONENT(operationid_gds_to);
  PUBLISH_COMPONENT(operationid_gds_from);
  PUBLISH_COMPONENT(operationf_qty_from);
  PUBLISH_COMPONENT(operations_type);
  PUBLISH_COMPONENT(operationmarka);
  PUBLISH_COMPONENT(operations_state);
  PUBLISH_COMPONENT(operation_typeid);
  PUBLISH_COMPONENT(operation_types_caption);
  PUBLISH_COMPONENT(operation_types_description);
  // The 25 fields of Smena1 are repeated with the same columns in the same order for Smena2,
  // Smena3 and Smena4. A column added to one group has to be added to the others to keep them
  // alike.
  PUBLISH_COMPONENT(Smena1data);
  PUBLISH_COMPONENT(Smena1smena);
  PUBLISH_COMPONENT(Smena1i_id);
  PUBLISH_COMPONENT(Smena1o_id);
  PUBLISH_COMPONENT(Smena1w_id);
  PUBLISH_COMPONENT(Smena1cena);
  PUBLISH_COMPONENT(Smena1fio);
  PUBLISH_COMPONENT(Smena1marka);
  PUBLISH_COMPONENT(Smena1vid);
  PUBLISH_COMPONENT(Smena1nmn);
  PUBLISH_COMPONENT(Smena1naimen);
  PUBLISH_COMPONENT(Smena1kol_vo);
  PUBLISH_COMPONENT(Smena1brak);
  PUBLISH_COMPONENT(Smena1summa);
  PUBLISH_COMPONENT(Smena1prize);
  PUBLISH_COMPONENT(Smena1id);
  PUBLISH_COMPONENT(Smena1s_caption_color);
  PUBLISH_COMPONENT(Smena1time);
  PUBLISH_COMPONENT(Smena1ok);
  PUBLISH_COMPONENT(Smena1vvod);
  PUBLISH_COMPONENT(Smena1id_doc);
  PUBLISH_COMPONENT(Smena1id_doc_item);
  PUBLISH_COMPONENT(Smena1f_gds_qty_use);
  PUBLISH_COMPONENT(Smena1id_gds_use);
  PUBLISH_COMPONENT(Smena1id_cons_use);
  PUBLISH_COMPONENT(Smena2data);
  PUBLISH_COMPONENT(Smena2smena);
  PUBLISH_COMPONENT(Smena2i_id);
  PUBLISH_COMPONENT(Smena2o_id);
  PUBLISH_COMPONENT(Smena2w_id);
  PUBLISH_COMPONENT(Smena2cena);
  PUBLISH_COMPONENT(Smena2fio);
  PUBLISH_COMPONENT(Smena2marka);
  PUBLISH_COMPONENT(Smena2vid);
  PUBLISH_COMPONENT(Smena2nmn);
  PUBLISH_COMPONENT(Smena2naimen);
  PUBLISH_COMPONENT(Smena2kol_vo);
  PUBLISH_COMPONENT(Smena2brak);
  PUBLISH_COMPONENT(Smena2summa);
  PUBLISH_COMPONENT(Smena2prize);
  PUBLISH_COMPONENT(Smena2id);
  PUBLISH_COMPONENT(Smena2s_caption_color);
  PUBLISH_COMPONENT(Smena2time);
  PUBLISH_COMPONENT(Smena2ok);
  PUBLISH_COMPONENT(Smena2vvod);
  PUBLISH_COMPONENT(Smena2id_doc);
  PUBLISH_COMPONENT(Smena2id_doc_item);
  PUBLISH_COMPONENT(Smena2f_gds_qty_use);
  PUBLISH_COMPONENT(Smena2id_gds_use);
  PUBLISH_COMPONENT(Smena2id_cons_use);
  PUBLISH_COMPONENT(Smena3data);
  PUBLISH_COMPONENT(Smena3smena);
  PUBLISH_COMPONENT(Smena3i_id);
  PUBLISH_COMPONENT(Smena3o_id);
  PUBLISH_COMPONENT(Smena3w_id);
  PUBLISH_COMPONENT(Smena3cena);
  PUBLISH_COMPONENT(Smena3fio);
  PUBLISH_COMPONENT(Smena3marka);
  PUBLISH_COMPONENT(Smena3vid);
  PUBLISH_COMPONENT(Smena3nmn);
  PUBLISH_COMPONENT(Smena3naimen);
  PUBLISH_COMPONENT(Smena3kol_vo);
  PUBLISH_COMPONENT(Smena3brak);
  PUBLISH_COMPONENT(Smena3summa);
  PUBLISH_COMPONENT(Smena3prize);
  PUBLISH_COMPONENT(Smena3id);
  PUBLISH_COMPONENT(Smena3s_caption_color);
  PUBLISH_COMPONENT(Smena3time);
  PUBLISH_COMPONENT(Smena3ok);
  PUBLISH_COMPONENT(Smena3vvod);
  PUBLISH_COMPONENT(Smena3id_doc);
  PUBLISH_COMPONENT(Smena3id_doc_item);
  PUBLISH_COMPONENT(Smena3f_gds_qty_use);
  PUBLISH_COMPONENT(Smena3id_gds_use);
  PUBLISH_COMPONENT(Smena3id_cons_use);
  PUBLISH_COMPONENT(Smena4data);
  PUBLISH_COMPONENT(Smena4smena);
  PUBLISH_COMPONENT(Smena4i_id);
  PUBLISH_COMPONENT(Smena4o_id);
  PUBLISH_COMPONENT(Smena4w_id);
  PUBLISH_COMPONENT(Smena4cena);
  PUBLISH_COMPONENT(Smena4fio);
  PUBLISH_COMPONENT(Smena4marka);
  PUBLISH_COMPONENT(Smena4vid);
  PUBLISH_COMPONENT(Smena4nmn);
  PUBLISH_COMPONENT(Smena4naimen);
  PUBLISH_COMPONENT(Smena4kol_vo);
  PUBLISH_COMPONENT(Smena4brak);
  PUBLISH_COMPONENT(Smena4summa);
  PUBLISH_COMPONENT(Smena4prize);
  PUBLISH_COMPONENT(Smena4id);
  PUBLISH_COMPONENT(Smena4s_caption_color);
  PUBLISH_COMPONENT(Smena4time);
  PUBLISH_COMPONENT(Smena4ok);
  PUBLISH_COMPONENT(Smena4vvod);
  PUBLISH_COMPONENT(Smena4id_doc);
  PUBLISH_COMPONENT(Smena4id_doc_item);
  PUBLISH_COMPONENT(Smena4f_gds_qty_use);
  PUBLISH_COMPONENT(Smena4id_gds_use);
  PUBLISH_COMPONENT(Smena4id_cons_use);
  PUBLISH_COMPONENT(w_Reportfio);
  PUBLISH_COMPONENT(w_Reportmarka);
  PUBLISH_COMPONENT(w_Reportvid);
  PUBLISH_COMPONENT(w_Reportnaimen);
  PUBLISH_COMPONENT(w_Reportkolvo);
  PUBLISH_COMPONENT(w_Reportbrk);
  PUBLISH_COMPONENT(w_Reportsumma);
  PUBLISH_COMPONENT(w_Reportcolor);
  PUBLISH_COMPONENT(w_Reports_prize);
  PUBLISH_COMPONENT(i_Reportmarka);
  PUBLISH_COMPONENT(i_Reportvid);
  PUBLISH_COMPONENT(i_Reportid_type);
  PUBLISH_COMPONENT(i_Reportnaimen);
  PUBLISH_COMPONENT(i_Reportnom);
  PUBLISH_COMPONENT(i_Reportkolvo);
  PUBLISH_COMPONENT(i_Reportbrk);
  PUBLISH_COMPONENT(i_Reportsumma);
  PUBLISH_COMPONENT(i_Reportcolor);
  PUBLISH_COMPONENT(i_Reportmass);
  PUBLISH_COMPONENT(Work_Smenaw_id);
  // Belongs to H_Tabel_cnt, with the column cnt; H_Tabel_count is a separate component.
  PUBLISH_COMPONENT(H_Tabel_cntcnt);
  // H_Tabel_1, H_Tabel_2 and H_Tabel_3 have the same 38 fields each. The columns d1 to d31 are
  // there whatever the length of the month.
  PUBLISH_COMPONENT(H_Tabel_1fio);
  PUBLISH_COMPONENT(H_Tabel_1id);
  PUBLISH_COMPONENT(H_Tabel_1smena);
  PUBLISH_COMPONENT(H_Tabel_1w_id);
  PUBLISH_COMPONENT(H_Tabel_1month);
  PUBLISH_COMPONENT(H_Tabel_1year);
  PUBLISH_COMPONENT(H_Tabel_1d1);
  PUBLISH_COMPONENT(H_Tabel_1d2);
  PUBLISH_COMPONENT(H_Tabel_1d3);
  PUBLISH_COMPONENT(H_Tabel_1d4);
  PUBLISH_COMPONENT(H_Tabel_1d5);
  PUBLISH_COMPONENT(H_Tabel_1d6);
  PUBLISH_COMPONENT(H_Tabel_1d7);
  PUBLISH_COMPONENT(H_Tabel_1d8);
  PUBLISH_COMPONENT(H_Tabel_1d9);
  PUBLISH_COMPONENT(H_Tabel_1d10);
  PUBLISH_COMPONENT(H_Tabel_1d11);
  PUBLISH_COMPONENT(H_Tabel_1d12);
  PUBLISH_COMPONENT(H_Tabel_1d13);
  PUBLISH_COMPONENT(H_Tabel_1d14);
  PUBLISH_COMPONENT(H_Tabel_1d15);
  PUBLISH_COMPONENT(H_Tabel_1d16);
  PUBLISH_COMPONENT(H_Tabel_1d17);
  PUBLISH_COMPONENT(H_Tabel_1d18);
  PUBLISH_COMPONENT(H_Tabel_1d19);
  PUBLISH_COMPONENT(H_Tabel_1d20);
  PUBLISH_COMPONENT(H_Tabel_1d21);
  PUBLISH_COMPONENT(H_Tabel_1d22);
  PUBLISH_COMPONENT(H_Tabel_1d23);
  PUBLISH_COMPONENT(H_Tabel_1d24);
  PUBLISH_COMPONENT(H_Tabel_1d25);
  PUBLISH_COMPONENT(H_Tabel_1d26);
  PUBLISH_COMPONENT(H_Tabel_1d27);
  PUBLISH_COMPONENT(H_Tabel_1d28);
  PUBLISH_COMPONENT(H_Tabel_1d29);
  PUBLISH_COMPONENT(H_Tabel_1d30);
  PUBLISH_COMPONENT(H_Tabel_1d31);
  PUBLISH_COMPONENT(H_Tabel_1summ);
  PUBLISH_COMPONENT(H_Tabel_2fio);
  PUBLISH_COMPONENT(H_Tabel_2id);
  PUBLISH_COMPONENT(H_Tabel_2smena);
  PUBLISH_COMPONENT(H_Tabel_2w_id);
  PUBLISH_COMPONENT(H_Tabel_2month);
  PUBLISH_COMPONENT(H_Tabel_2year);
  PUBLISH_COMPONENT(H_Tabel_2d1);
  PUBLISH_COMPONENT(H_Tabel_2d2);
  PUBLISH_COMPONENT(H_Tabel_2d3);
  PUBLISH_COMPONENT(H_Tabel_2d4);
  PUBLISH_COMPONENT(H_Tabel_2d5);
  PUBLISH_COMPONENT(H_Tabel_2d6);
  PUBLISH_COMPONENT(H_Tabel_2d7);
  PUBLISH_COMPONENT(H_Tabel_2d8);
  PUBLISH_COMPONENT(H_Tabel_2d9);
  PUBLISH_COMPONENT(H_Tabel_2d10);
  PUBLISH_COMPONENT(H_Tabel_2d11);
  PUBLISH_COMPONENT(H_Tabel_2d12);
  PUBLISH_COMPONENT(H_Tabel_2d13);
  PUBLISH_COMPONENT(H_Tabel_2d14);
  PUBLISH_COMPONENT(H_Tabel_2d15);
  PUBLISH_COMPONENT(H_Tabel_2d16);
  PUBLISH_COMPONENT(H_Tabel_2d17);
  PUBLISH_COMPONENT(H_Tabel_2d18);
  PUBLISH_COMPONENT(H_Tabel_2d19);
  PUBLISH_COMPONENT(H_Tabel_2d20);
  PUBLISH_COMPONENT(H_Tabel_2d21);
  PUBLISH_COMPONENT(H_Tabel_2d22);
  PUBLISH_COMPONENT(H_Tabel_2d23);
  PUBLISH_COMPONENT(H_Tabel_2d24);
  PUBLISH_COMPONENT(H_Tabel_2d25);
  PUBLISH_COMPONENT(H_Tabel_2d26);
  PUBLISH_COMPONENT(H_Tabel_2d27);
  PUBLISH_COMPONENT(H_Tabel_2d28);
  PUBLISH_COMPONENT(H_Tabel_2d29);
  PUBLISH_COMPONENT(H_Tabel_2d30);
  PUBLISH_COMPONENT(H_Tabel_2d31);
  PUBLISH_COMPONENT(H_Tabel_2summ);
  PUBLISH_COMPONENT(H_Tabel_3fio);
  PUBLISH_COMPONENT(H_Tabel_3id);
  PUBLISH_COMPONENT(H_Tabel_3smena);
  PUBLISH_COMPONENT(H_Tabel_3w_id);
  PUBLISH_COMPONENT(H_Tabel_3month);
  PUBLISH_COMPONENT(H_Tabel_3year);
  PUBLISH_COMPONENT(H_Tabel_3d1);
  PUBLISH_COMPONENT(H_Tabel_3d2);
  PUBLISH_COMPONENT(H_Tabel_3d3);
  PUBLISH_COMPONENT(H_Tabel_3d4);
  PUBLISH_COMPONENT(H_Tabel_3d5);
  PUBLISH_COMPONENT(H_Tabel_3d6);
  PUBLISH_COMPONENT(H_Tabel_3d7);
  PUBLISH_COMPONENT(H_Tabel_3d8);
  PUBLISH_COMPONENT(H_Tabel_3d9);
  PUBLISH_COMPONENT(H_Tabel_3d10);
  PUBLISH_COMPONENT(H_Tabel_3d11);
  PUBLISH_COMPONENT(H_Tabel_3d12);
  PUBLISH_COMPONENT(H_Tabel_3d13);
  PUBLISH_COMPONENT(H_Tabel_3d14);
  PUBLISH_COMPONENT(H_Tabel_3d15);
  PUBLISH_COMPONENT(H_Tabel_3d16);
  PUBLISH_COMPONENT(H_Tabel_3d17);
  PUBLISH_COMPONENT(H_Tabel_3d18);
  PUBLISH_COMPONENT(H_Tabel_3d19);
  PUBLISH_COMPONENT(H_Tabel_3d20);
  PUBLISH_COMPONENT(H_Tabel_3d21);
  PUBLISH_COMPONENT(H_Tabel_3d22);
  PUBLISH_COMPONENT(H_Tabel_3d23);
  PUBLISH_COMPONENT(H_Tabel_3d24);
  PUBLISH_COMPONENT(H_Tabel_3d25);
  PUBLISH_COMPONENT(H_Tabel_3d26);
  PUBLISH_COMPONENT(H_Tabel_3d27);
  PUBLISH_COMPONENT(H_Tabel_3d28);
  PUBLISH_COMPONENT(H_Tabel_3d29);
  PUBLISH_COMPONENT(H_Tabel_3d30);
  PUBLISH_COMPONENT(H_Tabel_3d31);
  PUBLISH_COMPONENT(H_Tabel_3summ);
  PUBLISH_COMPONENT(departmentid);
  PUBLISH_COMPONENT(departments_caption);
  PUBLISH_COMPONENT(departments_description);
  PUBLISH_COMPONENT(departmentid_parent);
  PUBLISH_COMPONENT(departmenttype);
  PUBLISH_COMPONENT(departments_type);
  PUBLISH_COMPONENT(departments_parent);
  PUBLISH_COMPONENT(inventory_itemsid);
  PUBLISH_COMPONENT(inventory_itemsmarka);
  PUBLISH_COMPONENT(inventory_itemsid_nom);
  PUBLISH_COMPONENT(inventory_itemsmassa);
  PUBLISH_COMPONENT(inventory_itemsid_type);
  PUBLISH_COMPONENT(inventory_itemswidth);
  PUBLISH_COMPONENT(inventory_itemsthick);
  PUBLISH_COMPONENT(inventory_itemsral);
  PUBLISH_COMPONENT(inventory_itemsid_msm);
  PUBLISH_COMPONENT(inventory_itemsral_cons);
  PUBLISH_COMPONENT(inventory_itemss_ral);
  PUBLISH_COMPONENT(inventory_itemss_type);
  PUBLISH_COMPONENT(inventory_itemss_nom);
  PUBLISH_COMPONENT(inventory_itemss_identification);
  PUBLISH_COMPONENT(inventory_itemstp_cnt);
  PUBLISH_COMPONENT(VersionStampd);
  PUBLISH_COMPONENT(VersionStampt);
  PUBLISH_COMPONENT(VersionStampdelim);
  PUBLISH_COMPONENT(staffposid);
  PUBLISH_COMPONENT(staffposs_caption);
  PUBLISH_COMPONENT(staffposs_description);
  PUBLISH_COMPONENT(staffposid_department);
  PUBLISH_COMPONENT(staffposd_begin);
  PUBLISH_COMPONENT(staffposd_end);
  PUBLISH_COMPONENT(staffposs_dep);
  PUBLISH_COMPONENT(nomenclatureid);
  PUBLISH_COMPONENT(nomenclatures_caption);
  PUBLISH_COMPONENT(nomenclatureid_department);
  PUBLISH_COMPONENT(nomenclatures_department);
  PUBLISH_COMPONENT(roleid);
  PUBLISH_COMPONENT(roles_name);
  PUBLISH_COMPONENT(roles_caption);
  PUBLISH_COMPONENT(roled_begin);
  PUBLISH_COMPONENT(roled_end);
  PUBLISH_COMPONENT(roleb_active);
  PUBLISH_COMPONENT(proc_techfull_price);
  PUBLISH_COMPONENT(proc_techid);
  PUBLISH_COMPONENT(proc_techs_caption);
  PUBLISH_COMPONENT(proc_techs_ii);
  PUBLISH_COMPONENT(proc_techid_inventory_items);
  PUBLISH_COMPONENT(proc_techid_gds);
  PUBLISH_COMPONENT(proc_techs_gds);
  PUBLISH_COMPONENT(jur_personid);
  PUBLISH_COMPONENT(jur_persons_caption);
  PUBLISH_COMPONENT(jur_persons_full_caption);
  PUBLISH_COMPONENT(jur_persons_ogrn);
  PUBLISH_COMPONENT(jur_persons_inn);
  PUBLISH_COMPONENT(stockid);
  PUBLISH_COMPONENT(stockid_stock);
  PUBLISH_COMPONENT(stockid_ii);
  PUBLISH_COMPONENT(stockcount);
  PUBLISH_COMPONENT(stockprice);
  PUBLISH_COMPONENT(stockii_caption);
  PUBLISH_COMPONENT(stockd_caption);
  // The prefix here is stock_in, not stock: stock_indate_in is the column date_in of stock_in.
  PUBLISH_COMPONENT(stock_inid);
  PUBLISH_COMPONENT(stock_indate_in);
  PUBLISH_COMPONENT(stock_ind_datetime);
  PUBLISH_COMPONENT(stock_inid_accomp_doc);
  PUBLISH_COMPONENT(stock_inid_jur_pers);
  PUBLISH_COMPONENT(stock_inid_department);
  PUBLISH_COMPONENT(stock_injp_caption);
  PUBLISH_COMPONENT(stock_indep_caption);
  PUBLISH_COMPONENT(stock_incnt_accept);
  PUBLISH_COMPONENT(spec_inid);
  PUBLISH_COMPONENT(spec_inid_stock_in);
  PUBLISH_COMPONENT(spec_inid_gds);
  PUBLISH_COMPONENT(spec_inid_msm);
  PUBLISH_COMPONENT(spec_incnt_gds);
  PUBLISH_COMPONENT(spec_inprice);
  PUBLISH_COMPONENT(spec_innds);
  PUBLISH_COMPONENT(spec_ind_datetime);
  PUBLISH_COMPONENT(spec_inaccept);
  PUBLISH_COMPONENT(spec_inmarka);
  PUBLISH_COMPONENT(spec_inmsm_caption);
  PUBLISH_COMPONENT(msmid);
  PUBLISH_COMPONENT(msms_code);
  PUBLISH_COMPONENT(msms_caption);
  PUBLISH_COMPONENT(msms_identification);
  PUBLISH_COMPONENT(msmn_round);
  // The requests window reads id, d_mnf, d_out, id_jp and id_person of this dataset by column
  // name, as text, so renaming one of them is not noticed by the compiler.
  PUBLISH_COMPONENT(app_docid);
  PUBLISH_COMPONENT(app_docd_date);
  PUBLISH_COMPONENT(app_docs_jp_caption);
  PUBLISH_COMPONENT(app_docs_person_caption);
  PUBLISH_COMPONENT(app_docd_mnf);
  PUBLISH_COMPONENT(app_docd_out);
  PUBLISH_COMPONENT(app_docid_jp);
  PUBLISH_COMPONENT(app_docid_person);
  // These fields belong to the module's own app_spec. TForm42 has a separate query of the same
  // name, and the state column it reads is not in this group.
  PUBLISH_COMPONENT(app_specid);
  PUBLISH_COMPONENT(app_speccnt_done);
  PUBLISH_COMPONENT(app_speccnt);
  PUBLISH_COMPONENT(app_specdone);
  PUBLISH_COMPONENT(app_specid_ii);
  PUBLISH_COMPONENT(app_specii_s_caption);
  PUBLISH_COMPONENT(app_specmsm_s_caption);
  PUBLISH_COMPONENT(app_specid_app_doc);
  PUBLISH_COMPONENT(app_specral_need);
  PUBLISH_COMPONENT(app_specral_s_caption);
  PUBLISH_COMPONENT(app_specgds_need);
  PUBLISH_COMPONENT(app_specstk_gds);
  PUBLISH_COMPONENT(app_specstk_ral);
  PUBLISH_COMPONENT(app_specyesno);
  PUBLISH_COMPONENT(app_specaccept);
  PUBLISH_COMPONENT(app_specmassa_gds);
  PUBLISH_COMPONENT(app_specid_ral);
  PUBLISH_COMPONENT(stock_outid);
  PUBLISH_COMPONENT(stock_outdate_in);
  PUBLISH_COMPONENT(stock_outd_datetime);
  PUBLISH_COMPONENT(stock_outid_accomp_doc);
  PUBLISH_COMPONENT(stock_outid_jur_pers);
  PUBLISH_COMPONENT(stock_outid_department);
  PUBLISH_COMPONENT(stock_outjp_caption);
  PUBLISH_COMPONENT(stock_outdep_caption);
  PUBLISH_COMPONENT(stock_outcnt_accept);
  PUBLISH_COMPONENT(spec_outmarka);
  PUBLISH_COMPONENT(spec_outid_stock_out);
  PUBLISH_COMPONENT(spec_outcnt_gds);
  PUBLISH_COMPONENT(spec_outd_datetime);
  PUBLISH_COMPONENT(spec_outaccept);
  PUBLISH_COMPONENT(spec_outid);
  PUBLISH_COMPONENT(spec_outid_app_doc);
  PUBLISH_COMPONENT(spec_outmsm_caption);
  PUBLISH_COMPONENT(spec_outyesno);
  PUBLISH_COMPONENT(spec_outid_app_spec);
  PUBLISH_COMPONENT(spec_outral_cons);
  // Published so that the layout can bind the event to this method by its name.
  PUBLISH_METHOD(DataModuleCreate);
PUBLISHED_END
