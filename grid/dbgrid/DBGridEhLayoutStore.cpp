// Keeping a user's column layout between runs: the registry and INI stores (one comma-separated value per
// column and the row height) and the settings tree (named entries per grid and per column). Two columns on
// one field, or columns without a field, each keep their own entry: the first under the plain name, the
// others under the name followed by "#" and their occurrence number.
#include <algorithm>
#include <map>

#include "framework/controls/Forms.h"
#include "framework/rtl/IniFiles.h"
#include "framework/rtl/Registry.h"
#include "framework/rtl/ScopeGuard.h"
#include "grid/base/SettingsKeepersEh.h"
#include "grid/dbgrid/DBGridEh.h"
#include "grid/dbgrid/DBGridEhFilter.h"
#include "grid/dbgrid/DBGridEhToolCtrls.h"

namespace {
// The entry name of every column, in collection order; Stem gives the plain name of a column.
std::vector<String> UniqueNames(TDBGridColumnsEh* Cols, const std::function<String(TColumnEh*)>& Stem) {
  // Names are counted in lower case, so fields "ID", "Name" and "id" give "ID", "Name" and "id#2".
  // Columns without a field are counted together as well: an empty stem gives "", then "#2", then
  // "#3". The numbering follows the collection's order at the moment of the call, so take the
  // names before any column is moved.
  std::vector<String> Names;
  std::map<String, Integer> Seen;
  for (Integer I = 0; I < Cols->Count(); ++I) {
    const String Plain = Stem(Cols->Items(I));
    const Integer N = ++Seen[Plain.toLower()];
    Names.push_back(N == 1 ? Plain : Plain + "#" + QString::number(N));
  }
  return Names;
}

// Word N (1-based) of a stored value split at commas and blanks, or Fallback.
Integer LayoutWord(const QStringList& Words, Integer N, Integer Fallback) {
  // A value with fewer words than the caller expects is accepted: each missing word takes its
  // fallback. The same goes for a word that is not a number or does not fit an Integer.
  if (N < 1 || N > Words.size()) return Fallback;
  bool Ok = false;
  const Integer V = Words[N - 1].toInt(&Ok);
  return Ok ? V : Fallback;
}

// Blanks become commas and empty parts are dropped, so "2, 64,1" gives the three words 2, 64 and
// 1. An empty place therefore does not hold its position: "2,,1" gives two words, and 1 becomes
// word 2. The text is copied first because replace changes the string it is called on.
QStringList Words(const String& Text) {
  return String(Text).replace(' ', ',').split(',', Qt::SkipEmptyParts);
}

// Indexed by the value of TSortMarkerEh when writing and searched by text when reading. The order
// has to follow the enumeration, and changing a spelling makes entries already stored under the
// old one unreadable.
const char* const SortMarkerNames[] = {"smNoneEh", "smDownEh", "smUpEh"};

// Finds the kind of store at run time. An absent entry, an empty value and a store of neither kind
// all come back as an empty string, which the callers treat as "nothing stored".
String ReadStore(TObject* Store, const String& Section, const String& Ident) {
  if (auto* R = dynamic_cast<TRegIniFile*>(Store)) return R->ReadString(Section, Ident, String());
  if (auto* I = dynamic_cast<TCustomIniFile*>(Store)) return I->ReadString(Section, Ident, String());
  return String();
}

// The writing counterpart of ReadStore, with the same two kinds of store; any other object, or
// null, is ignored without an error.
void WriteStore(TObject* Store, const String& Section, const String& Ident, const String& Value) {
  if (auto* R = dynamic_cast<TRegIniFile*>(Store))
    R->WriteString(Section, Ident, Value);
  else if (auto* I = dynamic_cast<TCustomIniFile*>(Store))
    I->WriteString(Section, Ident, Value);
}

// Narrows the grid's restore set to the part that concerns columns. grpRowHeightEh has no
// counterpart here; InternalRestoreGridLayout deals with it itself.
TColumnEhRestoreParams ToColumnParams(TDBGridEhRestoreParams P) {
  TColumnEhRestoreParams R;
  if (P.Contains(grpColIndexEh)) R << crpColIndexEh;
  if (P.Contains(grpColWidthsEh)) R << crpColWidthsEh;
  if (P.Contains(grpSortMarkerEh)) R << crpSortMarkerEh;
  if (P.Contains(grpColVisibleEh)) R << crpColVisibleEh;
  if (P.Contains(grpDropDownRowsEh)) R << crpDropDownRowsEh;
  if (P.Contains(grpDropDownWidthEh)) R << crpDropDownWidthEh;
  if (P.Contains(grpRowPanelColPlacementEh)) R << crpRowPanelColPlacementEh;
  return R;
}

// The grid's update lock with AutoFitColWidths suspended; the layout is redone once at the end.
class TRestoreLock {
 public:
  // The AutoFitColWidths setting is remembered before it is switched off, so the destructor knows
  // whether to turn it back on. While it is off, the stored widths are applied one column after
  // another without that mode being active.
  explicit TRestoreLock(TCustomDBGridEh* G) : FGrid(G), FAutoFit(G->AutoFitColWidths()) {
    FGrid->BeginUpdateLock();
    if (FAutoFit) FGrid->SetAutoFitColWidths(false);
  }
  // Runs on every way out of a restore, exceptions included. noexcept(false) is needed because a
  // destructor is noexcept by default, and an exception leaving it while the layout is redone
  // would then end the program.
  ~TRestoreLock() noexcept(false) {
    // The update lock goes first, then exactly one of the two branches brings the layout up to
    // date: switching AutoFitColWidths back on, or an explicit AxisBarLayoutChanged when it was
    // off from the start.
    FGrid->EndUpdateLock();
    if (FAutoFit)
      FGrid->SetAutoFitColWidths(true);
    else
      FGrid->AxisBarLayoutChanged();
  }

