object Form10: TForm10
  Left = 0
  Top = 0
  BorderIcons = [biSystemMenu]
  BorderStyle = bsSingle
  Caption = 'Операция (10)'
  ClientHeight = 197
  ClientWidth = 400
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
    Width = 384
    Height = 140
    Caption = ''
    TabOrder = 0
    object Label1: TLabel
      Left = 12
      Top = 27
      Caption = '№ по порядку'
    end
    object Edit1: TDBNumberEditEh
      Left = 100
      Top = 24
      Width = 60
      Height = 21
      DecimalPlaces = 0
      MinValue = 0
      MaxValue = 2147483647
      NumbersOnly = True
      TabOrder = 0
      OnKeyPress = Edit1KeyPress
    end
    object Label2: TLabel
      Left = 12
      Top = 55
      Caption = 'Операция'
    end
    object Edit2: TEdit
      Left = 100
      Top = 52
      Width = 230
      Height = 21
      Enabled = False
      ReadOnly = True
      TabOrder = 1
    end
    object Button4: TButton
      Left = 334
      Top = 51
      Width = 25
      Height = 25
      TabOrder = 2
      Caption = '...'
      OnClick = Button4Click
    end
    object Label3: TLabel
      Left = 12
      Top = 83
      Caption = 'Вид'
    end
    object cb_operation_state: TDBLookupComboboxEh
      Left = 100
      Top = 80
      Width = 259
      Height = 21
      TabOrder = 3
      KeyField = 'id'
      ListField = 's_caption'
      ListSource = DataSource1
    end
    object Label4: TLabel
      Left = 12
      Top = 111
      Caption = 'Цена'
    end
    object Edit3: TDBNumberEditEh
      Left = 100
      Top = 108
      Width = 100
      Height = 21
      DecimalPlaces = 4
      DisplayFormat = '0.00##'
      MinValue = 0
      MaxValue = 9999999999999
      TabOrder = 4
      OnKeyPress = Edit3KeyPress
    end
  end
  object Button3: TButton
    Left = 230
    Top = 160
    Width = 75
    Height = 25
    Default = True
    TabOrder = 1
    Caption = 'Записать'
    OnClick = Button1Click
  end
  object Button2: TButton
    Left = 313
    Top = 160
    Width = 75
    Height = 25
    Cancel = True
    ModalResult = 2
    TabOrder = 2
    Caption = 'Отмена'
  end
  object operation_state: TADOTable
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    Filter = 'id<2'
    Filtered = True
    TableName = 'mnf_operation.operation_state'
    Left = 300
    Top = 8
  end
  object DataSource1: TDataSource
    DataSet = operation_state
    Left = 340
    Top = 8
  end
  object max_num: TADOQuery
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    Parameters = <
      item
        Name = 'id_pt'
        DataType = ftInteger
        Size = -1
        Value = Null
      end>
    SQL.Strings = (
      'select (case when max(o.orderby) is null then 0 else max(o.orderby) end) +1 as orderby from mnf_operation.operation o '
      'where o.id_proc_tech=:id_pt')
    Left = 300
    Top = 40
  end
  object norm_ins: TADOCommand
    CommandText = 'insert into accounts_dep.norm(o_id, price) values (:o_id, :price)'
    Connection = DataModule6.ADO_DB
    Parameters = <
      item
        Name = 'o_id'
        DataType = ftInteger
        Size = -1
        Value = Null
      end
      item
        Name = 'price'
        DataType = ftFloat
        Size = -1
        Value = Null
      end>
    Left = 340
    Top = 40
  end
end
