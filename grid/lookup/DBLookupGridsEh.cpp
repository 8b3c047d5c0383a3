// The lookup grid and the pop-up data grid box: binding the master and list fields, positioning the list on the
// key, choosing by keys, mouse and typed search, the special row, and the height that follows a row count.
#include "grid/lookup/DBLookupGridsEh.h"

#include <algorithm>

#include "framework/controls/Forms.h"
#include "framework/graphics/Themes.h"
#include "framework/graphics/WinGdi.h"
#include "framework/rtl/ScopeGuard.h"

// Shows a list data set as a grid and keeps one key value in step with the chosen row. A change in
// the master record reads the key and passes it to SetKeyValue, whose KeyValueChanged finds the
// record in the list and updates the selected text and row. A choice by key, mouse or typed search
// goes the other way, through SelectCurrent or SelectSpecial to SelectKeyValue, which writes the
// master fields or just the key. FLockPosition keeps such a choice from repositioning the list.
// The pop-up classes add user-change events and closing on mouse release, and size the box in
// whole rows.
IMPLEMENT_CLASS(TGridColumnSpecCellEh, TPersistent)
IMPLEMENT_CLASS(TDBLookupGridColumnEh, TColumnEh)
IMPLEMENT_CLASS(TDBLookupGridColumnDefValuesEh, TColumnDefValuesEh)
IMPLEMENT_CLASS(TLookupGridDataLinkEh, TDataLink)
IMPLEMENT_CLASS(TDBLookupGridEh, TCustomDBGridEh)
IMPLEMENT_CLASS(TPopupInnerDataGridEh, TDBLookupGridEh)
IMPLEMENT_CLASS(TPopupDataGridBoxEh, TCustomPopupDataGridBoxEh)

namespace {
const char* const SCircularLinksEh = "Circular datalinks are not allowed";
const char* const SDefinedByLookupEh = "Property already defined by lookup field";
const char* const SNotInCtrlGridEh = "Operation not allowed in a DBCtrlGrid";

// One clock for the typed search of every lookup grid: a pause longer than this starts a new search text.
constexpr UInt64 SearchPauseMs = 2000;
UInt64 LastSearchKeyTime = 0;

}  // namespace

// Builds the semicolon-separated form in which data sets take several field names at once, so
// fields Id and Sub give "Id;Sub". An empty array gives an empty string.
String JoinLookupFieldNamesEh(const TFieldsArrEh& Fields) {
  QStringList L;
  for (TField* F : Fields) L << F->FieldName();
  return L.join(u';');
}

// Variants that cannot be compared raise an exception. It is turned into "not equal" here, so that
// painting and buffer scans can compare any pair of keys without stopping half way.
bool LookupKeysEqualEh(const Variant& A, const Variant& B) {
  try {
    return VarEqualsEh(A, B);
  } catch (const Exception&) {
    return false;
  }
}

// ==== TGridColumnSpecCellEh =====================================================================================

TGridColumnSpecCellEh::TGridColumnSpecCellEh(TPersistent* AOwner) : FOwner(AOwner), FFont(std::make_unique<TFont>()) {
  // Any change to the cell's own font marks it as assigned, whether it comes through SetFont or
  // from code that edits the object returned by Font().
  FFont->OnChange = [this](TObject*) { FFontAssigned = true; };
}

// The handler captures this, so it is taken off before the members go.
TGridColumnSpecCellEh::~TGridColumnSpecCellEh() { FFont->OnChange = nullptr; }

// Returns null when the owner is not a lookup grid column or the column has no grid. The Default
// methods then fall back to the cell's own stored values.
TSpecRowEh* TGridColumnSpecCellEh::GridSpecRow() const {
  auto* C = dynamic_cast<TDBLookupGridColumnEh*>(FOwner);
  return C && C->Grid() ? C->Grid()->SpecRow() : nullptr;
}

String TGridColumnSpecCellEh::DefaultText() const {
  auto* C = dynamic_cast<TDBLookupGridColumnEh*>(FOwner);
  if (TSpecRowEh* S = GridSpecRow()) return S->GetCellText(C->Index());
  return FText;
}

TColor TGridColumnSpecCellEh::DefaultColor() const {
  if (TSpecRowEh* S = GridSpecRow()) return S->Color();
  return FColor;
}

TFont* TGridColumnSpecCellEh::DefaultFont() const {
  if (TSpecRowEh* S = GridSpecRow()) return S->Font();
  return FFont.get();
}

String TGridColumnSpecCellEh::Text() const { return FTextAssigned ? FText : DefaultText(); }

// The comparison is with the effective text, so setting the text that the special row already
// supplies does not count as an override. The cell then goes on following the special row.
void TGridColumnSpecCellEh::SetText(const String& Value) {
  if (Text() == Value) return;
  FText = Value;
  FTextAssigned = true;
}

TColor TGridColumnSpecCellEh::Color() const { return FColorAssigned ? FColor : DefaultColor(); }

// As with the text, a colour equal to the one in effect leaves the cell unassigned and still
// following the special row.
void TGridColumnSpecCellEh::SetColor(TColor Value) {
  if (Color() == Value) return;
  FColor = Value;
  FColorAssigned = true;
}

// While no font is assigned, each call refreshes the cell's own font object from the special row
// and returns that object. The caller therefore edits the cell's copy and not the shared font, and
// the edit marks the cell as assigned.
TFont* TGridColumnSpecCellEh::Font() {
  if (!FFontAssigned) {
    TFont* D = DefaultFont();
    if (D != FFont.get()) {
      // The handler is detached during the copy. Otherwise taking over the default would itself
      // set FFontAssigned, and the cell would stop following the special row.
      auto Handler = std::move(FFont->OnChange);
      FFont->OnChange = nullptr;
      FFont->Assign(D);
      FFont->OnChange = std::move(Handler);
    }
  }
  return FFont.get();
}

void TGridColumnSpecCellEh::SetFont(TFont* Value) { FFont->Assign(Value); }

// Copies just what the source has overridden. Values the source leaves to its special row are
// skipped, and an override already present in this cell stays. The image index has no assigned
// flag and is copied regardless.
void TGridColumnSpecCellEh::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TGridColumnSpecCellEh*>(Source);
  if (!S) {
    TPersistent::Assign(Source);
    return;
  }
  if (S->FTextAssigned) SetText(S->FText);
  if (S->FColorAssigned) SetColor(S->FColor);
  if (S->FFontAssigned) SetFont(S->FFont.get());
  FImageIndex = S->FImageIndex;
}

// The Stored conditions keep inherited text, colour and font out of the saved form, so that a
// later change to the special row still reaches these cells after loading.
PUBLISHED_BEGIN(TGridColumnSpecCellEh)
PUBLISH_PROPERTY(Text, &TGridColumnSpecCellEh::Text, &TGridColumnSpecCellEh::SetText)
    .Stored(&TGridColumnSpecCellEh::TextAssigned);
PUBLISH_PROPERTY(Color, &TGridColumnSpecCellEh::Color, &TGridColumnSpecCellEh::SetColor)
    .Stored(&TGridColumnSpecCellEh::ColorAssigned);
PUBLISH_PROPERTY(Font, &TGridColumnSpecCellEh::Font, &TGridColumnSpecCellEh::SetFont)
    .Stored(&TGridColumnSpecCellEh::FontAssigned);
PUBLISH_PROPERTY(ImageIndex, &TGridColumnSpecCellEh::ImageIndex, &TGridColumnSpecCellEh::SetImageIndex).Default(-1);
PUBLISHED_END

// ==== TDBLookupGridColumnEh =====================================================================================

TDBLookupGridColumnEh::TDBLookupGridColumnEh(TCollection* Collection)
    : TColumnEh(Collection), FSpecCell(std::make_unique<TGridColumnSpecCellEh>(this)) {}

TDBLookupGridColumnEh::~TDBLookupGridColumnEh() = default;

TDBLookupGridEh* TDBLookupGridColumnEh::Grid() const { return dynamic_cast<TDBLookupGridEh*>(GetGrid()); }

void TDBLookupGridColumnEh::Assign(TPersistent* Source) {
  TColumnEh::Assign(Source);
  if (auto* S = dynamic_cast<TDBLookupGridColumnEh*>(Source)) FSpecCell->Assign(S->FSpecCell.get());
}

// Moves the column together with what is tied to its position: the special row's cell texts and,
// for automatic columns, the order of the list fields. Without an active list, or for an unchanged
// or out-of-range index, the base class handles the call alone.
void TDBLookupGridColumnEh::SetIndex(Integer Value) {
  TDBLookupGridEh* G = Grid();
  const Integer Old = Index();
  if (!G || !G->FListActive || Value == Old || Value < 0 || !Collection() || Value >= Collection()->Count()) {
    TColumnEh::SetIndex(Value);
    return;
  }
  // The special row's cell texts travel with their columns.
  TStrings* Cells = G->SpecRow()->CellsStrings();
  QStringList Texts;
  // The texts are padded to one per column before the move, since there may be fewer texts than
  // columns. Moving column 0 to 2 turns "A;B;C" into "B;C;A". Empty texts left at the end are then
  // dropped again.
  for (Integer I = 0; I < Collection()->Count(); ++I) Texts << (I < Cells->Count() ? Cells->Strings(I) : String());
  Texts.move(Old, Value);
  while (!Texts.isEmpty() && Texts.last().isEmpty()) Texts.removeLast();
  // Automatic columns are derived from the list field names, so a new order has to be written back
  // to FListFieldName. Without that the next layout would restore the old order.
  if (IsNotStored()) {
    G->BeginUpdateLock();
    auto End = ScopeGuard([&] { G->EndUpdateLock(); });
    // The list field keeps its meaning: its column carries ListFieldIndex along.
    Integer LFI = G->FListFieldIndex;
    // The index follows the same field. With "Code;Name;City" and index 1, moving Code from 0 to 2
    // gives "Name;City;Code", and the index drops to 0, which is still Name.
    if (LFI == Old)
      LFI = Value;
    else if (Old < LFI && Value >= LFI)
      --LFI;
    else if (Old > LFI && Value <= LFI)
      ++LFI;
    G->FSpecRow->SetCellsText(Texts.join(u';'));
    TColumnEh::SetIndex(Value);
    QStringList Names;
    for (Integer I = 0; I < Collection()->Count(); ++I)
      Names << static_cast<TColumnEh*>(Collection()->Items(I))->FieldName();
    // Index and names are set directly and resolved once. Going through SetListField would resolve
    // the new names as soon as they were set and recalculate the layout as well.
    G->FListFieldIndex = LFI;
    G->FListFieldName = Names.join(u';');
    G->UpdateListFields();
    return;
  }
  G->FSpecRow->SetCellsText(Texts.join(u';'));
  TColumnEh::SetIndex(Value);
}

