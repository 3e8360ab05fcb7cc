// Small inline table sets for the config tests: every table present and empty unless a test gives
// its text.
#pragma once

#include "config/ConfigLoader.h"

#include <map>
#include <string>

namespace cb::test {

class TableSet {
public:
    TableSet() {
        for (const char* name : ConfigLoader::kTableNames) texts[name] = R"({"Data": []})";
    }
    TableSet& Set(const std::string& name, const std::string& text) {
        texts[name] = text;
        return *this;
    }
    TableSet& Remove(const std::string& name) {
        texts.erase(name);
        return *this;
    }
    TableTextProvider Provider() const {
        return [copy = texts](const std::string& name) -> std::optional<std::string> {
            auto it = copy.find(name);
            if (it == copy.end()) return std::nullopt;
            return it->second;
        };
    }

    std::map<std::string, std::string> texts;
};

}  // namespace cb::test
