// The navigator strip of the data grid's horizontal scroll-bar panel: records info, the ten data-set buttons,
// an optional search field and the totals of the selected cells, with its buttons and data link.
#include <algorithm>

#include "framework/controls/Dialogs.h"
#include "framework/db/DBConsts.h"
#include "framework/rtl/FMTBcd.h"
#include "framework/rtl/ScopeGuard.h"
#include "grid/base/GridLibLangConsts.h"
#include "grid/dbgrid/DBGridEh.h"
#include "grid/dbgrid/DBGridEhGrouping.h"
#include "grid/dbgrid/DBGridEhToolCtrls.h"

// Runs a strip of speed buttons and text fields for a data grid and keeps it in step with the
// grid's data set. TNavDataLinkEh passes data-set events to TDBGridEhNavigatorPanel, which enables
// the buttons, rebuilds the info texts, then resizes and lays out its children. Clicks go the
// other way through NavBtnClick, where the grid may handle the action before the data set does.
// The info fields and dividers are TNavButtonEh objects too, painted by the panel through OnPaint.
// The grid creates the panel on demand and pushes its settings into it from UpdateNavigatorPanel.
IMPLEMENT_CLASS(TNavButtonEh, TCustomSpeedButtonEh)
IMPLEMENT_CLASS(TNavDataLinkEh, TDataLink)
IMPLEMENT_CLASS(TDBGridEhNavigatorPanel, TCustomControl)

namespace {
// The selection in force: a record selection without records is none.
TDBGridEhSelectionType SelectionKind(TCustomDBGridEh* G) {
  // The later selection code goes through this helper, so an empty record selection is treated
  // like no selection: no totals, and the delete button acts on the current record.
  const TDBGridEhSelectionType T = G->SelectionType();
  return T == gstRecordBookmarks && G->SelectedRows()->Count() == 0 ? gstNon : T;
}

// Order matters for InitHints, where the button's index also finds its hint text. Loops over this
// array touch the ten real buttons and leave out dividers and info fields.
constexpr TNavigateBtnEh AllButtons[] = {nbFirstEh, nbPriorEh,  nbNextEh, nbLastEh,   nbInsertEh,
                                         nbDeleteEh, nbEditEh, nbPostEh, nbCancelEh, nbRefreshEh};
}  // namespace

// ---- TNavButtonEh -------------------------------------------------------------------------------------------------
TNavButtonEh::TNavButtonEh(TComponent* AOwner) : TCustomSpeedButtonEh(AOwner) { SetColor(clBtnFace); }

// The list is only referenced. The panel asks for free notification and passes null down through
// UpdateVisibleItems when the list is removed.
void TNavButtonEh::SetImages(TCustomImageList* Value) {
  if (FImages == Value) return;
  FImages = Value;
  Invalidate();
}

void TNavButtonEh::SetDisabledImages(TCustomImageList* Value) {
  if (FDisabledImages == Value) return;
  FDisabledImages = Value;
  Invalidate();
}

void TNavButtonEh::SetNavStyle(const TNavButtonStyle& Value) {
  FNavStyle = Value;
  // Auto-repeat follows the style both ways, so setting a style without nsAllowTimer switches the
  // repeat off again.
  SetAutoRepeat(Value.Contains(nsAllowTimer));
}

void TNavButtonEh::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomSpeedButtonEh::MouseDown(Button, Shift, X, Y);
}

void TNavButtonEh::Paint() {
  // A handler replaces the whole drawing, face and focus mark included. This is how dividers and
  // info fields come to look like plain areas rather than buttons.
  if (OnPaint) {
    OnPaint(this);
    return;
  }
  TSpeedButton::Paint();
  TCanvas* C = Canvas();
  // Disabled buttons draw from their own list with no fallback to FImages: if FDisabledImages is
  // null, a disabled button shows its face without a picture.
  TCustomImageList* L = Enabled() ? FImages : FDisabledImages;
  const bool Down = State() == bsDown || State() == bsExclusive;
  if (L && FImageIndex >= 0 && FImageIndex < L->Count()) {
    // Centres the picture and shifts it one pixel while pressed. A 24-pixel button with a 16-pixel
    // picture draws at (24 - 16) / 2 = 4, or at 5 when down.
    const Integer X = (Width() - L->Width()) / 2 + (Down ? 1 : 0);
    const Integer Y = (Height() - L->Height()) / 2 + (Down ? 1 : 0);
    L->Draw(C, X, Y, FImageIndex, true);
  }
  auto* Strip = dynamic_cast<TDBGridEhNavigatorPanel*>(Parent());
  // The mark shows only while the strip itself has the keyboard focus. Comparing NavButton(FIndex)
  // with this keeps another TNavButtonEh that happens to carry the same index from drawing a
  // second mark.
  if (Strip && Strip->Focused() && Strip->FocusedButtonIndex() == FIndex && Strip->NavButton(FIndex) == this) {
    TRect R(3, 3, Width() - 3, Height() - 3);
    if (Down) R.Offset(1, 1);
    C->DrawFocusRect(R);
  }
}

// ---- TNavDataLinkEh -----------------------------------------------------------------------------------------------
TNavDataLinkEh::TNavDataLinkEh(TDBGridEhNavigatorPanel* ANav) : FNavigator(ANav) {}

// Drops the back pointer; the event methods test it and do nothing once it is null.
TNavDataLinkEh::~TNavDataLinkEh() { FNavigator = nullptr; }

void TNavDataLinkEh::ActiveChanged() {
  if (FNavigator) FNavigator->ActiveChanged();
}

void TNavDataLinkEh::DataSetChanged() {
  // Runs on every data-set change the link reports, and UpdateButtonsState ends in
  // UpdateInfoPanels, so the texts are rebuilt here as well as the button states.
  if (FNavigator) FNavigator->UpdateButtonsState();
}

void TNavDataLinkEh::EditingChanged() {
  if (FNavigator) FNavigator->UpdateButtonsState();
}

