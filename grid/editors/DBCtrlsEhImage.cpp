// The image edit: reading and writing the blob, painting with placement, zoom and pan, the clipboard and
// file commands of its built-in menu, and its edit button.
#include <algorithm>
#include <cstring>

#include "framework/controls/Dialogs.h"
#include "framework/controls/Messages.h"
#include "framework/graphics/Clipbrd.h"
#include "framework/graphics/Themes.h"
#include "framework/graphics/WinGdi.h"
#include "framework/rtl/ScopeGuard.h"
#include "grid/base/DropDownFormEh.h"
#include "grid/base/GridLibLangConsts.h"
#include "grid/editors/DBCtrlsEhImage.h"

// Shows and edits the picture held in a blob field. A data change empties the picture and, with
// automatic display on, reads it back from the field; a picture change outside such a load marks
// the link as modified, and the link's update request then writes the picture to the field as a
// bitmap. FLoadingPicture tells the two directions apart, so code that fills the picture from the
// field must hold it. Commands that alter the picture first ask the link for edit mode. Placement,
// zoom and pan affect only painting and never reach the field.
IMPLEMENT_CLASS(TDBImageEmptyDataInfoEh, TCustomControlEmptyDataInfoEh)
IMPLEMENT_CLASS(TCustomDBImageEh, TCustomControlEh)
IMPLEMENT_CLASS(TDBImageEh, TCustomDBImageEh)

TFillImageMenuProcEh DBImageEhFillPopupMenuProc = DefaultDBImageEhFillPopupMenu;

// ==== writing a graphic to a field ==========================================================================

void AssignGraphicToFieldEh(TField* Field, TGraphic* Graphic) {
  // A field that is no blob, or a null one, is left untouched without an error.
  auto* Blob = dynamic_cast<TBlobField*>(Field);
  if (!Blob) return;
  // No picture is stored as a cleared field, not as a header or bitmap without content.
  if (!Graphic || Graphic->Empty()) {
    Field->Clear();
    return;
  }
  TMemoryStream Data;
  // Only bitmaps are read back from blobs: other formats are stored as bitmaps.
  if (dynamic_cast<TBitmap*>(Graphic)) {
    Graphic->SaveToStream(&Data);
  } else {
    TBitmap B;
    B.Assign(Graphic);
    B.SaveToStream(&Data);
  }
  TMemoryStream Out;
  // An ftGraphic blob carries a header of 2 + 2 + 4 bytes before the bitmap, so 1000 bytes of
  // bitmap data give a blob of 1008. Size counts the bitmap alone. Other blob types get the bitmap
  // bytes with nothing before them.
  if (Field->DataType() == ftGraphic) {
    const quint16 Count = 1, Type = 0x0100;
    const quint32 Size = quint32(Data.Size());
    Out.Write(&Count, 2);
    Out.Write(&Type, 2);
    Out.Write(&Size, 4);
  }
  Out.Write(Data.Memory(), Data.Size());
  // Writing left the position at the end; it goes back to the start so that the header is read
  // too.
  Out.SetPosition(0);
  Blob->LoadFromStream(&Out);
}

// ==== empty-data info =======================================================================================

TDBImageEmptyDataInfoEh::TDBImageEmptyDataInfoEh(TCustomDBImageEh* AImage)
    : TCustomControlEmptyDataInfoEh(AImage), FImage(AImage) {
  FAlignment = taCenter;
}

// Font, colour and emptiness are asked of the image at each call, so no copies have to be kept in
// step with it.
TFont* TDBImageEmptyDataInfoEh::GetParentFont() { return FImage->Font(); }
TColor TDBImageEmptyDataInfoEh::DefaultColor() { return FImage->Color(); }
bool TDBImageEmptyDataInfoEh::IsDataEmpty() { return FImage->IsEmpty(); }

// Does nothing because the image control draws the box itself, in PaintEmptyInfoBox at the end of
// Paint.
void TDBImageEmptyDataInfoEh::PaintEmptyDataInfo() {}

// ==== TCustomDBImageEh ======================================================================================

