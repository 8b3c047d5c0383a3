object Form37: TForm37
  Left = 0
  Top = 0
  BorderStyle = bsSingle
  Caption = 'Приходные ордера (37)'
  ClientHeight = 460
  ClientWidth = 820
  Color = clBtnFace
  OldCreateOrder = False
  Position = poMainFormCenter
  OnCreate = FormCreate
  OnShow = FormShow
  PixelsPerInch = 96
  TextHeight = 13
  object DBGridEh1: TDBGridEh
    Left = 0
    Top = 0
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
    OnDblClick = DBGridEh1DblClick
    OnTitleClick = DBGridEh1TitleClick
    OnGetCellParams = DBGridEh1GetCellParams
    Columns = <
      item
        FieldName = 'date_in'
        Title.Alignment = taCenter
        Title.Caption = 'Дата'
        Width = 90
        Visible = True
      end
      item
        FieldName = 'id'
        Title.Alignment = taCenter
        Title.Caption = '№ ордера'
        Width = 80
        Visible = True
      end
      item
        FieldName = 'id_accomp_doc'
        Title.Alignment = taCenter
        Title.Caption = '№ сопр. док-та'
        Width = 110
        Visible = True
      end
      item
        FieldName = 'jp_caption'
        Title.Alignment = taCenter
        Title.Caption = 'Контрагент'
        Width = 250
        Visible = True
      end
      item
        FieldName = 'dep_caption'
        Title.Alignment = taCenter
        Title.Caption = 'Склад'
        Width = 180
        Visible = True
      end
      item
        CellButtons = <
          item
            Style = ebsEllipsisEh
            OnClick = DBGridEh1Columns4CellButtons0Click
          end>
        Title.Alignment = taCenter
        Title.Caption = ''
        Width = 24
        Visible = True
      end>
  end
  object Panel1: TPanel
    Left = 0
    Top = 419
    Width = 820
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
    object Button4: TButton
      Left = 737
      Top = 8
      Width = 75
      Height = 25
      Anchors = [akTop, akRight]
      Cancel = True
      ModalResult = 2
      TabOrder = 3
      Caption = 'Выход'
    end
  end
  object DataSource1: TDataSource
    DataSet = DataModule6.stock_in
    Left = 24
    Top = 64
  end
  object cnt_order_in: TADOQuery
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
      'select count(si.id) as cnt'
      'from stk_stocks.spec_in si'
      'where si.id_stock_in = :id_stock_in and si.accept=true')
    Left = 80
    Top = 64
  end
end
