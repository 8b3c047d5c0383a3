/*
 * Keeps lists of named Variant values, found by a linear search that ignores case. When GetDynVar
 * misses, it hands out the collection's single placeholder carrying the wanted name; setting that
 * placeholder's name or value leads through CheckAdoptDummy and AdoptDummy to AddDynVar, which
 * makes it a member, and a new placeholder takes over its role. AddDynVar, CreateDynVar and
 * SetName refuse a name that another member already has. Changes reach OnChange through Changed
 * and Update, except where a method writes FData directly. The string collection adds access by
 * name that raises on a miss, and conversion to and from text lines.
 */
#include "grid/base/DynVarsEh.h"

#include "framework/rtl/ScopeGuard.h"
#include "framework/rtl/TypInfo.h"
#include "grid/base/GridLibLangConsts.h"

IMPLEMENT_CLASS(TCustomDynVarEh, TCollectionItem)
IMPLEMENT_CLASS(TDynVarEh, TCustomDynVarEh)
IMPLEMENT_CLASS(TStringVarEh, TCustomDynVarEh)
IMPLEMENT_CLASS(TCustomDynVarsEh, TCollection)
IMPLEMENT_CLASS(TDynVarsEh, TCustomDynVarsEh)
IMPLEMENT_CLASS(TStringVarsEh, TCustomDynVarsEh)

PUBLISHED_BEGIN(TDynVarEh)
  P.Property("Name", &TDynVarEh::Name, &TDynVarEh::SetName);
  P.Property("Value", &TDynVarEh::Value, [](TDynVarEh* V, const Variant& Value) { V->SetValue(Value); });
PUBLISHED_END

PUBLISHED_BEGIN(TStringVarEh)
  P.Property("Name", &TStringVarEh::Name, &TStringVarEh::SetName);
  P.Property("Value", &TStringVarEh::Value, [](TStringVarEh* V, const String& Value) { V->SetValue(Value); });
PUBLISHED_END

namespace {
const char* const SDummyVarMismatch = "DummyVar must be same as collection DummyVar";
}

// ---- TCustomDynVarEh --------------------------------------------------------------------------------------

TCustomDynVarEh::TCustomDynVarEh(TCollection* Collection) : TCollectionItem(Collection) {}

TCustomDynVarEh::~TCustomDynVarEh() = default;

// The instance is created outside any collection, so FOwnerWhenDummy is its only link to the owner
// until AddDynVar inserts it. An item class not derived from TCustomDynVarEh is rejected, and the
// object just created is freed first.
TCustomDynVarEh* TCustomDynVarEh::CreateAsDummy(TCustomDynVarsEh* AOwnerWhenDummy) {
  TObject* Obj = AOwnerWhenDummy->GetDynVarClass()->CreateInstance(nullptr);
  auto* Dummy = dynamic_cast<TCustomDynVarEh*>(Obj);
  if (!Dummy) {
    delete Obj;
    throw EListError("Invalid property value");
  }
  Dummy->FIsDummy = true;
  Dummy->FOwnerWhenDummy = AOwnerWhenDummy;
  return Dummy;
}

// Writes FData directly, so it neither turns a dummy into a member nor calls Changed.
void TCustomDynVarEh::Clear() { FData = Variant(); }

TCustomDynVarsEh* TCustomDynVarEh::VarCollection() const {
  if (FIsDummy) return FOwnerWhenDummy;
  return static_cast<TCustomDynVarsEh*>(Collection());
}

// Does nothing for a member, so setters may call it more than once: AddDynVar resets FIsDummy
// during the first call.
void TCustomDynVarEh::CheckAdoptDummy() {
  if (FIsDummy && FOwnerWhenDummy) FOwnerWhenDummy->AdoptDummy(this);
}

void TCustomDynVarEh::AssignTo(TPersistent* Dest) {
  if (auto* D = dynamic_cast<TCustomDynVarEh*>(Dest)) {
    // The name goes first: if it is already taken in the destination's collection, SetName raises
    // before the value is touched.
    D->SetName(FName);
    D->SetValue(FData);
    return;
  }
  TCollectionItem::AssignTo(Dest);
}

