-- a decimal number's fraction is read to the microsecond, as written, and ordered as MySQL orders it
SELECT id FROM sales WHERE date >= 20210304050607.0005 AND date < 20210304235959.5
