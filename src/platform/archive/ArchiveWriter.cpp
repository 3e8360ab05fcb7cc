/*
 * Collects assets in memory and turns them into one zip whose first entry is a JSON index. Add is
 * the gate for names and paths and keeps two maps in step: entry path to asset, and (kind, name)
 * to entry path. AddContentFolder scans a folder and passes what it finds through Add on a staging
 * writer, so a failed scan leaves this one unchanged. Build only reads the maps and returns the
 * zip bytes, which WriteTo hands to WriteFileAtomically. The public functions that report errors
 * point a null `error` at a local string, so the code below them writes through it unchecked.
 */
#include "platform/archive/ArchiveWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

namespace cb {

namespace {

// Extensions are compared after Lower, so an upper-case letter in this table would never match.
// The folder name is compared exactly: "Sprites/" is not "sprites/".
struct KindFolder {
    const char* folder;
    AssetKind kind;
    std::vector<std::string> extensions;  // lower case, with the dot
};

// Built on the first call and shared afterwards. AddContentFolder compares iterators from separate
// calls, which works only because each call returns the same vector.
const std::vector<KindFolder>& KindFolders() {
    static const std::vector<KindFolder> folders = {
        {"tables", AssetKind::Text, {".json", ".txt"}},
        {"templates", AssetKind::Template, {".json"}},
        {"scenes", AssetKind::Scene, {".json"}},
        {"sprites", AssetKind::Sprite, {".png"}},
        {"sounds", AssetKind::Sound, {".wav"}},
        {"maps", AssetKind::Map, {".tmj", ".json"}},
        {"fonts", AssetKind::Font, {".ttf", ".otf", ".ttc"}},
        {"anim", AssetKind::Anim, {".json"}},
    };
    return folders;
}

// The root file becomes Text "settings", so a file such as tables/settings.json clashes with it.
constexpr const char* kSettingsFile = "settings.json";
constexpr const char* kSettingsName = "settings";

// Every entry carries the same time (1980-01-01 00:00, the first date a zip can hold) and the same
// attributes, so rebuilding unchanged content gives identical bytes.
constexpr zip_uint16_t kFixedDosTime = 0;
// DOS dates pack years since 1980 from bit 9, the month from bit 5 and the day below: 0 + 32 + 1 =
// 33.
constexpr zip_uint16_t kFixedDosDate = (0 << 9) | (1 << 5) | 1;
// Zip keeps a Unix mode in the upper 16 bits of the external attributes; 0100644 is a regular file
// with rw-r--r--.
constexpr zip_uint32_t kFixedAttributes = 0100644u << 16;

// Changes ASCII letters only, so the result does not depend on the locale and the bytes of
// multi-byte UTF-8 characters stay as they are.
std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Decodes each character and checks its value as well as its byte pattern. Bytes C3 A9 give 0x03
// shifted left by 6, plus 0x29, which is 0xE9 and valid. An empty string passes; Add refuses empty
// names separately.
bool IsValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        size_t extra;
        uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The last continuation byte sits at i + extra and must exist: a lone C3 at the end gives
        // i + 1 == size and is refused before the loop reads past the text.
        if (i + extra >= text.size()) return false;
        for (size_t k = 1; k <= extra; ++k) {
            unsigned char cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Smallest value allowed for each count of continuation bytes, which refuses overlong
        // forms: C0 AF decodes to 0x2F, below 0x80. The other tests refuse values beyond Unicode
        // and the surrogate range.
        static constexpr uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

// A relative path of plain components separated by "/".
bool IsCleanEntryPath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.back() == '/') return false;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == ".." || part.find('\\') != std::string_view::npos)
            return false;
        // After the last component `end` is path.size(), so `start` becomes one more than that and
        // the loop ends.
        start = end + 1;
    }
    return true;
}

bool ReadWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& out, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = "cannot read '" + path.string() + "': " + std::strerror(errno);
        return false;
    }
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        *error = "cannot read '" + path.string() + "'";
        return false;
    }
    return true;
}

// Looks at the last component only. Files inside a hidden folder are kept out by the scan not
// entering it.
bool IsHidden(const std::filesystem::path& name) {
    std::string text = name.filename().string();
    return !text.empty() && text.front() == '.';
}

