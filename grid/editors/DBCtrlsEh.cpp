// The data-aware edit base: reading and writing through the field link, focus, keys, buttons, layout,
// painting, the most-recently-used list, tool tips and the in-place mode.
#include "grid/editors/DBCtrlsEh.h"

#include <algorithm>

#include "framework/controls/DBCtrls.h"
#include "framework/controls/Forms.h"
#include "framework/controls/Ime.h"
#include "framework/graphics/Clipbrd.h"
#include "framework/rtl/Math.h"
#include "framework/rtl/ScopeGuard.h"
#include "grid/base/DropDownFormEh.h"
#include "grid/editors/MemoEditWinEh.h"

IMPLEMENT_CLASS(TCustomDBEditEh, TCustomMaskEdit)
IMPLEMENT_CLASS(TDBEditEh, TCustomDBEditEh)

const char* const SInplaceEditHolderNotSupportedEh = "InplaceEditHolder have to support IInplaceEditHolderEh interface";

// Converts for display without raising: an array, or a value that has no text form, gives an empty
// string.
String SafeVarToStrEh(const Variant& V) {
  if (V.IsArray()) return String();
  try {
    return VarToStr(V);
  } catch (const Exception&) {
    return String();
  }
}

namespace {
// Accepts a null field and returns false, which ResetMaxLength relies on when FindField finds
// nothing.
bool IsStringField(TField* F) {
  return F && (F->DataType() == ftString || F->DataType() == ftWideString || F->DataType() == ftFixedChar ||
               F->DataType() == ftFixedWideChar);
}
}  // namespace

void DBCtrlsEhInitialization() {}

// ==== construction ==========================================================================================

TCustomDBEditEh::TCustomDBEditEh(TComponent* AOwner) : TCustomMaskEdit(AOwner) {
  // csReplicatable lets the control be drawn as a copy for other records; NeedSelfPaint and
  // GetDisplayTextForPaintCopy handle that case through csPaintCopy.
  SetControlStyle(ControlStyle() + csCaptureMouse + csReplicatable);
  FControlLabelLocation = std::make_unique<TControlLabelLocationEh>(this);
  // The link comes first because the steps below, such as UpdateReadOnlyState, already ask it for
  // its state.
  ReplaceDataLink();
  FEditButtons.reset(CreateEditButtons());
  FEditButtons->OnChanged = [this](TObject*, TCollectionItem*) { EditButtonChanged(); };
  auto RefChanged = [this](TObject*, TComponent* C) {
    Invalidate();
    // Asks to be told when the referenced component is destroyed, so that Notification can clear
    // the reference instead of leaving it dangling.
    if (C) C->FreeNotification(this);
  };
  FEditButtons->OnRefComponentChanged = RefChanged;
  // FButtonsBox does not exist yet, so this call just makes the button; later calls also refresh
  // the box.
  ReplaceEditButton();
  FEditImage.reset(CreateEditImage());
  FMRUList = std::make_unique<TMRUListEh>(this);
  FMRUList->OnSetDropDown = [this](TObject* S) { MRUListDropDown(S); };
  FMRUList->OnSetCloseUp = [this](TObject* S, bool A) { MRUListCloseUp(S, A); };
  FMRUList->OnFillAutogenItems = [this](TMRUListEh*, TStrings* Items) { FillMRUListAutogenItems(Items); };
  FDynProps = std::make_unique<TDynVarsEh>(this);
  FEmptyDataInfo = std::make_unique<TControlEmptyDataInfoEh>(this);
  FEmptyDataInfo->Init();
  UpdateReadOnlyState();
  UpdateImageIndex();
  // The box is a child window that holds the button controls. It stays hidden and without size
  // until UpdateEditButtonsBox finds a width for it, and its events are routed to the EditButton
  // methods below.
  FButtonsBox = new TEditButtonsBoxEh(this);
  FButtonsBox->SetBounds(0, 0, 0, 0);
  FButtonsBox->SetVisible(false);
  FButtonsBox->SetParent(this);
  FButtonsBox->OnDown = [this](TObject* S, bool Top, bool& AR, bool& H) { EditButtonDown(S, Top, AR, H); };
  FButtonsBox->OnClick = [this](TObject* S) { EditButtonClick(S); };
  FButtonsBox->OnMouseMove = [this](TObject* S, TShiftState Sh, Integer X, Integer Y) {
    EditButtonMouseMove(S, Sh, X, Y);
  };
  FButtonsBox->OnMouseUp = [this](TObject* S, TMouseButton B, TShiftState Sh, Integer X, Integer Y) {
    EditButtonMouseUp(S, B, Sh, X, Y);
  };
  FButtonsBox->OnCreateEditButtonControl = [this](TEditButtonControlEh*& C) { CreateEditButtonControl(C); };
  FControlLabel = new TControlLabelEh(this);
  // If somebody else destroys the label first, Notification sets FControlLabel to null and the
  // destructor deletes nothing.
  FControlLabel->FreeNotification(this);
}

TCustomDBEditEh::~TCustomDBEditEh() {
  // Many methods test this flag and return early, because the parts they use disappear one after
  // another below.
  FDestroying = true;
  Destroying();
  // The handlers are removed before the data source, as detaching the source would otherwise call
  // back into DataChange and ActiveChange during destruction.
  FDataLink->OnDataChange = nullptr;
  FDataLink->OnEditingChange = nullptr;
  FDataLink->OnUpdateData = nullptr;
  FDataLink->OnActiveChange = nullptr;
  FDataLink->SetDataSource(nullptr);
  FEditImage.reset();
  FEditButton.reset();
  FEditButtons.reset();
  FDataLink.reset();
  FMRUList.reset();
  FEmptyDataInfo.reset();
  delete FButtonsBox;
  FButtonsBox = nullptr;
  FDynProps.reset();
  delete FControlLabel;
  FControlLabel = nullptr;
  FControlLabelLocation.reset();
}

// Makes a new link and wires it to this control. The old one is detached from its source first,
// and all four handlers are set again because they belong to the link object that was replaced.
void TCustomDBEditEh::ReplaceDataLink() {
  if (FDataLink) FDataLink->SetDataSource(nullptr);
  FDataLink.reset(CreateDataLink());
  FDataLink->SetControl(this);
  FDataLink->OnDataChange = [this](TObject* S) { DataChange(S); };
  FDataLink->OnEditingChange = [this](TObject* S) { EditingChange(S); };
  FDataLink->OnUpdateData = [this](TObject* S) { LinkUpdateData(S); };
  FDataLink->OnActiveChange = [this](TObject* S) { ActiveChange(S); };
}

void TCustomDBEditEh::ReplaceEditButton() {
  FEditButton.reset(CreateEditButton());
  FEditButton->OnChanged = [this](TObject*) { EditButtonChanged(); };
  FEditButton->OnRefComponentChanged = [this](TObject*, TComponent* C) {
    Invalidate();
    if (C) C->FreeNotification(this);
  };
  // The box's list still holds a raw pointer to the button just destroyed; UpdateEditButtonsBox
  // puts the new one in its place.
  if (FButtonsBox) {
    UpdateEditButtonsBox();
    UpdateEditButtonsState();
  }
}

TFieldDataLinkEh* TCustomDBEditEh::CreateDataLink() { return new TFieldDataLinkEh; }
TEditButtonEh* TCustomDBEditEh::CreateEditButton() { return new TEditButtonEh(static_cast<TWinControl*>(this)); }
TEditButtonsEh* TCustomDBEditEh::CreateEditButtons() {
  return new TEditButtonsEh(this, TVisibleEditButtonEh::StaticClass());
}
TEditImageEh* TCustomDBEditEh::CreateEditImage() { return new TEditImageEh(this); }

// The drop-down list is made hidden, and MRUListDropDown shows it on demand. Mouse releases in its
// grid come back to MRUListMouseUp, which decides whether an item was picked.
TWinControl* TCustomDBEditEh::CreateMRUListControl() {
  auto* L = new TMRUListboxEh(this);
  L->SetVisible(false);
  L->SetCtl3D(false);
  L->SetSorted(true);
  L->ListGrid()->OnMouseUp = [this](TObject* S, TMouseButton B, TShiftState Sh, Integer X, Integer Y) {
    MRUListMouseUp(S, B, Sh, X, Y);
  };
  return L;
}

// During painting this is the canvas being painted on, at other times the measuring one, so code
// reached from both can call it without knowing which applies.
TCanvas* TCustomDBEditEh::Canvas() { return FPaintCanvas ? FPaintCanvas : MeasureCanvas(); }

TCanvas* TCustomDBEditEh::MeasureCanvas() {
  if (!FCanvas) {
    FCanvas = std::make_unique<TControlCanvas>();
    FCanvas->SetControl(this);
  }
  // The font is assigned on each call, so measurements follow a changed font without any
  // notification.
  FCanvas->Font()->Assign(Font());
  return FCanvas.get();
}

void TCustomDBEditEh::CreateEditButtonControl(TEditButtonControlEh*& EditButtonControl) {
  EditButtonControl = NewEditButtonControlEh(this);
}

TEditButtonControlEh* NewEditButtonControlEh(TComponent* Owner) {
  auto* C = new TEditButtonControlEh(Owner);
  C->SetControlStyle(C->ControlStyle() + csReplicatable);
  C->SetBounds(0, 0, 10, 17);
  C->SetVisible(true);
  C->SetTransparent(false);
  return C;
}

// ==== window, geometry and border ===========================================================================

void TCustomDBEditEh::CreateParams(TCreateParams& Params) {
  TCustomMaskEdit::CreateParams(Params);
  // Multi-line so that the text can wrap; a password edit stays single-line.
  constexpr DWORD ES_MULTILINE_EH = 0x0004, ES_AUTOHSCROLL_EH = 0x0080;
  if (PasswordChar().isNull()) Params.Style |= ES_MULTILINE_EH;
  if (FWordWrap) Params.Style &= ~ES_AUTOHSCROLL_EH;
  // Keeps the edit from painting over the buttons box, which is a child window inside its client
  // area.
  Params.Style |= WS_CLIPCHILDREN;
  if (DBUseRightToLeftAlignment(this, Field())) Params.ExStyle |= WS_EX_RIGHT;
}

void TCustomDBEditEh::CreateWnd() {
  TCustomMaskEdit::CreateWnd();
  ApplyNativeAlignment();
  SetWindowImeName(Handle(), FImeName);
  SetWindowImeMode(Handle(), ime::TImeMode(FImeMode));
  // The order matters from here on: the height is fixed before the box takes its button height
  // from the client area, and both the box and FImageWidth must be known before UpdateEditRect
  // divides up the space.
  UpdateFixedHeight();
  UpdateBorderActive();
  UpdateEditButtonsBox();
  UpdateEditButtonsState();
  FImageWidth = FEditImage->DrawWidth();
  UpdateImageIndex();
  UpdateEditRect();
  UpdateReadOnlyState();
}

void TCustomDBEditEh::CMEditImageChangedEh(TMessage&) {
  // FImageWidth is measured in CreateWnd, so a changed image takes effect by making the window
  // again.
  if (HandleAllocated()) RecreateWnd();
}

