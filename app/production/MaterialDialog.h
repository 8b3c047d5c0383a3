// The material dialog: one row of material use of a stored shift record. It proposes what the routing's norm
// still leaves for the record, shows the free and the reserved rest of the material, and refuses or trims a
// quantity above the norm or above the rest.
#pragma once

#include "framework/ado/ADODB.h"
#include "framework/controls/DBCtrls.h"
#include "framework/controls/Forms.h"
#include "framework/controls/StdCtrls.h"
#include "grid/editors/DBCtrlsEhNumber.h"
#include "grid/lookup/DBLookupEh.h"

class TForm24 : public TForm {
  DECLARE_CLASS(TForm24, TForm)
 public:
  explicit TForm24(TComponent* AOwner) : TForm(AOwner) {}

  TDBLookupComboboxEh* LCB_id_gds_use = nullptr;
  TDBNumberEditEh* Edit7 = nullptr;
  TDBText* DBText1 = nullptr;
  TDBText* DBText2 = nullptr;
  TButton* Button1 = nullptr;
  TButton* Button2 = nullptr;
  TDataSource* DataSource2 = nullptr;
  TDataSource* DataSource3 = nullptr;
  TDataSource* DataSource4 = nullptr;
  TADOQuery* v_cmn_gds_in = nullptr;
  TADOQuery* v_id_cons_use = nullptr;
  TADOQuery* v_id_cons_use1 = nullptr;
  TADOQuery* sum_smena_gds_use = nullptr;
  TADOQuery* operation = nullptr;
  TADOTable* smena_gds_use = nullptr;

  // The material picked, what the record has used of it already and its norm for the record's quantity.
  int MaterialId = 0;
  double UsedQty = 0;
  double NormQty = 0;

  void FormCreate(TObject* Sender);
  void FormActivate(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void LCB_id_gds_useCloseUp(TObject* Sender, bool Accept);
  // The same pick when the box loses the focus.
  void LCB_id_gds_useExit(TObject* Sender);
  void Edit7KeyPress(TObject* Sender, Char& Key);
  // "Запись".
  void Button1Click(TObject* Sender);

 private:
  void ReadUsedQty();
};

extern TForm24* Form24;
