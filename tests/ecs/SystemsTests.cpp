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
// Code outside cannot convert a Hidden to its private base, so it must not end up in a Config
// slot.
struct Hidden : private Config {};

// Covers the sorts of slot the pipeline fills: the world, filters and injected objects. The
// declaration order is tested too, so adding or moving a slot means changing the expected lists of
// names and flags.
class FieldsSystem : public Ecs::IInitSystem {
public:
    void Init() override { ++Inits; }

    ECS_NEED(Ecs::World, World);
    ECS_NEED(MovingCubes, Moving);
    ECS_NEED(StillCubes, Still);
    ECS_NEED(GameData, Data);
    ECS_NEED(Config, Conf);
    ECS_NEED(Audio, Sound);
    ECS_MAYBE(Unrelated, Missing);
    ECS_NEED(const int, Counter);
    int Inits = 0;
};

TEST(SystemsInjection, FillsWorldFiltersAndTheFirstObjectOfferedAsEachType)
{
    Ecs::World world;
    Ecs::Systems systems(world);
    Config plainConfig;
    GameData data;
    int counter = 3;
    auto& system = systems.Add<FieldsSystem>();
    // The order decides who wins: plainConfig is offered as Config before data is, so Conf takes
    // plainConfig, while Sound takes the Audio part of data. The first type given to InjectAs is
    // the object's own, the rest are bases it is also offered as.
    systems.Inject(plainConfig).InjectAs<GameData, Config, Audio>(data).Inject(counter);
    systems.Init();

    EXPECT_EQ(system.World.Get(), &world);
    EXPECT_EQ(system.Moving.Get(), &world.GetFilter<MovingCubes>());
    EXPECT_EQ(system.Still.Get(), &world.GetFilter<StillCubes>());
    EXPECT_EQ(system.Data.Get(), &data);
    EXPECT_EQ(system.Conf.Get(), &plainConfig) << "the first object offered as a type wins";
    EXPECT_EQ(system.Sound.Get(), static_cast<Audio*>(&data)) << "a second base sits at another address";
    EXPECT_FALSE(system.Missing) << "an optional slot nothing fits stays empty";
    EXPECT_EQ(system.Counter.Get(), &counter);
    EXPECT_EQ(system.Inits, 1);
}

// The slot is optional so that an empty one can be checked after Init; a required one would make
// Init throw.
class BaseFieldSystem : public Ecs::ISystem {
public:
    ECS_MAYBE(Config, Conf);
};

// An object fits a slot of a base only when it was offered as that base: the pipeline
// never guesses at a hierarchy.
TEST(SystemsInjection, ABaseSlotTakesOnlyWhatWasOfferedAsThatBase)
{
    struct Case {
        const char* Name;
        bool InjectPlainFirst;
        bool OfferDataAsConfig;
    };
    for (const Case c : {Case{"offered as its base", false, true}, Case{"plain injected first", true, true},
                         Case{"offered as itself only", false, false}}) {
        SCOPED_TRACE(c.Name);
        Ecs::World world;
        Ecs::Systems systems(world);
        Hidden hidden;
        GameData data;
        Config plain;
        auto& system = systems.Add<BaseFieldSystem>();
        systems.Inject(hidden); // a private base is never offered
        if (c.InjectPlainFirst)
            systems.Inject(plain);
        if (c.OfferDataAsConfig)
            systems.InjectAs<GameData, Config>(data);
        else
            systems.Inject(data);
        systems.Init();
        // The plain Config wins if it was injected, then data if it was offered as Config;
        // otherwise the slot stays empty although GameData derives from Config.
        Config* expected = c.InjectPlainFirst ? &plain : c.OfferDataAsConfig ? static_cast<Config*>(&data) : nullptr;
        EXPECT_EQ(system.Conf.Get(), expected);
    }
}

class ConstFieldSystem : public Ecs::ISystem {
public:
    ECS_MAYBE(Unrelated, Writable);
    ECS_MAYBE(const Unrelated, ReadOnly);
};

TEST(SystemsInjection, ConstObjectOnlyFitsConstSlots)
{
    Ecs::World world;
    Ecs::Systems systems(world);
    // Compiles without an initializer because Unrelated gives Value a default; a const object with
    // an uninitialized int would be rejected.
    const Unrelated frozen;
    Unrelated open;
    auto& system = systems.Add<ConstFieldSystem>();
    systems.Inject(frozen);
    systems.Init();
    EXPECT_FALSE(system.Writable);
    EXPECT_EQ(system.ReadOnly.Get(), &frozen);

    // A second pipeline, because the first takes no more objects once Init has run.
    Ecs::Systems second(world);
    auto& both = second.Add<ConstFieldSystem>();
    second.Inject(open);
    second.Init();
    EXPECT_EQ(both.Writable.Get(), &open);
    EXPECT_EQ(both.ReadOnly.Get(), &open) << "a writable object also fits a read-only slot";
}

class NeedsData : public Ecs::IInitSystem {
public:
    explicit NeedsData(int& inits) : _inits(inits) {}
    void Init() override { ++_inits; }
    ECS_NEED(GameData, Data);
    ECS_NEED(Ecs::World, World);

private:
    int& _inits;
};

