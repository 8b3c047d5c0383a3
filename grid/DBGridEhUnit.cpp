// The data-grid unit's start-up (shared objects, key settings, class registrations), the property-storage
// interceptors of stored column widths and column order, and the published interface that layouts stream.
#include "framework/controls/Menus.h"
#include "framework/controls/StyleHooks.h"
#include "framework/rtl/ScopeGuard.h"
#include "grid/DBGridEh.h"
#include "grid/DBGridEhFilter.h"

// Sets up and tears down what all grids of the program share, and describes to the streaming
// system what a grid, its row detail panel and two stored column settings look like.
// InitDBGridEhUnit and FinalizeDBGridEhUnit are a counted pair: the first start does the work and
// the last matching finish undoes the registrations and frees the shared objects. The
// cell-parameter objects and the marker font are also made on demand by their getters. When column
// settings are restored, the interceptors receive the stored width or column order and turn it
// into calls on the live column or collection. The published tables below decide which values a
// layout can carry and which are left out as defaults.
IMPLEMENT_CLASS(TColumnEhPropertyInterceptor, TStoragePropertyInterceptor)
IMPLEMENT_CLASS(TColumnsEhPropertyInterceptor, TStoragePropertyInterceptor)

TShortCut DBGridEhIncSearchShortCut = 0;
TShortCut DBGridEhIncSearchNextShortCut = 0;
TShortCut DBGridEhIncSearchPriorShortCut = 0;
TShortCut DBGridEhPrevRecordValueShortCut = 0;
TShortCut DBGridEhFindDialogShortCut = 0;
TShortCut DBGridEhTitleFilterShortCut = 0;
Integer DBGridEhIncSearchTimeOut = 0;
TColor DBGridEhInplaceSearchColor = clNone;
TColor DBGridEhInplaceSearchTextColor = clNone;

namespace {
// Layouts name these classes before any grid is made.
const bool Registered = [] {
  // The initializer of a namespace constant is used to run this during static initialization,
  // ahead of InitDBGridEhUnit, so a layout reader can find both classes by name.
  RegisterClasses({TDBGridEh::StaticClass(), TRowDetailPanelControlEh::StaticClass()});
  return true;
}();

// Number of InitDBGridEhUnit calls not yet matched by FinalizeDBGridEhUnit. It never drops below
// zero.
Integer UnitInitCount = 0;
// The three shared objects belong to this unit. The getters hand out bare pointers, which callers
// must not delete and must not keep past the last FinalizeDBGridEhUnit.
std::unique_ptr<TColCellParamsEh> RowHeightParams;
std::unique_ptr<TColCellParamsEh> TextValueParams;
std::unique_ptr<TFont> SortMarkerFont;
// The sort-marker pictures of this build are 8 pixels high.
constexpr Integer SortMarkerPictureHeight = 8;
}  // namespace

// Makes the font on first use and returns the same object after that. A call made after
// finalization builds a new font, which then lives until the program's static objects are
// destroyed.
TFont* DBGridEhSortMarkerFont() {
  if (!SortMarkerFont) {
    SortMarkerFont = std::make_unique<TFont>();
    SortMarkerFont->SetName("Arial");
    // A negative font height asks for the height of the characters themselves, without internal
    // leading. With 8-pixel pictures this gives 1 - 8 = -7, so the text is one pixel lower than
    // the picture.
    SortMarkerFont->SetHeight(1 - SortMarkerPictureHeight);
  }
  return SortMarkerFont.get();
}

