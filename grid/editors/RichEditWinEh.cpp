// The rich-text editor form: formatting tools, ruler indents, files, printing and the parameter exchange.
#include "grid/editors/RichEditWinEh.h"

#include <cmath>

#include "framework/controls/Forms.h"
#include "framework/controls/PrintDialogs.h"
#include "framework/controls/ShellApi.h"
#include "framework/graphics/RichText.h"
#include "framework/rtl/ScopeGuard.h"

IMPLEMENT_CLASS(TRulerIndentMarkerEh, TGraphicControl)
IMPLEMENT_CLASS(TRichEditWinEh, TCustomDropDownFormEh)
PUBLISHED_BEGIN(TRichEditWinEh)
PUBLISH_COMPONENT(StandardToolBar);
PUBLISH_COMPONENT(OpenButton);
PUBLISH_COMPONENT(SaveButton);
PUBLISH_COMPONENT(PrintButton);
PUBLISH_COMPONENT(ToolButton5);
PUBLISH_COMPONENT(CutButton);
PUBLISH_COMPONENT(CopyButton);
PUBLISH_COMPONENT(PasteButton);
PUBLISH_COMPONENT(UndoButton);
PUBLISH_COMPONENT(ToolButton10);
PUBLISH_COMPONENT(FontName);
PUBLISH_COMPONENT(FontSize);
PUBLISH_COMPONENT(ToolButton11);
PUBLISH_COMPONENT(BoldButton);
PUBLISH_COMPONENT(ItalicButton);
PUBLISH_COMPONENT(UnderlineButton);
PUBLISH_COMPONENT(ToolButton16);
PUBLISH_COMPONENT(LeftAlign);
PUBLISH_COMPONENT(CenterAlign);
PUBLISH_COMPONENT(RightAlign);
PUBLISH_COMPONENT(ToolButton20);
PUBLISH_COMPONENT(BulletsButton);
PUBLISH_COMPONENT(ToolButton1);
PUBLISH_COMPONENT(tbSelectFont);
PUBLISH_COMPONENT(Ruler);
PUBLISH_COMPONENT(RulerLine);
PUBLISH_COMPONENT(Editor);
PUBLISH_COMPONENT(Panel1);
PUBLISH_COMPONENT(OKButton);
PUBLISH_COMPONENT(CancelButton);
PUBLISH_COMPONENT(StatusBar);
PUBLISH_COMPONENT(OpenDialog);
PUBLISH_COMPONENT(SaveDialog);
PUBLISH_COMPONENT(FontDialog1);
PUBLISH_COMPONENT(MainMenu);
PUBLISH_COMPONENT(FileMenu);
PUBLISH_COMPONENT(FileOpenItem);
PUBLISH_COMPONENT(FileSaveItem);
PUBLISH_COMPONENT(FileSaveAsItem);
PUBLISH_COMPONENT(N1);
PUBLISH_COMPONENT(FilePrintItem);
PUBLISH_COMPONENT(EditMenu);
PUBLISH_COMPONENT(EditUndoItem);
PUBLISH_COMPONENT(N2);
PUBLISH_COMPONENT(EditCutItem);
PUBLISH_COMPONENT(EditCopyItem);
PUBLISH_COMPONENT(EditPasteItem);
PUBLISH_METHOD(FileOpen);
PUBLISH_METHOD(FileSave);
PUBLISH_METHOD(FilePrint);
PUBLISH_METHOD(FileSaveAs);
PUBLISH_METHOD(EditCut);
PUBLISH_METHOD(EditCopy);
PUBLISH_METHOD(EditPaste);
PUBLISH_METHOD(EditUndo);
PUBLISH_METHOD(FontNameChange);
PUBLISH_METHOD(FontSizeChange);
PUBLISH_METHOD(BoldButtonClick);
PUBLISH_METHOD(ItalicButtonClick);
PUBLISH_METHOD(UnderlineButtonClick);
PUBLISH_METHOD(AlignButtonClick);
PUBLISH_METHOD(BulletsButtonClick);
PUBLISH_METHOD(SelectFont);
PUBLISH_METHOD(RulerResize);
PUBLISH_METHOD(RichEditChange);
PUBLISH_METHOD(SelectionChange);
PUBLISH_METHOD(OKButtonClick);
PUBLISH_METHOD(CancelButtonClick);
PUBLISHED_END