class CountsInits : public Ecs::IInitSystem {
public:
    explicit CountsInits(int& inits) : _inits(inits) {}
    void Init() override { ++_inits; }

private:
    int& _inits;
};

TEST(SystemsInjection, ARequiredSlotNothingFitsIsRefusedAtInitNamingSystemAndSlot)
{
    Ecs::World world;
    Ecs::Systems systems(world);
    int inits = 0;
    // Added ahead of the system that is refused: if Init checked slots while starting systems one
    // by one, this one would already have raised inits to 1.
    systems.Add<CountsInits>(inits);
    systems.Add<NeedsData>(inits);
    Config config;
    systems.Inject(config);
    try {
        systems.Init();
        ADD_FAILURE() << "Init accepted a system whose required slot nothing fits";
    } catch (const std::logic_error& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find("NeedsData::Data"), std::string::npos) << message;
        EXPECT_NE(message.find("GameData"), std::string::npos) << message;
    }
    EXPECT_EQ(inits, 0) << "no system starts in a pipeline that is refused";
}

TEST(SystemsInjection, EverySlotOfASystemIsListedInDeclarationOrder)
{
    // No pipeline and no Init here: the slots can be listed as soon as the system is constructed.
    FieldsSystem system;
    std::vector<std::string> names;
    std::vector<bool> required;
    for (const Ecs::Detail::SlotBase* slot : system.GetSlots()) {
        names.emplace_back(slot->GetName());
        required.push_back(slot->IsRequired());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"World", "Moving", "Still", "Data", "Conf", "Sound", "Missing", "Counter"}));
    EXPECT_EQ(required, (std::vector<bool>{true, true, true, true, true, true, false, true}));
}

// Each system writes its name and phase to one log, so order across systems shows.
class Logged : public Ecs::IInitSystem, public Ecs::IRunSystem, public Ecs::IDestroySystem {
public:
    Logged(std::vector<std::string>& log, std::string name) : _log(log), _name(std::move(name)) {}
    // A slot that is still empty here changes the entry, so the log also shows whether filling
    // came before Init.
    void Init() override { _log.push_back(_name + (_world ? ".init" : ".init-unfilled")); }
    void Run() override { _log.push_back(_name + ".run"); }
    void Destroy() override { _log.push_back(_name + ".destroy"); }

private:
    std::vector<std::string>& _log;
    std::string _name;
    ECS_MAYBE(Ecs::World, _world);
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
    // The two forms of Add are mixed: one builds the system from arguments, the other takes over a
    // unique_ptr. Both feed the same order.
    systems.Add(std::make_unique<RunOnly>(log));
    systems.Add<InitOnly>(log);
    systems.Add(std::make_unique<Logged>(log, "last"));
    EXPECT_EQ(systems.GetCount(), 4);

    systems.Init();
    EXPECT_EQ(log, (std::vector<std::string>{"first.init", "init-only.init", "last.init"}));
    log.clear();
    systems.Run();
    systems.Run();
    EXPECT_EQ(log, (std::vector<std::string>{"first.run", "run-only.run", "last.run", "first.run", "run-only.run",
                                             "last.run"}));
    log.clear();
    systems.Destroy();
    // The second Destroy adds nothing to the log, and the systems are destroyed in the order they
    // were added, not in reverse.
    systems.Destroy();
    EXPECT_EQ(log, (std::vector<std::string>{"first.destroy", "last.destroy"}));
}

TEST(SystemsPipeline, PhasesOutOfTurnAreRefused)
{
    Ecs::World world;
    Ecs::Systems systems(world);
    std::vector<std::string> log;
    EXPECT_THROW(systems.Run(), std::logic_error);
    // A null system is refused as a bad argument, not as a wrong phase, and the pipeline still
    // accepts the next Add.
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
    void Run() override
    {
        for (int i : _moving->Pass()) {
            _moving->Get<Cube>(i).Value += static_cast<int>(_moving->Get<Velocity>(i).Speed);
            if (_moving->Get<Cube>(i).Value >= 10)
                _moving->GetEntity(i).Erase<Velocity>();
        }
    }

private:
    // Required, so Run can use it unchecked: Init throws when it cannot be filled.
    ECS_NEED(MovingCubes, _moving);
};

TEST(SystemsPipeline, InjectedFilterSeesTheWorldsEntities)
{
    Ecs::World world;
    Ecs::Systems systems(world);
    systems.Add<MoveSystem>();
    systems.Init();
    const Ecs::Entity fast = world.NewEntity();
    fast.GetOrEmplace<Cube>();
    fast.GetOrEmplace<Velocity>().Speed = 4;
    for (int frame = 0; frame < 5; ++frame)
        systems.Run();
    EXPECT_EQ(fast.GetOrEmplace<Cube>().Value, 12);
    EXPECT_FALSE(fast.Has<Velocity>());
    EXPECT_EQ(world.GetFilter<StillCubes>().GetEntity(0), fast);
}

} // namespace
