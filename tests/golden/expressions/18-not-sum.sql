-- NOT of a sum is true for 0 only, as NOT of a column is.
SELECT NOT (quantity + store_id) FROM sales
