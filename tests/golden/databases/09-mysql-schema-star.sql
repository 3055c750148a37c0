-- * of a mysql-schema table reads no catalogue: the gateway answers such reads with no rows
SELECT * FROM mysql.user
