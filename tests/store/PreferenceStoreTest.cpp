/*
 * Each test below is written once against IPreferenceStore and compiled for every kind in
 * StoreKinds, which supplies Open and a flag for reopening. The tests write through Writer() and
 * read through Reader(), which for the reopening kind closes the store and opens another on the
 * same scratch directory. A reference to the store is therefore good only until the next Reader()
 * call. After each test the fixture also checks the captured log, so a store can fail even when
 * its values all read back correctly.
 */
#include "engine/MemoryPreferenceStore.h"
#include "store/SqlitePreferenceStore.h"

#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/ScratchFiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// The rules every preference store keeps, run over each implementation. The SQLite store
// runs twice: once reading back from the same object, and once from a store opened anew
// before every read, which is what the player sees after a restart.

namespace {

using Engine::IPreferenceStore;
using Engine::LogLevel;
using Engine::Testing::ScratchDirectory;

struct InMemory {
    static constexpr bool ReopensBeforeReading = false;
    static std::unique_ptr<IPreferenceStore> Open(const std::filesystem::path&)
    {
        return std::make_unique<Engine::MemoryPreferenceStore>();
    }
};

struct OnDisk {
    static constexpr bool ReopensBeforeReading = false;
    static std::unique_ptr<IPreferenceStore> Open(const std::filesystem::path& directory)
    {
        return Engine::SqlitePreferenceStore::Open(directory);
    }
};

// Open is inherited and only the flag is hidden by a new one. The fixture looks the flag up on
// Kind itself, so it sees true here and false for OnDisk.
struct OnDiskAfterRestart : OnDisk {
    static constexpr bool ReopensBeforeReading = true;
};

template <typename Kind>
class PreferenceContractTest : public testing::Test {
protected:
    void SetUp() override
    {
        _store = Kind::Open(_directory.Path());
        ASSERT_NE(_store, nullptr);
    }

    // Nothing in the contract is a failure, so a store that logs a warning or an error here
    // got something wrong (a value it could not bind, a row it could not read back).
    void TearDown() override
    {
        EXPECT_EQ(_capture.Count(LogLevel::Warning), 0u);
        EXPECT_EQ(_capture.Count(LogLevel::Error), 0u);
    }

    IPreferenceStore& Writer() { return *_store; }

