// The in-memory data set: a TDataSet that navigates a records view (TRecordsViewEh) over a storage
// (TMemTableDataEh). The table holds no rows itself; its record buffers (TMTRecBuf) read through to the
// storage record of their row until the first write (copy on write), and a post copies the buffer back.
//
// Areas: MemTableEh.cpp (buffers, opening, editing, field values), MemTableEhNav.cpp (bookmarks, Locate,
// filters, extra filters), MemTableEhSort.cpp (order texts, master/detail, tree view, moving rows),
// MemTableEhUpdates.cpp (cached updates, fetching, the data driver), MemTableEhGrid.cpp (IMemTableEh,
// instant reading, view events, value lists, range aggregates), MemTableEhLoad.cpp (copying tables).
//
// Bookmarks are 16 bytes: the storage record's address and two position hints (view row, sorted-list
// position) that are refreshed in place whenever they no longer match.
#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include "framework/db/DB.h"
#include "grid/base/ToolCtrlsEh.h"
#include "grid/memtable/MemTableDataEh.h"

class TCustomMemTableEh;
class TDataDriverEh;

enum TMemTableOptionEh { mtoPersistentStructEh, mtoTextFieldsCaseInsensitive };
using TMemTableOptionsEh = TSet<TMemTableOptionEh, 8>;
ENUM_TYPEINFO(TMemTableOptionEh, mtoPersistentStructEh, mtoTextFieldsCaseInsensitive)
enum TMasterDetailSideEh { mdsOnSelfEh, mdsOnProviderEh, mdsOnSelfAfterProviderEh };
ENUM_TYPEINFO(TMasterDetailSideEh, mdsOnSelfEh, mdsOnProviderEh, mdsOnSelfAfterProviderEh)
enum TLoadMode { lmCopy, lmAppend, lmCopyStructureOnly };
enum TMemTableLoadOptionEh { tloUseCachedUpdatesEh, tloDisregardFilterEh, tloOpenOnLoad };
using TMemTableLoadOptionsEh = TSet<TMemTableLoadOptionEh, 8>;

using TMemTableChangeFieldValueEventEh = std::function<void(TCustomMemTableEh* MemTable, TField* Field, Variant& Value)>;
using TMTTreeNodeExpandingEventEh = std::function<void(TObject* Sender, Integer RecNo, bool& AllowExpansion)>;
using TRecordsViewTreeNodeExpandingEventEh =
    std::function<void(TObject* Sender, TMemRecViewEh* Node, bool& AllowExpansion)>;
using TRecordsViewTreeNodeExpandedEventEh = std::function<void(TObject* Sender, TMemRecViewEh* Node)>;
using TRecordsViewCheckMoveNodeEventEh = std::function<bool(
    TObject* Sender, TMemRecViewEh* SourceNode, TMemRecViewEh* AppointedParent, Integer AppointedIndex)>;
using TGetOrderVarValueProcEh = std::function<void(Variant& VarValue, Integer Index)>;

struct TExternalSortDataItemEh {
  bool Desc = false;
  TFieldType DataType = ftUnknown;
};
using TExternalSortDataArrEh = std::vector<TExternalSortDataItemEh>;

// The bookmark as the table reads and writes it.
struct TBookmarkDataEh {
  TMemoryRecordEh* MemRec = nullptr;
  Integer RecViewIndex = -1;
  Integer InSortedListIndex = -1;
};

// One record buffer of the table's buffer ring (or of the instant-read stack).
class TMTRecBuf : public TObject {
  DECLARE_CLASS(TMTRecBuf, TObject)
 public:
  bool InUse = false;
  TBookmarkDataEh BookmarkData;
  TBookmarkFlag BookmarkFlag = bfCurrent;
  Integer RecordStatus = -2;
  Integer RecordNumber = -2;
  bool NewTreeNodeExpanded = false;
  bool NewTreeNodeHasChildren = false;
  TMemRecViewEh* RecView = nullptr;
  TMemoryRecordEh* MemRec = nullptr;
  std::vector<Variant> Values;
  bool UseMemRec = false;
  bool NeedUpdateCalcFields = false;

  Integer ValueCount() const { return Integer(Values.size()); }
  Variant GetValue(TField* Field) const;
  void SetValue(TField* Field, const Variant& V);
  Variant GetOldValue(TField* Field) const;
  void SetLength(Integer Len);
  void Clear();
  void AssignFrom(const TMTRecBuf& Source);
};

// Order items of the table: field look-up against the table's fields (storage fields when closed).
class TMTOrderByList : public TOrderByList {
  DECLARE_CLASS(TMTOrderByList, TOrderByList)
 public:
  explicit TMTOrderByList(TCustomMemTableEh* AMemTable) : TOrderByList(true), FMemTable(AMemTable) {}

