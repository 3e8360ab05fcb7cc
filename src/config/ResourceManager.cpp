#include "config/ResourceManager.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "config/StringEncryption.h"
#include "platform/app/Engine.h"
#include "platform/archive/ArchiveWriter.h"
#include "platform/log/Log.h"
#include "platform/scene/ComponentRegistry.h"

namespace cb {

namespace {

// Reads a whole file; on failure no value and one line naming the file and the reason.
std::optional<Bytes> ReadWholeFile(const std::string& path, std::string* error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        *error = "cannot open '" + path + "': " + std::strerror(errno);
        return std::nullopt;
    }
    Bytes bytes;
    std::uint8_t chunk[1 << 16];
    while (true) {
        const size_t n = std::fread(chunk, 1, sizeof chunk, file);
        bytes.insert(bytes.end(), chunk, chunk + n);
        if (n < sizeof chunk) break;
    }
    const bool failed = std::ferror(file) != 0;
    const int savedErrno = errno;
    std::fclose(file);
    if (failed) {
        *error = "cannot read '" + path + "': " + std::strerror(savedErrno);
        return std::nullopt;
    }
    return bytes;
}

// A file URL of a local path, with the bytes that a URL path cannot hold percent-encoded.
std::string FileUrl(const std::string& path) {
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    const std::string full = ec ? path : absolute.lexically_normal().string();
    std::string url = "file://";
    for (unsigned char c : full) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '/' || c == '-' || c == '.' || c == '_' || c == '~';
        if (plain) {
            url += static_cast<char>(c);
        } else {
            static const char* kHex = "0123456789ABCDEF";
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 0xF];
        }
    }
    return url;
}

}  // namespace

void ResourceManager::Configure(std::string packagedArchive, std::string dataFolderPath,
                                const Settings& settings) {
    packagedArchivePath = std::move(packagedArchive);
    dataFolder = std::move(dataFolderPath);
    tableKey = settings.tableKey;
    StringEncryption::SetKeys(settings.tableIv);
}

void ResourceManager::Awake() {
    // Run-long: whatever root holds the manager survives scene changes.
    gameObject().world().DontDestroyOnLoad(&transform().root()->gameObject());
}

void ResourceManager::Init() {
    if (OK || _release.Running()) return;
    releaseError.clear();
    _release = StartRoutine(ReleaseConfig());
}

std::string ResourceManager::PackagedCopyUrl() const {
    return packagedArchivePath.empty() ? std::string() : FileUrl(packagedArchivePath);
}

std::string ResourceManager::WorkingCopyPath() const {
    if (dataFolder.empty()) return {};
    return (std::filesystem::path(dataFolder) / kArchiveFileName).string();
}

Routine ResourceManager::ReleaseConfig() {
    const std::string working = WorkingCopyPath();
    Log::Info("PATH1=" + PackagedCopyUrl());
    Log::Info("PATH3=" + working);

    // The request for the packaged copy; its answer is picked up on a later frame.
    std::string error;
    std::optional<Bytes> bytes;
    if (packagedArchivePath.empty())
        error = "no packaged archive path is set";
    else if (working.empty())
        error = "no data folder is set";
    else
        bytes = ReadWholeFile(packagedArchivePath, &error);
    co_await NextFrame();

    if (bytes && !WriteFileAtomically(working, *bytes, &error)) bytes.reset();
    if (bytes) {
        bytes = Bytes();  // released before the archive is opened
        std::unique_ptr<Archive> archive = Archive::Open(working, &error);
        if (archive) {
            ab = std::move(archive);
            OK = true;
            ConnectEngine();
            co_return;
        }
    }
    Log::Error("ReleaseConfig error:" + error);
    releaseError = error;
}

void ResourceManager::ConnectEngine() {
    Engine* engine = Engine::Current();
    if (!engine) {
        Log::Warning("The resource archive is open but no engine is running to load templates from it");
        return;
    }
    // Through a Ref, so the engine never reads an archive whose manager is gone.
    Ref<ResourceManager> self(this);
    auto reader = [self](AssetKind kind) {
        return [self, kind](const std::string& name) -> std::optional<std::string> {
            ResourceManager* manager = self.Get();
            if (!manager || !manager->ab) return std::nullopt;
            return manager->ab->ReadText(kind, name);
        };
    };
    engine->templates.SetSource(reader(AssetKind::Template));
    engine->scenes.SetSource(reader(AssetKind::Scene));
}

GameObject* ResourceManager::InstancePrefab(std::string_view name, Transform* parent) {
    GameObject* instance = nullptr;
    if (!ab) {
        Log::Error("null ab");
    } else if (ab->Has(AssetKind::Template, name)) {
        if (Engine* engine = Engine::Current()) instance = engine->Instantiate(name, parent);
    }
    if (!instance) Log::Error("path:" + std::string(name) + " null object");
    return instance;
}

std::optional<SpriteAsset> ResourceManager::LoadSprite(std::string_view name) {
    if (!ab) {
        Log::Error("null ab");
        return std::nullopt;
    }
    std::optional<Bytes> bytes = ab->ReadBytes(AssetKind::Sprite, name);
    if (!bytes) return std::nullopt;
    return SpriteAsset{std::string(name), *std::move(bytes)};
}

std::optional<std::string> ResourceManager::LoadJson(std::string_view name) {
    if (!ab) {
        Log::Error("null ab");
        return std::nullopt;
    }
    std::optional<std::string> text = ab->ReadText(AssetKind::Text, name);
    if (text && StringEncryption::IsEnciphered(*text)) return StringEncryption::DecryptDES(*text, tableKey);
    return text;
}

TableTextProvider ResourceManager::TableProvider() {
    return [self = Ref<ResourceManager>(this)](const std::string& name) -> std::optional<std::string> {
        ResourceManager* manager = self.Get();
        if (!manager) return std::nullopt;
        return manager->LoadJson(name);
    };
}

void ResourceManager::Register() {
    // Everything it needs is set by start-up; templates only place it.
    ComponentRegistry::Instance().Register<ResourceManager>("ResourceManager");
}

}  // namespace cb
