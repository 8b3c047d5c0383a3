// The data-aware check box: value lists, the data link, toggling and its own painting.
#include "grid/editors/DBCtrlsEhCheck.h"

#include "framework/controls/Messages.h"
#include "framework/graphics/Themes.h"
#include "framework/graphics/WinGdi.h"
#include "framework/rtl/ScopeGuard.h"

// A check box keeps its state in FState and, through a data link, in step with a field or with a
// value held by the link itself. Data flows in when the link calls DataChange, which derives a
// state with StateOfData and applies it with InternalSetState. It flows out through UpdateData,
// where a handler may take over before WriteState stores the value. Keyboard and mouse toggles
// only mark the link as modified and are stored later, while SetState writes at once. Painting
// works from FState, except when a copy of the control is drawn for another record.
IMPLEMENT_CLASS(TCustomDBCheckBoxEh, TCustomCheckBox)
IMPLEMENT_CLASS(TDBCheckBoxEh, TCustomDBCheckBoxEh)

bool CheckBoxValueListMatchEh(const String& Values, const String& Text) {
  // With the list "Yes; Y ;1" and the text "y", the second item is trimmed from " Y " to "Y" and
  // matches regardless of case.
  const QStringList Items = Values.split(u';');
  for (const String& Item : Items) {
    // Spaces and control characters around an item do not count.
    qsizetype B = 0, E = Item.size();
    while (B < E && Item.at(B).unicode() <= 32) ++B;
    while (E > B && Item.at(E - 1).unicode() <= 32) --E;
    if (AnsiCompareText(Item.mid(B, E - B), Text) == 0) return true;
  }
  return Text.isEmpty() && (Values.isEmpty() || Values.endsWith(u';'));
}

namespace {

String FirstItem(const String& Values) {
  // "Y;Yes" gives "Y". A separator at position 0 counts too, so ";N" gives an empty string.
  const qsizetype P = Values.indexOf(u';');
  return Trim(P >= 0 ? Values.left(P) : Values);
}

}  // namespace

TCustomDBCheckBoxEh::TCustomDBCheckBoxEh(TComponent* AOwner) : TCustomCheckBox(AOwner) {
  SetBounds(0, 0, 97, 17);
  SetTabStop(true);
  // Lets a container paint copies of this control for several records; PaintControl handles that
  // case through csPaintCopy.
  FControlStyle << csReplicatable;
  // Without the double-click style, the second press of a quick pair arrives as an ordinary click,
  // so fast clicking toggles each time.
  FControlStyle >> csDoubleClicks;
  FValueCheck = DefaultValueChecked();
  FValueUncheck = DefaultValueUnchecked();
  FDataLink = std::make_unique<TFieldDataLinkEh>();
  FDataLink->SetControl(this);
  FDataLink->OnDataChange = [this](TObject* S) { DataChange(S); };
  FDataLink->OnUpdateData = [this](TObject* S) { LinkUpdateData(S); };
  // False reads back as cbUnchecked in StateOfData, so an unbound box starts with its value and
  // FState in agreement.
  FDataLink->DataIndependentValue = Variant(false);
  FDynProps = std::make_unique<TDynVarsEh>(this);
  FState = cbUnchecked;
  InitCheckBoxMetricsEh();
}

TCustomDBCheckBoxEh::~TCustomDBCheckBoxEh() {
  // The flag and the cleared handlers come before the source is detached, so a change signalled by
  // detaching cannot run handlers on an object being destroyed.
  FDestroying = true;
  FDataLink->OnDataChange = nullptr;
  FDataLink->OnUpdateData = nullptr;
  FDataLink->SetDataSource(nullptr);
}

void TCustomDBCheckBoxEh::SetDataSource(TDataSource* Value) {
  FDataLink->SetDataSource(Value);
  // Asks for the opRemove notice on which Notification drops the source, so no dangling pointer
  // stays in the link.
  if (Value) Value->FreeNotification(this);
}

void TCustomDBCheckBoxEh::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomCheckBox::Notification(AComponent, Operation);
  if (Operation == opRemove && FDataLink && AComponent == FDataLink->DataSource()) SetDataSource(nullptr);
}

void TCustomDBCheckBoxEh::SetAlwaysShowBorder(bool Value) {
  if (FAlwaysShowBorder == Value) return;
  FAlwaysShowBorder = Value;
  Invalidate();
}

void TCustomDBCheckBoxEh::SetFlat(bool Value) {
  if (FFlat == Value) return;
  FFlat = Value;
  if (HandleAllocated()) RecreateWnd();
  Invalidate();
}

