// ADO components: parameters, recordsets, the connection, the command and the literal helpers.
#include "framework/ado/ADODB.h"

#include <QRegularExpression>
#include <algorithm>
#include <atomic>

#include "framework/ado/ADODBInternal.h"
#include "framework/rtl/Filer.h"

// ---- errors ----------------------------------------------------------------------------------------------
namespace ado_detail {

namespace {
// Failures of the connection class (SQLSTATE 08..., or the server shutting down, 57P0x) seen so far; a
// connection that sees the count change makes sure its session still answers before the next statement.
std::atomic<Integer> GConnectionFailures{0};
}  // namespace

// Turns an ODBC error into the EOleException that callers of the components catch, and never
// returns. States such as 08006 or 57P01 also raise the shared failure count, which makes the
// other connections check their sessions in CheckConnected; a syntax error, 42601, does not. The
// native code comes from the first diagnostic record, or is 0 without one.
[[noreturn]] void RaiseOle(const EOdbcError& E) {
  const String State = E.SqlState();
  if (State.startsWith(QStringLiteral("08")) || State.startsWith(QStringLiteral("57P0"))) ++GConnectionFailures;
  String Source = QStringLiteral("PostgreSQL ODBC driver");
  throw EOleException(E.Message(), Source, E.SqlState(), E.Records().isEmpty() ? 0 : E.Records().first().NativeError);
}

// The timeout in seconds for the next statement. A negative Own means "not set" and falls back to
// the connection's CommandTimeout, or to 30 without a connection. A deadline on the connection can
// only shorten the result: with a timeout of 30 and 4200 ms left the statement gets 5 seconds.
Integer EffectiveTimeout(Integer Own, TADOConnection* Connection) {
  const Integer Timeout = Own >= 0 ? Own : Connection ? Connection->CommandTimeout() : 30;
  if (!Connection || Connection->StatementDeadline().isForever()) return Timeout;
  const qint64 Left = Connection->StatementDeadline().remainingTime();
  // With no time left the statement is not sent at all. The caller gets 57014, the state
  // PostgreSQL itself reports for a cancelled query, so both cases can be handled alike.
  if (Left <= 0)
    throw EOleException(QStringLiteral("canceling statement: the time of its action has run out"),
                        QStringLiteral("PostgreSQL ODBC driver"), QStringLiteral("57014"), 0);
  // Rounded up, so 1 ms left gives 1 second. Rounding down would give 0, which stands for "no
  // limit", as the test on the next line shows: a Timeout of 0 simply takes the time left.
  const Integer Seconds = Integer((Left + 999) / 1000);
  return Timeout > 0 ? std::min(Timeout, Seconds) : Seconds;
}

// PreparedText is the caller's record of what Statement holds prepared, and it must live as long
// as the statement does. While the text stays the same, repeated calls with Prepare only send new
// values.
void ExecuteOnStatement(TOdbcStatement& Statement, const String& ConvertedSQL, const QList<TOdbcValue>& Values,
                        bool Prepare, String& PreparedText) {
  try {
    // The text already carries "?" marks, so the statement must not look for parameters again.
    Statement.ParamCheck = false;
    if (Prepare) {
      if (!Statement.Prepared() || PreparedText != ConvertedSQL) {
        Statement.Prepare(ConvertedSQL);
        // Recorded only after Prepare has succeeded; a failed Prepare leaves the old text, which
        // does not match, so the next call prepares again.
        PreparedText = ConvertedSQL;
      }
      Statement.Execute(Values);
    } else {
      // A direct execution replaces what was prepared, so a later prepared call must not take the
      // old text as still valid.
      PreparedText.clear();
      Statement.ExecDirect(ConvertedSQL, Values);
    }
  } catch (const EOdbcError& E) {
    // An error while closing the cursor is swallowed, so that the caller sees the error of the
    // statement itself.
    try {
      Statement.CloseCursor();
    } catch (...) {
    }
    RaiseOle(E);
  }
}

// Runs SQL (":name" marks already turned into "?") with the values and, for a statement that returns rows,
// fetches them. Statement is reused when it holds the prepared text.
_Recordset RunOnStatement(TOdbcStatement& Statement, const String& ConvertedSQL, const QList<TOdbcValue>& Values,
                          bool Prepare, String& PreparedText, Int64 MaxRows) {
  ExecuteOnStatement(Statement, ConvertedSQL, Values, Prepare, PreparedText);
  try {
    // Read while the statement is still open, before either branch closes the cursor.
    const Int64 Affected = Statement.RowsAffected();
    if (!Statement.HasResultSet()) {
      Statement.CloseCursor();
      // A statement without a result set yields a recordset with no columns. The Execute methods
      // recognise it by FieldCount() and return nullptr, after taking the affected count from it.
      return std::make_shared<TADORecordset>(TOdbcResultSet(), Affected);
    }
    // The rows are copied out before the cursor closes, so the recordset outlives the statement
    // that produced it.
    auto RS = std::make_shared<TADORecordset>(Statement.FetchAll(MaxRows), Affected);
    Statement.CloseCursor();
    return RS;
  } catch (const EOdbcError& E) {
    try {
      Statement.CloseCursor();
    } catch (...) {
    }
    RaiseOle(E);
  }
}

}  // namespace ado_detail

