// What a bar does with the value of its cell in the current record: display and edit texts, writing back,
// stepping, check boxes, cell parameters, clipboard, menus and the drop-down list's text filter.
#include <cmath>
#include <memory>

#include "framework/controls/Dialogs.h"
#include "framework/graphics/Clipbrd.h"
#include "framework/rtl/ScopeGuard.h"
#include "framework/rtl/SysLocale.h"
#include "grid/axisgrid/DBAxisGridsEh.h"
#include "grid/editors/MemoEditWinEh.h"

namespace {
// The values of one key-list item ("Y;1"), trimmed.
QStringList KeyItemValues(const String& Item) {
  // Blanks around the separators are dropped, so "Y; 1" gives the values "Y" and "1".
  QStringList Result;
  for (const String& V : Item.split(';')) Result << V.trimmed();
  return Result;
}

// Text matches when it equals one alternative of the item, ignoring case: for "Y;1" both "y" and
// "1" match, while the whole "Y;1" does not. An empty item matches empty text alone.
bool KeyItemMatches(const String& Item, const String& Text) {
  if (Item.isEmpty()) return Text.isEmpty();
  for (const String& V : KeyItemValues(Item))
    if (AnsiCompareText(V, Text) == 0) return true;
  return false;
}

// Created on first use by the two link queries below and refilled by each of them, so a result has
// to be read before the next query. FreeAxisBarSharedParamsEh deletes it.
TAxisColCellParamsEh* SharedLinkParams = nullptr;

// A picture into a blob field, in the graphic's own file format.
void AssignGraphicToField(TField* Field, TGraphic* Graphic) {
  auto* Blob = dynamic_cast<TBlobField*>(Field);
  // A field that is not a blob, or a missing graphic, leaves the record untouched without an
  // error.
  if (!Blob || !Graphic) return;
  TMemoryStream S;
  Graphic->SaveToStream(&S);
  // Saving leaves the stream position behind the last byte; the field has to read from the first
  // one.
  S.SetPosition(0);
  Blob->LoadFromStream(&S);
}
}  // namespace

// Without a format the field's own display text is used. With one, the field's class decides
// whether the format is applied as a number format or as a date format.
String FormatFieldTextEh(TField* Field, const String& DisplayFormat) {
  if (DisplayFormat.isEmpty()) return Field->DisplayText();
  // Tested before the conversions below, so that a null number gives an empty cell and not a
  // formatted value such as "0.00".
  if (Field->IsNull()) return String();
  if (dynamic_cast<TNumericField*>(Field) || dynamic_cast<TFMTBCDField*>(Field))
    return FormatFloat(DisplayFormat, Field->AsFloat());
  if (dynamic_cast<TDateTimeField*>(Field) || dynamic_cast<TSQLTimeStampField*>(Field)) {
    String S;
    DateTimeToString(S, DisplayFormat, Field->AsDateTime());
    return S;
  }
  // The class of an aggregate does not tell what it computes, so the type of its current value
  // picks between date and number formatting.
  if (dynamic_cast<TAggregateField*>(Field)) {
    const Variant V = Field->AsVariant();
    if (V.VarType() == varDate) {
      String S;
      DateTimeToString(S, DisplayFormat, V.AsDateTime());
      return S;
    }
    if (VarIsNumericEh(V)) return FormatFloat(DisplayFormat, V.AsDouble());
  }
  return String();
}

// ---- texts ----------------------------------------------------------------------------------------------------
String TAxisBarEh::DisplayText() {
  if (!FGrid || !FGrid->DataSetActive()) return String();
  TDBLookupDataEh* LP = LookupParams();
  if (LP->LookupActive() && DataLinkActive()) {
    TSpecRowEh* Spec = DropDownSpecRow();
    if (Spec->Visible()) {
      TDataSet* DS = FGrid->DataLink()->DataSet();
      const Variant Keys = DataSetGetFieldValuesEh(DataSetGetFieldsArrEh(DS, FGrid, LP->KeyFieldNames()));
      // The special row's text replaces the lookup value in two cases: the key fields hold exactly
      // its value, or they are null and the row also stands in for keys outside the list.
      if (VarEqualsEh(Keys, Spec->Value()) || (Spec->ShowIfNotInKeyList() && LP->KeyFieldsIsNull()))
        return Spec->GetCellText(0);
    }
    return FormatFieldValueEh(LP->GetLookupValue(), LP->LookupDisplayField(), FDisplayFormat);
  }
  TField* F = Field();
  if (!F || GetBarType() == ctKeyImageList) return String();
  // The field's text is looked up in the key list, and the pick list line of the same index is
  // shown. With keys Y, N and picks Yes, No, a field holding N has index 1 and shows "No". An
  // unknown key has index -1 and shows the line at FNotInKeyListIndex, or nothing if that index
  // lies outside the pick list.
  if (HasKeyItems()) {
    const Integer I = FKeyList->IndexOf(F->Text());
    const Integer PickCount = FPickList ? FPickList->Count() : 0;
    if (I >= 0 && I < PickCount) return FPickList->Strings(I);
    if (FNotInKeyListIndex >= 0 && FNotInKeyListIndex < PickCount) return FPickList->Strings(FNotInKeyListIndex);
    return String();
  }
  if (FGrid->DrawMemoText() && IsMemoField(F)) return F->AsString();
  return FormatFieldTextEh(F, FDisplayFormat);
}

