// The search strip: layout, painting, keys and buttons; what reaches the master control is a descendant's.
#include "grid/dbgrid/SearchPanelsEh.h"

#include <vector>

#include "framework/controls/Forms.h"
#include "framework/controls/Messages.h"
#include "framework/graphics/Themes.h"
#include "framework/rtl/ScopeGuard.h"
#include "grid/base/GridLibLangConsts.h"
#include "grid/base/GridLibVCL.h"

// Runs a search strip: an editor whose keystrokes and edits go to the panel that owns it, and five
// buttons whose clicks end in FindButtonClick. The panel turns both into calls on virtual
// operations that, in this base, mostly throw until a descendant overrides them. The editor's
// applied-as-filter flag is the shared state: it decides whether the filter button applies or
// cancels, and UpdateModified must follow a change of it so that UpdateButtonsState redraws the
// button. Layout waits for a window handle. The glyph lists and the options menu are built on
// first use and released by one exit procedure.
IMPLEMENT_CLASS(TSearchPanelRes, TDataModule)
IMPLEMENT_CLASS(TSearchPanelTextEditEh, TDBComboBoxEh)
IMPLEMENT_CLASS(TNavFindButtonEh, TCustomSpeedButtonEh)
IMPLEMENT_CLASS(TSearchPanelControlEh, TCustomControl)

// ---- images and the shared menu -----------------------------------------------------------------------------

namespace {

// Background colour of the glyph bitmaps; AddMasked turns it transparent, so a glyph drawn in this
// colour would vanish.
constexpr TColor GlyphMask = clFuchsia;

// The strip's glyphs, drawn as shapes in Ink on a Size x Size square (indexes below 9 stay blank).
void DrawFindGlyph(TCanvas* C, Integer Index, Integer Size, TColor Ink) {
  C->Brush()->SetColor(GlyphMask);
  C->FillRect(TRect{0, 0, Size, Size});
  C->Pen()->SetColor(Ink);
  C->Brush()->SetColor(Ink);
  const Integer M = Size / 2, E = Size - 1;
  switch (Index) {
    case 10:  // cancel filter: a cross
      C->Pen()->SetWidth(2);
      C->MoveTo(1, 1);
      C->LineTo(E, E);
      C->MoveTo(E - 1, 1);
      C->LineTo(0, E);
      C->Pen()->SetWidth(1);
      break;
    case 11:  // find next: a triangle pointing down
      C->Polygon(std::vector<TPoint>{{1, 2}, {E - 1, 2}, {M, E - 2}});
      break;
    case 12:  // find previous: a triangle pointing up
      C->Polygon(std::vector<TPoint>{{1, E - 2}, {E - 1, E - 2}, {M, 2}});
      break;
    case 13:  // options: three dots
      // With Size 10, M is 5 and E is 9, so the 2 x 2 dots start at X = 1, 4 and 7 in rows 4 and
      // 5.
      for (Integer X : {1, M - 1, E - 2}) C->FillRect(TRect{X, M - 1, X + 2, M + 1});
      break;
    case 14:  // apply filter: a funnel
      C->Polygon(std::vector<TPoint>{{0, 1}, {E, 1}, {M + 1, M}, {M + 1, E}, {M - 1, E - 1}, {M - 1, M}});
      break;
    default:
      break;
  }
}

// Adds an image for each index from 0 to 14, blank ones included, so that a position in the list
// equals the glyph index the buttons use. Index 9 has no case in DrawFindGlyph and stays blank as
// well; the info box paints text instead.
TCustomImageList* MakeGlyphList(TComponent* Owner, Integer Size, TColor Ink) {
  auto* L = new TImageList(Owner);
  L->SetSize(Size, Size);
  for (Integer I = 0; I <= 14; ++I) {
    TBitmap B;
    B.SetSize(Size, Size);
    DrawFindGlyph(B.Canvas(), I, Size, Ink);
    L->AddMasked(&B, GlyphMask);
  }
  return L;
}

TSearchPanelRes* GRes = nullptr;
TPopupMenuEh* GOptionsMenu = nullptr;

// Resets both pointers after the deletes, so a second run would find null and do nothing.
void FreeSearchPanelUnit() {
  if (GOptionsMenu) GOptionsMenu->Items()->Clear();
  delete GOptionsMenu;
  GOptionsMenu = nullptr;
  delete GRes;
  GRes = nullptr;
}

// Either getter may be the first one called; the static flag keeps the exit procedure from being
// registered twice.
void EnsureExitProc() {
  static bool Added = false;
  if (!Added) AddExitProc(&FreeSearchPanelUnit);
  Added = true;
}

}  // namespace

