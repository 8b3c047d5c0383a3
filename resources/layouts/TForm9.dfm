object Form9: TForm9
  Left = 0
  Top = 0
  BorderStyle = bsDialog
  Caption = 'Ведение оераций'
  ClientHeight = 145
  ClientWidth = 440
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  OldCreateOrder = False
  Position = poMainFormCenter
  OnActivate = FormActivate
  OnCreate = FormCreate
  PixelsPerInch = 96
  TextHeight = 13
  object GroupBox1: TGroupBox
    Left = 8
    Top = 8
    Width = 424
    Height = 88
    Caption = ''
    TabOrder = 0
    object Label1: TLabel
      Left = 12
      Top = 27
      Caption = 'Операция'
    end
    object Edit1: TEdit
      Left = 92
      Top = 24
      Width = 320
      Height = 21
      TabOrder = 0
    end
    object Label2: TLabel
      Left = 12
      Top = 55
      Caption = 'Описание'
    end
    object Edit2: TEdit
      Left = 92
      Top = 52
      Width = 320
      Height = 21
      TabOrder = 1
    end
  end
  object Button1: TButton
    Left = 270
    Top = 108
    Width = 75
    Height = 25
    Default = True
    TabOrder = 1
    Caption = 'Записать'
    OnClick = Button1Click
  end
  object Button2: TButton
    Left = 353
    Top = 108
    Width = 75
    Height = 25
    Cancel = True
    ModalResult = 2
    TabOrder = 2
    Caption = 'Отмена'
  end
end
