object fEditPivotField: TfEditPivotField
  Left = 300
  Top = 200
  BorderStyle = bsDialog
  Caption = 'Value field'
  ClientHeight = 314
  ClientWidth = 353
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  Position = poScreenCenter
  OnCreate = FormCreate
  PixelsPerInch = 96
  TextHeight = 13
  object lFieldName: TLabel
    Left = 8
    Top = 8
    Width = 337
    Height = 13
    AutoSize = False
    Caption = 'lFieldName'
  end
  object fAggrFunc: TLabel
    Left = 8
    Top = 32
    Width = 60
    Height = 13
    Caption = 'Function:'
  end
  object ListBox1: TListBox
    Left = 8
    Top = 49
    Width = 337
    Height = 169
    ItemHeight = 13
    TabOrder = 0
  end
  object lDisplayFormat: TLabel
    Left = 8
    Top = 228
    Width = 80
    Height = 13
    Caption = 'Number format:'
  end
  object cbDisplayFormat: TDBComboBoxEh
    Left = 8
    Top = 245
    Width = 337
    Height = 21
    TabOrder = 1
  end
  object bOk: TButton
    Left = 189
    Top = 281
    Width = 75
    Height = 25
    Caption = 'OK'
    Default = True
    ModalResult = 1
    TabOrder = 2
  end
  object bCancel: TButton
    Left = 270
    Top = 281
    Width = 75
    Height = 25
    Cancel = True
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 3
  end
end
