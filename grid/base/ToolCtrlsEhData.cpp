// Data-set helpers, the special row of lookup lists, the value list of a field and the MRU list.
#include "framework/controls/Controls.h"
#include "framework/controls/Messages.h"
#include "framework/db/DBConsts.h"
#include "framework/rtl/ScopeGuard.h"
#include "grid/base/ToolCtrlsEh.h"

// Resolves field names to fields and values, keeps one special row with its own cell texts,
// colour, font and key value, collects the distinct values of a field and maintains a list of
// recent entries. The special row reports its changes through a callback that is held back between
// BeginUpdate and EndUpdate. The value list only marks itself obsolete on data-set events and new
// settings, then rescans the data set when GetValues is next called. The recent list filters
// either its own items or generated ones, and generated ones must be filled by PrepareActiveItems
// before FilterItemsTo reads them.
IMPLEMENT_CLASS(TSpecRowEh, TPersistent)
IMPLEMENT_CLASS(TDataLinkEh, TDataLink)
IMPLEMENT_CLASS(TDatasetFieldValueListEh, TInterfacedObject)
IMPLEMENT_CLASS(TMRUListEh, TPersistent)

PUBLISHED_BEGIN(TSpecRowEh)
  P.Property("CellsText", &TSpecRowEh::CellsText, &TSpecRowEh::SetCellsText);
  // Stored keeps a colour that is merely inherited out of the stream, so after loading the row
  // still follows its owner.
  P.Property("Color", &TSpecRowEh::Color, &TSpecRowEh::SetColor)
      .Type(TColorTypeInfo())
      .Stored(&TSpecRowEh::ColorAssigned);
  P.Property("Font", &TSpecRowEh::Font, &TSpecRowEh::SetFont).Stored(&TSpecRowEh::FontAssigned);
  // A value equal to the declared default is not written, so the field behind the property has to
  // start with that same value or a loaded object will differ from the saved one.
  P.Property("ShortCut", &TSpecRowEh::ShortCut, &TSpecRowEh::SetShortCut).Default(TShortCut(0x802E));
  P.Property("ShowIfNotInKeyList", &TSpecRowEh::ShowIfNotInKeyList, &TSpecRowEh::SetShowIfNotInKeyList).Default(true);
  // Null is the starting value set by the constructor, so leaving it out of the stream loses
  // nothing.
  P.Property("Value", &TSpecRowEh::Value, &TSpecRowEh::SetValue).Stored([](TSpecRowEh* R) {
    return !R->Value().IsNull();
  });
  P.Property("Visible", &TSpecRowEh::Visible, &TSpecRowEh::SetVisible).Default(false);
PUBLISHED_END

PUBLISHED_BEGIN(TMRUListEh)
  P.Property("Active", &TMRUListEh::Active, &TMRUListEh::SetActive).Default(false);
  P.Property("AutoAdd", &TMRUListEh::AutoAdd, &TMRUListEh::SetAutoAdd).Default(true);
  P.Property("CaseSensitive", &TMRUListEh::CaseSensitive, &TMRUListEh::SetCaseSensitive).Default(false);
  P.Property("Items", &TMRUListEh::Items, &TMRUListEh::SetItems);
  P.Property("Limit", &TMRUListEh::Limit, &TMRUListEh::SetLimit).Default(100);
  P.Property("ListSourceKind", &TMRUListEh::ListSourceKind, &TMRUListEh::SetListSourceKind).Default(lskMRUListItemsEh);
  P.Property("Rows", &TMRUListEh::Rows, &TMRUListEh::SetRows).Default(7);
PUBLISHED_END

// ---- data-set helpers --------------------------------------------------------------------------------------

void DataSetGetFieldListEh(TList* List, TDataSet* DataSet, TComponent* Component, const String& FieldNames) {
  // The position is 1-based and ExtractFieldName moves it past each name, which is what ends the
  // loop. An empty FieldNames adds nothing and raises no error.
  Integer Pos = 1;
  while (Pos <= FieldNames.size()) {
    const String Name = ExtractFieldName(FieldNames, Pos);
    TField* Field = DataSet->FindField(Name);
    // An unknown name raises at once; fields found before it are already in List by then.
    if (!Field) DatabaseErrorFmt(SFieldNotFound, {Name}, Component);
    // With a null List the call only checks that the names exist.
    if (List) List->Add(Field);
  }
}