 protected:
  Integer FieldIndexOf(const String& FieldName) override;
  void InitItem(TOrderByItemEh* Item, Integer FieldIndex) override;

 private:
  TCustomMemTableEh* FMemTable;
};

// Master key values whose details were already fetched, in ascending order.
class TSortedVarlistEh {
 public:
  Integer Add(const Variant& Value);
  void Insert(Integer Index, const Variant& Value) {
    (void)Index;
    Add(Value);
  }
  // Raises "TSortedVarlistEh.FindKeyValueIndex: values is not comparable." for values that do not compare.
  bool FindKeyValueIndex(const Variant& Value, Integer& Index) const;
  Integer Count() const { return Integer(FItems.size()); }
  const Variant& Items(Integer Index) const { return FItems.at(size_t(Index)); }
  void Clear() { FItems.clear(); }

 private:
  std::vector<Variant> FItems;
};

// ---- extra filters ----------------------------------------------------------------------------------------
class TMemTableFiltersEh;

class TMemTableFilterItemEh : public TCollectionItem {
  DECLARE_CLASS(TMemTableFilterItemEh, TCollectionItem)
 public:
  explicit TMemTableFilterItemEh(TCollection* Collection = nullptr);
  ~TMemTableFilterItemEh() override;
  void Assign(TPersistent* Source) override;

  TMemTableFiltersEh* MemTableFilters() const;
  bool Active() const { return FActive; }
  void SetActive(bool Value);
  const String& Filter() const { return FFilter; }
  void SetFilter(const String& Value);
  const TFilterRecordEvent& OnFilterRecord() const { return FOnFilterRecord; }
  void SetOnFilterRecord(const TFilterRecordEvent& Value);
  // Filtering: active, with a text or a handler.
  bool Filtered() const { return FActive && (!FFilter.isEmpty() || FOnFilterRecord); }
  bool IsCurRecordInFilter(TMemoryRecordEh* Rec);
  void RecreateFilterExpr();
  // The handler's outcome changed: the table filters again.
  void FilterProcChanged();

 private:
  bool FActive = false;
  String FFilter;
  TFilterRecordEvent FOnFilterRecord;
  std::unique_ptr<TDataSetExprParserEh> FFilterExpr;
};

class TMemTableFiltersEh : public TCollection {
  DECLARE_CLASS(TMemTableFiltersEh, TCollection)
 public:
  TMemTableFiltersEh(TCustomMemTableEh* AMemTable, TClass FilterItemClass);
  TMemTableFilterItemEh* Add() { return static_cast<TMemTableFilterItemEh*>(TCollection::Add()); }
  TCustomMemTableEh* MemTable() const { return FMemTable; }
  TMemTableFilterItemEh* GetFilterItem(Integer Index) const {
    return static_cast<TMemTableFilterItemEh*>(TCollection::Items(Index));
  }
  void SetFilterItem(Integer Index, TMemTableFilterItemEh* Value) { TCollection::SetItems(Index, Value); }
  TMemTableFilterItemEh* Items(Integer Index) const { return GetFilterItem(Index); }
  Integer ActiveFilterCount() const { return Integer(FActiveFilterItems.size()); }
  TMemTableFilterItemEh* GetActiveFilterItem(Integer Index) const { return FActiveFilterItems.at(size_t(Index)); }
  TMemTableFilterItemEh* ActiveFilterItem(Integer Index) const { return GetActiveFilterItem(Index); }
  Integer IndexOfFilter(TMemTableFilterItemEh* Item) const;
  bool IsCurRecordInFilter(TMemoryRecordEh* Rec);
  bool HasTextActiveFilter() const;
  bool HasEventActiveFilter() const;
  void RecreateFilterExpr();
  TNotifyEvent OnChanged;

 protected:
  void Update(TCollectionItem* Item) override;

 private:
  TCustomMemTableEh* FMemTable;
  std::vector<TMemTableFilterItemEh*> FActiveFilterItems;
};

// ---- tree view settings ----------------------------------------------------------------------------------
class TMemTableTreeListEh : public TPersistent {
  DECLARE_CLASS(TMemTableTreeListEh, TPersistent)
 public:
  explicit TMemTableTreeListEh(TCustomMemTableEh* AMemTable) : FMemTable(AMemTable) {}
  bool Active() const;
  void SetActive(bool Value);
  String KeyFieldName() const;
  void SetKeyFieldName(const String& Value);
  String RefParentFieldName() const;
  void SetRefParentFieldName(const String& Value);
  bool DefaultNodeExpanded() const;
  void SetDefaultNodeExpanded(bool Value);
  bool DefaultNodeHasChildren() const { return FDefaultNodeHasChildren; }
  void SetDefaultNodeHasChildren(bool Value) { FDefaultNodeHasChildren = Value; }
  bool FullBuildCheck() const;
  void SetFullBuildCheck(bool Value);
  bool FilterNodeIfParentVisible() const;
  void SetFilterNodeIfParentVisible(bool Value);

