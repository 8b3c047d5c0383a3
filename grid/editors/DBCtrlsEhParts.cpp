// The edit controls' companions: the field data link, the empty-data hint, the edit image, the buttons box
// and the caption label with its location.
#include <algorithm>

#include "framework/controls/DBCtrls.h"
#include "framework/db/DBConsts.h"
#include "framework/rtl/Filer.h"
#include "grid/editors/DBCtrlsEh.h"

// Links an edit either to dataset fields or, when it has neither data source nor field name, to a
// value kept in the link itself, and supplies the parts drawn or placed around the edit. The link
// turns a field name into a list of fields and reports data, editing and active changes through
// callbacks. The hint, image and label location hold settings and pass changes on by repainting
// the edit, messaging it or calling its label-owner interface. The buttons box keeps one button
// control and one separator line per entry and lays them out side by side. The tables at the end
// define what layouts stream.
IMPLEMENT_CLASS(TFieldDataLinkEh, TDataLink)
IMPLEMENT_CLASS(TCustomControlEmptyDataInfoEh, TPersistent)
IMPLEMENT_CLASS(TControlEmptyDataInfoEh, TCustomControlEmptyDataInfoEh)
IMPLEMENT_CLASS(TEditImageEh, TPersistent)
IMPLEMENT_CLASS(TEditButtonsBoxEh, TCustomControl)
IMPLEMENT_CLASS(TControlLabelLocationEh, TPersistent)
IMPLEMENT_CLASS(TControlLabelEh, TCustomLabel)

// ==== TFieldDataLinkEh ======================================================================================

TFieldDataLinkEh::TFieldDataLinkEh() { DataIndependentValue = Null(); }

// Both halves must be missing. A link with a field name but no data source is not independent,
// just inactive.
bool TFieldDataLinkEh::IsDataIndepended() const { return DataSource() == nullptr && FFieldName.isEmpty(); }

// Runs after either the data source or the field name changes. The new mode is stored before
// LayoutChanged because UpdateField, which that call reaches, reads it to decide whether to look
// for fields.
void TFieldDataLinkEh::UpdateDataIndepended() {
  const bool Value = IsDataIndepended();
  // While the mode stays the same the held value must survive, so nothing is reset here.
  if (Value == FDataIndepended) return;
  FDataIndepended = Value;
  DataIndependentValue = Null();
  LayoutChanged();
  if (FDataIndepended) RecordChanged(nullptr);
}

// A bound link counts as active only once a field has been resolved; an open dataset alone is not
// enough.
bool TFieldDataLinkEh::Active() const { return FDataIndepended || (TDataLink::Active() && Field() != nullptr); }

bool TFieldDataLinkEh::CanModify() const {
  if (FDataIndepended) return !ReadOnly();
  return Field() != nullptr && Field()->CanModify() && !ReadOnly();
}

// Looks at the dataset only, so it can be true while Active() is false because no field was
// resolved.
bool TFieldDataLinkEh::DataSetActive() const {
  return DataSource() && DataSource()->DataSet() && DataSource()->DataSet()->Active();
}

// The mode must be settled before UpdateField runs. When the mode flips, the fields are resolved
// twice, and the second pass arrives at the same list.
void TFieldDataLinkEh::SetFieldName(const String& Value) {
  if (FFieldName == Value) return;
  FFieldName = Value;
  UpdateDataIndepended();
  UpdateField();
}

void TFieldDataLinkEh::SetMultiFields(bool Value) {
  if (FMultiFields == Value) return;
  FMultiFields = Value;
  UpdateField();
}

// The base class takes the new source first, because IsDataIndepended asks DataSource() for it.
void TFieldDataLinkEh::SetDataSource(TDataSource* Value) {
  if (DataSource() == Value) return;
  TDataLink::SetDataSource(Value);
  UpdateDataIndepended();
}

// Without a dataset the link switches its own FEditing flag. In bound mode the request goes to the
// base link and the flag is set in EditingChanged, so the result tells whether editing really
// began, not whether it was asked for.
bool TFieldDataLinkEh::Edit() {
  if (FDataIndepended) {
    if (!FEditing && !ReadOnly()) {
      FEditing = true;
      FModified = false;
      if (OnEditingChange) OnEditingChange(this);
    }
  } else if (CanModify()) {
    TDataLink::Edit();
  }
  return FEditing;
}

// An independent link stores the text and then tells the edit through RecordChanged, which also
// clears the modified flag. A bound link without a field ignores the call.
void TFieldDataLinkEh::SetText(const String& Text) {
  if (FDataIndepended) {
    DataIndependentValue = Variant(Text);
    RecordChanged(nullptr);
    return;
  }
  TField* F = Field();
  if (!F) return;
  if (F->IsBlob())
    F->SetAsString(Text);
  else
    F->SetText(Text);
}

// With several fields the value is an array holding one element per field, in the order of
// FFields: for two fields, an array of 3 and "x" puts 3 in the first and "x" in the second.
void TFieldDataLinkEh::SetValue(const Variant& Value) {
  if (FDataIndepended) {
    DataIndependentValue = Value;
    RecordChanged(nullptr);
  } else if (FFields.size() > 1) {
    // Null has no elements to index, so it is spread over the fields as Null for each.
    if (VarEqualsEh(Value, Null())) {
      for (TField* F : FFields) F->SetAsVariant(Null());
    } else {
      for (size_t I = 0; I < FFields.size(); ++I) FFields[I]->SetAsVariant(Value.GetElement(Integer(I)));
    }
  } else if (TField* F = Field()) {
    F->SetAsVariant(Value);
  }
}

