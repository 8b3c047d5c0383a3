// The grouping model: levels, the groups object and the group tree with its rebuilds, row-event updates,
// flat visible list, level sorting and appending under a group.
#include "grid/dbgrid/DBGridEhGrouping.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "framework/rtl/ScopeGuard.h"
#include "framework/rtl/Verification.h"
#include "grid/memtable/MemTableEh.h"

IMPLEMENT_CLASS(TGridGroupLinePenEh, TPersistent)
IMPLEMENT_CLASS(TGridDataGroupRowDefValuesEh, TPersistent)
IMPLEMENT_CLASS(TGridDataGroupLevelEh, TCollectionItem)
IMPLEMENT_CLASS(TGridDataGroupLevelsEh, TCollection)
IMPLEMENT_CLASS(TGroupDataTreeNodeEh, TBaseTreeNodeEh)
IMPLEMENT_CLASS(TGridGroupDataTreeEh, TTreeListEh)
IMPLEMENT_CLASS(TGridDataGroupsEh, TPersistent)

void WatchOwnFontEh(TFont* Font, std::function<void()> OwnChange) {
  Font->OnChange = [Change = std::move(OwnChange)](TObject*) { Change(); };
}

void AssignParentFontEh(TFont* Font, const TFont* Parent) {
  if (!Parent || Parent == Font) return;
  TNotifyEvent Watch = std::move(Font->OnChange);
  Font->OnChange = nullptr;
  auto Back = ScopeGuard([&] { Font->OnChange = std::move(Watch); });
  Font->Assign(const_cast<TFont*>(Parent));
}

namespace {
// Where a node's key stands against Key in a level's order: -1 before it, 1 after it, 0 equal.
Integer KeySide(const Variant& NodeKey, const Variant& Key, TSortOrderEh Order) {
  const TVariantRelationship R = CompareGroupKeysEh(NodeKey, Key);
  const Integer Side = R == vrLessThan ? -1 : R == vrGreaterThan ? 1 : 0;
  return Order == soAscEh ? Side : -Side;
}
}  // namespace

// Finds the group of a key under a parent during a rebuild by a hash of both, instead of searching the parent's
// children. It serves a level while its keys are all numbers or all texts (Null among either): there equal keys
// hash alike and a key equals one group at most. A miss, or a level with keys of other kinds, is searched as
// usual.
// Whole-number keys of a level that span a short range are found before that in a table of the level's groups
// by parent and key (the parent named by its number among the groups of its level): a row's keys are looked up
// level after level, each under the group found last, and that table stays small enough to be read quickly.
class TGroupKeyIndexEh {
 public:
  explicit TGroupKeyIndexEh(Integer Levels)
      : FKinds(size_t(std::max(0, Levels)), kNone), FLevels(size_t(std::max(0, Levels))) {}

  TGroupDataTreeNodeEh* Find(TGroupDataTreeNodeEh* Parent, Integer Level, const Variant& Key) {
    FLastTag = nullptr;
    if (FSlots.empty() || !Serves(Level, Key)) return nullptr;
    Int64 Int = 0;
    bool IsInt;
    size_t H;
    if (Key.VarType() == varInteger) {
      // The common case: a whole number, hashed as HashOf does without asking its type again.
      Int = Key.RawInt64();
      IsInt = true;
      if (TCell* C = CellOf(Parent, Level, Int); C && C->Group) return Found(C->Group, C->Id, &C->Tag);
      H = Mix(Parent, WholeHash(Int));
    } else {
      H = HashOf(Parent, Key);
      IsInt = IntegerOf(Key, Int);
    }
    for (size_t I = H & (FSlots.size() - 1); FSlots[I].Group; I = (I + 1) & (FSlots.size() - 1)) {
      TSlot& S = FSlots[I];
      if (S.Hash != H || S.Parent != Parent) continue;
      // Two whole numbers are equal keys when their values are; anything else is compared as the order does.
      if (IsInt && S.IsInt ? S.Int == Int : CompareGroupKeysEh(S.Group->FKeyValue, Key) == vrEqual)
        return Found(S.Group, S.Id, &S.Tag);
    }
    return nullptr;
  }

  // A number kept with the group found or added last (-1 at first), nil when the index does not hold it: a
  // rebuild finds its own data for the group without reading the group node.
  Integer* LastTag() { return FLastTag; }

  void Add(TGroupDataTreeNodeEh* Parent, Integer Level, TGroupDataTreeNodeEh* Group) {
    FLastTag = nullptr;
    const Variant& Key = Group->FKeyValue;
    if (!Serves(Level, Key)) return;
    // Open addressing, at most half full.
    if ((FUsed + 1) * 2 > FSlots.size()) {
      std::vector<TSlot> Old(std::max<size_t>(64, FSlots.size() * 2));
      Old.swap(FSlots);
      for (const TSlot& S : Old)
        if (S.Group) Place(S);
    }
    TLevel& L = FLevels[size_t(Level)];
    TSlot S{HashOf(Parent, Key), Parent, Group, 0, false, -1, L.Count++};
    S.IsInt = IntegerOf(Key, S.Int);
    const size_t At = Place(S);
    ++FUsed;
    const bool Small = S.IsInt && S.Int >= std::numeric_limits<Integer>::min() &&
                       S.Int <= std::numeric_limits<Integer>::max();
    const Integer ParentId = Small ? IdOf(Parent, Level) : -1;
    TCell* C = ParentId >= 0 ? Grow(L, ParentId, S.Int) : nullptr;
    if (C) *C = {Group, -1, S.Id};
    Found(Group, S.Id, C ? &C->Tag : &FSlots[At].Tag);
  }

 private:
  enum TKind : unsigned char { kNone, kNumber, kText, kOther };
  // A group under its parent with its key's hash, and the key itself when it is a whole number; Id numbers it
  // among the groups of its level.
  struct TSlot {
    size_t Hash = 0;
    TGroupDataTreeNodeEh* Parent = nullptr;
    TGroupDataTreeNodeEh* Group = nullptr;
    Int64 Int = 0;
    bool IsInt = false;
    Integer Tag = -1;
    Integer Id = -1;
  };
  struct TCell {
    TGroupDataTreeNodeEh* Group = nullptr;
    Integer Tag = -1;
    Integer Id = -1;
  };
  // A level's groups of whole-number keys: the cell of the parent numbered P and the key K is
  // Cells[P * Width + K - Min]. Off once its keys spread too wide for a table.
  struct TLevel {
    Integer Count = 0;
    Int64 Min = 0, Width = 0;
    Integer Parents = 0;
    bool Off = false;
    std::vector<TCell> Cells;
  };

  TGroupDataTreeNodeEh* Found(TGroupDataTreeNodeEh* Group, Integer Id, Integer* Tag) {
    FChainGroup = Group;
    FChainId = Id;
    FLastTag = Tag;
    return Group;
  }

  // The number of Parent among the groups of the level above Level, -1 when it is not known here: the groups
  // of the first level have one parent, the number 0; below, the parent is the group found or added last.
  Integer ParentIdOf(TGroupDataTreeNodeEh* Parent, Integer Level) {
    if (Level == 0) {
      if (!FRoot) FRoot = Parent;
      return Parent == FRoot ? 0 : -1;
    }
    return Parent == FChainGroup ? FChainId : -1;
  }

  // ParentIdOf, and else the parent's number as the index holds it.
  Integer IdOf(TGroupDataTreeNodeEh* Parent, Integer Level) {
    const Integer Id = ParentIdOf(Parent, Level);
    if (Id >= 0 || Level == 0) return Id;
    const size_t H = HashOf(Parent->Parent(), Parent->FKeyValue);
    for (size_t I = H & (FSlots.size() - 1); FSlots[I].Group; I = (I + 1) & (FSlots.size() - 1))
      if (FSlots[I].Group == Parent) return FSlots[I].Id;
    return -1;
  }

  TCell* CellOf(TGroupDataTreeNodeEh* Parent, Integer Level, Int64 Key) {
    TLevel& L = FLevels[size_t(Level)];
    const Integer P = ParentIdOf(Parent, Level);
    if (P < 0 || P >= L.Parents || Key < L.Min || Key - L.Min >= L.Width) return nullptr;
    return &L.Cells[size_t(P * L.Width + (Key - L.Min))];
  }

  // The cell of the parent numbered P and the key K, the table made larger for them where needed; nil once the
  // level's keys spread too wide (many more cells than groups).
  TCell* Grow(TLevel& L, Integer P, Int64 K) {
    if (L.Off) return nullptr;
    if (P >= L.Parents || K < L.Min || L.Width == 0 || K - L.Min >= L.Width) {
      const Int64 Min = L.Width == 0 ? K : std::min(L.Min, K);
      const Int64 Max = L.Width == 0 ? K : std::max(L.Min + L.Width - 1, K);
      // Keys and parents grow by at least a half at a time, so that the table is laid out anew seldom.
      Int64 Width = Max - Min + 1;
      if (Width > L.Width) Width = std::max({Width, L.Width + L.Width / 2, Int64(16)});
      const Int64 NewMin = K < L.Min || L.Width == 0 ? Max - Width + 1 : Min;
      const Integer Parents = P < L.Parents ? L.Parents : std::max({P + 1, L.Parents + L.Parents / 2, 4});
      if (Width > (Int64(1) << 24) || Width * Parents > 16 * Int64(L.Count) + 65536) {
        L.Off = true;
        L.Width = 0;
        L.Parents = 0;
        std::vector<TCell>().swap(L.Cells);
        return nullptr;
      }
      std::vector<TCell> Cells(static_cast<size_t>(Width * Parents));
      for (Integer Q = 0; Q < L.Parents; ++Q)
        for (Int64 J = 0; J < L.Width; ++J)
          Cells[size_t(Q * Width + (L.Min + J - NewMin))] = L.Cells[size_t(Q * L.Width + J)];
      L.Cells.swap(Cells);
      L.Min = NewMin;
      L.Width = Width;
      L.Parents = Parents;
    }
    return &L.Cells[size_t(P * L.Width + (K - L.Min))];
  }

  // The key's hash mixed with the parent's address, every bit of both spread over the result. A number of whole
  // value hashes as that whole number whatever its type, so that equal numbers hash alike.
  static size_t HashOf(const TGroupDataTreeNodeEh* Parent, const Variant& Key) {
    Int64 Whole = 0;
    return Mix(Parent, WholeOf(Key, Whole) ? WholeHash(Whole) : uint64_t(qHash(Key)));
  }
  static uint64_t WholeHash(Int64 Whole) { return uint64_t(Whole) * 0xd6e8feb86659fd93ULL; }
  static size_t Mix(const TGroupDataTreeNodeEh* Parent, uint64_t K) {
    uint64_t X = K ^ (uint64_t(reinterpret_cast<uintptr_t>(Parent)) * 0x9e3779b97f4a7c15ULL);
    X = (X ^ (X >> 30)) * 0xbf58476d1ce4e5b9ULL;
    X = (X ^ (X >> 27)) * 0x94d049bb133111ebULL;
    return size_t(X ^ (X >> 31));
  }

  // Whether Key is a whole number of a type whose values all fit 64 signed bits (its value in Int).
  static bool IntegerOf(const Variant& Key, Int64& Int) {
    const TVarType T = Key.VarType();
    if (!VarTypeIsOrdinal(T) || T == varBoolean || T == varUInt64) return false;
    // Every signed or narrower whole-number type holds its value in the 64-bit field.
    Int = Key.RawInt64();
    return true;
  }

  // Whether Key is a number (not a Boolean) of whole value that a double holds exactly (that value in Whole).
  static bool WholeOf(const Variant& Key, Int64& Whole) {
    constexpr Int64 Exact = Int64(1) << 53;
    if (IntegerOf(Key, Whole)) return Whole >= -Exact && Whole <= Exact;
    const TVarType T = Key.VarType();
    if (T != varSingle && T != varDouble && T != varCurrency && T != varDate) return false;
    const double D = T == varDouble || T == varDate ? Key.RawDouble() : Key.AsDouble();
    if (!(D >= -double(Exact) && D <= double(Exact)) || D != std::trunc(D)) return false;
    Whole = Int64(D);
    return true;
  }

  static TKind KindOf(const Variant& V) {
    const TVarType T = V.VarType();
    if (T == varNull) return kNone;
    if (VarIsStr(V)) return kText;
    // Booleans and custom types compare with numbers by rules of their own: they are left to the search.
    const bool Float = T == varSingle || T == varDouble;
    const bool Number = VarIsOrdinal(V) ? T != varBoolean : Float || T == varCurrency || T == varDate;
    if (!Number || (Float && std::isnan(V.AsDouble()))) return kOther;
    return kNumber;
  }