 private:
  TCustomDBGridEh* FGrid;
  bool FAutoFit;
};

// The full sets, used by the ReadSettings overload without options. A new option has to be added
// here as well, or that overload will not read its entry.
const TDBGridEhSettingsKeeperOptions AllGridOptions{gskoRowHeightEh, gskoSearchPanelScopesEh,
                                                    gskoSearchPanelCaseSensitiveEh, gskoSearchPanelWholeWordsEh,
                                                    gskoSearchPanelBeginsWithEh};
const TColumnEhSettingsKeeperOptions AllColumnOptions{cskoColIndexEh,     cskoColWidthsEh,    cskoSortMarkerEh,
                                                      cskoColVisibleEh,   cskoDropDownRowsEh, cskoDropDownWidthEh,
                                                      cskoRowPanelColPlacementEh, cskoColSTFilterEh};
}  // namespace

// Builds the section name by walking up the owners until a form is met. Grid1 owned by Panel1 on a
// form of class TForm1 first becomes "Panel1.Grid1" and then "TForm1Panel1.Grid1", with no
// separator after the class name. With no form in the chain the dotted path alone is used, and
// null gives an empty string.
String GetComponentSectionName(TComponent* Component) {
  if (!Component) return String();
  // A form is known by its class name and not its own name, so all instances of one form class
  // share a section.
  if (dynamic_cast<TCustomForm*>(Component)) return Component->ClassName();
  String Result = Component->Name();
  for (TComponent* O = Component->Owner(); O; O = O->Owner()) {
    if (dynamic_cast<TCustomForm*>(O)) return O->ClassName() + Result;
    Result = O->Name() + "." + Result;
  }
  return Result;
}

