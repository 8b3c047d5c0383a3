-- KEZ.ERP demo data: a small sheet-metal shop. Loaded after schema.sql into the same database.
-- Shift output covers November 2026 and the first part of December 2026; the time sheet is built from it.

SET client_min_messages = warning;

-- ---------------------------------------------------------------------------------------------------------------
-- Departments and warehouses (row 0, the enterprise, comes with the schema)

INSERT INTO cmn_department.department (id, s_caption, s_description, id_parent, type, s_type) VALUES
  (1, 'Администрация', 'Руководство и службы', 0, -1, ''),
  (2, 'Производство', 'Производственный цех', 0, -1, ''),
  (3, 'Участок лазерной резки', 'Лазерная резка листового металла', 2, -1, ''),
  (4, 'Участок гибки', 'Листогибочные прессы', 2, -1, ''),
  (5, 'Сварочный участок', 'Полуавтоматическая сварка', 2, -1, ''),
  (6, 'Участок порошковой окраски', 'Камера напыления и печь полимеризации', 2, -1, ''),
  (7, 'Участок сборки и упаковки', '', 2, -1, ''),
  (8, 'Склад металла', 'Листовой прокат, трубы, метизы', 0, 2, 'Склад сырья'),
  (9, 'Склад заготовок', 'Межоперационный склад', 2, 1, 'Склад заготовок'),
  (10, 'Склад готовой продукции', '', 0, 0, 'Склад ГП'),
  (11, 'Отдел снабжения', '', 1, -1, ''),
  (12, 'Планово-экономический отдел', '', 1, -1, ''),
  (13, 'Склад ЛКМ', 'Порошковые краски', 0, 2, 'Склад сырья');

INSERT INTO hrms_staffpos.staffpos (id, s_caption, s_description, id_department, d_begin) VALUES
  (1, 'Директор', '', 1, DATE '2015-03-01'),
  (2, 'Начальник производства', '', 2, DATE '2015-03-01'),
  (3, 'Мастер участка', 'Приёмка сменных заданий', 2, DATE '2015-03-01'),
  (4, 'Оператор лазерной резки', '', 3, DATE '2015-03-01'),
  (5, 'Гибщик', 'Оператор листогибочного пресса', 4, DATE '2015-03-01'),
  (6, 'Электросварщик', '', 5, DATE '2015-03-01'),
  (7, 'Маляр порошковой окраски', '', 6, DATE '2016-09-01'),
  (8, 'Слесарь-сборщик', '', 7, DATE '2015-03-01'),
  (9, 'Упаковщик', '', 7, DATE '2015-03-01'),
  (10, 'Кладовщик', '', 8, DATE '2015-03-01'),
  (11, 'Экономист', '', 12, DATE '2015-03-01'),
  (12, 'Менеджер по снабжению', '', 11, DATE '2015-03-01'),
  (13, 'Технолог', 'Разработка техпроцессов', 2, DATE '2017-01-09'),
  (14, 'Инженер по охране труда', 'Должность на уровне предприятия', 0, DATE '2019-04-01');

-- People: staff, the shop floor (persons 5 to 16 record shift output) and one former employee.
INSERT INTO cmn_contractor.person (id, s_caption, s_second_name, s_first_name, s_third_name, b_employee,
                                   id_staffpos, id_department, id_role)
SELECT v.id, v.f || ' ' || v.i || ' ' || v.o, v.f, v.i, v.o, v.emp, v.pos, v.dep,
       (SELECT r.id FROM adm_role.roles r WHERE r.s_name = v.role)