// ---- TDBGridEhNavigatorPanel ----------------------------------------------------------------------------------------
TDBGridEhNavigatorPanel::TDBGridEhNavigatorPanel(TComponent* AOwner) : TCustomControl(AOwner) {
  // csOpaque promises that Paint covers the whole client area, which it does with a gradient or a
  // solid fill.
  SetControlStyle(ControlStyle() - TControlStyle{csAcceptsControls, csSetCaption} + TControlStyle{csOpaque});
  FDataLink = std::make_unique<TNavDataLinkEh>(this);
  FHints = std::make_unique<TStringList>();
  FDefHints = std::make_unique<TStringList>();
  // Editing the hint list in place reaches the buttons through this handler. InitHints writes to
  // NavButtons, so the list must not change before the buttons exist.
  FHints->OnChange = [this](TObject*) { InitHints(); };
  auto MakeField = [this](const TNotifyEvent& Painter) {
    auto* B = new TNavButtonEh(this);
    B->SetParent(this);
    B->SetFlat(true);
    B->OnPaint = Painter;
    return B;
  };
  RecordsInfoPanel = MakeField([this](TObject* S) { PaintRecordsInfo(S); });
  NavButtonsDivider = MakeField([this](TObject* S) { PaintDivider(S); });
  for (TNavigateBtnEh I : AllButtons) {
    auto* B = new TNavButtonEh(this);
    B->SetParent(this);
    B->SetIndex(I);
    // The button's index doubles as its picture number, so both image lists must hold their
    // pictures in button order.
    B->SetImageIndex(Integer(I));
    B->SetShowHint(true);
    // Only the two single-step moves repeat while held down.
    if (I == nbPriorEh || I == nbNextEh) B->SetNavStyle(TNavButtonStyle{nsAllowTimer});
    // The index is captured by value, as each handler outlives the loop variable it was made from.
    B->OnClick = [this, I](TObject*) { NavBtnClick(I); };
    B->OnMouseDown = [this](TObject* S, TMouseButton Btn, TShiftState Sh, Integer X, Integer Y) {
      BtnMouseDown(S, Btn, Sh, X, Y);
    };
    NavButtons[I] = B;
  }
  FindEditDivider = MakeField([this](TObject* S) { PaintDivider(S); });
  FindEditDivider->SetVisible(false);
  SelectionInfoDivider = MakeField([this](TObject* S) { PaintDivider(S); });
  SelectionInfoPanel = MakeField([this](TObject* S) { PaintSelectionInfo(S); });
  SelectionInfoPanel->OnMouseUp = [this](TObject* S, TMouseButton Btn, TShiftState Sh, Integer X, Integer Y) {
    SelectionInfoMouseUp(S, Btn, Sh, X, Y);
  };
  SelectionInfoDivider->SetVisible(false);
  SelectionInfoPanel->SetVisible(false);
  // Size, hints and visibility come last because they work on the children created above.
  SetBounds(0, 0, 241, 25);
  InitHints();
  UpdateVisibleItems();
}

TDBGridEhNavigatorPanel::~TDBGridEhNavigatorPanel() {
  // Set first: ActiveChanged, UpdateButtonsState and UpdateInfoPanels return at once when it is
  // set, so late events cannot touch children during teardown. The link's back pointer is cut
  // before the link is released for the same reason.
  FDestroying = true;
  if (FDataLink) FDataLink->FNavigator = nullptr;
  FDataLink.reset();
}

TCustomDBGridEh* TDBGridEhNavigatorPanel::Grid() const {
  // The strip is owned by the scroll-bar panel, which is owned by the grid, hence two steps up.
  // The result is null when either step fails, and callers must cope with that.
  TComponent* P = Owner();
  return P ? dynamic_cast<TCustomDBGridEh*>(P->Owner()) : nullptr;
}

TDataSource* TDBGridEhNavigatorPanel::DataSource() const { return FDataLink->DataSource(); }

void TDBGridEhNavigatorPanel::SetDataSource(TDataSource* Value) {
  if (Value == FDataLink->DataSource()) return;
  FDataLink->SetDataSource(Value);
  // Free notification makes Notification run when the source goes away, which then clears the
  // link. While loading, the refresh is left to Loaded.
  if (Value) Value->FreeNotification(this);
  if (!ComponentState().Contains(csLoading)) ActiveChanged();
}

void TDBGridEhNavigatorPanel::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // FDataLink is tested because this can also run after the destructor has released it. The
  // setters called here compare with the current value first, so clearing is done once.
  if (FDataLink && AComponent == FDataLink->DataSource()) SetDataSource(nullptr);
  if (AComponent == FImages) SetImages(nullptr);
  if (AComponent == FDisabledImages) SetDisabledImages(nullptr);
  // Cleared directly instead of through SetSearchPanelControl, which would call SetParent on a
  // control that is being removed.
  if (AComponent == FSearchPanelControl) FSearchPanelControl = nullptr;
}

void TDBGridEhNavigatorPanel::SetVisibleButtons(const TNavButtonSetEh& Value) {
  if (FVisibleButtons == Value) return;
  FVisibleButtons = Value;
  UpdateVisibleItems();
}

void TDBGridEhNavigatorPanel::SetVisibleItems(const TGridSBItemsEh& Value) {
  if (FVisibleItems == Value) return;
  FVisibleItems = Value;
  UpdateVisibleItems();
  // The setter returns early on an unchanged set, so UpdateNavigatorPanel can push the same value
  // repeatedly without causing a repaint of the grid.
  if (TCustomDBGridEh* G = Grid()) G->Invalidate();
}

void TDBGridEhNavigatorPanel::SetFlat(bool Value) {
  if (FFlat == Value) return;
  FFlat = Value;
  // Reaches only the ten buttons; the info fields and dividers were made flat in the constructor
  // and stay so.
  for (TNavButtonEh* B : NavButtons) B->SetFlat(Value);
}

void TDBGridEhNavigatorPanel::SetImages(TCustomImageList* Value) {
  if (FImages == Value) return;
  FImages = Value;
  if (Value) Value->FreeNotification(this);
  // UpdateVisibleItems is what hands the list on to each button.
  UpdateVisibleItems();
}

void TDBGridEhNavigatorPanel::SetDisabledImages(TCustomImageList* Value) {
  if (FDisabledImages == Value) return;
  FDisabledImages = Value;
  if (Value) Value->FreeNotification(this);
  UpdateVisibleItems();
}

void TDBGridEhNavigatorPanel::SetHints(TStrings* Value) {
  // Hints equal to the defaults are no user hints.
  if (Value && Value->Text() == FDefHints->Text())
    FHints->Clear();
  else if (Value)
    FHints->Assign(Value);
  else
    FHints->Clear();
  // Needed even though a list change triggers InitHints as well: clearing a list that is already
  // empty need not raise OnChange.
  InitHints();
}

