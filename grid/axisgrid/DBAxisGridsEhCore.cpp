// The axis grid itself: sub-objects, the layout lock and rebuild, data-source binding, streaming of the bars,
// and the data link with its field map.
#include <algorithm>
#include <cstring>
#include <limits>

#include "framework/controls/Dialogs.h"
#include "framework/controls/Ime.h"
#include "framework/rtl/Filer.h"
#include "framework/rtl/ScopeGuard.h"
#include "framework/rtl/SysLocale.h"
#include "grid/axisgrid/DBAxisGridsEh.h"
#include "grid/base/GridLibLangConsts.h"

// Ties a set of column or row bars to the fields of a data set and keeps the two in step. Data-set
// events arrive at the link, which passes them to the grid; a change of structure ends in
// AxisBarLayoutChanged, which rebuilds the field map and the bars at once or, under a lock, sets a
// flag for the outermost EndUpdateLock. The bars, their defaults and the link are created on first
// use, and FDestroying cuts off rebuilds and repaints during teardown. Several methods here only
// throw and need an override in a descendant.
IMPLEMENT_CLASS(TCustomDBAxisGridEh, TCustomGridEh)
IMPLEMENT_CLASS(TAxisGridDataLinkEh, TDataLink)
IMPLEMENT_CLASS(TAxisColCellParamsEh, TObject)
IMPLEMENT_CLASS(TDBAxisGridDataHintParamsEh, TObject)
IMPLEMENT_CLASS(TAxisBarsEhList, TObjectList)

// ---- unit-level helpers ---------------------------------------------------------------------------------------
void RaiseGridOperationErrorEh(const String& Msg) { throw EInvalidGridOperationEh(Msg); }

TGridRect GridRectEh(Integer Left, Integer Top, Integer Right, Integer Bottom) {
  TGridRect R;
  R.Left = Left;
  R.Top = Top;
  R.Right = Right;
  R.Bottom = Bottom;
  return R;
}

Integer MinIntEh(Integer A, Integer B) { return A < B ? A : B; }

// A lookup field is judged by its key fields, since choosing a lookup value really changes those.
// Without key fields or a data set there is nothing to write to, so the answer is false.
bool FieldCanModifyEh(TField* Field) {
  if (Field->FieldKind() == fkLookup) {
    if (Field->KeyFields().isEmpty() || !Field->DataSet()) return false;
    TFieldListEh List;
    DataSetGetFieldListEh(&List, Field->DataSet(), nullptr, Field->KeyFields());
    return FieldsCanModifyEh(&List);
  }
  return Field->CanModify();
}

// The field's own flag wins. After that a lookup field counts as read-only only if each of its key
// fields is, so one writable key makes it editable here; with no data set to resolve the keys it
// is read-only.
bool FieldIsReadOnlyEh(TField* Field) {
  if (Field->ReadOnly()) return true;
  if (Field->FieldKind() == fkLookup && !Field->KeyFields().isEmpty()) {
    if (!Field->DataSet()) return true;
    TFieldListEh List;
    DataSetGetFieldListEh(&List, Field->DataSet(), nullptr, Field->KeyFields());
    for (Integer I = 0; I < List.Count(); ++I)
      if (!List.Fields(I)->ReadOnly()) return false;
    return true;
  }
  return false;
}

Integer FieldValueToIntegerDefEh(TField* Field, Integer Default) {
  if (!Field || Field->IsNull()) return Default;
  constexpr double Lo = -2147483648.0, Hi = 2147483647.0;
  switch (FieldTypeFamily(Field->DataType())) {
    case TFieldTypeFamily::Integer: {
      const Int64 V = Field->AsLargeInt();
      return V >= Int64(Lo) && V <= Int64(Hi) ? Integer(V) : Default;
    }
    case TFieldTypeFamily::Float:
    case TFieldTypeFamily::Decimal: {
      const double V = Field->AsFloat();
      // A NaN fails both comparisons and so yields Default. The range test has to come before the
      // cast, because casting a double that does not fit an Integer is undefined.
      return V >= Lo && V <= Hi ? Integer(V) : Default;
    }
    default:
      return Default;
  }
}

bool GridHasMemTableEh(TCustomDBAxisGridEh* Grid) { return Grid && Grid->UseMemTableViewScroll(); }
void SetGridOptionsEh(TCustomGridEh* Grid, const TGridOptionsEh& Options) { Grid->SetOptions(Options); }
TGridOptionsEh GetGridOptionsEh(TCustomGridEh* Grid) { return Grid->Options(); }

// An axis that is not asked for keeps Inner's position. With Outer 0..100 and an Inner 30 wide,
// Left becomes 0 + 70 / 2 = 35 and Right 65; an Inner 120 wide gets Left -10 and overhangs both
// sides equally. Result must not be the same object as Outer, because the first assignment would
// overwrite Outer before it is read.
void CenterRectEh(const TRect& Outer, const TRect& Inner, bool Horz, TRect& Result, bool Vert) {
  Result = Inner;
  if (Horz) {
    const Integer W = Inner.Width();
    Result.Left = Outer.Left + (Outer.Width() - W) / 2;
    Result.Right = Result.Left + W;
  }
  if (Vert) {
    const Integer H = Inner.Height();
    Result.Top = Outer.Top + (Outer.Height() - H) / 2;
    Result.Bottom = Result.Top + H;
  }
}

// ---- the grid -------------------------------------------------------------------------------------------------
TCustomDBAxisGridEh::TCustomDBAxisGridEh(TComponent* AOwner) : TCustomGridEh(AOwner) {
  FAcquireFocus = true;
  FVisibleAxisBars = std::make_unique<TAxisBarsEhList>();
  SetRowCount(2);
  SetColCount(2);
  SetColor(clWindow);
  SetParentColor(false);
  FUserChange = true;
  FDefaultDrawing = true;
  FInterlinear = 4;
  FDummiFont = std::make_unique<TFont>();
  FDynProps = std::make_unique<TDynVarsEh>(this);
  FBorder = std::make_unique<TControlBorderEh>(this);
  FCellPlaceBoxVisibleList = std::make_unique<TCellPlaceBoxVisibleListEh>(this);
}

TCustomDBAxisGridEh::~TCustomDBAxisGridEh() {
  // Has to be set first: detaching the data source and freeing the bars can call back into the
  // grid, and DataLinkActiveChanged, EndUpdateLock, Invalidate and Notification all test this flag
  // to stay out of half-freed state.
  FDestroying = true;
  if (FDataLink) FDataLink->SetDataSource(nullptr);
  FMouseDownInCellPlaceBox = nullptr;
  FHotTrackInCellControl = nullptr;
  // Must run before the bars are freed, because the box's lines hold plain pointers to edit
  // buttons that go away with the bars.
  ForgetEditButtonsBoxButtons();
  FColCellParamsEh.reset();
  FAxisBars.reset();
  FColumnDefValues.reset();
  FVisibleAxisBars.reset();
  FDataLink.reset();
  FDynProps.reset();
  FBorder.reset();
  FCellPlaceBoxVisibleList.reset();
  FEditButtonsBox = nullptr;
}

// The bars are created on the first call, so code that must not create them as a side effect tests
// FAxisBars itself, as Notification and ChangeScale do. The default values are made first, so they
// already exist while the bars are being constructed.
TGridAxisBarsEh* TCustomDBAxisGridEh::AxisBars() const {
  if (!FAxisBars) {
    auto* Self = const_cast<TCustomDBAxisGridEh*>(this);
    AxisBarDefValues();
    FAxisBars.reset(Self->CreateAxisBars());
  }
  return FAxisBars.get();
}