TFieldsArrEh DataSetGetFieldsArrEh(TDataSet* DataSet, TComponent* Component, const String& FieldNames) {
  TObjectListEh List;
  DataSetGetFieldListEh(&List, DataSet, Component, FieldNames);
  TFieldsArrEh Result;
  Result.reserve(size_t(List.Count()));
  // The cast is valid because DataSetGetFieldListEh puts nothing but TField pointers in the list.
  for (Integer I = 0; I < List.Count(); ++I) Result.push_back(static_cast<TField*>(List.Items(I)));
  return Result;
}

// The shape of the result depends on the field count: Null for none, the plain value for one, and
// a variant array with bounds 0 to count - 1 for more. Three fields give an array indexed 0 to 2.
Variant DataSetGetFieldValuesEh(const TFieldsArrEh& Fields) {
  if (Fields.empty()) return Null();
  if (Fields.size() < 2) return Fields[0]->Value();
  Variant Result = VarArrayCreate({0, Integer(Fields.size()) - 1}, varVariant);
  for (size_t I = 0; I < Fields.size(); ++I) Result.PutElement(Integer(I), Fields[I]->Value());
  return Result;
}

void DataSetSetFieldValuesEh(TDataSet* DataSet, const String& FieldNames, const Variant& Value) {
  // One Null stands for the whole set of fields, so each field is cleared instead of looking for
  // array elements in a value that has none.
  if (VarEqualsEh(Value, Null())) {
    for (TField* Field : DataSet->GetFieldList(FieldNames)) Field->Clear();
    return;
  }
  DataSet->SetFieldValues(FieldNames, Value);
}

// One read-only field makes the whole list read-only, while an empty list counts as modifiable.
bool FieldsCanModifyEh(TFieldListEh* List) {
  for (Integer I = 0; I < List->Count(); ++I)
    if (!List->Fields(I)->CanModify()) return false;
  return true;
}

// Applies the CanModify test of FieldsCanModifyEh to the array form, again with true for no
// fields.
bool AllFieldsSatisfyEh(const TFieldsArrEh& Fields) {
  for (TField* Field : Fields)
    if (!Field->CanModify()) return false;
  return true;
}

bool IsNumericFieldTypeEh(TFieldType DataType) { return IsNumericFieldType(DataType); }

bool IsTextFieldTypeEh(TFieldType DataType) {
  // Variant and GUID fields count as text here, next to the string and memo types.
  static const TFieldTypes Text{ftString,  ftMemo,    ftFmtMemo, ftFixedChar,     ftWideString,
                                ftOraClob, ftVariant, ftGuid,    ftFixedWideChar, ftWideMemo};
  return Text.Contains(DataType);
}

// ---- TSpecRowEh --------------------------------------------------------------------------------------------

TSpecRowEh::TSpecRowEh(TPersistent* Owner)
    : FCellsStrings(std::make_unique<TStringList>()), FFont(std::make_unique<TFont>()), FOwner(Owner) {
  // The font is copied before the handler is attached, otherwise this first copy would already
  // mark the font as assigned.
  FFont->Assign(DefaultFont());
  FFont->OnChange = [this](TObject* Sender) { FontChanged(Sender); };
  FValue = Null();
}

TSpecRowEh::~TSpecRowEh() { FFont->OnChange = nullptr; }

// Every notification passes through here, so a raised update count silences all setters at once.
void TSpecRowEh::Changed() {
  if (FUpdateCount == 0 && OnChanged) OnChanged(this);
}

void TSpecRowEh::BeginUpdate() { ++FUpdateCount; }

// The count never drops below zero, and the callback runs once the outermost block ends, even if
// nothing was changed inside it.
void TSpecRowEh::EndUpdate() {
  if (FUpdateCount > 0) --FUpdateCount;
  Changed();
}

// Without a control as owner the row's own font is its default; Font relies on this and skips the
// copy when both pointers are the same.
TFont* TSpecRowEh::DefaultFont() const {
  if (auto* Control = dynamic_cast<TControl*>(FOwner)) return Control->Font();
  return FFont.get();
}

TColor TSpecRowEh::DefaultColor() const {
  if (auto* Control = dynamic_cast<TCustomControl*>(FOwner)) return Control->Color();
  return FColor;
}

