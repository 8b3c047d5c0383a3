object QRLabelEditorForm: TQRLabelEditorForm
  Left = 0
  Top = 0
  BorderStyle = bsDialog
  Caption = 'Text Settings'
  ClientHeight = 170
  ClientWidth = 330
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  OldCreateOrder = False
  Position = poScreenCenter
  PixelsPerInch = 96
  TextHeight = 13
  object ValueLabel: TLabel
    Left = 12
    Top = 12
    Width = 40
    Height = 13
    Caption = 'Value'
  end
  object Value: TEdit
    Left = 12
    Top = 28
    Width = 270
    Height = 21
    TabOrder = 0
  end
  object WidthLabel: TLabel
    Left = 12
    Top = 60
    Width = 40
    Height = 13
    Caption = 'Width'
  end
  object Width: TMaskEdit
    Left = 12
    Top = 76
    Width = 60
    Height = 21
    EditMask = '9999;0; '
    MaxLength = 4
    TabOrder = 1
  end
  object HeightLabel: TLabel
    Left = 90
    Top = 60
    Width = 40
    Height = 13
    Caption = 'Height'
  end
  object Height: TMaskEdit
    Left = 90
    Top = 76
    Width = 60
    Height = 21
    EditMask = '9999;0; '
    MaxLength = 4
    TabOrder = 2
  end
  object AutoSize: TCheckBox
    Left = 170
    Top = 60
    Width = 140
    Height = 17
    Caption = 'Auto size'
    TabOrder = 3
  end
  object Stretch: TCheckBox
    Left = 170
    Top = 80
    Width = 140
    Height = 17
    Caption = 'Stretch'
    TabOrder = 4
  end
  object Transparent: TCheckBox
    Left = 170
    Top = 100
    Width = 140
    Height = 17
    Caption = 'Transparent'
    TabOrder = 5
  end
  object OKBtn: TButton
    Left = 160
    Top = 136
    Width = 75
    Height = 25
    Caption = 'OK'
    Default = True
    ModalResult = 1
    TabOrder = 6
  end
  object CancelBtn: TButton
    Left = 245
    Top = 136
    Width = 75
    Height = 25
    Cancel = True
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 7
  end
end