void TDBGridEhNavigatorPanel::SetBorderColor(TColor Value) {
  if (FBorderColor == Value) return;
  FBorderColor = Value;
  if (HandleAllocated()) Invalidate();
}

void TDBGridEhNavigatorPanel::SetSearchPanelControl(TWinControl* Value) {
  if (FSearchPanelControl == Value) return;
  // The previous control is taken off the strip but not deleted; the strip does not own it.
  if (FSearchPanelControl) FSearchPanelControl->SetParent(nullptr);
  FSearchPanelControl = Value;
  if (Value) {
    Value->FreeNotification(this);
    Value->SetParent(this);
  }
  UpdateVisibleItems();
}

void TDBGridEhNavigatorPanel::SetVisible(bool Value) {
  // Read before the inherited call, which would otherwise make old and new value equal. The owner
  // lays itself out again only on a real change.
  const bool Changed = Value != Visible();
  TCustomControl::SetVisible(Value);
  if (!Changed) return;
  if (auto* P = dynamic_cast<TControl*>(Owner())) P->Resize();
}

void TDBGridEhNavigatorPanel::InitHints() {
  TGridLibLanguageConsts* L = GridLibLanguageConsts();
  // Defaults are read afresh from the language constants each time, so a call after a language or
  // settings change refreshes the button hints. They must be added in button order, since
  // ButtonHint looks them up by index.
  FDefHints->Clear();
  for (const String& S : {L->FirstRecordEh(), L->PriorRecordEh(), L->NextRecordEh(), L->LastRecordEh(),
                          L->InsertRecordEh(), L->DeleteRecordEh(), L->EditRecordEh(), L->PostEditEh(),
                          L->CancelEditEh(), L->RefreshRecordEh()})
    FDefHints->Add(S);
  for (TNavigateBtnEh I : AllButtons) NavButtons[I]->SetHint(ButtonHint(I));
}

String TDBGridEhNavigatorPanel::ButtonHint(TNavigateBtnEh Index) const {
  const Integer I = Integer(Index);
  // An empty user entry falls back to the default, so single hints can be replaced by leaving the
  // other lines blank. With the lines "Top" and "", the first button shows "Top" and the second
  // its default text.
  if (I < FHints->Count() && I < 10 && !FHints->Strings(I).isEmpty()) return FHints->Strings(I);
  return I < FDefHints->Count() ? FDefHints->Strings(I) : String();
}

// ---- actions --------------------------------------------------------------------------------------------------------
bool TDBGridEhNavigatorPanel::CheckConfirmDelete() {
  TCustomDBGridEh* G = Grid();
  // Without a grid there is no option to ask, so the record is deleted without a question.
  return G && G->Options().Contains(dgConfirmDelete);
}

void TDBGridEhNavigatorPanel::NavBtnClick(TNavigateBtnEh Index) {
  const bool Designing = ComponentState().Contains(csDesigning);
  TDataSet* DS = DataSource() ? DataSource()->DataSet() : nullptr;
  // An inactive data set skips the action and BeforeAction, but OnClick at the end still fires.
  // Handlers must not take OnClick as proof that something was done.
  if (DS && DS->State() != dsInactive) {
    if (!Designing && BeforeAction) BeforeAction(this, Index);
    TCustomDBGridEh* G = Grid();
    bool Processed = false;
    // The grid gets the first chance: setting Processed suppresses the standard action below.
    if (G) G->NavigatorPanelButtonClick(Index, Processed);
    if (!Processed) {
      switch (Index) {
        case nbFirstEh: DS->First(); break;
        case nbPriorEh: DS->Prior(); break;
        case nbNextEh: DS->Next(); break;
        case nbLastEh: DS->Last(); break;
        case nbInsertEh:
          // Insert is preferred when the grid allows it, otherwise the record is appended. The
          // grid's own methods are used because DataInsert also prepares the group key; the data
          // set is called directly only without a grid.
          if (G && G->AllowedOperations().Contains(alopInsertEh))
            G->DataInsert();
          else if (G)
            G->DataAppend();
          else
            DS->Append();
          break;
        case nbDeleteEh:
          // With records or everything selected, the button removes the selection rather than the
          // current record. The confirmation below belongs to the single-record path only.
          if (G && (SelectionKind(G) == gstRecordBookmarks || SelectionKind(G) == gstAll)) {
            DBGridEhClipboard()->DeleteSelection(G, false);
          } else {
            // The option is tested first, so the dialog appears only when confirmation is wanted.
            // Cancelling leaves just the switch, and OnClick still follows.
            if (CheckConfirmDelete() &&
                MessageDlg(SDeleteRecordQuestion, mtConfirmation, TMsgDlgButtons{mbOK, mbCancel}, 0) == mrCancel)
              break;
            DS->Delete();
          }
          break;
        case nbEditEh: DS->Edit(); break;
        case nbPostEh: DS->Post(); break;
        case nbCancelEh: DS->Cancel(); break;
        case nbRefreshEh: DS->Refresh(); break;
      }
    }
  }
  if (!Designing && OnClick) OnClick(this, Index);
}

// ---- state ----------------------------------------------------------------------------------------------------------
void TDBGridEhNavigatorPanel::ActiveChanged() {
  if (FDestroying) return;
  // A disabled strip counts as inactive, which is why CMEnabledChangedEh comes back here.
  if (!Enabled() || !FDataLink->Active()) {
    for (TNavButtonEh* B : NavButtons) B->SetEnabled(false);
    UpdateInfoPanels();
  } else {
    UpdateButtonsState();
  }
}