void TSpecRowEh::Assign(TPersistent* Source) {
  if (auto* S = dynamic_cast<TSpecRowEh*>(Source)) {
    BeginUpdate();
    {
      // The guard lowers the update count even if a setter throws; otherwise the row would stay
      // silent for good.
      auto Cleanup = ScopeGuard([&] { EndUpdate(); });
      SetCellsText(S->CellsText());
      SetColor(S->Color());
      // An inherited font is not copied, because SetFont would turn it into an assigned one.
      if (S->FontAssigned()) SetFont(S->Font());
      SetShortCut(S->ShortCut());
      SetShowIfNotInKeyList(S->ShowIfNotInKeyList());
      SetValue(S->Value());
      SetVisible(S->Visible());
    }
    return;
  }
  TPersistent::Assign(Source);
}

// Splits the text at semicolons, with double quotes around cells that contain one themselves. The
// text a;"b;c";d gives the three cells a, b;c and d, and a;;b gives an empty cell in the middle.
void TSpecRowEh::SplitCellsText() {
  FCellsStrings->BeginUpdate();
  FCellsStrings->Clear();
  const String& T = FCellsText;
  const qsizetype N = T.size();
  qsizetype I = 0;
  while (I < N && T[I].unicode() >= 1 && T[I].unicode() <= 32) ++I;
  auto SkipControls = [&] {
    while (I < N && T[I].unicode() >= 1 && T[I].unicode() <= 31) ++I;
  };
  while (I < N) {
    String Cell;
    if (T[I] == u'"') {
      ++I;
      while (I < N) {
        if (T[I] == u'"') {
          // A doubled quote inside a quoted cell stands for one quote character, so "x ""y""" is
          // read as x "y".
          if (I + 1 < N && T[I + 1] == u'"') {
            Cell += u'"';
            I += 2;
            continue;
          }
          ++I;
          break;
        }
        Cell += T[I++];
      }
    } else {
      // Spaces are part of an unquoted cell, so "a; b" yields a second cell that starts with a
      // space. Only blanks before the first cell are skipped.
      const qsizetype From = I;
      while (I < N && T[I].unicode() >= 32 && T[I] != u';') ++I;
      Cell = T.mid(From, I - From);
    }
    FCellsStrings->Add(Cell);
    SkipControls();
    if (I < N && T[I] == u';') {
      ++I;
      SkipControls();
    }
  }
  FCellsStrings->EndUpdate();
}

void TSpecRowEh::SetCellsText(const String& Value) {
  if (Value == FCellsText) return;
  FCellsText = Value;
  SplitCellsText();
  Changed();
}

TColor TSpecRowEh::Color() const { return FColorAssigned ? FColor : DefaultColor(); }

void TSpecRowEh::SetColor(TColor Value) {
  // Setting the inherited colour explicitly still has to mark it as assigned, so equality alone is
  // no reason to return.
  if (FColorAssigned && Value == FColor) return;
  FColor = Value;
  FColorAssigned = true;
  Changed();
}

// While no font is assigned, each call first brings the private copy up to date with the owner's
// font. Changing the returned font fires FontChanged and makes it assigned.
TFont* TSpecRowEh::Font() {
  if (!FFontAssigned) {
    TFont* Default = DefaultFont();
    if (Default != FFont.get() && !FFont->IsEqual(Default)) {
      // The copy keeps the font unassigned.
      auto Handler = std::move(FFont->OnChange);
      FFont->OnChange = nullptr;
      FFont->Assign(Default);
      FFont->OnChange = std::move(Handler);
    }
  }
  return FFont.get();
}

// The assigned flag and the notification come from the font's OnChange handler, not from this
// method.
void TSpecRowEh::SetFont(TFont* Value) { FFont->Assign(Value); }

void TSpecRowEh::FontChanged(TObject*) {
  FFontAssigned = true;
  Changed();
}

void TSpecRowEh::SetShowIfNotInKeyList(bool Value) {
  if (Value == FShowIfNotInKeyList) return;
  FShowIfNotInKeyList = Value;
  Changed();
}

void TSpecRowEh::SetValue(const Variant& Value) {
  bool Differs;
  try {
    // The type is compared as well, so replacing the number 1 by the string "1" counts as a
    // change.
    Differs = !(VarSameValue(Value, FValue) && Value.VarType() == FValue.VarType());
  } catch (...) {
    // Variants that cannot be compared raise an exception, which is taken as proof that they
    // differ.
    Differs = true;
  }
  if (!Differs) return;
  FValue = Value;
  Changed();
}