const char* const SRichEditLineColEh = "Line: %3d   Col: %3d";
const char* const SRichEditModifiedEh = "Modified";
const char* const SRichEditOverwriteEh = "OK to overwrite %s";

namespace {
// Pixels per point of the ruler.
constexpr long double RulerAdj = 4.0L / 3.0L;
// Inset of the text from the editor's left and right edges, applied in SetEditRect. The ruler
// arithmetic uses it too, so markers and text shift together.
constexpr Integer GutterWid = 6;
}  // namespace

// ---- ruler markers ------------------------------------------------------------------------------------------

TRulerIndentMarkerEh::TRulerIndentMarkerEh(TComponent* AOwner) : TGraphicControl(AOwner) { SetBounds(0, 0, 9, 8); }

void TRulerIndentMarkerEh::Paint() {
  TCanvas* C = Canvas();
  C->Brush()->SetColor(clBtnFace);
  C->Pen()->SetColor(clWindowText);
  // The last pixel inside the control is at size minus one. The default 9 x 8 marker gives W = 8
  // and H = 7, which puts the tip at x = 4, its exact middle.
  const Integer W = Width() - 1, H = Height() - 1;
  TPoint Pts[3];
  if (PointsDown) {
    Pts[0] = TPoint(0, 0);
    Pts[1] = TPoint(W, 0);
    Pts[2] = TPoint(W / 2, H);
  } else {
    Pts[0] = TPoint(0, H);
    Pts[1] = TPoint(W, H);
    Pts[2] = TPoint(W / 2, 0);
  }
  C->Polygon(Pts, 3);
}

// ---- the form -------------------------------------------------------------------------------------------------

TRichEditWinEh::TRichEditWinEh(TComponent* AOwner) : TCustomDropDownFormEh(AOwner) {}

void TRichEditWinEh::AfterConstruction() {
  TCustomDropDownFormEh::AfterConstruction();
  SetCaption(QStringLiteral("Rich Editor"));
  SetFormElements(TDropDownFormElementsEh{ddfeLeftGripEh, ddfeRightGripEh});
  // Builds the parts the three markers share. Mouse-up is attached separately below because each
  // marker writes a different paragraph attribute.
  auto Marker = [this](const char* Name, bool Down) {
    auto* M = new TRulerIndentMarkerEh(this);
    M->SetName(QString::fromLatin1(Name));
    M->PointsDown = Down;
    M->SetParent(Ruler);
    M->OnMouseDown = [this](TObject* S, TMouseButton B, TShiftState Sh, Integer X, Integer Y) {
      RulerItemMouseDown(S, B, Sh, X, Y);
    };
    M->OnMouseMove = [this](TObject* S, TShiftState Sh, Integer X, Integer Y) { RulerItemMouseMove(S, Sh, X, Y); };
    return M;
  };
  FirstInd = Marker("FirstInd", true);
  // The first-line marker has a row of its own: at 8 pixels high it covers 2 to 9, clear of the
  // other two, which start at 14.
  FirstInd->SetTop(2);
  LeftInd = Marker("LeftInd", false);
  LeftInd->SetTop(14);
  RightInd = Marker("RightInd", false);
  RightInd->SetTop(14);
  FirstInd->OnMouseUp = [this](TObject* S, TMouseButton B, TShiftState Sh, Integer X, Integer Y) {
    FirstIndMouseUp(S, B, Sh, X, Y);
  };
  LeftInd->OnMouseUp = [this](TObject* S, TMouseButton B, TShiftState Sh, Integer X, Integer Y) {
    LeftIndMouseUp(S, B, Sh, X, Y);
  };
  RightInd->OnMouseUp = [this](TObject* S, TMouseButton B, TShiftState Sh, Integer X, Integer Y) {
    RightIndMouseUp(S, B, Sh, X, Y);
  };
  // The font boxes stand in the gap a wide separator keeps for them in the tool bar.
  ToolButton10->SetWidth(FontName->Width() + FontSize->Width() + 16);
  PlaceFontCombos();
  FontName->Items()->Assign(Screen->Fonts());
  if (auto* L = dynamic_cast<TStringList*>(FontName->Items())) L->Sort();
  String Ticks;
  // The ruler's scale is plain caption text: one hundred tab-and-bar pairs, each bar drawn at a
  // tab stop.
  for (Integer I = 0; I < 100; ++I) Ticks += QStringLiteral("\t|");
  Ruler->SetCaption(Ticks);
  SetActiveControl(Editor);
  // Needs all three markers, so it comes after their creation; RulerResize skips its own call
  // while FirstInd is still null.
  UpdateControls();
  // The selection starts in the system default font.
  TFont Default;
  Editor->SelAttributes()->SetName(Default.Name());
  Editor->SelAttributes()->SetSize(Default.Size());
  SetDropDownMode(true);
}