void TCustomDBCheckBoxEh::SetValueChecked(const String& Value) {
  FValueCheck = Value;
  // The same field value can mean another state under the new list: "Y" shows grayed under "True"
  // but checked under "Y;1".
  DataChange(this);
}

void TCustomDBCheckBoxEh::SetValueUnchecked(const String& Value) {
  FValueUncheck = Value;
  DataChange(this);
}

// ---- value to state and back ------------------------------------------------------------------------------

TCheckBoxState TCustomDBCheckBoxEh::StateOfData() {
  if (DataIndepended()) {
    const Variant& V = FDataLink->DataIndependentValue;
    if (VarEqualsEh(V, Variant(true))) return cbChecked;
    if (VarEqualsEh(V, Variant(false))) return cbUnchecked;
    return cbGrayed;
  }
  TField* F = Field();
  if (!F) return cbUnchecked;
  // The direct boolean route applies only while both lists hold their defaults. With custom lists
  // even a boolean field is judged by its text.
  if (F->DataType() == ftBoolean && FValueCheck == DefaultValueChecked() &&
      FValueUncheck == DefaultValueUnchecked()) {
    if (F->IsNull()) return cbGrayed;
    return F->AsBoolean() ? cbChecked : cbUnchecked;
  }
  const String T = F->Text();
  // The checked list is tried first, so a text found in both lists shows as checked.
  if (CheckBoxValueListMatchEh(FValueCheck, T)) return cbChecked;
  if (CheckBoxValueListMatchEh(FValueUncheck, T)) return cbUnchecked;
  return cbGrayed;
}

void TCustomDBCheckBoxEh::DataChange(TObject*) {
  if (FDestroying) return;
  InternalSetState(StateOfData());
  // Must follow InternalSetState, which sets the flag on a change of state; a state just read from
  // the data is not a user's edit.
  FModified = false;
}

void TCustomDBCheckBoxEh::InternalSetState(TCheckBoxState Value) {
  if (FState == Value) return;
  FState = Value;
  // Click runs after FState is set, so its handlers see the new state. It also fires when moving
  // to another record changes the state, but not when the state stays the same.
  if (!FClicksDisabled) TButtonControl::Click();
  Invalidate();
  FModified = true;
}

void TCustomDBCheckBoxEh::WriteState() {
  if (DataIndepended()) {
    FDataLink->SetValue(FState == cbGrayed ? Null() : Variant(FState == cbChecked));
    return;
  }
  TField* F = Field();
  if (!F) return;
  // Any matching item reads as checked, but only the first is written. With "Y;Yes", a field
  // holding "Yes" that is unchecked and checked again ends up as "Y".
  if (FState == cbGrayed)
    F->Clear();
  else if (F->DataType() == ftBoolean)
    F->SetAsBoolean(FState == cbChecked);
  else
    F->SetText(FirstItem(FState == cbChecked ? FValueCheck : FValueUncheck));
}

void TCustomDBCheckBoxEh::UpdateData() {
  bool Handled = false;
  {
    // While the handler runs, SetState changes the box without writing, and LinkUpdateData does
    // nothing, so the handler cannot re-enter this method by either way. The guard clears the flag
    // before WriteState, even after an exception.
    FDataPosting = true;
    auto Done = ScopeGuard([&] { FDataPosting = false; });
    if (OnUpdateData) OnUpdateData(this, Handled);
  }
  if (!Handled) WriteState();
  // Reached only if nothing threw, so after a failed write the box still counts as modified.
  FModified = false;
}

void TCustomDBCheckBoxEh::LinkUpdateData(TObject*) {
  if (!FDataPosting) UpdateData();
}

void TCustomDBCheckBoxEh::SetState(TCheckBoxState Value) {
  if (ComponentState().Contains(csDesigning) && !DataIndepended()) return;
  // Edit comes before the state change, because a data change raised by entering edit mode would
  // reread the field and overwrite the new state.
  if (!DataIndepended() && FDataLink->DataSet()) FDataLink->DataSet()->Edit();
  InternalSetState(Value);
  if (FDataPosting) return;
  try {
    UpdateData();
  } catch (...) {
    // A failed write resets the link before the exception goes on to the caller.
    FDataLink->Reset();
    throw;
  }
}

void TCustomDBCheckBoxEh::Toggle() {
  if (!FDataLink->Edit()) return;
  // With grayed allowed the cycle is unchecked, grayed, checked, unchecked. A box grayed by its
  // data moves on to checked even when grayed is not allowed.
  switch (FState) {
    case cbUnchecked:
      InternalSetState(AllowGrayed() ? cbGrayed : cbChecked);
      break;
    case cbChecked:
      InternalSetState(cbUnchecked);
      break;
    case cbGrayed:
      InternalSetState(cbChecked);
      break;
  }
  // Marks the link so that a later UpdateRecord, as in DoExit, stores the toggle.
  FDataLink->Modified();
  Invalidate();
}

