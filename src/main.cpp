// Chainblaze entry point.
#include "platform/app/Engine.h"
#include "platform/app/FrameLoop.h"

int main() {
    cb::Engine engine;
    cb::FrameLoop::RunHeadless(engine, 1);
    return 0;
}