void TCustomDBEditEh::ApplyNativeAlignment() {
  if (!LineEdit()) return;
  // Without word wrap the window shows its text from the reading side; wrapping, it follows Alignment, mirrored
  // for right-to-left.
  const bool RTL = UseRightToLeftAlignment();
  // The two mirror steps cancel out when wrapping: right to left with taLeftJustify becomes
  // taRightJustify and then taLeftJustify again, which the window shows at the right. Without
  // wrapping the value passed on is taLeftJustify in both reading orders.
  TAlignment A = taLeftJustify;
  if (FWordWrap) {
    A = Alignment();
    if (RTL && A != taCenter) A = A == taLeftJustify ? taRightJustify : taLeftJustify;
  } else if (RTL) {
    A = taRightJustify;
  }
  // The window's alignment is logical: a right-to-left control shows its "left" at the right.
  if (RTL && A != taCenter) A = A == taLeftJustify ? taRightJustify : taLeftJustify;
  TCustomEdit::SetAlignment(A);
}

void TCustomDBEditEh::CMBiDiModeChanged(TMessage& Message) {
  TCustomMaskEdit::Dispatch(&Message);
  if (FDestroying) return;
  if (FControlLabel) FControlLabel->SetBiDiMode(BiDiMode());
  // The text side, the buttons side and the image side all follow the reading order.
  if (HandleAllocated()) RecreateWnd();
  Invalidate();
}

void TCustomDBEditEh::SetImeMode(TImeMode Value) {
  // The value is kept even without a window; CreateWnd passes the mode and the name on once there
  // is one.
  FImeMode = Value;
  if (HandleAllocated()) SetWindowImeMode(Handle(), ime::TImeMode(FImeMode));
}

void TCustomDBEditEh::SetImeName(const TImeName& Value) {
  FImeName = Value;
  if (HandleAllocated()) SetWindowImeName(Handle(), FImeName);
}

// With a client width of 200 and buttons 17 wide this is 183 to 200, or 0 to 17 from right to
// left. A hidden box counts as well, because UpdateEditButtonsBox asks for the place before it
// shows the box.
TRect TCustomDBEditEh::GetEditButtonsRect() {
  const Integer BW = FButtonsBox ? FButtonsBox->ButtonsWidth() : 0;
  const TRect C = ClientRect();
  TRect R(C.Width() - BW, 0, C.Width(), C.Height());
  if (UseRightToLeftAlignment()) R.Offset(-(C.Width() - BW), 0);
  return R;
}

// The image sits on the side opposite the buttons: in a client 200 wide an image of 20 takes 0 to
// 20, or 180 to 200 from right to left.
TRect TCustomDBEditEh::GetEditImageRect() {
  const TRect C = ClientRect();
  TRect R(0, 0, FImageWidth, C.Height());
  if (UseRightToLeftAlignment()) R.Offset(C.Width() - FImageWidth, 0);
  return R;
}

// What is left for the text between image and buttons. With a client width of 200, buttons of 17
// and an image of 20 it runs from 20 to 183, and from 17 to 180 when mirrored.
TRect TCustomDBEditEh::GetEditRect() {
  const TRect C = ClientRect();
  const Integer BW = FButtonsBox && FButtonsBox->Visible() ? FButtonsBox->ButtonsWidth() : 0;
  TRect R = UseRightToLeftAlignment() ? TRect(BW, 0, C.Width(), C.Height()) : TRect(0, 0, C.Width() - BW, C.Height());
  if (FEditImage->Visible() && FEditImage->Images()) {
    if (UseRightToLeftAlignment())
      R.Right -= FImageWidth;
    else
      R.Left += FImageWidth;
  }
  return R;
}

TRect TCustomDBEditEh::GetTextPaintRect() {
  const TRect C = ClientRect();
  const Integer BW = FButtonsBox && FButtonsBox->Visible() ? FButtonsBox->ButtonsWidth() : 0;
  // One pixel is kept free next to the buttons. With the same 200, 17 and 20 the text gets 20 to
  // 182; mirrored it is moved by 17 - 20 + 1 = -2 to 18 to 180.
  TRect R(FImageWidth, 0, C.Width() - BW - 1, C.Height());
  if (UseRightToLeftAlignment()) R.Offset(BW - FImageWidth + 1, 0);
  return R;
}

// The native edit paints inside its frame; margins are counted from the client rectangle.
void TCustomDBEditEh::GetEditTextMargins(TPoint& Margins) {
  // The horizontal margin is 3 with a border and 1 without. The vertical one centres a line: a
  // client height of 24 and a text height of 16 give 4, and a text taller than the client gives 0.
  Margins.X = BorderStyle() == bsSingle ? 3 : 1;
  Margins.Y = BorderStyle() == bsSingle ? 2 : 0;
  // The native edit centres its line vertically.
  Margins.Y = std::max(0, (ClientHeight() - MeasureCanvas()->TextHeight("Wg")) / 2);
}

TRect TCustomDBEditEh::EditTextMargins() const {
  auto* Self = const_cast<TCustomDBEditEh*>(this);
  if (!FButtonsBox || !FEditImage) return TRect();
  const TRect E = Self->GetEditRect();
  const TRect C = Self->ClientRect();
  // The result holds the widths reserved at each side, not a position: a text area from 20 to 183
  // in a client of 200 gives Left 20 and Right 17.
  return TRect(E.Left, 0, C.Width() - E.Right, 0);
}

void TCustomDBEditEh::UpdateEditRect() {
  if (HandleAllocated()) ApplyTextMargins();
}

void TCustomDBEditEh::UpdateEditButtonsBox() {
  if (!FButtonsBox) return;
  FButtonsBox->BeginLayout();
  {
    // The guard ends the layout even if a step throws, and its block closes before ButtonsWidth is
    // read below, so the width already reflects the new buttons.
    auto End = ScopeGuard([&] { FButtonsBox->EndLayout(); });
    FButtonsBox->SetButtonsCount(1 + FEditButtons->Count());
    FButtonsBox->SetFlat(FFlat);
    FButtonsBox->SetMaxButtonHeight(ClientHeight());
    // Slot 0 belongs to the edit's own button and the collection follows from slot 1.
    // EditButtonDown and EditButtonClick depend on this when they test Index for 0.
    FButtonsBox->BtnCtlList()[0].EditButton = FEditButton.get();
    for (Integer I = 0; I < FEditButtons->Count(); ++I)
      FButtonsBox->BtnCtlList()[size_t(I + 1)].EditButton = FEditButtons->Items(I);
  }
  if (FButtonsBox->ButtonsWidth() <= 0) {
    // With the box hidden, GetEditRect counts no button width and the text gets the whole client
    // area.
    FButtonsBox->SetVisible(false);
  } else {
    const TRect R = GetEditButtonsRect();
    FButtonsBox->SetBounds(R.Left, R.Top, R.Width(), R.Height());
    FButtonsBox->SetVisible(true);
  }
}

void TCustomDBEditEh::EditButtonChanged() {
  // Without a window there is nothing to lay out; CreateWnd performs the same updates when one is
  // made.
  if (!HandleAllocated() || FDestroying) return;
  UpdateEditButtonsBox();
  UpdateEditButtonsState();
  UpdateEditRect();
  Invalidate();
}

void TCustomDBEditEh::WMSize(TWMSize& Message) {
  TCustomMaskEdit::Dispatch(&Message);
  // The box is placed from the client width, so it moves before the text area is worked out from
  // it.
  UpdateEditButtonsBox();
  UpdateEditRect();
}

Integer TCustomDBEditEh::PreferredHeight() {
  if (!FEditImage) return TCustomMaskEdit::PreferredHeight();  // still being made
  Integer TextH = MeasureCanvas()->TextHeight("Wg");
  if (FEditImage->UseImageHeight() && FEditImage->Images() && FEditImage->Images()->Height() > TextH)
    TextH = FEditImage->Images()->Height();
  // The frame allowance is counted in border widths. With a border of 1 and a text height of 16, a
  // 3D edit is 24 high, a flat 3D one 22 and a flat one without 3D 20.
  const Integer K = (Ctl3D() ? 8 : 6) - (FFlat ? 2 : 0);
  return GetSystemMetrics(SM_CYBORDER) * K + TextH;
}

void TCustomDBEditEh::AdjustHeight() {
  const Integer H = PreferredHeight();
  if (Height() != H) TCustomMaskEdit::SetBounds(Left(), Top(), Width(), H);
}

void TCustomDBEditEh::UpdateFixedHeight() {
  if (AutoSize() && BorderStyle() == bsSingle) {
    // FontChanged reads this flag to decide whether the height has to follow a new font.
    SetControlStyle(ControlStyle() + csFixedHeight);
    AdjustHeight();
  } else {
    SetControlStyle(ControlStyle() - csFixedHeight);
  }
}

void TCustomDBEditEh::SetAutoSize(bool Value) {
  TCustomMaskEdit::SetAutoSize(Value);
  UpdateFixedHeight();
}

void TCustomDBEditEh::FontChanged() {
  TCustomMaskEdit::FontChanged();
  if (FDestroying || !FEmptyDataInfo) return;
  // During loading the height read from the form is kept.
  if (ControlStyle().Contains(csFixedHeight) && !ComponentState().Contains(csLoading)) AdjustHeight();
  UpdateEditRect();
  FEmptyDataInfo->RefreshDefaultFont();
  AdjustLabelBounds();
}

void TCustomDBEditEh::ColorChanged() {
  TCustomMaskEdit::ColorChanged();
  if (!FDestroying && FButtonsBox) UpdateEditButtonsState();
}

Integer TCustomDBEditEh::GetControlTextBaseLine() {
  return ((Ctl3D() && !FFlat) ? 1 : 0) + 2 * GetSystemMetrics(SM_CYBORDER) + MeasureCanvas()->TextHeight("Wg");
}

void TCustomDBEditEh::UpdateBorderActive() {
  if (ComponentState().Contains(csLoading) || FDestroying) return;
  const bool Value =
      ComponentState().Contains(csDesigning) || FFocused || FMouseAboveControl || FAlwaysShowBorder;
  // Only the flat style draws its frame differently when active, so other styles need no repaint.
  // The buttons are updated in either case, as they receive the same flag.
  if (Value != FBorderActive) {
    FBorderActive = Value;
    if (FFlat) Invalidate();
  }
  UpdateEditButtonsState();
}

void TCustomDBEditEh::SetAlwaysShowBorder(bool Value) {
  if (FAlwaysShowBorder == Value) return;
  FAlwaysShowBorder = Value;
  UpdateBorderActive();
}

void TCustomDBEditEh::CMMouseEnter(TCMMouseEnterLeave& Message) {
  TCustomMaskEdit::Dispatch(&Message);
  // A message that carries a control is about that control and not about the edit, so the hover
  // state stays as it is.
  if (Message.Control()) return;
  FMouseAboveControl = true;
  UpdateBorderActive();
}

void TCustomDBEditEh::CMMouseLeave(TCMMouseEnterLeave& Message) {
  TCustomMaskEdit::Dispatch(&Message);
  if (Message.Control()) return;
  FMouseAboveControl = false;
  UpdateBorderActive();
}

void TCustomDBEditEh::SetFlat(bool Value) {
  if (FFlat == Value) return;
  FFlat = Value;
  if (HandleAllocated()) RecreateWnd();
  // The preferred height depends on the flat style, so it is fitted again; this also covers an
  // edit that has no window yet.
  UpdateFixedHeight();
}