TCustomDBImageEh::TCustomDBImageEh(TComponent* AOwner) : TCustomControlEh(AOwner) {
  // csCaptureMouse supplies the capture that panning in MouseMove relies on, csOpaque obliges
  // Paint to fill the whole client area, and csReplicatable lets the control be painted for other
  // records, which is what the csPaintCopy branches serve.
  FControlStyle << csCaptureMouse << csOpaque << csReplicatable;
  // Runs before the label exists, which is one reason why SetBounds tests FControlLabel.
  SetBounds(0, 0, 100, 100);
  SetTabStop(true);
  SetParentColor(false);
  FPicture = std::make_unique<TPictureEh>();
  FPicture->OnChange = [this](TObject* S) { PictureChanged(S); };
  FDataLink = std::make_unique<TFieldDataLinkEh>();
  FDataLink->SetControl(this);
  FDataLink->OnDataChange = [this](TObject* S) { DataChange(S); };
  FDataLink->OnUpdateData = [this](TObject* S) { UpdateData(S); };
  FDynProps = std::make_unique<TDynVarsEh>(this);
  SetDoubleBuffered(true);
  FEditButton.reset(CreateEditButton());
  FEditButton->OnChanged = [this](TObject*) {
    // Without a window handle nothing is updated here; CreateWnd brings the button control up to
    // date later.
    if (HandleAllocated()) {
      UpdateEditButtonControl();
      Invalidate();
    }
  };
  FEditButtonControl = CreateEditButtonControl();
  FControlLabelLocation = std::make_unique<TControlLabelLocationEh>(this);
  FControlLabel = new TControlLabelEh(this);
  FControlLabel->FreeNotification(this);
  FEmptyDataInfo = std::make_unique<TDBImageEmptyDataInfoEh>(this);
}

TCustomDBImageEh::~TCustomDBImageEh() {
  // Set before anything is taken down: handlers and SetBounds, SetParent and the like test it and
  // then keep away from members that are going.
  FDestroying = true;
  FDataLink->OnDataChange = nullptr;
  FDataLink->OnUpdateData = nullptr;
  // Detaching the source may report a data change, so the handlers are cleared first; otherwise
  // the picture would be emptied and reloaded during destruction.
  FDataLink->SetDataSource(nullptr);
  FPicture->OnChange = nullptr;
  if (FEditButton) FEditButton->OnChanged = nullptr;
}

TEditButtonEh* TCustomDBImageEh::CreateEditButton() { return new TEditButtonEh(static_cast<TWinControl*>(this)); }

TEditButtonControlEh* TCustomDBImageEh::CreateEditButtonControl() {
  auto* C = new TEditButtonControlEh(this);
  // A provisional size; UpdateEditButtonControl computes the real place once there is a window.
  C->SetBounds(0, 0, 10, 17);
  C->SetParent(this);
  C->OnDown = [this](TObject* S, bool Top, bool& AR, bool& H) { EditButtonDown(S, Top, AR, H); };
  C->OnClick = [this](TObject* S) { EditButtonClick(S); };
  C->OnMouseUp = [this](TObject* S, TMouseButton B, TShiftState Sh, Integer X, Integer Y) {
    EditButtonMouseUp(S, B, Sh, X, Y);
  };
  return C;
}

void TCustomDBImageEh::CreateParams(TCreateParams& Params) {
  TCustomControlEh::CreateParams(Params);
  if (FBorderStyle == bsSingle) Params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomDBImageEh::CreateWnd() {
  TCustomControlEh::CreateWnd();
  UpdateEditButtonControl();
}

void TCustomDBImageEh::Resize() {
  TCustomControlEh::Resize();
  // The button hangs on the right edge and its height depends on the client height, so a new size
  // means placing it again.
  UpdateEditButtonControl();
  Invalidate();
}

// Copies the settings of the edit button object to the control that shows it, then places that
// control. It has to run after a change of the button, the client size or the enabled state.
void TCustomDBImageEh::UpdateEditButtonControl() {
  if (!FEditButtonControl || FDestroying) return;
  TEditButtonControlEh* C = FEditButtonControl;
  TEditButtonEh* B = FEditButton.get();
  const bool Vis = B->Visible();
  C->SetVisible(Vis);
  C->SetStyle(B->Style());
  C->SetGlyph(B->Glyph());
  C->SetNumGlyphs(B->NumGlyphs());
  C->SetHint(B->Hint());
  C->FExternalEditButtonImages = B->Images();
  C->SetFlat(false);
  C->SetTag(0);
  C->SetEnabled(Enabled() && B->Enabled());
  // A hidden button is not placed; the change that shows it again comes through OnChanged and this
  // method.
  if (!Vis) return;
  Integer W = B->Width();
  // A width below 1 stands for the system's scroll bar width.
  if (W < 1) W = GetSystemMetrics(SM_CXVSCROLL);
  // At most 16 pixels, leaving 2 above and 2 below in a low control: a client height of 100 gives
  // 16, 15 gives 11, and 3 gives -1, which the next line raises to 0.
  const Integer H = std::min(16, ClientHeight() - 4);
  C->SetBounds(ClientWidth() - 2 - W, 2, W, std::max(H, 0));
}

// ---- properties -------------------------------------------------------------------------------------------

void TCustomDBImageEh::SetAutoDisplay(bool Value) {
  if (FAutoDisplay == Value) return;
  FAutoDisplay = Value;
  // Switching on loads the current picture at once; switching off leaves what is already shown.
  if (Value) LoadPicture();
}

void TCustomDBImageEh::SetBorderStyle(TBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  // The border is a window style given in CreateParams, so an existing window must be created
  // anew. Without a handle the later creation picks it up.
  if (HandleAllocated()) RecreateWnd();
}

void TCustomDBImageEh::SetDataSource(TDataSource* Value) {
  FDataLink->SetDataSource(Value);
  // The source may belong to another owner; this request makes Notification run when it is freed,
  // and the link is detached there.
  if (Value) Value->FreeNotification(this);
}

void TCustomDBImageEh::SetPicturePlacement(TImagePlacementEh Value) {
  if (FPicturePlacement == Value) return;
  FPicturePlacement = Value;
  Invalidate();
}

void TCustomDBImageEh::SetSelectionDrawStyle(TSelectionDrawStyleEh Value) {
  if (FSelectionDrawStyle == Value) return;
  FSelectionDrawStyle = Value;
  Invalidate();
}

void TCustomDBImageEh::SetZoom(Integer Value) {
  // Negative percentages become 0; there is no upper limit.
  FZoom = std::max(Value, 0);
  FZoomIsTemporary = false;
  Invalidate();
}

TSelectionDrawStyleEh TCustomDBImageEh::ActualSelectionDrawStyle() const {
  return FSelectionDrawStyle == sdsDefaultEh ? sdsFramedEh : FSelectionDrawStyle;
}

void TCustomDBImageEh::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControlEh::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // The link is tested because notifications can arrive while the control is only partly built.
  if (FDataLink && AComponent == FDataLink->DataSource()) SetDataSource(nullptr);
  if (AComponent == FControlLabel) FControlLabel = nullptr;
  if (AComponent == FSystemPopupMenu) FSystemPopupMenu = nullptr;
  if (FEditButton && AComponent == FEditButton->DropdownMenu()) FEditButton->SetDropdownMenu(nullptr);
}

