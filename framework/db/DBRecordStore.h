// TCustomClientDataSetStore: a data set over rows of Variants held in memory: the static client cursor that
// data sets over a fully fetched result (the ADO queries) and in-memory test data sets build on.
//
// A descendant describes its columns in InternalInitFieldDefs (FieldDefs) and hands over its rows in
// InternalLoadRecords (StoreAppendRow, values by definition position). Everything else (navigation,
// bookmarks, editing in memory, calculated and lookup fields, Filter/OnFilterRecord, sorting, master/detail,
// Locate/Lookup) is here. Bookmarks are 8-byte row identities that stay valid while the row exists.
//
// Editing changes the rows in memory; a descendant that has to refuse or carry changes elsewhere overrides
// ApplyRowUpdate (raise to refuse) or answers false from GetCanModify (ReadOnly).
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "framework/db/DB.h"

// One stored row: its values by field-definition position (FieldNo - 1).
struct TStoreRow {
  Int64 Id = 0;
  Integer StoreIndex = -1;  // position in the stored order
  Integer ViewIndex = -1;   // position among the visible rows, -1 when filtered out
  std::vector<Variant> Values;
};
using TStoreRowPtr = std::shared_ptr<TStoreRow>;

class TCustomClientDataSetStore : public TDataSet {
  DECLARE_CLASS(TCustomClientDataSetStore, TDataSet)
  PUBLISHED_ACCESS(TCustomClientDataSetStore);

 public:
  explicit TCustomClientDataSetStore(TComponent* AOwner);
  ~TCustomClientDataSetStore() override;

  using TDataSet::GetFieldData;
  using TDataSet::SetFieldData;

  // Opens an empty data set from FieldDefs (or from the persistent fields when there are no definitions).
  void CreateDataSet();
  // Removes every row (open data sets only).
  void EmptyDataSet();

  // Sort order: "a;b" or "a ASC, b DESC"; a name may be followed by ASC, DESC and NOCASE/CASE (texts compare
  // through the locale, without case by default). Empty restores the stored order. The current record stays
  // current. "Invalid sort order '%s'" for a malformed text; only data fields sort.
  const String& SortOrder() const { return FSortOrder; }
  void SetSortOrder(const String& Value);
  String IndexFieldNames() const { return FSortOrder; }
  void SetIndexFieldNames(const String& Value) { SetSortOrder(Value); }

  // Detail rows of the master source's current record: DetailFields (default: MasterFields) equal to the
  // master's MasterFields. An inactive master shows every row; an empty master shows none.
  TDataSource* MasterSource() const;
  void SetMasterSource(TDataSource* Value);
  const String& MasterFields() const;
  void SetMasterFields(const String& Value);
  const String& DetailFields() const { return FDetailFields; }
  void SetDetailFields(const String& Value);

  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);

  // Every stored row, filtered out ones included.
  Integer StoreRowCount() const { return Integer(FRows.size()); }
  // Re-evaluates filter, detail restriction and sort order over the stored rows and re-reads the window.
  void RefreshView();

  bool IsSequenced() const override { return true; }
  void SetRecNo(Integer Value) override;
  bool BookmarkValid(const TBookmark& Bookmark) override;
  Integer CompareBookmarks(const TBookmark& Bookmark1, const TBookmark& Bookmark2) override;
  bool FindRecord(bool Restart, bool GoForward) override;
  bool GetFieldData(TField* Field, Variant& Value) override;
  void SetFieldData(TField* Field, const Variant& Value) override;
  bool GetCurrentRecord(TRecBuf Buffer) override;

 protected:
  // ---- for descendants -------------------------------------------------------------------------------------
  // Fills the rows while the data set opens (fields are bound; StoreAppendRow takes them).
  virtual void InternalLoadRecords() {}
  // Adds a row in the stored order (no events; RefreshView shows rows added while open).
  void StoreAppendRow(std::vector<Variant> Values);
  void StoreClear();
  // Called before a change reaches the rows: Row is the old row (nullptr when inserting), NewValues the new
  // values (nullptr when deleting). Raise to refuse.
  virtual void ApplyRowUpdate(TUpdateKind Kind, const TStoreRow* Row, const std::vector<Variant>* NewValues);
  // The row the current record shows (nullptr on a new record or an empty set).
  const TStoreRow* CurrentStoreRow();
  const std::vector<TStoreRowPtr>& StoreRows() const { return FRows; }
  const std::vector<TStoreRowPtr>& ViewRows() const { return FView; }
  Integer DataValueCount() const { return FDataCount; }

  // ---- TDataSet hooks ----------------------------------------------------------------------------------------
  TRecBuf AllocRecordBuffer() override;
  void FreeRecordBuffer(TRecBuf& Buffer) override;
  TGetResult GetRecord(TRecBuf Buffer, TGetMode GetMode, bool DoCheck) override;
  void InternalInitRecord(TRecBuf Buffer) override;
  void ClearCalcFields(TRecBuf Buffer) override;
  void InternalOpen() override;
  void InternalClose() override;
  bool IsCursorOpen() const override { return FCursorOpen; }
  void InternalFirst() override { FCursor = -1; }
  void InternalLast() override { FCursor = Integer(FView.size()); }
  void InternalInitFieldDefs() override;
  void InternalAddRecord(TRecBuf Buffer, bool Append) override;
  void InternalDelete() override;
  void InternalPost() override;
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
  TDataSource* GetDataSource() const override { return MasterSource(); }
  void FilterChanged() override;
  void DoOnNewRecord() override;

 private:
  struct TRecBufData;
  struct TSortKey {
    TField* Field;
    bool Descending;
    bool CaseInsensitive;
  };
  TRecBufData* Buf(TRecBuf Buffer) const { return reinterpret_cast<TRecBufData*>(Buffer); }
  void FillBuffer(TRecBuf Buffer, const TStoreRowPtr& Row);
  TStoreRowPtr RowById(Int64 Id) const;
  Integer ViewIndexOf(const TStoreRow* Row) const;
  void BuildView();
  void RenumberView(Integer From = 0);
  void RenumberStore(Integer From = 0);
  bool RowVisible(const TStoreRowPtr& Row);
  bool RowMatchesMaster(const TStoreRow* Row);
  std::vector<TSortKey> ParseSortOrder(const String& Order) const;
  Integer CompareRows(const TStoreRow* A, const TStoreRow* B) const;
  Integer SortedPosition(const TStoreRowPtr& Row) const;
  void PlaceInView(const TStoreRowPtr& Row, Integer Preferred);
  void MasterChanged(TObject* Sender);
  void MasterDisabled(TObject* Sender);
  void InsertRow(TRecBuf Buffer, bool Append);

  std::vector<TStoreRowPtr> FRows;
  std::vector<TStoreRowPtr> FView;
  std::unordered_map<Int64, TStoreRowPtr> FRowById;
  Int64 FNextRowId = 1;
  Integer FCursor = -1;
  Integer FDataCount = 0;
  bool FCursorOpen = false;
  bool FReadOnly = false;
  TRecBuf FScratch = 0;
  String FSortOrder;
  std::vector<TSortKey> FSortKeys;
  std::unique_ptr<TMasterDataLink> FMasterLink;
  String FDetailFields;
  std::vector<Variant> FMasterValues;
  std::vector<Integer> FDetailNos;  // field numbers of the detail fields while restricted
  bool FMasterRestrict = false;
};
