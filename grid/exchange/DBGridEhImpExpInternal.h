// Helpers the export and import units share (not part of the library's interface).
#pragma once

#include "grid/exchange/DBGridEhImpExp.h"

namespace impexp_detail {
TDataSet* GridDataSet(TCustomDBGridEh* Grid);
// The grid's data set; raises when the grid has none.
TDataSet* RequireDataSet(TCustomDBGridEh* Grid);
TBookmark SaveBookmarkOf(TDataSet* DS);
void RestoreBookmarkOf(TDataSet* DS, const TBookmark& B);
// Moves to B when it still names a record.
bool GotoIfValid(TDataSet* DS, const TBookmark& B);
// The text as UTF-16 little-endian bytes, without byte order mark.
QByteArray Utf16LEBytes(const String& S);
// The columns a run of Kind works on, in output order.
void FillColumns(TColumnsEhList& List, TCustomDBGridEh* Grid, const TDBGridEhSelectionViewEh& Sel,
                 TDBGridEhSelectionType Kind, bool ForImport);
}  // namespace impexp_detail
