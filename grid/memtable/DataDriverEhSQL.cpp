// The SQL data driver: commands with macros, executors, generated statements and server dialects, and
// the connection provider over the framework's ADO connection.
#include "framework/ado/ADODB.h"
#include "framework/db/DBConsts.h"
#include "framework/rtl/ScopeGuard.h"
#include "grid/memtable/DataDriverEh.h"
#include "grid/memtable/MemTableEh.h"

// Turns the read requests and record changes of an in-memory table into SQL, runs that SQL and
// brings server-made values back into the record. A driver owns its commands; a command expands
// macros into a final text only when that text is asked for, and the ADO command parses its
// parameters from the result. Reading goes from the select command to the connection provider, or
// to the default resolver when there is none. Applying a record is offered to the provider, then
// the resolver, whose default work passes through a server dialect into DoUpdateRecord. The
// dialect registry and default resolver are shared by all drivers.
IMPLEMENT_CLASS(TCustomSQLCommandEh, TPersistent)
IMPLEMENT_CLASS(TSpecMacrosEh, TPersistent)
IMPLEMENT_CLASS(TMacroVarsEh, TPersistent)
IMPLEMENT_CLASS(TDynaSQLParamsEh, TPersistent)
IMPLEMENT_CLASS(TSQLDataDriverResolver, TPersistent)
IMPLEMENT_CLASS(TCustomSQLDataDriverEh, TDataDriverEh)
IMPLEMENT_CLASS(TServerSpecOperationsEh, TObject)
IMPLEMENT_CLASS(TOracleSpecOperationsEh, TServerSpecOperationsEh)
IMPLEMENT_CLASS(TMSSQLSpecOperationsEh, TServerSpecOperationsEh)
IMPLEMENT_CLASS(TInterbaseSpecOperationsEh, TServerSpecOperationsEh)
IMPLEMENT_CLASS(TInfromixSpecOperationsEh, TServerSpecOperationsEh)
IMPLEMENT_CLASS(TDB2SpecOperationsEh, TServerSpecOperationsEh)
IMPLEMENT_CLASS(TSybaseSpecOperationsEh, TServerSpecOperationsEh)
IMPLEMENT_CLASS(TMSAccessSpecOperationsEh, TServerSpecOperationsEh)
IMPLEMENT_CLASS(TADOSQLCommandEh, TCustomSQLCommandEh)
IMPLEMENT_CLASS(TADOConnectionProviderEh, TComponent)
IMPLEMENT_CLASS(TADODataDriverEh, TCustomSQLDataDriverEh)

// ---- registry and the default resolver
// -------------------------------------------------------------------------------
namespace {
// Names and Factories are parallel: the index of a name is the index of its factory. Entries must
// therefore be added to both together, as AddServerSpec does.
struct TRegistry {
  std::unique_ptr<TStringList> Names = std::make_unique<TStringList>();
  std::vector<TServerSpecOperationsFactoryEh> Factories;
};
void AddServerSpec(TRegistry& R, const String& Name, const TServerSpecOperationsFactoryEh& Factory) {
  // The duplicate test comes before either list is touched, so a refused registration leaves the
  // two lists the same length.
  if (R.Names->IndexOf(Name) >= 0) throw Exception("Server type w ith name: \"" + Name + "\" is already registered");
  R.Names->Add(Name);
  R.Factories.push_back(Factory);
}

template <class C>
TServerSpecOperationsFactoryEh FactoryOf() {
  // The caller of the factory receives a new object and owns it.
  return [] { return new C; };
}

// Made on first use with the built-in dialects: a registration at static initialisation would run before the
// string constants of other units exist.
TRegistry& Registry() {
  static TRegistry R = [] {
    TRegistry N;
    // The entries go into the local N through AddServerSpec, not through
    // RegisterServerSpecOperations: that one calls Registry(), which would re-enter the
    // initialisation of the static R while it is still running.
    AddServerSpec(N, QStringLiteral("AnsiServer"), FactoryOf<TServerSpecOperationsEh>());
    AddServerSpec(N, QStringLiteral("Oracle"), FactoryOf<TOracleSpecOperationsEh>());
    AddServerSpec(N, QStringLiteral("MSSQL"), FactoryOf<TMSSQLSpecOperationsEh>());
    AddServerSpec(N, QStringLiteral("Interbase"), FactoryOf<TInterbaseSpecOperationsEh>());
    AddServerSpec(N, QStringLiteral("Infromix"), FactoryOf<TInfromixSpecOperationsEh>());
    AddServerSpec(N, QStringLiteral("DB2"), FactoryOf<TDB2SpecOperationsEh>());
    AddServerSpec(N, QStringLiteral("Sybase"), FactoryOf<TSybaseSpecOperationsEh>());
    AddServerSpec(N, QStringLiteral("MSAccess"), FactoryOf<TMSAccessSpecOperationsEh>());
    return N;
  }();
  return R;
}

TServerSpecOperationsEh& SharedGenericOperations() {
  // One shared instance serves the drivers that have no dialect of their own;
  // GenerateDynamicSQLCommand falls back to it, so a generated statement can be had without any
  // setup.
  static TServerSpecOperationsEh Shared;
  return Shared;
}

std::unique_ptr<TSQLDataDriverResolver>& DefaultResolverHolder() {
  static std::unique_ptr<TSQLDataDriverResolver> R = std::make_unique<TSQLDataDriverResolver>();
  return R;
}

// Classes and Procs are parallel lists, matched by index like the dialect registry.
struct TDesignDataBaseRegistry {
  std::vector<TClass> Classes;
  std::vector<TDesignDataBaseProcEh> Procs;
};

TDesignDataBaseRegistry& DesignDataBaseRegistry() {
  static TDesignDataBaseRegistry R;
  return R;
}

}  // namespace

void RegisterDesignDataBaseProcEh(TClass DataDriverClass, const TDesignDataBaseProcEh& Proc) {
  TDesignDataBaseRegistry& R = DesignDataBaseRegistry();
  // Registering a class a second time replaces its procedure in place, so a class has at most one
  // entry.
  for (size_t I = 0; I < R.Classes.size(); ++I)
    if (R.Classes[I] == DataDriverClass) {
      R.Procs[I] = Proc;
      return;
    }
  R.Classes.push_back(DataDriverClass);
  R.Procs.push_back(Proc);
}

void UnregisterDesignDataBaseProcEh(TClass DataDriverClass) {
  TDesignDataBaseRegistry& R = DesignDataBaseRegistry();
  for (size_t I = 0; I < R.Classes.size(); ++I)
    if (R.Classes[I] == DataDriverClass) {
      // Both lists lose the same index, otherwise the later classes would be paired with their
      // neighbours' procedures. A class that was not registered is ignored.
      R.Classes.erase(R.Classes.begin() + std::ptrdiff_t(I));
      R.Procs.erase(R.Procs.begin() + std::ptrdiff_t(I));
      return;
    }
}

void RegisterServerSpecOperations(const String& Name, const TServerSpecOperationsFactoryEh& Factory) {
  AddServerSpec(Registry(), Name, Factory);
}

TServerSpecOperationsEh* CreateServerSpecOperations(const String& Name) {
  TRegistry& R = Registry();
  const Integer I = R.Names->IndexOf(Name);
  // An unknown name gives null instead of an exception. A known name gives a fresh object on every
  // call, owned by the caller.
  return I < 0 ? nullptr : R.Factories[size_t(I)]();
}

// This is the registry's own list, not a copy. Read it only: adding, removing or sorting here
// would break the index pairing with the factories.
TStrings* ServerSpecOperationsRegistry() { return Registry().Names.get(); }

TSQLDataDriverResolver* DefaultSQLDriverResolver() { return DefaultResolverHolder().get(); }

// Ownership moves both ways: the holder takes Resolver, and the former resolver is handed to the
// caller, who must free it or set it again later. Resolver should not be null, because the code
// here uses the default resolver without testing it.
TSQLDataDriverResolver* SetDefaultSQLDriverResolver(TSQLDataDriverResolver* Resolver) {
  return std::exchange(DefaultResolverHolder(), std::unique_ptr<TSQLDataDriverResolver>(Resolver)).release();
}

// ---- commands ------------------------------------------------------------------------------------------------------
TCustomSQLCommandEh::TCustomSQLCommandEh(TCustomSQLDataDriverEh* ADataDriver)
    : FCommandText(std::make_unique<TStringList>()),
      FDataDriver(ADataDriver),
      FFinalCommandText(std::make_unique<TStringList>()) {
  // An edit of the text list, including one made directly through CommandText(), arrives in
  // CommandTextChanged, so the final text cannot go stale unnoticed.
  FCommandText->OnChange = [this](TObject*) { CommandTextChanged(); };
}

