// The expression builder, the environment editor and the printables' settings forms under the GUI test driver:
// validation by the result's kind, an expression assembled from a field, an operator and a function with its
// argument, the expression handed to an expression printable, and a named expression added to the report's
// own environment and used by the report.
#include <gtest/gtest.h>

#include <QDir>

#include "framework/controls/Forms.h"
#include "framework/graphics/Metafile.h"
#include "report/editors/QREnvEd.h"
#include "report/editors/QRExpBld.h"
#include "report/editors/QRExprEd.h"
#include "report/core/QRLabels.h"
#include "report/core/VadidOro.h"
#include "tests/common/TestDataSet.h"
#include "tests/support/TestDriver.h"

namespace {

QString Png(const char* Name) { return QDir::temp().filePath(QString::fromLatin1(Name)); }

struct TDialogs {
  TTestDriver D;
  std::unique_ptr<TForm> Form{new TForm(nullptr, 0)};
  TTestDataSet* DS = nullptr;
  TDialogs() {
    D.OnFailure = [](const String& M) { ADD_FAILURE() << M.toStdString(); };
    DS = new TTestDataSet(Form.get());
    DS->SetName(QStringLiteral("Parts"));
    DS->FieldDefs()->Add(QStringLiteral("name"), ftWideString, 20);
    DS->FieldDefs()->Add(QStringLiteral("qty"), ftInteger);
    DS->AddRow({Variant(QStringLiteral("Вал")), Variant(5)});
    DS->Open();
  }
  void SetText(TQRExpressionBuilder* B, const String& T) {
    B->Expr->SetText(T);
    B->Expr->SetSelStart(Integer(T.size()));
  }
  // Validates the builder's text and answers the message shown.
  String Validate(TQRExpressionBuilder* B, const String& T) {
    SetText(B, T);
    D.ExpectMessageBox(String(), String(), mrOk);
    D.Click(B->ValidateBtn);
    return B->ValidateText;
  }
  // Field, operator and function with its argument, through the builder's pages.
  void Assemble(TQRExpressionBuilder* B) {
    D.Click(B->Clear);
    D.Later(0, [this, B] {
      D.ChooseItem(B->AvailableDatasets, QStringLiteral("Parts"));
      D.ChooseItem(B->AvailableFields, QStringLiteral("qty"));
      D.Click(B->DataFieldOK);
    });
    D.Click(B->InsertDataFieldBtn);
    D.Click(B->AddMul);
    D.Later(0, [this, B] {
      D.ChooseItem(B->Categories, QStringLiteral("Math & trig"));
      D.ChooseItem(B->AvailableFunc, QStringLiteral("ABS"));
      EXPECT_EQ(B->FuncName->Caption(), QStringLiteral("ABS(<I>)"));
      D.Later(0, [this, B] {
        auto* P = dynamic_cast<TEdit*>(B->FindComponent(QStringLiteral("Param1")));
        ASSERT_NE(P, nullptr);
        P->SetText(QStringLiteral("-2"));
        D.SavePng(B, Png("kez-builder-params.png"));
        D.Click(B->ParamsOK);
      });
      D.Click(B->FuncContinue);
    });
    D.Click(B->InsertFunctionBtn);
  }
};

}  // namespace