// The lists are owned by the module and go away with it. The themed pairs use system colours as
// ink, the Bmp pair fixed black and gray.
TSearchPanelRes::TSearchPanelRes(TComponent* AOwner) : TDataModule(AOwner, 0) {
  IMList10 = MakeGlyphList(this, 10, clWindowText);
  IMList10D = MakeGlyphList(this, 10, clGrayText);
  IMList12 = MakeGlyphList(this, 12, clWindowText);
  IMList12_D = MakeGlyphList(this, 12, clGrayText);
  IMList10Bmp = MakeGlyphList(this, 10, clBlack);
  IMList10DBmp = MakeGlyphList(this, 10, clGray);
}

// The theme state is read on each call, but a button keeps the list it was given. After a theme
// switch ResetVisibleControls has to run again to hand out the other pair.
TCustomImageList* TSearchPanelRes::GetIMList10() { return ThemesEnabledEh() ? IMList10 : IMList10Bmp; }
TCustomImageList* TSearchPanelRes::GetIMList10Disabled() { return ThemesEnabledEh() ? IMList10D : IMList10DBmp; }

TSearchPanelRes* SearchPanelRes() {
  if (!GRes) {
    EnsureExitProc();
    GRes = new TSearchPanelRes(nullptr);
  }
  return GRes;
}

TPopupMenuEh* SearchPanelOptionsMenu() {
  if (!GOptionsMenu) {
    EnsureExitProc();
    GOptionsMenu = new TPopupMenuEh(nullptr);
  }
  return GOptionsMenu;
}

// ---- TSearchPanelTextEditEh ---------------------------------------------------------------------------------

TSearchPanelTextEditEh::TSearchPanelTextEditEh(TComponent* AOwner) : TDBComboBoxEh(AOwner) {
  auto* L = static_cast<TStringList*>(Items());
  // The list must be sorted for dupIgnore to take effect; adding a text that is already there then
  // changes nothing.
  L->SetSorted(true);
  L->SetDuplicates(dupIgnore);
  SetCaseInsensitiveTextSearch(false);
  // The panel, not the focus chain, handles Tab.
  SetWantTabs(true);
}

// Looks at the owner, not the parent, so an editor created with some other owner gets null here.
// The forwarding methods below test for that and then act as a plain combo box.
TSearchPanelControlEh* TSearchPanelTextEditEh::SearchPanelControl() const {
  return dynamic_cast<TSearchPanelControlEh*>(Owner());
}

TColor TSearchPanelTextEditEh::GetFrameColor() {
  TSearchPanelControlEh* P = SearchPanelControl();
  return P ? P->GetFindEditorBorderColor() : clBtnShadow;
}

void TSearchPanelTextEditEh::PaintFrame() {
  // The frame lies on the panel around the editor's bounds.
  if (Parent()) Parent()->Invalidate();
}

// Runs when the text changes other than through SetTextInternal. The edited text no longer matches
// the applied filter, so the flag is dropped and the button offers "apply" again. The panel's hook
// comes first: it still sees the old flag, and a value it sets is overwritten here.
void TSearchPanelTextEditEh::UserChanged() {
  if (TSearchPanelControlEh* P = SearchPanelControl()) P->FindEditorUserChanged();
  FTextAppliedAsFilter = false;
  UpdateModified();
}

void TSearchPanelTextEditEh::UpdateModified() {
  if (OnUpdateModified) OnUpdateModified(this);
}

// Changes the text from code without it counting as typing: Change sees FInternalChanging and
// skips UserChanged. The guard clears the flag even if SetText throws; otherwise later typing
// would go unnoticed.
void TSearchPanelTextEditEh::SetTextInternal(const String& Value) {
  FInternalChanging = true;
  {
    auto Back = ScopeGuard([this] { FInternalChanging = false; });
    SetText(Value);
  }
  SetModified(false);
  UpdateModified();
}

void TSearchPanelTextEditEh::Change() {
  TDBComboBoxEh::Change();
  if (!FInternalChanging) UserChanged();
}

void TSearchPanelTextEditEh::CancelSearchEditorMode() {
  if (TSearchPanelControlEh* P = SearchPanelControl()) P->CancelSearchEditing();
}

