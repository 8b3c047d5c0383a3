// Data grouping of a data grid: the group levels named by grid columns, the tree of group, record and footer
// nodes built over an in-memory table's view (kept up to date from the table's row events), the footers with
// their aggregates, and the grid binding that decides when grouping works. The grid shows the tree through
// the flat list of visible nodes.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "framework/controls/Menus.h"
#include "framework/controls/StdCtrls.h"
#include "framework/graphics/Graphics.h"
#include "framework/rtl/Classes.h"
#include "framework/rtl/Variants.h"
#include "grid/base/HashGroupsEh.h"
#include "grid/base/MemTreeEh.h"
#include "grid/base/ToolCtrlsEh.h"
#include "grid/dbgrid/DBGridEh.h"

class TGridDataGroupsEh;
class TGridDataGroupLevelsEh;
class TGridDataGroupFootersEh;
class TGridGroupDataTreeEh;
class TDBGridEhDataGroupLevelEh;

// The grouping objects' own fonts: a change made on such a font object itself clears its owner's ParentFont and
// reports the change (OwnChange); a refresh from the parent's font goes through AssignParentFontEh, which leaves
// ParentFont as it is.
void WatchOwnFontEh(TFont* Font, std::function<void()> OwnChange);
void AssignParentFontEh(TFont* Font, const TFont* Parent);

enum TGroupDataTreeNodeTypeEh { dntDataSetRecordEh, dntDataGroupEh, dntDataGroupFooterEh };

// ---- footers ---------------------------------------------------------------------------------------------------
class TGridDataGroupFooterColumnItemEh : public TCollectionItem {
  DECLARE_CLASS(TGridDataGroupFooterColumnItemEh, TCollectionItem)
 public:
  explicit TGridDataGroupFooterColumnItemEh(TCollection* Collection = nullptr);
  ~TGridDataGroupFooterColumnItemEh() override;
  void Assign(TPersistent* Source) override;
  String GetDisplayName() const override;

  TGridDataGroupFooterEh* Footer() const;
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  TColor Color() const;
  void SetColor(TColor Value);
  TFont* Font() const;
  void SetFont(TFont* Value);
  bool ParentColor() const { return FParentColor; }
  void SetParentColor(bool Value);
  bool ParentFont() const { return FParentFont; }
  void SetParentFont(bool Value);
  TGroupFooterValueTypeEh ValueType() const { return FValueType; }
  void SetValueType(TGroupFooterValueTypeEh Value);
  // The grid column of the cell, held by identity; nil once the column is gone.
  TColumnEh* Column() const { return FColumn; }
  void SetColumn(TColumnEh* Value) { FColumn = Value; }
  const String& FieldName() const { return FFieldName; }
  void SetFieldName(const String& Value) { FFieldName = Value; }
  const String& DisplayFormat() const { return FDisplayFormat; }
  void SetDisplayFormat(const String& Value);
  bool ShowFunctionName() const;
  void SetShowFunctionName(bool Value);
  bool ShowFunctionNameStored() const { return FShowFunctionNameStored; }
  void SetShowFunctionNameStored(bool Value);
  bool RunTimeCustomizable() const;
  void SetRunTimeCustomizable(bool Value);
  bool RunTimeCustomizableStored() const { return FRunTimeCustomizableStored; }
  void SetRunTimeCustomizableStored(bool Value);
  const String& Text() const { return FText; }
  void SetText(const String& Value);

  virtual void ItemChanged();
  virtual bool DefaultRunTimeCustomizable() const;
  virtual bool IsShowFunctionNameStored() const { return FShowFunctionNameStored; }
  virtual void AggregateValue(Variant& AValue, TGroupDataTreeNodeEh* Node);
  virtual void FinalizeValue(Variant& AValue);
  // One built-in step with V, the value of the cell's field for the record (no custom event asked).
  void AggregateFieldValue(Variant& AValue, const Variant& V) const;
  // An average's step (after its first) on its sum and count.
  static void StepAverage(Variant& Sum, Variant& Count, const Variant& V);
  // Whether a step reads the field's value (sum, average, count, maximum, minimum).
  bool ReadsFieldValue() const;
  // Whether every step is the built-in one (a cell of this class, no custom aggregation event), so that the
  // field's value may be read once for several cells.
  bool PlainAggregate() const;
  // The field of the cell's column (nil without one).
  TField* CellField() const;
  // Whether a group's value can be made of its child groups' values (no custom aggregation), and that merge:
  // the same value as aggregating the children's records one by one.
  bool CanMergeValues() const;
  void MergeValue(Variant& AValue, const Variant& Part) const;
  String ConvertToDisplayText(const Variant& AValue);
  // The node's value of this cell (by the cell's index in its footer).
  Variant AggrValue(TGroupDataTreeNodeEh* FooterNode) const;

 protected:
  bool CheckCustomAggregateValue(Variant& AValue, TGroupDataTreeNodeEh* Node);
  bool CheckCustomFinalizeValue(Variant& AValue);
  bool CheckCustomConvertToDisplayText(Variant& AValue, String& DisplayValue);
  TCustomDBGridEh* Grid() const;

 private:
  TAlignment FAlignment = taRightJustify;
  std::unique_ptr<TFont> FFont;
  TColor FColor = clWindow;
  bool FParentColor = true;
  bool FParentFont = true;
  TGroupFooterValueTypeEh FValueType = gfvNonEh;
  TColumnEh* FColumn = nullptr;
  String FFieldName;
  String FDisplayFormat;
  bool FShowFunctionName = false;
  bool FShowFunctionNameStored = false;
  bool FRunTimeCustomizable = false;
  bool FRunTimeCustomizableStored = false;
  String FText;
};

class TGridDataGroupFooterColumnItemsEh : public TCollection {
  DECLARE_CLASS(TGridDataGroupFooterColumnItemsEh, TCollection)
 public:
  explicit TGridDataGroupFooterColumnItemsEh(TGridDataGroupFooterEh* AOwner);
  void Assign(TPersistent* Source) override;
  TGridDataGroupFooterColumnItemEh* Items(Integer Index) const {
    return static_cast<TGridDataGroupFooterColumnItemEh*>(GetItem(Index));
  }
  TGridDataGroupFooterColumnItemEh* Add() { return static_cast<TGridDataGroupFooterColumnItemEh*>(TCollection::Add()); }
  Integer ItemIndexByColumn(TColumnEh* Column) const;
  TGridDataGroupFooterEh* Footer() const { return FOwner; }
  virtual void CellValuesChanged();

 protected:
  TPersistent* GetOwner() const override;

