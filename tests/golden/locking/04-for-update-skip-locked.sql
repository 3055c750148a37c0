-- SKIP LOCKED is named in the refusal
SELECT id FROM sales FOR UPDATE SKIP LOCKED