String TAxisBarEh::EditText() {
  if (GetBarType() == ctKeyImageList) return String();
  // Tested before the field is read, so that the editor starts with the pick text the cell shows
  // and not with the stored key.
  if (HasKeyItems()) return DisplayText();
  TField* F = Field();
  if (FGrid && FGrid->DrawMemoText() && IsMemoField(F)) return F->AsString();
  if (GetBarType() == ctLookupField) return DisplayText();
  if (!F) return String();
  // A masked field is edited in its masked form, so the literals of the mask are part of this
  // text.
  if (!F->EditMask().isEmpty()) return FormatMaskTextEh(F->EditMask(), F->Text());
  return F->Text();
}

// Takes the same branches as EditText for key items, memos and lookups and gives their text, but
// an ordinary field keeps its native type here, without mask or formatting.
Variant TAxisBarEh::EditValue() {
  if (HasKeyItems()) return Variant(DisplayText());
  TField* F = Field();
  if (FGrid && FGrid->DrawMemoText() && IsMemoField(F)) return Variant(F->AsString());
  if (GetBarType() == ctLookupField) return Variant(DisplayText());
  return F ? F->AsVariant() : Null();
}

// The index comes from the position of the field's text in the key list, else in the pick list,
// else from a numeric field's own value: a field holding 3 gives image 3.
Integer TAxisBarEh::GetImageIndex() {
  TField* F = Field();
  Integer Result = -1;
  if (F && DataLinkActive()) {
    if (HasKeyItems())
      Result = FKeyList->IndexOf(F->Text());
    else if (HasPickItems())
      Result = FPickList->IndexOf(F->Text());
    else if (!F->IsNull() && IsNumericFieldTypeEh(F->DataType()))
      Result = FieldValueToIntegerDefEh(F, -1);
  }
  // A result of -1 covers text not found, a null number and an inactive link alike; each falls
  // back to FNotInKeyListIndex.
  return Result == -1 ? FNotInKeyListIndex : Result;
}

TCheckBoxState TAxisBarEh::CheckboxState() {
  TField* F = Field();
  if (!F || !FGrid || !FGrid->DataSetActive()) return cbUnchecked;
  // Key items take precedence over the field's type: a Boolean or numeric field that has them is
  // judged by its text further down.
  if (F->DataType() == ftBoolean && !HasKeyItems()) {
    if (F->IsNull()) return cbGrayed;
    return F->AsBoolean() ? cbChecked : cbUnchecked;
  }
  if (IsNumericFieldType(F->DataType()) && !HasKeyItems()) {
    if (F->IsNull()) return cbGrayed;
    // Exactly 1 counts as checked; 0, 2 or -1 are all unchecked.
    return F->AsFloat() == 1 ? cbChecked : cbUnchecked;
  }
  // The first key item means checked, the second unchecked, anything else grayed. With "Y;1" and
  // "N;0", text "1" is checked, "0" is unchecked and "X" is grayed. A list of one item has no
  // unchecked text.
  const String T = F->Text();
  if (HasKeyItems() && KeyItemMatches(FKeyList->Strings(0), T)) return cbChecked;
  if (FKeyList && FKeyList->Count() >= 2 && KeyItemMatches(FKeyList->Strings(1), T)) return cbUnchecked;
  return cbGrayed;
}

// The counterpart of CheckboxState: it turns a state into a value and hands it to
// UpdateFieldValue, so OnUpdateData gets its say here too.
void TAxisBarEh::SetCheckboxState(TCheckBoxState Value) {
  TField* F = Field();
  if (!F) return;
  if (Value == cbGrayed) {
    // Grayed is stored as null, which CheckboxState reads back as grayed for Boolean and numeric
    // fields without key items.
    UpdateFieldValue(String(), Null(), false);
  } else if (F->DataType() == ftBoolean) {
    UpdateFieldValue(String(), Variant(Value == cbChecked), false);
  } else if (IsNumericFieldType(F->DataType()) && !HasKeyItems()) {
    UpdateFieldValue(String(), Variant(Value == cbChecked ? 1 : 0), false);
  } else {
    const Integer Item = Value == cbChecked ? 0 : 1;
    String Key;
    // Of several alternatives the first is written: checking a box with the item "Y;1" stores "Y".
    // If the list has no item for the state, Key stays empty and empty text is written.
    if (FKeyList && Item < FKeyList->Count()) Key = KeyItemValues(FKeyList->Strings(Item)).value(0);
    UpdateFieldValue(Key, Variant(Key), true);
  }
}

// The bar's own mask wins over the field's. With key items the field's mask is not used, because
// the editor then holds pick texts, which the mask was not made for.
String TAxisBarEh::GetActualEditMask() {
  if (!DataLinkActive()) return String();
  if (!FEditMask.isEmpty()) return FEditMask;
  TField* F = Field();
  if (!F || HasKeyItems()) return String();
  return F->EditMask();
}