 private:
  TGridDataGroupFooterEh* FOwner;
};

class TGridDataGroupFooterEh : public TCollectionItem {
  DECLARE_CLASS(TGridDataGroupFooterEh, TCollectionItem)
 public:
  explicit TGridDataGroupFooterEh(TCollection* Collection = nullptr);
  ~TGridDataGroupFooterEh() override;
  void Assign(TPersistent* Source) override;
  String GetDisplayName() const override;

  TGridDataGroupFootersEh* Footers() const;
  TGridDataGroupFooterColumnItemsEh* ColumnItems() const { return FColumnItems.get(); }
  TColor Color() const;
  void SetColor(TColor Value);
  TFont* Font() const;
  void SetFont(TFont* Value);
  bool ParentColor() const { return FParentColor; }
  void SetParentColor(bool Value);
  bool ParentFont() const { return FParentFont; }
  void SetParentFont(bool Value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  bool ShowFunctionName() const;
  void SetShowFunctionName(bool Value);
  bool ShowFunctionNameStored() const { return FShowFunctionNameStored; }
  void SetShowFunctionNameStored(bool Value);
  bool RunTimeCustomizable() const;
  void SetRunTimeCustomizable(bool Value);
  bool RunTimeCustomizableStored() const { return FRunTimeCustomizableStored; }
  void SetRunTimeCustomizableStored(bool Value);
  Integer RowHeight() const { return 0; }
  void SetRowHeight(Integer) {}
  bool RowHeightNeedUpdate() const { return FRowHeightNeedUpdate; }
  // The footer row's height, measured by the grid over the fonts of its column items (0 before).
  Integer AutoCalcHeight() const { return FAutoCalcHeight; }
  void SetAutoCalcHeight(Integer Value) { FAutoCalcHeight = Value; }
  void SetRowHeightNeedUpdate(bool Value) { FRowHeightNeedUpdate = Value; }

  virtual bool SyncColumnItems(TDBGridColumnsEh* Columns);
  virtual void FooterChanged();
  virtual void FooterValuesChanged();
  virtual bool DefaultRunTimeCustomizable() const;

 private:
  std::unique_ptr<TGridDataGroupFooterColumnItemsEh> FColumnItems;
  std::unique_ptr<TFont> FFont;
  TColor FColor = clWindow;
  bool FParentColor = true;
  bool FParentFont = true;
  bool FVisible = false;
  bool FRowHeightNeedUpdate = true;
  bool FShowFunctionName = false;
  bool FRunTimeCustomizable = false;
  bool FRunTimeCustomizableStored = false;
  bool FShowFunctionNameStored = false;
  Integer FAutoCalcHeight = 0;
};

class TGridDataGroupFootersEh : public TCollection {
  DECLARE_CLASS(TGridDataGroupFootersEh, TCollection)
 public:
  TGridDataGroupFootersEh(TPersistent* AOwner, TClass ItemClass);
  TGridDataGroupFooterEh* Items(Integer Index) const { return static_cast<TGridDataGroupFooterEh*>(GetItem(Index)); }
  TGridDataGroupFooterEh* Add() { return static_cast<TGridDataGroupFooterEh*>(TCollection::Add()); }
  TGridDataGroupFooterEh* VisibleItems(Integer Index) const { return FVisibleFooters.at(size_t(Index)); }
  Integer VisibleItemsCount() const { return Integer(FVisibleFooters.size()); }
  TGridDataGroupsEh* GetMasterGroups() const;
  TGridDataGroupLevelEh* GroupLevel() const;
  TGridDataGroupsEh* Groups() const;

  virtual void FooterChanged();
  virtual void FooterValuesChanged();
  virtual void VisibleFootersChanged();

 protected:
  TPersistent* GetOwner() const override { return FOwner; }
  void Notify(TCollectionItem* Item, TCollectionNotification Action) override;
  void Update(TCollectionItem* Item) override;

 private:
  TPersistent* FOwner;
  std::vector<TGridDataGroupFooterEh*> FVisibleFooters;
};

class TGridDataGroupFootersDefValuesEh : public TPersistent {
  DECLARE_CLASS(TGridDataGroupFootersDefValuesEh, TPersistent)
 public:
  explicit TGridDataGroupFootersDefValuesEh(TGridDataGroupsEh* AOwner) : FOwner(AOwner) {}
  void Assign(TPersistent* Source) override;
  bool ShowFunctionName() const { return FShowFunctionName; }
  void SetShowFunctionName(bool Value);
  bool RunTimeCustomizable() const { return FRunTimeCustomizable; }
  void SetRunTimeCustomizable(bool Value) { FRunTimeCustomizable = Value; }

 private:
  TGridDataGroupsEh* FOwner;
  bool FShowFunctionName = false;
  bool FRunTimeCustomizable = false;
};

// ---- group row defaults ------------------------------------------------------------------------------------------
class TGridGroupLinePenEh : public TPersistent {
  DECLARE_CLASS(TGridGroupLinePenEh, TPersistent)
 public:
  explicit TGridGroupLinePenEh(TGridDataGroupsEh* AOwner) : FOwner(AOwner) {}
  virtual TColor GetColor() const { return FColor; }
  virtual Integer GetWidth() const { return FWidth; }
  virtual void SetColor(TColor Value);
  virtual void SetWidth(Integer Value);
  TColor Color() const { return GetColor(); }
  Integer Width() const { return GetWidth(); }

 private:
  TGridDataGroupsEh* FOwner;
  TColor FColor = clDefault;
  Integer FWidth = 1;
};

class TGridDataGroupRowDefValuesEh : public TPersistent {
  DECLARE_CLASS(TGridDataGroupRowDefValuesEh, TPersistent)
 public:
  explicit TGridDataGroupRowDefValuesEh(TGridDataGroupsEh* AOwner);
  TGridGroupLinePenEh* BottomLine() const { return FBottomLine.get(); }
  bool FooterInGroupRow() const { return FFooterInGroupRow; }
  void SetFooterInGroupRow(bool Value);
  Integer RowHeight() const { return FRowHeight; }
  void SetRowHeight(Integer Value);
  Integer RowLines() const { return FRowLines; }
  void SetRowLines(Integer Value);

 private:
  TGridDataGroupsEh* FOwner;
  std::unique_ptr<TGridGroupLinePenEh> FBottomLine;
  bool FFooterInGroupRow = false;
  Integer FRowHeight = 0;
  Integer FRowLines = 0;
};

// ---- levels ----------------------------------------------------------------------------------------------------
class TGridDataGroupLevelEh : public TCollectionItem {
  DECLARE_CLASS(TGridDataGroupLevelEh, TCollectionItem)
 public:
  explicit TGridDataGroupLevelEh(TCollection* Collection = nullptr);
  ~TGridDataGroupLevelEh() override;
  String GetDisplayName() const override;