// ---- data -------------------------------------------------------------------------------------------------

bool TCustomDBImageEh::DataActive() { return Enabled() && FDataLink->Active(); }

bool TCustomDBImageEh::CanModify() { return !ReadOnly() && FDataLink->CanModify(); }

// When painting for another record, FPicture still holds the current record's image, so the answer
// comes from the field itself.
bool TCustomDBImageEh::IsEmpty() {
  if (ControlState().Contains(csPaintCopy) && Field() && Field()->IsBlob()) {
    std::unique_ptr<TGraphic> G;
    try {
      G.reset(GetGraphicFromFieldEh(Field()));
    } catch (const Exception&) {
      // An unreadable blob counts as empty, in agreement with what LoadPicture shows for it.
      return true;
    }
    return !G || G->Empty();
  }
  return !FPicture->Graphic() || FPicture->Graphic()->Empty();
}

void TCustomDBImageEh::LoadPicture() {
  // Makes repeated calls free and protects an edited picture from being overwritten by the stored
  // one. DataChange clears the flag to allow a new load.
  if (FPictureLoaded) return;
  TField* F = Field();
  // The flag stays false for a field that is no blob, so Paint goes on showing the caption text.
  if (F && !F->IsBlob()) return;
  // Keeps PictureChanged from taking the load for an edit and marking the record as modified. The
  // guard lowers the flag on an exception as well.
  FLoadingPicture = true;
  auto Done = ScopeGuard([&] { FLoadingPicture = false; });
  if (F) {
    try {
      AssignPictureFromFieldEh(F, FPicture.get());
    } catch (const Exception&) {
      // Blob bytes that are not a readable bitmap show as an empty picture; the field keeps them.
      TBitmap Empty;
      FPicture->SetGraphic(&Empty);
    }
  }
  FPictureLoaded = true;
  // Zoom and pan belong to the picture viewed before, so a newly loaded one starts at 100 percent
  // and without an offset.
  ResetZoom();
  ResetPos();
  Invalidate();
}

void TCustomDBImageEh::PictureChanged(TObject*) {
  if (FDestroying) return;
  // Any change but a load is an edit, also one made before the stored picture was shown (no AutoDisplay): the
  // picture pasted, loaded from a file or deleted then is the field's.
  if (!FLoadingPicture) FDataLink->Modified();
  // Set after an edit too: a later LoadPicture then returns at once instead of replacing the new
  // picture with the stored one.
  FPictureLoaded = true;
  Invalidate();
}

void TCustomDBImageEh::DataChange(TObject*) {
  if (FDestroying) return;
  {
    // Emptying the picture here follows the data and is no edit, so it is done under the loading
    // flag.
    FLoadingPicture = true;
    auto Done = ScopeGuard([&] { FLoadingPicture = false; });
    FPicture->SetGraphic(nullptr);
  }
  // Must come after the picture is emptied, because PictureChanged has just set this flag to true
  // and LoadPicture would otherwise return without reading the new record.
  FPictureLoaded = false;
  if (FAutoDisplay) LoadPicture();
  Invalidate();
  if (FControlLabel) FControlLabel->UpdateCaption();
}

void TCustomDBImageEh::UpdateData(TObject*) {
  // A data-independent link has no field to write to; the picture in the control is the value.
  if (FDataLink->DataIndepended()) return;
  AssignGraphicToFieldEh(Field(), FPicture->Graphic());
}

