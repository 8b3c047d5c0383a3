// The environment editor: lists, adds and edits the named expressions of a report's local environment or of the
// global one.
#pragma once

#include "framework/controls/ExtCtrls.h"
#include "framework/controls/Forms.h"
#include "framework/controls/Grids.h"
#include "framework/controls/StdCtrls.h"
#include "report/core/QREvaluator.h"

class TQRExpressionBuilder;

class TQREnvironmentEditor : public TForm {
  DECLARE_CLASS(TQREnvironmentEditor, TForm)
 public:
  explicit TQREnvironmentEditor(TComponent* AOwner) : TForm(AOwner) {}

  TStringGrid* UDFGrid = nullptr;
  TRadioButton *LocalCB = nullptr, *GlobalCB = nullptr;
  TButton *AddBtn = nullptr, *EditBtn = nullptr, *DeleteBtn = nullptr, *VariableOKBtn = nullptr;
  TGroupBox* NewEntryGB = nullptr;
  TEdit *Name = nullptr, *Expression = nullptr;
  TButton *NewExprBtn = nullptr, *NewOKBtn = nullptr, *NewCancelBtn = nullptr;

  TQREvEnvironment* FEnvironment = nullptr;
  bool CloseDialog = false;
  Integer NewResult = 0;

  // The local environment when LocalCB is checked, else the global one.
  TQREvEnvironment* Current() const;
  void FillGrid();
  // Renames entry Row (from 1) to the upper-cased Value, or replaces its expression (Col 1) unless the
  // environment is in use.
  void CellEdited(Integer Col, Integer Row, const String& Value);

  void FormCreate(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void AddBtnClick(TObject* Sender);
  void EditBtnClick(TObject* Sender);
  void DeleteBtnClick(TObject* Sender);
  void VariableOKBtnClick(TObject* Sender);
  void ScopeClick(TObject* Sender);
  void NewExprBtnClick(TObject* Sender);
  void NewOKBtnClick(TObject* Sender);
  void NewCancelBtnClick(TObject* Sender);
};

void EditEnvironment(TQREvEnvironment* Environment, bool AllowGlobal, TQRExpressionBuilder* Builder);