  TGridDataGroupsEh* DataGroups() const;
  TColor Color() const;
  void SetColor(TColor Value);
  TFont* Font() const;
  void SetFont(TFont* Value);
  bool ParentColor() const { return FParentColor; }
  void SetParentColor(bool Value);
  bool ParentFont() const { return FParentFont; }
  void SetParentFont(bool Value);
  bool ParentFooters() const { return FParentFooters; }
  void SetParentFooters(bool Value);
  TColumnEh* Column() const { return FColumn; }
  virtual void SetColumn(TColumnEh* Value);
  bool FooterInGroupRow() const;
  void SetFooterInGroupRow(bool Value);
  bool FooterInGroupRowStored() const { return FFooterInGroupRowStored; }
  void SetFooterInGroupRowStored(bool Value);
  Integer RowHeight() const;
  void SetRowHeight(Integer Value);
  bool RowHeightStored() const { return FRowHeightStored; }
  void SetRowHeightStored(bool Value);
  Integer RowLines() const;
  void SetRowLines(Integer Value);
  bool RowLinesStored() const { return FRowLinesStored; }
  void SetRowLinesStored(bool Value);
  TSortOrderEh SortOrder() const { return FSortOrder; }
  void SetSortOrder(TSortOrderEh Value);
  const TRect& GroupPanelRect() const { return FGroupPanelRect; }
  void SetGroupPanelRect(const TRect& Value) { FGroupPanelRect = Value; }
  TGridDataGroupFootersEh* Footers() const { return FFooters.get(); }
  TGridDataGroupFootersEh* UsedFooters() const;
  Integer VisibleFootersCount() const;
  TGridDataGroupFooterEh* GetVisibleFooter(Integer Index) const;

  // Collapse or expand every group of this level (nothing when the level is not active).
  void CollapseNodes();
  void ExtractNodes();
  void ExpandNodes() { ExtractNodes(); }

  virtual TColor GetDefaultFooterColor() const;
  virtual TFont* GetDefaultFooterFont() const;
  virtual void LevelChanged();
  virtual String GetGroupRowText(TGroupDataTreeNodeEh* GroupDataTreeNode);
  virtual Variant GetKeyValue();
  // Whether GetKeyValue gives Field's Value unchanged (nil Field: Null): then a rebuild may read the key from
  // the stored record.
  virtual bool KeyIsFieldValue(TField*& Field);
  virtual String GetKeyValueAsText(TGroupDataTreeNodeEh* GroupDataTreeNode);

  TNotifyEvent OnGetKeyValue;
  TNotifyEvent OnGetTitleText;

 protected:
  Integer ActiveIndex() const;
  TColor FColor = clWindow;
  TColumnEh* FColumn = nullptr;
  std::unique_ptr<TFont> FFont;
  bool FFooterInGroupRow = false;
  bool FFooterInGroupRowStored = false;
  std::unique_ptr<TGridDataGroupFootersEh> FFooters;
  TRect FGroupPanelRect;
  bool FParentColor = true;
  bool FParentFont = true;
  bool FParentFooters = true;
  Integer FRowHeight = 0;
  bool FRowHeightStored = false;
  Integer FRowLines = 0;
  bool FRowLinesStored = false;
  TSortOrderEh FSortOrder = soAscEh;
};

class TGridDataGroupLevelsEh : public TCollection {
  DECLARE_CLASS(TGridDataGroupLevelsEh, TCollection)
 public:
  TGridDataGroupLevelsEh(TGridDataGroupsEh* ADataGroups, TClass ItemClass);
  TGridDataGroupLevelEh* Items(Integer Index) const { return static_cast<TGridDataGroupLevelEh*>(GetItem(Index)); }
  TGridDataGroupLevelEh* Add() { return static_cast<TGridDataGroupLevelEh*>(TCollection::Add()); }
  TGridDataGroupsEh* DataGroups() const { return FDataGroups; }
  TComponent* Grid() const;
  virtual void LevelSortOrderChanged(TGridDataGroupLevelEh* Level);

 protected:
  TPersistent* GetOwner() const override;
  void Update(TCollectionItem* Item) override;

 private:
  TGridDataGroupsEh* FDataGroups;
};

// ---- the tree ----------------------------------------------------------------------------------------------------
class TGroupDataTreeNodeEh : public TBaseTreeNodeEh {
  DECLARE_CLASS(TGroupDataTreeNodeEh, TBaseTreeNodeEh)
 public:
  TGroupDataTreeNodeEh() = default;
  ~TGroupDataTreeNodeEh() override;

  TGroupDataTreeNodeTypeEh NodeType() const { return FGroupDataTreeNodeType; }
  void SetNodeType(TGroupDataTreeNodeTypeEh Value) { FGroupDataTreeNodeType = Value; }
  TGridDataGroupLevelEh* DataGroupLevel() const { return FDataGroupLevel; }
  TGridDataGroupFooterEh* DataGroupFooter() const { return FDataGroupFooter; }
  // A record's row in the table's view; a group's lowest record row (-1 without records). Derived from the
  // tree's record list, so that a row event renumbers nothing.
  Integer DataSetRecordViewNo() const;
  const String& DisplayValue() const { return FDisplayValue; }
  // A group's key; a record's view row.
  Variant KeyValue() const;
  // A record's keys: those of its groups, then its view row.
  Variant FullKey() const;
  TGroupDataTreeNodeEh* Parent() const { return static_cast<TGroupDataTreeNodeEh*>(TBaseTreeNodeEh::Parent()); }
  TGridGroupDataTreeEh* Owner() const;
  // Data children only (footer children are the last FooterItemCount children). A group whose record nodes a
  // rebuild has not made yet counts its records; Items makes them.
  Integer Count() const { return FPendingTaker >= 0 ? PendingRecordCount() : LinkedDataCount(); }
  TGroupDataTreeNodeEh* Items(Integer Index) const;
  // Whether the data children are groups (a group of records, or an empty one, answers false without making
  // record nodes).
  bool HoldsGroups() const;
  // Whether the group's records are kept as rows only, their nodes not made yet.
  bool RecordsPending() const { return FPendingTaker >= 0; }
  TGroupDataTreeNodeEh* GetDataItem(Integer Index) const { return Items(Index); }
  Integer FullItemCount() const { return TBaseTreeNodeEh::Count(); }
  Integer FooterItemCount() const { return FFooterItemCount; }
  TGroupDataTreeNodeEh* FooterItems(Integer Index) const;
  TGroupDataTreeNodeEh* GetFooterItem(Integer Index) const { return FooterItems(Index); }
  Variant FooterValues(Integer Index) const { return FFooterValue.at(size_t(Index)); }
  Integer FooterValueCount() const { return Integer(FFooterValue.size()); }
  std::vector<Variant>& FooterValueArray() { return FFooterValue; }
  Integer RowHeight();
  bool RowHeightNeedUpdate() const { return FRowHeightNeedUpdate; }
  TCheckBoxState ChildSelectionState();

