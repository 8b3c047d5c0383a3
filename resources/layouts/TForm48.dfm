object Form48: TForm48
  Left = 0
  Top = 0
  BorderStyle = bsSingle
  Caption = 'Резерв ТМЦ (48)'
  ClientHeight = 420
  ClientWidth = 980
  Color = clBtnFace
  OldCreateOrder = False
  Position = poDesktopCenter
  OnCreate = FormCreate
  OnShow = FormShow
  PixelsPerInch = 96
  TextHeight = 13
  object Panel2: TPanel
    Left = 0
    Top = 0
    Width = 980
    Height = 41
    Align = alTop
    BevelOuter = bvNone
    TabOrder = 2
    object DBEditEh1: TDBEditEh
      Left = 8
      Top = 10
      Width = 964
      Height = 21
      DataField = 'ii_s_caption'
      DataSource = DataSource2
      Enabled = False
      Alignment = taCenter
    end
  end
  object DBGridEh1: TDBGridEh
    Left = 0
    Top = 41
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
    OnDblClick = Button1Click
    Columns = <
      item
        FieldName = 'id_app_doc'
        Title.Alignment = taCenter
        Title.Caption = 'ЗВП'
        Width = 50
        Visible = True
      end
      item
        FieldName = 'done'
        Title.Alignment = taCenter
        Title.Caption = 'Готово'
        Width = 70
        Visible = True
      end
      item
        FieldName = 'cnt_done'
        Title.Alignment = taCenter
        Title.Caption = 'Сделать'
        Width = 70
        Visible = True
      end
      item
        FieldName = 'msm_s_caption'
        Title.Alignment = taCenter
        Title.Caption = 'Ед. изм.'
        Width = 60
        Visible = True
      end
      item
        Alignment = taCenter
        FieldName = 'yesno'
        Title.Alignment = taCenter
        Title.Caption = 'Резерв'
        Width = 60
        Visible = True
      end
      item
        FieldName = 'ral_s_caption'
        Title.Alignment = taCenter
        Title.Caption = 'Краска'
        Width = 170
        Visible = True
      end
      item
        FieldName = 'ral_need'
        Title.Alignment = taCenter
        Title.Caption = 'Потреб. краски'
        Width = 100
        Visible = True
      end
      item
        FieldName = 'stk_ral'
        Title.Alignment = taCenter
        Title.Caption = 'Склад краска'
        Width = 100
        Visible = True
      end
      item
        FieldName = 'gds_need'
        Title.Alignment = taCenter
        Title.Caption = 'Потреб. ТМЦ'
        Width = 100
        Visible = True
      end
      item
        FieldName = 'stk_gds'
        Title.Alignment = taCenter
        Title.Caption = 'Склад ТМЦ'
        Width = 100
        Visible = True
      end>
  end
  object Panel1: TPanel
    Left = 0
    Top = 379
    Width = 980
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
      OnClick = Button1Click
      Caption = 'Резерв'
    end
    object Button2: TButton
      Left = 897
      Top = 8
      Width = 75
      Height = 25
      Anchors = [akTop, akRight]
      Cancel = True
      ModalResult = 2
      TabOrder = 1
      Caption = 'Выход'
    end
  end
  object DataSource1: TDataSource
    DataSet = DataModule6.app_spec
    Left = 24
    Top = 64
  end
  object DataSource2: TDataSource
    DataSet = DataModule6.app_spec
    Left = 24
    Top = 120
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
    Left = 80
    Top = 64
  end
end
