// Message boxes and the common dialogs (open, save, font, colour, input).
//
// Every box and dialog runs its own modal loop: a timer keeps firing while it is open and
// Application->Terminate closes it (the call returns IDCANCEL / false). The buttons speak Russian through
// Qt's translations, which Application->Initialize loads. The GUI test driver (tests/support/TestDriver.h) finds the
// open box by its text and caption and answers it.
#pragma once

#include <functional>
#include <memory>

#include "framework/controls/Controls.h"

class QWidget;
class QDialog;

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn {
  mbYes,
  mbNo,
  mbOK,
  mbCancel,
  mbAbort,
  mbRetry,
  mbIgnore,
  mbAll,
  mbNoToAll,
  mbYesToAll,
  mbHelp,
  mbClose
};
using TMsgDlgButtons = TSet<TMsgDlgBtn, 16>;
inline const TMsgDlgButtons mbYesNo{mbYes, mbNo};
inline const TMsgDlgButtons mbYesNoCancel{mbYes, mbNo, mbCancel};
inline const TMsgDlgButtons mbYesAllNoAllCancel{mbYes, mbYesToAll, mbNo, mbNoToAll, mbCancel};
inline const TMsgDlgButtons mbOKCancel{mbOK, mbCancel};
inline const TMsgDlgButtons mbAbortRetryIgnore{mbAbort, mbRetry, mbIgnore};
inline const TMsgDlgButtons mbAbortIgnore{mbAbort, mbIgnore};

// The box: Msg with the type's icon and caption ("Warning", "Error", "Information", "Confirm", or the
// application's title for mtCustom); returns the modal result of the button (mrYes ...), mrCancel when it
// was closed otherwise.
Integer MessageDlg(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, Integer HelpCtx);
Integer MessageDlg(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, Integer HelpCtx,
                   TMsgDlgBtn DefaultButton);
Integer MessageDlgPos(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, Integer HelpCtx, Integer X,
                      Integer Y);
void ShowMessage(const String& Msg);
void ShowMessageFmt(const String& Msg, std::initializer_list<TVarRec> Params);
void ShowMessagePos(const String& Msg, Integer X, Integer Y);
// A one-line text entry; false when cancelled (Value unchanged).
bool InputQuery(const String& ACaption, const String& APrompt, String& Value);
String InputBox(const String& ACaption, const String& APrompt, const String& ADefault);

// ---- common dialogs ---------------------------------------------------------------------------------------
class TCommonDialog : public TComponent {
  DECLARE_CLASS(TCommonDialog, TComponent)
 public:
  explicit TCommonDialog(TComponent* AOwner) : TComponent(AOwner) {}
  // Shows the dialog modally; true when the user accepted it.
  virtual bool Execute() = 0;
  bool Execute(HWND ParentWnd) {
    (void)ParentWnd;
    return Execute();
  }
  THelpContext HelpContext() const { return FHelpContext; }
  void SetHelpContext(THelpContext Value) { FHelpContext = Value; }
  bool Ctl3D() const { return true; }
  TNotifyEvent OnShow;
  TNotifyEvent OnClose;

 protected:
  // Runs a Qt dialog in the framework's modal loop; true when accepted.
  bool RunDialog(QDialog* Dialog);
  THelpContext FHelpContext = 0;
};

enum TOpenOption {
  ofReadOnly,
  ofOverwritePrompt,
  ofHideReadOnly,
  ofNoChangeDir,
  ofShowHelp,
  ofNoValidate,
  ofAllowMultiSelect,
  ofExtensionDifferent,
  ofPathMustExist,
  ofFileMustExist,
  ofCreatePrompt,
  ofShareAware,
  ofNoReadOnlyReturn,
  ofNoTestFileCreate,
  ofNoNetworkButton,
  ofNoLongNames,
  ofOldStyleDialog,
  ofNoDereferenceLinks,
  ofEnableIncludeNotify,
  ofEnableSizing,
  ofDontAddToRecent,
  ofForceShowHidden
};
ENUM_TYPEINFO(TOpenOption, ofReadOnly, ofOverwritePrompt, ofHideReadOnly, ofNoChangeDir, ofShowHelp, ofNoValidate,
              ofAllowMultiSelect, ofExtensionDifferent, ofPathMustExist, ofFileMustExist, ofCreatePrompt, ofShareAware,
              ofNoReadOnlyReturn, ofNoTestFileCreate, ofNoNetworkButton, ofNoLongNames, ofOldStyleDialog,
              ofNoDereferenceLinks, ofEnableIncludeNotify, ofEnableSizing, ofDontAddToRecent, ofForceShowHidden)
using TOpenOptions = TSet<TOpenOption, 32>;

// Filter: "Текст (*.txt)|*.txt|Все файлы (*.*)|*.*" (description|masks pairs, masks separated by ";");
// FilterIndex counts from 1.
class TOpenDialog : public TCommonDialog {
  DECLARE_CLASS(TOpenDialog, TCommonDialog)
  PUBLISHED_ACCESS(TOpenDialog);

