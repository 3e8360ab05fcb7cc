/*
 * Masks the sensitive parts of log text in two passes. Redact first finds each http or https URL,
 * cuts it out with UrlLength and rebuilds it through RedactUrl, which sends the query to
 * AppendQuery; then it replaces the registered secrets in the result. The functions keep no state.
 */
#include "platform/log/Redaction.h"

#include <algorithm>
#include <cctype>

namespace cb {

namespace {

// The prefix must be given in lower case, since only the text is lowered before comparing.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

// The length of the URL starting at `text`: up to white space, a quote or an angle bracket.
std::size_t UrlLength(std::string_view text) {
    std::size_t n = 0;
    while (n < text.size()) {
        const char c = text[n];
        if (std::isspace(static_cast<unsigned char>(c)) || c == '"' || c == '\'' || c == '<' || c == '>')
            break;
        ++n;
    }
    return n;
}

std::size_t SchemeLength(std::string_view text) {
    if (StartsWithNoCase(text, "https://")) return 8;
    if (StartsWithNoCase(text, "http://")) return 7;
    return 0;
}

// Keeps the names, separators and empty values, so the shape of the query stays readable. A piece
// without "=" is masked whole, as it may itself be the value: "a=1&b=&c" becomes "a=***&b=&***".
void AppendQuery(std::string& out, std::string_view query) {
    bool first = true;
    while (true) {
        const std::size_t amp = query.find('&');
        const std::string_view piece = query.substr(0, amp);
        if (!first) out += '&';
        first = false;
        const std::size_t eq = piece.find('=');
        if (eq != std::string_view::npos) {
            out.append(piece.substr(0, eq + 1));
            if (eq + 1 < piece.size()) out.append(kRedactedText);
        } else if (!piece.empty()) {
            out.append(kRedactedText);
        }
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
}

}  // namespace

std::string RedactUrl(std::string_view url) {
    std::string out;
    out.reserve(url.size());
    std::size_t at = SchemeLength(url);
    out.append(url.substr(0, at));
    std::string_view rest = url.substr(at);

    // Authority: user information before the last "@".
    const std::size_t authorityEnd = std::min(rest.find_first_of("/?#"), rest.size());
    const std::string_view authority = rest.substr(0, authorityEnd);
    // The last "@" counts, so a password holding an unescaped "@" is masked whole: "u:p@q@host"
    // gives "***@host".
    const std::size_t atSign = authority.rfind('@');
    if (atSign != std::string_view::npos) {
        out.append(kRedactedText);
        out.append(authority.substr(atSign));
    } else {
        out.append(authority);
    }
    rest.remove_prefix(authorityEnd);

    const std::size_t question = rest.find('?');
    const std::size_t hash = rest.find('#');
    const std::size_t pathEnd = std::min(std::min(question, hash), rest.size());
    out.append(rest.substr(0, pathEnd));
    // A "?" after the "#" belongs to the fragment and must not start a query.
    if (question != std::string_view::npos && (hash == std::string_view::npos || question < hash)) {
        out += '?';
        const std::size_t queryEnd = hash == std::string_view::npos ? rest.size() : hash;
        AppendQuery(out, rest.substr(question + 1, queryEnd - question - 1));
    }
    if (hash != std::string_view::npos) {
        out += '#';
        if (hash + 1 < rest.size()) out.append(kRedactedText);
    }
    return out;
}

std::string Redact(std::string_view text, const std::vector<std::string>& secrets) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t found = text.find("://", i);
        if (found == std::string_view::npos) break;
        // The scheme right before "://": "https" or "http".
        std::size_t start = found;
        if (found >= i + 5 && StartsWithNoCase(text.substr(found - 5), "https://"))
            start = found - 5;
        else if (found >= i + 4 && StartsWithNoCase(text.substr(found - 4), "http://"))
            start = found - 4;
        if (start == found) {
            out.append(text.substr(i, found + 3 - i));
            i = found + 3;
            continue;
        }
        const std::string_view candidate = text.substr(start);
        out.append(text.substr(i, start - i));
        const std::size_t length = UrlLength(candidate);
        out.append(RedactUrl(candidate.substr(0, length)));
        // Continues after the whole URL, so an address nested in its query is not handled twice.
        i = start + length;
    }
    out.append(text.substr(i));

    for (const std::string& secret : secrets) {
        // This also keeps an empty secret out of the loop below, where it would match at every
        // position and never end.
        if (secret.size() < 4) continue;
        std::size_t pos = 0;
        while ((pos = out.find(secret, pos)) != std::string::npos) {
            out.replace(pos, secret.size(), kRedactedText);
            // Steps over the mask just written, so the search does not look into its own output.
            pos += kRedactedText.size();
        }
    }
    return out;
}

}  // namespace cb
