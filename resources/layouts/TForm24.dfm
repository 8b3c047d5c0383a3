object Form24: TForm24
  Left = 0
  Top = 0
  Caption = 'Материал'
  ClientHeight = 170
  ClientWidth = 460
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  OldCreateOrder = False
  Position = poMainFormCenter
  OnActivate = FormActivate
  OnClose = FormClose
  OnCreate = FormCreate
  PixelsPerInch = 96
  TextHeight = 13
  object Label1: TLabel
    Left = 12
    Top = 16
    Caption = 'ТМЦ'
  end
  object LCB_id_gds_use: TDBLookupComboboxEh
    Left = 80
    Top = 12
    Width = 368
    Height = 21
    DropDownBox.Rows = 15
    KeyField = 'id'
    ListField = 's_caption'
    ListSource = DataSource2
    TabOrder = 0
    OnCloseUp = LCB_id_gds_useCloseUp
    OnExit = LCB_id_gds_useExit
  end
  object Label2: TLabel
    Left = 12
    Top = 46
    Caption = 'Расход'
  end
  object Edit7: TDBNumberEditEh
    Left = 80
    Top = 42
    Width = 120
    Height = 21
    DecimalPlaces = 4
    MinValue = 0
    MaxValue = 9999999999999
    TabOrder = 1
    Text = '0'
    OnKeyPress = Edit7KeyPress
  end
  object DBText1: TDBText
    Left = 12
    Top = 76
    Width = 436
    Height = 13
    DataField = 's_full_caption'
    DataSource = DataSource3
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clWindowText
    Font.Height = -11
    Font.Name = 'Tahoma'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object DBText2: TDBText
    Left = 12
    Top = 98
    Width = 436
    Height = 13
    DataField = 's_full_caption'
    DataSource = DataSource4
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clWindowText
    Font.Height = -11
    Font.Name = 'Tahoma'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object Button1: TButton
    Left = 282
    Top = 132
    Width = 80
    Height = 25
    Caption = 'Запись'
    Default = True
    TabOrder = 2
    OnClick = Button1Click
  end
  object Button2: TButton
    Left = 368
    Top = 132
    Width = 80
    Height = 25
    Cancel = True
    Caption = 'Отмена'
    ModalResult = 2
    TabOrder = 3
  end
  object DataSource2: TDataSource
    DataSet = v_cmn_gds_in
  end
  object DataSource3: TDataSource
    DataSet = v_id_cons_use
  end
  object DataSource4: TDataSource
    DataSet = v_id_cons_use1
  end
  object v_cmn_gds_in: TADOQuery
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    Parameters = <
      item
        Name = 'id_smena'
        DataType = ftInteger
        Value = Null
      end>
    SQL.Strings = (
      'select * from accounts_dep.get_gds_from_by_smena(:id_smena)')
  end
  object v_id_cons_use: TADOQuery
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    Parameters = <
      item
        Name = 'id_smena'
        DataType = ftInteger
        Value = Null
      end
      item
        Name = 'id_gds'
        DataType = ftInteger
        Value = Null
      end>
    SQL.Strings = (
      'select res_qty.s_full_caption'
      '      ,res_qty.f_qty as f_qty_free'
      'from accounts_dep.get_reminder_qty_by_smena(:id_smena, :id_gds, ''free'') res_qty;')
  end
  object v_id_cons_use1: TADOQuery
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    Parameters = <
      item
        Name = 'id_smena'
        DataType = ftInteger
        Value = Null
      end
      item
        Name = 'id_gds'
        DataType = ftInteger
        Value = Null
      end>
    SQL.Strings = (
      'select res_qty.s_full_caption'
      '      ,res_qty.f_qty as f_qty_free'
      'from accounts_dep.get_reminder_qty_by_smena(:id_smena, :id_gds, ''reserved'') res_qty;')
  end
  object sum_smena_gds_use: TADOQuery
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    Parameters = <
      item
        Name = 'id_smena'
        DataType = ftInteger
        Value = Null
      end
      item
        Name = 'id_gds_use'
        DataType = ftInteger
        Value = Null
      end>
    SQL.Strings = (
      'select sum(f_qty_use) as sum_qty_use from accounts_dep.smena_gds_use sgu where sgu.id_smena =:id_smena and id_gds_use=:id_gds_use')
  end
  object operation: TADOQuery
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
  end
  object smena_gds_use: TADOTable
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    TableName = 'accounts_dep.smena_gds_use'
  end
end
