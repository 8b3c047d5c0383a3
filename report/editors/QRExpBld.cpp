/*
 * Lets the user put together an expression from typed text, operators, data fields, functions and
 * variables, and test it. EditExpression opens the form, either inside a host form or modally, and
 * waits for FExprResult. The insert buttons hand over to RunPage, which shows one sub-page and
 * runs a nested message loop until a button handler stores 1 for OK or 2 for cancel in that page's
 * result. The chosen piece then goes through InsertText to the caret in Expr. Validation evaluates
 * the same text that EditExpression returns.
 */
#include "report/editors/QRExpBld.h"

#include "framework/controls/Dialogs.h"
#include "framework/controls/Messages.h"
#include "framework/db/DB.h"
#include "framework/rtl/ScopeGuard.h"
#include "framework/rtl/SysUtils.h"
#include "report/editors/QREnvEd.h"
#include "report/core/QRSearch.h"

IMPLEMENT_CLASS(TWordWrapEdit, TMemo)
IMPLEMENT_CLASS(TQRExpressionBuilder, TForm)

PUBLISHED_BEGIN(TQRExpressionBuilder)
  PUBLISH_COMPONENT(MainPage);
  PUBLISH_COMPONENT(DataFieldPage);
  PUBLISH_COMPONENT(FunctionPage);
  PUBLISH_COMPONENT(FuncParamsPage);
  PUBLISH_COMPONENT(VariablePage);
  PUBLISH_COMPONENT(Heading);
  PUBLISH_COMPONENT(InsertGroup);
  PUBLISH_COMPONENT(InsertDataFieldBtn);
  PUBLISH_COMPONENT(InsertFunctionBtn);
  PUBLISH_COMPONENT(InsertVariableBtn);
  PUBLISH_COMPONENT(AddPlus);
  PUBLISH_COMPONENT(AddMinus);
  PUBLISH_COMPONENT(AddMul);
  PUBLISH_COMPONENT(AddDiv);
  PUBLISH_COMPONENT(AddEqual);
  PUBLISH_COMPONENT(AddSmaller);
  PUBLISH_COMPONENT(AddLarger);
  PUBLISH_COMPONENT(AddNotEqual);
  PUBLISH_COMPONENT(AddLessEqual);
  PUBLISH_COMPONENT(AddGreaterEqual);
  PUBLISH_COMPONENT(AddNot);
  PUBLISH_COMPONENT(AddAnd);
  PUBLISH_COMPONENT(AddOr);
  PUBLISH_COMPONENT(ValidateBtn);
  PUBLISH_COMPONENT(Clear);
  PUBLISH_COMPONENT(OK);
  PUBLISH_COMPONENT(Cancel);
  PUBLISH_COMPONENT(AvailableDatasets);
  PUBLISH_COMPONENT(AvailableFields);
  PUBLISH_COMPONENT(DataFieldOK);
  PUBLISH_COMPONENT(DataFieldCancel);
  PUBLISH_COMPONENT(Categories);
  PUBLISH_COMPONENT(AvailableFunc);
  PUBLISH_COMPONENT(FuncName);
  PUBLISH_COMPONENT(FuncDescription);
  PUBLISH_COMPONENT(FuncContinue);
  PUBLISH_COMPONENT(FuncCancel);
  PUBLISH_COMPONENT(CopyFuncName);
  PUBLISH_COMPONENT(CopyFuncDescription);
  PUBLISH_COMPONENT(FuncParamSB);
  PUBLISH_COMPONENT(ParamsOK);
  PUBLISH_COMPONENT(ParamsCancel);
  PUBLISH_COMPONENT(AvailableVariables);
  PUBLISH_COMPONENT(VariableValue);
  PUBLISH_COMPONENT(VariableOK);
  PUBLISH_COMPONENT(VariableCancel);
  PUBLISH_COMPONENT(ModifyVariables);
  PUBLISH_METHOD(FormCreate);
  PUBLISH_METHOD(FormActivate);
  PUBLISH_METHOD(FormClose);
  PUBLISH_METHOD(FormKeyDown);
  PUBLISH_METHOD(OperatorClick);
  PUBLISH_METHOD(InsertDataFieldBtnClick);
  PUBLISH_METHOD(InsertFunctionBtnClick);
  PUBLISH_METHOD(InsertVariableBtnClick);
  PUBLISH_METHOD(ValidateBtnClick);
  PUBLISH_METHOD(ClearClick);
  PUBLISH_METHOD(OKClick);
  PUBLISH_METHOD(CancelClick);
  PUBLISH_METHOD(AvailableDatasetsClick);
  PUBLISH_METHOD(CategoriesClick);
  PUBLISH_METHOD(AvailableFuncClick);
  PUBLISH_METHOD(AvailableVariablesClick);
  PUBLISH_METHOD(ModifyVariablesClick);
  PUBLISH_METHOD(SubPageOKClick);
  PUBLISH_METHOD(SubPageCancelClick);