// ---- keys, mouse and focus --------------------------------------------------------------------------------

void TCustomDBCheckBoxEh::KeyPress(Char& Key) {
  TCustomCheckBox::KeyPress(Key);
  const char16_t C = Key.unicode();
  if (C == u' ' || C == 8) {
    FDataLink->Edit();
  } else if (C == 27) {
    FDataLink->Reset();
    Key = QChar();
  }
}

void TCustomDBCheckBoxEh::KeyDown(Word& Key, TShiftState Shift) {
  // Key repeat sends further key-down messages while the space bar is held; the flag limits the
  // repaint to the first.
  if (Key == VK_SPACE && !FToggleKeyDown) {
    FToggleKeyDown = true;
    Invalidate();
  }
  TCustomCheckBox::KeyDown(Key, Shift);
}

void TCustomDBCheckBoxEh::KeyUp(Word& Key, TShiftState Shift) {
  if (Key == VK_SPACE && FToggleKeyDown) {
    FToggleKeyDown = false;
    Invalidate();
  }
  TCustomCheckBox::KeyUp(Key, Shift);
}

void TCustomDBCheckBoxEh::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (Button == mbLeft && !Focused() && !ComponentState().Contains(csDesigning) && CanFocus()) {
    // Taking focus can make the previous control store its data, which may change this box's state
    // through DataChange. Click is suppressed meanwhile, since the user has not toggled anything
    // yet.
    FClicksDisabled = true;
    auto Done = ScopeGuard([&] { FClicksDisabled = false; });
    SetFocus();
    // If focus was refused, the press is dropped and the box does not toggle.
    if (!Focused()) return;
  }
  TCustomCheckBox::MouseDown(Button, Shift, X, Y);
}

void TCustomDBCheckBoxEh::DoExit() {
  try {
    FDataLink->UpdateRecord();
  } catch (...) {
    // When storing fails, focus returns here and the base DoExit is skipped, so the user can
    // correct the value.
    if (CanFocus()) SetFocus();
    throw;
  }
  TCustomCheckBox::DoExit();
}

void TCustomDBCheckBoxEh::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case CM_WANTSPECIALKEY:
      // A modified box keeps Escape from the dialog's cancel button.
      if (Word(Message.WParam) == VK_ESCAPE && FModified) {
        Message.Result = 1;
        return;
      }
      break;
    case CM_MOUSEENTER:
      FMouseAboveControl = true;
      Invalidate();
      break;
    case CM_MOUSELEAVE:
      FMouseAboveControl = false;
      Invalidate();
      break;
    default:
      break;
  }
  TCustomCheckBox::WndProc(Message);
}

// ---- painting ---------------------------------------------------------------------------------------------

void TCustomDBCheckBoxEh::Paint() { PaintControl(); }

void TCustomDBCheckBoxEh::PaintControl() {
  // A painted copy stands for another record than FState does, so its state is read from the field
  // and it gets no focus, pressed or hot look.
  if (ControlState().Contains(csPaintCopy) && Field()) {
    DrawControl(StateOfData(), false, false, false);
    return;
  }
  const bool IsHot = FMouseAboveControl || Hot();
  DrawControl(FState, Focused(), Pressed() || FToggleKeyDown, IsHot);
}

void TCustomDBCheckBoxEh::DrawControl(TCheckBoxState AState, bool IsFocused, bool IsPressed, bool IsHot) {
  TCanvas* C = Canvas();
  const TRect R = ClientRect();
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(Color());
  C->FillRect(R);
  // The alignment names the caption's side, so taLeftJustify puts the box on the right;
  // right-to-left layout swaps this.
  const bool BoxRight = UseRightToLeftAlignment() ? Alignment() == taRightJustify : Alignment() == taLeftJustify;
  const Integer W = DefaultCheckBoxWidth, H = DefaultCheckBoxHeight;
  const Integer Top = (R.Height() - H) / 2;
  TRect Box, Text;
  if (BoxRight) {
    Box = TRect(R.Right - W, Top, R.Right, Top + H);
    Text = TRect(R.Left, R.Top, Box.Left - 5, R.Bottom);
  } else {
    Box = TRect(R.Left, Top, R.Left + W, Top + H);
    Text = TRect(Box.Right + 5, R.Top, R.Right, R.Bottom);
  }
  DrawCaption(Text, IsFocused, IsPressed, IsHot);
  DrawCheckBox(Box, AState, IsFocused, IsPressed, IsHot);
}

