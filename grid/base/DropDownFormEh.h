// The base of every form the library drops down next to an edit control or a grid cell: placement
// within the monitor's work area (below, or above when there is more room there), its own thin border,
// a close button and a sizing bar, parameters exchanged through a TDynVarsEh bag, and a modal run (its
// own message loop) or a non-modal one whose result goes to a callback exactly once when it closes.
// A non-modal drop-down closes when it loses the activation (unless KeepFormVisible).
#pragma once

#include "framework/controls/ExtCtrls.h"
#include "framework/controls/Forms.h"
#include "grid/base/DynVarsEh.h"
#include "grid/base/ToolCtrlsEh.h"

class TCustomDropDownFormEh;

enum TDropLayoutEh { dlAboveControlEh, dlUnderControlEh };
enum TDropDownFormElementEh { ddfeLeftGripEh, ddfeRightGripEh, ddfeCloseButtonEh, ddfeSizingBarEh };
ENUM_TYPEINFO(TDropDownFormElementEh, ddfeLeftGripEh, ddfeRightGripEh, ddfeCloseButtonEh, ddfeSizingBarEh)
using TDropDownFormElementsEh = TSet<TDropDownFormElementEh, 8>;
using TInitDropDownFormEventEh = std::function<void(TCustomDropDownFormEh* Sender, TDynVarsEh* DynParams)>;
using TPutBackFormParamsEventEh = std::function<void(TCustomDropDownFormEh* Sender, TDynVarsEh* DynParams)>;

// A form that can be dropped down; callers that only know this interface open the form through it.
struct IDropDownFormEh {
  virtual ~IDropDownFormEh() = default;
  virtual bool Execute(TControl* RelativePosControl, TControl* DownStateControl, TDropDownAlign Align,
                       TDynVarsEh* DynParams) = 0;
  virtual bool GetReadOnly() const = 0;
  virtual void ExecuteNomodal(const TRect& RelativePosRect, TControl* DownStateControl, TDropDownAlign Align,
                              TDynVarsEh* DynParams, TDropDownFormSysParams* SysParams,
                              const TDropDownFormCallbackProcEh& CallbackProc) = 0;
  virtual void CloseDropDownForm() = 0;
  virtual void SetReadOnly(bool Value) = 0;
};

// The close button in the drop-down's corner.
class TDDFCloseButtonEh : public TWinControl {
  DECLARE_CLASS(TDDFCloseButtonEh, TWinControl)
 public:
  explicit TDDFCloseButtonEh(TComponent* AOwner);
  TSpeedButtonEh* ButtonControl() const { return FButtonControl; }

 private:
  void ButtonPaint(TObject* Sender);
  void ButtonClick(TObject* Sender);
  TSpeedButtonEh* FButtonControl;
};

// The bar along the drop-down's free edge that resizes it when dragged.
class TDDFSizingBarEh : public TCustomPanel {
  DECLARE_CLASS(TDDFSizingBarEh, TCustomPanel)
 public:
  explicit TDDFSizingBarEh(TComponent* AOwner);
  TWinControl* HostControl() const { return FHostControl; }
  void SetHostControl(TWinControl* Value) { FHostControl = Value; }
  Integer SizingArea() const { return FSizingArea; }
  void Resize() override;
  // Y lies in the band that starts a drag.
  bool InSizingArea(Integer Y) const;

 protected:
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void WndProc(TMessage& Message) override;

 private:
  TWinControl* FHostControl = nullptr;
  TPoint FMouseDownPos{-1, -1};
  Integer FSizingArea = 10;
};

class TCustomDropDownFormEh : public TForm, public IDropDownFormEh {
  DECLARE_CLASS(TCustomDropDownFormEh, TForm)
 public:
  // A form with its layout; the drop-down look is set up as it is created.
  explicit TCustomDropDownFormEh(TComponent* AOwner);
  // A form without a layout.
  TCustomDropDownFormEh(TComponent* AOwner, Integer Dummy);
  ~TCustomDropDownFormEh() override;
  void AfterConstruction() override;

