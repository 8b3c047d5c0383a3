// The data grid's find dialog: what to find, in which column or in all, how it must match, in which direction,
// whether case and display format count and, for tree data, in which nodes. Each press of its find button
// runs one step of the grid's text search. One dialog serves the whole application.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "framework/controls/Forms.h"
#include "framework/controls/StdCtrls.h"
#include "grid/dbgrid/DBGridEh.h"
#include "grid/editors/DBCtrlsEh.h"
#include "grid/editors/DBCtrlsEhCheck.h"

// Caption and column pairs that stand in for a grid's visible columns in the column list.
using TColumnFieldsArrEh = std::vector<std::pair<String, TColumnEh*>>;

class TDBGridEhFindDlg : public TForm {
  DECLARE_CLASS(TDBGridEhFindDlg, TForm)
  PUBLISHED_ACCESS(TDBGridEhFindDlg);

 public:
  explicit TDBGridEhFindDlg(TComponent* AOwner) : TForm(AOwner) {}
  ~TDBGridEhFindDlg() override;

  TDBComboBoxEh* cbText = nullptr;
  TButton* bFind = nullptr;
  TButton* bCancel = nullptr;
  TLabel* Label1 = nullptr;
  TDBComboBoxEh* cbFindIn = nullptr;
  TLabel* Label2 = nullptr;
  TDBComboBoxEh* cbMatchinType = nullptr;
  TLabel* cbMatchType = nullptr;
  TDBComboBoxEh* cbFindDirection = nullptr;
  TLabel* Label3 = nullptr;
  TDBCheckBoxEh* cbCharCase = nullptr;
  TDBCheckBoxEh* cbUseFormat = nullptr;
  TLabel* Label4 = nullptr;
  TDBComboBoxEh* dbcTreeFindRange = nullptr;

  TCustomDBGridEh* Grid() const { return FGrid; }
  bool IsFirstTry() const { return FIsFirstTry; }
  TColumnsEhList* FindColumnsList() const { return FFindColumnsList.get(); }
  void Execute(TCustomDBGridEh* AGrid, const String& Text, const String& ColumnFieldName,
               const TColumnFieldsArrEh& ColumnFields, bool Modal);
  void FillColumnsList();
  void FillFindColumnsList();
  virtual void ApplyLanguageTexts();

  void bFindClick(TObject* Sender);
  void bCancelClick(TObject* Sender);
  void cbFindInChange(TObject* Sender);
  void cbTextChange(TObject* Sender);
  void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  void FormCreate(TObject* Sender);
  void FormDestroy(TObject* Sender);
  // A setting change (the language among them) gives the texts again.
  void WndProc(TMessage& Message) override;

  // The options of the next step, as bFindClick hands them to the grid (Reverse: Ctrl held down).
  struct TStep {
    String FieldName;
    TLocateTextOptionsEh Options;
    TLocateTextDirectionEh Direction = ltdAllEh;
    TLocateTextMatchingEh Matching = ltmAnyPartEh;
    TLocateTextTreeFindRangeEh TreeFindRange = lttInAllNodesEh;
  };
  TStep NextStep(bool Reverse);
  // One search step; Reverse stands for Ctrl held down. True when a record was found.
  bool FindStep(bool Reverse);

 private:
  TCustomDBGridEh* FGrid = nullptr;
  bool FIsFirstTry = true;
  std::unique_ptr<TColumnsEhList> FFindColumnsList;
  Integer FCurInListColIndex = -1;
  TColumnFieldsArrEh FColumnFields;
  std::vector<TColumnEh*> FItemColumns;
  Integer FSourceHeight = 0;
};

// Opens the application's one find dialog for the grid (made on first use).
void ExecuteDBGridEhFindDialog(TCustomDBGridEh* AGrid, const String& Text, const String& ColumnFieldName,
                               const TColumnFieldsArrEh& ColumnFields, bool Modal);
// The find dialog the grid opens; the unit's start-up points it at ExecuteDBGridEhFindDialog.
extern void (*ExecuteDBGridEhFindDialogProc)(TCustomDBGridEh* AGrid, const String& Text,
                                             const String& ColumnFieldName, const TColumnFieldsArrEh& ColumnFields,
                                             bool Modal);
// The dialog made so far, or nullptr.
TDBGridEhFindDlg* DBGridEhFindDlg();
