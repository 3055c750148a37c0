-- <=> reads a missing field as NULL in aggregation form; against a constant the query form is null-safe already
SELECT id <=> quantity, id <=> NULL, id <=> 3 FROM sales WHERE quantity <=> store_id