PUBLISHED_END

TWordWrapEdit::TWordWrapEdit(TComponent* AOwner) : TMemo(AOwner) {
  SetWordWrap(true);
  SetScrollBars(ssNone);
  // Enter starts a new line in the editor instead of pressing a default button; ExpressionText
  // takes the line breaks out again.
  SetWantReturns(true);
}

void TQRExpressionBuilder::FormCreate(TObject*) {
  Expr = new TWordWrapEdit(this);
  Expr->SetName(QStringLiteral("Expr"));
  Expr->SetParent(MainPage);
  Expr->SetBounds(20, 36, 341, 91);
  // In the VCL manner, naming an edit control can also put the name into its text, so the memo is
  // emptied after SetName.
  Expr->Lines()->Clear();
  ListFunctions(0);
  // RunPage enables a page just for as long as it is in use.
  for (TPanel* P : {DataFieldPage, FunctionPage, FuncParamsPage, VariablePage}) P->SetEnabled(false);
  MainPage->BringToFront();
}

void TQRExpressionBuilder::FormActivate(TObject*) {
  // The lists are filled on the first activation unless EditExpression has already done so for a
  // hosted form.
  if (!FListsFilled) FillLists();
  if (Expr->CanFocus()) Expr->SetFocus();
  if (SelectOnShow) {
    // Reset first, so that coming back to the form later does not select the whole text, which the
    // next keystroke would replace.
    SelectOnShow = false;
    Expr->SelectAll();
  }
}

void TQRExpressionBuilder::FillLists() {
  FListsFilled = true;
  AvailableDatasets->Items()->Clear();
  // The returned list is freed here after Assign has copied its names and object pointers. Those
  // objects are the datasets that AvailableDatasetsClick and ValidateBtnClick use later.
  std::unique_ptr<TStringList> Sets(GetDataSetList(FDatasetForm, true));
  AvailableDatasets->Items()->Assign(Sets.get());
  AvailableVariables->Items()->Clear();
  if (FLocalEnvironment)
    for (Integer I = 0; I < FLocalEnvironment->Count(); ++I)
      AvailableVariables->Items()->Add(FLocalEnvironment->Strings(I));
  TQREvEnvironment* Global = GetGlobalEnvironment();
  for (Integer I = 0; I < Global->Count(); ++I) AvailableVariables->Items()->Add(Global->Strings(I));
}

// Returns the text as one line, with nothing put in place of a line break: "A +", CR, LF, " B"
// becomes "A + B".
String TQRExpressionBuilder::ExpressionText() const {
  const String T = Expr->Text();
  String Out;
  for (qsizetype I = 0; I < T.size(); ++I) {
    if (T[I] == u'\r') {
      ++I;  // the line feed after it goes too
      continue;
    }
    Out += T[I];
  }
  return Out;
}

// Replaces the selection, or inserts at the caret if nothing is selected, and leaves the caret
// behind the new text. Start is read first because the replacement moves the selection: at
// position 4, inserting 3 characters puts the caret at 7.
void TQRExpressionBuilder::InsertText(const String& Text) {
  const Integer Start = Expr->SelStart();
  Expr->SetSelText(Text);
  Expr->SetSelStart(Start + Integer(Text.size()));
  Expr->SetSelLength(0);
}

// Result refers to the member that the page's buttons write, which is how a click ends the loop.
// The loop can also end through Cancelled or the end of the application with Result still 0, so
// callers must test for 1 and not for "not 2". MainPage is disabled meanwhile, so a second page
// cannot be started from it.
void TQRExpressionBuilder::RunPage(TPanel* Page, Integer& Result, bool StopOnCancel) {
  MainPage->SetEnabled(false);
  Page->SetEnabled(true);
  Page->BringToFront();
  Result = 0;
  while (Result == 0 && !(StopOnCancel && Cancelled) && Application && !Application->Terminated())
    Application->HandleMessage();
  Page->SetEnabled(false);
  MainPage->SetEnabled(true);
  MainPage->BringToFront();
  if (Expr->CanFocus()) Expr->SetFocus();
}

