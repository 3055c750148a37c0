#include "utils/date_format.h"

#include "utils/translate.h"

namespace tarnelsql::utils {

namespace {

const string_pairs _date2mongo = {
    {"%a", "%w"}, {"%b", "%m"},       {"%c", "%m"}, {"%D", "%d"},       {"%e", "%d"}, {"%f", "%L"},
    {"%h", "%H"}, {"%I", "%H"},       {"%i", "%M"}, {"%k", "%H"},       {"%l", "%H"}, {"%M", "%m"},
    {"%p", ""},   {"%r", "%H:%M:%S"}, {"%s", "%S"}, {"%T", "%H:%M:%S"}, {"%u", "%U"}, {"%V", "%U"},
    {"%v", "%U"}, {"%W", "%C"},       {"%w", "%C"}, {"%X", ""},         {"%x", ""},   {"%y", "%Y"},
};

}  // namespace

std::string date_to_mongo(const std::string& date) { return translate(date, _date2mongo, "", ""); }

}  // namespace tarnelsql::utils
