-- KEZ.ERP boundary data: records at the edges the demo never reaches, for the tests of the reports, the lists and
-- the time sheet. Loaded after demo.sql, only into a test's own database (scripts/load-db.sh with this file's name,
-- tests/app/AppDatabase.h): never into a working one.
--
-- - the first and last day of the reports window's default period (the previous calendar month: November 2026, the
--   client's clock being in December 2026), and the days just outside it (31 October is left to the reports test's
--   own October, 1 December is in the demo);
-- - a leap day, February 2028 from its first to its last day with 31 January and 1 March around it, and the turn
--   of the year 2027/2028;
-- - two workers of one name, a product without a nomenclature group and a record without a request;
-- - the most the columns hold: a day of 24 hours, a record whose quantity and defects are the largest integer (on
--   the last day of 2027: the reports' figure columns are narrower than its ten digits and clip it);
-- - receipt orders with an empty document number, one that fills its column, and numbers that differ only by
--   Ё/Е and case, from a counterparty whose full name is empty.

SET client_min_messages = warning;

-- Two welders of one name.
INSERT INTO cmn_contractor.person (id, s_caption, s_second_name, s_first_name, s_third_name, b_employee,
                                   id_staffpos, id_department, id_role)
SELECT v.id, 'Зайцев Пётр Ильич', 'Зайцев', 'Пётр', 'Ильич', true, 6, 5,
       (SELECT r.id FROM adm_role.roles r WHERE r.s_name = 'worker')
FROM (VALUES (901), (902)) AS v (id);

-- A product without a nomenclature group, its name beginning with Ё (the collation puts it among the Е).
INSERT INTO cmn_inventory_items.inventory_items (id, marka, id_nom, massa, id_type, width, thick, ral, id_msm,
                                                 ral_cons)
SELECT 901, 'Ёмкость накопительная ЕН-1', NULL, 2.35, 1, 0, 0, false, id_msm, 0
FROM cmn_inventory_items.inventory_items WHERE id = (SELECT min(id) FROM cmn_inventory_items.inventory_items
                                                     WHERE id_type = 1);

-- The records, each a copy of the first accepted demo record of a worker of the same trade (its product,
-- operation, price, colour and request) with the date, shift, worker and figures below. Item 0 keeps the
-- copied product; "no_request" leaves the request and its line empty.
CREATE TEMP TABLE boundary_rows (data date, smena integer, w_id integer, like_w integer, item integer,
                                 kol_vo numeric, brak integer, prize numeric, hours integer, no_request boolean);
INSERT INTO boundary_rows VALUES
  -- November 2026: the first day (a Sunday) and the last; both namesakes.
  (DATE '2026-11-01', 1, 901, 9, 0, 5, 0, 0, 8, false),
  (DATE '2026-11-01', 1, 902, 10, 0, 4, 1, 10, 6, false),
  (DATE '2026-11-30', 1, 901, 9, 0, 7, 0, 0, 8, false),
  (DATE '2026-11-30', 3, 902, 11, 0, 9, 2, 0, 8, false),
  (DATE '2026-11-30', 1, 5, 5, 901, 3, 0, 0, 24, true),
  -- The turn of the year.
  (DATE '2027-12-31', 3, 901, 9, 0, 2, 0, 0, 8, false),
  (DATE '2027-12-31', 1, 902, 9, 0, 2147483647, 2147483647, 0, 24, false),
  (DATE '2028-01-01', 4, 902, 9, 0, 1, 0, 0, 6, false),
  -- February 2028 and the days around it.
  (DATE '2028-01-31', 1, 901, 9, 0, 6, 0, 0, 8, false),
  (DATE '2028-02-01', 1, 901, 9, 0, 8, 1, 0, 8, false),
  (DATE '2028-02-01', 2, 902, 9, 901, 4, 0, 5, 8, true),
  (DATE '2028-02-29', 1, 901, 9, 0, 99999, 999, 0, 24, false),
  (DATE '2028-02-29', 2, 902, 11, 0, 12, 3, 0, 8, false),
  (DATE '2028-03-01', 1, 902, 9, 0, 10, 0, 0, 8, false);

INSERT INTO accounts_dep.smena (data, smena, w_id, i_id, o_id, cena, kol_vo, brak, prize, time, ok, vvod, color,
                                id_doc, id_doc_item, f_gds_qty_use, id_gds_use, id_cons_use)
SELECT b.data, b.smena, b.w_id, CASE WHEN b.item = 0 THEN t.i_id ELSE b.item END, t.o_id, t.cena, b.kol_vo, b.brak,
       b.prize, b.hours, 'no', b.data + time '16:00', t.color,
       CASE WHEN b.no_request THEN NULL ELSE t.id_doc END, CASE WHEN b.no_request THEN NULL ELSE t.id_doc_item END,
       0, CASE WHEN b.item = 0 THEN t.id_gds_use ELSE b.item END, 0
FROM boundary_rows b
CROSS JOIN LATERAL (SELECT s.* FROM accounts_dep.smena s WHERE s.w_id = b.like_w AND s.ok = 'ok'
                    ORDER BY s.id LIMIT 1) t;

SELECT accounts_dep.h_tabel_set_day(k.w_id, k.smena, k.data)
FROM (SELECT DISTINCT w_id, smena, data FROM boundary_rows) k
ORDER BY k.data, k.w_id, k.smena;
DROP TABLE boundary_rows;

-- Receipt orders: document numbers empty, filling the column, and told apart only by Ё/Е and case; dated on a
-- leap day and on the first and last day of November.
INSERT INTO cmn_contractor.jur_person (id, s_caption, s_full_caption) VALUES (901, '', '');
INSERT INTO stk_stocks.stock_in (id, date_in, d_datetime, id_accomp_doc, id_jur_pers, id_department) VALUES
  (901, DATE '2026-11-01', TIMESTAMP '2026-11-01 00:00:00', '', 901, 8),
  (902, DATE '2026-11-30', TIMESTAMP '2026-11-30 23:59:59', repeat('Ж', 254), 2, 8),
  (903, DATE '2028-02-29', TIMESTAMP '2028-02-29 12:00:00', 'Ёлка-7', 901, 13),
  (904, DATE '2028-02-29', TIMESTAMP '2028-02-29 12:00:01', 'елка-7', 2, 13),
  (905, DATE '2028-02-29', TIMESTAMP '2028-02-29 12:00:02', 'Елка-7', 2, 10),
  (906, DATE '2027-12-31', TIMESTAMP '2027-12-31 23:59:59', '10', 2, 8),
  (907, DATE '2028-01-01', TIMESTAMP '2028-01-01 00:00:00', '9', 2, 8);

-- Keys given explicitly above: the identities go on after the highest key.
SELECT setval(pg_get_serial_sequence('cmn_contractor.person', 'id'), (SELECT max(id) FROM cmn_contractor.person));
SELECT setval(pg_get_serial_sequence('cmn_contractor.jur_person', 'id'),
              (SELECT max(id) FROM cmn_contractor.jur_person));
SELECT setval(pg_get_serial_sequence('cmn_inventory_items.inventory_items', 'id'),
              (SELECT max(id) FROM cmn_inventory_items.inventory_items));
SELECT setval(pg_get_serial_sequence('stk_stocks.stock_in', 'id'), (SELECT max(id) FROM stk_stocks.stock_in));

ANALYZE;
