object Form3: TForm3
  Left = 0
  Top = 0
  Caption = 'ТМЦ (3)'
  ClientHeight = 480
  ClientWidth = 920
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
  PixelsPerInch = 96
  TextHeight = 13
  object DBGridEh1: TDBGridEh
    Left = 0
    Top = 0
    Width = 920
    Height = 439
    Align = alClient
    DataSource = DataSource1
    DrawMemoText = True
    Options = [dgTitles, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect, dgAlwaysShowSelection, dgConfirmDelete, dgCancelOnExit]
    IndicatorOptions = []
    RowSizingAllowed = True
    ReadOnly = True
    TabOrder = 0
    TitleFont.Charset = DEFAULT_CHARSET
    TitleFont.Color = clWindowText
    TitleFont.Height = -11
    TitleFont.Name = 'Tahoma'
    TitleFont.Style = [fsBold]
    OnDblClick = Button2Click
    OnTitleClick = DBGridEh1TitleClick
    OnGetCellParams = DBGridEh1GetCellParams
    Columns = <
      item
        FieldName = 'marka'
        Title.Alignment = taCenter
        Title.Caption = 'Наименование'
        Title.Font.Charset = DEFAULT_CHARSET
        Title.Font.Color = clWindowText
        Title.Font.Height = -11
        Title.Font.Name = 'Tahoma'
        Title.Font.Style = [fsBold]
        Width = 200
        Visible = True
      end
      item
        FieldName = 's_nom'
        Title.Alignment = taCenter
        Title.Caption = 'Номенклатура'
        Title.Font.Charset = DEFAULT_CHARSET
        Title.Font.Color = clWindowText
        Title.Font.Height = -11
        Title.Font.Name = 'Tahoma'
        Title.Font.Style = [fsBold]
        Width = 150
        Visible = True
      end
      item
        Alignment = taCenter
        FieldName = 's_identification'
        Title.Alignment = taCenter
        Title.Caption = 'Ед. изм.'
        Title.Font.Charset = DEFAULT_CHARSET
        Title.Font.Color = clWindowText
        Title.Font.Height = -11
        Title.Font.Name = 'Tahoma'
        Title.Font.Style = [fsBold]
        Width = 60
        Visible = True
      end
      item
        FieldName = 'width'
        Title.Alignment = taCenter
        Title.Caption = 'Длина'
        Title.Font.Charset = DEFAULT_CHARSET
        Title.Font.Color = clWindowText
        Title.Font.Height = -11
        Title.Font.Name = 'Tahoma'
        Title.Font.Style = [fsBold]
        Width = 60
        Visible = True
      end
      item
        FieldName = 'thick'
        Title.Alignment = taCenter
        Title.Caption = 'Толщина'
        Title.Font.Charset = DEFAULT_CHARSET
        Title.Font.Color = clWindowText
        Title.Font.Height = -11
        Title.Font.Name = 'Tahoma'
        Title.Font.Style = [fsBold]
        Width = 60
        Visible = True
      end
      item
        FieldName = 'massa'
        Title.Alignment = taCenter
        Title.Caption = 'Масса'
        Title.Font.Charset = DEFAULT_CHARSET
        Title.Font.Color = clWindowText
        Title.Font.Height = -11
        Title.Font.Name = 'Tahoma'
        Title.Font.Style = [fsBold]
        Width = 60
        Visible = True
      end
      item
        Alignment = taCenter
        FieldName = 's_ral'
        Title.Alignment = taCenter
        Title.Caption = 'Краска'
        Title.Font.Charset = DEFAULT_CHARSET
        Title.Font.Color = clWindowText
        Title.Font.Height = -11
        Title.Font.Name = 'Tahoma'
        Title.Font.Style = [fsBold]
        Width = 50
        Visible = True
      end
      item
        FieldName = 'ral_cons'
        Title.Alignment = taCenter
        Title.Caption = 'Расх. кр.'
        Title.Font.Charset = DEFAULT_CHARSET
        Title.Font.Color = clWindowText
        Title.Font.Height = -11
        Title.Font.Name = 'Tahoma'
        Title.Font.Style = [fsBold]
        Width = 64
        Visible = True
      end
      item
        FieldName = 's_type'
        Title.Alignment = taCenter
        Title.Caption = 'Тип ТМЦ'
        Title.Font.Charset = DEFAULT_CHARSET
        Title.Font.Color = clWindowText
        Title.Font.Height = -11
        Title.Font.Name = 'Tahoma'
        Title.Font.Style = [fsBold]
        Width = 110
        Visible = True
      end
      item
        CellButtons = <
          item
            Style = ebsEllipsisEh
            OnClick = DBGridEh1Columns9CellButtons0Click
          end>
        Alignment = taCenter
        FieldName = 'tp_cnt'
        Title.Alignment = taCenter
        Title.Caption = 'ТП'
        Title.Font.Charset = DEFAULT_CHARSET
        Title.Font.Color = clWindowText
        Title.Font.Height = -11
        Title.Font.Name = 'Tahoma'
        Title.Font.Style = [fsBold]
        Width = 50
        Visible = True
      end>
  end
  object Panel1: TPanel
    Left = 0
    Top = 439
    Width = 920
    Height = 41
    Align = alBottom
    BevelOuter = bvNone
    TabOrder = 1
    object Button1: TButton
      Left = 8
      Top = 8
      Width = 75
      Height = 25
      Default = True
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
      Width = 553
      Height = 21
      Anchors = [akLeft, akTop, akRight]
      TabOrder = 3
      OnChange = Edit1Change
      OnKeyDown = Edit1KeyDown
    end
    object Button4: TButton
      Left = 837
      Top = 8
      Width = 75
      Height = 25
      Anchors = [akTop, akRight]
      Cancel = True
      ModalResult = 2
      TabOrder = 4
      Caption = 'Выход'
    end
  end
  object DataSource1: TDataSource
    DataSet = DataModule6.inventory_items
    Left = 24
    Top = 64
  end
  object pt_cnt: TADOQuery
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    Parameters = <
      item
        Name = 'id_ii'
        DataType = ftInteger
        Size = -1
        Value = Null
      end>
    SQL.Strings = (
      'select count(*) as cnt from mnf_proc_tech.proc_tech pt where pt.id_inventory_items = :id_ii')
    Left = 80
    Top = 64
  end
  object proc_tech: TADOQuery
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    Parameters = <
      item
        Name = 'id_ii'
        DataType = ftInteger
        Size = -1
        Value = Null
      end>
    SQL.Strings = (
      'SELECT id, id_inventory_items, s_caption, id_gds'
      'FROM mnf_proc_tech.proc_tech where id_inventory_items = :id_ii')
    Left = 136
    Top = 64
  end
end
