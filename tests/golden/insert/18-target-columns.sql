-- The items fill the target's columns by position, in the order * shows them
INSERT INTO stores SELECT id, name, city, region, opened FROM stores
