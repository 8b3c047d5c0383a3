/*
 * Lets the user edit a picture in a modal dialog and changes the caller's picture only when the
 * dialog is confirmed. EditPictureEh creates one dialog on first use, from the class in
 * PictureEditorDialogClassEh, and reuses it for later calls. FormCreate must have built Image
 * before Edit runs, because Edit copies the caller's picture into it and the button handlers work
 * on that copy. After mrOk the copy is assigned back to the caller's picture.
 */
#include "grid/editors/PictureEditorEh.h"

#include "framework/controls/Messages.h"
#include "grid/base/GridLibLangConsts.h"

IMPLEMENT_CLASS(TCustomPictureEditorDialog, TForm)
IMPLEMENT_CLASS(TPictureEditorDialog, TCustomPictureEditorDialog)

PUBLISHED_BEGIN(TPictureEditorDialog)
PUBLISH_COMPONENT(OKButton);
PUBLISH_COMPONENT(CancelButton);
PUBLISH_COMPONENT(GroupBox1);
PUBLISH_COMPONENT(ImageShape);
PUBLISH_COMPONENT(Load);
PUBLISH_COMPONENT(Save);
PUBLISH_COMPONENT(Clear);
PUBLISH_COMPONENT(bCut);
PUBLISH_COMPONENT(bCopy);
PUBLISH_COMPONENT(bPaste);
PUBLISH_COMPONENT(bZoomIn);
PUBLISH_COMPONENT(bZoomOut);
PUBLISH_COMPONENT(bReset);
PUBLISH_COMPONENT(OpenDialog);
PUBLISH_COMPONENT(SaveDialog);
PUBLISH_METHOD(FormCreate);
PUBLISH_METHOD(LoadClick);
PUBLISH_METHOD(SaveClick);
PUBLISH_METHOD(ClearClick);
PUBLISH_METHOD(bCutClick);
PUBLISH_METHOD(bCopyClick);
PUBLISH_METHOD(bPasteClick);
PUBLISH_METHOD(bZoomInClick);
PUBLISH_METHOD(bZoomOutClick);
PUBLISH_METHOD(bResetClick);
PUBLISHED_END

TClass PictureEditorDialogClassEh = TPictureEditorDialog::StaticClass();

namespace {
TCustomPictureEditorDialog* SharedDialog = nullptr;
}  // namespace

bool EditPictureEh(TPicture* Picture) {
  if (!SharedDialog) {
    // A null PictureEditorDialogClassEh falls back to the standard dialog. The class is read only
    // while no dialog exists, so changing the variable after the first successful call has no
    // effect.
    TClass Cls = PictureEditorDialogClassEh ? PictureEditorDialogClassEh : TPictureEditorDialog::StaticClass();
    SharedDialog = dynamic_cast<TCustomPictureEditorDialog*>(Cls->CreateInstance(Application));
    if (!SharedDialog) return false;
  }
  // 0xFF sets all eight peo bits (1 + 2 + 4 + ... + 128 = 255), so every operation is allowed.
  return SharedDialog->Edit(Picture, 0xFF);
}

bool TCustomPictureEditorDialog::Edit(TPicture*, Integer) { return false; }

void TPictureEditorDialog::FormCreate(TObject*) {
  // The image edit takes the place the layout keeps for it.
  Image = new TDBImageEh(this);
  Image->SetParent(ImageShape->Parent());
  Image->SetBounds(ImageShape->Left(), ImageShape->Top(), ImageShape->Width(), ImageShape->Height());
  Image->SetAnchors(ImageShape->Anchors());
  Image->SetColor(TColor(0xC0DCC0));
  // The shape only supplies parent, bounds and anchors; left visible, it would occupy the same
  // rectangle as Image.
  ImageShape->SetVisible(false);
  Save->SetEnabled(false);
  UpdateLocaleTexts();
}

void TPictureEditorDialog::UpdateLocaleTexts() {
  TGridLibLanguageConsts* L = GridLibLanguageConsts();
  SetCaption(L->PictureEditorDialog_Caption());
  Load->SetCaption(L->PictureEditorDialog_Load());
  Save->SetCaption(L->PictureEditorDialog_Save());
  Clear->SetCaption(L->PictureEditorDialog_Clear());
  bCut->SetCaption(L->PictureEditorDialog_Cut());
  bCopy->SetCaption(L->PictureEditorDialog_Copy());
  bPaste->SetCaption(L->PictureEditorDialog_Paste());
  bZoomIn->SetCaption(L->PictureEditorDialog_ZoomIn());
  bZoomOut->SetCaption(L->PictureEditorDialog_ZoomOut());
  bReset->SetCaption(L->PictureEditorDialog_Reset());
}