bool TCustomDBEditEh::ClassicFlatBorder() {
  return FFlat && Ctl3D() && BorderStyle() == bsSingle && !ThemesEnabledEh();
}

void TCustomDBEditEh::PaintFlatBorder(TCanvas* ACanvas) {
  // The border lies around the client area: drawn in window coordinates, unclipped.
  SaveDC(ACanvas);
  // Brings back the clip region and the origin changed below, since the caller goes on painting
  // with the same canvas.
  auto Restore = ScopeGuard([&] { RestoreDC(ACanvas, -1); });
  SelectClipRgn(ACanvas, nullptr);
  SetViewportOrgEx(ACanvas, 0, 0, nullptr);
  TRect R(0, 0, Width(), Height());
  // The outer line tells the states apart, a sunken edge when active and button colour when not;
  // the inner line is button colour in both.
  if (FBorderActive) {
    DrawEdge(ACanvas, &R, BDR_SUNKENOUTER, BF_RECT);
  } else {
    ACanvas->Brush()->SetColor(clBtnFace);
    ACanvas->FrameRect(R);
  }
  R.Inflate(-1, -1);
  ACanvas->Brush()->SetColor(clBtnFace);
  ACanvas->FrameRect(R);
}

void TCustomDBEditEh::SetWordWrap(bool Value) {
  if (FWordWrap == Value) return;
  FWordWrap = Value;
  // Wrapping is decided by a window style in CreateParams and by the native alignment, which are
  // both applied when the window is created.
  if (HandleAllocated()) RecreateWnd();
}

void TCustomDBEditEh::SetImages(TCustomImageList* Value) {
  FEditImage->SetImages(Value);
  FEditImage->SetVisible(true);
}

// ==== painting ==============================================================================================

TColor TCustomDBEditEh::GetPaintBackgroundColor() { return ColorToRGB(Color()); }

TColor TCustomDBEditEh::GetPaintFontColor() { return Enabled() ? ColorToRGB(Font()->Color()) : clGrayText; }

bool TCustomDBEditEh::NeedSelfPaint() {
  // The edit draws its own text when the native window cannot show the right one: at design time
  // without data, or as a copy for another record.
  if (ComponentState().Contains(csDesigning) && !FDataLink->Active()) return true;
  if (ControlState().Contains(csPaintCopy)) return true;
  TAlignment A = Alignment();
  if (UseRightToLeftAlignment() && A != taCenter) A = A == taLeftJustify ? taRightJustify : taLeftJustify;
  // Without wrapping the native window does not follow Alignment, so other alignments are drawn
  // here. A focused edit keeps the native text, because the caret and the selection belong to it.
  return A != taLeftJustify && !FFocused && !FWordWrap;
}

String TCustomDBEditEh::GetDisplayTextForPaintCopy() {
  if (ComponentState().Contains(csDesigning) && !FDataLink->Active()) return Name();
  if (ControlState().Contains(csPaintCopy) && Field()) {
    // A copy stands for another record, so the text comes from the field and not from the window.
    // The letter case is applied by hand, as the native edit is not involved.
    String S = Field()->DisplayText();
    if (CharCase() == ecUpperCase) S = S.toUpper();
    if (CharCase() == ecLowerCase) S = S.toLower();
    return S;
  }
  return EditText();
}

void TCustomDBEditEh::PaintRequiredState(TCanvas* ACanvas) {
  bool Due = false;
  if (FHighlightRequired && FDataLink->Active()) {
    // An unbound edit is due whenever it is empty. A bound one is due only while its record is
    // being edited or inserted and a required field is still null. The event handler has the last
    // word and can turn the mark on or off.
    if (FDataLink->DataIndepended()) {
      Due = VarIsNull(Value()) || Text().isEmpty();
    } else if (TField* F = Field()) {
      TDataSet* DS = F->DataSet();
      Due = DS && (DS->State() == dsEdit || DS->State() == dsInsert) && F->Required() && F->IsNull();
    }
  }
  if (OnCheckDrawRequiredState) OnCheckDrawRequiredState(this, Due);
  if (!Due) return;
  const TRect E = GetEditRect();
  ACanvas->Pen()->SetColor(clRed);
  ACanvas->Pen()->SetStyle(psDot);
  ACanvas->Pen()->SetWidth(1);
  // The dotted line takes the bottom pixel row of the text area and leaves out the image and the
  // buttons.
  ACanvas->MoveTo(E.Left + 2, ClientHeight() - 1);
  ACanvas->LineTo(E.Right - 3, ClientHeight() - 1);
}

void TCustomDBEditEh::PaintOverlay(TCanvas* C, bool SelfPaint) {
  // Canvas() returns C for the duration of the call, so event handlers and helpers draw on the
  // right surface. The earlier value is put back, as the call can come from within WMPaint, which
  // has set its own.
  TCanvas* Outer = FPaintCanvas;
  FPaintCanvas = C;
  auto Restore = ScopeGuard([&] { FPaintCanvas = Outer; });
  if (SelfPaint) {
    C->Font()->Assign(Font());
    C->Font()->SetColor(GetPaintFontColor());
    C->StateChanged();
    TRect Inside = ClientRect();
    if (BorderStyle() == bsSingle) Inside.Inflate(-2, -2);
    Inside.Right -= FButtonsBox && FButtonsBox->Visible() ? FButtonsBox->ButtonsWidth() : 0;
    C->Brush()->SetColor(GetPaintBackgroundColor());
    C->FillRect(Inside);
    String S = GetDisplayTextForPaintCopy();
    // The text is replaced by the same number of password characters before it is measured, so the
    // alignment fits what is drawn.
    if (!PasswordChar().isNull()) S = String(S.size(), PasswordChar());
    TPoint M;
    GetEditTextMargins(M);
    const TRect TR = GetTextPaintRect();
    const Integer W = C->TextWidth(S);
    TAlignment A = Alignment();
    if (UseRightToLeftAlignment() && A != taCenter) A = A == taLeftJustify ? taRightJustify : taLeftJustify;
    // With a text area from 20 to 182, a margin of 3 and a text 50 wide, X is 23 at the left, 182
    // - 50 - 3 = 129 at the right and 20 + (162 - 50) / 2 = 76 in the centre.
    Integer X = TR.Left + M.X;
    if (A == taRightJustify) X = TR.Right - W - M.X;
    if (A == taCenter) X = TR.Left + (TR.Width() - W) / 2;
    C->TextRect(TR, X, M.Y, S);
  }
  if (FEditImage->Showing()) {
    TRect R = GetEditImageRect();
    R.Inflate(-2, -1);
    DrawClippedImageEh(C, R, FEditImage->Images(), FEditImage->ImageIndex());
  }
  PaintRequiredState(C);
  if (FEmptyDataInfo->Showing()) FEmptyDataInfo->PaintEmptyDataInfo();
  // The flat frame goes over the native one, whatever the platform style drew there.
  if (ClassicFlatBorder()) PaintFlatBorder(C);
}

void TCustomDBEditEh::WMPaint(TWMPaint& Message) {
  // A message that brings its own device context is left to the inherited painting.
  if (Message.DC()) {
    TCustomMaskEdit::Dispatch(&Message);
    return;
  }
  const bool SelfPaint = NeedSelfPaint();
  // The native window paints its frame in any case; a self-painted text goes over its inside.
  DefaultHandler(&Message);
  if (!HandleAllocated()) return;
  HDC DC = BeginPaint(Handle(), nullptr);
  if (!DC) return;
  FPaintCanvas = DC;
  // Runs on every way out, so Canvas() does not keep returning this paint canvas once the painting
  // has ended.
  auto Release = ScopeGuard([&] {
    FPaintCanvas = nullptr;
    DC->StateChanged();
  });
  PaintOverlay(DC, SelfPaint);
  PaintControls(DC, nullptr);
}

// ==== reading the value =====================================================================================

void TCustomDBEditEh::DataChange(TObject*) {
  if (FDestroying) return;
  DataChanged();
  UpdateEditButtonsState();
  if (FControlLabel) FControlLabel->UpdateCaption();
}

void TCustomDBEditEh::SetNativeText(const String& Value) {
  // While the flag is set, Change does not report to the link, so showing a record's value does
  // not count as an edit by the user.
  FInternalTextSetting = true;
  auto Done = ScopeGuard([&] { FInternalTextSetting = false; });
  if (EditText() != Value) SetEditText(Value);
}

void TCustomDBEditEh::DataChanged() {
  TField* F = Field();
  // The text has three sources: the field if there is one, the link's own value if the edit is not
  // bound to data, and otherwise an empty string.
  if (F) {
    bool Handled = false;
    Variant V;
    // A handler can supply the value itself and set Handled; the field's text, alignment, mask and
    // size are then not looked at.
    if (OnGetFieldData) OnGetFieldData(this, V, Handled);
    // A focused edit whose data may change shows the field's editing text, any other its display
    // text. A number formatted for display may thus read 1,234.50 and turn into 1234.5 on entry.
    const bool Editable = FFocused && FDataLink->CanModify();
    if (!Handled) {
      if (Editable)
        V = F->IsBlob() ? Variant(F->AsString()) : Variant(F->Text());
      else
        V = F->IsBlob() ? Variant(F->AsString()) : Variant(F->DisplayText());
      if (F->Alignment() != FAlignment && !FAssignedValues.Contains(evAlignmentEh)) Invalidate();
      // The field's mask applies only until SetEditMask has marked the mask as assigned.
      if (!FAssignedValues.Contains(evEditMaskEh) && TCustomMaskEdit::EditMask() != F->EditMask())
        TCustomMaskEdit::SetEditMask(F->EditMask());
      // Takes over the field's size when no limit is set. ResetMaxLength removes it again, so it
      // does not stay behind for the next field.
      if (!ComponentState().Contains(csDesigning) && IsStringField(F) && MaxLength() == 0)
        SetMaxLength(F->Size());
    }
    if (Editable) {
      // Entering edit state re-reads the record: the same text must not lose the caret and selection.
      const String S = SafeVarToStrEh(V);
      if (S != Text() || !IsMasked()) {
        if (S != Text()) InternalSetText(S);
      }
    } else {
      const String S = SafeVarToStrEh(V);
      // Here the text is shown already formatted, as an edit that cannot be changed does not need
      // the mask's editing.
      SetNativeText(TCustomMaskEdit::EditMask().isEmpty() ? S : FormatMaskTextEh(TCustomMaskEdit::EditMask(), S));
    }
  } else if (FDataLink->DataIndepended()) {
    if (!FAssignedValues.Contains(evEditMaskEh)) TCustomMaskEdit::SetEditMask(String());
    SetNativeText(SafeVarToStrEh(FDataLink->DataIndependentValue));
  } else {
    if (!FAssignedValues.Contains(evEditMaskEh)) TCustomMaskEdit::SetEditMask(String());
    SetNativeText(String());
  }
  UpdateReadOnlyState();
  // Setting the text may have run Change, which marks the edit as modified; a value that came from
  // the data must not be written back as a change.
  SetModified(false);
  FDataLink->SetModified(false);
  Invalidate();
}