// ---- registry and INI stores ------------------------------------------------------------------------------------
namespace {
// Prefixes each field with the grid's name, so several grids can keep columns in one INI section:
// "Grid1.ID" and, for a second column on that field, "Grid1.ID#2". Renaming the grid leaves its
// stored entries unfound.
std::vector<String> LayoutEntryNames(TCustomDBGridEh* G) {
  const String GridName = G->Name();
  return UniqueNames(G->Columns(), [&](TColumnEh* C) { return GridName + "." + C->FieldName(); });
}

void InternalSaveColumnsLayout(TCustomDBGridEh* G, TObject* Store, const String& Section, bool EraseFirst) {
  // A registry section is emptied whatever EraseFirst says; the flag counts only for INI stores.
  // Erasing drops the entries of columns that no longer exist, but also whatever else the section
  // held.
  if (auto* R = dynamic_cast<TRegIniFile*>(Store))
    R->EraseSection(Section);
  else if (auto* I = dynamic_cast<TCustomIniFile*>(Store); I && EraseFirst)
    I->EraseSection(Section);
  const std::vector<String> Names = LayoutEntryNames(G);
  TDBGridColumnsEh* Cols = G->Columns();
  for (Integer I = 0; I < Cols->Count(); ++I) {
    TColumnEh* C = Cols->Items(I);
    // The position of each number is the format: InternalRestoreColumnsLayout reads them back as
    // words 1 to 9. "2,64,0,1,0,7,120,0,0" is a column at index 2, 64 wide, with marker 0,
    // visible, sort index 0, 7 drop-down rows and a drop-down width of 120. A new value can only
    // go at the end, where older entries simply lack it and the fallback applies.
    const String Value = QStringLiteral("%1,%2,%3,%4,%5,%6,%7,%8,%9")
                             .arg(C->Index())
                             .arg(C->Width())
                             .arg(Integer(C->Title()->SortMarker()))
                             .arg(C->Visible() ? 1 : 0)
                             .arg(C->Title()->SortIndex())
                             .arg(Integer(C->DropDownRows()))
                             .arg(C->DropDownWidth())
                             .arg(C->InRowLinePos())
                             .arg(C->InRowLineHeight());
    WriteStore(Store, Section, Names[size_t(I)], Value);
  }
}

void InternalSaveGridLayout(TCustomDBGridEh* G, TObject* Store, const String& Section, bool EraseFirst) {
  // The columns go first because that step may erase the section; a row height written before it
  // would be lost.
  InternalSaveColumnsLayout(G, Store, Section, EraseFirst);
  const String Value = QStringLiteral("%1,%2").arg(G->RowHeight()).arg(G->RowLines());
  // In the registry the row values take the key's unnamed default value, hence the empty name. INI
  // entries need a name, so "(Default)" stands in there. InternalRestoreGridLayout has to choose
  // the same way.
  WriteStore(Store, Section, dynamic_cast<TRegIniFile*>(Store) ? String() : String("(Default)"), Value);
}

// Works in three passes under one lock: per-column values, then sort indexes, then positions.
// Columns are moved last because both earlier passes rely on the collection still having the order
// it had when Names and Work were built.
void InternalRestoreColumnsLayout(TCustomDBGridEh* G, TObject* Store, const String& Section,
                                  TColumnEhRestoreParams P) {
  TRestoreLock Lock(G);
  TDBGridColumnsEh* Cols = G->Columns();
  const std::vector<String> Names = LayoutEntryNames(G);
  struct TEntry {
    TColumnEh* Column;
    Integer Target;
    Integer SortIndex;
  };
  std::vector<TEntry> Work;
  // Every column starts with its present position as target and sort index 0, which is what a
  // column without a stored entry keeps.
  for (Integer I = 0; I < Cols->Count(); ++I) Work.push_back({Cols->Items(I), I, 0});
  for (TEntry& E : Work) {
    const String Text = ReadStore(Store, Section, Names[size_t(E.Column->Index())]);
    if (Text.isEmpty()) continue;
    const QStringList W = Words(Text);
    TColumnEh* C = E.Column;
    // Read whatever P holds, but used only by the last pass, which checks crpColIndexEh.
    E.Target = LayoutWord(W, 1, C->Index());
    if (P.Contains(crpColWidthsEh)) C->SetWidth(LayoutWord(W, 2, C->Width()));
    if (P.Contains(crpSortMarkerEh)) {
      const Integer M = LayoutWord(W, 3, Integer(C->Title()->SortMarker()));
      // The range check stands before the cast, so a stored number outside the enumeration leaves
      // the present marker alone.
      if (M >= smNoneEh && M <= smUpEh) C->Title()->SetSortMarker(TSortMarkerEh(M));
    }
    if (P.Contains(crpColVisibleEh)) {
      const Integer V = LayoutWord(W, 4, C->Visible() ? 1 : 0);
      if (V == 0 || V == 1) C->SetVisible(V == 1);
    }
    // Only remembered here; the sort indexes are set once every column has its marker.
    if (P.Contains(crpSortMarkerEh)) E.SortIndex = LayoutWord(W, 5, 0);
    // A negative number is raised to 0 before the cast; as a Cardinal, -1 would turn into a huge
    // row count.
    if (P.Contains(crpDropDownRowsEh)) C->SetDropDownRows(Cardinal(std::max(0, LayoutWord(W, 6, Integer(C->DropDownRows())))));
    if (P.Contains(crpDropDownWidthEh)) C->SetDropDownWidth(LayoutWord(W, 7, C->DropDownWidth()));
    if (P.Contains(crpRowPanelColPlacementEh)) {
      C->SetInRowLinePos(LayoutWord(W, 8, C->InRowLinePos()));
      C->SetInRowLineHeight(LayoutWord(W, 9, C->InRowLineHeight()));
    }
  }
  // Pairs Work[I] with the column at position I, which holds only while nothing has moved. Columns
  // without an entry get sort index 0, so an old sort order does not mix with the restored one.
  if (P.Contains(crpSortMarkerEh))
    for (size_t I = 0; I < Work.size() && I < size_t(Cols->Count()); ++I)
      Cols->Items(Integer(I))->Title()->SetSortIndex(Work[I].SortIndex);
  // Fills the positions from left to right. With columns A, B, C and targets 2, 0, 1, position 0
  // takes B (B, A, C), position 1 takes C (B, C, A), and A is already at 2. If two columns share a
  // target, the first in Work gets it and the other is not moved on purpose; a target outside the
  // collection matches no position.
  if (P.Contains(crpColIndexEh))
    for (Integer I = 0; I < Cols->Count(); ++I)
      for (const TEntry& E : Work)
        if (E.Target == I) {
          static_cast<TCollectionItem*>(E.Column)->SetIndex(I);
          break;
        }
}

// The column part takes and releases its own lock, so the row height is set after the column
// layout has been redone.
void InternalRestoreGridLayout(TCustomDBGridEh* G, TObject* Store, const String& Section, TDBGridEhRestoreParams P) {
  InternalRestoreColumnsLayout(G, Store, Section, ToColumnParams(P));
  const String Text =
      ReadStore(Store, Section, dynamic_cast<TRegIniFile*>(Store) ? String() : String("(Default)"));
  if (P.Contains(grpRowHeightEh)) {
    const QStringList W = Words(Text);
    // Unlike the column values, these do not fall back to the grid's present state: a missing
    // entry or word gives 0.
    G->SetRowHeight(LayoutWord(W, 1, 0));
    G->SetRowLines(LayoutWord(W, 2, 0));
  }
}
}  // namespace

