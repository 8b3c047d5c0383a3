-- The rests of every item kept as they change (stk_stocks.ii_rest per item, stk_stocks.line_rest per item and
-- request line, written by the triggers of stock, reserve rows, material use and shift records), so that reading a
-- rest costs the same however long the history; reserves of one material wait for each other on its kept rests.
-- The rests of the rows stored so far are computed here (stk_stocks.rests_rebuild()).
-- found by: to_regclass('stk_stocks.ii_rest') IS NOT NULL

-- The rests of every item kept as they change, so that a reserve costs the same however many reserves, receipts
-- and uses came before it (stk_stocks.get_free_qty reads one row). A query over the open reserves alone would not
-- do: a line reserved and never worked stays open for ever, and the used quantity would still be a sum over every
-- record's material. Written only by the triggers of stock, spec_out, smena_gds_use and smena, in the transaction
-- of the change itself; stk_stocks.rests_rebuild() computes them anew from the history.
--   received   the item's stock rows together
--   used       its material use by every shift record
--   reserved   over the request lines that reserved it: what each reserved and its records have not used yet
CREATE TABLE stk_stocks.ii_rest (
  id_ii integer PRIMARY KEY,
  received numeric NOT NULL DEFAULT 0,
  used numeric NOT NULL DEFAULT 0,
  reserved numeric NOT NULL DEFAULT 0
);
-- Per item and request line: what the line's reserve rows hold and what the line's shift records used. A row
-- whose two figures are back at 0 is removed.
CREATE TABLE stk_stocks.line_rest (
  id_ii integer NOT NULL,
  id_app_spec integer NOT NULL,
  reserved numeric NOT NULL DEFAULT 0,
  used numeric NOT NULL DEFAULT 0,
  PRIMARY KEY (id_ii, id_app_spec)
);



-- Quantity of an item for the rests: stock holds what was received, material use is what was consumed, and
-- spec_out rows reserve material for request lines until the lines' records have used it.
CREATE OR REPLACE FUNCTION stk_stocks.get_reserved_qty(p_id_ii integer, p_id_app_spec integer) RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT coalesce((SELECT greatest(l.reserved - l.used, 0) FROM stk_stocks.line_rest l
                   WHERE l.id_ii = p_id_ii AND l.id_app_spec = p_id_app_spec), 0)
$$;

-- Received - used - reserved and not yet used, never below 0; read from the kept rests (stk_stocks.ii_rest).
CREATE OR REPLACE FUNCTION stk_stocks.get_free_qty(p_id_ii integer) RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT greatest(coalesce((SELECT r.received - r.used - r.reserved FROM stk_stocks.ii_rest r
                            WHERE r.id_ii = p_id_ii), 0), 0)
$$;

-- One change of an item's rests: its received and used quantities, and the reserved and used quantities of one
-- request line (p_line NULL: none). The item's row is locked first, so that every change of one material queues
-- in one place and the line rows behind it are never taken in two orders.
CREATE FUNCTION stk_stocks.rests_change(p_id_ii integer, p_line integer, p_received numeric, p_used numeric,
                                        p_line_reserved numeric, p_line_used numeric) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
  l record;
  v_before numeric := 0;
  v_after numeric;
BEGIN
  IF p_id_ii IS NULL THEN
    RETURN;
  END IF;
  INSERT INTO stk_stocks.ii_rest AS r (id_ii, received, used) VALUES (p_id_ii, p_received, p_used)
  ON CONFLICT (id_ii) DO UPDATE SET received = r.received + EXCLUDED.received, used = r.used + EXCLUDED.used;
  IF p_line IS NULL OR (p_line_reserved = 0 AND p_line_used = 0) THEN
    RETURN;
  END IF;
  SELECT lr.reserved, lr.used INTO l FROM stk_stocks.line_rest lr
  WHERE lr.id_ii = p_id_ii AND lr.id_app_spec = p_line FOR UPDATE;
  IF FOUND THEN
    v_before := greatest(l.reserved - l.used, 0);
    IF l.reserved + p_line_reserved = 0 AND l.used + p_line_used = 0 THEN
      DELETE FROM stk_stocks.line_rest lr WHERE lr.id_ii = p_id_ii AND lr.id_app_spec = p_line;
    ELSE
      UPDATE stk_stocks.line_rest lr SET reserved = lr.reserved + p_line_reserved, used = lr.used + p_line_used
      WHERE lr.id_ii = p_id_ii AND lr.id_app_spec = p_line;
    END IF;
    v_after := greatest(l.reserved + p_line_reserved - l.used - p_line_used, 0);
  ELSE
    INSERT INTO stk_stocks.line_rest (id_ii, id_app_spec, reserved, used)
    VALUES (p_id_ii, p_line, p_line_reserved, p_line_used);
    v_after := greatest(p_line_reserved - p_line_used, 0);
  END IF;
  IF v_after <> v_before THEN
    UPDATE stk_stocks.ii_rest r SET reserved = r.reserved + v_after - v_before WHERE r.id_ii = p_id_ii;
  END IF;
