object Form14: TForm14
  Left = 0
  Top = 0
  BorderStyle = bsSingle
  Scaled = False
  Caption = 'Ведение контрагентов'
  ClientHeight = 173
  ClientWidth = 490
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  OldCreateOrder = False
  Position = poMainFormCenter
  OnCreate = FormCreate
  PixelsPerInch = 96
  TextHeight = 13
  object GroupBox1: TGroupBox
    Left = 8
    Top = 8
    Width = 474
    Height = 116
    Caption = 'Данные о позиции'
    TabOrder = 0
    object Label1: TLabel
      Left = 12
      Top = 27
      Caption = 'Наименование'
    end
    object Edit2: TEdit
      Left = 122
      Top = 24
      Width = 330
      Height = 21
      TabOrder = 0
    end
    object Label2: TLabel
      Left = 12
      Top = 55
      Caption = 'Полное ниамен.'
    end
    object Edit1: TEdit
      Left = 122
      Top = 52
      Width = 330
      Height = 21
      TabOrder = 1
    end
    object Label3: TLabel
      Left = 12
      Top = 83
      Caption = 'ИНН'
    end
    object Edit3: TEdit
      Left = 122
      Top = 80
      Width = 130
      Height = 21
      TabOrder = 2
    end
    object Label4: TLabel
      Left = 272
      Top = 83
      Caption = 'ОГРН'
    end
    object Edit4: TEdit
      Left = 312
      Top = 80
      Width = 140
      Height = 21
      TabOrder = 3
    end
  end
  object Button5: TButton
    Left = 320
    Top = 136
    Width = 75
    Height = 25
    Default = True
    TabOrder = 1
    Caption = 'Записать'
    OnClick = Button5Click
  end
  object Button6: TButton
    Left = 403
    Top = 136
    Width = 75
    Height = 25
    Cancel = True
    ModalResult = 2
    TabOrder = 2
    Caption = 'Отмена'
  end
end