void TCustomDBGridEh::SaveColumnsLayout(TRegIniFile* ARegIni) {
  // The section name comes from the form's class, the owners and the grid, so a restore finds the
  // layout only while those names stay the same.
  InternalSaveColumnsLayout(this, ARegIni, GetComponentSectionName(this), true);
}

void TCustomDBGridEh::SaveColumnsLayout(TCustomIniFile* ACustIni, const String& Section) {
  // The caller's section is not erased, so entries of other grids in it survive, and so do those
  // of columns this grid no longer has.
  InternalSaveColumnsLayout(this, ACustIni, Section, false);
}

void TCustomDBGridEh::SaveColumnsLayoutIni(const String& IniFileName, const String& Section, bool DeleteSection) {
  // The file object lives only for this call and is freed on every way out, also when saving
  // throws.
  std::unique_ptr<TIniFile> Ini(new TIniFile(IniFileName));
  InternalSaveColumnsLayout(this, Ini.get(), Section, DeleteSection);
}

void TCustomDBGridEh::RestoreColumnsLayout(TRegIniFile* ARegIni, TColumnEhRestoreParams RestoreParams) {
  InternalRestoreColumnsLayout(this, ARegIni, GetComponentSectionName(this), RestoreParams);
}

void TCustomDBGridEh::RestoreColumnsLayout(TCustomIniFile* ACustIni, const String& Section,
                                           TColumnEhRestoreParams RestoreParams) {
  InternalRestoreColumnsLayout(this, ACustIni, Section, RestoreParams);
}

