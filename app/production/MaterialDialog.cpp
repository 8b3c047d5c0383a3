/*
 * Books the use of a material against the shift record held by Form11. Choosing a material, by
 * closing the list or leaving the box, reads its free quantities, its norm and what the record has
 * already used, and proposes the difference in Edit7. Button1 then checks the entered amount
 * against the norm and the free quantities and appends a smena_gds_use row. MaterialId, NormQty
 * and UsedQty carry the choice from one step to the next, so the material has to be chosen first.
 */
#include "app/production/MaterialDialog.h"

#include "app/shared/RefDataForms.h"
#include "app/production/ShiftRecordDialog.h"
#include "app/shared/MainDataModule.h"
#include "framework/rtl/Math.h"

TForm24* Form24 = nullptr;

IMPLEMENT_CLASS(TForm24, TForm)
PUBLISHED_BEGIN(TForm24)
  PUBLISH_COMPONENT(LCB_id_gds_use);
  PUBLISH_COMPONENT(Edit7);
  PUBLISH_COMPONENT(DBText1);
  PUBLISH_COMPONENT(DBText2);
  PUBLISH_COMPONENT(Button1);
  PUBLISH_COMPONENT(Button2);
  PUBLISH_COMPONENT(DataSource2);
  PUBLISH_COMPONENT(DataSource3);
  PUBLISH_COMPONENT(DataSource4);
  PUBLISH_COMPONENT(v_cmn_gds_in);
  PUBLISH_COMPONENT(v_id_cons_use);
  PUBLISH_COMPONENT(v_id_cons_use1);
  PUBLISH_COMPONENT(sum_smena_gds_use);
  PUBLISH_COMPONENT(operation);
  PUBLISH_COMPONENT(smena_gds_use);
  PUBLISH_METHOD(FormCreate);
  PUBLISH_METHOD(FormActivate);
  PUBLISH_METHOD(FormClose);
  PUBLISH_METHOD(LCB_id_gds_useCloseUp);
  PUBLISH_METHOD(LCB_id_gds_useExit);
  PUBLISH_METHOD(Edit7KeyPress);
  PUBLISH_METHOD(Button1Click);
PUBLISHED_END

namespace {
const String Request = QStringLiteral("Запрос");

// A closed or empty query counts as 0, so the caller can add both rests without checking either.
double RestOf(TADOQuery* Rest) {
  return Rest->Active() && !Rest->IsEmpty() ? Rest->FieldByName(QStringLiteral("f_qty_free"))->AsFloat() : 0.0;
}
}  // namespace

void TForm24::FormCreate(TObject*) { PrepareAppWindow(this); }

void TForm24::FormActivate(TObject*) {
  for (TADOQuery* q : {v_id_cons_use, v_id_cons_use1}) {
    q->Close();
    // Until a material is chosen the rests run with -1; LCB_id_gds_useCloseUp then puts in the id
    // of Form11's record.
    q->Parameters()->ParamByName(QStringLiteral("id_smena"))->SetValue(-1);
    q->Open();
  }
}

void TForm24::FormClose(TObject*, TCloseAction&) {
  for (TADOQuery* q : {v_cmn_gds_in, v_id_cons_use, v_id_cons_use1}) q->Close();
}

void TForm24::Edit7KeyPress(TObject*, Char& Key) { RefData::NumberKeyPress(Key); }

void TForm24::ReadUsedQty() {
  sum_smena_gds_use->Close();
  sum_smena_gds_use->Parameters()->ParamByName(QStringLiteral("id_smena"))->SetValue(Form11->RecordId);
  sum_smena_gds_use->Parameters()->ParamByName(QStringLiteral("id_gds_use"))->SetValue(MaterialId);
  sum_smena_gds_use->Open();
  UsedQty = sum_smena_gds_use->FieldByName(QStringLiteral("sum_qty_use"))->AsFloat();
}

// Leaving the box recalculates as closing the list does, so Edit7 is proposed afresh and an amount
// typed earlier is replaced.
void TForm24::LCB_id_gds_useExit(TObject* Sender) { LCB_id_gds_useCloseUp(Sender, true); }