  void ResetFooters();
  void SetFooterItemCount(Integer Value);
  void RowDataChanged() { FRowHeightNeedUpdate = true; }
  void UpdateRowHeight();
  bool RecordNodeLastInGroup() const;
  bool CanAppendDataRec() const;
  void AppendDataRec(IMemTableEh* AIntMemTable, TDataSet* ADataSet);

  void SortData(const TCompareNodesEh& CompareProg, TObject* ParamSort, bool ARecurse) override;

 private:
  friend class TGridGroupDataTreeEh;
  friend class TGroupFooterRecordAggregatorEh;
  friend class TGroupKeyIndexEh;
  Integer LinkedDataCount() const { return std::max(0, TBaseTreeNodeEh::Count() - FFooterItemCount); }
  Integer PendingRecordCount() const;
  // What a rebuild sets on each record node first, in the node's first cache lines after the tree's own.
  // A record's element in the tree's record list (its position is the view row).
  TCountedListEh<TGroupDataTreeNodeEh*>::Handle FRecordSlot = nullptr;
  TGridDataGroupLevelEh* FDataGroupLevel = nullptr;
  TGridDataGroupFooterEh* FDataGroupFooter = nullptr;
  Integer FDataSetRecordViewNo = -1;
  TGroupDataTreeNodeTypeEh FGroupDataTreeNodeType = dntDataSetRecordEh;
  Integer FRowHeight = 0;
  Integer FFooterItemCount = 0;
  // A group's place among the groups that take records in a rebuild (valid while the rebuild runs).
  Integer FGatherIndex = -1;
  // A group whose records are rows only: its place among the tree's pending groups (-1: none pending).
  Integer FPendingTaker = -1;
  // A record node made while groups are pending: its place among the record nodes made since the rebuild.
  Integer FMadeIndex = -1;
  bool FRowHeightNeedUpdate = true;
  Variant FKeyValue;
  String FDisplayValue;
  std::vector<Variant> FFooterValue;
  // A footer node's values before finalising: the group above merges them.
  std::vector<Variant> FFooterAcc;
};

// Adds records, each while it is read, into the footers of the group that holds it (a rebuild reads every record
// once): how each cell steps is worked out once per footer, and a field's value is read once per record.
class TGroupFooterRecordAggregatorEh {
 public:
  void Add(TGroupDataTreeNodeEh* Group, TGroupDataTreeNodeEh* Record);
  // For a rebuild whose cells all aggregate plainly and whose rows come in any order of groups: the record is
  // added into accumulators kept side by side per group (Slot numbers the groups from 0, Group is the one of
  // that number), and Finish hands them to the groups' footer nodes.
  void AddPlain(Integer Slot, TGroupDataTreeNodeEh* Group);
  void Finish(const std::vector<TGroupDataTreeNodeEh*>& Groups);
  // Values of Fields[I] are Values[I] for the records added next instead of the fields' own (nil Values: the
  // fields' own again). The values are read before each record is added; Fields stays the same list meanwhile.
  void ReadFrom(const std::vector<TField*>* Fields, const Variant* const* Values);

 private:
  // How AddPlain steps a cell: sums, averages and counts keep their accumulators typed while they can.
  enum TStepKind : unsigned char { skOther, skSum, skAvg, skCount, skNone };
  struct TStep {
    Integer Index;
    TGridDataGroupFooterColumnItemEh* Cell;
    TField* Field;
    bool Plain;
    TStepKind Kind;
    // The field's place among the fields ReadFrom gave (-1: none).
    Integer Stored;
  };
  // An accumulator of AddPlain. While the value it holds is a Double, an Integer or a Currency, it is held here
  // as such (D, or I: a Currency's raw value) and a step adding a value of the same type adds it directly, as
  // the Variant addition would; any other step puts the value back into the Variant beside it and steps that as
  // the cell does. A cell without a function holds the empty text after its second step and keeps it (kKept:
  // the Variant holds it).
  struct TAcc {
    enum TMode : unsigned char { kVariant, kDouble, kInteger, kKept, kCurrency };
    TMode Mode = kVariant;
    union {
      double D;
      Int64 I = 0;
    };
  };
  static void Untype(TAcc& A, Variant& V);
  static void Retype(TAcc& A, const Variant& V);
  static bool AddTyped(TAcc& A, const Variant& V);
  // A step on the typed accumulator(s) A; false when the step is the Variant's (StepVariant).
  static bool StepTyped(const TStep& S, TAcc* A, const Variant& Value);
  static void StepVariant(const TStep& S, TAcc* A, Variant* V, const Variant& Value);
  size_t PlanOf(TGridDataGroupFooterEh* Footer);
  Integer StoredPlaceOf(TField* Field) const;
  // The value of Field for the current record, read once per record.
  const Variant& ValueOf(TField* Field);
  const Variant& ValueOf(const TStep& S) {
    return FStoredValues && S.Stored >= 0 ? *FStoredValues[S.Stored] : ValueOf(S.Field);
  }
  std::vector<std::pair<TGridDataGroupFooterEh*, std::vector<TStep>>> FPlans;
  TGroupDataTreeNodeEh* FGroup = nullptr;
  // The footer nodes of the last group and their plans.
  std::vector<std::pair<TGroupDataTreeNodeEh*, size_t>> FFooters;
  std::vector<std::pair<TField*, Variant>> FValues;
  // AddPlain: per group slot its layout and its first accumulator; per layout the plans of the footer nodes
  // and the number of accumulators (an average takes two: its sum and its count).
  // Offsets: each step's first accumulator, the steps of cells with a function first, so that a group's
  // accumulators read on every record share a cache line; Hot: those steps, all a record needs once the cells
  // without a function keep their empty text.
  struct THotStep {
    const TStep* Step;
    size_t Offset;
  };
  struct TLayout {
    std::vector<size_t> Plans;
    size_t Width = 0;
    std::vector<size_t> Offsets;
    std::vector<THotStep> Hot;
  };
  std::vector<TLayout> FLayouts;
  struct TSlot {
    size_t Layout = 0, First = 0;
    bool Kept = false;
  };
  std::vector<TSlot> FSlots;
  std::vector<TAcc> FAcc;
  std::vector<Variant> FAccValues;
  const std::vector<TField*>* FStoredFields = nullptr;
  const Variant* const* FStoredValues = nullptr;
};

class TGroupKeyIndexEh;

class TGridGroupDataTreeEh : public TTreeListEh {
  DECLARE_CLASS(TGridGroupDataTreeEh, TTreeListEh)
  friend class TGroupDataTreeNodeEh;