void TCustomDBCheckBoxEh::DrawCaption(const TRect& Rect, bool IsFocused, bool, bool) {
  TCanvas* C = Canvas();
  C->Font()->Assign(Font());
  C->Font()->SetColor(StyleServices()->GetSystemColor(Font()->Color()));
  C->Brush()->SetStyle(bsClear);
  const bool RightAligned = UseRightToLeftAlignment() && Alignment() == taRightJustify;
  const UINT Flags = WordWrap() ? DT_WORDBREAK : DT_SINGLELINE;
  TRect Calc = Rect;
  // DT_CALCRECT only measures: Calc keeps its left and top and shrinks or grows to the text, which
  // is then centred vertically.
  DrawText(C->Handle(), Caption(), -1, &Calc, Flags | DT_CALCRECT);
  TRect T = Calc;
  const Integer TH = Calc.Height();
  T.Top = (ClientHeight() - TH) / 2;
  T.Bottom = T.Top + TH;
  // Moves the text against the box on its right: if Rect ends at 79 and the measured text at 50,
  // it shifts by 29.
  if (RightAligned) T.Offset(Rect.Right - Calc.Right, 0);
  if (!Enabled() && !ComponentState().Contains(csDesigning)) {
    TRect Emboss = T;
    // The highlight copy goes one pixel down and right and is drawn first, so that the gray text
    // lies over it and looks engraved.
    Emboss.Offset(1, 1);
    C->Font()->SetColor(clBtnHighlight);
    DrawText(C->Handle(), Caption(), -1, &Emboss, Flags);
    C->Font()->SetColor(clGrayText);
  }
  DrawText(C->Handle(), Caption(), -1, &T, Flags);
  if (IsFocused && !Caption().isEmpty()) {
    TRect F = T;
    // The focus frame stands one pixel outside the text and is clipped to the client area, where a
    // tight control would otherwise cut off its edges.
    F.Inflate(1, 1);
    F.Left = std::max(F.Left, 0);
    F.Top = std::max(F.Top, 0);
    F.Right = std::min(F.Right, ClientWidth());
    F.Bottom = std::min(F.Bottom, ClientHeight());
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(Color());
    C->DrawFocusRect(F);
  }
}

void TCustomDBCheckBoxEh::DrawCheckBox(const TRect& Rect, TCheckBoxState AState, bool, bool IsPressed, bool IsHot) {
  // FAlwaysShowBorder counts only with themes off; a pressed or hot box has its border either way.
  const bool Border = IsPressed || IsHot || (FAlwaysShowBorder && !StyleServices()->Enabled());
  DrawButtonControlEh(Canvas(), Rect, Color(), bcsCheckboxEh, IsPressed ? 1 : 0, FFlat, Border,
                      Enabled() || ComponentState().Contains(csDesigning), AState);
}

PUBLISHED_BEGIN(TDBCheckBoxEh)
PUBLISH_PROPERTY(AlwaysShowBorder, &TDBCheckBoxEh::AlwaysShowBorder, &TDBCheckBoxEh::SetAlwaysShowBorder).Default(false);
PUBLISH_PROPERTY(DataField, &TDBCheckBoxEh::DataField, &TDBCheckBoxEh::SetDataField);
PUBLISH_PROPERTY(DataSource, &TDBCheckBoxEh::DataSource, &TDBCheckBoxEh::SetDataSource);
PUBLISH_PROPERTY(Flat, &TDBCheckBoxEh::Flat, &TDBCheckBoxEh::SetFlat).Default(false);
PUBLISH_PROPERTY(ReadOnly, &TDBCheckBoxEh::ReadOnly, &TDBCheckBoxEh::SetReadOnly).Default(false);
// The lists are streamed only when they differ from the default texts.
PUBLISH_PROPERTY(ValueChecked, &TDBCheckBoxEh::ValueChecked, &TDBCheckBoxEh::SetValueChecked)
    .Stored(&TDBCheckBoxEh::ValueCheckedStored);
PUBLISH_PROPERTY(ValueUnchecked, &TDBCheckBoxEh::ValueUnchecked, &TDBCheckBoxEh::SetValueUnchecked)
    .Stored(&TDBCheckBoxEh::ValueUncheckedStored);
PUBLISHED_END

namespace {
// The constant exists to run the registration at program start, so that form streaming can find
// the class by name.
const bool DBCtrlsEhCheckRegistered = [] {
  RegisterClasses({TDBCheckBoxEh::StaticClass()});
  return true;
}();
}  // namespace