// Besides returning the text, this sets up the grid's editing state: the key value that belongs to
// the text and the stored edit text. A caller that wants a plain text without these effects has
// EditText.
String TAxisBarEh::GetInplaceEditorText() {
  String Text;
  if (DataLinkActive()) {
    TDBLookupDataEh* LP = LookupParams();
    TField* F = Field();
    if (LP->LookupIsSetUp() && !LP->KeyFieldNames().isEmpty()) {
      TDataSet* DS = FGrid->DataLink()->DataSet();
      const Variant Keys = DataSetGetFieldValuesEh(DataSetGetFieldsArrEh(DS, FGrid, LP->KeyFieldNames()));
      TSpecRowEh* Spec = DropDownSpecRow();
      // The special row is taken as the edited value when the keys equal its value or, if it
      // stands in for unknown keys, when they are not found in the list. That search moves the
      // list dataset to another record.
      if (Spec->Visible() &&
          (VarEqualsEh(Keys, Spec->Value()) || (Spec->ShowIfNotInKeyList() && !LocateCurrentKeyInList())))
        FGrid->SetEditKeyValue(Spec->Value());
      else
        FGrid->SetEditKeyValue(Keys);
      Text = DisplayText();
    } else if (F) {
      // Resets the key first, so that one left by a previously edited cell cannot stay with this
      // text.
      FGrid->SetEditKeyValue(Null());
      if (!HasKeyItems()) {
        if (FGrid->DrawMemoText() && IsMemoField(F)) {
          Text = F->AsString();
          // Brings mixed line breaks to CR LF. Pairs are reduced to LF first; if lone CRs were
          // replaced while pairs still existed, each pair would become two breaks.
          Text.replace("\r\n", "\n");
          Text.replace('\r', '\n');
          Text.replace("\n", "\r\n");
        } else {
          Text = F->Text();
        }
      } else {
        // The editor shows the pick text while the grid remembers the key behind it. For a key
        // without a pick text the editor starts empty.
        FGrid->SetEditKeyValue(Variant(F->Text()));
        const Integer I = FKeyList->IndexOf(F->Text());
        if (I >= 0 && FPickList && I < FPickList->Count()) Text = FPickList->Strings(I);
      }
    }
    // The grid's own kind of parameters: a column's handlers read them as that kind.
    std::unique_ptr<TAxisColCellParamsEh> Params(FGrid->CreateColCellParams());
    Params->FText = Text;
    Params->FFont = FGrid->Canvas()->Font();
    GetColCellParams(true, Params.get());
    // Read back from the parameters, so a text changed in GetColCellParams is the one that gets
    // edited.
    Text = Params->FText;
  }
  // Runs for an inactive link as well; the grid then gets an empty text in place of an earlier
  // one.
  if (FGrid) FGrid->SetEditTextValue(Text);
  return Text;
}

void TAxisBarEh::StoreGridEditText(const String& Text) {
  if (FGrid) FGrid->SetEditTextValue(Text);
}

// ---- writing --------------------------------------------------------------------------------------------------
void TAxisBarEh::SetValueAsText(const String& StrVal) { UpdateFieldValue(StrVal, Variant(StrVal), true); }
void TAxisBarEh::SetValueAsVariant(const Variant& VarVal) { UpdateFieldValue(String(), VarVal, false); }
void TAxisBarEh::SetVariantValueAsText(const Variant& Value) { SetValueAsText(VarToStr(Value)); }
void TAxisBarEh::GetFieldValueAsVariant(Variant& Value) {
  TField* F = Field();
  Value = F ? F->AsVariant() : Null();
}

// The common write path of the setters, the check box and most steps. UseText picks between Text
// and Value. Both are copies, so nothing a handler changes in them reaches the caller.
void TAxisBarEh::UpdateFieldValue(String Text, Variant Value, bool UseText) {
  if (!FGrid) return;
  TAxisGridDataLinkEh* Link = FGrid->DataLink();
  // The outermost call sets the flag and clears it. A nested call, for instance from a handler
  // that sets a value, finds it set and leaves it alone, so it stays on until the outer write
  // ends. The guard also clears it on early returns and exceptions.
  const bool Mark = !Link->InUpdateData();
  if (Mark) Link->SetInUpdateData(true);
  auto Unmark = ScopeGuard([&] {
    if (Mark) Link->SetInUpdateData(false);
  });
  bool Handled = false;
  // Asked before the field is checked, so a bar without a field can still take input through its
  // handler. With Handled set nothing more is written, and the MRU list is not extended either.
  if (OnUpdateData) OnUpdateData(this, Text, Value, UseText, Handled);
  if (Handled) return;
  TField* F = Field();
  TDBLookupDataEh* LP = LookupParams();
  if (!F && !LP->LookupActive()) return;
  if (!UseText) {
    // An active lookup is stored through its key fields in the grid's dataset, not through the
    // bar's field. Null clears each key field separately; another value is spread over the named
    // fields.
    if (LP->LookupActive()) {
      TDataSet* DS = Link->DataSet();
      if (Value.IsNull() || VarIsClear(Value)) {
        for (TField* K : DataSetGetFieldsArrEh(DS, FGrid, LP->KeyFieldNames())) K->Clear();
      } else {
        DS->SetFieldValues(LP->KeyFieldNames(), Value);
      }
    } else {
      F->SetAsVariant(Value);
    }
  } else if (FGrid->DrawMemoText() && IsMemoField(F)) {
    F->SetAsString(Text);
  } else {
    F->SetText(Text);
  }
  // Reached after a write that did not throw, and limited to a visible editor, so values set from
  // code with no editor open do not enter the list.
  if (FMRUList->AutoAdd() && FMRUList->Active() && FGrid->EditorVisible()) FMRUList->Add(Text);
}