void TDBGridEhNavigatorPanel::UpdateButtonsState() {
  TCustomDBGridEh* G = Grid();
  // Waits until the grid has a window; CreateWnd and later data events bring the state up to date.
  if (FDestroying || (G && !G->HandleAllocated())) return;
  TDataSet* DS = FDataLink->Active() ? FDataLink->DataSet() : nullptr;
  const bool Active = Enabled() && DS;
  if (!Active) {
    for (TNavButtonEh* B : NavButtons) B->SetEnabled(false);
    UpdateInfoPanels();
    return;
  }
  // A read-only grid blocks changes even if the data set would accept them.
  const bool CanModify = DS->CanModify() && !(G && G->ReadOnly());
  // Group and footer rows are no records: no insert, delete or edit there.
  bool OnRecord = true;
  // CurDataNode may be null while grouping is on; the position then counts as a record.
  if (G && G->DataGrouping()->IsGroupingWorks())
    if (TGroupDataTreeNodeEh* N = G->DataGrouping()->CurDataNode()) OnRecord = N->NodeType() == dntDataSetRecordEh;
  const TDBGridEhAllowedOperations Ops =
      G ? G->AllowedOperations()
        : TDBGridEhAllowedOperations{alopInsertEh, alopUpdateEh, alopDeleteEh, alopAppendEh};
  const bool Bof = DS->Bof(), Eof = DS->Eof();
  // Either permission is enough, since NavBtnClick turns the button into an append when inserting
  // is not allowed.
  const bool Insert = CanModify && OnRecord && (Ops.Contains(alopInsertEh) || Ops.Contains(alopAppendEh));
  // Bof and Eof enable moves by direction. Both are true together on an empty set, which turns off
  // all four moves and, below, the delete button.
  NavButtons[nbFirstEh]->SetEnabled(!Bof);
  NavButtons[nbPriorEh]->SetEnabled(!Bof);
  NavButtons[nbNextEh]->SetEnabled(!Eof);
  NavButtons[nbLastEh]->SetEnabled(!Eof);
  NavButtons[nbInsertEh]->SetEnabled(Insert);
  NavButtons[nbDeleteEh]->SetEnabled(CanModify && OnRecord && Ops.Contains(alopDeleteEh) && !(Bof && Eof));
  // On an empty data set editing is offered only if a record may be added. Empty with insert
  // allowed gives !(false && true), so the button stays on; with insert forbidden it gives !(true
  // && true), so it goes off.
  NavButtons[nbEditEh]->SetEnabled(CanModify && OnRecord && Ops.Contains(alopUpdateEh) && !FDataLink->Editing() &&
                                   !(!Insert && DS->IsEmpty()));
  // Post and cancel ignore OnRecord and the allowed operations, so an edit already begun can be
  // finished or dropped on any row.
  NavButtons[nbPostEh]->SetEnabled(CanModify && FDataLink->Editing());
  NavButtons[nbCancelEh]->SetEnabled(CanModify && FDataLink->Editing());
  NavButtons[nbRefreshEh]->SetEnabled(true);
  UpdateInfoPanels();
}

void TDBGridEhNavigatorPanel::UpdateVisibleItems() {
  const bool Records = FVisibleItems.Contains(gsbiRecordsInfoEh);
  const bool Nav = FVisibleItems.Contains(gsbiNavigator);
  bool AnyButton = false;
  RecordsInfoPanel->SetVisible(Records);
  for (TNavigateBtnEh I : AllButtons) {
    // A button needs both the navigator item and its own place in the set; dropping gsbiNavigator
    // hides all ten whatever FVisibleButtons says.
    const bool V = Nav && FVisibleButtons.Contains(I);
    NavButtons[I]->SetVisible(V);
    NavButtons[I]->SetImages(FImages);
    NavButtons[I]->SetDisabledImages(FDisabledImages);
    AnyButton = AnyButton || V;
  }
  // A divider appears only between two things that are shown: here between the record count and at
  // least one button, below between the search field and anything before it.
  NavButtonsDivider->SetVisible(Records && AnyButton);
  FindEditDivider->SetVisible(FSearchPanelControl && FSearchPanelControl->Visible() && (Records || AnyButton));
  UpdateInfoPanels();
  // Visibility changes alter the strip's optimal width, so the owning panel must share out its
  // space again.
  if (auto* P = dynamic_cast<TControl*>(Owner())) P->Resize();
  Invalidate();
}

// ---- info fields ----------------------------------------------------------------------------------------------------
String TDBGridEhNavigatorPanel::RecordsInfoText() {
  TCustomDBGridEh* G = Grid();
  if (!G || !G->DataLink()->Active() || !G->DataLink()->DataSet()) return String();
  TDataSet* DS = G->DataLink()->DataSet();
  if (!DS->Active()) return String();
  // An active sum list supplies the count in preference to the data set. With 120 records and 3
  // selected the text becomes "120 (3)"; without a selection it is just "120".
  const Integer Count = G->SumList() && G->SumList()->Active() ? G->SumList()->RecordCount() : DS->RecordCount();
  String S = IntToStr(Count);
  const Integer Sel = G->SelectedRows() ? G->SelectedRows()->Count() : 0;
  if (Sel > 0) S += " (" + IntToStr(Sel) + ")";
  return S;
}

void TDBGridEhNavigatorPanel::SetInfoFont(TCanvas* C, Integer FontSizeDelta) {
  TCustomDBGridEh* G = Grid();
  // Starts from the strip's font, then takes name and colour from the grid. The size stays the
  // strip's own plus the delta: size 9 with a delta of -1 gives 8.
  C->Font()->Assign(Font());
  if (G) {
    C->Font()->SetName(G->Font()->Name());
    C->Font()->SetColor(G->Font()->Color());
  }
  C->Font()->SetSize(Font()->Size() + FontSizeDelta);
}

Integer TDBGridEhNavigatorPanel::InfoFieldWidth(const String& Text, Integer FontSizeDelta) {
  TCanvas* C = Canvas();
  SetInfoFont(C, FontSizeDelta);
  // One blank on each side serves as margin. With a grid showing its indicator column the field is
  // at least that wide, so text 30 pixels wide beside a 40-pixel column gives 40.
  Integer W = C->TextWidth(" " + Text + " ");
  TCustomDBGridEh* G = Grid();
  if (G && G->IndicatorColVisible()) W = std::max(W, G->CalcIndicatorColWidth());
  return W;
}