void TDBLookupGridColumnEh::SetWidth(Integer Value) {
  if (!IsNotStored()) {
    TColumnEh::SetWidth(Value);
    return;
  }
  // An automatic column's width counts as stored while it is set.
  SetStored(true);
  // The guard puts the column back to automatic even if setting the width throws.
  auto Back = ScopeGuard([&] { SetStored(false); });
  TColumnEh::SetWidth(Value);
}

PUBLISHED_BEGIN(TDBLookupGridColumnEh)
PUBLISH_PROPERTY(SpecCell, &TDBLookupGridColumnEh::SpecCell, &TDBLookupGridColumnEh::SetSpecCell);
PUBLISHED_END

// ==== TLookupGridDataLinkEh =====================================================================================

void TLookupGridDataLinkEh::ActiveChanged() {
  if (FDBLookupGrid) FDBLookupGrid->UpdateDataFields();
}

void TLookupGridDataLinkEh::LayoutChanged() {
  if (FDBLookupGrid) FDBLookupGrid->UpdateDataFields();
}

// Passes on which field changed. A null field stands for the whole record, and
// DataLinkRecordChanged then reads the key again without checking the field.
void TLookupGridDataLinkEh::RecordChanged(TField* Field) {
  if (FDBLookupGrid) FDBLookupGrid->DataLinkRecordChanged(Field);
}

// Takes the focus request when it concerns the bound field and the grid can be focused. Clearing
// the reference tells the data set that the request has been met, so no other control bound to the
// field takes it.
void TLookupGridDataLinkEh::FocusControl(TField*& Field) {
  if (!FDBLookupGrid || !Field || Field != FDBLookupGrid->Field() || !FDBLookupGrid->CanFocus()) return;
  Field = nullptr;
  FDBLookupGrid->SetFocus();
}

// ==== TDBLookupGridEh: construction =============================================================================

TDBLookupGridEh::TDBLookupGridEh(TComponent* AOwner) : TCustomDBGridEh(AOwner, 0) {
  SetControlStyle(ControlStyle() + TControlStyle{csReplicatable});
  SetParentColor(false);
  FLookupSource = std::make_unique<TDataSource>(nullptr);
  FDataLink = std::make_unique<TLookupGridDataLinkEh>(this);
  FKeyValue = Null();
  FSpecRow = std::make_unique<TSpecRowEh>(this);
  FSpecRow->OnChanged = [this](TObject* S) { SpecRowChanged(S); };
  TCustomDBGridEh::SetOptions(TDBGridOptions{dgColLines, dgRowSelect});
  SetOptionsEh(OptionsEh() + dghTraceColSizing);
  HorzScrollBar()->SetTracking(true);
  VertScrollBar()->SetTracking(true);
  SetFlat(true);
  SetDrawMemoText(true);
  SetTabStop(false);
  SetVTitleMargin(5);
  FHighlightTextParams = std::make_unique<TGridHighlightTextParamsEh>();
}

// Callbacks are cut before the links are detached. With FDBLookupGrid cleared, detaching the
// master source no longer ends in UpdateDataFields on a grid that is being destroyed. The base
// grid lets go of its source while FLookupSource, which may be that source, still exists.
TDBLookupGridEh::~TDBLookupGridEh() {
  FSpecRow->OnChanged = nullptr;
  FDataLink->FDBLookupGrid = nullptr;
  FDataLink->SetDataSource(nullptr);
  TCustomDBGridEh::SetDataSource(nullptr);
  // The list holds a plain pointer to an object this grid owns, so the entry is extracted, not
  // deleted, before the unique pointer frees it.
  if (HighlightTextParamsList()) HighlightTextParamsList()->Extract(FHighlightTextParams.get());
}

TGridAxisBarsEh* TDBLookupGridEh::CreateAxisBars() {
  return new TDBGridColumnsEh(this, TDBLookupGridColumnEh::StaticClass());
}

TAxisBarDefValuesEh* TDBLookupGridEh::CreateAxisBarDefValues() { return new TDBLookupGridColumnDefValuesEh(this); }

// Drops the references to a master or list source that is being removed, so that neither link
// keeps a pointer to a destroyed component.
void TDBLookupGridEh::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == opRemove && AComponent) {
    if (FDataLink && AComponent == FDataLink->DataSource()) FDataLink->SetDataSource(nullptr);
    if (AComponent == TCustomDBGridEh::DataSource()) TCustomDBGridEh::SetDataSource(nullptr);
  }
  TCustomDBGridEh::Notification(AComponent, Operation);
}

void TDBLookupGridEh::CreateWnd() {
  TCustomDBGridEh::CreateWnd();
  // Heights depend on font and row metrics, so the wanted row count is applied again once the
  // window exists.
  SetRowCount(FRowCount);
}

// ==== settings ==================================================================================================

void TDBLookupGridEh::CheckNotCircular() {
  // Both UpdateDataFields and UpdateListFields call this before resolving fields, because either
  // side may be bound last. The check needs an active list link and a master source, and an
  // incomplete binding passes.
  TDataSet* L = ListLink()->DataSet();
  // The master's own data set as the list would move the master record while choosing and write the key
  // into whichever record the user chose: that counts as circular too.
  TDataSource* M = FDataLink->DataSource();
  if (ListLink()->Active() && L && M && (L == M->DataSet() || L->IsLinkedTo(M)))
    DatabaseError(SCircularLinksEh);
}

// In lookup mode the list source and key field come from the lookup field and may not be set from
// outside. UpdateDataFields avoids this check by writing FKeyFieldName directly and calling the
// base SetDataSource.
void TDBLookupGridEh::CheckNotFixed() {
  if (FLookupMode) DatabaseError(SDefinedByLookupEh);
  if (FDataLink->DataSourceFixed()) DatabaseError(SNotInCtrlGridEh);
}

void TDBLookupGridEh::SetDataSource(TDataSource* Value) {
  FDataLink->SetDataSource(Value);
  if (Value) Value->FreeNotification(this);
}

void TDBLookupGridEh::SetListSource(TDataSource* Value) {
  CheckNotFixed();
  TCustomDBGridEh::SetDataSource(Value);
}

void TDBLookupGridEh::SetDataField(const String& Value) {
  if (FDataFieldName == Value) return;
  FDataFieldName = Value;
  UpdateDataFields();
}

void TDBLookupGridEh::SetKeyField(const String& Value) {
  CheckNotFixed();
  if (FKeyFieldName == Value) return;
  FKeyFieldName = Value;
  UpdateListFields();
  UpdateColumnsLayout();
}

void TDBLookupGridEh::SetListField(const String& Value) {
  if (FListFieldName == Value) return;
  FListFieldName = Value;
  UpdateListFields();
  UpdateColumnsLayout();
}

// An equal key of the same variant type is ignored, which ends the loop between a choice and the
// master's change notification. A key that compares equal but has another type is still taken
// over, so that KeyValue returns the type last set.
void TDBLookupGridEh::SetKeyValue(const Variant& Value) {
  if (LookupKeysEqualEh(FKeyValue, Value) && FKeyValue.VarType() == Value.VarType()) return;
  FKeyValue = Value;
  KeyValueChanged();
}

void TDBLookupGridEh::SetOptions(const TDBLookupGridEhOptions& Value) {
  if (FOptions == Value) return;
  FOptions = Value;
  TDBGridOptions O = TCustomDBGridEh::Options();
  // Mirrors one lookup option in the base grid's set. Base options that have no counterpart here
  // keep their state.
  auto Follow = [](auto& Set, auto Member, bool On) {
    if (On)
      Set << Member;
    else
      Set >> Member;
  };
  Follow(O, dgColumnResize, Value.Contains(dlgColumnResizeEh));
  Follow(O, dgColLines, Value.Contains(dlgColLinesEh));
  Follow(O, dgRowLines, Value.Contains(dlgRowLinesEh));
  TCustomDBGridEh::SetOptions(O);
  TDBGridEhOptions E = OptionsEh();
  Follow(E, dghAutoSortMarking, Value.Contains(dlgAutoSortMarkingEh));
  Follow(E, dghMultiSortMarking, Value.Contains(dlgMultiSortMarkingEh));
  Follow(E, dghAutoFitRowHeight, Value.Contains(dlgAutoFitRowHeightEh));
  SetOptionsEh(E);
}

void TDBLookupGridEh::SetShowTitles(bool Value) {
  if (ShowTitles() == Value) return;
  TDBGridOptions O = TCustomDBGridEh::Options();
  if (Value)
    O << dgTitles;
  else
    O >> dgTitles;
  TCustomDBGridEh::SetOptions(O);
  SetHeight(GetDataRowHeight() * FRowCount + GetBorderHeight() + TitleHeight() + FSpecRowHeight);
}

void TDBLookupGridEh::SetRowCount(Integer Value) {
  // The count is kept between 1 and 100, and the height is then derived from it. SetBounds does
  // the reverse and derives the count from a height.
  Value = std::clamp<Integer>(Value, 1, 100);
  FRowCount = Value;
  SetHeight(CalcAutoHeightForRowCount(Value));
}

void TDBLookupGridEh::ApplyRowCount() { SetRowCount(FRowCount); }

void TDBLookupGridEh::SetUseMultiTitle(bool Value) {
  // Multi-line titles change the title height, so the height for the same number of rows has to be
  // worked out again.
  TCustomDBGridEh::SetUseMultiTitle(Value);
  ApplyRowCount();
}

void TDBLookupGridEh::SetAutoFitColWidths(bool Value) {
  if (FLGAutoFitColWidths == Value) return;
  // This is the grid's own flag. The base auto-fit is switched on just for the moments when widths
  // are shared out, in UpdateColumnsLayout and on WM_SIZE.
  FLGAutoFitColWidths = Value;
  // The columns share the width: no horizontal scroll bar while they do.
  HorzScrollBar()->SetVisible(!Value);
  ApplyRowCount();
  UpdateScrollBars();
  UpdateColumnsLayout();
}