END$$;

-- The rests computed anew from the history: stock rows, reserve rows of request lines, material use. The schema
-- runs it once its triggers are there, so rows stored before them count too.
CREATE FUNCTION stk_stocks.rests_rebuild() RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
  LOCK TABLE stk_stocks.stock, stk_stocks.spec_out, accounts_dep.smena, accounts_dep.smena_gds_use
    IN SHARE ROW EXCLUSIVE MODE;
  DELETE FROM stk_stocks.line_rest;
  DELETE FROM stk_stocks.ii_rest;
  INSERT INTO stk_stocks.line_rest (id_ii, id_app_spec, reserved, used)
  SELECT id_ii, id_app_spec, sum(reserved), sum(used)
  FROM (SELECT so.id_gds AS id_ii, so.id_app_spec, so.cnt_gds AS reserved, 0::numeric AS used
        FROM stk_stocks.spec_out so WHERE so.id_app_spec IS NOT NULL
        UNION ALL
        SELECT sgu.id_gds_use, s.id_doc_item, 0, sgu.f_qty_use::numeric
        FROM accounts_dep.smena_gds_use sgu JOIN accounts_dep.smena s ON s.id = sgu.id_smena
        WHERE s.id_doc_item IS NOT NULL) h
  GROUP BY id_ii, id_app_spec
  HAVING sum(reserved) <> 0 OR sum(used) <> 0;
  INSERT INTO stk_stocks.ii_rest (id_ii, received, used, reserved)
  SELECT id_ii, sum(received), sum(used), sum(reserved)
  FROM (SELECT st.id_ii, st.count AS received, 0::numeric AS used, 0::numeric AS reserved FROM stk_stocks.stock st
        UNION ALL
        SELECT sgu.id_gds_use, 0, sgu.f_qty_use::numeric, 0 FROM accounts_dep.smena_gds_use sgu
        UNION ALL
        SELECT lr.id_ii, 0, 0, greatest(lr.reserved - lr.used, 0) FROM stk_stocks.line_rest lr) h
  GROUP BY id_ii;
END$$;

CREATE FUNCTION stk_stocks.stock_rests() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF TG_OP <> 'INSERT' THEN
    PERFORM stk_stocks.rests_change(OLD.id_ii, NULL, -OLD.count, 0, 0, 0);
  END IF;
  IF TG_OP <> 'DELETE' THEN
    PERFORM stk_stocks.rests_change(NEW.id_ii, NULL, NEW.count, 0, 0, 0);
  END IF;
  RETURN NULL;
END$$;
CREATE TRIGGER stock_rests AFTER INSERT OR DELETE OR UPDATE OF id_ii, count ON stk_stocks.stock
  FOR EACH ROW EXECUTE FUNCTION stk_stocks.stock_rests();

-- Only rows of a request line reserve; releasing a row (accept) changes no rest.
CREATE FUNCTION stk_stocks.spec_out_rests() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF TG_OP <> 'INSERT' AND OLD.id_app_spec IS NOT NULL THEN
    PERFORM stk_stocks.rests_change(OLD.id_gds, OLD.id_app_spec, 0, 0, -OLD.cnt_gds, 0);
  END IF;
  IF TG_OP <> 'DELETE' AND NEW.id_app_spec IS NOT NULL THEN
    PERFORM stk_stocks.rests_change(NEW.id_gds, NEW.id_app_spec, 0, 0, NEW.cnt_gds, 0);
  END IF;
  RETURN NULL;
END$$;
CREATE TRIGGER spec_out_rests AFTER INSERT OR DELETE OR UPDATE OF id_gds, id_app_spec, cnt_gds
  ON stk_stocks.spec_out FOR EACH ROW EXECUTE FUNCTION stk_stocks.spec_out_rests();

-- Material use counts for the item, and for the request line of its record.
CREATE FUNCTION accounts_dep.smena_gds_use_rests() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  v_line integer;
BEGIN
  IF TG_OP <> 'INSERT' THEN
    SELECT s.id_doc_item INTO v_line FROM accounts_dep.smena s WHERE s.id = OLD.id_smena;
    PERFORM stk_stocks.rests_change(OLD.id_gds_use, v_line, 0, -OLD.f_qty_use::numeric, 0,
                                    -OLD.f_qty_use::numeric);
  END IF;
  IF TG_OP <> 'DELETE' THEN
    SELECT s.id_doc_item INTO v_line FROM accounts_dep.smena s WHERE s.id = NEW.id_smena;
    PERFORM stk_stocks.rests_change(NEW.id_gds_use, v_line, 0, NEW.f_qty_use::numeric, 0,
                                    NEW.f_qty_use::numeric);
  END IF;
  RETURN NULL;