void TDBGridEhNavigatorPanel::UpdateInfoPanels() {
  if (FDestroying) return;
  TCustomDBGridEh* G = Grid();
  // Measuring text needs a window handle, so without one the count field keeps its width until
  // CreateWnd triggers a new pass.
  if (RecordsInfoPanel->Visible() && HandleAllocated()) {
    const String T = RecordsInfoText();
    const Integer W = T.isEmpty() ? 0 : InfoFieldWidth(T, -1);
    // The owner is resized only when the width really changes; otherwise each data event would
    // cause a new layout of the whole panel.
    if (W != RecordsInfoPanel->Width()) {
      RecordsInfoPanel->SetWidth(W);
      if (auto* P = dynamic_cast<TControl*>(Owner())) P->Resize();
    }
    RecordsInfoPanel->Invalidate();
  }
  if (!FVisibleItems.Contains(gsbiSelAggregationInfoEh) || !HandleAllocated()) {
    SelectionInfoPanel->SetVisible(false);
    SelectionInfoDivider->SetVisible(false);
    return;
  }
  // The totals are computed again on each call, and data-set events lead here. With everything
  // selected that means walking all rows, so extra calls to this method can be costly on large
  // tables.
  FSelectionInfoPanelText = GetSelectionInfoPanelText();
  const bool Show = !FSelectionInfoPanelText.isEmpty();
  SelectionInfoPanel->SetVisible(Show);
  SelectionInfoDivider->SetVisible(Show);
  // The width must be set before ResetWidth, which adds it into the strip's total. LayoutControls
  // is then called explicitly, because an unchanged strip width need not trigger a resize although
  // the fields inside have changed.
  if (Show) SelectionInfoPanel->SetWidth(InfoFieldWidth(FSelectionInfoPanelText, 0));
  (void)G;
  ResetWidth();
  LayoutControls();
  SelectionInfoPanel->Invalidate();
}

void TDBGridEhNavigatorPanel::GetGridAggrInfo(TAggrResultArr& ResultArr) {
  // The slots are sum, count, average, minimum and maximum, the same order as Labels in
  // GetSelectionInfoPanelText. Null means no value and is left out of the text; the count starts
  // at 0 and so is shown even when nothing is found.
  ResultArr = {Variant::Null(), Variant(0), Variant::Null(), Variant::Null(), Variant::Null()};
  TCustomDBGridEh* G = Grid();
  TDataSet* DS = G && G->DataLink()->Active() ? G->DataLink()->DataSet() : nullptr;
  auto* MT = DS && DS->Active() ? dynamic_cast<IMemTableEh*>(DS) : nullptr;
  if (!MT) return;
  // The switch only collects row numbers and columns; a single loop below then computes the totals
  // for every kind of selection.
  std::vector<Integer> Rows;
  std::vector<TColumnEh*> Cols;
  const Integer RowCount = MT->InstantReadRowCount();
  auto VisibleCols = [&] {
    for (Integer I = 0; I < G->VisibleColumns()->Count(); ++I) Cols.push_back(G->VisibleColumns()->Items(I));
  };
  auto AllRows = [&] {
    for (Integer R = 0; R < RowCount; ++R) Rows.push_back(R);
  };
  switch (SelectionKind(G)) {
    case gstRectangle: {
      TDBGridEhSelectionRect* SR = G->Selection()->Rect();
      const Integer From = MT->InstantReadIndexOfBookmark(SR->TopRow());
      const Integer To = MT->InstantReadIndexOfBookmark(SR->BottomRow());
      // A bookmark that is not found must give no rows: From = -1 fails R >= 0, and To = -1 fails
      // R <= To. Both ends are inclusive, so From = 2 and To = 4 reads rows 2, 3 and 4.
      for (Integer R = From; R >= 0 && R <= To && R < RowCount; ++R) Rows.push_back(R);
      // The rectangle's bounds index the full column list, hidden columns included, so those are
      // filtered out here.
      for (Integer C = SR->LeftCol(); C <= SR->RightCol() && C < G->Columns()->Count(); ++C)
        if (C >= 0 && G->Columns()->Items(C)->Visible()) Cols.push_back(G->Columns()->Items(C));
      break;
    }
    case gstColumns:
      AllRows();
      for (Integer I = 0; I < G->Selection()->Columns()->Count(); ++I)
        Cols.push_back(G->Selection()->Columns()->Items(I));
      break;
    case gstAll:
      AllRows();
      VisibleCols();
      break;
    case gstRecordBookmarks:
      for (Integer I = 0; I < G->SelectedRows()->Count(); ++I) {
        const Integer R = MT->InstantReadIndexOfBookmark(G->SelectedRows()->Items(I));
        // Selected records that cannot be located any more are left out instead of ending the
        // calculation.
        if (R >= 0 && R < RowCount) Rows.push_back(R);
      }
      VisibleCols();
      break;
    case gstNon:
      return;
  }
  // Count takes every filled cell, N only the numeric ones. For the cells 2, 5, "abc" and null,
  // Count is 3 and N is 2, giving sum 7, average 7 / 2 = 3.5, minimum 2 and maximum 5.
  Integer Count = 0, N = 0;
  TBcd Sum, Min, Max;
  for (Integer R : Rows) {
    MT->InstantReadEnter(R);
    // Each InstantReadEnter must be paired with a leave; the guard does this even when reading or
    // converting a value throws.
    auto Leave = ScopeGuard([&] { MT->InstantReadLeave(); });
    for (TColumnEh* Col : Cols) {
      const Variant V = Col->Field() ? Col->Field()->Value() : Variant::Null();
      // Null, unassigned and empty-string cells do not count as filled. A column without a field
      // yields null and drops out the same way.
      if (V.IsNull() || V.IsEmpty() || (VarIsStr(V) && VarToStr(V).isEmpty())) continue;
      ++Count;
      if (!VarIsNumericEh(V)) continue;
      const TBcd B = VarToBcd(V);
      // The first number seeds all three values. Starting from zero instead would give a minimum
      // of 0 for the cells 5 and 8.
      if (N == 0) {
        Sum = Min = Max = B;
      } else {
        Sum = Sum + B;
        if (B < Min) Min = B;
        if (Max < B) Max = B;
      }
      ++N;
    }
  }
  ResultArr[1] = Variant(Count);
  // Without numbers only the count is reported, and the division by N below is never reached with
  // zero.
  if (N == 0) return;
  ResultArr[0] = VarFMTBcdCreate(Sum);
  ResultArr[2] = VarFMTBcdCreate(Sum / IntegerToBcd(N));
  ResultArr[3] = VarFMTBcdCreate(Min);
  ResultArr[4] = VarFMTBcdCreate(Max);
}

