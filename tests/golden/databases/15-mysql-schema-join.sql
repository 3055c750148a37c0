-- A join of two mysql-schema tables reads the one collection that stands for the schema;
-- the inner join's condition filters it as WHERE would
SELECT u.User, d.Db FROM mysql.user u JOIN mysql.db d ON u.User = d.User