void TDBLookupGridEh::SpecRowChanged(TObject*) {
  // While loading, the properties arrive one at a time, so the layout is left alone. Later,
  // showing or hiding the special row changes SubTitleRowCount, which is why the row count is
  // updated and not just the picture.
  if (ComponentState().Contains(csLoading)) return;
  UpdateRowCount();
  Invalidate();
}

// ==== binding ===================================================================================================

void TDBLookupGridEh::UpdateDataFields() {
  FDataFields.clear();
  FMasterFields.clear();
  FMasterFieldNames.clear();
  TField* LookupField = nullptr;
  TDataSet* DS = FDataLink->DataSet();
  if (FDataLink->Active() && DS && !FDataFieldName.isEmpty()) {
    CheckNotCircular();
    FDataFields = DataSetGetFieldsArrEh(DS, this, FDataFieldName);
    if (FDataFields.size() == 1 && FDataFields[0]->FieldKind() == fkLookup) {
      LookupField = FDataFields[0];
      FMasterFields = DataSetGetFieldsArrEh(DS, this, LookupField->KeyFields());
    } else {
      FMasterFields = FDataFields;
    }
    FMasterFieldNames = JoinLookupFieldNamesEh(FMasterFields);
  }
  if (LookupField) {
    if (!FLookupMode) {
      FLookupMode = true;
      FLookupSource->SetDataSet(LookupField->LookupDataSet());
      // The key field name is in place before the source is attached, because an activated list
      // link leads to UpdateListFields, which gives up when the name is empty.
      FKeyFieldName = LookupField->LookupKeyFields();
      TCustomDBGridEh::SetDataSource(FLookupSource.get());
    }
  } else if (FLookupMode) {
    FLookupMode = false;
    // The list is detached before the key name and the lookup data set are cleared, so the grid
    // does not stay bound to a source that is being emptied.
    TCustomDBGridEh::SetDataSource(nullptr);
    FKeyFieldName.clear();
    FLookupSource->SetDataSet(nullptr);
    FMasterFields = FDataFields;
  }
  DataLinkRecordChanged(nullptr);
}

void TDBLookupGridEh::DataLinkRecordChanged(TField* Field) {
  // Changes to fields outside the master key are ignored. A null field means the whole record may
  // have changed, so the key is read again.
  if (Field && std::find(FMasterFields.begin(), FMasterFields.end(), Field) == FMasterFields.end()) return;
  // With no master fields the key becomes Null, so unbinding the grid also clears the choice.
  Variant K = Null();
  if (!FMasterFields.empty() && FDataLink->DataSet()) K = FDataLink->DataSet()->FieldValues(FMasterFieldNames);
  SetKeyValue(K);
}

// Resolves the list side. Everything is cleared first, so an early return from Resolve, or an
// exception in it, leaves the list inactive and not half bound.
void TDBLookupGridEh::UpdateListFields() {
  FListActive = false;
  FListField = nullptr;
  FListFields.clear();
  FKeyFields.clear();
  auto Resolve = [&] {
    TDataSet* L = ListLink()->DataSet();
    if (!ListLink()->Active() || !L || FKeyFieldName.isEmpty()) return;
    CheckNotCircular();
    FKeyFields = DataSetGetFieldsArrEh(L, this, FKeyFieldName);
    FListFields = FListFieldName.isEmpty() ? TFieldsArrEh() : DataSetGetFieldsArrEh(L, this, FListFieldName);
    if (FLookupMode && Field()) {
      TField* R = L->FieldByName(Field()->LookupResultField());
      // In lookup mode the field that supplies the displayed result must be among the list fields.
      // It is put in front if the list field names do not contain it, and it becomes FListField
      // whatever FListFieldIndex says.
      if (std::find(FListFields.begin(), FListFields.end(), R) == FListFields.end())
        FListFields.insert(FListFields.begin(), R);
      FListField = R;
    } else {
      // Without list field names the key fields themselves are shown. The index then picks the
      // field for search and selected text: with "Code;Name", index 1 gives Name, while 5 or -1
      // falls back to Code.
      if (FListFields.empty()) FListFields = FKeyFields;
      if (FListFields.empty()) return;
      FListField = FListFieldIndex >= 0 && FListFieldIndex < Integer(FListFields.size())
                       ? FListFields[size_t(FListFieldIndex)]
                       : FListFields[0];
    }
    FListActive = true;
  };
  Resolve();
  if (FLookupMode && Field()) FKeyFieldName = Field()->LookupKeyFields();
  // The bars follow the list fields.
  AxisBarLayoutChanged();
  // An active list is positioned on the key again. An inactive one just has its record index,
  // count and selected flag reset by ListLinkDataChanged.
  if (FListActive)
    KeyValueChanged();
  else
    ListLinkDataChanged();
}

void TDBLookupGridEh::DataLinkActiveChanged(bool Active) {
  if (FDestroying || ComponentState().Contains(csDestroying)) return;
  // The list fields are resolved before the base class reacts, because BuildFieldMap and
  // FillFieldListForBars hand FListFields to the grid.
  UpdateListFields();
  TCustomDBGridEh::DataLinkActiveChanged(Active);
  UpdateColumnsLayout();
}

void TDBLookupGridEh::BuildFieldMap() {
  TAxisGridDataLinkEh* Link = TCustomDBGridEh::DataLink();
  if (!Link->DataSet()) return;
  // Customized columns are mapped by their own field names, in column order. Otherwise the
  // resolved list fields are mapped, so the automatic columns match FListFields.
  if (AxisBars()->State() == csCustomized) {
    Link->SetSparseMap(true);
    for (Integer I = 0; I < AxisBars()->Count(); ++I) Link->AddMapping(AxisBars()->Items(I)->FieldName());
  } else {
    Link->SetSparseMap(false);
    for (TField* F : FListFields) Link->AddMapping(F->FieldName());
  }
}

void TDBLookupGridEh::FillFieldListForBars(TObjectList* List) {
  for (TField* F : FListFields) List->Add(F);
}

void TDBLookupGridEh::AxisBarLayoutChanged() {
  if (TryBeginLayout()) EndLayout();
}

// True for a list in an in-memory table. Grid rows then stand for the records of the whole table.
// Otherwise they stand for the records in the link's buffer, and much of the navigation below
// branches on this.
bool TDBLookupGridEh::UseExtendedScrolling() {
  TDataSet* L = ListLink()->DataSet();
  return L && dynamic_cast<IMemTableEh*>(L) != nullptr;
}

// ==== the key ===================================================================================================

bool TDBLookupGridEh::CanModify() {
  if (!FListActive || ReadOnly()) return false;
  if (!FDataLink->DataSource()) return true;
  if (FMasterFields.empty()) return false;
  for (TField* F : FMasterFields)
    if (!F->CanModify()) return false;
  return true;
}

bool TDBLookupGridEh::IsKeyValueLocatable(const TFieldsArrEh&, const Variant&) { return true; }

// Reads the key of the record the list link stands on, not the chosen key. A closed list, an empty
// key name or a failed read gives Null, so callers compare without handling errors.
Variant TDBLookupGridEh::CurrentListKey() {
  TDataSet* L = ListLink()->DataSet();
  if (!L || !L->Active() || FKeyFieldName.isEmpty()) return Null();
  try {
    return L->FieldValues(FKeyFieldName);
  } catch (const Exception&) {
    return Null();
  }
}

// Moves the list to the record with FKeyValue and reports whether it was found. Null and empty
// keys are not searched for, and an exception counts as not found. The selected text is updated
// for either result.
bool TDBLookupGridEh::LocateKey() {
  BeginListDataChanging();
  auto End = ScopeGuard([&] { EndListDataChanging(); });
  bool Result = false;
  try {
    TDataSet* L = ListLink()->DataSet();
    if (!VarIsNull(FKeyValue) && !FKeyValue.IsEmpty() && L && L->Active() && IsKeyValueLocatable(FKeyFields, FKeyValue)) {
      // Moving the list sends notifications back into this grid, so the key is kept aside and put
      // back after the move.
      const Variant Saved = FKeyValue;
      if (L->Locate(FKeyFieldName, FKeyValue, TLocateOptions())) {
        Result = true;
        FKeyValue = Saved;
        if (UseExtendedScrolling() && HandleAllocated()) {
          const Integer Visible = std::max<Integer>(1, VisibleRowCount());
          // Brings the found record to about the middle of the view: with current row 40 and 10
          // visible rows the top row becomes 35. Near the start of the list it stops at the first
          // row after the fixed ones.
          SafeSetTopRow(std::max<Integer>(FixedRowCount(), Row() - Visible / 2));
        }
      }
    }
  } catch (const Exception&) {
    Result = false;
  }
  UpdateSelectedItem(Result);
  return Result;
}

// Brings the special row, list position, selected text and current row in line with the new key.
// Located records that the search has already run, so a key is looked up at most once per call.
void TDBLookupGridEh::KeyValueChanged() {
  bool Found = false;
  bool Located = false;
  if (SpecRowVisible()) {
    FSpecRow->SetSelected(LookupKeysEqualEh(FKeyValue, FSpecRow->Value()));
    // A key that differs from the special row's value can still select that row, when
    // ShowIfNotInKeyList is set and the list has no such key. With the position locked no search
    // runs, so that rule is not applied.
    if (!FSpecRow->Selected() && !FLockPosition && FSpecRow->ShowIfNotInKeyList()) {
      Found = LocateKey();
      Located = true;
      if (Found)
        ListLinkDataChanged();
      else
        FSpecRow->SetSelected(true);
    }
  } else {
    FSpecRow->SetSelected(false);
  }
  {
    BeginListDataChanging();
    auto End = ScopeGuard([&] { EndListDataChanging(); });
    // The lock is set while SelectCurrent or SelectSpecial is choosing. The list already stands
    // where the user put it, and a search or a jump to the first record would move it away.
    if (FListActive && !FLockPosition) {
      if (!Located) {
        Found = LocateKey();
        Located = true;
      }
      if (Found || FSpecRow->Selected())
        ListLinkDataChanged();
      else if (TDataSet* L = ListLink()->DataSet())
        L->First();
    }
  }
  TDataSet* L = ListLink()->DataSet();
  // Covers the locked case, where nothing was searched: if the list stands on the key's record,
  // its text is taken as the selected item.
  if (L && L->Active() && LookupKeysEqualEh(CurrentListKey(), FKeyValue) && !VarIsNull(FKeyValue))
    UpdateSelectedItem(true);
  else
    UpdateSelectedItem(Located && Found);
  SyncCurrentRowWithDataSet();
  Invalidate();
}