// One handler serves the OK buttons of all four pages; the sender decides which waiting loop is
// released.
void TQRExpressionBuilder::SubPageOKClick(TObject* Sender) {
  if (Sender == DataFieldOK) FDatafieldResult = 1;
  if (Sender == FuncContinue) FFuncResult = 1;
  if (Sender == ParamsOK) FFuncParamsResult = 1;
  if (Sender == VariableOK) FVariableResult = 1;
}

void TQRExpressionBuilder::SubPageCancelClick(TObject* Sender) {
  if (Sender == DataFieldCancel) FDatafieldResult = 2;
  if (Sender == FuncCancel) FFuncResult = 2;
  if (Sender == ParamsCancel) FFuncParamsResult = 2;
  if (Sender == VariableCancel) FVariableResult = 2;
}

void TQRExpressionBuilder::OperatorClick(TObject* Sender) {
  // The button's caption is itself the inserted text, so it has to be a valid operator. The spaces
  // keep it apart from its neighbours: "+" after "A" gives "A + ".
  if (auto* B = dynamic_cast<TButton*>(Sender)) InsertText(QLatin1Char(' ') + B->Caption() + QLatin1Char(' '));
}

// ---- data fields ------------------------------------------------------------------------------------------------

void TQRExpressionBuilder::AvailableDatasetsClick(TObject*) {
  // Cleared before the tests, so fields of the previous dataset do not remain when nothing usable
  // is selected.
  AvailableFields->Items()->Clear();
  const Integer I = AvailableDatasets->ItemIndex();
  if (I < 0) return;
  auto* D = dynamic_cast<TDataSet*>(AvailableDatasets->Items()->Objects(I));
  if (!D) return;
  TStringList Names;
  D->GetFieldNames(&Names);
  AvailableFields->Items()->Assign(&Names);
}

void TQRExpressionBuilder::InsertDataFieldBtnClick(TObject*) {
  RunPage(DataFieldPage, FDatafieldResult, true);
  if (FDatafieldResult != 1) return;
  const Integer D = AvailableDatasets->ItemIndex(), F = AvailableFields->ItemIndex();
  // OK without both a dataset and a field selected inserts nothing.
  if (D < 0 || F < 0) return;
  InsertText(AvailableDatasets->Items()->Strings(D) + QLatin1Char('.') + AvailableFields->Items()->Strings(F));
}

// ---- functions --------------------------------------------------------------------------------------------------

void TQRExpressionBuilder::ListFunctions(Integer Category) {
  AvailableFunc->Items()->Clear();
  TQRFunctionLibrary* L = GlobalFunctionLibrary();
  for (Integer I = 0; I < L->EntryList()->Count(); ++I) {
    TQRLibraryEntry* E = L->GetEntry(I);
    // The first character of Data is the category digit, so category 3 takes the entries whose
    // Data begins with "3". Category 0 lists everything, including entries with empty Data. The
    // scheme holds for single digits, up to 9.
    if (Category == 0 || (!E->Data.isEmpty() && E->Data[0] == QChar(u'0' + Category)))
      AvailableFunc->Items()->AddObject(E->Name, E);
  }
  FuncName->SetCaption(String());
  FuncDescription->SetCaption(String());
}

// The position in Categories is used as the category number, so its order must match the digits in
// Data and its first item must stand for all functions. No selection, -1, counts as 0.
void TQRExpressionBuilder::CategoriesClick(TObject*) { ListFunctions(std::max<Integer>(0, Categories->ItemIndex())); }

TQRLibraryEntry* TQRExpressionBuilder::SelectedFunction() const {
  const Integer I = AvailableFunc->ItemIndex();
  // The cast relies on ListFunctions, which stores a library entry with each name.
  return I < 0 ? nullptr : static_cast<TQRLibraryEntry*>(AvailableFunc->Items()->Objects(I));
}

void TQRExpressionBuilder::AvailableFuncClick(TObject*) {
  TQRLibraryEntry* E = SelectedFunction();
  if (!E) return;
  // The description is split at its first bar: "F(X)|Text" shows "F(X)" as the name and "Text"
  // below it. Without a bar the whole of it becomes the name.
  const qsizetype Bar = E->Description.indexOf(u'|');
  FuncName->SetCaption(Bar < 0 ? E->Description : E->Description.left(Bar));
  FuncDescription->SetCaption(Bar < 0 ? String() : E->Description.mid(Bar + 1));
}

