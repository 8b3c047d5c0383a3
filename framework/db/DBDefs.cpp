// Field and index definitions: the structure a data set reports before (or without) creating fields.
#include "framework/db/DB.h"
#include "framework/rtl/ScopeGuard.h"

// ---- TNamedItem / TDefCollection ----------------------------------------------------------------------------
IMPLEMENT_CLASS(TNamedItem, TCollectionItem)

void TNamedItem::SetName(const String& Value) {
  // An unchanged name must leave here: the search below looks at every item, this one included,
  // and would report the name as a duplicate of itself.
  if (Value == FName) return;
  if (auto* C = dynamic_cast<TDefCollection*>(Collection())) {
    // Empty names skip the test, so several unnamed items can stand in one collection.
    if (!Value.isEmpty() && C->IndexOf(Value) >= 0) {
      // The collection's owner need not be a component: a list of child definitions belongs to a
      // TFieldDef. The cast then gives null and the message names the collection's class instead.
      TComponent* Owner = dynamic_cast<TComponent*>(C->Owner());
      DatabaseErrorFmt(SDBDuplicateName, {Value, Owner ? Owner->Name() : C->ClassName()}, Owner);
    }
  }
  FName = Value;
  // Reported after the name is stored, so that whoever reacts reads the new one.
  Changed(false);
}

IMPLEMENT_CLASS(TDefCollection, TOwnedCollection)

TDefCollection::TDefCollection(TDataSet* ADataSet, TPersistent* AOwner, TClass AClass)
    : TOwnedCollection(AOwner, AClass), FDataSet(ADataSet) {}

// Gives null for an unknown name. TFieldDefs::Find and TIndexDefs::Find build on it and raise an
// error instead.
TNamedItem* TDefCollection::Find(const String& AName) const {
  const Integer I = IndexOf(AName);
  return I < 0 ? nullptr : static_cast<TNamedItem*>(Items(I));
}

void TDefCollection::GetItemNames(TStrings* List) const {
  List->BeginUpdate();
  List->Clear();
  for (Integer I = 0; I < Count(); ++I) {
    const String& N = static_cast<TNamedItem*>(Items(I))->Name();
    // Unnamed items are left out, so a position in List need not be the item's index in the
    // collection.
    if (!N.isEmpty()) List->Add(N);
  }
  List->EndUpdate();
}

// Linear search that ignores case. The first match wins, and -1 means that there is none.
Integer TDefCollection::IndexOf(const String& AName) const {
  for (Integer I = 0; I < Count(); ++I)
    if (static_cast<TNamedItem*>(Items(I))->Name().compare(AName, Qt::CaseInsensitive) == 0) return I;
  return -1;
}

// A change to the collection makes it count as not up to date, so that TFieldDefs::Update asks the
// data set again. The data set itself is told through DefChanged, except while it is still
// loading.
void TDefCollection::Update(TCollectionItem* Item) {
  (void)Item;
  FUpdated = false;
  if (FDataSet && !FDataSet->ComponentState().Contains(csLoading)) FDataSet->DefChanged(this);
}

// Items get no default name here; TFieldDefs has its own version that makes one up.
void TDefCollection::SetItemName(TCollectionItem* Item) { (void)Item; }

// ---- TFieldDef ------------------------------------------------------------------------------------------------
IMPLEMENT_CLASS(TFieldDef, TNamedItem)

TFieldDef::TFieldDef(TCollection* Collection) : TNamedItem(Collection) {
  // The number is taken from the count at creation, and nothing here renumbers the definition
  // later. In a collection that is not a TFieldDefs, FFieldNo keeps its initial value.
  if (auto* Defs = dynamic_cast<TFieldDefs*>(Collection)) FFieldNo = Defs->Count() + 1;
}