TAxisBarDefValuesEh* TCustomDBAxisGridEh::AxisBarDefValues() const {
  if (!FColumnDefValues) FColumnDefValues.reset(const_cast<TCustomDBAxisGridEh*>(this)->CreateAxisBarDefValues());
  return FColumnDefValues.get();
}

// Creates the link on demand. The const getters DataSource, FieldCount and DataSetActive read
// FDataLink directly instead, so merely asking about the data does not bring a link into being.
TAxisGridDataLinkEh* TCustomDBAxisGridEh::DataLink() const {
  if (!FDataLink) FDataLink.reset(const_cast<TCustomDBAxisGridEh*>(this)->CreateDataLink());
  return FDataLink.get();
}

TAxisColCellParamsEh* TCustomDBAxisGridEh::GetColCellParamsObject() {
  if (!FColCellParamsEh) FColCellParamsEh.reset(CreateColCellParams());
  return FColCellParamsEh.get();
}

void TCustomDBAxisGridEh::SetAllowedOperations(const TDBGridEhAllowedOperations& Value) {
  if (FAllowedOperations == Value) return;
  FAllowedOperations = Value;
  if (!FDestroying) {
    // The rebuild runs with the layout marked as coming from the data set; the guard lowers the
    // mark again even if the rebuild throws.
    SetLayoutFromDataset(true);
    auto Restore = ScopeGuard([&] { SetLayoutFromDataset(false); });
    AxisBarLayoutChanged();
  }
}

TDataSource* TCustomDBAxisGridEh::DataSource() const { return FDataLink ? FDataLink->DataSource() : nullptr; }

void TCustomDBAxisGridEh::SetDrawGraphicData(bool Value) {
  if (FDrawGraphicData == Value) return;
  FDrawGraphicData = Value;
  AxisBarLayoutChanged();
}

void TCustomDBAxisGridEh::SetDrawMemoText(bool Value) {
  if (FDrawMemoText == Value) return;
  FDrawMemoText = Value;
  AxisBarLayoutChanged();
}

Integer TCustomDBAxisGridEh::FieldCount() const { return FDataLink ? FDataLink->FieldCount() : 0; }

TField* TCustomDBAxisGridEh::SelectedField() {
  const Integer I = GetSelectedIndex();
  if (I < 0 || I >= AxisBars()->Count()) return nullptr;
  return AxisBars()->Items(I)->Field();
}

// Selects the first bar bound to the field. A null field, or one that no bar shows, leaves the
// selection as it was; FocusControl in the link therefore compares SelectedField afterwards to
// learn whether the call took effect.
void TCustomDBAxisGridEh::SetSelectedField(TField* Value) {
  if (!Value) return;
  for (Integer I = 0; I < AxisBars()->Count(); ++I)
    if (AxisBars()->Items(I)->Field() == Value) {
      SetSelectedIndex(I);
      return;
    }
}

void TCustomDBAxisGridEh::SetReadOnly(bool Value) {
  if (FReadOnly == Value) return;
  FReadOnly = Value;
  Invalidate();
  // While the component is being read from a stream the bars and the data may not be complete yet,
  // so only the repaint is requested.
  if (!ComponentState().Contains(csReading)) {
    UpdateColumnCellWidths();
    DataSetDataChanged();
  }
}

// ---- layout lock ----------------------------------------------------------------------------------------------
void TCustomDBAxisGridEh::BeginUpdateLock() {
  if (FUpdateLock == 0) FLayoutChangedInUpdateLock = false;
  ++FUpdateLock;
}

// The rebuild runs when the count returns to 0, however many changes were noted meanwhile. With
// two nested locks and three AxisBarLayoutChanged calls the flag is simply set, the first
// EndUpdateLock does nothing more than count down, and the second rebuilds once.
void TCustomDBAxisGridEh::EndUpdateLock() {
  if (FUpdateLock > 0) --FUpdateLock;
  if (FUpdateLock == 0 && FLayoutChangedInUpdateLock && !FDestroying) {
    // Cleared before the call, since AxisBarLayoutChanged takes the locks again and would
    // otherwise start from a stale flag.
    FLayoutChangedInUpdateLock = false;
    AxisBarLayoutChanged();
  }
}

// Takes an update lock at every level but puts the collection into its own update state only at
// the outermost one. Close it with EndLayout, which rebuilds, or with EndLayoutWithoutRebuild,
// which does not do so itself.
void TCustomDBAxisGridEh::BeginLayout() {
  BeginUpdateLock();
  if (FLayoutLock == 0) AxisBars()->BeginUpdate();
  ++FLayoutLock;
}

// Succeeds only when neither lock is held, so a caller that gets true is the outermost one and
// owes an EndLayout.
bool TCustomDBAxisGridEh::TryBeginLayout() {
  if (FUpdateLock != 0 || FLayoutLock != 0) return false;
  BeginLayout();
  return true;
}

void TCustomDBAxisGridEh::EndLayout() {
  if (FLayoutLock == 0) return;
  // Unwinding sits in a guard so that an exception in the rebuild cannot leave the grid locked.
  // The guard runs after RebuildAxisBarLayout, which means that the rebuild itself still works
  // under both locks and that layout changes it causes are only flagged.
  auto Close = ScopeGuard([&] {
    if (FLayoutLock == 1) {
      AxisBars()->EndUpdate();
      // Drops the flags raised by the rebuild and by the collection's EndUpdate. Left set, they
      // would make the EndUpdateLock below start another rebuild for changes that have just been
      // dealt with.
      FLayoutChangedInUpdateLock = false;
    }
    if (FLayoutLock > 0) --FLayoutLock;
    EndUpdateLock();
    if (!FDestroying) {
      UpdateBoundaries();
      UpdateEditButtonsBoxPlacement();
    }
  });
  if (FLayoutLock == 1) RebuildAxisBarLayout();
}

// Releases one layout level and its update lock. The flag is left alone here, so if a change was
// noted under the lock, the last EndUpdateLock still brings a rebuild.
void TCustomDBAxisGridEh::EndLayoutWithoutRebuild() {
  if (FLayoutLock == 0) return;
  if (FLayoutLock == 1) AxisBars()->EndUpdate();
  --FLayoutLock;
  EndUpdateLock();
}

// The usual entry for any change that affects the bars. With no lock held it opens and closes a
// layout, and closing does the rebuild; under a lock it only leaves the flag for EndUpdateLock.
void TCustomDBAxisGridEh::AxisBarLayoutChanged() {
  if (TryBeginLayout())
    EndLayout();
  else if (FUpdateLock > 0)
    FLayoutChangedInUpdateLock = true;
}

void TCustomDBAxisGridEh::DeferLayoutChange() {
  if (HandleAllocated()) {
    TMsg Msg;
    // Looks into the queue without removing anything, so that repeated calls leave a single
    // rebuild message waiting instead of one for each call. Without a window handle nothing is
    // posted.
    if (!PeekMessage(&Msg, Handle(), CM_DEFERLAYOUTEH, CM_DEFERLAYOUTEH, PM_NOREMOVE))
      PostMessage(Handle(), CM_DEFERLAYOUTEH, WPARAM(GetLayoutMessageParam()), 0);
  }
  EndLayoutWithoutRebuild();
  if (FUpdateLock > 0) EndUpdateLock();
}

namespace {
void ApplyWindowIme(HWND Wnd, TImeMode Mode, const TImeName& Name) {
  SetWindowImeName(Wnd, Name);
  SetWindowImeMode(Wnd, ime::TImeMode(Mode));
}
}  // namespace

