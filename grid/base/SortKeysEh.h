// Sort keys of many rows read once per sort column into contiguous arrays: 64-bit integers, doubles or
// the ranks of texts by their collation keys, each with a Null flag. A sort then compares the arrays directly instead of
// looking the values up and comparing Variants on every comparison; the order comes out exactly as the
// column's own comparison of values gives it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <vector>

#include "framework/rtl/AnsiSortKeys.h"
#include "framework/rtl/Variants.h"

// Blocks for the working arrays of sorts, kept on the thread for its next sort: a sort of many rows then
// neither asks the system for fresh pages (each a fault, filled with zeros) nor fills them itself.
void* TakeSortBlockEh(size_t Bytes);
void GiveSortBlockEh(void* Block);

// An allocator of such blocks whose vectors leave new elements uninitialised (resize writes nothing).
template <class T>
struct TSortBlockAllocEh {
  using value_type = T;
  TSortBlockAllocEh() = default;
  template <class U>
  TSortBlockAllocEh(const TSortBlockAllocEh<U>&) {}
  T* allocate(size_t N) { return static_cast<T*>(TakeSortBlockEh(N * sizeof(T))); }
  void deallocate(T* P, size_t) { GiveSortBlockEh(P); }
  template <class U, class... A>
  void construct(U* P, A&&... Args) {
    if constexpr (sizeof...(A) == 0)
      ::new (static_cast<void*>(P)) U;
    else
      ::new (static_cast<void*>(P)) U(std::forward<A>(Args)...);
  }
  template <class U>
  bool operator==(const TSortBlockAllocEh<U>&) const {
    return true;
  }
  template <class U>
  bool operator!=(const TSortBlockAllocEh<U>&) const {
    return false;
  }
};
template <class T>
using TSortVectorEh = std::vector<T, TSortBlockAllocEh<T>>;

class TSortKeysEh {
 public:
  // How a column's texts are ordered when all its values are texts: not by keys (its comparison of
  // values decides), or as AnsiCompareStr / AnsiCompareText do.
  enum TTextKeys { tkNone, tkCaseSensitive, tkCaseInsensitive };
  // The column's own comparison of two values that are neither Null nor Empty: -1, 0 or 1.
  using TExactCompare = std::function<Integer(const Variant&, const Variant&)>;

  struct TColumnRules {
    bool Desc = false;
    TTextKeys Text = tkNone;
    // Two numbers of one type compare by value (as Variants do): integer and double keys may stand in.
    bool NumberKeys = true;
    TExactCompare Exact;
  };

  // Keys for rows 0..RowCount-1; a row whose values are not given takes no part in a sort.
  explicit TSortKeysEh(Integer RowCount);
  ~TSortKeysEh();

  // Adds the next sort column: Value(Row) for each of Rows. Null and Empty come first (last when Desc).
  // The kind of the keys is chosen from the values: integers of one type, doubles (no NaN), texts; any
  // other mix keeps the values and compares them through Rules.Exact.
  void AddColumn(const std::vector<Integer>& Rows, const std::function<const Variant&(Integer)>& Value,
                 TColumnRules Rules);
  // The same with the values already looked up: ValueOfRow[Row] for each of Rows (the others are not read).
  // The values must outlive the keys.
  void AddColumn(const std::vector<Integer>& Rows, TSortVectorEh<const Variant*> ValueOfRow, TColumnRules Rules);
  // The same for values that lie apart (in records): Value(Context, Row) is the row's value, Where(Context, Row)
  // the memory that leads to it, both asked for a few rows ahead of their reading. The values must outlive
  // the keys.
  struct TValueSource {
    const void* Context;
    const Variant* (*Value)(const void* Context, Integer Row);
    const void* (*Where)(const void* Context, Integer Row);
  };
  void AddColumn(const std::vector<Integer>& Rows, const TValueSource& Source, TColumnRules Rules);
  // The same for whole numbers kept side by side elsewhere, read where they lie: Kind[Row] is NullKind for a Null
  // and NumberKind for the number Values[Row]. False, with nothing added, when a row of Rows has another kind
  // or a number that is not whole (or beyond 2^53). The arrays must outlive the keys. Under the verification
  // switch Source gives the values themselves, and each number is checked against its value.
  bool AddWholeNumberColumn(const std::vector<Integer>& Rows, const double* Values, const std::uint8_t* Kind,
                            std::uint8_t NumberKind, std::uint8_t NullKind, const TValueSource& Source,
                            TColumnRules Rules);

  // Rows I and J by the columns in turn; rows equal in all of them by their number (I - J).
  Integer Compare(Integer I, Integer J) const;
  // Puts Rows into the order Compare gives.
  void Sort(std::vector<Integer>& Rows) const;
  // Under the verification switch, Compare and Sort check their results against the columns' own
  // comparison of the values (Null first, then Rules.Exact).

 private:
  struct TColumn;
  Integer KeyCompare(Integer I, Integer J) const;
  Integer PlainCompare(Integer I, Integer J) const;
  void SortByKeys(std::vector<Integer>& Rows) const;
  bool CanVerify() const;
  bool HasValues(Integer Row) const;
  String RowText(Integer Row) const;
  template <class TValueAt, class TAsk>
  void AddColumnBy(const std::vector<Integer>& Rows, TValueAt&& ValueAt, TAsk&& Ask,
                   TSortVectorEh<const Variant*>* ValueOfRow, TColumnRules Rules);
  void RankTexts(TColumn& C, const std::vector<Integer>& Rows, const TSortVectorEh<const Variant*>& ValueOfRow);
  std::vector<std::unique_ptr<TColumn>> FColumns;
  Integer FRowCount;
};
