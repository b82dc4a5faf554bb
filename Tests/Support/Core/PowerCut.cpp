#include "PowerCut.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "FileBytes.h"
#include "SqliteFileLayer.h"

namespace fs = std::filesystem;

namespace vireloom::test {

// What the disk holds for sure, and where the run stands. Names are file names in the folder; a file is
// known by an id of its own, which a second name (a link) shares.
struct PowerCut::Model {
    fs::path folder, image;
    int cutAt = 0;
    Kind kind = Kind::dropped;
    bool refuseLinks = false;

    std::map<std::string, long long> names;   // the folder as it is now
    std::map<std::string, long long> synced;  // the folder as its last sync left it
    std::map<long long, std::string> bytes;   // each file as its last sync left it (none: empty)
    long long nextId = 1;
    std::vector<std::string> calls;
    std::unique_ptr<StoreFileOps> ops;

    // The name `path` has in the folder; none for a file elsewhere.
    std::optional<std::string> nameOf(const fs::path& path) const {
        if (path.parent_path().lexically_normal() != folder) return std::nullopt;
        return path.filename().string();
    }
    long long idOf(const std::string& name) {
        auto [at, added] = names.try_emplace(name, 0);
        if (added) at->second = nextId++;
        return at->second;
    }
    // A torn write, when the cut lands on one: the file, where, and what was being written.
    struct Write {
        long long id;
        sqlite3_int64 at;
        std::string data;
    };
    // Counts a point; at the cut's, makes the image (with `torn` kept, for a torn cut).
    void point(const std::string& call, const std::optional<Write>& torn = std::nullopt) {
        calls.push_back(call);
        if (static_cast<int>(calls.size()) != cutAt) return;
        std::error_code ec;
        fs::remove_all(image, ec);
        fs::create_directories(image);
        for (const auto& [name, id] : synced) {
            std::string kept = bytes.contains(id) ? bytes.at(id) : std::string();
            if (kind == Kind::torn && torn && torn->id == id) {
                const std::size_t half = std::max<std::size_t>(1, torn->data.size() / 2);
                const auto at = static_cast<std::size_t>(torn->at);
                if (kept.size() < at + half) kept.resize(at + half, '\0');
                kept.replace(at, half, torn->data, 0, half);
            }
            std::ofstream(image / name, std::ios::binary | std::ios::trunc) << kept;
        }
    }
    bool done() const { return cutAt > 0 && static_cast<int>(calls.size()) >= cutAt; }
};

namespace {

std::mutex mutex;  // over the live model and every file's state in the layer
PowerCut::Model* live = nullptr;

// The live model while the power is on, for a call on `name` in its folder; null otherwise.
PowerCut::Model* watching(const std::optional<std::string>& name = std::string()) {
    return live && !live->done() && name ? live : nullptr;
}

// Each file of the layer is marked with the model's id for it (0: not watched); its flag says that it is a
// log or journal SQLite made, whose first sync syncs the folder too.
long long idOf(sqlite3_file* f) { return layerFile(f)->mark; }

// The whole of a file, read through the real file under the layer.
std::string wholeOf(sqlite3_file* f) {
    sqlite3_int64 size = 0;
    if (realFile(f)->pMethods->xFileSize(realFile(f), &size) != SQLITE_OK) return {};
    std::string out(static_cast<std::size_t>(size), '\0');
    if (size > 0 && realFile(f)->pMethods->xRead(realFile(f), out.data(), static_cast<int>(size), 0) != SQLITE_OK) return {};
    return out;
}

std::string nameOf(sqlite3_file* f) {
    for (const auto& [name, id] : live->names)
        if (id == idOf(f)) return name;
    return {};
}

int xWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
    {
        std::lock_guard lock(mutex);
        if (auto* m = watching(); m && idOf(f))
            m->point("write " + nameOf(f), PowerCut::Model::Write{idOf(f), at, std::string(static_cast<const char*>(p), n)});
    }
    return realFile(f)->pMethods->xWrite(realFile(f), p, n, at);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size) {
    {
        std::lock_guard lock(mutex);
        if (auto* m = watching(); m && idOf(f)) m->point("truncate " + nameOf(f));
    }
    return realFile(f)->pMethods->xTruncate(realFile(f), size);
}
int xSync(sqlite3_file* f, int flags) {
    std::lock_guard lock(mutex);
    auto* m = watching();
    if (m && idOf(f)) m->point("sync " + nameOf(f));
    const int rc = realFile(f)->pMethods->xSync(realFile(f), flags);
    if (rc == SQLITE_OK && watching() && idOf(f)) {
        m->bytes[idOf(f)] = wholeOf(f);
        if (std::exchange(layerFile(f)->flag, false)) m->synced = m->names;
    }
    return rc;
}
// Pages handed out of a memory map are written past xWrite: the layer lets SQLite map none.
int xFetch(sqlite3_file*, sqlite3_int64, int, void** out) {
    *out = nullptr;
    return SQLITE_OK;
}

void opened(sqlite3_file* f, const char* name, int flags) {
    std::lock_guard lock(mutex);
    const auto named = name && live ? live->nameOf(name) : std::nullopt;
    if (auto* m = watching(named)) {
        const bool made = !m->names.contains(*named);
        layerFile(f)->mark = m->idOf(*named);
        layerFile(f)->flag = made && (flags & (SQLITE_OPEN_WAL | SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_SUPER_JOURNAL));
    }
}

int removed(sqlite3_vfs* real, const char* name, int syncFolder) {
    std::lock_guard lock(mutex);
    const auto named = live ? live->nameOf(name) : std::nullopt;
    auto* m = watching(named);
    if (m) m->point("remove " + *named);
    const int rc = real->xDelete(real, name, syncFolder);
    if (rc == SQLITE_OK && watching(named)) {
        m->names.erase(*named);
        if (syncFolder) m->synced = m->names;
    }
    return rc;
}

void install() {
    static const bool installed = [] {
        static sqlite3_io_methods methods = passThroughMethods();
        methods.xWrite = xWrite;
        methods.xTruncate = xTruncate;
        methods.xSync = xSync;
        methods.xFetch = xFetch;
        return installFileLayer("vireloom-power-cut", &methods, opened, removed) != nullptr;
    }();
    (void)installed;
}

// The store's file life through the model: each call a point, what it did kept.
class WatchedOps : public StoreFileOps {
public:
    explicit WatchedOps(PowerCut::Model& m) : m_(m) {}
    bool create(const fs::path& f) override {
        return call("create", f, [&] { return StoreFileOps::create(f); }, [&](const std::string& name) { m_.idOf(name); });
    }
    bool keep(const fs::path& from, const fs::path& to) override {
        return call("link", to, [&] {
            if (!m_.refuseLinks) return StoreFileOps::keep(from, to);
            errno = EPERM;
            return false;
        }, [&](const std::string& name) { m_.names[name] = m_.idOf(from.filename().string()); });
    }
    bool copy(const fs::path& from, const fs::path& to) override {
        // The copy is synced as it is made.
        return call("copy", to, [&] { return StoreFileOps::copy(from, to); },
                    [&](const std::string& name) { m_.bytes[m_.idOf(name)] = fileBytes(to); });
    }
    bool rename(const fs::path& from, const fs::path& to) override {
        return call("rename", to, [&] { return StoreFileOps::rename(from, to); }, [&](const std::string& name) {
            m_.names[name] = m_.idOf(from.filename().string());
            m_.names.erase(from.filename().string());
        });
    }
    bool remove(const fs::path& f) override {
        return call("remove", f, [&] { return StoreFileOps::remove(f); }, [&](const std::string& name) { m_.names.erase(name); });
    }
    bool syncFile(const fs::path& f) override {
        return call("sync", f, [&] { return StoreFileOps::syncFile(f); },
                    [&](const std::string& name) { m_.bytes[m_.idOf(name)] = fileBytes(f); });
    }
    bool syncFolder(const fs::path& f) override {
        return call("sync folder", f / ".", [&] { return StoreFileOps::syncFolder(f); }, [&](const std::string&) { m_.synced = m_.names; });
    }

private:
    template <typename Do, typename Keep>
    bool call(const std::string& what, const fs::path& path, const Do& run, const Keep& keep) {
        std::lock_guard lock(mutex);
        const auto named = live == &m_ ? m_.nameOf(path) : std::nullopt;
        if (watching(named)) m_.point(what + " " + *named);
        const bool done = run();
        const int error = errno;
        if (done && watching(named)) keep(*named);
        errno = error;
        return done;
    }
    PowerCut::Model& m_;
};

}  // namespace

