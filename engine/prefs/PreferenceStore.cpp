/*
 * Keeps typed key-value pairs in a hash map and carries them to and from a text file. On
 * construction Load reads a bounded number of bytes, Parse fills the map, and a damaged file is
 * copied aside. Setters change the map and raise dirty_; Update and Flush turn that flag into a
 * Save, which serializes the map, writes a temporary file and renames it into place. dirty_,
 * nextSaveAt_ and backupPending_ tie loading to saving, so each early return has to leave them
 * consistent. Serialize and Parse must change together, since each defines what the other accepts.
 */
#include "engine/prefs/PreferenceStore.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <system_error>

#include "engine/core/FloatText.h"

namespace hh {
namespace {

// Must begin with kHeaderWord: Parse tests that prefix first, which tells another version number
// apart from a missing header.
constexpr std::string_view kHeader = "hollowhouse-prefs 1";
constexpr std::string_view kHeaderWord = "hollowhouse-prefs ";
constexpr std::string_view kEndWord = "end ";
// Position matters: Serialize indexes this with the variant's index, so int is 0 and 'i', float 1
// and 'f', string 2 and 's'. The switch in ParseEntry names the same letters.
constexpr std::string_view kTypeLetters = "ifs";  // indexed by PreferenceStore::Type
constexpr std::size_t kChunkBytes = 64u << 10;

std::string ErrorText(int error) {
    return std::generic_category().message(error);
}

void Report(const std::string& line) {
    std::fputs(("prefs: " + line + "\n").c_str(), stderr);
}

bool Same(int a, int b) {
    return a == b;
}
// Bitwise, so that rewriting the same NaN is no change and 0.0 -> -0.0 is one (both survive a save).
bool Same(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}
// Compares against a view, so an unchanged string is recognised without building a temporary
// std::string.
bool Same(const std::string& a, std::string_view b) {
    return a == b;
}

// Keys and strings become one space-free, control-free token; bytes >= 0x80 (UTF-8) stay as they are
// so the file remains readable.
void Escape(std::string_view in, std::string& out) {
    // Appends to `out` without clearing it, which lets Serialize build the whole file in one
    // string.
    constexpr char kHex[] = "0123456789abcdef";
    for (char c : in) {
        // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would pass the `< 0x20`
        // test below; the unsigned copy keeps it out of the hex branch.
        auto u = static_cast<unsigned char>(c);
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case ' ':
                out += "\\s";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (u < 0x20 || u == 0x7f) {
                    out += "\\x";
                    // High half first: byte 0x1b gives 1 and then 11, written as \x1b.
                    out += kHex[u >> 4];
                    out += kHex[u & 15];
                } else {
                    out += c;
                }
        }
    }
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// False on anything Escape() never writes: an unknown escape, a raw space or control byte.
bool Unescape(std::string_view in, std::string& out) {
    // Callers may reuse one string for many lines because old content goes first. After a false
    // return it holds whatever was decoded up to the bad byte.
    out.clear();
    for (std::size_t i = 0; i < in.size(); ++i) {
        auto u = static_cast<unsigned char>(in[i]);
        if (u <= 0x20 || u == 0x7f) return false;
        if (in[i] != '\\') {
            out += in[i];
            continue;
        }
        // A lone backslash at the end has no escape letter; without this test the switch would
        // read past the view.
        if (++i == in.size()) return false;
        switch (in[i]) {
            case '\\':
                out += '\\';
                break;
            case 's':
                out += ' ';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'x': {
                // A missing digit counts as -1, like a non-hex one, so "\x1" at the end of the
                // token is refused. Any two hex digits are accepted: "\x1b" gives 1 * 16 + 11 =
                // 27.
                int hi = i + 1 < in.size() ? HexDigit(in[i + 1]) : -1;
                int lo = i + 2 < in.size() ? HexDigit(in[i + 2]) : -1;
                if (hi < 0 || lo < 0) return false;
                out += static_cast<char>(hi * 16 + lo);
                // Leaves i on the second digit; the loop's own increment then steps past it.
                i += 2;
                break;
            }
            default:
                return false;
        }
    }
    return true;
}

template <class T>
bool ParseNumber(std::string_view text, T& value) {
    // The whole text must be used up, so "12x" fails because parsing stops before `end`.
    // from_chars skips no blanks, takes no leading '+', and reports overflow as an error, as it
    // does empty text. The float overload below is an exact non-template match and wins for
    // floats.
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc{} && stop == end;
}
bool ParseNumber(std::string_view text, float& value) {
    return ReadFloat(text, value);
}

// Null when `line` is a well-formed entry; otherwise what is wrong with it.
template <class Value>
const char* ParseEntry(std::string_view line, std::string& key, Value& value) {
    // The length test comes first because it protects line[0] and line[1]. The shortest valid
    // entry has three bytes: an empty string under an empty key is written as 's' and two spaces.
    if (line.size() < 3 || line[1] != ' ' || kTypeLetters.find(line[0]) == std::string_view::npos) {
        return "not an entry (expected a type letter i, f or s, a key and a value)";
    }
    std::string_view rest = line.substr(2);
    // The first space ends the key, since Escape writes a space inside a key as \s. A second raw
    // space ends up in the value, where the number parsers or Unescape decide on it.
    std::size_t space = rest.find(' ');
    if (space == std::string_view::npos) return "no value after the key";
    if (!Unescape(rest.substr(0, space), key)) return "badly escaped key";
    std::string_view text = rest.substr(space + 1);
    switch (line[0]) {
        case 'i': {
            // Each case parses into a local and assigns `value` after success, so a refused line
            // does not alter it.
            int number = 0;
            if (!ParseNumber(text, number)) return "unreadable or out-of-range int value";
            value = number;
            break;
        }
        case 'f': {
            float number = 0.0f;
            if (!ParseNumber(text, number)) return "unreadable or out-of-range float value";
            value = number;
            break;
        }
        // Reached for 's', the one letter left after the kTypeLetters test above.
        default: {
            std::string string;
            if (!Unescape(text, string)) return "badly escaped string value";
            value = std::move(string);
        }
    }
    return nullptr;
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        // write may take part of the data, so the loop drops what was accepted and offers the
        // rest. An interrupted call is repeated; other failures leave errno for the caller to
        // report.
        ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Makes a rename or a new name in `directory` survive power loss. Best effort: some file systems
// refuse to sync a directory, and by then the file itself is complete.
void SyncDirectory(const std::filesystem::path& directory) {
    // A bare relative file name has an empty parent path, which open would refuse, so "." stands
    // in for it.
    int fd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// `exists` without `regular` has two meanings: with an error set, stat itself failed; with error
// 0, something other than a plain file is there. Load tells them apart by `error`.
struct FileBytes {
    bool exists = false;
    bool regular = false;
    bool directory = false;
    int error = 0;         // errno of a failed stat, open or read
    bool overCap = false;  // longer than kMaxFileBytes; `bytes` holds the first kMaxFileBytes
    std::string bytes;
};

FileBytes ReadCapped(const std::filesystem::path& path, std::size_t cap) {
    FileBytes file;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        // ENOTDIR: a parent is a plain file; the first save reports that.
        if (errno != ENOENT && errno != ENOTDIR) {
            file.exists = true;
            file.error = errno;
        }
        return file;
    }
    file.exists = true;
    file.regular = S_ISREG(info.st_mode);
    file.directory = S_ISDIR(info.st_mode);
    // Must come before open: opening a pipe for reading would block until some writer appears.
    if (!file.regular) return file;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        file.error = errno;
        return file;
    }
    std::string chunk(kChunkBytes, '\0');
    // `<=` forces a read beyond the cap, which separates a file of exactly `cap` bytes (the next
    // read returns 0) from a longer one. Memory can pass the cap by one chunk at most before the
    // resize below.
    while (file.bytes.size() <= cap) {
        ssize_t got = ::read(fd, chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR) continue;
        // Bytes read before the error stay in `file.bytes`, but Load looks at `error` first and
        // does not parse them.
        if (got < 0) file.error = errno;
        if (got <= 0) break;
        file.bytes.append(chunk.data(), static_cast<std::size_t>(got));
    }
    ::close(fd);
    if (file.bytes.size() > cap) {
        file.overCap = true;
        file.bytes.resize(cap);
    }
    return file;
}

std::string LocalTimestamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    char text[32] = "unknown-time";
    // The formatted text has 15 characters for a four-digit year, well within the buffer. If the
    // conversion to local time fails, the initial text is returned, which still makes a usable
    // file name.
    if (::localtime_r(&now, &local)) std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// Either `path` or `error` is filled, so callers test path.empty() to detect failure.
struct CopyResult {
    std::filesystem::path path;  // empty on failure
    std::string error;
};

// Copies `file` to a new `<file>.damaged-<time>[-n]` next to it, never replacing an existing file, and
// syncs it: the copy must be on disk before the next save replaces the original.
CopyResult CopyAside(const std::filesystem::path& file) {
    int in = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return {{}, "cannot open it: " + ErrorText(errno)};
    const std::string stem = file.string() + ".damaged-" + LocalTimestamp();
    std::filesystem::path target;
    int out = -1;
    // O_EXCL makes open fail on a taken name, so a second copy within the same second gets "-1",
    // the next "-2", up to "-999". Any error but EEXIST ends the search, as another suffix would
    // not cure it.
    for (int n = 0; n < 1000 && out < 0; ++n) {
        target = n == 0 ? stem : stem + "-" + std::to_string(n);
        out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (out < 0 && errno != EEXIST) break;
    }
    if (out < 0) {
        // Saved before close, which may overwrite errno.
        int error = errno;
        ::close(in);
        return {{}, "cannot create " + target.string() + ": " + ErrorText(error)};
    }
    std::string chunk(kChunkBytes, '\0');
    int error = 0;
    for (;;) {
        ssize_t got = ::read(in, chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) error = errno;
        if (got <= 0) break;
        if (!WriteAll(out, std::string_view(chunk.data(), static_cast<std::size_t>(got)))) {
            error = errno;
            break;
        }
    }
    // The first error is the one reported: fsync is skipped after a failed copy, and an error from
    // close counts if nothing failed earlier.
    if (error == 0 && ::fsync(out) != 0) error = errno;
    if (::close(out) != 0 && error == 0) error = errno;
    ::close(in);
    // An incomplete copy is removed, so it cannot be mistaken for the backup that allows the
    // original to be replaced.
    if (error != 0) {
        ::unlink(target.c_str());
        return {{}, "cannot copy it to " + target.string() + ": " + ErrorText(error)};
    }
    SyncDirectory(file.parent_path());
    return {target, {}};
}

}  // namespace

// file_ is built from the member directory_, because the parameter has already been moved from.
// This relies on directory_ being declared before file_.
PreferenceStore::PreferenceStore(std::filesystem::path directory)
    : directory_(std::move(directory)), file_(directory_ / "prefs.txt") {
    Load();
}

PreferenceStore::~PreferenceStore() {
    // A save here still runs the saved callback, so whatever the callback uses must outlive the
    // store.
    Flush();
}

std::filesystem::path PreferenceStore::DefaultDirectory() {
    // An empty variable counts as unset. A relative path is accepted here, unlike for
    // XDG_DATA_HOME below.
    if (const char* dir = std::getenv("HOLLOWHOUSE_PREFS_DIR"); dir && *dir) return dir;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/') {
        return std::filesystem::path(data) / "hollowhouse";
    }
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        // With HOME unset or empty, the password database is asked; it may have no entry for the
        // user, hence the null test.
        const passwd* user = ::getpwuid(::getuid());
        home = user ? user->pw_dir : nullptr;
    }
    if (home && *home) return std::filesystem::path(home) / ".local" / "share" / "hollowhouse";
    return "hollowhouse";  // no home at all: next to the working directory rather than nowhere
}

