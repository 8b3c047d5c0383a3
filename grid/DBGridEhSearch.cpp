// Incremental search: typed characters gather into a text that the grid looks for at the start of the current
// column's values, moving to the first record that begins with it; the text ends on a time-out or a key.
#include "framework/rtl/ScopeGuard.h"
#include "grid/DBGridEh.h"

namespace {
// A named field wins. With row selection there is no current cell, so the first visible column is
// searched. Null means there is nothing to search.
TColumnEh* SearchColumn(TCustomDBGridEh* Grid, const String& FieldName) {
  if (!FieldName.isEmpty()) return Grid->FindFieldColumn(FieldName);
  if (Grid->Options().Contains(dgRowSelect))
    return Grid->VisibleColumns()->Count() > 0 ? static_cast<TColumnEh*>(Grid->VisibleColumns()->Items(0)) : nullptr;
  const Integer D = Grid->SelectedIndex();
  return D >= 0 && D < Grid->Columns()->Count() ? Grid->Columns()->Items(D) : nullptr;
}

bool TextMatches(const String& Value, const String& Text, TLocateTextMatchingEh Matching, Qt::CaseSensitivity Cs) {
  switch (Matching) {
    case ltmFromBegingEh: return Value.startsWith(Text, Cs);
    case ltmWholeEh: return Value.compare(Text, Cs) == 0;
    default: return Value.contains(Text, Cs);
  }
}

// The nested hour-glass of long searches: the outermost search sets it and puts back what was there.
Integer GHourGlassCount = 0;
// Holds a meaningful cursor only while the count above is greater than 0.
TCursor GSavedCursor = crDefault;
}  // namespace

// Walks the data set record by record with the controls disabled. A hit leaves it on the found
// record, a miss returns it to the start. Up and down begin beside the current record; ltdAllEh
// begins on it and wraps round.
bool LocateTextInDataSetEh(TCustomDBGridEh* Grid, const String& FieldName, const String& Text,
                           const TLocateTextOptionsEh& Options, TLocateTextDirectionEh Direction,
                           TLocateTextMatchingEh Matching) {
  if (!Grid || !Grid->DataLink()->Active()) return false;
  TDataSet* DS = Grid->DataLink()->DataSet();
  // The columns searched: every visible one with "all fields", else the named (or current) one.
  std::vector<TColumnEh*> Columns;
  if (Options.Contains(ltoAllFieldsEh)) {
    for (Integer I = 0; I < Grid->VisibleColumns()->Count(); ++I) Columns.push_back(Grid->VisibleColumns()->Items(I));
  } else if (TColumnEh* Column = SearchColumn(Grid, FieldName)) {
    Columns.push_back(Column);
  }
  if (Columns.empty() || DS->IsEmpty()) return false;
  const Qt::CaseSensitivity Cs = Options.Contains(ltoCaseInsensitiveEh) ? Qt::CaseInsensitive : Qt::CaseSensitive;
  // Chooses between the text as displayed and the text as edited, which can differ through a
  // format.
  const bool Display = Options.Contains(ltoMatchFormatEh);
  auto Hit = [&] {
    for (TColumnEh* Column : Columns)
      if (TextMatches(Display ? Column->DisplayText() : Column->EditText(), Text, Matching, Cs)) return true;
    return false;
  };

  const TBookmark Start = DS->Bookmark();
  bool Found = false;
  DS->DisableControls();
  {
    // The position is put back before the controls are enabled, so a failed search does not show
    // on the screen.
    auto Enable = ScopeGuard([&] {
      if (!Found) DS->SetBookmark(Start);
      DS->EnableControls();
    });
    if (Direction == ltdUpEh) {
      while (!Found && DS->MoveBy(-1) != 0) Found = Hit();
    } else {
      // With ltdAllEh no step is taken first, so a record that still matches after another typed
      // letter remains current.
      bool More = Direction == ltdAllEh || DS->MoveBy(1) != 0;
      while (More && !Found) {
        Found = Hit();
        if (!Found) More = DS->MoveBy(1) != 0;
      }
      if (!Found && Direction == ltdAllEh) {
        // On from the first record up to where the search began.
        DS->First();
        // With 5 records and a start on the third, the order is 3, 4, 5, 1, 2. Reaching the start
        // bookmark ends the round, and so does a move that goes nowhere.
        while (!Found && DS->CompareBookmarks(DS->Bookmark(), Start) != 0) {
          Found = Hit();
          if (!Found && DS->MoveBy(1) == 0) break;
        }
      }
    }
  }
  return Found;
}

