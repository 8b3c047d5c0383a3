// The expression builder: a dialog in which a report expression is typed or assembled from data-set fields,
// library functions with their arguments, environment names and operator buttons, and validated by
// evaluating it once. Its pages (main, data field, function, parameters, variable) lie in one place, one in
// front at a time; each sub-page waits in a message loop for its OK or Cancel.
#pragma once

#include "framework/controls/ExtCtrls.h"
#include "framework/controls/Forms.h"
#include "framework/controls/StdCtrls.h"
#include "report/core/QREvaluator.h"

// A multi-line edit without horizontal scrolling, so that long expressions wrap.
class TWordWrapEdit : public TMemo {
  DECLARE_CLASS(TWordWrapEdit, TMemo)
 public:
  explicit TWordWrapEdit(TComponent* AOwner);
};

class TQRExpressionBuilder : public TForm {
  DECLARE_CLASS(TQRExpressionBuilder, TForm)
 public:
  explicit TQRExpressionBuilder(TComponent* AOwner) : TForm(AOwner) {}

  TPanel *MainPage = nullptr, *DataFieldPage = nullptr, *FunctionPage = nullptr, *FuncParamsPage = nullptr,
         *VariablePage = nullptr;
  TLabel* Heading = nullptr;
  TGroupBox* InsertGroup = nullptr;
  TButton *InsertDataFieldBtn = nullptr, *InsertFunctionBtn = nullptr, *InsertVariableBtn = nullptr;
  TButton *AddPlus = nullptr, *AddMinus = nullptr, *AddMul = nullptr, *AddDiv = nullptr, *AddEqual = nullptr,
          *AddSmaller = nullptr, *AddLarger = nullptr, *AddNotEqual = nullptr, *AddLessEqual = nullptr,
          *AddGreaterEqual = nullptr, *AddNot = nullptr, *AddAnd = nullptr, *AddOr = nullptr;
  TButton *ValidateBtn = nullptr, *Clear = nullptr, *OK = nullptr, *Cancel = nullptr;
  TListBox *AvailableDatasets = nullptr, *AvailableFields = nullptr;
  TButton *DataFieldOK = nullptr, *DataFieldCancel = nullptr;
  TListBox *Categories = nullptr, *AvailableFunc = nullptr;
  TLabel *FuncName = nullptr, *FuncDescription = nullptr;
  TButton *FuncContinue = nullptr, *FuncCancel = nullptr;
  TLabel *CopyFuncName = nullptr, *CopyFuncDescription = nullptr;
  TScrollBox* FuncParamSB = nullptr;
  TButton *ParamsOK = nullptr, *ParamsCancel = nullptr;
  TListBox* AvailableVariables = nullptr;
  TLabel* VariableValue = nullptr;
  TButton *VariableOK = nullptr, *VariableCancel = nullptr, *ModifyVariables = nullptr;

  TWordWrapEdit* Expr = nullptr;
  TCustomForm* FDatasetForm = nullptr;
  TQREvEnvironment* FLocalEnvironment = nullptr;
  // 0 waiting, 1 OK, 2 cancel.
  Integer FExprResult = 0, FFuncResult = 0, FFuncParamsResult = 0, FDatafieldResult = 0, FVariableResult = 0;
  bool Cancelled = false;
  // The text Validate showed last.
  String ValidateText;

  // Fills the data-set and variable lists.
  void FillLists();
  // The expression's text on one line: every carriage return and the character after it removed.
  String ExpressionText() const;
  // Replaces the selection with Text and puts the caret after it.
  void InsertText(const String& Text);

  void FormCreate(TObject* Sender);
  void FormActivate(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  void OperatorClick(TObject* Sender);
  void InsertDataFieldBtnClick(TObject* Sender);
  void InsertFunctionBtnClick(TObject* Sender);
  void InsertVariableBtnClick(TObject* Sender);
  void ValidateBtnClick(TObject* Sender);
  void ClearClick(TObject* Sender);
  void OKClick(TObject* Sender);
  void CancelClick(TObject* Sender);
  void AvailableDatasetsClick(TObject* Sender);
  void CategoriesClick(TObject* Sender);
  void AvailableFuncClick(TObject* Sender);
  void AvailableVariablesClick(TObject* Sender);
  void ModifyVariablesClick(TObject* Sender);
  void SubPageOKClick(TObject* Sender);
  void SubPageCancelClick(TObject* Sender);

 private:
  // Brings Page to the front and waits until Result is set (or, with StopOnCancel, the builder is cancelled).
  void RunPage(TPanel* Page, Integer& Result, bool StopOnCancel);
  void ListFunctions(Integer Category);
  TQRLibraryEntry* SelectedFunction() const;
  String AskParameters(TQRLibraryEntry* Entry);
  bool FListsFilled = false;

 public:
  // The expression is selected whole once the form shows.
  bool SelectOnShow = false;
};

// Runs the builder (embedded in HostForm when given, else modally). True with the expression on OK; False and
// an empty expression otherwise.
bool EditExpression(const String& Heading, String& Expression, TCustomForm* DatasetForm,
                    TQREvEnvironment* LocalEnvironment, TForm* HostForm);
