// The search strip of the grid library, independent of the grid: a find editor and five flat buttons (hit
// count, apply/cancel filter, find next, find previous, options) bound to a master control whose search
// operations a descendant supplies. Also the strip's images and the one options menu all strips share.
#pragma once

#include <array>
#include <memory>

#include "framework/controls/Buttons.h"
#include "framework/controls/Controls.h"
#include "framework/db/DB.h"
#include "framework/graphics/ImgList.h"
#include "grid/base/ToolCtrlsEh.h"
#include "grid/editors/DBCtrlsEh.h"

enum TSearchPanelLocationEh { splGridTopEh, splHorzScrollBarExtraPanelEh, splExternal };
ENUM_TYPEINFO(TSearchPanelLocationEh, splGridTopEh, splHorzScrollBarExtraPanelEh, splExternal)
enum TDBGridEhNavigatorFindBtn {
  gnfbSearchInfoBoxEh,
  gnfbCancelSearchFilterEh,
  gnfbFindNextEh,
  gnfbFindPrevEh,
  gnfbOptionsEh
};

class TSearchPanelControlEh;

// The strip's images: 10 x 10 (normal and disabled, themed and plain) and 12 x 12. Indexes: 9 the info box,
// 10 cancel filter, 11 find next, 12 find previous, 13 options, 14 apply filter.
class TSearchPanelRes : public TDataModule {
  DECLARE_CLASS(TSearchPanelRes, TDataModule)
 public:
  explicit TSearchPanelRes(TComponent* AOwner);
  TCustomImageList* IMList10 = nullptr;
  TCustomImageList* IMList10D = nullptr;
  TCustomImageList* IMList12 = nullptr;
  TCustomImageList* IMList12_D = nullptr;
  TCustomImageList* IMList10Bmp = nullptr;
  TCustomImageList* IMList10DBmp = nullptr;
  TCustomImageList* GetIMList10();
  TCustomImageList* GetIMList10Disabled();
};
// The one image module (made on first use, freed at program end).
TSearchPanelRes* SearchPanelRes();
// The options menu all search panels share (made on first use).
TPopupMenuEh* SearchPanelOptionsMenu();

class TSearchPanelTextEditEh : public TDBComboBoxEh {
  DECLARE_CLASS(TSearchPanelTextEditEh, TDBComboBoxEh)
 public:
  explicit TSearchPanelTextEditEh(TComponent* AOwner);
  virtual TColor GetFrameColor();
  virtual void UserChanged();
  virtual void PaintFrame();

  void SetTextInternal(const String& Value);
  void UpdateModified();
  void CancelSearchEditorMode();
  void ApplySearchFilter();
  void ClearSearchFilter();
  void CancelFilter();
  Integer GetPreferredHeight();

  bool IsEmptyState() const { return FIsEmptyState; }
  void SetIsEmptyState(bool Value) { FIsEmptyState = Value; }
  bool MiniHeight() const { return FMiniHeight; }
  void SetMiniHeight(bool Value) { FMiniHeight = Value; }
  bool TextAppliedAsFilter() const { return FTextAppliedAsFilter; }
  void SetTextAppliedAsFilter(bool Value) { FTextAppliedAsFilter = Value; }
  TSearchPanelControlEh* SearchPanelControl() const;
  TNotifyEvent OnUpdateModified;

 protected:
  void Change() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(Char& Key) override;
  void KeyUp(Word& Key, TShiftState Shift) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void DoEnter() override;
  void DoExit() override;
  TRect GetEditRect() override;
  void UpdateColors();

 private:
  bool FInternalChanging = false;
  bool FIsEmptyState = false;
  bool FMiniHeight = false;
  bool FTextAppliedAsFilter = false;
};

// A flat button of the strip; the info box draws only the panel's hit count.
class TNavFindButtonEh : public TCustomSpeedButtonEh {
  DECLARE_CLASS(TNavFindButtonEh, TCustomSpeedButtonEh)
 public:
  explicit TNavFindButtonEh(TComponent* AOwner) : TCustomSpeedButtonEh(AOwner) {}
  void Paint() override;
  TDBGridEhNavigatorFindBtn Index() const { return FIndex; }
  void SetIndex(TDBGridEhNavigatorFindBtn Value) { FIndex = Value; }
  TMouseEvent OnPostMouseDown;

 protected:
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

 private:
  TDBGridEhNavigatorFindBtn FIndex = gnfbSearchInfoBoxEh;
};

