SELECT CASE store_id WHEN 1 THEN 'one' WHEN 2 THEN 'two' WHEN 3 THEN 'three' END FROM sales
