// The data grid: a data-aware axis grid whose columns bind to the fields of a data set, with titles, an
// indicator column, footer rows, the layout rebuild that turns columns, options and fonts into the engine's
// geometry, and the streaming of the forms' grids. Drawing members are declared in the block marked
// "Drawing" and live in the DBGridEhDraw*.cpp files; the parameter objects, the style and the scroll bars in
// grid/dbgrid/DBGridEhParams.h.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "framework/controls/Forms.h"
#include "grid/axisgrid/DBAxisGridsEh.h"
#include "grid/base/PropFilerEh.h"
#include "grid/dbgrid/DBGridEhParams.h"
#include "grid/dbgrid/DBSumLstEh.h"
#include "grid/dbgrid/DBUtilsEh.h"

class TCustomDBGridEh;
class TColumnEh;
class TDBGridColumnsEh;
class TColumnTitleEh;
class TColumnFooterEh;
class TColumnFootersEh;
class TBookmarkListEh;
class TGridDataLinkEh;
class TRowDetailPanelEh;
class TRowDetailPanelControlEh;
class TColCellParamsEh;

// Parameter objects, the style and the scroll bars (grid/dbgrid/DBGridEhParams.h).
class TDBGridEhStyle;
class TDBGridTitleParamsEh;
class TDBGridIndicatorParamsEh;
class TDBGridFooterParamsEh;
class TDBGridLineParamsEh;
class TGridTreeViewParamsEh;
class TDBGridBackgroundDataEh;
class TDBGridEhIndicatorTitle;
class TDBGridEhPopupMenuParams;
class TGridHighlightTextParamsEh;
class TDBGridDrawTitleCellParamsEh;
class TGridEmptyDataInfoEh;
class THorzDBGridEhScrollBar;
class TVertDBGridEhScrollBar;
class TDBGridEhScrollBarPanelControl;

// Sub-objects of the grid's other units (grouping, column filters, sum list, search panel, row panel,
// selection, multi-titles, centre); the grid holds them by reference and works without them.
class TDBGridEhCenter;
class TDBGridEhSelection;
class TDBGridEhDataGroupsEh;
class TSTDBGridEhFilter;
class TSTColumnFilterEh;
class TDBGridEhSumList;
class TDBGridSearchPanelEh;
class TDBGridSearchPanelControlEh;
class TGridRowPanelEh;
class TDBGridMultiTitleTreeListEh;
class TGroupDataTreeNodeEh;
class TGridDataGroupLevelEh;
class TGridDataGroupFooterEh;
class TGridDataGroupFooterColumnItemEh;
class TGroupRowParamsEh;
class TGroupFooterParamsEh;
class TCustomDBEditEh;
class TDBGridEhDataHintParams;
class TSettingsKeeperEh;

// ---- enumerations and sets ----------------------------------------------------------------------------------
// The framework's plain data grid uses the same option names; they live in the unit's namespace so that a
// file that includes both can name them qualified (DBGridEh::dgTitles).
namespace DBGridEh {
enum TDBGridOption {
  dgEditing,
  dgAlwaysShowEditor,
  dgTitles,
  dgIndicator,
  dgColumnResize,
  dgColLines,
  dgRowLines,
  dgTabs,
  dgRowSelect,
  dgAlwaysShowSelection,
  dgConfirmDelete,
  dgCancelOnExit,
  dgMultiSelect
};
ENUM_TYPEINFO(TDBGridOption, dgEditing, dgAlwaysShowEditor, dgTitles, dgIndicator, dgColumnResize, dgColLines,
              dgRowLines, dgTabs, dgRowSelect, dgAlwaysShowSelection, dgConfirmDelete, dgCancelOnExit, dgMultiSelect)
using TDBGridOptions = TSet<TDBGridOption, 16>;
using TDrawDataCellEvent = std::function<void(TObject* Sender, const TRect& Rect, TField* Field, TGridDrawState State)>;
}  // namespace DBGridEh
using namespace DBGridEh;

enum TDBGridEhOption {
  dghFixed3D,
  dghFrozen3D,
  dghFooter3D,
  dghData3D,
  dghResizeWholeRightPart,
  dghHighlightFocus,
  dghClearSelection,
  dghFitRowHeightToText,
  dghAutoSortMarking,
  dghMultiSortMarking,
  dghEnterAsTab,
  dghTraceColSizing,
  dghIncSearch,
  dghPreferIncSearch,
  dghRowHighlight,
  dghDblClickOptimizeColWidth,
  dghDialogFind,
  dghRecordMoving,
  dghShowRecNo,
  dghColumnResize,
  dghColumnMove,
  dghAutoFitRowHeight,
  dghHotTrack,
  dghExtendVertLines
};
ENUM_TYPEINFO(TDBGridEhOption, dghFixed3D, dghFrozen3D, dghFooter3D, dghData3D, dghResizeWholeRightPart,
              dghHighlightFocus, dghClearSelection, dghFitRowHeightToText, dghAutoSortMarking, dghMultiSortMarking,
              dghEnterAsTab, dghTraceColSizing, dghIncSearch, dghPreferIncSearch, dghRowHighlight,
              dghDblClickOptimizeColWidth, dghDialogFind, dghRecordMoving, dghShowRecNo, dghColumnResize,
              dghColumnMove, dghAutoFitRowHeight, dghHotTrack, dghExtendVertLines)
using TDBGridEhOptions = TSet<TDBGridEhOption, 32>;

enum TDBGridEhIndicatorOption { gioShowRowIndicatorEh, gioShowRecNoEh, gioShowRowselCheckboxesEh };
ENUM_TYPEINFO(TDBGridEhIndicatorOption, gioShowRowIndicatorEh, gioShowRecNoEh, gioShowRowselCheckboxesEh)
using TDBGridEhIndicatorOptions = TSet<TDBGridEhIndicatorOption, 8>;

enum TDBGridEhSelectionType { gstRecordBookmarks, gstRectangle, gstColumns, gstAll, gstNon };
ENUM_TYPEINFO(TDBGridEhSelectionType, gstRecordBookmarks, gstRectangle, gstColumns, gstAll, gstNon)
using TDBGridEhAllowedSelection = TDBGridEhSelectionType;
using TDBGridEhAllowedSelections = TSet<TDBGridEhSelectionType, 8>;

enum TDBGridEhState {
  dgsNormal,
  dgsRowSelecting,
  dgsColSelecting,
  dgsRectSelecting,
  dgsPosTracing,
  dgsTitleDown,
  dgsColSizing,
  dgsRowMoving,
  dgsTitleFilterButtonDown,
  dgsGroupPanelTitleMoving,
  dgsGroupPanelTitleDown
};

inline bool operator==(const TCellAreaTypeEh& A, const TCellAreaTypeEh& B) {
  return A.HorzType == B.HorzType && A.VertType == B.VertType;
}

enum TEditButtonsShowOptionEh {
  sebShowOnlyForCurCellEh,
  sebShowOnlyForCurRowEh,
  sebShowOnlyWhenGridActiveEh,
  sebShowOnlyWhenDataEditingEh
};
ENUM_TYPEINFO(TEditButtonsShowOptionEh, sebShowOnlyForCurCellEh, sebShowOnlyForCurRowEh, sebShowOnlyWhenGridActiveEh,
              sebShowOnlyWhenDataEditingEh)
using TEditButtonsShowOptionsEh = TSet<TEditButtonsShowOptionEh, 8>;

enum TGridEditActionEh { geaCutEh, geaCopyEh, geaPasteEh, geaDeleteEh, geaSelectAllEh };
ENUM_TYPEINFO(TGridEditActionEh, geaCutEh, geaCopyEh, geaPasteEh, geaDeleteEh, geaSelectAllEh)
using TGridEditActionsEh = TSet<TGridEditActionEh, 8>;

enum TGridRowPanelTabNavigationTypeEh { rpntUpToDownPriorityEh, rpntLeftToRightPriorityEh };
ENUM_TYPEINFO(TGridRowPanelTabNavigationTypeEh, rpntUpToDownPriorityEh, rpntLeftToRightPriorityEh)
enum TGridRowPanelNavKeysNavigationTypeEh { rpntRowToRowEh, rpntCellToCellEh };
ENUM_TYPEINFO(TGridRowPanelNavKeysNavigationTypeEh, rpntRowToRowEh, rpntCellToCellEh)

// Value kinds of footers and group footers.
enum TFooterValueType { fvtNon, fvtSum, fvtAvg, fvtCount, fvtFieldValue, fvtStaticText };
ENUM_TYPEINFO(TFooterValueType, fvtNon, fvtSum, fvtAvg, fvtCount, fvtFieldValue, fvtStaticText)
enum TGroupFooterValueTypeEh { gfvNonEh, gfvSumEh, gfvAvgEh, gfvCountEh, gfvMaxEh, gfvMinEh, gfvStaticTextEh,
                               gfvCustomEh };
// Search direction and range of text location.
enum TLocateTextTreeFindRangeEh { lttInAllNodesEh, lttInExpandedNodesEh, lttInCurrentLevelEh, lttInCurrentNodeEh };

// Columns in a list (sort-marked columns, visible columns); owns nothing.
class TColumnsEhList : public TAxisBarsEhList {
  DECLARE_CLASS(TColumnsEhList, TAxisBarsEhList)
 public:
  TColumnEh* Items(Integer Index) const;
};

// ---- layout persistence (DBGridEhLayoutStore.cpp) -----------------------------------------------------------
enum TColumnEhRestoreParam { crpColIndexEh, crpColWidthsEh, crpSortMarkerEh, crpColVisibleEh, crpDropDownRowsEh,
                             crpDropDownWidthEh, crpRowPanelColPlacementEh };
using TColumnEhRestoreParams = TSet<TColumnEhRestoreParam, 8>;
enum TDBGridEhRestoreParam { grpColIndexEh, grpColWidthsEh, grpSortMarkerEh, grpColVisibleEh, grpRowHeightEh,
                             grpDropDownRowsEh, grpDropDownWidthEh, grpRowPanelColPlacementEh };
using TDBGridEhRestoreParams = TSet<TDBGridEhRestoreParam, 8>;
enum TDBGridEhSettingsKeeperOption { gskoRowHeightEh, gskoSearchPanelScopesEh, gskoSearchPanelCaseSensitiveEh,
                                     gskoSearchPanelWholeWordsEh, gskoSearchPanelBeginsWithEh };
using TDBGridEhSettingsKeeperOptions = TSet<TDBGridEhSettingsKeeperOption, 8>;
enum TColumnEhSettingsKeeperOption { cskoColIndexEh, cskoColWidthsEh, cskoSortMarkerEh, cskoColVisibleEh,
                                     cskoDropDownRowsEh, cskoDropDownWidthEh, cskoRowPanelColPlacementEh,
                                     cskoColSTFilterEh };
using TColumnEhSettingsKeeperOptions = TSet<TColumnEhSettingsKeeperOption, 8>;
class TRegIniFile;
class TCustomIniFile;

// ---- events -------------------------------------------------------------------------------------------------
using TDBGridEhNotifyEvent = std::function<void(TCustomDBGridEh* Sender)>;
using TDBGridEhClickEvent = std::function<void(TColumnEh* Column)>;
using TGetCellEhParamsEvent =
    std::function<void(TObject* Sender, TColumnEh* Column, TFont* AFont, TColor& Background, TGridDrawState State)>;
using TDrawColumnEhCellEvent = std::function<void(TObject* Sender, const TRect& Rect, Integer DataCol, TColumnEh* Column,
                                                  TGridDrawState State)>;
using TDBGridEhAdvDrawColumnDataEvent =
    std::function<void(TCustomDBGridEh* Sender, const TGridCoord& Cell, const TGridCoord& AreaCell, TColumnEh* Column,
                       const TRect& ARect, TColCellParamsEh*& Params, bool& Processed)>;
using TDBGridEhBuildIndicatorTitleMenu = std::function<void(TCustomDBGridEh* Grid, TPopupMenu*& PopupMenu)>;
using TCheckTitleEhBtnEvent =
    std::function<void(TObject* Sender, Integer ACol, TColumnEh* Column, bool& Enabled)>;
using TDBGridEhCheckRowHaveDetailPanelEvent = std::function<void(TCustomDBGridEh* Sender, bool& RowHaveDetailPanel)>;
using TGridDataGroupFooterItemAggregateValueEvent =
    std::function<void(TCustomDBGridEh* Grid, TColumnEh* Column, TGridDataGroupFooterEh* GroupFooter,
                       TGridDataGroupFooterColumnItemEh* FooterColumnItem, Variant& AValue,
                       TGroupDataTreeNodeEh* Node, bool& Processed)>;
using TGridDataGroupFooterItemFinalizeValueEvent =
    std::function<void(TCustomDBGridEh* Grid, TColumnEh* Column, TGridDataGroupFooterEh* GroupFooter,
                       TGridDataGroupFooterColumnItemEh* FooterColumnItem, Variant& AValue, bool& Processed)>;
using TGridDataGroupFooterItemToDisplayTextEvent =
    std::function<void(TCustomDBGridEh* Grid, TColumnEh* Column, TGridDataGroupFooterEh* GroupFooter,
                       TGridDataGroupFooterColumnItemEh* FooterColumnItem, Variant& AValue, String& DisplayValue,
                       bool& Processed)>;
using TDBGridEhDataGroupGetGroupRowTextEvent =
    std::function<void(TCustomDBGridEh* Sender, TGroupDataTreeNodeEh* GroupDataTreeNode, String& GroupRowText)>;
using TDBGridEhDataGroupGetKeyValueAsTextEvent = std::function<void(
    TCustomDBGridEh* Sender, TGroupDataTreeNodeEh* GroupDataTreeNode, const Variant& KeyValue, String& Text)>;
using TDBGridEhDataGroupGetGroupRowParamsEvent =
    std::function<void(TCustomDBGridEh* Sender, TGroupDataTreeNodeEh* GroupDataTreeNode, TGroupRowParamsEh* Params)>;
using TDBGridEhDataGroupGetGroupFooterParamsEvent =
    std::function<void(TCustomDBGridEh* Sender, TGroupDataTreeNodeEh* GroupDataTreeNode,
                       TGridDataGroupFooterColumnItemEh* FooterColumnItem, TGroupFooterParamsEh* Params)>;
using TDrawFooterCellEvent = std::function<void(TObject* Sender, Integer DataCol, Integer Row, TColumnEh* Column,
                                                const TRect& Rect, TGridDrawState State)>;
using TDBGridEhDataHintShowEvent =
    std::function<void(TCustomDBGridEh* Sender, const TPoint& CursorPos, const TGridCoord& Cell,
                       const TPoint& InCellCursorPos, TColumnEh* Column, TDBGridEhDataHintParams*& Params,
                       bool& Processed)>;
using TDBGridDrawTitleEventEh = std::function<void(TCustomDBGridEh* Grid, TCanvas* ACanvas, const TRect& ARect,
                                                   TDBGridDrawTitleCellParamsEh* Params, bool& Processed)>;
using TDBGridEhFillSTFilterListValuesEvent =
    std::function<void(TCustomDBGridEh* Sender, TColumnEh* Column, TStrings* Items, bool& Processed)>;
using TGetBtnEhParamsEvent = std::function<void(TObject* Sender, TColumnEh* Column, TFont* AFont, TColor& Background,
                                                TSortMarkerEh& SortMarker, bool IsDown)>;
using TGetFooterParamsEvent =
    std::function<void(TObject* Sender, Integer DataCol, Integer Row, TColumnEh* Column, TFont* AFont,
                       TColor& Background, TAlignment& Alignment, TGridDrawState State, String& Text)>;
using TGetDBGridEhRowHeightEvent = std::function<void(TObject* Sender, Integer& RowHeight)>;
using TDBGridGetDrawTitleParamsEventEh =
    std::function<void(TCustomDBGridEh* Grid, TDBGridDrawTitleCellParamsEh* Params)>;
using TGridMoveRecordsEventEh = std::function<bool(TObject* Sender, TBMListEh* BookmarkList, Integer ToRecNo,
                                                   Integer TreeLevel, bool CheckOnly)>;
using TDBGridNavigatorPanelButtonClickEventEh =
    std::function<void(TCustomDBGridEh* Sender, TNavigateBtnEh AButton, bool& Processed)>;
using TDBGridEhHintShowPauseEvent =
    std::function<void(TCustomDBGridEh* Sender, const TPoint& CursorPos, const TGridCoord& Cell,
                       const TPoint& InCellCursorPos, TColumnEh* Column, Integer& HintPause, bool& Processed)>;
using TDBGridEhRowDetailPanelHideEvent = std::function<void(TCustomDBGridEh* Sender, bool& CanHide)>;
using TDBGridEhRowDetailPanelShowEvent = std::function<void(TCustomDBGridEh* Sender, bool& CanShow)>;
using TTitleEhClickEvent = std::function<void(TObject* Sender, Integer ACol, TColumnEh* Column)>;
using TDBGridSelectedRowsItemChangedEh =
    std::function<void(TCustomDBGridEh* Sender, const TBookmark& Item, TListNotification Action)>;
using TGetColCellParamsEventEh = std::function<void(TObject* Sender, bool EditMode, TColCellParamsEh* Params)>;
using TDBGridColumnNotifyEventEh = std::function<void(TCustomDBGridEh* Grid, TColumnEh* Column)>;
using TCheckDrawRequiredStateEventEh = std::function<void(TObject* Sender, const String& Text, bool& DrawState)>;
using TGroupGetKeyValueEventEh = std::function<void(TCustomDBGridEh* Sender, TColumnEh* Column, Variant& KeyValue)>;
using TDBGridEhColumnGroupGetKeyValueEvent = TGroupGetKeyValueEventEh;
using TDropDownBoxApplyTextFilterEventEh =
    std::function<void(TCustomDBGridEh* Sender, TColumnEh* Column, TDataSet* DataSet, const String& FieldName,
                       TLSAutoFilterTypeEh Operation, const String& FilterText)>;