FROM (VALUES
  (1, 'Морозов', 'Виктор', 'Петрович', true, 2, 2, 'master'),
  (2, 'Зинькова', 'Ольга', 'Николаевна', true, 3, 2, 'master'),
  (3, 'Дельцов', 'Андрей', 'Борисович', true, 3, 2, 'master'),
  (4, 'Орлова', 'Светлана', 'Игоревна', true, 11, 12, 'economist'),
  (5, 'Иванов', 'Сергей', 'Александрович', true, 4, 3, 'worker'),
  (6, 'Кузнецов', 'Дмитрий', 'Олегович', true, 4, 3, 'worker'),
  (7, 'Смирнов', 'Алексей', 'Викторович', true, 5, 4, 'worker'),
  (8, 'Попов', 'Николай', 'Иванович', true, 5, 4, 'worker'),
  (9, 'Васильев', 'Игорь', 'Сергеевич', true, 6, 5, 'worker'),
  (10, 'Петров', 'Михаил', 'Юрьевич', true, 6, 5, 'worker'),
  (11, 'Соколов', 'Артём', 'Дмитриевич', true, 7, 6, 'worker'),
  (12, 'Михайлов', 'Павел', 'Андреевич', true, 7, 6, 'worker'),
  (13, 'Новиков', 'Евгений', 'Васильевич', true, 8, 7, 'worker'),
  (14, 'Фёдоров', 'Константин', 'Петрович', true, 8, 7, 'worker'),
  (15, 'Волкова', 'Татьяна', 'Сергеевна', true, 9, 7, 'worker'),
  (16, 'Алексеева', 'Наталья', 'Владимировна', true, 9, 7, 'worker'),
  (17, 'Лебедева', 'Ирина', 'Михайловна', true, 10, 8, 'storekeeper'),
  (18, 'Козлов', 'Роман', 'Евгеньевич', true, 12, 11, 'manager'),
  (19, 'Егоров', 'Олег', 'Станиславович', true, 13, 2, 'technologist'),
  (20, 'Степанов', 'Юрий', 'Геннадьевич', false, 8, 7, 'worker'),
  (21, 'Белова', 'Марина', 'Алексеевна', true, 1, 1, 'admin')
) AS v (id, f, i, o, emp, pos, dep, role);

INSERT INTO cmn_contractor.jur_person (id, s_caption, s_full_caption, s_ogrn, s_inn) VALUES
  (1, 'Уралсталь-Снаб', 'ООО "Уралсталь-Снаб"', '1126658031475', '6658412093'),
  (2, 'Металлоторг', 'АО "Металлоторг"', '1057746302218', '7714583106'),
  (3, 'ПолиКолор', 'ООО "ПолиКолор"', '1185027014462', '5027261938'),
  (4, 'Крепёж-Центр', 'ООО "Крепёж-Центр"', '1147847120353', '7804530127'),
  (5, 'ЭнергоМонтаж', 'ООО "ЭнергоМонтаж"', '1096670017720', '6670261544'),
  (6, 'ТехноСтрой', 'АО "ТехноСтрой"', '1027700163848', '7710142385'),
  (7, 'Складские системы', 'ООО "Складские системы"', '1165476105412', '5404031186'),
  (8, 'ЭлектроЩит', 'ООО "ЭлектроЩит"', '1136316002837', '6316187342'),
  (9, 'Григорьев А.В.', 'ИП Григорьев Алексей Викторович', '318665800104528', '667104852913');

-- ---------------------------------------------------------------------------------------------------------------
-- Nomenclature and items (types: 0 material, 1 product, 2 blank, 3 paint)

INSERT INTO cmn_inventory_items.nomenclature (id, s_caption, id_department) VALUES
  (1, 'Кронштейны и опоры', 2),
  (2, 'Стеллажи', 2),
  (3, 'Электротехнические шкафы', 2),
  (4, 'Кабеленесущие системы', 2),
  (5, 'Листовой прокат', 8),
  (6, 'Трубы и профиль', 8),
  (7, 'Порошковые краски', 13),
  (8, 'Метизы и расходные материалы', 8),
  (9, 'Заготовки', 9);

INSERT INTO cmn_inventory_items.inventory_items (id, marka, id_nom, massa, id_type, width, thick, ral, id_msm,
                                                 ral_cons)