// The handler captures this, so it is cut off before the members are destroyed and the list can no
// longer call into a half-destroyed command.
TCustomSQLCommandEh::~TCustomSQLCommandEh() { FCommandText->OnChange = nullptr; }

void TCustomSQLCommandEh::Assign(TPersistent* Source) {
  if (auto* S = dynamic_cast<TCustomSQLCommandEh*>(Source)) {
    // Assigning the lines fires the change handler, so the final text is marked obsolete by this
    // step and needs no extra call.
    FCommandText->Assign(S->FCommandText.get());
    FCommandType = S->FCommandType;
    return;
  }
  TPersistent::Assign(Source);
}

TSQLCommandTypeEh TCustomSQLCommandEh::GetDefaultCommandType() {
  // The driver decides by the role the command plays in it. A command without a driver counts as a
  // select.
  return FDataDriver ? FDataDriver->GetDefaultCommandType(this) : cthSelectQuery;
}

void TCustomSQLCommandEh::SetCommandText(TStrings* Value) { FCommandText->Assign(Value); }

void TCustomSQLCommandEh::CommandTextChanged() {
  // The text is only marked here and is expanded at the next FinalCommandText call, so a series of
  // edits costs one expansion.
  FFinalCommandTextObsolete = true;
  if (FDataDriver) FDataDriver->CommandTextChanged(this);
}

TStrings* TCustomSQLCommandEh::FinalCommandText() {
  if (FFinalCommandTextObsolete) FormFinalCommandText();
  return FFinalCommandText.get();
}

// Expands the macros in a fixed order: filter, sort order, then the named macros in the order they
// were added. Each step works on the result of the one before, so a named macro that occurs inside
// the filter value is expanded too, while a filter macro inside a named macro's value is not.
void TCustomSQLCommandEh::FormFinalCommandText() {
  String Text = FCommandText->Text();
  if (TMacroVarsEh* M = FDataDriver ? FDataDriver->MacroVars() : nullptr) {
    // The special macros are replaced only when their usage flag is set; without it their names
    // stay in the text as written.
    if (M->SpecMacrosUsages().Contains(smuUseFilterMacroEh))
      Text = M->SubstituteMacro(Text, M->SpecMacros()->FilterMacroName(), M->SpecMacros()->FilterMacroValue());
    if (M->SpecMacrosUsages().Contains(smuUseSortOrderMacroEh))
      Text = M->SubstituteMacro(Text, M->SpecMacros()->SortOrderMacroName(), M->SpecMacros()->SortOrderMacroValue());
    for (const auto& [Name, Value] : M->FMacros) Text = M->SubstituteMacro(Text, Name, Value);
  }
  FFinalCommandText->SetText(Text);
  // The flag is cleared after the text is stored. TADOSQLCommandEh relies on this when it rebuilds
  // its parameters straight after this method.
  FFinalCommandTextObsolete = false;
}

// Returns the affected row count, or -1 when there is none to report or nobody ran the command.
// Cursor and FreeOnEof are reset first, so the caller never sees values left from an earlier call.
Integer TCustomSQLCommandEh::Execute(TDataSet*& Cursor, bool& FreeOnEof) {
  Cursor = nullptr;
  FreeOnEof = false;
  bool Processed = false;
  Integer Result = -1;
  if (IConnectionProviderEh* P = FDataDriver ? FDataDriver->GetConnectionProvider() : nullptr) {
    Result = P->ExecuteCommand(FDataDriver, this, Processed, FreeOnEof, Cursor);
    // A provider's answer is final, whatever it left in the flag: with a provider present the
    // resolver is not asked.
    Processed = true;
  } else {
    Result = DefaultSQLDriverResolver()->ExecuteCommand(FDataDriver, this, Cursor, FreeOnEof, Processed);
  }
  return Processed ? Result : -1;
}

// ---- macros ------------------------------------------------------------------------------------------------------
void TSpecMacrosEh::Assign(TPersistent* Source) {
  if (auto* S = dynamic_cast<TSpecMacrosEh*>(Source)) {
    // Only the macro names are copied. The filter and sort values belong to the current view of
    // the receiving driver and stay as they are.
    FFilterMacroName = S->FFilterMacroName;
    FSortOrderMacroName = S->FSortOrderMacroName;
    return;
  }
  TPersistent::Assign(Source);
}

void TSpecMacrosEh::SetFilterMacroValue(const String& V) {
  FFilterMacroValue = V;
  // A new value makes the expanded texts obsolete. The names in the command texts are unchanged,
  // so the commands' own change handlers would not notice.
  FMacroVars->Changed();
}

void TSpecMacrosEh::SetSortOrderMacroValue(const String& V) {
  FSortOrderMacroValue = V;
  FMacroVars->Changed();
}

TMacroVarsEh::TMacroVarsEh(TCustomSQLDataDriverEh* ADataDriver)
    : FDataDriver(ADataDriver), FSpecMacros(std::make_unique<TSpecMacrosEh>(this)) {}
TMacroVarsEh::~TMacroVarsEh() = default;

void TMacroVarsEh::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TMacroVarsEh*>(Source);
  if (!S) return;
  FSpecMacros->Assign(S->FSpecMacros.get());
  FSpecMacrosUsages = S->FSpecMacrosUsages;
  FMacros = S->FMacros;
  // One notification at the end covers the names, the usage flags and the macro list together.
  Changed();
}

void TMacroVarsEh::SetSpecMacrosUsages(TSpecMacrosUsagesEh Value) {
  FSpecMacrosUsages = Value;
  Changed();
}

void TMacroVarsEh::SetMacro(const String& Name, const String& Value) {
  // An existing macro keeps its place in the list and only its value changes, which keeps the
  // order of expansion stable. Names are compared exactly, including case.
  for (auto& M : FMacros)
    if (M.first == Name) {
      M.second = Value;
      Changed();
      return;
    }
  FMacros.emplace_back(Name, Value);
  Changed();
}

String TMacroVarsEh::Macro(const String& Name) const {
  for (const auto& M : FMacros)
    if (M.first == Name) return M.second;
  // An unknown macro and a macro with an empty value both give an empty string, so the result does
  // not tell them apart.
  return String();
}

void TMacroVarsEh::ClearMacros() {
  FMacros.clear();
  Changed();
}

void TMacroVarsEh::Changed() {
  if (FDataDriver) FDataDriver->MacroVarsChanged();
}

// Scans the source once from left to right and copies the pieces between the hits. With text "a %F
// b", name "%F" and value "x", the hit is at 2, the result becomes "a x", the scan goes on from 4
// and the tail " b" gives "a x b".
String TMacroVarsEh::SubstituteMacro(const String& Text, const String& MacroName, const String& MacroValue) const {
  // An empty name would be found at every position without moving From forward, and the loop would
  // not end.
  if (MacroName.isEmpty()) return Text;
  String Result;
  Integer From = 0;
  for (;;) {
    const Integer At = Integer(Text.indexOf(MacroName, From, Qt::CaseSensitive));
    if (At < 0) break;
    Result += Text.mid(From, At - From);
    Result += MacroValue;
    // The search goes on behind the name in the source text, not in the result, so a value that
    // contains its own macro name is not expanded again.
    From = At + Integer(MacroName.size());
  }
  Result += Text.mid(From);
  return Result;
}

void TDynaSQLParamsEh::Assign(TPersistent* Source) {
  if (auto* S = dynamic_cast<TDynaSQLParamsEh*>(Source)) {
    FUpdateTable = S->FUpdateTable;
    FUpdateFields = S->FUpdateFields;
    FKeyFields = S->FKeyFields;
    FSkipUnchangedFields = S->FSkipUnchangedFields;
    FOptions = S->FOptions;
    FUpdateFieldListSource = S->FUpdateFieldListSource;
    return;
  }
  TPersistent::Assign(Source);
}

namespace {
// Splits a comma list and drops blanks: "ID, , NAME " gives "ID" and "NAME". A list of nothing but
// spaces and commas gives an empty result, which callers test for.
QStringList SplitNames(const String& S) {
  QStringList R;
  for (const String& P : S.split(u',', Qt::SkipEmptyParts))
    if (!P.trimmed().isEmpty()) R << P.trimmed();
  return R;
}
}  // namespace

