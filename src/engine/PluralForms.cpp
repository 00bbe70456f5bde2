/*
 * Turns a plural rule into a flat vector of nodes once, then walks that vector for each count.
 * Parse cuts two fields out of the header, checks the number of forms and hands the expression to
 * Parser, which fills the new object's vector and returns the root's index. A node is appended
 * after its operands, so its links point to lower indices and a walk from the root must end. Bad
 * text throws from Parse; trouble that depends on the count, such as a zero divisor, shows only in
 * FormFor, which then answers 0.
 */
#include "engine/PluralForms.h"

#include <fmt/format.h>

#include <cctype>
#include <stdexcept>

namespace Engine {

// Recursive descent, one function per precedence level of C's operators.
class PluralForms::Parser {
public:
    Parser(std::string_view text, std::vector<Node>& nodes) : _text(text), _nodes(nodes) {}

    // Anything left over after one complete expression is an error: "n 1" reads the n, then stops
    // at character 3.
    int32_t Whole()
    {
        const int32_t root = Choose();
        Skip();
        if (_at != _text.size())
            Fail("an unexpected character");
        return root;
    }

private:
    // A catalog's expression is a line or two; deeper nesting than this is a broken file.
    static constexpr int MaxDepth = 64;

    [[noreturn]] void Fail(const char* what) const
    {
        // The position counts from 1 within the trimmed expression, not within the whole header.
        throw std::invalid_argument(fmt::format("plural expression \"{}\": {} at character {}", _text, what, _at + 1));
    }

    void Skip()
    {
        while (_at < _text.size() && std::isspace(static_cast<unsigned char>(_text[_at])))
            ++_at;
    }

    // Matches a bare prefix, so where one operator begins another the caller must try the longer
    // first. Spaces stay skipped even when the token is not there; at the end of the text substr
    // gives an empty view, which matches no token.
    bool Take(std::string_view token)
    {
        Skip();
        if (_text.substr(_at, token.size()) != token)
            return false;
        _at += token.size();
        return true;
    }

    bool TakeAlone(char c, char notFollowedBy)
    {
        Skip();
        if (_at < _text.size() && _text[_at] == c && (_at + 1 >= _text.size() || _text[_at + 1] != notFollowedBy)) {
            ++_at;
            return true;
        }
        return false;
    }

    // Returns an index rather than a pointer, because a later push_back may move the nodes.
    // Operands a kind does not use stay -1, and Eval must not follow them.
    int32_t Add(Op kind, int32_t a = -1, int32_t b = -1, int32_t c = -1, uint64_t value = 0)
    {
        Node node;
        node.Kind = kind;
        node.A = a;
        node.B = b;
        node.C = c;
        node.Value = value;
        _nodes.push_back(node);
        return static_cast<int32_t>(_nodes.size() - 1);
    }

    // Counts the live calls of Choose and Unary, the two functions through which the grammar
    // nests. One pair of parentheses costs two levels, so a lone n uses 2 and an n inside 31 pairs
    // uses 64, the most allowed.
    struct Deeper {
        explicit Deeper(Parser& parser) : P(parser)
        {
            if (++P._depth > MaxDepth)
                P.Fail("nesting too deep");
        }
        ~Deeper() { --P._depth; }
        Parser& P;
    };

    int32_t Choose()
    {
        Deeper deeper(*this);
        const int32_t condition = Or();
        if (!Take("?"))
            return condition;
        const int32_t yes = Choose();
        if (!Take(":"))
            Fail("a ':' is missing");
        // Recursing here makes chains group to the right: a ? 0 : b ? 1 : 2 reads as a ? 0 : (b ?
        // 1 : 2).
        const int32_t no = Choose();
        return Add(Op::Choose, condition, yes, no);
    }

    int32_t Or()
    {
        int32_t left = And();
        while (Take("||"))
            left = Add(Op::Or, left, And());
        return left;
    }

    int32_t And()
    {
        int32_t left = Equality();
        while (Take("&&"))
            left = Add(Op::And, left, Equality());
        return left;
    }

