#include "record/PlayerStore.h"

#include "platform/log/Log.h"

namespace cb {

std::unique_ptr<PreferenceStore> OpenPlayerStore(const std::filesystem::path& dataFolder,
                                                 std::string* error) {
    const std::filesystem::path path = dataFolder / kPlayerStoreFileName;
    std::string reason;
    std::unique_ptr<PreferenceStore> store = PreferenceStore::Open(path.string(), &reason);
    if (!store) {
        // The store has logged the details; this line says what it means for the game.
        const std::string message = "The player record cannot be kept: " + reason;
        Log::Error(message);
        if (error) *error = message;
    }
    return store;
}

}  // namespace cb
