// The staff position dialog: a new position or a change of the list's current one.
#pragma once

#include "app/shared/RefDataForms.h"

// Holds the controls of one position; the base class learns through the two overrides which
// controls need its common handling.
class TForm27 : public TRefDialogForm {
  DECLARE_CLASS(TForm27, TRefDialogForm)
 public:
  explicit TForm27(TComponent* AOwner) : TRefDialogForm(AOwner) {}

  TEdit* Edit1 = nullptr;
  TEdit* Edit2 = nullptr;
  TDBLookupComboboxEh* p_department = nullptr;
  TButton* Button1 = nullptr;
  TButton* Button2 = nullptr;
  TADOTable* cb_department = nullptr;
  TDataSource* DataSource1 = nullptr;

  void Button1Click(TObject* Sender);

 protected:
  std::vector<TDBLookupComboboxEh*> WheelLookups() const override { return {p_department}; }

 protected:
  // Pairs each edit with the column that Button1Click writes it to; the two must change together,
  // or the edit answers to the wrong column.
  std::vector<RefData::TColumnEdit> ColumnEdits() const override {
    return {{Edit1, u"hrms_staffpos.staffpos", u"s_caption"}, {Edit2, u"hrms_staffpos.staffpos", u"s_description"}};
  }
};

extern TForm27* Form27;