  void Assign(TPersistent* Source) override;
  virtual bool Locate(const String& KeyFields, const Variant& KeyValues, TLocateOptions Options);
  virtual void FullCollapse();
  virtual void FullExpand();

 private:
  friend class TCustomMemTableEh;
  TCustomMemTableEh* FMemTable;
  bool FLoadingActive = false;
  bool FDefaultNodeHasChildren = false;
};

// ---- master link -------------------------------------------------------------------------------------------
class TMasterDataLinkEh : public TMasterDataLink {
  DECLARE_CLASS(TMasterDataLinkEh, TMasterDataLink)
 public:
  explicit TMasterDataLinkEh(TDataSet* ADataSet) : TMasterDataLink(ADataSet) {}
};

// ---- the table ------------------------------------------------------------------------------------------------
class TCustomMemTableEh : public TDataSet, public IMemTableEh {
  DECLARE_CLASS(TCustomMemTableEh, TDataSet)
 public:
  explicit TCustomMemTableEh(TComponent* AOwner);
  ~TCustomMemTableEh() override;

  HResult QueryInterface(const TGUID& IID, void** Obj) override;
  Integer _AddRef() override { return -1; }
  Integer _Release() override { return -1; }

  using TDataSet::GetFieldData;
  using TDataSet::SetFieldData;
  using TDataSet::GetBookmark;

