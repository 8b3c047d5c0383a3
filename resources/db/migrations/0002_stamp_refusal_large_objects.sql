-- The stamp function's refusal of a build dated after tomorrow says so (a build is stamped with its commit's time
-- in UTC); making and writing large objects is nobody's (PUBLIC had them by default).
-- found by: (SELECT p.prosrc LIKE '%завтрашнего дня%' FROM pg_proc p
--            WHERE p.oid = to_regprocedure('public.stamp_version(integer,integer)'))

CREATE OR REPLACE FUNCTION public.stamp_version(p_d integer, p_t integer) RETURNS boolean
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
  v_date date;
  v_d integer;
  v_t integer;
BEGIN
  IF NOT pg_has_role(session_user, 'kez_admin', 'MEMBER') THEN
    RAISE EXCEPTION 'Отметку версии программы в БД ставит только администратор (%)', session_user
      USING ERRCODE = 'insufficient_privilege';
  END IF;
  IF p_d IS NULL OR p_t IS NULL OR p_t NOT BETWEEN 0 AND 86399 OR p_d NOT BETWEEN 10000101 AND 99991231 THEN
    RAISE EXCEPTION 'Отметка версии программы % %: такой сборки не бывает', p_d, p_t
      USING ERRCODE = 'invalid_parameter_value';
  END IF;
  BEGIN
    v_date := make_date(p_d / 10000, p_d / 100 % 100, p_d % 100);
  EXCEPTION WHEN datetime_field_overflow THEN
    RAISE EXCEPTION 'Отметка версии программы % %: такой даты нет', p_d, p_t USING ERRCODE = 'invalid_parameter_value';
  END;
  -- A build is stamped with its commit's time in UTC, which may be a day ahead of the server's own calendar: one day
  -- of leeway, no more.
  IF v_date > current_date + 1 THEN
    RAISE EXCEPTION 'Отметка версии программы % %: сборка не может быть позже завтрашнего дня по календарю сервера', p_d, p_t
      USING ERRCODE = 'invalid_parameter_value';
  END IF;
  SELECT s.d, s.t INTO v_d, v_t FROM public.version_stamp s FOR UPDATE;
  IF NOT FOUND THEN
    INSERT INTO public.version_stamp (d, t) VALUES (p_d, p_t) ON CONFLICT DO NOTHING;
    RETURN FOUND;
  END IF;
  IF (v_d, v_t) >= (p_d, p_t) THEN
    RETURN false;
  END IF;
  UPDATE public.version_stamp SET d = p_d, t = p_t;
  RETURN true;
END$$;

-- Large objects: no login of the shop needs them, and whoever may make them may fill the server's disk (the
-- start-up account's password is on every workstation). Making and writing them is PUBLIC's by default.
REVOKE EXECUTE ON FUNCTION pg_catalog.lo_creat(integer), pg_catalog.lo_create(oid),
  pg_catalog.lo_from_bytea(oid, bytea), pg_catalog.lo_import(text), pg_catalog.lo_import(text, oid),
  pg_catalog.lo_open(oid, integer), pg_catalog.lowrite(integer, bytea), pg_catalog.lo_put(oid, bigint, bytea),
  pg_catalog.lo_truncate(integer, integer), pg_catalog.lo_truncate64(integer, bigint) FROM PUBLIC;
