// The data grid: its data link, columns, drawing, navigation over the data set and row selection.
#include "framework/controls/DBGrids.h"

#include <QScrollBar>
#include <algorithm>

#include "framework/controls/Dialogs.h"
#include "framework/controls/StdCtrlsInternal.h"
#include "framework/graphics/Themes.h"
#include "framework/rtl/ScopeGuard.h"

IMPLEMENT_CLASS(TColumnTitle, TPersistent)
IMPLEMENT_CLASS(TColumn, TCollectionItem)
IMPLEMENT_CLASS(TDBGridColumns, TCollection)
IMPLEMENT_CLASS(TBookmarkList, TObject)
IMPLEMENT_CLASS(TCustomDBGrid, TCustomGrid)
IMPLEMENT_CLASS(TDBGrid, TCustomDBGrid)

using namespace stdctrls_detail;

namespace dbgrids_detail {
// Passes what the data set reports on to the grid: opening and layout changes start a new layout,
// data and scrolling changes recompute the rows and the current row, and UpdateData asks the grid
// to hand over text still in its editor. FGrid is not owned; the grid owns this link and detaches
// it in its destructor.
class TGridDataLink : public TDataLink {
 public:
  explicit TGridDataLink(TCustomDBGrid* Grid) : FGrid(Grid) {}
  TCustomDBGrid* FGrid;

 protected:
  void ActiveChanged() override { FGrid->LinkActive(Active()); }
  void DataSetChanged() override { FGrid->DataChanged(); }
  void DataSetScrolled(Integer Distance) override { FGrid->Scroll(Distance); }
  void LayoutChanged() override {
    FGrid->LayoutChanged();
    TDataLink::LayoutChanged();
  }
  void EditingChanged() override { FGrid->EditingChanged(); }
  void RecordChanged(TField* Field) override { FGrid->RecordChanged(Field); }
  void UpdateData() override { FGrid->UpdateData(); }
  // Selects the first column that shows Field and focuses the grid. Field is set to nullptr once
  // this is done, which tells the caller that the request has been met; otherwise it stays as it
  // was.
  void FocusControl(TField*& Field) override {
    if (!Field || !FGrid->CanFocus()) return;
    for (Integer i = 0; i < FGrid->Columns()->Count(); ++i)
      if (FGrid->Columns()->Items(i)->Field() == Field) {
        FGrid->SetFocus();
        FGrid->SetSelectedIndex(i);
        Field = nullptr;
        return;
      }
  }
};
}  // namespace dbgrids_detail

using dbgrids_detail::TGridDataLink;

namespace {
bool IsColorStored(TControl* C) { return !C->ParentColor(); }
bool IsColumnsStored(TCustomDBGrid* G) { return G->Columns()->State() == csCustomized; }
bool IsTitleFontStored(TCustomDBGrid* G) { return !G->TitleFont()->IsEqual(G->Font()); }

const bool DBGridsRegistered = [] {
  RegisterClass(TDBGrid::StaticClass());
  return true;
}();

// A column's Expanded flag of layouts (object fields); kept for the layouts, not used.
bool ExpandedDummy(TColumn*) { return false; }
void SetExpandedDummy(TColumn*, bool) {}
}  // namespace

// The Stored tests read the assigned flags, so a layout keeps a title's own values and leaves out
// those that follow the field or the grid.
PUBLISHED_BEGIN(TColumnTitle)
  PUBLISH_PROPERTY(Alignment, &TColumnTitle::Alignment, &TColumnTitle::SetAlignment)
      .Stored(&TColumnTitle::IsAlignmentStored);
  PUBLISH_PROPERTY(Caption, &TColumnTitle::Caption, &TColumnTitle::SetCaption).Stored(&TColumnTitle::IsCaptionStored);
  PUBLISH_PROPERTY(Color, &TColumnTitle::Color, &TColumnTitle::SetColor)
      .Type(TColorTypeInfo())
      .Stored(&TColumnTitle::IsColorStored);
  PUBLISH_PROPERTY(Font, &TColumnTitle::Font, &TColumnTitle::SetFont).Stored(&TColumnTitle::IsFontStored);
PUBLISHED_END

PUBLISHED_BEGIN(TColumn)
  PUBLISH_PROPERTY(Alignment, &TColumn::Alignment, &TColumn::SetAlignment).Stored(&TColumn::IsAlignmentStored);
  PUBLISH_PROPERTY(ButtonStyle, &TColumn::ButtonStyle, &TColumn::SetButtonStyle).Default(cbsAuto);
  PUBLISH_PROPERTY(Color, &TColumn::Color, &TColumn::SetColor).Type(TColorTypeInfo()).Stored(&TColumn::IsColorStored);
  PUBLISH_PROPERTY(DropDownRows, &TColumn::DropDownRows, &TColumn::SetDropDownRows).Default(7);
  PUBLISH_PROPERTY(Expanded, &ExpandedDummy, &SetExpandedDummy).Default(true);
  PUBLISH_PROPERTY(FieldName, &TColumn::FieldName, &TColumn::SetFieldName);
  PUBLISH_PROPERTY(Font, &TColumn::Font, &TColumn::SetFont).Stored(&TColumn::IsFontStored);
  PUBLISH_PROPERTY(PickList, &TColumn::PickList, &TColumn::SetPickList);
  PUBLISH_PROPERTY(ReadOnly, &TColumn::ReadOnly, &TColumn::SetReadOnly).Stored(&TColumn::IsReadOnlyStored);
  PUBLISH_PROPERTY(Title, &TColumn::Title, &TColumn::SetTitle);
  PUBLISH_PROPERTY(Width, &TColumn::Width, &TColumn::SetWidth).Stored(&TColumn::IsWidthStored);
  PUBLISH_PROPERTY(Visible, &TColumn::Visible, &TColumn::SetVisible).Default(true);
PUBLISHED_END

PUBLISHED_BEGIN(TCustomDBGrid)
  PUBLISH_PROPERTY(Color, &TControl::Color, &TControl::SetColor)
      .Type(TColorTypeInfo())
      .Stored(&IsColorStored)
      .Default(clWindow);
  PUBLISH_PROPERTY(Columns, &TCustomDBGrid::Columns, &TCustomDBGrid::SetColumns).Stored(&IsColumnsStored);
  PUBLISH_PROPERTY(DataSource, &TCustomDBGrid::DataSource, &TCustomDBGrid::SetDataSource);
  // The default must match the set the constructor puts into FDBOptions; a layout omits the value
  // when it equals the default.
  PUBLISH_PROPERTY(Options, &TCustomDBGrid::Options, &TCustomDBGrid::SetOptions)
      .Default(TDBGridOptions{dgEditing, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs,
                              dgConfirmDelete, dgCancelOnExit, dgTitleClick, dgTitleHotTrack});
  PUBLISH_PROPERTY(ReadOnly, &TCustomDBGrid::ReadOnly, &TCustomDBGrid::SetReadOnly).Default(false);
  PUBLISH_PROPERTY(TitleFont, &TCustomDBGrid::TitleFont, &TCustomDBGrid::SetTitleFont).Stored(&IsTitleFontStored);
  PUBLISH_EVENT(OnCellClick);
  PUBLISH_EVENT(OnColEnter);
  PUBLISH_EVENT(OnColExit);
  PUBLISH_EVENT(OnColumnMoved);
  PUBLISH_EVENT(OnDrawColumnCell);
  PUBLISH_EVENT(OnDrawDataCell);
  PUBLISH_EVENT(OnEditButtonClick);
  PUBLISH_EVENT(OnTitleClick);
PUBLISHED_END

// ---- TColumnTitle ---------------------------------------------------------------------------------------------
TColumnTitle::TColumnTitle(TColumn* Column) : FColumn(Column) {
  FFont = std::make_unique<TFont>();
  FFont->SetOwner(this);
  // A change made directly on the font counts as an assignment: from then on the title keeps this
  // font and no longer follows the grid's title font.
  FFont->OnChange = [this](TObject*) {
    if (FColumn) {
      FColumn->FAssignedValues << cvTitleFont;
      FColumn->Changed(false);
    }
  };
}

TColumnTitle::~TColumnTitle() { FFont->OnChange = nullptr; }

TPersistent* TColumnTitle::GetOwner() const { return FColumn; }