 public:
  explicit TGridGroupDataTreeEh(TGridDataGroupsEh* AGridDataGroups);
  ~TGridGroupDataTreeEh() override;

  TGroupDataTreeNodeEh* Root() const { return static_cast<TGroupDataTreeNodeEh*>(TTreeListEh::Root()); }
  TGridDataGroupsEh* GridDataGroups() const { return FGridDataGroups; }
  Integer UpdateCount() const { return FUpdateCount; }
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate() { if (FUpdateCount > 0) --FUpdateCount; }

  // The walks make a group's record nodes before they step into it.
  TGroupDataTreeNodeEh* GetFirst() const { return N(TTreeListEh::GetFirst()); }
  TGroupDataTreeNodeEh* GetNext(TGroupDataTreeNodeEh* Node) const {
    if (Node && Node->FPendingTaker >= 0) MakePendingRecords(Node);
    return N(TTreeListEh::GetNext(Node));
  }
  TGroupDataTreeNodeEh* GetPrevious(TGroupDataTreeNodeEh* Node) const;
  TGroupDataTreeNodeEh* GetFirstVisible() const { return N(TTreeListEh::GetFirstVisible()); }
  TGroupDataTreeNodeEh* GetNextVisible(TGroupDataTreeNodeEh* Node, bool ConsiderCollapsed) const {
    if (Node && Node->FPendingTaker >= 0 && (!ConsiderCollapsed || Node->Expanded())) MakePendingRecords(Node);
    return N(TTreeListEh::GetNextVisible(Node, ConsiderCollapsed));
  }
  // Makes the record nodes of a group whose records are rows only (nothing for another node).
  void MakePendingRecords(TGroupDataTreeNodeEh* Group) const;
  // The rows of a group whose records are pending, ascending, numbered as when they were counted (nil, 0 for
  // another node); PendingRowNow gives a row's number now.
  std::pair<const Integer*, size_t> PendingRows(const TGroupDataTreeNodeEh* Group) const;
  Integer PendingRowNow(Integer Counted) const;

  void ExpandedChanged(TBaseTreeNodeEh* Node) override;

  // Building and keeping up.
  // Every node goes, the root's footer nodes included (the root's footer count follows).
  void ClearTree();
  void RebuildDataTree(IMemTableEh* AIntMemTable);
  void RebuildDataTreeEx(IMemTableEh* AIntMemTable);
  void RecordInserted(Integer RecNum);
  void RecordChanged(Integer RecNum);
  void RecordDeleted(Integer RecNum);

  TGroupDataTreeNodeEh* AddRecordNodeForKey(const Variant& AKey, Integer RecViewNo);
  TGroupDataTreeNodeEh* GetNodeToInsertForKey1(TGroupDataTreeNodeEh* ParentNode, const Variant& Key1,
                                               TSortOrderEh SortOrder, TNodeAttachModeEh& InsertMode);
  TGroupDataTreeNodeEh* AddChildDataNode(const String& Text, TGroupDataTreeNodeEh* Parent, TObject* Data);
  void AddDataNode(TGroupDataTreeNodeEh* Node, TGroupDataTreeNodeEh* Destination, TNodeAttachModeEh Mode,
                   bool ReIndex);
  void DeleteRecordNode(TGroupDataTreeNodeEh* RecNode);
  void DeleteRecordNodes();
  // Deletes the groups left without records (their parents too when left empty) and gives the groups that stay,
  // as GroupNodes would.
  std::vector<TGroupDataTreeNodeEh*> DeleteEmptyNodes();
  void DeleteRecordNodesUpToLevel(Integer Level);
  void UpdateRecordNodePosInTree(TGroupDataTreeNodeEh* RecNode);
  void ExpandNodePathToView(TGroupDataTreeNodeEh* Node);
  void ResortLevel(Integer LevelIndex, TSortOrderEh SortOrder);
  Integer CompareNodes(TBaseTreeNodeEh* Node1, TBaseTreeNodeEh* Node2, TObject* ParamSort);

  void RebuildFlatVisibleList();
  Integer FlatVisibleCount() const { return Integer(FFlatVisibleList.size()); }
  TGroupDataTreeNodeEh* GetFlatVisibleItem(Integer Index) const { return FFlatVisibleList.at(size_t(Index)); }
  Integer IndexOfVisibleNode(TGroupDataTreeNodeEh* Node) const;
  Integer IndexOfVisibleRecordViewNo(Integer RecordViewNo) const;
  TGroupDataTreeNodeEh* GetNodeByRecordViewNo(Integer RecordViewNo) const;
  TGroupDataTreeNodeEh* GetFirstNodeAtLevel(Integer Level) const;
  TGroupDataTreeNodeEh* GetNextNodeAtLevel(TGroupDataTreeNodeEh* Node, Integer Level) const;

  void RebuildFooters();
  void RecalculateFootersValues();
  void AggregateRecordNode(TGroupDataTreeNodeEh* Node);
  void UpdateAllDataRowHeights();

