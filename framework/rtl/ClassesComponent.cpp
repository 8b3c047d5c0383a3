// TPersistent, TInterfacedPersistent, TComponent and the class registry.
#include <algorithm>

#include "framework/rtl/Classes.h"
#include "framework/rtl/IdentKey.h"

// Provides copying between persistent objects, the ownership tree of components, and a registry
// that finds classes by name. Components are linked through FComponents and FOwner, which Insert
// and Remove change together along with an optional name index. Removal is announced through
// Notification, which travels down the owned components, while FFreeNotifies links components that
// do not share an owner. An owner frees what it owns, and a component destroyed on its own first
// tells its clients, then frees its children and finally leaves its owner. The registry is
// separate from the tree and guarded by its own mutex.
IMPLEMENT_CLASS(TPersistent, TObject)
IMPLEMENT_CLASS(TInterfacedPersistent, TPersistent)
IMPLEMENT_CLASS(TComponent, TPersistent)

namespace {
const char* const SListIndexError = "List index out of bounds (%d)";
}

// ---- TPersistent -----------------------------------------------------------------------------------
void TPersistent::Assign(TPersistent* Source) {
  // Copying is tried from both sides: a class can override Assign to read a source, or AssignTo to
  // write itself into a destination. If neither handles the pair, AssignTo ends in AssignError.
  if (Source)
    Source->AssignTo(this);
  else
    AssignError(nullptr);
}

void TPersistent::AssignTo(TPersistent* Dest) { Dest->AssignError(this); }

// Runs on the destination, so ClassName() is the target type, as in "Cannot assign a TCollection
// to a TComponent". It always throws.
void TPersistent::AssignError(TPersistent* Source) {
  const String SourceName = Source ? Source->ClassName() : QStringLiteral("nil");
  throw EConvertError(QStringLiteral("Cannot assign a %1 to a %2").arg(SourceName, ClassName()));
}

void TPersistent::DefineProperties(TFiler*) {}

String TPersistent::GetNamePath() const {
  String Result = ClassName();
  if (TPersistent* O = GetOwner()) {
    const String S = O->GetNamePath();
    // An owner without a path adds nothing, which avoids a leading dot.
    if (!S.isEmpty()) Result = S + u'.' + Result;
  }
  return Result;
}

// ---- TInterfacedPersistent -------------------------------------------------------------------------
HResult TInterfacedPersistent::QueryInterface(const TGUID& IID, void** Obj) {
  if (!Obj) return E_NOINTERFACE;
  *Obj = nullptr;
  return GetInterfaceOf<IInterface>(this, IID, Obj) ? S_OK : E_NOINTERFACE;
}

Integer TInterfacedPersistent::_AddRef() {
  // Reference counting is passed on to the owner, so holding an interface to this object keeps the
  // owner's count up. Without an owner that offers IInterface nothing is counted, and -1 is
  // returned.
  IInterface* O = dynamic_cast<IInterface*>(GetOwner());
  return O ? O->_AddRef() : -1;
}

Integer TInterfacedPersistent::_Release() {
  IInterface* O = dynamic_cast<IInterface*>(GetOwner());
  return O ? O->_Release() : -1;
}