// A file the scan has chosen but not yet read. Gathering these first lets them be sorted before
// any clash is reported.
struct Candidate {
    AssetKind kind;
    std::string name;
    std::string entryPath;
    std::filesystem::path file;
};

}  // namespace

// Every check comes before the first insertion, so a refused asset leaves both maps as they were.
// The index entry's own path is reserved, because Build adds that entry itself.
bool ArchiveWriter::Add(AssetKind kind, const std::string& name, const std::string& entryPath,
                        std::vector<uint8_t> bytes, const std::string& source, std::string* error) {
    std::string ignored;
    if (!error) error = &ignored;
    if (name.empty()) {
        *error = "'" + source + "' gives an empty asset name";
        return false;
    }
    if (!IsValidUtf8(name) || !IsValidUtf8(entryPath)) {
        *error = "'" + source + "': the file name is not valid UTF-8";
        return false;
    }
    if (!IsCleanEntryPath(entryPath) || entryPath == kArchiveIndexEntry) {
        *error = "'" + source + "': '" + entryPath + "' cannot be an entry path";
        return false;
    }
    auto key = std::make_pair(kind, name);
    if (auto it = _byName.find(key); it != _byName.end()) {
        *error = std::string("two ") + AssetKindName(kind) + " assets named \"" + name + "\": '" +
                 _assets.at(it->second).source + "' and '" + source + "'";
        return false;
    }
    if (auto it = _assets.find(entryPath); it != _assets.end()) {
        *error = "'" + it->second.source + "' and '" + source + "' both go to entry '" + entryPath + "'";
        return false;
    }
    _byName.emplace(key, entryPath);
    _assets.emplace(entryPath, Asset{kind, name, std::move(bytes), source});
    return true;
}

bool ArchiveWriter::AddContentFolder(const std::filesystem::path& root, std::string* error) {
    std::string ignored;
    if (!error) error = &ignored;
    std::error_code ec;
    auto status = std::filesystem::status(root, ec);
    if (ec || !std::filesystem::exists(status)) {
        *error = "content folder not found: '" + root.string() + "'";
        return false;
    }
    if (!std::filesystem::is_directory(status)) {
        *error = "content path '" + root.string() + "' is not a folder";
        return false;
    }

    std::vector<Candidate> candidates;
    std::vector<std::string> skipped;
    std::filesystem::recursive_directory_iterator it(root, ec), end;
    if (ec) {
        *error = "cannot read folder '" + root.string() + "': " + ec.message();
        return false;
    }
    for (; it != end; it.increment(ec)) {
        if (ec) break;
        const std::filesystem::path& file = it->path();
        if (IsHidden(file)) {
            // Keeps the iterator from descending. Hidden files and folders are passed over without
            // being listed in _skipped.
            if (it->is_directory(ec)) it.disable_recursion_pending();
            continue;
        }
        std::error_code typeEc;
        // A dangling link stops the scan with an error; otherwise the regular-file test below
        // would drop the asset silently. Links to folders are not followed, which is the
        // iterator's default.
        if (it->is_symlink(typeEc) && !it->exists(typeEc)) {
            *error = "cannot read '" + file.string() + "': the link points at nothing";
            return false;
        }
        if (!it->is_regular_file(typeEc)) continue;  // folders, pipes, devices

        // For sprites/hero/Walk.PNG, `top` is "sprites", `inside` becomes "hero/Walk.PNG", the
        // asset name is "Walk" and the entry path is "sprites/hero/Walk.PNG". Lower-casing affects
        // only the extension test.
        std::filesystem::path rel = file.lexically_relative(root);
        auto part = rel.begin();
        std::string top = part->string();
        ++part;
        if (part == rel.end()) {
            if (top == kSettingsFile)
                candidates.push_back({AssetKind::Text, kSettingsName, kSettingsFile, file});
            else
                skipped.push_back(file.string());
            continue;
        }
        auto folder = std::find_if(KindFolders().begin(), KindFolders().end(),
                                   [&](const KindFolder& k) { return top == k.folder; });
        std::string extension = Lower(file.extension().string());
        if (folder == KindFolders().end() || std::find(folder->extensions.begin(), folder->extensions.end(),
                                                       extension) == folder->extensions.end()) {
            skipped.push_back(file.string());
            continue;
        }
        std::filesystem::path inside;
        for (; part != rel.end(); ++part) inside /= *part;
        candidates.push_back({folder->kind, file.stem().string(),
                              std::string(folder->folder) + "/" + inside.generic_string(), file});
    }
    // A failed increment turns the iterator into the end iterator, so the loop can stop as if
    // finished; only `ec` tells the two cases apart.
    if (ec) {
        *error = "cannot read folder under '" + root.string() + "': " + ec.message();
        return false;
    }

    // Sorted, so that which of two clashing files is named first never depends on the file system.
    std::sort(candidates.begin(), candidates.end(),
              [](const Candidate& a, const Candidate& b) { return a.entryPath < b.entryPath; });
    ArchiveWriter staged;
    staged._byName = _byName;  // clashes with earlier folders are found without copying their bytes
    for (auto& [path, asset] : _assets)
        staged._assets.emplace(path, Asset{asset.kind, asset.name, {}, asset.source});
    for (const Candidate& c : candidates) {
        std::vector<uint8_t> bytes;
        if (!ReadWholeFile(c.file, bytes, error)) return false;
        if (!staged.Add(c.kind, c.name, c.entryPath, std::move(bytes), c.file.string(), error)) return false;
    }
    // Nothing can fail on a clash from here on: Add has already checked each candidate against the
    // existing assets and the other candidates. Moving the map nodes hands over the file bytes
    // without copying them.
    for (const Candidate& c : candidates) {
        auto node = staged._assets.extract(c.entryPath);
        _byName.emplace(std::make_pair(c.kind, c.name), c.entryPath);
        _assets.insert(std::move(node));
    }
    _skipped.insert(_skipped.end(), skipped.begin(), skipped.end());
    std::sort(_skipped.begin(), _skipped.end());
    return true;
}

