// The function library and the environments of named expressions.
#include "framework/controls/Forms.h"
#include "framework/rtl/Filer.h"
#include "framework/rtl/SysUtils.h"
#include "report/core/QREvaluator.h"
#include "report/core/QRExtFuncs.h"
#include "report/core/QRScope.h"

// Holds the two stores in which the expression parser looks up names: a process-wide library of
// function creators and lists of named expressions. A library lookup makes a new element, or an
// error element for an unknown name. An environment pairs a name with an embedded function that it
// owns and that has its own evaluator. Prepare gives this evaluator the data sets and the
// environment before it parses. Prepare and Unprepare are counted and belong in pairs. One global
// environment serves all evaluators, which take a count on it when they are prepared.
IMPLEMENT_CLASS(TQRLibraryEntry, TObject)
IMPLEMENT_CLASS(TQRLibrary, TObject)
IMPLEMENT_CLASS(TQRFunctionLibrary, TQRLibrary)
IMPLEMENT_CLASS(TQREvEmbeddedFunction, TQREvElement)
IMPLEMENT_CLASS(TQREvEnvironment, TStringList)

namespace {
String UnknownFunction(const String& Name) { return QStringLiteral("Unknown function : %1").arg(Name); }
// Set while an environment unprepares its entries: their releases of the global environment are ignored, so
// the global entries stay prepared once prepared.
bool UnpreparingEnvironment = false;
}  // namespace

// ---- library -----------------------------------------------------------------------------------------------------

TQRLibrary::TQRLibrary() : Entries(new TStringList()) { Entries->SetCaseSensitive(false); }

// The list only refers to the entries made in Add, so they are deleted here.
TQRLibrary::~TQRLibrary() {
  for (Integer I = 0; I < Entries->Count(); ++I) delete Entries->Objects(I);
}

void TQRLibrary::Add(TQRLibraryItemClass aItem, const String& AName, const String& AData, const String& AVendor,
                     const String& ADescription) {
  auto* E = new TQRLibraryEntry();
  E->Item = aItem;
  E->Name = AName;
  E->Data = AData;
  E->Vendor = AVendor;
  E->Description = ADescription;
  Entries->AddObject(AName, E);
}

// An index outside 0 to Count - 1 gives null, so a caller can probe without a check of its own.
TQRLibraryEntry* TQRLibrary::GetEntry(Integer Index) const {
  if (Index < 0 || Index >= Entries->Count()) return nullptr;
  return static_cast<TQRLibraryEntry*>(Entries->Objects(Index));
}

TQREvElement* TQRFunctionLibrary::GetFunction(const String& Name) const {
  const Integer I = Entries->IndexOf(Name);
  // An unknown name gives an error element in place of null. The parser can test for it or put it
  // into its queue, where it becomes the result of the evaluation.
  if (I < 0) return new TQREvElementError(UnknownFunction(Name));
  return static_cast<TQRLibraryEntry*>(Entries->Objects(I))->Item();
}

TQRFunctionLibrary* GlobalFunctionLibrary() {
  static TQRFunctionLibrary* Library = [] {
    auto* L = new TQRFunctionLibrary();
    return L;
  }();
  static bool Registered = false;
  if (!Registered) {
    // The flag goes up before the calls because registering comes back here through
    // RegisterExprFunction. Set afterwards, the nested call would start registering again without
    // end. The library object exists by then, so the nested calls add to it.
    Registered = true;
    RegisterBuiltInExprFunctions();
    RegisterExtendedExprFunctions();
  }
  return Library;
}

void RegisterExprFunction(TQRLibraryItemClass aClass, const String& AName, const String& ADescription,
                          const String& AData, const String& AVendor) {
  GlobalFunctionLibrary()->Add(aClass, AName, AData, AVendor, ADescription);
}

void RegisterExprFunctionOnce(TQRLibraryItemClass aClass, const String& AName, const String& ADescription,
                              const String& AData, const String& AVendor) {
  // The lookup loads the built-in functions first, so a name they already use stays with them.
  // RegisterExprFunction itself adds without such a check.
  if (GlobalFunctionLibrary()->EntryList()->IndexOf(AName) >= 0) return;
  RegisterExprFunction(aClass, AName, ADescription, AData, AVendor);
}

// ---- embedded functions -------------------------------------------------------------------------------------------

TQREvEmbeddedFunction::TQREvEmbeddedFunction(const String& Expression)
    : FEvaluator(new TQREvaluator()), FExpression(Expression) {}

TQREvEmbeddedFunction::~TQREvEmbeddedFunction() = default;

TQREvResult TQREvEmbeddedFunction::Value(TQRFiFo*) {
  // An expression may come back to itself through the names it uses. The flag is up while the
  // evaluator runs, so the second entry ends in an error value instead of endless recursion.
  if (FInEvaluate) return TQREvResult::Error(QStringLiteral("Recursive calls not allowed"));
  TQRFlagGuard Guard(FInEvaluate);
  return FEvaluator->Value();
}

