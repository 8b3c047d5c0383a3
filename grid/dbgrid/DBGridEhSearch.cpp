// Incremental search: typed characters gather into a text that the grid looks for at the start of the current
// column's values, moving to the first record that begins with it; the text ends on a time-out or a key.
#include "framework/rtl/ScopeGuard.h"
#include "grid/dbgrid/DBGridEh.h"

namespace {
// Each StartInplaceSearch call appends characters to the stored text, looks the longer text up
// through LocateText and keeps it only when a record matched; then it arms the timer. The timer's
// tick ends the search through StopInplaceSearch, which clears the text, so the next character
// begins a new one. The column searched is the selected one, or the first visible one when whole
// rows are selected. Without a usable column nothing is found and the stored text stays as it was.
TColumnEh* SearchColumn(TCustomDBGridEh* Grid, const String& FieldName) {
  if (!FieldName.isEmpty()) return Grid->FindFieldColumn(FieldName);
  if (Grid->Options().Contains(dgRowSelect))
    return Grid->VisibleColumns()->Count() > 0 ? static_cast<TColumnEh*>(Grid->VisibleColumns()->Items(0)) : nullptr;
  const Integer D = Grid->SelectedIndex();
  return D >= 0 && D < Grid->Columns()->Count() ? Grid->Columns()->Items(D) : nullptr;
}

// The nested hour-glass of long searches: the outermost search sets it and puts back what was there.
Integer GHourGlassCount = 0;
TCursor GSavedCursor = crDefault;
}  // namespace

bool TCustomDBGridEh::LocateText(TCustomDBGridEh* AGrid, const String& FieldName, const String& Text,
                                 const TLocateTextOptionsEh& Options, TLocateTextDirectionEh Direction,
                                 TLocateTextMatchingEh Matching, TLocateTextTreeFindRangeEh TreeFindRange,
                                 Integer TimeOut, const TLocateTextCheckValueEventEh& CheckValueEvent) {
  if (GHourGlassCount++ == 0) {
    GSavedCursor = Screen->Cursor();
    Screen->SetCursor(crHourGlass);
  }
  // The guard also runs when the search throws, so the count cannot stay raised and leave the
  // hour-glass on.
  auto Back = ScopeGuard([] {
    if (--GHourGlassCount == 0) Screen->SetCursor(GSavedCursor);
  });
  return ActualCenter()->LocateText(AGrid, FieldName, Text, Options, Direction, Matching, TreeFindRange, TimeOut,
                                    CheckValueEvent);
}

void TCustomDBGridEh::StartInplaceSearch(const String& ss, Integer TimeOut, TLocateTextDirectionEh InpsDirection) {
  if (!DataLink()->Active()) return;
  String NewText = FInplaceSearchText + ss;
  const String OldText = FInplaceSearchText;
  bool Found = false;
  if (!NewText.isEmpty()) {
    TColumnEh* Column = SearchColumn(this, String());
    if (Column) {
      TLocateTextOptionsEh Options;
      if (Column->CaseInsensitiveTextSearch()) Options << ltoCaseInsensitiveEh;
      const bool Numeric = dynamic_cast<TNumericField*>(Column->Field()) != nullptr;
      // A numeric field is matched by its edit text when the centre prefers that; otherwise the
      // formatted display text counts.
      if (!(Numeric && ActualCenter()->PreferEditFormatForNumberFields())) Options << ltoMatchFormatEh;
      Options << ltoStopOnEscapeEh;
      // The earlier value is put back instead of false, so a nested search does not clear the flag
      // of the outer one.
      const bool WasSearching = FInplaceSearchingInProcess;
      FInplaceSearchingInProcess = true;
      {
        auto Back = ScopeGuard([&] { FInplaceSearchingInProcess = WasSearching; });
        Found = LocateText(this, String(), NewText, Options, InpsDirection, ltmFromBegingEh, lttInAllNodesEh, 0);
      }
      // The search text takes the letter case of the value it found.
      if (Found)
        NewText = (Options.Contains(ltoMatchFormatEh) ? Column->DisplayText() : Column->EditText()).left(NewText.size());
    }
  }
  HideEditor();
  FInplaceSearching = true;
  // With "ab" stored and "x" typed, "abx" is looked up; on a miss the text stays "ab", yet the
  // time-out still starts afresh.
  FInplaceSearchText = Found ? NewText : OldText;
  Invalidate();
  FInplaceSearchTimeOut = TimeOut;
  RestartInplaceSearchTimer();
}

void TCustomDBGridEh::StopInplaceSearch() {
  if (!FInplaceSearching) return;
  StopInplaceSearchTimer();
  FInplaceSearching = false;
  FInplaceSearchText.clear();
  Invalidate();
  // StartInplaceSearch hid the editor, so a grid that keeps it open gets it back here.
  if (FOptions.Contains(dgAlwaysShowEditor) && !FFilterEditMode) ShowEditor();
}

void TCustomDBGridEh::RestartInplaceSearchTimer() {
  if (FInplaceSearchTimerActive) StopInplaceSearchTimer();
  // A negative time-out leaves the timer off, so the text stays until another call ends the
  // search; 0 becomes an interval of 1.
  if (FInplaceSearchTimeOut < 0 || !FInplaceSearchTimer) return;
  FInplaceSearchTimer->SetInterval(FInplaceSearchTimeOut == 0 ? 1 : Cardinal(FInplaceSearchTimeOut));
  FInplaceSearchTimer->SetEnabled(true);
  FInplaceSearchTimerActive = true;
}

void TCustomDBGridEh::StopInplaceSearchTimer() {
  if (FInplaceSearchTimer && FInplaceSearchTimer->Enabled()) FInplaceSearchTimer->SetEnabled(false);
  FInplaceSearchTimerActive = false;
}

void TCustomDBGridEh::InplaceSearchTimerTimer(TObject*) { StopInplaceSearch(); }