  // Whether the index serves Key at Level; a key of another kind than the level's so far stops it there.
  bool Serves(Integer Level, const Variant& Key) {
    if (Level < 0 || size_t(Level) >= FKinds.size()) return false;
    TKind& LevelKind = FKinds[size_t(Level)];
    if (LevelKind == kOther) return false;
    // The common case first: another whole number at a level of numbers.
    if (LevelKind == kNumber && Key.VarType() == varInteger) return true;
    const TKind K = KindOf(Key);
    if (K == kNone) return true;
    if (K == kOther || (LevelKind != kNone && LevelKind != K)) {
      LevelKind = kOther;
      return false;
    }
    LevelKind = K;
    return true;
  }

  size_t Place(const TSlot& S) {
    size_t I = S.Hash & (FSlots.size() - 1);
    while (FSlots[I].Group) I = (I + 1) & (FSlots.size() - 1);
    FSlots[I] = S;
    return I;
  }

  std::vector<TKind> FKinds;
  // An empty slot has no group. The size is a power of two.
  std::vector<TSlot> FSlots;
  size_t FUsed = 0;
  std::vector<TLevel> FLevels;
  // The parent of the first level's groups, and the group found or added last with its number.
  TGroupDataTreeNodeEh* FRoot = nullptr;
  TGroupDataTreeNodeEh* FChainGroup = nullptr;
  Integer FChainId = -1;
  Integer* FLastTag = nullptr;
};

// ---- line pen and row defaults --------------------------------------------------------------------------------------
void TGridGroupLinePenEh::SetColor(TColor Value) {
  if (FColor == Value) return;
  FColor = Value;
  if (FOwner) FOwner->GridChanged();
}

void TGridGroupLinePenEh::SetWidth(Integer Value) {
  if (FWidth == Value) return;
  FWidth = Value;
  if (FOwner) FOwner->GridChanged();
}

TGridDataGroupRowDefValuesEh::TGridDataGroupRowDefValuesEh(TGridDataGroupsEh* AOwner)
    : FOwner(AOwner), FBottomLine(std::make_unique<TGridGroupLinePenEh>(AOwner)) {}

void TGridDataGroupRowDefValuesEh::SetFooterInGroupRow(bool Value) {
  if (FFooterInGroupRow == Value) return;
  FFooterInGroupRow = Value;
  FOwner->FooterStructureChanged();
}

void TGridDataGroupRowDefValuesEh::SetRowHeight(Integer Value) {
  if (FRowHeight == Value) return;
  FRowHeight = Value;
  FOwner->FooterStructureChanged();
}

void TGridDataGroupRowDefValuesEh::SetRowLines(Integer Value) {
  if (FRowLines == Value) return;
  FRowLines = Value;
  FOwner->FooterStructureChanged();
}

// ---- level ---------------------------------------------------------------------------------------------------------
TGridDataGroupLevelEh::TGridDataGroupLevelEh(TCollection* Collection)
    : TCollectionItem(Collection), FFont(std::make_unique<TFont>()) {
  FFooters = std::make_unique<TGridDataGroupFootersEh>(this, TGridDataGroupFooterEh::StaticClass());
  WatchOwnFontEh(FFont.get(), [this] {
    FParentFont = false;
    LevelChanged();
  });
}

TGridDataGroupLevelEh::~TGridDataGroupLevelEh() = default;

TGridDataGroupsEh* TGridDataGroupLevelEh::DataGroups() const {
  auto* L = dynamic_cast<TGridDataGroupLevelsEh*>(Collection());
  return L ? L->DataGroups() : nullptr;
}

String TGridDataGroupLevelEh::GetDisplayName() const {
  String S;
  if (TGridDataGroupsEh* G = DataGroups(); G && G->Grid()) S = G->Grid()->Name();
  S += ".DataGrouping";
  if (FColumn && !FColumn->FieldName().isEmpty()) S += "['" + FColumn->FieldName() + "']";
  return S;
}

TColor TGridDataGroupLevelEh::Color() const {
  if (FParentColor && DataGroups()) return DataGroups()->Color();
  return FColor;
}

void TGridDataGroupLevelEh::SetColor(TColor Value) {
  FColor = Value;
  FParentColor = false;
  LevelChanged();
}

TFont* TGridDataGroupLevelEh::Font() const {
  if (FParentFont && DataGroups()) AssignParentFontEh(FFont.get(), DataGroups()->Font());
  return FFont.get();
}

void TGridDataGroupLevelEh::SetFont(TFont* Value) {
  FFont->Assign(Value);
  FParentFont = false;
  LevelChanged();
}

void TGridDataGroupLevelEh::SetParentColor(bool Value) {
  if (FParentColor == Value) return;
  FParentColor = Value;
  LevelChanged();
}

void TGridDataGroupLevelEh::SetParentFont(bool Value) {
  if (FParentFont == Value) return;
  FParentFont = Value;
  LevelChanged();
}

void TGridDataGroupLevelEh::SetParentFooters(bool Value) {
  if (FParentFooters == Value) return;
  FParentFooters = Value;
  if (DataGroups()) DataGroups()->FooterStructureChanged();
}

void TGridDataGroupLevelEh::SetColumn(TColumnEh* Value) {
  if (FColumn == Value) return;
  FColumn = Value;
  Changed(false);
}

namespace {
// The level values that, while not stored, read the groups' group-row defaults; any change re-creates the
// footer nodes.
using TRowDefBool = bool (TGridDataGroupRowDefValuesEh::*)() const;
using TRowDefInt = Integer (TGridDataGroupRowDefValuesEh::*)() const;

template <class T, class D>
T StoredOrDefault(const TGridDataGroupLevelEh* L, T Own, bool Stored, D Def) {
  TGridDataGroupsEh* G = L->DataGroups();
  return !Stored && G ? (G->GroupRowDefValues()->*Def)() : Own;
}

template <class T>
void SetStoredValue(const TGridDataGroupLevelEh* L, T& Field, bool& Stored, T Value) {
  Field = Value;
  Stored = true;
  if (L->DataGroups()) L->DataGroups()->FooterStructureChanged();
}

// Either way the level's own value becomes the default it shows without one: switched off it follows the
// defaults from now on, switched on it keeps as its own what its group rows showed, whatever the defaults had
// become since it last held a value of its own. The flag alone never changes the rows.
template <class T, class D>
void SetStoredFlag(const TGridDataGroupLevelEh* L, T& Field, bool& Stored, bool Value, D Def) {
  if (Stored == Value) return;
  Stored = Value;
  TGridDataGroupsEh* G = L->DataGroups();
  if (G) Field = (G->GroupRowDefValues()->*Def)();
  if (G) G->FooterStructureChanged();
}
}  // namespace

bool TGridDataGroupLevelEh::FooterInGroupRow() const {
  return StoredOrDefault(this, FFooterInGroupRow, FFooterInGroupRowStored,
                         TRowDefBool(&TGridDataGroupRowDefValuesEh::FooterInGroupRow));
}
void TGridDataGroupLevelEh::SetFooterInGroupRow(bool Value) {
  SetStoredValue(this, FFooterInGroupRow, FFooterInGroupRowStored, Value);
}
void TGridDataGroupLevelEh::SetFooterInGroupRowStored(bool Value) {
  SetStoredFlag(this, FFooterInGroupRow, FFooterInGroupRowStored, Value,
                TRowDefBool(&TGridDataGroupRowDefValuesEh::FooterInGroupRow));
}
Integer TGridDataGroupLevelEh::RowHeight() const {
  return StoredOrDefault(this, FRowHeight, FRowHeightStored, TRowDefInt(&TGridDataGroupRowDefValuesEh::RowHeight));
}
void TGridDataGroupLevelEh::SetRowHeight(Integer Value) { SetStoredValue(this, FRowHeight, FRowHeightStored, Value); }
void TGridDataGroupLevelEh::SetRowHeightStored(bool Value) {
  SetStoredFlag(this, FRowHeight, FRowHeightStored, Value, TRowDefInt(&TGridDataGroupRowDefValuesEh::RowHeight));
}
Integer TGridDataGroupLevelEh::RowLines() const {
  return StoredOrDefault(this, FRowLines, FRowLinesStored, TRowDefInt(&TGridDataGroupRowDefValuesEh::RowLines));
}
void TGridDataGroupLevelEh::SetRowLines(Integer Value) { SetStoredValue(this, FRowLines, FRowLinesStored, Value); }
void TGridDataGroupLevelEh::SetRowLinesStored(bool Value) {
  SetStoredFlag(this, FRowLines, FRowLinesStored, Value, TRowDefInt(&TGridDataGroupRowDefValuesEh::RowLines));
}

void TGridDataGroupLevelEh::SetSortOrder(TSortOrderEh Value) {
  if (FSortOrder == Value) return;
  FSortOrder = Value;
  if (auto* L = dynamic_cast<TGridDataGroupLevelsEh*>(Collection())) L->LevelSortOrderChanged(this);
}

TGridDataGroupFootersEh* TGridDataGroupLevelEh::UsedFooters() const {
  if (FParentFooters && DataGroups()) return DataGroups()->Footers();
  return FFooters.get();
}

Integer TGridDataGroupLevelEh::VisibleFootersCount() const { return UsedFooters()->Count(); }

TGridDataGroupFooterEh* TGridDataGroupLevelEh::GetVisibleFooter(Integer Index) const {
  return UsedFooters()->Items(Index);
}

Integer TGridDataGroupLevelEh::ActiveIndex() const {
  TGridDataGroupsEh* G = DataGroups();
  if (!G) return -1;
  for (Integer I = 0; I < G->ActiveGroupLevelsCount(); ++I)
    if (G->ActiveGroupLevels(I) == this) return I;
  return -1;
}

void TGridDataGroupLevelEh::CollapseNodes() {
  const Integer Idx = ActiveIndex();
  if (Idx < 0) return;
  TGridGroupDataTreeEh* T = DataGroups()->GroupDataTree();
  {
    T->BeginUpdate();
    auto End = ScopeGuard([&] { T->EndUpdate(); });
    // Groups only: a walk of the base tree does not make pending record nodes.
    for (TBaseTreeNodeEh* N = T->TTreeListEh::GetFirstVisible(); N; N = T->TTreeListEh::GetNextVisible(N, false))
      if (N->Level() == Idx + 1) N->SetExpanded(false);
  }
  T->RebuildFlatVisibleList();
}

void TGridDataGroupLevelEh::ExtractNodes() {
  const Integer Idx = ActiveIndex();
  if (Idx < 0) return;
  TGridGroupDataTreeEh* T = DataGroups()->GroupDataTree();
  {
    T->BeginUpdate();
    auto End = ScopeGuard([&] { T->EndUpdate(); });
    for (TBaseTreeNodeEh* N = T->TTreeListEh::GetFirstVisible(); N; N = T->TTreeListEh::GetNextVisible(N, false))
      if (N->Level() == Idx + 1) N->SetExpanded(true);
  }
  T->RebuildFlatVisibleList();
}

TColor TGridDataGroupLevelEh::GetDefaultFooterColor() const {
  return DataGroups() ? DataGroups()->GetDefaultFooterColor() : clWindow;
}

TFont* TGridDataGroupLevelEh::GetDefaultFooterFont() const {
  return DataGroups() ? DataGroups()->GetDefaultFooterFont() : FFont.get();
}

void TGridDataGroupLevelEh::LevelChanged() {
  if (DataGroups()) DataGroups()->GridChanged();
}

String TGridDataGroupLevelEh::GetGroupRowText(TGroupDataTreeNodeEh*) { return String(); }

Variant TGridDataGroupLevelEh::GetKeyValue() {
  Variant Result = Null();
  if (OnGetKeyValue) {
    OnGetKeyValue(this);
  } else if (FColumn && FColumn->Field() && FColumn->Field()->DataSet() && FColumn->Field()->DataSet()->Active()) {
    Result = FColumn->Field()->Value();
  }
  return Result;
}

bool TGridDataGroupLevelEh::KeyIsFieldValue(TField*& Field) {
  Field = FColumn ? FColumn->Field() : nullptr;
  return !OnGetKeyValue;
}

String TGridDataGroupLevelEh::GetKeyValueAsText(TGroupDataTreeNodeEh* GroupDataTreeNode) {
  return VarToDisplayTextEh(GroupDataTreeNode->KeyValue());
}

// ---- level collection ----------------------------------------------------------------------------------------------
TGridDataGroupLevelsEh::TGridDataGroupLevelsEh(TGridDataGroupsEh* ADataGroups, TClass ItemClass)
    : TCollection(ItemClass), FDataGroups(ADataGroups) {}

TPersistent* TGridDataGroupLevelsEh::GetOwner() const { return FDataGroups; }

TComponent* TGridDataGroupLevelsEh::Grid() const { return FDataGroups ? FDataGroups->Grid() : nullptr; }

void TGridDataGroupLevelsEh::Update(TCollectionItem*) {
  if (FDataGroups) FDataGroups->UpdateActiveGroupLevels();
}

void TGridDataGroupLevelsEh::LevelSortOrderChanged(TGridDataGroupLevelEh* Level) {
  for (Integer I = 0; I < FDataGroups->ActiveGroupLevelsCount(); ++I)
    if (FDataGroups->ActiveGroupLevels(I) == Level) {
      FDataGroups->ResortActiveLevel(I, Level->SortOrder());
      return;
    }
}

