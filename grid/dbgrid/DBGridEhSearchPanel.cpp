// The data grid's search panel: its settings and commands, the grid's side of the search (cell matching,
// filtering to the matching records and giving the data set its own filter back), the panel control bound to
// the grid, and the count of matching cells.
#include <algorithm>

#include "framework/controls/Forms.h"
#include "framework/controls/Menus.h"
#include "framework/controls/Messages.h"
#include "framework/graphics/Themes.h"
#include "framework/rtl/ScopeGuard.h"
#include "grid/base/GridLibLangConsts.h"
#include "grid/base/GridLibVCL.h"
#include "grid/base/SettingsKeepersEh.h"
#include "grid/dbgrid/DBGridEh.h"
#include "grid/dbgrid/DBGridEhToolCtrls.h"
#include "grid/memtable/MemTableEh.h"

// Typing in the find editor runs FindEditorUserChanged, which stores the text in the settings,
// filters if that is asked for, locates a record and requests a new count. Locating, filtering and
// counting share one test, the grid's CheckSearchPanelCellHit, so a handler set there changes all
// three alike. Changes of visibility or location end in UpdateSearchPanelPlacement, which creates
// the control when it is first shown. An in-memory table gets an extra filter object, while for
// another data set the grid takes over OnFilterRecord and hands it back later. The counting thread
// reads rows only inside Synchronize.
IMPLEMENT_CLASS(TDBGridSearchPanelEh, TComponent)
IMPLEMENT_CLASS(TDBGridSearchPanelTextEditEh, TSearchPanelTextEditEh)
IMPLEMENT_CLASS(TDBGridSearchPanelControlEh, TSearchPanelControlEh)
IMPLEMENT_CLASS(TSearchResultThread, TThread)

namespace {

// Gives null for a missing grid, an inactive link or a data set without the in-memory interface,
// and callers take that as the sign to use the general path or to do nothing.
IMemTableEh* GridMemTable(TCustomDBGridEh* Grid) {
  if (!Grid || !Grid->DataLink()->Active()) return nullptr;
  return dynamic_cast<IMemTableEh*>(Grid->DataLink()->DataSet());
}

// A key press the user made that waits to be handled (looked at, not taken).
bool KeyDownWaiting() {
  TMsg Msg;
  if (PeekMessage(&Msg, GetFocus(), WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE)) return true;
  // The peek above sees only the focused window's key-down messages; this looks at the keyboard
  // input of the whole thread's queue.
  return (GetQueueStatus(QS_KEY) & QS_KEY) != 0;
}

const TShortCut DefaultSearchShortCut = ShortCut(Word('F'), TShiftState{ssCtrl});

// ReadSearchPanelSettings recognises exactly these two words, apart from their letter case, so
// both sides must change together.
String BoolText(bool Value) { return Value ? "True" : "False"; }

}  // namespace

// ==== settings =================================================================================================

TDBGridSearchPanelEh::TDBGridSearchPanelEh(TCustomDBGridEh* AGrid)
    : TComponent(AGrid), FGrid(AGrid), FShortCut(DefaultSearchShortCut) {
  // As a subcomponent the settings object is streamed as part of the grid that owns it, not as a
  // separate component.
  SetSubComponent(true);
}

// The shared path of the three find commands, which differ only in direction and time-out. The
// lambda hands each cell to the grid's own hit test, so a record found here is judged by the same
// rule as one kept by the filter or counted.
void TDBGridSearchPanelEh::Locate(TLocateTextDirectionEh Direction, Integer TimeOut) {
  TLocateTextOptionsEh Options{ltoCaseInsensitiveEh, ltoIgnoteCurrentPosEh, ltoStopOnEscapeEh,
                               ltoRestartAfterLastHitEh, ltoStopKeyMessageEh};
  if (FSearchScope == gssEntireGridEh) Options << ltoAllFieldsEh;
  const TLocateTextMatchingEh Matching = FSearchingText.isEmpty() ? ltmWholeEh : ltmAnyPartEh;
  TCustomDBGridEh* G = FGrid;
  FGrid->LocateText(FGrid, String(), FSearchingText, Options, Direction, Matching, lttInAllNodesEh, TimeOut,
                    [G](TColumnEh* Column, bool& Found) { G->CheckSearchPanelCellHit(Column, Found); });
}

void TDBGridSearchPanelEh::FindNext() { Locate(ltdDownEh, 0); }
void TDBGridSearchPanelEh::FindPrev() { Locate(ltdUpEh, 0); }
void TDBGridSearchPanelEh::RestartFind(Integer TimeOut) { Locate(ltdAllEh, TimeOut); }
void TDBGridSearchPanelEh::ApplySearchFilter() { FGrid->ApplyGridSearchFilter(FSearchingText); }
void TDBGridSearchPanelEh::CancelSearchFilter() { FGrid->CancelGridSearchFilter(); }

// The height the strip needs at the top of the grid, and 0 when it is hidden, placed elsewhere or
// has no control yet.
Integer TDBGridSearchPanelEh::InGridVertCaptureSize() {
  if (!FVisible || FLocation != splGridTopEh) return 0;
  TDBGridSearchPanelControlEh* C = FGrid->SearchPanelControl();
  return C ? C->CalcAutoHeight() : 0;
}

// With an external location the grid has no editor of its own to ask, so the object's own flag
// answers; otherwise the grid's search mode does.
bool TDBGridSearchPanelEh::Active() { return FLocation == splExternal ? FActive : FGrid->SearchEditorMode(); }

void TDBGridSearchPanelEh::SetActive(bool Value) {
  if (FLocation == splExternal)
    SetFindEditorActive(Value);
  else
    FGrid->SetSearchEditorMode(Value);
}

// Unlike Active, this asks whether the find editor is visible and really holds the keyboard focus,
// except in the external location, where the flag is all there is.
bool TDBGridSearchPanelEh::IsFindEditorActive() {
  if (FLocation == splExternal) return FActive;
  TDBGridSearchPanelControlEh* C = FGrid->SearchPanelControl();
  return C && C->FindEditor()->Visible() && C->FindEditor()->Focused();
}

// Works only on a change of FActive, so repeated calls with the same value do not move the focus
// again. For an external location only the flag and the repaint remain, as the grid has no editor
// to show or focus.
void TDBGridSearchPanelEh::SetFindEditorActive(bool Value) {
  if (Value && !FActive) {
    if (FLocation != splExternal) {
      // The panel must be shown first, because showing it may be what creates the control that the
      // next line asks for.
      if (!FVisible) SetVisible(true);
      TDBGridSearchPanelControlEh* C = FGrid->SearchPanelControl();
      if (C && C->Showing() && C->FindEditor()->CanFocus()) C->FindEditor()->SetFocus();
    }
    FActive = true;
    Repaint();
  } else if (!Value && FActive) {
    if (FLocation != splExternal && FGrid->HandleAllocated() && FGrid->CanFocus()) {
      FGrid->SetFocus();
      // A Tab that ends the search would move the focus on from the grid to the find editor again once its
      // key handling is over; the grid takes it back then.
      if (TDBGridSearchPanelControlEh* C = FGrid->SearchPanelControl(); C && C->FindEditor()->HandleAllocated()) {
        // Window handles are captured instead of pointers because the queued call runs later, when
        // either control may be gone. FindControl then gives null for a handle that has no control
        // any more, and the call does nothing.
        const HWND Grid = FGrid->Handle(), Editor = C->FindEditor()->Handle();
        TThread::ForceQueue(nullptr, [Grid, Editor] {
          TWinControl* G = FindControl(Grid);
          if (G && GetFocus() == Editor && G->CanFocus()) G->SetFocus();
        });
      }
    }
    if (FLocation != splExternal) {
      // A panel that is not shown persistently goes away with the end of the search, but only when
      // no text is left; a remaining text keeps it in view.
      if (!FPersistentShowing && FSearchingText.isEmpty()) SetVisible(false);
    }
    FActive = false;
    Repaint();
  }
}