void TSearchPanelTextEditEh::ApplySearchFilter() {
  if (TSearchPanelControlEh* P = SearchPanelControl()) P->ApplySearchFilter();
}

void TSearchPanelTextEditEh::ClearSearchFilter() {
  if (TSearchPanelControlEh* P = SearchPanelControl()) P->ClearSearchFilter();
}

// Empties the editor yet leaves the empty text marked as applied, unlike the panel's
// CancelSearchEditing, which clears the mark. SetTextInternal has already notified once with the
// old flag, so UpdateModified is needed again after the flag is set.
void TSearchPanelTextEditEh::CancelFilter() {
  SetTextInternal(String());
  SetModified(false);
  FTextAppliedAsFilter = true;
  UpdateModified();
}

// The panel sees the key first and consumes it by setting it to 0; the combo box gets just what is
// left. KeyPress and KeyUp follow the same rule.
void TSearchPanelTextEditEh::KeyDown(Word& Key, TShiftState Shift) {
  if (TSearchPanelControlEh* P = SearchPanelControl()) P->ProcessFindEditorKeyDown(Key, Shift);
  if (Key != 0) TDBComboBoxEh::KeyDown(Key, Shift);
}

void TSearchPanelTextEditEh::KeyPress(Char& Key) {
  if (TSearchPanelControlEh* P = SearchPanelControl()) P->ProcessFindEditorKeyPress(Key);
  if (Key != Char(0)) TDBComboBoxEh::KeyPress(Key);
}

void TSearchPanelTextEditEh::KeyUp(Word& Key, TShiftState Shift) {
  if (TSearchPanelControlEh* P = SearchPanelControl()) P->ProcessFindEditorKeyUp(Key, Shift);
  if (Key != 0) TDBComboBoxEh::KeyUp(Key, Shift);
}

void TSearchPanelTextEditEh::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TSearchPanelControlEh* P = SearchPanelControl();
  // Search mode is switched on before the combo box handles the click.
  if (P && Button == mbLeft && CanFocus()) P->SetGetMasterControlSearchEditMode(true);
  TDBComboBoxEh::MouseDown(Button, Shift, X, Y);
}

// With the focus the editor has the plain window colour; without it, a blend with the parent's
// colour.
void TSearchPanelTextEditEh::UpdateColors() {
  TColor Window = StyleServices()->GetSystemColor(clWindow);
  if (Focused()) {
    SetColor(Window);
  } else {
    TColor ParentColor = Parent() ? Parent()->Color() : clBtnFace;
    SetColor(MixColorsEh(ParentColor, Window, 170));
  }
}

void TSearchPanelTextEditEh::DoEnter() {
  SetColor(StyleServices()->GetSystemColor(clWindow));
  Font()->SetColor(clWindowText);
  // FIsEmptyState was recorded on the last exit, or set by InitItems. Clearing through
  // SetTextInternal also resets the modified mark without starting a search.
  if (FIsEmptyState) SetTextInternal(String());
  TDBComboBoxEh::DoEnter();
}

void TSearchPanelTextEditEh::DoExit() {
  FIsEmptyState = Text().isEmpty();
  UpdateColors();
  TDBComboBoxEh::DoExit();
}

TRect TSearchPanelTextEditEh::GetEditRect() {
  TRect R = TDBComboBoxEh::GetEditRect();
  R.Left += 2;
  R.Right -= 2;
  // These two rows are the difference between the 5 and the 3 pixels added in GetPreferredHeight;
  // change them together.
  if (!FMiniHeight) {
    R.Top += 1;
    R.Bottom -= 1;
  }
  return R;
}

// Measures the font on a one-pixel bitmap, so the editor needs no window of its own yet. A text
// height of 13 gives 18, or 16 in the low variant.
Integer TSearchPanelTextEditEh::GetPreferredHeight() {
  TBitmap B;
  B.SetSize(1, 1);
  const Integer H = GetFontTextHeightEh(B.Canvas(), Font(), false);
  return H + (FMiniHeight ? 3 : 5);
}

// ---- TNavFindButtonEh ---------------------------------------------------------------------------------------

void TNavFindButtonEh::Paint() {
  if (FIndex != gnfbSearchInfoBoxEh) {
    TCustomSpeedButtonEh::Paint();
    return;
  }
  String Text;
  if (auto* P = dynamic_cast<TSearchPanelControlEh*>(Parent())) P->GetFoundInfoText(Text);
  Canvas()->Font()->Assign(Font());
  Canvas()->Font()->SetColor(clGrayText);
  Canvas()->Brush()->SetStyle(bsClear);
  WriteTextEh(Canvas(), ClientRect(), false, 0, 0, Text, taCenter, 1, false, false, 0, 0, false, true);
}

