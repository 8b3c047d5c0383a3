object QRExpressionBuilder: TQRExpressionBuilder
  Left = 0
  Top = 0
  BorderStyle = bsDialog
  Caption = 'Expression builder'
  ClientHeight = 300
  ClientWidth = 480
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  KeyPreview = True
  OldCreateOrder = False
  Position = poScreenCenter
  OnActivate = FormActivate
  OnClose = FormClose
  OnCreate = FormCreate
  OnKeyDown = FormKeyDown
  PixelsPerInch = 96
  TextHeight = 13
  object DataFieldPage: TPanel
    Left = 0
    Top = 0
    Width = 480
    Height = 300
    BevelOuter = bvNone
    TabOrder = 0
    object DataSetsLabel: TLabel
      Left = 16
      Top = 12
      Width = 200
      Height = 13
      Caption = 'Select dataset'
    end
    object AvailableDatasets: TListBox
      Left = 16
      Top = 30
      Width = 210
      Height = 220
      ItemHeight = 13
      TabOrder = 0
      OnClick = AvailableDatasetsClick
    end
    object FieldsLabel: TLabel
      Left = 250
      Top = 12
      Width = 200
      Height = 13
      Caption = 'Select field'
    end
    object AvailableFields: TListBox
      Left = 250
      Top = 30
      Width = 210
      Height = 220
      ItemHeight = 13
      TabOrder = 1
    end
      object DataFieldOK: TButton
        Left = 300
        Top = 262
        Width = 75
        Height = 25
        Caption = 'OK'
        OnClick = SubPageOKClick
      end
      object DataFieldCancel: TButton
        Left = 385
        Top = 262
        Width = 75
        Height = 25
        Caption = 'Cancel'
        OnClick = SubPageCancelClick
      end
  end
  object FunctionPage: TPanel
    Left = 0
    Top = 0
    Width = 480
    Height = 300
    BevelOuter = bvNone
    TabOrder = 0
    object Categories: TListBox
      Left = 16
      Top = 16
      Width = 140
      Height = 180
      ItemHeight = 13
      Items.Strings = (
        'All'
        'Date & time'
        'Math & trig'
        'Statistical'
        'Database'
        'Logical'
        'Information'
        'Other')
      TabOrder = 0
      OnClick = CategoriesClick
    end
    object AvailableFunc: TListBox
      Left = 170
      Top = 16
      Width = 290
      Height = 180
      ItemHeight = 13
      TabOrder = 1
      OnClick = AvailableFuncClick
    end
    object FuncName: TLabel
      Left = 16
      Top = 206
      Width = 444
      Height = 13
      Font.Charset = DEFAULT_CHARSET
      Font.Color = clWindowText
      Font.Height = -11
      Font.Name = 'Tahoma'
      Font.Style = [fsBold]
      ParentFont = False
    end
    object FuncDescription: TLabel
      Left = 16
      Top = 224
      Width = 444
      Height = 30
      AutoSize = False
      WordWrap = True
    end
      object FuncContinue: TButton
        Left = 300
        Top = 262
        Width = 75
        Height = 25
        Caption = 'Continue'
        OnClick = SubPageOKClick
      end
      object FuncCancel: TButton
        Left = 385
        Top = 262
        Width = 75
        Height = 25
        Caption = 'Cancel'
        OnClick = SubPageCancelClick
      end
  end
  object FuncParamsPage: TPanel
    Left = 0
    Top = 0
    Width = 480
    Height = 300
    BevelOuter = bvNone
    TabOrder = 0
    object CopyFuncName: TLabel
      Left = 16
      Top = 12
      Width = 444
      Height = 13
      Font.Charset = DEFAULT_CHARSET
      Font.Color = clWindowText
      Font.Height = -11
      Font.Name = 'Tahoma'
      Font.Style = [fsBold]
      ParentFont = False
    end
    object CopyFuncDescription: TLabel
      Left = 16
      Top = 30
      Width = 444
      Height = 30
      AutoSize = False
      WordWrap = True
    end
    object FuncParamSB: TScrollBox
      Left = 16
      Top = 64
      Width = 444
      Height = 188
      TabOrder = 0
    end
      object ParamsOK: TButton
        Left = 300
        Top = 262
        Width = 75
        Height = 25
        Caption = 'OK'
        OnClick = SubPageOKClick
      end
      object ParamsCancel: TButton
        Left = 385
        Top = 262
        Width = 75
        Height = 25
        Caption = 'Cancel'
        OnClick = SubPageCancelClick
      end
  end
  object VariablePage: TPanel
    Left = 0
    Top = 0
    Width = 480
    Height = 300
    BevelOuter = bvNone
    TabOrder = 0
    object AvailableVariables: TListBox
      Left = 16
      Top = 16
      Width = 220
      Height = 236
      ItemHeight = 13
      TabOrder = 0
      OnClick = AvailableVariablesClick
    end
    object VariableValue: TLabel
      Left = 250
      Top = 16
      Width = 210
      Height = 120
      AutoSize = False
      WordWrap = True
    end
      object ModifyVariables: TButton
        Left = 16
        Top = 262
        Width = 120
        Height = 25
        Caption = '&Modify variables'
        OnClick = ModifyVariablesClick
      end
      object VariableOK: TButton
        Left = 300
        Top = 262
        Width = 75
        Height = 25
        Caption = 'OK'
        OnClick = SubPageOKClick
      end
      object VariableCancel: TButton
        Left = 385
        Top = 262
        Width = 75
        Height = 25
        Caption = 'Cancel'
        OnClick = SubPageCancelClick
      end
  end
  object MainPage: TPanel
    Left = 0
    Top = 0
    Width = 480
    Height = 300
    BevelOuter = bvNone
    TabOrder = 0
    object Heading: TLabel
      Left = 20
      Top = 16
      Width = 300
      Height = 13
      Caption = 'Enter expression:'
    end
    object InsertGroup: TGroupBox
      Left = 20
      Top = 136
      Width = 440
      Height = 116
      Caption = 'Insert at cursor position'
      TabOrder = 1
      object InsertDataFieldBtn: TButton
        Left = 12
        Top = 22
        Width = 130
        Height = 25
        Caption = '&Database field'
        OnClick = InsertDataFieldBtnClick
      end
      object InsertFunctionBtn: TButton
        Left = 12
        Top = 52
        Width = 130
        Height = 25
        Caption = '&Function'
        OnClick = InsertFunctionBtnClick
      end
      object InsertVariableBtn: TButton
        Left = 12
        Top = 82
        Width = 130
        Height = 25
        Caption = '&Variable'
        OnClick = InsertVariableBtnClick
      end
      object AddPlus: TButton
        Left = 160
        Top = 22
        Width = 50
        Height = 25
        Caption = '+'
        OnClick = OperatorClick
      end
      object AddMinus: TButton
        Left = 214
        Top = 22
        Width = 50
        Height = 25
        Caption = '-'
        OnClick = OperatorClick
      end
      object AddMul: TButton
        Left = 268
        Top = 22
        Width = 50
        Height = 25
        Caption = '*'
        OnClick = OperatorClick
      end
      object AddDiv: TButton
        Left = 322
        Top = 22
        Width = 50
        Height = 25
        Caption = '/'
        OnClick = OperatorClick
      end
      object AddEqual: TButton
        Left = 376
        Top = 22
        Width = 50
        Height = 25
        Caption = '='
        OnClick = OperatorClick
      end
      object AddSmaller: TButton
        Left = 160
        Top = 52
        Width = 50
        Height = 25
        Caption = '<'
        OnClick = OperatorClick
      end
      object AddLarger: TButton
        Left = 214
        Top = 52
        Width = 50
        Height = 25
        Caption = '>'
        OnClick = OperatorClick
      end
      object AddNotEqual: TButton
        Left = 268
        Top = 52
        Width = 50
        Height = 25
        Caption = '<>'
        OnClick = OperatorClick
      end
      object AddLessEqual: TButton
        Left = 322
        Top = 52
        Width = 50
        Height = 25
        Caption = '<='
        OnClick = OperatorClick
      end
      object AddGreaterEqual: TButton
        Left = 376
        Top = 52
        Width = 50
        Height = 25
        Caption = '>='
        OnClick = OperatorClick
      end
      object AddNot: TButton
        Left = 160
        Top = 82
        Width = 50
        Height = 25
        Caption = 'Not'
        OnClick = OperatorClick
      end
      object AddAnd: TButton
        Left = 214
        Top = 82
        Width = 50
        Height = 25
        Caption = 'And'
        OnClick = OperatorClick
      end
      object AddOr: TButton
        Left = 268
        Top = 82
        Width = 50
        Height = 25
        Caption = 'Or'
        OnClick = OperatorClick
      end
    end
    object ValidateBtn: TButton
      Left = 376
      Top = 16
      Width = 84
      Height = 25
      Caption = 'Valida&te'
      OnClick = ValidateBtnClick
    end
    object Clear: TButton
      Left = 376
      Top = 46
      Width = 84
      Height = 25
      Caption = '&Clear'
      OnClick = ClearClick
    end
    object OK: TButton
      Left = 300
      Top = 262
      Width = 75
      Height = 25
      Caption = 'OK'
      OnClick = OKClick
    end
    object Cancel: TButton
      Left = 385
      Top = 262
      Width = 75
      Height = 25
      Caption = 'Cancel'
      OnClick = CancelClick
    end
  end
end
