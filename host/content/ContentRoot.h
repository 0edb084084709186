// Resource paths and the content root they are confined to.
//
// A resource path is relative and '/'-separated: "Scenes/Start",
// "UISystem/Windows/GameplayWindow". JSON assets are named without their
// ".json" (a path that has it is taken as is). A path is refused when it is
// empty, absolute, has a drive letter, a backslash, a NUL, an empty, "." or
// ".." segment, or when the file it names resolves (symlinks followed) to
// somewhere outside the root. Paths come from saved or remote data too, so
// nothing here can reach other files.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Host {

class ContentRoot {
public:
    ContentRoot() = default;
    explicit ContentRoot(std::filesystem::path root);

    const std::filesystem::path& Root() const { return _root; }
    bool Exists() const;

    // Syntax only; `why` gets the reason on false.
    static bool IsValidResourcePath(std::string_view path, std::string* why = nullptr);

    // The file of a JSON asset ("Scenes/Start" -> <root>/Scenes/Start.json).
    std::optional<std::filesystem::path> ResolveAsset(std::string_view path, std::string* why = nullptr) const;
    // The file exactly as named ("Voxels/Car.bytes").
    std::optional<std::filesystem::path> ResolveFile(std::string_view path, std::string* why = nullptr) const;

    // Resource paths of the JSON assets directly in a folder ("RemoteCameras/"),
    // without ".json", sorted. Empty for a bad or missing folder.
    std::vector<std::string> ListAssets(std::string_view folder) const;

    [[nodiscard]] std::optional<std::string> ReadText(std::string_view file, std::string* why = nullptr) const;
    // The text of a file already resolved by this root.
    [[nodiscard]] static std::optional<std::string> ReadResolved(const std::filesystem::path& file,
                                                                 std::string* why = nullptr);

private:
    std::optional<std::filesystem::path> Confine(const std::filesystem::path& candidate, std::string* why) const;
    std::filesystem::path _root;
    std::filesystem::path _canonicalRoot;
};

} // namespace Host