void TCustomDBEditEh::EditingChange(TObject*) { EditingChanged(); }
void TCustomDBEditEh::EditingChanged() { UpdateReadOnlyState(); }

void TCustomDBEditEh::ActiveChange(TObject*) { ActiveChanged(); }
void TCustomDBEditEh::ActiveChanged() {
  ResetMaxLength();
  UpdateEditButtonsState();
}

// Takes back only a limit that equals the field's size, the one DataChanged sets. For a field of
// size 20 a limit of 20 returns to 0, while a limit of 10 stays.
void TCustomDBEditEh::ResetMaxLength() {
  if (MaxLength() <= 0 || !FDataLink->DataSet()) return;
  TField* F = FDataLink->DataSet()->FindField(DataField());
  if (IsStringField(F) && F->Size() == MaxLength()) SetMaxLength(0);
}

void TCustomDBEditEh::UpdateReadOnlyState() {
  if (!FDataLink) return;
  bool RO = FReadOnly;
  if (!RO) {
    // The native window stays read-only until the link is in edit state; KeyDown and KeyPress call
    // FDataLink->Edit() before they let a change through.
    RO = !FDataLink->Editing();
    // With an OnUpdateData handler it is enough that the data set is being edited, since the
    // handler can write the value itself.
    if (RO && OnUpdateData && FDataLink->DataSet() && FDataLink->DataSet()->State() == dsEdit) RO = false;
  }
  // In a grid cell the holder may lift the read-only state; it is not asked when the edit is
  // already writable.
  if (RO && FInplaceMode && FIntfInplaceEditHolder) RO = !FIntfInplaceEditHolder->HolderCanModify(this);
  SetNativeReadOnly(RO);
}

// The native edit re-applies its state when its read-only flag flips; the caret and selection stay.
void TCustomDBEditEh::SetNativeReadOnly(bool Value) {
  if (TCustomEdit::ReadOnly() == Value) return;
  if (!HandleAllocated()) {
    TCustomMaskEdit::SetReadOnly(Value);
    return;
  }
  const Integer Start = SelStart(), Length = SelLength();
  TCustomMaskEdit::SetReadOnly(Value);
  SetSelStart(Start);
  // Restored after the start, because setting the start collapses the selection.
  if (Length != 0) SetSelLength(Length);
}

void TCustomDBEditEh::SetReadOnly(bool Value) {
  FReadOnly = Value;
  UpdateReadOnlyState();
}

// More than a query: unless the edit is read-only, it tries to put the data set into edit state,
// so call it only when a change is about to follow.
bool TCustomDBEditEh::EditCanModify() { return !FReadOnly && FDataLink->Edit(); }

TAlignment TCustomDBEditEh::DefaultAlignment() {
  if (TField* F = Field()) return F->Alignment();
  return taLeftJustify;
}

String TCustomDBEditEh::DefaultEditMask() {
  if (TField* F = Field()) return F->EditMask();
  return String();
}

TAlignment TCustomDBEditEh::Alignment() {
  // The field decides the alignment until SetAlignment records one of the edit's own.
  return FAssignedValues.Contains(evAlignmentEh) ? FAlignment : DefaultAlignment();
}

void TCustomDBEditEh::SetAlignment(TAlignment Value) {
  FAlignment = Value;
  FAssignedValues << evAlignmentEh;
  if (!ComponentState().Contains(csLoading) && HandleAllocated()) RecreateWnd();
  Invalidate();
}

void TCustomDBEditEh::SetEditMask(const String& Value) {
  if (FAssignedValues.Contains(evEditMaskEh) && TCustomMaskEdit::EditMask() == Value) return;
  String Kept;
  // While an unbound edit is being loaded its text may arrive before the mask; it is saved and put
  // back, since setting the mask can alter it.
  const bool Keep = ComponentState().Contains(csLoading) && DataIndepended() && !EditText().isEmpty();
  if (Keep) Kept = EditText();
  TCustomMaskEdit::SetEditMask(Value);
  FAssignedValues << evEditMaskEh;
  if (Keep) SetNativeText(Kept);
  // An unbound edit stores the newly formatted text in the link, while a bound one reads the field
  // again and shows it through the new mask.
  if (DataIndepended())
    FDataLink->SetText(EditText());
  else
    DataChange(this);
}

void TCustomDBEditEh::SetDataSource(TDataSource* Value) {
  if (FDataLink->DataSource() == Value) return;
  // A link whose source is fixed, as in a control that a grid replicates, keeps that source.
  if (!FDataLink->DataSourceFixed()) FDataLink->SetDataSource(Value);
  if (Value) Value->FreeNotification(this);
  DataChange(this);
  Invalidate();
  // Notification compares a destroyed component with this reference and then resets the data
  // source.
  FInternalDataSourceRef = Value;
}

void TCustomDBEditEh::SetDataField(const String& Value) {
  // Has to run before the name changes, because ResetMaxLength looks up the old field through
  // DataField.
  if (!ComponentState().Contains(csDesigning)) ResetMaxLength();
  FDataLink->SetFieldName(Value);
  UpdateEditButtonsState();
  Invalidate();
}

void TCustomDBEditEh::Loaded() {
  TCustomMaskEdit::Loaded();
  ResetMaxLength();
  if (ComponentState().Contains(csDesigning)) DataChange(this);
  UpdateBorderActive();
}

void TCustomDBEditEh::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomMaskEdit::Notification(AComponent, Operation);
  // During destruction the parts tested below are already going away, so nothing needs clearing.
  if (Operation != opRemove || FDestroying) return;
  if (FDataLink && AComponent == FInternalDataSourceRef) {
    FInternalDataSourceRef = nullptr;
    SetDataSource(nullptr);
  } else if (FEditImage && AComponent == FEditImage->Images()) {
    FEditImage->SetImages(nullptr);
  } else if (AComponent == FControlLabel) {
    FControlLabel = nullptr;
  } else if (auto* M = dynamic_cast<TPopupMenu*>(AComponent)) {
    if (FEditButton->DropdownMenu() == M) FEditButton->SetDropdownMenu(nullptr);
    for (Integer I = 0; I < FEditButtons->Count(); ++I)
      if (FEditButtons->Items(I)->DropdownMenu() == M) FEditButtons->Items(I)->SetDropdownMenu(nullptr);
  }
  // Runs for each removed component, also for one matched above, because an image list can be
  // shared by the edit image and several button states.
  auto Drop = [AComponent](TEditButtonEh* B) {
    TEditButtonImagesEh* I = B->Images();
    if (I->NormalImages() == AComponent) I->SetNormalImages(nullptr);
    if (I->HotImages() == AComponent) I->SetHotImages(nullptr);
    if (I->PressedImages() == AComponent) I->SetPressedImages(nullptr);
    if (I->DisabledImages() == AComponent) I->SetDisabledImages(nullptr);
  };
  if (FEditButton) Drop(FEditButton.get());
  if (FEditButtons)
    for (Integer I = 0; I < FEditButtons->Count(); ++I) Drop(FEditButtons->Items(I));
}

// ==== writing the value =====================================================================================

Variant TCustomDBEditEh::GetVariantValue() { return Variant(Text()); }

// Sets the text through the masked edit without reporting it to the link; callers that mean a real
// change call Modified or UpdateData themselves.
void TCustomDBEditEh::InternalSetText(const String& AText) {
  FInternalTextSetting = true;
  auto Done = ScopeGuard([&] { FInternalTextSetting = false; });
  TCustomMaskEdit::SetText(AText);
}

void TCustomDBEditEh::InternalSetValue(const Variant& AValue) { InternalSetText(SafeVarToStrEh(AValue)); }

void TCustomDBEditEh::SetText(const String& Value) {
  if (ComponentState().Contains(csDesigning) && !DataIndepended()) return;
  // The record enters edit state before the text changes, so that the value can be written to the
  // field afterwards.
  if (!DataIndepended() && FDataLink->DataSet()) FDataLink->DataSet()->Edit();
  InternalSetText(Value);
  // True while an OnUpdateData handler runs. A handler that assigns the text must not start
  // another UpdateData, which would call it again without end.
  if (FDataPosting) return;
  try {
    UpdateData();
  } catch (...) {
    // If the value is refused, the link reads the field again so that the edit does not show
    // something the record lacks; the caller still gets the exception.
    FDataLink->Reset();
    throw;
  }
}

// Follows the same steps as SetText for a variant; an array or an unconvertible value goes in as
// empty text.
void TCustomDBEditEh::SetVariantValue(const Variant& VariantValue) {
  if (ComponentState().Contains(csDesigning) && !DataIndepended()) return;
  if (!DataIndepended() && FDataLink->DataSet()) FDataLink->DataSet()->Edit();
  InternalSetValue(VariantValue);
  if (FDataPosting) return;
  try {
    UpdateData();
  } catch (...) {
    FDataLink->Reset();
    throw;
  }
}

void TCustomDBEditEh::DoOnUpdateData(bool& Handled) {
  if (!OnUpdateData) return;
  FDataPosting = true;
  // The flag is cleared even when the handler throws; otherwise later assignments would no longer
  // reach the field.
  auto Done = ScopeGuard([&] { FDataPosting = false; });
  OnUpdateData(this, Handled);
}

// An unbound edit keeps the text as displayed, including what the mask adds, while a bound one
// passes Text on to the field.
void TCustomDBEditEh::UpdateLinkData() {
  if (DataIndepended())
    FDataLink->SetText(EditText());
  else
    FDataLink->SetText(Text());
}

void TCustomDBEditEh::UpdateData() {
  // Validation comes first and may throw, in which case neither the handler nor the field sees the
  // value.
  if (FFocused) ValidateEdit();
  bool Handled = false;
  DoOnUpdateData(Handled);
  if (!Handled) UpdateLinkData();
  SetModified(false);
  FDataLink->SetModified(false);
  // Only a value that passed all the steps above is remembered, and empty texts are left out.
  if (FMRUList->AutoAdd() && FMRUList->Active() && Showing() && !Text().isEmpty()) FMRUList->Add(Text());
}

void TCustomDBEditEh::LinkUpdateData(TObject*) {
  // The link asks for the data here. While a handler is already posting, the request is dropped to
  // avoid nesting.
  if (!FDataPosting) UpdateData();
}

bool TCustomDBEditEh::IsEmpty() {
  // A masked edit is empty when it shows just what the mask yields for no input, blanks and
  // literals included.
  if (IsMasked()) return EditText() == FormatMaskText(TCustomMaskEdit::EditMask(), String());
  return Text().isEmpty();
}

void TCustomDBEditEh::Reset() {
  FDataLink->Reset();
  SelectAll();
}

void TCustomDBEditEh::Clear() { SetText(String()); }

void TCustomDBEditEh::Undo() {
  if (!DataIndepended() && FDataLink->DataSet()) FDataLink->DataSet()->Edit();
  TCustomMaskEdit::Undo();
  // A focused edit is written when it is left, by CMExit, so undoing there changes only the text.
  if (FDataPosting || FFocused) return;
  try {
    UpdateData();
  } catch (...) {
    FDataLink->Reset();
    throw;
  }
}

void TCustomDBEditEh::Deselect() {
  SetSelStart(Integer(EditText().size()));
  SetSelLength(0);
}

