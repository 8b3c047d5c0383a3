// The floating copy of a column title that follows the mouse while the user moves a column, and the arrow
// under it that marks where the column will drop. One window serves the whole program.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "framework/controls/Buttons.h"
#include "framework/db/DB.h"
#include "grid/DBGridEhParams.h"
#include "grid/GridsEh.h"
#include "grid/ToolCtrlsEh.h"

class TColumnTitleEh;

class TDBGridMovePointEh : public TGridMoveLineEh {
  DECLARE_CLASS(TDBGridMovePointEh, TGridMoveLineEh)
 public:
  explicit TDBGridMovePointEh(TComponent* AOwner);
  TColor ForePaintColor() const { return FForePaintColor; }
  void SetForePaintColor(TColor Value) { FForePaintColor = Value; }
  TColor BackPaintColor() const { return FBackPaintColor; }
  void SetBackPaintColor(TColor Value) { FBackPaintColor = Value; }
  void Paint() override;
  void Resize() override {}

 private:
  TColor FForePaintColor = cl3DDkShadow;
  TColor FBackPaintColor = clWhite;
};

class TDBGridTitleDragWin : public TGridDragFormEh {
  DECLARE_CLASS(TDBGridTitleDragWin, TGridDragFormEh)
 public:
  explicit TDBGridTitleDragWin(TComponent* AOwner);
  ~TDBGridTitleDragWin() override;
  // The one drag window of the program (owned by the application object).
  static TDBGridTitleDragWin* GetTitleDragWin();

  void StartShow(TObject* DrawObject, const TPoint& Pos, Integer AWidth, Integer AHeight, Integer MovePointPos,
                 Integer MoveSize);
  using TGridDragFormEh::StartShow;
  void SetBounds(Integer X, Integer Y, Integer AWidth, Integer AHeight, Integer MovePointPos, Integer MoveSize);
  using TGridDragFormEh::SetBounds;
  // Fades and slides in from SourceBounds to the place given, over the grid style's start animation time.
  void StartShowAnimated(TObject* ADrawObject, const TRect& ASourceBounds, const TPoint& APos, Integer AWidth,
                         Integer AHeight, Integer AMovePointPos, Integer AMoveSize);
  // Slides and fades out into TargetBounds over the finish animation time, then hides.
  void HideAnimated(const TRect& ATargetBounds);
  TDBGridMovePointEh* MovePoint() const { return FMovePoint; }
  TObject* DrawObject() const { return FDrawObject; }
  Integer MovePointPos() const { return FMovePointPos; }
  void Paint() override;

 protected:
  void DoShow() override;
  void DoHide() override;

 private:
  void PlaceMovePoint();
  TObject* FDrawObject = nullptr;
  TDBGridMovePointEh* FMovePoint = nullptr;
  Integer FMovePointPos = 5;
  Integer FMovePointSize = 4;
};

// ---- the navigator strip beside the horizontal scroll bar ---------------------------------------------------
// Records info, the ten data-set buttons, an optional search field and the totals of the selected cells. The
// horizontal scroll-bar panel (DBGridEhParams.h) makes, sizes and notifies it.

class TDBGridEhNavigatorPanel;
class TCustomDBGridEh;
class TTimer;

enum TNavButtonStyleItem { nsAllowTimer, nsFocusRect };
using TNavButtonStyle = TSet<TNavButtonStyleItem, 8>;
using TNavClickEh = std::function<void(TObject* Sender, TNavigateBtnEh Button)>;

// One value of the selection-info field: its text and the horizontal pixels it takes in the field.
struct TSelectionInfoPanelDataItemEh {
  String Text;
  Integer Start = 0;
  Integer Finish = 0;
};

// A button of the strip; the info fields and dividers are buttons too, drawn by the strip through OnPaint.
// With nsAllowTimer a held button repeats: first after 400 ms, then every 100 ms.
class TNavButtonEh : public TCustomSpeedButtonEh {
  DECLARE_CLASS(TNavButtonEh, TCustomSpeedButtonEh)
 public:
  explicit TNavButtonEh(TComponent* AOwner);
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* Value);
  TCustomImageList* DisabledImages() const { return FDisabledImages; }
  void SetDisabledImages(TCustomImageList* Value);
  Integer ImageIndex() const { return FImageIndex; }
  void SetImageIndex(Integer Value) { FImageIndex = Value; }
  TNavigateBtnEh Index() const { return FIndex; }
  void SetIndex(TNavigateBtnEh Value) { FIndex = Value; }
  TNavButtonStyle NavStyle() const { return FNavStyle; }
  void SetNavStyle(const TNavButtonStyle& Value);
  void Paint() override;

 protected:
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

 private:
  TCustomImageList* FDisabledImages = nullptr;
  Integer FImageIndex = -1;
  TCustomImageList* FImages = nullptr;
  TNavigateBtnEh FIndex = nbFirstEh;
  TNavButtonStyle FNavStyle;
};

// The strip's link to the grid's data source: activity, data and editing changes refresh the buttons.
class TNavDataLinkEh : public TDataLink {
  DECLARE_CLASS(TNavDataLinkEh, TDataLink)
 public:
  explicit TNavDataLinkEh(TDBGridEhNavigatorPanel* ANav);
  ~TNavDataLinkEh() override;

 protected:
  void ActiveChanged() override;
  void DataSetChanged() override;
  void EditingChanged() override;

 private:
  friend class TDBGridEhNavigatorPanel;
  TDBGridEhNavigatorPanel* FNavigator;
};

