/*
 * Reads game assets by kind and name from a zip archive, on disk or in memory. Both ways of
 * opening end in Finish, which has LoadIndex parse the JSON index entry and fill one name map per
 * kind with zip paths and entry numbers. Any fault in the index refuses the whole archive, so
 * later lookups work on a complete table that no longer changes. Reads go from Find to ReadEntry
 * through the one shared libzip handle; a damaged entry is logged and fails only that read.
 */
#include "platform/archive/Archive.h"

#include <zip.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/log/Log.h"

namespace cb {

namespace {

// The enumerator's value is used directly as the position in _names.
constexpr size_t KindSlot(AssetKind kind) {
    return static_cast<size_t>(kind);
}

// zip_open reports a bare code, so a temporary error object is needed to get its text. The text
// belongs to that object and is copied before zip_error_fini releases it.
std::string ZipErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

// Returns a copy, so callers may release `error` afterwards.
std::string ZipErrorText(zip_error_t* error) {
    return zip_error_strerror(error);
}

// Two codes get plainer wording. A zip's directory sits at its end, so a file that was cut short
// looks to libzip like no zip at all.
std::string OpenErrorText(const std::string& path, int code, const std::string& text) {
    if (code == ZIP_ER_NOZIP)
        return "cannot open resource archive '" + path + "': not a zip archive, or one that was cut short";
    if (code == ZIP_ER_INCONS)
        return "cannot open resource archive '" + path + "': the archive is damaged (" + text + ")";
    return "cannot open resource archive '" + path + "': " + text;
}

// Reads are done in pieces so that a size claimed by a damaged header never turns into one huge
// allocation up front.
constexpr uint64_t kReadChunk = 1 << 16;
// Caps only the space reserved in advance, at 64 MiB; a larger entry is still read whole, with the
// buffer growing as data arrives.
constexpr uint64_t kMaxReserve = 64ull << 20;

}  // namespace

// These names are also the keys under "assets" in the index, because AssetKindFromName compares
// against them. Changing one makes existing archives fail to open.
const char* AssetKindName(AssetKind kind) {
    switch (kind) {
        case AssetKind::Text:
            return "text";
        case AssetKind::Template:
            return "template";
        case AssetKind::Scene:
            return "scene";
        case AssetKind::Sprite:
            return "sprite";
        case AssetKind::Sound:
            return "sound";
        case AssetKind::Map:
            return "map";
        case AssetKind::Font:
            return "font";
        case AssetKind::Anim:
            return "anim";
    }
    return "?";
}

// Matches exactly, including case. A kind absent from kAllAssetKinds is never found, even if
// AssetKindName knows it.
std::optional<AssetKind> AssetKindFromName(std::string_view name) {
    for (AssetKind kind : kAllAssetKinds)
        if (name == AssetKindName(kind)) return kind;
    return std::nullopt;
}

Archive::~Archive() {
    // Discard closes the handle without trying to write anything. It runs before the members are
    // destroyed, so _memory is still there while libzip lets go of it.
    if (_zip) zip_discard(_zip);
}

std::unique_ptr<Archive> Archive::Open(const std::string& path, std::string* error) {
    auto fail = [&](std::string text) -> std::unique_ptr<Archive> {
        if (error) *error = std::move(text);
        return nullptr;
    };
    std::error_code ec;
    auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) return fail("resource archive not found: '" + path + "'");
    if (!std::filesystem::is_regular_file(status))
        return fail("resource archive '" + path + "' is not a regular file");
    // If the size can't be read this test is passed over, and zip_open reports the trouble itself.
    if (std::filesystem::file_size(path, ec) == 0 && !ec)
        return fail("resource archive '" + path + "' is empty");

    int code = 0;
    // ZIP_CHECKCONS makes libzip compare the archive's headers with each other while opening; a
    // mismatch arrives as ZIP_ER_INCONS.
    zip_t* handle = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!handle) return fail(OpenErrorText(path, code, ZipErrorText(code)));

    std::unique_ptr<Archive> archive(new Archive());
    archive->_path = path;
    // From here the destructor owns the handle, so a failure in Finish closes it.
    archive->_zip = handle;
    return Finish(std::move(archive), error);
}

