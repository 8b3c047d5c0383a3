// The data-aware image edit TCustomDBImageEh / TDBImageEh: a picture in a blob field (or one of its own),
// painted with a placement, zoom and pan; clipboard commands, loading and saving through a built-in pop-up
// menu, an edit button whose default action opens that menu or the picture editor, a caption label and an
// empty-data hint.
//
// Contract: only bitmaps are recognised in blob data (an 8-byte graphic header is skipped); data that is not
// a readable bitmap (cut, random, another format) shows as an empty picture and leaves the field as it was.
// A picture changed by the user is written to the field as bitmap bytes (with the graphic header for
// graphic fields) when the record is updated; commands that need edit state do nothing when the data set
// refuses it.
#pragma once

#include <functional>

#include "framework/controls/Menus.h"
#include "grid/base/GridLibVCL.h"
#include "grid/editors/DBCtrlsEh.h"

class TCustomDBImageEh;

enum TSelectionDrawStyleEh { sdsDefaultEh, sdsClassicEh, sdsFramedEh, sdsThemedEh };
ENUM_TYPEINFO(TSelectionDrawStyleEh, sdsDefaultEh, sdsClassicEh, sdsFramedEh, sdsThemedEh)

class TDBImageEmptyDataInfoEh : public TCustomControlEmptyDataInfoEh {
  DECLARE_CLASS(TDBImageEmptyDataInfoEh, TCustomControlEmptyDataInfoEh)
 public:
  explicit TDBImageEmptyDataInfoEh(TCustomDBImageEh* AImage);
  TAlignment DefaultAlignment() override { return taCenter; }
  TFont* GetParentFont() override;
  TColor DefaultColor() override;
  bool IsDataEmpty() override;
  void PaintEmptyDataInfo() override;

 private:
  TCustomDBImageEh* FImage;
};

// Writes a graphic into a blob field: bitmap bytes, after the 8-byte graphic header for graphic fields.
void AssignGraphicToFieldEh(TField* Field, TGraphic* Graphic);

class TCustomDBImageEh : public TCustomControlEh, public IControlLabelOwnerEh {
  DECLARE_CLASS(TCustomDBImageEh, TCustomControlEh)
 public:
  explicit TCustomDBImageEh(TComponent* AOwner);
  ~TCustomDBImageEh() override;

  virtual bool IsEmpty();
  static TRect ScaleRect(const TRect& Rect, Integer ZoomPercent);
  virtual void CloseUp(bool Accept);
  virtual void CopyToClipboard();
  virtual void CutToClipboard();
  virtual void LoadPicture();
  virtual void PasteFromClipboard();
  virtual void TemporaryMoveImageTo(const TPoint& Pos);
  virtual void TemporaryZoomTo(Integer ZoomPercent);
  virtual TSelectionDrawStyleEh ActualSelectionDrawStyle() const;
  // The built-in menu, cleared and refilled on every request (its filler is a library hook).
  virtual TPopupMenu* FormPopupMenu();
  virtual void MenuItemCopy(TObject* Sender);
  virtual void MenuItemCut(TObject* Sender);
  virtual void MenuItemDefaultZoom(TObject* Sender);
  virtual void MenuItemDelete(TObject* Sender);
  virtual void MenuItemLoad(TObject* Sender);
  virtual void MenuItemPaste(TObject* Sender);
  virtual void MenuItemSave(TObject* Sender);
  void ResetPos();
  void ResetZoom();
  bool CanModify();
  // Loads a file into the picture and writes it to the field (the menu's load after its dialog).
  void LoadPictureFromFile(const String& FileName);

  bool AutoDisplay() const { return FAutoDisplay; }
  void SetAutoDisplay(bool Value);
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  TControlLabelEh* ControlLabel() const { return FControlLabel; }
  TControlLabelLocationEh* ControlLabelLocation() const { return FControlLabelLocation.get(); }
  String DataField() const { return FDataLink->FieldName(); }
  void SetDataField(const String& Value) { FDataLink->SetFieldName(Value); }
  TDataSource* DataSource() const { return FDataLink->DataSource(); }
  void SetDataSource(TDataSource* Value);
  TFieldDataLinkEh* DataLink() const { return FDataLink.get(); }
  TField* Field() const { return FDataLink->Field(); }
  TDynVarsEh* DynProps() const { return FDynProps.get(); }
  TEditButtonEh* EditButton() const { return FEditButton.get(); }
  TEditButtonControlEh* EditButtonControl() const { return FEditButtonControl; }
  TDBImageEmptyDataInfoEh* EmptyDataInfo() const { return FEmptyDataInfo.get(); }
  TPictureEh* Picture() const { return FPicture.get(); }
  void SetPicture(TPicture* Value) { FPicture->Assign(Value); }
  bool PictureLoaded() const { return FPictureLoaded; }
  TImagePlacementEh PicturePlacement() const { return FPicturePlacement; }
  void SetPicturePlacement(TImagePlacementEh Value);
  bool ReadOnly() const { return FDataLink->ReadOnly(); }
  void SetReadOnly(bool Value) { FDataLink->SetReadOnly(Value); }
  TSelectionDrawStyleEh SelectionDrawStyle() const { return FSelectionDrawStyle; }
  void SetSelectionDrawStyle(TSelectionDrawStyleEh Value);
  Integer Zoom() const { return FZoom; }
  void SetZoom(Integer Value);
  bool ZoomAllowed() const { return FZoomAllowed; }
  void SetZoomAllowed(bool Value) { FZoomAllowed = Value; }
  bool ZoomIsTemporary() const { return FZoomIsTemporary; }
  TPoint ImagePos() const { return FImagePos; }
  // Where the picture is drawn in the client area (placement, zoom and pan).
  TRect PictureDrawRect();