  virtual void DrawBorder();
  virtual void GetDynParams(TDynVarsEh*& DynParams) { DynParams = FDynParams; }
  virtual void SetDynParams(TDynVarsEh* DynParams) { FDynParams = DynParams; }
  bool Execute(TControl* RelativePosControl, TControl* DownStateControl, TDropDownAlign Align,
               TDynVarsEh* DynParams) override;
  void ExecuteNomodal(const TRect& RelativePosRect, TControl* DownStateControl, TDropDownAlign Align,
                      TDynVarsEh* DynParams, TDropDownFormSysParams* SysParams,
                      const TDropDownFormCallbackProcEh& CallbackProc) override;
  virtual void InitElements();
  virtual void InitForm(TComponent* Host, TDynVarsEh* DynParams);
  virtual void ReturnParams(TComponent* Host, TDynVarsEh* DynParams);
  virtual void UpdateSize() {}
  // The shared instance of the form's class, when the class keeps one.
  virtual TCustomDropDownFormEh* GetGlobalRef() { return GlobalRefOfClass(ClassType()); }
  // The shared instances by class: a class that keeps one registers it here (nullptr removes it).
  static TCustomDropDownFormEh* GlobalRefOfClass(TClass Class);
  static void SetGlobalRefOfClass(TClass Class, TCustomDropDownFormEh* Form);

  // Closes once; the focus goes back to the control that had it unless the close came from deactivation.
  void Close();
  void CloseDropDownForm() override { Close(); }
  // An ordinary window (no drop-down look).
  void Show();
  Integer ShowModal() override;

  bool GetReadOnly() const override { return FReadOnly; }
  void SetReadOnly(bool Value) override { FReadOnly = Value; }
  bool ReadOnly() const { return FReadOnly; }
  Integer BorderWidth() const { return FBorderWidth; }
  void SetBorderWidth(Integer Value);
  const TDropDownFormCallbackProcEh& CallbackProc() const { return FCallbackProc; }
  bool DropDownMode() const { return FDropDownMode; }
  void SetDropDownMode(bool Value);
  TDropDownFormElementsEh FormElements() const { return FFormElements; }
  void SetFormElements(TDropDownFormElementsEh Value) { FFormElements = Value; }
  bool KeepFormVisible() const { return FKeepFormVisible; }
  void SetKeepFormVisible(bool Value) { FKeepFormVisible = Value; }
  TDropLayoutEh DropLayout() const { return FDropLayout; }
  bool ModalMode() const { return FModalMode; }
  TRect ControlClientRect();
  TDDFCloseButtonEh* CloseButton() const { return FCloseButton; }
  TDDFSizingBarEh* SizingBar() const { return FSizingBar; }
  // The right and the left size grip.
  TSizeGripEh* SizeGrip() const { return FSizeGrip; }
  TSizeGripEh* SizeGrip2() const { return FSizeGrip2; }

  TInitDropDownFormEventEh OnInitForm;
  TPutBackFormParamsEventEh OnReturnParams;

  void WndProc(TMessage& Message) override;
  void AdjustClientRect(TRect& Rect) override;
  void Paint() override;
  // Places the form next to R (screen coordinates) within the work area; true when it lies under R.
  bool PlaceNextTo(const TRect& R, TDropDownAlign Align);

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void DoClose(TCloseAction& Action) override;

 private:
  void InitializeDropDown();
  void SetUpDropDown();
  // Puts the grips into the corners of the side the form opened on, each shown when its element is set.
  void PlaceGrips(bool Bottom);
  void UpdateGrips();
  Integer FBorderWidth = 3;
  TDropDownFormCallbackProcEh FCallbackProc;
  bool FDropDownMode = true;
  TDropDownFormElementsEh FFormElements{ddfeLeftGripEh, ddfeRightGripEh, ddfeCloseButtonEh, ddfeSizingBarEh};
  bool FKeepFormVisible = false;
  bool FReadOnly = false;
  bool FActivateClosing = false;
  bool FActivateShowing = false;
  TDDFCloseButtonEh* FCloseButton = nullptr;
  TDropLayoutEh FDropLayout = dlUnderControlEh;
  TDynVarsEh* FDynParams = nullptr;
  TWinControl* FMasterFocusControl = nullptr;
  TCustomForm* FMasterForm = nullptr;
  bool FModalMode = false;
  bool FModalDeactivated = false;
  bool FModalActivated = false;
  TDDFSizingBarEh* FSizingBar = nullptr;
  TSizeGripEh* FSizeGrip = nullptr;
  TSizeGripEh* FSizeGrip2 = nullptr;
  TDropDownFormSysParams* FSysParams = nullptr;
  bool FClosing = false;
};