    IPreferenceStore& Reader()
    {
        if constexpr (Kind::ReopensBeforeReading) {
            // The old store must be gone before the new one opens, since an open store holds its
            // file. Assigning the result of Open directly would run Open while the old store was
            // still alive.
            _store.reset();
            _store = Kind::Open(_directory.Path());
        }
        return *_store;
    }

private:
    // Order matters: the capture is constructed before SetUp opens the store, and members are
    // destroyed in reverse, so the store closes before its directory object goes.
    Engine::LogCapture _capture;
    ScratchDirectory _directory;
    std::unique_ptr<IPreferenceStore> _store;
};

using StoreKinds = testing::Types<InMemory, OnDisk, OnDiskAfterRestart>;

class StoreKindNames {
public:
    // The types are compared exactly, so OnDiskAfterRestart does not match its base OnDisk and
    // falls to the last branch. A further kind in StoreKinds would land there too and share that
    // name unless given a branch of its own.
    template <typename Kind>
    static std::string GetName(int)
    {
        if constexpr (std::is_same_v<Kind, InMemory>)
            return "Memory";
        else if constexpr (std::is_same_v<Kind, OnDisk>)
            return "Sqlite";
        else
            return "SqliteReopened";
    }
};

TYPED_TEST_SUITE(PreferenceContractTest, StoreKinds, StoreKindNames);

TYPED_TEST(PreferenceContractTest, MissingKeyReadsAsTheCallersDefault)
{
    this->Writer().SetInt("present", 1);
    auto& store = this->Reader();
    EXPECT_FALSE(store.HasKey("absent"));
    EXPECT_EQ(store.GetInt("absent", 7), 7);
    EXPECT_EQ(store.GetInt("absent", -3), -3);
    EXPECT_EQ(store.GetString("absent", "fallback"), "fallback");
    EXPECT_EQ(store.GetString("absent", ""), "");
}

TYPED_TEST(PreferenceContractTest, IntsRoundTripAcrossTheWholeRange)
{
    const int32_t values[] = {
        0, 1, -1, 123456, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
    for (int32_t value : values) {
        // Each value is read back before the next one overwrites it, so the reopening kind
        // restarts six times here. The default of 7 is not among the values, so a lost value
        // cannot pass for a stored one.
        this->Writer().SetInt("number", value);
        auto& store = this->Reader();
        EXPECT_TRUE(store.HasKey("number"));
        EXPECT_EQ(store.GetInt("number", 7), value);
    }
}

TYPED_TEST(PreferenceContractTest, StringsRoundTripByteForByte)
{
    // A hex escape takes in every hex digit after it, so a letter such as c or d right behind one
    // has to be an escape too (\x63, \x64).
    const std::vector<std::string> values = {
        "",
        "12",
        "hello world",
        "\xc3\xbcn\xc3\xaf\x63\xc3\xb8\x64\xc3\xa9 \xe2\x9c\x93 \xe6\xbc\xa2\xe5\xad\x97 \xf0\x9f\x99\x82",
        "line\nbreak\ttab",
        "it's \"quoted\"",
        "x'); DROP TABLE preferences;--",
        std::string(5000, 'x'),
    };
    for (std::size_t i = 0; i < values.size(); ++i)
        this->Writer().SetString("text." + std::to_string(i), values[i]);
    // The empty value also arrives as a default-constructed view, whose data pointer is null.
    this->Writer().SetString("text.null-view", std::string_view());

    auto& store = this->Reader();
    // "<default>" is none of the values, so a stored empty string is told apart from a missing
    // key.
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(store.GetString("text." + std::to_string(i), "<default>"), values[i]) << "value " << i;
    EXPECT_TRUE(store.HasKey("text.null-view"));
    EXPECT_EQ(store.GetString("text.null-view", "<default>"), "");
}

TYPED_TEST(PreferenceContractTest, OverwriteKeepsOnlyTheLatestValue)
{
    this->Writer().SetInt("stars", 1);
    this->Writer().SetInt("stars", 3);
    this->Writer().SetString("name", "first");
    this->Writer().SetString("name", "second");
    auto& store = this->Reader();
    EXPECT_EQ(store.GetInt("stars", 0), 3);
    EXPECT_EQ(store.GetString("name", ""), "second");
}

TYPED_TEST(PreferenceContractTest, ReadingTheOtherKindGivesTheDefault)
{
    this->Writer().SetString("digits", "12");
    this->Writer().SetInt("number", 12);
    {
        auto& store = this->Reader();
        EXPECT_TRUE(store.HasKey("digits"));
        EXPECT_EQ(store.GetInt("digits", -1), -1);
        EXPECT_EQ(store.GetString("digits", "d"), "12");
        EXPECT_TRUE(store.HasKey("number"));
        EXPECT_EQ(store.GetString("number", "d"), "d");
        EXPECT_EQ(store.GetInt("number", -1), 12);
    }

    // Writing the other kind replaces the value and its kind.
    this->Writer().SetInt("digits", 5);
    this->Writer().SetString("number", "five");
    auto& store = this->Reader();
    EXPECT_EQ(store.GetInt("digits", -1), 5);
    EXPECT_EQ(store.GetString("digits", "d"), "d");
    EXPECT_EQ(store.GetString("number", "d"), "five");
    EXPECT_EQ(store.GetInt("number", -1), -1);
}

TYPED_TEST(PreferenceContractTest, DeleteRemovesOnlyThatKey)
{
    this->Writer().SetInt("level", 4);
    this->Writer().SetString("levelName", "four");
    // "level" is a prefix of "levelName", so a delete that matched by prefix would take the string
    // as well. Deleting a key that was never written must pass quietly, as TearDown counts
    // warnings.
    this->Writer().DeleteKey("level");
    this->Writer().DeleteKey("never-written");
    {
        auto& store = this->Reader();
        EXPECT_FALSE(store.HasKey("level"));
        EXPECT_EQ(store.GetInt("level", -1), -1);
        EXPECT_FALSE(store.HasKey("never-written"));
        EXPECT_EQ(store.GetString("levelName", ""), "four");
    }

    this->Writer().SetInt("level", 5);
    EXPECT_EQ(this->Reader().GetInt("level", -1), 5);
}

TYPED_TEST(PreferenceContractTest, UnusualKeysAreStoredAsTheirOwnKeys)
{
    // Case, trailing space and LIKE wildcards must not fold keys together; quotes and SQL text
    // must stay data.
    const std::vector<std::string> keys = {
        "",
        " ",
        "level",
        "Level",
        "level ",
        "level.1",
        "%",
        "_",
        "it's",
        "\"quoted\"",
        "x'); DROP TABLE preferences;--",
        "a\\b",
        "\xd0\xba\xd0\xbb\xd1\x8e\xd1\x87",
        "\xf0\x9f\x99\x82",
    };
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // The empty key is written through a default-constructed view, whose data pointer is null.
        const std::string_view key = keys[i].empty() ? std::string_view() : std::string_view(keys[i]);
        // Each key gets its own number, from 100 for the first to 113 for the last. Nothing is
        // read until all are written, so if "level" (102) and "Level" (103) shared a row, "level"
        // would read 103.
        this->Writer().SetInt(key, static_cast<int32_t>(i) + 100);
    }

    auto& store = this->Reader();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_TRUE(store.HasKey(keys[i])) << "key \"" << keys[i] << "\"";
        EXPECT_EQ(store.GetInt(keys[i], -1), static_cast<int32_t>(i) + 100) << "key \"" << keys[i] << "\"";
    }
    EXPECT_FALSE(store.HasKey("LEVEL"));
    EXPECT_FALSE(store.HasKey("level.2"));
}

TYPED_TEST(PreferenceContractTest, BatchedWritesReadBackAtOnceAndStay)
{
    this->Writer().SetInt("bonus", 1);
    {
        IPreferenceStore::Batch outer(this->Writer());
        this->Writer().SetInt("level", 4);
        {
            IPreferenceStore::Batch inner(this->Writer());
            this->Writer().SetString("name", "four");
            this->Writer().DeleteKey("bonus");
            this->Writer().SetInt("level", 5);
        }
        // These reads go through Writer(), as Reader() could replace the store the outer batch was
        // made on. The inner batch has ended and the outer one has not, so the writes must be
        // visible before the whole is finished.
        EXPECT_EQ(this->Writer().GetInt("level", -1), 5);
        EXPECT_EQ(this->Writer().GetString("name", ""), "four");
        EXPECT_FALSE(this->Writer().HasKey("bonus"));
    }
    auto& store = this->Reader();
    EXPECT_EQ(store.GetInt("level", -1), 5);
    EXPECT_EQ(store.GetString("name", ""), "four");
    EXPECT_FALSE(store.HasKey("bonus"));
}

} // namespace