// ---- node -------------------------------------------------------------------------------------------------------
TGridGroupDataTreeEh* TGroupDataTreeNodeEh::Owner() const {
  return static_cast<TGridGroupDataTreeEh*>(TBaseTreeNodeEh::Owner());
}

TGroupDataTreeNodeEh::~TGroupDataTreeNodeEh() {
  // The row stays in the tree's record list, empty, until the view drops it or a record node takes it again.
  if (FRecordSlot) FRecordSlot->Value = nullptr;
  // Nodes below the root go while the grouping tree still stands (its destructor clears it); the root goes last,
  // with the tree's base, and is never a row.
  TTreeListEh* Tree = TBaseTreeNodeEh::Owner();
  if (Tree && this != Tree->Root()) static_cast<TGridGroupDataTreeEh*>(Tree)->PendingNodeFreeing(this);
  if (Tree && this != Tree->Root())
    if (TGridDataGroupsEh* Groups = static_cast<TGridGroupDataTreeEh*>(Tree)->GridDataGroups())
      Groups->NodeFreeing(this);
}

Integer TGroupDataTreeNodeEh::DataSetRecordViewNo() const {
  if (FRecordSlot) return Integer(TCountedListEh<TGroupDataTreeNodeEh*>::position(FRecordSlot));
  if (FGroupDataTreeNodeType != dntDataGroupEh) return FDataSetRecordViewNo;
  // The lowest row of the group: its first record in a group of records, else the least of its groups'.
  if (FPendingTaker >= 0) return Owner()->PendingRowNow(*Owner()->PendingRows(this).first);
  const Integer N = Count();
  if (N == 0) return -1;
  if (Items(0)->NodeType() != dntDataGroupEh) return Items(0)->DataSetRecordViewNo();
  Integer Least = -1;
  for (Integer I = 0; I < N; ++I) {
    const Integer R = Items(I)->DataSetRecordViewNo();
    if (R >= 0 && (Least < 0 || R < Least)) Least = R;
  }
  return Least;
}

Variant TGroupDataTreeNodeEh::KeyValue() const {
  if (FGroupDataTreeNodeType == dntDataSetRecordEh) return Integer(DataSetRecordViewNo());
  return FKeyValue;
}

Variant TGroupDataTreeNodeEh::FullKey() const {
  if (FGroupDataTreeNodeType != dntDataSetRecordEh || !Parent()) return Variant();
  std::vector<Variant> K;
  for (const TGroupDataTreeNodeEh* P = Parent(); P && P->NodeType() == dntDataGroupEh; P = P->Parent())
    K.push_back(P->FKeyValue);
  std::reverse(K.begin(), K.end());
  K.push_back(Integer(DataSetRecordViewNo()));
  return VarArrayOf(K);
}

TGroupDataTreeNodeEh* TGroupDataTreeNodeEh::Items(Integer Index) const {
  if (Index < 0 || Index >= Count()) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
  if (FPendingTaker >= 0) Owner()->MakePendingRecords(const_cast<TGroupDataTreeNodeEh*>(this));
  return static_cast<TGroupDataTreeNodeEh*>(TBaseTreeNodeEh::Items(Index));
}

bool TGroupDataTreeNodeEh::HoldsGroups() const {
  return FPendingTaker < 0 && LinkedDataCount() > 0 &&
         static_cast<TGroupDataTreeNodeEh*>(TBaseTreeNodeEh::Items(0))->NodeType() == dntDataGroupEh;
}

Integer TGroupDataTreeNodeEh::PendingRecordCount() const { return Integer(Owner()->PendingRows(this).second); }

TGroupDataTreeNodeEh* TGroupDataTreeNodeEh::FooterItems(Integer Index) const {
  if (Index < 0 || Index >= FFooterItemCount)
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
  return static_cast<TGroupDataTreeNodeEh*>(TBaseTreeNodeEh::Items(LinkedDataCount() + Index));
}

Integer TGroupDataTreeNodeEh::RowHeight() {
  if (FRowHeightNeedUpdate) UpdateRowHeight();
  return FRowHeight;
}

void TGroupDataTreeNodeEh::UpdateRowHeight() {
  FRowHeightNeedUpdate = false;
  TGridDataGroupsEh* G = Owner() ? Owner()->GridDataGroups() : nullptr;
  if (!G) return;
  if (FGroupDataTreeNodeType != dntDataSetRecordEh) {
    FRowHeight = G->CalcGroupDataRowHeight(this);
    return;
  }
  IMemTableEh* MT = G->IntMemTable();
  if (!MT) return;
  MT->InstantReadEnter(DataSetRecordViewNo());
  auto Leave = ScopeGuard([&] { MT->InstantReadLeave(); });
  FRowHeight = G->CalcDataRowHeight();
}

void TGroupDataTreeNodeEh::SetFooterItemCount(Integer Value) {
  TGridGroupDataTreeEh* T = Owner();
  while (FFooterItemCount < Value) {
    T->AddChild(String(), this, nullptr);
    ++FFooterItemCount;
  }
  while (FFooterItemCount > Value) {
    T->DeleteNode(TBaseTreeNodeEh::Items(TBaseTreeNodeEh::Count() - 1), true);
    --FFooterItemCount;
  }
}

void TGroupDataTreeNodeEh::ResetFooters() {
  TGridDataGroupsEh* G = Owner()->GridDataGroups();
  TGridDataGroupFootersEh* Fs = nullptr;
  if (this == Owner()->Root())
    Fs = G->Footers();
  else if (FDataGroupLevel)
    Fs = FDataGroupLevel->UsedFooters();
  const Integer N = Fs ? Fs->Count() : 0;
  SetFooterItemCount(N);
  for (Integer I = 0; I < N; ++I) {
    TGroupDataTreeNodeEh* F = FooterItems(I);
    F->FGroupDataTreeNodeType = dntDataGroupFooterEh;
    F->FDataGroupFooter = Fs->Items(I);
    F->FDataGroupLevel = FDataGroupLevel;
    F->FFooterValue.assign(size_t(Fs->Items(I)->ColumnItems()->Count()), Variant());
    F->FFooterAcc.assign(F->FFooterValue.size(), Variant());
    F->RowDataChanged();
  }
}

bool TGroupDataTreeNodeEh::RecordNodeLastInGroup() const {
  if (FGroupDataTreeNodeType != dntDataSetRecordEh || !Parent()) return false;
  return Index() == Parent()->Count() - 1;
}

TCheckBoxState TGroupDataTreeNodeEh::ChildSelectionState() {
  Integer Total = 0, Selected = 0;
  TGridDataGroupsEh* G = Owner()->GridDataGroups();
  IMemTableEh* MT = G->IntMemTable();
  std::vector<TGroupDataTreeNodeEh*> Stack{this};
  while (!Stack.empty()) {
    TGroupDataTreeNodeEh* N = Stack.back();
    Stack.pop_back();
    for (Integer I = 0; I < N->Count(); ++I) {
      TGroupDataTreeNodeEh* C = N->Items(I);
      if (C->NodeType() == dntDataGroupEh) {
        Stack.push_back(C);
      } else if (C->NodeType() == dntDataSetRecordEh) {
        ++Total;
        if (MT) {
          MT->InstantReadEnter(C->DataSetRecordViewNo());
          auto Leave = ScopeGuard([&] { MT->InstantReadLeave(); });
          if (G->RecordSelected()) ++Selected;
        }
      }
    }
  }
  if (Selected == 0) return cbUnchecked;
  return Selected == Total ? cbChecked : cbGrayed;
}

bool TGroupDataTreeNodeEh::CanAppendDataRec() const {
  TGridDataGroupsEh* G = Owner()->GridDataGroups();
  const Integer N = G->ActiveGroupLevelsCount();
  if (N == 0) return false;
  if (FGroupDataTreeNodeType == dntDataGroupEh) return FDataGroupLevel == G->ActiveGroupLevels(N - 1);
  if (FGroupDataTreeNodeType == dntDataGroupFooterEh) {
    const TGroupDataTreeNodeEh* P = Parent();
    if (!P || P->NodeType() != dntDataGroupEh || P->DataGroupLevel() != G->ActiveGroupLevels(N - 1)) return false;
    return Index() == P->LinkedDataCount();
  }
  return false;
}

void TGroupDataTreeNodeEh::AppendDataRec(IMemTableEh* AIntMemTable, TDataSet* ADataSet) {
  TGroupDataTreeNodeEh* Group = FGroupDataTreeNodeType == dntDataGroupFooterEh ? Parent() : this;
  if (!Group || Group->Count() == 0 || Group->Items(0)->NodeType() != dntDataSetRecordEh) return;
  TGroupDataTreeNodeEh* Last = Group->Items(Group->Count() - 1);
  TGridDataGroupsEh* G = Owner()->GridDataGroups();
  Variant Key = G->GetKeyValueForViewRecNo(Last->DataSetRecordViewNo());
  Key[G->ActiveGroupLevelsCount()] = Integer(INT_MAX);
  G->SetInsertingKeyValue(Key);
  const bool OwnMove = G->BeginInternalDataSetMove();
  auto EndMove = ScopeGuard([&] {
    if (OwnMove) G->EndInternalDataSetMove();
  });
  if (Last->DataSetRecordViewNo() >= AIntMemTable->InstantReadRowCount() - 1) {
    ADataSet->Append();
  } else {
    TBookmark BM;
    {
      AIntMemTable->InstantReadEnter(Last->DataSetRecordViewNo());
      auto Leave = ScopeGuard([&] { AIntMemTable->InstantReadLeave(); });
      BM = ADataSet->GetBookmark();
    }
    ADataSet->GotoBookmark(BM);
    ADataSet->Next();
    ADataSet->Insert();
  }
}

void TGroupDataTreeNodeEh::SortData(const TCompareNodesEh& CompareProg, TObject* ParamSort, bool ARecurse) {
  if (FPendingTaker >= 0) Owner()->MakePendingRecords(this);
  // Footers keep their places at the end: sort the data children only.
  const Integer N = Count();
  if (N > 1) {
    std::vector<TBaseTreeNodeEh*> Data;
    for (Integer I = 0; I < N; ++I) Data.push_back(TBaseTreeNodeEh::Items(I));
    std::stable_sort(Data.begin(), Data.end(),
                     [&](TBaseTreeNodeEh* A, TBaseTreeNodeEh* B) { return CompareProg(A, B, ParamSort) < 0; });
    TTreeListEh* T = Owner();
    for (TBaseTreeNodeEh* D : Data) T->DetachNode(D, true);
    for (TBaseTreeNodeEh* D : Data) {
      if (FFooterItemCount > 0)
        T->AttachNode(D, FooterItems(0), naInsertEh, true);
      else
        T->AttachNode(D, this, naAddChildEh, true);
    }
  }
  if (ARecurse)
    for (Integer I = 0; I < Count(); ++I) Items(I)->SortData(CompareProg, ParamSort, true);
}

// ---- tree -------------------------------------------------------------------------------------------------------
TGridGroupDataTreeEh::TGridGroupDataTreeEh(TGridDataGroupsEh* AGridDataGroups)
    : TTreeListEh(TGroupDataTreeNodeEh::StaticClass()), FGridDataGroups(AGridDataGroups) {}

struct TGridGroupDataTreeEh::TPendingRecordsEh {
  bool Active = false;
  // The rows group by group: those of pending group T are Order[Start[T]] .. Order[Start[T + 1] - 1], ascending.
  std::vector<Integer> Order, Start;
  // Per row: the pending group that holds it (T >= 0, its node Takers[T]), or the record node made for it since
  // (~I, the node Made[I]). Per pending group its node (nil once its records are made, or it is freed); per
  // record node made its node (nil once freed; Made[0] stays nil: the place of a row without a record node).
  std::vector<Integer> TakerOfRow;
  std::vector<TGroupDataTreeNodeEh*> Takers;
  std::vector<TGroupDataTreeNodeEh*> Made;
  // How the rows in Order moved since they were counted: a row counted at R with Shifts[I].first <= R (the last
  // such I) is Shifts[I].second rows further on now. Ascending by first; a few at most (they are folded into
  // Order when there are many), so that a row event renumbers no array of all rows.
  std::vector<std::pair<Integer, Integer>> Shifts;
};

TGridGroupDataTreeEh::~TGridGroupDataTreeEh() {
  // The nodes go while the record list they point into still exists.
  DetachRecordList();
  Clear();
}

std::pair<const Integer*, size_t> TGridGroupDataTreeEh::PendingRows(const TGroupDataTreeNodeEh* Group) const {
  if (!Group || Group->FPendingTaker < 0 || !FPending) return {nullptr, 0};
  const size_t T = size_t(Group->FPendingTaker);
  const size_t From = size_t(FPending->Start[T]), To = size_t(FPending->Start[T + 1]);
  return {FPending->Order.data() + From, To - From};
}

