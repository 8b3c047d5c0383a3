// The rich-text editor form of the edit controls: a tool bar, a ruler with draggable paragraph indents, the
// editor, a status bar and OK/Cancel; dropped down or shown modally by the rich-text memo with its content
// as RTF in a parameter bag.
#pragma once

#include "framework/controls/ComCtrls.h"
#include "framework/controls/ComCtrlsRich.h"
#include "framework/controls/Dialogs.h"
#include "framework/controls/ExtCtrls.h"
#include "framework/controls/Menus.h"
#include "framework/controls/StdCtrls.h"
#include "grid/base/DropDownFormEh.h"

// A paragraph-indent marker on the ruler, drawn as a small triangle.
class TRulerIndentMarkerEh : public TGraphicControl {
  DECLARE_CLASS(TRulerIndentMarkerEh, TGraphicControl)
 public:
  explicit TRulerIndentMarkerEh(TComponent* AOwner);
  // True: the triangle points down (the first-line marker on the top row).
  bool PointsDown = false;
  void Paint() override;
};

class TRichEditWinEh : public TCustomDropDownFormEh {
  DECLARE_CLASS(TRichEditWinEh, TCustomDropDownFormEh)
  PUBLISHED_ACCESS(TRichEditWinEh);

 public:
  explicit TRichEditWinEh(TComponent* AOwner);
  ~TRichEditWinEh() override;
  void AfterConstruction() override;
  static TRichEditWinEh* GetGlobalRefEh();
  TCustomDropDownFormEh* GetGlobalRef() override { return GetGlobalRefEh(); }

  void InitForm(TComponent* Host, TDynVarsEh* DynParams) override;
  void ReturnParams(TComponent* Host, TDynVarsEh* DynParams) override;
  TDropDownPassParamsEh PassParams() const { return FPassParams; }
  // Loads a text (RTF with the signature, plain text otherwise) into the editor; the content as RTF.
  void LoadEditorText(const String& Text);
  String EditorRtf() const;
  // The name Save writes: ".rtf" appended unless the name ends with ".RTF" (any case).
  static String RtfFileName(const String& FileName);
  // Writes the editor's content as RTF; asks before overwriting an existing file.
  bool SaveToFile(const String& FileName);
  void LoadFromFile(const String& FileName, bool ReadOnly);

  TToolBar* StandardToolBar = nullptr;
  TToolButton *OpenButton = nullptr, *SaveButton = nullptr, *PrintButton = nullptr, *ToolButton5 = nullptr;
  TToolButton *CutButton = nullptr, *CopyButton = nullptr, *PasteButton = nullptr, *UndoButton = nullptr;
  TToolButton* ToolButton10 = nullptr;
  TComboBox* FontName = nullptr;
  TComboBox* FontSize = nullptr;
  TToolButton* ToolButton11 = nullptr;
  TToolButton *BoldButton = nullptr, *ItalicButton = nullptr, *UnderlineButton = nullptr, *ToolButton16 = nullptr;
  TToolButton *LeftAlign = nullptr, *CenterAlign = nullptr, *RightAlign = nullptr, *ToolButton20 = nullptr;
  TToolButton *BulletsButton = nullptr, *ToolButton1 = nullptr, *tbSelectFont = nullptr;
  TPanel* Ruler = nullptr;
  TBevel* RulerLine = nullptr;
  TRulerIndentMarkerEh* FirstInd = nullptr;
  TRulerIndentMarkerEh* LeftInd = nullptr;
  TRulerIndentMarkerEh* RightInd = nullptr;
  TRichEdit* Editor = nullptr;
  TPanel* Panel1 = nullptr;
  TButton* OKButton = nullptr;
  TButton* CancelButton = nullptr;
  TStatusBar* StatusBar = nullptr;
  TOpenDialog* OpenDialog = nullptr;
  TSaveDialog* SaveDialog = nullptr;
  TFontDialog* FontDialog1 = nullptr;
  // The file and edit commands with their shortcuts; the form does not show it as its menu.
  TMainMenu* MainMenu = nullptr;
  TMenuItem *FileMenu = nullptr, *FileOpenItem = nullptr, *FileSaveItem = nullptr, *FileSaveAsItem = nullptr;
  TMenuItem *N1 = nullptr, *FilePrintItem = nullptr;
  TMenuItem *EditMenu = nullptr, *EditUndoItem = nullptr, *N2 = nullptr, *EditCutItem = nullptr;
  TMenuItem *EditCopyItem = nullptr, *EditPasteItem = nullptr;

  void FileOpen(TObject* Sender);
  void FileSave(TObject* Sender);
  void FileSaveAs(TObject* Sender);
  void FilePrint(TObject* Sender);
  void EditCut(TObject* Sender);
  void EditCopy(TObject* Sender);
  void EditPaste(TObject* Sender);
  void EditUndo(TObject* Sender);
  void FontNameChange(TObject* Sender);
  void FontSizeChange(TObject* Sender);
  void BoldButtonClick(TObject* Sender);
  void ItalicButtonClick(TObject* Sender);
  void UnderlineButtonClick(TObject* Sender);
  void AlignButtonClick(TObject* Sender);
  void BulletsButtonClick(TObject* Sender);
  void SelectFont(TObject* Sender);
  void RulerResize(TObject* Sender);
  void RichEditChange(TObject* Sender);
  void SelectionChange(TObject* Sender);
  void OKButtonClick(TObject* Sender);
  void CancelButtonClick(TObject* Sender);
  void RulerItemMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void RulerItemMouseMove(TObject* Sender, TShiftState Shift, Integer X, Integer Y);
  void FirstIndMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void LeftIndMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void RightIndMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);

  // Synchronises the tool bar, the ruler and the status bar from the selection.
  void UpdateControls();
  void UpdateCursorPos();
  void UpdateModifiedPanel();

 protected:
  void DoShow() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  // WM_DROPFILES: the first dropped file is opened.
  void WndProc(TMessage& Message) override;

 private:
  void SetEditRect();
  void PlaceFontCombos();
  String FFileName;
  bool FUpdating = false;
  Integer FDragOfs = 0;
  bool FDragging = false;
  TDropDownPassParamsEh FPassParams = pspFieldValueEh;
};

// "Line: %3d   Col: %3d", "Modified", "OK to overwrite %s"
extern const char* const SRichEditLineColEh;
extern const char* const SRichEditModifiedEh;
extern const char* const SRichEditOverwriteEh;

void RichEditWinEhInitialization();