void TCustomDBEditEh::Change() {
  if (FDestroying) return;
  // Text set by the code itself passes with the flag raised, so only other changes tell the link
  // that the value was modified.
  if (!FInternalTextSetting) FDataLink->Modified();
  SetModified(true);
  UpdateImageIndex();
  TCustomMaskEdit::Change();
}

void TCustomDBEditEh::WidgetTextChanged(const String& NewText) {
  FDataLink->Modified();
  TCustomMaskEdit::WidgetTextChanged(NewText);
  FDataLink->Modified();
  // Comes last, so that the most-recently-used list filters by the new text.
  UserTextChanged();
}

// ==== focus =================================================================================================

void TCustomDBEditEh::SetFocused(bool Value) {
  if (FFocused == Value) return;
  FFocused = Value;
  if (FAssignedValues.Contains(evAlignmentEh) && FAlignment != taLeftJustify && !IsMasked()) Invalidate();
  // Makes the link deliver the value again; DataChanged then switches between the editing text and
  // the display text according to FFocused.
  FDataLink->Reset();
}

void TCustomDBEditEh::CMEnter(TCMEnter& Message) {
  // Set before the inherited handling, so that code run on entry already finds the editing text.
  SetFocused(true);
  TCustomMaskEdit::Dispatch(&Message);
  UpdateBorderActive();
  Invalidate();
}

void TCustomDBEditEh::CheckCursor() {
  // Applies to a masked edit with a window and no selection. The caret moves back by two places
  // but not past the start: 5 becomes 3, and 1 becomes 0.
  if (!IsMasked() || !HandleAllocated() || SelLength() != 0) return;
  SetSelStart(std::max(SelStart() - 2, 0));
}

void TCustomDBEditEh::CMExit(TCMExit& Message) {
  // The mask's validation and OnExit run first; then the value goes to the field.
  TCustomMaskEdit::Dispatch(&Message);
  // If the field refuses the value, the focus returns with the whole text selected and the
  // exception goes on. SetFocused(false) is then not reached, so the edit keeps its editing text.
  try {
    FDataLink->UpdateRecord();
  } catch (...) {
    SelectAll();
    if (CanFocus()) SetFocus();
    throw;
  }
  SetFocused(false);
  CheckCursor();
  UpdateBorderActive();
  Invalidate();
}

void TCustomDBEditEh::WMSetFocus(TWMSetFocus& Message) {
  if (FInplaceMode) {
    if (TCustomForm* F = GetParentForm(this)) {
      // In a grid cell the form's active control is the holder, not this edit. If the form does
      // not accept the holder, the focus is not processed further.
      if (!F->SetFocusedControl(FInplaceEditHolder)) return;
    }
  }
  TCustomMaskEdit::Dispatch(&Message);
  UpdateBorderActive();
  Invalidate();
}

void TCustomDBEditEh::WMKillFocus(TWMKillFocus& Message) {
  if (FDestroying) {
    TCustomMaskEdit::Dispatch(&Message);
    return;
  }
  // Losing the focus closes the list without taking an item, except when the focus goes to the
  // list itself.
  if (FMRUList->DroppedDown() &&
      !(FMRUListControl && HWND(Message.FocusedWnd()) && FMRUListControl->HandleAllocated() &&
        Message.FocusedWnd() == FMRUListControl->Handle()))
    FMRUList->CloseUp(false);
  TCustomMaskEdit::Dispatch(&Message);
  UpdateBorderActive();
  Invalidate();
}

void TCustomDBEditEh::SetFocus() {
  // A hidden in-place edit must not take the keyboard away from the grid.
  if (FInplaceMode && !Visible()) return;
  TCustomMaskEdit::SetFocus();
}

// ==== keys ==================================================================================================

TEditButtonEh* TCustomDBEditEh::FindEditButtonByShortCut(TShortCut AShortCut, TEditButtonControlEh*& Control) {
  return FindEditButtonByShortCutEh(FButtonsBox, AShortCut, Control);
}

TEditButtonEh* FindEditButtonByShortCutEh(TEditButtonsBoxEh* Box, TShortCut AShortCut, TEditButtonControlEh*& Control,
                                          Integer FirstIndex) {
  Control = nullptr;
  // A short-cut of 0 means none; without this test it would match each button that has no
  // short-cut.
  if (AShortCut == 0 || !Box) return nullptr;
  auto& L = Box->BtnCtlList();
  // Searches in box order from FirstIndex and takes the first match; a negative start counts as 0,
  // and a start past the end finds nothing.
  for (size_t I = size_t(std::max<Integer>(FirstIndex, 0)); I < L.size(); ++I) {
    TEditButtonEh* B = L[I].EditButton;
    // A hidden button answers its short-cut too (what it then does is its default action's matter).
    if (B && B->ShortCut() == AShortCut) {
      Control = L[I].EditButtonControl;
      return B;
    }
  }
  return nullptr;
}

void TCustomDBEditEh::KeyDown(Word& Key, TShiftState Shift) {
  if (FInplaceMode && FIntfInplaceEditHolder) {
    // The holder sees the key first, for example to move between cells, and sets it to 0 to
    // consume it.
    FIntfInplaceEditHolder->HandleEditorKeyDown(this, Key, Shift);
    if (Key == 0) return;
  }
  // The masked edit clears the text on Delete and Backspace itself: the data set goes into edit state before that
  // (the masked edit is read-only until then, and would lose the key), and a data set that cannot edit keeps the
  // text.
  if ((Key == VK_DELETE || (Key == VK_BACK && IsMasked()) || (Key == VK_INSERT && Shift.Contains(ssShift))) &&
      (FReadOnly || !FDataLink->Edit())) {
    Key = 0;
    return;
  }
  TCustomMaskEdit::KeyDown(Key, Shift);
  if (Key == 0) return;
  TEditButtonControlEh* Ctl = nullptr;
  if (TEditButtonEh* B = FindEditButtonByShortCut(ShortCut(Key, Shift), Ctl)) {
    if (B->Enabled() && Ctl) {
      bool AutoRepeat = false;
      // Takes the same path as the mouse, a press followed by a click, so handlers and drop-downs
      // behave alike for both.
      Ctl->EditButtonDown(0, AutoRepeat);
      Ctl->Click();
      Key = 0;
      return;
    }
  }
  if (Key == 'A' && Shift == TShiftState{ssCtrl}) {
    SelectAll();
    Key = 0;
    return;
  }
  // KeyPress lets the codes 13 and 9 pass without entering edit state, so a line break or tab that
  // will be inserted has to start the edit here.
  if (((FWantReturns && Key == VK_RETURN) || (FWantTabs && Key == VK_TAB)) && !FReadOnly) FDataLink->Edit();
}

void TCustomDBEditEh::KeyUp(Word& Key, TShiftState Shift) {
  if (FInplaceMode && FIntfInplaceEditHolder) {
    FIntfInplaceEditHolder->HandleEditorKeyUp(this, Key, Shift);
    if (Key == 0) return;
  }
  TCustomMaskEdit::KeyUp(Key, Shift);
}

bool TCustomDBEditEh::IsValidChar(QChar InputChar) {
  TField* F = Field();
  return !F || F->IsValidChar(InputChar);
}

void TCustomDBEditEh::KeyPress(Char& Key) {
  if (FInplaceMode && FIntfInplaceEditHolder) {
    FIntfInplaceEditHolder->HandleEditorKeyPress(this, Key);
    if (Key.isNull()) return;
  }
  // Code 1 is the character of Ctrl+A; KeyDown has already selected the text, and the mask must
  // not treat it as input.
  if (IsMasked() && Key.unicode() == 1) {
    Key = QChar();
    return;
  }
  const char16_t C = Key.unicode();
  if (C == 27) {
    // Escape restores the field value.
    FDataLink->Reset();
    SelectAll();
    Key = QChar();
    return;
  }
  // Control codes are not checked against the field, just characters from the space upwards.
  if (!DataIndepended() && C > 31 && !IsValidChar(Key)) {
    MessageBeep(0);
    Key = QChar();
    return;
  }
  // Codes that do not change the text, or are dealt with elsewhere, pass without starting an edit.
  // Held back are 8, 22 and 24, which are Backspace, Ctrl+V and Ctrl+X, and everything from 32 up.
  const bool PassesAsIs = C <= 7 || (C >= 9 && C <= 21) || C == 23 || C == 25 || C == 26 || (C >= 28 && C <= 31);
  if (!PassesAsIs) {
    // The record enters edit state before the first character arrives; if it cannot, the character
    // is dropped and the text stays equal to the field.
    if (FReadOnly || !FDataLink->Edit()) {
      Key = QChar();
      return;
    }
  }
  TCustomMaskEdit::KeyPress(Key);
}

void TCustomDBEditEh::TypeCharAndComplete(Char& Key) {
  const char16_t C = Key.unicode();
  // Returning with Key untouched leaves the character to the ordinary handling; it is cleared
  // further down, once the new text has been worked out here.
  if (IsMasked() || TCustomEdit::ReadOnly() || (C < 32 && C != 8)) return;
  const String T = EditText();
  const Integer Start = SelStart(), Length = SelLength();
  String NewText;
  Integer Caret;
  if (C == 8) {
    if (Length == 0 && Start == 0) return;
    // A selection is removed as a whole, otherwise one character before the caret goes: "abcd"
    // with the caret at 2 becomes "acd" with the caret at 1.
    const Integer From = Length > 0 ? Start : Start - 1;
    NewText = T.left(From) + T.mid(Start + Length);
    Caret = From;
  } else {
    // The selected characters are replaced and so do not count: with a limit of 8, a text of 10
    // and 3 selected, 10 - 3 + 1 = 8 still fits.
    if (MaxLength() > 0 && Integer(T.size()) - Length + 1 > MaxLength()) return;
    NewText = T.left(Start) + Key + T.mid(Start + Length);
    Caret = Start + 1;
  }
  Key = QChar();
  TCustomMaskEdit::SetText(NewText);
  SetSelStart(Caret);
  // The text was set by code, so the change is reported here as the user's own. The list is
  // updated before CharTyped gets to work on the new text.
  FDataLink->Modified();
  SetModified(true);
  UserTextChanged();
  CharTyped(QChar(C));
}

void TCustomDBEditEh::WMChar(TWMChar& Message) {
  FCompleteKeyPress = String(QChar(Message.CharCode()));
  TCustomMaskEdit::Dispatch(&Message);
  // Backspace has just emptied the text. UserTextChanged does not open the list for an empty text,
  // so it is opened here, where an empty prefix matches any item.
  if (Message.CharCode() == 8 && FMRUList->Active() && Showing() && !FDroppedDown && Text().isEmpty() &&
      !FMRUList->DroppedDown())
    FMRUList->DropDown();
}

void TCustomDBEditEh::DefaultHandler(void* Message) {
  TMessage& M = *static_cast<TMessage*>(Message);
  if (M.Msg == WM_CHAR) {
    const WPARAM C = M.WParam;
    // The window is multi-line and would insert these characters as line breaks or tabs; they are
    // held back unless the edit wants them.
    if ((C == 13 && !FWantReturns) || (C == 9 && !FWantTabs) || C == 10) return;
  }
  TCustomMaskEdit::DefaultHandler(Message);
}

