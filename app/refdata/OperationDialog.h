// The operation type dialog: a new type or a change of the list's current one.
#pragma once

#include "app/shared/RefDataForms.h"

class TForm9 : public TRefDialogForm {
  DECLARE_CLASS(TForm9, TRefDialogForm)
 public:
  explicit TForm9(TComponent* AOwner) : TRefDialogForm(AOwner) {}

  TEdit* Edit1 = nullptr;
  TEdit* Edit2 = nullptr;
  TButton* Button1 = nullptr;
  TButton* Button2 = nullptr;

  void FormCreate(TObject* Sender) override;
  void FormActivate(TObject* Sender);
  void Button1Click(TObject* Sender);

 protected:
  std::vector<RefData::TColumnEdit> ColumnEdits() const override {
    return {{Edit1, u"mnf_operation.operation_type", u"s_caption"},
            {Edit2, u"mnf_operation.operation_type", u"s_description"}};
  }
};

extern TForm9* Form9;
