-- options that only schedule or cache the statement change no answer
SELECT HIGH_PRIORITY STRAIGHT_JOIN SQL_NO_CACHE SQL_BUFFER_RESULT SQL_SMALL_RESULT id FROM sales WHERE store_id = 3