SELECT v.id, v.marka, v.nom, v.massa, v.typ, v.width, v.thick, v.ral, m.id, v.ral_cons
FROM (VALUES
  (1, 'Лист х/к 1,0 мм 08пс', 5, 0, 0, 1250, 1, false, 'кг', 0),
  (2, 'Лист х/к 1,5 мм 08пс', 5, 0, 0, 1250, 1.5, false, 'кг', 0),
  (3, 'Лист х/к 2,0 мм 08пс', 5, 0, 0, 1250, 2, false, 'кг', 0),
  (4, 'Лист оцинкованный 0,8 мм', 5, 0, 0, 1250, 0.8, false, 'кг', 0),
  (5, 'Труба профильная 40х20х2', 6, 0, 0, 40, 2, false, 'кг', 0),
  (6, 'Проволока сварочная Св-08Г2С 1,0 мм', 8, 0, 0, 0, 1, false, 'кг', 0),
  (7, 'Болт М6х16 оцинкованный', 8, 0.006, 0, 0, 0, false, 'шт', 0),
  (8, 'Гайка М6 оцинкованная', 8, 0.002, 0, 0, 0, false, 'шт', 0),
  (9, 'Плёнка стрейч 500 мм', 8, 0, 0, 500, 0.02, false, 'м', 0),
  (10, 'Плёнка защитная ПЭ', 8, 0, 0, 1000, 0.05, false, 'м2', 0),
  (11, 'Порошковая краска RAL 7035', 7, 0, 3, 0, 0, false, 'кг', 0),
  (12, 'Порошковая краска RAL 9016', 7, 0, 3, 0, 0, false, 'кг', 0),
  (13, 'Порошковая краска RAL 3020', 7, 0, 3, 0, 0, false, 'кг', 0),
  (14, 'Порошковая краска RAL 5015', 7, 0, 3, 0, 0, false, 'кг', 0),
  (15, 'Заготовка боковины стеллажа 2000', 9, 9.6, 2, 400, 1.5, false, 'шт', 0),
  (16, 'Заготовка корпуса ШЭ-600', 9, 14.2, 2, 600, 1.5, false, 'шт', 0),
  (21, 'Кронштейн К-40', 1, 0.42, 1, 40, 1.5, true, 'шт', 0.012),
  (22, 'Кронштейн усиленный КУ-60', 1, 0.85, 1, 60, 2, true, 'шт', 0.02),
  (23, 'Стеллаж СТ-2000', 2, 38.5, 1, 1000, 1.5, true, 'шт', 0.6),
  (24, 'Полка стеллажная П-800', 2, 4.2, 1, 800, 1, true, 'шт', 0.08),
  (25, 'Шкаф электротехнический ШЭ-600', 3, 22, 1, 600, 1.5, true, 'шт', 0.45),
  (26, 'Короб кабельный КК-100', 4, 1.9, 1, 100, 0.8, false, 'шт', 0),
  (27, 'Лоток перфорированный ЛП-200', 4, 2.6, 1, 200, 0.8, false, 'шт', 0),
  (28, 'Опора монтажная ОМ-12', 1, 0.3, 1, 12, 2, false, 'шт', 0),
  (29, 'Комплект крепежа КК-6', 0, 0.05, 1, 0, 0, false, 'компл', 0)
) AS v (id, marka, nom, massa, typ, width, thick, ral, unit, ral_cons)
JOIN cmn_msm.msm m ON m.s_identification = v.unit;

-- ---------------------------------------------------------------------------------------------------------------
-- Operation types, routings and their operations

INSERT INTO mnf_operation.operation_type (id, s_caption, s_description) VALUES
  (1, 'Резка лазерная', 'Раскрой листа на лазерном комплексе'),
  (2, 'Гибка', 'Гибка на листогибочном прессе'),
  (3, 'Сварка', 'Полуавтоматическая сварка в среде защитного газа'),
  (4, 'Порошковая окраска', 'Подготовка поверхности, напыление, полимеризация'),
  (5, 'Сборка', 'Слесарная сборка изделия'),
  (6, 'Упаковка', 'Упаковка в стрейч-плёнку'),
  (7, 'Зачистка', 'Зачистка кромок и сварных швов');

