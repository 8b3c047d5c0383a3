// The counterparty dialog: a new legal entity or a change of the list's current one.
#pragma once

#include "app/shared/RefDataForms.h"

class TForm14 : public TRefDialogForm {
  DECLARE_CLASS(TForm14, TRefDialogForm)
 public:
  explicit TForm14(TComponent* AOwner) : TRefDialogForm(AOwner) {}

  TEdit* Edit1 = nullptr;
  TEdit* Edit2 = nullptr;
  TEdit* Edit3 = nullptr;
  TEdit* Edit4 = nullptr;
  TButton* Button5 = nullptr;
  TButton* Button6 = nullptr;

  void Button5Click(TObject* Sender);

 protected:
  // Ties each box to the column it is saved to. The box numbers do not follow the column order:
  // Edit1 is the full name and Edit2 the short one. Button5Click repeats the same pairing in its
  // SQL, so change both together.
  std::vector<RefData::TColumnEdit> ColumnEdits() const override {
    return {{Edit1, u"cmn_contractor.jur_person", u"s_full_caption"},
            {Edit2, u"cmn_contractor.jur_person", u"s_caption"},
            {Edit3, u"cmn_contractor.jur_person", u"s_inn"},
            {Edit4, u"cmn_contractor.jur_person", u"s_ogrn"}};
  }
};

extern TForm14* Form14;
