#include "platform/storage/PreferenceStore.h"

#include <sqlite3.h>

#include <cstdlib>
#include <utility>

#include "platform/log/Log.h"

namespace cb {

namespace {

// Writes to the engine log without letting a failing log (its file on the same full disk, a closed
// stderr) turn a store error that is being reported into an exception out of the store.
template <typename... Args>
void Report(LogLevel level, fmt::format_string<Args...> format, Args&&... args) noexcept {
    try {
        Log::Write(level, fmt::format(format, std::forward<Args>(args)...));
    } catch (...) {
    }
}

// Version of the file layout, kept in the database's user_version. A file with a higher number was
// written by a newer game and is left alone rather than misread.
constexpr int kSchemaVersion = 1;

// One table of keys. The value column has no declared type, so SQLite keeps each value exactly as
// bound: integers as INTEGER, texts as BLOB (byte for byte, no encoding conversion, empty blobs
// stay empty). The kind of a value is its storage type.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS preferences (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";

// Resets a statement and clears its bindings when the scope ends, so a statement never keeps a
// read transaction open or holds on to a caller's bytes.
class StatementScope {
public:
    explicit StatementScope(sqlite3_stmt* statement) : _statement(statement) {}
    ~StatementScope() {
        sqlite3_reset(_statement);
        sqlite3_clear_bindings(_statement);
    }
    StatementScope(const StatementScope&) = delete;
    StatementScope& operator=(const StatementScope&) = delete;

private:
    sqlite3_stmt* _statement;
};

int BindKey(sqlite3_stmt* statement, std::string_view key) {
    // A default-constructed view has no data pointer, which SQLite would bind as NULL.
    const char* data = key.data() ? key.data() : "";
    return sqlite3_bind_text64(statement, 1, data, key.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

int BindText(sqlite3_stmt* statement, int index, std::string_view text) {
    if (text.empty()) return sqlite3_bind_zeroblob(statement, index, 0);
    // The 64-bit length turns an oversized value into SQLITE_TOOBIG instead of a truncated size.
    return sqlite3_bind_blob64(statement, index, text.data(), text.size(), SQLITE_TRANSIENT);
}

// Runs a statement that returns one row with one text column (the PRAGMAs used at open).
bool QueryText(sqlite3* db, const char* sql, std::string* result) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) return false;
    int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(statement, 0);
        *result = text ? reinterpret_cast<const char*>(text) : "";
    }
    sqlite3_finalize(statement);
    return rc == SQLITE_ROW;
}

}  // namespace

std::unique_ptr<PreferenceStore> PreferenceStore::Open(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& reason) -> std::unique_ptr<PreferenceStore> {
        std::string message = fmt::format("Cannot open the preference store \"{}\": {}", path, reason);
        Report(LogLevel::Error, "{}", message);
        if (error) *error = message;
        return nullptr;
    };

    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        std::string reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        return fail(reason);
    }
    // From here on the store owns the connection and closes it on every way out.
    std::unique_ptr<PreferenceStore> store(new PreferenceStore(db, path));
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kDefaultBusyTimeoutMs);

    // The first statement reads the file header, so a file that is not a database fails here,
    // before anything is written to it.
    std::string journalMode;
    if (!QueryText(db, "PRAGMA journal_mode = WAL", &journalMode)) return fail(sqlite3_errmsg(db));
    if (journalMode != "wal") {
        // Some file systems cannot share the WAL index; the rollback journal is just as safe.
        Report(LogLevel::Warning,
               "Preference store \"{}\": write-ahead log unavailable, using journal mode {}", path,
               journalMode);
    }
    // FULL: every COMMIT syncs the log to the disk before it returns. In WAL mode NORMAL would
    // already keep a committed batch through a killed process (the bytes are in the OS), but it can
    // lose the last commits on a power cut or system crash; the player record is small and saved
    // only after player actions, so the extra sync per commit is cheap.
    if (sqlite3_exec(db, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr) != SQLITE_OK) {
        return fail(sqlite3_errmsg(db));
    }
    if (sqlite3_db_readonly(db, "main") == 1) return fail("the file is read-only");

    std::string versionText;
    if (!QueryText(db, "PRAGMA user_version", &versionText)) return fail(sqlite3_errmsg(db));
    int version = std::atoi(versionText.c_str());
    if (version > kSchemaVersion) {
        return fail(fmt::format("it was written by a newer version (layout {}, this game reads {})", version,
                                kSchemaVersion));
    }
    if (version < kSchemaVersion) {
        std::string create = fmt::format("BEGIN IMMEDIATE; {}; PRAGMA user_version = {}; COMMIT;",
                                         kCreateTable, kSchemaVersion);
        if (sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
            std::string reason = sqlite3_errmsg(db);
            if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            return fail(reason);
        }
    }

    std::string reason;
    if (!store->Prepare(&store->_select, "SELECT value FROM preferences WHERE key = ?1", &reason) ||
        !store->Prepare(&store->_upsert,
                        "INSERT INTO preferences (key, value) VALUES (?1, ?2) "
                        "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                        &reason) ||
        !store->Prepare(&store->_delete, "DELETE FROM preferences WHERE key = ?1", &reason) ||
        !store->Prepare(&store->_deleteAll, "DELETE FROM preferences", &reason) ||
        !store->Prepare(
            &store->_copy,
            "INSERT INTO preferences (key, value) SELECT ?2, value FROM preferences WHERE key = ?1 "
            "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
            &reason)) {
        return fail(reason);
    }
    return store;
}