int PreferenceStore::GetInt(std::string_view key) const {
    auto it = values_.find(key);
    // get_if gives null for another type and nothing is converted: a key last set to 3.0f reads as
    // 0 here.
    const int* value = it == values_.end() ? nullptr : std::get_if<int>(&it->second);
    return value ? *value : 0;
}

float PreferenceStore::GetFloat(std::string_view key) const {
    auto it = values_.find(key);
    const float* value = it == values_.end() ? nullptr : std::get_if<float>(&it->second);
    return value ? *value : 0.0f;
}

std::string PreferenceStore::GetString(std::string_view key) const {
    auto it = values_.find(key);
    const std::string* value = it == values_.end() ? nullptr : std::get_if<std::string>(&it->second);
    // Returns a copy, so the result stays valid when the key is later rewritten or Load clears the
    // map.
    return value ? *value : std::string();
}

template <class T, class V>
void PreferenceStore::Set(std::string_view key, const V& value) {
    // The lookup uses the view directly; a std::string key is built when the key is new. T names
    // the stored type and V the argument's, which differ for strings (std::string and
    // std::string_view).
    auto it = values_.find(key);
    if (it == values_.end()) {
        values_.emplace(std::string(key), Value(std::in_place_type<T>, value));
    } else if (T* old = std::get_if<T>(&it->second)) {
        if (Same(*old, value)) return;
        *old = value;
    } else {
        // A change of type counts as a change even for equal numbers: int 5 rewritten as 5.0f gets
        // a new variant index, and so the letter 'f' in the file.
        it->second.template emplace<T>(value);
    }
    // Marks the change without setting a deadline, because setters have no clock; the next Update
    // starts the delay.
    dirty_ = true;
}