// Copies the values the source has assigned. Where it has none, this title keeps what it had, its
// own value or the default.
void TColumnTitle::Assign(TPersistent* Source) {
  if (auto* t = dynamic_cast<TColumnTitle*>(Source)) {
    if (t->IsCaptionStored()) SetCaption(t->FCaption);
    if (t->IsAlignmentStored()) SetAlignment(t->FAlignment);
    if (t->IsColorStored()) SetColor(t->FColor);
    if (t->IsFontStored()) SetFont(t->FFont.get());
    return;
  }
  TPersistent::Assign(Source);
}

String TColumnTitle::DefaultCaption() const {
  TField* f = FColumn ? FColumn->Field() : nullptr;
  return f ? f->DisplayLabel() : (FColumn ? FColumn->FieldName() : String());
}

String TColumnTitle::Caption() const { return IsCaptionStored() ? FCaption : DefaultCaption(); }

void TColumnTitle::SetCaption(const String& Value) {
  FCaption = Value;
  if (FColumn) {
    // The flag, not the text, tells whether the title has a caption, so an empty string gives a
    // blank title instead of the default.
    FColumn->FAssignedValues << cvTitleCaption;
    FColumn->Changed(false);
  }
}

TAlignment TColumnTitle::Alignment() const { return IsAlignmentStored() ? FAlignment : taLeftJustify; }

void TColumnTitle::SetAlignment(TAlignment Value) {
  FAlignment = Value;
  if (FColumn) {
    FColumn->FAssignedValues << cvTitleAlignment;
    FColumn->Changed(false);
  }
}

TColor TColumnTitle::Color() const {
  if (IsColorStored()) return FColor;
  TCustomDBGrid* g = FColumn ? FColumn->Grid() : nullptr;
  return g ? g->FixedColor() : clBtnFace;
}

void TColumnTitle::SetColor(TColor Value) {
  FColor = Value;
  if (FColumn) {
    FColumn->FAssignedValues << cvTitleColor;
    FColumn->Changed(false);
  }
}

TFont* TColumnTitle::Font() const {
  if (!IsFontStored()) {
    // The grid's title font until the title gets one of its own.
    TCustomDBGrid* g = FColumn ? FColumn->Grid() : nullptr;
    if (g) {
      auto* f = FFont.get();
      const auto keep = f->OnChange;
      // Detached while the grid's font is copied in; otherwise the handler would set cvTitleFont
      // and the title would stop following the grid after the first read.
      f->OnChange = nullptr;
      f->Assign(g->TitleFont());
      f->OnChange = keep;
    }
  }
  return FFont.get();
}

void TColumnTitle::SetFont(TFont* Value) {
  FFont->Assign(Value);
  // Set here too, so the font counts as the title's own even if assigning an equal font reports no
  // change.
  if (FColumn) FColumn->FAssignedValues << cvTitleFont;
}

bool TColumnTitle::IsCaptionStored() const { return FColumn && FColumn->FAssignedValues.Contains(cvTitleCaption); }
bool TColumnTitle::IsAlignmentStored() const { return FColumn && FColumn->FAssignedValues.Contains(cvTitleAlignment); }
bool TColumnTitle::IsColorStored() const { return FColumn && FColumn->FAssignedValues.Contains(cvTitleColor); }
bool TColumnTitle::IsFontStored() const { return FColumn && FColumn->FAssignedValues.Contains(cvTitleFont); }

void TColumnTitle::RestoreDefaults() {
  if (!FColumn) return;
  FColumn->FAssignedValues >> cvTitleCaption >> cvTitleAlignment >> cvTitleColor >> cvTitleFont;
  FColumn->Changed(false);
}

// ---- TColumn ------------------------------------------------------------------------------------------------
TColumn::TColumn(TCollection* Collection) : TCollectionItem(Collection) {
  FTitle = std::make_unique<TColumnTitle>(this);
  FFont = std::make_unique<TFont>();
  FFont->SetOwner(this);
  FFont->OnChange = [this](TObject* S) { FontChanged(S); };
  FPickList = std::make_unique<TStringList>();
}

TColumn::~TColumn() { FFont->OnChange = nullptr; }

void TColumn::Assign(TPersistent* Source) {
  if (auto* c = dynamic_cast<TColumn*>(Source)) {
    FFieldName = c->FFieldName;
    if (c->IsWidthStored()) SetWidth(c->FWidth);
    if (c->IsAlignmentStored()) SetAlignment(c->FAlignment);
    if (c->IsColorStored()) SetColor(c->FColor);
    if (c->IsFontStored()) SetFont(c->FFont.get());
    if (c->IsReadOnlyStored()) SetReadOnly(c->FReadOnly);
    FTitle->Assign(c->FTitle.get());
    FVisible = c->FVisible;
    FButtonStyle = c->FButtonStyle;
    FPickList->Assign(c->FPickList.get());
    FDropDownRows = c->FDropDownRows;
    Changed(false);
    return;
  }
  TCollectionItem::Assign(Source);
}

String TColumn::GetDisplayName() const { return FFieldName.isEmpty() ? TCollectionItem::GetDisplayName() : FFieldName; }

TCustomDBGrid* TColumn::Grid() const {
  auto* cols = dynamic_cast<TDBGridColumns*>(Collection());
  return cols ? cols->Grid() : nullptr;
}

TField* TColumn::Field() const {
  // Looked up each time: a data set that re-opens makes new fields.
  TCustomDBGrid* g = Grid();
  if (!g || FFieldName.isEmpty()) return nullptr;
  TDataSet* ds = g->DataLink()->DataSet();
  if (!ds || !g->DataLink()->Active()) return nullptr;
  return ds->FindField(FFieldName);
}

void TColumn::SetField(TField* Value) {
  FFieldName = Value ? Value->FieldName() : String();
  Changed(false);
}

void TColumn::SetFieldName(const String& Value) {
  if (FFieldName == Value) return;
  FFieldName = Value;
  Changed(false);
}

// Room for as many zeros as the field's display width, plus 4 pixels, and at least the title's
// text plus 4 when titles are shown. With a width of 10 and zeros 7 pixels wide that is 74; a
// title 90 pixels wide raises it to 94. Without a field the column is 64 wide.
Integer TColumn::DefaultWidth() const {
  TField* f = Field();
  if (!f) return 64;
  TCanvas* c = GetScreenCanvas();
  c->Font()->Assign(Font());
  Integer w = f->DisplayWidth() * c->TextWidth(QStringLiteral("0")) + 4;
  TCustomDBGrid* g = Grid();
  if (g && g->Options().Contains(dgTitles)) {
    c->Font()->Assign(FTitle->Font());
    w = std::max(w, c->TextWidth(FTitle->Caption()) + 4);
  }
  return w;
}

Integer TColumn::Width() const { return IsWidthStored() ? FWidth : DefaultWidth(); }

void TColumn::SetWidth(Integer Value) {
  FWidth = std::max(0, Value);
  FAssignedValues << cvWidth;
  Changed(false);
}

void TColumn::SetVisible(bool Value) {
  if (FVisible == Value) return;
  FVisible = Value;
  Changed(true);
}

TAlignment TColumn::DefaultAlignment() const {
  TField* f = Field();
  return f ? f->Alignment() : taLeftJustify;
}
TAlignment TColumn::Alignment() const { return IsAlignmentStored() ? FAlignment : DefaultAlignment(); }
void TColumn::SetAlignment(TAlignment Value) {
  FAlignment = Value;
  FAssignedValues << cvAlignment;
  Changed(false);
}

TColor TColumn::DefaultColor() const {
  TCustomDBGrid* g = Grid();
  return g ? g->Color() : clWindow;
}
TColor TColumn::Color() const { return IsColorStored() ? FColor : DefaultColor(); }
void TColumn::SetColor(TColor Value) {
  FColor = Value;
  FAssignedValues << cvColor;
  Changed(false);
}

TFont* TColumn::DefaultFont() const {
  TCustomDBGrid* g = Grid();
  return g ? g->Font() : FFont.get();
}