// Moves the value one step up or down according to the bar type. All conditions are checked before
// the dataset is put into edit mode, so a refused step leaves the record in browse state.
void TAxisBarEh::SetNextFieldValue(Extended Step) {
  if (!FGrid) return;
  TField* F = Field();
  if (!F) return;
  TAxisGridDataLinkEh* Link = FGrid->DataLink();
  bool Ok = !FGrid->ReadOnly() && Link->Active() && !Link->ReadOnly() && !ReadOnly();
  TField* TestField = F;
  if (F->FieldKind() == fkLookup) {
    Ok = Ok && !F->KeyFields().isEmpty() && FieldCanModifyEh(F);
    // A lookup field stores nothing itself, so its first key field is tested in its place. This
    // depends on Ok, since an empty key list would have no front element.
    if (Ok) TestField = DataSetGetFieldsArrEh(F->DataSet(), FGrid, F->KeyFields()).front();
  }
  if (!Ok || !TestField->CanModify()) return;
  if ((TestField->IsBlob() && !TestField->OnSetText) || !FGrid->CanModifyData()) return;
  TAxisColCellParamsEh* P = FGrid->GetColCellParamsObject();
  FillColCellParams(P);
  // Set after FillColCellParams, which fills FReadOnly from the bar's own property alone.
  // GetColCellParams then gets the last word for this cell.
  P->FReadOnly = !CanModify(false);
  GetColCellParams(true, P);
  if (P->FReadOnly) return;
  if (!Link->Edit() || !Link->Editing()) return;
  Link->Modified();
  // A write that fails takes the modified mark with it and reaches the user as the error it is.
  try {
    // The text being edited, or the field's text when no editor is open. The writes below pass it
    // along with the new value, so it reaches OnUpdateData and the MRU list.
    const String T = FGrid->EditorVisible() ? FGrid->InplaceEditor()->Text() : F->Text();
    const bool Forward = Step > 0;
    switch (GetBarType()) {
      case ctCheckboxes:
        // The step's direction does not matter here. A grayed box becomes checked.
        SetCheckboxState(CheckboxState() == cbChecked ? cbUnchecked : cbChecked);
        break;
      case ctKeyPickList:
      case ctKeyImageList: {
        if (!HasKeyItems()) {
          // Without key items the field holds the image index itself, and it wraps around. With
          // four images, 3 plus 1 gives 4 and becomes 0, while 0 minus 1 gives -1 and becomes 3.
          // Null becomes 0 without being stepped.
          const Integer V = F->IsNull() ? 0 : Integer(std::trunc(F->AsInteger() + Step));
          const Integer N = FImageList ? FImageList->Count() : 0;
          if (N > 0) UpdateFieldValue(String(), Variant(V >= N ? 0 : (V < 0 ? N - 1 : V)), false);
          break;
        }
        const Integer Count = FKeyList->Count();
        const Integer I = FKeyList->IndexOf(F->Text());
        // Wraps at both ends: of three keys, the last steps forward to the first, and the first
        // steps back to the last. An unknown key has index -1 and enters the list at the first key
        // going forward, or at the last going back.
        Integer Next;
        if (Forward)
          Next = (I < 0 || I >= Count - 1) ? 0 : I + 1;
        else
          Next = (I <= 0) ? Count - 1 : I - 1;
        UpdateFieldValue(T, Variant(FKeyList->Strings(Next)), false);
        break;
      }
      case ctPickList: {
        const Integer Count = FPickList->Count();
        const Integer I = FPickList->IndexOf(F->Text());
        if (Forward && (I < 0 || I == Count - 1)) {
          F->SetText(FPickList->Strings(0));
        } else if (!Forward && I <= 0) {
          F->SetText(FPickList->Strings(Count - 1));
        } else {
          const String Item = FPickList->Strings(Forward ? I + 1 : I - 1);
          UpdateFieldValue(Item, Variant(Item), true);
        }
        break;
      }
      // The list dataset's own cursor does the stepping: it is placed on the current keys, moved
      // by one record, and the keys of the record it lands on are written. Null or unknown keys
      // start at the first record in either direction.
      case ctLookupField: {
        TDataSet* List = GetDropDownListDataSet();
        if (!List) break;
        if (TestField->IsNull()) {
          List->First();
        } else {
          const Variant Keys = DataSetGetFieldValuesEh(DataSetGetFieldsArrEh(F->DataSet(), FGrid, F->KeyFields()));
          if (!List->Locate(F->LookupKeyFields(), Keys, TLocateOptions())) {
            List->First();
          } else if (Forward) {
            List->Next();
            // Eof is set when Next finds no further record, which makes the last record wrap to
            // the first. Bof does the same for Prior below.
            if (List->Eof()) List->First();
          } else {
            List->Prior();
            if (List->Bof()) {
              List->Last();
            }
          }
        }
        UpdateFieldValue(T, DataSetGetFieldValuesEh(DataSetGetFieldsArrEh(List, FGrid, F->LookupKeyFields())), false);
        break;
      }
      default:
        if (IsNumericFieldType(F->DataType())) {
          // Null starts at 0 whatever the step is; otherwise the step is added, so 2.5 with a step
          // of -1 gives 1.5.
          const Variant New = F->IsNull() ? Variant(0) : Variant(F->AsFloat() + double(Step));
          UpdateFieldValue(T, New, false);
        }
        break;
    }
  } catch (...) {
    FGrid->DataLink()->Reset();
    throw;
  }
}

