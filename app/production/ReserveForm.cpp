#include "app/shared/ShopDay.h"
#include "app/production/ReserveForm.h"

#include "app/warehouse/StockForm.h"
#include "app/shared/MainDataModule.h"

TForm48* Form48 = nullptr;

IMPLEMENT_CLASS(TForm48, TForm)
PUBLISHED_BEGIN(TForm48)
  PUBLISH_COMPONENT(DBEditEh1);
  PUBLISH_COMPONENT(DBGridEh1);
  PUBLISH_COMPONENT(Panel1);
  PUBLISH_COMPONENT(Button1);
  PUBLISH_COMPONENT(Button2);
  PUBLISH_COMPONENT(DataSource1);
  PUBLISH_COMPONENT(proc_tech);
  PUBLISH_METHOD(FormCreate);
  PUBLISH_METHOD(FormShow);
  PUBLISH_METHOD(Button1Click);
PUBLISHED_END

void TForm48::FormCreate(TObject*) { PrepareAppWindow(this); }

void TForm48::FormShow(TObject*) { Button1->SetEnabled(Warehouse::MayChangeRecords()); }

void TForm48::Button1Click(TObject*) {
  TADOQuery* lines = DataModule6->app_spec;
  if (!RefData::HasRows(lines) || !Warehouse::MayChangeRecords()) return;
  if (Warehouse::FlagSet(lines->FieldByName(QStringLiteral("accept")))) {
    RefData::ShowError(QStringLiteral("Позиция уже в работе!"));
    return;
  }
  // Stock must exceed the need; a line without paint needs no paint.
  const bool painted = RefData::IntField(lines, QStringLiteral("id_ral")) > 0;
  if (!(Warehouse::FloatField(lines, QStringLiteral("stk_gds")) > Warehouse::FloatField(lines, QStringLiteral("gds_need"))) ||
      (painted &&
       !(Warehouse::FloatField(lines, QStringLiteral("stk_ral")) > Warehouse::FloatField(lines, QStringLiteral("ral_need"))))) {
    RefData::ShowError(QStringLiteral("Не хватает ресурсов для производства!"));
    return;
  }
  proc_tech->Parameters()->ParamByName(QStringLiteral("id_ii"))->SetValue(RefData::IntField(lines, QStringLiteral("id_ii")));
  proc_tech->Open();
  const bool routing = !proc_tech->IsEmpty();
  proc_tech->Close();
  if (!routing) {
    RefData::ShowError(QStringLiteral("Техпроцесс не найден!"));
    return;
  }
  // One transaction on the server: the material row, the paint row and the line's mark, all or nothing; the
  // server checks the free rests again, as they are now.
  const RefData::TListPlace place = RefData::PlaceOf(lines);
  ShopDay::ReserveRequestLine(RefData::IntField(lines, QStringLiteral("id")));
  RefData::Reopen(lines);
  RefData::GoToPlace(lines, place);
}