class TDBGridEhNavigatorPanel : public TCustomControl {
  DECLARE_CLASS(TDBGridEhNavigatorPanel, TCustomControl)
 public:
  explicit TDBGridEhNavigatorPanel(TComponent* AOwner);
  ~TDBGridEhNavigatorPanel() override;

  TDataSource* DataSource() const;
  void SetDataSource(TDataSource* Value);
  TNavButtonSetEh VisibleButtons() const { return FVisibleButtons; }
  void SetVisibleButtons(const TNavButtonSetEh& Value);
  TGridSBItemsEh VisibleItems() const { return FVisibleItems; }
  void SetVisibleItems(const TGridSBItemsEh& Value);
  bool Flat() const { return FFlat; }
  void SetFlat(bool Value);
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* Value);
  TCustomImageList* DisabledImages() const { return FDisabledImages; }
  void SetDisabledImages(TCustomImageList* Value);
  TStrings* Hints() const { return FHints.get(); }
  void SetHints(TStrings* Value);
  TColor BorderColor() const { return FBorderColor; }
  void SetBorderColor(TColor Value);
  TWinControl* SearchPanelControl() const { return FSearchPanelControl; }
  void SetSearchPanelControl(TWinControl* Value);
  void SetVisible(bool Value) override;
  TNavClickEh BeforeAction;
  TNavClickEh OnClick;

  // The grid this strip serves: the owner of its scroll-bar panel.
  TCustomDBGridEh* Grid() const;
  TNavButtonEh* NavButton(TNavigateBtnEh Index) const { return NavButtons[Index]; }
  TNavButtonEh* RecordsInfo() const { return RecordsInfoPanel; }
  TNavButtonEh* SelectionInfo() const { return SelectionInfoPanel; }
  TNavButtonEh* SelectionDivider() const { return SelectionInfoDivider; }
  TNavButtonEh* ButtonsDivider() const { return NavButtonsDivider; }
  TNavigateBtnEh FocusedButtonIndex() const { return FocusedButton; }
  const String& SelectionInfoPanelText() const { return FSelectionInfoPanelText; }
  const std::vector<TSelectionInfoPanelDataItemEh>& SelectionInfoItems() const { return SelectionInfoPanelDataEh; }
  // The hint a button shows now: the user's line when not empty, else the default.
  String ButtonHint(TNavigateBtnEh Index) const;
  String RecordsInfoText();

  virtual void NavBtnClick(TNavigateBtnEh Index);
  Integer OptimalWidth();
  void ResetWidth();
  Integer DividerWidth() const { return 7; }
  // Sum, Count, Average, Min and Max of the selected cells' values (Null where there is nothing to show).
  void GetGridAggrInfo(TAggrResultArr& ResultArr);
  String GetSelectionInfoPanelText();
  bool CheckConfirmDelete();
  void UpdateInfoPanels();
  void UpdateButtonsState();
  void UpdateVisibleItems();
  void LayoutControls();
  void Paint() override;
  void Resize() override;
  bool CanAutoSize(Integer& NewWidth, Integer& NewHeight) override;
  Integer ButtonWidth = 0;
  TPoint MinBtnSize{10, 10};

 protected:
  void CreateWnd() override;
  void Loaded() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void DoEnter() override;
  void DoExit() override;
  // The arrow keys are the strip's own.
  BEGIN_MESSAGE_MAP
  MESSAGE_HANDLER(WM_GETDLGCODE, TMessage, WMGetDlgCode)
  END_MESSAGE_MAP(TCustomControl)
  void WMGetDlgCode(TMessage& Message);

 private:
  friend class TNavDataLinkEh;
  void ActiveChanged();
  void InitHints();
  void BtnMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void SelectionInfoMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void PaintRecordsInfo(TObject* Sender);
  void PaintSelectionInfo(TObject* Sender);
  void PaintDivider(TObject* Sender);
  void MoveFocusMark(TNavigateBtnEh To);
  Integer InfoFieldWidth(const String& Text, Integer FontSizeDelta);
  void SetInfoFont(TCanvas* C, Integer FontSizeDelta);

  std::unique_ptr<TNavDataLinkEh> FDataLink;
  TNavButtonSetEh FVisibleButtons{nbFirstEh, nbPriorEh, nbNextEh,   nbLastEh,   nbInsertEh,
                                  nbDeleteEh, nbEditEh, nbPostEh, nbCancelEh, nbRefreshEh};
  std::unique_ptr<TStringList> FHints;
  std::unique_ptr<TStringList> FDefHints;
  TNavigateBtnEh FocusedButton = nbFirstEh;
  bool FFlat = false;
  TCustomImageList* FDisabledImages = nullptr;
  TCustomImageList* FImages = nullptr;
  TColor FBorderColor = clBtnShadow;
  String FSelectionInfoPanelText;
  TGridSBItemsEh FVisibleItems{gsbiRecordsInfoEh, gsbiNavigator, gsbiSelAggregationInfoEh};
  TWinControl* FSearchPanelControl = nullptr;
  TNavButtonEh* FindEditDivider = nullptr;
  std::array<TNavButtonEh*, 10> NavButtons{};
  TNavButtonEh* NavButtonsDivider = nullptr;
  TNavButtonEh* RecordsInfoPanel = nullptr;
  TNavButtonEh* SelectionInfoDivider = nullptr;
  TNavButtonEh* SelectionInfoPanel = nullptr;
  std::vector<TSelectionInfoPanelDataItemEh> SelectionInfoPanelDataEh;
  bool FDestroying = false;
};
