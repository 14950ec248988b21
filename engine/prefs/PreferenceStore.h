#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace hh {

/// The game's durable key-value store: settings and progress as int, float or string values, kept in
/// memory and saved to one small text file, `<directory>/prefs.txt`.
///
/// Reads and writes are in memory and visible at once. A write that does not change the stored value
/// (same type, bit-identical value) does no work beyond one key lookup and allocates nothing, because the
/// main menu rewrites a value every frame. Changes reach the disk through Update() (coalesced, within a
/// second) or Flush() (at once), and on destruction.
///
/// Saving writes a temporary file, fsyncs it and renames it over the old one, so a crash or kill at any
/// moment leaves either the old or the new file, never a half-written one. A failed save keeps the old
/// file and the values in memory, is reported once on stderr and retried later.
///
/// Loading never fails: a missing file is an empty store; a damaged file yields every entry that could be
/// read, is copied aside (`prefs.txt.damaged-<time>`) and reported in one stderr line. A damaged file is
/// never saved over before that copy exists.
///
/// File format, one entry per line, sorted by key, every line ended by '\n':
///     hollowhouse-prefs 1
///     i CompletedLevels 12
///     f MusicVolume 0.8
///     s Player\sName Ann
///     end 3
/// Keys and strings escape backslash, space and control bytes (`\\ \s \n \r \t \xHH`); floats use the
/// shortest text that reads back bit-identical. The end line carries the entry count, so a file cut short
/// anywhere is detected; a last line without its '\n' is dropped rather than read as a shorter value.
///
/// Main thread only; no locking.
class PreferenceStore {
public:
    enum class Type { Int, Float, String };

    /// What the last Load() found.
    struct LoadReport {
        bool fileFound = false;        // something exists at FilePath()
        bool damaged = false;          // it could not be read completely and cleanly
        std::string problem;           // the one line printed on stderr; empty when clean or missing
        std::filesystem::path backup;  // the copy of the damaged file; empty when none was made
    };

    /// Seconds from the first unsaved change (as seen by Update) to the save.
    static constexpr double kSaveDelaySeconds = 0.5;
    /// Seconds between attempts after a failed save, so a read-only disk costs no work per frame.
    static constexpr double kRetryDelaySeconds = 2.0;
    /// Bytes read from the file at most; anything past it is treated as damage. The file is meant to hold
    /// settings and progress (kilobytes); this bounds memory and time on a junk file.
    static constexpr std::size_t kMaxFileBytes = 8u << 20;

    /// Loads `<directory>/prefs.txt` (see Load()). The directory is created on the first save.
    explicit PreferenceStore(std::filesystem::path directory);
    /// Saves unsaved changes (as Flush()).
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    /// `$HOLLOWHOUSE_PREFS_DIR` if set; else `$XDG_DATA_HOME/hollowhouse` (absolute paths only, as XDG
    /// asks); else `$HOME/.local/share/hollowhouse`.
    static std::filesystem::path DefaultDirectory();

    /// A key never written, or last written with another type, reads as 0 / 0.0f / "".
    int GetInt(std::string_view key) const;
    float GetFloat(std::string_view key) const;
    std::string GetString(std::string_view key) const;
    /// A write sets the key's value and type. Unchanged values (floats compared bitwise, so -0.0 vs 0.0
    /// is a change and the same NaN is not) leave the store clean.
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    /// The type of the key's last write; nothing for a key never written.
    std::optional<Type> TypeOf(std::string_view key) const;
    /// Every key, in the file's (byte-wise sorted) order.
    std::vector<std::string> Keys() const;

    /// Called once a frame with real (not game) time in seconds: saves when there are unsaved changes and
    /// kSaveDelaySeconds have passed since Update first saw them.
    void Update(double nowSeconds);
    /// Saves now if there are unsaved changes (scene load, focus loss, quit). True when nothing is left
    /// unsaved afterwards.
    bool Flush();
    /// Replaces the values in memory by the file's, dropping unsaved changes. Never fails: see class note.
    const LoadReport& Load();

    /// Called after every save that reached the file (the browser build then copies the folder from
    /// memory to the page's persistent storage). Empty: nothing is called.
    void SetSavedCallback(std::function<void()> onSaved) { onSaved_ = std::move(onSaved); }

    std::filesystem::path FilePath() const { return file_; }
    bool HasUnsavedChanges() const { return dirty_; }
    const LoadReport& LastLoad() const { return lastLoad_; }

private:
    // Alternatives in the order of Type.
    using Value = std::variant<int, float, std::string>;

    template <class T, class V>
    void Set(std::string_view key, const V& value);
    bool Save();
    std::string Serialize() const;
    std::vector<const std::pair<const std::string, Value>*> SortedEntries() const;
    // Adds the entries of `text` (a whole file) to values_; returns the problems found, empty if none.
    std::string Parse(std::string_view text);
    void ReportSaveFailure(const std::string& why);

    std::filesystem::path directory_;
    std::filesystem::path file_;
    // Transparent, so that lookups take a string_view and allocate nothing. Hashing measured about 3x
    // faster than a std::map here (~20 ns vs ~60 ns a write with 40 keys); saving sorts the keys.
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };
    std::unordered_map<std::string, Value, KeyHash, std::equal_to<>> values_;
    LoadReport lastLoad_;

    bool dirty_ = false;
    std::optional<double> nextSaveAt_;  // seconds, Update's clock; set when Update first sees dirty_
    bool saveFailureReported_ = false;  // a failed save is reported once, until a save succeeds
    bool backupPending_ = false;        // the damaged file on disk must be copied aside before a save
    std::function<void()> onSaved_;
};

}  // namespace hh