void TCustomDBGridEh::RestoreColumnsLayoutIni(const String& IniFileName, const String& Section,
                                              TColumnEhRestoreParams RestoreParams) {
  std::unique_ptr<TIniFile> Ini(new TIniFile(IniFileName));
  InternalRestoreColumnsLayout(this, Ini.get(), Section, RestoreParams);
}

void TCustomDBGridEh::SaveGridLayout(TRegIniFile* ARegIni) {
  // Saves the row height besides what SaveColumnsLayout stores, in the same section.
  InternalSaveGridLayout(this, ARegIni, GetComponentSectionName(this), true);
}

void TCustomDBGridEh::SaveGridLayout(TCustomIniFile* ACustIni, const String& Section) {
  InternalSaveGridLayout(this, ACustIni, Section, false);
}

void TCustomDBGridEh::SaveGridLayoutIni(const String& IniFileName, const String& Section, bool DeleteSection) {
  std::unique_ptr<TIniFile> Ini(new TIniFile(IniFileName));
  // With DeleteSection set, everything in the section goes before the save, including entries that
  // other grids keep there.
  InternalSaveGridLayout(this, Ini.get(), Section, DeleteSection);
}

void TCustomDBGridEh::RestoreGridLayout(TRegIniFile* ARegIni, TDBGridEhRestoreParams RestoreParams) {
  InternalRestoreGridLayout(this, ARegIni, GetComponentSectionName(this), RestoreParams);
}

void TCustomDBGridEh::RestoreGridLayout(TCustomIniFile* ACustIni, const String& Section,
                                        TDBGridEhRestoreParams RestoreParams) {
  InternalRestoreGridLayout(this, ACustIni, Section, RestoreParams);
}

void TCustomDBGridEh::RestoreGridLayoutIni(const String& IniFileName, const String& Section,
                                           TDBGridEhRestoreParams RestoreParams) {
  std::unique_ptr<TIniFile> Ini(new TIniFile(IniFileName));
  InternalRestoreGridLayout(this, Ini.get(), Section, RestoreParams);
}

// ---- settings tree ----------------------------------------------------------------------------------------------
TDBGridEhSettingsKeeperOptions TDBGridEhCenter::GetGridSettingsKeeperOptions(TCustomDBGridEh* Grid) {
  // Collects what the user can change in this grid at present, so that WriteSettings stores no
  // more than that. The search panel's options come in only while the panel exists and is enabled.
  TDBGridEhSettingsKeeperOptions R;
  if (Grid->RowSizingAllowed()) R << gskoRowHeightEh;
  if (Grid->SearchPanel() && Grid->SearchPanel()->Enabled())
    R << gskoSearchPanelScopesEh << gskoSearchPanelCaseSensitiveEh << gskoSearchPanelWholeWordsEh
      << gskoSearchPanelBeginsWithEh;
  return R;
}

