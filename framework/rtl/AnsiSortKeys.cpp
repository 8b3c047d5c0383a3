/*
 * Keeps one slot per text: Resize makes the slots, Set fills them with collation keys, and Compare
 * orders two filled slots by index.
 */
#include "framework/rtl/AnsiSortKeys.h"

#include <QCollator>
#include <optional>
#include <vector>

#include "framework/rtl/SysUtils.h"

struct TAnsiSortKeys::TImpl {
  bool CaseSensitive;
  // Optional because QCollatorSortKey has no default constructor, which resize would need.
  std::vector<std::optional<QCollatorSortKey>> Keys;
};

TAnsiSortKeys::TAnsiSortKeys(bool CaseSensitive) : FImpl(new TImpl{CaseSensitive, {}}) {}
// Defined here because unique_ptr needs the complete TImpl to delete it.
TAnsiSortKeys::~TAnsiSortKeys() = default;

void TAnsiSortKeys::Resize(Integer Count) { FImpl->Keys.resize(size_t(Count)); }

void TAnsiSortKeys::Set(Integer Index, const String& Text) {
  FImpl->Keys[size_t(Index)] = RuCollator(FImpl->CaseSensitive).sortKey(Text);
}

bool TAnsiSortKeys::Has(Integer Index) const { return FImpl->Keys[size_t(Index)].has_value(); }

// Both slots must already be Set; a key result of -5 becomes -1.
Integer TAnsiSortKeys::Compare(Integer I, Integer J) const {
  const int R = FImpl->Keys[size_t(I)]->compare(*FImpl->Keys[size_t(J)]);
  return R < 0 ? -1 : R > 0 ? 1 : 0;
}
