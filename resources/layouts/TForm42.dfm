object Form42: TForm42
  Left = 0
  Top = 0
  BorderStyle = bsSingle
  Caption = 'Ведение данных (42)'
  ClientHeight = 480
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
    Height = 113
    Align = alTop
    Caption = 'Заявка'
    TabOrder = 0
    object Label1: TLabel
      Left = 12
      Top = 24
      Caption = 'Номер:'
    end
    object DBEditEh1: TDBEditEh
      Left = 100
      Top = 21
      Width = 90
      Height = 21
      DataField = 'id'
      DataSource = DataSource2
      Enabled = False
    end
    object Label2: TLabel
      Left = 210
      Top = 24
      Caption = 'Дата пр-ва:'
    end
    object DBEditEh2: TDBEditEh
      Left = 290
      Top = 21
      Width = 100
      Height = 21
      DataField = 'd_mnf'
      DataSource = DataSource2
      Enabled = False
    end
    object Label3: TLabel
      Left = 12
      Top = 52
      Caption = 'Контрагент:'
    end
    object DBEditEh3: TDBEditEh
      Left = 100
      Top = 49
      Width = 290
      Height = 21
      DataField = 's_jp_caption'
      DataSource = DataSource2
      Enabled = False
    end
    object Label4: TLabel
      Left = 410
      Top = 24
      Caption = 'Дата отгр.:'
    end
    object DBEditEh4: TDBEditEh
      Left = 490
      Top = 21
      Width = 100
      Height = 21
      DataField = 'd_out'
      DataSource = DataSource2
      Enabled = False
    end
    object Label5: TLabel
      Left = 410
      Top = 52
      Caption = 'Исполнитель:'
    end
    object DBEditEh5: TDBEditEh
      Left = 490
      Top = 49
      Width = 250
      Height = 21
      DataField = 's_person_caption'
      DataSource = DataSource2
      Enabled = False
    end
    object Label6: TLabel
      Left = 12
      Top = 88
      Caption = 'Спецификация:'
    end
  end
  object DBGridEh1: TDBGridEh
    Left = 0
    Top = 113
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
    OnGetCellParams = DBGridEh1GetCellParams
    Columns = <
      item
        FieldName = 'ii_s_caption'
        Title.Alignment = taCenter
        Title.Caption = 'Изделие'
        Width = 300
        Visible = True
      end
      item
        FieldName = 'cnt'
        Title.Alignment = taCenter
        Title.Caption = 'Количество'
        Width = 100
        Visible = True
      end
      item
        FieldName = 'msm_s_caption'
        Title.Alignment = taCenter
        Title.Caption = 'Ед. изм.'
        Width = 80
        Visible = True
      end
      item
        Alignment = taLeftJustify
        FieldName = 'ral_s_code'
        Title.Alignment = taCenter
        Title.Caption = 'Цвет'
        Width = 220
        Visible = True
      end>
  end
  object Panel1: TPanel
    Left = 0
    Top = 439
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
      Left = 677
      Top = 8
      Width = 75
      Height = 25
      Anchors = [akTop, akRight]
      Cancel = True
      ModalResult = 2
      TabOrder = 3
      OnClick = Button4Click
      Caption = 'Выход'
    end
  end
  object DataSource1: TDataSource
    DataSet = app_spec
    Left = 24
    Top = 64
  end
  object DataSource2: TDataSource
    DataSet = DataModule6.app_doc
    Left = 24
    Top = 120
  end
  object app_spec: TADOQuery
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    Parameters = <
      item
        Name = 'id_app_doc'
        DataType = ftFMTBcd
        Size = -1
        Value = Null
      end>
    SQL.Strings = (
      'SELECT as1.id, as1.xmin::text as row_version, id_ii, ii.marka ii_s_caption, ii.id_msm, m.s_identification as msm_s_caption, cnt, id_app_doc, as1.state, ii2.marka as ral_s_code'
      'FROM mnf_app.app_spec as1 '
      'left join cmn_inventory_items.inventory_items ii2 on as1.id_ral = ii2.id '
      'left join cmn_inventory_items.inventory_items ii on as1.id_ii = ii.id'
      'left join cmn_msm.msm m on m.id = ii.id_msm'
      'where as1.id_app_doc =:id_app_doc'
      'order by as1.id')
    Left = 80
    Top = 120
  end
end