// Stores type and size directly instead of through SetDataType, so the given Size stands without
// the type's defaults: ftBCD with Size 2 keeps 2, where SetDataType would make it 4. A duplicate
// name throws in SetName before the rest is stored.
TFieldDef::TFieldDef(TFieldDefs* Owner, const String& Name, TFieldType DataType, Integer Size, bool Required,
                     Integer FieldNo)
    : TNamedItem(Owner) {
  SetName(Name);
  FDataType = DataType;
  FSize = Size;
  if (Required) FAttributes << faRequired;
  FFieldNo = FieldNo;
}

// The cast is unchecked: a definition has to live in a TFieldDefs or in no collection, in which
// case the result is null.
TFieldDefs* TFieldDef::Collection() const { return static_cast<TFieldDefs*>(TNamedItem::Collection()); }

// Copies another definition with its children. FFieldNo is not copied, so the target keeps its own
// number; a source of another class goes to the inherited Assign.
void TFieldDef::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TFieldDef*>(Source);
  if (!S) {
    TNamedItem::Assign(Source);
    return;
  }
  if (Collection()) Collection()->BeginUpdate();
  {
    // Runs at the end of the inner block and also when SetName throws on a duplicate; otherwise
    // the collection would stay in its update bracket.
    auto Cleanup = ScopeGuard([&] {
      if (Collection()) Collection()->EndUpdate();
    });
    SetName(S->Name());
    FDataType = S->FDataType;
    FSize = S->FSize;
    FPrecision = S->FPrecision;
    FAttributes = S->FAttributes;
    FInternalCalcField = S->FInternalCalcField;
    // ChildDefs() creates the list on demand, so the test keeps a source without children from
    // leaving an empty list here.
    if (S->HasChildDefs()) ChildDefs()->Assign(S->FChildDefs);
  }
  Changed(false);
}

// Changes the type, resets the precision and gives the size its default for the type. It therefore
// has to run before SetSize and SetPrecision, as TFieldDefs::Add does with the size.
void TFieldDef::SetDataType(TFieldType Value) {
  FDataType = Value;
  FPrecision = 0;
  switch (Value) {
    case ftString:
    case ftWideString:
    case ftFixedChar:
    case ftFixedWideChar:
      // Text types keep a size already set: 50 stays 50, and 0 becomes 20. The decimal and byte
      // types below replace whatever was there.
      if (FSize == 0) FSize = 20;
      break;
    case ftBCD:
      FSize = 4;
      break;
    case ftFMTBcd:
      FSize = 8;
      break;
    case ftBytes:
    case ftVarBytes:
      FSize = 16;
      break;
    case ftGuid:
      FSize = 38;
      break;
    default:
      // Blob types keep their size. Other types drop it, so a definition changed from ftString
      // with 30 to ftInteger ends with 0.
      if (!ftBlobTypes.Contains(Value)) FSize = 0;
      break;
  }
  Changed(false);
}

Integer TFieldDef::Size() const { return FSize; }

void TFieldDef::SetSize(Integer Value) {
  if (Value < 0) DatabaseError(SInvalidFieldSize);
  FSize = Value;
  Changed(false);
}

void TFieldDef::SetPrecision(Integer Value) {
  FPrecision = Value;
  Changed(false);
}

void TFieldDef::SetAttributes(TFieldAttributes Value) {
  FAttributes = Value;
  Changed(false);
}

// Switches faRequired alone; the other attributes stay as they are.
void TFieldDef::SetRequired(bool Value) {
  if (Value)
    FAttributes << faRequired;
  else
    FAttributes >> faRequired;
  Changed(false);
}

// Creates the list of child definitions on first use. Passing this definition as owner lets
// DataSetOf find the data set, and FParentDef lets ParentDef climb back up.
TFieldDefs* TFieldDef::ChildDefs() {
  if (!FChildDefs) {
    FChildDefs = new TFieldDefs(this);
    FChildDefs->FParentDef = this;
  }
  return FChildDefs;
}

// Answers without creating the list, which a call of ChildDefs() would do. Test this before
// walking down.
bool TFieldDef::HasChildDefs() const { return FChildDefs && FChildDefs->Count() > 0; }