// An empty list gives nullptr for any index. Otherwise at() throws when the index is out of range,
// and a negative index also ends there because the cast to size_t makes it huge.
TField* TFieldDataLinkEh::GetFieldsField(Integer Index) const {
  if (FFields.empty()) return nullptr;
  return FFields.at(size_t(Index));
}

// Resolves the field name again from scratch. The list stays empty for an independent link, a
// closed dataset or an empty name, and SetFields still runs then so that the edit drops its old
// content.
void TFieldDataLinkEh::UpdateField() {
  TFieldsArrEh List;
  TDataSet* DS = DataSet();
  // The base version of Active() is named on purpose: this class's own version needs a resolved
  // field, so with an empty list it would block the very lookup that fills it.
  if (!FDataIndepended && TDataLink::Active() && DS && !FFieldName.isEmpty()) {
    if (FMultiFields) {
      if (FControl)
        List = DataSetGetFieldsArrEh(DS, FControl, FFieldName);
      else
        List = DS->GetFieldList(FFieldName);
    } else if (FControl) {
      // The lookup is done by hand here so that the error can carry the control. DatabaseError
      // throws, so SetFields is not reached and the previous list stays in place.
      TField* F = DS->FindField(FFieldName);
      if (!F) DatabaseError(String(SFieldNotFound).replace("%s", FFieldName), FControl);
      List.push_back(F);
    } else {
      List.push_back(DS->FieldByName(FFieldName));
    }
  }
  SetFields(List);
}

// There is no comparison with the old list, so even an identical list is reported. The editing
// state is brought up to date first, so that OnDataChange handlers already see the right one.
void TFieldDataLinkEh::SetFields(const TFieldsArrEh& Fields) {
  FFields = Fields;
  EditingChanged();
  RecordChanged(nullptr);
  UpdateRightToLeft();
}

// The window's right-aligned style is chosen when it is made: a new field that reads the other way needs
// another window.
void TFieldDataLinkEh::UpdateRightToLeft() {
  auto* W = dynamic_cast<TWinControl*>(FControl);
  // Without a window there is no style to compare yet, and a control being destroyed must not get
  // a new window.
  if (!W || W->ComponentState().Contains(csDestroying) || !W->HandleAllocated() || !W->UseRightToLeftAlignment())
    return;
  // The style is read from the live window and the window is recreated only when it differs from
  // what the new field needs, since recreating is costly and makes the control save and restore
  // its content.
  const bool IsRight = (GetWindowLong(W->Handle(), GWL_EXSTYLE) & WS_EX_RIGHT) != 0;
  if (IsRight != DBUseRightToLeftAlignment(W, Field())) W->Perform(CM_RECREATEWND, 0, 0);
}

// A null field stands for a change of the whole record and is always reported. A named field is
// reported only when it is one of the link's own.
void TFieldDataLinkEh::RecordChanged(TField* Field) {
  if (Field == nullptr || std::find(FFields.begin(), FFields.end(), Field) != FFields.end()) {
    if (OnDataChange) OnDataChange(this);
  }
  FModified = false;
}

// The fields are resolved before the callback, so a handler of OnActiveChange can already use
// them.
void TFieldDataLinkEh::ActiveChanged() {
  UpdateField();
  if (OnActiveChange) OnActiveChange(this);
}

// A layout change can leave the stored field pointers out of date, so they are looked up again.
// UpdateDataIndepended uses the same route.
void TFieldDataLinkEh::LayoutChanged() { UpdateField(); }

// Combines the dataset's state with CanModify: a read-only field in a dataset being edited still
// counts as not editing. The callback fires only when the combined value flips, and a flip starts
// with a clean modified flag.
void TFieldDataLinkEh::EditingChanged() {
  const bool Value = TDataLink::Editing() && CanModify();
  if (Value == FEditing) return;
  FEditing = Value;
  FModified = false;
  if (OnEditingChange) OnEditingChange(this);
}

void TFieldDataLinkEh::DataEvent(TDataEvent Event, NativeInt Info) {
  TDataLink::DataEvent(Event, Info);
  // A zero Info drops the field pointers at once without any callback; a nonzero one resolves them
  // again and reports through SetFields.
  if (Event == deDisabledStateChange) {
    if (Info != 0)
      UpdateField();
    else
      FFields.clear();
  }
}

// Field is passed by reference and set to null once this control takes the focus, which tells the
// caller that the request has been met. It is left alone when the field is not in the list or the
// control cannot take focus.
void TFieldDataLinkEh::FocusControl(TField*& Field) {
  if (!Field || std::find(FFields.begin(), FFields.end(), Field) == FFields.end()) return;
  auto* C = dynamic_cast<TWinControl*>(FControl);
  if (C && C->CanFocus()) {
    Field = nullptr;
    C->SetFocus();
  }
}

