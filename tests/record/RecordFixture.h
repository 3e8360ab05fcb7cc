// Shared pieces of the record tests: a real preference store in a temporary folder, an engine whose
// wall clock the test sets, and a small data manager built from inline table texts.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "app/Util.h"
#include "config/ConfigLoader.h"
#include "config/HeroDataManager.h"
#include "platform/app/Engine.h"
#include "platform/storage/PreferenceStore.h"
#include "record/GameRecord.h"
#include "record/PlayerStore.h"
#include "support/TempDir.h"

namespace cb::test {

// Every table present and empty unless the test gives its text.
inline std::unique_ptr<HeroDataManager> MakeData(const std::map<std::string, std::string>& tables) {
    std::map<std::string, std::string> texts;
    for (const char* name : ConfigLoader::kTableNames) texts[name] = R"({"Data": []})";
    for (const auto& [name, text] : tables) texts[name] = text;
    auto data = std::make_unique<HeroDataManager>();
    bool ok = data->Init([texts](const std::string& name) -> std::optional<std::string> {
        auto it = texts.find(name);
        if (it == texts.end()) return std::nullopt;
        return it->second;
    });
    EXPECT_TRUE(ok) << data->m_configLoader->LastError();
    return data;
}

class RecordTest : public ::testing::Test {
protected:
    // 2023-11-14 22:13:20 UTC.
    static constexpr int64_t kStartUnix = 1700000000;

    void SetUp() override {
        SetWallClock(kStartUnix);
        Reopen();
    }

    // Sets the wall clock to a unix time; Now() then reads it in record seconds.
    void SetWallClock(int64_t unixSeconds) {
        engine.clock.UseSimulatedWallClock(static_cast<double>(unixSeconds));
    }
    void Advance(int64_t seconds) {
        SetWallClock(Util::GetCurrentUTCSecond() - Util::kUnixEpochInCalendarSeconds + seconds);
    }
    static int64_t Now() { return Util::GetCurrentUTCSecond(); }

    // Closes and reopens the store file, as a new start of the game does.
    void Reopen() {
        store.reset();
        std::string error;
        store = OpenPlayerStore(dir.Path(), &error);
        ASSERT_NE(store, nullptr) << error;
    }

    // A record loaded from the store as at start-up.
    GameRecord Loaded() {
        GameRecord record(store.get());
        EXPECT_TRUE(record.Load());
        return record;
    }

    Engine engine;
    TempDir dir;
    std::unique_ptr<PreferenceStore> store;
};

}  // namespace cb::test