TRichEditWinEh::~TRichEditWinEh() {
  // Other instances may exist beside the shared one, so the global reference is cleared only when
  // it points to this form. GetGlobalRefEh then creates a new form instead of returning a dangling
  // pointer.
  if (GlobalRefOfClass(StaticClass()) == this) SetGlobalRefOfClass(StaticClass(), nullptr);
}

TRichEditWinEh* TRichEditWinEh::GetGlobalRefEh() {
  auto* F = static_cast<TRichEditWinEh*>(GlobalRefOfClass(StaticClass()));
  if (!F) {
    // Application is the owner, so callers must not treat the returned form as theirs to free.
    F = NewObject<TRichEditWinEh>(Application);
    SetGlobalRefOfClass(StaticClass(), F);
  }
  return F;
}

void TRichEditWinEh::LoadEditorText(const String& Text) {
  if (IsRtfText(Text))
    Editor->SetRtfText(Text);
  else
    Editor->RichDocument()->SetPlainText(Text);
  // Loading is not a user edit, so the flag is cleared after the text is in place and the status
  // panel is then refreshed from it.
  Editor->SetModified(false);
  UpdateModifiedPanel();
}

// Returns RTF even when LoadEditorText was given plain text, so a round trip through the form
// changes the format of a plain value.
String TRichEditWinEh::EditorRtf() const { return Editor->RtfText(); }

void TRichEditWinEh::InitForm(TComponent* Host, TDynVarsEh* DynParams) {
  TCustomDropDownFormEh::InitForm(Host, DynParams);
  // A null bag counts as empty. No items selects passing by field names and leaves the editor's
  // text as it is; one item is a field value; two or more are record values. Only item 0 is loaded
  // in the last two cases.
  const Integer N = DynParams ? DynParams->Count() : 0;
  if (N == 0) {
    FPassParams = pspByFieldNamesEh;
  } else {
    FPassParams = N == 1 ? pspFieldValueEh : pspRecordValuesEh;
    LoadEditorText(DynParams->Items(0)->AsString());
  }
  OKButton->SetEnabled(!ReadOnly());
  Editor->SetReadOnly(ReadOnly());
}

void TRichEditWinEh::ReturnParams(TComponent* Host, TDynVarsEh* DynParams) {
  TCustomDropDownFormEh::ReturnParams(Host, DynParams);
  // Counterpart of InitForm: the text goes back into item 0, the one it was loaded from. A null or
  // empty bag receives nothing.
  if (DynParams && DynParams->Count() > 0) DynParams->Items(0)->SetAsString(EditorRtf());
}

void TRichEditWinEh::DoShow() {
  TCustomDropDownFormEh::DoShow();
  // With text present, the defaults follow the font at the selection; an empty editor starts from
  // the system default font instead.
  if (Editor->GetTextLen() > 0) {
    Editor->DefAttributes()->SetName(Editor->SelAttributes()->Name());
    Editor->DefAttributes()->SetSize(Editor->SelAttributes()->Size());
  } else {
    TFont Default;
    Editor->DefAttributes()->SetName(Default.Name());
    Editor->DefAttributes()->SetSize(Default.Size());
  }
  PlaceFontCombos();
  UpdateCursorPos();
  UpdateModifiedPanel();
  SetEditRect();
  // Asks Windows to send WM_DROPFILES to this window, which WndProc handles. It needs the window
  // handle, so it is done on showing rather than during construction.
  DragAcceptFiles(Handle(), 1);
  if (Editor->CanFocus()) Editor->SetFocus();
}