TColumnEhSettingsKeeperOptions TDBGridEhCenter::GetColumnSettingsKeeperOptions(TCustomDBGridEh* Grid) {
  // Visibility is always included; the others depend on the grid's options and on the row panel
  // and the filter being in use. A grid without dghColumnMove, for instance, writes no ColIndex,
  // and reading the tree later leaves the column order alone.
  TColumnEhSettingsKeeperOptions R{cskoColVisibleEh};
  if (Grid->OptionsEh().Contains(dghColumnMove)) R << cskoColIndexEh;
  if (Grid->OptionsEh().Contains(dghColumnResize)) R << cskoColWidthsEh;
  if (Grid->OptionsEh().Contains(dghAutoSortMarking)) R << cskoSortMarkerEh;
  if (Grid->Options().Contains(dgEditing)) R << cskoDropDownRowsEh << cskoDropDownWidthEh;
  if (Grid->RowPanel() && Grid->RowPanel()->Active()) R << cskoRowPanelColPlacementEh;
  if (Grid->STFilter() && Grid->STFilter()->Visible()) R << cskoColSTFilterEh;
  return R;
}

// Asks for everything, whereas WriteSettings stores a selection. That works because each reader
// skips an entry that is absent.
void TCustomDBGridEh::ReadSettings(TSettingsKeeperEh* Keeper) { ReadSettings(Keeper, AllGridOptions, AllColumnOptions); }

void TCustomDBGridEh::ReadSettings(TSettingsKeeperEh* Keeper, TDBGridEhSettingsKeeperOptions GridOptions,
                                   TColumnEhSettingsKeeperOptions ColumnOptions) {
  if (!Keeper) return;
  ReadGridSettings(Keeper, GridOptions);
  TSettingsKeeperEh* Cols = nullptr;
  // A tree without "Columns" leaves the columns as they are.
  if (Keeper->TryGetSubsettingsValue("Columns", Cols)) ReadColumnsSettings(Cols, ColumnOptions);
}

void TCustomDBGridEh::ReadGridSettings(TSettingsKeeperEh* Keeper, TDBGridEhSettingsKeeperOptions Options) {
  Integer V = 0;
  if (Options.Contains(gskoRowHeightEh)) {
    // V is used only after a successful read, so one of the two entries may be missing without
    // affecting the other.
    if (Keeper->TryGetIntegerValue("RowHeight", V)) SetRowHeight(V);
    if (Keeper->TryGetIntegerValue("RowLines", V)) SetRowLines(V);
  }
  TSettingsKeeperEh* SP = nullptr;
  if (Keeper->TryGetSubsettingsValue("SearchPanel", SP)) ReadSearchPanelSettings(SP, Options);
}

void TCustomDBGridEh::ReadColumnsSettings(TSettingsKeeperEh* Keeper, TColumnEhSettingsKeeperOptions Options) {
  if (!Keeper) return;
  // One lock around all columns, so the layout is redone once and not after each of them.
  TRestoreLock Lock(this);
  std::vector<TSettingsKeeperPairEh> Pairs = Keeper->ToArray();
  // ReadColumnSettings moves a column as soon as it reads its index, and a later move can shift a
  // column placed earlier. The order of the entries therefore matters, and the sort settles it
  // before the first one is applied.
  std::stable_sort(Pairs.begin(), Pairs.end(), *TSettingsKeeperEhCollectionByIndexComparer::Ordinal());
  // Keys name fields; a second column on the same field is "FIELD#2".
  const std::vector<String> Names = UniqueNames(Columns(), [](TColumnEh* C) { return C->FieldName(); });
  // A fixed copy of the columns in the order Names was built from. Columns move during the loop
  // below, so looking them up again by position would pair names with the wrong columns.
  std::vector<TColumnEh*> ByName(Names.size());
  for (Integer I = 0; I < Columns()->Count(); ++I) ByName[size_t(I)] = Columns()->Items(I);
  for (const TSettingsKeeperPairEh& P : Pairs) {
    // Anything under "Columns" that is not a subtree is passed over.
    auto* Sub = dynamic_cast<TSettingsKeeperEh*>(P.second);
    if (!Sub) continue;
    TColumnEh* Col = nullptr;
    // Stops at the first match. Case is ignored, in line with the counting in UniqueNames. Columns
    // without a field are left out, as WriteColumnsSettings stores nothing for them. An entry
    // whose column is gone finds no match and is dropped.
    for (size_t I = 0; I < Names.size() && !Col; ++I)
      if (!ByName[I]->FieldName().isEmpty() && Names[I].compare(P.first, Qt::CaseInsensitive) == 0) Col = ByName[I];
    if (Col) ReadColumnSettings(Sub, Col, Options);
  }
}