// Lets the edit write its content, but only if it was modified. An independent link also leaves
// the editing state here, since no dataset will end it.
void TFieldDataLinkEh::UpdateData() {
  if (FDataIndepended) {
    if (FModified && OnUpdateData) OnUpdateData(this);
    FEditing = false;
    FModified = false;
    return;
  }
  if (!FModified) return;
  // The flag is cleared after the handler, so if the handler throws, the change still counts as
  // pending.
  if (Field() && OnUpdateData) OnUpdateData(this);
  FModified = false;
}

// ==== empty-data hint =======================================================================================

TCustomControlEmptyDataInfoEh::TCustomControlEmptyDataInfoEh(TWinControl* AControl)
    : FFont(std::make_unique<TFont>()), FControl(AControl) {}

TCustomControlEmptyDataInfoEh::~TCustomControlEmptyDataInfoEh() = default;

// The parts that call virtual operations run once the owner is complete.
void TCustomControlEmptyDataInfoEh::Init() {
  if (TFont* P = GetParentFont()) FFont->Assign(P);
  FFont->SetColor(TColor(12632256));  // clSilver
  FFont->SetStyle(FFont->Style() + fsItalic);
  // Attached only after the color and style are set, so that these defaults do not pass through
  // FontChanged as if the user had chosen a font.
  FFont->OnChange = [this](TObject* S) { FontChanged(S); };
  FAlignment = DefaultAlignment();
  FParentFont = true;
  FColor = clDefault;
}

// Fields are copied directly because the setters have side effects: SetAlignment, for one, would
// mark the alignment as stored even when the source's was not. The font is copied only when it is
// the source's own; a parent font is taken from this object's own control.
void TCustomControlEmptyDataInfoEh::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TCustomControlEmptyDataInfoEh*>(Source);
  if (!S) {
    TPersistent::Assign(Source);
    return;
  }
  FText = S->FText;
  FColor = S->FColor;
  FAlignment = S->FAlignment;
  FAlignmentIsStored = S->FAlignmentIsStored;
  FParentFont = S->FParentFont;
  if (!FParentFont) SetFont(S->Font());
  Changed();
}

// Either a text or a color is enough. With an empty text and a color set, an empty edit still
// shows that color as its background.
bool TCustomControlEmptyDataInfoEh::Showing() { return (!FText.isEmpty() || FColor != clDefault) && IsDataEmpty(); }

// Takes over size, name and charset but not color and style, so the hint keeps its own look while
// following the control's typeface. FFontChanging keeps FontChanged from reading these assignments
// as a user's choice and switching FParentFont off.
void TCustomControlEmptyDataInfoEh::RefreshDefaultFont() {
  TFont* P = GetParentFont();
  if (!FParentFont || !P) return;
  FFontChanging = true;
  FFont->SetSize(P->Size());
  FFont->SetName(P->Name());
  FFont->SetCharset(P->Charset());
  FFontChanging = false;
}

// A change made from outside cuts the hint's font loose from the control's.
void TCustomControlEmptyDataInfoEh::FontChanged(TObject*) {
  if (FFontChanging) return;
  FParentFont = false;
  Changed();
}

void TCustomControlEmptyDataInfoEh::Changed() {
  if (FControl) FControl->Invalidate();
}

// Until an alignment is stored, FAlignment is ignored and the default is asked for on each call,
// so the hint follows the control.
TAlignment TCustomControlEmptyDataInfoEh::Alignment() { return FAlignmentIsStored ? FAlignment : DefaultAlignment(); }

void TCustomControlEmptyDataInfoEh::SetAlignment(TAlignment Value) {
  // Set before the comparison: choosing the value already held in FAlignment is still a choice and
  // ends the following of the default.
  FAlignmentIsStored = true;
  if (FAlignment == Value) return;
  FAlignment = Value;
  Changed();
}

void TCustomControlEmptyDataInfoEh::SetAlignmentIsStored(bool Value) {
  if (Value == FAlignmentIsStored) return;
  // Freezes the default in force at this moment, so switching storage on does not move the text.
  if (Value) FAlignment = DefaultAlignment();
  FAlignmentIsStored = Value;
  Changed();
}

void TCustomControlEmptyDataInfoEh::SetColor(TColor Value) {
  if (FColor == Value) return;
  FColor = Value;
  Changed();
}

// Switching on copies the control's font at once. Switching off leaves the current font values,
// because RefreshDefaultFont returns early.
void TCustomControlEmptyDataInfoEh::SetParentFont(bool Value) {
  if (FParentFont == Value) return;
  FParentFont = Value;
  RefreshDefaultFont();
  Changed();
}

void TCustomControlEmptyDataInfoEh::SetText(const String& Value) {
  if (FText == Value) return;
  FText = Value;
  Changed();
}

TControlEmptyDataInfoEh::TControlEmptyDataInfoEh(TCustomDBEditEh* AEdit) : TCustomControlEmptyDataInfoEh(AEdit) {}

// The constructor accepts only a TCustomDBEditEh, which is what makes the static cast valid.
TCustomDBEditEh* TControlEmptyDataInfoEh::GetControl() const { return static_cast<TCustomDBEditEh*>(FControl); }
TAlignment TControlEmptyDataInfoEh::DefaultAlignment() { return GetControl()->Alignment(); }
TFont* TControlEmptyDataInfoEh::GetParentFont() { return GetControl()->Font(); }
bool TControlEmptyDataInfoEh::IsDataEmpty() { return GetControl()->IsEmpty(); }

