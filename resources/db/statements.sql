-- Client statements that differ from their stored texts, with sample values, checked against the demo database.
-- Run: psql -d <database with schema.sql and demo.sql> -v ON_ERROR_STOP=1 -f statements.sql
-- Everything runs inside one transaction that is rolled back. Values the client puts in are marked /*...*/;
-- ":name" parameters are shown with a literal.

BEGIN;

-- DataModule6.Smena1 .. Smena4 (the shift number is the only difference): current tables, the worker joined by
-- person.id; returns the fields the production grid reads (vid, naimen, nmn, s_caption_color included).
select smena.data, smena.smena, smena.i_id, smena.o_id, smena.w_id, smena.cena, person.s_caption fio, ii.marka,
       ot.s_caption vid, (case o.id_state when 0 then 'Готовая продукция' else 'Заготовки' end) as nmn,
       o.id_state naimen, smena.kol_vo, smena.brak, round((smena.kol_vo - smena.brak) * smena.cena, 2) as summa,
       smena.prize, smena.id,
       (select gas.s_caption from cmn_gds_and_srv.gds_and_srv gas where gas.id = smena.color) as s_caption_color,
       smena.time, smena.ok, date(smena.vvod) as vvod, smena.id_doc, smena.id_doc_item, smena.f_gds_qty_use,
       smena.id_gds_use, smena.id_cons_use
from accounts_dep.smena smena
join cmn_contractor.person person on person.id = smena.w_id
join cmn_inventory_items.inventory_items ii on ii.id = smena.i_id
join mnf_operation.operation o on o.id = smena.o_id
join mnf_operation.operation_type ot on ot.id = o.id_type
where smena.smena = 1 and smena.data = '2026-12-10' /*:data*/ and smena.ok <> 'ta' /*:OK*/
order by ii.marka, fio, ot.s_caption, o.id_state, s_caption_color, smena.id;

-- DataModule6.H_Tabel_1 .. H_Tabel_3: worker by person.id.
select person.s_caption fio, h_tabel.*, (d1+d2+d3+d4+d5+d6+d7+d8+d9+d10+d11+d12+d13+d14+d15+d16+d17+d18+d19+d20
       +d21+d22+d23+d24+d25+d26+d27+d28+d29+d30+d31) as summ
from accounts_dep.h_tabel, cmn_contractor.person
where h_tabel.w_id = person.id and h_tabel.smena = 1 and month = 11 /*:mnth*/ and year = 2026 /*:yea*/
order by fio;

-- Form15.H_Tabel (time-sheet printout): worker by person.id, grouped by the person, not by the name.
select person.s_caption fio,
       sum(d1) as sd1, sum(d2) as sd2, sum(d3) as sd3, sum(d4) as sd4, sum(d5) as sd5, sum(d6) as sd6,
       sum(d7) as sd7, sum(d8) as sd8, sum(d9) as sd9, sum(d10) as sd10, sum(d11) as sd11, sum(d12) as sd12,
       sum(d13) as sd13, sum(d14) as sd14, sum(d15) as sd15, sum(d16) as sd16, sum(d17) as sd17, sum(d18) as sd18,
       sum(d19) as sd19, sum(d20) as sd20, sum(d21) as sd21, sum(d22) as sd22, sum(d23) as sd23, sum(d24) as sd24,
       sum(d25) as sd25, sum(d26) as sd26, sum(d27) as sd27, sum(d28) as sd28, sum(d29) as sd29, sum(d30) as sd30,
       sum(d31) as sd31
from accounts_dep.h_tabel, cmn_contractor.person person
where h_tabel.w_id = person.id and month = 11 /*:mnth*/ and year = 2026 /*:yea*/
group by person.id, person.s_caption order by fio;