// Decides whether this cell may be changed now. With TryEdit it also puts the dataset into edit
// mode; without it the record's state is not touched.
bool TAxisBarEh::CanModify(bool TryEdit) {
  bool Ok = !FGrid || (!FGrid->ReadOnly() && FGrid->DataLink()->Active() && !FGrid->DataLink()->ReadOnly());
  Ok = Ok && !ReadOnly();
  TField* TestField = nullptr;
  TDBLookupDataEh* LP = LookupParams();
  if (LP->LookupActive()) {
    TFieldsArrEh Keys;
    if (FGrid && FGrid->DataLink()->DataSet() && !LP->KeyFieldNames().isEmpty())
      Keys = DataSetGetFieldsArrEh(FGrid->DataLink()->DataSet(), FGrid, LP->KeyFieldNames());
    if (Ok && !Keys.empty()) {
      // A lookup write goes to the key fields, so one of them that cannot be modified blocks the
      // whole cell. A lookup without key fields cannot be written at all.
      for (TField* K : Keys) Ok = Ok && K->CanModify();
      TestField = Keys.front();
    } else {
      Ok = false;
    }
  } else {
    TestField = Field();
    if (!TestField) Ok = false;
  }
  if (Ok) {
    Ok = TestField->CanModify();
    if (Ok) {
      // A blob can be written as text if the field has an OnSetText handler, or if it is a memo
      // whose text the grid draws.
      if (!TestField->IsBlob() || TestField->OnSetText)
        Ok = !FGrid || FGrid->CanModifyData();
      else
        Ok = FGrid && FGrid->DrawMemoText() && IsMemoField(TestField) && FGrid->CanModifyData();
    }
  }
  // The answer is what FReadOnly holds after GetColCellParams, not the checks above as such. They
  // only supply its starting value, set after the fill because the fill overwrites it.
  TAxisColCellParamsEh* P = CheckModifyParams();
  FillColCellParams(P);
  P->FReadOnly = !Ok;
  GetColCellParams(true, P);
  bool Result = !P->FReadOnly;
  if (TryEdit && Result && FGrid) {
    FGrid->DataLink()->Edit();
    // Asking for edit mode is not proof of getting it, so the link's state afterwards is the
    // result. The record is marked modified only if editing really began.
    Result = FGrid->DataLink()->Editing();
    if (Result) FGrid->DataLink()->Modified();
  }
  return Result;
}

void TAxisBarEh::GetEditorReadOnly(bool& ReadOnly) {
  ReadOnly = !CanModify(false);
  // With AutoEdit off, typing must not start an edit, so the editor stays read-only until the
  // dataset is already being edited.
  if (!ReadOnly && FGrid && !FGrid->DataLink()->Editing() && FGrid->DataSource() &&
      !FGrid->DataSource()->AutoEdit())
    ReadOnly = true;
}

bool TAxisBarEh::CanFocusForEditing() {
  if (!Visible() || ReadOnly() || !DataLinkActive()) return false;
  // A lookup bar is judged without its field, because its value lives in the key fields.
  if (LookupParams()->LookupActive()) return !ReadOnly();
  TField* F = Field();
  return F && F->FieldKind() != fkCalculated && !FieldIsReadOnlyEh(F);
}

bool TAxisBarEh::CanEditAcceptKey(Char Key) {
  TField* F = Field();
  // Without a field only an OnUpdateData handler can take the input, so keys are accepted exactly
  // when one is assigned.
  if (!F) return bool(OnUpdateData);
  // The typed text is a pick text, which the field's own character check does not describe.
  if (HasKeyItems()) return true;
  return F->IsValidChar(Key);
}

String TAxisBarEh::GetAcceptableEditText(const String& InputEditText) {
  String Result;
  for (const QChar C : InputEditText)
    if (CanEditAcceptKey(C)) Result += C;
  return Result;
}

