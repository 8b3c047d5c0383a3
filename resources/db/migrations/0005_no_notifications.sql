-- Notifications are nobody's: nothing of the shop sends or listens for them, pg_notify sends thousands in one
-- statement, and while one session that listens stays in a transaction the cluster keeps every one on disk.
-- found by: NOT has_function_privilege('public', 'pg_catalog.pg_notify(text,text)', 'EXECUTE')

REVOKE EXECUTE ON FUNCTION pg_catalog.pg_notify(text, text) FROM PUBLIC;