void TCustomDBGridEh::ReadColumnSettings(TSettingsKeeperEh* Keeper, TColumnEh* Column,
                                         TColumnEhSettingsKeeperOptions Options) {
  Integer V = 0;
  String S;
  // The index is checked against the present number of columns, because the tree may come from a
  // grid that had more of them.
  if (Options.Contains(cskoColIndexEh) && Keeper->TryGetIntegerValue("ColIndex", V) && V >= 0 &&
      V < Columns()->Count())
    static_cast<TCollectionItem*>(Column)->SetIndex(V);
  if (Options.Contains(cskoColWidthsEh) && Keeper->TryGetIntegerValue("ColWidth", V)) Column->SetWidth(V);
  if (Options.Contains(cskoSortMarkerEh)) {
    // A text that is none of the three names matches nothing and leaves the marker unchanged.
    if (Keeper->TryGetStringValue("TitleSortMarker", S))
      for (Integer M = smNoneEh; M <= smUpEh; ++M)
        if (S == SortMarkerNames[M]) Column->Title()->SetSortMarker(TSortMarkerEh(M));
    if (Keeper->TryGetIntegerValue("TitleSortIndex", V)) Column->Title()->SetSortIndex(V);
  }
  // Only these two exact spellings count; any other text leaves the visibility alone.
  if (Options.Contains(cskoColVisibleEh) && Keeper->TryGetStringValue("Visible", S) && (S == "True" || S == "False"))
    Column->SetVisible(S == "True");
  // The sign is tested before the cast to Cardinal; a negative count is ignored here, not raised
  // to 0 as in the comma-separated form.
  if (Options.Contains(cskoDropDownRowsEh) && Keeper->TryGetIntegerValue("DropDownRows", V) && V >= 0)
    Column->SetDropDownRows(Cardinal(V));
  if (Options.Contains(cskoDropDownWidthEh) && Keeper->TryGetIntegerValue("DropDownWidth", V))
    Column->SetDropDownWidth(V);
  if (Options.Contains(cskoRowPanelColPlacementEh)) {
    if (Keeper->TryGetIntegerValue("InRowLinePos", V)) Column->SetInRowLinePos(V);
    if (Keeper->TryGetIntegerValue("InRowLineHeight", V)) Column->SetInRowLineHeight(V);
  }
  if (Options.Contains(cskoColSTFilterEh) && Column->STFilter() &&
      Keeper->TryGetStringValue("STFilterExpressionStr", S)) {
    // A stored text that no longer parses (another locale's number or date) leaves the filter as it is.
    try {
      Column->STFilter()->SetExpressionStr(S);
    } catch (const Exception&) {
    }
  }
}

TSettingsKeeperEh* TCustomDBGridEh::WriteSettings(TSettingsKeeperEh* Keeper) {
  // The center picks the options, so a center of the grid's own can decide what is stored.
  return WriteSettings(Keeper, ActualCenter()->GetGridSettingsKeeperOptions(this),
                       ActualCenter()->GetColumnSettingsKeeperOptions(this));
}