TFont* TColumn::Font() const {
  if (!IsFontStored()) {
    if (TCustomDBGrid* g = Grid()) {
      // As in the title's Font: the copy must not run FontChanged, which would mark the font as
      // assigned.
      const auto keep = FFont->OnChange;
      FFont->OnChange = nullptr;
      FFont->Assign(g->Font());
      FFont->OnChange = keep;
    }
  }
  return FFont.get();
}

void TColumn::SetFont(TFont* Value) {
  FFont->Assign(Value);
  FAssignedValues << cvFont;
}

void TColumn::FontChanged(TObject*) {
  FAssignedValues << cvFont;
  Changed(false);
}

bool TColumn::DefaultReadOnly() const {
  TField* f = Field();
  TCustomDBGrid* g = Grid();
  // Either one locks the column, the grid or the field. An assigned value replaces this default
  // altogether, but CanEditModify still checks the grid and the field itself.
  return (g && g->ReadOnly()) || (f && f->ReadOnly());
}
bool TColumn::ReadOnly() const { return IsReadOnlyStored() ? FReadOnly : DefaultReadOnly(); }
void TColumn::SetReadOnly(bool Value) {
  FReadOnly = Value;
  FAssignedValues << cvReadOnly;
  Changed(false);
}

void TColumn::RestoreDefaults() {
  FAssignedValues = TColumnValues();
  FTitle->RestoreDefaults();
  Changed(false);
}

// ---- TDBGridColumns -------------------------------------------------------------------------------------------
TDBGridColumns::TDBGridColumns(TCustomDBGrid* Grid) : TCollection(TColumn::StaticClass()), FGrid(Grid) {}

TPersistent* TDBGridColumns::GetOwner() const { return FGrid; }

// One stored column is enough to make the set customized. An empty set counts as default, so the
// next layout fills it from the data set's fields.
TDBGridColumnsState TDBGridColumns::State() const {
  for (Integer i = 0; i < Count(); ++i)
    if (Items(i)->FStored) return csCustomized;
  return csDefault;
}

// Going back to default throws the columns away and makes new ones from the fields. Going to
// customized keeps the present columns and marks them stored, so a layout change no longer
// rebuilds them; with no columns there is nothing to mark and the state stays csDefault.
void TDBGridColumns::SetState(TDBGridColumnsState Value) {
  if (Value == State()) return;
  if (Value == csDefault) {
    Clear();
    RebuildColumns();
  } else {
    for (Integer i = 0; i < Count(); ++i) Items(i)->FStored = true;
  }
}

void TDBGridColumns::RebuildColumns() {
  if (!FGrid) return;
  // Adding columns ends in Update, which asks the grid for a new layout, and the layout calls this
  // method. The raised lock makes InternalLayout return at once, and the guard lowers it after
  // EndUpdate, whose notification is still to be ignored.
  ++FGrid->FLayoutLock;
  BeginUpdate();
  auto Cleanup = ScopeGuard([&] {
    EndUpdate();
    --FGrid->FLayoutLock;
  });
  Clear();
  TDataSet* ds = FGrid->DataLink()->DataSet();
  if (ds && FGrid->DataLink()->Active()) {
    for (Integer i = 0; i < ds->FieldCount(); ++i) {
      TField* f = ds->Fields()->Fields(i);
      if (!f->Visible()) continue;
      TColumn* c = Add();
      // Written to the member, as the setter would notify for each column. FStored false keeps the
      // set in the default state, so it is rebuilt with the next layout.
      c->FFieldName = f->FieldName();
      c->FStored = false;
    }
  }
}

void TDBGridColumns::RestoreDefaults() {
  BeginUpdate();
  for (Integer i = 0; i < Count(); ++i) Items(i)->RestoreDefaults();
  EndUpdate();
}

void TDBGridColumns::Update(TCollectionItem*) {
  if (FGrid && !FGrid->ComponentState().Contains(csLoading)) FGrid->LayoutChanged();
}

// ---- TBookmarkList ------------------------------------------------------------------------------------------
TBookmarkList::TBookmarkList(TCustomDBGrid* Grid) : FGrid(Grid) {}

TDataSet* TBookmarkList::DataSet() const {
  if (!FGrid || !FGrid->DataLink()->Active()) return nullptr;
  return FGrid->DataLink()->DataSet();
}

const TBookmark& TBookmarkList::Items(Integer Index) const {
  if (Index < 0 || Index >= Count()) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
  return FList[size_t(Index)];
}

// Binary search in a list kept in record order. When the bookmark is missing, Index is the place
// to insert it: among records 2, 5 and 9, a search for 6 tries 5, then 9, and returns false with
// Index 2. Without an open data set the bookmarks are compared by their own values.
bool TBookmarkList::Find(const TBookmark& Item, Integer& Index) const {
  TDataSet* ds = DataSet();
  Integer lo = 0, hi = Count() - 1;
  while (lo <= hi) {
    const Integer mid = (lo + hi) / 2;
    const Integer c = ds ? ds->CompareBookmarks(FList[size_t(mid)], Item)
                         : (FList[size_t(mid)] < Item    ? -1
                            : FList[size_t(mid)] == Item ? 0
                                                         : 1);
    if (c == 0) {
      Index = mid;
      return true;
    }
    if (c < 0)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  Index = lo;
  return false;
}

Integer TBookmarkList::IndexOf(const TBookmark& Item) const {
  Integer i = -1;
  return Find(Item, i) ? i : -1;
}

bool TBookmarkList::CurrentRowSelected() const {
  TDataSet* ds = DataSet();
  if (!ds || ds->IsEmpty()) return false;
  const TBookmark b = ds->GetBookmark();
  Integer i = 0;
  return !b.isEmpty() && Find(b, i);
}

// Works on the data set's current record. Inserting at the place Find returns keeps the list
// sorted, which the binary search depends on. Nothing happens on an empty data set, or when the
// row is already in the wanted state.
void TBookmarkList::SetCurrentRowSelected(bool Value) {
  TDataSet* ds = DataSet();
  if (!ds || ds->IsEmpty()) return;
  const TBookmark b = ds->GetBookmark();
  if (b.isEmpty()) return;
  Integer i = 0;
  const bool found = Find(b, i);
  if (found == Value) return;
  if (Value)
    FList.insert(FList.begin() + i, b);
  else
    FList.erase(FList.begin() + i);
  FGrid->InvalidateRow(FGrid->Row());
}

void TBookmarkList::Clear() {
  if (FList.empty()) return;
  FList.clear();
  if (FGrid) FGrid->Invalidate();
}

void TBookmarkList::Delete() {
  TDataSet* ds = DataSet();
  if (!ds) return;
  ds->DisableControls();
  auto Cleanup = ScopeGuard([&] { ds->EnableControls(); });
  // Works through the list from its end and skips bookmarks whose record is already gone. Controls
  // stay disabled meanwhile, and the guard enables them again if a deletion throws; the list then
  // stays as it was, since the clearing below is not reached.
  for (Integer i = Count() - 1; i >= 0; --i) {
    if (!ds->BookmarkValid(FList[size_t(i)])) continue;
    ds->GotoBookmark(FList[size_t(i)]);
    ds->Delete();
  }
  FList.clear();
}

bool TBookmarkList::Refresh() {
  TDataSet* ds = DataSet();
  if (!ds) return false;
  const size_t before = FList.size();
  // Removing keeps the order of the rest, so the list stays fit for Find.
  FList.erase(std::remove_if(FList.begin(), FList.end(), [ds](const TBookmark& B) { return !ds->BookmarkValid(B); }),
              FList.end());
  const bool changed = FList.size() != before;
  if (changed && FGrid) FGrid->Invalidate();
  return changed;
}

void TBookmarkList::LinkActive(bool Value) {
  (void)Value;
  // Bookmarks belong to one opening of the data set, so they go both when it opens and when it
  // closes.
  FList.clear();
}

// ---- TCustomDBGrid: set-up ----------------------------------------------------------------------------------
TCustomDBGrid::TCustomDBGrid(TComponent* AOwner) : TCustomGrid(AOwner) {
  FDataLink = std::make_unique<TGridDataLink>(this);
  FColumns = std::make_unique<TDBGridColumns>(this);
  FTitleFont = std::make_unique<TFont>();
  FTitleFont->SetOwner(this);
  FTitleFont->Assign(Font());
  // Attached after the first Assign, so that copying the font does not ask for a layout while the
  // grid is half built.
  FTitleFont->OnChange = [this](TObject*) { LayoutChanged(); };
  FBookmarks = std::make_unique<TBookmarkList>(this);
  FDBOptions = TDBGridOptions{dgEditing, dgTitles,        dgIndicator,    dgColumnResize, dgColLines,     dgRowLines,
                              dgTabs,    dgConfirmDelete, dgCancelOnExit, dgTitleClick,   dgTitleHotTrack};
  SetBounds(0, 0, 320, 120);
  InternalLayout();
}

TCustomDBGrid::~TCustomDBGrid() {
  // Must come first: it marks the grid as being destroyed, and LayoutChanged then ignores the call
  // that releasing the data source may bring through LinkActive.
  Destroying();
  FTitleFont->OnChange = nullptr;
  FDataLink->SetDataSource(nullptr);
}

TDataLink* TCustomDBGrid::DataLink() const { return FDataLink.get(); }
TDataSource* TCustomDBGrid::DataSource() const { return FDataLink->DataSource(); }

void TCustomDBGrid::SetDataSource(TDataSource* Value) {
  if (Value == FDataLink->DataSource()) return;
  if (FDataLink->DataSource()) FDataLink->DataSource()->RemoveFreeNotification(this);
  FBookmarks->Clear();
  FDataLink->SetDataSource(Value);
  if (Value) Value->FreeNotification(this);
  // Called whether or not the link reports a change of its open state, so going from one open data
  // set to another also gives a new layout.
  LinkActive(FDataLink->Active());
}

void TCustomDBGrid::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomGrid::Notification(AComponent, Operation);
  if (Operation == opRemove && FDataLink && AComponent == FDataLink->DataSource()) SetDataSource(nullptr);
}