bool TDBGridSearchPanelEh::IsShortCutStored() { return FShortCut != DefaultSearchShortCut; }

// During destruction the grid must not be asked to paint again, so setters that end here may still
// be called then.
void TDBGridSearchPanelEh::Repaint() {
  if (FGrid->ComponentState().Contains(csDestroying)) return;
  FGrid->Invalidate();
}

// For a text set from code: it is copied on into the find editor. The editor's own changes take
// SetSearchingTextInternal instead, since there the text is already in the editor.
void TDBGridSearchPanelEh::SetSearchingText(const String& Value) {
  if (FSearchingText == Value) return;
  FSearchingText = Value;
  if (FLocation != splExternal) {
    if (TDBGridSearchPanelControlEh* C = FGrid->SearchPanelControl()) {
      C->FindEditor()->SetTextInternal(Value);
      if (Value.isEmpty()) C->FindEditor()->SetIsEmptyState(true);
    }
  }
  // A text brings the panel up even when it is not persistent, though only if it is enabled. An
  // empty text without persistent showing changes nothing here, so a visible panel is not hidden
  // by clearing it.
  if (FPersistentShowing || !Value.isEmpty()) SetVisible(FEnabled);
  Repaint();
}

void TDBGridSearchPanelEh::SetEnabled(bool Value) {
  if (FEnabled == Value) return;
  FEnabled = Value;
  // Enabling alone does not show the panel: without persistent showing and with an empty text it
  // stays hidden until it is needed. Disabling hides it in every case.
  SetVisible((FPersistentShowing || !FSearchingText.isEmpty()) && Value);
}

void TDBGridSearchPanelEh::SetPersistentShowing(bool Value) {
  if (FPersistentShowing == Value) return;
  FPersistentShowing = Value;
  // Turning persistence off hides the panel only when no text is left and no search is active, so
  // the user does not lose the editor while typing in it. With a text and the panel enabled, it
  // stays shown.
  if ((Value || !FSearchingText.isEmpty()) && FEnabled)
    SetVisible(true);
  else if (!Value && !Active())
    SetVisible(false);
}

void TDBGridSearchPanelEh::SetVisible(bool Value) {
  if (FVisible == Value) return;
  FVisible = Value;
  FGrid->UpdateSearchPanelPlacement();
}

void TDBGridSearchPanelEh::SetLocation(TSearchPanelLocationEh Value) {
  if (FLocation == Value) return;
  FLocation = Value;
  FGrid->UpdateSearchPanelPlacement();
}

// The filter setting decides which controls the panel shows, so they are chosen again before the
// placement is worked out from them.
void TDBGridSearchPanelEh::SetFilterEnabled(bool Value) {
  if (FFilterEnabled == Value) return;
  FFilterEnabled = Value;
  if (TDBGridSearchPanelControlEh* C = FGrid->SearchPanelControl()) C->ResetVisibleControls();
  FGrid->UpdateSearchPanelPlacement();
}

void TDBGridSearchPanelEh::SetOptionsPopupMenuItems(TDBGridSearchPanelOptionsMenuItemsEh Value) {
  if (FOptionsPopupMenuItems == Value) return;
  FOptionsPopupMenuItems = Value;
  if (TDBGridSearchPanelControlEh* C = FGrid->SearchPanelControl()) C->ResetVisibleControls();
}

// Only repaints: a filter already applied and a count already made keep their results until they
// are run again. The same holds for the next three setters.
void TDBGridSearchPanelEh::SetCaseSensitive(bool Value) {
  if (FCaseSensitive == Value) return;
  FCaseSensitive = Value;
  Repaint();
}

void TDBGridSearchPanelEh::SetWholeWords(bool Value) {
  if (FWholeWords == Value) return;
  FWholeWords = Value;
  Repaint();
}

void TDBGridSearchPanelEh::SetCellBeginsWithMode(bool Value) {
  if (FCellBeginsWithMode == Value) return;
  FCellBeginsWithMode = Value;
  Repaint();
}

void TDBGridSearchPanelEh::SetSearchScope(TDBGridSearchPanelScopeEh Value) {
  if (FSearchScope == Value) return;
  FSearchScope = Value;
  Repaint();
}

// Brings the column of a hit into view and remembers it. An index outside the columns, such as -1,
// moves nothing but is still stored, which serves as "no found column".
void TDBGridSearchPanelEh::SetFoundColumnIndex(Integer Value) {
  if (Value >= 0 && Value < FGrid->Columns()->Count()) {
    if (FGrid->Options().Contains(dgRowSelect)) {
      // Scroll until the found cell of the current row is in view.
      TColumnEh* C = FGrid->Columns()->Items(Value);
      if (C->Visible()) {
        const Integer ACol = FGrid->DataToRawColumn(FGrid->VisibleColumns()->IndexOf(C));
        // A column left of the view becomes the first one at once; one to the right is approached
        // step by step. With LeftCol 2, three visible columns and ACol 6, the loop moves to 3 and
        // then 4, where 6 is below 4 + 3. The test LeftCol < ACol ends it even when the column
        // does not fit the view.
        if (ACol < FGrid->LeftCol()) FGrid->SetLeftCol(ACol);
        while (ACol >= FGrid->LeftCol() + FGrid->VisibleColCount() && FGrid->LeftCol() < ACol)
          FGrid->SetLeftCol(FGrid->LeftCol() + 1);
      }
    } else {
      FGrid->SetSelectedIndex(Value);
    }
  }
  FFoundColumnIndex = Value;
  FGrid->Invalidate();
}

void TDBGridSearchPanelEh::CheckSearchPanelCellHit(TColumnEh* Column, bool& Accept) {
  FGrid->CheckSearchPanelCellHit(Column, Accept);
}