// Draws the hint between the image and the buttons. With a client width of 200, an image width of
// 20, buttons of 17, a margin of 2 and a text of 60, the area runs from 20 to 183; the text starts
// at 22 when left-aligned, at 71 when centered and at 121 when right-aligned.
void TControlEmptyDataInfoEh::PaintEmptyDataInfo() {
  TCustomDBEditEh* E = GetControl();
  TCanvas* C = E->Canvas();
  // The hint's font must be on the canvas before TextWidth measures the text below.
  C->Font()->Assign(FFont.get());
  C->StateChanged();
  TRect R = E->ClientRect();
  const Integer ImageWidth = E->EditImage()->DrawWidth();
  R.Left += ImageWidth;
  R.Right -= E->ButtonsBox()->Visible() ? E->ButtonsBox()->ButtonsWidth() : 0;
  TPoint Margins;
  E->GetEditTextMargins(Margins);
  const Integer W = C->TextWidth(FText);
  Integer X = ImageWidth + Margins.X;
  switch (Alignment()) {
    case taRightJustify:
      X = R.Right - W - Margins.X;
      break;
    case taCenter:
      X = (R.Left + R.Right - W) / 2;
      break;
    default:
      break;
  }
  // clDefault means no color of its own, so the hint then blends with the background the edit
  // paints.
  C->Brush()->SetColor(FColor == clDefault ? E->GetPaintBackgroundColor() : FColor);
  C->StateChanged();
  C->TextRect(R, X, Margins.Y, FText);
}

// ==== edit image ============================================================================================

void TEditImageEh::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TEditImageEh*>(Source);
  if (!S) {
    TPersistent::Assign(Source);
    return;
  }
  SetImages(S->FImages);
  SetImageIndex(S->FImageIndex);
  SetVisible(S->FVisible);
  SetWidth(S->FWidth);
}

// The room the image takes from the edit, zero when it is hidden or has no list. A width of 0
// means the list's own: a list 16 wide gives 16 + 4 = 20.
Integer TEditImageEh::DrawWidth() const {
  if (!FVisible || !FImages) return 0;
  return (FWidth > 0 ? FWidth : FImages->Width()) + 4;
}

// For changes that can alter the space the image takes, so the edit gets a message rather than
// just a repaint.
void TEditImageEh::NotifyEdit() {
  if (FEditControl) FEditControl->Perform(TCustomDBEditEh::CM_EDITIMAGECHANGEDEH, 0, 0);
}

void TEditImageEh::SetImages(TCustomImageList* Value) {
  if (FImages == Value) return;
  FImages = Value;
  // This object is not a component and cannot be told of the list's destruction itself, so the
  // edit is registered for that notice in its place.
  if (Value && FEditControl) Value->FreeNotification(FEditControl);
  NotifyEdit();
}

void TEditImageEh::SetImageIndex(TImageIndex Value) {
  if (FImageIndex == Value) return;
  FImageIndex = Value;
  // Another picture from the same list takes the same room, so a repaint is enough.
  if (FEditControl) FEditControl->Invalidate();
}

void TEditImageEh::SetUseImageHeight(bool Value) {
  if (FUseImageHeight == Value) return;
  FUseImageHeight = Value;
  NotifyEdit();
}

void TEditImageEh::SetVisible(bool Value) {
  if (FVisible == Value) return;
  FVisible = Value;
  NotifyEdit();
}

void TEditImageEh::SetWidth(Integer Value) {
  if (FWidth == Value) return;
  FWidth = Value;
  NotifyEdit();
}

// ==== buttons box ===========================================================================================

TEditButtonsBoxEh::TEditButtonsBoxEh(TComponent* AOwner) : TCustomControl(AOwner) {
  SetControlStyle(ControlStyle() + csReplicatable + csParentBackground);
  SetCursor(crArrow);
  // The box's own mouse events are the ones it hands its buttons: a press that began on a button and went
  // on past the box (its capture given up to a drop-down) still reaches the edit. Past the box the window
  // system reports the moves and the release as non-client messages in screen coordinates.
  TControl::OnMouseMove = [this](TObject* Sender, TShiftState Shift, Integer X, Integer Y) {
    // The unqualified name is the box's own callback, not the TControl one being assigned. It is
    // read at call time, so a handler set after construction is used too.
    if (OnMouseMove) OnMouseMove(Sender, Shift, X, Y);
  };
  TControl::OnMouseUp = [this](TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    if (OnMouseUp) OnMouseUp(Sender, Button, Shift, X, Y);
  };
  // The previous window procedure is captured and called last, so each message still gets its
  // normal handling.
  WindowProc = [this, Inherited = WindowProc](TMessage& Message) {
    if (Message.Msg == WM_NCMOUSEMOVE || Message.Msg == WM_NCLBUTTONUP) {
      // Each half of LParam is a signed 16-bit screen coordinate. Left of the primary monitor an X
      // of -10 arrives as 65526, and the SmallInt cast turns it back into -10.
      const TPoint P = ScreenToClient(
          TPoint(SmallInt(LoWord(UInt64(Message.LParam))), SmallInt(HiWord(UInt64(Message.LParam)))));
      TShiftState Shift = GetShiftStateEh();
      // Only moves with the left button held are passed on, so plain hovering outside the client
      // area does not reach the edit.
      if (Message.Msg == WM_NCMOUSEMOVE && IsMouseButtonDownEh(mbLeft)) {
        Shift.Include(ssLeft);
        if (OnMouseMove) OnMouseMove(this, Shift, P.X, P.Y);
      } else if (Message.Msg == WM_NCLBUTTONUP && OnMouseUp) {
        OnMouseUp(this, mbLeft, Shift, P.X, P.Y);
      }
    }
    Inherited(Message);
  };
}

