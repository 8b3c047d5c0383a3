// The application's data module: the one database connection, the data sets and commands that several
// windows share, the shared change command cmd_all and the decimal separator for numbers in SQL text.
//
// Start-up connection: the module opens ADO_DB while it is created, before anybody logs in, with
//   - the account of the configuration file in use (ConfigFileInUse: the user's $XDG_CONFIG_HOME/kez-erp/kez-erp.ini,
//     else the workstation's /etc/kez-erp/kez-erp.ini; section [Startup], keys User and Password; optional Server
//     and Database), see resources/db/README.md;
//   - without either file, the login dialog's default account (the access code's account "sys") with no password;
//   - the server and database of PickServerAndDatabase, the one rule that the login follows too;
//   - a configuration file that exists but cannot be read, or has no [Startup] section, stops the start with
//     EStartupConfigError naming the file.
// The login then closes ADO_DB, sets ComposeConnectionString(...) for the user and opens it again.
#pragma once

#include <functional>

#include "framework/ado/ADODB.h"
#include "framework/db/DB.h"

// How long a user action may wait on other users' locks, all its waits together (seconds): the connection's
// lock_timeout, and the deadline of every action of ShopDay.
constexpr int LockWaitSeconds = 5;

DECLARE_EXCEPTION(EStartupConfigError, Exception)

// The server and database used when the command line names none.
extern const String DefaultServerName;    // "localhost"
extern const String DefaultDatabaseName;  // "kez_erp_dev"
// The account behind the login dialog's access code (its password comes from the configuration file).
extern const String SuperUserName;  // "sys"
// The driver options every connection string of the application ends with (";SSLmode=allow;ReadOnly=0;...").
extern const String ConnectionOptionTail;

// "DRIVER={PostgreSQL UNICODE};DATABASE=...;SERVER=...;PORT=5432;UID=...;PWD=..." + ConnectionOptionTail.
// Values holding ";", "{", "}" or outer blanks are brace-quoted, so a password with ";" stays one value.
String ComposeConnectionString(const String& Server, const String& Database, const String& User,
                               const String& Password);

struct TServerAndDatabase {
  String Server, Database;
};
// Where the program connects, at start-up and at the login alike: the command line when it names both;
// otherwise the configuration file's Server and Database, each falling back to DefaultServerName and
// DefaultDatabaseName when the file has none.
TServerAndDatabase PickServerAndDatabase(const String& ServerArg, const String& DatabaseArg, const String& ConfigServer,
                                         const String& ConfigDatabase);

struct TStartupSettings {
  String Server, Database, User, Password;
  bool FromFile = false;  // the configuration file existed
};
// The user's configuration file, $XDG_CONFIG_HOME/kez-erp/kez-erp.ini.
String StartupConfigFileName();
// The workstation's configuration file, /etc/kez-erp/kez-erp.ini, read by users who have none of their own.
extern const String SiteConfigFileName;
// The configuration file the program reads: UserFile when anything is there (a folder there is the user's mistake,
// reported as such), else SiteFile when it exists, else an empty name (no file: the built-in defaults).
String ChooseConfigFile(const String& UserFile, const String& SiteFile);
// ChooseConfigFile of the user's and the workstation's file: what the start-up and the access code read.
String ConfigFileInUse();
// The start-up connection's settings by the rules of the header comment; ServerArg and DatabaseArg are the
// first two command-line arguments (empty when missing).
TStartupSettings ReadStartupSettings(const String& ServerArg, const String& DatabaseArg);

class TDataModule6 : public TDataModule {
  DECLARE_CLASS(TDataModule6, TDataModule)
  PUBLISHED_ACCESS(TDataModule6);

 public:
  explicit TDataModule6(TComponent* AOwner);
  // Without the layout and the connection (CreateNew).
  TDataModule6(TComponent* AOwner, Integer Dummy);
  ~TDataModule6() override;

