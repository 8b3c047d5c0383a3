-- The time sheet's writers hold its month (a row of accounts_dep.h_tabel_month_lock, locked by
-- accounts_dep.h_tabel_hold_month), so that a rebuild of a month and a save of one of its cells wait for each
-- other; reserves of one material wait for each other on its stock rows. Advisory locks are nobody's, nor may
-- everybody connect to postgres or template1.
-- found by: to_regclass('accounts_dep.h_tabel_month_lock') IS NOT NULL

-- One row per month that the time sheet was written for: its writers lock it (accounts_dep.h_tabel_hold_month), so
-- that a rebuild of the month and a save of one of its cells wait for each other. Only the writers of the time
-- sheet can lock it (a row lock needs a right to change the row, which nobody holds but the function's owner).
CREATE TABLE accounts_dep.h_tabel_month_lock (
  year integer NOT NULL,
  month integer NOT NULL,
  PRIMARY KEY (year, month)
);

-- Locks the month of the time sheet until the caller's transaction ends (its row made on first use); every writer
-- of the time sheet calls it first. Runs with its owner's rights: the lock table is nobody else's to lock.
CREATE FUNCTION accounts_dep.h_tabel_hold_month(p_year integer, p_month integer) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO accounts_dep.h_tabel_month_lock (year, month) VALUES (p_year, p_month) ON CONFLICT DO NOTHING;
  PERFORM 1 FROM accounts_dep.h_tabel_month_lock m WHERE m.year = p_year AND m.month = p_month FOR UPDATE;
END$$;

CREATE OR REPLACE FUNCTION accounts_dep.h_tabel_set_day(p_w_id numeric, p_smena numeric, p_data date) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
  v_hours integer;
  v_day text := 'd' || extract(day FROM p_data)::integer;
  v_month integer := extract(month FROM p_data)::integer;
  v_year integer := extract(year FROM p_data)::integer;
BEGIN
  IF p_w_id IS NULL OR p_smena IS NULL OR p_data IS NULL THEN
    RAISE EXCEPTION 'Табель: не заданы работник, смена или дата';
  END IF;
  -- One writer per month until its transaction ends: a second session saving a day of the month, or rebuilding
  -- it, waits here and then sums the first one's committed records too, instead of overwriting the cell with its
  -- own sum or meeting the first one's new row.
  PERFORM accounts_dep.h_tabel_hold_month(v_year, v_month);
  SELECT coalesce(sum(s.time), 0) INTO v_hours
  FROM accounts_dep.smena s WHERE s.w_id = p_w_id AND s.smena = p_smena AND s.data = p_data;
  IF v_hours > 0 THEN
    EXECUTE format('INSERT INTO accounts_dep.h_tabel (smena, w_id, month, year, %1$I) VALUES ($1, $2, $3, $4, $5) '
                   'ON CONFLICT (w_id, smena, month, year) DO UPDATE SET %1$I = EXCLUDED.%1$I', v_day)
      USING p_smena::integer, p_w_id::integer, v_month, v_year, v_hours;
  ELSE
    EXECUTE format('UPDATE accounts_dep.h_tabel SET %I = 0 WHERE w_id = $1 AND smena = $2 AND month = $3 AND year = $4',
                   v_day)
      USING p_w_id::integer, p_smena::integer, v_month, v_year;
  END IF;
  RETURN v_hours;
END$$;

CREATE OR REPLACE FUNCTION accounts_dep.h_tabel_rebuild(p_month integer, p_year integer) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
  v_first date;
  v_rows integer;
BEGIN
  IF p_month IS NULL OR p_year IS NULL OR p_month NOT BETWEEN 1 AND 12 OR p_year NOT BETWEEN 2000 AND 2100 THEN
    RAISE EXCEPTION 'Табель: неверный месяц или год (%, %)', p_month, p_year;
  END IF;
  PERFORM accounts_dep.h_tabel_hold_month(p_year, p_month);
  v_first := make_date(p_year, p_month, 1);
  DELETE FROM accounts_dep.h_tabel h WHERE h.month = p_month AND h.year = p_year;
  INSERT INTO accounts_dep.h_tabel (smena, w_id, month, year, d1, d2, d3, d4, d5, d6, d7, d8, d9, d10, d11, d12, d13, d14, d15, d16, d17, d18, d19, d20, d21, d22, d23, d24, d25, d26, d27, d28, d29, d30, d31)
  SELECT s.smena, s.w_id, p_month, p_year,
    coalesce(sum(s.time) FILTER (WHERE extract(day FROM s.data) = 1), 0),
    coalesce(sum(s.time) FILTER (WHERE extract(day FROM s.data) = 2), 0),
    coalesce(sum(s.time) FILTER (WHERE extract(day FROM s.data) = 3), 0),
    coalesce(sum(s.time) FILTER (WHERE extract(day FROM s.data) = 4), 0),
    coalesce(sum(s.time) FILTER (WHERE extract(day FROM s.data) = 5), 0),
    coalesce(sum(s.time) FILTER (WHERE extract(day FROM s.data) = 6), 0),
    coalesce(sum(s.time) FILTER (WHERE extract(day FROM s.data) = 7), 0),
    coalesce(sum(s.time) FILTER (WHERE extract(day FROM s.data) = 8), 0),
    coalesce(sum(s.time) FILTER (WHERE extract(day FROM s.data) = 9), 0),
    coalesce(sum(s.time) FILTER (WHERE extract(day FROM s.data) = 10), 0),
    coalesce(sum(s.time) FILTER (WHERE extract(day FROM s.data) = 11), 0),
    coalesce(sum(s.time) FILTER (WHERE extract(day FROM s.data) = 12), 0),
    coalesce(sum(s.time) FILTER (WHERE extract(day FROM s.data) = 13), 0),
    coalesce(sum(s.time) FILTER (WHERE extract(day FROM s.data) = 14), 0),
    coalesce(sum(s.time) FILTER (WHERE extract(day FROM s.data) = 15), 0),
    coalesce(sum(s.time) FILTER (WHERE extract(day FROM s.data) = 16), 0),
    coalesce(sum(s.time) FILTER (WHERE extract(day FROM s.data) = 17), 0),
    coalesce(sum(s.time) FILTER (WHERE extract(day FROM s.data) = 18), 0),
    coalesce(sum(s.time) FILTER (WHERE extract(day FROM s.data) = 19), 0),
    coalesce(sum(s.time) FILTER (WHERE extract(day FROM s.data) = 20), 0),
    coalesce(sum(s.time) FILTER (WHERE extract(day FROM s.data) = 21), 0),
    coalesce(sum(s.time) FILTER (WHERE extract(day FROM s.data) = 22), 0),
    coalesce(sum(s.time) FILTER (WHERE extract(day FROM s.data) = 23), 0),
    coalesce(sum(s.time) FILTER (WHERE extract(day FROM s.data) = 24), 0),
    coalesce(sum(s.time) FILTER (WHERE extract(day FROM s.data) = 25), 0),
    coalesce(sum(s.time) FILTER (WHERE extract(day FROM s.data) = 26), 0),
    coalesce(sum(s.time) FILTER (WHERE extract(day FROM s.data) = 27), 0),
    coalesce(sum(s.time) FILTER (WHERE extract(day FROM s.data) = 28), 0),
    coalesce(sum(s.time) FILTER (WHERE extract(day FROM s.data) = 29), 0),
    coalesce(sum(s.time) FILTER (WHERE extract(day FROM s.data) = 30), 0),
    coalesce(sum(s.time) FILTER (WHERE extract(day FROM s.data) = 31), 0)
  FROM accounts_dep.smena s
  WHERE s.data >= v_first AND s.data < (v_first + interval '1 month')::date
  GROUP BY s.smena, s.w_id;
  GET DIAGNOSTICS v_rows = ROW_COUNT;
  RETURN v_rows;
END$$;

CREATE OR REPLACE FUNCTION stk_stocks.reserve_app_spec(p_id numeric) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
  r record;
  v_gds integer;
  v_gds_need numeric;
  v_ral_need numeric;
BEGIN
  SELECT a.id, a.id_app_doc, a.accept, a.cnt, a.id_ral, ii.massa, ii.ral_cons, ii.id AS id_ii INTO r
  FROM mnf_app.app_spec a JOIN cmn_inventory_items.inventory_items ii ON ii.id = a.id_ii
  WHERE a.id = p_id::integer AND p_id = trunc(p_id) FOR UPDATE OF a;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Строка заявки № % не найдена', p_id;
  END IF;
  IF r.accept THEN
    RAISE EXCEPTION 'Позиция уже в работе!';
  END IF;
  SELECT pt.id_gds INTO v_gds FROM mnf_proc_tech.proc_tech pt WHERE pt.id_inventory_items = r.id_ii
  ORDER BY pt.id LIMIT 1;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Техпроцесс не найден!';
  END IF;
  v_gds_need := trim_scale(r.massa * r.cnt);
  v_ral_need := CASE WHEN r.id_ral IS NULL THEN 0 ELSE trim_scale(r.ral_cons * r.cnt) END;
  -- Reserves of one material wait for each other here, so that each checks the free rest with the reserves
  -- made before it (two at once would otherwise both take the last of it).
  PERFORM 1 FROM stk_stocks.stock s WHERE s.id_ii IN (v_gds, r.id_ral) ORDER BY s.id FOR UPDATE;
  IF stk_stocks.get_free_qty(v_gds) < v_gds_need
     OR (r.id_ral IS NOT NULL AND stk_stocks.get_free_qty(r.id_ral) < v_ral_need) THEN
    RAISE EXCEPTION 'Не хватает ресурсов для производства!';
  END IF;
  INSERT INTO stk_stocks.spec_out (id_gds, id_stock_out, cnt_gds, price, accept, id_app_doc, id_app_spec)
  VALUES (v_gds, 0, v_gds_need, 0, false, r.id_app_doc, r.id);
  IF r.id_ral IS NOT NULL THEN
    INSERT INTO stk_stocks.spec_out (id_gds, id_stock_out, cnt_gds, price, accept, id_app_doc, id_app_spec)
    VALUES (r.id_ral, 0, v_ral_need, 0, false, r.id_app_doc, r.id);
  END IF;
  UPDATE mnf_app.app_spec SET accept = true WHERE id = r.id;
END$$;

DO $$
DECLARE
  f regprocedure;
  d name;
BEGIN
  -- Advisory locks: whoever may take them may hold a key that somebody's work waits for, as long as he wishes.
  -- Nothing of the shop takes them.
  FOR f IN SELECT p.oid::regprocedure FROM pg_proc p
           WHERE p.pronamespace = 'pg_catalog'::regnamespace AND p.proname LIKE 'pg\_%advisory\_%' LOOP
    EXECUTE format('REVOKE EXECUTE ON FUNCTION %s FROM PUBLIC', f);
  END LOOP;
  -- The cluster's own databases are the owner's alone: any login could otherwise connect there and make large
  -- objects or temporary tables, and what is put in template1 is copied into every database made from it.
  -- (A load into another database of the cluster may revoke the same at the same moment: the row of pg_database
  -- is then "concurrently updated"; the revoke is tried again until PUBLIC has neither right.)
  FOR d IN SELECT datname FROM pg_database WHERE datname IN ('postgres', 'template1') LOOP
    FOR attempt IN 1..100 LOOP
      EXIT WHEN NOT (has_database_privilege('public', d, 'CONNECT') OR has_database_privilege('public', d, 'TEMPORARY'));
      BEGIN
        EXECUTE format('REVOKE CONNECT, TEMPORARY ON DATABASE %I FROM PUBLIC', d);
        EXIT;
      EXCEPTION WHEN OTHERS THEN
        IF attempt = 100 THEN RAISE; END IF;
        PERFORM pg_sleep(0.05);
      END;
    END LOOP;
  END LOOP;
END$$;

GRANT SELECT ON accounts_dep.h_tabel_month_lock TO kez_view;
REVOKE EXECUTE ON FUNCTION accounts_dep.h_tabel_hold_month(integer, integer) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION accounts_dep.h_tabel_hold_month(integer, integer) TO kez_enter;
ALTER FUNCTION accounts_dep.h_tabel_hold_month(integer, integer) SECURITY DEFINER SET search_path = pg_catalog, pg_temp;
-- A replaced function takes the attributes of its CREATE statement: the reserve runs with its owner's rights again.
ALTER FUNCTION stk_stocks.reserve_app_spec(numeric) SECURITY DEFINER SET search_path = pg_catalog, pg_temp;