void TCustomDBGrid::SetColumns(TDBGridColumns* Value) { FColumns->Assign(Value); }

void TCustomDBGrid::SetOptions(const TDBGridOptions& Value) {
  TDBGridOptions v = Value;
  // Whole rows cannot be edited in place.
  if (v.Contains(dgRowSelect)) v >> dgEditing >> dgAlwaysShowEditor;
  if (FDBOptions == v) return;
  const bool wasMulti = FDBOptions.Contains(dgMultiSelect);
  FDBOptions = v;
  if (wasMulti && !v.Contains(dgMultiSelect)) FBookmarks->Clear();
  LayoutChanged();
}

void TCustomDBGrid::SetReadOnly(bool Value) {
  FReadOnly = Value;
  if (Value) HideEditor();
}

void TCustomDBGrid::Loaded() {
  TCustomGrid::Loaded();
  LayoutChanged();
}

void TCustomDBGrid::DefineProperties(TFiler* Filer) {
  // ColWidths and RowHeights follow the columns and the fonts here; layouts do not keep them.
  TCustomControl::DefineProperties(Filer);
}

void TCustomDBGrid::LayoutChanged() {
  // Skipped while loading, as Loaded does it once with the properties in place, and while the grid
  // is being destroyed.
  if (ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying)) return;
  InternalLayout();
}

// Carries columns and options over into the base grid: column and row counts, fixed parts, widths,
// heights and the current column. Raw indexes count the indicator column and the title row, data
// indexes do not; with an indicator, data column 2 is raw column 3. While it runs, FLayoutLock
// turns nested calls away and FUpdating keeps ColWidthsChanged from taking the widths set here for
// widths chosen by the user.
void TCustomDBGrid::InternalLayout() {
  if (FLayoutLock > 0) return;
  ++FLayoutLock;
  FUpdating = true;
  {
    auto Cleanup = ScopeGuard([&] {
      FUpdating = false;
      --FLayoutLock;
    });
    if (FColumns->State() == csDefault) FColumns->RebuildColumns();
    FTitleOffset = FDBOptions.Contains(dgTitles) ? 1 : 0;
    FIndicatorOffset = FDBOptions.Contains(dgIndicator) ? 1 : 0;
    TGridOptions go{goFixedVertLine, goFixedHorzLine};
    if (FDBOptions.Contains(dgColLines)) go << goVertLine;
    if (FDBOptions.Contains(dgRowLines)) go << goHorzLine;
    if (FDBOptions.Contains(dgColumnResize)) go << goColSizing;
    if (FDBOptions.Contains(dgEditing)) go << goEditing;
    if (FDBOptions.Contains(dgAlwaysShowEditor)) go << goAlwaysShowEditor;
    if (FDBOptions.Contains(dgTabs)) go << goTabs;
    if (FDBOptions.Contains(dgRowSelect)) go << goRowSelect;
    TCustomGrid::SetOptions(go);
    // A grid without columns still gets one data cell: with the indicator that makes two raw
    // columns, one of them fixed.
    const Integer cols = FIndicatorOffset + std::max<Integer>(1, FColumns->Count());
    SetColCount(std::max(cols, FIndicatorOffset + 1));
    // The count is raised before the fixed row is set, so that at least one row stays below the
    // titles.
    SetRowCount(std::max(RowCount(), FTitleOffset + 1));
    SetFixedCols(FIndicatorOffset);
    SetFixedRows(FTitleOffset);
    if (FIndicatorOffset) SetColWidths(0, 11);
    for (Integer i = 0; i < FColumns->Count(); ++i) {
      TColumn* c = FColumns->Items(i);
      // Hidden columns keep their raw column at width -1, so raw and data indexes stay a fixed
      // offset apart.
      SetColWidths(i + FIndicatorOffset, c->Visible() ? c->Width() : -1);
    }
    if (FColumns->Count() == 0) SetColWidths(FIndicatorOffset, 64);
    const Integer rh = FontTextHeight(Font()) + 3;
    for (Integer r = FTitleOffset; r < RowCount(); ++r) SetRowHeights(r, rh);
    if (FTitleOffset) SetRowHeights(0, FontTextHeight(FTitleFont.get()) + 4);
    SetDefaultRowHeight(rh);
    // Set once more because SetDefaultRowHeight may reset the heights given before.
    if (FTitleOffset) SetRowHeights(0, FontTextHeight(FTitleFont.get()) + 4);
    // The set may have shrunk; the selection then falls on the last column, or on 0 when none is
    // left.
    FSelectedCol = std::clamp(FSelectedCol, 0, std::max(0, FColumns->Count() - 1));
    FCurrent.X = DataToRawColumn(FSelectedCol);
    // With whole rows selected the anchor is at the far end, so the selection between anchor and
    // current cell reaches the last column.
    FAnchor.X = FDBOptions.Contains(dgRowSelect) ? ColCount() - 1 : FCurrent.X;
  }
  // Outside the block, as UpdateRowCount does nothing while the lock is held.
  UpdateRowCount();
  UpdateActive();
  Invalidate();
}

void TCustomDBGrid::UpdateRowCount() {
  if (FLayoutLock > 0) return;
  const Integer rh = DefaultRowHeight() + GridLineWidth();
  const Integer titleH = FTitleOffset ? RowHeights(0) + GridLineWidth() : 0;
  // The number of whole rows below the titles, at least one. A client height of 200 with a title
  // of 21 and rows of 18, lines included, gives 179 / 18 = 9.
  const Integer fit = std::max(1, (ClientHeight() - titleH) / std::max(1, rh));
  if (FDataLink->Active()) {
    // The link buffers as many records as fit, and the grid has a row for each buffered record.
    // With room for 9 and 4 records there are 4 data rows; an empty data set still has one.
    if (FDataLink->BufferCount() != fit) FDataLink->SetBufferCount(fit);
    SetRowCount(FTitleOffset + std::max(1, FDataLink->RecordCount()));
  } else {
    SetRowCount(FTitleOffset + 1);
  }
  // The base grid does not scroll vertically here: the link moves its buffer of records instead,
  // and the first data row stays on top.
  FTopLeft.Y = FTitleOffset;
}

void TCustomDBGrid::UpdateActive() {
  if (FDataLink->Active()) {
    // The link's active record is an index into its buffer; with titles shown, record 3 stands in
    // grid row 4. The clamp covers a row count that has not caught up yet.
    const Integer r =
        std::clamp(FTitleOffset + FDataLink->ActiveRecord(), FTitleOffset, std::max(FTitleOffset, RowCount() - 1));
    if (r != FCurrent.Y) {
      if (FInplaceEdit && FInplaceEdit->IsVisible()) {
        UpdateText();
        FInplaceEdit->Hide();
      }
      FCurrent.Y = r;
    }
    FAnchor.Y = FCurrent.Y;
  }
  FTopLeft.Y = FTitleOffset;
  UpdateScrollBars();
  Invalidate();
}