bool TGridGroupDataTreeEh::RowsPending() const { return FPending && FPending->Active; }

Integer TGridGroupDataTreeEh::TreeRowCount() const {
  return RowsPending() ? Integer(FPending->TakerOfRow.size()) : Integer(FRecordList.size());
}

void TGridGroupDataTreeEh::MakePendingRecords(TGroupDataTreeNodeEh* Group) const {
  if (!Group || Group->FPendingTaker < 0) return;
  auto* Self = const_cast<TGridGroupDataTreeEh*>(this);
  TPendingRecordsEh& P = *FPending;
  const auto [Rows, Count] = PendingRows(Group);
  // Nodes made but not linked yet belong to nothing: a failure before they are linked frees them.
  std::vector<TBaseTreeNodeEh*> Fresh;
  Fresh.reserve(Count);
  auto Unlinked = ScopeGuard([&] {
    for (TBaseTreeNodeEh* Node : Fresh) delete Node;
  });
  for (size_t I = 0; I < Count; ++I) {
    TGroupDataTreeNodeEh* Node = N(Self->CreateNode(String(), nullptr));
    Fresh.push_back(Node);
    Self->FillRecordNode(Node, PendingRowNow(Rows[I]), Variant());
  }
  P.Made.reserve(P.Made.size() + Count);
  P.Takers[size_t(Group->FPendingTaker)] = nullptr;
  Group->FPendingTaker = -1;
  Group->InsertChildrenFirst(Fresh.data(), Fresh.size());
  for (TBaseTreeNodeEh* Node : Fresh) KeepMadeRecord(N(Node), N(Node)->FDataSetRecordViewNo);
  Fresh.clear();
  if (Verifying()) VerifyMadeRecords(Group, Rows, Count);
}

void TGridGroupDataTreeEh::KeepMadeRecord(TGroupDataTreeNodeEh* Node, Integer Row) const {
  TPendingRecordsEh& P = *FPending;
  Node->FMadeIndex = Integer(P.Made.size());
  P.Made.push_back(Node);
  P.TakerOfRow[size_t(Row)] = ~Node->FMadeIndex;
}

Integer TGridGroupDataTreeEh::PendingRowNow(Integer Counted) const {
  const std::vector<std::pair<Integer, Integer>>& S = FPending->Shifts;
  const auto It = std::upper_bound(S.begin(), S.end(), Counted, [](Integer R, const auto& B) { return R < B.first; });
  return It == S.begin() ? Counted : Counted + std::prev(It)->second;
}

void TGridGroupDataTreeEh::ShiftPendingRows(Integer Row, Integer By) {
  TPendingRecordsEh& P = *FPending;
  if (By > 0)
    P.TakerOfRow.insert(P.TakerOfRow.begin() + Row, ~0);
  else
    P.TakerOfRow.erase(P.TakerOfRow.begin() + Row);
  // The rows now at From and after move by By.
  const Integer From = By > 0 ? Row : Row + 1;
  for (TGroupDataTreeNodeEh* Node : P.Made)
    if (Node && Node->FDataSetRecordViewNo >= From) Node->FDataSetRecordViewNo += By;
  // The first counted row that is at From or after now: the counted rows keep their order, each stretch between
  // two breakpoints moved by its offset. A deleted row was made before (it is in no pending group), so rows
  // that fall on one place are never both pending.
  std::vector<std::pair<Integer, Integer>>& S = P.Shifts;
  size_t At = 0;
  Integer Offset = 0;
  while (At < S.size() && S[At].first + Offset <= From) Offset = S[At++].second;
  const Integer Counted = std::max(At > 0 ? S[At - 1].first : std::numeric_limits<Integer>::min(), From - Offset);
  if (At > 0 && S[At - 1].first == Counted)
    --At;
  else
    S.insert(S.begin() + std::ptrdiff_t(At), {Counted, Offset});
  for (size_t I = At; I < S.size(); ++I) S[I].second += By;
  // A breakpoint that moves nothing more than the one before goes.
  size_t Kept = 0;
  for (size_t I = 0; I < S.size(); ++I)
    if (S[I].second != (Kept > 0 ? S[Kept - 1].second : 0)) S[Kept++] = S[I];
  S.resize(Kept);
  if (S.size() > 64) FoldPendingShifts();
}

void TGridGroupDataTreeEh::FoldPendingShifts() {
  TPendingRecordsEh& P = *FPending;
  const std::vector<std::pair<Integer, Integer>>& S = P.Shifts;
  // Each pending group's rows ascend: the breakpoints are stepped through alongside.
  for (size_t T = 0; T < P.Takers.size(); ++T) {
    if (!P.Takers[T]) continue;
    size_t At = 0;
    for (Integer I = P.Start[T]; I < P.Start[T + 1]; ++I) {
      Integer& R = P.Order[size_t(I)];
      while (At < S.size() && S[At].first <= R) ++At;
      if (At > 0) R += S[At - 1].second;
    }
  }
  P.Shifts.clear();
}

void TGridGroupDataTreeEh::VerifyMadeRecords(TGroupDataTreeNodeEh* Group, const Integer* Rows, size_t Count) const {
  bool Same = Group->Count() == Integer(Count);
  for (size_t I = 0; Same && I < Count; ++I) {
    TGroupDataTreeNodeEh* R = Group->Items(Integer(I));
    const Integer Row = PendingRowNow(Rows[I]);
    Same = R->NodeType() == dntDataSetRecordEh && R->DataSetRecordViewNo() == Row && R->Parent() == Group &&
           GetNodeByRecordViewNo(Row) == R;
  }
  if (!Same)
    VerifyFailed("TGridGroupDataTreeEh::MakePendingRecords",
                 "the record nodes made for group " + VerifyText(Group->KeyValue()) + " are not its rows");
}

void TGridGroupDataTreeEh::VerifyPendingRows(const char* Path) const {
  if (!RowsPending()) return;
  const TPendingRecordsEh& P = *FPending;
  const size_t Rows = P.TakerOfRow.size();
  auto Fail = [&](Integer Row, const String& What) {
    VerifyFailed(Path, "row " + QString::number(Row) + " of the pending rows: " + What);
  };
  std::vector<bool> Held(Rows, false);
  for (size_t T = 0; T < P.Takers.size(); ++T) {
    TGroupDataTreeNodeEh* G = P.Takers[T];
    if (!G) continue;
    if (G->FPendingTaker != Integer(T)) return Fail(-1, "a pending group does not know its place");
    const auto [GroupRows, Count] = PendingRows(G);
    for (size_t I = 0; I < Count; ++I) {
      const Integer R = PendingRowNow(GroupRows[I]);
      if (R < 0 || size_t(R) >= Rows) return Fail(R, "held by group " + VerifyText(G->KeyValue()) + " is no row");
      if (I > 0 && PendingRowNow(GroupRows[I - 1]) >= R)
        return Fail(R, "out of order in group " + VerifyText(G->KeyValue()));
      if (P.TakerOfRow[size_t(R)] != Integer(T) || Held[size_t(R)])
        return Fail(R, "held by group " + VerifyText(G->KeyValue()) + ", the lookup does not lead there");
      Held[size_t(R)] = true;
    }
  }
  for (size_t I = 1; I < P.Made.size(); ++I) {
    TGroupDataTreeNodeEh* Node = P.Made[I];
    if (!Node) continue;
    const Integer R = Node->FDataSetRecordViewNo;
    if (R < 0 || size_t(R) >= Rows || Node->FMadeIndex != Integer(I) || P.TakerOfRow[size_t(R)] != ~Integer(I) ||
        Held[size_t(R)])
      return Fail(R, "its record node made since the rebuild is not what the lookup finds");
    Held[size_t(R)] = true;
  }
  for (size_t R = 0; R < Rows; ++R) {
    const Integer T = P.TakerOfRow[R];
    if (!Held[R] && (T >= 0 ? size_t(T) >= P.Takers.size() || P.Takers[size_t(T)] : P.Made.at(size_t(~T)) != nullptr))
      return Fail(Integer(R), "the lookup leads to a group or node that does not hold it");
  }
}

void TGridGroupDataTreeEh::SettlePendingRecords() {
  if (!RowsPending()) return;
  TPendingRecordsEh& P = *FPending;
  for (size_t T = 0; T < P.Takers.size(); ++T)
    if (P.Takers[T]) MakePendingRecords(P.Takers[T]);
  std::vector<TGroupDataTreeNodeEh*> Records(P.TakerOfRow.size(), nullptr);
  for (size_t R = 0; R < Records.size(); ++R)
    if (const Integer T = P.TakerOfRow[R]; T < 0) Records[R] = P.Made[size_t(~T)];
  P.Active = false;
  P.Made.clear();
  FRecordList.assign(std::move(Records), [](TGroupDataTreeNodeEh* Node, auto Slot) {
    if (Node) Node->FRecordSlot = Slot;
  });
}

bool TGridGroupDataTreeEh::RowsPendingAfterSettling() {
  // Renumbering steps through the record nodes made since the rebuild: once they are many (a tree without
  // levels makes them all, or most groups were opened), the record list serves better.
  if (RowsPending() && FPending->Made.size() > std::max<size_t>(FPending->TakerOfRow.size() / 4, 1024))
    SettlePendingRecords();
  return RowsPending();
}

void TGridGroupDataTreeEh::DropPendingRecords() {
  if (!FPending || !FPending->Active) return;
  for (TGroupDataTreeNodeEh* G : FPending->Takers)
    if (G) G->FPendingTaker = -1;
  FPending->Active = false;
  FPending->Made.clear();
}

void TGridGroupDataTreeEh::PendingNodeFreeing(TGroupDataTreeNodeEh* Node) {
  if (!FPending || !FPending->Active) return;
  TPendingRecordsEh& P = *FPending;
  if (Node->FPendingTaker >= 0) {
    P.Takers[size_t(Node->FPendingTaker)] = nullptr;
    Node->FPendingTaker = -1;
  } else if (Node->FGroupDataTreeNodeType == dntDataSetRecordEh && Node->FMadeIndex > 0) {
    const size_t I = size_t(Node->FMadeIndex);
    if (I < P.Made.size() && P.Made[I] == Node) P.Made[I] = nullptr;
  }
}

TGroupDataTreeNodeEh* TGridGroupDataTreeEh::GetPrevious(TGroupDataTreeNodeEh* Node) const {
  // Where the step lands on a group whose records are rows only (the group of a first footer, or one without
  // footers before Node), the records made come between.
  TGroupDataTreeNodeEh* R = N(TTreeListEh::GetPrevious(Node));
  while (R && R->FPendingTaker >= 0) {
    MakePendingRecords(R);
    R = N(TTreeListEh::GetPrevious(Node));
  }
  return R;
}

void TGridGroupDataTreeEh::DetachRecordList(bool KeepMemory) {
  DropPendingRecords();
  for (auto H = FRecordList.first(); H; H = FRecordList.next(H))
    if (H->Value) H->Value->FRecordSlot = nullptr;
  if (KeepMemory)
    FRecordList.reset();
  else
    FRecordList.clear();
}


IMemTableEh* TGridGroupDataTreeEh::MemTable() const { return FGridDataGroups->IntMemTable(); }

void TGridGroupDataTreeEh::ExpandedChanged(TBaseTreeNodeEh* Node) {
  TTreeListEh::ExpandedChanged(Node);
  if (FUpdateCount == 0) RebuildFlatVisibleList();
}

TGroupDataTreeNodeEh* TGridGroupDataTreeEh::GetNodeToInsertForKey1(TGroupDataTreeNodeEh* ParentNode,
                                                                   const Variant& Key1, TSortOrderEh SortOrder,
                                                                   TNodeAttachModeEh& InsertMode) {
  // A group's key is read where it is kept; a record's (its row) is made.
  Variant RowKey;
  auto KeyOf = [&](TGroupDataTreeNodeEh* D) -> const Variant& {
    if (D->FGroupDataTreeNodeType != dntDataSetRecordEh) return D->FKeyValue;
    RowKey = D->KeyValue();
    return RowKey;
  };
  const Integer N = ParentNode->Count();
  if (N == 0) {
    InsertMode = naAddChildEh;
    return nullptr;
  }
  TGroupDataTreeNodeEh* D0 = ParentNode->Items(0);
  if (KeySide(KeyOf(D0), Key1, SortOrder) > 0) {
    InsertMode = naInsertEh;
    return D0;
  }
  TGroupDataTreeNodeEh* DL = ParentNode->Items(N - 1);
  if (KeySide(KeyOf(DL), Key1, SortOrder) < 0) {
    InsertMode = naAddEh;
    return DL;
  }
  // Binary search: first child whose key is not before Key1.
  Integer Lo = 0, Hi = N - 1;
  while (Lo < Hi) {
    const Integer Mid = (Lo + Hi) / 2;
    TGroupDataTreeNodeEh* D = ParentNode->Items(Mid);
    const Integer Side = KeySide(KeyOf(D), Key1, SortOrder);
    if (Side < 0) {
      Lo = Mid + 1;
    } else if (Side > 0) {
      Hi = Mid;
    } else {
      InsertMode = naAddChildEh;
      return D;
    }
  }
  TGroupDataTreeNodeEh* R = ParentNode->Items(Lo);
  InsertMode = CompareGroupKeysEh(KeyOf(R), Key1) == vrEqual ? naAddChildEh : naInsertEh;
  return R;
}

