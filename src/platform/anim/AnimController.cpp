/*
 * Turns a JSON document into a controller whose cross-references are already resolved: transitions
 * and conditions hold indices into the state and parameter lists instead of names. Parameters are
 * read first, then states, then the default state and the transitions, because the later sections
 * look up names collected by the earlier ones. Damage to the overall shape or to a state's
 * identity ends the parse with null and an error. Smaller damage drops or defaults the affected
 * part and adds a warning, so one typo doesn't cost the whole controller.
 */
#include "platform/anim/AnimController.h"

namespace cb {

namespace {

// Matches are exact and case-sensitive: "Int" is refused. On false, `out` keeps its old value, so
// callers must check the result before using it.
bool ParseParamType(const std::string& s, AnimParamType& out) {
    if (s == "int")
        out = AnimParamType::Int;
    else if (s == "float")
        out = AnimParamType::Float;
    else if (s == "bool")
        out = AnimParamType::Bool;
    else if (s == "trigger")
        out = AnimParamType::Trigger;
    else
        return false;
    return true;
}

bool ParseMode(const std::string& s, AnimConditionMode& out) {
    if (s == "greater")
        out = AnimConditionMode::Greater;
    else if (s == "less")
        out = AnimConditionMode::Less;
    else if (s == "equals")
        out = AnimConditionMode::Equals;
    else if (s == "notEquals")
        out = AnimConditionMode::NotEquals;
    else if (s == "true")
        out = AnimConditionMode::True;
    else if (s == "false")
        out = AnimConditionMode::False;
    else
        return false;
    return true;
}

bool Numeric(AnimParamType t) {
    return t == AnimParamType::Int || t == AnimParamType::Float;
}

// A trigger can be tested for being set but not for being unset, so "false" fits bools alone. The
// cases have no default label, which lets compilers warn when a new mode is added without a rule
// here.
bool ModeFits(AnimConditionMode mode, AnimParamType type) {
    switch (mode) {
        case AnimConditionMode::Greater:
        case AnimConditionMode::Less:
        case AnimConditionMode::Equals:
        case AnimConditionMode::NotEquals:
            return Numeric(type);
        case AnimConditionMode::True:
            return type == AnimParamType::Bool || type == AnimParamType::Trigger;
        case AnimConditionMode::False:
            return type == AnimParamType::Bool;
    }
    return false;
}

}  // namespace

// A linear search that returns the first match, or -1. The result is a position in `parameters`,
// and conditions store it, so reordering or erasing entries after parsing would make them point at
// the wrong parameter.
int AnimController::FindParameter(std::string_view parameterName) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == parameterName) return static_cast<int>(i);
    return -1;
}

// Same contract as FindParameter: transitions and `defaultState` keep the returned position, so
// the order of `states` must stay fixed.
int AnimController::FindState(std::string_view stateName) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == stateName) return static_cast<int>(i);
    return -1;
}

