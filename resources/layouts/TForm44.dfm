object Form44: TForm44
  Left = 0
  Top = 0
  BorderStyle = bsSingle
  Caption = 'Ведение данных (44)'
  ClientHeight = 165
  ClientWidth = 520
  Color = clBtnFace
  OldCreateOrder = False
  Position = poMainFormCenter
  OnCreate = FormCreate
  OnMouseWheelDown = FormMouseWheelDown
  OnMouseWheelUp = FormMouseWheelUp
  PixelsPerInch = 96
  TextHeight = 13
  object GroupBox1: TGroupBox
    Left = 8
    Top = 8
    Width = 504
    Height = 110
    Caption = 'Заявка в производство № '
    TabOrder = 0
    object Label1: TLabel
      Left = 12
      Top = 24
      Caption = 'Изделие:'
    end
    object Edit2: TEdit
      Left = 100
      Top = 21
      Width = 260
      Height = 21
      ReadOnly = True
      TabOrder = 0
    end
    object Button5: TButton
      Left = 364
      Top = 20
      Width = 25
      Height = 25
      TabOrder = 1
      OnClick = Button5Click
      Caption = '...'
    end
    object Label2: TLabel
      Left = 396
      Top = 24
      Caption = ''
    end
    object Label3: TLabel
      Left = 12
      Top = 52
      Caption = 'Количество:'
    end
    object Edit3: TDBNumberEditEh
      Left = 100
      Top = 49
      Width = 100
      Height = 21
      DecimalPlaces = 4
      MinValue = 0
      MaxValue = 9999999999999
      TabOrder = 2
      OnKeyPress = Edit3KeyPress
    end
    object Label4: TLabel
      Left = 12
      Top = 80
      Caption = 'RAL:'
    end
    object LCB_ral: TDBLookupComboboxEh
      Left = 100
      Top = 77
      Width = 260
      Height = 21
      KeyField = 'id'
      ListField = 's_code'
      ListSource = DataSource1
    end
    object Label5: TLabel
      Left = 220
      Top = 52
      Caption = 'Итого:'
    end
    object DBText1: TDBText
      Left = 270
      Top = 52
      Width = 90
      Height = 13
      DataField = 'full_price'
    end
    object Button6: TButton
      Left = 364
      Top = 48
      Width = 25
      Height = 25
      TabOrder = 4
      Caption = '...'
    end
  end
  object Button1: TButton
    Left = 350
    Top = 128
    Width = 75
    Height = 25
    Default = True
    TabOrder = 1
    OnClick = Button1Click
    Caption = 'Записать'
  end
  object Button2: TButton
    Left = 431
    Top = 128
    Width = 75
    Height = 25
    Cancel = True
    ModalResult = 2
    TabOrder = 2
    Caption = 'Отмена'
  end
  object ral: TADOQuery
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    SQL.Strings = (
      'select ii.id, ii.marka as s_code from cmn_inventory_items.inventory_items ii where ii.id_type =3 order by s_code')
    Left = 300
    Top = 128
  end
  object cnt_ii: TADOQuery
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    Parameters = <
      item
        Name = 'id_ii'
        DataType = ftFMTBcd
        Size = -1
        Value = Null
      end
      item
        Name = 'id_app_doc'
        DataType = ftFMTBcd
        Size = -1
        Value = Null
      end>
    SQL.Strings = (
      'SELECT count(*) as cnt FROM mnf_app.app_spec as1 where as1.id_ii =:id_ii and as1.id_app_doc = :id_app_doc')
    Left = 340
    Top = 128
  end
  object DataSource1: TDataSource
    DataSet = ral
    Left = 20
    Top = 128
  end
end