// The event fires after the inherited handling, so the button has already taken the press when the
// panel moves the focus or opens the options menu.
void TNavFindButtonEh::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomSpeedButtonEh::MouseDown(Button, Shift, X, Y);
  if (OnPostMouseDown) OnPostMouseDown(this, Button, Shift, X, Y);
}

// ---- TSearchPanelControlEh ----------------------------------------------------------------------------------

TSearchPanelControlEh::TSearchPanelControlEh(TComponent* AOwner, bool AInitItems) : TCustomControl(AOwner) {
  TControlStyle S = ControlStyle();
  S.Exclude(csSetCaption);
  SetControlStyle(S);
  if (AInitItems) InitItems();
  SetDoubleBuffered(true);
  SetText(String());
}

TSearchPanelControlEh::~TSearchPanelControlEh() = default;

// Never returns, which is why the stubs at the end of the unit that have a result type need no
// return statement.
void TSearchPanelControlEh::NotImplemented(const char* Operation, bool TrailingBlank) {
  throw Exception(String("Method TSearchPanelControlEh.") + Operation +
                  (TrailingBlank ? " is not implemented " : " is not implemented."));
}

// Builds the children, each owned and parented by the strip. It must run while the descendant's
// overrides are in effect: UpdateLanguageVars reaches MasterControlFilterEnabled, whose version
// here throws. That call stays last, because it uses the editor and all five buttons.
void TSearchPanelControlEh::InitItems() {
  MinBtnSize = TPoint{10, 10};
  FFindEditor = CreateFindEditor();
  FFindEditor->SetFlat(true);
  FFindEditor->SetBorderStyle(bsNone);
  FFindEditor->SetTabStop(false);
  FFindEditor->SetParent(this);
  FFindEditor->SetAutoSize(false);
  FFindEditor->SetIsEmptyState(true);
  FFindEditor->Font()->SetColor(clGrayText);
  FFindEditor->EditButton()->SetVisible(false);
  FFindEditor->OnUpdateModified = [this](TObject* Sender) { UpdateButtonsState(Sender); };
  for (Integer I = 0; I < 5; ++I) {
    auto* B = new TNavFindButtonEh(this);
    B->SetIndex(TDBGridEhNavigatorFindBtn(I));
    B->SetFlat(true);
    TButtonImagesEh* Img = B->ButtonImages();
    Img->SetNormalIndex(9 + I);
    Img->SetHotIndex(9 + I);
    Img->SetPressedIndex(9 + I);
    Img->SetDisabledIndex(9 + I);
    B->SetEnabled(true);
    B->OnClick = [this](TObject* Sender) { FindButtonClickHandler(Sender); };
    B->OnPostMouseDown = [this](TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
      FindButtonPostMouseDown(Sender, Button, Shift, X, Y);
    };
    B->SetParent(this);
    FindButtons[size_t(I)] = B;
  }
  UpdateLanguageVars();
}

// The 7 pixels are those LayoutControls takes off again at the top of the grid: a text height of
// 13 gives an editor of 18 and a strip of 25, and 25 - 7 is 18.
Integer TSearchPanelControlEh::CalcAutoHeight() { return FFindEditor->GetPreferredHeight() + 7; }

String TSearchPanelControlEh::GetSearchingText() const { return FFindEditor->Text(); }

bool TSearchPanelControlEh::IsSearchingState() { return FFindEditor->Focused() && !FFindEditor->Text().isEmpty(); }

// Stores the location and the editor's height variant without a new layout; LayoutControls and
// Paint use the new values the next time they run.
void TSearchPanelControlEh::SetLocation(TSearchPanelLocationEh Value) {
  if (FLocation == Value) return;
  FLocation = Value;
  // The navigator's row is low; a strip back on top of the grid has its full height again.
  FFindEditor->SetMiniHeight(Value == splHorzScrollBarExtraPanelEh);
}

