object QRXSearchDlg: TQRXSearchDlg
  Left = 0
  Top = 0
  BorderIcons = []
  BorderStyle = bsDialog
  Caption = 'ZUZ Text Search'
  ClientHeight = 118
  ClientWidth = 305
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  Position = poOwnerFormCenter
  PixelsPerInch = 96
  TextHeight = 13
  object Label1: TLabel
    Left = 8
    Top = 8
    Width = 289
    Height = 13
    Caption = 'Search for :'
  end
  object Edit1: TEdit
    Left = 8
    Top = 26
    Width = 289
    Height = 21
    TabOrder = 0
  end
  object CheckBox1: TCheckBox
    Left = 8
    Top = 56
    Width = 150
    Height = 17
    Caption = 'Match Case'
    TabOrder = 1
  end
  object SpeedButton1: TSpeedButton
    Left = 8
    Top = 84
    Width = 113
    Height = 25
    Caption = 'Cancel'
    OnClick = SpeedButton1Click
  end
  object SpeedButton2: TSpeedButton
    Left = 184
    Top = 84
    Width = 113
    Height = 25
    Caption = 'Search'
    OnClick = SpeedButton2Click
  end
end