INSERT INTO mnf_proc_tech.proc_tech (id, s_caption, id_inventory_items, id_gds) VALUES
  (1, 'ТП Кронштейн К-40', 21, 2),
  (2, 'ТП Кронштейн КУ-60', 22, 3),
  (3, 'ТП Стеллаж СТ-2000', 23, 2),
  (4, 'ТП Полка П-800', 24, 1),
  (5, 'ТП Шкаф ШЭ-600', 25, 2),
  (6, 'ТП Короб КК-100', 26, 4),
  (7, 'ТП Лоток ЛП-200', 27, 4);

-- Each operation carries its own material norm per unit of the product.
INSERT INTO mnf_operation.operation (id, id_proc_tech, orderby, id_type, id_state, price, id_inventory_items,
                                     id_gds_to, id_gds_from, f_qty_from)
SELECT v.id, v.pt, v.ord, v.typ, v.st, v.price, pt.id_inventory_items, pt.id_inventory_items, v.gds, v.qty
FROM (VALUES
  (1, 1, 1, 1, 1, 3.20, 2, 0.42), (2, 1, 2, 2, 1, 2.10, 10, 0.01), (3, 1, 3, 4, 1, 4.50, 11, 0.012),
  (4, 1, 4, 6, 0, 0.80, 9, 0.05),
  (5, 2, 1, 1, 1, 4.10, 3, 0.85), (6, 2, 2, 2, 1, 2.60, 10, 0.02), (7, 2, 3, 3, 1, 6.40, 6, 0.01),
  (8, 2, 4, 4, 1, 5.20, 11, 0.02), (9, 2, 5, 6, 0, 1.00, 9, 0.08),
  (10, 3, 1, 1, 1, 48.00, 2, 38.5), (11, 3, 2, 2, 1, 35.00, 10, 0.9), (12, 3, 3, 3, 1, 62.00, 6, 0.15),
  (13, 3, 4, 4, 1, 55.00, 12, 0.6), (14, 3, 5, 5, 1, 40.00, 7, 16), (15, 3, 6, 6, 0, 12.00, 9, 3),
  (16, 4, 1, 1, 1, 6.50, 1, 4.2), (17, 4, 2, 2, 1, 5.20, 10, 0.1), (18, 4, 3, 4, 1, 7.80, 12, 0.08),
  (19, 4, 4, 6, 0, 1.50, 9, 0.3),
  (20, 5, 1, 1, 1, 28.00, 2, 22), (21, 5, 2, 2, 1, 24.00, 10, 0.6), (22, 5, 3, 3, 1, 45.00, 6, 0.12),
  (23, 5, 4, 4, 1, 38.00, 11, 0.45), (24, 5, 5, 5, 1, 30.00, 7, 12), (25, 5, 6, 6, 0, 8.00, 9, 2),
  (26, 6, 1, 1, 1, 2.80, 4, 1.9), (27, 6, 2, 2, 1, 3.10, 10, 0.05), (28, 6, 3, 6, 0, 0.90, 9, 0.1),
  (29, 7, 1, 1, 1, 3.40, 4, 2.6), (30, 7, 2, 2, 1, 3.60, 10, 0.06), (31, 7, 3, 6, 0, 1.00, 9, 0.12)
) AS v (id, pt, ord, typ, st, price, gds, qty)
JOIN mnf_proc_tech.proc_tech pt ON pt.id = v.pt;

INSERT INTO accounts_dep.norm (o_id, norma, price, prize) VALUES
  (1, 1000, 3.20, 10), (10, 60, 48.00, 10), (20, 30, 28.00, 10), (12, 40, 62.00, 15), (22, 35, 45.00, 15);

-- ---------------------------------------------------------------------------------------------------------------
-- Receipt orders; the accepted lines are booked into stock by the server function.

INSERT INTO stk_stocks.stock_in (id, date_in, d_datetime, id_accomp_doc, id_jur_pers, id_department) VALUES
  (1, DATE '2026-10-12', TIMESTAMP '2026-10-12 10:15:00', '4512', 1, 8),
  (2, DATE '2026-10-19', TIMESTAMP '2026-10-19 11:40:00', '1187', 2, 8),
  (3, DATE '2026-10-26', TIMESTAMP '2026-10-26 09:05:00', '330', 3, 13),
  (4, DATE '2026-11-02', TIMESTAMP '2026-11-02 14:20:00', '2291', 4, 8),
  (5, DATE '2026-11-16', TIMESTAMP '2026-11-16 10:30:00', '4698', 1, 8),
  (6, DATE '2026-12-09', TIMESTAMP '2026-12-09 15:10:00', '2417', 4, 8),
  (7, DATE '2026-12-10', TIMESTAMP '2026-12-10 09:45:00', '0', 3, 13);