  TButtonClickEventEh OnButtonClick;
  TButtonDownEventEh OnButtonDown;
  TEditControlCloseDropDownFormEventEh OnCloseDropDownForm;
  TEditControlShowDropDownFormEventEh OnOpenDropDownForm;

  // ---- IControlLabelOwnerEh ----
  void GetControlLabelCaption(String& Caption) override;
  Integer GetControlTextBaseLine() override { return 0; }
  void AdjustLabelBounds() override;
  void LabelSpaceChanged() override;

  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
  void SetParent(TWinControl* AParent) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Paint() override;

 protected:
  virtual bool DataActive();
  virtual TEditButtonEh* CreateEditButton();
  virtual TEditButtonControlEh* CreateEditButtonControl();
  virtual void EditButtonClick(TObject* Sender);
  virtual void EditButtonDown(TObject* Sender, bool TopButton, bool& AutoRepeat, bool& Handled);
  virtual void EditButtonMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  virtual void DoEditButtonDefaultDown(bool& Handled);
  virtual void DoEditButtonDefaultClick(bool& Handled);

  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void Resize() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void DblClick() override;
  bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, const TPoint& MousePos) override;
  void DoEnter() override;
  void DoExit() override;
  void WndProc(TMessage& Message) override;

  void DataChange(TObject* Sender);
  void UpdateData(TObject* Sender);
  void PictureChanged(TObject* Sender);
  void UpdateEditButtonControl();
  void PaintEmptyInfoBox();
  bool EditButtonDefaultActionIsOurs();

  bool FAutoDisplay = true;
  TBorderStyle FBorderStyle = bsSingle;
  TControlLabelEh* FControlLabel = nullptr;
  std::unique_ptr<TControlLabelLocationEh> FControlLabelLocation;
  std::unique_ptr<TFieldDataLinkEh> FDataLink;
  std::unique_ptr<TDynVarsEh> FDynProps;
  std::unique_ptr<TEditButtonEh> FEditButton;
  std::unique_ptr<TDBImageEmptyDataInfoEh> FEmptyDataInfo;
  std::unique_ptr<TPictureEh> FPicture;
  bool FPictureLoaded = false;
  TImagePlacementEh FPicturePlacement = ipReduceFitEh;
  TSelectionDrawStyleEh FSelectionDrawStyle = sdsDefaultEh;
  TPopupMenu* FSystemPopupMenu = nullptr;
  Integer FZoom = 100;
  bool FZoomAllowed = true;
  bool FDroppedDown = false;
  TEditButtonControlEh* FEditButtonControl = nullptr;
  TPoint FImageMouseDownPos;
  TPoint FImagePos;
  TPoint FMouseDownPos;
  bool FNoClickCloseUp = false;
  bool FZoomIsTemporary = false;
  bool FLoadingPicture = false;
  bool FDestroying = false;
};

class TDBImageEh : public TCustomDBImageEh {
  DECLARE_CLASS(TDBImageEh, TCustomDBImageEh)
  PUBLISHED_ACCESS(TDBImageEh);

 public:
  explicit TDBImageEh(TComponent* AOwner) : TCustomDBImageEh(AOwner) {}
};

// The built-in menu's filler, replaceable for the whole library.
using TFillImageMenuProcEh = std::function<void(TCustomDBImageEh* Image, TPopupMenu* Menu)>;
extern TFillImageMenuProcEh DBImageEhFillPopupMenuProc;
void DefaultDBImageEhFillPopupMenu(TCustomDBImageEh* Image, TPopupMenu* Menu);

// Edits a picture in the library's picture editor dialog (one dialog of PictureEditorDialogClassEh, made on
// first use and kept for the whole run); true on OK. Defined by the picture editor's unit.
bool EditPictureEh(TPicture* Picture);
extern TClass PictureEditorDialogClassEh;