void TSpecRowEh::SetVisible(bool Value) {
  if (Value == FVisible) return;
  FVisible = Value;
  Changed();
}

String TSpecRowEh::GetCellText(Integer Index) const {
  if (Index < 0 || Index >= FCellsStrings->Count()) return String();
  return FCellsStrings->Strings(Index);
}

// A hidden row never matches, even when its value equals the key.
bool TSpecRowEh::LocateKey(const Variant& KeyValue) const { return FVisible && VarEqualsEh(FValue, KeyValue); }

// ---- TDataLinkEh -------------------------------------------------------------------------------------------

void TDataLinkEh::DataEvent(TDataEvent Event, NativeInt Info) {
  TDataLink::DataEvent(Event, Info);
  if (OnDataEvent) OnDataEvent(Event, Info);
}

// ---- TDatasetFieldValueListEh ------------------------------------------------------------------------------

TDatasetFieldValueListEh::TDatasetFieldValueListEh()
    : FDataLink(std::make_unique<TDataLinkEh>()),
      FDataSource(std::make_unique<TDataSource>(nullptr)),
      FValues(std::make_unique<TStringList>()) {
  // A sorted list with dupIgnore drops repeated values silently; without the sorting the duplicate
  // setting would have no effect.
  FValues->SetSorted(true);
  FValues->SetDuplicates(dupIgnore);
  FDataLink->OnDataEvent = [this](TDataEvent Event, NativeInt Info) { DataSetEvent(Event, Info); };
}

TDatasetFieldValueListEh::~TDatasetFieldValueListEh() {
  // The handler goes first, so detaching the sources cannot call back into an object that is being
  // destroyed.
  FDataLink->OnDataEvent = nullptr;
  FDataLink->SetDataSource(nullptr);
  FDataSource->SetDataSet(nullptr);
}

HResult TDatasetFieldValueListEh::QueryInterface(const TGUID& IID, void** Obj) {
  if (Obj && GetInterfaceOf<IMemTableDataFieldValueListEh>(this, IID, Obj)) return S_OK;
  return TInterfacedObject::QueryInterface(IID, Obj);
}

void TDatasetFieldValueListEh::DataSetEvent(TDataEvent Event, NativeInt) {
  // Only the flag is set here. A burst of data-set events thus costs a single rescan at the next
  // GetValues.
  if (Event == deDataSetChange || Event == dePropertyChange || Event == deFieldListChange) FDataObsoleted = true;
}

void TDatasetFieldValueListEh::SetFieldName(const String& Value) {
  if (Value == FFieldName) return;
  FDataObsoleted = true;
  FFieldName = Value;
}

void TDatasetFieldValueListEh::SetDataSource(TDataSource* Value) {
  if (Value == FDataLink->DataSource()) return;
  FDataObsoleted = true;
  FDataLink->SetDataSource(Value);
}

// Switches the link back to the private data source if another one was set through SetDataSource,
// then attaches the data set to it.
void TDatasetFieldValueListEh::SetDataSet(TDataSet* Value) {
  if (FDataLink->DataSource() != FDataSource.get()) {
    if (FDataLink->DataSource()) FDataObsoleted = true;
    FDataLink->SetDataSource(FDataSource.get());
  }
  if (Value != FDataLink->DataSet()) FDataObsoleted = true;
  FDataSource->SetDataSet(Value);
}

void TDatasetFieldValueListEh::SetFilter(const String&) {}

void TDatasetFieldValueListEh::RefreshValues() {
  FValues->Clear();
  TDataSet* DS = FDataLink->DataSet();
  // These early exits leave the list empty and the obsolete flag set, so the next GetValues tries
  // again.
  if (!FDataLink->Active() || !DS) return;
  TField* Field = DS->FindField(FFieldName);
  if (!Field) return;
  // With controls disabled the scan does not make attached controls follow every record.
  DS->DisableControls();
  const TBookmark Saved = DS->GetBookmark();
  {
    auto Cleanup = ScopeGuard([&] {
      // The user's record is restored before controls are enabled again, and only if its bookmark
      // is still valid.
      if (!Saved.isEmpty() && DS->BookmarkValid(Saved)) DS->GotoBookmark(Saved);
      DS->EnableControls();
    });
    DS->First();
    while (!DS->Eof()) {
      FValues->Add(Field->AsString());
      DS->Next();
    }
  }
  // Reset after the guard has run, because enabling the controls can send a data-set change that
  // sets the flag again.
  FDataObsoleted = false;
}