// ---- identifiers -----------------------------------------------------------------------------------
bool IsValidIdent(const String& Ident, bool AllowDots) {
  if (Ident.isEmpty()) return false;
  // Only ASCII letters, digits and the underscore count, and a digit cannot come first.
  auto Alpha = [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_'; };
  auto AlphaNum = [&](QChar c) { return Alpha(c) || (c >= u'0' && c <= u'9'); };
  if (!Alpha(Ident[0])) return false;
  for (qsizetype i = 1; i < Ident.size(); ++i) {
    const QChar c = Ident[i];
    // A dot must stand between two parts, and the next part must start with a letter or
    // underscore. With AllowDots, Unit1.Form passes, while "A.", "A..B" and "A.1" fail.
    if (AllowDots && c == u'.') {
      if (Ident[i - 1] == u'.' || i + 1 == Ident.size()) return false;
      if (!Alpha(Ident[i + 1])) return false;
      continue;
    }
    if (!AlphaNum(c)) return false;
  }
  return true;
}

// ---- TComponent ------------------------------------------------------------------------------------
TComponent::TComponent(TComponent* AOwner) {
  if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
  // Marks the whole subtree as being destroyed before anyone is told, so clients notified below
  // can already see the state.
  Destroying();
  // Tell every client that this component goes. Each client is taken off the list before it is told, so a
  // client whose Notification does not reach the base class cannot make this loop spin.
  while (!FFreeNotifies.empty()) {
    TComponent* Client = FFreeNotifies.back();
    FFreeNotifies.pop_back();
    // The link is held on both sides. Dropping the client's entry as well keeps its own destructor
    // from later calling this component after it is gone.
    Client->RemoveNotification(this);
    Client->Notification(this, opRemove);
  }
  // Children go while FOwner is still set; leaving the owner comes last and broadcasts opRemove to
  // the components that remain there.
  DestroyComponents();
  if (FOwner) FOwner->RemoveComponent(this);
}

void TComponent::DestroyComponents() {
  while (!FComponents.empty()) {
    TComponent* Instance = FComponents.back();
    // Remove clears the child's FOwner, so its destructor skips RemoveComponent and does not reach
    // back into this list.
    Remove(Instance);
    delete Instance;
  }
}

void TComponent::Destroying() {
  // A component already marked stops the descent, so repeated calls do not walk the subtree again.
  if (FComponentState.Contains(csDestroying)) return;
  FComponentState << csDestroying;
  for (TComponent* C : FComponents) C->Destroying();
}

TComponent* TComponent::FindComponent(const String& AName) const {
  if (AName.isEmpty()) return nullptr;
  // Once the index exists, its answer is final and the list is not searched. Insert, Remove and
  // SetName must therefore keep it current. Only direct components are found, not those nested
  // deeper.
  if (FNameIndex) return FNameIndex->value(TIdentKey{AName}, nullptr);
  // Names of another length never match (case is folded unit by unit).
  for (TComponent* C : FComponents)
    if (C->FName.size() == AName.size() && C->FName.compare(AName, Qt::CaseInsensitive) == 0) return C;
  return nullptr;
}

void TComponent::IndexName(TComponent* AComponent) {
  if (!FNameIndex || AComponent->FName.isEmpty()) return;
  // Names are unique within an owner (ValidateRename); should two ever meet, the list is searched again in its order.
  TIdentKey Key{AComponent->FName};
  // Dropping the index returns FindComponent to the list search, which yields the first match. It
  // is not rebuilt until an Insert brings the list to exactly NameIndexFrom entries.
  if (FNameIndex->contains(Key))
    FNameIndex.reset();
  else
    FNameIndex->insert(std::move(Key), AComponent);
}

void TComponent::UnindexName(TComponent* AComponent, const String& Name) {
  if (!FNameIndex || Name.isEmpty()) return;
  const auto It = FNameIndex->constFind(TIdentKey{Name});
  // The value is compared too, so an entry that belongs to another component of the same name
  // stays.
  if (It != FNameIndex->cend() && It.value() == AComponent) FNameIndex->erase(It);
}

void TComponent::FreeNotification(TComponent* AComponent) {
  if (!AComponent || AComponent == this) return;
  // Siblings hear of each other through their owner's broadcast; everything else registers both ways.
  if (!FOwner || AComponent->FOwner != FOwner) {
    // This test also ends the mutual recursion: A adds B, B adds A, and the call back into A finds
    // B already listed.
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) == FFreeNotifies.end()) {
      FFreeNotifies.push_back(AComponent);
      AComponent->FreeNotification(this);
    }
  }
  FComponentState << csFreeNotification;
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
  if (!AComponent) return;
  RemoveNotification(AComponent);
  AComponent->RemoveNotification(this);
}

void TComponent::RemoveNotification(TComponent* AComponent) {
  auto it = std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent);
  if (it != FFreeNotifies.end()) FFreeNotifies.erase(it);
  // The flag is cleared only when the last client is gone.
  if (FFreeNotifies.empty()) FComponentState >> csFreeNotification;
}

