// The page-setup dialog of the grid print services: orientation, scaling, margins in the user's measurement
// unit, and the rich-text page header and footer with buttons that insert the page and date macros.
// ExecutePageSetupDialogEh fills a new dialog from a service, runs it and, on OK, writes the values back; the
// dialog checks every number before it writes any, so a refused OK leaves the service as it was.
#pragma once

#include "framework/controls/Buttons.h"
#include "framework/controls/ComCtrls.h"
#include "framework/controls/Dialogs.h"
#include "framework/controls/ExtCtrls.h"
#include "framework/controls/Forms.h"
#include "framework/controls/StdCtrls.h"
#include "grid/editors/DBCtrlsEhNumber.h"
#include "grid/editors/DBCtrlsEhRich.h"
#include "grid/print/PrintUtilsEh.h"

class TfSpreadGridsPrintPageSetupDialogEh : public TForm {
  DECLARE_CLASS(TfSpreadGridsPrintPageSetupDialogEh, TForm)
 public:
  explicit TfSpreadGridsPrintPageSetupDialogEh(TComponent* AOwner) : TForm(AOwner) {}

  TPageControl* pcPageSetup = nullptr;
  TTabSheet* tsPage = nullptr;
  TLabel* Label1 = nullptr;
  TBevel* Bevel1 = nullptr;
  TPanel* Panel1 = nullptr;
  TImage* Image1 = nullptr;
  TImage* Image2 = nullptr;
  TRadioButton* rbPortrait = nullptr;
  TRadioButton* rbLandscape = nullptr;
  TLabel* Label2 = nullptr;
  TBevel* Bevel2 = nullptr;
  TPanel* Panel2 = nullptr;
  TRadioButton* rdAdjust = nullptr;
  TDBNumberEditEh* neScale = nullptr;
  TLabel* lPerNormalSize = nullptr;
  TRadioButton* rbFit = nullptr;
  TDBNumberEditEh* neFitToWide = nullptr;
  TLabel* lPagesWideBy = nullptr;
  TDBNumberEditEh* neFitToTall = nullptr;
  TLabel* lTall = nullptr;
  TTabSheet* tsMargins = nullptr;
  TLabel *lLeftMargin = nullptr, *lRightMargin = nullptr, *lTopMargin = nullptr, *lBottomMargin = nullptr;
  TLabel *lHeaderMargin = nullptr, *lFooterMargin = nullptr;
  TDBNumberEditEh *neLeftMargin = nullptr, *neTopMargin = nullptr, *neBottomMargin = nullptr;
  TDBNumberEditEh *neRightMargin = nullptr, *neHeader = nullptr, *neFooter = nullptr;
  TTabSheet* tsHeaderFooter = nullptr;
  TSpeedButton *spFont = nullptr, *spInsertPageNo = nullptr, *spInsertPages = nullptr, *spInsertDate = nullptr;
  TSpeedButton *spInsertShortDate = nullptr, *spInsertLongDate = nullptr, *spInsertTime = nullptr;
  TLabel* Label6 = nullptr;
  TBevel* Bevel3 = nullptr;
  TLabel* Label7 = nullptr;
  TBevel* Bevel4 = nullptr;
  TLabel *lHeaderLeft = nullptr, *lHeaderCenter = nullptr, *lHeaderRight = nullptr;
  TLabel *lFooterLeft = nullptr, *lFooterCenter = nullptr, *lFooterRight = nullptr;
  TDBRichEditEh *reHeaderLeft = nullptr, *reHeaderCenter = nullptr, *reHeaderRight = nullptr;
  TDBRichEditEh *reFooterLeft = nullptr, *reFooterCenter = nullptr, *reFooterRight = nullptr;
  TButton* bOk = nullptr;
  TButton* bCancel = nullptr;
  TFontDialog* FontDialog1 = nullptr;

  // Width of each scaling radio button beyond its caption text.
  Integer rdAdjustCaptionDelta = 0;
  Integer rbFitCaptionDelta = 0;

  void FormCreate(TObject* Sender);
  void Image1Click(TObject* Sender);
  void Image2Click(TObject* Sender);
  void spFontClick(TObject* Sender);
  void spInsertPageNoClick(TObject* Sender);
  void spInsertPagesClick(TObject* Sender);
  void spInsertDateClick(TObject* Sender);
  void spInsertShortDateClick(TObject* Sender);
  void spInsertLongDateClick(TObject* Sender);
  void spInsertTimeClick(TObject* Sender);
  // All texts from the language constants, then the scaling row re-flowed for the new captions.
  virtual void UpdateLocaleTexts();

  // Fills the controls from the service, and writes them back (call CheckValues first).
  void LoadFrom(TBaseGridPrintServiceEh* Service);
  void SaveTo(TBaseGridPrintServiceEh* Service);
  // True when every number edit holds a number in its range; otherwise shows the message for the first one
  // that does not, shows its page and focuses it.
  bool CheckValues();

  // OK closes only with numbers that can be written.
  bool CloseQuery() override;

 protected:
  void WndProc(TMessage& Message) override;

 private:
  void InsertMacro(const String& Macro);
  TDBRichEditEh* ActiveRichEdit();
};

// True when the user confirmed and the settings were written back.
bool ExecutePageSetupDialogEh(TBaseGridPrintServiceEh* Service);