using namespace ado_detail;

// ---- TParameter ------------------------------------------------------------------------------------------
IMPLEMENT_CLASS(TParameter, TCollectionItem)

TParameter::TParameter(TCollection* Collection) : TCollectionItem(Collection) {}

// Another TParameter is copied in full. A TParam supplies only name, type and value, and the
// direction, size, precision and scale set here stay as they were. Any other source is left to the
// base class.
void TParameter::Assign(TPersistent* Source) {
  if (auto* P = dynamic_cast<TParameter*>(Source)) {
    FName = P->FName;
    FDataType = P->FDataType;
    FDirection = P->FDirection;
    FAttributes = P->FAttributes;
    FSize = P->FSize;
    FPrecision = P->FPrecision;
    FNumericScale = P->FNumericScale;
    FValue = P->FValue;
    return;
  }
  if (auto* P = dynamic_cast<TParam*>(Source)) {
    FName = P->Name();
    FDataType = P->DataType();
    FValue = P->Value();
    return;
  }
  TCollectionItem::Assign(Source);
}

TParameters* TParameter::Parameters() const { return dynamic_cast<TParameters*>(Collection()); }

// A conversion error is thrown again with the parameter's name in front, since the bare message
// would not tell which of several values was wrong.
TOdbcValue TParameter::OdbcValue() const {
  try {
    return VariantToOdbc(FValue, FDataType);
  } catch (const EConvertError& E) {
    throw EConvertError(Format(QStringLiteral("Parameter '%s': %s"), {FName, E.Message()}));
  }
}

PUBLISHED_BEGIN(TParameter)
  PUBLISH_PROPERTY(Name, &TParameter::Name, &TParameter::SetName);
  PUBLISH_PROPERTY(Attributes, &TParameter::Attributes, &TParameter::SetAttributes).Default(TParameterAttributes());
  PUBLISH_PROPERTY(DataType, &TParameter::DataType, &TParameter::SetDataType).Default(ftUnknown);
  PUBLISH_PROPERTY(Direction, &TParameter::Direction, &TParameter::SetDirection).Default(pdInput);
  PUBLISH_PROPERTY(NumericScale, &TParameter::NumericScale, &TParameter::SetNumericScale).Default(Byte(0));
  PUBLISH_PROPERTY(Precision, &TParameter::Precision, &TParameter::SetPrecision).Default(Byte(0));
  PUBLISH_PROPERTY(Size, &TParameter::Size, &TParameter::SetSize).Default(0);
  PUBLISH_PROPERTY(Value, &TParameter::Value, &TParameter::SetValue);
PUBLISHED_END

// ---- TParameters -----------------------------------------------------------------------------------------
IMPLEMENT_CLASS(TParameters, TOwnedCollection)

TParameters::TParameters(TPersistent* Owner) : TOwnedCollection(Owner, TParameter::StaticClass()) {}

// Always appends, without looking for an existing parameter of that name. With duplicates
// FindParam returns the first, so a second one is reachable only by index.
TParameter* TParameters::CreateParameter(const String& Name, TFieldType DataType, TParameterDirection Direction,
                                         Integer Size, const Variant& Value) {
  TParameter* P = AddParameter();
  P->SetName(Name);
  P->SetDataType(DataType);
  P->SetDirection(Direction);
  P->SetSize(Size);
  P->SetValue(Value);
  return P;
}