    int32_t Equality()
    {
        int32_t left = Relation();
        for (;;) {
            if (Take("=="))
                left = Add(Op::Eq, left, Relation());
            else if (Take("!="))
                left = Add(Op::NotEq, left, Relation());
            else
                return left;
        }
    }

    int32_t Relation()
    {
        int32_t left = Sum();
        for (;;) {
            // The two-character operators come first: Take("<") would also accept the start of
            // "<=" and leave a stray '='.
            if (Take("<="))
                left = Add(Op::LessEq, left, Sum());
            else if (Take(">="))
                left = Add(Op::GreaterEq, left, Sum());
            else if (Take("<"))
                left = Add(Op::Less, left, Sum());
            else if (Take(">"))
                left = Add(Op::Greater, left, Sum());
            else
                return left;
        }
    }

    int32_t Sum()
    {
        int32_t left = Product();
        for (;;) {
            // The loop groups to the left, as C does: n - 1 - 1 becomes (n - 1) - 1. Recursing on
            // the right instead would give n - (1 - 1).
            if (Take("+"))
                left = Add(Op::Add, left, Product());
            else if (Take("-"))
                left = Add(Op::Sub, left, Product());
            else
                return left;
        }
    }

    int32_t Product()
    {
        int32_t left = Unary();
        for (;;) {
            if (Take("*"))
                left = Add(Op::Mul, left, Unary());
            else if (Take("/"))
                left = Add(Op::Div, left, Unary());
            else if (Take("%"))
                left = Add(Op::Mod, left, Unary());
            else
                return left;
        }
    }

    int32_t Unary()
    {
        Deeper deeper(*this);
        if (TakeAlone('!', '='))
            return Add(Op::Not, Unary());
        return Primary();
    }

    int32_t Primary()
    {
        if (Take("(")) {
            const int32_t inner = Choose();
            if (!Take(")"))
                Fail("a ')' is missing");
            return inner;
        }
        if (Take("n"))
            return Add(Op::N);
        Skip();
        if (_at >= _text.size() || !std::isdigit(static_cast<unsigned char>(_text[_at])))
            Fail("a number, n or '(' is missing");
        uint64_t value = 0;
        while (_at < _text.size() && std::isdigit(static_cast<unsigned char>(_text[_at]))) {
            // Tested before multiplying, so the value cannot wrap. The limit leaves room for a
            // final 9, whatever digit follows, so the six largest 64-bit numbers are refused too.
            if (value > (UINT64_MAX - 9) / 10)
                Fail("a number too large");
            value = value * 10 + static_cast<uint64_t>(_text[_at] - '0');
            ++_at;
        }
        return Add(Op::Number, -1, -1, -1, value);
    }

    std::string_view _text;
    std::vector<Node>& _nodes;
    std::size_t _at = 0;
    int _depth = 0;
};

PluralForms::PluralForms()
{
    // A default node is the number 0, so every count evaluates to form 0.
    Node zero;
    _nodes.push_back(zero);
    _root = 0;
}

PluralForms PluralForms::English() { return Parse("nplurals=2; plural=(n != 1);"); }

namespace {
// The operator loops add no depth in the parser, so this bounds their trees instead: 512
// characters hold at most 256 operands of n+n+…, hence 255 nested additions.
constexpr std::size_t MaxExpression = 512;

// The value after "name=" up to the next ';' (or the end), trimmed.
std::string_view Field(std::string_view header, std::string_view name)
{
    std::size_t at = 0;
    while ((at = header.find(name, at)) != std::string_view::npos) {
        // Searching for "plural" first finds the one inside "nplurals"; the 'n' before it rules
        // that match out and the search moves on.
        const bool starts = at == 0 || header[at - 1] == ' ' || header[at - 1] == ';' || header[at - 1] == '\t';
        std::size_t after = at + name.size();
        while (after < header.size() && header[after] == ' ')
            ++after;
        if (starts && after < header.size() && header[after] == '=') {
            const std::size_t begin = after + 1;
            const std::size_t end = header.find(';', begin);
            std::string_view value = header.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin);
            while (!value.empty() && std::isspace(static_cast<unsigned char>(value.front())))
                value.remove_prefix(1);
            while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back())))
                value.remove_suffix(1);
            return value;
        }
        at += name.size();
    }
    return {};
}
} // namespace

