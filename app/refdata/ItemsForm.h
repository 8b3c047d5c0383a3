// The inventory items list ("ТМЦ"), kept through the dialog TForm7. It is also the item picker of the routing
// editor (Tag 2 product, 3 source material), the receipt-line dialog (Tag 4) and the request-line dialog (Tag 5).
// It opens its data set itself at every activation and closes it when it closes.
#pragma once

#include <memory>

#include "app/shared/RefDataForms.h"
#include "framework/ado/ADODB.h"

class TForm3 : public TRefListForm {
  DECLARE_CLASS(TForm3, TRefListForm)
 public:
  explicit TForm3(TComponent* AOwner);

  TDBGridEh* DBGridEh1 = nullptr;
  TADOQuery* pt_cnt = nullptr;
  TADOQuery* proc_tech = nullptr;

  // The group "Добавить" presets: set by the nomenclature list, -1 after the list closes, 0 before first use.
  int NomenclatureId = 0;

  void FormCreate(TObject* Sender) override;
  void FormActivate(TObject* Sender) override;
  void FormClose(TObject* Sender, TCloseAction& Action);
  void Button1Click(TObject* Sender) override;
  void Button2Click(TObject* Sender) override;
  void DBGridEh1TitleClick(TColumnEh* Column);
  // Painted items show as pale green rows; the "ТП" button shows on rows with routings.
  void DBGridEh1GetCellParams(TObject* Sender, TColumnEh* Column, TFont* AFont, TColor& Background, TGridDrawState State);
  // "ТП": whether the item has a routing.
  void DBGridEh1Columns9CellButtons0Click(TObject* Sender, bool& Handled);


};

extern TForm3* Form3;
