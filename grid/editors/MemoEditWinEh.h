// The plain-text memo editor form of the edit controls (a drop-down form with a memo and OK/Cancel), the
// library's modal text-edit function built on its single instance, and the edit controls' default
// edit-button action that drops it down or shows it modally.
#pragma once

#include "framework/controls/Buttons.h"
#include "framework/controls/ExtCtrls.h"
#include "framework/controls/StdCtrls.h"
#include "grid/base/DropDownFormEh.h"

class TCustomDBEditEh;

class TMemoEditWinEh : public TCustomDropDownFormEh {
  DECLARE_CLASS(TMemoEditWinEh, TCustomDropDownFormEh)
  PUBLISHED_ACCESS(TMemoEditWinEh);

 public:
  explicit TMemoEditWinEh(TComponent* AOwner);
  ~TMemoEditWinEh() override;
  void AfterConstruction() override;
  // The single instance, created on first use.
  static TMemoEditWinEh* GetGlobalRefEh();
  TCustomDropDownFormEh* GetGlobalRef() override { return GetGlobalRefEh(); }

  void InitForm(TComponent* Host, TDynVarsEh* DynParams) override;
  void ReturnParams(TComponent* Host, TDynVarsEh* DynParams) override;
  TDropDownPassParamsEh PassParams() const { return FPassParams; }

  TMemo* Memo1 = nullptr;
  TBevel* Bevel1 = nullptr;
  TPanel* Panel1 = nullptr;
  TSpeedButton* sbOk = nullptr;
  TSpeedButton* sbCancel = nullptr;

  void sbOkClick(TObject* Sender);
  void sbCancelClick(TObject* Sender);

 protected:
  void KeyDown(Word& Key, TShiftState Shift) override;

 private:
  TDropDownPassParamsEh FPassParams = pspFieldValueEh;
};

// Edits Text modally in the memo window; True with the new text when closed with OK.
bool MemoEditEh(String& Text, bool ReadOnly);
using TMemoEditProcEh = bool (*)(String& Text, bool ReadOnly);
// The library-wide text-edit function (the axis grid's text-cell buttons call it); nullptr until the memo
// unit's start-up installed it.
TMemoEditProcEh MemoEditProcEh();

// The edit controls' default edit-button action: the drop-down styles drop the default form down, the
// ellipsis and glyph styles edit the text modally in the memo window.
void DefaultEditButtonActionEh(TCustomDBEditEh* Edit, TEditButtonEh* Button, TEditButtonControlEh* ButtonControl,
                               bool& Handled, bool IsDownPhase);

// The memo unit's start-up: the class registered, the text-edit function and the default action installed.
void MemoEditWinEhInitialization();
