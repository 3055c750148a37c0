#pragma once
// Small text helpers shared by the translator, the gateway and their logs.
#include <set>
#include <string>

namespace tarnelsql::utils {

// The lines of text, trimmed, joined by single blanks (for log lines and process lists).
std::string oneline(const std::string& text);

// Environment variables and a leading tilde expanded as a shell would, without command
// substitution; the first resulting word, or the empty text when expansion fails.
std::string expand(const std::string& text);

// "_" and the select-list position, zero-padded to at least four digits: the output field
// name of that position. Throws std::invalid_argument for a negative position.
std::string get_field_name(int id);

// `name`, or when `used` holds it already the first of name + "#2", "#3", ... it does not;
// the result is added to `used`. Two expressions that print alike keep separate fields.
std::string unique_name(std::set<std::string>& used, const std::string& name);

}  // namespace tarnelsql::utils