void TPictureEditorDialog::WndProc(TMessage& Message) {
  TCustomPictureEditorDialog::WndProc(Message);
  // Captions are read again after a settings change, so the shared dialog picks up new texts
  // without being recreated.
  if (Message.Msg == WM_SETTINGCHANGE) UpdateLocaleTexts();
}

bool TPictureEditorDialog::Edit(TPicture* Picture, Integer AllowsOperations) {
  Image->Picture()->Assign(Picture);
  // The dialog is reused, so the zoom and position left from the previous picture must be dropped.
  Image->ResetZoom();
  Image->ResetPos();
  bCut->SetEnabled(AllowsOperations & peoCutEh);
  bCopy->SetEnabled(AllowsOperations & peoCopyEh);
  bPaste->SetEnabled(AllowsOperations & peoPasteEh);
  Load->SetEnabled(AllowsOperations & peoLoadEh);
  Save->SetEnabled(AllowsOperations & peoSaveEh);
  Clear->SetEnabled(AllowsOperations & peoClearEh);
  bZoomIn->SetEnabled(AllowsOperations & peoZoomEh);
  bZoomOut->SetEnabled(AllowsOperations & peoZoomEh);
  // Either bit is enough for Reset: a mask of 64 enables all three zoom buttons, 128 enables Reset
  // alone.
  bReset->SetEnabled(AllowsOperations & (peoZoomEh | peoResetEh));
  if (ShowModal() != mrOk) return false;
  Picture->Assign(Image->Picture());
  return true;
}

void TPictureEditorDialog::UpdateSaveClear() {
  // A graphic object may exist yet hold no image, so both null and Empty() count as nothing to
  // save or clear.
  const bool Has = Image->Picture()->Graphic() && !Image->Picture()->Graphic()->Empty();
  Save->SetEnabled(Has);
  Clear->SetEnabled(Has);
}

void TPictureEditorDialog::LoadClick(TObject*) {
  OpenDialog->SetFilter(TPicture::GraphicFilter());
  if (!OpenDialog->Execute()) return;
  Image->Picture()->LoadFromFile(OpenDialog->FileName());
  UpdateSaveClear();
}

void TPictureEditorDialog::SaveClick(TObject*) {
  TGraphic* G = Image->Picture()->Graphic();
  if (!G) return;
  SaveDialog->SetFilter(TPicture::GraphicFilter(G->ClassType()));
  // The filter has the form description|masks. For "Bitmaps (*.bmp)|*.bmp;*.dib" field 1 is
  // "*.bmp;*.dib", its first mask is "*.bmp", and the part after the last dot, "bmp", becomes the
  // default extension.
  const String Masks = SaveDialog->Filter().section(u'|', 1, 1);
  SaveDialog->SetDefaultExt(Masks.section(u';', 0, 0).section(u'.', -1));
  if (SaveDialog->Execute()) Image->Picture()->SaveToFile(SaveDialog->FileName());
}

void TPictureEditorDialog::ClearClick(TObject*) {
  Image->Picture()->SetGraphic(nullptr);
  Save->SetEnabled(false);
  Clear->SetEnabled(false);
}

void TPictureEditorDialog::bCutClick(TObject*) { Image->CutToClipboard(); }
void TPictureEditorDialog::bCopyClick(TObject*) { Image->CopyToClipboard(); }
void TPictureEditorDialog::bPasteClick(TObject*) { Image->PasteFromClipboard(); }
void TPictureEditorDialog::bZoomInClick(TObject*) { Image->TemporaryZoomTo(Image->Zoom() + 10); }
void TPictureEditorDialog::bZoomOutClick(TObject*) { Image->TemporaryZoomTo(Image->Zoom() - 10); }

void TPictureEditorDialog::bResetClick(TObject*) {
  Image->ResetZoom();
  Image->ResetPos();
}

namespace {
const bool PictureEditorEhRegistered = [] {
  RegisterClasses({TPictureEditorDialog::StaticClass()});
  return true;
}();
}  // namespace