// The parent is kept by the collection, where ChildDefs stored it, not by the single definition.
TFieldDef* TFieldDef::ParentDef() const { return Collection() ? Collection()->ParentDef() : nullptr; }

// A data set may choose its own field classes; without one the table in DefaultFieldClass decides.
// The result can be null, which CreateField turns into an error.
TClass TFieldDef::FieldClass() const {
  TDataSet* DS = Collection() ? Collection()->DataSet() : nullptr;
  return DS ? DS->GetFieldClass(FDataType) : DefaultFieldClass(FDataType);
}

// Builds a field from the definition. An empty FieldName stands for the definition's own name, and
// the caller gets a field that is completely set up or an exception.
TField* TFieldDef::CreateField(TComponent* Owner, TObjectField* ParentField, const String& FieldName,
                               bool CreateChildren) {
  (void)CreateChildren;
  TClass Cls = FieldClass();
  if (!Cls) DatabaseErrorFmt(SUnknownFieldType, {Name()});
  TField* Field = dynamic_cast<TField*>(Cls->CreateInstance(Owner));
  if (!Field) DatabaseErrorFmt(SUnknownFieldType, {Name()});
  try {
    Field->SetFieldName(FieldName.isEmpty() ? Name() : FieldName);
    Field->SetFieldType(FDataType);
    // One class can serve several types: TStringField starts as ftString and takes over
    // ftFixedChar here. A field that reports ftUnknown is left alone.
    if (Field->DataType() != FDataType && Field->DataType() != ftUnknown) Field->SetDataType(FDataType);
    // The decimal types carry their number of decimals in Size, so they count as sized whatever
    // ftFixedSizeTypes says. A size of 0 is passed on for blobs alone; elsewhere the class keeps
    // its own default, such as 20 for TStringField.
    const bool SizedType = !ftFixedSizeTypes.Contains(FDataType) || FDataType == ftBCD || FDataType == ftFMTBcd;
    if (SizedType && (FSize > 0 || ftBlobTypes.Contains(FDataType))) Field->SetSize(FSize);
    Field->SetRequired(FAttributes.Contains(faRequired));
    if (FAttributes.Contains(faReadonly)) Field->SetReadOnly(true);
    Field->SetFieldKind(FInternalCalcField ? fkInternalCalc : fkData);
    // The fallbacks differ by class: TFMTBCDField gets 15 when no precision is set, TFloatField
    // keeps its own, and TBCDField takes the value as it is, 0 included.
    if (auto* B = dynamic_cast<TBCDField*>(Field))
      B->SetPrecision(FPrecision);
    else if (auto* FB = dynamic_cast<TFMTBCDField*>(Field))
      FB->SetPrecision(FPrecision > 0 ? FPrecision : 15);
    else if (auto* FF = dynamic_cast<TFloatField*>(Field); FF && FPrecision > 0)
      FF->SetPrecision(FPrecision);
    Field->SetParentField(ParentField);
    // A field with a parent is reached through that parent and does not join the data set itself.
    if (!ParentField) {
      TDataSet* DS = Collection() ? Collection()->DataSet() : nullptr;
      // Joining comes last: the setters above ran without a data set, and SetDataSet checks the
      // finished name against the fields already there.
      Field->SetDataSet(DS);
    }
  } catch (...) {
    // A field that fails halfway, for example on a name the data set already has, is freed before
    // the error goes on.
    delete Field;
    throw;
  }
  return Field;
}

// ---- TFieldDefs -----------------------------------------------------------------------------------------------
IMPLEMENT_CLASS(TFieldDefs, TDefCollection)

namespace {
// Finds the data set for a list of definitions: the owner itself, or for child definitions the
// data set of the owning definition's collection. Nested lists thus share the data set of the
// outermost one.
TDataSet* DataSetOf(TPersistent* AOwner) {
  if (auto* DS = dynamic_cast<TDataSet*>(AOwner)) return DS;
  if (auto* Def = dynamic_cast<TFieldDef*>(AOwner)) return Def->Collection() ? Def->Collection()->DataSet() : nullptr;
  return nullptr;
}
}  // namespace

