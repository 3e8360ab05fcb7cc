/*
 * Saves requested frames as PNG files while the engine runs. RenderSystem calls Capture once a
 * frame is drawn; due requests leave `_requests`, share one picture, and end up in `_results`. The
 * render system must outlive this object, whose destructor still uses it.
 */
#include "platform/render/ScreenshotService.h"

#include <algorithm>

#include "platform/app/Engine.h"
#include "platform/log/Log.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SdlRenderer.h"

namespace cb {

ScreenshotService::ScreenshotService(RenderSystem& render, std::vector<ScreenshotRequest> requests)
    : _render(render), _requests(std::move(requests)) {
    if (_requests.empty()) return;
    _captureId = _render.AddFrameCapture([this](Renderer& drawn) { Capture(drawn); });
}

ScreenshotService::~ScreenshotService() {
    // The registered function holds `this`, so it must not outlive the service.
    if (_captureId) _render.RemoveFrameCapture(_captureId);
    for (const ScreenshotRequest& r : _requests)
        Log::Warningf("Screenshot of frame {} was not taken ({}): the run ended after {} frames", r.frame,
                      r.file, _render.engine().clock.frameCount());
}

void ScreenshotService::Capture(Renderer& drawn) {
    uint64_t count = _render.engine().clock.frameCount();
    // Frame numbers are the count minus one, so a count of 3 is frame 2; a count of 0 would wrap
    // around.
    if (count == 0) return;
    int64_t frame = static_cast<int64_t>(count - 1);
    // Moves due requests to the back, keeping their order: at frame 5, {5, 10, 5} becomes {10, 5,
    // 5}.
    auto due = std::stable_partition(_requests.begin(), _requests.end(),
                                     [frame](const ScreenshotRequest& r) { return r.frame != frame; });
    if (due == _requests.end()) return;
    // Copied before the erase, which destroys these elements.
    std::vector<ScreenshotRequest> now(due, _requests.end());
    _requests.erase(due, _requests.end());

    std::optional<Image> picture;
    std::string why;
    if (drawn.drawsPixels()) {
        picture = drawn.ReadPixels();
        if (!picture) why = "the frame could not be read back";
    } else {
        PixelSize size = drawn.OutputSize();
        // Kept between captures and rebuilt only when the size changes.
        if (!_offscreen || _offscreen->OutputSize() != size)
            _offscreen = SdlRenderer::CreateOffscreen(size, &why);
        if (_offscreen) {
            // DrawWorld runs no captures, so this cannot re-enter Capture.
            _render.DrawWorld(*_offscreen);
            picture = _offscreen->ReadPixels();
            _offscreen->Present();
            if (!picture) why = "the offscreen frame could not be read back";
        }
    }

    for (const ScreenshotRequest& r : now) {
        Result result{r.frame, r.file, false, why};
        if (picture) {
            std::string error;
            result.written = SavePng(*picture, r.file, &error);
            result.error = result.written ? "" : error;
        }
        if (result.written)
            Log::Infof("Screenshot of frame {} written to {} ({}x{})", r.frame, r.file, picture->width,
                       picture->height);
        else
            Log::Errorf("Screenshot of frame {} could not be written to {}: {}", r.frame, r.file,
                        result.error);
        _results.push_back(std::move(result));
    }
    // Once nothing is left to take, later frames skip this call; the zero id tells the destructor
    // it is already removed.
    if (_requests.empty() && _captureId) {
        _render.RemoveFrameCapture(_captureId);
        _captureId = 0;
    }
}

}  // namespace cb
