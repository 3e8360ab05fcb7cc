// Draws a laid-out canvas into a renderer: the node tree in hierarchy order (parents first, later
// siblings on top), each active node's UI elements in component order.
#pragma once

namespace cb {

class Canvas;
class Renderer;
class UiSystem;

class UiRenderer {
public:
    explicit UiRenderer(UiSystem& ui) : _ui(ui) {}
    void DrawCanvas(Canvas& canvas, Renderer& out);

private:
    UiSystem& _ui;
};

}  // namespace cb