// ---- cell parameters ----------------------------------------------------------------------------------------
// The data grid's cell parameters: the axis grid's, filled per cell and passed to the cell events.
class TColCellParamsEh : public TAxisColCellParamsEh {
  DECLARE_CLASS(TColCellParamsEh, TAxisColCellParamsEh)
};

// ---- data link and bookmark list ----------------------------------------------------------------------------
class TGridDataLinkEh : public TAxisGridDataLinkEh {
  DECLARE_CLASS(TGridDataLinkEh, TAxisGridDataLinkEh)
 public:
  explicit TGridDataLinkEh(TCustomDBGridEh* AGrid);
  TCustomDBGridEh* DBGrid() const;

 protected:
  void ActiveChanged() override;
};

// The grid's selected records: a sorted bookmark list that keeps the grid's selection and painting in step
// and reports every added or removed bookmark.
class TBookmarkListEh : public TBMListEh {
  DECLARE_CLASS(TBookmarkListEh, TBMListEh)
 public:
  explicit TBookmarkListEh(TCustomDBGridEh* AGrid);
  ~TBookmarkListEh() override;
  void Clear() override;
  void DeleteItem(Integer Index) override;
  void Add(const TBookmark& Item) override;
  void Insert(Integer Index, const TBookmark& Item) override;
  void SetCurrentRowSelected(bool Value) override;
  void Invalidate() override;
  void ListChanged() override;
  void UpdateState() override;
  TGridRect SelectionToGridRect();
  void Assign(TBookmarkListEh* Rows);
  void AssignAsBaseRef(TBookmarkListEh* Rows);
  TCustomDBGridEh* Grid() const { return FGrid; }
  TObjectListEh* RowsRef() const { return FRowsRef.get(); }

 protected:
  TDataSet* GetDataSet() override;

 private:
  TCustomDBGridEh* FGrid;
  std::unique_ptr<TObjectListEh> FRowsRef;
};

// ---- columns ------------------------------------------------------------------------------------------------
class TColumnTitleEh : public TAxisBarTitleEh {
  DECLARE_CLASS(TColumnTitleEh, TAxisBarTitleEh)
  PUBLISHED_ACCESS(TColumnTitleEh);

 public:
  explicit TColumnTitleEh(TColumnEh* Column);
  ~TColumnTitleEh() override;
  void Assign(TPersistent* Source) override;
  void RestoreDefaults() override;
  TColumnEh* Column() const;
  TSortMarkerEh SortMarker() const { return FSortMarker; }
  void SetSortMarker(TSortMarkerEh Value);
  Integer SortIndex() const { return FSortIndex; }
  void SetSortIndex(Integer Value);
  void SetNextSortMarkerValue(bool KeepMulti);
  Integer GetSortMarkingWidth();
  Integer GetFilterButtonAreaWidth();
  Integer ImageAreaWidth();
  bool ShowImageAndText() const;
  void SetShowImageAndText(bool Value);
  bool IsShowImageAndTextStored() const { return FShowImageAndTextStored; }

 private:
  Integer FSortIndex = 0;
  bool FShowImageAndTextStored = false;
  bool FShowImageAndText = false;
  TSortMarkerEh FSortMarker = smNoneEh;
};

// A footer of a column: what its cell shows (a total, an average or a count from the grid's sum list, a
// field of the current record or a fixed text) and how (DBGridEhFooter.cpp).
enum TColumnFooterEhValue { cvFooterAlignment, cvFooterFont, cvFooterColor, cvFooterToolTips };
using TColumnFooterValues = TSet<TColumnFooterEhValue, 8>;

class TColumnFooterEh : public TCollectionItem {
  DECLARE_CLASS(TColumnFooterEh, TCollectionItem)
  PUBLISHED_ACCESS(TColumnFooterEh);

 public:
  explicit TColumnFooterEh(TCollection* Collection = nullptr);
  // A footer outside any collection: the column's own Footer.
  static TColumnFooterEh* CreateApart(TColumnEh* Column);
  ~TColumnFooterEh() override;
  void Assign(TPersistent* Source) override;
  TColumnEh* Column() const { return FColumn; }
  void SetColumn(TColumnEh* Value) { FColumn = Value; }
  TColumnFooterValues AssignedValues() const { return FAssignedValues; }
  TAlignment Alignment() const;
  void SetAlignment(TAlignment Value);
  bool IsAlignmentStored() const;
  TColor Color() const;
  void SetColor(TColor Value);
  bool IsColorStored() const;
  const String& DisplayFormat() const { return FDisplayFormat; }
  void SetDisplayFormat(const String& Value);
  bool EndEllipsis() const { return FEndEllipsis; }
  void SetEndEllipsis(bool Value);
  const String& FieldName() const { return FFieldName; }
  void SetFieldName(const String& Value);
  TFont* Font() const;
  void SetFont(TFont* Value);
  bool FontStored() const { return FAssignedValues.Contains(cvFooterFont); }
  const String& Value() const { return FValue; }
  void SetValue(const String& Value);
  TFooterValueType ValueType() const { return FValueType; }
  void SetValueType(TFooterValueType Value);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);
  bool ToolTips() const;
  void SetToolTips(bool Value);
  bool IsToolTipsStored() const;
  // The footer's registered aggregate (Currency), Null without one.
  Variant SumValue() const;
  TDBSum* DBSum() const { return FDBSum; }
  // Keeps exactly one sum in the grid's sum list for an aggregate footer and none otherwise.
  void EnsureSumValue();
  void RestoreDefaults();

 private:
  TFont* DefaultFont() const;
  TAlignment DefaultAlignment() const;
  TColor DefaultColor() const;
  bool DefaultToolTips() const;
  void ColumnChanged(bool AllItems);
  void FontChanged();
  void InvalidateGridFooter();
  TColumnEh* FColumn = nullptr;
  TAlignment FAlignment = taLeftJustify;
  TColumnFooterValues FAssignedValues;
  TColor FColor = clWindow;
  String FDisplayFormat;
  bool FEndEllipsis = false;
  String FFieldName;
  std::unique_ptr<TFont> FFont;
  bool FFontLock = false;
  String FValue;
  TFooterValueType FValueType = fvtNon;
  bool FWordWrap = false;
  bool FToolTips = false;
  TDBSum* FDBSum = nullptr;
};

class TColumnFootersEh : public TCollection {
  DECLARE_CLASS(TColumnFootersEh, TCollection)
 public:
  TColumnFootersEh(TColumnEh* Column, TClass FooterClass);
  TColumnFooterEh* Items(Integer Index) const { return static_cast<TColumnFooterEh*>(GetItem(Index)); }
  TColumnFooterEh* Add() { return static_cast<TColumnFooterEh*>(TCollection::Add()); }
  TColumnEh* Column() const { return FColumn; }

 protected:
  TPersistent* GetOwner() const override;
  void Notify(TCollectionItem* Item, TCollectionNotification Action) override;
  void Update(TCollectionItem* Item) override;

 private:
  TColumnEh* FColumn;
};

// Cell buttons of a data grid column.
class TDBGridCellButtonEh;
// The cell-button events typed for the data grid; they are kept in the base button's event slots.
using TDBGridCellButtonGetEnabledStateEventEh = std::function<void(
    TCustomDBGridEh* Grid, TColumnEh* Column, TDBGridCellButtonEh* CellButton, bool& ButtonEnabled)>;
using TDrawDBGridCellButtonEventEh = std::function<void(
    TCustomDBGridEh* Grid, TColumnEh* Column, TDBGridCellButtonEh* CellButton, TCanvas* Canvas, const TGridCoord& Cell,
    const TGridCoord& AreaCell, const TRect& ARect, TCellButtonDrawParamsEh* ButtonDrawParams, bool& Handled)>;
using TMouseDBGridCellButtonEventEh = std::function<void(
    TCustomDBGridEh* Grid, TColumnEh* Column, TDBGridCellButtonEh* CellButton, TMouseButton MouseButton,
    TShiftState Shift, const TPoint& InButtonPos, TCellButtonMouseParamsEh* ButtonMouseParams, bool& Handled)>;

class TDBGridCellButtonEh : public TCellButtonEh {
  DECLARE_CLASS(TDBGridCellButtonEh, TCellButtonEh)
 public:
  using TCellButtonEh::TCellButtonEh;
  void Assign(TPersistent* Source) override;
  void SetOnGetEnabledState(const TDBGridCellButtonGetEnabledStateEventEh& Value);
  void SetOnDraw(const TDrawDBGridCellButtonEventEh& Value);
  void SetOnMouseClick(const TMouseDBGridCellButtonEventEh& Value);
  void SetOnMouseDown(const TMouseDBGridCellButtonEventEh& Value);
  // The handler a layout binds as "OnClick" runs the click when set; otherwise the button's own.
  void Click(TObject* Sender, bool& Handled) override;
  TButtonClickEventEh OnClickEvent;
};

class TDBGridCellButtonsEh : public TCellButtonsEh {
  DECLARE_CLASS(TDBGridCellButtonsEh, TCellButtonsEh)
 public:
  using TCellButtonsEh::TCellButtonsEh;
  TDBGridCellButtonEh* GetCellButton(Integer Index) const {
    return static_cast<TDBGridCellButtonEh*>(GetItem(Index));
  }
  TDBGridCellButtonEh* Items(Integer Index) const { return GetCellButton(Index); }
  TDBGridCellButtonEh* Add() { return static_cast<TDBGridCellButtonEh*>(TCollection::Add()); }
};

// The place of a column inside the record block of the row panel.
struct TColumnEhInRowPanelPlacement {
  Integer Left = 0;
  Integer Top = 0;
  Integer Width = 0;
  Integer Height = 0;
  Integer DataCellLeft = 0;
  Integer DataCellWidth = 0;
};

class TColumnEh : public TBaseColumnEh {
  DECLARE_CLASS(TColumnEh, TBaseColumnEh)
  PUBLISHED_ACCESS(TColumnEh);

 public:
  explicit TColumnEh(TCollection* Collection = nullptr);
  ~TColumnEh() override;
  void Assign(TPersistent* Source) override;

  TCustomDBGridEh* GetGrid() const;
  TColumnTitleEh* Title() const { return static_cast<TColumnTitleEh*>(TAxisBarEh::Title()); }
  void SetTitle(TColumnTitleEh* Value) { Title()->Assign(Value); }
  TDBGridCellButtonsEh* CellButtons() const { return static_cast<TDBGridCellButtonsEh*>(TAxisBarEh::CellButtons()); }
  TDBGridCellButtonsEh* GetCellButtons() const { return CellButtons(); }
  TDBGridCellButtonEh* GetCellButton(Integer Index) const { return CellButtons()->GetCellButton(Index); }
  void SetCellButtons(TDBGridCellButtonsEh* Value) { CellButtons()->Assign(Value); }
  TColumnFooterEh* Footer() const { return FFooter.get(); }
  void SetFooter(TColumnFooterEh* Value) { FFooter->Assign(Value); }
  TColumnFootersEh* Footers() const { return FFooters.get(); }
  void SetFooters(TColumnFootersEh* Value) { FFooters->Assign(Value); }
  TColumnFooterEh* UsedFooter(Integer Index) const;
  TSTColumnFilterEh* STFilter() const { return FSTFilter; }

  // ---- widths ----
  Integer DefaultWidth() const;
  Integer GetWidth() const override;
  void SetWidth(Integer Value) override;
  Integer Width() const { return GetWidth(); }
  bool IsWidthStored() const;
  Integer GetMinWidth() const override { return FMinWidth; }
  void SetMinWidth(Integer Value) override;
  Integer MinWidth() const { return FMinWidth; }
  Integer GetMaxWidth() const override { return FMaxWidth; }
  void SetMaxWidth(Integer Value) override;
  Integer MaxWidth() const { return FMaxWidth; }
  bool GetAutoFitColWidth() const override { return FAutoFitColWidth; }
  void SetAutoFitColWidth(bool Value) override;
  bool AutoFitColWidth() const { return FAutoFitColWidth; }
  Integer InitWidth() const { return FInitWidth; }
  void SetInitWidth(Integer Value) { FInitWidth = Value; }
  bool NotInWidthRange() const { return FNotInWidthRange; }
  void SetNotInWidthRange(bool Value) { FNotInWidthRange = Value; }
  Integer FullWidth() const;
  // The width clamped to the column's bounds (a bound of 0 or less does not apply).
  Integer ClampWidth(Integer W) const;
  virtual void OptimizeWidth();

  bool HideDuplicates() const { return FHideDuplicates; }
  virtual void SetHideDuplicates(bool Value);
  Integer InRowLinePos() const { return FRowLine < 0 ? 0 : FRowLine; }
  void SetInRowLinePos(Integer Value);
  Integer InRowLineHeight() const { return FHeight < 1 ? 1 : FHeight; }
  void SetInRowLineHeight(Integer Value);
  TColumnEhInRowPanelPlacement& RowPlacement() { return FRowPlacement; }
  Integer InRowTabIndex() const { return FInRowTabIndex; }

  // ---- values, cell parameters, row height ----
  void SetField(TField* Value) override;
  TField* GetField() const override;
  Integer CalcRowHeight() override;
  bool CurLineWordWrap(Integer RowHeight);
  Integer GetCellHeight(Integer Row);
  void SetTextArea(TRect& ARect) override;
  String DisplayText() override;
  String GetTextValue(bool IsDisplayText);
  Variant GetLookupValue();
  virtual void GetRowLookupValue(Integer RecNo, Variant& Value);
  TAlignment DefaultAlignment() const override;
  void GetColCellParams(bool EditMode, TAxisColCellParamsEh* ColCellParamsEh) override;
  bool GetAlwaysShowEditButtonActual(Integer ACol, Integer ARow) const override;
  bool CanApplyAggregateFunction(TGroupFooterValueTypeEh FooterValueType) const;
  void DropDownBoxApplyTextFilter(TDataSet* DataSet, const String& FieldName, Integer Operation,
                                  const String& FilterText) override;
  void LookupValuesViewEvent(Integer Row, TMTViewEventTypeEh EventType);
  // ---- lookup values per row of the in-memory table's view ----
  // One entry per view row, computed when the row is first shown and kept in step with the table's view events;
  // rebuilt (entries emptied) when the view, the lookup or its data change.
  void ResetLookupValues();
  const std::vector<Variant>& LookupValues() const { return FLookupValues; }
  String LookupDisplayText();
  std::vector<Variant> FLookupValues;
  std::unique_ptr<TComponent> FLookupValuesReceiver;

  TGetColCellParamsEventEh OnGetCellParams;
  void SetOnGetCellParams(const TGetColCellParamsEventEh& Value);
  TDBGridEhAdvDrawColumnDataEvent OnAdvDrawDataCell;
  TCheckDrawRequiredStateEventEh OnCheckDrawRequiredState;
  TGridDataGroupFooterItemAggregateValueEvent OnDataGroupFooterAggregateValue;
  TGridDataGroupFooterItemFinalizeValueEvent OnDataGroupFooterFinalizeValue;
  TGridDataGroupFooterItemToDisplayTextEvent OnDataGroupFooterToDisplayText;
  TDBGridEhDataHintShowEvent OnDataHintShow;
  TDropDownBoxApplyTextFilterEventEh OnDropDownBoxApplyTextFilter;
  // ---- drop-down box grid ----
  // The grid inside the data list box (the box is made on first use). Its events are the column's drop-down box
  // events: they live on that grid only, so the column keeps no copy of them.
  TCustomDBGridEh* DropDownBoxGrid();
  // ---- drop-down box grid events: read and written on the grid inside the column's data list box ----
  TCheckTitleEhBtnEvent& OnDropDownBoxCheckButton();
  TDrawColumnEhCellEvent& OnDropDownBoxDrawColumnCell();
  TGetCellEhParamsEvent& OnDropDownBoxGetCellParams();
  TNotifyEvent& OnDropDownBoxSortMarkingChanged();
  TTitleEhClickEvent& OnDropDownBoxTitleBtnClick();
  TDBGridEhFillSTFilterListValuesEvent OnFillSTFilterListValues;
  std::function<void(TObject* Sender, Variant& Value, bool& Processed)> OnGetHideDuplicatesValue;
  TGroupGetKeyValueEventEh OnGroupGetKeyValue;
  TDBGridEhDataGroupGetKeyValueAsTextEvent OnGroupGetKeyValueAsText;
  TDBGridEhHintShowPauseEvent OnHintShowPause;

 protected:
  friend class TDBGridColumnsEh;
  friend class TCustomDBGridEh;
  TAxisBarTitleEh* CreateTitle() override;
  TCellButtonsEh* CreateCellButtons() override;
  TDBLookupDataEh* CreateLookupParams() override;
  virtual TColumnFooterEh* CreateFooter();
  virtual TColumnFootersEh* CreateFooters();
  virtual TSTColumnFilterEh* CreateSTFilter();
  void DefineProperties(TFiler* Filer) override;

  std::unique_ptr<TColumnFooterEh> FFooter;
  std::unique_ptr<TColumnFootersEh> FFooters;
  Integer FHeight = 1;
  bool FHideDuplicates = false;
  Integer FInRowTabIndex = 0;
  Integer FMaxWidth = 0;
  Integer FMinWidth = 0;
  bool FNotInWidthRange = false;
  Integer FRowLine = 0;
  TSTColumnFilterEh* FSTFilter = nullptr;
  Integer FWidth = 0;
  bool FAutoFitColWidth = true;
  Integer FInitWidth = 0;
  TColumnEhInRowPanelPlacement FRowPlacement;
};

inline TColumnEh* TColumnsEhList::Items(Integer Index) const { return static_cast<TColumnEh*>(TObjectList::Items(Index)); }

// The column class that the forms stream.
class TDBGridColumnEh : public TColumnEh {
  DECLARE_CLASS(TDBGridColumnEh, TColumnEh)
 public:
  using TColumnEh::TColumnEh;
};