// Asks the descendant which optional buttons to show and renews images and hints. The closing
// realign is needed because showing or hiding a button shifts its neighbours and changes the
// editor's width.
void TSearchPanelControlEh::ResetVisibleControls() {
  for (TNavFindButtonEh* B : FindButtons) {
    B->ButtonImages()->SetNormalImages(SearchPanelRes()->GetIMList10());
    B->ButtonImages()->SetDisabledImages(SearchPanelRes()->GetIMList10Disabled());
  }
  TNavFindButtonEh* Cancel = FindButton(gnfbCancelSearchFilterEh);
  const bool FilterVisible = MasterControlFilterEnabled();
  if (Cancel->Visible() != FilterVisible) {
    Cancel->SetVisible(FilterVisible);
    RealignControls();
  }
  FindButton(gnfbOptionsEh)->SetVisible(OptionsButtonVisible());
  TGridLibLanguageConsts* L = GridLibLanguageConsts();
  Cancel->SetHint(L->SearchPanelApplyFilterEh());
  FindButton(gnfbFindNextEh)->SetHint(L->SearchPanelFindNextEh());
  FindButton(gnfbFindPrevEh)->SetHint(L->SearchPanelFindPrevEh());
  FindButton(gnfbOptionsEh)->SetHint(L->SearchPanelOptionsEh());
  RealignControls();
}

// Gives the filter button its current role: a cross that cancels while the text is applied as a
// filter, otherwise a funnel that applies it. CancelSearchFilterEnable is asked in the first case
// only. The find buttons are enabled only when there is text.
void TSearchPanelControlEh::UpdateButtonsState(TObject*) {
  // A strip without a parent is not refreshed; this also covers notices from the editor before
  // InitItems has filled FindButtons, provided no parent was set earlier.
  if (!Parent()) return;
  TNavFindButtonEh* Cancel = FindButton(gnfbCancelSearchFilterEh);
  TButtonImagesEh* Img = Cancel->ButtonImages();
  auto SetImage = [Img](Integer Index) {
    Img->SetNormalIndex(Index);
    Img->SetHotIndex(Index);
    Img->SetPressedIndex(Index);
    Img->SetDisabledIndex(Index);
  };
  if (FFindEditor->TextAppliedAsFilter()) {
    SetImage(10);
    Cancel->SetEnabled(CancelSearchFilterEnable());
    Cancel->SetHint(GridLibLanguageConsts()->SearchPanelCancelFilterEh());
    FFindEditor->ClearUndo();
  } else {
    SetImage(14);
    Cancel->SetEnabled(true);
    Cancel->SetHint(GridLibLanguageConsts()->SearchPanelApplyFilterEh());
  }
  Cancel->Invalidate();
  const bool HasText = !FFindEditor->Text().isEmpty();
  for (TDBGridEhNavigatorFindBtn I : {gnfbFindNextEh, gnfbFindPrevEh}) {
    FindButton(I)->SetVisible(true);
    FindButton(I)->SetEnabled(HasText);
  }
}

// Places the visible buttons from the far edge inwards, options first, and gives the editor what
// remains. Left to right at 300 x 25, with options hidden and an info width of 0, buttons of 24
// start at 273, 249 and 225. The editor then gets X = 3 and width 221. Right to left mirrors this
// from X = 3.
void TSearchPanelControlEh::LayoutControls(Integer AWidth, Integer AHeight) {
  // Calls that come too early are dropped; CreateWnd repeats the layout once the window exists.
  if (ComponentState().Contains(csLoading) || !HandleAllocated() || !FFindEditor) return;
  ButtonWidth = AHeight - 1;
  const bool Rtl = UseRightToLeftAlignment();
  Integer X = Rtl ? 3 : AWidth - 3;
  for (Integer I = 4; I >= 0; --I) {
    TNavFindButtonEh* B = FindButtons[size_t(I)];
    if (!B->Visible()) {
      B->SetBounds(0, 0, 0, 0);
      continue;
    }
    const Integer W = I == gnfbSearchInfoBoxEh ? GetFoundInfoWidth() : ButtonWidth;
    if (Rtl) {
      B->SetBounds(X, 0, W, ButtonWidth);
      X += W;
    } else {
      X -= W;
      B->SetBounds(X, 0, W, ButtonWidth);
    }
  }
  Integer EditHeight, EditTop;
  if (FLocation == splGridTopEh) {
    EditHeight = AHeight - 7;
    EditTop = 3;
  } else {
    EditHeight = FFindEditor->GetPreferredHeight() + (CustomStyleActiveEh() && !Rtl ? 1 : 0);
    // Centres the editor vertically, an odd spare pixel going below: height 17 with an editor of
    // 14 gives (17 + 14) / 2 - 14 = 1. An editor at least as high as the strip starts at 0.
    EditTop = EditHeight < AHeight ? (AHeight + EditHeight) / 2 - EditHeight : 0;
  }
  Integer EditLeft, EditWidth;
  if (Rtl) {
    EditLeft = X + (FLocation == splGridTopEh ? 1 : 0);
    EditWidth = AWidth - EditLeft - 4;
  } else {
    EditLeft = 3;
    // Starting at 3, this width ends the editor one pixel before X, which leaves a column for the
    // frame that Paint draws.
    EditWidth = X - 4;
  }
  // In a narrow strip the buttons can use up the whole width; the size is then held at 0 instead
  // of going negative.
  FFindEditor->SetBounds(EditLeft, EditTop, std::max<Integer>(EditWidth, 0), std::max<Integer>(EditHeight, 0));
}

