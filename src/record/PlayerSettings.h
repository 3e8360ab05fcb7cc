// The settings the player changes in the game (music and effect volume, the language of the
// texts, fullscreen): applied at once and written to settings.json in the data folder, where the
// next start reads them. Only what the player changed becomes permanent: a language or window
// given on the command line for one run is not written to the file.
//
// Lives on the run-long manager object; start-up fills `effective` (the settings in force),
// `file` and the fullscreen hook, which reaches the window when there is one.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "app/SingleInstance.h"
#include "platform/app/Settings.h"
#include "platform/core/Component.h"

namespace cb {

class PlayerSettings : public Component, public SingleInstance<PlayerSettings> {
public:
    PlayerSettings() { ClaimInstance(this); }

    // Volume steps of the settings panel.
    static constexpr float kVolumeStep = 0.1f;

    // The settings in force for this run.
    Settings effective;
    // The settings file the changes go to; empty: changes apply but are not kept.
    std::filesystem::path file;
    // Switches the window to fullscreen or back; unset when there is no window.
    std::function<void(bool on)> applyFullscreen;

    // Binds the file (reading what it holds, so that saving keeps it) and the settings in force.
    void Bind(const std::filesystem::path& settingsFile, const Settings& inForce);

    // Each applies the change at once and saves; false when the file could not be written (the
    // change still applies for this run). Volumes are held within 0..1.
    bool SetMusicVolume(float volume);
    bool SetSoundVolume(float volume);
    // "en" or "zh"; the texts on screen change language at once. Anything else is refused.
    bool SetLanguage(const std::string& language);
    bool SetFullscreen(bool on);

    // A volume moved by `steps` volume steps, held within 0..1 and kept on whole steps.
    static float StepVolume(float volume, int steps);

    static void Register();

private:
    bool Save();
    Settings _saved;  // what the file holds, with the player's changes
};

}  // namespace cb