class TDBGridColumnsEh : public TBaseColumnsEh {
  DECLARE_CLASS(TDBGridColumnsEh, TBaseColumnsEh)
 public:
  TDBGridColumnsEh(TCustomDBGridEh* AGrid, TClass ColumnClass);
  ~TDBGridColumnsEh() override;
  TColumnEh* Add() { return static_cast<TColumnEh*>(TCollection::Add()); }
  TColumnEh* Items(Integer Index) const { return static_cast<TColumnEh*>(GetItem(Index)); }
  TColumnEh* operator[](Integer Index) const { return Items(Index); }
  TColumnEh* GetColumn(Integer Index) const { return Items(Index); }
  void SetColumn(Integer Index, TColumnEh* Value) { SetItem(Index, Value); }
  TCustomDBGridEh* DBGrid() const;
  void RebuildColumns() { AddAllColumns(true); }
  void AddAllColumns(bool DeleteExisting) { AddAllBars(DeleteExisting); }
  TColumnEh* FindColumnByName(const String& ColumnName) const;
  void GetColumnNames(TStrings* List) const { GetBarNames(List); }
  bool ExistFooterValueType(TFooterValueType AFooterValueType) const;

  // Navigation between columns.
  TColumnEh* GetNextTabColumn(TColumnEh* ForColumn, bool GoForward);
  TColumnEh* GetNextHorzColumn(TColumnEh* ForColumn, bool GoForward, bool TillTheLastCol, bool CheckTabStop);
  TColumnEh* GetNextVertColumn(TColumnEh* ForColumn, bool GoForward);
  TColumnEh* GetTopColumn(TColumnEh* ForColumn);
  TColumnEh* GetBottomColumn(TColumnEh* ForColumn);
  TColumnEh* GetFirstTabColumn();
  TColumnEh* GetLastTabColumn();
  TColumnEh* FirstScrollVisibleColumn() const { return FFirstScrollVisibleColumn; }
  TColumnEh* FirstFrozenVisibleColumn() const { return FFirstFrozenVisibleColumn; }
  TColumnEh* FirstContraVisibleColumn() const { return FFirstContraVisibleColumn; }
  TColumnEh* LastScrollVisibleColumn() const { return FLastScrollVisibleColumn; }
  TColumnEh* LastFrozenVisibleColumn() const { return FLastFrozenVisibleColumn; }
  TColumnEh* LastContraVisibleColumn() const { return FLastContraVisibleColumn; }
  TColumnEh* UpDownBaseColumn() const { return FUpDownBaseColumn; }
  void SetUpDownBaseColumn(TColumnEh* Value) { FUpDownBaseColumn = Value; }

  // Placement of the columns inside the row panel's record block.
  void RelayoutCellsInRowPanel();
  void ScaleWidths(Integer Divisor, Integer Denominator);
  void FixupAutoFitColWidths(Integer GridWidth);
  void ActiveChanged() override;

 protected:
  friend class TCustomDBGridEh;
  friend class TColumnEh;
  void Update(TCollectionItem* Item) override;
  bool IsTabStopColumn(TColumnEh* Column) const;

  TColumnEh* FUpDownBaseColumn = nullptr;
  TColumnEh* FFirstScrollVisibleColumn = nullptr;
  TColumnEh* FFirstFrozenVisibleColumn = nullptr;
  TColumnEh* FFirstContraVisibleColumn = nullptr;
  TColumnEh* FLastScrollVisibleColumn = nullptr;
  TColumnEh* FLastFrozenVisibleColumn = nullptr;
  TColumnEh* FLastContraVisibleColumn = nullptr;
};

// Grid-level defaults of the column titles: adds whether titles show their image beside the text.
class TColumnTitleDefValuesEh : public TAxisBarCaptionDefValuesEh {
  DECLARE_CLASS(TColumnTitleDefValuesEh, TAxisBarCaptionDefValuesEh)
  PUBLISHED_ACCESS(TColumnTitleDefValuesEh);

 public:
  using TAxisBarCaptionDefValuesEh::TAxisBarCaptionDefValuesEh;
  void Assign(TPersistent* Source) override;
  bool ShowImageAndText() const { return FShowImageAndText; }
  void SetShowImageAndText(bool Value);

 private:
  bool FShowImageAndText = false;
};

// Grid-level column defaults.
class TColumnDefValuesEh : public TCustomColumnDefValuesEh {
  DECLARE_CLASS(TColumnDefValuesEh, TCustomColumnDefValuesEh)
 public:
  using TCustomColumnDefValuesEh::TCustomColumnDefValuesEh;
  TAxisBarCaptionDefValuesEh* CreateTitleDefValues() override { return new TColumnTitleDefValuesEh(this); }
  TColumnTitleDefValuesEh* Title() { return static_cast<TColumnTitleDefValuesEh*>(TCustomColumnDefValuesEh::Title()); }
  void SetTitle(TColumnTitleDefValuesEh* Value) { Title()->Assign(Value); }
};

// The lookup data of a data-grid column: its lookup values are cached per row of an in-memory table.
class TDBGridColumnLookupDataEh : public TDBLookupDataEh {
  DECLARE_CLASS(TDBGridColumnLookupDataEh, TDBLookupDataEh)
 public:
  using TDBLookupDataEh::TDBLookupDataEh;
  // True when the column's grid works on a data set that offers the in-memory table interface.
  bool LookupValuesCached() const;
  // Refreshes the lookup list cache, then the grid's cached lookup values of the column.
  void RefreshLookupData();
};

// ---- row detail panel ---------------------------------------------------------------------------------------
// The settings of the detail panel that opens under the current row.
class TRowDetailPanelEh : public TPersistent {
  DECLARE_CLASS(TRowDetailPanelEh, TPersistent)
  PUBLISHED_ACCESS(TRowDetailPanelEh);

 public:
  explicit TRowDetailPanelEh(TCustomDBGridEh* AGrid);
  void Assign(TPersistent* Source) override;
  TCustomDBGridEh* Grid() const { return FGrid; }
  bool Active() const { return FActive; }
  void SetActive(bool Value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  Integer Width() const { return FWidth; }
  void SetWidth(Integer Value);
  Integer Height() const { return FHeight; }
  void SetHeight(Integer Value);
  TWinControl* ActiveControl() const { return FActiveControl; }
  void SetActiveControl(TWinControl* Value);
  TBevelEdges BevelEdges() const { return FBevelEdges; }
  void SetBevelEdges(const TBevelEdges& Value);
  TBevelCut BevelInner() const { return FBevelInner; }
  void SetBevelInner(TBevelCut Value);
  TBevelCut BevelOuter() const { return FBevelOuter; }
  void SetBevelOuter(TBevelCut Value);
  TBevelKind BevelKind() const { return FBevelKind; }
  void SetBevelKind(TBevelKind Value);
  TBevelWidth BevelWidth() const { return FBevelWidth; }
  void SetBevelWidth(TBevelWidth Value);
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  TColor Color() const;
  void SetColor(TColor Value);
  bool IsColorStored() const;
  bool ParentColor() const { return FParentColor; }
  void SetParentColor(bool Value);
  bool ParentPopupMenu() const;
  void SetParentPopupMenu(bool Value);
  bool VertSizing() const { return FVertSizing; }
  void SetVertSizing(bool Value);
  Integer MaxHeight() const { return FMaxHeight; }
  void SetMaxHeight(Integer Value);
  Integer MinHeight() const { return FMinHeight; }
  void SetMinHeight(Integer Value);
  Integer SizingBarHeight() const { return FSizingBarHeight; }
  void SetSizingBarHeight(Integer Value);
  bool SizingBarBeveled() const { return FSizingBarBeveled; }
  void SetSizingBarBeveled(bool Value);

 protected:
  TPersistent* GetOwner() const override;

 private:
  void Changed();
  TCustomDBGridEh* FGrid;
  bool FActive = false;
  bool FVisible = false;
  Integer FWidth = 0;
  Integer FHeight = 120;
  TWinControl* FActiveControl = nullptr;
  TBevelEdges FBevelEdges{beLeft, beTop, beRight, beBottom};
  TBevelCut FBevelInner = bvRaised;
  TBevelCut FBevelOuter = bvLowered;
  TBevelKind FBevelKind = bkNone;
  TBevelWidth FBevelWidth = 1;
  TBorderStyle FBorderStyle = bsSingle;
  TColor FColor = clBtnFace;
  bool FParentColor = false;
  bool FVertSizing = false;
  Integer FMaxHeight = 0;
  Integer FMinHeight = 1;
  Integer FSizingBarHeight = 8;
  bool FSizingBarBeveled = true;
};

// The container window of the row detail panel; streamed as the grid's only child, "RowDetailData".
class TRowDetailPanelControlEh : public TScrollingWinControl {
  DECLARE_CLASS(TRowDetailPanelControlEh, TScrollingWinControl)
  PUBLISHED_ACCESS(TRowDetailPanelControlEh);

 public:
  explicit TRowDetailPanelControlEh(TComponent* AOwner = nullptr);
  ~TRowDetailPanelControlEh() override;
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  bool ParentPopupMenu() const { return FParentPopupMenu; }
  void SetParentPopupMenu(bool Value) { FParentPopupMenu = Value; }
  bool SizingBarBeveled() const { return FSizingBarBeveled; }
  void SetSizingBarBeveled(bool Value);
  Integer SizingBarHeight() const { return FSizingBarHeight; }
  void SetSizingBarHeight(Integer Value);
  bool VertSizing() const { return FVertSizing; }
  void SetVertSizing(bool Value);
  // How many times a setting asked for the window to be made again.
  Integer RecreateCount() const { return FRecreateCount; }
  // The sizing bar under the client area (empty without VertSizing), in window coordinates.
  TRect SizingBarRect() const;
  TRect GetNonClientInsets() const override;
  void PaintNonClient(TCanvas* ACanvas) override;
  void CreateParams(TCreateParams& Params) override;

 protected:
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  BEGIN_MESSAGE_MAP
  MESSAGE_HANDLER(CM_CHILDKEY, TCMChildKey, CMChildKeyEh)
  MESSAGE_HANDLER(WM_CONTEXTMENU, TMessage, WMContextMenuEh)
  MESSAGE_HANDLER(WM_NCHITTEST, TWMNCHitTest, WMNCHitTestEh)
  MESSAGE_HANDLER(WM_SETCURSOR, TWMSetCursor, WMSetCursorEh)
  MESSAGE_HANDLER(WM_NCLBUTTONDOWN, TWMNCHitTest, WMNCLButtonDownEh)
  MESSAGE_HANDLER(WM_NCLBUTTONUP, TMessage, WMNCLButtonUpEh)
  END_MESSAGE_MAP(TScrollingWinControl)
  void CMChildKeyEh(TCMChildKey& Message);
  void WMContextMenuEh(TMessage& Message);
  void WMNCHitTestEh(TWMNCHitTest& Message);
  void WMSetCursorEh(TWMSetCursor& Message);
  void WMNCLButtonDownEh(TWMNCHitTest& Message);
  void WMNCLButtonUpEh(TMessage& Message);

 private:
  void Recreate();
  TBorderStyle FBorderStyle = bsSingle;
  TPoint FDownGlobPos;
  TPoint FHitTest;
  bool FParentPopupMenu = true;
  bool FSizeArea = false;
  bool FSizingBarBeveled = true;
  Integer FSizingBarHeight = 8;
  bool FVertSizing = false;
  Integer FYDelta = 0;
  Integer FRecreateCount = 0;
};

// ---- row panel ----------------------------------------------------------------------------------------------
// Row-panel mode: each record is one panel in which every column takes its own rectangle (RowPlacement).
class TGridRowPanelEh : public TPersistent {
  DECLARE_CLASS(TGridRowPanelEh, TPersistent)
  PUBLISHED_ACCESS(TGridRowPanelEh);

 public:
  explicit TGridRowPanelEh(TCustomDBGridEh* AGrid) : FGrid(AGrid) {}
  void Assign(TPersistent* Source) override;
  TCustomDBGridEh* Grid() const { return FGrid; }
  bool Active() const { return FActive; }
  void SetActive(bool Value);
  TGridRowPanelNavKeysNavigationTypeEh NavKeysNavigationType() const { return FNavKeysNavigationType; }
  void SetNavKeysNavigationType(TGridRowPanelNavKeysNavigationTypeEh Value) { FNavKeysNavigationType = Value; }
  TGridRowPanelTabNavigationTypeEh TabNavigationType() const { return FTabNavigationType; }
  void SetTabNavigationType(TGridRowPanelTabNavigationTypeEh Value) { FTabNavigationType = Value; }

 protected:
  TPersistent* GetOwner() const override;

 private:
  bool FActive = false;
  TCustomDBGridEh* FGrid;
  TGridRowPanelNavKeysNavigationTypeEh FNavKeysNavigationType = rpntRowToRowEh;
  TGridRowPanelTabNavigationTypeEh FTabNavigationType = rpntUpToDownPriorityEh;
};

// ---- in-place editor ----------------------------------------------------------------------------------------
class TDBGridInplaceEdit : public TDBAxisGridInplaceEdit {
  DECLARE_CLASS(TDBGridInplaceEdit, TDBAxisGridInplaceEdit)
 public:
  explicit TDBGridInplaceEdit(TComponent* AOwner);
  TCustomDBGridEh* DBGrid() const;
  // Whether the required-field marker is due for the editor's column and value.
  virtual bool RequiredStateMarkerDue();
};

// ---- the grid -----------------------------------------------------------------------------------------------
class TCustomDBGridEh : public TCustomDBAxisGridEh {
  DECLARE_CLASS(TCustomDBGridEh, TCustomDBAxisGridEh)
  PUBLISHED_ACCESS(TCustomDBGridEh);
  friend class TColumnEh;
  friend class TDBGridColumnsEh;
  friend class TDBGridEhSelection;
  friend class TDBGridEhSelectionCols;
  friend class TDBGridEhSelectionRect;
  friend class TDBGridEhDataGroupsEh;

 public:
  explicit TCustomDBGridEh(TComponent* AOwner);
  // A grid that never calls the design-time controller.
  TCustomDBGridEh(TComponent* AOwner, Integer Dummy);
  ~TCustomDBGridEh() override;

  // ---- columns and look-ups ----
  TDBGridColumnsEh* Columns() const { return static_cast<TDBGridColumnsEh*>(AxisBars()); }
  void SetColumns(TDBGridColumnsEh* Value) { SetAxisBars(Value); }
  // The data grid keeps its visible bars in a TColumnsEhList (made at construction).
  TColumnsEhList* VisibleColumns() const { return static_cast<TColumnsEhList*>(VisibleAxisBars()); }
  TColumnEh* FindFieldColumn(const String& FieldName) const;
  TColumnEh* GetFieldColumns(const String& FieldName) const;
  TColumnDefValuesEh* ColumnDefValues() const { return static_cast<TColumnDefValuesEh*>(AxisBarDefValues()); }
  void SetColumnDefValues(TColumnDefValuesEh* Value) { AxisBarDefValues()->Assign(Value); }
  TGridDataLinkEh* DataLink() const { return static_cast<TGridDataLinkEh*>(TCustomDBAxisGridEh::DataLink()); }
  Integer RawToDataColumn(Integer ACol) const { return ACol - FIndicatorOffset; }
  Integer DataToRawColumn(Integer ACol) const { return ACol + FIndicatorOffset; }

  // ---- options ----
  TDBGridOptions Options() const { return FOptions; }
  void SetOptions(const TDBGridOptions& Value);
  using TCustomDBAxisGridEh::SetOptions;
  TDBGridEhOptions OptionsEh() const { return FOptionsEh; }
  void SetOptionsEh(const TDBGridEhOptions& Value);
  TDBGridEhIndicatorOptions IndicatorOptions() const { return FIndicatorOptions; }
  void SetIndicatorOptions(const TDBGridEhIndicatorOptions& Value);
  TDBGridEhAllowedSelections AllowedSelections() const { return FAllowedSelections; }
  void SetAllowedSelections(const TDBGridEhAllowedSelections& Value);
  TEditButtonsShowOptionsEh EditButtonsShowOptions() const { return FEditButtonsShowOptions; }
  void SetEditButtonsShowOptions(const TEditButtonsShowOptionsEh& Value);
  TGridEditActionsEh EditActions() const { return FEditActions; }
  void SetEditActions(const TGridEditActionsEh& Value) { FEditActions = Value; }
  void SetDataSource(TDataSource* Value) override;

  // ---- layout settings ----
  bool AutoFitColWidths() const { return FAutoFitColWidths; }
  void SetAutoFitColWidths(bool Value);
  Integer MinAutoFitWidth() const { return FMinAutoFitWidth; }
  void SetMinAutoFitWidth(Integer Value);
  Integer FrozenCols() const { return FFrozenCols; }
  void SetFrozenCols(Integer Value);
  Integer ContraColCountProp() const { return FContraColCount; }
  void SetContraColCountProp(Integer Value);
  Integer FooterRowCount() const { return FFooterRowCount; }
  void SetFooterRowCount(Integer Value);
  Integer RowHeight() const { return FNewRowHeight; }
  void SetRowHeight(Integer Value);
  Integer RowLines() const { return FRowLines; }
  void SetRowLines(Integer Value);
  bool RowSizingAllowed() const { return FRowSizingAllowed; }
  void SetRowSizingAllowed(bool Value);
  Integer DefaultRowHeight() const;
  void SetDefaultRowHeight(Integer Value);
  bool SortLocal() const { return FSortLocal; }
  void SetSortLocal(bool Value) { FSortLocal = Value; }
  bool TryUseMemTableInt() const { return FTryUseMemTableInt; }
  void SetTryUseMemTableInt(bool Value) { FTryUseMemTableInt = Value; }
  TFont* TitleFont();
  void SetTitleFont(TFont* Value) override;
  Integer TitleHeight() const;
  void SetTitleHeight(Integer Value);
  Integer TitleLines() const;
  void SetTitleLines(Integer Value);
  bool UseMultiTitle() const;
  void SetUseMultiTitle(bool Value);
  Integer VTitleMargin() const;
  void SetVTitleMargin(Integer Value);
  TFont* FooterFont();
  void SetFooterFont(TFont* Value);
  TColor EvenRowColor() const;
  void SetEvenRowColor(TColor Value);
  TColor OddRowColor() const;
  void SetOddRowColor(TColor Value);
  bool SearchEditorMode() const { return FSearchEditorMode; }
  void SetSearchEditorMode(bool Value);
  // ---- the search panel (DBGridEhSearchPanel.cpp) ----
  // The panel control, made when the panel is first shown (nullptr until then).
  TDBGridSearchPanelControlEh* SearchPanelControl() const { return FSearchPanelControl; }
  // Places the panel control at the grid's top, in the scroll bar's strip, or nowhere for an external one.
  void UpdateSearchPanelPlacement();
  // The search strip at the grid's top ends where the vertical scroll bar begins; it follows the scroll bar.
  TRect SearchPanelTopBounds(Integer Height);
  // Keeps only the records with a matching cell, through the in-memory table's extra filter or the data
  // set's OnFilterRecord, and recalculates the sums; the cancel gives the data set its own filter back.
  void ApplyGridSearchFilter(const String& Text);
  void CancelGridSearchFilter();
  void SearchFilterRecord(TDataSet* DataSet, bool& Accept);
  void RestoreDataSetFilter();
  void CheckRestoreDataSetFilter();
  const String& SearchFilterText() const { return FSearchFilter; }
  // The search settings' OnCheckCellHitSearch when assigned, else the default check, for the current record.
  void CheckSearchPanelCellHit(TColumnEh* Column, bool& Accept);
  // The panel's short cut starts the search editor; True when the key was taken.
  bool SearchPanelShortCutKeyDown(Word& Key, TShiftState Shift);