// A Default only tells the streaming which value need not be written and does not set the
// property. It must therefore equal the value a new object starts with, or a setting would come
// back changed after loading.
PUBLISHED_BEGIN(TDBGridSearchPanelEh)
  PUBLISH_PROPERTY(Enabled, &TDBGridSearchPanelEh::Enabled, &TDBGridSearchPanelEh::SetEnabled).Default(false);
  PUBLISH_PROPERTY(CaseSensitive, &TDBGridSearchPanelEh::CaseSensitive, &TDBGridSearchPanelEh::SetCaseSensitive)
      .Default(false);
  PUBLISH_PROPERTY(FilterEnabled, &TDBGridSearchPanelEh::FilterEnabled, &TDBGridSearchPanelEh::SetFilterEnabled)
      .Default(true);
  PUBLISH_PROPERTY(FilterOnTyping, &TDBGridSearchPanelEh::FilterOnTyping, &TDBGridSearchPanelEh::SetFilterOnTyping)
      .Default(false);
  PUBLISH_PROPERTY(Location, &TDBGridSearchPanelEh::Location, &TDBGridSearchPanelEh::SetLocation)
      .Default(splGridTopEh);
  PUBLISH_PROPERTY(OptionsPopupMenuItems, &TDBGridSearchPanelEh::OptionsPopupMenuItems,
                   &TDBGridSearchPanelEh::SetOptionsPopupMenuItems)
      .Default(TDBGridSearchPanelOptionsMenuItemsEh{gsmuSearchScopesEh, gsmuCaseSensitiveEh, gsmuWholeWordsEh,
                                                    gsmuBeginsWithEh});
  PUBLISH_PROPERTY(PersistentShowing, &TDBGridSearchPanelEh::PersistentShowing,
                   &TDBGridSearchPanelEh::SetPersistentShowing)
      .Default(true);
  PUBLISH_PROPERTY(SearchScope, &TDBGridSearchPanelEh::SearchScope, &TDBGridSearchPanelEh::SetSearchScope)
      .Default(gssEntireGridEh);
  // The default shortcut is computed by a call, so a test function decides whether the value is
  // stored, not a Default.
  PUBLISH_PROPERTY(ShortCut, &TDBGridSearchPanelEh::ShortCut, &TDBGridSearchPanelEh::SetShortCut)
      .Stored(&TDBGridSearchPanelEh::IsShortCutStored);
  PUBLISH_PROPERTY(CellBeginsWithMode, &TDBGridSearchPanelEh::CellBeginsWithMode,
                   &TDBGridSearchPanelEh::SetCellBeginsWithMode)
      .Default(false);
  PUBLISH_PROPERTY(WholeWords, &TDBGridSearchPanelEh::WholeWords, &TDBGridSearchPanelEh::SetWholeWords)
      .Default(false);
PUBLISHED_END

// ==== the grid's side ==========================================================================================

TDBGridSearchPanelEh* TCustomDBGridEh::CreateSearchPanel() { return new TDBGridSearchPanelEh(this); }

bool TCustomDBGridEh::SearchPanelActive() const { return FSearchPanel && FSearchPanel->Active(); }

// Gives -1, the value for no column, when the grid has no search panel.
Integer TCustomDBGridEh::SearchPanelFoundColumnIndex() const {
  return FSearchPanel ? FSearchPanel->FoundColumnIndex() : -1;
}

void TCustomDBGridEh::SetSearchPanelFoundColumn(Integer Index) {
  if (FSearchPanel) FSearchPanel->SetFoundColumnIndex(Index);
}

void TCustomDBGridEh::UpdateSearchPanelLanguageTexts() {
  if (FSearchPanelControl) FSearchPanelControl->UpdateLanguageVars();
}

// Brings the control in line with the settings: at the top of the grid, in the navigator strip
// beside the scroll bar, or hidden. The control is created only when it must be shown, and later
// hidden rather than destroyed. It can be called at any time, as destruction and a missing panel
// are ruled out first.
void TCustomDBGridEh::UpdateSearchPanelPlacement() {
  if (!FSearchPanel || FDestroying || ComponentState().Contains(csDestroying)) return;
  const TSearchPanelLocationEh Location = FSearchPanel->Location();
  const bool Show = FSearchPanel->Visible() && Location != splExternal;
  if (Show && !FSearchPanelControl) FSearchPanelControl = new TDBGridSearchPanelControlEh(this);
  if (!FSearchPanelControl) return;
  FSearchPanelControl->SetLocation(Location);
  TDBGridEhScrollBarPanelControl* HorzPanel = HorzScrollBarPanel();
  TDBGridEhNavigatorPanel* Nav = HorzPanel ? HorzPanel->ExtraPanel() : nullptr;
  const bool InNav = Nav && Nav->SearchPanelControl() == FSearchPanelControl;
  // The strip takes the top of the grid until the title area makes room for it itself.
  Integer Indent = 0;
  if (Show && Location == splGridTopEh) {
    // The navigator strip has to let go of the control before the grid becomes its parent, so that
    // two owners of the layout do not place it at once.
    if (InNav) Nav->SetSearchPanelControl(nullptr);
    FSearchPanelControl->SetParent(this);
    // The height is taken before the bounds, since it gives both the rectangle and the indent that
    // is compared further down.
    Indent = FSearchPanelControl->CalcAutoHeight();
    FSearchPanelControl->SetBoundsRect(SearchPanelTopBounds(Indent));
    FSearchPanelControl->SetAnchors(TAnchors{akLeft, akTop, akRight});
    FSearchPanelControl->SetVisible(true);
    FSearchPanelControl->ResetVisibleControls();
    FSearchPanelControl->UpdateButtonsState(nullptr);
  } else if (Show && Nav) {
    // Beside the horizontal scroll bar: the navigator strip holds the field and makes room for it.
    if (!InNav) {
      FSearchPanelControl->SetParent(nullptr);
      FSearchPanelControl->SetAnchors(TAnchors{akLeft, akTop});
      Nav->SetSearchPanelControl(FSearchPanelControl);
    }
    FSearchPanelControl->SetVisible(true);
    FSearchPanelControl->ResetVisibleControls();
    FSearchPanelControl->UpdateButtonsState(nullptr);
    // The strip first chooses its visible items, then its width, and only then lays them out, as
    // each step rests on the one before.
    Nav->UpdateVisibleItems();
    Nav->ResetWidth();
    Nav->LayoutControls();
  } else {
    // Also reached when the panel should show by the scroll bar but the grid has no navigator
    // strip to hold it.
    FSearchPanelControl->SetBounds(0, 0, 0, 0);
    FSearchPanelControl->SetVisible(false);
    if (InNav) {
      Nav->UpdateVisibleItems();
      Nav->ResetWidth();
    }
  }
  if (Indent != FSearchPanelTopIndent) {
    // Only this strip's share of the top indent is exchanged. With a top indent of 50, of which
    // the strip held 30, hiding it gives 50 - 30 + 0 = 20, and the other 20 are left alone. The
    // stored share must be updated together with it.
    const Integer Old = std::exchange(FSearchPanelTopIndent, Indent);
    // The grouping panel lies below the strip: the band is computed for both at once.
    if (!HandleAllocated())
      OutBoundaryData()->SetTopIndent(OutBoundaryData()->TopIndent() - Old + Indent);
    else if (UpdateGroupPanelPlacement())
      Invalidate();
  }
}