 protected:
  void SetDataSetkeyValue(const Variant& AKey);
  void FillRecordNode(TGroupDataTreeNodeEh* Node, Integer RowNo, const Variant& Key);
  IMemTableEh* MemTable() const;
  static TGroupDataTreeNodeEh* N(TBaseTreeNodeEh* Node) { return static_cast<TGroupDataTreeNodeEh*>(Node); }
  // Footers of one group from its records or its child groups, and of every group above it. With
  // RecordsAggregated the footers of a group of records already hold its records (a rebuild's pass).
  void RecalculateGroupFooters(TGroupDataTreeNodeEh* Group, bool RecordsAggregated = false);
  // Footer values of a group from their accumulators.
  void FinishFooterValues(TGroupDataTreeNodeEh* Group);
  // Every group's footers, children before parents; false when there are no footers at all. Groups: the groups
  // as GroupNodes gives them, when the caller has them.
  bool RecalculateAllFooters(bool RecordsAggregated, const std::vector<TGroupDataTreeNodeEh*>* Groups = nullptr);
  // The accumulators of a group's footer nodes emptied.
  void ClearFooterAccumulators(TGroupDataTreeNodeEh* Group);
  // The group of level LevelIndex under Parent for Key, made when there is none (Index, when given, finds
  // it without searching Parent's children).
  TGroupDataTreeNodeEh* GroupForKey(TGroupDataTreeNodeEh* Parent, Integer LevelIndex, const Variant& Key,
                                    TGroupKeyIndexEh* Index);
  // The root and the group nodes in pre-order (records are not walked).
  std::vector<TGroupDataTreeNodeEh*> GroupNodes() const;
  // The footer cells a rebuild adds records into: those of the root's footers and of each active level's.
  std::vector<TGridDataGroupFooterColumnItemEh*> UsedFooterCells() const;
  // The fields a rebuild reads: each active level's key field (nil: a Null key), then the footers' fields;
  // false when a level's key is not its field's value.
  bool StoredReadFields(std::vector<TField*>& Fields) const;
  // Whether every used footer cell aggregates plainly (no cell class or event of its own that could look at the
  // record node it is given).
  bool FootersArePlain() const;
  void RecalculatePathFooters(TGroupDataTreeNodeEh* Group);
  // Takes a record node out with the groups it leaves empty; its row stays in the record list, empty.
  // Returns the deepest group left (the root at worst).
  TGroupDataTreeNodeEh* RemoveRecordNode(TGroupDataTreeNodeEh* RecNode);
  // Places a record node for the row and puts it into the record list (a new row or the empty place of one).
  TGroupDataTreeNodeEh* PlaceRecordNode(const Variant& Key, Integer RecNum, bool NewRow);
  // After a change around Node: the flat list when Node's row is shown, the row heights of its groups.
  void PathChanged(TGroupDataTreeNodeEh* Node, bool Shown);
  // Empties the record list, its rows' nodes told; KeepMemory keeps the list's memory for the rows that come next.
  void DetachRecordList(bool KeepMemory = false);
  // Every node goes but the root; the record list is left as it is (ClearTree empties it first).
  void ClearNodes();
  // Takes every record node out of its group and adds it to Spare (the grid lets go of each as if it were
  // freed); the record list is emptied and pending rows are forgotten.
  void TakeRecordNodes(std::vector<TBaseTreeNodeEh*>& Spare);
  // Working arrays of a rebuild, one element per row.
  struct TRebuildArraysEh;
  // The full rebuild (KeepGroups false) or the one that keeps the groups.
  void Rebuild(IMemTableEh* AIntMemTable, bool KeepGroups);
  void RebuildRecords(IMemTableEh* AIntMemTable, TRebuildArraysEh& Arrays);
  // Under the verification switch: the tree as it stands against one built afresh the general way (every row
  // read through the cursor, groups searched among their siblings, every footer cell stepped on every record of
  // every group above it). Path names what brought the tree to its state.
  void VerifyAgainstGeneralRebuild(IMemTableEh* AIntMemTable, const char* Path);
  void VerifyAfterRowEvent(const char* Path);
  // The footer values of every group from every record, cell by cell, without merging child groups' values.
  void RecalculateFootersRecordByRecord();

 private:
  TGridDataGroupsEh* FGridDataGroups;
  // A tree built for comparison only: the rebuild takes the general path and checks nothing.
  bool FGeneralOnly = false;
  // Kept between rebuilds, so that their memory is not mapped afresh each time (a fault per page is dear).
  std::unique_ptr<TRebuildArraysEh> FRebuildArrays;
  // After a rebuild the groups of records hold their rows only; a group's record nodes are made when something
  // looks into it (a walk, Items, a record's row asked for). Row events keep it so: they make the nodes of the
  // groups a record leaves and enters only, and renumber the rows kept.
  struct TPendingRecordsEh;
  std::unique_ptr<TPendingRecordsEh> FPending;
  bool RowsPending() const;
  // The rows the tree holds (those of the record list, or the pending rows).
  Integer TreeRowCount() const;
  // Makes every pending group's record nodes and the record list; the tree then has no pending rows.
  void SettlePendingRecords();
  // Whether rows are still pending, after settling them when most record nodes are made already.
  bool RowsPendingAfterSettling();
  // Forgets the pending rows (their groups then hold the record nodes made so far).
  void DropPendingRecords();
  void PendingNodeFreeing(TGroupDataTreeNodeEh* Node);
  // A record node made for Row while groups are pending: the row lookup finds it.
  void KeepMadeRecord(TGroupDataTreeNodeEh* Node, Integer Row) const;
  // A row came at Row (By 1; it holds no record node yet) or the row at Row went (By -1): the rows after it
  // move by one in the pending rows and in the record nodes made.
  void ShiftPendingRows(Integer Row, Integer By);
  // Renumbers the pending groups' rows as they are now and forgets how they moved.
  void FoldPendingShifts();
  // Under the verification switch: a group's record nodes just made against its pending rows.
  void VerifyMadeRecords(TGroupDataTreeNodeEh* Group, const Integer* Rows, size_t Count) const;
  // Under the verification switch: every row is held once, by a pending group or by a record node made, and the
  // row lookup finds it.
  void VerifyPendingRows(const char* Path) const;
  std::vector<TGroupDataTreeNodeEh*> FFlatVisibleList;
  // The record nodes in view order; an empty element holds the row of a record node taken out on its own.
  TCountedListEh<TGroupDataTreeNodeEh*> FRecordList{64};
  Integer FUpdateCount = 0;
};

// ---- the groups ------------------------------------------------------------------------------------------------
class TGridDataGroupsEh : public TPersistent {
  DECLARE_CLASS(TGridDataGroupsEh, TPersistent)
 public:
  explicit TGridDataGroupsEh(TComponent* AGrid);
  ~TGridDataGroupsEh() override;
  // The level collection and its item class come from the virtual factory; call once after construction.
  void Init();
  void Assign(TPersistent* Source) override;