void PreferenceStore::SetInt(std::string_view key, int value) {
    Set<int>(key, value);
}
void PreferenceStore::SetFloat(std::string_view key, float value) {
    Set<float>(key, value);
}
void PreferenceStore::SetString(std::string_view key, std::string_view value) {
    Set<std::string>(key, value);
}

std::optional<PreferenceStore::Type> PreferenceStore::TypeOf(std::string_view key) const {
    // TypeOf casts the variant index straight to Type, so the two orders must agree. This stops
    // the build if Float and the float alternative drift apart.
    static_assert(std::is_same_v<std::variant_alternative_t<static_cast<int>(Type::Float), Value>, float>);
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return static_cast<Type>(it->second.index());
}

// Sorts pointers instead of copying keys and values. They point into values_, so use them before
// anything erases entries, as Load does.
auto PreferenceStore::SortedEntries() const -> std::vector<const std::pair<const std::string, Value>*> {
    std::vector<const std::pair<const std::string, Value>*> entries;
    entries.reserve(values_.size());
    for (const auto& entry : values_) entries.push_back(&entry);
    std::sort(entries.begin(), entries.end(), [](auto* a, auto* b) { return a->first < b->first; });
    return entries;
}

std::vector<std::string> PreferenceStore::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(values_.size());
    for (const auto* entry : SortedEntries()) keys.push_back(entry->first);
    return keys;
}