void TForm24::LCB_id_gds_useCloseUp(TObject*, bool) {
  for (TADOQuery* q : {v_id_cons_use, v_id_cons_use1, operation}) q->Close();
  const Variant key = LCB_id_gds_use->KeyValue();
  MaterialId = RefData::LookupKey(LCB_id_gds_use);
  if (!VarIsNull(key) && !VarIsEmpty(key)) {
    // A paint is used by the item's paint consumption, any other material by its routing's norm.
    bool paint = false;
    if (v_cmn_gds_in->Active() && v_cmn_gds_in->Locate(QStringLiteral("id"), key, TLocateOptions())) {
      // The flag is compared as text because it may read as a number or as a word; both spellings
      // mean paint.
      const String mark = Trim(v_cmn_gds_in->FieldByName(QStringLiteral("b_is_color"))->AsString()).toLower();
      paint = mark == u"1" || mark == u"true";
    }
    operation->SQL()->SetText(
        paint ? QStringLiteral("select gds_attr.f_color_qty as f_qty_from from cmn_gds_and_srv.gds_attr gds_attr "
                               "where gds_attr.id = ") +
                    IntToStr(Form11->ItemId)
              : QStringLiteral("select f_qty_from from mnf_operation.operation where id_gds_to = ") +
                    IntToStr(Form11->ItemId) + QStringLiteral(" and id_gds_from = ") + IntToStr(MaterialId));
  }
  for (TADOQuery* q : {v_id_cons_use, v_id_cons_use1}) {
    q->Parameters()->ParamByName(QStringLiteral("id_gds"))->SetValue(MaterialId);
    q->Parameters()->ParamByName(QStringLiteral("id_smena"))->SetValue(Form11->RecordId);
  }
  if (!operation->SQL()->Text().trimmed().isEmpty()) operation->Open();
  v_id_cons_use->Open();
  v_id_cons_use1->Open();
  ReadUsedQty();
  const double norm = operation->Active() && !operation->IsEmpty()
                          ? operation->FieldByName(QStringLiteral("f_qty_from"))->AsFloat()
                          : 0.0;
  // With a norm of 0.1255 and 40 in Edit3, NormQty is 5.02; if 2 is already used, Edit7 proposes
  // 3.02. Without a norm it proposes 0.
  NormQty = RoundTo(norm * RefData::EditNumber(Form11->Edit3), -4);
  RefData::SetEditNumber(Edit7, NormQty > 0 ? RoundTo(NormQty - UsedQty, -3) : 0.0);
}

void TForm24::Button1Click(TObject*) {
  if (!RefData::RequireNumbers({{Edit7, u"Расход"}})) return;
  // Read again, since the sum may have changed after the material was chosen.
  ReadUsedQty();
  const double total = RestOf(v_id_cons_use) + RestOf(v_id_cons_use1);
  if (LCB_id_gds_use->Text().isEmpty()) {
    RefData::ShowError(QStringLiteral("Все поля должны быть заполнены!"));
    return;
  }
  double q = RefData::EditNumber(Edit7);
  // Rounding keeps floating-point noise from counting as overuse. With NormQty 5.02, 2 used and 4
  // entered, the excess is 0.98, and a yes cuts q to 3.02.
  if (RoundTo(UsedQty + q - NormQty, -4) > 0) {
    if (RoundTo(q, -4) <= 0) return;
    if (Application->MessageBox(
            QStringLiteral("Расход ТМЦ не может быть больше остатка по партии! Расходовать весь остаток по партии?"),
            Request, MB_YESNO | MB_ICONWARNING) != IDYES)
      return;
    q = RoundTo(NormQty - UsedQty, -4);
  }
  // This tests q as the norm check left it, so both limits hold in the end: 3.02 against rests of
  // 1.5 and 1 becomes 2.5.
  if (RoundTo(q, -3) > RoundTo(total, -3)) {
    if (RoundTo(q, -3) <= 0) return;
    if (Application->MessageBox(
            QStringLiteral("Расход ТМЦ не может быть больше партии! Расходовать весь остаток по партии?"), Request,
            MB_YESNO | MB_ICONWARNING) != IDYES)
      return;
    q = RoundTo(total, -3);
  }
  if (VarIsNull(LCB_id_gds_use->KeyValue())) return;
  // Either cut can bring q to zero or below, for instance when the norm is already used up, so the
  // test comes after both. Written this way it also refuses a NaN.
  if (!(q > 0)) {
    RefData::ShowError(QStringLiteral("Расход ТМЦ не может быть 0!"));
    return;
  }
  smena_gds_use->Open();
  smena_gds_use->Append();
  smena_gds_use->FieldByName(QStringLiteral("id_smena"))->SetAsInteger(Form11->RecordId);
  smena_gds_use->FieldByName(QStringLiteral("id_gds_use"))->SetAsInteger(MaterialId);
  smena_gds_use->FieldByName(QStringLiteral("f_qty_use"))->SetAsFloat(q);
  smena_gds_use->Post();
  smena_gds_use->Close();
  Close();
}