Integer TAxisBarEh::LocatePickList(const String& Str, bool PartialKey) {
  if (!HasPickItems()) return -1;
  auto Find = [&](bool CaseInsensitive) {
    for (Integer I = 0; I < FPickList->Count(); ++I) {
      String Item = FPickList->Strings(I);
      // A partial search compares just the first characters of each item, so an empty Str matches
      // the first item.
      if (PartialKey) Item = Item.left(Str.length());
      if ((CaseInsensitive ? AnsiCompareText(Item, Str) : CompareStr(Item, Str)) == 0) return I;
    }
    return -1;
  };
  // The whole list is searched case-sensitively before case is ignored, so an exact match further
  // down wins. A partial search for "Al" in "alpha", "Alto" gives 1; ignoring case at once would
  // give 0.
  Integer I = Find(false);
  if (I < 0 && FCaseInsensitiveTextSearch) I = Find(true);
  return I;
}

// ---- cell parameters ------------------------------------------------------------------------------------------
void TAxisBarEh::FillColCellParams(TAxisColCellParamsEh* P) {
  if (FGrid) FGrid->GetAxisBarCellCoord(this, P->FCol, P->FRow);
  P->FState = TGridDrawState();
  TFont* Dummi = FGrid ? FGrid->DummiFont() : nullptr;
  if (Dummi) {
    // A copy in the grid's scratch font lets GetColCellParams change the style without altering
    // the bar's own font. The next fill overwrites that copy.
    Dummi->Assign(Font());
    P->FFont = Dummi;
  } else {
    P->FFont = Font();
  }
  P->FBackground = Color();
  P->FAlignment = Alignment();
  P->FImageIndex = GetImageIndex();
  P->FText = DisplayText();
  P->FCheckboxState = CheckboxState();
  P->FReadOnly = ReadOnly();
  P->FTextEditing = TextEditing();
  P->FBlankCell = false;
  P->FTextIsLink = FCellDataIsLink;
  P->FImageIsLink = FCellDataIsLink;
  P->FAxisBarIndex = Index();
}

void TAxisBarEh::GetColCellParams(bool EditMode, TAxisColCellParamsEh* P) {
  (void)EditMode;
  if (!FGrid || !P->FFont) return;
  const TGridCoord Hot = FGrid->HotTrackCell();
  // Underlines the cell under the mouse while it is over a link text. The style goes into the font
  // object P points to, so whoever passes P must expect that font to change.
  if (P->FCol == Hot.X && P->FRow == Hot.Y && FGrid->IsHotTrackOverTextLink())
    P->FFont->SetStyle(P->FFont->Style() + TFontStyles{fsUnderline});
}

// FCellDataIsLink is just the starting value; the answer is read after GetColCellParams, which may
// decide differently for the current cell.
bool TAxisBarEh::GetCellDataIsLink() {
  if (!FGrid) return FCellDataIsLink;
  if (!SharedLinkParams) SharedLinkParams = FGrid->CreateColCellParams();
  FillColCellParams(SharedLinkParams);
  SharedLinkParams->FFont = FGrid->Canvas()->Font();
  GetColCellParams(false, SharedLinkParams);
  return SharedLinkParams->FTextIsLink;
}

bool TAxisBarEh::GetCellImageIsLink() {
  if (!FGrid) return FCellDataIsLink;
  if (!SharedLinkParams) SharedLinkParams = FGrid->CreateColCellParams();
  FillColCellParams(SharedLinkParams);
  SharedLinkParams->FFont = FGrid->Canvas()->Font();
  GetColCellParams(false, SharedLinkParams);
  return SharedLinkParams->FImageIsLink;
}

bool TAxisBarEh::GetActualTextEditing() {
  TAxisColCellParamsEh* P = CheckModifyParams();
  FillColCellParams(P);
  // While the grid is still being loaded from its stream, the cell hook is skipped and the bar's
  // own TextEditing value is returned.
  if (!FGrid || !FGrid->ComponentState().Contains(csLoading)) GetColCellParams(false, P);
  return P->FTextEditing;
}

// ---- clipboard, files, menus ----------------------------------------------------------------------------------
TPicture* TAxisBarEh::GetPictureFromBlobField() { return FGrid ? FGrid->GetPictureFromBlobField(Field()) : nullptr; }

void TAxisBarEh::CopyValueToClipboard() {
  if (GetBarType() == ctGraphicData) {
    // The picture is owned here and freed on return. An empty one leaves the clipboard's present
    // content in place.
    std::unique_ptr<TPicture> Pic(GetPictureFromBlobField());
    if (Pic && Pic->Graphic() && !Pic->Graphic()->Empty()) Clipboard()->Assign(Pic.get());
    return;
  }
  Clipboard()->SetAsText(EditText());
}

void TAxisBarEh::CutValueToClipboard() {
  // The copy comes first because it reads the field that ClearValue empties.
  CopyValueToClipboard();
  ClearValue();
}

