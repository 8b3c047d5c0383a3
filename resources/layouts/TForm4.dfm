object Form4: TForm4
  Left = 0
  Top = 0
  Caption = 'Техпроцессы (4)'
  ClientHeight = 460
  ClientWidth = 820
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
  object DBGrid1: TDBGridEh
    Left = 0
    Top = 0
    Width = 820
    Height = 419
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
    OnTitleClick = DBGrid1TitleClick
    Columns = <
      item
        Alignment = taCenter
        FieldName = 'id'
        Title.Alignment = taCenter
        Title.Caption = 'Номер'
        Title.Font.Charset = DEFAULT_CHARSET
        Title.Font.Color = clWindowText
        Title.Font.Height = -11
        Title.Font.Name = 'Tahoma'
        Title.Font.Style = [fsBold]
        Width = 60
        Visible = True
      end
      item
        FieldName = 's_ii'
        Title.Alignment = taCenter
        Title.Caption = 'Изделие'
        Title.Font.Charset = DEFAULT_CHARSET
        Title.Font.Color = clWindowText
        Title.Font.Height = -11
        Title.Font.Name = 'Tahoma'
        Title.Font.Style = [fsBold]
        Width = 210
        Visible = True
      end
      item
        FieldName = 's_gds'
        Title.Alignment = taCenter
        Title.Caption = 'Материал'
        Title.Font.Charset = DEFAULT_CHARSET
        Title.Font.Color = clWindowText
        Title.Font.Height = -11
        Title.Font.Name = 'Tahoma'
        Title.Font.Style = [fsBold]
        Width = 200
        Visible = True
      end
      item
        FieldName = 's_caption'
        Title.Alignment = taCenter
        Title.Caption = 'Наименование'
        Title.Font.Charset = DEFAULT_CHARSET
        Title.Font.Color = clWindowText
        Title.Font.Height = -11
        Title.Font.Name = 'Tahoma'
        Title.Font.Style = [fsBold]
        Width = 210
        Visible = True
      end
      item
        FieldName = 'full_price'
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
      Width = 453
      Height = 21
      Anchors = [akLeft, akTop, akRight]
      TabOrder = 3
      OnChange = Edit1Change
      OnKeyDown = Edit1KeyDown
    end
    object Button4: TButton
      Left = 737
      Top = 8
      Width = 75
      Height = 25
      Anchors = [akTop, akRight]
      Cancel = True
      ModalResult = 2
      TabOrder = 4
      Caption = 'Выход'
    end
    object Button5: TButton
      Left = 480
      Top = 8
      Width = 70
      Height = 25
      Caption = 'Excel'
      TabOrder = 6
      Visible = False
      OnClick = Button5Click
    end
    object CheckBox1: TCheckBox
      Left = 560
      Top = 12
      Width = 60
      Height = 17
      Caption = 'Цены'
      TabOrder = 5
      Visible = False
    end
  end
  object XLS_Rep: TADOQuery
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    SQL.Strings = (
      'select ii.marka, ot.s_caption as vid, o.price as cena, o.id_state as naimen,'
      ' (case when o.id_state = 0 then ''Готовая продукция'' else ''Заготовки'' end) as nmn, o.id,'
      ' o.id_inventory_items as i_id, o.id_type as oper_vid'
      ' from mnf_operation.operation o'
      ' join mnf_proc_tech.proc_tech pt on pt.id = o.id_proc_tech'
      ' join cmn_inventory_items.inventory_items ii on ii.id = pt.id_inventory_items'
      ' join mnf_operation.operation_type ot on ot.id = o.id_type'
      ' order by ii.marka, ot.s_caption, o.id_state, o.id')
    Left = 64
    Top = 64
  end
  object DataSource1: TDataSource
    DataSet = DataModule6.proc_tech
    Left = 24
    Top = 64
  end
end