void TSearchPanelControlEh::RealignControls() {
  if (HandleAllocated()) LayoutControls(ClientWidth(), ClientHeight());
}

void TSearchPanelControlEh::CreateWnd() {
  TCustomControl::CreateWnd();
  // The bounds set before the window existed were not laid out yet.
  RealignControls();
}

void TSearchPanelControlEh::Resize() {
  TCustomControl::Resize();
  RealignControls();
}

void TSearchPanelControlEh::Paint() {
  // Starting values for an override of GetPaintColors that sets just some of them; the highlight
  // colour is not used in this method.
  TColor FromColor = clWindow, ToColor = clBtnFace, Highlight = clHighlight;
  GetPaintColors(FromColor, ToColor, Highlight);
  TRect R = ClientRect();
  // Keeps the bottom row free for the border line drawn below.
  if (FLocation == splGridTopEh) R.Bottom -= 1;
  if (ThemesEnabledEh()) {
    FillGradientEh(Canvas(), R, FromColor, ToColor);
  } else {
    Canvas()->Brush()->SetColor(ToColor);
    Canvas()->FillRect(R);
  }
  if (FLocation == splGridTopEh) {
    Canvas()->Pen()->SetColor(GetBorderColor());
    Canvas()->MoveTo(0, ClientHeight() - 1);
    Canvas()->LineTo(ClientWidth() - 1, ClientHeight() - 1);
    // A line leaves out its end point, so going to -1 still paints row 0.
    Canvas()->LineTo(ClientWidth() - 1, -1);
  }
  // The find editor's one-pixel frame.
  if (FFindEditor && FFindEditor->Visible() && FFindEditor->Width() > 0) {
    const TRect E = FFindEditor->BoundsRect();
    Canvas()->Brush()->SetStyle(bsClear);
    Canvas()->Pen()->SetColor(FFindEditor->GetFrameColor());
    // Rectangle excludes its right and bottom edge, so the frame lies just outside the editor:
    // bounds from 3 to 224 give frame columns 2 and 224.
    Canvas()->Rectangle(E.Left - 1, E.Top - 1, E.Right + 1, E.Bottom + 1);
    Canvas()->Brush()->SetStyle(bsSolid);
  }
}

void TSearchPanelControlEh::PaintNonClientFrame() {
  if (CustomStyleActiveEh() || !HandleAllocated()) return;
  Canvas()->Brush()->SetStyle(bsClear);
  Canvas()->Pen()->SetColor(RGB(226, 222, 197));
  Canvas()->Rectangle(0, 0, Width(), Height());
  Canvas()->Brush()->SetStyle(bsSolid);
}

// The panel must be the owner, since SearchPanelControl finds it that way.
TSearchPanelTextEditEh* TSearchPanelControlEh::CreateFindEditor() { return new TSearchPanelTextEditEh(this); }

// Wired to all five buttons: a press first sends the focus to the master control. A strip that is
// a tab stop then takes the focus itself, and if it can't, the options menu stays closed.
void TSearchPanelControlEh::FindButtonPostMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift,
                                                    Integer X, Integer Y) {
  AcquireMasterControlFocus();
  if (TabStop() && !Focused()) {
    if (!CanFocus()) return;
    SetFocus();
    if (!Focused()) return;
  }
  auto* B = dynamic_cast<TNavFindButtonEh*>(Sender);
  if (B && B->Index() == gnfbOptionsEh) ShowOptionsPopupMenu(B, Button, Shift, X, Y);
}