void TQREvEmbeddedFunction::Reset() { FEvaluator->Reset(); }

// Gives access to the parsed elements without evaluating them. Null before Prepare, because the
// queue exists only from then on. The element stays owned by the evaluator.
TQREvElement* TQREvEmbeddedFunction::Peek(Integer Index) const {
  if (!FEvaluator->Prepared() || Index < 0) return nullptr;
  return FEvaluator->FiFo()->Peek(size_t(Index));
}

// ---- environments
// -----------------------------------------------------------------------------------------------------

TQREvEnvironment::TQREvEnvironment() { SetCaseSensitive(false); }

TQREvEnvironment::~TQREvEnvironment() {
  OwnDataSets.reset();
  FDatasets = nullptr;
  Clear();
}

TQREvEmbeddedFunction* TQREvEnvironment::Entry(Integer Index) const {
  return dynamic_cast<TQREvEmbeddedFunction*>(Objects(Index));
}

void TQREvEnvironment::Clear() {
  for (Integer I = Count() - 1; I >= 0; --I) {
    // The environment owns its functions. The slot is nulled at once so that the list's own Clear
    // meets no deleted pointer.
    delete Objects(I);
    SetObjects(I, nullptr);
  }
  TStringList::Clear();
}

void TQREvEnvironment::Assign(TPersistent* Source) {
  if (auto* E = dynamic_cast<TQREvEnvironment*>(Source)) {
    Clear();
    for (Integer I = 0; I < E->Count(); ++I) {
      // Only names and expression texts are copied. The copy builds its own evaluators, which
      // parse against its own data sets and names.
      TQREvEmbeddedFunction* F = E->Entry(I);
      AddFunction(E->Strings(I), F ? F->Expression() : String());
    }
    return;
  }
  TStringList::Assign(Source);
}

void TQREvEnvironment::PrepareEntry(TQREvEmbeddedFunction* F) {
  if (!F) return;
  // Data sets and environment must be set before Prepare, because parsing resolves field and entry
  // names at once through them.
  F->Evaluator()->SetDataSets(Datasets());
  F->Evaluator()->SetEnvironment(this);
  F->Evaluator()->Prepare(F->Expression());
}

void TQREvEnvironment::AddFunction(const String& AName, const String& AExpression) {
  const String Name = AName.toUpper();
  // The first definition of a name wins; to replace one, call DeleteFunction before adding it
  // again.
  if (IndexOf(Name) >= 0) return;
  auto* F = new TQREvEmbeddedFunction(AExpression);
  AddObject(Name, F);
  // An entry added after Prepare would otherwise stay unparsed, since the loop in Prepare runs
  // only when the count leaves 0.
  if (Prepared()) PrepareEntry(F);
}

void TQREvEnvironment::DeleteFunction(const String& AName) {
  const Integer I = IndexOf(AName.toUpper());
  if (I < 0) return;
  delete Objects(I);
  SetObjects(I, nullptr);
  Delete(I);
}

TQREvElement* TQREvEnvironment::Element(const String& Name) {
  const Integer I = IndexOf(Name.toUpper());
  TQREvEmbeddedFunction* F = I >= 0 ? Entry(I) : nullptr;
  if (!F) return new TQREvElementError(UnknownFunction(Name));
  // The parser's queue deletes its elements, so it receives a wrapper of its own while the
  // function stays in this list.
  return new TQREvElementWrapper(F);
}

TQREvResult TQREvEnvironment::Value(const String& Name) {
  const Integer I = IndexOf(Name.toUpper());
  TQREvEmbeddedFunction* F = I >= 0 ? Entry(I) : nullptr;
  if (!F) return TQREvResult::Error(String());
  return F->Value(nullptr);
}

// The first parsed element is the constant itself only when the expression is a single literal.
// For "-5", parsed as 0-5, it is the minus operator, which the Set methods leave alone. Null for
// an unknown name or an unprepared entry.
TQREvElement* TQREvEnvironment::GetConstant(const String& Name) {
  const Integer I = IndexOf(Name.toUpper());
  TQREvEmbeddedFunction* F = I >= 0 ? Entry(I) : nullptr;
  return F ? F->Peek(0) : nullptr;
}

// Changes the parsed element in place, so the next evaluation sees the value without a new parse.
// The stored expression text stays as it was, and preparing again brings the old value back. A
// string element accepts only a string, and null is ignored.
void TQREvEnvironment::SetConstant(TQREvElement* Constant, const TQREvResult& Value) {
  if (auto* C = dynamic_cast<TQREvElementConstant*>(Constant)) {
    C->FValue = Value;
  } else if (auto* S = dynamic_cast<TQREvElementString*>(Constant)) {
    if (Value.Kind == resString) S->FValue = Value.StringVal;
  }
}

