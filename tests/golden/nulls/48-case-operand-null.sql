-- CASE x WHEN v takes its branch only where x = v is TRUE: never for a NULL x or v, nor NULL = NULL.
SELECT id, CASE quantity WHEN store_id THEN 1 WHEN 3 THEN 2 ELSE 0 END, CASE quantity > 5 WHEN 0 THEN 'n' ELSE 'u' END FROM sales