INSERT INTO stk_stocks.spec_in (id, id_stock_in, id_gds, id_msm, cnt_gds, price, nds, d_datetime)
SELECT v.id, v.ord, v.gds, ii.id_msm, v.cnt, v.price, round(v.cnt * v.price * 0.2, 2), sti.d_datetime
FROM (VALUES
  (1, 1, 2, 15000, 92.50), (2, 1, 3, 5000, 94.00), (3, 1, 1, 10000, 91.00),
  (4, 2, 4, 30000, 105.00), (5, 2, 5, 1000, 88.00),
  (6, 3, 11, 300, 410.00), (7, 3, 12, 400, 395.00), (8, 3, 13, 100, 455.00), (9, 3, 14, 200, 440.00),
  (10, 4, 6, 300, 185.00), (11, 4, 7, 12000, 2.40), (12, 4, 10, 2000, 18.50), (13, 4, 9, 6000, 3.20),
  (14, 5, 2, 15000, 93.80),
  (15, 6, 7, 5000, 2.45), (16, 6, 8, 5000, 1.10),
  (17, 7, 11, 200, 415.00), (18, 7, 12, 100, 398.00)
) AS v (id, ord, gds, cnt, price)
JOIN cmn_inventory_items.inventory_items ii ON ii.id = v.gds
JOIN stk_stocks.stock_in sti ON sti.id = v.ord;

SELECT stk_stocks.accept_spec_in(id) FROM stk_stocks.spec_in WHERE id NOT IN (15, 16, 18) ORDER BY id;

-- ---------------------------------------------------------------------------------------------------------------
-- Production requests. Lines of requests 1 to 4 are reserved and released into work; request 5 has a reserved
-- line and a new one; request 6 is new.

INSERT INTO mnf_app.app_doc (id, d_date, id_jur_person, id_person, d_mnf, d_out) VALUES
  (1, TIMESTAMP '2026-10-20 09:30:00', 5, 18, DATE '2026-11-30', DATE '2026-12-04'),
  (2, TIMESTAMP '2026-10-28 11:00:00', 6, 18, DATE '2026-12-04', DATE '2026-12-11'),
  (3, TIMESTAMP '2026-11-10 10:10:00', 7, 1, DATE '2026-12-10', DATE '2026-12-15'),
  (4, TIMESTAMP '2026-11-25 16:45:00', 8, 18, DATE '2026-12-18', DATE '2026-12-23'),
  (5, TIMESTAMP '2026-12-03 12:20:00', 9, 1, DATE '2026-12-21', DATE '2026-12-24'),
  (6, TIMESTAMP '2026-12-08 15:00:00', 6, 18, DATE '2026-12-25', DATE '2026-12-29');

INSERT INTO mnf_app.app_spec (id, id_app_doc, id_ii, cnt, id_ral) VALUES
  (1, 1, 22, 3000, 11), (2, 1, 25, 200, 11),
  (3, 2, 23, 300, 12), (4, 2, 24, 1500, 12),
  (5, 3, 26, 8000, 0), (6, 3, 27, 4000, 0),
  (7, 4, 25, 120, 13), (8, 4, 21, 10000, 14),
  (9, 5, 21, 500, 11), (10, 5, 26, 300, 0),
  (11, 6, 23, 20, 11);

SELECT stk_stocks.reserve_app_spec(id) FROM mnf_app.app_spec WHERE id <= 9 ORDER BY id;
SELECT stk_stocks.issue_spec_out(so.id) FROM stk_stocks.spec_out so WHERE so.id_app_doc <= 4 ORDER BY so.id;
UPDATE stk_stocks.spec_out so
SET d_datetime = ad.d_date + CASE WHEN so.accept THEN interval '2 days 3 hours' ELSE interval '1 day' END
FROM mnf_app.app_doc ad WHERE ad.id = so.id_app_doc;

