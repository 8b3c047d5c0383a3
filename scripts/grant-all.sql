-- The test login may read and write everything in every schema of the test database.
DO $$
DECLARE s text;
BEGIN
  FOR s IN SELECT nspname FROM pg_namespace WHERE nspname NOT LIKE 'pg_%' AND nspname <> 'information_schema' LOOP
    EXECUTE format('GRANT USAGE, CREATE ON SCHEMA %I TO kez_tester', s);
    EXECUTE format('GRANT ALL ON ALL TABLES IN SCHEMA %I TO kez_tester', s);
    EXECUTE format('GRANT ALL ON ALL SEQUENCES IN SCHEMA %I TO kez_tester', s);
    EXECUTE format('GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA %I TO kez_tester', s);
  END LOOP;
END$$;