// Fills List with the fields a generated statement writes. They come either from the UpdateFields
// property as written, or from the server table, less the key fields and limited to the fields the
// record has.
void TDynaSQLParamsEh::GetUpdateFields(TStrings* List, TMemoryRecordEh* MemRec) {
  List->Clear();
  if (FUpdateFieldListSource == tflsListPropertyEh) {
    for (const String& N : SplitNames(FUpdateFields)) List->Add(N);
    return;
  }
  IConnectionProviderEh* P = FDataDriver ? FDataDriver->GetConnectionProvider() : nullptr;
  ITableFieldsSchemaEh* Schema = P ? P->GetTableFieldsSchema() : nullptr;
  // Without a provider that knows table schemas the list stays empty.
  if (!Schema) return;
  TStringList Names;
  Schema->GetTableFieldNames(FUpdateTable, &Names);
  // Key fields are left out of the table's names because they identify the row. The inner loop
  // runs backwards so that a deletion does not shift names still to be tested.
  for (const String& K : SplitNames(FKeyFields))
    for (Integer I = Names.Count() - 1; I >= 0; --I)
      if (AnsiCompareText(Names.Strings(I), K) == 0) Names.Delete(I);
  TMTDataStructEh* S = MemRec->DataStruct();
  // The order follows the record's structure, while the spelling is the one the server reports.
  // Names match without regard to case, so a record field "id" takes the column name "ID".
  for (Integer I = 0; I < S->Count(); ++I)
    for (Integer J = 0; J < Names.Count(); ++J)
      if (AnsiCompareText(Names.Strings(J), S->DataFields(I)->FieldName()) == 0) List->Add(Names.Strings(J));
}

// ---- resolver -----------------------------------------------------------------------------------------------------
Integer TSQLDataDriverResolver::ExecuteCommand(TCustomSQLDataDriverEh* Driver, TCustomSQLCommandEh* Command,
                                               TDataSet*& Cursor, bool& FreeOnEof, bool& Processed) {
  // Without a handler the command stays unprocessed, and -1 means no row count is known.
  Processed = false;
  if (OnExecuteCommand) return OnExecuteCommand(Driver, Command, Cursor, FreeOnEof, Processed);
  return -1;
}

TServerSpecOperationsEh* TSQLDataDriverResolver::GetServerSpecOperations(bool& Processed) {
  Processed = false;
  TServerSpecOperationsEh* Ops = nullptr;
  // An assigned handler is the sole source: its answer is returned even when it is null, and
  // FServerSpecOperations is not consulted.
  if (OnGetServerSpecOperations) {
    OnGetServerSpecOperations(Processed, Ops);
    return Ops;
  }
  if (FServerSpecOperations) Processed = true;
  return FServerSpecOperations;
}

void TSQLDataDriverResolver::GetBackUpdatedValues(TCustomSQLDataDriverEh* Driver, TMemoryRecordEh* MemRec,
                                                  TCustomSQLCommandEh* Command, TDataSet* ResDataSet, bool& Processed) {
  Processed = false;
  if (OnGetBackUpdatedValues)
    OnGetBackUpdatedValues(Driver, MemRec, Command, ResDataSet, Processed);
  else
    DefaultGetUpdatedServerValues(Driver, MemRec, Command, ResDataSet, Processed);
}

void TSQLDataDriverResolver::DefaultGetUpdatedServerValues(TCustomSQLDataDriverEh* Driver, TMemoryRecordEh* MemRec,
                                                           TCustomSQLCommandEh* Command, TDataSet* ResDataSet,
                                                           bool& Processed) {
  bool P = false;
  TServerSpecOperationsEh* Ops = GetServerSpecOperations(P);
  // The resolver's dialect comes before the driver's. Processed then tells whether a dialect was
  // found, not whether it changed a value in the record.
  if (!Ops) Ops = Driver->ServerSpecOperations();
  Processed = Ops != nullptr;
  if (Ops) Ops->GetBackUpdatedValues(Driver, MemRec, Command, ResDataSet);
}

Integer TSQLDataDriverResolver::UpdateRecord(TCustomSQLDataDriverEh* Driver, TMemTableDataEh* MemTableData,
                                             TMemoryRecordEh* MemRec, bool& Processed) {
  Processed = false;
  if (OnUpdateRecord) {
    OnUpdateRecord(Driver, MemTableData, MemRec, Processed);
    // The handler may look at the record and decline. Only when it sets Processed is the default
    // work skipped, and its result is then reported as 0.
    if (Processed) return 0;
  }
  Processed = true;
  // The default implementation always counts as processed, so the driver does not apply the same
  // record a second time.
  return DefaultUpdateRecord(Driver, MemTableData, MemRec);
}

Integer TSQLDataDriverResolver::DefaultUpdateRecord(TCustomSQLDataDriverEh* Driver, TMemTableDataEh* MemTableData,
                                                    TMemoryRecordEh* MemRec) {
  bool P = false;
  TServerSpecOperationsEh* Ops = GetServerSpecOperations(P);
  if (!Ops) Ops = Driver->ServerSpecOperations();
  // A dialect gets the record first so that it can fetch a key before an insert. The dialects here
  // then call DoUpdateRecord themselves; without a dialect it is called directly.
  if (Ops) return Ops->UpdateRecord(Driver, MemTableData, MemRec);
  return Driver->DoUpdateRecord(MemTableData, MemRec);
}

// ---- the SQL driver -------------------------------------------------------------------------------------------------
TCustomSQLDataDriverEh::TCustomSQLDataDriverEh(TComponent* AOwner)
    : TDataDriverEh(AOwner),
      FDynaSQLParams(std::make_unique<TDynaSQLParamsEh>(this)),
      FMacroVars(std::make_unique<TMacroVarsEh>(this)),
      FSpecParams(std::make_unique<TStringList>()) {
  // Changes go to the server through SQL commands, not through a provider dataset, unless this is
  // switched on later.
  FResolveToDataSet = false;
  // During this constructor the virtual CreateCommand resolves to this class's version. A derived
  // driver with its own command class has to call CreateCommands again in its own constructor, as
  // TADODataDriverEh does.
  CreateCommands();
}

TCustomSQLDataDriverEh::~TCustomSQLDataDriverEh() {
  Destroying();
  // Reading is ended while the commands and parameters still exist; they are destroyed after this
  // body.
  SetProviderEOF(true);
}

void TCustomSQLDataDriverEh::CreateCommands() {
  FDeleteCommand.reset(CreateCommand());
  FGetrecCommand.reset(CreateCommand());
  FInsertCommand.reset(CreateCommand());
  FSelectCommand.reset(CreateCommand());
  FUpdateCommand.reset(CreateCommand());
  FServiceCommand.reset(CreateCommand());
  // The types are set only after the pointers are stored, because GetDefaultCommandType recognises
  // a command by comparing it with FSelectCommand and FGetrecCommand.
  for (TCustomSQLCommandEh* C : {FDeleteCommand.get(), FGetrecCommand.get(), FInsertCommand.get(), FSelectCommand.get(),
                                 FUpdateCommand.get(), FServiceCommand.get()})
    C->SetCommandType(GetDefaultCommandType(C));
}

TCustomSQLCommandEh* TCustomSQLDataDriverEh::CreateCommand() { return new TCustomSQLCommandEh(this); }

TSQLCommandTypeEh TCustomSQLDataDriverEh::GetDefaultCommandType(TCustomSQLCommandEh* C) {
  return C == FSelectCommand.get() || C == FGetrecCommand.get() ? cthSelectQuery : cthUpdateQuery;
}

void TCustomSQLDataDriverEh::MacroVarsChanged() {
  // The service command is not in the list: its text is written anew before each use here, and
  // that already marks it obsolete. The null test covers a change that arrives before the commands
  // are made.
  for (auto* C :
       {FDeleteCommand.get(), FGetrecCommand.get(), FInsertCommand.get(), FSelectCommand.get(), FUpdateCommand.get()})
    if (C) C->FinalCommandTextObsolete();
}

void TCustomSQLDataDriverEh::CommandTextChanged(TCustomSQLCommandEh* Command) {
  // Only the select text decides which fields the table has, so edits of the other commands do not
  // disturb the consumer. A macro change does not come through here and leaves the structure
  // alone.
  if (Command == FSelectCommand.get() && FSelectCommand)
    if (auto* T = dynamic_cast<TCustomMemTableEh*>(FDataDriverConsumer)) T->DriverStructChanged();
}

void TCustomSQLDataDriverEh::Notification(TComponent* AComponent, TOperation Operation) {
  TDataDriverEh::Notification(AComponent, Operation);
  // The design database is not owned, so the pointer is dropped when that component goes away.
  if (Operation == opRemove && AComponent == FDesignDataBase) FDesignDataBase = nullptr;
}