  bool Active() const { return FActive; }
  void SetActive(bool Value);
  TGridDataGroupLevelsEh* GroupLevels() const { return FGroupLevels.get(); }
  TGridDataGroupLevelEh* ActiveGroupLevels(Integer Index) const {
    return FActiveGroupLevels.at(size_t(Index));
  }
  Integer ActiveGroupLevelsCount() const { return Integer(FActiveGroupLevels.size()); }
  TGridGroupDataTreeEh* GroupDataTree() const { return FGroupDataTree.get(); }
  TGridDataGroupFootersEh* Footers() const { return FFooters.get(); }
  TGridDataGroupFootersDefValuesEh* FootersDefValues() const { return FFootersDefValues.get(); }
  TGridDataGroupRowDefValuesEh* GroupRowDefValues() const { return FGroupRowDefValues.get(); }
  TColor Color() const;
  void SetColor(TColor Value);
  TFont* Font() const;
  void SetFont(TFont* Value);
  bool ParentColor() const { return FParentColor; }
  void SetParentColor(bool Value);
  bool ParentFont() const { return FParentFont; }
  void SetParentFont(bool Value);
  bool DefaultStateExpanded() const { return FDefaultStateExpanded; }
  void SetDefaultStateExpanded(bool Value) { FDefaultStateExpanded = Value; }
  bool GroupPanelVisible() const { return FGroupPanelVisible; }
  void SetGroupPanelVisible(bool Value);
  bool ShiftFolldataGroupRow() const { return FShiftFolldataGroupRow; }
  void SetShiftFolldataGroupRow(bool Value);
  TComponent* Grid() const { return FGrid; }
  const Variant& InsertingKeyValue() const { return FInsertingKeyValue; }
  bool ColumnsAreLoaded() const { return FColumnsLoaded; }

  Variant GetKeyValueForViewRecNo(Integer ViewRecNo);
  void SetInsertingKeyValue(const Variant& KeyValue) { FInsertingKeyValue = KeyValue; }
  void UpdateActiveGroupLevels();
  // The in-memory table the tree reads; nil when the grid's data set has none.
  virtual IMemTableEh* IntMemTable() const { return nullptr; }
  // While the groups move the data set themselves (appending under a group), the grid does not follow the moves:
  // BeginInternalDataSetMove sets its internal-position flag and answers whether it was set here; the matching
  // EndInternalDataSetMove (only then) makes the table's current row the grid's current group row and clears it.
  virtual bool BeginInternalDataSetMove() { return false; }
  virtual void EndInternalDataSetMove() {}

  virtual TGridDataGroupLevelsEh* CreateGroupLevels();
  virtual TColor GetParentColor() const;
  virtual TFont* GetParentFont() const;
  virtual TColor GetDefaultFooterColor() const;
  virtual TFont* GetDefaultFooterFont() const;
  virtual void ActiveChanged() {}
  virtual void ActiveGroupingStructChanged() {}
  virtual void GridChanged();
  virtual void RebuildActiveGroupLevels();
  virtual void ResortActiveLevel(Integer LevelIndex, TSortOrderEh SortOrder);
  virtual bool IsGroupingWorks() const { return FActive; }
  virtual void ColumnsChanged();
  virtual void ColumnsLoaded();
  virtual void FooterStructureChanged();
  virtual void FooterValuesChanged();
  // The grid's columns (nil without a data grid).
  virtual TDBGridColumnsEh* GridColumns() const { return nullptr; }
  // Row heights and repaint hooks of the grid.
  virtual Integer CalcGroupDataRowHeight(TGroupDataTreeNodeEh* Node) { (void)Node; return 0; }
  virtual Integer CalcDataRowHeight() { return 0; }
  virtual void GroupRowsChanged() {}
  virtual void InvalidateNodeRow(TGroupDataTreeNodeEh* Node) { (void)Node; }
  // A node of the tree is being freed: whoever points at it lets go.
  virtual void NodeFreeing(TGroupDataTreeNodeEh* Node) { (void)Node; }
  virtual bool GridLoading() const { return false; }
  virtual bool RecordSelected() { return false; }

 protected:
  bool FActive = false;
  std::vector<TColumnEh*> FActiveGroupColumns;
  std::vector<TGridDataGroupLevelEh*> FActiveGroupLevels;
  TColor FColor = clWindow;
  bool FColumnsLoaded = false;
  bool FDefaultStateExpanded = false;
  std::unique_ptr<TFont> FFont;
  std::unique_ptr<TGridDataGroupFootersEh> FFooters;
  std::unique_ptr<TGridDataGroupFootersDefValuesEh> FFootersDefValues;
  TComponent* FGrid;
  std::unique_ptr<TGridGroupDataTreeEh> FGroupDataTree;
  std::unique_ptr<TGridDataGroupLevelsEh> FGroupLevels;
  bool FGroupPanelVisible = false;
  std::unique_ptr<TGridDataGroupRowDefValuesEh> FGroupRowDefValues;
  Variant FInsertingKeyValue;
  bool FParentColor = true;
  bool FParentFont = true;
  bool FShiftFolldataGroupRow = true;
};

// ---- grid binding ------------------------------------------------------------------------------------------------
using TDBGridEhDataGroupGetKeyValueEvent =
    std::function<void(TCustomDBGridEh* Sender, TDBGridEhDataGroupLevelEh* GroupLevel, Variant& KeyValue)>;

class TDBGridEhDataGroupLevelEh : public TGridDataGroupLevelEh {
  DECLARE_CLASS(TDBGridEhDataGroupLevelEh, TGridDataGroupLevelEh)
 public:
  explicit TDBGridEhDataGroupLevelEh(TCollection* Collection = nullptr) : TGridDataGroupLevelEh(Collection) {}
  void Assign(TPersistent* Source) override;
  TCustomDBGridEh* Grid() const;
  String ColumnName() const;
  void SetColumnName(const String& Value);
  const String& LoadingColumnName() const { return FLoadingColumnName; }

  void LevelChanged() override;
  String GetGroupRowText(TGroupDataTreeNodeEh* GroupDataTreeNode) override;
  Variant GetKeyValue() override;
  bool KeyIsFieldValue(TField*& Field) override;
  String GetKeyValueAsText(TGroupDataTreeNodeEh* GroupDataTreeNode) override;

  TDBGridEhDataGroupGetKeyValueEvent OnGetKeyValue;
  TDBGridEhDataGroupGetGroupRowTextEvent OnGetGroupRowText;
  TDBGridEhDataGroupGetKeyValueAsTextEvent OnGetKeyValueAsText;

 private:
  String FLoadingColumnName;
};

class TDBGridEhGroupingPanelEh : public TPersistent {
  DECLARE_CLASS(TDBGridEhGroupingPanelEh, TPersistent)
 public:
  explicit TDBGridEhGroupingPanelEh(TDBGridEhDataGroupsEh* ADataGroups) : FDataGroups(ADataGroups) {}
  void Assign(TPersistent* Source) override;
  TDBGridEhDataGroupsEh* DataGroups() const { return FDataGroups; }
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  virtual TColor GetColor() const;

