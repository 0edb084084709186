/*
 * Turns resource paths into real files below one root folder, lists them and reads their text. A
 * path first passes a syntax check that touches no disk, then is joined to the root and handed to
 * Confine, which follows symlinks and compares the result with the canonical root worked out in
 * the constructor. Failures come back as an empty optional, with the reason in `why` when the
 * caller passes one.
 */
#include "host/content/ContentRoot.h"

#include "host/io/InputFile.h"

#include <algorithm>
#include <system_error>

namespace fs = std::filesystem;

namespace Host {

namespace {
bool Fail(std::string* why, std::string message) {
    if (why) *why = std::move(message);
    return false;
}

bool EndsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}
} // namespace

ContentRoot::ContentRoot(fs::path root) : _root(std::move(root)) {
    std::error_code error;
    // Unlike canonical, this also accepts a root that does not exist yet. Confine compares
    // resolved files with this form, so a root reached through a symlink has to be resolved too.
    _canonicalRoot = fs::weakly_canonical(_root, error);
    if (error) _canonicalRoot = _root.lexically_normal();
}

bool ContentRoot::Exists() const {
    std::error_code error;
    return !_root.empty() && fs::is_directory(_root, error);
}

bool ContentRoot::IsValidResourcePath(std::string_view path, std::string* why) {
    if (path.empty()) return Fail(why, "empty path");
    if (path.front() == '/') return Fail(why, "absolute paths are not allowed");
    for (char c : path) {
        if (c == '\0') return Fail(why, "NUL in path");
        if (c == '\\') return Fail(why, "backslashes are not allowed");
        if (c == ':') return Fail(why, "drive letters and schemes are not allowed");
        // Where char is signed, the bytes of non-ASCII UTF-8 are negative; without the cast they
        // would count as control characters.
        if (static_cast<unsigned char>(c) < 0x20) return Fail(why, "control characters are not allowed");
    }
    size_t start = 0;
    // The `<=` matters for a trailing slash: after "Scenes/" start is 7, equal to the size, and
    // one more round finds the empty segment and refuses it.
    while (start <= path.size()) {
        const size_t slash = path.find('/', start);
        const std::string_view segment =
            path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (segment.empty()) return Fail(why, "empty path segment");
        if (segment == "." || segment == "..") return Fail(why, "'.' and '..' are not allowed");
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return true;
}

std::optional<fs::path> ContentRoot::Confine(const fs::path& candidate, std::string* why) const {
    std::error_code error;
    if (!fs::exists(candidate, error)) {
        // A missing file is "not found"; anything else (no permission) says why.
        Fail(why, error ? error.message() : "not found");
        return std::nullopt;
    }
    const fs::path real = fs::canonical(candidate, error); // follows symlinks
    if (error) {
        Fail(why, "cannot be resolved: " + error.message());
        return std::nullopt;
    }
    // Compares whole path components, not characters: with the root /data/content, the file
    // /data/content2/a.json differs at the second name and is refused, though its text begins the
    // same way.
    const auto [rootEnd, realEnd] =
        std::mismatch(_canonicalRoot.begin(), _canonicalRoot.end(), real.begin(), real.end());
    if (rootEnd != _canonicalRoot.end()) {
        Fail(why, "resolves outside the content root");
        return std::nullopt;
    }
    return real;
}

std::optional<fs::path> ContentRoot::ResolveAsset(std::string_view path, std::string* why) const {
    if (!IsValidResourcePath(path, why)) return std::nullopt;
    std::string file(path);
    if (!EndsWith(file, ".json")) file += ".json";
    auto resolved = Confine(_root / file, why);
    std::error_code error;
    // Confine accepts folders as well, so a folder named "Start.json" is turned away here.
    if (resolved && !fs::is_regular_file(*resolved, error)) {
        Fail(why, "not a file");
        return std::nullopt;
    }
    return resolved;
}

std::optional<fs::path> ContentRoot::ResolveFile(std::string_view path, std::string* why) const {
    if (!IsValidResourcePath(path, why)) return std::nullopt;
    auto resolved = Confine(_root / std::string(path), why);
    std::error_code error;
    if (resolved && !fs::is_regular_file(*resolved, error)) {
        Fail(why, "not a file");
        return std::nullopt;
    }
    return resolved;
}

// Trailing slashes go first because the syntax check would refuse them as an empty segment. A
// folder that is empty, or nothing but slashes, lists the root itself.
std::vector<std::string> ContentRoot::ListAssets(std::string_view folder) const {
    while (!folder.empty() && folder.back() == '/') folder.remove_suffix(1);
    if (!folder.empty() && !IsValidResourcePath(folder)) return {};
    auto directory = Confine(folder.empty() ? _root : _root / std::string(folder), nullptr);
    std::error_code error;
    if (!directory || !fs::is_directory(*directory, error)) return {};
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(*directory, error)) {
        const std::string name = entry.path().filename().string();
        if (!EndsWith(name, ".json")) continue;
        const std::string stem = name.substr(0, name.size() - 5);
        const std::string resourcePath = folder.empty() ? stem : std::string(folder) + "/" + stem;
        // Each name is resolved again, so a folder ending in ".json" or a link that leads out of
        // the root is dropped. A file called just ".json" has an empty stem and fails the syntax
        // check.
        if (IsValidResourcePath(resourcePath) && ResolveAsset(resourcePath)) found.push_back(resourcePath);
    }
    // Directory iteration has no defined order; sorting makes the result repeatable.
    std::sort(found.begin(), found.end());
    return found;
}

std::optional<std::string> ContentRoot::ReadText(std::string_view file, std::string* why) const {
    auto resolved = ResolveFile(file, why);
    if (!resolved) return std::nullopt;
    return ReadResolved(*resolved, why);
}

std::optional<std::string> ContentRoot::ReadResolved(const fs::path& file, std::string* why) {
    std::string error;
    auto text = ReadInputFile(file, error);
    if (!text) Fail(why, error);
    return text;
}

} // namespace Host