// The special row's text comes first, then the text of the current list record, which the caller
// must have confirmed as the key's record through Found. In the other cases the text is cleared.
void TDBLookupGridEh::UpdateSelectedItem(bool Found) {
  if (!FListField) {
    FSelectedItem.clear();
  } else if (SpecRowVisible() && FSpecRow->Selected()) {
    FSelectedItem = FSpecRow->GetCellText(FListFieldIndex);
  } else if (Found) {
    const TFieldType T = FListField->DataType();
    // Memo fields are read in full when the grid draws memo text. Other fields use the display
    // text, which carries the field's formatting.
    if (DrawMemoText() && (T == ftMemo || T == ftOraClob || T == ftWideMemo))
      FSelectedItem = FListField->AsString();
    else
      FSelectedItem = FListField->DisplayText();
  } else {
    FSelectedItem.clear();
  }
}

// Refreshes the index and count that SelectItemAt and the scroll bar use. With extended scrolling
// they cover the whole table, so record number 25 gives index 24. Otherwise they describe the
// link's buffer.
void TDBLookupGridEh::ListLinkDataChanged() {
  TDataLink* Link = ListLink();
  TDataSet* L = Link->DataSet();
  if (FListActive && Link->Active() && L) {
    if (UseExtendedScrolling()) {
      FRecordIndex = L->RecNo() - 1;
      FRecordCount = L->RecordCount();
    } else {
      FRecordIndex = Link->ActiveRecord();
      FRecordCount = Link->RecordCount();
    }
    // False when the key is Null and the list stands at its beginning, the state in which nothing
    // has been chosen. KeyDown uses it to let the first step down choose the first record.
    FKeySelected = !(VarIsNull(FKeyValue) && L->Bof());
  } else {
    FRecordIndex = 0;
    FRecordCount = 0;
    FKeySelected = false;
  }
  if (HandleAllocated()) {
    UpdateScrollBars();
    Invalidate();
  }
}

// The common end of a choice. Without master fields the key is set directly. With them the value
// is written to the master record, whose change notification brings it back through
// DataLinkRecordChanged. If the master refuses to enter edit mode the key stays as it was, but the
// repaint and Click still follow.
void TDBLookupGridEh::SelectKeyValue(const Variant& Value) {
  if (FMasterFields.empty()) {
    SetKeyValue(Value);
  } else if (FDataLink->Edit()) {
    FDataLink->DataSet()->SetFieldValues(FMasterFieldNames, Value);
  }
  SyncCurrentRowWithDataSet();
  Repaint();
  Click();
}

// Makes the record under the list cursor the chosen one, without repositioning the list. The guard
// releases the lock on exceptions too.
void TDBLookupGridEh::SelectCurrent() {
  FLockPosition = true;
  auto Unlock = ScopeGuard([&] { FLockPosition = false; });
  const Variant K = CurrentListKey();
  if (!LookupKeysEqualEh(K, FKeyValue) || (SpecRowVisible() && FSpecRow->Selected())) {
    // The flag has to be cleared here. If the record's key equals the current key, SetKeyValue
    // returns early and KeyValueChanged does not get to clear it.
    if (SpecRowVisible()) FSpecRow->SetSelected(false);
    SelectKeyValue(K);
  }
}

// Chooses the special row. When the key already equals its value nothing is written, and just the
// selected state and text are brought up to date.
void TDBLookupGridEh::SelectSpecial() {
  FLockPosition = true;
  auto Unlock = ScopeGuard([&] { FLockPosition = false; });
  if (!LookupKeysEqualEh(FSpecRow->Value(), FKeyValue)) SelectKeyValue(FSpecRow->Value());
  // Set after the key, because KeyValueChanged works out the flag by comparison and could leave it
  // off. UpdateSelectedItem then takes the special row's text, although it is called with false.
  FSpecRow->SetSelected(true);
  UpdateSelectedItem(false);
  Invalidate();
}

// Puts the grid's current row on the chosen record if that record has a row. FKeyRowVisible keeps
// the outcome for CanDrawFocusRowRect, so no focus frame appears on a row that is not the key.
void TDBLookupGridEh::SyncCurrentRowWithDataSet() {
  FKeyRowVisible = false;
  TDataLink* Link = ListLink();
  if (!Link->Active() || !HandleAllocated() || ComponentState().Contains(csLoading) || FDestroying) return;
  Integer R = -1;
  if (!VarIsNull(FKeyValue) && !(SpecRowVisible() && FSpecRow->Selected())) {
    if (UseExtendedScrolling()) {
      // With extended scrolling just the current record is compared, and its record number gives
      // the row directly.
      if (LookupKeysEqualEh(CurrentListKey(), FKeyValue)) R = Link->DataSet()->RecNo() - 1;
    } else {
      const Integer Old = Link->ActiveRecord();
      // Looking through the buffer moves the link's active record. It must be put back, or the
      // link would no longer match the data set's real position.
      auto Back = ScopeGuard([&] { Link->SetActiveRecord(Old); });
      for (Integer I = 0; I < Link->RecordCount() && R < 0; ++I) {
        Link->SetActiveRecord(I);
        if (LookupKeysEqualEh(CurrentListKey(), FKeyValue)) R = I;
      }
    }
  }
  const Integer Off = TopDataOffset();
  if (R >= 0 && R + Off < GridRowCount()) {
    if (R + Off != Row()) {
      if (!TCustomDBGridEh::Options().Contains(dgAlwaysShowEditor)) HideEditor();
      const bool Was = FInternalUpdatingDatasetPos;
      // Marks the row change as one that follows the data set. The previous value is restored and
      // not simply cleared, so nested updates keep their mark.
      FInternalUpdatingDatasetPos = true;
      auto Back = ScopeGuard([&] { FInternalUpdatingDatasetPos = Was; });
      SetRow(R + Off);
      InvalidateEditor();
    }
    FKeyRowVisible = true;
  }
}

void TDBLookupGridEh::DataSetDataChanged() {
  {
    // The base update runs under the lock. The index, count and row are brought in line after it
    // is released, when the base grid has finished with the new data.
    BeginUpdateLock();
    auto End = ScopeGuard([&] { EndUpdateLock(); });
    TCustomDBGridEh::DataSetDataChanged();
  }
  ListLinkDataChanged();
  SyncCurrentRowWithDataSet();
}

void TDBLookupGridEh::DataSetScrolledBy(Integer Distance) {
  {
    BeginUpdateLock();
    auto End = ScopeGuard([&] { EndUpdateLock(); });
    TCustomDBGridEh::DataSetScrolledBy(Distance);
  }
  ListLinkDataChanged();
  SyncCurrentRowWithDataSet();
}

void TDBLookupGridEh::UpdateRowCount() {
  {
    FInternalHeightSetting = true;
    auto Back = ScopeGuard([&] { FInternalHeightSetting = false; });
    TCustomDBGridEh::UpdateRowCount();
  }
  ListLinkDataChanged();
}

// The special row counts as one more row under the titles, the last before the data. That is why
// it is found at TopDataOffset() - 1 throughout the drawing and hit testing.
Integer TDBLookupGridEh::SubTitleRowCount() {
  return TCustomDBGridEh::SubTitleRowCount() + (SpecRowVisible() ? 1 : 0);
}

bool TDBLookupGridEh::CanDrawFocusRowRect() { return FKeyRowVisible; }

// ==== heights and widths ========================================================================================

// The frame alone: the grid's scroll bars live inside its client area, so the frame is what the insets say.
Integer TDBLookupGridEh::GetBorderHeight() {
  const TRect R = GetNonClientInsets();
  return R.Top + R.Bottom;
}

// The height of one standard row including its line. AdjustHeight and SetBounds divide by it, so
// it has to match what a row really takes up.
Integer TDBLookupGridEh::GetDataRowHeight() {
  return StdDefaultRowHeight() + (TCustomDBGridEh::Options().Contains(dgRowLines) ? GridLineWidth() : 0);
}

Integer TDBLookupGridEh::GetSpecRowHeight() { return GetDataRowHeight(); }

// An explicit title row height comes first. Without one, the measured height of grid row 0 is
// used.
Integer TDBLookupGridEh::TitleHeight() {
  if (!ShowTitles()) return 0;
  return TitleRowHeight() > 0 ? TitleRowHeight() + GetHorzLineWidth() : RowHeights(0);
}

// For example, a title of 20, seven rows of 18 plus a line of 1, one more line, a frame of 2 and a
// special row of 19 give 20 + 133 + 1 + 2 + 19 = 175.
Integer TDBLookupGridEh::CalcAutoHeightForRowCount(Integer NewRowCount) {
  const bool Lines = TCustomDBGridEh::Options().Contains(dgRowLines);
  Integer H = TitleHeight() + (Lines ? GridLineWidth() : 0);
  if (OptionsEh().Contains(dghAutoFitRowHeight) && FListActive) {
    UpdateAllDataRowHeights();
    const Integer Off = TopDataOffset();
    // With fitted row heights the existing rows are measured one by one, and rows beyond the end
    // of the grid count with the standard height.
    for (Integer I = 0; I < NewRowCount; ++I) H += Off + I < GridRowCount() ? RowHeights(Off + I) : GetDataRowHeight();
  } else {
    H += NewRowCount * GetDataRowHeight();
  }
  return H + GetBorderHeight() + (SpecRowVisible() ? GetSpecRowHeight() : 0);
}

// Rounds a height down to whole rows, with at least one. With a title of 20, frame of 2, special
// row of 19 and rows of 19, an offered 190 leaves 149, which holds 7 rows, and gives 175 including
// the extra line. Fitted rows differ in height, so the offer is then returned unchanged.
Integer TDBLookupGridEh::AdjustHeight(Integer OfferedHeight) {
  if (OptionsEh().Contains(dghAutoFitRowHeight) && FListActive) return OfferedHeight;
  const Integer Spec = SpecRowVisible() ? GetSpecRowHeight() : 0;
  const Integer Rows =
      std::max<Integer>(1, (OfferedHeight - GetBorderHeight() - TitleHeight() - Spec) / std::max(1, GetDataRowHeight()));
  return TitleHeight() + GetBorderHeight() + GetDataRowHeight() * Rows + Spec +
         (TCustomDBGridEh::Options().Contains(dgRowLines) ? GridLineWidth() : 0);
}

