// --screenshot FRAME:FILE: once frame FRAME has been drawn, its picture is written to FILE as a
// PNG and the run goes on. Frames count from 0 (the first frame the engine runs is frame 0).
//
// With a window the picture is read back from the window's renderer before it is presented. In a
// headless run nothing is drawn, so that frame alone is drawn again offscreen with the software
// renderer at the headless output size (the window size from the settings).
//
// A file that cannot be written is reported as an error and the run goes on. Requests for frames
// the run never reached are reported as warnings when the service ends.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/app/CommandLine.h"

namespace cb {

class RenderSystem;
class Renderer;
class SdlRenderer;

class ScreenshotService {
public:
    struct Result {
        int64_t frame = 0;
        std::string file;
        bool written = false;
        std::string error;  // why not, when not written
    };

    ScreenshotService(RenderSystem& render, std::vector<ScreenshotRequest> requests);
    ~ScreenshotService();
    ScreenshotService(const ScreenshotService&) = delete;
    ScreenshotService& operator=(const ScreenshotService&) = delete;

    // Requests not yet taken.
    size_t pending() const { return _requests.size(); }
    // Every request taken so far, in the order taken.
    const std::vector<Result>& results() const { return _results; }

private:
    void Capture(Renderer& drawn);

    RenderSystem& _render;
    std::vector<ScreenshotRequest> _requests;
    std::vector<Result> _results;
    std::unique_ptr<SdlRenderer> _offscreen;
    int _captureId = 0;
};

}  // namespace cb
