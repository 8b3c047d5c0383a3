object Form40: TForm40
  Left = 0
  Top = 0
  BorderStyle = bsSingle
  Caption = 'Ведение спецификации (40)'
  ClientHeight = 190
  ClientWidth = 520
  Color = clBtnFace
  OldCreateOrder = False
  Position = poMainFormCenter
  OnCreate = FormCreate
  OnMouseWheelDown = FormMouseWheelDown
  OnMouseWheelUp = FormMouseWheelUp
  PixelsPerInch = 96
  TextHeight = 13
  object GroupBox1: TGroupBox
    Left = 8
    Top = 8
    Width = 504
    Height = 135
    Caption = 'Приходный ордер № '
    TabOrder = 0
    object Label1: TLabel
      Left = 12
      Top = 24
      Caption = 'ТМЦ:'
    end
    object Edit2: TEdit
      Left = 100
      Top = 21
      Width = 300
      Height = 21
      ReadOnly = True
      TabOrder = 0
      OnClick = Button5Click
    end
    object Button5: TButton
      Left = 404
      Top = 20
      Width = 25
      Height = 25
      TabOrder = 1
      OnClick = Button5Click
      Caption = '...'
    end
    object Label2: TLabel
      Left = 12
      Top = 52
      Caption = 'Количество:'
    end
    object Edit3: TDBNumberEditEh
      Left = 100
      Top = 49
      Width = 100
      Height = 21
      DecimalPlaces = 4
      MinValue = 0
      MaxValue = 9999999999999
      TabOrder = 2
      OnKeyPress = Edit3KeyPress
    end
    object Label3: TLabel
      Left = 12
      Top = 80
      Caption = 'Цена:'
    end
    object Edit4: TDBNumberEditEh
      Left = 100
      Top = 77
      Width = 100
      Height = 21
      DecimalPlaces = 4
      DisplayFormat = '0.00##'
      MinValue = 0
      MaxValue = 9999999999999
      TabOrder = 3
      OnKeyPress = Edit3KeyPress
    end
    object Label4: TLabel
      Left = 220
      Top = 52
      Caption = 'Ед. изм.:'
    end
    object cb_msm: TDBLookupComboboxEh
      Left = 280
      Top = 49
      Width = 120
      Height = 21
      KeyField = 'id'
      ListField = 's_identification'
      ListSource = DataSource1
    end
    object Label5: TLabel
      Left = 220
      Top = 80
      Caption = 'Итого:'
    end
    object DBText1: TDBText
      Left = 280
      Top = 80
      Width = 100
      Height = 13
      DataField = 'full_price'
    end
    object Button6: TButton
      Left = 404
      Top = 76
      Width = 25
      Height = 25
      TabOrder = 5
      Caption = '...'
    end
  end
  object Button1: TButton
    Left = 350
    Top = 151
    Width = 75
    Height = 25
    Default = True
    TabOrder = 1
    OnClick = Button1Click
    Caption = 'Записать'
  end
  object Button2: TButton
    Left = 431
    Top = 151
    Width = 75
    Height = 25
    Cancel = True
    ModalResult = 2
    TabOrder = 2
    Caption = 'Отмена'
  end
  object DataSource1: TDataSource
    DataSet = DataModule6.msm
    Left = 20
    Top = 151
  end
end
