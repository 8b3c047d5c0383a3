object Form43: TForm43
  Left = 0
  Top = 0
  BorderStyle = bsSingle
  Caption = 'Ведение данных'
  ClientHeight = 185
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
    Height = 132
    Caption = 'Заявка в производство'
    TabOrder = 0
    object Label1: TLabel
      Left = 12
      Top = 24
      Caption = 'Контрагент:'
    end
    object cb_jur_person: TDBLookupComboboxEh
      Left = 110
      Top = 21
      Width = 320
      Height = 21
      KeyField = 'id'
      ListField = 's_full_caption'
      ListSource = DataSource1
    end
    object Label2: TLabel
      Left = 12
      Top = 52
      Caption = 'Дата пр-ва:'
    end
    object DateTimePicker1: TDBDateTimeEditEh
      Left = 110
      Top = 49
      Width = 110
      Height = 21
      TabOrder = 1
    end
    object Label3: TLabel
      Left = 12
      Top = 80
      Caption = 'Исполнитель:'
    end
    object cb_person: TDBLookupComboboxEh
      Left = 110
      Top = 77
      Width = 320
      Height = 21
      KeyField = 'id'
      ListField = 's_caption'
      ListSource = DataSource2
    end
    object Label4: TLabel
      Left = 12
      Top = 108
      Caption = 'Дата отгрузки:'
    end
    object DateTimePicker2: TDBDateTimeEditEh
      Left = 110
      Top = 105
      Width = 110
      Height = 21
      TabOrder = 3
    end
  end
  object Button1: TButton
    Left = 290
    Top = 148
    Width = 75
    Height = 25
    Default = True
    TabOrder = 1
    OnClick = Button1Click
    Caption = 'Записать'
  end
  object Button2: TButton
    Left = 371
    Top = 148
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
      'select jp.* from cmn_contractor.jur_person jp order by s_full_caption')
    Left = 300
    Top = 148
  end
  object person: TADOQuery
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    SQL.Strings = (
      'SELECT s_caption, id FROM cmn_contractor.person where b_employee = true'
      'order by s_caption')
    Left = 340
    Top = 148
  end
  object DataSource1: TDataSource
    DataSet = jur_person
    Left = 20
    Top = 148
  end
  object DataSource2: TDataSource
    DataSet = person
    Left = 60
    Top = 148
  end
end
