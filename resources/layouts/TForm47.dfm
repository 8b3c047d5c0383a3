object Form47: TForm47
  Left = 0
  Top = 0
  BorderStyle = bsSingle
  Caption = 'Потребность ТМЦ (47)'
  ClientHeight = 460
  ClientWidth = 860
  Color = clBtnFace
  OldCreateOrder = False
  Position = poDesktopCenter
  OnClose = FormClose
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
    OnDblClick = Button1Click
    Columns = <
      item
        FieldName = 'marka'
        Title.Alignment = taCenter
        Title.Caption = 'Марка'
        Width = 260
        Visible = True
      end
      item
        FieldName = 'cnt_gds'
        Title.Alignment = taCenter
        Title.Caption = 'Количество'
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
        FieldName = 'id_stock_out'
        Title.Alignment = taCenter
        Title.Caption = 'Расх. ордер'
        Width = 85
        Visible = True
      end
      item
        FieldName = 'd_datetime'
        Title.Alignment = taCenter
        Title.Caption = 'Дата'
        Width = 130
        Visible = True
      end
      item
        FieldName = 'id_app_doc'
        Title.Alignment = taCenter
        Title.Caption = 'ЗВП'
        Width = 60
        Visible = True
      end
      item
        Alignment = taCenter
        FieldName = 'yesno'
        Title.Alignment = taCenter
        Title.Caption = 'Отпущено'
        Width = 80
        Visible = True
      end>
  end
  object Panel1: TPanel
    Left = 0
    Top = 419
    Width = 860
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
      Caption = 'Отгрузить'
    end
    object Button2: TButton
      Left = 89
      Top = 8
      Width = 75
      Height = 25
      TabOrder = 1
      Caption = 'Изменить'
    end
    object Button3: TButton
      Left = 170
      Top = 8
      Width = 75
      Height = 25
      TabOrder = 2
      Caption = 'Удалить'
    end
    object Button4: TButton
      Left = 777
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
    DataSet = DataModule6.spec_out
    Left = 24
    Top = 64
  end
  object tp_operation: TADOQuery
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    Parameters = <
      item
        Name = 'id_app_spec'
        DataType = ftInteger
        Size = -1
        Value = Null
      end>
    SQL.Strings = (
      'SELECT as1.id , as1.cnt, pt.id as id_tp, o.id as id_operation, o.orderby'
      'from mnf_proc_tech.proc_tech pt, mnf_app.app_spec as1, cmn_inventory_items.inventory_items ii, mnf_operation.operation o, mnf_operation.operation_type ot'
      'where id_ii = ii.id and as1.state=1 and pt.id_inventory_items = ii.id and o.id_proc_tech = pt.id and o.id_type =ot.id and as1.id=:id_app_spec')
    Left = 80
    Top = 64
  end
end