PreferenceStore::PreferenceStore(sqlite3* db, std::string path) : _db(db), _path(std::move(path)) {}

PreferenceStore::~PreferenceStore() {
    if (_txDepth > 0) {
        Report(LogLevel::Warning,
               "Preference store \"{}\": closed inside a transaction; its writes are rolled back", _path);
        if (!sqlite3_get_autocommit(_db)) sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    sqlite3_finalize(_select);
    sqlite3_finalize(_upsert);
    sqlite3_finalize(_delete);
    sqlite3_finalize(_deleteAll);
    sqlite3_finalize(_copy);
    if (sqlite3_close(_db) != SQLITE_OK) {
        Report(LogLevel::Error, "Preference store \"{}\": close failed: {}", _path, sqlite3_errmsg(_db));
        sqlite3_close_v2(_db);
    }
}

bool PreferenceStore::Prepare(sqlite3_stmt** statement, const char* sql, std::string* error) {
    if (sqlite3_prepare_v2(_db, sql, -1, statement, nullptr) == SQLITE_OK) return true;
    *error = sqlite3_errmsg(_db);
    return false;
}

void PreferenceStore::LogError(std::string_view what) {
    Report(LogLevel::Error, "Preference store \"{}\": {}: {}", _path, what, sqlite3_errmsg(_db));
}

void PreferenceStore::FailTransaction() {
    if (_txDepth > 0) _txFailed = true;
}

bool PreferenceStore::CanWrite(std::string_view what) {
    if (_txDepth > 0 && _txFailed) {
        // Said once per transaction; the failure itself is already in the log.
        if (!_txRefusalLogged) {
            Report(LogLevel::Error,
                   "Preference store \"{}\": {}: the open transaction has failed and will be rolled back",
                   _path, what);
            _txRefusalLogged = true;
        }
        return false;
    }
    return true;
}

bool PreferenceStore::RunWrite(sqlite3_stmt* statement, std::string_view what) {
    StatementScope scope(statement);
    if (sqlite3_step(statement) == SQLITE_DONE) return true;
    LogError(what);
    FailTransaction();
    return false;
}

bool PreferenceStore::Exec(const char* sql) {
    if (sqlite3_exec(_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    LogError(sql);
    return false;
}

bool PreferenceStore::WriteValue(std::string_view key, bool isInt, int64_t intValue,
                                 std::string_view textValue) {
    std::string what = fmt::format("cannot write \"{}\"", key);
    if (!CanWrite(what)) return false;
    if (BindKey(_upsert, key) != SQLITE_OK ||
        (isInt ? sqlite3_bind_int64(_upsert, 2, intValue) : BindText(_upsert, 2, textValue)) != SQLITE_OK) {
        LogError(what);
        sqlite3_clear_bindings(_upsert);
        FailTransaction();
        return false;
    }
    return RunWrite(_upsert, what);
}

bool PreferenceStore::SetInt(std::string_view key, int64_t value) {
    return WriteValue(key, true, value, {});
}

bool PreferenceStore::SetString(std::string_view key, std::string_view value) {
    return WriteValue(key, false, 0, value);
}

int64_t PreferenceStore::GetInt(std::string_view key, int64_t defaultValue) {
    StatementScope scope(_select);
    if (BindKey(_select, key) != SQLITE_OK) {
        LogError(fmt::format("cannot read \"{}\"", key));
        return defaultValue;
    }
    int rc = sqlite3_step(_select);
    if (rc == SQLITE_ROW) {
        if (sqlite3_column_type(_select, 0) == SQLITE_INTEGER) return sqlite3_column_int64(_select, 0);
        return defaultValue;
    }
    if (rc != SQLITE_DONE) LogError(fmt::format("cannot read \"{}\"", key));
    return defaultValue;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) {
    StatementScope scope(_select);
    if (BindKey(_select, key) != SQLITE_OK) {
        LogError(fmt::format("cannot read \"{}\"", key));
        return std::string(defaultValue);
    }
    int rc = sqlite3_step(_select);
    if (rc == SQLITE_ROW) {
        int type = sqlite3_column_type(_select, 0);
        if (type == SQLITE_BLOB || type == SQLITE_TEXT) {
            // Zero-length values come back as a null pointer.
            const void* data = sqlite3_column_blob(_select, 0);
            int size = sqlite3_column_bytes(_select, 0);
            if (!data || size <= 0) return std::string();
            return std::string(static_cast<const char*>(data), static_cast<size_t>(size));
        }
        return std::string(defaultValue);
    }
    if (rc != SQLITE_DONE) LogError(fmt::format("cannot read \"{}\"", key));
    return std::string(defaultValue);
}

bool PreferenceStore::HasKey(std::string_view key) {
    StatementScope scope(_select);
    if (BindKey(_select, key) != SQLITE_OK) {
        LogError(fmt::format("cannot read \"{}\"", key));
        return false;
    }
    int rc = sqlite3_step(_select);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) LogError(fmt::format("cannot read \"{}\"", key));
    return false;
}

bool PreferenceStore::CopyValue(std::string_view from, std::string_view to) {
    std::string what = fmt::format("cannot copy \"{}\" to \"{}\"", from, to);
    if (!CanWrite(what)) return false;
    const char* toData = to.data() ? to.data() : "";
    if (BindKey(_copy, from) != SQLITE_OK ||
        sqlite3_bind_text64(_copy, 2, toData, to.size(), SQLITE_TRANSIENT, SQLITE_UTF8) != SQLITE_OK) {
        LogError(what);
        sqlite3_clear_bindings(_copy);
        FailTransaction();
        return false;
    }
    if (!RunWrite(_copy, what)) return false;
    return sqlite3_changes(_db) > 0;
}

bool PreferenceStore::DeleteKey(std::string_view key) {
    std::string what = fmt::format("cannot delete \"{}\"", key);
    if (!CanWrite(what)) return false;
    if (BindKey(_delete, key) != SQLITE_OK) {
        LogError(what);
        FailTransaction();
        return false;
    }
    return RunWrite(_delete, what);
}

bool PreferenceStore::DeleteAll() {
    if (!CanWrite("cannot delete all keys")) return false;
    return RunWrite(_deleteAll, "cannot delete all keys");
}

bool PreferenceStore::Flush() {
    if (_txDepth > 0) {
        Report(LogLevel::Warning, "Preference store \"{}\": cannot flush inside an open transaction", _path);
        return false;
    }
    int logFrames = 0;
    int checkpointed = 0;
    if (sqlite3_wal_checkpoint_v2(_db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &logFrames, &checkpointed) !=
        SQLITE_OK) {
        LogError("cannot fold the write-ahead log into the file");
        return false;
    }
    return true;
}

void PreferenceStore::SetBusyTimeout(int milliseconds) {
    sqlite3_busy_timeout(_db, milliseconds);
}

bool PreferenceStore::BeginScope(uint64_t* generation, int* level) {
    bool ok = true;
    if (_txDepth == 0) {
        ++_txGeneration;
        // IMMEDIATE takes the write lock now, so a busy file fails here (waiting the busy timeout)
        // rather than half-way through the batch.
        ok = Exec("BEGIN IMMEDIATE");
        _txFailed = !ok;
        _txRefusalLogged = false;
    }
    ++_txDepth;
    *generation = _txGeneration;
    *level = _txDepth;
    return ok;
}

bool PreferenceStore::EndScope(uint64_t generation, int level, bool commit) {
    if (generation != _txGeneration || level > _txDepth) {
        // An outer scope already ended the transaction this scope belonged to.
        if (commit) {
            Report(LogLevel::Error,
                   "Preference store \"{}\": commit of a transaction that its outer scope already ended",
                   _path);
        }
        return false;
    }
    if (level > 1) {
        _txDepth = level - 1;
        if (!commit) {
            Report(LogLevel::Warning,
                   "Preference store \"{}\": a nested transaction was left without commit; the whole "
                   "transaction will be rolled back",
                   _path);
            _txFailed = true;
        }
        return commit && !_txFailed;
    }

    _txDepth = 0;
    bool failed = _txFailed;
    _txFailed = false;
    if (commit && !failed) {
        if (Exec("COMMIT")) return true;
    } else if (commit) {
        Report(LogLevel::Error, "Preference store \"{}\": transaction rolled back: one of its steps failed",
               _path);
    }
    // SQLite may already have rolled back on its own (after a full disk, for example).
    if (!sqlite3_get_autocommit(_db)) Exec("ROLLBACK");
    return false;
}

PreferenceStore::Transaction::Transaction(PreferenceStore& store) : _store(store) {
    _store.BeginScope(&_generation, &_level);
}

PreferenceStore::Transaction::~Transaction() {
    Abandon();
}

void PreferenceStore::Transaction::Abandon() {
    if (_finished) return;
    _finished = true;
    _store.EndScope(_generation, _level, false);
}

bool PreferenceStore::Transaction::Commit() {
    if (_finished) {
        Report(LogLevel::Error, "Preference store \"{}\": transaction committed twice", _store._path);
        return false;
    }
    _finished = true;
    return _store.EndScope(_generation, _level, true);
}

}  // namespace cb