void TCustomDBImageEh::DoExit() {
  // Hands a pending edit to the field when focus leaves. If that raises, focus returns to the
  // control and the exception goes on, so the inherited exit and its event do not run.
  if (FDataLink->DataSet() && (FDataLink->DataSet()->State() == dsEdit || FDataLink->DataSet()->State() == dsInsert)) {
    try {
      FDataLink->UpdateRecord();
    } catch (...) {
      if (CanFocus()) SetFocus();
      throw;
    }
  }
  Invalidate();
  TCustomControlEh::DoExit();
}

void TCustomDBImageEh::DoEnter() {
  Invalidate();
  TCustomControlEh::DoEnter();
}

// ---- clipboard --------------------------------------------------------------------------------------------

void TCustomDBImageEh::CopyToClipboard() {
  if (FPicture->Graphic()) Clipboard()->Assign(FPicture.get());
}

void TCustomDBImageEh::CutToClipboard() {
  // Edit mode is asked for before copying, so a refused cut leaves the clipboard as it was.
  if (!FPicture->Graphic() || !FDataLink->Edit()) return;
  CopyToClipboard();
  // Raises PictureChanged, which marks the link as modified; the field itself is cleared later,
  // through UpdateData.
  FPicture->SetGraphic(nullptr);
}

void TCustomDBImageEh::PasteFromClipboard() {
  // The format is tested before Edit, so a clipboard without a bitmap does not put the data set
  // into edit mode.
  if (!(Clipboard()->HasFormat(CF_BITMAP) || Clipboard()->HasFormat(CF_DIB)) || !FDataLink->Edit()) return;
  TBitmap B;
  try {
    B.Assign(Clipboard());
  } catch (const Exception&) {
    return;
  }
  FPicture->SetBitmap(&B);
}

// ---- zoom and pan -----------------------------------------------------------------------------------------

TRect TCustomDBImageEh::ScaleRect(const TRect& Rect, Integer ZoomPercent) {
  // Scales only Right and Bottom, so the rectangle must start at the origin. The division drops
  // fractions: 33 at 150 percent gives 4950 / 100 = 49.
  TRect R = Rect;
  R.Right = ZoomPercent * R.Right / 100;
  R.Bottom = ZoomPercent * R.Bottom / 100;
  return R;
}

void TCustomDBImageEh::TemporaryMoveImageTo(const TPoint& Pos) {
  FImagePos = Pos;
  Invalidate();
}

void TCustomDBImageEh::TemporaryZoomTo(Integer ZoomPercent) {
  // SetZoom clears the temporary flag, so the flag has to be set after it.
  SetZoom(ZoomPercent);
  FZoomIsTemporary = true;
}

void TCustomDBImageEh::ResetPos() { TemporaryMoveImageTo(TPoint(0, 0)); }
void TCustomDBImageEh::ResetZoom() { SetZoom(100); }

// Computes where the picture goes in three steps: placement, zoom, pan. A picture placed at (25,
// 10) with size 50 x 80 and a zoom of 200 is fitted into 100 x 160 at the origin and then moved to
// (25, 10).
TRect TCustomDBImageEh::PictureDrawRect() {
  const TRect Client = ClientRect();
  TRect R = FPicture->GetDestRect(Client, FPicturePlacement);
  if (FZoom != 100) {
    // Scaled from the placed rectangle's own origin.
    const TRect AtOrigin(0, 0, R.Width(), R.Height());
    R = FPicture->GetDestRect(ScaleRect(AtOrigin, FZoom), ipFitEh);
    const TRect Placed = FPicture->GetDestRect(Client, FPicturePlacement);
    R.Offset(Placed.Left, Placed.Top);
  }
  // The pan is added last and in screen pixels, so a drag moves the picture as far as the mouse at
  // any zoom.
  R.Offset(FImagePos.X, FImagePos.Y);
  return R;
}

// ---- painting ---------------------------------------------------------------------------------------------