void TQREvEnvironment::SetStringConstant(TQREvElement* Constant, const String& Value) {
  if (auto* S = dynamic_cast<TQREvElementString*>(Constant)) S->FValue = Value;
}
void TQREvEnvironment::SetIntegerConstant(TQREvElement* Constant, Int64 Value) {
  if (auto* C = dynamic_cast<TQREvElementConstant*>(Constant)) C->FValue = TQREvResult::Int(Value);
}
void TQREvEnvironment::SetFloatConstant(TQREvElement* Constant, double Value) {
  if (auto* C = dynamic_cast<TQREvElementConstant*>(Constant)) C->FValue = TQREvResult::Double(Value);
}
void TQREvEnvironment::SetBooleanConstant(TQREvElement* Constant, bool Value) {
  if (auto* C = dynamic_cast<TQREvElementConstant*>(Constant)) C->FValue = TQREvResult::Bool(Value);
}

void TQREvEnvironment::UpdateConstant(const String& Name, const TQREvResult& Value) {
  SetConstant(GetConstant(Name), Value);
}

void TQREvEnvironment::Prepare() {
  // The count rises before the loop because the entries' evaluators call Prepare on the global
  // environment, which may be this one. With three global entries the first evaluator takes the
  // count to 1 and the entries to 4; its release leaves 3, so the entries remain prepared.
  if (PrepareCount++ > 0) return;
  for (Integer I = 0; I < Count(); ++I) PrepareEntry(Entry(I));
}

void TQREvEnvironment::Unprepare() {
  if (this == GetGlobalEnvironment() && UnpreparingEnvironment) return;
  // Only the outermost call lowers the flag, in the guard's destructor, so that it also drops on
  // the early return below and on an exception.
  const bool Outer = !UnpreparingEnvironment;
  UnpreparingEnvironment = true;
  struct Reset {
    bool Outer;
    ~Reset() {
      if (Outer) UnpreparingEnvironment = false;
    }
  } Guard{Outer};
  if (PrepareCount > 0) --PrepareCount;
  if (PrepareCount > 0) return;
  for (Integer I = 0; I < Count(); ++I)
    if (TQREvEmbeddedFunction* F = Entry(I)) F->Evaluator()->UnPrepare();
}

TList* TQREvEnvironment::Datasets() {
  if (!FDatasets) {
    OwnDataSets.reset(new TList());
    FDatasets = OwnDataSets.get();
  }
  return FDatasets;
}

// A list passed in stays the caller's; only the list made by Datasets is freed here. Entries
// receive the list in PrepareEntry, so set it before Prepare.
void TQREvEnvironment::SetDatasets(TList* Value) {
  if (Value == FDatasets) return;
  if (FDatasets == OwnDataSets.get()) OwnDataSets.reset();
  FDatasets = Value;
}

void TQREvEnvironment::DefineProperties(TFiler* Filer) {
  // The inherited properties come first: the expressions in DATA are matched to the names by
  // position, and the names must already be in the list.
  TStringList::DefineProperties(Filer);
  Filer->DefineProperty(
      QStringLiteral("DATA"),
      [this](TReader* Reader) {
        Reader->ReadListBegin();
        Integer N = 0;
        while (!Reader->EndOfList()) {
          const String Expression = Reader->ReadString();
          // More expressions than names means that the stream does not fit the list, so reading
          // stops with an exception.
          if (N >= Count()) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(N));
          delete Objects(N);
          SetObjects(N, new TQREvEmbeddedFunction(Expression));
          ++N;
        }
        Reader->ReadListEnd();
      },
      [this](TWriter* Writer) {
        Writer->WriteListBegin();
        for (Integer I = 0; I < Count(); ++I) {
          TQREvEmbeddedFunction* F = Entry(I);
          Writer->WriteString(F ? F->Expression() : String());
        }
        Writer->WriteListEnd();
      },
      true);
}

TQREvEnvironment* GetGlobalEnvironment() {
  static TQREvEnvironment* Global = [] {
    auto* E = new TQREvEnvironment();
    const TDateTime Start = Now();
    // The values are taken once, at the first call, and stored as quoted literals. Each then
    // parses as a string constant and not as a name or a number.
    E->AddFunction(QStringLiteral("AppStartTime"), u'\'' + TimeToStr(Start) + u'\'');
    E->AddFunction(QStringLiteral("AppStartDate"), u'\'' + DateToStr(Start) + u'\'');
    E->AddFunction(QStringLiteral("AppName"), u'\'' + (Application ? Application->Title() : String()) + u'\'');
    return E;
  }();
  return Global;
}