TRect TCustomDBGridEh::SearchPanelTopBounds(Integer Height) {
  TGridScrollBarPanelControlEh* V = VertScrollBarPanelControl();
  const Integer VW = V && V->Visible() ? V->Width() : 0;
  // The strip spares the right indent and a visible vertical scroll bar. With a client width of
  // 400, an indent of 20 and a bar of 16 it is 364 wide; right to left it then starts at 400 - 20
  // - 364 = 16, just past the bar. A grid narrower than both gives 0, not a negative width.
  const Integer W = std::max(0, ClientWidth() - OutBoundaryData()->RightIndent() - VW);
  // Right to left the vertical scroll bar lies at the left.
  const Integer Left = UseRightToLeftAlignment() ? ClientWidth() - OutBoundaryData()->RightIndent() - W : 0;
  return TRect(Left, 0, Left + W, Height);
}

// Returns true only when the key was used. Key and shift state must together equal the set
// shortcut, so a further modifier held down makes no match.
bool TCustomDBGridEh::SearchPanelShortCutKeyDown(Word& Key, TShiftState Shift) {
  if (!FSearchPanel || !FSearchPanel->Enabled()) return false;
  if (ShortCut(Key, Shift) != FSearchPanel->ShortCut()) return false;
  SetSearchEditorMode(true);
  // A zero key tells later handlers that this press has been dealt with.
  Key = 0;
  return true;
}

// The one place where a hit is decided. A handler of OnCheckCellHitSearch replaces the default
// test completely, including its treatment of an empty text and of the search scope.
void TCustomDBGridEh::CheckSearchPanelCellHit(TColumnEh* Column, bool& Accept) {
  if (FSearchPanel && FSearchPanel->OnCheckCellHitSearch)
    FSearchPanel->OnCheckCellHitSearch(this, Column, Accept);
  else
    DefaultCheckCellHitSearchPanelData(Column, Accept);
}

void TCustomDBGridEh::CheckCellHitSearchPanelData(TColumnEh* Column, bool& Accept) {
  CheckSearchPanelCellHit(Column, Accept);
}

void TCustomDBGridEh::DefaultCheckCellHitSearchPanelData(TColumnEh* Column, bool& Accept) {
  // With nothing to search for every cell counts as a hit, so a filter that uses this test lets
  // each record pass that has a column to check.
  if (!FSearchPanel || FSearchPanel->SearchingText().isEmpty()) {
    Accept = true;
    return;
  }
  // In the current-column scope other columns are never hits, and neither is any column while the
  // selected index is out of range.
  if (FSearchPanel->SearchScope() == gssCurrentColumnEh &&
      (SelectedIndex() < 0 || SelectedIndex() >= Columns()->Count() || Columns()->Items(SelectedIndex()) != Column)) {
    Accept = false;
    return;
  }
  CheckCellHitSearchPanelText(GetSearchPanelCellText(Column), Accept);
}

String TCustomDBGridEh::GetSearchPanelCellText(TColumnEh* Column) {
  // A lookup field's display text is already the looked-up value.
  return Column->DisplayText();
}

// Compares one cell's text with the searching text under the three match settings. Positions count
// from 1: "an" lies at 2 in "Banana", a hit for a search anywhere but not in begins-with mode,
// whereas "ba" lies at 1 and passes both when case does not matter.
void TCustomDBGridEh::CheckCellHitSearchPanelText(const String& Text, bool& Accept) {
  Accept = false;
  String S = FSearchPanel ? FSearchPanel->SearchingText() : String();
  String T = Text;
  // An empty cell can never contain a non-empty text, so the conversion and the search are spared.
  if (T.isEmpty() && !S.isEmpty()) return;
  const bool CaseSensitive = FSearchPanel && FSearchPanel->CaseSensitive();
  if (!CaseSensitive) {
    // Both sides are raised to upper case, since changing just one would lose matches.
    S = AnsiUpperCaseEh(S);
    T = AnsiUpperCaseEh(T);
  }
  if (S.isEmpty() && T.isEmpty()) {
    Accept = true;
    return;
  }
  const Integer P = FSearchPanel && FSearchPanel->WholeWords() ? FindTextEh(S, T, !CaseSensitive, 1, true)
                                                              : PosTextEh(S, T, 1);
  Accept = FSearchPanel && FSearchPanel->CellBeginsWithMode() ? P == 1 : P > 0;
}

void TCustomDBGridEh::ApplyGridSearchFilter(const String& Text) { ApplySearchFilter(Text); }

void TCustomDBGridEh::CancelGridSearchFilter() { ClearSearchFilter(); }

// Applies the filter, or runs it again after the text or an option changed. The default test reads
// the panel's own searching text and not FSearchFilter, so the panel's text must be up to date
// before this is called.
void TCustomDBGridEh::ApplySearchFilter(const String& Text) {
  FSearchFilter = Text;
  // Selected columns are copied aside, so the filter stays bound to them when the user later
  // selects something else. Any other kind of selection clears the copy, and SearchFilterRecord
  // then falls back to the visible columns.
  if (FSelection->SelectionType() == gstColumns)
    FSearchFilterSelection->Assign(FSelection);
  else
    FSearchFilterSelection->Clear();
  FSearchFilteringInProgress = true;
  FSearchFilteringStartTime = Cardinal(GetTickCountEh());
  FSearchFilteringWaitStarted = false;
  {
    // Ends the pass on every way out, an exception included, so that neither the wait cursor nor
    // the progress flag outlives it.
    auto Done = ScopeGuard([this] {
      FSearchFilteringInProgress = false;
      if (FSearchFilteringWaitStarted) StopWaitCursor();
      FSearchFilteringWaitStarted = false;
    });
    const TFilterRecordEvent Test = [this](TDataSet* DS, bool& Accept) { SearchFilterRecord(DS, Accept); };
    if (IMemTableEh* MT = GridMemTable(this)) {
      // A filter object already made in this table is updated. Adding another would lose the only
      // pointer to the first one, which could then not be deleted.
      if (FFilterObj && FSearchFilterMemTable == DataLink()->DataSet()) {
        MT->UpdateExtraFilter(static_cast<TMemTableFilterItemEh*>(FFilterObj), String(), Test);
      } else {
        FFilterObj = MT->AddExtraFilter(String(), Test);
        FSearchFilterMemTable = DataLink()->DataSet();
      }
    } else if (DataLink()->Active()) {
      TDataSet* DS = DataLink()->DataSet();
      // The handler and Filtered state are saved only on the first pass over a data set. On a
      // repeated pass OnFilterRecord is already the grid's own test, and saving that would make it
      // call itself as the earlier handler.
      if (FLastDataSet != DS) {
        RestoreDataSetFilter();
        FLastFilterPanelEvent = DS->OnFilterRecord;
        FLastDataSetFiltered = DS->Filtered();
        DS->OnFilterRecord = Test;
        FLastDataSet = DS;
      }
      if (DS->Filtered()) {
        // A set that is already filtered tests its records again only when Filtered goes off and
        // on. The bound controls are held still meanwhile, so they do not show the unfiltered
        // records in between.
        DS->DisableControls();
        auto Enable = ScopeGuard([DS] { DS->EnableControls(); });
        DS->SetFiltered(false);
        DS->SetFiltered(true);
      } else {
        DS->SetFiltered(true);
      }
    }
  }
  // The totals cover the records that pass, and these have just changed.
  if (FSumList && FSumList->Active()) FSumList->RecalcAll();
  Invalidate();
}