TFieldDefs::TFieldDefs(TPersistent* AOwner) : TDefCollection(DataSetOf(AOwner), AOwner, TFieldDef::StaticClass()) {}

TFieldDefs::~TFieldDefs() = default;

TFieldDef* TFieldDefs::AddFieldDef() { return static_cast<TFieldDef*>(Add()); }

// Adds a finished definition or none at all; an empty name is refused before anything is created.
void TFieldDefs::Add(const String& Name, TFieldType DataType, Integer Size, bool Required) {
  if (Name.isEmpty()) DatabaseError(SFieldNameMissing, DataSet());
  BeginUpdate();
  // Declared before Rollback and therefore run after it: a failed definition is gone again before
  // the update bracket ends.
  auto Cleanup = ScopeGuard([this] { EndUpdate(); });
  TFieldDef* Def = AddFieldDef();
  // A definition that cannot be set up goes again (and only once it exists).
  auto Rollback = ScopeGuard([this, Def] { Delete(Def->Index()); });
  Def->SetName(Name);
  // The type goes before the size because SetDataType sets a size of its own.
  Def->SetDataType(DataType);
  // An explicit size replaces the default: ftBCD with Size 2 gets 4 from SetDataType and then 2. A
  // size of 0 is left out for the types in ftFixedSizeTypes, so their default stays.
  if (Size != 0 || !ftFixedSizeTypes.Contains(DataType)) Def->SetSize(Size);
  Def->SetRequired(Required);
  Rollback.Dismiss();
}

// Raises an error for an unknown name; use IndexOf to test without one.
TFieldDef* TFieldDefs::Find(const String& Name) const {
  auto* D = static_cast<TFieldDef*>(TDefCollection::Find(Name));
  if (!D) DatabaseErrorFmt(SFieldNotFound, {Name}, DataSet());
  return D;
}

void TFieldDefs::Update() {
  if (Updated() || !DataSet()) return;
  DataSet()->InitFieldDefs();
  // Set after InitFieldDefs, since the definitions added there clear the mark again through
  // TDefCollection::Update.
  SetUpdated(true);
}

void TFieldDefs::SetItemName(TCollectionItem* Item) {
  auto* Def = static_cast<TFieldDef*>(Item);
  if (Def->Name().isEmpty()) {
    // A new definition gets a unique default name ("Field1" ...).
    Integer N = Count();
    String Candidate;
    // Counts on from the collection's size until a name is free: with a count of 3 it tries
    // Field3, then Field4.
    do {
      Candidate = QStringLiteral("Field") + IntToStr(N++);
    } while (IndexOf(Candidate) >= 0);
    Def->SetName(Candidate);
  }
}

// ---- TFieldDefList --------------------------------------------------------------------------------------------
IMPLEMENT_CLASS(TFieldDefList, TObject)

void TFieldDefList::Rebuild() const {
  // Flattens the tree of definitions into two parallel lists, a parent before its children. A
  // definition Address with the child City gives "Address" and "Address.City".
  FList.clear();
  FNames.clear();
  // A std::function, because the lambda has to call itself by name.
  std::function<void(TFieldDefs*, const String&)> Walk = [&](TFieldDefs* Defs, const String& Prefix) {
    for (Integer I = 0; I < Defs->Count(); ++I) {
      TFieldDef* D = Defs->Items(I);
      const String Name = Prefix.isEmpty() ? D->Name() : Prefix + u'.' + D->Name();
      FList.push_back(D);
      FNames.push_back(Name);
      if (D->HasChildDefs()) Walk(D->ChildDefs(), Name);
    }
  };
  Walk(FDataSet->FieldDefs(), String());
}

// Rebuilds the list on every call, so it reflects the definitions as they are now.
Integer TFieldDefList::Count() const {
  Rebuild();
  return Integer(FList.size());
}

