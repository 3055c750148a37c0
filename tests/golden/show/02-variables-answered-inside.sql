-- SHOW VARIABLES is answered inside the gateway: the translator has no pipeline for it
SHOW VARIABLES LIKE 'version%'