TGroupDataTreeNodeEh* TGridGroupDataTreeEh::AddChildDataNode(const String& Text, TGroupDataTreeNodeEh* Parent,
                                                             TObject* Data) {
  MakePendingRecords(Parent);
  if (Parent->FooterItemCount() == 0) return N(AddChild(Text, Parent, Data));
  // Before the first footer child. A node just made can form no loop and belongs to this tree: it is linked
  // without the checks a move needs (a rebuild links every record this way).
  TGroupDataTreeNodeEh* Node = N(CreateNode(Text, Data));
  const Integer At = Parent->Count();
  Node->SetLevel(Parent->Level() + 1);
  Parent->Insert(At, Node);
  Node->SetParent(Parent);
  Node->SetIndex(At);
  Parent->SetHasChildren(true);
  return Node;
}

void TGridGroupDataTreeEh::AddDataNode(TGroupDataTreeNodeEh* Node, TGroupDataTreeNodeEh* Destination,
                                       TNodeAttachModeEh Mode, bool ReIndex) {
  if (Mode == naAddChildEh && Destination->FooterItemCount() > 0) {
    AttachNode(Node, Destination->FooterItems(0), naInsertEh, ReIndex);
  } else if (Mode == naAddEh && Destination->Parent() && Destination->Parent()->FooterItemCount() > 0) {
    AttachNode(Node, Destination->Parent()->FooterItems(0), naInsertEh, ReIndex);
  } else {
    AttachNode(Node, Destination, Mode, ReIndex);
  }
}

TGroupDataTreeNodeEh* TGridGroupDataTreeEh::GroupForKey(TGroupDataTreeNodeEh* Parent, Integer LevelIndex,
                                                        const Variant& Key, TGroupKeyIndexEh* Index) {
  if (Index)
    if (TGroupDataTreeNodeEh* Hit = Index->Find(Parent, LevelIndex, Key)) return Hit;
  TGridDataGroupsEh* G = FGridDataGroups;
  TGridDataGroupLevelEh* Level = G->ActiveGroupLevels(LevelIndex);
  TNodeAttachModeEh Mode = naAddChildEh;
  TGroupDataTreeNodeEh* Found = GetNodeToInsertForKey1(Parent, Key, Level->SortOrder(), Mode);
  if (Mode == naAddChildEh && Found) return Found;
  TGroupDataTreeNodeEh* NewNode;
  if (!Found) {
    NewNode = AddChildDataNode(String(), Parent, nullptr);
  } else {
    NewNode = N(CreateNode(String(), nullptr));
    AddDataNode(NewNode, Found, Mode, true);
  }
  NewNode->FDataGroupLevel = Level;
  NewNode->FGroupDataTreeNodeType = dntDataGroupEh;
  NewNode->FKeyValue = Key;
  NewNode->FDisplayValue = Level->GetKeyValueAsText(NewNode);
  NewNode->SetExpanded(G->DefaultStateExpanded());
  NewNode->RowDataChanged();
  NewNode->ResetFooters();
  if (Index) Index->Add(Parent, LevelIndex, NewNode);
  return NewNode;
}

TGroupDataTreeNodeEh* TGridGroupDataTreeEh::AddRecordNodeForKey(const Variant& AKey, Integer RecViewNo) {
  // Groups name their lowest row themselves (DataSetRecordViewNo); the row only places the record.
  (void)RecViewNo;
  TGroupDataTreeNodeEh* P = Root();
  TNodeAttachModeEh Mode = naAddChildEh;
  const Integer LevelCount = FGridDataGroups->ActiveGroupLevelsCount();
  // Under a group made for this record every deeper group is new as well: the search finds no children.
  for (Integer I = 0; I < LevelCount; ++I) P = GroupForKey(P, I, AKey.GetElement(I), nullptr);
  const Variant RecKey = AKey.GetElement(LevelCount);
  // Rows mostly come in ascending order (always in a rebuild): then the record simply goes last in its group,
  // found without comparing variants.
  if (const Integer Count = P->Count(); Count > 0 && RecKey.VarType() == varInteger) {
    TGroupDataTreeNodeEh* Last = P->Items(Count - 1);
    if (Last->NodeType() == dntDataSetRecordEh && Last->DataSetRecordViewNo() < RecKey.AsInteger())
      return AddChildDataNode(String(), P, nullptr);
  }
  TGroupDataTreeNodeEh* Res = GetNodeToInsertForKey1(P, RecKey, soAscEh, Mode);
  TGroupDataTreeNodeEh* Node;
  if (!Res) {
    Node = AddChildDataNode(String(), P, nullptr);
  } else {
    Node = N(CreateNode(String(), nullptr));
    if (Mode == naAddChildEh) Mode = naInsertEh;
    AddDataNode(Node, Res, Mode, true);
  }
  return Node;
}

void TGridGroupDataTreeEh::FillRecordNode(TGroupDataTreeNodeEh* Node, Integer RowNo, const Variant& Key) {
  Node->FDataGroupLevel = nullptr;
  Node->FGroupDataTreeNodeType = dntDataSetRecordEh;
  // The row number and the keys are read from the record list and the groups above.
  (void)Key;
  Node->FDataSetRecordViewNo = RowNo;
  Node->RowDataChanged();
}

void TGridGroupDataTreeEh::ClearTree() {
  DetachRecordList();
  ClearNodes();
  FRebuildArrays.reset();
}

void TGridGroupDataTreeEh::ClearNodes() {
  Clear();
  Root()->FFooterItemCount = 0;
  FFlatVisibleList.clear();
}

struct TGridGroupDataTreeEh::TRebuildArraysEh {
  // The record nodes taken out, freed after the rebuild.
  std::vector<TBaseTreeNodeEh*> Spare;
  // Per row: its record node, the number of the group that takes it.
  std::vector<TGroupDataTreeNodeEh*> Records;
  std::vector<Integer> TakerOfRow;
  // The rows group by group.
  std::vector<Integer> Order;
};

void TGridGroupDataTreeEh::RebuildDataTree(IMemTableEh* AIntMemTable) { Rebuild(AIntMemTable, false); }

void TGridGroupDataTreeEh::RebuildDataTreeEx(IMemTableEh* AIntMemTable) { Rebuild(AIntMemTable, true); }

void TGridGroupDataTreeEh::Rebuild(IMemTableEh* AIntMemTable, bool KeepGroups) {
  // A rebuild run from within another (by an event of it) finds no arrays here and makes its own.
  std::unique_ptr<TRebuildArraysEh> Arrays = std::move(FRebuildArrays);
  if (!Arrays) Arrays = std::make_unique<TRebuildArraysEh>();
  auto Done = ScopeGuard([&] {
    for (TBaseTreeNodeEh* Node : Arrays->Spare) delete Node;
    Arrays->Spare.clear();
    FRebuildArrays = std::move(Arrays);
  });
  TakeRecordNodes(Arrays->Spare);
  if (!KeepGroups) {
    // The groups go. The root keeps footer nodes only through ResetFooters: its count must match its children
    // again. The record list is empty already and keeps its memory.
    ClearNodes();
    Root()->ResetFooters();
  }
  // On an empty tree the rebuild that keeps groups finds none to keep: every group is new.
  RebuildRecords(AIntMemTable, *Arrays);
  if (Verifying() && !FGeneralOnly)
    VerifyAgainstGeneralRebuild(AIntMemTable, KeepGroups ? "TGridGroupDataTreeEh::Rebuild (groups kept)"
                                                          : "TGridGroupDataTreeEh::Rebuild");
}

namespace {
// Two footer values alike: numbers by value (sums merged from child groups may round in another order), the
// rest by type and text.
bool SameFooterValue(const Variant& A, const Variant& B) {
  if (VarIsNumeric(A) && VarIsNumeric(B) && A.VarType() != varBoolean && B.VarType() != varBoolean) {
    const double X = A.AsDouble(), Y = B.AsDouble();
    if (std::isnan(X) || std::isnan(Y)) return std::isnan(X) && std::isnan(Y);
    return std::fabs(X - Y) <= 1e-9 * std::max({1.0, std::fabs(X), std::fabs(Y)});
  }
  return A.VarType() == B.VarType() && VerifyText(A) == VerifyText(B);
}

// The nodes of a tree as lines to compare: groups by level and key, records by row, footers by their values.
// Hidden groups that hold no record (a rebuild keeps them) are left out.
struct TGroupTreeLineEh {
  Integer Depth;
  TGroupDataTreeNodeTypeEh Type;
  const void* Of;  // the group level or the footer
  Variant Key;
  String Display;
  Integer Row;
  std::vector<Variant> Values;
  String Text() const {
    String T = String(Depth * 2, u' ');
    switch (Type) {
      case dntDataGroupEh:
        return T + "group " + VerifyText(Key) + " \"" + Display + "\" from row " + QString::number(Row);
      case dntDataSetRecordEh: return T + "record of row " + QString::number(Row);
      default:
        T += "footer";
        for (const Variant& V : Values) T += " " + VerifyText(V);
        return T;
    }
  }
};

bool SameLine(const TGroupTreeLineEh& A, const TGroupTreeLineEh& B) {
  if (A.Depth != B.Depth || A.Type != B.Type || A.Of != B.Of) return false;
  switch (A.Type) {
    case dntDataGroupEh:
      return SameGroupKeyEh(A.Key, B.Key) && A.Key.VarType() == B.Key.VarType() && A.Display == B.Display &&
             A.Row == B.Row;
    case dntDataSetRecordEh: return A.Row == B.Row;
    default:
      if (A.Values.size() != B.Values.size()) return false;
      for (size_t I = 0; I < A.Values.size(); ++I)
        if (!SameFooterValue(A.Values[I], B.Values[I])) return false;
      return true;
  }
}

bool DescribeGroupNode(TGroupDataTreeNodeEh* Node, Integer Depth, std::vector<TGroupTreeLineEh>& Lines) {
  const size_t Start = Lines.size();
  bool Records = false;
  // The root is of no kind of its own.
  if (Depth > 0 && Node->NodeType() == dntDataSetRecordEh) {
    Lines.push_back({Depth, dntDataSetRecordEh, nullptr, Variant(), String(), Node->DataSetRecordViewNo(), {}});
    return true;
  }
  if (Depth > 0)
    Lines.push_back({Depth,
                     dntDataGroupEh,
                     Node->DataGroupLevel(),
                     Node->KeyValue(),
                     Node->DisplayValue(),
                     Node->DataSetRecordViewNo(),
                     {}});
  if (Node->RecordsPending()) {
    // Described from its rows, so that the check leaves the records as the rebuild left them.
    const auto [Rows, Count] = Node->Owner()->PendingRows(Node);
    for (size_t I = 0; I < Count; ++I)
      Lines.push_back(
          {Depth + 1, dntDataSetRecordEh, nullptr, Variant(), String(), Node->Owner()->PendingRowNow(Rows[I]), {}});
    Records = Count > 0;
  }
  for (Integer I = 0; !Node->RecordsPending() && I < Node->Count(); ++I)
    Records = DescribeGroupNode(Node->Items(I), Depth + 1, Lines) || Records;
  if (!Records && Depth > 0) {
    bool Shown = true;
    for (TGroupDataTreeNodeEh* P = Node; P && P->Parent() && Shown; P = P->Parent()) Shown = P->Visible();
    if (!Shown) {
      Lines.resize(Start);
      return false;
    }
  }
  for (Integer I = 0; I < Node->FooterItemCount(); ++I) {
    TGroupDataTreeNodeEh* F = Node->FooterItems(I);
    std::vector<Variant> Values;
    for (Integer J = 0; J < F->FooterValueCount(); ++J) Values.push_back(F->FooterValues(J));
    Lines.push_back({Depth + 1, dntDataGroupFooterEh, F->DataGroupFooter(), Variant(), String(), -1, std::move(Values)});
  }
  return Records;
}
}  // namespace

