/*
 * Looks up component types and their fields by name, resolves object paths, and converts JSON
 * values into colours and vectors. The parsers return false on malformed input and write `out`
 * only on success, so a field keeps its earlier value.
 */
#include "platform/scene/ComponentRegistry.h"

#include <cstdio>

#include "platform/log/Log.h"

namespace cb {

ComponentRegistry& ComponentRegistry::Instance() {
    // Allocated once and never deleted, so it stays usable while other static objects are
    // destroyed at exit.
    static auto* registry = new ComponentRegistry();
    return *registry;
}

const ComponentType* ComponentRegistry::Find(std::string_view name) const {
    auto it = _types.find(name);
    return it == _types.end() ? nullptr : it->second.get();
}

std::vector<std::string> ComponentRegistry::Names() const {
    std::vector<std::string> out;
    for (auto& [name, t] : _types) out.push_back(name);
    return out;
}

const FieldInfo* ComponentType::FindField(std::string_view fieldName) const {
    for (auto& f : fields)
        if (f.name == fieldName) return &f;
    return nullptr;
}

GameObject* ResolveNodePath(const BindContext& ctx, std::string_view path) {
    const GameObject* base = ctx.self;
    // "/Body/Head" looks up "Body/Head" from the document root; without the slash the search
    // starts at `self`.
    if (!path.empty() && path.front() == '/') {
        base = ctx.docRoot;
        path.remove_prefix(1);
    }
    if (!base) return nullptr;
    Transform* t = base->transform().Find(path);
    return t ? &t->gameObject() : nullptr;
}

namespace field_detail {

namespace {
// May have written some entries before it fails, so callers pass a local array. Entries beyond the
// list's length keep the caller's defaults.
bool FloatList(const Json& j, float* out, size_t minCount, size_t maxCount, size_t& count) {
    if (!j.is_array() || j.size() < minCount || j.size() > maxCount) return false;
    count = j.size();
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) return false;
        out[i] = j[i].get<float>();
    }
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

bool ParseColor(const Json& j, Color& out) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if (!s.empty() && s[0] == '#') s.erase(0, 1);
        if (s.size() != 6 && s.size() != 8) return false;
        // Alpha stays 1 when only six digits are given: "#FF8000" becomes (1, 128/255, 0, 1).
        float v[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < s.size() / 2; ++i) {
            int hi = HexDigit(s[2 * i]), lo = HexDigit(s[2 * i + 1]);
            if (hi < 0 || lo < 0) return false;
            v[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        out = {v[0], v[1], v[2], v[3]};
        return true;
    }
    float v[4] = {1, 1, 1, 1};
    size_t n = 0;
    if (!FloatList(j, v, 3, 4, n)) return false;
    out = {v[0], v[1], v[2], v[3]};
    return true;
}

bool ParseVec2(const Json& j, Vec2& out) {
    float v[3] = {0, 0, 0};
    size_t n = 0;
    // A third number is accepted and dropped.
    if (!FloatList(j, v, 2, 3, n)) return false;
    out = {v[0], v[1]};
    return true;
}

bool ParseVec3(const Json& j, Vec3& out) {
    float v[3] = {0, 0, 0};
    size_t n = 0;
    // With two numbers, z stays 0.
    if (!FloatList(j, v, 2, 3, n)) return false;
    out = {v[0], v[1], v[2]};
    return true;
}

}  // namespace field_detail

}  // namespace cb