TFieldDef* TFieldDefList::FieldDefs(Integer Index) const {
  // Rebuilds when the index lies outside the current list, which keeps a loop over the indexes
  // from flattening the tree at each step. After a change of the definitions ask Count() first,
  // since the pointers are those of the last Rebuild.
  if (Index < 0 || Index >= Integer(FList.size())) Rebuild();
  if (Index < 0 || Index >= Integer(FList.size())) DatabaseError(SFieldIndexError, FDataSet);
  return FList[size_t(Index)];
}

// Looks for the full dotted name, ignoring case: "address.city" finds the child, "City" alone does
// not.
TFieldDef* TFieldDefList::Find(const String& Name) const {
  Rebuild();
  for (size_t I = 0; I < FNames.size(); ++I)
    if (FNames[I].compare(Name, Qt::CaseInsensitive) == 0) return FList[I];
  return nullptr;
}

TFieldDef* TFieldDefList::FieldByName(const String& Name) const {
  TFieldDef* D = Find(Name);
  if (!D) DatabaseErrorFmt(SFieldNotFound, {Name}, FDataSet);
  return D;
}

void TFieldDefList::Update() { FDataSet->FieldDefs()->Update(); }

// ---- TIndexDef / TIndexDefs ----------------------------------------------------------------------------------
IMPLEMENT_CLASS(TIndexDef, TNamedItem)

TIndexDef::TIndexDef(TIndexDefs* Owner, const String& Name, const String& Fields, TIndexOptions Options)
    : TNamedItem(Owner) {
  SetName(Name);
  FFields = Fields;
  FOptions = Options;
}

void TIndexDef::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TIndexDef*>(Source);
  if (!S) {
    TNamedItem::Assign(Source);
    return;
  }
  // The name goes through its setter for the duplicate check; the rest is copied directly and
  // reported once at the end. FOptions and FExpression are copied together, so ixExpression keeps
  // matching the expression.
  SetName(S->Name());
  FFields = S->FFields;
  FOptions = S->FOptions;
  FDescFields = S->FDescFields;
  FCaseInsFields = S->FCaseInsFields;
  FExpression = S->FExpression;
  FSource = S->FSource;
  FGroupingLevel = S->FGroupingLevel;
  Changed(false);
}

void TIndexDef::SetFields(const String& Value) {
  FFields = Value;
  // Fields and an expression are alternatives: naming fields drops the expression.
  FExpression.clear();
  Changed(false);
}
void TIndexDef::SetOptions(TIndexOptions Value) {
  FOptions = Value;
  Changed(false);
}
void TIndexDef::SetDescFields(const String& Value) {
  FDescFields = Value;
  Changed(false);
}
void TIndexDef::SetCaseInsFields(const String& Value) {
  FCaseInsFields = Value;
  Changed(false);
}
// Keeps ixExpression in step with the text: set while there is an expression, removed when it is
// emptied.
void TIndexDef::SetExpression(const String& Value) {
  FExpression = Value;
  if (!Value.isEmpty())
    FOptions << ixExpression;
  else
    FOptions >> ixExpression;
  Changed(false);
}

IMPLEMENT_CLASS(TIndexDefs, TDefCollection)

TIndexDefs::TIndexDefs(TDataSet* ADataSet) : TDefCollection(ADataSet, ADataSet, TIndexDef::StaticClass()) {}

TIndexDef* TIndexDefs::AddIndexDef() { return static_cast<TIndexDef*>(Add()); }

void TIndexDefs::Add(const String& Name, const String& Fields, TIndexOptions Options) {
  // Tested before the item is created, so a refused name leaves nothing behind. An empty name is
  // tested too: a second unnamed index is refused here.
  if (IndexOf(Name) >= 0) DatabaseErrorFmt(SDuplicateIndexName, {Name}, DataSet());
  TIndexDef* Def = AddIndexDef();
  Def->SetName(Name);
  Def->SetFields(Fields);
  Def->SetOptions(Options);
}