// Names compare without regard to case. A missing name gives nullptr here and an EADOError in
// ParamByName.
TParameter* TParameters::FindParam(const String& Name) const {
  for (Integer I = 0; I < Count(); ++I)
    if (Items(I)->Name().compare(Name, Qt::CaseInsensitive) == 0) return Items(I);
  return nullptr;
}

TParameter* TParameters::ParamByName(const String& Name) const {
  TParameter* P = FindParam(Name);
  if (!P) throw EADOError(Format(QStringLiteral("Parameter '%s' not found"), {Name}));
  return P;
}

// Returns SQL with its named marks converted to "?" and, if DoCreate is set, rebuilds the list to
// fit. For "a = :X or b = :x or c = :Y" the list becomes X and Y, while the text has three marks;
// BindValues later repeats the value of X.
String TParameters::ParseSQL(const String& SQL, bool DoCreate) {
  QStringList Names;
  const String Converted = OdbcConvertParams(SQL, &Names);
  if (!DoCreate) return Converted;
  // Keep what the parameters that stay already hold.
  std::vector<std::unique_ptr<TParameter>> Old;
  // Real copies are needed because Clear() below destroys the items. They are matched by name
  // further down, so a value survives an edit of the text even if its parameter moves.
  for (Integer I = 0; I < Count(); ++I) {
    auto Copy = std::make_unique<TParameter>();
    Copy->Assign(Items(I));
    Old.push_back(std::move(Copy));
  }
  BeginUpdate();
  // EndUpdate must run on both paths to balance BeginUpdate.
  try {
    Clear();
    QStringList Seen;
    for (const String& N : Names) {
      // An unnamed "?" creates no parameter, and a name used again, in whatever case, does not get
      // a second one.
      if (N.isEmpty() || Seen.contains(N, Qt::CaseInsensitive)) continue;
      Seen.append(N);
      TParameter* P = AddParameter();
      auto It = std::find_if(Old.begin(), Old.end(),
                             [&](const auto& O) { return O->Name().compare(N, Qt::CaseInsensitive) == 0; });
      if (It != Old.end()) P->Assign(It->get());
      // Set after Assign, which has brought the old spelling along; the name follows the new text.
      P->SetName(N);
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
  return Converted;
}

// Gives one value per mark, in the order of the marks, whatever the order of the parameters. A "?"
// counts its position among all marks: for the marks A, "", A the middle one takes the parameter
// at index 1. A mark without a parameter raises EADOError before anything is sent.
QList<TOdbcValue> TParameters::BindValues(const QStringList& MarkNames) const {
  QList<TOdbcValue> Values;
  Values.reserve(MarkNames.size());
  for (qsizetype I = 0; I < MarkNames.size(); ++I) {
    const String& N = MarkNames[I];
    // "?" marks take the parameter at their position.
    TParameter* P = N.isEmpty() ? (I < Count() ? Items(Integer(I)) : nullptr) : FindParam(N);
    if (!P) throw EADOError(Format(QStringLiteral("Parameter '%s' not found"), {N.isEmpty() ? String("?") : N}));
    Values.append(P->OdbcValue());
  }
  return Values;
}

// ---- TADORecordset --------------------------------------------------------------------------------------
Variant TADORecordset::Value(Int64 Row, const String& Column) const {
  // Resolves the column name on each call; in a loop over many rows the overload with an index
  // saves that search.
  const Integer Col = FRows.FindColumn(Column);
  if (Col < 0) throw EADOError(Format(QStringLiteral("Field '%s' not found"), {Column}));
  return Value(Row, Col);
}

Variant TADORecordset::Value(Int64 Row, Integer Column) const {
  // Rows and columns count from 0. Both are checked before the cell is touched, so an empty
  // recordset raises ERangeError for any position.
  if (Row < 0 || Row >= FRows.RowCount() || Column < 0 || Column >= FRows.ColumnCount())
    throw ERangeError(QStringLiteral("Recordset position out of range"));
  return ADOCellValue(FRows, Row, Column, ADOFieldType(FRows.Column(Column)));
}

// ---- TADOConnection -------------------------------------------------------------------------------------
IMPLEMENT_CLASS(TADOConnection, TComponent)

TADOConnection::TADOConnection(TComponent* AOwner) : TComponent(AOwner) { RegisterADOClasses(); }

// An exception must not leave the destructor, not even one from a disconnect handler, hence the
// catch around Close.
TADOConnection::~TADOConnection() {
  Destroying();
  try {
    Close();
  } catch (...) {
  }
  for (TCustomADODataSet* D : std::vector<TCustomADODataSet*>(FDataSets)) D->SetConnection(nullptr);
  // Walks a copy, because SetConnection(nullptr) calls back into RegisterCommand, which erases the
  // entry from FCommands.
  for (TADOCommand* C : std::vector<TADOCommand*>(FCommands)) C->SetConnection(nullptr);
}

void TADOConnection::SetConnectionString(const String& Value) {
  if (Value == FConnectionString) return;
  // A new string cannot apply to a session already open, so the session is closed and the caller
  // has to open it again. Setting an equal string changes nothing.
  if (Connected()) Close();
  FConnectionString = Value;
}

void TADOConnection::SetConnected(bool Value) {
  // While a layout loads, the other properties may not have been read yet, so the wish to connect
  // is only noted. Loaded() carries it out once all of them are in place.
  if (ComponentState().Contains(csLoading)) {
    FStreamedConnected = Value;
    return;
  }
  if (Value == Connected()) return;
  if (Value)
    Open();
  else
    Close();
}

void TADOConnection::Loaded() {
  TComponent::Loaded();
  if (FStreamedConnected) {
    FStreamedConnected = false;
    Open();
  }
}

void TADOConnection::Open() { DoConnect(nullptr, nullptr); }

void TADOConnection::Open(const String& UserID, const String& Password) { DoConnect(&UserID, &Password); }

// Null pointers mean "take the account from the connection string". On an open connection the call
// does nothing, and no event fires.
void TADOConnection::DoConnect(const String* UserID, const String* Password) {
  if (Connected()) return;
  if (FConnectionString.trimmed().isEmpty())
    throw EADOError(Format(QStringLiteral("%s: Missing ConnectionString"), {Name()}));
  if (BeforeConnect) BeforeConnect(this);
  String Text = FConnectionString;
  try {
    if (UserID || Password || (FLoginPrompt && OnLogin)) {
      // The account goes into the ODBC part, brace-quoted where needed.
      TOdbcConnectionString Parsed = TOdbcConnectionString::ParseAdo(FConnectionString);
      String User = UserID ? *UserID : Parsed.Value(QStringLiteral("UID"));
      String Pwd = Password ? *Password : Parsed.Value(QStringLiteral("PWD"));
      // The handler starts from the account passed to Open, or else from the one in the string,
      // and runs before either is written back.
      if (FLoginPrompt && OnLogin) OnLogin(this, User, Pwd);
      Parsed.SetValue(QStringLiteral("UID"), User);
      Parsed.SetValue(QStringLiteral("PWD"), Pwd);
      Text = Parsed.Text();
    }
    FOdbc.LoginTimeout = FConnectionTimeout;
    FOdbc.SessionTimeout = FCommandTimeout;
    FOdbc.Open(Text);
  } catch (const EOdbcError& E) {
    RaiseOle(E);
  }
  // The text with the final account is kept, so Reopen can connect again without calling OnLogin.
  FOpenedText = Text;
  FLost = false;
  // Failures counted before this session began say nothing about it; taking the current count
  // spares it a probe.
  FFailuresSeen = GConnectionFailures.load();
  if (AfterConnect) AfterConnect(this);
}

// FLost stays set when Reopen could not open a new session, so the next check tries again.
bool TADOConnection::SessionLost() const {
  if (FLost) return true;
  return FOdbc.Connected() && FOdbc.ConnectionDead();
}

// Sends a trivial query and takes any ODBC error, a timeout included, as no answer. The error does
// not pass through RaiseOle, so the probe itself does not raise the failure count.
bool TADOConnection::SessionAnswers() {
  try {
    TOdbcStatement Probe(FOdbc);
    Probe.QueryTimeout = FCommandTimeout;
    Probe.ExecDirect(QStringLiteral("select 1"));
    Probe.CloseCursor();
    return true;
  } catch (const EOdbcError&) {
    return false;
  }
}

// Replaces a lost session by a new one with the same text. The transaction state is read first,
// while the old session still holds it.
void TADOConnection::Reopen() {
  // The statements belonged to the old session; the fetched data sets stay open on their rows.
  const bool WasInTransaction = FOdbc.InTransaction();
  for (TCustomADODataSet* D : FDataSets) D->ConnectionClosed();
  for (TADOCommand* C : FCommands) C->ConnectionClosed();
  if (FOdbc.Connected()) {
    try {
      FOdbc.Close();
    } catch (const EOdbcError&) {
      // the old session is gone anyway
    }
  }
  // Set before the attempt: if Open throws, the connection remains marked as lost.
  FLost = true;
  try {
    FOdbc.LoginTimeout = FConnectionTimeout;
    FOdbc.SessionTimeout = FCommandTimeout;
    FOdbc.Open(FOpenedText);
  } catch (const EOdbcError& E) {
    RaiseOle(E);
  }
  // Cleared before the transaction check, so the exception below reports the loss once while the
  // new session stays open for later statements.
  FLost = false;
  // The server rolled back what the lost session had begun: the statement meant for that transaction must
  // not run alone in the new session.
  if (WasInTransaction)
    throw EOleException(QStringLiteral("The connection was lost during a transaction; the server rolled it back"),
                        QStringLiteral("PostgreSQL ODBC driver"), QStringLiteral("08007"), 0);
}

void TADOConnection::Close() {
  if (!Connected()) return;
  if (BeforeDisconnect) BeforeDisconnect(this);
  // A copy is walked, since closing a data set may change the registered list. Data sets and
  // commands are told before the session ends, because their statements belong to it.
  for (TCustomADODataSet* D : std::vector<TCustomADODataSet*>(FDataSets)) {
    D->Close();
    D->ConnectionClosed();
  }
  for (TADOCommand* C : FCommands) C->ConnectionClosed();
  FLost = false;
  if (FOdbc.Connected()) {
    try {
      FOdbc.Close();
    } catch (const EOdbcError&) {
      // closing a session the server already dropped
    }
  }
  if (AfterDisconnect) AfterDisconnect(this);
}

// Runs before each statement and transaction call of this class and of TADOCommand. It may replace
// a lost session on the way, so a statement object must be created or chosen only after it
// returns.
void TADOConnection::CheckConnected(TComponent* Component) {
  if (Connected()) {
    // After a connection failure anywhere, this session is asked once whether it still answers.
    const Integer Failures = GConnectionFailures.load();
    // The probe runs only if the cheap check finds nothing and the shared count has moved. With 3
    // seen and a count of 4, one "select 1" is sent and 4 is remembered.
    bool Lost = SessionLost();
    if (!Lost && Failures != FFailuresSeen) Lost = !SessionAnswers();
    // Stores the count read before the probe, not the current one, so a failure that arrives in
    // between triggers another check next time.
    FFailuresSeen = Failures;
    if (Lost) Reopen();
  }
  if (!Connected())
    throw EADOError(Format(QStringLiteral("%s: Connection is closed"), {Component ? Component->Name() : Name()}));
}

// The result is the constant 1, not a nesting depth.
Integer TADOConnection::BeginTrans() {
  CheckConnected(this);
  try {
    FOdbc.BeginTrans();
  } catch (const EOdbcError& E) {
    RaiseOle(E);
  }
  return 1;
}

void TADOConnection::CommitTrans() {
  CheckConnected(this);
  try {
    FOdbc.CommitTrans();
  } catch (const EOdbcError& E) {
    RaiseOle(E);
  }
}

// If CheckConnected finds the session lost during a transaction, it throws 08007 and the rollback
// is not sent; the server has already done it.
void TADOConnection::RollbackTrans() {
  CheckConnected(this);
  try {
    FOdbc.RollbackTrans();
  } catch (const EOdbcError& E) {
    RaiseOle(E);
  }
}

_Recordset TADOConnection::Execute(const String& CommandText) {
  Integer Affected = 0;
  return Execute(CommandText, Affected);
}

// Sends the text as it is, without parameters, on a statement that lives for this call only.
// Returns nullptr if the statement has no columns; a query that finds no rows still returns a
// recordset.
_Recordset TADOConnection::Execute(const String& CommandText, Integer& RecordsAffected) {
  CheckConnected(this);
  TOdbcStatement St(FOdbc);
  // -1 means no timeout of its own, so the connection's CommandTimeout applies, cut to the
  // deadline if there is one.
  St.QueryTimeout = EffectiveTimeout(-1, this);
  String Prepared;
  _Recordset RS = RunOnStatement(St, CommandText, {}, false, Prepared, 0);
  RecordsAffected = Integer(RS->RecordsAffected());
  return RS->FieldCount() > 0 ? RS : nullptr;
}

void TADOConnection::RegisterDataSet(TCustomADODataSet* DataSet, bool Add) {
  // Erasing first keeps an entry from appearing twice, and makes removing an unknown one harmless.
  std::erase(FDataSets, DataSet);
  if (Add) FDataSets.push_back(DataSet);
}

void TADOConnection::RegisterCommand(TADOCommand* Command, bool Add) {
  std::erase(FCommands, Command);
  if (Add) FCommands.push_back(Command);
}

PUBLISHED_BEGIN(TADOConnection)
  PUBLISH_PROPERTY(CommandTimeout, &TADOConnection::CommandTimeout, &TADOConnection::SetCommandTimeout).Default(30);
  PUBLISH_PROPERTY(ConnectionString, &TADOConnection::ConnectionString, &TADOConnection::SetConnectionString);
  PUBLISH_PROPERTY(ConnectionTimeout, &TADOConnection::ConnectionTimeout, &TADOConnection::SetConnectionTimeout)
      .Default(15);
  PUBLISH_PROPERTY(LoginPrompt, &TADOConnection::LoginPrompt, &TADOConnection::SetLoginPrompt).Default(true);
  PUBLISH_PROPERTY(Provider, &TADOConnection::Provider, &TADOConnection::SetProvider);
  PUBLISH_EVENT(BeforeConnect);
  PUBLISH_EVENT(AfterConnect);
  PUBLISH_EVENT(BeforeDisconnect);
  PUBLISH_EVENT(AfterDisconnect);
  PUBLISH_EVENT(OnLogin);
  PUBLISH_PROPERTY(Connected, &TADOConnection::Connected, &TADOConnection::SetConnected).Default(false);
PUBLISHED_END

// ---- TADOCommand ----------------------------------------------------------------------------------------
IMPLEMENT_CLASS(TADOCommand, TComponent)

TADOCommand::TADOCommand(TComponent* AOwner) : TComponent(AOwner), FParameters(new TParameters(this)) {
  RegisterADOClasses();
}

TADOCommand::~TADOCommand() {
  Destroying();
  // The statement was built on the connection's ODBC session, so it goes before the link to the
  // connection is cut.
  FStatement.reset();
  if (FConnection) FConnection->RegisterCommand(this, false);
  delete FParameters;
}

// A prepared statement cannot move to another session and is dropped. The registration lets the
// connection tell the command when its session closes; the free notification clears FConnection
// when the connection is destroyed first.
void TADOCommand::SetConnection(TADOConnection* Value) {
  if (Value == FConnection) return;
  FStatement.reset();
  if (FConnection) {
    FConnection->RegisterCommand(this, false);
    FConnection->RemoveFreeNotification(this);
  }
  FConnection = Value;
  if (FConnection) {
    FConnection->RegisterCommand(this, true);
    FConnection->FreeNotification(this);
  }
}

void TADOCommand::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // The connection is going away, so only the pointer is cleared; calling RegisterCommand on it
  // here would reach into an object being destroyed.
  if (Operation == opRemove && AComponent == FConnection) {
    FStatement.reset();
    FConnection = nullptr;
  }
}

// The kept statement belongs to the old text. The parameters are rebuilt, and those whose names
// remain keep their values. During loading this is left out, so that parameters stored in the
// layout are not overwritten.
void TADOCommand::SetCommandText(const String& Value) {
  FCommandText = Value;
  FStatement.reset();
  if (FParamCheck && !ComponentState().Contains(csLoading)) FParameters->ParseSQL(Value, true);
}

void TADOCommand::Loaded() {
  TComponent::Loaded();
  // A layout lists the parameters it stores; a text without them gets its list here.
  if (FParamCheck && FParameters->Count() == 0) FParameters->ParseSQL(FCommandText, true);
}

void TADOCommand::SetPrepared(bool Value) {
  FPrepared = Value;
  // Without Prepared no statement is kept between calls; turning it on takes effect with the next
  // Execute.
  if (!Value) FStatement.reset();
}

_Recordset TADOCommand::Execute() {
  Integer Affected = 0;
  return Execute(Affected);
}

// Values are bound before a statement is created, so a missing or unconvertible parameter fails
// without reaching the server. The result is nullptr for a command without columns, while
// RecordsAffected is set either way.
_Recordset TADOCommand::Execute(Integer& RecordsAffected) {
  if (!FConnection) throw EADOError(Format(QStringLiteral("%s: Missing Connection or ConnectionString"), {Name()}));
  FConnection->CheckConnected(this);
  if (FCommandText.trimmed().isEmpty()) throw EADOError(Format(QStringLiteral("%s: CommandText is empty"), {Name()}));
  QStringList Marks;
  // With ParamCheck off the text goes out unchanged and no values are bound, even if Parameters
  // has entries.
  const String Converted = FParamCheck ? OdbcConvertParams(FCommandText, &Marks) : FCommandText;
  const QList<TOdbcValue> Values = FParamCheck ? FParameters->BindValues(Marks) : QList<TOdbcValue>();
  if (!FStatement) FStatement = std::make_unique<TOdbcStatement>(FConnection->Odbc());
  FStatement->QueryTimeout = EffectiveTimeout(FCommandTimeout, FConnection);
  _Recordset RS;
  try {
    RS = RunOnStatement(*FStatement, Converted, Values, FPrepared, FPreparedText, 0);
  } catch (...) {
    // Only a prepared statement survives, after an error too; FPreparedText then tells the next
    // call whether its text still fits.
    if (!FPrepared) FStatement.reset();
    throw;
  }
  if (!FPrepared) FStatement.reset();
  RecordsAffected = Integer(RS->RecordsAffected());
  return RS->FieldCount() > 0 ? RS : nullptr;
}

// Values are assigned by position in Parameters, not by mark. Surplus values are ignored, and
// parameters beyond the last value keep what they hold.
_Recordset TADOCommand::Execute(Integer& RecordsAffected, const std::vector<Variant>& Values) {
  for (size_t I = 0; I < Values.size() && Integer(I) < FParameters->Count(); ++I)
    FParameters->Items(Integer(I))->SetValue(Values[I]);
  return Execute(RecordsAffected);
}

PUBLISHED_BEGIN(TADOCommand)
  PUBLISH_PROPERTY(CommandText, &TADOCommand::CommandText, &TADOCommand::SetCommandText);
  PUBLISH_PROPERTY(CommandTimeout, &TADOCommand::CommandTimeout, &TADOCommand::SetCommandTimeout).Default(-1);
  PUBLISH_PROPERTY(Connection, &TADOCommand::Connection, &TADOCommand::SetConnection);
  PUBLISH_PROPERTY(ParamCheck, &TADOCommand::ParamCheck, &TADOCommand::SetParamCheck).Default(true);
  PUBLISH_PROPERTY(Prepared, &TADOCommand::Prepared, &TADOCommand::SetPrepared).Default(false);
  PUBLISH_READONLY(Parameters, &TADOCommand::Parameters);
PUBLISHED_END

// ---- literals --------------------------------------------------------------------------------------------
String QuotedSqlStr(const String& Text) {
  // PostgreSQL text cannot hold a zero character, so it is refused here with a clear message.
  if (Text.contains(QChar(0))) throw EConvertError(QStringLiteral("Текст содержит недопустимый символ с кодом 0"));
  String Body = Text;
  Body.replace(QLatin1Char('\''), QLatin1String("''"));
  // A backslash forces the E'' form with doubled backslashes, which reads the same whatever
  // standard_conforming_strings says. C:\a'b becomes E'C:\\a''b'.
  if (Body.contains(QLatin1Char('\\'))) {
    Body.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    return QLatin1String("E'") + Body + QLatin1Char('\'');
  }
  return QLatin1Char('\'') + Body + QLatin1Char('\'');
}

// Padding keeps the ISO form: 5 March 2024 gives DATE '2024-03-05'.
String SqlDateLiteral(TDateTime Date) {
  Word Y, M, D;
  DecodeDate(Date, Y, M, D);
  return QStringLiteral("DATE '%1-%2-%3'")
      .arg(Y, 4, 10, QLatin1Char('0'))
      .arg(M, 2, 10, QLatin1Char('0'))
      .arg(D, 2, 10, QLatin1Char('0'));
}

String SqlDateLiteral(const String& DayMonthYear) {
  static const QRegularExpression Re(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})$"));
  const String T = DayMonthYear.trimmed();
  const auto M = Re.match(T);
  TDateTime Check;
  // The pattern alone would accept 31.02.2024; TryEncodeDate rejects days that do not exist.
  if (!M.hasMatch() ||
      !TryEncodeDate(Word(M.captured(3).toInt()), Word(M.captured(2).toInt()), Word(M.captured(1).toInt()), Check))
    throw EConvertError(Format(QStringLiteral("«%s» — неверная дата (ожидается ДД.ММ.ГГГГ)"), {DayMonthYear}));
  const String Canonical = QStringLiteral("%1.%2.%3")
                               .arg(M.captured(1).toInt(), 2, 10, QLatin1Char('0'))
                               .arg(M.captured(2).toInt(), 2, 10, QLatin1Char('0'))
                               .arg(M.captured(3));
  return QStringLiteral("to_date('") + Canonical + QStringLiteral("', 'DD.MM.YYYY')");
}