// Shows the hour-glass and leaves the search itself to the grid's center. The counter lets calls
// nest: only the outermost one saves and restores the cursor.
bool TCustomDBGridEh::LocateText(TCustomDBGridEh* AGrid, const String& FieldName, const String& Text,
                                 const TLocateTextOptionsEh& Options, TLocateTextDirectionEh Direction,
                                 TLocateTextMatchingEh Matching, TLocateTextTreeFindRangeEh TreeFindRange, Integer) {
  if (GHourGlassCount++ == 0) {
    GSavedCursor = Screen->Cursor();
    Screen->SetCursor(crHourGlass);
  }
  auto Back = ScopeGuard([] {
    if (--GHourGlassCount == 0) Screen->SetCursor(GSavedCursor);
  });
  return ActualCenter()->LocateText(AGrid, FieldName, Text, Options, Direction, Matching, TreeFindRange);
}

// Tries the gathered text plus ss and keeps it only when a record matches: after "sm", an "x"
// without a hit leaves "sm". An empty ss repeats the search for the gathered text, for instance in
// another direction.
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
      // Numbers are compared by their edit text when the center prefers that, so separators from a
      // display format need not be typed.
      if (!(Numeric && ActualCenter()->PreferEditFormatForNumberFields())) Options << ltoMatchFormatEh;
      Options << ltoStopOnEscapeEh;
      // The former value is restored rather than set to false, which keeps nested searches
      // correct.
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
  // The mode starts even when nothing was found, so the time-out also runs after a failed letter.
  FInplaceSearching = true;
  FInplaceSearchText = Found ? NewText : OldText;
  Invalidate();
  FInplaceSearchTimeOut = TimeOut;
  RestartInplaceSearchTimer();
}

// Ends the mode and forgets the text, so the next letter starts a new one. Calling it outside a
// search does nothing.
void TCustomDBGridEh::StopInplaceSearch() {
  if (!FInplaceSearching) return;
  StopInplaceSearchTimer();
  FInplaceSearching = false;
  FInplaceSearchText.clear();
  Invalidate();
  // The editor was hidden when the search began, so a grid that shows it permanently gets it back
  // here.
  if (FOptions.Contains(dgAlwaysShowEditor) && !FFilterEditMode) ShowEditor();
}

// Every typed letter comes through here and starts the waiting time afresh.
void TCustomDBGridEh::RestartInplaceSearchTimer() {
  if (FInplaceSearchTimerActive) StopInplaceSearchTimer();
  // A negative time-out means the search lasts until something else stops it. It must be sorted
  // out before the cast to an unsigned interval.
  if (FInplaceSearchTimeOut < 0 || !FInplaceSearchTimer) return;
  // An interval of 0 would keep the timer from firing, so 1 stands for ending at once.
  FInplaceSearchTimer->SetInterval(FInplaceSearchTimeOut == 0 ? 1 : Cardinal(FInplaceSearchTimeOut));
  FInplaceSearchTimer->SetEnabled(true);
  FInplaceSearchTimerActive = true;
}

void TCustomDBGridEh::StopInplaceSearchTimer() {
  if (FInplaceSearchTimer && FInplaceSearchTimer->Enabled()) FInplaceSearchTimer->SetEnabled(false);
  FInplaceSearchTimerActive = false;
}

// Stopping the search also disables the timer, so it fires once per countdown.
void TCustomDBGridEh::InplaceSearchTimerTimer(TObject*) { StopInplaceSearch(); }
