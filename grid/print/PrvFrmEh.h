// The preview window of the grid print services: a tool bar, the preview box PreviewEh1 and a status bar.
// One instance serves the whole program (SharedPrinterPreviewEh creates it, owned by the application); it
// shows itself modelessly when the recorder reports its first page. Its layout is the resource
// "TPreviewFormEh"; every text comes from the grid library's language constants.
#pragma once

#include "framework/controls/ComCtrls.h"
#include "framework/controls/ExtCtrls.h"
#include "framework/controls/Forms.h"
#include "framework/controls/Menus.h"
#include "framework/controls/Timers.h"
#include "framework/graphics/ImgList.h"
#include "grid/print/PrViewEh.h"

class TPreviewFormEh : public TForm {
  DECLARE_CLASS(TPreviewFormEh, TForm)
  PUBLISHED_ACCESS(TPreviewFormEh);

 public:
  explicit TPreviewFormEh(TComponent* AOwner) : TForm(AOwner) {}
  ~TPreviewFormEh() override;

  TToolBar* tbrMain = nullptr;
  TToolButton* tbtPrint = nullptr;
  TToolButton* tbtPrinterSetupDialog = nullptr;
  TToolButton* tbtScale = nullptr;
  TToolButton* tbtPrevPage = nullptr;
  TToolButton* tbtNextPage = nullptr;
  TToolButton* tbStop = nullptr;
  TToolButton* tbClose = nullptr;
  TSplitter* Splitter = nullptr;
  TPreviewBox* PreviewEh1 = nullptr;
  TStatusBar* stbMain = nullptr;
  TImageList* imlMain = nullptr;
  TPopupMenu* pmnScale = nullptr;
  TMenuItem *mni500 = nullptr, *mni200 = nullptr, *mni150 = nullptr, *mni100 = nullptr, *mni75 = nullptr,
            *mni50 = nullptr, *mni25 = nullptr, *mni10 = nullptr, *mniWidth = nullptr, *mniFull = nullptr;
  TTimer* Timer1 = nullptr;

  void FormCreate(TObject* Sender);
  void FormDestroy(TObject* Sender) { (void)Sender; }
  void FormClose(TObject* Sender, TCloseAction& Action);
  void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  void tbtPrintClick(TObject* Sender);
  void tbtPrintDialogClick(TObject* Sender);
  void tbtPrinterSetupDialogClick(TObject* Sender);
  void tbtScaleClick(TObject* Sender);
  void mniScaleClick(TObject* Sender);
  void tbtPrevPageClick(TObject* Sender);
  void tbtNextPageClick(TObject* Sender);
  void tbtPrevPageMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void tbtPrevPageMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void tbtNextPageMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void tbtNextPageMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void Timer1Timer(TObject* Sender);
  void tbStopClick(TObject* Sender);
  void tbCloseClick(TObject* Sender);
  void SplitterCanResize(TObject* Sender, Integer& NewSize, bool& Accept);
  void PreviewEh1PrinterPreviewChanged(TObject* Sender);
  void PreviewEh1OpenPreviewer(TObject* Sender);
  virtual void UpdateLocaleTexts();

  // Set while a close waits for the running job to end.
  bool NeedClose() const { return FNeedClose; }
  TToolButton* PressedButton() const { return FPressedButton; }

 protected:
  void WndProc(TMessage& Message) override;

 private:
  void PageButtonMouseDown(TToolButton* Button);
  void PageButtonMouseUp();
  void FillToolImages();
  bool FNeedClose = false;
  TToolButton* FPressedButton = nullptr;
};

// The one preview form (nullptr until the first preview).
extern TPreviewFormEh* PreviewFormEh;