-- ---------------------------------------------------------------------------------------------------------------
-- Shift output. Every working day each worker of the floor works the oldest request line that has parts waiting at
-- his operation (the first operation takes what is still to be made, later ones what the previous operation has
-- made good); a busy day is 8 hours, Saturday overtime (shift 4) 6 hours. Hourly output follows the piece price.

CREATE TEMP TABLE demo_crew (w_id integer PRIMARY KEY, op_type integer, shift integer, per_hour numeric,
                             overtime boolean);
INSERT INTO demo_crew VALUES
  (5, 1, 1, 220, true), (6, 1, 2, 220, false),
  (7, 2, 1, 220, false), (8, 2, 2, 220, false),
  (9, 3, 1, 120, true), (10, 3, 2, 120, false),
  (11, 4, 1, 220, false), (12, 4, 3, 220, false),
  (13, 5, 1, 45, true), (14, 5, 2, 45, false),
  (15, 6, 1, 65, false), (16, 6, 2, 65, false);

CREATE TEMP TABLE demo_days (data date PRIMARY KEY, overtime boolean);
INSERT INTO demo_days
SELECT d::date, extract(isodow FROM d) = 6
FROM generate_series(DATE '2026-11-01', DATE '2026-12-11', interval '1 day') AS d
WHERE (extract(isodow FROM d) < 6 AND d::date <> DATE '2026-11-04')
   OR d::date IN (DATE '2026-11-14', DATE '2026-11-28', DATE '2026-12-05');

DO $$
DECLARE
  dd record;
  w record;
  c record;
  v_hours integer;
  v_qty integer;
  v_used integer;
  v_brak integer;
  v_seed integer;
BEGIN
  FOR dd IN SELECT * FROM demo_days ORDER BY data LOOP
    FOR w IN SELECT * FROM demo_crew WHERE NOT dd.overtime OR overtime ORDER BY op_type, w_id LOOP
      v_hours := CASE WHEN dd.overtime THEN 6 ELSE 8 END;
      LOOP
        SELECT x.* INTO c
        FROM (
          SELECT a.id AS line, a.id_app_doc, a.id_ii, a.id_ral, o.id AS op, o.price, o.id_type,
                 CASE WHEN prev.id IS NULL
                      THEN a.cnt - coalesce((SELECT sum(s.kol_vo - s.brak) FROM accounts_dep.smena s
                                             WHERE s.id_doc_item = a.id AND s.o_id = o.id), 0)
                      ELSE coalesce((SELECT sum(s.kol_vo - s.brak) FROM accounts_dep.smena s
                                     WHERE s.id_doc_item = a.id AND s.o_id = prev.id), 0)
                           - coalesce((SELECT sum(s.kol_vo) FROM accounts_dep.smena s
                                       WHERE s.id_doc_item = a.id AND s.o_id = o.id), 0)
                 END AS waiting
          FROM mnf_app.app_spec a
          JOIN mnf_proc_tech.tp_operation tpo ON tpo.app_spec_id = a.id
          JOIN mnf_operation.operation o ON o.id = tpo.operation_id
          LEFT JOIN LATERAL (SELECT o2.id FROM mnf_operation.operation o2
                             WHERE o2.id_proc_tech = o.id_proc_tech AND o2.orderby < o.orderby
                             ORDER BY o2.orderby DESC LIMIT 1) prev ON true
          WHERE a.state = 1 AND o.id_type = w.op_type
        ) x
        WHERE x.waiting >= 1
        ORDER BY x.line
        LIMIT 1;
        EXIT WHEN NOT FOUND;
        v_qty := least(floor(c.waiting), floor(v_hours * w.per_hour / c.price))::integer;
        EXIT WHEN v_qty < 1;
        v_used := least(v_hours, greatest(1, ceil(v_qty * c.price / w.per_hour)))::integer;
        v_seed := (extract(doy FROM dd.data)::integer * 31 + w.w_id * 17 + c.line * 7) % 23;
        v_brak := CASE WHEN v_seed = 0 AND v_qty >= 10 THEN 1 + v_qty / 200
                       WHEN v_seed = 5 AND v_qty >= 4 THEN 1 ELSE 0 END;
        INSERT INTO accounts_dep.smena (data, smena, w_id, i_id, o_id, cena, kol_vo, brak, prize, time, ok, vvod,
                                        color, id_doc, id_doc_item, f_gds_qty_use, id_gds_use, id_cons_use)
        VALUES (dd.data, CASE WHEN dd.overtime THEN 4 ELSE w.shift END, w.w_id, c.id_ii, c.op, c.price, v_qty,
                v_brak, CASE WHEN v_seed = 11 THEN 10 ELSE 0 END, v_used, 'no',
                dd.data + time '16:30' + (w.w_id || ' minutes')::interval,
                CASE WHEN c.id_type = 4 THEN coalesce(c.id_ral, 0) ELSE 0 END, c.id_app_doc, c.line, 0, c.id_ii, 0);
        v_hours := v_hours - v_used;
        EXIT WHEN v_hours <= 0;
      END LOOP;
    END LOOP;
  END LOOP;