void TCustomSQLDataDriverEh::SetDesignDataBase(TComponent* Value) {
  // Setting the same component again does nothing, which keeps the free notification registered
  // once.
  if (FDesignDataBase == Value) return;
  if (FDesignDataBase) FDesignDataBase->RemoveFreeNotification(this);
  FDesignDataBase = Value;
  if (Value) Value->FreeNotification(this);
}

TCustomSQLDataDriverEh* TCustomSQLDataDriverEh::CreateDesignCopy() {
  // Creating through the class type gives the copy the driver's real class, with that class's
  // command type. The copy has no owner, so the caller must free it.
  auto* Copy = static_cast<TCustomSQLDataDriverEh*>(ClassType()->CreateInstance(nullptr));
  Copy->AssignFromDesignDriver(this);
  return Copy;
}

void TCustomSQLDataDriverEh::AssignFromDesignDriver(TCustomSQLDataDriverEh* DesignDriver) {
  // Copies what defines the statements. The service command is left out because it is scratch
  // space, and the design database and event handlers are not transferred here either.
  FSelectCommand->Assign(DesignDriver->FSelectCommand.get());
  FUpdateCommand->Assign(DesignDriver->FUpdateCommand.get());
  FInsertCommand->Assign(DesignDriver->FInsertCommand.get());
  FDeleteCommand->Assign(DesignDriver->FDeleteCommand.get());
  FGetrecCommand->Assign(DesignDriver->FGetrecCommand.get());
  FSpecParams->Assign(DesignDriver->FSpecParams.get());
  FDynaSQLParams->Assign(DesignDriver->FDynaSQLParams.get());
  FMacroVars->Assign(DesignDriver->FMacroVars.get());
}

TComponent* TCustomSQLDataDriverEh::ForceGetNewDesignDataBase() {
  const TDesignDataBaseRegistry& R = DesignDataBaseRegistry();
  // The nearest ancestor wins: walk up from the driver's own class.
  for (TClass C = ClassType(); C; C = C->ClassParent())
    for (size_t I = 0; I < R.Classes.size(); ++I)
      if (R.Classes[I] == C) {
        // The procedure is expected to set the driver's design database itself, as its own result
        // is not used; the field is returned afterwards and may still be null. The search stops at
        // the first registered class even then.
        if (R.Procs[I]) R.Procs[I](this);
        return FDesignDataBase;
      }
  return nullptr;
}

TComponent* TCustomSQLDataDriverEh::GetDesignDataBase() {
  // A design database known to the connection provider goes before the one set on the driver.
  if (IConnectionProviderEh* P = GetConnectionProvider())
    if (TComponent* D = P->GetDesignDataBase()) return D;
  return FDesignDataBase;
}

bool TCustomSQLDataDriverEh::ConnectionIsPostponed() {
  IConnectionProviderEh* P = GetConnectionProvider();
  return P && P->ConnectionIsPostponed();
}

void TCustomSQLDataDriverEh::AddPostponedActivationDataSet(TDataSet* ADataSet) {
  if (IConnectionProviderEh* P = GetConnectionProvider()) P->AddPostponedActivationDataSet(ADataSet);
}

Integer TCustomSQLDataDriverEh::ExecuteCommand(TCustomSQLCommandEh* Command, TDataSet*& Cursor, bool& FreeOnEof) {
  // An assigned handler replaces the default entirely. It can still call DefaultExecuteCommand
  // itself, as that method does not come back here.
  if (OnExecuteCommand) return OnExecuteCommand(this, Command, Cursor, FreeOnEof);
  return DefaultExecuteCommand(Command, Cursor, FreeOnEof);
}

// Tries the provider, then at design time the design database, then the default resolver. The last
// Execute call is for a command class that can run itself; the plain command asks the resolver
// once more and ends with -1.
Integer TCustomSQLDataDriverEh::DefaultExecuteCommand(TCustomSQLCommandEh* Command, TDataSet*& Cursor,
                                                      bool& FreeOnEof) {
  Cursor = nullptr;
  FreeOnEof = false;
  if (GetConnectionProvider()) return Command->Execute(Cursor, FreeOnEof);
  if (ComponentState().Contains(csDesigning) && ForceGetNewDesignDataBase())
    if (auto* D = dynamic_cast<IDesignDataBaseEh*>(GetDesignDataBase())) {
      // The design database reports no row count, so -1 is returned.
      D->ExecuteCommand(Command, Cursor, FreeOnEof);
      return -1;
    }
  bool Processed = false;
  const Integer R = DefaultSQLDriverResolver()->ExecuteCommand(this, Command, Cursor, FreeOnEof, Processed);
  if (Processed) return R;
  return Command->Execute(Cursor, FreeOnEof);
}

void TCustomSQLDataDriverEh::ApplyFilterText(const String& FilterText) {
  TSpecMacrosEh* M = FMacroVars->SpecMacros();
  if (FilterText.isEmpty())
    M->SetFilterMacroValue(String());
  else if (FMacroVars->SpecMacrosUsages().Contains(smuFilterAsWhereClauseEh))
    M->SetFilterMacroValue("WHERE " + FilterText);
  else if (FMacroVars->SpecMacrosUsages().Contains(smuFilterWithANDPrecedingEh))
    M->SetFilterMacroValue("AND (" + FilterText + ")");
}

void TCustomSQLDataDriverEh::ApplyOrderByText(const String& OrderByText) {
  TSpecMacrosEh* M = FMacroVars->SpecMacros();
  // "NAME" becomes "ORDER BY NAME", or ", NAME" when the query already ends in an order list. An
  // empty order clears the value, as a lone "ORDER BY" would not be valid SQL.
  if (OrderByText.isEmpty())
    M->SetSortOrderMacroValue(String());
  else if (FMacroVars->SpecMacrosUsages().Contains(smuSortOrderAsOrderByClauseEh))
    M->SetSortOrderMacroValue("ORDER BY " + OrderByText);
  else if (FMacroVars->SpecMacrosUsages().Contains(smuSortOrderWithCommaPrecedingEh))
    M->SetSortOrderMacroValue(", " + OrderByText);
}

void TCustomSQLDataDriverEh::DefaultProduceDataReader(TDataSet*& DataSet, bool& FreeOnEof) {
  // A provider dataset, when set, is the source of the rows and the select command is not used.
  if (FProviderDataSet) {
    TDataDriverEh::DefaultProduceDataReader(DataSet, FreeOnEof);
    return;
  }
  ExecuteCommand(FSelectCommand.get(), DataSet, FreeOnEof);
}

// Learns the fields by running the select command once on a cursor of its own. The cursor lives
// only for this call and its rows are not kept.
void TCustomSQLDataDriverEh::DefaultBuildDataStruct(TMTDataStructEh* DataStruct) {
  if (FReaderDataSet || FProviderDataSet) {
    TDataDriverEh::DefaultBuildDataStruct(DataStruct);
    return;
  }
  TDataSet* DS = nullptr;
  bool FreeOnEof = false;
  ExecuteCommand(FSelectCommand.get(), DS, FreeOnEof);
  if (!DS) throw Exception("SelectCommand.Execute does not get DataSet");
  // The guard frees the cursor also when opening or building raises. FreeOnEof tells who owns it:
  // when false, the cursor belongs to the code that supplied it.
  auto Free = ScopeGuard([&] {
    if (FreeOnEof) delete DS;
  });
  DS->Open();
  BuildStructFromFields(DataStruct, DS->Fields());
  DS->Close();
  // The auto-increment mark is set last, because the field has to exist in the structure before it
  // can be found.
  StructBuiltFromFields(DataStruct);
}

void TCustomSQLDataDriverEh::StructBuiltFromFields(TMTDataStructEh* DataStruct) {
  // The name comes from the SpecParams list, for example AUTO_INCREMENT_FIELD=ID. A missing entry,
  // an unknown name or a field that is not numeric leaves the structure unmarked.
  const String Name = FSpecParams->Values(QStringLiteral("AUTO_INCREMENT_FIELD"));
  if (Name.isEmpty()) return;
  if (TMTDataFieldEh* F = DataStruct->FindField(Name); F && dynamic_cast<TMTNumericDataFieldEh*>(F))
    F->SetAutoIncrement(true);
}