class TSearchPanelControlEh : public TCustomControl {
  DECLARE_CLASS(TSearchPanelControlEh, TCustomControl)
 public:
  // A descendant that makes its own find editor passes AInitItems False and calls InitItems from its own
  // constructor, where CreateFindEditor reaches its override.
  explicit TSearchPanelControlEh(TComponent* AOwner, bool AInitItems = true);
  ~TSearchPanelControlEh() override;

  Integer CalcAutoHeight();
  Integer CalcAutoWidthForHeight(Integer ANewHeight) { return ANewHeight * 4 + 120; }
  String GetSearchingText() const;
  bool IsSearchingState();
  void ResetVisibleControls();
  void UpdateButtonsState(TObject* Sender);
  void LayoutControls(Integer AWidth, Integer AHeight);

  TSearchPanelTextEditEh* FindEditor() const { return FFindEditor; }
  TNavFindButtonEh* FindButton(TDBGridEhNavigatorFindBtn Index) const { return FindButtons[size_t(Index)]; }
  TSearchPanelLocationEh Location() const { return FLocation; }
  void SetLocation(TSearchPanelLocationEh Value);
  bool MasterControlSearchEditMode() { return GetMasterControlSearchEditMode(); }
  void SetMasterControlSearchEditMode(bool Value) { SetGetMasterControlSearchEditMode(Value); }

  // ---- virtual operations, in slot order ----
  virtual Integer GetFoundInfoWidth() { return 0; }
  virtual bool CancelSearchFilterEnable();
  virtual TSearchPanelTextEditEh* CreateFindEditor();
  virtual bool GetMasterControlSearchEditMode();
  virtual void GetFoundInfoText(String& Text) { Text.clear(); }
  virtual bool OptionsButtonVisible() { return false; }
  virtual bool MasterControlFilterEnabled();
  virtual void AcquireMasterControlFocus();
  virtual void FindButtonPostMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X,
                                       Integer Y);
  virtual void GetOptionsPopupMenu(TPopupMenu*& Menu);
  virtual void CancelSearchEditing();
  virtual void FindButtonClickHandler(TObject* Sender);
  virtual void PaintNonClientFrame();
  virtual void FindButtonClick(TDBGridEhNavigatorFindBtn Index);
  virtual void ProcessFindEditorKeyDown(Word& Key, TShiftState Shift);
  virtual void ProcessFindEditorKeyPress(Char& Key);
  virtual void ProcessFindEditorKeyUp(Word& Key, TShiftState Shift) { MasterControlProcessFindEditorKeyUp(Key, Shift); }
  virtual void FindEditorUserChanged() {}
  virtual void MasterControlApplySearchFilter();
  virtual void MasterControlCancelSearchEditorMode();
  virtual void MasterControlFindNext();
  virtual void MasterControlFindPrev();
  virtual void MasterControlProcessFindEditorKeyDown(Word& Key, TShiftState Shift);
  virtual void ProcessMasterControlSearchPanelFindEditorKeyPress(Char& Key);
  virtual void MasterControlProcessFindEditorKeyUp(Word& Key, TShiftState Shift) { (void)Key, (void)Shift; }
  virtual void MasterControlRestartFind() {}
  virtual void ShowOptionsPopupMenu(TControl* Button, TMouseButton MouseButton, TShiftState Shift, Integer X,
                                    Integer Y);
  virtual void SetGetMasterControlSearchEditMode(bool Value);
  virtual bool CanPerformSearchActionInMasterControl();
  virtual TColor GetFindEditorBorderColor();
  virtual TColor GetBorderColor();
  virtual bool FilterOnTyping();
  virtual bool FilterEnabled();
  virtual void ClearSearchFilter() {}
  virtual void ApplySearchFilter();
  virtual void GetPaintColors(TColor& FromColor, TColor& ToColor, TColor& HighlightColor);
  virtual void RealignControls();
  virtual void UpdateLanguageVars();

  void Paint() override;

 protected:
  void CreateWnd() override;
  void Resize() override;
  // The texts of the operations a descendant must supply.
  [[noreturn]] void NotImplemented(const char* Operation, bool TrailingBlank = false);
  void InitItems();

  Integer ButtonWidth = 0;
  TSearchPanelTextEditEh* FFindEditor = nullptr;
  TSearchPanelLocationEh FLocation = splGridTopEh;
  TPoint MinBtnSize{10, 10};
  TMenuItemEh* FTestMenuItem = nullptr;
  std::array<TNavFindButtonEh*, 5> FindButtons{};
};
