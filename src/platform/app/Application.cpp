/*
 * Prepares a run in a fixed order and then hands the engine to one of two frame loops. Init must
 * return no exit code before engine() or Run() is used, because it creates the engine as its last
 * big step. The folder lock is taken before the log and the settings are touched.
 */
#include "platform/app/Application.h"

#include <unistd.h>

#include <chrono>
#include <iostream>

#include "platform/app/DataFolder.h"
#include "platform/app/DataFolderLock.h"
#include "platform/log/Log.h"
#include "platform/log/RepeatedLog.h"
#include "platform/random/Random.h"

namespace cb {

namespace {
double RealUtcSeconds() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}
}  // namespace

Application::Application() = default;

// The engine goes first, while its last messages can still reach the log, and held-back repeats
// are flushed before the file closes. The lock is released after this body, so another game cannot
// enter the folder while the log is open.
Application::~Application() {
    _engine.reset();
    RepeatedLog::Flush();
    Log::CloseFile();
}

// Exit codes: 0 after help, 2 for a bad command line, 3 when the data folder or its lock cannot be
// had.
std::optional<int> Application::Init(int argc, const char* const* argv) {
    CommandLineResult parsed = ParseCommandLine(argc, argv);
    if (auto code = FinishCommandLine(parsed, std::cout, std::cerr)) return code;
    _options = parsed.options;

    DataFolderResult folder = PrepareDataFolder(_options.dataDir);
    if (!folder.Ok()) {
        std::cerr << "chainblaze: " << folder.error << "\n";
        return 3;
    }
    _dataFolder = folder.path;
    // One game per folder, taken before anything in it is read or written (the log included).
    std::string lockError;
    _lock = DataFolderLock::Acquire(_dataFolder, &lockError);
    if (!_lock) {
        std::cerr << "chainblaze: " << lockError << "\n";
        return 3;
    }
    if (!Log::OpenFile((_dataFolder / "game.log").string()))
        Log::Warningf("Cannot write the log file in {}", _dataFolder.string());
    _settings = ResolveSettings(_dataFolder, _options);

    // Seeded before the engine exists, so nothing drawn during its construction escapes the seed.
    if (_options.seed) Random::Instance().Seed(*_options.seed);
    _engine = std::make_unique<Engine>();
    if (_options.headless) _engine->clock.UseSimulatedWallClock(RealUtcSeconds());
    Log::Infof("Chainblaze {} starting; data folder {}", CB_VERSION, _dataFolder.string());
    return std::nullopt;
}

std::filesystem::path Application::ExecutableFolder() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::filesystem::current_path();
    return exe.parent_path();
}

std::filesystem::path Application::PackagedArchivePath() const {
    if (_options.archive) return *_options.archive;
    return ExecutableFolder() / "res.pakvoab";
}

FrameStats Application::Run() {
    // --max-frames is at least 1, so 0 can only mean that the option was not given.
    uint64_t maxFrames = _options.maxFrames ? static_cast<uint64_t>(*_options.maxFrames) : 0;
    if (headless()) {
        // Headless runs use the simulated clock everywhere, wall clock included.
        if (!_engine->clock.simulatedWallClock()) _engine->clock.UseSimulatedWallClock(RealUtcSeconds());
        return FrameLoop::RunHeadless(*_engine, maxFrames);
    }
    return FrameLoop::RunRealTime(*_engine, kTargetFps, maxFrames, _window->pump);
}

}  // namespace cb