void TRichEditWinEh::WndProc(TMessage& Message) {
  if (Message.Msg == WM_DROPFILES) {
    const HDROP Drop = HDROP(Message.WParam);
    // The drop handle must be released by the receiver. The guard does so even when loading the
    // file raises an exception.
    auto Finish = ScopeGuard([&] { DragFinish(Drop); });
    String Name;
    if (DragQueryFile(Drop, 0, &Name) > 0) LoadFromFile(Name, false);
    Message.Result = 0;
    return;
  }
  TCustomDropDownFormEh::WndProc(Message);
}

void TRichEditWinEh::PlaceFontCombos() {
  // Centres the boxes vertically: a bar 30 high and a box 21 high give (30 - 21) / 2 = 4. A box
  // taller than the bar is held at 0 rather than moved above it.
  const Integer Top = std::max((StandardToolBar->ClientHeight() - FontName->Height()) / 2, 0);
  // Of the 16 spare pixels added to the separator's width, 6 go before the name box and 4 between
  // the boxes, leaving 6 after the size box.
  FontName->SetBounds(ToolButton10->Left() + 6, Top, FontName->Width(), FontName->Height());
  FontSize->SetBounds(FontName->Left() + FontName->Width() + 4, Top, FontSize->Width(), FontSize->Height());
}

void TRichEditWinEh::SetEditRect() {
  // EM_SETRECT goes to the native window, so there is nothing to set before the handle exists.
  if (!Editor->HandleAllocated()) return;
  TRect R = Editor->ClientRect();
  R.Left += GutterWid;
  R.Right -= GutterWid;
  // The rectangle is the client area less the gutters: a client width of 400 leaves text from 6 to
  // 394.
  Editor->Perform(EM_SETRECT, 0, LPARAM(&R));
}

void TRichEditWinEh::KeyDown(Word& Key, TShiftState Shift) {
  if (Key == VK_ESCAPE) {
    CancelButtonClick(this);
    // Zero marks the key as handled; the inherited handler is skipped as well.
    Key = 0;
    return;
  }
  TCustomDropDownFormEh::KeyDown(Key, Shift);
}

// ---- synchronising --------------------------------------------------------------------------------------------

void TRichEditWinEh::UpdateControls() {
  {
    // The formatting handlers return at once while this is set. Without it, setting the buttons
    // and boxes below could write the displayed values back to the selection as if the user had
    // chosen them.
    FUpdating = true;
    auto Done = ScopeGuard([&] { FUpdating = false; });
    TParaAttributes* P = Editor->Paragraph();
    // Converts points to pixels and centres the marker on the result. An indent of 36 gives
    // trunc(48) + 2 - 4 + 4 = 50, so the middle of the 9-pixel marker stands at 54, which is 48
    // plus the gutter of 6.
    FirstInd->SetLeft(Integer(std::trunc(P->FirstIndent() * RulerAdj)) + 2 - FirstInd->Width() / 2 + 4);
    // LeftIndent is relative to FirstIndent, so the two are added to get a ruler position: 18 + 18
    // = 36 points puts the marker at 50.
    LeftInd->SetLeft(Integer(std::trunc((P->LeftIndent() + P->FirstIndent()) * RulerAdj)) + 2 - LeftInd->Width() / 2 +
                     4);
    // Measured from the ruler's right edge, so it moves whenever the ruler is resized. With a
    // client width of 600 and no right indent, Left is 600 - 8 - 6 - 4 = 582.
    RightInd->SetLeft(Ruler->ClientWidth() - Integer(std::trunc((P->RightIndent() + GutterWid) * RulerAdj)) - 6 -
                      RightInd->Width() / 2);
    const TFontStyles S = Editor->SelAttributes()->Style();
    BoldButton->SetDown(S.Contains(fsBold));
    ItalicButton->SetDown(S.Contains(fsItalic));
    UnderlineButton->SetDown(S.Contains(fsUnderline));
    BulletsButton->SetDown(P->Numbering() == nsBullet);
    FontSize->SetText(QString::number(Editor->SelAttributes()->Size()));
    FontName->SetText(Editor->SelAttributes()->Name());
    switch (P->Alignment()) {
      case taLeftJustify: LeftAlign->SetDown(true); break;
      case taRightJustify: RightAlign->SetDown(true); break;
      case taCenter: CenterAlign->SetDown(true); break;
    }
  }
  UpdateCursorPos();
}

