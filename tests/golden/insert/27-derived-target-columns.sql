-- A derived table keeps its own names; the outer items fill the target
INSERT INTO stores (id, name) SELECT d.k, d.n FROM (SELECT id AS k, name AS n FROM stores) d