String TQRExpressionBuilder::AskParameters(TQRLibraryEntry* Entry) {
  CopyFuncName->SetCaption(FuncName->Caption());
  CopyFuncDescription->SetCaption(FuncDescription->Caption());
  std::vector<TEdit*> Edits;
  std::vector<TControl*> Made;
  // Removes the controls on every way out. The form would otherwise keep them, and the next call
  // would create edits with the names Param1, Param2 and so on again.
  auto Cleanup = ScopeGuard([&] {
    for (TControl* C : Made) delete C;
  });
  // Data holds the category digit followed by one letter for each argument: "3NS" has length 3, so
  // Count is 2, with a numeric and then a text argument.
  const Integer Count = Integer(Entry->Data.size()) - 1;
  for (Integer I = 1; I <= Count; ++I) {
    const QChar K = Entry->Data[I];
    const String Kind = K == u'B'   ? QStringLiteral("Argument %d - logical value")
                        : K == u'N' ? QStringLiteral("Argument %d - numeric value")
                        : K == u'S' ? QStringLiteral("Argument %d - text Value")
                                    : QStringLiteral("Argument %d - value");
    // Each argument takes 40 pixels, so the third starts at 80. The scroll range below uses the
    // same 40 and has to change with it.
    const Integer Y = (I - 1) * 40;
    auto* L = new TLabel(this);
    L->SetParent(FuncParamSB);
    L->SetBounds(8, Y + 2, 300, 14);
    L->SetCaption(Format(Kind, {I}));
    auto* E = new TEdit(this);
    E->SetName(QStringLiteral("Param%1").arg(I));
    E->SetParent(FuncParamSB);
    E->SetBounds(8, Y + 17, 280, 21);
    auto* B = new TButton(this);
    B->SetParent(FuncParamSB);
    B->SetBounds(292, Y + 17, 24, 21);
    B->SetCaption(QStringLiteral("..."));
    const String FName = Entry->Name;
    // The captures are copies because the click comes later, while RunPage is waiting and this
    // pass of the loop is long over. The button opens another builder inside this form for the one
    // argument.
    B->OnClick = [this, E, I, FName](TObject*) {
      String Value = E->Text();
      if (EditExpression(Format(QStringLiteral("Enter %d. parameter for %s"), {I, FName}), Value, FDatasetForm,
                         FLocalEnvironment, this))
        E->SetText(Value);
    };
    Made.insert(Made.end(), {L, E, B});
    Edits.push_back(E);
  }
  FuncParamSB->VertScrollBar()->SetRange(40 * Count);
  FuncParamSB->VertScrollBar()->SetIncrement(40);
  RunPage(FuncParamsPage, FFuncParamsResult, false);
  // An empty string tells the caller that nothing was accepted; it cannot be confused with a
  // finished call, which always contains parentheses.
  if (FFuncParamsResult != 1) return String();
  QStringList Args;
  for (TEdit* E : Edits) Args << E->Text();
  return Entry->Name + QLatin1Char('(') + Args.join(QLatin1Char(',')) + QLatin1Char(')');
}

void TQRExpressionBuilder::InsertFunctionBtnClick(TObject*) {
  RunPage(FunctionPage, FFuncResult, false);
  if (FFuncResult != 1) return;
  TQRLibraryEntry* E = SelectedFunction();
  if (!E) return;
  // A Data of one character or none means no arguments, and the name is then inserted without
  // parentheses.
  if (E->Data.size() > 1) {
    const String Call = AskParameters(E);
    if (!Call.isEmpty()) InsertText(Call);
  } else {
    InsertText(E->Name);
  }
}

// ---- variables ----------------------------------------------------------------------------------------------------

void TQRExpressionBuilder::AvailableVariablesClick(TObject*) {
  const Integer I = AvailableVariables->ItemIndex();
  if (I < 0) return;
  const String Name = AvailableVariables->Items()->Strings(I);
  // A local variable takes precedence over a global one of the same name, whichever of the two
  // list lines was clicked, because the lookup goes by name.
  TQREvEnvironment* Env =
      FLocalEnvironment && FLocalEnvironment->IndexOf(Name) >= 0 ? FLocalEnvironment : GetGlobalEnvironment();
  const Integer K = Env->IndexOf(Name);
  VariableValue->SetCaption(K >= 0 && Env->Entry(K) ? Env->Entry(K)->Expression() : String());
}

void TQRExpressionBuilder::InsertVariableBtnClick(TObject*) {
  RunPage(VariablePage, FVariableResult, true);
  if (FVariableResult != 1) return;
  const Integer I = AvailableVariables->ItemIndex();
  if (I >= 0) InsertText(AvailableVariables->Items()->Strings(I));
}

void TQRExpressionBuilder::ModifyVariablesClick(TObject*) {
  EditEnvironment(FLocalEnvironment, true, this);
  // The editor may have added, renamed or deleted entries, so the lists are built again.
  FillLists();
}