// The menu is shared between strips, so it is emptied and refilled for this one before each popup.
// An override may leave Menu null or without items; the caller then shows nothing.
void TSearchPanelControlEh::GetOptionsPopupMenu(TPopupMenu*& Menu) {
  TPopupMenuEh* M = SearchPanelOptionsMenu();
  M->Items()->Clear();
  if (!FTestMenuItem) {
    FTestMenuItem = new TMenuItemEh(this);
    FTestMenuItem->SetCaption("Test");
  }
  FTestMenuItem->SetEnabled(true);
  M->Items()->Add(FTestMenuItem);
  Menu = M;
}

void TSearchPanelControlEh::ShowOptionsPopupMenu(TControl* Button, TMouseButton MouseButton, TShiftState, Integer,
                                                 Integer) {
  if (MouseButton != mbLeft) return;
  TPopupMenu* Menu = nullptr;
  GetOptionsPopupMenu(Menu);
  if (!Menu || Menu->Items()->Count() == 0) return;
  const bool Rtl = UseRightToLeftAlignment();
  // The menu opens under the button, at its left corner or, right to left, at its right one.
  const TPoint P = Button->ClientToScreen(TPoint{Rtl ? Button->Width() : 0, Button->Height()});
  Menu->Popup(P.X, P.Y);
  RemovePendingMouseDownEh(Button);
  // The mouse release went to the open menu, so the button is sent one here; without it, it would
  // stay pressed.
  Button->Perform(WM_LBUTTONUP, 0, 0);
}

// Empties the editor, lets the master control leave its search, then clears the applied flag. The
// last UpdateModified is needed because the one inside SetTextInternal ran while the old flag
// still stood.
void TSearchPanelControlEh::CancelSearchEditing() {
  FFindEditor->SetTextInternal(String());
  MasterControlCancelSearchEditorMode();
  FFindEditor->SetModified(false);
  FFindEditor->SetTextAppliedAsFilter(false);
  FFindEditor->UpdateModified();
}

// The flag is set after the master control has applied the filter, so an exception there leaves
// the button on "apply".
void TSearchPanelControlEh::ApplySearchFilter() {
  MasterControlApplySearchFilter();
  FFindEditor->SetModified(false);
  FFindEditor->SetTextAppliedAsFilter(true);
  FFindEditor->UpdateModified();
}

void TSearchPanelControlEh::FindButtonClickHandler(TObject* Sender) {
  if (auto* B = dynamic_cast<TNavFindButtonEh*>(Sender)) FindButtonClick(B->Index());
}

// Common path of button clicks, arrow keys and Enter. If the master control refuses, nothing
// happens; otherwise search mode is switched on before the action. The info box and options have
// no action here, as the options menu opens on mouse-down.
void TSearchPanelControlEh::FindButtonClick(TDBGridEhNavigatorFindBtn Index) {
  if (!CanPerformSearchActionInMasterControl()) return;
  if (!GetMasterControlSearchEditMode()) SetGetMasterControlSearchEditMode(true);
  switch (Index) {
    case gnfbCancelSearchFilterEh:
      // Both calls go through the editor and come back to this panel's virtual CancelSearchEditing
      // or ApplySearchFilter.
      if (FFindEditor->TextAppliedAsFilter())
        FFindEditor->CancelSearchEditorMode();
      else
        FFindEditor->ApplySearchFilter();
      break;
    case gnfbFindNextEh:
      MasterControlFindNext();
      FFindEditor->SetModified(false);
      FFindEditor->ClearUndo();
      break;
    case gnfbFindPrevEh:
      MasterControlFindPrev();
      FFindEditor->SetModified(false);
      FFindEditor->ClearUndo();
      break;
    default:
      break;
  }
}

// The master control sees the key first and can consume it by setting it to 0, which then matches
// no case. With Shift, Ctrl or Alt held the key passes on to the combo box. Down, Up and Tab are
// consumed even when FindButtonClick declines to act.
void TSearchPanelControlEh::ProcessFindEditorKeyDown(Word& Key, TShiftState Shift) {
  MasterControlProcessFindEditorKeyDown(Key, Shift);
  if (!Shift.Empty() && (Shift.Contains(ssShift) || Shift.Contains(ssCtrl) || Shift.Contains(ssAlt))) return;
  switch (Key) {
    case VK_DOWN:
      FindButtonClick(gnfbFindNextEh);
      Key = 0;
      break;
    case VK_UP:
      FindButtonClick(gnfbFindPrevEh);
      Key = 0;
      break;
    case VK_TAB:
      SetGetMasterControlSearchEditMode(false);
      Key = 0;
      break;
    default:
      break;
  }
}