// Decides one record. The data set's earlier handler is asked first and its refusal is final, so
// the search can narrow that filter but never widen it; after that a single matching cell is
// enough.
void TCustomDBGridEh::SearchFilterRecord(TDataSet* DataSet, bool& Accept) {
  IMemTableEh* MT = GridMemTable(this);
  // With filtering on typing, a waiting key is about to change the text, which starts a new pass,
  // so finishing this one would only delay the typing.
  if (FSearchPanel && FSearchPanel->FilterOnTyping() && MT && HandleAllocated() && KeyDownWaiting()) {
    MT->AbortFilter();
    return;
  }
  // The wait cursor appears only in passes longer than 1000 ticks, so short ones do not flicker.
  // The unsigned difference stays right when the counter wraps: from 0xFFFFFF00 to 0x2E9 it gives
  // 1001.
  if (FSearchFilteringInProgress && !FSearchFilteringWaitStarted &&
      Cardinal(GetTickCountEh()) - FSearchFilteringStartTime > 1000) {
    StartWaitCursor();
    FSearchFilteringWaitStarted = true;
  }
  if (FLastFilterPanelEvent && FLastDataSet == DataSet) {
    FLastFilterPanelEvent(DataSet, Accept);
    if (!Accept) return;
  }
  Accept = false;
  TColumnsEhList* Cols = FSearchFilterSelection->SelectionType() == gstColumns &&
                                 FSearchFilterSelection->Columns()->Count() > 0
                             ? FSearchFilterSelection->Columns()
                             : VisibleColumns();
  // Stops at the first hit, as further columns could not change the result.
  for (Integer I = 0; I < Cols->Count() && !Accept; ++I) CheckCellHitSearchPanelData(Cols->Items(I), Accept);
}

// Removes the search filter in one of two ways: the in-memory table drops its extra filter object,
// and any other data set gets its own handler and state back through RestoreDataSetFilter.
void TCustomDBGridEh::ClearSearchFilter() {
  FSearchFilter.clear();
  if (!GridMemTable(this) || !FFilterObj) {
    RestoreDataSetFilter();
  } else {
    IMemTableEh* MT = GridMemTable(this);
    TDataSet* DS = DataLink()->DataSet();
    // Remembers how far the current row lies below the top row, so it keeps its place on the
    // screen. With row 12 under top row 8 the distance is 4; if the record then lies in row 40,
    // the top becomes 36.
    const Integer Distance = Row() - TopRow();
    DS->DisableControls();
    {
      auto Enable = ScopeGuard([DS] { DS->EnableControls(); });
      // The current record is noted before the filter goes, because its row number changes once
      // the hidden records return.
      TObject* Rec = MT->ReadCurrentRec();
      MT->DeleteExtraFilter(static_cast<TMemTableFilterItemEh*>(FFilterObj));
      FFilterObj = nullptr;
      FSearchFilterMemTable = nullptr;
      if (Rec) MT->GotoRec(Rec);
    }
    // Runs after the inner block has ended and the controls are enabled again, so that Row is read
    // for the record gone back to. The lower bound keeps the top row out of the fixed rows above
    // the data.
    SafeSetTopRow(std::max<Integer>(TopDataOffset(), Row() - Distance));
    Invalidate();
  }
  if (FSumList && FSumList->Active()) FSumList->RecalcAll();
}

// Gives the data set back the handler and Filtered state it had before the search. A closed or
// dying data set gets only its handler back, since its records can no longer be read.
void TCustomDBGridEh::RestoreDataSetFilter() {
  if (FSearchFilteringInProgress || !FLastDataSet) return;
  TDataSet* DS = FLastDataSet;
  // Cleared before the data set is touched, so a call that comes back in through its events finds
  // nothing left to restore.
  FLastDataSet = nullptr;
  const bool Destroying = DS->ComponentState().Contains(csDestroying);
  TBookmark BM;
  // The position is taken while the search filter still holds, since changing Filtered may move
  // the current record.
  if (DS->Active() && !Destroying && !DS->IsEmpty()) BM = DS->Bookmark();
  DS->OnFilterRecord = FLastFilterPanelEvent;
  FLastFilterPanelEvent = nullptr;
  if (Destroying || !DS->Active()) return;
  // A data set that was not filtered before the search gets its Filtered state back, so that the rows the
  // search hid come back; one with a filter of its own filters again by it alone.
  if (!FLastDataSetFiltered) {
    DS->SetFiltered(false);
  } else if (!DS->Filter().isEmpty() || DS->OnFilterRecord) {
    DS->SetFiltered(false);
    DS->SetFiltered(true);
  }
  // The grid may show another data set by now, and the bookmarked record may be gone; in either
  // case the position is left alone.
  if (DataLink()->DataSet() == DS && !BM.isEmpty() && DS->BookmarkValid(BM)) DS->GotoBookmark(BM);
}

// Meant for changes of the link: a data set that was exchanged or closed must not keep a handler
// that leads back into this grid.
void TCustomDBGridEh::CheckRestoreDataSetFilter() {
  if (FLastDataSet && (DataLink()->DataSet() != FLastDataSet || !FLastDataSet->Active())) RestoreDataSetFilter();
  // The in-memory table's search filter goes with the table it was made in.
  if (FFilterObj && FSearchFilterMemTable && DataLink()->DataSet() != FSearchFilterMemTable) {
    if (auto* MT = dynamic_cast<IMemTableEh*>(FSearchFilterMemTable);
        MT && !FSearchFilterMemTable->ComponentState().Contains(csDestroying))
      MT->DeleteExtraFilter(static_cast<TMemTableFilterItemEh*>(FFilterObj));
    FFilterObj = nullptr;
    FSearchFilterMemTable = nullptr;
  }
}

// Takes over only the settings that are both asked for and present in the keeper. They go through
// the setters, so a changed value also repaints the grid.
void TCustomDBGridEh::ReadSearchPanelSettings(TSettingsKeeperEh* Keeper, TDBGridEhSettingsKeeperOptions Options) {
  if (!Keeper || !FSearchPanel) return;
  String V;
  if (Options.Contains(gskoSearchPanelScopesEh) && Keeper->TryGetStringValue("SearchScope", V)) {
    // The scope is stored by name, and an unknown name leaves the scope as it is. The names must
    // match those written by WriteSearchPanelSettings.
    if (V == "gssCurrentColumnEh")
      FSearchPanel->SetSearchScope(gssCurrentColumnEh);
    else if (V == "gssEntireGridEh")
      FSearchPanel->SetSearchScope(gssEntireGridEh);
  }
  // A flag stored as "True" or "False" (any case); another text leaves the setting as it is.
  auto ReadBool = [&](TDBGridEhSettingsKeeperOption Option, const char* Key, bool& Value) {
    // V is shared by all reads, which is harmless because it is compared only after a successful
    // read in the same call.
    if (!Options.Contains(Option) || !Keeper->TryGetStringValue(Key, V)) return false;
    if (V.compare("True", Qt::CaseInsensitive) == 0)
      Value = true;
    else if (V.compare("False", Qt::CaseInsensitive) == 0)
      Value = false;
    else
      return false;
    return true;
  };
  bool B = false;
  if (ReadBool(gskoSearchPanelCaseSensitiveEh, "CaseSensitive", B)) FSearchPanel->SetCaseSensitive(B);
  if (ReadBool(gskoSearchPanelWholeWordsEh, "WholeWords", B)) FSearchPanel->SetWholeWords(B);
  if (ReadBool(gskoSearchPanelBeginsWithEh, "CellBeginsWithMode", B)) FSearchPanel->SetCellBeginsWithMode(B);
}