  // ---- table as a whole --------------------------------------------------------------------------------
  void CreateDataSet();
  void EmptyTable();
  void DestroyTable();
  void CopyStructure(TDataSet* Source);
  bool GetCurrentRecord(TRecBuf Buffer) override;
  bool IsSequenced() const override { return true; }
  void Resync(TResyncMode Mode) override;
  void SetRecNo(Integer Value) override;
  bool FindRecord(bool Restart, bool GoForward) override;
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);
  TMemTableOptionsEh Options() const { return FOptions; }
  void SetOptions(TMemTableOptionsEh Value);
  TMemTableDataEh* MemTableData() const;
  TRecordsViewEh* RecordsView() const { return FRecordsView; }
  TAutoIncrementEh* AutoIncrement() const { return MemTableData()->AutoIncrement(); }
  TParams* Params() const { return FParams; }
  void SetParams(TParams* Value);
  bool StoreDefs() const { return FStoreDefs; }
  void SetStoreDefs(bool Value) { FStoreDefs = Value; }
  bool AggregatesActive() const;
  void SetAggregatesActive(bool Value);
  void ResetAggField(TField* Field);
  // The storage record under the current buffer (nullptr when none) and its view node.
  TMemoryRecordEh* Rec();
  TMemRecViewEh* RecView();
  const TUpdateErrorEh* UpdateError();

  // ---- bookmarks, locating ----------------------------------------------------------------------------
  bool BookmarkValid(const TBookmark& Bookmark) override;
  Integer CompareBookmarks(const TBookmark& Bookmark1, const TBookmark& Bookmark2) override;
  bool BookmarkInVisibleView(const TBookmark& Bookmark) override;
  Integer BookmarkToRecNo(const TBookmark& Bookmark);
  TMemoryRecordEh* BookmarkToRec(const TBookmark& Bookmark) const;
  TBookmark RecToBookmark(TMemoryRecordEh* Rec) const;
  bool GotoRec(TObject* Rec) override;
  Integer FindRec(const String& KeyFields, const Variant& KeyValues, TLocateOptions Options, Integer StartRecIndex,
                  bool TryUseIndex);
  bool Locate(const String& KeyFields, const Variant& KeyValues, TLocateOptions Options) override;
  Variant Lookup(const String& KeyFields, const Variant& KeyValues, const String& ResultFields) override;
  Variant LookupAll(const String& KeyFields, const Variant& KeyValues, const String& ResultFields,
                    TLocateOptions Options);

  // ---- filters ---------------------------------------------------------------------------------------------
  TUpdateStatusSet StatusFilter() const { return FRecordsView->StatusFilter(); }
  void SetStatusFilter(TUpdateStatusSet Value) { FRecordsView->SetStatusFilter(Value); }
  TMemTableFiltersEh* ExtraFilters() const { return FExtraFilters; }
  TMemTableFilterItemEh* AddExtraFilter(const String& Filter, const TFilterRecordEvent& OnFilterRecord) override;
  bool UpdateExtraFilter(TCollectionItem* Item, const String& Filter,
                         const TFilterRecordEvent& OnFilterRecord) override;
  bool DeleteExtraFilter(TCollectionItem* Item) override;

  // ---- order, master/detail, tree --------------------------------------------------------------------------
  const String& SortOrder() const { return FSortOrder; }
  void SetSortOrder(const String& Value);
  void SortByFields(const String& SortByStr);
  void SortWithExternalProc(const TGetOrderVarValueProcEh& OrderValueProc, const TExternalSortDataArrEh& DescDirections);
  virtual Integer CompareRecordsByOrder(TMemoryRecordEh* Rec1, TMemoryRecordEh* Rec2, TMTOrderByList* OrderByList);
  // Parses an order text against the table's fields (raises on a bad text).
  void ParseOrderByStr(const String& OrderByStr, TMTOrderByList* List);
  // The view's order parser and tree-node comparer.
  std::unique_ptr<TObject> ParseViewOrderByStr(const String& OrderByStr);
  Integer CompareTreeNodesByOrder(TBaseTreeNodeEh* Node1, TBaseTreeNodeEh* Node2, TMTOrderByList* OrderByList);
  TDataSource* MasterSource() const { return FMasterDataLink->DataSource(); }
  void SetMasterSource(TDataSource* Value);
  const String& MasterFields() const { return FMasterDataLink->FieldNames(); }
  void SetMasterFields(const String& Value);
  const String& DetailFields() const { return FDetailFields; }
  void SetDetailFields(const String& Value);
  TMasterDetailSideEh MasterDetailSide() const { return FMasterDetailSide; }
  void SetMasterDetailSide(TMasterDetailSideEh Value);
  TMemTableTreeListEh* TreeList() const { return FTreeList; }
  void SetTreeList(TMemTableTreeListEh* Value) { FTreeList->Assign(Value); }
  TMemRecViewEh* TreeNode();
  Integer TreeNodeLevel();
  bool TreeNodeExpanded();
  void SetTreeNodeExpanded(bool Value);
  bool TreeNodeHasChildren();
  bool TreeNodeHasVisibleChildren();
  void SetTreeNodeHasVisibleChildren(bool Value);
  Integer TreeNodeChildCount();
  bool MoveRecord(Integer FromIndex, Integer ToIndex, Integer TreeLevel, bool CheckOnly);
  bool MoveRecords(TBMListEh* BookmarkList, Integer ToRecNo, Integer TreeLevel, bool CheckOnly) override;

  // ---- updates, fetching, driver --------------------------------------------------------------------------
  bool CachedUpdates() const;
  void SetCachedUpdates(bool Value);
  virtual Integer ApplyUpdates(Integer MaxErrors);
  void MergeChangeLog();
  void CancelUpdates();
  void RevertRecord();
  void RefreshRecord();
  TUpdateStatus UpdateStatus() const override;
  bool HasCachedChanges() const;
  Integer FetchRecords(Integer Count) override;
  bool FetchAllOnOpen() const { return FFetchAllOnOpen; }
  void SetFetchAllOnOpen(bool Value) { FFetchAllOnOpen = Value; }
  TDataDriverEh* DataDriver() const { return FDataDriver; }
  void SetDataDriver(TDataDriverEh* Value);
  TCustomMemTableEh* ExternalMemData() const { return FExternalMemData; }
  void SetExternalMemData(TCustomMemTableEh* Value);
  void DriverStructChanged();
  void FetchParams() {}

  // ---- grid interface and instant reading ----------------------------------------------------------------
  Integer GetInstantReadCurRow() override;
  Integer InstantReadCurRow() { return GetInstantReadCurRow(); }
  bool ReservedQuery() override { return false; }
  bool ReadTreeNodeExpanded() override { return TreeNodeExpanded(); }
  bool ReadTreeNodeHasVisibleChildren() override { return TreeNodeHasVisibleChildren(); }
  Integer ReadTreeNodeLevel() override { return TreeNodeLevel(); }
  Integer ReadPriorRowTreeLevel() override;
  Integer ReadNextRowTreeLevel() override;
  TObject* ReadCurrentRec() override { return Rec(); }
  Integer InstantReadIndexOfBookmark(const TBookmark& Bookmark) override;
  Integer InstantReadRowCount() override;
  Integer InstantReadViewRow() override;
  bool LocalFilterCapability() override { return true; }
  bool ViewIsTreeList() override { return FRecordsView->ViewAsTreeList(); }
  bool AncestorHasNextVisibleSibling(Integer Level) override;
  bool AncestorHasPriorVisibleSibling(Integer Level) override;
  Integer SetRowTreeNodeExpanded(Integer RowNum, bool Expanded) override;
  void CreateFieldValueList(const String& FieldName, TInterfacePtr<IMemTableDataFieldValueListEh>& List) override;
  String SingleCharWildcard() override { return QStringLiteral("_"); }
  String MultiCharWildcard() override { return QStringLiteral("%"); }
  void GetAggregatedValuesForRange(const TBookmark& FromBM, const TBookmark& ToBM, const String& FieldName,
                                   TAggrResultArr& ResultArr, TAggrFunctionsEh AggrFuncs) override;
  void MTDisableControls() override { DisableControls(); }
  void MTEnableControls(bool ForceUpdateState) override;
  void InstantReadEnter(Integer RowNum) override;
  void InstantReadEnter(TMemRecViewEh* RecView, Integer RowNum);
  void InstantReadEnter(TMemoryRecordEh* MemRec, Integer RowNum);
  void InstantReadLeave() override;
  bool InstantReadMode() const { return !FInstantBuffers.empty(); }
  void AddEventReceiver(TComponent* Receiver) override;
  void RemoveEventReceiver(TComponent* Receiver) override;
  void AbortFilter() override { FRecordsView->FilterAborted = true; }
  virtual void NotifyEventReceivers(Integer RowNum, TMTViewEventTypeEh Event, Integer OldRowNum);

  // ---- loading, copying ------------------------------------------------------------------------------------
  Integer LoadFromDataSet(TDataSet* Source, Integer RecordCount, TLoadMode Mode, bool UseCachedUpdates);
  Integer LoadFromMemTableEh(TCustomMemTableEh* Source, Integer RecordCount, TLoadMode Mode,
                             TMemTableLoadOptionsEh LoadOptions);
  Integer SaveToDataSet(TDataSet* Dest, Integer RecordCount);
  // The storage with its structure and records, in the storage's own stream format.
  void SaveToFile(const String& FileName, TDfmStreamFormatEh Format = dfmBinaryEh);
  // Replaces the storage by the file's; the table closes for the read and returns to its activity. A damaged file
  // raises and leaves the storage as it was.
  void LoadFromFile(const String& FileName);

  // ---- field values -----------------------------------------------------------------------------------------
  bool GetFieldData(TField* Field, Variant& Value) override;
  void SetFieldData(TField* Field, const Variant& Value) override;
  virtual bool GetFieldValue(TField* Field, Variant& Value);
  virtual String GetFieldDisplayText(TField* Field);
  virtual bool GetFieldDataAsObject(TField* Field, TObject*& Value);
  virtual void SetFieldDataAsObject(TField* Field, TObject* Value);
  void CheckFieldDataVarValue(TField* Field, Variant& VarValue);
  Variant GetAggregateValue(TField* Field) override;
  TStream* CreateBlobStream(TField* Field, TBlobStreamMode Mode) override;
  Variant CalcLookupValue(TField* Field);

  // ---- events -----------------------------------------------------------------------------------------------
  TMemTableChangeFieldValueEventEh OnGetFieldValue, OnSetFieldValue;
  TMTTreeNodeExpandingEventEh OnTreeNodeExpanding;
  TRecordsViewTreeNodeExpandingEventEh OnRecordsViewTreeNodeExpanding;
  TRecordsViewTreeNodeExpandedEventEh OnRecordsViewTreeNodeExpanded;
  TRecordsViewCheckMoveNodeEventEh OnRecordsViewCheckMoveNode;

  void DataEvent(TDataEvent Event, NativeInt Info) override;

 protected:
  // ---- buffers and cursor -------------------------------------------------------------------------------
  TRecBuf AllocRecordBuffer() override;
  void FreeRecordBuffer(TRecBuf& Buffer) override;
  TGetResult GetRecord(TRecBuf Buffer, TGetMode GetMode, bool DoCheck) override;
  Integer GetRecordSize() const override { return FRecBufSize & 0xFFFF; }
  void InitRecord(TRecBuf Buffer) override;
  void InternalInitRecord(TRecBuf Buffer) override;
  void ClearCalcFields(TRecBuf Buffer) override;
  // After a post: the row's node keeps the values of the cached calculated fields that answer True.
  void KeepCachedCalcValues(TMTRecBuf* B, TMemRecViewEh* Node);
  void CalculateFields(TRecBuf Buffer) override;
  TRecBuf GetActiveRecBuf() override;
  void InternalOpen() override;
  void InternalClose() override;
  bool IsCursorOpen() const override { return FActive; }
  void InternalFirst() override;
  void InternalLast() override;
  void InternalInitFieldDefs() override;
  void InternalHandleException() override;
  void InternalAddRecord(TRecBuf Buffer, bool Append) override;
  void InternalDelete() override;
  void InternalPost() override;
  void InternalCancel() override;
  void InternalEdit() override;
  void InternalInsert() override;
  void InternalRefresh() override;
  void InternalGotoBookmark(const TBookmark& Bookmark) override;
  void InternalSetToRecord(TRecBuf Buffer) override;
  void GetBookmarkData(TRecBuf Buffer, TBookmark& Data) override;
  void SetBookmarkData(TRecBuf Buffer, const TBookmark& Data) override;
  TBookmarkFlag GetBookmarkFlag(TRecBuf Buffer) override;
  void SetBookmarkFlag(TRecBuf Buffer, TBookmarkFlag Value) override;
  Integer GetRecordCount() const override;
  Integer GetRecNo() const override;
  bool GetCanModify() const override { return !FReadOnly; }
  void OpenCursor(bool InfoQuery = false) override;
  void CloseCursor() override;
  void CreateFields() override;
  TClass GetFieldClass(TFieldType FieldType) const override;
  TDataSource* GetDataSource() const override { return MasterSource(); }
  void DefChanged(TObject* Sender) override;
  std::unique_ptr<TRecordFilter> CreateFilterExpr(const String& Text, TFilterOptions Options) override;
  void FilterChanged() override;
  void DoOnNewRecord() override;
  // The own storage is a child in the form stream: with structure and records without a driver, with its
  // structure only for a driver and mtoPersistentStructEh, else not at all. Reading fills the existing one.
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  void ReadState(TReader* Reader) override;
  // Applies a tree-view activation kept while loading.
  void Loaded() override;
  void DoAfterPost() override;
  void DoAfterDelete() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  // ---- own virtual operations --------------------------------------------------------------------------------
  virtual bool GetCurrentRecBuf(TMTRecBuf*& Buffer, bool IgnoreInstantRead = false);
  virtual Integer InternalApplyUpdates(TMemTableDataEh* AMemTableData, Integer MaxErrors);
  virtual TMemTableDataEh* CreateMemTableData();
  // A descendant's constructor puts its own storage in place: the base constructor cannot reach the
  // descendant's factory.
  void ReplaceMemTableData();
  virtual void CreateIndexesFromDefs();
  virtual void CopyRecBufToRec(TMTRecBuf* Buffer, TMemoryRecordEh* Rec);
  virtual void InternalSortByFields(TMTOrderByList* OrderByList);
  virtual void RefreshView();
  virtual void ApplySortOrderToView();

  TMTRecBuf* RecBuf(TRecBuf Buffer) const;
  // A view-updating bracket: Resync asked for inside it runs once when the outermost one closes.
  void BeginRecordsViewUpdate() { ++FRecordsViewUpdating; }
  void EndRecordsViewUpdate(bool Notify);
  void FillBufferFromRow(TMTRecBuf* B, Integer Row, TMemoryRecordEh* R, TMemRecViewEh* Node);
  Integer FetchRoutine(Integer Count);

 private:
  friend class TMemTableTreeListEh;
  friend class TMemTableFilterItemEh;
  friend class TMemTableFiltersEh;
  friend class TMTOrderByList;
  friend class TDataDriverEh;
  friend class TMemTableDataFieldValueListEh;
  // Record filter of the view.
  bool RecordFilter(TMemoryRecordEh* Rec);
  const TDataSetExprParserEh* TextTermsFilter() const;
  bool FiltersNothing() const;
  bool IsDataField(TField* F) const { return F && F->FieldKind() == fkData && F->FieldNo() > 0; }
  void RebuildCalcFieldIndexes();
  void RecomputeDetailMode(bool FromSetter);
  void MasterChanged(TObject* Sender);
  void ViewDataEvent(TMemoryRecordEh* MemRec, Integer Index, TRecordsListNotification Action);
  void ViewRecordMoved(TMemoryRecordEh* Item, Integer OldIndex, Integer NewIndex);
  void FlushPendingChanges(bool CancelOnError);
  void FilterSettingsChanged();
  void ExtraFiltersChanged();
  void ApplyDataDriverToView();
  Variant MasterKeyValues() const;
  Variant SortValuesOf(TMemoryRecordEh* Rec, TMTOrderByList* List);
  bool RefreshBookmarkHints(TBookmarkDataEh& D) const;
  TBookmarkDataEh ReadBookmark(const TBookmark& B) const;
  void WriteBookmark(TBookmark& B, const TBookmarkDataEh& D) const;
  Integer ShiftedRow(Integer Row) const;
  void CalcRecordForStorage(TMemoryRecordEh* Rec, TVariantArrayEh& Values);
  bool DefaultFieldsPersistentEmpty() const;

  std::vector<std::unique_ptr<TMTRecBuf>> FRecordCache;
  std::vector<TComponent*> FEventReceivers;
  TMemTableDataEh* FInternMemTableData = nullptr;
  TRecordsViewEh* FRecordsView = nullptr;
  TMasterDataLinkEh* FMasterDataLink = nullptr;
  TParams* FParams = nullptr;
  std::unique_ptr<TDataSetExprParserEh> FFilterExpr;
  TMemTableTreeListEh* FTreeList = nullptr;
  std::vector<TMemoryRecordEh*> FDetailRecList;
  std::vector<TRecBuf> FInstantBuffers;
  TSortedVarlistEh FMasterValList;
  TMemTableFiltersEh* FExtraFilters = nullptr;
  bool FInLoaded = false;  // while Loaded runs
  // Hidden window that receives the postponed activation of a table loaded in the designer (made on first use).
  HWND FActivationWnd = nullptr;
  void PostponeActivation();
  void ActivationWndProc(TMessage& Message);
  bool FBuildKeysOnParse = false;  // while the view takes a new order: collation keys for the list it parses
  // Collation keys of the text items while a whole view or storage is sorted (nullptr otherwise).
  struct TSortKeysEh;
  std::shared_ptr<TSortKeysEh> FSortKeys;
  void BuildSortKeys(TMTOrderByList* List);
  // The keys of the list's items for the records at the storage positions Rows (nullptr when the list
  // compares other than by stored values).
  std::shared_ptr<TSortKeysEh> MakeSortKeys(TMTOrderByList* List, const std::vector<Integer>& Rows);
  // The view's rows put in the list's order by keys, as CompareRecordsByOrder orders them; false when
  // they cannot be.
  bool SortViewRows(std::vector<Integer>& Positions, TMTOrderByList* List);

  Integer FRecordPos = -1;
  Integer FInstantReadCurRowNum = -1;
  Integer FRecBufSize = 0;
  bool FActive = false;
  Integer FAutoInc = 1;
  std::vector<Integer> FCalcFieldIndexes;
  TMTRecBuf* FCalcBuffer = nullptr;
  bool FReadOnly = false;
  Integer FRecordsViewUpdating = 0;
  bool FRecordsViewUpdated = false;
  TMemTableOptionsEh FOptions;
  String FAutoIncrementFieldName;
  bool FStoreDefs = false;

  TDataDriverEh* FDataDriver = nullptr;
  TDataSet* FDataSetReader = nullptr;
  bool FFetchAllOnOpen = false;
  TCustomMemTableEh* FExternalMemData = nullptr;

  String FDetailFields;
  bool FDetailMode = false;
  TMasterDetailSideEh FMasterDetailSide = mdsOnSelfEh;
  Variant FMasterValues;
  bool FDetailRecListActive = false;
  String FSortOrder;
  TGetOrderVarValueProcEh FGetOrderVarValueProc;
  std::vector<Variant> FSortingValues;

  bool FStateInsert = false;
  Integer FStateInsertRowNum = -1;
  Integer FInactiveEventCount = 0;
  Integer FInactiveEventRowNum = -1;
  TMTViewEventTypeEh FInactiveEvent = mtViewDataChangedEh;
  Integer FInactiveEventOldRowNum = -1;
  TDataSetState FLastState = dsInactive;
  bool FDestroying = false;
  // A failed flush of pending changes, raised once the post or delete itself has completed.
  std::exception_ptr FPendingFlushError;
  void RaisePendingFlushError();
};