 private:
  TDBGridEhDataGroupsEh* FDataGroups;
  TColor FColor = clDefault;
};

class TDBGridEhDataGroupsEh : public TGridDataGroupsEh {
  DECLARE_CLASS(TDBGridEhDataGroupsEh, TGridDataGroupsEh)
 public:
  explicit TDBGridEhDataGroupsEh(TCustomDBGridEh* AGrid);
  ~TDBGridEhDataGroupsEh() override;
  TCustomDBGridEh* Grid() const;
  TDBGridEhGroupingPanelEh* GroupPanel() const { return FGroupPanel.get(); }
  void SetGroupPanel(TDBGridEhGroupingPanelEh* Value) { FGroupPanel->Assign(Value); }
  Integer Top() const { return FTop; }
  void SetTop(Integer Value) { FTop = Value; }
  Integer HotTrackGroupLevelIdx() const { return FHotTrackGroupLevelIdx; }
  void SetHotTrackGroupLevelIdx(Integer Value) { FHotTrackGroupLevelIdx = Value; }
  TGroupDataTreeNodeEh* CurDataNode() const;
  TDBGridEhDataGroupLevelEh* GroupLevel(Integer Index) const {
    return static_cast<TDBGridEhDataGroupLevelEh*>(GroupLevels()->Items(Index));
  }

  IMemTableEh* IntMemTable() const override;
  TGridDataGroupLevelsEh* CreateGroupLevels() override;
  TColor GetParentColor() const override;
  TFont* GetParentFont() const override;
  TColor GetDefaultFooterColor() const override;
  TFont* GetDefaultFooterFont() const override;
  void ActiveChanged() override;
  void ActiveGroupingStructChanged() override;
  void GridChanged() override;
  void RebuildActiveGroupLevels() override;
  void ResortActiveLevel(Integer LevelIndex, TSortOrderEh SortOrder) override;
  bool IsGroupingWorks() const override;
  bool IsGroupingWorksWithLevel() const;
  virtual void ColumnDeleted(TColumnEh* Column);
  void ResolveColumnNames();
  TDBGridColumnsEh* GridColumns() const override;
  void NodeFreeing(TGroupDataTreeNodeEh* Node) override;
  Integer CalcGroupDataRowHeight(TGroupDataTreeNodeEh* Node) override;
  Integer CalcDataRowHeight() override;
  void GroupRowsChanged() override;
  void InvalidateNodeRow(TGroupDataTreeNodeEh* Node) override;
  bool GridLoading() const override;
  bool BeginInternalDataSetMove() override;
  void EndInternalDataSetMove() override;

  // The in-memory table's row events, forwarded to the tree; a whole-view change rebuilds it.
  void ViewDataEvent(Integer RowNum, TMTViewEventTypeEh Event, Integer OldRowNum);
  // Connects to the grid's data set when it has the in-memory table interface (or disconnects).
  void CheckDataSetLink();

 private:
  std::unique_ptr<TDBGridEhGroupingPanelEh> FGroupPanel;
  Integer FTop = 0;
  Integer FHotTrackGroupLevelIdx = -1;
  TMTViewEventCallbackEh* FReceiver = nullptr;
  TDataSet* FLinkedDataSet = nullptr;
};

// The footer cell of a group footer node in Column when the user may change its aggregate; nil otherwise.
TGridDataGroupFooterColumnItemEh* CustomizableGroupFooterItem(TGroupDataTreeNodeEh* Node, TColumnEh* Column);

// ---- the grouping view's event parameters and menu items -------------------------------------------------------
// Filled by the grid for each group row it draws and handed to OnDataGroupGetRowParams.
class TGroupRowParamsEh : public TPersistent {
  DECLARE_CLASS(TGroupRowParamsEh, TPersistent)
 public:
  TGroupRowParamsEh() : FFont(std::make_unique<TFont>()) {}
  TColor Color() const { return FColor; }
  void SetColor(TColor Value) { FColor = Value; }
  TFont* Font() const { return FFont.get(); }
  const String& GroupRowText() const { return FGroupRowText; }
  void SetGroupRowText(const String& Value) { FGroupRowText = Value; }
  Integer ImageIndex() const { return FImageIndex; }
  void SetImageIndex(Integer Value) { FImageIndex = Value; }
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* Value) { FImages = Value; }
  const TGridDrawState& State() const { return FState; }
  void SetState(const TGridDrawState& Value) { FState = Value; }

 private:
  TColor FColor = clWindow;
  std::unique_ptr<TFont> FFont;
  String FGroupRowText;
  Integer FImageIndex = 0;
  TCustomImageList* FImages = nullptr;
  TGridDrawState FState;
};

// Filled by the grid for each group footer cell it draws and handed to OnDataGroupGetFooterParams.
class TGroupFooterParamsEh : public TPersistent {
  DECLARE_CLASS(TGroupFooterParamsEh, TPersistent)
 public:
  TGroupFooterParamsEh() : FFont(std::make_unique<TFont>()) {}
  TColor Color() const { return FColor; }
  void SetColor(TColor Value) { FColor = Value; }
  TFont* Font() const { return FFont.get(); }
  const TGridDrawState& State() const { return FState; }
  void SetState(const TGridDrawState& Value) { FState = Value; }
  const String& Text() const { return FText; }
  void SetText(const String& Value) { FText = Value; }
  const Variant& Value() const { return FValue; }
  void SetValue(const Variant& V) { FValue = V; }

 private:
  TColor FColor = clWindow;
  std::unique_ptr<TFont> FFont;
  TGridDrawState FState;
  String FText;
  Variant FValue;
};

// An item of the grid's generated menus: the grid it acts on and the object it stands for; for the group
// footer's aggregate menu TagObject is the footer cell and Tag the aggregate (TGroupFooterValueTypeEh).
class TDBGridEhMenuItem : public TMenuItem {
  DECLARE_CLASS(TDBGridEhMenuItem, TMenuItem)
 public:
  explicit TDBGridEhMenuItem(TComponent* AOwner) : TMenuItem(AOwner) {}
  TCustomDBGridEh* Grid = nullptr;
  TObject* TagObject = nullptr;
};

class TDBGridEhIndicatorTitleMenuItemEh : public TDBGridEhMenuItem {
  DECLARE_CLASS(TDBGridEhIndicatorTitleMenuItemEh, TDBGridEhMenuItem)
 public:
  explicit TDBGridEhIndicatorTitleMenuItemEh(TComponent* AOwner) : TDBGridEhMenuItem(AOwner) {}
  bool TitleMenu = false;
};