void PreferenceStore::Update(double nowSeconds) {
    if (!dirty_) return;
    // The second test catches a clock that jumped backwards, which must not postpone saving for long.
    if (!nextSaveAt_ || *nextSaveAt_ - nowSeconds > kRetryDelaySeconds) {
        nextSaveAt_ = nowSeconds + kSaveDelaySeconds;
    }
    if (nowSeconds < *nextSaveAt_) return;
    if (!Save()) nextSaveAt_ = nowSeconds + kRetryDelaySeconds;
}

bool PreferenceStore::Flush() {
    // Ignores any pending deadline or retry wait. After a failure dirty_ stays set, so Update goes
    // on trying.
    return !dirty_ || Save();
}

std::string PreferenceStore::Serialize() const {
    std::string text(kHeader);
    text += '\n';
    // Shared by floats and ints, so it must also hold the longest int text, 11 characters for
    // -2147483648.
    char number[kFloatTextMax];
    for (const auto* entry : SortedEntries()) {
        const auto& [key, value] = *entry;
        text += kTypeLetters[value.index()];
        text += ' ';
        Escape(key, text);
        text += ' ';
        std::visit(
            [&](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, std::string>) {
                    Escape(v, text);
                } else if constexpr (std::is_same_v<V, float>) {
                    text.append(number, FormatFloat(number, v));
                } else {
                    text.append(number, std::to_chars(number, number + sizeof number, v).ptr);
                }
            },
            value);
        text += '\n';
    }
    // Parse compares this number with the entry lines it accepted, which exposes a whole line lost
    // from the middle.
    text += kEndWord;
    text += std::to_string(values_.size());
    text += '\n';
    return text;
}

