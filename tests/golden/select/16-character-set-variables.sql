-- the character-set variables answer the connection's utf8mb4, the set statements are read in
SELECT @@character_set_client, @@character_set_connection, @@collation_connection