String SqlLiteral(const Variant& Value) {
  if (Value.IsEmpty() || Value.IsNull()) return QStringLiteral("NULL");
  // ftUnknown lets the variant's own type decide the kind, and the kind decides the form of the
  // literal.
  const TOdbcValue V = VariantToOdbc(Value, ftUnknown);
  switch (V.Kind()) {
    case TOdbcKind::Null:
      return QStringLiteral("NULL");
    case TOdbcKind::Bool:
      return V.AsBool() ? QStringLiteral("true") : QStringLiteral("false");
    case TOdbcKind::Int64:
      return QString::number(V.AsInt64());
    case TOdbcKind::Double: {
      const double D = V.AsDouble();
      // Infinity and NaN have no bare numeric form in SQL, so they are written as quoted text with
      // a cast.
      if (!std::isfinite(D)) return QLatin1Char('\'') + V.AsString() + QStringLiteral("'::float8");
      // 17 significant digits bring back exactly the same double; 0.1 is written as
      // 0.10000000000000001.
      return QString::number(D, 'g', 17);
    }
    case TOdbcKind::Bcd:
      return V.AsString();
    case TOdbcKind::Date:
      return QStringLiteral("DATE '") + V.AsString() + QLatin1Char('\'');
    case TOdbcKind::Time:
      return QStringLiteral("TIME '") + V.AsString() + QLatin1Char('\'');
    case TOdbcKind::TimeStamp:
      return QStringLiteral("TIMESTAMP '") + V.AsString() + QLatin1Char('\'');
    case TOdbcKind::Bytes:
      // Hex digits only: no backslash for standard_conforming_strings to read two ways.
      return QStringLiteral("decode('") + V.AsString() + QStringLiteral("', 'hex')");
    case TOdbcKind::String:
      break;
  }
  return QuotedSqlStr(V.AsString());
}