// May be called more than once, but each call needs its own FinalizeDBGridEhUnit. Only the call
// that finds the count at zero assigns the settings, so values the program changed later survive
// nested calls.
void InitDBGridEhUnit() {
  // The old count is tested and then raised: the first call sees 0 and goes on, a second sees 1
  // and returns with the count at 2.
  if (UnitInitCount++ > 0) return;
  TCustomStyleEngine::RegisterStyleHook(TRowDetailPanelControlEh::StaticClass(),
                                        &CreateStyleHook<TScrollBoxStyleHook>);
  // From here on, storage code that looks up an interceptor for a column or a column collection
  // gets the classes of this unit. Each pair registered here must be named again in
  // FinalizeDBGridEhUnit.
  RegisterStoragePropertyInterceptor(TColumnEh::StaticClass(), TColumnEhPropertyInterceptor::StaticClass());
  RegisterStoragePropertyInterceptor(TDBGridColumnsEh::StaticClass(), TColumnsEhPropertyInterceptor::StaticClass());
  DBGridEhDefaultStyle();
  // The result is dropped on purpose: the call makes the font now instead of at the first use.
  DBGridEhSortMarkerFont();
  const TShiftState Ctrl{ssCtrl};
  DBGridEhIncSearchShortCut = ShortCut(Word('F'), Ctrl);
  DBGridEhIncSearchNextShortCut = ShortCut(VK_RETURN, Ctrl);
  DBGridEhIncSearchPriorShortCut = ShortCut(VK_RETURN, TShiftState{ssCtrl, ssShift});
  DBGridEhPrevRecordValueShortCut = ShortCut(222, Ctrl);
  // The same keystroke as DBGridEhIncSearchShortCut, Ctrl+F, but a separate variable, so changing
  // one leaves the other as it is.
  DBGridEhFindDialogShortCut = ShortCut(Word('F'), Ctrl);
  DBGridEhTitleFilterShortCut = ShortCut(Word('T'), Ctrl);
  DBGridEhIncSearchTimeOut = 1500;
  DBGridEhInplaceSearchColor = clYellow;
  DBGridEhInplaceSearchTextColor = clBlack;
  RowHeightParams = std::make_unique<TColCellParamsEh>();
  RegisterClass(TRowDetailPanelControlEh::StaticClass());
  TextValueParams = std::make_unique<TColCellParamsEh>();
}

// Undoes the start-up once the last user is done. The key and color settings keep their values,
// and the class registrations made with RegisterClass and RegisterClasses stay in force.
void FinalizeDBGridEhUnit() {
  // The zero test comes first, so a surplus call returns without taking the count below zero.
  // After two starts, the first call lowers 2 to 1 and returns; the second lowers 1 to 0 and goes
  // on to the clean-up.
  if (UnitInitCount == 0 || --UnitInitCount > 0) return;
  // Pointers got earlier from the matching getters are dangling after these resets.
  RowHeightParams.reset();
  TextValueParams.reset();
  SortMarkerFont.reset();
  FreeDBGridEhRes();
  UnregisterStoragePropertyInterceptor(TColumnEh::StaticClass(), TColumnEhPropertyInterceptor::StaticClass());
  UnregisterStoragePropertyInterceptor(TDBGridColumnsEh::StaticClass(),
                                       TColumnsEhPropertyInterceptor::StaticClass());
  // The hook is named with the same class and the same function as at registration, since the pair
  // identifies it.
  TCustomStyleEngine::UnRegisterStyleHook(TRowDetailPanelControlEh::StaticClass(),
                                          &CreateStyleHook<TScrollBoxStyleHook>);
}

// Every caller gets the same object, so values left in it by one use are still there for the next,
// and a nested use overwrites those of the outer one. Set each field you rely on before reading it
// back.
TColCellParamsEh* DBGridEhRowHeightCellParams() {
  if (!RowHeightParams) RowHeightParams = std::make_unique<TColCellParamsEh>();
  return RowHeightParams.get();
}

// Kept apart from the row-height object so that asking for a cell's text while a row height is
// being worked out does not disturb that object's values.
TColCellParamsEh* DBGridEhTextValueCellParams() {
  if (!TextValueParams) TextValueParams = std::make_unique<TColCellParamsEh>();
  return TextValueParams.get();
}

// ---- interceptors ---------------------------------------------------------------------------------------------
void TColumnEhPropertyInterceptor::SetWidth(Integer Value) {
  // Without a column as target there is nothing to apply the width to, and the stored value is
  // ignored.
  auto* C = dynamic_cast<TColumnEh*>(Target());
  if (!C) return;
  // A column may have no grid; it then takes the stored width directly, as it does in a grid
  // without automatic fitting.
  TCustomDBGridEh* G = C->GetGrid();
  // Under automatic fitting a stored width is the weight the next fit scales from.
  if (G && G->AutoFitColWidths())
    C->SetInitWidth(Value);
  else
    C->SetWidth(Value);
}

