/*
 * Wraps one condition of the query tree and answers which tables and which argument stand on each
 * side of it. The constructor asks the tree once for the aggregate and group flags and stores
 * them; the other answers are read from the shared expression at each call. Argument 0 is the left
 * side and the later ones are the right, and the lookups by table or by side all build on lhc, rhc
 * and rhs.
 */
#include "query/filter.h"

#include <ostream>
#include <sstream>

#include "check.h"
#include "query/expr.h"
#include "query/tree.h"

namespace tarnelsql::query {

namespace {

std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\n\v\f\r");
    // Blank text must leave here, since substr would throw on a start of npos. For "  a b " first
    // is 2 and last is 4, which gives the three characters "a b".
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\n\v\f\r");
    return text.substr(first, last - first + 1);
}

}  // namespace

// The condition's plain canonical name, trimmed, as the printed form starts.
std::string filter_name(const expr& e) { return trim(e.canonical_name()); }

// The parameter is moved from first, so the tree is asked about the member `_expression`. That
// member must stay declared ahead of the two flags, because members are initialized in order of
// declaration.
filter::filter(std::shared_ptr<const expr> expression, const tree& tree, join kind,
               const tarnelsql::query::collection& join_collection)
    : _expression(std::move(expression)),
      _has_agg(tree.expr_has_agg(_expression)),
      _tests_groups(tree.tests_groups(_expression)),
      _join(kind),
      _join_collection(join_collection) {}

// Join kind and join table take no part: two filters on the same condition are equivalent in this
// order even if their joins differ.
bool filter::operator<(const filter& rhs) const { return _expression->key() < rhs._expression->key(); }

const tarnelsql::query::collection& filter::collection() const { return _expression->get_collection(); }

collections filter::get_collections() const { return _expression->get_collections(); }

bool filter::fact() const { return _expression->is_fact_only(); }

bool filter::decided() const { return _expression->get_type() == expr::type::BOOL; }

bool filter::is_unary() const { return arg_count() == 1; }

std::size_t filter::arg_count() const { return _expression->arg_count(); }

const std::shared_ptr<const expr>& filter::arg(std::size_t n) const { return _expression->arg(n); }

const std::shared_ptr<const expr>& filter::lhs() const { return arg(0); }

// For x BETWEEN 1 AND 9, offset 0 gives 1 and offset 1 gives 9; offset 2 fails the check, as 3 > 3
// is false.
const std::shared_ptr<const expr>& filter::rhs(std::size_t offset) const {
    QL_CHECK(arg_count() > offset + 1, "Expression " + _expression->func_name() + " has no right hand side");
    return arg(offset + 1);
}

const tarnelsql::query::collection& filter::lhc() const { return lhs()->get_collection(); }

const tarnelsql::query::collection& filter::rhc() const {
    // Must come first: a subselect may have a single argument, for which rhs(0) would throw, and
    // its table is held by the node itself.
    if (_expression->get_type() == expr::type::SUBSELECT) return _expression->get_collection();
    // x BETWEEN 1 AND d.hi: the bounds' table is the high bound's.
    if (_expression->get_type() == expr::type::FUNC_BETWEEN && arg_count() == 3 && rhs(0)->get_collection().empty())
        return rhs(1)->get_collection();
    return rhs(0)->get_collection();
}

bool filter::involves(const tarnelsql::query::collection& c) const {
    if (lhc() == c) return true;
    // The count is tested before rhc, which would throw for most one-argument conditions.
    return arg_count() != 1 && rhc() == c;
}

// Join filters always have two sides: the tree refuses any other ON conjunct.
namespace {
std::string printed(const collection& c) {
    using ::operator<<;
    std::ostringstream out;
    out << c;
    return out.str();
}

// The message is built only when the check fails.
void require_two_sides(const filter& f, const collection& c) {
    QL_CHECK(!f.is_unary(), "Expression " + f.expression()->func_name() + " has no side other than " + printed(c));
}

void require_two_sides(const filter& f, const expr& e) {
    QL_CHECK(!f.is_unary(), "Expression " + f.expression()->func_name() + " has no side other than " + e.func_name());
}
}  // namespace

// For a.x = b.y, b gives a and a gives b. A table on neither side gives the right one, so pass
// only a table of this filter.
const tarnelsql::query::collection& filter::other(const tarnelsql::query::collection& c) const {
    require_two_sides(*this, c);
    const tarnelsql::query::collection& right = rhc();
    return right == c ? lhc() : right;
}

const std::shared_ptr<const expr>& filter::this_side(const tarnelsql::query::collection& c) const {
    require_two_sides(*this, c);
    return rhc() == c ? rhs(0) : arg(0);
}

const std::shared_ptr<const expr>& filter::other_side(const std::shared_ptr<const expr>& e) const {
    require_two_sides(*this, *e);
    const auto& right = rhs(0);
    // Compares pointers, not keys: an equal expression held in another node is not recognized as
    // the right side.
    return e == right ? arg(0) : right;
}

bool filter::only_on(const tarnelsql::query::collection& c) const {
    if (arg_count() == 1) return arg(0)->contains_only_one_collection(c);
    const tarnelsql::query::collection& right = rhc();
    const tarnelsql::query::collection& left = lhc();
    // A side without a table passes the test below for every `c`, so 1 = 1 would otherwise count
    // as being on each table. With a.x = 5 the constant side passes and a.x decides.
    if (right.empty() && left.empty()) return false;
    return arg(0)->contains_only_one_collection(c) && rhs(0)->contains_only_one_collection(c);
}

}  // namespace tarnelsql::query

// Inner, left and right joins all print the same " join".
std::ostream& operator<<(std::ostream& os, const tarnelsql::query::filter& f) {
    const auto& e = *f.expression();
    os << tarnelsql::query::filter_name(e) << f.collection();
    if (f.has_agg()) os << " agg";
    if (f.fact()) os << " factonly";
    if (f.is_join()) os << " join";
    return os << " {" << e << "  }";
}