void TCustomDBImageEh::Paint() {
  TCanvas* C = Canvas();
  const TRect R = ClientRect();
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(Color());
  C->FillRect(R);
  const bool Copy = ControlState().Contains(csPaintCopy);
  // A copy painted for another record gets no focus look even while the control has focus.
  if (Focused() && !Copy) {
    if (ActualSelectionDrawStyle() == sdsThemedEh) {
      StyleServices()->DrawElement(C, TCustomStyleServices::GetElementDetails(tbPushButtonHot), R);
    } else if (ActualSelectionDrawStyle() == sdsClassicEh) {
      C->Brush()->SetColor(clHighlight);
      C->FillRect(R);
    }
  }
  // A copy is drawn even when the control's own picture is not loaded, because it reads the field
  // directly.
  if (FPictureLoaded || Copy) {
    std::unique_ptr<TPictureEh> Shown(new TPictureEh);
    if (Copy && Field() && Field()->IsBlob()) {
      // With an unreadable blob Shown stays empty, and only the background and possibly the
      // empty-data box appear.
      try {
        std::unique_ptr<TGraphic> G(GetGraphicFromFieldEh(Field()));
        Shown->SetGraphic(G.get());
      } catch (const Exception&) {
      }
    } else {
      Shown->Assign(FPicture.get());
    }
    if (Shown->Graphic() && !Shown->Graphic()->Empty()) {
      const TRect Client = ClientRect();
      TRect Dest = FPicture->GetDestRect(Client, FPicturePlacement);
      // Zoom and pan apply to the picture viewed in the control itself, so copies use the plain
      // placement.
      if (Copy) Dest = Shown->GetDestRect(Client, FPicturePlacement);
      else Dest = PictureDrawRect();
      C->StretchDraw(Dest, Shown->Graphic());
    }
  } else {
    // Until the picture is loaded its place is taken by the field's label, or the control's name
    // without a field, in parentheses.
    const String Text = "(" + (Field() ? Field()->DisplayLabel() : Name()) + ")";
    C->Font()->Assign(Font());
    C->Brush()->SetStyle(bsClear);
    TRect T = R;
    DrawText(C->Handle(), Text, -1, &T, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  // The frame follows the form's active control and not Focused(), so it stays while another
  // window is active. It is left out at design time and in copies.
  if (ActualSelectionDrawStyle() == sdsFramedEh && !Copy && !ComponentState().Contains(csDesigning)) {
    TCustomForm* F = GetParentForm(this);
    if (F && F->ActiveControl() == this) {
      C->Brush()->SetStyle(bsSolid);
      C->Brush()->SetColor(clWindowFrame);
      C->FrameRect(R);
    }
  }
  if (FEmptyDataInfo->Showing()) PaintEmptyInfoBox();
}

void TCustomDBImageEh::PaintEmptyInfoBox() {
  TCanvas* C = Canvas();
  // The font must be on the canvas before the text is measured below.
  C->Font()->Assign(FEmptyDataInfo->ParentFont() ? Font() : FEmptyDataInfo->Font());
  const String Text = FEmptyDataInfo->Text();
  const TRect Client = ClientRect();
  const Integer TW = C->TextWidth(Text), TH = C->TextHeight(Text) + 2;
  // Centres the box on the measured text: in a client area of 100 x 100, with TW 40 and TH 16, it
  // runs from (30, 42) to (70, 58) and, after growing by 5, from (25, 37) to (75, 63).
  TRect Box((Client.Width() - TW) / 2, (Client.Height() - TH) / 2, 0, 0);
  Box.Right = Box.Left + TW;
  Box.Bottom = Box.Top + TH;
  Box.Inflate(5, 5);
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(FEmptyDataInfo->ActualColor());
  C->FillRect(Box);
  C->Brush()->SetStyle(bsClear);
  TRect T = Box;
  T.Inflate(-6, 0);
  DrawText(C->Handle(), Text, -1, &T, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  TRect Frame = Box;
  Frame.Inflate(1, 1);
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(MixColorsEh(C->Font()->Color(), Color(), 192 / 255.0));
  C->FrameRect(Frame);
}

// ---- mouse and keys ---------------------------------------------------------------------------------------

void TCustomDBImageEh::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (Button == mbLeft && TabStop() && CanFocus() && !Focused()) SetFocus();
  // Both starting points are kept for the whole drag, so MouseMove computes from the press and
  // adds up no rounding or missed steps.
  FMouseDownPos = TPoint(X, Y);
  FImageMouseDownPos = FImagePos;
  TCustomControlEh::MouseDown(Button, Shift, X, Y);
}

void TCustomDBImageEh::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  // Panning needs the capture and the left button. With the image at (10, 0) and a press at (50,
  // 50), moving to (70, 45) puts the image at (30, -5).
  if (MouseCapture() && Shift.Contains(ssLeft))
    TemporaryMoveImageTo(TPoint(FImageMouseDownPos.X + X - FMouseDownPos.X, FImageMouseDownPos.Y + Y - FMouseDownPos.Y));
  TCustomControlEh::MouseMove(Shift, X, Y);
}

void TCustomDBImageEh::DblClick() {
  // The way to show the picture by mouse when automatic display is off; it does nothing once the
  // picture is loaded.
  LoadPicture();
  TCustomControlEh::DblClick();
}

bool TCustomDBImageEh::DoMouseWheel(TShiftState Shift, Integer WheelDelta, const TPoint& MousePos) {
  if (TCustomControlEh::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
  if (!FZoomAllowed) return false;
  // One step is 10 percentage points whatever the size of the wheel delta, and SetZoom stops the
  // way down at 0.
  TemporaryZoomTo(FZoom + (WheelDelta >= 1 ? 10 : -10));
  return true;
}

void TCustomDBImageEh::KeyDown(Word& Key, TShiftState Shift) {
  // The inherited call comes first, so an event handler that sets Key to 0 leaves nothing for the
  // commands below to match.
  TCustomControlEh::KeyDown(Key, Shift);
  // The shift state must match exactly: Ctrl+Shift+V is no paste.
  const bool Ctrl = Shift == TShiftState{ssCtrl}, Sh = Shift == TShiftState{ssShift};
  bool Done = true;
  if ((Sh && Key == VK_INSERT) || (Ctrl && Key == 'V'))
    PasteFromClipboard();
  else if ((Ctrl && Key == VK_INSERT) || (Ctrl && Key == 'C'))
    CopyToClipboard();
  else if ((Sh && Key == VK_DELETE) || (Ctrl && Key == 'X'))
    CutToClipboard();
  else if (Key == VK_RETURN && Shift.Empty())
    LoadPicture();
  else if (Key == VK_ESCAPE && Shift.Empty()) {
    ResetZoom();
    ResetPos();
  } else
    Done = false;
  // A recognised key is consumed even when its command had nothing to do, such as Enter on a
  // loaded picture.
  if (Done) Key = 0;
}

void TCustomDBImageEh::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_CUT:
      CutToClipboard();
      return;
    case WM_COPY:
      CopyToClipboard();
      return;
    case WM_PASTE:
      PasteFromClipboard();
      return;
    case WM_CONTEXTMENU:
      // The built-in menu appears only when the program has assigned no popup menu; otherwise the
      // inherited handling takes over.
      if (!PopupMenu() && !FDestroying) {
        TPopupMenu* M = FormPopupMenu();
        // Screen coordinates can be negative on a monitor left of or above the primary one, so
        // each half is read as a signed 16-bit number: 0xFFF6 is -10.
        const TPoint P(SmallInt(LoWord(UInt64(Message.LParam))), SmallInt(HiWord(UInt64(Message.LParam))));
        // Both coordinates are -1 when the menu was called from the keyboard; it then opens at the
        // control's top left corner.
        const TPoint S = P.X == -1 && P.Y == -1 ? ClientToScreen(TPoint(0, 0)) : P;
        M->Popup(S.X, S.Y);
        Message.Result = 1;
        return;
      }
      break;
    case CM_TEXTCHANGED:
      // The name can be visible only in the caption text drawn before the picture is loaded.
      if (!FPictureLoaded) Invalidate();
      break;
    case CM_ENABLEDCHANGED:
      UpdateEditButtonControl();
      break;
    default:
      break;
  }
  TCustomControlEh::WndProc(Message);
}