void TAxisBarEh::PasteValueFromClipboard() {
  TField* F = Field();
  if (!F) return;
  if (GetBarType() == ctGraphicData) {
    // Checked before Edit, so pasting something other than a bitmap does not put the dataset into
    // edit mode.
    if (!Clipboard()->HasFormat(CF_BITMAP)) return;
    F->DataSet()->Edit();
    TBitmap Bmp;
    Bmp.Assign(Clipboard());
    AssignGraphicToField(F, &Bmp);
    return;
  }
  F->DataSet()->Edit();
  F->SetAsString(Clipboard()->AsText());
}

void TAxisBarEh::ClearValue() {
  TField* F = Field();
  if (!F) return;
  // A field accepts changes only while its dataset is in an edit state, so Edit has to precede
  // Clear.
  F->DataSet()->Edit();
  F->Clear();
}

void TAxisBarEh::LoadFromFileDialog() {
  TField* F = Field();
  if (GetBarType() != ctGraphicData || !F || !FGrid) return;
  TOpenDialog Dialog(nullptr);
  Dialog.SetTitle("Load Picture");
  Dialog.SetFilter(TPicture::GraphicFilter());
  // Edit mode is requested after a file has been chosen; cancelling the dialog leaves the record
  // as it was.
  if (!Dialog.Execute() || !FGrid->DataLink()->Edit()) return;
  TPicture Pic;
  Pic.LoadFromFile(Dialog.FileName());
  AssignGraphicToField(F, Pic.Graphic());
}

void TAxisBarEh::SaveToFileDialog() {
  // The picture of the cell goes to a file of the format the name asks for.
  TField* F = Field();
  if (GetBarType() != ctGraphicData || !F || F->IsNull()) return;
  std::unique_ptr<TPicture> Pic(GetPictureFromBlobField());
  // Tested before the dialog opens, so nobody is asked for a file name when there is no picture to
  // save.
  if (!Pic || !Pic->Graphic() || Pic->Graphic()->Empty()) return;
  TSaveDialog Dialog(nullptr);
  Dialog.SetTitle("Save Picture");
  Dialog.SetFilter(TPicture::GraphicFilter());
  Dialog.SetDefaultExt("png");
  if (!Dialog.Execute()) return;
  Pic->SaveToFile(Dialog.FileName());
}

TPopupMenu* TAxisBarEh::GetPopupMenu() { return FPopupMenu ? FPopupMenu : GetSystemPopupMenu(); }

TPopupMenu* TAxisBarEh::GetSystemPopupMenu() {
  // The menu object is created once and stays owned by the bar, so callers must not delete it. Its
  // items are rebuilt on each call.
  if (!FSystemPopupMenu) FSystemPopupMenu = std::make_unique<TPopupMenu>(nullptr);
  FormSystemPopupMenu(FSystemPopupMenu.get());
  return FSystemPopupMenu.get();
}

void TAxisBarEh::FormSystemPopupMenu(TPopupMenu* APopupMenu) {
  // Without clearing, each opening would add another set of items to the same menu.
  APopupMenu->Items()->Clear();
  if (FGrid) FGrid->FormSystemPopupMenuForColumn(this, APopupMenu);
}

// ---- drop-down ------------------------------------------------------------------------------------------------
TDataSet* TAxisBarEh::GetDropDownListDataSet() {
  // The drop-down box's own list source wins over the lookup's dataset. Null means the bar has
  // neither, and callers have to test for it.
  if (FDropDownBox->ListSource() && FDropDownBox->ListSource()->DataSet()) return FDropDownBox->ListSource()->DataSet();
  if (LookupParams()->LookupIsSetUp()) return LookupParams()->LookupDataSet();
  return nullptr;
}

bool TAxisBarEh::LocateCurrentKeyInList() {
  TDataSet* List = GetDropDownListDataSet();
  if (!Field() || !List || !List->Active() || !FGrid) return false;
  TDBLookupDataEh* LP = LookupParams();
  const Variant Keys =
      DataSetGetFieldValuesEh(DataSetGetFieldsArrEh(FGrid->DataLink()->DataSet(), FGrid, LP->KeyFieldNames()));
  // Leaves the list dataset on the found record, which makes this more than a query. Case is
  // ignored here, whereas the stepping in SetNextFieldValue locates keys exactly.
  return List->Locate(LP->LookupKeyFieldNames(), Keys, TLocateOptions{loCaseInsensitive});
}

String TAxisBarEh::GetDropDownBoxListField() {
  if (GetBarType() == ctDataList) {
    // For a data list the field is searched in order: the one set for the box, one named like the
    // bar's field, then the first field of the list. An empty result means the list offers none.
    const String First = FDropDownBox->GetActualListField();
    if (!First.isEmpty()) return First;
    TDataSet* DS = FDropDownBox->ListSource() ? FDropDownBox->ListSource()->DataSet() : nullptr;
    if (DS) {
      if (DS->FindField(FFieldName)) return FFieldName;
      if (DS->Fields()->Count() > 0) return DS->Fields()->Fields(0)->FieldName();
    }
    return String();
  }
  return LookupParams()->LookupDisplayFieldName();
}

