object Form38: TForm38
  Left = 0
  Top = 0
  BorderStyle = bsSingle
  Caption = 'Ведение спецификаций (38)'
  ClientHeight = 500
  ClientWidth = 760
  Color = clBtnFace
  OldCreateOrder = False
  Position = poMainFormCenter
  OnCreate = FormCreate
  OnShow = FormShow
  PixelsPerInch = 96
  TextHeight = 13
  object GroupBox1: TGroupBox
    Left = 0
    Top = 0
    Width = 760
    Height = 89
    Align = alTop
    Caption = 'Приходный ордер'
    TabOrder = 0
    object Label1: TLabel
      Left = 12
      Top = 24
      Caption = 'Номер:'
    end
    object DBEditEh1: TDBEditEh
      Left = 120
      Top = 21
      Width = 80
      Height = 21
      DataField = 'id'
      DataSource = DataSource2
      Enabled = False
    end
    object Label2: TLabel
      Left = 220
      Top = 24
      Caption = 'Дата:'
    end
    object DBEditEh2: TDBEditEh
      Left = 260
      Top = 21
      Width = 100
      Height = 21
      DataField = 'date_in'
      DataSource = DataSource2
      Enabled = False
    end
    object Label3: TLabel
      Left = 380
      Top = 24
      Caption = 'Контрагент:'
    end
    object DBEditEh3: TDBEditEh
      Left = 460
      Top = 21
      Width = 280
      Height = 21
      DataField = 'jp_caption'
      DataSource = DataSource2
      Enabled = False
    end
    object Label4: TLabel
      Left = 12
      Top = 56
      Caption = 'Сопроводит. док-т:'
    end
    object DBEditEh4: TDBEditEh
      Left = 120
      Top = 53
      Width = 80
      Height = 21
      DataField = 'id_accomp_doc'
      DataSource = DataSource2
      Enabled = False
    end
    object Label5: TLabel
      Left = 220
      Top = 56
      Caption = 'Спецификация:'
    end
    object DBEditEh5: TDBEditEh
      Left = 310
      Top = 53
      Width = 430
      Height = 21
      DataField = 'dep_caption'
      DataSource = DataSource2
      Enabled = False
      Alignment = taCenter
    end
  end
  object DBGridEh1: TDBGridEh
    Left = 0
    Top = 89
    Align = alClient
    DataSource = DataSource1
    DrawMemoText = True
    Options = [dgTitles, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect, dgAlwaysShowSelection, dgConfirmDelete, dgCancelOnExit]
    IndicatorOptions = []
    ReadOnly = True
    TabOrder = 0
    TitleFont.Charset = DEFAULT_CHARSET
    TitleFont.Color = clWindowText
    TitleFont.Height = -11
    TitleFont.Name = 'Tahoma'
    TitleFont.Style = [fsBold]
    OnDblClick = DBGridEh1DblClick
    OnGetCellParams = DBGridEh1GetCellParams
    Columns = <
      item
        FieldName = 'marka'
        Title.Alignment = taCenter
        Title.Caption = 'ТМЦ'
        Width = 280
        Visible = True
      end
      item
        FieldName = 'cnt_gds'
        Title.Alignment = taCenter
        Title.Caption = 'Кол-во'
        Width = 90
        Visible = True
      end
      item
        FieldName = 'msm_caption'
        Title.Alignment = taCenter
        Title.Caption = 'Ед. изм.'
        Width = 70
        Visible = True
      end
      item
        FieldName = 'price'
        Title.Alignment = taCenter
        Title.Caption = 'Цена'
        Width = 90
        Visible = True
      end
      item
        FieldName = 'summa'
        Title.Alignment = taCenter
        Title.Caption = 'Сумма'
        Width = 110
        Visible = True
      end
      item
        Alignment = taCenter
        FieldName = 'plus'
        Title.Alignment = taCenter
        Title.Caption = '  '
        Width = 40
        Visible = True
      end>
  end
  object Panel1: TPanel
    Left = 0
    Top = 459
    Width = 760
    Height = 41
    Align = alBottom
    BevelOuter = bvNone
    TabOrder = 1
    object Button1: TButton
      Left = 8
      Top = 8
      Width = 75
      Height = 25
      TabOrder = 0
      OnClick = Button1Click
      Caption = 'Добавить'
    end
    object Button2: TButton
      Left = 89
      Top = 8
      Width = 75
      Height = 25
      TabOrder = 1
      Visible = False
      OnClick = Button2Click
      Caption = 'Изменить'
    end
    object Button3: TButton
      Left = 170
      Top = 8
      Width = 75
      Height = 25
      TabOrder = 2
      OnClick = Button3Click
      Caption = 'Удалить'
    end
    object Button5: TButton
      Left = 251
      Top = 8
      Width = 90
      Height = 25
      TabOrder = 3
      Visible = False
      Caption = 'Принять все'
    end
    object Button4: TButton
      Left = 677
      Top = 8
      Width = 75
      Height = 25
      Anchors = [akTop, akRight]
      Cancel = True
      ModalResult = 2
      TabOrder = 4
      OnClick = Button4Click
      Caption = 'Выход'
    end
  end
  object DataSource1: TDataSource
    DataSet = spec_in
    Left = 24
    Top = 64
  end
  object DataSource2: TDataSource
    DataSet = DataModule6.stock_in
    Left = 24
    Top = 120
  end
  object spec_in: TADOQuery
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    Parameters = <
      item
        Name = 'id_stock_in'
        DataType = ftInteger
        Size = -1
        Value = Null
      end>
    SQL.Strings = (
      'select ii.marka, si.*, si.xmin::text as row_version, (si.price*si.cnt_gds) as summa, m.s_identification as msm_caption, '
      'case when si.accept then ''ok'' else ''no'' end as plus'
      'from stk_stocks.spec_in si, cmn_inventory_items.inventory_items ii, cmn_msm.msm m'
      'where si.id_gds = ii.id and si.id_msm = m.id and si.id_stock_in = :id_stock_in'
      'order by ii.marka, si.id')
    Left = 80
    Top = 120
  end
  object cnt_stock: TADOQuery
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    Parameters = <
      item
        Name = 'p_id_stock'
        DataType = ftFMTBcd
        Size = -1
        Value = Null
      end
      item
        Name = 'p_id_ii'
        DataType = ftFMTBcd
        Size = -1
        Value = Null
      end>
    SQL.Strings = (
      'select count(id) as cnt from stk_stocks.stock s where id_stock = :p_id_stock'
      'and s.id_ii = :p_id_ii')
    Left = 136
    Top = 120
  end
end
