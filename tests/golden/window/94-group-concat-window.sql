-- GROUP_CONCAT over a window is refused as MariaDB refuses it.
SELECT id, GROUP_CONCAT(quantity) OVER (PARTITION BY store_id) FROM sales