TIndexDef* TIndexDefs::Find(const String& Name) const {
  auto* D = static_cast<TIndexDef*>(TDefCollection::Find(Name));
  if (!D) DatabaseErrorFmt(SIndexNotFound, {Name}, DataSet());
  return D;
}

namespace {
// Splits a list of names at the semicolons and puts them in upper case, so that comparing the
// results ignores case: "Name; City" becomes NAME and CITY.
QStringList SplitNames(const String& Names) {
  QStringList Result;
  Integer Pos = 1;
  while (Pos <= Names.size()) Result << ExtractFieldName(Names, Pos).toUpper();
  return Result;
}
}  // namespace

// Finds the first index whose leading fields are the wanted ones in the same order. An index on
// "Name;City;Zip" serves "name;city" but not "City;Name"; an empty Fields matches the first index.
TIndexDef* TIndexDefs::FindIndexForFields(const String& Fields) const {
  const QStringList Want = SplitNames(Fields);
  for (Integer I = 0; I < Count(); ++I) {
    TIndexDef* D = Items(I);
    const QStringList Have = SplitNames(D->Fields());
    if (Have.size() >= Want.size() && Have.mid(0, Want.size()) == Want) return D;
  }
  return nullptr;
}

// Stricter than FindIndexForFields: the field lists must be equal in full, and the index's case
// option must be the one asked for.
TIndexDef* TIndexDefs::GetIndexForFields(const String& Fields, bool CaseInsensitive) const {
  const QStringList Want = SplitNames(Fields);
  for (Integer I = 0; I < Count(); ++I) {
    TIndexDef* D = Items(I);
    if (CaseInsensitive != D->Options().Contains(ixCaseInsensitive)) continue;
    if (SplitNames(D->Fields()) == Want) return D;
  }
  return nullptr;
}

// Reads nothing from the data set; the list is merely marked as up to date.
void TIndexDefs::Update() { SetUpdated(true); }

// ---- published properties ------------------------------------------------------------------------------------
PUBLISHED_BEGIN(TNamedItem)
PUBLISH_PROPERTY(Name, &TNamedItem::Name, &TNamedItem::SetName);
PUBLISHED_END

PUBLISHED_BEGIN(TFieldDef)
PUBLISH_PROPERTY(Attributes, &TFieldDef::Attributes, &TFieldDef::SetAttributes).Default(TFieldAttributes());
// DataType has to reach a definition before Precision and Size, since SetDataType resets the one
// and may replace the other.
PUBLISH_PROPERTY(DataType, &TFieldDef::DataType, &TFieldDef::SetDataType).Default(ftUnknown);
PUBLISH_PROPERTY(Precision, &TFieldDef::Precision, &TFieldDef::SetPrecision).Default(0);
PUBLISH_PROPERTY(Size, &TFieldDef::Size, &TFieldDef::SetSize).Default(0);
PUBLISHED_END

PUBLISHED_BEGIN(TIndexDef)
PUBLISH_PROPERTY(CaseInsFields, &TIndexDef::CaseInsFields, &TIndexDef::SetCaseInsFields);
PUBLISH_PROPERTY(DescFields, &TIndexDef::DescFields, &TIndexDef::SetDescFields);
PUBLISH_PROPERTY(Expression, &TIndexDef::Expression, &TIndexDef::SetExpression);
PUBLISH_PROPERTY(Fields, &TIndexDef::Fields, &TIndexDef::SetFields);
PUBLISH_PROPERTY(Options, &TIndexDef::Options, &TIndexDef::SetOptions).Default(TIndexOptions());
PUBLISH_PROPERTY(Source, &TIndexDef::Source, &TIndexDef::SetSource);
PUBLISH_PROPERTY(GroupingLevel, &TIndexDef::GroupingLevel, &TIndexDef::SetGroupingLevel).Default(0);
PUBLISHED_END
