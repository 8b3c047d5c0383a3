// TCustomClientDataSetStore: a data set over rows held in memory: the static client cursor that data sets
// over a fully fetched result (the ADO queries) and in-memory test data sets build on.
//
// A descendant describes its columns in InternalInitFieldDefs (FieldDefs) and hands over its rows in
// InternalLoadRecords (StoreAppendRow with values by definition position, or StoreNewRow and the typed
// StoreSet* calls, which a fetch uses to write straight into the columns). Everything else (navigation,
// bookmarks, editing in memory, calculated and lookup fields, Filter/OnFilterRecord, sorting, master/detail,
// Locate/Lookup) is here. Bookmarks are 8-byte row identities that stay valid while the row exists.
//
// Rows live in typed columns (one contiguous array per column, texts in a shared character arena), found by
// their slot number: a row costs about its data's size, and filters and sorts read the columns directly.
// A column keeps its typed form as long as every value stored in it has the type the field reads back;
// the first value of another type turns that column into a column of Variants, so every value reads back
// exactly as it was stored.
//
// Editing changes the rows in memory; a descendant that has to refuse or carry changes elsewhere overrides
// ApplyRowUpdate (raise to refuse) or answers false from GetCanModify (ReadOnly).
#pragma once

#include <bit>
#include <cstdlib>
#include <type_traits>
#include <memory>
#include <vector>

#include "framework/db/DB.h"

// A stored row as ApplyRowUpdate sees it: its identity and its values by field-definition position.
struct TStoreRow {
  Int64 Id = 0;
  std::vector<Variant> Values;
};

// Memory for the store's big arrays, in the system's small pages: asked for huge pages, a large result's fill
// spent more in the system's clearing of whole 2 MB pages than the small pages' faults cost (a million rows:
// 0.1 s of system time more, measured in the same rounds).
void* StoreAllocate(size_t Bytes);
struct TStoreFree {
  void operator()(void* P) const noexcept { std::free(P); }
};

// An array indexed by slot that grows in segments of doubling size (64, 64, 128, 256, ...): appending never
// moves what is stored, so a big result costs no copies on growth and no transient second array, and a small
// one takes little room.
template <class T>
class TStoreArray {
 public:
  TStoreArray() = default;
  TStoreArray(TStoreArray&&) noexcept = default;
  TStoreArray& operator=(TStoreArray&&) noexcept = default;

  size_t size() const { return FSize; }
  T& operator[](size_t I) { return At(I); }
  const T& operator[](size_t I) const { return const_cast<TStoreArray*>(this)->At(I); }
  void push_back(T V) {
    const size_t Seg = SegmentOf(FSize);
    if (Seg == FCount) {
      if constexpr (Plain)
        FSegments[Seg].reset(static_cast<T*>(StoreAllocate(sizeof(T) * (BaseSize << Seg))));
      else
        FSegments[Seg].reset(new T[BaseSize << Seg]);
      ++FCount;
    }
    At(FSize) = std::move(V);
    ++FSize;
  }
  void clear() {
    for (size_t S = 0; S < FCount; ++S) FSegments[S].reset();
    FCount = FSize = 0;
  }

 private:
  static constexpr unsigned BaseBits = 6;
  static constexpr size_t BaseSize = size_t(1) << BaseBits;
  // Segment S holds the slots from BaseSize * (2^S - 1) on.
  static size_t SegmentOf(size_t I) { return size_t(std::bit_width((I + BaseSize) >> BaseBits)) - 1; }
  T& At(size_t I) {
    const size_t J = I + BaseSize;
    const size_t Seg = size_t(std::bit_width(J >> BaseBits)) - 1;
    return FSegments[Seg][J - (BaseSize << Seg)];
  }

  // Plain values live in StoreAllocate's memory, uninitialised until written.
  static constexpr bool Plain = std::is_trivially_copyable_v<T> && std::is_trivially_default_constructible_v<T>;
  std::conditional_t<Plain, std::unique_ptr<T[], TStoreFree>, std::unique_ptr<T[]>> FSegments[40];
  size_t FCount = 0, FSize = 0;
};

// One column of the store. Slots are row numbers in the order rows were stored; deleted rows keep their slot.
class TStoreColumn {
 public:
  // ckDecimal: FMTBcd values, each a scaled integer (ScaledDecimalToBcd) when it is exactly one, else kept whole.
  enum TKind : Byte { ckVariant, ckInt32, ckInt64, ckDouble, ckCurrency, ckDate, ckBool, ckText, ckDecimal };
  // The typed form a field type starts with.
  static TKind KindOf(TFieldType Type);
  explicit TStoreColumn(TKind Kind = ckVariant) : FKind(Kind) {}

  TKind Kind() const { return FKind; }
  Integer Count() const { return Integer(FKind == ckVariant ? FVars.size() : FNull.size()); }
  bool IsNull(Integer Slot) const { return FKind == ckVariant ? VarNull(FVars[size_t(Slot)]) : FNull[size_t(Slot)]; }
  // Typed reads (no check of the kind): integers, booleans and Currency's raw value; doubles and dates; texts.
  Int64 IntAt(Integer Slot) const { return FFixed[size_t(Slot)]; }
  double DoubleAt(Integer Slot) const;
  QStringView TextAt(Integer Slot) const;
  const Variant& VariantAt(Integer Slot) const { return FVars[size_t(Slot)]; }
  // The value as stored (Null for a null).
  Variant Value(Integer Slot) const;
  // The value without a Variant (TDataSet::GetFieldCell); false for a column of Variants and a decimal kept whole.
  bool Cell(Integer Slot, TFieldCell& Cell) const;
  // Decimals (ckDecimal, not null): the value as a TBcd; the order of two values (-1, 0, 1).
  TBcd BcdAt(Integer Slot) const;
  Integer CompareDecimals(Integer A, Integer B) const;