void TRichEditWinEh::UpdateCursorPos() {
  const TPoint P = Editor->CaretPos();
  StatusBar->Panels()->Items(1)->SetText(Format(QString::fromLatin1(SRichEditLineColEh), {P.Y + 1, P.X + 1}));
  // Cut and copy need a selection; the tool buttons and the menu items are switched together so
  // that they agree.
  const bool Sel = Editor->SelLength() > 0;
  CutButton->SetEnabled(Sel);
  CopyButton->SetEnabled(Sel);
  EditCutItem->SetEnabled(Sel);
  EditCopyItem->SetEnabled(Sel);
}

void TRichEditWinEh::UpdateModifiedPanel() {
  StatusBar->Panels()->Items(2)->SetText(Editor->Modified() ? QString::fromLatin1(SRichEditModifiedEh) : String());
}

void TRichEditWinEh::RichEditChange(TObject*) { UpdateModifiedPanel(); }
void TRichEditWinEh::SelectionChange(TObject*) { UpdateControls(); }

// ---- formatting ------------------------------------------------------------------------------------------------

namespace {
void ToggleStyle(TRichEdit* E, TFontStyle Style, bool On) {
  // Starts from the current set and changes one member, so the other styles survive: turning bold
  // off in bold italic leaves italic.
  TFontStyles S = E->SelAttributes()->Style();
  if (On)
    S << Style;
  else
    S >> Style;
  E->SelAttributes()->SetStyle(S);
}
}  // namespace

void TRichEditWinEh::BoldButtonClick(TObject*) {
  if (!FUpdating) ToggleStyle(Editor, fsBold, BoldButton->Down());
}
void TRichEditWinEh::ItalicButtonClick(TObject*) {
  if (!FUpdating) ToggleStyle(Editor, fsItalic, ItalicButton->Down());
}
void TRichEditWinEh::UnderlineButtonClick(TObject*) {
  if (!FUpdating) ToggleStyle(Editor, fsUnderline, UnderlineButton->Down());
}

void TRichEditWinEh::AlignButtonClick(TObject* Sender) {
  if (FUpdating) return;
  auto* B = dynamic_cast<TComponent*>(Sender);
  if (!B) return;
  // Indexed by the button's Tag, which the form layout must keep in step: 0 left, 1 right, 2
  // centre. Other tags are ignored.
  static const TAlignment ByTag[3] = {taLeftJustify, taRightJustify, taCenter};
  const NativeInt Tag = B->Tag();
  if (Tag >= 0 && Tag <= 2) Editor->Paragraph()->SetAlignment(ByTag[Tag]);
}

void TRichEditWinEh::BulletsButtonClick(TObject*) {
  if (!FUpdating) Editor->Paragraph()->SetNumbering(BulletsButton->Down() ? nsBullet : nsNone);
}

void TRichEditWinEh::FontNameChange(TObject*) {
  // An index below zero means that no list entry is selected, so there is no name to apply.
  if (FUpdating || FontName->ItemIndex() < 0) return;
  Editor->SelAttributes()->SetName(FontName->Items()->Strings(FontName->ItemIndex()));
}

void TRichEditWinEh::FontSizeChange(TObject*) {
  if (FUpdating) return;
  // A size that is no number raises the conversion error.
  Editor->SelAttributes()->SetSize(StrToInt(FontSize->Text()));
}

