#include "model/Service.h"

#include "engine/Preferences.h"
#include "engine/Runtime.h"
#include "engine/SceneObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace Tandrel {
namespace {

struct Plain {
    int Value = 7;
};

class Probe final : public Engine::Component {};

// The registry is the running game's: each test runs one.
class ServiceTest : public ::testing::Test {
protected:
    std::unique_ptr<Engine::Runtime> game = std::make_unique<Engine::Runtime>(Engine::RuntimeOptions{});
};

TEST_F(ServiceTest, GetCreatesAPlainInstanceOnlyWhenAsked)
{
    EXPECT_EQ(Service<Plain>::Get(), nullptr);
    EXPECT_EQ(Service<Plain>::Get(false), nullptr);
    Plain* made = Service<Plain>::Get(true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Value, 7);
    EXPECT_EQ(Service<Plain>::Get(), made);
    EXPECT_EQ(Service<Plain>::Get(true), made);
}

TEST_F(ServiceTest, SetReplacesAndReleasesTheEarlierInstance)
{
    auto first = std::make_shared<Plain>();
    std::weak_ptr<Plain> watch = first;
    Service<Plain>::Set(std::move(first));
    auto second = std::make_shared<Plain>();
    second->Value = 9;
    Service<Plain>::Set(second);
    EXPECT_EQ(Service<Plain>::Get(), second.get());
    EXPECT_TRUE(watch.expired());

    // An unowned instance replaces a shared one, and the registry lets go of that one too.
    Plain unowned;
    Service<Plain>::Set(&unowned);
    std::weak_ptr<Plain> watchSecond = second;
    second.reset();
    EXPECT_TRUE(watchSecond.expired());
    EXPECT_EQ(Service<Plain>::Get(), &unowned);
}

TEST_F(ServiceTest, RegistryKeepsASharedInstanceAlive)
{
    std::weak_ptr<Plain> watch;
    {
        auto data = std::make_shared<Plain>();
        watch = data;
        Service<Plain>::Set(data);
    }
    ASSERT_FALSE(watch.expired());
    EXPECT_EQ(Service<Plain>::Get(), watch.lock().get());
    // Until the game ends: then it goes, and with no game running nothing is registered.
    game.reset();
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(Service<Plain>::Get(), nullptr);
    EXPECT_EQ(Service<Plain>::Get(true), nullptr);
    EXPECT_THROW(Service<Plain>::Set(std::make_shared<Plain>()), std::logic_error);
}

TEST_F(ServiceTest, EachGameHasARegistryOfItsOwn)
{
    Plain first;
    Service<Plain>::Set(&first);
    {
        // A game made while another runs is current until it ends, and starts empty.
        Engine::Runtime second{Engine::RuntimeOptions{}};
        EXPECT_EQ(Service<Plain>::Get(), nullptr);
        Plain other;
        Service<Plain>::Set(&other);
        EXPECT_EQ(Service<Plain>::Get(), &other);
    }
    EXPECT_EQ(Service<Plain>::Get(), &first);
}

TEST_F(ServiceTest, DestroyedEngineObjectReadsAsAbsent)
{
    Engine::Runtime runtime(Engine::RuntimeOptions{});
    Engine::SceneObject& object = runtime.CreateObject("Probe");
    Probe& probe = object.AddComponent<Probe>();
    Service<Probe>::Set(&probe);
    ASSERT_EQ(Service<Probe>::Get(), &probe);

    runtime.Destroy(object);
    runtime.RunFrame();
    EXPECT_EQ(Service<Probe>::Get(), nullptr);
    // An engine object cannot be made out of nothing: there is no scene object to put it on.
    EXPECT_EQ(Service<Probe>::Get(true), nullptr);
}

} // namespace
} // namespace Tandrel
