object Form33: TForm33
  Left = 0
  Top = 0
  Caption = 'Список операций (33)'
  ClientHeight = 480
  ClientWidth = 720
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
    Left = 0
    Top = 0
    Width = 720
    Height = 113
    Align = alTop
    Caption = 'Техпроцесс № '
    TabOrder = 0
    object Label1: TLabel
      Left = 12
      Top = 25
      Caption = 'Изделие:'
    end
    object Edit2: TEdit
      Left = 122
      Top = 22
      Width = 300
      Height = 21
      Enabled = False
      TabOrder = 0
    end
    object Button5: TButton
      Left = 426
      Top = 21
      Width = 25
      Height = 25
      TabOrder = 1
      Caption = '...'
      OnClick = Button5Click
    end
    object Label2: TLabel
      Left = 12
      Top = 53
      Caption = 'Исходный ТМЦ:'
    end
    object Edit4: TEdit
      Left = 122
      Top = 50
      Width = 300
      Height = 21
      Enabled = False
      TabOrder = 2
    end
    object Button7: TButton
      Left = 426
      Top = 49
      Width = 25
      Height = 25
      TabOrder = 3
      Caption = '...'
      OnClick = Button7Click
    end
    object Label3: TLabel
      Left = 12
      Top = 81
      Caption = 'Наименование ТП:'
    end
    object Edit3: TEdit
      Left = 122
      Top = 78
      Width = 329
      Height = 21
      TabOrder = 4
    end
    object Label4: TLabel
      Left = 480
      Top = 25
      Caption = 'Итого:'
    end
    object DBText1: TDBText
      Left = 530
      Top = 25
      Width = 100
      Height = 13
      DataField = 'full_price'
      DataSource = DataSource2
      Font.Charset = DEFAULT_CHARSET
      Font.Color = clWindowText
      Font.Height = -11
      Font.Name = 'Tahoma'
      Font.Style = [fsBold]
      ParentFont = False
    end
    object Button6: TButton
      Left = 480
      Top = 76
      Width = 90
      Height = 25
      TabOrder = 5
      Caption = 'Сохранить'
      OnClick = Button4Click
    end
  end
  object DBGrid1: TDBGridEh
    Left = 0
    Top = 113
    Width = 720
    Height = 326
    Align = alClient
    DataSource = DataSource1
    DrawMemoText = True
    Options = [dgTitles, dgColLines, dgRowLines, dgTabs, dgRowSelect, dgAlwaysShowSelection, dgCancelOnExit]
    IndicatorOptions = []
    ReadOnly = True
    TabOrder = 0
    TitleFont.Charset = DEFAULT_CHARSET
    TitleFont.Color = clWindowText
    TitleFont.Height = -11
    TitleFont.Name = 'Tahoma'
    TitleFont.Style = [fsBold]
    OnDblClick = Button2Click
    Columns = <
      item
        Alignment = taCenter
        FieldName = 'orderby'
        Title.Alignment = taCenter
        Title.Caption = 'Номер п.п.'
        Title.Font.Charset = DEFAULT_CHARSET
        Title.Font.Color = clWindowText
        Title.Font.Height = -11
        Title.Font.Name = 'Tahoma'
        Title.Font.Style = [fsBold]
        Width = 80
        Visible = True
      end
      item
        FieldName = 's_type'
        Title.Alignment = taCenter
        Title.Caption = 'Операция'
        Title.Font.Charset = DEFAULT_CHARSET
        Title.Font.Color = clWindowText
        Title.Font.Height = -11
        Title.Font.Name = 'Tahoma'
        Title.Font.Style = [fsBold]
        Width = 300
        Visible = True
      end
      item
        FieldName = 's_state'
        Title.Alignment = taCenter
        Title.Caption = 'Результат'
        Title.Font.Charset = DEFAULT_CHARSET
        Title.Font.Color = clWindowText
        Title.Font.Height = -11
        Title.Font.Name = 'Tahoma'
        Title.Font.Style = [fsBold]
        Width = 180
        Visible = True
      end
      item
        FieldName = 'price'
        Title.Alignment = taCenter
        Title.Caption = 'Цена'
        Title.Font.Charset = DEFAULT_CHARSET
        Title.Font.Color = clWindowText
        Title.Font.Height = -11
        Title.Font.Name = 'Tahoma'
        Title.Font.Style = [fsBold]
        Width = 90
        Visible = True
      end>
  end
  object Panel1: TPanel
    Left = 0
    Top = 439
    Width = 720
    Height = 41
    Align = alBottom
    BevelOuter = bvNone
    TabOrder = 2
    object Button1: TButton
      Left = 8
      Top = 8
      Width = 75
      Height = 25
      TabOrder = 0
      Caption = 'Добавить'
      OnClick = Button1Click
    end
    object Button2: TButton
      Left = 89
      Top = 8
      Width = 75
      Height = 25
      TabOrder = 1
      Caption = 'Изменить'
      OnClick = Button2Click
    end
    object Button3: TButton
      Left = 170
      Top = 8
      Width = 75
      Height = 25
      TabOrder = 2
      Caption = 'Удалить'
      OnClick = Button3Click
    end
    object Edit1: TEdit
      Left = 270
      Top = 10
      Width = 353
      Height = 21
      Anchors = [akLeft, akTop, akRight]
      TabOrder = 3
    end
    object Button4: TButton
      Left = 637
      Top = 8
      Width = 75
      Height = 25
      Anchors = [akTop, akRight]
      Cancel = True
      ModalResult = 2
      TabOrder = 4
      Caption = 'Выход'
      OnClick = Button4Click
    end
  end
  object DataSource1: TDataSource
    DataSet = DataModule6.operation
    Left = 24
    Top = 160
  end
  object DataSource2: TDataSource
    DataSet = full_price
    Left = 64
    Top = 160
  end
  object full_price: TADOQuery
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
      'select sum(o.price) as full_price from mnf_operation.operation o  '
      'where o.id_proc_tech = :id_pt')
    Left = 104
    Top = 160
  end
  object max_id_pt: TADOQuery
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    SQL.Strings = (
      'SELECT pg_sequence_last_value(''mnf_proc_tech.proc_tech_id_seq'') as max_id;')
    Left = 144
    Top = 160
  end
end