void TDBLookupGridEh::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  // The row count is derived from the height just when rows have one known height. With fitted
  // rows, or before a default row height is set, the bounds pass through and FRowCount is kept.
  if (!(OptionsEh().Contains(dghAutoFitRowHeight) && FListActive) && FStdDefaultRowHeight > 0) {
    FSpecRowHeight = SpecRowVisible() ? GetSpecRowHeight() : 0;
    FRowCount = std::max<Integer>(
        1, (AHeight - GetBorderHeight() - TitleHeight() - FSpecRowHeight) / std::max(1, GetDataRowHeight()));
    if (AutoHeight())
      AHeight = TitleHeight() + GetBorderHeight() + GetDataRowHeight() * FRowCount + FSpecRowHeight +
                (TCustomDBGridEh::Options().Contains(dgRowLines) ? GridLineWidth() : 0);
  }
  TCustomDBGridEh::SetBounds(ALeft, ATop, AWidth, AHeight);
}

bool TDBLookupGridEh::CanResize(Integer& NewWidth, Integer& NewHeight) {
  if (AutoHeight()) NewHeight = AdjustHeight(NewHeight);
  return TCustomDBGridEh::CanResize(NewWidth, NewHeight);
}

// Lets the base class share out the width once, records the result as each column's initial width,
// and switches the base auto-fit off again. FInternalWidthSetting stops the resizing this causes
// from entering here a second time.
void TDBLookupGridEh::UpdateColumnsLayout() {
  if (FInternalWidthSetting) return;
  FInternalWidthSetting = true;
  auto Back = ScopeGuard([&] { FInternalWidthSetting = false; });
  if (FLGAutoFitColWidths) {
    TCustomDBGridEh::SetAutoFitColWidths(true);
    for (Integer I = 0; I < Columns()->Count(); ++I) Columns()->Items(I)->SetInitWidth(Columns()->Items(I)->Width());
    TCustomDBGridEh::SetAutoFitColWidths(false);
  }
  ApplyRowCount();
}

Integer TDBLookupGridEh::GetColumnsWidthToFit() {
  Integer W = 0;
  const bool Lines = TCustomDBGridEh::Options().Contains(dgColLines);
  for (Integer I = 0; I < Columns()->Count(); ++I) {
    TColumnEh* C = Columns()->Items(I);
    if (C->Visible()) W += FLGAutoFitColWidths ? C->InitWidth() : C->Width();
    if (Lines) W += GridLineWidth();
  }
  return W;
}

void TDBLookupGridEh::ColWidthsChanged() {
  TCustomDBGridEh::ColWidthsChanged();
  // Goes on just while the user drags a column edge with shared widths. The control then takes the
  // width of its columns and does not squeeze them back into the old one.
  if (!FLGAutoFitColWidths || GridState() != gsColSizingEh) return;
  const bool Lines = TCustomDBGridEh::Options().Contains(dgColLines);
  Integer W = 0;
  for (Integer I = 0; I < ColCount(); ++I) W += ColWidths(I) + (Lines ? GridLineWidth() : 0);
  // Width() - ClientWidth() is what the frame and scroll bar take. Columns and lines of 240 in a
  // control of 200 with a client width of 180 give a new width of 260.
  SetColResizedControlWidth(W + Width() - ClientWidth());
  for (Integer I = 0; I < Columns()->Count(); ++I) Columns()->Items(I)->SetInitWidth(Columns()->Items(I)->Width());
}

void TDBLookupGridEh::SetColResizedControlWidth(Integer NewControlWidth) {
  // In right-to-left layout the right edge stays put: left 100 and width 200 with a new width of
  // 260 give left 40, and the edge remains at 300.
  if (UseRightToLeftAlignment())
    SetBounds(Left() + Width() - NewControlWidth, Top(), NewControlWidth, Height());
  else
    SetWidth(NewControlWidth);
}

// The area of the rows that can be chosen, from the special row if it is visible down to the last
// data row.
TRect TDBLookupGridEh::DataRect() {
  const Integer Top = SpecRowVisible() ? TopDataOffset() - 1 : TopDataOffset();
  // With footers, one more row between data and footer is left out as well: 12 grid rows with one
  // footer end the data at row 9.
  const Integer Last = FooterRowCount() > 0 ? GridRowCount() - FooterRowCount() - 2 : GridRowCount() - 1;
  TRect R = CellRect(IndicatorOffset(), std::min(Top, Last), true);
  const TRect R2 = CellRect(ColCount() - 1, Last, true);
  R.Right = R2.Right;
  R.Bottom = R2.Bottom;
  return R;
}

// ==== drawing ===================================================================================================

bool TDBLookupGridEh::CurrentIsKeyRecord() {
  return ListLink()->Active() && UpdateLock() == 0 && !VarIsNull(FKeyValue) &&
         !(SpecRowVisible() && FSpecRow->Selected()) && LookupKeysEqualEh(CurrentListKey(), FKeyValue);
}

// Only the key's record shows as chosen, in the plain selection colours; the grid's own current-row
// highlight would otherwise mark a row that is not the key (the special row chosen, a key outside the list).
void TDBLookupGridEh::DrawColumnDataCellBackground(const TGridCoord& Cell, const TGridCoord& AreaCell,
                                                   TColumnEh* Column, const TRect& AreaRect,
                                                   TColCellParamsEh* Params) {
  TCanvas* C = Canvas();
  if (CurrentIsKeyRecord()) {
    HighlightLookupGridCellColor(AreaCell.X, AreaCell.Y, true, Params->FText, Params->FState, Params->FBackground,
                                 C->Font());
    Params->FHighlight = true;
    Params->FState << gdSelected;
  } else if (Params->FHighlight) {
    Params->FHighlight = false;
    Params->FState >> gdSelected;
    Params->FBackground = GetColumnColor(Column);
    C->Font()->SetColor(GetColumnFontColor(Column, Params->FState));
  }
  C->Brush()->SetColor(Params->FBackground);
  TCustomDBGridEh::DrawColumnDataCellBackground(Cell, AreaCell, Column, AreaRect, Params);
}

// The chosen row is drawn in the plain selection colours: the themed look of an unfocused window (every pop-up
// is one) would show it pale grey.
bool TDBLookupGridEh::UseThemedSelectionForCell(const TGridDrawState&) { return false; }
bool TDBLookupGridEh::UseThemedSelection(TGridDrawState) { return false; }

bool TDBLookupGridEh::HighlightDataCellColor(Integer DataCol, Integer DataRow, TFont* AFont, TColor& AColor,
                                             const TGridDrawState& State) {
  if (CurrentIsKeyRecord()) {
    HighlightLookupGridCellColor(DataCol, DataRow, true, String(), State, AColor, AFont);
    return true;
  }
  return false;
}

void TDBLookupGridEh::HighlightLookupGridCellColor(Integer, Integer, bool Selected, const String&,
                                                   const TGridDrawState& AState, TColor& AColor, TFont* AFont) {
  if (!Selected) return;
  TGridDrawState S = AState;
  S << gdSelected;
  if (!UseThemedSelection(S)) {
    AColor = StyleServices()->GetSystemColor(clHighlight);
    AFont->SetColor(StyleServices()->GetSystemColor(clHighlightText));
  } else {
    AColor = clHighlight;
    AFont->SetColor(clHighlightText);
  }
}

TColor TDBLookupGridEh::GetColumnFontColor(TColumnEh* Column, const TGridDrawState&) {
  // An empty state is passed on, so the base class returns the column's plain font colour. The
  // selection colour is applied separately, by HighlightLookupGridCellColor.
  return TCustomDBGridEh::GetColumnFontColor(Column, TGridDrawState());
}

bool TDBLookupGridEh::IsCell3D(Integer ACol, Integer ARow, const TGridDrawState& State) {
  if (SpecRowVisible() && ARow == TopDataOffset() - 1) return false;
  return TCustomDBGridEh::IsCell3D(ACol, ARow, State);
}

// Draws the special row in the place of the filter row. The font, colour and text come from the
// column's own cell settings, which fall back to the special row, and a raw column without data
// column gets just the background.
void TDBLookupGridEh::DrawFilterCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState State) {
  if (!SpecRowVisible()) {
    TCustomDBGridEh::DrawFilterCell(ACol, ARow, ARect, State);
    return;
  }
  TCanvas* C = Canvas();
  const Integer D = RawToDataColumn(ACol);
  auto* Column = D >= 0 && D < Columns()->Count() ? dynamic_cast<TDBLookupGridColumnEh*>(Columns()->Items(D)) : nullptr;
  C->Font()->Assign(FSpecRow->Font());
  C->Font()->SetColor(StyleServices()->GetSystemColor(C->Font()->Color()));
  TColor Back = Column ? Column->SpecCell()->Color() : FSpecRow->Color();
  const String Text = Column ? Column->SpecCell()->Text() : String();
  if (Column && Column->SpecCell()->FontAssigned()) C->Font()->Assign(Column->SpecCell()->Font());
  const bool Selected = FSpecRow->Selected();
  // The selection colours are applied last, so that they win over a colour or font set for the
  // special row or its cell.
  if (Selected) {
    TFont* F = C->Font();
    HighlightLookupGridCellColor(D, -1, true, Text, State, Back, F);
  }
  C->Brush()->SetColor(Back);
  C->FillRect(ARect);
  // An image replaces the text of the cell; the two are not drawn together.
  if (Column && Column->ImageList() && Column->SpecCell()->ImageIndex() >= 0) {
    Column->ImageList()->Draw(C, ARect.Left + 2, ARect.Top + 2, Column->SpecCell()->ImageIndex(), true);
  } else if (Column) {
    TRect R = ARect;
    WriteTextEh(C, R, false, 2, 2, Text, Column->Alignment(), 0, false, Column->EndEllipsis(), 0, 0,
                UseRightToLeftAlignment(), true);
  }
  // The cells are painted one by one, so the frame around the whole row is drawn with the last
  // column, when no later cell can paint over it.
  if (Selected && D == Columns()->Count() - 1) {
    C->Font()->SetColor(clWindowText);
    C->Brush()->SetColor(clWindow);
    TRect Whole = ARect;
    Whole.Left = CellRect(IndicatorOffset(), ARow, false).Left;
    C->DrawFocusRect(Whole);
  }
}

// ==== keys ======================================================================================================