TEST(ReportExpressionBuilder, ValidatesAssemblesAndReturnsOneLine) {
  TDialogs T;
  TQREvaluator Probe;
  const String Unknown = Probe.Calculate(QStringLiteral("NOSUCHNAME")).StringVal;
  ASSERT_FALSE(Unknown.isEmpty());
  String Expr = QStringLiteral("старое");
  T.D.WhileModal([&] {
    auto* B = T.D.FindForm<TQRExpressionBuilder>();
    ASSERT_NE(B, nullptr);
    EXPECT_EQ(B->Expr->SelText(), QStringLiteral("старое"));  // the given expression, all selected
    EXPECT_EQ(T.Validate(B, QStringLiteral("1+2")), QStringLiteral("There are no errors. The result is : 3"));
    EXPECT_EQ(T.Validate(B, QStringLiteral("NOSUCHNAME")), QStringLiteral("ERROR: ") + Unknown);
    // A valid expression whose value is the empty text is no error.
    EXPECT_EQ(T.Validate(B, QStringLiteral("''")), QStringLiteral("There are no errors. The result is : "));
    EXPECT_EQ(T.Validate(B, QStringLiteral("Parts.qty > 3")),
              QStringLiteral("There are no errors. The result is : True"));
    T.Assemble(B);
    EXPECT_EQ(B->Expr->Text(), QStringLiteral("Parts.qty * ABS(-2)"));
    EXPECT_EQ(T.Validate(B, B->Expr->Text()), QStringLiteral("There are no errors. The result is : 10"));
    // A function without arguments goes in as its bare name.
    T.D.Later(0, [&] {
      T.D.ChooseItem(B->Categories, QStringLiteral("All"));
      T.D.ChooseItem(B->AvailableFunc, QStringLiteral("PAGECOUNT"));
      T.D.Click(B->FuncContinue);
    });
    T.SetText(B, String());
    T.D.Click(B->InsertFunctionBtn);
    EXPECT_EQ(B->Expr->Text(), QStringLiteral("PAGECOUNT"));
    // Typed over two lines, it comes back on one.
    B->Expr->SetText(QStringLiteral("Parts.qty +\r\n1"));
    T.D.SavePng(B, Png("kez-builder.png"));
    T.D.Click(B->OK);
  });
  EXPECT_TRUE(EditExpression(QStringLiteral("Enter expression:"), Expr, T.Form.get(), nullptr, nullptr));
  EXPECT_EQ(Expr, QStringLiteral("Parts.qty +1"));

  // Cancelled: False and an empty expression.
  T.D.WhileModal([&] { T.D.Click(T.D.FindForm<TQRExpressionBuilder>()->Cancel); });
  Expr = QStringLiteral("1");
  EXPECT_FALSE(EditExpression(String(), Expr, T.Form.get(), nullptr, nullptr));
  EXPECT_TRUE(Expr.isEmpty());
}

// The expression printable's editor: the settings form shows the control, "..." opens the builder, and OK writes
// the assembled expression, mask and size back.
TEST(ReportExpressionBuilder, ExpressionSettingsHandTheExpressionToThePrintable) {
  TDialogs T;
  auto* R = new TVadidOro(T.Form.get());
  R->SetParent(T.Form.get());
  TQRBand* Band = R->CreateBand(rbTitle);
  auto* E = new TQRExpr(T.Form.get());
  E->SetParent(Band);
  E->SetExpression(QStringLiteral("1"));
  E->SetBounds(E->Left(), E->Top(), 120, 17);
  TQRExprEditor Editor(E);
  EXPECT_EQ(Editor.GetControlName(), QStringLiteral("Expression Control"));
  EXPECT_EQ(Editor.GetGlyphResName(), QStringLiteral("QREXPR"));
  EXPECT_EQ(Editor.GetPrintableClass(), TQRExpr::StaticClass());
  bool Accepted = false;
  T.D.WhileModal([&] {
    auto* F = T.D.FindForm<TQRExprEditorForm>();
    ASSERT_NE(F, nullptr);
    EXPECT_EQ(F->Caption(), QStringLiteral("Expression settings"));
    EXPECT_EQ(F->Value->Text(), QStringLiteral("1"));
    EXPECT_EQ(F->Width->Text().trimmed(), QStringLiteral("120"));
    EXPECT_EQ(F->DSForm, T.Form.get());
    T.D.SavePng(F, Png("kez-expr-settings.png"));
    T.D.WhileModal([&] {
      auto* B = T.D.FindForm<TQRExpressionBuilder>();
      ASSERT_NE(B, nullptr);
      T.Assemble(B);
      T.D.Click(B->OK);
    });
    T.D.Click(F->ExprBtn);
    EXPECT_EQ(F->Value->Text(), QStringLiteral("Parts.qty * ABS(-2)"));
    F->Mask->SetText(QStringLiteral("#0"));
    T.D.Click(F->OKBtn);
    Accepted = true;
  });
  EXPECT_TRUE(Editor.ShowEditorResult());
  EXPECT_TRUE(Accepted);
  EXPECT_EQ(E->Expression(), QStringLiteral("Parts.qty * ABS(-2)"));
  EXPECT_EQ(E->Mask(), QStringLiteral("#0"));

  // The text editor's form is "Text Settings"; Cancel changes nothing.
  auto* L = new TQRLabel(T.Form.get());
  L->SetParent(Band);
  L->SetCaption(QStringLiteral("Итого"));
  TQRLabelEditor LE(L);
  T.D.WhileModal([&] {
    auto* F = T.D.FindForm<TQRLabelEditorForm>();
    ASSERT_NE(F, nullptr);
    EXPECT_EQ(F->Caption(), QStringLiteral("Text Settings"));
    F->Value->SetText(QStringLiteral("другое"));
    T.D.SavePng(F, Png("kez-text-settings.png"));
    T.D.Click(F->CancelBtn);
  });
  EXPECT_FALSE(LE.ShowEditorResult());
  EXPECT_EQ(L->Caption(), QStringLiteral("Итого"));
}