// Gives "Id=(Null)" for a Null value named Id and "(EmptyName)=5" for an unnamed 5. A value that
// cannot be turned into text shows as "?", so a display name can still be built.
String TCustomDynVarEh::GetDisplayName() const {
  if (FName.isEmpty() && FData.IsEmpty()) return TCollectionItem::GetDisplayName();
  String ValueText;
  if (FData.IsEmpty()) {
    ValueText = QStringLiteral("(Empty)");
  } else if (FData.IsNull()) {
    ValueText = QStringLiteral("(Null)");
  } else {
    try {
      ValueText = VarToStr(FData);
    } catch (...) {
      ValueText = QStringLiteral("?");
    }
  }
  return (FName.isEmpty() ? QStringLiteral("(EmptyName)") : FName) + u'=' + ValueText;
}

void TCustomDynVarEh::SetName(const String& Value) {
  // A dummy is checked against the collection it would join.
  if (TCustomDynVarsEh* Vars = VarCollection()) Vars->CheckDuplicateName(Value, this);
  // A dummy needs its new name before it is adopted, because AddDynVar checks FName for duplicates
  // again as it inserts the variable.
  if (FIsDummy) {
    FName = Value;
    CheckAdoptDummy();
  } else {
    FName = Value;
  }
  Changed(false);
}

void TCustomDynVarEh::SetValue(const Variant& Value) {
  // Adoption comes before the write: if joining the collection raises, the old value is still in
  // place.
  CheckAdoptDummy();
  FData = Value;
  Changed(false);
}

bool TCustomDynVarEh::GetIsNull() const {
  // Null, Unassigned and whatever compares equal to Unassigned: zero numbers and dates, False, "".
  const TVarType T = FData.VarType();
  if (T == varEmpty || T == varNull) return true;
  if (T == varBoolean) return !FData.AsBoolean();
  if (VarIsStr(FData)) return FData.RawString().isEmpty();
  if (VarIsOrdinal(FData)) return FData.RawInt64() == 0;
  if (T == varCurrency) return FData.RawInt64() == 0;
  if (T == varSingle) return FData.RawSingle() == 0.0f;
  if (T == varDouble || T == varDate) return FData.RawDouble() == 0.0;
  try {
    // Other types are compared with 0; a value that cannot be compared counts as not null.
    return VarCompareValue(FData, Variant(0)) == vrEqual;
  } catch (...) {
    return false;
  }
}

// Testing for null first keeps values such as Null or "" away from the Variant conversion; an
// empty string read by GetAsInteger gives 0 in the same way.
bool TCustomDynVarEh::GetAsBoolean() const { return GetIsNull() ? false : FData.AsBoolean(); }

void TCustomDynVarEh::SetAsBoolean(bool Value) { SetValue(Variant(Value)); }

Integer TCustomDynVarEh::GetAsInteger() const { return GetIsNull() ? 0 : FData.AsInteger(); }

void TCustomDynVarEh::SetAsInteger(Integer Value) { SetValue(Variant(Value)); }

double TCustomDynVarEh::GetAsFloat() const { return GetIsNull() ? 0.0 : FData.AsDouble(); }

void TCustomDynVarEh::SetAsFloat(double Value) { SetValue(Variant(Value)); }

Currency TCustomDynVarEh::GetAsCurrency() const { return GetIsNull() ? Currency() : FData.AsCurrency(); }

void TCustomDynVarEh::SetAsCurrency(Currency Value) { SetValue(Variant(Value)); }

TDateTime TCustomDynVarEh::GetAsDateTime() const { return GetIsNull() ? TDateTime() : FData.AsDateTime(); }

void TCustomDynVarEh::SetAsDateTime(TDateTime Value) { SetValue(Variant(Value)); }

// The variable holds only the address and does not own the object. A stored nullptr is the integer
// 0, which GetIsNull reports as null, so it reads back as nullptr.
TObject* TCustomDynVarEh::GetAsRefObject() const {
  if (GetIsNull()) return nullptr;
  return reinterpret_cast<TObject*>(NativeInt(FData.AsInt64()));
}

void TCustomDynVarEh::SetAsRefObject(TObject* Value) {
  CheckAdoptDummy();
  // A full 64-bit address: a 32-bit integer would cut the reference.
  SetValue(Variant(static_cast<long long>(reinterpret_cast<NativeInt>(Value))));
}

// Tests only for Null and Unassigned instead of calling GetIsNull, so a stored 0 reads as "0" and
// not as an empty string.
String TCustomDynVarEh::GetAsString() const { return (FData.IsNull() || FData.IsEmpty()) ? String() : VarToStr(FData); }

void TCustomDynVarEh::SetAsString(const String& Value) {
  CheckAdoptDummy();
  FData = Variant(Value);
}