-- DataModule6.w_Report and Form20.w_Report: per worker, item, operation kind and result; smena.cena qualified
-- (the stored text's bare "cena" is ambiguous).
select person.s_caption fio, ii.marka, ot.s_caption vid, o.id_state naimen, sum(smena.kol_vo) as kolvo,
       sum(smena.brak) as brk, sum((smena.kol_vo - smena.brak) * smena.cena) as summa, smena.color,
       sum(smena.prize * (smena.kol_vo - smena.brak) * smena.cena / 100) as s_prize
from accounts_dep.smena smena
join cmn_contractor.person person on person.id = smena.w_id
join cmn_inventory_items.inventory_items ii on ii.id = smena.i_id
join mnf_operation.operation o on o.id = smena.o_id
join mnf_operation.operation_type ot on ot.id = o.id_type
where smena.data < '2026-12-01' /*:data2*/ and smena.data >= '2026-11-01' /*:data1*/
group by person.id, person.s_caption, ii.marka, ot.s_caption, o.id_state, smena.color
order by fio, ii.marka, vid, naimen;

-- DataModule6.i_Report and Form21.i_Report: per item, operation kind and result, over the period (the stored
-- texts join a table "izdel" that is not listed, or read n.nom and a fixed day).
select ii.marka, ot.s_caption vid, o.id_type, o.id_state naimen, coalesce(n.s_caption, '') nom,
       sum(smena.kol_vo) as kolvo, sum(smena.brak) as brk, sum((smena.kol_vo - smena.brak) * smena.cena) as summa,
       smena.color, round(ii.massa * sum(smena.kol_vo), 2) as mass
from accounts_dep.smena smena
join cmn_inventory_items.inventory_items ii on ii.id = smena.i_id
left join cmn_inventory_items.nomenclature n on n.id = ii.id_nom
join mnf_operation.operation o on o.id = smena.o_id
join mnf_operation.operation_type ot on ot.id = o.id_type
where smena.data < '2026-12-01' /*:data2*/ and smena.data >= '2026-11-01' /*:data1*/
group by ii.id, ii.marka, ot.s_caption, o.id_type, o.id_state, n.s_caption, smena.color
order by ii.marka, vid, naimen;

-- TForm11 "Запись", new record: vvod through to_date (a 'dd.mm.yyyy' literal is read month-first by the server),
-- i_id the picked line's product, o_id the open operation (tp_operation.id_operation); the new key comes back.
insert into accounts_dep.SMENA(w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, time, vvod, ok, prize,
                               id_doc, id_doc_item, f_gds_qty_use, id_gds_use, id_cons_use)
values (10, 25, 22, 45.0, 3, 0, to_date('11.12.2026', 'DD.MM.YYYY'), 1, 0, 8, to_date('11.12.2026', 'DD.MM.YYYY'),
        'no', 0, 4, 7, 0, 25, 0)
returning id;

-- TForm11 "Запись", existing record.
update accounts_dep.SMENA set w_id=10, i_id=25, o_id=22, cena=45.0, kol_vo=2, brak=0,
       data=to_date('11.12.2026', 'DD.MM.YYYY'), smena=1, color=0, time=8, vvod=to_date('11.12.2026', 'DD.MM.YYYY'),
       prize=0, f_gds_qty_use=0, id_gds_use=25, id_cons_use=0
where id=(select max(id) from accounts_dep.smena) /*the record's id*/;

-- TForm11.tp_operation: the issued operations of the line, joined to the line and the operation (the stored text
-- lists every issued operation of every line once per routing operation).
SELECT as1.id, to2.cnt, pt.id as id_tp, o.orderby, to2.done, o.id as id_operation, ot.s_caption
from mnf_app.app_spec as1
join mnf_proc_tech.tp_operation to2 on to2.app_spec_id = as1.id
join mnf_operation.operation o on o.id = to2.operation_id
join mnf_proc_tech.proc_tech pt on pt.id = o.id_proc_tech
join mnf_operation.operation_type ot on ot.id = o.id_type
where as1.state = 1 and as1.id = 7 /*:app_spec_id*/ and to2.done < to2.cnt
order by o.orderby;

-- Time-sheet cell after a save or a delete, in one statement (instead of count, sum, then insert or update).
select accounts_dep.h_tabel_set_day(10 /*W*/, 1 /*S*/, to_date('11.12.2026', 'DD.MM.YYYY'));

-- TForm39 "Записать": date_in through to_date.
INSERT INTO stk_stocks.stock_in (date_in, id_accomp_doc, id_jur_pers, id_department)
VALUES (to_date('11.12.2026', 'DD.MM.YYYY'), '0', 1, 8) returning id;
UPDATE stk_stocks.stock_in SET id_jur_pers=2, id_accomp_doc='77', date_in=to_date('12.12.2026', 'DD.MM.YYYY'),
       id_department=8
where id=(select max(id) from stk_stocks.stock_in);

-- TForm43 "Записать": d_mnf and d_out through to_date.
INSERT INTO mnf_app.app_doc(id_jur_person, id_person, d_mnf, d_out)
VALUES (9, 1, to_date('20.12.2026', 'DD.MM.YYYY'), to_date('25.12.2026', 'DD.MM.YYYY')) returning id;
UPDATE mnf_app.app_doc SET id_jur_person=9, id_person=1, d_mnf=to_date('21.12.2026', 'DD.MM.YYYY'),
       d_out=to_date('26.12.2026', 'DD.MM.YYYY')
where id=(select max(id) from mnf_app.app_doc);

-- TForm33 new routing: the key of this insert, not the sequence's last value (which another session may have moved).
insert into mnf_proc_tech.proc_tech(s_caption, id_inventory_items, id_gds) VALUES ('ТП Опора ОМ-12', 28, 3)
returning id;

-- TForm38 double click: the acceptance of a receipt line as one statement (stock row and line mark together,
-- never twice); returns false for a line accepted already.
select stk_stocks.accept_spec_in(18 /*the line's id*/);

-- DataModule6.app_spec (reserve list): one row per request line of the product, painted or not; the stock
-- columns are the free rests (received, less used, less reserved for other lines), not sums over stock rows.
SELECT as1.id, as1.cnt - as1.done as cnt_done, as1.cnt, as1.done, as1.id_ii, ii.marka ii_s_caption,
       m.s_identification as msm_s_caption, as1.id_app_doc,
       case when as1.id_ral is null then 0 else ii.ral_cons * as1.cnt end as ral_need, ii2.marka as ral_s_caption,
       ii.massa * as1.cnt as gds_need,
       (select stk_stocks.get_free_qty(pt.id_gds) from mnf_proc_tech.proc_tech pt
        where pt.id_inventory_items = ii.id order by pt.id limit 1) as stk_gds,
       case when as1.id_ral is null then null else stk_stocks.get_free_qty(as1.id_ral) end as stk_ral,
       case when as1.accept then 'Да' else 'Нет' end as yesno, as1.accept, ii.massa * as1.cnt as massa_gds,
       as1.id_ral
FROM mnf_app.app_spec as1
join cmn_inventory_items.inventory_items ii on ii.id = as1.id_ii
join cmn_msm.msm m on m.id = ii.id_msm
left join cmn_inventory_items.inventory_items ii2 on ii2.id = as1.id_ral
where ii.id = 21 /*:ii_id*/
order by as1.id_app_doc, as1.id;

-- TForm46.app_spec (production summary): material in stock as the free rest of the first routing's material.
SELECT sum(as1.cnt - as1.done) as cnt_done, sum(as1.cnt) as sum_all, sum(as1.done) as done, as1.id_ii,
       ii.marka ii_s_caption, m.s_identification as msm_s_caption, sum(ii.massa * as1.cnt) as gds_need,
       (select stk_stocks.get_free_qty(pt.id_gds) from mnf_proc_tech.proc_tech pt
        where pt.id_inventory_items = ii.id order by pt.id limit 1) as stk_gds
FROM mnf_app.app_spec as1
join cmn_inventory_items.inventory_items ii on ii.id = as1.id_ii
join cmn_msm.msm m on m.id = ii.id_msm
group by ii.id, as1.id_ii, ii.marka, m.s_identification;

-- TForm48 "Резерв": the reserve as one statement (checks, material and paint rows, line mark); raises
-- "Позиция уже в работе!", "Техпроцесс не найден!" or "Не хватает ресурсов для производства!".
select stk_stocks.reserve_app_spec(10 /*the line's id*/);

-- TForm47 "Отгрузить": the release as one statement; the first release of a line issues the operations of its
-- product's first routing and puts the line into work.
select stk_stocks.issue_spec_out(so.id) from stk_stocks.spec_out so where so.id_app_spec = 10 order by so.id;

-- Item pickers (TForm33 product and material, TForm40, TForm44): the type from ii_type (TForm40's text joins
-- operation_state) and the routing count tp_cnt that the item data set's fields include.
select ii.*, (CASE ral WHEN true THEN 'Да' END) as s_ral, it.s_caption as s_type, n.s_caption as s_nom,
       m.s_identification,
       (select count(pt.id) from mnf_proc_tech.proc_tech pt where pt.id_inventory_items = ii.id) as tp_cnt
from cmn_inventory_items.inventory_items ii
left join cmn_inventory_items.ii_type it on ii.id_type = it.id
left join cmn_inventory_items.nomenclature n on ii.id_nom = n.id
left join cmn_msm.msm m on m.id = ii.id_msm
where ii.id_type <> 1 /*0 for the product picker, 1 for material and receipt lines; "= 1" for request lines*/
order by ii.marka;

-- TForm44.cnt_ii: lines of the request with the product (the stored text also counts every item once per line).
SELECT count(*) as cnt FROM mnf_app.app_spec as1 where as1.id_ii = 21 /*:id_ii*/ and as1.id_app_doc = 5 /*:id_app_doc*/;

-- TForm4.XLS_Rep (routing export): schema-qualified, CASE in place of iif.
select inventory_items.MARKA, vid_oper.VID, oper.NAIMEN,
       case when oper.naimen = 0 then 'Готовая продукция' else 'Заготовки' end as nmn, oper.CENA, oper.id,
       oper.i_id, oper.VID as oper_vid
from accounts_dep.OPER, accounts_dep.inventory_items, accounts_dep.VID_OPER
where OPER.i_id = Inventory_items.id and oper.vid = vid_oper.id
order by inventory_items.marka, vid_oper.vid, oper.naimen;

ROLLBACK;
