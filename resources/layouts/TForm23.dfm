object Form23: TForm23
  Left = 0
  Top = 0
  BorderStyle = bsSingle
  Caption = 'Авторизация'
  ClientHeight = 186
  ClientWidth = 336
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  OldCreateOrder = False
  Position = poScreenCenter
  Visible = True
  OnActivate = FormActivate
  OnCreate = FormCreate
  PixelsPerInch = 96
  TextHeight = 13
  object Label3: TLabel
    Left = 16
    Top = 12
    Width = 304
    Height = 13
    AutoSize = False
    Caption = 'Сервер: , БД: '
  end
  object Label1: TLabel
    Left = 16
    Top = 44
    Width = 30
    Height = 13
    Caption = 'Логин'
  end
  object Label2: TLabel
    Left = 16
    Top = 76
    Width = 37
    Height = 13
    Caption = 'Пароль'
  end
  object Label4: TLabel
    Left = 16
    Top = 108
    Width = 29
    Height = 13
    Caption = 'Стиль'
  end
  object Edit1: TEdit
    Left = 80
    Top = 40
    Width = 240
    Height = 21
    TabOrder = 0
  end
  object Edit2: TEdit
    Left = 80
    Top = 72
    Width = 240
    Height = 21
    PasswordChar = '*'
    TabOrder = 1
  end
  object ComboBox1: TDBComboBoxEh
    Left = 80
    Top = 104
    Width = 240
    Height = 22
    LimitTextToListValues = True
    TabOrder = 2
    TabStop = False
    OnChange = ComboBox1Change
  end
  object Button1: TButton
    Left = 164
    Top = 146
    Width = 75
    Height = 25
    Caption = 'Вход'
    Default = True
    TabOrder = 3
    OnClick = Button1Click
  end
  object Button2: TButton
    Left = 245
    Top = 146
    Width = 75
    Height = 25
    Cancel = True
    Caption = 'Отмена'
    TabOrder = 4
    OnClick = Button2Click
  end
  object Timer1: TTimer
    Enabled = False
    Interval = 5500
    OnTimer = Timer1Timer
    Left = 24
    Top = 136
  end
end