// ---- TCustomDynVarsEh -------------------------------------------------------------------------------------

TCustomDynVarsEh::TCustomDynVarsEh(TPersistent* AOwner, TClass ADynVarClass)
    : TCollection(ADynVarClass), FOwner(AOwner) {
  // Virtual calls made during this constructor do not reach derived overrides, so the dummy's
  // class comes from ItemClass(), which the TCollection base has already received.
  FDummyVar = TCustomDynVarEh::CreateAsDummy(this);
}

TCustomDynVarsEh::~TCustomDynVarsEh() {
  // No EndUpdate follows: notifications stay held back while the items are destroyed.
  BeginUpdate();
  Clear();
  // The dummy is not an item, so Clear does not free it.
  delete FDummyVar;
}

void TCustomDynVarsEh::AdoptDummy(TCustomDynVarEh* Dummy) {
  if (Dummy != FDummyVar) throw Exception(SDummyVarMismatch);
  // A fresh dummy first, so that the collection always has one even when handlers run below.
  TCustomDynVarEh* NewDummy = TCustomDynVarEh::CreateAsDummy(this);
  try {
    AddDynVar(Dummy);
  } catch (...) {
    // AddDynVar has put the dummy's flags back by now and FDummyVar still points to it, so only
    // the unused replacement has to go.
    delete NewDummy;
    throw;
  }
  FDummyVar = NewDummy;
}

// Except lets a variable keep its own name or change just its case. Empty names are compared too,
// so two unnamed variables clash.
void TCustomDynVarsEh::CheckDuplicateName(const String& VarName, const TCustomDynVarEh* Except) const {
  for (Integer I = 0; I < Count(); ++I) {
    const TCustomDynVarEh* V = GetItem(I);
    if (V != Except && SameText(V->FName, VarName))
      throw Exception(Format(GridLibLanguageConsts()->DuplicateVarNameEh(), {VarName}));
  }
}

TCustomDynVarEh* TCustomDynVarsEh::FindDynVar(const String& VarName) const {
  for (Integer I = 0; I < Count(); ++I)
    if (SameText(GetItem(I)->FName, VarName)) return GetItem(I);
  return nullptr;
}

TCustomDynVarEh* TCustomDynVarsEh::GetDynVar(const String& VarName) {
  if (TCustomDynVarEh* V = FindDynVar(VarName)) return V;
  // Sets the field directly, since SetName would adopt the dummy on a mere lookup. Each miss
  // reuses the same object: asking for "A" and then "B", both absent, returns one pointer that is
  // now named "B".
  FDummyVar->FName = VarName;
  return FDummyVar;
}

TCustomDynVarEh* TCustomDynVarsEh::CreateDynVar(const String& VarName, const Variant& AValue) {
  // Checked before Add, so a duplicate name raises without leaving a blank item behind. The later
  // SetName checks again but skips the new item itself.
  CheckDuplicateName(VarName);
  auto* V = static_cast<TCustomDynVarEh*>(Add());
  V->SetName(VarName);
  V->SetValue(AValue);
  return V;
}

TCustomDynVarEh* TCustomDynVarsEh::CreateDynVar(const String& VarName, TObject* AValue) {
  CheckDuplicateName(VarName);
  auto* V = static_cast<TCustomDynVarEh*>(Add());
  V->SetName(VarName);
  V->SetAsRefObject(AValue);
  return V;
}

void TCustomDynVarsEh::AddDynVar(TCustomDynVarEh* Value) {
  CheckDuplicateName(Value->FName, Value);
  // It is a member from here on, also for the handlers the insertion runs.
  const bool WasDummy = Value->FIsDummy;
  TCustomDynVarsEh* const OldOwner = Value->FOwnerWhenDummy;
  Value->FIsDummy = false;
  Value->FOwnerWhenDummy = nullptr;
  try {
    Value->SetCollection(this);
  } catch (...) {
    // A failed insertion restores the dummy state, so the variable can still be adopted later.
    Value->FIsDummy = WasDummy;
    Value->FOwnerWhenDummy = OldOwner;
    throw;
  }
}

void TCustomDynVarsEh::RemoveDynVar(TCustomDynVarEh* Value) {
  // A null variable or one from another collection is ignored.
  if (Value && Value->Collection() == this) Value->SetCollection(nullptr);
}

void TCustomDynVarsEh::DeleteDynVar(const String& VarName) { delete FindDynVar(VarName); }

