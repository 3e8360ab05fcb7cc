// Storage of the player record: the keys, their defaults, Load (with the energy catch-up) and Save.
// The rules that change the record are in GameRecordRules.cpp.
#include "record/GameRecord.h"

#include <algorithm>
#include <limits>

#include "app/Const.h"
#include "app/Util.h"
#include "platform/log/Log.h"
#include "platform/storage/PreferenceStore.h"
#include "record/RecordText.h"

namespace cb {

namespace {

namespace K = GameRecordKeys;

// The stored text, shortened for a log line.
std::string Excerpt(const std::string& text) {
    constexpr size_t kMax = 80;
    if (text.size() <= kMax) return "\"" + text + "\"";
    return "\"" + text.substr(0, kMax) + "\"… (" + std::to_string(text.size()) + " bytes)";
}

void WarnBroken(const char* key, const std::string& what, const std::string& fallback) {
    Log::Warningf("Player record: the stored value of \"{}\" is broken ({}); it loads as {}", key, what,
                  fallback);
}

// a - b, held at the int64 range instead of overflowing.
int64_t SaturatingSub(int64_t a, int64_t b) {
    int64_t result = 0;
    if (__builtin_sub_overflow(a, b, &result)) {
        return b < 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    }
    return result;
}

}  // namespace

int32_t GameRecord::AddClamped(int32_t value, int64_t amount) {
    int64_t sum = 0;
    if (__builtin_add_overflow(static_cast<int64_t>(value), amount, &sum)) {
        sum = amount < 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    }
    sum = std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    return static_cast<int32_t>(sum);
}

int32_t GameRecord::LoadInt(const char* key, int32_t fallback) {
    if (!_store || !_store->HasKey(key)) return fallback;
    int64_t value = _store->GetInt(key, 0);
    // The store answers the default for a key that holds a text: a second default tells them apart.
    if (value == 0 && _store->GetInt(key, 1) == 1) {
        WarnBroken(key, "a text where a number belongs", std::to_string(fallback));
        return fallback;
    }
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
        WarnBroken(key, std::to_string(value) + " is beyond 32 bits", std::to_string(fallback));
        return fallback;
    }
    return static_cast<int32_t>(value);
}

std::optional<std::string> GameRecord::LoadText(const char* key) {
    if (!_store || !_store->HasKey(key)) return std::nullopt;
    std::string text = _store->GetString(key, "");
    if (text.empty() && _store->GetString(key, "?") == "?") {
        WarnBroken(key, "a number where a text belongs", "its default");
        return std::nullopt;
    }
    return text;
}

bool GameRecord::Load() {
    const Const& c = GameConst();
    const int64_t now = Util::GetCurrentUTCSecond();
    if (!_store) Log::Error("Player record: no preference store; the record starts from its defaults");

    styleId = LoadInt(K::fightStyle, 0);
    gameCount = LoadInt(K::gameCount, 0);
    exp = LoadInt(K::exp, 0);
    diamond = LoadInt(K::diamond, 0);
    gold = LoadInt(K::gold, 0);
    strength = LoadInt(K::strength, c.MAX_STRENGTH_COUNT);

    unlockStageStates.clear();
    if (auto text = LoadText(K::unlockStageStates)) {
        if (auto entries = record_text::DecodeStageStates(*text)) {
            unlockStageStates = std::move(*entries);
        } else {
            WarnBroken(K::unlockStageStates, Excerpt(*text), "[100]");
        }
    }
    // No entries at all: stage 1 is unlocked, no wave recorded.
    if (unlockStageStates.empty()) unlockStageStates.push_back(100);

    supportInfos.clear();
    if (auto text = LoadText(K::supportInfo)) {
        if (auto map = record_text::DecodeIntMap(*text)) {
            supportInfos = std::move(*map);
        } else {
            WarnBroken(K::supportInfo, Excerpt(*text), "no supports");
        }
    }

    guideRecord.clear();
    if (auto text = LoadText(K::guide)) {
        if (auto map = record_text::DecodeIntMap(*text)) {
            for (const auto& [guide, value] : *map) guideRecord.Set(static_cast<GuideEnum>(guide), value);
        } else {
            WarnBroken(K::guide, Excerpt(*text), "no guide steps");
        }
    }

    strengthCountDownStart = now;
    if (auto text = LoadText(K::strengthCountDownStart)) {
        if (auto start = record_text::DecodeInt64(*text)) {
            strengthCountDownStart = *start;
        } else {
            WarnBroken(K::strengthCountDownStart, Excerpt(*text), "the current time");
        }
    }

    progressRewardsGeted.clear();
    if (auto text = LoadText(K::progressRewardGeted)) {
        if (auto keys = record_text::DecodeRewardKeys(*text)) {
            progressRewardsGeted = std::move(*keys);
        } else {
            WarnBroken(K::progressRewardGeted, Excerpt(*text), "no claimed rewards");
        }
    }

    // The energy earned while the game was closed. At or above the maximum nothing is touched.
    if (strength < c.MAX_STRENGTH_COUNT) CatchUpStrength(now);

    return Save();
}