END$$;

-- Material use at the norm: the operation's own material, or the request line's paint for painting.
INSERT INTO accounts_dep.smena_gds_use (id_smena, id_gds_use, f_qty_use, id_cons_use)
SELECT s.id, u.gds, u.qty,
       (SELECT min(si.id) FROM stk_stocks.spec_in si WHERE si.id_gds = u.gds AND si.accept)
FROM accounts_dep.smena s
JOIN mnf_operation.operation o ON o.id = s.o_id
JOIN mnf_app.app_spec a ON a.id = s.id_doc_item
JOIN cmn_inventory_items.inventory_items ii ON ii.id = a.id_ii
CROSS JOIN LATERAL (
  SELECT CASE WHEN o.id_type = 4 AND a.id_ral IS NOT NULL THEN a.id_ral ELSE o.id_gds_from END AS gds,
         round((CASE WHEN o.id_type = 4 AND a.id_ral IS NOT NULL THEN ii.ral_cons ELSE o.f_qty_from END
                * s.kol_vo)::numeric, 3)::double precision AS qty
) u
WHERE u.qty > 0 AND (s.data <= DATE '2026-12-09' OR s.id % 2 = 0);

-- The master has accepted everything up to 9 December.
SELECT accounts_dep.smena__accept_row_hwo(s.id)
FROM accounts_dep.smena s WHERE s.data <= DATE '2026-12-09' ORDER BY s.id;

-- A record is hidden from every list by the mark 'ta' (a cancelled entry kept for the record).
INSERT INTO accounts_dep.smena (data, smena, w_id, i_id, o_id, cena, kol_vo, brak, time, ok, vvod, id_doc,
                                id_doc_item, id_gds_use)
VALUES (DATE '2026-12-10', 1, 7, 24, 17, 5.20, 0, 0, 0, 'ta', TIMESTAMP '2026-12-10 08:05:00', 2, 4, 24);

-- Time sheet from the shift records.
SELECT accounts_dep.h_tabel_set_day(k.w_id, k.smena, k.data)
FROM (SELECT DISTINCT w_id, smena, data FROM accounts_dep.smena) k
ORDER BY k.data, k.w_id, k.smena;

DROP TABLE demo_crew;
DROP TABLE demo_days;

-- ---------------------------------------------------------------------------------------------------------------
-- Keys given explicitly above: move every identity past the highest key.

DO $$
DECLARE
  c record;
  v_max bigint;
BEGIN
  FOR c IN SELECT n.nspname, t.relname, a.attname
           FROM pg_attribute a JOIN pg_class t ON t.oid = a.attrelid JOIN pg_namespace n ON n.oid = t.relnamespace
           WHERE a.attidentity <> '' AND t.relkind = 'r' LOOP
    EXECUTE format('SELECT max(%I) FROM %I.%I', c.attname, c.nspname, c.relname) INTO v_max;
    IF v_max IS NOT NULL AND v_max > 0 THEN
      PERFORM setval(pg_get_serial_sequence(format('%I.%I', c.nspname, c.relname), c.attname), v_max);
    END IF;
  END LOOP;
