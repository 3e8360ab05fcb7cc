// The game's tables as JSON for the battle tests, editable row by row before a world is built from
// them: every table present and empty, or the game's own from content/tables.
#pragma once

#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "config/ConfigLoader.h"

namespace cb::test {

class BattleTables {
public:
    // Every table the game reads, with no rows.
    BattleTables();
    // Every table of content/tables (a table missing there has no rows).
    static BattleTables Content();

    // Replaces a whole table by its text (a text that is not JSON is handed over as it is).
    BattleTables& Set(const std::string& table, const std::string& text);
    // The rows of a table (its "Data" array).
    nlohmann::json& Rows(const std::string& table);
    // The row of `table` whose `key` field equals `id` (a test failure and a dummy when missing).
    nlohmann::json& Row(const std::string& table, int64_t id, const std::string& key = "ID");
    // Appends a row (a copy of the row `copyOf` when given, then `fields` applied).
    nlohmann::json& AddRow(const std::string& table, const nlohmann::json& fields, int64_t copyOf = -1,
                           const std::string& key = "ID");
    // The texts as the data manager reads them, copied as they stand now.
    TableTextProvider Provider() const;

private:
    std::map<std::string, nlohmann::json> _docs;
    std::map<std::string, std::string> _rawTexts;  // tables set to a text that is not JSON
    nlohmann::json _missing;
};

}  // namespace cb::test
