/*
 * Keeps a text widget in step with a language-table id. Every SetText and the first activation end
 * in Show, which records the id, the substitutions, the text written and the table's version.
 * RefreshLanguage, run on later activations and on each Update, compares those records with the
 * present state: text changed from outside drops the id, a changed version shows the id again.
 * Show has to store the written copy together with the text, or the next refresh would take its
 * own text for an outside write.
 */
#include "ui/framework/SText.h"

#include <cctype>
#include <charconv>

#include "config/HeroDataManager.h"
#include "platform/log/Log.h"
#include "platform/scene/ComponentRegistry.h"

namespace cb {

namespace {
// Gives 0 while there is no data manager, so an id shown as a bare number is looked up again once
// a manager reports another version.
uint64_t CurrentLanguageVersion() {
    const HeroDataManager* dm = HeroDataManager::Instance();
    return dm ? dm->languageVersion() : 0;
}
}  // namespace

std::optional<int32_t> SText::ParseId(std::string_view s) {
    // The cast matters: isspace is undefined for negative values, which the bytes of non-ASCII
    // text can be where char is signed.
    auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    // from_chars accepts a minus but no plus, so the plus is dropped here; a lone "+" then counts
    // as empty.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    int32_t value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // Both checks are needed: "304a" reads as 304 but stops before the "a", while a number too
    // large for int32_t sets ec.
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

// `li` comes by value so that RefreshLanguage can pass _li itself: the move below then empties a
// copy.
void SText::Show(int32_t id, std::optional<Substitutions> li) {
    _firstActiveDone = true;  // set by code: the template's id no longer applies
    _id = id;
    _li = std::move(li);
    _languageVersion = CurrentLanguageVersion();
    const HeroDataManager* dm = HeroDataManager::Instance();
    if (!dm)
        text = std::to_string(id);
    else
        text = _li ? dm->GetCurText(id, *_li) : dm->GetCurText(id);
    _written = text;
}

void SText::SetText(int32_t id) {
    Show(id, std::nullopt);
}

void SText::SetText(int32_t id, const Substitutions& li) {
    Show(id, li);
}

void SText::SetText(const std::string& idText) {
    std::optional<int32_t> id = ParseId(idText);
    if (!id) Log::Error("text id error=" + text);
    Show(id.value_or(0), std::nullopt);
}

void SText::SetText(const std::string& idText, const Substitutions& li) {
    std::optional<int32_t> id = ParseId(idText);
    if (!id) Log::Error("text id error=" + text);
    Show(id.value_or(0), li);
}

void SText::SetLiteral(const std::string& s) {
    // Keeps a literal set before the first activation from being parsed as an id in OnEnable.
    _firstActiveDone = true;
    _id.reset();
    _li.reset();
    text = s;
    _written = text;
}

void SText::RefreshLanguage() {
    if (!_id) return;
    // Tested before the version, since a language change would otherwise overwrite the text
    // written from outside.
    if (text != _written) {
        // Someone wrote the text directly: it is no longer the id's text.
        _id.reset();
        _li.reset();
        return;
    }
    if (_languageVersion != CurrentLanguageVersion()) Show(*_id, _li);
}

void SText::OnEnable() {
    Text::OnEnable();
    if (!_firstActiveDone) {
        _firstActiveDone = true;
        if (std::optional<int32_t> id = ParseId(text))
            Show(*id, std::nullopt);
        else
            Log::Error("text id error=" + text);
        return;
    }
    RefreshLanguage();
}

void SText::Update() {
    Text::Update();
    RefreshLanguage();
}

void SText::Register() {
    // The text widget's own fields, under the type name templates use for language texts.
    ComponentRegistry::Instance()
        .Register<SText>("SText")
        .Field("text", &SText::text)
        .Field("fontSize", &SText::fontSize)
        .Field("color", &SText::color)
        .Field("alignment", &SText::alignment)
        .Field("wrap", &SText::wrap)
        .Field("richText", &SText::richText)
        .Field("lineSpacing", &SText::lineSpacing)
        .Field("overflow", &SText::overflow)
        .Field("font", &SText::font)
        .Field("raycastTarget", &SText::raycastTarget);
}

}  // namespace cb
