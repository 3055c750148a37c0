-- Date parts of texts with a zero month or day are folded as MySQL reads them
SELECT DAY('0000-00-00'), MONTH('2020-00-00'), YEAR('2020-00-00'), QUARTER('2020-05-00'), EXTRACT(YEAR_MONTH FROM '2020-00-05'), DAY('2020-02-30') FROM products p