void TCustomDBGrid::UpdateScrollBar() { UpdateScrollBars(); }

// ---- data link reactions ------------------------------------------------------------------------------------
void TCustomDBGrid::LinkActive(bool Value) {
  FBookmarks->LinkActive(Value);
  // The anchor is a bookmark as well and means nothing after the data set was opened or closed.
  FSelectionAnchor.clear();
  if (!Value) HideEditor();
  LayoutChanged();
}

void TCustomDBGrid::DataChanged() {
  if (!HandleAllocated() && !FDataLink->Active()) return;
  UpdateRowCount();
  UpdateActive();
  // A focused editor is left alone, so text being typed is not replaced.
  if (FInplaceEdit && FInplaceEdit->IsVisible() && !FInplaceEdit->Focused()) FInplaceEdit->UpdateContents();
}

void TCustomDBGrid::Scroll(Integer Distance) {
  (void)Distance;
  UpdateRowCount();
  UpdateActive();
}

// With the indicator shown, column 0 holds it, and its sign depends on the edit state.
void TCustomDBGrid::EditingChanged() { InvalidateCol(0); }

void TCustomDBGrid::RecordChanged(TField* Field) {
  (void)Field;
  Invalidate();
  if (FInplaceEdit && FInplaceEdit->IsVisible() && !FInplaceEdit->Modified()) FInplaceEdit->UpdateContents();
}

void TCustomDBGrid::UpdateData() {
  if (FInplaceEdit && FInplaceEdit->IsVisible() && FInplaceEdit->Modified()) UpdateText();
}

// ---- columns and fields --------------------------------------------------------------------------------------
Integer TCustomDBGrid::SelectedIndex() const { return FSelectedCol; }

void TCustomDBGrid::SetSelectedIndex(Integer Value) {
  if (Value < 0 || Value >= FColumns->Count()) return;
  MoveColumnTo(Value);
}

TColumn* TCustomDBGrid::SelectedColumn() const {
  return FSelectedCol >= 0 && FSelectedCol < FColumns->Count() ? FColumns->Items(FSelectedCol) : nullptr;
}

TField* TCustomDBGrid::SelectedField() const {
  TColumn* c = SelectedColumn();
  return c ? c->Field() : nullptr;
}

void TCustomDBGrid::SetSelectedField(TField* Value) {
  for (Integer i = 0; i < FColumns->Count(); ++i)
    if (FColumns->Items(i)->Field() == Value) {
      SetSelectedIndex(i);
      return;
    }
}

Integer TCustomDBGrid::FieldCount() const { return FColumns->Count(); }

TField* TCustomDBGrid::Fields(Integer Index) const {
  if (Index < 0 || Index >= FColumns->Count()) return nullptr;
  return FColumns->Items(Index)->Field();
}

bool TCustomDBGrid::ValidFieldIndex(Integer FieldIndex) const {
  return FieldIndex >= 0 && FieldIndex < FColumns->Count() && FColumns->Items(FieldIndex)->Field();
}

void TCustomDBGrid::MoveColumnTo(Integer DataCol) {
  if (DataCol < 0 || DataCol >= FColumns->Count()) return;
  if (DataCol != FSelectedCol) {
    // An OnColExit handler may itself choose another column; the flag keeps that nested move from
    // raising OnColExit again.
    if (!FInColExit) {
      FInColExit = true;
      auto Cleanup = ScopeGuard([&] { FInColExit = false; });
      ColExit();
    }
  }
  // Compared again after OnColExit, since the handler may already have moved to this column;
  // ColEnter would otherwise run twice.
  const bool changed = DataCol != FSelectedCol;
  FSelectedCol = DataCol;
  if (FCurrent.Y >= RowCount()) FCurrent.Y = RowCount() - 1;
  MoveCurrent(DataToRawColumn(DataCol), std::max(FCurrent.Y, FTitleOffset), true, true);
  if (changed) ColEnter();
}

void TCustomDBGrid::ColWidthsChanged() {
  if (!FUpdating && !ComponentState().Contains(csLoading)) {
    // A column sized with the mouse keeps its width.
    for (Integer i = 0; i < FColumns->Count(); ++i) {
      TColumn* c = FColumns->Items(i);
      const Integer w = ColWidths(i + FIndicatorOffset);
      if (c->Visible() && w >= 0 && w != c->Width()) {
        // Written to the member: SetWidth would notify the grid and start a full layout in the
        // middle of the sizing. Hidden columns have width -1 and are passed over.
        c->FWidth = w;
        c->FAssignedValues << cvWidth;
      }
    }
  }
  TCustomGrid::ColWidthsChanged();
}

void TCustomDBGrid::ColumnMoved(Integer FromIndex, Integer ToIndex) {
  const Integer from = RawToDataColumn(FromIndex), to = RawToDataColumn(ToIndex);
  if (from >= 0 && to >= 0 && from < FColumns->Count() && to < FColumns->Count()) {
    // SetIndex makes the collection report a change, which would start a full layout during the
    // move; the lock holds it off.
    ++FLayoutLock;
    FColumns->Items(from)->SetIndex(to);
    --FLayoutLock;
  }
  if (OnColumnMoved) OnColumnMoved(this, from, to);
}

void TCustomDBGrid::TopLeftChanged() {
  FTopLeft.Y = FTitleOffset;
  TCustomGrid::TopLeftChanged();
}

// ---- drawing ---------------------------------------------------------------------------------------------------
void TCustomDBGrid::PrepareCanvas(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState AState) {
  TCanvas* c = Canvas();
  c->Brush()->SetStyle(bsSolid);
  const Integer dataCol = RawToDataColumn(ACol);
  TColumn* col = dataCol >= 0 && dataCol < FColumns->Count() ? FColumns->Items(dataCol) : nullptr;
  if (ARow < FTitleOffset || ACol < FIndicatorOffset) {
    c->Font()->Assign(col && ARow < FTitleOffset ? col->Title()->Font() : FTitleFont.get());
    c->Brush()->SetColor(col && ARow < FTitleOffset ? col->Title()->Color() : FixedColor());
    if (DefaultDrawing()) {
      // A title with a colour of its own is filled with it, since the theme's header would hide
      // it. The themed rectangle grows by the line width to cover the lines right and below.
      if (DrawingStyle() == gdsThemed && (!col || !col->Title()->IsColorStored())) {
        TRect r = ARect;
        r.Right += GridLineWidth();
        r.Bottom += GridLineWidth();
        StyleServices()->DrawElement(c, TCustomStyleServices::GetElementDetails(thHeaderItemNormal), r);
      } else {
        c->FillRect(ARect);
      }
    }
    return;
  }
  c->Font()->Assign(col ? col->Font() : Font());
  c->Brush()->SetColor(col ? col->Color() : Color());
  // Selected rows of a multi-select grid and the selection itself are highlighted.
  bool highlight = false;
  if (FDBOptions.Contains(dgMultiSelect) && FDataLink->Active() && ARow - FTitleOffset < FDataLink->RecordCount()) {
    // The bookmark list asks about the data set's current record, so the link is pointed at this
    // row for the question and set back at once.
    const Integer old = FDataLink->ActiveRecord();
    FDataLink->SetActiveRecord(ARow - FTitleOffset);
    highlight = FBookmarks->CurrentRowSelected();
    FDataLink->SetActiveRecord(old);
  }
  if (!highlight)
    highlight = AState.Contains(gdSelected) &&
                (FDBOptions.Contains(dgAlwaysShowSelection) || Focused() || (FInplaceEdit && FInplaceEdit->Focused()));
  // In an editing grid the focused cell keeps its normal colours, as the editor opens there; with
  // row select it is highlighted with the rest of its row.
  if (highlight &&
      !(AState.Contains(gdFocused) && !FDBOptions.Contains(dgRowSelect) && FDBOptions.Contains(dgEditing))) {
    c->Brush()->SetColor(clHighlight);
    c->Font()->SetColor(clHighlightText);
  }
  // After the highlight, so a disabled grid shows grey text in selected rows too.
  if (!Enabled()) c->Font()->SetColor(clGrayText);
  if (DefaultDrawing()) c->FillRect(ARect);
}