END$$;

-- ---------------------------------------------------------------------------------------------------------------
-- Logins (cluster-wide, so only created when missing), members of the group roles of schema.sql as the client's
-- rights by login name say: "sys" and orsina everything; morvel, zinkova and delbrun accept shift records and
-- change nothing else; econom views only; any other name (ivanov) enters records and reference data but does not
-- accept. "sys" is the administration too: its client of a newer build stamps the database. kez_start is the
-- client's start-up account, which may only read the database version and the units of measure (the item dialog
-- opens its unit list while the windows are created, before anybody logs in). Its name and password are in every
-- workstation's configuration, so it holds nothing else: no group (NOINHERIT, should one be granted by mistake),
-- no attribute, a connection limit (10) and limits on what its sessions hold, as scripts/start-account.sh keeps them;
-- scripts/start-account.sh shows and restores it.

DO $$
DECLARE
  v record;
  g text;
BEGIN
  -- Logins are the cluster's, not this database's: several databases loaded at once (every test makes its own) would
  -- create, grant and alter the same ones together, and the server refuses the second writer of one role ("tuple
  -- concurrently updated"). Holding both role catalogs makes such loads take their turn.
  LOCK TABLE pg_catalog.pg_authid, pg_catalog.pg_auth_members IN SHARE ROW EXCLUSIVE MODE;
  FOR v IN SELECT * FROM (VALUES
    ('sys', 'sys-demo', ARRAY['kez_enter', 'kez_accept', 'kez_maintain', 'kez_admin']),
    ('orsina', 'orsina-demo', ARRAY['kez_enter', 'kez_accept', 'kez_maintain']),
    ('morvel', 'morvel-demo', ARRAY['kez_accept']),
    ('zinkova', 'zinkova-demo', ARRAY['kez_accept']),
    ('delbrun', 'delbrun-demo', ARRAY['kez_accept']),
    ('econom', 'econom-demo', ARRAY[]::text[]),
    ('ivanov', 'ivanov-demo', ARRAY['kez_enter', 'kez_maintain'])) AS t (login, pw, groups) LOOP
    -- A connection limit, as scripts/start-account.sh gives every login of the shop (README.md).
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = v.login) THEN
      EXECUTE format('CREATE ROLE %I LOGIN CONNECTION LIMIT 20 PASSWORD %L', v.login, v.pw);
    END IF;
    EXECUTE format('GRANT kez_users TO %I', v.login);
    FOREACH g IN ARRAY v.groups LOOP
      EXECUTE format('GRANT %I TO %I', g, v.login);
    END LOOP;
  END LOOP;
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'kez_start') THEN
    CREATE ROLE kez_start LOGIN NOINHERIT PASSWORD 'kez-start-demo';
  END IF;
  -- A few sessions at once (each starting client holds one a moment), never the server's every slot; and what one
  -- session may hold, as scripts/start-account.sh keeps it (written only when it differs, so that loads side by side
  -- do not rewrite it).
  ALTER ROLE kez_start CONNECTION LIMIT 10;
  IF NOT EXISTS (SELECT 1 FROM pg_db_role_setting s WHERE s.setdatabase = 0
                 AND s.setrole = (SELECT oid FROM pg_roles WHERE rolname = 'kez_start')
                 AND s.setconfig @> ARRAY['temp_file_limit=1MB', 'idle_in_transaction_session_timeout=5s',
                                          'statement_timeout=30s']) THEN
    ALTER ROLE kez_start SET temp_file_limit = '1MB';
    ALTER ROLE kez_start SET idle_in_transaction_session_timeout = '5s';
    ALTER ROLE kez_start SET statement_timeout = '30s';
  END IF;
  EXECUTE format('GRANT CONNECT ON DATABASE %I TO kez_start', current_database());
END$$;

GRANT USAGE ON SCHEMA public, cmn_msm TO kez_start;
GRANT SELECT ON public.version_stamp, cmn_msm.msm TO kez_start;

ANALYZE;