void TCustomDBEditEh::WMGetDlgCode(TWMGetDlgCode& Message) {
  Message.Result = DLGC_WANTARROWS | DLGC_HASSETSEL | DLGC_WANTCHARS;
  if (FWantTabs) Message.Result |= DLGC_WANTTAB;
  if (FWantReturns) Message.Result |= DLGC_WANTALLKEYS;
  // An in-place edit also claims Tab when its holder does, so that the key arrives here and can be
  // handed to the holder.
  if (FInplaceMode && FInplaceEditHolder && (FInplaceEditHolder->Perform(WM_GETDLGCODE, 0, 0) & DLGC_WANTTAB))
    Message.Result |= DLGC_WANTTAB;
}

void TCustomDBEditEh::CMWantSpecialKey(TCMWantSpecialKey& Message) {
  const Word K = Message.CharCode();
  // With an item selected in the open list, Enter and Escape are kept from the form's default and
  // cancel buttons; WndProc then closes the list with them.
  if ((K == VK_RETURN || K == VK_ESCAPE) && FMRUList->DroppedDown() && FMRUListControl &&
      static_cast<TMRUListboxEh*>(FMRUListControl)->ItemIndex() >= 0) {
    Message.Result = 1;
    return;
  }
  TCustomMaskEdit::Dispatch(&Message);
  // Escape is claimed while there is something to restore, and Enter in place, so that the holder
  // gets to see it.
  if (K == VK_ESCAPE && Modified()) Message.Result = 1;
  if (K == VK_RETURN && FInplaceMode) Message.Result = 1;
}

// Makes one line out of the pasted text. Line breaks at the end are dropped, and pairs are
// replaced before single characters so that each pair gives one space: "a", CR LF, "b", CR LF
// becomes "a b".
String TCustomDBEditEh::FilterPasteText(const String& Value) {
  String S = Value;
  while (!S.isEmpty() && (S.back() == u'\r' || S.back() == u'\n')) S.chop(1);
  S.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  S.replace(QStringLiteral("\n\r"), QStringLiteral(" "));
  S.replace(u'\n', u' ');
  S.replace(u'\r', u' ');
  return S;
}

void TCustomDBEditEh::DoPaste() {
  const String Clip = Clipboard()->HasFormat(CF_TEXT) || Clipboard()->HasFormat(CF_UNICODETEXT)
                          ? Clipboard()->AsText()
                          : String();
  // Masked edits, edits without automatic height and an empty clipboard text use the native paste
  // with its line breaks untouched.
  if (IsMasked() || !AutoSize() || Clip.isEmpty()) {
    TMessage M;
    M.Msg = WM_PASTE;
    TCustomMaskEdit::Dispatch(&M);
    return;
  }
  String Filtered = FilterPasteText(Clip);
  if (Filtered == Clip) {
    TMessage M;
    M.Msg = WM_PASTE;
    TCustomMaskEdit::Dispatch(&M);
    return;
  }
  const String T = Text();
  const Integer SS = SelStart(), SL = SelLength();
  // Cuts the insertion to what fits: with a limit of 10, a text of 8 and 2 selected, 10 + 2 - 8 =
  // 4 characters go in. A text already over the limit gives 0 rather than a negative length.
  if (MaxLength() > 0 && Integer(T.size() + Filtered.size()) - SL > MaxLength())
    Filtered = Filtered.left(std::max<Integer>(0, MaxLength() + SL - Integer(T.size())));
  // SetText also puts the record into edit state and writes the value, so this paste reaches the
  // field at once.
  SetText(T.left(SS) + Filtered + T.mid(SS + SL));
  SetSelStart(SS + Integer(Filtered.size()));
  SetSelLength(0);
}

void TCustomDBEditEh::WMPaste(TMessage&) {
  // Paste, cut, clear and undo all ask first: the call starts an edit of the record, and if that
  // is refused the message is dropped and the text stays.
  if (EditCanModify()) DoPaste();
}

void TCustomDBEditEh::WMCut(TMessage& Message) {
  if (EditCanModify()) TCustomMaskEdit::Dispatch(&Message);
}

void TCustomDBEditEh::WMClear(TMessage& Message) {
  if (EditCanModify()) TCustomMaskEdit::Dispatch(&Message);
}

void TCustomDBEditEh::WMUndo(TMessage& Message) {
  if (EditCanModify()) TCustomMaskEdit::Dispatch(&Message);
}

// ==== buttons ===============================================================================================

bool TCustomDBEditEh::ButtonEnabled() { return Enabled() && FDataLink->Active(); }

bool TCustomDBEditEh::ButtonDefaultActionDefined(TEditButtonEh* Button) {
  // The edit's own button has the default action whenever it is visible. A button of the
  // collection gets it only if it has no handler, no drop-down form and no menu of its own.
  if (Button == FEditButton.get()) return Button->Visible();
  return !Button->OnClick() && !Button->OnDown() && !Button->DropDownFormParams()->DropDownForm() &&
         Button->DropDownFormParams()->DropDownFormClassName().isEmpty() && !Button->DropdownMenu();
}

void TCustomDBEditEh::UpdateEditButtonsState() {
  if (!FButtonsBox || FDestroying) return;
  FButtonsBox->SetEnabled(ButtonEnabled());
  FButtonsBox->SetBorderActive(FBorderActive);
  FButtonsBox->UpdateEditButtonControlsState();
  FEditButton->SetParentDefinedDefaultAction(ButtonDefaultActionDefined(FEditButton.get()));
  for (Integer I = 0; I < FEditButtons->Count(); ++I)
    FEditButtons->Items(I)->SetParentDefinedDefaultAction(ButtonDefaultActionDefined(FEditButtons->Items(I)));
}

TEditButtonControlEh* TCustomDBEditEh::GetEditButtonControlByEditButton(TEditButtonEh* AEditButton) {
  for (const TEditButtonControlLineRec& E : FButtonsBox->BtnCtlList())
    if (E.EditButton == AEditButton) return E.EditButtonControl;
  return nullptr;
}

TEditButtonEh* TCustomDBEditEh::GetFirstDefaultActionEditButton() {
  // The edit's own button goes before the collection, whose order decides among the rest.
  if (FEditButton->Visible() && FEditButton->DefaultAction()) return FEditButton.get();
  for (Integer I = 0; I < FEditButtons->Count(); ++I) {
    TEditButtonEh* B = FEditButtons->Items(I);
    if (B->Visible() && B->DefaultAction()) return B;
  }
  return nullptr;
}

TEditButtonEh* TCustomDBEditEh::ButtonOfControl(TObject* Sender, Integer& Index) {
  return EditButtonOfControlEh(FButtonsBox, Sender, Index);
}

TEditButtonEh* EditButtonOfControlEh(TEditButtonsBoxEh* Box, TObject* Sender, Integer& Index) {
  // Index stays -1 and the result null when Sender is not one of the box's controls.
  Index = -1;
  if (!Box) return nullptr;
  auto& L = Box->BtnCtlList();
  for (size_t I = 0; I < L.size(); ++I)
    if (L[I].EditButtonControl == Sender) {
      Index = Integer(I);
      return L[I].EditButton;
    }
  return nullptr;
}

void TCustomDBEditEh::EditButtonDownPrepare() {
  if (FMRUList->DroppedDown()) FMRUList->CloseUp(false);
}

void TCustomDBEditEh::EditButtonDown(TObject* Sender, bool TopButton, bool& AutoRepeat, bool& Handled) {
  Handled = false;
  if (CanFocus() && !Focused()) SetFocus();
  // If the focus could not be taken, the press is ignored; an in-place edit goes on, because its
  // holder may have the focus.
  if (!Focused() && !FInplaceMode) return;
  Integer Index = -1;
  TEditButtonEh* B = ButtonOfControl(Sender, Index);
  auto* Ctl = static_cast<TEditButtonControlEh*>(Sender);
  if (!B) return;
  // Slot 0 reports through the edit's OnButtonDown, the other buttons through their own event.
  // After that the drop-down form, the menu and the default action are tried in turn, each only
  // while Handled is still false.
  if (Index == 0) {
    if (!Ctl->Enabled()) return;
    if (OnButtonDown) OnButtonDown(this, TopButton, AutoRepeat, Handled);
  } else if (B->OnDown()) {
    B->OnDown()(B, TopButton, AutoRepeat, Handled);
  }
  if (!Handled) {
    ShowEditButtonDropDownFormEh(
        this, FDataLink.get(), Field(), GetDropDownValue(), B, Ctl,
        [this](TControl* E, TEditButtonEh* Btn, TCustomForm*& Form, TDynVarsEh* P) {
          // The form is made read-only when the edit is, before the user's own handler gets the
          // chance to change it.
          if (auto* D = dynamic_cast<TCustomDropDownFormEh*>(Form))
            D->SetReadOnly(FReadOnly || !FDataLink->CanModify());
          if (OnOpenDropDownForm) OnOpenDropDownForm(E, Btn, Form, P);
        },
        [this](const Variant& V) { SetDropDownValue(V); },
        [this](TControl* E, TEditButtonEh* Btn, bool Accept, TCustomForm* Form, TDynVarsEh* P) {
          // A closing form releases all buttons that were held down while it was open.
          for (auto& Entry : FButtonsBox->BtnCtlList()) Entry.EditButtonControl->SetAlwaysDown(false);
          if (OnCloseDropDownForm) OnCloseDropDownForm(E, Btn, Accept, Form, P);
        },
        Handled);
  }
  if (!Handled && B->DropdownMenu()) {
    TPopupMenu* M = B->DropdownMenu();
    // The menu hangs below the button, from its right edge if the menu is right-aligned and from
    // its left edge otherwise.
    TPoint P = Ctl->ClientToScreen(TPoint(M->Alignment() == paRight ? Ctl->Width() : 0, Ctl->Height()));
    // The menu takes over the mouse, so the button would miss its release: the waiting press is
    // removed and a release is sent before the menu opens.
    RemovePendingMouseDownEh(Ctl);
    Ctl->Perform(WM_LBUTTONUP, 0, 0);
    M->Popup(P.X, P.Y);
    Handled = true;
  }
  if (!Handled && B->DefaultAction() && (Index != 0 || !B->Action())) {
    // The list and a drop-down must not be open together, so the list is closed first.
    EditButtonDownPrepare();
    DoEditButtonDefaultDown(B, Ctl, TopButton, AutoRepeat, Handled);
  }
}

namespace {
// The default action is plugged in through SetDefaultEditButtonActionEh; while it is null, default
// presses and clicks do nothing. Its last argument is true for the press and false for the click.
TDefaultEditButtonActionProcEh GDefaultEditButtonAction = nullptr;
}  // namespace

void SetDefaultEditButtonActionEh(TDefaultEditButtonActionProcEh Proc) { GDefaultEditButtonAction = Proc; }

void TCustomDBEditEh::DoEditButtonDefaultDown(TEditButtonEh* Button, TEditButtonControlEh* Control, bool, bool&,
                                              bool& Handled) {
  if (GDefaultEditButtonAction) GDefaultEditButtonAction(this, Button, Control, Handled, true);
}

void TCustomDBEditEh::DoEditButtonDefaultClick(TEditButtonEh* Button, TEditButtonControlEh* Control, bool& Handled) {
  if (GDefaultEditButtonAction) GDefaultEditButtonAction(this, Button, Control, Handled, false);
}

