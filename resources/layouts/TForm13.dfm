object Form13: TForm13
  Left = 0
  Top = 0
  Caption = 'Отчет по видам продукции'
  ClientHeight = 520
  ClientWidth = 920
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
  object RadioGroup1: TRadioGroup
    Left = 8
    Top = 8
    Width = 185
    Height = 81
    Caption = 'Вид продукции'
    ItemIndex = 0
    Items.Strings = (
      'Все'
      'Готовая продукция'
      'Заготовки')
    TabOrder = 0
  end
  object GroupBox1: TGroupBox
    Left = 200
    Top = 8
    Width = 265
    Height = 81
    Caption = 'Период отбора'
    TabOrder = 1
    object Label1: TLabel
      Left = 12
      Top = 24
      Caption = 'с'
    end
    object Label2: TLabel
      Left = 12
      Top = 52
      Caption = 'по'
    end
    object DTPicker1: TDBDateTimeEditEh
      Left = 40
      Top = 20
      Width = 120
      Height = 21
      TabOrder = 0
    end
    object DTPicker2: TDBDateTimeEditEh
      Left = 40
      Top = 48
      Width = 120
      Height = 21
      TabOrder = 1
    end
  end
  object Button1: TButton
    Left = 480
    Top = 16
    Width = 100
    Height = 25
    Caption = 'Отбор'
    TabOrder = 3
    OnClick = Button1Click
  end
  object Button2: TButton
    Left = 590
    Top = 16
    Width = 110
    Height = 25
    Caption = 'Печать'
    TabOrder = 4
    OnClick = Button2Click
  end
  object Button4: TButton
    Left = 812
    Top = 486
    Width = 100
    Height = 25
    Caption = 'Выход'
    TabOrder = 7
    OnClick = Button4Click
  end
  object DBGrid1: TDBGridEh
    Left = 8
    Top = 96
    Width = 904
    Height = 380
    DataSource = DataSource1
    DrawMemoText = True
    ReadOnly = True
    TabOrder = 2
    OnDrawColumnCell = DBGrid1DrawColumnCell
    Columns = <
      item
        FieldName = 'marka'
        Title.Caption = 'Марка изделия'
        Width = 180
        Visible = True
      end
      item
        FieldName = 'vid'
        Title.Caption = 'Операция'
        Width = 150
        Visible = True
      end
      item
        FieldName = 'naimen'
        Title.Caption = 'Вид'
        Width = 120
        Visible = True
      end
      item
        FieldName = 'kolvo'
        Title.Caption = 'Кол-во'
        Width = 70
        Visible = True
      end
      item
        FieldName = 'brk'
        Title.Caption = 'Брак'
        Width = 60
        Visible = True
      end
      item
        FieldName = 'summa'
        Title.Caption = 'Сумма'
        Width = 90
        Visible = True
      end>
  end
  object DataSource1: TDataSource
    Left = 40
    Top = 200
  end
end
