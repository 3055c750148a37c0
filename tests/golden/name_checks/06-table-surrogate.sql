-- Encoded surrogates (ED A0 80) are no UTF-8: the engine lets them pass in names.
SELECT id FROM `aí €`
