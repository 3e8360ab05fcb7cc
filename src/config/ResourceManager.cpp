#include "config/ResourceManager.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <nlohmann/json.hpp>
#include "config/StringEncryption.h"
#include "platform/app/Engine.h"

#include "platform/archive/ArchiveFile.h"
#include "platform/archive/ArchiveWriter.h"
#include "platform/log/Log.h"
#include "platform/log/RepeatedLog.h"
#include "platform/scene/ComponentRegistry.h"

namespace cb {

namespace {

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

    // What a copy that was cut short (a kill, a power cut) left beside the working copy.
    if (!working.empty()) {
        if (size_t stale = RemoveStaleTemporaries(working))
            Log::Infof("Removed {} unfinished copies of the archive from {}", stale, dataFolder);
    }

    // The request for the packaged copy; its answer is picked up on a later frame.
    std::string error;
    std::optional<Bytes> bytes;
    if (packagedArchivePath.empty())
        error = "no packaged archive path is set";
    else if (working.empty())
        error = "no data folder is set";
    else
        bytes = ReadRegularFile(packagedArchivePath, kMaxArchiveFileBytes, &error);
    co_await NextFrame();

    // Copied only when the working copy differs, so an unchanged archive is not written again.
    if (bytes && !FileHolds(working, *bytes) && !WriteFileAtomically(working, *bytes, &error)) bytes.reset();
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
        RepeatedLog::Error("null ab");
    } else if (ab->Has(AssetKind::Template, name)) {
        if (Engine* engine = Engine::Current()) instance = engine->Instantiate(name, parent);
    }
    // Asked for again every frame by whatever keeps spawning it: said once, then counted.
    if (!instance) RepeatedLog::Error("path:" + std::string(name) + " null object");
    return instance;
}

std::optional<SpriteAsset> ResourceManager::LoadSprite(std::string_view name) {
    if (!ab) {
        RepeatedLog::Error("null ab");
        return std::nullopt;
    }
    std::optional<Bytes> bytes = ab->ReadBytes(AssetKind::Sprite, name);
    if (!bytes) return std::nullopt;
    return SpriteAsset{std::string(name), *std::move(bytes)};
}

std::optional<std::string> ResourceManager::LoadJson(std::string_view name) {
    if (!ab) {
        RepeatedLog::Error("null ab");
        return std::nullopt;
    }
    std::optional<std::string> text = ab->ReadText(AssetKind::Text, name);
    if (!text || !StringEncryption::IsEnciphered(*text)) return text;
    std::string plain = StringEncryption::DecryptDES(*text, tableKey);
    // A wrong key or IV gives no table text: the text is handed on still enciphered, so that the
    // table loader reports it as a table that could not be deciphered, not as broken JSON.
    if (!nlohmann::json::accept(plain)) return text;
    return plain;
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
