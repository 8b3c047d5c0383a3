object Form31: TForm31
  Left = 0
  Top = 0
  BorderStyle = bsSingle
  Caption = 'Ведение подразделений (31)'
  ClientHeight = 233
  ClientWidth = 460
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  OldCreateOrder = False
  Position = poMainFormCenter
  OnClose = FormClose
  OnCreate = FormCreate
  OnMouseWheelDown = FormMouseWheelDown
  OnMouseWheelUp = FormMouseWheelUp
  PixelsPerInch = 96
  TextHeight = 13
  object GroupBox1: TGroupBox
    Left = 8
    Top = 8
    Width = 444
    Height = 176
    Caption = 'Данные о позиции'
    TabOrder = 0
    object Label1: TLabel
      Left = 12
      Top = 27
      Caption = 'Наименование'
    end
    object Edit1: TEdit
      Left = 122
      Top = 24
      Width = 300
      Height = 21
      TabOrder = 0
    end
    object Label2: TLabel
      Left = 12
      Top = 55
      Caption = 'Описание'
    end
    object Edit2: TEdit
      Left = 122
      Top = 52
      Width = 300
      Height = 21
      TabOrder = 1
    end
    object Label4: TLabel
      Left = 12
      Top = 83
      Caption = 'Род. подразделение'
    end
    object p_department: TDBLookupComboboxEh
      Left = 122
      Top = 80
      Width = 300
      Height = 21
      TabOrder = 2
      KeyField = 'id'
      ListField = 's_caption'
      ListSource = DataSource1
    end
    object CheckBox1: TCheckBox
      Left = 122
      Top = 110
      Width = 97
      Height = 17
      Caption = 'Склад'
      TabOrder = 3
      OnClick = CheckBox1Click
    end
    object Label3: TLabel
      Left = 12
      Top = 139
      Enabled = False
      Caption = 'Тип склада'
    end
    object type_combo: TDBComboBoxEh
      Left = 122
      Top = 136
      Width = 200
      Height = 21
      LimitTextToListValues = True
      Enabled = False
      TabOrder = 4
      Items.Strings = (
        'Склад ГП'
        'Склад заготовок'
        'Склад сырья')
    end
  end
  object Button1: TButton
    Left = 290
    Top = 196
    Width = 75
    Height = 25
    Default = True
    TabOrder = 1
    Caption = 'Записать'
    OnClick = Button1Click
  end
  object Button2: TButton
    Left = 373
    Top = 196
    Width = 75
    Height = 25
    Cancel = True
    ModalResult = 2
    TabOrder = 2
    Caption = 'Отмена'
  end
  object cb_department: TADOTable
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    IndexFieldNames = 's_caption'
    TableName = 'cmn_department.department'
    Left = 360
    Top = 8
  end
  object DataSource1: TDataSource
    DataSet = cb_department
    Left = 400
    Top = 8
  end
end