void PreferenceStore::ReportSaveFailure(const std::string& why) {
    // Later failures stay silent even if their cause differs, until a successful Save clears the
    // flag.
    if (saveFailureReported_) return;
    saveFailureReported_ = true;
    Report("could not save " + file_.string() + " (" + why +
           "); the old file is unchanged, the changes stay in memory and saving will be retried");
}

bool PreferenceStore::Save() {
    // The order is what protects the data: copy the damaged file, write and sync the temporary
    // one, rename, and then clear dirty_. Each failure returns before dirty_ is cleared, so the
    // changes remain due.
    if (backupPending_) {
        CopyResult copy = CopyAside(file_);
        // The damaged file may have been removed meanwhile: then there is nothing left to protect.
        std::error_code gone;
        if (copy.path.empty() && std::filesystem::exists(file_, gone)) {
            ReportSaveFailure("the damaged file there must be copied aside first, but " + copy.error);
            return false;
        }
        // LastLoad() can therefore gain its backup path long after the load. The path stays empty
        // if the file had vanished.
        lastLoad_.backup = copy.path;
        // Cleared before the new file is written, so a failure further down does not make another
        // copy on each retry.
        backupPending_ = false;
    }
    std::error_code error;
    std::filesystem::create_directories(directory_, error);
    if (error) {
        ReportSaveFailure("cannot create " + directory_.string() + ": " + error.message());
        return false;
    }
    const std::string text = Serialize();
    // Kept in the same directory because rename cannot cross file systems. O_TRUNC below discards
    // what an interrupted earlier save may have left under this name.
    std::filesystem::path temp = file_;
    temp += ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        ReportSaveFailure("cannot create " + temp.string() + ": " + ErrorText(errno));
        return false;
    }
    // fsync before the rename: otherwise a power cut could leave the new name on an empty file.
    int writeError = WriteAll(fd, text) && ::fsync(fd) == 0 ? 0 : errno;
    if (::close(fd) != 0 && writeError == 0) writeError = errno;
    if (writeError != 0) {
        ::unlink(temp.c_str());
        ReportSaveFailure("cannot write " + temp.string() + ": " + ErrorText(writeError));
        return false;
    }
    if (::rename(temp.c_str(), file_.c_str()) != 0) {
        // Taken before unlink, which may change errno.
        int renameError = errno;
        ::unlink(temp.c_str());
        ReportSaveFailure("cannot replace it: " + ErrorText(renameError));
        return false;
    }
    SyncDirectory(directory_);
    dirty_ = false;
    nextSaveAt_.reset();
    if (saveFailureReported_) {
        saveFailureReported_ = false;
        Report("saved " + file_.string() + " again");
    }
    // Runs last, with the flags already reset, so a value set inside the callback marks the store
    // dirty again and is saved later.
    if (onSaved_) onSaved_();
    return true;
}

