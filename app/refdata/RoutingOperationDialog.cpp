#include "app/refdata/RoutingOperationDialog.h"

#include "app/refdata/ItemsForm.h"
#include "app/refdata/RoutingEditorForm.h"
#include "app/shared/MainDataModule.h"
#include "app/refdata/OperationsForm.h"
#include "framework/rtl/ScopeGuard.h"

TForm10* Form10 = nullptr;

IMPLEMENT_CLASS(TForm10, TRefDialogForm)
PUBLISHED_BEGIN(TForm10)
  PUBLISH_COMPONENT(Edit1);
  PUBLISH_COMPONENT(Edit2);
  PUBLISH_COMPONENT(Button4);
  PUBLISH_COMPONENT(cb_operation_state);
  PUBLISH_COMPONENT(Edit3);
  PUBLISH_COMPONENT(Button3);
  PUBLISH_COMPONENT(Button2);
  PUBLISH_COMPONENT(operation_state);
  PUBLISH_COMPONENT(DataSource1);
  PUBLISH_COMPONENT(max_num);
  PUBLISH_COMPONENT(norm_ins);
  PUBLISH_FIELD(TypeId, &TForm10::TypeId);
  PUBLISH_METHOD(FormActivate);
  PUBLISH_METHOD(Button4Click);
  PUBLISH_METHOD(Button1Click);
  PUBLISH_METHOD(Button3Click);
  PUBLISH_METHOD(Edit1KeyPress);
  PUBLISH_METHOD(Edit3KeyPress);
PUBLISHED_END

void TForm10::FormActivate(TObject*) { Button3->SetFocus(); }

namespace {
// A list shown as a picker: no adding or deleting, "Выбрать" as the default button (Enter chooses), the filter
// edit ready; the list is a window of its own too and gets its buttons and filter edit back afterwards.
void ShowAsPicker(TRefListForm* Picker) {
  const bool filterShown = Picker->Edit1->Visible();
  auto restore = ScopeGuard([Picker, filterShown] {
    Picker->SetTag(0);
    Picker->ShowPickerButtons(false);
    Picker->Edit1->SetVisible(filterShown);
  });
  Picker->SetTag(1);
  Picker->ShowPickerButtons(true);
  Picker->Edit1->SetVisible(true);
  Picker->Edit1->SetText(String());
  Picker->ShowModal();
}
}  // namespace

void TForm10::Button4Click(TObject*) {
  DataModule6->operation_type->Open();
  auto close = ScopeGuard([] { DataModule6->operation_type->Close(); });
  ShowAsPicker(Form8);
}

void TForm10::Button3Click(TObject*) { ShowAsPicker(Form3); }

// The position box takes digits only: it is a whole-number box that keeps any other key in view and refuses its
// text, so "1,5" is never turned into 15 by a dropped comma.
void TForm10::Edit1KeyPress(TObject*, Char&) {}

void TForm10::Edit3KeyPress(TObject*, Char& Key) { RefData::NumberKeyPress(Key); }

void TForm10::Button1Click(TObject*) {
  if (!RefData::RequireNumbers({{Edit1, u"№ по порядку"}, {Edit3, u"Цена"}})) return;
  // The position, the type and the state are all needed for an operation.
  if (!RefData::RequireFilled({Edit1->Text(), TypeId != 0 ? Edit2->Text() : String(), cb_operation_state->Text()}))
    return;
  bool isNumber = false;
  const int order = Trim(Edit1->Text()).toInt(&isNumber);
  if (!isNumber || order <= 0) {
    RefData::ShowError(QStringLiteral("Неверный номер по порядку: ") + Edit1->Text());
    return;
  }
  const String price = RefData::NumberSql(Edit3);
  const String state = IntToStr(RefData::LookupKey(cb_operation_state));
  TADOQuery* operations = DataModule6->operation;
  if (Tag() == 1) {
    const _Recordset added = RefData::ExecuteChange(
        QStringLiteral("INSERT INTO mnf_operation.operation(id_type, id_state, price, id_inventory_items, "
                       "id_proc_tech, orderby)VALUES(") +
        IntToStr(TypeId) + QStringLiteral(",") + state + QStringLiteral(" ,") + price + QStringLiteral(", ") +
        IntToStr(Form33->ProductId) + QStringLiteral(", ") + IntToStr(Form33->RoutingId) + QStringLiteral(", ") +
        IntToStr(order) + QStringLiteral(") returning id"));
    RefData::ReopenAt(operations, added && added->RecordCount() > 0 ? added->Value(0, QStringLiteral("id")) : Null());
  } else {
    if (Row.Id == 0) return;
    // The operation as the list read it, and only one of this routing.
    const RefData::TRowWrite done = RefData::WriteRowAsRead(
        QStringLiteral("UPDATE mnf_operation.operation SET id_type=") + IntToStr(TypeId) +
            QStringLiteral(", id_state=") + state + QStringLiteral(", price=") + price +
            QStringLiteral(", id_inventory_items=") + IntToStr(Form33->ProductId) + QStringLiteral(", orderby=") +
            IntToStr(order) + QStringLiteral(" WHERE id_proc_tech=") + IntToStr(Form33->RoutingId) +
            QStringLiteral(" and id="),
        Row, &Row.Version);
    if (done != RefData::TRowWrite::Done) {
      RefData::RefusedRowSave(this, operations, done);
      return;
    }
    RefData::ReopenAt(operations, Variant(Row.Id));
  }
  Close();
}