TStrings* TDatasetFieldValueListEh::GetValues() {
  if (FDataObsoleted) RefreshValues();
  return FValues.get();
}

// ---- TMRUListEh --------------------------------------------------------------------------------------------

TMRUListEh::TMRUListEh(TPersistent* AOwner)
    : FAutogenItems(std::make_unique<TStringList>()), FItems(std::make_unique<TStringList>()), FOwner(AOwner) {}

TMRUListEh::~TMRUListEh() = default;

void TMRUListEh::Assign(TPersistent* Source) {
  if (auto* S = dynamic_cast<TMRUListEh*>(Source)) {
    SetActive(S->Active());
    FItems->Assign(S->Items());
    SetLimit(S->Limit());
    SetRows(S->Rows());
    SetCaseSensitive(S->CaseSensitive());
    return;
  }
  TPersistent::Assign(Source);
}

// The oldest entries sit at the front and go first. A negative limit acts like zero and empties
// the list.
void TMRUListEh::TrimToLimit() {
  while (FItems->Count() > qMax(FLimit, 0)) FItems->Delete(0);
}

void TMRUListEh::Add(const String& S) {
  if (Trim(S).isEmpty()) return;
  for (Integer I = 0; I < FItems->Count(); ++I) {
    const String Item = FItems->Strings(I);
    const bool Equal = FCaseSensitive ? Item == S : AnsiCompareText(Item, S) == 0;
    if (Equal) {
      // A known entry moves to the end as the most recent one and keeps its old spelling. With
      // limit 3 and items a, b, c, adding a gives b, c, a, while adding d gives b, c, d.
      FItems->Move(I, FItems->Count() - 1);
      return;
    }
  }
  FItems->Add(S);
  TrimToLimit();
}

void TMRUListEh::SetLimit(Integer Value) {
  if (Value == FLimit) return;
  FLimit = Value;
  TrimToLimit();
}

void TMRUListEh::SetActive(bool Value) {
  if (Value == FActive) return;
  FActive = Value;
  if (OnActiveChanged) OnActiveChanged(this);
}

TStrings* TMRUListEh::ActiveItems() const {
  return FListSourceKind == lskDataSetFieldValuesEh ? FAutogenItems.get() : FItems.get();
}

// The owner's callback refills the generated items; for the list's own items nothing needs
// preparing.
void TMRUListEh::PrepareActiveItems() {
  if (FListSourceKind == lskDataSetFieldValuesEh && OnFillAutogenItems) OnFillAutogenItems(this, FAutogenItems.get());
}

// Keeps the items that begin with MaskText, and an empty mask matches them all. A false result
// means the scan was cut short and the list is incomplete. FilteredItems must not be the active
// list, which would be cleared before it is read.
bool TMRUListEh::FilterItemsTo(TStrings* FilteredItems, const String& MaskText) {
  bool Result = true;
  FilteredItems->BeginUpdate();
  {
    auto Cleanup = ScopeGuard([&] { FilteredItems->EndUpdate(); });
    FilteredItems->Clear();
    TStrings* Source = ActiveItems();
    const Integer Len = Integer(MaskText.size());
    for (Integer I = 0; I < Source->Count(); ++I) {
      const String Head = Source->Strings(I).left(Len);
      bool Accept = (FCaseSensitive ? AnsiCompareStr(Head, MaskText) : AnsiCompareText(Head, MaskText)) == 0;
      if (OnFilterItem) OnFilterItem(this, Accept);
      if (Accept) FilteredItems->Add(Source->Strings(I));
      // A key press waiting means the text changes again: the caller filters anew.
      TMsg Waiting;
      // The queue is checked at every hundredth item, beginning with the first, to keep the cost
      // low. PM_NOREMOVE leaves the key press for the normal message loop.
      if (I % 100 == 0 && FCancelIfKeyInQueue && PeekMessage(&Waiting, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE)) {
        Result = false;
        break;
      }
    }
  }
  return Result;
}

void TMRUListEh::CloseUp(bool Accept) {
  if (OnSetCloseUp) OnSetCloseUp(this, Accept);
}

void TMRUListEh::DropDown() {
  if (OnSetDropDown) OnSetDropDown(this);
}