// A storage structure from field definitions or from a data set's data fields.
void BuildStructFromFieldDefs(TMTDataStructEh* Struct, TFieldDefs* Defs);
void BuildStructFromFields(TMTDataStructEh* Struct, TFields* Fields);

// The table with its properties published.
class TMemTableEh : public TCustomMemTableEh {
  DECLARE_CLASS(TMemTableEh, TCustomMemTableEh)
  PUBLISHED_ACCESS(TMemTableEh);

 public:
  explicit TMemTableEh(TComponent* AOwner) : TCustomMemTableEh(AOwner) {}
};

// Reads the stored values of data fields straight from the records of a memory table's view rows, in view order,
// instead of moving the cursor to each row. Open tells whether the data set allows it: an open memory table at
// rest (not being edited, not read for painting, no data driver; no field value handler unless the caller wants
// the stored values whatever a handler gives: Stored) whose fields given are its stored data fields (nil ones
// are allowed and read Null). A value comes as the field's Value gives it, or nil where its stored form is one
// the field would convert: then the caller reads that row through the cursor.
class TStoredFieldReaderEh {
 public:
  bool Open(TDataSet* DataSet, const std::vector<TField*>& Fields, bool Stored = false);
  Integer RowCount() const;
  const TRecValuesEh& Row(Integer ViewRow) const;
  // Take(ViewRow, Row) for every row of the view in order: the view is walked in runs of rows, and the stored
  // values of the rows a little ahead are on their way to the cache while a row is taken.
  template <class TTake>
  void ForEachRow(TTake&& Take) const {
    constexpr Integer Run = 64, Ahead = 8;
    const TRecValuesEh* Rows[Run];
    const Integer Count = RowCount();
    for (Integer From = 0; From < Count; From += Run) {
      const Integer N = std::min(Run, Count - From);
      RowsOf(From, N, Rows);
      for (Integer I = 0; I < N; ++I) {
        if (I + Ahead < N) __builtin_prefetch(Rows[I + Ahead]->Address());
        Take(From + I, *Rows[I]);
      }
    }
  }
  // The field's place in the stored record (-1 for a nil field).
  Integer Position(size_t Field) const { return FFields[Field].Pos; }
  // The field's value in Row, where it lies in the record or, for a value kept in its slot, made into Scratch
  // (Null for a nil field, a Null or an Empty one); nullptr where the field would convert the stored value.
  // Scratch is the caller's, one per field, and never holds anything but what this puts there.
  const Variant* Value(const TRecValuesEh& Row, size_t Field, Variant& Scratch) const {
    const TFieldRead& F = FFields[Field];
    if (F.Pos < 0 || size_t(F.Pos) >= Row.size()) return &NullValue();
    const size_t P = size_t(F.Pos);
    const TVarType T = Row.TypeAt(P);
    if (T == varNull || T == varEmpty) return &NullValue();
    if (T != F.Type) return nullptr;
    if (const Variant* Held = Row.HeldAt(P))
      // A length is kept only for a text field, whose stored type is then a text's.
      return F.MaxLength > 0 && Held->RawString().size() > F.MaxLength ? nullptr : Held;
    // Scratch holds only values made so.
    Row.PutSlotValue(P, Scratch);
    return &Scratch;
  }

