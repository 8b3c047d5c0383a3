object QREnvironmentEditor: TQREnvironmentEditor
  Left = 0
  Top = 0
  BorderStyle = bsDialog
  Caption = 'User Defined Functions Edtor'
  ClientHeight = 330
  ClientWidth = 480
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  OldCreateOrder = False
  Position = poScreenCenter
  OnClose = FormClose
  OnCreate = FormCreate
  PixelsPerInch = 96
  TextHeight = 13
  object UDFGrid: TStringGrid
    Left = 12
    Top = 40
    Width = 350
    Height = 200
    ColCount = 2
    DefaultColWidth = 110
    FixedCols = 0
    RowCount = 2
    Options = [goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goEditing]
    TabOrder = 0
    ColWidths = (
      110
      234)
  end
  object LocalCB: TRadioButton
    Left = 12
    Top = 12
    Width = 140
    Height = 17
    Caption = '&Local defines'
    TabOrder = 1
    OnClick = ScopeClick
  end
  object GlobalCB: TRadioButton
    Left = 170
    Top = 12
    Width = 140
    Height = 17
    Caption = '&Global defines'
    TabOrder = 2
    OnClick = ScopeClick
  end
  object AddBtn: TButton
    Left = 376
    Top = 40
    Width = 80
    Height = 25
    Caption = '&Add'
    OnClick = AddBtnClick
  end
  object EditBtn: TButton
    Left = 376
    Top = 72
    Width = 80
    Height = 25
    Caption = '&Edit'
    OnClick = EditBtnClick
  end
  object DeleteBtn: TButton
    Left = 376
    Top = 104
    Width = 80
    Height = 25
    Caption = '&Delete'
    OnClick = DeleteBtnClick
  end
  object VariableOKBtn: TButton
    Left = 376
    Top = 215
    Width = 80
    Height = 25
    Caption = 'Close'
    OnClick = VariableOKBtnClick
  end
  object NewEntryGB: TGroupBox
    Left = 12
    Top = 248
    Width = 444
    Height = 74
    Caption = 'New entry'
    TabOrder = 7
    object NameLabel: TLabel
      Left = 10
      Top = 20
      Width = 60
      Height = 13
      Caption = 'Name'
    end
    object Name: TEdit
      Left = 10
      Top = 38
      Width = 100
      Height = 21
      TabOrder = 0
    end
    object ExpressionLabel: TLabel
      Left = 118
      Top = 20
      Width = 80
      Height = 13
      Caption = 'Expression'
    end
    object Expression: TEdit
      Left = 118
      Top = 38
      Width = 150
      Height = 21
      TabOrder = 1
    end
    object NewExprBtn: TButton
      Left = 272
      Top = 38
      Width = 24
      Height = 21
      Caption = '...'
      OnClick = NewExprBtnClick
    end
    object NewOKBtn: TButton
      Left = 304
      Top = 36
      Width = 60
      Height = 25
      Caption = '&OK'
      OnClick = NewOKBtnClick
    end
    object NewCancelBtn: TButton
      Left = 370
      Top = 36
      Width = 64
      Height = 25
      Caption = '&Cancel'
      OnClick = NewCancelBtnClick
    end
  end
end