// Writes the settings under the same keys and with the same words that ReadSearchPanelSettings
// looks for, and returns the keeper it was given; without a search panel nothing is added.
TSettingsKeeperEh* TCustomDBGridEh::WriteSearchPanelSettings(TSettingsKeeperEh* Keeper,
                                                             TDBGridEhSettingsKeeperOptions Options) {
  if (!FSearchPanel) return Keeper;
  if (Options.Contains(gskoSearchPanelScopesEh))
    Keeper->Add("SearchScope",
                String(FSearchPanel->SearchScope() == gssCurrentColumnEh ? "gssCurrentColumnEh" : "gssEntireGridEh"));
  if (Options.Contains(gskoSearchPanelCaseSensitiveEh))
    Keeper->Add("CaseSensitive", BoolText(FSearchPanel->CaseSensitive()));
  if (Options.Contains(gskoSearchPanelWholeWordsEh)) Keeper->Add("WholeWords", BoolText(FSearchPanel->WholeWords()));
  if (Options.Contains(gskoSearchPanelBeginsWithEh))
    Keeper->Add("CellBeginsWithMode", BoolText(FSearchPanel->CellBeginsWithMode()));
  return Keeper;
}

// ==== the centre's options menu ================================================================================

void TDBGridEhCenter::BuildSearchPanelOptionsPopupMenu(TCustomDBGridEh* Grid, TPopupMenu*& PopupMenu) {
  // Without a panel or a menu to fill, the menu is left as it came.
  TDBGridSearchPanelEh* SP = Grid ? Grid->SearchPanel() : nullptr;
  if (!SP || !PopupMenu) return;
  TGridLibLanguageConsts* L = GridLibLanguageConsts();
  const TDBGridSearchPanelOptionsMenuItemsEh Items = SP->OptionsPopupMenuItems();
  auto NewItem = [&](TMenuItem* Parent, const String& Caption, bool Checked, Integer Tag,
                     std::function<void(TMenuItem*)> Toggle) {
    auto* M = new TMenuItemEh(PopupMenu);
    M->SetCaption(Caption);
    M->SetChecked(Checked);
    M->SetTag(Tag);
    M->SetEnabled(true);
    // The menu stays open after a click so that several options can be set in one go. The check
    // marks must therefore be changed by the handlers, as the menu is not built anew in between.
    M->SetCloseMenuOnClick(false);
    // Toggle is captured by value because the click comes long after this function has returned.
    M->OnClick = [M, Toggle](TObject*) { Toggle(M); };
    Parent->Add(M);
    return M;
  };
  if (Items.Contains(gsmuSearchScopesEh)) {
    auto* Scope = new TMenuItemEh(PopupMenu);
    Scope->SetCaption(L->SearchScopeEh());
    Scope->SetCloseMenuOnClick(false);
    PopupMenu->Items()->Add(Scope);
    // The two scope items act as a radio pair.
    TMenuItem* Current =
        NewItem(Scope, L->CurrentColumnEh(), SP->SearchScope() == gssCurrentColumnEh, 0, [](TMenuItem*) {});
    TMenuItem* Entire = NewItem(Scope, L->TheEntireGridEh(), SP->SearchScope() == gssEntireGridEh, 1, [](TMenuItem*) {});
    // Set only now because each handler needs both items, and the second did not exist when the
    // first was made. A click flips its own item and gives the other the opposite, so exactly one
    // is checked; clicking the checked item moves the mark to the other.
    Current->OnClick = [SP, Current, Entire](TObject*) {
      Current->SetChecked(!Current->Checked());
      Entire->SetChecked(!Current->Checked());
      SP->SetSearchScope(Entire->Checked() ? gssEntireGridEh : gssCurrentColumnEh);
    };
    Entire->OnClick = [SP, Current, Entire](TObject*) {
      Entire->SetChecked(!Entire->Checked());
      Current->SetChecked(!Entire->Checked());
      SP->SetSearchScope(Entire->Checked() ? gssEntireGridEh : gssCurrentColumnEh);
    };
  }
  // Adds one on/off option if the settings allow it. The setter comes as a member pointer, so the
  // mark and the setting change together in a single handler for all three options.
  auto Switch = [&](TDBGridSearchPanelOptionsMenuItemEh Item, const String& Caption, bool Value, Integer Tag,
                    void (TDBGridSearchPanelEh::*Set)(bool)) {
    if (!Items.Contains(Item)) return;
    NewItem(PopupMenu->Items(), Caption, Value, Tag, [SP, Set](TMenuItem* M) {
      M->SetChecked(!M->Checked());
      (SP->*Set)(M->Checked());
    });
  };
  Switch(gsmuCaseSensitiveEh, L->CaseSensitiveEh(), SP->CaseSensitive(), 0, &TDBGridSearchPanelEh::SetCaseSensitive);
  Switch(gsmuWholeWordsEh, L->WholeWordsEh(), SP->WholeWords(), 1, &TDBGridSearchPanelEh::SetWholeWords);
  Switch(gsmuBeginsWithEh, L->BeginsWithEh(), SP->CellBeginsWithMode(), 1,
         &TDBGridSearchPanelEh::SetCellBeginsWithMode);
  // The closing entry makes sense only beneath other entries. It is not told to keep the menu
  // open, as the options above it are.
  if (PopupMenu->Items()->Count() > 0) {
    auto* Close = new TMenuItemEh(PopupMenu);
    Close->SetCaption(L->CloseInBracketsEh());
    PopupMenu->Items()->Add(Close);
  }
}

// ==== the panel control ========================================================================================

TDBGridSearchPanelControlEh::TDBGridSearchPanelControlEh(TCustomDBGridEh* AGrid)
    : TSearchPanelControlEh(AGrid, false), FGrid(AGrid) {
  // Called from this class's own constructor so that virtual calls made in it reach the overrides
  // below; while the base constructor runs, they would not.
  InitItems();
}

// The thread holds a pointer to this control and calls back into it, so it must have ended before
// any part of the control is destroyed.
TDBGridSearchPanelControlEh::~TDBGridSearchPanelControlEh() { StopFoundInfoThread(); }

TDBGridSearchPanelTextEditEh* TDBGridSearchPanelControlEh::GridEditor() const {
  // The cast holds because CreateFindEditor makes no other type of editor.
  return static_cast<TDBGridSearchPanelTextEditEh*>(FFindEditor);
}

TSearchPanelTextEditEh* TDBGridSearchPanelControlEh::CreateFindEditor() {
  return new TDBGridSearchPanelTextEditEh(this);
}

