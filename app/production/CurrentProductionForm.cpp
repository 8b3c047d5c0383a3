/*
 * Lists the production summary and, on a double click, shows Form48 over the lines of the selected
 * product.
 */
#include "app/production/CurrentProductionForm.h"

#include "app/production/ReserveForm.h"
#include "app/shared/MainDataModule.h"

TForm46* Form46 = nullptr;

IMPLEMENT_CLASS(TForm46, TForm)
PUBLISHED_BEGIN(TForm46)
  PUBLISH_COMPONENT(DBGridEh1);
  PUBLISH_COMPONENT(Panel1);
  PUBLISH_COMPONENT(Button1);
  PUBLISH_COMPONENT(Button2);
  PUBLISH_COMPONENT(Button3);
  PUBLISH_COMPONENT(Button4);
  PUBLISH_COMPONENT(DataSource1);
  PUBLISH_COMPONENT(app_spec);
  PUBLISH_METHOD(FormCreate);
  PUBLISH_METHOD(DBGridEh1DblClick);
PUBLISHED_END

void TForm46::FormCreate(TObject*) { PrepareAppWindow(this); }

void TForm46::DBGridEh1DblClick(TObject*) {
  if (!RefData::HasRows(app_spec)) return;
  // The data module's query, not this form's app_spec: the form's row supplies the product id, and
  // this query stays open only while Form48 shows.
  TADOQuery* lines = DataModule6->app_spec;
  lines->Parameters()->ParamByName(QStringLiteral("ii_id"))->SetValue(RefData::IntField(app_spec, QStringLiteral("id_ii")));
  lines->Open();
  Form48->ShowModal();
  lines->Close();
}