String TDBGridEhNavigatorPanel::GetSelectionInfoPanelText() {
  // Cleared before the early return, so no clickable ranges remain from an earlier selection once
  // the text is empty.
  SelectionInfoPanelDataEh.clear();
  TCustomDBGridEh* G = Grid();
  if (!G || SelectionKind(G) == gstNon || !G->DataLink()->Active() || !G->DataLink()->DataSet()->Active() ||
      !dynamic_cast<IMemTableEh*>(G->DataLink()->DataSet()))
    return String();
  TAggrResultArr A;
  GetGridAggrInfo(A);
  TGridLibLanguageConsts* L = GridLibLanguageConsts();
  const String Labels[5] = {L->GridSelectionInfo_Sum(), L->GridSelectionInfo_Cnt(), L->GridSelectionInfo_Evg(),
                            L->GridSelectionInfo_Min(), L->GridSelectionInfo_Max()};
  TCanvas* C = SelectionInfoPanel->Canvas();
  C->Font()->Assign(G->Font());
  String Text;
  for (Integer I = 0; I < 5; ++I) {
    if (A[size_t(I)].IsNull()) continue;
    // Items stand three blanks apart: two here and the blank before each label.
    if (!Text.isEmpty()) Text += "  ";
    Text += " " + Labels[I] + ": ";
    TSelectionInfoPanelDataItemEh Item;
    Item.Text = VarToStr(A[size_t(I)]);
    // Start and Finish are measured on the whole text so far, not on the item alone, so they are
    // pixel offsets from the start of the text. The range covers the value without its label, and
    // SelectionInfoMouseUp uses it to find the value clicked.
    Item.Start = C->TextWidth(Text);
    Text += Item.Text;
    Item.Finish = C->TextWidth(Text);
    SelectionInfoPanelDataEh.push_back(Item);
  }
  if (!Text.isEmpty()) Text += " ";
  return Text;
}

// ---- size and layout ------------------------------------------------------------------------------------------------
Integer TDBGridEhNavigatorPanel::OptimalWidth() {
  // The result 0 means not measurable yet, as the field widths depend on text measured with a
  // window handle.
  if (!HandleAllocated()) return 0;
  Integer W = 0;
  const Integer H = ClientHeight();
  if (RecordsInfoPanel->Visible()) W += RecordsInfoPanel->Width();
  if (NavButtonsDivider->Visible()) W += DividerWidth();
  for (TNavButtonEh* B : NavButtons)
    if (B->Visible()) W += H;
  if (FSearchPanelControl && FSearchPanelControl->Visible()) {
    if (FindEditDivider->Visible()) W += DividerWidth();
    W += SearchFieldWidth(H);
  }
  if (SelectionInfoPanel->Visible()) W += DividerWidth() + SelectionInfoPanel->Width();
  // Adds the non-client part, as the sum so far covers only the client area while ResetWidth sets
  // the outer width.
  return W + (Width() - ClientWidth());
}

Integer TDBGridEhNavigatorPanel::SearchFieldWidth(Integer Height) const {
  // A search panel computes its own width from the height; any other control keeps the width it
  // has.
  if (auto* S = dynamic_cast<TSearchPanelControlEh*>(FSearchPanelControl)) return S->CalcAutoWidthForHeight(Height);
  return FSearchPanelControl ? FSearchPanelControl->Width() : 0;
}

void TDBGridEhNavigatorPanel::ParentFontChanged() {
  TCustomControl::ParentFontChanged();
  auto* S = dynamic_cast<TSearchPanelControlEh*>(FSearchPanelControl);
  TCustomDBGridEh* G = Grid();
  // Only the name and character set follow the grid's font; the editor's size is left alone.
  if (!S || !S->FindEditor() || !G) return;
  S->FindEditor()->Font()->SetName(G->Font()->Name());
  S->FindEditor()->Font()->SetCharset(G->Font()->Charset());
}

void TDBGridEhNavigatorPanel::ResetWidth() {
  Integer W = OptimalWidth();
  // The owner's limit wins over the wish. Fields that no longer fit are not shrunk by
  // LayoutControls and run past the strip's edge.
  if (auto* P = dynamic_cast<TDBGridEhScrollBarPanelControl*>(Owner())) W = std::min(W, P->MaxSizeForExtraPanel());
  SetWidth(std::max(W, 0));
}

void TDBGridEhNavigatorPanel::LayoutControls() {
  // A resize can arrive while the strip is still loading or its fields are not made yet; Loaded
  // lays it out afterwards.
  if (ComponentState().Contains(csLoading) || !RecordsInfoPanel) return;
  const Integer W = std::max(0, ClientWidth() - 1), H = std::max(0, ClientHeight() - 1);
  (void)W;
  // Buttons are square, with the layout height as their width.
  ButtonWidth = H;
  const bool RTL = UseRightToLeftAlignment();
  Integer X = 0;
  // X is the distance used up from the leading edge, left or right. Hidden controls get empty
  // bounds and use no space, so the order of the Place calls alone decides the order on screen.
  auto Place = [&](TControl* C, Integer Wd) {
    if (!C->Visible()) {
      C->SetBounds(0, 0, 0, 0);
      return;
    }
    if (RTL)
      C->SetBounds(ClientWidth() - X - Wd, 0, Wd, H);
    else
      C->SetBounds(X, 0, Wd, H);
    X += Wd;
  };
  Place(RecordsInfoPanel, RecordsInfoPanel->Width());
  Place(NavButtonsDivider, DividerWidth());
  // The four moving buttons keep their left-to-right look in right-to-left mode.
  const TNavigateBtnEh Moves[4] = {nbFirstEh, nbPriorEh, nbNextEh, nbLastEh};
  // Right-to-left mode places from the right, so the list is walked backwards. With a client width
  // of 241, button width 24 and nothing placed before, last lands at 217, next at 193, prior at
  // 169 and first at 145.
  for (Integer I = 0; I < 4; ++I) Place(NavButtons[Moves[RTL ? 3 - I : I]], ButtonWidth);
  for (TNavigateBtnEh I : {nbInsertEh, nbDeleteEh, nbEditEh, nbPostEh, nbCancelEh, nbRefreshEh})
    Place(NavButtons[I], ButtonWidth);
  Place(FindEditDivider, DividerWidth());
  if (FSearchPanelControl) Place(FSearchPanelControl, SearchFieldWidth(H));
  Place(SelectionInfoDivider, DividerWidth());
  // UpdateInfoPanels shows and hides the divider and the field together, so the divider's state
  // stands for both.
  if (SelectionInfoDivider->Visible()) Place(SelectionInfoPanel, SelectionInfoPanel->Width());
}

void TDBGridEhNavigatorPanel::Resize() {
  TCustomControl::Resize();
  LayoutControls();
}

