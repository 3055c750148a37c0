SELECT kind, _id FROM events GROUP BY kind
