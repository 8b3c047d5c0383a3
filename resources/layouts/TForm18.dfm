object Form18: TForm18
  Left = 0
  Top = 0
  BorderStyle = bsDialog
  Caption = 'Отчеты'
  ClientHeight = 226
  ClientWidth = 473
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
  object Button4: TButton
    Left = 8
    Top = 98
    Width = 225
    Height = 25
    Caption = 'Отчет по рабочим'
    TabOrder = 2
    OnClick = Button4Click
  end
  object Button2: TButton
    Left = 240
    Top = 98
    Width = 225
    Height = 25
    Caption = 'Отчет по продукции'
    TabOrder = 3
    OnClick = Button2Click
  end
  object Button1: TButton
    Left = 8
    Top = 128
    Width = 225
    Height = 25
    Caption = 'Детальный отчет по рабочим'
    TabOrder = 4
    OnClick = Button1Click
  end
  object Button3: TButton
    Left = 240
    Top = 128
    Width = 225
    Height = 25
    Caption = 'Детальный отчет по продукции'
    TabOrder = 5
    OnClick = Button3Click
  end
  object Button7: TButton
    Left = 8
    Top = 158
    Width = 225
    Height = 25
    Caption = 'Детальный отчет по заявкам'
    TabOrder = 6
    OnClick = Button7Click
  end
  object Button6: TButton
    Left = 240
    Top = 158
    Width = 225
    Height = 25
    Caption = 'Excel (0 из 0)'
    TabOrder = 7
    OnClick = Button6Click
  end
  object Button5: TButton
    Left = 370
    Top = 193
    Width = 95
    Height = 25
    Caption = 'Выход'
    TabOrder = 8
    OnClick = Button5Click
  end
  object XLS_Rep: TADOQuery
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    Parameters = <
      item
        Name = 'data2'
        DataType = ftDateTime
        Value = Null
      end
      item
        Name = 'data1'
        DataType = ftDateTime
        Value = Null
      end>
    SQL.Strings = (
      'select sum(smena.kol_vo-smena.brak) as kolvo, vid_oper.vid,'
      'inventory_items.nom, oper.naimen, color,inventory_items.massa*sum(smena.kol_vo-smena.brak) as mass '
      'from accounts_dep.smena,accounts_dep.inventory_items,accounts_dep.vid_oper, accounts_dep.oper where inventory_items.id=smena.i_id and vid_oper.id=oper.vid'
      'and oper.id=smena.o_id and smena.data<:data2 and smena.data>=:data1 '
      'group by inventory_items.nom,color, oper.naimen, vid_oper.vid, inventory_items.massa order by inventory_items.nom, vid_oper.vid, oper.naimen, color, inventory_items.massa')
    Left = 420
    Top = 8
  end
end