std::string PreferenceStore::Parse(std::string_view text) {
    std::size_t problems = 0;
    std::string first;
    auto damage = [&](std::size_t line, const std::string& what) {
        if (problems++ == 0) first = "line " + std::to_string(line) + ": " + what;
    };
    std::size_t lineNumber = 0;
    std::size_t entries = 0;
    std::optional<std::size_t> endCount;
    std::string key;
    Value value;
    for (std::size_t pos = 0; pos < text.size();) {
        ++lineNumber;
        std::size_t newline = text.find('\n', pos);
        if (newline == std::string_view::npos) {
            // Dropped even if it parses: "i Level 12" cut to "i Level 1" would read as a wrong value.
            damage(lineNumber, "cut off before its line end (the file is incomplete)");
            break;
        }
        std::string_view line = text.substr(pos, newline - pos);
        pos = newline + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // edited on Windows
        if (lineNumber == 1 && line.starts_with(kHeaderWord)) {
            // Another version is reported, yet its lines are still tried under this format, so
            // matching entries are kept.
            if (line != kHeader) damage(1, "unknown format version");
            continue;
        }
        // No `continue` here: without a header the first line may itself be an entry and is parsed
        // as one.
        if (lineNumber == 1) damage(1, "no hollowhouse-prefs header");
        if (endCount) damage(lineNumber, "text after the end line");
        if (line.starts_with(kEndWord)) {
            std::size_t count = 0;
            if (ParseNumber(line.substr(kEndWord.size()), count)) {
                endCount = count;
            } else {
                damage(lineNumber, "unreadable end line");
            }
            continue;
        }
        if (const char* what = ParseEntry(line, key, value)) {
            damage(lineNumber, what);
            continue;
        }
        // Counts accepted lines, repeated keys included, so it can exceed values_.size().
        ++entries;
        if (!values_.insert_or_assign(key, std::move(value)).second) {
            damage(lineNumber, "repeats an earlier key (the later value is kept)");
        }
    }
    if (!endCount) {
        damage(lineNumber + 1, "no end line (the file is incomplete)");
    } else if (*endCount != entries && problems == 0) {
        damage(lineNumber, "the end line counts " + std::to_string(*endCount) + " entries, the file has " +
                               std::to_string(entries));
    }
    if (problems > 1) first += " and " + std::to_string(problems - 1) + " more problem(s)";
    return first;
}

const PreferenceStore::LoadReport& PreferenceStore::Load() {
    // All state tied to the old contents is reset first, so each early return below describes this
    // load alone. The returned reference is to lastLoad_, which the next Load overwrites.
    values_.clear();
    dirty_ = false;
    nextSaveAt_.reset();
    backupPending_ = false;
    lastLoad_ = {};

    FileBytes file = ReadCapped(file_, kMaxFileBytes);
    // A missing file leaves dirty_ false, so nothing is written until a value is set.
    if (!file.exists) return lastLoad_;
    lastLoad_.fileFound = true;

    // The error test matters: a failed stat also leaves `regular` false, but belongs to the
    // unreadable case below.
    if (!file.regular && file.error == 0) {
        // A directory (or a pipe or device) holds no progress to copy. Every save fails and says so until
        // it is removed, so nothing is lost meanwhile.
        lastLoad_.damaged = true;
        lastLoad_.problem = file_.string() + (file.directory ? " is a directory" : " is not a regular file") +
                            ", not the preferences file; starting with defaults";
        Report(lastLoad_.problem);
        return lastLoad_;
    }
    std::string problem;
    if (file.error != 0) {
        problem = "cannot be read (" + ErrorText(file.error) + ")";
    } else if (file.bytes.empty()) {
        // Nothing to keep, so no copy; the next save writes a proper file.
        lastLoad_.damaged = true;
        lastLoad_.problem = file_.string() + " is empty; starting with defaults";
        Report(lastLoad_.problem);
        dirty_ = true;
        return lastLoad_;
    } else {
        problem = Parse(file.bytes);
        // Puts the size in front of Parse's findings and makes `problem` non-empty even if Parse
        // found nothing. The shift turns bytes into MiB: 8 << 20 becomes 8.
        if (file.overCap) {
            problem = "is larger than " + std::to_string(kMaxFileBytes >> 20) +
                      " MiB, only its start was read; " + problem;
        }
    }
    if (problem.empty()) return lastLoad_;

    lastLoad_.damaged = true;
    std::string line =
        file_.string() + " is damaged: " + problem + "; kept " + std::to_string(values_.size()) + " entries";
    CopyResult copy = CopyAside(file_);
    if (!copy.path.empty()) {
        lastLoad_.backup = copy.path;
        line += "; the damaged file was copied to " + copy.path.string();
        dirty_ = true;  // rewrite a clean file soon, rather than copying the same damage on every start
    } else {
        // dirty_ stays false, so the damaged file is left alone until a value changes; Save then
        // tries the copy again first.
        backupPending_ = true;
        line += "; it could not be copied aside (" + copy.error + "), so it will not be saved over";
    }
    lastLoad_.problem = line;
    Report(line);
    return lastLoad_;
}

}  // namespace hh