bool TDBGridEhNavigatorPanel::CanAutoSize(Integer& NewWidth, Integer& NewHeight) {
  (void)NewWidth, (void)NewHeight;
  // Uses the request only as an occasion to place the children; the proposed size is accepted
  // unchanged.
  LayoutControls();
  return true;
}

void TDBGridEhNavigatorPanel::CreateWnd() {
  TCustomControl::CreateWnd();
  // The first point where text can be measured, so the state is refreshed before the fields are
  // placed.
  ActiveChanged();
  LayoutControls();
}

void TDBGridEhNavigatorPanel::Loaded() {
  TCustomControl::Loaded();
  LayoutControls();
  // Makes up for the refreshes and layouts that were skipped while csLoading was set.
  ActiveChanged();
}

// ---- painting -------------------------------------------------------------------------------------------------------
void TDBGridEhNavigatorPanel::Paint() {
  TCanvas* C = Canvas();
  TCustomDBGridEh* G = Grid();
  if (G && G->Flat()) {
    // The gradient takes its colours from the grid's internal ones, so they are brought up to date
    // before being read.
    G->UpdateInternalColors();
    FillGradientEh(C, ClientRect(), G->InternalColor(), G->InternalFixedColor());
  } else {
    C->Brush()->SetColor(G ? G->FixedColor() : clBtnFace);
    C->FillRect(ClientRect());
  }
  // The frame: a line along the top and the right edge.
  C->Pen()->SetColor(FBorderColor);
  C->MoveTo(0, 0);
  C->LineTo(Width() - 1, 0);
  C->LineTo(Width() - 1, Height());
}

void TDBGridEhNavigatorPanel::PaintDivider(TObject* Sender) {
  auto* B = static_cast<TNavButtonEh*>(Sender);
  TCanvas* C = B->Canvas();
  C->Pen()->SetColor(FBorderColor);
  // Draws along the left edge only; the rest of the divider's width stays unpainted and acts as
  // spacing.
  C->MoveTo(0, 0);
  C->LineTo(0, B->Height());
}

void TDBGridEhNavigatorPanel::PaintRecordsInfo(TObject* Sender) {
  auto* B = static_cast<TNavButtonEh*>(Sender);
  TCustomDBGridEh* G = Grid();
  if (!G || !G->DataLink()->Active()) return;
  TCanvas* C = B->Canvas();
  SetInfoFont(C, -1);
  C->Brush()->SetStyle(bsClear);
  TRect R(1, 0, B->Width() - 1, B->Height());
  UINT F = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
  if (UseRightToLeftReading()) F |= DT_RTLREADING;
  // The text is built anew at paint time, while the width comes from the last UpdateInfoPanels.
  // Both use the delta -1, and they must agree or the text will not fit its field.
  DrawText(C->Handle(), RecordsInfoText(), -1, &R, F);
}

void TDBGridEhNavigatorPanel::PaintSelectionInfo(TObject* Sender) {
  auto* B = static_cast<TNavButtonEh*>(Sender);
  TCanvas* C = B->Canvas();
  SetInfoFont(C, 0);
  C->Brush()->SetStyle(bsClear);
  TRect R(0, 0, B->Width(), B->Height());
  // Draws the text kept by UpdateInfoPanels, so repainting does not compute the totals again.
  DrawText(C->Handle(), FSelectionInfoPanelText, -1, &R, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

// ---- mouse and keys -------------------------------------------------------------------------------------------------
void TDBGridEhNavigatorPanel::SelectionInfoMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X,
                                                   Integer Y) {
  (void)Button, (void)Shift;
  auto* B = static_cast<TNavButtonEh*>(Sender);
  // The text is centred in the field: item ranges count from the text's start.
  TCanvas* C = B->Canvas();
  if (TCustomDBGridEh* G = Grid()) C->Font()->Assign(G->Font());
  // Takes off the left margin that centring creates. In a field 200 wide with text 180 wide, a
  // click at X = 50 gives 50 - 10 = 40, which hits an item ranging from 30 to 45.
  const Integer TextX = X - (B->Width() - C->TextWidth(FSelectionInfoPanelText)) / 2;
  for (const TSelectionInfoPanelDataItemEh& Item : SelectionInfoPanelDataEh) {
    if (TextX < Item.Start || TextX > Item.Finish) continue;
    TDBGridEhRes* Res = DBGridEhRes();
    // The clicked value travels to the popup menu as the hint of Copy1, so it has to be set before
    // the menu opens.
    Res->Copy1->SetHint(Item.Text);
    const TPoint P = B->ClientToScreen(TPoint(X, Y));
    Res->PopupMenu1->Popup(P.X, P.Y);
    return;
  }
}

void TDBGridEhNavigatorPanel::BtnMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X,
                                           Integer Y) {
  (void)Button, (void)Shift, (void)X, (void)Y;
  auto* B = static_cast<TNavButtonEh*>(Sender);
  if (TCustomDBGridEh* G = Grid()) G->AcquireFocus();
  const TNavigateBtnEh Old = FocusedButton;
  // Remembered even when the strip takes no focus, so a later entry by keyboard starts at the
  // button last pressed.
  FocusedButton = B->Index();
  if (!TabStop()) return;
  if (!Focused()) {
    // Taking the focus repaints the marked button through DoEnter. If the strip already has it,
    // the old and new buttons must be repainted here instead.
    if (CanFocus()) SetFocus();
  } else if (Old != FocusedButton) {
    NavButtons[Old]->Invalidate();
    NavButtons[FocusedButton]->Invalidate();
  }
}

void TDBGridEhNavigatorPanel::MoveFocusMark(TNavigateBtnEh To) {
  const TNavigateBtnEh Old = FocusedButton;
  FocusedButton = To;
  // The buttons read the mark from the strip while painting, so both the one losing it and the one
  // gaining it need a repaint.
  NavButtons[Old]->Invalidate();
  NavButtons[To]->Invalidate();
}