void TCustomSQLDataDriverEh::DefaultRefreshRecord(TMemoryRecordEh* MemRecord) {
  if (FResolveToDataSet) {
    TDataDriverEh::DefaultRefreshRecord(MemRecord);
    return;
  }
  // The oldest values are used because the server still has the row under them: if the key was
  // edited from 5 to 7 and not applied, the row must be fetched with 5.
  FGetrecCommand->RefreshParams(MemRecord, dvvOldestValue);
  TDataSet* DS = nullptr;
  bool FreeOnEof = false;
  ExecuteCommand(FGetrecCommand.get(), DS, FreeOnEof);
  auto Free = ScopeGuard([&] {
    if (FreeOnEof) delete DS;
  });
  // No cursor, a closed one and an empty one all count as a record that is gone from the server.
  // The test comes before EditForRefresh, so the record is untouched when it raises.
  if (!DS || !DS->Active() || DS->IsEmpty()) throw Exception("There are no fresh record on server");
  TMemTableDataEh* M = MemRecord->RecordsList()->MemTableData();
  // The field mapping is emptied before and after, so that nothing kept for another cursor is
  // applied to this one and nothing of this cursor remains.
  FDataToRecFields.clear();
  MemRecord->EditForRefresh();
  // Post runs also when a field assignment raises, so the record does not stay in its edit state.
  // Being declared after the cursor's guard, it runs before the cursor is freed.
  auto Post = ScopeGuard([MemRecord] { MemRecord->Post(); });
  for (Integer I = 0; I < M->DataStruct()->Count(); ++I) AssignFieldValue(M, MemRecord, I, dvvOldestValue, DS);
  FDataToRecFields.clear();
}

void TCustomSQLDataDriverEh::SetReaderParamsFromCursor(TDataSet* DataSet) {
  if (FProviderDataSet) {
    TDataDriverEh::SetReaderParamsFromCursor(DataSet);
    return;
  }
  TParams* Ps = FSelectCommand->GetParams();
  if (!Ps || Ps->Count() == 0) return;
  DataSet->FieldDefs()->Update();
  for (Integer I = 0; I < Ps->Count(); ++I) {
    // The parameters are matched to the cursor's fields by name. FieldByName raises for a
    // parameter without a field, unlike the comparison in RefreshReaderParamsFromCursor, which
    // skips it.
    Ps->Items(I)->SetValue(DataSet->FieldByName(Ps->Items(I)->Name())->Value());
    Ps->Items(I)->SetBound(false);
  }
  // The list is handed back for command classes whose GetParams does not return their live list.
  // For TADOSQLCommandEh it is the same object, and SetParams then does nothing.
  FSelectCommand->SetParams(Ps);
}

// Despite its name it changes no parameter: it answers whether a select parameter differs from the
// cursor's field of the same name, which means the rows were read for other values.
bool TCustomSQLDataDriverEh::RefreshReaderParamsFromCursor(TDataSet* DataSet) {
  if (FProviderDataSet) return TDataDriverEh::RefreshReaderParamsFromCursor(DataSet);
  TParams* Ps = FSelectCommand->GetParams();
  if (!Ps) return false;
  for (Integer I = 0; I < Ps->Count(); ++I) {
    TField* F = DataSet->FindField(Ps->Items(I)->Name());
    if (F && !VarEqualsEh(Ps->Items(I)->Value(), F->Value())) return true;
  }
  return false;
}

// Offers the record to the provider, then to the default resolver, then to the driver's own
// dialect or DoUpdateRecord. Each step runs only while the record is still unprocessed, so it is
// applied once.
Integer TCustomSQLDataDriverEh::DefaultUpdateRecord(TMemTableDataEh* MemTableData, TMemoryRecordEh* MemRec) {
  bool Processed = false;
  Integer Result = 0;
  if (IConnectionProviderEh* P = GetConnectionProvider())
    Result = P->UpdateRecord(this, MemTableData, Processed, MemRec);
  if (!Processed) Result = DefaultSQLDriverResolver()->UpdateRecord(this, MemTableData, MemRec, Processed);
  if (!Processed)
    Result = FServerSpecOperations ? FServerSpecOperations->UpdateRecord(this, MemTableData, MemRec)
                                   : DoUpdateRecord(MemTableData, MemRec);
  return Result;
}

TCustomSQLCommandEh* TCustomSQLDataDriverEh::CommandForStatus(TUpdateStatus Status) const {
  switch (Status) {
    case usModified:
      return FUpdateCommand.get();
    case usInserted:
      return FInsertCommand.get();
    case usDeleted:
      return FDeleteCommand.get();
    default:
      // An unmodified record has no command, which DoUpdateRecord treats like an empty one.
      return nullptr;
  }
}

// Applies one record: picks the fixed or the generated command by status, fills the parameters,
// runs it, checks the row count and reads server values back. The order matters, since the
// read-back needs both the finished statement and its still open result.
Integer TCustomSQLDataDriverEh::DoUpdateRecord(TMemTableDataEh* MemTableData, TMemoryRecordEh* MemRec) {
  if (FResolveToDataSet) return TDataDriverEh::DefaultUpdateRecord(MemTableData, MemRec);
  const TUpdateStatus Status = MemRec->UpdateStatus();
  const TDynaSQLOptionsEh O = FDynaSQLParams->Options();
  TCustomSQLCommandEh* Cmd = nullptr;
  bool Dynamic = false;
  if ((Status == usModified && O.Contains(dsoDynamicSQLUpdateEh)) ||
      (Status == usInserted && O.Contains(dsoDynamicSQLInsertEh)) ||
      (Status == usDeleted && O.Contains(dsoDynamicSQLDeleteEh))) {
    Dynamic = true;
    // The generated text goes into the shared service command. A dialect that needs a query before
    // the insert must have finished it by now, as QueryValue uses the same command.
    GenerateDynamicSQLCommand(MemRec, FServiceCommand.get());
    if (!FServiceCommand->CommandText()->Text().trimmed().isEmpty()) Cmd = FServiceCommand.get();
  } else {
    Cmd = CommandForStatus(Status);
    if (Cmd && Cmd->CommandText()->Text().trimmed().isEmpty()) Cmd = nullptr;
  }
  if (!Cmd) {
    // An update with nothing changed has nothing to do; anything else without a command cannot be applied.
    if (Dynamic && Status == usModified) return 0;
    DatabaseError(QStringLiteral("There is no SQL command to apply the record"));
  }
  // Plain parameters take the current values, while those with the OLD_ prefix take the oldest
  // ones, so one statement can set a new key and still find the row by the former one.
  Cmd->RefreshParams(MemRec, dvvValueEh);
  TDataSet* Res = nullptr;
  bool FreeOnEof = false;
  const Integer Result = ExecuteCommand(Cmd, Res, FreeOnEof);
  // The guard keeps the result alive through the read-back and frees it also when the checks below
  // raise.
  auto Free = ScopeGuard([&] {
    if (FreeOnEof) delete Res;
  });
  // An update or delete that reached no row leaves the server as it was: the record was not found.
  if ((Status == usModified || Status == usDeleted) && Result == 0) DatabaseError(SRecordNotFound);
  GetBackUpdatedValues(MemRec, Cmd, Res);
  return Result;
}

void TCustomSQLDataDriverEh::GetBackUpdatedValues(TMemoryRecordEh* MemRec, TCustomSQLCommandEh* Command,
                                                  TDataSet* ResDataSet) {
  if (OnGetBackUpdatedValues)
    OnGetBackUpdatedValues(this, MemRec, Command, ResDataSet);
  else
    DefaultGetUpdatedServerValues(MemRec, Command, ResDataSet);
}

void TCustomSQLDataDriverEh::DefaultGetUpdatedServerValues(TMemoryRecordEh* MemRec, TCustomSQLCommandEh* Command,
                                                           TDataSet* ResDataSet) {
  bool Processed = false;
  if (IConnectionProviderEh* P = GetConnectionProvider())
    P->GetBackUpdatedValues(this, MemRec, Processed, ResDataSet, Command);
  // The provider may leave the values unread, for instance when it has neither a result row nor an
  // auto-increment field; only then is the resolver asked.
  if (!Processed) DefaultSQLDriverResolver()->GetBackUpdatedValues(this, MemRec, Command, ResDataSet, Processed);
  if (!Processed && FServerSpecOperations)
    FServerSpecOperations->GetBackUpdatedValues(this, MemRec, Command, ResDataSet);
}

void TCustomSQLDataDriverEh::GenerateDynamicSQLCommand(TMemoryRecordEh* MemRecord, TCustomSQLCommandEh* Command) {
  // Here the driver's own dialect goes before the resolver's, the reverse of the order used for
  // applying a record and reading values back.
  TServerSpecOperationsEh* Ops = FServerSpecOperations;
  bool P = false;
  if (!Ops) Ops = DefaultSQLDriverResolver()->GetServerSpecOperations(P);
  if (!Ops) Ops = &SharedGenericOperations();
  Ops->GenerateDynaSQLCommand(MemRecord, Command);
}