void TAxisBarEh::DropDownBoxApplyTextFilter(TDataSet* DataSet, const String& FieldName, Integer Operation,
                                            const String& FilterText) {
  DefaultDropDownBoxApplyTextFilter(DataSet, FieldName, Operation, FilterText);
}

void TAxisBarEh::DefaultDropDownBoxApplyTextFilter(TDataSet* DataSet, const String& FieldName, Integer Operation,
                                                   const String& FilterText) {
  (void)Operation;
  if (!DataSet) return;
  const String W = FDropDownBox->GetLikeWildcardForSeveralCharacters();
  const String Lead = FDropDownBox->ListSourceAutoFilterType() == lsftContainsEh ? W : String();
  // Empty search text removes the filter expression; the filter options and the Filtered state
  // stay as they are.
  if (FilterText.isEmpty()) {
    DataSet->SetFilter(String());
    return;
  }
  TFilterOptions Opts = DataSet->FilterOptions();
  if (FCaseInsensitiveTextSearch)
    Opts << foCaseInsensitive;
  else
    Opts >> foCaseInsensitive;
  // Set before the expression, so that the new filter is applied with the right case rule.
  DataSet->SetFilterOptions(Opts);
  String Quoted = FilterText;
  // A quote inside the text would end the literal too early, so it is doubled. With % as wildcard,
  // field City and text O'Ne, a "contains" filter becomes [City] like '%O''Ne%'; other filter
  // types omit the leading wildcard.
  Quoted.replace("'", "''");
  DataSet->SetFilter("[" + FieldName + "] like '" + Lead + Quoted + W + "'");
  DataSet->SetFiltered(true);
}

void TAxisBarEh::GetDropDownForm(TCustomForm*& DropDownForm, bool& FreeFormOnClose) {
  DropDownForm = nullptr;
  if (GetBarType() == ctGraphicData) return;
  // Text cells drop down the library's memo editor (its single instance, kept on close).
  DropDownForm = TMemoEditWinEh::GetGlobalRefEh();
  // FreeFormOnClose is written only when a form is returned; otherwise the caller's value stands.
  if (DropDownForm) FreeFormOnClose = false;
}

void TAxisBarEh::DoOpenDropDownForm(TEditButtonEh* EditButton, TCustomForm*& DropDownForm, TDynVarsEh* DynParams) {
  if (OnOpenDropDownForm) OnOpenDropDownForm(FGrid, this, EditButton, DropDownForm, DynParams);
}

void TAxisBarEh::DoCloseDropDownForm(TEditButtonEh* EditButton, bool Accept, TCustomForm* DropDownForm,
                                     TDynVarsEh* DynParams) {
  if (OnCloseDropDownForm) OnCloseDropDownForm(FGrid, this, EditButton, Accept, DropDownForm, DynParams);
}

void TAxisBarEh::FillMRUAutogenItems(TObject*, TStrings*) {}

void TAxisBarEh::DoCellDataLinkClick() {
  if (OnCellDataLinkClick) OnCellDataLinkClick(FGrid, this);
}

// ---- layout ---------------------------------------------------------------------------------------------------
bool TAxisBarEh::CurLineWordWrap(Integer RowHeight) {
  if (!WordWrap() || !FGrid) return false;
  TCanvas* C = FGrid->Canvas();
  TFont Saved;
  // The contents are copied, since the canvas font object itself is overwritten for measuring. The
  // guard copies them back on return, so later drawing keeps its font.
  Saved.Assign(C->Font());
  auto Restore = ScopeGuard([&] { C->Font()->Assign(&Saved); });
  C->Font()->Assign(Font());
  TEXTMETRIC TM;
  GetTextMetrics(C->Handle(), &TM);
  // Wrapping makes sense only if the row is higher than one line with its spacing. With spacing 4
  // and text height 16, a row of 20 does not wrap and one of 21 does.
  return FGrid->Interlinear() + TM.tmHeight < RowHeight;
}

Integer TAxisBarEh::GetCellHeight(Integer Row) { return FGrid ? FGrid->RowHeights(Row) : 0; }
// The three tests differ in the modes they accept: reading order takes each mode except
// left-to-right, alignment just the full right-to-left mode, and the scroll bar also the mode
// without alignment. Outside a Middle East locale all are false.
bool TAxisBarEh::UseRightToLeftReading() const { return SysLocale.MiddleEast && BiDiMode() != bdLeftToRight; }
bool TAxisBarEh::UseRightToLeftAlignment() const { return SysLocale.MiddleEast && BiDiMode() == bdRightToLeft; }
bool TAxisBarEh::UseRightToLeftScrollBar() const {
  return SysLocale.MiddleEast && (BiDiMode() == bdRightToLeft || BiDiMode() == bdRightToLeftNoAlign);
}
UINT TAxisBarEh::DrawTextBiDiModeFlagsReadingOnly() const { return UseRightToLeftReading() ? 0x20000 : 0; }

void FreeAxisBarSharedParamsEh() {
  delete SharedLinkParams;
  // The reset lets a later link query create a new object instead of using the deleted one.
  // Calling this when none was ever created does no harm.
  SharedLinkParams = nullptr;
}