void TDBGridEhNavigatorPanel::KeyDown(Word& Key, TShiftState Shift) {
  TCustomControl::KeyDown(Key, Shift);
  const Integer Cur = Integer(FocusedButton);
  switch (Key) {
    case VK_SPACE:
      // Enabled is tested here because the mark may rest on a disabled button.
      if (NavButtons[FocusedButton]->Enabled()) NavButtons[FocusedButton]->Click();
      break;
    case VK_LEFT: {
      Integer I = Cur - 1;
      while (I >= 0 && !NavButtons[size_t(I)]->Visible()) --I;
      MoveFocusMark(I >= 0 ? TNavigateBtnEh(I) : nbFirstEh);
      break;
    }
    case VK_RIGHT: {
      if (FocusedButton == nbRefreshEh) break;
      Integer I = Cur + 1;
      while (I <= Integer(nbRefreshEh) && !NavButtons[size_t(I)]->Visible()) ++I;
      // Hidden buttons are skipped, and the mark stays put when no visible one follows. From index
      // 1 with 2 and 3 hidden it moves to 4.
      if (I <= Integer(nbRefreshEh)) MoveFocusMark(TNavigateBtnEh(I));
      break;
    }
    default:
      break;
  }
}

// Asks Windows to send the arrow keys to this control; a dialog would otherwise use them to move
// between controls, and KeyDown would not see them.
void TDBGridEhNavigatorPanel::WMGetDlgCode(TMessage& Message) { Message.Result = DLGC_WANTARROWS; }

void TDBGridEhNavigatorPanel::CMEnabledChangedEh(TMessage& Message) {
  // The inherited handling runs first, then the buttons are recalculated from the new Enabled
  // value.
  TCustomControl::Dispatch(&Message);
  if (!ComponentState().Contains(csLoading)) ActiveChanged();
}

void TDBGridEhNavigatorPanel::WMSettingChangeEh(TMessage& Message) {
  TCustomControl::Dispatch(&Message);
  InitHints();
}

void TDBGridEhNavigatorPanel::DoEnter() {
  TCustomControl::DoEnter();
  // The focus mark depends on Focused(), so the marked button is repainted on entering, and
  // likewise on leaving.
  NavButtons[FocusedButton]->Invalidate();
}

void TDBGridEhNavigatorPanel::DoExit() {
  TCustomControl::DoExit();
  NavButtons[FocusedButton]->Invalidate();
}

// ---- the grid's side ------------------------------------------------------------------------------------------------
void TCustomDBGridEh::ReplaceScrollBarPanels() {
  // The engine made plain panels through its factories before the data grid existed; these carry the strip.
  for (TGridScrollBarPanelControlEh* Old : {FHorzScrollBarPanelControl, FVertScrollBarPanelControl}) {
    // Both old panels must exist, as they are used without a test. Each is taken off the grid
    // before it is deleted, and the two fields hold dangling pointers until they are reassigned
    // below.
    Old->SetParent(nullptr);
    delete Old;
  }
  FHorzScrollBarPanelControl = new TDBGridEhScrollBarPanelControl(this, sbHorizontal);
  FHorzScrollBarPanelControl->SetName("HorzScrollBarPanelControl");
  FVertScrollBarPanelControl = new TDBGridEhScrollBarPanelControl(this, sbVertical);
  FVertScrollBarPanelControl->SetName("VertScrollBarPanelControl");
  for (TCustomPanel* P : {static_cast<TCustomPanel*>(FHorzScrollBarPanelControl),
                          static_cast<TCustomPanel*>(FVertScrollBarPanelControl)}) {
    // The new panels start hidden and empty, so nothing shows before the scroll-bar update gives
    // them a place.
    P->SetVisible(false);
    P->SetBounds(0, 0, 0, 0);
    P->SetParentBackground(false);
    P->SetParent(this);
  }
}

TDBGridEhScrollBarPanelControl* TCustomDBGridEh::HorzScrollBarPanel() const {
  return dynamic_cast<TDBGridEhScrollBarPanelControl*>(FHorzScrollBarPanelControl);
}

void TCustomDBGridEh::UpdateNavigatorPanel() {
  TDBGridEhScrollBarPanelControl* P = HorzScrollBarPanel();
  if (!P || !HorzScrollBar()) return;
  TDBGridEhScrollBarPanel* X = HorzScrollBar()->ExtraPanel();
  // The strip is made once it is to be shown; a strip never shown is not made (ExtraPanel makes it on request).
  if (!P->ExtraPanelMade() && !X->Visible()) return;
  TDBGridEhNavigatorPanel* N = P->ExtraPanel();
  N->SetDataSource(DataSource());
  N->SetBorderColor(GridLineParams() ? GridLineParams()->GetBrightColor() : clBtnShadow);
  N->SetVisibleItems(X->VisibleItems());
  N->SetVisibleButtons(X->NavigatorButtons());
  // Visibility comes last, so the strip appears with its data source, colour and items already in
  // place.
  N->SetVisible(X->Visible());
}

void TCustomDBGridEh::UpdateScrollBarPanels() {
  TDBGridEhScrollBarPanelControl* P = HorzScrollBarPanel();
  // The strip is updated before the inherited step so that the scroll-bar layout meets its current
  // visibility; the panel's own resize follows when the bars are settled.
  UpdateNavigatorPanel();
  TCustomDBAxisGridEh::UpdateScrollBarPanels();
  if (P) P->Resize();
  // The search strip at the top follows the vertical scroll bar's coming and going.
  if (FSearchPanelControl && FSearchPanelControl->Visible() && FSearchPanelControl->Parent() == this) {
    const TRect R = SearchPanelTopBounds(FSearchPanelControl->Height());
    // Bounds are set only when they differ, which avoids needless layout passes on each scroll-bar
    // update.
    if (R != FSearchPanelControl->BoundsRect()) FSearchPanelControl->SetBoundsRect(R);
  }
}

void TCustomDBGridEh::DataInsert() {
  TDataSet* DS = DataLink()->Active() ? DataLink()->DataSet() : nullptr;
  if (!DS) return;
  // Grouped rows: the new record takes the group key of the record it is inserted at.
  TGroupDataTreeNodeEh* N = CurGroupDataNode();
  if (N && N->NodeType() == dntDataSetRecordEh)
    FDataGrouping->SetInsertingKeyValue(FDataGrouping->GetKeyValueForViewRecNo(N->DataSetRecordViewNo()));
  // Comes after the key is handed to the grouping, so the key is already there when the data set
  // starts the new record.
  DS->Insert();
}

void TCustomDBGridEh::DataAppend() {
  // Sets no group key, unlike DataInsert, and does nothing while the link is inactive.
  if (TDataSet* DS = DataLink()->Active() ? DataLink()->DataSet() : nullptr) DS->Append();
}