// ---- built-in menu ----------------------------------------------------------------------------------------

TPopupMenu* TCustomDBImageEh::FormPopupMenu() {
  if (!FSystemPopupMenu) {
    FSystemPopupMenu = new TPopupMenu(this);
    FSystemPopupMenu->FreeNotification(this);
  }
  // The menu object is kept, but its items are built anew at each call, since they depend on the
  // clipboard, the picture and the right to modify.
  FSystemPopupMenu->Items()->Clear();
  // The filling procedure is a global variable, so a program can replace it; a null one leaves the
  // menu empty.
  if (DBImageEhFillPopupMenuProc) DBImageEhFillPopupMenuProc(this, FSystemPopupMenu);
  return FSystemPopupMenu;
}

void DefaultDBImageEhFillPopupMenu(TCustomDBImageEh* Image, TPopupMenu* Menu) {
  TGridLibLanguageConsts* L = GridLibLanguageConsts();
  const bool CanModify = Image->CanModify();
  const bool HasGraphic = Image->Picture()->Graphic() && !Image->Picture()->Graphic()->Empty();
  const bool ClipBitmap = Clipboard()->HasFormat(CF_BITMAP) || Clipboard()->HasFormat(CF_DIB);
  auto Add = [&](const String& Caption, std::function<void(TObject*)> Action) {
    auto* I = new TMenuItem(Menu);
    I->SetCaption(Caption);
    // Separators come with a null action and get no handler.
    if (Action) I->OnClick = std::move(Action);
    Menu->Items()->Add(I);
  };
  if (CanModify) Add(L->PictureEditorDialog_Cut(), [Image](TObject* S) { Image->MenuItemCut(S); });
  Add(L->PictureEditorDialog_Copy(), [Image](TObject* S) { Image->MenuItemCopy(S); });
  if (CanModify && ClipBitmap) Add(L->PictureEditorDialog_Paste(), [Image](TObject* S) { Image->MenuItemPaste(S); });
  if (CanModify) Add(L->PictureEditorDialog_Clear(), [Image](TObject* S) { Image->MenuItemDelete(S); });
  Add(QStringLiteral("-"), nullptr);
  if (CanModify) Add(L->PictureEditorDialog_Load(), [Image](TObject* S) { Image->MenuItemLoad(S); });
  if (HasGraphic) Add(L->PictureEditorDialog_Save(), [Image](TObject* S) { Image->MenuItemSave(S); });
  Add(QStringLiteral("-"), nullptr);
  Add(L->PictureEditorDialog_Reset() + " (Esc)", [Image](TObject* S) { Image->MenuItemDefaultZoom(S); });
}

