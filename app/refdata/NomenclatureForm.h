// The nomenclature list: the groups of inventory items, kept through the dialog TForm29; the cell button of
// a row opens the items of that group.
#pragma once

#include <memory>

#include "app/shared/RefDataForms.h"

class TForm28 : public TRefListForm {
  DECLARE_CLASS(TForm28, TRefListForm)
 public:
  explicit TForm28(TComponent* AOwner);

  TDBGridEh* DBGridEh1 = nullptr;

  void FormCreate(TObject* Sender) override;
  void Button1Click(TObject* Sender) override;
  void Button2Click(TObject* Sender) override;
  // The items of the current group.
  void DBGridEh1Columns2CellButtons0Click(TObject* Sender, bool& Handled);


};

extern TForm28* Form28;
