object Form11: TForm11
  Left = 0
  Top = 0
  Caption = 'Заведение новой позиции (11)'
  ClientHeight = 670
  ClientWidth = 616
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  OldCreateOrder = False
  Position = poDesktopCenter
  OnActivate = FormActivate
  OnClose = FormClose
  OnCreate = FormCreate
  OnMouseWheelDown = FormMouseWheelDown
  OnMouseWheelUp = FormMouseWheelUp
  PixelsPerInch = 96
  TextHeight = 13
  object GroupBox1: TGroupBox
    Left = 8
    Top = 8
    Width = 600
    Height = 265
    Caption = 'Закрыто мастером'
    TabOrder = 0
    object Label13: TLabel
      Left = 12
      Top = 22
      Caption = 'Продукция'
    end
    object LCB_id_doc: TDBLookupComboboxEh
      Left = 12
      Top = 38
      Width = 470
      Height = 21
      DropDownBox.Rows = 15
      KeyField = 'id_ii'
      ListField = 's_full_caption'
      ListSource = DataSource3
      TabOrder = 0
      OnCloseUp = LCB_id_docCloseUp
    end
    object Label1: TLabel
      Left = 12
      Top = 64
      Caption = 'Строка'
    end
    object LCB_id_doc_item: TDBLookupComboboxEh
      Left = 12
      Top = 80
      Width = 470
      Height = 21
      DropDownBox.Rows = 15
      KeyField = 'id_app_spec'
      ListField = 's_full_caption'
      ListSource = DataSource4
      TabOrder = 1
      OnCloseUp = LCB_id_doc_itemCloseUp
    end
    object Label2: TLabel
      Left = 12
      Top = 112
      Caption = 'ФИО'
    end
    object Edit1: TEdit
      Left = 100
      Top = 108
      Width = 340
      Height = 21
      TabOrder = 2
      ReadOnly = True
      OnClick = Button3Click
    end
    object Button3: TButton
      Left = 446
      Top = 106
      Width = 25
      Height = 25
      Caption = '...'
      TabOrder = 3
    OnClick = Button3Click
    end
    object Label3: TLabel
      Left = 12
      Top = 140
      Caption = 'Операция'
    end
    object DBText1: TDBText
      Left = 100
      Top = 140
      Width = 370
      Height = 13
      DataField = 's_caption'
      DataSource = DataSource2
    end
    object Label4: TLabel
      Left = 12
      Top = 168
      Caption = 'Кол-во'
    end
    object Edit3: TDBNumberEditEh
      Left = 100
      Top = 164
      Width = 90
      Height = 21
      DecimalPlaces = 4
      MinValue = 0
      MaxValue = 9999999999999
      TabOrder = 4
      OnExit = Edit3Exit
      OnKeyPress = Edit3KeyPress
    end
    object Label5: TLabel
      Left = 210
      Top = 168
      Caption = 'Время'
    end
    object Edit6: TDBNumberEditEh
      Left = 260
      Top = 164
      Width = 50
      Height = 21
      DecimalPlaces = 0
      MinValue = 0
      MaxValue = 2147483647
      TabOrder = 5
      NumbersOnly = True
      Text = '0'
      OnExit = Edit6Exit
    end
    object Label6: TLabel
      Left = 330
      Top = 168
      Caption = 'Дата'
    end
    object DTimeP: TDBDateTimeEditEh
      Left = 370
      Top = 164
      Width = 100
      Height = 21
      TabOrder = 6
    end
    object Label7: TLabel
      Left = 12
      Top = 196
      Caption = 'Брак'
    end
    object Edit4: TDBNumberEditEh
      Left = 100
      Top = 192
      Width = 90
      Height = 21
      DecimalPlaces = 0
      MinValue = 0
      MaxValue = 2147483647
      TabOrder = 7
      NumbersOnly = True
      Text = '0'
      OnExit = Edit4Exit
    end
    object Label8: TLabel
      Left = 12
      Top = 224
      Caption = 'Цена база'
    end
    object Edit7: TDBNumberEditEh
      Left = 100
      Top = 220
      Width = 90
      Height = 21
      DecimalPlaces = 4
      DisplayFormat = '#,##0.00##'
      TabOrder = 8
      Enabled = False
      OnExit = Edit7Exit
      OnKeyPress = Edit3KeyPress
    end
    object Label9: TLabel
      Left = 210
      Top = 224
      Caption = 'Цена итог'
    end
    object Edit8: TDBNumberEditEh
      Left = 280
      Top = 220
      Width = 90
      Height = 21
      DecimalPlaces = 4
      DisplayFormat = '#,##0.00##'
      TabOrder = 9
      Enabled = False
      OnKeyPress = Edit3KeyPress
    end
    object Label11: TLabel
      Left = 390
      Top = 224
      Caption = 'Сумма'
    end
    object Edit5: TDBNumberEditEh
      Left = 440
      Top = 220
      Width = 90
      Height = 21
      DecimalPlaces = 4
      DisplayFormat = '#,##0.00'
      TabOrder = 10
      Enabled = False
      OnKeyPress = Edit3KeyPress
    end
    object Label12: TLabel
      Left = 490
      Top = 22
      Caption = 'Запись №'
    end
    object Label10: TLabel
      Left = 550
      Top = 22
      Caption = ''
      Font.Charset = DEFAULT_CHARSET
      Font.Color = clWindowText
      Font.Height = -11
      Font.Name = 'Tahoma'
      Font.Style = [fsBold]
      ParentFont = False
    end
  end
  object Panel1: TPanel
    Left = 8
    Top = 278
    Width = 600
    Height = 37
    BevelOuter = bvNone
    TabOrder = 1
    object Button1: TButton
      Left = 0
      Top = 6
      Width = 85
      Height = 25
      Caption = 'Запись'
      TabOrder = 0
    Default = True
    OnClick = Button1Click
    end
    object Button5: TButton
      Left = 91
      Top = 6
      Width = 85
      Height = 25
      Caption = 'Расход ТМЦ'
      TabOrder = 1
    Enabled = False
    OnClick = Button5Click
    end
  end
  object RG1: TRadioGroup
    Left = 8
    Top = 318
    Width = 600
    Height = 41
    Caption = 'Режим работы:'
    Columns = 2
    ItemIndex = 1
    Items.Strings = (
      'По ЗВП'
      'По ТМЦ ')
    TabOrder = 2
    OnClick = RG1Click
  end
  object GroupBox2: TGroupBox
    Left = 8
    Top = 364
    Width = 600
    Height = 130
    Caption = 'Расход ТМЦ'
    TabOrder = 3
    object DBGrid1: TDBGridEh
      Left = 8
      Top = 18
      Width = 480
      Height = 104
      DataSource = DataSource1
      DrawMemoText = True
      Enabled = False
      Options = [dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect, dgAlwaysShowSelection, dgCancelOnExit]
      ReadOnly = True
      TabOrder = 0
      TitleFont.Charset = DEFAULT_CHARSET
      TitleFont.Color = clWindowText
      TitleFont.Height = -11
      TitleFont.Name = 'Tahoma'
      TitleFont.Style = [fsBold]
      Columns = <
        item
          FieldName = 's_caption'
          Title.Alignment = taCenter
          Title.Caption = 'ТМЦ'
          Width = 330
          Visible = True
        end
        item
          FieldName = 'f_qty_use'
          Title.Alignment = taCenter
          Title.Caption = 'Расход'
          Width = 100
          Visible = True
        end>
    end
    object Button10: TButton
      Left = 500
      Top = 18
      Width = 90
      Height = 25
      Caption = 'Добавить'
      TabOrder = 1
    Enabled = False
    OnClick = Button5Click
    end
    object Button6: TButton
      Left = 500
      Top = 50
      Width = 90
      Height = 25
      Caption = 'Удалить'
      TabOrder = 2
    Enabled = False
    OnClick = Button6Click
    end
  end
  object GroupBox3: TGroupBox
    Left = 8
    Top = 498
    Width = 600
    Height = 130
    Caption = 'Бригада'
    TabOrder = 4
    object DBGrid2: TDBGridEh
      Left = 8
      Top = 18
      Width = 480
      Height = 104
      DataSource = DataSource5
      DrawMemoText = True
      Enabled = False
      Options = [dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect, dgAlwaysShowSelection, dgCancelOnExit]
      ReadOnly = True
      TabOrder = 0
      TitleFont.Charset = DEFAULT_CHARSET
      TitleFont.Color = clWindowText
      TitleFont.Height = -11
      TitleFont.Name = 'Tahoma'
      TitleFont.Style = [fsBold]
      Columns = <
        item
          FieldName = 's_caption'
          Title.Alignment = taCenter
          Title.Caption = 'Фамилия Имя Отчество'
          Width = 440
          Visible = True
        end>
    end
    object Button7: TButton
      Left = 500
      Top = 18
      Width = 90
      Height = 25
      Caption = 'Добавить'
      TabOrder = 1
    Enabled = False
    OnClick = Button7Click
    end
    object Button8: TButton
      Left = 500
      Top = 50
      Width = 90
      Height = 25
      Caption = 'Удалить'
      TabOrder = 2
    Enabled = False
    OnClick = Button8Click
    end
    object Button9: TButton
      Left = 500
      Top = 82
      Width = 90
      Height = 25
      Caption = 'Сохранить'
      TabOrder = 3
    Enabled = False
    OnClick = Button9Click
    end
  end
  object Button2: TButton
    Left = 523
    Top = 636
    Width = 85
    Height = 25
    Caption = 'Выход'
    TabOrder = 5
  Cancel = True
  ModalResult = 2
  OnClick = Button2Click
  end
  object DataSource1: TDataSource
    DataSet = smena_gds_use
  end
  object DataSource2: TDataSource
    DataSet = tp_operation
  end
  object DataSource3: TDataSource
    DataSet = app_spec
  end
  object DataSource4: TDataSource
    DataSet = app_doc_by_gds
  end
  object DataSource5: TDataSource
    DataSet = fio_smena_gds
  end
  object app_spec: TADOQuery
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    SQL.Strings = (
      'SELECT sum(as1.cnt-as1.done) as cnt_done, sum(as1.cnt) as sum_all, sum(as1.done) as done, id_ii, ii.marka as ii_s_caption, m.s_identification as msm_s_caption,'
      'format(''%s - %s %s''::text, ii.marka, sum(as1.cnt-as1.done), m.s_identification)::varchar(254) AS s_full_caption'
      'FROM mnf_app.app_spec as1, cmn_inventory_items.inventory_items ii, cmn_msm.msm m  where id_ii = ii.id and m.id = ii.id_msm and as1.state=1'
      'group by id_ii, ii.marka, m.s_identification order by id_ii')
  end
  object app_doc_by_gds: TADOQuery
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    Parameters = <
      item
        Name = 'id_ii'
        DataType = ftInteger
        Value = Null
      end>
    SQL.Strings = (
      'SELECT id_app_doc, as1.id as id_app_spec, (as1.cnt-as1.done) as cnt_done, (as1.cnt) as sum_all, (as1.done) as done, id_ii, ii.marka as ii_s_caption, m.s_identification as msm_s_caption,'
      'format(''%s - %s %s, '#1047#1042#1055' '#8470'%s '#1086#1090' %s''::text, ii.marka, (as1.cnt-as1.done), m.s_identification, ad.id, to_char(ad.d_date, ''dd.mm.yyyy''))::varchar(254) AS s_full_caption'
      'from mnf_app.app_doc ad, mnf_app.app_spec as1, cmn_inventory_items.inventory_items ii, cmn_msm.msm m  where id_ii = ii.id and m.id = ii.id_msm and as1.state=1 and  ad.id=as1.id_app_doc  and ii.id=:id_ii order by ad.id, as1.id')
  end
  object tp_operation: TADOQuery
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    Parameters = <
      item
        Name = 'app_spec_id'
        DataType = ftInteger
        Value = Null
      end>
    SQL.Strings = (
      'SELECT as1.id , to2.cnt, pt.id as id_tp, o.orderby, to2.done, o.id as id_operation, ot.s_caption, o.price'
      'from mnf_proc_tech.proc_tech pt, mnf_app.app_spec as1, cmn_inventory_items.inventory_items ii, mnf_operation.operation o, mnf_operation.operation_type ot, mnf_proc_tech.tp_operation to2 '
      'where id_ii = ii.id and as1.state=1 and as1.id=:app_spec_id and pt.id_inventory_items = ii.id and o.id_proc_tech = pt.id and o.id_type =ot.id and to2.done < to2.cnt'
      '  and to2.app_spec_id = as1.id and to2.operation_id = o.id'
      'group by as1.id, pt.id,  to2.cnt, to2.done, o.id, ot.s_caption order by orderby, o.id')
  end
  object smena_gds_use: TADOQuery
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    Parameters = <
      item
        Name = 'id_smena'
        DataType = ftInteger
        Value = Null
      end>
    SQL.Strings = (
      'select sgu.id as id, sgu.xmin::text as row_version'
      '      ,vcgi.s_caption'
      '      ,cons_use.stock_s_caption'
      '      ,cons_use.s_caption as s_cons_use_hl'
      '      ,sgu.f_qty_use'
      'from accounts_dep.smena_gds_use sgu'
      'inner join cmn_gds_and_srv.gds_and_srv vcgi on vcgi.id = sgu.id_gds_use'
      'left join accounts_dep.show_consignment(sgu.id_gds_use) cons_use on cons_use.id = sgu.id_cons_use'
      'where sgu.id_smena = :id_smena'
      'order by sgu.id')
  end
  object fio_smena_gds: TADOQuery
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    Parameters = <
      item
        Name = 's_id'
        DataType = ftInteger
        Value = Null
      end>
    SQL.Strings = (
      'select person_temp.id, person_temp.xmin::text as row_version'
      '      ,person.s_caption as s_caption'
      'from accounts_dep.person_temp person_temp'
      'inner join cmn_contractor.person person on person.id = person_temp.id_person'
      'where person_temp.id_smena = :s_id'
      'order by person_temp.id')
  end
  object smena_max_id: TADOQuery
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    SQL.Strings = (
      'select max(id) as max_id from accounts_dep.SMENA')
  end
  object ins_person: TADOCommand
    CommandText = 'insert into accounts_dep.person_temp(id_smena, id_person) values(:s_id,:p_id)'
    Connection = DataModule6.ADO_DB
    Parameters = <
      item
        Name = 's_id'
        DataType = ftInteger
        Value = Null
      end
      item
        Name = 'p_id'
        DataType = ftInteger
        Value = Null
      end>
  end
  object save_all: TADOCommand
    CommandText = 'select accounts_dep.divide_between_person(:s_id)'
    Connection = DataModule6.ADO_DB
    Parameters = <
      item
        Name = 's_id'
        DataType = ftInteger
        Value = Null
      end>
  end
  object SmenaIU: TADOCommand
    Connection = DataModule6.ADO_DB
  end
  object record_operation: TADOQuery
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    Parameters = <
      item
        Name = 'id'
        DataType = ftInteger
        Value = Null
      end>
    SQL.Strings = (
      'select o.id, ot.s_caption from mnf_operation.operation o'
      'join mnf_operation.operation_type ot on ot.id = o.id_type where o.id = :id')
  end
  object v_mnf_requisition: TADOQuery
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    SQL.Strings = (
      'select id, s_caption from accounts_dep.v_mnf_requisition order by s_caption, id')
  end
  object v_mnf_requisition_item: TADOQuery
    Connection = DataModule6.ADO_DB
    CursorType = ctStatic
    SQL.Strings = (
      'select id, id_doc, s_caption, id_gds, f_qty, s_gds_mc from accounts_dep.v_mnf_requisition_item where f_qty>0')
  end
end
