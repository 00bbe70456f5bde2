#include "engine/OwnedState.h"
#include "engine/Runtime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_ended;
Engine::Runtime* g_currentAtEnd = nullptr;

struct Counter {
    int Value;
};

template <int N>
struct Noted {
    ~Noted()
    {
        g_ended.push_back("noted " + std::to_string(N));
        g_currentAtEnd = Engine::Runtime::TryCurrent();
    }
};

// Asks for other state while being made.
struct Needy {
    Needy() { Engine::Runtime::Current().Owned<Noted<1>>(); }
    ~Needy() { g_ended.push_back("needy"); }
};

TEST(OwnedState, MadeValueInitialisedOnFirstUseAndTheSameAfter)
{
    Engine::OwnedState state;
    EXPECT_EQ(state.Find<Counter>(), nullptr);
    Counter& made = state.Get<Counter>();
    EXPECT_EQ(made.Value, 0);
    made.Value = 5;
    EXPECT_EQ(&state.Get<Counter>(), &made);
    EXPECT_EQ(state.Find<Counter>(), &made);
    state.Clear();
    EXPECT_EQ(state.Find<Counter>(), nullptr);
    EXPECT_EQ(state.Get<Counter>().Value, 0);
}

// The last made goes first, while its runtime is still the current one; a type that asked for
// another while being made was finished last, so it goes before that one.
TEST(OwnedState, EndsWithItsRuntimeLastMadeFirst)
{
    g_ended.clear();
    Engine::Runtime* expected = nullptr;
    {
        Engine::Runtime runtime{Engine::RuntimeOptions{}};
        expected = &runtime;
        runtime.Owned<Noted<0>>();
        runtime.Owned<Needy>();
        runtime.Owned<Noted<2>>();
        EXPECT_TRUE(g_ended.empty());
    }
    EXPECT_EQ(g_ended, (std::vector<std::string>{"noted 2", "needy", "noted 1", "noted 0"}));
    EXPECT_EQ(g_currentAtEnd, expected);
}

} // namespace
