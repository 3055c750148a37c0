-- The shared locking form is refused too
SELECT id FROM sales LOCK IN SHARE MODE
