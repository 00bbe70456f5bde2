#include "ecs/Systems.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Cube {
    int Value;
};
struct Velocity {
    float Speed;
};
using MovingCubes = Ecs::Filter<Ecs::Inc<Cube, Velocity>>;
using StillCubes = Ecs::Filter<Ecs::Inc<Cube>, Ecs::Exc<Velocity>>;

struct Config {
    virtual ~Config() = default;
    int Level = 0;
};
struct Audio {
    virtual ~Audio() = default;
    int Volume = 0;
};
// Audio is its second base, so a pointer to it sits at another address than the object.
struct GameData : Config, Audio {
    std::string Player;
};
struct Unrelated {
    int Value = 0;
};
struct Hidden : private Config {};

class FieldsSystem : public Ecs::IInitSystem {
public:
    void Declare(Ecs::Injector& in) override { in.Fields(World, Moving, Still, Data, Conf, Sound, Missing, Counter); }
    void Init() override { ++Inits; }

    Ecs::World* World = nullptr;
    MovingCubes* Moving = nullptr;
    StillCubes* Still = nullptr;
    GameData* Data = nullptr;
    Config* Conf = nullptr;
    Audio* Sound = nullptr;
    static inline Unrelated Sentinel;
    Unrelated* Missing = &Sentinel; // nothing fits it: Init must clear it
    const int* Counter = nullptr;
    int Inits = 0;
};

TEST(SystemsInjection, FillsWorldFiltersAndTheFirstFittingObject)
{
    Ecs::World world;
    Ecs::Systems systems(world);
    Config plainConfig;
    GameData data;
    int counter = 3;
    auto& system = systems.Add<FieldsSystem>();
    systems.Inject(plainConfig).Inject(data).Inject(counter);
    systems.Init();

    EXPECT_EQ(system.World, &world);
    EXPECT_EQ(system.Moving, &world.GetFilter<MovingCubes>());
    EXPECT_EQ(system.Still, &world.GetFilter<StillCubes>());
    EXPECT_EQ(system.Data, &data);
    EXPECT_EQ(system.Conf, &plainConfig) << "the first injected object that fits wins";
    EXPECT_EQ(system.Sound, static_cast<Audio*>(&data));
    EXPECT_EQ(system.Missing, nullptr);
    EXPECT_EQ(system.Counter, &counter);
    EXPECT_EQ(system.Inits, 1);
}

class BaseFieldSystem : public Ecs::ISystem {
public:
    void Declare(Ecs::Injector& in) override { in.Field(Conf); }
    Config* Conf = nullptr;
};

TEST(SystemsInjection, DerivedObjectFitsABaseField)
{
    struct Case {
        const char* Name;
        bool InjectPlainFirst;
    };
    for (const Case c : {Case{"derived only", false}, Case{"plain injected first", true}}) {
        SCOPED_TRACE(c.Name);
        Ecs::World world;
        Ecs::Systems systems(world);
        Hidden hidden;
        GameData data;
        Config plain;
        auto& system = systems.Add<BaseFieldSystem>();
        systems.Inject(hidden); // a private base does not fit
        if (c.InjectPlainFirst)
            systems.Inject(plain);
        systems.Inject(data);
        systems.Init();
        EXPECT_EQ(system.Conf, c.InjectPlainFirst ? &plain : static_cast<Config*>(&data));
    }
}

class ConstFieldSystem : public Ecs::ISystem {
public:
    void Declare(Ecs::Injector& in) override { in.Fields(Writable, ReadOnly); }
    Unrelated* Writable = nullptr;
    const Unrelated* ReadOnly = nullptr;
};

TEST(SystemsInjection, ConstObjectOnlyFitsConstFields)
{
    Ecs::World world;
    Ecs::Systems systems(world);
    const Unrelated frozen;
    auto& system = systems.Add<ConstFieldSystem>();
    systems.Inject(frozen);
    systems.Init();
    EXPECT_EQ(system.Writable, nullptr);
    EXPECT_EQ(system.ReadOnly, &frozen);
}

