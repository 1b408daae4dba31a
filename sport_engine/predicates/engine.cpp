/*
 * Evaluates rules written as JSON: a map with one key is an operation, a list is evaluated member
 * by member, anything else stands for itself. Each call of Engine::evaluate or Engine::test makes
 * its own Evaluator, whose eval looks an operator up among the helpers first and then in the core
 * table. Operands arrive unevaluated, so an operator decides which of them run and in what order.
 * Results travel as Val, by reference where possible, and copying them is paid from the work
 * budget. Limits on nesting, list length and text length end an evaluation with an exception.
 */
#include "sport_engine/predicates/engine.h"

#include "sport_engine/predicates/domain_helper.h"
#include "sport_engine/predicates/evaluation_context.h"
#include "sport_engine/predicates/predicate_exception.h"
#include "sport_engine/predicates/utf16_text.h"
#include "sport_engine/predicates/work_budget.h"

#include "core/format/ascii.h"
#include "crdt/json/json_read.h"
#include "crdt/text/utf16_order.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <vector>

namespace zavro {

namespace {

using Json = nlohmann::ordered_json;

// 2^53: below it every integral real is an exact integer.
constexpr double exactIntegerLimit = 9007199254740992.0;

// A new operator needs a value here, a name in the table of coreOperator and a case in
// Evaluator::apply; the grouped ones also need a case in arithmetic, listOperator or missing.
enum class Op {
    Eq,
    StrictEq,
    Ne,
    StrictNe,
    Lt,
    Le,
    Gt,
    Ge,
    And,
    Or,
    Not,
    If,
    Var,
    Missing,
    MissingSome,
    Add,
    Sub,
    Mul,
    Div,
    Mod,
    Min,
    Max,
    In,
    Merge,
    Map,
    Filter,
    Reduce,
    All,
    Some,
    None,
    Cat,
    Substr,
};

// The table is built on first use, and its keys view string literals, which live as long as the
// program. "not" and "!" lead to the same operator. An unknown name gives no value, which eval
// turns into an exception.
std::optional<Op> coreOperator(std::string_view name)
{
    static const std::unordered_map<std::string_view, Op> table = {
        {"==", Op::Eq},
        {"===", Op::StrictEq},
        {"!=", Op::Ne},
        {"!==", Op::StrictNe},
        {"<", Op::Lt},
        {"<=", Op::Le},
        {">", Op::Gt},
        {">=", Op::Ge},
        {"and", Op::And},
        {"or", Op::Or},
        {"not", Op::Not},
        {"!", Op::Not},
        {"if", Op::If},
        {"var", Op::Var},
        {"missing", Op::Missing},
        {"missing_some", Op::MissingSome},
        {"+", Op::Add},
        {"-", Op::Sub},
        {"*", Op::Mul},
        {"/", Op::Div},
        {"%", Op::Mod},
        {"min", Op::Min},
        {"max", Op::Max},
        {"in", Op::In},
        {"merge", Op::Merge},
        {"map", Op::Map},
        {"filter", Op::Filter},
        {"reduce", Op::Reduce},
        {"all", Op::All},
        {"some", Op::Some},
        {"none", Op::None},
        {"cat", Op::Cat},
        {"substr", Op::Substr},
    };
    const auto it = table.find(name);
    if (it == table.end())
        return std::nullopt;
    return it->second;
}

// Integer stands for both signed and unsigned JSON integers. Integer and Double stay apart so that
// strictEq can tell 1 from 1.0, while looseEq compares them by value.
enum class Kind { Null, Boolean, Integer, Double, String, Array, Object };

// The type names of the equality rules: lists and maps share one.
Kind valueKindOf(const Json &v)
{
    switch (v.type()) {
    case Json::value_t::null: return Kind::Null;
    case Json::value_t::boolean: return Kind::Boolean;
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return Kind::Integer;
    case Json::value_t::number_float: return Kind::Double;
    case Json::value_t::string: return Kind::String;
    case Json::value_t::array:
    case Json::value_t::object: return Kind::Array;
    default: return Kind::Object;
    }
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Decimal integer, decimal and exponent literals with an optional sign and surrounding white
// space; no hexadecimal, no spellings of infinity or not-a-number.
std::optional<double> parseNumber(std::string_view text)
{
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    if (text.empty())
        return std::nullopt;
    bool negative = false;
    std::string_view body = text;
    // The sign is taken off here because from_chars does not accept a leading plus. A second sign,
    // as in "+-5", then fails for want of digits.
    if (body.front() == '+' || body.front() == '-') {
        negative = body.front() == '-';
        body.remove_prefix(1);
    }
    std::size_t i = 0;
    std::size_t intDigits = 0;
    std::size_t fracDigits = 0;
    std::optional<std::ptrdiff_t> firstNonZero; // decimal magnitude of the first non-zero digit
    while (i < body.size() && body[i] >= '0' && body[i] <= '9') {
        // Counts the integer digits from the first non-zero one: "00120" ends at 3. For a fraction
        // the value is zero or negative: "0.001" gives -2. In both cases the number is 0.d… times
        // ten to that power.
        if (!firstNonZero && body[i] != '0')
            firstNonZero = 0;
        if (firstNonZero)
            ++*firstNonZero;
        ++intDigits;
        ++i;
    }
    std::ptrdiff_t fractionPosition = 0;
    if (i < body.size() && body[i] == '.') {
        ++i;
        while (i < body.size() && body[i] >= '0' && body[i] <= '9') {
            --fractionPosition;
            if (!firstNonZero && body[i] != '0')
                firstNonZero = fractionPosition + 1;
            ++fracDigits;
            ++i;
        }
    }
    // Refuses ".", "+" and "e5", while "5." and ".5" pass with digits on one side only.
    if (intDigits + fracDigits == 0)
        return std::nullopt;
    std::int64_t exponent = 0;
    if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < body.size() && (body[i] == '+' || body[i] == '-')) {
            negativeExponent = body[i] == '-';
            ++i;
        }
        const std::size_t start = i;
        while (i < body.size() && body[i] >= '0' && body[i] <= '9') {
            // The cap keeps a very long exponent from overflowing the integer; a million is
            // already far outside the range of a double.
            exponent = std::min<std::int64_t>(exponent * 10 + (body[i] - '0'), 1'000'000);
            ++i;
        }
        if (i == start)
            return std::nullopt;
        if (negativeExponent)
            exponent = -exponent;
    }
    // Whatever is left over makes the text no number: "12abc" stops at the "a", and "0x10" at the
    // "x".
    if (i != body.size())
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(body.data(), body.data() + body.size(), value);
    // For "1e400" the magnitude is 1 + 400, above zero, so the result is infinity; for
    // "0.001e-400" it is -2 - 400, so the result is zero. The sign is put back at the end.
    if (error == std::errc::result_out_of_range) {
        // from_chars leaves the value alone out of range: decide between overflow and underflow
        // from the literal's magnitude.
        value = firstNonZero && *firstNonZero + exponent > 0 ? HUGE_VAL : 0.0;
    } else if (error != std::errc() || end != body.data() + body.size()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

double toDouble(const Json &v)
{
    if (v.is_number_unsigned())
        return static_cast<double>(v.get<std::uint64_t>());
    if (v.is_number_integer())
        return static_cast<double>(v.get<std::int64_t>());
    return v.get<double>();
}

// The number an operand counts as in arithmetic and in mixed comparisons. This never fails: text
// that is no number, null, lists and maps count as 0, so "12" gives 12 and "abc" gives 0.
double coerce(const Json &v)
{
    if (v.is_number())
        return toDouble(v);
    if (v.is_string())
        return parseNumber(v.get_ref<const std::string &>()).value_or(0.0);
    if (v.is_boolean())
        return v.get<bool>() ? 1.0 : 0.0;
    return 0.0;
}

// Gives whole results back as integers, so that 6 / 2 yields 3 and not 3.0, which matters to
// strictEq and to the text form. From 2^53 on, and for infinities and NaN, the value stays a real.
Json normalise(double x)
{
    if (std::isfinite(x) && x == std::trunc(x) && std::fabs(x) < exactIntegerLimit)
        return Json(static_cast<std::int64_t>(x)); // -0.0 becomes the integer 0 here
    return Json(x);
}

// Truncation toward zero of a number operand, clamped so that no conversion is undefined:
// NaN counts as 0 and an infinite or huge value as a position past any text.
std::int64_t truncatedInt(const Json &v)
{
    // The limit is applied while the value is still unsigned; one above the signed range could
    // turn negative in the cast.
    if (v.is_number_unsigned())
        return static_cast<std::int64_t>(
            std::min<std::uint64_t>(v.get<std::uint64_t>(), std::uint64_t{1} << 53));
    if (v.is_number_integer())
        return std::clamp<std::int64_t>(v.get<std::int64_t>(), -(std::int64_t{1} << 53),
                                        std::int64_t{1} << 53);
    const double x = v.get<double>();
    if (std::isnan(x))
        return 0;
    return static_cast<std::int64_t>(
        std::trunc(std::clamp(x, -exactIntegerLimit, exactIntegerLimit)));
}

bool numbersEqual(const Json &a, const Json &b)
{
    if (a.is_number_integer() && b.is_number_integer())
        return a == b; // exact, also across signed and unsigned
    return toDouble(a) == toDouble(b);
}

// Integers are compared without going through double, which would merge neighbours above 2^53.
// Mixed signedness is settled by the sign first: for unsigned 5 against -1 the answer is false
// before -1 could be cast to a huge unsigned value.
bool numberLess(const Json &a, const Json &b)
{
    if (a.is_number_integer() && b.is_number_integer()) {
        if (a.is_number_unsigned() && b.is_number_unsigned())
            return a.get<std::uint64_t>() < b.get<std::uint64_t>();
        if (a.is_number_unsigned())
            return b.get<std::int64_t>() >= 0 &&
                   a.get<std::uint64_t>() < static_cast<std::uint64_t>(b.get<std::int64_t>());
        if (b.is_number_unsigned())
            return a.get<std::int64_t>() < 0 ||
                   static_cast<std::uint64_t>(a.get<std::int64_t>()) < b.get<std::uint64_t>();
        return a.get<std::int64_t>() < b.get<std::int64_t>();
    }
    return toDouble(a) < toDouble(b);
}

// Equality with conversion: different kinds are brought to numbers where a rule exists and are
// unequal otherwise. Null equals only null. The recursion ends quickly, since each step replaces a
// boolean by an integer.
bool looseEq(const Json &a, const Json &b)
{
    const Kind ka = valueKindOf(a);
    const Kind kb = valueKindOf(b);
    if (ka == kb) {
        switch (ka) {
        // Lists and maps are equal only to themselves, by address and not by content. This works
        // because Val passes values of the rule and the data by reference; a copy would no longer
        // be equal to its source.
        case Kind::Array: return &a == &b;
        case Kind::Integer:
        case Kind::Double: return numbersEqual(a, b);
        default: return a == b;
        }
    }
    if (ka == Kind::Null || kb == Kind::Null)
        return false;
    // The boolean becomes 1 or 0 and the comparison starts again: true against "1" becomes 1
    // against "1", which parses to 1 and is equal.
    if (ka == Kind::Boolean)
        return looseEq(Json(a.get<bool>() ? 1 : 0), b);
    if (kb == Kind::Boolean)
        return looseEq(a, Json(b.get<bool>() ? 1 : 0));
    const bool aNumber = ka == Kind::Integer || ka == Kind::Double;
    const bool bNumber = kb == Kind::Integer || kb == Kind::Double;
    // Text that does not parse is unequal to every number. Unlike coerce it does not count as 0,
    // so 0 and "abc" differ.
    if (aNumber && kb == Kind::String) {
        const auto parsed = parseNumber(b.get_ref<const std::string &>());
        return parsed && toDouble(a) == *parsed;
    }
    if (bNumber && ka == Kind::String) {
        const auto parsed = parseNumber(a.get_ref<const std::string &>());
        return parsed && toDouble(b) == *parsed;
    }
    return false;
}

// Equality without conversion: the kinds must match, so 1 differs from "1" and from 1.0. A list or
// map is unequal even to itself here, in contrast to looseEq.
bool strictEq(const Json &a, const Json &b)
{
    const Kind ka = valueKindOf(a);
    if (ka != valueKindOf(b) || ka == Kind::Array)
        return false;
    if (ka == Kind::Integer || ka == Kind::Double)
        return numbersEqual(a, b);
    return a == b;
}

// Null is never less than anything, nor is anything less than null. Two numbers and two texts are
// compared as such; every other pair goes through coerce, so "10" against 9 is compared as 10
// against 9.
bool lessThan(const Json &a, const Json &b)
{
    if (a.is_null() || b.is_null())
        return false;
    if (a.is_number() && b.is_number())
        return numberLess(a, b);
    if (a.is_string() && b.is_string())
        return compareUtf16(a.get_ref<const std::string &>(), b.get_ref<const std::string &>()) < 0;
    return coerce(a) < coerce(b);
}

// Both halves use their own conversions, so this is not the negation of a reversed lessThan. Null
// against null holds through looseEq, while "abc" against 0 fails: coerce makes both 0, so neither
// is less, and looseEq refuses the text.
bool lessOrEqual(const Json &a, const Json &b)
{
    return lessThan(a, b) || looseEq(a, b);
}

// The shortest text that reads back as `x`, in the form of script engines: plain decimals from
// 10^-6 up to 10^21, exponent notation outside.
std::string formatReal(double x)
{
    if (std::isnan(x))
        return "NaN";
    if (std::isinf(x))
        return x < 0 ? "-Infinity" : "Infinity";
    if (x == 0)
        return "0";
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::scientific);
    std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    std::string sign;
    if (text.front() == '-') {
        sign = "-";
        text.remove_prefix(1);
    }
    // The scientific form is split into its digits without the point and its exponent, from which
    // the layout is rebuilt below.
    const auto e = text.find('e');
    std::string digits;
    for (const char c : text.substr(0, e))
        if (c != '.')
            digits += c;
    int exponent = 0;
    const auto expText = text.substr(e + 1);
    // from_chars reads a minus but no plus, so a plus is stepped over.
    std::from_chars(expText.data() + (expText.front() == '+' ? 1 : 0),
                    expText.data() + expText.size(), exponent);
    const int k = static_cast<int>(digits.size());
    // k is the number of digits and n the place of the decimal point counted from their start. For
    // 1234.5 the text is "1.2345e+03", so k is 5 and n is 4, and the point goes after the fourth
    // digit.
    const int n = exponent + 1;
    std::string out = sign;
    // A whole number is filled up with zeros: 1500 has the digits "15" and n = 4, so two zeros
    // follow.
    if (k <= n && n <= 21) {
        out += digits + std::string(static_cast<std::size_t>(n - k), '0');
    } else if (0 < n && n <= 21) {
        out += digits.substr(0, static_cast<std::size_t>(n)) + "." +
               digits.substr(static_cast<std::size_t>(n));
    } else if (-6 < n && n <= 0) {
        // For 0.00015 the digits are "15" and n is -3, so three zeros stand between the point and
        // the digits.
        out += "0." + std::string(static_cast<std::size_t>(-n), '0') + digits;
    } else {
        out += digits.substr(0, 1);
        if (k > 1)
            out += "." + digits.substr(1);
        out += n - 1 < 0 ? "e-" : "e+";
        out += std::to_string(std::abs(n - 1));
    }
    return out;
}

std::string integerText(const Json &v)
{
    return v.is_number_unsigned() ? std::to_string(v.get<std::uint64_t>())
                                  : std::to_string(v.get<std::int64_t>());
}

// A real as a path: an integral real keeps its fraction (1.0 is key 1, then key 0).
std::string realPathText(double x)
{
    // From 1e21 on formatReal writes an exponent, to which ".0" could not be added. Negative zero
    // needs its sign restored, since formatReal writes both zeros as "0".
    if (std::isfinite(x) && x == std::trunc(x) && std::fabs(x) < 1e21) {
        auto text = formatReal(x);
        if (text == "0" && std::signbit(x))
            text = "-0";
        return text + ".0";
    }
    return formatReal(x);
}

// Takes one step of a path and returns a pointer into current, or null when there is nothing to
// step to. Scalars have no members, so a path that goes on past one does not resolve.
const Json *stepInto(const Json &current, std::string_view segment)
{
    if (current.is_object()) {
        const auto it = current.find(segment);
        if (it != current.end())
            return &*it;
        // The exact key wins. Only when it is absent is a segment of digits tried again in the
        // plain spelling of its number, so that "07" can reach the key "7".
        if (!isAsciiDigits(segment))
            return nullptr;
        const auto number = asciiDigitsValue(segment);
        if (!number)
            return nullptr;
        const auto byNumber = current.find(std::to_string(*number));
        return byNumber == current.end() ? nullptr : &*byNumber;
    }
    if (current.is_array()) {
        if (!isAsciiDigits(segment))
            return nullptr;
        const auto index = asciiDigitsValue(segment);
        // An index past the end does not resolve; it is no error.
        if (!index || *index >= current.size())
            return nullptr;
        return &current[static_cast<std::size_t>(*index)];
    }
    return nullptr;
}

// The value at a dotted path, or null when it does not resolve (a present null included).
const Json *resolvePath(const Json &root, std::string_view path)
{
    // An empty path means the whole root, unless that is null.
    if (path.empty())
        return root.is_null() ? nullptr : &root;
    const Json *current = &root;
    std::size_t start = 0;
    // For "a.0.b" the steps are "a", "0" and "b". The segment after the last dot is stepped into
    // before the loop ends, and the first failing step ends the search.
    while (true) {
        const auto dot = path.find('.', start);
        const auto segment = path.substr(
            start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        current = stepInto(*current, segment);
        if (!current)
            return nullptr;
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
    return current->is_null() ? nullptr : current;
}

// Whether `text` contains `pattern`, in time linear in both. A plain find takes the product of
// the lengths on texts like "aaa…ab" in "aaa…a", and so does the set-up of the standard
// library's Boyer-Moore searcher for a long pattern; short patterns keep the plain find, whose
// worst case their length bounds.
bool containsText(std::string_view text, std::string_view pattern)
{
    if (pattern.size() <= 32)
        return text.find(pattern) != std::string_view::npos;
    if (pattern.size() > text.size())
        return false;
    // Knuth-Morris-Pratt: for each prefix of the pattern, the longest proper border.
    std::vector<std::size_t> border(pattern.size(), 0);
    // On a mismatch k falls back to the next shorter border instead of starting over. For "abab"
    // the table becomes 0, 0, 1, 2: after all four characters the last two equal the first two.
    for (std::size_t i = 1, k = 0; i < pattern.size(); ++i) {
        while (k > 0 && pattern[i] != pattern[k])
            k = border[k - 1];
        if (pattern[i] == pattern[k])
            ++k;
        border[i] = k;
    }
    // k is the number of pattern characters matched so far, and i never moves back, which keeps
    // the scan linear.
    for (std::size_t i = 0, k = 0; i < text.size(); ++i) {
        while (k > 0 && text[i] != pattern[k])
            k = border[k - 1];
        if (text[i] == pattern[k])
            ++k;
        // Returning at a full match also keeps pattern[k] inside the pattern in the next round.
        if (k == pattern.size())
            return true;
    }
    return false;
}

// A result of evaluation: a value of the rule or the data by reference (so that lists and maps
// keep their identity), or one built here, with the nesting depth it was built with.
class Val
{
public:
    // A default Val owns a null, the result of an absent operand, a division by zero and an if
    // without a matching branch.
    Val() = default;
    // Keeps only the address, so the value must outlive the Val; a temporary must not be passed.
    // The depth stays 0 and says nothing about a borrowed value, which is why append measures it.
    static Val ref(const Json &value)
    {
        Val v;
        v.m_ref = &value;
        return v;
    }
    // For a list or map the caller must give its real depth, as append trusts it instead of
    // walking the value again. The default suits scalars: 1 has depth 0, [1] has 1 and [[1]] has
    // 2.
    static Val own(Json value, std::size_t depth = 0)
    {
        Val v;
        v.m_own = std::move(value);
        v.m_depth = depth;
        return v;
    }
    const Json &get() const { return m_ref ? *m_ref : m_own; }
    bool borrowed() const { return m_ref != nullptr; }
    std::size_t depth() const { return m_depth; }
    // Meaningful only when borrowed() is false; for a borrowed value this is an unrelated null.
    Json &owned() { return m_own; }

private:
    Json m_own;
    const Json *m_ref = nullptr;
    std::size_t m_depth = 0;
};

// The state of one evaluation: the helpers, the budget it draws on and the current nesting of the
// rule. It holds references, so the registry and the budget must outlive it.
class Evaluator
{
public:
    Evaluator(const HelperRegistry &helpers, WorkBudget &budget)
        : m_helpers(helpers), m_budget(budget)
    {}

    Val eval(const Json &rule, const EvaluationContext &ctx);

    // The value as a plain JSON value; what is borrowed is copied, and the copy is paid for.
    Json materialise(Val &&value, const std::string &where)
    {
        if (!value.borrowed())
            return std::move(value.owned());
        measure(value.get(), where);
        return value.get();
    }

private:
    class DepthGuard
    {
    public:
        DepthGuard(Evaluator &owner, const std::string &where) : m_owner(owner)
        {
            // The count is taken back before the throw, because a destructor does not run for an
            // object whose constructor threw.
            if (++m_owner.m_depth > maxJsonDepth) {
                --m_owner.m_depth;
                throw PredicateException::invalidArgs(
                    where, "rule nests deeper than " + std::to_string(maxJsonDepth) + " levels");
            }
        }
        ~DepthGuard() { --m_owner.m_depth; }
        DepthGuard(const DepthGuard &) = delete;
        DepthGuard &operator=(const DepthGuard &) = delete;

    private:
        Evaluator &m_owner;
    };

    void spend(std::uint64_t units, const std::string &where) { m_budget.spend(units, where); }

    // Pays one unit per node of `value` and returns its depth, without recursion; refuses
    // values deeper than the nesting limit before anything copies them recursively.
    std::size_t measure(const Json &value, const std::string &where)
    {
        if (!value.is_array() && !value.is_object()) {
            // Most copies are single numbers or texts: no walk to set up for them.
            spend(WorkBudget::copyUnits(value), where);
            return 0;
        }
        std::size_t deepest = 0;
        std::vector<std::pair<const Json *, std::size_t>> pending{{&value, 0}};
        while (!pending.empty()) {
            // Taken out as a copy, since pop_back and the later emplace_back invalidate references
            // into the vector.
            const auto [node, depth] = pending.back();
            pending.pop_back();
            spend(WorkBudget::copyUnits(*node), where);
            if (!node->is_array() && !node->is_object())
                continue;
            const std::size_t inner = depth + 1;
            // Checked before the children are queued, so an empty list also counts as one level.
            if (inner > maxJsonDepth)
                throw PredicateException::invalidArgs(
                    where, "value nests deeper than " + std::to_string(maxJsonDepth) + " levels");
            deepest = std::max(deepest, inner);
            for (const auto &child : *node)
                pending.emplace_back(&child, inner);
        }
        return deepest;
    }

    // Appends an element to a list being built and keeps track of the list's depth.
    void append(Json &list, Val &&element, std::size_t &depth, const std::string &where)
    {
        // Checked before the element is copied or measured, so a list that is already full does no
        // further work.
        if (list.size() >= Engine::maxListElements)
            throw PredicateException::invalidArgs(
                where, "list longer than " + std::to_string(Engine::maxListElements) + " elements");
        // A borrowed element is paid for and then copied; an owned one is moved in, with the depth
        // it was built with. The source of a borrowed element stays unchanged.
        std::size_t elementDepth = 0;
        if (element.borrowed()) {
            elementDepth = measure(element.get(), where);
            list.push_back(element.get());
        } else {
            elementDepth = element.depth();
            list.push_back(std::move(element.owned()));
        }
        // The list is one level deeper than its deepest element: adding [1], of depth 1, to a flat
        // list makes it 2.
        depth = std::max(depth, elementDepth + 1);
        if (depth > maxJsonDepth)
            throw PredicateException::invalidArgs(
                where, "value nests deeper than " + std::to_string(maxJsonDepth) + " levels");
    }

    // The text conversion of "cat" and "substr": every text byte it copies is paid for, and a
    // conversion longer than the limit is refused.
    std::string text(const Json &value, const std::string &where, std::size_t depth = 0);
    // Refuses a text of `size` bytes that would grow past the limit by `piece` more.
    void checkTextGrowth(std::size_t size, std::size_t piece, const std::string &where)
    {
        if (size + piece > Engine::maxTextBytes)
            throw PredicateException::invalidArgs(
                where, "text longer than " + std::to_string(Engine::maxTextBytes) + " bytes");
    }
    Val apply(Op op, const std::string &name, const RawOperands &ops, const EvaluationContext &ctx);
    Val operand(const RawOperands &ops, std::size_t i, const EvaluationContext &ctx)
    {
        return i < ops.size() ? eval(*ops[i], ctx) : Val();
    }
    Val arithmetic(Op op, const std::string &name, const RawOperands &ops,
                   const EvaluationContext &ctx);
    Val listOperator(Op op, const std::string &name, const RawOperands &ops,
                     const EvaluationContext &ctx);
    Val substr(const RawOperands &ops, const EvaluationContext &ctx);
    Val missing(Op op, const RawOperands &ops, const EvaluationContext &ctx);

    const HelperRegistry &m_helpers;
    WorkBudget &m_budget;
    // Open lists and operations of the rule, changed only by DepthGuard. It is unrelated to the
    // depth of values, which Val carries.
    std::size_t m_depth = 0;
};

// Brings the written operands into one shape: the members of a list, the values of a map without
// their keys, or a single scalar. {"var": "x"} therefore reads like {"var": ["x"]}. The pointers
// lead into the rule, and nothing is evaluated yet.
RawOperands operandsOf(const Json &raw)
{
    RawOperands ops;
    if (raw.is_array() || raw.is_object()) {
        ops.reserve(raw.size());
        for (const auto &element : raw)
            ops.push_back(&element);
    } else {
        ops.push_back(&raw);
    }
    return ops;
}

Val boolean(bool value)
{
    return Val::own(Json(value));
}

// The recursive heart of the evaluation, reached again for each operand that an operator wants.
// Work is paid for before it is done, and the guard counts a level for lists and operations but
// not for literals.
Val Evaluator::eval(const Json &rule, const EvaluationContext &ctx)
{
    static const std::string listRule = "list";
    if (rule.is_array()) {
        spend(1, listRule);
        DepthGuard guard(*this, listRule);
        Json out = Json::array();
        std::size_t depth = 1;
        for (const auto &element : rule)
            append(out, eval(element, ctx), depth, listRule);
        return Val::own(std::move(out), depth);
    }
    if (!rule.is_object()) {
        static const std::string literal = "literal";
        spend(1, literal);
        // Literals are lent out, not copied, which is possible because the rule outlives the
        // evaluation.
        return Val::ref(rule);
    }
    // The key is the operator name, so a map with no key or with several is not an operation, and
    // a map cannot be written as a literal.
    if (rule.size() != 1)
        throw PredicateException::multipleKeys(rule.size());
    const auto entry = rule.begin();
    const std::string &name = entry.key();
    spend(1, name);
    DepthGuard guard(*this, name);
    const RawOperands ops = operandsOf(entry.value());
    // Helpers come first: one registered under a core name such as "in" takes its place. They
    // receive the raw operands, so whether to evaluate them is up to the helper.
    if (const auto *helper = m_helpers.find(name)) {
        Json result = helper->evaluate(ops, ctx);
        const auto depth = result.is_array() || result.is_object() ? measure(result, name) : 0;
        return Val::own(std::move(result), depth);
    }
    const auto op = coreOperator(name);
    if (!op)
        throw PredicateException::operatorNotAllowed(name);
    return apply(*op, name, ops, ctx);
}

// Null and maps give an empty text, and a list gives its elements joined by commas without
// brackets, so [1, [2, 3]] becomes "1,2,3" and [1, null, 2] becomes "1,,2". The recursion over
// nested lists is bounded by depth.
std::string Evaluator::text(const Json &value, const std::string &where, std::size_t depth)
{
    switch (value.type()) {
    case Json::value_t::null: return {};
    case Json::value_t::string: {
        const auto &s = value.get_ref<const std::string &>();
        checkTextGrowth(0, s.size(), where);
        spend(s.size(), where);
        return s;
    }
    case Json::value_t::boolean: return value.get<bool>() ? "true" : "false";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return integerText(value);
    case Json::value_t::number_float: {
        const double x = value.get<double>();
        // Whole reals are written without a fraction, 2.0 as "2". The bound lies just under the
        // largest 64-bit integer, so the cast is defined; larger values go to formatReal.
        if (std::isfinite(x) && x == std::trunc(x) && std::fabs(x) < 9.2e18)
            return std::to_string(static_cast<std::int64_t>(x));
        return formatReal(x);
    }
    case Json::value_t::array: {
        if (depth >= maxJsonDepth)
            throw PredicateException::invalidArgs(
                where, "value nests deeper than " + std::to_string(maxJsonDepth) + " levels");
        std::string out;
        bool first = true;
        for (const auto &element : value) {
            // Paid per element as well, since nulls, numbers and empty texts cost nothing in the
            // nested call.
            spend(1, where);
            auto piece = text(element, where, depth + 1);
            // The one extra byte is the comma, which the first element does not have.
            checkTextGrowth(out.size(), piece.size() + (first ? 0 : 1), where);
            if (!first)
                out += ',';
            first = false;
            out += piece;
        }
        return out;
    }
    default: return {};
    }
}

// Runs a core operator on its raw operands. Equality and ordering read the first two and ignore
// further ones; an absent operand counts as null.
Val Evaluator::apply(Op op, const std::string &name, const RawOperands &ops,
                     const EvaluationContext &ctx)
{
    switch (op) {
    case Op::Eq:
    case Op::Ne:
    case Op::StrictEq:
    case Op::StrictNe: {
        const Val a = operand(ops, 0, ctx);
        const Val b = operand(ops, 1, ctx);
        const bool equal =
            op == Op::Eq || op == Op::Ne ? looseEq(a.get(), b.get()) : strictEq(a.get(), b.get());
        return boolean(op == Op::Eq || op == Op::StrictEq ? equal : !equal);
    }
    case Op::Lt:
    case Op::Le: {
        const Val a = operand(ops, 0, ctx);
        const Val b = operand(ops, 1, ctx);
        return boolean(op == Op::Lt ? lessThan(a.get(), b.get()) : lessOrEqual(a.get(), b.get()));
    }
    // Expressed through the less-than functions with the sides swapped. The order of evaluation
    // decides which exception is thrown when both operands fail.
    case Op::Gt:
    case Op::Ge: {
        const Val b = operand(ops, 1, ctx); // the second operand is evaluated first
        const Val a = operand(ops, 0, ctx);
        return boolean(op == Op::Gt ? lessThan(b.get(), a.get()) : lessOrEqual(b.get(), a.get()));
    }
    case Op::And:
    case Op::Or: {
        // Without operands, and gives true and or gives false.
        if (ops.empty())
            return boolean(op == Op::And);
        Val last;
        // The result is the deciding operand itself, not a boolean: or over 0 and "x" gives "x",
        // and over 0 and "" it gives "", the last one. Operands after the deciding one are not
        // evaluated, so they cannot fail or cost work.
        for (const auto *raw : ops) {
            last = eval(*raw, ctx);
            const bool isTrue = Engine::truthy(last.get());
            if (op == Op::And ? !isTrue : isTrue)
                return last;
        }
        return last;
    }
    case Op::Not: return boolean(!Engine::truthy(operand(ops, 0, ctx).get()));
    case Op::If: {
        std::size_t i = 0;
        // Operands are read as condition and value pairs, with an optional last one as the else
        // branch. With five operands the conditions are 0 and 2, and 4 remains as the else. Only
        // the chosen value is evaluated; a lone operand is its own result.
        for (; i + 1 < ops.size(); i += 2) {
            if (Engine::truthy(eval(*ops[i], ctx).get()))
                return eval(*ops[i + 1], ctx);
        }
        if (i < ops.size())
            return eval(*ops[i], ctx);
        return Val();
    }
    case Op::Var: {
        // The path may be computed by an operation. The fallback is evaluated at once, even when
        // the path resolves later, so an error in it always surfaces.
        const Val path = operand(ops, 0, ctx);
        Val fallback;
        if (ops.size() >= 2)
            fallback = operand(ops, 1, ctx);
        const Json &p = path.get();
        const Json &data = ctx.data();
        // A path of null, an empty text or an empty list asks for the whole data, also when the
        // data is a scalar, as with the elements inside map or filter.
        if (p.is_null() || (p.is_string() && p.get_ref<const std::string &>().empty()) ||
            (p.is_array() && p.empty()))
            return Val::ref(data);
        std::string pathText;
        // An integer is a single segment, while a real such as 2.5 becomes two, "2" and "5".
        // Booleans, maps and non-empty lists are no paths and give the fallback.
        if (p.is_string())
            pathText = p.get<std::string>();
        else if (p.is_number_integer())
            pathText = integerText(p);
        else if (p.is_number_float())
            pathText = realPathText(p.get<double>());
        else
            return fallback;
        if (!data.is_object() && !data.is_array())
            return fallback;
        const Json *found = resolvePath(data, pathText);
        // The value is returned by reference into the data, which keeps its identity for looseEq.
        // A null found at the path counts as not found and gives the fallback.
        return found ? Val::ref(*found) : std::move(fallback);
    }
    case Op::Missing:
    case Op::MissingSome: return missing(op, ops, ctx);
    case Op::Add:
    case Op::Sub:
    case Op::Mul:
    case Op::Div:
    case Op::Mod:
    case Op::Min:
    case Op::Max: return arithmetic(op, name, ops, ctx);
    case Op::In: {
        if (ops.size() != 2)
            throw PredicateException::invalidArgs(name, "expected exactly 2 arguments");
        const Val needle = operand(ops, 0, ctx);
        const Val haystack = operand(ops, 1, ctx);
        const Json &h = haystack.get();
        const Json &n = needle.get();
        // Elements are compared with looseEq, so "1" is found in [1], while a list is found only
        // if it is the very same element. The scan stops at the first match.
        if (h.is_array()) {
            for (const auto &element : h) {
                spend(1, name);
                if (looseEq(n, element))
                    return boolean(true);
            }
            return boolean(false);
        }
        // An empty needle is in no text, although a plain find would report it everywhere. A
        // number is not searched for in a text either; both give false.
        if (h.is_string() && n.is_string() && !n.get_ref<const std::string &>().empty()) {
            const auto &text = h.get_ref<const std::string &>();
            const auto &pattern = n.get_ref<const std::string &>();
            spend(text.size() + pattern.size(), name);
            return boolean(containsText(text, pattern));
        }
        return boolean(false);
    }
    case Op::Merge: {
        Json out = Json::array();
        std::size_t depth = 1;
        for (const auto *raw : ops) {
            Val part = eval(*raw, ctx);
            // One level is flattened: the operands 1 and [2, [3]] give [1, 2, [3]]. Maps are
            // appended whole, like scalars.
            if (!part.get().is_array()) {
                append(out, std::move(part), depth, name);
            } else if (part.borrowed()) {
                for (const auto &element : part.get())
                    append(out, Val::ref(element), depth, name);
            } else {
                // The list was built here, so its elements can be moved out without another copy.
                // Each is given the list's depth less one, which is an upper bound for it; the max
                // keeps the unsigned subtraction from wrapping at 0.
                for (auto &element : part.owned())
                    append(out,
                           Val::own(std::move(element), std::max<std::size_t>(part.depth(), 1) - 1),
                           depth, name);
            }
        }
        return Val::own(std::move(out), depth);
    }
    case Op::Map:
    case Op::Filter:
    case Op::Reduce:
    case Op::All:
    case Op::Some:
    case Op::None: return listOperator(op, name, ops, ctx);
    case Op::Cat: {
        // Each piece was paid for by the byte as it was converted; the limit holds for the whole.
        std::string out;
        for (const auto *raw : ops) {
            const auto piece = text(eval(*raw, ctx).get(), name);
            checkTextGrowth(out.size(), piece.size(), name);
            out += piece;
        }
        return Val::own(Json(std::move(out)));
    }
    case Op::Substr: return substr(ops, ctx);
    }
    // Reached only for an Op without a case above, since each case returns or throws.
    throw PredicateException::operatorNotAllowed(name);
}

// All operands pass through coerce and are computed as double, and normalise turns whole results
// back into integers. Integers above 2^53 can thus be rounded.
Val Evaluator::arithmetic(Op op, const std::string &name, const RawOperands &ops,
                          const EvaluationContext &ctx)
{
    switch (op) {
    case Op::Add:
    case Op::Mul: {
        // Starts from the neutral element, which is also the result without operands: 0 for a sum,
        // 1 for a product.
        double result = op == Op::Add ? 0.0 : 1.0;
        for (const auto *raw : ops) {
            const double x = coerce(eval(*raw, ctx).get());
            result = op == Op::Add ? result + x : result * x;
        }
        return Val::own(normalise(result));
    }
    case Op::Sub: {
        if (ops.empty())
            return Val::own(Json(0));
        // A single operand is negated; with two or more, the second is subtracted from the first
        // and the rest are not evaluated.
        if (ops.size() == 1)
            return Val::own(normalise(-coerce(operand(ops, 0, ctx).get())));
        const Val a = operand(ops, 0, ctx);
        const Val b = operand(ops, 1, ctx);
        return Val::own(normalise(coerce(a.get()) - coerce(b.get())));
    }
    case Op::Div:
    case Op::Mod: {
        if (ops.size() != 2)
            throw PredicateException::invalidArgs(name, "expected exactly 2 arguments");
        const Val a = operand(ops, 0, ctx);
        const Val b = operand(ops, 1, ctx);
        const double x = coerce(a.get());
        const double y = coerce(b.get());
        // Division by zero gives null and no exception. Text that is no number, null and lists
        // also count as 0 here.
        if (y == 0)
            return Val();
        if (op == Op::Div)
            return Val::own(normalise(x / y));
        // The quotient is cut toward zero, so the result takes the sign of the dividend: -7 and 3
        // give -7 - 3 * -2 = -1. Fractions work too: 5.5 and 2 give 1.5.
        return Val::own(normalise(x - y * std::trunc(x / y)));
    }
    case Op::Min:
    case Op::Max: {
        if (ops.empty())
            return Val();
        // Empty until the first operand, so no start value can win by itself. The result is the
        // number and not the operand: the minimum of "3" and 5 is 3.
        std::optional<double> best;
        for (const auto *raw : ops) {
            const double x = coerce(eval(*raw, ctx).get());
            if (!best || (op == Op::Min ? x < *best : x > *best))
                best = x;
        }
        return Val::own(normalise(*best));
    }
    default: break;
    }
    throw PredicateException::operatorNotAllowed(name);
}

Val Evaluator::listOperator(Op op, const std::string &name, const RawOperands &ops,
                            const EvaluationContext &ctx)
{
    if (op == Op::Reduce) {
        if (ops.size() != 3)
            throw PredicateException::invalidArgs(name, "expected [list, reducer, initial]");
        // The list and the initial value are evaluated once, in this order, before the reducer
        // runs; without a list the initial value is the result.
        const Val list = operand(ops, 0, ctx);
        Val initial = operand(ops, 2, ctx);
        if (!list.get().is_array())
            return initial;
        Json accumulator = materialise(std::move(initial), name);
        for (const auto &element : list.get()) {
            spend(1, name);
            // The reducer sees this frame as its data, not the outer data. With initial 0 and a
            // reducer that adds current to accumulator, [1, 2, 3] gives 1, 3 and 6.
            Json frame = Json::object();
            // Pays for the copy of the element in the next line and refuses one that nests too
            // deep before it is copied.
            measure(element, name);
            frame["current"] = element;
            frame["accumulator"] = std::move(accumulator);
            // A result that points into the frame must be copied out before the frame goes.
            accumulator = materialise(eval(*ops[1], ctx.withData(frame)), name);
        }
        // materialise returns plain JSON without its depth, so a list or map is measured again
        // here for the Val.
        const auto depth =
            accumulator.is_array() || accumulator.is_object() ? measure(accumulator, name) : 0;
        return Val::own(std::move(accumulator), depth);
    }
    if (ops.size() != 2) {
        // A wrong operand count of "none" is reported under the name "some"; the other operators
        // report their own.
        const std::string &reported = op == Op::None ? std::string("some") : name;
        const char *shape =
            op == Op::Map ? "expected [list, mapper]" : "expected [list, predicate]";
        throw PredicateException::invalidArgs(reported, shape);
    }
    Val list = operand(ops, 0, ctx);
    // Refers into list, which must therefore live until the loop is done, since elements and
    // borrowed results point into it.
    const Json &items = list.get();
    switch (op) {
    case Op::Map:
    case Op::Filter: {
        Json out = Json::array();
        std::size_t depth = 1;
        if (!items.is_array())
            return Val::own(std::move(out), depth);
        for (const auto &element : items) {
            spend(1, name);
            // The second operand is evaluated again for each element, with that element as the
            // data, so a "var" with an empty path reads the element itself.
            Val result = eval(*ops[1], ctx.withData(element));
            if (op == Op::Map)
                append(out, std::move(result), depth, name);
            else if (Engine::truthy(result.get()))
                append(out, Val::ref(element), depth, name);
        }
        return Val::own(std::move(out), depth);
    }
    case Op::All: {
        // An empty list gives false, not the true that logic would assign to it, and so does
        // anything that is no list.
        if (!items.is_array() || items.empty())
            return boolean(false);
        for (const auto &element : items) {
            spend(1, name);
            if (!Engine::truthy(eval(*ops[1], ctx.withData(element)).get()))
                return boolean(false);
        }
        return boolean(true);
    }
    case Op::Some:
    case Op::None: {
        // Stays false for an empty list or a value that is no list, so some gives false and none
        // gives true there.
        bool found = false;
        if (items.is_array()) {
            for (const auto &element : items) {
                spend(1, name);
                if (Engine::truthy(eval(*ops[1], ctx.withData(element)).get())) {
                    found = true;
                    break;
                }
            }
        }
        return boolean(op == Op::Some ? found : !found);
    }
    default: break;
    }
    throw PredicateException::operatorNotAllowed(name);
}

// Cuts by UTF-16 code units, not by bytes, so a character outside the basic plane counts as two.
// Out-of-range positions are clamped and never fail. For "abcdef" with start -3 and length -1, s
// is 3 and end is 5, which gives "de".
Val Evaluator::substr(const RawOperands &ops, const EvaluationContext &ctx)
{
    static const std::string name = "substr";
    if (ops.size() < 2)
        throw PredicateException::invalidArgs(name, "expected [string, start[, length]]");
    const std::u16string subject = toUtf16(text(operand(ops, 0, ctx).get(), name));
    const auto length = static_cast<std::int64_t>(subject.size());
    const Val startValue = operand(ops, 1, ctx);
    // A start that is no number counts as 0. truncatedInt keeps the value within 2^53 either way,
    // so the additions below cannot overflow.
    const std::int64_t start = startValue.get().is_number() ? truncatedInt(startValue.get()) : 0;
    std::int64_t s = start >= 0 ? start : length + start;
    s = std::clamp<std::int64_t>(s, 0, length);
    std::int64_t end = length;
    if (ops.size() >= 3) {
        const Val lengthValue = operand(ops, 2, ctx);
        const std::int64_t count =
            lengthValue.get().is_number() ? truncatedInt(lengthValue.get()) : 0;
        // A negative length leaves out that many units at the end; a length that is no number is 0
        // and gives an empty text, not the rest. The clamp to s keeps end - s from going negative.
        end = count < 0 ? length + count : s + count;
        end = std::clamp<std::int64_t>(end, s, length);
    }
    return Val::own(Json(fromUtf16(std::u16string_view(subject).substr(
        static_cast<std::size_t>(s), static_cast<std::size_t>(end - s)))));
}

// Both operators list the keys that do not resolve in the data, in the order asked; a key whose
// value is null counts as missing too.
Val Evaluator::missing(Op op, const RawOperands &ops, const EvaluationContext &ctx)
{
    const Json &data = ctx.data();
    // Scalar data has no keys, so it is treated as an empty map.
    const Json &root = data.is_object() || data.is_array() ? data : emptyJsonMap();
    Json result = Json::array();
    if (op == Op::Missing) {
        for (const auto *raw : ops) {
            const Val key = eval(*raw, ctx);
            // A key that does not evaluate to text is passed over, and a list of keys as one
            // operand is not spread.
            if (key.get().is_string() &&
                !resolvePath(root, key.get().get_ref<const std::string &>()))
                result.push_back(key.get());
        }
        return Val::own(std::move(result), 1);
    }
    static const std::string name = "missing_some";
    if (ops.size() != 2)
        throw PredicateException::invalidArgs(name, "expected [min_required, [keys...]]");
    const Val minimum = operand(ops, 0, ctx);
    if (!minimum.get().is_number_integer())
        throw PredicateException::invalidArgs(name, "min_required must be an int");
    const Val keys = operand(ops, 1, ctx);
    if (!keys.get().is_array())
        throw PredicateException::invalidArgs(name, "second arg must be a list of keys");
    std::int64_t present = 0;
    for (const auto &key : keys.get()) {
        spend(1, name);
        // Such a key counts neither as present nor as missing. Keys given twice count twice.
        if (!key.is_string())
            continue;
        if (resolvePath(root, key.get_ref<const std::string &>()))
            ++present;
        else
            result.push_back(key);
    }
    const Json &min = minimum.get();
    // The stored type picks the comparison, so that a large unsigned minimum is not read as a
    // negative number. A negative minimum is always met.
    const bool belowMinimum = min.is_number_unsigned()
                                  ? static_cast<std::uint64_t>(present) < min.get<std::uint64_t>()
                                  : present < min.get<std::int64_t>();
    // With "a" present and "b" absent, a minimum of 2 gives ["b"], while a minimum of 1 is met and
    // gives an empty list.
    return Val::own(belowMinimum ? std::move(result) : Json::array(), 1);
}

} // namespace

Engine::Engine(HelperRegistry helpers) : m_helpers(std::move(helpers)) {}

Json Engine::evaluate(const Json &rule, const EvaluationContext &context) const
{
    // Used only when the context brings no budget, and then for this call alone. A budget from the
    // context goes on being spent across calls.
    WorkBudget local;
    WorkBudget &budget = context.budget() ? *context.budget() : local;
    const auto ctx = context.withBudget(&budget);
    Evaluator evaluator(m_helpers, budget);
    // The result may still point into the rule or the data, so it is copied before it is returned.
    return evaluator.materialise(evaluator.eval(rule, ctx), "result");
}

// Takes the same path as evaluate but reads the truth value in place, so the final result is not
// copied or paid for.
bool Engine::test(const Json &rule, const EvaluationContext &context) const
{
    WorkBudget local;
    WorkBudget &budget = context.budget() ? *context.budget() : local;
    const auto ctx = context.withBudget(&budget);
    Evaluator evaluator(m_helpers, budget);
    return truthy(evaluator.eval(rule, ctx).get());
}

// Decides conditions here and in the metric-independent operators and, or, not, if, filter, all,
// some and none. Any non-empty text is true, "0" and "false" included; empty lists and maps are
// false.
bool Engine::truthy(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::null: return false;
    case Json::value_t::boolean: return value.get<bool>();
    case Json::value_t::number_integer: return value.get<std::int64_t>() != 0;
    case Json::value_t::number_unsigned: return value.get<std::uint64_t>() != 0;
    case Json::value_t::number_float: return value.get<double>() != 0.0; // NaN is truthy
    case Json::value_t::string: return !value.get_ref<const std::string &>().empty();
    case Json::value_t::array:
    case Json::value_t::object: return !value.empty();
    default: return true;
    }
}

bool Engine::looseEquals(const Json &a, const Json &b)
{
    return looseEq(a, b);
}

bool Engine::strictEquals(const Json &a, const Json &b)
{
    return strictEq(a, b);
}

} // namespace zavro
