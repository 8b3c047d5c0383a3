object Form41: TForm41
  Left = 0
  Top = 0
  BorderStyle = bsSingle
  Caption = 'Заявки в производство (41)'
  ClientHeight = 460
  ClientWidth = 900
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
    Columns = <
      item
        FieldName = 'id'
        Title.Alignment = taCenter
        Title.Caption = '№ заявки'
        Width = 70
        Visible = True
      end
      item
        FieldName = 's_person_caption'
        Title.Alignment = taCenter
        Title.Caption = 'Исполнитель'
        Width = 200
        Visible = True
      end
      item
        FieldName = 's_jp_caption'
        Title.Alignment = taCenter
        Title.Caption = 'Контрагент'
        Width = 240
        Visible = True
      end
      item
        FieldName = 'd_mnf'
        Title.Alignment = taCenter
        Title.Caption = 'Дата пр-ва'
        Width = 90
        Visible = True
      end
      item
        FieldName = 'd_out'
        Title.Alignment = taCenter
        Title.Caption = 'Дата отгруз.'
        Width = 90
        Visible = True
      end
      item
        FieldName = 'd_date'
        Title.Alignment = taCenter
        Title.Caption = 'Дата заведения'
        Width = 130
        Visible = True
      end
      item
        CellButtons = <
          item
            Style = ebsEllipsisEh
            OnClick = DBGridEh1Columns6CellButtons0Click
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
    Width = 900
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
      Left = 817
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
    DataSet = DataModule6.app_doc
    Left = 24
    Top = 64
  end
  object cnt_order_in: TADOQuery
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
      'select count(as2.id) as cnt'
      'from mnf_app.app_spec as2 '
      'where as2.id_app_doc  = :id_app_doc and as2.state !=0 ')
    Left = 80
    Top = 64
  end
end