void GameRecord::CatchUpStrength(int64_t now) {
    const Const& c = GameConst();
    if (strength >= c.MAX_STRENGTH_COUNT) return;
    const int64_t elapsed = SaturatingSub(now, strengthCountDownStart);
    if (elapsed < 0) {
        // Deliberate: the wall clock has gone back (the device time was changed, or the stored
        // moment came from a clock that ran ahead). A negative interval never takes energy away;
        // the countdown simply restarts from now.
        Log::Infof("Player record: the wall clock is {} s behind the energy countdown; it restarts now",
                   -elapsed);
        strengthCountDownStart = now;
        return;
    }
    if (c.GET_STRENGTH_SEC <= 0) return;  // a constant that makes no sense: no regeneration
    const int64_t units = elapsed / c.GET_STRENGTH_SEC;
    if (units <= 0) return;
    if (units >= static_cast<int64_t>(c.MAX_STRENGTH_COUNT) - strength) {
        strength = c.MAX_STRENGTH_COUNT;
        // Full: the countdown start follows the clock from here on.
        strengthCountDownStart = now;
        return;
    }
    strength += static_cast<int32_t>(units);
    // Deliberate: the countdown start moves on by the whole intervals just paid out, so the part of
    // an interval that has already passed counts toward the next unit, and no interval is paid
    // twice (by a later start or by the home screen's tick).
    strengthCountDownStart += units * c.GET_STRENGTH_SEC;
}

bool GameRecord::Save() {
    if (!_store) {
        if (!_missingStoreLogged) {
            Log::Error("Player record: no preference store; the record is not saved");
            _missingStoreLogged = true;
        }
        return false;
    }
    PreferenceStore& s = *_store;
    PreferenceStore::Transaction tx(s);
    InsertionOrderedMap<int32_t, int32_t> guides;
    for (const auto& [guide, value] : guideRecord) guides.Set(static_cast<int32_t>(guide), value);
    // In this order; the store refuses the rest of a batch once one write has failed.
    const bool written =
        s.SetInt(K::gameCount, gameCount) && s.SetInt(K::exp, exp) && s.SetInt(K::strength, strength) &&
        s.SetInt(K::diamond, diamond) && s.SetInt(K::gold, gold) && s.SetInt(K::fightStyle, styleId) &&
        s.SetString(K::strengthCountDownStart, record_text::EncodeInt64(strengthCountDownStart)) &&
        s.SetString(K::unlockStageStates, record_text::EncodeStageStates(unlockStageStates)) &&
        s.SetString(K::supportInfo, record_text::EncodeIntMap(supportInfos)) &&
        s.SetString(K::guide, record_text::EncodeIntMap(guides)) &&
        s.SetString(K::progressRewardGeted, record_text::EncodeRewardKeys(progressRewardsGeted));
    if (written && tx.Commit()) return true;
    Log::Error("Player record: the save failed; the stored record is the previous one");
    return false;
}

}  // namespace cb