TSettingsKeeperEh* TCustomDBGridEh::WriteSettings(TSettingsKeeperEh* Keeper, TDBGridEhSettingsKeeperOptions GridOptions,
                                                  TColumnEhSettingsKeeperOptions ColumnOptions) {
  // Unlike ReadSettings, this needs a keeper that is not null.
  WriteGridSettings(Keeper, GridOptions);
  auto* Cols = new TSettingsKeeperEh();
  // The writers return the keeper they were given, and arguments are evaluated before the call, so
  // the subtree is already filled when it is added.
  Keeper->Add("Columns", WriteColumnsSettings(Cols, ColumnOptions));
  return Keeper;
}

TSettingsKeeperEh* TCustomDBGridEh::WriteGridSettings(TSettingsKeeperEh* Keeper,
                                                      TDBGridEhSettingsKeeperOptions Options) {
  if (Options.Contains(gskoRowHeightEh)) {
    Keeper->Add("RowHeight", RowHeight());
    Keeper->Add("RowLines", RowLines());
  }
  // The subtree is added even when no search panel option is chosen.
  auto* SP = new TSettingsKeeperEh();
  Keeper->Add("SearchPanel", WriteSearchPanelSettings(SP, Options));
  return Keeper;
}

TSettingsKeeperEh* TCustomDBGridEh::WriteColumnsSettings(TSettingsKeeperEh* Keeper,
                                                         TColumnEhSettingsKeeperOptions Options) {
  // Has to use the same stem as ReadColumnsSettings, or the names of repeated fields would not
  // match on reading.
  const std::vector<String> Names = UniqueNames(Columns(), [](TColumnEh* C) { return C->FieldName(); });
  for (Integer I = 0; I < Columns()->Count(); ++I) {
    TColumnEh* C = Columns()->Items(I);
    // Skipped only after naming, so Names[I] still belongs to column I.
    if (C->FieldName().isEmpty()) continue;
    auto* Sub = new TSettingsKeeperEh();
    Keeper->Add(Names[size_t(I)], WriteColumnSettings(Sub, C, Options));
  }
  return Keeper;
}

TSettingsKeeperEh* TCustomDBGridEh::WriteColumnSettings(TSettingsKeeperEh* Keeper, TColumnEh* Column,
                                                        TColumnEhSettingsKeeperOptions Options) {
  if (Options.Contains(cskoColIndexEh)) Keeper->Add("ColIndex", Column->Index());
  if (Options.Contains(cskoColWidthsEh)) Keeper->Add("ColWidth", Column->Width());
  if (Options.Contains(cskoSortMarkerEh)) {
    // Stored as a name, not a number, for ReadColumnSettings to look up in the same table.
    Keeper->Add("TitleSortMarker", String(SortMarkerNames[Column->Title()->SortMarker()]));
    Keeper->Add("TitleSortIndex", Column->Title()->SortIndex());
  }
  if (Options.Contains(cskoColVisibleEh)) Keeper->Add("Visible", String(Column->Visible() ? "True" : "False"));
  if (Options.Contains(cskoDropDownRowsEh)) Keeper->Add("DropDownRows", Integer(Column->DropDownRows()));
  if (Options.Contains(cskoDropDownWidthEh)) Keeper->Add("DropDownWidth", Column->DropDownWidth());
  if (Options.Contains(cskoRowPanelColPlacementEh)) {
    Keeper->Add("InRowLinePos", Column->InRowLinePos());
    Keeper->Add("InRowLineHeight", Column->InRowLineHeight());
  }
  // A column without a filter object gets no entry, and on reading its absence changes nothing.
  if (Options.Contains(cskoColSTFilterEh) && Column->STFilter())
    Keeper->Add("STFilterExpressionStr", Column->STFilter()->ExpressionStr());
  return Keeper;
}
