// The stock window "Склад ТМЦ (36)": the stock balances of every warehouse, and the way to the receipt orders
// ("Приход") and to the issue list ("Расход"). Also what the warehouse and request windows share: who may
// change their records, and how their flags and numbers are read.
#pragma once

#include "app/shared/RefDataForms.h"
#include "app/shared/UserRights.h"
#include "framework/ado/ADODB.h"

namespace Warehouse {
// A flag column as the driver delivers it ("1"/"0", or a text of the boolean); false for Null.
bool FlagSet(TField* Field);
// A number field as a floating-point value (0 for Null or an empty data set).
double FloatField(TDataSet* DataSet, const String& FieldName);
// The current record number, 0 for an empty or closed data set.
Integer RecNoOf(TDataSet* DataSet);
// The items list as a picker in Mode (4 receipt line, 5 request line) over SqlText: its "Добавить" and "Удалить"
// hidden and "Изменить" captioned "Выбрать" while it shows; buttons and the items' statement restored after.
void PickItem(const String& SqlText, Integer Mode);
// Opens a list in the order it shows, on its first row (a sort set on an open data set keeps its record).
void OpenSorted(TADOQuery* List, const String& Sort);
}  // namespace Warehouse

class TForm36 : public TForm {
  DECLARE_CLASS(TForm36, TForm)
 public:
  explicit TForm36(TComponent* AOwner) : TForm(AOwner) {}

  TDBGridEh* DBGridEh1 = nullptr;
  TPanel* Panel1 = nullptr;
  TButton* Button1 = nullptr;
  TButton* Button2 = nullptr;
  TButton* Button3 = nullptr;
  TEdit* Edit1 = nullptr;
  TButton* Button4 = nullptr;
  TDataSource* DataSource1 = nullptr;

  void FormCreate(TObject* Sender);
  // "Приход": the receipt orders, newest first.
  void Button1Click(TObject* Sender);
  // "Расход": the issue rows, newest first.
  void Button3Click(TObject* Sender);

 protected:
  // The balances show from their first row, whoever opened and sorted them.
  void DoShow() override;
};

extern TForm36* Form36;