void TCustomDBImageEh::MenuItemCopy(TObject*) { CopyToClipboard(); }
void TCustomDBImageEh::MenuItemCut(TObject*) { CutToClipboard(); }
void TCustomDBImageEh::MenuItemPaste(TObject*) { PasteFromClipboard(); }

void TCustomDBImageEh::MenuItemDefaultZoom(TObject*) {
  ResetZoom();
  ResetPos();
}

void TCustomDBImageEh::MenuItemDelete(TObject*) {
  if (FDataLink->Edit()) FPicture->SetGraphic(nullptr);
}

void TCustomDBImageEh::LoadPictureFromFile(const String& FileName) {
  // Edit mode comes first; if it is refused the file is not even opened.
  if (!FDataLink->Edit()) return;
  FPicture->LoadFromFile(FileName);
  // The picture goes to the field at once and does not wait for the focus to leave; this does not
  // post the record.
  if (!FDataLink->DataIndepended()) FDataLink->UpdateRecord();
}

void TCustomDBImageEh::MenuItemLoad(TObject*) {
  TOpenDialog D(nullptr);
  D.SetTitle(QStringLiteral("Load Picture"));
  D.SetFilter(TPicture::GraphicFilter());
  if (D.Execute()) LoadPictureFromFile(D.FileName());
}

void TCustomDBImageEh::MenuItemSave(TObject*) {
  TGraphic* G = FPicture->Graphic();
  if (!G) return;
  TSaveDialog D(nullptr);
  D.SetTitle(QStringLiteral("Save Picture As"));
  D.SetFilter(TPicture::GraphicFilter(G->ClassType()));
  // Takes the pattern part of the filter and its first entry: "JPEG|*.jpg;*.jpeg" gives "*.jpg",
  // and the text after the last dot, "jpg", becomes the default extension.
  const QStringList Ext = TPicture::GraphicFilter(G->ClassType()).section(u'|', 1, 1).split(u';');
  if (!Ext.isEmpty()) D.SetDefaultExt(Ext.first().section(u'.', -1));
  if (D.Execute()) FPicture->SaveToFile(D.FileName());
}

// ---- edit button ------------------------------------------------------------------------------------------

bool TCustomDBImageEh::EditButtonDefaultActionIsOurs() {
  TEditButtonEh* B = FEditButton.get();
  // The built-in action yields to the program's: a handler on the button, or a drop-down form
  // given as an object or by class name, switches it off.
  return !B->OnClick() && !B->OnDown() && !B->DropDownFormParams()->DropDownForm() &&
         B->DropDownFormParams()->DropDownFormClassName().isEmpty();
}

void TCustomDBImageEh::EditButtonDown(TObject*, bool TopButton, bool& AutoRepeat, bool& Handled) {
  (void)TopButton;
  (void)AutoRepeat;
  if (CanFocus() && !Focused()) SetFocus();
  // Handled passes through three stages, the control's event, the drop-down form and the built-in
  // action, and each runs only if those before it left it false.
  if (OnButtonDown) OnButtonDown(this, TopButton, AutoRepeat, Handled);
  if (!Handled) {
    // The form gets an empty value and the setter ignores what comes back, so a picture does not
    // travel through this call; the form has to work with the field or the parameters.
    ShowEditButtonDropDownFormEh(
        this, FDataLink.get(), Field(), Variant(), FEditButton.get(), FEditButtonControl,
        [this](TControl* E, TEditButtonEh* Btn, TCustomForm*& Form, TDynVarsEh* P) {
          // Only forms of this base class can be told that the image may not be modified; others
          // are opened as they are.
          if (auto* D = dynamic_cast<TCustomDropDownFormEh*>(Form)) D->SetReadOnly(!CanModify());
          if (OnOpenDropDownForm) OnOpenDropDownForm(E, Btn, Form, P);
        },
        [](const Variant&) {},
        [this](TControl* E, TEditButtonEh* Btn, bool Accept, TCustomForm* Form, TDynVarsEh* P) {
          FEditButtonControl->SetAlwaysDown(false);
          if (OnCloseDropDownForm) OnCloseDropDownForm(E, Btn, Accept, Form, P);
        },
        Handled);
  }
  if (!Handled && EditButtonDefaultActionIsOurs()) DoEditButtonDefaultDown(Handled);
}

void TCustomDBImageEh::EditButtonClick(TObject*) {
  bool Handled = false;
  FEditButton->Click(this, Handled);
  if (!Handled && OnButtonClick) OnButtonClick(this, Handled);
  if (!Handled && FDroppedDown && !FNoClickCloseUp) CloseUp(false);
  FNoClickCloseUp = false;
  if (!Handled && EditButtonDefaultActionIsOurs()) DoEditButtonDefaultClick(Handled);
}