  // Adds a null slot.
  void AppendNull();
  // Add a slot with this value (for a row being filled column by column, see StoreCommitRow): integers,
  // booleans and Currency's raw value; doubles and dates; texts; any value (a column of another typed form
  // turns into Variants, as with Set).
  void AppendInt(Int64 V) {
    FNull.push_back(0);
    FFixed.push_back(V);
  }
  void AppendDouble(double V) { AppendInt(std::bit_cast<Int64>(V)); }
  void AppendText(QStringView V);
  void AppendDecimal(Int64 Unscaled, Byte Scale) {  // ckDecimal
    FNull.push_back(0);
    FFixed.push_back(Unscaled);
    FScale.push_back(Scale);
  }
  void AppendValue(const Variant& V);
  void Set(Integer Slot, const Variant& V);
  void SetInt(Integer Slot, Int64 V);  // ckInt32, ckInt64, ckBool, ckCurrency (raw)
  void SetDouble(Integer Slot, double V);
  void SetText(Integer Slot, QStringView V);
  void SetBcd(Integer Slot, const TBcd& V);  // ckDecimal
  void Clear();

 private:
  static bool VarNull(const Variant& V) { return V.IsNull() || V.IsEmpty(); }
  bool Fits(const Variant& V) const;
  void ToVariants();

  TKind FKind;
  TStoreArray<Byte> FNull;     // typed kinds
  TStoreArray<Int64> FFixed;   // typed kinds: value bits; texts: arena position
  TStoreArray<Integer> FLen;   // texts: UTF-16 units
  TStoreArray<Byte> FScale;    // decimals: the places, or WholeBcd when FFixed indexes FWhole
  static constexpr Byte WholeBcd = 0xFF;
  std::vector<TBcd> FWhole;    // decimals that are no scaled integer
  TStoreArray<Variant> FVars;  // ckVariant
  // Texts: chunks that never move once written (edits append; the old text stays until the store clears).
  std::vector<std::unique_ptr<char16_t[], TStoreFree>> FChunks;
  size_t FUsed = 0, FCapacity = 0;
};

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
  // current. "Invalid sort order '%s'" for a malformed text; only data fields sort. Rows that compare equal
  // keep their stored order.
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
  bool GetFieldCell(TField* Field, TFieldCell& Cell) override;
  void SetFieldData(TField* Field, const Variant& Value) override;
  bool GetCurrentRecord(TRecBuf Buffer) override;

 protected:
  // ---- for descendants -------------------------------------------------------------------------------------
  // Fills the rows while the data set opens (fields are bound; StoreAppendRow takes them).
  virtual void InternalLoadRecords() {}
  // Adds a row in the stored order (no events; RefreshView shows rows added while open).
  void StoreAppendRow(const std::vector<Variant>& Values);
  // Adds a row of nulls in the stored order and returns its slot, for the StoreSet* calls.
  Integer StoreNewRow();
  // A fetch's way: the values of a new row are appended to the columns (TStoreColumn::Append*), left to
  // right, columns without a value left out; StoreCommitRow then adds the row in the stored order with nulls
  // in the columns left out, and returns its slot.
  Integer StoreCommitRow();
  void StoreReserve(Integer Rows);
  // Values of a new row by field-definition position (Col from 0); a value of another type than the column's
  // typed form goes through StoreSetValue.
  void StoreSetValue(Integer Slot, Integer Col, const Variant& Value) { FColumns[size_t(Col)].Set(Slot, Value); }
  TStoreColumn& StoreColumn(Integer Col) { return FColumns[size_t(Col)]; }
  void StoreClear();
  // Called before a change reaches the rows: Row is the old row (nullptr when inserting), NewValues the new
  // values (nullptr when deleting). Raise to refuse.
  virtual void ApplyRowUpdate(TUpdateKind Kind, const TStoreRow* Row, const std::vector<Variant>* NewValues);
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
  void FillBuffer(TRecBuf Buffer, Integer Slot);
  // The slot of a bookmark's row identity, -1 when that row is gone.
  Integer SlotOfId(Int64 Id) const;
  bool SlotLive(Integer Slot) const {
    return Slot >= 0 && Slot < Integer(FStorePos.size()) && FStorePos[size_t(Slot)] >= 0;
  }
  Integer ViewIndexOf(Integer Slot) const;
  TStoreRow RowOf(Integer Slot) const;
  std::vector<Variant> ValuesOf(Integer Slot) const;
  void WriteValues(Integer Slot, const std::vector<Variant>& Values);
  void BuildView();
  void RenumberView(Integer From = 0);
  void RenumberStore(Integer From = 0);
  bool SlotVisible(Integer Slot);
  bool SlotMatchesMaster(Integer Slot) const;
  std::vector<TSortKey> ParseSortOrder(const String& Order) const;
  Integer CompareSlots(Integer A, Integer B) const;
  Integer CompareOneKey(const TSortKey& Key, Integer A, Integer B) const;
  void SortView();
  Integer SortedPosition(Integer Slot) const;
  void PlaceInView(Integer Slot, Integer Preferred);
  void MasterChanged(TObject* Sender);
  void MasterDisabled(TObject* Sender);
  void InsertRow(TRecBuf Buffer, bool Append);
  Integer AddSlot();

  std::vector<TStoreColumn> FColumns;
  TStoreArray<Integer> FStorePos;  // by slot: position in FRows, -1 once deleted
  TStoreArray<Integer> FViewPos;   // by slot: position in FView, -1 when not shown
  std::vector<Integer> FRows;      // slots in the stored order
  std::vector<Integer> FView;      // slots shown, in the view's order
  Int64 FIdBase = 0;               // row identities of earlier fillings end here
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