  // The decimal separator the version-stamp row prescribes (read by the version check). Numbers in SQL text
  // always use ".", the only separator the server reads, whatever the row says.
  String Delim;
  // A number typed by a user, checked and written for SQL: blanks around it are dropped, either "," or "."
  // separates the decimals, at most one separator with digits on both sides ("5", "1,5", "-0.25"; not ",5",
  // "1.", "1,2,3", "1 000", "1e3"), an optional leading "-" or "+". The result is the canonical text with
  // "." ("1.5"); an empty or blank text gives "0". Anything else raises EConvertError with a Russian message
  // naming the text, so that nothing malformed reaches the server.
  String NormalizeDecimalSeparator(const String& Text);

  // Opens ADO_DB with the start-up settings (called while the module is created; ServerArg and DatabaseArg
  // come from the command line).
  void OpenStartupConnection(const String& ServerArg, const String& DatabaseArg);
  // Memo fields show their text in lists rather than the field type's marker.
  void ShowMemoTexts();

  // Made while WinMain's windows wait for a login (WindowsWaitForLogin), the module reads only what the start
  // and the login dialog use of its layout: ADO_DB and VersionStamp with its fields. The rest (the other data
  // sets and commands, then the memo texts and money formats over all of them) is read by ReadRestOfLayout,
  // which the login calls before it makes the windows that use them. Does nothing once the layout is whole.
  void ReadRestOfLayout();
  bool LayoutWhole() const { return !FLayoutPart; }
  void ReadState(TReader* Reader) override;

  // ---- components, in declaration order ----------------------------------------------------------------
  TADOConnection* ADO_DB = nullptr;
  TADOQuery* workers = nullptr;
  TADOQuery* Control = nullptr;
  TADOQuery* operation = nullptr;
  TADOQuery* operation_type = nullptr;
  TADOQuery* Smena1 = nullptr;
  TADOQuery* Smena2 = nullptr;
  TADOQuery* Smena3 = nullptr;
  TADOQuery* Smena4 = nullptr;
  TADOCommand* DelSmena = nullptr;
  TADOQuery* w_Report = nullptr;
  TADOQuery* i_Report = nullptr;
  TADOCommand* H_Tabel_ins = nullptr;
  TADOQuery* Work_Smena = nullptr;
  TADOCommand* H_Tabel_count = nullptr;
  TADOQuery* H_Tabel_cnt = nullptr;
  TADOQuery* H_Tabel_1 = nullptr;
  TADOQuery* H_Tabel_2 = nullptr;
  TADOQuery* H_Tabel_3 = nullptr;
  TADOCommand* Oper_ins = nullptr;
  TADOCommand* Oper_ed = nullptr;
  TADOCommand* Oper_del = nullptr;
  TADOQuery* department = nullptr;
  TADOCommand* cmd_all = nullptr;
  TADOQuery* inventory_items = nullptr;
  TADOTable* VersionStamp = nullptr;
  TADOQuery* staffpos = nullptr;
  TADOQuery* nomenclature = nullptr;
  TADOQuery* role = nullptr;
  TADOQuery* proc_tech = nullptr;
  TADOQuery* jur_person = nullptr;
  TADOQuery* stock = nullptr;
  TADOQuery* stock_in = nullptr;
  TADOQuery* spec_in = nullptr;
  TADOTable* msm = nullptr;
  TADOQuery* app_doc = nullptr;
  TADOQuery* app_spec = nullptr;
  TADOQuery* stock_out = nullptr;
  TADOQuery* spec_out = nullptr;

  // Handler bound in the layout (OnCreate).
  void DataModuleCreate(TObject* Sender);