void TGridGroupDataTreeEh::RecalculateFootersRecordByRecord() {
  const std::vector<TGroupDataTreeNodeEh*> Groups = GroupNodes();
  for (TGroupDataTreeNodeEh* G : Groups) ClearFooterAccumulators(G);
  IMemTableEh* MT = MemTable();
  if (!MT) return;
  for (TGroupDataTreeNodeEh* Node = GetFirst(); Node; Node = GetNext(Node)) {
    if (Node->NodeType() != dntDataSetRecordEh) continue;
    MT->InstantReadEnter(Node->DataSetRecordViewNo());
    auto Leave = ScopeGuard([&] { MT->InstantReadLeave(); });
    for (TGroupDataTreeNodeEh* P = Node->Parent(); P; P = P->Parent())
      for (Integer I = 0; I < P->FooterItemCount(); ++I) {
        TGroupDataTreeNodeEh* F = P->FooterItems(I);
        TGridDataGroupFooterColumnItemsEh* Cells = F->DataGroupFooter()->ColumnItems();
        F->FFooterAcc.resize(size_t(Cells->Count()));
        for (Integer J = 0; J < Cells->Count(); ++J) Cells->Items(J)->AggregateValue(F->FFooterAcc[size_t(J)], Node);
      }
  }
  for (TGroupDataTreeNodeEh* G : Groups) FinishFooterValues(G);
}

void TGridGroupDataTreeEh::VerifyAfterRowEvent(const char* Path) {
  // While the data set inserts or edits a row, the row's values and its place in the view are still on their way
  // (an inserted row is placed before it holds its values): the tree is compared in browse state only.
  IMemTableEh* MT = MemTable();
  auto* DS = dynamic_cast<TDataSet*>(MT);
  if (!DS || DS->State() == dsInsert || DS->State() == dsEdit) return;
  VerifyAgainstGeneralRebuild(MT, Path);
  VerifyPendingRows(Path);
}

void TGridGroupDataTreeEh::VerifyAgainstGeneralRebuild(IMemTableEh* AIntMemTable, const char* Path) {
  if (!AIntMemTable) return;
  TGridGroupDataTreeEh Fresh(FGridDataGroups);
  Fresh.FGeneralOnly = true;
  Fresh.Rebuild(AIntMemTable, false);
  Fresh.RecalculateFootersRecordByRecord();
  std::vector<TGroupTreeLineEh> Mine, Theirs;
  DescribeGroupNode(Root(), 0, Mine);
  DescribeGroupNode(Fresh.Root(), 0, Theirs);
  for (size_t I = 0; I < std::max(Mine.size(), Theirs.size()); ++I) {
    const bool HaveMine = I < Mine.size(), HaveTheirs = I < Theirs.size();
    if (HaveMine && HaveTheirs && SameLine(Mine[I], Theirs[I])) continue;
    VerifyFailed(Path, "line " + QString::number(I) + " of the tree is " +
                           (HaveMine ? "\"" + Mine[I].Text() + "\"" : String("missing")) + ", a general rebuild has " +
                           (HaveTheirs ? "\"" + Theirs[I].Text() + "\"" : String("none")));
  }
}

void TGridGroupDataTreeEh::TakeRecordNodes(std::vector<TBaseTreeNodeEh*>& Spare) {
  // Each group's records leave their rows while they are at hand; the record list, only counted, then empties
  // without its nodes being visited, unless it holds a record that was not taken.
  DropPendingRecords();
  size_t Taken = 0;
  for (TGroupDataTreeNodeEh* G : GroupNodes()) {
    const Integer Count = G->Count();
    if (Count == 0 || G->Items(0)->NodeType() != dntDataSetRecordEh) continue;
    const size_t From = Spare.size();
    TakeFirstChildren(G, Count, Spare);
    for (size_t I = From; I < Spare.size(); ++I) {
      TGroupDataTreeNodeEh* Node = N(Spare[I]);
      if (Node->FRecordSlot) {
        Node->FRecordSlot = nullptr;
        ++Taken;
      }
      FGridDataGroups->NodeFreeing(Node);
    }
  }
  size_t Held = 0;
  FRecordList.for_each([&](TGroupDataTreeNodeEh* Node) { Held += Node != nullptr; });
  if (Held == Taken)
    FRecordList.reset();
  else
    DetachRecordList(true);
}

void TGridGroupDataTreeEh::RebuildRecords(IMemTableEh* AIntMemTable, TRebuildArraysEh& Arrays) {
  const Integer N = FGridDataGroups->ActiveGroupLevelsCount();
  // The groups that stay, as GroupNodes gives them.
  std::vector<TGroupDataTreeNodeEh*> Groups;
  {
    BeginUpdate();
    auto End = ScopeGuard([&] { EndUpdate(); });
    // The record nodes are out already: this drops the groups no active level makes any more.
    DeleteRecordNodes();
    if (Root()->FooterItemCount() != FGridDataGroups->Footers()->Count()) Root()->ResetFooters();
    // One pass over the records: each is placed and added into its group's footers while it is read.
    // Groups kept from before are found by their keys as new ones are.
    TGroupKeyIndexEh Index(N);
    for (TGroupDataTreeNodeEh* G : GroupNodes()) {
      ClearFooterAccumulators(G);
      if (G != Root()) Index.Add(G->Parent(), G->Level() - 1, G);
    }
    TGroupFooterRecordAggregatorEh Footers;
    const Integer Rows = std::max<Integer>(0, AIntMemTable->InstantReadRowCount());
    std::vector<Variant> Keys(static_cast<size_t>(N));
    // Row read through the cursor: its groups found (made when new), then Take(Row, Group) while it is read.
    auto ReadRow = [&](Integer Row, auto&& Take) {
      AIntMemTable->InstantReadEnter(Row);
      auto Leave = ScopeGuard([&] { AIntMemTable->InstantReadLeave(); });
      for (Integer I = 0; I < N; ++I) Keys[size_t(I)] = FGridDataGroups->ActiveGroupLevels(I)->GetKeyValue();
      TGroupDataTreeNodeEh* P = Root();
      for (Integer I = 0; I < N; ++I) P = GroupForKey(P, I, Keys[size_t(I)], FGeneralOnly ? nullptr : &Index);
      Take(Row, P);
    };
    // The keys (first) and the footers' fields of a memory table's rows, read from its stored records when it
    // allows: a row whose groups are all known already is placed without moving the cursor. A new group takes
    // its display text from the cursor's row, and a value the field would convert is read there too.
    const bool Plain = !FGeneralOnly && FootersArePlain();
    std::vector<TField*> StoredFields;
    TStoredFieldReaderEh Stored;
    const bool Direct = Plain && StoredReadFields(StoredFields) &&
                        Stored.Open(dynamic_cast<TDataSet*>(AIntMemTable), StoredFields) && Stored.RowCount() == Rows;
    std::vector<Variant> Scratch(StoredFields.size());
    std::vector<const Variant*> Values(StoredFields.size());
    auto ReadRows = [&](auto&& Take) {
      if (!Direct) {
        for (Integer Row = 0; Row < Rows; ++Row) ReadRow(Row, Take);
        return;
      }
      const size_t Count = StoredFields.size();
      Stored.ForEachRow([&](Integer Row, const TRecValuesEh& Data) {
        bool Known = true;
        for (size_t I = 0; I < Count && Known; ++I) Known = (Values[I] = Stored.Value(Data, I, Scratch[I])) != nullptr;
        TGroupDataTreeNodeEh* P = Root();
        for (Integer I = 0; I < N && Known; ++I) Known = (P = Index.Find(P, I, *Values[size_t(I)])) != nullptr;
        if (!Known) {
          Footers.ReadFrom(nullptr, nullptr);
          ReadRow(Row, Take);
          return;
        }
        Footers.ReadFrom(&StoredFields, Values.data());
        Take(Row, P);
      });
      Footers.ReadFrom(nullptr, nullptr);
    };
    // The groups hold no records yet and the rows come in ascending order: the records of each group are linked
    // in one step at the end, unless a footer's own aggregation may look at a record's place meanwhile.
    if (Plain) {
      // The groups that take records (by FGatherIndex) and, per row, which of them takes it.
      std::vector<TGroupDataTreeNodeEh*> Takers;
      std::vector<Integer>& TakerOfRow = Arrays.TakerOfRow;
      TakerOfRow.resize(static_cast<size_t>(Rows));
      auto Forget = ScopeGuard([&] {
        for (TGroupDataTreeNodeEh* G : Takers) G->FGatherIndex = -1;
      });
      ReadRows([&](Integer Row, TGroupDataTreeNodeEh* P) {
        // The group's place is kept with it in the index too when the index holds it: then the node is not read.
        // A place kept in the index was given to this group by this loop.
        Integer* Tag = N > 0 ? Index.LastTag() : nullptr;
        Integer T = Tag ? *Tag : -1;
        if (T < 0) {
          T = P->FGatherIndex;
          if (T < 0 || size_t(T) >= Takers.size() || Takers[size_t(T)] != P) {
            T = Integer(Takers.size());
            P->FGatherIndex = T;
            Takers.push_back(P);
          }
          if (Tag) *Tag = T;
        }
        TakerOfRow[size_t(Row)] = T;
        Footers.AddPlain(T, P);
      });
      Footers.Finish(Takers);
      // Each group's rows in ascending order, by counting. They stay rows: the groups make their record nodes
      // when something looks into them.
      std::vector<Integer> Start(Takers.size() + 1, 0);
      for (const Integer T : TakerOfRow) ++Start[size_t(T) + 1];
      for (size_t T = 1; T < Start.size(); ++T) Start[T] += Start[T - 1];
      std::vector<Integer>& Order = Arrays.Order;
      Order.resize(static_cast<size_t>(Rows));
      {
        std::vector<Integer> Next(Start.begin(), Start.end() - 1);
        for (Integer Row = 0; Row < Rows; ++Row) Order[size_t(Next[size_t(TakerOfRow[size_t(Row)])]++)] = Row;
      }
      if (!FPending) FPending = std::make_unique<TPendingRecordsEh>();
      TPendingRecordsEh& P = *FPending;
      // The arrays change places, so that both keep their memory for the next rebuild.
      P.Order.swap(Order);
      P.TakerOfRow.swap(TakerOfRow);
      P.Start.swap(Start);
      P.Takers = Takers;
      P.Made.assign(1, nullptr);
      P.Shifts.clear();
      for (size_t T = 0; T < Takers.size(); ++T) Takers[T]->FPendingTaker = Integer(T);
      P.Active = true;
      // Without levels the root holds the records: they are made at once, as the walks start below the root.
      if (N == 0) MakePendingRecords(Root());
    } else {
      std::vector<TGroupDataTreeNodeEh*>& Records = Arrays.Records;
      Records.assign(static_cast<size_t>(Rows), nullptr);
      ReadRows([&](Integer Row, TGroupDataTreeNodeEh* P) {
        TGroupDataTreeNodeEh* Node = AddChildDataNode(String(), P, nullptr);
        FillRecordNode(Node, Row, Variant());
        Records[size_t(Row)] = Node;
        Footers.Add(P, Node);
      });
      FRecordList.assign(std::move(Records), [](TGroupDataTreeNodeEh* Node, auto Slot) { Node->FRecordSlot = Slot; });
    }
    Groups = DeleteEmptyNodes();
  }
  // The groups of records hold their records' aggregates: the groups above merge them.
  RecalculateAllFooters(true, &Groups);
  RebuildFlatVisibleList();
  // Record nodes are new and flagged already, footer nodes were flagged as their values were set: the groups
  // are flagged here.
  for (TGroupDataTreeNodeEh* G : Groups) G->RowDataChanged();
}

std::vector<TGridDataGroupFooterColumnItemEh*> TGridGroupDataTreeEh::UsedFooterCells() const {
  std::vector<TGridDataGroupFooterColumnItemEh*> Cells;
  auto Add = [&](TGridDataGroupFootersEh* Fs) {
    for (Integer I = 0; Fs && I < Fs->Count(); ++I)
      for (Integer J = 0; J < Fs->Items(I)->ColumnItems()->Count(); ++J)
        Cells.push_back(Fs->Items(I)->ColumnItems()->Items(J));
  };
  Add(FGridDataGroups->Footers());
  for (Integer I = 0; I < FGridDataGroups->ActiveGroupLevelsCount(); ++I)
    Add(FGridDataGroups->ActiveGroupLevels(I)->UsedFooters());
  return Cells;
}

bool TGridGroupDataTreeEh::StoredReadFields(std::vector<TField*>& Fields) const {
  Fields.clear();
  const Integer N = FGridDataGroups->ActiveGroupLevelsCount();
  for (Integer I = 0; I < N; ++I) {
    TField* F = nullptr;
    if (!FGridDataGroups->ActiveGroupLevels(I)->KeyIsFieldValue(F)) return false;
    Fields.push_back(F);
  }
  for (TGridDataGroupFooterColumnItemEh* Cell : UsedFooterCells()) {
    TField* F = Cell->ReadsFieldValue() ? Cell->CellField() : nullptr;
    if (F && std::find(Fields.begin() + N, Fields.end(), F) == Fields.end()) Fields.push_back(F);
  }
  return true;
}

bool TGridGroupDataTreeEh::FootersArePlain() const {
  const auto Cells = UsedFooterCells();
  return std::all_of(Cells.begin(), Cells.end(), [](auto* Cell) { return Cell->PlainAggregate(); });
}