void TCustomDBAxisGridEh::WndProc(TMessage& Message) {
  // The posted message from DeferLayoutChange arrives here, once the code that asked for it has
  // returned to the message loop. If a layout or update is still open then, the request goes back
  // through DeferLayoutChange.
  if (Message.Msg == CM_DEFERLAYOUTEH) {
    if (TryBeginLayout())
      EndLayout();
    else
      DeferLayoutChange();
    return;
  }
  if (Message.Msg == CM_FONTCHANGED) {
    // The base class handles the change first, so the bars refresh their default fonts from the
    // grid's new font and not from the old one.
    TCustomGridEh::WndProc(Message);
    CMFontChangedAxis();
    return;
  }
  if (Message.Msg == WM_SETFOCUS) {
    // Coming back from the grid's own editor the bar has not changed.
    const HWND From = HWND(Message.WParam);
    if (!(InplaceEditor() && From && InplaceEditor()->HandleAllocated() &&
          (From == InplaceEditor()->Handle() || IsChild(InplaceEditor()->Handle(), From))))
      UpdateImeForSelectedBar();
    // What the platform does for a window taking the focus: its input method follows its IME settings.
    TCustomGridEh::WndProc(Message);
    // The IME settings were chosen for the selected bar before the base call and are applied to
    // the window after it, so that nothing done by the base handler replaces them.
    if (SysLocale.FarEast && HandleAllocated()) ApplyWindowIme(Handle(), FImeMode, FImeName);
    if (IsFocusedWithin() != FSelectionActive) UpdateSelectionActive();
    return;
  } else if (Message.Msg == WM_KILLFOCUS) {
    TCustomGridEh::WndProc(Message);
    if (!FDestroying && IsFocusedWithin() != FSelectionActive) UpdateSelectionActive();
    return;
  } else if (Message.Msg == CM_WANTSPECIALKEY) {
    TCustomGridEh::WndProc(Message);
    // Escape belongs to the grid while the record has changes to cancel, not to the form's cancel button.
    TDataSet* DS = FDataLink ? FDataLink->DataSet() : nullptr;
    // Set after the base call, because the base handler could otherwise overwrite the result.
    if (Message.WParam == VK_ESCAPE && DS && DS->Modified()) Message.Result = 1;
    return;
  } else if (Message.Msg == CM_SYSCOLORCHANGE) {
    TCustomGridEh::WndProc(Message);
    ClearButtonsBitmapCache();
    return;
  } else if (Message.Msg == WM_CANCELMODE) {
    TCustomGridEh::WndProc(Message);
    if (TInCellPlaceBoxEh* Box = FMouseDownInCellPlaceBox) {
      // The pointer is cleared before CancelMouse runs, so anything that comes back into the grid
      // from there no longer sees a pressed box.
      FMouseDownInCellPlaceBox = nullptr;
      Box->CancelMouse();
    }
    return;
  } else if (Message.Msg == WM_IME_STARTCOMPOSITION) {
    TCustomGridEh::WndProc(Message);
    ShowEditor();
    return;
  }
  // The positions are noted before the message is dispatched, so the handlers run by the base
  // class already see the current ones. The GET_X and GET_Y macros keep the sign, which matters
  // when the mouse is captured and moves left of or above the client area.
  if (Message.Msg == WM_LBUTTONDOWN || Message.Msg == WM_RBUTTONDOWN || Message.Msg == WM_MBUTTONDOWN) {
    FDownMousePos = TPoint(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
    FDownMouseMessageTime = Integer(GetMessageTimeEh());
  } else if (Message.Msg == WM_MOUSEMOVE) {
    FMoveMousePos = TPoint(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
  }
  TCustomGridEh::WndProc(Message);
}

void TCustomDBAxisGridEh::CMFontChangedAxis() {
  if (!FAxisBars) return;
  BeginLayout();
  auto End = ScopeGuard([&] { EndLayout(); });
  for (Integer I = 0; I < AxisBars()->Count(); ++I) {
    AxisBars()->Items(I)->RefreshDefaultFont();
    AxisBars()->Items(I)->Title()->RefreshDefaultFont();
  }
}

// Brings the bars into line with the data set. Call it through the layout lock, never directly:
// EndLayout relies on the locks being held meanwhile. It clears stale automatic bars, rebuilds the
// field map, then either binds customized bars to their fields or regenerates the automatic ones.
// While loading or destroying it returns at once, so Loaded has to ask for the layout again.
void TCustomDBAxisGridEh::RebuildAxisBarLayout() {
  if (ComponentState().Contains(csLoading) || FDestroying) return;
  // This rebuild already covers what a waiting deferred message would ask for, so the message is
  // taken out of the queue.
  if (HandleAllocated()) RemovePendingMessageEh(Handle(), CM_DEFERLAYOUTEH);
  LockPaint();
  auto Unlock = ScopeGuard([&] { UnlockPaint(); });
  ++FRebuildCount;
  // The bars may go away: the box lets go of their buttons until the current cell sets it up again.
  ForgetEditButtonsBoxButtons();
  TGridAxisBarsEh* Bars = AxisBars();
  TAxisGridDataLinkEh* Link = DataLink();
  // Automatic bars ahead of stored ones are stale leftovers of an earlier default layout.
  bool SeenNonStored = false, StoredAfter = false;
  for (Integer I = 0; I < Bars->Count(); ++I) {
    if (Bars->Items(I)->IsNotStored())
      SeenNonStored = true;
    else if (SeenNonStored)
      StoredAfter = true;
  }
  if (StoredAfter)
    for (Integer I = Bars->Count() - 1; I >= 0; --I)
      if (Bars->Items(I)->IsNotStored()) delete Bars->Items(I);
  // The old map must go before BuildFieldMap, because AddMapping only appends. With a closed link
  // the map stays empty and GetFields returns null for every index.
  Link->ClearMapping();
  if (Link->Active()) BuildFieldMap();
  if (Bars->State() == csCustomized) {
    BindCustomizedBars();
  } else {
    if (Link->Active() || !Link->DefaultFields()) {
      for (Integer I = Bars->Count() - 1; I >= 0; --I) {
        TField* F = Bars->Items(I)->Field();
        // A bar is kept only if its field is still in the new map, for instance not if the field
        // has been hidden since. A closed link has an empty map, so all automatic bars go,
        // whichever branch is taken.
        bool Mapped = false;
        for (Integer J = 0; F && J < Link->FieldCount() && !Mapped; ++J) Mapped = Link->GetFields(J) == F;
        if (!F || !Mapped) delete Bars->Items(I);
      }
    } else {
      Bars->Clear();
    }
    if (Bars->MatchDefaultBarsToFields()) {
      // With no fields and no bars this still gives one pass; GetFields(0) is then null and a
      // single unbound bar is added, so the grid is not left without bars.
      const Integer Passes = std::max<Integer>(Link->FieldCount(), Bars->Count() == 0 ? 1 : 0);
      // Reorders existing bars to follow the fields, adding those that are missing, so a surviving
      // bar keeps its settings. With fields A, B, C and bars C, A: pass 0 finds A at 1 and moves
      // it to 0; pass 1 finds no B, appends one at 2 and moves it to 1; pass 2 finds C already at
      // 2.
      for (Integer I = 0; I < Passes; ++I) {
        TField* F = Link->GetFields(I);
        TAxisBarEh* Bar = nullptr;
        if (F) {
          for (Integer J = I; J < Bars->Count() && !Bar; ++J)
            if (Bars->Items(J)->Field() == F) Bar = Bars->Items(J);
          if (!Bar) {
            Bar = Bars->AddAutomaticBar();
            Bar->SetField(F);
          }
        } else {
          Bar = Bars->AddAutomaticBar();
        }
        if (Bar->Index() != I && I < Bars->Count()) Bar->TCollectionItem::SetIndex(I);
      }
    } else if (!Bars->UseSingleDefaultBar()) {
      Bars->Clear();
      for (Integer I = 0; I < Link->FieldCount(); ++I) Bars->AddAutomaticBar()->SetField(Link->GetFields(I));
    } else if (Bars->Count() == 0) {
      Bars->AddAutomaticBar();
    }
  }
  // The list may still hold pointers to bars deleted above, so it must not outlive the rebuild.
  // Whoever needs the visible bars has to fill it again.
  FVisibleAxisBars->Clear();
}

void TCustomDBAxisGridEh::BindCustomizedBars() {
  TAxisGridDataLinkEh* Link = DataLink();
  for (Integer I = 0; I < AxisBars()->Count(); ++I) {
    TAxisBarEh* Bar = AxisBars()->Items(I);
    // Fields can be looked up while the data set is open, or when it has fields defined by hand,
    // which exist even when it is closed. Otherwise the automatically created fields are gone and
    // a bar must not keep a pointer to one.
    if (Link->Active() || !Link->DefaultFields())
      Bar->BindField();
    else
      Bar->SetField(nullptr);
  }
}

// Fills the link's map, which must be empty beforehand. For customized bars there is one entry per
// bar, so map index and bar index agree even where a name has no field; otherwise there is one
// entry per visible field, in data-set order.
void TCustomDBAxisGridEh::BuildFieldMap() {
  TAxisGridDataLinkEh* Link = DataLink();
  TDataSet* DS = Link->DataSet();
  if (!DS) return;
  if (AxisBars()->State() == csCustomized) {
    Link->SetSparseMap(true);
    for (Integer I = 0; I < AxisBars()->Count(); ++I) Link->AddMapping(AxisBars()->Items(I)->FieldName());
  } else {
    Link->SetSparseMap(false);
    for (Integer I = 0; I < DS->Fields()->Count(); ++I) {
      TField* F = DS->Fields()->Fields(I);
      if (F->Visible()) Link->AddMapping(F->FieldName());
    }
  }
}

void TCustomDBAxisGridEh::DataLinkActiveChanged(bool Active) {
  if (FDestroying || ComponentState().Contains(csDestroying)) return;
  // The editor is hidden before the rebuild, which may delete the bar it is editing for.
  if (!Active) HideEditor();
  AxisBarLayoutChanged();
  if (Active && IsDataEditorAllowed() && Options().Contains(goAlwaysShowEditorEh)) ShowEditor();
  if (!ComponentState().Contains(csLoading)) AxisBars()->ActiveChanged();
}

// ---- data source ----------------------------------------------------------------------------------------------
void TCustomDBAxisGridEh::SetDataSource(TDataSource* Value) {
  TDataSource* Old = DataLink()->DataSource();
  if (Value == Old) return;
  // At design time a data source made for this grid belongs to it: replacing it deletes it, after asking.
  const bool Designing = ComponentState().Contains(csDesigning) && !ComponentState().Contains(csLoading);
  TDataSource* ToDelete = nullptr;
  TDataSource* SideOwned = nullptr;
  if (Designing) {
    if (auto* Owned = dynamic_cast<ISideOwnedComponentEh*>(Old); Owned && Owned->SideParentIs(this)) ToDelete = Old;
    if (auto* Owned = dynamic_cast<ISideOwnedComponentEh*>(Value); Owned && Owned->SideParentIs(nullptr))
      SideOwned = Value;
  }
  if (ToDelete && !FDestroying) {
    const String Q = "\"";
    const String Text = "Component " + Q + ToDelete->Name() + Q + " belongs to " + Q + Name() + Q +
                        "and will be deleted if DataSource property is assigned by a new component or nil.\r\n" +
                        "Do you want to assign new component to the DataSource property and delete " + Q +
                        ToDelete->Name() + Q + " ?";
    if (MessageDlg(Text, mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0) != mrYes) {
      // The new source was not yet taken over by anybody, so refusing the question, like a failed
      // assignment below, would leave it without an owner; it is deleted instead. The grid keeps
      // its old source.
      delete SideOwned;
      return;
    }
  }
  try {
    DataLink()->SetDataSource(Value);
    if (Value) Value->FreeNotification(this);
  } catch (...) {
    delete SideOwned;
    throw;
  }
  if (SideOwned) dynamic_cast<ISideOwnedComponentEh*>(SideOwned)->AssignSideParent(this);
  // Comes last, when the link already holds the new source. The removal notice this delete sends
  // then no longer matches the link's source, so Notification does not clear the one just set.
  // Deleting null is harmless when there was nothing to replace.
  delete ToDelete;
}

bool TCustomDBAxisGridEh::CanSideOwnThroughProperty(const String& PropertyName) {
  return PropertyName != "DataSource";
}

bool TCustomDBAxisGridEh::CanSideOwnComponent(TComponent* Component) {
  return dynamic_cast<TDataSource*>(Component) != nullptr;
}

// Multiplies the font sizes by M / D; MulDiv rounds to the nearest whole number, so size 10 at 120
// / 96 gives 12.5 and becomes 13. Equal values or a zero divisor change nothing.
void TCustomDBAxisGridEh::ChangeScale(Integer M, Integer D, bool IsDpiChange) {
  (void)IsDpiChange;
  if (M == D || D == 0) return;
  // Each font keeps its own proportion to the others: a bar or title with a larger font stays larger.
  if (!ParentFont())
    if (TFont* TF = GetTitleFont()) TF->SetSize(MulDiv(TF->Size(), M, D));
  if (FAxisBars) {
    AxisBars()->BeginUpdate();
    auto End = ScopeGuard([&] { AxisBars()->EndUpdate(); });
    for (Integer I = 0; I < AxisBars()->Count(); ++I) {
      TAxisBarEh* B = AxisBars()->Items(I);
      // Only a font assigned to the bar itself is scaled here. A bar without cvFont is left out,
      // so its size is not treated as a setting of its own.
      if (B->AssignedValues().Contains(cvFont)) B->Font()->SetSize(MulDiv(B->Font()->Size(), M, D));
      if (B->AssignedValues().Contains(cvTitleFont))
        B->Title()->Font()->SetSize(MulDiv(B->Title()->Font()->Size(), M, D));
    }
  }
  // A font taken from the parent is scaled with the parent.
  if (!ParentFont()) Font()->SetSize(MulDiv(Font()->Size(), M, D));
}

// Each run starts from the settings saved in CreateWnd and then lays the selected bar's stored
// ones over them. Without that first step a bar with no IME settings would inherit those of the
// bar selected before it.
void TCustomDBAxisGridEh::UpdateImeForSelectedBar() {
  if (!SysLocale.FarEast) return;
  if (FAxisBars && AxisBars()->Count() > 0) {
    FImeName = FOriginalImeName;
    FImeMode = FOriginalImeMode;
    const Integer I = SelectedIndex();
    if (I >= 0 && I < AxisBars()->Count()) {
      TAxisBarEh* B = AxisBars()->Items(I);
      if (B->IsImeNameStored()) FImeName = B->ImeName();
      if (B->IsImeModeStored()) FImeMode = B->ImeMode();
    }
  }
  if (InplaceEditor()) {
    InplaceEditor()->SetImeName(FImeName);
    InplaceEditor()->SetImeMode(FImeMode);
  }
}

void TCustomDBAxisGridEh::UpdateIme() {
  if (!SysLocale.FarEast) return;
  UpdateImeForSelectedBar();
  if (HandleAllocated()) ApplyWindowIme(Handle(), FImeMode, FImeName);
}

// Drops the references to a component that is being removed, so that no bar keeps a dangling
// pointer to a menu, image list, list source or field. It looks at FAxisBars directly, since
// creating bars only to search them would be pointless.
void TCustomDBAxisGridEh::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomGridEh::Notification(AComponent, Operation);
  if (Operation != opRemove || FDestroying || !FAxisBars) return;
  TGridAxisBarsEh* Bars = FAxisBars.get();
  if (auto* Menu = dynamic_cast<TPopupMenu*>(AComponent)) {
    for (Integer I = 0; I < Bars->Count(); ++I) {
      TAxisBarEh* B = Bars->Items(I);
      if (B->PopupMenuProp() == Menu) B->SetPopupMenu(nullptr);
      if (B->Title()->PopupMenu() == Menu) B->Title()->SetPopupMenu(nullptr);
    }
  } else if (auto* Images = dynamic_cast<TCustomImageList*>(AComponent)) {
    for (Integer I = 0; I < Bars->Count(); ++I)
      if (Bars->Items(I)->ImageList() == Images) Bars->Items(I)->SetImageList(nullptr);
  } else if (auto* Source = dynamic_cast<TDataSource*>(AComponent)) {
    for (Integer I = 0; I < Bars->Count(); ++I)
      if (Bars->Items(I)->DropDownBox()->ListSource() == Source) Bars->Items(I)->DropDownBox()->SetListSource(nullptr);
    if (FDataLink && Source == FDataLink->DataSource()) SetDataSource(nullptr);
  } else if (auto* Field = dynamic_cast<TField*>(AComponent)) {
    if (!FDataLink) return;
    TDataSet* DS = FDataLink->DataSet();
    // With no data set, or with its controls disabled, the field pointers are simply cleared and
    // no rebuild is started. Otherwise the affected bars are released under a layout lock and the
    // layout is built again.
    const bool JustClear = !DS || DS->ControlsDisabled();
    bool Rebind = false;
    for (Integer I = 0; I < Bars->Count(); ++I) {
      TAxisBarEh* B = Bars->Items(I);
      if (B->FField != Field) continue;
      if (JustClear)
        B->FField = nullptr;
      else
        Rebind = true;
    }
    if (Rebind) {
      BeginLayout();
      for (Integer I = 0; I < Bars->Count(); ++I)
        if (Bars->Items(I)->FField == Field) Bars->Items(I)->SetField(nullptr);
      // The state is read again after the bars have let go. DeferLayoutChange closes the layout
      // opened above and leaves the rebuild to a posted message, while EndLayout does it on the
      // spot.
      if (!DS || DS->ControlsDisabled())
        DeferLayoutChange();
      else
        EndLayout();
    }
  }
}

// ---- streaming ------------------------------------------------------------------------------------------------
bool TCustomDBAxisGridEh::AxisBarsStored(TFiler* Filer) {
  auto* Ancestor = dynamic_cast<TCustomDBAxisGridEh*>(Filer->Ancestor());
  if (!Ancestor) return AxisBars()->State() == csCustomized;
  if (Ancestor->AxisBars()->State() != AxisBars()->State()) return true;
  // Equal collections write the same stream.
  TMemoryStream Mine, Theirs;
  AxisBars()->SaveToStream(&Mine);
  Ancestor->AxisBars()->SaveToStream(&Theirs);
  return Mine.Size() != Theirs.Size() || std::memcmp(Mine.Memory(), Theirs.Memory(), size_t(Mine.Size())) != 0;
}

void TCustomDBAxisGridEh::ReadAxisBars(TReader* Reader) {
  AxisBars()->Clear();
  // Consumes the value marker that stands before a collection in the stream; ReadCollection
  // expects the reader to be past it.
  Reader->ReadValue();
  Reader->ReadCollection(AxisBars());
}

void TCustomDBAxisGridEh::WriteAxisBars(TWriter* Writer) { Writer->WriteCollection(AxisBars()); }

void TCustomDBAxisGridEh::DefineProperties(TFiler* Filer) {
  TCustomGridEh::DefineProperties(Filer);
  String Name;
  GetAxisBarsPropertyName(Name);
  Filer->DefineProperty(
      Name, [this](TReader* R) { ReadAxisBars(R); }, [this](TWriter* W) { WriteAxisBars(W); }, AxisBarsStored(Filer));
  // Design-time information: layouts may carry it; a running program has none to keep.
  Filer->DefineProperty("DesignInfoCollection", [](TReader* R) { R->SkipValue(); }, [](TWriter*) {}, false);
}

// ---- lifecycle ------------------------------------------------------------------------------------------------
void TCustomDBAxisGridEh::Loaded() {
  // The base call ends the loading state, during which RebuildAxisBarLayout refuses to work. Only
  // after it can the bars read from the stream be bound, first by a direct rebuild and then again
  // by the posted message.
  TCustomGridEh::Loaded();
  AxisBarLayoutChanged();
  DeferLayoutChange();
}

void TCustomDBAxisGridEh::CreateWnd() {
  // Layout changes raised while the window is being created are collected, and the guard turns
  // them into one rebuild when the method is left.
  BeginUpdateLock();
  auto End = ScopeGuard([&] { EndUpdateLock(); });
  TCustomGridEh::CreateWnd();
  FInplaceEditorButtonWidth = Flat() ? DefaultEditButtonWidthEh() : GetSystemMetrics(SM_CXVSCROLL);
  // These two are the baseline that UpdateImeForSelectedBar returns to for a bar without IME
  // settings of its own.
  FOriginalImeName = FImeName;
  FOriginalImeMode = FImeMode;
}

void TCustomDBAxisGridEh::Invalidate() {
  if (FDestroying) return;
  TCustomGridEh::Invalidate();
  if (FCellPlaceBoxVisibleList) FCellPlaceBoxVisibleList->Invalidate();
}

void TCustomDBAxisGridEh::InvalidateRect(const TGridRect& ARect) {
  TCustomGridEh::InvalidateRect(ARect);
  if (FCellPlaceBoxVisibleList) FCellPlaceBoxVisibleList->Invalidate();
}

void TCustomDBAxisGridEh::RolStartVisPosChanged(Int64 OldHorzPos, Int64 OldVertPos) {
  if (FCellPlaceBoxVisibleList) FCellPlaceBoxVisibleList->Invalidate();
  TCustomGridEh::RolStartVisPosChanged(OldHorzPos, OldVertPos);
  UpdateEditButtonsBoxPlacement();
}

// ---- window frame ---------------------------------------------------------------------------------------------
void TCustomDBAxisGridEh::CreateParams(TCreateParams& Params) {
  TCustomGridEh::CreateParams(Params);
  Params.Style &= ~DWORD(WS_BORDER);
  if (FBorder && FBorder->ExtendedDraw()) {
    Params.ExStyle &= ~DWORD(WS_EX_CLIENTEDGE);
    FBorderWidth = BorderStyle() == bsSingle ? 1 : 0;
  } else {
    FBorderWidth = 0;
    // A grid without a border (a pop-up's inner grid) stays without one.
    if (BorderStyle() == bsSingle) Params.ExStyle |= WS_EX_CLIENTEDGE;
  }
  // Keeps the grid's own painting out of child windows such as the edit-buttons box and the
  // inplace editor.
  Params.Style |= WS_CLIPCHILDREN;
}

TRect TCustomDBAxisGridEh::GetNonClientInsets() const {
  TRect R = TCustomGridEh::GetNonClientInsets();
  if (FBorderWidth == 0 || !FBorder) return R;
  const TEdgeBorders E = FBorder->EdgeBorders();
  if (E.Contains(ebLeft)) R.Left += FBorderWidth;
  if (E.Contains(ebTop)) R.Top += FBorderWidth;
  if (E.Contains(ebRight)) R.Right += FBorderWidth;
  if (E.Contains(ebBottom)) R.Bottom += FBorderWidth;
  return R;
}

void TCustomDBAxisGridEh::PaintNonClient(TCanvas* ACanvas) {
  TCustomGridEh::PaintNonClient(ACanvas);
  PaintNonClientBorder(ACanvas);
}

void TCustomDBAxisGridEh::PaintNonClientBorder(TCanvas* ACanvas) {
  if (FBorderWidth == 0 || !FBorder || !ACanvas) return;
  TRect R(0, 0, Width(), Height());
  const TEdgeBorders E = FBorder->EdgeBorders();
  if (FBorder->Color() == clDefault) {
    UINT Flags = 0;
    if (E.Contains(ebLeft)) Flags |= BF_LEFT;
    if (E.Contains(ebTop)) Flags |= BF_TOP;
    if (E.Contains(ebRight)) Flags |= BF_RIGHT;
    if (E.Contains(ebBottom)) Flags |= BF_BOTTOM;
    if (!Ctl3D()) Flags |= BF_MONO;
    DrawEdge(ACanvas, &R, BDR_SUNKENOUTER, Flags);
    return;
  }
  ACanvas->Pen()->SetColor(FBorder->Color());
  ACanvas->Pen()->SetWidth(1);
  // Polyline does not draw its last point, so the ends go one pixel past the edge. In a window 20
  // high the left line runs from 19 to -1 and so covers 19 down to 0.
  if (E.Contains(ebLeft)) ACanvas->Polyline({TPoint(R.Left, R.Bottom - 1), TPoint(R.Left, R.Top - 1)});
  if (E.Contains(ebTop)) ACanvas->Polyline({TPoint(R.Left, R.Top), TPoint(R.Right, R.Top)});
  if (E.Contains(ebRight)) ACanvas->Polyline({TPoint(R.Right - 1, R.Top), TPoint(R.Right - 1, R.Bottom)});
  if (E.Contains(ebBottom)) ACanvas->Polyline({TPoint(R.Right - 1, R.Bottom - 1), TPoint(R.Left - 1, R.Bottom - 1)});
}

// SWP_FRAMECHANGED makes the system ask for the non-client size again, so changed border settings
// reach GetNonClientInsets. Size, position and order of the window stay as they are.
void TCustomDBAxisGridEh::UpdateNonClientFrame() {
  if (HandleAllocated())
    SetWindowPos(Handle(), nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
}

// ---- the edit-buttons box beside the current cell ---------------------------------------------------------
TEditButtonsBoxEh* TCustomDBAxisGridEh::GetEditButtonsBox() {
  if (!FEditButtonsBox) {
    FEditButtonsBox = new TEditButtonsBoxEh(this);
    FEditButtonsBox->SetBounds(0, 0, 0, 0);
    FEditButtonsBox->SetVisible(false);
    FEditButtonsBox->SetParent(this);
    FEditButtonsBox->OnCreateEditButtonControl = [this](TEditButtonControlEh*& C) { CreateEditButtonControl(C); };
  }
  return FEditButtonsBox;
}

void TCustomDBAxisGridEh::CreateEditButtonControl(TEditButtonControlEh*& Control) {
  Control = NewEditButtonControlEh(this);
  Control->SetControlStyle(ControlStyle() + csReplicatable);
}

// Hides the box when no bar is selected, when the bar needs no box, or when the bar's setup
// reports false. It runs after each EndLayout and after scrolling, because both can move the
// current cell.
void TCustomDBAxisGridEh::UpdateEditButtonsBoxPlacement() {
  if (FDestroying || ComponentState().Contains(csDestroying)) return;
  TAxisBarEh* Bar = FAxisBars ? SelectedAxisBar() : nullptr;
  if (!Bar || !Bar->NeedEditButtonsBox()) {
    HideEditButtonsBox();
    return;
  }
  TRect Cell = CellRect(Col(), Row(), true), Box;
  Bar->GetEditButtonsBoxRect(Cell, Box);
  if (!Bar->SetupEditButtonsBox(GetEditButtonsBox(), Box)) HideEditButtonsBox();
}

// Needed before bars are deleted: the box survives and would otherwise keep pointers to their
// buttons. The button controls themselves stay and are only disconnected.
void TCustomDBAxisGridEh::ForgetEditButtonsBoxButtons() {
  if (!FEditButtonsBox) return;
  FEditButtonsBox->SetVisible(false);
  for (auto& Line : FEditButtonsBox->BtnCtlList()) Line.EditButton = nullptr;
}

void TCustomDBAxisGridEh::HideEditButtonsBox() {
  if (FEditButtonsBox && FEditButtonsBox->Visible()) FEditButtonsBox->SetVisible(false);
}

bool TCustomDBAxisGridEh::EditButtonsBoxVisible() { return FEditButtonsBox && FEditButtonsBox->Visible(); }

void TCustomDBAxisGridEh::Paint() {
  // The invalidating and scrolling methods mark the list as out of date, and it is brought up to
  // date here, once per paint, before the base class draws the cells.
  if (FCellPlaceBoxVisibleList && !FCellPlaceBoxVisibleList->BufferValid()) FCellPlaceBoxVisibleList->UpdateData();
  TCustomGridEh::Paint();
}

// ---- public operations ----------------------------------------------------------------------------------------
TRect TCustomDBAxisGridEh::CellRect(Integer ACol, Integer ARow, bool IncludeCellLines) {
  TRect R = CalcCellRect(ACol, ARow);
  if (!IncludeCellLines) ExcludeCellLines(ACol, ARow, R);
  return R;
}

TRect TCustomDBAxisGridEh::CellRectAbs(Integer ACol, Integer ARow, bool IncludeCellLines) {
  TRect R = CalcCellRectAbs(ACol, ARow);
  if (!IncludeCellLines) ExcludeCellLines(ACol, ARow, R);
  return R;
}

// Takes the grid lines off the cell's area. A cell 100..180 with a line of width 1 becomes
// 100..179, or 101..180 in right-to-left layout, where the vertical line lies on the left. A
// rectangle narrower than its column keeps its full width, since it is already cut short.
void TCustomDBAxisGridEh::ExcludeCellLines(Integer ACol, Integer ARow, TRect& Rect) {
  if (IsCellLineVisible(ACol, ARow, cbtRightEh) && ACol < ColCount() && Rect.Width() >= ColWidths(ACol)) {
    if (UseRightToLeftAlignment())
      Rect.Left += GridLineWidth();
    else
      Rect.Right -= GridLineWidth();
  }
  if (IsCellLineVisible(ACol, ARow, cbtBottomEh)) Rect.Bottom -= GridLineWidth();
}

bool TCustomDBAxisGridEh::DataSetActive() const {
  return FDataLink && FDataLink->Active() && FDataLink->DataSet() && FDataLink->DataSet()->Active();
}

// Compares names without regard to case and returns the first match, so of several bars with the
// same field name only the lowest index is found. Returns null if there is none; GetFieldAxisBars
// raises an error instead.
TAxisBarEh* TCustomDBAxisGridEh::FindFieldColumn(const String& FieldName) const {
  for (Integer I = 0; I < AxisBars()->Count(); ++I)
    if (AnsiCompareText(AxisBars()->Items(I)->FieldName(), FieldName) == 0) return AxisBars()->Items(I);
  return nullptr;
}

TAxisBarEh* TCustomDBAxisGridEh::GetFieldAxisBars(const String& FieldName) const {
  TAxisBarEh* Bar = FindFieldColumn(FieldName);
  if (!Bar) RaiseGridOperationErrorEh(Format(GridLibLanguageConsts()->FieldNameNotFound(), {FieldName}));
  return Bar;
}

TField* TCustomDBAxisGridEh::GetFields(Integer FieldIndex) const { return DataLink()->GetFields(FieldIndex); }

// False both for an index outside the map and for an entry whose name had no field, as
// GetMappedFieldIndex returns -1 for either.
bool TCustomDBAxisGridEh::ValidFieldIndex(Integer FieldIndex) const {
  return DataLink()->GetMappedFieldIndex(FieldIndex) != -1;
}

bool TCustomDBAxisGridEh::IsMouseInRect(const TRect& ARect) {
  return FMouseInControl && PtInRectEh(ARect, FMoveMousePos);
}

// Converts cell coordinates to client pixels and calls the system function, not the grid's own
// InvalidateRect, which takes cells and would also mark the place-box list as out of date.
void TCustomDBAxisGridEh::InvalidateGridRect(const TGridRect& GridRect) {
  if (!HandleAllocated()) return;
  TRect R;
  BoxRect(GridRect.Left, GridRect.Top, GridRect.Right, GridRect.Bottom, true, R);
  ::InvalidateRect(Handle(), &R, false);
}

bool TCustomDBAxisGridEh::EditorVisible() { return InplaceEditor() && InplaceEditor()->Visible(); }

// Reading uses up the time: it is set to 0, so a second call for the same press returns 0, while
// the position stays available.
void TCustomDBAxisGridEh::GetLastMouseDown(TPoint& Pos, Integer& MessageTime) {
  Pos = ClientToScreen(FDownMousePos);
  MessageTime = FDownMouseMessageTime;
  FDownMouseMessageTime = 0;
}

// Climbs from the focused window to the grid, so the inplace editor and other child windows count
// as well. For an owned pop-up window GetParent returns the owner, which lets the climb continue
// from there.
bool TCustomDBAxisGridEh::IsFocusedWithin() {
  if (!HandleAllocated()) return false;
  for (HWND W = GetFocus(); W; W = GetParent(W))
    if (W == Handle()) return true;
  return false;
}

bool TCustomDBAxisGridEh::AcquireFocus() {
  auto FocusHere = [this] { return Focused() || (InplaceEditor() && InplaceEditor()->Focused()); };
  if (FocusHere()) return true;
  // True here means that the caller may go on, not that the grid has the focus: it is also
  // returned when the grid is set not to take the focus, cannot take it, or is being designed.
  if (!FAcquireFocus || !CanFocus() || ComponentState().Contains(csDesigning)) return true;
  SetFocus();
  if (FocusHere()) return true;
  // An MDI frame does not pass the focus on by itself: the window takes it directly.
  TForm* F = Screen ? Screen->ActiveForm() : nullptr;
  if (F && F->FormStyle() == fsMDIForm && HandleAllocated()) {
    SetFocusEh(Handle());
    return FocusHere();
  }
  return false;
}

void TCustomDBAxisGridEh::UpdateSelectionActive() {
  Invalidate();
  FSelectionActive = IsFocusedWithin();
}

void TCustomDBAxisGridEh::DoEnter() {
  TCustomControlEh::DoEnter();
  UpdateSelectionActive();
}

void TCustomDBAxisGridEh::DoExit() {
  TCustomGridEh::DoExit();
  UpdateSelectionActive();
}

// Restarts only if the interval changes, so repeated calls with the same value do not put off the
// next tick. It names the base ControlGridTimer explicitly, because the grid's own override leads
// back to StartTimer and would recurse. A negative interval is passed on as 0.
void TCustomDBAxisGridEh::StartTimer(Integer Interval) {
  if (FTimerActive && FTimerInterval == Interval) return;
  if (FTimerActive) TCustomGridEh::ControlGridTimer(false, 0);
  TCustomGridEh::ControlGridTimer(true, Cardinal(std::max<Integer>(Interval, 0)));
  FTimerInterval = Interval;
  FTimerActive = true;
}

void TCustomDBAxisGridEh::StopTimer() {
  if (!FTimerActive) return;
  TCustomGridEh::ControlGridTimer(false, 0);
  FTimerActive = false;
  FTimerInterval = -1;
}

void TCustomDBAxisGridEh::ControlGridTimer(bool Enable, Cardinal Interval) {
  if (Enable)
    StartTimer(Integer(Interval));
  else
    StopTimer();
}

// The default uses the cell's absolute rectangle without its grid lines, so the editor does not
// cover them; the bar plays no part.
void TCustomDBAxisGridEh::GetCellEditorRect(Integer ACol, Integer ARow, TRect& Rect, TAxisBarEh* AxisBar) {
  (void)AxisBar;
  Rect = CellRectAbs(ACol, ARow, false);
}

bool TCustomDBAxisGridEh::IsCell3D(Integer ACol, Integer ARow, const TGridDrawState& State) {
  (void)ACol;
  (void)ARow;
  return State.Contains(gdFixed);
}

TGridCellFillStyleEh TCustomDBAxisGridEh::GetFixedCellFillStyle() {
  if (Flat()) return cfstSolidEh;
  return ThemesEnabledEh() ? cfstThemedEh : cfstSolidEh;
}

TFont* TCustomDBAxisGridEh::GetTitleFont() {
  throw Exception("Write TCustomDBAxisGridEh.GetTitleFont in the inherited class");
}

void TCustomDBAxisGridEh::SetTitleFont(TFont*) {
  throw Exception("Write TCustomDBAxisGridEh.SetTitleFont in the inherited class");
}

void TCustomDBAxisGridEh::SetSelectedIndex(Integer) {
  throw Exception(" TCustomDBAxisGridEh.SetSelectedIndex must be realized in the inherited class.");
}

void TCustomDBAxisGridEh::UpdateCellTextBoundsAtPos(Integer, Integer) {
  throw Exception(" UpdateCellTextBoundsAtPos must be realized in the inherited class.");
}

void TCustomDBAxisGridEh::UpdatePlaceBoxListForCell(Integer, Integer, TInCellPlaceBoxEh*) {
  throw Exception("Realize TCustomDBAxisGridEh.UpdatePlaceBoxListForCell in an inherited class");
}

// Looks at the first waiting WM_USER message only and leaves it in the queue. It matches when the
// message carries this window's handle in wParam and the given lParam.
bool TCustomDBAxisGridEh::HasPendingUserMessage(LPARAM LParam) {
  if (!HandleAllocated()) return false;
  TMsg Msg;
  if (!PeekMessage(&Msg, Handle(), WM_USER, WM_USER, PM_NOREMOVE)) return false;
  return Msg.wParam == WPARAM(Handle()) && Msg.lParam == LParam;
}

void TCustomDBAxisGridEh::DoEditButtonClick(TObject* Sender, bool& Handled) {
  (void)Sender;
  (void)Handled;
  if (OnEditButtonClick) OnEditButtonClick(this);
}

void TCustomDBAxisGridEh::EditButtonDefaultAction(TAxisBarEh* AxisBar, TControl* EditControl,
                                                  TInCellPlaceBoxEh* PlaceBox, TEditButtonEh* EditButton,
                                                  TEditButtonControlEh* EditButtonControl,
                                                  const TRect& EditControlScreenRect, bool IsMouseDown,
                                                  bool& Handled) {
  GetAxisGridCenter()->EditButtonDefaultAction(this, AxisBar, EditControl, PlaceBox, EditButton, EditButtonControl,
                                               EditControlScreenRect, IsMouseDown, Handled);
}

void TCustomDBAxisGridEh::FormSystemPopupMenuForColumn(TAxisBarEh* AxisBar, TPopupMenu* APopupMenu) {
  GetAxisGridCenter()->FormSystemPopupMenuForColumn(this, AxisBar, APopupMenu);
}

void TCustomDBAxisGridEh::GetAxisBarCellCoord(TAxisBarEh* AxisBar, Integer& ACol, Integer& ARow) {
  (void)AxisBar;
  ACol = Col();
  ARow = Row();
}

// The list receives the data set's own field objects, so it must not be one that frees its items.
// Without a source or data set it stays unchanged.
void TCustomDBAxisGridEh::FillFieldListForBars(TObjectList* List) {
  TDataSet* DS = DataSource() ? DataSource()->DataSet() : nullptr;
  if (!DS) return;
  for (Integer I = 0; I < DS->Fields()->Count(); ++I) List->Add(DS->Fields()->Fields(I));
}

void TCustomDBAxisGridEh::AdjustFixedCellTextMargins(TRect& Margins, bool AddRight, bool AddBottom) {
  if (AddRight) Margins.Right += 2;
  if (AddBottom) Margins.Bottom += 2;
}

TFont* TCustomDBAxisGridEh::HintFont() {
  if (!FHintFont) FHintFont = std::make_unique<TFont>();
  return FHintFont.get();
}

// For anything but a blob field, null included, it returns a new empty picture rather than null.
// The grid keeps no pointer to that picture, so releasing it falls to the caller.
TPicture* TCustomDBAxisGridEh::GetPictureFromBlobField(TField* Field) {
  if (!dynamic_cast<TBlobField*>(Field)) return new TPicture;
  return CreatePictureFromFieldEh(Field);
}

// ---- data link ------------------------------------------------------------------------------------------------
namespace {
constexpr Integer MaxMapSize = 268435455;
}

TAxisGridDataLinkEh::TAxisGridDataLinkEh(TCustomDBAxisGridEh* AGrid) : FGrid(AGrid) {}

TAxisGridDataLinkEh::~TAxisGridDataLinkEh() { ClearMapping(); }

// Appends one entry holding the field's position in the data set, or -1 for none. A sparse map
// uses FindField and accepts unknown names; otherwise FieldByName raises an error for them.
// FFieldCount is the used part and FFieldMapSize the room, which grows 8, 16, 32 and so on up to
// MaxMapSize, so the count must be used for loops.
bool TAxisGridDataLinkEh::AddMapping(const String& FieldName) {
  if (FFieldCount >= MaxMapSize) RaiseGridOperationErrorEh("Grid requested to display more than 256 columns");
  TDataSet* DS = DataSet();
  TField* Field = nullptr;
  if (DS) Field = FSparseMap ? DS->FindField(FieldName) : DS->FieldByName(FieldName);
  if (FFieldMapSize == FFieldCount) {
    Integer NewSize = FFieldMapSize == 0 ? 8 : FFieldMapSize * 2;
    if (NewSize < FFieldCount) NewSize = FFieldCount + 1;
    NewSize = std::min(NewSize, MaxMapSize);
    FFieldMap.resize(size_t(NewSize), -1);
    FFieldMapSize = NewSize;
  }
  if (Field) {
    FFieldMap[size_t(FFieldCount)] = Field->Index();
    // Makes the field report its destruction to the grid, whose Notification then clears it from
    // the bars.
    Field->FreeNotification(FGrid);
  } else {
    FFieldMap[size_t(FFieldCount)] = -1;
  }
  ++FFieldCount;
  return true;
}

void TAxisGridDataLinkEh::ClearMapping() {
  FFieldMap.clear();
  FFieldMap.shrink_to_fit();
  FFieldMapSize = 0;
  FFieldCount = 0;
}

// The map stores positions, not pointers, so the position is checked against the data set's
// present field count; fields may have been removed since the map was built. Any index outside the
// map gives null, which RebuildAxisBarLayout relies on.
TField* TAxisGridDataLinkEh::GetFields(Integer I) const {
  if (I < 0 || I >= FFieldCount || FFieldMap[size_t(I)] == -1 || !DataSet()) return nullptr;
  const Integer Index = FFieldMap[size_t(I)];
  return Index < DataSet()->Fields()->Count() ? DataSet()->Fields()->Fields(Index) : nullptr;
}

Integer TAxisGridDataLinkEh::GetMappedFieldIndex(Integer I) const {
  if (I < 0 || I >= FFieldCount) return -1;
  return FFieldMap[size_t(I)];
}

void TAxisGridDataLinkEh::Reset() {
  if (FModified)
    RecordChanged(nullptr);
  else
    FGrid->CancelEditing();
}

bool TAxisGridDataLinkEh::DefaultFields() const {
  if (!DataSet()) return true;
  bool Result = DataSet()->DefaultFields();
  // In a sparse map a -1 means that a bar names a field the data set does not have. The answer is
  // then false even though the data set creates its fields itself.
  if (Result && FSparseMap)
    for (Integer I = 0; I < FFieldCount; ++I)
      if (FFieldMap[size_t(I)] == -1) return false;
  return Result;
}

void TAxisGridDataLinkEh::ActiveChanged() {
  FGrid->DataLinkActiveChanged(Active());
  FModified = false;
  // Taken after the grid has handled the event, so during the handler FLastBookmark still holds
  // the earlier position. DataSetChanged and DataSetScrolled keep the same order.
  if (Active()) FLastBookmark = DataSet()->GetBookmark();
}

void TAxisGridDataLinkEh::CheckBrowseMode() {
  // Has to be noted before the base call, which may end the edit and so change the state.
  if (DataSet()) FLastDataSetState = DataSet()->State();
  TDataLink::CheckBrowseMode();
}

void TAxisGridDataLinkEh::DataSetChanged() {
  FGrid->DataSetDataChanged();
  FModified = false;
  if (Active()) FLastBookmark = DataSet()->GetBookmark();
}

void TAxisGridDataLinkEh::DataSetScrolled(Integer Distance) {
  FGrid->DataSetScrolledBy(Distance);
  if (Active()) FLastBookmark = DataSet()->GetBookmark();
}

void TAxisGridDataLinkEh::EditingChanged() {
  if (DataSet() && DataSet()->State() == dsBrowse) FModified = false;
  FGrid->DataSetEditingChanged();
}

// The field is passed by reference, and setting it to null tells the caller that the request has
// been met. If no bar shows the field or the focus cannot be taken, it stays set so that another
// control can answer.
void TAxisGridDataLinkEh::FocusControl(TField*& Field) {
  if (!Field) return;
  FGrid->SetSelectedField(Field);
  if (FGrid->SelectedField() == Field && FGrid->AcquireFocus()) {
    Field = nullptr;
    FGrid->ShowEditor();
  }
}

void TAxisGridDataLinkEh::LayoutChanged() {
  // The former value is put back, not just false, so a call nested in another layout change from
  // the data set does not end the outer one's mark early.
  const bool Old = FGrid->LayoutFromDataset();
  FGrid->SetLayoutFromDataset(true);
  {
    auto Restore = ScopeGuard([&] { FGrid->SetLayoutFromDataset(Old); });
    FGrid->AxisBarLayoutChanged();
  }
  TDataLink::LayoutChanged();
}

void TAxisGridDataLinkEh::RecordChanged(TField* Field) {
  FGrid->DataRecordChanged(Field);
  FModified = false;
}

void TAxisGridDataLinkEh::UpdateData() {
  // Writing the edited value can make the data set ask for the data again. The flag stops that
  // inner call, and the guard clears it even if the grid's UpdateData throws; in that case
  // FModified stays true and the edit still counts as not written.
  if (FInUpdateData || !Active()) return;
  FInUpdateData = true;
  auto Clear = ScopeGuard([&] { FInUpdateData = false; });
  if (FModified) FGrid->UpdateData();
  FModified = false;
}