  // ---- sub-objects ----
  TDBGridTitleParamsEh* TitleParams() const { return FTitleParams; }
  void SetTitleParams(TDBGridTitleParamsEh* Value);
  TDBGridIndicatorParamsEh* IndicatorParams() const { return FIndicatorParams; }
  void SetIndicatorParams(TDBGridIndicatorParamsEh* Value);
  TDBGridFooterParamsEh* FooterParams() const { return FFooterParams; }
  void SetFooterParams(TDBGridFooterParamsEh* Value);
  TDBGridLineParamsEh* GridLineParams() const;
  void SetGridLineParams(TDBGridLineParamsEh* Value);
  TGridTreeViewParamsEh* TreeViewParams() const { return FTreeViewParams; }
  void SetTreeViewParams(TGridTreeViewParamsEh* Value);
  TDBGridEhIndicatorTitle* IndicatorTitle() const { return FIndicatorTitle; }
  void SetIndicatorTitle(TDBGridEhIndicatorTitle* Value);
  TDBGridEhPopupMenuParams* PopupMenuParams() const { return FPopupMenuParams; }
  void SetPopupMenuParams(TDBGridEhPopupMenuParams* Value);
  TGridEmptyDataInfoEh* EmptyDataInfo() const { return FEmptyDataInfo; }
  void SetEmptyDataInfo(TGridEmptyDataInfoEh* Value);
  TDBGridBackgroundDataEh* BackgroundData() const;
  void SetBackgroundData(TDBGridBackgroundDataEh* Value);
  TRowDetailPanelEh* RowDetailPanel() const { return FRowDetailPanel.get(); }
  void SetRowDetailPanel(TRowDetailPanelEh* Value) { FRowDetailPanel->Assign(Value); }
  TRowDetailPanelControlEh* RowDetailPanelControl() const { return FRowDetailControl; }
  TDBGridEhStyle* Style() const { return FStyle; }
  void SetStyle(TDBGridEhStyle* Value);
  TDBGridEhCenter* Center() const { return FCenter; }
  void SetCenter(TDBGridEhCenter* Value);
  TDBGridEhSelection* Selection() const { return FSelection; }
  // Footers (DBGridEhFooter.cpp): repaint the footer rows or the rows above the data; the sum list's
  // notifications.
  void InvalidateFooter();
  void InvalidateTitle();
  void SumListChanged(TObject* Sender);
  void SumListRecalcAll(TObject* Sender);
  void SumListAfterRecalcAll(TObject* Sender);
  void SetSumList(TDBGridEhSumList* Value);
  // Edit actions (DBGridEhClipboard.cpp): whether each may run now, and the work itself on the current
  // selection. The clipboard gets plain text (tab-separated) and "Csv".
  bool CheckCopyAction();
  bool CheckPasteAction();
  bool CheckCutAction();
  bool CheckSelectAllAction();
  bool CheckDeleteAction();
  void CopySelectionToClipboard();
  void PasteFromClipboard();
  void CutSelectionToClipboard();
  // Deletes the selected records, or clears the selected cells, after the confirmation dgConfirmDelete asks.
  void DeleteSelectionData();
  // Whether a selection of this kind may be made now (DBGridEhSelection.cpp).
  bool CanSelectType(TDBGridEhSelectionType AType) const;
  TBookmarkListEh* SelectedRows() const { return FBookmarks.get(); }
  TColumnsEhList* SortMarkedColumns() const { return FSortMarkedColumns.get(); }
  TDBGridEhDataGroupsEh* DataGrouping() const { return FDataGrouping; }
  void SetDataGrouping(TDBGridEhDataGroupsEh* Value);
  TSTDBGridEhFilter* STFilter() const { return FSTFilter; }
  TDBGridEhSumList* SumList() const { return FSumList; }
  TDBGridSearchPanelEh* SearchPanel() const { return FSearchPanel; }
  void SetSearchPanel(TDBGridSearchPanelEh* Value);
  TGridRowPanelEh* RowPanel() const { return FGridRowPanel; }
  void SetRowPanel(TGridRowPanelEh* Value);
  bool RowPanelActive() const;
  TDBGridMultiTitleTreeListEh* HeadTree() const { return FHeadTree; }
  const std::vector<TColumnEh*>& LeafFieldArr() const { return FLeafFieldArr; }
  THorzDBGridEhScrollBar* HorzScrollBar() const;
  TVertDBGridEhScrollBar* VertScrollBar() const;

  // ---- column filters and the filter row (DBGridEhFilter.cpp, DBGridEhFilterLists.cpp) ----
  void SetSTFilter(TSTDBGridEhFilter* Value);
  bool IsFilterCellEditable(Integer Index);
  String GetFilterCellText(Integer Index);
  bool FilterEditMode() const { return FFilterEditMode; }
  void SetFilterEditMode(bool Value);
  Integer FilterCol() const { return FFilterCol; }
  TCustomDBEditEh* FilterEdit() const { return FFilterEdit; }
  void StartFilterEditing(Integer Index);
  void StopFilterEditing();
  void UpdateFilterEditor(bool Select);
  void HideFilterEditor();
  virtual void PrepareFilterEditor(Integer Index);
  virtual bool CanFilterEditorShow();
  // Parses the editor's text into the column's filter; a parse error propagates.
  virtual void StoreFilterEditorText(Integer Index);
  void FilterEditorChanged();
  bool CellIsInFilterRow(Integer Row);
  // Stores the edited text, then OnApplyFilter or DefaultApplyFilter; the view is refreshed even on error.
  void ApplyFilter();
  // Empties every column's filter without applying.
  void ClearFilter();
  // Filter editing moves to the next or previous editable filter cell (Jump: the first or last one).
  bool MoveFilterCell(bool Forward, bool Jump);
  // The filter editor's keys: True when the grid took the key.
  bool FilterEditKeyDown(Word& Key, TShiftState Shift);
  void FilterEditKeyPress(TObject* Sender, Char& Key);
  void FilterEditClosingUp(TObject* Sender, bool& Accept);
  void FilterEditCloseUp(TObject* Sender, bool Accept);
  void FilterEditGetItemsList(TObject* Sender);
  virtual void PrepareSTFilterListItems(TSTColumnFilterEh* Filter, TStrings* Items, Integer& Width,
                                        TWinControl* PopupForm);
  TColumnEh* InTitleFilterListboxColumn() const { return FInTitleFilterListboxColumn; }
  TGridDataGroupLevelEh* InTitleFilterListboxGroupLevel() const { return FInTitleFilterListboxGroupLevel; }
  void STFilterSortMarkingChanged() { SortMarkingChanged(); }
  // The filter drop-down of a column whose filter sits in the title (DBGridEhFilterDropDown.cpp).
  void OpenColumnFilterDropDown(TColumnEh* Column);
  void ShowColumnFilterDropDownForm(TColumnEh* Column, const TRect& ARect);
  // The grouping panel's hook: opens the value list of a group level's column under the box's filter button
  // (ButtonRect in client coordinates); the list knows the level while it is open.
  void OpenGroupLevelFilterDropDown(TGridDataGroupLevelEh* Level, const TRect& ButtonRect);
  void ColumnFilterDropDownFormClosed(TCustomForm* Form, bool Accept, TDynVarsEh* DynParams,
                                      TDropDownFormSysParams* SysParams);
  bool InTitleFilterListboxVisible() const { return FInTitleFilterListboxVisible; }
  // The filter button in the column's title (client coordinates; empty when the filter is not in the titles).
  TRect TitleFilterButtonRect(Integer DataCol);

  // ---- read-only state ----
  Byte TopDataOffset();
  Byte TitleOffset() const { return FTitleOffset; }
  Byte IndicatorOffset() const { return FIndicatorOffset; }
  Integer FullFooterRowCount() { return GetFullFooterRowCount(); }
  bool InplaceSearching() const { return FInplaceSearching; }
  // Grouped: the ends of the group-row list; otherwise the data set's.
  bool Bof();
  bool Eof();
  // Esc on an unchanged record: the data set cancels its edit or insert.
  void CancelEditing() override;
  // The grid column of the current cell.
  Integer OriginCol() const { return Col(); }
  void SetOriginCol(Integer Value) { SetCol(Value); }
  Integer StdDefaultRowHeight() const { return FStdDefaultRowHeight; }
  Integer StdDefaultTextHeight() const { return FStdDefaultTextHeight; }
  Integer TitleRowHeight() const { return FTitleRowHeight; }
  Integer TitleHeightFull() const { return FTitleHeightFull; }
  Integer RecNoTextWidth() const { return FRecNoTextWidth; }
  Integer ExtraFirstColumnWidth() const { return FExtraFirstColumnWidth; }
  // The group levels' indent left of a record's panel in row-panel mode (0 otherwise).
  Integer RowPanelGroupIndent() const { return FRowPanelGroupIndent; }
  Integer LastVisibleCol() const { return FLastVisibleCol; }
  Integer GridMasterCellWidth() const { return FGridMasterCellWidth; }
  Integer GridMasterCellHeight() const { return FGridMasterCellHeight; }
  bool SizeChangedFlag() const { return FSizeChanged; }
  bool ColWidthsChangedFlag() const { return FColWidthsChanged; }
  TDBGridEhState DBGridEhState() const { return FDBGridEhState; }
  bool MadeByCreateNew() const { return FCreatedNew; }
  bool AllowWordWrap() const { return FAllowWordWrap; }

  // ---- layout and metrics ----
  // Where the layout measures: the grid's canvas with a window, else the library's screen canvas.
  TCanvas* LayoutCanvas();
  // The row height the grid font asks for ("Wg" with its margins and the row line).
  Integer CalcStdDefaultRowHeight();
  Integer CellColWidth(Integer Index) const;
  void SetCellColWidth(Integer Index, Integer Value);
  Integer CellRowHeight(Integer Index) const;
  void SetCellRowHeight(Integer Index, Integer Value);
  Integer GridWidthOfColumn(TColumnEh* Column, Integer W) const;
  Integer ColumnWidthOfGrid(TColumnEh* Column, Integer W) const;
  Integer CalcIndicatorColWidth();
  bool CheckIndicatorColWidthChanged();
  Integer CalcColumnTitlesTextHeight();
  TCellAreaTypeEh GetCellAreaType(Integer ACol, Integer ARow, Integer& AreaCol, Integer& AreaRow);
  void UpdateViewScrollRowCount();
  void DistributeAutoFitRemainder(Integer Total, Integer Available);
  void ChangeScale(Integer M, Integer D, bool IsDpiChange) override;
  // The title, footer and empty-data fonts that follow the grid's take its new font.
  void FontChanged() override;
  // The frame's corner where both scroll bars meet.
  void PaintNonClient(TCanvas* ACanvas) override;
  // The data rows' box in grid coordinates: columns from the first data column, rows from TopDataOffset.
  TGridRect DataBox();
  TRect DataRect();
  void SaveBookmark();
  void RestoreBookmark();
  // Each listed column fitted to its title, cells and footers (DBGridEhColWidths.cpp); CheckRowCount < 0
  // reads every record, MaxWaitingTime 0 has no time limit.
  void OptimizeColsWidth(TColumnsEhList* ColumnsList, Integer CheckRowCount, Integer MaxWaitingTime);
  void OptimizeAllColsWidth(Integer CheckRowCount, Integer MaxWaitingTime);
  void OptimizeSelectedColsWidth(TColumnEh* Column, Integer MaxWaitingTime);

  // ---- loading status ----
  void StartLoadingStatus(const String& LoadingCaption, Integer RenderDuration, bool ShowCaption);
  void FinishLoadingStatus(Integer RenderDuration);
  bool ShowingLoadingMode() const { return FShowingLoadingMode; }
  const String& LoadingModeText() const { return FLoadingModeText; }