namespace {
void WriteText(TCanvas* C, const TRect& R, const String& Text, TAlignment Alignment) {
  // Indexed by TAlignment, so the order must be left, right, centre.
  static const UINT align[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
  C->FillRect(R);
  TRect t(R.Left + 2, R.Top + 2, R.Right - 2, R.Bottom);
  const TBrushStyle keep = C->Brush()->Style();
  // The text goes over the filled cell without a background of its own; the former style is put
  // back, so a draw handler that runs next finds the brush as it was.
  C->Brush()->SetStyle(bsClear);
  DrawText(C, Text, -1, &t, DT_SINGLELINE | DT_NOPREFIX | align[Alignment]);
  C->Brush()->SetStyle(keep);
}
}  // namespace

void TCustomDBGrid::DrawIndicator(const TRect& Rect, Integer ARow) {
  TCanvas* c = Canvas();
  const Integer rec = ARow - FTitleOffset;
  if (!FDataLink->Active() || rec >= FDataLink->RecordCount()) return;
  const bool current = rec == FDataLink->ActiveRecord();
  bool selected = false;
  if (FDBOptions.Contains(dgMultiSelect)) {
    const Integer old = FDataLink->ActiveRecord();
    FDataLink->SetActiveRecord(rec);
    selected = FBookmarks->CurrentRowSelected();
    FDataLink->SetActiveRecord(old);
  }
  const Integer cx = Rect.Left + Rect.Width() / 2, cy = Rect.Top + Rect.Height() / 2;
  c->Pen()->SetColor(clBtnText);
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(clBtnText);
  const TDataSetState st = FDataLink->DataSet()->State();
  if (current && st == dsEdit) {
    // An I-beam: the record is being edited.
    c->MoveTo(cx, cy - 4);
    c->LineTo(cx, cy + 5);
    c->MoveTo(cx - 2, cy - 4);
    c->LineTo(cx + 3, cy - 4);
    c->MoveTo(cx - 2, cy + 4);
    c->LineTo(cx + 3, cy + 4);
  } else if (current && st == dsInsert) {
    c->MoveTo(cx - 3, cy);
    c->LineTo(cx + 4, cy);
    c->MoveTo(cx, cy - 3);
    c->LineTo(cx, cy + 4);
    c->MoveTo(cx - 2, cy - 2);
    c->LineTo(cx + 3, cy + 3);
    c->MoveTo(cx + 2, cy - 2);
    c->LineTo(cx - 3, cy + 3);
  } else if (current) {
    const TPoint tri[] = {TPoint(cx - 2, cy - 4), TPoint(cx + 2, cy), TPoint(cx - 2, cy + 4)};
    c->Polygon(tri, 3);
  }
  // A selected row gets a dot in the middle; on the current row the middle is taken by the other
  // sign, so a smaller dot goes to the left edge.
  if (selected && !current)
    c->Ellipse(cx - 2, cy - 2, cx + 3, cy + 3);
  else if (selected)
    c->Ellipse(Rect.Left + 1, cy - 1, Rect.Left + 4, cy + 2);
}

void TCustomDBGrid::DrawCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState AState) {
  TCanvas* c = Canvas();
  if (ACol < FIndicatorOffset) {
    if (ARow >= FTitleOffset && DefaultDrawing()) DrawIndicator(ARect, ARow);
    return;
  }
  const Integer dataCol = RawToDataColumn(ACol);
  if (dataCol >= FColumns->Count()) return;
  TColumn* col = FColumns->Items(dataCol);
  if (ARow < FTitleOffset) {
    static const UINT align[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
    TRect t(ARect.Left + 2, ARect.Top + 2, ARect.Right - 2, ARect.Bottom);
    c->Brush()->SetStyle(bsClear);
    DrawText(c, col->Title()->Caption(), -1, &t,
             DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS | align[col->Title()->Alignment()]);
    return;
  }
  if (!FDataLink->Active() || ARow - FTitleOffset >= FDataLink->RecordCount()) return;
  const Integer old = FDataLink->ActiveRecord();
  // Fields read the data set's active record, so the link points at this row while it is drawn.
  // The guard sets it back even if a draw handler throws; a wrong position left behind would move
  // the current row.
  FDataLink->SetActiveRecord(ARow - FTitleOffset);
  auto Cleanup = ScopeGuard([&] { FDataLink->SetActiveRecord(old); });
  if (DefaultDrawing()) DefaultDrawColumnCell(ARect, dataCol, col, AState);
  // The handlers run after the default text and draw over it. OnDrawDataCell is raised for default
  // columns only, OnDrawColumnCell for both kinds.
  if (FColumns->State() == csDefault && OnDrawDataCell) OnDrawDataCell(this, ARect, col->Field(), AState);
  DrawColumnCell(ARect, dataCol, col, AState);
}

void TCustomDBGrid::DefaultDrawColumnCell(const TRect& Rect, Integer DataCol, TColumn* Column, TGridDrawState State) {
  (void)DataCol;
  (void)State;
  TField* f = Column ? Column->Field() : nullptr;
  WriteText(Canvas(), Rect, f ? f->DisplayText() : String(), Column ? Column->Alignment() : taLeftJustify);
}

void TCustomDBGrid::DefaultDrawDataCell(const TRect& Rect, TField* Field, TGridDrawState State) {
  (void)State;
  WriteText(Canvas(), Rect, Field ? Field->DisplayText() : String(), Field ? Field->Alignment() : taLeftJustify);
}

void TCustomDBGrid::DrawColumnCell(const TRect& Rect, Integer DataCol, TColumn* Column, TGridDrawState State) {
  if (OnDrawColumnCell) OnDrawColumnCell(this, Rect, DataCol, Column, State);
}

void TCustomDBGrid::Paint() {
  // A closed data set shows the titles and an empty area.
  TCustomGrid::Paint();
}

// ---- editing ----------------------------------------------------------------------------------------------------
bool TCustomDBGrid::SelectCell(Integer, Integer) { return true; }

// The row is not used: the editor stands on the current row, and the fields hold that record.
String TCustomDBGrid::GetEditText(Integer ACol, Integer) {
  TField* f = Fields(RawToDataColumn(ACol));
  return f ? f->Text() : String();
}

void TCustomDBGrid::SetEditText(Integer ACol, Integer, const String& Value) {
  TField* f = Fields(RawToDataColumn(ACol));
  // The data set must be in edit state before a field takes text; when it refuses, the text is
  // dropped.
  if (!f || !FDataLink->Edit()) return;
  f->SetText(Value);
}

String TCustomDBGrid::GetEditMask(Integer ACol, Integer) {
  TField* f = Fields(RawToDataColumn(ACol));
  return f ? f->EditMask() : String();
}

Integer TCustomDBGrid::GetEditLimit() {
  TField* f = SelectedField();
  if (f && IsStringFieldType(f->DataType())) return f->Size();
  return 0;
}

bool TCustomDBGrid::CanEditShow() {
  return FDBOptions.Contains(dgEditing) && !FDBOptions.Contains(dgRowSelect) && FDataLink->Active() &&
         SelectedField() && TCustomGrid::CanEditShow();
}

bool TCustomDBGrid::CanEditModify() {
  TColumn* c = SelectedColumn();
  TField* f = SelectedField();
  if (FReadOnly || !FDataLink->Active() || FDataLink->ReadOnly() || !c || c->ReadOnly() || !f || !f->CanModify())
    return false;
  // Last, after the tests that change nothing: Edit puts the data set into edit state, which a
  // read-only column must not cause.
  return FDataLink->Edit();
}

bool TCustomDBGrid::CanEditAcceptKey(Char Key) {
  TField* f = SelectedField();
  (void)Key;
  return f != nullptr;
}

// ---- keyboard ---------------------------------------------------------------------------------------------------
void TCustomDBGrid::SelectRange(Integer, bool Extend) {
  if (!FDBOptions.Contains(dgMultiSelect) || !FDataLink->Active()) return;
  TDataSet* ds = FDataLink->DataSet();
  // Without Extend the current record becomes the anchor from which later ranges start; the
  // selection itself is not touched.
  if (!Extend) {
    FSelectionAnchor = ds->GetBookmark();
    return;
  }
  // A missing anchor, or one whose record was deleted, is replaced by the current record, so the
  // range is that one row.
  if (FSelectionAnchor.isEmpty() || !ds->BookmarkValid(FSelectionAnchor)) FSelectionAnchor = ds->GetBookmark();
  // The records between the anchor and the current one are the selection. The walk goes from the current
  // record to the anchor and back by as many steps, so the rows shown stay where they are.
  const TBookmark cur = ds->GetBookmark();
  FBookmarks->FList.clear();
  // With the anchor on record 3 and the current one on 6 this is true: the walk selects 6, 5, 4
  // and 3, counts three steps, and MoveBy(3) leads back to 6.
  const bool backward = ds->CompareBookmarks(FSelectionAnchor, cur) <= 0;
  ds->DisableControls();
  {
    auto Cleanup = ScopeGuard([&] { ds->EnableControls(); });
    Integer steps = 0;
    for (;;) {
      FBookmarks->SetCurrentRowSelected(true);
      if (ds->CompareBookmarks(ds->GetBookmark(), FSelectionAnchor) == 0) break;
      // Stops at either end of the data set if the anchor is not met, so the loop cannot run on.
      if (ds->MoveBy(backward ? -1 : 1) == 0) break;
      ++steps;
    }
    ds->MoveBy(backward ? steps : -steps);
  }
  Invalidate();
}

void TCustomDBGrid::KeyDown(Word& Key, TShiftState Shift) {
  // Goes past the base grid to the control: here the vertical keys move the data set's record, not
  // a grid row.
  TCustomControl::KeyDown(Key, Shift);
  if (Key == 0) return;
  const bool ctrl = Shift.Contains(ssCtrl), shift = Shift.Contains(ssShift);
  const bool active = FDataLink->Active();
  TDataSet* ds = active ? FDataLink->DataSet() : nullptr;
  const bool multi = FDBOptions.Contains(dgMultiSelect);
  // Wraps a move by key with the selection rules of a multi-select grid. The anchor is taken
  // before the move, so with Shift the row left is part of the range; without Shift the old
  // selection goes and the new row becomes the anchor. Nothing runs without an open data set.
  auto move = [&](auto Fn) {
    if (!ds) return;
    if (multi && !shift) FBookmarks->Clear();
    if (multi && shift && FSelectionAnchor.isEmpty()) FSelectionAnchor = ds->GetBookmark();
    Fn();
    if (multi && shift)
      SelectRange(0, true);
    else if (multi)
      FSelectionAnchor = ds->GetBookmark();
  };
  const Integer page = std::max(1, VisibleRowCount());
  switch (Key) {
    case VK_UP:
      move([&] { FDataLink->MoveBy(-1); });
      break;
    case VK_DOWN:
      move([&] {
        // Down past the last record appends a new one. An insert that is still untouched is not
        // followed by another, so holding the key does not pile up blank records. Multi-select
        // grids just move.
        if (ds->Eof() && FDBOptions.Contains(dgEditing) && !FReadOnly && ds->CanModify() && !multi) {
          if (ds->State() != dsInsert || ds->Modified()) ds->Append();
        } else {
          FDataLink->MoveBy(1);
        }
      });
      break;
    case VK_PRIOR:
      move([&] { FDataLink->MoveBy(-page); });
      break;
    case VK_NEXT:
      move([&] { FDataLink->MoveBy(page); });
      break;
    case VK_HOME:
      if (ctrl || FDBOptions.Contains(dgRowSelect))
        move([&] { ds->First(); });
      else
        MoveColumnTo(0);
      break;
    case VK_END:
      if (ctrl || FDBOptions.Contains(dgRowSelect))
        move([&] { ds->Last(); });
      else
        MoveColumnTo(FColumns->Count() - 1);
      break;
    case VK_LEFT:
      // With whole rows selected there is no current column to move, so the view scrolls;
      // otherwise hidden columns are stepped over.
      if (FDBOptions.Contains(dgRowSelect))
        SetLeftCol(LeftCol() - 1);
      else
        for (Integer i = FSelectedCol - 1; i >= 0; --i)
          if (FColumns->Items(i)->Visible()) {
            MoveColumnTo(i);
            break;
          }
      break;
    case VK_RIGHT:
      if (FDBOptions.Contains(dgRowSelect))
        SetLeftCol(LeftCol() + 1);
      else
        for (Integer i = FSelectedCol + 1; i < FColumns->Count(); ++i)
          if (FColumns->Items(i)->Visible()) {
            MoveColumnTo(i);
            break;
          }
      break;
    case VK_TAB: {
      // Returning without clearing Key lets Tab go on and leave the grid.
      if (!FDBOptions.Contains(dgTabs) || Shift.Contains(ssAlt) || FColumns->Count() == 0) return;
      // The next column, at the end the first column of the next record.
      Integer i = FSelectedCol;
      const Integer n = FColumns->Count();
      // With three columns and the last one current, Tab makes i 3, moves to the next record and
      // sets i to 0. At the first or last record the key is passed on instead. Counting to n ends
      // the loop when no column is visible.
      for (Integer k = 0; k < n; ++k) {
        i += shift ? -1 : 1;
        if (i < 0 || i >= n) {
          if (!ds) return;
          if (shift ? ds->Bof() : ds->Eof()) return;
          FDataLink->MoveBy(shift ? -1 : 1);
          i = shift ? n - 1 : 0;
        }
        if (FColumns->Items(i)->Visible()) break;
      }
      MoveColumnTo(i);
      break;
    }
    case VK_ESCAPE:
      // Escape with nothing to cancel keeps its Key, so a form can still use it.
      if (ds && (ds->State() == dsEdit || ds->State() == dsInsert)) {
        HideEditor();
        ds->Cancel();
      } else {
        return;
      }
      break;
    case VK_INSERT:
      if (ds && !ctrl && FDBOptions.Contains(dgEditing) && !FReadOnly && ds->CanModify()) ds->Insert();
      break;
    case VK_DELETE:
      if (ds && ctrl && !FReadOnly && ds->CanModify() && !ds->IsEmpty()) {
        // The list is used from two selected rows up; with one or none the current record is
        // deleted.
        const bool several = multi && FBookmarks->Count() > 1;
        const String q = several ? SDeleteMultipleRecordsQuestion : SDeleteRecordQuestion;
        if (!FDBOptions.Contains(dgConfirmDelete) ||
            MessageDlg(q, mtConfirmation, TMsgDlgButtons{mbOK, mbCancel}, 0) != mrCancel) {
          if (several)
            FBookmarks->Delete();
          else
            ds->Delete();
        }
      } else {
        return;
      }
      break;
    case VK_SPACE:
      if (multi && ctrl && ds)
        FBookmarks->SetCurrentRowSelected(!FBookmarks->CurrentRowSelected());
      else
        return;
      break;
    case VK_F2:
      if (FDBOptions.Contains(dgEditing))
        ShowEditor();
      else
        return;
      break;
    default:
      return;
  }
  Key = 0;
}

// ---- mouse --------------------------------------------------------------------------------------------------
void TCustomDBGrid::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  // Forget an earlier press; MouseUp raises a click just for a column noted by this press.
  FTitleDownCol = -1;
  FCellDownCol = -1;
  if (Button != mbLeft || ComponentState().Contains(csDesigning)) {
    TCustomControl::MouseDown(Button, Shift, X, Y);
    return;
  }
  if (ColBorderAt(X, Y) >= 0) {
    // Column sizing is the grid's.
    TCustomGrid::MouseDown(Button, Shift, X, Y);
    return;
  }
  if (CanFocus() && !Focused() && !(FInplaceEdit && FInplaceEdit->Focused())) SetFocus();
  // The second press of a double click is the grid's OnDblClick (the first one has moved to the row).
  if (Shift.Contains(ssDouble)) {
    DblClick();
    return;
  }
  const TGridCoord cell = MouseCoord(X, Y);
  if (cell.X < 0 || cell.Y < 0) {
    TCustomControl::MouseDown(Button, Shift, X, Y);
    return;
  }
  if (cell.Y < FTitleOffset) {
    // Only noted here; the title click is raised in MouseUp if the button comes up over the same
    // title.
    if (FDBOptions.Contains(dgTitleClick) && cell.X >= FIndicatorOffset) FTitleDownCol = cell.X;
    TCustomControl::MouseDown(Button, Shift, X, Y);
    return;
  }
  if (FDataLink->Active()) {
    TDataSet* ds = FDataLink->DataSet();
    const bool multi = FDBOptions.Contains(dgMultiSelect);
    // Taken before the moves below change it: a press on the cell that was already current opens
    // the editor, the press that first moves there does not.
    const bool wasCurrent = cell.Y == FCurrent.Y && cell.X == FCurrent.X;
    if (multi && Shift.Contains(ssShift)) {
      if (FSelectionAnchor.isEmpty()) FSelectionAnchor = ds->GetBookmark();
      // Rows shown are neighbouring records, so the distance in rows is the distance in records: a
      // press on row 5 with row 2 current moves by 3.
      FDataLink->MoveBy(cell.Y - FCurrent.Y);
      SelectRange(0, true);
    } else if (multi && Shift.Contains(ssCtrl)) {
      FDataLink->MoveBy(cell.Y - FCurrent.Y);
      FBookmarks->SetCurrentRowSelected(!FBookmarks->CurrentRowSelected());
      FSelectionAnchor = ds->GetBookmark();
    } else {
      if (multi) FBookmarks->Clear();
      FDataLink->MoveBy(cell.Y - FCurrent.Y);
      if (multi) FSelectionAnchor = ds->GetBookmark();
    }
    if (cell.X >= FIndicatorOffset) {
      // A row-select grid just notes the column: the selection covers the whole row, and neither
      // OnColExit nor OnColEnter is raised.
      if (!FDBOptions.Contains(dgRowSelect))
        MoveColumnTo(RawToDataColumn(cell.X));
      else
        FSelectedCol = RawToDataColumn(cell.X);
      FCellDownCol = cell.X;
      if (wasCurrent && FDBOptions.Contains(dgEditing) && !Shift.Contains(ssDouble)) ShowEditor();
    }
  }
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCustomDBGrid::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  const TGridCoord cell = MouseCoord(X, Y);
  // Copied and cleared before the handlers run, so a press raises its click once.
  const Integer titleCol = FTitleDownCol, cellCol = FCellDownCol;
  FTitleDownCol = -1;
  FCellDownCol = -1;
  TCustomGrid::MouseUp(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  if (titleCol >= 0 && cell.X == titleCol && cell.Y >= 0 && cell.Y < FTitleOffset) {
    const Integer dc = RawToDataColumn(titleCol);
    if (dc >= 0 && dc < FColumns->Count()) TitleClick(FColumns->Items(dc));
  }
  if (cellCol >= 0 && cell.X == cellCol) {
    const Integer dc = RawToDataColumn(cellCol);
    if (dc >= 0 && dc < FColumns->Count()) CellClick(FColumns->Items(dc));
  }
}

bool TCustomDBGrid::DoMouseWheelDown(TShiftState Shift, const TPoint& MousePos) {
  if (TCustomControl::DoMouseWheelDown(Shift, MousePos)) return true;
  if (FDataLink->Active()) FDataLink->MoveBy(1);
  return true;
}

bool TCustomDBGrid::DoMouseWheelUp(TShiftState Shift, const TPoint& MousePos) {
  if (TCustomControl::DoMouseWheelUp(Shift, MousePos)) return true;
  if (FDataLink->Active()) FDataLink->MoveBy(-1);
  return true;
}

void TCustomDBGrid::DoExit() {
  // A new record left untouched goes away when the grid loses the focus.
  if (FDBOptions.Contains(dgCancelOnExit) && FDataLink->Active()) {
    TDataSet* ds = FDataLink->DataSet();
    // Text still in the editor counts as a change, although the data set does not know of it yet.
    if (ds->State() == dsInsert && !ds->Modified() && !(FInplaceEdit && FInplaceEdit->Modified())) ds->Cancel();
  }
  TCustomGrid::DoExit();
}

void TCustomDBGrid::TitleClick(TColumn* Column) {
  if (OnTitleClick) OnTitleClick(Column);
}

void TCustomDBGrid::CellClick(TColumn* Column) {
  if (OnCellClick) OnCellClick(Column);
}

void TCustomDBGrid::ColEnter() {
  if (OnColEnter) OnColEnter(this);
}

void TCustomDBGrid::ColExit() {
  if (OnColExit) OnColExit(this);
}

// ---- messages -------------------------------------------------------------------------------------------------
void TCustomDBGrid::WMSizeDB(TWMSize& Message) {
  TCustomGrid::Dispatch(&Message);
  // A new height means another number of buffered records; during a layout InternalLayout does
  // this itself at the end.
  if (FLayoutLock == 0 && !ComponentState().Contains(csLoading)) {
    UpdateRowCount();
    UpdateActive();
  }
}

// Scrolls by moving the current record; the rows and the bar follow when the link reports the
// move.
void TCustomDBGrid::WMVScrollDB(TWMScroll& Message) {
  if (!FDataLink->Active()) return;
  switch (Message.ScrollCode()) {
    case SB_LINEUP:
      FDataLink->MoveBy(-1);
      break;
    case SB_LINEDOWN:
      FDataLink->MoveBy(1);
      break;
    case SB_PAGEUP:
      FDataLink->MoveBy(-VisibleRowCount());
      break;
    case SB_PAGEDOWN:
      FDataLink->MoveBy(VisibleRowCount());
      break;
    case SB_TOP:
      FDataLink->DataSet()->First();
      break;
    case SB_BOTTOM:
      FDataLink->DataSet()->Last();
      break;
    default:
      break;
  }
}

void TCustomDBGrid::CMFontChangedDB(TMessage& Message) {
  TCustomGrid::Dispatch(&Message);
  LayoutChanged();
}

bool TCustomDBGrid::NeedScrollBar(bool Horizontal) {
  if (Horizontal) return TCustomGrid::NeedScrollBar(true);
  return (ScrollBars() == ssVertical || ScrollBars() == ssBoth) && FDataLink->Active() &&
         FDataLink->DataSet()->RecordCount() > 1;
}

void TCustomDBGrid::ScrollBarParams(bool Horizontal, Integer& Min, Integer& Max, Integer& Page, Integer& Pos) {
  if (Horizontal || !FDataLink->Active()) {
    TCustomGrid::ScrollBarParams(Horizontal, Min, Max, Page, Pos);
    return;
  }
  TDataSet* ds = FDataLink->DataSet();
  // The bar stands for records counted from 0: with 50 records and the tenth current, Max is 49
  // and Pos is 9. A record number below 1 gives position 0.
  Min = 0;
  Max = std::max(0, ds->RecordCount() - 1);
  Page = std::max(1, FDataLink->RecordCount());
  Pos = std::max(0, ds->RecNo() - 1);
}

void TCustomDBGrid::ScrollBarChanged(bool Horizontal, Integer Value) {
  if (FSyncing) return;
  if (Horizontal || !FDataLink->Active()) {
    TCustomGrid::ScrollBarChanged(Horizontal, Value);
    return;
  }
  TDataSet* ds = FDataLink->DataSet();
  const Integer cur = ds->RecNo();
  // Bar positions start at 0, record numbers at 1: moving the bar to 9 with record 4 current gives
  // MoveBy(6), to record 10. Without a record number the way is counted from the first record.
  if (cur > 0) {
    FDataLink->MoveBy(Value + 1 - cur);
  } else {
    ds->First();
    FDataLink->MoveBy(Value);
  }
}

void TCustomDBGrid::WMGetDlgCodeDB(TWMGetDlgCode& Message) {
  // Arrow keys always come to the grid; Tab comes when it moves between columns, and characters
  // when cells can be edited.
  Message.Result = DLGC_WANTARROWS;
  // With whole rows selected Tab leaves the grid, as in the application's lists.
  if (FDBOptions.Contains(dgTabs) && !FDBOptions.Contains(dgRowSelect)) Message.Result |= DLGC_WANTTAB;
  if (FDBOptions.Contains(dgEditing)) Message.Result |= DLGC_WANTCHARS;
}
