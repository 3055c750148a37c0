-- The column list names the target's fields the items fill, by position
INSERT INTO stores (id) SELECT id FROM sales