PowerCut::PowerCut(fs::path folder, int cutAt, Kind kind, fs::path image, bool refuseLinks) : model_(std::make_shared<Model>()) {
    install();
    model_->folder = folder.lexically_normal();
    model_->image = std::move(image);
    model_->cutAt = cutAt;
    model_->kind = kind;
    model_->refuseLinks = refuseLinks;
    model_->ops = std::make_unique<WatchedOps>(*model_);
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(model_->folder, ec)) {
        if (!entry.is_regular_file(ec)) continue;
        const auto name = entry.path().filename().string();
        model_->bytes[model_->idOf(name)] = fileBytes(entry.path());
    }
    model_->synced = model_->names;
    std::lock_guard lock(mutex);
    live = model_.get();
}

PowerCut::~PowerCut() {
    std::lock_guard lock(mutex);
    if (live == model_.get()) live = nullptr;
}

StoreFileOps& PowerCut::ops() { return *model_->ops; }

int PowerCut::points() const {
    std::lock_guard lock(mutex);
    return static_cast<int>(model_->calls.size());
}

bool PowerCut::cut() const {
    std::lock_guard lock(mutex);
    return model_->done();
}

std::vector<std::string> PowerCut::calls() const {
    std::lock_guard lock(mutex);
    return model_->calls;
}

}  // namespace vireloom::test
