/*
 * Keeps tables as editable JSON and turns them into the name-to-text lookup that a data manager
 * loads from. A table is held as a parsed document or, when its text does not parse, as raw text,
 * and replacing a table moves it between the two. Row edits change the documents in place, and the
 * provider is a snapshot, so edits made after it is taken do not reach it.
 */
#include "support/BattleTables.h"

#include <gtest/gtest.h>

#include "support/ContentSources.h"

namespace cb::test {

BattleTables::BattleTables() {
    for (const char* name : ConfigLoader::kTableNames) _docs[name] = {{"Data", nlohmann::json::array()}};
}

BattleTables BattleTables::Content() {
    BattleTables t;
    for (const char* name : ConfigLoader::kTableNames)
        if (auto text = ReadContentFile(std::filesystem::path("tables") / (std::string(name) + ".json")))
            t.Set(name, *text);
    return t;
}

BattleTables& BattleTables::Set(const std::string& table, const std::string& text) {
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        _rawTexts[table] = text;
        _docs.erase(table);
    } else {
        _rawTexts.erase(table);
        _docs[table] = std::move(doc);
    }
    return *this;
}

nlohmann::json& BattleTables::Rows(const std::string& table) {
    nlohmann::json& doc = _docs[table];
    if (!doc.is_object()) doc = nlohmann::json::object();
    if (!doc.contains("Data")) doc["Data"] = nlohmann::json::array();
    return doc["Data"];
}

nlohmann::json& BattleTables::Row(const std::string& table, int64_t id, const std::string& key) {
    // A row without the key reads as -1, so look up ids of zero or more.
    for (nlohmann::json& row : Rows(table))
        if (row.value(key, int64_t{-1}) == id) return row;
    ADD_FAILURE() << table << " has no row with " << key << " " << id;
    _missing = nlohmann::json::object();
    return _missing;
}

nlohmann::json& BattleTables::AddRow(const std::string& table, const nlohmann::json& fields, int64_t copyOf,
                                     const std::string& key) {
    // The source row is copied by value first, because appending can move the array's storage. For
    // the same reason, row references obtained earlier must not be used after an append.
    nlohmann::json row = copyOf >= 0 ? Row(table, copyOf, key) : nlohmann::json::object();
    for (auto it = fields.begin(); it != fields.end(); ++it) row[it.key()] = it.value();
    nlohmann::json& rows = Rows(table);
    rows.push_back(row);
    return rows.back();
}

TableTextProvider BattleTables::Provider() const {
    std::map<std::string, std::string> texts = _rawTexts;
    // Documents are written over raw texts, so a raw table is served as a document once its rows
    // have been asked for.
    for (const auto& [name, doc] : _docs) texts[name] = doc.dump();
    return [texts](const std::string& name) -> std::optional<std::string> {
        auto it = texts.find(name);
        if (it == texts.end()) return std::nullopt;
        return it->second;
    };
}

}  // namespace cb::test
