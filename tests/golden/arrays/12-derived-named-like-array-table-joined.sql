-- the same, with the column qualified by the derived table's name beside a join
SELECT sales.tags FROM (SELECT name AS tags, id FROM customers) AS sales JOIN stores s ON sales.id = s.id