void TDBLookupGridEh::KeyDown(Word& Key, TShiftState Shift) {
  BeginListDataChanging();
  auto End = ScopeGuard([&] { EndListDataChanging(); });
  if (!CanModify()) {
    TCustomDBGridEh::KeyDown(Key, Shift);
    return;
  }
  constexpr Integer MaxInt = 0x7FFFFFFF;
  const Integer Page = std::max<Integer>(1, ListLink()->BufferCount());
  const bool HorzHidden = !HorzScrollBar()->IsScrollBarShowing();
  Integer Delta = 0;
  switch (Key) {
    case VK_PRIOR: Delta = -Page; break;
    case VK_NEXT: Delta = Page; break;
    case VK_END: Delta = MaxInt; break;
    case VK_HOME: Delta = -MaxInt; break;
    // Left and right act as up and down while there is nothing to scroll sideways. With the
    // horizontal bar showing they keep their usual work in the base class.
    case VK_LEFT: Delta = HorzHidden ? -1 : 0; break;
    case VK_RIGHT: Delta = HorzHidden ? 1 : 0; break;
    case VK_UP: Delta = -1; break;
    case VK_DOWN: Delta = 1; break;
    default: break;
  }
  if (Delta == 0) {
    TCustomDBGridEh::KeyDown(Key, Shift);
    return;
  }
  Key = 0;
  FSearchText.clear();
  TDataSet* L = ListLink()->DataSet();
  const bool SpecSelected = SpecRowVisible() && FSpecRow->Selected();
  // An upward key at the start of the list, or with nothing chosen, goes to the special row. The
  // list is put on its first record, from which the next step down continues.
  if (Delta < 0 && SpecRowVisible() && (SpecSelected || L->Bof() || !FKeySelected)) {
    SelectSpecial();
    L->First();
    return;
  }
  if (SpecSelected || Delta == -MaxInt) {
    L->First();
  } else if (Delta == MaxInt) {
    L->Last();
  } else {
    if (!UseExtendedScrolling()) {
      // Start from the key's record in the buffer; a key outside the buffer repositions the list first.
      TDataLink* Link = ListLink();
      Integer R = -1;
      {
        const Integer Old = Link->ActiveRecord();
        auto Back = ScopeGuard([&] { Link->SetActiveRecord(Old); });
        for (Integer I = 0; I < Link->RecordCount() && R < 0; ++I) {
          Link->SetActiveRecord(I);
          if (LookupKeysEqualEh(CurrentListKey(), FKeyValue)) R = I;
        }
      }
      if (R >= 0) {
        // Wheel and scroll bar move the list without changing the key, so the cursor may stand
        // elsewhere. It is brought back to the key's record first, and the step counts from there.
        if (R != Link->ActiveRecord()) L->MoveBy(R - Link->ActiveRecord());
      } else if (!VarIsNull(FKeyValue)) {
        KeyValueChanged();
        // The key's record was outside the buffer, so this key press brings the list back to it
        // and takes no further step.
        Delta = 0;
      }
    }
    // Nothing chosen yet: the first step chooses the first record.
    if (VarIsNull(FKeyValue) && !FKeySelected && Delta > 0) --Delta;
    const Integer Moved = Delta != 0 ? L->MoveBy(Delta) : 0;
    // An upward step that moves nothing means the first record was already current, so the choice
    // passes to the special row.
    if (Moved == 0 && Delta < 0 && SpecRowVisible() && !FSpecRow->Selected()) {
      SelectSpecial();
      return;
    }
  }
  SelectCurrent();
}

// Extends the search text by one character and chooses the first record whose list field begins
// with it, ignoring case. It works for string fields that are stored or calculated, not for lookup
// fields.
void TDBLookupGridEh::ProcessSearchKey(QChar Key) {
  if (!FListField) return;
  const TFieldKind K = FListField->FieldKind();
  const TFieldType T = FListField->DataType();
  if (!(K == fkData || K == fkCalculated || K == fkInternalCalc) || !(T == ftString || T == ftWideString)) return;
  // Backspace (8) and Escape (27) drop the whole search text, not just its last character.
  if (Key.unicode() == 8 || Key.unicode() == 27) {
    FSearchText.clear();
    return;
  }
  if (Key.unicode() < 32 || !CanModify()) return;
  const UInt64 Now = GetTickCount64();
  if (Now - LastSearchKeyTime > SearchPauseMs) FSearchText.clear();
  LastSearchKeyTime = Now;
  // The search text is limited to 32 characters, and further ones are ignored until it is cleared.
  if (FSearchText.size() >= 32) return;
  const String Text = FSearchText + Key;
  BeginListDataChanging();
  auto End = ScopeGuard([&] { EndListDataChanging(); });
  try {
    TDataSet* L = ListLink()->DataSet();
    if (L->Locate(FListField->FieldName(), Variant(Text), TLocateOptions{loCaseInsensitive, loPartialKey})) {
      SelectKeyValue(CurrentListKey());
      // The longer text is kept just after a match. If "sm" matches and "smx" does not, the text
      // stays "sm" and the next character is tried from there.
      FSearchText = Text;
    }
  } catch (const Exception&) {
    FSearchText = Text;
  }
}

// ==== mouse =====================================================================================================

void TDBLookupGridEh::SelectItemAt(Integer X, Integer Y) {
  (void)X;
  BeginListDataChanging();
  auto End = ScopeGuard([&] { EndListDataChanging(); });
  const Integer TitleBottom = TitleHeight();
  if (SpecRowVisible() && Y >= TitleBottom) {
    const TRect SR = CellRect(IndicatorOffset(), TopDataOffset() - 1, true);
    if (Y < SR.Bottom) {
      SelectSpecial();
      return;
    }
  }
  const TRect DR = DataRect();
  if (Y < DR.Top) return;
  // A pointer below the grid counts as being on the last visible line. One above the rows has
  // already been turned away.
  Y = std::min<Integer>(Y, ClientHeight() - 1);
  const TGridCoord Cell = MouseCoord(std::max<Integer>(DR.Left, 0), Y);
  if (Cell.Y < TopDataOffset() || Cell.Y >= GridRowCount()) return;
  // The list's record index and count: of the link's buffer, or of the whole in-memory table with extended
  // scrolling, whose rows are its records.
  const Integer Target = Cell.Y - TopDataOffset();
  // Rows below the last record are empty and choose nothing.
  if (Target >= FRecordCount) return;
  const Integer Distance = Target - FRecordIndex;
  // The list is moved by the difference between the clicked and the current index: with the cursor
  // at index 3, a click on the sixth row (index 5) moves it by 2.
  if (Distance != 0) ListLink()->DataSet()->MoveBy(Distance);
  SelectCurrent();
}

void TDBLookupGridEh::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  const TGridCoord Cell = MouseCoord(X, Y);
  const bool OnSpec = SpecRowVisible() && Cell.Y == TopDataOffset() - 1 && Cell.X >= IndicatorOffset();
  const bool OnData = Cell.Y >= TopDataOffset() && Cell.Y < GridRowCount() && Cell.X >= IndicatorOffset();
  // Titles, indicator, footers and empty space belong to the base class. A press on the special
  // row or a data row does not reach it, which is why OnMouseDown is raised by hand below.
  if (!OnSpec && !OnData) {
    TCustomDBGridEh::MouseDown(Button, Shift, X, Y);
    return;
  }
  if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
  if (Button != mbLeft) return;
  FSearchText.clear();
  // A pop-up list chooses without taking the focus. An ordinary grid must get the focus first, and
  // the press is dropped if it does not.
  if (!FPopup) {
    if (CanFocus()) SetFocus();
    if (!Focused() && !FHasFocus) return;
  }
  if (!CanModify()) return;
  const Integer Target = Cell.Y - TopDataOffset();
  // A double click counts as one when it lands on the record already chosen. Elsewhere it is
  // handled as an ordinary press and chooses the row.
  if (Shift.Contains(ssDouble) && OnData && Target == ListLink()->ActiveRecord() &&
      LookupKeysEqualEh(CurrentListKey(), FKeyValue)) {
    DblClick();
    return;
  }
  // From here until MouseUp the grid follows the pointer, also outside its window. FMousePos keeps
  // the last height for the timer steps in ScrollWhileSelecting.
  SetMouseCapture(true);
  FLookupTracking = true;
  FMousePos = Y;
  if (Y >= TitleHeight()) SelectItemAt(X, Y);
}

namespace {
// The grid timer goes back to the engine's own work once the list stops stepping at an edge.
void StopLookupEdgeScroll(TTimer* Timer, TNotifyEvent EngineTimer) {
  if (!Timer) return;
  Timer->SetEnabled(false);
  Timer->OnTimer = std::move(EngineTimer);
}
}  // namespace

void TDBLookupGridEh::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  if (FLookupTracking) {
    SelectItemAt(X, Y);
    // Stored before ScrollWhileSelecting arms the timer, because the timer handler steps according
    // to this position.
    FMousePos = Y;
    ScrollWhileSelecting(X, Y);
    if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
    return;
  }
  TCustomDBGridEh::MouseMove(Shift, X, Y);
}

void TDBLookupGridEh::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (FLookupTracking) {
    // Tracking ends before the capture is released and the timer handed back, so a late timer step
    // finds the flag off. The row under the pointer is then chosen one last time.
    FLookupTracking = false;
    SetMouseCapture(false);
    StopLookupEdgeScroll(GridTimer(), [this](TObject* Sender) { GridTimerTimer(Sender); });
    if (Y >= TitleHeight()) SelectItemAt(X, Y);
    if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
    return;
  }
  TCustomDBGridEh::MouseUp(Button, Shift, X, Y);
}

void TDBLookupGridEh::ScrollWhileSelecting(Integer, Integer Y) {
  // One step per move outside the rows; the delay shrinks the further the mouse is.
  TDataSet* L = ListLink()->DataSet();
  if (!L) return;
  BeginListDataChanging();
  auto End = ScopeGuard([&] { EndListDataChanging(); });
  if (Y < 0) {
    // Above the top edge the list steps up record by record, and once at its beginning the special
    // row is next.
    if (L->Bof() && SpecRowVisible())
      SelectSpecial();
    else
      L->MoveBy(-1);
  } else if (Y >= ClientHeight()) {
    L->MoveBy(1);
  } else {
    // Back inside the client area the pointer chooses rows directly, so the stepping stops.
    StopLookupEdgeScroll(GridTimer(), [this](TObject* Sender) { GridTimerTimer(Sender); });
    return;
  }
  if (!(SpecRowVisible() && FSpecRow->Selected())) SelectCurrent();
  // While the mouse stays beyond the edge the grid timer keeps stepping, the faster the further away it is.
  if (TTimer* T = GridTimer(); T && FLookupTracking) {
    const Integer Distance = Y < 0 ? -Y : Y - ClientHeight() + 1;
    T->SetEnabled(false);
    T->OnTimer = [this](TObject*) {
      if (FLookupTracking) ScrollWhileSelecting(0, FMousePos);
    };
    // Ten pixels beyond the edge give 200 - 150 = 50 ms between steps, and one pixel gives 185 ms.
    T->SetInterval(Cardinal(std::max<Integer>(0, 200 - 15 * Distance)));
    T->SetEnabled(true);
  }
}


