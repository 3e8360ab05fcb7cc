// A small scene for the physics tests: one engine with its physics world, shapes made in one line,
// and a journal of every trigger message in the order it arrived ("A enter B": the object A heard
// OnTriggerEnter2D about B's shape).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/app/Engine.h"
#include "platform/core/Layers.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/physics/Rigidbody2D.h"

namespace cb::test {

using Lines = std::vector<std::string>;

struct ContactJournal {
    Lines lines;
    // Swapping with a fresh vector hands over the lines and leaves the journal empty, so the next
    // call returns just what arrived in between.
    Lines Take() {
        Lines out;
        out.swap(lines);
        return out;
    }
};

// Writes every trigger message it hears into the journal; optional hooks run after writing.
class ContactRecorder : public Component {
public:
    // The journal is borrowed, not owned: it must still exist whenever a message arrives.
    explicit ContactRecorder(ContactJournal* journal) : _journal(journal) {}
    std::function<void(Collider2D&)> onEnter, onStay, onExit;

    // The line goes in before the hook runs, so messages the hook itself causes land after it. An
    // unset hook is skipped, since calling an empty std::function throws.
    void OnTriggerEnter2D(Collider2D& other) override {
        Write("enter", other);
        if (onEnter) onEnter(other);
    }
    void OnTriggerStay2D(Collider2D& other) override {
        Write("stay", other);
        if (onStay) onStay(other);
    }
    void OnTriggerExit2D(Collider2D& other) override {
        Write("exit", other);
        if (onExit) onExit(other);
    }

private:
    void Write(const char* what, Collider2D& other) {
        _journal->lines.push_back(gameObject().name + " " + what + " " + other.gameObject().name);
    }
    ContactJournal* _journal;
};

class PhysicsTest : public ::testing::Test {
protected:
    Engine engine;
    // Takes the engine by reference, so it must stay declared below it: members are built in this
    // order and destroyed in reverse.
    PhysicsWorld physics{engine};
    ContactJournal journal;

    GameObject* Object(const std::string& name, Vec2 position, int layer = 0) {
        GameObject* go = engine.world.CreateObject(name);
        go->layer = layer;
        go->transform().SetPosition({position, 0});
        return go;
    }
    ContactRecorder* Record(GameObject* go) { return go->AddComponent<ContactRecorder>(&journal); }

    // The fields are set after AddComponent, so the collider has to pick them up later, at a query
    // or the next frame. The recorder gives the object a voice in the journal.
    CircleCollider2D* Circle(const std::string& name, Vec2 position, float radius, bool trigger = true,
                             int layer = 0) {
        GameObject* go = Object(name, position, layer);
        auto* c = go->AddComponent<CircleCollider2D>();
        c->radius = radius;
        c->isTrigger = trigger;
        Record(go);
        return c;
    }
    PolygonCollider2D* Polygon(const std::string& name, Vec2 position, std::vector<Vec2> points,
                               bool trigger = true, int layer = 0) {
        GameObject* go = Object(name, position, layer);
        auto* c = go->AddComponent<PolygonCollider2D>();
        c->points = std::move(points);
        c->isTrigger = trigger;
        Record(go);
        return c;
    }
    // Corners run counter-clockwise from the lower left. The arguments are half sizes: Box(1, 1)
    // is 2 wide and 2 high.
    static std::vector<Vec2> Box(float halfWidth, float halfHeight) {
        return {{-halfWidth, -halfHeight},
                {halfWidth, -halfHeight},
                {halfWidth, halfHeight},
                {-halfWidth, halfHeight}};
    }

    void Frame() { engine.Frame(1.0 / 60); }
    // Also returns messages left untaken from before this frame.
    Lines FrameLines() {
        Frame();
        return journal.Take();
    }
};

}  // namespace cb::test