void TRichEditWinEh::SelectFont(TObject*) {
  SetKeepFormVisible(true);
  // The guard clears the keep-visible state on every way out, including an exception from the
  // dialog. The file and print commands use the same pairing.
  auto Done = ScopeGuard([&] { SetKeepFormVisible(false); });
  FontDialog1->Font()->Assign(Editor->SelAttributes());
  if (FontDialog1->Execute()) Editor->SelAttributes()->Assign(FontDialog1->Font());
  // A font change need not move the selection, so the tool bar is refreshed here explicitly.
  UpdateControls();
  if (Editor->CanFocus()) Editor->SetFocus();
}

// ---- ruler ------------------------------------------------------------------------------------------------------

void TRichEditWinEh::RulerResize(TObject*) {
  // Keeps the line's right margin equal to its left: a client width of 600 with Left 4 gives 592.
  // A ruler narrower than both margins gives 0, not a negative width.
  if (RulerLine) RulerLine->SetWidth(std::max(Ruler->ClientWidth() - 2 * RulerLine->Left(), 0));
  // The ruler can be resized before AfterConstruction has made the markers, and UpdateControls
  // would then use null pointers.
  if (FirstInd) UpdateControls();
}

void TRichEditWinEh::RulerItemMouseDown(TObject* Sender, TMouseButton, TShiftState, Integer X, Integer) {
  auto* C = dynamic_cast<TControl*>(Sender);
  if (!C) return;
  FDragOfs = C->Width() / 2;
  // X is relative to the marker, so Left + X is the pointer's place on the ruler. The marker is
  // centred there: Left 50, X 7 and an offset of 4 give 53, with the middle at 57.
  C->SetLeft(C->Left() + X - FDragOfs);
  FDragging = true;
}

void TRichEditWinEh::RulerItemMouseMove(TObject* Sender, TShiftState, Integer X, Integer) {
  // Movement without a pressed button also arrives here and must not shift the marker.
  if (!FDragging) return;
  if (auto* C = dynamic_cast<TControl*>(Sender)) C->SetLeft(C->Left() + X - FDragOfs);
}

void TRichEditWinEh::FirstIndMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  FDragging = false;
  // Reverses the placement in UpdateControls: Left 50 gives 50 + 4 - 6 = 48 pixels, and 48 / (4/3)
  // = 36 points. FDragOfs, set on mouse-down, turns the left edge into the marker's middle.
  Editor->Paragraph()->SetFirstIndent(
      Integer(std::trunc((FirstInd->Left() + FDragOfs - GutterWid) / RulerAdj)));
  // The left indent is stored relative to the first one, so it is worked out again from the
  // position of LeftInd. If that marker stands at 36 points and the first indent goes from 18 to
  // 36, the relative value goes from 18 to 0.
  LeftIndMouseUp(Sender, Button, Shift, X, Y);
}

void TRichEditWinEh::LeftIndMouseUp(TObject*, TMouseButton, TShiftState, Integer, Integer) {
  FDragging = false;
  // The marker gives a distance from the text edge; subtracting the first indent yields the
  // relative value the paragraph stores. The result is negative when the marker stands left of the
  // first-line one.
  Editor->Paragraph()->SetLeftIndent(Integer(std::trunc((LeftInd->Left() + FDragOfs - GutterWid) / RulerAdj)) -
                                     Editor->Paragraph()->FirstIndent());
  // Indents are whole points, so the markers are placed again from the stored values instead of
  // staying at the exact pixel of release.
  UpdateControls();
}

void TRichEditWinEh::RightIndMouseUp(TObject*, TMouseButton, TShiftState, Integer, Integer) {
  FDragging = false;
  Editor->Paragraph()->SetRightIndent(
      Integer(std::trunc((Ruler->ClientWidth() - RightInd->Left() + FDragOfs - 2) / RulerAdj)) - 2 * GutterWid);
  UpdateControls();
}

// ---- files and edit commands ----------------------------------------------------------------------------------------

String TRichEditWinEh::RtfFileName(const String& FileName) {
  // "notes" becomes "notes.rtf" and "notes.txt" becomes "notes.txt.rtf", while "notes.RTF" is kept
  // as it is.
  return FileName.right(4).compare(QStringLiteral(".RTF"), Qt::CaseInsensitive) == 0 ? FileName
                                                                                     : FileName + QStringLiteral(".rtf");
}

