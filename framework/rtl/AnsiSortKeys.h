// Collation keys of many texts under the pinned Russian collation, made once each for a sort, so that a
// sort compares keys rather than running the collator on every comparison.
#pragma once

#include <memory>

#include "framework/rtl/System.h"

class TAnsiSortKeys {
 public:
  explicit TAnsiSortKeys(bool CaseSensitive);
  ~TAnsiSortKeys();
  void Resize(Integer Count);
  void Set(Integer Index, const String& Text);
  bool Has(Integer Index) const;
  // Orders the texts at I and J as AnsiCompareText (AnsiCompareStr when CaseSensitive) does before its
  // tie-break, where it answers 0.
  Integer Compare(Integer I, Integer J) const;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};