  // ---- the virtual operations the data grid introduces ----
  // Record moving by dragging in the indicator (DBGridEhScroll.cpp). A descendant may refuse a drag.
  virtual bool CanStartDataRowMoving(Integer SourRow, Integer DestRow, const TPoint& P) {
    (void)SourRow, (void)DestRow, (void)P;
    return true;
  }
  // The client x where the move line of a drop on grid row Row starts, and the tree level it stands for (-1
  // without a tree).
  virtual Integer GetDataRowMoveTreeLevel(Integer Row, const TPoint& Point, Integer& TreeLevel);
  virtual Integer GetDataRowHeight(Integer DataRow);
  virtual Integer CalcDefaultDataRowHeight();
  virtual bool FilterEditorAllowed();
  virtual bool IsCellSelected(Integer ACol, Integer ARow, const TBookmark& Bookmark, Integer DataCol);
  // Whether (X, Y) lies on the tree elements of a data row; unless CheckOnly, a press on the node's own box
  // expands or collapses it (DBGridEhTreeView.cpp).
  virtual bool CheckCellTreeElementClick(Integer X, Integer Y, bool CheckOnly);
  // A double click on a row's tree elements is two presses there, no cell double click.
  bool CellDblClickAllowed(TWMMouse& Message) override;
  virtual bool StartDataRowMoving(Integer X, Integer Y, bool CheckOnly);
  // The detail panel's button (DBGridEhRowDetail.cpp): at InCellX of the row being read in Column, and at a
  // mouse position in the grid.
  virtual bool RowDetailSignAtPos(Integer InCellX, TColumnEh* Column);
  virtual bool RowDetailSignHitTest(Integer X, Integer Y);
  // Row-panel mode (DBGridEhRowPanel.cpp): the column whose rectangle holds a position inside a master cell
  // (the whole rectangle for title-type cells, the data cell otherwise), the same with the rectangle, keeping
  // the current panel cell in view, and the columns ordered by their rectangles.
  TColumnEh* GetColumnInRowPanelAtPos(const TPoint& InCellPos, bool IsTitleTypeCell);
  // The column of the panel cell under the mouse in the hot-tracked master cell, or -1.
  Integer HotRowPanelCol() const { return FHotRowPanelCol; }
  TColumnEh* GetCellRectInRowPanelAtPos(const TPoint& InCellPos, TRect& ACellRect, bool IncludeLines);
  void ScrollRowPanelCellIntoView(Integer DataCol);
  void SetInRowPanelCol(Integer DataCol);
  Integer InRowPanelCol() const { return FInRowPanelCol; }
  void SortColumnsByRowPanelPlacement();
  std::vector<Integer> RowPanelCellOrder(bool UpToDown);
  // Tab and, with cell-to-cell navigation, Left and Right move between the panel's cells; True when used.
  bool RowPanelKeyDown(Word Key, TShiftState Shift);
  // A press on a record's master cell: the record and the panel cell under the point become current, then the
  // cell's in-cell control, the editor or the check box takes the press; True when it was such a press.
  bool RowPanelDataMouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  virtual void RowPanelCellMouseDown(TColumnEh* Column, TMouseButton Button, TShiftState Shift, Integer X, Integer Y,
                                     bool OnOldCell);
  void RowPanelDataMouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  // The data cell of a column in the current record's master cell, in client coordinates.
  TRect RowPanelCurrentDataCellRect(TColumnEh* Column);
  // A check-box cell steps its value (-1 with Shift) on the release over the pressed cell, or with
  // DblClickNextVal on a double click; the plain grid keeps the press of such a cell for its release.
  void CheckBoxCellMouseUp(TColumnEh* Column, TMouseButton Button, TShiftState Shift, bool OverPressedCell);
  void CheckBoxCellMouseDown(const TGridCoord& Cell, TMouseButton Button, TShiftState Shift);
  void CheckBoxCellMouseRelease(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  // What the first visible column gives up in a data row: the group indent, the tree elements, the detail
  // panel's button, and the open panel below the row's own height.
  void ExcludeRowDecorations(TAxisBarEh* AxisBar, Integer ARow, TRect& Rect);
  TRect CellEditRect(Integer ACol, Integer ARow) override;
  // A row panel scrolls sideways by pixels; a filter-row cell is selectable only while the filter row shows.
  bool IsSmoothHorzScroll() override;
  bool CanSelectCell(Integer ACol, Integer ARow) override;
  TRect RowPanelColumnRect(TColumnEh* Column, const TRect& ARect, bool DataCell);
  TGridDrawState RowPanelCellState(Integer ACol, Integer ARow, Integer DataCol, TGridDrawState State);
  void DrawRowPanelCellLines(const TRect& CR, const TRect& ARect, TColor LineColor);
  void FocusCell(Integer ACol, Integer ARow, bool MoveAnchor) override;
  // Places and shows or hides the detail panel's container under the current row.
  void UpdateRowDetailPanel();
  void ScrollRowDetailPanelIntoView();
  void CloseRowDetailPanel();
  // A scroll without a record move: the open detail panel follows its row.
  void AfterRolStartVisPosChanged() override;
  void ToggleRowDetailPanelAt(const TGridCoord& Cell);
  // The height the open panel adds to a data row (0 for every row but the current one).
  Integer RowDetailPanelHeightAt(Integer DataRow);
  virtual TCustomDBEditEh* CreateFilterEdit();
  virtual TDBGridSearchPanelEh* CreateSearchPanel();
  virtual bool ConfirmDeleteRecords();
  virtual bool UseExtendedScrolling();
  virtual String GetSearchPanelCellText(TColumnEh* Column);
  virtual TColCellParamsEh* GetColCellParamsEh();
  virtual Integer GetCellEditButtonAtPos(const TGridCoord& Cell, const TPoint& InCellPos);
  virtual Integer GetFullFooterRowCount() { return FFooterRowCount; }
  virtual Integer SubTitleRowCount();
  virtual Integer TitleRowCount() { return FOptions.Contains(dgTitles) ? 1 : 0; }
  virtual bool IndicatorColVisible();
  virtual bool AutoFitColWidthsWorks();
  virtual bool UseThemedSelectionForCell(const TGridDrawState& State) { return UseThemedSelection(State); }
  virtual bool DoMoveRecords(TBMListEh* BookmarkList, Integer DataRow, Integer TreeLevel, bool CheckOnly);
  virtual bool MoveDataRows(Integer DataRow, Integer TreeLevel, bool CheckOnly);
  // The grouping panel above the titles (grid/dbgrid/DBGridEhGroupView.cpp). UpdateGroupPanelPlacement answers whether
  // the top band's height changed.
  virtual bool UpdateGroupPanelPlacement();
  void GroupPanelChanged();
  void CalcGroupPanelLevelRects();
  Integer CalcFontLinesHeight(TFont* Font, Integer Lines, Integer Extra);
  // Where a drop at X lands among the level boxes: the level index, the insert line's height and top-left.
  void CalcGroupPanelInsertPos(Integer X, Integer Y, Integer& Index, Integer& LineHeight, TPoint& LinePos);
  // A column title dropped on the panel at level index Index: a new level (or the column's level moves there);
  // raises "Группировка по этому полю невозможна" for a column whose values cannot be compared.
  void GroupPanelDropColumn(TColumnEh* Column, Integer Index);
  // A level box dropped in the panel at Index, or back on the grid (the level goes, its column shows again).
  void GroupPanelDropLevel(Integer LevelIndex, Integer Index);
  void GroupPanelRemoveLevel(Integer LevelIndex);
  // Release of a pressed level box: the level's sort order reverses.
  virtual void GroupPanelTitleClick();
  // The active level whose box holds the client point, -1 when none.
  Integer GroupPanelLevelAt(Integer X, Integer Y);
  // The grouping view (grid/dbgrid/DBGridEhGroupRows.cpp): while grouping works with a level, grid row r shows item
  // r - TopDataOffset of the group tree's flat visible list.
  bool GroupingRowsActive();
  TGroupDataTreeNodeEh* GroupDataNodeOfRow(Integer ARow);
  // The node of the current row (nil without grouping rows).
  TGroupDataTreeNodeEh* CurGroupDataNode();
  TGroupDataTreeNodeEh* InstantReadCurDataNode();
  void UpdateExtraFirstColumnWidth();
  void SelectGroupDataNode(TGroupDataTreeNodeEh* Node, bool ShowCell);
  void SelectVisibleGroupDataNode(TGroupDataTreeNodeEh* Node, bool ShowCell);
  TGroupDataTreeNodeEh* SelectGroupDataNodeOfRecord(Integer RecViewNo, bool AutoExpand);
  void GroupDataNodeToDataSetPos();
  Integer GroupDataMoveBy(Integer Distance, bool AllowInsert);
  Integer CalcGroupDataRowHeight(TGroupDataTreeNodeEh* Node);
  virtual bool GroupRowKeyDown(Word& Key, TShiftState Shift);
  virtual bool GroupFooterRowKeyDown(Word& Key, TShiftState Shift);
  TRect GroupRowRect(Integer ACol, Integer ARow);
  virtual void CellClick(TColumnEh* Column);
  virtual void CheckCellHitSearchPanelData(TColumnEh* Column, bool& Accept);
  virtual void DoCheckTitleButton(Integer ACol, bool& Enabled);
  virtual void ClearSearchFilter();
  virtual void ColEnter();
  virtual void ColExit();
  virtual void UpdateGroupingRowCount();
  virtual void SizeChanged(Integer OldColCount, Integer OldRowCount);
  virtual void SortMarkingChanged();
  virtual void DoTitleBtnClick(Integer ACol, TColumnEh* Column);
  virtual void StopDataRowMoving(Integer X, Integer Y, bool Accept);
  virtual void FillSTFilterListValues(TColumnEh* Column, TStrings* Items);
  virtual void GetFooterParams(Integer DataCol, Integer Row, TColumnEh* Column, TFont* AFont, TColor& Background,
                               TAlignment& Alignment, const TGridDrawState& State, String& Text);
  virtual void DoGetTitleParams(TDBGridDrawTitleCellParamsEh* Params);
  virtual void GroupFooterAggregateMenuItemClick(TObject* Sender);
  virtual void SelectGroupRecords(TGroupDataTreeNodeEh* Node);
  virtual void InplaceSearchTimerTimer(TObject* Sender);
  virtual void GroupRowMouseDown(const TGridCoord& Cell, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  virtual void OutBoundaryMouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  virtual void TrackDataRowMoving(Integer X, Integer Y);
  // Shows (or moves) the line that marks where the dragged records would go.
  void ShowDataRowMoveLine();
  virtual void NavigatorPanelButtonClick(TNavigateBtnEh Button, bool& Processed);
  virtual void IndicatorColumnChanged(const TDBGridOptions& OldOptions);
  // The aggregate items of a run-time customizable group footer cell, appended to PopupMenu (the grid's own
  // group-footer menu, cleared first, when PopupMenu is nil).
  virtual void BuildGroupFooterAggregateMenu(TGridDataGroupFooterColumnItemEh* Item, TPopupMenu*& PopupMenu);
  virtual void DoSelectionChanged();
  void UpdateSelectionActive() override;
  virtual void ApplyFilterEditorText(Integer Index);
  virtual void ApplySearchFilter(const String& Text);
  // A drag in the grouping panel: of the level box Index (FGroupDataMovingIndex), or of the column title being
  // moved when Index is -1.
  virtual void StartGroupPanelTitleMoving(Integer Index, Integer X, Integer Y);
  void GroupPanelTitleMoving(TShiftState Shift, Integer X, Integer Y);
  void StopGroupPanelTitleMoving(Integer X, Integer Y, bool Accept);
  bool CheckColumnMove(Integer& FromIndex, Integer& ToIndex, const TPoint& P) override;
  // The mouse moving over the grouping panel or dragging into it; true when it took the move.
  bool GroupPanelMouseMove(TShiftState Shift, Integer X, Integer Y);
  // The in-title filter button of a grouping panel box in client coordinates (empty without one).
  TRect GroupPanelFilterButtonRect(Integer LevelIndex);
  // Registers a text the cells of its columns highlight (the list does not own it) / removes it.
  void AddHighlightTextParams(TGridHighlightTextParamsEh* Params);
  void RemoveHighlightTextParams(TGridHighlightTextParamsEh* Params);
  // Row-panel mouse (grid/dbgrid/DBGridEhRowPanel.cpp): sizing and moving cells inside the panel, title clicks.
  // Each handler answers true when it took the event.
  void RowPanelSizingState(Integer X, Integer Y, Integer& Ofs, Integer& Pos, Integer& Index, TGridStateEh& State);
  void RowPanelFitColumnWidth(Integer Index);
  bool RowPanelTitleMouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  bool RowPanelMouseMove(TShiftState Shift, Integer X, Integer Y);
  bool RowPanelMouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  bool RowPanelTitleMouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void CalcSizingLineBounds(Integer& Start, Integer& Stop) override;
  void InitSizingLinePositions() override;
  virtual void StartRowPanelColumnMove(TShiftState Shift, Integer X, Integer DataCol, Integer Y);
  virtual void StartRowPanelColumnMoveAt(TShiftState Shift, Integer X, const TRect& Rect, Integer DataCol, Integer Y);
  virtual void RowPanelColumnMoving(TShiftState Shift, Integer X, Integer Y);
  virtual void EndRowPanelColumnMove(bool Accept);
  void DrawRowPanelMoveMarker(bool Show);
  // The title row's master cell and the move target's marker point in client coordinates.
  TRect RowPanelTitleMasterRect();
  TPoint RowPanelMoveMarkerPos();
  virtual void ScrollWhileSelecting(Integer X, Integer Y);
  virtual void TitleClick(TColumnEh* Column);
  virtual void UpdateDataRowHeight(Integer DataRow);
  virtual void ShowFilterEditorForColumn(Integer Index);
  virtual void UpdateSearchPanelLanguageTexts();
  virtual void UpdateRowCount();
  virtual void SyncGroupingRowWithDataSet();
  virtual void EmptyHook() {}
  virtual Integer DefaultCalcIndicatorRowNumAreaWidth();
  virtual bool DefaultMoveDataRows(TBMListEh* BookmarkList, Integer ToRecNo, Integer TreeLevel, bool CheckOnly);
  virtual TPopupMenu* GetCellPopupMenu(const TPoint& MousePos, const TGridCoord& Cell, const TPoint& InCellMousePos,
                                       const TCellAreaTypeEh& CellAreaType, const TGridCoord& InAreaCell,
                                       bool InplaceEditorVisible, TColumnEh* AColumn,
                                       TGroupDataTreeNodeEh* AGroupDataNode);
  virtual String GetFooterValue(Integer Row, TColumnEh* Column);
  virtual Integer InRowPanelLineHeight();
  virtual TPopupMenu* InternalGetCellPopupMenu(const TPoint& MousePos, const TGridCoord& Cell,
                                               const TPoint& InCellMousePos, const TCellAreaTypeEh& CellAreaType,
                                               const TGridCoord& InAreaCell, bool InplaceEditorVisible,
                                               TColumnEh* AColumn, TGroupDataTreeNodeEh* AGroupDataNode);
  virtual bool IsFindDialogShowAsModal() { return true; }
  // Opens the find dialog for Text through the centre (a data set's handler may take it over).
  void ShowFindDialog(const String& Text, bool Modal);
  // Shows the filter row's editor and passes it a typed character.
  void ForwardCharToFilterEditor(Char Ch);
  virtual bool IsUseMultiTitle();
  virtual bool LocateText(TCustomDBGridEh* AGrid, const String& FieldName, const String& Text,
                          const TLocateTextOptionsEh& Options, TLocateTextDirectionEh Direction,
                          TLocateTextMatchingEh Matching, TLocateTextTreeFindRangeEh TreeFindRange, Integer TimeOut,
                          const TLocateTextCheckValueEventEh& CheckValueEvent = TLocateTextCheckValueEventEh());
  virtual bool ScrollBarPanel();
  virtual void BuildCellPopupMenu(TPopupMenu* PopupMenu, const TGridCoord& Cell, const TCellAreaTypeEh& CellAreaType,
                                  TColumnEh* AColumn);
  virtual void CenterCurRowInView();
  virtual void CheckCellHitSearchPanelText(const String& Text, bool& Accept);
  virtual void ClearSortMarkers();
  virtual void DefaultApplyFilter();
  virtual void DefaultApplySorting();
  virtual void DefaultBuildIndicatorTitleMenu(TPopupMenu*& PopupMenu);
  void BuildIndicatorTitleMenu(TPopupMenu*& PopupMenu);
  virtual void DefaultCheckCellHitSearchPanelData(TColumnEh* Column, bool& Accept);
  virtual void DefaultFillSTFilterListCommandValues(TColumnEh* Column, TStrings* Items);
  virtual void DefaultFillSTFilterListDataValues(TColumnEh* Column, TStrings* Items);
  virtual void DefaultFillSTFilterListValues(TColumnEh* Column, TStrings* Items);
  virtual void DefaultIndicatorTitleMouseDown(const TGridCoord& Cell, TMouseButton Button, TShiftState Shift,
                                              Integer X, Integer Y);
  virtual void InternalBuildCellPopupMenu(TPopupMenu* PopupMenu, const TGridCoord& Cell,
                                          const TCellAreaTypeEh& CellAreaType, TColumnEh* AColumn);
  // Layout persistence (DBGridEhLayoutStore.cpp): the settings tree.
  virtual void ReadSettings(TSettingsKeeperEh* Keeper);
  virtual void ReadSettings(TSettingsKeeperEh* Keeper, TDBGridEhSettingsKeeperOptions GridOptions,
                            TColumnEhSettingsKeeperOptions ColumnOptions);
  virtual void ReadGridSettings(TSettingsKeeperEh* Keeper, TDBGridEhSettingsKeeperOptions Options);
  virtual void ReadSearchPanelSettings(TSettingsKeeperEh* Keeper, TDBGridEhSettingsKeeperOptions Options);
  virtual void ReadColumnsSettings(TSettingsKeeperEh* Keeper, TColumnEhSettingsKeeperOptions Options);
  virtual void ReadColumnSettings(TSettingsKeeperEh* Keeper, TColumnEh* Column, TColumnEhSettingsKeeperOptions Options);
  virtual TSettingsKeeperEh* WriteSettings(TSettingsKeeperEh* Keeper);
  virtual TSettingsKeeperEh* WriteSettings(TSettingsKeeperEh* Keeper, TDBGridEhSettingsKeeperOptions GridOptions,
                                           TColumnEhSettingsKeeperOptions ColumnOptions);
  virtual TSettingsKeeperEh* WriteGridSettings(TSettingsKeeperEh* Keeper, TDBGridEhSettingsKeeperOptions Options);
  virtual TSettingsKeeperEh* WriteSearchPanelSettings(TSettingsKeeperEh* Keeper,
                                                      TDBGridEhSettingsKeeperOptions Options);
  virtual TSettingsKeeperEh* WriteColumnsSettings(TSettingsKeeperEh* Keeper, TColumnEhSettingsKeeperOptions Options);
  virtual TSettingsKeeperEh* WriteColumnSettings(TSettingsKeeperEh* Keeper, TColumnEh* Column,
                                                 TColumnEhSettingsKeeperOptions Options);
  // The registry and INI stores: one comma-separated value per column, and the row height.
  void SaveColumnsLayout(TRegIniFile* ARegIni);
  void SaveColumnsLayout(TCustomIniFile* ACustIni, const String& Section);
  void SaveColumnsLayoutIni(const String& IniFileName, const String& Section, bool DeleteSection);
  void RestoreColumnsLayout(TRegIniFile* ARegIni, TColumnEhRestoreParams RestoreParams);
  void RestoreColumnsLayout(TCustomIniFile* ACustIni, const String& Section, TColumnEhRestoreParams RestoreParams);
  void RestoreColumnsLayoutIni(const String& IniFileName, const String& Section, TColumnEhRestoreParams RestoreParams);
  void SaveGridLayout(TRegIniFile* ARegIni);
  void SaveGridLayout(TCustomIniFile* ACustIni, const String& Section);
  void SaveGridLayoutIni(const String& IniFileName, const String& Section, bool DeleteSection);
  void RestoreGridLayout(TRegIniFile* ARegIni, TDBGridEhRestoreParams RestoreParams);
  void RestoreGridLayout(TCustomIniFile* ACustIni, const String& Section, TDBGridEhRestoreParams RestoreParams);
  void RestoreGridLayoutIni(const String& IniFileName, const String& Section, TDBGridEhRestoreParams RestoreParams);
  // The default options of the one-argument WriteSettings.
  virtual void RestoreVertPos(const String& KeyFieldNames);
  virtual void SaveVertPos(const String& FieldName);
  virtual void UpdateAllDataRowHeights();
  virtual void UpdateAllGridDataRowHeights();
  virtual void UpdateFooterRowHeights();
  virtual void UpdateGroupFooterRowHeights();
  // The view-scroll and instant-read operations of the data reactions.
  virtual Integer InstantReadRecordCount();
  virtual Integer DataRowCount();
  // The data set's record number shown on a data row (0 without an active link).
  Integer DataRowToRecNo(Integer DataRow);
  // Column lines follow dgColLines, row lines dgRowLines; grid boundaries show both.
  bool LinesVisible(bool Horz) override;
  virtual bool RequireExternalSorting();
  virtual void SetSortMarkedColumns();

  // ---- overrides of the axis grid and the engine ----
  void Loaded() override;
  void CreateWnd() override;
  void RebuildAxisBarLayout() override;
  void UpdateColumnCellWidths() override;
  void ColWidthsChanged() override;
  void ChangeColWidth(Integer ACol, Integer NewWidth) override;
  void ColumnMoved(Integer FromIndex, Integer ToIndex) override;
  void SyncCurrentRowWithDataSet() override;
  void DataLinkActiveChanged(bool Active) override;
  void DataSetDataChanged() override;
  void DataSetScrolledBy(Integer Distance) override;
  void UpdateScrollBars() override;
  // A data row the user sized becomes the new height of every data row.
  void RowHeightsChanged() override;
  void CalcVertScrollBarParams(Integer& Position, Integer& Min, Integer& Max, Integer& PageSize) override;
  void ScrollAnchorByDirections(Integer Directions) override;
  void InvalidateEditor() override;
  bool CanEditModify() override;
  bool CanEditShow() override;
  Integer GetHorzLineWidth() override;
  Integer GetVertLineWidth() override;
  bool IsTabStop(Integer ACol) override;
  String GetEditMask(Integer ACol, Integer ARow) override;
  String GetEditText(Integer ACol, Integer ARow) override;
  void GetAxisBarsPropertyName(String& Name) override { Name = "Columns"; }
  bool CanEditAxisBar(Integer Index) override;
  bool IsDataEditorAllowed() override;
  TAxisBarDefValuesEh* CreateAxisBarDefValues() override;
  TGridAxisBarsEh* CreateAxisBars() override;
  TAxisColCellParamsEh* CreateColCellParams() override { return new TColCellParamsEh; }
  TAxisGridDataLinkEh* CreateDataLink() override { return new TGridDataLinkEh(this); }
  TInplaceEdit* CreateEditor() override;
  TGridLineColorsEh* CreateGridLineColors() override;
  TAlignment GetDefaultTitleAlignment() override;
  TColor GetFixedColor() override;
  TAxisBarEh* GetTitleAxisBarAtPos(Integer X, Integer Y) override;
  Integer GetInCellButtonTransparency(const TGridCoord& Cell, TCellButtonEh* Button, TAxisColCellParamsEh* Params,
                                      TAxisBarEh* AxisBar) override;
  Integer GetSelectedIndex() override;
  void SetSelectedIndex(Integer Value) override;
  Integer GetSortMarkerStyle() override;
  TFont* GetTitleFont() override;
  bool GetFixed3D() override { return FOptionsEh.Contains(dghFixed3D); }
  bool UseMemTableViewScroll() override;
  // In view scrolling the rows are the table's records and the scroll bar's range ends with the last of them.
  bool ScrollStopsAtDataEnd(bool Vert) override { return Vert && UseMemTableViewScroll(); }
  void AxisBarsNotify(TCollectionItem* Item) override;
  void GetAxisBarCellCoord(TAxisBarEh* AxisBar, Integer& ACol, Integer& ARow) override;
  void ResetAxisBarLookupCache(TAxisBarEh* AxisBar) override;
  void UpdatePlaceBoxListForCell(Integer ACol, Integer ARow, TInCellPlaceBoxEh* PlaceBox) override;
  void GetCellEditorRect(Integer ACol, Integer ARow, TRect& Rect, TAxisBarEh* AxisBar) override;
  void GetCellParams(TAxisBarEh* AxisBar, TFont* AFont, TGridDrawState& State, TColor& Background) override;
  // A current row moved by the user or the keyboard moves the data set to that row's record.
  void CurrentCellMoved(const TGridCoord& OldCurrent) override;
  void DefaultCellMouseClick(const TGridCoord& Cell, TMouseButton Button, TShiftState Shift, const TRect& ACellRect,
                             const TPoint& GridMousePos, const TPoint& CellMousePos) override;

  // ---- keyboard, mouse, wheel and hints (DBGridEhInput.cpp) ----
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(Char& Key) override;
  void KeyUp(Word& Key, TShiftState Shift) override;
  // A left press and release on the same column title reports the title click (unless the column moved) and
  // cycles its sort marker; presses on data rows move the record and build record selections.
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  // Live column sizing, the sizing of frozen columns past the client edge, column selection over the titles'
  // bottom band and rectangle selection by dragging over the data (DBGridEhInput.cpp).
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  TCursor GetHitTestCursor(const TPoint& HitTest) override;
  void CalcSizingState(Integer X, Integer Y, TGridStateEh& State, Integer& SizingIndex, Integer& SizingPos,
                       Integer& SizingOfs) override;
  virtual void CalcFrozenColSizingState(Integer X, Integer Y, Integer& Ofs, Integer& Pos, Integer& Index,
                                        TDBGridEhState& State);
  bool IsOverGridSizingSpot(Integer X, Integer Y);
  bool DesignHitTest(Integer X, Integer Y) override;
  void DrawSizingLine() override;
  void CancelMode() override;
  void GridTimerTimer(TObject* Sender) override;
  bool CanStartColMove(Integer& FromIndex, Integer& ToIndex, const TPoint& P) override;
  // The hot cell follows the mouse; with dghHotTrack and a highlighted row the whole old and new rows repaint.
  void UpdateHotTrack(Integer X, Integer Y) override;
  void FillHotTrackSpot(TGridHotTrackSpotEh* Spot, Integer X, Integer Y) override;
  bool CanHotTrackCell(Integer ACol, Integer ARow) override;
  TAxisBarEh* HotTrackAxisBar() const { return FHotTrackAxisBar; }
  Integer HotTrackEditButton() const { return FHotTrackEditButton; }
  // Leaving the grid cancels an untouched new record (dgCancelOnExit) or posts the edit; a post that fails
  // keeps the focus in the grid.
  void DoExit() override;
  bool DoMouseWheelDown(TShiftState Shift, const TPoint& MousePos) override;
  bool DoMouseWheelUp(TShiftState Shift, const TPoint& MousePos) override;
  bool MouseWheelStep(Integer Direction, TShiftState Shift, const TPoint& MousePos);
  void WndProc(TMessage& Message) override;
  // Moves the data set by Distance records; False when it could not move at all.
  bool MoveBy(Integer Distance);
  void MoveBySelecting(bool Select, Integer Distance, bool RowSelection, bool ToEnd);
  void MoveToColumn(Integer DataCol, Integer Direction, bool Select);
  void ClearAllSelection();
  void ClearSelectionIfNeeded();
  const String& GetCompleteKeyPress() const { return FCompleteKeyPress; }
  Integer VisibleDataRowCount();
  // The text a title hint shows at Cell, or "" when the title shows whole (client coordinates in R).
  String TitleHintText(const TGridCoord& Cell, TRect& R);
  // The record delete of Ctrl+Delete; True when something was deleted.
  bool DeleteCurrentRecords();

 protected:
  void NextRowStep(bool Select, TShiftState Shift);
  void PriorRowStep(TShiftState Shift);
  void TabStep(bool GoForward);
  bool CanChangeDataThroughKeys();
  void WMCharData(TMessage& Message);
  void CMHintShowData(TMessage& Message);

 public:
  // ---- sorting (DBGridEhSort.cpp) ----
  void TitleClickSorting(TColumnEh* Column, TShiftState Shift);
  void GetSortValue(Variant& VarValue, Integer Index);

  // ---- incremental search (DBGridEhSearch.cpp) ----
  void StartInplaceSearch(const String& ss, Integer TimeOut, TLocateTextDirectionEh InpsDirection);
  void StopInplaceSearch();
  void RestartInplaceSearchTimer();
  void StopInplaceSearchTimer();
  const String& InplaceSearchText() const { return FInplaceSearchText; }
  bool InplaceSearchTimerRunning() const { return FInplaceSearchTimerActive; }

  // ---- the scroll-bar panels and the navigator strip (DBGridEhNavigator.cpp) ----
  TDBGridEhScrollBarPanelControl* HorzScrollBarPanel() const;
  // The strip follows the horizontal scroll bar's extra-panel settings, the grid's data source and lines.
  void UpdateScrollBarPanels() override;
  // Gives the navigator strip the grid's data source, lines colour and the extra panel's settings (making the strip
  // when the extra panel is shown).
  void UpdateNavigatorPanel();
  // Inserts a record before the current one / appends one at the end (the navigator's Insert button).
  void DataInsert();
  void DataAppend();

  // ---- scrolling and position keeping (DBGridEhScroll.cpp) ----
  void VertScrollBarMessage(Integer ScrollCode, Integer Pos) override;
  // How often the data rows were scrolled by moving pixels rather than repainted whole.
  Integer PixelScrollCount() const { return FPixelScrollCount; }
  void SetValueFromPrevRecord();

  // The column being moved shows as a floating copy of its title with a drop arrow (DBGridEhToolCtrls.h).
  void ShowMoveLine() override;
  void HideMoveLine() override;

  // ---- popup menus (DBGridEhMenus.cpp) ----
  void DoContextPopup(const TPoint& MousePos, bool& Handled) override;
  TDBGridEhCenter* ActualCenter() const;

  // ---- events ----
  TDBGridEhNotifyEvent OnActiveGroupingStructChanged;
  TDBGridEhAdvDrawColumnDataEvent OnAdvDrawDataCell;
  TNotifyEvent OnApplyFilter;
  TDBGridEhBuildIndicatorTitleMenu OnBuildIndicatorTitleMenu;
  TDBGridEhClickEvent OnCellClick;
  TCheckTitleEhBtnEvent OnCheckButton;
  TDBGridEhCheckRowHaveDetailPanelEvent OnCheckRowHaveDetailPanel;
  TNotifyEvent OnColEnter;
  TNotifyEvent OnColExit;
  TMovedEvent OnColumnMoved;
  TNotifyEvent OnColWidthsChanged;
  TGridDataGroupFooterItemAggregateValueEvent OnDataGroupFooterAggregateValue;
  TGridDataGroupFooterItemFinalizeValueEvent OnDataGroupFooterFinalizeValue;
  TGridDataGroupFooterItemToDisplayTextEvent OnDataGroupFooterToDisplayText;
  TDBGridEhDataGroupGetGroupRowTextEvent OnDataGroupGetRowText;
  TDBGridEhDataGroupGetGroupRowParamsEvent OnDataGroupGetRowParams;
  TDBGridEhDataGroupGetGroupFooterParamsEvent OnDataGroupGetFooterParams;
  TDrawColumnEhCellEvent OnDrawColumnCell;
  TDrawDataCellEvent OnDrawDataCell;
  TDrawFooterCellEvent OnDrawFooterCell;
  TDBGridEhDataHintShowEvent OnDataHintShow;
  TDBGridDrawTitleEventEh OnDrawTitleCell;
  TDBGridEhFillSTFilterListValuesEvent OnFillSTFilterListValues;
  TGetBtnEhParamsEvent OnGetBtnParams;
  TGetCellEhParamsEvent OnGetCellParams;
  TGetFooterParamsEvent OnGetFooterParams;
  TGetDBGridEhRowHeightEvent OnGetRowHeight;
  TDBGridGetDrawTitleParamsEventEh OnGetTitleParams;
  TGridEhCellMouseEvent OnIndicatorTitleMouseDown;
  TGridMoveRecordsEventEh OnMoveRecords;
  TDBGridNavigatorPanelButtonClickEventEh OnNavigatorPanelButtonClick;
  TNotifyEvent OnSelectionChanged;
  TDBGridEhHintShowPauseEvent OnHintShowPause;
  TDBGridEhRowDetailPanelHideEvent OnRowDetailPanelHide;
  TDBGridEhRowDetailPanelShowEvent OnRowDetailPanelShow;
  TNotifyEvent OnSortMarkingChanged;
  TNotifyEvent OnSumListAfterRecalcAll;
  TNotifyEvent OnSumListRecalcAll;
  TTitleEhClickEvent OnTitleBtnClick;
  TDBGridEhClickEvent OnTitleClick;
  TDBGridSelectedRowsItemChangedEh OnSelectedRowsItemChanged;

  // ---- Drawing ----
  // The paint entry, the cell drawers and what they use (DBGridEhDraw*.cpp).
  void Paint() override;
  void DrawCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState State) override;
  void FillEmptyArea(Integer ACol, Integer ARow, const TRect& ARect) override;
  virtual bool CanDrawFocusRowRect();
  virtual TColor GetColumnColor(TColumnEh* Column);
  virtual TColor GetColumnFontColor(TColumnEh* Column, const TGridDrawState& State);
  virtual void GetThemedSelectionDetails(Integer SelectionStyle, const TGridDrawState& State, Integer& Details);
  virtual TColor HighlightFixedCellColor(TColor AColor, const TGridDrawState& State);
  virtual bool IsDrawCellByThemes(Integer ACol, Integer ARow, const TGridDrawState& State);
  virtual Integer DrawRowDetailPanelArea(const TRect& ARect, Integer DataRow);
  virtual void DrawThemedSelection(TCanvas* ACanvas, const TRect& ARect, const TGridDrawState& State);
  virtual void DrawTreeElements(Integer DataCol, Integer DataRow, const TRect& ARect, const TGridDrawState& State);
  // The boxes of the record being read; ContinuationOnly draws only the lines that go on below the row.
  void DrawTreeElementsArea(TCanvas* ACanvas, const TRect& ARect, bool ContinuationOnly, bool DrawLines);
  // One element (code 0..14 of DrawTreeElementEh) in the grid's glyph style, mirrored in right-to-left mode.
  virtual void DrawTreeElementBiDi(TCanvas* ACanvas, const TRect& ARect, Integer Code, bool DotPhase);
  // The grid's in-memory table while its view is a tree (and grouping does not work), else nullptr.
  IMemTableEh* TreeViewTable();
  // Posts, then opens or closes (Change) the node of the table's view row; the current record stays, or moves
  // to the node that hides it, and the rows above keep their place on the screen.
  void SetTreeNodeExpandedAt(Integer ViewRow, bool Change, bool Expanded);
  // The keypad's *, + and -: the current node of a tree shown row by row, else the row detail panel.
  bool TreeNodeKeyDown(Word Key, TShiftState Shift);
  // Whether a typed *, + or - belongs to those keys (and so opens no editor).
  bool TreeNodeCharTaken(Char Ch);
  void DblClick() override;
  virtual void DrawColumnCell(const TRect& Rect, Integer DataCol, TColumnEh* Column, const TGridDrawState& State);
  virtual void DrawColumnTitleContent(const TRect& ARect, TColumnEh* Column, TDBGridDrawTitleCellParamsEh* Params);
  virtual void DrawRowPanelCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState State);
  virtual void DrawDataAreaCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState State);
  virtual void DrawDropDownGlyph(TCanvas* ACanvas, const TRect& ARect, bool Lighter);
  virtual void DrawFocusRectClipped(TCanvas* ACanvas, const TRect& ARect, const TRect* ClipRect);
  virtual void DrawRowPanelFooterRow(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState State);
  virtual void DrawFooterAreaCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState State);
  virtual void DrawGroupRowIndent(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState State);
  virtual void DrawGroupDataRow(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState State);
  virtual void DrawGroupFooterRow(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState State);
  virtual void DrawGroupFooterCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState State);
  virtual void DrawIndicatorAreaCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState State);
  virtual void DrawIndicatorDropDownSign(TCanvas* ACanvas, const TRect& ARect);
  virtual void DrawMatchCountBadge(TCanvas* ACanvas, const TRect& ARect, Integer Count);
  // Marks the search panel's hits in a data cell's text (MarkCurrent: the cell is the current one).
  virtual void DrawSearchPanelMatches(TColumnEh* Column, const TRect& ARect, TColCellParamsEh* Params, bool WordWrap,
                                      bool MarkCurrent);
  virtual void DrawIndicatorImage(TCanvas* ACanvas, const TRect& ARect, Integer ImageKind);
  virtual void DrawFilterCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState State);
  virtual void DrawRowPanelTitleCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState State);
  virtual void DrawTitleAreaCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState State);
  virtual void DrawGroupPanelTitle(TCanvas* ACanvas, const TRect& ARect, TGridDataGroupLevelEh* Level);
  void DrawTopOutBoundaryData(const TRect& ARect) override;
  virtual void FillMultiTitleNodeDrawParams(TDBGridDrawTitleCellParamsEh* Params, const TRect& ARect);
  virtual void FillTitleCellDrawParams(TDBGridDrawTitleCellParamsEh* Params, TColumnEh* Column,
                                       const TGridDrawState& State);
  virtual void DrawDataCell(const TRect& Rect, TField* Field, const TGridDrawState& State);
  virtual void DefaultDrawColumnDataCell(const TGridCoord& Cell, const TGridCoord& AreaCell, TColumnEh* Column,
                                         const TRect& AreaRect, TColCellParamsEh* Params);
  virtual void DefaultDrawFooterCell(const TRect& Rect, Integer DataCol, Integer Row, TColumnEh* Column,
                                     const TGridDrawState& State);
  virtual void DefaultDrawTitleCell(TCanvas* ACanvas, const TRect& ARect, TDBGridDrawTitleCellParamsEh* Params);
  virtual void DrawColumnDataCellBackground(const TGridCoord& Cell, const TGridCoord& AreaCell, TColumnEh* Column,
                                            const TRect& AreaRect, TColCellParamsEh* Params);
  virtual void DrawColumnDataCellMainContent(const TGridCoord& Cell, const TGridCoord& AreaCell, TColumnEh* Column,
                                             const TRect& AreaRect, TColCellParamsEh* Params);
  virtual void DrawTitleCellBackground(TCanvas* ACanvas, const TRect& ARect, TDBGridDrawTitleCellParamsEh* Params);
  virtual void DrawTitleCellForeground(TCanvas* ACanvas, const TRect& ARect, TDBGridDrawTitleCellParamsEh* Params);
  virtual bool IsDrawEditButton(TColumnEh* Column, Integer ARow);
  virtual bool HighlightGroupDataCellColor(Integer DataCol, Integer DataRow, TFont* AFont, TColor& AColor,
                                           const TGridDrawState& State);
  void DefaultDrawColumnCell(const TRect& Rect, Integer DataCol, TColumnEh* Column, const TGridDrawState& State);
  void DefaultDrawDataCell(const TRect& Rect, TField* Field, const TGridDrawState& State);
  bool CheckColumnDuplicateValues(TColumnEh* Column, Integer DataRow);
  bool HighlightDataCellColor(Integer DataCol, Integer DataRow, TFont* AFont, TColor& AColor,
                              const TGridDrawState& State) override;
  bool CheckFillDataCell(const TGridCoord& Cell, const TGridCoord& AreaCell, TAxisColCellParamsEh* Params,
                         const TRect& AreaRect, TAxisBarEh* AxisBar) override;
  Integer GetCellTreeElmentsAreaWidth() override;
  TGridCellFillStyleEh GetFixedCellFillStyle() override;
  void FillFixedDataCellBackground(const TRect& ARect, bool Highlight, TAxisColCellParamsEh* Params,
                                   bool Fixed) override;
  bool IsCell3D(Integer ACol, Integer ARow, const TGridDrawState& State) override;
  void DataSetEditingChanged() override;
  void UpdateCellTextBoundsAtPos(Integer ACol, Integer ARow) override;
  void UpdateCellTextBoundsForCell(Integer ACol, Integer ARow, TAxisBarEh* AxisBar) override;
  void GetCellLineParams(Integer ACol, Integer ARow, bool& ExtendToCorner, TColor& Color, bool& Visible,
                         TGridCellBorderTypeEh BorderType) override;
  // Drawing helpers and state of the cell drawers.
  TDBGridEhStyle* ActualStyle() const;
  void StyleEhChanged();
  void TitleRowMetricsChanged();
  void TitleImagesChanging(TCustomImageList* OldList, TCustomImageList* NewList);
  bool SelfChangingTitleFont() const { return FSelfChangingTitleFont; }
  bool SelfChangingFooterFont() const { return FSelfChangingFooterFont; }
  TColor InternalFixedFontColor() const { return FInternalFixedFontColor; }
  bool SearchPanelActive() const;
  Integer SearchPanelFoundColumnIndex() const;
  void SetSearchPanelFoundColumn(Integer Index);
  bool STFilterEditing() const { return FFilterEditMode; }
  TDBGridEhSelectionType SelectionType() const;
  bool DataCellSelected(Integer DataCol, const TBookmark& Bookmark);
  bool IsNormalState();
  bool UseThemedSelectionForCell(Integer ACol, Integer ARow, const TGridDrawState& State);
  bool IsDrawCellByThemes(Integer ACol, Integer ARow, bool Is3D, const TCellAreaTypeEh& Area,
                          const TGridDrawState& State);
  bool IsTitleDrawnByThemes();
  bool HighlightDataCellColor(Integer DataCol, Integer DataRow, const String& Value, TGridDrawState AState,
                              TColor& AColor, TFont* AFont);
  bool HighlightFixedCellColor(Integer ACol, Integer ARow, TFont* AFont, TColor& AColor, bool Selected,
                               const TGridDrawState& State, const TCellAreaTypeEh& Area);
  bool CheckColumnDuplicateValues(TColumnEh* Column, Integer DataRow, bool CheckPrevRow, String& Value);
  void InstantReadRecordEnter(Integer DataRow);
  void InstantReadRecordLeave();
  bool IsCurrentDataRow(Integer DataRow);
  void DrawMultiTitleParents(TDBGridMultiTitleNodeEh* Child, const TRect& ChildBand);
  TDBGridDrawTitleCellParamsEh* TitleDrawParams();
  TDBGridMultiTitleNodeEh* LeafNode(Integer DataCol) const;
  Integer CalcMultiTitleNodeHeights(TDBGridMultiTitleNodeEh* Node);
  void RunLoadingFade(TBitmap* From, TBitmap* To, Integer Duration);
  // Texts marked in the cells of their columns (TGridHighlightTextParamsEh items, owned by the list).
  TObjectListEh* HighlightTextParamsList() const { return FHighlightTextParamsList.get(); }
  TCanvas* FMeasureCanvas = nullptr;
  std::vector<char> FCheckedDuplicates;
  std::vector<Integer> FInstantReadStack;
  // ---- end of Drawing ----

  // ---- view-scroll mode (grid/dbgrid/DBGridEhScroll.cpp) ----
  // The in-memory table whose view rows are the grid's data rows, or nil when the grid shows the link's buffer.
  IMemTableEh* ViewScrollMemTable();
  // Asks the in-memory table for the records still needed to fill the client area (read on demand by a data
  // driver), one call at a time.
  void FetchVisibleRecords();
  // Follows the data set's in-memory table interface: registers the grid for the view events of the one shown.
  void UpdateMemTableLink() { UpdateViewEventReceiver(); }
  // The current record's data row, in either mode (while a row is read, the row the reading started from).
  Integer CurDataRow();
  // The number of records the data rows show: the table's view rows, or the records of the link's buffer.
  Integer ShownRecordCount();
  // Receiver of the table's view events: keeps the grid's rows in step without reloading.
  void MTViewDataEvent(Integer RecNum, TMTViewEventTypeEh EventType, Integer OldRecNum);
  bool BookmarkInVisibleView(const TBookmark& Bookmark);
  void UpdateViewEventReceiver();
  std::unique_ptr<TComponent> FViewEventReceiver;
  TDataSet* FViewEventDataSet = nullptr;
  // ---- end of view-scroll mode ----

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void DefineProperties(TFiler* Filer) override;
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  void ReadState(TReader* Reader) override;
  void SyncColumnSizingOptions(const TDBGridOptions& O, TDBGridEhOptions E);
  void ApplyBaseGridOptions(TDBGridOptions& Value);
  void MeasureDefaultRowHeight();
  void AutoFitColumns();
  void UpdateFixedRowHeights(Integer& FixedHeight);
  // Hooks of the grouping view into the row model, painting and input (grid/dbgrid/DBGridEhGroupRows.cpp).
  void LayoutGroupingRows();
  bool DrawGroupingCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState State);
  void GroupingCurrentCellMoved();
  bool GroupingKeyDown(Word& Key, TShiftState Shift);
  void FilterRowEntryStep(Word& Key, TShiftState Shift);
  void RowDetailPanelFocusStep();
  bool KeypadExpandStep(Word Key);
  bool GroupingMouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void DrawGroupLevelBoxes(const TRect& ARect, Integer ARow, Integer Boxes, TColor BottomColor);

 private:
  void Construct();
  bool LiveColSizing();
  Integer OptimizedTitleWidth(TColumnEh* Column);
  Integer OptimizedCellWidth(TColumnEh* Column);
  void ReplaceScrollBarPanels();

  // Private fields of the data grid.
  TDBGridEhAllowedSelections FAllowedSelections{gstRecordBookmarks, gstRectangle, gstColumns, gstAll};
  bool FAutoDrag = false;
  bool FSelectedCellPressed = false;
  std::unique_ptr<TBookmarkListEh> FBookmarks;
  TDBGridEhCenter* FCenter = nullptr;
  String FCompleteKeyPress;
  Integer FContraColCount = 0;
  bool FCurGroupDataListBof = false;
  bool FCurGroupDataListEof = false;
  TGroupDataTreeNodeEh* FCurGroupDataNode = nullptr;
  bool FGroupingRowsShown = false;
  TColumnEh* FGroupPanelDragColumn = nullptr;
  TGroupDataTreeNodeEh* FPopupGroupDataNode = nullptr;
  TDBGridEhDataGroupsEh* FDataGrouping = nullptr;
  std::unique_ptr<TObjectListEh> FDrawnGroupList;
  bool FDSMouseCapture = false;
  TGridEditActionsEh FEditActions;
  TEditButtonsShowOptionsEh FEditButtonsShowOptions;
  TGridEmptyDataInfoEh* FEmptyDataInfo = nullptr;
  TColor FEvenRowColor = clWindow;
  bool FEvenRowColorStored = false;
  bool FFetchingRecords = false;
  Integer FFilterCol = -1;
  TCustomDBEditEh* FFilterEdit = nullptr;
  bool FFilterEditMode = false;
  TDBGridFooterParamsEh* FFooterParams = nullptr;
  TGridRowPanelEh* FGridRowPanel = nullptr;
  std::unique_ptr<TObjectListEh> FHighlightTextParamsList;
  bool FInColExit = false;
  Byte FIndicatorOffset = 1;
  TDBGridEhIndicatorOptions FIndicatorOptions{gioShowRowIndicatorEh};
  TDBGridIndicatorParamsEh* FIndicatorParams = nullptr;
  TDBGridEhIndicatorTitle* FIndicatorTitle = nullptr;
  Integer FInRowPanelCol = 0;
  Integer FRowPanelDrawCol = -1;
  Integer FHotRowPanelCol = -1;
  std::unique_ptr<TObjectListEh> FInstantReadDataNodes;
  std::unique_ptr<TBitmap> FLoadingModeBitmap;
  Integer FLoadingModeCallCount = 0;
  String FLoadingModeText;
  bool FLoadingShowText = false;
  bool FLockAutoShowCurCell = false;
  TColor FOddRowColor = clWindow;
  bool FOddRowColorStored = false;
  Integer FOldActiveRecord = -1;
  TDBGridOptions FOptions;
  TDBGridEhOptions FOptionsEh;
  TDBGridEhPopupMenuParams* FPopupMenuParams = nullptr;
  Integer FRecNoTextWidth = 0;
  std::unique_ptr<TRowDetailPanelEh> FRowDetailPanel;
  bool FRowDetailFollowing = false;
  bool FSelecting = false;
  TDBGridEhSelection* FSelection = nullptr;
  TBookmark FSelectionAnchor;
  bool FSelfChangingFooterFont = false;
  bool FSelfChangingTitleFont = false;
  Integer FSelRow = 0;
  bool FShowingLoadingMode = false;
  bool FSizeChanged = false;
  bool FSortLocal = false;
  bool FSortMarking = false;
  TSTDBGridEhFilter* FSTFilter = nullptr;
  TDBGridEhStyle* FStyle = nullptr;
  bool FSumListRecalcing = false;
  Byte FTitleOffset = 0;
  TDBGridTitleParamsEh* FTitleParams = nullptr;
  bool FTopLeftVisible = true;
  TGridTreeViewParamsEh* FTreeViewParams = nullptr;
  bool FTryUseMemTableInt = true;
  bool FWheelEventChildWheelControl = false;
  bool FCreatedNew = false;
  Integer FIndicatorChangeSelectedIndex = -1;
  TColumnEh* FTitleDownColumn = nullptr;
  Integer FTitleDownIndex = -1;
  // Input state (DBGridEhInput.cpp, DBGridEhScroll.cpp).
  Integer FPixelScrollCount = 0;
  bool FTitleDragShown = false;
  TShiftState FTitleDownShift;
  Integer FSavedVertPosOffset = -1;
  Variant FSavedVertPosKey;

 protected:
  bool FAntiSelection = false;
  bool FAutoFitColWidths = false;
  bool FCellTreeElementMouseDown = false;
  bool FColWidthsChanged = false;
  bool FDataAdding = false;
  Integer FDataRowMoveLeftBoundary = 0;
  Integer FDataRowMoveRightBoundary = 0;
  bool FDataRowMoveVisible = false;
  bool FDataTracking = false;
  TDBGridEhState FDBGridEhState = dgsNormal;
  bool FDefaultRowChanged = false;
  TRect FDragCellRect;
  Integer FExtraFirstColumnWidth = 0;
  Integer FRowPanelGroupIndent = 0;
  TObject* FFilterObj = nullptr;
  Integer FFooterRowCount = 0;
  Integer FFrozenCols = 0;
  Integer FGridMasterCellHeight = 0;
  Integer FGridMasterCellWidth = 0;
  Integer FGroupDataMovingIndex = -1;
  TGroupFooterParamsEh* FGroupFooterParams = nullptr;
  TGroupRowParamsEh* FGroupRowParams = nullptr;
  TPopupMenu* FGroupFooterPopupMenu = nullptr;
  TDBGridMultiTitleTreeListEh* FHeadTree = nullptr;
  Integer FHotTrackEditButton = -1;
  bool FHotTrackMultiTitleOver = false;
  Integer FHTitleMargin = 0;
  bool FIndicatorPressed = false;
  Integer FInplaceColInRowPanel = -1;
  Integer FInplaceRow = -1;
  bool FInplaceSearching = false;
  bool FInplaceSearchingInProcess = false;
  String FInplaceSearchText;
  Integer FInplaceSearchTimeOut = 0;
  std::unique_ptr<TTimer> FInplaceSearchTimer;
  bool FInplaceSearchTimerActive = false;
  bool FInternalUpdatingDatasetPos = false;
  TColumnEh* FInTitleFilterListboxColumn = nullptr;
  TGridDataGroupLevelEh* FInTitleFilterListboxGroupLevel = nullptr;
  bool FInTitleFilterListboxVisible = false;
  TDataSet* FLastDataSet = nullptr;
  TFilterRecordEvent FLastFilterPanelEvent;
  Integer FLastVisibleCol = -1;
  std::vector<TColumnEh*> FLeafFieldArr;
  TBookmark FLockedBookmark;
  Integer FLockRowPosFromDatasetPos = 0;
  Variant FLookedKeyValue;
  Integer FLookedOffset = 0;
  Integer FMinAutoFitWidth = 0;
  bool FMouseInTrackRowRect = false;
  TShiftState FMouseShift;
  TBookmark FMoveBookmarkSour;
  Integer FMoveRowDest = -1;
  Integer FMoveRowDestLevel = -1;
  Integer FMoveRowLeftBounds = 0;
  Integer FMoveRowSour = -1;
  Integer FMoveRowSourLevel = -1;
  Integer FNewRowHeight = 0;
  TGridCoord FOldTopLeft{0, 0};
  bool FPressed = false;
  Integer FPressedCol = -1;
  Integer FPressedDataCol = -1;
  Integer FPressedDataGroupLevelIdx = -1;
  TRowDetailPanelControlEh* FRowDetailControl = nullptr;
  Integer FRowLines = 0;
  Integer FRowselCheckboxesWidth = 0;
  bool FRowSizingAllowed = false;
  // The cell of the in-cell control the mouse was pressed on.
  TGridCoord FInCellMouseCell{-1, -1};
  // In row-panel mode the pressed panel cell's own place boxes (a grid cell holds the whole record there).
  std::unique_ptr<TInCellPlaceBoxEh> FRowPanelPressBox;
  bool FScrollBarMessage = false;
  bool FSearchEditorMode = false;
  String FSearchFilter;
  TDBGridEhSelection* FSearchFilterSelection = nullptr;
  bool FSearchFilteringInProgress = false;
  Cardinal FSearchFilteringStartTime = 0;
  bool FSearchFilteringWaitStarted = false;
  TDBGridSearchPanelEh* FSearchPanel = nullptr;
  TDBGridSearchPanelControlEh* FSearchPanelControl = nullptr;
  // The search panel's bookkeeping: the in-memory table that holds the search filter, the Filtered state of a
  // data set before the grid took over its OnFilterRecord, and the top indent the panel reserved.
  TDataSet* FSearchFilterMemTable = nullptr;
  bool FLastDataSetFiltered = false;
  Integer FSearchPanelTopIndent = 0;
  bool FSelectionAnchorSelected = false;
  std::unique_ptr<TColumnsEhList> FSortMarkedColumns;
  TShiftState FStartShiftState;
  Integer FStdDefaultRowHeight = 0;
  Integer FStdDefaultTextHeight = 0;
  TDBGridEhSumList* FSumList = nullptr;
  bool FSuppressDataSetChanged = false;
  TDBGridDrawTitleCellParamsEh* FTitleCellDrawState = nullptr;
  Integer FTitleHeightFull = 0;
  Integer FTitleRowHeight = 0;
  Integer FToMoveColumnIndex = -1;
  Integer FToMoveInRowLinePos = -1;
  TPoint FTopLeftCellOffset;
  bool FTracking = false;
  TRect FTrackingStateRect;
  bool FUpdateFields = true;
  TScrollBarVisibleModeEh FVertScrollBarVisibleMode = sbAutoShowEh;
  bool FWholeGridChanged = false;
  bool FUpdatingDataRowHeightsNeeded = false;
  bool FAllowWordWrapDG = false;
};