void TDBGridSearchPanelControlEh::GetOptionsPopupMenu(TPopupMenu*& Menu) {
  TPopupMenuEh* M = SearchPanelOptionsMenu();
  // The same menu object serves each opening, so the old items go first; otherwise the options
  // would pile up, as the builder only appends.
  M->Items()->Clear();
  Menu = M;
  FGrid->ActualCenter()->BuildSearchPanelOptionsPopupMenu(FGrid, Menu);
}

bool TDBGridSearchPanelControlEh::CancelSearchFilterEnable() { return FGrid->SearchEditorMode(); }
bool TDBGridSearchPanelControlEh::GetMasterControlSearchEditMode() { return FGrid->SearchEditorMode(); }
void TDBGridSearchPanelControlEh::SetGetMasterControlSearchEditMode(bool Value) { FGrid->SetSearchEditorMode(Value); }
void TDBGridSearchPanelControlEh::AcquireMasterControlFocus() {
  // The grid takes the focus unless it, or a control inside it (the find editor), has it already.
  if (!FGrid->AcquireFocus() || !FGrid->CanFocus()) return;
  TWinControl* Focused = Screen->ActiveControl();
  if (Focused && (Focused == FGrid || FGrid->ContainsControl(Focused))) return;
  FGrid->SetFocus();
}

// Without a data source, or with an inactive one, there are no records to search.
bool TDBGridSearchPanelControlEh::CanPerformSearchActionInMasterControl() {
  return FGrid->DataSource() && FGrid->DataSource()->State() != dsInactive;
}

bool TDBGridSearchPanelControlEh::MasterControlFilterEnabled() { return FGrid->SearchPanel()->FilterEnabled(); }
bool TDBGridSearchPanelControlEh::FilterEnabled() { return FGrid->SearchPanel()->FilterEnabled(); }
bool TDBGridSearchPanelControlEh::FilterOnTyping() { return FGrid->SearchPanel()->FilterOnTyping(); }
bool TDBGridSearchPanelControlEh::OptionsButtonVisible() {
  return !FGrid->SearchPanel()->OptionsPopupMenuItems().Empty();
}
void TDBGridSearchPanelControlEh::MasterControlFindNext() { FGrid->SearchPanel()->FindNext(); }
void TDBGridSearchPanelControlEh::MasterControlFindPrev() { FGrid->SearchPanel()->FindPrev(); }
void TDBGridSearchPanelControlEh::MasterControlRestartFind() { FGrid->SearchPanel()->RestartFind(0); }
void TDBGridSearchPanelControlEh::MasterControlApplySearchFilter() {
  FGrid->ApplyGridSearchFilter(FFindEditor->Text());
}

void TDBGridSearchPanelControlEh::ClearSearchFilter() {
  FGrid->CancelGridSearchFilter();
  UpdateFoundInfo();
}

void TDBGridSearchPanelControlEh::MasterControlCancelSearchEditorMode() {
  // The stored text is brought in line with the editor before the mode ends and the filter is
  // removed, so that whatever reads it during these steps sees the latest text.
  FGrid->SearchPanel()->SetSearchingTextInternal(FFindEditor->Text());
  SetGetMasterControlSearchEditMode(false);
  ClearSearchFilter();
}

void TDBGridSearchPanelControlEh::MasterControlProcessFindEditorKeyDown(Word& Key, TShiftState Shift) {
  TDBGridSearchPanelEh* SP = FGrid->SearchPanel();
  if (SP->OnSearchEditKeyDown) SP->OnSearchEditKeyDown(FGrid, GridEditor(), Key, Shift);
}

void TDBGridSearchPanelControlEh::ProcessMasterControlSearchPanelFindEditorKeyPress(Char& Key) {
  TDBGridSearchPanelEh* SP = FGrid->SearchPanel();
  if (SP->OnSearchEditKeyPress) SP->OnSearchEditKeyPress(FGrid, GridEditor(), Key);
}

void TDBGridSearchPanelControlEh::MasterControlProcessFindEditorKeyUp(Word& Key, TShiftState Shift) {
  TDBGridSearchPanelEh* SP = FGrid->SearchPanel();
  if (SP->OnSearchEditKeyUp) SP->OnSearchEditKeyUp(FGrid, GridEditor(), Key, Shift);
}

TColor TDBGridSearchPanelControlEh::GetBorderColor() { return FGrid->GridLineColors()->GetDarkColor(); }
TColor TDBGridSearchPanelControlEh::GetFindEditorBorderColor() { return FGrid->GridLineColors()->GetDarkColor(); }

void TDBGridSearchPanelControlEh::GetPaintColors(TColor& FromColor, TColor& ToColor, TColor& HighlightColor) {
  // The grid's colours are brought up to date first, as both ends of the gradient are read from
  // them.
  FGrid->UpdateInternalColors();
  FromColor = FGrid->InternalColor();
  ToColor = FGrid->InternalFixedColor();
  if (FFindEditor->Focused()) {
    HighlightColor = StyleServices()->GetSystemColor(clHighlight);
    FromColor = BlendHighlightColorEh(FGrid->InternalColor(), HighlightColor, true);
    // With the focus in the editor both ends get the same blended colour, so the strip is filled
    // evenly and stands out.
    ToColor = FromColor;
  }
}

// Room for the number and two more digit widths, where GetFoundInfoText may put parentheses; 42 is
// measured as "42" plus two zeros. Without a window or a count no room is taken.
Integer TDBGridSearchPanelControlEh::GetFoundInfoWidth() {
  if (!HandleAllocated() || FFoundCells == -1) return 0;
  Canvas()->Font()->Assign(Font());
  return Canvas()->TextWidth(IntToStr(FFoundCells)) + Canvas()->TextWidth("0") * 2;
}

// A count of -1 means there is none and shows nothing. An unfinished count stands in parentheses,
// so 42 hits so far read "(42)" and the final number "42".
void TDBGridSearchPanelControlEh::GetFoundInfoText(String& Text) {
  if (FFoundCells == -1)
    Text.clear();
  else if (FSearchResultFinished)
    Text = IntToStr(FFoundCells);
  else
    Text = "(" + IntToStr(FFoundCells) + ")";
}

// The event comes first and the editor is read after it, so a text that the handler puts in is the
// one stored. The filter must run before the search, which then moves among the remaining records,
// and the count comes last.
void TDBGridSearchPanelControlEh::FindEditorUserChanged() {
  TDBGridSearchPanelEh* SP = FGrid->SearchPanel();
  if (SP->OnSearchEditChange) SP->OnSearchEditChange(FGrid, GridEditor());
  SP->SetSearchingTextInternal(FFindEditor->Text());
  if (!FFindEditor->Text().isEmpty()) {
    FFindEditor->Invalidate();
    if (FilterEnabled() && FilterOnTyping()) ApplySearchFilter();
    SP->RestartFind(0);
    UpdateFoundInfo();
  } else {
    if (FilterEnabled() && FilterOnTyping()) ClearSearchFilter();
    UpdateFoundInfo();
  }
  FGrid->Invalidate();
}

// ---- the hit count ----

void TDBGridSearchPanelControlEh::StopFoundInfoThread() {
  if (!FSearchResultThread) return;
  FSearchResultThread->Terminate();
  FSearchResultThread->WaitFor();
  FSearchResultThread.reset();
}

