object DataModule6: TDataModule6
  OldCreateOrder = False
  OnCreate = DataModuleCreate
  Height = 640
  Width = 860
  object ADO_DB: TADOConnection
    LoginPrompt = False
    Provider = 'MSDASQL.1'
  end
  object workers: TADOQuery
    Connection = ADO_DB
    CursorType = ctStatic
    SQL.Strings = (
      'SELECT person.s_caption, s_second_name, s_first_name, s_third_name, b_employee, person.id, staff.s_caption s_staffpos, '
      'staff.id staff_id, dep.s_caption s_department, dep.id dep_id , roles.s_caption s_role, roles.id role_id, person.xmin::text as row_version '
      'FROM hrms_staffpos.staffpos staff, cmn_contractor.person person, cmn_department.department dep, adm_role.roles roles '
      'where person.b_employee = true and staff.id=person.id_staffpos and dep.id=person.id_department and roles.id = person.id_role '
      'order by s_caption, person.id')
    object workerss_caption: TWideStringField
      FieldName = 's_caption'
      Size = 254
    end
    object workerss_second_name: TWideStringField
      FieldName = 's_second_name'
      Size = 254
    end
    object workerss_first_name: TWideStringField
      FieldName = 's_first_name'
      Size = 254
    end
    object workerss_third_name: TWideStringField
      FieldName = 's_third_name'
      Size = 254
    end
    object workersb_employee: TStringField
      FieldName = 'b_employee'
      Size = 5
    end
    object workersid: TIntegerField
      FieldName = 'id'
    end
    object workerss_staffpos: TWideStringField
      FieldName = 's_staffpos'
      Size = 254
    end
    object workersstaff_id: TIntegerField
      FieldName = 'staff_id'
    end
    object workerss_department: TWideStringField
      FieldName = 's_department'
      Size = 254
    end
    object workersdep_id: TIntegerField
      FieldName = 'dep_id'
    end
    object workerss_role: TWideStringField
      FieldName = 's_role'
      Size = 254
    end
    object workersrole_id: TIntegerField
      FieldName = 'role_id'
    end
    object workersrow_version: TWideStringField
      FieldName = 'row_version'
      Visible = False
      Size = 20
    end
  end
  object Control: TADOQuery
    Connection = ADO_DB
    CursorType = ctStatic
  end
  object operation: TADOQuery
    Connection = ADO_DB
    CursorType = ctStatic
    Parameters = <
      item
        Name = 'id_proc_tech'
        DataType = ftInteger
        Value = Null
      end>
    Prepared = True
    SQL.Strings = (
      'select distinct o.*, o.xmin::text as row_version, ot.s_caption s_type, ii.marka, os.s_caption s_state '
      'from mnf_operation.operation o, mnf_operation.operation_type ot, cmn_inventory_items.inventory_items ii, mnf_operation.operation_state os  '
      'where ii.id=o.id_inventory_items and ot.id = o.id_type and o.id_proc_tech = :id_proc_tech and os.id = o.id_state '
      'order by orderby, o.id')
    object operationid: TIntegerField
      FieldName = 'id'
    end
    object operationid_proc_tech: TIntegerField
      FieldName = 'id_proc_tech'
    end
    object operationorderby: TIntegerField
      FieldName = 'orderby'
    end
    object operationid_type: TIntegerField
      FieldName = 'id_type'
    end
    object operationid_state: TIntegerField
      FieldName = 'id_state'
    end
    object operationprice: TFMTBCDField
      FieldName = 'price'
      Size = 6
      Precision = 28
    end
    object operationid_inventory_items: TIntegerField
      FieldName = 'id_inventory_items'
    end
    object operationid_gds_to: TIntegerField
      FieldName = 'id_gds_to'
    end
    object operationid_gds_from: TIntegerField
      FieldName = 'id_gds_from'
    end
    object operationf_qty_from: TFMTBCDField
      FieldName = 'f_qty_from'
      Size = 6
      Precision = 28
    end
    object operations_type: TWideStringField
      FieldName = 's_type'
      Size = 254
    end
    object operationmarka: TWideStringField
      FieldName = 'marka'
      Size = 254
    end
    object operations_state: TWideStringField
      FieldName = 's_state'
      Size = 254
    end
    object operationrow_version: TWideStringField
      FieldName = 'row_version'
      Visible = False
      Size = 20
    end
  end
  object operation_type: TADOQuery
    Connection = ADO_DB
    CursorType = ctStatic
    SQL.Strings = (
      'select *, xmin::text as row_version from mnf_operation.operation_type order by s_caption, id')
    object operation_typeid: TIntegerField
      FieldName = 'id'
    end
    object operation_types_caption: TWideStringField
      FieldName = 's_caption'
      Size = 254
    end
    object operation_types_description: TWideMemoField
      FieldName = 's_description'
    end
    object operation_typerow_version: TWideStringField
      FieldName = 'row_version'
      Visible = False
      Size = 20
    end
  end
  object Smena1: TADOQuery
    Connection = ADO_DB
    CursorType = ctStatic
    Parameters = <
      item
        Name = 'data'
        DataType = ftDate
        Value = Null
      end
      item
        Name = 'OK'
        DataType = ftString
        Value = Null
      end>
    SQL.Strings = (
      'select smena.data, smena.smena, smena.i_id, smena.o_id, smena.w_id, smena.cena, person.s_caption fio, ii.marka,'
      '       ot.s_caption vid, (case o.id_state when 0 then '''#1043#1086#1090#1086#1074#1072#1103' '#1087#1088#1086#1076#1091#1082#1094#1080#1103''' else '''#1047#1072#1075#1086#1090#1086#1074#1082#1080''' end) as nmn,'
      '       o.id_state naimen, smena.kol_vo, smena.brak, round((smena.kol_vo - smena.brak) * smena.cena, 2) as summa,'
      '       smena.prize, smena.id, smena.xmin::text as row_version,'
      '       (select gas.s_caption from cmn_gds_and_srv.gds_and_srv gas where gas.id = smena.color) as s_caption_color,'
      '       smena.time, smena.ok, date(smena.vvod) as vvod, smena.id_doc, smena.id_doc_item, smena.f_gds_qty_use,'
      '       smena.id_gds_use, smena.id_cons_use'
      'from accounts_dep.smena smena'
      'join cmn_contractor.person person on person.id = smena.w_id'
      'join cmn_inventory_items.inventory_items ii on ii.id = smena.i_id'
      'join mnf_operation.operation o on o.id = smena.o_id'
      'join mnf_operation.operation_type ot on ot.id = o.id_type'
      'where smena.smena = 1 and smena.data = :data and smena.ok <> :OK'
      'order by ii.marka, fio, ot.s_caption, o.id_state, s_caption_color, smena.id')
    object Smena1data: TDateField
      FieldName = 'data'
    end
    object Smena1smena: TIntegerField
      FieldName = 'smena'
    end
    object Smena1i_id: TIntegerField
      FieldName = 'i_id'
    end
    object Smena1o_id: TIntegerField
      FieldName = 'o_id'
    end
    object Smena1w_id: TIntegerField
      FieldName = 'w_id'
    end
    object Smena1cena: TFMTBCDField
      FieldName = 'cena'
      Size = 6
      Precision = 28
    end
    object Smena1fio: TWideStringField
      FieldName = 'fio'
      Size = 254
    end
    object Smena1marka: TWideStringField
      FieldName = 'marka'
      Size = 254
    end
    object Smena1vid: TWideStringField
      FieldName = 'vid'
      Size = 254
    end
    object Smena1nmn: TWideMemoField
      FieldName = 'nmn'
    end
    object Smena1naimen: TIntegerField
      FieldName = 'naimen'
    end
    object Smena1kol_vo: TFMTBCDField
      FieldName = 'kol_vo'
      Size = 6
      Precision = 28
    end
    object Smena1brak: TIntegerField
      FieldName = 'brak'
    end
    object Smena1summa: TFMTBCDField
      FieldName = 'summa'
      Size = 6
      Precision = 28
    end
    object Smena1prize: TFMTBCDField
      FieldName = 'prize'
      Size = 6
      Precision = 28
    end
    object Smena1id: TIntegerField
      FieldName = 'id'
    end
    object Smena1s_caption_color: TWideStringField
      FieldName = 's_caption_color'
      Size = 254
    end
    object Smena1time: TIntegerField
      FieldName = 'time'
    end
    object Smena1ok: TWideStringField
      FieldName = 'ok'
      Size = 2
    end
    object Smena1vvod: TDateField
      FieldName = 'vvod'
    end
    object Smena1id_doc: TIntegerField
      FieldName = 'id_doc'
    end
    object Smena1id_doc_item: TIntegerField
      FieldName = 'id_doc_item'
    end
    object Smena1f_gds_qty_use: TFMTBCDField
      FieldName = 'f_gds_qty_use'
      Size = 6
      Precision = 28
    end
    object Smena1id_gds_use: TIntegerField
      FieldName = 'id_gds_use'
    end
    object Smena1id_cons_use: TIntegerField
      FieldName = 'id_cons_use'
    end
    object Smena1row_version: TWideStringField
      FieldName = 'row_version'
      Visible = False
      Size = 20
    end
  end
  object Smena2: TADOQuery
    Connection = ADO_DB
    CursorType = ctStatic
    Parameters = <
      item
        Name = 'data'
        DataType = ftDate
        Value = Null
      end
      item
        Name = 'ok'
        DataType = ftString
        Value = Null
      end>
    SQL.Strings = (
      'select smena.data, smena.smena, smena.i_id, smena.o_id, smena.w_id, smena.cena, person.s_caption fio, ii.marka,'
      '       ot.s_caption vid, (case o.id_state when 0 then '''#1043#1086#1090#1086#1074#1072#1103' '#1087#1088#1086#1076#1091#1082#1094#1080#1103''' else '''#1047#1072#1075#1086#1090#1086#1074#1082#1080''' end) as nmn,'
      '       o.id_state naimen, smena.kol_vo, smena.brak, round((smena.kol_vo - smena.brak) * smena.cena, 2) as summa,'
      '       smena.prize, smena.id, smena.xmin::text as row_version,'
      '       (select gas.s_caption from cmn_gds_and_srv.gds_and_srv gas where gas.id = smena.color) as s_caption_color,'
      '       smena.time, smena.ok, date(smena.vvod) as vvod, smena.id_doc, smena.id_doc_item, smena.f_gds_qty_use,'
      '       smena.id_gds_use, smena.id_cons_use'
      'from accounts_dep.smena smena'
      'join cmn_contractor.person person on person.id = smena.w_id'
      'join cmn_inventory_items.inventory_items ii on ii.id = smena.i_id'
      'join mnf_operation.operation o on o.id = smena.o_id'
      'join mnf_operation.operation_type ot on ot.id = o.id_type'
      'where smena.smena = 2 and smena.data = :data and smena.ok <> :ok'
      'order by ii.marka, fio, ot.s_caption, o.id_state, s_caption_color, smena.id')
    object Smena2data: TDateField
      FieldName = 'data'
    end
    object Smena2smena: TIntegerField
      FieldName = 'smena'
    end
    object Smena2i_id: TIntegerField
      FieldName = 'i_id'
    end
    object Smena2o_id: TIntegerField
      FieldName = 'o_id'
    end
    object Smena2w_id: TIntegerField
      FieldName = 'w_id'
    end
    object Smena2cena: TFMTBCDField
      FieldName = 'cena'
      Size = 6
      Precision = 28
    end
    object Smena2fio: TWideStringField
      FieldName = 'fio'
      Size = 254
    end
    object Smena2marka: TWideStringField
      FieldName = 'marka'
      Size = 254
    end
    object Smena2vid: TWideStringField
      FieldName = 'vid'
      Size = 254
    end
    object Smena2nmn: TWideMemoField
      FieldName = 'nmn'
    end
    object Smena2naimen: TIntegerField
      FieldName = 'naimen'
    end
    object Smena2kol_vo: TFMTBCDField
      FieldName = 'kol_vo'
      Size = 6
      Precision = 28
    end
    object Smena2brak: TIntegerField
      FieldName = 'brak'
    end
    object Smena2summa: TFMTBCDField
      FieldName = 'summa'
      Size = 6
      Precision = 28
    end
    object Smena2prize: TFMTBCDField
      FieldName = 'prize'
      Size = 6
      Precision = 28
    end
    object Smena2id: TIntegerField
      FieldName = 'id'
    end
    object Smena2s_caption_color: TWideStringField
      FieldName = 's_caption_color'
      Size = 254
    end
    object Smena2time: TIntegerField
      FieldName = 'time'
    end
    object Smena2ok: TWideStringField
      FieldName = 'ok'
      Size = 2
    end
    object Smena2vvod: TDateField
      FieldName = 'vvod'
    end
    object Smena2id_doc: TIntegerField
      FieldName = 'id_doc'
    end
    object Smena2id_doc_item: TIntegerField
      FieldName = 'id_doc_item'
    end
    object Smena2f_gds_qty_use: TFMTBCDField
      FieldName = 'f_gds_qty_use'
      Size = 6
      Precision = 28
    end
    object Smena2id_gds_use: TIntegerField
      FieldName = 'id_gds_use'
    end
    object Smena2id_cons_use: TIntegerField
      FieldName = 'id_cons_use'
    end
    object Smena2row_version: TWideStringField
      FieldName = 'row_version'
      Visible = False
      Size = 20
    end
  end
  object Smena3: TADOQuery
    Connection = ADO_DB
    CursorType = ctStatic
    Parameters = <
      item
        Name = 'data'
        DataType = ftDate
        Value = Null
      end
      item
        Name = 'ok'
        DataType = ftString
        Value = Null
      end>
    SQL.Strings = (
      'select smena.data, smena.smena, smena.i_id, smena.o_id, smena.w_id, smena.cena, person.s_caption fio, ii.marka,'
      '       ot.s_caption vid, (case o.id_state when 0 then '''#1043#1086#1090#1086#1074#1072#1103' '#1087#1088#1086#1076#1091#1082#1094#1080#1103''' else '''#1047#1072#1075#1086#1090#1086#1074#1082#1080''' end) as nmn,'
      '       o.id_state naimen, smena.kol_vo, smena.brak, round((smena.kol_vo - smena.brak) * smena.cena, 2) as summa,'
      '       smena.prize, smena.id, smena.xmin::text as row_version,'
      '       (select gas.s_caption from cmn_gds_and_srv.gds_and_srv gas where gas.id = smena.color) as s_caption_color,'
      '       smena.time, smena.ok, date(smena.vvod) as vvod, smena.id_doc, smena.id_doc_item, smena.f_gds_qty_use,'
      '       smena.id_gds_use, smena.id_cons_use'
      'from accounts_dep.smena smena'
      'join cmn_contractor.person person on person.id = smena.w_id'
      'join cmn_inventory_items.inventory_items ii on ii.id = smena.i_id'
      'join mnf_operation.operation o on o.id = smena.o_id'
      'join mnf_operation.operation_type ot on ot.id = o.id_type'
      'where smena.smena = 3 and smena.data = :data and smena.ok <> :ok'
      'order by ii.marka, fio, ot.s_caption, o.id_state, s_caption_color, smena.id')
    object Smena3data: TDateField
      FieldName = 'data'
    end
    object Smena3smena: TIntegerField
      FieldName = 'smena'
    end
    object Smena3i_id: TIntegerField
      FieldName = 'i_id'
    end
    object Smena3o_id: TIntegerField
      FieldName = 'o_id'
    end
    object Smena3w_id: TIntegerField
      FieldName = 'w_id'
    end
    object Smena3cena: TFMTBCDField
      FieldName = 'cena'
      Size = 6
      Precision = 28
    end
    object Smena3fio: TWideStringField
      FieldName = 'fio'
      Size = 254
    end
    object Smena3marka: TWideStringField
      FieldName = 'marka'
      Size = 254
    end
    object Smena3vid: TWideStringField
      FieldName = 'vid'
      Size = 254
    end
    object Smena3nmn: TWideMemoField
      FieldName = 'nmn'
    end
    object Smena3naimen: TIntegerField
      FieldName = 'naimen'
    end
    object Smena3kol_vo: TFMTBCDField
      FieldName = 'kol_vo'
      Size = 6
      Precision = 28
    end
    object Smena3brak: TIntegerField
      FieldName = 'brak'
    end
    object Smena3summa: TFMTBCDField
      FieldName = 'summa'
      Size = 6
      Precision = 28
    end
    object Smena3prize: TFMTBCDField
      FieldName = 'prize'
      Size = 6
      Precision = 28
    end
    object Smena3id: TIntegerField
      FieldName = 'id'
    end
    object Smena3s_caption_color: TWideStringField
      FieldName = 's_caption_color'
      Size = 254
    end
    object Smena3time: TIntegerField
      FieldName = 'time'
    end
    object Smena3ok: TWideStringField
      FieldName = 'ok'
      Size = 2
    end
    object Smena3vvod: TDateField
      FieldName = 'vvod'
    end
    object Smena3id_doc: TIntegerField
      FieldName = 'id_doc'
    end
    object Smena3id_doc_item: TIntegerField
      FieldName = 'id_doc_item'
    end
    object Smena3f_gds_qty_use: TFMTBCDField
      FieldName = 'f_gds_qty_use'
      Size = 6
      Precision = 28
    end
    object Smena3id_gds_use: TIntegerField
      FieldName = 'id_gds_use'
    end
    object Smena3id_cons_use: TIntegerField
      FieldName = 'id_cons_use'
    end
    object Smena3row_version: TWideStringField
      FieldName = 'row_version'
      Visible = False
      Size = 20
    end
  end
  object Smena4: TADOQuery
    Connection = ADO_DB
    CursorType = ctStatic
    Parameters = <
      item
        Name = 'data'
        DataType = ftDate
        Value = Null
      end
      item
        Name = 'ok'
        DataType = ftString
        Value = Null
      end>
    SQL.Strings = (
      'select smena.data, smena.smena, smena.i_id, smena.o_id, smena.w_id, smena.cena, person.s_caption fio, ii.marka,'
      '       ot.s_caption vid, (case o.id_state when 0 then '''#1043#1086#1090#1086#1074#1072#1103' '#1087#1088#1086#1076#1091#1082#1094#1080#1103''' else '''#1047#1072#1075#1086#1090#1086#1074#1082#1080''' end) as nmn,'
      '       o.id_state naimen, smena.kol_vo, smena.brak, round((smena.kol_vo - smena.brak) * smena.cena, 2) as summa,'
      '       smena.prize, smena.id, smena.xmin::text as row_version,'
      '       (select gas.s_caption from cmn_gds_and_srv.gds_and_srv gas where gas.id = smena.color) as s_caption_color,'
      '       smena.time, smena.ok, date(smena.vvod) as vvod, smena.id_doc, smena.id_doc_item, smena.f_gds_qty_use,'
      '       smena.id_gds_use, smena.id_cons_use'
      'from accounts_dep.smena smena'
      'join cmn_contractor.person person on person.id = smena.w_id'
      'join cmn_inventory_items.inventory_items ii on ii.id = smena.i_id'
      'join mnf_operation.operation o on o.id = smena.o_id'
      'join mnf_operation.operation_type ot on ot.id = o.id_type'
      'where smena.smena = 4 and smena.data = :data and smena.ok <> :ok'
      'order by ii.marka, fio, ot.s_caption, o.id_state, s_caption_color, smena.id')
    object Smena4data: TDateField
      FieldName = 'data'
    end
    object Smena4smena: TIntegerField
      FieldName = 'smena'
    end
    object Smena4i_id: TIntegerField
      FieldName = 'i_id'
    end
    object Smena4o_id: TIntegerField
      FieldName = 'o_id'
    end
    object Smena4w_id: TIntegerField
      FieldName = 'w_id'
    end
    object Smena4cena: TFMTBCDField
      FieldName = 'cena'
      Size = 6
      Precision = 28
    end
    object Smena4fio: TWideStringField
      FieldName = 'fio'
      Size = 254
    end
    object Smena4marka: TWideStringField
      FieldName = 'marka'
      Size = 254
    end
    object Smena4vid: TWideStringField
      FieldName = 'vid'
      Size = 254
    end
    object Smena4nmn: TWideMemoField
      FieldName = 'nmn'
    end
    object Smena4naimen: TIntegerField
      FieldName = 'naimen'
    end
    object Smena4kol_vo: TFMTBCDField
      FieldName = 'kol_vo'
      Size = 6
      Precision = 28
    end
    object Smena4brak: TIntegerField
      FieldName = 'brak'
    end
    object Smena4summa: TFMTBCDField
      FieldName = 'summa'
      Size = 6
      Precision = 28
    end
    object Smena4prize: TFMTBCDField
      FieldName = 'prize'
      Size = 6
      Precision = 28
    end
    object Smena4id: TIntegerField
      FieldName = 'id'
    end
    object Smena4s_caption_color: TWideStringField
      FieldName = 's_caption_color'
      Size = 254
    end
    object Smena4time: TIntegerField
      FieldName = 'time'
    end
    object Smena4ok: TWideStringField
      FieldName = 'ok'
      Size = 2
    end
    object Smena4vvod: TDateField
      FieldName = 'vvod'
    end
    object Smena4id_doc: TIntegerField
      FieldName = 'id_doc'
    end
    object Smena4id_doc_item: TIntegerField
      FieldName = 'id_doc_item'
    end
    object Smena4f_gds_qty_use: TFMTBCDField
      FieldName = 'f_gds_qty_use'
      Size = 6
      Precision = 28
    end
    object Smena4id_gds_use: TIntegerField
      FieldName = 'id_gds_use'
    end
    object Smena4id_cons_use: TIntegerField
      FieldName = 'id_cons_use'
    end
    object Smena4row_version: TWideStringField
      FieldName = 'row_version'
      Visible = False
      Size = 20
    end
  end
  object DelSmena: TADOCommand
    Connection = ADO_DB
  end
  object w_Report: TADOQuery
    Connection = ADO_DB
    CursorType = ctStatic
    Parameters = <
      item
        Name = 'data2'
        DataType = ftDate
        Value = Null
      end
      item
        Name = 'data1'
        DataType = ftDate
        Value = Null
      end>
    SQL.Strings = (
      'select person.s_caption fio, ii.marka, ot.s_caption vid, o.id_state naimen, sum(smena.kol_vo) as kolvo,'
      '       sum(smena.brak) as brk, sum((smena.kol_vo - smena.brak) * smena.cena) as summa, smena.color,'
      '       sum(smena.prize * (smena.kol_vo - smena.brak) * smena.cena / 100) as s_prize'
      'from accounts_dep.smena smena'
      'join cmn_contractor.person person on person.id = smena.w_id'
      'join cmn_inventory_items.inventory_items ii on ii.id = smena.i_id'
      'join mnf_operation.operation o on o.id = smena.o_id'
      'join mnf_operation.operation_type ot on ot.id = o.id_type'
      'where smena.data < :data2 and smena.data >= :data1'
      'group by person.id, person.s_caption, ii.marka, ot.s_caption, o.id_state, smena.color'
      'order by fio, ii.marka, vid, naimen')
    object w_Reportfio: TWideStringField
      FieldName = 'fio'
      Size = 254
    end
    object w_Reportmarka: TWideStringField
      FieldName = 'marka'
      Size = 254
    end
    object w_Reportvid: TWideStringField
      FieldName = 'vid'
      Size = 254
    end
    object w_Reportnaimen: TIntegerField
      FieldName = 'naimen'
    end
    object w_Reportkolvo: TFMTBCDField
      FieldName = 'kolvo'
      Size = 6
      Precision = 28
    end
    object w_Reportbrk: TLargeintField
      FieldName = 'brk'
    end
    object w_Reportsumma: TFMTBCDField
      FieldName = 'summa'
      Size = 6
      Precision = 28
    end
    object w_Reportcolor: TIntegerField
      FieldName = 'color'
    end
    object w_Reports_prize: TFMTBCDField
      FieldName = 's_prize'
      Size = 6
      Precision = 28
    end
  end
  object i_Report: TADOQuery
    Connection = ADO_DB
    CursorType = ctStatic
    Parameters = <
      item
        Name = 'data2'
        DataType = ftDate
        Value = Null
      end
      item
        Name = 'data1'
        DataType = ftDate
        Value = Null
      end>
    SQL.Strings = (
      'select ii.marka, ot.s_caption vid, o.id_type, o.id_state naimen, coalesce(n.s_caption, '''') nom,'
      '       sum(smena.kol_vo) as kolvo, sum(smena.brak) as brk, sum((smena.kol_vo - smena.brak) * smena.cena) as summa,'
      '       smena.color, round(ii.massa * sum(smena.kol_vo), 2) as mass'
      'from accounts_dep.smena smena'
      'join cmn_inventory_items.inventory_items ii on ii.id = smena.i_id'
      'left join cmn_inventory_items.nomenclature n on n.id = ii.id_nom'
      'join mnf_operation.operation o on o.id = smena.o_id'
      'join mnf_operation.operation_type ot on ot.id = o.id_type'
      'where smena.data < :data2 and smena.data >= :data1'
      'group by ii.id, ii.marka, ot.s_caption, o.id_type, o.id_state, n.s_caption, smena.color'
      'order by ii.marka, vid, naimen')
    object i_Reportmarka: TWideStringField
      FieldName = 'marka'
      Size = 254
    end
    object i_Reportvid: TWideStringField
      FieldName = 'vid'
      Size = 254
    end
    object i_Reportid_type: TIntegerField
      FieldName = 'id_type'
    end
    object i_Reportnaimen: TIntegerField
      FieldName = 'naimen'
    end
    object i_Reportnom: TWideStringField
      FieldName = 'nom'
      Size = 255
    end
    object i_Reportkolvo: TFMTBCDField
      FieldName = 'kolvo'
      Size = 6
      Precision = 28
    end
    object i_Reportbrk: TLargeintField
      FieldName = 'brk'
    end
    object i_Reportsumma: TFMTBCDField
      FieldName = 'summa'
      Size = 6
      Precision = 28
    end
    object i_Reportcolor: TIntegerField
      FieldName = 'color'
    end
    object i_Reportmass: TFMTBCDField
      FieldName = 'mass'
      Size = 6
      Precision = 28
    end
  end
  object H_Tabel_ins: TADOCommand
    Connection = ADO_DB
    Parameters = <
      item
        Name = 'w_id'
        DataType = ftInteger
        Value = Null
      end
      item
        Name = 'smena'
        DataType = ftInteger
        Value = Null
      end
      item
        Name = 'data'
        DataType = ftDate
        Value = Null
      end>
    CommandText = 'select accounts_dep.h_tabel_set_day(:w_id, :smena, :data)'
  end
  object Work_Smena: TADOQuery
    Connection = ADO_DB
    CursorType = ctStatic
    Parameters = <
      item
        Name = 'smn'
        DataType = ftInteger
        Value = Null
      end
      item
        Name = 'dt'
        DataType = ftDate
        Value = Null
      end>
    SQL.Strings = (
      'select distinct w_id from accounts_dep.smena where smena.smena=:smn and data<:dt')
    object Work_Smenaw_id: TIntegerField
      FieldName = 'w_id'
    end
  end
  object H_Tabel_count: TADOCommand
    Connection = ADO_DB
    CommandText = 'select count(*) as cnt from accounts_dep.h_tabel'
  end
  object H_Tabel_cnt: TADOQuery
    Connection = ADO_DB
    CursorType = ctStatic
    Parameters = <
      item
        Name = 'wid'
        DataType = ftInteger
        Value = Null
      end
      item
        Name = 'smn'
        DataType = ftInteger
        Value = Null
      end
      item
        Name = 'm'
        DataType = ftInteger
        Value = Null
      end
      item
        Name = 'y'
        DataType = ftInteger
        Value = Null
      end>
    SQL.Strings = (
      'select count(h_tabel.w_id) as cnt from accounts_dep.h_tabel where w_id=:wid and smena=:smn and month=:m and year=:y')
    object H_Tabel_cntcnt: TLargeintField
      FieldName = 'cnt'
    end
  end
  object H_Tabel_1: TADOQuery
    Connection = ADO_DB
    CursorType = ctStatic
    Parameters = <
      item
        Name = 'mnth'
        DataType = ftInteger
        Value = Null
      end
      item
        Name = 'yea'
        DataType = ftInteger
        Value = Null
      end>
    SQL.Strings = (
      'select person.s_caption fio, h_tabel.*, (d1+d2+d3+d4+d5+d6+d7+d8+d9+d10+d11+d12+d13+d14+d15+d16+d17+d18+d19+d20'
      '       +d21+d22+d23+d24+d25+d26+d27+d28+d29+d30+d31) as summ'
      'from accounts_dep.h_tabel, cmn_contractor.person'
      'where h_tabel.w_id = person.id and h_tabel.smena = 1 and month = :mnth and year = :yea'
      'order by fio, h_tabel.w_id')
    object H_Tabel_1fio: TWideStringField
      FieldName = 'fio'
      Size = 254
    end
    object H_Tabel_1id: TIntegerField
      FieldName = 'id'
    end
    object H_Tabel_1smena: TIntegerField
      FieldName = 'smena'
    end
    object H_Tabel_1w_id: TIntegerField
      FieldName = 'w_id'
    end
    object H_Tabel_1month: TIntegerField
      FieldName = 'month'
    end
    object H_Tabel_1year: TIntegerField
      FieldName = 'year'
    end
    object H_Tabel_1d1: TIntegerField
      FieldName = 'd1'
    end
    object H_Tabel_1d2: TIntegerField
      FieldName = 'd2'
    end
    object H_Tabel_1d3: TIntegerField
      FieldName = 'd3'
    end
    object H_Tabel_1d4: TIntegerField
      FieldName = 'd4'
    end
    object H_Tabel_1d5: TIntegerField
      FieldName = 'd5'
    end
    object H_Tabel_1d6: TIntegerField
      FieldName = 'd6'
    end
    object H_Tabel_1d7: TIntegerField
      FieldName = 'd7'
    end
    object H_Tabel_1d8: TIntegerField
      FieldName = 'd8'
    end
    object H_Tabel_1d9: TIntegerField
      FieldName = 'd9'
    end
    object H_Tabel_1d10: TIntegerField
      FieldName = 'd10'
    end
    object H_Tabel_1d11: TIntegerField
      FieldName = 'd11'
    end
    object H_Tabel_1d12: TIntegerField
      FieldName = 'd12'
    end
    object H_Tabel_1d13: TIntegerField
      FieldName = 'd13'
    end
    object H_Tabel_1d14: TIntegerField
      FieldName = 'd14'
    end
    object H_Tabel_1d15: TIntegerField
      FieldName = 'd15'
    end
    object H_Tabel_1d16: TIntegerField
      FieldName = 'd16'
    end
    object H_Tabel_1d17: TIntegerField
      FieldName = 'd17'
    end
    object H_Tabel_1d18: TIntegerField
      FieldName = 'd18'
    end
    object H_Tabel_1d19: TIntegerField
      FieldName = 'd19'
    end
    object H_Tabel_1d20: TIntegerField
      FieldName = 'd20'
    end
    object H_Tabel_1d21: TIntegerField
      FieldName = 'd21'
    end
    object H_Tabel_1d22: TIntegerField
      FieldName = 'd22'
    end
    object H_Tabel_1d23: TIntegerField
      FieldName = 'd23'
    end
    object H_Tabel_1d24: TIntegerField
      FieldName = 'd24'
    end
    object H_Tabel_1d25: TIntegerField
      FieldName = 'd25'
    end
    object H_Tabel_1d26: TIntegerField
      FieldName = 'd26'
    end
    object H_Tabel_1d27: TIntegerField
      FieldName = 'd27'
    end
    object H_Tabel_1d28: TIntegerField
      FieldName = 'd28'
    end
    object H_Tabel_1d29: TIntegerField
      FieldName = 'd29'
    end
    object H_Tabel_1d30: TIntegerField
      FieldName = 'd30'
    end
    object H_Tabel_1d31: TIntegerField
      FieldName = 'd31'
    end
    object H_Tabel_1summ: TIntegerField
      FieldName = 'summ'
    end
  end
  object H_Tabel_2: TADOQuery
    Connection = ADO_DB
    CursorType = ctStatic
    Parameters = <
      item
        Name = 'mnth'
        DataType = ftInteger
        Value = Null
      end
      item
        Name = 'yea'
        DataType = ftInteger
        Value = Null
      end>
    SQL.Strings = (
      'select person.s_caption fio, h_tabel.*, (d1+d2+d3+d4+d5+d6+d7+d8+d9+d10+d11+d12+d13+d14+d15+d16+d17+d18+d19+d20'
      '       +d21+d22+d23+d24+d25+d26+d27+d28+d29+d30+d31) as summ'
      'from accounts_dep.h_tabel, cmn_contractor.person'
      'where h_tabel.w_id = person.id and h_tabel.smena = 2 and month = :mnth and year = :yea'
      'order by fio, h_tabel.w_id')
    object H_Tabel_2fio: TWideStringField
      FieldName = 'fio'
      Size = 254
    end
    object H_Tabel_2id: TIntegerField
      FieldName = 'id'
    end
    object H_Tabel_2smena: TIntegerField
      FieldName = 'smena'
    end
    object H_Tabel_2w_id: TIntegerField
      FieldName = 'w_id'
    end
    object H_Tabel_2month: TIntegerField
      FieldName = 'month'
    end
    object H_Tabel_2year: TIntegerField
      FieldName = 'year'
    end
    object H_Tabel_2d1: TIntegerField
      FieldName = 'd1'
    end
    object H_Tabel_2d2: TIntegerField
      FieldName = 'd2'
    end
    object H_Tabel_2d3: TIntegerField
      FieldName = 'd3'
    end
    object H_Tabel_2d4: TIntegerField
      FieldName = 'd4'
    end
    object H_Tabel_2d5: TIntegerField
      FieldName = 'd5'
    end
    object H_Tabel_2d6: TIntegerField
      FieldName = 'd6'
    end
    object H_Tabel_2d7: TIntegerField
      FieldName = 'd7'
    end
    object H_Tabel_2d8: TIntegerField
      FieldName = 'd8'
    end
    object H_Tabel_2d9: TIntegerField
      FieldName = 'd9'
    end
    object H_Tabel_2d10: TIntegerField
      FieldName = 'd10'
    end
    object H_Tabel_2d11: TIntegerField
      FieldName = 'd11'
    end
    object H_Tabel_2d12: TIntegerField
      FieldName = 'd12'
    end
    object H_Tabel_2d13: TIntegerField
      FieldName = 'd13'
    end
    object H_Tabel_2d14: TIntegerField
      FieldName = 'd14'
    end
    object H_Tabel_2d15: TIntegerField
      FieldName = 'd15'
    end
    object H_Tabel_2d16: TIntegerField
      FieldName = 'd16'
    end
    object H_Tabel_2d17: TIntegerField
      FieldName = 'd17'
    end
    object H_Tabel_2d18: TIntegerField
      FieldName = 'd18'
    end
    object H_Tabel_2d19: TIntegerField
      FieldName = 'd19'
    end
    object H_Tabel_2d20: TIntegerField
      FieldName = 'd20'
    end
    object H_Tabel_2d21: TIntegerField
      FieldName = 'd21'
    end
    object H_Tabel_2d22: TIntegerField
      FieldName = 'd22'
    end
    object H_Tabel_2d23: TIntegerField
      FieldName = 'd23'
    end
    object H_Tabel_2d24: TIntegerField
      FieldName = 'd24'
    end
    object H_Tabel_2d25: TIntegerField
      FieldName = 'd25'
    end
    object H_Tabel_2d26: TIntegerField
      FieldName = 'd26'
    end
    object H_Tabel_2d27: TIntegerField
      FieldName = 'd27'
    end
    object H_Tabel_2d28: TIntegerField
      FieldName = 'd28'
    end
    object H_Tabel_2d29: TIntegerField
      FieldName = 'd29'
    end
    object H_Tabel_2d30: TIntegerField
      FieldName = 'd30'
    end
    object H_Tabel_2d31: TIntegerField
      FieldName = 'd31'
    end
    object H_Tabel_2summ: TIntegerField
      FieldName = 'summ'
    end
  end
  object H_Tabel_3: TADOQuery
    Connection = ADO_DB
    CursorType = ctStatic
    Parameters = <
      item
        Name = 'mnth'
        DataType = ftInteger
        Value = Null
      end
      item
        Name = 'yea'
        DataType = ftInteger
        Value = Null
      end>
    SQL.Strings = (
      'select person.s_caption fio, h_tabel.*, (d1+d2+d3+d4+d5+d6+d7+d8+d9+d10+d11+d12+d13+d14+d15+d16+d17+d18+d19+d20'
      '       +d21+d22+d23+d24+d25+d26+d27+d28+d29+d30+d31) as summ'
      'from accounts_dep.h_tabel, cmn_contractor.person'
      'where h_tabel.w_id = person.id and h_tabel.smena = 3 and month = :mnth and year = :yea'
      'order by fio, h_tabel.w_id')
    object H_Tabel_3fio: TWideStringField
      FieldName = 'fio'
      Size = 254
    end
    object H_Tabel_3id: TIntegerField
      FieldName = 'id'
    end
    object H_Tabel_3smena: TIntegerField
      FieldName = 'smena'
    end
    object H_Tabel_3w_id: TIntegerField
      FieldName = 'w_id'
    end
    object H_Tabel_3month: TIntegerField
      FieldName = 'month'
    end
    object H_Tabel_3year: TIntegerField
      FieldName = 'year'
    end
    object H_Tabel_3d1: TIntegerField
      FieldName = 'd1'
    end
    object H_Tabel_3d2: TIntegerField
      FieldName = 'd2'
    end
    object H_Tabel_3d3: TIntegerField
      FieldName = 'd3'
    end
    object H_Tabel_3d4: TIntegerField
      FieldName = 'd4'
    end
    object H_Tabel_3d5: TIntegerField
      FieldName = 'd5'
    end
    object H_Tabel_3d6: TIntegerField
      FieldName = 'd6'
    end
    object H_Tabel_3d7: TIntegerField
      FieldName = 'd7'
    end
    object H_Tabel_3d8: TIntegerField
      FieldName = 'd8'
    end
    object H_Tabel_3d9: TIntegerField
      FieldName = 'd9'
    end
    object H_Tabel_3d10: TIntegerField
      FieldName = 'd10'
    end
    object H_Tabel_3d11: TIntegerField
      FieldName = 'd11'
    end
    object H_Tabel_3d12: TIntegerField
      FieldName = 'd12'
    end
    object H_Tabel_3d13: TIntegerField
      FieldName = 'd13'
    end
    object H_Tabel_3d14: TIntegerField
      FieldName = 'd14'
    end
    object H_Tabel_3d15: TIntegerField
      FieldName = 'd15'
    end
    object H_Tabel_3d16: TIntegerField
      FieldName = 'd16'
    end
    object H_Tabel_3d17: TIntegerField
      FieldName = 'd17'
    end
    object H_Tabel_3d18: TIntegerField
      FieldName = 'd18'
    end
    object H_Tabel_3d19: TIntegerField
      FieldName = 'd19'
    end
    object H_Tabel_3d20: TIntegerField
      FieldName = 'd20'
    end
    object H_Tabel_3d21: TIntegerField
      FieldName = 'd21'
    end
    object H_Tabel_3d22: TIntegerField
      FieldName = 'd22'
    end
    object H_Tabel_3d23: TIntegerField
      FieldName = 'd23'
    end
    object H_Tabel_3d24: TIntegerField
      FieldName = 'd24'
    end
    object H_Tabel_3d25: TIntegerField
      FieldName = 'd25'
    end
    object H_Tabel_3d26: TIntegerField
      FieldName = 'd26'
    end
    object H_Tabel_3d27: TIntegerField
      FieldName = 'd27'
    end
    object H_Tabel_3d28: TIntegerField
      FieldName = 'd28'
    end
    object H_Tabel_3d29: TIntegerField
      FieldName = 'd29'
    end
    object H_Tabel_3d30: TIntegerField
      FieldName = 'd30'
    end
    object H_Tabel_3d31: TIntegerField
      FieldName = 'd31'
    end
    object H_Tabel_3summ: TIntegerField
      FieldName = 'summ'
    end
  end
  object Oper_ins: TADOCommand
    Connection = ADO_DB
    Parameters = <
      item
        Name = 'oper_vid'
        DataType = ftInteger
        Value = Null
      end
      item
        Name = 'naimen'
        DataType = ftInteger
        Value = Null
      end
      item
        Name = 'i_id'
        DataType = ftInteger
        Value = Null
      end
      item
        Name = 'cena_new'
        DataType = ftBCD
        Value = Null
      end>
    CommandText = 'insert into mnf_operation.operation(id_proc_tech, id_type, id_state, id_inventory_items, price)'#13#10'select min(pt.id), :oper_vid, :naimen, :i_id, :cena_new from mnf_proc_tech.proc_tech pt where pt.id_inventory_items = :i_id'
  end
  object Oper_ed: TADOCommand
    Connection = ADO_DB
    Parameters = <
      item
        Name = 'oper_vid'
        DataType = ftInteger
        Value = Null
      end
      item
        Name = 'naimen'
        DataType = ftInteger
        Value = Null
      end
      item
        Name = 'i_id'
        DataType = ftInteger
        Value = Null
      end
      item
        Name = 'id'
        DataType = ftInteger
        Value = Null
      end>
    CommandText = 'update mnf_operation.operation set id_type=:oper_vid, id_state=:naimen, id_inventory_items=:i_id where id=:id'
  end
  object Oper_del: TADOCommand
    Connection = ADO_DB
    Parameters = <
      item
        Name = 'id'
        DataType = ftInteger
        Value = Null
      end>
    CommandText = 'delete from mnf_operation.operation where id=:id'
  end
  object department: TADOQuery
    Connection = ADO_DB
    CursorType = ctStatic
    SQL.Strings = (
      'select d.*, d.xmin::text as row_version, d1.s_caption s_parent from cmn_department.department d, cmn_department.v_department d1 '
      'where d.id_parent = d1.id '
      'order by s_caption, d.id;')
    object departmentid: TIntegerField
      FieldName = 'id'
    end
    object departments_caption: TWideStringField
      FieldName = 's_caption'
      Size = 254
    end
    object departments_description: TWideMemoField
      FieldName = 's_description'
    end
    object departmentid_parent: TIntegerField
      FieldName = 'id_parent'
    end
    object departmenttype: TIntegerField
      FieldName = 'type'
    end
    object departments_type: TWideStringField
      FieldName = 's_type'
      Size = 254
    end
    object departments_parent: TWideStringField
      FieldName = 's_parent'
      Size = 254
    end
    object departmentrow_version: TWideStringField
      FieldName = 'row_version'
      Visible = False
      Size = 20
    end
  end
  object cmd_all: TADOCommand
    Connection = ADO_DB
  end
  object inventory_items: TADOQuery
    Connection = ADO_DB
    CursorType = ctStatic
    SQL.Strings = (
      'select ii.*, ii.xmin::text as row_version, (CASE ral WHEN true THEN ''+'' END) as s_ral, it.s_caption as s_type, n.s_caption as s_nom,  m.s_identification,'
      '(select count(pt.id) from  mnf_proc_tech.proc_tech pt where pt.id_inventory_items = ii.id) as tp_cnt '
      'from cmn_inventory_items.inventory_items ii '
      'left join cmn_inventory_items.ii_type it on ii.id_type = it.id '
      'left join cmn_inventory_items.nomenclature n on ii.id_nom = n.id'
      'left join  cmn_msm.msm m on m.id = ii.id_msm ')
    object inventory_itemsid: TIntegerField
      FieldName = 'id'
    end
    object inventory_itemsmarka: TWideStringField
      FieldName = 'marka'
      Size = 254
    end
    object inventory_itemsid_nom: TIntegerField
      FieldName = 'id_nom'
    end
    object inventory_itemsmassa: TFMTBCDField
      FieldName = 'massa'
      Size = 6
      Precision = 28
    end
    object inventory_itemsid_type: TIntegerField
      FieldName = 'id_type'
    end
    object inventory_itemswidth: TFMTBCDField
      FieldName = 'width'
      Size = 6
      Precision = 28
    end
    object inventory_itemsthick: TFMTBCDField
      FieldName = 'thick'
      Size = 6
      Precision = 28
    end
    object inventory_itemsral: TStringField
      FieldName = 'ral'
      Size = 5
    end
    object inventory_itemsid_msm: TIntegerField
      FieldName = 'id_msm'
    end
    object inventory_itemsral_cons: TFMTBCDField
      FieldName = 'ral_cons'
      Size = 6
      Precision = 28
    end
    object inventory_itemss_ral: TWideMemoField
      FieldName = 's_ral'
    end
    object inventory_itemss_type: TWideStringField
      FieldName = 's_type'
      Size = 254
    end
    object inventory_itemss_nom: TWideStringField
      FieldName = 's_nom'
      Size = 254
    end
    object inventory_itemss_identification: TWideStringField
      FieldName = 's_identification'
      Size = 254
    end
    object inventory_itemstp_cnt: TLargeintField
      FieldName = 'tp_cnt'
    end
    object inventory_itemsrow_version: TWideStringField
      FieldName = 'row_version'
      Visible = False
      Size = 20
    end
  end
  object VersionStamp: TADOTable
    Connection = ADO_DB
    CursorType = ctStatic
    TableName = 'public.version_stamp'
    object VersionStampd: TIntegerField
      FieldName = 'd'
    end
    object VersionStampt: TIntegerField
      FieldName = 't'
    end
    object VersionStampdelim: TWideStringField
      FieldName = 'delim'
      Size = 255
    end
  end
  object staffpos: TADOQuery
    Connection = ADO_DB
    CursorType = ctStatic
    SQL.Strings = (
      'SELECT s.*, s.xmin::text as row_version, d.s_caption s_dep'
      'FROM hrms_staffpos.staffpos s, cmn_department.department d '
      'where d.id=s.id_department order by s.s_caption, s.id')
    object staffposid: TIntegerField
      FieldName = 'id'
    end
    object staffposs_caption: TWideStringField
      FieldName = 's_caption'
      Size = 254
    end
    object staffposs_description: TWideMemoField
      FieldName = 's_description'
    end
    object staffposid_department: TIntegerField
      FieldName = 'id_department'
    end
    object staffposd_begin: TDateField
      FieldName = 'd_begin'
    end
    object staffposd_end: TDateField
      FieldName = 'd_end'
    end
    object staffposs_dep: TWideStringField
      FieldName = 's_dep'
      Size = 254
    end
    object staffposrow_version: TWideStringField
      FieldName = 'row_version'
      Visible = False
      Size = 20
    end
  end
  object nomenclature: TADOQuery
    Connection = ADO_DB
    CursorType = ctStatic
    SQL.Strings = (
      'select n.*, n.xmin::text as row_version, d.s_caption s_department from cmn_inventory_items.nomenclature n, cmn_department.department d where d.id=n.id_department'
      'order by s_caption, n.id')
    object nomenclatureid: TIntegerField
      FieldName = 'id'
    end
    object nomenclatures_caption: TWideStringField
      FieldName = 's_caption'
      Size = 254
    end
    object nomenclatureid_department: TIntegerField
      FieldName = 'id_department'
    end
    object nomenclatures_department: TWideStringField
      FieldName = 's_department'
      Size = 254
    end
    object nomenclaturerow_version: TWideStringField
      FieldName = 'row_version'
      Visible = False
      Size = 20
    end
  end
  object role: TADOQuery
    Connection = ADO_DB
    CursorType = ctStatic
    SQL.Strings = (
      'select * from adm_role.roles order by s_caption, id')
    object roleid: TIntegerField
      FieldName = 'id'
    end
    object roles_name: TWideStringField
      FieldName = 's_name'
      Size = 30
    end
    object roles_caption: TWideStringField
      FieldName = 's_caption'
      Size = 254
    end
    object roled_begin: TDateField
      FieldName = 'd_begin'
    end
    object roled_end: TDateField
      FieldName = 'd_end'
    end
    object roleb_active: TStringField
      FieldName = 'b_active'
      Size = 5
    end
  end
  object proc_tech: TADOQuery
    Connection = ADO_DB
    CursorType = ctStatic
    SQL.Strings = (
      'select (case when sum(o.price) is null then 0 else sum(o.price) end) as full_price, max(pt.xmin::text) as row_version, pt.id, pt.s_caption, ii.marka as s_ii, pt.id_inventory_items, pt.id_gds, ii2.marka s_gds'
      'from mnf_proc_tech.proc_tech pt '
      'left outer join mnf_operation.operation o on pt.id = o.id_proc_tech'
      'left join cmn_inventory_items.inventory_items ii on  ii.id = pt.id_inventory_items'
      'left join cmn_inventory_items.inventory_items ii2 on  ii2.id = pt.id_gds '
      'group by pt.id, ii.marka, ii2.marka order by s_ii, pt.id')
    object proc_techfull_price: TFMTBCDField
      FieldName = 'full_price'
      Size = 2
      Precision = 28
    end
    object proc_techid: TIntegerField
      FieldName = 'id'
    end
    object proc_techs_caption: TWideStringField
      FieldName = 's_caption'
      Size = 254
    end
    object proc_techs_ii: TWideStringField
      FieldName = 's_ii'
      Size = 254
    end
    object proc_techid_inventory_items: TIntegerField
      FieldName = 'id_inventory_items'
    end
    object proc_techid_gds: TIntegerField
      FieldName = 'id_gds'
    end
    object proc_techs_gds: TWideStringField
      FieldName = 's_gds'
      Size = 254
    end
    object proc_techrow_version: TWideStringField
      FieldName = 'row_version'
      Visible = False
      Size = 20
    end
  end
  object jur_person: TADOQuery
    Connection = ADO_DB
    CursorType = ctStatic
    SQL.Strings = (
      'select jp.*, jp.xmin::text as row_version from cmn_contractor.jur_person jp  '
      'order by jp.s_caption, jp.id')
    object jur_personid: TIntegerField
      FieldName = 'id'
    end
    object jur_persons_caption: TWideStringField
      FieldName = 's_caption'
      Size = 254
    end
    object jur_persons_full_caption: TWideStringField
      FieldName = 's_full_caption'
      Size = 254
    end
    object jur_persons_ogrn: TWideStringField
      FieldName = 's_ogrn'
      Size = 254
    end
    object jur_persons_inn: TWideStringField
      FieldName = 's_inn'
      Size = 254
    end
    object jur_personrow_version: TWideStringField
      FieldName = 'row_version'
      Visible = False
      Size = 20
    end
  end
  object stock: TADOQuery
    Connection = ADO_DB
    CursorType = ctStatic
    SQL.Strings = (
      'select s.*, ii.marka as ii_caption, d.s_caption d_caption '
      'from stk_stocks.stock s, cmn_inventory_items.inventory_items ii, '
      'cmn_department.department d '
      'where s.id_ii = ii.id and s.id_stock =d.id and s.count>0')
    object stockid: TIntegerField
      FieldName = 'id'
    end
    object stockid_stock: TIntegerField
      FieldName = 'id_stock'
    end
    object stockid_ii: TIntegerField
      FieldName = 'id_ii'
    end
    object stockcount: TFMTBCDField
      FieldName = 'count'
      Size = 6
      Precision = 28
    end
    object stockprice: TFMTBCDField
      FieldName = 'price'
      Size = 6
      Precision = 28
    end
    object stockii_caption: TWideStringField
      FieldName = 'ii_caption'
      Size = 254
    end
    object stockd_caption: TWideStringField
      FieldName = 'd_caption'
      Size = 254
    end
  end
  object stock_in: TADOQuery
    Connection = ADO_DB
    CursorType = ctStatic
    SQL.Strings = (
      'select si.*, max(si.xmin::text) as row_version, jp.s_full_caption as jp_caption, d.s_caption as dep_caption, (select count(si2.id)'
      ' from stk_stocks.spec_in si2 where si2.accept = false and si.id=si2.id_stock_in) as cnt_accept'
      'from stk_stocks.stock_in si, cmn_contractor.jur_person jp, cmn_department.department d  '
      'where si.id_jur_pers = jp.id and si.id_department = d.id'
      'group by si.id, jp.s_full_caption, d.s_caption;')
    object stock_inid: TIntegerField
      FieldName = 'id'
    end
    object stock_indate_in: TDateField
      FieldName = 'date_in'
    end
    object stock_ind_datetime: TDateTimeField
      FieldName = 'd_datetime'
    end
    object stock_inid_accomp_doc: TWideStringField
      FieldName = 'id_accomp_doc'
      Size = 254
    end
    object stock_inid_jur_pers: TIntegerField
      FieldName = 'id_jur_pers'
    end
    object stock_inid_department: TIntegerField
      FieldName = 'id_department'
    end
    object stock_injp_caption: TWideStringField
      FieldName = 'jp_caption'
      Size = 254
    end
    object stock_indep_caption: TWideStringField
      FieldName = 'dep_caption'
      Size = 254
    end
    object stock_incnt_accept: TLargeintField
      FieldName = 'cnt_accept'
    end
    object stock_inrow_version: TWideStringField
      FieldName = 'row_version'
      Visible = False
      Size = 20
    end
  end
  object spec_in: TADOQuery
    Connection = ADO_DB
    CursorType = ctStatic
    Parameters = <
      item
        Name = 'id_stock_in'
        DataType = ftInteger
        Value = Null
      end>
    SQL.Strings = (
      'select si.*, ii.marka, m.s_caption as msm_caption from stk_stocks.spec_in si, cmn_inventory_items.inventory_items ii, cmn_msm.msm m'
      'where si.id_gds = ii.id and si.id_msm = m.id and si.id_stock_in = :id_stock_in')
    object spec_inid: TIntegerField
      FieldName = 'id'
    end
    object spec_inid_stock_in: TIntegerField
      FieldName = 'id_stock_in'
    end
    object spec_inid_gds: TIntegerField
      FieldName = 'id_gds'
    end
    object spec_inid_msm: TIntegerField
      FieldName = 'id_msm'
    end
    object spec_incnt_gds: TFMTBCDField
      FieldName = 'cnt_gds'
      Size = 6
      Precision = 28
    end
    object spec_inprice: TFMTBCDField
      FieldName = 'price'
      Size = 6
      Precision = 28
    end
    object spec_innds: TFMTBCDField
      FieldName = 'nds'
      Size = 6
      Precision = 28
    end
    object spec_ind_datetime: TDateTimeField
      FieldName = 'd_datetime'
    end
    object spec_inaccept: TStringField
      FieldName = 'accept'
      Size = 5
    end
    object spec_inmarka: TWideStringField
      FieldName = 'marka'
      Size = 254
    end
    object spec_inmsm_caption: TWideStringField
      FieldName = 'msm_caption'
      Size = 254
    end
  end
  object msm: TADOTable
    Connection = ADO_DB
    CursorType = ctStatic
    TableName = 'cmn_msm.msm'
    object msmid: TIntegerField
      FieldName = 'id'
    end
    object msms_code: TWideStringField
      FieldName = 's_code'
      Size = 254
    end
    object msms_caption: TWideStringField
      FieldName = 's_caption'
      Size = 254
    end
    object msms_identification: TWideStringField
      FieldName = 's_identification'
      Size = 254
    end
    object msmn_round: TIntegerField
      FieldName = 'n_round'
    end
  end
  object app_doc: TADOQuery
    Connection = ADO_DB
    CursorType = ctStatic
    SQL.Strings = (
      'SELECT distinct ad.id, ad.xmin::text as row_version, ad.d_date, jp.s_full_caption s_jp_caption, p.s_caption s_person_caption, d_mnf, d_out, jp.id as id_jp, p.id as id_person'
      'FROM mnf_app.app_doc ad, cmn_contractor.jur_person jp, cmn_contractor.person p where ad.id_jur_person = jp.id and ad.id_person = p.id ;')
    object app_docid: TIntegerField
      FieldName = 'id'
    end
    object app_docd_date: TDateTimeField
      FieldName = 'd_date'
    end
    object app_docs_jp_caption: TWideStringField
      FieldName = 's_jp_caption'
      Size = 254
    end
    object app_docs_person_caption: TWideStringField
      FieldName = 's_person_caption'
      Size = 254
    end
    object app_docd_mnf: TDateField
      FieldName = 'd_mnf'
    end
    object app_docd_out: TDateField
      FieldName = 'd_out'
    end
    object app_docid_jp: TIntegerField
      FieldName = 'id_jp'
    end
    object app_docid_person: TIntegerField
      FieldName = 'id_person'
    end
    object app_docrow_version: TWideStringField
      FieldName = 'row_version'
      Visible = False
      Size = 20
    end
  end
  object app_spec: TADOQuery
    Connection = ADO_DB
    CursorType = ctStatic
    Parameters = <
      item
        Name = 'ii_id'
        DataType = ftInteger
        Value = Null
      end>
    SQL.Strings = (
      'SELECT as1.id, as1.cnt - as1.done as cnt_done, as1.cnt, as1.done, as1.id_ii, ii.marka ii_s_caption,'
      '       m.s_identification as msm_s_caption, as1.id_app_doc,'
      '       case when as1.id_ral is null then 0 else ii.ral_cons * as1.cnt end as ral_need, ii2.marka as ral_s_caption,'
      '       ii.massa * as1.cnt as gds_need,'
      '       (select stk_stocks.get_free_qty(pt.id_gds) from mnf_proc_tech.proc_tech pt'
      '        where pt.id_inventory_items = ii.id order by pt.id limit 1) as stk_gds,'
      '       case when as1.id_ral is null then null else stk_stocks.get_free_qty(as1.id_ral) end as stk_ral,'
      '       case when as1.accept then '''#1044#1072''' else '''#1053#1077#1090''' end as yesno, as1.accept, ii.massa * as1.cnt as massa_gds,'
      '       as1.id_ral'
      'FROM mnf_app.app_spec as1'
      'join cmn_inventory_items.inventory_items ii on ii.id = as1.id_ii'
      'join cmn_msm.msm m on m.id = ii.id_msm'
      'left join cmn_inventory_items.inventory_items ii2 on ii2.id = as1.id_ral'
      'where ii.id = :ii_id'
      'order by as1.id_app_doc, as1.id')
    object app_specid: TIntegerField
      FieldName = 'id'
    end
    object app_speccnt_done: TFMTBCDField
      FieldName = 'cnt_done'
      Size = 6
      Precision = 28
    end
    object app_speccnt: TFMTBCDField
      FieldName = 'cnt'
      Size = 6
      Precision = 28
    end
    object app_specdone: TIntegerField
      FieldName = 'done'
    end
    object app_specid_ii: TIntegerField
      FieldName = 'id_ii'
    end
    object app_specii_s_caption: TWideStringField
      FieldName = 'ii_s_caption'
      Size = 254
    end
    object app_specmsm_s_caption: TWideStringField
      FieldName = 'msm_s_caption'
      Size = 254
    end
    object app_specid_app_doc: TIntegerField
      FieldName = 'id_app_doc'
    end
    object app_specral_need: TFMTBCDField
      FieldName = 'ral_need'
      Size = 6
      Precision = 28
    end
    object app_specral_s_caption: TWideStringField
      FieldName = 'ral_s_caption'
      Size = 254
    end
    object app_specgds_need: TFMTBCDField
      FieldName = 'gds_need'
      Size = 6
      Precision = 28
    end
    object app_specstk_gds: TFMTBCDField
      FieldName = 'stk_gds'
      Size = 6
      Precision = 28
    end
    object app_specstk_ral: TFMTBCDField
      FieldName = 'stk_ral'
      Size = 6
      Precision = 28
    end
    object app_specyesno: TWideMemoField
      FieldName = 'yesno'
    end
    object app_specaccept: TStringField
      FieldName = 'accept'
      Size = 5
    end
    object app_specmassa_gds: TFMTBCDField
      FieldName = 'massa_gds'
      Size = 6
      Precision = 28
    end
    object app_specid_ral: TIntegerField
      FieldName = 'id_ral'
    end
  end
  object stock_out: TADOQuery
    Connection = ADO_DB
    CursorType = ctStatic
    SQL.Strings = (
      'select si.*, jp.s_full_caption as jp_caption, d.s_caption as dep_caption, (select count(si2.id)'
      ' from stk_stocks.spec_in si2 where si2.accept = false and si.id=si2.id_stock_in) as cnt_accept'
      'from stk_stocks.stock_in si, cmn_contractor.jur_person jp, cmn_department.department d  '
      'where si.id_jur_pers = jp.id and si.id_department = d.id'
      'group by si.id, jp.s_full_caption, d.s_caption;')
    object stock_outid: TIntegerField
      FieldName = 'id'
    end
    object stock_outdate_in: TDateField
      FieldName = 'date_in'
    end
    object stock_outd_datetime: TDateTimeField
      FieldName = 'd_datetime'
    end
    object stock_outid_accomp_doc: TWideStringField
      FieldName = 'id_accomp_doc'
      Size = 254
    end
    object stock_outid_jur_pers: TIntegerField
      FieldName = 'id_jur_pers'
    end
    object stock_outid_department: TIntegerField
      FieldName = 'id_department'
    end
    object stock_outjp_caption: TWideStringField
      FieldName = 'jp_caption'
      Size = 254
    end
    object stock_outdep_caption: TWideStringField
      FieldName = 'dep_caption'
      Size = 254
    end
    object stock_outcnt_accept: TLargeintField
      FieldName = 'cnt_accept'
    end
  end
  object spec_out: TADOQuery
    Connection = ADO_DB
    CursorType = ctStatic
    SQL.Strings = (
      'SELECT ii.marka, id_stock_out, cnt_gds, d_datetime, accept, so.id, id_app_doc, m.s_identification as msm_caption, case when accept then '''#1044#1072''' else '''#1053#1077#1090''' end as yesno, id_app_spec, ii.ral_cons'
      'FROM stk_stocks.spec_out so, cmn_inventory_items.inventory_items ii, cmn_msm.msm m where ii.id = so.id_gds and ii.id_msm = m.id order by marka;')
    object spec_outmarka: TWideStringField
      FieldName = 'marka'
      Size = 254
    end
    object spec_outid_stock_out: TIntegerField
      FieldName = 'id_stock_out'
    end
    object spec_outcnt_gds: TFMTBCDField
      FieldName = 'cnt_gds'
      Size = 6
      Precision = 28
    end
    object spec_outd_datetime: TDateTimeField
      FieldName = 'd_datetime'
    end
    object spec_outaccept: TStringField
      FieldName = 'accept'
      Size = 5
    end
    object spec_outid: TIntegerField
      FieldName = 'id'
    end
    object spec_outid_app_doc: TIntegerField
      FieldName = 'id_app_doc'
    end
    object spec_outmsm_caption: TWideStringField
      FieldName = 'msm_caption'
      Size = 254
    end
    object spec_outyesno: TWideMemoField
      FieldName = 'yesno'
    end
    object spec_outid_app_spec: TIntegerField
      FieldName = 'id_app_spec'
    end
    object spec_outral_cons: TFMTBCDField
      FieldName = 'ral_cons'
      Size = 6
      Precision = 28
    end
  end
end