// Writes the field names in their present column order as quoted comma text, for example
// "ID","Name". SetColumnsIndex reads the same form back. An empty collection gives an empty
// string.
String TColumnsEhPropertyInterceptor::GetColumnsIndex() const {
  auto* Cols = dynamic_cast<TDBGridColumnsEh*>(Target());
  if (!Cols) return String();
  String S;
  for (Integer I = 0; I < Cols->Count(); ++I) {
    if (I > 0) S += ",";
    // The quotes keep a field name with a space or a comma in one piece when SetCommaText splits
    // the list.
    S += "\"" + Cols->Items(I)->FieldName() + "\"";
  }
  return S;
}

// Moves the named columns to the front in the stored order. With columns A, B, C and the value
// "C","A", C goes to 0, giving C, A, B; then A is found at 1 and stays there. B, which is not
// named, ends up behind them.
void TColumnsEhPropertyInterceptor::SetColumnsIndex(const String& Value) {
  // The text is kept as received even when the target is not a column collection and nothing can
  // be moved.
  ColumnsIndex = Value;
  auto* Cols = dynamic_cast<TDBGridColumnsEh*>(Target());
  if (!Cols) return;
  TStringList Names;
  Names.SetCommaText(Value);
  Cols->BeginUpdate();
  // EndUpdate must match BeginUpdate on every way out, including an exception from a move, or the
  // collection would stay locked for updates.
  auto End = ScopeGuard([&] { Cols->EndUpdate(); });
  // The next place to fill. It advances only when a column is found, so a stored name whose column
  // no longer exists leaves no gap.
  Integer Pos = 0;
  for (Integer I = 0; I < Names.Count(); ++I) {
    for (Integer J = 0; J < Cols->Count(); ++J)
      if (AnsiCompareStrEh(Cols->Items(J)->FieldName(), Names.Strings(I)) == 0) {
        // The qualified call goes straight to the base collection item and bypasses any SetIndex
        // of the column class. The limit matters when the list holds more matching names than
        // there are columns: with one column and its name listed twice, Pos is 1 the second time
        // and is held to 0.
        Cols->Items(J)->TCollectionItem::SetIndex(std::min(Pos, Cols->Count() - 1));
        ++Pos;
        // The move has renumbered the collection, so J no longer marks the same place; the next
        // name starts a new search from the first column.
        break;
      }
  }
}

PUBLISHED_BEGIN(TColumnEhPropertyInterceptor)
  PUBLISH_PROPERTY(Width, &TColumnEhPropertyInterceptor::Width, &TColumnEhPropertyInterceptor::SetWidth)
      .Stored(false);
PUBLISHED_END

PUBLISHED_BEGIN(TColumnsEhPropertyInterceptor)
  PUBLISH_PROPERTY(ColumnsIndex, &TColumnsEhPropertyInterceptor::GetColumnsIndex,
                   &TColumnsEhPropertyInterceptor::SetColumnsIndex);
PUBLISHED_END

