object CalculatorEh: TCalculatorEh
  Left = 0
  Top = 0
  Width = 233
  Height = 154
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  PixelsPerInch = 96
  TextHeight = 13
  object Panel1: TPanel
    Left = 5
    Top = 4
    Width = 222
    Height = 21
    BevelOuter = bvNone
    BorderWidth = 2
    Color = clWindow
    ParentBackground = False
    TabOrder = 0
    object TextBox: TLabel
      Left = 2
      Top = 2
      Width = 218
      Height = 17
      Align = alClient
      Alignment = taRightJustify
      AutoSize = False
      Caption = '0'
      Layout = tlCenter
    end
  end
  object sp7: TSpeedButtonEh
    Tag = 1
    Left = 5
    Top = 29
    Width = 34
    Height = 28
    Caption = '7'
    Flat = True
  end
  object sp8: TSpeedButtonEh
    Tag = 2
    Left = 43
    Top = 29
    Width = 34
    Height = 28
    Caption = '8'
    Flat = True
  end
  object sp9: TSpeedButtonEh
    Tag = 3
    Left = 81
    Top = 29
    Width = 34
    Height = 28
    Caption = '9'
    Flat = True
  end
  object spDiv: TSpeedButtonEh
    Tag = 4
    Left = 119
    Top = 29
    Width = 34
    Height = 28
    Caption = '/'
    Flat = True
  end
  object spSqrt: TSpeedButtonEh
    Tag = 5
    Left = 157
    Top = 29
    Width = 34
    Height = 28
    Caption = 'sqrt'
    Flat = True
  end
  object spClear: TSpeedButtonEh
    Tag = 6
    Left = 195
    Top = 29
    Width = 34
    Height = 59
    Caption = 'C'
    Flat = True
  end
  object sp4: TSpeedButtonEh
    Tag = 7
    Left = 5
    Top = 60
    Width = 34
    Height = 28
    Caption = '4'
    Flat = True
  end
  object sp5: TSpeedButtonEh
    Tag = 8
    Left = 43
    Top = 60
    Width = 34
    Height = 28
    Caption = '5'
    Flat = True
  end
  object sp6: TSpeedButtonEh
    Tag = 9
    Left = 81
    Top = 60
    Width = 34
    Height = 28
    Caption = '6'
    Flat = True
  end
  object spMul: TSpeedButtonEh
    Tag = 10
    Left = 119
    Top = 60
    Width = 34
    Height = 28
    Caption = '*'
    Flat = True
  end
  object spPercent: TSpeedButtonEh
    Tag = 11
    Left = 157
    Top = 60
    Width = 34
    Height = 28
    Caption = '%'
    Flat = True
  end
  object sp1: TSpeedButtonEh
    Tag = 13
    Left = 5
    Top = 91
    Width = 34
    Height = 28
    Caption = '1'
    Flat = True
  end
  object sp2: TSpeedButtonEh
    Tag = 14
    Left = 43
    Top = 91
    Width = 34
    Height = 28
    Caption = '2'
    Flat = True
  end
  object sp3: TSpeedButtonEh
    Tag = 15
    Left = 81
    Top = 91
    Width = 34
    Height = 28
    Caption = '3'
    Flat = True
  end
  object spMinus: TSpeedButtonEh
    Tag = 16
    Left = 119
    Top = 91
    Width = 34
    Height = 28
    Caption = '-'
    Flat = True
  end
  object spRecip: TSpeedButtonEh
    Tag = 17
    Left = 157
    Top = 91
    Width = 34
    Height = 28
    Caption = '1/x'
    Flat = True
  end
  object spBack: TSpeedButtonEh
    Tag = 18
    Left = 195
    Top = 91
    Width = 34
    Height = 28
    Caption = '<-'
    Flat = True
  end
  object sp0: TSpeedButtonEh
    Tag = 19
    Left = 5
    Top = 122
    Width = 34
    Height = 28
    Caption = '0'
    Flat = True
  end
  object spSign: TSpeedButtonEh
    Tag = 20
    Left = 43
    Top = 122
    Width = 34
    Height = 28
    Caption = '+/-'
    Flat = True
  end
  object spDecimal: TSpeedButtonEh
    Tag = 21
    Left = 81
    Top = 122
    Width = 34
    Height = 28
    Caption = '.'
    Flat = True
  end
  object spPlus: TSpeedButtonEh
    Tag = 22
    Left = 119
    Top = 122
    Width = 34
    Height = 28
    Caption = '+'
    Flat = True
  end
  object spEqual: TSpeedButtonEh
    Tag = 23
    Left = 157
    Top = 122
    Width = 72
    Height = 28
    Caption = 'Ok'
    Flat = True
  end
end