TEditButtonsBoxEh::~TEditButtonsBoxEh() { SetButtonsCount(0); }

// Only the call that brings the nesting count to zero lays out. The count never drops below zero,
// so an unmatched call simply lays out at once.
void TEditButtonsBoxEh::EndLayout() {
  if (FLayoutCount > 0) --FLayoutCount;
  if (FLayoutCount == 0) LayoutChanged();
}

// Shrinking deletes the controls from the end and keeps the first ones. Growing adds control and
// line pairs, whose EditButton the caller has to fill in afterwards.
void TEditButtonsBoxEh::SetButtonsCount(Integer Value) {
  const Integer Old = ButtonsCount();
  if (Value < Old) {
    for (Integer I = Value; I < Old; ++I) {
      // The list holds plain pointers, so the controls must be deleted before resize drops the
      // entries.
      delete FBtnCtlList[size_t(I)].EditButtonControl;
      delete FBtnCtlList[size_t(I)].ButtonLine;
    }
    FBtnCtlList.resize(size_t(Value));
    return;
  }
  for (Integer I = Old; I < Value; ++I) {
    TEditButtonControlLineRec Rec;
    // The handler may supply its own control. If it leaves the pointer null, a plain one is made,
    // and in both cases the box becomes the parent and deletes it later.
    if (OnCreateEditButtonControl) OnCreateEditButtonControl(Rec.EditButtonControl);
    if (!Rec.EditButtonControl) Rec.EditButtonControl = new TEditButtonControlEh(this);
    Rec.EditButtonControl->SetParent(this);
    Rec.ButtonLine = new TShape(this);
    Rec.ButtonLine->SetParent(this);
    FBtnCtlList.push_back(Rec);
  }
}

void TEditButtonsBoxEh::SetBorderActive(bool Value) {
  if (FBorderActive == Value) return;
  FBorderActive = Value;
  Invalidate();
}

// A button is enabled only when both the box and its description are. The separator takes the
// box's own color while the border is inactive, which makes it invisible.
void TEditButtonsBoxEh::UpdateEditButtonControlsState() {
  for (TEditButtonControlLineRec& E : FBtnCtlList) {
    E.EditButtonControl->SetEnabled(Enabled() && E.EditButton && E.EditButton->Enabled());
    E.EditButtonControl->SetActive(FBorderActive);
    E.ButtonLine->Pen()->SetColor(FBorderActive ? clBtnFace : Color());
  }
}

// Copies one button description into its control and works out width and height. MinHeight is
// lowered to the smallest height seen so far, since the visible buttons share one height.
void TEditButtonsBoxEh::AssignEditButtonToControlEh(TEditButtonControlLineRec& Entry, bool AFlat,
                                                    Integer& MinHeight, Integer AMaxButtonHeight) {
  TEditButtonEh* B = Entry.EditButton;
  TEditButtonControlEh* C = Entry.EditButtonControl;
  const bool Vis = B && B->Visible();
  C->SetVisible(Vis);
  if (B) {
    C->SetEnabled(B->Enabled());
    C->SetStyle(B->Style());
    C->SetGlyph(B->Glyph());
    C->SetNumGlyphs(B->NumGlyphs());
    C->SetHint(B->Hint());
    C->SetDrawBackTime(B->DrawBackTime());
    C->FExternalEditButtonImages = B->Images();
  }
  C->SetFlat(AFlat);
  Integer W = 0;
  if (Vis) {
    W = B->Width();
    if (W < 1) W = AFlat ? DefaultEditButtonWidthEh() : GetSystemMetrics(SM_CXVSCROLL);
    Integer H = AMaxButtonHeight;
    // Keeps a button from growing taller than one and a half times its width. At width 17 the
    // limit is 26: an available height of 21 is used as it is, while 40 is replaced by the default
    // height.
    if (AMaxButtonHeight > Round(W * 3.0 / 2.0)) H = DefaultEditButtonHeightEh(W, AFlat);
    MinHeight = std::min(MinHeight, H);
  }
  // A hidden button gets width 0, so it adds nothing to the total width.
  C->SetWidthNoNotify(W);
  const bool Line = Vis && AFlat && !ThemesEnabledEh();
  Entry.ButtonLine->SetVisible(Line);
  Entry.ButtonLine->SetBounds(Entry.ButtonLine->Left(), Entry.ButtonLine->Top(), Line ? 1 : 0,
                              Entry.ButtonLine->Height());
}