// ---- published interface --------------------------------------------------------------------------------------
PUBLISHED_BEGIN(TRowDetailPanelEh)
  PUBLISH_PROPERTY(Active, &TRowDetailPanelEh::Active, &TRowDetailPanelEh::SetActive).Default(false);
  // A Default value is not assigned to anything: it only tells the writer which value to leave
  // out. It has to equal what a new panel starts with, or a value left out on saving would come
  // back different on loading.
  PUBLISH_PROPERTY(Width, &TRowDetailPanelEh::Width, &TRowDetailPanelEh::SetWidth).Default(0);
  PUBLISH_PROPERTY(Height, &TRowDetailPanelEh::Height, &TRowDetailPanelEh::SetHeight).Default(120);
  PUBLISH_PROPERTY(ActiveControl, &TRowDetailPanelEh::ActiveControl, &TRowDetailPanelEh::SetActiveControl);
  PUBLISH_PROPERTY(BevelEdges, &TRowDetailPanelEh::BevelEdges, &TRowDetailPanelEh::SetBevelEdges)
      .Default(TBevelEdges{beLeft, beTop, beRight, beBottom});
  PUBLISH_PROPERTY(BevelInner, &TRowDetailPanelEh::BevelInner, &TRowDetailPanelEh::SetBevelInner).Default(bvRaised);
  PUBLISH_PROPERTY(BevelOuter, &TRowDetailPanelEh::BevelOuter, &TRowDetailPanelEh::SetBevelOuter).Default(bvLowered);
  PUBLISH_PROPERTY(BevelKind, &TRowDetailPanelEh::BevelKind, &TRowDetailPanelEh::SetBevelKind).Default(bkNone);
  PUBLISH_PROPERTY(BevelWidth, &TRowDetailPanelEh::BevelWidth, &TRowDetailPanelEh::SetBevelWidth).Default(1);
  PUBLISH_PROPERTY(BorderStyle, &TRowDetailPanelEh::BorderStyle, &TRowDetailPanelEh::SetBorderStyle)
      .Default(bsSingle);
  // No constant can serve as default here, so IsColorStored is asked at saving time whether the
  // color has to be written.
  PUBLISH_PROPERTY(Color, &TRowDetailPanelEh::Color, &TRowDetailPanelEh::SetColor)
      .Type(TColorTypeInfo())
      .Stored(&TRowDetailPanelEh::IsColorStored);
  PUBLISH_PROPERTY(ParentColor, &TRowDetailPanelEh::ParentColor, &TRowDetailPanelEh::SetParentColor).Default(false);
  PUBLISH_PROPERTY(ParentPopupMenu, &TRowDetailPanelEh::ParentPopupMenu, &TRowDetailPanelEh::SetParentPopupMenu)
      .Default(true);
  PUBLISH_PROPERTY(VertSizing, &TRowDetailPanelEh::VertSizing, &TRowDetailPanelEh::SetVertSizing).Default(false);
  PUBLISH_PROPERTY(MinHeight, &TRowDetailPanelEh::MinHeight, &TRowDetailPanelEh::SetMinHeight).Default(1);
  PUBLISH_PROPERTY(MaxHeight, &TRowDetailPanelEh::MaxHeight, &TRowDetailPanelEh::SetMaxHeight).Default(0);
  PUBLISH_PROPERTY(SizingBarBeveled, &TRowDetailPanelEh::SizingBarBeveled, &TRowDetailPanelEh::SetSizingBarBeveled)
      .Default(true);
  PUBLISH_PROPERTY(SizingBarHeight, &TRowDetailPanelEh::SizingBarHeight, &TRowDetailPanelEh::SetSizingBarHeight)
      .Default(8);
PUBLISHED_END

ENUM_TYPEINFO(TImeMode, imDisable, imClose, imOpen, imDontCare, imSAlpha, imAlpha, imHira, imSKata, imKata, imChinese,
              imSHanguel, imHanguel)

namespace {
// These free functions take the grid as first argument and serve as accessors in the table of
// TDBGridEh, where a member function is not used directly. Their names are seen only in this file.
TDBGridOptions GetOptions(TCustomDBGridEh* G) { return G->Options(); }
TImeMode GetImeMode(TCustomDBGridEh* G) { return G->ImeMode(); }
void SetImeModeP(TCustomDBGridEh* G, TImeMode V) { G->SetImeMode(V); }
String GetImeName(TCustomDBGridEh* G) { return G->ImeName(); }
void SetImeNameP(TCustomDBGridEh* G, String V) { G->SetImeName(V); }
void SetOptionsP(TCustomDBGridEh* G, TDBGridOptions V) { G->SetOptions(V); }
// A row color equal to the grid's own Color is not written; one that differs is. The comparison
// uses the colors at the moment of saving.
bool EvenRowColorStored(TCustomDBGridEh* G) { return G->EvenRowColor() != G->Color(); }
bool OddRowColorStored(TCustomDBGridEh* G) { return G->OddRowColor() != G->Color(); }
// Assigning to this property copies the settings into the object the grid already owns. The grid
// does not take over V, and pointers to its own object stay valid. The scroll bar and background
// setters below work the same way.
void SetSelectionDrawParamsP(TCustomDBGridEh* G, TGridSelectionDrawParamsEh* V) { G->SelectionDrawParams()->Assign(V); }
void SetHorzScrollBarP(TCustomDBGridEh* G, THorzDBGridEhScrollBar* V) { G->HorzScrollBar()->Assign(V); }
void SetVertScrollBarP(TCustomDBGridEh* G, TVertDBGridEhScrollBar* V) { G->VertScrollBar()->Assign(V); }
void SetBackgroundDataP(TCustomDBGridEh* G, TDBGridBackgroundDataEh* V) { G->BackgroundData()->Assign(V); }
// The grid holds no title image list of its own under this property; both accessors pass through
// to TitleParams.
TCustomImageList* GetTitleImages(TCustomDBGridEh* G) { return G->TitleParams()->Images(); }
void SetTitleImagesP(TCustomDBGridEh* G, TCustomImageList* V) { G->TitleParams()->SetImages(V); }
TIncludeImageModulesEh GetIncludeImageModules(TCustomDBGridEh* G) { return G->IncludeImageModules(); }
void SetIncludeImageModulesP(TCustomDBGridEh* G, TIncludeImageModulesEh V) { G->SetIncludeImageModules(V); }
}  // namespace