// ---- validation and the end ----------------------------------------------------------------------------------

void TQRExpressionBuilder::ValidateBtnClick(TObject*) {
  TQREvEnvironment* Global = GetGlobalEnvironment();
  Global->Prepare();
  if (FLocalEnvironment) FLocalEnvironment->Prepare();
  // Undoes both Prepare calls in reverse order, even if the evaluation throws. This matters
  // because the environment editor refuses to change an expression while its environment is
  // prepared.
  auto Unprepare = ScopeGuard([&] {
    if (FLocalEnvironment) FLocalEnvironment->Unprepare();
    Global->Unprepare();
  });
  TList Sets;
  // The evaluator is given the address of this list, so the list is declared before it and
  // outlives it.
  for (Integer I = 0; I < AvailableDatasets->Items()->Count(); ++I) Sets.Add(AvailableDatasets->Items()->Objects(I));
  TQREvaluator E;
  E.SetDataSets(&Sets);
  E.SetEnvironment(FLocalEnvironment);
  const TQREvResult V = E.Calculate(ExpressionText());
  // A valid expression whose value is the empty text is no error; only an evaluation error is.
  if (V.Kind == resError)
    ValidateText = QStringLiteral("ERROR: ") + V.StringVal;
  else
    ValidateText =
        QStringLiteral("There are no errors. The result is : ") +
        (V.Kind == resBool ? (V.booResult ? QStringLiteral("True") : QStringLiteral("False")) : QRResultToText(V));
  ShowMessage(ValidateText);
}

void TQRExpressionBuilder::ClearClick(TObject*) { Expr->Clear(); }

void TQRExpressionBuilder::OKClick(TObject*) {
  // Ends the loop of a hosted form in EditExpression; a modal form needs the modal result as well.
  FExprResult = 1;
  if (FormState().Contains(fsModal)) SetModalResult(mrOk);
}

void TQRExpressionBuilder::CancelClick(TObject*) {
  FExprResult = 2;
  if (FormState().Contains(fsModal)) SetModalResult(mrCancel);
}

// Without this, a loop in RunPage or EditExpression could go on waiting for an answer from a form
// that is already closed.
void TQRExpressionBuilder::FormClose(TObject*, TCloseAction&) {
  // Every page still waiting is cancelled; an OK already given stays.
  for (Integer* R : {&FExprResult, &FFuncResult, &FFuncParamsResult, &FDatafieldResult, &FVariableResult})
    if (*R == 0) *R = 2;
}

void TQRExpressionBuilder::FormKeyDown(TObject*, Word& Key, TShiftState) {
  // The test for no active control keeps a space typed into an edit field from cancelling.
  if ((Key == VK_ESCAPE || Key == VK_SPACE) && ActiveControl() == nullptr) Cancelled = true;
}

// Returns true with the new text in Expression. In every other case it returns false and empties
// Expression, so callers pass a copy and store it just on true.
bool EditExpression(const String& Heading, String& Expression, TCustomForm* DatasetForm,
                    TQREvEnvironment* LocalEnvironment, TForm* HostForm) {
  auto* B = NewObject<TQRExpressionBuilder>(Application);
  auto Free = ScopeGuard([&] { delete B; });
  B->FDatasetForm = DatasetForm;
  B->FLocalEnvironment = LocalEnvironment;
  // A hosted builder becomes a borderless child in the top left corner of its host. Its lists are
  // filled here without waiting for FormActivate.
  if (HostForm) {
    B->SetParent(HostForm);
    B->SetBorderStyle(bsNone);
    B->SetBounds(0, 0, B->Width(), B->Height());
    B->FillLists();
  }
  if (!Heading.isEmpty()) B->Heading->SetCaption(Heading);
  B->Expr->SetText(Expression);
  B->Expr->SelectAll();
  B->SelectOnShow = true;
  // All results must be 0 before the form is shown, since 0 is what the waiting loops take as "no
  // answer yet".
  B->FExprResult = B->FFuncResult = B->FFuncParamsResult = B->FDatafieldResult = B->FVariableResult = 0;
  B->MainPage->BringToFront();
  if (HostForm) {
    B->Show();
    B->BringToFront();
    // A hosted form is not modal, so this loop keeps the call from returning until the user
    // answers, cancels or the application ends.
    while (B->FExprResult == 0 && !B->Cancelled && Application && !Application->Terminated())
      Application->HandleMessage();
  } else {
    B->ShowModal();
  }
  if (B->FExprResult == 1) {
    Expression = B->ExpressionText();
    return true;
  }
  Expression.clear();
  return false;
}