PluralForms PluralForms::Parse(std::string_view header)
{
    const std::string_view count = Field(header, "nplurals");
    const std::string_view expression = Field(header, "plural");
    if (count.empty() || expression.empty())
        throw std::invalid_argument(fmt::format("Plural-Forms \"{}\": needs nplurals=N; plural=EXPRESSION;", header));
    int value = 0;
    for (char c : count) {
        // Checking the value before each digit keeps it at 1009 or less, so a long run of digits
        // cannot overflow the int.
        if (!std::isdigit(static_cast<unsigned char>(c)) || value > 100)
            throw std::invalid_argument(fmt::format("Plural-Forms \"{}\": nplurals is not a small whole number", header));
        value = value * 10 + (c - '0');
    }
    // Every real rule is a line; a longer one is a broken file (and a long chain of one
    // operator would nest the evaluation as deep as it is long).
    if (expression.size() > MaxExpression)
        throw std::invalid_argument(fmt::format("Plural-Forms: the expression is longer than {} characters", MaxExpression));
    if (value < 1 || value > 6)
        throw std::invalid_argument(fmt::format("Plural-Forms \"{}\": nplurals must be 1 to 6", header));
    PluralForms forms;
    forms._count = value;
    forms._nodes.clear();
    Parser parser(expression, forms._nodes);
    forms._root = parser.Whole();
    return forms;
}

// The operands are lambdas so that each case evaluates only what it needs. `failed` is shared by
// the whole walk and is never reset here.
uint64_t PluralForms::Eval(int32_t index, uint64_t n, bool& failed) const
{
    const Node& node = _nodes[static_cast<std::size_t>(index)];
    const auto a = [&] { return Eval(node.A, n, failed); };
    const auto b = [&] { return Eval(node.B, n, failed); };
    switch (node.Kind) {
    case Op::Number: return node.Value;
    case Op::N: return n;
    case Op::Not: return a() == 0 ? 1 : 0;
    case Op::Mul: return a() * b();
    case Op::Div:
    case Op::Mod: {
        const uint64_t left = a();
        const uint64_t right = b();
        if (right == 0) {
            failed = true;
            return 0;
        }
        return node.Kind == Op::Div ? left / right : left % right;
    }
    case Op::Add: return a() + b();
    // Unsigned, so it wraps below zero: n - 2 for n = 1 is 2^64 - 1, and n - 2 < 5 is then false.
    case Op::Sub: return a() - b();
    case Op::Less: return a() < b() ? 1 : 0;
    case Op::Greater: return a() > b() ? 1 : 0;
    case Op::LessEq: return a() <= b() ? 1 : 0;
    case Op::GreaterEq: return a() >= b() ? 1 : 0;
    case Op::Eq: return a() == b() ? 1 : 0;
    case Op::NotEq: return a() != b() ? 1 : 0;
    // Short-circuits like C: in n != 0 && 10 / n > 2 the division is not reached for n = 0, so
    // nothing fails.
    case Op::And: return a() != 0 && b() != 0 ? 1 : 0;
    case Op::Or: return a() != 0 || b() != 0 ? 1 : 0;
    case Op::Choose: return a() != 0 ? b() : Eval(node.C, n, failed);
    }
    return 0;
}

int PluralForms::FormFor(uint64_t n) const
{
    bool failed = false;
    const uint64_t form = Eval(_root, n, failed);
    // The flag is needed besides the range check, since the 0 standing in for a failed division
    // can still lead to a valid form: n / 0 == 0 would give 1.
    if (failed || form >= static_cast<uint64_t>(_count))
        return 0;
    return static_cast<int>(form);
}

} // namespace Engine
