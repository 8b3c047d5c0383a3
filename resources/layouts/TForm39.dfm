object Form39: TForm39
  Left = 0
  Top = 0
  BorderStyle = bsSingle
  Caption = 'Ведение приходных ордеров'
  ClientHeight = 215
  ClientWidth = 460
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
    Width = 444
    Height = 160
    Caption = 'Приходный ордер'
    TabOrder = 0
    object Label1: TLabel
      Left = 12
      Top = 24
      Caption = 'Номер:'
    end
    object Edit1: TEdit
      Left = 130
      Top = 21
      Width = 100
      Height = 21
      Enabled = False
      TabOrder = 0
      OnKeyPress = Edit1KeyPress
    end
    object Label2: TLabel
      Left = 12
      Top = 52
      Caption = 'Контрагент:'
    end
    object cb_jur_person: TDBLookupComboboxEh
      Left = 130
      Top = 49
      Width = 300
      Height = 21
      KeyField = 'id'
      ListField = 's_full_caption'
      ListSource = DataSource1
    end
    object Label3: TLabel
      Left = 12
      Top = 80
      Caption = 'Дата:'
    end
    object DateTimePicker1: TDBDateTimeEditEh
      Left = 130
      Top = 77
      Width = 110
      Height = 21
      TabOrder = 2
    end
    object Label4: TLabel
      Left = 12
      Top = 108
      Caption = 'Сопроводит. док-т:'
    end
    object Edit2: TEdit
      Left = 130
      Top = 105
      Width = 150
      Height = 21
      TabOrder = 3
      OnKeyPress = Edit1KeyPress
    end
    object Label5: TLabel
      Left = 12
      Top = 136
      Caption = 'Склад:'
    end
    object cb_department: TDBLookupComboboxEh
      Left = 130
      Top = 133
      Width = 300
      Height = 21
      KeyField = 'id'
      ListField = 's_caption'
      ListSource = DataSource2
    end
  end
  object Button1: TButton
    Left = 290
    Top = 176
    Width = 75
    Height = 25
    Default = True
    TabOrder = 1
    OnClick = Button1Click
    Caption = 'Записать'
  end
  object Button2: TButton
    Left = 371
    Top = 176
    Width = 75
    Height = 25
    Cancel = True
    ModalResult = 2
    TabOrder = 2
    Caption = 'Отмена'
  end
  object jur_person: TADOQuery
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    SQL.Strings = (
      'select jp.* from cmn_contractor.jur_person jp')
    Left = 300
    Top = 176
  end
  object department: TADOQuery
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    SQL.Strings = (
      'SELECT s_caption, s_type, id FROM cmn_department.department d where d.type =2')
    Left = 340
    Top = 176
  end
  object DataSource1: TDataSource
    DataSet = jur_person
    Left = 20
    Top = 176
  end
  object DataSource2: TDataSource
    DataSet = department
    Left = 60
    Top = 176
  end
end
