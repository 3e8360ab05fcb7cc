// The device's key-value preference store, kept in one SQLite file in the data folder.
//
// A key holds one value, either an integer or a text: setting an integer on a key that held a text
// replaces it, and reading a key as the other kind returns the caller's default. Texts are kept
// byte for byte (UTF-8 or not, empty or not). Every write outside a transaction commits by itself;
// writes inside a `PreferenceStore::Transaction` scope are applied all together or not at all.
//
// Failures (a locked, full or damaged file) are written to the engine log and reported by the
// return value; nothing is thrown out of the store. One store is used from one thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace cb {

class PreferenceStore {
public:
    // How long a write waits for another connection's lock before it fails.
    static constexpr int kDefaultBusyTimeoutMs = 2000;

    // Opens the store at `path`, creating the file and its table when missing. Returns null and
    // fills `error` (when given) if the file cannot be opened or written, is not a database, or was
    // written by a newer version of the game.
    static std::unique_ptr<PreferenceStore> Open(const std::string& path, std::string* error);

    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    bool SetInt(std::string_view key, int64_t value);
    int64_t GetInt(std::string_view key, int64_t defaultValue = 0);
    bool SetString(std::string_view key, std::string_view value);
    std::string GetString(std::string_view key, std::string_view defaultValue = "");
    bool HasKey(std::string_view key);
    // Copies the value of `from`, exactly as stored (its kind and bytes), to `to`, replacing what
    // `to` held. False when `from` is not there or the write fails.
    bool CopyValue(std::string_view from, std::string_view to);
    // Deleting a key that is not there succeeds.
    bool DeleteKey(std::string_view key);
    bool DeleteAll();

    // Every commit is already on disk when it returns; Flush also folds the write-ahead log back
    // into the main file, so the file is complete by itself (for a copy or a backup). Fails inside
    // an open transaction, whose writes are not committed yet.
    bool Flush();

    void SetBusyTimeout(int milliseconds);
    const std::string& Path() const { return _path; }
    bool InTransaction() const { return _txDepth > 0; }

    // An all-or-nothing group of writes:
    //     PreferenceStore::Transaction tx(store);
    //     store.SetInt(...); store.SetString(...);
    //     if (!tx.Commit()) { ... nothing was written ... }
    // A scope left without Commit() rolls back. A scope opened inside another joins it: its
    // Commit() only hands its writes to the outer scope, and if it is left without Commit() the
    // whole outer transaction is rolled back (the outer Commit() then returns false). Once any
    // write inside fails, later writes are refused and the transaction can only roll back.
    // The store must outlive its transaction scopes.
    class Transaction {
    public:
        explicit Transaction(PreferenceStore& store);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;

        // True when the writes are committed (outermost scope) or handed to the outer scope.
        bool Commit();

    private:
        void Abandon();

        PreferenceStore& _store;
        uint64_t _generation;
        int _level;
        bool _finished = false;
    };

private:
    PreferenceStore(sqlite3* db, std::string path);

    bool Prepare(sqlite3_stmt** statement, const char* sql, std::string* error);
    bool WriteValue(std::string_view key, bool isInt, int64_t intValue, std::string_view textValue);
    bool RunWrite(sqlite3_stmt* statement, std::string_view what);
    bool CanWrite(std::string_view what);
    bool Exec(const char* sql);
    void FailTransaction();
    void LogError(std::string_view what);

    // Transaction bookkeeping, used by Transaction.
    bool BeginScope(uint64_t* generation, int* level);
    bool EndScope(uint64_t generation, int level, bool commit);

    sqlite3* _db;
    std::string _path;
    sqlite3_stmt* _select = nullptr;
    sqlite3_stmt* _upsert = nullptr;
    sqlite3_stmt* _delete = nullptr;
    sqlite3_stmt* _deleteAll = nullptr;
    sqlite3_stmt* _copy = nullptr;

    int _txDepth = 0;
    uint64_t _txGeneration = 0;
    // The open transaction can no longer commit: a write failed, BEGIN failed, or a nested scope
    // was left without committing.
    bool _txFailed = false;
    bool _txRefusalLogged = false;
};

}  // namespace cb