void TCustomDBEditEh::GetDefaultDropDownForm(TCustomForm*& Form, bool& FreeFormOnClose) {
  Form = TMemoEditWinEh::GetGlobalRefEh();
  // The shared form belongs to its own class, so the caller must not free it on closing.
  if (Form) FreeFormOnClose = false;
}

void TCustomDBEditEh::EditButtonClick(TObject* Sender) {
  Integer Index = -1;
  TEditButtonEh* B = ButtonOfControl(Sender, Index);
  auto* Ctl = static_cast<TEditButtonControlEh*>(Sender);
  bool Handled = false;
  if (B) {
    // The button's own click comes first, then OnButtonClick for slot 0, then the default action,
    // and each step can end the chain through Handled.
    B->Click(Sender, Handled);
    if (!Handled && Index == 0 && OnButtonClick) OnButtonClick(this, Handled);
    if (!Handled && B->DefaultAction()) DoEditButtonDefaultClick(B, Ctl, Handled);
  }
  // Clicking the button that opened the drop-down closes it. FNoClickCloseUp skips this for a
  // single click and is cleared after each one.
  if (!Handled && FDroppedDown && !FNoClickCloseUp && Ctl == FDroppedDownButtonControl) CloseUp(false);
  FNoClickCloseUp = false;
}

void TCustomDBEditEh::EditButtonMouseMove(TObject*, TShiftState, Integer, Integer) {}

void TCustomDBEditEh::EditButtonMouseUp(TObject* Sender, TMouseButton, TShiftState, Integer X, Integer Y) {
  auto* C = dynamic_cast<TControl*>(Sender);
  // A release outside the button is no click, so the flag has to be cleared here or it would
  // affect the next one.
  if (C && !PtInRect(C->ClientRect(), TPoint(X, Y))) FNoClickCloseUp = false;
}

void TCustomDBEditEh::SetDroppedDownButton(TEditButtonEh* Button, TEditButtonControlEh* Control) {
  FDroppedDown = true;
  FDroppedDownButton = Button;
  FDroppedDownButtonControl = Control;
  // Keeps the button drawn as pressed until ResetDroppedDownButton releases it.
  if (Control) Control->SetAlwaysDown(true);
}

void TCustomDBEditEh::ResetDroppedDownButton() {
  if (FDroppedDownButtonControl) FDroppedDownButtonControl->SetAlwaysDown(false);
  FDroppedDown = false;
  FDroppedDownButton = nullptr;
  FDroppedDownButtonControl = nullptr;
}

void TCustomDBEditEh::CloseUp(bool) {}

void TCustomDBEditEh::CMEnabledChanged(TMessage& Message) {
  TCustomMaskEdit::Dispatch(&Message);
  UpdateEditButtonsState();
}

void TCustomDBEditEh::CMVisibleChanged(TMessage& Message) {
  TCustomMaskEdit::Dispatch(&Message);
  if (FControlLabel) FControlLabel->UpdateVisibility();
}

// ==== image, label, hints ===================================================================================

void TCustomDBEditEh::UpdateImageIndex() {
  if (!FEditImage || !FEditImage->Visible() || !FEditImage->Images()) return;
  Integer Index = DefaultImageIndex();
  const Variant V = GetVariantValue();
  switch (V.VarType()) {
    case varSmallint:
    case varInteger:
    case varSingle:
    case varDouble:
    case varCurrency:
      // A numeric value chooses the image by its rounded number, so 2.6 shows image 3. Other types
      // keep the default index, and the event handler may replace either.
      Index = Integer(Round(V.AsDouble()));
      break;
    default:
      break;
  }
  if (FOnGetImageIndex) FOnGetImageIndex(this, Index);
  FEditImage->SetImageIndex(Index);
}

void TCustomDBEditEh::SetOnGetImageIndex(TGetImageIndexEventEh Value) {
  FOnGetImageIndex = std::move(Value);
  UpdateImageIndex();
}

void TCustomDBEditEh::SetHighlightRequired(bool Value) {
  if (FHighlightRequired == Value) return;
  FHighlightRequired = Value;
  Invalidate();
}

void TCustomDBEditEh::GetControlLabelCaption(String& Caption) {
  Caption = Field() ? Field()->DisplayName() : Name();
}

void TCustomDBEditEh::AdjustLabelBounds() {
  // Bounds can change before the label exists and after it is gone, so both parts are tested.
  if (!FControlLabel || !FControlLabelLocation || FDestroying) return;
  TPoint P;
  FControlLabelLocation->CalcLabelPosForControl(FControlLabel->Width(), FControlLabel->Height(), P);
  FControlLabel->SetBounds(P.X, P.Y, FControlLabel->Width(), FControlLabel->Height());
}

void TCustomDBEditEh::LabelSpaceChanged() {
  if (!ComponentState().Contains(csLoading)) AdjustLabelBounds();
}

void TCustomDBEditEh::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  TCustomMaskEdit::SetBounds(ALeft, ATop, AWidth, AHeight);
  if (!FDestroying && FControlLabel) AdjustLabelBounds();
}

void TCustomDBEditEh::SetParent(TWinControl* AParent) {
  TCustomMaskEdit::SetParent(AParent);
  if (FDestroying || !FControlLabel) return;
  FControlLabel->UpdateParent();
  FControlLabel->UpdateVisibility();
  FControlLabel->UpdateCaption();
}

void TCustomDBEditEh::SetName(const String& Value) {
  TCustomMaskEdit::SetName(Value);
  if (FControlLabel) {
    FControlLabel->UpdateCaption();
    AdjustLabelBounds();
  }
}

void TCustomDBEditEh::SetShowHint(bool Value) {
  FShowHint = Value;
  UpdateShowHint();
}

void TCustomDBEditEh::SetTooltips(bool Value) {
  FTooltips = Value;
  UpdateShowHint();
}

// Tooltips need the hint mechanism even when ShowHint is off; CMHintShow then suppresses the
// ordinary hint. Both wishes are kept in their own fields so that turning one off leaves the
// other.
void TCustomDBEditEh::UpdateShowHint() { TControl::SetShowHint(FTooltips || FShowHint); }

bool TCustomDBEditEh::IsTextTruncated() {
  const TRect E = GetEditRect();
  TRect R(0, 0, std::max<Integer>(E.Width(), 1), 0);
  UINT Flags = DT_CALCRECT | DT_NOPREFIX | (FWordWrap ? DT_WORDBREAK : 0);
  String S = Text();
  // DT_CALCRECT draws nothing and grows R to the size the text needs, with lines broken at the
  // width of the edit when wrapping.
  DrawText(MeasureCanvas(), S, -1, &R, Flags);
  // Two pixels are held back for the margins: in a width of 100 a text of 99 already counts as
  // truncated.
  return E.Width() - 2 < R.Width() || E.Height() < R.Height();
}

void TCustomDBEditEh::CMHintShow(TCMHintShow& Message) {
  THintInfo* Info = Message.HintInfo();
  // A truncated text replaces the ordinary hint and appears in the edit's own font just below it.
  if (FTooltips && IsTextTruncated()) {
    Info->HintStr = Text();
    Info->HintPos = ClientToScreen(TPoint(0, Height()));
    Info->HintWindowClass = THintWindowEh::StaticClass();
    Info->HintData = Font();
    Message.Result = 0;
    return;
  }
  if (!FShowHint) {
    // A result of 1 cancels the hint: hints were switched on for the tooltip alone, and the text
    // fits.
    Message.Result = 1;
    return;
  }
  TCustomMaskEdit::Dispatch(&Message);
}

// ==== most-recently-used list ===============================================================================

String TCustomDBEditEh::EmptyMaskText() {
  return IsMasked() ? FormatMaskText(TCustomMaskEdit::EditMask(), String()) : String();
}

void TCustomDBEditEh::UserTextChanged() {
  const String Empty = EmptyMaskText();
  if (FMRUList->DroppedDown() && EditText() == Empty) {
    FMRUList->CloseUp(false);
    return;
  }
  // Also called when the list is already open, which filters it again by the text typed so far.
  if (FMRUList->Active() && Showing() && !FDroppedDown && EditText() != Empty && FFocused) FMRUList->DropDown();
}

void TCustomDBEditEh::FilterMRUItem(const String& AText, bool& Accept) {
  Accept = MRUItemMatchesEh(FMRUList.get(), AText, Text());
  // The handler gets the outcome of the prefix test and can overrule it.
  if (FMRUList->OnFilterItem) FMRUList->OnFilterItem(this, Accept);
}

bool MRUItemMatchesEh(TMRUListEh* List, const String& Item, const String& Text) {
  // Compares as many characters as were typed: for "lo" the item "London" is cut to "Lo" and
  // matches unless case counts. An empty text matches all items.
  const String Head = Item.left(Text.size());
  const bool Case = List && List->CaseSensitive();
  return (Case ? AnsiCompareStr(Head, Text) : AnsiCompareText(Head, Text)) == 0;
}

void TCustomDBEditEh::FillMRUListAutogenItems(TStrings*) {}

// Both opens the list and refreshes it while the user types. The items are filtered anew each
// time, and a list left without items is closed.
void TCustomDBEditEh::MRUListDropDown(TObject*) {
  if (!FMRUListControl) FMRUListControl = CreateMRUListControl();
  auto* L = static_cast<TMRUListboxEh*>(FMRUListControl);
  L->SetInternalResizing(true);
  auto Done = ScopeGuard([&] { L->SetInternalResizing(false); });
  L->Items()->Clear();
  if (!FMRUList->FilterItemsTo(L->Items(), Text())) {
    FMRUList->CloseUp(false);
    return;
  }
  const Integer Count = L->Items()->Count();
  if (Count == 0) {
    if (FMRUList->DroppedDown()) FMRUList->CloseUp(false);
    return;
  }
  const TRect E = GetEditRect();
  TRect HostRect(ClientToScreen(TPoint(E.Left, 0)), ClientToScreen(TPoint(E.Right, Height())));
  if (!FMRUList->DroppedDown()) {
    L->SetColor(Color());
    L->Font()->Assign(Font());
    L->SetItemHeight(L->GetTextHeight());
    // Nothing is selected at first, so Enter does not replace the typed text until the user has
    // picked an item.
    L->SetItemIndex(-1);
    // As many rows as there are items, up to the configured number: 3 items with 7 rows allowed
    // give 3.
    L->SetRowCount(std::min(Count, FMRUList->Rows()));
    L->SetWidth(FMRUList->Width() > 0 ? FMRUList->Width() : E.Width());
  } else {
    // An open list changes only its row count, so a width the user has dragged stays.
    L->SetRowCount(std::min(Count, FMRUList->Rows()));
  }
  TPoint P;
  // Works out from the edit's screen rectangle where the list fits on the monitor.
  AdjustRectToMonitorWorkAreaEh(HostRect, L, 0, P);
  L->SetBounds(P.X, P.Y, L->Width(), L->Height());
  L->SetMasterFocusControl(this);
  L->Show();
  FMRUList->SetDroppedDown(true);
}