// A named expression added in the environment editor to the report's own environment is used by the report;
// renaming an entry stores the upper-cased name.
TEST(ReportEnvironmentEditor, AddedExpressionIsUsedByTheReport) {
  TDialogs T;
  auto* R = new TVadidOro(T.Form.get());
  R->SetShowProgress(false);
  TQRBand* Band = R->CreateBand(rbTitle);
  auto* E = new TQRExpr(T.Form.get());
  E->SetParent(Band);
  E->SetExpression(QStringLiteral("'Всего: ' + STR(TOTAL)"));
  T.D.WhileModal([&] {
    auto* Ed = T.D.FindForm<TQREnvironmentEditor>();
    ASSERT_NE(Ed, nullptr);
    EXPECT_TRUE(Ed->LocalCB->Checked());
    T.D.Later(0, [&] {
      EXPECT_TRUE(Ed->NewEntryGB->Visible());
      Ed->Name->SetText(QStringLiteral("total"));
      Ed->Expression->SetText(QStringLiteral("6*7"));
      T.D.SavePng(Ed, Png("kez-environment-editor.png"));
      T.D.Click(Ed->NewOKBtn);
    });
    T.D.Click(Ed->AddBtn);
    // The report's own constants come first; the new entry is the last row.
    const Integer Row = R->Functions()->Count();
    EXPECT_EQ(Ed->UDFGrid->Cells(0, Row), QStringLiteral("TOTAL"));
    EXPECT_EQ(Ed->UDFGrid->Cells(1, Row), QStringLiteral("6*7"));
    T.D.Click(Ed->VariableOKBtn);
  });
  EditEnvironment(R->Functions(), true, nullptr);
  ASSERT_GE(R->Functions()->IndexOf(QStringLiteral("TOTAL")), 0);
  R->Prepare();
  std::unique_ptr<TMetafile> M(R->QRPrinter()->GetPage(1));
  String Text;
  for (const TMetafileText& X : M->Texts()) Text += X.Text;
  EXPECT_TRUE(Text.contains(QStringLiteral("Всего: 42"))) << Text.toStdString();

  TQREnvironmentEditor* Ed = NewObject<TQREnvironmentEditor>(Application);
  Ed->FEnvironment = R->Functions();
  Ed->LocalCB->SetChecked(true);
  Ed->FillGrid();
  const Integer Row = R->Functions()->IndexOf(QStringLiteral("TOTAL")) + 1;
  Ed->CellEdited(0, Row, QStringLiteral("summa"));
  Ed->CellEdited(1, Row, QStringLiteral("7*7"));
  EXPECT_EQ(R->Functions()->Strings(Row - 1), QStringLiteral("SUMMA"));
  EXPECT_EQ(R->Functions()->Entry(Row - 1)->Expression(), QStringLiteral("7*7"));
  delete Ed;
}

// "&Edit" in the environment editor runs the builder inside the editor with the entry's name as heading; its OK
// replaces the entry's expression.
TEST(ReportEnvironmentEditor, EditRunsTheBuilderEmbedded) {
  TDialogs T;
  TQREvEnvironment Env;
  Env.AddFunction(QStringLiteral("RATE"), QStringLiteral("2"));
  T.D.WhileModal([&] {
    auto* Ed = T.D.FindForm<TQREnvironmentEditor>();
    ASSERT_NE(Ed, nullptr);
    T.D.Later(0, [&] {
      auto* B = T.D.FindForm<TQRExpressionBuilder>();
      ASSERT_NE(B, nullptr);
      EXPECT_EQ(B->Parent(), Ed);
      EXPECT_EQ(B->Heading->Caption(), QStringLiteral("RATE"));
      EXPECT_EQ(B->Expr->Text(), QStringLiteral("2"));
      B->Expr->SetText(QStringLiteral("3 + 4"));
      T.D.SavePng(Ed, Png("kez-environment-embedded-builder.png"));
      T.D.Click(B->OK);
    });
    T.D.Click(Ed->EditBtn);
    EXPECT_EQ(Ed->UDFGrid->Cells(1, 1), QStringLiteral("3 + 4"));
    T.D.Click(Ed->VariableOKBtn);
  });
  EditEnvironment(&Env, false, nullptr);
  EXPECT_EQ(Env.Entry(0)->Expression(), QStringLiteral("3 + 4"));
}