void TCustomDynVarsEh::AssignValues(TCustomDynVarsEh* Value) {
  for (Integer I = 0; I < Value->Count(); ++I) {
    TCustomDynVarEh* Src = Value->GetItem(I);
    // Assign copies the name as well, so a destination "id" matched by a source "ID" takes over
    // the source's spelling.
    if (TCustomDynVarEh* Dest = FindDynVar(Src->FName)) Dest->Assign(Src);
  }
}

namespace {
// Same type, same value (or both Unassigned) and the same answer to IsNull.
bool VarsEqual(const Variant& VA, const Variant& VB, bool NullA, bool NullB) {
  if (VA.VarType() != VB.VarType()) return false;
  if (!VA.IsEmpty()) {
    try {
      if (!(VA == VB)) return false;
    } catch (...) {
      return false;
    }
  }
  return NullA == NullB;
}
}  // namespace

// Compares position by position, so the same variables in another order are not equal. Names must
// match in case here, unlike in lookups.
bool TCustomDynVarsEh::IsEqual(TCustomDynVarsEh* Value) const {
  if (!Value || Value->Count() != Count()) return false;
  for (Integer I = 0; I < Count(); ++I) {
    const TCustomDynVarEh* A = GetItem(I);
    const TCustomDynVarEh* B = Value->GetItem(I);
    if (A->FName != B->FName) return false;
    if (!VarsEqual(A->FData, B->FData, A->GetIsNull(), B->GetIsNull())) return false;
  }
  return true;
}

void TCustomDynVarsEh::AssignTo(TPersistent* Dest) {
  if (auto* D = dynamic_cast<TCustomDynVarsEh*>(Dest)) {
    // The qualified call runs TCollection's own Assign even if the destination's class overrides
    // it.
    D->TCollection::Assign(this);
    return;
  }
  TCollection::AssignTo(Dest);
}

// The changed item is not passed on; a handler learns only which collection changed.
void TCustomDynVarsEh::Update(TCollectionItem*) {
  if (OnChange) OnChange(this);
}

// ---- TStringVarsEh ---------------------------------------------------------------------------------------

namespace {
[[noreturn]] void MissingVariable(const String& VarName) {
  throw Exception(QStringLiteral("A Variable named '%1' doesn't exist in the Collection '%2'")
                      .arg(VarName, TStringVarsEh::StaticClass()->ClassName()));
}
}  // namespace

String TStringVarsEh::GetVarValue(const String& VarName) const {
  TStringVarEh* V = FindDynVar(VarName);
  if (!V) MissingVariable(VarName);
  return V->Value();
}

// Uses FindDynVar rather than DynVar, so a misspelt name raises instead of creating a variable
// through the dummy.
void TStringVarsEh::SetVarValue(const String& VarName, const String& Value) {
  TStringVarEh* V = FindDynVar(VarName);
  if (!V) MissingVariable(VarName);
  V->SetValue(Value);
}

String TStringVarsEh::GetAsTextString() const {
  String Result;
  for (Integer I = 0; I < Count(); ++I) Result += Items(I)->Name() + u'=' + Items(I)->Value() + sLineBreak;
  return Result;
}

void TStringVarsEh::SetFromTextString(const String& TextString) {
  BeginUpdate();
  // The guard ends the update even when a repeated name raises in the loop; otherwise the
  // collection would stay locked against notifications.
  auto Cleanup = ScopeGuard([&] { EndUpdate(); });
  Clear();
  const qsizetype N = TextString.size();
  qsizetype Start = 0;
  while (Start < N) {
    qsizetype End = Start;
    while (End < N && TextString[End] != u'\r' && TextString[End] != u'\n') ++End;
    const String Line = TextString.mid(Start, End - Start);
    // Only the first "=" splits the line: "x=a=b" gives the name "x" and the value "a=b". An empty
    // line creates a variable with an empty name.
    const qsizetype Eq = Line.indexOf(u'=');
    if (Eq < 0)
      CreateDynVar(Line, String());
    else
      CreateDynVar(Line.left(Eq), Line.mid(Eq + 1));
    // Steps over the LF of a CR LF pair so that it does not count as another line. For "a=1", CR
    // LF, "b", End moves from 3 to 4 and the next line starts at 5. A final line break adds no
    // variable, because Start then equals N.
    if (End < N && TextString[End] == u'\r' && End + 1 < N && TextString[End + 1] == u'\n') ++End;
    Start = End + 1;
  }
}