bool TCustomSQLDataDriverEh::FieldInDynaSQLCommand(TUpdateStatus UpdateStatus, const String& FieldName) {
  // On an insert the server fills the auto-increment field, so it is left out of both lists.
  // Updates and deletes keep it. The comparison is exact, so SpecParams has to spell the name as
  // the field list does.
  return !(UpdateStatus == usInserted && FSpecParams->Values(QStringLiteral("AUTO_INCREMENT_FIELD")) == FieldName);
}

// ---- server operations --------------------------------------------------------------------------------------------
void TServerSpecOperationsEh::AddWhereByKeyFields(const String& KeyFields, TStrings* CommandText) {
  const QStringList K = SplitNames(KeyFields);
  if (K.isEmpty()) return;
  CommandText->Add(QStringLiteral("where"));
  // For keys "ID,LINE" the lines are " ID = :OLD_ID and" and " LINE = :OLD_LINE". RefreshParams
  // recognises the prefix and supplies the oldest values.
  for (Integer I = 0; I < K.size(); ++I)
    CommandText->Add(" " + K[I] + " = :OLD_" + K[I] + (I < K.size() - 1 ? QStringLiteral(" and") : String()));
}

void TServerSpecOperationsEh::GetChangedFields(TMemoryRecordEh* MemRec, TStrings* FieldList, TStrings* Changed) {
  Changed->Clear();
  TMTDataStructEh* S = MemRec->DataStruct();
  for (Integer I = 0; I < FieldList->Count(); ++I) {
    const String N = FieldList->Strings(I);
    const Integer F = S->FieldIndex(N);
    // A misspelt name in the field list raises here, with the whole list in the message, before a
    // statement is built from it.
    if (F < 0) throw Exception("Invalid field name \"" + N + "\" in field list \"" + FieldList->CommaText() + "\"");
    // A record marked modified from outside keeps no old values: every field counts as changed.
    if (MemRec->OldData().empty() ||
        !VarEqualsEh(MemRec->GetDataValue(F, dvvValueEh), MemRec->GetDataValue(F, dvvOldValueEh)))
      Changed->Add(N);
  }
}

Integer TServerSpecOperationsEh::UpdateRecord(TCustomSQLDataDriverEh* D, TMemTableDataEh* M, TMemoryRecordEh* R) {
  return D->DoUpdateRecord(M, R);
}

// Writes an insert, update or delete for the record's status into Command. The values appear only
// as named parameters, which the caller fills with RefreshParams before running it. For table T,
// field A and key ID an update reads: update T, set, A = :A, where, ID = :OLD_ID.
void TServerSpecOperationsEh::GenerateDynaSQLCommand(TMemoryRecordEh* MemRec, TCustomSQLCommandEh* Command) {
  TCustomSQLDataDriverEh* D = Command->DataDriver();
  TDynaSQLParamsEh* P = D->DynaSQLParams();
  Command->SetCommandType(cthUpdateQuery);
  TStringList F;
  P->GetUpdateFields(&F, MemRec);
  // Only an update can drop unchanged fields; an insert has to name all its columns.
  if (P->SkipUnchangedFields() && MemRec->UpdateStatus() == usModified) {
    TStringList Changed;
    GetChangedFields(MemRec, &F, &Changed);
    F.Assign(&Changed);
  }
  TStrings* T = Command->CommandText();
  T->BeginUpdate();
  // The guard closes the update block also on the early return for an update without fields, so
  // the list does not stay locked.
  auto End = ScopeGuard([T] { T->EndUpdate(); });
  T->Clear();
  const QStringList Keys = SplitNames(P->KeyFields());
  switch (MemRec->UpdateStatus()) {
    case usInserted: {
      QStringList Cols;
      std::vector<bool> LastOfList;
      QStringList FromKeys, FromF;
      // Key fields missing from the update list are put first, because the new row needs its key.
      // Keys already in the list are not repeated, as a column may appear only once in an insert.
      for (const String& K : Keys)
        if (F.IndexOf(K) < 0 && D->FieldInDynaSQLCommand(usInserted, K)) FromKeys << K;
      for (Integer I = 0; I < F.Count(); ++I)
        if (D->FieldInDynaSQLCommand(usInserted, F.Strings(I))) FromF << F.Strings(I);
      for (Integer I = 0; I < FromKeys.size(); ++I) {
        Cols << FromKeys[I];
        LastOfList.push_back(I == FromKeys.size() - 1);
      }
      for (Integer I = 0; I < FromF.size(); ++I) {
        Cols << FromF[I];
        LastOfList.push_back(I == FromF.size() - 1);
      }
      // Called twice over the same Cols, once without a prefix and once with a colon, so columns
      // and parameters stay in the same order.
      auto AddList = [&](const String& Prefix) {
        String Line = QStringLiteral("  (");
        for (Integer I = 0; I < Cols.size(); ++I) {
          if (I > 0) Line += QStringLiteral(", ");
          Line += Prefix + Cols[I];
          // A line longer than 70 characters is ended and the next starts with three spaces and
          // the comma. No break is made after the last column or after the last name of either
          // part, so the closing parenthesis does not land on a line of its own.
          if (Line.size() > 70 && I < Cols.size() - 1 && !LastOfList[size_t(I)]) {
            T->Add(Line);
            Line = QStringLiteral("   ");
          }
        }
        T->Add(Line + ")");
      };
      T->Add("insert into " + P->UpdateTable());
      AddList(String());
      T->Add(QStringLiteral("values"));
      AddList(QStringLiteral(":"));
      break;
    }
    case usModified:
      // The text was cleared above, so returning here leaves the command empty. DoUpdateRecord
      // reads that as nothing to do and returns 0 without going to the server.
      if (F.Count() == 0) return;
      T->Add("update " + P->UpdateTable());
      T->Add(QStringLiteral("set"));
      for (Integer I = 0; I < F.Count(); ++I)
        T->Add(" " + F.Strings(I) + " = :" + F.Strings(I) + (I < F.Count() - 1 ? QStringLiteral(",") : String()));
      AddWhereByKeyFields(P->KeyFields(), T);
      break;
    case usDeleted:
      T->Add("delete from " + P->UpdateTable());
      AddWhereByKeyFields(P->KeyFields(), T);
      break;
    default:
      break;
  }
}

// Runs a query on the service command and returns the first field of its first row, or null when
// there is no cursor, row or field. It overwrites the service command's text, so a generated
// statement held there is lost.
Variant TServerSpecOperationsEh::QueryValue(TCustomSQLDataDriverEh* Driver, const String& Query) {
  TCustomSQLCommandEh* C = Driver->ServiceCommand();
  C->CommandText()->SetText(Query);
  C->SetCommandType(cthSelectQuery);
  if (TParams* Ps = C->GetParams()) {
    // The parameters of an earlier generated statement are dropped, so that they are not sent
    // along with this query.
    Ps->Clear();
    C->SetParams(Ps);
  }
  TDataSet* DS = nullptr;
  bool FreeOnEof = false;
  Driver->ExecuteCommand(C, DS, FreeOnEof);
  auto Free = ScopeGuard([&] {
    if (FreeOnEof) delete DS;
  });
  if (!DS) return Null();
  // A provider may return the cursor already open, as the ADO one does, or still closed.
  if (!DS->Active()) DS->Open();
  if (DS->IsEmpty() || DS->FieldCount() == 0) return Null();
  return DS->Fields()->Fields(0)->Value();
}

void TServerSpecOperationsEh::SetRecordValue(TMemoryRecordEh* MemRec, const String& FieldName, const Variant& Value) {
  // A name the record does not have is ignored, so a dialect can offer a value without checking
  // the structure first.
  if (MemRec->DataStruct()->FindField(FieldName)) MemRec->SetDataValues(FieldName, dvvValueEh, Value);
}

// The names are the same strings that Registry() uses as keys, so the type name of a dialect
// object can be passed back to CreateServerSpecOperations.
#define SERVER_NAME(Cls, Name) \
  String Cls::GetServerTypeName() const { return QStringLiteral(Name); }
SERVER_NAME(TOracleSpecOperationsEh, "Oracle")
SERVER_NAME(TMSSQLSpecOperationsEh, "MSSQL")
SERVER_NAME(TInterbaseSpecOperationsEh, "Interbase")
SERVER_NAME(TInfromixSpecOperationsEh, "Infromix")
SERVER_NAME(TDB2SpecOperationsEh, "DB2")
SERVER_NAME(TSybaseSpecOperationsEh, "Sybase")
SERVER_NAME(TMSAccessSpecOperationsEh, "MSAccess")
#undef SERVER_NAME