// Works in two passes: the first fills the controls and finds their widths and the shared height,
// the second places them. Placing has to wait because the right-to-left order starts from the
// total width.
void TEditButtonsBoxEh::UpdateEditButtonControlList() {
  Integer MinHeight = MaxInt;
  for (size_t I = 0; I < FBtnCtlList.size(); ++I) {
    TEditButtonControlLineRec& E = FBtnCtlList[I];
    AssignEditButtonToControlEh(E, FFlat, MinHeight, FMaxButtonHeight);
    // The callbacks are copied, so a handler changed on the box reaches its buttons only when this
    // runs again.
    E.EditButtonControl->OnDown = OnDown;
    E.EditButtonControl->OnClick = OnClick;
    E.EditButtonControl->OnMouseMove = OnMouseMove;
    E.EditButtonControl->OnMouseUp = OnMouseUp;
    E.EditButtonControl->SetTag(NativeInt(I));
  }
  FButtonsWidth = 0;
  for (const TEditButtonControlLineRec& E : FBtnCtlList)
    FButtonsWidth += E.EditButtonControl->Width() + E.ButtonLine->Width();
  // MaxInt still standing means that no button is visible, so there is nothing to place.
  if (MinHeight != MaxInt) {
    const bool RTL = UseRightToLeftAlignment();
    // With two buttons of 17 and lines of 1 the total is 36. Left to right the buttons start at 0
    // and 18, with lines at 17 and 35; right to left they start at 19 and 1, with lines at 18 and
    // 0.
    Integer X = RTL ? FButtonsWidth : 0;
    for (TEditButtonControlLineRec& E : FBtnCtlList) {
      const Integer CW = E.EditButtonControl->Width(), LW = E.ButtonLine->Width();
      if (RTL) {
        E.EditButtonControl->SetBounds(X - CW, 0, CW, MinHeight);
        X -= CW;
        E.ButtonLine->SetBounds(X - LW, 0, LW, MinHeight);
        X -= LW;
      } else {
        E.EditButtonControl->SetBounds(X, 0, CW, MinHeight);
        X += CW;
        E.ButtonLine->SetBounds(X, 0, LW, MinHeight);
        X += LW;
      }
    }
  }
  // Left to right this cuts off the line after the last button: 36 becomes 35, which leaves the
  // line at 35 outside the box.
  if (FFlat && !ThemesEnabledEh() && FButtonsWidth > 0) --FButtonsWidth;
  FButtonHeight = MinHeight;
}

// ==== caption label =========================================================================================

void TControlLabelLocationEh::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TControlLabelLocationEh*>(Source);
  if (!S) {
    TPersistent::Assign(Source);
    return;
  }
  // Copied without the setters, so the edit moves its label once instead of once per value.
  FSpacing = S->FSpacing;
  FOffset = S->FOffset;
  FPosition = S->FPosition;
  FLabelSpacingBound = S->FLabelSpacingBound;
  Changed();
}

// The edit must implement the label-owner interface. A missing edit fails the cast as well and
// ends in the same exception.
void TControlLabelLocationEh::Changed() {
  auto* Owner = dynamic_cast<IControlLabelOwnerEh*>(FEditControl);
  if (!Owner) throw EInvalidCast("Interface not supported");
  Owner->LabelSpaceChanged();
}

void TControlLabelLocationEh::SetLabelSpacingBound(TSpacingBoundEh Value) {
  if (FLabelSpacingBound == Value) return;
  FLabelSpacingBound = Value;
  Changed();
}
void TControlLabelLocationEh::SetOffset(Integer Value) {
  if (FOffset == Value) return;
  FOffset = Value;
  Changed();
}
void TControlLabelLocationEh::SetPosition(TLabelPositionEh Value) {
  if (FPosition == Value) return;
  FPosition = Value;
  Changed();
}
void TControlLabelLocationEh::SetSpacing(Integer Value) {
  if (FSpacing == Value) return;
  FSpacing = Value;
  Changed();
}

