// The worker dialog: a new employee or a change of the workers list's current one, with department,
// position and role. It writes through its own command cmd_person.
#pragma once

#include "app/shared/RefDataForms.h"

class TForm2 : public TRefDialogForm {
  DECLARE_CLASS(TForm2, TRefDialogForm)
 public:
  explicit TForm2(TComponent* AOwner) : TRefDialogForm(AOwner) {}

  TEdit* Edit1 = nullptr;
  TEdit* Edit2 = nullptr;
  TEdit* Edit3 = nullptr;
  TDBLookupComboboxEh* LCB_department = nullptr;
  TDBLookupComboboxEh* LCB_staffpos = nullptr;
  TDBLookupComboboxEh* LCB_roles = nullptr;
  TButton* Button1 = nullptr;
  TButton* Button2 = nullptr;
  TADOTable* staffpos = nullptr;
  TADOTable* roles = nullptr;
  TADOTable* department = nullptr;
  TDataSource* DataSource1 = nullptr;
  TDataSource* DataSource2 = nullptr;
  TDataSource* DataSource3 = nullptr;
  TADOCommand* cmd_person = nullptr;

  // The person being changed (set by the list).
  int PersonId = 0;
  // The person the last "Записать" added (0: none), so that the list shows them as current.
  int AddedId = 0;

  void FormActivate(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void Button1Click(TObject* Sender);

 protected:
  std::vector<TDBLookupComboboxEh*> WheelLookups() const override { return {LCB_roles, LCB_staffpos, LCB_department}; }
  std::vector<RefData::TColumnEdit> ColumnEdits() const override {
    return {{Edit1, u"cmn_contractor.person", u"s_second_name"},
            {Edit2, u"cmn_contractor.person", u"s_first_name"},
            {Edit3, u"cmn_contractor.person", u"s_third_name"}};
  }
};

extern TForm2* Form2;