 public:
  explicit TOpenDialog(TComponent* AOwner);
  ~TOpenDialog() override;
  bool Execute() override;
  const String& DefaultExt() const { return FDefaultExt; }
  void SetDefaultExt(const String& Value) { FDefaultExt = Value; }
  const String& FileName() const { return FFileName; }
  void SetFileName(const String& Value) { FFileName = Value; }
  TStrings* Files() const { return FFiles.get(); }
  const String& Filter() const { return FFilter; }
  void SetFilter(const String& Value) { FFilter = Value; }
  Integer FilterIndex() const { return FFilterIndex; }
  void SetFilterIndex(Integer Value) { FFilterIndex = Value; }
  const String& InitialDir() const { return FInitialDir; }
  void SetInitialDir(const String& Value) { FInitialDir = Value; }
  TOpenOptions Options() const { return FOptions; }
  void SetOptions(const TOpenOptions& Value) { FOptions = Value; }
  const String& Title() const { return FTitle; }
  void SetTitle(const String& Value) { FTitle = Value; }
  TNotifyEvent OnTypeChange;
  TNotifyEvent OnSelectionChange;
  std::function<void(TObject* Sender, bool& CanClose)> OnCanClose;

  // The Qt name filters of a Filter text ("Текст (*.txt)" ...).
  static QStringList FilterToNameFilters(const String& Filter, std::vector<QStringList>* Masks = nullptr);

 protected:
  virtual bool IsSaveDialog() const { return false; }
  bool DoExecute(bool Save);
  // Adds DefaultExt when the chosen name has no extension (the filter's first mask when it has one).
  String ApplyDefaultExt(const String& Name, Integer ChosenFilter) const;

  String FDefaultExt;
  String FFileName;
  String FFilter;
  String FInitialDir;
  String FTitle;
  Integer FFilterIndex = 1;
  TOpenOptions FOptions{ofHideReadOnly, ofEnableSizing};
  std::unique_ptr<TStringList> FFiles;
};

class TSaveDialog : public TOpenDialog {
  DECLARE_CLASS(TSaveDialog, TOpenDialog)
 public:
  explicit TSaveDialog(TComponent* AOwner) : TOpenDialog(AOwner) {}
  bool Execute() override;

 protected:
  bool IsSaveDialog() const override { return true; }
};

enum TFontDialogOption {
  fdAnsiOnly,
  fdTrueTypeOnly,
  fdEffects,
  fdFixedPitchOnly,
  fdForceFontExist,
  fdNoFaceSel,
  fdNoOEMFonts,
  fdNoSimulations,
  fdNoSizeSel,
  fdNoStyleSel,
  fdNoVectorFonts,
  fdShowHelp,
  fdWysiwyg,
  fdLimitSize,
  fdScalableOnly,
  fdApplyButton
};
using TFontDialogOptions = TSet<TFontDialogOption, 32>;
enum TFontDialogDevice { fdScreen, fdPrinter, fdBoth };

class TFontDialog : public TCommonDialog {
  DECLARE_CLASS(TFontDialog, TCommonDialog)
 public:
  explicit TFontDialog(TComponent* AOwner);
  ~TFontDialog() override;
  bool Execute() override;
  TFont* Font() const { return FFont.get(); }
  void SetFont(TFont* Value) { FFont->Assign(Value); }
  TFontDialogOptions Options() const { return FOptions; }
  void SetOptions(const TFontDialogOptions& Value) { FOptions = Value; }
  Integer MinFontSize() const { return FMinFontSize; }
  void SetMinFontSize(Integer Value) { FMinFontSize = Value; }
  Integer MaxFontSize() const { return FMaxFontSize; }
  void SetMaxFontSize(Integer Value) { FMaxFontSize = Value; }
  TFontDialogDevice Device() const { return FDevice; }
  void SetDevice(TFontDialogDevice Value) { FDevice = Value; }
  TNotifyEvent OnApply;

 private:
  std::unique_ptr<TFont> FFont;
  TFontDialogOptions FOptions{fdEffects};
  Integer FMinFontSize = 0;
  Integer FMaxFontSize = 0;
  TFontDialogDevice FDevice = fdScreen;
};

enum TColorDialogOption { cdFullOpen, cdPreventFullOpen, cdShowHelp, cdSolidColor, cdAnyColor };
using TColorDialogOptions = TSet<TColorDialogOption, 8>;

class TColorDialog : public TCommonDialog {
  DECLARE_CLASS(TColorDialog, TCommonDialog)
 public:
  explicit TColorDialog(TComponent* AOwner);
  ~TColorDialog() override;
  bool Execute() override;
  TColor Color() const { return FColor; }
  void SetColor(TColor Value) { FColor = Value; }
  // "ColorA=808022" ... lines (A..P), as the platform keeps them.
  TStrings* CustomColors() const { return FCustomColors.get(); }
  TColorDialogOptions Options() const { return FOptions; }
  void SetOptions(const TColorDialogOptions& Value) { FOptions = Value; }

 private:
  TColor FColor = clBlack;
  std::unique_ptr<TStringList> FCustomColors;
  TColorDialogOptions FOptions;
};

// ---- the modal loop of boxes and dialogs ---------------------------------------------------------------
// Shows Window application-modal and runs the message loop until Done() says so, the window closes or the
// application terminates (the window is then closed). Returns false when the loop ended by termination.
bool RunModalLoop(QWidget* Window, const std::function<bool()>& Done);
// How many boxes and dialogs run through RunModalLoop are open now (modal forms do not count). Periodic work
// that could show a box of its own waits while one is open, so that boxes never pile up.
Integer OpenBoxCount();
// Marks a Qt widget as a message box with its text, caption and buttons (button id property
// "kezResult"), so that the test driver can read and answer it.
constexpr const char* MessageBoxResultProperty = "kezResult";
