object Form46: TForm46
  Left = 0
  Top = 0
  BorderStyle = bsSingle
  Caption = 'Текущее производство (46)'
  ClientHeight = 440
  ClientWidth = 860
  Color = clBtnFace
  OldCreateOrder = False
  Position = poDesktopCenter
  OnCreate = FormCreate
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
    ReadOnly = True
    TabOrder = 0
    TitleFont.Charset = DEFAULT_CHARSET
    TitleFont.Color = clWindowText
    TitleFont.Height = -11
    TitleFont.Name = 'Tahoma'
    TitleFont.Style = [fsBold]
    OnDblClick = DBGridEh1DblClick
    Columns = <
      item
        FieldName = 'ii_s_caption'
        Title.Alignment = taCenter
        Title.Caption = 'Продукция'
        Width = 260
        Visible = True
      end
      item
        FieldName = 'sum_all'
        Title.Alignment = taCenter
        Title.Caption = 'Всего'
        Width = 80
        Visible = True
      end
      item
        FieldName = 'done'
        Title.Alignment = taCenter
        Title.Caption = 'Готово'
        Width = 80
        Visible = True
      end
      item
        FieldName = 'cnt_done'
        Title.Alignment = taCenter
        Title.Caption = 'Сделать'
        Width = 80
        Visible = True
      end
      item
        Alignment = taCenter
        FieldName = 'msm_s_caption'
        Title.Alignment = taCenter
        Title.Caption = 'Ед. изм.'
        Width = 70
        Visible = True
      end
      item
        FieldName = 'gds_need'
        Title.Alignment = taCenter
        Title.Caption = 'Потребность'
        Width = 110
        Visible = True
      end
      item
        FieldName = 'stk_gds'
        Title.Alignment = taCenter
        Title.Caption = 'Склад'
        Width = 110
        Visible = True
      end>
  end
  object Panel1: TPanel
    Left = 0
    Top = 399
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
      Default = True
      TabOrder = 0
      Caption = 'Краска'
    end
    object Button2: TButton
      Left = 89
      Top = 8
      Width = 75
      Height = 25
      TabOrder = 1
      Visible = False
      Caption = 'Краска'
    end
    object Button3: TButton
      Left = 170
      Top = 8
      Width = 75
      Height = 25
      TabOrder = 2
      Visible = False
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
    DataSet = app_spec
    Left = 24
    Top = 64
  end
  object app_spec: TADOQuery
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    SQL.Strings = (
      'SELECT sum(as1.cnt-as1.done) as cnt_done, sum(as1.cnt) as sum_all, sum(as1.done) as done, as1.id_ii, ii.marka ii_s_caption, m.s_identification as msm_s_caption, '
      ' sum(ii.massa*as1.cnt) as gds_need, (select stk_stocks.get_free_qty(pt.id_gds) from mnf_proc_tech.proc_tech pt where pt.id_inventory_items = ii.id order by pt.id limit 1) as stk_gds'
      'FROM mnf_app.app_spec as1, cmn_inventory_items.inventory_items ii, cmn_msm.msm m'
      'where as1.id_ii = ii.id and m.id = ii.id_msm'
      'group by ii.id, as1.id_ii, ii.marka, m.s_identification'
      'order by ii.id;')
    Left = 80
    Top = 64
  end
end