namespace {
String SpecParam(TCustomSQLDataDriverEh* D, const char* Name) {
  return D->SpecParams()->Values(QString::fromLatin1(Name));
}

// Values read back for the named field, when the record has it.
void ReadBackIdentity(TServerSpecOperationsEh*, TCustomSQLDataDriverEh* D, TMemoryRecordEh* R, const String& Field,
                      const Variant& V) {
  // A null or empty answer leaves the record's value as it was, so a query without a result does
  // not wipe out a key that is already there.
  if (!Field.isEmpty() && R->DataStruct()->FindField(Field) && !V.IsNull() && !V.IsEmpty())
    R->SetDataValues(Field, dvvValueEh, V);
  (void)D;
}
}  // namespace

// The Oracle dialect reads the sequence's next value before the insert, so the record carries its key.
Integer TOracleSpecOperationsEh::UpdateRecord(TCustomSQLDataDriverEh* D, TMemTableDataEh* M, TMemoryRecordEh* R) {
  // With SEQUENCE=SEQ1 the query is "SELECT SEQ1.nextval FROM dual". It has to run before
  // DoUpdateRecord, which copies the record's values into the insert parameters.
  if (R->UpdateStatus() == usInserted && !SpecParam(D, "SEQUENCE").isEmpty())
    ReadBackIdentity(this, D, R, SpecParam(D, "SEQUENCE_FIELD"),
                     QueryValue(D, "SELECT " + SpecParam(D, "SEQUENCE") + ".nextval FROM dual"));
  return D->DoUpdateRecord(M, R);
}
// Nothing is read back, since UpdateRecord stored the sequence value in the record before the
// insert.
void TOracleSpecOperationsEh::GetBackUpdatedValues(TCustomSQLDataDriverEh*, TMemoryRecordEh*, TCustomSQLCommandEh*,
                                                   TDataSet*) {}

Integer TInterbaseSpecOperationsEh::UpdateRecord(TCustomSQLDataDriverEh* D, TMemTableDataEh* M, TMemoryRecordEh* R) {
  // The increment of 1 takes the next generator value for the new row, again before the insert's
  // parameters are filled.
  if (R->UpdateStatus() == usInserted && !SpecParam(D, "GENERATOR").isEmpty())
    ReadBackIdentity(this, D, R, SpecParam(D, "GENERATOR_FIELD"),
                     QueryValue(D, "SELECT GEN_ID(" + SpecParam(D, "GENERATOR") + ", 1) FROM RDB$DATABASE"));
  return D->DoUpdateRecord(M, R);
}
void TInterbaseSpecOperationsEh::GetBackUpdatedValues(TCustomSQLDataDriverEh* D, TMemoryRecordEh* R,
                                                      TCustomSQLCommandEh*, TDataSet*) {
  const String Field = SpecParam(D, "GENERATOR_FIELD");
  // These tests stand before the query, because the argument of ReadBackIdentity is evaluated
  // first and would go to the server even for an update or for a field the record lacks.
  if (R->UpdateStatus() != usInserted || SpecParam(D, "GENERATOR").isEmpty() || !R->DataStruct()->FindField(Field))
    return;
  ReadBackIdentity(this, D, R, Field,
                   QueryValue(D, "SELECT GEN_ID(" + SpecParam(D, "GENERATOR") + ", 0) FROM RDB$DATABASE"));
}

// The MSSQL dialect asks for the identity of its own scope (a trigger's insert does not answer it).
Integer TMSSQLSpecOperationsEh::UpdateRecord(TCustomSQLDataDriverEh* D, TMemTableDataEh* M, TMemoryRecordEh* R) {
  return D->DoUpdateRecord(M, R);
}
void TMSSQLSpecOperationsEh::GetBackUpdatedValues(TCustomSQLDataDriverEh* D, TMemoryRecordEh* R, TCustomSQLCommandEh*,
                                                  TDataSet*) {
  const String Field = SpecParam(D, "AUTO_INCREMENT_FIELD");
  // The record must still have its inserted status at this point; for updates and deletes no query
  // is sent.
  if (R->UpdateStatus() != usInserted || Field.isEmpty()) return;
  ReadBackIdentity(this, D, R, Field, QueryValue(D, QStringLiteral("SELECT SCOPE_IDENTITY()")));
}

Integer TMSAccessSpecOperationsEh::UpdateRecord(TCustomSQLDataDriverEh* D, TMemTableDataEh* M, TMemoryRecordEh* R) {
  return D->DoUpdateRecord(M, R);
}
void TMSAccessSpecOperationsEh::GetBackUpdatedValues(TCustomSQLDataDriverEh* D, TMemoryRecordEh* R,
                                                     TCustomSQLCommandEh*, TDataSet*) {
  // Uses the same AUTO_INCREMENT_FIELD entry that keeps the field out of a generated insert, so
  // one setting covers both leaving the value to the server and fetching it.
  const String Field = SpecParam(D, "AUTO_INCREMENT_FIELD");
  if (R->UpdateStatus() != usInserted || Field.isEmpty()) return;
  ReadBackIdentity(this, D, R, Field, QueryValue(D, QStringLiteral("SELECT @@IDENTITY")));
}

Integer TInfromixSpecOperationsEh::UpdateRecord(TCustomSQLDataDriverEh* D, TMemTableDataEh* M, TMemoryRecordEh* R) {
  return D->DoUpdateRecord(M, R);
}
void TInfromixSpecOperationsEh::GetBackUpdatedValues(TCustomSQLDataDriverEh* D, TMemoryRecordEh* R,
                                                     TCustomSQLCommandEh*, TDataSet*) {
  const String Field = SpecParam(D, "AUTO_INCREMENT_FIELD");
  if (R->UpdateStatus() != usInserted || Field.isEmpty()) return;
  // DBINFO returns the serial value of the last insert in the session. It has to be selected from
  // some table, and the condition on tabid keeps the answer to a single row.
  ReadBackIdentity(this, D, R, Field,
                   QueryValue(D, QStringLiteral("select DBINFO(\"sqlca.sqlerrd1\") from systables where tabid=1")));
}

Integer TDB2SpecOperationsEh::UpdateRecord(TCustomSQLDataDriverEh* D, TMemTableDataEh* M, TMemoryRecordEh* R) {
  return D->DoUpdateRecord(M, R);
}
// This dialect reads nothing back, so only a provider or an event handler can bring a generated
// key into the record.
void TDB2SpecOperationsEh::GetBackUpdatedValues(TCustomSQLDataDriverEh*, TMemoryRecordEh*, TCustomSQLCommandEh*,
                                                TDataSet*) {}
Integer TSybaseSpecOperationsEh::UpdateRecord(TCustomSQLDataDriverEh* D, TMemTableDataEh* M, TMemoryRecordEh* R) {
  return D->DoUpdateRecord(M, R);
}
void TSybaseSpecOperationsEh::GetBackUpdatedValues(TCustomSQLDataDriverEh*, TMemoryRecordEh*, TCustomSQLCommandEh*,
                                                   TDataSet*) {}

// ---- ADO ------------------------------------------------------------------------------------------------------------
TADOSQLCommandEh::TADOSQLCommandEh(TCustomSQLDataDriverEh* ADataDriver)
    : TCustomSQLCommandEh(ADataDriver), FParams(std::make_unique<TParams>(nullptr)) {}
TADOSQLCommandEh::~TADOSQLCommandEh() = default;

TParams* TADOSQLCommandEh::GetParams() {
  // The parameters come from the final text, so a pending change is expanded and parsed first.
  // Otherwise the caller would fill the parameters of the previous statement.
  if (FFinalCommandTextObsolete) FormFinalCommandText();
  return FParams.get();
}

void TADOSQLCommandEh::FormFinalCommandText() {
  TCustomSQLCommandEh::FormFinalCommandText();
  // Parsing follows the macro expansion, so a parameter that comes in through a macro value, such
  // as a filter, is found as well.
  RebuildParams();
}

void TADOSQLCommandEh::RebuildParams() {
  // Keep the values of the names that stay.
  TParams Old(nullptr);
  // The snapshot is taken before the list is cleared. When a text with :ID and :NAME changes to
  // one with :ID and :CITY, the value of ID survives, NAME disappears and CITY starts without a
  // value.
  Old.Assign(FParams.get());
  FParams->Clear();
  FParams->ParseSQL(FFinalCommandText->Text(), true);
  for (Integer I = 0; I < FParams->Count(); ++I)
    if (TParam* P = Old.FindParam(FParams->Items(I)->Name())) FParams->Items(I)->SetValue(P->Value());
}

void TADOSQLCommandEh::SetParams(TParams* AParams) {
  // GetParams returns the live list, so callers may pass it straight back; assigning it to itself
  // is skipped.
  if (AParams != FParams.get()) FParams->Assign(AParams);
}

