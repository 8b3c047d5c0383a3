object Form7: TForm7
  Left = 0
  Top = 0
  BorderStyle = bsSingle
  Caption = 'Ведение'
  ClientHeight = 185
  ClientWidth = 640
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  OldCreateOrder = False
  Position = poMainFormCenter
  OnActivate = FormActivate
  OnClose = FormClose
  OnCreate = FormCreate
  OnMouseWheelDown = FormMouseWheelDown
  OnMouseWheelUp = FormMouseWheelUp
  PixelsPerInch = 96
  TextHeight = 13
  object GroupBox1: TGroupBox
    Left = 8
    Top = 8
    Width = 624
    Height = 128
    Caption = 'Данные ТМЦ'
    TabOrder = 0
    object Label1: TLabel
      Left = 12
      Top = 27
      Caption = 'Наименование'
    end
    object Edit1: TEdit
      Left = 100
      Top = 24
      Width = 330
      Height = 21
      TabOrder = 0
    end
    object Label2: TLabel
      Left = 448
      Top = 27
      Caption = 'Ед. изм.'
    end
    object cb_msm: TDBLookupComboboxEh
      Left = 500
      Top = 24
      Width = 110
      Height = 21
      TabOrder = 1
      KeyField = 'id'
      ListField = 's_identification'
      ListSource = DataSource1
    end
    object Label3: TLabel
      Left = 12
      Top = 59
      Caption = 'Номенклатура'
    end
    object combo_nomenclature: TDBLookupComboboxEh
      Left = 100
      Top = 56
      Width = 330
      Height = 21
      TabOrder = 2
      KeyField = 'id'
      ListField = 's_caption'
      ListSource = DataSource2
    end
    object Label4: TLabel
      Left = 448
      Top = 59
      Caption = 'Тип'
    end
    object cb_operation_state: TDBLookupComboboxEh
      Left = 500
      Top = 56
      Width = 110
      Height = 21
      TabOrder = 3
      KeyField = 'id'
      ListField = 's_caption'
      ListSource = DataSource3
    end
    object Label5: TLabel
      Left = 12
      Top = 91
      Caption = 'Длина (мм)'
    end
    object Edit3: TDBNumberEditEh
      Left = 100
      Top = 88
      Width = 70
      Height = 21
      DecimalPlaces = 4
      MinValue = 0
      MaxValue = 9999999999999
      TabOrder = 4
      OnKeyPress = Edit2KeyPress
    end
    object Label6: TLabel
      Left = 184
      Top = 91
      Caption = 'Толщина (мм)'
    end
    object Edit4: TDBNumberEditEh
      Left = 262
      Top = 88
      Width = 70
      Height = 21
      DecimalPlaces = 4
      MinValue = 0
      MaxValue = 9999999999999
      TabOrder = 5
      OnKeyPress = Edit2KeyPress
    end
    object Label7: TLabel
      Left = 346
      Top = 91
      Caption = 'Масса'
    end
    object Edit2: TDBNumberEditEh
      Left = 384
      Top = 88
      Width = 70
      Height = 21
      DecimalPlaces = 4
      MinValue = 0
      MaxValue = 9999999999999
      TabOrder = 6
      OnKeyPress = Edit2KeyPress
    end
    object Label8: TLabel
      Left = 466
      Top = 91
      Caption = 'Расход краски'
    end
    object Edit5: TDBNumberEditEh
      Left = 550
      Top = 88
      Width = 60
      Height = 21
      DecimalPlaces = 4
      MinValue = 0
      MaxValue = 9999999999999
      TabOrder = 7
      OnKeyPress = Edit2KeyPress
    end
  end
  object Button1: TButton
    Left = 470
    Top = 148
    Width = 75
    Height = 25
    Default = True
    TabOrder = 1
    Caption = 'Записать'
    OnClick = Button1Click
  end
  object Button2: TButton
    Left = 553
    Top = 148
    Width = 75
    Height = 25
    Cancel = True
    ModalResult = 2
    TabOrder = 2
    Caption = 'Отмена'
  end
  object msm: TADOTable
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    TableName = 'cmn_msm.msm'
    Left = 300
    Top = 8
  end
  object nomenclature: TADOTable
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    IndexFieldNames = 's_caption'
    TableName = 'cmn_inventory_items.nomenclature'
    Left = 340
    Top = 8
  end
  object operation_state: TADOTable
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    Filter = 'id<2'
    TableName = 'cmn_inventory_items.ii_type'
    Left = 380
    Top = 8
  end
  object DataSource1: TDataSource
    DataSet = msm
    Left = 300
    Top = 40
  end
  object DataSource2: TDataSource
    DataSet = nomenclature
    Left = 340
    Top = 40
  end
  object DataSource3: TDataSource
    DataSet = operation_state
    Left = 380
    Top = 40
  end
end