// Works in the coordinates of the edit's parent. Spacing moves the label away from the edit and
// offset moves it along the edge. For an edit at 100, 50 sized 120 by 21, a label of 40 by 13,
// spacing 3 and offset 0, above-left gives 100, 34 and left-center gives 57, 54.
void TControlLabelLocationEh::CalcLabelPosForControl(Integer LabelWidth, Integer LabelHeight, TPoint& LabelPos) {
  const TRect E = FEditControl->BoundsRect();
  const Integer EW = E.Width(), EH = E.Height(), S = FSpacing, O = FOffset, LW = LabelWidth, LH = LabelHeight;
  Integer B = 0;
  // Only these two positions need the text baseline, so the other ones work without asking the
  // edit for its interface. The label's bottom is then set level with that baseline, shifted by
  // the offset.
  if (FPosition == lpLeftTextBaselineEh || FPosition == lpRightTextBaselineEh) {
    auto* Owner = dynamic_cast<IControlLabelOwnerEh*>(FEditControl);
    if (!Owner) throw EInvalidCast("Interface not supported");
    B = Owner->GetControlTextBaseLine();
  }
  Integer X = 0, Y = 0;
  bool Vertical = true;  // above or below: the far bound adds the label's height
  switch (FPosition) {
    case lpAboveLeftEh: X = E.Left + O; Y = E.Top - LH - S; break;
    case lpAboveCenterEh: X = E.Left + (EW - LW) / 2 + O; Y = E.Top - LH - S; break;
    case lpAboveRightEh: X = E.Left + EW + O - LW; Y = E.Top - LH - S; break;
    case lpBelowLeftEh: X = E.Left + O; Y = E.Top + EH + S; break;
    case lpBelowCenterEh: X = E.Left + (EW - LW) / 2 + O; Y = E.Top + EH + S; break;
    case lpBelowRightEh: X = E.Left + EW + O - LW; Y = E.Top + EH + S; break;
    case lpLeftTopEh: X = E.Left - LW - S; Y = E.Top + O; Vertical = false; break;
    case lpLeftTextBaselineEh: X = E.Left - LW - S; Y = E.Top + B + O - LH; Vertical = false; break;
    case lpLeftCenterEh: X = E.Left - LW - S; Y = E.Top + (EH - LH) / 2 + O; Vertical = false; break;
    case lpLeftBottomEh: X = E.Left - LW - S; Y = E.Top + EH + O - LH; Vertical = false; break;
    case lpRightTopEh: X = E.Left + EW + S; Y = E.Top + O; Vertical = false; break;
    case lpRightTextBaselineEh: X = E.Left + EW + S; Y = E.Top + B + O - LH; Vertical = false; break;
    case lpRightCenterEh: X = E.Left + EW + S; Y = E.Top + (EH - LH) / 2 + O; Vertical = false; break;
    case lpRightBottomEh: X = E.Left + EW + S; Y = E.Top + EH + O - LH; Vertical = false; break;
  }
  // For a label above or to the left, this measures the spacing to the label's outer edge. With
  // top 50, height 13 and spacing 20, an above label moves from 17 to 30, which is 20 above the
  // edit.
  if (FLabelSpacingBound == sbFarBoundEh) {
    if (Vertical)
      Y += LH;
    else
      X += LW;
  }
  LabelPos = TPoint(X, Y);
}

// Starts hidden by calling the base setter, which leaves FVisible alone: FVisible is what the user
// wants, the base flag is what is shown at the moment.
TControlLabelEh::TControlLabelEh(TComponent* AOwner) : TCustomLabel(AOwner) {
  SetName("SubLabel");
  SetSubComponent(true);
  TCustomLabel::SetVisible(false);
  if (auto* W = dynamic_cast<TWinControl*>(AOwner)) SetFocusControl(W);
}

// UpdateParent gives no parent while loading, so it has to run again once the base class has ended
// that state.
void TControlLabelEh::Loaded() {
  TCustomLabel::Loaded();
  UpdateParent();
}

// The label becomes a sibling of the edit, not its child, so its position shares the coordinates
// of the edit's bounds. A label that is not wanted has no parent at all.
void TControlLabelEh::UpdateParent() {
  TWinControl* Edit = FocusControl();
  if (FVisible && Edit && !ComponentState().Contains(csLoading))
    TCustomLabel::SetParent(Edit->Parent());
  else
    TCustomLabel::SetParent(nullptr);
}

// The label shows only while both it and its edit are visible. If the base flag already has the
// right value, its setter would do nothing, so the message is sent directly to make the label
// refresh.
void TControlLabelEh::UpdateVisibility() {
  TWinControl* Edit = FocusControl();
  const bool V = FVisible && Edit && Edit->TControl::Visible();
  if (TCustomLabel::Visible() == V)
    Perform(CM_VISIBLECHANGED, WPARAM(V), 0);
  else
    TCustomLabel::SetVisible(V);
}

// Fetches the default caption from the edit, and leaves a caption set by the user alone.
void TControlLabelEh::UpdateCaption() {
  if (FCaptionStored) return;
  auto* Owner = dynamic_cast<IControlLabelOwnerEh*>(FocusControl());
  if (!Owner) return;
  String C;
  Owner->GetControlLabelCaption(C);
  TCustomLabel::SetCaption(C);
  AdjustLabelBounds();
}

void TControlLabelEh::SetCaption(const String& Value) {
  // An empty caption is not stored; it means going back to the default one.
  if (Value.isEmpty()) {
    FCaptionStored = false;
    UpdateCaption();
    return;
  }
  FCaptionStored = true;
  TCustomLabel::SetCaption(Value);
  AdjustLabelBounds();
  Invalidate();
}

void TControlLabelEh::SetVisible(bool Value) {
  if (FVisible == Value) return;
  FVisible = Value;
  // The parent is set before the visibility, so that a label being shown has a window to appear
  // in.
  UpdateParent();
  UpdateVisibility();
  AdjustLabelBounds();
  Invalidate();
}

void TControlLabelEh::SetWidth(Integer Value) { SetBounds(Left(), Top(), Value, Height()); }
void TControlLabelEh::SetHeight(Integer Value) { SetBounds(Left(), Top(), Width(), Value); }

// Sizes the label to its text first, since the edit needs that size to work out the position.
// Having no focus control is allowed; one without the interface is an error.
void TControlLabelEh::AdjustLabelBounds() {
  AdjustBounds();
  auto* Owner = dynamic_cast<IControlLabelOwnerEh*>(FocusControl());
  if (!Owner) {
    if (FocusControl()) throw EInvalidCast("Interface not supported");
    return;
  }
  Owner->AdjustLabelBounds();
}

// ==== what layouts store of the edit's sub-objects ==========================================================