END$$;
CREATE TRIGGER smena_gds_use_rests AFTER INSERT OR DELETE OR UPDATE OF id_smena, id_gds_use, f_qty_use
  ON accounts_dep.smena_gds_use FOR EACH ROW EXECUTE FUNCTION accounts_dep.smena_gds_use_rests();

-- A record's material moves with its request line; a deleted record's material use goes first, item by item in
-- one order (the cascade that would delete it afterwards could no longer tell its line).
CREATE FUNCTION accounts_dep.smena_rests() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  u record;
BEGIN
  IF TG_OP = 'DELETE' THEN
    FOR u IN SELECT sgu.id FROM accounts_dep.smena_gds_use sgu WHERE sgu.id_smena = OLD.id
             ORDER BY sgu.id_gds_use, sgu.id LOOP
      DELETE FROM accounts_dep.smena_gds_use sgu WHERE sgu.id = u.id;
    END LOOP;
    RETURN OLD;
  END IF;
  FOR u IN SELECT sgu.id_gds_use, sgu.f_qty_use::numeric AS qty FROM accounts_dep.smena_gds_use sgu
           WHERE sgu.id_smena = NEW.id ORDER BY sgu.id_gds_use, sgu.id LOOP
    PERFORM stk_stocks.rests_change(u.id_gds_use, OLD.id_doc_item, 0, 0, 0, -u.qty);
    PERFORM stk_stocks.rests_change(u.id_gds_use, NEW.id_doc_item, 0, 0, 0, u.qty);
  END LOOP;
  RETURN NULL;
END$$;
-- After the guard (triggers run in name order), which refuses deleting an accepted record.
CREATE TRIGGER smena_rests BEFORE DELETE ON accounts_dep.smena
  FOR EACH ROW EXECUTE FUNCTION accounts_dep.smena_rests();
CREATE TRIGGER smena_rests_line AFTER UPDATE OF id_doc_item ON accounts_dep.smena
  FOR EACH ROW WHEN (OLD.id_doc_item IS DISTINCT FROM NEW.id_doc_item) EXECUTE FUNCTION accounts_dep.smena_rests();


-- Reserves the material of the product's first routing and the paint of a request line, when the free rests cover
-- the needs, and marks the line reserved; all or nothing.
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
  -- Reserves of one material wait for each other here (its kept rests, stk_stocks.ii_rest, in one order), so that
  -- each checks the free rest with the reserves made before it (two at once would otherwise both take the last of
  -- it).
  INSERT INTO stk_stocks.ii_rest (id_ii) SELECT m FROM unnest(ARRAY[v_gds, r.id_ral]) m WHERE m IS NOT NULL
  ON CONFLICT (id_ii) DO NOTHING;
  PERFORM 1 FROM stk_stocks.ii_rest ir WHERE ir.id_ii IN (v_gds, r.id_ral) ORDER BY ir.id_ii FOR UPDATE;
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

GRANT SELECT ON stk_stocks.ii_rest, stk_stocks.line_rest TO kez_view;
REVOKE EXECUTE ON FUNCTION stk_stocks.rests_change(integer, integer, numeric, numeric, numeric, numeric),
  stk_stocks.rests_rebuild(), stk_stocks.stock_rests(), stk_stocks.spec_out_rests(),
  accounts_dep.smena_gds_use_rests(), accounts_dep.smena_rests() FROM PUBLIC;
-- A replaced function takes the attributes of its CREATE statement: the reserve runs with its owner's rights again.
ALTER FUNCTION stk_stocks.reserve_app_spec(numeric) SECURITY DEFINER SET search_path = pg_catalog, pg_temp;
-- The kept rests are written by whoever changes stock, reserves or material use, through these alone.
ALTER FUNCTION stk_stocks.rests_change(integer, integer, numeric, numeric, numeric, numeric) SECURITY DEFINER
  SET search_path = pg_catalog, pg_temp;
ALTER FUNCTION stk_stocks.stock_rests() SECURITY DEFINER SET search_path = pg_catalog, pg_temp;
ALTER FUNCTION stk_stocks.spec_out_rests() SECURITY DEFINER SET search_path = pg_catalog, pg_temp;
ALTER FUNCTION accounts_dep.smena_gds_use_rests() SECURITY DEFINER SET search_path = pg_catalog, pg_temp;
ALTER FUNCTION accounts_dep.smena_rests() SECURITY DEFINER SET search_path = pg_catalog, pg_temp;

-- The rests of what the database holds already.
SELECT stk_stocks.rests_rebuild();