  // ---- persistent fields (named after the data set and the column) -------------------------------------
  TWideStringField* workerss_caption = nullptr;
  TWideStringField* workerss_second_name = nullptr;
  TWideStringField* workerss_first_name = nullptr;
  TWideStringField* workerss_third_name = nullptr;
  TStringField* workersb_employee = nullptr;
  TIntegerField* workersid = nullptr;
  TWideStringField* workerss_staffpos = nullptr;
  TIntegerField* workersstaff_id = nullptr;
  TWideStringField* workerss_department = nullptr;
  TIntegerField* workersdep_id = nullptr;
  TWideStringField* workerss_role = nullptr;
  TIntegerField* workersrole_id = nullptr;
  TIntegerField* operationid = nullptr;
  TIntegerField* operationid_proc_tech = nullptr;
  TIntegerField* operationorderby = nullptr;
  TIntegerField* operationid_type = nullptr;
  TIntegerField* operationid_state = nullptr;
  TFMTBCDField* operationprice = nullptr;
  TIntegerField* operationid_inventory_items = nullptr;
  TIntegerField* operationid_gds_to = nullptr;
  TIntegerField* operationid_gds_from = nullptr;
  TFMTBCDField* operationf_qty_from = nullptr;
  TWideStringField* operations_type = nullptr;
  TWideStringField* operationmarka = nullptr;
  TWideStringField* operations_state = nullptr;
  TIntegerField* operation_typeid = nullptr;
  TWideStringField* operation_types_caption = nullptr;
  TWideMemoField* operation_types_description = nullptr;
  TDateField* Smena1data = nullptr;
  TIntegerField* Smena1smena = nullptr;
  TIntegerField* Smena1i_id = nullptr;
  TIntegerField* Smena1o_id = nullptr;
  TIntegerField* Smena1w_id = nullptr;
  TFMTBCDField* Smena1cena = nullptr;
  TWideStringField* Smena1fio = nullptr;
  TWideStringField* Smena1marka = nullptr;
  TWideStringField* Smena1vid = nullptr;
  TWideMemoField* Smena1nmn = nullptr;
  TIntegerField* Smena1naimen = nullptr;
  TFMTBCDField* Smena1kol_vo = nullptr;
  TIntegerField* Smena1brak = nullptr;
  TFMTBCDField* Smena1summa = nullptr;
  TFMTBCDField* Smena1prize = nullptr;
  TIntegerField* Smena1id = nullptr;
  TWideStringField* Smena1s_caption_color = nullptr;
  TIntegerField* Smena1time = nullptr;
  TWideStringField* Smena1ok = nullptr;
  TDateField* Smena1vvod = nullptr;
  TIntegerField* Smena1id_doc = nullptr;
  TIntegerField* Smena1id_doc_item = nullptr;
  TFMTBCDField* Smena1f_gds_qty_use = nullptr;
  TIntegerField* Smena1id_gds_use = nullptr;
  TIntegerField* Smena1id_cons_use = nullptr;
  TDateField* Smena2data = nullptr;
  TIntegerField* Smena2smena = nullptr;
  TIntegerField* Smena2i_id = nullptr;
  TIntegerField* Smena2o_id = nullptr;
  TIntegerField* Smena2w_id = nullptr;
  TFMTBCDField* Smena2cena = nullptr;
  TWideStringField* Smena2fio = nullptr;
  TWideStringField* Smena2marka = nullptr;
  TWideStringField* Smena2vid = nullptr;
  TWideMemoField* Smena2nmn = nullptr;
  TIntegerField* Smena2naimen = nullptr;
  TFMTBCDField* Smena2kol_vo = nullptr;
  TIntegerField* Smena2brak = nullptr;
  TFMTBCDField* Smena2summa = nullptr;
  TFMTBCDField* Smena2prize = nullptr;
  TIntegerField* Smena2id = nullptr;
  TWideStringField* Smena2s_caption_color = nullptr;
  TIntegerField* Smena2time = nullptr;
  TWideStringField* Smena2ok = nullptr;
  TDateField* Smena2vvod = nullptr;
  TIntegerField* Smena2id_doc = nullptr;
  TIntegerField* Smena2id_doc_item = nullptr;
  TFMTBCDField* Smena2f_gds_qty_use = nullptr;
  TIntegerField* Smena2id_gds_use = nullptr;
  TIntegerField* Smena2id_cons_use = nullptr;
  TDateField* Smena3data = nullptr;
  TIntegerField* Smena3smena = nullptr;
  TIntegerField* Smena3i_id = nullptr;
  TIntegerField* Smena3o_id = nullptr;
  TIntegerField* Smena3w_id = nullptr;
  TFMTBCDField* Smena3cena = nullptr;
  TWideStringField* Smena3fio = nullptr;
  TWideStringField* Smena3marka = nullptr;
  TWideStringField* Smena3vid = nullptr;
  TWideMemoField* Smena3nmn = nullptr;
  TIntegerField* Smena3naimen = nullptr;
  TFMTBCDField* Smena3kol_vo = nullptr;
  TIntegerField* Smena3brak = nullptr;
  TFMTBCDField* Smena3summa = nullptr;
  TFMTBCDField* Smena3prize = nullptr;
  TIntegerField* Smena3id = nullptr;
  TWideStringField* Smena3s_caption_color = nullptr;
  TIntegerField* Smena3time = nullptr;
  TWideStringField* Smena3ok = nullptr;
  TDateField* Smena3vvod = nullptr;
  TIntegerField* Smena3id_doc = nullptr;
  TIntegerField* Smena3id_doc_item = nullptr;
  TFMTBCDField* Smena3f_gds_qty_use = nullptr;
  TIntegerField* Smena3id_gds_use = nullptr;
  TIntegerField* Smena3id_cons_use = nullptr;
  TDateField* Smena4data = nullptr;
  TIntegerField* Smena4smena = nullptr;
  TIntegerField* Smena4i_id = nullptr;
  TIntegerField* Smena4o_id = nullptr;
  TIntegerField* Smena4w_id = nullptr;
  TFMTBCDField* Smena4cena = nullptr;
  TWideStringField* Smena4fio = nullptr;
  TWideStringField* Smena4marka = nullptr;
  TWideStringField* Smena4vid = nullptr;
  TWideMemoField* Smena4nmn = nullptr;
  TIntegerField* Smena4naimen = nullptr;
  TFMTBCDField* Smena4kol_vo = nullptr;
  TIntegerField* Smena4brak = nullptr;
  TFMTBCDField* Smena4summa = nullptr;
  TFMTBCDField* Smena4prize = nullptr;
  TIntegerField* Smena4id = nullptr;
  TWideStringField* Smena4s_caption_color = nullptr;
  TIntegerField* Smena4time = nullptr;
  TWideStringField* Smena4ok = nullptr;
  TDateField* Smena4vvod = nullptr;
  TIntegerField* Smena4id_doc = nullptr;
  TIntegerField* Smena4id_doc_item = nullptr;
  TFMTBCDField* Smena4f_gds_qty_use = nullptr;
  TIntegerField* Smena4id_gds_use = nullptr;
  TIntegerField* Smena4id_cons_use = nullptr;
  TWideStringField* w_Reportfio = nullptr;
  TWideStringField* w_Reportmarka = nullptr;
  TWideStringField* w_Reportvid = nullptr;
  TIntegerField* w_Reportnaimen = nullptr;
  TFMTBCDField* w_Reportkolvo = nullptr;
  TLargeintField* w_Reportbrk = nullptr;
  TFMTBCDField* w_Reportsumma = nullptr;
  TIntegerField* w_Reportcolor = nullptr;
  TFMTBCDField* w_Reports_prize = nullptr;
  TWideStringField* i_Reportmarka = nullptr;
  TWideStringField* i_Reportvid = nullptr;
  TIntegerField* i_Reportid_type = nullptr;
  TIntegerField* i_Reportnaimen = nullptr;
  TWideStringField* i_Reportnom = nullptr;
  TFMTBCDField* i_Reportkolvo = nullptr;
  TLargeintField* i_Reportbrk = nullptr;
  TFMTBCDField* i_Reportsumma = nullptr;
  TIntegerField* i_Reportcolor = nullptr;
  TFMTBCDField* i_Reportmass = nullptr;
  TIntegerField* Work_Smenaw_id = nullptr;
  TLargeintField* H_Tabel_cntcnt = nullptr;
  TWideStringField* H_Tabel_1fio = nullptr;
  TIntegerField* H_Tabel_1id = nullptr;
  TIntegerField* H_Tabel_1smena = nullptr;
  TIntegerField* H_Tabel_1w_id = nullptr;
  TIntegerField* H_Tabel_1month = nullptr;
  TIntegerField* H_Tabel_1year = nullptr;
  TIntegerField* H_Tabel_1d1 = nullptr;
  TIntegerField* H_Tabel_1d2 = nullptr;
  TIntegerField* H_Tabel_1d3 = nullptr;
  TIntegerField* H_Tabel_1d4 = nullptr;
  TIntegerField* H_Tabel_1d5 = nullptr;
  TIntegerField* H_Tabel_1d6 = nullptr;
  TIntegerField* H_Tabel_1d7 = nullptr;
  TIntegerField* H_Tabel_1d8 = nullptr;
  TIntegerField* H_Tabel_1d9 = nullptr;
  TIntegerField* H_Tabel_1d10 = nullptr;
  TIntegerField* H_Tabel_1d11 = nullptr;
  TIntegerField* H_Tabel_1d12 = nullptr;
  TIntegerField* H_Tabel_1d13 = nullptr;
  TIntegerField* H_Tabel_1d14 = nullptr;
  TIntegerField* H_Tabel_1d15 = nullptr;
  TIntegerField* H_Tabel_1d16 = nullptr;
  TIntegerField* H_Tabel_1d17 = nullptr;
  TIntegerField* H_Tabel_1d18 = nullptr;
  TIntegerField* H_Tabel_1d19 = nullptr;
  TIntegerField* H_Tabel_1d20 = nullptr;
  TIntegerField* H_Tabel_1d21 = nullptr;
  TIntegerField* H_Tabel_1d22 = nullptr;
  TIntegerField* H_Tabel_1d23 = nullptr;
  TIntegerField* H_Tabel_1d24 = nullptr;
  TIntegerField* H_Tabel_1d25 = nullptr;
  TIntegerField* H_Tabel_1d26 = nullptr;
  TIntegerField* H_Tabel_1d27 = nullptr;
  TIntegerField* H_Tabel_1d28 = nullptr;
  TIntegerField* H_Tabel_1d29 = nullptr;
  TIntegerField* H_Tabel_1d30 = nullptr;
  TIntegerField* H_Tabel_1d31 = nullptr;
  TIntegerField* H_Tabel_1summ = nullptr;
  TWideStringField* H_Tabel_2fio = nullptr;
  TIntegerField* H_Tabel_2id = nullptr;
  TIntegerField* H_Tabel_2smena = nullptr;
  TIntegerField* H_Tabel_2w_id = nullptr;
  TIntegerField* H_Tabel_2month = nullptr;
  TIntegerField* H_Tabel_2year = nullptr;
  TIntegerField* H_Tabel_2d1 = nullptr;
  TIntegerField* H_Tabel_2d2 = nullptr;
  TIntegerField* H_Tabel_2d3 = nullptr;
  TIntegerField* H_Tabel_2d4 = nullptr;
  TIntegerField* H_Tabel_2d5 = nullptr;
  TIntegerField* H_Tabel_2d6 = nullptr;
  TIntegerField* H_Tabel_2d7 = nullptr;
  TIntegerField* H_Tabel_2d8 = nullptr;
  TIntegerField* H_Tabel_2d9 = nullptr;
  TIntegerField* H_Tabel_2d10 = nullptr;
  TIntegerField* H_Tabel_2d11 = nullptr;
  TIntegerField* H_Tabel_2d12 = nullptr;
  TIntegerField* H_Tabel_2d13 = nullptr;
  TIntegerField* H_Tabel_2d14 = nullptr;
  TIntegerField* H_Tabel_2d15 = nullptr;
  TIntegerField* H_Tabel_2d16 = nullptr;
  TIntegerField* H_Tabel_2d17 = nullptr;
  TIntegerField* H_Tabel_2d18 = nullptr;
  TIntegerField* H_Tabel_2d19 = nullptr;
  TIntegerField* H_Tabel_2d20 = nullptr;
  TIntegerField* H_Tabel_2d21 = nullptr;
  TIntegerField* H_Tabel_2d22 = nullptr;
  TIntegerField* H_Tabel_2d23 = nullptr;
  TIntegerField* H_Tabel_2d24 = nullptr;
  TIntegerField* H_Tabel_2d25 = nullptr;
  TIntegerField* H_Tabel_2d26 = nullptr;
  TIntegerField* H_Tabel_2d27 = nullptr;
  TIntegerField* H_Tabel_2d28 = nullptr;
  TIntegerField* H_Tabel_2d29 = nullptr;
  TIntegerField* H_Tabel_2d30 = nullptr;
  TIntegerField* H_Tabel_2d31 = nullptr;
  TIntegerField* H_Tabel_2summ = nullptr;
  TWideStringField* H_Tabel_3fio = nullptr;
  TIntegerField* H_Tabel_3id = nullptr;
  TIntegerField* H_Tabel_3smena = nullptr;
  TIntegerField* H_Tabel_3w_id = nullptr;
  TIntegerField* H_Tabel_3month = nullptr;
  TIntegerField* H_Tabel_3year = nullptr;
  TIntegerField* H_Tabel_3d1 = nullptr;
  TIntegerField* H_Tabel_3d2 = nullptr;
  TIntegerField* H_Tabel_3d3 = nullptr;
  TIntegerField* H_Tabel_3d4 = nullptr;
  TIntegerField* H_Tabel_3d5 = nullptr;
  TIntegerField* H_Tabel_3d6 = nullptr;
  TIntegerField* H_Tabel_3d7 = nullptr;
  TIntegerField* H_Tabel_3d8 = nullptr;
  TIntegerField* H_Tabel_3d9 = nullptr;
  TIntegerField* H_Tabel_3d10 = nullptr;
  TIntegerField* H_Tabel_3d11 = nullptr;
  TIntegerField* H_Tabel_3d12 = nullptr;
  TIntegerField* H_Tabel_3d13 = nullptr;
  TIntegerField* H_Tabel_3d14 = nullptr;
  TIntegerField* H_Tabel_3d15 = nullptr;
  TIntegerField* H_Tabel_3d16 = nullptr;
  TIntegerField* H_Tabel_3d17 = nullptr;
  TIntegerField* H_Tabel_3d18 = nullptr;
  TIntegerField* H_Tabel_3d19 = nullptr;
  TIntegerField* H_Tabel_3d20 = nullptr;
  TIntegerField* H_Tabel_3d21 = nullptr;
  TIntegerField* H_Tabel_3d22 = nullptr;
  TIntegerField* H_Tabel_3d23 = nullptr;
  TIntegerField* H_Tabel_3d24 = nullptr;
  TIntegerField* H_Tabel_3d25 = nullptr;
  TIntegerField* H_Tabel_3d26 = nullptr;
  TIntegerField* H_Tabel_3d27 = nullptr;
  TIntegerField* H_Tabel_3d28 = nullptr;
  TIntegerField* H_Tabel_3d29 = nullptr;
  TIntegerField* H_Tabel_3d30 = nullptr;
  TIntegerField* H_Tabel_3d31 = nullptr;
  TIntegerField* H_Tabel_3summ = nullptr;
  TIntegerField* departmentid = nullptr;
  TWideStringField* departments_caption = nullptr;
  TWideMemoField* departments_description = nullptr;
  TIntegerField* departmentid_parent = nullptr;
  TIntegerField* departmenttype = nullptr;
  TWideStringField* departments_type = nullptr;
  TWideStringField* departments_parent = nullptr;
  TIntegerField* inventory_itemsid = nullptr;
  TWideStringField* inventory_itemsmarka = nullptr;
  TIntegerField* inventory_itemsid_nom = nullptr;
  TFMTBCDField* inventory_itemsmassa = nullptr;
  TIntegerField* inventory_itemsid_type = nullptr;
  TFMTBCDField* inventory_itemswidth = nullptr;
  TFMTBCDField* inventory_itemsthick = nullptr;
  TStringField* inventory_itemsral = nullptr;
  TIntegerField* inventory_itemsid_msm = nullptr;
  TFMTBCDField* inventory_itemsral_cons = nullptr;
  TWideMemoField* inventory_itemss_ral = nullptr;
  TWideStringField* inventory_itemss_type = nullptr;
  TWideStringField* inventory_itemss_nom = nullptr;
  TWideStringField* inventory_itemss_identification = nullptr;
  TLargeintField* inventory_itemstp_cnt = nullptr;
  TIntegerField* VersionStampd = nullptr;
  TIntegerField* VersionStampt = nullptr;
  TWideStringField* VersionStampdelim = nullptr;
  TIntegerField* staffposid = nullptr;
  TWideStringField* staffposs_caption = nullptr;
  TWideMemoField* staffposs_description = nullptr;
  TIntegerField* staffposid_department = nullptr;
  TDateField* staffposd_begin = nullptr;
  TDateField* staffposd_end = nullptr;
  TWideStringField* staffposs_dep = nullptr;
  TIntegerField* nomenclatureid = nullptr;
  TWideStringField* nomenclatures_caption = nullptr;
  TIntegerField* nomenclatureid_department = nullptr;
  TWideStringField* nomenclatures_department = nullptr;
  TIntegerField* roleid = nullptr;
  TWideStringField* roles_name = nullptr;
  TWideStringField* roles_caption = nullptr;
  TDateField* roled_begin = nullptr;
  TDateField* roled_end = nullptr;
  TStringField* roleb_active = nullptr;
  TFMTBCDField* proc_techfull_price = nullptr;
  TIntegerField* proc_techid = nullptr;
  TWideStringField* proc_techs_caption = nullptr;
  TWideStringField* proc_techs_ii = nullptr;
  TIntegerField* proc_techid_inventory_items = nullptr;
  TIntegerField* proc_techid_gds = nullptr;
  TWideStringField* proc_techs_gds = nullptr;
  TIntegerField* jur_personid = nullptr;
  TWideStringField* jur_persons_caption = nullptr;
  TWideStringField* jur_persons_full_caption = nullptr;
  TWideStringField* jur_persons_ogrn = nullptr;
  TWideStringField* jur_persons_inn = nullptr;
  TIntegerField* stockid = nullptr;
  TIntegerField* stockid_stock = nullptr;
  TIntegerField* stockid_ii = nullptr;
  TFMTBCDField* stockcount = nullptr;
  TFMTBCDField* stockprice = nullptr;
  TWideStringField* stockii_caption = nullptr;
  TWideStringField* stockd_caption = nullptr;
  TIntegerField* stock_inid = nullptr;
  TDateField* stock_indate_in = nullptr;
  TDateTimeField* stock_ind_datetime = nullptr;
  TWideStringField* stock_inid_accomp_doc = nullptr;
  TIntegerField* stock_inid_jur_pers = nullptr;
  TIntegerField* stock_inid_department = nullptr;
  TWideStringField* stock_injp_caption = nullptr;
  TWideStringField* stock_indep_caption = nullptr;
  TLargeintField* stock_incnt_accept = nullptr;
  TIntegerField* spec_inid = nullptr;
  TIntegerField* spec_inid_stock_in = nullptr;
  TIntegerField* spec_inid_gds = nullptr;
  TIntegerField* spec_inid_msm = nullptr;
  TFMTBCDField* spec_incnt_gds = nullptr;
  TFMTBCDField* spec_inprice = nullptr;
  TFMTBCDField* spec_innds = nullptr;
  TDateTimeField* spec_ind_datetime = nullptr;
  TStringField* spec_inaccept = nullptr;
  TWideStringField* spec_inmarka = nullptr;
  TWideStringField* spec_inmsm_caption = nullptr;
  TIntegerField* msmid = nullptr;
  TWideStringField* msms_code = nullptr;
  TWideStringField* msms_caption = nullptr;
  TWideStringField* msms_identification = nullptr;
  TIntegerField* msmn_round = nullptr;
  TIntegerField* app_docid = nullptr;
  TDateTimeField* app_docd_date = nullptr;
  TWideStringField* app_docs_jp_caption = nullptr;
  TWideStringField* app_docs_person_caption = nullptr;
  TDateField* app_docd_mnf = nullptr;
  TDateField* app_docd_out = nullptr;
  TIntegerField* app_docid_jp = nullptr;
  TIntegerField* app_docid_person = nullptr;
  TIntegerField* app_specid = nullptr;
  TFMTBCDField* app_speccnt_done = nullptr;
  TFMTBCDField* app_speccnt = nullptr;
  TIntegerField* app_specdone = nullptr;
  TIntegerField* app_specid_ii = nullptr;
  TWideStringField* app_specii_s_caption = nullptr;
  TWideStringField* app_specmsm_s_caption = nullptr;
  TIntegerField* app_specid_app_doc = nullptr;
  TFMTBCDField* app_specral_need = nullptr;
  TWideStringField* app_specral_s_caption = nullptr;
  TFMTBCDField* app_specgds_need = nullptr;
  TFMTBCDField* app_specstk_gds = nullptr;
  TFMTBCDField* app_specstk_ral = nullptr;
  TWideMemoField* app_specyesno = nullptr;
  TStringField* app_specaccept = nullptr;
  TFMTBCDField* app_specmassa_gds = nullptr;
  TIntegerField* app_specid_ral = nullptr;
  TIntegerField* stock_outid = nullptr;
  TDateField* stock_outdate_in = nullptr;
  TDateTimeField* stock_outd_datetime = nullptr;
  TWideStringField* stock_outid_accomp_doc = nullptr;
  TIntegerField* stock_outid_jur_pers = nullptr;
  TIntegerField* stock_outid_department = nullptr;
  TWideStringField* stock_outjp_caption = nullptr;
  TWideStringField* stock_outdep_caption = nullptr;
  TLargeintField* stock_outcnt_accept = nullptr;
  TWideStringField* spec_outmarka = nullptr;
  TIntegerField* spec_outid_stock_out = nullptr;
  TFMTBCDField* spec_outcnt_gds = nullptr;
  TDateTimeField* spec_outd_datetime = nullptr;
  TStringField* spec_outaccept = nullptr;
  TIntegerField* spec_outid = nullptr;
  TIntegerField* spec_outid_app_doc = nullptr;
  TWideStringField* spec_outmsm_caption = nullptr;
  TWideMemoField* spec_outyesno = nullptr;
  TIntegerField* spec_outid_app_spec = nullptr;
  TFMTBCDField* spec_outral_cons = nullptr;

 private:
  void ShowFieldTexts();
  // Which of the layout's components the read under way makes; none: all of them.
  std::function<bool(const String& Name)> FLayoutPart;
};

extern TDataModule6* DataModule6;