void TComponent::InsertComponent(TComponent* AComponent) {
  if (!AComponent) return;
  // An owner cycle would free its members twice.
  for (const TComponent* O = this; O; O = O->FOwner)
    if (O == AComponent)
      throw EComponentError(QStringLiteral("Cannot insert %1 into its own components").arg(AComponent->FName));
  // Everything that can refuse the component comes before it leaves its former owner, so a refusal
  // here leaves the old ownership intact.
  AComponent->ValidateContainer(this);
  // An empty current name makes this count as a rename from nothing, so a named component is
  // checked against the names here and an unnamed one passes.
  ValidateRename(AComponent, String(), AComponent->FName);
  if (AComponent->FOwner) AComponent->FOwner->RemoveComponent(AComponent);
  Insert(AComponent);
  if (FComponentState.Contains(csDesigning)) AComponent->SetDesigning(true);
  // Sent after linking, so the new component is among those that hear of its own insertion.
  Notification(AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
  if (!AComponent || AComponent->FOwner != this) return;
  // The base check cannot fail here, because FindComponent returns null for an empty name.
  ValidateRename(AComponent, AComponent->FName, String());
  // Sent while the component is still in the list, so it also hears of its own removal and can
  // drop its references.
  Notification(AComponent, opRemove);
  Remove(AComponent);
}

void TComponent::Insert(TComponent* AComponent) {
  FComponents.push_back(AComponent);
  AComponent->FOwner = this;
  // Small lists do without an index. It is built when the count reaches NameIndexFrom, and later
  // insertions add to it one at a time.
  if (FNameIndex) {
    IndexName(AComponent);
  } else if (FComponents.size() == NameIndexFrom) {
    FNameIndex = std::make_unique<QHash<TIdentKey, TComponent*>>();
    FNameIndex->reserve(qsizetype(NameIndexFrom) * 2);
    // The new component is already in the list and is covered by this loop. If two names collide,
    // IndexName drops the index and the remaining calls do nothing.
    for (TComponent* C : FComponents) IndexName(C);
  }
}

// Only unlinks: it neither notifies nor frees. The name entry must go as well, or FindComponent
// could return a component that is no longer owned.
void TComponent::Remove(TComponent* AComponent) {
  auto it = std::find(FComponents.begin(), FComponents.end(), AComponent);
  if (it != FComponents.end()) {
    FComponents.erase(it);
    UnindexName(AComponent, AComponent->FName);
  }
  AComponent->FOwner = nullptr;
}

// The owner's path is not prefixed, unlike in TPersistent. An unnamed component gives an empty
// path, which others treat as having none.
String TComponent::GetNamePath() const { return FName; }

bool TComponent::IsImplementorOf(IInterface* I) const {
  // An interface pointer may differ in address from the object that implements it, so both sides
  // are brought to TObject before comparing.
  return I && dynamic_cast<TObject*>(I) == static_cast<const TObject*>(this);
}

TComponent* TComponent::Components(Integer Index) const {
  if (Index < 0 || Index >= ComponentCount()) TList::Error(SListIndexError, Index);
  return FComponents[Index];
}

Integer TComponent::ComponentIndex() const {
  if (!FOwner) return -1;
  auto& v = FOwner->FComponents;
  auto it = std::find(v.begin(), v.end(), this);
  return it == v.end() ? -1 : Integer(it - v.begin());
}

void TComponent::SetComponentIndex(Integer Value) {
  if (!FOwner) return;
  auto& v = FOwner->FComponents;
  const Integer I = ComponentIndex();
  if (I < 0) return;
  // Out-of-range positions are clamped, not rejected: with four components, 9 becomes 3 and -5
  // becomes 0.
  Value = std::clamp(Value, 0, Integer(v.size()) - 1);
  if (Value == I) return;
  v.erase(v.begin() + I);
  v.insert(v.begin() + Value, this);
}

void TComponent::SetName(const String& NewName) {
  // This comparison is case-sensitive, so changing button1 to Button1 goes ahead; ValidateRename
  // ignores case and does not see it as a clash with itself.
  if (FName == NewName) return;
  if (!NewName.isEmpty() && !IsValidIdent(NewName))
    throw EComponentError(QStringLiteral("'%1' is not a valid component name").arg(NewName));
  // The owner does the check because names must be unique among its components. Without an owner,
  // the null component makes the base check pass.
  if (FOwner)
    FOwner->ValidateRename(this, FName, NewName);
  else
    ValidateRename(nullptr, FName, NewName);
  // A copy is needed because ChangeName overwrites FName, and the index entry can only be found
  // under the old name.
  const String OldName = FName;
  ChangeName(NewName);
  if (FOwner && FOwner->FNameIndex && FName != OldName) {
    // The old entry must go first: after a change of case only, it would look like a duplicate and
    // make IndexName drop the whole index.
    FOwner->UnindexName(this, OldName);
    FOwner->IndexName(this);
  }
}

void TComponent::ChangeName(const String& NewName) { FName = NewName; }

void TComponent::SetSubComponent(bool IsSubComponent) {
  if (IsSubComponent)
    FComponentStyle << csSubComponent;
  else
    FComponentStyle >> csSubComponent;
}

// Stores one method name per event property, matching property names without regard to case. An
// empty method name deletes the entry, so EventMethodName returns an empty string for an unset
// event.
void TComponent::SetEventMethodName(const String& PropName, const String& MethodName) {
  auto it = std::find_if(FEventMethods.begin(), FEventMethods.end(),
                         [&](const auto& p) { return p.first.compare(PropName, Qt::CaseInsensitive) == 0; });
  if (MethodName.isEmpty()) {
    if (it != FEventMethods.end()) FEventMethods.erase(it);
  } else if (it != FEventMethods.end()) {
    it->second = MethodName;
  } else {
    FEventMethods.emplace_back(PropName, MethodName);
  }
}

String TComponent::EventMethodName(const String& PropName) const {
  for (const auto& p : FEventMethods)
    if (p.first.compare(PropName, Qt::CaseInsensitive) == 0) return p.second;
  return String();
}

HResult TComponent::QueryInterface(const TGUID& IID, void** Obj) {
  if (!Obj) return E_NOINTERFACE;
  *Obj = nullptr;
  // Only the root interface is answered here. On success a reference has been added, which the
  // caller must release; on failure the output stays null.
  if (IID != IInterface::IID) return E_NOINTERFACE;
  IInterface* Root = dynamic_cast<IInterface*>(this);
  if (!Root) return E_NOINTERFACE;
  Root->_AddRef();
  *Obj = Root;
  return S_OK;
}

void TComponent::Loaded() { FComponentState >> csLoading; }

void TComponent::Loading() { FComponentState << csLoading; }

void TComponent::Updating() { FComponentState << csUpdating; }

void TComponent::Updated() { FComponentState >> csUpdating; }

void TComponent::GetChildren(const TGetChildProc&, TComponent*) {}

TComponent* TComponent::GetChildOwner() { return nullptr; }

TComponent* TComponent::GetChildParent() { return this; }

void TComponent::SetChildOrder(TComponent*, Integer) {}

void TComponent::SetParentComponent(TComponent*) {}

void TComponent::SetDesigning(bool Value, bool SetChildren) {
  if (Value)
    FComponentState << csDesigning;
  else
    FComponentState >> csDesigning;
  // With SetChildren the state spreads through the whole subtree; without it only this component
  // changes.
  if (SetChildren)
    for (TComponent* C : FComponents) C->SetDesigning(Value, true);
}

void TComponent::SetInline(bool Value) {
  if (Value)
    FComponentState << csInline;
  else
    FComponentState >> csInline;
}

void TComponent::SetDesignInstance(bool Value) {
  if (Value)
    FComponentState << csDesignInstance;
  else
    FComponentState >> csDesignInstance;
}

void TComponent::SetAncestor(bool Value) {
  if (Value)
    FComponentState << csAncestor;
  else
    FComponentState >> csAncestor;
  // Always reaches the whole subtree, whereas the inline, reading, writing and fixup flags touch
  // only the component itself.
  for (TComponent* C : FComponents) C->SetAncestor(Value);
}

void TComponent::SetReading(bool Value) {
  if (Value)
    FComponentState << csReading;
  else
    FComponentState >> csReading;
}

void TComponent::SetWriting(bool Value) {
  if (Value)
    FComponentState << csWriting;
  else
    FComponentState >> csWriting;
}

void TComponent::SetFixups(bool Value) {
  if (Value)
    FComponentState << csFixups;
  else
    FComponentState >> csFixups;
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
  // A component that is going away is unlinked in both directions before the news travels further.
  // An override that does not call this base version skips both the unlinking and the descent.
  if (Operation == opRemove && AComponent) RemoveFreeNotification(AComponent);
  // The owned components may change while they are told; walk from the end and re-clamp.
  Integer I = ComponentCount() - 1;
  while (I >= 0) {
    TComponent* C = FComponents[I];
    // Insertions are not passed to a component that ignores them and owns nothing; one with
    // children is still called so that they hear of it. Removals reach every component visited.
    if (Operation != opInsert || !C->FInsertionsIgnored || !C->FComponents.empty()) C->Notification(AComponent, Operation);
    --I;
    if (I >= ComponentCount()) I = ComponentCount() - 1;
  }
}

// Also checked when a named component is inserted (it is not ours yet then), so an owner never holds two
// components of one name.
void TComponent::ValidateRename(TComponent* AComponent, const String& CurName, const String& NewName) {
  // Clearing a name passes, since an empty name is never found, and so does a change of case only.
  if (AComponent && CurName.compare(NewName, Qt::CaseInsensitive) != 0 && FindComponent(NewName))
    throw EComponentError(QStringLiteral("A component named %1 already exists").arg(NewName));
}

// Lets both sides object: an override here speaks for the container, and ValidateInsert speaks for
// the component being inserted.
void TComponent::ValidateContainer(TComponent* AComponent) { AComponent->ValidateInsert(this); }

void TComponent::ValidateInsert(TComponent*) {}

// ---- class registry --------------------------------------------------------------------------------
namespace {
struct TClassRegistry {
  std::mutex Lock;
  QHash<String, TClass> Classes;  // by lower-case name, class names and aliases
  // The registry is built on first use, so classes can be registered during static initialization
  // whatever the order of the source files.
  static TClassRegistry& Instance() {
    static TClassRegistry r;
    return r;
  }
};

String Key(const String& Name) {
  // Class names are plain ASCII: lowered here without the general case tables (hundreds of classes are
  // registered at every start).
  String k = Name;
  for (QChar& c : k) {
    const char16_t u = c.unicode();
    // The first non-ASCII character abandons the partly lowered copy and lowers the original name
    // in full.
    if (u >= 0x80) return Name.toLower();
    // Upper and lower case ASCII letters lie 32 apart: A is 65 and a is 97.
    if (u >= u'A' && u <= u'Z') c = QChar(char16_t(u + 32));
  }
  return k;
}
}  // namespace

void RegisterClass(TClass AClass) {
  if (!AClass) return;
  auto& R = TClassRegistry::Instance();
  std::lock_guard<std::mutex> g(R.Lock);
  // Ancestors come along (down to TPersistent), so a reader can create any of them by name.
  for (TClass C = AClass; C && C != TObject::StaticClass(); C = C->ClassParent()) {
    const String K = Key(C->ClassName());
    auto it = R.Classes.constFind(K);
    if (it != R.Classes.constEnd()) {
      // A class already present ends the walk, as its ancestors were entered along with it.
      // Registering a class twice is therefore harmless.
      if (it.value() == C) break;
      // Only a clash on the requested class itself is an error, thrown before anything has been
      // inserted. A clash on an ancestor just ends the walk.
      if (C == AClass) throw EFilerError(QStringLiteral("A class named %1 already exists").arg(C->ClassName()));
      break;
    }
    R.Classes.insert(K, C);
    // Tested after the insertion, so TPersistent itself is registered too.
    if (C == TPersistent::StaticClass()) break;
  }
}

void RegisterClasses(std::initializer_list<TClass> AClasses) {
  for (TClass C : AClasses) RegisterClass(C);
}

void RegisterClassAlias(TClass AClass, const String& Alias) {
  if (!AClass || Alias.isEmpty()) return;
  // Called before the lock is taken, because RegisterClass locks the same mutex and std::mutex
  // cannot be locked twice by one thread.
  RegisterClass(AClass);
  auto& R = TClassRegistry::Instance();
  std::lock_guard<std::mutex> g(R.Lock);
  // An existing entry under this name is replaced, without the clash check that RegisterClass
  // makes.
  R.Classes.insert(Key(Alias), AClass);
}

void UnRegisterClass(TClass AClass) {
  auto& R = TClassRegistry::Instance();
  std::lock_guard<std::mutex> g(R.Lock);
  // Searching by value removes the class name and all its aliases together. Ancestors that were
  // registered along with the class stay.
  for (auto it = R.Classes.begin(); it != R.Classes.end();)
    if (it.value() == AClass)
      it = R.Classes.erase(it);
    else
      ++it;
}

void UnRegisterClasses(std::initializer_list<TClass> AClasses) {
  for (TClass C : AClasses) UnRegisterClass(C);
}

// Looks the name up without regard to case and returns null if it is unknown; FindClass throws
// instead.
TClass GetClass(const String& AClassName) {
  auto& R = TClassRegistry::Instance();
  std::lock_guard<std::mutex> g(R.Lock);
  return R.Classes.value(Key(AClassName), nullptr);
}

TClass FindClass(const String& ClassName) {
  TClass C = GetClass(ClassName);
  if (!C) throw EClassNotFound(QStringLiteral("Class %1 not found").arg(ClassName));
  return C;
}
