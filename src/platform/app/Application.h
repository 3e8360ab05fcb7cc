// Brings a run up to the point where the game takes over — command line, data folder, settings,
// log file, random seed, the engine — and then drives its frames: fixed steps when headless, real
// frame time at 60 fps when a window backend is present.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "platform/app/CommandLine.h"
#include "platform/app/DataFolderLock.h"
#include "platform/app/Engine.h"
#include "platform/app/FrameLoop.h"
#include "platform/app/Settings.h"

namespace cb {

// What a window backend gives the frame loop: a pump run before every frame that returns false
// once the window has been closed.
struct WindowBackend {
    std::function<bool()> pump;
};

class Application {
public:
    static constexpr double kTargetFps = 60.0;

    Application();
    ~Application();

    // Returns an exit code when the run must stop here (help, bad command line, no data folder, or
    // another game already running on the data folder).
    std::optional<int> Init(int argc, const char* const* argv);

    const LaunchOptions& options() const { return _options; }
    const Settings& settings() const { return _settings; }
    const std::filesystem::path& dataFolder() const { return _dataFolder; }
    bool headless() const { return _options.headless || !_window; }
    Engine& engine() { return *_engine; }

    // The packaged archive: --archive, else res.pakvoab next to the game binary.
    std::filesystem::path PackagedArchivePath() const;
    static std::filesystem::path ExecutableFolder();

    void SetWindowBackend(std::unique_ptr<WindowBackend> window) { _window = std::move(window); }
    // Runs frames until the game quits, the window closes or --max-frames is reached.
    FrameStats Run();

private:
    std::unique_ptr<DataFolderLock> _lock;  // held until the application is gone
    LaunchOptions _options;
    Settings _settings;
    std::filesystem::path _dataFolder;
    std::unique_ptr<WindowBackend> _window;
    std::unique_ptr<Engine> _engine;
};

}  // namespace cb
