// A text widget whose content is a text id of the language table: it shows the text of that id in
// the current language, with optional "%s" substitutions. A template writes the id itself as the
// widget's text ("304"); the first time the widget becomes active the id is replaced by its text.
// When the language changes at run time every SText shows its id's text in the new language
// (those on screen at once, hidden ones when they are shown again).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Text.h"

namespace cb {

class SText : public Text {
public:
    using Substitutions = std::vector<std::string>;

    // The text of `id` ("%s" markers stay), or with each marker filled in order from `li`.
    void SetText(int32_t id);
    void SetText(int32_t id, const Substitutions& li);
    // `idText` is a text id in decimal; when it is not one, "text id error=" and the widget's
    // current text are logged and id 0 is shown.
    void SetText(const std::string& idText);
    void SetText(const std::string& idText, const Substitutions& li);
    // Shows `s` as it stands (not an id: a language change leaves it).
    void SetLiteral(const std::string& s);

    // The id shown now, if the text is an id's text.
    std::optional<int32_t> shownId() const { return _id; }

    // A text id written in decimal (surrounding blanks and a sign allowed), or none.
    static std::optional<int32_t> ParseId(std::string_view s);

    void OnEnable() override;
    void Update() override;

    static void Register();

private:
    void Show(int32_t id, std::optional<Substitutions> li);
    void RefreshLanguage();
    std::optional<int32_t> _id;
    std::optional<Substitutions> _li;
    std::string _written;  // what this widget wrote last (someone else writing `text` drops the id)
    uint64_t _languageVersion = 0;
    bool _firstActiveDone = false;
};

}  // namespace cb
