#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// Which plural form a count takes in a language, read from a catalog's Plural-Forms header
// ("nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);")
// and evaluated here: the page has no libintl, and the window, headless and page builds must
// choose the same form. The expression is C's, over the unsigned count n: ?:, ||, &&, ==, !=,
// <, >, <=, >=, +, -, *, /, %, !, parentheses and decimal numbers.
class PluralForms {
public:
    // One form, as for a language without plurals (and a catalog without the header).
    PluralForms();
    // Throws std::invalid_argument saying what is wrong and where.
    static PluralForms Parse(std::string_view header);

    int Count() const { return _count; }
    // The form for n: always within 0 … Count() - 1 (an expression that answers outside it,
    // or divides by zero, gives form 0, as a wrong catalog must never index past its forms).
    int FormFor(uint64_t n) const;

    // The English rule: one form for 1, the other for every other count.
    static PluralForms English();

private:
    enum class Op : uint8_t { Number, N, Not, Mul, Div, Mod, Add, Sub, Less, Greater, LessEq, GreaterEq, Eq, NotEq, And, Or, Choose };
    struct Node {
        Op Kind = Op::Number;
        uint64_t Value = 0;
        int32_t A = -1;
        int32_t B = -1;
        int32_t C = -1;
    };
    class Parser;

    uint64_t Eval(int32_t node, uint64_t n, bool& failed) const;

    int _count = 1;
    std::vector<Node> _nodes;
    int32_t _root = -1;
};

} // namespace Engine