void TCustomDBEditEh::DefineProperties(TFiler* Filer) {
  TCustomMaskEdit::DefineProperties(Filer);
  Filer->DefineProperty(
      "EditMask", [this](TReader* R) { SetEditMask(R->ReadString()); },
      [this](TWriter* W) { W->WriteString(TCustomMaskEdit::EditMask()); }, FAssignedValues.Contains(evEditMaskEh));
}

// Written only when it was chosen, so that a hint following the edit's alignment still follows it
// after loading.
PUBLISHED_BEGIN(TControlEmptyDataInfoEh)
PUBLISH_PROPERTY(Alignment, &TControlEmptyDataInfoEh::Alignment, &TControlEmptyDataInfoEh::SetAlignment)
    .Stored(&TControlEmptyDataInfoEh::AlignmentIsStored);
PUBLISH_PROPERTY(AlignmentIsStored, &TControlEmptyDataInfoEh::AlignmentIsStored,
                 &TControlEmptyDataInfoEh::SetAlignmentIsStored)
    .Default(false);
PUBLISH_PROPERTY(Color, &TControlEmptyDataInfoEh::Color, &TControlEmptyDataInfoEh::SetColor)
    .Type(TColorTypeInfo())
    .Default(clDefault);
// A font taken from the control is left out and is picked up from the control again.
PUBLISH_PROPERTY(Font, &TControlEmptyDataInfoEh::Font, &TControlEmptyDataInfoEh::SetFont)
    .Stored([](TControlEmptyDataInfoEh* I) { return !I->ParentFont(); });
// A value equal to its default is not written, so each default in these tables has to match what a
// new object starts with. Otherwise a skipped value would come back different.
PUBLISH_PROPERTY(ParentFont, &TControlEmptyDataInfoEh::ParentFont, &TControlEmptyDataInfoEh::SetParentFont)
    .Default(true);
PUBLISH_PROPERTY(Text, &TControlEmptyDataInfoEh::Text, &TControlEmptyDataInfoEh::SetText);
PUBLISHED_END

PUBLISHED_BEGIN(TEditImageEh)
PUBLISH_PROPERTY(ImageIndex, &TEditImageEh::ImageIndex, &TEditImageEh::SetImageIndex).Default(-1);
PUBLISH_PROPERTY(Images, &TEditImageEh::Images, &TEditImageEh::SetImages);
PUBLISH_PROPERTY(UseImageHeight, &TEditImageEh::UseImageHeight, &TEditImageEh::SetUseImageHeight).Default(true);
PUBLISH_PROPERTY(Visible, &TEditImageEh::Visible, &TEditImageEh::SetVisible).Default(false);
PUBLISH_PROPERTY(Width, &TEditImageEh::Width, &TEditImageEh::SetWidth).Default(0);
PUBLISHED_END

PUBLISHED_BEGIN(TControlLabelLocationEh)
PUBLISH_PROPERTY(LabelSpacingBound, &TControlLabelLocationEh::LabelSpacingBound,
                 &TControlLabelLocationEh::SetLabelSpacingBound)
    .Default(sbNearBoundEh);
PUBLISH_PROPERTY(Spacing, &TControlLabelLocationEh::Spacing, &TControlLabelLocationEh::SetSpacing).Default(3);
PUBLISH_PROPERTY(Offset, &TControlLabelLocationEh::Offset, &TControlLabelLocationEh::SetOffset).Default(0);
PUBLISH_PROPERTY(Position, &TControlLabelLocationEh::Position, &TControlLabelLocationEh::SetPosition)
    .Default(lpAboveLeftEh);
PUBLISHED_END

// The label's bounds and focus control follow its edit: a layout keeps only what the user set.
PUBLISHED_BEGIN(TControlLabelEh)
PUBLISH_PROPERTY(Left, &TControl::Left, &TControl::SetLeft).Stored(false);
PUBLISH_PROPERTY(Top, &TControl::Top, &TControl::SetTop).Stored(false);
PUBLISH_PROPERTY(Width, &TControl::Width, &TControlLabelEh::SetWidth).Stored(false);
PUBLISH_PROPERTY(Height, &TControl::Height, &TControlLabelEh::SetHeight).Stored(false);
PUBLISH_PROPERTY(FocusControl, &TCustomLabel::FocusControl, &TCustomLabel::SetFocusControl).Stored(false);
// A default caption is not written, so it goes on following the edit after loading.
PUBLISH_PROPERTY(Caption, &TControl::Caption, &TControlLabelEh::SetCaption).Stored(&TControlLabelEh::CaptionStored);
PUBLISH_PROPERTY(Visible, &TControlLabelEh::Visible, &TControlLabelEh::SetVisible).Default(false);
PUBLISHED_END

// Every edit control streams its label, the label's place and the empty-data hint.
PUBLISHED_BEGIN(TCustomDBEditEh)
PUBLISH_PROPERTY(ControlLabel, &TCustomDBEditEh::ControlLabel, nullptr);
PUBLISH_PROPERTY(ControlLabelLocation, &TCustomDBEditEh::ControlLabelLocation,
                 &TCustomDBEditEh::SetControlLabelLocation);
PUBLISH_PROPERTY(EmptyDataInfo, &TCustomDBEditEh::EmptyDataInfo, &TCustomDBEditEh::SetEmptyDataInfo);
PUBLISHED_END