std::unique_ptr<Archive> Archive::OpenFromMemory(std::vector<uint8_t> bytes, std::string* error,
                                                 const std::string& label) {
    auto fail = [&](std::string text) -> std::unique_ptr<Archive> {
        if (error) *error = std::move(text);
        return nullptr;
    };
    if (bytes.empty()) return fail("resource archive '" + label + "' is empty");
    std::unique_ptr<Archive> archive(new Archive());
    archive->_path = label;
    // Moved into the archive before the source is built: the source made below, with 0 for its
    // free flag, points at these bytes and neither copies nor frees them. They must stay unchanged
    // while _zip is open.
    archive->_memory = std::move(bytes);

    zip_error_t zerr;
    zip_error_init(&zerr);
    zip_source_t* source =
        zip_source_buffer_create(archive->_memory.data(), archive->_memory.size(), 0, &zerr);
    if (!source) {
        std::string text = OpenErrorText(label, zip_error_code_zip(&zerr), ZipErrorText(&zerr));
        zip_error_fini(&zerr);
        return fail(text);
    }
    zip_t* handle = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &zerr);
    if (!handle) {
        zip_source_free(source);  // not taken over by libzip when opening fails
        std::string text = OpenErrorText(label, zip_error_code_zip(&zerr), ZipErrorText(&zerr));
        zip_error_fini(&zerr);
        return fail(text);
    }
    // On success the source belongs to the zip handle, so only the error object is released here.
    zip_error_fini(&zerr);
    archive->_zip = handle;
    return Finish(std::move(archive), error);
}

// Turns both a failed LoadIndex and an exception thrown inside it into one message carrying the
// archive's path or label. Returning null destroys the archive and with it the open handle.
std::unique_ptr<Archive> Archive::Finish(std::unique_ptr<Archive> archive, std::string* error) {
    std::string reason;
    bool ok = false;
    try {
        ok = archive->LoadIndex(&reason);
    } catch (const std::exception& e) {
        reason = std::string("cannot read the index: ") + e.what();
    }
    if (!ok) {
        if (error) *error = "resource archive '" + archive->_path + "': " + reason;
        return nullptr;
    }
    return archive;
}

// Needs _zip to be set, and `error` must not be null. It may stop with some names already stored,
// so an archive for which it returns false must be thrown away, as Finish does.
bool Archive::LoadIndex(std::string* error) {
    zip_int64_t located = zip_name_locate(_zip, kArchiveIndexEntry, 0);
    if (located < 0) {
        *error = std::string("no index entry '") + kArchiveIndexEntry + "' (not built by pak?)";
        return false;
    }
    std::string text;
    std::string reason;
    if (!ReadEntry(static_cast<uint64_t>(located), text, &reason)) {
        *error = std::string("index entry '") + kArchiveIndexEntry + "' is damaged: " + reason;
        return false;
    }
    // Always returns false, so a check can set the message and leave in one statement.
    auto bad = [&](const std::string& what) {
        *error = std::string("malformed index '") + kArchiveIndexEntry + "': " + what;
        return false;
    };

    // The final false turns off exceptions: bad JSON comes back as a discarded value instead.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) return bad("not valid JSON");
    if (!doc.is_object()) return bad("not a JSON object");
    auto format = doc.find("format");
    // A number written with a fraction, such as 1.0, is a float to the JSON library and is refused
    // too.
    if (format == doc.end() || !format->is_number_integer()) return bad("no integer \"format\"");
    if (format->get<int64_t>() != kArchiveIndexFormat)
        return bad("format " + format->dump() + " is not supported (this build reads format " +
                   std::to_string(kArchiveIndexFormat) + ")");
    auto assets = doc.find("assets");
    if (assets == doc.end() || !assets->is_object()) return bad("no \"assets\" object");

    // For example, {"text": {"intro": "a/b.txt"}} stores under the Text kind the name "intro" with
    // the path "a/b.txt" and that entry's number in the zip.
    for (auto& [kindName, names] : assets->items()) {
        std::optional<AssetKind> kind = AssetKindFromName(kindName);
        if (!kind) return bad("unknown asset kind \"" + kindName + "\"");
        if (!names.is_object()) return bad("\"" + kindName + "\" is not an object");
        NameMap& map = _names[KindSlot(*kind)];
        for (auto& [name, entry] : names.items()) {
            std::string label = std::string(kindName) + " \"" + name + "\"";
            if (name.empty()) return bad("a " + std::string(kindName) + " has an empty name");
            if (!entry.is_string()) return bad(label + " has no entry path");
            const std::string& path = entry.get_ref<const std::string&>();
            // A trailing slash marks a directory in a zip, and the index can't be an asset of its
            // own.
            if (path.empty() || path.back() == '/' || path == kArchiveIndexEntry)
                return bad(label + " points at '" + path + "', which is not an asset entry");
            // Looking the path up now makes a missing entry fail at opening rather than at first
            // use, and later reads can go straight to the entry by number.
            zip_int64_t index = zip_name_locate(_zip, path.c_str(), 0);
            if (index < 0) return bad(label + " points at '" + path + "', which is not in the archive");
            map[name] = Entry{path, static_cast<uint64_t>(index)};
        }
    }
    return true;
}