bool TDBLookupGridEh::DoMouseWheelDown(TShiftState Shift, const TPoint& MousePos) {
  TDataSet* L = ListLink()->DataSet();
  if (!UseExtendedScrolling()) {
    // Moves to the record just after the buffer, so the view advances by one line: with 10
    // buffered records and the cursor at index 3 this is a move of 7. The key is not changed.
    if (L && ListLink()->Active()) L->MoveBy(ListLink()->RecordCount() - ListLink()->ActiveRecord());
  } else if (Shift.Empty()) {
    TCustomDBGridEh::DoMouseWheelDown(Shift, MousePos);
  }
  // Reported as handled in every case, including a wheel turn with a shift key down, so the
  // message is not passed on to a parent.
  return true;
}

bool TDBLookupGridEh::DoMouseWheelUp(TShiftState Shift, const TPoint& MousePos) {
  TDataSet* L = ListLink()->DataSet();
  if (!UseExtendedScrolling()) {
    if (L && ListLink()->Active()) L->MoveBy(-ListLink()->ActiveRecord() - 1);
  } else if (Shift.Empty()) {
    TCustomDBGridEh::DoMouseWheelUp(Shift, MousePos);
  }
  return true;
}

// ==== scroll bar ================================================================================================

void TDBLookupGridEh::CalcVertScrollBarParams(Integer& Position, Integer& Min, Integer& Max, Integer& PageSize) {
  if (UseExtendedScrolling()) {
    TCustomDBGridEh::CalcVertScrollBarParams(Position, Min, Max, PageSize);
    return;
  }
  TDataSet* L = ListLink()->Active() ? ListLink()->DataSet() : nullptr;
  Min = 0;
  if (!L || !FListActive) {
    Max = 2, PageSize = 0, Position = 0;
    return;
  }
  if (L->IsSequenced()) {
    PageSize = std::max<Integer>(1, ListLink()->BufferCount());
    Max = std::max<Integer>(0, L->RecordCount() - 1);
    Position = 0;
    // The position is the number of the first buffered record, counted from 0: record 25 at buffer
    // index 4 gives 20. VertScrollBarMessage turns it back with 20 + 1 + 4 = 25.
    if (L->State() == dsBrowse || L->State() == dsEdit) Position = std::max<Integer>(0, L->RecNo() - 1 - FRecordIndex);
  } else {
    PageSize = 0;
    // Without record numbers just three places are shown: 0 for the beginning, 4 for the end and 2
    // for anywhere between. If the buffer is not full, everything is visible and the range is
    // empty.
    Max = ListLink()->RecordCount() < ListLink()->BufferCount() ? 0 : 4;
    Position = L->Bof() ? 0 : L->Eof() ? 4 : 2;
  }
}

// Scrolls the list without choosing. Moves count from the cursor's buffer index, so a line or page
// goes beyond the edge of the buffer and really shifts the view.
void TDBLookupGridEh::VertScrollBarMessage(Integer ScrollCode, Integer Pos) {
  FSearchText.clear();
  TDataLink* Link = ListLink();
  if (!FListActive || !Link->Active()) return;
  if (UseExtendedScrolling()) {
    TCustomDBGridEh::VertScrollBarMessage(ScrollCode, Pos);
    return;
  }
  TDataSet* L = Link->DataSet();
  const Integer Index = Link->ActiveRecord(), Count = Link->RecordCount();
  switch (ScrollCode) {
    case SB_LINEUP: L->MoveBy(-Index - 1); break;
    case SB_LINEDOWN: L->MoveBy(Count - Index); break;
    // A page keeps one record in view. With 10 records and the cursor at index 3, page up moves by
    // -12, which puts the old first record last, and page down moves by 15, which puts the old
    // last record first.
    case SB_PAGEUP: L->MoveBy(1 - Index - Count); break;
    case SB_PAGEDOWN: L->MoveBy(2 * Count - Index - 2); break;
    case SB_THUMBPOSITION:
      if (!L->IsSequenced()) {
        // Matches the range of 0 to 4 set for unsequenced lists: the ends jump to the first or
        // last record, 1 and 3 turn a page, and the resting place 2 does nothing.
        switch (Pos) {
          case 0: L->First(); break;
          case 1: L->MoveBy(1 - Index - Count); break;
          case 3: L->MoveBy(2 * Count - Index - 2); break;
          case 4: L->Last(); break;
          default: break;
        }
        break;
      }
      [[fallthrough]];
    case SB_THUMBTRACK:
      if (L->IsSequenced()) L->SetRecNo(std::max<Integer>(1, Pos + 1 + Index));
      break;
    case SB_TOP: L->First(); break;
    case SB_BOTTOM: L->Last(); break;
    default: break;
  }
}

// ==== messages ==================================================================================================

void TDBLookupGridEh::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_NCMOUSEMOVE:
    case WM_NCLBUTTONUP:
      // While tracking, a pointer outside the client area still belongs to the grid, as under a capture.
      if (FLookupTracking) {
        // Non-client messages carry screen coordinates. The halves are read as signed numbers,
        // because a monitor left of or above the main one gives negative values.
        const TPoint P = ScreenToClient(
            TPoint(SmallInt(LoWord(UInt64(Message.LParam))), SmallInt(HiWord(UInt64(Message.LParam)))));
        if (Message.Msg == WM_NCMOUSEMOVE)
          MouseMove(GetShiftStateEh(), P.X, P.Y);
        else
          MouseUp(mbLeft, GetShiftStateEh(), P.X, P.Y);
        return;
      }
      break;
    case WM_GETDLGCODE:
      // Asks for arrow keys and characters, which a dialog would otherwise use to move between
      // controls. The choice by keys and the typed search depend on them.
      Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
      return;
    case WM_SETFOCUS:
      FSearchText.clear();
      FHasFocus = true;
      TCustomDBGridEh::WndProc(Message);
      Invalidate();
      return;
    case WM_KILLFOCUS:
      FHasFocus = false;
      TCustomDBGridEh::WndProc(Message);
      Invalidate();
      return;
    case CM_RECREATEWND:
      // Switching the base auto-fit on and off must not rebuild the window in the middle of a
      // width calculation, so the request is dropped while one is running.
      if (FInternalWidthSetting) return;
      break;
    case WM_SETCURSOR:
      // Over the special row there are no sizing lines: the window's plain cursor.
      if (SpecRowVisible() && MessageAs<TWMSetCursor>(Message).CursorWnd() == Handle()) {
        const TPoint P = ScreenToClient(GetCursorPosEh());
        const TRect SR = CellRect(IndicatorOffset(), TopDataOffset() - 1, true);
        if (P.Y >= SR.Top && P.Y < SR.Bottom) {
          DefaultHandler(&Message);
          return;
        }
      }
      break;
    case CM_HINTSHOW:
      if (auto* Info = MessageAs<TCMHintShow>(Message).HintInfo()) Info->HintStr = GetShortHint(Hint());
      break;
    case WM_SIZE:
      // The size change comes from a width calculation already in progress, so the base class
      // handles it and the columns are not shared out again.
      if (FInternalWidthSetting) {
        TCustomDBGridEh::WndProc(Message);
        return;
      }
      if (FLGAutoFitColWidths) {
        FInternalWidthSetting = true;
        auto Back = ScopeGuard([&] {
          // Auto-fit is switched off while the flag is still set, so whatever this triggers is
          // still seen as part of the same calculation.
          TCustomDBGridEh::SetAutoFitColWidths(false);
          FInternalWidthSetting = false;
        });
        TCustomDBGridEh::SetAutoFitColWidths(true);
        TCustomDBGridEh::WndProc(Message);
        return;
      }
      break;
    default:
      break;
  }
  TCustomDBGridEh::WndProc(Message);
}

// ==== TPopupInnerDataGridEh =====================================================================================

TPopupInnerDataGridEh::TPopupInnerDataGridEh(TComponent* AOwner) : TDBLookupGridEh(AOwner) {
  SetControlStyle(ControlStyle() + TControlStyle{csNoDesignVisible, csReplicatable});
  FPopup = true;
  SetShowHint(true);
  SetSizeGripAlwaysShow(true);
  Constraints()->SetMinWidth(GetSystemMetrics(SM_CXVSCROLL));
  Constraints()->SetMinHeight(GetSystemMetrics(SM_CYVSCROLL));
}

// Sets just the smallest size: two scroll bar widths, and one data row plus frame and special row.
// The base version is not called, as rounding to whole rows is done by the box in its SetBounds.
bool TPopupInnerDataGridEh::CanResize(Integer& NewWidth, Integer& NewHeight) {
  NewWidth = std::max<Integer>(NewWidth, 2 * GetSystemMetrics(SM_CXVSCROLL));
  NewHeight = std::max<Integer>(NewHeight,
                                GetBorderHeight() + GetDataRowHeight() + (SpecRowVisible() ? GetSpecRowHeight() : 0));
  return true;
}

void TPopupInnerDataGridEh::KeyDown(Word& Key, TShiftState Shift) {
  // Marks key changes made during this call as the user's. KeyValueChanged raises
  // OnUserKeyValueChange under this flag, so keys set by the program do not raise it.
  FUserKeyValueChanged = true;
  auto Back = ScopeGuard([&] { FUserKeyValueChanged = false; });
  TDBLookupGridEh::KeyDown(Key, Shift);
}

void TPopupInnerDataGridEh::KeyValueChanged() {
  TDBLookupGridEh::KeyValueChanged();
  if (FUserKeyValueChanged && OnUserKeyValueChange) OnUserKeyValueChange(this);
}

