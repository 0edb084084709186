/*
 * Checks the rules by which resource paths become files under one content folder. The first test
 * judges path text alone, without a disk; the others build a temporary tree with a root and a
 * folder outside it, and use symbolic links to tell a path that merely looks inside from one that
 * really is. A refused path gives an empty result, with an optional reason, rather than an
 * exception.
 */
#include "tests/support/TempContent.h"

#include "host/content/ContentRoot.h"

#include <gtest/gtest.h>

using ContentTest::TempContent;
using Host::ContentRoot;

TEST(ContentRoot, ResourcePathSyntax) {
    struct Case {
        const char* path;
        bool valid;
    };
    const Case cases[] = {
        {"Scenes/Start", true},
        {"UISystem/Windows/GameplayWindow", true},
        {"Configs/Police.json", true},
        {"name with spaces/ok", true},
        {"", false},
        {"/etc/passwd", false},
        {"..", false},
        {"../secret", false},
        {"Scenes/../../secret", false},
        {"Scenes/..", false},
        {"./Scenes/Start", false},
        {"Scenes//Start", false},
        {"Scenes/", false},
        {"Scenes\\..\\secret", false},
        {"C:/Windows/win.ini", false},
        {"file:///etc/passwd", false},
        {"Scenes/Start\nsecond", false},
    };
    for (const Case& c : cases) EXPECT_EQ(ContentRoot::IsValidResourcePath(c.path), c.valid) << '"' << c.path << '"';
    std::string why;
    // The explicit length keeps the zero byte in the string; built from the bare literal it would
    // end after "a" and not test the byte at all.
    EXPECT_FALSE(ContentRoot::IsValidResourcePath(std::string("a\0b", 3), &why));
    EXPECT_FALSE(why.empty());
}

TEST(ContentRoot, ResolvesOnlyInsideTheRootSymlinksIncluded) {
    TempContent content;
    content.Write("Scenes/Start.json", "{}");
    content.Write("Data/raw.bytes", "xyz");
    TempContent::WriteAt(content.Outside() / "secret.json", "{\"password\": 1}");
    std::filesystem::create_directories(content.Root() / "Links");
    std::filesystem::create_symlink(content.Outside() / "secret.json", content.Root() / "Links/Escape.json");
    std::filesystem::create_directory_symlink(content.Outside(), content.Root() / "Links/Up");
    // This link stays under the root, so it must resolve: links are judged by where they lead, not
    // refused as such.
    std::filesystem::create_symlink(content.Root() / "Scenes/Start.json", content.Root() / "Links/Inside.json");

    ContentRoot root(content.Root());
    EXPECT_TRUE(root.ResolveAsset("Scenes/Start"));
    EXPECT_TRUE(root.ResolveAsset("Scenes/Start.json"));
    EXPECT_TRUE(root.ResolveFile("Data/raw.bytes"));
    EXPECT_TRUE(root.ResolveAsset("Links/Inside"));

    std::string why;
    EXPECT_FALSE(root.ResolveAsset("Links/Escape", &why));
    EXPECT_EQ(why, "resolves outside the content root");
    // Here the link is a folder in the middle of the path, not the last part.
    EXPECT_FALSE(root.ResolveAsset("Links/Up/secret", &why));
    EXPECT_FALSE(root.ResolveAsset("../secret", &why));
    EXPECT_FALSE(root.ReadText("Links/Escape.json"));
    EXPECT_FALSE(root.ResolveAsset("Scenes/Missing", &why));
    EXPECT_EQ(why, "not found");
    EXPECT_FALSE(root.ResolveAsset("Scenes", &why)); // a folder is not an asset
    ASSERT_TRUE(root.ReadText("Data/raw.bytes"));
    EXPECT_EQ(*root.ReadText("Data/raw.bytes"), "xyz");
}

TEST(ContentRoot, ListsAssetsOfAFolderSorted) {
    TempContent content;
    // Written out of order, since the list must come back sorted. The text file, the nested asset
    // and the link that leads outside must be left out of it.
    content.Write("RemoteCameras/Zoom.json", "{}");
    content.Write("RemoteCameras/Default.json", "{}");
    content.Write("RemoteCameras/readme.txt", "");
    content.Write("RemoteCameras/Nested/Deep.json", "{}");
    TempContent::WriteAt(content.Outside() / "secret.json", "{}");
    std::filesystem::create_symlink(content.Outside() / "secret.json", content.Root() / "RemoteCameras/Leak.json");

    ContentRoot root(content.Root());
    const std::vector<std::string> expected = {"RemoteCameras/Default", "RemoteCameras/Zoom"};
    EXPECT_EQ(root.ListAssets("RemoteCameras/"), expected);
    EXPECT_EQ(root.ListAssets("RemoteCameras"), expected);
    // A missing folder and a refused path both list as empty, so a caller cannot tell the two
    // apart by the result.
    EXPECT_TRUE(root.ListAssets("Missing/").empty());
    EXPECT_TRUE(root.ListAssets("../").empty());
}
