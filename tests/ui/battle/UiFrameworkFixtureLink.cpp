// The battle screen's tests run in the same headless scene as the UI framework's tests.
#include "../framework/UiFrameworkFixture.cpp"