std::vector<TGroupDataTreeNodeEh*> TGridGroupDataTreeEh::GroupNodes() const {
  std::vector<TGroupDataTreeNodeEh*> Groups;
  std::vector<TGroupDataTreeNodeEh*> Stack{Root()};
  while (!Stack.empty()) {
    TGroupDataTreeNodeEh* P = Stack.back();
    Stack.pop_back();
    Groups.push_back(P);
    if (!P->HoldsGroups()) continue;
    const Integer Count = P->Count();
    // Read in order (the child list steps to the next child), stacked last first.
    const size_t Top = Stack.size();
    for (Integer C = 0; C < Count; ++C) Stack.push_back(P->Items(C));
    std::reverse(Stack.begin() + std::ptrdiff_t(Top), Stack.end());
  }
  return Groups;
}

void TGridGroupDataTreeEh::DeleteRecordNodes() {
  DetachRecordList(true);
  // A group of records (or a root without levels) loses all its records at once; its footer nodes are set
  // aside meanwhile and come back after them.
  for (TGroupDataTreeNodeEh* G : GroupNodes()) {
    if (G->Count() == 0 || G->Items(0)->NodeType() != dntDataSetRecordEh) continue;
    std::vector<TGroupDataTreeNodeEh*> Footers;
    for (Integer I = 0; I < G->FooterItemCount(); ++I) Footers.push_back(G->FooterItems(I));
    for (TGroupDataTreeNodeEh* F : Footers) DetachNode(F, true);
    DeleteChildren(G);
    for (TGroupDataTreeNodeEh* F : Footers) AttachNode(F, G, naAddChildEh, true);
  }
  const Integer LevelCount = FGridDataGroups->ActiveGroupLevelsCount();
  for (TGroupDataTreeNodeEh* Node = GetFirstVisible(); Node;) {
    TGroupDataTreeNodeEh* Next = GetNextVisible(Node, false);
    Node->FDataSetRecordViewNo = -1;
    if (Node->NodeType() == dntDataGroupEh && Node->Count() == 0 &&
        (Node->Level() > LevelCount || Node->DataGroupLevel() != FGridDataGroups->ActiveGroupLevels(Node->Level() - 1))) {
      // Skip the subtree (it only holds footers) before deleting.
      TBaseTreeNodeEh* Last = GetLastDescendant(Node);
      Next = Last ? GetNextVisible(N(Last), false) : Next;
      DeleteNode(Node, true);
    }
    Node = Next;
  }
}

std::vector<TGroupDataTreeNodeEh*> TGridGroupDataTreeEh::DeleteEmptyNodes() {
  // Children before parents, so that a parent left empty goes as well; hidden groups stay, and record lists
  // are not walked. A group deleted had no group below it (it was empty).
  std::vector<TGroupDataTreeNodeEh*> Groups = GroupNodes();
  std::vector<bool> Gone(Groups.size(), false);
  for (size_t I = Groups.size(); I-- > 0;) {
    TGroupDataTreeNodeEh* G = Groups[I];
    if (G == Root() || G->NodeType() != dntDataGroupEh || G->Count() > 0) continue;
    bool Shown = true;
    for (TGroupDataTreeNodeEh* P = G; P && P != Root() && Shown; P = P->Parent()) Shown = P->Visible();
    if (!Shown) continue;
    DeleteNode(G, true);
    Gone[I] = true;
  }
  size_t Kept = 0;
  for (size_t I = 0; I < Groups.size(); ++I)
    if (!Gone[I]) Groups[Kept++] = Groups[I];
  Groups.resize(Kept);
  return Groups;
}

void TGridGroupDataTreeEh::DeleteRecordNodesUpToLevel(Integer Level) {
  std::vector<TBaseTreeNodeEh*> Doomed;
  for (TGroupDataTreeNodeEh* Node = GetFirst(); Node; Node = GetNext(Node))
    if (Node->NodeType() == dntDataGroupEh && Node->Level() == Level) Doomed.push_back(Node);
  for (TBaseTreeNodeEh* Node : Doomed) DeleteNode(Node, true);
  // Records held directly by the root (no level before) go as well when the first level changes.
  if (Level == 1)
    for (Integer I = Root()->Count() - 1; I >= 0; --I) DeleteNode(Root()->Items(I), true);
}

TGroupDataTreeNodeEh* TGridGroupDataTreeEh::RemoveRecordNode(TGroupDataTreeNodeEh* RecNode) {
  TGroupDataTreeNodeEh* P = RecNode->Parent();
  DeleteNode(RecNode, true);
  for (Integer I = 0; I < FGridDataGroups->ActiveGroupLevelsCount() && P && P != Root(); ++I) {
    if (P->Count() > 0) break;
    TGroupDataTreeNodeEh* Up = P->Parent();
    DeleteNode(P, true);
    P = Up;
  }
  return P ? P : Root();
}

TGroupDataTreeNodeEh* TGridGroupDataTreeEh::PlaceRecordNode(const Variant& Key, Integer RecNum, bool NewRow) {
  if (RowsPendingAfterSettling()) {
    // The rows after a new one count from RecNum + 1 before its node is placed among them.
    const Integer Row = std::clamp<Integer>(RecNum, 0, TreeRowCount());
    if (NewRow || Row == TreeRowCount()) ShiftPendingRows(Row, 1);
    TGroupDataTreeNodeEh* Node = AddRecordNodeForKey(Key, Row);
    FillRecordNode(Node, Row, Key);
    KeepMadeRecord(Node, Row);
    return Node;
  }
  // Before the row joins the list the rows after it still count from RecNum: a sibling of equal number
  // is the one that follows, so the node goes in front of it.
  TGroupDataTreeNodeEh* Node = AddRecordNodeForKey(Key, RecNum);
  FillRecordNode(Node, RecNum, Key);
  const size_t Pos = size_t(std::clamp<Integer>(RecNum, 0, Integer(FRecordList.size())));
  if (!NewRow && Pos < FRecordList.size() && !FRecordList.node_at(Pos)->Value) {
    auto Slot = FRecordList.node_at(Pos);
    Slot->Value = Node;
    Node->FRecordSlot = Slot;
  } else {
    Node->FRecordSlot = FRecordList.insert(Pos, Node);
  }
  return Node;
}

void TGridGroupDataTreeEh::PathChanged(TGroupDataTreeNodeEh* Node, bool Shown) {
  for (TGroupDataTreeNodeEh* P = Node; P; P = P->Parent()) P->RowDataChanged();
  if (Shown)
    RebuildFlatVisibleList();
  else
    FGridDataGroups->GroupRowsChanged();
}

namespace {
// Whether the rows of the flat list change when Node came or went under Parent: Parent's children are shown.
bool ChildrenShown(TGroupDataTreeNodeEh* Parent, TGroupDataTreeNodeEh* Root) {
  for (TGroupDataTreeNodeEh* P = Parent; P && P != Root; P = P->Parent())
    if (!P->Expanded()) return false;
  return true;
}
// The highest node that came with a new record: the record or the top of the groups made for it.
TGroupDataTreeNodeEh* NewTop(TGroupDataTreeNodeEh* Node, TGroupDataTreeNodeEh* Root) {
  while (Node->Parent() && Node->Parent() != Root && Node->Parent()->Count() == 1) Node = Node->Parent();
  return Node;
}
}  // namespace

void TGridGroupDataTreeEh::DeleteRecordNode(TGroupDataTreeNodeEh* RecNode) {
  TGroupDataTreeNodeEh* Left = RemoveRecordNode(RecNode);
  RecalculatePathFooters(Left);
  PathChanged(Left, ChildrenShown(Left, Root()));
}

void TGridGroupDataTreeEh::UpdateRecordNodePosInTree(TGroupDataTreeNodeEh* RecNode) {
  const Integer Row = RecNode->DataSetRecordViewNo();
  const Variant Key = FGridDataGroups->GetKeyValueForViewRecNo(Row);
  TGroupDataTreeNodeEh* Left = RemoveRecordNode(RecNode);
  const bool WasShown = ChildrenShown(Left, Root());
  RecalculatePathFooters(Left);
  TGroupDataTreeNodeEh* Node;
  {
    IMemTableEh* MT = MemTable();
    if (MT) MT->InstantReadEnter(Row);
    auto Leave = ScopeGuard([&] {
      if (MT) MT->InstantReadLeave();
    });
    Node = PlaceRecordNode(Key, Row, false);
  }
  RecalculatePathFooters(Node->Parent());
  // The old path's rows change too; the grid hears of it once, after the flat list no longer holds the nodes
  // that went with the record.
  for (TGroupDataTreeNodeEh* P = Left; P; P = P->Parent()) P->RowDataChanged();
  PathChanged(Node->Parent(), WasShown || ChildrenShown(NewTop(Node, Root())->Parent(), Root()));
}

void TGridGroupDataTreeEh::ExpandNodePathToView(TGroupDataTreeNodeEh* Node) {
  for (TGroupDataTreeNodeEh* P = Node->Parent(); P && P != Root(); P = P->Parent()) P->SetExpanded(true);
}

void TGridGroupDataTreeEh::SetDataSetkeyValue(const Variant& AKey) {
  for (Integer I = 0; I < FGridDataGroups->ActiveGroupLevelsCount(); ++I) {
    TColumnEh* C = FGridDataGroups->ActiveGroupLevels(I)->Column();
    if (C && C->Field() && C->Field()->CanModify()) C->Field()->SetValue(AKey.GetElement(I));
  }
}

void TGridGroupDataTreeEh::RecordInserted(Integer RecNum) {
  IMemTableEh* MT = MemTable();
  if (!MT) return;
  TGroupDataTreeNodeEh* Node = nullptr;
  bool AtCurrent = false;
  {
    MT->InstantReadEnter(RecNum);
    auto Leave = ScopeGuard([&] { MT->InstantReadLeave(); });
    Variant Key = FGridDataGroups->GetKeyValueForViewRecNo(RecNum);
    auto* DS = dynamic_cast<TDataSet*>(MT);
    AtCurrent = DS && DS->State() == dsInsert && MT->GetInstantReadCurRow() == RecNum;
    if (AtCurrent && !FGridDataGroups->InsertingKeyValue().IsEmpty()) {
      SetDataSetkeyValue(FGridDataGroups->InsertingKeyValue());
      Key = FGridDataGroups->InsertingKeyValue();
      FGridDataGroups->SetInsertingKeyValue(Variant());
    }
    Node = PlaceRecordNode(Key, RecNum, true);
  }
  if (AtCurrent) ExpandNodePathToView(Node);
  RecalculatePathFooters(Node->Parent());
  PathChanged(Node->Parent(), ChildrenShown(NewTop(Node, Root())->Parent(), Root()));
  if (Verifying()) VerifyAfterRowEvent("TGridGroupDataTreeEh::RecordInserted");
}

void TGridGroupDataTreeEh::RecordChanged(Integer RecNum) {
  IMemTableEh* MT = MemTable();
  TGroupDataTreeNodeEh* Node = GetNodeByRecordViewNo(RecNum);
  // With fewer rows in the tree than in the view the change is of a row whose insert never reached the tree.
  const bool Missing = MT && TreeRowCount() < MT->InstantReadRowCount();
  if (!Node || Missing) {
    if (!MT) return;
    {
      MT->InstantReadEnter(RecNum);
      auto Leave = ScopeGuard([&] { MT->InstantReadLeave(); });
      const Variant Key = FGridDataGroups->GetKeyValueForViewRecNo(RecNum);
      Node = PlaceRecordNode(Key, RecNum, Missing);
    }
    RecalculatePathFooters(Node->Parent());
    PathChanged(Node->Parent(), ChildrenShown(NewTop(Node, Root())->Parent(), Root()));
    if (Verifying()) VerifyAfterRowEvent("TGridGroupDataTreeEh::RecordChanged (a row placed anew)");
    return;
  }
  const Variant Key = FGridDataGroups->GetKeyValueForViewRecNo(RecNum);
  if (CompareGroupKeysEh(Key, Node->FullKey()) != vrEqual) {
    UpdateRecordNodePosInTree(Node);
  } else {
    Node->RowDataChanged();
    FGridDataGroups->InvalidateNodeRow(Node);
    RecalculatePathFooters(Node->Parent());
    PathChanged(Node->Parent(), false);
  }
  if (Verifying()) VerifyAfterRowEvent("TGridGroupDataTreeEh::RecordChanged");
}

void TGridGroupDataTreeEh::RecordDeleted(Integer RecNum) {
  if (RecNum < 0 || RecNum >= TreeRowCount()) {
    FGridDataGroups->GroupRowsChanged();
    return;
  }
  if (RowsPendingAfterSettling()) {
    // Only the group the row leaves makes its record nodes.
    TGroupDataTreeNodeEh* Node = GetNodeByRecordViewNo(RecNum);
    ShiftPendingRows(RecNum, -1);
    if (Node) DeleteRecordNode(Node);
    if (Verifying()) VerifyAfterRowEvent("TGridGroupDataTreeEh::RecordDeleted");
    return;
  }
  auto Slot = FRecordList.node_at(size_t(RecNum));
  TGroupDataTreeNodeEh* Node = Slot->Value;
  if (Node) Node->FRecordSlot = nullptr;
  FRecordList.erase(Slot);
  if (Node) DeleteRecordNode(Node);
  if (Verifying()) VerifyAfterRowEvent("TGridGroupDataTreeEh::RecordDeleted");
}

