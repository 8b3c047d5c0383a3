object Form2: TForm2
  Left = 0
  Top = 0
  BorderStyle = bsSingle
  Caption = 'Работники'
  ClientHeight = 257
  ClientWidth = 460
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
    Width = 444
    Height = 200
    Caption = 'Данные о работнике'
    TabOrder = 0
    object Label1: TLabel
      Left = 12
      Top = 27
      Caption = 'Фамилия'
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
      Caption = 'Имя'
    end
    object Edit2: TEdit
      Left = 122
      Top = 52
      Width = 300
      Height = 21
      TabOrder = 1
    end
    object Label3: TLabel
      Left = 12
      Top = 83
      Caption = 'Отчество'
    end
    object Edit3: TEdit
      Left = 122
      Top = 80
      Width = 300
      Height = 21
      TabOrder = 2
    end
    object Label4: TLabel
      Left = 12
      Top = 111
      Caption = 'Подразделение'
    end
    object LCB_department: TDBLookupComboboxEh
      Left = 122
      Top = 108
      Width = 300
      Height = 21
      TabOrder = 3
      KeyField = 'id'
      ListField = 's_caption'
      ListSource = DataSource3
    end
    object Label5: TLabel
      Left = 12
      Top = 139
      Caption = 'Должность'
    end
    object LCB_staffpos: TDBLookupComboboxEh
      Left = 122
      Top = 136
      Width = 300
      Height = 21
      TabOrder = 4
      KeyField = 'id'
      ListField = 's_caption'
      ListSource = DataSource1
    end
    object Label6: TLabel
      Left = 12
      Top = 167
      Caption = 'Роль'
    end
    object LCB_roles: TDBLookupComboboxEh
      Left = 122
      Top = 164
      Width = 300
      Height = 21
      TabOrder = 5
      KeyField = 'id'
      ListField = 's_caption'
      ListSource = DataSource2
    end
  end
  object Button1: TButton
    Left = 290
    Top = 220
    Width = 75
    Height = 25
    Default = True
    TabOrder = 1
    Caption = 'Записать'
    OnClick = Button1Click
  end
  object Button2: TButton
    Left = 373
    Top = 220
    Width = 75
    Height = 25
    Cancel = True
    ModalResult = 2
    TabOrder = 2
    Caption = 'Отмена'
  end
  object staffpos: TADOTable
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    IndexFieldNames = 's_caption'
    TableName = 'hrms_staffpos.staffpos'
    Left = 300
    Top = 8
  end
  object roles: TADOTable
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    IndexFieldNames = 's_caption'
    TableName = 'adm_role.roles'
    Left = 340
    Top = 8
  end
  object department: TADOTable
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    IndexFieldNames = 's_caption'
    TableName = 'cmn_department.department'
    Left = 380
    Top = 8
  end
  object DataSource1: TDataSource
    DataSet = staffpos
    Left = 300
    Top = 40
  end
  object DataSource2: TDataSource
    DataSet = roles
    Left = 340
    Top = 40
  end
  object DataSource3: TDataSource
    DataSet = department
    Left = 380
    Top = 40
  end
  object cmd_person: TADOCommand
    Connection = DataModule6.ADO_DB
    Left = 420
    Top = 8
  end
end
