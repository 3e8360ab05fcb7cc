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

std::string ListText(const std::vector<int32_t>& entries) {
    std::string text = "[";
    for (size_t i = 0; i < entries.size(); ++i) text += (i ? ", " : "") + std::to_string(entries[i]);
    return text + "]";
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

void GameRecord::KeepBroken(const char* key, const std::string& what, const std::string& loadsAs) {
    // The first free backup key: an earlier backup is never replaced.
    std::string backup = std::string(key) + ".broken";
    auto taken = [&](const std::string& name) {
        if (_store && _store->HasKey(name)) return true;
        for (const PendingBackup& p : _pendingBackups)
            if (p.backup == name) return true;
        return false;
    };
    for (int n = 2; taken(backup); ++n) backup = std::string(key) + ".broken." + std::to_string(n);
    _pendingBackups.push_back({key, backup});
    Log::Warningf(
        "Player record: the stored value of \"{}\" is broken ({}); it loads as {}; the stored value is "
        "kept as \"{}\"",
        key, what, loadsAs, backup);
}

int32_t GameRecord::LoadInt(const char* key, int32_t fallback, int32_t min) {
    if (!_store || !_store->HasKey(key)) return fallback;
    int64_t value = _store->GetInt(key, 0);
    // The store answers the default for a key that holds a text: a second default tells them apart.
    if (value == 0 && _store->GetInt(key, 1) == 1) {
        KeepBroken(key, "a text where a number belongs", std::to_string(fallback));
        return fallback;
    }
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
        KeepBroken(key, std::to_string(value) + " is beyond 32 bits", std::to_string(fallback));
        return fallback;
    }
    if (value < min) {
        KeepBroken(key, std::to_string(value) + " is below " + std::to_string(min), std::to_string(fallback));
        return fallback;
    }
    return static_cast<int32_t>(value);
}

std::optional<std::string> GameRecord::LoadText(const char* key, const std::string& fallback) {
    if (!_store || !_store->HasKey(key)) return std::nullopt;
    std::string text = _store->GetString(key, "");
    if (text.empty() && _store->GetString(key, "?") == "?") {
        KeepBroken(key, "a number where a text belongs", fallback);
        return std::nullopt;
    }
    return text;
}

bool GameRecord::ResetProgress() {
    const int32_t played = gameCount;
    PreferenceStore* store = _store;
    // Broken stored values still get their backup copies with this save.
    std::vector<PendingBackup> backups = std::move(_pendingBackups);
    *this = GameRecord();
    _store = store;
    _pendingBackups = std::move(backups);
    gameCount = played;
    strength = GameConst().MAX_STRENGTH_COUNT;
    strengthCountDownStart = Util::GetCurrentUTCSecond();
    unlockStageStates = {100};
    return Save();
}

bool GameRecord::Load() {
    const Const& c = GameConst();
    const int64_t now = Util::GetCurrentUTCSecond();
    if (!_store) Log::Error("Player record: no preference store; the record starts from its defaults");

    // Every value that is broken or out of its range loads as its default, or for lists as the
    // entries that can still be read; the stored original is copied to a backup key by the first
    // save, in the same transaction, so nothing of it is lost.
    _pendingBackups.clear();
    styleId = LoadInt(K::fightStyle, 0, 0);
    gameCount = LoadInt(K::gameCount, 0, 0);
    exp = LoadInt(K::exp, 0, 0);
    diamond = LoadInt(K::diamond, 0, 0);
    gold = LoadInt(K::gold, 0, 0);
    strength = LoadInt(K::strength, c.MAX_STRENGTH_COUNT, 0);

    unlockStageStates.clear();
    if (auto text = LoadText(K::unlockStageStates, "[100]")) {
        if (auto entries = record_text::DecodeStageStates(*text)) {
            unlockStageStates = std::move(*entries);
        } else {
            unlockStageStates = record_text::SalvageStageStates(*text);
            KeepBroken(K::unlockStageStates, Excerpt(*text),
                       unlockStageStates.empty() ? "[100]" : ListText(unlockStageStates));
        }
    }
    // No entries at all: stage 1 is unlocked, no wave recorded.
    if (unlockStageStates.empty()) unlockStageStates.push_back(100);

    supportInfos.clear();
    if (auto text = LoadText(K::supportInfo, "no supports")) {
        auto map = record_text::DecodeIntMap(*text);
        const bool levelsInRange =
            map && std::all_of(map->begin(), map->end(), [](const auto& entry) { return entry.second >= 0; });
        if (map && levelsInRange) {
            supportInfos = std::move(*map);
        } else {
            for (const auto& [support, level] : record_text::SalvageIntMap(*text))
                if (level >= 0) supportInfos.Set(support, level);
            KeepBroken(K::supportInfo, Excerpt(*text),
                       supportInfos.empty() ? "no supports" : record_text::EncodeIntMap(supportInfos));
        }
    }

    guideRecord.clear();
    if (auto text = LoadText(K::guide, "no guide steps")) {
        auto map = record_text::DecodeIntMap(*text);
        const bool readable = map.has_value();
        if (!map) map = record_text::SalvageIntMap(*text);
        for (const auto& [guide, value] : *map) guideRecord.Set(static_cast<GuideEnum>(guide), value);
        if (!readable)
            KeepBroken(K::guide, Excerpt(*text),
                       map->empty() ? "no guide steps" : record_text::EncodeIntMap(*map));
    }

    strengthCountDownStart = now;
    if (auto text = LoadText(K::strengthCountDownStart, "the current time")) {
        if (auto start = record_text::DecodeInt64(*text)) {
            strengthCountDownStart = *start;
        } else {
            KeepBroken(K::strengthCountDownStart, Excerpt(*text), "the current time");
        }
    }

    progressRewardsGeted.clear();
    if (auto text = LoadText(K::progressRewardGeted, "no claimed rewards")) {
        if (auto keys = record_text::DecodeRewardKeys(*text)) {
            progressRewardsGeted = std::move(*keys);
        } else {
            progressRewardsGeted = record_text::SalvageRewardKeys(*text);
            KeepBroken(K::progressRewardGeted, Excerpt(*text),
                       progressRewardsGeted.empty() ? "no claimed rewards"
                                                    : record_text::EncodeRewardKeys(progressRewardsGeted));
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
    // Broken originals first, into their backup keys, before anything replaces them.
    bool backedUp = true;
    for (const PendingBackup& p : _pendingBackups)
        if (backedUp && s.HasKey(p.key)) backedUp = s.CopyValue(p.key, p.backup);
    // In this order; the store refuses the rest of a batch once one write has failed.
    const bool written =
        backedUp && s.SetInt(K::gameCount, gameCount) && s.SetInt(K::exp, exp) &&
        s.SetInt(K::strength, strength) && s.SetInt(K::diamond, diamond) && s.SetInt(K::gold, gold) &&
        s.SetInt(K::fightStyle, styleId) &&
        s.SetString(K::strengthCountDownStart, record_text::EncodeInt64(strengthCountDownStart)) &&
        s.SetString(K::unlockStageStates, record_text::EncodeStageStates(unlockStageStates)) &&
        s.SetString(K::supportInfo, record_text::EncodeIntMap(supportInfos)) &&
        s.SetString(K::guide, record_text::EncodeIntMap(guides)) &&
        s.SetString(K::progressRewardGeted, record_text::EncodeRewardKeys(progressRewardsGeted));
    if (written && tx.Commit()) {
        _pendingBackups.clear();
        return true;
    }
    Log::Error("Player record: the save failed; the stored record is the previous one");
    return false;
}

}  // namespace cb
