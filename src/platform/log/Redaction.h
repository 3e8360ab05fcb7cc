// Masking of secrets in log text. Every http:// or https:// URL in a text keeps its scheme, host,
// port and path, but its user name and password, each query value and its fragment become "***"
// ("https://***@host/log/?data=***&cfg=***"). Each registered secret (a device id, say) is masked
// wherever it appears. Log::Write passes every line through Redact, so no sink ever sees them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cb {

inline constexpr std::string_view kRedactedText = "***";

// One URL (the whole text is taken as the URL).
std::string RedactUrl(std::string_view url);

// Every URL in `text` redacted as above, and every occurrence of each of `secrets` masked. Secrets
// shorter than 4 bytes are ignored (they would mask ordinary words).
std::string Redact(std::string_view text, const std::vector<std::string>& secrets = {});

}  // namespace cb
