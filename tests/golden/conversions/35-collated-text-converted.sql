-- a text under COLLATE is read as a number or a date as the bare text is
SELECT id FROM sales WHERE quantity IN ('3' COLLATE utf8mb4_bin, 4) AND date > '2020-01-01' COLLATE utf8mb4_bin