bool TRichEditWinEh::SaveToFile(const String& FileName) {
  // The extension is settled first, so the overwrite question concerns the file that is really
  // written. Any answer but Yes returns false with the file and the modified flag untouched.
  const String Name = RtfFileName(FileName);
  if (FileExists(Name) &&
      MessageDlg(Format(QString::fromLatin1(SRichEditOverwriteEh), {Name}), mtConfirmation, mbYesNoCancel, 0) != mrYes)
    return false;
  // The RTF is built before fmCreate empties the file, so a failure while producing it leaves an
  // existing file intact.
  const QByteArray Data = Editor->RichDocument()->SaveRtf();
  {
    // The inner block closes the file before the text is marked as saved; an exception while
    // writing skips that step and leaves the modified flag set.
    TFileStream F(Name, fmCreate);
    F.WriteBuffer(Data.constData(), Integer(Data.size()));
  }
  Editor->SetModified(false);
  UpdateModifiedPanel();
  return true;
}

void TRichEditWinEh::LoadFromFile(const String& FileName, bool ReadOnly) {
  Editor->Lines()->LoadFromFile(FileName);
  if (Editor->CanFocus()) Editor->SetFocus();
  // Cleared after loading, since filling the editor may itself mark it as modified.
  Editor->SetModified(false);
  Editor->SetReadOnly(ReadOnly);
  UpdateModifiedPanel();
}

void TRichEditWinEh::FileOpen(TObject*) {
  SetKeepFormVisible(true);
  auto Done = ScopeGuard([&] { SetKeepFormVisible(false); });
  if (OpenDialog->Execute()) LoadFromFile(OpenDialog->FileName(), OpenDialog->Options().Contains(ofReadOnly));
}

void TRichEditWinEh::FileSave(TObject*) {
  SetKeepFormVisible(true);
  auto Done = ScopeGuard([&] { SetKeepFormVisible(false); });
  // A declined overwrite ends the command with the text still marked as modified; the dialog is
  // not opened again.
  if (SaveDialog->Execute()) SaveToFile(SaveDialog->FileName());
}

void TRichEditWinEh::FileSaveAs(TObject* Sender) { FileSave(Sender); }

void TRichEditWinEh::FilePrint(TObject*) {
  SetKeepFormVisible(true);
  auto Done = ScopeGuard([&] { SetKeepFormVisible(false); });
  TPrintDialog D(nullptr);
  if (D.Execute()) Editor->Print(FFileName);
}

void TRichEditWinEh::EditCut(TObject*) { Editor->CutToClipboard(); }
void TRichEditWinEh::EditCopy(TObject*) { Editor->CopyToClipboard(); }
void TRichEditWinEh::EditPaste(TObject*) { Editor->PasteFromClipboard(); }
void TRichEditWinEh::EditUndo(TObject*) { Editor->Undo(); }

void TRichEditWinEh::OKButtonClick(TObject*) {
  // A read-only form has OK disabled by InitForm; the test also covers calls that do not come from
  // a click on the button.
  if (!OKButton->Enabled()) return;
  SetModalResult(mrOk);
  // A modal result ends a modal loop only. A dropped-down form runs none, so it must be closed
  // explicitly; Cancel does the same.
  if (DropDownMode()) Close();
}

void TRichEditWinEh::CancelButtonClick(TObject*) {
  SetModalResult(mrCancel);
  if (DropDownMode()) Close();
}

void RichEditWinEhInitialization() {
  // The lookup makes repeated calls harmless: the class is registered once even if this runs both
  // at start-up and from a caller.
  if (!GetClass(QStringLiteral("TRichEditWinEh"))) RegisterClass(TRichEditWinEh::StaticClass());
}

namespace {
// Its initialiser runs during static initialisation, so linking this unit in is enough to register
// the form class.
const bool RichEditWinEhInitialized = [] {
  RichEditWinEhInitialization();
  return true;
}();
}  // namespace
