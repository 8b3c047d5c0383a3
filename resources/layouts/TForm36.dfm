object Form36: TForm36
  Left = 0
  Top = 0
  BorderStyle = bsSingle
  Caption = 'Склад ТМЦ (36)'
  ClientHeight = 440
  ClientWidth = 640
  Color = clBtnFace
  OldCreateOrder = False
  Position = poMainFormCenter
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
    Columns = <
      item
        FieldName = 'ii_caption'
        Title.Alignment = taCenter
        Title.Caption = 'ТМЦ'
        Width = 300
        Visible = True
      end
      item
        FieldName = 'count'
        Title.Alignment = taCenter
        Title.Caption = 'Кол-во'
        Width = 100
        Visible = True
      end
      item
        FieldName = 'd_caption'
        Title.Alignment = taCenter
        Title.Caption = 'Склад'
        Width = 200
        Visible = True
      end>
  end
  object Panel1: TPanel
    Left = 0
    Top = 399
    Width = 640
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
      Caption = 'Приход'
    end
    object Button2: TButton
      Left = 89
      Top = 8
      Width = 85
      Height = 25
      TabOrder = 1
      Caption = 'Перемещение'
    end
    object Button3: TButton
      Left = 180
      Top = 8
      Width = 75
      Height = 25
      TabOrder = 2
      OnClick = Button3Click
      Caption = 'Расход'
    end
    object Edit1: TEdit
      Left = 265
      Top = 10
      Width = 280
      Height = 21
      TabOrder = 3
    end
    object Button4: TButton
      Left = 557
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
    DataSet = DataModule6.stock
    Left = 24
    Top = 64
  end
end