// The grid the forms stream: publishes the data grid's properties and events.
class TDBGridEh : public TCustomDBGridEh {
  DECLARE_CLASS(TDBGridEh, TCustomDBGridEh)
  PUBLISHED_ACCESS(TDBGridEh);

 public:
  explicit TDBGridEh(TComponent* AOwner = nullptr) : TCustomDBGridEh(AOwner) {}
};

// ---- the grid centre (DBGridEhCentre.cpp) ------------------------------------------------------------------
// The behaviours every data grid shares: sorting and filtering hand-over, text location, cell menus, the
// indicator title press. A grid uses the shared centre unless the program gives it another.
using TDBGridEhCenterGridEvent = std::function<void(TCustomDBGridEh* Grid)>;
using TDBGridEhCenterCellMouseEvent =
    std::function<void(TCustomDBGridEh* Grid, const TGridCoord& Cell, TMouseButton Button, TShiftState Shift,
                       Integer X, Integer Y, bool& Processed)>;
using TDBGridEhCenterLocateTextEvent =
    std::function<bool(TCustomDBGridEh* Grid, const String& FieldName, const String& Text,
                       const TLocateTextOptionsEh& Options, TLocateTextDirectionEh Direction,
                       TLocateTextMatchingEh Matching, TLocateTextTreeFindRangeEh TreeFindRange)>;