void TPopupInnerDataGridEh::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  FUserKeyValueChanged = true;
  // Remembers that the press began in this grid. Unlike the flag above, it outlives the call and
  // is read and cleared in MouseUp.
  FKeySelection = true;
  auto Back = ScopeGuard([&] { FUserKeyValueChanged = false; });
  TDBLookupGridEh::MouseDown(Button, Shift, X, Y);
}

void TPopupInnerDataGridEh::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  {
    FUserKeyValueChanged = true;
    auto Back = ScopeGuard([&] { FUserKeyValueChanged = false; });
    TDBLookupGridEh::MouseMove(Shift, X, Y);
  }
  const bool AnyButton = Shift.Contains(ssLeft) || Shift.Contains(ssRight) || Shift.Contains(ssMiddle);
  // The selection follows the mouse.
  if (!AnyButton && !FLookupTracking && !ReadOnly() && CanModify()) {
    FUserKeyValueChanged = true;
    auto Back = ScopeGuard([&] { FUserKeyValueChanged = false; });
    SelectItemAt(X, Y);
  }
}

void TPopupInnerDataGridEh::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  // Both states are read before the base call, which ends the action in progress. A release that
  // finishes a column resize must not be taken for a choice.
  const bool WasNormal = GridState() == gsNormalEh;
  const bool KeySel = FKeySelection;
  FKeySelection = false;
  TDBLookupGridEh::MouseUp(Button, Shift, X, Y);
  if (!WasNormal || !KeySel || !OnMouseCloseUp) return;
  // A release outside the grid closes the list with false, meaning nothing was accepted. One on
  // the special row or a data row closes it with true, and one on a title or on empty space leaves
  // it open.
  if (X < 0 || Y < 0 || X >= Width() || Y >= Height()) {
    OnMouseCloseUp(this, false);
    return;
  }
  const TGridCoord Cell = MouseCoord(X, Y);
  const bool OnSpec = SpecRowVisible() && Cell.Y == TopDataOffset() - 1;
  const bool OnData = Cell.Y >= TopDataOffset() && Cell.Y < GridRowCount() && Cell.X >= IndicatorOffset();
  if (OnSpec || OnData) OnMouseCloseUp(this, true);
}

// Moves the size grip to the opposite side according to the code: 0 takes it from right to left, 1
// from left to right, 2 from bottom to top and 3 from top to bottom. With code 2, bottom right
// becomes top right. A grip already on the wanted side, or another code, changes nothing.
void TPopupInnerDataGridEh::DropDownPlaced(Integer Code) {
  const TSizeGripPosition P = SizeGripPosition();
  TSizeGripPosition N = P;
  switch (Code) {
    case 0:
      if (P == sgpTopRight) N = sgpTopLeft;
      if (P == sgpBottomRight) N = sgpBottomLeft;
      break;
    case 1:
      if (P == sgpTopLeft) N = sgpTopRight;
      if (P == sgpBottomLeft) N = sgpBottomRight;
      break;
    case 2:
      if (P == sgpBottomRight) N = sgpTopRight;
      if (P == sgpBottomLeft) N = sgpTopLeft;
      break;
    case 3:
      if (P == sgpTopLeft) N = sgpBottomLeft;
      if (P == sgpTopRight) N = sgpBottomRight;
      break;
    default:
      break;
  }
  SetSizeGripPosition(N);
}

void TPopupInnerDataGridEh::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case CM_DROPDOWNSIDEEH:
      DropDownPlaced(Integer(Message.WParam));
      return;
    case CM_CTL3DCHANGED:
      TDBLookupGridEh::WndProc(Message);
      // The one-pixel frame exists just with Ctl3D and no custom style. GetNonClientInsets adds it
      // on each side, so the window is created anew to take the new insets.
      FBorderWidth = Ctl3D() && !TStyleManager::IsCustomStyleActive() ? 1 : 0;
      RecreateWnd();
      return;
    case WM_SIZE:
      TDBLookupGridEh::WndProc(Message);
      FSizeGripResized = true;
      Repaint();
      return;
    default:
      break;
  }
  TDBLookupGridEh::WndProc(Message);
}

TRect TPopupInnerDataGridEh::GetNonClientInsets() const {
  TRect R = TDBLookupGridEh::GetNonClientInsets();
  R.Left += FBorderWidth;
  R.Top += FBorderWidth;
  R.Right += FBorderWidth;
  R.Bottom += FBorderWidth;
  return R;
}

void TPopupInnerDataGridEh::PaintNonClient(TCanvas* Canvas) {
  TDBLookupGridEh::PaintNonClient(Canvas);
  const bool Custom = TStyleManager::IsCustomStyleActive();
  if (Ctl3D() != Custom) {
    TRect R(0, 0, Width(), Height());
    DrawEdge(Canvas->Handle(), &R, BDR_RAISEDOUTER, BF_RECT);
  }
}

// Marks the given text in the list field's column. The parameters are taken out of the list before
// they are changed and put back just for a non-empty text, so an empty string switches the marking
// off. Extract leaves the object alive, since this grid owns it.
void TPopupInnerDataGridEh::ResetHighlightSubstr(const String& Text) {
  HighlightTextParamsList()->Extract(FHighlightTextParams.get());
  FHighlightTextParams->ColumnsList.clear();
  if (!Text.isEmpty()) {
    FHighlightTextParams->CaseInsensitivity = true;
    FHighlightTextParams->Text = Text;
    FHighlightTextParams->Color = RGB(255, 255, 150);
    if (FListField)
      if (TColumnEh* C = FindFieldColumn(FListField->FieldName())) FHighlightTextParams->ColumnsList.push_back(C);
    HighlightTextParamsList()->Add(FHighlightTextParams.get());
  }
  Invalidate();
}

void TPopupInnerDataGridEh::SetColResizedControlWidth(Integer NewControlWidth) {
  // Inside the box the grid fills the client area, so a width set on the grid alone would not
  // last. The box is resized and the grid follows.
  if (auto* Box = dynamic_cast<TPopupDataGridBoxEh*>(Owner()))
    Box->SetColResizedControlWidth(NewControlWidth);
  else
    TDBLookupGridEh::SetColResizedControlWidth(NewControlWidth);
}

// ==== TPopupDataGridBoxEh =======================================================================================

TPopupDataGridBoxEh::TPopupDataGridBoxEh(TComponent* AOwner) : TCustomPopupDataGridBoxEh(AOwner) {
  FInnerDataGrid = new TPopupInnerDataGridEh(this);
  FInnerDataGrid->SetParent(this);
  FInnerDataGrid->SetAlign(alClient);
  FInnerDataGrid->SetParentColor(true);
  // The grid is created with the box as owner and parent, so the box destroys it and
  // FInnerDataGrid is not deleted by hand.
  SetMasterActionsControl(FInnerDataGrid);
}

void TPopupDataGridBoxEh::SetColResizedControlWidth(Integer NewControlWidth) {
  if (!UseRightToLeftAlignment()) {
    SetWidth(NewControlWidth);
    return;
  }
  // In right-to-left layout the box grows to the left and its right edge stays where it is.
  TGridAxisDataEh* A = FInnerDataGrid->HorzAxis();
  const Integer NonClient = FInnerDataGrid->ClientWidth() + A->GridClientStart() - A->GridClientStop();
  const Integer W = NewControlWidth + NonClient;
  SetBounds(Left() + Width() - W, Top(), W, Height());
}

// Frees the grid from the box's client area, so that its size can be worked out by itself.
// StopInitSize must follow, as until then the grid does not follow the box.
void TPopupDataGridBoxEh::StartInitSize() {
  FInnerDataGrid->SetAlign(alNone);
  FInnerDataGrid->SetBounds(0, 0, FInnerDataGrid->Width(), FInnerDataGrid->Height());
}

void TPopupDataGridBoxEh::StopInitSize() {
  // The box takes the grid's height before the alignment returns. In the other order the alignment
  // would first stretch the grid to the box's old height, and the calculated one would be lost.
  SetHeight(FInnerDataGrid->Height());
  FInnerDataGrid->SetAlign(alClient);
}

void TPopupDataGridBoxEh::HandleNeeded() {
  TPopupInactiveFormEh::HandleNeeded();
  FInnerDataGrid->HandleNeeded();
}

void TPopupDataGridBoxEh::SetRowCount(Integer Value) {
  Value = std::clamp<Integer>(Value, 1, 100);
  // The field is written directly, because the grid is aligned to the box and cannot keep a height
  // of its own. The box gets the height for these rows instead, and the grid is resized with it.
  FInnerDataGrid->FRowCount = Value;
  SetHeight(FInnerDataGrid->CalcAutoHeightForRowCount(Value));
}

void TPopupDataGridBoxEh::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  // Rounds the height to whole rows of the grid, whoever resizes the box.
  if (FInnerDataGrid) AHeight = FInnerDataGrid->AdjustHeight(AHeight);
  TPopupInactiveFormEh::SetBounds(ALeft, ATop, AWidth, AHeight);
}

bool TPopupDataGridBoxEh::DoMouseWheel(TShiftState Shift, Integer WheelDelta, const TPoint& MousePos) {
  // The box has the first say, and a wheel turn it does not handle goes to the grid. The
  // CM_MOUSEWHEEL branch in WndProc keeps the same order.
  if (TPopupInactiveFormEh::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
  return FInnerDataGrid->DoMouseWheel(Shift, WheelDelta, MousePos);
}

void TPopupDataGridBoxEh::WndProc(TMessage& Message) {
  if (Message.Msg == CM_DROPDOWNSIDEEH) {
    // The drop-down placing tells the box which side it went to; the grid's size grip follows.
    FInnerDataGrid->Perform(Message.Msg, Message.WParam, Message.LParam);
    return;
  }
  if (Message.Msg == CM_MOUSEWHEEL) {
    TPopupInactiveFormEh::WndProc(Message);
    if (Message.Result == 0) Message.Result = FInnerDataGrid->Perform(CM_MOUSEWHEEL, Message.WParam, Message.LParam);
    return;
  }
  TPopupInactiveFormEh::WndProc(Message);
}

namespace {
// The constant exists for its initializer, which registers the classes when the program loads. The
// box class is registered as the data list box for the grid's columns.
const bool DBLookupGridsEhRegistered = [] {
  RegisterClasses({TDBLookupGridEh::StaticClass(), TDBLookupGridColumnEh::StaticClass()});
  RegisterAxisBarDataListBoxClass(TPopupDataGridBoxEh::StaticClass());
  return true;
}();
}  // namespace