std::shared_ptr<AnimController> AnimController::Parse(const nlohmann::json& doc, const std::string& name,
                                                      const ClipLoader& clipByName, std::string& error,
                                                      std::vector<std::string>& warnings) {
    if (!doc.is_object()) {
        error = "a controller must be a JSON object";
        return nullptr;
    }
    // An empty list is refused as well, because `defaultState` starts at 0 and must index an
    // existing state.
    auto states = doc.find("states");
    if (states == doc.end() || !states->is_array() || states->empty()) {
        error = "a controller needs a non-empty \"states\" list";
        return nullptr;
    }
    auto controller = std::make_shared<AnimController>();
    controller->name = name;

    if (auto params = doc.find("parameters"); params != doc.end()) {
        if (!params->is_array()) {
            error = "\"parameters\" must be a list";
            return nullptr;
        }
        for (const auto& p : *params) {
            AnimParamDef def;
            // The order of these tests matters: the name is only looked at once `p` is known to be
            // an object, and the last test also fills `def.type`. A missing type reads as an empty
            // string, which ParseParamType refuses.
            if (!p.is_object() || !p.contains("name") || !p["name"].is_string() ||
                !ParseParamType(p.value("type", std::string()), def.type)) {
                warnings.push_back("a parameter needs a name and a type (int, float, bool or trigger): " +
                                   p.dump());
                continue;
            }
            def.name = p["name"].get<std::string>();
            // A default of the wrong kind costs only the default: the parameter is still added,
            // starting at 0, so conditions that use it keep working.
            if (auto d = p.find("default"); d != p.end()) {
                if (d->is_boolean())
                    def.defaultValue = d->get<bool>() ? 1.0f : 0.0f;
                else if (d->is_number())
                    def.defaultValue = d->get<float>();
                else
                    warnings.push_back("parameter '" + def.name + "' has a default of the wrong kind");
            }
            // Ints are stored as floats, so the fraction is cut off here, towards zero: 2.7
            // becomes 2 and -2.7 becomes -2.
            if (def.type == AnimParamType::Int)
                def.defaultValue = static_cast<float>(static_cast<int>(def.defaultValue));
            // A trigger starts unset whatever the document says; otherwise it could fire a
            // transition before anything had set it.
            if (def.type == AnimParamType::Trigger) def.defaultValue = 0;
            // The first declaration wins. FindParameter stops at the first match, so a second
            // entry could not be reached by name.
            if (controller->FindParameter(def.name) >= 0) {
                warnings.push_back("parameter '" + def.name + "' is declared twice");
                continue;
            }
            controller->parameters.push_back(std::move(def));
        }
    }

    // Unlike parameters, a bad state is fatal rather than skipped: without a unique name,
    // transitions could not tell which state they mean.
    for (const auto& s : *states) {
        AnimState state;
        if (!s.is_object() || !s.contains("name") || !s["name"].is_string()) {
            error = "every state needs a name: " + s.dump();
            return nullptr;
        }
        state.name = s["name"].get<std::string>();
        if (controller->FindState(state.name) >= 0) {
            error = "state '" + state.name + "' is declared twice";
            return nullptr;
        }
        if (auto sp = s.find("speed"); sp != s.end()) {
            if (sp->is_number())
                state.speed = sp->get<float>();
            else
                warnings.push_back("state '" + state.name + "' has a speed that is not a number");
        }
        // A clip that fails to load leaves `state.clip` null, and the state is still added, so
        // transitions to and from it remain valid.
        if (auto c = s.find("clip"); c != s.end()) {
            if (c->is_string()) {
                // Calling an empty std::function throws, so a missing loader is treated like a
                // clip that was not found.
                state.clip = clipByName ? clipByName(c->get<std::string>()) : nullptr;
                if (!state.clip)
                    warnings.push_back("state '" + state.name + "' plays clip '" + c->get<std::string>() +
                                       "', which could not be loaded");
            } else if (c->is_object()) {
                // A clip written in place takes the state's name. Its error goes into a local
                // string and ends up as a warning, because the caller's `error` is for failures
                // that make the controller null.
                std::string clipError;
                std::vector<std::string> clipWarnings;
                state.clip = AnimClip::Parse(*c, state.name, clipError, clipWarnings);
                for (auto& w : clipWarnings) warnings.push_back("clip '" + state.name + "': " + w);
                if (!state.clip) warnings.push_back("state '" + state.name + "': " + clipError);
            } else {
                warnings.push_back("state '" + state.name + "' has a clip that is neither a name nor a clip");
            }
        }
        controller->states.push_back(std::move(state));
    }

    // Has to run after the states are read. Without a usable entry `defaultState` stays 0, the
    // first state in the document.
    if (auto d = doc.find("defaultState"); d != doc.end()) {
        int index = d->is_string() ? controller->FindState(d->get<std::string>()) : -1;
        if (index < 0)
            warnings.push_back("the default state " + d->dump() + " is not a state; the first one is used");
        else
            controller->defaultState = index;
    }

    if (auto transitions = doc.find("transitions"); transitions != doc.end()) {
        if (!transitions->is_array()) {
            error = "\"transitions\" must be a list";
            return nullptr;
        }
        for (const auto& t : *transitions) {
            // value() throws on anything but an object, so other entries are dumped whole to give
            // the warnings something to show.
            std::string label = t.is_object() ? "transition " + t.value("from", std::string("?")) + " -> " +
                                                    t.value("to", std::string("?"))
                                              : "transition " + t.dump();
            if (!t.is_object()) {
                warnings.push_back(label + " is not an object");
                continue;
            }
            AnimTransition tr;
            std::string from = t.value("from", std::string());
            // -1 has two meanings here: "any state" for "*", and "not found" from FindState. The
            // check below therefore looks at the text again: "*" passes with -1, while a misspelt
            // "Idel" also gives -1 and is rejected.
            tr.from = (from == "*") ? -1 : controller->FindState(from);
            tr.to = controller->FindState(t.value("to", std::string()));
            if ((from != "*" && tr.from < 0) || tr.to < 0) {
                warnings.push_back(label + " names a state that does not exist");
                continue;
            }
            // An explicit null counts as no exit time. A value of another wrong kind is warned
            // about, but the transition stays and simply has no exit time.
            if (auto e = t.find("exitTime"); e != t.end()) {
                if (e->is_number())
                    tr.exitTime = e->get<float>();
                else if (!e->is_null())
                    warnings.push_back(label + " has an exit time that is not a number");
            }
            // One bad condition discards the whole transition. Dropping just that condition would
            // loosen the rest: "step equals 1 and open" would fire on "step equals 1" alone. The
            // breaks below leave only the condition loop, so this flag carries the verdict out.
            bool ok = true;
            if (auto conds = t.find("conditions"); conds != t.end()) {
                if (!conds->is_array()) {
                    warnings.push_back(label + ": \"conditions\" must be a list");
                    continue;
                }
                for (const auto& c : *conds) {
                    AnimCondition cond;
                    std::string param = c.is_object() ? c.value("parameter", std::string()) : std::string();
                    cond.parameter = controller->FindParameter(param);
                    if (cond.parameter < 0) {
                        warnings.push_back(label + ": condition on unknown parameter '" + param + "'");
                        ok = false;
                        break;
                    }
                    AnimParamType type = controller->parameters[cond.parameter].type;
                    // ParseMode must come first, since ModeFits reads the mode it writes. A
                    // missing mode arrives as an empty string and fails here too.
                    if (!ParseMode(c.value("mode", std::string()), cond.mode) || !ModeFits(cond.mode, type)) {
                        warnings.push_back(label + ": condition on '" + param +
                                           "' has a mode that does not fit it: " + c.dump());
                        ok = false;
                        break;
                    }
                    // Only int and float modes compare against a number. For bools and triggers
                    // the mode is the whole test, so `value` stays 0 and any "value" in the
                    // document is ignored.
                    if (Numeric(type)) {
                        auto v = c.find("value");
                        if (v == c.end() || !v->is_number()) {
                            warnings.push_back(label + ": condition on '" + param +
                                               "' needs a number \"value\"");
                            ok = false;
                            break;
                        }
                        cond.value = v->get<float>();
                    }
                    tr.conditions.push_back(cond);
                }
            }
            // Appending keeps the document's order, which is also the order in which transitions
            // are tried. A transition without conditions is kept with an empty list.
            if (ok) controller->transitions.push_back(std::move(tr));
        }
    }
    return controller;
}

}  // namespace cb
