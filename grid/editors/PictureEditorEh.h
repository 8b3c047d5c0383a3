// The picture editor: TCustomPictureEditorDialog (answers False) and TPictureEditorDialog, the modal dialog
// the image edit's ellipsis button opens, hosting an image edit of its own with load, save, clear,
// clipboard and zoom buttons.
#pragma once

#include "framework/controls/Dialogs.h"
#include "framework/controls/ExtCtrls.h"
#include "framework/controls/Forms.h"
#include "framework/controls/StdCtrls.h"
#include "grid/editors/DBCtrlsEhImage.h"

// Bits of AllowsOperations.
enum : Integer {
  // Each value is a separate bit, so masks combine with OR: 1 | 2 | 4 = 7 allows just the three
  // clipboard buttons.
  peoCutEh = 1,
  peoCopyEh = 2,
  peoPasteEh = 4,
  peoLoadEh = 8,
  peoSaveEh = 16,
  peoClearEh = 32,
  // Covers both zoom buttons and also enables Reset, whether or not peoResetEh is set.
  peoZoomEh = 64,
  peoResetEh = 128
};

class TCustomPictureEditorDialog : public TForm {
  DECLARE_CLASS(TCustomPictureEditorDialog, TForm)
 public:
  explicit TCustomPictureEditorDialog(TComponent* AOwner) : TForm(AOwner) {}
  // The base version answers false and leaves Picture alone; the override answers true once it has
  // assigned the result to it.
  virtual bool Edit(TPicture* Picture, Integer AllowsOperations);
};

class TPictureEditorDialog : public TCustomPictureEditorDialog {
  DECLARE_CLASS(TPictureEditorDialog, TCustomPictureEditorDialog)
 public:
  explicit TPictureEditorDialog(TComponent* AOwner) : TCustomPictureEditorDialog(AOwner) {}
  bool Edit(TPicture* Picture, Integer AllowsOperations) override;
  void UpdateLocaleTexts();

  TButton* OKButton = nullptr;
  TButton* CancelButton = nullptr;
  TGroupBox* GroupBox1 = nullptr;
  // Placeholder from the form layout; FormCreate copies its geometry to Image and then hides it.
  TShape* ImageShape = nullptr;
  TButton* Load = nullptr;
  TButton* Save = nullptr;
  TButton* Clear = nullptr;
  TButton* bCut = nullptr;
  TButton* bCopy = nullptr;
  TButton* bPaste = nullptr;
  TButton* bZoomIn = nullptr;
  TButton* bZoomOut = nullptr;
  TButton* bReset = nullptr;
  TOpenDialog* OpenDialog = nullptr;
  TSaveDialog* SaveDialog = nullptr;
  // Built in FormCreate rather than published, with the dialog as its owner. It is null until
  // then, so Edit and the click handlers depend on FormCreate having run.
  TDBImageEh* Image = nullptr;

  void FormCreate(TObject* Sender);
  void LoadClick(TObject* Sender);
  void SaveClick(TObject* Sender);
  void ClearClick(TObject* Sender);
  void bCutClick(TObject* Sender);
  void bCopyClick(TObject* Sender);
  void bPasteClick(TObject* Sender);
  void bZoomInClick(TObject* Sender);
  void bZoomOutClick(TObject* Sender);
  void bResetClick(TObject* Sender);

 protected:
  void WndProc(TMessage& Message) override;

 private:
  void UpdateSaveClear();
};