using TDBGridEhCenterBuildMenuEvent = std::function<void(TCustomDBGridEh* Grid, TPopupMenu*& PopupMenu)>;

// The built-in items of the indicator title's menu.
enum TDBGridEhStyleIndicatorTitleMenuEh { itmVisibleColumnsEh, itmCut, itmCopy, itmPaste, itmDelete, itmSelectAll };
using TDBGridEhStyleIndicatorTitleMenusEh = TSet<TDBGridEhStyleIndicatorTitleMenuEh, 8>;

class TDBGridEhCenter : public TPersistent {
  DECLARE_CLASS(TDBGridEhCenter, TPersistent)
 public:
  TDBGridEhCenter();
  ~TDBGridEhCenter() override;

  Integer ColWidthsOptimizationMaxWaitingTime() const { return FColWidthsOptimizationMaxWaitingTime; }
  void SetColWidthsOptimizationMaxWaitingTime(Integer Value) { FColWidthsOptimizationMaxWaitingTime = Value; }
  bool FilterEditCloseUpApplyFilter() const { return FFilterEditCloseUpApplyFilter; }
  void SetFilterEditCloseUpApplyFilter(bool Value) { FFilterEditCloseUpApplyFilter = Value; }
  bool PreferEditFormatForNumberFields() const { return FPreferEditFormatForNumberFields; }
  void SetPreferEditFormatForNumberFields(bool Value) { FPreferEditFormatForNumberFields = Value; }
  bool UseExtendedScrollingForMemTable() const { return FUseExtendedScrollingForMemTable; }
  void SetUseExtendedScrollingForMemTable(bool Value) { FUseExtendedScrollingForMemTable = Value; }
  bool TryUseViewScroll() const { return FTryUseViewScroll; }
  void SetTryUseViewScroll(bool Value) { FTryUseViewScroll = Value; }