// Fills the parameters from the record by name. For "OLD_ID" the four-letter prefix is cut off and
// field ID is read in its oldest version; "ID" is read in the version the caller asked for.
void TADOSQLCommandEh::RefreshParams(TMemoryRecordEh* MemRecord, TDataValueVersionEh Version) {
  TParams* Ps = GetParams();
  TMTDataStructEh* S = MemRecord->DataStruct();
  for (Integer I = 0; I < Ps->Count(); ++I) {
    TParam* P = Ps->Items(I);
    String Name = P->Name();
    TDataValueVersionEh V = Version;
    if (Name.startsWith(QStringLiteral("OLD_"), Qt::CaseInsensitive)) {
      Name = Name.mid(4);
      V = dvvOldestValue;
    }
    const Integer F = S->FieldIndex(Name);
    // A parameter without a matching field keeps its value, so one set by hand is not overwritten.
    if (F >= 0) P->SetValue(MemRecord->GetDataValue(F, V));
  }
}

HResult TADOConnectionProviderEh::QueryInterface(const TGUID& IID, void** Obj) {
  // The provider answers for its two interfaces first and leaves other requests to the component
  // base.
  return GetInterfaceOf<IConnectionProviderEh, ITableFieldsSchemaEh>(this, IID, Obj)
             ? S_OK
             : TComponent::QueryInterface(IID, Obj);
}

void TADOConnectionProviderEh::SetConnection(TADOConnection* Value) {
  // The connection is not owned. The notification request moves along with the pointer, and
  // Notification clears the pointer when the connection is freed.
  if (FConnection) FConnection->RemoveFreeNotification(this);
  FConnection = Value;
  if (Value) Value->FreeNotification(this);
}

void TADOConnectionProviderEh::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FConnection) FConnection = nullptr;
}

// This provider does not postpone: the dataset is opened at once.
void TADOConnectionProviderEh::AddPostponedActivationDataSet(TDataSet* DataSet) { DataSet->Open(); }

Integer TADOConnectionProviderEh::ExecuteCommand(TCustomSQLDataDriverEh*, TCustomSQLCommandEh* Command, bool& Processed,
                                                 bool& FreeOnEof, TDataSet*& Cursor) {
  Processed = true;
  Cursor = nullptr;
  FreeOnEof = false;
  if (!FConnection) DatabaseError(QStringLiteral("Connection is not assigned"), this);
  // Expanding the text also rebuilds the parameters of an ADO command, so text and parameters
  // belong together from here on.
  const String Text = Command->FinalCommandText()->Text();
  TParams* Ps = Command->GetParams();
  // Values travel as bound parameters, never inside the text.
  auto Bind = [Ps](TParameters* Target) {
    // Names are matched without regard to case, and the inner loop does not stop at a hit, so a
    // name that occurs more than once among the target's parameters gets its value in each place.
    for (Integer I = 0; Ps && I < Ps->Count(); ++I)
      for (Integer J = 0; J < Target->Count(); ++J) {
        auto* T = static_cast<TParameter*>(Target->Items(J));
        if (T->Name().compare(Ps->Items(I)->Name(), Qt::CaseInsensitive) == 0) T->SetValue(Ps->Items(I)->Value());
      }
  };
  try {
    if (Command->CommandType() == cthSelectQuery) {
      auto Q = std::make_unique<TADOQuery>(nullptr);
      Q->SetConnection(FConnection);
      Q->SQL()->SetText(Text);
      Bind(Q->Parameters());
      Q->Open();
      // The query is released to the caller only after Open has succeeded; when opening raises,
      // the unique pointer frees it. FreeOnEof tells the caller to delete the cursor.
      Cursor = Q.release();
      FreeOnEof = true;
      return -1;
    }
    // A statement with a returning clause answers with rows, so it is opened as a query and not
    // executed. Its row count serves as the affected count, which keeps the zero test in
    // DoUpdateRecord working, and the open cursor feeds GetBackUpdatedValues.
    if (Text.contains(QStringLiteral("returning"), Qt::CaseInsensitive)) {
      auto Q = std::make_unique<TADOQuery>(nullptr);
      Q->SetConnection(FConnection);
      Q->SQL()->SetText(Text);
      Bind(Q->Parameters());
      Q->Open();
      const Integer Rows = Q->RecordCount();
      Cursor = Q.release();
      FreeOnEof = true;
      return Rows;
    }
    TADOCommand C(nullptr);
    C.SetConnection(FConnection);
    C.SetCommandText(Text);
    Bind(C.Parameters());
    // Starts as -1, not 0, because DoUpdateRecord takes 0 for a record that was not found.
    Integer Affected = -1;
    C.Execute(Affected);
    return Affected;
  } catch (EOleException& E) {
    // A refusal of the server is a database error of the record being applied.
    throw EDatabaseError(E.Message());
  }
}

// Prefers the row the statement itself returned, copying each column the record knows. Failing
// that, it asks for the generated key of an insert. In other cases Processed is left as it came,
// and the driver goes on to the resolver.
void TADOConnectionProviderEh::GetBackUpdatedValues(TCustomSQLDataDriverEh* Driver, TMemoryRecordEh* MemRec,
                                                    bool& Processed, TDataSet* ResDataSet, TCustomSQLCommandEh*) {
  TMTDataStructEh* S = MemRec->DataStruct();
  if (ResDataSet && ResDataSet->Active() && !ResDataSet->IsEmpty()) {
    for (TField* F : ResDataSet->Fields()->List())
      if (TMTDataFieldEh* D = S->FindField(F->FieldName()))
        MemRec->SetDataValue(D->Index(), dvvValueEh, MTConvertValueForField(D, F->Value()));
    Processed = true;
    return;
  }
  const String Auto = Driver->SpecParams()->Values(QStringLiteral("AUTO_INCREMENT_FIELD"));
  TMTDataFieldEh* D = Auto.isEmpty() ? nullptr : S->FindField(Auto);
  // An update, a delete, or a record without the named auto-increment field has no new key to
  // fetch.
  if (MemRec->UpdateStatus() != usInserted || !D || !FConnection) return;
  TADOQuery Q(nullptr);
  Q.SetConnection(FConnection);
  // lastval() is the PostgreSQL function for the value most recently drawn from a sequence in the
  // current session, so the query has to use the same connection as the insert.
  Q.SQL()->SetText(QStringLiteral("select lastval()"));
  try {
    Q.Open();
  } catch (EOleException& E) {
    throw EDatabaseError(E.Message());
  }
  MemRec->SetDataValue(D->Index(), dvvValueEh, MTConvertValueForField(D, Q.Fields()->Fields(0)->Value()));
  Processed = true;
}

void TADOConnectionProviderEh::GetTableFieldNames(const String& TableName, TStrings* FieldNames) {
  FieldNames->Clear();
  if (!FConnection) return;
  TADOQuery Q(nullptr);
  Q.SetConnection(FConnection);
  // The condition is never true, so the server describes the columns without sending a row.
  Q.SQL()->SetText("select * from " + QuotedSqlIdent(TableName) + " where 1 = 0");
  Q.Open();
  for (TField* F : Q.Fields()->List()) FieldNames->Add(F->FieldName());
}

TADODataDriverEh::TADODataDriverEh(TComponent* AOwner) : TCustomSQLDataDriverEh(AOwner) {
  // The base made plain commands; this driver's commands bind parameters.
  CreateCommands();
}

TADODataDriverEh::~TADODataDriverEh() {
  // Reading is ended before the own provider is deleted, as an open reader may still depend on its
  // connection. The base destructor repeats both calls, but by then this part of the object is
  // gone.
  Destroying();
  SetProviderEOF(true);
  delete FOwnProvider;
}

TCustomSQLCommandEh* TADODataDriverEh::CreateCommand() { return new TADOSQLCommandEh(this); }

void TADODataDriverEh::SetConnectionProvider(TADOConnectionProviderEh* Value) {
  // The own provider needs no free notification because this driver deletes it itself; only a
  // provider from outside can disappear unannounced.
  if (FProvider && FProvider != FOwnProvider) FProvider->RemoveFreeNotification(this);
  FProvider = Value;
  if (Value && Value != FOwnProvider) Value->FreeNotification(this);
}

void TADODataDriverEh::SetConnection(TADOConnection* Value) {
  // The own provider is made at the first call and reused later. Setting a connection also
  // switches the driver to it, so a provider assigned earlier from outside is no longer used.
  if (!FOwnProvider) FOwnProvider = new TADOConnectionProviderEh(nullptr);
  FOwnProvider->SetConnection(Value);
  SetConnectionProvider(FOwnProvider);
}

void TADODataDriverEh::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomSQLDataDriverEh::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FProvider) FProvider = nullptr;
}