void TDBGridSearchPanelControlEh::UpdateFoundInfoInThread() {
  // An old count is stopped first, so two threads never write to the same result.
  StopFoundInfoThread();
  if (FGrid->SearchPanel()->SearchingText().isEmpty()) {
    // An empty text needs no thread: this path resets the count to -1 at once.
    UpdateFoundInfoNoThread();
    return;
  }
  if (!GridMemTable(FGrid)) return;
  FSearchResultFinished = false;
  FSearchResultThread = std::make_unique<TSearchResultThread>(this);
  // Both handlers are set before Start, as the thread may report as soon as it runs.
  FSearchResultThread->OnTerminate = [this](TObject* Sender) { SearchThreadTerminated(Sender); };
  FSearchResultThread->OnUpdateHitCount = [this](TObject* Sender) { SearchThreadHitCountUpdated(Sender); };
  FSearchResultThread->Start();
}

// Counts at once in the calling thread, which is held up until the last row is done. Cells are
// counted and not records, so a row with hits in two visible columns adds 2.
void TDBGridSearchPanelControlEh::UpdateFoundInfoNoThread() {
  IMemTableEh* MT = GridMemTable(FGrid);
  if (!MT) return;
  if (FGrid->SearchPanel()->SearchingText().isEmpty()) {
    FFoundCells = -1;
  } else {
    Integer Sum = 0;
    const Integer Rows = MT->InstantReadRowCount(), Cols = FGrid->VisibleColumns()->Count();
    for (Integer R = 0; R < Rows; ++R)
      for (Integer C = 0; C < Cols; ++C) Sum += GetHitCountAt(R, C);
    FFoundCells = Sum;
  }
  FSearchResultFinished = true;
  RealignControls();
  FindButton(gnfbSearchInfoBoxEh)->Invalidate();
  FGrid->Invalidate();
}

// Tests one cell without moving the current record: the table is switched to the row for instant
// reading, and the column then yields that row's text.
Integer TDBGridSearchPanelControlEh::GetHitCountAt(Integer Row, Integer Col) {
  IMemTableEh* MT = GridMemTable(FGrid);
  if (!MT || Col < 0 || Col >= FGrid->VisibleColumns()->Count()) return 0;
  bool Accept = false;
  MT->InstantReadEnter(Row);
  // Each enter needs its leave even if the test throws, or the table would go on answering for
  // this row.
  auto Leave = ScopeGuard([MT] { MT->InstantReadLeave(); });
  FGrid->CheckSearchPanelCellHit(FGrid->VisibleColumns()->Items(Col), Accept);
  return Accept ? 1 : 0;
}

void TDBGridSearchPanelControlEh::SearchThreadHitCountUpdated(TObject* Sender) {
  auto* T = static_cast<TSearchResultThread*>(Sender);
  FFoundCells = T->FoundCells;
  RealignControls();
  FindButton(gnfbSearchInfoBoxEh)->Invalidate();
}

void TDBGridSearchPanelControlEh::SearchThreadTerminated(TObject* Sender) {
  auto* T = static_cast<TSearchResultThread*>(Sender);
  // A cancelled count reports -1 and is dropped, so the display keeps its last number and its
  // unfinished state.
  if (T->FoundCells == -1) return;
  FFoundCells = T->FoundCells;
  FSearchResultFinished = true;
  RealignControls();
  FindButton(gnfbSearchInfoBoxEh)->Invalidate();
}

// Created suspended. The column and row counts are taken here, in the creating thread, and bound
// the work even if the grid grows later.
TSearchResultThread::TSearchResultThread(TDBGridSearchPanelControlEh* APanel) : TThread(true), FPanel(APanel) {
  FColCount = APanel->Grid()->VisibleColumns()->Count();
  IMemTableEh* MT = GridMemTable(APanel->Grid());
  FRowCount = MT ? MT->InstantReadRowCount() : 0;
}

TSearchResultThread::~TSearchResultThread() {
  Terminate();
  // A thread that was never started has nothing to wait for.
  if (Started()) WaitFor();
}

// Goes through the rows in batches and adds up the hits. The reading itself is done by
// DoGetHitCountAt in the main thread; Synchronize blocks until that is over, so the fields used to
// pass values need no lock.
void TSearchResultThread::Execute() {
  Int64 T = GetTickCountEh();
  Integer Sum = 0;
  for (Integer Row = 0; Row < FRowCount;) {
    // A running total is reported about every 500 ticks, not after each batch, to spare the layout
    // and painting it causes.
    if (GetTickCountEh() - T > 500) {
      FoundCells = Sum;
      Synchronize([this] {
        if (!Terminated() && OnUpdateHitCount) OnUpdateHitCount(this);
      });
      T = GetTickCountEh();
    }
    FCurRow = Row;
    // Both results are cleared before the hand-over, because DoGetHitCountAt only adds to them and
    // may return without having read anything.
    FDoGetHitCountAtResult = 0;
    FRowsDone = 0;
    Synchronize([this] { DoGetHitCountAt(); });
    Sum += FDoGetHitCountAtResult;
    if (Terminated()) {
      // Marks the count as cancelled, which SearchThreadTerminated looks for; a partial sum must
      // not pass as the final number.
      FoundCells = -1;
      return;
    }
    // A table that shrank below the next row ends the count.
    if (FRowsDone == 0) break;
    // Moves on by the rows really read, so a short batch leaves no gap.
    Row += FRowsDone;
  }
  FoundCells = Sum;
  SetReturnValue(1);
}

namespace {
// Rows checked per hand-over to the main thread: enough to keep the hand-over cost small, few enough that
// the window answers between batches.
constexpr Integer HitCountBatchRows = 256;
}  // namespace

// Runs in the main thread. The table may have changed since the last batch, so the interface and
// the row count are asked for anew each time. With 600 rows the batches cover 0 to 255, 256 to 511
// and 512 to 599.
void TSearchResultThread::DoGetHitCountAt() {
  if (Terminated()) return;
  TCustomDBGridEh* Grid = FPanel->Grid();
  IMemTableEh* MT = GridMemTable(Grid);
  if (!MT) return;
  const Integer Rows = MT->InstantReadRowCount();
  if (FCurRow >= Rows) return;
  // A key press waiting cancels the count; the row at hand is still counted.
  Integer Last = std::min(Rows, FCurRow + HitCountBatchRows);
  if (KeyDownWaiting()) {
    Terminate();
    Last = FCurRow + 1;
  }
  // The grid may have lost visible columns since the thread was made, so the smaller of both
  // counts keeps the index in range.
  const Integer Cols = std::min(FColCount, Grid->VisibleColumns()->Count());
  for (Integer R = FCurRow; R < Last; ++R) {
    MT->InstantReadEnter(R);
    // The guard belongs to one turn of the loop, so each row is left before the next is entered.
    auto Leave = ScopeGuard([MT] { MT->InstantReadLeave(); });
    for (Integer C = 0; C < Cols; ++C) {
      bool Accept = false;
      Grid->CheckSearchPanelCellHit(Grid->VisibleColumns()->Items(C), Accept);
      if (Accept) ++FDoGetHitCountAtResult;
    }
    ++FRowsDone;
  }
}