 private:
  static const Variant& NullValue();
  // The stored records of view rows From .. From + Count - 1 into Rows.
  void RowsOf(Integer From, Integer Count, const TRecValuesEh** Rows) const;
  struct TFieldRead {
    Integer Pos = -1;
    // The one stored type the field reads unchanged; a text longer than MaxLength (when above 0) reads cut.
    TVarType Type = varEmpty;
    qsizetype MaxLength = 0;
  };
  TCustomMemTableEh* FTable = nullptr;
  std::vector<TFieldRead> FFields;
};

// Object reference field: the value is an object, read and written through the table.
class TRefObjectField : public TField {
  DECLARE_CLASS(TRefObjectField, TField)
 public:
  explicit TRefObjectField(TComponent* AOwner);
  TObject* Value() const;
  void SetValue(TObject* AValue);
};

// Distinct values of one storage field for the filter drop-downs; obsolete after any storage change.
class TMemTableDataFieldValueListEh : public TInterfacedObject, public IMemTableDataFieldValueListEh {
  DECLARE_CLASS(TMemTableDataFieldValueListEh, TInterfacedObject)
 public:
  TMemTableDataFieldValueListEh(TCustomMemTableEh* ADataSet, const String& AFieldName, TMemTableDataEh* ADataObject);
  ~TMemTableDataFieldValueListEh() override;
  HResult QueryInterface(const TGUID& IID, void** Obj) override;
  Integer _AddRef() override { return TInterfacedObject::_AddRef(); }
  Integer _Release() override { return TInterfacedObject::_Release(); }
  TStrings* GetValues() override;
  void SetFilter(const String& Filter) override;
  const String& FieldName() const { return FFieldName; }
  void SetFieldName(const String& Value);
  virtual void SetDataObsoleted() { FDataObsoleted = true; }

 private:
  void RefreshValues();
  bool FDataObsoleted = true;
  TCustomMemTableEh* FDataSet;
  String FFieldName;
  String FFilter;
  std::unique_ptr<TDataSetExprParserEh> FFilterExpr;
  std::unique_ptr<TRecordsListNotificatorEh> FNotificator;
  std::unique_ptr<TStringList> FValues;
};