void TSearchPanelControlEh::ProcessFindEditorKeyPress(Char& Key) {
  ProcessMasterControlSearchPanelFindEditorKeyPress(Key);
  // A plain Tab has ended the search on its key-down and the master control has the focus; its character must
  // not move the focus on from there to the next control of the form.
  if (Key == Char(VK_TAB) && GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_MENU) >= 0) {
    Key = Char(0);
    return;
  }
  // While the drop-down list is open, Escape and Enter belong to the combo box.
  if (FFindEditor->ListVisible()) return;
  if (Key == Char(VK_ESCAPE)) {
    CancelSearchEditing();
    Key = Char(0);
  } else if (Key == Char(VK_RETURN)) {
    // Enter on an empty editor ends the search. With text it applies the filter if filtering is
    // enabled; otherwise it finds the next hit, or the previous one with Shift.
    if (FFindEditor->Text().isEmpty())
      CancelSearchEditing();
    else if (MasterControlFilterEnabled())
      ApplySearchFilter();
    else if (GetKeyState(VK_SHIFT) < 0)
      FindButtonClick(gnfbFindPrevEh);
    else
      FindButtonClick(gnfbFindNextEh);
    Key = Char(0);
  }
}

void TSearchPanelControlEh::UpdateLanguageVars() {
  ResetVisibleControls();
  FFindEditor->EmptyDataInfo()->SetText(GridLibLanguageConsts()->SearchPanelEditorPromptText());
}

// The operations that reach the master control: a descendant supplies them.
bool TSearchPanelControlEh::CancelSearchFilterEnable() { NotImplemented("CancelSearchFilterEnable"); }
bool TSearchPanelControlEh::GetMasterControlSearchEditMode() { NotImplemented("GetMasterControlSearchEditMode"); }
// Decides both whether the filter button is visible and whether Enter filters or searches.
bool TSearchPanelControlEh::MasterControlFilterEnabled() { NotImplemented("MasterControlFilterEnabled"); }
void TSearchPanelControlEh::AcquireMasterControlFocus() { NotImplemented("AcquireMasterControlFocus"); }
void TSearchPanelControlEh::MasterControlApplySearchFilter() { NotImplemented("MasterControlApplySearchFilter"); }
void TSearchPanelControlEh::MasterControlCancelSearchEditorMode() {
  NotImplemented("MasterControlCancelSearchEditorMode");
}
void TSearchPanelControlEh::MasterControlFindNext() { NotImplemented("MasterControlFindNext"); }
void TSearchPanelControlEh::MasterControlFindPrev() { NotImplemented("MasterControlFindPrev"); }
// An override may set the key to 0 to keep it from the strip and the combo box.
void TSearchPanelControlEh::MasterControlProcessFindEditorKeyDown(Word&, TShiftState) {
  NotImplemented("MasterControlProcessFindEditorKeyDown");
}
void TSearchPanelControlEh::ProcessMasterControlSearchPanelFindEditorKeyPress(Char&) {
  NotImplemented("ProcessMasterControlSearchPanelFindEditorKeyPress");
}
// Called with true for a left click in the editor or a search action, and with false when a plain
// Tab ends the search.
void TSearchPanelControlEh::SetGetMasterControlSearchEditMode(bool) {
  NotImplemented("SetGetMasterControlSearchEditMode");
}
// Asked before anything else in FindButtonClick; False drops the action without switching search
// mode on.
bool TSearchPanelControlEh::CanPerformSearchActionInMasterControl() {
  NotImplemented("CanPerformSearchActionInMasterControl");
}
TColor TSearchPanelControlEh::GetFindEditorBorderColor() { NotImplemented("GetFindEditorBorderColor"); }
// Paint asks for it only when the strip sits on top of the grid.
TColor TSearchPanelControlEh::GetBorderColor() { NotImplemented("GetBorderColor"); }
bool TSearchPanelControlEh::FilterOnTyping() { NotImplemented("FilterOnTyping", true); }
bool TSearchPanelControlEh::FilterEnabled() { NotImplemented("FilterEnabled", true); }
void TSearchPanelControlEh::GetPaintColors(TColor&, TColor&, TColor&) { NotImplemented("GetPaintColors"); }