// Works for std::string and byte vectors alike. `error` must not be null; on failure `out` is left
// empty, so no partial data gets out.
template <typename Buffer>
bool Archive::ReadEntry(uint64_t index, Buffer& out, std::string* error) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(_zip, index, 0, &st) != 0) {
        *error = zip_strerror(_zip);
        return false;
    }
    zip_file_t* file = zip_fopen_index(_zip, index, 0);
    if (!file) {
        *error = zip_strerror(_zip);
        return false;
    }
    out.clear();
    // The stated size is only a hint here: a header claiming 4 GiB reserves 64 MiB, and the loop
    // then takes what is really there.
    if (st.valid & ZIP_STAT_SIZE) out.reserve(static_cast<size_t>(std::min<uint64_t>(st.size, kMaxReserve)));
    std::vector<char> chunk(kReadChunk);
    bool ok = true;
    for (;;) {
        // May return fewer bytes than asked for, so only 0 means the end. Reading on to that point
        // also lets libzip check the entry's checksum, whose failure shows up as a negative
        // result.
        zip_int64_t n = zip_fread(file, chunk.data(), chunk.size());
        if (n < 0) {
            *error = zip_file_strerror(file);
            ok = false;
            break;
        }
        if (n == 0) break;
        out.insert(out.end(), chunk.data(), chunk.data() + n);
    }
    zip_fclose(file);
    // Catches data that ended without a read error but doesn't have the length the archive states.
    if (ok && (st.valid & ZIP_STAT_SIZE) && out.size() != st.size) {
        *error = "read " + std::to_string(out.size()) + " bytes of " + std::to_string(st.size);
        ok = false;
    }
    if (!ok) out.clear();
    return ok;
}

// The pointer goes into the name map, which is filled only while opening, so it holds for as long
// as the archive lives.
const Archive::Entry* Archive::Find(AssetKind kind, std::string_view name) const {
    const NameMap& map = _names[KindSlot(kind)];
    auto it = map.find(name);
    return it == map.end() ? nullptr : &it->second;
}

// An unknown name gives nullopt silently, while an entry that can't be read gives nullopt with an
// error in the log. Exceptions, such as running out of memory while the buffer grows, count as a
// failed read and don't reach the caller.
template <typename Buffer>
std::optional<Buffer> Archive::ReadAsset(AssetKind kind, std::string_view name) {
    const Entry* entry = Find(kind, name);
    if (!entry) return std::nullopt;
    Buffer out;
    std::string reason;
    bool ok = false;
    try {
        ok = ReadEntry(entry->index, out, &reason);
    } catch (const std::exception& e) {
        reason = e.what();
    }
    if (!ok) {
        Log::Errorf("resource archive '{}': entry '{}' ({} \"{}\") is damaged: {}", _path, entry->path,
                    AssetKindName(kind), name, reason);
        return std::nullopt;
    }
    return out;
}

// The bytes are returned as stored, with no check of encoding or line ends.
std::optional<std::string> Archive::ReadText(AssetKind kind, std::string_view name) {
    return ReadAsset<std::string>(kind, name);
}

std::optional<std::vector<uint8_t>> Archive::ReadBytes(AssetKind kind, std::string_view name) {
    return ReadAsset<std::vector<uint8_t>>(kind, name);
}

// Consults the index only, so a read can still fail on damaged data after this returned true.
bool Archive::Has(AssetKind kind, std::string_view name) const {
    return Find(kind, name) != nullptr;
}

std::vector<std::string> Archive::Names(AssetKind kind) const {
    std::vector<std::string> out;
    // An archive whose index lacks this kind has an empty map here, so the result is an empty
    // list.
    out.reserve(_names[KindSlot(kind)].size());
    for (auto& [name, entry] : _names[KindSlot(kind)]) out.push_back(name);
    return out;
}

// Gives the path inside the zip as the index wrote it, without touching the entry's data.
std::optional<std::string> Archive::EntryPath(AssetKind kind, std::string_view name) const {
    const Entry* entry = Find(kind, name);
    if (!entry) return std::nullopt;
    return entry->path;
}

}  // namespace cb