void TCustomDBImageEh::EditButtonMouseUp(TObject* Sender, TMouseButton, TShiftState, Integer X, Integer Y) {
  auto* C = static_cast<TControl*>(Sender);
  if (!PtInRect(C->ClientRect(), TPoint(X, Y))) FNoClickCloseUp = false;
}

void TCustomDBImageEh::CloseUp(bool) {
  FDroppedDown = false;
  if (FEditButtonControl) FEditButtonControl->SetAlwaysDown(false);
}

void TCustomDBImageEh::DoEditButtonDefaultDown(bool& Handled) {
  const TEditButtonStyleEh S = FEditButton->Style();
  if (S != ebsDropDownEh && S != ebsAltDropDownEh) return;
  TPopupMenu* M = FEditButton->DropdownMenu();
  // The button's own menu wins, then the control's popup menu, then the built-in one. A button
  // with an action but no menu opens none.
  if (!M && !FEditButton->Action()) M = PopupMenu() ? PopupMenu() : FormPopupMenu();
  if (!M) return;
  TEditButtonControlEh* C = FEditButtonControl;
  // The menu opens below the button, from its right edge when the menu is right-aligned and
  // otherwise from its left.
  const TPoint P = C->ClientToScreen(TPoint(M->Alignment() == paRight ? C->Width() : 0, C->Height()));
  M->Popup(P.X, P.Y);
  C->SetAlwaysDown(false);
  Handled = true;
}

void TCustomDBImageEh::DoEditButtonDefaultClick(bool& Handled) {
  if (FEditButton->Style() != ebsEllipsisEh) return;
  // The editor works on a copy, so cancelling leaves the picture alone. Edit mode is requested
  // only after the user accepts, and a refusal drops the copy.
  TPicture Copy;
  Copy.Assign(FPicture.get());
  if (EditPictureEh(&Copy) && FDataLink->Edit()) {
    FPicture->Assign(&Copy);
    if (!FDataLink->DataIndepended()) FDataLink->UpdateRecord();
  }
  Handled = true;
}

// ---- caption label ----------------------------------------------------------------------------------------

void TCustomDBImageEh::GetControlLabelCaption(String& Caption) {
  Caption = Field() ? Field()->DisplayName() : Name();
}

void TCustomDBImageEh::AdjustLabelBounds() {
  // Reached from SetBounds and from label events, also while the control is being built or
  // destroyed, when parts may be absent.
  if (!FControlLabel || !FControlLabelLocation || FDestroying) return;
  TPoint P;
  FControlLabelLocation->CalcLabelPosForControl(FControlLabel->Width(), FControlLabel->Height(), P);
  FControlLabel->SetBounds(P.X, P.Y, FControlLabel->Width(), FControlLabel->Height());
}

void TCustomDBImageEh::LabelSpaceChanged() {
  // During form loading the bounds are not final yet, so the label is not placed.
  if (!ComponentState().Contains(csLoading)) AdjustLabelBounds();
}

void TCustomDBImageEh::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  TCustomControlEh::SetBounds(ALeft, ATop, AWidth, AHeight);
  if (!FDestroying && FControlLabel) AdjustLabelBounds();
}

void TCustomDBImageEh::SetParent(TWinControl* AParent) {
  TCustomControlEh::SetParent(AParent);
  if (FDestroying || !FControlLabel) return;
  // The label is a separate control beside this one and has to follow it to the new parent.
  FControlLabel->UpdateParent();
  FControlLabel->UpdateVisibility();
  FControlLabel->UpdateCaption();
}

// A property equal to its Default is not written to the form file, so each Default must agree with
// the value a newly created control has.
PUBLISHED_BEGIN(TDBImageEh)
PUBLISH_PROPERTY(AutoDisplay, &TDBImageEh::AutoDisplay, &TDBImageEh::SetAutoDisplay).Default(true);
PUBLISH_PROPERTY(DataField, &TDBImageEh::DataField, &TDBImageEh::SetDataField);
PUBLISH_PROPERTY(DataSource, &TDBImageEh::DataSource, &TDBImageEh::SetDataSource);
PUBLISH_PROPERTY(PicturePlacement, &TDBImageEh::PicturePlacement, &TDBImageEh::SetPicturePlacement)
    .Default(ipReduceFitEh);
PUBLISH_PROPERTY(ReadOnly, &TDBImageEh::ReadOnly, &TDBImageEh::SetReadOnly).Default(false);
PUBLISH_PROPERTY(SelectionDrawStyle, &TDBImageEh::SelectionDrawStyle, &TDBImageEh::SetSelectionDrawStyle)
    .Default(sdsDefaultEh);
PUBLISHED_END

namespace {
// The constant exists only to run the registration at program start, so that form loading can find
// the class by its name.
const bool DBCtrlsEhImageRegistered = [] {
  RegisterClasses({TDBImageEh::StaticClass()});
  return true;
}();
}  // namespace
