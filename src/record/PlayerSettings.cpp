/*
 * Keeps the settings in two copies, the ones in force and the ones to be written, and changes both
 * together. Each setter stores its value, passes it on to the audio device, hero data or window
 * hook when there is one, and returns the result of Save. Bind has to come first, because Save
 * returns false while the path is empty.
 */
#include "record/PlayerSettings.h"

#include <algorithm>
#include <cmath>

#include "config/HeroDataManager.h"
#include "platform/audio/AudioDevice.h"
#include "platform/log/Log.h"
#include "platform/scene/ComponentRegistry.h"

namespace cb {

void PlayerSettings::Bind(const std::filesystem::path& settingsFile, const Settings& inForce) {
    file = settingsFile;
    effective = inForce;
    // Save writes the whole of _saved, so starting from the file's own contents keeps a run-only
    // value in inForce off the disk when some other setting changes.
    _saved = file.empty() ? inForce : LoadSettingsFile(file);
}

float PlayerSettings::StepVolume(float volume, int steps) {
    // Rounding to a whole step first keeps float error from building up: 0.34 moved by 1 becomes
    // 3, then 4, and gives 0.4.
    const float stepsNow = std::round(std::clamp(volume, 0.0f, 1.0f) / kVolumeStep);
    const float moved =
        std::clamp(stepsNow + static_cast<float>(steps), 0.0f, std::round(1.0f / kVolumeStep));
    return moved * kVolumeStep;
}

bool PlayerSettings::SetMusicVolume(float volume) {
    volume = std::clamp(volume, 0.0f, 1.0f);
    effective.musicVolume = _saved.musicVolume = volume;
    if (AudioDevice* audio = AudioDevice::Active()) audio->SetMusicVolume(volume);
    return Save();
}

bool PlayerSettings::SetSoundVolume(float volume) {
    volume = std::clamp(volume, 0.0f, 1.0f);
    effective.soundVolume = _saved.soundVolume = volume;
    if (AudioDevice* audio = AudioDevice::Active()) audio->SetVolume(volume);
    return Save();
}

bool PlayerSettings::SetLanguage(const std::string& language) {
    if (language != "en" && language != "zh") {
        Log::Warningf("Settings: unknown language '{}'", language);
        return false;
    }
    effective.language = _saved.language = language;
    if (HeroDataManager* data = HeroDataManager::Instance()) data->SetSystemLanguage(language);
    return Save();
}

bool PlayerSettings::SetFullscreen(bool on) {
    effective.fullscreen = _saved.fullscreen = on;
    if (applyFullscreen) applyFullscreen(on);
    return Save();
}

bool PlayerSettings::Save() {
    if (file.empty()) return false;
    return _saved.Save(file);
}

void PlayerSettings::Register() {
    ComponentRegistry::Instance().Register<PlayerSettings>("PlayerSettings");
}

}  // namespace cb