size_t ArchiveWriter::Count(AssetKind kind) const {
    return static_cast<size_t>(
        std::count_if(_assets.begin(), _assets.end(), [&](const auto& a) { return a.second.kind == kind; }));
}

// The index lists every kind, even one without assets, as an object of name to entry path, for
// example assets.sprite.Walk = "sprites/hero/Walk.PNG". The JSON library keeps object keys sorted,
// so the index text is reproducible too.
std::optional<std::vector<uint8_t>> ArchiveWriter::Build(std::string* error) const {
    std::string ignored;
    if (!error) error = &ignored;

    nlohmann::json assets = nlohmann::json::object();
    for (AssetKind kind : kAllAssetKinds) assets[AssetKindName(kind)] = nlohmann::json::object();
    for (auto& [path, asset] : _assets) assets[AssetKindName(asset.kind)][asset.name] = path;
    nlohmann::json index = {{"format", kArchiveIndexFormat}, {"assets", std::move(assets)}};
    std::string indexText;
    try {
        indexText = index.dump(2) + "\n";
    } catch (const std::exception& e) {
        *error = std::string("cannot write the index: ") + e.what();
        return std::nullopt;
    }

    zip_error_t zerr;
    zip_error_init(&zerr);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &zerr);
    if (!target) {
        *error = std::string("cannot create the archive: ") + zip_error_strerror(&zerr);
        zip_error_fini(&zerr);
        return std::nullopt;
    }
    zip_t* za = zip_open_from_source(target, ZIP_CREATE | ZIP_TRUNCATE, &zerr);
    if (!za) {
        *error = std::string("cannot create the archive: ") + zip_error_strerror(&zerr);
        zip_error_fini(&zerr);
        // A failed open leaves the source with the caller; a successful one passes it to the zip
        // handle.
        zip_source_free(target);
        return std::nullopt;
    }
    zip_error_fini(&zerr);
    zip_source_keep(target);  // the finished bytes are read back from it after zip_close

    // The message is taken before zip_discard frees the handle that owns it. The discard releases
    // the handle's reference to `target` and zip_source_free releases the one kept above. It also
    // serves a failed zip_close, which leaves the handle open.
    auto fail = [&](const std::string& what) -> std::optional<std::vector<uint8_t>> {
        *error = what + ": " + zip_strerror(za);
        zip_discard(za);
        zip_source_free(target);
        return std::nullopt;
    };
    auto addEntry = [&](const std::string& path, const void* data, size_t size) {
        // The buffer is borrowed, not copied, and is read only during zip_close, so indexText and
        // the asset bytes must live until then.
        zip_source_t* source = zip_source_buffer(za, size ? data : nullptr, size, 0);
        if (!source) return false;
        zip_int64_t index = zip_file_add(za, path.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // zip_file_add takes over the source only on success.
            zip_source_free(source);
            return false;
        }
        auto i = static_cast<zip_uint64_t>(index);
        return zip_set_file_compression(za, i, ZIP_CM_DEFLATE, 9) == 0 &&
               zip_file_set_dostime(za, i, kFixedDosTime, kFixedDosDate, 0) == 0 &&
               zip_file_set_external_attributes(za, i, 0, ZIP_OPSYS_UNIX, kFixedAttributes) == 0;
    };

    if (!addEntry(kArchiveIndexEntry, indexText.data(), indexText.size()))
        return fail(std::string("cannot add '") + kArchiveIndexEntry + "'");
    for (auto& [path, asset] : _assets)
        if (!addEntry(path, asset.bytes.data(), asset.bytes.size()))
            return fail("cannot add '" + asset.source + "'");
    if (zip_close(za) != 0) return fail("cannot finish the archive");

    std::optional<std::vector<uint8_t>> out;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_source_stat(target, &st) == 0 && (st.valid & ZIP_STAT_SIZE) && zip_source_open(target) == 0) {
        // `out` stays empty unless the read returns exactly the size reported by the stat.
        std::vector<uint8_t> bytes(static_cast<size_t>(st.size));
        zip_int64_t n = bytes.empty() ? 0 : zip_source_read(target, bytes.data(), bytes.size());
        zip_source_close(target);
        if (n == static_cast<zip_int64_t>(bytes.size())) out = std::move(bytes);
    }
    if (!out)
        *error = std::string("cannot read back the archive: ") + zip_error_strerror(zip_source_error(target));
    zip_source_free(target);
    return out;
}