// Dots separate the parts of a qualified name, and each part is judged alone: public.My Table
// becomes public."My Table". A plain part stays unquoted, so PostgreSQL folds its letters to lower
// case; a quoted part keeps its case.
String QuotedSqlIdent(const String& Name) {
  // A plain name ([A-Za-z_][A-Za-z0-9_$]*) is written as it is, anything else quoted.
  const auto plain = [](const String& P) {
    const auto letter = [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_'; };
    if (P.isEmpty() || !letter(P[0])) return false;
    for (QChar c : P)
      if (!letter(c) && !(c >= u'0' && c <= u'9') && c != u'$') return false;
    return true;
  };
  QStringList Parts;
  for (const String& Part : Name.split(QLatin1Char('.'))) {
    const String P = Part.trimmed();
    if (plain(P)) {
      Parts.append(P);
    } else {
      String Q = P;
      // A quote inside the name is doubled so that it cannot end the identifier early.
      Q.replace(QLatin1Char('"'), QLatin1String("\"\""));
      Parts.append(QLatin1Char('"') + Q + QLatin1Char('"'));
    }
  }
  return Parts.join(QLatin1Char('.'));
}

// The component constructors call this each time, but the static initializer registers the classes
// on the first call only.
void RegisterADOClasses() {
  static const bool Done = [] {
    RegisterClasses({TADOConnection::StaticClass(), TADOCommand::StaticClass(), TADOQuery::StaticClass(),
                     TADOTable::StaticClass(), TADODataSet::StaticClass(), TParameter::StaticClass(),
                     TParameters::StaticClass()});
    return true;
  }();
  (void)Done;
}