// The table is empty: the properties and events are published by TDBGridEh, so another descendant
// can choose its own set.
PUBLISHED_BEGIN(TCustomDBGridEh)
PUBLISHED_END

PUBLISHED_BEGIN(TDBGridEh)
  PUBLISH_PROPERTY(PopupMenuParams, &TDBGridEh::PopupMenuParams, &TDBGridEh::SetPopupMenuParams);
  // A set is compared with its default as a whole: adding or removing a single member makes the
  // complete set be written.
  PUBLISH_PROPERTY(AllowedOperations, &TDBGridEh::AllowedOperations, &TDBGridEh::SetAllowedOperations)
      .Default(TDBGridEhAllowedOperations{alopInsertEh, alopUpdateEh, alopDeleteEh, alopAppendEh});
  PUBLISH_PROPERTY(AllowedSelections, &TDBGridEh::AllowedSelections, &TDBGridEh::SetAllowedSelections)
      .Default(TDBGridEhAllowedSelections{gstRecordBookmarks, gstRectangle, gstColumns, gstAll});
  PUBLISH_PROPERTY(AutoFitColWidths, &TDBGridEh::AutoFitColWidths, &TDBGridEh::SetAutoFitColWidths).Default(false);
  PUBLISH_PROPERTY(Border, &TDBGridEh::Border, &TDBGridEh::SetBorder);
  PUBLISH_PROPERTY(BorderStyle, &TDBGridEh::BorderStyle, &TDBGridEh::SetBorderStyle).Default(bsSingle);
  PUBLISH_PROPERTY(ImeMode, &GetImeMode, &SetImeModeP).Default(imDontCare);
  PUBLISH_PROPERTY(ImeName, &GetImeName, &SetImeNameP);
  PUBLISH_PROPERTY(IncludeImageModules, &GetIncludeImageModules, &SetIncludeImageModulesP)
      .Default(TIncludeImageModulesEh{});
  PUBLISH_PROPERTY(ColumnDefValues, &TDBGridEh::ColumnDefValues, &TDBGridEh::SetColumnDefValues);
  PUBLISH_PROPERTY(ContraColCount, &TDBGridEh::ContraColCountProp, &TDBGridEh::SetContraColCountProp).Default(0);
  PUBLISH_PROPERTY(DataSource, &TDBGridEh::DataSource, &TDBGridEh::SetDataSource);
  PUBLISH_PROPERTY(DefaultDrawing, &TDBGridEh::DefaultDrawing, &TDBGridEh::SetDefaultDrawing).Default(true);
  PUBLISH_PROPERTY(DrawGraphicData, &TDBGridEh::DrawGraphicData, &TDBGridEh::SetDrawGraphicData).Default(false);
  PUBLISH_PROPERTY(DrawMemoText, &TDBGridEh::DrawMemoText, &TDBGridEh::SetDrawMemoText).Default(false);
  PUBLISH_PROPERTY(DynProps, &TDBGridEh::DynProps, &TDBGridEh::SetDynProps);
  PUBLISH_PROPERTY(EditActions, &TDBGridEh::EditActions, &TDBGridEh::SetEditActions).Default(TGridEditActionsEh{});
  PUBLISH_PROPERTY(EvenRowColor, &TDBGridEh::EvenRowColor, &TDBGridEh::SetEvenRowColor)
      .Type(TColorTypeInfo())
      .Stored(&EvenRowColorStored);
  PUBLISH_PROPERTY(OddRowColor, &TDBGridEh::OddRowColor, &TDBGridEh::SetOddRowColor)
      .Type(TColorTypeInfo())
      .Stored(&OddRowColorStored);
  PUBLISH_PROPERTY(FixedColor, &TDBGridEh::FixedColor, &TDBGridEh::SetFixedColor)
      .Type(TColorTypeInfo())
      .Default(clBtnFace);
  PUBLISH_PROPERTY(Flat, &TDBGridEh::Flat, &TDBGridEh::SetFlat).Default(false);
  // Can be read from a layout but is never written to one. TitleFont below is treated alike.
  PUBLISH_PROPERTY(FooterFont, &TDBGridEh::FooterFont, &TDBGridEh::SetFooterFont).Stored(false);
  PUBLISH_PROPERTY(FooterRowCount, &TDBGridEh::FooterRowCount, &TDBGridEh::SetFooterRowCount).Default(0);
  PUBLISH_PROPERTY(FooterParams, &TDBGridEh::FooterParams, &TDBGridEh::SetFooterParams);
  PUBLISH_PROPERTY(SumList, &TDBGridEh::SumList, &TDBGridEh::SetSumList);
  PUBLISH_PROPERTY(FrozenCols, &TDBGridEh::FrozenCols, &TDBGridEh::SetFrozenCols).Default(0);
  PUBLISH_PROPERTY(GridLineParams, &TDBGridEh::GridLineParams, &TDBGridEh::SetGridLineParams);
  PUBLISH_PROPERTY(HorzScrollBar, &TDBGridEh::HorzScrollBar, &SetHorzScrollBarP);
  PUBLISH_PROPERTY(VertScrollBar, &TDBGridEh::VertScrollBar, &SetVertScrollBarP);
  PUBLISH_PROPERTY(IndicatorOptions, &TDBGridEh::IndicatorOptions, &TDBGridEh::SetIndicatorOptions)
      .Default(TDBGridEhIndicatorOptions{gioShowRowIndicatorEh});
  PUBLISH_PROPERTY(IndicatorParams, &TDBGridEh::IndicatorParams, &TDBGridEh::SetIndicatorParams);
  PUBLISH_PROPERTY(IndicatorTitle, &TDBGridEh::IndicatorTitle, &TDBGridEh::SetIndicatorTitle);
  PUBLISH_PROPERTY(MinAutoFitWidth, &TDBGridEh::MinAutoFitWidth, &TDBGridEh::SetMinAutoFitWidth).Default(0);
  PUBLISH_PROPERTY(EmptyDataInfo, &TDBGridEh::EmptyDataInfo, &TDBGridEh::SetEmptyDataInfo);
  PUBLISH_PROPERTY(BackgroundData, &TDBGridEh::BackgroundData, &SetBackgroundDataP);
  // If the options a new grid starts with are changed, this set must change with them, since
  // layouts omit the property when it equals this default.
  PUBLISH_PROPERTY(Options, &GetOptions, &SetOptionsP)
      .Default(TDBGridOptions{dgEditing, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs,
                              dgConfirmDelete, dgCancelOnExit});
  PUBLISH_PROPERTY(OptionsEh, &TDBGridEh::OptionsEh, &TDBGridEh::SetOptionsEh)
      .Default(TDBGridEhOptions{dghFixed3D, dghHighlightFocus, dghClearSelection, dghDialogFind, dghColumnResize,
                                dghColumnMove, dghExtendVertLines});
  PUBLISH_PROPERTY(ReadOnly, &TDBGridEh::ReadOnly, &TDBGridEh::SetReadOnly).Default(false);
  PUBLISH_PROPERTY(RowDetailPanel, &TDBGridEh::RowDetailPanel, &TDBGridEh::SetRowDetailPanel);
  PUBLISH_PROPERTY(STFilter, &TDBGridEh::STFilter, &TDBGridEh::SetSTFilter);
  PUBLISH_PROPERTY(RowHeight, &TDBGridEh::RowHeight, &TDBGridEh::SetRowHeight).Default(0);
  PUBLISH_PROPERTY(RowPanel, &TDBGridEh::RowPanel, &TDBGridEh::SetRowPanel);
  PUBLISH_PROPERTY(RowLines, &TDBGridEh::RowLines, &TDBGridEh::SetRowLines).Default(0);
  PUBLISH_PROPERTY(RowSizingAllowed, &TDBGridEh::RowSizingAllowed, &TDBGridEh::SetRowSizingAllowed).Default(false);
  PUBLISH_PROPERTY(SelectionDrawParams, &TDBGridEh::SelectionDrawParams, &SetSelectionDrawParamsP);
  PUBLISH_PROPERTY(EditButtonsShowOptions, &TDBGridEh::EditButtonsShowOptions, &TDBGridEh::SetEditButtonsShowOptions)
      .Default(TEditButtonsShowOptionsEh{});
  PUBLISH_PROPERTY(SortLocal, &TDBGridEh::SortLocal, &TDBGridEh::SetSortLocal).Default(false);
  PUBLISH_PROPERTY(TitleFont, &TDBGridEh::TitleFont, &TDBGridEh::SetTitleFont).Stored(false);
  // The value lives in TitleParams, so it is not written under this name, while a layout that does
  // contain TitleImages still loads.
  PUBLISH_PROPERTY(TitleImages, &GetTitleImages, &SetTitleImagesP).Stored(false);
  PUBLISH_PROPERTY(TitleParams, &TDBGridEh::TitleParams, &TDBGridEh::SetTitleParams);
  PUBLISH_PROPERTY(TreeViewParams, &TDBGridEh::TreeViewParams, &TDBGridEh::SetTreeViewParams);
  // Layouts refer to events and properties by these published names, so renaming or removing one
  // breaks the loading of layouts that mention it.
  PUBLISH_EVENT(OnActiveGroupingStructChanged);
  PUBLISH_EVENT(OnAdvDrawDataCell);
  PUBLISH_EVENT(OnApplyFilter);
  PUBLISH_EVENT(OnBuildIndicatorTitleMenu);
  PUBLISH_EVENT(OnCellClick);
  PUBLISH_EVENT(OnCellMouseClick);
  PUBLISH_EVENT(OnCheckButton);
  PUBLISH_EVENT(OnCheckRowHaveDetailPanel);
  PUBLISH_EVENT(OnColEnter);
  PUBLISH_EVENT(OnColExit);
  PUBLISH_EVENT(OnColumnMoved);
  PUBLISH_EVENT(OnColWidthsChanged);
  PUBLISH_EVENT(OnDataGroupFooterAggregateValue);
  PUBLISH_EVENT(OnDataGroupFooterFinalizeValue);
  PUBLISH_EVENT(OnDataGroupFooterToDisplayText);
  PUBLISH_EVENT(OnDataGroupGetRowText);
  PUBLISH_EVENT(OnDataGroupGetRowParams);
  PUBLISH_EVENT(OnDataGroupGetFooterParams);
  PUBLISH_EVENT(OnDrawColumnCell);
  PUBLISH_EVENT(OnDrawDataCell);
  PUBLISH_EVENT(OnDrawFooterCell);
  PUBLISH_EVENT(OnDataHintShow);
  PUBLISH_EVENT(OnDrawTitleCell);
  PUBLISH_EVENT(OnEditButtonClick);
  PUBLISH_EVENT(OnFillSTFilterListValues);
  PUBLISH_EVENT(OnGetBtnParams);
  PUBLISH_EVENT(OnGetCellParams);
  PUBLISH_EVENT(OnGetFooterParams);
  PUBLISH_EVENT(OnGetRowHeight);
  PUBLISH_EVENT(OnGetTitleParams);
  PUBLISH_EVENT(OnIndicatorTitleMouseDown);
  PUBLISH_EVENT(OnMoveRecords);
  PUBLISH_EVENT(OnNavigatorPanelButtonClick);
  PUBLISH_EVENT(OnSelectionChanged);
  PUBLISH_EVENT(OnHintShowPause);
  PUBLISH_EVENT(OnRowDetailPanelHide);
  PUBLISH_EVENT(OnRowDetailPanelShow);
  PUBLISH_EVENT(OnSortMarkingChanged);
  PUBLISH_EVENT(OnSumListAfterRecalcAll);
  PUBLISH_EVENT(OnSumListRecalcAll);
  PUBLISH_EVENT(OnTitleBtnClick);
  PUBLISH_EVENT(OnTitleClick);
  PUBLISH_EVENT(OnSelectedRowsItemChanged);
PUBLISHED_END
