object Form22: TForm22
  Left = 0
  Top = 0
  Caption = 'Норматив'
  ClientHeight = 300
  ClientWidth = 420
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  OldCreateOrder = False
  Position = poMainFormCenter
  OnCreate = FormCreate
  PixelsPerInch = 96
  TextHeight = 13
  object DBGrid1: TDBGridEh
    Left = 0
    Top = 0
    Width = 420
    Height = 259
    Align = alClient
    DataSource = DataSource1
    DrawMemoText = True
    Options = [dgEditing, dgTitles, dgIndicator, dgColLines, dgRowLines, dgTabs, dgCancelOnExit]
    TabOrder = 0
    OnColEnter = DBGrid1ColEnter
    OnColExit = DBGrid1ColExit
    Columns = <
      item
        FieldName = 'norma'
        Title.Alignment = taCenter
        Title.Caption = 'Норматив'
        Width = 110
        Visible = True
      end
      item
        FieldName = 'price'
        Title.Alignment = taCenter
        Title.Caption = 'Цена'
        Width = 110
        Visible = True
      end
      item
        FieldName = 'prize'
        Title.Alignment = taCenter
        Title.Caption = 'Премия, %'
        Width = 110
        Visible = True
      end>
  end
  object Panel1: TPanel
    Left = 0
    Top = 259
    Width = 420
    Height = 41
    Align = alBottom
    BevelOuter = bvNone
    TabOrder = 1
    object Button1: TButton
      Left = 250
      Top = 8
      Width = 75
      Height = 25
      Cancel = True
      Default = True
      TabOrder = 0
      Caption = 'Сохранить'
      OnClick = Button1Click
    end
    object Button2: TButton
      Left = 333
      Top = 8
      Width = 75
      Height = 25
      TabOrder = 1
      Caption = 'Удалить'
      OnClick = Button2Click
    end
  end
  object norm: TADOTable
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    IndexFieldNames = 'norma'
    TableName = 'accounts_dep.norm'
    Left = 24
    Top = 64
  end
  object DataSource1: TDataSource
    DataSet = norm
    Left = 64
    Top = 64
  end
end
