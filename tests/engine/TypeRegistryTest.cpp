/*
 * Registers a few small types with the engine's type registry and checks what comes back: whether
 * a type can be created as a component or an asset, which fields it lists, and how JSON is read
 * into it. The static Describe functions supply the fields during Register, and the fixture
 * repeats the registration before each test. The tests then look a type up by name or by typeid,
 * and either compare its field list or read an object through it. The registry comes from
 * Instance(), so the tests share it instead of building their own.
 */
#include "engine/Assets.h"
#include "engine/Reflection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Types list their own fields in a Describe beside their declaration; the registry is built
// from one list of which types exist.
namespace {

struct Spot {
    int32_t Row = 0;
    static void Describe(Engine::TypeBuilder<Spot>& type) { type.Field("Row", &Spot::Row).Required(); }
};

class Palette final : public Engine::Asset {
public:
    float Warmth = 0.0f;
    static void Describe(Engine::TypeBuilder<Palette>& type)
    {
        type.Field("Warmth", &Palette::Warmth, Engine::Range<float>{0.0f, 1.0f});
    }
};

class Lamp : public Engine::Component {
public:
    float Glow = 0.0f;
    std::string Name;
    static void Describe(Engine::TypeBuilder<Lamp>& type)
    {
        // Required() applies to the field added just before it: Name becomes required, while Glow
        // stays optional.
        type.Field("Glow", &Lamp::Glow, Engine::Range<float>{0.0f, 10.0f}).Field("Name", &Lamp::Name).Required();
    }
};

class FlickeringLamp final : public Lamp {
public:
    int32_t Flickers = 0;
    static void Describe(Engine::TypeBuilder<FlickeringLamp>& type)
    {
        // Base<Lamp>() takes over Lamp's fields with their flags before Flickers is added, so the
        // list runs Glow, Name, Flickers.
        type.Base<Lamp>().Field("Flickers", &FlickeringLamp::Flickers);
    }
};

// Has no Describe, yet it can be registered all the same and ends up with an empty field list.
class Marker final : public Engine::Component {};

// The file context handed to ReadFields. The JSON read here holds plain numbers and strings, so no
// lookup is expected, and one that does happen throws FieldError.
struct ReadNothing final : Engine::ReadContext {
    Engine::Asset& AssetByName(std::string_view, const std::type_info&) override { throw Engine::FieldError("no"); }
    const Engine::Template& TemplateByName(std::string_view) override { throw Engine::FieldError("no"); }
    Engine::Asset& AdoptInlineAsset(std::unique_ptr<Engine::Asset>) override { throw Engine::FieldError("no"); }
    void Later(std::function<void(ReadContext&)>) override {}
    Engine::SceneObject& ObjectById(std::string_view) override { throw Engine::FieldError("no"); }
};

struct Listed {
    std::string Name;
    bool Required;
};
bool operator==(const Listed& a, const Listed& b) { return a.Name == b.Name && a.Required == b.Required; }
// Lets gtest print a failed comparison readably: a required field shows as "Name!", an optional
// one as "Glow".
std::ostream& operator<<(std::ostream& out, const Listed& f) { return out << f.Name << (f.Required ? "!" : ""); }

std::vector<Listed> FieldsOf(const Engine::TypeInfo& info)
{
    std::vector<Listed> out;
    for (const Engine::FieldInfo& f : info.Fields)
        out.push_back({f.Name, f.Required});
    return out;
}

class TypeRegistryTest : public ::testing::Test {
protected:
    TypeRegistryTest()
    {
        // Twice, as start-up may: the second pass starts each field list afresh.
        for (int pass = 0; pass < 2; ++pass) {
            registry.Register<Spot>("RegistrySpot");
            registry.Register<Palette>("RegistryPalette");
            registry.Register<Lamp>("RegistryLamp");
            registry.Register<FlickeringLamp>("RegistryFlickeringLamp");
            registry.Register<Marker>("RegistryMarker");
        }
    }
    // The initializer here runs before the constructor's body, which already registers through
    // this reference.
    Engine::TypeRegistry& registry = Engine::TypeRegistry::Instance();
};

TEST_F(TypeRegistryTest, EachTypeIsRegisteredAsWhatItIsWithTheFieldsItsDescribeLists)
{
    struct Case {
        const char* Name;
        bool Component;
        bool Asset;
        std::vector<Listed> Fields;
    };
    const Case cases[] = {
        {"RegistrySpot", false, false, {{"Row", true}}},
        {"RegistryPalette", false, true, {{"Warmth", false}}},
        {"RegistryLamp", true, false, {{"Glow", false}, {"Name", true}}},
        // The base's fields first, as they were taken over.
        {"RegistryFlickeringLamp", true, false, {{"Glow", false}, {"Name", true}, {"Flickers", false}}},
        {"RegistryMarker", true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const Engine::TypeInfo* info = registry.Find(c.Name);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(static_cast<bool>(info->CreateComponent), c.Component);
        EXPECT_EQ(static_cast<bool>(info->CreateAsset), c.Asset);
        EXPECT_EQ(FieldsOf(*info), c.Fields);
    }
}

TEST_F(TypeRegistryTest, ADerivedTypeReadsItsBasesFieldsIntoItsBasePart)
{
    const Engine::TypeInfo& info = registry.Get(typeid(FlickeringLamp));
    FlickeringLamp lamp;
    ReadNothing context;
    info.ReadFields(&lamp, Engine::Json::parse(R"({"Glow": 2.5, "Name": "hall", "Flickers": 3})"), context);
    EXPECT_FLOAT_EQ(lamp.Glow, 2.5f);
    EXPECT_EQ(lamp.Name, "hall");
    EXPECT_EQ(lamp.Flickers, 3);
    // The base's bounds come with its fields.
    EXPECT_THROW(info.ReadFields(&lamp, Engine::Json::parse(R"({"Glow": 11})"), context), Engine::FieldError);
}

} // namespace