// Each system writes its name and phase to one log, so order across systems shows.
class Logged : public Ecs::IInitSystem, public Ecs::IRunSystem, public Ecs::IDestroySystem {
public:
    Logged(std::vector<std::string>& log, std::string name) : _log(log), _name(std::move(name)) {}
    void Declare(Ecs::Injector& in) override
    {
        in.Field(_world);
        _log.push_back(_name + ".declare");
    }
    void Init() override { _log.push_back(_name + (_world ? ".init" : ".init-unfilled")); }
    void Run() override { _log.push_back(_name + ".run"); }
    void Destroy() override { _log.push_back(_name + ".destroy"); }

private:
    std::vector<std::string>& _log;
    std::string _name;
    Ecs::World* _world = nullptr;
};

class RunOnly : public Ecs::IRunSystem {
public:
    explicit RunOnly(std::vector<std::string>& log) : _log(log) {}
    void Run() override { _log.push_back("run-only.run"); }

private:
    std::vector<std::string>& _log;
};

class InitOnly : public Ecs::IInitSystem {
public:
    explicit InitOnly(std::vector<std::string>& log) : _log(log) {}
    void Init() override { _log.push_back("init-only.init"); }

private:
    std::vector<std::string>& _log;
};

TEST(SystemsPipeline, EveryPhaseRunsInAdditionOrderAfterAllFieldsAreFilled)
{
    Ecs::World world;
    Ecs::Systems systems(world);
    std::vector<std::string> log;
    systems.Add<Logged>(log, "first");
    systems.Add(std::make_unique<RunOnly>(log));
    systems.Add<InitOnly>(log);
    systems.Add(std::make_unique<Logged>(log, "last"));
    EXPECT_EQ(systems.GetCount(), 4);

    systems.Init();
    EXPECT_EQ(log, (std::vector<std::string>{"first.declare", "last.declare", "first.init", "init-only.init",
                                             "last.init"}));
    log.clear();
    systems.Run();
    systems.Run();
    EXPECT_EQ(log, (std::vector<std::string>{"first.run", "run-only.run", "last.run", "first.run", "run-only.run",
                                             "last.run"}));
    log.clear();
    systems.Destroy();
    systems.Destroy();
    EXPECT_EQ(log, (std::vector<std::string>{"first.destroy", "last.destroy"}));
}

TEST(SystemsPipeline, PhasesOutOfTurnAreRefused)
{
    Ecs::World world;
    Ecs::Systems systems(world);
    std::vector<std::string> log;
    EXPECT_THROW(systems.Run(), std::logic_error);
    EXPECT_THROW(systems.Add(std::unique_ptr<Ecs::ISystem>()), std::invalid_argument);
    systems.Add<RunOnly>(log);
    systems.Init();
    EXPECT_THROW(systems.Init(), std::logic_error);
    EXPECT_THROW(systems.Add<RunOnly>(log), std::logic_error);
    int late = 0;
    EXPECT_THROW(systems.Inject(late), std::logic_error);
    systems.Destroy();
    EXPECT_THROW(systems.Run(), std::logic_error);
    EXPECT_EQ(log, std::vector<std::string>{});
}

// A run system moving cubes through an injected filter, as the game's systems do.
class MoveSystem : public Ecs::IRunSystem {
public:
    void Declare(Ecs::Injector& in) override { in.Field(_moving); }
    void Run() override
    {
        for (int i : _moving->Pass()) {
            _moving->Get1(i).Value += static_cast<int>(_moving->Get2(i).Speed);
            if (_moving->Get1(i).Value >= 10)
                _moving->GetEntity(i).Del<Velocity>();
        }
    }

private:
    MovingCubes* _moving = nullptr;
};

TEST(SystemsPipeline, InjectedFilterSeesTheWorldsEntities)
{
    Ecs::World world;
    Ecs::Systems systems(world);
    systems.Add<MoveSystem>();
    systems.Init();
    const Ecs::Entity fast = world.NewEntity();
    fast.Get<Cube>();
    fast.Get<Velocity>().Speed = 4;
    for (int frame = 0; frame < 5; ++frame)
        systems.Run();
    EXPECT_EQ(fast.Get<Cube>().Value, 12);
    EXPECT_FALSE(fast.Has<Velocity>());
    EXPECT_EQ(world.GetFilter<StillCubes>().GetEntity(0), fast);
}

} // namespace