  TDBGridEhCenterGridEvent OnApplyFilter;
  TDBGridEhCenterGridEvent OnApplySorting;
  TDBGridEhCenterBuildMenuEvent OnBuildIndicatorTitleMenu;
  TDBGridEhCenterCellMouseEvent OnCellMouseClick;
  TDBGridEhCenterCellMouseEvent OnIndicatorTitleMouseDown;
  TDBGridEhCenterLocateTextEvent OnLocateText;
  // Fills the search panel's options menu from the grid's SearchPanel.OptionsPopupMenuItems.
  virtual void BuildSearchPanelOptionsPopupMenu(TCustomDBGridEh* Grid, TPopupMenu*& PopupMenu);

  virtual bool DefaultLocateText(TCustomDBGridEh* Grid, const String& FieldName, const String& Text,
                                 const TLocateTextOptionsEh& Options, TLocateTextDirectionEh Direction,
                                 TLocateTextMatchingEh Matching, TLocateTextTreeFindRangeEh TreeFindRange,
                                 Integer TimeOut = 0,
                                 const TLocateTextCheckValueEventEh& CheckValueEvent = TLocateTextCheckValueEventEh());
  virtual bool LocateText(TCustomDBGridEh* Grid, const String& FieldName, const String& Text,
                          const TLocateTextOptionsEh& Options, TLocateTextDirectionEh Direction,
                          TLocateTextMatchingEh Matching, TLocateTextTreeFindRangeEh TreeFindRange,
                          Integer TimeOut = 0,
                          const TLocateTextCheckValueEventEh& CheckValueEvent = TLocateTextCheckValueEventEh());
  // Record moving without an in-memory table: the data set's handler moves them (1 when it did or, with
  // CheckOnly, would), 0 without one.
  virtual Integer DefaultMoveRecords(TCustomDBGridEh* Grid, TBMListEh* BookmarkList, Integer ToIndex, bool CheckOnly);
  virtual Integer MoveRecords(TCustomDBGridEh* Grid, TBMListEh* BookmarkList, Integer ToIndex, bool CheckOnly);
  // A question to the data set's handler (0 without a data set or a handler).
  virtual Integer DataSetHandlerQuery(TCustomDBGridEh* Grid, const Variant& Query, const Variant& Param1,
                                      const Variant& Param2);
  // A text request for the grid (the find dialog): the handler's, else the library's default procedure.
  virtual void DataSetHandlerTextQuery(TCustomDBGridEh* Grid, const String& Text, const String& ColumnFieldName,
                                       bool Modal);
  virtual void GetColumnTitleText(TCustomDBGridEh* Grid, TColumnEh* Column, String& Text);
  virtual void ApplyFilter(TCustomDBGridEh* Grid);
  virtual void ApplySorting(TCustomDBGridEh* Grid);
  virtual void DefaultApplyFilter(TCustomDBGridEh* Grid);
  virtual void DefaultApplySorting(TCustomDBGridEh* Grid);
  virtual TPopupMenu* GetCellPopupMenu(TCustomDBGridEh* Grid, const TPoint& MousePos, const TGridCoord& Cell,
                                       const TPoint& InCellMousePos, const TCellAreaTypeEh& CellAreaType,
                                       const TGridCoord& InAreaCell, bool InplaceEditorVisible, TColumnEh* AColumn,
                                       TGroupDataTreeNodeEh* AGroupDataNode);
  virtual void BuildCellPopupMenu(TCustomDBGridEh* Grid, TPopupMenu* PopupMenu, const TGridCoord& Cell,
                                  const TCellAreaTypeEh& CellAreaType, TColumnEh* AColumn);
  // 1 for a descending marker, 0 for an ascending one; raises for no marker.
  virtual Integer GetSortOrderForSortMarker(TCustomDBGridEh* Grid, TColumnEh* Column, TSortMarkerEh SortMarker);
  virtual TSortMarkerEh GetFirstSortMarkerState(TCustomDBGridEh* Grid, TColumnEh* Column);
  virtual Integer CalcIndicatorRowNumAreaWidth(TCustomDBGridEh* Grid);
  // What a grid's one-argument WriteSettings keeps: the settings its options let the user change.
  virtual TDBGridEhSettingsKeeperOptions GetGridSettingsKeeperOptions(TCustomDBGridEh* Grid);
  virtual TColumnEhSettingsKeeperOptions GetColumnSettingsKeeperOptions(TCustomDBGridEh* Grid);
  virtual bool CanColumnValueReadAsText(TCustomDBGridEh* Grid, TColumnEh* Column);
  virtual bool ColumnValueTypeIsComparable(TCustomDBGridEh* Grid, TColumnEh* Column);
  virtual void BuildIndicatorTitleMenu(TCustomDBGridEh* Grid, TPopupMenu*& PopupMenu);
  virtual void DefaultBuildIndicatorTitleMenu(TCustomDBGridEh* Grid, TPopupMenu*& PopupMenu);
  virtual void CellMouseClick(TCustomDBGridEh* Grid, const TGridCoord& Cell, TMouseButton Button, TShiftState Shift,
                              Integer X, Integer Y);
  virtual void DefaultCellMouseClick(TCustomDBGridEh* Grid, const TGridCoord& Cell, TMouseButton Button,
                                     TShiftState Shift, Integer X, Integer Y);
  virtual void IndicatorTitleMouseDown(TCustomDBGridEh* Grid, const TGridCoord& Cell, TMouseButton Button,
                                       TShiftState Shift, Integer X, Integer Y);
  virtual void DefaultIndicatorTitleMouseDown(TCustomDBGridEh* Grid, const TGridCoord& Cell, TMouseButton Button,
                                              TShiftState Shift, Integer X, Integer Y);
  // Column filters (DBGridEhFilterLists.cpp): the default operator of a bare filter operand and the standard
  // filter-list entries (commands, then the column's distinct values under the other columns' filters).
  virtual TSTFilterDefaultOperatorEh GetSTFilterDefaultOperator(TCustomDBGridEh* Grid, TColumnEh* Column,
                                                                const TSTFilterExpressionEh& Expression);
  virtual void FillSTFilterListCommandValues(TCustomDBGridEh* Grid, TColumnEh* Column, TStrings* Items);
  virtual void FillSTFilterListDataValues(TCustomDBGridEh* Grid, TColumnEh* Column, TStrings* Items);
  virtual void StandardFillSTFilterListCommandValues(TCustomDBGridEh* Grid, TColumnEh* Column, TStrings* Items);
  virtual void StandardFillSTFilterListDataValues(TCustomDBGridEh* Grid, TColumnEh* Column, TStrings* Items);
  TSTFilterDefaultOperatorEh STFilterDefaultStringOperator = fdoAuto;
  TSTFilterDefaultOperatorEh STFilterDefaultNumberOperator = fdoAuto;
  TSTFilterDefaultOperatorEh STFilterDefaultDateTimeOperator = fdoAuto;
  TSTFilterDefaultOperatorEh STFilterDefaultBooleanOperator = fdoAuto;
  std::function<void(TCustomDBGridEh* Grid, TColumnEh* Column, TStrings* Items, bool& Processed)>
      OnFillSTFilterListValues;

  // Hooks for a centre of the application's own: they may change a data cell's parameters (before the column's
  // OnGetCellParams) and a title cell's font, colour and sort marker. They do nothing here.
  virtual void GetColCellParams(TCustomDBGridEh* Grid, TColumnEh* Column, bool EditMode, TColCellParamsEh* Params);
  virtual void GetTitleParams(TCustomDBGridEh* Grid, TColumnEh* Column, TFont* AFont, TColor& Background,
                              TSortMarkerEh& SortMarker, bool IsDown);
  virtual void RowDetailPanelHide(TObject* Sender, bool& CanHide) { (void)Sender, (void)CanHide; }
  virtual void RowDetailPanelShow(TObject* Sender, bool& CanShow) { (void)Sender, (void)CanShow; }
  virtual void Changed() {}

  void AddChangeNotification(TCustomDBGridEh* Grid);
  void RemoveChangeNotification(TCustomDBGridEh* Grid);
  bool GridInChangeNotification(TCustomDBGridEh* Grid) const;

 private:
  Integer FColWidthsOptimizationMaxWaitingTime = 2000;
  bool FFilterEditCloseUpApplyFilter = false;
  std::vector<TCustomDBGridEh*> FGrids;
  bool FPreferEditFormatForNumberFields = false;
  bool FUseExtendedScrollingForMemTable = true;
  bool FTryUseViewScroll = true;

 public:
  // Which built-in items the indicator title's menu shows (all by default).
  TDBGridEhStyleIndicatorTitleMenusEh IndicatorTitleMenus() const { return FIndicatorTitleMenus; }
  void SetIndicatorTitleMenus(TDBGridEhStyleIndicatorTitleMenusEh Value) { FIndicatorTitleMenus = Value; }
  // The click of a visible-columns item: shows or hides its column.
  virtual void MenuVisibleColumnClick(TObject* Sender);

 private:
  TDBGridEhStyleIndicatorTitleMenusEh FIndicatorTitleMenus{itmVisibleColumnsEh, itmCut, itmCopy,
                                                           itmPaste,           itmDelete, itmSelectAll};
};

// A visible-columns item of the indicator title's menu: the column it stands for.
class TColumnEhMenuItem : public TMenuItemEh {
 public:
  using TMenuItemEh::TMenuItemEh;
  TColumnEh* Column = nullptr;
};

// The shared centre (made on first use); SetDBGridEhCenter puts another in its place and returns the old one.
TDBGridEhCenter* DBGridEhCenter();
TDBGridEhCenter* SetDBGridEhCenter(TDBGridEhCenter* NewCenter);
// ---- footers and sum list (DBGridEhFooter.cpp) ---------------------------------------------------------------
// The grid's sum list: a sum list producer owned by the grid, off until a footer needs it.
class TDBGridEhSumList : public TDBSumListProducer {
  DECLARE_CLASS(TDBGridEhSumList, TDBSumListProducer)
  PUBLISHED_ACCESS(TDBGridEhSumList);

 public:
  explicit TDBGridEhSumList(TComponent* AOwner);
  void RecalcAll() override;

 protected:
  void SetDataSetEvents() override;
  void ReturnEvents() override;
};

// ---- selection (DBGridEhSelection.cpp) -----------------------------------------------------------------------
// A cell addressed by data: a data column index (-1: none) and a record bookmark (empty: none), so that it
// survives scrolling and buffer changes.
struct TDBCell {
  Integer Col = -1;
  TBookmark Row;
};

// The selected columns: each column at most once, in ascending collection Index.
class TDBGridEhSelectionCols : public TColumnsEhList {
  DECLARE_CLASS(TDBGridEhSelectionCols, TColumnsEhList)
 public:
  explicit TDBGridEhSelectionCols(TCustomDBGridEh* AGrid);
  ~TDBGridEhSelectionCols() override;
  void Clear() override;
  void Select(TColumnEh* ACol, bool AddSel);
  // Extends or shrinks the range between the anchor and ACol; shrinking undoes only what the same range
  // operation changed.
  void SelectShift(TColumnEh* ACol);
  void InvertSelect(TColumnEh* ACol);
  // Drops columns no longer in the grid and sorts the rest by Index.
  void Refresh();
  // A column being freed leaves the list and every reference the range operations keep.
  void ForgetColumn(TColumnEh* ACol);
  TGridRect SelectionToGridRect();
  TColumnEh* Anchor() const { return FAnchor; }
  TColumnEh* ShiftCol() const { return FShiftCol; }
  TColumnsEhList* ShiftSelectedCols() const { return FShiftSelectedCols.get(); }
  TCustomDBGridEh* Grid() const { return FGrid; }

 protected:
  void AddInOrder(TColumnEh* ACol);

 private:
  friend class TDBGridEhSelection;
  TColumnEh* FAnchor = nullptr;
  TCustomDBGridEh* FGrid;
  TColumnEh* FShiftCol = nullptr;
  std::unique_ptr<TColumnsEhList> FShiftSelectedCols;
};

// The selected block of cells between an anchor cell and a shift cell.
class TDBGridEhSelectionRect : public TObject {
  DECLARE_CLASS(TDBGridEhSelectionRect, TObject)
 public:
  explicit TDBGridEhSelectionRect(TCustomDBGridEh* AGrid);
  void Clear();
  void Select(Integer ACol, const TBookmark& ARow, bool AddSel);
  bool DataCellSelected(Integer DataCol, const TBookmark& DataRow);
  TGridRect SelectionToGridRect();
  void Assign(TDBGridEhSelectionRect* Source);
  TCustomDBGridEh* Grid() const { return FGrid; }
  // Rows are bookmarks in data-set order; each getter raises EInvalidGridOperationEh without an active link.
  TBookmark TopRow();
  TBookmark BottomRow();
  Integer LeftCol();
  Integer RightCol();
  const TDBCell& AnchorCell() const { return FAnchor; }
  const TDBCell& ShiftCell() const { return FShiftCell; }

 protected:
  bool DataLinkActive();
  TRect CalcCellsRect(Integer Col1, const TBookmark& Row1, Integer Col2, const TBookmark& Row2);

 private:
  Integer CompareRows(const TBookmark& A, const TBookmark& B);
  TDBCell FAnchor;
  TCustomDBGridEh* FGrid;
  TDBCell FShiftCell;
};

// Which cells of a grid the user has marked: records, a rectangle, columns, all or nothing. It stores and
// answers; the keyboard, the mouse and the edit actions decide when to call it.
class TDBGridEhSelection : public TObject {
  DECLARE_CLASS(TDBGridEhSelection, TObject)
 public:
  // A selection without a grid only holds a copy.
  explicit TDBGridEhSelection(TCustomDBGridEh* AGrid);
  ~TDBGridEhSelection() override;
  TDBGridEhSelectionCols* Columns() const { return FColumns.get(); }
  TDBGridEhSelectionRect* Rect() const { return FRect.get(); }
  TBookmarkListEh* Rows() const;
  TDBGridEhSelectionType SelectionType() const { return FSelectionType; }
  TCustomDBGridEh* Grid() const { return FGrid; }
  void Clear();
  void SelectAll();
  void SetSelectionType(TDBGridEhSelectionType AType);
  bool DataCellSelected(Integer DataCol, const TBookmark& DataRow);
  TGridRect SelectionToGridRect();
  void Refresh();
  void UpdateState();
  void Assign(TDBGridEhSelection* Source);
  void AssignAsBaseRef(TDBGridEhSelection* Source);
  void LinkActive(bool Value);
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();
  bool Updating() const { return FUpdateCount > 0; }
  virtual void SelectionChanged();

 private:
  void AssignFrom(TDBGridEhSelection* Source, bool AsBaseRef);
  std::unique_ptr<TDBGridEhSelectionCols> FColumns;
  TCustomDBGridEh* FGrid;
  std::unique_ptr<TDBGridEhSelectionRect> FRect;
  TDBGridEhSelectionType FSelectionType = gstRecordBookmarks;
  std::unique_ptr<TBookmarkListEh> FBMList;
  Integer FUpdateCount = 0;
  bool FSelectionChanged = false;
};

// ---- unit values --------------------------------------------------------------------------------------------
extern TShortCut DBGridEhIncSearchShortCut;
extern TShortCut DBGridEhIncSearchNextShortCut;
extern TShortCut DBGridEhIncSearchPriorShortCut;
extern TShortCut DBGridEhPrevRecordValueShortCut;
extern TShortCut DBGridEhFindDialogShortCut;
extern TShortCut DBGridEhTitleFilterShortCut;
extern Integer DBGridEhIncSearchTimeOut;
extern TColor DBGridEhInplaceSearchColor;
extern TColor DBGridEhInplaceSearchTextColor;

// The storage section of a component: the form's class name followed by the owners' names and its own.
String GetComponentSectionName(TComponent* Component);

// Runs the unit's start-up once (a nesting counter makes repeated calls do nothing); the first grid made
// calls it.
void InitDBGridEhUnit();
void FinalizeDBGridEhUnit();
// The font of the sort-index number beside a sort marker: Arial, as high as the sort-marker picture less one.
TFont* DBGridEhSortMarkerFont();
// The two scratch cell-parameter objects of the unit: row-height measuring and text values.
TColCellParamsEh* DBGridEhRowHeightCellParams();
TColCellParamsEh* DBGridEhTextValueCellParams();

// Interceptors of the property-storage service: stored column widths and column order.
class TColumnEhPropertyInterceptor : public TStoragePropertyInterceptor {
  DECLARE_CLASS(TColumnEhPropertyInterceptor, TStoragePropertyInterceptor)
  PUBLISHED_ACCESS(TColumnEhPropertyInterceptor);

 public:
  explicit TColumnEhPropertyInterceptor(TObject* ATarget = nullptr) : TStoragePropertyInterceptor(ATarget) {}
  void SetWidth(Integer Value);
  Integer Width() const { return 0; }
};

class TColumnsEhPropertyInterceptor : public TStoragePropertyInterceptor {
  DECLARE_CLASS(TColumnsEhPropertyInterceptor, TStoragePropertyInterceptor)
  PUBLISHED_ACCESS(TColumnsEhPropertyInterceptor);

 public:
  explicit TColumnsEhPropertyInterceptor(TObject* ATarget = nullptr) : TStoragePropertyInterceptor(ATarget) {}
  String GetColumnsIndex() const;
  void SetColumnsIndex(const String& Value);
  void Readed() override {}
  String ColumnsIndex;
};

// The data grid's clipboard work: copy, paste and cut in the exchange formats, and the deletion of the selection
// (All: the whole data set rather than the selection). The grid declares it; the exchange formats
// (grid/exchange/) register theirs at start-up. Until something is registered each action does nothing.
class TDBGridEhClipboardEh {
 public:
  virtual ~TDBGridEhClipboardEh() = default;
  virtual void CopyToClipboard(TCustomDBGridEh* Grid, bool All);
  virtual void PasteFromClipboard(TCustomDBGridEh* Grid, bool All);
  virtual void CutToClipboard(TCustomDBGridEh* Grid, bool All);
  virtual void DeleteSelection(TCustomDBGridEh* Grid, bool All);
};
// Takes Clipboard over in place of the one registered before (nil puts back the one that does nothing).
void RegisterDBGridEhClipboard(TDBGridEhClipboardEh* Clipboard);
// The registered clipboard work; never nil.
TDBGridEhClipboardEh* DBGridEhClipboard();