void TCustomDBEditEh::MRUListCloseUp(TObject*, bool Accept) {
  if (!FMRUList->DroppedDown() || !FMRUListControl) return;
  auto* L = static_cast<TMRUListboxEh*>(FMRUListControl);
  // A list closed in the middle of a drag would keep the mouse, so whoever holds the capture is
  // told to let go.
  if (HWND C = GetCapture()) SendMessage(C, WM_CANCELMODE, 0, 0);
  const bool HadFocus = L->Focused();
  L->SetVisible(false);
  // A size the user dragged is stored as the setting for the next time the list opens.
  if (L->SizeGripResized()) {
    FMRUList->SetRows(L->RowCount());
    FMRUList->SetWidth(L->Width());
  }
  // Given back before the list counts as closed, so that the keyboard does not stay with a hidden
  // window.
  if (HadFocus) SetFocus();
  FMRUList->SetDroppedDown(false);
  if (Accept && !FReadOnly && FDataLink->Edit()) {
    const Integer I = L->ItemIndex();
    if (I >= 0 && I < L->Items()->Count()) {
      InternalSetText(L->Items()->Strings(I));
      // InternalSetText hides the change from the link, so it is reported here; otherwise the
      // chosen item would not be written to the field.
      FDataLink->Modified();
      if (Focused()) SelectAll();
    }
  }
}

void TCustomDBEditEh::MRUListMouseUp(TObject*, TMouseButton Button, TShiftState, Integer X, Integer Y) {
  if (Button != mbLeft || !FMRUListControl) return;
  auto* L = static_cast<TMRUListboxEh*>(FMRUListControl);
  if (!L->IsMouseUpCloseListbox()) return;
  // A release inside the grid accepts the item, and one outside it closes the list without a
  // choice.
  FMRUList->CloseUp(PtInRect(L->ListGrid()->ClientRect(), TPoint(X, Y)));
}

void TCustomDBEditEh::CMCancelMode(TCMCancelMode& Message) {
  TCustomMaskEdit::Dispatch(&Message);
  TControl* S = Message.Sender();
  // A click on the edit itself or on one of its children, such as the buttons box, leaves the list
  // open, and so does one within the list.
  if (!FMRUList->DroppedDown() || S == this || (S && S->Parent() == this)) return;
  if (FMRUListControl && (S == FMRUListControl || (S && FMRUListControl->ContainsControl(S)))) return;
  FMRUList->CloseUp(false);
}

void TCustomDBEditEh::CMMouseWheel(TCMMouseWheel& Message) {
  if (FMRUList->DroppedDown() && FMRUListControl) {
    // The open list gets the wheel first, and the edit handles the message only if the list made
    // no use of it.
    if (FMRUListControl->Perform(CM_MOUSEWHEEL, Message.WParam, Message.LParam) != 0) {
      Message.Result = 1;
      return;
    }
  }
  TCustomMaskEdit::Dispatch(&Message);
}

void TCustomDBEditEh::WndProc(TMessage& Message) {
  if (FInplaceMode && FIntfInplaceEditHolder) {
    // Cleared so that a result other than 0 after the call can only come from the holder, and
    // means that it handled the message.
    Message.Result = 0;
    FIntfInplaceEditHolder->HandleEditorMessage(this, Message);
    if (Message.Result != 0) return;
    if (Message.Msg == WM_LBUTTONDOWN) {
      TPoint P;
      Integer T = 0;
      // The first click of a double click lands on the holder and brings up the edit, so the
      // second arrives here as a single press. Comparing it with the holder's last press in place
      // and time restores the double click.
      FIntfInplaceEditHolder->GetLastMouseDown(P, T);
      const TPoint Here = ClientToScreen(TPoint(SmallInt(LoWord(UInt64(Message.LParam))),
                                                SmallInt(HiWord(UInt64(Message.LParam)))));
      if (IsDoubleClickEh(P, Here, Cardinal(GetMessageTime() - T))) Message.Msg = WM_LBUTTONDBLCLK;
    }
  }
  if (FMRUList && FMRUList->DroppedDown() && FMRUListControl &&
      (Message.Msg == WM_KEYDOWN || Message.Msg == WM_SYSKEYDOWN || Message.Msg == WM_CHAR)) {
    const Word K = Word(Message.WParam);
    const TShiftState Sh = GetShiftStateEh();
    // Arrow and page keys move in the list unless Alt is held. Home and End do so only with Ctrl,
    // because alone they move the caret in the text.
    const bool Forward = Message.Msg != WM_CHAR &&
                         (((K == VK_PRIOR || K == VK_NEXT || K == VK_UP || K == VK_DOWN) && !Sh.Contains(ssAlt)) ||
                          ((K == VK_END || K == VK_HOME) && Sh.Contains(ssCtrl)));
    if (Forward) {
      static_cast<TMRUListboxEh*>(FMRUListControl)->ListGrid()->Perform(Message.Msg, Message.WParam,
                                                                       Message.LParam);
      return;
    }
    if (Message.Msg == WM_KEYDOWN && (K == VK_RETURN || K == VK_ESCAPE)) {
      // Enter takes the selected item and Escape closes the list without it; neither goes on to
      // the edit.
      FMRUList->CloseUp(K == VK_RETURN);
      return;
    }
    if (Message.Msg == WM_CHAR && (K == 13 || K == 27)) return;
  }
  TCustomMaskEdit::WndProc(Message);
}

// ==== in-place mode =========================================================================================

void TCustomDBEditEh::SetInplaceEditHolder(TWinControl* AInplaceEditHolder) {
  // Null ends the in-place mode, and the edit falls back to its own read-only rules.
  if (!AInplaceEditHolder) {
    FInplaceEditHolder = nullptr;
    FIntfInplaceEditHolder = nullptr;
    FInplaceMode = false;
    UpdateReadOnlyState();
    return;
  }
  // Checked before any field changes, so a holder without the interface leaves the edit as it was.
  auto* Intf = dynamic_cast<IInplaceEditHolderEh*>(AInplaceEditHolder);
  if (!Intf) throw Exception(SInplaceEditHolderNotSupportedEh);
  FInplaceEditHolder = AInplaceEditHolder;
  FIntfInplaceEditHolder = Intf;
  FInplaceMode = true;
  // The holder now decides whether the value may change.
  UpdateReadOnlyState();
}

bool TCustomDBEditEh::Visible() const {
  if (!FInplaceMode) return TCustomMaskEdit::Visible();
  auto* Self = const_cast<TCustomDBEditEh*>(this);
  // In place the window is shown and hidden directly, without the Visible property, so the window
  // itself has to be asked.
  return Self->HandleAllocated() && IsWindowVisible(Self->Handle());
}

void TCustomDBEditEh::SetVisible(bool Value) {
  if (FInplaceMode && !Value) {
    Hide();
    return;
  }
  TCustomMaskEdit::SetVisible(Value);
}

void TCustomDBEditEh::Hide() {
  if (!FInplaceMode) {
    TCustomMaskEdit::SetVisible(false);
    return;
  }
  if (HandleAllocated() && IsWindowVisible(Handle())) {
    Invalidate();
    // Read before hiding, since a hidden window loses the focus.
    const bool HadFocus = Focused();
    // No flag keeps the position or the size, so the window also shrinks to nothing at 0, 0 while
    // it is hidden.
    SetWindowPos(Handle(), nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOZORDER);
    // Hands the keyboard back to the grid, which would otherwise stop receiving keys after the
    // editor closes.
    if (HadFocus && FInplaceEditHolder->HandleAllocated()) ::SetFocus(FInplaceEditHolder->Handle());
  }
}

void TCustomDBEditEh::UpdateLoc(const TRect& Loc) {
  if (!FInplaceMode) {
    SetBoundsRect(Loc);
    return;
  }
  // An empty rectangle means that the cell is not in view.
  if (Loc.IsEmpty()) {
    Hide();
    return;
  }
  HandleNeeded();
  // With the holder as the sender this closes an open list, which would otherwise stay at the old
  // place.
  Perform(CM_CANCELMODE, 0, LPARAM(FInplaceEditHolder));
  // Read before the call that shows the window; an edit that was visible already needs no full
  // repaint.
  const bool WasHidden = !IsWindowVisible(Handle());
  SetWindowPos(Handle(), nullptr, Loc.Left, Loc.Top, Loc.Width(), Loc.Height(), SWP_SHOWWINDOW);
  // The window has been moved directly, so the stored bounds are brought into line. The inherited
  // method is called to leave out the label, which an in-place edit does not move.
  TCustomMaskEdit::SetBounds(Loc.Left, Loc.Top, Loc.Width(), Loc.Height());
  if (WasHidden) Invalidate();
  // The editor takes over the keyboard only from its holder, so moving it does not steal the focus
  // from another control.
  if (FInplaceEditHolder->Focused()) ::SetFocus(Handle());
}

void TCustomDBEditEh::Move(const TRect& Loc) {
  UpdateLoc(Loc);
  Invalidate();
}

// ==== published edit ========================================================================================

PUBLISHED_BEGIN(TDBEditEh)
PUBLISH_PROPERTY(DataField, &TDBEditEh::DataField, &TDBEditEh::SetDataField);
PUBLISH_PROPERTY(DataSource, &TDBEditEh::DataSource, &TDBEditEh::SetDataSource);
PUBLISH_PROPERTY(AlwaysShowBorder, &TDBEditEh::AlwaysShowBorder, &TDBEditEh::SetAlwaysShowBorder).Default(false);
PUBLISH_PROPERTY(Flat, &TDBEditEh::Flat, &TDBEditEh::SetFlat).Default(false);
PUBLISH_PROPERTY(HighlightRequired, &TDBEditEh::HighlightRequired, &TDBEditEh::SetHighlightRequired).Default(false);
PUBLISH_PROPERTY(ReadOnly, &TDBEditEh::ReadOnly, &TDBEditEh::SetReadOnly).Default(false);
PUBLISH_PROPERTY(Tooltips, &TDBEditEh::Tooltips, &TDBEditEh::SetTooltips).Default(false);
PUBLISH_PROPERTY(WantReturns, &TDBEditEh::WantReturns, &TDBEditEh::SetWantReturns).Default(false);
PUBLISH_PROPERTY(WantTabs, &TDBEditEh::WantTabs, &TDBEditEh::SetWantTabs).Default(false);
PUBLISH_PROPERTY(WordWrap, &TDBEditEh::WordWrap, &TDBEditEh::SetWordWrap).Default(false);
PUBLISH_PROPERTY(EditButtons, &TDBEditEh::EditButtons, &TDBEditEh::SetEditButtons);
// Without a setter the image object itself cannot be replaced; its own properties are changed
// through it.
PUBLISH_PROPERTY(EditImage, &TDBEditEh::EditImage, nullptr);
PUBLISH_PROPERTY(MRUList, &TDBEditEh::MRUList, &TDBEditEh::SetMRUList);
PUBLISH_PROPERTY(ImeMode, &TDBEditEh::ImeMode, &TDBEditEh::SetImeMode).Default(imDontCare);
PUBLISH_PROPERTY(ImeName, &TDBEditEh::ImeName, &TDBEditEh::SetImeName);
PUBLISHED_END

namespace {
// Registers the class during static initialization, so that a form being read can create the edit
// by its class name.
const bool DBCtrlsEhRegistered = [] {
  RegisterClasses({TDBEditEh::StaticClass()});
  return true;
}();
}  // namespace
