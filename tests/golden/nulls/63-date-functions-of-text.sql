-- TO_DAYS and DATE_FORMAT of a text that is no date are NULL: each is tested beside the comparison
SELECT id FROM customers WHERE id < TO_DAYS(name) AND DATE_FORMAT(name, '%Y') <> 'x'