void TGridGroupDataTreeEh::RebuildFlatVisibleList() {
  FFlatVisibleList.clear();
  for (TGroupDataTreeNodeEh* Node = GetFirstVisible(); Node; Node = GetNextVisible(Node, true)) {
    if (Node->NodeType() == dntDataGroupFooterEh) {
      TGroupDataTreeNodeEh* P = Node->Parent();
      if (P == Root()) continue;
      if (!Node->DataGroupFooter()->Visible()) continue;
      if (P->DataGroupLevel() && P->DataGroupLevel()->FooterInGroupRow() && Node->Index() == P->LinkedDataCount())
        continue;
    }
    FFlatVisibleList.push_back(Node);
  }
  FGridDataGroups->GroupRowsChanged();
}

Integer TGridGroupDataTreeEh::IndexOfVisibleNode(TGroupDataTreeNodeEh* Node) const {
  const auto It = std::find(FFlatVisibleList.begin(), FFlatVisibleList.end(), Node);
  return It == FFlatVisibleList.end() ? -1 : Integer(It - FFlatVisibleList.begin());
}

Integer TGridGroupDataTreeEh::IndexOfVisibleRecordViewNo(Integer RecordViewNo) const {
  TGroupDataTreeNodeEh* Node = GetNodeByRecordViewNo(RecordViewNo);
  return Node ? IndexOfVisibleNode(Node) : -1;
}

TGroupDataTreeNodeEh* TGridGroupDataTreeEh::GetNodeByRecordViewNo(Integer RecordViewNo) const {
  if (RowsPending()) {
    // The row's group makes its record nodes when they are not made yet.
    const TPendingRecordsEh& P = *FPending;
    if (RecordViewNo < 0 || size_t(RecordViewNo) >= P.TakerOfRow.size()) return nullptr;
    Integer T = P.TakerOfRow[size_t(RecordViewNo)];
    if (T >= 0) {
      if (TGroupDataTreeNodeEh* G = P.Takers[size_t(T)]) MakePendingRecords(G);
      T = P.TakerOfRow[size_t(RecordViewNo)];
      if (T >= 0) return nullptr;
    }
    return P.Made[size_t(~T)];
  }
  if (RecordViewNo < 0 || RecordViewNo >= Integer(FRecordList.size())) return nullptr;
  return FRecordList.node_at(size_t(RecordViewNo))->Value;
}

TGroupDataTreeNodeEh* TGridGroupDataTreeEh::GetFirstNodeAtLevel(Integer Level) const {
  for (TGroupDataTreeNodeEh* Node = GetFirst(); Node; Node = GetNext(Node))
    if (Node->Level() == Level) return Node;
  return nullptr;
}

TGroupDataTreeNodeEh* TGridGroupDataTreeEh::GetNextNodeAtLevel(TGroupDataTreeNodeEh* Node, Integer Level) const {
  for (Node = GetNext(Node); Node; Node = GetNext(Node))
    if (Node->Level() == Level) return Node;
  return nullptr;
}

Integer TGridGroupDataTreeEh::CompareNodes(TBaseTreeNodeEh* Node1, TBaseTreeNodeEh* Node2, TObject* ParamSort) {
  TGroupDataTreeNodeEh* A = N(Node1);
  TGroupDataTreeNodeEh* B = N(Node2);
  if (A->NodeType() != dntDataGroupEh) return 0;
  const TVariantRelationship R = CompareGroupKeysEh(A->KeyValue(), B->KeyValue());
  const Integer V = R == vrLessThan ? -1 : R == vrGreaterThan ? 1 : 0;
  return ParamSort ? -V : V;
}

void TGridGroupDataTreeEh::ResortLevel(Integer LevelIndex, TSortOrderEh SortOrder) {
  // ParamSort carries the order: non-nil means descending.
  TObject* Param = SortOrder == soDescEh ? reinterpret_cast<TObject*>(Root()) : nullptr;
  const TCompareNodesEh Cmp = [this](TBaseTreeNodeEh* A, TBaseTreeNodeEh* B, TObject* P) {
    return CompareNodes(A, B, P);
  };
  if (LevelIndex == 0) {
    Root()->SortData(Cmp, Param, false);
  } else {
    BeginUpdate();
    auto End = ScopeGuard([&] { EndUpdate(); });
    std::vector<TGroupDataTreeNodeEh*> Parents;
    for (TBaseTreeNodeEh* B = TTreeListEh::GetFirstVisible(); B; B = TTreeListEh::GetNextVisible(B, false))
      if (B->Level() == LevelIndex && N(B)->NodeType() == dntDataGroupEh) Parents.push_back(N(B));
    for (TGroupDataTreeNodeEh* P : Parents) P->SortData(Cmp, Param, false);
  }
  RebuildFlatVisibleList();
}

void TGridGroupDataTreeEh::UpdateAllDataRowHeights() {
  // Record nodes not made yet are flagged when they are made.
  for (TBaseTreeNodeEh* Node = TTreeListEh::GetFirst(); Node; Node = TTreeListEh::GetNext(Node))
    N(Node)->RowDataChanged();
}

// ---- groups -----------------------------------------------------------------------------------------------------
TGridDataGroupsEh::TGridDataGroupsEh(TComponent* AGrid) : FGrid(AGrid) {
  FFootersDefValues = std::make_unique<TGridDataGroupFootersDefValuesEh>(this);
  FGroupRowDefValues = std::make_unique<TGridDataGroupRowDefValuesEh>(this);
  FGroupDataTree = std::make_unique<TGridGroupDataTreeEh>(this);
  FFooters = std::make_unique<TGridDataGroupFootersEh>(this, TGridDataGroupFooterEh::StaticClass());
  FFont = std::make_unique<TFont>();
  WatchOwnFontEh(FFont.get(), [this] {
    FParentFont = false;
    GridChanged();
  });
}

void TGridDataGroupsEh::Init() {
  if (!FGroupLevels) FGroupLevels.reset(CreateGroupLevels());
}

TGridDataGroupsEh::~TGridDataGroupsEh() {
  // Levels first: their footers and columns go before the tree that points at them.
  FGroupDataTree->Clear();
  FGroupLevels.reset();
  FGroupDataTree.reset();
  FFooters.reset();
}

void TGridDataGroupsEh::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TGridDataGroupsEh*>(Source);
  if (!S) {
    TPersistent::Assign(Source);
    return;
  }
  FGroupLevels->Assign(S->GroupLevels());
  SetGroupPanelVisible(S->GroupPanelVisible());
  SetActive(S->Active());
}

TGridDataGroupLevelsEh* TGridDataGroupsEh::CreateGroupLevels() {
  return new TGridDataGroupLevelsEh(this, TGridDataGroupLevelEh::StaticClass());
}

void TGridDataGroupsEh::SetActive(bool Value) {
  if (FActive == Value) return;
  FActive = Value;
  ActiveChanged();
}

TColor TGridDataGroupsEh::Color() const { return FParentColor ? GetParentColor() : FColor; }

void TGridDataGroupsEh::SetColor(TColor Value) {
  FColor = Value;
  FParentColor = false;
  GridChanged();
}

void TGridDataGroupsEh::SetParentColor(bool Value) {
  if (FParentColor == Value) return;
  FParentColor = Value;
  GridChanged();
}

TFont* TGridDataGroupsEh::Font() const {
  if (FParentFont) AssignParentFontEh(FFont.get(), GetParentFont());
  return FFont.get();
}

void TGridDataGroupsEh::SetFont(TFont* Value) {
  FFont->Assign(Value);
  FParentFont = false;
  GridChanged();
}

void TGridDataGroupsEh::SetParentFont(bool Value) {
  if (FParentFont == Value) return;
  FParentFont = Value;
  GridChanged();
}

void TGridDataGroupsEh::SetGroupPanelVisible(bool Value) {
  if (FGroupPanelVisible == Value) return;
  FGroupPanelVisible = Value;
  GridChanged();
}

void TGridDataGroupsEh::SetShiftFolldataGroupRow(bool Value) {
  if (FShiftFolldataGroupRow == Value) return;
  FShiftFolldataGroupRow = Value;
  GridChanged();
}

TColor TGridDataGroupsEh::GetParentColor() const { return FColor; }
TFont* TGridDataGroupsEh::GetParentFont() const { return FFont.get(); }
TColor TGridDataGroupsEh::GetDefaultFooterColor() const { return GetParentColor(); }
TFont* TGridDataGroupsEh::GetDefaultFooterFont() const { return GetParentFont(); }
void TGridDataGroupsEh::GridChanged() {}

void TGridDataGroupsEh::RebuildActiveGroupLevels() {
  FActiveGroupLevels.clear();
  FActiveGroupColumns.clear();
  if (!FGroupLevels) return;
  for (Integer I = 0; I < FGroupLevels->Count(); ++I) {
    TGridDataGroupLevelEh* L = FGroupLevels->Items(I);
    if (!L->Column()) continue;
    FActiveGroupLevels.push_back(L);
    FActiveGroupColumns.push_back(L->Column());
  }
}

void TGridDataGroupsEh::ResortActiveLevel(Integer LevelIndex, TSortOrderEh SortOrder) {
  FGroupDataTree->ResortLevel(LevelIndex, SortOrder);
}

void TGridDataGroupsEh::UpdateActiveGroupLevels() {
  if (!FGroupLevels) return;
  std::vector<TGridDataGroupLevelEh*> Wanted;
  for (Integer I = 0; I < FGroupLevels->Count(); ++I)
    if (FGroupLevels->Items(I)->Column()) Wanted.push_back(FGroupLevels->Items(I));
  size_t Same = 0;
  while (Same < Wanted.size() && Same < FActiveGroupLevels.size() && Wanted[Same] == FActiveGroupLevels[Same] &&
         Wanted[Same]->Column() == FActiveGroupColumns[Same])
    ++Same;
  if (Same == Wanted.size() && Same == FActiveGroupLevels.size()) return;
  FGroupDataTree->DeleteRecordNodesUpToLevel(Integer(Same) + 1);
  {
    FGroupDataTree->BeginUpdate();
    IMemTableEh* MT = IntMemTable();
    if (MT) MT->MTDisableControls();
    auto End = ScopeGuard([&] {
      if (MT) MT->MTEnableControls(true);
      FGroupDataTree->EndUpdate();
    });
    RebuildActiveGroupLevels();
  }
  if (FActive) ActiveGroupingStructChanged();
}

Variant TGridDataGroupsEh::GetKeyValueForViewRecNo(Integer ViewRecNo) {
  IMemTableEh* MT = IntMemTable();
  const bool Enter = MT && MT->InstantReadViewRow() != ViewRecNo;
  if (Enter) MT->InstantReadEnter(ViewRecNo);
  auto Leave = ScopeGuard([&] {
    if (Enter) MT->InstantReadLeave();
  });
  const Integer N = ActiveGroupLevelsCount();
  std::vector<Variant> K(size_t(N + 1));
  for (Integer I = 0; I < N; ++I) K[size_t(I)] = ActiveGroupLevels(I)->GetKeyValue();
  K[size_t(N)] = Integer(ViewRecNo);
  return VarArrayOf(K);
}

void TGridDataGroupsEh::ColumnsLoaded() {
  FColumnsLoaded = true;
  TDBGridColumnsEh* Cols = GridColumns();
  if (!Cols) return;
  for (Integer F = 0; F < FFooters->Count(); ++F) {
    TGridDataGroupFooterColumnItemsEh* Items = FFooters->Items(F)->ColumnItems();
    for (Integer I = 0; I < Items->Count(); ++I) {
      TColumnEh* C = I < Cols->Count() ? Cols->Items(I) : nullptr;
      Items->Items(I)->SetColumn(C);
      Items->Items(I)->SetFieldName(C ? C->FieldName() : String());
    }
  }
}

void TGridDataGroupsEh::ColumnsChanged() {
  if (!FColumnsLoaded || !FActive) return;
  TDBGridColumnsEh* Cols = GridColumns();
  if (!Cols) return;
  bool Changed = false;
  for (Integer F = 0; F < FFooters->Count(); ++F) Changed = FFooters->Items(F)->SyncColumnItems(Cols) || Changed;
  if (Changed) FGroupDataTree->RebuildFooters();
}

void TGridDataGroupsEh::FooterStructureChanged() {
  if (FGroupDataTree) FGroupDataTree->RebuildFooters();
}

void TGridDataGroupsEh::FooterValuesChanged() {
  if (!IsGroupingWorks() || !FGroupDataTree) return;
  FGroupDataTree->RecalculateFootersValues();
  FGroupDataTree->UpdateAllDataRowHeights();
}