bool ArchiveWriter::WriteTo(const std::filesystem::path& path, std::string* error) const {
    std::string ignored;
    if (!error) error = &ignored;
    std::optional<std::vector<uint8_t>> bytes = Build(error);
    if (!bytes) return false;
    return WriteFileAtomically(path, *bytes, error);
}

bool WriteFileAtomically(const std::filesystem::path& path, const std::vector<uint8_t>& bytes,
                         std::string* error) {
    std::string ignored;
    if (!error) error = &ignored;
    if (path.empty() || !path.has_filename()) {
        *error = "output path '" + path.string() + "' does not name a file";
        return false;
    }
    std::filesystem::path folder = path.parent_path();
    if (folder.empty()) folder = ".";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        *error = "cannot create folder '" + folder.string() + "': " + ec.message();
        return false;
    }
    // In the target's own folder, so the rename stays within one file system.
    // RemoveStaleTemporaries looks for this name pattern, so change both together.
    std::string temp = (folder / (path.filename().string() + ".tmp-XXXXXX")).string();
    int fd = mkstemp(temp.data());
    if (fd < 0) {
        *error = "cannot create a temporary file in '" + folder.string() + "': " + std::strerror(errno);
        return false;
    }
    auto fail = [&](const std::string& what) {
        // close and unlink may overwrite errno, so the original reason is saved first.
        int saved = errno;
        if (fd >= 0) close(fd);
        unlink(temp.c_str());
        *error = what + ": " + std::strerror(saved);
        return false;
    };
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return fail("cannot write '" + temp + "'");
        done += static_cast<size_t>(n);
    }
    // mkstemp creates the file readable by its owner only.
    if (fchmod(fd, 0644) != 0) return fail("cannot set permissions of '" + temp + "'");
    // Flushed before the rename, so the final name does not come to point at data that has not
    // reached the disk.
    if (fsync(fd) != 0) return fail("cannot flush '" + temp + "'");
    int closed = close(fd);
    // Keeps `fail` from closing the descriptor a second time.
    fd = -1;
    if (closed != 0) return fail("cannot close '" + temp + "'");
    if (std::rename(temp.c_str(), path.c_str()) != 0) return fail("cannot replace '" + path.string() + "'");
    return true;
}

}  // namespace cb
